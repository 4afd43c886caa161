// The main frame's window timers, all on the user-interface thread.
#include "mainframe/MainFrame.h"

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "editing/ProjectSaver.h"
#include "gui/core/Timers.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/DiscServices.h"
#include "listeners/ExportServices.h"
#include "listeners/MusicServices.h"
#include "listeners/TransportServices.h"
#include "listeners/TvRecorderServices.h"
#include "shell/ReaderPoolOverview.h"
#include "platform/win32/Time.h"
#include "shell/SaveSampleBase.h"
#include "views/RangeMouse.h"

void CMainFrame::OnTimer(UINT_PTR id)
{
    TransportServices& transport = GetTransportServices();
    transport.ShuttleButtonsTimerStep();
    if (id == kPreviewTimer) {
        transport.MonitorPreviewStep();
        return;
    }
    // A drag past a view's edge scrolls it on every tick.
    AutoScrollTick();
    if (id == kNewsTimer)
        SynchroniseNewsOnce();
    RunTimerWork();
    if (id == kScheduleTimer)
        CheckRecordingSchedule();
    Default();
}

void CMainFrame::RunTimerWork()
{
    const DWORD now = timeGetTime();
    // Between the device's buffers the display follows what is heard.
    if (IsPlaying(nullptr, 0))
        if (ProjektInfo* playing = GetPlayingProject()) {
            PrepCacheFrame(GetPlayUnitFor(playing));
            // The developer's pool view follows the readers the preparation moved.
            RefreshReaderPoolOverview();
            GetMusicServices().UpdateSmartPreviewRange(GetPlayPosition(playing));
        }
    RunDueBackup(now);
    if (m_applicationActive)
        m_menuBar.TrackMenuBar();
}

void CMainFrame::RunDueBackup(DWORD now)
{
    if (IsPlaying(nullptr, 0) || GetAudioEngineServices().IsAudioRecordingRunning() ||
        GetDiscServices().IsDiscMakerBusy())
        return;
    // Unsigned, so the tick count's wrap still gives the elapsed time.
    if (now - m_lastBackupTime <= DWORD(SaveSampleBase.AutoSaveInterval) * 60000u)
        return;
    m_lastBackupTime = now;
    AutoSaveDiscProject();
}

void CMainFrame::CheckRecordingSchedule()
{
    TvRecorderServices& recorder = GetTvRecorderServices();
    int64_t start = 0, end = 0;
    if (recorder.GetRecorderWindow() || GetExportServices().IsExportRunning() || GetDiscServices().IsDiscMakerBusy() ||
        !recorder.GetFirstScheduledRecording(&start, &end))
        return;
    const int64_t now = GetWallClockSeconds();
    if (end <= now || start >= now + 60)
        return;
    KillTimer(kScheduleTimer);
    recorder.SwitchToRecorderMode();
    SetTimer(kScheduleTimer, 300);
}
