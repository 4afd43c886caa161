// Closing the main frame: while playing a close only stops playback; a
// cancelled save question of a changed movie leaves the frame, the
// program-wide brushes and the open movies as they were; answered, the
// frame closes. The pictures of the start-up come from the skin folder.
// With no movie window left, "Nuovo film" still makes a movie.
#include "tests/support/DocumentFixture.h"

#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/ProgramBrushes.h"

#include "audio/SampleBase.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/DiscServices.h"
#include "model/ExplorerServices.h"
#include "model/Projekt.h"
#include "shell/ProgramIni.h"

#include <cstring>
#include <vector>

namespace {

// Sends WM_CLOSE to a created main frame and checks what is still there afterwards. The fixture
// replaces the audio engine's playing query and stop with fakes over these two globals, then
// creates the frame on top of the document fixture. A save question takes its answer from the
// sink's queue, so the answer must be queued before the close is sent. After a close that goes
// through, GetMainFrame returns null and the fixture's frame pointer is no longer to be used.
int g_stops = 0;
bool g_playing = false;

class MainFrameClose : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        GetAudioEngineServices().IsPlaying = [] { return g_playing; };
        // Stopping also clears g_playing. The flag is global, so otherwise the tests that follow
        // would still find the program playing.
        GetAudioEngineServices().StopPlaying = [] {
            ++g_stops;
            g_playing = false;
        };
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Create(nullptr, "tev4"));
    }
    void TearDown() override
    {
        // Several tests end with the frame already closed; the pointer is then stale, so the
        // program is asked first.
        if (GetMainFrame())
            frame->DestroyWindow();
        DocumentTest::TearDown();
    }
    // Makes a movie with one recorded change, which is what leads a close to the save question.
    // The result is null when no document could be made, and the callers assert on it.
    ProjektInfo* ChangedMovie()
    {
        ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
        if (movie)
            MarkProjektChanged(movie, __FILE__, __LINE__);
        return movie;
    }

    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameClose, StartUpPicturesComeFromTheSkinFolder)
{
    EXPECT_EQ(frame->GetBackgroundBitmap().GetWidth(), 64);
    // Stretched to VCR_SIZE.
    EXPECT_EQ(frame->GetVideoRecorderBitmap().GetWidth(), 720);
    EXPECT_EQ(frame->GetVideoRecorderBitmap().GetHeight(), 576);
    EXPECT_EQ(frame->GetDragBitmap().GetHeight(), 48);
    // The skin's velocity map holds the ramp's first pixels.
    EXPECT_EQ(frame->GetVelocityColors()[1], RGB(2, 0, 254));
}

TEST_F(MainFrameClose, ACloseWhilePlayingOnlyStops)
{
    g_playing = true;
    // g_stops runs on through all tests of the file, so the difference is checked and not the
    // value itself.
    const int stops = g_stops;
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(g_stops, stops + 1);
    EXPECT_EQ(GetMainFrame(), frame);
    EXPECT_NE(GetProgramBrush(ProgramBrush::LightGrey), nullptr);
}

TEST_F(MainFrameClose, ACancelledSaveQuestionLeavesEverythingAsItWas)
{
    ProjektInfo* movie = ChangedMovie();
    ASSERT_NE(movie, nullptr);
    // A second movie without changes: two documents are open, but only the changed one leads to a
    // box.
    CreateNewProjektDocument(nullptr, 4, nullptr);
    const int projects = SampleBase->sb_PLProjektCount;
    sink.Clear();
    // SendMessage returns after the close has been handled, so the question is asked and answered
    // inside that call.
    sink.QueueAnswer(IDCANCEL);
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u) << "the save question";
    EXPECT_EQ(GetMainFrame(), frame);
    EXPECT_NE(GetProgramBrush(ProgramBrush::NearBlack), nullptr);
    // Not even the unchanged movie may be closed before the answer is known, so the project count
    // is compared as well as the documents.
    EXPECT_EQ(SampleBase->sb_PLProjektCount, projects);
    EXPECT_EQ(Documents().size(), 2u);
    EXPECT_GT(GetProjektChangeCount(movie), 0) << "the changes are kept";
}

TEST_F(MainFrameClose, AnAnsweredSaveQuestionIsAskedOnceAndTheFrameCloses)
{
    ASSERT_NE(ChangedMovie(), nullptr);
    sink.Clear();
    // No means closing without saving: the documents go, then the frame, and the brushes are
    // released.
    sink.QueueAnswer(IDNO);
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    EXPECT_TRUE(Documents().empty());
    EXPECT_EQ(GetMainFrame(), nullptr);
    EXPECT_EQ(GetProgramBrush(ProgramBrush::NearBlack), nullptr);
}

