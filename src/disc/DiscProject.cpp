/*
 * Carries the one disc project through new, open, append, save, automatic save and close, together
 * with the movies shown in views. Its record is reused: creating first closes the current project,
 * then gives the same record a new name, folder and video disc, and opening loads into that.
 * Saving has two forms, the .MFI file written by the program and the .DIP file written by the
 * module, for which the movies need files of their own. Change counts of the disc and the shown
 * movies decide whether closing asks. Other code reaches these functions through DiscServices too.
 */
#include "disc/DiscProject.h"

#include "disc/DiscMakerCallbacks.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscMovies.h"

#include "shell/FileRequesters.h"
#include "shell/NewProjectDocument.h"
#include "shell/RequesterQuestions.h"
#include "shell/WorkFolders.h"

#include "audio/ShellServices.h"
#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/UiSink.h"
#include "core/UsageCounterServices.h"
#include "editing/ProjectNaming.h"
#include "import/FileKinds.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/DiscServices.h"
#include "listeners/ViewServices.h"
#include "model/ExplorerServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/profile/Profile.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectWriter.h"
#include "video/SettingsDialogServices.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

ProjektInfo* g_currentDiscProject = nullptr;
// The record is owned here and released by ReleaseDiscProjectRecord; g_currentDiscProject is a
// plain pointer to the project in use and may be null while the record exists.
ProjektInfo* g_discProjectRecord = nullptr;

// The string table's texts and buttons of the disc project's questions.
constexpr UINT kNoDiscProject = 166;
constexpr UINT kLoadMovieTitle = 1525, kMovieProjectsFilter = 1517;
constexpr UINT kLoadProjectTitle = 1526;
constexpr UINT kFileNotSaved = 1500;
constexpr UINT kDontSaveButton = 1533, kSaveProjectButton = 1543, kCancelButton = 1583;
constexpr UINT kOverwriteQuestion = 1642, kOverwriteButton = 1643, kCdromNotWritable = 1645;
constexpr UINT kDipFilter = 2697, kBackupFilter = 2698;
constexpr UINT kSaveProjectTitle = 2704, kSaveChangesQuestion = 2705;
constexpr UINT kOkButton = 2719;
constexpr UINT kMovieStillOpenQuestion = 2668, kDontCloseButton = 2669, kCloseButton = 2718;
constexpr UINT kTimeStampFormat = 4230;
constexpr UINT kDiscProjectsFilter = 7350, kMfiFilter = 8373;
constexpr UINT kReplaceOrAppendQuestion = 8423, kCloseCurrentButton = 8424, kAppendButton = 8425;
constexpr UINT kDipLoadedHint = 8447;
constexpr UINT kWriteFailed = 8461;

// The second flag word's bits a new disc project starts without.
constexpr uint32_t kNewDiscProjectClearedFlags = 0x1000 | 0x2000 | 0x4000 | 0x10000;
// Import flags of a disc project appended into the current one.
constexpr DWORD kAppendLoaderFlags = 0x100400;
// The main frame's commands of the module's disc project.
constexpr UINT kNewDiscCommand = 33478, kLoadDiscCommand = 33470, kSaveDiscAsCommand = 33479,
               kLoadBackupCommand = 33496;

std::vector<ProjektInfo*> MoviesShownInViews()
{
    // The movies are gathered into a list of their own, so a caller may close, save or rename them
    // without walking the engine's list meanwhile. Before the engine exists the result is empty.
    std::vector<ProjektInfo*> movies;
    if (SampleBase)
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
            if (HasProjektView(p))
                movies.push_back(p);
    return movies;
}

// The movies a disc project file brought, each in a document window of its own.
void ShowDiscMoviesInWindows()
{
    // The walk ends before the first window opens, because opening a document may change what is
    // walked. Movies that already have a view are left out.
    std::vector<ProjektInfo*> loaded;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if ((p->pi_ExtraFlags & PI_EXTRA_DISC_MOVIE) && !HasProjektView(p))
            loaded.push_back(p);
    for (ProjektInfo* movie : loaded)
        if (OpenProjektInDocument(movie))
            LogPrintfAlways("movie \"%s\" of the disc project shown", movie->pi_FileName);
}

bool InBurnScreen() { return GetMainFrameServices().GetMainScreenMode() == kBurnScreen; }

// The movie-project work folder, where the requesters start.
std::string WorkDirectory()
{
    std::string folder;
    (void)GetPathSettingStr(kWorkFolderProjects, nullptr, &folder, 0);
    return folder.empty() ? folder : WithTrailingSlash(folder);
}

void SetWorkDirectory(const std::string& folder)
{
    if (!folder.empty())
        (void)SetPathSetting(kWorkFolderProjects, nullptr, folder.c_str(), 0);
}

// The work folder as it was when made, back when it goes.
class KeptProjectWorkFolder {
public:
    // Made at the top of the open functions, so each way out, early returns included, undoes the
    // folder change that AskDiscProjectFile makes.
    KeptProjectWorkFolder() : m_before(TakePathSetting(kWorkFolderProjects)) {}
    ~KeptProjectWorkFolder() { RestorePathSetting(m_before); }
    KeptProjectWorkFolder(const KeptProjectWorkFolder&) = delete;
    KeptProjectWorkFolder& operator=(const KeptProjectWorkFolder&) = delete;

private:
    PathSettingSnapshot m_before;
};

