// What the capture dialog's timers keep current while it is open: the
// recording's time, frames, sizes and the free space, the processor and
// disk load and the levels; and what they enforce: the time limit, the
// timed start and a drive running full. The time-limit and timed-start
// controls belong here too.
#include "capture/CaptureDlg.h"
#include "capture/CaptureDlgControls.h"
#include "capture/CaptureStatusColumn.h"

#include "core/File.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/PerfTimer.h"
#include "core/TextFormat.h"
#include "gui/core/Timers.h"
#include "platform/mfc/CommonControls.h"
#include "platform/user/Window.h"
#include "platform/win32/Time.h"
#include "audio/SampleBase.h"
#include "monitor/VideoMonitorServices.h"
#include "monitor/VideoModeSettings.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/DirectShowController.h"

#include <cstdio>
#include <cstdlib>

namespace {

// These pass straight to LoadResString, so each must name an entry in the program's string table.
constexpr UINT kProgressDiskFull = 3302, kProgressBurnNotice = 2775;
constexpr uint64_t kProgressMiB = 1048576;

} // namespace

// The interval timer does its own tick and nothing else. Any other timer refreshes the status
// column, the disk load, the timed start and the recording's progress; the second timer adds the
// processor load and the meters timer the levels. The time limit and the disk check are therefore
// tested on each of those ticks, through ShowRecordingProgress.
void CCaptureDlg::OnTimer(UINT_PTR timerId)
{
    if (timerId == CAPTURE_TIMER_INTERVAL) {
        OnIntervalTick();
        return;
    }
    GUID subtype{};
    if (m_Controller)
        m_Controller->GetRecordFormatId(&subtype);
    UpdateVcrStatus();
    if (timerId == CAPTURE_TIMER_SECOND) {
        const double load = GetCpuUsage();
        // One sample feeds both the field and the statistics, which StopRecording writes to the
        // log.
        m_LoadStatistics.AddCpu(load);
        char text[32];
        std::snprintf(text, sizeof text, "%3.1lf %%", load);
        SetDlgItemText(IDC_CAP_CPU, text);
    }
    if (m_Controller) {
        int32_t current = 0;
        double maximum = 0;
        std::string text;
        // The writer's load is asked for with one format alone. For the others, or when the call
        // fails, text stays empty and the field is cleared rather than left at an old value.
        if (subtype == RECORD_SUBTYPE_ZQV && SUCCEEDED(m_Controller->GetZqvWriterLoad(&current, &maximum))) {
            m_LoadStatistics.AddDisk(current, maximum);
            text = std::to_string(current) + " %";
        }
        SetDlgItemText(IDC_CAP_DISK_USE, text.c_str());
    }
    // The picker is read afresh on each tick, so a time changed after the box was ticked counts
    // without another toggle.
    if (!m_Recording && m_TimedStartOn) {
        SYSTEMTIME chosen{}, now{};
        auto* picker = static_cast<CDateTimeCtrl*>(GetDlgItem(IDC_CAP_START_TIME));
        GetLocalTime(&now);
        if (picker && picker->GetTime(&chosen) == GDT_VALID && IsTimedStartDue(chosen, now)) {
            // Cleared before StartRecording, which can put up questions: timer messages go on
            // arriving while a message box is open, and a switch still on would start a second
            // attempt from inside the first.
            m_TimedStartOn = false;
            SetDlgItemChecked(this, IDC_CAP_TIMED_START, false);
            StartRecording();
        }
    }
    if (timerId == CAPTURE_TIMER_METERS)
        UpdatePeakMeters();
    if (!m_Controller)
        return;
    // The controller's own state decides here, not m_Recording. The remote's button is polled
    // between recordings, where it takes a still picture.
    if (m_Controller->IsRecording())
        ShowRecordingProgress(subtype);
    else if (m_Controller->PollRemoteRecordButton())
        CaptureStill();
}

void CCaptureDlg::UpdateVcrStatus()
{
    if (::IsWindow(m_RecorderStatusWindow)) // none shown, or closed since
        ShowCaptureStatusColumn(m_RecorderStatusWindow, m_Controller);
}

