#include "diagnostics/DeveloperWindows.h"

#include "core/LogChannels.h"
#include "diagnostics/LoggerControlDialog.h"
#include "diagnostics/VIPObjectsListDialog.h"
#include "listeners/ProgramNotify.h"
#include "video/VideoEngineFlags.h"

void InstallDeveloperWindows()
{
    SetLoggingConsoleDialog(RunLoggingConsoleDialog);
    ProgramListenerServices& s = GetProgramListenerServices();
    s.IsObjectsListWindowOpen = IsVIPObjectsListOpen;
    s.RefreshObjectsListObject = SelectObjectInInspector;
    s.RefreshObjectsListMarker = SelectMarkerInInspector;
    LoadVideoEngineFlags();
}

void RemoveDeveloperWindows()
{
    SetLoggingConsoleDialog(nullptr);
    ProgramListenerServices& s = GetProgramListenerServices();
    s.IsObjectsListWindowOpen = nullptr;
    s.RefreshObjectsListObject = nullptr;
    s.RefreshObjectsListMarker = nullptr;
}
