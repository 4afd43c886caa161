/*
 * Ties one window to the layout manager: it registers the window under its id, moves and restyles
 * it as the active layout asks, and passes the user's moves and sizes back. Layout rectangles
 * describe the client area in screen coordinates, so each is widened by the live frame before the
 * window is moved. RouteBefore and RouteAfter turn window messages into the On... handlers, which
 * report through ReportRect to the manager and tell the active layout's dock. Maximising is a
 * style bit set here plus a rectangle from the layout. RegisterLayoutWindow has to come first,
 * because most handlers do nothing while m_manager is null.
 */
#include "mainframe/LayoutWnd.h"

#include "gui/dialogs/BeautyDialogDesigner.h"
#include "mainframe/LayoutDock.h"
#include "mainframe/MainFrame.h"
#include "mainframe/LayoutWndManager.h"
#include "shell/Tev4App.h"

#include "platform/user/CompiledResources.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"

namespace {

// WM_CREATE hands these pairs to the dialog designer, so a layout file can refer to the controls
// by name.
const std::pair<const char*, int> kMainScreenControls[] = {
    {"ID_MAIN_MAXIMIZE", ID_MAIN_MAXIMIZE}, {"ID_MAIN_RESTORE", ID_MAIN_RESTORE},
    {"IDC_ACTIVE_FRAME", IDC_ACTIVE_FRAME}, {"ID_MAIN_CLOSE", ID_MAIN_CLOSE},
    {"IDC_MAIN_CAPTION", IDC_MAIN_CAPTION},
};

// The application's icon, given to every layout window.
constexpr UINT kLayoutWindowIcon = 101;

// One overlapping pixel is enough; only a rectangle that touches no monitor at all gives false.
bool LiesOnAMonitor(const RECT& rect) { return MonitorFromRect(&rect, MONITOR_DEFAULTTONULL) != nullptr; }

// The rectangle moved to the middle of the primary screen, its size kept.
RECT CentredOnPrimary(const RECT& rect)
{
    // An 800x600 rectangle on a 1920x1080 screen goes to x 560, y 240. One wider than the screen
    // gets a negative x: width 2000 gives -40.
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    return RECT{x, y, x + width, y + height};
}

// Null when the manager, its active layout or that layout's dock is absent, so each caller tests
// the result before using it.
CLayoutDock* ActiveDock(CLayoutWndManager* manager)
{
    CLayout* layout = manager ? manager->GetActiveLayout() : nullptr;
    return layout ? layout->GetDock() : nullptr;
}

// A minimised window, or one inside it, stands where the system parks it
// and at the size of a caption: no rectangle its layout should keep.
bool InsideMinimisedWindow(HWND hwnd) { return ::IsIconic(::GetAncestor(hwnd, GA_ROOT)) != FALSE; }

} // namespace

CLayoutWnd::~CLayoutWnd() { UnregisterLayoutWindow(); }

