/*
 * Takes projects through their life: creating, naming, marking as changed, saving, closing and
 * deleting, with the grid and end-of-project queries in between. Arrangements and wave projects
 * are counted in separate fields of SampleBase, which the tests read to see what is left. Windows,
 * requesters, playback and disc authoring are reached through tables of function pointers; a test
 * puts in lambdas without captures, so what these share with the test body is static or at
 * namespace scope. Entries set this way are put back to null once they are no longer needed.
 */
#include "ArrangementBuilder.h"
#include "MemoryWaveProject.h"
#include "KeptServiceTables.h"
#include "ModelFixture.h"

#include "model/Queries.h"
#include "model/ModelServices.h"
#include "model/Sample.h"
#include "model/SmallRecords.h"
#include "listeners/ProgramNotify.h"
#include "model/DocumentServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "model/ProjectFileServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/DiscServices.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using ProjektTest = ModelFixture;

TEST_F(ProjektTest, ArrangementWithThreeTracks)
{
    NewProjektParams params;
    params.Init();
    params.npp_TrackCount = 3;
    params.nsp_Length = 480000;
    params.npp_Name = "movie.mvm";
    ProjektInfo* p = CreateProjekt(&params, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pi_Kind, PROJEKT_KIND_VIP);
    EXPECT_EQ(p->pi_Size, 480000);
    // CreateProjekt writes into the caller's parameters: the length and media flags now describe
    // the tracks it made, not the project. Parameters used for a second project must have their
    // length set again.
    EXPECT_EQ(params.nsp_Length, 10);
    EXPECT_EQ(params.nsp_MediaFlags, MF_TRACK | MF_STEREO);
    ASSERT_EQ(p->pi_SampleInfoCount, 3);
    const char* names[] = {"S:  1", "S:  2", "S:  3"};
    int i = 0;
    for (SampleInfo* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t; t = NextEntry(t), ++i) {
        EXPECT_STREQ(t->si_Name, names[i]);
        EXPECT_EQ(t->si_MediaFlags, MF_TRACK | MF_STEREO);
        // Track numbers count from 0, while the names count from 1.
        EXPECT_EQ(t->si_TrackNumber, i);
        EXPECT_EQ(t->si_Rate, 48000);
    }
    // The master track is not part of the sample count, which stays at 3.
    ASSERT_NE(GetMasterTrack(p), nullptr);
    EXPECT_STREQ(GetMasterTrack(p)->si_Name, "Master");
    EXPECT_TRUE(IsVIPInList(p));
    EXPECT_TRUE(IsValidProjekt(p));
    EXPECT_FALSE(IsWaveProjektInList(p));
    EXPECT_EQ(p->pi_BPM, 120.0);
    DeleteProjekt(p);
    EXPECT_EQ(SampleBase->sb_PLProjektCount, 0);
    // The pointer is already deleted here, so the search has to compare addresses without reading
    // through it.
    EXPECT_FALSE(IsVIPInList(p));
}

TEST_F(ProjektTest, SecondWaveProjectOfTheSameNameIsRefused)
{
    const std::string folder = temp.Path().string() + "/";
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_FILE;
    params.npp_Name = "voice.hdp";
    params.npp_Folder = folder.c_str();
    ProjektInfo* first = CreateProjekt(&params, CP_NO_OVERVIEWS);
    ASSERT_NE(first, nullptr);
    // The refusal is a null result plus a message that names the file; the project that is already
    // open stays as it is.
    EXPECT_EQ(CreateProjekt(&params, CP_NO_OVERVIEWS), nullptr);
    EXPECT_TRUE(ShowedBoxContaining("voice.hdp"));
    EXPECT_EQ(SampleBase->sb_ProjektCount, 1);
    DeleteProjekt(first);
}

