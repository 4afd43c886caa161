// The off-screen picture an owner-drawn control draws into before one blit
// to the screen: a memory DC with a compatible bitmap selected into it.
#pragma once

#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"

class MemorySurface {
public:
    MemorySurface() = default;
    ~MemorySurface() { Release(); }
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;

    // A surface of at least 1 x 1 compatible with `window`; false when it
    // cannot be made. An existing surface is kept.
    bool Ensure(CDC* window, int width, int height);
    void Release();
    bool Exists() { return m_dc.GetSafeHdc() != nullptr; }
    CDC& DC() { return m_dc; }

private:
    CDC m_dc;
    CBitmap m_bitmap;
    HGDIOBJ m_previous = nullptr;
};
