/*
 * Sections built in memory are fed to one CProgramAssociationTable, and the tests check the
 * events, texts, flags and coverage it derives from them. PrepareRequest sets the service and the
 * time window and empties the table, so the loops call it before each case that needs a clean
 * start. Events are then read with GetNextEvent, which moves on with each call, or looked at
 * through Events. Everything runs in Rome's time zone on the night of the clock change, so that a
 * mix-up of local time and UTC shows.
 */
#include "DvbSectionBuilder.h"
#include "platform/win32/Time.h"
#include "tvcapture/ServiceInformation.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace dvbsi;

namespace {

// Rome's clocks went forward at 01:00 UTC on 29 March 2026.
const int64_t kBeforeChange = Utc(2026, 3, 29, 0, 0);

class EventTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* zone = std::getenv("TZ");
        // The value is copied because setenv may invalidate the pointer from getenv. Whether TZ
        // existed is kept apart, as an unset TZ and an empty one differ when restored.
        m_zone = zone ? zone : "";
        m_hadZone = zone != nullptr;
        setenv("TZ", "Europe/Rome", 1);
        // The C library takes up the new TZ for certain only after tzset, hence the same call in
        // TearDown.
        tzset();
        UseManualWallClock(kBeforeChange);
        table.PrepareRequest(28106, CTimeSpan(3600), CTime(kBeforeChange), nullptr);
    }
    void TearDown() override
    {
        UseRealWallClock();
        if (m_hadZone)
            setenv("TZ", m_zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Gives 1 for an accepted section and 0 for a refused one.
    int Add(const Bytes& s) { return table.AddEitSection(s.data(), int(s.size())); }

    CProgramAssociationTable table;

private:
    std::string m_zone;
    bool m_hadZone = false;
};

} // namespace

TEST_F(EventTableTest, EventsAcrossTheDaylightChangeKeepTheirUtcTimes)
{
    // Half an hour after the change, so the local time is 03:30. It also lies 5400 seconds after
    // the window's start, beyond its 3600, and the event is still kept.
    const int64_t late = Utc(2026, 3, 29, 1, 30);
    ASSERT_EQ(Add(Eit(0x50, 28106, 0, 0, 0,
                      {{1, kBeforeChange - 600, 1800, ShortEvent("Prima", "sottotitolo")},
                       {2, late, 3600, ShortEvent("Dopo", "")}})),
              1);
    TZQEvent first, second, none;
    ASSERT_TRUE(table.GetNextEvent(&first, 28106));
    ASSERT_TRUE(table.GetNextEvent(&second, 28106));
    EXPECT_FALSE(table.GetNextEvent(&none, 28106));
    EXPECT_EQ(first.tStart.GetTime(), kBeforeChange - 600);
    EXPECT_EQ(first.tEnd.GetTime(), kBeforeChange + 1200);
    EXPECT_EQ(second.tStart.GetTime(), late);
    EXPECT_EQ(second.tStart.Format("%H:%M"), "03:30") << "local summer time";
    EXPECT_EQ(first.Text(2), "Prima");
    EXPECT_EQ(first.Text(3), "sottotitolo");
    EXPECT_EQ(second.Text(3), "") << "no short text leaves the text empty";
}

