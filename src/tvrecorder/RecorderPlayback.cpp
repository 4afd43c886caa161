// Watching recordings in the recorder window: a recording (or any media
// file) opened as the playback project, the newest recordings of the
// recording folder offered in a menu, and the sound channels of a project.
#include "tvrecorder/Recorder.h"

#include "tvrecorder/RecorderState.h"

#include "audio/Playback.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "editing/AddFile.h"
#include "import/FileKinds.h"
#include "import/ImportInterfaces.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MixerServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/TransportServices.h"
#include "model/ProjectFileServices.h"
#include "model/Projekt.h"
#include "model/SmallRecords.h"
#include "platform/user/Menu.h"
#include "platform/user/Timer.h"
#include "shell/NewProjectDocument.h"
#include "shell/WorkFolders.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace {

// Objects of a file opened for playback are the arrangement's own, kept
// where they land.
constexpr DWORD kPlaybackImportFlags = 0x802000;
constexpr int32_t kPlayFromStartMode = 8;
constexpr uint16_t kNeutralVolume = 0xffff;

// The .MVM extension alone settles the answer. Any other name goes to GetImportFileType, and just
// the movie and disc project kinds count. A false result makes OpenAsPlaybackProject import the
// path as a media file.
bool IsProjectFileForPlayback(const char* path)
{
    if (EndsWithExtension(path, ".MVM"))
        return true;
    const int type = GetImportFileType(path, __FILE__, __LINE__);
    return type == IFK_MOVIE_PROJECT || type == IFK_DISC_PROJECT;
}

// The loaded project whose folder and file name make the path.
ProjektInfo* FindLoadedPlaybackProject(const char* path)
{
    if (!SampleBase)
        return nullptr;
    // The first match wins, so a project in sb_PLProjektList is found before one of the same path
    // in sb_ProjektList.
    for (ListHeader* list : {&SampleBase->sb_PLProjektList, &SampleBase->sb_ProjektList})
        for (ProjektInfo* p = FirstEntry<ProjektInfo>(list); p; p = NextEntry(p))
            if (SamePath(JoinPathString(p->pi_DirName, p->pi_FileName).c_str(), path))
                return p;
    return nullptr;
}

// Playback stops before the mixer, the engine and the video monitor are pointed at the project, so
// the engine isn't switched to it while still playing another one.
void ShowAsRecorderProject(ProjektInfo* project)
{
    ActivateProjektWindow(project);
    GetAudioEngineServices().StopPlaying();
    GetMixerServices().SetMixerProject(project);
    GetAudioEngineServices().SetPlayingProject(project);
    GetMonitorServices().SetVideoMonitorProject(project);
    GetTransportServices().BroadcastPlayPosition(project, -1, true);
}

} // namespace

// Returns true when a playback project is open at the end. A project file is reused if already
// loaded and loaded otherwise; any other file is placed in a fresh project.
bool CRecorder::OpenAsPlaybackProject(const char* path, DWORD importFlags)
{
    if (!path || !*path)
        return false;
    bool opened = false;
    if (IsProjectFileForPlayback(path)) {
        if (ProjektInfo* loaded = FindLoadedPlaybackProject(path)) {
            // The recorded project changes its role: the same object moves from m_RecordVIP to
            // m_pPlaybackProject, so it isn't held under both.
            if (loaded == m_RecordVIP) {
                m_pPlaybackProject = loaded;
                m_RecordVIP = nullptr;
            } else if (loaded != m_pPlaybackProject) {
                // Closing comes before the assignment because ClosePlaybackProject works on
                // m_pPlaybackProject and nulls it. When the loaded project already is the playback
                // project, neither branch runs and it is just shown again.
                ClosePlaybackProject();
                m_pPlaybackProject = loaded;
            }
            ShowAsRecorderProject(loaded);
            opened = true;
        } else if (ProjektInfo* project = GetProjectFileServices().LoadProjectFileByType(path, 1, 0, nullptr, 0)) {
            // The old project is closed only after the new one has loaded, so a failed load leaves
            // the current playback as it was.
            ClosePlaybackProject();
            m_pPlaybackProject = project;
            opened = true;
        }
    } else {
        // Here the old project goes first, so a failed import ends with no playback project at
        // all. This also resets m_pCurrentPicture before the import fills it.
        ClosePlaybackProject();
        m_pPlaybackProject = CreateNewProjektDocument(nullptr, 4, nullptr);
        if (m_pPlaybackProject) {
            m_pCurrentPicture = AddFileToArrangement(path, path, 0, 0, m_pPlaybackProject, 2, 1, 0,
                                                     importFlags | kPlaybackImportFlags, -1);
            MarkRecorderProject(m_pPlaybackProject);
            UpdateProjektEndAndRange(m_pPlaybackProject, true, false, false);
            opened = m_pCurrentPicture != nullptr;
            // A file that could not be read leaves no empty project behind.
            if (!opened)
                ClosePlaybackProject();
        }
    }
    SetFocus();
    if (opened) {
        // The recorder's volume and mute are applied again after a successful opening.
        // ENGINE_PLAY_VOLUME_NOT_SET means there is no volume to pass on.
        if (PlayVolume() != ENGINE_PLAY_VOLUME_NOT_SET)
            SetPlayVolume(PlayVolume(), 0);
        if (IsMuted())
            SetMute(true);
    }
    return opened;
}

