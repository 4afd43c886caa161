/*
 * Makes the main frame a window of the layout system and keeps it within the work area of its
 * monitor. LoadFrame creates it, with PreCreateWindow supplying a window class named after the
 * program, and remembers the work area in m_workArea. OnDisplayChange compares the frame with that
 * remembered area to see whether it filled the screen, then renews it. Size changes pass through
 * OnWindowPosChanging, which uses the same FitFrameIntoWorkArea as the display change. The free
 * functions at the end move and measure the frame for callers that hold no pointer to it.
 */
#include "mainframe/MainFrameLayoutWnd.h"

#include "mainframe/MainFrameAccess.h"

#include "core/Logger.h"
#include "core/ProgramVersion.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"
#include "shell/SystemHelpers.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>

namespace {

constexpr DWORD kSystemButtonStyles = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr int kFirstWidth = 1024;
constexpr int kFirstHeight = 768;

// The work area of the monitor that holds the window (the primary one without a window).
bool WorkAreaOf(HWND window, RECT* area)
{
    // GetMonitorInfo fails unless cbSize is set beforehand.
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfo(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info))
        return false;
    *area = info.rcWork;
    return true;
}

// Children before their parent; only child windows hear of it.
void SendToChildrenDepthFirst(HWND parent, UINT message)
{
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // Descendants are visited even below a window that lacks WS_CHILD and so gets no message
        // itself.
        SendToChildrenDepthFirst(child, message);
        if (::GetWindowLongPtr(child, GWL_STYLE) & WS_CHILD)
            ::SendMessage(child, message, 0, 0);
    }
}

// Class names ignore case in Windows, hence the comparison without it. Only the plain edit class
// matches, not a class such as a rich edit; a null window gives false.
bool IsEditControl(HWND window)
{
    char name[32] = {};
    return window && ::GetClassName(window, name, sizeof name) > 0 && strcasecmp(name, "Edit") == 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CMainFrameLayoutWnd, CMainFrame)
    ON_MESSAGE(WM_GETMINMAXINFO, OnGetMinMaxInfo)
    ON_COMMAND(ID_MAIN_MAXIMIZE, OnMaximizeOrRestore)
    ON_COMMAND(ID_MAIN_RESTORE, OnMaximizeOrRestore)
    ON_UPDATE_COMMAND_UI(ID_MAIN_MAXIMIZE, OnUpdateMaximizeOrRestore)
    ON_UPDATE_COMMAND_UI(ID_MAIN_RESTORE, OnUpdateMaximizeOrRestore)
END_MESSAGE_MAP()

BOOL CMainFrameLayoutWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CMainFrame::PreCreateWindow(cs))
        return FALSE;
    // Static because cs.lpszClass still points into the string after this method has returned.
    static std::string className;
    className = "MainWindow_" + std::filesystem::path(GetVersionString("OriginalFilename")).stem().string();
    WNDCLASS wc{};
    // The class chosen by the base is copied under the new name, keeping its icon, brush and
    // window procedure. If the name is registered already, this is skipped.
    if (!::GetClassInfo(nullptr, className.c_str(), &wc) && ::GetClassInfo(nullptr, cs.lpszClass, &wc)) {
        wc.lpszClassName = className.c_str();
        if (!::RegisterClass(&wc))
            TracePrintf("%s(%ld): ERROR: AfxRegisterClass failed!\n", "MAINFRM", static_cast<long>(__LINE__));
    }
    cs.lpszClass = className.c_str();
    return TRUE;
}

