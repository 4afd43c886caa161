/*
 * Turns arrow keys into nudges; *nudge is written only when the key is an arrow, so a caller must
 * check the result before using it.
 */
#include "effectpages/ArrowNudges.h"

#include "effectpages/SizePos.h"
#include "platform/mfc/StandardControls.h"
#include "platform/user/Window.h"

bool GetArrowNudge(UINT key, ArrowNudge* nudge)
{
    int direction = -1;
    switch (key) {
    case VK_LEFT: direction = NUDGE_LEFT; break;
    case VK_RIGHT: direction = NUDGE_RIGHT; break;
    case VK_UP: direction = NUDGE_UP; break;
    case VK_DOWN: direction = NUDGE_DOWN; break;
    default: return false;
    }
    // The high bit of the key state means held; the low bit is a toggle and is masked out.
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    *nudge = ArrowNudge{direction, shift ? 5.0 : 1.0, shift ? SIZEPOS_PERCENT : SIZEPOS_PIXELS};
    return true;
}

bool IsPageNudgeKey(UINT key)
{
    if (key == VK_UP || key == VK_DOWN)
        return true;
    CWnd* focus = CWnd::GetFocus();
    return (key == VK_LEFT || key == VK_RIGHT) && !(focus && dynamic_cast<CEdit*>(focus));
}
