// The recorder's scheduler: the first scheduled recording armed as the
// engine's record item, watched every 300 ms, started shortly before its
// time and stopped once its end has passed; while a capture runs the same
// tick watches the free disk space and the six-hour limit and shows the
// processor load.
#include "tvrecorder/Recorder.h"
#include "tvrecorder/EPGDlg.h"
#include "tvrecorder/EPGOverView.h"
#include "tvrecorder/VideoRecorderBottomBar.h"
#include "tvrecorder/VCRControlsContainer.h"
#include "tvrecorder/VCRStartScreens.h"
#include "tvrecorder/VCRStatusBar.h"

#include "tvrecorder/ExtRecCtrl.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/RecorderStatusTexts.h"

#include "audio/Playback.h"
#include "capture/RecordItem.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/UiSink.h"
#include "editing/AddFile.h"
#include "export/MpegMuxExport.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "platform/user/Timer.h"
#include "platform/win32/Time.h"
#include "tvcapture/DirectShowController.h"
#include "core/SpecialFolders.h"
#include "shell/SaveSampleBase.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace {

// NextRecord turns the head of the recording list into the scheduled item and starts the schedule
// timer, whose ticks reach OnScheduleTimer through OnRecorderTimer. A tick either prepares and
// starts the item, stops a capture whose time is over, or goes on to SuperviseCapture.
// FinishScheduledRecord reports the finished entry to the list and arms the next one.
// m_bStopPending marks a timeshift capture that still runs although its schedule entry is
// finished, so the scheduled item may then already be the next recording. Code that kills the
// schedule timer has to set it again on the paths where scheduling goes on.
constexpr UINT IDS_DEVICE_LOST_CLOSE = 4282, IDS_RETRY = 137, IDS_CLOSE = 2718, IDS_DISK_FULL = 3302,
               IDS_TIMESHIFT_DONE = 215, IDS_SCHEDULED_SOON = 2776, IDS_DO_NOT_CLOSE = 2669,
               IDS_DELETE_RECORDING = 5121;
// Free space a recording leaves at least: more on the system's own file system.
constexpr uint64_t kMinimumFreeBytes = 25ull << 20, kMinimumFreeBytesSystem = 100ull << 20;
constexpr int64_t kLongestRecordingSeconds = 6 * 3600;

// The file system of "/" stands for the system drive.
bool IsOnSystemFileSystem(const std::string& path)
{
    struct stat root {
    }, folder{};
    // Both lookups must succeed: a folder that cannot be examined counts as not on the system's
    // file system and gets the smaller reserve.
    return ::stat("/", &root) == 0 && ::stat(path.c_str(), &folder) == 0 && root.st_dev == folder.st_dev;
}

} // namespace

// Cases that return false skip the shared work below the switch; the others, unknown ids included,
// fall through to it.
bool CRecorder::OnRecorderTimer(UINT id)
{
    switch (id) {
    case ID_RECORDER_TUNING_GUARD_TIMER:
        if (GetUserClockTime() - m_nTuneStart > m_nTuneTimeout)
            ArmTuningGuard(false, kTuningGuardMs, kTuningGuardPollMs);
        break;
    case ID_RECORDER_RESET_WRITER_TIMER:
        // A timer repeats until it is killed, so work meant to happen once kills its timer first.
        KillTimer(ID_RECORDER_RESET_WRITER_TIMER);
        ResetDigitalWriter();
        return false;
    case ID_RECORDER_TIMESHIFT_STOP_TIMER:
        // False means the capture has just been stopped; while the user still watches, the result
        // is true and the shared work runs.
        if (!OnTimeshiftStopTimer())
            return false;
        break;
    case ID_RECORDER_TIMESHIFT_CURSOR_TIMER: OnTimeshiftCursorTimer(); break;
    case ID_RECORDER_PROGRAM_INFO_TIMER:
        KillTimer(ID_RECORDER_PROGRAM_INFO_TIMER);
        CheckCurrentEPGInfo();
        return false;
    case ID_RECORDER_POINTER_TIMER:
        KillTimer(ID_RECORDER_POINTER_TIMER);
        ShowMousePointer(true);
        break;
    case ID_RECORDER_HIDE_CONTROLS_TIMER:
        KillTimer(ID_RECORDER_HIDE_CONTROLS_TIMER);
        m_bControlsTimerRunning = false;
        ShowControls(false);
        break;
    case ID_RECORDER_BROADCAST_TIME_TIMER: OnBroadcastTimeTimer(); break;
    case ID_RECORDER_SCHEDULE_REQUEST_TIMER: OnScheduleRequestTimer(); break;
    default: break;
    }
    UpdateInfoWindow();
    OnLiveBuffering();
    if (id == ID_RECORDER_SCHEDULE_TIMER)
        OnScheduleTimer();
    return true;
}

