/*
 * Runs block edits (delete, cut, copy, paste, extract) on sample projects and on arrangements,
 * then checks what they leave behind: samples, files on disk, objects, markers, ranges, view
 * window and undo states. A typical test builds a project, sets the block in RangeInfo or through
 * the start and end markers, calls the edit and compares positions worked out by hand. Pastes take
 * their target from the GetPlayCursorPos hook of the view services, which the tests replace for
 * the call and set back to null afterwards, because the hook outlives the test's own locals.
 * Sample projects use clipboard 1, and the tests that copy from an arrangement clear clipboard 2
 * at their end.
 */
#include "EditingFixture.h"

#include "editing/BlockEdit.h"
#include "editing/BlockEditFollow.h"
#include "editing/ObjectClipboard.h"

#include "import/FileKinds.h"
#include "model/Markers.h"
#include "model/ModelDump.h"
#include "model/ModelServices.h"
#include "model/Ranges.h"
#include "model/Undo.h"
#include "listeners/ViewServices.h"

#include <algorithm>

namespace editing {
namespace {

// Declared after an arrangement's builder: the movie clipboard, which
// holds the builder's samples too, goes before them.
struct MovieClipboardGoesFirst {
    // Locals are destroyed in reverse order, so an instance declared below the builder runs this
    // before the builder goes. The null check covers a test that ends before anything was copied.
    ~MovieClipboardGoesFirst()
    {
        if (ProjektInfo* clip = GetClipboardProject(2))
            DeleteProjekt(clip);
    }
};

class BlockEditTest : public EditingTest {
protected:
    // Spans are "from:to" pairs counted in single sample values, not frames. The files here are
    // stereo, so frame 10000 is value 20000. The spans are listed in the order in which the file
    // should play them. The result is returned as well as checked, so that the caller's
    // EXPECT_TRUE reports which test step failed while the script's output is printed here.
    bool PatternIs(const std::string& wav, std::vector<std::string> spans)
    {
        spans.insert(spans.begin(), {wav, "2"});
        const auto r = tev::test::RunPythonScript("editing/check_pattern.py", spans);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.exitCode == 0;
    }
};

// The cut takes 25000 of the 60000 frames, so 35000 stay and the file jumps from value 20000 to
// value 70000. The paste must close that gap exactly, leaving one unbroken run of 120000 values.
TEST_F(BlockEditTest, WaveProjectCutThenPasteGivesBackTheOriginalSamples)
{
    constexpr int32_t frames = 60000, left = 10000, right = 35000; // spans several 32 KB pages
    ProjektInfo* p = FilledWaveProjekt("take.wav", frames);
    ASSERT_NE(p, nullptr);
    p->RangeInfo.ri_Left = left;
    p->RangeInfo.ri_Right = right;

    ProjektInfo* clip = CutBlockToClipboard(p);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip, GetClipboardProject(1));
    EXPECT_EQ(p->pi_Size, frames - (right - left));
    EXPECT_EQ(clip->pi_Size, right - left);
    // The clipboard starts with the block's first sample: frame 10000 of the source, left channel,
    // is value 20000 of the pattern.
    EXPECT_EQ(Values(FirstEntry<SampleInfo>(&clip->pi_SampleInfoList)).front(), Value16(2 * left));
    EXPECT_TRUE(PatternIs(WrittenWave(p), {"0:20000", "70000:120000"}));
    EXPECT_EQ(tev::test::RunPythonScript("editing/hdp_size.py", {work + "/take.HDP"}).output, "35000\n");
    // The left edge stays at the cut, which is where the paste below puts the material back. After
    // it the right edge is at 35000 again, the left edge plus the 25000 pasted frames.
    EXPECT_EQ(p->RangeInfo.ri_Left, left);