// The arranger's option that turns overviews off leaves new wave projects
// without them, like the creation option does.
TEST_F(ProjektTest, WaveProjectOverviewsFollowTheOptions)
{
    struct Case {
        uint32_t drawModeOptions;
        uint32_t createOptions;
        bool overview;
    };
    for (const Case c : {Case{0, 0, true}, Case{DRAW_MODE_NO_OVERVIEWS, 0, false}, Case{0, CP_NO_OVERVIEWS, false},
                         Case{0x3, 0, true}}) {
        SCOPED_TRACE(c.drawModeOptions);
        SetArrangerDrawModeOptions(c.drawModeOptions);
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = MF_MEMORY;
        // 64 blocks of 128 frames, enough for a first overview level to exist.
        params.nsp_Length = 128 * 64;
        params.npp_Name = "tone";
        ProjektInfo* wave = CreateProjekt(&params, c.createOptions);
        // Reset before the assertion, so that a failure here does not leave the option on for
        // later tests.
        SetArrangerDrawModeOptions(0);
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(FirstEntry<SampleInfo>(&wave->pi_SampleInfoList)->si_Overview != nullptr, c.overview);
        DeleteProjekt(wave);
    }
}

TEST_F(ProjektTest, CloseKeepsAWaveProjectWhoseSampleIsUsed)
{
    ProjektInfo* wave = CreateMemoryWaveProject("clip", 1000);
    ASSERT_NE(wave, nullptr);
    SampleInfo* s = FirstEntry<SampleInfo>(&wave->pi_SampleInfoList);
    // The lock stands for a use of the sample by someone else; while it is held, closing the
    // project has no effect.
    LockSample(s);
    CloseProjekt(wave);
    EXPECT_TRUE(IsWaveProjektInList(wave));
    UnLockSample(s);
    // Unlocking alone does not remove the project. It remains in the list until unused wave
    // projects are closed.
    CloseUnusedWaveProjekte();
    EXPECT_EQ(SampleBase->sb_ProjektCount, 0);
}

// Projects kept open for a scope outlive the closing of unused ones only
// while the scope lasts.
TEST_F(ProjektTest, AWaveProjectKeptOpenGoesWithTheFirstCloseAfterItsScope)
{
    ProjektInfo* wave = CreateMemoryWaveProject("music", 1000);
    ASSERT_NE(wave, nullptr);
    {
        // The inner braces set the lifetime of this object, and with it the time during which the
        // project is protected.
        const WaveProjekteKeptOpen kept({wave});
        CloseUnusedWaveProjekte();
        EXPECT_TRUE(IsWaveProjektInList(wave));
    }
    CloseUnusedWaveProjekte();
    EXPECT_EQ(SampleBase->sb_ProjektCount, 0);
}

// A playing arrangement without a view is stopped rather than deleted
// under the playback; any other one goes at once.
TEST_F(ProjektTest, CloseStopsTheArrangementThatPlaysWithoutAView)
{
    KeptServiceTables kept;
    static ProjektInfo* playing;
    static int stops;
    // Statics keep their value when the test is run repeatedly in one process, so the counter
    // starts from zero explicitly.
    stops = 0;
    GetAudioEngineServices().IsPlaying = [] { return true; };
    GetAudioEngineServices().GetPlayingProject = [] { return playing; };
    GetAudioEngineServices().StopPlaying = [] { ++stops; };
    NewProjektParams params;
    params.Init();
    params.npp_TrackCount = 1;
    ProjektInfo* played = CreateProjekt(&params, 0);
    ProjektInfo* other = CreateProjekt(&params, 0);
    ASSERT_TRUE(played && other);
    playing = played;
    // The first close only asks the playback to stop. The caller must close the arrangement again
    // afterwards, as happens at the end of this test.
    CloseProjekt(played);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(IsVIPInList(played)) << "kept until the playback has stopped";
    CloseProjekt(other);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(IsVIPInList(other));
    // A null entry counts as not playing, so the same close now deletes the arrangement.
    GetAudioEngineServices().IsPlaying = nullptr;
    CloseProjekt(played);
    EXPECT_FALSE(IsVIPInList(played));
}

