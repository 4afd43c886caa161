// The recorder's side of its controls container and transport bars: the
// container along the window's foot, the bar of the current page, and what
// the bars ask of the recorder (sound, the status bar's speed, jumps).
#include "tvrecorder/Recorder.h"

#include "tvrecorder/ExtRecCtrl.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/VCRContainerBottomBar.h"
#include "tvrecorder/VCRControlsContainer.h"
#include "tvrecorder/VideoRecorderBottomBar.h"
#include "tvrecorder/MixerVolumeDlg.h"

#include "audio/Playback.h"
#include "core/Logger.h"
#include "listeners/DiscServices.h"
#include "listeners/TvRecorderServices.h"
#include "model/Markers.h"
#include "model/records/ModelRecords.h"
#include "platform/user/Window.h"
#include "shell/SaveSampleBase.h"
#include "views/RangeCursor.h"

#include <algorithm>
#include <cstdio>

void CRecorder::AttachBottomBar(CVideoRecorderBottomBar* bar)
{
    // A null bar detaches the old one, and ForwardBarKey then has no transport bar to fall back
    // on.
    m_pBottomBar = bar;
    if (bar)
        bar->SetRecorder(this);
}

void CRecorder::AddRemoteSubDialog(CWnd* dialog)
{
    // The list holds each dialog once, and null is ignored, so a dialog may register repeatedly.
    if (dialog && std::find(m_RemoteSubDialogs.begin(), m_RemoteSubDialogs.end(), dialog) == m_RemoteSubDialogs.end())
        m_RemoteSubDialogs.push_back(dialog);
}

void CRecorder::RemoveRemoteSubDialog(CWnd* dialog)
{
    m_RemoteSubDialogs.erase(std::remove(m_RemoteSubDialogs.begin(), m_RemoteSubDialogs.end(), dialog),
                             m_RemoteSubDialogs.end());
    InvalidateRemoteNavigation();
}

bool CRecorder::ForwardBarKey(UINT message, WPARAM key)
{
    // A current media bar's answer is final: a key it declines does not go on to the transport
    // bar.
    if (CVCRContainerBottomBar* media = MediaBar())
        return media->OnSpaceKey(message, key);
    return m_pBottomBar && m_pBottomBar->OnKeyMessage(message, key);
}

bool CRecorder::IsPlaybackState() const
{
    const int32_t state = RecorderState();
    return state == VRS_PLAYBACK || state == VRS_MEDIACENTER;
}

int CRecorder::SetTwinButtons(CWnd* dialog, UINT a, UINT b, WPARAM state)
{
    const HWND owner = dialog ? dialog->GetSafeHwnd() : nullptr;
    const HWND first = owner ? ::GetDlgItem(owner, int(a)) : nullptr;
    const HWND second = owner ? ::GetDlgItem(owner, int(b)) : nullptr;
    // Both buttons must exist, or neither is touched and the remembered focus stays as it was.
    if (!first || !second)
        return 0;
    // BST_UNCHECKED shows button a and hides b; another state shows b and hides a. Button a
    // receives the state itself while b is set unchecked, so a's check mark holds the pair's state
    // even while a is hidden.
    const bool unchecked = state == BST_UNCHECKED;
    ::ShowWindow(first, unchecked ? SW_SHOW : SW_HIDE);
    ::EnableWindow(first, unchecked);
    ::SendMessage(first, BM_SETCHECK, state, 0);
    ::ShowWindow(second, unchecked ? SW_HIDE : SW_SHOW);
    ::EnableWindow(second, !unchecked);
    ::SendMessage(second, BM_SETCHECK, BST_UNCHECKED, 0);
    // The remote focus goes over to the twin that shows instead of its button.
    const HWND shown = unchecked ? first : second;
    const UINT hidden = unchecked ? b : a;
    if (m_nLastRemoteFocusId == int(hidden)) {
        ::SetFocus(shown);
        // The id is read back from the window that really has the focus, since SetFocus can fail.
        m_nLastRemoteFocusId = ::GetDlgCtrlID(::GetFocus());
    }
    return 1;
}

bool CRecorder::IsCurrentChannelRadio()
{
    CHANNEL_LIST_ENTRY* channel = ChannelStore().GetCurrentChannel();
    return channel && (channel->flags & CHANNEL_FLAG_RADIO);
}

void CRecorder::ShowSpeedText(double speed)
{
    char text[32] = {};
    // A speed of 0 leaves the text empty, which replaces an earlier speed in the status bar. A
    // speed of 16 gives "16 X", and 2 is padded to " 2 X".
    if (speed != 0)
        std::snprintf(text, sizeof text, "%2.0f X", speed);
    m_speedText = text;
    ShowTimedStatusText(m_speedText);
}

int32_t CRecorder::JumpPlayback(int steps, int32_t position)
{
    ProjektInfo* project = RecorderState() == VRS_RECORD_TIMESHIFT ? m_RecordVIP : m_pPlaybackProject;
    if (!project)
        return position;
    // A project without a positive rate is counted at 44100 samples per second, so a jump still
    // moves.
    const int64_t rate = project->pi_Periods > 0 ? project->pi_Periods : 44100;
    const int64_t length = GrowingLength(project);
    // The target is worked out in 64 bits and held between 0 and the length: one step back from
    // position 0 stays at 0, and a step past the end lands on the end.
    const int64_t target = std::clamp<int64_t>(int64_t(position) + steps * kJumpSeconds * rate, 0,
                                               std::max<int64_t>(length, 0));
    SetPlayCursorPosition(project, int32_t(target), false);
    return int32_t(target);
}

int64_t CRecorder::GrowingLength(ProjektInfo* project)
{
    if (!project)
        return 0;
    // A running timeshift recording is brought up to date first, so that a jump can reach what was
    // recorded since the last update.
    if (project == m_RecordVIP && RecorderState() == VRS_RECORD_TIMESHIFT)
        UpdateGrowingProjectPosition(project);
    return project->pi_Size;
}

bool CRecorder::IsGuideOpen() const { return GetTvRecorderServices().IsEpgDialogWindowOpen(); }

void CRecorder::OnBarSlider(int perMille)
{
    ProjektInfo* project = RecorderState() == VRS_RECORD_TIMESHIFT ? m_RecordVIP : m_pPlaybackProject;
    if (!project || project->pi_Size <= 0)
        return;
    // The product needs 64 bits: a size of 100,000,000 at 500 per mille passes through
    // 50,000,000,000 before the division brings it to 50,000,000.
    SetPlayCursorPosition(project, int32_t(int64_t(project->pi_Size) * std::clamp(perMille, 0, 1000) / 1000), false);
}

void CRecorder::KeepControlsShown()
{
    if (!IsFullScreen() || !m_bControlsTimerRunning)
        return;
    // The flag is cleared together with the timer, so further calls return early until the timer
    // is started again.
    KillTimer(ID_RECORDER_HIDE_CONTROLS_TIMER);
    m_bControlsTimerRunning = false;
}

void CRecorder::ShowVolumePopup(POINT corner) { ShowRecorderVolumePopup(this, corner.x, corner.y, 0, true); }

void CRecorder::SaveCurrentDiscProject() { GetDiscServices().SaveCurrentDiscProject(); }

void CRecorder::CheckRecordingGap()
{
    if (CExtRecCtrl* list = GetScheduledRecordings())
        list->CheckRecordingGap();
}
