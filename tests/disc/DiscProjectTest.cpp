// The disc project on real documents and the program's own disc-maker
// module: the questions of close and save answered from the sink's script,
// the files read back by python.
#include "tests/support/DocumentFixture.h"

#include "disc/DiscAuthoringInstall.h"
#include "disc/DiscMakerCallbacks.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscMovies.h"
#include "disc/DiscBurnerUI.h"
#include "disc/DiscProject.h"
#include "disc/DiscTypes.h"
#include "shell/CrashRescue.h"
#include "shell/WorkFolders.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/LoadFileMissing.h"
#include "core/HeadlessUiSink.h"
#include "core/RecordFields.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/SettingsServices.h"
#include "model/ExplorerServices.h"
#include "model/ObjectNumbers.h"
#include "model/PlayListEntry.h"
#include "model/TrackObjects.h"
#include "platform/user/FileDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fnmatch.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

CFrameWnd* g_mainFrame = nullptr;
ProjektInfo* g_currentMovie = nullptr;
std::vector<std::string> g_interactiveOpens;

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DiscProjectTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        g_mainFrame = main;
        GetMainFrameServices().GetMainFrame = [] { return g_mainFrame; };
        GetMainFrameServices().GetCurrentProject = [] { return g_currentMovie; };
        g_interactiveOpens.clear();
        GetViewServices().OpenProjectInteractive = [](const char* path) -> ProjektInfo* {
            g_interactiveOpens.push_back(path);
            return nullptr;
        };
        InstallDiscAuthoring();
        folder = (dir.Path() / "discs").string() + "/";
        fs::create_directories(folder);
        KeptWorkDirectory kept;
        fs::current_path(folder);
        movie = g_currentMovie = CreateNewProjektDocument(nullptr, 4, nullptr);
        ASSERT_NE(movie, nullptr);
        ASSERT_TRUE(InitDiscMakerFrom(tev::test::BinaryDir() + "/app/rarazuvi.so", movie));
        ASSERT_TRUE(IsDiscMakerLoaded());
        disc = GetCurrentDiscProject();
        SetDiscProjectFolder(disc, folder.c_str());
    }
    void TearDown() override
    {
        SetFileDialogAnswer({});
        ExitDiscMaker();
        UnloadDiscMakerModule();
        RemoveDiscAuthoring();
        g_currentMovie = nullptr;
        GetMainFrameServices().GetMainFrame = nullptr;
        GetMainFrameServices().GetCurrentProject = nullptr;
        GetViewServices().OpenProjectInteractive = nullptr;
        DocumentTest::TearDown();
    }

    // The save and open requesters answer this path ("" cancels) and note
    // their titles.
    void AnswerFileRequesters(const std::string& path)
    {
        SetFileDialogAnswer([this, path](FileDialogRequest& request, std::vector<std::string>* paths) {
            askedTitles.push_back(request.title);
            if (path.empty())
                return false;
            paths->push_back(path);
            return true;
        });
    }
    int Questions() const { return static_cast<int>(sink.Events(UiEventKind::TwoButtons).size()); }

    std::string folder;
    ProjektInfo* movie = nullptr;
    ProjektInfo* disc = nullptr;
    std::vector<std::string> askedTitles;
};

// Closing deletes the module's video disc; with the module loaded and no
// video disc to delete, the close fails.
TEST_F(DiscProjectTest, ClosingNeedsTheVideoDiscOfALoadedModule)
{
    SetDiscProjectVideoDisc(disc, 0);
    SetProjectNamed(disc, 1);
    EXPECT_EQ(CloseDiscProject(nullptr), 0);
    // The movies that closed left the disc, which marks a named disc changed.
    EXPECT_NE(GetProjektChangeCount(disc), 0);
    SetProjektChangeCount(disc, 0);
    SetDiscProjectVideoDisc(disc, CreateVideoDiscForProject(nullptr, "Disc"));
    EXPECT_EQ(CloseDiscProject(nullptr), 1);
    EXPECT_EQ(GetDiscProjectVideoDisc(disc), 0u);
}