std::string DiscProjectPath(ProjektInfo* disc) { return JoinPathString(disc->pi_DirName, disc->pi_FileName); }

void CopyOut(char* out, int size, const std::string& text)
{
    if (out && size > 0)
        std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
}

void ShowPathMessage(UINT id, const std::string& path)
{
    char text[1024];
    // The string-table text is the format itself, so it has to hold one %s and no other conversion
    // that takes an argument.
    std::snprintf(text, sizeof text, LoadResString(id), path.c_str());
    ShowMessageText(text, MB_OK | MB_ICONEXCLAMATION);
}

// The overwrite question of a chosen file that exists: true to go on.
bool MayOverwrite(const std::string& path)
{
    if (!FileExists(path.c_str()))
        return true;
    char text[1024];
    std::snprintf(text, sizeof text, LoadResString(kOverwriteQuestion),
                  ShortenPathForDisplay(path.c_str(), 40, false).c_str());
    // 1 is the first button, overwrite; another answer leaves the file alone.
    return AskTwoButtons(text, kOverwriteButton, kCancelButton, MB_ICONQUESTION) == 1;
}

// The target of a save: the disc project's own file, or the file the user
// names in the save requester (always when the project is not named yet).
// Empty when the user cancelled or the path lies on a CD-ROM.
std::string SaveTarget(ProjektInfo* disc, bool askName, const char* extension, UINT filter)
{
    // The extension is set anew here and after the requester, so a project named Trip.DIP is
    // offered as Trip.MFI for an .MFI save, and a name typed without an extension gets one.
    const std::string name = SetFileExtensionString(disc->pi_FileName, extension);
    std::string folder = disc->pi_DirName[0] ? disc->pi_DirName : WorkDirectory();
    std::string path = JoinPathString(folder.c_str(), name.c_str());
    // A named project saved without askName keeps its path and skips both the requester and the
    // overwrite question, since rewriting its own file is the point of the save.
    if (!IsProjectNamed(disc) || askName) {
        std::string chosen, fileName = name;
        if (!AskFileName(&chosen, kSaveProjectTitle, &folder, &fileName, filter, ASKFILE_SAVE_FORM))
            return {};
        path = SetFileExtensionString(chosen.c_str(), extension);
        if (!MayOverwrite(path))
            return {};
    }
    // Checked last, because the project's own folder and a chosen one can both lie on a disc that
    // cannot be written.
    if (IsCdromPath(path.c_str())) {
        ShowPathMessage(kCdromNotWritable, path);
        return {};
    }
    return path;
}

void TakeNameAndFolderFrom(ProjektInfo* disc, const std::string& path)
{
    SetDiscProjectName(disc, GetFileNameString(path.c_str()).c_str());
    SetDiscProjectFolder(disc, path.c_str());
}

// Runs after a successful write; the named flag is what lets later saves skip the requester.
void MarkSaved(ProjektInfo* disc, const std::string& path)
{
    TakeNameAndFolderFrom(disc, path);
    SetProjectNamed(disc, 1);
    SetProjektChangeCount(disc, 0);
}

void CountUse(const char* name, const char* group) { GetUsageCounterServices().CountUse(name, group, 0, 1, 1); }

// The aspect ratio of the movie last opened or saved, for the usage counters.
double g_lastAspect = 4.0 / 3.0;

void RememberCurrentAspect()
{
    if (ProjektInfo* movie = GetMainFrameServices().GetCurrentProject(); movie && movie->pi_AspectRatio > 0)
        g_lastAspect = movie->pi_AspectRatio;
}

void CountSavedAspect()
{
    // Within 0.01 of 16:9 counts as wide: 1.78 does, while 1.85 is counted with 4:3.
    CountUse(std::fabs(g_lastAspect - 16.0 / 9.0) < 0.01 ? "Use16To9Project" : "Use4To3Project", "SESSION");
}

void ResetChangeCounters(ProjektInfo* disc)
{
    // Covers the same counts that IsDiscProjectModified reads; one left standing would still make
    // the project look changed.
    SetProjektChangeCount(disc, 0);
    for (ProjektInfo* movie : MoviesShownInViews())
        SetProjektChangeCount(movie, 0);
}

// The movie of a ".DIP" file's entry: where it was written, else beside the
// ".DIP" file, else where the user shows it.
std::string FindListedMovie(const std::string& listed, const std::string& dipFolder)
{
    if (FileExists(listed.c_str()))
        return listed;
    // A .DIP file moved together with its movies still works: an entry /a/x.MVM that is gone is
    // looked for as x.MVM in the .DIP file's folder.
    const std::string beside = JoinPathString(dipFolder.c_str(), GetFileNameString(listed.c_str()).c_str());
    if (FileExists(beside.c_str()))
        return beside;
    std::string chosen, folder = GetDirectoryString(listed.c_str()), name = GetFileNameString(listed.c_str());
    if (!AskFileName(&chosen, kLoadMovieTitle, &folder, &name, kMovieProjectsFilter, ASKFILE_OPEN_FORM))
        return {};
    SetWorkDirectory(GetDirectoryString(chosen.c_str()));
    return chosen;
}

// The local time as the automatic names of saved projects take it.
std::string TimeStampName()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64] = "";
    std::strftime(name, sizeof name, LoadResString(kTimeStampFormat), &local);
    return name;
}

