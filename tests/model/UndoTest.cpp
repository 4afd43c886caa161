// Undo copies: round trips of several edit kinds against the canonical
// dump, the snapshot limit, dialog snapshots and the messages at the ends.
#include "ArrangementBuilder.h"
#include "EditTestSupport.h"
#include "ModelFixture.h"

#include "model/Groups.h"
#include "model/Markers.h"
#include "model/ObjectMoves.h"
#include "model/Queries.h"
#include "model/Ranges.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"

#include <functional>

namespace {

// A snapshot is taken after an edit, so the newest one holds the current state and undo goes to
// the one behind it. That is why the tests take one before the first edit. The list runs newest
// first, and pi_UndoIndex counts how far back from the newest the arrangement stands.
class UndoTest : public ModelFixture {
protected:
    ModelCallTablesScope callTables;
};

// One row of the round trip table. The edit must change the canonical dump and leave exactly one
// new snapshot; MoveObject takes none itself, so the rows that use it call CreateUndoProjekt
// afterwards.
struct EditCase {
    const char* name;
    // The object pointers are good for the edit only. Undo and redo may put other objects in their
    // place, so the check below works with ids.
    std::function<void(ArrangementBuilder&, PlayListEntry* a, PlayListEntry* b)> edit;
    // Optional: runs after every undo and redo, given the ids of a and b.
    std::function<void(ArrangementBuilder&, int64_t a, int64_t b)> check = nullptr;
};

// Both kept references point at live objects of the arrangement with the ids.
void ExpectKeptObjects(ArrangementBuilder& b, int64_t first, int64_t second)
{
    // Guards the dereferences further down. In a helper a failed ASSERT leaves only the helper,
    // and the calling test goes on.
    ASSERT_TRUE(b.vip->pi_KeptObjects[0] && b.vip->pi_KeptObjects[1]);
    // Comparing the pointer matters besides the id, since a reference to an object outside the
    // live arrangement could carry a matching id.
    EXPECT_EQ(b.vip->pi_KeptObjects[0], FindObjectById(b.vip, first));
    EXPECT_EQ(b.vip->pi_KeptObjects[1], FindObjectById(b.vip, second));
    EXPECT_EQ(b.vip->pi_KeptObjects[0]->ple_ID, first);
    EXPECT_EQ(b.vip->pi_KeptObjects[1]->ple_ID, second);
}

TEST_F(UndoTest, EveryEditKindRoundTripsThroughUndoAndRedo)
{
    const EditCase cases[] = {
        {"move across tracks",
         [](ArrangementBuilder& b, PlayListEntry* a, PlayListEntry*) {
             MoveObject(b.vip, 700, 1, a, 0);
             MarkProjektChanged(b.vip, __FILE__, __LINE__);
             CreateUndoProjekt(b.vip);
         }},
        {"delete selected",
         [](ArrangementBuilder& b, PlayListEntry*, PlayListEntry*) { RemoveObjectsBySelection(b.vip, 1); }},
        {"group", [](ArrangementBuilder& b, PlayListEntry*, PlayListEntry*) { BuildGroup(b.vip); }},
        {"duplicate in place", [](ArrangementBuilder& b, PlayListEntry*,
                                  PlayListEntry*) { ApplyTrackObjectOp(b.vip, TOP_DUPLICATE_SELECTED, true); }},
        {"colour", [](ArrangementBuilder& b, PlayListEntry*,
                      PlayListEntry*) { SetObjectAttributeOnSelection(b.vip, 0x123456, TOP_SET_BG_COLOR); }},
        {"position marker",
         [](ArrangementBuilder& b, PlayListEntry*, PlayListEntry*) { SetPositionMarker(b.vip, 3, false); }},
        {"range from markers",
         [](ArrangementBuilder& b, PlayListEntry*, PlayListEntry*) { AddRangeFromMarkers(b.vip); }},
        {"invert selection", [](ArrangementBuilder& b, PlayListEntry*, PlayListEntry*) { InvertSelection(b.vip); }},
        {"kept object references",
         [](ArrangementBuilder& b, PlayListEntry* a, PlayListEntry* second) {
             // The baseline snapshot was taken before these references were set, yet the check
             // expects them after an undo as well. Undo therefore has to aim them at the restored
             // objects and cannot just take them from the snapshot. The slots are filled in
             // reverse order, so that swapped references would be noticed.
             b.vip->pi_ViewFlags |= PI_VIEW_KEEPS_OBJECTS;
             b.vip->pi_KeptObjects[0] = second;
             b.vip->pi_KeptObjects[1] = a;
             MoveObject(b.vip, 700, 1, a, 0);
             CreateUndoProjekt(b.vip);
         },
         [](ArrangementBuilder& b, int64_t a, int64_t second) { ExpectKeptObjects(b, second, a); }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        ArrangementBuilder b(3);
        b.vip->pi_Size = 200000;
        PlayListEntry* a = b.Add(0, 0, 48000);
        PlayListEntry* second = b.Add(0, 48000, 96000);
        b.Add(1, 24000, 72000, MF_WAVEFILE, 4);
        a->ple_Flags |= PLE_SELECTED;
        second->ple_Flags |= PLE_SELECTED;
        // Gives the row that builds a range from markers a start and an end to work with.
        MarkerPlacement s = At(1000), e = At(96000);
        NewCursorEntry(b.vip, MARKER_START, &s, nullptr);
        NewCursorEntry(b.vip, MARKER_END, &e, nullptr);
        NormalizeStartEndMarkers(b.vip, nullptr);
        // Last step of the setup, so that the selection and both markers are part of the state
        // that undo returns to.
        ASSERT_NE(CreateUndoProjekt(b.vip), nullptr);
        const std::string before = CanonicalDump(b.vip);
        const int32_t snapshots = b.vip->pi_UndoPICount;
        // Read while the pointers are still good; after the first undo they must not be followed.
        const int64_t aId = a->ple_ID, secondId = second->ple_ID;
        const auto check = [&] {
            if (c.check)
                c.check(b, aId, secondId);
        };

        c.edit(b, a, second);
        const std::string after = CanonicalDump(b.vip);
        // An edit that did nothing would pass all the comparisons below, so it is ruled out here.
        EXPECT_NE(after, before);
        EXPECT_EQ(b.vip->pi_UndoPICount, snapshots + 1) << "one snapshot per command";

        UndoProjekt(b.vip);
        EXPECT_TRUE(SameDump(CanonicalDump(b.vip), before));
        check();
        RedoProjekt(b.vip);
        EXPECT_TRUE(SameDump(CanonicalDump(b.vip), after));
        check();
        // A second undo/redo pair works from the restored state as well.
        UndoProjekt(b.vip);
        EXPECT_TRUE(SameDump(CanonicalDump(b.vip), before));
        check();
    }
}

TEST_F(UndoTest, TheLimitKeepsTenAndSparesTheDialogSnapshot)
{
    ArrangementBuilder b(1);
    b.Add(0, 0, 1000);
    std::vector<ProjektInfo*> taken;
    for (int i = 0; i < 12; ++i)
        taken.push_back(CreateUndoProjekt(b.vip));
    // Twelve snapshots against a limit of ten: taken[0] and taken[1] were dropped and their
    // pointers must not be used. The list now runs from taken[11] down to taken[2].
    EXPECT_EQ(b.vip->pi_UndoPICount, 10);
    EXPECT_EQ(LastEntry<ProjektInfo>(&b.vip->pi_UndoPIList), taken[2]);
    EXPECT_EQ(FirstEntry<ProjektInfo>(&b.vip->pi_UndoPIList), taken[11]);

    // The oldest carries the dialog mark: its newer neighbour goes instead.
    taken[2]->pi_StateFlags |= PI_STATE_DIALOG_SNAPSHOT;
    // One more than the limit again. taken[2] is spared and taken[3] goes, which leaves the new
    // one, taken[11] to taken[4] and taken[2], ten in all.
    CreateUndoProjekt(b.vip);
    EXPECT_EQ(b.vip->pi_UndoPICount, 10);
    EXPECT_EQ(LastEntry<ProjektInfo>(&b.vip->pi_UndoPIList), taken[2]);
    EXPECT_EQ(PrevEntry(taken[2]), taken[4]);
}

TEST_F(UndoTest, TheEndsOfTheHistoryShowTheirMessagesAndChangeNothing)
{
    ArrangementBuilder b(1);
    b.Add(0, 0, 1000);
    CreateUndoProjekt(b.vip);
    const std::string before = CanonicalDump(b.vip);
    // The only snapshot is the current state, so there is nothing behind it to go back to.
    EXPECT_EQ(UndoProjekt(b.vip), 0);
    EXPECT_TRUE(ShowedBoxContaining("Non è più possibile effettuare l'annullamento!"));
    EXPECT_EQ(RedoProjekt(b.vip), 0);
    EXPECT_TRUE(ShowedBoxContaining("Non è più possibile effettuare un ripristino!"));
    EXPECT_TRUE(SameDump(CanonicalDump(b.vip), before));
    EXPECT_EQ(b.vip->pi_UndoIndex, 0);
}

TEST_F(UndoTest, ANewEditAfterUndoDropsTheRedoBranch)
{
    ArrangementBuilder b(1);
    PlayListEntry* a = b.Add(0, 0, 1000);
    CreateUndoProjekt(b.vip);
    MoveObject(b.vip, 500, 0, a, 0);
    CreateUndoProjekt(b.vip);
    UndoProjekt(b.vip);
    EXPECT_EQ(b.vip->pi_UndoIndex, 1);
    // Fetched again because undo may have replaced the track's objects; the old pointer must not
    // be moved.
    a = FirstEntry<PlayListEntry>(&b.Track(0)->si_PlayListEntryList);
    MoveObject(b.vip, 200, 0, a, 0);
    CreateUndoProjekt(b.vip);
    EXPECT_EQ(b.vip->pi_UndoIndex, 0);
    // The baseline and the move to 200 remain. The snapshot with the object at 500 was dropped
    // when the new one was taken, otherwise there would be three.
    EXPECT_EQ(b.vip->pi_UndoPICount, 2);
    EXPECT_EQ(RedoProjekt(b.vip), 0);
    EXPECT_EQ(FirstEntry<PlayListEntry>(&b.Track(0)->si_PlayListEntryList)->ple_StartZeit, 200);
}

TEST_F(UndoTest, UndoKeepsThePlayCursorAndTheMarkedBlock)
{
    ArrangementBuilder b(1);
    b.vip->pi_Size = 100000;
    PlayListEntry* a = b.Add(0, 0, 50000);
    MarkerPlacement s = At(0), e = At(20000);
    MarkerListEntry* start = NewCursorEntry(b.vip, MARKER_START, &s, nullptr);
    MarkerListEntry* end = NewCursorEntry(b.vip, MARKER_END, &e, nullptr);
    CreateUndoProjekt(b.vip);
    MoveObject(b.vip, 1000, 0, a, 0);
    CreateUndoProjekt(b.vip);
    // Both markers move after the last snapshot, so 3000 and 7000 are in none of them; the
    // snapshots hold 0 and 20000. Undo has to carry the current positions over, while the object
    // does go back from 1000 to 0.
    MoveCursorEntry(b.vip, start, 3000, -1, 0, nullptr);
    MoveCursorEntry(b.vip, end, 7000, -1, MCE_NO_PIN_CHECK, nullptr);
    UndoProjekt(b.vip);
    EXPECT_EQ(GetStartMarkerPosition(b.vip), 3000);
    EXPECT_EQ(GetEndMarkerPosition(b.vip), 7000);
    EXPECT_EQ(b.vip->RangeInfo.ri_Left, 3000);
    EXPECT_EQ(b.vip->RangeInfo.ri_Right, 7000);
    EXPECT_EQ(FirstEntry<PlayListEntry>(&b.Track(0)->si_PlayListEntryList)->ple_StartZeit, 0);
}

TEST_F(UndoTest, DialogRevertAndCommit)
{
    ArrangementBuilder b(1);
    PlayListEntry* a = b.Add(0, 0, 1000);
    CreateUndoProjekt(b.vip);
    const std::string opened = CanonicalDump(b.vip);
    // Marks the newest snapshot instead of taking a new one, so one has to exist before a dialog
    // opens.
    ProjektInfo* mark = MarkCurrentUndoProjekt(b.vip);
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->pi_StateFlags & PI_STATE_DIALOG_SNAPSHOT);

    // Cancel: the state at opening comes back, the dialog's steps are gone.
    MoveObject(b.vip, 300, 0, a, 0);
    CreateUndoProjekt(b.vip);
    RevertToUndoProjekt(b.vip, mark);
    EXPECT_TRUE(SameDump(CanonicalDump(b.vip), opened));
    EXPECT_EQ(b.vip->pi_UndoPICount, 1);
    // The revert keeps the marked snapshot as the current state but clears its mark. Left set, it
    // would go on sparing this snapshot from the limit.
    EXPECT_FALSE(mark->pi_StateFlags & PI_STATE_DIALOG_SNAPSHOT);

    // OK: the dialog's intermediate steps collapse into one new snapshot.
    mark = MarkCurrentUndoProjekt(b.vip);
    a = FirstEntry<PlayListEntry>(&b.Track(0)->si_PlayListEntryList);
    MoveObject(b.vip, 300, 0, a, 0);
    CreateUndoProjekt(b.vip);
    MoveObject(b.vip, 300, 0, a, 0);
    CreateUndoProjekt(b.vip);
    b.vip->pi_ChangeCount = 0;
    CommitUndoProjekt(b.vip, mark);
    // The opening state and one collapsed snapshot. Without the collapse the two steps inside the
    // dialog would make it three.
    EXPECT_EQ(b.vip->pi_UndoPICount, 2);
    EXPECT_GT(b.vip->pi_ChangeCount, 0);
    UndoProjekt(b.vip);
    EXPECT_TRUE(SameDump(CanonicalDump(b.vip), opened));

    // A snapshot the arrangement does not know changes nothing.
    ArrangementBuilder other(1);
    // Comes from an arrangement without objects, so applying it to b by mistake would change the
    // dump.
    ProjektInfo* foreign = CreateUndoProjekt(other.vip);
    const std::string now = CanonicalDump(b.vip);
    RevertToUndoProjekt(b.vip, foreign);
    EXPECT_TRUE(SameDump(CanonicalDump(b.vip), now));
}

TEST_F(UndoTest, WaveProjectsHaveNoUndo)
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_TrackCount = 1;
    params.npp_Name = "wave";
    params.npp_Folder = "";
    params.npp_CreationFlags = 0x10;
    params.nsp_Length = 100;
    ProjektInfo* wave = CreateProjekt(&params, CP_NO_OVERVIEWS);
    ASSERT_NE(wave, nullptr);
    // Callers have to expect null here, as the project kind alone rules out a snapshot.
    EXPECT_EQ(CreateUndoProjekt(wave), nullptr);
    EXPECT_EQ(UndoProjekt(wave), 0);
    EXPECT_EQ(RedoProjekt(wave), 0);
    // Unlike at the ends of a normal history, undo and redo answer 0 without showing a message.
    EXPECT_TRUE(BoxTexts().empty());
    // No ArrangementBuilder is involved, so the test deletes the project itself.
    DeleteProjekt(wave);
}

