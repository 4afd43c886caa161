/*
 * Creates and runs the windows that surround a view: single top-level frames, and a multi-document
 * frame with its child frames. Loading a frame settles its menu and accelerators, and the creation
 * message then builds the view or the MDI client inside it. Commands go to the active view, the
 * frame and the application in turn, and an MDI frame offers them to its active child before that.
 * A child reports its activation and destruction to the MDI frame, which keeps the active child
 * pointer, menu and caption in step. The application's main window pointer decides whether closing
 * a frame ends the program or only one document.
 */
#include "platform/mfc/Frame.h"

#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/DropFiles.h"

#include <algorithm>
#include <string>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

namespace {

// Where a frame goes when its creator names no place: top-level frames at
// a fixed place, MDI children cascaded within the client.
RECT DefaultPlace(const RECT& asked, HWND parent, bool mdiChild)
{
    // Only left is tested, so a rectangle with a real left edge is returned as it stands, whatever
    // its other edges hold.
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

// Resource id 0 gives a window class without an icon; Create falls back on that when its caller
// names no class.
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
    ON_MESSAGE(WM_DROPFILES, OnDropFiles)
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd()
{
    // A frame whose window was never made does not pass through OnDestroy, so the pointer to it is
    // cleared here too.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent, LPCSTR menuName,
                       DWORD exStyle, CCreateContext* context)
{
    // Kept apart from the window text, because OnUpdateFrameTitle builds each new caption from it.
    m_strTitle = title ? title : "";
    HMENU menu = menuName ? ::LoadMenu(nullptr, menuName) : nullptr;
    // With rectDefault the frame gets its left top corner at (40, 40) and a size of 800 by 600.
    RECT place = DefaultPlace(rect, parent ? parent->m_hWnd : nullptr, false);
    // Known while the window is created: an MDI frame's client takes its
    // window menu from it.
    m_hMenuDefault = menu;
    if (!CreateEx(exStyle, className ? className : FrameClass(0), title, style, place, parent, 0, context)) {
        if (menu)
            ::DestroyMenu(menu);
        m_hMenuDefault = nullptr;
        return FALSE;
    }
    m_bAutoDelete = TRUE;
    // The menu is attached only now, so OnCreate runs while the window still has no menu bar.
    if (menu)
        ::SetMenu(m_hWnd, menu);
    return TRUE;
}

// One resource id names the accelerator table, the class icon and the menu alike. The title begins
// as the application's name, or empty without an application, and the document's title joins it
// later.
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
    // The context is the pointer given to CreateEx. A frame without one, or without a view class
    // in it, comes up empty and still succeeds; a view that cannot be made returns -1, which makes
    // the creation of the frame fail.
    if (context && context->m_pNewViewClass && !CreateView(context))
        return -1;
    return 0;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    CObject* object = context->m_pNewViewClass->CreateObject();
    // The runtime class may name something that is no window, so the kind is checked before the
    // cast below relies on it. A null object may be deleted without harm.
    if (!object || !object->IsKindOf(RUNTIME_CLASS(CWnd))) {
        delete object;
        return nullptr;
    }
    auto* view = static_cast<CWnd*>(object);
    RECT client{};
    GetClientRect(&client);
    // The id given here is the one by which RecalcLayout and InitialUpdateFrame find the view
    // again, so a view with another id would not be stretched over the frame.
    if (!view->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, this, id, context)) {
        delete view; // it never got a window, so nothing deletes it otherwise
        return nullptr;
    }
    return view;
}

// Runs after the window's last message. Once a frame has been created, its pointer must not be
// used after DestroyWindow, since the object is gone by then.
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
    // Whatever menu is on the frame is taken off first. In an MDI frame that may be a child's
    // shared menu, which would otherwise be destroyed along with the window it is attached to.
    if (m_hMenuDefault) {
        ::SetMenu(m_hWnd, nullptr);
        ::DestroyMenu(m_hMenuDefault);
        // Child windows are destroyed after their parent's WM_DESTROY, and ChildGone then asks for
        // the default menu. With null here and no menu attached, MDISetMenu returns early instead
        // of putting back a destroyed handle.
        m_hMenuDefault = nullptr;
    }
    Default();
}

void CFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // Asked before anything is closed, so a refusal leaves the documents and the frame as they
        // were.
        if (!app->SaveAllModified())
            return;
        // The documents go while the main frame still exists; destroying it afterwards posts the
        // quit message from OnDestroy.
        app->CloseAllDocuments(FALSE);
        DestroyWindow();
        return;
    }
    CDocument* document = GetActiveDocument();
    if (document && !document->CanCloseFrame(this))
        return;
    // A view of the document that lives under another frame proves that this is not its last one.
    // With a document shown in two frames, closing one finds the other's view, lastFrame turns
    // false, and only this window is destroyed while the document stays open.
    bool lastFrame = true;
    if (document)
        for (POSITION p = document->GetFirstViewPosition(); p;)
            if (document->GetNextView(p)->GetParentFrame() != this)
                lastFrame = false;
    if (document && lastFrame) {
        document->OnCloseDocument(); // destroys this frame with the document's views
        // The frame may have deleted itself during that call, so no member may be touched after
        // it.
        return;
    }
    DestroyWindow();
}

// Goes through WM_CLOSE so that the menu command takes the same path, with the same questions, as
// the close box.
void CFrameWnd::OnFileClose() { SendMessage(WM_CLOSE); }

void CFrameWnd::RecalcLayout(BOOL)
{
    // The pane is found by its id and not through m_pViewActive, so any child window with that id
    // fills the frame. Without one there is nothing to lay out.
    HWND pane = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST));
    if (!pane)
        return;
    RECT client{};
    GetClientRect(&client);
    ::MoveWindow(pane, 0, 0, client.right, client.bottom, TRUE);
}

void CFrameWnd::OnSize(UINT, int, int)
{
    // A child frame's WM_SIZE has to reach DefMDIChildProc, which keeps track of maximising, so
    // the default handling is not skipped.
    Default();
    RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd*)
{
    // The frame itself has no use for the keyboard and hands the focus on. The handle is tested
    // because a view object can exist without a window.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        Default();
}

void CFrameWnd::OnActivate(UINT state, CWnd*, BOOL)
{
    Default();
    // The default handling of activation puts the focus on the frame, so the view takes it
    // afterwards.
    if (state != WA_INACTIVE && m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    // Setting the same view again sends no notifications.
    if (old == view)
        return;
    // Changed before either view is told, so a handler that asks the frame for its active view
    // already gets the new one.
    m_pViewActive = view;
    if (!notify)
        return;
    // The view losing activation hears of it first, then the one gaining it; both are given the
    // same pair of views.
    if (old)
        old->OnActivateView(FALSE, view, old);
    if (view)
        view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    // Asks through the virtual method, so an MDI frame answers with the document of its active
    // child.
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible)
{
    CView* first = nullptr;
    if (CWnd* pane = GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST)); pane && pane->IsKindOf(RUNTIME_CLASS(CView)))
        first = static_cast<CView*>(pane);
    if (document) {
        // The document may already be shown in other frames, whose views must not be initialised a
        // second time; only those under this frame are. GetNextView moves the position on before
        // the view is called.
        for (POSITION p = document->GetFirstViewPosition(); p;)
            if (CView* view = document->GetNextView(p); view->GetParentFrame() == this)
                view->OnInitialUpdate();
    }
    // Recorded without a notification, because the view is told at the end, once the frame is
    // shown. It has to precede the title update, which finds the document through the active view.
    if (!GetActiveView() && first)
        SetActiveView(first, FALSE);
    OnUpdateFrameTitle(TRUE);
    if (!makeVisible)
        return;
    ActivateFrame();
    // A child frame is active from its creation on: its view takes the keyboard now.
    if (CView* view = GetActiveView())
        view->OnActivateView(TRUE, view, view);
}

