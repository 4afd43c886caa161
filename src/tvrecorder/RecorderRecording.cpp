// The recorder's recordings: the record button, the start and stop of a
// capture of the recorder's device and the movie project each recording
// becomes, saved beside its files.
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderStatusTexts.h"
#include "tvrecorder/VideoRecorderBottomBar.h"
#include "tvrecorder/VCRStatusBar.h"
#include "projectfiles/VideoDescription.h"
#include "pictures/VideoFrame.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "tvrecorder/ProgrammeGuideData.h"
#include "tvrecorder/RecorderProjectData.h"
#include "tvrecorder/CutCommercial.h"
#include "tvrecorder/RecordNameDialog.h"

#include "tvrecorder/RecorderState.h"
#include "tvrecorder/EPGDlg.h"
#include "tvrecorder/MediaCentreHelpers.h"
#include "tvrecorder/ExtRecCtrl.h"
#include "tvrecorder/RecorderWindows.h"
#include "tvrecorder/EPGRecordDialogs.h"
#include "audio/ShellServices.h"

#include "capture/RecordItem.h"
#include "core/SpecialFolders.h"
#include "core/TextFormat.h"
#include "core/LogChannels.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/SectionScope.h"
#include "core/UiSink.h"
#include "editing/AddFile.h"
#include "model/ObjectMoves.h"
#include "model/Projekt.h"
#include "model/SmallRecords.h"
#include "model/Undo.h"
#include "platform/user/Timer.h"
#include "platform/win32/Time.h"
#include "shell/NewProjectDocument.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"
#include "shell/UsageCounters.h"
#include "shell/WorkFolders.h"
#include "tvcapture/DirectShowController.h"
#include "video/ReaderFrames.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>

namespace {

// The capture mode word of a normal recording; 0x1 adds the preview while
// the device's FLAGS ask for it and the user has not switched it off.
constexpr uint32_t kCaptureWordNormal = 0x86, kCapturePreviewBit = 0x1, kCaptureWordTimeshift = 0x184;
constexpr uint32_t kRecorderObjectFlag = 0x4000000;
// The head of a recording copied aside before it is imported, when asked.
constexpr std::streamsize kHeaderBackupBytes = 1'000'000;
constexpr UINT IDS_SCHEDULED_WITHIN_FIVE_MINUTES = 186, IDS_YES = 1638, IDS_NO = 1940, IDS_OK = 2719,
               IDS_EARLIER_RECORDINGS_REMOVED = 5398, IDS_NO_CHANNEL_CHOSEN = 7349, IDS_DEVICE_LOST = 3330,
               IDS_RADIO_NOT_BURNT = 7329;
// A manual recording this close to a scheduled start may take the start away.
constexpr int64_t kScheduledStartWarningSeconds = 5 * 60;

std::string RecorderNow(const char* format)
{
    const std::time_t now = std::time_t(GetWallClockSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char text[128] = {};
    std::strftime(text, sizeof text, format, &local);
    return text;
}

void CopyFileHead(const std::string& path, const char* extension)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::string head(size_t(kHeaderBackupBytes), '\0');
    in.read(head.data(), kHeaderBackupBytes);
    head.resize(size_t(in.gcount()));
    std::ofstream(std::filesystem::path(path).replace_extension(extension), std::ios::binary) << head;
}

std::string RecordingFolder()
{
    std::string folder;
    if (FAILED(GetPathSettingStr(kWorkFolderTvRecords, nullptr, &folder, 0)) || folder.empty())
        GetPathSettingStr(kWorkFolderCapture, nullptr, &folder, 0);
    return folder;
}

} // namespace

void MarkRecorderProject(ProjektInfo* project)
{
    if (!project)
        return;
    project->pi_Flags |= kRecorderProjectFlag;
    if (project->pi_Kind != PROJEKT_KIND_VIP)
        return;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track)) {
            object->ple_Flags |= kRecorderObjectFlag;
            if (object->ple_PI)
                object->ple_PI->pi_Flags |= kRecorderProjectFlag;
        }
}

