// A buffer through which buttons, track headers and other small items are
// drawn without flicker: seeded with the target's pixels, drawn in the
// target's coordinates and copied back once.
#pragma once

#include "platform/mfc/DC.h"

#include <memory>

class OffscreenDC {
public:
    // Without a memory DC (Get() is then the target) drawing goes straight
    // to the target.
    OffscreenDC(CDC* target, const RECT& rect, bool copyBackAtEnd);
    ~OffscreenDC();
    OffscreenDC(const OffscreenDC&) = delete;
    OffscreenDC& operator=(const OffscreenDC&) = delete;

    CDC* Get() { return m_memory ? m_memory.get() : m_target; }
    bool IsBuffered() const { return m_memory != nullptr; }
    // False without a buffer or target.
    bool Flush();

private:
    CDC* m_target;
    RECT m_rect;
    bool m_copyBack;
    std::unique_ptr<CDC> m_memory;
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
};
