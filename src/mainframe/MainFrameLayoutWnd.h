// The program's main window: the main frame joined with its layout part.
// It makes the window (its own class name, its first size, a copy of the
// keys), fills the work area when maximised, maximises and restores on the
// frame's buttons, and answers the layout manager's hooks.
#pragma once

#include "mainframe/LayoutWnd.h"
#include "mainframe/MainFrame.h"

#include "platform/user/Menu.h"

#include <vector>

class CMainFrameLayoutWnd : public CLayoutWndTmpl<CMainFrame, CLayoutWnd> {
public:
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                   CCreateContext* context = nullptr) override;

    // The keys of the frame's table as loaded.
    const std::vector<ACCEL>& GetAcceleratorCopy() const { return m_accelerators; }

    bool OnWindowPosChanging(WINDOWPOS* pos) override;
    void OnDisplayChange() override;
    void OnBeforeShow(DWORD applyFlags, bool maximized) override;
    void OnBeforeHide(DWORD applyFlags, bool maximized) override;
    void MoveToCalculatedRect(const RECT& rect) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info);
    void OnMaximizeOrRestore();
    void OnUpdateMaximizeOrRestore(CCmdUI* cmdUI);

    DECLARE_MESSAGE_MAP()

private:
    // The skinned frame has none of the system menu, minimise and maximise boxes.
    bool HasSystemButtons() const;

    std::vector<ACCEL> m_accelerators;
    // The work area the frame knew before the display changed.
    RECT m_workArea{};
};

// The frame's rectangle made to fit the work area: no larger, and moved inside it.
RECT FitFrameIntoWorkArea(const RECT& frame, const RECT& work);

// The main frame's window rectangle, set with the window shown; both do
// nothing before the frame exists.
void SetMainFrameRect(const RECT& rect);
void GetMainFrameRect(RECT* rect);