void SetProjectAspectRatio(ProjektInfo* project, double ratio)
{
    SampleInfo* track = project && ratio >= 0.1 && ratio <= 10.0 ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList)
                                                                 : nullptr;
    if (!track)
        return;
    for (PlayListEntry* object : ObjectsOf(track))
        if (object->ple_PI)
            object->ple_PI->pi_AspectRatio = ratio;
    project->pi_AspectRatio = ratio;
}

void ShiftProjectStartBack(ProjektInfo* project)
{
    PlayListEntry* object = FindFirstVideoObject(project);
    if (object)
        ResizeObjectStart(project, -2 * project->pi_Periods, object, MOA_NO_GROUP);
}

void CRecorder::StartRecording(bool timeshift)
{
    if (IsRecordingActive()) {
        StopCapture(false);
        return;
    }
    // A manual recording is named after its start in the recording folder.
    const std::string title = std::filesystem::path(NextFileName()).filename().string();
    SetNextFileName((std::filesystem::path(RecordingFolder()) / title).string());
    const RecordItem* next = ScheduledItem();
    if (GetScheduledRecordings() && next && next->start != 0 &&
        int64_t(next->start) < GetWallClockSeconds() + kScheduledStartWarningSeconds &&
        AskTwoButtonsId(IDS_SCHEDULED_WITHIN_FIVE_MINUTES, IDS_YES, IDS_NO) != 1)
        return;
    if (!ChannelStore().GetCurrentChannel()) {
        ShowFlexMessageKeyed(LoadResStringDefault(IDS_NO_CHANNEL_CHOSEN, ""), IDS_OK, true, "Recorder",
                             IDS_NO_CHANNEL_CHOSEN, this, MB_ICONINFORMATION);
        return;
    }
    ClearNextRecord();
    if (m_RecordVIP)
        ShowFlexMessageKeyed(LoadResStringDefault(IDS_EARLIER_RECORDINGS_REMOVED, ""), IDS_OK, true, "Recorder",
                             IDS_EARLIER_RECORDINGS_REMOVED, this, MB_ICONINFORMATION);
    StartCapture(timeshift);
}

void CRecorder::StartCapture(bool timeshift)
{
    // The recording before may still wait for its writer: it is finished
    // first, or it would never become its project.
    if (IsDigitalStopPending())
        FinishCapture();
    m_bCaptureStartFailed = m_bStopPending = m_bTimeshiftFailed = false;
    if (m_pBottomBar)
        m_pBottomBar->ResetLevelMeter();
    {
        CSectionScope lock(&m_CaptureLock, __FILE__, __LINE__, 0);
        CVideoRecorderWorkerWindow notice(GetRecorderPreviewMonitor());
        // The timer list's guide updates would retune a digital tuner under the
        // recording, and the channel list would switch the channel away.
        if (IsDVBDevice())
            if (CEPGDlg* guide = GetProgrammeGuideDialog(); guide && guide->GetSafeHwnd())
                guide->CloseList();
        ChannelStore().CloseDialog();
        // The recording takes the input level the user set last.
        SetRecVolume(0);
        LogPrintf(1, "****************************** Capture Start (%s)\n", RecorderNow("%A-%B-%d-%Y").c_str());
        const bool preview = (GetCaptureEngineSettings().flags & 0x4) &&
                             ReadProgramIniInt("Special", "DontShowVideoPreviewVCR", 0) == 0;
        const uint32_t word = timeshift ? kCaptureWordTimeshift
                                        : kCaptureWordNormal | (preview ? kCapturePreviewBit : 0);
        if (timeshift)
            ShareTimeshiftWriter(true);
        if (CCaptureEngine::StartRecording(word) == S_OK) {
            if (timeshift) {
                m_nCaptureStartTime = m_nTimeshiftStartTime = GetUserClockTime();
                m_nTimeshiftOpenAttempts = 0;
            }
            // The live picture lets go of the buffer the recording replaced;
            // with a preview it waits for the recording's and shows what is
            // recorded.
            if (!timeshift && IsDVBDevice()) {
                CloseRecorderDigitalLive(false);
                if (preview)
                    RestartLiveBuffering();
            }
            SetRecorderState(timeshift ? VRS_RECORD_TIMESHIFT : VRS_RECORD);
            m_nAnalysedFrames = m_nOnlineAnalysedFrames = 0;
            if ((SaveSampleBase.VidRecFlags & VRF_DETECT_COMMERCIALS) && RecorderState() == VRS_RECORD_DIGITAL)
                m_CommercialAnalysis.Start(1, true);
        }
    }
    if (!IsRecordingActive()) {
        m_bCaptureStartFailed = true;
        StopCapture(false);
    }
}