TEST_F(ProjektTest, ChangeCounterAndSaving)
{
    ArrangementBuilder b(1, false);
    // Each call adds one to the counter and the state bits are set as well; a successful save
    // brings the counter back to 0.
    MarkProjektChanged(b.vip, __FILE__, __LINE__);
    MarkProjektChanged(b.vip, __FILE__, __LINE__);
    EXPECT_EQ(GetProjektChangeCount(b.vip), 2);
    EXPECT_EQ(b.vip->pi_StateFlags & PI_STATE_CHANGE_BITS, PI_STATE_CHANGE_BITS);
    EXPECT_TRUE(SaveProjekt(b.vip, 0));
    EXPECT_EQ(GetProjektChangeCount(b.vip), 0);
    // With this flag set, a save still reports success but keeps both the flag and the count of 2,
    // so a true result does not prove that the counter was cleared.
    b.vip->pi_VideoFlags |= 0x40000;
    MarkProjektChanged(b.vip, __FILE__, __LINE__);
    MarkProjektChanged(b.vip, __FILE__, __LINE__);
    EXPECT_TRUE(SaveProjekt(b.vip, 0));
    EXPECT_EQ(GetProjektChangeCount(b.vip), 2);
    EXPECT_EQ(b.vip->pi_VideoFlags & 0x40000, 0x40000u);
}

TEST_F(ProjektTest, FreeCopyNumbers)
{
    ArrangementBuilder a(1, false), b(1, false);
    // The names differ in case only and count as the same, so numbers 1 and 2 are both in use and
    // 3 is the first free one.
    std::strcpy(a.vip->pi_InitialFileName, "Show.mvm");
    std::strcpy(b.vip->pi_InitialFileName, "SHOW.MVM");
    a.vip->pi_CopyNumber = 1;
    b.vip->pi_CopyNumber = 2;
    EXPECT_EQ(FindFreeProjektNumber("show.mvm"), 3);
    EXPECT_EQ(FindFreeProjektNumber("other.mvm"), 1);
    std::vector<std::unique_ptr<ArrangementBuilder>> more;
    // Fills the remaining numbers up to 99. With none left the answer is 0, which callers must
    // treat as a failure and not as a number.
    for (int32_t n = 3; n <= 99; ++n) {
        more.push_back(std::make_unique<ArrangementBuilder>(1, false));
        std::strcpy(more.back()->vip->pi_InitialFileName, "show.mvm");
        more.back()->vip->pi_CopyNumber = n;
    }
    EXPECT_EQ(FindFreeProjektNumber("show.mvm"), 0);
}

TEST_F(ProjektTest, CloseAllStopsAtAnArrangementThatStaysOpen)
{
    ArrangementBuilder kept(1, false), behind(1, false);
    // Any non-null address makes the project look as if it had a frame window; the replaced close
    // function never uses it as one.
    kept.vip->pi_FrameWindow = &kept;
    GetDocumentServices().CloseFrameWindow = [](ProjektInfo* p) { p->pi_StateFlags |= PI_STATE_KEEP_OPEN; };
    static int previewsEnded;
    previewsEnded = 0;
    GetMusicServices().EndSmartPreview = [] { ++previewsEnded; };
    // The nodes live on the stack, so they have to be out of the global list before this test
    // returns.
    ListNode entries[2] = {};
    for (ListNode& e : entries)
        AddTailNode(&SampleBase->sb_ViewEntryList, &e, &SampleBase->sb_ViewEntryCount, 0);

    EXPECT_FALSE(CloseAllVIPs());
    GetDocumentServices().CloseFrameWindow = nullptr;
    // The preview is ended and the view entries are dropped even though closing stops early.
    EXPECT_EQ(previewsEnded, 1);
    EXPECT_EQ(SampleBase->sb_ViewEntryCount, 0);
    EXPECT_EQ(FirstEntry<ListNode>(&SampleBase->sb_ViewEntryList), nullptr);
    EXPECT_TRUE(IsVIPInList(kept.vip));
    EXPECT_TRUE(IsVIPInList(behind.vip)); // the loop stopped before it
    // The request to stay open is cleared again, so it holds for one attempt and does not block
    // the next.
    EXPECT_EQ(kept.vip->pi_StateFlags & PI_STATE_KEEP_OPEN, 0u);
    // The address belongs to the builder above, so it is removed before the builder is destroyed.
    kept.vip->pi_FrameWindow = nullptr;
}

