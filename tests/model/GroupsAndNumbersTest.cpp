// Group numbers and object numbers stay unique across the open
// arrangements through grouping, paste renumbering and duplicates.
#include "ArrangementBuilder.h"
#include "EditTestSupport.h"
#include "ModelFixture.h"

#include "model/Groups.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"

#include <cstring>
#include <set>
#include <vector>

namespace {

// Each test builds its own arrangements through ArrangementBuilder and then reads the model's
// entries directly. An arrangement counts as open while its builder lives, so the number of
// builders in scope decides which group and object numbers are taken.
class GroupsAndNumbersTest : public ModelFixture {
protected:
    ModelCallTablesScope callTables;
};

// Walks the tracks in list order and, inside a track, its objects in list order. The pointers are
// borrowed from the arrangement and hold only while those entries exist.
std::vector<PlayListEntry*> ObjectsOf(ProjektInfo* p)
{
    std::vector<PlayListEntry*> out;
    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t; t = NextEntry(t))
        for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o; o = NextEntry(o))
            out.push_back(o);
    return out;
}

// One set serves all the arrangements passed in, so a number used twice fails whether the two
// objects share an arrangement or not. Zero and negative numbers fail as well.
void ExpectUniqueObjectNumbers(std::initializer_list<ProjektInfo*> projects)
{
    std::set<int32_t> seen;
    for (ProjektInfo* p : projects)
        for (PlayListEntry* o : ObjectsOf(p)) {
            EXPECT_GT(o->ple_ObjectNumber, 0);
            EXPECT_TRUE(seen.insert(o->ple_ObjectNumber).second) << "number " << o->ple_ObjectNumber << " twice";
        }
}

TEST_F(GroupsAndNumbersTest, FreeNumbersFillTheGapsOfAllArrangements)
{
    // This has to run before the builders below exist, since their groups would change the answer.
    EXPECT_EQ(FindFreeGroupNumber(), 1) << "no arrangement open";
    ArrangementBuilder first(1), second(1);
    first.Add(0, 0, 10, MF_VIDEO, 1);
    second.Add(0, 0, 10, MF_VIDEO, 2);
    PlayListEntry* previous = second.Add(0, 20, 30);
    // The object carries 4 only as its previous group. With 1 and 2 in use as current groups the
    // taken numbers are 1, 2 and 4, which leaves 3 as the first gap.
    previous->ple_PrevGroup = 4;
    EXPECT_EQ(FindFreeGroupNumber(), 3);
    EXPECT_TRUE(IsGroupUsedElsewhere(nullptr, 2)) << "without a skip the edited arrangement counts";
    // With the second arrangement skipped only the first one is searched, and it holds group 1
    // alone.
    EXPECT_FALSE(IsGroupUsedElsewhere(second.vip, 2));
    EXPECT_TRUE(ProjektUsesGroup(second.vip, 4)) << "the previous group counts as used";

    // The cursor lives outside the arrangements and keeps its place between calls, so it is reset
    // to get a known start. It then hands out 3, passes over the taken 4 and gives 5, although no
    // object has been put into group 3.
    ResetGroupNumberCursor();
    EXPECT_EQ(NextFreeGroupNumber(), 3);
    EXPECT_EQ(NextFreeGroupNumber(), 5);
}

