// The recorder's viewer on its explorer's files: the files of the chosen
// entry's kind, videos and music played, pictures shown one by one or as
// a photo show of the whole folder, and the media files opened for playback.
#include "tvrecorder/RecorderExplorerShow.h"

#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderMediaBrowser.h"
#include "tvrecorder/RecorderPreviewMonitor.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/VCRContainerBottomBar.h"
#include "tvrecorder/VCRControlsContainer.h"
#include "tvrecorder/VCRStatusBar.h"

#include "audio/Playback.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "editing/AddFile.h"
#include "editing/WaveProjektObjects.h"
#include "import/FileKinds.h"
#include "import/ImportInterfaces.h"
#include "core/StringTable.h"
#include "shell/PathHelpers.h"
#include "video/SourceFrames.h"
#include "model/Markers.h"
#include "model/PlayListEntry.h"
#include "model/TrackOperations.h"
#include "model/Projekt.h"
#include "platform/mfc/FileDialog.h"
#include "shell/RequesterQuestions.h"
#include "video/VideoOutput.h"
#include "model/TimeFormats.h"
#include "monitor/VideoMonitorServices.h"
#include "music/SmartPreview.h"
#include "platform/user/Window.h"
#include "shell/DocumentLinks.h"
#include "shell/NewProjectDocument.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"
#include "transport/PreviewStates.h"
#include "tvcapture/CountryLookup.h"
#include "video/ObjectLengths.h"
#include "video/ReaderFrames.h"
#include "video/TransitionServices.h"
#include "views/RangeCursor.h"
#include "views/ViewZoom.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

constexpr UINT IDS_PHOTO_PROGRESS = 7089, IDS_TOO_MANY_PICTURES = 7308, IDS_RECORDER_NAME = 4698;
constexpr UINT IDS_YES = 1638, IDS_NO = 1940;
constexpr UINT IDS_RECALCULATE_FOR_SOUND = 7117;
constexpr UINT kQuestionIcon = 48;
// The explorer below its buttons over the picture.
constexpr int kExplorerTop = 31, kExplorerTopFullScreen = 71, kExplorerBottomFullScreen = 5, kExplorerRootRightGap = 9;

int64_t NowMs()
{
    // The steady clock does not follow changes of the system time, so differences between two
    // readings are true durations.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string FileTitle(const std::string& path) { return std::filesystem::path(path).stem().string(); }

int32_t ProjectPeriods(ProjektInfo* project) { return project ? project->pi_Periods : 1; }

// The program plays: a file preview, the current project or the recorder's own.
bool IsAnythingPlaying(ProjektInfo* playback)
{
    // Either project may be null and then counts as not playing.
    ProjektInfo* current = GetActiveDocumentProjekt();
    return IsPreviewPlaying() || (current && IsPlaying(current, 0)) || (playback && IsPlaying(playback, 0));
}

// Whether the smart preview plays the file's sound: the reader of the
// preview object playing the path tells its stream kind. Readers that say
// nothing are taken at their word; of the others only kinds with an audio
// reader beside them are heard.
bool PreviewPlaysWithSound(ProjektInfo* preview, const std::string& path)
{
    for (SampleInfo* track : TracksOf(preview))
        for (PlayListEntry* object : ObjectsOf(track)) {
            ProjektInfo* source = object->ple_PI;
            // The paths are compared as exact strings, so a different spelling of the same file
            // does not match.
            if (!source || GetProjektFullPath(source) != path)
                continue;
            VideoStreamInfo info{};
            if (!ReadStreamInfo(source, &info))
                return true;
            constexpr DWORD kKindsWithSound[] = {4, 8, 32, 1024, 8192};
            if (std::find(std::begin(kKindsWithSound), std::end(kKindsWithSound), info.vsi_Kind) ==
                std::end(kKindsWithSound))
                return false;
            IZQBasicAudioReader* audio = nullptr;
            auto* reader = static_cast<IUnknown*>(source->pi_VideoReader);
            if (!reader || FAILED(reader->QueryInterface(IID_IZQBasicAudioReader, reinterpret_cast<void**>(&audio))) ||
                !audio)
                return false;
            // The audio reader is requested just to learn that it exists, and the reference gained
            // by QueryInterface is given back at once.
            audio->Release();
            return true;
        }
    // A file that no preview object plays counts as having sound, so the caller does not ask about
    // recalculating it.
    return true;
}

// The nesting count of the operations that must not meet a starting recording.
class BusyScope {
public:
    // A count rather than a flag, because the scopes nest: StepExplorerMusic raises it to 1 and
    // PlayExplorerMusic to 2, and leaving the inner one must not end the outer. The destructor
    // also covers the early returns.
    explicit BusyScope(int& count) : m_count(count) { ++m_count; }
    ~BusyScope() { --m_count; }
    // A copy would lower the count a second time when it is destroyed.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int& m_count;
};

} // namespace

