/*
 * Event files, either saved by a table or laid down byte by byte by WriteEventFile, go through the
 * static readers of CProgramAssociationTable, and the tests check what comes back and what is left
 * on disk. GetEvents finds its files through the catalogue, EPGtemp.ini, so a test has to save
 * through a table or call List first. GetCurrentEvents, InformationAlwaysThere and
 * ClearInformation work from the service id alone. Freshness and the choice of running events
 * depend on the manual wall clock, so times are offsets from kNow.
 */
#include "DvbSectionBuilder.h"
#include "GuideFolderTest.h"
#include "platform/mfc/File.h"
#include "platform/profile/Profile.h"
#include "platform/win32/Time.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/EventStore.h"
#include "tvcapture/ServiceInformation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace dvbsi;
namespace fs = std::filesystem;

namespace {

// The flags reach the file only from version 2 on; WriteEventFile drops them for version 1.
struct StoredEvent {
    std::string title, description;
    int64_t start, end;
    uint32_t flags;
};

// An event file written the way the store's format lays it out.
void WriteEventFile(const std::string& path, WORD version, const std::vector<StoredEvent>& events, int64_t reference)
{
    CFile file;
    // A failed assertion here leaves only this helper, so the calling test would carry on without
    // the file.
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    CArchive ar(&file, CArchive::store);
    ar << version << DWORD(events.size());
    // Field order is the format: title, description, start, end, then flags from version 2 on.
    // Nothing marks the fields, so a reader using the wrong version would take flags for the next
    // title.
    for (const StoredEvent& e : events) {
        ar << CString(e.title.c_str()) << CString(e.description.c_str()) << LONG(e.start) << LONG(e.end);
        if (version > 1)
            ar << DWORD(e.flags);
    }
    // The reference time closes the file, which is why cutting off the last bytes damages it
    // first.
    ar << LONG(reference);
    ar.Close();
}

class CollectingSink : public IServiceEventSink {
public:
    bool AddServiceEvent(std::unique_ptr<TZQEvent> event, int serviceId) override
    {
        // The event is copied because the unique_ptr frees it when this call returns.
        handed.emplace_back(serviceId, *event);
        return true;
    }
    std::vector<std::pair<int, TZQEvent>> handed;
};

class EventStoreTest : public GuideFolderTest {
protected:
    std::string Catalogue() const { return (fs::path(epg) / "EPGtemp.ini").string(); }
    // Writes the count and the keys Entry0, Entry1 and so on. Keys left from a longer earlier list
    // are not removed; only the count hides them.
    void List(const std::vector<std::string>& entries) const
    {
        const std::string catalogue = Catalogue();
        WritePrivateProfileString("Base", "NumOfEntrys", std::to_string(entries.size()).c_str(), catalogue.c_str());
        for (size_t k = 0; k < entries.size(); ++k)
            WritePrivateProfileString("Base", ("Entry" + std::to_string(k)).c_str(), entries[k].c_str(),
                                      catalogue.c_str());
    }

    // A table holding the given events of service 28106.
    void Fill(CProgramAssociationTable& table, const std::vector<EitEvent>& events)
    {
        table.PrepareRequest(28106, CTimeSpan(3600), CTime(kNow), nullptr);
        Bytes s = Eit(0x50, 28106, 0, 0, 0, events);
        // The 1 stands for an accepted section, however many events it holds.
        ASSERT_EQ(table.AddEitSection(s.data(), int(s.size())), 1);
    }
};

// Reads the catalogue with Python's configparser, so the store's own profile code does not check
// itself. Setting optionxform keeps the case of the keys, which configparser would otherwise
// lower. An error comes back in angle brackets and so shows up in the failed comparison.
std::string Ini(const std::string& path, const std::string& key)
{
    auto r = tev::test::RunCommand({tev::test::PythonInterpreter(), "-c",
                                    "import configparser,sys\nc=configparser.ConfigParser()\nc.optionxform=str\n"
                                    "c.read(sys.argv[1])\nprint(c['Base'][sys.argv[2]],end='')",
                                    path, key});
    return r.exitCode == 0 ? r.output : "<" + r.output + ">";
}

} // namespace