TEST_F(UndoTest, TrackCountChangesAreUndone)
{
    ArrangementBuilder b(2);
    b.Add(1, 0, 1000);
    // Two different, unusual numbers, so that a track that took its neighbour's state or was
    // merely numbered afresh would be noticed.
    b.Track(0)->si_TrackNumber = 7;
    b.Track(1)->si_TrackNumber = 9;
    CreateUndoProjekt(b.vip);
    // A track added at the end after the snapshot.
    NewSampleParams r;
    r.Init();
    r.nsp_MediaFlags = MF_TRACK | MF_STEREO;
    SampleInfo* extra = CreateSample(b.vip, &r, nullptr, true);
    // Creating the track does not link it. The count is passed along with the list so that both
    // change together.
    AddTailNode(&b.vip->pi_SampleInfoList, extra, &b.vip->pi_SampleInfoCount, 0);
    CreateUndoProjekt(b.vip);
    EXPECT_EQ(UndoProjekt(b.vip), 1) << "the track count changed";
    EXPECT_EQ(b.vip->pi_SampleInfoCount, 2);
    // The object is still on the second track, so the undo took away the added track and left the
    // others in place.
    EXPECT_EQ(b.Track(1)->si_PlayListEntryCount, 1);
    // The tracks left take their own state from the snapshot again.
    EXPECT_EQ(std::make_pair(b.Track(0)->si_TrackNumber, b.Track(1)->si_TrackNumber), std::make_pair(7, 9));
}

} // namespace
