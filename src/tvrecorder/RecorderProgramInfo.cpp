// The programme information of the tuned digital channel: the guide's
// worker is started on the channel, its running event read once complete
// and shown, the background request of the schedule watched, and the
// broadcast time awaited when the clock follows it.
#include "tvrecorder/Recorder.h"

#include "tvrecorder/VCRStatusBar.h"

#include "tvrecorder/RecorderState.h"

#include "core/Logger.h"
#include "core/Messages.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/BDACaptureCtrl.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/EPGInterface.h"

namespace {

constexpr UINT IDS_EPG_UPDATED = 5679, IDS_CLOCK_UPDATED = 5682, IDS_STEREO = 8233, IDS_DOLBY_20 = 8234,
               IDS_DOLBY_21 = 8235, IDS_DOLBY_51 = 8236;

// The sound a channel's AC3 stream carries, by its channel count; empty for
// a count no text names.
std::string DolbyText(int channels)
{
    switch (channels) {
    case 2: return LoadResStringDefault(IDS_DOLBY_20, "Dolby 2.0");
    case 3: return LoadResStringDefault(IDS_DOLBY_21, "Dolby 2.1");
    case 6: return LoadResStringDefault(IDS_DOLBY_51, "Dolby 5.1");
    default: return {};
    }
}

} // namespace

CEPGInterface* CRecorder::ProgrammeGuide() const
{
    void* guide = nullptr;
    if (!Controller() || !Controller()->GetEPGInterface(&guide))
        return nullptr;
    return static_cast<CEPGInterface*>(guide);
}

// The window has no status bar of its own yet: its texts go to the trace.
void CRecorder::ShowTimedStatusText(const std::string& text)
{
    TracePrintf("status: %s\n", text.c_str());
    SetStatusText(text, VCR_STATUS_MAIN, VCR_STATUS_TIMED);
}

void CRecorder::RefreshProgramInfo(bool force)
{
    KillTimer(ID_RECORDER_PROGRAM_INFO_TIMER);
    KillTimer(ID_RECORDER_BROADCAST_TIME_TIMER);
    if (!force && RecorderState() != VRS_LIVE_DIGITAL)
        return;
    m_strProgramText.clear();
    if (CEPGInterface* guide = ProgrammeGuide(); guide && guide->StartEventThread()) {
        SetTimer(ID_RECORDER_PROGRAM_INFO_TIMER, kProgramInfoFirstMs);
        TracePrintf("Timer gesetzt !\n");
    }
    if (SaveSampleBase.VidRecFlags & VRF_SYNC_SYSTEM_TIME)
        SetTimer(ID_RECORDER_BROADCAST_TIME_TIMER, kBroadcastTimePollMs);
}

void CRecorder::CheckCurrentEPGInfo()
{
    CEPGInterface* guide = ProgrammeGuide();
    if (!guide)
        return;
    if (!guide->IsCurrentEventComplete()) {
        SetTimer(ID_RECORDER_PROGRAM_INFO_TIMER, kProgramInfoRetryMs);
        TracePrintf("Current Program Info not Complete !\n");
        return;
    }
    m_strProgramText.clear();
    guide->SetFirstEvent();
    m_CurrentProgram = TZQEvent{};
    // A channel that sent no event has no programme to name.
    if (guide->GetNextCurrentEvent(&m_CurrentProgram)) {
        m_strProgramText = m_CurrentProgram.tStart.Format("%H:%M") + " - " + m_CurrentProgram.Text(2) + " ... ";
        m_strProgramText += " (" + ProgramSoundText() + ")";
        ShowTimedStatusText(m_strProgramText);
    }
    const bool background = (SaveSampleBase.VidRecFlags & VRF_DVB_REQUEST_EPG_DATA_IN_BACKGROUND) != 0;
    TracePrintf(
        "CRecorder::CheckCurrentEPGInfo -> SaveSampleBase.ssb_nVidRecFlags & "
        "VRF_DVB_REQUEST_EPG_DATA_IN_BACKGROUND == %d\n",
        background ? 1 : 0);
    if (background) {
        TracePrintf("SetTimer(WM_DVB_TIMER_BG_EPG_INFO_SCHEDULED,500,NULL);\n");
        SetTimer(ID_RECORDER_SCHEDULE_REQUEST_TIMER, kScheduleRequestPollMs);
    } else {
        ArmTuningGuard(false, kTuningGuardMs, kTuningGuardPollMs);
    }
}

std::string CRecorder::ProgramSoundText()
{
    std::string sound = LoadResStringDefault(IDS_STEREO, "Stereo");
    const int channels = GetNumberOfAudioChannels(m_pDigitalLiveProject);
    auto* tuner = dynamic_cast<CBDACaptureCtrl*>(Controller());
    if (channels != 0 && (SaveSampleBase.VidRecFlags & VRF_AUDIO_CHANNEL_INFO) && IsDVBDevice() && tuner &&
        tuner->HasCurrentChannelAC3StreamSelected()) {
        if (std::string dolby = DolbyText(channels); !dolby.empty())
            sound = dolby;
    }
    return sound;
}

void CRecorder::OnBroadcastTimeTimer()
{
    CEPGInterface* guide = ProgrammeGuide();
    CTime broadcast;
    if (!guide || !guide->GetBroadcastTime(&broadcast) || IsRecordingActive())
        return;
    ShowTimedStatusText(LoadResStringDefault(IDS_CLOCK_UPDATED, "È stata aggiornato l'ora"));
    KillTimer(ID_RECORDER_BROADCAST_TIME_TIMER);
}

void CRecorder::OnScheduleRequestTimer()
{
    KillTimer(ID_RECORDER_SCHEDULE_REQUEST_TIMER);
    CEPGInterface* guide = ProgrammeGuide();
    if (!guide)
        return;
    char fromFile = 0;
    if (!guide->GetScheduledState(&fromFile))
        SetTimer(ID_RECORDER_SCHEDULE_REQUEST_TIMER, kScheduleRequestPollMs);
    else if (!fromFile)
        ShowTimedStatusText(LoadResStringDefault(IDS_EPG_UPDATED, "I dati EPG sono stati aggiornati"));
}
