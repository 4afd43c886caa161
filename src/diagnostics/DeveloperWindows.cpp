/*
 * Connects the developer windows to the rest of the program through callbacks, and opens or closes
 * windows at its start and exit. Installing fills the logging hook and entries of two service
 * tables; removing sets those same entries back to null. Which windows open at the start depends
 * on the status kept in the debug windows' ini file.
 */
#include "diagnostics/DeveloperWindows.h"

#include "core/LogChannels.h"
#include "core/PerformanceTimers.h"
#include "diagnostics/DebugDialog.h"
#include "diagnostics/FrameCacheDebugDialog.h"
#include "diagnostics/LoggerControlDialog.h"
#include "diagnostics/PerformanceDialog.h"
#include "diagnostics/VIPObjectsListDialog.h"
#include "listeners/ProgramNotify.h"
#include "video/VideoEngineFlags.h"
#include "ResourceIds.h"
#include "core/DiagnosticsServices.h"
#include "listeners/PictureServices.h"

void InstallDeveloperWindows()
{
    SetLoggingConsoleDialog(RunLoggingConsoleDialog);
    DiagnosticsServices& s = GetDiagnosticsServices();
    s.IsObjectsListWindowOpen = IsVIPObjectsListOpen;
    s.RefreshObjectsListObject = SelectObjectInInspector;
    s.RefreshObjectsListMarker = SelectMarkerInInspector;
    s.TimerCreated = PostCreatedTimerToMonitor;
    s.Close = CloseOpenPerformanceMonitor;
    GetPictureServices().ShowFrameCacheDebugWindow = ShowFrameCacheDebugWindow;
    // Has no counterpart in RemoveDeveloperWindows, which only clears callbacks.
    LoadVideoEngineFlags();
}

void RemoveDeveloperWindows()
{
    SetLoggingConsoleDialog(nullptr);
    DiagnosticsServices& s = GetDiagnosticsServices();
    s.IsObjectsListWindowOpen = nullptr;
    s.RefreshObjectsListObject = nullptr;
    s.RefreshObjectsListMarker = nullptr;
    s.TimerCreated = nullptr;
    s.Close = nullptr;
    GetPictureServices().ShowFrameCacheDebugWindow = nullptr;
}

void OpenDeveloperWindowsAtStart()
{
    RegisterPermanentTimers();
    if (!IsDebugDialogOff(IDD_FRAME_CACHE_DEBUG))
        ShowFrameCacheDebugWindow();
    // The call is a toggle, so it is made only while no monitor is open.
    if (!IsDebugDialogOff(IDD_PERFORMANCE_MONITOR) && !IsPerformanceDialogOpen())
        TogglePerformanceDialog(nullptr);
    if (!IsDebugDialogOff(IDD_VIP_OBJECTS_LIST))
        ShowVIPObjectsListDialog(nullptr);
}

void CloseDeveloperWindowsAtExit()
{
    if (CVIPObjectsListDialog* inspector = GetVIPObjectsListDialog())
        inspector->DestroyWindow();
    // Destroying the window directly bypasses OnOK, so its status is stored as 1 and it opens
    // again at the next start.
    if (CFrameCacheDebugDlg* frameCache = GetFrameCacheDebugDialog())
        frameCache->DestroyWindow();
    FreePerformanceTimers();
}