    ASSERT_EQ(InsertClipboard(p, 1, 0), 1); // at the play cursor, the block start
    EXPECT_EQ(p->pi_Size, frames);
    EXPECT_EQ(p->RangeInfo.ri_Right, right);
    EXPECT_TRUE(PatternIs(WrittenWave(p), {"0:120000"}));
}

// With a page pool of two pages every page goes out between the steps: a
// pasted copy reaches the file only when its pages count as changed.
TEST_F(BlockEditTest, ACopyPastedThroughASmallPagePoolReachesTheFile)
{
    // The limit has to be in place before the project is filled. The copied block alone is 20000
    // frames of 4 bytes, 80000 bytes, and so does not fit in two 32 KB pages.
    SampleBase->sb_MaxPages = 2;
    ProjektInfo* p = FilledWaveProjekt("small.wav", 60000);
    ASSERT_NE(p, nullptr);
    SetStartEndMarkers(p, 10000, 30000);
    p->RangeInfo.ri_Left = 10000;
    p->RangeInfo.ri_Right = 30000;
    ASSERT_EQ(CopyBlockToClipboard(p), 1);
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return int32_t(45000); };
    // EXPECT rather than ASSERT, so that a failure still reaches the line that takes the hook away
    // again.
    EXPECT_EQ(InsertClipboard(p, 1, 0), 1);
    GetViewServices().GetPlayCursorPos = nullptr;
    EXPECT_EQ(p->pi_Size, 80000);
    // The sample project's header file gives the new length at once.
    const auto header = tev::test::RunPythonScript("editing/hdp_size.py", {work + "/small.HDP"});
    EXPECT_EQ(header.output, "80000\n");
    // The paste at frame 45000 splits the pattern at value 90000. The copy of frames 10000 to
    // 30000 follows as values 20000 to 60000, then the rest of the original: 90000 + 40000 + 30000
    // values make 80000 frames.
    EXPECT_TRUE(PatternIs(WrittenWave(p), {"0:90000", "20000:60000", "90000:120000"}));
}

// The wave is first made and closed, then opened as an existing file, so the edits work on a
// header that was read from disk and not on one this project created.
TEST_F(BlockEditTest, AnOpenedWaveFileCutAndPastedBackHasAHeaderForAllItsFrames)
{
    constexpr int32_t frames = 60000;
    ProjektInfo* made = FilledWaveProjekt("opened.wav", frames);
    ASSERT_NE(made, nullptr);
    const std::string wav = WrittenWave(made);
    // Set before the project is deleted, because the file has to stay on disk to be opened again
    // below.
    made->pi_Flags |= PI_FLAG_KEEP_FILES;
    DeleteProjekt(made);

    ProjektInfo* p = WaveProjekt("opened.wav", frames, MF_FILE | MF_EXISTS | MF_WAVEFILE | MF_STEREO, 16,
                                 CP_FILES_EXIST);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->pi_Size, frames);
    p->RangeInfo.ri_Left = 10000;
    p->RangeInfo.ri_Right = 20000;
    ASSERT_NE(CutBlockToClipboard(p), nullptr); // the header now gives 50,000 frames
    ASSERT_EQ(InsertClipboard(p, 1, 0), 1);     // back to the length it was opened with
    // The checks below read the file from outside the program, so the changed pages are written
    // and the project is closed first.
    WriteAllPagesForProject(p);
    DeleteProjekt(p);

    // soxi takes the frame count from the wave header, while the pattern check after it looks at
    // the samples. A header left at the 50000 frames of the cut would show up here.
    const auto soxi = tev::test::RunCommand({"soxi", "-s", wav});
    EXPECT_EQ(soxi.output, std::to_string(frames) + "\n");
    EXPECT_TRUE(PatternIs(wav, {"0:120000"}));
}

// The block [10000, 35000] is 25000 frames long. The scene at 5000 lies before it and stays, the
// one at 20000 goes with the block, and the one at 50000 moves to 25000.
TEST_F(BlockEditTest, ACutDeletesTheScenesOfItsSpan)
{
    ProjektInfo* p = FilledWaveProjekt("scenes.wav", 60000);
    ASSERT_NE(p, nullptr);
    for (int32_t at : {5000, 20000, 50000}) {
        MarkerPlacement placement;
        placement.mp_Position = placement.mp_Position2 = at;
        placement.mp_Name = "scene";
        ASSERT_NE(NewCursorEntry(p, MARKER_SCENE, &placement, nullptr), nullptr);
    }
    p->RangeInfo.ri_Left = 10000;
    p->RangeInfo.ri_Right = 35000;
    ASSERT_NE(CutBlockToClipboard(p), nullptr);
    std::vector<int32_t> scenes;
    for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == MARKER_SCENE)
            scenes.push_back(m->mle_StartSample);
    // The one inside the span is gone rather than left at the cut.
    EXPECT_EQ(scenes, (std::vector<int32_t>{5000, 25000}));
}