void CRecorder::FollowTimeshiftSplitFiles()
{
    CDirectShowController* controller = Controller();
    if (RecorderState() != VRS_RECORD_TIMESHIFT || IsDVBDevice() || !controller)
        return;
    const int32_t objects = CountPlainVideoObjects(m_RecordVIP);
    int32_t files = 0;
    // No object yet means the project is not open. The writer having more files than the project
    // has objects means it has gone on to a new file: with 1 object and 2 files, the file at index
    // 1 is added.
    if (objects <= 0 || FAILED(controller->GetWriterFileCount(&files)) || objects >= files ||
        !controller->IsRecordingActive())
        return;
    std::string path;
    if (SUCCEEDED(controller->GetRecordFilePath(files - 1, &path)))
        AddFileToArrangement(path.c_str(), path.c_str(), 0, 0x7fffffff, m_RecordVIP, 8, 1, 0,
                             AddedSoundInsertFlags() | ADD_NO_REDRAW, -1);
}

void CRecorder::ArmTuningGuard(bool on, DWORD timeoutMs, UINT pollMs)
{
    // Killed in both directions, so arming again while a guard runs starts the full timeout anew.
    KillTimer(ID_RECORDER_TUNING_GUARD_TIMER);
    m_bTuning = on ? 1 : 0;
    if (!on)
        return;
    m_nTuneStart = GetUserClockTime();
    m_nTuneTimeout = timeoutMs;
    SetTimer(ID_RECORDER_TUNING_GUARD_TIMER, pollMs);
}

int CRecorder::ResetDigitalWriter()
{
    // The cast gives null for a missing writer or one of another kind, and then there is nothing
    // to restart.
    auto* multiplexer = Controller() ? dynamic_cast<CMPEGMuxExport*>(Controller()->Writer()) : nullptr;
    if (!multiplexer)
        return 1;
    // The live picture reads the buffer the restart replaces.
    CloseRecorderDigitalLive(true);
    // Live buffering resumes only on a writer that restarted; after a failure the writer is closed
    // instead.
    if (FAILED(multiplexer->ResetWriter())) {
        CloseRecorderDigitalLive(true);
        multiplexer->CloseWriter();
    } else {
        RestartLiveBuffering();
    }
    return 1;
}

// The lead decides when a capture starts and is also subtracted from the elapsed time in
// SuperviseCapture and GetRecorderTimeshiftLength, so a change here shifts all three.
int64_t CRecorder::StartLeadSeconds() { return IsDVBDevice() ? 8 : 2; }

void CRecorder::ClearNextRecord() { ClearScheduledItem(); }

void CRecorder::NextRecord()
{
    KillTimer(ID_RECORDER_SCHEDULE_TIMER);
    CExtRecCtrl* list = GetScheduledRecordings();
    const struct_ExtendedRecordList* entry = list ? list->GetFirstEntry() : nullptr;
    if (entry && entry->pStartTime && entry->pEndTime) {
        // While a capture runs, the item holds that capture's end and must stay. It is replaced
        // when none is set, when nothing records, or when the running capture only waits for its
        // viewer.
        if (!ScheduledItem() || !IsRecordingActive() || m_bStopPending) {
            ClearNextRecord();
            auto* item = new RecordItem;
            item->AddPhysFile(entry->pszFileName.c_str(), 0);
            item->start = uint32_t(entry->pStartTime->GetTime());
            item->end = uint32_t(entry->pEndTime->GetTime());
            SetScheduledItem(item);
            // Drops the reference held since new; this relies on SetScheduledItem keeping one of
            // its own.
            item->Release();
            LogPrintf(1, "****************************** Next Record - %s\n",
                      entry->pStartTime->Format("%H %M %S").c_str());
            if (IsBurnAfterRecord())
                list->CheckRecordingGap();
        }
    } else if (ScheduledItem() && !IsRecordingActive()) {
        // The list has nothing usable left and nothing records: the stale item goes and the timer
        // stays off.
        ClearNextRecord();
        UpdateStatus(false);
        return;
    }
    // Set even without an entry, because a recording started by hand also needs the ticks for
    // SuperviseCapture.
    SetTimer(ID_RECORDER_SCHEDULE_TIMER, kScheduleTickMs);
    UpdateStatus(false);
}

