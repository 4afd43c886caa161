/*
 * Checks operations on whole objects and tracks: copy, cut, paste and duplicate, pairing and solo
 * of tracks, and inserting or deleting tracks. Objects travel through a clipboard project, which
 * is filled from the selection of one arrangement, pasted into another at the play cursor and
 * closed by the test. The cursor comes from a service hook that the paste tests set for their own
 * run and then set back to null. Results are compared as rows of track, times and sample range, or
 * as text dumps around an undo.
 */
#include "EditingFixture.h"

#include "editing/ObjectClipboard.h"
#include "editing/TrackInsertion.h"

#include "import/FileKinds.h"
#include "model/ModelDump.h"
#include "model/ModelServices.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "listeners/ViewServices.h"

namespace editing {
namespace {

// Two dumps are compared as text, so undo data is left out: the history differs before a paste and
// after it has been undone.
std::string Dump(ProjektInfo* p) { return DumpProjekt(p, DUMP_CANONICAL | DUMP_NO_UNDO | DUMP_STATE); }

using ObjectsAndTracksTest = EditingTest;

TEST_F(ObjectsAndTracksTest, PastedGroupsStayUniqueAcrossArrangementsAndUndoRestoresTheDump)
{
    ArrangementBuilder a(3), b(3);
    PlayListEntry* video = a.Add(0, 100, 500, MF_VIDEO, 7);
    PlayListEntry* sound = a.Add(1, 100, 500, MF_WAVEFILE, 7);
    a.Add(0, 1000, 1200);
    video->ple_Flags |= PLE_SELECTED;
    sound->ple_Flags |= PLE_SELECTED;
    CopySelectedObjectsToClipboard(a.vip);
    ProjektInfo* clip = GetClipboardProject(2);
    ASSERT_NE(clip, nullptr);
    // The clipboard starts at the first selected object, so its length is 500 - 100 = 400. The
    // unselected object at 1000 adds nothing.
    EXPECT_EQ(clip->pi_Size, 400);

    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return int32_t(2000); };
    // Taken before the paste, this gives UndoProjekt below a state to return to, the one held in
    // the first dump.
    ASSERT_NE(CreateUndoProjekt(b.vip), nullptr);
    const std::string before = Dump(b.vip);
    PasteObjectsAtCursor(b.vip, 1);
    const std::vector<ObjectRow> rows = Rows(b.vip);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], ObjectRow(0, 2000, 2400, 0, 400));
    EXPECT_EQ(rows[1], ObjectRow(1, 2000, 2400, 0, 400));
    PlayListEntry* pasted = GetFirstTrackObject(b.Track(0));
    // Both pasted objects must share one new group number, so that they stay together without
    // joining a group under the copied number.
    EXPECT_NE(pasted->ple_Group, 0);
    EXPECT_NE(pasted->ple_Group, 7); // 7 is a group of the other arrangement
    EXPECT_EQ(GetFirstTrackObject(b.Track(1))->ple_Group, pasted->ple_Group);
    const std::string after = Dump(b.vip);

    UndoProjekt(b.vip);
    EXPECT_EQ(Dump(b.vip), before);
    RedoProjekt(b.vip);
    EXPECT_EQ(Dump(b.vip), after);
    GetViewServices().GetPlayCursorPos = nullptr;
    CloseProjekt(clip);
}