TEST_F(ProjektTest, ClosingEveryMovieDeletesTheTemporaryReplayFiles)
{
    static std::string folder;
    folder = (temp.Path() / "hd").string();
    std::filesystem::create_directories(folder);
    // Work folder 6 is the one that leads to the replay files; the other numbers get an empty
    // path.
    GetSettingsServices().GetWorkFolder = [](int number, char* out, int size) {
        std::snprintf(out, static_cast<size_t>(size), "%s", number == 6 ? folder.c_str() : "");
    };
    // The order matters: the loop at the end expects the files before the last one to be gone, and
    // the last one to remain.
    const std::vector<std::string> names = {"TempReplay.ZQV", "TempReplay.HDP", "TempReplay.AVD", "TempReplay.H0",
                                            "TempReplay.WAV"};
    auto create = [&] {
        for (const std::string& n : names)
            std::ofstream(folder + "/" + n) << "x";
    };
    auto exists = [&](const std::string& n) { return std::filesystem::exists(folder + "/" + n); };

    // A movie that refuses to close keeps them: it may still be replaying.
    create();
    {
        ArrangementBuilder kept(1, false);
        kept.vip->pi_FrameWindow = &kept;
        GetDocumentServices().CloseFrameWindow = [](ProjektInfo* p) { p->pi_StateFlags |= PI_STATE_KEEP_OPEN; };
        EXPECT_FALSE(CloseAllVIPs());
        // The refusal is taken back before the second attempt, which must be able to close
        // everything.
        GetDocumentServices().CloseFrameWindow = nullptr;
        kept.vip->pi_FrameWindow = nullptr;
        for (const std::string& n : names)
            EXPECT_TRUE(exists(n)) << n;
    }
    NewProjektParams params;
    params.Init();
    params.npp_Name = "closed.mvm";
    ASSERT_NE(CreateProjekt(&params, 0), nullptr); // CloseAllVIPs deletes it
    EXPECT_TRUE(CloseAllVIPs());
    for (size_t i = 0; i + 1 < names.size(); ++i)
        EXPECT_FALSE(exists(names[i])) << names[i];
    EXPECT_TRUE(exists("TempReplay.WAV")); // not one of the replay's files
    GetSettingsServices().GetWorkFolder = nullptr;
}

TEST_F(ProjektTest, PreviewTakeAndEffectArrangementsTakeTheCurrentHeadroom)
{
    static ProjektInfo* current;
    ArrangementBuilder movie(1, false);
    // A value other than the default of 0, so that copying it can be told apart from leaving the
    // field alone.
    movie.vip->pi_ShiftBits = 2;
    current = movie.vip;
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    struct Case {
        const char* name;
        int32_t shift;
    };
    // The extension decides, whatever its case: previews, takes and effect arrangements get the
    // shift of 2 from the current project, and an ordinary movie starts at 0.
    for (const Case& c : {Case{"Scene.PRV", 2}, Case{"Take.tak", 2}, Case{"Echo.AFX", 2}, Case{"Other.mvm", 0}}) {
        NewProjektParams params;
        params.Init();
        params.npp_Name = c.name;
        ProjektInfo* p = CreateProjekt(&params, CP_NO_MASTER_TRACK);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pi_ShiftBits, c.shift) << c.name;
        DeleteProjekt(p);
    }
    GetMainFrameServices().GetCurrentProject = nullptr;
}

TEST_F(ProjektTest, RenamingAMovieMarksTheDiscBeingAuthoredChanged)
{
    static int marks, titles, captions;
    marks = titles = captions = 0;
    GetDiscServices().MarkCurrentDiscProjektChanged = [] { ++marks; };
    GetDocumentServices().UpdateProjektTitleWindows = [](ProjektInfo*) { ++titles; };
    GetMainFrameServices().UpdateCaptionTexts = [] { ++captions; };
    ArrangementBuilder b(1); // shown in a view: its title and the captions follow the name
    // One rename must reach the disc project, the title windows and the captions once each.
    RenameProjekt(b.vip, "Renamed.mvm");
    GetDiscServices().MarkCurrentDiscProjektChanged = nullptr;
    GetDocumentServices().UpdateProjektTitleWindows = nullptr;
    GetMainFrameServices().UpdateCaptionTexts = nullptr;
    EXPECT_STREQ(b.vip->pi_FileName, "Renamed.mvm");
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(captions, 1);
}

