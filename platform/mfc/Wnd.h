// CWnd: the framework's window object over a window of platform/user, with
// the permanent handle map, message maps and their dispatch, subclassing,
// and the modal loop.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Geometry.h"
#include "platform/object/Object.h"
#include "platform/mfc/String.h"
#include "platform/user/CommonControls.h"
#include "platform/user/Controls.h"
#include "platform/user/DialogNavigation.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "platform/win32/MessageBoxCodes.h"

#include <functional>

class CWnd;
class CFrameWnd;

// Messages reflected back to the child that sent them to its parent.
constexpr UINT WM_REFLECT_BASE = 0xBC00;
// The framework's private messages.
constexpr UINT WM_KICKIDLE = 0x036A;
constexpr UINT WM_COMMANDHELP = 0x0365;
constexpr UINT WM_HELPHITTEST = 0x0366; // lParam: the client point; answers a help context id

#define TEV_PT() CPoint(static_cast<DWORD>(lParam))

// Control notifications.
#define ON_CONTROL(code, id, fn) TEV_MSG_ENTRY(WM_COMMAND, (code), (id), (id), self->fn())
#define ON_CONTROL_RANGE(code, id, last, fn) TEV_MSG_ENTRY(WM_COMMAND, (code), (id), (last), self->fn(LOWORD(wParam)))
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_CONTROL_REFLECT(code, fn) TEV_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, (code), 0, 0xFFFF, self->fn())
#define ON_NOTIFY(code, id, fn)                                                                                        \
    TEV_MSG_ENTRY(WM_NOTIFY, static_cast<UINT>(code), (id), (id), self->fn(reinterpret_cast<NMHDR*>(lParam), r_))
#define ON_NOTIFY_RANGE(code, id, last, fn)                                                                            \
    TEV_MSG_ENTRY(WM_NOTIFY, static_cast<UINT>(code), (id), (last),                                                    \
                  self->fn(static_cast<UINT>(wParam), reinterpret_cast<NMHDR*>(lParam), r_))
#define ON_NOTIFY_REFLECT(code, fn)                                                                                    \
    TEV_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0xFFFF,                                     \
                  self->fn(reinterpret_cast<NMHDR*>(lParam), r_))
#define ON_MESSAGE(msg, fn) TEV_MSG_ENTRY((msg), 0, 0, 0, *r_ = self->fn(wParam, lParam))
#define ON_REGISTERED_MESSAGE(var, fn)                                                                                 \
    {0xC000, 0, 0, 0, &(var), [](CCmdTarget* w_, WPARAM wParam, LPARAM lParam, LRESULT* r_) -> bool {                  \
         *r_ = static_cast<ThisClass*>(w_)->fn(wParam, lParam);                                                        \
         return true;                                                                                                  \
     }},

// Window messages with their cracked parameters.
#define ON_WM_CREATE() TEV_MSG_ENTRY(WM_CREATE, 0, 0, 0, *r_ = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)))
#define ON_WM_DESTROY() TEV_MSG_ENTRY(WM_DESTROY, 0, 0, 0, self->OnDestroy())
#define ON_WM_NCDESTROY() TEV_MSG_ENTRY(WM_NCDESTROY, 0, 0, 0, self->OnNcDestroy())
#define ON_WM_CLOSE() TEV_MSG_ENTRY(WM_CLOSE, 0, 0, 0, self->OnClose())
#define ON_WM_PAINT() TEV_MSG_ENTRY(WM_PAINT, 0, 0, 0, self->OnPaint())
#define ON_WM_NCPAINT() TEV_MSG_ENTRY(WM_NCPAINT, 0, 0, 0, self->OnNcPaint())
#define ON_WM_ERASEBKGND()                                                                                             \
    TEV_MSG_ENTRY(WM_ERASEBKGND, 0, 0, 0, *r_ = self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))))
#define ON_WM_SIZE()                                                                                                   \
    TEV_MSG_ENTRY(WM_SIZE, 0, 0, 0,                                                                                    \
                  self->OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)),                          \
                               HIWORD(static_cast<DWORD>(lParam))))
