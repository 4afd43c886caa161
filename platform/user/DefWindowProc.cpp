// Default message handling, including the frame this layer draws and the
// move and size loop it runs (there is no system frame).
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/Paint.h"
#include "platform/user/UserInternal.h"
#include "platform/user/WindowData.h"
#include "platform/win32/Sync.h"

#include <algorithm>
#include <cstring>

using namespace tev::user;

namespace {

// Top-level windows with a menu have a bar below their caption.
bool HasMenuBar(HWND hwnd) { return GetMenu(hwnd) != nullptr; }

// Alt pressed and released with no other key between enters the menu bar.
thread_local bool t_altAlone = false;

// Takes a screen point and tests from the inside out: menu bar, client, scroll bars, sizing edges,
// caption, then plain border. The order matters because later tests assume the earlier areas are
// already ruled out.
LRESULT HitTest(HWND hwnd, POINT pt)
{
    RECT bar;
    // Asked before the lock is taken, since MenuBarScreenRect takes it itself.
    if (MenuBarScreenRect(hwnd, &bar) && PtInRect(&bar, pt))
        return HTMENU;
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w)
        return HTNOWHERE;
    RECT wr = ScreenWindowRect(w);
    RECT cr = ScreenClientRect(w);
    if (!PtInRect(&wr, pt))
        return HTNOWHERE;
    if (PtInRect(&cr, pt))
        return HTCLIENT;
    // WM_NCCALCSIZE leaves a minimized window no client area, so all of it acts as caption and a
    // press can restore it.
    if (w->style & WS_MINIMIZE)
        return HTCAPTION;
    // The scroll bars beside and below the client area, the box where they meet.
    const int vbar = (w->style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    const int hbar = (w->style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    // The client area grown by its bars. With a client of 200 by 100 and bars 16 wide, (205, 50)
    // is the vertical bar, (50, 105) the horizontal one and (205, 105) the box between them.
    RECT bars{cr.left, cr.top, cr.right + vbar, cr.bottom + hbar};
    if (PtInRect(&bars, pt))
        return pt.x >= cr.right ? (pt.y >= cr.bottom ? HTGROWBOX : HTVSCROLL) : HTHSCROLL;
    RECT in;
    // Asked for without a menu, so in.top covers just the frame and the caption, and in.left gives
    // the frame's thickness.
    NonClientInsets(w->style, w->exStyle, false, &in);
    int frame = in.left;
    if (w->style & WS_THICKFRAME) {
        bool left = pt.x < wr.left + frame, right = pt.x >= wr.right - frame;
        bool top = pt.y < wr.top + frame, bottom = pt.y >= wr.bottom - frame;
        // Corners come before edges, because a point in a corner also satisfies two of the edge
        // tests.
        if (top && left)
            return HTTOPLEFT;
        if (top && right)
            return HTTOPRIGHT;
        if (bottom && left)
            return HTBOTTOMLEFT;
        if (bottom && right)
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be present; a window
    // with only a border has no caption.
    if ((w->style & WS_CAPTION) == WS_CAPTION && pt.y >= wr.top + frame && pt.y < wr.top + in.top) {
        int captionHeight = in.top - frame; // the menu bar was answered before
        // The close button is a square as wide as the caption is high, at the right end inside the
        // frame.
        if ((w->style & WS_SYSMENU) && pt.x >= wr.right - frame - captionHeight)
            return HTCLOSE;
        return HTCAPTION;
    }
    return HTBORDER;
}

// A solid brush of the window's own colour, or the system's shared one.
struct FrameBrush {
    // The pointer to member picks which of the window's colours to use, while system names the
    // colour index used when the window has none of its own.
    FrameBrush(const std::optional<FrameColors>& own, COLORREF FrameColors::*colour, int system)
        : brush(own ? CreateSolidBrush((*own).*colour) : GetSysColorBrush(system)), owned(own.has_value())
    {
    }
    ~FrameBrush()
    {
        // Only a brush made here is deleted; those from GetSysColorBrush belong to the system.
        if (owned)
            DeleteObject(brush);
    }
    // A copy would delete the same brush a second time.
    FrameBrush(const FrameBrush&) = delete;
    FrameBrush& operator=(const FrameBrush&) = delete;
    HBRUSH brush;
    bool owned;
};

// Copies what it needs under the lock and draws after letting go of it, so the drawing and menu
// calls run without holding it. Used as a temporary, each FrameBrush lives until the drawing call
// it is passed to returns.
void PaintFrame(HWND hwnd)
{
    RECT wr, cr;
    DWORD style, exStyle;
    bool active;
    std::string text;
    std::optional<FrameColors> colors;
    {
        Lock lock(S().mutex);
        Window* w = Find(hwnd);
        if (!w)
            return;
        wr = ScreenWindowRect(w);
        cr = ScreenClientRect(w);
        style = w->style;
        exStyle = w->exStyle;
        text = w->text;
        // A child compares its top-level window, so its caption looks active whenever that window
        // is.
        active = S().active == TopLevelOf(w)->handle;
        colors = w->frameColors;
        // Cleared before drawing, so a mark set while the frame is being painted is kept and not
        // wiped afterwards.
        w->frame = false;
    }
    // With equal rectangles there is no frame to draw.
    if (EqualRect(&wr, &cr))
        return;
    RECT bar{};
    bool menu = MenuBarScreenRect(hwnd, &bar);
    // A window DC has its origin at the window's corner, so screen rectangles are shifted by it.
    // wr has to be shifted last, since the others use its left and top.
    OffsetRect(&bar, -wr.left, -wr.top);
    const POINT origin{wr.left, wr.top};
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return;
    OffsetRect(&cr, -wr.left, -wr.top);
    OffsetRect(&wr, -wr.left, -wr.top);
    RECT in;
    NonClientInsets(style, exStyle, menu, &in);
    HRGN frame = CreateRectRgnIndirect(&wr);
    HRGN client = CreateRectRgnIndirect(&cr);
    // Takes the client area out of the window, so the fill below leaves the client's pixels alone.
    CombineRgn(frame, frame, client, RGN_DIFF);
    FillRgn(dc, frame,
            FrameBrush(colors, &FrameColors::border, active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER).brush);
    DeleteObject(frame);
    DeleteObject(client);
    if (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME))
        FrameRect(dc, &wr, FrameBrush(colors, &FrameColors::border, COLOR_WINDOWFRAME).brush);
    if ((style & WS_CAPTION) == WS_CAPTION) {
        // in.left serves as the top too, as the frame's thickness. With a menu in.top also covers
        // the bar, so the caption ends where the bar begins.
        RECT caption{in.left, in.left, wr.right - in.right, menu ? bar.top : in.top};
        FillRect(dc, &caption,
                 FrameBrush(colors, active ? &FrameColors::activeCaption : &FrameColors::inactiveCaption,
                            active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION)
                     .brush);
        RECT textRect = caption;
        textRect.left += 4;
        SetBkMode(dc, TRANSPARENT);
        // A window with its own colours uses them for the text as well; otherwise the system's
        // caption text colours apply.
        SetTextColor(dc, colors ? (active ? colors->activeText : colors->inactiveText)
                                : GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        DrawText(dc, text.c_str(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (menu)
        PaintMenuBar(hwnd, dc, bar);
    if (style & (WS_VSCROLL | WS_HSCROLL))
        PaintNonClientScrollBars(hwnd, dc, origin);
    ReleaseDC(hwnd, dc);
}

// The frame shows a new state: painted now on screen; a hidden window's
// stays marked and is painted when the window shows (a start sets the
// titles of its hidden frames several times over).
void MarkFrame(HWND hwnd)
{
    {
        Lock lock(S().mutex);
        Window* w = Find(hwnd);
        if (!w)
            return;
        w->frame = true;
        if (!Visible(w))
            return;
    }
    // Called after the block has released the lock, because PaintFrame takes it again.
    PaintFrame(hwnd);
}

// The parent is asked first and a nonzero answer ends the matter, so a parent can choose the
// cursor over its children. A parent that passes the message on asks its own parent in turn.
LRESULT SetCursorForHit(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    HWND parent = nullptr;
    HCURSOR classCursor = nullptr;
    {
        Lock lock(S().mutex);
        Window* w = Find(hwnd);
        if (!w)
            return FALSE;
        if (w->IsChild())
            parent = w->parent->handle;
        classCursor = w->cls->cursor;
    }
    if (parent && SendMessage(parent, WM_SETCURSOR, wParam, lParam))
        return TRUE;
    // The low word holds the hit code. It is read as signed because some codes, such as HTERROR,
    // are negative.
    switch (static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)))) {
    case HTCLIENT:
        // Without a class cursor the client area falls through to the arrow and FALSE.
        if (classCursor) {
            SetCursor(classCursor);
            return TRUE;
        }
        break;
    case HTLEFT:
    case HTRIGHT: SetCursor(LoadCursor(nullptr, IDC_SIZEWE)); return TRUE;
    case HTTOP:
    case HTBOTTOM: SetCursor(LoadCursor(nullptr, IDC_SIZENS)); return TRUE;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: SetCursor(LoadCursor(nullptr, IDC_SIZENWSE)); return TRUE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: SetCursor(LoadCursor(nullptr, IDC_SIZENESW)); return TRUE;
    default: break;
    }
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return FALSE;
}

// Gives null for a top-level window and for a handle no longer found, so callers treat both as
// having no parent.
HWND ParentOfChild(HWND hwnd)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    return w && w->IsChild() ? w->parent->handle : nullptr;
}

} // namespace

namespace tev::user {

// Fetches a message for a loop nested inside another. WM_QUIT makes GetMessage return 0 and is
// taken off the queue, so it is posted again with its exit code for the outer loop to end too. An
// error, -1, also gives false but posts nothing.
bool GetModalMessage(MSG* msg)
{
    BOOL got = GetMessage(msg, nullptr, 0, 0);
    if (got == 0)
        PostQuitMessage(static_cast<int>(msg->wParam));
    return got > 0;
}

// Lets keys, timers and painting go on during a nested loop, while client and non-client mouse
// messages are dropped so that no window reacts to the drag.
void DispatchUnlessMouse(MSG& msg)
{
    if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
        (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK))
        return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

// Child and minimized windows have no bar even if GetMenu returns something. On false, bar is left
// untouched.
bool MenuBarScreenRect(HWND hwnd, RECT* bar)
{
    if (!HasMenuBar(hwnd))
        return false;
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || (w->style & (WS_CHILD | WS_MINIMIZE)))
        return false;
    RECT wr = ScreenWindowRect(w);
    RECT in;
    // With the menu counted, the bar is the last SM_CYMENU rows of the top inset. A window at 100
    // with an inset of 45 and a bar 20 high has it from 125 to 145.
    NonClientInsets(w->style, w->exStyle, true, &in);
    *bar = RECT{wr.left + in.left, wr.top + in.top - GetSystemMetrics(SM_CYMENU), wr.right - in.right, wr.top + in.top};
    return true;
}

// Follows the pointer until the button is released, Escape is pressed, the capture is lost or the
// program quits. start is the screen point of the press, and distances are measured from it.
void RunSizeMoveLoop(HWND hwnd, WPARAM command, POINT start)
{
    // The low four bits carry the edge and the rest the command. For SC_MOVE they may hold a hit
    // code, which goes unused.
    UINT kind = static_cast<UINT>(command & 0xFFF0);
    UINT edge = static_cast<UINT>(command & 0x000F); // WMSZ_*: 1 left, 2 right, 3 top, 4..5 top corners, 6 bottom...
    RECT orig;
    if (!GetWindowRect(hwnd, &orig))
        return;
    // The capture keeps mouse messages coming when the pointer leaves the window, and doubles as
    // the loop's condition: anything that releases it, such as WM_CANCELMODE, ends the drag.
    SetCapture(hwnd);
    SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    MSG msg;
    bool cancel = false;
    while (GetCapture() == hwnd) {
        if (!GetModalMessage(&msg))
            break;
        bool move = msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE;
        bool release = msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP;
        if (move || release) {
            // The pointer's screen position when the message was queued: the
            // client coordinates were relative to where the window was then.
            POINT pt = msg.pt;
            int dx = pt.x - start.x, dy = pt.y - start.y;
            // Each step starts from the original rectangle and the whole distance, so rounding or
            // limits applied by the window in one step do not pile up in the next. A pointer back
            // at start gives exactly the original.
            RECT r = orig;
            if (kind == SC_MOVE) {
                OffsetRect(&r, dx, dy);
                SendMessage(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
            } else {
                // Corners belong to two edges: 4 is top left, so it moves both left and top, and 8
                // is bottom right.
                bool left = edge == 1 || edge == 4 || edge == 7;
                bool right = edge == 2 || edge == 5 || edge == 8;
                bool top = edge == 3 || edge == 4 || edge == 5;
                bool bottom = edge == 6 || edge == 7 || edge == 8;
                if (left)
                    r.left += dx;
                if (right)
                    r.right += dx;
                if (top)
                    r.top += dy;
                if (bottom)
                    r.bottom += dy;
                // The window may alter the rectangle through lParam, so r is read only after this
                // returns. WM_MOVING works the same way.
                SendMessage(hwnd, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
            }
            POINT tl{r.left, r.top};
            HWND parent = ParentOfChild(hwnd);
            // SetWindowPos places a child relative to its parent's client area, while r is in
            // screen coordinates.
            if (parent)
                ScreenToClient(parent, &tl);
            SetWindowPos(hwnd, nullptr, tl.x, tl.y, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE | (kind == SC_MOVE ? SWP_NOSIZE : 0));
            // Checked after the move, so the point of release still counts.
            if (release)
                break;
            continue;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            cancel = true;
            break;
        }
        DispatchUnlessMouse(msg);
    }
    // Escape puts back both position and size; the other ways out keep the last rectangle.
    if (cancel) {
        POINT tl{orig.left, orig.top};
        if (HWND parent = ParentOfChild(hwnd))
            ScreenToClient(parent, &tl);
        SetWindowPos(hwnd, nullptr, tl.x, tl.y, orig.right - orig.left, orig.bottom - orig.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The capture may have passed to another window during the loop, and that one must keep it.
    if (GetCapture() == hwnd)
        ReleaseCapture();
    // Every way out of the loop comes here, so each WM_ENTERSIZEMOVE gets its matching end.
    SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

} // namespace tev::user

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // A value up to 0xFFFF is a resource number in place of a pointer and must not be read as
        // text.
        if (cs && cs->lpszName && reinterpret_cast<uintptr_t>(cs->lpszName) > 0xFFFF) {
            Lock lock(S().mutex);
            if (Window* w = Find(hwnd))
                w->text = cs->lpszName;
        }
        // FALSE here would make the creation of the window fail.
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        DWORD style = 0, exStyle = 0;
        // Read before the lock, as HasMenuBar calls another window function.
        const bool menu = HasMenuBar(hwnd);
        {
            Lock lock(S().mutex);
            Window* w = Find(hwnd);
            if (!w)
                return 0;
            style = w->style;
            exStyle = w->exStyle;
        }
        // With wParam set the rectangle is the first in NCCALCSIZE_PARAMS; otherwise lParam points
        // to it directly. It arrives as the window and leaves as the client area.
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        // A minimized window gets an empty client area, which is what HitTest counts on.
        if (style & WS_MINIMIZE) {
            r->right = r->left;
            r->bottom = r->top;
            return 0;
        }
        RECT in;
        NonClientInsets(style, exStyle, menu && !(style & WS_CHILD), &in);
        if (style & WS_VSCROLL)
            in.right += GetSystemMetrics(SM_CXVSCROLL);
        if (style & WS_HSCROLL)
            in.bottom += GetSystemMetrics(SM_CYHSCROLL);
        r->left += in.left;
        r->top += in.top;
        // A window smaller than its frame gets an empty client area and not an inverted one: from
        // 0 to 10 with insets of 8, left becomes 8 and right max(8, 2) = 8.
        r->right = std::max(r->left, r->right - in.right);
        r->bottom = std::max(r->top, r->bottom - in.bottom);
        return 0;
    }
    case WM_NCHITTEST: return HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: PaintFrame(hwnd); return 0;
    case WM_NCACTIVATE: MarkFrame(hwnd); return TRUE;
    case WM_ERASEBKGND: {
        HBRUSH brush;
        {
            Lock lock(S().mutex);
            Window* w = Find(hwnd);
            if (!w)
                return 0;
            brush = w->cls->background;
        }
        // With no class brush, 0 tells the caller that the background was not erased.
        if (!brush)
            return 0;
        uintptr_t v = reinterpret_cast<uintptr_t>(brush);
        // A class may give a system colour plus one in place of a brush handle. COLOR_WINDOW + 1
        // is 6, so colour 5 is used; the added one keeps colour 0 apart from no brush.
        if (v <= COLOR_MENUBAR + 1)
            brush = GetSysColorBrush(static_cast<int>(v) - 1);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The pair draws nothing but marks the area as painted; without it WM_PAINT would keep
        // coming back.
        if (BeginPaint(hwnd, &ps))
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETICON:
    case WM_GETICON: {
        // The previous icon of that size, or the one asked for.
        Lock lock(S().mutex);
        Window* w = Find(hwnd);
        // wParam is used as an index below, so anything above ICON_BIG is turned away.
        if (!w || wParam > ICON_BIG)
            return 0;
        HICON& icon = w->icons[wParam];
        // Copied before the slot is overwritten, because icon is a reference to it.
        const HICON previous = icon;
        if (msg == WM_SETICON)
            icon = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_SETTEXT: {
        {
            Lock lock(S().mutex);
            Window* w = Find(hwnd);
            if (!w)
                return FALSE;
            // Null clears the text. The lock ends with this block, since MarkFrame takes it again.
            w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        }
        MarkFrame(hwnd);
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        Lock lock(S().mutex);
        Window* w = Find(hwnd);
        if (!w) {
            buffer[0] = 0;
            return 0;
        }
        // wParam counts the terminator, so one byte is kept back for it. For "aé", three bytes,
        // and wParam 3, n starts at 2, inside the é, and drops to 1, so just "a" is copied.
        size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
        // Never cut a UTF-8 sequence in two.
        while (n > 0 && n < w->text.size() && (static_cast<unsigned char>(w->text[n]) & 0xC0) == 0x80)
            --n;
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
        Lock lock(S().mutex);
        Window* w = Find(hwnd);
        // Counts bytes of UTF-8, not characters, and leaves out the terminator.
        return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_WINDOWPOSCHANGING: SizeMoveClamp(hwnd, reinterpret_cast<WINDOWPOS*>(lParam)); return 0;
    // WM_MOVE and WM_SIZE are sent from here, so a window that answers this message without
    // passing it on gets neither from it. The state is copied first because the messages are sent
    // without the lock.
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!wp)
            return 0;
        RECT client;
        bool minimized, maximized;
        {
            Lock lock(S().mutex);
            Window* w = Find(hwnd);
            if (!w)
                return 0;
            client = w->client;
            minimized = w->style & WS_MINIMIZE;
            maximized = w->style & WS_MAXIMIZE;
        }
        if (!(wp->flags & SWP_NOCLIENTMOVE))
            SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(client.left), static_cast<WORD>(client.top)));
        if (!(wp->flags & SWP_NOCLIENTSIZE))
            SendMessage(hwnd, WM_SIZE,
                        minimized   ? SIZE_MINIMIZED
                        : maximized ? SIZE_MAXIMIZED
                                    : SIZE_RESTORED,
                        MAKELPARAM(static_cast<WORD>(client.right - client.left),
                                   static_cast<WORD>(client.bottom - client.top)));
        return 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        // The low four bits carry details such as the sizing edge or a hit code, so they are
        // masked off before comparing.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_MOUSEMENU: {
            // Screen coordinates, read as signed because a monitor left of or above the main one
            // gives negative values.
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            TrackMenuBar(hwnd, MenuBarItemAt(hwnd, at), true);
            return 0;
        }
        case SC_VSCROLL:
        case SC_HSCROLL:
            TrackNonClientScrollBar(hwnd, (wParam & 0xFFF0) == SC_VSCROLL ? SB_VERT : SB_HORZ,
                                    POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case SC_KEYMENU:
            // Alone the bar is lit; with a letter that item's menu opens.
            if (lParam == 0)
                TrackMenuBar(hwnd, -1, false);
            else if (int item = MenuBarMnemonicItem(hwnd, static_cast<UINT>(lParam)); item >= 0)
                TrackMenuBar(hwnd, item, false);
            return 0;
        case SC_MOVE:
        case SC_SIZE: {
            // The press that started it, in screen coordinates.
            RunSizeMoveLoop(hwnd, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        default: return 0;
        }
    // Turns a press on the frame into a system command, with the screen point passed on in lParam.
    // Sizing codes become edges 1 to 8: HTLEFT is 10 and gives 1, HTBOTTOMRIGHT is 17 and gives 8.
    // A press on the close button does nothing yet; it acts on release.
    case WM_NCLBUTTONDOWN: {
        LRESULT hit = static_cast<LRESULT>(wParam);
        if (hit == HTCAPTION && IsIconic(hwnd))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
        else if (hit == HTCAPTION)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        else if (hit == HTMENU)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam);
        else if (hit == HTVSCROLL || hit == HTHSCROLL)
            SendMessage(hwnd, WM_SYSCOMMAND, (hit == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) | static_cast<WPARAM>(hit),
                        lParam);
        else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(hit - HTLEFT + 1), lParam);
        return 0;
    }
    // Closing waits for the release, so a press that slides off the button before letting go does
    // not close the window.
    case WM_NCLBUTTONUP:
        if (static_cast<LRESULT>(wParam) == HTCLOSE)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    // Only a window with a maximize box reacts; a double click on its caption switches between
    // maximized and restored.
    case WM_NCLBUTTONDBLCLK:
        if (static_cast<LRESULT>(wParam) == HTCAPTION && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX))
            SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        // Any other key pressed with Alt means a shortcut, so releasing Alt afterwards must not
        // enter the menu bar.
        if (wParam != VK_MENU)
            t_altAlone = false;
        else if (!(lParam & (1 << 30))) // a repeat of Alt keeps it as it was
            t_altAlone = true;
        if (wParam == VK_F4 && (lParam & (1 << 29)) && !ParentOfChild(hwnd))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (wParam == VK_F10)
            SendMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    // A plain key also breaks the sequence of Alt pressed and released alone.
    case WM_KEYDOWN: t_altAlone = false; return 0;
    case WM_SYSKEYUP:
        // The flag is cleared as it is used, so one press enters the bar once. The command goes to
        // the root window because child windows have no menu bar.
        if (wParam == VK_MENU && t_altAlone) {
            t_altAlone = false;
            SendMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR:
        // Alt with a character asks for the menu item with that letter. Space and control codes
        // such as Tab or Enter are not letters of a menu.
        if (wParam != VK_SPACE && wParam >= 0x20)
            SendMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    case WM_SETCURSOR: return SetCursorForHit(hwnd, wParam, lParam);
    // The parent may decide on activation first; only an answer of 0 leaves it to the default,
    // which activates.
    case WM_MOUSEACTIVATE:
        if (HWND parent = ParentOfChild(hwnd)) {
            LRESULT r = SendMessage(parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // The focus follows activation, but a minimized window does not take it.
        if (LOWORD(static_cast<DWORD>(wParam)) != WA_INACTIVE && !IsIconic(hwnd))
            SetFocus(hwnd);
        return 0;
    // What a child leaves unhandled climbs to its parent one level at a time, until some window
    // handles it or a top-level one returns 0.
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        if (HWND parent = ParentOfChild(hwnd))
            return SendMessage(parent, msg, wParam, lParam);
        return 0;
    case WM_CANCELMODE:
        // Giving up the capture also ends a running size or move loop, which checks for it on each
        // pass.
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    // Flips the WS_VISIBLE bit directly and not through ShowWindow, so the window counts as hidden
    // while redrawing is off.
    case WM_SETREDRAW: {
        Lock lock(S().mutex);
        if (Window* w = Find(hwnd)) {
            if (wParam)
                w->style |= WS_VISIBLE;
            else
                w->style &= ~WS_VISIBLE;
            NotifyScreenChanged();
        }
        return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // Edit fields and list boxes get the window colour, the other controls the face colour.
        // The brush returned is a system one, so the control asking must not delete it.
        bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_3DFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(field ? COLOR_WINDOW : COLOR_3DFACE));
    }
    // TRUE agrees to the end of the session or to the window being opened; a window that objects
    // has to answer for itself.
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    default: return 0;
    }
}

// Keeps a copy of the colours, so the caller's struct need not outlive the call. Null goes back to
// the system colours.
void SetWindowFrameColors(HWND hwnd, const FrameColors* colors)
{
    {
        Lock lock(S().mutex);
        Window* w = Find(hwnd);
        if (!w)
            return;
        w->frameColors = colors ? std::optional(*colors) : std::nullopt;
    }
    // Done after the lock is released. RDW_FRAME takes effect only together with RDW_INVALIDATE,
    // and it is what brings the frame to be painted again.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}
