// The scroll bar control's window object: arrows, the page areas and a
// thumb sized by the page, clicked with auto-repeat and dragged.
#include "platform/user/ControlSupport.h"
#include "platform/user/Input.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/ScrollBarLayout.h"
#include "platform/user/Timer.h"
#include "platform/user/WindowData.h"

#include <algorithm>

namespace tev::user {

namespace {

constexpr int kNoPart = ScrollBarLayout::kNoPart;
constexpr int kThumb = ScrollBarLayout::kThumb;

// Keeps only the state of a click or drag. Range, page and position stay in the window's SB_CTL
// record, and the control asks its parent to scroll instead of moving the position itself.
class ScrollBarControl : public ControlBase {
public:
    explicit ScrollBarControl(HWND hwnd) : ControlBase(hwnd) {}
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool Vertical() const { return (Style() & SBS_VERT) != 0; }
    // Built anew from the stored scroll info and client area on each call, so a range or position
    // the parent has just set is seen at once.
    ScrollBarLayout Layout() const
    {
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd(), SB_CTL, &si);
        return ScrollBarLayout{Vertical(), Client(), si};
    }
    void Send(WORD request, int pos = 0) const;
    // The message to the parent carries just 16 bits of the position; the full value is kept in
    // the window's scroll record.
    void SetTrackPos(int pos) const;
    void Paint(HDC dc) override;

