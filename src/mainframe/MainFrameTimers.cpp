// The main frame's window timers, all on the user-interface thread.
#include "mainframe/MainFrame.h"

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "listeners/MusicServices.h"
#include "listeners/TransportServices.h"
#include "shell/ReaderPoolOverview.h"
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
    Default();
}

void CMainFrame::RunTimerWork()
{
    // Between the device's buffers the display follows what is heard.
    if (IsPlaying(nullptr, 0))
        if (ProjektInfo* playing = GetPlayingProject()) {
            PrepCacheFrame(GetPlayUnitFor(playing));
            // The developer's pool view follows the readers the preparation moved.
            RefreshReaderPoolOverview();
            GetMusicServices().UpdateSmartPreviewRange(GetPlayPosition(playing));
        }
    if (m_applicationActive)
        m_menuBar.TrackMenuBar();
}
