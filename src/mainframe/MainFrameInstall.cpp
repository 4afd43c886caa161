#include "mainframe/MainFrameInstall.h"

#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"

#include "core/MainFrameServices.h"

void InstallMainFrameServices()
{
    MainFrameServices& services = GetMainFrameServices();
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
}

void RemoveMainFrameServices()
{
    MainFrameServices& services = GetMainFrameServices();
    services.GetMainFrame = nullptr;
    services.GetMainFrameHwnd = nullptr;
    services.PostToMainFrame = nullptr;
    services.SetStatusText = nullptr;
    services.DoMainFrameIdleWork = nullptr;
}
