// Recording in the capture dialog: the checks before a recording starts,
// its record item and the controller's record graph; at its end the real
// rates, the files it wrote collected into the item, the warnings about
// lost and inserted frames and the way back to the preview; the graph
// events that end a recording (the device unplugged, an error abort, a
// failing writer) and the controls of both states.
#include "capture/CaptureDlg.h"
#include "capture/CaptureDlgControls.h"
#include "capture/CaptureFolderCheck.h"
#include "capture/CapturePaths.h"
#include "capture/PostRecording.h"

#include "core/File.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/TextFormat.h"
#include "model/ExplorerServices.h"
#include "platform/win32/MessageBoxCodes.h"
#include "tvcapture/DirectShowController.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr UINT kRecordingInvalidLimit = 3257, kRecordingCannotConnect = 3258, kRecordingManyLost = 3310,
               kRecordingManyInserted = 3328, kRecordingDeviceLost = 3330, kRecordingFileExists = 1642;
constexpr UINT kRecordingOverwriteQuestion = MB_YESNO | MB_ICONQUESTION;
constexpr WPARAM kWriterStatusId = 1020;
// Twelve bytes are three 32-bit words, of which OnStatusEvent reads the second and third; four
// bytes are the single word of the writer's status.
constexpr uint32_t kLevelsStatusId = 1019, kLevelsRecordSize = 12, kWriterStatusSize = 4;

// The string's text with its placeholders filled.
template <class... Values>
std::string RecordingText(UINT id, Values... values)
{
    // The values must match the placeholders of the loaded string in type and order. The buffer
    // leaves 256 characters beyond the format, and snprintf cuts a longer result but still ends it
    // with a null.
    const std::string format = LoadResString(id);
    std::vector<char> text(format.size() + 256);
    std::snprintf(text.data(), text.size(), format.c_str(), values...);
    return text.data();
}

// Yes when the existing file may go; the caller deletes it.
bool RecordingMayOverwrite(const std::string& path)
{
    return ShowMessageEx(RecordingText(kRecordingFileExists, path.c_str()).c_str(), kRecordingOverwriteQuestion, 0) ==
           IDYES;
}

std::string RecordingFolderOf(const std::string& path) { return GetDirectoryString(path.c_str()); }

// The record flags of the post-recording choices.
int RecordFlagsOfPostRecording(uint32_t options)
{
    int flags = 0;
    // Saving scenes as takes and importing them count only together with scene recognition; set
    // without it, they add no flag.
    if (options & PostRecordingSettings::kSceneRecognition) {
        flags |= RECORD_SCENE_RECOGNITION;
        if (options & PostRecordingSettings::kSaveScenesAsTakes)
            flags |= RECORD_SCENES_AS_TAKES;
        if (options & PostRecordingSettings::kImportScenes)
            flags |= RECORD_IMPORT_SCENES;
    }
    if (options & PostRecordingSettings::kFindCommercials)
        flags |= RECORD_REMOVE_COMMERCIALS;
    if (options & PostRecordingSettings::kCreateChapters)
        flags |= RECORD_CREATE_CHAPTERS;
    return flags;
}

} // namespace

// Combines the dialog's boxes with the stored post-recording choices, loaded anew on each call.
// The no-audio flag is set only for a screen source whose audio preview box is clear;
// StartRecording adjusts the audio flags further.
int CCaptureDlg::GetRecordFlags()
{
    int flags = 0;
    if (IsDlgItemChecked(this, IDC_CAP_VIDEO_ON))
        flags |= RECORD_VIDEO;
    if (IsDlgItemChecked(this, IDC_CAP_AUDIO_PREVIEW))
        flags |= RECORD_AUDIO;
    else if (m_Controller && IsScreenSource())
        flags |= RECORD_SCREEN_NO_AUDIO;
    return flags | RecordFlagsOfPostRecording(PostRecordingSettings::Load().flags);
}

