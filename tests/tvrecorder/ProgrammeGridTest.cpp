/*
 * Checks the programme grid at three levels: element lists laid out without a window, a real
 * window fed from a guide, and the painter and time helpers on their own. The model tests build
 * bands by hand, add programmes, run a layout and compare indexes and rectangles in the element
 * vector. The window tests insert events into a guide, rebuild its channel index, open the host
 * window, pump messages and then drive the panel by notifications and commands. The layout mode
 * sits in the global SaveSampleBase, so it is reset before a grid test and set again where the
 * aligned layout is wanted. Grid elements refer to events by plain pointer, so the events must
 * outlive the grid that shows them.
 */
#include "GuideFolderTest.h"
#include "InstalledSkin.h"
#include "OpenPopupMenu.h"
#include "ProgrammeGridHost.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListEvents.h"
#include "WindowScreenshot.h"
#include "tvcapture/ProgrammeGuideEvent.h"
#include "shell/LocalTimeTexts.h"
#include "core/IniFileReader.h"
#include "tvrecorder/EPGDrawing.h"
#include "tvrecorder/EPGProgrammDlg.h"
#include "tvrecorder/EPGProgrammGridTimes.h"
#include "tvrecorder/ProgrammeGuideData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Elements of one band as FillDay builds them: the first cell heads the band.
struct BandFixture {
    // Owns the events. Growing the vector moves the unique_ptrs but not the events themselves, so
    // pointers handed out earlier stay valid.
    std::vector<std::unique_ptr<TZQEvent>> events;

    // Makes an event from start and end in seconds and returns a borrowed pointer, which also
    // serves as the event's identity in the comparisons.
    TZQEvent* Event(int64_t start, int64_t end)
    {
        auto event = std::make_unique<TZQEvent>();
        event->tStart = CTime(start);
        event->tEnd = CTime(end);
        events.push_back(std::move(event));
        return events.back().get();
    }
};

// Appends one band: a caption, then one empty cell per channel. nFirst and nLast are indexes into
// the whole vector and are written to the first cell. On an empty vector with 2 channels the
// caption is element 0, the cells are 1 and 2, and element 1 gets nFirst 1 and nLast 2. channels
// must be at least 1, or elements[first] lies past the end.
void AddBand(std::vector<SUB_ELEMENT>& elements, int band, int channels, int height, int64_t start, int64_t end)
{
    SUB_ELEMENT caption;
    caption.nType = EPG_ELEMENT_CAPTION;
    caption.nBand = band;
    elements.push_back(caption);
    // Taken after the caption is pushed, so it is the index of the first cell and not of the
    // caption.
    const int first = int(elements.size());
    for (int c = 0; c < channels; ++c) {
        // nType is left at its default, which the tests below count on being
        // EPG_ELEMENT_PROGRAMME. pEvent stays unset until a programme fills the cell.
        SUB_ELEMENT cell;
        cell.nChannel = c;
        cell.nBand = band;
        cell.rc = RECT{c * kEpgColumnWidth, 0, (c + 1) * kEpgColumnWidth, height};
        cell.tBandStart = start;
        cell.tBandEnd = end;
        cell.nBandHeight = height;
        elements.push_back(cell);
    }
    // Written through the index after the loop: the last index is known only now, and a reference
    // taken before the loop could dangle once push_back reallocates.
    elements[size_t(first)].nFirst = first;
    elements[size_t(first)].nLast = int(elements.size()) - 1;
}

// Base of the tests that need a day and events. Its members live until after the test body, so a
// grid local to a test is gone before the events it points to.
class ProgrammeGridTest : public GuideFolderTest {
protected:
    void SetUp() override
    {
        GuideFolderTest::SetUp();
        // The flags are global and some tests switch them to aligned, so without this reset the
        // mode would depend on which test ran before.
        SaveSampleBase.RepresentingFlags = 0;
        day = GuideDayTimes::Of(kNow, 0);
    }
    // Turns a clock time of the test day into seconds. On this day 12 * 3600 seconds after
    // midnight would read 13:00, because the hour from 02:00 is skipped, so the plain sum goes
    // through Corrected together with the midnight it was counted from. Hour 24 is accepted and
    // means the next midnight.
    int64_t At(int hour, int minute) const
    {
        return GuideDayTimes::Corrected(day.midnight, day.midnight + hour * 3600 + minute * 60);
    }

    // Two channels in the bands 16:00 and 20:00, 600 pixels each.
    void AddAfternoonAndEvening(CEPGProgrammDlg& grid) const
    {
        // Resulting indexes on an empty grid: caption 0, cells 1 and 2, caption 3, cells 4 and 5.
        // Tests that check indexes start from these.
        AddBand(grid.Elements(), 0, 2, 600, At(16, 0), At(20, 0));
        AddBand(grid.Elements(), 1, 2, 600, At(20, 0), At(24, 0));
    }

    GuideDayTimes day;
    BandFixture fixture;
};

TEST_F(ProgrammeGridTest, TheDayOfTheSummerTimeChangeRunsFromItsMidnightAndItsBandsKeepTheClock)
{
    // The clock stands at 12:00 on the day summer time began (02:00 became 03:00).
    const auto local = [](int64_t t) {
        // Gives day of the month and hour in the local time zone, so the expectations below hold
        // only where summer time begins on that 29th.
        const time_t at = time_t(t);
        tm out{};
        localtime_r(&at, &out);
        return std::make_pair(out.tm_mday, out.tm_hour);
    };
    EXPECT_EQ(local(day.midnight), std::make_pair(29, 0));
    EXPECT_EQ(local(day.start), std::make_pair(29, 5));
    EXPECT_EQ(local(day.end), std::make_pair(30, 5));
    // Band starts in seconds by the clock from midnight. Band(offsets, i) pairs entry i with the
    // next one, so index 2 is 12:00 to 16:00. Index 5 has no following entry and takes its end
    // from the day.
    const std::vector<int64_t> offsets = {5 * 3600, 8 * 3600, 12 * 3600, 16 * 3600, 20 * 3600, 24 * 3600};
    const auto [noon, four] = day.Band(offsets, 2);
    EXPECT_EQ(local(noon), std::make_pair(29, 12));
    EXPECT_EQ(local(four), std::make_pair(29, 16));
    EXPECT_EQ(local(day.Band(offsets, 5).second), std::make_pair(30, 5)) << "the last band ends at the next 05:00";
}