// Running past an end lands on the opposite end instead of carrying the remainder over: with 5
// files, index 3 and offset 3 give 0, not 1, and index 0 with offset -1 gives 4. The count must be
// above 0, which the stepping methods check first.
int WrapExplorerIndex(int index, int offset, int count)
{
    index += offset;
    if (index >= count)
        return 0;
    if (index < 0)
        return count - 1;
    return index;
}

// Cuts the list to a run of neighbouring files that still contains the chosen one, and moves the
// index along with it. The index must lie within the list. With 10 files and a limit of 3, index 4
// keeps files 4 to 6 and becomes 0; index 8 is too near the end, so files 7 to 9 stay and it
// becomes 1.
void LimitPhotoShowList(std::vector<std::string>& files, int* index, int limit)
{
    const int count = int(files.size());
    if (count <= limit)
        return;
    if (count - *index >= limit) {
        files.erase(files.begin(), files.begin() + *index);
        *index = 0;
    } else {
        files.erase(files.begin(), files.begin() + (count - limit));
        *index = *index - count + limit;
    }
    // This cuts just in the first case; after the second the list already has the limit's size.
    files.resize(size_t(limit));
}

// Estimates the time left from the average time per finished percent. For i = 50 of 200 after 5000
// ms, 25 percent are done at 200 ms each, so the remaining 75 need 15 seconds.
void PhotoShowProgress(int i, int count, int64_t elapsedMs, int* percent, int* secondsLeft)
{
    *percent = count > 0 ? int(i / (count * 0.01)) : 0;
    *secondsLeft = 0;
    // Below one full percent there is nothing to divide by, so the time left stays 0: picture 1 of
    // 200 is still 0 percent.
    if (*percent > 0) {
        const double perPercent = double(elapsedMs) / *percent;
        *secondsLeft = int(perPercent * (100 - *percent) / 1000.0);
    }
}

// ---- the explorer's files ----

char* MediaPageFolder(UINT page, bool last)
{
    // The result points at the setting itself, so writing through it changes the setting. A page
    // that is neither photo nor music gets the video folders.
    switch (page) {
    case ID_RECORDER_BROWSE_PHOTO:
        return last ? SaveSampleBase.VidRecMC_LastFotosPath : SaveSampleBase.VidRecMC_DefaultFotosPath;
    case ID_RECORDER_BROWSE_MUSIC:
        return last ? SaveSampleBase.VidRecMC_LastMusicPath : SaveSampleBase.VidRecMC_DefaultMusicPath;
    default: return last ? SaveSampleBase.VidRecMC_LastVideoPath : SaveSampleBase.VidRecMC_DefaultVideoPath;
    }
}

CVCRContainerBottomBar* CRecorder::MediaBar() const
{
    return m_pControlsContainer ? m_pControlsContainer->CurrentMediaBar() : nullptr;
}

bool CRecorder::IsExplorerShown() const { return m_mediaBrowser && m_mediaBrowser->IsShown(); }

void CRecorder::ClearExplorerFiles()
{
    // Index, kind and the photo show mark describe this list and must be reset with it; otherwise
    // ApplyPhotoLength could still act on a show whose files are gone.
    m_ExplorerFiles.clear();
    m_nExplorerIndex = 0;
    m_nExplorerKind = 0;
    m_bPhotoShowBuilt = false;
}

bool CRecorder::CollectExplorerFiles()
{
    // The list is emptied even when there is no browser to refill it, while index and kind then
    // keep their old values. Callers therefore check the index against the list again before using
    // it.
    m_ExplorerFiles.clear();
    if (!m_mediaBrowser)
        return false;
    return m_mediaBrowser->BuildPlayList(&m_ExplorerFiles, &m_nExplorerIndex, &m_nExplorerKind);
}

// The comma makes the result true whenever a browser exists; it does not tell whether the
// selection moved.
bool CRecorder::ExplorerNext(bool keyMode) { return m_mediaBrowser && (m_mediaBrowser->SelectNext(keyMode), true); }

bool CRecorder::ExplorerPrevious(bool keyMode)
{
    return m_mediaBrowser && (m_mediaBrowser->SelectPrevious(keyMode), true);
}

