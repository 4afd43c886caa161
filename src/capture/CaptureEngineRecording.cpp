// Recordings of the capture engine: the names of its files, the start of
// a take, its end with the files it wrote and the warning about inserted
// frames, the abort, stills and presets.
#include "capture/CaptureEngine.h"
#include "capture/CaptureDlg.h"
#include "capture/CaptureDlgControls.h"
#include "capture/CapturePaths.h"
#include "capture/RecordFiles.h"
#include "capture/RecordItem.h"
#include "capture/RecordingLimits.h"

#include "audio/SampleBase.h"
#include "audio/ShellServices.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "model/ExplorerServices.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/Timer.h"
#include "platform/win32/MessageBoxCodes.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Time.h"
#include "projectfiles/DerivedFileNames.h"
#include "shell/RequesterQuestions.h"
#include "shell/WorkFolders.h"
#include "tvcapture/DirectShowController.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <strings.h>

namespace {

constexpr UINT IDS_TAKE_TITLE_FORMAT = 4230, IDS_TAKE_EXISTS = 1642, IDS_TAKE_CANNOT_CONNECT = 3258,
               IDS_TAKE_MANY_INSERTED = 3328, IDS_TAKE_NO_STILL = 3521, IDS_TAKE_OK = 2719;
// With a one-second wait after each taken title, the search can last about 1000 seconds, a little
// under 17 minutes.
constexpr int kTakeNameTries = 1000;
// The count serves twice: it sets how many lettered names CRecordPartFiles watches, and
// WriterIsRaw compares the controller's file count with it to recognise the raw writer.
constexpr int kRecordPartCount = 20;
// A raw-writer part shorter than this holds no picture and goes at the stop.
constexpr int64_t kSmallestRecordPart = 2048;
constexpr const char* kManyInsertedKey = "SHOW_CAPTURE_MANY_INSERTED_FRAMES";

// The wall clock's local time with string 4230: 03-03-2024_20ore15-07.
std::string TakeTitleNow()
{
    const time_t now = time_t(GetWallClockSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char title[128] = {};
    std::strftime(title, sizeof title, LoadResString(IDS_TAKE_TITLE_FORMAT), &local);
    return title;
}

// Zero stands for "no time" and gives dashes; TraceRecording relies on this when no item is armed.
std::string ClockText(uint32_t unixSeconds)
{
    if (unixSeconds == 0)
        return "--:--:--";
    const time_t when = time_t(unixSeconds);
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// One lock for the whole process, made on first use, so stills are serialised across engines and
// not just within one.
std::mutex& SnapshotLock()
{
    static std::mutex lock;
    return lock;
}

// The resource string is the printf format, so the values passed must match its conversions in
// number and type. Text that outgrows the format's length by 512 characters or more is cut, not
// overrun.
template <class... Values>
std::string TakeText(UINT id, Values... values)
{
    const std::string format = LoadResString(id);
    std::vector<char> text(format.size() + 512);
    std::snprintf(text.data(), text.size(), format.c_str(), values...);
    return text.data();
}

// Yes when the file may be replaced.
bool TakeMayOverwrite(const std::string& path)
{
    return ShowMessageEx(TakeText(IDS_TAKE_EXISTS, path.c_str()).c_str(), MB_YESNO | MB_ICONQUESTION, 0) == IDYES;
}

// The caller owns the reference the new take comes with and must either release it or hand it on.
// The file is entered twice, as filePath and as the first physical file, which is why
// StartRecording adds further files from index 1 only.
RecordItem* NewTake(const RecordItem* from, const std::string& file, int64_t freeBytes, uint32_t flags)
{
    auto* take = new RecordItem;
    // Without a source item the times and title keep the values RecordItem gives them;
    // StartRecording then sets the start and end of a manual recording itself.
    if (from) {
        take->start = from->start;
        take->end = from->end;
        std::snprintf(take->title, sizeof take->title, "%s", from->title);
    }
    std::snprintf(take->filePath, sizeof take->filePath, "%s", file.c_str());
    take->freeSpace = uint64_t(freeBytes);
    take->flags = 0;
    take->recordFlags = flags;
    take->AddPhysFile(file.c_str(), 0);
    return take;
}

} // namespace

// ---- the parts of a recording -----------------------------------------------------------------

CRecordPartFiles::CRecordPartFiles(const std::string& recordFile) : m_recordFile(recordFile)
{
    // Names() reads m_recordFile, which the initialiser list has already set by the time this loop
    // runs.
    for (const std::string& name : Names())
        m_atStart.push_back(StateOf(name));
}

std::vector<std::string> CRecordPartFiles::Names() const
{
    std::vector<std::string> names;
    // A default-constructed object has no record file, so it yields no names and NamesWrittenSince
    // stays empty.
    if (m_recordFile.empty())
        return names;
    names.push_back(m_recordFile);
    for (int index = 0; index < kRecordPartCount; ++index) {
        char part[MAX_PATH];
        // Each round starts from a fresh copy of the record file name because the letters are put
        // into the buffer itself; reusing it would pile letter upon letter. A name that cannot
        // take its letters is left out, so the list may hold fewer than 21 entries.
        std::snprintf(part, sizeof part, "%s", m_recordFile.c_str());
        if (AppendIndexLetters(part, sizeof part, index))
            names.push_back(part);
    }
    return names;
}

// The error_code overloads keep a missing or unreadable file from throwing; it is then simply
// reported as not existing, with size -1. A directory of that name also counts as not existing,
// since only regular files are accepted.
CRecordPartFiles::FileState CRecordPartFiles::StateOf(const std::string& name)
{
    FileState state{name};
    std::error_code error;
    const auto status = std::filesystem::status(name, error);
    state.existed = !error && std::filesystem::is_regular_file(status);
    if (state.existed) {
        state.size = int64_t(std::filesystem::file_size(name, error));
        state.modified = std::filesystem::last_write_time(name, error).time_since_epoch().count();
    }
    return state;
}

// Compares the disk now with the state taken in the constructor. A part absent then and present
// now counts even at 0 bytes; one that had 5000 bytes and still has the same size and time does
// not. A file deleted since the start is not listed either.
std::vector<std::string> CRecordPartFiles::NamesWrittenSince() const
{
    std::vector<std::string> written;
    for (const FileState& before : m_atStart) {
        const FileState now = StateOf(before.name);
        if (now.existed && (!before.existed || now.size != before.size || now.modified != before.modified))
            written.push_back(before.name);
    }
    return written;
}

// Only the names this recording wrote: a user's file of the same pattern
// that was there before stays as it is.
void AttachRecordParts(RecordItem* take, const CRecordPartFiles& parts)
{
    for (const std::string& name : parts.NamesWrittenSince()) {
        // A part of 2047 bytes is deleted and one of 2048 bytes is kept. The list of names was
        // completed before the loop, so removing files here does not disturb it.
        if (GetFileSize64(name.c_str()) < kSmallestRecordPart)
            RemoveFile(name.c_str(), false);
        else
            take->AddPhysFile(name.c_str(), 0);
    }
}

bool TooManyFramesInserted(int64_t inserted, int64_t captured)
{
    // The order changes here: the report takes the captured frames first and the inserted ones
    // third, while this function receives the inserted ones first.
    return FrameLossReport{captured, 0, inserted}.TooManyInserted();
}

// ---- names ----------------------------------------------------------------------------

std::string CCaptureEngine::GetCaptureFolder(const std::string& path)
{
    // An empty path falls back to the capture work folder from the settings. A separator is added
    // only where one is lacking, so "/tv" becomes "/tv/" and "/tv/" stays; if the setting is empty
    // too, the result stays empty and does not turn into the root folder.
    std::string folder = path;
    if (folder.empty())
        GetPathSettingStr(kWorkFolderCapture, nullptr, &folder, 0);
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

// Only the folder and extension of the base survive; its title is replaced by the current time.
// "/tv/old.mpg" becomes something like "/tv/03-03-2024_20ore15-07.mpg". After the last try the
// title is returned even if it is taken, so a caller must still be ready to find an existing file,
// as StartRecording does.
std::string CCaptureEngine::MakeCaptureFileName(const std::string& base, bool checkProjects, bool checkFiles,
                                                bool firstUnchecked, bool nameOnly)
{
    const std::filesystem::path whole(ToNativePath(base.c_str()));
    const std::filesystem::path folder = whole.parent_path();
    const std::string extension = whole.extension().string();
    std::string title;
    for (int attempt = 0; attempt < kTakeNameTries; ++attempt) {
        title = TakeTitleNow();
        // With firstUnchecked the first title is accepted as it is, so neither of the two checks
        // below runs.
        if (attempt == 0 && firstUnchecked)
            break;
        const bool taken = (checkProjects && IsOpenProjectTitle(title)) ||
                           (checkFiles && AnyFileBeginsWith(folder, title));
        if (!taken)
            break;
        // The title is made from the clock, so waiting a second is what produces a different one
        // for the next try.
        SleepOnUserClock(1000);
    }
    if (nameOnly)
        return title + extension;
    return (folder / (title + extension)).string();
}

void CCaptureEngine::BuildTargetFileName(std::string* target, std::string* audioFile)
{
    GUID subtype{};
    if (m_controller)
        m_controller->GetRecordFormatId(&subtype);
    const CHANNEL_LIST_ENTRY* channel = m_channelStore->GetCurrentChannel();
    // A radio channel gets .MPA whatever record format the controller reports. Without a
    // controller the format stays an all-zero GUID.
    const char* extension = channel && (channel->flags & CHANNEL_FLAG_RADIO) ? ".MPA" : RecordFileExtension(subtype);
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s", m_nextFileName.c_str());
    // When the format has no extension of its own, the one already in m_nextFileName is left in
    // place.
    if (*extension)
        SetFileExtension(path, extension, true);
    if (target)
        *target = path;
    // The wave name is derived after the extension has been set, so it follows the final target.
    // Either output pointer may be null if the caller does not need it.
    if (audioFile)
        *audioFile = MakeWavFileName(path, 0);
}

void CCaptureEngine::ClearScheduledItem()
{
    if (m_scheduledItem)
        m_scheduledItem->Release();
    m_scheduledItem = nullptr;
}

// Null is ignored and does not disarm anything; ClearScheduledItem is there for that. The new item
// is referenced before the old one is released, so arming the same item again cannot delete it in
// between.
void CCaptureEngine::SetScheduledItem(RecordItem* item)
{
    if (!item)
        return;
    item->AddRef();
    if (m_scheduledItem)
        m_scheduledItem->Release();
    m_scheduledItem = item;
    const std::string folder = std::filesystem::path(ToNativePath(m_nextFileName.c_str())).parent_path().string();
    const std::string file = item->PhysFiles().IsEmpty() ? item->filePath : item->PhysFiles().GetTail()->path;
    const std::string title = std::filesystem::path(ToNativePath(file.c_str())).stem().string();
    // The folder comes from the previous next name and the title from the item's last file,
    // without its extension. With "/tv/x.mpg" as the next name and "/old/News.avi" in the item,
    // the result is "/tv/News"; BuildTargetFileName adds the extension later.
    m_nextFileName = GetCaptureFolder(folder) + title;
}

// ---- start ----------------------------------------------------------------------------

HRESULT CCaptureEngine::ReportStartFailure()
{
    // StartRecording has already stopped the preview when it gives up, so the preview is brought
    // back here. Its own result is not passed on: the caller gets E_FAIL either way.
    StartPreview(ENGINE_PREVIEW_RESTART);
    return E_FAIL;
}

// Runs in a fixed order: stop the preview, choose the preset, settle the names, clear existing
// files out of the way, note the state of the parts, build the record graph, run it. Only after
// the graph has been told to run do m_recording and m_currentTake change, so Stop ignores a start
// that got no further.
HRESULT CCaptureEngine::StartRecording(uint32_t flags)
{
    if (m_recording || !m_controller)
        return E_FAIL;
    StopGraphAndPreview();
    m_previewing = 0;
    // Must be read before a manual recording creates its own item below; afterwards every
    // recording would look scheduled, and WarnAboutInsertedFrames would show no message.
    m_scheduled = m_scheduledItem ? 1 : 0;
    // Comes before the names are built, because BuildTargetFileName asks the controller for the
    // record format to pick the extension.
    if (flags & ENGINE_RECORD_DEFAULT_PRESET)
        SwitchToDefaultPreset();

    std::string target, audioFile;
    // An armed item that already has files keeps its chosen name, which is not checked for being
    // free; the final path, with its extension, is written back into the item. Otherwise the name
    // is made from the current time and checked against open projects and existing files.
    if (m_scheduledItem && !m_scheduledItem->PhysFiles().IsEmpty()) {
        CPhysFile* last = m_scheduledItem->PhysFiles().GetTail();
        m_nextFileName = last->path;
        BuildTargetFileName(&target, &audioFile);
        last->path = target;
    } else {
        m_nextFileName = MakeCaptureFileName(m_nextFileName, true, true, false, false);
        BuildTargetFileName(&target, &audioFile);
        // A manual recording gets an item too, so m_scheduledItem is set throughout any recording
        // and Stop releases it in the same way as an armed one.
        if (!m_scheduledItem) {
            m_scheduledItem = NewTake(nullptr, target, 0, 0);
            m_scheduledItem->start = uint32_t(GetWallClockSeconds());
            m_scheduledItem->end = 0;
        }
    }
    const std::string folder = std::filesystem::path(target).parent_path().string();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    m_freeDiskBytes = int64_t(GetDiskFreeBytes(folder.c_str()));

    ReleaseCurrentTake();
    RecordItem* take = NewTake(m_scheduledItem, target, m_freeDiskBytes, flags);

    // The question appears only if the file exists. Recording goes on only when the user says yes
    // and the deletion succeeds; a no or a failed deletion releases the take and restores the
    // preview.
    if (FileExists(target.c_str()) && !(TakeMayOverwrite(target) && RemoveFile(target.c_str(), false))) {
        take->Release();
        return ReportStartFailure();
    }
    if ((flags & ENGINE_RECORD_SEPARATE_AUDIO) && FileExists(audioFile.c_str())) {
        if (!TakeMayOverwrite(audioFile)) {
            take->Release();
            return ReportStartFailure();
        }
        // Companion files of the old wave file are removed, since they describe audio that is
        // about to be replaced.
        for (const char* companion : {".HDP", ".H0"})
            RemoveFile(SetFileExtensionString(audioFile.c_str(), companion).c_str(), false);
    }
    // A filled secondPath also tells CancelRecording that there is a wave file to delete.
    if (flags & ENGINE_RECORD_SEPARATE_AUDIO)
        std::snprintf(take->secondPath, sizeof take->secondPath, "%s", audioFile.c_str());

    GUID format{};
    m_controller->GetRecordFormatId(&format);
    SaveSettings(m_defaultSection.c_str());
    // Taken after the old target is removed and before SetupRecord. Any later, files created by
    // the writer would look as if they had been there beforehand.
    m_recordParts = CRecordPartFiles(target);
    if (FAILED(m_controller->SetupRecord(take, 0, 0))) {
        take->Release();
        m_controller->StopRecord();
        StopRecording();
        ClearFlags();
        StartPreview(ENGINE_PREVIEW_RESTART);
        ShowMessageId(IDS_TAKE_CANNOT_CONNECT, MB_OK | MB_ICONEXCLAMATION);
        return E_FAIL;
    }
    m_controller->UpdateVideoPosition();
    m_controller->RunGraph();
    m_explorerWasLocked = GetExplorerServices().SetExplorerCaptureLock(true);
    m_recording = 1;
    m_currentTake = take;
    int32_t count = 0;
    // Index 0 is skipped because NewTake has already entered the target. Names without a file on
    // disk are left out for now; AttachTakeFiles builds the list anew when the recording stops.
    if (SUCCEEDED(m_controller->GetRecordFileCount(&count)))
        for (int32_t index = 1; index < count; ++index) {
            std::string path;
            if (SUCCEEDED(m_controller->GetRecordFilePath(index, &path)) && FileExists(path.c_str()))
                take->AddPhysFile(path.c_str(), 0);
        }
    // The list holds a reference of its own beside the one m_currentTake owns, so either can let
    // go without invalidating the other.
    take->AddRef();
    m_takes.AddTail(take);
    TraceRecording("Start");
    return 0;
}

void CCaptureEngine::TraceRecording(const char* what)
{
    TracePrintf("********* Capture %s (%s) - should start @ (%s) \n", what,
                ClockText(uint32_t(GetWallClockSeconds())).c_str(),
                ClockText(m_scheduledItem ? m_scheduledItem->start : 0).c_str());
}

// ---- end ------------------------------------------------------------------------------

HRESULT CCaptureEngine::StopRecording() { return Stop(true); }

// The raw writer reports its full set of lettered parts, whatever it wrote.
bool CCaptureEngine::WriterIsRaw()
{
    // Asks the live writer, so it has to be called before StopRecord. Needs a controller; Stop has
    // checked that.
    int32_t count = 0, parts = 0;
    return m_controller->Writer() && FAILED(m_controller->GetWriterFileCount(&parts)) &&
           SUCCEEDED(m_controller->GetRecordFileCount(&count)) && count == kRecordPartCount;
}

void CCaptureEngine::AttachTakeFiles(bool rawWriter, const std::string& recordFile)
{
    if (!m_currentTake)
        return;
    if (!rawWriter) {
        // The files the writer names, the first among them the record file
        // (a digital writer picks its extension itself); the target stays
        // when the writer names none.
        std::vector<std::string> written;
        int32_t count = 0;
        if (SUCCEEDED(m_controller->GetRecordFileCount(&count)))
            for (int32_t index = 0; index < count; ++index) {
                std::string path;
                if (SUCCEEDED(m_controller->GetRecordFilePath(index, &path)) && FileExists(path.c_str()))
                    written.push_back(path);
            }
        if (written.empty())
            return;
        // The old entries are dropped only once at least one written file is known, so the take
        // does not end up empty here.
        m_currentTake->RemoveAllPhysFiles();
        for (const std::string& path : written)
            m_currentTake->AddPhysFile(path.c_str(), 0);
        return;
    }
    if (recordFile.empty())
        return;
    m_currentTake->RemoveAllPhysFiles();
    // Here the files come from the comparison with the start, not from the writer. If nothing was
    // written, the take is left without files.
    AttachRecordParts(m_currentTake, m_recordParts);
}

void CCaptureEngine::WarnAboutInsertedFrames(int64_t inserted, int64_t captured)
{
    // Cleared first, so the text describes the last stop only. It is kept even when the message
    // itself is suppressed for a silent engine or a scheduled recording.
    m_lastWarning.clear();
    if (!TooManyFramesInserted(inserted, captured))
        return;
    m_lastWarning = TakeText(IDS_TAKE_MANY_INSERTED, m_controller->SyncFrameRate());
    if (m_silent || m_scheduled)
        return;
    ShowFlexMessage(m_lastWarning.c_str(), IDS_TAKE_OK, true, kManyInsertedKey, nullptr, 0x2000);
}

// With no recording running this returns S_OK and leaves the preview alone, even if restartPreview
// is set.
HRESULT CCaptureEngine::Stop(bool restartPreview)
{
    if (!m_controller || !m_recording)
        return S_OK;
    int64_t position = 0, lost = 0;
    m_controller->GetRecordPosition(&position, &lost);
    // The frame counts and the kind of writer are read while the record graph still exists; they
    // are used after StopRecord has ended it.
    const int64_t captured = m_controller->GetVideoStreamStats().delivered;
    const int64_t inserted = m_controller->GetSyncInsertedFrames();
    const bool raw = WriterIsRaw();

    m_controller->StopGraph();
    GetExplorerServices().SetExplorerCaptureLock(m_explorerWasLocked);
    m_controller->CalculateCorrectAudioSampleRateAndVideoFrameRate(1, 0);
    m_controller->WriteCorrectAudioSampleRateToINI();
    m_recording = 0;
    const std::string recordFile = m_controller->GetRecordFileName();
    m_controller->SetAndRewriteSampleRate();
    // The writer names its parts until the record graph goes; a raw
    // writer's parts are looked at once they are closed.
    if (!raw)
        AttachTakeFiles(false, recordFile);
    m_controller->StopRecord();
    if (raw)
        AttachTakeFiles(true, recordFile);

    WarnAboutInsertedFrames(inserted, captured);
    if (m_scheduledItem)
        TraceRecording("Stop");
    // The take's own flags decide, so RestorePreset runs only for a recording whose start saved a
    // preset through SwitchToDefaultPreset. It has to precede the preview restart, because
    // rebuilding for a preset stops the graph and the preview.
    if (m_currentTake && (m_currentTake->recordFlags & ENGINE_RECORD_DEFAULT_PRESET))
        RestorePreset();
    // Released only after the trace above, which still reads the item's start time. m_currentTake
    // stays set, so the finished take remains readable through CurrentTake.
    if (m_scheduledItem) {
        m_scheduledItem->Release();
        m_scheduledItem = nullptr;
    }
    // Prepares a fresh title in the same folder with the same extension. If that second's title is
    // already in use, this waits, and the preview returns only afterwards.
    m_nextFileName = MakeCaptureFileName(m_nextFileName, true, true, false, false);
    if (restartPreview)
        StartPreview(ENGINE_PREVIEW_RESTART);
    return S_OK;
}

HRESULT CCaptureEngine::CancelRecording()
{
    if (!m_controller)
        return E_FAIL;
    m_controller->StopGraph();
    GetExplorerServices().SetExplorerCaptureLock(m_explorerWasLocked);
    m_recording = 0;
    // Fetched before StopRecord, as in Stop, since the name belongs to the recording being ended.
    const std::string recordFile = m_controller->GetRecordFileName();
    m_controller->StopRecord();
    if (m_currentTake && !recordFile.empty()) {
        // Deletes after the writer has been stopped, and only what changed since the start; older
        // files with the same lettered pattern survive.
        for (const std::string& name : m_recordParts.NamesWrittenSince())
            RemoveFile(name.c_str(), false);
        if (m_currentTake->secondPath[0]) {
            RemoveFile(m_currentTake->secondPath, false);
            RemoveFile(SetFileExtensionString(m_currentTake->secondPath, ".H0").c_str(), false);
        }
        // Drops the list's reference only. m_currentTake keeps its own, so the pointer is still
        // valid after this.
        if (POSITION at = m_takes.Find(m_currentTake)) {
            m_takes.RemoveAt(at);
            m_currentTake->Release();
        }
    }
    if (m_scheduledItem) {
        m_scheduledItem->Release();
        m_scheduledItem = nullptr;
    }
    StartPreview(ENGINE_PREVIEW_RESTART);
    return S_OK;
}

void CCaptureEngine::FinishRecordingRates()
{
    if (!m_controller)
        return;
    m_controller->CalculateCorrectAudioSampleRateAndVideoFrameRate(1, 0);
    m_controller->AdjustVideoStart();
}

// ---- stills ---------------------------------------------------------------------------

HRESULT CCaptureEngine::TakeSnapshot(const char* file)
{
    // Held until return, including the message on failure and a possible wait for a free title.
    std::lock_guard<std::mutex> serialised(SnapshotLock());
    if (!m_controller || !file)
        return E_FAIL;
    // Gives MakeCaptureFileName its base at the end: the next name goes to the still's folder and
    // keeps the extension passed in, not .jpg.
    m_nextFileName = file;
    const std::string picture = SetFileExtensionString(file, ".jpg");
    HRESULT hr = E_FAIL;
    {
        // The inner block ends the wait cursor before a message box or the click sound follows.
        ScopedWaitCursor wait;
        hr = m_controller->TakeSnapShot(picture.c_str());
    }
    if (FAILED(hr)) {
        m_recording = 0;
        ShowMessageId(IDS_TAKE_NO_STILL, MB_OK | MB_ICONEXCLAMATION);
        return hr;
    }
    if (SingleFrameOptions() & kSingleFrameClickSound)
        PlayClickSound();
    // A negative size means there is no picture file, so no take is listed although the controller
    // reported success.
    if (GetFileSize64(picture.c_str()) >= 0) {
        const std::string folder = std::filesystem::path(picture).parent_path().string();
        m_freeDiskBytes = int64_t(GetDiskFreeBytes(folder.c_str()));
        // The list takes over the single reference from NewTake. There is no AddRef as in
        // StartRecording, because a still does not become m_currentTake.
        m_takes.AddTail(NewTake(nullptr, picture, m_freeDiskBytes, 0));
    }
    m_nextFileName = MakeCaptureFileName(m_nextFileName, true, true, false, false);
    return hr;
}

void CCaptureEngine::PlayClickSound()
{
    // The program's own click, then the system's one over it.
    for (const char* folder : {"Default", "Media"})
        ::PlayClickSound({folder});
}

// ---- presets --------------------------------------------------------------------------

void CCaptureEngine::RebuildAfterPreset(int32_t index)
{
    // The callers have checked m_controller. The index is only a request: m_currentPreset is read
    // back from the controller afterwards and becomes -1 if that fails, so it can differ from the
    // index passed in.
    StopGraphAndPreview();
    ClearFlags();
    m_controller->ChoosePreset(index);
    int32_t current = -1;
    m_currentPreset = SUCCEEDED(m_controller->GetCurrentPreset(&current)) ? current : -1;
}

int32_t CCaptureEngine::SelectDefaultPreset() { return SelectPreset(m_defaultZqvPreset); }

int32_t CCaptureEngine::SwitchToDefaultPreset()
{
    if (!m_controller)
        return m_currentPreset;
    m_savedPreset = m_currentPreset;
    const std::vector<CCapturePresetData>& presets = m_controller->Presets();
    // The default replaces the current preset when that is unset, out of range or not a ZQV one;
    // with 3 presets, index 5 leads to the default. A current ZQV preset is kept, but the graph is
    // rebuilt all the same.
    if (m_currentPreset < 0 || size_t(m_currentPreset) >= presets.size() ||
        presets[size_t(m_currentPreset)].type != PRESET_TYPE_ZQV)
        m_currentPreset = m_defaultZqvPreset;
    RebuildAfterPreset(m_currentPreset);
    return m_currentPreset;
}

// Goes back to what SwitchToDefaultPreset saved; before its first call m_savedPreset is -1.
int32_t CCaptureEngine::RestorePreset()
{
    if (!m_controller)
        return m_currentPreset;
    m_currentPreset = m_savedPreset;
    RebuildAfterPreset(m_currentPreset);
    return m_currentPreset;
}

int32_t CCaptureEngine::SelectPreset(int32_t index)
{
    if (!m_controller)
        return m_currentPreset;
    {
        ScopedWaitCursor wait;
        RebuildAfterPreset(index);
    }
    RefreshVideoFormat(nullptr);
    // Rebuilding has stopped the preview. Only a DVB device gets it back here; for others the
    // caller has to start it again.
    if (IsDVBDevice())
        StartPreview(ENGINE_PREVIEW_RESTART);
    return m_currentPreset;
}