// With both edges at 300 the block has no length. Each edit then reports that nothing was done, by
// 0 or a null project, the length stays as it was and no message box appears.
TEST_F(BlockEditTest, EmptyBlockDoesNothingAndShowsNothing)
{
    ProjektInfo* p = FilledWaveProjekt("flat.wav", 1000);
    ASSERT_NE(p, nullptr);
    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 300;
    EXPECT_EQ(DeleteBlock(p, BLOCK_TEXT_DELETE), 0);
    EXPECT_EQ(CutBlockToClipboard(p), nullptr);
    EXPECT_EQ(CopyBlockToClipboard(p), 0);
    EXPECT_EQ(ExtractBlock(p), 0);
    EXPECT_EQ(p->pi_Size, 1000);
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

// Deleting [300, 700] cuts 100 to 400 down to 100 to 300. Of 600 to 900 the part from 700 on is
// left; it moves 400 to the left and starts 100 into its source. The object across the whole
// second track becomes two, which meet at 300 but play 0 to 300 and 700 to 1000 of their source.
TEST_F(BlockEditTest, ArrangementDeleteSplitsStraddlingObjectsAndKeepsLockedTracks)
{
    ArrangementBuilder b(2);
    b.vip->pi_Size = 1000;
    b.Add(0, 100, 400);
    b.Add(0, 600, 900);
    b.Add(1, 0, 1000);
    b.vip->RangeInfo.ri_Left = 300;
    b.vip->RangeInfo.ri_Right = 700;
    ASSERT_EQ(DeleteBlock(b.vip, BLOCK_TEXT_DELETE), 1);
    EXPECT_EQ(Rows(b.vip),
              (std::vector<ObjectRow>{
                  {0, 100, 300, 0, 200}, {0, 300, 500, 100, 300}, {1, 0, 300, 0, 300}, {1, 300, 600, 700, 1000}}));
    EXPECT_EQ(b.vip->pi_Size, 600);

    // In the second delete the free track moves up by 100, so its first object now starts at 0.
    // The last object, on the locked track, still starts at 300.
    b.Track(1)->si_Flags |= SI_LOCKED;
    b.vip->RangeInfo.ri_Left = 0;
    b.vip->RangeInfo.ri_Right = 100;
    ASSERT_EQ(DeleteBlock(b.vip, BLOCK_TEXT_DELETE), 1);
    EXPECT_EQ(b.vip->pi_Size, 600); // a locked track keeps the length
    EXPECT_EQ(std::get<1>(Rows(b.vip)[0]), 0);
    EXPECT_EQ(std::get<1>(Rows(b.vip).back()), 300);
}

// A block that reaches past the movie's end (a new movie's markers stand
// beyond its length) takes away only what the movie holds.
TEST_F(BlockEditTest, ABlockPastTheEndLeavesNoNegativeLength)
{
    ArrangementBuilder b(1);
    b.vip->pi_Size = 500;
    b.Add(0, 100, 300);
    TrackViewRect& window = b.Track(0)->si_Views[0];
    // The window shows 1000 although the movie is only 500 long, so each delete below also has to
    // deal with a view that reaches past the end.
    window.tv_FirstPos = 0;
    window.tv_LastPos = 1000;
    // The lengths go 500, 200, 0. The block from 600 on lies wholly behind the movie and takes
    // nothing, though the call still returns 1. The next one takes 300 and not the 800 the block
    // spans, and the last empties the movie.
    for (const int32_t left : {600, 200, 0}) {
        b.vip->RangeInfo.ri_Left = left;
        b.vip->RangeInfo.ri_Right = 1000;
        const int32_t before = b.vip->pi_Size;
        ASSERT_EQ(DeleteBlock(b.vip, BLOCK_TEXT_DELETE), 1) << left;
        EXPECT_EQ(b.vip->pi_Size, std::min(before, left)) << left;
    }
    // Emptied, the view keeps a window of some width for what comes next.
    EXPECT_EQ(window.tv_FirstPos, 0);
    EXPECT_GT(window.tv_LastPos, 0);
}

// A paste leaves a locked track as it was and fills the others.
TEST_F(BlockEditTest, APasteLeavesALockedTrackAlone)
{
    ArrangementBuilder b(2);
    MovieClipboardGoesFirst clipboard;
    b.vip->pi_Size = 1000;
    b.Add(0, 0, 1000);
    b.Add(1, 0, 1000);
    SetStartEndMarkers(b.vip, 100, 300);
    b.vip->RangeInfo.ri_Left = 100;
    b.vip->RangeInfo.ri_Right = 300;
    ASSERT_EQ(CopyBlockToClipboard(b.vip), 1);
    // Locked only after the copy, so the clipboard holds material for both tracks and it is the
    // paste that must leave this one out.
    b.Track(1)->si_Flags |= SI_LOCKED;
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return int32_t(500); };
    EXPECT_EQ(InsertClipboard(b.vip, 1, 0), 1);
    GetViewServices().GetPlayCursorPos = nullptr;
    // On the free track the object is split at 500, the 200 copied from 100 to 300 go in between,
    // and the rest moves on to 700. The locked track's object is neither split nor moved.
    EXPECT_EQ(Rows(b.vip),
              (std::vector<ObjectRow>{
                  {0, 0, 500, 0, 500}, {0, 500, 700, 100, 300}, {0, 700, 1200, 500, 1000}, {1, 0, 1000, 0, 1000}}));
}

