// Timeshift: the recording is watched while it is written. Its file is
// opened as the recording's project at once, the project's objects grow
// with the file, and a stop while the user still watches waits until the
// playback has ended.
#include "tvrecorder/Recorder.h"

#include "tvrecorder/RecorderState.h"

#include "audio/CaptureServices.h"
#include "audio/Playback.h"
#include "capture/RecordItem.h"
#include "core/Logger.h"
#include "editing/ProjectLookups.h"
#include "import/ImportInterfaces.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/SmallRecords.h"
#include "platform/user/Timer.h"
#include "platform/win32/Time.h"
#include "tvcapture/DirectShowController.h"

#include <algorithm>

namespace {

// The reader reports a source whose file is still written.
constexpr DWORD kGrowingSourceFlag = 0x2000;
constexpr int kTimeshiftOpenAttempts = 3;
constexpr DWORD kTimeshiftOpenDelayMs = 500;

IZQVideoStream* VideoReaderOf(const PlayListEntry* object)
{
    return object->ple_PI ? static_cast<IZQVideoStream*>(object->ple_PI->pi_VideoReader) : nullptr;
}

bool IsGrowingSource(IZQVideoStream* reader)
{
    VideoStreamInfo info{};
    info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    return reader && SUCCEEDED(reader->GetStreamInfo(&info)) && (info.vsi_SourceFlags & kGrowingSourceFlag);
}

} // namespace

void ExtendObject(PlayListEntry* object, int32_t length)
{
    object->ple_EndZeit = object->ple_TempEndZeit = object->ple_StartZeit + length;
    object->ple_EndSample = object->ple_StartSample + length;
}

// The length the reader of a growing source has now, in the project's
// samples. The reader of a digital timeshift file cannot tell how much has
// been written: the time since the capture started stands for it.
int64_t GetGrowingObjectLength(ProjektInfo* project, const PlayListEntry* object)
{
    if (CRecorder* recorder = GetRecorderWindow(); recorder && recorder->IsDigitalTimeshiftProject(project))
        return int64_t(GetUserClockTime() - recorder->TimeshiftStartTime()) * GetProjectPeriods(project) / 1000;
    IZQVideoStream* reader = VideoReaderOf(object);
    LONGLONG ms = 0;
    if (!reader || FAILED(reader->GetStreamTime(2, ZQ_TIME_FORMAT_MILLISECONDS, &ms)) || ms <= 0)
        return 0;
    return int64_t(ms) * GetProjectPeriods(project) / 1000;
}

bool UpdateGrowingObject(PlayListEntry* object, ProjektInfo* project)
{
    CRecorder* recorder = GetRecorderWindow();
    if (!IsGrowingSource(VideoReaderOf(object)) && !(recorder && recorder->IsDigitalTimeshiftProject(project)))
        return false;
    const int64_t length = GetGrowingObjectLength(project, object);
    const int64_t now = int64_t(object->ple_EndZeit) - object->ple_StartZeit;
    if (length <= now || length > INT32_MAX - int64_t(object->ple_StartZeit))
        return false;
    ExtendObject(object, int32_t(length));
    return true;
}

void UpdateGrowingProjectPosition(ProjektInfo* project)
{
    if (!project || !IsVIPInList(project))
        return;
    bool grown = false;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track))
            grown = UpdateGrowingObject(object, project) || grown;
    if (grown)
        UpdateProjektEndAndRange(project, true, false, false);
}

// Half a second into the capture the file it writes becomes the
// recording's project, at the third attempt at the latest.
void CRecorder::OpenTimeshiftProject()
{
    if (m_nTimeshiftOpenAttempts >= kTimeshiftOpenAttempts ||
        GetUserClockTime() - m_nCaptureStartTime < kTimeshiftOpenDelayMs)
        return;
    const RecordItem* take = CurrentTake();
    const std::string path = take && !take->PhysFiles().IsEmpty() ? take->PhysFiles().GetHead()->path : "";
    if (path.empty())
        return;
    if (m_nTimeshiftOpenAttempts == 1)
        TracePrintf("Blackframeproblem second run\n");
    else if (m_nTimeshiftOpenAttempts == 2)
        TracePrintf("Blackframeproblem third run\n");
    ++m_nTimeshiftOpenAttempts;
    if (OpenRecordFileAsProject(path.c_str(), true)) {
        m_nTimeshiftOpenAttempts = kTimeshiftOpenAttempts;
        MarkRecorderProject(m_RecordVIP);
        SetTimer(ID_RECORDER_TIMESHIFT_CURSOR_TIMER, kTimeshiftCursorDelayMs);
    } else if (m_nTimeshiftOpenAttempts == kTimeshiftOpenAttempts) {
        CloseRecordVIP();
        m_bTimeshiftFailed = true;
    }
}

