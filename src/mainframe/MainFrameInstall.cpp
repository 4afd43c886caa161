#include "mainframe/MainFrameInstall.h"

#include "mainframe/ExternalPrograms.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/MainFrameLayoutWnd.h"
#include "mainframe/StorageFolders.h"

#include "core/MainFrameServices.h"
#include "ResourceIds.h"

namespace {

CFrameWnd* CreateMainFrame()
{
    auto* frame = new CMainFrameLayoutWnd;
    if (!frame->LoadFrame(IDR_MAINFRAME)) {
        delete frame;
        return nullptr;
    }
    frame->RegisterLayoutWindow("MainFrame", LAYOUT_WINDOW_VISIBLE_MAINFRAME, nullptr);
    return frame;
}

// Before the frame exists or its first screen is chosen, the layers below
// keep their edit-screen answer.
int ReportedScreenMode()
{
    const int mode = GetMainFrame() ? GetMainScreenMode() : -1;
    return mode >= 0 ? mode : kEditScreen;
}

} // namespace

void InstallMainFrameServices()
{
    MainFrameServices& services = GetMainFrameServices();
    services.CreateMainFrame = &CreateMainFrame;
    services.GetMainFrame = [] { return static_cast<CFrameWnd*>(GetMainFrame()); };
    services.GetMainFrameHwnd = &GetMainFrameHwnd;
    services.PostToMainFrame = [](uint32_t message, uintptr_t wParam, intptr_t lParam) {
        PostToMainFrame(message, wParam, lParam);
    };
    services.SetStatusText = &SetStatusText;
    services.DoMainFrameIdleWork = [] {
        if (CMainFrame* frame = GetMainFrame())
            frame->OnIdleWork();
    };
    services.ReportProgramStartError = [](const char* program, int error) {
        ShowWinExecError(StartResultOf(error), program);
    };
    services.OpenDownloadLink = &OpenDownloadLinkOfKey;
    services.GetMainScreenMode = &ReportedScreenMode;
    services.SetMainScreenMode = [](int mode, int flags) { return SetMainScreenMode(mode, flags); };
    services.IsMainScreenInEditMode = [] { return ReportedScreenMode() == kEditScreen; };
    services.CheckRecordFolderSpace = [] { CheckStorageFolders(); };
    services.UpdateCaptionTexts = &UpdateCaptionTexts;
    services.UpdateSceneCountDisplay = [](ProjektInfo* project) {
        if (CMainFrame* frame = GetMainFrame())
            frame->GetCommands().UpdateSceneCount(project);
    };
    services.UpdateDiscFillLevel = [] {
        if (CMainFrame* frame = GetMainFrame())
            frame->GetCommands().UpdateDiscFillLevel();
    };
}

void RemoveMainFrameServices()
{
    MainFrameServices& services = GetMainFrameServices();
    services.CreateMainFrame = nullptr;
    services.GetMainFrame = nullptr;
    services.GetMainFrameHwnd = nullptr;
    services.PostToMainFrame = nullptr;
    services.SetStatusText = nullptr;
    services.DoMainFrameIdleWork = nullptr;
    services.ReportProgramStartError = nullptr;
    services.OpenDownloadLink = nullptr;
    services.GetMainScreenMode = nullptr;
    services.SetMainScreenMode = nullptr;
    services.IsMainScreenInEditMode = nullptr;
    services.UpdateDiscFillLevel = nullptr;
    services.CheckRecordFolderSpace = nullptr;
    services.UpdateCaptionTexts = nullptr;
    services.UpdateSceneCountDisplay = nullptr;
}
