// The up-down control's window object.
#include "platform/user/ControlSupport.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/user/UpDown.h"
#include "platform/user/WindowData.h"

#include <algorithm>
#include <cstdlib>

namespace tev::user {

namespace {

// Keeps an integer position inside a range and lets the user change it with two arrows, or with
// the up and down keys of a second window, the buddy, whose text can show the number. Handle turns
// mouse and timer messages into Step, which reads the buddy's text, asks the parent through
// UDN_DELTAPOS, stores and shows the new position and reports it with a scroll message. SetBuddy
// ties the two windows together by a property on the buddy that holds the control's handle;
// BuddyProc follows it back to the object.
constexpr const char* kBuddyProcProp = "tev.updown.buddyproc";
constexpr const char* kUpDownProp = "tev.updown";

// "-1234567" as "-1,234,567".
std::string Grouped(const std::string& digits)
{
    size_t lead = !digits.empty() && digits[0] == '-' ? 1 : 0;
    std::string out = digits.substr(0, lead);
    for (size_t i = lead; i < digits.size(); ++i) {
        // A comma goes in when the digits left, this one included, are a multiple of three: in
        // "1234567" that is before the 2 (six left) and the 5 (three left). The test against lead
        // keeps "-123" from becoming "-,123".
        if (i > lead && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

class UpDownControl : public ControlBase {
public:
    explicit UpDownControl(HWND hwnd) : ControlBase(hwnd) {}
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // One step up (+1) or down (-1), as the arrows and the buddy's keys do.
    void Step(int direction);

private:
    bool Horizontal() const { return (Style() & UDS_HORZ) != 0; }
    int ArrowAt(POINT p) const; // +1 the up (right) arrow, -1 the other
    bool ReadBuddy();           // the position from the buddy's text; false when it is none
    void ShowInBuddy() const;
    void SetBuddy(HWND buddy);
    void Paint(HDC dc) override;

    int m_lower = 100; // as on Windows: "up" goes towards the upper bound
    int m_upper = 0;
    int m_pos = 0;
    int m_base = 10;
    int m_pressed = 0;
    HWND m_buddy = nullptr;
};

LRESULT BuddyProc(HWND buddy, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto updown = static_cast<HWND>(GetProp(buddy, kUpDownProp));
    // The property can outlive the control, so the handle is checked before the object is fetched.
    // A key that is taken stops here; the buddy's own procedure does not see it.
    if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(updown)) {
        auto* self = reinterpret_cast<UpDownControl*>(GetWindowLongPtr(updown, 0));
        if (self) {
            self->Step(wParam == VK_UP ? 1 : -1);
            return 0;
        }
    }
    if (msg == WM_NCDESTROY)
        RemoveProp(buddy, kUpDownProp);
    return CallChained(buddy, kBuddyProcProp, msg, wParam, lParam);
}

int UpDownControl::ArrowAt(POINT p) const
{
    RECT rc = Client();
    // The middle belongs to the second half: with a height of 20, y = 9 is the up arrow and y = 10
    // the down arrow.
    return Horizontal() ? (p.x >= rc.right / 2 ? 1 : -1) : (p.y < rc.bottom / 2 ? 1 : -1);
}

bool UpDownControl::ReadBuddy()
{
    // Without a buddy that shows the number, m_pos itself is the truth and counts as valid.
    if (!m_buddy || !(Style() & UDS_SETBUDDYINT))
        return true;
    std::string text = WindowTextOf(m_buddy);
    // The separators that ShowInBuddy writes would stop strtol at the first comma, so "1,234" is
    // read as "1234".
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, m_base);
    // Empty text needs its own test, as strtol gives 0 for it with nothing left over. Trailing
    // characters ("12a") or a value outside the range leave m_pos as it was. The bounds are
    // ordered first because lower may exceed upper.
    if (text.empty() || *end || value < std::min(m_lower, m_upper) || value > std::max(m_lower, m_upper))
        return false;
    m_pos = static_cast<int>(value);
    return true;
}

void UpDownControl::ShowInBuddy() const
{
    if (!m_buddy || !(Style() & UDS_SETBUDDYINT))
        return;
    char digits[32];
    if (m_base == 16)
        snprintf(digits, sizeof digits, "0x%X", static_cast<unsigned>(m_pos));
    else
        snprintf(digits, sizeof digits, "%d", m_pos);
    std::string text = m_base == 10 && !(Style() & UDS_NOTHOUSANDS) ? Grouped(digits) : digits;
    SetWindowText(m_buddy, text.c_str());
}

void UpDownControl::Step(int direction)
{
    // Picks up what the user typed, so the step starts from there; unusable text leaves the last
    // good position as the start.
    ReadBuddy();
    // With the default range, lower 100 and upper 0, the up arrow gives -1 and takes 50 to 49,
    // towards the upper bound.
    int delta = m_upper >= m_lower ? direction : -direction;
    NMUPDOWN nm{{}, m_pos, delta};
    // The parent sees the step before it happens: a nonzero answer cancels it, and a changed
    // iDelta is what gets added below.
    if (NotifyParent(hwnd(), &nm.hdr, UDN_DELTAPOS))
        return;
    int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
    int pos = m_pos + nm.iDelta;
    // In a range of 0 to 100, one step up from 100 gives 101, which wraps to 0; without UDS_WRAP
    // the clamp holds it at 100 and nothing is reported.
    if (Style() & UDS_WRAP)
        pos = pos > hi ? lo : pos < lo ? hi : pos;
    pos = std::clamp(pos, lo, hi);
    if (pos == m_pos)
        return;
    m_pos = pos;
    ShowInBuddy();
    if (HWND parent = GetParent(hwnd()))
        SendMessage(parent, Horizontal() ? WM_HSCROLL : WM_VSCROLL,
                    MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(m_pos)), reinterpret_cast<LPARAM>(hwnd()));
}

void UpDownControl::SetBuddy(HWND buddy)
{
    // The former buddy keeps BuddyProc in its chain, but without this property its keys simply
    // pass through.
    if (m_buddy && IsWindow(m_buddy))
        RemoveProp(m_buddy, kUpDownProp);
    m_buddy = buddy;
    if (!buddy)
        return;
    if (Style() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
        // Take the side of the buddy, which gives up that much of its width.
        RECT br, mine;
        GetWindowRect(buddy, &br);
        GetWindowRect(hwnd(), &mine);
        POINT origin{br.left, br.top};
        ScreenToClient(GetParent(buddy), &origin);
        int width = mine.right - mine.left, height = br.bottom - br.top;
        // A buddy 100 wide at x = 10 and a control 16 wide: the buddy shrinks to 84, and the
        // control sits at 94 on the right, or at 10 on the left with the buddy moved to 26.
        int buddyWidth = std::max<int>(0, br.right - br.left - width);
        bool right = (Style() & UDS_ALIGNRIGHT) != 0;
        MoveWindow(buddy, right ? origin.x : origin.x + width, origin.y, buddyWidth, height, TRUE);
        MoveWindow(hwnd(), right ? origin.x + buddyWidth : origin.x, origin.y, width, height, TRUE);
    }
    if ((Style() & UDS_ARROWKEYS) && !GetProp(buddy, kBuddyProcProp))
        ChainProc(buddy, BuddyProc, kBuddyProcProp);
    SetProp(buddy, kUpDownProp, hwnd());
    ShowInBuddy();
}

void UpDownControl::Paint(HDC dc)
{
    RECT rc = Client();
    bool enabled = IsWindowEnabled(hwnd());
    for (int direction : {1, -1}) {
        RECT r = rc;
        if (Horizontal())
            (direction > 0 ? r.left : r.right) = rc.right / 2;
        else
            (direction > 0 ? r.bottom : r.top) = rc.bottom / 2;
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &r, m_pressed == direction ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        // The sign of d turns the triangle round: the up arrow has its base at cy + 2 and its tip
        // at cy - 2.
        int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, d = direction > 0 ? 2 : -2;
        POINT tip[3];
        if (Horizontal())
            tip[0] = {cx - d, cy - 3}, tip[1] = {cx - d, cy + 3}, tip[2] = {cx + d, cy};
        else
            tip[0] = {cx - 3, cy + d}, tip[1] = {cx + 3, cy + d}, tip[2] = {cx, cy - d};
        HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, tip, 3);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    }
}

LRESULT UpDownControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        if (Style() & UDS_AUTOBUDDY)
            SetBuddy(GetWindow(hwnd(), GW_HWNDPREV));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        m_pressed = ArrowAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        SetCapture(hwnd());
        Invalidate();
        // The pressed state and the capture are in place before Step, which sends messages to the
        // parent. The first repeat comes after 400 ms, the later ones every 100 ms.
        Step(m_pressed);
        SetTimer(hwnd(), kRepeatTimer, 400, nullptr);
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer && m_pressed) {
            SetTimer(hwnd(), kRepeatTimer, 100, nullptr);
            Step(m_pressed);
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (!m_pressed)
            return 0;
        // Cleared before ReleaseCapture, so that the WM_CAPTURECHANGED it causes returns early and
        // the parent gets one SB_ENDSCROLL.
        m_pressed = 0;
        KillTimer(hwnd(), kRepeatTimer);
        if (msg == WM_LBUTTONUP && GetCapture() == hwnd())
            ReleaseCapture();
        Invalidate();
        if (HWND parent = GetParent(hwnd()))
            SendMessage(parent, Horizontal() ? WM_HSCROLL : WM_VSCROLL,
                        MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(m_pos)), reinterpret_cast<LPARAM>(hwnd()));
        return 0;
    case UDM_SETRANGE:
        // The SHORT casts keep the sign of 16-bit bounds: 0xFFF6 is read as -10.
        m_upper = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)));
        m_lower = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)));
        return 0;
    case UDM_GETRANGE: return MAKELRESULT(static_cast<WORD>(m_upper), static_cast<WORD>(m_lower));
    case UDM_SETRANGE32:
        m_lower = static_cast<int>(wParam);
        m_upper = static_cast<int>(lParam);
        return 0;
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = m_lower;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = m_upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = m_pos;
        int value = msg == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)))
                                      : static_cast<int>(lParam);
        m_pos = std::clamp(value, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
        ShowInBuddy();
        return old;
    }
    case UDM_GETPOS: {
        bool ok = ReadBuddy();
        // The high word is 1 when the buddy's text is no valid position; the low word then holds
        // the last good one.
        return MAKELRESULT(static_cast<WORD>(m_pos), ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
        bool ok = ReadBuddy();
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = !ok;
        return m_pos;
    }
    case UDM_SETBUDDY: {
        HWND old = m_buddy;
        SetBuddy(reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(m_buddy);
    case UDM_SETBASE: {
        int old = m_base;
        if (wParam != 10 && wParam != 16)
            return 0;
        m_base = static_cast<int>(wParam);
        ShowInBuddy();
        return old;
    }
    case UDM_GETBASE: return m_base;
    default: return ControlBase::Handle(msg, wParam, lParam);
    }
}

} // namespace

void RegisterUpDownClass(State& s)
{
    // With CS_DBLCLKS a quick second press arrives as WM_LBUTTONDBLCLK, which Handle treats as one
    // more press.
    RegisterControlClass(s, UPDOWN_CLASS, ControlProc<UpDownControl>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
}

} // namespace tev::user
