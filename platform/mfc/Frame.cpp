#include "platform/mfc/Frame.h"

#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/CompiledResources.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

namespace {

// Where a frame goes when its creator names no place: top-level frames at
// a fixed place, MDI children cascaded within the client.
RECT DefaultPlace(const RECT& asked, HWND parent, bool mdiChild)
{
    if (asked.left != CW_USEDEFAULT)
        return asked;
    if (!mdiChild)
        return RECT{40, 40, 40 + 800, 40 + 600};
    RECT client{};
    ::GetClientRect(parent, &client);
    int count = 0;
    for (HWND child = ::GetTopWindow(parent); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ++count;
    int offset = (count % 8) * 24;
    int width = std::max(200, static_cast<int>(client.right) * 3 / 4);
    int height = std::max(150, static_cast<int>(client.bottom) * 3 / 4);
    return RECT{offset, offset, offset + width, offset + height};
}

LPCSTR FrameClass(UINT resourceId)
{
    HICON icon = resourceId ? ::LoadIcon(nullptr, MAKEINTRESOURCE(resourceId)) : nullptr;
    return CWnd::AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE),
                                     icon);
}

} // namespace

// ---- CFrameWnd ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ACTIVATE()
    ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopup)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd()
{
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent, LPCSTR menuName,
                       DWORD exStyle, CCreateContext* context)
{
    m_strTitle = title ? title : "";
    HMENU menu = menuName ? ::LoadMenu(nullptr, menuName) : nullptr;
    RECT place = DefaultPlace(rect, parent ? parent->m_hWnd : nullptr, false);
    if (!CreateEx(exStyle, className ? className : FrameClass(0), title, style, place, parent, 0, context)) {
        if (menu)
            ::DestroyMenu(menu);
        return FALSE;
    }
    m_bAutoDelete = TRUE;
    if (menu) {
        m_hMenuDefault = menu;
        ::SetMenu(m_hWnd, menu);
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    CWinApp* app = AfxGetApp();
    m_hAccelTable = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(resourceId));
    return Create(FrameClass(resourceId), app && app->m_pszAppName ? app->m_pszAppName : "", style, rectDefault, parent,
                  MAKEINTRESOURCE(resourceId), 0, context);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (context && context->m_pNewViewClass && !CreateView(context))
        return -1;
    return 0;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    CObject* object = context->m_pNewViewClass->CreateObject();
    if (!object || !object->IsKindOf(RUNTIME_CLASS(CWnd))) {
        delete object;
        return nullptr;
    }
    auto* view = static_cast<CWnd*>(object);
    RECT client{};
    GetClientRect(&client);
    if (!view->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, this, id, context)) {
        delete view; // it never got a window, so nothing deletes it otherwise
        return nullptr;
    }
    return view;
}

void CFrameWnd::PostNcDestroy()
{
    if (m_bAutoDelete)
        delete this;
}

void CFrameWnd::OnDestroy()
{
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0); // the main window gone ends the program's loop
    }
    if (m_hMenuDefault) {
        ::SetMenu(m_hWnd, nullptr);
        ::DestroyMenu(m_hMenuDefault);
        m_hMenuDefault = nullptr;
    }
    Default();
}

void CFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        if (!app->SaveAllModified())
            return;
        app->CloseAllDocuments(FALSE);
        DestroyWindow();
        return;
    }
    CDocument* document = GetActiveDocument();
    if (document && !document->CanCloseFrame(this))
        return;
    bool lastFrame = true;
    if (document)
        for (POSITION p = document->GetFirstViewPosition(); p;)
            if (document->GetNextView(p)->GetParentFrame() != this)
                lastFrame = false;
    if (document && lastFrame) {
        document->OnCloseDocument(); // destroys this frame with the document's views
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnFileClose() { SendMessage(WM_CLOSE); }

void CFrameWnd::RecalcLayout(BOOL)
{
    HWND pane = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST));
    if (!pane)
        return;
    RECT client{};
    GetClientRect(&client);
    ::MoveWindow(pane, 0, 0, client.right, client.bottom, TRUE);
}

void CFrameWnd::OnSize(UINT, int, int)
{
    Default();
    RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd*)
{
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        Default();
}

void CFrameWnd::OnActivate(UINT state, CWnd*, BOOL)
{
    Default();
    if (state != WA_INACTIVE && m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    if (old == view)
        return;
    m_pViewActive = view;
    if (!notify)
        return;
    if (old)
        old->OnActivateView(FALSE, view, old);
    if (view)
        view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible)
{
    CView* first = nullptr;
    if (CWnd* pane = GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST)); pane && pane->IsKindOf(RUNTIME_CLASS(CView)))
        first = static_cast<CView*>(pane);
    if (document) {
        for (POSITION p = document->GetFirstViewPosition(); p;)
            if (CView* view = document->GetNextView(p); view->GetParentFrame() == this)
                view->OnInitialUpdate();
    }
    if (!GetActiveView() && first)
        SetActiveView(first, FALSE);
    OnUpdateFrameTitle(TRUE);
    if (makeVisible)
        ActivateFrame();
}

