// The interface between the skinned dialog and the rich tooltip that shows
// the tips of its menu items.
#pragma once

#include "platform/gdi/GdiTypes.h"

// What a skinned dialog asks of a rich tooltip to show the tips of its
// menu items (the library's tooltip window implements it).
class IZQMenuToolTip {
public:
    virtual void TrackMouse() = 0;
    virtual void Activate() = 0;
    virtual bool Deactivate() = 0;
    // Hides the tip and keeps it away until the cursor moves on.
    virtual void HideAndSuspend() = 0;
    // Shows the text as the tip of a rectangle (screen coordinates).
    virtual void ShowToolText(const char* text, DWORD flags, const RECT& screen) = 0;
    // The same once the pointer rested for delayMs; a tip that cannot wait
    // shows at once.
    virtual void ShowToolTextAfter(const char* text, const RECT& screen, UINT delayMs)
    {
        (void)delayMs;
        ShowToolText(text, 0, screen);
    }

protected:
    ~IZQMenuToolTip() = default;
};