    // Parts are numbered by their SB_ request codes, and SB_LINEUP is 0, so "nothing pressed"
    // needs the separate value -1.
    int m_pressed = kNoPart;
    int m_dragOffset = 0; // from the thumb's start to the pointer
    // Position under the dragged thumb. The stored nPos doesn't follow it until the parent sets
    // it.
    int m_trackPos = 0;
    bool m_arrowsDisabled = false;
};

void ScrollBarControl::Send(WORD request, int pos) const
{
    if (HWND parent = GetParent(hwnd()))
        SendMessage(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(request, static_cast<WORD>(pos)),
                    reinterpret_cast<LPARAM>(hwnd()));
}

void ScrollBarControl::SetTrackPos(int pos) const
{
    // The lock covers just the write and is gone before Send calls into the parent.
    Lock lock(S().mutex);
    if (Window* w = Find(hwnd()))
        w->scroll[SB_CTL].trackPos = pos;
}

void ScrollBarControl::Paint(HDC dc)
{
    RECT rc = Client();
    FillRect(dc, &rc, ParentBrush(hwnd(), dc, WM_CTLCOLORSCROLLBAR));
    Layout().Draw(dc, IsWindowEnabled(hwnd()) && !m_arrowsDisabled, m_pressed, m_trackPos);
}

LRESULT ScrollBarControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (m_arrowsDisabled)
            return 0;
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScrollBarLayout layout = Layout();
        // A press on an arrow or page area yields the very code that is sent to the parent, at
        // once and again on each repeat.
        m_pressed = layout.PartAt(p);
        if (m_pressed == kNoPart)
            return 0;
        SetCapture(hwnd());
        if (m_pressed == kThumb) {
            m_trackPos = layout.info.nPos;
            // Remembers where the thumb was gripped, so it doesn't jump to the pointer. With the
            // thumb starting at 92 and the press at 97, the offset is 5.
            m_dragOffset = layout.Along(p) - layout.Thumb(m_trackPos).first;
            SetTrackPos(m_trackPos);
        } else {
            Send(static_cast<WORD>(m_pressed));
            // The first repeat waits for the longer delay; the WM_TIMER case then re-arms the same
            // timer at the faster rate.
            SetTimer(hwnd(), kRepeatTimer, kScrollRepeatDelay, nullptr);
        }
        Invalidate();
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_pressed == kThumb && GetCapture() == hwnd()) {
            ScrollBarLayout layout = Layout();
            // Pointer less grip gives the wanted thumb start: a pointer at 107 with a grip of 5
            // asks for the position of a thumb at 102.
            int pos = layout.PosFromOffset(layout.Along(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) -
                                           m_dragOffset);
            // Small moves often map to the same position; the parent hears only of real changes.
            if (pos != m_trackPos) {
                m_trackPos = pos;
                // Stored before the message goes out, so the parent finds the new track position
                // while handling it.
                SetTrackPos(pos);
                Send(SB_THUMBTRACK, pos);
                Invalidate();
            }
        }
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer && m_pressed != kNoPart && m_pressed != kThumb) {
            SetTimer(hwnd(), kRepeatTimer, kScrollRepeatRate, nullptr);
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(hwnd(), &p);
            // The layout is fresh here, so the test uses the thumb as the parent's last scroll
            // left it. Off the part, the timer keeps running and sending resumes when the pointer
            // returns.
            if (Layout().PartAt(p) == m_pressed) // page clicks stop once the thumb reaches the pointer
                Send(static_cast<WORD>(m_pressed));
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
        int pressed = m_pressed;
        // Cleared before the capture is released: the WM_CAPTURECHANGED that this causes then
        // finds nothing pressed and sends no second end of scroll.
        m_pressed = kNoPart;
        KillTimer(hwnd(), kRepeatTimer);
        if (msg == WM_LBUTTONUP && GetCapture() == hwnd())
            ReleaseCapture();
        // A drag ends with its final position and then SB_ENDSCROLL; arrows and pages send just
        // the latter. Losing the capture ends a drag in the same way as releasing the button.
        if (pressed == kThumb)
            Send(SB_THUMBPOSITION, m_trackPos);
        if (pressed != kNoPart)
            Send(SB_ENDSCROLL);
        Invalidate();
        return 0;
    }
    case WM_KEYDOWN: {
        // Both arrow directions are mapped whichever way the bar lies; Send picks the message by
        // the bar's orientation.
        static const std::pair<UINT, WORD> keys[] = {
            {VK_UP, SB_LINEUP},    {VK_LEFT, SB_LINEUP},   {VK_DOWN, SB_LINEDOWN}, {VK_RIGHT, SB_LINEDOWN},
            {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN}, {VK_HOME, SB_TOP},      {VK_END, SB_BOTTOM}};
        for (auto [vk, request] : keys)
            if (vk == wParam) {
                Send(request);
                Send(SB_ENDSCROLL);
            }
        return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case SBM_SETPOS: {
        // Read before the change, since the message returns the previous position.
        int old = Layout().info.nPos;
        SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
        SetScrollInfo(hwnd(), SB_CTL, &si, static_cast<BOOL>(lParam));
        return old;
    }
    case SBM_GETPOS: return Layout().info.nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        SetScrollInfo(hwnd(), SB_CTL, &si, msg == SBM_SETRANGEREDRAW);
        // Read back after the change, so the result is the position under the new range.
        return Layout().info.nPos;
    }
    case SBM_GETRANGE: {
        SCROLLINFO si = Layout().info;
        if (wParam)
            *reinterpret_cast<int*>(wParam) = si.nMin;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = si.nMax;
        return 0;
    }
    case SBM_SETSCROLLINFO:
        return SetScrollInfo(hwnd(), SB_CTL, reinterpret_cast<const SCROLLINFO*>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO: return GetScrollInfo(hwnd(), SB_CTL, reinterpret_cast<SCROLLINFO*>(lParam));
    case SBM_ENABLE_ARROWS:
        // Just the "both" value disables the control; disabling a single arrow leaves it working
        // in full.
        m_arrowsDisabled = wParam == ESB_DISABLE_BOTH;
        Invalidate();
        return TRUE;
    default: return ControlBase::Handle(msg, wParam, lParam);
    }
}

} // namespace

