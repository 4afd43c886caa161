// Project documents: a new movie gets its document and MDI child frame,
// a movie file opened through the framework shows in the loader's document
// only, closing refuses while the movie plays or is used, and a new movie
// never drops unsaved edits without asking.
#include "tests/support/DocumentFixture.h"

#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "projectfiles/ProjectWriter.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MixerServices.h"
#include "listeners/TransportServices.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The two ASSERTs guard what follows: Documents()[0] is read only once the list is known to hold
// one entry, and the frame is used only once it is known not to be null.
TEST_F(DocumentTest, NewMovieGetsDocumentFrameMarkersAndUndoCopy)
{
    ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(Documents().size(), 1u);
    CTev4Doc* document = Documents()[0];
    EXPECT_EQ(document->GetProject(), movie);
    CFrameWnd* frame = FrameOf(movie);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsKindOf(RUNTIME_CLASS(CTevMDIChildWnd)));
    EXPECT_EQ(::GetParent(frame->m_hWnd), main->m_hWndMDIClient);
    EXPECT_TRUE(HasProjektView(movie)) << "the stand-in view shows the movie";
    EXPECT_EQ(GetStartMarkerPosition(movie), 0);
    // The markers of a fresh movie span it whole, from 0 to pi_Size, so the end marker has to
    // follow the size the movie was created with.
    EXPECT_EQ(GetEndMarkerPosition(movie), movie->pi_Size);
    EXPECT_EQ(movie->pi_UndoPICount, 1);
    EXPECT_EQ(IsProjectNamed(movie), 0);
    EXPECT_EQ(GetActiveDocumentProjekt(), movie);
    // The pending record hands the movie to the document being created and must be empty again
    // afterwards. An empty record is what makes OpenDocumentFile(nullptr) fail in
    // NewDocumentWithoutPendingProjectFails.
    EXPECT_FALSE(GetPendingNewDocument().parametersPending);
    EXPECT_EQ(GetPendingNewDocument().project, nullptr);
}

TEST_F(DocumentTest, NewDocumentWithoutPendingProjectFails)
{
    // A null path asks the template for a new document instead of a file to load. With no movie
    // pending the request is given up, leaves no document behind and tells the user.
    EXPECT_EQ(GetProjectDocTemplate()->OpenDocumentFile(nullptr), nullptr);
    EXPECT_TRUE(Documents().empty());
    EXPECT_TRUE(ShowedBoxContaining("No GlobalNewProjekt in OnNewDocument"));
}

// A movie with a name and folder, saved once so that it has a file.
ProjektInfo* NamedMovie(const std::string& folder, const char* name)
{
    ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
    if (!movie)
        return nullptr;
    // The folder is stored with its slash at the end, so that folder and name put together give
    // the path. This sets the names in memory and writes nothing: a test that needs the file calls
    // SaveProjekt itself, and NewMovieAsksBeforeDroppingUnsavedEdits counts on there being none
    // yet.
    std::snprintf(movie->pi_DirName, MODEL_NAME_LEN, "%s/", folder.c_str());
    std::snprintf(movie->pi_FileName, MODEL_NAME_LEN, "%s", name);
    // A new movie starts as not named (IsProjectNamed gives 0), so the flag has to be set along
    // with the names.
    SetProjectNamed(movie, 1);
    return movie;
}