BOOL CMainFrameLayoutWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    LPCSTR iconClass = CWnd::AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                                 ::GetSysColorBrush(COLOR_BTNFACE),
                                                 ::LoadIcon(nullptr, MAKEINTRESOURCE(resourceId)));
    // The default rectangle stays if no work area can be read. Otherwise the first size is capped
    // on each side: a work area of 1920 x 1040 gives 1024 x 768, one of 1280 x 720 gives 1024 x
    // 720.
    RECT first = rectDefault;
    if (WorkAreaOf(nullptr, &m_workArea))
        first = {0, 0, std::min<int>(m_workArea.right - m_workArea.left, kFirstWidth),
                 std::min<int>(m_workArea.bottom - m_workArea.top, kFirstHeight)};
    if (!Create(iconClass, GetProgramTitle().c_str(), style, first, parent, MAKEINTRESOURCE(resourceId), 0, context))
        return FALSE;
    // The skinned caption draws the class's small icon.
    ::SetClassLongPtr(m_hWnd, GCLP_HICONSM,
                      reinterpret_cast<LONG_PTR>(::LoadIcon(nullptr, MAKEINTRESOURCE(resourceId))));
    m_hAccelTable = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(resourceId));
    // Called without a buffer, CopyAcceleratorTable returns the number of entries; the second call
    // then fills the vector sized by it.
    m_accelerators.resize(std::max(::CopyAcceleratorTable(m_hAccelTable, nullptr, 0), 0));
    ::CopyAcceleratorTable(m_hAccelTable, m_accelerators.data(), static_cast<int>(m_accelerators.size()));
    return TRUE;
}

BOOL CMainFrameLayoutWnd::PreTranslateMessage(MSG* msg)
{
    // Keys typed into an edit reach the edit, not the frame's shortcuts.
    if (IsEditControl(::GetFocus()))
        return FALSE;
    return CMainFrame::PreTranslateMessage(msg);
}

bool CMainFrameLayoutWnd::HasSystemButtons() const
{
    return (::GetWindowLongPtr(m_hWnd, GWL_STYLE) & kSystemButtonStyles) != 0;
}

// The maximized size is that of the work area, so 1920 x 1040 on a 1920 x 1080 screen with a
// taskbar 40 high. Without system buttons the values Windows passed in are kept.
LRESULT CMainFrameLayoutWnd::OnGetMinMaxInfo(WPARAM, LPARAM info)
{
    RECT work{};
    if (HasSystemButtons() && WorkAreaOf(m_hWnd, &work)) {
        auto* sizes = reinterpret_cast<MINMAXINFO*>(info);
        sizes->ptMaxSize = {work.right - work.left, work.bottom - work.top};
        sizes->ptMaxPosition = {0, 0};
    }
    return 0;
}

void CMainFrameLayoutWnd::OnMaximizeOrRestore()
{
    // A frame without system buttons is not maximized by Windows but sized to the work area, and
    // repeating the command does the same again.
    if (!HasSystemButtons()) {
        if (RECT work{}; WorkAreaOf(m_hWnd, &work))
            SetMainFrameRect(work);
        return;
    }
    SendMessage(WM_SYSCOMMAND, IsMaximized() ? SC_RESTORE : SC_MAXIMIZE);
}

