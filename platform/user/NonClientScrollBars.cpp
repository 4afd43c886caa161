// The scroll bars WS_VSCROLL and WS_HSCROLL give a window: beside and below
// its client area, inside its border, drawn with its frame and clicked
// there. Clicks tell the window WM_VSCROLL or WM_HSCROLL (lParam 0), with
// arrows and pages repeating while held and the thumb dragged; moving the
// position is the window's business.
#include "platform/user/Input.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/ScrollBarLayout.h"
#include "platform/user/Timer.h"
#include "platform/user/UserInternal.h"

namespace tev::user {

namespace {

// Works out where a window's frame scroll bars lie, paints them, and runs the modal loop that
// follows a press on one. Geometry and state are read afresh from the window under the lock
// whenever needed, since the window may change its range or size while it handles a scroll
// message. The held part is kept per thread, so painting during the loop shows it pressed and the
// thumb where it is dragged.
constexpr UINT_PTR kFrameBarRepeatTimer = 0xFFF0; // above the ids programs give their timers

// The part held down, for painting it sunken and the thumb where it is dragged.
struct HeldPart {
    HWND hwnd = nullptr;
    int bar = -1;
    int part = ScrollBarLayout::kNoPart;
    int trackPos = 0;
};
thread_local HeldPart t_pressed;

DWORD StyleOfBar(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

bool Scrollable(const SCROLLINFO& si)
{
    // With a page given, it must be smaller than the number of positions: for 0 to 99, a page of
    // 100 shows everything and cannot scroll, while 99 can.
    return si.nMax > si.nMin && (si.nPage == 0 || static_cast<int>(si.nPage) <= si.nMax - si.nMin);
}

} // namespace

// Returns false, leaving the layout untouched, if the window is gone, lacks that bar's style or is
// minimized. The rectangle is in screen coordinates and lies just outside the client area.
bool NonClientScrollBar(HWND hwnd, int bar, ScrollBarLayout* layout)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || !(w->style & StyleOfBar(bar)) || (w->style & WS_MINIMIZE))
        return false;
    RECT cr = ScreenClientRect(w);
    const Window::Scroll& sb = w->scroll[bar];
    layout->vertical = bar == SB_VERT;
    layout->rect = layout->vertical ? RECT{cr.right, cr.top, cr.right + GetSystemMetrics(SM_CXVSCROLL), cr.bottom}
                                    : RECT{cr.left, cr.bottom, cr.right, cr.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    layout->info = SCROLLINFO{sizeof(SCROLLINFO), SIF_ALL, sb.min, sb.max, sb.page, sb.pos, sb.trackPos};
    layout->disabled = sb.disabledArrows == ESB_DISABLE_BOTH;
    return true;
}

void PaintNonClientScrollBars(HWND hwnd, HDC dc, POINT windowOrigin)
{
    ScrollBarLayout layouts[2];
    bool shown[2] = {NonClientScrollBar(hwnd, SB_HORZ, &layouts[0]), NonClientScrollBar(hwnd, SB_VERT, &layouts[1])};
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (!shown[bar])
            continue;
        ScrollBarLayout& layout = layouts[bar];
        // From screen to window coordinates, as the DC starts at the window's corner: a bar at 500
        // in a window at 100 is drawn at 400.
        OffsetRect(&layout.rect, -windowOrigin.x, -windowOrigin.y);
        FillRect(dc, &layout.rect, GetSysColorBrush(COLOR_SCROLLBAR));
        bool pressed = t_pressed.hwnd == hwnd && t_pressed.bar == bar;
        layout.Draw(dc, Scrollable(layout.info) && IsWindowEnabled(hwnd) && !layout.disabled,
                    pressed ? t_pressed.part : ScrollBarLayout::kNoPart, t_pressed.trackPos);
    }
    // With both bars present, neither covers the square where they would meet, so it is filled
    // here.
    if (shown[SB_HORZ] && shown[SB_VERT]) {
        RECT corner{layouts[SB_VERT].rect.left, layouts[SB_HORZ].rect.top, layouts[SB_VERT].rect.right,
                    layouts[SB_HORZ].rect.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
}

void TrackNonClientScrollBar(HWND hwnd, int bar, POINT press)
{
    ScrollBarLayout layout;
    if (!NonClientScrollBar(hwnd, bar, &layout) || !Scrollable(layout.info) || layout.disabled)
        return;
    const int part = layout.PartAt(press);
    if (part == ScrollBarLayout::kNoPart)
        return;
    const UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    auto send = [&](WORD request, int pos = 0) {
        SendMessage(hwnd, message, MAKEWPARAM(request, static_cast<WORD>(pos)), 0);
    };
    // Keeps the painted position and the window's own in step. The window's copy is a full int,
    // while the message carries 16 bits: 70000 arrives there as 4464.
    auto setTrackPos = [&](int pos) {
        t_pressed.trackPos = pos;
        Lock lock(S().mutex);
        if (Window* w = Find(hwnd))
            w->scroll[bar].trackPos = pos;
    };
    t_pressed = HeldPart{hwnd, bar, part, layout.info.nPos};
    int dragOffset = 0;
    // Capture brings mouse messages here from outside the window too, and losing it to another
    // window ends the loop below.
    SetCapture(hwnd);
    if (part == ScrollBarLayout::kThumb) {
        // Remembers where the thumb was gripped so that it does not jump: pressed at 46 with the
        // thumb starting at 40, the offset is 6, and a pointer at 66 puts the thumb at 60.
        dragOffset = layout.Along(press) - layout.Thumb(layout.info.nPos).first;
        setTrackPos(layout.info.nPos);
    } else {
        SetTimer(hwnd, kFrameBarRepeatTimer, kScrollRepeatDelay, nullptr);
        send(static_cast<WORD>(part));
    }
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    MSG msg;
    while (GetCapture() == hwnd) {
        if (!GetModalMessage(&msg))
            break;
        if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP)
            break;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
            if (part != ScrollBarLayout::kThumb || !NonClientScrollBar(hwnd, bar, &layout))
                continue;
            int pos = layout.PosFromOffset(layout.Along(msg.pt) - dragOffset);
            // Small movements often give the same position; the window hears only of real changes.
            if (pos != t_pressed.trackPos) {
                setTrackPos(pos);
                send(SB_THUMBTRACK, pos);
                SendMessage(hwnd, WM_NCPAINT, 1, 0);
            }
            continue;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hwnd && msg.wParam == kFrameBarRepeatTimer) {
            // Setting the same timer id again replaces the longer first delay with the repeat
            // rate.
            SetTimer(hwnd, kFrameBarRepeatTimer, kScrollRepeatRate, nullptr);
            POINT at;
            GetCursorPos(&at);
            // Page clicks stop once the thumb reaches the pointer.
            if (NonClientScrollBar(hwnd, bar, &layout) && layout.PartAt(at) == part) {
                send(static_cast<WORD>(part));
                SendMessage(hwnd, WM_NCPAINT, 1, 0);
            }
            continue;
        }
        DispatchUnlessMouse(msg);
    }
    KillTimer(hwnd, kFrameBarRepeatTimer);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    // Read before the reset, which clears it. The reset comes before the last messages so that
    // repainting shows the bar released. These steps run however the loop ended, so SB_ENDSCROLL
    // follows a lost capture as well.
    const int dropped = t_pressed.trackPos;
    t_pressed = HeldPart{};
    if (part == ScrollBarLayout::kThumb)
        send(SB_THUMBPOSITION, dropped);
    send(SB_ENDSCROLL);
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
}

} // namespace tev::user