// Nothing changed: closing asks nothing. A change asks; "Non salvare"
// gives the changes up, so the next close asks nothing again.
TEST_F(DiscProjectTest, ClosingAsksOnlyAboutChangesAndNonSalvareForgetsThem)
{
    EXPECT_EQ(QueryCloseDiscProject(), 1);
    EXPECT_EQ(Questions(), 0);

    SetProjektChangeCount(movie, 3);
    sink.QueueAnswer(0); // the second button: "Non salvare"
    EXPECT_EQ(QueryCloseDiscProject(), 1);
    ASSERT_EQ(Questions(), 1);
    EXPECT_NE(sink.Events(UiEventKind::TwoButtons)[0].text.find("è stato modificato senza salvare"), std::string::npos);
    EXPECT_EQ(GetProjektChangeCount(movie), 0);
    EXPECT_EQ(GetProjektChangeCount(disc), 0);
    EXPECT_EQ(QueryCloseDiscProject(), 1);
    EXPECT_EQ(Questions(), 1);
}

// An unnamed disc project asks for its name even without askName; the file
// it writes holds the movie and the module's DPIN data, and opens again.
TEST_F(DiscProjectTest, AnUnnamedSaveAsksForTheNameAndTheFileOpensAgain)
{
    const std::string path = folder + "Trip.MFI";
    AnswerFileRequesters(folder + "Trip");
    ASSERT_EQ(SaveProject(nullptr, 0, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(askedTitles, std::vector<std::string>{"Salvare progetto ..."});
    EXPECT_TRUE(IsProjectNamed(disc));
    EXPECT_STREQ(disc->pi_FileName, "Trip.MFI");

    const tev::test::CommandResult dump = tev::test::RunPythonScript("disc/dump_disc_project.py", {path});
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    EXPECT_NE(dump.output.find("\nMVPL/VIPL\n"), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("\nSDIP/DPIN\n[COMMON]\n"), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("Movies=1"), std::string::npos) << dump.output;

    // Named now: saving again asks nothing.
    askedTitles.clear();
    ASSERT_EQ(SaveProject(nullptr, 0, nullptr, 0, nullptr, 0), 1);
    EXPECT_TRUE(askedTitles.empty());

    ProjektInfo* opened = OpenDiscProject(0, path.c_str(), kOpenWithoutQuestion);
    ASSERT_EQ(opened, disc);
    // The file's movie is open again in a window of its own.
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_TRUE(Documents()[0]->GetProject()->pi_ExtraFlags & PI_EXTRA_DISC_MOVIE);
    EXPECT_TRUE(IsProjectNamed(disc));
    EXPECT_EQ(GetProjektChangeCount(disc), 0);
    EXPECT_STREQ(disc->pi_FileName, "Trip.MFI");
    EXPECT_EQ(fs::path(disc->pi_DirName), fs::path(folder));
    EXPECT_NE(GetDiscProjectVideoDisc(disc), 0u);
}

// A save that fails while writing leaves the file it was to replace byte for
// byte, and says so.
TEST_F(DiscProjectTest, AFailedSaveLeavesTheOldFileWhole)
{
    const std::string path = folder + "Keep.MFI";
    ASSERT_EQ(SaveProject(nullptr, 0, nullptr, 0, path.c_str(), 0), 1);
    const std::string before = FileBytes(path);
    ASSERT_FALSE(before.empty());
    GetDiscServices().SaveVideoDiscToChunk = [](HMMIO, ProjektInfo*, int) { return 1; };
    EXPECT_EQ(SaveProject(nullptr, 0, nullptr, 0, path.c_str(), 0), 0);
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_TRUE(ShowedBoxContaining("errore durante la scrittura"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Keep.MFI"});
}

// The module writes its .DIP: an ini file whose movies are the open movies'
// project files, which take the disc project's folder.
TEST_F(DiscProjectTest, TheModuleWritesADipFileListingTheMovies)
{
    RenameProjekt(movie, "Holiday.MVM");
    const std::string dip = folder + "Trip.DIP";
    AnswerFileRequesters(dip);
    ASSERT_EQ(SaveDiscProjectThroughModule(nullptr, 0, nullptr), 1);
    EXPECT_STREQ(disc->pi_FileName, "Trip.MFI");
    const tev::test::CommandResult read = tev::test::RunPythonScript("disc/read_dip.py", {dip});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_EQ(read.output, "Movies=1\nMovie0=" + folder + "Holiday.MVM\n");
}

// The .DIP names its movies' files, so each must be there: where another
// file has the movie's name beside the .DIP, the movie keeps its own file; a
// movie that cannot be written fails the save, says so, and moves nothing; a
// movie from another folder is written beside the .DIP (its old file kept)
// and the .DIP opens again without asking for it.
TEST_F(DiscProjectTest, TheDipFileNamesMovieFilesThatExist)
{
    const auto SetProjektFolder = [](ProjektInfo* p, const std::string& to) {
        std::snprintf(p->pi_DirName, sizeof p->pi_DirName, "%s", to.c_str());
    };
    const std::string old = (dir.Path() / "old").string() + "/", other = (dir.Path() / "other").string() + "/";
    fs::create_directories(old);
    fs::create_directories(other);
    std::ofstream(old + "Holiday.MVM") << "the movie as it was";
    std::ofstream(other + "Holiday.MVM") << "another movie";
    RenameProjekt(movie, "Holiday.MVM");
    SetProjektFolder(movie, old);
    AnswerFileRequesters(other + "Trip.DIP");
    ASSERT_EQ(SaveDiscProjectThroughModule(nullptr, 1, nullptr), 1);
    tev::test::CommandResult read = tev::test::RunPythonScript("disc/read_dip.py", {other + "Trip.DIP"});
    EXPECT_EQ(read.output, "Movies=1\nMovie0=" + old + "Holiday.MVM\n");
    EXPECT_EQ(FileBytes(other + "Holiday.MVM"), "another movie");
    EXPECT_EQ(FileBytes(old + "Holiday.MVM"), "the movie as it was");

    const std::string dip = folder + "Trip.DIP";
    std::ofstream(dir.Path() / "plain") << "a file, no folder";
    const std::string unwritable = (dir.Path() / "plain/movies/").string();
    SetProjektFolder(movie, unwritable);
    std::ofstream(folder + "Holiday.MVM") << "another movie";
    AnswerFileRequesters(dip);
    EXPECT_EQ(SaveDiscProjectThroughModule(nullptr, 1, nullptr), 0);
    EXPECT_TRUE(ShowedBoxContaining("Holiday.MVM\" non può essere salvato"));
    EXPECT_FALSE(fs::exists(dip));
    EXPECT_EQ(movie->pi_DirName, unwritable);

    fs::remove(folder + "Holiday.MVM");
    SetProjektFolder(movie, old);
    ASSERT_EQ(SaveDiscProjectThroughModule(nullptr, 1, nullptr), 1);
    read = tev::test::RunPythonScript("disc/read_dip.py", {dip});
    EXPECT_EQ(read.output, "Movies=1\nMovie0=" + folder + "Holiday.MVM\n");
    const tev::test::CommandResult walk = tev::test::RunPythonScript("support/movie_objects.py",
                                                                     {folder + "Holiday.MVM"});
    EXPECT_EQ(walk.exitCode, 0) << walk.output;
    EXPECT_EQ(FileBytes(old + "Holiday.MVM"), "the movie as it was");

    // A movie the disc project file does not list is neither written nor moved.
    movie->pi_Flags2 |= kMovieNotInDiscFile;
    SetProjektFolder(movie, unwritable);
    EXPECT_EQ(SaveDiscProjectThroughModule(nullptr, 0, nullptr), 1);
    EXPECT_EQ(movie->pi_DirName, unwritable);
    movie->pi_Flags2 &= ~kMovieNotInDiscFile;
    SetProjektFolder(movie, folder);
    ASSERT_EQ(SaveDiscProjectThroughModule(nullptr, 0, nullptr), 1);

    askedTitles.clear();
    ASSERT_EQ(LoadModuleDiscProject(0, dip.c_str(), 0, nullptr), disc);
    EXPECT_TRUE(askedTitles.empty()) << askedTitles.front();
}

// Appending from a .DIP whose movies moved: each is found beside the .DIP
// before anyone is asked.
TEST_F(DiscProjectTest, AppendingFromAMovedDipFindsTheMoviesBesideIt)
{
    const std::string moved = (dir.Path() / "moved").string() + "/";
    fs::create_directories(moved);
    std::ofstream(moved + "Holiday.MVM") << "stand-in";
    std::ofstream(moved + "Old.DIP") << "[COMMON]\nMovies=1\n\n[Movie0]\nMoviefile=/gone/away/Holiday.MVM\n";
    AnswerFileRequesters("");
    AppendDiscProjectMovies((moved + "Old.DIP").c_str());
    EXPECT_TRUE(askedTitles.empty());
    EXPECT_EQ(g_interactiveOpens, std::vector<std::string>{moved + "Holiday.MVM"});

    // Found nowhere: the user shows where it went.
    fs::remove(moved + "Holiday.MVM");
    g_interactiveOpens.clear();
    AnswerFileRequesters(folder + "Found.MVM");
    AppendDiscProjectMovies((moved + "Old.DIP").c_str());
    EXPECT_EQ(askedTitles, std::vector<std::string>{"Carica film"});
    EXPECT_EQ(g_interactiveOpens, std::vector<std::string>{folder + "Found.MVM"});
}

// The module's .DIP loads into the disc project: named after the file, the
// explorer's marks and the fill level brought up to date, the one-time hint
// shown. In the burn screen closing the disc project first goes to the edit
// screen; elsewhere the screen stays.
TEST_F(DiscProjectTest, AModuleDiscProjectLoadsNamedAndTheBurnScreenMakesWayForTheClose)
{
    static int refreshes = 0, fillLevels = 0, screenMode = 1;
    static std::vector<int> screens;
    refreshes = fillLevels = 0;
    screenMode = 2;
    screens.clear();
    GetExplorerServices().RefreshExplorerUsedFiles = [] { ++refreshes; };
    GetMainFrameServices().UpdateDiscFillLevel = [] { ++fillLevels; };
    GetMainFrameServices().GetMainScreenMode = [] { return screenMode; };
    GetMainFrameServices().SetMainScreenMode = [](int mode, int) {
        screens.push_back(mode);
        return 1;
    };
    const std::string dip = folder + "Trip.DIP";
    AnswerFileRequesters(dip);
    ASSERT_EQ(SaveDiscProjectThroughModule(nullptr, 0, nullptr), 1);
    EXPECT_EQ(QueryCloseDiscProject(), 1);
    EXPECT_EQ(screens, std::vector<int>{1});

    screenMode = 1;
    screens.clear();
    SetProjectNamed(disc, 0);
    ASSERT_EQ(LoadModuleDiscProject(0, dip.c_str(), 0, nullptr), disc);
    EXPECT_TRUE(screens.empty());
    EXPECT_TRUE(IsProjectNamed(disc));
    EXPECT_STREQ(disc->pi_FileName, "Trip.MFI");
    EXPECT_NE(GetDiscProjectVideoDisc(disc), 0u);
    EXPECT_EQ(refreshes, 1);
    EXPECT_GE(fillLevels, 1) << "the document the load closes counts again too";
    bool hinted = false;
    for (const UiEvent& e : sink.Events())
        hinted |= e.text.find("Il progetto è stato caricato con successo.") != std::string::npos;
    EXPECT_TRUE(hinted);
    GetExplorerServices().RefreshExplorerUsedFiles = nullptr;
    GetMainFrameServices().UpdateDiscFillLevel = nullptr;
    GetMainFrameServices().GetMainScreenMode = nullptr;
    GetMainFrameServices().SetMainScreenMode = nullptr;
}

// The caption: the disc project's name with ".MFI" and a star when changed;
// the movie's name beside it when it differs.
TEST_F(DiscProjectTest, TheCaptionNamesTheDiscProjectAndADifferentMovie)
{
    SetDiscProjectName(disc, "Trip");
    RenameProjekt(movie, "Trip.MVM");
    EXPECT_EQ(GetDiscProjectTitle(), "Trip.MFI");
    RenameProjekt(movie, "Holiday.MVM");
    SetProjektChangeCount(movie, 1);
    EXPECT_EQ(GetDiscProjectTitle(), "Trip.MFI* ( Holiday.MVM* )");
}

} // namespace

namespace {

// The automatic save asks nothing: an unnamed disc project is saved in its
// folder under the time; named and unchanged, only the changed movies are.
TEST_F(DiscProjectTest, TheAutomaticSaveNamesAnUnnamedDiscProjectAfterTheTime)
{
    AnswerFileRequesters("");
    const std::string saved = SaveProjectsWithAutoName(nullptr);
    EXPECT_TRUE(askedTitles.empty());
    EXPECT_EQ(Questions(), 0);
    EXPECT_EQ(fs::path(saved).parent_path(), fs::path(folder).parent_path());
    EXPECT_TRUE(
        std::regex_match(fs::path(saved).filename().string(), std::regex(R"(\d\d-\d\d-\d{4}_\d\dore\d\d-\d\d\.MFI)")))
        << saved;
    EXPECT_TRUE(FileExists(saved.c_str()));
    EXPECT_TRUE(IsProjectNamed(disc));
    EXPECT_EQ(SaveProjectsWithAutoName(nullptr), "") << "nothing changed since";
}

} // namespace

namespace {

// A load of the file that went on without one media file (skipped without
// a question, as after "Salta tutti").
void SkipAMediaFileReadFrom(ProjektInfo* movie, const std::string& file)
{
    constexpr uint32_t kUnattendedMedia = 0x40000;
    PhysicalFileRecord gone{};
    const std::string away = GetDirectoryString(file.c_str()) + "away/";
    CopyTextField(gone.dirName, sizeof gone.dirName, away.c_str());
    CopyTextField(gone.fileName, sizeof gone.fileName, "b.wav");
    gone.mediaKind = 1;
    std::vector<PhysicalFileRecord> records{gone};
    const DWORD state = GetUnattendedLoadState();
    SetUnattendedLoadState(UNATTENDED_SKIP_ALL_MISSING);
    const MediaLoad load = LoadMovieMediaFiles(movie, records, file.c_str(), nullptr, kUnattendedMedia);
    SetUnattendedLoadState(state);
    ASSERT_EQ(load, MediaLoad::Loaded);
    ASSERT_EQ(CountSkippedMediaOfFile(file.c_str()), 1u);
}

// The movie folder of these tests, away from the files saved.
class MovieFolder {
public:
    explicit MovieFolder(const std::string& folder) : m_kept(GetSettingsServices().GetWorkFolder.Provided())
    {
        fs::create_directories(folder);
        Path() = folder;
        GetSettingsServices().GetWorkFolder = [](int number, char* out, int size) {
            std::snprintf(out, size_t(size), "%s", number == 1 ? Path().c_str() : "");
        };
    }
    ~MovieFolder() { GetSettingsServices().GetWorkFolder = m_kept; }
    MovieFolder(const MovieFolder&) = delete;
    MovieFolder& operator=(const MovieFolder&) = delete;

private:
    static std::string& Path()
    {
        static std::string path;
        return path;
    }
    void (*m_kept)(int, char*, int);
};

// The automatic save with a movie folder of its own asks nothing, leaves
// own as it was and writes the working copy there under copyName.
void AutomaticSaveKeeps(HeadlessUiSink& sink, const std::string& own, const char* copyName)
{
    const std::string before = FileBytes(own);
    const std::string movies = GetDirectoryString(own.c_str()) + "movies/";
    const MovieFolder kept(movies);
    sink.Clear();
    const std::string saved = SaveProjectsWithAutoName(nullptr);
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());
    EXPECT_EQ(FileBytes(own), before);
    EXPECT_EQ(saved, movies + copyName);
    EXPECT_EQ(FileBytes(saved).substr(0, 4), "RIFF");
}

// Nobody answers an automatic save (shutdown, the end of the session), so
// it never writes over a file whose movies went on without a media file at
// opening: the file stays byte for byte, the working copy goes to the movie
// folder under its backup name and the projects stay changed. The user's
// own save of that file asks first (text 5155), "Annulla" keeps it too.
TEST_F(DiscProjectTest, AnAutomaticSaveKeepsAFileOpenedWithoutOneOfItsMediaFiles)
{
    AnswerFileRequesters("");
    RenameProjekt(movie, "Trip.MVM");
    std::snprintf(movie->pi_DirName, sizeof movie->pi_DirName, "%s", folder.c_str());
    SetProjectNamed(movie, 1);
    ASSERT_TRUE(SaveProjekt(movie, 0));
    const std::string own = folder + "Trip.MVM";
    const std::string before = FileBytes(own);
    ASSERT_FALSE(before.empty());
    SkipAMediaFileReadFrom(movie, own);
    SetProjectNamed(disc, 1);
    SetProjektChangeCount(disc, 0);
    SetProjektChangeCount(movie, 3);

    AutomaticSaveKeeps(sink, own, "Trip_BAK.MVM");
    EXPECT_EQ(GetProjektChangeCount(movie), 3) << "the movie itself is not saved";
    EXPECT_STREQ(movie->pi_FileName, "Trip.MVM");

    sink.QueueAnswer(0); // "Annulla"
    EXPECT_FALSE(SaveProjektChanges(movie, 0));
    ASSERT_EQ(Questions(), 1);
    EXPECT_NE(sink.Events(UiEventKind::TwoButtons)[0].text.find("b.wav"), std::string::npos);
    EXPECT_EQ(FileBytes(own), before);
}

// The same for a disc project whose movies were read from its file: the
// automatic save writes the copy and leaves the project named and changed
// under its own name; the user's save asks, and "Avanti" writes the file.
TEST_F(DiscProjectTest, AnAutomaticSaveKeepsADiscProjectOpenedWithoutOneOfItsMediaFiles)
{
    SetDiscProjectName(disc, "Trip.MFI");
    SetProjectNamed(disc, 1);
    SetProjektChangeCount(disc, 1);
    ASSERT_TRUE(SaveProject(disc, 0, nullptr, 0, nullptr, 0));
    const std::string own = folder + "Trip.MFI";
    const std::string before = FileBytes(own);
    ASSERT_FALSE(before.empty());
    SkipAMediaFileReadFrom(movie, own);
    SetProjektChangeCount(disc, 2);
    SetProjektChangeCount(movie, 3);

    AutomaticSaveKeeps(sink, own, "Trip_BAK.MFI");
    EXPECT_EQ(GetProjektChangeCount(disc), 2);
    EXPECT_EQ(GetProjektChangeCount(movie), 3);
    EXPECT_STREQ(disc->pi_FileName, "Trip.MFI");
    EXPECT_EQ(fs::path(disc->pi_DirName), fs::path(folder));
    EXPECT_TRUE(IsProjectNamed(disc));

    sink.QueueAnswer(0); // "Annulla"
    EXPECT_EQ(SaveProject(disc, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(FileBytes(own), before);
    sink.QueueAnswer(1); // "Avanti"
    EXPECT_EQ(SaveProject(disc, 0, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(Questions(), 2);
    EXPECT_EQ(CountSkippedMediaOfFile(own.c_str()), 0u);
    EXPECT_EQ(SaveProject(disc, 0, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(Questions(), 2) << "asked once";
}

// The copy the automatic save writes is found from the program: the load of
// backup copies starts in the folder the copy lies in and offers a file type
// that shows it, and the copy opens.
TEST_F(DiscProjectTest, TheBackupCopiesLoadFindsTheAutomaticSavesCopy)
{
    SetDiscProjectName(disc, "Trip.MFI");
    SetProjectNamed(disc, 1);
    SetProjektChangeCount(disc, 1);
    ASSERT_TRUE(SaveProject(disc, 0, nullptr, 0, nullptr, 0));
    SkipAMediaFileReadFrom(movie, folder + "Trip.MFI");
    const std::string movies = folder + "movies/";
    const MovieFolder kept(movies);
    const ProjectFolderScope projects(movies.c_str());
    SetProjektChangeCount(disc, 2);
    const std::string copy = SaveProjectsWithAutoName(nullptr);
    ASSERT_EQ(copy, movies + "Trip_BAK.MFI");

    static FileDialogRequest asked;
    SetFileDialogAnswer([copy](FileDialogRequest& request, std::vector<std::string>* paths) {
        asked = request;
        paths->push_back(copy);
        return true;
    });
    SetProjektChangeCount(disc, 0);
    EXPECT_EQ(OpenDiscProject(1, nullptr, kOpenBackupCopies | kOpenWithoutQuestion), disc);
    EXPECT_EQ(asked.title, "Carica progetto...");
    EXPECT_TRUE(fs::equivalent(asked.folder, movies)) << asked.folder;
    const bool shown = std::any_of(asked.filters.begin(), asked.filters.end(), [](const auto& filter) {
        std::stringstream patterns(filter.second);
        for (std::string pattern; std::getline(patterns, pattern, ';');)
            if (fnmatch(pattern.c_str(), "Trip_BAK.MFI", FNM_CASEFOLD) == 0)
                return true;
        return false;
    });
    EXPECT_TRUE(shown) << testing::PrintToString(asked.filters);
    EXPECT_STREQ(disc->pi_FileName, "Trip_BAK.MFI");
}

} // namespace

namespace {

// A rescue copy is written without a question and leaves the projects as
// changed and as named as they were: closing still asks.
TEST_F(DiscProjectTest, ARescueCopyLeavesTheChangesUnsaved)
{
    AnswerFileRequesters("");
    SetProjektChangeCount(movie, 2);
    ASSERT_TRUE(SaveRescueCopy(disc, folder.c_str(), "Rescue.MFI"));
    EXPECT_TRUE(FileExists((folder + "Rescue.MFI").c_str()));
    EXPECT_TRUE(askedTitles.empty());
    EXPECT_EQ(GetProjektChangeCount(movie), 2);
    EXPECT_FALSE(IsProjectNamed(disc));
    EXPECT_FALSE(IsProjectNamed(movie));
    EXPECT_TRUE(IsDiscProjectModified(disc));
}

} // namespace

namespace {

// The movie's first track gets one object.
void AddObject(ProjektInfo* movie)
{
    PlayListEntry* object = CreatePlayListEntry(__FILE__, __LINE__);
    object->ple_StartZeit = 0;
    object->ple_EndZeit = object->ple_TempEndZeit = 44100;
    InsertObjectSorted(object, FirstEntry<SampleInfo>(&movie->pi_SampleInfoList), true);
}

// An empty movie is handed over without a question; one with material only
// when the user lets it close ("Chiudi"), else the disc takes another.
TEST_F(DiscProjectTest, AMovieWithMaterialIsTakenOverOnlyWhenTheUserLetsItClose)
{
    EXPECT_EQ(GetOpenMovieProject(1), movie);
    EXPECT_EQ(Questions(), 0);
    AddObject(movie);
    EXPECT_EQ(GetOpenMovieProject(0), movie);
    EXPECT_EQ(Questions(), 0);
    sink.QueueAnswer(1);
    EXPECT_EQ(GetOpenMovieProject(1), movie);
    sink.QueueAnswer(0);
    EXPECT_EQ(GetOpenMovieProject(1), nullptr);
    const auto asked = sink.Events(UiEventKind::TwoButtons);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].text.find("È ancora aperto un film"), std::string::npos) << asked[0].text;
}

// The module's own choice of disc type becomes the program's, and the fill
// level is shown again; without a main frame nothing happens.
TEST_F(DiscProjectTest, TheModulesDiscTypeChoiceBecomesTheProgramsType)
{
    static int refreshed = 0;
    refreshed = 0;
    GetMainFrameServices().UpdateDiscFillLevel = [] { ++refreshed; };
    const auto setType = DiscMakerEntry<SetDiscTypeFn>("SetDiscType");
    ASSERT_NE(setType, nullptr);
    ASSERT_EQ(setType(GetDiscProjectVideoDisc(disc), 1), 0);
    EXPECT_EQ(CBDiscTypeChanged(), 0);
    EXPECT_EQ(CurrentDisc().moduleType, 1);
    EXPECT_EQ(CurrentDisc().type, 1);
    EXPECT_EQ(refreshed, 1);
    GetMainFrameServices().GetMainFrame = nullptr;
    EXPECT_EQ(CBDiscTypeChanged(), 1);
    EXPECT_EQ(refreshed, 1);
    GetMainFrameServices().UpdateDiscFillLevel = nullptr;
}

// A movie that could not join the disc leaves the list to be sent again:
// the save takes every movie shown in a view off the disc and puts them on
// again in the order of the project list; with nothing pending it leaves
// the disc as it is.
TEST_F(DiscProjectTest, AMovieThatCouldNotJoinIsSentAgainWithTheOthersBeforeTheSave)
{
    using GetDiscMoviesFn = int (*)(uint32_t, void**, int);
    const auto discMovies = DiscMakerEntry<GetDiscMoviesFn>("GetDiscMovies");
    ASSERT_NE(discMovies, nullptr);
    const uint32_t handle = GetDiscProjectVideoDisc(disc);
    const auto onDisc = [&] {
        void* movies[8] = {};
        const int count = discMovies(handle, movies, 8);
        return std::vector<void*>(movies, movies + std::max(0, std::min(count, 8)));
    };
    ProjektInfo* second = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_NE(second, nullptr);
    for (ProjektInfo* m : {movie, second})
        (void)DiscMakerRemoveMovie(m);
    ASSERT_EQ(DiscMakerAddMovie(second), 0);
    EXPECT_FALSE(AreDiscMoviesPending());
    // The disc is not there when the first one joins.
    SetDiscProjectVideoDisc(disc, 0);
    EXPECT_NE(DiscMakerAddMovie(movie), 0);
    SetDiscProjectVideoDisc(disc, handle);
    EXPECT_TRUE(AreDiscMoviesPending());
    EXPECT_EQ(onDisc(), std::vector<void*>{second});
    std::vector<void*> listed;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (p == movie || p == second)
            listed.push_back(p);
    const std::string path = folder + "Pending.MFI";
    ASSERT_EQ(SaveProject(nullptr, 0, nullptr, 0, path.c_str(), 0), 1);
    EXPECT_FALSE(AreDiscMoviesPending());
    EXPECT_EQ(onDisc(), listed);
    ASSERT_EQ(DiscMakerRemoveMovie(second), 0);
    ASSERT_EQ(SaveProject(nullptr, 0, nullptr, 0, path.c_str(), 0), 1);
    EXPECT_EQ(onDisc(), std::vector<void*>{movie});
}

} // namespace