// Without a window handle only m_manager is set and the window stays unregistered. The
// IsRegistered test lets the method run again for the same window without a second entry in the
// manager.
void CLayoutWnd::RegisterLayoutWindow(const char* name, _tLayoutWndID id, CLayoutWndManager* manager, bool mayShow)
{
    m_manager = manager ? manager : ::GetLayoutManager();
    HWND hwnd = GetLayoutHwnd();
    if (!hwnd)
        return;
    if (name)
        m_name = name;
    m_id = id;
    if (m_manager && !m_manager->IsRegistered(this))
        m_manager->RegisterWindow(this);
    // OnLayoutChanged compares against this style to decide whether a switch between docked and
    // floating changes anything.
    m_appliedStyle = DWORD(GetWindowLongPtr(hwnd, GWL_STYLE));
    m_feedback = 1;
    m_mayShow = mayShow;
    if (HICON icon = GetIcon()) {
        SendMessage(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessage(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    CLayout* layout = m_manager ? m_manager->GetActiveLayout() : nullptr;
    _tLayoutWindowInfo info;
    // With no active layout, no record for the id or an insertAfter of 0, the stacking order stays
    // as it is.
    if (!layout || !layout->GetWindowInfo(id, &info) || !info.insertAfter)
        return;
    // Windows of one id stand together in the stacking order: where the
    // visible one was, the newest on top; else below the lowest window of
    // the insertAfter id.
    std::vector<HWND> group;
    HWND visible = nullptr;
    for (CLayoutWnd* w : m_manager->Windows())
        if (w->GetLayoutWndID() == id && w->GetLayoutHwnd()) {
            // The group includes this window too, since it has been registered above.
            group.push_back(w->GetLayoutHwnd());
            if (w != this && !visible && IsWindowVisible(w->GetLayoutHwnd()))
                visible = w->GetLayoutHwnd();
        }
    // This is the window directly above the visible one. It is null when the visible one is
    // already topmost, and then the insertAfter search below decides.
    HWND after = visible ? GetWindow(visible, GW_HWNDPREV) : nullptr;
    if (!after) {
        // The walk goes from the bottom of the stacking order upwards, so the first match is the
        // lowest window with that id.
        for (HWND w = GetWindow(hwnd, GW_HWNDLAST); w && !after; w = GetWindow(w, GW_HWNDPREV))
            for (CLayoutWnd* lw : m_manager->Windows())
                if (lw->GetLayoutHwnd() == w && lw->GetLayoutWndID() == info.insertAfter)
                    after = w;
    }
    if (!after)
        return;
    // Each window is put directly beneath the same one and pushes the earlier ones down: A then B
    // ends as after, B, A. The last in the manager's list is therefore on top of its group.
    for (HWND w : group)
        SetWindowPos(w, after, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

// Runs on WM_DESTROY and again from the destructor. The second call finds m_manager null and does
// nothing.
void CLayoutWnd::UnregisterLayoutWindow()
{
    if (m_manager && m_manager->IsRegistered(this))
        m_manager->UnregisterWindow(this);
    m_manager = nullptr;
}

int CLayoutWnd::CreateLayoutWindow(HWND, _tLayoutWndID, const char*) { return 0; }

// Reads the style bit that SetMaximized sets and clears itself.
bool CLayoutWnd::IsMaximized() const
{
    HWND window = GetLayoutHwnd();
    return window && (::GetWindowLongPtr(window, GWL_STYLE) & WS_MAXIMIZE) != 0;
}

bool CLayoutWnd::GetClientScreenRect(RECT* rect) const
{
    HWND hwnd = GetLayoutHwnd();
    if (!hwnd || !rect || !GetClientRect(hwnd, rect))
        return false;
    // GetClientRect gives a rectangle starting at 0,0; mapping its two corners with a null target
    // window turns it into screen coordinates.
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(rect), 2);
    return true;
}

// Turns a client rectangle into the window rectangle around it. With a frame of 8 left, 30 top, 8
// right and 8 bottom, 0,0,300,200 becomes -8,-30,308,208. The frame is measured live, so a style
// change has to be applied before this is called.
void CLayoutWnd::InflateByFrame(RECT* rect) const
{
    HWND hwnd = GetLayoutHwnd();
    if (!hwnd || !rect)
        return;
    // The frame as the window has it now: its window rectangle around its client area.
    RECT window{}, client{};
    ::GetWindowRect(hwnd, &window);
    GetClientScreenRect(&client);
    rect->left -= client.left - window.left;
    rect->top -= client.top - window.top;
    rect->right += window.right - client.right;
    rect->bottom += window.bottom - client.bottom;
}

// The inverse of InflateByFrame: takes a window rectangle and leaves the client rectangle, using
// the same live measurement.
void CLayoutWnd::DeflateByWindowFrame(RECT* rect) const
{
    HWND hwnd = GetLayoutHwnd();
    if (!hwnd || !rect)
        return;
    RECT window{}, client{};
    ::GetWindowRect(hwnd, &window);
    GetClientScreenRect(&client);
    rect->left += client.left - window.left;
    rect->top += client.top - window.top;
    rect->right -= window.right - client.right;
    rect->bottom -= window.bottom - client.bottom;
}

// Swaps the docked style bits for the floating ones, or back, and returns whether the style
// differs from the one last applied.
bool CLayoutWnd::OnLayoutChanged(_tLayoutWndID, DWORD options)
{
    HWND hwnd = GetLayoutHwnd();
    if (!hwnd)
        return false;
    // The old value is kept and put back, rather than set to 1, so a caller that had already
    // switched feedback off finds it still off.
    const DWORD feedback = m_feedback;
    m_feedback = 0;
    const bool free = (options & LAYOUT_OPT_FREE) != 0;
    const DWORD add = free ? GetFloatingStyle() : GetDockedStyle();
    const DWORD remove = free ? GetDockedStyle() : GetFloatingStyle();
    // Removal comes before adding, so a bit found in both the docked and the floating style stays
    // set.
    const DWORD style = (m_appliedStyle & ~remove) | add;
    const bool changed = style != m_appliedStyle;
    if (changed && (options & LAYOUT_OPT_MODE)) {
        // Starts from the window's present style, not m_appliedStyle, so that bits changed since
        // then, such as WS_VISIBLE or WS_MAXIMIZE, survive unless they are in the removed set.
        const DWORD current = DWORD(GetWindowLongPtr(hwnd, GWL_STYLE));
        SetWindowLongPtr(hwnd, GWL_STYLE, LONG_PTR((current & ~remove) | add));
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW |
                         (free ? 0 : SWP_FRAMECHANGED));
    } else if (!changed) {
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
    }
    m_appliedStyle = style;
    m_feedback = feedback;
    return changed;
}

// Changes the parent first, then lets the base class exchange the style bits. A window whose id is
// not among the layout's allowed windows is left alone and gives false.
bool CLayoutWndChangeStyle::OnLayoutChanged(_tLayoutWndID windows, DWORD options)
{
    CLayoutWndManager* manager = GetLayoutManager();
    CLayout* layout = manager ? manager->GetActiveLayout() : nullptr;
    HWND hwnd = GetLayoutHwnd();
    if (!layout || !hwnd || !(layout->GetAllowedWindows() & GetLayoutWndID()))
        return false;
    // Climbs through child windows to the first one that is not a child; a window that already
    // stands alone ends as its own top.
    HWND top = hwnd;
    while (top && (GetWindowLongPtr(top, GWL_STYLE) & WS_CHILD) && GetParent(top))
        top = GetParent(top);
    CLayoutWnd* frame = manager->FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_MAINFRAME);
    if (options & LAYOUT_OPT_FREE) {
        if (top != hwnd) {
            // The screen position is taken before SetParent, because afterwards the old
            // parent-relative coordinates would be read as screen coordinates and the window would
            // jump.
            RECT r;
            ::GetWindowRect(hwnd, &r);
            SetParent(hwnd, nullptr);
            SetWindowPos(hwnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    } else if ((options & LAYOUT_OPT_EMBEDDED) && frame && frame->GetLayoutHwnd() && top != frame->GetLayoutHwnd()) {
        SetParent(hwnd, frame->GetLayoutHwnd());
    }
    return CLayoutWnd::OnLayoutChanged(windows, options);
}

// Takes a client rectangle in screen coordinates. Returns true only when the window was moved; a
// maximised window, an empty rectangle or an unchanged position gives false.
bool CLayoutWnd::MoveToRect(const RECT& clientRect)
{
    HWND hwnd = GetLayoutHwnd();
    if (!hwnd || IsMaximized() || IsRectEmptyValue(clientRect))
        return false;
    RECT target = clientRect;
    InflateByFrame(&target);
    RECT current{};
    ::GetWindowRect(hwnd, &current);
    const bool child = (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) != 0;
    // Children are placed by their parent and a minimised window is parked by the system, so only
    // a normal top-level window is brought back to the primary screen.
    if (!child && !IsIconic(hwnd) && !LiesOnAMonitor(target))
        target = CentredOnPrimary(target);
    // Both rectangles are still in screen coordinates here; the comparison has to come before the
    // mapping to the parent below.
    if (EqualRect(&target, &current))
        return false;
    RECT reported = clientRect;
    if (child) {
        // MoveWindow expects a child's position relative to its parent's client area.
        MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&target), 2);
        MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&reported), 2);
    }
    MoveWindow(hwnd, target.left, target.top, target.right - target.left, target.bottom - target.top, TRUE);
    ReportRect(&reported, 0);
    return true;
}

