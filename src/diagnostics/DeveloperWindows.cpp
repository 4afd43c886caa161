#include "diagnostics/DeveloperWindows.h"

#include "core/LogChannels.h"
#include "core/PerformanceTimers.h"
#include "diagnostics/DebugDialog.h"
#include "diagnostics/LoggerControlDialog.h"
#include "diagnostics/PerformanceDialog.h"
#include "diagnostics/VIPObjectsListDialog.h"
#include "listeners/ProgramNotify.h"
#include "video/VideoEngineFlags.h"
#include "ResourceIds.h"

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

void OpenDeveloperWindowsAtStart()
{
    RegisterPermanentTimers();
    if (!IsDebugDialogOff(IDD_PERFORMANCE_MONITOR) && !IsPerformanceDialogOpen())
        TogglePerformanceDialog(nullptr);
    if (!IsDebugDialogOff(IDD_VIP_OBJECTS_LIST))
        ShowVIPObjectsListDialog(nullptr);
}

void CloseDeveloperWindowsAtExit()
{
    if (CVIPObjectsListDialog* inspector = GetVIPObjectsListDialog())
        inspector->DestroyWindow();
    FreePerformanceTimers();
}