TEST_F(ProgrammeGridTest, StackedBoxesShareTheBandAndTallOnesKeepTheirHeight)
{
    struct Case {
        std::vector<int> heights;
        int band;
        std::vector<std::pair<int, int>> boxes;
    };
    // In the first case an even share of 900 would be 300 each, but the 400 box needs more. It
    // keeps 400 and the other two split the remaining 500 into 250 each. In the other cases no box
    // exceeds its share, so the band is divided evenly: 600 for one box, 300 each for two.
    const Case cases[] = {
        {{100, 100, 400}, 900, {{0, 250}, {250, 500}, {500, 900}}},
        {{50}, 600, {{0, 600}}},
        {{100, 100}, 600, {{0, 300}, {300, 600}}},
    };
    for (const Case& c : cases) {
        // A new grid for each case, so the band starts at element 0 and no boxes are left from the
        // case before.
        CEPGProgrammDlg grid(nullptr, nullptr);
        AddBand(grid.Elements(), 0, 1, c.band, At(20, 0), At(24, 0));
        // Starts ten minutes apart keep the boxes in the order of the heights. The first programme
        // fills the empty cell and later ones add elements behind it.
        for (size_t i = 0; i < c.heights.size(); ++i)
            ASSERT_TRUE(
                grid.AddProgramme(0, fixture.Event(At(20, int(i) * 10), At(20, int(i) * 10 + 10)), c.heights[i]));
        grid.LayoutStacked();
        std::vector<std::pair<int, int>> boxes;
        // The caption has no event and is skipped, so the list holds programme boxes from top to
        // bottom.
        for (const SUB_ELEMENT& e : grid.Elements())
            if (e.pEvent)
                boxes.emplace_back(e.rc.top, e.rc.bottom);
        EXPECT_EQ(boxes, c.boxes) << c.heights.size() << " programmes in " << c.band;
    }
}

TEST_F(ProgrammeGridTest, AlignedProgrammesOfOneHalfHourStartAtOneHeight)
{
    SaveSampleBase.RepresentingFlags = EPG_REPRESENT_ALIGNED;
    CEPGProgrammDlg grid(nullptr, nullptr);
    AddBand(grid.Elements(), 0, 2, 600, At(20, 0), At(24, 0));
    // The first three programmes start within the half hour from 20:00, two in channel 0 and one
    // in channel 1. The 21:00 one falls in a later slot and shows where the first slot ends.
    TZQEvent* eight = fixture.Event(At(20, 0), At(20, 10));
    TZQEvent* tenPast = fixture.Event(At(20, 10), At(20, 40));
    TZQEvent* quarterPast = fixture.Event(At(20, 15), At(21, 0));
    TZQEvent* nine = fixture.Event(At(21, 0), At(22, 0));
    ASSERT_TRUE(grid.AddProgramme(0, eight, 80));
    ASSERT_TRUE(grid.AddProgramme(0, tenPast, 90));
    ASSERT_TRUE(grid.AddProgramme(1, quarterPast, 120));
    ASSERT_TRUE(grid.AddProgramme(0, nine, 70));
    grid.LayoutAligned(day.start);
    // Keyed by event because adding programmes shifts element indexes. Reading an absent event
    // would silently give a rectangle of zeros.
    std::map<TZQEvent*, RECT> boxes;
    for (const SUB_ELEMENT& e : grid.Elements())
        if (e.pEvent)
            boxes[e.pEvent] = e.rc;
    EXPECT_EQ(boxes[eight].top, boxes[quarterPast].top);
    EXPECT_EQ(boxes[tenPast].top, boxes[eight].bottom) << "directly below the 20:00 one";
    // A box followed by another in the same slot keeps its asked height. Here 0 to 80 is followed
    // by 80 to 170.
    EXPECT_EQ(boxes[eight].bottom - boxes[eight].top, 80);
    // The slot of 20:00 is as tall as its taller channel: 80 + 90 against 120.
    EXPECT_EQ(boxes[nine].top, 170);
    EXPECT_EQ(boxes[tenPast].bottom, 170);
    // Asked for 70 but ends at 600: as the last box of its channel it takes what is left of the
    // band, 430 pixels from 170.
    EXPECT_EQ(boxes[nine].bottom, 600);
    EXPECT_EQ(boxes[quarterPast].bottom, 600) << "the channel's last box runs to the band's foot";
}

TEST_F(ProgrammeGridTest, ProgrammesJoinTheirBandInStartOrderAndOutsideOnesAreLeftOut)
{
    CEPGProgrammDlg grid(nullptr, nullptr);
    AddAfternoonAndEvening(grid);
    // Added before the 20:00 programme on purpose, so the order in the list has to come from the
    // start time and not from the order of the calls.
    TZQEvent* late = fixture.Event(At(21, 0), At(22, 0));
    TZQEvent* early = fixture.Event(At(20, 0), At(21, 0));
    TZQEvent* afternoon = fixture.Event(At(17, 0), At(18, 0));
    EXPECT_TRUE(grid.AddProgramme(1, late, 70));
    EXPECT_TRUE(grid.AddProgramme(1, early, 70));
    EXPECT_TRUE(grid.AddProgramme(0, afternoon, 70));
    TZQEvent* evening = fixture.Event(At(18, 0), At(19, 0));
    EXPECT_TRUE(grid.AddProgramme(0, evening, 70));
    // AddProgramme reports true here too, so its result does not tell whether a programme became
    // visible. The list compared below does.
    EXPECT_TRUE(grid.AddProgramme(0, fixture.Event(At(3, 0), At(4, 0)), 70)) << "outside every band: not shown";
    // Band and channel are packed into one number, band * 10 + channel: 11 is band 1, channel 1.
    // Cells without a programme stay in the list with a null event.
    std::vector<std::pair<int, TZQEvent*>> order;
    for (const SUB_ELEMENT& e : grid.Elements())
        if (e.nType == EPG_ELEMENT_PROGRAMME)
            order.emplace_back(e.nBand * 10 + e.nChannel, e.pEvent);
    const std::vector<std::pair<int, TZQEvent*>> expected = {{0, afternoon}, {0, evening}, {1, nullptr},
                                                             {10, nullptr},  {11, early},  {11, late}};
    EXPECT_EQ(order, expected);
    // The second band's head moved one place on with the programme inserted before it.
    const auto& elements = grid.Elements();
    // The list is now caption 0, afternoon 1, evening 2, empty cell 3, caption 4, empty cell 5,
    // early 6, late 7. An insertion in band 0 therefore has to shift both bounds of band 1, while
    // band 0 itself runs from 1 to 3.
    EXPECT_EQ(elements[5].nFirst, 5);
    EXPECT_EQ(elements[5].nLast, 7);
    EXPECT_EQ(elements[1].nLast, 3);
}