TEST_F(ProjektTest, GridIndexes)
{
    ArrangementBuilder b(1, false);
    ProjektInfo* p = b.vip;
    struct Case {
        int32_t rasterOn, timeUnit, snapMode, division, timeIndex, stepIndex;
    };
    // The columns are the four project fields, then the two expected indexes. With time unit 3,
    // the snap mode moves the time index from 7 to 8 while the step index stays at 7. Divisions 32
    // and 64 have time indexes of their own, 10 and 11, but share step indexes 7 and 8 with other
    // rows. One index therefore cannot be derived from the other.
    const Case cases[] = {{0, 6, 1, 4, 9, 8},  {1, 3, 2, 4, 7, 7},   {1, 3, 1, 4, 8, 7},  {1, 6, 1, 1, 0, 0},
                          {1, 6, 1, 12, 5, 5}, {1, 6, 1, 32, 10, 7}, {2, 6, 1, 64, 11, 8}};
    for (const Case& c : cases) {
        p->pi_RasterOn = c.rasterOn;
        p->pi_TimeUnit = c.timeUnit;
        p->pi_SnapMode = c.snapMode;
        p->pi_RasterDivision = c.division;
        EXPECT_EQ(GetProjektTimeUnitIndex(p), c.timeIndex) << c.division;
        EXPECT_EQ(GetProjektGridStepIndex(p), c.stepIndex) << c.division;
    }
}

TEST_F(ProjektTest, ProjectEndMovesPinnedEndMarker)
{
    ArrangementBuilder b(1, false);
    ProjektInfo* p = b.vip;
    MarkerListEntry start{}, end{};
    start.mle_Type = 1;
    end.mle_Type = 2;
    // This flag ties the marker to the end of the project: it moves from 100 to 96000, where the
    // only object ends.
    end.mle_Flags = MLE_AT_PROJECT_BOUND;
    end.mle_StartSample = 100;
    AddTailNode(&p->pi_CursorList, &start, &p->pi_CursorCount, 0);
    AddTailNode(&p->pi_CursorList, &end, &p->pi_CursorCount, 0);
    b.Add(0, 0, 96000);
    // Starting from a size of 0 makes the update find the end from the object itself.
    p->pi_Size = 0;
    EXPECT_EQ(UpdateProjektEndAndRange(p, false, true, true), 1);
    EXPECT_EQ(p->pi_Size, 96000);
    EXPECT_EQ(end.mle_StartSample, 96000);
    EXPECT_EQ(p->RangeInfo.ri_Right, 96000);
    EXPECT_EQ(p->RangeInfo.ri_Left, 0);
    // The markers are local variables linked in by hand; left in the list, they would dangle once
    // the test returns.
    RemoveNode(&start, &p->pi_CursorCount, 0);
    RemoveNode(&end, &p->pi_CursorCount, 0);
}

} // namespace

