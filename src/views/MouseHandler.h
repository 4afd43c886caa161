// The mouse handlers the arranger hands a press to: a handler that accepts
// the press gets the moves and the release until it lets go.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/com/Com.h"

#include <cstdint>

// Key bits of the mouse messages.
constexpr uint32_t MOUSE_KEY_RIGHT = 0x2;
constexpr uint32_t MOUSE_KEY_SHIFT = 0x4;
constexpr uint32_t MOUSE_KEY_CONTROL = 0x8;

inline constexpr IID IID_IMouseHandler = {0x5E0B4D21, 0x7C3A, 0x4F19, {0x9A, 0x6E, 0x2B, 0x41, 0xC8, 0x0D, 0x73, 0x5F}};

class IMouseHandler : public IUnknown {
public:
    // Whether the handler takes part at all (the curve handler always does).
    virtual bool IsEnabled() = 0;
    // True when the handler takes the press.
    virtual bool OnButtonDown(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) = 0;
    virtual bool IsTracking() = 0;
    virtual bool OnMouseMove(ProjektInfo* project, uint32_t keyFlags, int32_t x, int32_t y) = 0;
    virtual bool OnButtonUp(ProjektInfo* project, uint32_t keyFlags) = 0;

protected:
    ~IMouseHandler() = default;
};
