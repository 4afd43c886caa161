// The scheduled recordings on the stepped wall clock in Rome's time zone:
// the repeat steps across the changes of daylight saving time, the file
// read back by configparser, the order, overlaps and gaps of the list, the
// time-stamped file names and the parsing of typed dates.
#include "tvrecorder/ExtRecCtrl.h"

#include "tests/support/ConfigTestFixture.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestSupport.h"

#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

using namespace tev::test;

namespace {

// Checks the list of scheduled recordings with the clock held at a chosen moment and the zone
// fixed to Rome, so that the expected dates depend on neither the machine nor the day. Tests build
// entries by hand or write the list's file as text, then look at the list itself or at what a
// Python script parses from the file. The list reads the file when it is built and writes it when
// it is destroyed, so dropping it and asking again plays a restart. A test with a file of its own
// must drop the list before writing, or the list's saving would overwrite the text.
CTime Local(int year, int month, int day, int hour, int minute) { return CTime(year, month, day, hour, minute, 0); }

// The entry comes from new. Once inserted it is left to the list; a test that never inserts its
// entry has to delete it itself.
struct_ExtendedRecordList* Entry(const CTime& start, const CTime& end, int32_t repeat = REPEAT_ONCE,
                                 std::string file = "")
{
    auto* entry = new struct_ExtendedRecordList;
    entry->pStartTime = start;
    entry->pEndTime = end;
    entry->nRepeat = repeat;
    entry->pszTitle = "Telegiornale";
    entry->pszFileName = std::move(file);
    return entry;
}

class ScheduledRecordingsTest : public InstalledProgramTest {
protected:
    // The base sets up first, and the clock stands still before any test asks for the list, since
    // reading the file compares the stored times with the present.
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        // Saturday 30 March 2024, 12:00 in Rome; summer time begins the next night.
        UseManualWallClock(Local(2024, 3, 30, 12, 0).GetTime());
    }
    void TearDown() override
    {
        // The list goes first because its destruction still writes the file, which needs the
        // installed folder that the base class takes down last.
        list.reset();
        UseRealWallClock();
        InstalledProgramTest::TearDown();
    }
    // Builds the list on first use and after each reset, so a test decides when the file is read.
    // Pointers to entries taken before a reset must not be used after it.
    CExtRecCtrl& List()
    {
        if (!list)
            list = std::make_unique<CExtRecCtrl>();
        return *list;
    }
    // Asking for the path builds the list when there is none, and that alone makes the file. Tests
    // therefore take the path first and drop the list afterwards.
    std::string FilePath() { return List().RecEventFile(); }
    // The file as configparser reads it.
    std::map<std::string, std::string> FileValues(const std::string& path)
    {
        // The script prints one "section.key=value" line per value. The split is at the first
        // equals sign, so "REC_EVENTS0.SY=2024" gives the key REC_EVENTS0.SY, and a value with an
        // equals sign in it stays whole. Lines without one are passed over.
        const auto read = RunPythonScript("tvrecorder/read_rec_events.py", {path});
        EXPECT_EQ(read.exitCode, 0) << read.output;
        std::map<std::string, std::string> values;
        std::istringstream lines(read.output);
        for (std::string line; std::getline(lines, line);)
            if (const auto eq = line.find('='); eq != std::string::npos)
                values[line.substr(0, eq)] = line.substr(eq + 1);
        return values;
    }
    std::vector<std::string> FileNames()
    {
        std::vector<std::string> names;
        // GetNext hands out the entry at p and moves p on; p turns null behind the last entry,
        // which ends the loop.
        for (POSITION p = List().Entries().GetHeadPosition(); p;)
            names.push_back(std::filesystem::path(List().Entries().GetNext(p)->pszFileName).filename().string());
        return names;
    }

    // Members are built in this order and destroyed in reverse: the zone holds before SetUp
    // converts its first local time, the sink exists before the scope that refers to it, and the
    // list is gone before all of them.
    ScopedTimeZone zone{"Europe/Rome"};
    HeadlessUiSink sink;
    UiSinkScope sinkScope{sink};
    std::unique_ptr<CExtRecCtrl> list;
};

