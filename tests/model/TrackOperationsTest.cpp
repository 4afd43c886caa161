// Per-track operations, removal with followers, selection commands and the
// model dump.
#include "ArrangementBuilder.h"
#include "EditTestSupport.h"
#include "ModelFixture.h"

#include "model/Groups.h"
#include "model/Markers.h"
#include "model/ObjectCopy.h"
#include "model/ModelDump.h"
#include "model/SmallRecords.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "listeners/ViewServices.h"
#include "audio/RequesterServices.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The tests follow one pattern: ArrangementBuilder makes a small arrangement, the test sets object
// or track flags by hand, runs a command and reads back flags, list order and two counters.
// pi_ChangeCount and pi_UndoPICount tell an edit from a command that found nothing, so they are
// zeroed or noted after the setup. The dump tests at the end run on the same fixture under an
// alias.
class TrackOperationsTest : public ModelFixture {
protected:
    // Lives exactly as long as one test, because gtest builds a new fixture object for each. The
    // tests that overwrite service entries have no restoring code of their own.
    ModelCallTablesScope callTables;
};

TEST_F(TrackOperationsTest, DeselectingASpanLeavesObjectsThatOnlyTouchIt)
{
    ArrangementBuilder b(1);
    PlayListEntry* before = b.Add(0, 0, 1000);
    PlayListEntry* inside = b.Add(0, 900, 1500);
    PlayListEntry* after = b.Add(0, 2000, 3000);
    for (PlayListEntry* o : {before, inside, after})
        o->ple_Flags |= PLE_SELECTED;
    // An object is hit when it starts before 2000 and ends after 1000. The one at 900 to 1500
    // passes both conditions; 0 to 1000 fails the second and 2000 to 3000 the first, so exactly
    // one is deselected.
    EXPECT_EQ(DeselectObjectsInRange(b.vip, 1000, 2000), 1);
    EXPECT_TRUE(before->ple_Flags & PLE_SELECTED) << "ends exactly at the span start";
    EXPECT_FALSE(inside->ple_Flags & PLE_SELECTED);
    // Deselecting also sets a bit of its own. Clearing PLE_SELECTED by hand would leave this one
    // unset.
    EXPECT_TRUE(inside->ple_Flags & PLE_DESELECTED);
    EXPECT_TRUE(after->ple_Flags & PLE_SELECTED) << "starts exactly at the span end";
    EXPECT_EQ(DeselectObjectsInRange(b.vip, 1000, 2000), 0) << "nothing selected was hit";
}

TEST_F(TrackOperationsTest, RemovingAnObjectTakesItsFollowerAndTheWalkGoesOn)
{
    ArrangementBuilder b(1);
    PlayListEntry* a = b.Add(0, 0, 1000);
    PlayListEntry* follower = b.Add(0, 1000, 1100);
    PlayListEntry* keep = b.Add(0, 2000, 3000);
    PlayListEntry* last = b.Add(0, 4000, 5000);
    // This mark, together with the start at 1000 where a ends, makes the unselected object go with
    // a. The object at 2000 is unselected and unmarked and therefore stays.
    follower->ple_Flags2 |= PLE2_PARKED;
    a->ple_Flags |= PLE_SELECTED;
    // Lies behind both the removed pair and the survivor, so it only disappears if the walk
    // continues correctly after nodes were unlinked under it.
    last->ple_Flags |= PLE_SELECTED;
    b.vip->pi_ChangeCount = 0;
    // The result is 1 although three objects go (a, its follower and last), so it reports that
    // something was removed, not how many.
    EXPECT_EQ(RemoveObjectsBySelection(b.vip, 1), 1);
    ASSERT_EQ(b.Track(0)->si_PlayListEntryCount, 1);
    EXPECT_EQ(FirstEntry<PlayListEntry>(&b.Track(0)->si_PlayListEntryList), keep);
    EXPECT_GT(b.vip->pi_ChangeCount, 0);
    EXPECT_EQ(b.vip->pi_UndoPICount, 1);

    // Nothing selected: no change, no snapshot.
    b.vip->pi_ChangeCount = 0;
    EXPECT_EQ(RemoveObjectsBySelection(b.vip, 1), 0);
    EXPECT_EQ(b.vip->pi_ChangeCount, 0);
    EXPECT_EQ(b.vip->pi_UndoPICount, 1);
    // Which 0 removes the unselected ones.
    RemoveObjectsBySelection(b.vip, 0);
    EXPECT_EQ(b.Track(0)->si_PlayListEntryCount, 0);
}