bool IsDipPath(const std::string& path) { return EndsWithExtension(path, ".DIP"); }

void OnNewDiscProject() { (void)NewDiscProject(true); }
void OnOpenDiscProject() { (void)OpenDiscProject(1, nullptr, 0); }
void OnSaveDiscProjectAs() { (void)SaveProject(nullptr, 1, nullptr, 0, nullptr, 0); }
void OnModuleDiscProjectCommand(UINT command)
{
    switch (command) {
    case kNewDiscCommand: {
        std::string folder = WorkDirectory();
        (void)CreateDiscProject(1, MakeDefaultDiscProjectName("", folder).c_str(), nullptr);
        break;
    }
    case kLoadDiscCommand: (void)LoadModuleDiscProject(1, nullptr, 0, nullptr); break;
    case kSaveDiscAsCommand: (void)SaveDiscProjectThroughModule(nullptr, 1, nullptr); break;
    case kLoadBackupCommand: (void)OpenDiscProject(1, nullptr, kOpenBackupCopies); break;
    default: break;
    }
}
// The loader supplies the path, so no requester opens; the flags can still allow the question
// about the current project.
ProjektInfo* OpenDiscProjectForLoader(const char* path, DWORD flags) { return OpenDiscProject(0, path, flags); }
bool SaveDiscProjectQuietly(ProjektInfo* project) { return SaveProject(project, 0, nullptr, 0, nullptr, 0) != 0; }
bool SaveDiscProjectCopy(ProjektInfo* project, const char* path)
{
    // Without a path SaveProject would write to the project's own file or open the requester, so a
    // null path is refused.
    return path && SaveProject(project, 0, nullptr, 0, path, 0) != 0;
}
std::string SaveCurrentProjectsWithAutoName() { return SaveProjectsWithAutoName(nullptr); }
void SaveDiscProjectAtShutdown() { (void)SaveProjectsWithAutoName(nullptr); }

} // namespace

ProjektInfo* DiscProjectRecord()
{
    // Made on first need; before the engine exists there is no list to take it from and the result
    // is null.
    if (g_discProjectRecord || !SampleBase)
        return g_discProjectRecord;
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_DISC;
    params.npp_TrackCount = 0;
    params.npp_Name = "";
    params.npp_Folder = "";
    g_discProjectRecord = CreateProjekt(&params, 0);
    // The record is no open movie: it leaves the list of arrangements.
    if (g_discProjectRecord)
        RemoveNode(g_discProjectRecord, &SampleBase->sb_PLProjektCount, 0);
    return g_discProjectRecord;
}

void ReleaseDiscProjectRecord()
{
    // The current pointer is dropped first if it names the record, or it would point at deleted
    // memory.
    if (g_currentDiscProject == g_discProjectRecord)
        g_currentDiscProject = nullptr;
    // Without the engine the record went with the engine's memory.
    if (g_discProjectRecord && SampleBase)
        DeleteProjekt(g_discProjectRecord);
    g_discProjectRecord = nullptr;
}

ProjektInfo* GetCurrentDiscProject() { return g_currentDiscProject; }

int SetCurrentDiscProject(ProjektInfo* project)
{
    g_currentDiscProject = project;
    return 1;
}

ProjektInfo* FindDiscProjectByPath(const char* path)
{
    ProjektInfo* disc = GetCurrentDiscProject();
    // An unnamed project has a default name and no file of its own, so it matches no path; the
    // comparison ignores case.
    if (!disc || !path || !IsProjectNamed(disc))
        return nullptr;
    return strcasecmp(DiscProjectPath(disc).c_str(), path) == 0 ? disc : nullptr;
}

bool IsDiscProjectModified(ProjektInfo* project)
{
    if (!project)
        return false;
    if (GetProjektChangeCount(project) != 0)
        return true;
    // A change in a shown movie makes the disc project changed too, since its file brings the
    // movies along.
    for (ProjektInfo* movie : MoviesShownInViews())
        if (GetProjektChangeCount(movie) != 0)
            return true;
    return false;
}

int AskSaveDiscProject(ProjektInfo* project, char* pathOut)
{
    if (!IsDiscProjectModified(project))
        return 1;
    char text[1024];
    std::snprintf(text, sizeof text, LoadResString(kSaveChangesQuestion), GetDiscProjectName(project));
    // Answer 1 is the save button and 5 the third one, don't save; anything else cancels. A failed
    // or cancelled save returns 0 and so stops the close as well. pathOut is written by a save
    // alone, which QueryCloseDiscProject uses to tell saving from declining.
    switch (AskThreeButtons(text, kSaveProjectButton, kCancelButton, kDontSaveButton, MB_ICONQUESTION)) {
    case 1: return SaveProject(project, 0, pathOut, 0, nullptr, 0) ? 1 : 0;
    case 5: return 1;
    default: return 0;
    }
}

