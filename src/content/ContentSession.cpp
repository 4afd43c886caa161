/*
 * Brings up the model, audio, import, project file, editing and title services inside a temporary
 * folder, so that projects can be built apart from the user's own folders and without a file
 * dialog. The constructor installs them in stages and sets m_ready at the end; the destructor
 * takes the services down only if that point was reached. The file requester is replaced by a
 * function that returns the path last given to AnswerRequesterWith. FolderlessSource is a separate
 * guard that shortens a project's stored paths for as long as it lives.
 */
#include "content/ContentSession.h"

#include "audio/RequesterServices.h"
#include "audio/SampleBase.h"
#include "core/TextFormat.h"
#include "editing/EditingInstall.h"
#include "import/FileInfoCache.h"
#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "projectfiles/ProjectFileServices.h"
#include "projectfiles/ProjectWriter.h"
#include "titles/TitlesInstall.h"

#include <cstdio>
#include <cstdlib>

namespace {

namespace fs = std::filesystem;

// Shared by the whole process and read at each request, so a new answer holds for the next one. An
// empty answer makes the requester return false.
std::string g_answer;
// The save time of every file the content build writes: 2026-01-01 00:00 UTC.
constexpr int32_t kContentSaveTime = 1767225600;

fs::path MakeScratch()
{
    // mkdtemp writes the final name over the X characters, so the pattern must be a modifiable
    // string.
    std::string pattern = (fs::temp_directory_path() / "tev4content-XXXXXX").string();
    return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

// Every folder the program derives from the environment, inside the scratch.
void MoveUserFolders(const fs::path& root)
{
    const std::pair<const char*, const char*> vars[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_RUNTIME_DIR", "run"},
        {"TEV4_MACHINE_ROOT", "machine"},
    };
    for (const auto& [name, sub] : vars) {
        std::error_code error;
        fs::create_directories(root / sub, error);
        setenv(name, (root / sub).c_str(), 1);
    }
}

} // namespace

ContentSession::ContentSession() : m_scratch(MakeScratch())
{
    if (m_scratch.empty())
        return;
    // The folders have to be moved before any service is installed, or a service could pick up the
    // user's own paths.
    MoveUserFolders(m_scratch);
    InstallModelServices();
    InstallAudioEngineLinks();
    // A failed stage undoes what was installed before it and leaves m_ready false, so the
    // destructor does not undo it again.
    if (InitAudioEngine() != 1) {
        RemoveAudioEngineLinks();
        RemoveModelServices();
        return;
    }
    if (!CreateImportController()) {
        ExitAudioEngine();
        RemoveAudioEngineLinks();
        RemoveModelServices();
        return;
    }
    InstallImportServices();
    InstallProjectFileServices();
    InstallEditingServices();
    InstallTitleServices();
    const fs::path work = m_scratch / "work";
    fs::create_directories(work);
    std::snprintf(SampleBase->ssb_HDDirectory, MODEL_NAME_LEN, "%s/", work.c_str());
    GetRequesterServices().AskFileName = [](UINT, UINT, const char*, char* path, int size, bool*) {
        std::snprintf(path, size_t(size), "%s", g_answer.c_str());
        return !g_answer.empty();
    };
    SetFixedSaveTime(kContentSaveTime);
    m_ready = true;
}

ContentSession::~ContentSession()
{
    if (m_ready) {
        SetFixedSaveTime(0);
        GetRequesterServices().AskFileName = nullptr;
        // The loop takes the first entry anew each time and ends when DeleteProjekt has emptied
        // the list. It runs while the services and the audio engine are still up.
        for (ListHeader* list : {&SampleBase->sb_PLProjektList, &SampleBase->sb_ProjektList})
            while (ProjektInfo* p = FirstEntry<ProjektInfo>(list))
                DeleteProjekt(p);
        RemoveTitleServices();
        RemoveEditingServices();
        DestroyImportController();
        ClearImportFileInfoCache();
        ClearFileInfoCache();
        ExitAudioEngine();
        RemoveAudioEngineLinks();
        RemoveProjectFileServices();
        RemoveImportServices();
        RemoveModelServices();
    }
    // The scratch folder is removed after a failed setup too. With the error code a failed removal
    // does not throw out of the destructor.
    std::error_code error;
    if (!m_scratch.empty())
        fs::remove_all(m_scratch, error);
}

void ContentSession::AnswerRequesterWith(const std::string& path) { g_answer = path; }

ProjektInfo* ContentSession::ScratchArrangement(const char* name)
{
    if (!m_ready)
        return nullptr;
    NewProjektParams params;
    params.Init();
    params.npp_TrackCount = 1;
    params.npp_Name = name;
    params.npp_Folder = "";
    return CreateProjekt(&params, 0);
}

// Empties the folder name and cuts the source to its file name, so "/a/b/take.wav" becomes
// "take.wav". The project must outlive this object, whose destructor writes both old values back
// over any change made meanwhile.
FolderlessSource::FolderlessSource(ProjektInfo* project) : m_project(project)
{
    if (!m_project)
        return;
    m_folder = m_project->pi_DirName;
    m_source = m_project->pi_SourceFileName;
    m_project->pi_DirName[0] = '\0';
    StrCopySafe(m_project->pi_SourceFileName, std::filesystem::path(m_source).filename().c_str(), MODEL_NAME_LEN);
}

FolderlessSource::~FolderlessSource()
{
    if (!m_project)
        return;
    StrCopySafe(m_project->pi_DirName, m_folder.c_str(), MODEL_NAME_LEN);
    StrCopySafe(m_project->pi_SourceFileName, m_source.c_str(), MODEL_NAME_LEN);
}