void CCaptureDlg::MakeRecordFileNames(std::string* recordPath, std::string* wavePath)
{
    GUID subtype{};
    if (m_Controller)
        m_Controller->GetRecordFormatId(&subtype);
    char path[MAX_PATH];
    // SetFileExtension edits in place, hence the copy; m_RecordPath itself keeps its extension. A
    // format without an extension of its own leaves the path as it is.
    StrCopySafe(path, m_RecordPath.c_str(), sizeof path);
    if (*RecordFileExtension(subtype))
        SetFileExtension(path, RecordFileExtension(subtype), true);
    *recordPath = path;
    *wavePath = SetFileExtensionString(path, ".WAV");
}

// The largest limit depends on the preset's data rate, with the general maximum when the preset
// cannot be read. A value outside 1 to that limit is reported and the limit switched off; false
// then ends this start, and the user has to press record again.
bool CCaptureDlg::CheckTimeLimitForStart()
{
    CString typed;
    GetDlgItemText(IDC_CAP_TIME_LIMIT_EDIT, typed);
    const int minutes = std::atoi(typed.GetString());
    CapturePresetDescription preset{};
    preset.size = kPresetDescriptionSize;
    preset.index = -1;
    const int largest = SUCCEEDED(m_Controller->GetPresetInfo(&preset)) ? MaxTimeLimitMinutes(int32_t(preset.dataRate))
                                                                        : kMaxTimeLimitMinutes;
    if (minutes >= 1 && minutes <= largest) {
        m_TimeLimit = minutes;
        return true;
    }
    ShowMessage(RecordingText(kRecordingInvalidLimit, largest).c_str());
    SetDlgItemChecked(this, IDC_CAP_TIME_LIMIT, false);
    EnableControls(false);
    // Called by hand because the box was changed from code: it clears m_TimeLimitOn, m_TimeLimit
    // and the edit field to match.
    OnTimeLimitToggled();
    return false;
}