TEST_F(ProgrammeGridTest, ProgrammesAddedTogetherLandWhereAddingThemOneByOnePutsThem)
{
    // Two grids with the same start: one takes the programmes singly and is the reference for the
    // batch call on the other.
    CEPGProgrammDlg one(nullptr, nullptr), together(nullptr, nullptr);
    for (CEPGProgrammDlg* grid : {&one, &together}) {
        // A date element in front moves the bands one place on, so code that assumed the first
        // caption at index 0 would show up here.
        SUB_ELEMENT date;
        date.nType = EPG_ELEMENT_DATE;
        grid->Elements().push_back(date);
        AddBand(grid->Elements(), 0, 3, 600, At(16, 0), At(20, 0));
        AddBand(grid->Elements(), 1, 3, 600, At(20, 0), At(24, 0));
    }
    // Out of order, two starting together, one before a band's first, one
    // outside every band, a column the day does not have, no programme.
    const std::vector<CEPGProgrammDlg::GridProgramme> programmes = {
        {0, fixture.Event(At(21, 0), At(22, 0)), 71},  {0, fixture.Event(At(20, 0), At(21, 0)), 72},
        {2, fixture.Event(At(17, 0), At(18, 0)), 73},  {2, fixture.Event(At(17, 0), At(17, 30)), 74},
        {2, fixture.Event(At(16, 0), At(17, 0)), 75},  {1, fixture.Event(At(3, 0), At(4, 0)), 76},
        {5, fixture.Event(At(18, 0), At(19, 0)), 77},  {0, nullptr, 78},
        {1, fixture.Event(At(23, 30), At(24, 0)), 79}, {0, fixture.Event(At(19, 0), At(20, 0)), 80},
    };
    // The first few already in the grid: the rest join them.
    for (size_t i = 0; i < 3; ++i) {
        // Both grids get these singly, so the batch below meets cells that are already filled as
        // well as empty ones.
        one.AddProgramme(programmes[i].nColumn, programmes[i].event, programmes[i].nHeight);
        together.AddProgramme(programmes[i].nColumn, programmes[i].event, programmes[i].nHeight);
    }
    for (size_t i = 3; i < programmes.size(); ++i)
        one.AddProgramme(programmes[i].nColumn, programmes[i].event, programmes[i].nHeight);
    // The remaining seven go in with one call. Among them is a 17:00 programme in column 2, where
    // another 17:00 one already stands, so the order of equal starts is compared too.
    together.AddProgrammes({programmes.begin() + 3, programmes.end()});
    // Writes the elements as text for one comparison. The heights differ from programme to
    // programme, which is what tells the two 17:00 programmes apart: their start times are equal.
    const auto describe = [](CEPGProgrammDlg& grid) {
        std::ostringstream out;
        for (const SUB_ELEMENT& e : grid.Elements())
            out << e.nType << "/" << e.nBand << "/" << e.nChannel << " " << e.nHeight << " " << e.nFirst << "-"
                << e.nLast << " " << (e.pEvent ? e.pEvent->tStart.GetTime() : 0) << "\n";
        return out.str();
    };
    EXPECT_EQ(describe(together), describe(one));
    // One date, two bands of a caption and three cells, and three extra elements make 12. Of the
    // ten programmes, the one outside the bands, the one for column 5 and the null one add
    // nothing.
    EXPECT_EQ(together.Elements().size(), 1 + 2 * (1 + 3) + 3u) << "seven programmes: four fill cells, three follow";
}

TEST_F(ProgrammeGridTest, SwappingColumnsKeepsEveryProgrammeInItsBandAndSwapsTheTable)
{
    CEPGProgrammDlg grid(nullptr, nullptr);
    // The channel table runs parallel to the columns: entry 0 describes column 0. SwapChannels has
    // to exchange both, or names and programmes would no longer match.
    grid.Channels() = {{"Uno", 0x01000001, 0}, {"Due", 0x01000002, 0}};
    AddAfternoonAndEvening(grid);
    TZQEvent* a = fixture.Event(At(17, 0), At(18, 0));
    TZQEvent* b = fixture.Event(At(20, 30), At(21, 0));
    TZQEvent* c = fixture.Event(At(21, 0), At(22, 0));
    grid.AddProgramme(0, a, 70);
    grid.AddProgramme(0, b, 70);
    grid.AddProgramme(1, c, 70);
    // Band 0 has a programme in one column only, band 1 in both, so the swap is checked for a move
    // into an empty column and for a true exchange.
    grid.SwapChannels(0, 1);
    EXPECT_EQ(grid.Channels()[0].strName, "Due");
    EXPECT_EQ(grid.Channels()[1].nKey, 0x01000001);
    std::map<TZQEvent*, std::pair<int, int>> where; // band, column
    std::map<TZQEvent*, LONG> left;
    for (const SUB_ELEMENT& e : grid.Elements())
        if (e.pEvent) {
            where[e.pEvent] = {e.nBand, e.nChannel};
            left[e.pEvent] = e.rc.left;
        }
    EXPECT_EQ(where[a], std::make_pair(0, 1));
    EXPECT_EQ(where[b], std::make_pair(1, 1));
    EXPECT_EQ(where[c], std::make_pair(1, 0));
    // The rectangle has to follow the column number: column 0 starts at 0 and column 1 at
    // kEpgColumnWidth.
    EXPECT_EQ(left[c], 0);
    EXPECT_EQ(left[a], kEpgColumnWidth);
    // Each band's head is again its first cell, and column 0 comes first.
    for (const SUB_ELEMENT& e : grid.Elements()) {
        // Picks out band heads: elements whose nFirst is their own index. After a swap the bounds
        // must sit on the new first cell and no longer on the old one.
        if (e.nFirst >= 0 && &e == &grid.Elements()[size_t(e.nFirst)]) {
            EXPECT_EQ(e.nChannel, 0);
        }
    }
    // There are two columns, so index 2 is out of range and the call must leave table and cells
    // alone.
    grid.SwapChannels(1, 2);
    EXPECT_EQ(grid.Channels()[0].strName, "Due") << "no column 2: nothing changes";
}