TEST_F(EventStoreTest, ASavedTableReadsBackInAnotherReaderAndIsListedEachTime)
{
    CProgramAssociationTable table;
    Bytes described = ShortEvent(
        "Tg1\x8A"
        "sera",
        "");
    Append(described, ExtendedEvent(0, 0, "riga\tuno\nriga due"));
    Append(described, Component(2, 3));
    Fill(table, {{1, kNow + 600, 1800, described}, {2, kNow - 300, 900, ShortEvent("Prima", "")}});
    ASSERT_TRUE(table.SaveTable(File(28106)));
    auto read = tev::test::RunPythonScript("support/zq_archive.py", {"events", File(28106)});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    char expected[512];
    // The 0x8A in the title is expected as a space, and the tab and line break in the description
    // vanish. Component(2, 3) accounts for the 64. Events stay in the order they were added, while
    // the reference is the earliest start, kNow - 300, taken from the second event.
    std::snprintf(expected, sizeof expected,
                  "version\t2\tcount\t2\nTg1 sera\trigaunoriga due\t%lld\t%lld\t64\nPrima\t\t%lld\t%lld\t0\n"
                  "reference\t%lld\n",
                  (long long)(kNow + 600), (long long)(kNow + 2400), (long long)(kNow - 300), (long long)(kNow + 600),
                  (long long)(kNow - 300));
    EXPECT_EQ(read.output, expected);
    EXPECT_EQ(Ini(Catalogue(), "NumOfEntrys"), "1");
    EXPECT_EQ(Ini(Catalogue(), "Entry0"), File(28106));

    // Saving to the same path again adds an entry without looking for the old one. GetEvents then
    // returns 2 for the entries, while the sink receives 2 x 2 = 4 events.
    ASSERT_TRUE(table.SaveTable(File(28106)));
    EXPECT_EQ(Ini(Catalogue(), "NumOfEntrys"), "2");
    EXPECT_EQ(Ini(Catalogue(), "Entry1"), File(28106));
    CollectingSink sink;
    EXPECT_EQ(CProgramAssociationTable::GetEvents(&sink, -1), 2);
    EXPECT_EQ(sink.handed.size(), 4u) << "a path listed twice is read twice";

    EXPECT_FALSE(table.SaveTable((fs::path(epg) / "missing/EPGtemp1.ini").string()));
    EXPECT_EQ(Ini(Catalogue(), "NumOfEntrys"), "2") << "a failed save lists nothing";
    {
        // Twenty bytes cannot hold even the first event, whose two texts alone take 23. The block
        // ends the limit before the catalogue is looked at again.
        tev::test::FileSizeLimit full(20);
        EXPECT_FALSE(table.SaveTable(File(28107))) << "a full disk is no success";
    }
    EXPECT_EQ(Ini(Catalogue(), "NumOfEntrys"), "2");
}

TEST_F(EventStoreTest, AFileIsFreshForFortyEightHoursFromItsEarliestTime)
{
    CProgramAssociationTable empty;
    empty.PrepareRequest(28106, CTimeSpan(3600), CTime(kNow), nullptr);
    ASSERT_TRUE(empty.SaveTable(File(28106)));
    EXPECT_TRUE(CProgramAssociationTable::InformationAlwaysThere(28106));
    EXPECT_FALSE(CProgramAssociationTable::InformationAlwaysThere(5)) << "no file";
    // The clock advances in milliseconds. 48 hours are 172800 seconds, so this is the last fresh
    // second, and the one added below reaches the limit, which already counts as stale.
    AdvanceManualWallClock(172799u * 1000);
    EXPECT_TRUE(CProgramAssociationTable::InformationAlwaysThere(28106));
    AdvanceManualWallClock(1000);
    EXPECT_FALSE(CProgramAssociationTable::InformationAlwaysThere(28106));

    CProgramAssociationTable old;
    Fill(old, {{1, kNow - 3 * 86400, 600, {}}});
    // The clock stands 48 hours on from the steps above. Without setting it back, a reference of
    // kNow would look stale too, and the check would prove nothing about the event three days old.
    UseManualWallClock(kNow);
    ASSERT_TRUE(old.SaveTable(File(28106)));
    EXPECT_FALSE(CProgramAssociationTable::InformationAlwaysThere(28106)) << "an old start sets the reference";

    WriteEventFile(File(28106), 2, {{"a", "b", kNow, kNow + 60, 0}}, kNow);
    // Two bytes fewer leave the event whole and only half of the reference time.
    fs::resize_file(File(28106), fs::file_size(File(28106)) - 2);
    EXPECT_FALSE(CProgramAssociationTable::InformationAlwaysThere(28106));
    EXPECT_TRUE(fs::exists(File(28106))) << "only the readers of events delete a damaged file";
}

TEST_F(EventStoreTest, CurrentEventsAreTheRunningAndTheNextOne)
{
    // The events are stored out of order, so the result must come from their times: "over" has
    // ended, "running" spans kNow, and "next" starts at kNow + 1800, before "later" at kNow +
    // 7200.
    WriteEventFile(File(7), 2,
                   {{"later", "", kNow + 7200, kNow + 9000, 0},
                    {"over", "", kNow - 7200, kNow - 3600, 0},
                    {"next", "", kNow + 1800, kNow + 7200, 0x40},
                    {"running", "", kNow - 600, kNow + 1800, 0}},
                   kNow);
    std::vector<TZQEvent> events;
    CProgramAssociationTable::GetCurrentEvents(&events, 7);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Text(2), "running");
    EXPECT_EQ(events[1].Text(2), "next");
    EXPECT_EQ(events[1].dwFlags, 0x40u);

    WriteEventFile(File(8), 1, {{"ended", "a\nb\nc\nd\ne", kNow - 7200, kNow - 3600, 0}}, kNow);
    std::vector<TZQEvent> none;
    CProgramAssociationTable::GetCurrentEvents(&none, 8);
    EXPECT_TRUE(none.empty());
}

