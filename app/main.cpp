#include "core/Logger.h"
#include "core/ProgramVersion.h"
#include "export/ModuleHost.h"
#include "platform/win32/VersionInfo.h"
#include "shell/PlayFromCommandLine.h"
#include "shell/ProgramServices.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const VersionBlock& version = GetProgramVersionBlock();
    LoadGlobalLoggerSettings();
    const std::string productVersion = GetProductVersion();
    LogPrintfAlways("%s (V%s) started", version.internalName, productVersion.c_str());

    char logFile[260] = {};
    GetGlobalLogFile(logFile, sizeof logFile);
    std::printf("%s %s: log in %s\n", version.productName, productVersion.c_str(), logFile);

    if (!InstallProgramServices()) {
        LogPrintfAlways("start-up failed: the audio engine or the import controller could not start");
        CloseGlobalLogger();
        return 1;
    }
    // A project or media file on the command line is played to its end.
    const int result = argc > 1 ? PlayFileToTheEnd(argv[1]) : 0;
    RemoveProgramServices();
    // The module libraries are handed back their host and unloaded last.
    (void)FreeDllPool();

    CloseGlobalLogger();
    return result;
}
