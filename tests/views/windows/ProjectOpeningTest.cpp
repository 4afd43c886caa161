// Movie projects opened by the views: a saved movie opens with its window,
// an open movie is closed first unless the flag keeps every project, and a
// project the document refuses to close stops the open.
#include "tests/support/DocumentFixture.h"

#include "views/ViewModes.h"
#include "views/windows/DrawModeSwitch.h"
#include "views/windows/ProjectOpening.h"
#include "views/windows/Tev4View.h"
#include "views/windows/ViewWindowsInstall.h"

#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/DiscServices.h"
#include "listeners/TransportServices.h"
#include "listeners/ViewServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "platform/user/FileDialogs.h"
#include "platform/user/MessageQueue.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

ProjektInfo* g_openMovie = nullptr;
ProjektInfo* g_openedMovie = nullptr;
std::vector<std::string> g_discCalls;

class ProjectOpening : public DocumentTest {
protected:
    void SetUp() override
    {
        SetDefaultViewModes();
        InstallViewWindows();
        DocumentTest::SetUp();
        main->ShowWindow(SW_SHOWNORMAL);
        GetDiscServices().GetOpenMovieProject = [](int) { return g_openMovie; };
    }
    void TearDown() override
    {
        GetDiscServices().GetOpenMovieProject = nullptr;
        g_openMovie = nullptr;
        DocumentTest::TearDown();
        RemoveViewWindows();
    }
    // A saved movie (of the frame size when one is given), closed again; its path.
    std::string SavedMovie(const char* name, SIZE size = {})
    {
        ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
        EXPECT_NE(movie, nullptr);
        if (size.cx > 0) {
            movie->pi_Res[0] = size.cx;
            movie->pi_Res[1] = size.cy;
        }
        std::snprintf(movie->pi_DirName, MODEL_NAME_LEN, "%s/", work.c_str());
        std::snprintf(movie->pi_FileName, MODEL_NAME_LEN, "%s", name);
        SetProjectNamed(movie, 1);
        EXPECT_TRUE(SaveProjekt(movie, 0));
        FindProjektDocument(movie)->OnCloseDocument();
        PumpPendingMessages();
        return work + "/" + name;
    }
    bool IsShown(const char* name)
    {
        for (CTev4Doc* document : Documents())
            if (document->GetProject() && std::string(document->GetProject()->pi_FileName) == name)
                return true;
        return false;
    }
};

TEST_F(ProjectOpening, ASavedMovieOpensWithItsWindow)
{
    const std::string path = SavedMovie("first.MVM");
    ASSERT_TRUE(Documents().empty());
    ProjektInfo* opened = OpenProjectFromFile(path.c_str(), nullptr, true);
    ASSERT_NE(opened, nullptr);
    PumpPendingMessages();
    EXPECT_TRUE(IsShown("first.MVM"));
    EXPECT_EQ(OpenProjectFromFile((work + "/missing.MVM").c_str(), nullptr, true), nullptr);
}

TEST_F(ProjectOpening, AnOpenMovieIsClosedFirstUnlessEveryProjectIsKept)
{
    const std::string first = SavedMovie("first.MVM");
    const std::string second = SavedMovie("second.MVM");
    const std::string third = SavedMovie("third.MVM");
    g_openMovie = OpenProjectInteractive(0, first.c_str());
    ASSERT_NE(g_openMovie, nullptr);
    PumpPendingMessages();
    ASSERT_NE(OpenProjectInteractive(OPEN_KEEP_PROJECTS, second.c_str()), nullptr);
    PumpPendingMessages();
    EXPECT_TRUE(IsShown("first.MVM")) << "flag 8 keeps every project";
    EXPECT_TRUE(IsShown("second.MVM"));
    EXPECT_EQ(Documents().size(), 2u);

    ASSERT_NE(OpenProjectInteractive(0, third.c_str()), nullptr);
    g_openMovie = nullptr;
    PumpPendingMessages();
    EXPECT_FALSE(IsShown("first.MVM")) << "the open movies were closed first";
    EXPECT_FALSE(IsShown("second.MVM"));
    EXPECT_TRUE(IsShown("third.MVM"));
}