// Example: a bar 200 long and 16 across has a track of 200 - 32 = 168. With range 0 to 99 and page
// 10 the thumb is 168 * 10 / 100 = 16 long. Position 45 of the 90 reachable steps starts it at 152
// * 45 / 90 = 76 into the track, so the result is {92, 16}.
std::pair<int, int> ScrollBarLayout::Thumb(int pos) const
{
    int track = std::max(0, Length() - 2 * Arrow());
    int range = info.nMax - info.nMin + 1;
    if (range <= 0 || track == 0)
        return {Arrow(), 0};
    // Proportional to the page but at least 8 pixels, to stay grabbable; without a page it is as
    // long as an arrow. The product is formed in 64 bits because large ranges would overflow an
    // int.
    int size = info.nPage ? std::max(8, static_cast<int>(static_cast<long long>(track) * info.nPage / range)) : Arrow();
    size = std::min(size, track);
    // The last reachable position shows the final page, so it is nMax - nPage + 1. A page of 0
    // counts as 1 and lets the position reach nMax.
    int span = range - std::max(1, static_cast<int>(info.nPage));
    int start = span > 0 ? static_cast<int>(static_cast<long long>(track - size) * (pos - info.nMin) / span) : 0;
    return {Arrow() + std::clamp(start, 0, track - size), size};
}

// The inverse of Thumb. In its example a start of 92 gives (92 - 16) * 90 / 152 = 45. The division
// rounds toward zero, so 102 gives 50.
int ScrollBarLayout::PosFromOffset(int offset) const
{
    // Just the size is used, and it doesn't depend on the position.
    auto [start, size] = Thumb(info.nPos);
    int track = Length() - 2 * Arrow() - size;
    int span = info.nMax - info.nMin + 1 - std::max(1, static_cast<int>(info.nPage));
    if (track <= 0 || span <= 0)
        return info.nMin;
    int pos = info.nMin + static_cast<int>(static_cast<long long>(offset - Arrow()) * span / track);
    // Holds the thumb at its ends when the pointer is dragged beyond the track.
    return std::clamp(pos, info.nMin, info.nMin + span);
}

int ScrollBarLayout::PartAt(POINT p) const
{
    int at = Along(p);
    int across = vertical ? p.x - rect.left : p.y - rect.top;
    if (at < 0 || at >= Length() || across < 0 ||
        across >= (vertical ? rect.right - rect.left : rect.bottom - rect.top))
        return kNoPart;
    if (at < Arrow())
        return SB_LINEUP;
    if (at >= Length() - Arrow())
        return SB_LINEDOWN;
    // Tests against the stored position, not the tracked one.
    auto [start, size] = Thumb(info.nPos);
    if (at < start)
        return SB_PAGEUP;
    if (at >= start + size)
        return SB_PAGEDOWN;
    return kThumb;
}

void ScrollBarLayout::Draw(HDC dc, bool enabled, int pressed, int trackPos) const
{
    auto along = [&](int from, int to) {
        return vertical ? RECT{rect.left, rect.top + from, rect.right, rect.top + to}
                        : RECT{rect.left + from, rect.top, rect.left + to, rect.bottom};
    };
    for (int part : {SB_LINEUP, SB_LINEDOWN}) {
        RECT r = part == SB_LINEUP ? along(0, Arrow()) : along(Length() - Arrow(), Length());
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &r, pressed == part ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        // The sign of `d` turns the triangle: with -2 the tip lies above or left of the centre,
        // with 2 below or right of it.
        int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, d = part == SB_LINEUP ? -2 : 2;
        POINT tip[3];
        if (vertical)
            tip[0] = {cx - 3, cy - d}, tip[1] = {cx + 3, cy - d}, tip[2] = {cx, cy + d};
        else
            tip[0] = {cx - d, cy - 3}, tip[1] = {cx - d, cy + 3}, tip[2] = {cx + d, cy};
        HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        // Without a pen the polygon is pure fill, with no outline in another colour.
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, tip, 3);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    }
    // A disabled bar keeps its greyed arrows but shows no thumb.
    if (!enabled)
        return;
    auto [start, size] = Thumb(pressed == kThumb ? trackPos : info.nPos);
    if (size > 0) {
        RECT thumb = along(start, start + size);
        FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
}

void RegisterScrollBarClass(State& s)
{
    RegisterControlClass(s, "ScrollBar", ControlProc<ScrollBarControl>,
                         CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
}

} // namespace tev::user