void CRecorder::OnCaptureGraphEvent()
{
    if (!Controller() || Controller()->ProcessMediaEvents() != MEDIA_EVENTS_DEVICE_LOST)
        return;
    ShowMessageId(IDS_DEVICE_LOST, MB_OK);
    StopCapture(true);
    StartPreview(0);
}

int CRecorder::StopCapture(bool closing)
{
    if (!m_bStopPending && !ScheduledItem() && !IsRecordingActive())
        return 0;
    if (m_pBottomBar)
        m_pBottomBar->ResetLevelMeter();
    // The engine lets its record item go when it stops; the list is told of its times afterwards.
    if (const RecordItem* item = ScheduledItem())
        m_finishedStart = item->start, m_finishedEnd = item->end;
    m_bScheduledStop = ScheduledItem() && ScheduledItem()->end != 0 && m_nOneTouchMinutes == 0;
    if (!closing && !m_bStopPending && IsWatchingTimeshift()) {
        DeferTimeshiftStop();
        return 0;
    }
    ShareTimeshiftWriter(false);
    const bool digital = IsDVBDevice();
    // Held until the recording has become its project.
    EnterSection(&m_CaptureLock, __FILE__, __LINE__, 0);
    // The recording takes the picture shape the broadcast states (read while the stream still plays).
    if (digital) {
        m_dRecordAspectRatio = 4.0 / 3.0;
        if (!GetLiveStreamAspectRatio(RecorderState() == VRS_RECORD_TIMESHIFT ? m_RecordVIP : m_pDigitalLiveProject,
                                      &m_dRecordAspectRatio))
            m_dRecordAspectRatio = 0.0;
    }
    Stop(false);
    if (StatusBar())
        StatusBar()->SetStatusText("", VCR_STATUS_LEFT, 0); // the processor load goes with the capture
    const int32_t state = SampleBase ? SampleBase->sb_nVideoRecorderState : VRS_STOPPED;
    // A radio recording stays the sound file it is: no project is made of it.
    const CHANNEL_LIST_ENTRY* channel = ChannelStore().GetCurrentChannel();
    const bool radio = channel && (channel->flags & CHANNEL_FLAG_RADIO);
    if (!radio && IsRecordingState(state) && CurrentTake() && !CurrentTake()->PhysFiles().IsEmpty()) {
        // The timeshift project read the file while it grew: the recording's project reads it whole.
        CloseRecordVIP();
        bool first = true;
        for (POSITION p = CurrentTake()->PhysFiles().GetHeadPosition(); p;) {
            const std::string& path = CurrentTake()->PhysFiles().GetNext(p)->path;
            if (first)
                OpenRecordFileAsProject(path.c_str(), false);
            else if (m_RecordVIP)
                AddFileToArrangement(path.c_str(), path.c_str(), 0, 0x7fffffff, m_RecordVIP, 2, 1, 0, 0x800000, -1);
            first = false;
        }
        if (m_RecordVIP && digital)
            ShiftProjectStartBack(m_RecordVIP);
        if (m_RecordVIP)
            UpdateProjektEndAndRange(m_RecordVIP, true, false, false);
        StoreProgramInfoInRecording();
    }
    SetRecorderState(closing ? VRS_STOPPED : VRS_LIVE);
    if (const std::string rate = LastFrameRateStatusText(Controller() ? Controller()->MeasuredVideoFrameRate() : 0);
        !rate.empty())
        SetStatusText(rate, VCR_STATUS_MAIN, 0);
    // A digital tuner's writer ends its stream a moment after the stop: the
    // recording is finished once the live picture is back, or after a while.
    if (digital && !closing) {
        m_nDigitalStopTime = std::max<DWORD>(GetUserClockTime(), 1);
        return 0;
    }
    FinishCapture();
    return 0;
}