int CRecorder::FinishScheduledRecord()
{
    // A zero end means there is no finished list entry to report.
    if (m_finishedEnd != 0)
        if (CExtRecCtrl* list = GetScheduledRecordings()) {
            const CTime start{int64_t(m_finishedStart)}, end{int64_t(m_finishedEnd)};
            list->OnRecordingDone(&start, &end);
        }
    // Cleared so that a later call does not report the same recording again. The list is told
    // before NextRecord reads its head, or the finished entry could be armed once more.
    m_finishedStart = m_finishedEnd = 0;
    ClearNextRecord();
    m_nOneTouchMinutes = 0;
    NextRecord();
    return 1;
}

void CRecorder::OnScheduleTimer()
{
    if (m_pBottomBar)
        m_pBottomBar->UpdateLevelMeter();
    RecordItem* item = ScheduledItem();
    if (item) {
        // The next recording stays in view on the TV page, and on the recordings page with its bar.
        if (!IsRecordingActive() && m_pControlsContainer && m_pControlsContainer->IsWindowVisible() &&
            (m_pControlsContainer->CurrentPage() == ID_PAGE_TV ||
             (m_pControlsContainer->CurrentPage() == ID_PAGE_RECORDINGS && m_pBottomBar)))
            UpdateStatus(false);
        const int64_t now = GetWallClockSeconds();
        if (item->start == 0) {
            StopCapture(false);
            return;
        }
        const bool hasEnd = item->end != 0;
        // Everything that is not waiting to start comes this way: no end, end reached, or capture
        // running. During a pending stop the item is the next recording and goes to the start
        // branch. An item whose end passed while idle is not started late.
        if (!hasEnd || int64_t(item->end) <= now || (IsRecordingActive() && !m_bStopPending)) {
            // The end second itself still belongs to the recording: with end 1600 the stop comes
            // at 1601. A one-touch recording of 30 minutes begun at 1000 stops once the clock
            // passes 2800.
            const bool ended = hasEnd && int64_t(item->end) < now;
            const bool oneTouchDone = !hasEnd && m_nOneTouchMinutes > 0 &&
                                      int64_t(item->start) + int64_t(m_nOneTouchMinutes) * 60 < now;
            if (ended || oneTouchDone) {
                StopCapture(false);
                return;
            }
        } else if (!StartScheduledRecording(*item, now)) {
            // The start was put off or given up, so this tick ends without supervision.
            return;
        }
    }
    SuperviseCapture();
}

bool CRecorder::StartScheduledRecording(const RecordItem& item, int64_t now)
{
    // The steps below can open a question or send messages that run for a while; with the timer
    // off no further tick enters meanwhile.
    KillTimer(ID_RECORDER_SCHEDULE_TIMER);
    CExtRecCtrl* list = GetScheduledRecordings();
    const struct_ExtendedRecordList* entry = list ? list->GetFirstEntry() : nullptr;
    // Preparation begins in the last minute and repeats at each tick until the start, so screens,
    // channel and device are ready in time.
    if (int64_t(item.start) < now + 60) {
        if (m_bStopPending) {
            // The timeshift the user still watches gives way: its capture ends
            // at the stop timer's next look, and a later tick starts this one.
            if (m_RecordVIP && IsVIPInList(m_RecordVIP) && IsPlaying(m_RecordVIP, PLAYING_OR_PRELOADING))
                StopPlayingProject(m_RecordVIP);
            SetTimer(ID_RECORDER_SCHEDULE_TIMER, kScheduleTickMs);
            return false;
        }
        if (!TakeScreensBackForRecording()) {
            SetTimer(ID_RECORDER_SCHEDULE_TIMER, kScheduleTickMs);
            return false;
        }
        if (entry)
            SelectEntryChannel(*entry);
        if (!Controller()) {
            // Going live is the attempt to get a controller back; only if that fails is the user
            // asked.
            SetRecorderState(VRS_LIVE);
            if (!Controller()) {
                if (AskTwoButtonsId(IDS_DEVICE_LOST_CLOSE, IDS_RETRY, IDS_CLOSE) == 1) {
                    // Retry means the next tick goes through the whole preparation again.
                    SetTimer(ID_RECORDER_SCHEDULE_TIMER, kScheduleTickMs);
                } else {
                    // The times are copied first because FinishScheduledRecord clears the
                    // scheduled item that this reference points to.
                    m_finishedStart = item.start, m_finishedEnd = item.end;
                    FinishScheduledRecord();
                    // Posted, so the leave message is handled after this timer call has returned.
                    PostMessage(RecorderLeaveMessage());
                }
                return false;
            }
        }
    }
    // With a start of 1000 a DVB device begins at 992, others at 998. A guide still in use delays
    // the start to a later tick.
    if (int64_t(item.start) <= now + StartLeadSeconds() && CloseIdleGuideWindows()) {
        if (m_pBottomBar)
            m_pBottomBar->CloseSettingsDialog();
        if (entry) {
            UseEntryDevices(*entry);
            // Chosen again because UseEntryDevices may have changed the device, and
            // SelectEntryChannel only switches to channels of the current one.
            SelectEntryChannel(*entry);
        }
        StartCapture(entry && (entry->dwFlags & RECF_TIMESHIFT));
    }
    SetTimer(ID_RECORDER_SCHEDULE_TIMER, kScheduleTickMs);
    return true;
}

