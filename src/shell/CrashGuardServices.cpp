/*
 * Connects the crash guard with the application object: installs it, then hands out its entry
 * points through ShellServices, and undoes both in reverse order.
 */
#include "shell/CrashGuardServices.h"

#include "shell/CrashGuard.h"
#include "shell/CrashService.h"
#include "shell/UsageCounters.h"
#include "audio/ShellServices.h"

namespace {

bool HandleLoopException(const char* what)
{
    CrashContext context;
    context.what = what;
    return HandleCrashException(kExceptionProgram, context) == EXCEPTION_EXECUTE_HANDLER;
}

int RescueCrashProject() { return int(CheckCrashAtStartup()); }

} // namespace

void InstallCrashGuardServices()
{
    InstallCrashGuard();
    ShellServices& shell = GetShellServices();
    shell.HandleException = HandleLoopException;
    shell.RescueCrashProject = RescueCrashProject;
    shell.RefreshCrashGuard = RefreshCrashGuard;
}

void RemoveCrashGuardServices()
{
    // The links go first: a later RefreshCrashGuard could write a new rescue copy after
    // RemoveCrashGuard has deleted it.
    GetShellServices().HandleException = nullptr;
    GetShellServices().RescueCrashProject = nullptr;
    GetShellServices().RefreshCrashGuard = nullptr;
    RemoveCrashGuard();
}