// A file that cannot be read as a movie is told, whichever road opened it;
// the open movie, closed before the load, is not left as if nothing happened.
TEST_F(ProjectOpening, AFileThatIsNoMovieSaysSo)
{
    const std::string first = SavedMovie("first.MVM");
    const std::string damaged = work + "/damaged.MVM";
    std::FILE* file = std::fopen(damaged.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a movie", file);
    std::fclose(file);
    g_openMovie = OpenProjectInteractive(0, first.c_str());
    ASSERT_NE(g_openMovie, nullptr);
    PumpPendingMessages();

    EXPECT_EQ(OpenProjectInteractive(0, damaged.c_str()), nullptr);
    g_openMovie = nullptr;
    PumpPendingMessages();
    EXPECT_TRUE(ShowedBoxContaining("non può essere letto")) << "the interactive open";
    EXPECT_TRUE(ShowedBoxContaining("damaged.MVM"));
    EXPECT_FALSE(IsShown("first.MVM")) << "the open movie was closed before the load";

    sink.Clear();
    EXPECT_EQ(OpenProjectFromFile(damaged.c_str(), nullptr, true), nullptr);
    EXPECT_TRUE(ShowedBoxContaining("non può essere letto")) << "the open from a file";
}

// Over a movie of the disc menu the open asks first whether the opened
// movie takes its place in the menu: "Annulla" opens nothing, "Sostituisci"
// hands the opened movie to the disc maker, which takes it off the disc's
// list; a disc maker that does not take it leaves nothing open.
TEST_F(ProjectOpening, OverADiscMenuMovieTheOpenAsksWhetherTheMenuTakesTheOpenedMovie)
{
    const std::string path = SavedMovie("opened.MVM");
    ProjektInfo* disc = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_NE(disc, nullptr);
    disc->pi_Flags2 |= PI_FLAG2_DISC_MOVIE;
    g_openedMovie = disc;
    GetMainFrameServices().GetCurrentProject = [] { return g_openedMovie; };
    static bool takes = true;
    GetDiscServices().ReplaceDiscWorkingMovie = [](ProjektInfo* movie) {
        g_discCalls.push_back(std::string("replace ") + movie->pi_FileName);
        return takes;
    };
    GetDiscServices().DiscMakerRemoveMovie = [](ProjektInfo* movie) {
        g_discCalls.push_back(std::string("remove ") + movie->pi_FileName);
    };

    sink.QueueAnswer(2); // "Annulla"
    EXPECT_EQ(OpenProjectInteractive(OPEN_KEEP_PROJECTS, path.c_str()), nullptr);
    EXPECT_FALSE(IsShown("opened.MVM"));
    EXPECT_TRUE(g_discCalls.empty());

    sink.QueueAnswer(1); // "Sostituisci"
    ASSERT_NE(OpenProjectInteractive(OPEN_KEEP_PROJECTS, path.c_str()), nullptr);
    PumpPendingMessages();
    EXPECT_TRUE(IsShown("opened.MVM"));
    EXPECT_EQ(g_discCalls, (std::vector<std::string>{"replace opened.MVM", "remove opened.MVM"}));

    takes = false;
    g_discCalls.clear();
    const auto projects = [] {
        size_t n = 0;
        for (ProjektInfo* p : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
            n += p != nullptr;
        return n;
    };
    const size_t open = projects();
    sink.QueueAnswer(1);
    EXPECT_EQ(OpenProjectInteractive(OPEN_KEEP_PROJECTS, path.c_str()), nullptr);
    PumpPendingMessages();
    EXPECT_EQ(projects(), open) << "the movie the disc maker did not take is closed again";
    ASSERT_EQ(g_discCalls.size(), 1u) << "not taken: nothing is removed from the disc";
    EXPECT_EQ(g_discCalls[0].rfind("replace opened", 0), 0u);

    // Over the disc's menu the user edits the open asks as well.
    disc->pi_Flags2 &= ~PI_FLAG2_DISC_MOVIE;
    disc->pi_StateFlags |= PI_STATE_DISC_MENU | PI_STATE_KEEP_OPEN;
    g_discCalls.clear();
    sink.QueueAnswer(2); // "Annulla"
    EXPECT_EQ(OpenProjectInteractive(OPEN_KEEP_PROJECTS, path.c_str()), nullptr);
    EXPECT_TRUE(g_discCalls.empty());
    disc->pi_StateFlags &= ~(PI_STATE_DISC_MENU | PI_STATE_KEEP_OPEN);

    GetDiscServices().ReplaceDiscWorkingMovie = nullptr;
    GetDiscServices().DiscMakerRemoveMovie = nullptr;
    GetMainFrameServices().GetCurrentProject = nullptr;
    g_openedMovie = nullptr;
    takes = true;
    g_discCalls.clear();
}

// The first movie opened sets the program's picture format; a movie of
// another frame size opened beside it is offered the conversion: "Chiudi
// film" closes it again and opens nothing, "Adatta" opens it at the
// program's format.
TEST_F(ProjectOpening, AMovieOfAnotherVideoFormatIsConvertedOrClosedAgain)
{
    const auto questions = [&] { return sink.Events(UiEventKind::TwoButtons); };
    const auto asked = [&](const char* part) {
        for (const UiEvent& e : questions())
            if (e.text.find(part) != std::string::npos)
                return true;
        return false;
    };
    const std::string first = SavedMovie("pal.MVM", {720, 576});
    const std::string other = SavedMovie("hd.MVM", {1280, 720});
    const std::string same = SavedMovie("also-pal.MVM", {720, 576});
    ASSERT_NE(OpenProjectInteractive(OPEN_KEEP_PROJECTS, first.c_str()), nullptr);
    PumpPendingMessages();
    EXPECT_EQ(SampleBase->sb_NewProjektRes[0], 720) << "the only movie sets the format";
    EXPECT_EQ(SampleBase->sb_NewProjektRes[1], 576);
    EXPECT_TRUE(questions().empty());

    sink.QueueAnswer(2); // "Chiudi film"
    EXPECT_EQ(OpenProjectInteractive(OPEN_KEEP_PROJECTS, other.c_str()), nullptr);
    PumpPendingMessages();
    EXPECT_TRUE(asked("1280x720 (4:3), 25.00 fps")) << "the opened movie's format";
    EXPECT_TRUE(asked("720x576"));
    EXPECT_FALSE(IsShown("hd.MVM")) << "closed again";
    EXPECT_EQ(Documents().size(), 1u);
    sink.QueueAnswer(2);
    EXPECT_EQ(OpenProjectFromFile(other.c_str(), nullptr, false), nullptr) << "nor opened from a file";
    PumpPendingMessages();
    EXPECT_FALSE(IsShown("hd.MVM"));

    sink.QueueAnswer(1); // "Adatta"
    ProjektInfo* converted = OpenProjectInteractive(OPEN_KEEP_PROJECTS, other.c_str());
    ASSERT_NE(converted, nullptr);
    PumpPendingMessages();
    EXPECT_TRUE(IsShown("hd.MVM"));
    EXPECT_EQ(converted->pi_Res[0], 720);
    EXPECT_EQ(converted->pi_Res[1], 576);

    const size_t asks = questions().size();
    ASSERT_NE(OpenProjectInteractive(OPEN_KEEP_PROJECTS, same.c_str()), nullptr);
    PumpPendingMessages();
    EXPECT_EQ(questions().size(), asks) << "a movie of the same format is not asked";
}

// The open command stops playback, asks for the file and offers the opened
// movie to the disc project; in the disc screen the disc maker is prepared before and brought up to date after
// the open, also when the requester is cancelled.
TEST_F(ProjectOpening, TheOpenCommandStopsPlaybackAndWrapsTheDiscMakerInTheDiscScreen)
{
    const std::string path = SavedMovie("commanded.MVM");
    static std::vector<std::string> answers;
    SetFileDialogAnswer([](FileDialogRequest&, std::vector<std::string>* paths) {
        g_discCalls.push_back("ask");
        if (answers.empty())
            return false;
        paths->assign(1, answers.front());
        answers.erase(answers.begin());
        return true;
    });
    static bool playing = true;
    GetAudioEngineServices().IsPlaying = [] { return playing; };
    GetAudioEngineServices().StopPlaying = [] {
        if (std::exchange(playing, false))
            g_discCalls.push_back("stop");
    };
    GetDiscServices().PrepareDiscMakerForOpen = [] { g_discCalls.push_back("prepare"); };
    GetDiscServices().FinishDiscMakerAfterOpen = [] { g_discCalls.push_back("finish"); };
    GetDiscServices().RegisterMovieWithDisc = [](ProjektInfo* movie) {
        g_discCalls.push_back(std::string("register ") + movie->pi_FileName);
    };
    static int screenMode = 1;
    GetMainFrameServices().GetMainScreenMode = [] { return screenMode; };

    answers = {path};
    ASSERT_NE(OpenProjectCommand(OPEN_KEEP_PROJECTS), nullptr);
    PumpPendingMessages();
    EXPECT_TRUE(IsShown("commanded.MVM"));
    EXPECT_EQ(g_discCalls, (std::vector<std::string>{"stop", "ask", "register commanded.MVM"}));

    screenMode = 2;
    playing = true;
    g_discCalls.clear();
    EXPECT_EQ(OpenProjectCommand(OPEN_KEEP_PROJECTS), nullptr) << "the requester was cancelled";
    EXPECT_EQ(g_discCalls, (std::vector<std::string>{"stop", "prepare", "ask", "finish"}));

    SetFileDialogAnswer(nullptr);
    GetAudioEngineServices().IsPlaying = nullptr;
    GetAudioEngineServices().StopPlaying = nullptr;
    GetDiscServices().PrepareDiscMakerForOpen = nullptr;
    GetDiscServices().FinishDiscMakerAfterOpen = nullptr;
    GetDiscServices().RegisterMovieWithDisc = nullptr;
    GetMainFrameServices().GetMainScreenMode = nullptr;
    screenMode = 1;
    playing = true;
    g_discCalls.clear();
}

} // namespace

namespace {

std::vector<std::string> g_told;

} // namespace

// An opened movie's view sets the transport to its play cursor (not while
// something plays), and the tempo display and window title follow it.
// While a storyboard shows, opening a movie draws the movies open before it
// again, as the display mode is the program's, not one movie's.
TEST_F(ProjectOpening, OpeningAMovieWhileAStoryboardShowsRedrawsTheOpenMovies)
{
    const std::string path = SavedMovie("later.MVM");
    ProjektInfo* before = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_NE(before, nullptr);
    PumpPendingMessages();
    ASSERT_TRUE(SwitchViewMode(before, 1, true));
    static std::vector<ProjektInfo*> drawn;
    drawn.clear();
    GetViewServices().DrawMarkersInViews = [](ProjektInfo* project) { drawn.push_back(project); };
    ProjektInfo* opened = OpenProjectFromFile(path.c_str(), nullptr, false);
    ASSERT_NE(opened, nullptr);
    PumpPendingMessages();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), before), drawn.end());
    GetViewServices().DrawMarkersInViews = nullptr;
    SwitchViewMode(before, 0, true);
}