TEST_F(BlockEditTest, MarkersAndRangesFollowEachBlockEdit)
{
    // One edit with its expected outcome. The span from a to b is the part removed, inserted or
    // kept, depending on the kind, and newSize is the project's length once the edit is done.
    struct Case {
        BlockEditKind kind;
        int32_t a, b, newSize;
        std::vector<int32_t> markers; // positions of the other markers afterwards
        std::pair<int32_t, int32_t> range;
    };
    // Markers at 100, 300 (the span start), 500 (the span end) and 800; a
    // range over [200, 600] and the project 1000 long.
    const Case cases[] = {
        {BlockEditKind::Delete, 300, 500, 800, {100, 300, 600}, {200, 400}},
        {BlockEditKind::Insert, 300, 500, 1200, {100, 500, 700, 1000}, {200, 800}},
        {BlockEditKind::Extract, 300, 500, 200, {0}, {0, 200}},
    };
    for (const Case& c : cases) {
        ArrangementBuilder b(1);
        b.vip->pi_Size = 1000;
        for (int32_t at : {100, 300, 500, 800})
            SetCursorEntry(b.vip, std::to_string(at).c_str(), MARKER_POSITION, at, 0);
        RangeListEntry* r = AllocRangeEntry(__FILE__, __LINE__);
        r->rle_Start = 200;
        r->rle_End = 600;
        AddTailNode(&b.vip->pi_RangeList, r, &b.vip->pi_RangeCount, 0);
        // AdjustAfterBlockEdit expects the project to have its new length already and is told the
        // old one, 1000, as an argument. It runs here without any sample edit, so only markers and
        // ranges are under test.
        b.vip->pi_Size = c.newSize;
        AdjustAfterBlockEdit(b.vip, 1000, c.a, c.b, c.kind);
        std::vector<int32_t> positions;
        for (auto* m = FirstEntry<MarkerListEntry>(&b.vip->pi_CursorList); m; m = NextEntry(m))
            if (m->mle_Type == MARKER_POSITION)
                positions.push_back(m->mle_StartSample);
        std::sort(positions.begin(), positions.end());
        EXPECT_EQ(positions, c.markers) << int(c.kind);
        EXPECT_EQ(std::make_pair(r->rle_Start, r->rle_End), c.range) << int(c.kind);
        // Whatever the edit did to the block, the start and end markers must agree with RangeInfo
        // afterwards.
        EXPECT_EQ(GetStartMarkerPosition(b.vip), b.vip->RangeInfo.ri_Left) << int(c.kind);
        EXPECT_EQ(GetEndMarkerPosition(b.vip), b.vip->RangeInfo.ri_Right) << int(c.kind);
    }
}