void CFrameWnd::ActivateFrame(int showCommand)
{
    ShowWindow(showCommand == -1 ? SW_SHOW : showCommand);
    if (IsKindOf(RUNTIME_CLASS(CMDIChildWnd)))
        static_cast<CMDIChildWnd*>(this)->MDIActivate();
    else
        BringWindowToTop();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    if (!m_hWnd || !addToTitle || !(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* document = GetActiveDocument();
    CString title;
    if (IsKindOf(RUNTIME_CLASS(CMDIChildWnd)))
        title = document ? document->GetTitle() : m_strTitle;
    else if (document)
        title = m_strTitle + " - " + document->GetTitle();
    else
        title = m_strTitle;
    CString current;
    GetWindowText(current);
    if (current != title)
        SetWindowText(title);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !m_hAccelTable)
        return FALSE;
    return ::TranslateAccelerator(m_hWnd, m_hAccelTable, msg);
}

void CFrameWnd::UpdateMenuItems(CMenu* menu)
{
    if (!menu)
        return;
    CCmdUI state;
    state.m_pMenu = menu;
    state.m_nIndexMax = menu->GetMenuItemCount();
    for (UINT i = 0; i < state.m_nIndexMax; ++i) {
        UINT id = menu->GetMenuItemID(static_cast<int>(i));
        if (id == 0 || id == static_cast<UINT>(-1))
            continue; // separators and submenus
        state.m_nIndex = i;
        state.m_nID = id;
        // System commands are never greyed for want of a handler.
        state.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
    }
}

LRESULT CFrameWnd::OnInitMenuPopup(WPARAM menu, LPARAM)
{
    UpdateMenuItems(CMenu::FromHandle(reinterpret_cast<HMENU>(menu)));
    return 0;
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // The menu's popups are brought up to date here as well as when they
    // open: accelerators look at the menu to skip greyed commands.
    if (HMENU bar = ::GetMenu(m_hWnd))
        for (int i = 0, n = ::GetMenuItemCount(bar); i < n; ++i)
            UpdateMenuItems(CMenu::FromHandle(::GetSubMenu(bar, i)));
    OnUpdateFrameTitle(TRUE);
    return 0;
}

// ---- CMDIFrameWnd -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
    ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTile)
    ON_COMMAND(ID_NEXT_PANE, OnNextPane)
END_MESSAGE_MAP()

int CMDIFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) < 0)
        return -1;
    LPCSTR clientClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                             ::GetSysColorBrush(COLOR_APPWORKSPACE));
    RECT client{};
    GetClientRect(&client);
    m_hWndMDIClient = ::CreateWindowEx(
        0, clientClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, client.right, client.bottom, m_hWnd,
        reinterpret_cast<HMENU>(static_cast<uintptr_t>(AFX_IDW_PANE_FIRST)), nullptr, nullptr);
    return m_hWndMDIClient ? 0 : -1;
}

