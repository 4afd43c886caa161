#include "views/windows/ViewWindowsInstall.h"

#include "views/windows/ArrangerWindows.h"
#include "views/windows/DrawModeSwitch.h"
#include "views/windows/ImportWindow.h"
#include "views/windows/MultiLineStoryBoard.h"
#include "views/windows/Tev4View.h"

#include "views/ViewModes.h"

#include "listeners/ViewServices.h"

namespace {

void InstallDrawModeServices(ViewServices& services)
{
    services.GetDrawModeFlags = &DrawModeBits;
    services.IsStoryboardDrawMode = [](int32_t mode) { return DrawModeHas(mode, VM_STORYBOARD); };
    services.SwitchViewMode = [](ProjektInfo* project, int32_t mode, int redraw) {
        SwitchViewMode(project, mode, redraw != 0);
    };
    services.UpdateProjectModeFlag = &UpdateStoryboardFlag;
    services.UpdateToolWindows = [](ProjektInfo* project) {
        if (CTev4View* view = CTev4View::OfProject(project))
            view->UpdateToolWindows();
    };
}

void RemoveDrawModeServices(ViewServices& services)
{
    services.GetDrawModeFlags = nullptr;
    services.IsStoryboardDrawMode = nullptr;
    services.SwitchViewMode = nullptr;
    services.UpdateProjectModeFlag = nullptr;
    services.UpdateToolWindows = nullptr;
}

} // namespace

void InstallViewWindows()
{
    RegisterMultiLineStoryboard();
    RegisterArrangerWindows();
    RegisterMainScreenPanelTemplate();
    InstallProjectView();
    InstallDrawModeServices(GetViewServices());
}

void RemoveViewWindows()
{
    RemoveDrawModeServices(GetViewServices());
    RemoveProjectView();
    UnregisterArrangerWindows();
    UnregisterMultiLineStoryboard();
}
