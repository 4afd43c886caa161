// The main frame's video monitor commands: the picture sizes (the size
// table's rows, the selected object's own size, a typed size, the layout's
// size, the movie's size), the play-position display with its colours, the
// monitor's options and its place above the other windows.
#include "mainframe/MainFrameCommands.h"

#include "mainframe/MainFrameAccess.h"

#include "audio/Playback.h"
#include "audio/RequesterServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/TvRecorderServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "pictures/BitmapCache.h"
#include "platform/win32/MessageBoxCodes.h"
#include "shell/MonitorDisplaySettings.h"
#include "shell/RequesterQuestions.h"
#include "video/ObjectGeometry.h"
#include "video/VideoOutput.h"

namespace {

// The selected objects hold no video or picture to take the size of.
constexpr UINT IDS_NO_OBJECT_SIZE = 3964;
// FitVideoMonitorToProject: the project's own size, asking about one beyond the screen.
constexpr uint32_t kFitToProjectSize = 2;

struct TimeWindowCommand {
    UINT command;
    uint32_t bit;
};
constexpr TimeWindowCommand kTimeWindowCommands[] = {
    {ID_MONITOR_TIME_DISPLAY, kTimeWindowShown},
    {ID_MONITOR_TIME_WITHOUT_BAND, kTimeWindowWithoutBand},
};

uint32_t TimeWindowBitOf(UINT command)
{
    for (const TimeWindowCommand& entry : kTimeWindowCommands)
        if (entry.command == command)
            return entry.bit;
    return 0;
}

void RedrawMonitorPicture() { (void)DrawVideoAtPlayCursor(GetCurrentProject()); }

// The picture size the object brings: a video fitted to the movie's aspect,
// a picture turned as it is shown; none for any other object.
bool OriginalObjectSize(PlayListEntry* object, ProjektInfo* project, SIZE* size)
{
    if (!object)
        return false;
    const uint32_t media = ObjectMediaFlags(object);
    if (media & MF_VIDEO)
        *size = CorrectSizeForAspect(GetOriginalVideoSize(object), GetProjektAspectRatio(project));
    else if (media & MF_PICTURE)
        *size = SwapSizeForRotation(GetOriginalVideoSize(object), object->ple_PictureFlags);
    else
        return false;
    return size->cx > 0 && size->cy > 0;
}

} // namespace

void CMainFrameCommands::OnMonitorPresetSize(UINT id)
{
    SIZE size{};
    if (GetMonitorServices().LookupFormatSize(id, &size))
        GetMonitorServices().ResizeVideoMonitorTo(GetCurrentProject(), size.cx, size.cy);
}

void CMainFrameCommands::OnUpdateMonitorPresetSize(CCmdUI* item)
{
    MonitorServices& monitor = GetMonitorServices();
    SIZE size{};
    item->SetCheck(monitor.LookupFormatSize(item->m_nID, &size) && monitor.GetVideoMonitorWidth() == size.cx &&
                   monitor.GetVideoMonitorHeight() == size.cy);
}

void CMainFrameCommands::OnMonitorObjectSize()
{
    ProjektInfo* project = GetCurrentProject();
    SIZE size{};
    if (!OriginalObjectSize(FindFirstSelectedObject(project), project, &size)) {
        ShowMessageIdDirect(IDS_NO_OBJECT_SIZE, MB_OK, 0);
        return;
    }
    GetMonitorServices().ResizeVideoMonitorTo(project, size.cx, size.cy);
}

void CMainFrameCommands::OnMonitorTypedSize() { GetMonitorServices().AskVideoMonitorSize(GetCurrentProject()); }

void CMainFrameCommands::OnStandardMonitorSize()
{
    if (GetTvRecorderServices().IsRecorderMode())
        GetTvRecorderServices().ResetRecorderWindowPlacement();
    else
        GetMonitorServices().ResizeVideoMonitorToLayout();
}