void CRecorder::OpenExplorer(const std::string& location)
{
    if (!m_pControlsContainer)
        return;
    const UINT page = m_pControlsContainer->CurrentPage();
    // The range test relies on the ids of the browse pages lying together, with video first and
    // music last.
    if (page < ID_RECORDER_BROWSE_VIDEO || page > ID_RECORDER_BROWSE_MUSIC)
        return;
    // The music page keeps its list and index, so the track last played can be selected again
    // below and StepExplorerMusic can go on from it.
    if (page != ID_RECORDER_BROWSE_MUSIC)
        ClearExplorerFiles();
    // Another page's explorer keeps its folder for that page and does not
    // lend its place to this one.
    if (page != m_browseMode) {
        KeepPageFolder();
        m_browseLocation.clear();
    }
    // A location given by the caller is set after the page change has cleared the old one, so it
    // wins over what was kept.
    if (!location.empty())
        m_browseLocation = location;
    if (!OpenMediaBrowser(page) || !m_mediaBrowser)
        return;
    ShowPreview(false);
    // The explorer is placed before it is shown, so it appears at its final size.
    LayoutExplorer();
    m_mediaBrowser->Show(true);
    ShowExplorerButtons(page);
    ShowControlOf(IDC_RECORDER_CAPTION_LOGO, IsFullScreen() ? SW_HIDE : SW_SHOW);
    UpdateBottomBarControls();
    // After a page other than music the list is empty here, so no file is selected.
    if (m_nExplorerIndex >= 0 && m_nExplorerIndex < int(m_ExplorerFiles.size()))
        m_mediaBrowser->SelectFile(m_ExplorerFiles[size_t(m_nExplorerIndex)]);
    MatchStatusBarToFlag();
}

void CRecorder::ShowExplorerButtons(UINT page)
{
    for (UINT id : {7042u, 7108u, 7109u, 7110u})
        ShowControlOf(id, SW_SHOW);
    // The folder buttons share one place: only the page's own one shows.
    const UINT root = page == ID_RECORDER_BROWSE_PHOTO   ? ID_RECORDER_BROWSE_ROOT_PHOTOS
                      : page == ID_RECORDER_BROWSE_VIDEO ? ID_RECORDER_BROWSE_ROOT_VIDEOS
                                                         : ID_RECORDER_BROWSE_ROOT_MUSIC;
    // The loop needs the folder button ids to be consecutive, from the first root id to the videos
    // one.
    for (UINT id = ID_RECORDER_BROWSE_ROOT; id <= ID_RECORDER_BROWSE_ROOT_VIDEOS; ++id)
        ShowControlOf(id, id == root ? SW_SHOW : SW_HIDE);
}

void CRecorder::LayoutExplorer()
{
    if (!m_mediaBrowser)
        return;
    RECT area{};
    GetPictureRect(&area);
    area.top += IsFullScreen() ? kExplorerTopFullScreen : kExplorerTop;
    if (IsFullScreen())
        area.bottom -= kExplorerBottomFullScreen;
    // The area handed over already leaves the strip above it free for the buttons, which are
    // placed upwards from its top edge below.
    m_mediaBrowser->Place(area);
    // The navigation buttons keep their sizes and stand on the explorer's top edge.
    const auto sizeOf = [this](UINT id) {
        // A button that does not exist measures 0 by 0, so it takes no room in the row.
        RECT own{};
        if (HWND control = ::GetDlgItem(m_hWnd, int(id)))
            ::GetWindowRect(control, &own);
        return SIZE{own.right - own.left, own.bottom - own.top};
    };
    const auto place = [&](UINT id, int left, int width, int height) {
        if (HWND control = ::GetDlgItem(m_hWnd, int(id)))
            ::MoveWindow(control, left, area.top - height, width, height, TRUE);
        // The right edge is returned as the left edge of the next button in the row.
        return left + width;
    };
    int x = area.left;
    for (UINT id : {7108u, 7109u, 7042u}) {
        const SIZE size = sizeOf(id);
        x = place(id, x, size.cx, size.cy);
    }
    const SIZE root = sizeOf(7104);
    const int rootLeft = area.right - kExplorerRootRightGap - root.cx;
    // The four folder buttons get the same place and the size of 7104, which is enough because
    // ShowExplorerButtons shows one of them at a time.
    for (UINT id : {7104u, 7105u, 7106u, 7107u})
        place(id, rootLeft, root.cx, root.cy);
    // The last button fills the gap between the left row and the folder button and overlaps both
    // by one pixel. With x = 100 and rootLeft = 400 it starts at 99, is 302 wide and ends at 401.
    place(7110, x - 1, rootLeft + 1 - (x - 1), root.cy);
    // The music page's details keep the names as wide as the list leaves them.
    if (m_pControlsContainer && m_pControlsContainer->CurrentPage() == ID_RECORDER_BROWSE_MUSIC)
        m_mediaBrowser->SetupDetailColumns();
}

