// A stand-in update module: reports what the configuration told it, logs
// at two levels and answers whether the program marked the run started.
#include "shell/AutoUpdateConfiguration.h"

extern "C" int DoAutoUpdate(IUpdateConfiguration* configuration)
{
    std::string name, program, usageIni, usageData;
    configuration->GetApplication(name, program);
    configuration->GetUsageCounterFiles(usageIni, usageData);
    configuration->AddResult(("application " + name).c_str());
    configuration->AddResult(configuration->GetVersionCheckUrl().c_str());
    configuration->AddResult(usageData.c_str());
    configuration->Log("module", "level 2 line", 2);
    configuration->Log("module", "level 3 line", 3);
    return configuration->IsStarted();
}