TEST_F(ProgrammeGridTest, TheChannelTableIsReconciledAndWrittenWithNegativeKeysThatReadBack)
{
    const std::string path = CEPGProgrammDlg::ChannelTablePath();
    {
        // The inner scope closes the stream, so the text is on disk before the grid reads it. The
        // decimal keys 16777217 to 16777219 are 0x01000001 to 0x01000003.
        std::ofstream file(path);
        file << "[Base]\nNumOfEntries=4\n"
             << "[Entry0]\nName=Gone\nDWID=16777217\n"
             << "[Entry1]\nName=Kept\nDWID=16777218\n"
             << "[Entry2]\nName=\nDWID=16777219\n"
             << "[Entry3]\nName=Zero\nDWID=0\n";
    }
    {
        // The table is loaded on construction. The scope ends the grid's life before the file is
        // examined, so the rewritten table is complete by then.
        CEPGProgrammDlg grid(nullptr, nullptr);
        ASSERT_EQ(grid.Channels().size(), 2u) << "the entry without name and the one with key 0 are dropped";
        // The list of keys decides what stays: 0x01000001 ("Gone") is not in it and goes,
        // 0x01000002 keeps its name and place, and the new key is appended.
        grid.ReconcileChannels({0x01000002, int32_t(0xFD000003)});
        ASSERT_EQ(grid.Channels().size(), 2u);
        EXPECT_EQ(grid.Channels()[0].strName, "Kept");
        EXPECT_EQ(grid.Channels()[1].strName, "...") << "no channel store: the name stays to be looked up";
        EXPECT_EQ(grid.Channels()[1].nKey, int32_t(0xFD000003));
    }
    // An independent reader of the rewritten file.
    char command[1024];
    // Prints the entry count, the first name, the second key masked to 32 bits and the same key as
    // written. 0xFD000003 is 4244635651 unsigned, and less 2^32 that is -50331645, so the line
    // shows both the bits and the signed spelling.
    std::snprintf(command, sizeof command,
                  "python3 -c \"import configparser,sys; c=configparser.ConfigParser(); c.optionxform=str; "
                  "c.read(sys.argv[1]); print(c['Base']['NumOfEntries'], c['Entry0']['Name'], "
                  "int(c['Entry1']['DWID']) & 0xFFFFFFFF, c['Entry1']['DWID'])\" '%s'",
                  path.c_str());
    FILE* pipe = popen(command, "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    // fgets returns null when the script printed nothing, for instance because a section or key
    // was absent.
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    EXPECT_STREQ(line, "2 Kept 4244635651 -50331645\n");
    // The table is first written under this name. After a successful save the temporary file must
    // be gone.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    CEPGProgrammDlg reread(nullptr, nullptr);
    ASSERT_EQ(reread.Channels().size(), 2u);
    EXPECT_EQ(reread.Channels()[1].nKey, int32_t(0xFD000003)) << "read back as a signed 32-bit value";
}

TEST_F(ProgrammeGridTest, AFailedWriteKeepsTheOldChannelTable)
{
    const std::string path = CEPGProgrammDlg::ChannelTablePath();
    {
        std::ofstream file(path);
        file << "[Base]\nNumOfEntries=1\n[Entry0]\nName=Kept\nDWID=16777218\n";
    }
    // The new file cannot be made: a folder stands in its place.
    std::filesystem::create_directories(path + ".new/blocker");
    {
        CEPGProgrammDlg grid(nullptr, nullptr);
        // Without this change a save that did work would write the same entry again and the test
        // could not tell. With the table emptied, finding "Kept" afterwards means the old file was
        // not replaced.
        grid.Channels().clear();
    }
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("Name=Kept"), std::string::npos);
}

TEST_F(ProgrammeGridTest, FindNeighbourMovesAcrossColumnsAndBands)
{
    CEPGProgrammDlg grid(nullptr, nullptr);
    AddAfternoonAndEvening(grid);
    // Column 0 has two programmes in the first band and one in the second. Column 1 has two in the
    // first band, with times that differ from those of column 0.
    TZQEvent* a1 = fixture.Event(At(16, 0), At(17, 0));
    TZQEvent* a2 = fixture.Event(At(18, 0), At(19, 0));
    TZQEvent* b1 = fixture.Event(At(16, 0), At(18, 30));
    TZQEvent* b2 = fixture.Event(At(18, 30), At(19, 0));
    TZQEvent* a3 = fixture.Event(At(20, 0), At(21, 0));
    for (auto [column, event] : {std::pair{0, a1}, {0, a2}, {1, b1}, {1, b2}, {0, a3}})
        grid.AddProgramme(column, event, 100);
    // Neighbours are found by rectangle, so the layout must run first. Two boxes of 100 in a band
    // of 600 become 300 each.
    grid.LayoutStacked();
    // Looks the element up by event pointer. It gives -1 for an event that is not in the grid, and
    // the helper below does not check for that, so pass it only events that were added.
    const auto index = [&](TZQEvent* event) {
        for (size_t i = 0; i < grid.Elements().size(); ++i)
            if (grid.Elements()[i].pEvent == event)
                return int(i);
        return -1;
    };
    // Starts from the box of an event and returns the event found in the given direction. A
    // negative index, meaning no neighbour, becomes nullptr.
    const auto from = [&](TZQEvent* event, int direction) {
        const SUB_ELEMENT& e = grid.Elements()[size_t(index(event))];
        const int found = grid.FindNeighbour(e.nChannel, e.nBand, e.rc, direction);
        return found < 0 ? nullptr : grid.Elements()[size_t(found)].pEvent;
    };
    // Stacked: a1 0-300, a2 300-600; b1 0-300, b2 300-600.
    EXPECT_EQ(from(a2, EPG_DIRECTION_RIGHT), b2);
    EXPECT_EQ(from(a1, EPG_DIRECTION_DOWN), a2);
    EXPECT_EQ(from(a2, EPG_DIRECTION_DOWN), a3) << "the first programme of the next band";
    EXPECT_EQ(from(a3, EPG_DIRECTION_UP), a2) << "the lowest of the band above";
    EXPECT_EQ(from(a1, EPG_DIRECTION_LEFT), nullptr) << "column 0 has no left neighbour";
    EXPECT_EQ(from(a3, EPG_DIRECTION_DOWN), nullptr) << "the last band";
}