// The checks come first, while the preview still runs, so they can return without restarting it.
// After them the preview is stopped and a new record item made. A screen source then waits for its
// own dialog, while other sources go straight to RunRecordGraph.
void CCaptureDlg::StartRecording()
{
    m_LoadStatistics = {};
    m_RecordClock.Reset();
    if (m_Recording) {
        // The click let the button up, so its pressed look is put back while the recording goes
        // on.
        if (CWnd* record = GetDlgItem(IDC_CAP_RECORD))
            record->SendMessage(BM_SETSTATE, TRUE, 0);
        return;
    }
    // Copies the controls into the members bound to them, before the checks below use any.
    UpdateData(TRUE);
    if (!m_Controller)
        return;
    const RecordTargetProblem problem = CheckRecordTarget(m_RecordPath);
    if (problem != RecordTargetProblem::None) {
        // EnableControls(false) also lets the record button up again, here and at the other
        // refusals.
        EnableControls(false);
        ReportRecordTargetProblem(problem);
        return;
    }
    const std::string folder = RecordingFolderOf(m_RecordPath);
    if (CheckCaptureFolder(folder) != IDYES) {
        EnableControls(false);
        return;
    }
    if (m_TimeLimitOn && !CheckTimeLimitForStart())
        return;
    std::string recordPath, wavePath;
    MakeRecordFileNames(&recordPath, &wavePath);
    // Evaluated left to right: an existing file is deleted only after a yes, and both a no and a
    // failed deletion end the start.
    if (FileExists(recordPath.c_str()) && !(RecordingMayOverwrite(recordPath) && RemoveFile(recordPath.c_str(), false)))
        return;

    m_Controller->StopGraph();
    m_Controller->StopPreview();
    m_PreviewRunning = false;
    // Measured after the old record file is gone and before the new one grows. ShowFreeSpace
    // builds its watch on this value.
    m_FreeSpaceBaseline = int64_t(GetDiskFreeBytes(folder.c_str()));

    // Drops the reference to an item left from an earlier start that did not reach its end.
    if (m_CurrentRecordItem) {
        m_CurrentRecordItem->Release();
        m_CurrentRecordItem = nullptr;
    }
    auto* item = new (std::nothrow) RecordItem;
    if (!item)
        return;
    StrCopySafe(item->filePath, recordPath.c_str(), sizeof item->filePath);
    item->freeSpace = uint64_t(m_FreeSpaceBaseline);
    item->flags = IsDlgItemChecked(this, IDC_CAP_VIDEO_ON) ? 1 : 0;
    item->recordFlags = uint32_t(GetRecordFlags());
    // A screen source loses the audio flag that GetRecordFlags set for a ticked preview box, and
    // is not given the separate sound file. Any other source gets the separate file when its
    // record-audio box is ticked.
    if (IsScreenSource())
        item->recordFlags &= ~uint32_t(RECORD_AUDIO);
    else if (IsDlgItemChecked(this, IDC_CAP_RECORD_AUDIO))
        item->recordFlags |= uint32_t(RECORD_SEPARATE_AUDIO); // the sound is recorded, with its overview beside
    item->secondPath[0] = '\0';
    // The new item is the current one whatever becomes of the start.
    m_CurrentRecordItem = item;
    if ((item->recordFlags & RECORD_SEPARATE_AUDIO) && FileExists(wavePath.c_str())) {
        if (!RecordingMayOverwrite(wavePath)) {
            EnableControls(false);
            // The preview was stopped above, so giving up here has to bring it back.
            StartPreview(true);
            return;
        }
        // The yes given for the wave file covers these two companions of the same name as well.
        for (const char* companion : {".HDP", ".H0"})
            RemoveFile(SetFileExtensionString(wavePath.c_str(), companion).c_str(), false);
    }
    // Reset here; StopRecording fills in the corrected rates.
    for (int id : {IDC_CAP_FINAL_RATE_VALUE, IDC_CAP_FINAL_FRAME_RATE_VALUE})
        SetDlgItemText(id, "0");
    SaveCaptureSettings();

    if (IsScreenSource()) {
        // The recording begins when the screen capture dialog says so.
        CapturePresetDescription preset{};
        preset.size = kPresetDescriptionSize;
        preset.index = -1;
        // Without a readable preset the limit is dropped before the screen capture dialog opens.
        if (m_TimeLimitOn && FAILED(m_Controller->GetPresetInfo(&preset))) {
            SetDlgItemChecked(this, IDC_CAP_TIME_LIMIT, false);
            OnTimeLimitToggled();
        }
        // Returns with m_Recording still false. The item travels as the dialog's opener context
        // and comes back through SetState 1 to OnScreenCaptureStart, which runs the graph.
        OpenScreenCaptureDialog(item);
        return;
    }
    if (FAILED(RunRecordGraph(item)))
        ShowMessage(LoadResString(kRecordingCannotConnect));
}

// The common last step for screen and other sources. When setup or start fails, the record setup
// is undone, the preview restarted and the controls set to idle before the result goes back; the
// message is left to the caller.
HRESULT CCaptureDlg::RunRecordGraph(RecordItem* item)
{
    CountCaptureMinutes(true, false);
    HRESULT hr = m_Controller->SetupRecord(item, 0, 0);
    if (SUCCEEDED(hr)) {
        RecordItems().AddItem(item);
        // The earlier lock state is kept, so that StopRecording puts back what it found instead of
        // simply unlocking.
        m_explorerWasLocked = GetExplorerServices().SetExplorerCaptureLock(true);
        EnableControls(true);
        RECT preview{};
        if (SUCCEEDED(GetPreviewRect(&preview)))
            m_Controller->UpdateVideoPosition();
        ResetPeakMeters();
        hr = m_Controller->RunGraph();
        // Set only once the graph runs. StopRecording, the timed start and the writer's failure
        // report all go by this flag.
        m_Recording = SUCCEEDED(hr);
    }
    if (FAILED(hr)) {
        m_Controller->StopRecord();
        StopRecording();
        m_PreviewRunning = false;
        StartPreview(true);
        EnableControls(false);
    }
    return hr;
}