TEST_F(ScheduledRecordingsTest, RepeatsKeepTheirClockTimeAcrossDaylightSavingAndMonthsKeepTheirDayOrTheLast)
{
    struct Case {
        const char* what;
        CTime from;
        int32_t repeat;
        CTime to;
    };
    // The daily rows show why a step cannot add 86400 seconds. From 30 March 20:15 (19:15 UTC) to
    // 31 March 20:15 (18:15 UTC) is 23 hours, so a fixed day would land on 21:15; in October the
    // step is 25 hours and a fixed day would land on 19:15. The row of 2100 guards the century
    // rule: divisible by 100 but not by 400, that year has no 29 February.
    const Case cases[] = {
        {"daily into summer time", Local(2024, 3, 30, 20, 15), REPEAT_DAILY, Local(2024, 3, 31, 20, 15)},
        {"daily into winter time", Local(2024, 10, 26, 20, 15), REPEAT_DAILY, Local(2024, 10, 27, 20, 15)},
        {"weekly over the change", Local(2024, 3, 25, 20, 15), REPEAT_WEEKLY, Local(2024, 4, 1, 20, 15)},
        {"weekdays: Friday to Monday", Local(2024, 3, 29, 20, 15), REPEAT_WEEKDAYS, Local(2024, 4, 1, 20, 15)},
        {"weekdays: Saturday to Monday", Local(2024, 3, 30, 20, 15), REPEAT_WEEKDAYS, Local(2024, 4, 1, 20, 15)},
        {"weekdays: Sunday to Monday", Local(2024, 3, 31, 20, 15), REPEAT_WEEKDAYS, Local(2024, 4, 1, 20, 15)},
        {"weekdays: Wednesday to Thursday", Local(2024, 3, 27, 20, 15), REPEAT_WEEKDAYS, Local(2024, 3, 28, 20, 15)},
        {"monthly into the next year", Local(2024, 12, 15, 9, 30), REPEAT_MONTHLY, Local(2025, 1, 15, 9, 30)},
        {"monthly to a leap February's last day", Local(2024, 1, 31, 9, 30), REPEAT_MONTHLY, Local(2024, 2, 29, 9, 30)},
        {"monthly to April's last day", Local(2024, 3, 31, 9, 30), REPEAT_MONTHLY, Local(2024, 4, 30, 9, 30)},
        {"monthly to a common February's last day", Local(2023, 1, 31, 9, 30), REPEAT_MONTHLY,
         Local(2023, 2, 28, 9, 30)},
        {"monthly to February of a century", Local(2100, 1, 30, 9, 30), REPEAT_MONTHLY, Local(2100, 2, 28, 9, 30)},
        {"monthly over the change", Local(2024, 3, 15, 20, 15), REPEAT_MONTHLY, Local(2024, 4, 15, 20, 15)},
        {"once does not move", Local(2024, 3, 15, 20, 15), REPEAT_ONCE, Local(2024, 3, 15, 20, 15)},
    };
    // The times are compared as text, so a failure prints readable local dates instead of seconds.
    for (const Case& c : cases)
        EXPECT_EQ(NextRepeatTime(c.from, c.repeat).Format("%Y-%m-%d %H:%M"), c.to.Format("%Y-%m-%d %H:%M")) << c.what;
}

