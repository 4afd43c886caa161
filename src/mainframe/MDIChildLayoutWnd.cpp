/*
 * Brings project frames into the layout system: InstallArrangerFrames sets the frame class and a
 * callback, and the callback registers a frame with the manager and applies the active layout
 * again.
 */
#include "mainframe/MDIChildLayoutWnd.h"

#include "mainframe/LayoutWndManager.h"
#include "mainframe/MainFrameSkin.h"

#include "core/MainFrameServices.h"
#include "shell/NewProjectDocument.h"

IMPLEMENT_DYNCREATE(CTevMDIChildLayoutWnd, CTevMDIChildWnd)

bool CArrangerLayoutWindowBase::AcceptsRect(const RECT* rect, DWORD flags) const
{
    return AcceptsMDIChildRect(rect, flags);
}

int CTevMDIChildLayoutWnd::GetMinimumHeight() { return GetMDIChildMinimumHeight(); }

BOOL CTevMDIChildLayoutWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Cleared before the window exists, so the frame cannot appear before a layout has placed it.
    cs.style &= ~WS_VISIBLE;
    return CTevMDIChildWnd::PreCreateWindow(cs);
}

namespace {

void RegisterArrangerFrame(CFrameWnd* frame)
{
    auto* arranger = dynamic_cast<CTevMDIChildLayoutWnd*>(frame);
    CLayoutWndManager* manager = GetLayoutManager();
    if (!arranger || !manager)
        return;
    arranger->RegisterLayoutWindow("Arranger", LAYOUT_WINDOW_VISIBLE_PROJECT, manager);
    // Registering comes first, so that this pass includes the new frame. It reuses the layout's
    // own windows and options.
    if (CLayout* layout = manager->GetActiveLayout())
        manager->ShowLayoutWindows(layout->GetVisibleWindows(), layout->GetOptions(),
                                   LAYOUT_APPLY_FORCE | LAYOUT_APPLY_NO_SHOW);
}

} // namespace

void InstallArrangerFrames()
{
    SetProjectFrameClass(RUNTIME_CLASS(CTevMDIChildLayoutWnd));
    GetMainFrameServices().RegisterArrangerFrame = &RegisterArrangerFrame;
}