void CRecorder::FinishCapture()
{
    m_nDigitalStopTime = 0;
    // A recording that became no project (a radio recording stays its sound file) has no name to give.
    if (m_RecordVIP && !m_bScheduledStop && CurrentTake() && !CurrentTake()->PhysFiles().IsEmpty() &&
        !m_bTimeshiftFailed && (m_nOneTouchMinutes == 0 || !(SaveSampleBase.VidRecFlags & VRF_BURN_AFTER_RECORD)))
        AskRecordName();
    if (m_dRecordAspectRatio != 0.0)
        SetProjectAspectRatio(m_RecordVIP, std::exchange(m_dRecordAspectRatio, 0.0));
    if (m_CommercialAnalysis.IsRunning()) {
        m_nOnlineAnalysedFrames = m_nAnalysedFrames;
        FeedRecordedFramesToAnalysis();
        m_CommercialAnalysis.Stop();
        if (m_RecordVIP)
            m_CommercialAnalysis.SaveToProject(m_RecordVIP);
    }
    SaveRecordVIP(nullptr);
    if (m_bStopPending) {
        // The engine let the item armed meanwhile go with the capture: the next entry is armed again.
        m_bStopPending = false;
        NextRecord();
    } else {
        LogPrintf(1, "****************************** Capture Stop (%s)\n",
                  RecorderNow("%H:%M:%S - %A-%B-%d-%Y").c_str());
        FinishScheduledRecord();
    }
    ShowFreeSpace();
    UpdateStatus(false);
    LeaveSection(&m_CaptureLock, __FILE__, __LINE__, 0);
    if (m_RecordVIP) {
        SetPathSetting(kWorkFolderTvRecords, nullptr, m_RecordVIP->pi_DirName, 0);
        SetFocus();
        m_RecordProjects.push_back(m_RecordVIP);
    }
    m_RecordVIP = nullptr;
    m_bTimeshiftFailed = false;
    if (std::exchange(m_bCaptureStartFailed, false))
        return;
    if (IsBurnAfterRecord() && !IsScheduledStartWithinAMinute()) {
        SetBurnAfterRecord(false);
        if (!IsCurrentChannelRadio()) {
            ClosePlaybackProject();
            // The hand-over closes this window: it waits until the stop is done.
            PostMessage(RecorderDiscHandOverMessage());
            return;
        }
        const CHANNEL_LIST_ENTRY* channel = ChannelStore().GetCurrentChannel();
        char text[1024];
        std::snprintf(text, sizeof text, LoadResStringDefault(IDS_RADIO_NOT_BURNT, ""), channel ? channel->name : "");
        ShowFlexMessageKeyed(text, IDS_OK, true, "Recorder", IDS_RADIO_NOT_BURNT, this, MB_ICONINFORMATION);
    }
    // After the last recording of a night: the guide fetches the coming
    // programmes, and the computer may switch itself off.
    const RecordItem* item = ScheduledItem();
    if (!m_bNoFollowUp && (!item || item->start == 0)) {
        const int32_t mode = SaveSampleBase.SuspendMode;
        if (m_pBottomBar && (mode & (SUSPEND_EPG_VIA_DVB | SUSPEND_EPG_VIA_INTERNET)))
            m_pBottomBar->SendMessage(WM_COMMAND, IDC_VCRBAR_PROGRAMME);
        if (mode & SUSPEND_SHUTDOWN_AFTER_LAST) {
            GetShellServices().RunAutoShutdown();
            return;
        }
    }
    m_bNoFollowUp = false;
}