// Removing redraws the whole arrangement only in the draw modes that ask
// for it; the storyboard mark alone does not.
TEST_F(TrackOperationsTest, RemovingRedrawsWhollyOnlyInTheDrawModesThatAskForIt)
{
    // Static because the redraw hook below is a lambda without captures, which can name a static
    // local but not an automatic one. The value therefore outlives each loop pass and has to be
    // reset there.
    static int wholeRedraws;
    // Mode 1 gets 0x2000 and all other modes 0x100, so the cases with modes 0 and 5 see a flag
    // word without the bit that asks for the whole redraw.
    GetViewServices().GetDrawModeFlags = [](int32_t mode) -> uint64_t { return mode == 1 ? 0x2000 : 0x100; };
    GetViewServices().RedrawArrangement = [](ProjektInfo*, int) { ++wholeRedraws; };
    struct Case {
        int32_t drawMode;
        int which;
        int redraws;
    };
    // The first and third case share draw mode 1 and both remove the object, but only which 1
    // expects a redraw. The outcome thus depends on the mode and on the kind of removal together.
    for (const Case c : {Case{1, 1, 1}, Case{0, 1, 0}, Case{1, 2, 0}, Case{5, 1, 0}}) {
        SCOPED_TRACE(c.drawMode);
        ArrangementBuilder b(1);
        b.Add(0, 0, 1000)->ple_Flags |= PLE_SELECTED;
        b.vip->pi_DrawMode = c.drawMode;
        // Reset after the arrangement is built, so that only redraws caused by the removal are
        // counted.
        wholeRedraws = 0;
        RemoveObjectsBySelection(b.vip, c.which);
        EXPECT_EQ(b.Track(0)->si_PlayListEntryCount, 0);
        EXPECT_EQ(wholeRedraws, c.redraws);
    }
}

// A crossfade leaves its overlap in the partners' own fades; removing one
// partner, however it was selected, takes those fades from the other, and a
// crossfade that stays keeps them.
TEST_F(TrackOperationsTest, RemovingACrossfadePartnerTakesTheOverlapsFadeFromTheOther)
{
    struct Case {
        const char* name;
        int removed; // 0 the photo, 1 the clip, 2 the object after the clip
        // Expected clip ple_StartOffset and photo ple_EndOffset after the removal. The value for
        // an object that was itself removed is not looked at.
        int32_t clipFadeIn, photoFadeOut;
    };
    for (const Case c : {Case{"photo", 0, 0, 0}, Case{"clip", 1, 0, 0}, Case{"third", 2, 1000, 1000}}) {
        SCOPED_TRACE(c.name);
        ArrangementBuilder b(1);
        PlayListEntry* photo = b.Add(0, 0, 5000, MF_PICTURE);
        PlayListEntry* clip = b.Add(0, 4000, 10000);
        PlayListEntry* third = b.Add(0, 12000, 13000);
        // As a drag leaves a crossfade behind it.
        photo->ple_Flags |= PLE_CROSSFADE_NEXT;
        clip->ple_Flags |= PLE_CROSSFADE_PREV;
        // The photo ends at 5000 and the clip starts at 4000, so the overlap and both fades are
        // 5000 - 4000 = 1000 long.
        photo->ple_EndOffset = clip->ple_StartOffset = 1000;
        third->ple_Flags3 |= PLE3_OVERLAP_PREV; // an earlier press's mark stays
        PlayListEntry* objects[] = {photo, clip, third};
        objects[c.removed]->ple_Flags |= PLE_SELECTED;
        ASSERT_EQ(RemoveObjectsBySelection(b.vip, 1), 1);
        ASSERT_EQ(b.Track(0)->si_PlayListEntryCount, 2);
        // Each block reads an object only if it was not the one removed, since a pointer to a
        // removed object cannot be relied on.
        if (c.removed != 1) {
            EXPECT_EQ(clip->ple_StartOffset, c.clipFadeIn);
            EXPECT_EQ(!!(clip->ple_Flags & PLE_CROSSFADE_PREV), c.clipFadeIn != 0);
            EXPECT_FALSE(clip->ple_Flags3 & (PLE3_OVERLAP_NEXT | PLE3_OVERLAP_PREV)) << "drawn as selected";
        }
        if (c.removed != 0) {
            EXPECT_EQ(photo->ple_EndOffset, c.photoFadeOut);
            EXPECT_FALSE(photo->ple_Flags3 & (PLE3_OVERLAP_NEXT | PLE3_OVERLAP_PREV));
        }
        // The clip ends at 10000 and this object starts at 12000, so it is no partner of the
        // crossfade. Clearing the overlap marks must stop at the partner and leave this one alone.
        if (c.removed != 2) {
            EXPECT_TRUE(third->ple_Flags3 & PLE3_OVERLAP_PREV);
        }
    }
}