void CFrameWnd::ActivateFrame(int showCommand)
{
    ShowWindow(showCommand == -1 ? SW_SHOW : showCommand);
    // A child is activated through the MDI client, whose WM_MDIACTIVATE is what makes the MDI
    // frame update its active child and menu.
    if (IsKindOf(RUNTIME_CLASS(CMDIChildWnd)))
        static_cast<CMDIChildWnd*>(this)->MDIActivate();
    else
        BringWindowToTop();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    // A frame created without FWS_ADDTOTITLE keeps whatever caption it was given.
    if (!m_hWnd || !addToTitle || !(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* document = GetActiveDocument();
    CString title;
    // A child frame shows the document's title alone, while a top-level frame puts its own before
    // it. With the frame title "Editor" and a document "Notes", the captions are "Notes" and
    // "Editor - Notes".
    if (IsKindOf(RUNTIME_CLASS(CMDIChildWnd)))
        title = document ? document->GetTitle() : m_strTitle;
    else if (document)
        title = m_strTitle + " - " + document->GetTitle();
    else
        title = m_strTitle;
    // This runs at every idle update, so the text is set only when it differs, which spares the
    // caption needless repainting.
    CString current;
    GetWindowText(current);
    if (current != title)
        SetWindowText(title);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The first target to return TRUE ends the search. The same route serves the questions that
    // UpdateMenuItems asks, so an item is enabled by the target that would carry out its command.
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    // Only keyboard messages can be accelerators. A TRUE result means the key has been turned into
    // a command and must not be dispatched again.
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !m_hAccelTable)
        return FALSE;
    return ::TranslateAccelerator(m_hWnd, m_hAccelTable, msg);
}

// Works on one menu level. Nested submenus are passed over and get their own call from
// OnInitMenuPopup when they open.
void CFrameWnd::UpdateMenuItems(CMenu* menu)
{
    if (!menu)
        return;
    CCmdUI state;
    state.m_pMenu = menu;
    state.m_nIndexMax = menu->GetMenuItemCount();
    // The limit is read from the state on each turn, so an update that changes the number of items
    // and corrects m_nIndexMax is followed.
    for (UINT i = 0; i < state.m_nIndexMax; ++i) {
        UINT id = menu->GetMenuItemID(static_cast<int>(i));
        if (id == 0 || id == static_cast<UINT>(-1))
            continue; // separators and submenus
        // The limit of 0xF000 below also spares the MDI window list, whose ids start at 0xFF00.
        // ID_FILE_SAVE, at 0xE103, lies under it and can be greyed.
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
    // A document renamed since the last idle time gets its new title into the caption here.
    OnUpdateFrameTitle(TRUE);
    return 0;
}

// ---- CMDIFrameWnd -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
    ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTile)
    ON_COMMAND(ID_WINDOW_TILE_VERT, OnWindowTileVertically)
    ON_COMMAND(ID_WINDOW_ARRANGE, OnWindowArrange)
    ON_COMMAND(ID_NEXT_PANE, OnNextPane)
END_MESSAGE_MAP()

int CMDIFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    // The base class makes a view if the context asks for one, and its failure must stop the
    // creation before a client is made.
    if (CFrameWnd::OnCreate(cs) < 0)
        return -1;
    CLIENTCREATESTRUCT ccs{WindowMenuOf(m_hMenuDefault), AFX_IDM_FIRST_MDICHILD};
    RECT client{};
    GetClientRect(&client);
    // The client reads ccs while it is being created, so a local structure is enough. Its id is
    // the one a view has in a plain frame.
    m_hWndMDIClient = ::CreateWindowEx(
        WS_EX_CLIENTEDGE, kMdiClientClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
        client.right, client.bottom, m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(AFX_IDW_PANE_FIRST)),
        nullptr, &ccs);
    return m_hWndMDIClient ? 0 : -1;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // DefFrameProc handles the window list and the menu of a maximised child, which plain default
    // handling would not. The client handle is still null for messages that arrive before OnCreate
    // has made it.
    return ::DefFrameProc(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

void CMDIFrameWnd::RecalcLayout(BOOL)
{
    RECT client{};
    GetClientRect(&client);
    // A size message can arrive before the client exists.
    if (m_hWndMDIClient)
        ::MoveWindow(m_hWndMDIClient, 0, 0, client.right, client.bottom, TRUE);
}

void CMDIFrameWnd::OnSize(UINT type, int, int)
{
    // Not the default handling: it stretches the client over the whole
    // frame, which the layout then takes for the client's own rectangle.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

// Not null even without children: the MDI frame then stands for itself.
CFrameWnd* CMDIFrameWnd::GetActiveFrame() { return m_pActiveChild ? static_cast<CFrameWnd*>(m_pActiveChild) : this; }

// The frame's own m_pViewActive plays no part here; without an active child there is no active
// view.
CView* CMDIFrameWnd::GetActiveView() const { return m_pActiveChild ? m_pActiveChild->GetActiveView() : nullptr; }

HMENU CMDIFrameWnd::WindowMenuOf(HMENU menu)
{
    // The popup holding the window commands.
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
        HMENU popup = ::GetSubMenu(menu, i);
        // An entry without a popup gives a null handle, whose count of -1 skips this loop. The
        // range covers 0xE130 to 0xE134, so a popup with ID_WINDOW_CASCADE (0xE132) matches and
        // one with only ID_APP_ABOUT (0xE140) does not.
        for (int j = 0, m = ::GetMenuItemCount(popup); j < m; ++j)
            if (UINT id = ::GetMenuItemID(popup, j); id >= ID_WINDOW_NEW && id <= ID_WINDOW_TILE_VERT)
                return popup;
    }
    return nullptr;
}

void CMDIFrameWnd::MDISetMenu(HMENU menu)
{
    HMENU wanted = menu ? menu : m_hMenuDefault;
    // Switching between children that share a menu ends here, without redrawing the bar.
    if (::GetMenu(m_hWnd) == wanted)
        return;
    ::SendMessage(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(wanted),
                  reinterpret_cast<LPARAM>(WindowMenuOf(wanted)));
    ::DrawMenuBar(m_hWnd);
}

// Only asks the client. m_pActiveChild changes later, when the client's WM_MDIACTIVATE comes back
// through ChildActivated.
void CMDIFrameWnd::MDIActivate(CWnd* wnd)
{
    if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)))
        ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(wnd->m_hWnd), 0);
}