// Two ranges are needed to show that the paste does not stop after the first. Both originals end
// before the paste point at 500 and stay where they are; the copies land at 500 + 0 and 500 + 150.
// The second range ends exactly at the block's end, 300, and still counts as inside.
TEST_F(BlockEditTest, APasteCarriesEveryNamedRangeOfTheClipboard)
{
    ArrangementBuilder b(1);
    MovieClipboardGoesFirst clipboard;
    b.vip->pi_Size = 1000;
    b.Add(0, 0, 1000);
    for (const int32_t index : {1, 2}) {
        RangeListEntry* r = AllocRangeEntry(__FILE__, __LINE__);
        r->rle_Index = index;
        r->rle_Start = index == 1 ? 100 : 250;
        r->rle_End = r->rle_Start + 50;
        AddTailNode(&b.vip->pi_RangeList, r, &b.vip->pi_RangeCount, 0);
    }
    SetStartEndMarkers(b.vip, 100, 300);
    ASSERT_EQ(CopyBlockToClipboard(b.vip), 1); // the clipboard holds [0, 50] and [150, 200]
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return int32_t(500); };
    EXPECT_EQ(InsertClipboard(b.vip, 1, 0), 1);
    GetViewServices().GetPlayCursorPos = nullptr;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (auto* r = FirstEntry<RangeListEntry>(&b.vip->pi_RangeList); r; r = NextEntry(r))
        ranges.emplace_back(r->rle_Start, r->rle_End);
    std::sort(ranges.begin(), ranges.end());
    EXPECT_EQ(ranges, (std::vector<std::pair<int32_t, int32_t>>{{100, 150}, {250, 300}, {500, 550}, {650, 700}}));
}

// A pasted range whose name the movie has already is a range of its own
// beside it, under a numbered name and with the beat position of where it lands.
TEST_F(BlockEditTest, APastedRangeKeepsTheMoviesRangeOfItsNameAndCountsItsBeatsWhereItLands)
{
    ArrangementBuilder b(1);
    MovieClipboardGoesFirst clipboard;
    b.vip->pi_Size = 200000;
    b.Add(0, 0, 200000);
    const RangeDescription verse{30000, 60000, "verse", "F"};
    ASSERT_NE(AddRangeEntry(b.vip, &verse), nullptr);
    // Starts inside the block but ends at 95000, past the block's end at 90000, so it must not be
    // carried over.
    const RangeDescription tooLong{40000, 95000, "bridge", "G"};
    ASSERT_NE(AddRangeEntry(b.vip, &tooLong), nullptr);
    SetStartEndMarkers(b.vip, 30000, 90000);
    ASSERT_EQ(CopyBlockToClipboard(b.vip), 1);
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return int32_t(120000); };
    EXPECT_EQ(InsertClipboard(b.vip, 1, 0), 1);
    GetViewServices().GetPlayCursorPos = nullptr;

    const RangeListEntry* kept = FindRangeByShortName(b.vip, "F");
    const RangeListEntry* pasted = FindRangeByShortName(b.vip, "F 2");
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(std::make_pair(kept->rle_Start, kept->rle_End), std::make_pair(30000, 60000));
    EXPECT_EQ(std::make_pair(pasted->rle_Start, pasted->rle_End), std::make_pair(120000, 150000));
    EXPECT_NE(pasted->rle_Index, kept->rle_Index);
    EXPECT_STREQ(pasted->rle_LongName, "verse");
    EXPECT_EQ(FindRangeByShortName(b.vip, "G 2"), nullptr) << "a range past the block's end stays out";
    // The two ranges of the movie and one pasted copy.
    EXPECT_EQ(b.vip->pi_RangeCount, 3);

    // A range entered directly at 120000 to 150000 in an empty arrangement gives the bar, beat and
    // tick values to compare with. Values copied along from the original at 30000 would differ.
    ArrangementBuilder fresh(1);
    const RangeDescription there{120000, 150000, "", "F"};
    const RangeListEntry* expected = AddRangeEntry(fresh.vip, &there);
    ASSERT_NE(expected, nullptr);
    const auto beats = [](const RangeListEntry* r) {
        return std::vector<int>{r->rle_StartBar, r->rle_StartBeat, r->rle_StartTick,
                                r->rle_EndBar,   r->rle_EndBeat,   r->rle_EndTick};
    };
    EXPECT_EQ(beats(pasted), beats(expected));
}

