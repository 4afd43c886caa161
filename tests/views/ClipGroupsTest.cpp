// Clip groups on a storyboard: three clips on the first track, sound under
// the first two, a title over the second, and the third grouped with its
// sound. A clip moves, cuts, copies and pastes with everything that belongs
// to it; the next clip takes over the start of a first clip moved away.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include "views/ClipGroups.h"

#include "model/Queries.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class ClipGroups : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(3, false);
        p = built->vip;
        first = built->Add(0, 0, 1000);
        second = built->Add(0, 1000, 2000);
        third = built->Add(0, 2000, 3000, MF_VIDEO, 5);
        firstSound = built->Add(1, 0, 1000, MF_STEREO | MF_FILE);
        secondSound = built->Add(1, 1000, 2000, MF_STEREO | MF_FILE);
        thirdSound = built->Add(1, 2000, 3000, MF_STEREO | MF_FILE, 5);
        title = built->Add(2, 1000, 1500, MF_TITLE);
    }
    void TearDown() override
    {
        ClearClipboardClips();

        built.reset();
        ModelFixture::TearDown();
    }
    std::vector<PlayListEntry*> Track(int32_t n)
    {
        std::vector<PlayListEntry*> objects;
        for (PlayListEntry* o : ObjectsOf(built->Track(n))) {
            objects.push_back(o);
            if (objects.size() > 50) {
                ADD_FAILURE() << "cycle on track " << n;
                break;
            }
        }
        return objects;
    }
    static std::set<PlayListEntry*> Objects(const ClipGroup& group)
    {
        std::set<PlayListEntry*> objects;
        for (const ClipGroupEntry& e : group)
            objects.insert(e.object);
        return objects;
    }
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    PlayListEntry *first, *second, *third, *firstSound, *secondSound, *thirdSound, *title;
};

TEST_F(ClipGroups, AGroupHoldsTheSoundUnderTheClipTheTitleOverItAndItsGroup)
{
    std::optional<ClipGroup> group = BuildClipGroup(second, built->Track(0), p, false);
    ASSERT_TRUE(group);
    EXPECT_EQ(GetFirstGroupObject(*group), second);
    EXPECT_EQ(Objects(*group), (std::set<PlayListEntry*>{second, secondSound, title}));
    EXPECT_EQ(group->front().before, first);
    EXPECT_EQ(group->front().after, third);

    group = BuildClipGroup(third, built->Track(0), p, false);
    ASSERT_TRUE(group);
    EXPECT_EQ(Objects(*group), (std::set<PlayListEntry*>{third, thirdSound})) << "its group on the other track";
    EXPECT_EQ(thirdSound->ple_LinkId, third->ple_LinkId) << "the members take the clip's link id";
}

TEST_F(ClipGroups, MovingTheFirstClipAwayLetsTheNextTakeOverItsStart)
{
    first->ple_Flags |= PLE_SELECTED;
    ClipGroupList list;
    ASSERT_TRUE(BuildMoveGroupsForSelection(&list, p, false));
    ASSERT_EQ(list.size(), 1u);
    RemoveMoveGroupsFromTracks(&list);
    EXPECT_EQ(second->ple_StartZeit, 0);
    EXPECT_EQ(secondSound->ple_StartZeit, 0) << "the sound under it moves along";
    EXPECT_EQ(third->ple_StartZeit, 1000);
    int32_t slot = 2; // behind the last clip
    InsertMoveGroupsAt(&list, p, built->Track(0), &slot, false, true);
    FreeMoveGroups(&list, false);

    EXPECT_EQ(Track(0), (std::vector<PlayListEntry*>{second, third, first}));
    EXPECT_EQ(first->ple_StartZeit, 2000);
    EXPECT_EQ(first->ple_EndZeit, 3000);
    EXPECT_EQ(firstSound->ple_StartZeit, 2000) << "its sound lands under it";
    EXPECT_FALSE(first->ple_Flags & PLE_SELECTED);
    EXPECT_TRUE(first->ple_Flags & PLE_REDRAW);
    EXPECT_EQ(slot, 3);
}