// Needs a current record item, which StopRecording checks. Once the file is attached, m_RecordPath
// is replaced by a new path made from it, and the title follows, so the next recording does not
// aim at the file just written.
void CCaptureDlg::AttachRecordedFile(const std::string& path)
{
    m_CurrentRecordItem->AddPhysFile(path.c_str(), 0);
    m_RecordPath = MakeUniqueCapturePath(m_RecordPath, true, true, false);
    ShowFileTitle();
    m_CurrentRecordItem->UpdateFileFlag();
}

void CCaptureDlg::AttachRecordedFiles(const std::vector<std::string>& names)
{
    // Only files the recording names as its own are attached: the writer's
    // part files where it keeps a list of them, else the record file (the
    // MPEG writer keeps none). A name is never guessed, so files that were
    // in the folder before stay untouched.
    int32_t count = 0;
    if (!m_Controller->Writer() || FAILED(m_Controller->GetWriterFileCount(&count))) {
        for (const std::string& file : names)
            if (FileExists(file.c_str()))
                AttachRecordedFile(file);
        return;
    }
    // A count of 0 attaches nothing: the names passed in are used only when there is no writer or
    // its count cannot be read.
    for (int32_t index = 0; index < count; ++index) {
        std::string path;
        if (SUCCEEDED(m_Controller->GetRecordFilePath(index, &path)) && FileExists(path.c_str()))
            AttachRecordedFile(path);
    }
}

// Reached from the timers, graph events, the writer's failure message and the screen capture's
// stop, sometimes more than once for one recording. The first call clears m_Recording and later
// ones return at once, so callers need not check.
void CCaptureDlg::StopRecording()
{
    if (!m_Controller || !m_Recording)
        return;
    int64_t position = 0, lost = 0;
    // The writer's count of lost frames comes first. With no writer, a failed call or a negative
    // count, the controller's dropped frames stand in, and 0 if those cannot be read either. All
    // frame counts are taken before the graph stops.
    if (!m_Controller->Writer() || FAILED(m_Controller->GetRecordPosition(&position, &lost)) || lost < 0) {
        uint32_t dropped = 0;
        lost = SUCCEEDED(m_Controller->GetDroppedFrameCount(&dropped)) ? dropped : 0;
    }
    FrameLossReport frames;
    frames.delivered = m_Controller->GetVideoStreamStats().delivered;
    frames.inserted = m_Controller->GetSyncInsertedFrames();
    frames.lost = LimitLostFrames(lost, frames.inserted);

    m_Controller->StopGraph();
    GetExplorerServices().SetExplorerCaptureLock(m_explorerWasLocked);
    // Cleared before the warnings below: messages are still dispatched while a box is open, and a
    // graph event or timer tick arriving then must not stop the recording again.
    m_Recording = false;
    m_Controller->CalculateCorrectAudioSampleRateAndVideoFrameRate(1, 0);
    m_Controller->WriteCorrectAudioSampleRateToINI();
    CountCaptureMinutes(false, true);

    // The names are gathered before StopRecord ends the record setup, and the files attached after
    // it.
    std::vector<std::string> names;
    int32_t count = 0;
    if (SUCCEEDED(m_Controller->GetRecordFileCount(&count)))
        for (int32_t index = 0; index < count; ++index) {
            std::string name;
            if (SUCCEEDED(m_Controller->GetRecordFilePath(index, &name)) && !name.empty())
                names.push_back(name);
        }
    m_Controller->SetAndRewriteSampleRate();
    m_Controller->StopRecord();
    m_RecordClock.Reset();

    // The screen flag is set before the files are attached, so the item carries it when its file
    // flag is updated.
    if (m_CurrentRecordItem) {
        if (IsScreenSource())
            m_CurrentRecordItem->recordFlags |= RECORD_FROM_SCREEN;
        AttachRecordedFiles(names);
    }
    char rate[32];
    std::snprintf(rate, sizeof rate, "%d", int(m_Controller->CorrectedWaveFrequency()));
    SetDlgItemText(IDC_CAP_FINAL_RATE_VALUE, rate);
    // Two decimals: 29.97003 shows as 29.97.
    std::snprintf(rate, sizeof rate, "%0.2f", m_Controller->SyncFrameRate());
    SetDlgItemText(IDC_CAP_FINAL_FRAME_RATE_VALUE, rate);

    // Neither this warning nor the one on inserted frames appears when burning follows, so no box
    // stands between the stop and the burn.
    if (frames.TooManyLost() && !m_BurnAfterRecording)
        ShowMessage(LoadResString(kRecordingManyLost));
    ShowFileTitle();
    m_PreviewRunning = false;
    StartPreview(true);
    if (frames.TooManyInserted() && !m_BurnAfterRecording)
        ShowMessage(RecordingText(kRecordingManyInserted, m_Controller->SyncFrameRate()).c_str());
    EnableControls(false);
    // The pointer is cleared with the release because SetState 0 releases the current item too,
    // right after calling this method.
    if (m_CurrentRecordItem) {
        m_CurrentRecordItem->Release();
        m_CurrentRecordItem = nullptr;
    }
    // Sums up the load samples OnTimer has added since StartRecording cleared them.
    LogPrintf(CaptureAvSyncLog().GetLevel(), "%s", m_LoadStatistics.EndOfRecordingText().c_str());
}

