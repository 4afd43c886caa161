/*
 * Saves a copy of the current disc project into the crash folder along two paths that share
 * SaveRescueCopy. After a C++ exception, SaveCrashRescue saves at once under a name from
 * RescueFileName. For a fault signal, RefreshRescueAutosave saves ahead of time and records the
 * result in g_autosave, so that RenameRescueAutosave needs only plain buffers and a rename.
 * DiscardRescueAutosave drops that copy when it is no longer wanted.
 */
#include "shell/CrashRescue.h"

#include "core/PathNames.h"
#include "audio/SampleBase.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "shell/CrashReport.h"
#include "shell/SignalSafeText.h"
#include "listeners/DiscServices.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// What the handler needs of the autosaved copy, kept in plain buffers.
struct AutosaveState {
    char copyPath[PATH_MAX] = {}; // empty: no copy
    char namePart[PATH_MAX] = {}; // empty: the copy keeps its file name
    char fileName[PATH_MAX] = {};
};
// A non-empty copyPath stands for a finished copy on disk; the other two fields have meaning only
// then. The rename and the discard both empty it, so neither acts twice on one copy.
AutosaveState g_autosave;

// The name part of a project file name (no folder, no extension).
std::string NamePart(const char* fileName)
{
    char title[256] = {};
    SplitPathComponents(fileName ? fileName : "", nullptr, nullptr, title, nullptr);
    return title;
}

// Puts the project's name, folder, user-named flag and state back, and the
// change counters and named flags of the disc project and its movies: a
// rescue copy leaves the projects as changed as they were.
class ProjectIdentity {
public:
    // Must run before the first setter, since it reads the values the save will overwrite. Names
    // are copied into strings, with null taken as empty, so that they outlast the changes. The
    // disc project is the first entry of m_changes, followed by the movies of SampleBase if there
    // is one.
    explicit ProjectIdentity(ProjektInfo* project)
        : m_project(project), m_named(IsProjectNamed(project)), m_state(project->pi_StateFlags)
    {
        const char* name = GetDiscProjectName(project);
        const char* folder = GetDiscProjectFolder(project);
        m_name = name ? name : "";
        m_folder = folder ? folder : "";
        m_changes.push_back({project, GetProjektChangeCount(project), m_named});
        if (SampleBase)
            for (auto* movie = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); movie; movie = NextEntry(movie))
                m_changes.push_back({movie, GetProjektChangeCount(movie), IsProjectNamed(movie)});
    }
    // Runs on a normal return as well as after a caught exception. Writing m_state back whole also
    // clears PI_STATE_KEEP_MOVIE_NAME unless it was set before.
    ~ProjectIdentity()
    {
        for (const Changes& kept : m_changes) {
            SetProjektChangeCount(kept.project, kept.count);
            SetProjectNamed(kept.project, kept.named);
        }
        SetDiscProjectFolder(m_project, m_folder.c_str());
        SetDiscProjectName(m_project, m_name.c_str());
        m_project->pi_StateFlags = m_state;
    }
    ProjectIdentity(const ProjectIdentity&) = delete;
    ProjectIdentity& operator=(const ProjectIdentity&) = delete;

private:
    struct Changes {
        ProjektInfo* project;
        int32_t count;
        int named;
    };
    ProjektInfo* m_project;
    int m_named;
    uint32_t m_state;
    std::string m_name, m_folder;
    std::vector<Changes> m_changes;
};

} // namespace

bool SaveRescueCopy(ProjektInfo* project, const char* folder, const char* fileName)
{
    const DiscServices& links = GetDiscServices();
    if (!project || !links.SaveDiscProjectCopy)
        return false;
    // Declared outside the try block so that the restoring destructor runs after the copy is
    // written and also when the catch returns false.
    ProjectIdentity identity(project);
    try {
        SetProjectNamed(project, 1);
        SetDiscProjectFolder(project, folder);
        SetDiscProjectName(project, fileName);
        project->pi_StateFlags |= PI_STATE_KEEP_MOVIE_NAME;
        return links.SaveDiscProjectCopy(project, JoinPathString(folder, fileName).c_str());
    } catch (...) {
        // A damaged project cannot be rescued; the report goes on.
        return false;
    }
}