TEST_F(ClipGroups, PastingTwiceInsertsTwoIndependentCopiesWithTheirOwnGroups)
{
    third->ple_Flags |= PLE_SELECTED;
    CopySelectedClips(p);
    ASSERT_TRUE(HasClipboardClips());
    third->ple_Flags &= ~PLE_SELECTED;
    PasteClips(p, false);
    PasteClips(p, false);
    ASSERT_TRUE(HasClipboardClips()) << "the clipboard stays for another paste";

    const std::vector<PlayListEntry*> clips = Track(0);
    ASSERT_EQ(clips.size(), 5u);
    PlayListEntry* a = clips[3];
    PlayListEntry* b = clips[4];
    EXPECT_NE(a, third);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->ple_StartZeit, 3000);
    EXPECT_EQ(b->ple_StartZeit, 4000);
    EXPECT_NE(a->ple_Group, 0);
    EXPECT_NE(a->ple_Group, third->ple_Group);
    EXPECT_NE(a->ple_Group, b->ple_Group) << "each paste has a group of its own";
    const std::vector<PlayListEntry*> sounds = Track(1);
    ASSERT_EQ(sounds.size(), 5u);
    EXPECT_EQ(sounds[3]->ple_Group, a->ple_Group) << "the copied sound keeps to its clip's group";
    EXPECT_EQ(sounds[4]->ple_StartZeit, 4000);
}

TEST_F(ClipGroups, CutTakesTheGroupOutAndSelectsTheNextClip)
{
    second->ple_Flags |= PLE_SELECTED;
    CutSelectedClips(p, false, false);
    EXPECT_EQ(Track(0), (std::vector<PlayListEntry*>{first, third}));
    EXPECT_EQ(Track(2).size(), 0u) << "the title went with its clip";
    EXPECT_TRUE(third->ple_Flags & PLE_SELECTED);
    EXPECT_EQ(third->ple_StartZeit, 1000);
    PasteClips(p, false); // at the selected clip
    EXPECT_EQ(Track(0).size(), 3u);
    EXPECT_EQ(Track(0)[1]->ple_StartZeit, 1000);
    EXPECT_EQ(third->ple_StartZeit, 2000);
}

TEST_F(ClipGroups, AClipJoinsItsContinuation)
{
    second->ple_PI = first->ple_PI;
    second->ple_SI = first->ple_SI;
    second->ple_StartSample = first->ple_EndSample;
    second->ple_EndSample = second->ple_StartSample + 1000;
    EXPECT_FALSE(CanJoinWithNext(p)) << "nothing selected";
    first->ple_Flags |= PLE_SELECTED;
    ASSERT_TRUE(CanJoinWithNext(p));
    ASSERT_TRUE(JoinWithNext(p));
    EXPECT_EQ(first->ple_EndZeit, 2000);
    EXPECT_EQ(first->ple_EndSample, 2000);
    EXPECT_EQ(Track(0), (std::vector<PlayListEntry*>{first, third}));
    EXPECT_FALSE(CanJoinWithNext(p)) << "the third clip is another source";
}

} // namespace

namespace {

// Three clips cross-fading into each other by 100 samples.
class ClipGroupLengths : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(1, false);
        p = built->vip;
        first = built->Add(0, 0, 1000);
        second = built->Add(0, 900, 2000);
        third = built->Add(0, 1900, 3000);
        for (PlayListEntry* o : {first, second, third})
            o->ple_OrigEndSample = 5000;
    }
    void TearDown() override
    {
        built.reset();
        ModelFixture::TearDown();
    }
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    PlayListEntry *first, *second, *third;
};

TEST_F(ClipGroupLengths, TransitionsShrinkToFitAShortenedClip)
{
    std::optional<ClipGroup> group = BuildClipGroup(second, built->Track(0), p, false);
    ASSERT_TRUE(group);
    ASSERT_TRUE(group->front().beforeTransition && group->front().ownTransition);
    EXPECT_EQ(FitTransitionsToLength(&*group, 500, p), 500) << "room enough: unchanged";
    const int32_t fitted = FitTransitionsToLength(&*group, 60, p);
    EXPECT_EQ(fitted, 60);
    EXPECT_LE((first->ple_EndZeit - second->ple_StartZeit) + (second->ple_EndZeit - third->ple_StartZeit), 60)
        << "the overlaps fit into the length";
    EXPECT_EQ(SetClipGroupLength(&*group, 60, p), 60);
    EXPECT_EQ(second->ple_EndZeit - second->ple_StartZeit, 60);
}

} // namespace