void CCaptureDlg::ReopenLostDevice()
{
    const int index = m_VideoCombo.GetCurSel();
    // Has to come before ResetContent, which drops the entries together with the item data
    // attached to them.
    ReleaseComboItems(m_VideoCombo.GetSafeHwnd(), true);
    CloseCaptureDevice();
    m_VideoCombo.ResetContent();
    FillDeviceCombo(m_VideoCombo.GetSafeHwnd(), false, false);
    // SetCurSel fails when the list has become too short: position 2 in a list of two devices
    // gives CB_ERR, and the first device is chosen instead.
    if (m_VideoCombo.SetCurSel(index) == CB_ERR)
        m_VideoCombo.SetCurSel(0);
    ChangeVideoDevice(true);
    StartPreview(true);
    StoreOutputFormat();
    SelectCurrentPreset();
}

LRESULT CCaptureDlg::OnNotify(UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_CAPTURE_GRAPH_EVENT && m_Controller) {
        // Read before the events are processed, so it tells whether a recording ran when the event
        // arrived.
        const bool recording = m_Recording;
        const int event = m_Controller->ProcessMediaEvents();
        if (event == MEDIA_EVENTS_DEVICE_LOST) {
            ShowMessage(LoadResString(kRecordingDeviceLost));
            // The controller released its graph with the device: the files written so far are kept.
            StopRecording();
            // Needed in its own right: StopRecording returns early when the device was lost during
            // a mere preview, and would leave the controls untouched.
            EnableControls(false);
            if (m_VideoCombo.GetSafeHwnd())
                ReopenLostDevice();
            StartPreview(true);
        } else if (recording && !m_Controller->IsGraphRunning()) {
            // An error stopped the graph: the recording ends as by the stop button and keeps its files.
            StopRecording();
        }
    } else if (message == WM_CAPTURE_WRITER_FAILED && wParam == kWriterStatusId) {
        StopRecording();
    }
    return 0;
}

// The id and the size given in type together tell how data is laid out; any other pair is ignored
// with success. The peaks are only stored here, and nothing is drawn from within the call.
HRESULT CCaptureDlg::OnStatusEvent(uint32_t id, void* data, uint32_t type)
{
    if (!data)
        return E_POINTER;
    const auto* words = static_cast<const int32_t*>(data);
    if (id == kLevelsStatusId && type == kLevelsRecordSize) {
        m_PeakLeft = words[1];
        m_PeakRight = words[2];
    } else if (id == kWriterStatusId && type == kWriterStatusSize && words[0] < 0 && m_Recording) {
        // Posted so that the graph is not stopped from inside the very call that reports the
        // failure. OnNotify does the stopping.
        PostMessage(WM_CAPTURE_WRITER_FAILED, kWriterStatusId, 0);
    }
    return 0;
}