TEST_F(EventTableTest, CoverageCountsEachEventOnceAndItsPartInsideTheWindow)
{
    const int64_t w = kBeforeChange;
    // Only the part inside the hour from w counts. The first case gives 1200 + 600 = 1800 of 3600
    // seconds, or 50 percent. The third runs from w - 900 to w + 900, of which 900 seconds count,
    // or 25 percent. The last starts exactly where the window ends.
    struct Case {
        const char* what;
        std::vector<EitEvent> events;
        int percent;
    } cases[] = {
        {"30 of 60 minutes", {{1, w, 1200, {}}, {2, w + 2400, 600, {}}}, 50},
        {"an event spanning the window", {{1, w - 3600, 3 * 3600, {}}}, 100},
        {"the part after the start of an earlier event", {{1, w - 900, 1800, {}}}, 25},
        {"an event after the window", {{1, w + 3600, 600, {}}}, 0},
    };
    for (const Case& c : cases) {
        table.PrepareRequest(28106, CTimeSpan(3600), CTime(w), nullptr);
        ASSERT_EQ(Add(Eit(0x4E, 28106, 0, 1, 1, c.events)), 1) << c.what;
        // The repeated section is accepted again but must not count twice; otherwise the first
        // case would reach 100 percent instead of 50.
        ASSERT_EQ(Add(Eit(0x4E, 28106, 0, 1, 1, c.events)), 1) << c.what;
        EXPECT_EQ(table.CoveragePercent(), c.percent) << c.what;
        EXPECT_EQ(table.Events().size(), c.events.size()) << c.what << ": a repeat is kept once";
    }
}

TEST_F(EventTableTest, SectionsOfOtherServicesTablesOrBrokenLengthsAddNothing)
{
    const std::vector<EitEvent> events{{1, kBeforeChange, 600, ShortEvent("x", "y")}};
    Bytes badDescriptor = Eit(0x50, 28106, 0, 0, 0, events);
    // After the 14 header bytes (3 + 11), byte 11 of the first event is the low byte of its
    // descriptor loop length.
    badDescriptor[3 + 11 + 11] += 1; // the event's descriptor loop runs past the section
    // The old CRC is replaced with one that fits the changed bytes, so the section can be refused
    // only for its length.
    badDescriptor.resize(badDescriptor.size() - 4);
    AppendCrc(badDescriptor);
    Bytes badCrc = Eit(0x50, 28106, 0, 0, 0, events);
    // One flipped bit under the old CRC makes the checksum fail.
    badCrc[20] ^= 1;
    const Bytes whole = Eit(0x50, 28106, 0, 0, 0, events);
    // A length of 0 stands for all the bytes; only the last case passes a shorter one.
    struct Case {
        const char* what;
        Bytes bytes;
        size_t length;
    } cases[] = {
        {"another service", Eit(0x50, 2, 0, 0, 0, events), 0},
        {"not an event table", Eit(0x70, 28106, 0, 0, 0, events), 0},
        {"below the event tables", Eit(0x4D, 28106, 0, 0, 0, events), 0},
        {"descriptor past the section", badDescriptor, 0},
        {"bad CRC", badCrc, 0},
        {"buffer shorter than the section", whole, whole.size() - 1},
    };
    for (const Case& c : cases) {
        size_t length = c.length ? c.length : c.bytes.size();
        EXPECT_EQ(table.AddEitSection(c.bytes.data(), int(length)), 0) << c.what;
        EXPECT_TRUE(table.Events().empty()) << c.what;
    }
    // The same events are accepted once nothing is wrong with the section, so the refusals above
    // come from the faults alone.
    EXPECT_EQ(Add(whole), 1);
}

TEST_F(EventTableTest, EveryEventTableOfThisOrAnotherStreamGivesItsEvents)
{
    // These are the edges of the accepted range; 0x4D and 0x70, just outside it, are refused in
    // the test above.
    for (BYTE tableId : {0x4E, 0x4F, 0x50, 0x5F, 0x60, 0x6F}) {
        table.PrepareRequest(28106, CTimeSpan(3600), CTime(kBeforeChange), nullptr);
        ASSERT_EQ(Add(Eit(tableId, 28106, 0, 0, 0, {{7, kBeforeChange, 600, ShortEvent("Tg", "")}})), 1)
            << int(tableId);
        TZQEvent event;
        ASSERT_TRUE(table.GetNextEvent(&event, 28106)) << int(tableId);
        EXPECT_EQ(event.Text(2), "Tg") << int(tableId);
    }
}

