/*
 * Checks an intrusive doubly linked list whose header is bracketed by head and tail sentinels and
 * whose length is kept in a separate counter. Most tests edit a TestList and then call Values,
 * which walks the links both ways and compares them with each other and with the counter, so one
 * broken back link or a wrong count shows up. The last two tests cover threads: edits under the
 * list lock, edits the caller serialises through CListAccess, and an edit that has to wait for the
 * lock.
 */
#include "core/List.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Item {
    ListNode node; // first, as in every listed record
    int value;
};

// The header's empty state refers to sentinels found from the header's own address, so a TestList
// is passed by reference; the links in a copy would still lead to the original.
struct TestList {
    ListHeader header;
    LONG count;
    TestList() { NewList(&header, &count); }
};

// The cast holds only because node sits at offset 0 of Item. A sentinel must not be passed, since
// no Item surrounds it.
int ValueOf(ListNode* node) { return reinterpret_cast<Item*>(node)->value; }

// The values walked forward; the backward walk and the count must agree.
std::vector<int> Values(TestList& list)
{
    std::vector<int> forward, backward;
    for (ListNode* n = GetFirstNode(&list.header); n; n = GetNextNode(n))
        forward.push_back(ValueOf(n));
    // In an empty list tailPred is the head sentinel, not an Item, so the backward walk starts
    // only if there is a first node. Inserting at the front puts the values back in forward order.
    for (ListNode* n = GetFirstNode(&list.header) ? list.header.tailPred : nullptr; n; n = GetPrevNode(n))
        backward.insert(backward.begin(), ValueOf(n));
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(static_cast<LONG>(forward.size()), list.count);
    return forward;
}

bool LooksEmpty(TestList& list)
{
    return list.header.head == ListTailSentinel(&list.header) && list.header.tail == nullptr &&
           list.header.tailPred == ListHeadSentinel(&list.header);
}

} // namespace

TEST(ListTest, EmptyListAndSingleNode)
{
    TestList list;
    EXPECT_TRUE(LooksEmpty(list));
    EXPECT_EQ(GetFirstNode(&list.header), nullptr);
    EXPECT_EQ(GetFirstNode(nullptr), nullptr);
    EXPECT_EQ(RemoveHeadNode(&list.header, &list.count, 0), nullptr);
    EXPECT_EQ(RemoveTailNode(&list.header, &list.count, 0), nullptr);
    EXPECT_EQ(list.count, 0);

    Item a{{}, 1};
    AddTailNode(&list.header, &a.node, &list.count, 0);
    // At either end the walk gives null and not the sentinel, which is what lets loops stop on a
    // null node.
    EXPECT_EQ(GetNextNode(&a.node), nullptr);
    EXPECT_EQ(GetPrevNode(&a.node), nullptr);
    EXPECT_EQ(GetNextNode(nullptr), nullptr);
    RemoveNode(&a.node, &list.count, 0);
    EXPECT_TRUE(LooksEmpty(list)); // as NewList left it
    EXPECT_EQ(list.count, 0);
}

TEST(ListTest, AddRemoveAndWalk)
{
    TestList list;
    Item items[5];
    for (int i = 0; i < 5; ++i)
        items[i].value = i;
    // The last argument selects the locking mode. 0, -1 and -2 are mixed here, and each has to
    // leave the links and the count in step.
    AddTailNode(&list.header, &items[1].node, &list.count, 0);
    AddTailNode(&list.header, &items[2].node, &list.count, -2);
    AddHeadNode(&list.header, &items[0].node, &list.count, -1);
    AddTailNode(&list.header, &items[3].node, &list.count, 0);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ValueOf(GetNodeAt(&list.header, list.count, 2)), 2);
    // Positions run from 0 to count - 1, so with four nodes both 4 and -1 give null.
    EXPECT_EQ(GetNodeAt(&list.header, list.count, 4), nullptr);
    EXPECT_EQ(GetNodeAt(&list.header, list.count, -1), nullptr);
    EXPECT_EQ(GetNodeAt(nullptr, 4, 0), nullptr);

    EXPECT_EQ(RemoveHeadNode(&list.header, &list.count, 0), &items[0].node);
    EXPECT_EQ(RemoveTailNode(&list.header, &list.count, -1), &items[3].node);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));

    // Removing during a walk: take the successor first.
    AddTailNode(&list.header, &items[4].node, &list.count, 0);
    // The list is 1, 2, 4 here; 2 and 4 go, the last of them being the tail.
    for (ListNode *n = GetFirstNode(&list.header), *next; n; n = next) {
        next = GetNextNode(n);
        if (ValueOf(n) % 2 == 0)
            RemoveNode(n, &list.count, 0);
    }
    EXPECT_EQ(Values(list), (std::vector<int>{1}));
}