// 1 when the disc project is closed or there was none, 0 when the user cancelled, the movies were
// not closed or the loaded module's disc could not be deleted.
int CloseDiscProject(char* pathOut)
{
    ProjektInfo* disc = GetCurrentDiscProject();
    if (!disc)
        return 1;
    // Holds the old path unless the save below names another file, which then overwrites it.
    if (pathOut)
        CopyOut(pathOut, MAX_PATH, DiscProjectPath(disc));
    if (!AskSaveDiscProject(disc, pathOut))
        return 0;
    if (FileExists(DiscProjectPath(disc).c_str()))
        GetShellServices().AddToRecentFileList(disc);
    // Counted before CloseAllVIPs, while the movies still have their views.
    if (IsProjectNamed(disc)) {
        char name[64];
        std::snprintf(name, sizeof name, "%d_ArrangementsPerDIP", static_cast<int>(MoviesShownInViews().size()));
        CountUse(name, "MODULES");
    }
    if (!CloseAllVIPs())
        return 0;
    // The record lives on for the next project, so the picture is freed and the whole setting
    // reset at once; a kept pointer would be freed again at the next close.
    std::free(disc->pi_Thumbnail.pt_Picture);
    disc->pi_Thumbnail = MoviePreviewSettings{};
    disc->pi_ProjectDate = kNoProjectDate;
    // A disc that could not be deleted makes the close fail while the module is loaded; without
    // the module it is passed over.
    if (DeleteVideoDiscOf(disc))
        return 1;
    return IsDiscMakerLoaded() ? 0 : 1;
}

int QueryCloseDiscProject()
{
    ProjektInfo* disc = GetCurrentDiscProject();
    if (!disc || !GetMainFrameServices().GetMainFrame())
        return 0;
    if (InBurnScreen())
        (void)GetMainFrameServices().SetMainScreenMode(kEditScreen, 0);
    if (!GetDiscServices().QueryCloseDocuments())
        return 0;
    if (!IsDiscProjectModified(disc))
        return 1;
    SetProjektChangeCount(disc, 1);
    // Stays empty unless AskSaveDiscProject saved, so an empty path after a result of 1 means the
    // changes were declined.
    char path[MAX_PATH] = "";
    if (!AskSaveDiscProject(disc, path))
        return 0;
    // "Non salvare": the changes are given up, so no later close asks again.
    if (!path[0])
        ResetChangeCounters(disc);
    return 1;
}

ProjektInfo* CreateDiscProject(int withNewMovie, const char* name, char* pathOut)
{
    if (!IsDiscMakerLoaded())
        return nullptr;
    const bool burnScreen = InBurnScreen();
    if (burnScreen)
        GetDiscServices().HideDiscMakerEditTab();
    if (!CloseDiscProject(pathOut))
        return nullptr;
    ProjektInfo* disc = GetCurrentDiscProject();
    SetDiscProjectFolder(disc, WorkDirectory().c_str());
    disc->pi_Flags2 &= ~kNewDiscProjectClearedFlags;
    // The video disc is attached before the movie is made, because a movie joins the disc when it
    // opens.
    if (const uint32_t handle = CreateVideoDiscForProject(nullptr, name))
        SetDiscProjectVideoDisc(disc, handle);
    ProjektInfo* movie = withNewMovie ? CreateNewProjektDocument(nullptr, 4, nullptr) : nullptr;
    SetDiscProjectName(disc, name ? name : "");
    // Set after the steps above, so that none of them leaves the disc project counted as changed.
    // Being unnamed, it will ask for a file at its first save.
    SetProjektChangeCount(disc, 0);
    SetProjectNamed(disc, 0);
    SetProjectNamed(movie, 0);
    if (burnScreen)
        GetDiscServices().SetDiscMakerEditMode(0);
    return disc;
}

int NewDiscProject(bool askDefaults)
{
    int answer = 1;
    NewProjectRequest request{};
    request.keepName = 1; // the disc project made below takes its own name
    request.date = kNoProjectDate;
    // The dialog answers 0 for cancelled, below 0 for an existing project at request.path, above 0
    // for a new one. The current project is asked about before either of the last two goes on.
    if (askDefaults) {
        answer = GetSettingsDialogServices().ShowNewProjectDefaultsDialog(&request);
        if (answer == 0)
            return 0;
    }
    if (GetDiscServices().QueryCloseOnDiscEditing() != 0 || !QueryCloseDiscProject())
        return 0;
    if (answer < 0) {
        GetSettingsDialogServices().OpenProjectByFileType(request.path);
        return 1;
    }
    std::string folder = WorkDirectory();
    if (!CreateDiscProject(1, MakeDefaultDiscProjectName("", folder).c_str(), nullptr))
        return 0;
    // Set after the creation, because closing the former project resets the date in the same
    // record.
    if (ProjektInfo* disc = GetCurrentDiscProject())
        disc->pi_ProjectDate = request.date;
    GetDiscServices().ApplyNewProjectDefaults();
    GetMainFrameServices().UpdateDiscFillLevel();
    return 1;
}