// When the hook returns true, the marker at 800 must stay untouched, since the view mode has taken
// over the edit. When it returns false, the usual adjustment moves it by the 200 deleted, to 600.
TEST_F(BlockEditTest, AViewModeThatHandlesTheEditLeavesMarkersToIt)
{
    // Static, because the hooks are lambdas without captures and can reach no ordinary local
    // variable.
    static int asked = 0;
    for (const bool handles : {true, false}) {
        asked = 0;
        GetViewServices().ViewModeHandlesBlockEdit = handles ? [](ProjektInfo*, int32_t oldLength, int32_t a,
                                                                   int32_t b, int kind, double) {
            // Counts the call only if all the arguments arrive as they were passed, so asked being
            // 1 proves both a single call and the right values.
            asked += oldLength == 1000 && a == 300 && b == 500 && kind == int(BlockEditKind::Delete);
            return true;
        }
                                                             : [](ProjektInfo*, int32_t, int32_t, int32_t, int,
                                                                  double) { return ++asked, false; };
        ArrangementBuilder b(1);
        b.vip->pi_Size = 1000;
        SetCursorEntry(b.vip, "m", MARKER_POSITION, 800, 0);
        b.vip->pi_Size = 800;
        AdjustAfterBlockEdit(b.vip, 1000, 300, 500, BlockEditKind::Delete);
        EXPECT_EQ(asked, 1) << handles;
        auto* m = FirstEntry<MarkerListEntry>(&b.vip->pi_CursorList);
        // The list can also hold the start and end markers of the block, which are passed over to
        // find the one set above.
        while (m && m->mle_Type != MARKER_POSITION)
            m = NextEntry(m);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->mle_StartSample, handles ? 800 : 600);
    }
    GetViewServices().ViewModeHandlesBlockEdit = nullptr;
}

// The paste of 200 at 500 moves the block onto the pasted material, so its end marker stands at
// 700. Undo and redo must restore the whole dumped state, block included, as long as the block is
// where the paste left it.
TEST_F(BlockEditTest, UndoingAPastePutsBackTheBlockUnlessTheUserMovedIt)
{
    const auto dump = [](ProjektInfo* p) { return DumpProjekt(p, DUMP_CANONICAL | DUMP_NO_UNDO | DUMP_STATE); };
    ArrangementBuilder b(1);
    MovieClipboardGoesFirst clipboard;
    b.vip->pi_Size = 1000;
    b.Add(0, 0, 1000);
    SetStartEndMarkers(b.vip, 100, 300);
    b.vip->RangeInfo.ri_Left = 100;
    b.vip->RangeInfo.ri_Right = 300;
    // The state that the first undo has to return to, taken with the block already set to 100 to
    // 300.
    ASSERT_NE(CreateUndoProjekt(b.vip), nullptr);
    const std::string before = dump(b.vip);
    ASSERT_EQ(CopyBlockToClipboard(b.vip), 1);
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return int32_t(500); };
    ASSERT_EQ(PasteBlock(b.vip, PASTE_BLOCK_COMMAND, 1), 1);
    GetViewServices().GetPlayCursorPos = nullptr;
    EXPECT_EQ(GetEndMarkerPosition(b.vip), 700);
    const std::string after = dump(b.vip);

    UndoProjekt(b.vip);
    EXPECT_EQ(dump(b.vip), before);
    RedoProjekt(b.vip);
    EXPECT_EQ(dump(b.vip), after);

    // The redo above put the paste back, so this undo takes it away a second time. The length
    // returns to 1000, but the block stays at 20 to 40 instead of jumping back to 100 to 300.
    SetStartEndMarkers(b.vip, 20, 40); // moved by the user after the paste
    b.vip->RangeInfo.ri_Left = 20;
    b.vip->RangeInfo.ri_Right = 40;
    UndoProjekt(b.vip);
    EXPECT_EQ(b.vip->pi_Size, 1000);
    EXPECT_EQ(std::make_pair(GetStartMarkerPosition(b.vip), GetEndMarkerPosition(b.vip)), std::make_pair(20, 40));
}