void CRecorder::CloseExplorerWindow()
{
    // The picture comes back where the explorer lay.
    if (m_mediaBrowser && m_mediaBrowser->IsShown())
        ShowPreview(true);
    // Hiding has to follow the question above whether the explorer is shown, or the preview would
    // not be brought back.
    if (m_mediaBrowser)
        m_mediaBrowser->Show(false);
    for (UINT id : {7042u, 7108u, 7109u, 7110u, 7104u, 7105u, 7106u, 7107u})
        ShowControlOf(id, SW_HIDE);
}

// ---- starting a selection ----

int CRecorder::StartExplorerSelection()
{
    // Starts whatever is chosen in the explorer: stops what plays, collects the files, prepares
    // the video format and hands over to the method for the file kind. Returns 0 when no files
    // could be collected and 1 otherwise, even if the chosen file then fails to start.
    CVCRContainerBottomBar* bar = MediaBar();
    // The stop goes through the bar's own command, and SendMessage returns after the bar has
    // handled it, so the list is not rebuilt before that.
    if (IsAnythingPlaying(m_pPlaybackProject) && bar && bar->GetSafeHwnd())
        bar->SendMessage(WM_COMMAND, IDC_VCRBAR_STOP, 0);
    ClearExplorerFiles();
    m_bPreviewPlayerActive = false;
    // This also sets the file kind that the format choice and the switch below depend on.
    if (!m_pControlsContainer || !CollectExplorerFiles())
        return 0;
    if (bar)
        bar->SetBusy(true);
    // Pictures get a format shaped to the picture area; videos and music go back to the standard
    // television size.
    if (m_nExplorerKind != MEDIA_KIND_PICTURE)
        ResetPlaybackVideoFormat();
    else if (m_pPlaybackProject)
        FitPlaybackFormatToPicture();
    EnsureRecorderVideoMode();
    switch (m_nExplorerKind) {
    case MEDIA_KIND_MUSIC:
        // PlayExplorerMusic does not set this flag itself, unlike PlayExplorerVideo, which decides
        // on it while it runs.
        m_bPreviewPlayerActive = true;
        PlayExplorerMusic();
        break;
    case MEDIA_KIND_VIDEO:
    case MEDIA_KIND_MOVIE: PlayExplorerVideo(); break;
    case MEDIA_KIND_PICTURE:
        m_bPreviewPlayerActive = false;
        ShowExplorerPicture();
        break;
    default: break;
    }
    if (bar)
        bar->SetBusy(false);
    UpdateBottomBarControls();
    return 1;
}

void CRecorder::FitPlaybackFormatToPicture()
{
    RECT area{};
    GetPictureRect(&area);
    const SIZE size{area.right - area.left, area.bottom - area.top};
    // An empty picture area, as a collapsed window can give, leaves the project's format
    // unchanged.
    if (m_pPlaybackProject && size.cx > 0 && size.cy > 0)
        ApplyProjectVideoFormat(m_pPlaybackProject, size, GetProjektAspectRatio(m_pPlaybackProject), 0.0, 0);
}

// Plays the chosen file through the smart preview or in the recorder's own project.
// m_bPreviewPlayerActive carries the decision: it starts as true and is cleared when the kind or
// the setting rules the preview out, when no preview project exists, or when the user prefers
// recalculation to a preview without sound.
int CRecorder::PlayExplorerVideo()
{
    BusyScope busy(m_nExplorerBusy);
    m_bPhotoShowCancel = false;
    std::string path;
    // Without a valid list entry the browser's own selection is used, and an empty path ends the
    // call before the state changes.
    if (m_nExplorerIndex >= 0 && m_nExplorerIndex < int(m_ExplorerFiles.size()))
        path = m_ExplorerFiles[size_t(m_nExplorerIndex)];
    else if (m_mediaBrowser)
        path = m_mediaBrowser->GetSelectedPath();
    else
        return 0;
    if (path.empty())
        return 0;
    SetRecorderState(VRS_PLAYBACK);
    // The explorer must be closed before OpenMediaFile runs: that method toggles playback itself
    // if it finds the explorer showing, and the toggle further down would then be a second one.
    CloseExplorerWindow();
    m_bPreviewPlayerActive = true;
    if (m_nExplorerKind == MEDIA_KIND_VIDEO && SaveSampleBase.VidRecVideosUseSmartPreview) {
        DoPreviewAction(6, path.c_str());
        // If nothing plays after the first try, an active project is created when there is none,
        // and the same action is repeated.
        if (!IsAnythingPlaying(m_pPlaybackProject)) {
            if (!GetActiveDocumentProjekt())
                (void)CreateNewProjektDocument(nullptr, 4, nullptr);
            DoPreviewAction(6, path.c_str());
        }
        ProjektInfo* preview = FindSmartPreviewProject();
        if (!preview) {
            // Nothing took the file: the recorder plays it itself.
            m_bPreviewPlayerActive = false;
        } else if (!PreviewPlaysWithSound(preview, path)) {
            DoPreviewAction(5, nullptr);
            // An answer of 1 clears the flag, so the file is opened in the recorder's project
            // below; another answer starts the preview again despite the missing sound.
            if (AskFlexTwoButtons(StringTableText(IDS_RECALCULATE_FOR_SOUND).c_str(), IDS_YES, IDS_NO,
                                  "IDS_VCR_MC_USE_SMARTPREVIEW", this, kQuestionIcon) == 1)
                m_bPreviewPlayerActive = false;
            else
                DoPreviewAction(6, path.c_str());
        }
    } else {
        m_bPreviewPlayerActive = false;
    }
    if (!m_bPreviewPlayerActive) {
        // The state was already set above, so the file is opened without switching it again.
        OpenMediaFile(path.c_str(), false, VRS_PLAYBACK);
        if (m_pPlaybackProject)
            TogglePlayback(m_pPlaybackProject, 0);
    }
    SetStatusText(FileTitle(path), VCR_STATUS_MAIN, 0);
    if (CVCRContainerBottomBar* bar = MediaBar())
        bar->OnMediaStarted();
    return 1;
}