// Adds what a real panel needs: the skin on disk, the control classes and a guide that the window
// reads its programmes from.
class ProgrammeGridWindowTest : public ProgrammeGridTest {
protected:
    void SetUp() override
    {
        ProgrammeGridTest::SetUp();
        InstalledSkin::LinkSkin(tev::test::SourceDir() + "/resources/skin", m_dir.Path() / "prog/Bitmaps");
        RegisterSkinnedControlClasses();
        // The guide keeps working with the host it is given, which is why host is declared before
        // it and destroyed after it.
        guide = std::make_unique<CZQEPG>(&host);
    }
    void TearDown() override
    {
        // The guide goes before the base class cleans up. Left to the member's destructor it would
        // live on until after TearDown.
        guide.reset();
        ProgrammeGridTest::TearDown();
    }
    // Puts one programme into the guide under a channel name and key. Call RebuildChannelIndex
    // after the last insert and before opening the window. The ASSERT leaves only this helper: it
    // marks the test as failed, but the test body goes on.
    void Insert(const char* channel, int key, int64_t start, int minutes, const char* title)
    {
        auto entry = std::make_unique<EventListEntry>();
        entry->pEvent->tStart = CTime(start);
        entry->pEvent->tEnd = CTime(start + minutes * 60);
        entry->pEvent->Text(EVENT_TEXT_TITLE) = title;
        entry->pEvent->Text(EVENT_TEXT_SHORT_DESCRIPTION) = "Una storia della sera, raccontata per chi guarda.";
        ASSERT_TRUE(guide->InsertEvent(channel, key, entry, -1));
    }
    NoStoreHost host;
    std::unique_ptr<CZQEPG> guide;
};