bool CLayoutWnd::GetLayoutRect(RECT* rect, DWORD flags) const
{
    return m_manager && m_manager->GetLayoutRect(m_id, rect, flags);
}

// Returns false when the window is already in the wanted state, unless force is set, and when
// there is no window or active layout.
bool CLayoutWnd::SetMaximized(bool maximize, bool force)
{
    HWND hwnd = GetLayoutHwnd();
    CLayout* layout = m_manager ? m_manager->GetActiveLayout() : nullptr;
    if (!hwnd || !layout)
        return false;
    // Moves directly, since MoveToRect refuses a window that has the maximised bit.
    const auto moveTo = [this, hwnd](RECT r) {
        InflateByFrame(&r);
        MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    };
    RECT normal{}, maximized{};
    if (maximize && (!IsMaximized() || force)) {
        if (layout->GetWindowRect(m_id, &normal, 0))
            moveTo(normal);
        // Failing here leaves the maximised bit unset, though the move to the normal rectangle may
        // already have happened.
        if (!layout->GetWindowRect(m_id, &maximized, LAYOUT_RECT_WORK_AREA))
            return false;
        SetWindowLongPtr(hwnd, GWL_STYLE, GetWindowLongPtr(hwnd, GWL_STYLE) | WS_MAXIMIZE);
        moveTo(maximized);
        BringWindowToTop(hwnd);
        return true;
    }
    if (!maximize && (IsMaximized() || force)) {
        // The bit has to be cleared before MoveToRect, which would otherwise refuse the window and
        // leave it at its maximised size.
        SetWindowLongPtr(hwnd, GWL_STYLE, GetWindowLongPtr(hwnd, GWL_STYLE) & ~LONG_PTR(WS_MAXIMIZE));
        if (IsWindowVisible(hwnd))
            ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        if (layout->GetWindowRect(m_id, &normal, 0))
            MoveToRect(normal);
        return true;
    }
    return false;
}