TEST_F(EventStoreTest, TextsOfAnOlderFileGiveTheirShortDescriptionAndNoFlags)
{
    // The titles count the line breaks. With four, the short description is everything before the
    // fourth; with only three there is none, and Text(5) stays empty.
    WriteEventFile(File(9), 1,
                   {{"four", "a\nb\nc\nd\ne", kNow, kNow + 60, 0}, {"three", "a\nb\nc\nd", kNow + 60, kNow + 120, 0}},
                   kNow);
    List({File(9)});
    CollectingSink sink;
    CProgramAssociationTable::GetEvents(&sink, 9);
    ASSERT_EQ(sink.handed.size(), 2u);
    EXPECT_EQ(sink.handed[0].first, 9);
    EXPECT_EQ(sink.handed[0].second.Text(4), "a\nb\nc\nd\ne");
    EXPECT_EQ(sink.handed[0].second.Text(5), "a\nb\nc\nd");
    EXPECT_EQ(sink.handed[1].second.Text(5), "");
    EXPECT_EQ(sink.handed[0].second.dwFlags, 0u);
}

TEST_F(EventStoreTest, GetEventsTakesOnlyEventFilesOfTheGuideFolders)
{
    WriteEventFile(File(12), 2, {{"dodici", "", kNow, kNow + 60, 0}}, kNow);
    WriteEventFile(File(2), 2, {{"due", "", kNow, kNow + 60, 0}}, kNow);
    tev::test::TempDir elsewhere;
    const std::string planted = elsewhere / "EPGtemp3.ini", victim = elsewhere / "notes.txt";
    WriteEventFile(planted, 2, {{"planted", "", kNow, kNow + 60, 0}}, kNow);
    // Five bytes end inside the count, since version and count take six. If this file were read it
    // would count as damaged and be deleted, so its survival shows that it was never opened as an
    // event file.
    fs::resize_file(planted, 5);
    tev::test::WriteFileText(victim, "keep me");
    const std::string catalogue = Catalogue();
    // The last entry is another spelling of the path of service 2's file. It is accepted, so that
    // file is read twice.
    List({File(12), File(2), planted, victim, epg + "/../EPG/EPGtemp2.ini"});

    CollectingSink only2;
    CProgramAssociationTable::GetEvents(&only2, 2);
    // Two events come from the two spellings of one path. As 12 ends in 2, a loose match on the
    // end of the file name would add a third.
    ASSERT_EQ(only2.handed.size(), 2u) << "the file of service 12 is not taken for 2";
    EXPECT_EQ(only2.handed[0].second.Text(2), "due");

    CollectingSink all;
    CProgramAssociationTable::GetEvents(&all, -1);
    EXPECT_EQ(all.handed.size(), 3u);
    EXPECT_TRUE(fs::exists(planted)) << "a damaged file outside the guide folders is neither read nor deleted";
    EXPECT_TRUE(fs::exists(victim));
    // Reading a damaged file also removes the catalogue, so its presence confirms that the planted
    // one was passed over.
    EXPECT_TRUE(fs::exists(catalogue));
    EXPECT_EQ(CProgramAssociationTable::GetEvents(nullptr, -1), 0);
}

TEST_F(EventStoreTest, ADamagedFileIsDeletedWithTheCatalogueAndNothingIsHandedOver)
{
    WriteEventFile(File(12), 2, {{"dodici", "", kNow, kNow + 60, 0}}, kNow);
    WriteEventFile(File(13), 2, {{"tredici", "", kNow, kNow + 60, 0}}, kNow);
    // Six bytes take away the reference and the second half of the flags.
    fs::resize_file(File(13), fs::file_size(File(13)) - 6);
    List({File(12), File(13)});
    CollectingSink sink;
    CProgramAssociationTable::GetEvents(&sink, -1);
    // The intact file is listed first, yet its event is not handed over either: one damaged file
    // voids the whole read.
    EXPECT_TRUE(sink.handed.empty());
    EXPECT_FALSE(fs::exists(File(13)));
    EXPECT_FALSE(fs::exists(Catalogue()));
    EXPECT_TRUE(fs::exists(File(12)));

    WriteEventFile(File(14), 2, {{"x", "", kNow, kNow + 60, 0}}, kNow);
    // GetCurrentEvents deletes a damaged file as well; three bytes hold the version and one byte
    // of the count.
    fs::resize_file(File(14), 3);
    std::vector<TZQEvent> events;
    CProgramAssociationTable::GetCurrentEvents(&events, 14);
    EXPECT_FALSE(fs::exists(File(14)));
    CProgramAssociationTable::ClearInformation(12);
    EXPECT_FALSE(fs::exists(File(12)));
}