// Chooses the file and settles what happens to the current project. 1 tells the caller to open
// pathOut; 0 means cancelled, refused or already dealt with, as when a movie project was opened or
// the file was appended.
int AskDiscProjectFile(int ask, const char* path, char* pathOut, int size, DWORD flags)
{
    if (!pathOut)
        return 0;
    std::string chosen = path ? path : "";
    if (ask) {
        std::string folder = path ? GetDirectoryString(path) : WorkDirectory();
        std::string name = path ? GetFileNameString(path) : LoadResString(kNoDiscProject);
        if (!AskFileName(&chosen, kLoadProjectTitle, &folder, &name,
                         (flags & kOpenBackupCopies) ? kBackupFilter : kDiscProjectsFilter, ASKFILE_OPEN_FORM))
            return 0;
        const int type = GetImportFileType(chosen.c_str(), __FILE__, __LINE__);
        // A movie project picked here is handed to the view's own opening, and the 0 tells the
        // caller that nothing is left to do.
        if (type == IFK_MOVIE_PROJECT) {
            GetViewServices().OpenProjectFromFile(chosen.c_str(), false);
            return 0;
        }
        if (type != IFK_DISC_PROJECT && !IsDipPath(chosen))
            return 0;
        // Set once the file is accepted, so a refused choice does not move the folder.
        SetWorkDirectory(GetDirectoryString(chosen.c_str()));
        if (GetDiscServices().QueryCloseOnDiscEditing() != 0)
            return 0;
    }
    ProjektInfo* disc = GetCurrentDiscProject();
    // An unnamed, unchanged project counts as untouched and is replaced without a question; the
    // flag suits callers that have asked already.
    if (disc && (IsDiscProjectModified(disc) || IsProjectNamed(disc)) && !(flags & kOpenWithoutQuestion)) {
        const std::string close = LoadResString(kCloseCurrentButton), append = LoadResString(kAppendButton);
        char text[1024];
        std::snprintf(text, sizeof text, LoadResString(kReplaceOrAppendQuestion), close.c_str(), append.c_str());
        switch (AskThreeButtons(text, kCloseCurrentButton, kCancelButton, kAppendButton, MB_ICONQUESTION)) {
        case 1: break;
        // 5 is the append button: the file's movies join the current project, and the 0 keeps the
        // caller from opening the file over it.
        case 5:
            AppendDiscProjectMovies(chosen.c_str());
            CountUse("UseAppendDiscProject", "DISC_PROJECT");
            return 0;
        default: return 0;
        }
    }
    CopyOut(pathOut, size, chosen);
    return 1;
}

ProjektInfo* OpenDiscProject(int ask, const char* path, DWORD flags)
{
    GetAudioEngineServices().StopPlaying();
    KeptProjectWorkFolder keptWorkFolder;
    char file[MAX_PATH] = "";
    if (!AskDiscProjectFile(ask, path, file, sizeof file, flags))
        return nullptr;
    // The question about the current project was settled above, so the flag keeps
    // LoadModuleDiscProject from asking a second time.
    if (IsDipPath(file))
        return LoadModuleDiscProject(0, file, flags | kOpenWithoutQuestion, nullptr);
    const bool burnScreen = InBurnScreen();
    if (burnScreen)
        GetDiscServices().HideDiscMakerEditTab();
    ProjektInfo* disc = GetCurrentDiscProject();
    // Creating closes the former project, so a file loaded into the current one must skip it.
    if (!(flags & kOpenIntoCurrentDisc))
        disc = CreateDiscProject(0, GetFileNameString(file).c_str(), nullptr);
    if (!disc)
        return nullptr;
    // The loader runs with the disc named after the file. These copies bring the former name and
    // folder back when loading fails or when the file went into the current disc, which keeps its
    // own identity.
    const std::string keptFolder = disc->pi_DirName, keptName = disc->pi_FileName;
    TakeNameAndFolderFrom(disc, file);
    DWORD loaderFlags = (flags & kOpenForAppending) ? 16 : 0;
    if (flags & kOpenIntoCurrentDisc)
        loaderFlags |= OPEN_CHECK_DISC_ASPECT;
    const bool loaded = LoadProjectFileByType(file, 1, (flags & kOpenIntoCurrentDisc) ? 1 : 0, nullptr, loaderFlags);
    // disc is captured by reference, so this has to run before disc is set to null.
    const auto restoreNameAndFolder = [&] {
        SetDiscProjectFolder(disc, keptFolder.c_str());
        SetDiscProjectName(disc, keptName.c_str());
    };
    if (!loaded) {
        restoreNameAndFolder();
        disc = nullptr;
    } else if (flags & kOpenIntoCurrentDisc) {
        // The current project gained movies its own file does not have yet, so it counts as
        // changed.
        SetProjektChangeCount(disc, 1);
        restoreNameAndFolder();
    } else {
        SetProjectNamed(disc, 1);
        SetProjektChangeCount(disc, 0);
        RememberCurrentAspect();
        LogPrintfAlways("disc project %s opened", file);
    }
    if (loaded) {
        ShowDiscMoviesInWindows();
        GetExplorerServices().RefreshExplorerUsedFiles();
    }
    if (burnScreen)
        GetDiscServices().SetDiscMakerEditMode(0);
    return disc;
}