bool CRecorder::IsScheduledStartWithinAMinute() const
{
    const RecordItem* item = ScheduledItem();
    return item && item->start != 0 && int64_t(item->start) <= GetWallClockSeconds() + 60;
}

bool CRecorder::OpenRecordFileAsProject(const char* path, bool timeshift)
{
    if (!path)
        return false;
    CloseRecordVIP();
    m_RecordVIP = CreateNewProjektDocument(nullptr, 4, nullptr);
    if (!m_RecordVIP)
        return false;
    if (SaveSampleBase.VidRecFlags & VRF_RECORD_TO_CAPTURE_FOLDER)
        m_RecordVIP->pi_Flags |= kRecordToCaptureFolderFlag;
    const bool backup = ReadProgramIniInt("Video", "BackupMPGHeaderBeforeDP4Patch", 0) != 0;
    if (backup)
        CopyFileHead(path, ".mpo");
    PlayListEntry* object = AddFileToArrangement(path, path, 0, 0, m_RecordVIP, timeshift ? 8 : 10, 1, 0,
                                                 timeshift ? 0x800000 : 0x800001, -1);
    if (backup)
        CopyFileHead(path, ".mpp");
    SetFocus();
    if (!object)
        return false;
    UpdateProjektEndAndRange(m_RecordVIP, true, false, false);
    return true;
}

std::string CRecorder::CurrentRecordFile() const
{
    if (CurrentTake() && !CurrentTake()->PhysFiles().IsEmpty())
        return CurrentTake()->PhysFiles().GetHead()->path;
    return NextFileName();
}

void CRecorder::AskRecordName()
{
    CVideoRecorderRecordName dialog(this);
    dialog.m_pRecorder = this;
    if (dialog.DoModal() == RECORD_NAME_DELETED)
        SaveSampleBase.VidRecFlags &= ~VRF_BURN_AFTER_RECORD;
}

int CRecorder::SaveRecordVIP(const char* name)
{
    if (!m_RecordVIP)
        return 0;
    LogPrintf(MediaCenterLogChannel().GetLevel(),
              "MediaCenter (): CheckPIAspectRatio (m_RecordVIP) before SaveRecordVIP\n");
    m_bSavingRecordVIP = true;
    CheckPIAspectRatio(m_RecordVIP);
    if (!m_RecordVIP->pi_UserNamed) {
        std::filesystem::path source;
        if (CurrentTake() && !CurrentTake()->PhysFiles().IsEmpty())
            source = CurrentTake()->PhysFiles().GetHead()->path;
        else
            source = NextFileName();
        const std::string title = name ? std::string(name) : source.stem().string();
        StrCopySafe(m_RecordVIP->pi_DirName, source.parent_path().string().c_str(), sizeof m_RecordVIP->pi_DirName);
        RenameProjekt(m_RecordVIP, (title + ".MVM").c_str());
        m_RecordVIP->pi_UserNamed = 1;
        if (m_RecordVIP->pi_Flags & kRecordToCaptureFolderFlag)
            CCRMSession::CountUse("ProjektOrdnerVCR", "MODULES", 0, 1, 1);
    }
    MarkRecorderProject(m_RecordVIP);
    for (SampleInfo* track : TracksOf(m_RecordVIP)) {
        for (PlayListEntry* object : ObjectsOf(track))
            object->ple_Volume = 0xffff;
        break;
    }
    // The saved state is the one an undo comes back to.
    CreateUndoProjekt(m_RecordVIP);
    const bool saved = SaveProjekt(m_RecordVIP);
    SetProjektChangeCount(m_RecordVIP, 0);
    LogPrintf(MediaCenterLogChannel().GetLevel(),
              "MediaCenter (): CheckPIAspectRatio (m_RecordVIP) after SaveRecordVIP\n");
    CheckPIAspectRatio(m_RecordVIP);
    m_bSavingRecordVIP = false;
    return saved ? 1 : 0;
}

