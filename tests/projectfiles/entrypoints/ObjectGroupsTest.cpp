// Object group ids: grouping with a leader, unique new ids over all loaded
// movies, renumbering and finding the members of a group.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "projectfiles/ObjectGroups.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>

namespace {

class ObjectGroups : public ModelFixture {};

} // namespace

TEST_F(ObjectGroups, GroupingGivesOneNewIdAndOneLeader)
{
    ArrangementBuilder movie(3);
    PlayListEntry* a = movie.Add(0, 0, 100);
    PlayListEntry* b = movie.Add(1, 0, 100);
    PlayListEntry* c = movie.Add(2, 0, 100);
    PlayListEntry* outsider = movie.Add(2, 200, 300);
    struct Case {
        const char* what;
        PlayListEntry* leader;
        PlayListEntry* expected;
    } cases[] = {{"null leader: the first object", nullptr, a}, {"named leader", c, c}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        b->ple_ObjectGroupLeader = 1; // an old leader flag does not survive regrouping
        PlayListEntry* objects[] = {nullptr, a, b, c};
        const int32_t id = GroupObjects(objects, 4, k.leader);
        ASSERT_NE(id, 0);
        for (PlayListEntry* o : {a, b, c}) {
            EXPECT_EQ(o->ple_ObjectGroupId, id);
            EXPECT_EQ(o->ple_ObjectGroupLeader, o == k.expected ? 1 : 0);
        }
        EXPECT_EQ(outsider->ple_ObjectGroupId, 0);
        EXPECT_TRUE(ProjectUsesObjectGroup(movie.vip, id));
        EXPECT_EQ(FindObjectsInGroup(movie.vip, id), (std::vector<PlayListEntry*>{a, b, c}));
        EXPECT_EQ(FindObjectGroup(b), (std::vector<PlayListEntry*>{a, b, c}));
    }
    EXPECT_EQ(GroupObjects(nullptr, 0, nullptr), 0);
    EXPECT_TRUE(FindObjectGroup(outsider).empty()) << "0 is no group";
}

TEST_F(ObjectGroups, NewIdsAreFreeInEveryLoadedMovieAndRenumberingMovesAGroup)
{
    // Ids from now on are taken in two movies.
    ArrangementBuilder first(2), second(2);
    const int32_t now = static_cast<int32_t>(std::time(nullptr));
    std::set<int32_t> taken;
    for (int32_t i = 0; i < 40; ++i) {
        ArrangementBuilder& movie = (i % 2) ? second : first;
        movie.Add(i % 2, i * 100, i * 100 + 50)->ple_ObjectGroupId = now + i;
        taken.insert(now + i);
    }
    const int32_t id = NewObjectGroupId();
    EXPECT_NE(id, 0);
    EXPECT_EQ(taken.count(id), 0u) << id;
    EXPECT_FALSE(ProjectUsesObjectGroup(first.vip, id));
    EXPECT_FALSE(ProjectUsesObjectGroup(second.vip, id));

    // The group of an inserted file moves out of the way in both movies.
    PlayListEntry* one = first.Add(0, 9000, 9100);
    PlayListEntry* two = second.Add(1, 9000, 9100);
    one->ple_ObjectGroupId = two->ple_ObjectGroupId = 77;
    const int32_t fresh = RenumberObjectGroup(77);
    ASSERT_NE(fresh, 0);
    EXPECT_EQ(taken.count(fresh), 0u);
    EXPECT_EQ(one->ple_ObjectGroupId, fresh);
    EXPECT_EQ(two->ple_ObjectGroupId, fresh);
    EXPECT_FALSE(ProjectUsesObjectGroup(first.vip, 77));

    // Renumbering "no group" would make one group of all ungrouped objects.
    PlayListEntry* loose = first.Add(1, 9000, 9100);
    EXPECT_EQ(RenumberObjectGroup(0), 0);
    EXPECT_EQ(loose->ple_ObjectGroupId, 0);
}