TEST_F(ScheduledRecordingsTest, TheFileIsMadeAtStartWrittenAtTheEndAndReadBackByAnotherProgram)
{
    const std::string path = FilePath();
    EXPECT_TRUE(std::filesystem::exists(path)) << "made empty at start";
    EXPECT_EQ(std::filesystem::path(path).filename(), kRecEventFileName);
    EXPECT_EQ(std::filesystem::path(path).parent_path().filename(), "MediaCenter");
    EXPECT_EQ(List().GetFirstEntry(), nullptr);
    // Destroying the list saves it; even an empty list leaves a section with its count.
    list.reset();
    EXPECT_EQ(FileValues(path), (std::map<std::string, std::string>{{"REC_EVENTS.EntrySize", "0"}}));

    auto* entry = Entry(Local(2024, 3, 31, 20, 15), Local(2024, 3, 31, 21, 0), REPEAT_DAILY, "/tv/News.MPG");
    // The file holds the key in decimal, 16777219 for this value, which is why the check below
    // goes through to_string.
    entry->nChannelKey = 0x01000003;
    entry->dwFlags = RECF_TIMESHIFT;
    std::snprintf(entry->szChannelName, sizeof entry->szChannelName, "Rai 1");
    List().InsertEntry(entry);
    auto* other = Entry(Local(2024, 4, 2, 8, 0), Local(2024, 4, 2, 9, 0));
    other->pszVideoDevice = "Scheda TV";
    List().InsertEntry(other);
    list.reset();
    const auto values = FileValues(path);
    EXPECT_EQ(values.at("REC_EVENTS.EntrySize"), "2");
    EXPECT_EQ(values.at("REC_EVENTS0.SY"), "2024");
    EXPECT_EQ(values.at("REC_EVENTS0.SM"), "3");
    EXPECT_EQ(values.at("REC_EVENTS0.SD"), "31");
    EXPECT_EQ(values.at("REC_EVENTS0.Sh"), "20");
    EXPECT_EQ(values.at("REC_EVENTS0.Smin"), "15");
    EXPECT_EQ(values.at("REC_EVENTS0.Eh"), "21");
    EXPECT_EQ(values.at("REC_EVENTS0.CHN"), std::to_string(0x01000003));
    EXPECT_EQ(values.at("REC_EVENTS0.CON"), "1");
    EXPECT_EQ(values.at("REC_EVENTS0.flag"), "1") << "written as flag";
    EXPECT_EQ(values.at("REC_EVENTS0.FNAME"), "/tv/News.MPG");
    EXPECT_EQ(values.at("REC_EVENTS0.CHANNELNAME"), "Rai 1");
    // Counted instead of read with at(), which would throw for a key that is absent.
    EXPECT_EQ(values.count("REC_EVENTS0.CAPTUREDEVICEVIDEO"), 0u) << "no key for a missing device";
    EXPECT_EQ(values.at("REC_EVENTS1.CAPTUREDEVICEVIDEO"), "Scheda TV");
    EXPECT_EQ(values.count("REC_EVENTS1.CAPTUREDEVICEAUDIO"), 0u);

    // This builds a new list from the file. The entry starts after the held clock's 30 March
    // 12:00, so the daily repeat is not moved on while reading and the stored start comes back
    // unchanged.
    const struct_ExtendedRecordList* read = List().GetFirstEntry();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->dwFlags, RECF_TIMESHIFT) << "read as Flag";
    EXPECT_EQ(read->nChannelKey, 0x01000003);
    EXPECT_STREQ(read->szChannelName, "Rai 1");
    EXPECT_EQ(*read->pStartTime, Local(2024, 3, 31, 20, 15));
    EXPECT_TRUE(read->pszVideoDevice.empty());
    EXPECT_EQ(List().Entries().GetTail()->pszVideoDevice, "Scheda TV");

    // A shorter list leaves nothing of the longer one in the file; the same
    // list saved again leaves the file in place.
    List().RemoveEntry(List().Entries().GetTail());
    list.reset();
    const auto shorter = FileValues(path);
    EXPECT_EQ(shorter.at("REC_EVENTS.EntrySize"), "1");
    // The prefix ends in a dot, so it matches the keys of section 1 and not those of a section 10.
    EXPECT_EQ(std::count_if(shorter.begin(), shorter.end(),
                            [](const auto& value) { return value.first.rfind("REC_EVENTS1.", 0) == 0; }),
              0);
    // A file replaced by a newly written one has another inode number, so an equal number before
    // and after shows that the saving did not swap the file.
    const auto inode = [&] {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t saved = inode();
    List();
    list.reset();
    EXPECT_EQ(inode(), saved);
}

