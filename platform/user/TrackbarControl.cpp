// The trackbar's window object.
#include "platform/user/ControlSupport.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/user/Trackbar.h"

#include <algorithm>
#include <utility>

namespace tev::user {

namespace {

// The first repeat of a held page press waits longer than the next ones.
constexpr UINT kFirstRepeatMs = 400, kRepeatMs = 100;
// The thumb's length along the channel and the channel's thickness.
constexpr int kThumbLength = 10;
constexpr int kChannelThickness = 4;

// Holds a range and a position and converts between positions and pixels along the channel, with
// one set of code for both directions. Mouse and keys change the position through MoveTo, which
// redraws and tells the parent, while the TBM_ messages set it directly and mostly silently. A
// press is either a drag of the thumb or a repeated paging towards the pointer, and both end in
// the same place in Handle.
class TrackbarControl : public ControlBase {
public:
    explicit TrackbarControl(HWND hwnd) : ControlBase(hwnd) {}
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool Vertical() const { return (Style() & TBS_VERT) != 0; }
    int Length() const; // the client's extent along the channel
    // The thumb's start along the channel for a position, and back.
    int ThumbStart(int pos) const;
    // The pixel is where the thumb would start, not its middle, so callers first take off the grip
    // or half the thumb's length.
    int PositionAt(int along) const;
    RECT ThumbRect() const;
    RECT ChannelRect() const;
    int Along(LPARAM lParam) const { return Vertical() ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam); }
    // Moves to pos (kept in range) and tells the parent with code when it
    // moved, and always the thumb's final position.
    void MoveTo(int pos, WORD code);
    void Tell(WORD code) const;
    void PageTowards(int along);
    bool OnKey(UINT vk);
    void Paint(HDC dc) override;