// Posted, so the command runs from the message loop after the caller has returned. One button
// serves for both: it stops a running recording and otherwise starts one.
void CCaptureDlg::PressRecordButton() { PostMessage(WM_COMMAND, m_Recording ? IDC_CAP_STOP : IDC_CAP_RECORD); }

void CCaptureDlg::ShowRecordingProgress(const GUID& subtype)
{
    const CDirectShowController::StreamStatistics video = m_Controller->GetVideoStreamStats();
    const CDirectShowController::StreamStatistics audio = m_Controller->GetAudioStreamStats();
    const int64_t seconds = m_RecordClock.Seconds(video.position, audio.position, timeGetTime());
    // The limit is in minutes and the comparison is strict: with a limit of 2, second 120 still
    // records and second 121 ends it. The minutes are widened first so that the product is formed
    // in 64 bits.
    if (m_TimeLimitOn && seconds > int64_t(m_TimeLimit) * 60) {
        if (m_ScreenCaptureDlg && IsScreenSource()) {
            EndScreenRecordingByLimit();
            return;
        }
        // StopRecording comes before OnOK, so the files are attached to the record item by the
        // time the dialog is confirmed for burning.
        StopRecording();
        if (IsBurnRequested())
            OnOK();
        return;
    }
    SetDlgItemText(IDC_CAP_RECORD_TIME, FormatRecordTime(seconds).c_str());
    ShowFrameCounts(video.delivered);
    int64_t written = 0, lost = 0;
    m_Controller->GetRecordPosition(&written, &lost);
    ShowFreeSpace(subtype, audio.bytes, written);
    SetDlgItemText(IDC_CAP_SYNC_DROP_VALUE, std::to_string(uint64_t(m_Controller->GetSyncDroppedFrames())).c_str());
    SetDlgItemText(IDC_CAP_SYNC_INSERT_VALUE, std::to_string(uint64_t(m_Controller->GetSyncInsertedFrames())).c_str());
}

void CCaptureDlg::ShowFrameCounts(int64_t delivered)
{
    constexpr UINT kFramesText = 3253;
    uint32_t dropped = 0;
    // -1 marks a count that could not be read. It differs from 0, so the longer text is used then
    // even with a hardware encoder.
    const long lost = SUCCEEDED(m_Controller->GetDroppedFrameCount(&dropped)) ? long(dropped) : -1;
    char frames[32] = {};
    FormatInt64Thousands(delivered, frames);
    if (lost == 0 && m_Controller->IsHardwareEncoder()) {
        SetDlgItemText(IDC_CAP_FRAMES, frames);
        return;
    }
    char text[256];
    // The format is a loaded string the compiler cannot check: it must take a string first and a
    // long second.
    std::snprintf(text, sizeof text, LoadResString(kFramesText), frames, lost);
    SetDlgItemText(IDC_CAP_FRAMES, text);
}

// The free space is worked out from the baseline StartRecording measured and the bytes written
// since. It is shown in whole MiB, rounded down: 5,368,709,120 bytes give 5120.
void CCaptureDlg::ShowFreeSpace(const GUID& subtype, int64_t audioBytes, int64_t videoBytes)
{
    constexpr UINT kFreeSpaceText = 3252, kAudioSizeText = 3250, kVideoSizeText = 3251;
    const std::string folder = GetDirectoryString(m_RecordPath.c_str());
    const FreeSpaceWatch watch{uint64_t(m_FreeSpaceBaseline), IsOnSystemDrive(folder.c_str())};
    const uint64_t table = m_Controller->GetWrittenFrameTableSize();
    const uint64_t free = watch.Current(folder, uint64_t(audioBytes), uint64_t(videoBytes), table);
    SetDlgItemText(IDC_CAP_FREE_SPACE,
                   FormatStringWithThousands(kFreeSpaceText, (long long)(free / kProgressMiB)).c_str());
    // The message must appear once although the timer keeps ticking. StopRecording clears
    // m_Recording, which fails this test on the next tick; for a screen recording,
    // EndScreenRecordingByLimit answers false once the stop is under way.
    if (watch.MustStop(free, table) && m_Recording) {
        if (!(m_ScreenCaptureDlg && IsScreenSource()))
            StopRecording();
        else if (!EndScreenRecordingByLimit())
            return; // asked already
        // Shown after the stop, so that nothing more is written while the box waits for an answer.
        ShowMessage(LoadResString(kProgressDiskFull));
        return;
    }
    const bool zqv = subtype == RECORD_SUBTYPE_ZQV;
    SetDlgItemText(IDC_CAP_AUDIO_SIZE,
                   zqv ? FormatStringWithThousands(kAudioSizeText, audioBytes / int64_t(kProgressMiB)).c_str() : "");
    SetDlgItemText(IDC_CAP_VIDEO_SIZE,
                   FormatStringWithThousands(kVideoSizeText, videoBytes / int64_t(kProgressMiB)).c_str());
}