void CMDIFrameWnd::RecalcLayout(BOOL)
{
    RECT client{};
    GetClientRect(&client);
    if (m_hWndMDIClient)
        ::MoveWindow(m_hWndMDIClient, 0, 0, client.right, client.bottom, TRUE);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() { return m_pActiveChild ? static_cast<CFrameWnd*>(m_pActiveChild) : this; }

CView* CMDIFrameWnd::GetActiveView() const { return m_pActiveChild ? m_pActiveChild->GetActiveView() : nullptr; }

void CMDIFrameWnd::MDISetMenu(HMENU menu)
{
    HMENU wanted = menu ? menu : m_hMenuDefault;
    if (::GetMenu(m_hWnd) != wanted)
        ::SetMenu(m_hWnd, wanted);
}

void CMDIFrameWnd::MDIActivate(CWnd* wnd)
{
    CMDIChildWnd* child = wnd && wnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) ? static_cast<CMDIChildWnd*>(wnd) : nullptr;
    if (!child || child == m_pActiveChild)
        return;
    CMDIChildWnd* old = m_pActiveChild;
    m_pActiveChild = child;
    ::SetWindowPos(child->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (old)
        old->OnMDIActivate(FALSE, child, old);
    MDISetMenu(child->m_hMenuShared);
    child->OnMDIActivate(TRUE, child, old);
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::ChildGone(CMDIChildWnd* child)
{
    if (m_pActiveChild != child)
        return;
    m_pActiveChild = nullptr;
    // The next child in z-order takes over.
    for (HWND next = ::GetTopWindow(m_hWndMDIClient); next; next = ::GetWindow(next, GW_HWNDNEXT)) {
        if (CWnd* wnd = FromHandlePermanent(next); wnd && wnd != child && wnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) {
            MDIActivate(wnd);
            return;
        }
    }
    MDISetMenu(nullptr);
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::MDINext()
{
    // The bottom child comes to the top.
    HWND last = nullptr;
    for (HWND next = ::GetTopWindow(m_hWndMDIClient); next; next = ::GetWindow(next, GW_HWNDNEXT))
        if (CWnd* wnd = FromHandlePermanent(next); wnd && wnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)))
            last = next;
    if (last)
        MDIActivate(FromHandlePermanent(last));
}

void CMDIFrameWnd::MDICascade()
{
    std::vector<HWND> children;
    for (HWND next = ::GetTopWindow(m_hWndMDIClient); next; next = ::GetWindow(next, GW_HWNDNEXT))
        if (::IsWindowVisible(next))
            children.insert(children.begin(), next); // the active one ends on top and last
    RECT client{};
    ::GetClientRect(m_hWndMDIClient, &client);
    int width = std::max(200, static_cast<int>(client.right) * 3 / 4);
    int height = std::max(150, static_cast<int>(client.bottom) * 3 / 4);
    for (size_t i = 0; i < children.size(); ++i) {
        int offset = static_cast<int>(i % 8) * 24;
        ::SetWindowPos(children[i], nullptr, offset, offset, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CMDIFrameWnd::MDITile(BOOL horizontal)
{
    std::vector<HWND> children;
    for (HWND next = ::GetTopWindow(m_hWndMDIClient); next; next = ::GetWindow(next, GW_HWNDNEXT))
        if (::IsWindowVisible(next))
            children.push_back(next);
    if (children.empty())
        return;
    RECT client{};
    ::GetClientRect(m_hWndMDIClient, &client);
    int n = static_cast<int>(children.size());
    for (int i = 0; i < n; ++i) {
        RECT r = horizontal ? RECT{0, client.bottom * i / n, client.right, client.bottom * (i + 1) / n}
                            : RECT{client.right * i / n, 0, client.right * (i + 1) / n, client.bottom};
        ::SetWindowPos(children[static_cast<size_t>(i)], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (m_pActiveChild && m_pActiveChild->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg)
{
    // The active child's keys were offered on the way up from the focus.
    return CFrameWnd::PreTranslateMessage(msg);
}

// ---- CMDIChildWnd -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_MOUSEACTIVATE, OnMouseActivate)
    ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivateMessage)
END_MESSAGE_MAP()

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CHILD | WS_CLIPSIBLINGS;
    cs.dwExStyle |= WS_EX_MDICHILD;
    return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMDIChildWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                          CCreateContext* context)
{
    if (!parent) {
        CWnd* main = AfxGetMainWnd();
        parent = main && main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(main) : nullptr;
    }
    if (!parent || !parent->m_hWndMDIClient)
        return FALSE;
    m_pMDIFrame = parent;
    m_strTitle = title ? title : "";
    RECT place = DefaultPlace(rect, parent->m_hWndMDIClient, true);
    if (!CreateEx(0, className ? className : FrameClass(0), title, style & ~WS_VISIBLE, place.left, place.top,
                  place.right - place.left, place.bottom - place.top, parent->m_hWndMDIClient, nullptr, context))
        return FALSE;
    m_bAutoDelete = TRUE;
    return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    if (context && context->m_pNewDocTemplate) {
        m_hMenuShared = context->m_pNewDocTemplate->m_hMenuShared;
        m_hAccelTable = context->m_pNewDocTemplate->m_hAccelTable;
    }
    auto* frame = parent && parent->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(parent)
                                                                          : nullptr;
    return Create(FrameClass(resourceId), "", style, rectDefault, frame, context);
}

void CMDIChildWnd::MDIActivate()
{
    if (m_pMDIFrame)
        m_pMDIFrame->MDIActivate(this);
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd*, CWnd*)
{
    if (!activate)
        return;
    if (CView* view = GetActiveView())
        view->OnActivateView(TRUE, view, view);
}

LRESULT CMDIChildWnd::OnMDIActivateMessage(WPARAM, LPARAM activated)
{
    if (reinterpret_cast<HWND>(activated) == m_hWnd)
        MDIActivate();
    return 0;
}

LRESULT CMDIChildWnd::OnMouseActivate(WPARAM, LPARAM)
{
    MDIActivate();
    return MA_ACTIVATE;
}

void CMDIChildWnd::OnDestroy()
{
    if (m_pMDIFrame)
        m_pMDIFrame->ChildGone(this);
    CFrameWnd::OnDestroy();
}
