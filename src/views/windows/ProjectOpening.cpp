/*
 * Opens movies by three routes that share one ending. Each route settles what happens to the
 * arrangements already open, loads the file with LoadProjectDefault and passes the result to
 * CompleteOpen, which gives it a window and tells the rest of the program. Asking and closing are
 * separate passes, so a refusal during the questions leaves every arrangement open. A null result
 * means cancelled, refused or failed.
 */
#include "views/windows/ProjectOpening.h"
#include "views/windows/DrawModeSwitch.h"
#include "views/windows/Tev4View.h"

#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "editing/MovieFormat.h"
#include "export/ExportUtilities.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/DiscServices.h"
#include "listeners/ListenerEvents.h"
#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "model/ExplorerServices.h"
#include "model/Projekt.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "projectfiles/ProjectLoader.h"
#include "shell/DiscMenuMovies.h"
#include "shell/FileRequesters.h"
#include "shell/NewProjectDocument.h"
#include "shell/Tev4Doc.h"
#include "shell/WorkFolders.h"

#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr UINT kOpenMovieTitle = 1525;
constexpr UINT kSecondMovieFilter = 2710;
constexpr UINT kBackupMovieFilter = 2698;
constexpr UINT kMovieFilter = 3781;
constexpr DWORD kLoadIntoProjectsFolder = 0x40000;
// The main screen mode of the disc maker.
constexpr int kDiscScreenMode = 2;
// The clip project of the media pool stays open.
constexpr int kExportFolderLogLevel = 2;

// Returns a copy of the pointers, because callers close arrangements while they loop and must not
// walk the live list meanwhile.
std::vector<ProjektInfo*> OpenVipArrangements()
{
    std::vector<ProjektInfo*> arrangements;
    if (SampleBase)
        for (ProjektInfo* p : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
            if (p->pi_Kind == PROJEKT_KIND_VIP)
                arrangements.push_back(p);
    return arrangements;
}

// Every arrangement with a window is asked whether it may close; false when
// one refuses (or, when asked, while something plays).
bool AskArrangementsToClose(bool refuseWhilePlaying)
{
    for (ProjektInfo* p : OpenVipArrangements()) {
        // Checked inside the loop, so playback does not matter when no arrangement is open.
        if (refuseWhilePlaying && GetAudioEngineServices().IsPlaying())
            return false;
        if (!refuseWhilePlaying)
            GetAudioEngineServices().StopPlaying();
        // SaveModified returns false when the user cancels. An arrangement without a document has
        // no question to answer and passes.
        if (CTev4Doc* document = FindProjektDocument(p); document && !document->SaveModified())
            return false;
        SetProjektChangeCount(p, 0);
    }
    return true;
}

void CloseArrangement(ProjektInfo* p)
{
    // SendMessage returns only after the frame has handled WM_CLOSE, so the closing goes through
    // the window's own handler. Without a frame the project is closed directly.
    if (auto* frame = static_cast<CWnd*>(p->pi_FrameWindow))
        frame->SendMessage(WM_CLOSE);
    else
        CloseProjekt(p);
}

void CloseOpenArrangements()
{
    // The clipboard's arrangement is skipped, its name compared without regard to case, so copied
    // objects outlive the change of movie.
    for (ProjektInfo* p : OpenVipArrangements())
        if (strcasecmp(p->pi_FileName, kVirtualClipProject) != 0)
            CloseArrangement(p);
}

// The loaded movie in its window, and the program told of it; none when its
// video format does not fit the open movies and the user keeps it so (the
// movie is closed again).
ProjektInfo* CompleteOpen(ProjektInfo* loaded, const char* path)
{
    // A project that already has a document is not given a second one. The window comes before the
    // format check below, since that check runs only for a project with a view.
    if (loaded->pi_Kind == PROJEKT_KIND_VIP && !FindProjektDocument(loaded))
        if (OpenProjektInDocument(loaded))
            ActivateProjektWindow(loaded);
    if (loaded->pi_View && !CheckVideoFormatOfNewProject(loaded)) {
        CloseProjekt(loaded);
        LogPrintfAlways("%s was closed again: its video format was kept", path);
        return nullptr;
    }
    // A project without a document is logged under its file name instead of a window title.
    const CTev4Doc* document = FindProjektDocument(loaded);
    LogPrintfAlways("%s opened as \"%s\"", path, document ? document->GetTitle().GetString() : loaded->pi_FileName);
    GetDiscServices().RegisterMovieWithDisc(loaded);
    if (CTev4View* view = CTev4View::OfProject(loaded))
        view->OnUpdate(nullptr, 0, nullptr);
    GetViewServices().RefreshProjectViews(loaded, 0);
    GetExplorerServices().RefreshExplorerUsedFiles();
    RefreshArrangerDisplayMode();
    GetMainFrameServices().UpdateDiscFillLevel();
    NotifyProjectEvent(loaded, nullptr, ProjectEvent::Opened, 0);
    LogPrintf(kExportFolderLogLevel, "export folder of \"%s\": %s\n", loaded->pi_FileName,
              ExportFolderExists(loaded->pi_DirName, loaded->pi_FileName) ? "present" : "missing");
    return loaded;
}

std::string FolderOf(const std::string& path)
{
    // The result ends in a slash: "movies/a.mvm" gives "movies/", while a bare file name gives an
    // empty text.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? folder : folder + "/";
}

} // namespace