TEST_F(ScheduledRecordingsTest, ACountTheFileDoesNotHoldReadsTheSectionsThereAre)
{
    const std::string path = FilePath();
    list.reset();
    // Writes two complete sections, for 1 and 2 April from 20:00 to 21:00, whatever count is
    // claimed. Both lie after the held clock, so neither is dropped as past.
    const auto writeFile = [&](const char* entrySize) {
        std::string text = std::string("[REC_EVENTS]\nEntrySize=") + entrySize + "\n";
        for (int i = 0; i < 2; ++i)
            text += "[REC_EVENTS" + std::to_string(i) + "]\nSY=2024\nSM=4\nSD=" + std::to_string(i + 1) +
                    "\nSh=20\nSmin=0\nEY=2024\nEM=4\nED=" + std::to_string(i + 1) + "\nEh=21\nEmin=0\nTITLE=T" +
                    std::to_string(i) + "\n";
        WriteFileText(path, text);
    };
    // A negative count, a huge one and one slightly too large all end with the sections that
    // exist.
    for (const char* size : {"-1", "50000", "7"}) {
        SCOPED_TRACE(size);
        writeFile(size);
        EXPECT_EQ(List().Entries().GetCount(), 2) << "only the two sections present";
        // Dropped before the next file is written, because the saving would otherwise replace that
        // text.
        list.reset();
    }
    writeFile("1");
    EXPECT_EQ(List().Entries().GetCount(), 1) << "a count below the sections reads that many";
}

TEST_F(ScheduledRecordingsTest, PastSingleRecordingsGoAndRepeatingOnesMoveOnWithANewStampInTheirName)
{
    const std::string path = FilePath();
    list.reset();
    // Both entries date from Thursday 28 March 20:15 while the clock stands at Saturday noon.
    // CON=0 is the single recording and goes. CON=1 steps daily: the 29th at 20:15 is still past,
    // the 30th at 20:15 is ahead, so it stops there.
    WriteFileText(path,
                  "[REC_EVENTS]\nEntrySize=2\n"
                  "[REC_EVENTS0]\nSY=2024\nSM=3\nSD=28\nSh=20\nSmin=15\nEY=2024\nEM=3\nED=28\nEh=21\nEmin=0\n"
                  "CON=0\nFNAME=/tv/Once28-03-2024_20ore15-00.MPG\n"
                  "[REC_EVENTS1]\nSY=2024\nSM=3\nSD=28\nSh=20\nSmin=15\nEY=2024\nEM=3\nED=28\nEh=21\nEmin=0\n"
                  "CON=1\nFNAME=/tv/News28-03-2024_20ore15-00.MPG\n");
    ASSERT_EQ(List().Entries().GetCount(), 1) << "the single recording of Thursday is gone";
    const struct_ExtendedRecordList* daily = List().GetFirstEntry();
    EXPECT_EQ(*daily->pStartTime, Local(2024, 3, 30, 20, 15)) << "the first occurrence not before now";
    EXPECT_EQ(*daily->pEndTime, Local(2024, 3, 30, 21, 0));
    EXPECT_EQ(daily->pszFileName, "/tv/News30-03-2024_20ore15-00.MPG") << "the old stamp replaced";

    // Recorded: it moves to Sunday, still at 20:15 though the clocks went forward.
    UseManualWallClock(Local(2024, 3, 30, 21, 1).GetTime());
    // Copied before the call, since the call moves the entry on and changes the very times that
    // identify the finished recording.
    const CTime start = *daily->pStartTime, end = *daily->pEndTime;
    List().OnRecordingDone(&start, &end);
    ASSERT_EQ(List().Entries().GetCount(), 1);
    EXPECT_EQ(List().GetFirstEntry()->pStartTime->Format("%d %H:%M"), "31 20:15");
    EXPECT_EQ(FileNames(), std::vector<std::string>{"News31-03-2024_20ore15-00.MPG"});
}