// The media explorer's window goes with the frame, before the frame's own
// windows.
TEST_F(MainFrameClose, TheFramesEndDestroysTheExplorerWindowFirst)
{
    static std::vector<bool> frameStood;
    frameStood.clear();
    // Each call notes whether the frame could still be found. The expected single true says both
    // that the window was destroyed once and that the frame was still there.
    GetExplorerServices().DestroyExplorerLayoutWindow = [] { frameStood.push_back(GetMainFrame() != nullptr); };
    frame->DestroyWindow();
    GetExplorerServices().DestroyExplorerLayoutWindow = nullptr;
    EXPECT_EQ(frameStood, std::vector<bool>{true});
    EXPECT_EQ(GetMainFrame(), nullptr);
}

// Started as the recorder or the media centre, the close gives the disc
// project up unasked; otherwise the disc authoring is asked, and its no
// keeps the frame.
TEST_F(MainFrameClose, AStartForTheRecorderClosesTheDiscProjectUnasked)
{
    static ProjektInfo disc{};
    static int questions = 0;
    // The whole table is copied, because several entries are replaced below, and assigned back at
    // the end.
    const DiscServices kept = GetDiscServices();
    GetDiscServices().GetCurrentDiscProject = [] { return &disc; };
    // Counts the question and answers 0, the refusal.
    GetDiscServices().QueryCloseDiscProject = [] { return ++questions, 0; };
    // The change count serves as the mark: a refused close leaves it at 5, giving the project up
    // sets it to 0.
    SetProjektChangeCount(&disc, 5);
    const uint32_t flags = SampleBase->sb_Flags;

    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(GetMainFrame(), frame) << "the disc authoring kept it";
    EXPECT_EQ(GetProjektChangeCount(&disc), 5);
    // The first pass lets TakeOverDiscProjectChanges answer false, the second uses the kept entry.
    // In both, the number of questions stays at 1 and the change count falls from 5 to 0. That the
    // frame is gone is checked after the second pass.
    for (uint32_t start : {SB_FLAG_STARTED_FOR_MEDIA_CENTER, SB_FLAG_STARTED_FOR_RECORDER}) {
        SampleBase->sb_Flags = flags | start;
        SetProjektChangeCount(&disc, 5);
        if (start == SB_FLAG_STARTED_FOR_MEDIA_CENTER)
            GetDiscServices().TakeOverDiscProjectChanges = [] { return false; };
        else
            GetDiscServices().TakeOverDiscProjectChanges = kept.TakeOverDiscProjectChanges;
        frame->SendMessage(WM_CLOSE);
        EXPECT_EQ(questions, 1) << start;
        EXPECT_EQ(GetProjektChangeCount(&disc), 0) << start;
    }
    EXPECT_EQ(GetMainFrame(), nullptr);
    SampleBase->sb_Flags = flags;
    GetDiscServices() = kept;
}

TEST_F(MainFrameClose, NewMovieWithoutAMovieWindowMakesOne)
{
    ASSERT_TRUE(Documents().empty());
    // With no document window to take the command, the frame has to handle it itself.
    frame->SendMessage(WM_COMMAND, 33114);
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(Documents().front()->GetProject()->pi_Kind, PROJEKT_KIND_VIP);
}

TEST_F(MainFrameClose, TheOpenProjectsAreListedInTheProgramIniAtTheClose)
{
    ProjektInfo* first = CreateNewProjektDocument(nullptr, 4, nullptr);
    ProjektInfo* second = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_TRUE(first && second);
    // The names are written straight into the projects, without MarkProjektChanged, and no answer
    // is queued for the close.
    std::strcpy(first->pi_DirName, "/progetti/");
    std::strcpy(first->pi_FileName, "vacanze.mvm");
    std::strcpy(second->pi_DirName, "/altri/");
    std::strcpy(second->pi_FileName, "festa.mvm");
    // The ini is fetched before the close and read after it, so it has to outlive the frame.
    CProgramIni* ini = GetAppIni();
    ASSERT_NE(ini, nullptr);
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(ini->GetIniInt("LastOpenProjects", "count", -1), 2);
    // An entry is the directory name followed directly by the file name, so the slash has to come
    // from the directory. Numbering starts at 0 and follows the order in which the movies were
    // made.
    EXPECT_EQ(ini->GetIniText("LastOpenProjects", "file0", ""), "/progetti/vacanze.mvm");
    EXPECT_EQ(ini->GetIniText("LastOpenProjects", "file1", ""), "/altri/festa.mvm");
}

} // namespace