TEST_F(ProgrammeGridWindowTest, TheGridShowsTheDaysProgrammesInTheirColumns)
{
    SaveSampleBase.RepresentingFlags = EPG_REPRESENT_ALIGNED;
    // The clock stands at 12:00: "Adesso" shows the 12:00 band.
    Insert("Uno", 0x01000001, At(12, 0), 60, "Notiziario");
    Insert("Uno", 0x01000001, At(13, 0), 90, "Film del pomeriggio");
    Insert("Due", 0x01000002, At(12, 15), 45, "Quiz");
    Insert("Tre", 0x01000003, At(12, 30), 30, "Cucina");
    Insert("Tre", 0x01000003, At(20, 30), 30, "Sera");
    // Five more channels, which start five minutes apart from 12:00 to 12:20. With eight columns
    // the grid is wide enough to be scrolled sideways further down.
    const char* more[] = {"Quattro", "Cinque", "Sei", "Sette", "Otto"};
    for (int i = 0; i < 5; ++i)
        Insert(more[i], 0x01000004 + i, At(12, 5 * i), 50, "Rubrica");
    guide->RebuildChannelIndex();
    GridHost window(guide.get());
    PumpWindowMessages();
    CEPGProgrammDlg* panel = window.panel.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ChannelCount(), 8);
    ASSERT_EQ(panel->Channels().size(), 8u);
    SaveWindowScreenshot(window.GetSafeHwnd(), "programme-grid");
    // Where the model puts the 12:00 programme of channel 0, the screen shows a programme box:
    // its frame colour at the box's left edge, the highlighted face inside (the grid starts on it).
    int first = -1;
    // Titles identify the programmes, because element indexes depend on how the day was filled.
    for (size_t i = 0; i < panel->Elements().size(); ++i)
        if (panel->Elements()[i].pEvent && panel->Elements()[i].pEvent->Text(EVENT_TEXT_TITLE) == "Notiziario")
            first = int(i);
    ASSERT_GE(first, 0);
    EXPECT_EQ(panel->Highlight(), first) << "the first visible programme is highlighted";
    TreeElement* row = nullptr;
    // Not every cell has a row handle, so this walks back from the programme to the nearest
    // element that has one. It relies on such an element existing: the unsigned index has no lower
    // stop.
    for (size_t i = size_t(first); !row; --i)
        row = panel->Elements()[i].hRow;
    RECT rowRect{};
    panel->Grid()->GetItemRect(row, &rowRect, 0);
    const SUB_ELEMENT& box = panel->Elements()[size_t(first)];
    const RECT items = panel->Grid()->ItemArea();
    // A box's rectangle is relative to its band's row, so the screen point is the item area, plus
    // the row's top, plus the box's own offset. One pixel in from the left hits the frame, and
    // three more reach the face.
    POINT inside{items.left + box.rc.left + 1, items.top + rowRect.top + box.rc.top + 40};
    ::ClientToScreen(panel->Grid()->GetSafeHwnd(), &inside);
    const ScreenImage& screen = ComposeScreen();
    EXPECT_EQ(screen.ColorAt(inside.x, inside.y), RGB(110, 124, 150)) << "the box's frame";
    EXPECT_EQ(screen.ColorAt(inside.x + 3, inside.y), RGB(70, 120, 200)) << "the highlighted face";

    // The mouse onto the 12:15 programme: the old box and the new one are drawn, nothing else.
    int quiz = -1;
    for (size_t i = 0; i < panel->Elements().size(); ++i)
        if (panel->Elements()[i].pEvent && panel->Elements()[i].pEvent->Text(EVENT_TEXT_TITLE) == "Quiz")
            quiz = int(i);
    ASSERT_GE(quiz, 0);
    const SUB_ELEMENT& quizBox = panel->Elements()[size_t(quiz)];
    POINT over{items.left + quizBox.rc.left + 20, items.top + rowRect.top + quizBox.rc.top + 20};
    ::ClientToScreen(panel->Grid()->GetSafeHwnd(), &over);
    // Read just before the notification, so the difference counts this one mouse move: one draw to
    // take the highlight off the old box and one to put it on the new.
    int draws = panel->ProgrammeDrawCount();
    panel->OnGridNotify(TLN_QUERY_CURSOR, reinterpret_cast<LPARAM>(&over));
    EXPECT_EQ(panel->ProgrammeDrawCount() - draws, 2);
    EXPECT_EQ(panel->Highlight(), quiz);
    draws = panel->ProgrammeDrawCount();
    panel->OnGridNotify(TLN_QUERY_CURSOR, reinterpret_cast<LPARAM>(&over));
    EXPECT_EQ(panel->ProgrammeDrawCount(), draws) << "already highlighted: nothing drawn";
    // Over the band's caption row there is no programme: the highlight stays.
    size_t head = size_t(first);
    // Goes back to the element that holds the row of this band. The caption is the element
    // directly before it.
    while (!panel->Elements()[head].hRow)
        --head;
    const SUB_ELEMENT& caption = panel->Elements()[head - 1];
    ASSERT_EQ(caption.nType, EPG_ELEMENT_CAPTION);
    RECT captionRect{};
    panel->Grid()->GetItemRect(caption.hRow, &captionRect, 0);
    // The middle of the caption's row, so that rounding or a border cannot put the point on a
    // programme.
    POINT onCaption{items.left + 20, items.top + (captionRect.top + captionRect.bottom) / 2};
    ::ClientToScreen(panel->Grid()->GetSafeHwnd(), &onCaption);
    panel->OnGridNotify(TLN_QUERY_CURSOR, reinterpret_cast<LPARAM>(&onCaption));
    EXPECT_EQ(panel->Highlight(), quiz);
    EXPECT_EQ(panel->ProgrammeDrawCount(), draws) << "nothing drawn over the caption";
    // The keys move on from there: Down stays in the column, Left goes back to channel 0.
    EXPECT_TRUE(panel->MoveHighlight(EPG_DIRECTION_LEFT));
    // The highlight was on the 12:15 programme of channel 1. Its left neighbour is the 12:00 one,
    // where the grid began.
    EXPECT_EQ(panel->Highlight(), first);
    EXPECT_FALSE(panel->MoveHighlight(EPG_DIRECTION_LEFT)) << "column 0: the remote leaves the grid";

    // Choosing the third channel of the table in the list scrolls the grid to its column.
    CZQ_ZQTLCBaseListbox* list = panel->ChannelList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 8);
    CZQ_ZQTLCViewItem* third = nullptr;
    // Searches by key and not by position, so the check does not depend on the order of the list.
    // The key is available only on the derived item type, hence the cast.
    for (int i = 0; i < list->GetCount(); ++i)
        if (auto* item = dynamic_cast<CZQ_ZQTLCViewItemEx*>(list->GetItemAt(i)); item && item->Key() == 0x01000003)
            third = item;
    ASSERT_NE(third, nullptr);
    list->SelectAndNotify(third->m_handle, true, false);
    PumpWindowMessages();
    // The third channel is column 2, so its left edge lies two column widths in.
    EXPECT_EQ(panel->Grid()->GetScrollPosition().x, 2 * kEpgColumnWidth);
    // Back to the left edge, because the menu points below are computed as if column 0 were at the
    // start of the item area. The vertical position is kept, so rowRect stays valid.
    panel->Grid()->SetScrollPosition(POINT{0, panel->Grid()->GetScrollPosition().y}, 1);
    PumpWindowMessages();

    // The channel menu of a right click: by column, with or without the programme entries.
    const auto menuAt = [&](POINT client, std::string* firstText) {
        // The notification carries screen coordinates, so the client point is converted before it
        // is sent.
        TLCNotifyInfo info;
        info.point = client;
        ::ClientToScreen(panel->Grid()->GetSafeHwnd(), &info.point);
        tev::test::OpenPopupMenu menu;
        // Runs while the menu is tracked: the text of the first entry can be read only as long as
        // the menu exists.
        menu.whileOpen = [&] {
            char text[128] = {};
            GetMenuString(GetTrackedPopupMenu(), 0, text, sizeof text, MF_BYPOSITION);
            if (firstText)
                *firstText = text;
        };
        menu.Open([&] { panel->OnGridNotify(TLN_RBUTTONUP, reinterpret_cast<LPARAM>(&info)); });
        return menu.commands;
    };
    // A height inside the 12:00 box. The first two calls use it with different columns, so only
    // the column decides which move entries appear.
    const int boxY = items.top + rowRect.top + box.rc.top + 20;
    std::string menuFirst;
    EXPECT_EQ(menuAt(POINT{items.left + 20, boxY}, &menuFirst),
              (std::vector<int>{ID_EPG_SHOW_CHANNEL, 0, ID_EPG_RECORD_PROGRAMME, ID_EPG_PROGRAMME_INFO, 0,
                                ID_EPG_UPDATE_CHANNELS, ID_EPG_MOVE_CHANNEL_RIGHT}))
        << "the first column cannot move left";
    EXPECT_EQ(menuFirst, "Mostra ...");
    EXPECT_EQ(menuAt(POINT{items.left + 2 * kEpgColumnWidth + 20, boxY}, nullptr),
              (std::vector<int>{ID_EPG_SHOW_CHANNEL, 0, ID_EPG_RECORD_PROGRAMME, ID_EPG_PROGRAMME_INFO, 0,
                                ID_EPG_UPDATE_CHANNELS, ID_EPG_MOVE_CHANNEL_LEFT, ID_EPG_MOVE_CHANNEL_RIGHT}))
        << "a middle column moves both ways";
    // Ten pixels above the item area is the column header, and the x offset picks column 1, a
    // middle column that can move both ways.
    EXPECT_EQ(menuAt(POINT{items.left + kEpgColumnWidth + 20, items.top - 10}, nullptr),
              (std::vector<int>{ID_EPG_SHOW_CHANNEL, 0, ID_EPG_UPDATE_CHANNELS, ID_EPG_MOVE_CHANNEL_LEFT,
                                ID_EPG_MOVE_CHANNEL_RIGHT}))
        << "on the header: the column's entries without the programme's";

    // The painter with the panel's skin: each line of a box shows what it says.
    HDC screenDc = ::GetDC(panel->Grid()->GetSafeHwnd());
    // Paints one event into a bitmap of its own and returns the pixels row by row, so two events
    // can be compared without the window's contents playing a part.
    const auto paint = [&](const TZQEvent& event) {
        HDC memory = CreateCompatibleDC(screenDc);
        HBITMAP bitmap = CreateCompatibleBitmap(screenDc, kEpgColumnWidth, 200);
        HGDIOBJ old = SelectObject(memory, bitmap);
        panel->PaintProgramItem(memory, EPG_ITEM_NORMAL, RECT{0, 0, kEpgColumnWidth, 200}, &event, false);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < kEpgColumnWidth; ++x)
                pixels.push_back(GetPixel(memory, x, y));
        // The bitmap must be out of the device context before it is deleted: GDI does not delete
        // an object that is still selected.
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        return pixels;
    };
    // A copy, so the changes below do not touch the event the grid is showing. Each variant alters
    // one field, and a difference in pixels must then come from the line that prints it.
    TZQEvent shown = *panel->Elements()[size_t(first)].pEvent;
    const auto plain = paint(shown);
    TZQEvent longer = shown;
    // The start is unchanged, so the header with its start time stays the same and only the
    // duration can differ.
    longer.tEnd = CTime(shown.tEnd.GetTime() + 3600);
    EXPECT_NE(paint(longer), plain) << "the duration line";
    TZQEvent untitled = shown;
    untitled.Text(EVENT_TEXT_TITLE).clear();
    EXPECT_NE(paint(untitled), plain) << "the header line";
    TZQEvent described = shown;
    // Text 6 is the first part of the details line, as the test of the box's texts further down
    // shows.
    described.Text(6) = "Attualita";
    EXPECT_NE(paint(described), plain) << "the details line";
    ::ReleaseDC(panel->Grid()->GetSafeHwnd(), screenDc);
}