std::string RescueFileName(const char* projectFileName, time_t crashTime)
{
    const std::string part = NamePart(projectFileName);
    if (part.empty())
        return GetFileNameString(projectFileName ? projectFileName : "");
    tm local{};
    // tm_gmtoff is the offset valid at the crash time itself, so daylight saving is right for that
    // moment; one hour ahead of UTC gives 3600.
    localtime_r(&crashTime, &local);
    SignalSafeText name;
    AddRescueName(name, part.c_str(), CrashTimeOf(crashTime, local.tm_gmtoff));
    char path[PATH_MAX];
    SafeCopy(path, sizeof path, name.Data());
    SetExtensionMfi(path, true);
    return path;
}

std::string SaveCrashRescue(time_t crashTime)
{
    ProjektInfo* project = GetDiscServices().GetCurrentDiscProject ? GetDiscServices().GetCurrentDiscProject()
                                                                   : nullptr;
    if (!project)
        return {};
    const std::string folder = GetCrashFolder(true);
    const std::string name = RescueFileName(GetDiscProjectName(project), crashTime);
    return SaveRescueCopy(project, folder.c_str(), name.c_str()) ? folder + name : std::string();
}

void RefreshRescueAutosave()
{
    ProjektInfo* project = GetDiscServices().GetCurrentDiscProject ? GetDiscServices().GetCurrentDiscProject()
                                                                   : nullptr;
    if (!project) {
        DiscardRescueAutosave();
        return;
    }
    // Written into a folder of its own and renamed, so the handler never
    // finds half a copy.
    const std::string folder = GetCrashFolder(true) + ".autosave/";
    const std::string writing = folder + "writing/";
    std::error_code error;
    std::filesystem::create_directories(writing, error);
    const char* fileName = GetDiscProjectName(project);
    const std::string part = NamePart(fileName);
    const std::string copyName = part.empty() ? "Rescue" : part;
    const std::string copy = folder + copyName + ".MFI";
    // For a project Holiday the copy is written as .autosave/writing/Holiday.MFI and then renamed
    // to .autosave/Holiday.MFI, replacing an older one in one step. If either fails, the leftover
    // is removed and g_autosave stays as it was, so the previous copy remains available.
    if (!SaveRescueCopy(project, writing.c_str(), (copyName + ".MFI").c_str()) ||
        std::rename((writing + copyName + ".MFI").c_str(), copy.c_str()) != 0) {
        std::remove((writing + copyName + ".MFI").c_str());
        return;
    }
    // After a change of project from Holiday to Trip the old Holiday.MFI would be left behind.
    // With an unchanged name the rename has already replaced it, and removing it here would delete
    // the new copy.
    if (g_autosave.copyPath[0] && copy != g_autosave.copyPath)
        std::remove(g_autosave.copyPath);
    // The handler reads these at any moment: the path goes last.
    g_autosave.copyPath[0] = 0;
    SafeCopy(g_autosave.namePart, sizeof g_autosave.namePart, part.c_str());
    SafeCopy(g_autosave.fileName, sizeof g_autosave.fileName, GetFileNameString(fileName ? fileName : "").c_str());
    SafeCopy(g_autosave.copyPath, sizeof g_autosave.copyPath, copy.c_str());
}

void RenameRescueAutosave(time_t crashTime)
{
    if (!g_autosave.copyPath[0])
        return;
    // The time offset comes from the prepared setup, because localtime_r may take locks and is not
    // async-signal-safe.
    const CrashReportSetup& setup = GetCrashReportSetup();
    SignalSafeText target;
    target.Add(setup.crashFolder);
    if (g_autosave.namePart[0])
        AddRescueName(target, g_autosave.namePart, CrashTimeOf(crashTime, setup.utcOffset)), target.Add(".MFI");
    else
        target.Add(g_autosave.fileName);
    rename(g_autosave.copyPath, target.Data());
    g_autosave.copyPath[0] = 0;
}

void DiscardRescueAutosave()
{
    if (g_autosave.copyPath[0])
        std::remove(g_autosave.copyPath);
    g_autosave.copyPath[0] = 0;
}