namespace {

// The texts the requester is going to return, taken from the front. They stand outside the test so
// that a lambda without captures can reach them.
std::vector<std::string> g_answers;
// The proposals the requester was shown, in order.
std::vector<std::string> g_proposals;

TEST_F(ProjektTest, RenameAsksAgainWhileTheNameIsTaken)
{
    ArrangementBuilder b(1, false);
    std::strcpy(b.vip->pi_FileName, "Holiday.mvm");
    g_answers = {"Taken", "Summer"};
    g_proposals.clear();
    GetRequesterServices().AskText = [](UINT, const char* proposal, char* text, int size) {
        g_proposals.push_back(proposal);
        // Running out of answers acts as a cancel, so a rename that keeps asking ends instead of
        // looping forever.
        if (g_answers.empty())
            return false;
        std::snprintf(text, static_cast<size_t>(size), "%s", g_answers.front().c_str());
        g_answers.erase(g_answers.begin());
        return true;
    };
    ArrangementBuilder taken(1); // an open arrangement with a view holds the name
    std::strcpy(taken.vip->pi_FileName, "taken.MVM");
    RenameProjektInteractive(b.vip);
    EXPECT_STREQ(b.vip->pi_FileName, "Summer.mvm");
    // The proposal leaves out the extension. After the taken name was entered, the next one offers
    // that name with a number added, and "Summer" gets its extension back when it is stored.
    EXPECT_EQ(g_proposals, (std::vector<std::string>{"Holiday", "Taken - 01"}));
    EXPECT_EQ(b.vip->pi_ChangeCount, 1);
    EXPECT_EQ(b.vip->pi_UserNamed, 1);
    // The same name in other letters changes nothing.
    g_answers = {"SUMMER"};
    b.vip->pi_ChangeCount = 0;
    // The comparison ignores case, so this answer leaves both the spelling and the change counter
    // as they were.
    RenameProjektInteractive(b.vip);
    EXPECT_STREQ(b.vip->pi_FileName, "Summer.mvm");
    EXPECT_EQ(b.vip->pi_ChangeCount, 0);
    GetRequesterServices().AskText = nullptr;
}

TEST_F(ProjektTest, SaveAsGivesTheMovieExtensionAndFolder)
{
    ArrangementBuilder b(1, false);
    static std::string answer;
    // Given without an extension, to show that the project name receives one and that the folder
    // is split off with its trailing slash.
    answer = temp / "trip";
    GetRequesterServices().AskFileName = [](UINT title, UINT filter, const char*, char* path, int size, bool* changed) {
        EXPECT_EQ(title, 1538u);
        EXPECT_EQ(filter, 1517u);
        std::snprintf(path, static_cast<size_t>(size), "%s", answer.c_str());
        *changed = true;
        return true;
    };
    static int saves = 0;
    GetProjectFileServices().SaveProjectChecked = [](ProjektInfo*, int) {
        ++saves;
        return true;
    };
    bool asked = false;
    // Puts the change counter at 1, so the 0 found after saving is a real reset.
    MarkProjektChanged(b.vip, __FILE__, __LINE__);
    EXPECT_TRUE(SaveProjektAs(b.vip, 0, nullptr, &asked, 0));
    EXPECT_TRUE(asked);
    EXPECT_STREQ(b.vip->pi_FileName, "trip.MVM");
    EXPECT_EQ(std::string(b.vip->pi_DirName), temp.Path().string() + "/");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(b.vip->pi_ChangeCount, 0);
    EXPECT_EQ(b.vip->pi_UserNamed, 1);
    GetRequesterServices().AskFileName = nullptr;
    GetProjectFileServices().SaveProjectChecked = nullptr;
}

TEST(ProjektKinds, TakesAndEffectArrangementsAreKnownByExtension)
{
    struct Case {
        int32_t kind;
        const char* fileName;
        bool take, effect;
    };
    // The kind must be an arrangement and the last extension decides: "Holiday.TAK.VIP" is no
    // take, and neither is "TAK", which has no dot.
    const Case cases[] = {
        {PROJEKT_KIND_VIP, "Holiday.TAK", true, false}, {PROJEKT_KIND_VIP, "holiday.tak", true, false},
        {PROJEKT_KIND_VIP, "Echo.AFX", false, true},    {PROJEKT_KIND_VIP, "Holiday.TAK.VIP", false, false},
        {PROJEKT_KIND_VIP, "TAK", false, false},        {PROJEKT_KIND_WAVE, "Holiday.TAK", false, false},
        {PROJEKT_KIND_WAVE, "Echo.AFX", false, false},
    };
    for (const Case& c : cases) {
        // A zeroed record with a kind and a name is enough; the two queries need no open project
        // and no fixture.
        ProjektInfo project{};
        project.pi_Kind = c.kind;
        std::snprintf(project.pi_FileName, sizeof project.pi_FileName, "%s", c.fileName);
        EXPECT_EQ(IsTakeProjekt(&project), c.take) << c.fileName;
        EXPECT_EQ(IsEffectProjekt(&project), c.effect) << c.fileName;
    }
    EXPECT_FALSE(IsTakeProjekt(nullptr));
}

} // namespace
