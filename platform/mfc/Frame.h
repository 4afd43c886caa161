// Frame windows: the frame around a view (CFrameWnd) with its menu,
// accelerators, command routing (active view, frame, application) and the
// idle update of its command UI; the multi-document frame (CMDIFrameWnd)
// with its client area of child frames (CMDIChildWnd), one per document.
// Frames are made on the heap and delete themselves when destroyed (a frame
// whose window could not be made is deleted by its creator).
#pragma once

#include "platform/mfc/Document.h"
#include "platform/mfc/FrameworkIds.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Mdi.h"

class CView;
class CMDIChildWnd;

// Frame styles: the document's title is put into the frame's caption.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    BOOL Create(LPCSTR className, LPCSTR title, DWORD style = WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                CWnd* parent = nullptr, LPCSTR menuName = nullptr, DWORD exStyle = 0,
                CCreateContext* context = nullptr);
    // The menu, accelerators and icon of the resource id, then Create.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                           CCreateContext* context = nullptr);
    static const RECT rectDefault;

    virtual CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    // The frame whose view is active: this one, or an MDI frame's active child.
    virtual CFrameWnd* GetActiveFrame() { return this; }
    void InitialUpdateFrame(CDocument* document, BOOL makeVisible);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    virtual void RecalcLayout(BOOL notify = TRUE);
    void ActivateFrame(int showCommand = -1);

    // The active view first, then the frame, then the application.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    // Accelerators of the frame (an MDI frame's active child's first).
    BOOL PreTranslateMessage(MSG* msg) override;
    // Asks the targets about every item of the menu (CCmdUI).
    void UpdateMenuItems(CMenu* menu);

    BOOL m_bAutoMenuEnable = TRUE; // commands nobody handles are greyed
    HACCEL m_hAccelTable = nullptr;
    HMENU m_hMenuDefault = nullptr;

protected:
    virtual CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    void PostNcDestroy() override;
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    void OnSetFocus(CWnd* old);
    LRESULT OnInitMenuPopup(WPARAM menu, LPARAM);
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnFileClose();
    // Files dropped on the frame open as documents of the application.
    LRESULT OnDropFiles(WPARAM drop, LPARAM);

    CView* m_pViewActive = nullptr;
    CString m_strTitle;
    // Set once the window exists: a frame whose creation failed stays for
    // its creator to delete.
    BOOL m_bAutoDelete = FALSE;
    UINT m_nIDHelp = 0;

    DECLARE_MESSAGE_MAP()
};

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd() = default;

    CMDIChildWnd* MDIGetActive() const { return m_pActiveChild; }
    void MDIActivate(CWnd* child);
    void MDICascade();
    void MDITile(BOOL horizontal = TRUE);
    void MDINext();
    CFrameWnd* GetActiveFrame() override;
    CView* GetActiveView() const override;
    // The window that MDI children live in.
    HWND m_hWndMDIClient = nullptr;
    CWnd* GetMDIClient() const { return CWnd::FromHandle(m_hWndMDIClient); }

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    // Ctrl+F4 and Ctrl+F6 for the children, then the frame's accelerators.
    BOOL PreTranslateMessage(MSG* msg) override;
    void RecalcLayout(BOOL notify = TRUE) override;
    // The frame's menu: the active child's shared menu, or the default one;
    // the client lists the children at the end of its window menu.
    void MDISetMenu(HMENU menu);
    // The popup of a menu that holds the window commands (null when none).
    static HMENU WindowMenuOf(HMENU menu);

protected:
    friend class CMDIChildWnd;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnWindowCascade() { MDICascade(); }
    void OnWindowTile() { MDITile(TRUE); }
    void OnWindowTileVertically() { MDITile(FALSE); }
    void OnWindowArrange() { ::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }
    void OnNextPane() { MDINext(); }
    void ChildActivated(CMDIChildWnd* child, CMDIChildWnd* deactivated);
    void ChildGone(CMDIChildWnd* child);

    CMDIChildWnd* m_pActiveChild = nullptr;

    DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd() = default;

    // A child frame in the MDI client of `parent`.
    BOOL Create(LPCSTR className, LPCSTR title, DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CMDIFrameWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
    CMDIFrameWnd* GetMDIFrame() const { return m_pMDIFrame; }
    void MDIActivate();
    void MDIMaximize();
    void MDIRestore();
    void MDIDestroy() { DestroyWindow(); }
    // Called by the MDI frame when the child gains or loses activation.
    virtual void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);

    HMENU m_hMenuShared = nullptr;

protected:
    friend class CMDIFrameWnd;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The client's default handling completes the protocol (activation by
    // click, closing, maximising within the client).
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    LRESULT OnMDIActivateMessage(WPARAM deactivated, LPARAM activated);

    CMDIFrameWnd* m_pMDIFrame = nullptr;

    DECLARE_MESSAGE_MAP()
};