int CRecorder::PlayExplorerMusic()
{
    BusyScope busy(m_nExplorerBusy);
    m_bPhotoShowCancel = false;
    // A list that is empty or does not match its index is collected anew; the index is then
    // checked once more because collecting can fail or find nothing.
    if (m_ExplorerFiles.empty() || m_nExplorerIndex < 0 || m_nExplorerIndex >= int(m_ExplorerFiles.size()))
        CollectExplorerFiles();
    if (m_nExplorerIndex < 0 || m_nExplorerIndex >= int(m_ExplorerFiles.size()))
        return 0;
    // This refers into the list itself, so the list must not be rebuilt before the title is taken
    // from the path below.
    const std::string& path = m_ExplorerFiles[size_t(m_nExplorerIndex)];
    SetRecorderState(VRS_PLAYBACK);
    DoPreviewAction(6, path.c_str());
    // As for videos, one more try follows once an active project is sure to have been asked for.
    if (!IsAnythingPlaying(m_pPlaybackProject)) {
        if (!GetActiveDocumentProjekt())
            (void)CreateNewProjektDocument(nullptr, 4, nullptr);
        DoPreviewAction(6, path.c_str());
    }
    SetStatusText(FileTitle(path), VCR_STATUS_MAIN, 0);
    if (CVCRContainerBottomBar* bar = MediaBar())
        bar->OnMediaStarted();
    return 1;
}

PlayListEntry* CRecorder::ShowExplorerPicture()
{
    BusyScope busy(m_nExplorerBusy);
    m_bPhotoShowCancel = false;
    if (m_ExplorerFiles.empty() || m_nExplorerIndex < 0 || m_nExplorerIndex >= int(m_ExplorerFiles.size()))
        CollectExplorerFiles();
    if (m_nExplorerIndex < 0 || m_nExplorerIndex >= int(m_ExplorerFiles.size()))
        return nullptr;
    const bool opened = OpenAsPlaybackProject(m_ExplorerFiles[size_t(m_nExplorerIndex)].c_str(),
                                              kSinglePictureImportFlags);
    // The project is cut to the length for a single picture, while the end marker follows the
    // picture object's own end.
    if (m_pPlaybackProject && m_pCurrentPicture) {
        m_pPlaybackProject->pi_Size = kSinglePictureLength;
        ZoomToProject(m_pPlaybackProject, true);
        SetStartEndMarkers(m_pPlaybackProject, 0, m_pCurrentPicture->ple_EndZeit);
    }
    // A failed opening returns before the state changes and the explorer closes, so the user stays
    // at the file list.
    if (!opened)
        return nullptr;
    ++m_nPicturesShown;
    SetRecorderState(VRS_PLAYBACK);
    CloseExplorerWindow();
    if (IsFullScreen())
        ShowWindowButtons(SW_HIDE);
    if (m_pPlaybackProject)
        PlayMarkedRange(m_pPlaybackProject);
    if (m_pCurrentPicture)
        SetStatusText(m_pCurrentPicture->ple_Name, VCR_STATUS_MAIN, 0);
    if (CVCRContainerBottomBar* bar = MediaBar())
        bar->OnMediaStarted();
    return m_pCurrentPicture;
}

// ---- stepping ----

int CRecorder::StepExplorerMusic(int offset)
{
    if (m_ExplorerFiles.empty())
        return 0;
    BusyScope busy(m_nExplorerBusy);
    // The new index is valid for the list, so PlayExplorerMusic plays from this list and does not
    // collect a new one.
    m_nExplorerIndex = WrapExplorerIndex(m_nExplorerIndex, offset, int(m_ExplorerFiles.size()));
    const int result = PlayExplorerMusic();
    // Playing music does not close the explorer, so its selection has to follow the track.
    if (IsExplorerShown())
        m_mediaBrowser->SelectFile(m_ExplorerFiles[size_t(m_nExplorerIndex)]);
    return result;
}