// A recording about to start takes the screen back from the media pages; a
// photo show still busy is asked to end first, and a later tick tries again.
bool CRecorder::TakeScreensBackForRecording()
{
    const int32_t state = RecorderState();
    if (IsLiveState(state) || IsRecordingState(state))
        return true;
    if (m_nExplorerBusy > 0) {
        m_bPhotoShowCancel = true;
        return false;
    }
    m_bPhotoShowCancel = false;
    if (!IsStartScreenShown()) {
        // SendMessage returns after the command is handled, so the page has dealt with it before
        // the recordings page is selected.
        if (CWnd* bar = m_pControlsContainer ? m_pControlsContainer->CurrentBarWindow() : nullptr)
            bar->SendMessage(WM_COMMAND, IDC_VCRBAR_BACK);
    } else if (m_pExplorerStartDlg && m_pExplorerStartDlg->GetSafeHwnd() && m_pExplorerStartDlg->IsWindowVisible()) {
        m_pExplorerStartDlg->SendMessage(WM_COMMAND, IDOK);
    }
    SelectMediaCenterSection(ID_PAGE_RECORDINGS);
    return true;
}

// A guide window the user worked in within the last seconds holds the
// recording back; an idle one closes. The full-screen guide is modal: the
// recording starts at the tick after its loop has ended.
bool CRecorder::CloseIdleGuideWindows()
{
    bool idle = true;
    if (CEPGDlg* guide = GetProgrammeGuideDialog(); guide && guide->GetSafeHwnd() && guide->IsWindowVisible())
        idle = guide->CloseIfIdle();
    if (m_pEPGOverView && m_pEPGOverView->GetSafeHwnd() && m_pEPGOverView->IsWindowVisible())
        m_pEPGOverView->CloseIfIdle();
    // The full-screen guide counts as closed only when its pointer is gone, whatever CloseIfIdle
    // did just now.
    return idle && !m_pEPGOverView;
}

void CRecorder::UseEntryDevices(const struct_ExtendedRecordList& entry)
{
    const TSettings& inUse = GetCaptureEngineSettings();
    // An empty device name in the entry is no wish for another device.
    const bool otherVideo = !entry.pszVideoDevice.empty() && entry.pszVideoDevice != inUse.videoDriver;
    const bool otherAudio = !entry.pszAudioDevice.empty() && entry.pszAudioDevice != inUse.audioDriver;
    CProgramIniAccess* ini = GetProgramIniAccess();
    if ((!otherVideo && !otherAudio) || !ini)
        return;
    // Saved before the names are written, so that the entry's devices are what the settings hold
    // when the recorder goes live again.
    SaveSettings(nullptr);
    ini->WriteIniText(SettingsSection().c_str(), "VideoDriver", entry.pszVideoDevice.c_str());
    ini->WriteIniText(SettingsSection().c_str(), "AudioDriver", entry.pszAudioDevice.c_str());
    // The stored description tells the old device apart from others of its
    // name; kept, it would open that device again instead of the named one.
    if (otherVideo)
        ini->WriteIniText(SettingsSection().c_str(), "DeviceDescription", "");
    // The stop and GoLive bring the recorder up anew with the devices just written.
    SetRecorderState(VRS_STOPPED);
    GoLive();
    GivePreviewWindowToEngine();
}