ProjektInfo* LoadModuleDiscProject(int ask, const char* path, DWORD flags, char* closeArg)
{
    if (!IsDiscMakerLoaded())
        return nullptr;
    GetAudioEngineServices().StopPlaying();
    KeptProjectWorkFolder keptWorkFolder;
    char file[MAX_PATH] = "";
    if (!AskDiscProjectFile(ask, path, file, sizeof file, flags))
        return nullptr;
    const bool burnScreen = InBurnScreen();
    if (burnScreen)
        GetDiscServices().HideDiscMakerEditTab();
    // This closes the current project, which is why the question about it comes first; closeArg
    // receives the closed project's path.
    ProjektInfo* disc = CreateDiscProject(0, GetFileNameString(file).c_str(), closeArg);
    if (!disc)
        return nullptr;
    TVideoDiscSource source{};
    std::snprintf(source.path, sizeof source.path, "%s", file);
    source.marker = 0x3F;
    source.append = (flags & kOpenForAppending) ? 1 : 0;
    // The module is given a .DIP name even if the chosen file had another extension, while
    // source.path keeps the file as chosen.
    const std::string dip = SetFileExtensionString(file, ".DIP");
    TakeNameAndFolderFrom(disc, dip);
    if (const auto load = DiscMakerEntry<LoadVideoDiscFn>("LoadVideoDisc"))
        load(GetDiscProjectVideoDisc(disc), dip.c_str(), 0, &source);
    SetProjectNamed(disc, 1);
    GetExplorerServices().RefreshExplorerUsedFiles();
    GetMainFrameServices().UpdateDiscFillLevel();
    RememberCurrentAspect();
    ShowFlexMessage(LoadResString(kDipLoadedHint), kOkButton, true, "DIPLoadingHint", nullptr, MB_ICONINFORMATION);
    if (burnScreen)
        GetDiscServices().SetDiscMakerEditMode(0);
    return disc;
}

void AppendDiscProjectMovies(const char* path)
{
    if (!path || !FileExists(path))
        return;
    const int type = GetImportFileType(path, __FILE__, __LINE__);
    if (type == IFK_DISC_PROJECT) {
        (void)LoadProjectFileByType(path, 1, 1, nullptr, kAppendLoaderFlags);
        return;
    }
    if (type != IFK_DIP_UNKNOWN)
        return;
    const std::string folder = GetDirectoryString(path);
    // The .DIP file is read as an ini file: COMMON holds the count, and the sections Movie0,
    // Movie1 and so on name one file each. With Movies=2 the sections Movie0 and Movie1 are read;
    // a missing count reads as 0 and adds nothing.
    const int count = static_cast<int>(GetPrivateProfileInt("COMMON", "Movies", 0, path));
    for (int i = 0; i < count; ++i) {
        char section[32], listed[MAX_PATH] = "";
        std::snprintf(section, sizeof section, "Movie%d", i);
        GetPrivateProfileString(section, "Moviefile", "", listed, sizeof listed, path);
        // An entry whose movie is not found and not shown by the user is skipped, and the loop
        // goes on with the rest.
        const std::string movie = FindListedMovie(listed, folder);
        if (!movie.empty())
            GetViewServices().OpenProjectInteractive(movie.c_str());
    }
}

