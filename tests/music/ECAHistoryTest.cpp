// The generator's memory of recent patterns and tracks: pushes that wrap,
// bumps that move an entry to the newest place, replacements and resizing.
#include "music/ECAHistory.h"
#include "music/EmotionRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Sets nothing but the name, so two calls with one name give separate objects that the history
// takes for the same track.
SECATrack Track(const char* name)
{
    SECATrack track;
    std::strcpy(track.name, name);
    return track;
}

// The names from oldest to newest, with the counts above 1.
std::string Order(CECAHistory<SECATrack>& history)
{
    std::string order;
    SECATrack* t = nullptr;
    // First gives the newest entry and Prev steps to older ones until it returns false, so each
    // entry goes in front of the text built so far.
    for (bool more = history.First(&t); more; more = history.Prev(&t)) {
        std::string entry = t->name;
        if (history.CursorCount() > 1)
            entry += std::to_string(history.CursorCount());
        order = entry + (order.empty() ? "" : " ") + order;
    }
    return order;
}

// The tracks are public because the change functions below reach them through an ECAHistoryTest
// reference, which protected access from a derived test class does not allow.
class ECAHistoryTest : public testing::Test {
public:
    SECATrack a = Track("A"), b = Track("B"), c = Track("C"), d = Track("D"), e = Track("E");
    SECATrack aToo = Track("A");
};

TEST_F(ECAHistoryTest, APushIntoAFullRingOverwritesTheOldest)
{
    CECAHistory<SECATrack> history(3);
    for (SECATrack* t : {&a, &b, &c, &d})
        history.Push(t);
    EXPECT_EQ(Order(history), "B C D");
    // Four pushes into three places: D takes place 0 from A, and the write position moves on to 1,
    // where B, now the oldest, is next to go.
    EXPECT_EQ(history.WritePos(), 1);
    EXPECT_EQ(history.Fill(), 3);
    EXPECT_FALSE(history.Contains(&aToo));
    EXPECT_TRUE(history.Contains(&c));
}

TEST_F(ECAHistoryTest, BumpsAndReplacementsMoveTheEntryToTheNewestPlace)
{
    struct Case {
        const char* what;
        void (*change)(ECAHistoryTest&, CECAHistory<SECATrack>&);
        const char* order;
    };
    const Case cases[] = {
        {"bump the oldest", [](ECAHistoryTest& f, CECAHistory<SECATrack>& h) { h.AddOrBump(&f.aToo); }, "B C A2"},
        {"bump the middle", [](ECAHistoryTest& f, CECAHistory<SECATrack>& h) { h.AddOrBump(&f.b); }, "A C B2"},
        {"add a new one", [](ECAHistoryTest& f, CECAHistory<SECATrack>& h) { h.AddOrBump(&f.d); }, "A B C D"},
        {"replace B by E", [](ECAHistoryTest& f, CECAHistory<SECATrack>& h) { h.Replace(&f.b, &f.e); }, "A C E"},
    };
    for (const Case& k : cases) {
        // Five places for three tracks, so nothing wraps and the order comes from the change
        // alone.
        CECAHistory<SECATrack> history(5);
        for (SECATrack* t : {&a, &b, &c})
            history.Push(t);
        k.change(*this, history);
        EXPECT_EQ(Order(history), k.order) << k.what;
    }
    CECAHistory<SECATrack> history(5);
    for (SECATrack* t : {&a, &b, &c})
        history.Push(t);
    // A refused replacement returns false and leaves the order as it was.
    EXPECT_FALSE(history.Replace(&b, &c)) << "C is held already";
    EXPECT_FALSE(history.Replace(&d, &e)) << "D is not held";
    EXPECT_EQ(Order(history), "A B C");
}

TEST_F(ECAHistoryTest, BumpingInAWrappedRingKeepsTheOrderOfTheOthers)
{
    CECAHistory<SECATrack> history(3);
    for (SECATrack* t : {&a, &b, &c, &d}) // ring: D C B, writePos 1
        history.Push(t);
    history.AddOrBump(&b);
    EXPECT_EQ(Order(history), "C D B2");
    // B is the newest already, so this bump raises its count and moves nothing.
    history.AddOrBump(&b);
    EXPECT_EQ(Order(history), "C D B3");
}

TEST_F(ECAHistoryTest, ResizingKeepsTheNewestEntries)
{
    CECAHistory<SECATrack> history(5);
    for (SECATrack* t : {&a, &b, &c})
        history.Push(t);
    history.AddOrBump(&c);
    // Of A B C2 the two newest stay, and C keeps its count.
    history.Resize(2);
    EXPECT_EQ(Order(history), "B C2");
    EXPECT_EQ(history.Fill(), 2);
    EXPECT_EQ(history.WritePos(), 0) << "full";
    // Write position 0 is the place of B, the oldest, so B gives way here.
    history.Push(&d);
    EXPECT_EQ(Order(history), "C2 D");

    history.Resize(4);
    EXPECT_EQ(Order(history), "C2 D");
    // After growing, the two entries are followed by free places, and the next push goes to the
    // third.
    EXPECT_EQ(history.WritePos(), 2);
    history.Resize(0);
    EXPECT_EQ(history.Capacity(), 4);
}

TEST_F(ECAHistoryTest, AnEmptyOrResetHistoryHoldsNothing)
{
    CECAHistory<SECATrack> history(3);
    SECATrack* t = nullptr;
    EXPECT_FALSE(history.First(&t));
    EXPECT_FALSE(history.Prev(&t));
    history.Push(&a);
    history.Push(&b);
    // Reset drops the entries but keeps the capacity, so the history can be filled again at once.
    history.Reset();
    EXPECT_FALSE(history.First(&t));
    EXPECT_FALSE(history.Contains(&a));
    EXPECT_EQ(history.Capacity(), 3);
    history.Push(&c);
    EXPECT_EQ(Order(history), "C");
}

} // namespace