TEST_F(ProgrammeGridWindowTest, ChoosingAnHourBringsItsFirstProgrammesToTheTop)
{
    SaveSampleBase.RepresentingFlags = EPG_REPRESENT_ALIGNED;
    // The 05:00 band holds two programmes after 06:00; the later bands keep
    // the grid long enough to scroll.
    Insert("Uno", 0x01000001, At(6, 30), 30, "Mattina");
    Insert("Due", 0x01000002, At(7, 0), 60, "Buongiorno");
    for (int hour : {12, 16, 20})
        for (int minute : {0, 30}) {
            Insert("Uno", 0x01000001, At(hour, minute), 30, "Rubrica");
            Insert("Due", 0x01000002, At(hour, minute), 30, "Rubrica");
        }
    guide->RebuildChannelIndex();
    GridHost window(guide.get());
    PumpWindowMessages();
    CEPGProgrammDlg* panel = window.panel.get();
    ASSERT_NE(panel, nullptr);
    CWnd* times = panel->GetDlgItem(IDC_EPG_DAY_TIMES);
    ASSERT_NE(times, nullptr);
    // Entry 1 is 06:00 ("Adesso" first, then 06:00, 12:00, 18:00, 20:00).
    times->SendMessage(CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL does not make the combo box send CBN_SELCHANGE, so the command a user's choice
    // would cause is sent by hand.
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPG_DAY_TIMES, CBN_SELCHANGE), LPARAM(times->GetSafeHwnd()));
    PumpWindowMessages();
    // Looked up after the choice has been handled. The result points into the element vector and
    // is good only until the grid is filled again.
    const auto element = [&](const char* title) -> const SUB_ELEMENT* {
        for (const SUB_ELEMENT& e : panel->Elements())
            if (e.pEvent && e.pEvent->Text(EVENT_TEXT_TITLE) == title)
                return &e;
        return nullptr;
    };
    const SUB_ELEMENT* morning = element("Mattina");
    const SUB_ELEMENT* later = element("Buongiorno");
    ASSERT_TRUE(morning && later);
    // The band's programmes lie in a row below its caption's row.
    const SUB_ELEMENT* programmes = nullptr;
    const SUB_ELEMENT* caption = nullptr;
    // Walks back from the 06:30 programme. The first element met with a row is the band's
    // programme row, and the caption ends the search. The programme itself may be that first
    // element.
    for (const SUB_ELEMENT* e = morning; !caption; --e)
        if (e->nType == EPG_ELEMENT_CAPTION)
            caption = e;
        else if (e->hRow && !programmes)
            programmes = e;
    ASSERT_TRUE(programmes && caption->hRow);
    RECT rowRect{}, captionRect{};
    panel->Grid()->GetItemRect(programmes->hRow, &rowRect, 0);
    panel->Grid()->GetItemRect(caption->hRow, &captionRect, 0);
    // If both tops were equal, a mean could not be told from a single top. With tops 0 and 100 and
    // a caption 20 high, the mean is 50 and the row's top has to be at -30, within one pixel.
    ASSERT_GT(later->rc.top, morning->rc.top) << "07:00 lies below 06:30";
    // The grid scrolls past the caption by the mean height of each column's
    // first programme from 06:00 on.
    EXPECT_NEAR(rowRect.top + (morning->rc.top + later->rc.top) / 2.0, captionRect.bottom - captionRect.top, 1.0);
}

TEST_F(ProgrammeGridWindowTest, ChoosingADayFillsItKeepsTheChannelAndTheColumnsAndTellsTheGuide)
{
    SaveSampleBase.RepresentingFlags = EPG_REPRESENT_ALIGNED;
    const char* names[] = {"Uno", "Due", "Tre", "Quattro", "Cinque", "Sei", "Sette", "Otto"};
    for (int i = 0; i < 8; ++i) {
        Insert(names[i], 0x01000001 + i, At(12, 0), 60, "Oggi");
        // The same clock time a day later: 86400 seconds are added and then corrected, so a change
        // of the clock between the two noons would not move the programme.
        Insert(names[i], 0x01000001 + i, GuideDayTimes::Corrected(At(12, 0), At(12, 0) + 86400), 60, "Domani");
    }
    guide->RebuildChannelIndex();
    GridHost window(guide.get());
    PumpWindowMessages();
    CEPGProgrammDlg* panel = window.panel.get();
    ASSERT_NE(panel, nullptr);
    // Two days come from the inserted events, today and tomorrow, and the day box must offer the
    // same number.
    ASSERT_EQ(panel->DayCount(), 2);
    CZQ_ZQTLCBaseListbox* list = panel->ChannelList();
    CWnd* days = panel->GetDlgItem(IDC_EPG_DAYS);
    ASSERT_TRUE(list && days);
    ASSERT_EQ(days->SendMessage(CB_GETCOUNT, 0, 0), 2);
    // The third channel chosen in the list, then the columns scrolled by hand.
    CZQ_ZQTLCViewItem* chosen = list->GetItemAt(2);
    ASSERT_NE(chosen, nullptr);
    list->SelectAndNotify(chosen->m_handle, true, false);
    PumpWindowMessages();
    // The chosen channel is column 2, but the grid is moved to column 1. The two differ on
    // purpose: after the day changes, an offset of two columns would mean the grid had scrolled to
    // the chosen channel again.
    panel->Grid()->SetScrollPosition(POINT{kEpgColumnWidth, panel->Grid()->GetScrollPosition().y}, 1);
    days->SendMessage(CB_SETCURSEL, 1, 0);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPG_DAYS, CBN_SELCHANGE), LPARAM(days->GetSafeHwnd()));
    PumpWindowMessages();
    // The panel reports the chosen day to its host window, counted from 0 for today.
    EXPECT_EQ(window.selectedDay, 1);
    // Programmes are counted by title, and whatever is not "Oggi" counts as tomorrow's. Eight of
    // one and none of the other shows that the old day was removed and not merely added to.
    int today = 0, tomorrow = 0;
    for (const SUB_ELEMENT& e : panel->Elements())
        if (e.pEvent)
            ++(e.pEvent->Text(EVENT_TEXT_TITLE) == "Oggi" ? today : tomorrow);
    EXPECT_EQ(today, 0);
    EXPECT_EQ(tomorrow, 8);
    EXPECT_EQ(list->GetItemAt(2), list->GetFirstSelectedItem()) << "the chosen channel stays chosen";
    EXPECT_EQ(panel->Grid()->GetScrollPosition().x, kEpgColumnWidth) << "the columns stay where they were";
    // Back to today with the first channel chosen: it stays chosen too.
    list->SelectAndNotify(list->GetItemAt(0)->m_handle, true, false);
    // The first channel is tried as well, since index 0 is easily mistaken for "nothing chosen".
    days->SendMessage(CB_SETCURSEL, 0, 0);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPG_DAYS, CBN_SELCHANGE), LPARAM(days->GetSafeHwnd()));
    PumpWindowMessages();
    EXPECT_EQ(window.selectedDay, 0);
    EXPECT_EQ(list->GetItemAt(0), list->GetFirstSelectedItem());
}

