// The tree-list element pool and the list primitives under it: blocks of
// 1024, last freed handed out first, everything given back at zero.
#include "gui/composite/TreeElementPool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

std::vector<int> Values(const TreeListHeader& list)
{
    std::vector<int> out;
    for (const TreeListNode* n = list.First(); n && !TreeListHeader::IsEnd(n); n = n->next)
        out.push_back(static_cast<int>(static_cast<const TreeElement*>(n)->data));
    return out;
}

TEST(TreeListPrimitives, InsertAtBothEndsAfterANodeAndRemove)
{
    TreeListHeader list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(ListRemHead(&list), nullptr);
    TreeElement e[5];
    for (int i = 0; i < 5; ++i)
        e[i].data = static_cast<DWORD_PTR>(i);
    ListAddTail(&list, &e[1]);
    ListAddHead(&list, &e[0]);
    ListInsert(&list, &e[3], &list.tail); // as the last
    ListInsert(&list, &e[2], &e[1]);
    ListInsert(&list, &e[4], nullptr); // at the head
    EXPECT_EQ(Values(list), (std::vector<int>{4, 0, 1, 2, 3}));
    EXPECT_EQ(list.count, 5);
    EXPECT_EQ(e[4].PrevSibling(), nullptr);
    EXPECT_EQ(e[3].NextSibling(), nullptr);

    int32_t other = 7;
    ListRemove(&e[2], &other);
    EXPECT_EQ(other, 6) << "the given counter, not the list's";
    ListRemove(&e[0], &list.count);
    EXPECT_EQ(ListRemHead(&list), &e[4]);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.count, 3) << "e[2] went off the other counter";
    EXPECT_EQ(list.Last(), &e[3]);
}

TEST(TreeElementPool, GrowsByBlocksReusesLastFreedAndGivesEverythingBack)
{
    ASSERT_EQ(GetElementPoolBlockCount(), 0) << "no element alive before";
    std::vector<TreeElement*> live;
    for (int i = 0; i < kElementsPerPoolBlock; ++i)
        live.push_back(CreateTreeElement(TLIS_SHOWN));
    EXPECT_EQ(GetElementPoolBlockCount(), 1);
    EXPECT_EQ(GetElementPoolFreeCount(), 0);
    live.push_back(CreateTreeElement(TLIS_SHOWN));
    EXPECT_EQ(GetElementPoolBlockCount(), 2) << "the 1025th element takes a second block";

    TreeElement* e = live[10];
    std::snprintf(e->text, sizeof e->text, "dirty");
    e->data = 42;
    e->image = 3;
    FreeTreeElement(e);
    TreeElement* again = CreateTreeElement(0x5);
    EXPECT_EQ(again, e) << "the last freed element comes back first";
    EXPECT_EQ(again->state, 0x5u);
    EXPECT_EQ(again->data, 0u);
    EXPECT_STREQ(again->text, "");
    EXPECT_EQ(again->image, -1);
    EXPECT_EQ(again->measuredWidth, -1);
    EXPECT_TRUE(again->children.IsEmpty());

    FreeAllPools();
    EXPECT_EQ(GetElementPoolBlockCount(), 2) << "nothing goes while elements live";
    FreeTreeElement(nullptr);
    EXPECT_EQ(GetElementPoolBlockCount(), 2);
    for (size_t i = 0; i + 1 < live.size(); ++i)
        FreeTreeElement(live[i]);
    EXPECT_EQ(GetElementPoolBlockCount(), 2);
    FreeTreeElement(live.back());
    EXPECT_EQ(GetElementPoolBlockCount(), 0) << "the last free gives every block back";
    EXPECT_EQ(GetElementPoolFreeCount(), 0);

    TreeElement* fresh = CreateTreeElement(TLIS_SHOWN);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GetElementPoolBlockCount(), 1);
    FreeTreeElement(fresh);
}

} // namespace