// An entry whose channel the store no longer holds (or that never named
// one) records the channel shown: giving up here would stop the scheduler
// with the entry still waiting at the head of the list.
void CRecorder::SelectEntryChannel(const struct_ExtendedRecordList& entry)
{
    CChannelListStore& store = ChannelStore();
    CHANNEL_LIST_ENTRY* channel = store.FindChannelById(entry.nChannelKey, 0);
    if (!channel) {
        TracePrintf("scheduled recording: channel %d not in the list, the current one records\n", entry.nChannelKey);
        return;
    }
    // A channel of another device is left alone, and the one already showing is not tuned again.
    if (store.GetDeviceOf(channel) == store.GetCurrentDevice() && channel != store.GetCurrentChannel())
        store.SelectChannel(channel, false);
}

void CRecorder::SuperviseCapture()
{
    if (!IsRecordingActive() || !Controller() || !CurrentTake())
        return;
    if (RecorderState() == VRS_RECORD_TIMESHIFT)
        OpenTimeshiftProject();
    UpdateGrowingProjectPosition(m_RecordVIP);
    const std::string folder = std::filesystem::path(CurrentTake()->filePath).parent_path().string();
    const uint64_t free = GetDiskFreeBytes(folder.c_str());
    if (free < (IsOnSystemFileSystem(folder) ? kMinimumFreeBytesSystem : kMinimumFreeBytes)) {
        // Stopped before the message appears, since the capture would otherwise go on filling the
        // disk until the user answers.
        StopCapture(false);
        ShowMessageId(IDS_DISK_FULL, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!m_bStopPending && StatusBar()) {
        UpdateStatus(true);
        StatusBar()->ShowFreeSpace(free);
    }
    const RecordItem* item = ScheduledItem();
    // The count begins the lead time after the item's start, so it can be negative: start 1000,
    // lead 8 and clock 1005 give -3, which the status text shows as 0. Without an item it stays 0
    // and the six-hour limit does not apply.
    const int64_t elapsed = item ? int64_t(GetWallClockSeconds()) - int64_t(item->start) - StartLeadSeconds() : 0;
    if (elapsed > kLongestRecordingSeconds) {
        StopCapture(false);
        return;
    }
    if (!StatusBar())
        return;
    if (m_bStopPending) {
        SetStatusText(LoadResStringDefault(IDS_TIMESHIFT_DONE, "Registrazione timeshift concluso con successo."),
                      VCR_STATUS_MAIN, 0);
        return;
    }
    int64_t written = 0;
    // Adds up the sizes on disk of all files of the take; one whose size cannot be read counts as
    // 0.
    for (POSITION p = CurrentTake()->PhysFiles().GetHeadPosition(); p;)
        written += std::max<int64_t>(GetFileSize64(CurrentTake()->PhysFiles().GetNext(p)->path.c_str()), 0);
    if (written > 0)
        SetStatusText(RecordedStatusText(elapsed, written), VCR_STATUS_MAIN, VCR_STATUS_KEEP);
}

bool CRecorder::AskBeforeLeavingForScheduledStart()
{
    const RecordItem* item = ScheduledItem();
    // A running recording is not asked about here and does not hold the recorder back.
    if (!item || IsRecordingActive())
        return true;
    // A recording about to start is kept, or given up with the recorder.
    if (item->start != 0 && int64_t(item->start) < GetWallClockSeconds() + 60) {
        if (AskTwoButtonsId(IDS_SCHEDULED_SOON, IDS_DO_NOT_CLOSE, IDS_DELETE_RECORDING) == 1)
            return false;
        // Only an item with an end is reported to the list, which is given start and end to
        // identify the entry.
        if (item->end != 0)
            if (CExtRecCtrl* list = GetScheduledRecordings()) {
                const CTime start{int64_t(item->start)}, end{int64_t(item->end)};
                list->OnRecordingDone(&start, &end);
            }
    }
    // A recording further off is merely disarmed; its list entry is not reported as done.
    ClearNextRecord();
    return true;
}