void CMainFrameCommands::OnMonitorFitToProject()
{
    (void)GetMonitorServices().FitVideoMonitorToProject(GetCurrentProject(), kFitToProjectSize);
}

void CMainFrameCommands::OnMonitorTimeDisplay(UINT id)
{
    ToggleTimeWindowFlag(TimeWindowBitOf(id));
    RedrawMonitorPicture();
}

void CMainFrameCommands::OnUpdateMonitorTimeDisplay(CCmdUI* item)
{
    item->SetCheck((GetTimeWindowFlags() & TimeWindowBitOf(item->m_nID)) != 0);
}

void CMainFrameCommands::OnMonitorColour(UINT id)
{
    const TimeWindowColor which = id == ID_MONITOR_TEXT_COLOUR ? TimeWindowColor::Text : TimeWindowColor::Band;
    COLORREF chosen = 0;
    if (!GetRequesterServices().ChooseColor(GetTimeWindowColor(which), &chosen))
        return;
    SetTimeWindowColor(which, chosen);
    // Pictures already drawn with the old colour are made anew.
    FreeCachedBitmaps();
    RedrawMonitorPicture();
}

void CMainFrameCommands::OnMonitorTopmost()
{
    MonitorServices& monitor = GetMonitorServices();
    monitor.SetVideoMonitorTopmost(!monitor.IsVideoMonitorTopmost());
}

void CMainFrameCommands::OnUpdateMonitorTopmost(CCmdUI* item)
{
    MonitorServices& monitor = GetMonitorServices();
    item->SetCheck(monitor.HasVideoMonitor() && monitor.IsVideoMonitorTopmost());
}

// As the transport's full-screen button.
void CMainFrameCommands::OnMonitorFullScreen()
{
    MonitorServices& monitor = GetMonitorServices();
    if (monitor.HasVideoMonitor())
        monitor.SetMonitorFullScreen(!monitor.IsVideoMonitorLayoutFlagSet());
}

void CMainFrameCommands::OnUpdateMonitorFullScreen(CCmdUI* item)
{
    MonitorServices& monitor = GetMonitorServices();
    item->SetCheck(monitor.HasVideoMonitor() && monitor.IsVideoMonitorLayoutFlagSet());
}

void CMainFrameCommands::OnMonitorKeepAspect()
{
    ToggleMonitorOption(MonitorOption::KeepAspect);
    MonitorServices& monitor = GetMonitorServices();
    if (!monitor.HasVideoMonitor())
        return;
    monitor.QueryActiveVideoMode();
    if (!IsPlaying(nullptr, 0))
        RedrawMonitorPicture();
}

void CMainFrameCommands::OnMonitorFullScreenOption(UINT id)
{
    // In the recorder's full-screen view "Mostra comandi" shows or hides its control window.
    if (id == ID_MONITOR_SHOW_CONTROLS && GetTvRecorderServices().IsRecorderMode() &&
        GetTvRecorderServices().ToggleRecorderControls())
        return;
    ToggleMonitorOption(id == ID_MONITOR_SHOW_CONTROLS ? MonitorOption::ShowControls : MonitorOption::Stretch);
    GetMonitorServices().RearrangeVideoMonitor();
}

void CMainFrameCommands::OnUpdateMonitorOption(CCmdUI* item)
{
    if (item->m_nID == ID_MONITOR_SHOW_CONTROLS && GetTvRecorderServices().IsRecorderMode())
        if (const int shown = GetTvRecorderServices().GetRecorderControlsShown(); shown >= 0) {
            item->SetCheck(shown);
            return;
        }
    const MonitorOption option = item->m_nID == ID_MONITOR_KEEP_ASPECT     ? MonitorOption::KeepAspect
                                 : item->m_nID == ID_MONITOR_SHOW_CONTROLS ? MonitorOption::ShowControls
                                                                           : MonitorOption::Stretch;
    item->SetCheck(IsMonitorOptionSet(option));
}