void CMainFrameLayoutWnd::OnUpdateMaximizeOrRestore(CCmdUI* cmdUI)
{
    if (!cmdUI->m_pOther || !HasSystemButtons())
        return;
    // One of the two buttons shows at a time: on a maximized frame restore is shown and maximize
    // hidden, otherwise the reverse.
    const bool shown = (cmdUI->m_nID == ID_MAIN_RESTORE) == IsMaximized();
    cmdUI->m_pOther->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

bool CMainFrameLayoutWnd::OnWindowPosChanging(WINDOWPOS* pos)
{
    const bool ended = CLayoutWnd::OnWindowPosChanging(pos);
    RECT work{}, current{};
    // Pure moves are let through, and a minimized frame is left alone because its size is not the
    // one the user works with.
    if (!pos || (pos->flags & SWP_NOSIZE) || ::IsIconic(m_hWnd) || !WorkAreaOf(m_hWnd, &work) ||
        !::GetWindowRect(m_hWnd, &current))
        return ended;
    // A frame larger than its screen (restored to the size of a larger one)
    // would put its caption buttons and tabs out of reach: it is fitted in.
    // A smaller one may lie where it is put.
    if (pos->cx <= work.right - work.left && pos->cy <= work.bottom - work.top)
        return ended;
    // With SWP_NOMOVE the x and y of pos carry no meaning, so the frame's present corner is used.
    const POINT at = (pos->flags & SWP_NOMOVE) ? POINT{current.left, current.top} : POINT{pos->x, pos->y};
    const RECT fitted = FitFrameIntoWorkArea({at.x, at.y, at.x + pos->cx, at.y + pos->cy}, work);
    pos->cx = fitted.right - fitted.left;
    pos->cy = fitted.bottom - fitted.top;
    if (fitted.left != at.x || fitted.top != at.y) {
        pos->x = fitted.left;
        pos->y = fitted.top;
        // If fitting shifts the corner, the flag must go, or Windows would ignore the new x and y.
        // For example, 2560 x 1400 at 100, 50 becomes 1920 x 1040 at 0, 0 on a work area of that
        // size.
        pos->flags &= ~UINT(SWP_NOMOVE);
    }
    return ended;
}

void CMainFrameLayoutWnd::OnDisplayChange()
{
    RECT frame{};
    // Compared with the work area from before the change, so this has to happen before m_workArea
    // is renewed below.
    const bool filledScreen = ::GetWindowRect(m_hWnd, &frame) && ::EqualRect(&frame, &m_workArea);
    CLayoutWnd::OnDisplayChange();
    // A frame that filled the screen fills it at its new size; any other is
    // kept inside it.
    RECT work{};
    // A hidden frame is skipped, as SetMainFrameRect would show it.
    if (::IsWindowVisible(m_hWnd) && !::IsIconic(m_hWnd) && WorkAreaOf(m_hWnd, &work) &&
        ::GetWindowRect(m_hWnd, &frame)) {
        const RECT target = filledScreen ? work : FitFrameIntoWorkArea(frame, work);
        if (!::EqualRect(&target, &frame))
            SetMainFrameRect(target);
    }
    WorkAreaOf(m_hWnd, &m_workArea);
    // Registering the same name gives the same message number throughout the session, so receivers
    // recognize it by registering the name too.
    static const UINT noTopmost = ::RegisterWindowMessage("WM_DISPLAYCHANGE_NO_TOPMOST");
    SendToChildrenDepthFirst(m_hWnd, noTopmost);
    RecalcLayout(TRUE);
}

// The message is sent, not posted, so the update is finished before this returns.
void CMainFrameLayoutWnd::OnBeforeShow(DWORD applyFlags, bool)
{
    // The bars refresh their buttons for the new set of windows.
    if (applyFlags & LAYOUT_APPLY_WINDOWS_CHANGED)
        SendMessage(WM_IDLEUPDATECMDUI);
}

void CMainFrameLayoutWnd::OnBeforeHide(DWORD applyFlags, bool)
{
    // A new set of windows belongs to another screen mode, which has its own top bar.
    if (applyFlags & LAYOUT_APPLY_WINDOWS_CHANGED)
        ShowTopBarOfMode(GetMainScreenMode());
}

void CMainFrameLayoutWnd::MoveToCalculatedRect(const RECT& rect) { MoveWindow(&rect, TRUE); }

// The size is cut first, so the upper limits of the clamps can't fall below the lower ones. On a
// work area of 1920 x 1040 a frame from 1800, 100 to 2200, 700 keeps its size and moves to 1520,
// 100.
RECT FitFrameIntoWorkArea(const RECT& frame, const RECT& work)
{
    const LONG width = std::min(frame.right - frame.left, work.right - work.left);
    const LONG height = std::min(frame.bottom - frame.top, work.bottom - work.top);
    const LONG left = std::clamp(frame.left, work.left, work.right - width);
    const LONG top = std::clamp(frame.top, work.top, work.bottom - height);
    return {left, top, left + width, top + height};
}

// Shows a hidden frame and, having no flag against it, also brings it to the top and activates it.
// Without a frame nothing happens.
void SetMainFrameRect(const RECT& rect)
{
    if (HWND frame = GetMainFrameHwnd())
        ::SetWindowPos(frame, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_SHOWWINDOW);
}

// Without a frame the rectangle is left as it was, so callers should set it beforehand.
void GetMainFrameRect(RECT* rect)
{
    if (HWND frame = GetMainFrameHwnd())
        ::GetWindowRect(frame, rect);
}