// Writes the .MFI file. A targetPath is taken without the requester and refused without a message
// when it lies on a CD-ROM; otherwise SaveTarget finds the file and may ask. Either way a
// successful save makes the written path the project's own and clears its change count, so a
// caller that must keep both calls SaveDiscProjectFile itself, as SaveDiscProjectCopyKeepingState
// does.
int SaveProject(ProjektInfo* project, int askName, char* pathOut, uint32_t writerArg, const char* targetPath,
                int writerFlags)
{
    ProjektInfo* disc = project ? project : GetCurrentDiscProject();
    if (!disc)
        return 0;
    SendPendingMovieChanges();
    std::string path;
    if (targetPath) {
        if (IsCdromPath(targetPath))
            return 0;
        path = targetPath;
    } else {
        path = SaveTarget(disc, askName != 0, ".MFI", kMfiFilter);
        if (path.empty() || !ConfirmSaveOverOpenedFile(path.c_str()))
            return 0;
    }
    // The file is written beside the target and renamed over it only when
    // the whole project was written: a failed save leaves the old file.
    if (!SaveDiscProjectFile(disc, path.c_str(), writerArg, writerFlags)) {
        ShowMessageId(kWriteFailed, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    CopyOut(pathOut, MAX_PATH, path);
    MarkSaved(disc, path);
    if (!targetPath) {
        LogPrintfAlways("disc project saved as %s", path.c_str());
        if (FileExists(path.c_str()))
            GetShellServices().AddToRecentFileList(disc);
    }
    CountSavedAspect();
    return 1;
}

namespace {

// The .DIP file only names its movies' project files: each movie shown
// takes the disc project's folder, and one with no file there is written
// there first, or the file would name a movie that is nowhere. A movie whose
// name is taken there by another file keeps its folder. A movie that cannot
// be written fails the save before any movie moved.
bool WriteMoviesForDipFile(const std::string& folder)
{
    std::vector<ProjektInfo*> moving;
    for (ProjektInfo* movie : MoviesShownInViews()) {
        if (IsDiscProject(movie) || (movie->pi_Flags2 & kMovieNotInDiscFile))
            continue;
        const std::string own = JoinPathString(movie->pi_DirName, movie->pi_FileName);
        const std::string moved = JoinPathString(folder.c_str(), movie->pi_FileName);
        // For a movie /a/x.MVM and a disc folder /b: if /b/x.MVM exists it is another file, so
        // /a/x.MVM is listed and the movie stays; if not, /b/x.MVM is listed and written, and the
        // movie moves to /b. A movie already in the folder does not count its own file as taken.
        const bool taken = !SamePath(moved.c_str(), own.c_str()) && FileExists(moved.c_str());
        const std::string listed = taken ? own : moved;
        if (!FileExists(listed.c_str()) && !SaveProjectFile(movie, listed.c_str(), false, 0)) {
            ShowPathMessage(kFileNotSaved, listed);
            return false;
        }
        if (!taken)
            moving.push_back(movie);
    }
    for (ProjektInfo* movie : moving)
        std::snprintf(movie->pi_DirName, sizeof movie->pi_DirName, "%s", folder.c_str());
    return true;
}

} // namespace

int SaveDiscProjectThroughModule(ProjektInfo* project, int askName, char* pathOut)
{
    ProjektInfo* disc = project ? project : GetCurrentDiscProject();
    if (!IsDiscMakerLoaded() || !disc)
        return 0;
    SendPendingMovieChanges();
    const std::string path = SaveTarget(disc, askName != 0, ".DIP", kDipFilter);
    if (path.empty())
        return 0;
    // This may change the movies' folders, so it has to come before the module writes the file
    // that names them.
    if (!WriteMoviesForDipFile(GetDirectoryString(path.c_str())))
        return 0;
    const auto save = DiscMakerEntry<SaveVideoDiscFn>("SaveVideoDisc");
    // The module answers 0 for success, the reverse of this function; a missing entry point is
    // made a failure with 1.
    const int result = save ? save(GetDiscProjectVideoDisc(disc), path.c_str()) : 1;
    if (result == kSaveVideoDiscNotWritable)
        ShowPathMessage(kCdromNotWritable, path);
    if (result != 0)
        return 0;
    CopyOut(pathOut, MAX_PATH, path);
    MarkSaved(disc, path);
    if (FileExists(path.c_str()))
        GetShellServices().AddToRecentFileList(disc);
    return 1;
}

namespace {

// Nobody answers an automatic save, so it never writes over a file whose
// movies went on without media files at opening: that would lose their
// clips for good. The file is kept, the working copy goes to the movie
// folder under the file's backup name, and the projects stay changed.
// The copy's path, or empty when none was written; nullopt when the save
// may go on.
std::optional<std::string> KeepOpenedFileFromAutomaticSave(const std::string& target,
                                                           const std::function<bool(const char*)>& writeCopy)
{
    const size_t skipped = CountSkippedMediaOfFile(target.c_str());
    if (skipped == 0)
        return std::nullopt;
    const std::string copy = UnattendedSaveCopyPath(target.c_str());
    const bool written = !copy.empty() && writeCopy(copy.c_str());
    LogPrintfAlways("automatic save: %s kept, %zu media files were skipped at opening; %s%s", target.c_str(), skipped,
                    written ? "working copy saved as " : "no working copy saved", written ? copy.c_str() : "");
    return written ? copy : std::string();
}

// The disc project and its movies written to path, their change counts,
// name and folder left as they were.
bool SaveDiscProjectCopyKeepingState(ProjektInfo* disc, const char* path)
{
    // Taken by value, since pointers into the record would show whatever the write left there.
    const std::string folder = disc->pi_DirName, name = disc->pi_FileName;
    const int named = IsProjectNamed(disc);
    // The disc project is added by hand because its record was taken out of the engine's list in
    // DiscProjectRecord.
    std::vector<std::pair<ProjektInfo*, int32_t>> counts{{disc, GetProjektChangeCount(disc)}};
    for (auto* m = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); m; m = NextEntry(m))
        counts.emplace_back(m, GetProjektChangeCount(m));
    const bool written = SaveDiscProjectFile(disc, path, 0, 0);
    // Put back whether or not the write succeeded, so that changes stay counted and a later save
    // still finds them.
    for (const auto& [p, count] : counts)
        SetProjektChangeCount(p, count);
    std::snprintf(disc->pi_DirName, sizeof disc->pi_DirName, "%s", folder.c_str());
    std::snprintf(disc->pi_FileName, sizeof disc->pi_FileName, "%s", name.c_str());
    SetProjectNamed(disc, named);
    return written;
}

} // namespace

// Saves under automatic names where none was given. A disc project that is unnamed or changed is
// written whole and ends the function; otherwise the changed movies are saved one by one. The
// result is the path written, for movies the outcome of the last one handled, and empty when
// nothing needed saving.
std::string SaveProjectsWithAutoName(ProjektInfo* project)
{
    ProjektInfo* disc = project ? project : GetCurrentDiscProject();
    char path[MAX_PATH] = "";
    if (disc && (!IsProjectNamed(disc) || GetProjektChangeCount(disc) != 0)) {
        // The time stamp becomes the name and the flag is set, or SaveTarget would open the
        // requester.
        if (!IsProjectNamed(disc)) {
            SetDiscProjectName(disc, TimeStampName().c_str());
            SetProjectNamed(disc, 1);
        }
        const std::string own = JoinPathString(disc->pi_DirName, disc->pi_FileName);
        if (const auto kept = KeepOpenedFileFromAutomaticSave(
                own, [disc](const char* copy) { return SaveDiscProjectCopyKeepingState(disc, copy); }))
            return *kept;
        return SaveProject(disc, 0, path, 0, nullptr, 0) ? path : std::string();
    }
    std::string saved;
    for (ProjektInfo* movie : MoviesShownInViews()) {
        if (GetProjektChangeCount(movie) == 0)
            continue;
        if (!IsProjectNamed(movie)) {
            RenameProjekt(movie, (TimeStampName() + ".MVM").c_str());
            SetProjectNamed(movie, 1);
        }
        const std::string own = JoinPathString(movie->pi_DirName, movie->pi_FileName);
        // A kept file does not stop the loop: the remaining movies are still gone through.
        if (const auto kept = KeepOpenedFileFromAutomaticSave(
                own, [movie](const char* copy) { return SaveProjectFile(movie, copy, false, 0); })) {
            saved = *kept;
            continue;
        }
        const ProjektSaveResult result = SaveProjektChanges(movie, 0);
        saved = result ? own : std::string();
    }
    return saved;
}

ProjektInfo* GetOpenMovieProject(int warn)
{
    const std::vector<ProjektInfo*> shown = MoviesShownInViews();
    // With none or with two or more movies shown there is no single one to hand back.
    if (shown.size() != 1)
        return nullptr;
    ProjektInfo* movie = shown.front();
    if (!warn || CountObjects(movie) == 0)
        return movie;
    // A movie with material: the user may keep it open beside the next one.
    if (AskTwoButtons(LoadResString(kMovieStillOpenQuestion), kCloseButton, kDontCloseButton, MB_ICONQUESTION) == 1)
        return movie;
    CountUse("UserAddSecondVIP", "DIP_ACTIONS");
    return nullptr;
}

bool QueryCloseDocuments()
{
    CWinApp* app = AfxGetApp();
    CFrameWnd* frame = GetMainFrameServices().GetMainFrame();
    if (!app)
        return true;
    for (POSITION t = app->GetFirstDocTemplatePosition(); t;) {
        // GetNextDocTemplate and GetNextDoc move the position on as they return the entry, so the
        // loops have no step of their own. The first refusal ends the walk and the later documents
        // are not asked.
        CDocTemplate* documents = app->GetNextDocTemplate(t);
        for (POSITION d = documents->GetFirstDocPosition(); d;)
            if (!documents->GetNextDoc(d)->CanCloseFrame(frame))
                return false;
    }
    return true;
}

ProjektInfo* FindFirstEmptyMovie()
{
    const std::vector<ProjektInfo*> shown = MoviesShownInViews();
    // An empty movie counts when it is the only one shown; beside another it is not offered.
    return shown.size() == 1 && CountObjects(shown.front()) == 0 ? shown.front() : nullptr;
}

std::string GetDiscProjectTitle()
{
    ProjektInfo* disc = GetCurrentDiscProject();
    if (!disc)
        return LoadResString(kNoDiscProject);
    // Shown as .MFI even when the project came from a .DIP file. A changed Trip with the unchanged
    // current movie Day2.MVM reads "Trip.MFI* ( Day2.MVM )"; if its single movie is called Trip
    // too, just "Trip.MFI*".
    std::string title = SetFileExtensionString(disc->pi_FileName, ".MFI");
    if (IsDiscProjectModified(disc))
        title += "*";
    ProjektInfo* movie = GetMainFrameServices().GetCurrentProject();
    if (!movie)
        return title;
    const bool sameName = strcasecmp(NameWithoutExtension(movie->pi_FileName).c_str(),
                                     NameWithoutExtension(disc->pi_FileName).c_str()) == 0;
    if (sameName && MoviesShownInViews().size() == 1)
        return title;
    std::string movieName = movie->pi_FileName;
    if (GetProjektChangeCount(movie) != 0)
        movieName += "*";
    return title + " ( " + movieName + " )";
}

void InstallDiscProject()
{
    DiscServices& disc = GetDiscServices();
    disc.GetCurrentDiscProject = &GetCurrentDiscProject;
    disc.OpenDiscProject = &OpenDiscProjectForLoader;
    disc.SaveProject = &SaveDiscProjectQuietly;
    disc.SaveDiscProjectCopy = &SaveDiscProjectCopy;
    disc.QueryCloseDiscProject = &QueryCloseDiscProject;
    disc.QueryCloseDocuments = &QueryCloseDocuments;
    disc.GetOpenMovieProject = &GetOpenMovieProject;
    disc.NewDiscProject = &NewDiscProject;
    disc.NewDiscProjectCommand = &OnNewDiscProject;
    disc.OpenDiscProjectCommand = &OnOpenDiscProject;
    disc.SaveDiscProjectAsCommand = &OnSaveDiscProjectAs;
    disc.ModuleDiscProjectCommand = &OnModuleDiscProjectCommand;
    disc.SaveProjectsWithAutoName = &SaveCurrentProjectsWithAutoName;
    disc.SaveDiscProjectAtShutdown = &SaveDiscProjectAtShutdown;
}

void RemoveDiscProject()
{
    DiscServices& disc = GetDiscServices();
    disc.GetCurrentDiscProject = nullptr;
    disc.OpenDiscProject = nullptr;
    disc.SaveProject = nullptr;
    disc.SaveDiscProjectCopy = nullptr;
    disc.QueryCloseDiscProject = nullptr;
    disc.QueryCloseDocuments = nullptr;
    disc.GetOpenMovieProject = nullptr;
    disc.NewDiscProject = nullptr;
    disc.NewDiscProjectCommand = nullptr;
    disc.OpenDiscProjectCommand = nullptr;
    disc.SaveDiscProjectAsCommand = nullptr;
    disc.ModuleDiscProjectCommand = nullptr;
    disc.SaveProjectsWithAutoName = nullptr;
    disc.SaveDiscProjectAtShutdown = nullptr;
    // Last, after the entries are gone, so nobody asks through DiscServices for a record being
    // deleted.
    ReleaseDiscProjectRecord();
}