TEST_F(EventTableTest, DescriptorsGiveTextsAndFlags)
{
    Bytes descriptors = ShortEvent(
        "Film\x8A"
        "Serale",
        "");
    // The three parts carry the same numbers, so the joined text follows the order of the
    // descriptors.
    for (const char* part : {"Uno ", "due ", "tre"})
        Append(descriptors, ExtendedEvent(0, 2, part));
    Append(descriptors, Component(1, 0x03));
    Append(descriptors, Component(2, 0x03));
    // 0xB1 yields the black-and-white flag and 0xB3 the live flag. The true given to the event
    // below yields the scrambled one.
    Append(descriptors, Descriptor(0x54, {0xB1, 0x00, 0xB3, 0x00}));
    ASSERT_EQ(Add(Eit(0x50, 28106, 0, 0, 0, {{9, kBeforeChange, 600, descriptors, true}})), 1);
    TZQEvent event;
    ASSERT_TRUE(table.GetNextEvent(&event, 28106));
    EXPECT_EQ(event.Text(2), "Film Serale");
    EXPECT_EQ(event.Text(4), "Uno due tre");
    EXPECT_EQ(event.dwFlags, EVENT_FLAG_WIDE_SCREEN | EVENT_FLAG_STEREO | EVENT_FLAG_BLACK_AND_WHITE | EVENT_FLAG_LIVE |
                                 EVENT_FLAG_SCRAMBLED);

    // The same type means different things by content: 0x05 sets nothing for content 1 but
    // multichannel for content 2. For content 4 the range ends at 0x7F. This local name hides the
    // builder function, which is why the call below is written dvbsi::Component.
    struct Component {
        int content, type;
        uint32_t flag;
    } components[] = {{1, 0x02, EVENT_FLAG_WIDE_SCREEN},     {1, 0x05, 0},
                      {1, 0x10, EVENT_FLAG_WIDE_SCREEN},     {2, 0x05, EVENT_FLAG_MULTICHANNEL},
                      {4, 0x7F, EVENT_FLAG_MULTICHANNEL},    {4, 0x80, 0},
                      {2, 0x41, EVENT_FLAG_HARD_OF_HEARING}, {2, 0x01, 0}};
    unsigned id = 100;
    for (const Component& c : components) {
        // Emptying the table makes the next event read the one from this case.
        table.PrepareRequest(28106, CTimeSpan(3600), CTime(kBeforeChange), nullptr);
        ASSERT_EQ(Add(Eit(0x50, 28106, 0, 0, 0, {{id++, kBeforeChange, 60, dvbsi::Component(c.content, c.type)}})), 1);
        TZQEvent e;
        ASSERT_TRUE(table.GetNextEvent(&e, 28106));
        EXPECT_EQ(e.dwFlags, c.flag) << c.content << "/" << c.type;
    }
}

TEST_F(EventTableTest, TheFirstSectionNumberCountsThreeHourSegmentsFromUtcMidnight)
{
    int first = -1;
    // kBeforeChange is midnight UTC, and each three-hour segment has eight section numbers. At
    // 07:59 two segments have passed, giving 2 x 8 = 16. Counted from Rome's midnight, 09:59 local
    // time would give 24.
    table.PrepareRequest(1, CTimeSpan(3600), CTime(kBeforeChange + 7 * 3600 + 59 * 60), &first);
    EXPECT_EQ(first, 16);
    // Still in the first segment by UTC, though Rome's clocks already show 04:00.
    table.PrepareRequest(1, CTimeSpan(3600), CTime(kBeforeChange + 2 * 3600), &first);
    EXPECT_EQ(first, 0);
}

TEST_F(EventTableTest, SortingOrdersByStart)
{
    // The ids follow the start times but arrive as 3, 1, 2, so after sorting each id must equal
    // its index plus one.
    ASSERT_EQ(
        Add(Eit(0x50, 28106, 0, 0, 0,
                {{3, kBeforeChange + 200, 60, {}}, {1, kBeforeChange, 60, {}}, {2, kBeforeChange + 100, 60, {}}})),
        1);
    table.SortEvents();
    ASSERT_EQ(table.Events().size(), 3u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(table.Events()[i]->eventId, i + 1);
}