// Runs the command's handler before returning, so a test can check the outcome on its next line,
// and an answer to a question must be queued beforehand. The result is dropped: an id without a
// handler passes silently.
void SendCommand(CTev4Doc* document, UINT id) { document->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

TEST_F(DocumentTest, FileOpenedThroughFrameworkShowsInOneDocument)
{
    ProjektInfo* movie = NamedMovie(work, "trip.MVM");
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(SaveProjekt(movie, 0));
    const std::string path = work + "/trip.MVM";
    // Closing everything after the save leaves the file as the one source of the movie that is
    // opened next.
    GetProjectDocTemplate()->CloseAllDocuments(TRUE);
    ASSERT_TRUE(Documents().empty());

    // Null does not mean failure here: the loader puts the movie into a document of its own, so
    // success is read from the document list and not from the return value.
    EXPECT_EQ(GetProjectDocTemplate()->OpenDocumentFile(path.c_str()), nullptr) << "the request's own document goes";
    ASSERT_EQ(Documents().size(), 1u);
    ProjektInfo* loaded = Documents()[0]->GetProject();
    ASSERT_NE(loaded, nullptr);
    EXPECT_STRCASEEQ(loaded->pi_FileName, "trip.MVM");
    // GW_CHILD gives the topmost window in the MDI client and GW_HWNDNEXT the one below it. Null
    // for the second shows that the loaded movie's frame is the sole one.
    EXPECT_EQ(::GetWindow(main->m_hWndMDIClient, GW_CHILD), FrameOf(loaded)->m_hWnd);
    EXPECT_EQ(::GetWindow(FrameOf(loaded)->m_hWnd, GW_HWNDNEXT), nullptr) << "no empty second window";
}

TEST_F(DocumentTest, NewProjectHiddenByItsParametersStartsMinimised)
{
    NewProjektParams params;
    // Init comes before the assignments, as it would otherwise overwrite them. The name and folder
    // are plain pointers, so `work` has to outlive the call.
    params.Init();
    params.npp_Option = 0;
    params.npp_TrackCount = 2;
    params.npp_Name = "hidden.MVM";
    params.npp_Folder = work.c_str();
    params.nsp_MediaFlags = MF_TRACK;
    params.nsp_Length = 48000;
    ProjektInfo* hidden = CreateNewProjektDocument(&params, 4, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(::IsIconic(FrameOf(hidden)->m_hWnd));
    // The counterpart: a movie made without parameters comes up normally, even with a minimised
    // one already there.
    ProjektInfo* shown = CreateNewProjektDocument(nullptr, 4, nullptr);
    EXPECT_FALSE(::IsIconic(FrameOf(shown)->m_hWnd));
}

TEST_F(DocumentTest, ActivatingAProjectWindowHandsTheProjectOn)
{
    // The hooks below are lambdas without captures, so what they note down has to live in statics.
    static ProjektInfo* mixer = nullptr;
    static ProjektInfo* playing = nullptr;
    static std::vector<ProjektInfo*> sceneCounts;
    GetMixerServices().SetMixerProject = [](ProjektInfo* p) { mixer = p; };
    GetAudioEngineServices().SetPlayingProject = [](ProjektInfo* p) { playing = p; };
    static std::vector<std::pair<ProjektInfo*, bool>> positions;
    GetMainFrameServices().UpdateSceneCountDisplay = [](ProjektInfo* p) { sceneCounts.push_back(p); };
    // Notes just the broadcasts with position -1; calls with a real position are passed over.
    GetTransportServices().BroadcastPlayPosition = [](ProjektInfo* p, int32_t position, bool redrawVideo) {
        if (position == -1)
            positions.emplace_back(p, redrawVideo);
    };
    ProjektInfo* first = CreateNewProjektDocument(nullptr, 4, nullptr);
    ProjektInfo* second = CreateNewProjektDocument(nullptr, 4, nullptr);
    // Creating a movie activates its window, so the mixer already holds the second one before any
    // MDIActivate.
    EXPECT_EQ(mixer, second);
    // Drops the calls made while the two movies were created, so that the lists below hold just
    // what this activation causes.
    sceneCounts.clear();
    positions.clear();
    main->MDIActivate(FrameOf(first));
    EXPECT_EQ(mixer, first);
    EXPECT_EQ(playing, first);
    EXPECT_EQ(sceneCounts, (std::vector<ProjektInfo*>{second, first})) << "the deactivated window, then the new";
    // The play position goes out with a redraw of the monitor's picture.
    EXPECT_EQ(positions, (std::vector<std::pair<ProjektInfo*, bool>>{{first, true}}));

    // Closing one movie leaves the other's count; closing the last clears it
    // and has the monitor drawn again, with no movie to show.
    // The info bar's size and time are counted again after each close.
    static int monitorRefreshes = 0;
    static int fillCounts = 0;
    GetMonitorServices().RefreshVideoMonitorPicture = [] { ++monitorRefreshes; };
    GetMainFrameServices().UpdateDiscFillLevel = [] { ++fillCounts; };
    FrameOf(second)->SendMessage(WM_CLOSE);
    ASSERT_FALSE(sceneCounts.empty());
    EXPECT_NE(sceneCounts.back(), nullptr);
    EXPECT_EQ(monitorRefreshes, 0);
    EXPECT_EQ(fillCounts, 1);
    FrameOf(first)->SendMessage(WM_CLOSE);
    ASSERT_TRUE(Documents().empty());
    ASSERT_FALSE(sceneCounts.empty());
    EXPECT_EQ(sceneCounts.back(), nullptr) << "no movie left to count";
    EXPECT_EQ(monitorRefreshes, 1);
    EXPECT_EQ(fillCounts, 2);
    GetMonitorServices().RefreshVideoMonitorPicture = nullptr;
    GetMainFrameServices().UpdateDiscFillLevel = nullptr;
}

// A playback engine made of three hooks and static state. A test sets `playing` and `project`;
// StopPlaying counts the call and ends the playing state, so the next IsPlaying answers false.
// Install resets the state, because statics keep their values from one test to the next.
struct FakePlayback {
    static inline bool playing = false;
    static inline ProjektInfo* project = nullptr;
    static inline int stops = 0;
    static void Install()
    {
        playing = false;
        project = nullptr;
        stops = 0;
        GetAudioEngineServices().IsPlaying = [] { return playing; };
        GetAudioEngineServices().GetPlayingProject = [] { return project; };
        GetAudioEngineServices().StopPlaying = [] {
            ++stops;
            playing = false;
        };
    }
};

TEST_F(DocumentTest, ClosingThePlayingMovieFirstStopsPlayback)
{
    FakePlayback::Install();
    ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
    FakePlayback::project = movie;
    FakePlayback::playing = true;
    const int stopsBefore = FakePlayback::stops;
    // The first close finds the movie playing, stops it and goes no further. That leaves `playing`
    // false, so the second close meets no obstacle.
    FrameOf(movie)->SendMessage(WM_CLOSE);
    EXPECT_EQ(Documents().size(), 1u) << "the window stays";
    EXPECT_EQ(FakePlayback::stops, stopsBefore + 1);
    FrameOf(movie)->SendMessage(WM_CLOSE);
    EXPECT_TRUE(Documents().empty()) << "the second close closes it";
}

TEST_F(DocumentTest, ClosingAMovieStillUsedMinimisesIt)
{
    ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
    SampleInfo* track = FirstEntry<SampleInfo>(&movie->pi_SampleInfoList);
    // A user count of 1 on the movie's first sample is enough to turn the close into a minimise.
    track->si_Users = 1;
    FrameOf(movie)->SendMessage(WM_CLOSE);
    EXPECT_EQ(Documents().size(), 1u);
    EXPECT_TRUE(::IsIconic(FrameOf(movie)->m_hWnd));
    // With the count still at 1 the movie would go on refusing to close, so it is put back before
    // the test ends.
    track->si_Users = 0;
}

// The save question of a changed movie decides: cancel keeps it and makes
// no new movie, no drops its edits, yes saves them; only then a new movie.
TEST_F(DocumentTest, NewMovieAsksBeforeDroppingUnsavedEdits)
{
    struct Case {
        int answer;
        bool oldKept;
        bool saved;
    };
    for (const Case& c : {Case{IDCANCEL, true, false}, Case{IDNO, false, false}, Case{IDYES, false, true}}) {
        SCOPED_TRACE(c.answer);
        // After the IDCANCEL round the old movie is still open. Without this close the next round
        // would start with two documents, and Documents()[0] could be the wrong one.
        GetProjectDocTemplate()->CloseAllDocuments(TRUE);
        std::filesystem::remove(work + "/edited.MVM");
        ProjektInfo* movie = NamedMovie(work, "edited.MVM");
        ASSERT_NE(movie, nullptr);
        MarkProjektChanged(movie, __FILE__, __LINE__);
        // Boxes shown during the setup are forgotten, so the count of one below covers the command
        // alone.
        sink.Clear();
        sink.QueueAnswer(c.answer);
        SendCommand(Documents()[0], 33114);
        EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u) << "the save question";
        const std::vector<CTev4Doc*> documents = Documents();
        ASSERT_EQ(documents.size(), 1u);
        // (the new movie may take the old one's memory: compared by name)
        EXPECT_EQ(std::string(documents[0]->GetProject()->pi_FileName) == "edited.MVM", c.oldKept);
        // The file tells IDNO from IDYES, since both replace the old movie: after IDNO there is no
        // file, after IDYES there is one.
        EXPECT_EQ(std::filesystem::exists(work + "/edited.MVM"), c.saved);
    }
}

TEST_F(DocumentTest, NewMovieWhilePlayingDoesNothing)
{
    FakePlayback::Install();
    ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
    // FakePlayback::project stays null, so it is the playing state alone that blocks the command,
    // whichever movie is playing.
    FakePlayback::playing = true;
    SendCommand(Documents()[0], 33114);
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(Documents()[0]->GetProject(), movie);
}

// A movie whose save question is cancelled stays, and the walk over the
// movies still ends.
TEST_F(DocumentTest, CloseAllMoviesEndsWhenAMovieRefuses)
{
    // Creation order gives the index: `kept` is Documents()[0] and `other` is Documents()[1]. The
    // command goes to the unchanged one and still reaches both.
    ProjektInfo* kept = NamedMovie(work, "kept.MVM");
    ProjektInfo* other = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_NE(other, nullptr);
    MarkProjektChanged(kept, __FILE__, __LINE__);
    // Answers are used up in the order they were queued. The first goes to the question about
    // closing all movies, the second to the save question of `kept`; `other` has no edits and asks
    // nothing.
    sink.QueueAnswer(1);        // close all movies
    sink.QueueAnswer(IDCANCEL); // keep the changed one
    SendCommand(Documents()[1], 34678);
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(Documents()[0]->GetProject(), kept);
}

} // namespace