#define ON_WM_MOVE() TEV_MSG_ENTRY(WM_MOVE, 0, 0, 0, self->OnMove(TEV_PT().x, TEV_PT().y))
#define ON_WM_WINDOWPOSCHANGING()                                                                                      \
    TEV_MSG_ENTRY(WM_WINDOWPOSCHANGING, 0, 0, 0, self->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)))
#define ON_WM_WINDOWPOSCHANGED()                                                                                       \
    TEV_MSG_ENTRY(WM_WINDOWPOSCHANGED, 0, 0, 0, self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)))
#define ON_WM_GETMINMAXINFO()                                                                                          \
    TEV_MSG_ENTRY(WM_GETMINMAXINFO, 0, 0, 0, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)))
#define ON_WM_SHOWWINDOW()                                                                                             \
    TEV_MSG_ENTRY(WM_SHOWWINDOW, 0, 0, 0, self->OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)))
#define ON_WM_ACTIVATE()                                                                                               \
    TEV_MSG_ENTRY(WM_ACTIVATE, 0, 0, 0,                                                                                \
                  self->OnActivate(LOWORD(static_cast<DWORD>(wParam)),                                                 \
                                   CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),                                   \
                                   HIWORD(static_cast<DWORD>(wParam)) != 0))
#define ON_WM_ENABLE() TEV_MSG_ENTRY(WM_ENABLE, 0, 0, 0, self->OnEnable(static_cast<BOOL>(wParam)))
#define ON_WM_SETFOCUS()                                                                                               \
    TEV_MSG_ENTRY(WM_SETFOCUS, 0, 0, 0, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))
#define ON_WM_KILLFOCUS()                                                                                              \
    TEV_MSG_ENTRY(WM_KILLFOCUS, 0, 0, 0, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))
#define ON_WM_TIMER() TEV_MSG_ENTRY(WM_TIMER, 0, 0, 0, self->OnTimer(static_cast<UINT_PTR>(wParam)))
#define TEV_KEY_ENTRY(msg, fn)                                                                                         \
    TEV_MSG_ENTRY(                                                                                                     \
        msg, 0, 0, 0,                                                                                                  \
        self->fn(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam))))
#define ON_WM_KEYDOWN() TEV_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() TEV_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() TEV_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() TEV_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define TEV_MOUSE_ENTRY(msg, fn) TEV_MSG_ENTRY(msg, 0, 0, 0, self->fn(static_cast<UINT>(wParam), TEV_PT()))
#define ON_WM_MOUSEMOVE() TEV_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() TEV_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() TEV_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() TEV_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() TEV_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() TEV_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() TEV_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() TEV_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() TEV_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_NCMOUSEMOVE() TEV_MOUSE_ENTRY(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() TEV_MOUSE_ENTRY(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() TEV_MOUSE_ENTRY(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() TEV_MOUSE_ENTRY(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_MOUSEWHEEL()                                                                                             \
    TEV_MSG_ENTRY(WM_MOUSEWHEEL, 0, 0, 0,                                                                              \
                  *r_ = self->OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), TEV_PT()))
#define ON_WM_MOUSELEAVE() TEV_MSG_ENTRY(WM_MOUSELEAVE, 0, 0, 0, self->OnMouseLeave())
#define ON_WM_NCHITTEST() TEV_MSG_ENTRY(WM_NCHITTEST, 0, 0, 0, *r_ = self->OnNcHitTest(TEV_PT()))
#define ON_WM_SETCURSOR()                                                                                              \
    TEV_MSG_ENTRY(WM_SETCURSOR, 0, 0, 0,                                                                               \
                  *r_ = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),                            \
                                          LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam))))
#define ON_WM_CAPTURECHANGED()                                                                                         \
    TEV_MSG_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))))
#define ON_WM_SYSCOMMAND() TEV_MSG_ENTRY(WM_SYSCOMMAND, 0, 0, 0, self->OnSysCommand(static_cast<UINT>(wParam), lParam))
#define ON_WM_DRAWITEM()                                                                                               \
    TEV_MSG_ENTRY(WM_DRAWITEM, 0, 0, 0,                                                                                \
                  self->OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)))