TEST_F(ScheduledRecordingsTest, ATakenNameCountsOnInTheStampPastNine)
{
    const auto folder = m_dir.Path() / "tv";
    std::filesystem::create_directories(folder);
    const std::string base = (folder / "News").string();
    // The first name and nine numbered ones are files already.
    WriteFileText(base + "31-03-2024_20ore15-00.MPG", "");
    // With the unnumbered-looking "-00" above, the names up to "-09" are taken, so the next free
    // one needs a second digit.
    for (int c = 1; c <= 9; ++c)
        WriteFileText(base + "31-03-2024_20ore15-0" + std::to_string(c) + ".MPG", "");
    auto* entry = Entry(Local(2024, 3, 31, 20, 15), Local(2024, 3, 31, 21, 0), REPEAT_ONCE, base + ".MPG");
    List().MakeEntryFileName(entry, nullptr);
    // The counter fills two places: after 09 comes 10, not 010.
    EXPECT_EQ(std::filesystem::path(entry->pszFileName).filename(), "News31-03-2024_20ore15-10.MPG");
    // No file "-10" exists on disk; the entry alone now holds that name, and the next one has to
    // become "-11".
    List().InsertEntry(entry);
    // An entry of the list takes a name too.
    auto* second = Entry(Local(2024, 3, 31, 20, 15), Local(2024, 3, 31, 21, 0), REPEAT_ONCE, base + ".MPG");
    List().MakeEntryFileName(second, nullptr);
    EXPECT_EQ(std::filesystem::path(second->pszFileName).filename(), "News31-03-2024_20ore15-11.MPG");
    // Never inserted, so it is freed here, unlike the entry above.
    delete second;
    // A name without an extension takes the stamp at its end.
    auto* plain = Entry(Local(2024, 4, 1, 8, 0), Local(2024, 4, 1, 9, 0), REPEAT_ONCE, base);
    List().MakeEntryFileName(plain, nullptr);
    EXPECT_EQ(std::filesystem::path(plain->pszFileName).filename(), "News01-04-2024_08ore00-00");
    delete plain;
}

TEST_F(ScheduledRecordingsTest, TheListKeepsStartOrderAndTellsOverlapsFromRecordingsThatTouch)
{
    auto* nine = Entry(Local(2024, 4, 1, 20, 0), Local(2024, 4, 1, 21, 0));
    auto* ten = Entry(Local(2024, 4, 1, 21, 0), Local(2024, 4, 1, 22, 0));
    // InsertEntry returns the position the entry was given, counted from zero.
    EXPECT_EQ(List().InsertEntry(nine), 0);
    EXPECT_EQ(List().InsertEntry(ten), 1) << "after all: the former count";
    // An entry already in the list is not counted as overlapping itself, and the shared instant
    // 21:00 belongs to one recording only.
    EXPECT_FALSE(List().IsOverlapping(ten)) << "one ends as the other starts";
    EXPECT_FALSE(List().IsOverlapping(nine));
    auto* early = Entry(Local(2024, 4, 1, 18, 0), Local(2024, 4, 1, 19, 0));
    EXPECT_EQ(List().InsertEntry(early), 0) << "before every end: the head";
    // Left out of the list and only asked about: 21:00 to 21:30 lies within the recording from
    // 21:00 to 22:00.
    auto* inside = Entry(Local(2024, 4, 1, 21, 0), Local(2024, 4, 1, 21, 30));
    EXPECT_TRUE(List().IsOverlapping(inside));
    EXPECT_TRUE(List().IsTimeScheduled(Local(2024, 4, 1, 20, 30), Local(2024, 4, 1, 20, 40)));
    // 19:00 to 20:00 fills exactly the gap between two entries and touches both without
    // overlapping.
    EXPECT_FALSE(List().IsTimeScheduled(Local(2024, 4, 1, 19, 0), Local(2024, 4, 1, 20, 0)));
    delete inside;

    // A later entry with an equal start goes before the earlier one.
    auto* first = Entry(Local(2024, 4, 2, 8, 0), Local(2024, 4, 2, 9, 0));
    auto* second = Entry(Local(2024, 4, 2, 8, 0), Local(2024, 4, 2, 8, 30));
    List().InsertEntry(first);
    // Three entries of 1 April come before, so the first of the equal pair stood at 3; the second
    // takes that place and pushes it to 4, the position its removal returns below.
    EXPECT_EQ(List().InsertEntry(second), 3);
    EXPECT_EQ(List().FindEntry(*first), first);
    EXPECT_EQ(List().RemoveEntry(first), 4);
    EXPECT_EQ(List().RemoveEntry(first), -1) << "no longer in the list";
}