void CRecorder::StepExplorerVideo(int offset)
{
    if (m_ExplorerFiles.empty())
        return;
    BusyScope busy(m_nExplorerBusy);
    // No selection follows here as it does for music, since PlayExplorerVideo closes the explorer.
    m_nExplorerIndex = WrapExplorerIndex(m_nExplorerIndex, offset, int(m_ExplorerFiles.size()));
    PlayExplorerVideo();
}

// Swaps the picture inside the open playback project instead of opening a new project for each
// step. It therefore needs a project, which ShowExplorerPicture creates for the first picture.
void CRecorder::StepExplorerPicture(int offset)
{
    if (m_ExplorerFiles.empty() || !m_pPlaybackProject)
        return;
    m_nExplorerIndex = WrapExplorerIndex(m_nExplorerIndex, offset, int(m_ExplorerFiles.size()));
    if (m_pCurrentPicture) {
        for (SampleInfo* track : TracksOf(m_pPlaybackProject)) {
            // The objects are gathered first because removing one while walking the track would
            // break the walk.
            std::vector<PlayListEntry*> objects;
            for (PlayListEntry* object : ObjectsOf(track))
                objects.push_back(object);
            for (PlayListEntry* object : objects)
                RemovePlayListEntry(track, object);
        }
        // The pointer named one of the removed objects and must not outlive them. If adding the
        // next file fails it stays null, and the following step finds nothing to remove.
        m_pCurrentPicture = nullptr;
    }
    const std::string& path = m_ExplorerFiles[size_t(m_nExplorerIndex)];
    m_pCurrentPicture = AddFileToArrangement(path.c_str(), path.c_str(), 0, 0x7FFFFFFF, m_pPlaybackProject, 2, 1, 0,
                                             kSteppedPictureImportFlags, -1);
    if (m_pCurrentPicture) {
        ++m_nPicturesShown;
        // Object, project and markers get the same length, so the new picture fills the whole
        // project whatever length the import gave it.
        m_pCurrentPicture->ple_StartZeit = 0;
        m_pCurrentPicture->ple_EndZeit = kSinglePictureLength;
        m_pPlaybackProject->pi_Size = kSinglePictureLength;
        ZoomToProject(m_pPlaybackProject, true);
        SetStartEndMarkers(m_pPlaybackProject, 0, kSinglePictureLength);
        SetStatusText(m_pCurrentPicture->ple_Name, VCR_STATUS_MAIN, 0);
    }
    (void)DrawVideoAtPlayCursor(m_pPlaybackProject);
}

// ---- the photo show ----