TEST_F(ObjectsAndTracksTest, ACutTakesEverySelectedObjectOfATrack)
{
    ArrangementBuilder a(1);
    a.Add(0, 100, 200)->ple_Flags |= PLE_SELECTED;
    a.Add(0, 300, 400);
    a.Add(0, 500, 600)->ple_Flags |= PLE_SELECTED;
    a.Add(0, 700, 800)->ple_Flags |= PLE_SELECTED;
    // The objects at 500 and 700 are neighbours once the kept one is passed, so a walk that loses
    // its place after removing an object would miss the second.
    ASSERT_EQ(CutSelectedObjectsToClipboard(a.vip), 1);
    EXPECT_EQ(Rows(a.vip), (std::vector<ObjectRow>{{0, 300, 400, 0, 100}}));
    ProjektInfo* clip = GetClipboardProject(2);
    ASSERT_NE(clip, nullptr);
    // Times count from the first object cut, at 100: 500 becomes 400 and 700 becomes 600. The gap
    // where the kept object lay remains.
    EXPECT_EQ(Rows(clip), (std::vector<ObjectRow>{{0, 0, 100, 0, 100}, {0, 400, 500, 0, 100}, {0, 600, 700, 0, 100}}));
    CloseProjekt(clip);
}

TEST_F(ObjectsAndTracksTest, APasteIntoAnArrangementOfAnotherRateCountsThePictureAnew)
{
    ArrangementBuilder a(1), b(1);
    a.vip->pi_Periods = 44100;
    b.vip->pi_Periods = 48000;
    a.Add(0, 0, 441, MF_PICTURE)->ple_Flags |= PLE_SELECTED; // 10 ms
    CopySelectedObjectsToClipboard(a.vip);
    ProjektInfo* clip = GetClipboardProject(2);
    ASSERT_NE(clip, nullptr);
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return int32_t(1000); };
    PasteObjectsAtCursor(b.vip, 1);
    GetViewServices().GetPlayCursorPos = nullptr;
    PlayListEntry* pasted = GetFirstTrackObject(b.Track(0));
    ASSERT_NE(pasted, nullptr);
    // The cursor position already counts in the target's rate and is not converted. The length is:
    // 441 / 44100 * 48000 = 480, both in the source range and on the track.
    EXPECT_EQ(pasted->ple_StartZeit, 1000);
    EXPECT_EQ(pasted->ple_EndSample - pasted->ple_StartSample, 480); // still 10 ms
    EXPECT_EQ(pasted->ple_EndZeit - pasted->ple_StartZeit, 480);
    CloseProjekt(clip);
}

TEST_F(ObjectsAndTracksTest, DuplicatesFollowTheirSourcesByAFifthOfTheLongestAndAloneStaySelected)
{
    ArrangementBuilder b(2);
    PlayListEntry* sources[] = {b.Add(0, 0, 100), b.Add(0, 1000, 1500), b.Add(1, 0, 250)};
    for (PlayListEntry* o : sources)
        o->ple_Flags |= PLE_SELECTED;
    // The longest object has 500 samples, so all three copies are shifted by 500 / 5 = 100, not by
    // a fifth of their own length. The copy at 1100 may overlap its source, which ends at 1500.
    EXPECT_NE(DuplicateSelectedObjects(b.vip), 0);
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{0, 0, 100, 0, 100},
                                                   {0, 100, 200, 0, 100},
                                                   {0, 1000, 1500, 0, 500},
                                                   {0, 1100, 1600, 0, 500},
                                                   {1, 0, 250, 0, 250},
                                                   {1, 100, 350, 0, 250}}));
    for (PlayListEntry* o : sources)
        EXPECT_FALSE(o->ple_Flags & PLE_SELECTED);
    EXPECT_EQ(FindFirstSelectedObject(b.vip)->ple_StartZeit, 100);
}