void CMDIFrameWnd::ChildActivated(CMDIChildWnd* child, CMDIChildWnd* deactivated)
{
    // The old child is told while m_pActiveChild still names it. The menu changes before the new
    // child hears of its activation, and the title comes last because it needs the new child's
    // document.
    if (deactivated)
        deactivated->OnMDIActivate(FALSE, child, deactivated);
    m_pActiveChild = child;
    MDISetMenu(child->m_hMenuShared);
    child->OnMDIActivate(TRUE, child, deactivated);
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::ChildGone(CMDIChildWnd* child)
{
    // The client activates the next child, before or after this.
    if (m_pActiveChild != child)
        return;
    // Cleared so that no pointer to the dying child remains. If the client has already activated
    // another child, the test above has returned and that child's menu and title stay.
    m_pActiveChild = nullptr;
    MDISetMenu(nullptr);
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::MDINext() { ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0); }

void CMDIFrameWnd::MDICascade() { ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, 0, 0); }

void CMDIFrameWnd::MDITile(BOOL horizontal)
{
    ::SendMessage(m_hWndMDIClient, WM_MDITILE, horizontal ? MDITILE_HORIZONTAL : MDITILE_VERTICAL, 0);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The child's own route ends at the application, so a command that both handle reaches the
    // application before the MDI frame.
    if (m_pActiveChild && m_pActiveChild->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg)
{
    // The active child's keys were offered on the way up from the focus.
    return ::TranslateMDISysAccel(m_hWndMDIClient, msg) || CFrameWnd::PreTranslateMessage(msg);
}

// ---- CMDIChildWnd -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_DESTROY()
    ON_WM_CREATE()
    ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivateMessage)
