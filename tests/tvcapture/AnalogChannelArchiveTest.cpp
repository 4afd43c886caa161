// The analog channel archive of a device: exported and read back by an
// independent parser, imported into the emptied device, and a damaged or
// foreign file that changes nothing.
#include "tests/support/AnalogTunerFixture.h"
#include "tests/support/TestSupport.h"
#include "tvcapture/AnalogChannelArchive.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class AnalogChannelArchiveTest : public AnalogTunerFixture {
protected:
    // A fatal assertion in SetUp keeps the test body from running, so each test can count on three
    // channels being present beside the input entries.
    void SetUp() override
    {
        Open();
        ASSERT_EQ(controller->AddScannedChannel(5, 175'250'000), S_OK);
        ASSERT_EQ(controller->AddScannedChannel(9, 203'350'000), S_OK);
        ASSERT_EQ(controller->AddScannedChannel(12, 224'250'000), S_OK);
        // Following two next pointers unchecked relies on at least three children, which the
        // channels just added guarantee. The name set here lets the round trip compare a given
        // text as well as numbers.
        SetChannelEntryName(*device->firstChild->next->next, "Rai Uno");
    }

    void RemoveChannels()
    {
        for (CHANNEL_LIST_ENTRY* c = device->firstChild; c;) {
            // The successor is read before the removal, because the entry's own link can't be
            // relied on once the store has taken it out.
            CHANNEL_LIST_ENTRY* next = c->next;
            if (!(c->flags & CHANNEL_FLAG_INPUT)) {
                ASSERT_EQ(store.RemoveEntry(c), S_OK);
            }
            c = next;
        }
        // A failed assertion returns only from this helper, and the calling test goes on.
        ASSERT_EQ(Children(false).size(), 0u);
    }

    tev::test::TempDir dir;
};

TEST_F(AnalogChannelArchiveTest, AnExportedArchiveIsReadByAnotherParserAndImportedBack)
{
    // Taken as values before the removal, so the list can still be compared once the entries
    // themselves are gone.
    const std::vector<Channel> channels = Children(false);
    ASSERT_EQ(channels.size(), 3u);
    const std::string path = dir / "channels.dat";
    ASSERT_EQ(controller->ExportChannelList(path.c_str()), S_OK);
    const auto read = tev::test::RunPythonScript("tvcapture/read_analog_archive.py", {path});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    std::ostringstream expected;
    // The count is 3 although the device has five children, because the input entries aren't
    // exported. Each entry gives one tab-separated line, so channel 5 begins "0 5 4 0 1 175250000"
    // and ends with its name.
    expected << "version\t1\tcount\t3\n";
    for (const Channel& c : channels)
        expected << "0\t" << c.number << "\t4\t0\t1\t" << c.tuningValue << "\t" << c.name << "\n";
    EXPECT_EQ(read.output, expected.str());
    EXPECT_EQ(controller->IsChannelListFile(path), 1);

    RemoveChannels();
    ASSERT_EQ(controller->ImportChannelList(path.c_str()), S_OK);
    EXPECT_EQ(Children(false), channels);
    EXPECT_EQ(Children().size(), 5u) << "the input entries stay once";
}

TEST_F(AnalogChannelArchiveTest, ADamagedArchiveChangesNothing)
{
    const std::vector<Channel> before = Children();
    const std::string path = dir / "channels.dat";
    ASSERT_EQ(controller->ExportChannelList(path.c_str()), S_OK);
    const auto size = std::filesystem::file_size(path);
    // Within the signature, the count, the first entry's numbers, the last name.
    for (const uintmax_t cut : {uintmax_t(8), uintmax_t(17), uintmax_t(20), uintmax_t(30), size - 3, size - 1}) {
        SCOPED_TRACE(cut);
        const std::string cutPath = dir / "cut.dat";
        // Each pass cuts a fresh copy, so the whole archive stays available for the next length.
        // Without overwrite_existing the second pass would throw, as cut.dat is already there.
        std::filesystem::copy_file(path, cutPath, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(cutPath, cut);
        EXPECT_EQ(controller->ImportChannelList(cutPath.c_str()), E_FAIL);
        EXPECT_EQ(Children(), before);
    }
    // A count larger than the file holds entries for.
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Even if this were the lowest byte of the count, 0x40 would announce at least 64 entries
    // where three follow. The three readable ones must not be taken over before the failure is
    // noticed.
    bytes[18] = char(0x40);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the import opens it.
    std::ofstream(dir / "count.dat", std::ios::binary) << bytes;
    EXPECT_EQ(controller->ImportChannelList((dir / "count.dat").c_str()), E_FAIL);
    EXPECT_EQ(Children(), before);
}

TEST_F(AnalogChannelArchiveTest, OnlyAFileBeginningWithTheSignatureIsAnArchive)
{
    const std::string shortFile = dir / "short.dat", other = dir / "other.dat";
    std::ofstream(shortFile, std::ios::binary) << "\x0FZQArchive";
    // With 15 bytes of text and 20 zero bytes this file is longer than the 10-byte one above, so
    // more than a bare minimum length is tested. The zeros go through std::string because a
    // literal would end at the first of them.
    std::ofstream(other, std::ios::binary) << "\x0FZQArchiveDigit" << std::string(20, '\0');
    EXPECT_EQ(controller->IsChannelListFile(shortFile), 0);
    EXPECT_EQ(controller->IsChannelListFile(other), 0);
    EXPECT_EQ(controller->IsChannelListFile(dir / "missing.dat"), 0);
    EXPECT_EQ(controller->ImportChannelList(other.c_str()), E_FAIL);
    EXPECT_EQ(Children(false).size(), 3u);
}

// Names longer than an entry holds are cut, in the 16-bit and the 32-bit length form.
TEST_F(AnalogChannelArchiveTest, LongNamesAreCutToTheEntry)
{
    const std::string path = dir / "long.dat";
    // A length of 300 still fits 16 bits, while 70,000 is above 65,535 and needs the 32-bit form.
    const std::vector<ArchivedChannel> channels = {
        {0, 30, CHANNEL_ENTRY_CHANNEL, 0, 1, 655'250'000, std::string(300, 'a')},
        {0, 31, CHANNEL_ENTRY_CHANNEL, 0, 1, 663'250'000, std::string(70'000, 'b')},
        {0, 10002, CHANNEL_ENTRY_CHANNEL, CHANNEL_FLAG_SVIDEO_INPUT, 1, 0, "S-Video"},
    };
    ASSERT_TRUE(WriteAnalogChannelArchive(path, 1, channels));
    const std::optional<std::vector<ArchivedChannel>> read = ReadAnalogChannelArchive(path);
    // Must hold before the entries are indexed, since dereferencing an empty optional is
    // undefined.
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[0].name, std::string(259, 'a'));
    EXPECT_EQ((*read)[1].name, std::string(259, 'b'));
    ASSERT_EQ(controller->ImportChannelList(path.c_str()), S_OK);
    // Channels 5, 9 and 12 from SetUp are missing here: an import replaces the channels of the
    // device and doesn't add to them.
    const std::vector<Channel> expected = {
        {std::string(259, 'a'), 30, 655'250'000, 0},
        {std::string(259, 'b'), 31, 663'250'000, 0},
    };
    EXPECT_EQ(Children(false), expected) << "the input entry of the file is not taken";
}

} // namespace