TEST_F(ObjectsAndTracksTest, MonoTracksArePairedAndSoloSilencesTheOthers)
{
    ArrangementBuilder b(3);
    for (SampleInfo* t : TracksOf(b.vip))
        t->si_Channels = 1;
    UpdateTrackPairsAndSolo(b.vip);
    // Three mono tracks cannot form pairs, so a fourth is added. The count is asserted first
    // because the loop below indexes four tracks.
    ASSERT_EQ(b.vip->pi_SampleInfoCount, 4);
    uint32_t expected[] = {MF_TRACK_L, MF_TRACK_R, MF_TRACK_L, MF_TRACK_R};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.Track(i)->si_MediaFlags & (MF_TRACK_L | MF_TRACK_R), expected[i]) << i;
    b.Track(2)->si_Flags |= SI_SOLO;
    // SI_SOLO_SILENCED is derived from the solo flags, so the update has to run after each change
    // of SI_SOLO, also after the last solo is taken away.
    UpdateTrackPairsAndSolo(b.vip);
    EXPECT_TRUE(b.Track(0)->si_Flags & SI_SOLO_SILENCED);
    EXPECT_FALSE(b.Track(2)->si_Flags & SI_SOLO_SILENCED);
    b.Track(2)->si_Flags &= ~SI_SOLO;
    UpdateTrackPairsAndSolo(b.vip);
    for (SampleInfo* t : TracksOf(b.vip))
        EXPECT_FALSE(t->si_Flags & SI_SOLO_SILENCED);
}

TEST_F(ObjectsAndTracksTest, TracksAtTheTopBehindTheBlockAndDeletedOrCleared)
{
    ArrangementBuilder stereo(2);
    stereo.Track(0)->si_Channels = 2;
    SampleInfo* top = InsertTracks(stereo.vip, INSERT_TRACKS_AT_TOP, 1);
    EXPECT_EQ(stereo.vip->pi_SampleInfoCount, 3);
    EXPECT_EQ(top, stereo.Track(0));
    EXPECT_EQ(stereo.Track(2)->si_TrackNumber, 2);

    ArrangementBuilder b(4);
    b.vip->pi_Size = 1000;
    for (int i = 0; i < 4; ++i)
        b.Add(i, 0, 1000);
    b.vip->RangeInfo.ri_Left = 200;
    b.vip->RangeInfo.ri_Right = 500;
    b.vip->RangeInfo.ri_FirstTrack = 1;
    b.vip->RangeInfo.ri_LastTrack = 2;
    // Removing 200 to 500 splits the object on track 1 in two, hence the count of 2, while track 0
    // outside the block keeps its end at 1000.
    DeleteTracks(b.vip, false, true, false);
    EXPECT_EQ(b.vip->pi_Size, 1000); // not every track: the length stays
    EXPECT_EQ(b.Track(1)->si_PlayListEntryCount, 2);
    EXPECT_EQ(GetFirstTrackObject(b.Track(0))->ple_EndZeit, 1000);

    // All four range fields are set again, so this step does not rely on what the first deletion
    // left in them. With every track in the block the project shrinks by 300, from 1000 to 700.
    b.vip->RangeInfo.ri_Left = 200;
    b.vip->RangeInfo.ri_Right = 500;
    b.vip->RangeInfo.ri_FirstTrack = 0;
    b.vip->RangeInfo.ri_LastTrack = 3;
    DeleteTracks(b.vip, false, true, false);
    EXPECT_EQ(b.vip->pi_Size, 700);

    b.vip->RangeInfo.ri_FirstTrack = 1;
    b.vip->RangeInfo.ri_LastTrack = 1;
    // The block is track 1 alone, so its copy goes in behind it as track 2, with the same number
    // of objects.
    SampleInfo* copy = InsertTracks(b.vip, INSERT_TRACKS_COPY_OBJECTS, 0);
    ASSERT_EQ(b.vip->pi_SampleInfoCount, 5);
    EXPECT_EQ(copy, b.Track(2));
    EXPECT_EQ(copy->si_PlayListEntryCount, b.Track(1)->si_PlayListEntryCount);
    b.vip->RangeInfo.ri_FirstTrack = 2;
    b.vip->RangeInfo.ri_LastTrack = 2;
    // With the first switch set the tracks of the block go themselves, not just their contents,
    // taking the count from 5 back to 4.
    DeleteTracks(b.vip, true, false, false);
    EXPECT_EQ(b.vip->pi_SampleInfoCount, 4);
}

} // namespace
} // namespace editing