TEST_F(GroupsAndNumbersTest, BuildGroupJoinsTheSelectionUnderAFreshNumber)
{
    ArrangementBuilder b(2);
    PlayListEntry* a = b.Add(0, 0, 1000, MF_VIDEO, 1);
    PlayListEntry* c = b.Add(1, 0, 1000, MF_WAVEFILE);
    PlayListEntry* d = b.Add(1, 2000, 3000, MF_WAVEFILE);
    a->ple_Flags |= PLE_SELECTED;
    c->ple_Flags |= PLE_SELECTED;
    // Adding the objects may already have counted as changes. Starting from zero makes the later
    // check speak for BuildGroup alone.
    b.vip->pi_ChangeCount = 0;
    ASSERT_NE(BuildGroup(b.vip), nullptr);
    // Group 1 is still held by the first object when the number is chosen, so the lowest free one
    // is 2. The old 1 moves to ple_PrevGroup.
    EXPECT_EQ(a->ple_Group, 2);
    EXPECT_EQ(c->ple_Group, 2);
    EXPECT_EQ(a->ple_PrevGroup, 1);
    EXPECT_EQ(d->ple_Group, 0);
    EXPECT_GT(b.vip->pi_ChangeCount, 0);
    EXPECT_EQ(b.vip->pi_UndoPICount, 1);

    // Group-wide flags reach every member, and only the members.
    SetGroupFlags(b.vip, c, PLE_AUDIO_MARK);
    EXPECT_TRUE(a->ple_Flags & PLE_AUDIO_MARK);
    EXPECT_FALSE(d->ple_Flags & PLE_AUDIO_MARK);
    // The call names one member but the flags change on both. Clearing the selection also leaves
    // PLE_DESELECTED set, and the mask keeps unrelated flags such as the audio mark out of the
    // comparison.
    ClearGroupFlags(b.vip, a, PLE_SELECTED, true);
    EXPECT_EQ(a->ple_Flags & (PLE_SELECTED | PLE_DESELECTED | PLE_REDRAW), PLE_DESELECTED | PLE_REDRAW);
    EXPECT_EQ(c->ple_Flags & (PLE_SELECTED | PLE_DESELECTED), PLE_DESELECTED);
    // Here the group is addressed by its number instead of through a member. The third object has
    // group 0 and stays unselected.
    SelectObjectsOfGroup(b.vip, 2);
    EXPECT_TRUE(a->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(d->ple_Flags & PLE_SELECTED);
}

TEST_F(GroupsAndNumbersTest, PastedGroupsThatCollideGetOneNewNumber)
{
    ArrangementBuilder target(1), clip(2);
    target.Add(0, 0, 10, MF_VIDEO, 7);
    PlayListEntry* p1 = clip.Add(0, 0, 10, MF_VIDEO, 7);
    PlayListEntry* p2 = clip.Add(1, 0, 10, MF_WAVEFILE, 7);
    PlayListEntry* own = clip.Add(1, 20, 30, MF_WAVEFILE, 9);
    // Group 7 exists in the target too, so both clip objects leave it together and remain one
    // group. Group 9 occurs only in the clip itself, and that use must not count as a collision.
    RenumberGroupsOfPastedProjekt(clip.vip);
    EXPECT_NE(p1->ple_Group, 7);
    EXPECT_NE(p1->ple_Group, 0);
    EXPECT_EQ(p1->ple_Group, p2->ple_Group);
    EXPECT_EQ(own->ple_Group, 9) << "a number used nowhere else stays";
    EXPECT_FALSE(ProjektUsesGroup(target.vip, p1->ple_Group));
}

TEST_F(GroupsAndNumbersTest, DuplicatesStayUniqueAcrossTwoArrangements)
{
    ArrangementBuilder first(2), second(2);
    PlayListEntry* a = first.Add(0, 0, 1000, MF_VIDEO, 3);
    PlayListEntry* c = first.Add(1, 0, 1000, MF_WAVEFILE, 3);
    // Groups 4 and 5 in the second arrangement lie right behind the 3 being duplicated, so a
    // number chosen by looking at the first arrangement alone would collide.
    second.Add(0, 0, 1000, MF_VIDEO, 4);
    second.Add(1, 0, 1000, MF_WAVEFILE, 5);
    a->ple_Flags |= PLE_SELECTED;
    c->ple_Flags |= PLE_SELECTED;
    ApplyTrackObjectOp(first.vip, TOP_DUPLICATE_SELECTED, true);

    // The copies are recognised as the objects that are neither of the two originals, which works
    // because the originals stay in place with their addresses.
    std::vector<PlayListEntry*> copies;
    for (PlayListEntry* o : ObjectsOf(first.vip))
        if (o != a && o != c)
            copies.push_back(o);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->ple_Group, copies[1]->ple_Group) << "the copies share one group";
    EXPECT_NE(copies[0]->ple_Group, 3);
    EXPECT_NE(copies[0]->ple_Group, 0);
    EXPECT_FALSE(ProjektUsesGroup(second.vip, copies[0]->ple_Group));
    EXPECT_EQ(a->ple_Group, 3);
    for (PlayListEntry* o : ObjectsOf(first.vip))
        EXPECT_FALSE(o->ple_Flags & PLE_GROUP_MOVED) << "the placed mark is cleared";
    ExpectUniqueObjectNumbers({first.vip, second.vip});

    // The same after pasting the first arrangement's objects as a clip into
    // the second (renumbered against every other arrangement).
    ArrangementBuilder clip(2);
    // Both clip numbers are taken on purpose: one by the fresh copies in the first arrangement,
    // the other by the second arrangement.
    clip.Add(0, 0, 10, MF_VIDEO, copies[0]->ple_Group);
    clip.Add(1, 0, 10, MF_WAVEFILE, 4);
    RenumberGroupsOfPastedProjekt(clip.vip);
    for (PlayListEntry* o : ObjectsOf(clip.vip)) {
        EXPECT_FALSE(ProjektUsesGroup(first.vip, o->ple_Group));
        EXPECT_FALSE(ProjektUsesGroup(second.vip, o->ple_Group));
    }
    ExpectUniqueObjectNumbers({first.vip, second.vip, clip.vip});
}