// Sets the whole dialog to one of its two states. Failed or refused starts also call it with false
// to undo what the click on record did.
void CCaptureDlg::EnableControls(bool recording)
{
    const bool idle = !recording;
    EnableDlgItems(this,
                   {IDC_CAP_VIDEO_DEVICE,
                    IDC_CAP_AUDIO_DEVICE,
                    IDC_CAP_FILE_TITLE,
                    IDC_CAP_RECORD_FOLDER,
                    IDC_CAP_VIDEO_ON,
                    IDC_CAP_RECORD,
                    IDC_CAP_PRESET,
                    IDC_CAP_CONFIGURE,
                    IDC_CAP_RECORD_SETTINGS,
                    IDC_CAP_ADVANCED,
                    IDOK,
                    IDCANCEL,
                    IDC_CAP_BROWSE,
                    IDC_CAP_UNUSED_CHECK,
                    IDC_CAP_TUNER,
                    IDC_CAP_NEXT_INPUT,
                    IDC_CAP_PREVIOUS_INPUT,
                    IDC_CAP_OPTION_996,
                    IDC_CAP_TIMED_START,
                    IDC_CAP_TIME_LIMIT,
                    IDC_CAP_RECORD_OPTIONS,
                    IDC_CAP_CLOSE},
                   idle);
    EnableDlgItems(this, {IDC_CAP_AUDIO_PREVIEW}, idle && IsDlgItemChecked(this, IDC_CAP_VIDEO_ON));
    EnableDlgItems(this, {IDC_CAP_STOP}, recording);
    EnableDlgItems(this, {IDC_CAP_START_TIME}, idle && m_TimedStartOn);
    EnableDlgItems(this, {IDC_CAP_SNAPSHOT}, idle && m_Controller && m_Controller->HasGrabber());
    // BM_SETSTATE holds the button down for as long as the recording lasts, without sending a
    // click.
    if (CWnd* record = GetDlgItem(IDC_CAP_RECORD))
        record->SendMessage(BM_SETSTATE, recording, 0);
    if (m_Kind == CAPTURE_KIND_SINGLE_FRAME) {
        EnableDlgItems(
            this, {IDC_CAP_INTERVAL, IDC_CAP_INTERVAL_STOP, IDC_CAP_FRAME_LENGTH_LABEL, IDC_CAP_FRAME_LENGTH}, idle);
        const bool intervalRuns = recording && m_TimeLimitOn;
        ShowDlgItems(this, {IDC_CAP_CAPTURE_FRAME, IDC_CAP_INTERVAL_INFO}, intervalRuns);
        EnableDlgItems(this, {IDC_CAP_CAPTURE_FRAME}, recording);
        // Overrides the list above, which disabled this box for a recording, so it has to come
        // after it.
        EnableDlgItems(this, {IDC_CAP_TIME_LIMIT}, true);
    }
    // Stays zero unless recording, and ShowRecordStatsLabels takes a zero format as idle.
    GUID subtype{};
    if (recording && m_Controller)
        m_Controller->GetRecordFormatId(&subtype);
    ShowRecordStatsLabels(subtype);
}

void CCaptureDlg::ShowRecordStatsLabels(const GUID& subtype)
{
    constexpr UINT kLabelRecording = 5029, kLabelVideoRecording = 5028;
    const bool idle = subtype == GUID{};
    ShowDlgItems(this, {IDC_CAP_DISK_USE_LABEL, IDC_CAP_AUDIO_SIZE_LABEL, IDC_CAP_AUDIO_SIZE}, !idle);
    EnableDlgItems(this, {IDC_CAP_DISK_USE_LABEL, IDC_CAP_DISK_USE}, !idle);
    // Idle disables the disk-use value but does not hide it; ShowDiskUseLabel decides on its
    // visibility.
    if (!idle)
        ShowDlgItems(this, {IDC_CAP_DISK_USE}, true);
    SetDlgItemText(IDC_CAP_VIDEO_SIZE_LABEL, LoadResString(idle ? kLabelRecording : kLabelVideoRecording));
}