TEST(ProgrammeGridTimes, TheTimeChoiceJumpsToItsBand)
{
    const std::vector<int> starts = {5, 8, 12, 16, 20, 24};
    // An hour belongs to the last band that starts at or before it: 18 is past 16 but before 20,
    // so band 3. A start belongs to its own band, as 12 and 20 show. Hours before the first start,
    // such as 0 and 2, give band 0 and not the band that starts at 24.
    const std::pair<int, int> cases[] = {{0, 0}, {2, 0}, {23, 4}, {12, 2}, {6, 0}, {18, 3}, {20, 4}};
    for (auto [hour, band] : cases)
        EXPECT_EQ(CEPGProgrammDlg::BandForHour(starts, hour), band) << hour;
}

// A skin rectangle is read from its "left,top,right,bottom"; a missing or
// empty key says so and leaves the rectangle as it was.
TEST(ProgrammeGridPainter, SkinRectanglesAreReadWholeOrNotAtAll)
{
    tev::test::TempDir dir;
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the reader opens it.
    std::ofstream(dir.Path() / "skin.ini") << "[initialization]\nwhole=1,2,30,40\nblank=\n";
    CZQIniFileReader reader;
    ASSERT_TRUE(reader.Open((dir.Path() / "skin.ini").c_str()));
    // Filled with a value that does not occur in the file, so a side that was not read would be
    // noticed.
    RECT r{7, 7, 7, 7};
    EXPECT_TRUE(CEPGDrawing::ReadSkinRect(&reader, "whole", &r));
    EXPECT_TRUE(r.left == 1 && r.top == 2 && r.right == 30 && r.bottom == 40);
    for (const char* key : {"blank", "missing"}) {
        RECT kept{7, 7, 7, 7};
        EXPECT_FALSE(CEPGDrawing::ReadSkinRect(&reader, key, &kept)) << key;
        // Four sides of 7 add up to 28. A rectangle that was zeroed or partly filled on failure
        // would change the sum.
        EXPECT_EQ(kept.left + kept.top + kept.right + kept.bottom, 28) << key;
    }
}

TEST(ProgrammeGridPainter, TextsOfAProgrammeBox)
{
    TZQEvent event;
    event.tStart = CTime(1774800000);
    event.tEnd = CTime(1774800000 + 45 * 60);
    EXPECT_EQ(CEPGDrawing::GetProgramHeaderText(&event), "") << "no title, no header";
    event.Text(EVENT_TEXT_TITLE) = "Telegiornale";
    // The expected time is made with the same formatter and flags, so the test does not depend on
    // the time zone or the time format of the machine.
    EXPECT_EQ(CEPGDrawing::GetProgramHeaderText(&event),
              FormatShortTime(event.tStart.GetTime(), TIME_NOSECONDS | TIME_NOTIMEMARKER) + " Telegiornale");
    // Guards the comparison above: if the formatter returned nothing, both sides would be equal
    // and still wrong.
    EXPECT_NE(CEPGDrawing::GetProgramHeaderText(&event), " Telegiornale") << "the start time comes first";
    EXPECT_EQ(CEPGDrawing::GetDurationText(&event), "Durata: 45 Min");
    event.Text(6) = "Film";
    // Text 6 comes first and is followed by a comma. Texts 8 and 9 follow, joined by a space, and
    // a missing text 8 leaves no extra space.
    event.Text(9) = "2024";
    EXPECT_EQ(CEPGDrawing::GetDetailsText(&event), "Film, 2024");
    event.Text(8) = "Italia";
    EXPECT_EQ(CEPGDrawing::GetDetailsText(&event), "Film, Italia 2024");
    std::string description(200, 'a');
    // 200 letters, a comma and 99 more make 300 characters, over the limit of 256. The text is cut
    // at the comma, which lies within the limit, and the comma itself is dropped before the dots.
    description += "," + std::string(99, 'b');
    event.Text(4) = description;
    EXPECT_EQ(CEPGDrawing::GetDescriptionText(&event), std::string(200, 'a') + "...");
    event.Text(5) = "Breve.";
    EXPECT_EQ(CEPGDrawing::GetDescriptionText(&event), "Breve.") << "the short description comes first";
    // Text 5 has to be emptied again, or it would go on hiding the long description.
    event.Text(5).clear();
    // Without a comma to cut at, the text is cut hard at 256 characters and the dots come on top
    // of that.
    event.Text(4) = std::string(300, 'c');
    EXPECT_EQ(CEPGDrawing::GetDescriptionText(&event), std::string(256, 'c') + "...");
}

} // namespace
