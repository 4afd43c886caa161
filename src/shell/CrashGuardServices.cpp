#include "shell/CrashGuardServices.h"

#include "shell/AppLinks.h"
#include "shell/CrashGuard.h"
#include "shell/CrashService.h"
#include "shell/UsageCounters.h"

namespace {

bool HandleLoopException(const char* what)
{
    CrashContext context;
    context.what = what;
    return HandleCrashException(kExceptionProgram, context) == EXCEPTION_EXECUTE_HANDLER;
}

int RescueCrashProject() { return int(CheckCrashAtStartup()); }

void CountUse(const char* group, const char* name) { CCRMSession::CountUse(name, group, 0, 1, 1); }

void StartUsageSession()
{
    CCRMSession::SetFilePath();
    CCRMSession::StartSession();
    CCRMSession::PackData(true);
}

void EndUsageSession()
{
    CCRMSession::EndSession();
    CCRMSession::PackData(true);
}

} // namespace

void InstallCrashGuardServices()
{
    InstallCrashGuard();
    GetCrashGuardLinks() = {HandleLoopException, RescueCrashProject, CountUse,
                            StartUsageSession,   EndUsageSession,    RefreshCrashGuard};
}

void RemoveCrashGuardServices()
{
    GetCrashGuardLinks() = {};
    RemoveCrashGuard();
}