TEST_F(ProjectOpening, AnOpenedMovieTellsTheTransportTheTempoAndTheTitle)
{
    const std::string path = SavedMovie("told.MVM");
    g_told.clear();
    GetTransportServices().BroadcastPlayPosition = [](ProjektInfo* project, int32_t position, bool redraw) {
        g_told.push_back("position " + std::to_string(position) + (redraw ? " redrawn" : "") + " of " +
                         project->pi_FileName);
    };
    GetViewServices().UpdateTempoDisplay = [](ProjektInfo* project) {
        g_told.push_back(std::string("tempo of ") + project->pi_FileName);
    };
    ProjektInfo* opened = OpenProjectFromFile(path.c_str(), nullptr, true);
    ASSERT_NE(opened, nullptr);
    PumpPendingMessages();
    EXPECT_NE(std::find(g_told.begin(), g_told.end(), "position 0 of told.MVM"), g_told.end());
    EXPECT_NE(std::find(g_told.begin(), g_told.end(), "tempo of told.MVM"), g_told.end());

    CTev4View* view = CTev4View::OfProject(opened);
    ASSERT_NE(view, nullptr);
    opened->RangeInfo.ri_Left = 4800;
    for (const bool during : {false, true}) {
        SCOPED_TRACE(during);
        SetPlayingFlag(during);
        g_told.clear();
        view->OnUpdate(nullptr, 0, nullptr);
        const std::vector<std::string> want = during ? std::vector<std::string>{"tempo of told.MVM"}
                                                     : std::vector<std::string>{"position 4800 of told.MVM",
                                                                                "tempo of told.MVM"};
        EXPECT_EQ(g_told, want);
    }
    GetTransportServices().BroadcastPlayPosition = nullptr;
    GetViewServices().UpdateTempoDisplay = nullptr;
    SetPlayingFlag(false);
}
