#include "shell/AutoShutdown.h"

#include "core/Logger.h"
#include "core/ProgramLaunch.h"
#include "core/ServiceCall.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/MessageBoxCodes.h"
#include "shell/AppLinks.h"
#include "shell/ProgramIni.h"

namespace {

IShutdownBackend* g_installed = nullptr;

HWND ShutdownParentWindow()
{
    if (Call(GetRecorderLinks().IsRecorderMode, false))
        return Call(GetRecorderLinks().GetRecorderWindow, static_cast<HWND>(nullptr));
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

} // namespace

bool SimulatedShutdownBackend::RequestExit(UINT exitKind)
{
    LogPrintfAlways("Automatic shutdown simulated: exit kind %u requested\n", exitKind);
    requests.push_back(exitKind);
    return true;
}

bool SystemShutdownBackend::RequestExit(UINT exitKind)
{
    switch (exitKind) {
    case EWX_SHUTDOWN:
    case EWX_POWEROFF: return SpawnProgram({"systemctl", "poweroff"});
    case EWX_REBOOT: return SpawnProgram({"systemctl", "reboot"});
    default: return false;
    }
}

void SetShutdownBackend(IShutdownBackend* backend) { g_installed = backend; }

IShutdownBackend& GetShutdownBackend()
{
    static SimulatedShutdownBackend simulated;
    static SystemShutdownBackend system;
    if (g_installed)
        return *g_installed;
    if (GetAppIniInt("Special", "AutoShutdownSystem", 0) == 1)
        return system;
    return simulated;
}

AutoShutdownLinks& GetAutoShutdownLinks() { return ServiceTable<AutoShutdownLinks>(); }

int RunAutoShutdown(UINT extraExitFlags)
{
    AutoShutdownLinks& links = GetAutoShutdownLinks();
    if (Call(links.RunCountDown, INT_PTR(IDCANCEL), kAutoShutdownCountDownSeconds, ShutdownParentWindow()) != IDOK)
        return 0;
    Call(GetCrashGuardLinks().CountUse, "MODULES", "AutoShutDownComputer");
    Call(links.SaveDiscProject);
    IShutdownBackend& backend = GetShutdownBackend();
    if (extraExitFlags != 0)
        backend.RequestExit(extraExitFlags);
    return backend.RequestExit(EWX_POWEROFF) ? 1 : 0;
}