TEST_F(GroupsAndNumbersTest, ChapterMarkersHoldObjectNumbers)
{
    ArrangementBuilder b(1);
    int32_t n = 1;
    // The loop overwrites the numbers given by the builder and leaves a gap at 3. The counter n
    // only spaces the objects, at 100, 200 and 300, and is raised after the assignment.
    for (int32_t number : {1, 2, 4})
        b.Add(0, n * 100, n * 100 + 50)->ple_ObjectNumber = number, ++n;
    MarkerPlacement at;
    at.mp_Name = "chapter";
    MarkerListEntry* chapter = NewCursorEntry(b.vip, MARKER_CHAPTER, &at, nullptr);
    // The marker now fills the gap that the objects left. With 1, 2 and 4 on objects and 3 on the
    // marker, the first unused number is 5.
    chapter->mle_ObjectNumber = 3;
    EXPECT_EQ(IsObjectNumberUsed(b.vip, 3), 1);
    EXPECT_EQ(IsObjectNumberUsed(b.vip, 5), 0);
    EXPECT_EQ(FindUnusedObjectId(), 5);
    // The counter may have been moved by earlier calls, so no exact value is expected, just one
    // that is unused and not handed out twice.
    const int32_t next = NextObjectNumber();
    EXPECT_FALSE(IsObjectNumberUsed(b.vip, next));
    EXPECT_NE(NextObjectNumber(), next) << "the counter moves behind the number";
    // This object belongs to no track. The marker is found through the object number alone.
    PlayListEntry third{};
    third.ple_ObjectNumber = 3;
    EXPECT_EQ(FindChapterMarkerOfObject(b.vip, &third), chapter);
    EXPECT_EQ(CountChapterMarkers(b.vip), 1);
}

TEST_F(GroupsAndNumbersTest, LinkedCompanionsAreRemovedWithTheirOwner)
{
    ArrangementBuilder b(2);
    int link = 0;
    PlayListEntry* owner = b.Add(0, 0, 1000);
    PlayListEntry* wizard = b.Add(1, 0, 1000, MF_PICTURE, 8);
    PlayListEntry* plain = b.Add(1, 2000, 3000, MF_PICTURE);
    b.Add(1, 4000, 5000, MF_PICTURE);
    // The address of a local variable serves as the common link value. The fourth object gets no
    // link and must survive both removals.
    owner->ple_Link = wizard->ple_Link = plain->ple_Link = &link;
    owner->ple_LinkMaster = 1;
    wizard->ple_Flags2 |= PLE2_STYLE_WIZARD;
    EXPECT_TRUE(IsStyleWizardCompanion(wizard));
    EXPECT_FALSE(IsStyleWizardCompanion(plain)) << "no group";
    EXPECT_TRUE(HasStyleWizardCompanions(b.vip, owner));
    // Only the companion with the wizard flag and a group goes here, taking the track from three
    // objects to two. The plain linked one waits for RemoveLinkedCompanions.
    RemoveStyleWizardCompanions(b.vip, owner);
    EXPECT_EQ(b.Track(1)->si_PlayListEntryCount, 2);
    EXPECT_FALSE(HasStyleWizardCompanions(b.vip, owner));
    RemoveLinkedCompanions(b.vip, owner);
    EXPECT_EQ(b.Track(1)->si_PlayListEntryCount, 1);
    EXPECT_EQ(b.Track(0)->si_PlayListEntryCount, 1) << "the owner stays";
}

