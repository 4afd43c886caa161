/*
 * Drives scroll bars whose stored position is maximum minus the value, so moving up raises the
 * value. Each routine passes the value itself in and out, and only SetReversedScrollBarValue does
 * the mirroring for the bar.
 */
#include "audio/ReversedScrollBars.h"

#include "platform/user/WindowData.h"

#include <algorithm>

void SetReversedScrollPos(HWND scrollBar, int maximum, int value)
{
    SetScrollRange(scrollBar, SB_CTL, 0, maximum, FALSE);
    SetReversedScrollBarValue(scrollBar, maximum, value);
}

void SetReversedScrollBarValue(HWND scrollBar, int maximum, int value)
{
    SetScrollPos(scrollBar, SB_CTL, maximum - value, TRUE);
}

int HandleReversedScrollBar(int code, int thumb, HWND scrollBar, int maximum, int value)
{
    switch (code) {
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: value = maximum - thumb; break;
    case SB_LINEUP: value = std::min(value + 1, maximum); break;
    case SB_LINEDOWN: value = std::max(value - 1, 0); break;
    // A page that doesn't fit is dropped, not shortened: with maximum 100, 95 stays 95.
    case SB_PAGEUP:
        if (value + 10 <= maximum)
            value += 10;
        break;
    case SB_PAGEDOWN:
        if (value > 9)
            value -= 10;
        break;
    case SB_TOP: value = maximum; break;
    case SB_BOTTOM: value = 0; break;
    default: return value;
    }
    SetReversedScrollBarValue(scrollBar, maximum, value);
    return value;
}
