// The status bar's window object.
#include "platform/user/ControlSupport.h"
#include "platform/user/StatusBar.h"

#include <algorithm>
#include <cstring>

namespace tev::user {

namespace {

// One field of the bar. `type` holds the SBT_ bits that decide whether `text` or `data` is shown.
struct StatusPart {
    // Right edge in client pixels; a negative value runs to the end of the bar. The left edge is
    // the previous part's right one.
    int right = -1;
    std::string text;
    UINT type = 0;
    LPARAM data = 0; // SBT_OWNERDRAW
};

// Holds the normal parts and the simple mode's part side by side, so switching modes loses no
// text.
class StatusBarControl : public ControlBase {
public:
    explicit StatusBarControl(HWND hwnd) : ControlBase(hwnd) {}
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    int Height() const;
    void Dock() const; // along the bottom of the parent's client area
    RECT PartRect(size_t i) const;
    StatusPart* PartOf(WPARAM index);
    void Paint(HDC dc) override;
    void FontChanged() override { Dock(); }

    // Starts with one part over the whole bar, so part 0 exists for the window text before
    // SB_SETPARTS is sent, and a count of 0 is refused later.
    std::vector<StatusPart> m_parts = {StatusPart{}};
    StatusPart m_simplePart;
    bool m_simple = false;
    int m_minHeight = 0;
};

int StatusBarControl::Height() const
{
    TextMeasure measure(Font());
    // One line of the current font plus 8 pixels, unless the requested minimum is larger.
    return std::max(m_minHeight, measure.LineHeight() + 8);
}

void StatusBarControl::Dock() const
{
    HWND parent = GetParent(hwnd());
    if (!parent || (Style() & CCS_NORESIZE))
        return;
    RECT pc;
    GetClientRect(parent, &pc);
    // CCS_BOTTOM contains the bit of CCS_TOP, so the masked value is compared whole; with neither
    // set the bar goes to the bottom.
    bool top = (Style() & CCS_BOTTOM) == CCS_TOP;
    int height = Height();
    RECT want{0, top ? 0 : pc.bottom - height, pc.right, top ? height : pc.bottom}, now;
    GetWindowRect(hwnd(), &now);
    // Screen to parent coordinates, with the rectangle's corners converted as two points, to make
    // it comparable with `want`.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&now), 2);
    // SetWindowPos brings another WM_SIZE and so another Dock. This test ends the cycle once the
    // bar is in place.
    if (!EqualRect(&want, &now))
        SetWindowPos(hwnd(), nullptr, want.left, want.top, want.right - want.left, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

// With edges 100, 200 and -1 in a bar 300 wide, part 1 spans 100 to 200 and part 2 spans 200 to
// 300. Outside simple mode `i` must be a valid part index.
RECT StatusBarControl::PartRect(size_t i) const
{
    RECT rc = Client();
    if (m_simple)
        return rc;
    int left = i == 0 ? 0 : m_parts[i - 1].right;
    int right = m_parts[i].right < 0 ? rc.right : std::min<int>(m_parts[i].right, rc.right);
    // An edge left of the previous one gives a part of no width, not an inverted rectangle.
    return RECT{left, rc.top, std::max(left, right), rc.bottom};
}

// The low byte selects the part and 255 the simple one; null means there is no such part. The
// pointer is good until SB_SETPARTS resizes the vector.
StatusPart* StatusBarControl::PartOf(WPARAM index)
{
    UINT part = static_cast<UINT>(index) & 0xFF;
    if (part == SB_SIMPLEID)
        return &m_simplePart;
    return part < m_parts.size() ? &m_parts[part] : nullptr;
}

void StatusBarControl::Paint(HDC dc)
{
    RECT rc = Client();
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    size_t count = m_simple ? 1 : m_parts.size();
    for (size_t i = 0; i < count; ++i) {
        const StatusPart& part = m_simple ? m_simplePart : m_parts[i];
        RECT r = PartRect(i);
        if (!(part.type & SBT_NOBORDERS))
            DrawEdge(dc, &r, (part.type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        // Keeps text and owner drawing off the edge just drawn.
        InflateRect(&r, -2, -1);
        if (part.type & SBT_OWNERDRAW) {
            DRAWITEMSTRUCT dis{
                0, 0, static_cast<UINT>(i), ODA_DRAWENTIRE, 0, nullptr, dc, r, static_cast<ULONG_PTR>(part.data)};
            // The parent draws this part, getting its index as the item ID and the word from
            // SB_SETTEXT as the item data.
            SendDrawItem(hwnd(), &dis);
            continue;
        }
        r.left += 2;
        // Tabs split a part's text into left, centred and right pieces.
        static const UINT aligns[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
        size_t start = 0;
        // "a\tb\tc" draws a left, b centred and c right in the same rectangle; "\t\tc" draws just
        // c, at the right. Text after a third tab isn't drawn.
        for (UINT align : aligns) {
            size_t tab = part.text.find('\t', start);
            std::string piece = part.text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            DrawText(dc, piece.c_str(), -1, &r, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
    }
    if (Style() & SBARS_SIZEGRIP) {
        // Three diagonal lines, 4 pixels apart, across the bottom right corner.
        for (int k = 4; k <= 12; k += 4) {
            HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
            MoveToEx(dc, rc.right - k, rc.bottom - 1, nullptr);
            LineTo(dc, rc.right, rc.bottom - 1 - k);
            SelectObject(dc, old);
        }
    }
}

LRESULT StatusBarControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // Values up to 0xFFFF are resource ordinals in Windows' convention, not string pointers,
        // and must not be read as text.
        if (cs && cs->lpszName && reinterpret_cast<uintptr_t>(cs->lpszName) > 0xFFFF)
            m_parts[0].text = cs->lpszName;
        Dock();
        return 0;
    }
    case WM_SIZE: // the parent passes its own on; Dock stops when nothing moves
        Dock();
        Invalidate();
        return 0;
    case WM_NCHITTEST: {
        LRESULT hit = Default(msg, wParam, lParam);
        if (hit == HTCLIENT && (Style() & SBARS_SIZEGRIP)) {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(hwnd(), &p);
            // The client area starts at 0, so its bottom is the bar's height: the grip is a square
            // at the right end.
            if (p.x >= Client().right - Client().bottom)
                return HTBOTTOMRIGHT;
        }
        return hit;
    }
    case WM_NCLBUTTONDOWN:
        // The bar reports its own corner as a sizing border, but the drag has to size the window
        // it sits in.
        if (wParam == static_cast<WPARAM>(HTBOTTOMRIGHT)) // the grip sizes the top-level window
            return SendMessage(GetAncestor(hwnd(), GA_ROOT), WM_NCLBUTTONDOWN, wParam, lParam);
        return Default(msg, wParam, lParam);
    case SB_SETTEXT: {
        StatusPart* part = PartOf(wParam);
        if (!part)
            return FALSE;
        // The bits above the part index: 0x1002 means part 2, owner drawn.
        part->type = static_cast<UINT>(wParam) & 0xFF00;
        if (part->type & SBT_OWNERDRAW)
            part->data = lParam;
        else
            part->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        Invalidate();
        return TRUE;
    }
    case SB_GETTEXT:
    case SB_GETTEXTLENGTH: {
        StatusPart* part = PartOf(wParam);
        if (!part)
            return 0;
        // An owner-drawn part has no text to give, so its data word is the result.
        if (part->type & SBT_OWNERDRAW)
            return part->data;
        if (msg == SB_GETTEXT && lParam)
            std::strcpy(reinterpret_cast<char*>(lParam), part->text.c_str());
        return MAKELRESULT(static_cast<WORD>(part->text.size()), static_cast<WORD>(part->type));
    }
    case SB_SETPARTS: {
        if (wParam == 0 || wParam > 256 || !lParam)
            return FALSE;
        const int* edges = reinterpret_cast<const int*>(lParam);
        // Parts that remain keep their text and type; added ones start empty.
        m_parts.resize(wParam);
        for (size_t i = 0; i < wParam; ++i)
            m_parts[i].right = edges[i];
        Invalidate();
        return TRUE;
    }
    case SB_GETPARTS: {
        if (lParam)
            for (size_t i = 0; i < std::min<size_t>(wParam, m_parts.size()); ++i)
                reinterpret_cast<int*>(lParam)[i] = m_parts[i].right;
        return static_cast<LRESULT>(m_parts.size());
    }
    case SB_GETBORDERS: {
        if (lParam) {
            int* b = reinterpret_cast<int*>(lParam);
            b[0] = 0, b[1] = 2, b[2] = 2;
        }
        return TRUE;
    }
    // Just stored; the bar takes the height at its next Dock, on WM_SIZE or a font change.
    case SB_SETMINHEIGHT: m_minHeight = static_cast<int>(wParam); return 0;
    case SB_SIMPLE:
        m_simple = wParam != 0;
        Invalidate();
        return 0;
    case SB_ISSIMPLE: return m_simple;
    case SB_GETRECT:
        // Simple mode has the single index 0, whatever the number of normal parts.
        if (wParam >= (m_simple ? 1 : m_parts.size()) || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = PartRect(wParam);
        return TRUE;
    case WM_SETTEXT:
        m_parts[0].text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // Clearing the type turns an owner-drawn first part back into bordered text. The default
        // handling then gets the message too.
        m_parts[0].type = 0;
        Invalidate();
        return Default(msg, wParam, lParam);
    default: return ControlBase::Handle(msg, wParam, lParam);
    }
}

} // namespace

void RegisterStatusBarClass(State& s)
{
    RegisterControlClass(s, STATUSCLASSNAME, ControlProc<StatusBarControl>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                         IDC_ARROW);
}

} // namespace tev::user