#define ON_WM_MEASUREITEM()                                                                                            \
    TEV_MSG_ENTRY(WM_MEASUREITEM, 0, 0, 0,                                                                             \
                  self->OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)))
#define ON_WM_CTLCOLOR()                                                                                               \
    TEV_MSG_ENTRY(WM_CTLCOLORBTN, 0, 0, 0,                                                                             \
                  *r_ = CWnd::CtlColorThunk(self, &ThisClass::OnCtlColor, WM_CTLCOLORBTN, wParam, lParam))             \
    TEV_MSG_ENTRY(WM_CTLCOLORSTATIC, 0, 0, 0,                                                                          \
                  *r_ = CWnd::CtlColorThunk(self, &ThisClass::OnCtlColor, WM_CTLCOLORSTATIC, wParam, lParam))          \
    TEV_MSG_ENTRY(WM_CTLCOLOREDIT, 0, 0, 0,                                                                            \
                  *r_ = CWnd::CtlColorThunk(self, &ThisClass::OnCtlColor, WM_CTLCOLOREDIT, wParam, lParam))            \
    TEV_MSG_ENTRY(WM_CTLCOLORLISTBOX, 0, 0, 0,                                                                         \
                  *r_ = CWnd::CtlColorThunk(self, &ThisClass::OnCtlColor, WM_CTLCOLORLISTBOX, wParam, lParam))         \
    TEV_MSG_ENTRY(WM_CTLCOLORDLG, 0, 0, 0,                                                                             \
                  *r_ = CWnd::CtlColorThunk(self, &ThisClass::OnCtlColor, WM_CTLCOLORDLG, wParam, lParam))
#define ON_WM_CTLCOLOR_REFLECT()                                                                                       \
    TEV_MSG_ENTRY(WM_REFLECT_BASE + WM_CTLCOLORSTATIC, 0, 0, 0,                                                        \
                  *r_ = reinterpret_cast<LRESULT>(self->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),       \
                                                                 static_cast<UINT>(WM_CTLCOLORSTATIC))))

// ---- CWnd ---------------------------------------------------------------------------
// Makes a message the thread's current one (GetCurrentMessage) while it is
// handled outside the framework's own window procedure (a window procedure
// put in front of a window's own).
class CurrentMessageScope {
public:
    CurrentMessageScope(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    ~CurrentMessageScope();
    CurrentMessageScope(const CurrentMessageScope&) = delete;
    CurrentMessageScope& operator=(const CurrentMessageScope&) = delete;
};

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    bool operator==(const CWnd& other) const { return m_hWnd == other.m_hWnd; }

    // ---- the handle map ----
    // The CWnd attached to the handle, or null.
    static CWnd* FromHandlePermanent(HWND hwnd);
    // The attached CWnd, else a temporary wrapper kept per thread (null for null).
    static CWnd* FromHandle(HWND hwnd);
    // The window a dialog of parent belongs to: the top-level window above
    // parent, or without one the application's main window (or none).
    static CWnd* GetSafeOwner(CWnd* parent);
    static void DeleteTempMap();
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Routes the window's messages through this object (the old procedure
    // becomes the default handling); UnsubclassWindow puts it back.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();
    // Called by SubclassWindow once the object holds the window and before
    // its messages are routed here: the place to adjust the window's style.
    virtual void PreSubclassWindow() {}