TEST_F(TrackOperationsTest, LockedTracksAreLeftAlone)
{
    ArrangementBuilder b(2);
    PlayListEntry* free = b.Add(0, 0, 1000);
    PlayListEntry* locked = b.Add(1, 0, 1000);
    b.Track(1)->si_Flags |= SI_LOCKED;
    b.vip->pi_Size = 5000;
    SelectAllObjects(b.vip);
    EXPECT_TRUE(free->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(locked->ple_Flags & PLE_SELECTED);
    // The locked object is unselected at this point, so an inversion that ignored the lock would
    // select it.
    InvertSelection(b.vip);
    EXPECT_FALSE(free->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(locked->ple_Flags & PLE_SELECTED);
    // One snapshot each for selecting all and for inverting.
    EXPECT_EQ(b.vip->pi_UndoPICount, 2);
}

TEST_F(TrackOperationsTest, CommandsThatFindNothingTakeNoSnapshot)
{
    ArrangementBuilder b(2);
    b.Add(0, 0, 1000);
    b.Track(0)->si_Flags |= SI_LOCKED;
    b.Add(1, 0, 1000); // unselected on a free track
    b.vip->pi_ChangeCount = 0;
    // The commands run in a row and the counters are read once at the end, so a single one that
    // took a snapshot without having found anything would show up.
    SetAudioMarkOnSelection(b.vip);
    ClearAudioMarkOnSelection(b.vip);
    ApplyTrackObjectOp(b.vip, TOP_DUPLICATE_SELECTED, true);
    SetObjectAttributeOnSelection(b.vip, 5, TOP_SET_FG_COLOR);
    SetHotSpotAtCursor(b.vip);
    EXPECT_EQ(BuildGroup(b.vip), nullptr);
    EXPECT_EQ(b.vip->pi_UndoPICount, 0);
    EXPECT_EQ(b.vip->pi_ChangeCount, 0);
    EXPECT_EQ(b.Track(1)->si_PlayListEntryCount, 1);
    // A separate arrangement is needed because selecting all and inverting act on unselected
    // objects and would find one on the free track of b. Here the track exists but holds no
    // objects.
    ArrangementBuilder empty(1);
    SelectAllObjects(empty.vip);
    InvertSelection(empty.vip);
    EXPECT_EQ(empty.vip->pi_UndoPICount, 0);
}

TEST_F(TrackOperationsTest, AColourMarksEveryObjectOfTheTrackForRedraw)
{
    ArrangementBuilder b(2);
    PlayListEntry* chosen = b.Add(0, 0, 1000);
    PlayListEntry* neighbour = b.Add(0, 2000, 3000);
    PlayListEntry* other = b.Add(1, 0, 1000);
    // Clears both bits first, so that the ones seen afterwards come from the colour command,
    // whatever Add left set.
    for (PlayListEntry* o : {chosen, neighbour, other})
        o->ple_Flags &= ~(PLE_REDRAW | PLE_COLOR_CHANGED);
    chosen->ple_Flags |= PLE_SELECTED;
    // Stands in for the colour dialog: it writes the choice through out and returns true. The
    // later replacement returns false, as on cancel, and the command then answers 0.
    GetRequesterServices().ChooseColor = [](COLORREF, COLORREF* out) {
        *out = 0x00AA00;
        return true;
    };
    EXPECT_EQ(ChooseObjectBGColor(b.vip), 1);
    EXPECT_EQ(chosen->ple_BGColor, 0x00AA00u);
    EXPECT_NE(neighbour->ple_BGColor, 0x00AA00u);
    // The neighbour is unselected and keeps its own colour, yet carries the mark.
    // PLE_COLOR_CHANGED therefore does not prove that this very object got a new colour.
    EXPECT_TRUE(neighbour->ple_Flags & PLE_COLOR_CHANGED);
    EXPECT_TRUE(other->ple_Flags & PLE_REDRAW) << "every unlocked track is walked";
    GetRequesterServices().ChooseColor = [](COLORREF, COLORREF*) { return false; };
    EXPECT_EQ(ChooseObjectFGColor(b.vip), 0);
}

TEST_F(TrackOperationsTest, ClearingBitsOfAFlagWordRedrawsOnlyTheObjectsThatHadThem)
{
    ArrangementBuilder b(2);
    PlayListEntry* marked = b.Add(0, 0, 1000);
    PlayListEntry* plain = b.Add(0, 2000, 3000);
    PlayListEntry* below = b.Add(1, 0, 1000);
    // Puts the same bits back before each of the three calls, so that each result can be read on
    // its own. The object plain gets no bits and serves as the control; marked carries
    // PLE3_CURRENT as well, so that zeroing the whole word would be noticed.
    auto reset = [&] {
        for (PlayListEntry* o : {marked, plain, below}) {
            o->ple_Flags &= ~PLE_REDRAW;
            o->ple_Flags3 = o->ple_Flags4 = 0;
        }
        marked->ple_Flags3 = PLE3_LINKED_MARK | PLE3_CURRENT;
        below->ple_Flags3 = PLE3_LINKED_MARK;
        marked->ple_Flags4 = below->ple_Flags4 = 0x10;
    };

    reset();
    // The member pointer picks the flag word to clear in, and the last argument decides whether
    // the objects that lost a bit are marked with PLE_REDRAW.
    ClearTrackObjectBits(b.Track(0), &PlayListEntry::ple_Flags3, PLE3_LINKED_MARK, true);
    EXPECT_EQ(marked->ple_Flags3, PLE3_CURRENT) << "the other bits stay";
    EXPECT_TRUE(marked->ple_Flags & PLE_REDRAW);
    EXPECT_FALSE(plain->ple_Flags & PLE_REDRAW) << "it had none of the bits";
    EXPECT_EQ(below->ple_Flags3, PLE3_LINKED_MARK) << "another track";

    reset();
    ClearProjektObjectBits(b.vip, &PlayListEntry::ple_Flags4, 0x10, false);
    // The OR of both words is zero only if each of them is zero.
    EXPECT_EQ(marked->ple_Flags4 | below->ple_Flags4, 0u);
    EXPECT_EQ(below->ple_Flags3, PLE3_LINKED_MARK) << "only the word named";
    EXPECT_FALSE(marked->ple_Flags & PLE_REDRAW) << "without mark";

    reset();
    ClearObjectFlagsInAllVIPs(PLE3_LINKED_MARK, true);
    // Again both in one check: below must have lost its only bit, while marked keeps PLE3_CURRENT.
    // Both tracks are reached although no project is passed.
    EXPECT_EQ(marked->ple_Flags3 | below->ple_Flags3, PLE3_CURRENT);
    EXPECT_TRUE(below->ple_Flags & PLE_REDRAW);
}

TEST_F(TrackOperationsTest, TheHotSpotNeedsAPositionNotABlock)
{
    ArrangementBuilder b(1);
    PlayListEntry* a = b.Add(0, 1000, 5000);
    a->ple_Flags |= PLE_SELECTED;
    b.vip->RangeInfo.ri_Left = 2000;
    b.vip->RangeInfo.ri_Right = 3000;
    // The range 2000 to 3000 has a length, so the command refuses it and takes no snapshot.
    SetHotSpotAtCursor(b.vip);
    EXPECT_EQ(a->ple_HotSpot, 0);
    EXPECT_EQ(b.vip->pi_UndoPICount, 0);
    b.vip->RangeInfo.ri_Right = 2000;
    SetHotSpotAtCursor(b.vip);
    // With both ends at 2000 the range is a position. The hot spot is stored relative to the
    // object's start: 2000 - 1000 = 1000.
    EXPECT_EQ(a->ple_HotSpot, 1000);
}

// Collects the node pointers in list order so that a test can check places by index. The objects
// stay owned by the track and the vector does not follow later edits, so it has to be taken again
// after each one.
std::vector<PlayListEntry*> TrackList(SampleInfo* t)
{
    std::vector<PlayListEntry*> out;
    for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o; o = NextEntry(o))
        out.push_back(o);
    return out;
}

TEST_F(TrackOperationsTest, DuplicatingInPlaceLinksTheCopyRightBehindItsSource)
{
    ArrangementBuilder b(1);
    b.vip->pi_Size = 10000;
    PlayListEntry* source = b.Add(0, 0, 1000, MF_WAVEFILE, 7);
    PlayListEntry* sameStart = b.Add(0, 0, 500, MF_WAVEFILE);
    PlayListEntry* later = b.Add(0, 2000, 3000, MF_WAVEFILE);
    std::strcpy(source->ple_Name, "Take 1");
    source->ple_Flags |= PLE_SELECTED | PLE_AUDIO_MARK | PLE_MUTED;
    // Undo needs an earlier state to go back to. This baseline is the first snapshot and the
    // command adds the second, hence the count of 2 below.
    ASSERT_NE(CreateUndoProjekt(b.vip), nullptr);
    const std::string before = CanonicalDump(b.vip);
    b.vip->pi_ChangeCount = 0;

    ApplyTrackObjectOp(b.vip, TOP_DUPLICATE_SELECTED, true);

    const std::vector<PlayListEntry*> list = TrackList(b.Track(0));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(b.Track(0)->si_PlayListEntryCount, 4);
    PlayListEntry* copy = list[1];
    EXPECT_EQ(list[0], source);
    EXPECT_EQ(list[2], sameStart) << "not sorted in behind equal starts";
    EXPECT_EQ(list[3], later);
    EXPECT_EQ(copy->ple_StartZeit, 0);
    EXPECT_EQ(copy->ple_EndZeit, 1000);
    EXPECT_STREQ(copy->ple_Name, "Take 1");
    EXPECT_NE(copy->ple_ID, source->ple_ID);
    EXPECT_NE(copy->ple_ObjectNumber, source->ple_ObjectNumber);
    // The copy takes over the selection; the audio mark stays behind.
    EXPECT_EQ(source->ple_Flags & (PLE_SELECTED | PLE_DESELECTED | PLE_AUDIO_MARK | PLE_MUTED),
              PLE_DESELECTED | PLE_AUDIO_MARK | PLE_MUTED);
    // The copy has PLE_SELECTED and PLE_DESELECTED set at once. They are independent bits, so
    // whether an object is selected must be read from PLE_SELECTED and not from the absence of the
    // other.
    EXPECT_EQ(copy->ple_Flags & (PLE_SELECTED | PLE_DESELECTED | PLE_AUDIO_MARK | PLE_MUTED),
              PLE_SELECTED | PLE_DESELECTED | PLE_MUTED);
    EXPECT_NE(copy->ple_Group, source->ple_Group) << "the copy gets a group of its own";
    EXPECT_FALSE(copy->ple_Flags & PLE_GROUP_MOVED) << "the renumbering consumed the placed mark";
    EXPECT_GT(b.vip->pi_ChangeCount, 0);
    EXPECT_EQ(b.vip->pi_UndoPICount, 2) << "one snapshot for the command";

    const std::string after = CanonicalDump(b.vip);
    UndoProjekt(b.vip);
    // From here on the state is compared through dumps and the track's count. The pointers in list
    // date from before the undo and are not used again.
    EXPECT_TRUE(SameDump(CanonicalDump(b.vip), before));
    EXPECT_EQ(b.Track(0)->si_PlayListEntryCount, 3);
    RedoProjekt(b.vip);
    EXPECT_TRUE(SameDump(CanonicalDump(b.vip), after));
}

TEST_F(TrackOperationsTest, DuplicatingMarkedObjectsConsumesTheMarks)
{
    ArrangementBuilder b(1);
    PlayListEntry* first = b.Add(0, 0, 1000);
    PlayListEntry* plain = b.Add(0, 1000, 2000);
    PlayListEntry* last = b.Add(0, 2000, 3000);
    first->ple_Flags |= PLE_RIPPLE_MARK;
    // Marks the last object too, so that its copy lands at the very end of the list, where a walk
    // that picks up new nodes would run into it.
    last->ple_Flags |= PLE_RIPPLE_MARK;
    const int32_t users = first->ple_SI->si_Users;
    TrackObjectOp(b.vip, b.Track(0), 0, 0, TOP_DUPLICATE_MARKED);
    // Two copies were made of objects sharing this sample, so its user count rises by two. A copy
    // that did not count itself would leave the sample with too few users once it is deleted.
    EXPECT_EQ(first->ple_SI->si_Users, users + 2) << "every copy holds the sample";
    std::vector<PlayListEntry*> list = TrackList(b.Track(0));
    ASSERT_EQ(list.size(), 5u) << "each marked object once, the walk does not visit the copies";
    EXPECT_EQ(list[0], first);
    EXPECT_EQ(list[2], plain);
    EXPECT_EQ(list[3], last);
    for (PlayListEntry* o : list)
        EXPECT_FALSE(o->ple_Flags & PLE_RIPPLE_MARK);
    // The copies still carry PLE_GROUP_MOVED here, while after ApplyTrackObjectOp in the test
    // above it is gone. The operation on a single track places the mark and leaves the regrouping
    // to a later step.
    EXPECT_TRUE(list[1]->ple_Flags & PLE_GROUP_MOVED);
    EXPECT_TRUE(list[4]->ple_Flags & PLE_GROUP_MOVED);
    // A second run finds no marks left.
    TrackObjectOp(b.vip, b.Track(0), 0, 0, TOP_DUPLICATE_MARKED);
    EXPECT_EQ(b.Track(0)->si_PlayListEntryCount, 5);
    // Either argument may be null; the call then answers 0.
    EXPECT_EQ(DuplicateObjectInPlace(nullptr, first), 0);
    EXPECT_EQ(DuplicateObjectInPlace(b.Track(0), nullptr), 0);
}

TEST_F(TrackOperationsTest, MutesAreSavedAndRestored)
{
    ArrangementBuilder b(2);
    b.Track(1)->si_Flags |= SI_MUTED;
    MuteAllTracksSaving(b.vip);
    EXPECT_TRUE(b.Track(0)->si_Flags & SI_MUTED);
    EXPECT_TRUE(b.Track(1)->si_Flags & SI_MUTED);
    // Restoring gives each track its own earlier state instead of unmuting all: track 0 was
    // audible and is so again, track 1 was muted before the save and stays muted.
    RestoreTrackMutes(nullptr);
    EXPECT_FALSE(b.Track(0)->si_Flags & SI_MUTED);
    EXPECT_TRUE(b.Track(1)->si_Flags & SI_MUTED);
    // Without a project every arrangement is silenced and restored.
    ArrangementBuilder other(1);
    MuteAllTracksSaving(nullptr);
    EXPECT_TRUE(b.Track(0)->si_Flags & SI_MUTED);
    EXPECT_TRUE(other.Track(0)->si_Flags & SI_MUTED);
    RestoreTrackMutes(nullptr);
    EXPECT_FALSE(b.Track(0)->si_Flags & SI_MUTED);
    EXPECT_TRUE(b.Track(1)->si_Flags & SI_MUTED);
    EXPECT_FALSE(other.Track(0)->si_Flags & SI_MUTED);
}

// ---- the dump -------------------------------------------------------------------

using ModelDumpTest = TrackOperationsTest;

TEST_F(ModelDumpTest, AnEmptyArrangementListsTracksWithoutObjects)
{
    ArrangementBuilder b(2);
    EXPECT_TRUE(ListProjektObjects(b.vip).empty());
    const std::string text = DumpProjekt(b.vip, DUMP_CANONICAL);
    EXPECT_NE(text.find("pi_SampleInfoList ( 2 )"), std::string::npos);
    size_t count = 0;
    // The search resumes one character behind the last hit, otherwise it would find the same text
    // for ever. Two empty tracks must give two hits.
    for (size_t at = text.find("si_PlayListEntryList ( 0 )"); at != std::string::npos;
         at = text.find("si_PlayListEntryList ( 0 )", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(text.find("PLE "), std::string::npos);
    EXPECT_NE(text.find("pi_UndoPIList ( 0 ) \n"), std::string::npos);

    // Only the smart preview's arrangement is labelled so, not any preview.
    for (const auto& [name, label] :
         {std::pair{"take.PRV", "PI               0x"}, std::pair{"SMART.prv", "Smart PreviewPI  0x"}}) {
        std::strcpy(b.vip->pi_FileName, name);
        // The expected position is 0, so the label has to open the dump and not merely occur in
        // it.
        EXPECT_EQ(DumpProjekt(b.vip, DUMP_CANONICAL).find(label), 0u) << name;
    }
}

TEST_F(ModelDumpTest, ObjectsMarkersAndUndoCopiesAreDumped)
{
    ArrangementBuilder b(1);
    PlayListEntry* a = b.Add(0, 48000, 96000);
    std::strcpy(a->ple_Name, "Clip");
    MarkerPlacement at;
    at.mp_Position = 100;
    at.mp_Name = "odd";
    // The dump has no name for type 19 and prints "(unknown)", so the marker is recognised by its
    // name "odd".
    NewCursorEntry(b.vip, 19, &at, nullptr);
    CreateUndoProjekt(b.vip);

    const auto rows = ListProjektObjects(b.vip);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Clip");
    EXPECT_EQ(rows[0].start, "48000");
    EXPECT_EQ(rows[0].end, "96000");
    EXPECT_EQ(rows[0].track, "0");

    const std::string text = DumpProjekt(b.vip, DUMP_CANONICAL);
    EXPECT_NE(text.find("type:(unknown)    'odd'"), std::string::npos);
    // Times are printed in hexadecimal with eight digits and in decimal with nine: 48000 is
    // 0x0000bb80 and 000048000.
    EXPECT_NE(text.find("ple_StartZeit         0x0000bb80\t000048000 "), std::string::npos);
    EXPECT_NE(text.find("pi_UndoPIList ( 1 ) newest first"), std::string::npos);
    // The undo copy is a full project node one level deeper.
    EXPECT_NE(text.find("\n    PI               0x00000000 \n"), std::string::npos);

    // The inspector finds the object by the addresses in the item texts.
    ModelTreeItem root = BuildModelTree(b.vip, 0);
    const std::vector<size_t> path = FindObjectInTree(root, a);
    // The path holds one child index per level below the root, so the loop that follows takes six
    // steps down and ends at the object's own item.
    ASSERT_EQ(path.size(), 6u);
    const ModelTreeItem* item = &root;
    for (size_t i : path)
        item = &item->children[i];
    // rfind with position 0 can only match at the very start, which makes this a test for the
    // prefix.
    EXPECT_EQ(item->text.rfind("PLE 0x", 0), 0u);
    EXPECT_NE(item->text.find("Clip"), std::string::npos);
    MarkerListEntry* marker = FirstEntry<MarkerListEntry>(&b.vip->pi_CursorList);
    EXPECT_EQ(FindMarkerInTree(root, b.vip, marker).size(), 4u);
    EXPECT_TRUE(FindObjectInTree(root, nullptr).empty());
}

TEST_F(ModelDumpTest, DspMarkerLetters)
{
    EXPECT_EQ(FormatDspMarkerType(0x1F), "PHTQB");
    EXPECT_EQ(FormatDspMarkerType(0), "-----");
    // Each letter has a fixed place and a dash stands for a clear bit. The places do not follow
    // the order of the bits: bits 3 and 1 fill the first and the fourth place.
    EXPECT_EQ(FormatDspMarkerType(0x08 | 0x02), "P--Q-");
}

} // namespace
