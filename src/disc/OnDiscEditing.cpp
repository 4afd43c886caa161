#include "disc/OnDiscEditing.h"

#include "disc/DiscMakerWindow.h"
#include "disc/DiscMovies.h"
#include "disc/DiscProject.h"

#include "audio/RequesterServices.h"
#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/UiSink.h"
#include "editing/ProjectLookups.h"
#include "listeners/DiscServices.h"
#include "model/Projekt.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kOnDiscBurnScreen = 2;
constexpr UINT kSessionEndedText = 3947;
constexpr UINT kEndSessionQuestion = 5031;
constexpr UINT kEndSessionOk = 2719, kEndSessionCancel = 1583;

std::unique_ptr<CDiscBackupRestore>& Session()
{
    static std::unique_ptr<CDiscBackupRestore> session;
    return session;
}

bool OnBurnScreen() { return GetMainFrameServices().GetMainScreenMode() == kOnDiscBurnScreen; }

std::vector<ProjektInfo*> OnDiscEditingProjects()
{
    std::vector<ProjektInfo*> movies;
    if (!SampleBase)
        return movies;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (!(p->pi_StateFlags & PI_STATE_DISC_MENU) && IsOnDiscEditingProject(p))
            movies.push_back(p);
    return movies;
}

// The disc project the user had before the session, or a new one.
void ReopenRestoredDiscProject(const std::string& path)
{
    if (!path.empty() && FileExists(path.c_str()))
        (void)OpenDiscProject(0, path.c_str(), kOpenWithoutQuestion);
    else
        (void)CreateDiscProject(1, nullptr, nullptr);
}

// Whether the current disc project is the one the session's restore put
// into its folder.
bool IsRestoredDiscProjectOpen()
{
    const CDiscBackupRestore* session = Session().get();
    const ProjektInfo* disc = CurrentDiscProject();
    if (!session || session->restoredFolder.empty() || !disc)
        return false;
    std::error_code error;
    return std::filesystem::equivalent(disc->pi_DirName, session->restoredFolder, error);
}

// The folder the session's restore made, with what it holds.
void RemoveRestoredFolder()
{
    if (const CDiscBackupRestore* session = Session().get();
        session && !session->restoredFolder.empty() && std::filesystem::is_directory(session->restoredFolder))
        DeleteDirectoryTree(session->restoredFolder.c_str());
}

} // namespace

CDiscBackupRestore* GetOnDiscEditingSession() { return Session().get(); }

bool IsOnDiscEditingProject(ProjektInfo* project)
{
    return project && IsVIPInList(project) && (project->pi_Flags2 & PI_FLAG2_ON_DISC);
}

bool AnyOnDiscEditingProject() { return !OnDiscEditingProjects().empty(); }

void DiscardOnDiscEditingProjects()
{
    std::vector<std::string> files;
    for (ProjektInfo* movie : OnDiscEditingProjects()) {
        files.push_back(ProjectPath(movie));
        (void)DiscMakerRemoveMovie(movie);
        CloseProjekt(movie);
    }
    for (const std::string& file : files)
        if (FileExists(file.c_str()))
            (void)RemoveFile(file.c_str(), true);
    if (ProjektInfo* disc = CurrentDiscProject())
        SetProjektChangeCount(disc, 0);
    // Only the folder the restore made goes: a folder of the user's that
    // happens to be called BackupNN keeps its files.
    RemoveRestoredFolder();
}

int FinishOnDiscEditing()
{
    const bool projects = AnyOnDiscEditingProject();
    if (projects &&
        GetRequesterServices().AskTwoButtons(LoadResString(kEndSessionQuestion), kEndSessionOk, kEndSessionCancel) != 1)
        return 1;
    // A session whose movies the user closed still has its folder to go;
    // without a session the disc project is the user's own and keeps its
    // changes for the question about saving them.
    if (projects || GetOnDiscEditingSession()) {
        if (OnBurnScreen())
            (void)HideDiscMakerEditTab();
        DiscardOnDiscEditingProjects();
    }
    Session().reset();
    return 0;
}

extern "C" int CBBeginOnDiscEditing(uint32_t drive)
{
    std::string& driveText = GetDiscBackupPaths().discDrive;
    const std::string kept = driveText;
    driveText = std::string(1, static_cast<char>(drive & 0xFF)) + ":";
    Session() = std::make_unique<CDiscBackupRestore>();
    Session()->Init();
    const RestoreResult result = Session()->RestoreAll();
    driveText = kept;
    if (result == RestoreResult::Restored)
        return 0;
    // A restore that left nothing to edit ends here: a session kept for it
    // would read as running, and ending it would take the change mark off
    // the user's own disc project before the question about saving it.
    if (!AnyOnDiscEditingProject() && !IsRestoredDiscProjectOpen()) {
        RemoveRestoredFolder();
        Session().reset();
    }
    return 1;
}

extern "C" int CBEndOnDiscEditing()
{
    if (AnyOnDiscEditingProject()) {
        if (OnBurnScreen())
            (void)HideDiscMakerEditTab();
        DiscardOnDiscEditingProjects();
        (void)ShowMessageId(kSessionEndedText, MB_OK);
        if (CDiscBackupRestore* session = GetOnDiscEditingSession())
            ReopenRestoredDiscProject(session->previousDiscProject);
        if (OnBurnScreen())
            (void)SetDiscMakerEditMode(0);
    }
    Session().reset();
    return 0;
}

namespace {

// The disc project reader's movies, while the session's restore loads them.
void MarkRestoredMovie(ProjektInfo* movie)
{
    if (CDiscBackupRestore* session = GetOnDiscEditingSession())
        session->MarkMovieOnDisc(movie);
}

bool SessionRestoring() { return GetOnDiscEditingSession() != nullptr; }

} // namespace

void InstallOnDiscEditing()
{
    DiscServices& disc = GetDiscServices();
    disc.QueryCloseOnDiscEditing = &FinishOnDiscEditing;
    disc.MarkMovieOnDisc = &MarkRestoredMovie;
    disc.HasDiscBackupRestore = &SessionRestoring;
}

void RemoveOnDiscEditing()
{
    DiscServices& disc = GetDiscServices();
    disc.QueryCloseOnDiscEditing = nullptr;
    disc.MarkMovieOnDisc = nullptr;
    disc.HasDiscBackupRestore = nullptr;
}