TEST(ListTest, InsertPositions)
{
    TestList list;
    Item items[10];
    for (int i = 0; i < 10; ++i)
        items[i].value = i;
    AddTailNode(&list.header, &items[1].node, &list.count, 0);
    AddTailNode(&list.header, &items[3].node, &list.count, 0);

    // InsertNode puts the new node after the given one. The tail sentinel means at the end, and
    // null or the head sentinel means at the front.
    InsertNode(&list.header, &items[2].node, &items[1].node, &list.count);
    InsertNode(&list.header, &items[4].node, ListTailSentinel(&list.header), &list.count);
    InsertNode(&list.header, &items[0].node, nullptr, &list.count);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4}));

    // Starting from 0 1 2 3 4, 5 goes before 0, 6 goes to the end because the reference is null,
    // and 7 follows the head sentinel, ahead of 5.
    InsertNodeBefore(&list.header, &items[5].node, &items[0].node, &list.count); // new first
    InsertNodeBefore(&list.header, &items[6].node, nullptr, &list.count);        // at the end
    InsertNode(&list.header, &items[7].node, ListHeadSentinel(&list.header), &list.count);
    EXPECT_EQ(Values(list), (std::vector<int>{7, 5, 0, 1, 2, 3, 4, 6}));
}

TEST(ListTest, InsertAtIndexWithAndWithoutCount)
{
    // An index below 0 counts as the front and one past the end as the end: with three nodes, 3
    // and 50 both append.
    struct Case {
        int index;
        std::vector<int> expected;
    } cases[] = {
        {-3, {9, 0, 1, 2}}, {0, {9, 0, 1, 2}}, {1, {0, 9, 1, 2}},
        {2, {0, 1, 9, 2}},  {3, {0, 1, 2, 9}}, {50, {0, 1, 2, 9}},
    };
    for (bool withCount : {true, false}) {
        for (const Case& c : cases) {
            // A node can be in one list at a time, so each case builds its own list and items.
            TestList list;
            Item items[3] = {{{}, 0}, {{}, 1}, {{}, 2}};
            Item extra{{}, 9};
            for (Item& item : items)
                AddTailNode(&list.header, &item.node, &list.count, 0);
            // Without a counter the position has to come out the same, and the caller is left to
            // update the count.
            LONG* count = withCount ? &list.count : nullptr;
            EXPECT_TRUE(InsertNodeAt(&list.header, count, &extra.node, c.index));
            if (!withCount)
                ++list.count; // kept by hand for the check
            EXPECT_EQ(Values(list), c.expected) << "index " << c.index << " count " << withCount;
        }
    }
    TestList list;
    Item item{{}, 1};
    EXPECT_FALSE(InsertNodeAt(nullptr, &list.count, &item.node, 0));
    EXPECT_FALSE(InsertNodeAt(&list.header, &list.count, nullptr, 0));
}

TEST(ListTest, LockedEditsFromSeveralThreadsLoseNothing)
{
    TestList list;
    constexpr int kThreads = 4, kPerThread = 2000;
    // Sized before the threads start, since a growing vector would move nodes that are already
    // linked.
    std::vector<Item> items(kThreads * kPerThread);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                Item& item = items[t * kPerThread + i];
                item.value = t * kPerThread + i;
                if (i % 2)
                    AddTailNode(&list.header, &item.node, &list.count, 0);
                else
                    AddHeadNode(&list.header, &item.node, &list.count, 0);
                // A thread removes only nodes it added itself, but their neighbours may belong to
                // other threads. Each thread drops 400 of its 2000, so 4 * 1600 = 6400 remain.
                if (i % 5 == 0)
                    RemoveNode(&item.node, &list.count, 0);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(Values(list).size(), static_cast<size_t>(kThreads * (kPerThread - kPerThread / 5)));

    // Mode -1: no lock, interlocked count: the caller serialises the links.
    TestList counted;
    std::vector<Item> more(1000);
    std::vector<std::thread> counters;
    for (int t = 0; t < 4; ++t)
        counters.emplace_back([&, t] {
            for (int i = t; i < 1000; i += 4) {
                // Held until the end of the loop body, so it covers the whole insertion, which in
                // this mode takes no lock itself.
                CListAccess access;
                AddTailNode(&counted.header, &more[i].node, &counted.count, -1);
            }
        });
    for (auto& t : counters)
        t.join();
    EXPECT_EQ(counted.count, 1000);
}

// An edit waits for the lock however long another thread holds it; it never
// goes on without it (the wait runs past 5 seconds on purpose).
TEST(ListTest, EditWaitsForTheLockWithoutLimit)
{
    TestList list;
    Item item{{}, 1};
    std::atomic<bool> holding{false}, released{false}, editedWhileHeld{false}, edited{false};
    std::thread holder([&] {
        CListAccess access;
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5500));
        // Read while the lock is still held. After the guard is gone the editor may rightly have
        // finished, and the value would prove nothing.
        editedWhileHeld = edited.load();
        released = true;
    });
    // The editor may start only once the lock is taken; otherwise it could get in first and not
    // wait at all.
    while (!holding)
        std::this_thread::yield();
    std::thread editor([&] {
        AddTailNode(&list.header, &item.node, &list.count, 0);
        edited = true;
    });
    editor.join();
    holder.join();
    EXPECT_TRUE(released);
    EXPECT_FALSE(editedWhileHeld);
    EXPECT_EQ(Values(list), (std::vector<int>{1}));
}