TEST_F(GroupsAndNumbersTest, ArrangementNamesAndNumberedNames)
{
    ArrangementBuilder shown(1);
    std::strcpy(shown.vip->pi_FileName, "Holiday.mvm");
    // The stored name is Holiday.mvm, so the comparison ignores case and accepts the name with or
    // without its extension.
    EXPECT_TRUE(IsArrangementNameInUse("HOLIDAY"));
    EXPECT_TRUE(IsArrangementNameInUse("holiday.mvm"));
    EXPECT_FALSE(IsArrangementNameInUse("Summer"));
    shown.vip->pi_View = nullptr; // alone, without a view and unchanged: free
    EXPECT_FALSE(IsArrangementNameInUse("Holiday"));
    shown.vip->pi_View = &shown;

    // A name ending in digits has them replaced, as Take12 with 7 becomes Take07, while other
    // names get a separator and two digits. The numbers 0 and 100 leave the name as it is.
    const struct {
        const char* name;
        int32_t number;
        const char* expected;
    } cases[] = {{"Trip", 1, "Trip - 01"}, {"Trip - 01", 2, "Trip - 02"}, {"Take12", 7, "Take07"},
                 {"Trip", 0, "Trip"},      {"Trip", 100, "Trip"},         {"", 5, " - 05"}};
    for (const auto& c : cases) {
        char out[MODEL_NAME_LEN];
        MakeNumberedName(c.name, c.number, out, sizeof out);
        EXPECT_STREQ(out, c.expected) << c.name << " " << c.number;
    }
}

TEST_F(GroupsAndNumbersTest, DiscProjectHelpers)
{
    ProjektInfo disc{};
    disc.pi_Kind = PROJEKT_KIND_DISC;
    ArrangementBuilder b(1);
    // An arrangement is not a disc project, so the getter answers with a display text and the
    // setter below refuses with 0.
    EXPECT_STREQ(GetDiscProjectName(b.vip), "- Nessun progetto disco -");
    EXPECT_EQ(SetDiscProjectData(b.vip, &disc), 0);
    EXPECT_EQ(SetDiscProjectData(&disc, &b), 1);
    EXPECT_EQ(GetDiscProjectData(&disc), &b);
    // The given extension is replaced by MFI. The folder setter further down takes a full path and
    // keeps it up to and including the last slash.
    SetDiscProjectName(&disc, "menu.txt");
    EXPECT_STREQ(GetDiscProjectName(&disc), "menu.MFI");
    EXPECT_EQ(SetDiscProjectFolder(&disc, "/media/discs/menu.MFI"), 1);
    EXPECT_STREQ(GetDiscProjectFolder(&disc), "/media/discs/");
    CountDiscProjectChange(&disc);
    EXPECT_EQ(disc.pi_DiscChangeCount, 1);
    EXPECT_EQ(IsProjectNamed(nullptr), 0);
    SetProjectNamed(b.vip, 1);
    EXPECT_EQ(IsProjectNamed(b.vip), 1);
}

TEST_F(GroupsAndNumbersTest, VisibleStartAndLengthBehindFadesAndCrossfades)
{
    ArrangementBuilder b(1);
    PlayListEntry* a = b.Add(0, 0, 1000);
    PlayListEntry* c = b.Add(0, 800, 2000);
    a->ple_StartOffset = 100;
    c->ple_StartOffset = 300;
    c->ple_Flags |= PLE_CROSSFADE_PREV;
    EXPECT_EQ(GetObjectStartPos(a), 100);
    // The object starts at 800 and has a fade of 300, which would give 1100. Because it crossfades
    // with its predecessor, the predecessor's end at 1000 counts instead.
    EXPECT_EQ(GetObjectStartPos(c), 1000) << "the predecessor's end, not start plus fade";
    // The successor starts at 800 and the object's own fade hides the first 100 samples: 800 - 100
    // = 700.
    EXPECT_EQ(GetObjectVisibleLength(a), 700) << "up to the crossfading successor";
    EXPECT_EQ(GetObjectStartPos(nullptr), -1);
    c->ple_EndOffset = 200;
    c->ple_StartOffset = 40;
    // The object is 1200 samples long, and its offsets of 40 and 200 leave 960. The crossfade does
    // not enter here: counting from the predecessor's end would leave 800 samples.
    EXPECT_EQ(GetObjectCoreLengthMs(b.vip, c), 20); // 960 samples at 48 kHz
}

} // namespace
