#include "disc/DiscImport.h"

#include "shell/NewProjectDocument.h"

#include "core/File.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "editing/AddFile.h"
#include "editing/WaveProjektObjects.h"
#include "import/FileKinds.h"
#include "import/ImportFileFilters.h"
#include "listeners/DiscServices.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/ViewServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/FileDialogs.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr UINT kRequesterTitle = 2699;   // "Carica file multimediale..."
constexpr UINT kMediaFilesFilter = 9015; // "File multimediali(*.*)|*.*||"
constexpr UINT kAddOrNewMovieQuestion = 2593, kAddButton = 2594, kNewMovieButton = 2595;
constexpr uint32_t kImportInsertFlags = 0x20801040;
constexpr int kNewMovieMode = 4;

// Where the next import requester starts: the folder of the last file chosen.
std::string g_lastImportFolder;

// Before any file was chosen the requester starts in the user's videos.
std::string ImportStartFolder() { return g_lastImportFolder.empty() ? GetMyVideoDirectory() : g_lastImportFolder; }

bool HasObjects(ProjektInfo* movie) { return GetFirstObjectAnyTrack(movie, nullptr) != nullptr; }

// The user's choice between the movie and a new one; true to add to the movie.
bool AsksToAddToMovie(const std::string& path, const ProjektInfo* movie)
{
    const std::string name = std::filesystem::path(path).filename().string();
    char text[1024];
    std::snprintf(text, sizeof text, LoadResString(kAddOrNewMovieQuestion), name.c_str(), movie->pi_FileName);
    return AskTwoButtons(text, kAddButton, kNewMovieButton, MB_ICONQUESTION) == 1;
}

ProjektInfo* NewMovie()
{
    ProjektInfo* movie = CreateNewProjektDocument(nullptr, kNewMovieMode, nullptr);
    if (movie)
        SetProjectNamed(movie, 0);
    return movie;
}

// How a chosen media file finds its movie.
enum class MovieChoice {
    AskUser,      // the current movie or a new one, as the user says
    CurrentMovie, // always the current movie
};

// The movie the media file goes into: the current one, unless the user
// (or the recorder, which keeps a movie per recording) wants a new one.
ProjektInfo* TargetMovie(const std::string& path, MovieChoice choice)
{
    ProjektInfo* movie = GetMainFrameServices().GetCurrentProject();
    if (!movie)
        return NewMovie();
    if (choice == MovieChoice::CurrentMovie || !HasObjects(movie))
        return movie;
    const bool recorder = GetTvRecorderServices().IsRecorderMode();
    if (!recorder && AsksToAddToMovie(path, movie))
        return movie;
    return NewMovie();
}

// Read before the user is asked where the file goes: a file that does not
// read gets the loader's message, and no question or new movie.
void ImportMediaFile(const std::string& path, int type, MovieChoice choice)
{
    const char* file = path.c_str();
    const int search = IsInsertableFileType(type);
    const uint32_t insertFlags = SeriesInsertFlags(kImportInsertFlags);
    ProjektInfo* const current = GetMainFrameServices().GetCurrentProject();
    ProjektInfo* wave = nullptr;
    if (IsReadAsMediaFile(file)) {
        wave = ReadFileForArrangement(file, current, search, insertFlags, -1);
        if (!wave) {
            LogPrintfAlways("%s could not be read", file);
            return;
        }
    }
    ProjektInfo* movie = TargetMovie(path, choice);
    if (!movie)
        return;
    // A new movie may release the wave projects no movie uses: it reads the
    // file again (or finds it still loaded).
    if (movie != current)
        wave = nullptr;
    const bool empty = !HasObjects(movie);
    const int32_t track = GetDefaultTrackForFile(movie, file);
    if (wave)
        MarkProjektChanged(movie, __FILE__, __LINE__);
    PlayListEntry* object = wave ? PlaceReadFile(wave, file, file, track, ENDLESS, movie, 2, 0, insertFlags)
                                 : AddFileToArrangement(file, file, track, ENDLESS, movie, 2, search, 0, insertFlags,
                                                        -1);
    if (!object) {
        LogPrintfAlways("%s could not be placed in \"%s\"", file, movie->pi_FileName);
        return;
    }
    LogPrintfAlways("%s placed in \"%s\" from %d to %d", file, movie->pi_FileName, object->ple_StartZeit,
                    object->ple_EndZeit);
    if (empty) {
        // A movie begun with a file is named after it.
        const std::string name = SetFileExtensionString(std::filesystem::path(path).filename().c_str(), ".MVM");
        RenameProjekt(movie, name.c_str());
        SetProjectNamed(movie, 1);
    }
    CreateUndoProjekt(movie);
}

// A file the import knows no kind for still goes to the loader, whose
// message says what is wrong with it (empty, unreadable, unknown format).
void ReportUnreadableFile(const std::string& path)
{
    LogPrintfAlways("%s is of no kind the import knows", path.c_str());
    (void)ReadFileForArrangement(path.c_str(), GetMainFrameServices().GetCurrentProject(), 0, 0, -1);
}

// Both import commands: a movie project opens in its own window, a disc
// project goes to the disc authoring and any other file the import knows
// joins a movie.
void ImportChosenFile(UINT filter, MovieChoice choice)
{
    KeptWorkDirectory kept;
    char chosen[MAX_PATH] = "";
    if (!AskImportFileName(chosen, LoadResString(kRequesterTitle), ImportStartFolder().c_str(), nullptr, filter,
                           OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, nullptr) ||
        !*chosen)
        return;
    const std::string path = chosen;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    std::error_code ignored;
    std::filesystem::current_path(folder, ignored);
    const int type = GetImportFileType(path.c_str(), __FILE__, __LINE__);
    switch (type) {
    case IFK_MOVIE_PROJECT:
    case IFK_ALBUM:
        if (ProjektInfo* open = GetDiscServices().GetOpenMovieProject(1))
            if (CWnd* window = static_cast<CWnd*>(open->pi_FrameWindow))
                window->SendMessage(WM_CLOSE);
        GetViewServices().OpenProjectInteractive(path.c_str());
        break;
    case IFK_DISC_PROJECT: GetDiscServices().OpenDiscProject(path.c_str(), 0); break;
    default:
        // Every other kind the import knows is media (the module's file
        // kind 45, and sound, pictures and titles the program reads itself).
        if (type > 0 && type != IFK_DIP_UNKNOWN)
            ImportMediaFile(path, type, choice);
        else if (type <= 0)
            ReportUnreadableFile(path);
        break;
    }
    g_lastImportFolder = folder;
}

} // namespace

void OpenProjectIntoDisc() { ImportChosenFile(FILTER_MOVIES_AND_PROJECTS, MovieChoice::AskUser); }

void ImportMediaIntoMovie() { ImportChosenFile(kMediaFilesFilter, MovieChoice::CurrentMovie); }

void InstallDiscImport()
{
    GetDiscServices().OpenProjectIntoDisc = &OpenProjectIntoDisc;
    GetDiscServices().ImportMediaIntoMovie = &ImportMediaIntoMovie;
}

void RemoveDiscImport()
{
    GetDiscServices().OpenProjectIntoDisc = nullptr;
    GetDiscServices().ImportMediaIntoMovie = nullptr;
}