// The layout's minimum is a client size, while Windows wants a window size. With a frame of 8, 30,
// 8 and 8, a minimum of 320x240 becomes 336x278. With no minimum the given values stand.
void CLayoutWnd::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CLayout* layout = m_manager ? m_manager->GetActiveLayout() : nullptr;
    SIZE min{};
    if (!info || !layout || !layout->GetMinSize(m_id, &min, 0))
        return;
    RECT r{0, 0, min.cx, min.cy};
    InflateByFrame(&r);
    info->ptMinTrackSize = POINT{r.right - r.left, r.bottom - r.top};
}

// Cuts the proposed size down to the layout's maximum plus frame; smaller sizes pass unchanged.
// True means a maximum was applied, even if nothing had to be cut.
bool CLayoutWnd::OnWindowPosChanging(WINDOWPOS* pos)
{
    CLayout* layout = m_manager ? m_manager->GetActiveLayout() : nullptr;
    SIZE max{};
    _tLayoutWindowInfo info;
    if (!pos || (pos->flags & SWP_NOSIZE) || !layout || !layout->GetWindowInfo(m_id, &info) ||
        !layout->GetMaxSize(m_id, &max, 0))
        return false;
    RECT r{0, 0, max.cx, max.cy};
    InflateByFrame(&r);
    pos->cx = std::min<int>(pos->cx, r.right - r.left);
    pos->cy = std::min<int>(pos->cy, r.bottom - r.top);
    return true;
}

bool CLayoutWnd::OnSysCommand(UINT command)
{
    // Windows uses the low four bits of a system command itself: a double click on the caption
    // sends 0xF032, which masks to SC_MAXIMIZE, 0xF030.
    const UINT kind = command & 0xFFF0;
    if (!m_manager || (kind != SC_MAXIMIZE && kind != SC_RESTORE))
        return false;
    // A minimised window comes back through the default handling, as from
    // its bar; its layout never minimised it.
    if (kind == SC_RESTORE && ::IsIconic(GetLayoutHwnd()))
        return false;
    // The change goes through the manager with the visible windows and options unchanged; only the
    // id to maximise or to restore differs. A request for the state already held is still answered
    // with true and has no effect.
    const bool maximized = IsMaximized();
    if (kind == SC_MAXIMIZE && !maximized)
        m_manager->ShowLayoutWindows(m_manager->GetVisibleWindows(), m_manager->GetOptions(), LAYOUT_APPLY_FORCE, m_id,
                                     0);
    else if (kind == SC_RESTORE && maximized)
        m_manager->ShowLayoutWindows(m_manager->GetVisibleWindows(), m_manager->GetOptions(), LAYOUT_APPLY_FORCE, 0,
                                     m_id);
    return true;
}

// Hidden windows are skipped, so only places the user can see are reported. The layout gets the
// new rectangle before the dock reacts to the move.
void CLayoutWnd::OnMoved()
{
    HWND hwnd = GetLayoutHwnd();
    if (!hwnd || !IsWindowVisible(hwnd) || InsideMinimisedWindow(hwnd))
        return;
    RECT client;
    if (GetClientScreenRect(&client))
        ReportRect(&client, 0);
    if (CLayoutDock* dock = ActiveDock(m_manager))
        dock->OnWindowMoved(this, 0);
}

void CLayoutWnd::OnSized()
{
    HWND hwnd = GetLayoutHwnd();
    if (!hwnd || !IsWindowVisible(hwnd) || InsideMinimisedWindow(hwnd))
        return;
    RECT client;
    if (GetClientScreenRect(&client))
        ReportRect(&client, 0);
    if (CLayoutDock* dock = ActiveDock(m_manager))
        dock->OnWindowSized(this);
}