    // m_max may be below m_min for a while. The range then counts as empty and the position is
    // held at m_min.
    int m_min = 0, m_max = 100, m_pos = 0;
    int m_line = 1, m_page = 20;
    // At most one of the two is set during a press, and both are clear otherwise.
    bool m_dragging = false, m_paging = false;
    int m_grip = 0; // where the thumb was taken, from its start
    // The pointer's last place along the channel while paging, which the repeat timer pages
    // towards.
    int m_target = 0;
};

int TrackbarControl::Length() const
{
    const RECT rc = Client();
    return Vertical() ? rc.bottom - rc.top : rc.right - rc.left;
}

int TrackbarControl::ThumbStart(int pos) const
{
    // The start can travel only the client length less the thumb. With a length of 210 that is 200
    // pixels, so position 25 of 0 to 100 starts at 50.
    const int usable = std::max(0, Length() - kThumbLength);
    // An empty range puts the thumb at the start.
    if (m_max <= m_min)
        return 0;
    // The product is formed in 64 bits, as a wide range times the pixel length may not fit an int.
    return static_cast<int>(static_cast<long long>(pos - m_min) * usable / (m_max - m_min));
}

int TrackbarControl::PositionAt(int along) const
{
    const int usable = Length() - kThumbLength;
    // A client no longer than the thumb leaves no travel, and this check also keeps the division
    // below from dividing by zero.
    if (usable <= 0 || m_max <= m_min)
        return m_min;
    const long long span = m_max - m_min;
    const long long offset = std::clamp(along, 0, usable);
    // Adding half the divisor rounds to the nearest position: over 200 pixels and a range of 0 to
    // 100, pixel 51 gives 5200 / 200 = 26.
    return m_min + static_cast<int>((offset * span + usable / 2) / usable);
}

RECT TrackbarControl::ThumbRect() const
{
    const RECT rc = Client();
    const int start = ThumbStart(m_pos);
    if (Vertical())
        return {rc.left, start, rc.right, start + kThumbLength};
    return {start, rc.top, start + kThumbLength, rc.bottom};
}

RECT TrackbarControl::ChannelRect() const
{
    const RECT rc = Client();
    // The channel is shorter by half a thumb at each end, so it ends under the thumb's middle at
    // the minimum and maximum. In a length of 210 it runs from 5 to 205.
    const int half = kThumbLength / 2;
    if (Vertical()) {
        const int middle = (rc.left + rc.right) / 2;
        return {middle - kChannelThickness / 2, half, middle + kChannelThickness / 2, rc.bottom - half};
    }
    const int middle = (rc.top + rc.bottom) / 2;
    return {half, middle - kChannelThickness / 2, rc.right - half, middle + kChannelThickness / 2};
}

void TrackbarControl::Tell(WORD code) const
{
    HWND parent = GetParent(hwnd());
    if (!parent)
        return;
    // The message has only 16 bits for the position, so a parent with a wider range has to ask
    // with TBM_GETPOS.
    const WORD pos = code == TB_THUMBPOSITION || code == TB_THUMBTRACK ? static_cast<WORD>(m_pos) : 0;
    SendMessage(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(hwnd()));
}

void TrackbarControl::MoveTo(int pos, WORD code)
{
    // std::clamp needs its lower bound not above the upper one, hence the std::max for an empty
    // range.
    pos = std::clamp(pos, m_min, std::max(m_min, m_max));
    const bool moved = pos != m_pos;
    // The position is stored before the parent is told, because the parent may ask for it while
    // handling the message.
    m_pos = pos;
    if (moved)
        Invalidate();
    if (moved || code == TB_THUMBPOSITION)
        Tell(code);
}

void TrackbarControl::PageTowards(int along)
{
    const int start = ThumbStart(m_pos);
    // A page stops where the thumb's middle meets the pointer. With 200 pixels of travel, range 0
    // to 100, page 20 and position 50, a press at 75 goes to 35 rather than 30. The thumb then
    // covers 70 to 80, so further repeats do nothing.
    if (along < start)
        MoveTo(std::max(m_pos - m_page, PositionAt(along - kThumbLength / 2)), TB_PAGEUP);
    else if (along >= start + kThumbLength)
        MoveTo(std::min(m_pos + m_page, PositionAt(along - kThumbLength / 2)), TB_PAGEDOWN);
}

// The answer tells whether the key is one of the control's own, not whether the position changed.
// At the end of the range the key is still used up.
bool TrackbarControl::OnKey(UINT vk)
{
    switch (vk) {
    case VK_LEFT:
    case VK_UP: MoveTo(m_pos - m_line, TB_LINEUP); return true;
    case VK_RIGHT:
    case VK_DOWN: MoveTo(m_pos + m_line, TB_LINEDOWN); return true;
    case VK_PRIOR: MoveTo(m_pos - m_page, TB_PAGEUP); return true;
    case VK_NEXT: MoveTo(m_pos + m_page, TB_PAGEDOWN); return true;
    case VK_HOME: MoveTo(m_min, TB_TOP); return true;
    case VK_END: MoveTo(m_max, TB_BOTTOM); return true;
    default: return false;
    }
}

void TrackbarControl::Paint(HDC dc)
{
    const RECT rc = Client();
    FillRect(dc, &rc, ParentBrush(hwnd(), dc, WM_CTLCOLORSTATIC));
    RECT channel = ChannelRect();
    // The channel is drawn first so that the thumb lies over it.
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
    if (Style() & TBS_NOTHUMB)
        return;
    RECT thumb = ThumbRect();
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &thumb, m_dragging ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
}

LRESULT TrackbarControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd());
        // With the capture, moves and the release arrive even when the pointer leaves the control.
        SetCapture(hwnd());
        const int along = Along(lParam), start = ThumbStart(m_pos);
        if (along >= start && along < start + kThumbLength && !(Style() & TBS_NOTHUMB)) {
            m_dragging = true;
            // Keeping the grip stops the thumb from jumping to the pointer: taken at 53 with its
            // start at 50, the grip is 3, and moving to 73 puts the start at 70.
            m_grip = along - start;
            Invalidate();
            return 0;
        }
        m_paging = true;
        m_target = along;
        // The first page happens at once, and the timer adds the following ones while the button
        // is held.
        PageTowards(along);
        SetTimer(hwnd(), kRepeatTimer, kFirstRepeatMs, nullptr);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_dragging)
            MoveTo(PositionAt(Along(lParam) - m_grip), TB_THUMBTRACK);
        else if (m_paging)
            m_target = Along(lParam);
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer && m_paging) {
            // Setting the same timer id again replaces the long first period with the short one.
            SetTimer(hwnd(), kRepeatTimer, kRepeatMs, nullptr);
            PageTowards(m_target);
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        // ReleaseCapture below sends WM_CAPTURECHANGED back to this control. The flags are cleared
        // by then, so that call ends here and the parent hears TB_ENDTRACK once.
        if (!m_dragging && !m_paging)
            return 0;
        // A drag ends with the final position even if the thumb did not move, followed by
        // TB_ENDTRACK.
        if (m_dragging)
            MoveTo(m_pos, TB_THUMBPOSITION);
        m_dragging = m_paging = false;
        KillTimer(hwnd(), kRepeatTimer);
        if (msg == WM_LBUTTONUP && GetCapture() == hwnd())
            ReleaseCapture();
        Invalidate();
        Tell(TB_ENDTRACK);
        return 0;
    case WM_KEYDOWN: return OnKey(static_cast<UINT>(wParam)) ? 0 : Default(msg, wParam, lParam);
    case WM_KEYUP:
        // These are the keys that OnKey handles, and the two lists have to stay in step so that
        // each key move is followed by its TB_ENDTRACK.
        switch (wParam) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END: Tell(TB_ENDTRACK); return 0;
        default: return Default(msg, wParam, lParam);
        }
    case TBM_GETPOS: return m_pos;
    case TBM_GETRANGEMIN: return m_min;
    case TBM_GETRANGEMAX: return m_max;
    case TBM_SETPOS:
    case TBM_SETPOSNOTIFY: {
        // An out-of-range position is moved to the nearest end. TBM_SETPOS never tells the parent,
        // while TBM_SETPOSNOTIFY does so even when nothing changed.
        const int pos = std::clamp(static_cast<int>(lParam), m_min, std::max(m_min, m_max));
        if (pos != m_pos) {
            m_pos = pos;
            Invalidate();
        }
        if (msg == TBM_SETPOSNOTIFY)
            Tell(TB_THUMBPOSITION);
        return 0;
    }
    case TBM_SETRANGE:
        // The cast to SHORT keeps negative limits: the word 0xFFF6 becomes -10. Limits beyond 16
        // bits need the two separate messages below.
        m_min = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)));
        m_max = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)));
        m_pos = std::clamp(m_pos, m_min, std::max(m_min, m_max));
        Invalidate();
        return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
        (msg == TBM_SETRANGEMIN ? m_min : m_max) = static_cast<int>(lParam);
        // Setting one limit can cross the other: with 0 to 100, a new minimum of 200 moves the
        // position to 200, where it stays when the maximum becomes 300. The parent is not told.
        m_pos = std::clamp(m_pos, m_min, std::max(m_min, m_max));
        Invalidate();
        return 0;
    // The old size is the answer, so a caller can restore it later.
    case TBM_SETPAGESIZE: return std::exchange(m_page, static_cast<int>(lParam));
    case TBM_GETPAGESIZE: return m_page;
    case TBM_SETLINESIZE: return std::exchange(m_line, static_cast<int>(lParam));
    case TBM_GETLINESIZE: return m_line;
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT:
        if (auto* r = reinterpret_cast<RECT*>(lParam))
            *r = msg == TBM_GETTHUMBRECT ? ThumbRect() : ChannelRect();
        return 0;
    default: return ControlBase::Handle(msg, wParam, lParam);
    }
}

} // namespace

void RegisterTrackbarClass(State& s)
{
    // The redraw styles repaint the whole bar on a size change, since thumb and channel are worked
    // out from the client size.
    RegisterControlClass(s, TRACKBAR_CLASS, ControlProc<TrackbarControl>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                         IDC_ARROW);
}

} // namespace tev::user