void CCaptureDlg::OnTimeLimitToggled()
{
    if (IsDlgItemChecked(this, IDC_CAP_TIME_LIMIT)) {
        m_TimeLimitOn = true;
        EnableDlgItems(this, {IDC_CAP_TIME_LIMIT_EDIT}, true);
        // ApplyTimeLimit below reads this field, so a freshly ticked box hands over 1 minute, that
        // is 60.0 seconds.
        SetDlgItemText(IDC_CAP_TIME_LIMIT_EDIT, "1");
        // The count rises only when burning is chosen, so the notice is still due if the limit was
        // first set without it.
        if (m_BurnAfterRecording && m_BurnNoticeCount++ == 0)
            ShowMessage(LoadResString(kProgressBurnNotice));
    } else {
        // Zero means nothing has been handed over, so ticking the box again reaches the controller
        // even with the same minutes as before.
        m_TimeLimitGeneration = 0;
        m_TimeLimitOn = false;
        EnableDlgItems(this, {IDC_CAP_TIME_LIMIT_EDIT}, false);
        SetDlgItemText(IDC_CAP_TIME_LIMIT_EDIT, "");
        m_TimeLimit = 0;
    }
    ApplyTimeLimit();
}

// Does not reject input: an empty field or "abc" gives 0 from atoi, and that, like a value above
// the maximum or a missing field, becomes the maximum. CheckTimeLimitForStart is the strict
// reading.
int CCaptureDlg::ReadTimeLimit()
{
    if (!GetDlgItem(IDC_CAP_TIME_LIMIT_EDIT))
        return kMaxTimeLimitMinutes;
    CString typed;
    GetDlgItemText(IDC_CAP_TIME_LIMIT_EDIT, typed);
    const int value = std::atoi(typed.GetString());
    return value >= 1 && value <= kMaxTimeLimitMinutes ? value : kMaxTimeLimitMinutes;
}

// Returns the minutes in force, or 0 when there is no controller, a recording runs or the box is
// clear.
int CCaptureDlg::ApplyTimeLimit()
{
    if (!m_Controller || m_Recording || !IsDlgItemChecked(this, IDC_CAP_TIME_LIMIT))
        return 0;
    const int minutes = ReadTimeLimit();
    // Typing 5 twice tells the controller once; the second call returns 5 from here. The first
    // call after ticking the box passes, as the generation is still 0.
    if (m_TimeLimitGeneration && m_TimeLimitHandedOver == minutes)
        return minutes;
    m_TimeLimit = m_TimeLimitHandedOver = minutes;
    ++m_TimeLimitGeneration;
    m_Controller->SetTimeLimit(minutes * 60.0);
    ShowPresetDescription();
    return minutes;
}

void CCaptureDlg::OnTimedStartToggled()
{
    m_TimedStartOn = IsDlgItemChecked(this, IDC_CAP_TIMED_START);
    EnableDlgItems(this, {IDC_CAP_START_TIME}, m_TimedStartOn);
}

void CCaptureDlg::ShowDiskUseLabel()
{
    if (!m_Controller)
        return;
    int32_t current = 0;
    double maximum = 0;
    // The values read are discarded, as only the result matters: E_FAIL hides the field, while
    // other failures leave it visible.
    ShowDlgItems(this, {IDC_CAP_DISK_USE}, m_Controller->GetZqvWriterLoad(&current, &maximum) != E_FAIL);
}
