/*
 * Powers the computer off after a countdown the user can stop. RunAutoShutdown runs the countdown,
 * saves the disc project and then asks the current backend to exit. The backend is an installed
 * one, the system's or a simulated one that only records requests.
 */
#include "shell/AutoShutdown.h"

#include "core/Logger.h"
#include "core/ProgramLaunch.h"
#include "core/ServiceCall.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/MessageBoxCodes.h"
#include "shell/ProgramIni.h"
#include "audio/RequesterServices.h"
#include "listeners/DiscServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/TvRecorderServices.h"

namespace {

IShutdownBackend* g_installedBackend = nullptr;

HWND ShutdownParentWindow()
{
    if (GetTvRecorderServices().IsRecorderMode())
        return GetTvRecorderServices().GetRecorderWindow();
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
    // Both codes lead to the same command; an unknown code is refused with false.
    case EWX_POWEROFF: return SpawnProgram({"systemctl", "poweroff"});
    case EWX_REBOOT: return SpawnProgram({"systemctl", "reboot"});
    default: return false;
    }
}

void SetShutdownBackend(IShutdownBackend* backend) { g_installedBackend = backend; }

IShutdownBackend& GetShutdownBackend()
{
    static SimulatedShutdownBackend simulated;
    static SystemShutdownBackend system;
    if (g_installedBackend)
        return *g_installedBackend;
    // Only the exact value 1 selects the real shutdown; otherwise requests are just logged. An
    // installed backend takes precedence over this setting.
    if (GetAppIniInt("Special", "AutoShutdownSystem", 0) == 1)
        return system;
    return simulated;
}

int RunAutoShutdown(UINT extraExitFlags)
{
    // Any answer but IDOK leaves before the use is counted or anything is saved.
    if (GetRequesterServices().RunCountDown(kAutoShutdownCountDownSeconds, ShutdownParentWindow()) != IDOK)
        return 0;
    GetUsageCounterServices().CountUse("AutoShutDownComputer", "MODULES", 0, 1, 1);
    // Must precede the request, since a real power-off can end the program.
    GetDiscServices().SaveDiscProjectAtShutdown();
    IShutdownBackend& backend = GetShutdownBackend();
    if (extraExitFlags != 0)
        backend.RequestExit(extraExitFlags);
    return backend.RequestExit(EWX_POWEROFF) ? 1 : 0;
}