// Objects of an arrangement that play parts of a wave keep their sound when
// a block is pasted into the wave or cut out of it: those from the edit on
// follow their material, those before it stay.
TEST_F(BlockEditTest, ObjectsPlayingAWaveKeepTheirSoundAcrossItsBlockEdits)
{
    constexpr int32_t frames = 6000, at = 3000;
    ProjektInfo* p = FilledWaveProjekt("played.wav", frames);
    ASSERT_NE(p, nullptr);
    SampleInfo* wave = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    ArrangementBuilder b(1);
    // Source spans before the paste point, ending at it, starting at it and behind it.
    std::vector<PlayListEntry*> objects;
    for (const auto& [from, to] : {std::pair{0, 1000}, {2000, at}, {at, 4000}, {4500, frames}}) {
        PlayListEntry* o = b.Add(0, from, to);
        // The object gives up the sample the builder gave it and takes the wave instead. Unlocking
        // the old and locking the new keeps each sample's locks in step with the objects that use
        // it.
        UnLockSample(o->ple_SI);
        o->ple_SI = wave;
        LockSample(wave);
        o->ple_StartSample = from;
        o->ple_EndSample = to;
        objects.push_back(o);
    }
    // Reads the wave as it is now through each object's current source span, two values per frame.
    // Equal results before and after an edit mean that the spans moved exactly as far as the
    // samples did.
    const auto heard = [&] {
        const std::vector<int32_t> values = Values(wave);
        std::vector<std::vector<int32_t>> sounds;
        for (PlayListEntry* o : objects)
            sounds.emplace_back(values.begin() + 2 * o->ple_StartSample, values.begin() + 2 * o->ple_EndSample);
        return sounds;
    };
    const auto sounds = heard();

    SetStartEndMarkers(p, 1000, 1700);
    ASSERT_EQ(CopyBlockToClipboard(p), 1);
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return at; };
    // The 700 copied frames go in twice, which makes 1400. The object starting at the paste point
    // moves from 3000 to 4400, while the one ending there keeps its span.
    ASSERT_EQ(InsertClipboard(p, 2, 0), 1);
    GetViewServices().GetPlayCursorPos = nullptr;
    EXPECT_EQ(objects[2]->ple_StartSample, at + 1400);
    EXPECT_EQ(heard(), sounds);

    // This block lies between the objects: the first one ends at 1000 and the second starts at
    // 2000, so no object loses samples. The second moves back by 1000 to start at the cut.
    p->RangeInfo.ri_Left = 1000;
    p->RangeInfo.ri_Right = 2000;
    ASSERT_EQ(DeleteBlock(p, 1591), 1);
    EXPECT_EQ(objects[1]->ple_StartSample, 1000);
    EXPECT_EQ(heard(), sounds);
}

// Keeping only the block: a wave keeps its samples of the block and the
// objects playing them follow; an arrangement keeps the objects from the
// block's start on, cut at its end.
TEST_F(BlockEditTest, ExtractingKeepsOnlyTheBlock)
{
    ProjektInfo* p = FilledWaveProjekt("kept.wav", 6000);
    ASSERT_NE(p, nullptr);
    SampleInfo* wave = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    const std::vector<int32_t> values = Values(wave);
    ArrangementBuilder player(1);
    PlayListEntry* o = player.Add(0, 0, 1000);
    UnLockSample(o->ple_SI);
    o->ple_SI = wave;
    LockSample(wave);
    o->ple_StartSample = 3000;
    o->ple_EndSample = 4000;
    p->RangeInfo.ri_Left = 2000;
    p->RangeInfo.ri_Right = 5000;
    ExtractBlock(p);
    // Frames 2000 to 5000 are values 4000 to 10000. The object played 3000 to 4000 and now finds
    // the same samples 2000 earlier, at 1000 to 2000.
    EXPECT_EQ(Values(wave), std::vector<int32_t>(values.begin() + 2 * 2000, values.begin() + 2 * 5000));
    EXPECT_EQ(std::make_pair(o->ple_StartSample, o->ple_EndSample), std::make_pair(1000, 2000));

    ArrangementBuilder b(1);
    b.vip->pi_Size = 1000;
    for (const int32_t start : {0, 150, 500})
        b.Add(0, start, start + 100);
    b.vip->RangeInfo.ri_Left = 150;
    b.vip->RangeInfo.ri_Right = 550;
    ExtractBlock(b.vip);
    std::vector<std::pair<int32_t, int32_t>> kept;
    for (const ObjectRow& row : Rows(b.vip))
        kept.emplace_back(std::get<1>(row), std::get<2>(row));
    // The object at 0 to 100 ends before the block and is dropped. The one at 150 moves to 0, and
    // the one from 500 to 600 is cut at 550 and lands at 350 to 400, which is also the new end of
    // the arrangement.
    EXPECT_EQ(kept, (std::vector<std::pair<int32_t, int32_t>>{{0, 100}, {350, 400}}));
    EXPECT_EQ(b.vip->pi_Size, 400);
}

} // namespace
} // namespace editing