void CRecorder::SetOneTouchRecord(UINT command)
{
    if (IsOneTouchRecord(command)) {
        m_nOneTouchMinutes = 0;
        m_bRecordToProgramEnd = false;
        return;
    }
    m_nOneTouchMinutes = int(command - (ID_ONE_TOUCH_FIRST - 1)) * 30;
    // The programme's end comes from the programme guide, which the
    // analog devices lack: its stored duration stands in.
    m_bRecordToProgramEnd = command == ID_ONE_TOUCH_TO_PROGRAMME_END;
}

bool CRecorder::IsOneTouchRecord(UINT command) const
{
    return int(command - (ID_ONE_TOUCH_FIRST - 1)) * 30 == m_nOneTouchMinutes;
}

int CRecorder::AnalyseFrameForCommercials(const BITMAPINFOHEADER* format, const BYTE* pixels, int32_t frame)
{
    if (!m_CommercialAnalysis.IsRunning())
        return 0;
    const bool analysed = m_CommercialAnalysis.AnalyseFrame(format, pixels, frame);
    if (analysed)
        m_nAnalysedFrames = std::max(m_nAnalysedFrames.load(), frame + 1);
    return analysed ? 1 : 0;
}

int ForwardFrameToRecorder(const BITMAPINFOHEADER* format, const BYTE* pixels, int32_t frame)
{
    CRecorder* recorder = GetRecorderWindow();
    return recorder ? recorder->AnalyseFrameForCommercials(format, pixels, frame) : 0;
}

bool IsRecorderCommercialAnalysisActive()
{
    const CRecorder* recorder = GetRecorderWindow();
    return recorder && recorder->IsCommercialAnalysisActive();
}

void CRecorder::FeedRecordedFramesToAnalysis()
{
    if (!m_RecordVIP)
        return;
    // The recording's objects in a row, their frames counted from its start.
    int32_t first = 0;
    for (SampleInfo* track : TracksOf(m_RecordVIP)) {
        bool video = false;
        for (PlayListEntry* object : ObjectsOf(track)) {
            if (!IsRecordingVideoObject(object))
                continue;
            video = true;
            ProjektInfo* wave = object->ple_PI;
            const auto frames = int32_t(std::lround(ProjektSamplesToFrames(wave, GetProjektEnd(wave, false))));
            for (int32_t n = std::max(0, m_nAnalysedFrames - first); n < frames; ++n) {
                const auto source = int32_t(std::lround(FramesToSamples(wave, n)));
                if (IZQVideoFrame* frame = RenderSourceFrame(source, wave)) {
                    AnalyseFrameForCommercials(frame->GetFormat(), frame->GetBits(), first + n);
                    frame->Release();
                }
            }
            first += frames;
        }
        if (video)
            break;
    }
}

void CRecorder::StoreProgramInfoInRecording()
{
    const RecordItem* item = ScheduledItem();
    if (!m_RecordVIP || !item)
        return;
    const CTime start(int64_t(item->start));
    const CTime end(item->end ? int64_t(item->end) : GetWallClockSeconds());
    TZQEvent event;
    if (CZQEPG* guide = CZQEPG::Current())
        if (EventListEntry* best = guide->FindBestOverlap(0, start, end); best && best->pEvent)
            event = *best->pEvent;
    std::string channel = "...";
    if (CHANNEL_LIST_ENTRY* current = ChannelStore().GetCurrentDevice() ? ChannelStore().GetCurrentChannel() : nullptr)
        channel = current->name;
    for (SampleInfo* track : TracksOf(m_RecordVIP))
        for (PlayListEntry* object : ObjectsOf(track))
            if (IsRecordingVideoObject(object)) {
                SetProjektEpgInfo(object->ple_PI, event, channel.c_str());
                static_cast<void>(WriteVideoDescriptionFile(object->ple_PI, nullptr, nullptr));
            }
}
