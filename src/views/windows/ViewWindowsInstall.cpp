/*
 * Connects the view windows with the rest of the program at start-up and takes them out again at
 * the end. InstallViewWindows first registers window classes, the panel template and the layout
 * windows, then fills the table from GetViewServices in three groups, and finally installs project
 * opening. Callers hand in a ProjektInfo, and the adapters that need its view look it up through
 * CTev4View::OfProject at each call, so no view pointer is kept here. RemoveViewWindows works
 * backwards, so the entries it clears are withdrawn while the project view is still installed.
 */
#include "views/windows/ViewWindowsInstall.h"

#include "views/windows/ArrangerWindows.h"
#include "views/windows/DrawModeSwitch.h"
#include "views/windows/ImportWindow.h"
#include "views/windows/MultiLineStoryBoard.h"
#include "views/windows/ProjectOpening.h"
#include "views/windows/Tev4View.h"
#include "views/windows/VipSelector.h"
#include "views/windows/ViewContextMenus.h"

#include "views/DragMouseHandlers.h"
#include "views/ViewModes.h"
#include "views/windows/DrawModeRegistry.h"

#include "audio/SampleBase.h"
#include "listeners/ViewServices.h"

namespace {

// The mouse hooks of the window that shows the project's draw mode.
IDrawModeWindowMouseHandler* DrawModeWindowMouseHooks(ProjektInfo* project)
{
    // DrawModeKey turns the project's draw mode into the key its window is registered under. A
    // mode with no registered window, or a window that does not offer the mouse interface, gives
    // null, so a caller must cope with having no hooks.
    IDrawModeWindow* window = FindRegisteredWindow(DrawModeKey(project->pi_DrawMode));
    void* hooks = nullptr;
    if (!window || FAILED(window->QueryInterface(IID_IDrawModeWindowMouseHandler, &hooks)))
        return nullptr;
    return static_cast<IDrawModeWindowMouseHandler*>(hooks);
}

void InstallDrawModeServices(ViewServices& services)
{
    // The mouse query is not part of the services table, which is why RemoveViewWindows resets it
    // with a call of its own.
    SetProjectViewMouseHandlerQuery(&DrawModeWindowMouseHooks);
    services.GetDrawModeFlags = &DrawModeBits;
    services.GetViewDisplayOptions = &GetViewDisplayOptions;
    services.SetViewDisplayOptions = &SetViewDisplayOptions;
    services.IsStoryboardDrawMode = [](int32_t mode) { return DrawModeHas(mode, VM_STORYBOARD); };
    // The table passes the flag as an int; whatever is not 0 means redraw, so 2 counts the same as
    // 1.
    services.SwitchViewMode = [](ProjektInfo* project, int32_t mode, int redraw) {
        SwitchViewMode(project, mode, redraw != 0);
    };
    services.ToggleViewModeOption = [](ProjektInfo* current) { ToggleViewModeOption(current, true); };
    services.RefreshArrangerDisplayMode = &RefreshArrangerDisplayMode;
    services.UpdateProjectModeFlag = &UpdateStoryboardFlag;
    // False also covers a project that has no view.
    services.ZoomDrawModeWindow = [](ProjektInfo* project, bool in) {
        CTev4View* view = CTev4View::OfProject(project);
        return view && view->ZoomShownWindow(in);
    };
    services.UpdateToolWindows = [](ProjektInfo* project) {
        if (CTev4View* view = CTev4View::OfProject(project))
            view->UpdateToolWindows();
    };
}

// The view's services to the rest of the program: activation, refresh,
// focus and the question whether a window is one of a view's.
void InstallViewHostServices(ViewServices& services)
{
    services.SetViewActive = [](ProjektInfo* project, bool active) {
        if (CTev4View* view = CTev4View::OfProject(project))
            view->AttachDrawModeWindows(active);
    };
    // The second argument is dropped: the refresh is the same whatever the caller passes.
    services.RefreshProjectViews = [](ProjektInfo* project, int) { RefreshProjectViewsAfterChange(project); };
    services.UpdateTrackLayoutHeights = [](ProjektInfo* project, int recompute) {
        if (CTev4View* view = CTev4View::OfProject(project))
            view->SetMyViews(recompute != 0);
    };
    // Repaints only while the draw mode's key is 0, the arranger's. The condition takes in the
    // whole && expression, so project is read only after a view was found for it.
    services.RepaintArrangerWindow = [](ProjektInfo* project) {
        CTev4View* view = CTev4View::OfProject(project);
        if (CWnd* arranger = view && DrawModeKey(project->pi_DrawMode) == 0 ? view->GetModeWindowCWnd(0) : nullptr)
            arranger->Invalidate(TRUE);
    };
    // With no view, or no window for the current mode, the focus stays where it is.
    services.FocusViewWindow = [](ProjektInfo* project) {
        CTev4View* view = CTev4View::OfProject(project);
        if (CWnd* shown = view ? view->GetModeWindowCWnd(project->pi_DrawMode) : nullptr)
            shown->SetFocus();
    };
    services.RemoveViewToolTip = &RemoveViewToolTip;
    services.ShowContextMenu = [](ProjektInfo* project, int x, int y, UINT menu, PlayListEntry* object) {
        ShowObjectContextMenu(CTev4View::OfProject(project), x, y, menu, object);
    };
    services.ShowPopupMenu = [](const char* name, int x, int y, UINT flags, void* owner) {
        return ShowMenuByName(name, x, y, flags, static_cast<CWnd*>(owner));
    };
    // The view pointer is only compared with pi_View of the listed projects and never read
    // through, so one that matches no project simply gives false. The first matching project that
    // has a host decides the answer and ends the search.
    services.IsWindowOfView = [](void* view, void* window) {
        if (!SampleBase)
            return false;
        for (ProjektInfo* project : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
            if (project->pi_View == view)
                if (CTev4View* host = CTev4View::OfProject(project))
                    return host->HoldsDrawModeWindow(static_cast<CWnd*>(window));
        return false;
    };
}

// Both entries reach the open selector windows through the layout manager, so a caller needs no
// pointer to a selector and may call when none is open.
void InstallVipSelectorServices(ViewServices& services)
{
    services.NotifyVipSelectors = &NotifyVipSelectors;
    services.ShowProjectInVipSelectors = &ShowProjectInVipSelectors;
}

void RemoveVipSelectorServices(ViewServices& services)
{
    services.NotifyVipSelectors = nullptr;
    services.ShowProjectInVipSelectors = nullptr;
}

void RemoveViewHostServices(ViewServices& services)
{
    services.SetViewActive = nullptr;
    services.RefreshProjectViews = nullptr;
    services.UpdateTrackLayoutHeights = nullptr;
    services.RepaintArrangerWindow = nullptr;
    services.FocusViewWindow = nullptr;
    services.IsWindowOfView = nullptr;
    services.ShowContextMenu = nullptr;
    services.RemoveViewToolTip = nullptr;
}

void RemoveDrawModeServices(ViewServices& services)
{
    services.GetDrawModeFlags = nullptr;
    services.GetViewDisplayOptions = nullptr;
    services.SetViewDisplayOptions = nullptr;
    services.IsStoryboardDrawMode = nullptr;
    services.SwitchViewMode = nullptr;
    services.ToggleViewModeOption = nullptr;
    services.RefreshArrangerDisplayMode = nullptr;
    services.ZoomDrawModeWindow = nullptr;
    services.UpdateProjectModeFlag = nullptr;
    services.UpdateToolWindows = nullptr;
}

} // namespace

// The registrations come before the services, so that a service asking for a window finds its
// class or creation entry in place. Project opening comes last and starts with the table filled.
void InstallViewWindows()
{
    RegisterMultiLineStoryboard();
    RegisterArrangerWindows();
    RegisterMainScreenPanelTemplate();
    RegisterImportLayoutWindow();
    RegisterVipSelectorLayoutWindow();
    InstallProjectView();
    InstallDrawModeServices(GetViewServices());
    InstallViewHostServices(GetViewServices());
    InstallVipSelectorServices(GetViewServices());
    InstallProjectOpening();
}

// The order mirrors the installation: opening goes first, then the services, then the project view
// and the window classes the view draws on.
void RemoveViewWindows()
{
    RemoveProjectOpening();
    RemoveVipSelectorServices(GetViewServices());
    RemoveViewHostServices(GetViewServices());
    RemoveDrawModeServices(GetViewServices());
    SetProjectViewMouseHandlerQuery(nullptr);
    RemoveProjectView();
    UnregisterArrangerWindows();
    UnregisterMultiLineStoryboard();
}