void CRecorder::BuildPhotoShow()
{
    // Builds one project from the folder's pictures: the first is opened as the playback project,
    // the others are added to it end to end, and transitions are then laid between them. The
    // methods that show a single file clear the cancel flag; here it is read between pictures and
    // before each later step, so a cancelled show keeps the pictures added so far.
    BusyScope busy(m_nExplorerBusy);
    if (m_ExplorerFiles.empty())
        CollectExplorerFiles();
    if (m_ExplorerFiles.empty() || m_nExplorerIndex < 0 || m_nExplorerIndex >= int(m_ExplorerFiles.size()))
        return;
    // An answer other than 1 leaves the list uncut, and the show then takes in every picture.
    if (int(m_ExplorerFiles.size()) > kPhotoShowLimit) {
        const char* name = LoadResStringDefault(IDS_RECORDER_NAME, "");
        char text[1024];
        std::snprintf(text, sizeof text, LoadResStringDefault(IDS_TOO_MANY_PICTURES, "%d%s%d%s%d"),
                      int(m_ExplorerFiles.size()), name, kPhotoShowLimit, name, kPhotoShowLimit);
        if (AskFlexTwoButtons(text, IDS_YES, IDS_NO, "IDS_TOO_MUCH_PICS_FOR_PHOTOSHOW", this, kQuestionIcon) == 1)
            LimitPhotoShowList(m_ExplorerFiles, &m_nExplorerIndex, kPhotoShowLimit);
    }
    const int64_t started = NowMs();
    // A provisional length at the active project's rate; the first picture replaces it with one at
    // the playback project's rate.
    int32_t length = ProjectPeriods(GetActiveDocumentProjekt()) * SaveSampleBase.VidRecDefaultFotoLen;
    int32_t position = 0, end = length;
    const int64_t loopStart = NowMs();
    int64_t markerTime = 0;
    PlayListEntry *first = nullptr, *last = nullptr, *current = nullptr;
    const int count = int(m_ExplorerFiles.size());
    for (int i = 0; i < count && !m_bPhotoShowCancel; ++i) {
        int percent = 0, seconds = 0;
        // The index equals the number of pictures already handled, so the estimate does not
        // include the one about to load.
        PhotoShowProgress(i, count, NowMs() - loopStart, &percent, &seconds);
        char progress[256];
        std::snprintf(progress, sizeof progress, LoadResStringDefault(IDS_PHOTO_PROGRESS, "%d %d %d %d"), i, count,
                      percent, seconds);
        SetStatusText(progress, VCR_STATUS_MAIN, 0);
        const std::string& path = m_ExplorerFiles[size_t(i)];
        PlayListEntry* object = nullptr;
        if (i == 0) {
            OpenAsPlaybackProject(path.c_str(), kPhotoShowImportFlags);
            // Without a project there is nothing to add the other pictures to.
            if (!m_pPlaybackProject)
                return;
            // The setting is in seconds. At 44100 samples per second, 5 seconds give 220500, so
            // the first picture runs from 0 to 220500 and the second from there to 441000.
            length = m_pPlaybackProject->pi_Periods * SaveSampleBase.VidRecDefaultFotoLen;
            position = 0;
            end = length;
            object = m_pCurrentPicture;
        } else {
            const int32_t track = GetDefaultTrackForFile(m_pPlaybackProject, path.c_str());
            object = AddFileToArrangement(path.c_str(), path.c_str(), track, 0x7FFFFFFF, m_pPlaybackProject, 2, 1, 0,
                                          kPhotoShowImportFlags, -1);
        }
        // Noted before the null check: if the chosen picture could not be loaded this stays null,
        // and the cursor goes to the start.
        if (i == m_nExplorerIndex)
            current = object;
        // A picture that fails is skipped before the position moves on, so it leaves no gap: the
        // next one takes its place in time.
        if (!object)
            continue;
        if (!first)
            first = object;
        last = object;
        object->ple_StartZeit = position;
        object->ple_EndZeit = end;
        position = end;
        end += length;
        const int64_t markerStart = NowMs();
        // The range grows with each picture, and the time this takes is summed up for the trace
        // line below.
        SetStartEndMarkers(m_pPlaybackProject, 0, object->ple_EndZeit);
        markerTime += NowMs() - markerStart;
    }
    TracePrintf("Additional Time needs %d ms\n", int(markerTime));
    if (last && !m_bPhotoShowCancel)
        SetStartEndMarkers(m_pPlaybackProject, 0, last->ple_EndZeit);
    TracePrintf("ENABLE_EXPLORER_IN_VCR: photoimport needs %d ms\n", int(NowMs() - started));
    if (!m_bPhotoShowCancel && first) {
        const int64_t phase = NowMs();
        // The transition is set on the first picture and copied from it to the others, so this has
        // to wait until all objects are in the project.
        ApplyTransitionBetweenObjects(m_pPlaybackProject, first, 1, 0);
        CopyTransitionToAllObjects(m_pPlaybackProject, first, 0);
        TracePrintf("ENABLE_EXPLORER_IN_VCR: apply transitions needs %d ms\n", int(NowMs() - phase));
    }
    if (!m_bPhotoShowCancel) {
        const int64_t phase = NowMs();
        // The length is set after the copying, so it reaches the copied transitions too. It is
        // converted from milliseconds at the playback project's rate.
        SetAllTransitionLengthsInProject(
            m_pPlaybackProject, int32_t(MillisecondsToSamples(m_pPlaybackProject->pi_Periods, kPhotoShowTransitionMs)));
        TracePrintf("ENABLE_EXPLORER_IN_VCR: setlengthofalltransitions needs %d ms\n", int(NowMs() - phase));
    }
    // The end is read again from the last object now that the transition steps have run, rather
    // than reusing the value from before.
    if (last && !m_bPhotoShowCancel)
        SetStartEndMarkers(m_pPlaybackProject, 0, last->ple_EndZeit);
    m_nPicturesShown += count;
    CloseExplorerWindow();
    // Playback is to begin at the picture chosen in the explorer, which need not be the first of
    // the show.
    SetPlayCursorPos(m_pPlaybackProject, current ? current->ple_StartOffset + current->ple_StartZeit : 0, -1, 0);
    FitPlaybackFormatToPicture();
    // From here on ApplyPhotoLength may change the show, until ClearExplorerFiles takes the mark
    // back.
    m_bPhotoShowBuilt = true;
}