// The disc menu question and the save questions come before the file requester, but closing waits
// until a file is known. Cancelling at any of these points therefore keeps the open movies.
ProjektInfo* OpenProjectInteractive(uint32_t flags, const char* path)
{
    std::string projects;
    (void)GetPathSettingStr(kWorkFolderProjects, nullptr, &projects, 0);
    const DiscMenuChoice disc = AskReplaceDiscMenuMovie();
    if (disc == DiscMenuChoice::Cancel)
        return nullptr;
    const bool keep = flags & OPEN_KEEP_PROJECTS;
    if (!keep && GetDiscServices().GetOpenMovieProject(0) && !AskArrangementsToClose(true))
        return nullptr;
    std::string file;
    if (path) {
        file = path;
    } else {
        // When both filter flags are set, the second filter wins over the backups.
        const UINT filter = (flags & OPEN_FILTER_SECOND)    ? kSecondMovieFilter
                            : (flags & OPEN_FILTER_BACKUPS) ? kBackupMovieFilter
                                                            : kMovieFilter;
        std::string folder = projects;
        if (!AskFileName(&file, kOpenMovieTitle, &folder, nullptr, filter, ASKFILE_OPEN_FORM))
            return nullptr;
    }
    (void)StorePathSetting(kWorkFolderProjects, nullptr, FolderOf(file).c_str(), 0);
    if (!keep && GetDiscServices().GetOpenMovieProject((flags & OPEN_NO_SECOND_WARNING) ? 0 : 1))
        CloseOpenArrangements();
    // SetExtensionMvm works on the characters in place, so the path is copied into a buffer with
    // eight spare zero bytes. They give the extension room to grow and keep the text terminated.
    std::vector<char> named(file.begin(), file.end());
    named.resize(file.size() + 8, '\0');
    SetExtensionMvm(named.data(), false);
    // The user chose this file: a load that fails says why (the open movies
    // are already closed by now).
    ProjektInfo* loaded = LoadProjectDefault(named.data(), nullptr, LF_SHOW_ERRORS, 0);
    // A movie that cannot take the place of the disc menu is closed here, before it gets a window.
    if (loaded && disc == DiscMenuChoice::Replace && !ReplaceDiscMenuMovie(loaded)) {
        CloseProjekt(loaded);
        return nullptr;
    }
    return loaded ? CompleteOpen(loaded, named.data()) : nullptr;
}

ProjektInfo* OpenProjectCommand(uint32_t flags)
{
    if (GetAudioEngineServices().IsPlaying())
        GetAudioEngineServices().StopPlaying();
    if (CWnd* main = AfxGetMainWnd())
        main->SetFocus();
    // The mode is read once, so the finishing call below pairs with the preparation even if
    // opening changes the screen. It also runs after a cancelled or failed open.
    const bool discScreen = GetMainFrameServices().GetMainScreenMode() == kDiscScreenMode;
    if (discScreen)
        GetDiscServices().PrepareDiscMakerForOpen();
    ProjektInfo* opened = OpenProjectInteractive(flags, nullptr);
    if (discScreen)
        GetDiscServices().FinishDiscMakerAfterOpen();
    return opened;
}

ProjektInfo* OpenProjectFromFile(const char* path, const CFileType* type, bool closeOthers)
{
    if (!path)
        return nullptr;
    // Sent before the questions, so listeners may hear of an opening that is then refused.
    NotifyProjectEvent(nullptr, nullptr, ProjectEvent::OpeningFromFile, 0);
    if (closeOthers && GetDiscServices().GetOpenMovieProject(1)) {
        // Playback is stopped here instead of refusing the request, unlike in
        // OpenProjectInteractive.
        if (!AskArrangementsToClose(false))
            return nullptr;
        CloseOpenArrangements();
    }
    // The projects folder is swapped only for the load and put back before the result is checked,
    // so a failed load restores it too. OpenProjectInteractive instead leaves the setting at the
    // chosen file's folder.
    std::string saved;
    (void)GetPathSettingStr(kWorkFolderProjects, nullptr, &saved, 0);
    (void)SetPathSetting(kWorkFolderProjects, nullptr, FolderOf(path).c_str(), 0);
    ProjektInfo* loaded = LoadProjectDefault(path, type, LF_SHOW_ERRORS, kLoadIntoProjectsFolder);
    (void)SetPathSetting(kWorkFolderProjects, nullptr, saved.c_str(), 0);
    if (!loaded) {
        LogPrintfAlways("%s could not be opened", path);
        return nullptr;
    }
    return CompleteOpen(loaded, path);
}

void InstallProjectOpening()
{
    // The entry returns nothing, so a caller learns of a failure only through the messages and the
    // log. Its second argument decides whether the other movies are closed.
    GetViewServices().OpenProjectFromFile = [](const char* path, bool first) {
        OpenProjectFromFile(path, nullptr, first);
    };
    GetViewServices().OpenProjectInteractive = [](const char* path) { return OpenProjectInteractive(0, path); };
    GetViewServices().OpenProjectCommand = &OpenProjectCommand;
}

void RemoveProjectOpening()
{
    // Clears the same three entries that InstallProjectOpening fills.
    GetViewServices().OpenProjectFromFile = nullptr;
    GetViewServices().OpenProjectInteractive = nullptr;
    GetViewServices().OpenProjectCommand = nullptr;
}