END_MESSAGE_MAP()

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Added whatever style the caller chose. Children overlap within the client, and clipping
    // keeps one from painting over another.
    cs.style |= WS_CHILD | WS_CLIPSIBLINGS;
    cs.dwExStyle |= WS_EX_MDICHILD;
    return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMDIChildWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                          CCreateContext* context)
{
    // Without a parent, the application's main window serves if it is an MDI frame; otherwise
    // creation fails before any window is made.
    if (!parent) {
        CWnd* main = AfxGetMainWnd();
        parent = main && main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(main) : nullptr;
    }
    if (!parent || !parent->m_hWndMDIClient)
        return FALSE;
    // Set before the window is made, because the client can activate the child during WM_MDICREATE
    // and OnMDIActivateMessage ignores the message without a frame.
    m_pMDIFrame = parent;
    m_strTitle = title ? title : "";
    CREATESTRUCT cs{};
    cs.lpszClass = className ? className : FrameClass(0);
    cs.lpszName = title;
    cs.style = static_cast<LONG>(style);
    cs.x = rect.left;
    cs.y = rect.top;
    // The size is not computed for a default place: rectDefault has right 0, and subtracting
    // CW_USEDEFAULT from it would give no usable width. A real rectangle from 10 to 210 gives 200.
    cs.cx = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
    cs.cy = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
    cs.hwndParent = parent->m_hWndMDIClient;
    if (!PreCreateWindow(cs))
        return FALSE;
    // The client makes the window; the creation hook gives it to this object.
    MDICREATESTRUCT asked{cs.lpszClass,
                          cs.lpszName,
                          nullptr,
                          cs.x,
                          cs.y,
                          cs.cx,
                          cs.cy,
                          static_cast<DWORD>(cs.style),
                          reinterpret_cast<LPARAM>(context)};
    HWND made = nullptr;
    if (!CreateThroughHook([&] {
            made = reinterpret_cast<HWND>(
                ::SendMessage(parent->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&asked)));
            return made;
        }))
        return FALSE;
    m_bAutoDelete = TRUE;
    return TRUE;
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT cs)
{
    // The context came through the client's creation record.
    auto* asked = static_cast<MDICREATESTRUCT*>(cs->lpCreateParams);
    // Works on a copy, so that the base class finds the view context where it expects it and the
    // client's record stays unchanged.
    CREATESTRUCT inner = *cs;
    inner.lpCreateParams = asked ? reinterpret_cast<void*>(asked->lParam) : nullptr;
    return CFrameWnd::OnCreate(&inner);
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefMDIChildProc(m_hWnd, message, wParam, lParam);
}

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    // The menu and accelerators are borrowed from the template. They are not put into
    // m_hMenuDefault, so OnDestroy leaves the menu alone. The menu must be set before Create,
    // since activation during creation already shows it.
    if (context && context->m_pNewDocTemplate) {
        m_hMenuShared = context->m_pNewDocTemplate->m_hMenuShared;
        m_hAccelTable = context->m_pNewDocTemplate->m_hAccelTable;
    }
    // A parent of another kind becomes null, which sends Create to the main window.
    auto* frame = parent && parent->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(parent)
                                                                          : nullptr;
    return Create(FrameClass(resourceId), "", style, rectDefault, frame, context);
}

void CMDIChildWnd::MDIActivate()
{
    if (m_pMDIFrame)
        m_pMDIFrame->MDIActivate(this);
}

void CMDIChildWnd::MDIMaximize()
{
    if (m_pMDIFrame)
        ::SendMessage(m_pMDIFrame->m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIRestore()
{
    if (m_pMDIFrame)
        ::SendMessage(m_pMDIFrame->m_hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd*, CWnd*)
{
    // Losing activation needs no action here. On gaining it the frame's active view is the same as
    // before, so it is passed as both the new and the old view.
    if (!activate)
        return;
    if (CView* view = GetActiveView())
        view->OnActivateView(TRUE, view, view);
}

LRESULT CMDIChildWnd::OnMDIActivateMessage(WPARAM deactivated, LPARAM activated)
{
    // The client tells the child losing activation, then the one gaining it.
    if (reinterpret_cast<HWND>(activated) == m_hWnd && m_pMDIFrame) {
        // Only the child gaining activation gets this far, so each switch is reported to the MDI
        // frame once although two children receive the message. The old child is null on the first
        // activation.
        CWnd* old = FromHandlePermanent(reinterpret_cast<HWND>(deactivated));
        m_pMDIFrame->ChildActivated(
            this, old && old->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) ? static_cast<CMDIChildWnd*>(old) : nullptr);
    }
    return 0;
}

void CMDIChildWnd::OnDestroy()
{
    // The MDI frame has to let go of this child before PostNcDestroy deletes the object.
    if (m_pMDIFrame)
        m_pMDIFrame->ChildGone(this);
    CFrameWnd::OnDestroy();
}

LRESULT CFrameWnd::OnDropFiles(WPARAM wParam, LPARAM)
{
    auto drop = reinterpret_cast<HDROP>(wParam);
    // The top-level frame comes forward first, as after a click.
    ::SetActiveWindow(::GetAncestor(m_hWnd, GA_ROOT));
    // The paths are copied out before DragFinish frees the memory they come from. Three dropped
    // files then lead to three separate open calls.
    const std::vector<std::string> paths = DroppedFilePaths(drop);
    ::DragFinish(drop);
    if (CWinApp* app = AfxGetApp())
        for (const std::string& path : paths)
            app->OpenDocumentFile(path.c_str());
    return 0;
}