TEST_F(ScheduledRecordingsTest, RecordingsOfEqualStartKeepTheFileOrderAndTheOthersGoByStart)
{
    const std::string path = FilePath();
    list.reset();
    std::string text = "[REC_EVENTS]\nEntrySize=3\n";
    // Reading the file keeps equal starts in file order, while InsertEntry puts a later equal
    // start in front. Loading by plain insertion in file order would give "second" before "first".
    const struct {
        int day;
        const char* title;
    } rows[] = {{3, "late"}, {2, "first"}, {2, "second"}};
    for (int i = 0; i < 3; ++i)
        text += "[REC_EVENTS" + std::to_string(i) + "]\nSY=2024\nSM=4\nSD=" + std::to_string(rows[i].day) +
                "\nSh=8\nSmin=0\nEY=2024\nEM=4\nED=" + std::to_string(rows[i].day) +
                "\nEh=9\nEmin=0\nTITLE=" + rows[i].title + "\n";
    WriteFileText(path, text);
    std::vector<std::string> titles;
    for (POSITION p = List().Entries().GetHeadPosition(); p;)
        titles.push_back(List().Entries().GetNext(p)->pszTitle);
    EXPECT_EQ(titles, (std::vector<std::string>{"first", "second", "late"}));
}

TEST_F(ScheduledRecordingsTest, TheGapWarningComesBelowTwoHoursBetweenTheFirstTwoRecordings)
{
    // One second under two hours warns, exactly two hours does not.
    for (const int gapSeconds : {7199, 7200}) {
        SCOPED_TRACE(gapSeconds);
        // The sink outlives the pass, so boxes of the pass before must not be counted.
        sink.Clear();
        CExtRecCtrl& l = List();
        const CTime end = Local(2024, 4, 1, 21, 0);
        l.InsertEntry(Entry(Local(2024, 4, 1, 20, 0), end));
        l.InsertEntry(Entry(CTime(end.GetTime() + gapSeconds), CTime(end.GetTime() + gapSeconds + 3600)));
        l.CheckRecordingGap();
        EXPECT_EQ(sink.Events(UiEventKind::Box).size(), gapSeconds < 7200 ? 1u : 0u);
        // The same list serves both passes; left full, its first two recordings would still be
        // those of the first pass.
        while (l.GetFirstEntry())
            l.RemoveEntry(l.GetFirstEntry());
    }
}

TEST_F(ScheduledRecordingsTest, TypedDatesAndTimesOutOfRangeAreRefused)
{
    struct Case {
        const char* date;
        const char* time;
        bool valid;
    };
    // The first two rows are accepted limits. Midnight of 1.1.1970 in Rome is 23:00 UTC of the day
    // before, a negative count of seconds, and still has to be accepted. The others break one
    // thing each: the year, a day of 0, month 13, hour 24, minute 60, or a missing part.
    const Case cases[] = {
        {"31.12.2037", "23:59", true}, {"1.1.1970", "0:00", true},    {"31.12.2040", "12:00", false},
        {"0.1.2011", "12:00", false},  {"1.13.2011", "12:00", false}, {"1.1.2011", "24:00", false},
        {"1.1.2011", "12:60", false},  {"1.1", "12:00", false},       {"1.1.2011", "12", false},
    };
    for (const Case& c : cases) {
        const auto parsed = CExtRecCtrl::ParseDateTime(c.date, c.time);
        EXPECT_EQ(parsed.has_value(), c.valid) << c.date << " " << c.time;
    }
    EXPECT_EQ(CExtRecCtrl::ParseDateTime("31.3.2024", "20:15")->Format("%Y-%m-%d %H:%M:%S"), "2024-03-31 20:15:00");
}

TEST_F(ScheduledRecordingsTest, ATitleBecomesOneFileNameInsideTheRecordingFolder)
{
    struct Case {
        const char* title;
        std::string name;
    };
    // Separators are dropped and the rest is joined, so "../../etc/passwd" keeps its four dots in
    // front of "etcpasswd". A title that is just "." or ".." names a folder and becomes empty.
    const Case cases[] = {
        {"Telegiornale", "Telegiornale"},
        {"../../etc/passwd", "....etcpasswd"},
        {"a/b\\c", "abc"},
        {"..", ""},
        {".", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleAsFileName(c.title), c.name) << c.title;
    EXPECT_EQ(TitleAsFileName(std::string(300, 'x')).size(), 255u);
    // The length is given explicitly, as a plain literal would end at the zero character and never
    // bring it to the function.
    EXPECT_EQ(TitleAsFileName(std::string("a\0b", 3)), "ab");
}

} // namespace