void CRecorder::ApplyPhotoLength()
{
    if (!m_pControlsContainer || m_pControlsContainer->CurrentPage() != ID_RECORDER_BROWSE_PHOTO ||
        !m_bPhotoShowBuilt || !m_pCurrentPicture || !m_pPlaybackProject)
        return;
    const int32_t wanted = ProjectPeriods(GetActiveDocumentProjekt()) * SaveSampleBase.VidRecDefaultFotoLen;
    // The current picture stands for the whole show, because every picture in it is given the same
    // length; if it already fits, nothing is laid out again.
    if (m_pCurrentPicture->ple_EndZeit - m_pCurrentPicture->ple_StartZeit == wanted)
        return;
    const int32_t periods = m_pPlaybackProject->pi_Periods;
    // Seconds become milliseconds and then samples: 5 gives 5000 ms, or 220500 samples at a rate
    // of 44100.
    SetAllObjectsLength(m_pPlaybackProject,
                        int32_t(MillisecondsToSamples(periods, SaveSampleBase.VidRecDefaultFotoLen * 1000.0)));
    // The transitions get their fixed length again after the objects they join have changed.
    SetAllTransitionLengthsInProject(m_pPlaybackProject,
                                     int32_t(MillisecondsToSamples(periods, kPhotoShowTransitionMs)));
}

// ---- media files for playback ----

bool CRecorder::OpenMediaFile(const char* path, bool switchState, int32_t state)
{
    ProjektInfo* current = GetActiveDocumentProjekt();
    // The folder for recordings is read here and set back to this value after the opening, whether
    // it succeeded or not.
    char kept[MAX_PATH] = {};
    (void)GetPathSetting(kWorkFolderTvRecords, current, kept, sizeof kept, 0);
    std::string chosen = path ? path : "";
    // A null or empty path asks the user. A cancelled dialog leaves the path empty, and the method
    // goes on to its end with nothing opened.
    if (chosen.empty()) {
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                           LoadResStringDefault(2712, "*.*|*.*||"), this);
        dialog.m_ofn.lpstrTitle = LoadResStringDefault(2699, "");
        dialog.m_ofn.lpstrInitialDir = kept;
        if (dialog.DoModal() == IDOK) {
            chosen = dialog.GetPathName().GetString();
            const std::string folder = std::filesystem::path(chosen).parent_path().string();
            (void)StorePathSetting(kWorkFolderTvRecords, current, folder.c_str(), 0);
        }
    }
    bool opened = false;
    if (!chosen.empty()) {
        const int type = GetImportFileType(chosen.c_str(), __FILE__, __LINE__);
        // Accepted media and the two project kinds are opened; for another type the result stays
        // false. The project kinds also move the projects folder to where the file lies.
        if (type == IFK_ACCEPTED) {
            opened = OpenAsPlaybackProject(chosen.c_str(), 0);
        } else if (type == IFK_MOVIE_PROJECT || type == IFK_ALBUM) {
            const std::string folder = std::filesystem::path(chosen).parent_path().string();
            (void)SetPathSetting(kWorkFolderProjects, current, folder.c_str(), 0);
            opened = OpenAsPlaybackProject(chosen.c_str(), 0);
        }
    }
    (void)SetPathSetting(kWorkFolderTvRecords, current, kept, 0);
    // The state follows a successful opening, so a refused file leaves the recorder in the state
    // it had.
    if (opened && switchState)
        SetRecorderState(state);
    // This starts playback for a caller that left the explorer open. PlayExplorerVideo closes it
    // beforehand and toggles playback itself.
    if (IsExplorerShown()) {
        CloseExplorerWindow();
        if (m_pPlaybackProject)
            TogglePlayback(m_pPlaybackProject, 0);
    }
    return opened;
}

int CRecorder::ResetPlaybackVideoFormat()
{
    if (!m_pPlaybackProject)
        return 0;
    // NTSC countries get 720 by 480, the others 720 by 576.
    const SIZE size{720, IsNTSCCountry() ? 480 : 576};
    // The aspect ratio is passed as 0.0 here, while FitPlaybackFormatToPicture passes the
    // project's own.
    ApplyProjectVideoFormat(m_pPlaybackProject, size, 0.0, 0.0, 0);
    return FindFrameInWaveProjekte(m_pPlaybackProject, 0x20001, MEDIASUBTYPE_RGB24);
}

void CRecorder::EnsureRecorderVideoMode()
{
    CRecorderPreviewMonitor* monitor = GetRecorderPreviewMonitor();
    if (!monitor)
        return;
    int32_t running = -1;
    // The mode in use is given up before the new one is requested.
    monitor->ReleaseVideoMode();
    // The flag is raised just for the duration of the switch, so code that runs during the call
    // can tell it from an ordinary change.
    m_bSwitchingVideoMode = true;
    (void)monitor->SetVideoModeWithFallback(SaveSampleBase.VideoOptimizationModeMRC, &running, true);
    m_bSwitchingVideoMode = false;
}