    // ---- creation ----
    // Registers (once) and returns a window class name for framework windows.
    static LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                      HICON icon = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, LPVOID param = nullptr);
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        void* context = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL DestroyWindow();

    // ---- messages ----
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    virtual BOOL PreTranslateMessage(MSG* msg);
    // PreTranslateMessage of the window under the message and its parents up
    // to stop (exclusive).
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);
    virtual void PostNcDestroy() {}
    LRESULT Default();
    static const MSG* GetCurrentMessage();
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessage(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessage(m_hWnd, message, wParam, lParam);
    }
    BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return ::SendNotifyMessage(m_hWnd, message, wParam, lParam);
    }
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);

    // ---- modal runs ----
    // Pumps messages (through the PreTranslateMessage chain) until
    // EndModalLoop; the result is what EndModalLoop was given, or -1 when a
    // WM_QUIT ended the run (it is posted again for the outer loop).
    virtual int RunModalLoop(DWORD flags = 0);
    virtual void EndModalLoop(int result);
    bool ContinueModal() const { return m_modal && !m_endModal; }

    // ---- relations ----
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr)); }
    CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT relation) const { return FromHandle(::GetWindow(m_hWnd, relation)); }
    CWnd* GetNextWindow(UINT relation = GW_HWNDNEXT) const { return GetWindow(relation); }
    CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    void GetDlgItem(int id, HWND* out) const { *out = ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int id) { return static_cast<int>(::SetWindowLongPtr(m_hWnd, GWLP_ID, id)); }
    BOOL IsChild(const CWnd* wnd) const { return wnd && ::IsChild(m_hWnd, wnd->m_hWnd); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* WindowFromPoint(POINT pt) { return FromHandle(::WindowFromPoint(pt)); }
    CWnd* ChildWindowFromPoint(POINT pt) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, pt)); }
    static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }

    // ---- geometry ----
    void GetWindowRect(RECT* r) const { ::GetWindowRect(m_hWnd, r); }
    void GetClientRect(RECT* r) const { ::GetClientRect(m_hWnd, r); }
    void ClientToScreen(POINT* p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(RECT* r) const;
    void ScreenToClient(POINT* p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(RECT* r) const;
    void MapWindowPoints(CWnd* to, POINT* points, UINT count) const
    {
        ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
    }
    void MapWindowPoints(CWnd* to, RECT* r) const
    {
        ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<POINT*>(r), 2);
    }
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
    void MoveWindow(const RECT* r, BOOL repaint = TRUE)
    {
        MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
    }
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    int SetWindowRgn(HRGN region, BOOL redraw) { return ::SetWindowRgn(m_hWnd, region, redraw); }
    int GetWindowRgn(HRGN copyInto) const { return ::GetWindowRgn(m_hWnd, copyInto); }

    // The nearest frame window among the window's parents (owners for a popup).
    CFrameWnd* GetParentFrame() const;

    // ---- state ----
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0) { return ModifyStyle(m_hWnd, remove, add, flags); }
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0) { return ModifyStyleEx(m_hWnd, remove, add, flags); }
    static BOOL ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT flags);
    static BOOL ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT flags);
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    void SetWindowText(LPCSTR text) { ::SetWindowText(m_hWnd, text); }
    int GetWindowText(char* buffer, int size) const { return ::GetWindowText(m_hWnd, buffer, size); }
    void GetWindowText(CString& out) const;
    int GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
    void SetDlgItemText(int id, LPCSTR text) { ::SetDlgItemText(m_hWnd, id, text); }
    int GetDlgItemText(int id, CString& out) const;
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    void SetRedraw(BOOL redraw = TRUE) { ::SendMessage(m_hWnd, WM_SETREDRAW, static_cast<WPARAM>(redraw), 0); }
    BOOL GetUpdateRect(RECT* r, BOOL erase = FALSE) { return ::GetUpdateRect(m_hWnd, r, erase); }
    BOOL GetWindowPlacement(WINDOWPLACEMENT* p) const { return ::GetWindowPlacement(m_hWnd, p); }
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* p) { return ::SetWindowPlacement(m_hWnd, p); }
    void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const
    {
        return FromHandle(::GetNextDlgTabItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
    }
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;

    // ---- painting and timers ----
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT* r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
    void InvalidateRgn(CRgn* region, BOOL erase = TRUE)
    {
        ::InvalidateRgn(m_hWnd, region ? HRGN(*region) : nullptr, erase);
    }
    void ValidateRect(const RECT* r) { ::ValidateRect(m_hWnd, r); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(const RECT* r = nullptr, CRgn* region = nullptr, UINT flags = 0x0001 | 0x0100 | 0x0004);
    CDC* GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
    CDC* GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
    int ReleaseDC(CDC* dc)
    {
        if (!dc)
            return 0;
        const HDC handle = dc->m_hDC;
        const int released = ::ReleaseDC(m_hWnd, handle);
        CDC::DeleteTempHandle(handle);
        return released;
    }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr)
    {
        return ::SetTimer(m_hWnd, id, elapse, proc);
    }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

    // Helper of ON_WM_CTLCOLOR.
    template <class T, class Base>
    static LRESULT CtlColorThunk(T* self, HBRUSH (Base::*fn)(CDC*, CWnd*, UINT), UINT message, WPARAM wParam,
                                 LPARAM lParam)
    {
        return reinterpret_cast<LRESULT>((self->*fn)(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                     FromHandle(reinterpret_cast<HWND>(lParam)),
                                                     CtlColorType(message)));
    }
    static UINT CtlColorType(UINT message) { return message - WM_CTLCOLORMSGBOX; }

protected:
    // Makes the window with `make`, the object taking it over from its
    // first message (the creation hook); false when none was made.
    BOOL CreateThroughHook(const std::function<HWND()>& make);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Default handlers: each hands the current message to DefWindowProc.
    int OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
    void OnDestroy() { Default(); }
    void OnNcDestroy();
    void OnClose() { Default(); }
    void OnPaint() { Default(); }
    void OnNcPaint() { Default(); }
    BOOL OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
    void OnSize(UINT, int, int) { Default(); }
    void OnMove(int, int) { Default(); }
    void OnWindowPosChanging(WINDOWPOS*) { Default(); }
    void OnWindowPosChanged(WINDOWPOS*) { Default(); }
    void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
    void OnShowWindow(BOOL, UINT) { Default(); }
    void OnActivate(UINT, CWnd*, BOOL) { Default(); }
    void OnEnable(BOOL) { Default(); }
    void OnSetFocus(CWnd*) { Default(); }
    void OnKillFocus(CWnd*) { Default(); }
    void OnTimer(UINT_PTR) { Default(); }
    void OnKeyDown(UINT, UINT, UINT) { Default(); }
    void OnKeyUp(UINT, UINT, UINT) { Default(); }
    void OnChar(UINT, UINT, UINT) { Default(); }
    void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
    void OnMouseMove(UINT, CPoint) { Default(); }
    void OnLButtonDown(UINT, CPoint) { Default(); }
    void OnLButtonUp(UINT, CPoint) { Default(); }
    void OnLButtonDblClk(UINT, CPoint) { Default(); }
    void OnRButtonDown(UINT, CPoint) { Default(); }
    void OnRButtonUp(UINT, CPoint) { Default(); }
    void OnMButtonDown(UINT, CPoint) { Default(); }
    void OnMButtonUp(UINT, CPoint) { Default(); }
    void OnNcMouseMove(UINT, CPoint) { Default(); }
    void OnNcLButtonDown(UINT, CPoint) { Default(); }
    void OnNcLButtonUp(UINT, CPoint) { Default(); }
    void OnNcLButtonDblClk(UINT, CPoint) { Default(); }
    BOOL OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
    void OnMouseLeave() { Default(); }
    LRESULT OnNcHitTest(CPoint) { return Default(); }
    BOOL OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
    void OnCaptureChanged(CWnd*) { Default(); }
    void OnSysCommand(UINT, LPARAM) { Default(); }
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
    // Owner drawing goes to the control's own DrawItem/MeasureItem when its
    // object handles it (reflection), else to the default handling.
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);

    WNDPROC m_pfnSuper = nullptr; // the procedure that had the window before this object

private:
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT AfxCbtFilter(int, WPARAM, LPARAM);
    void HookProcedure(HWND hwnd);

    bool m_modal = false;
    bool m_endModal = false;
    int m_modalResult = -1;
};

// The procedure of every window a CWnd owns.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