void CRecorder::ClosePlaybackProject()
{
    // The list is asked first because the project may have been closed elsewhere; then the pointer
    // is merely dropped and not followed. Otherwise playback stops before the project is closed.
    if (m_pPlaybackProject && IsVIPInList(m_pPlaybackProject)) {
        if (IsPlaying(m_pPlaybackProject, PLAYING_OR_PRELOADING))
            StopPlayingProject(m_pPlaybackProject);
        for (SampleInfo* track : TracksOf(m_pPlaybackProject))
            for (PlayListEntry* object : ObjectsOf(track))
                object->ple_Volume = kNeutralVolume;
        CloseRecorderProject(m_pPlaybackProject);
    }
    // Both pointers are cleared in either case, so a second call does nothing.
    m_pPlaybackProject = nullptr;
    m_pCurrentPicture = nullptr;
}

// The answer comes from the first object on the first track that has one: with an empty first
// track and a stereo file on the second, it is 2. It stays 0 for a null project, one without
// objects, or a reader that gives no audio information.
int CRecorder::GetNumberOfAudioChannels(ProjektInfo* project)
{
    const DWORD start = GetUserClockTime();
    int channels = 0;
    PlayListEntry* first = nullptr;
    if (project)
        for (SampleInfo* track : TracksOf(project)) {
            for (PlayListEntry* object : ObjectsOf(track)) {
                first = object;
                break;
            }
            // The inner break leaves just the object loop, so the track loop needs its own exit.
            if (first)
                break;
        }
    auto* reader = first && first->ple_PI ? static_cast<IUnknown*>(first->ple_PI->pi_VideoReader) : nullptr;
    IZQBasicAudioReader* audio = nullptr;
    if (reader && SUCCEEDED(reader->QueryInterface(IID_IZQBasicAudioReader, reinterpret_cast<void**>(&audio)))) {
        AudioStreamInfo info{};
        info.asi_Size = sizeof info;
        if (SUCCEEDED(audio->GetAudioInfo(&info, 0)))
            channels = info.asi_Format.nChannels;
        // Balances the reference QueryInterface took, whether or not GetAudioInfo succeeded.
        audio->Release();
    }
    TracePrintf("GetNumberOfAudioChannels needs %d ms\n", int(GetUserClockTime() - start));
    return channels;
}

void CRecorder::ScanLastRecordings()
{
    // Clearing first means a missing folder setting leaves an empty list, not the previous scan's
    // entries.
    m_LastRecordings.clear();
    std::string folder;
    if (FAILED(GetPathSettingStr(kWorkFolderTvRecords, nullptr, &folder, 0)) || folder.empty())
        return;
    std::error_code error;
    // With the error code passed in, a folder that can't be opened gives an empty loop instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error) || !EndsWithExtension(entry.path().string(), ".MVM"))
            continue;
        const auto written = entry.last_write_time(error);
        if (error)
            continue;
        const std::filesystem::path file = entry.path().lexically_normal();
        m_LastRecordings.push_back({file.string(), file.stem().string(), written});
    }
    // Newest first; files with equal times keep the order in which the folder listed them.
    std::stable_sort(m_LastRecordings.begin(), m_LastRecordings.end(),
                     [](const LastRecording& a, const LastRecording& b) { return a.written > b.written; });
}

void CRecorder::AddLastRecordingsToMenu(HMENU menu)
{
    // With no recordings the placeholder entry stays in the menu.
    if (!menu || m_LastRecordings.empty())
        return;
    ::DeleteMenu(menu, ID_LAST_RECORDINGS_PLACEHOLDER, MF_BYCOMMAND);
    const size_t shown = std::min<size_t>(m_LastRecordings.size(), kLastRecordingsInMenu);
    // An owner-drawn entry keeps the title's address: the list holds the text.
    for (size_t k = 0; k < shown; ++k)
        ::AppendMenu(menu, MF_OWNERDRAW, ID_LAST_RECORDING_FIRST + UINT(k), m_LastRecordings[k].title.c_str());
}

void CRecorder::PlayLastRecording(UINT command)
{
    // Reverses the numbering of AddLastRecordingsToMenu: ID_LAST_RECORDING_FIRST + 2 is
    // m_LastRecordings[2]. The list must therefore keep its order while the menu is in use. A
    // command below the first ID is rejected before the index is used.
    const size_t index = size_t(command - ID_LAST_RECORDING_FIRST);
    if (command < ID_LAST_RECORDING_FIRST || index >= m_LastRecordings.size())
        return;
    OpenAsPlaybackProject(m_LastRecordings[index].path.c_str(), 0);
    SetRecorderState(VRS_PLAYBACK);
    ShowTimedStatusText("");
}

// A recording chosen for playback starts from its beginning.
void CRecorder::PlayPlaybackProjectFromStart()
{
    if (!m_pPlaybackProject)
        return;
    // The start mode applies to this one StartPlayback call; the project's own mode is put back
    // afterwards.
    const int32_t mode = m_pPlaybackProject->pi_PlayMode;
    m_pPlaybackProject->pi_PlayMode = kPlayFromStartMode;
    StartPlayback(m_pPlaybackProject, 0, 0, 0);
    m_pPlaybackProject->pi_PlayMode = mode;
}

void OpenRecorderLastRecording(UINT command)
{
    if (CRecorder* recorder = GetRecorderWindow())
        recorder->PlayLastRecording(command);
}