// Rescues a window left on a monitor that has gone. The whole window rectangle is centred, so no
// frame conversion is needed.
void CLayoutWnd::OnDisplayChange()
{
    HWND window = GetLayoutHwnd();
    if (!window || !::IsWindowVisible(window) || ::IsIconic(window))
        return;
    RECT rect{};
    ::GetWindowRect(window, &rect);
    if (LiesOnAMonitor(rect))
        return;
    const RECT centred = CentredOnPrimary(rect);
    ::MoveWindow(window, centred.left, centred.top, centred.right - centred.left, centred.bottom - centred.top, TRUE);
}

void CLayoutWnd::OnBeforeShow(DWORD, bool) {}

void CLayoutWnd::OnBeforeHide(DWORD, bool) {}

void CLayoutWnd::OnRectChanged(const RECT& rect, DWORD flags)
{
    if (m_manager)
        m_manager->OnWindowRectChanged(m_id, rect, flags);
}

bool CLayoutWnd::MayStayMaximized(bool) { return true; }

void CLayoutWnd::MoveToCalculatedRect(const RECT&) {}

void CLayoutWnd::ShowActiveFrame(bool show)
{
    if (HWND hwnd = GetLayoutHwnd())
        if (HWND marker = GetDlgItem(hwnd, IDC_ACTIVE_FRAME))
            ShowWindow(marker, show ? SW_SHOW : SW_HIDE);
}

HICON CLayoutWnd::GetIcon() const { return ::LoadIcon(nullptr, MAKEINTRESOURCE(kLayoutWindowIcon)); }

// MoveToRect, OnMoved and OnSized all report through here, so one test of IsFeedbackActive can
// silence them together.
void CLayoutWnd::ReportRect(const RECT* rect, DWORD flags)
{
    if (rect && IsFeedbackActive())
        OnRectChanged(*rect, flags);
}

// True, with *result at 0, means the message is dealt with here; false leaves it to the usual
// handling.
bool CLayoutWnd::RouteBefore(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    switch (message) {
    // Only showing (wParam 1) is refused; hiding passes. With id 0x4 and visible windows 0x3 the
    // bit is missing and the answer is true; with 0x7 it is false.
    case WM_SHOWWINDOW:
        // A window its layout does not show cannot be shown by anyone else.
        return wParam == 1 && m_id && m_manager && !(m_manager->GetVisibleWindows() & m_id);
    case WM_CREATE:
        // The layout files of a skinned main-screen window may name these controls.
        if (auto* designer = dynamic_cast<CZQ_BeautyDialogDesigner*>(this))
            for (const auto& [name, id] : kMainScreenControls)
                designer->RegisterControlName(name, id, nullptr, nullptr);
        return false;
    case WM_DESTROY: UnregisterLayoutWindow(); return false;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return false;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // The window layer shows a window whatever its WM_SHOWWINDOW answered.
        if (pos && (pos->flags & SWP_SHOWWINDOW) && m_id && m_manager && !(m_manager->GetVisibleWindows() & m_id))
            pos->flags &= ~SWP_SHOWWINDOW;
        return OnWindowPosChanging(pos);
    }
    case WM_SYSCOMMAND: return OnSysCommand(UINT(wParam));
    // The dock gets the drag rectangle itself and can change it in place while the user drags.
    // WM_MOVING works alike.
    case WM_SIZING:
        if (CLayoutDock* dock = ActiveDock(m_manager))
            dock->OnSizing(this, int(wParam), reinterpret_cast<RECT*>(lParam));
        return false;
    case WM_MOVING:
        if (CLayoutDock* dock = ActiveDock(m_manager))
            dock->OnMoving(this, reinterpret_cast<RECT*>(lParam));
        return false;
    default: return false;
    }
}

// Holds the reactions that need the message's own handling finished, such as finding controls that
// exist only once the window has been created.
void CLayoutWnd::RouteAfter(UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_CREATE:
    case WM_INITDIALOG:
        // The caption buttons' command states follow the program's.
        if (CTev4App* app = GetTev4App())
            for (UINT id : {ID_MAIN_MAXIMIZE, ID_MAIN_RESTORE, ID_MAIN_CLOSE})
                if (HWND button = GetDlgItem(GetLayoutHwnd(), int(id)))
                    app->AddPlayPositionWindow(button);
        break;
    case WM_MOVE: OnMoved(); break;
    case WM_SIZE: OnSized(); break;
    case WM_DISPLAYCHANGE: OnDisplayChange(); break;
    // Tells the dock that a drag begins, before the WM_SIZING and WM_MOVING messages of that drag
    // arrive.
    case WM_ENTERSIZEMOVE:
        if (CLayoutDock* dock = ActiveDock(m_manager))
            dock->OnEnterSizeMove(this);
        break;
    default: break;
    }
}