// A second into the recording: the start is well written by then.
void CRecorder::OnTimeshiftCursorTimer()
{
    KillTimer(ID_RECORDER_TIMESHIFT_CURSOR_TIMER);
    if (m_RecordVIP && IsVIPInList(m_RecordVIP))
        SetPlayCursorPosition(m_RecordVIP, GetProjectPeriods(m_RecordVIP), false);
}

bool CRecorder::IsDigitalTimeshiftProject(const ProjektInfo* project)
{
    return project && project == m_RecordVIP && RecorderState() == VRS_RECORD_TIMESHIFT && IsDVBDevice() &&
           IsRecordingActive();
}

bool CRecorder::IsWatchingTimeshift() const
{
    return RecorderState() == VRS_RECORD_TIMESHIFT && m_RecordVIP && IsPlaying(m_RecordVIP, PLAYING_OR_PRELOADING);
}

// Ends the capture once the user no longer watches the recording.
void CRecorder::DeferTimeshiftStop()
{
    FinishScheduledRecord();
    SetTimer(ID_RECORDER_TIMESHIFT_STOP_TIMER, kTimeshiftStopPollMs);
    m_bStopPending = true;
}

bool CRecorder::OnTimeshiftStopTimer()
{
    KillTimer(ID_RECORDER_TIMESHIFT_STOP_TIMER);
    if (IsWatchingTimeshift()) {
        SetTimer(ID_RECORDER_TIMESHIFT_STOP_TIMER, kTimeshiftStopPollMs);
        return true;
    }
    StopCapture(false);
    return false;
}

void CRecorder::CloseRecordVIP()
{
    if (!m_RecordVIP)
        return;
    if (IsVIPInList(m_RecordVIP)) {
        if (IsPlaying(m_RecordVIP, PLAYING_OR_PRELOADING))
            StopPlayingProject(m_RecordVIP);
        CloseRecorderProject(m_RecordVIP);
    }
    m_RecordVIP = nullptr;
}

// A recorder project goes without a question, and the disc project keeps
// whether it holds changes.
void CRecorder::CloseRecorderProject(ProjektInfo* project)
{
    ProjektInfo* disc = CurrentDiscProject();
    const int32_t discChanges = disc ? GetProjektChangeCount(disc) : 0;
    project->pi_UserNamed = 1;
    SetProjektChangeCount(project, 0);
    CloseProjekt(project);
    if (disc && disc != project && IsVIPInList(disc))
        SetProjektChangeCount(disc, discChanges);
}

// The timeshift file's reader follows the capture writer while it writes.
void CRecorder::ShareTimeshiftWriter(bool share)
{
    CaptureServices& services = GetCaptureServices();
    if (!share) {
        services.GetCaptureWriter = nullptr;
        return;
    }
    services.GetCaptureWriter = []() -> IUnknown* {
        CRecorder* recorder = GetRecorderWindow();
        IUnknown* writer = recorder && recorder->Controller() ? recorder->Controller()->Writer() : nullptr;
        if (writer)
            writer->AddRef();
        return writer;
    };
}

bool GetRecorderTimeshiftLength(int64_t* samples)
{
    CRecorder* recorder = GetRecorderWindow();
    if (!recorder || !samples || !recorder->Controller() || !recorder->IsRecordingActive() || recorder->IsStopPending())
        return false;
    ProjektInfo* project = recorder->RecordVIP();
    const RecordItem* item = recorder->ScheduledItem();
    if (!project || !item || item->start == 0)
        return false;
    // A recording begins its files the lead time before its start is taken.
    const int64_t seconds = GetWallClockSeconds() - int64_t(item->start) - recorder->StartLeadSeconds();
    *samples = std::max<int64_t>(seconds, 0) * GetProjectPeriods(project);
    return true;
}
