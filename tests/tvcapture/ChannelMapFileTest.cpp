// The channel map file: the placeholder record without a file, a saved map
// read by an independent RIFF walker and loaded back with the same entries
// and links, and damaged files (link loops, texts without a terminator,
// short records, counts the file cannot hold) that load and end.
#include "ChannelStoreFixture.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds channel map files byte by byte, so that the tests can store damaged records as well as
// whole ones. Numbers become four bytes, low byte first (0x0104 gives 04 01 00 00), chunks wrap
// them, and the records are joined under their lists. The fixture hands such a file to a new
// store, or reads with a script what a store's destructor wrote. A store must therefore be
// destroyed before its file is walked, and before another file is put in its place.
std::string Le32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char(value >> (8 * i) & 0xFF);
    return bytes;
}

// The size counts the body alone, without the header and without the pad byte that brings an odd
// body to an even length. The id must have at least four characters, as exactly four are read from
// it.
std::string Chunk(const char* id, const std::string& body)
{
    std::string chunk = std::string(id, 4) + Le32(uint32_t(body.size())) + body;
    if (body.size() % 2)
        chunk += '\0';
    return chunk;
}

// The form type is the first four bytes of the body, so the chunk's size includes it: "dmhd" with
// two bytes of data has size 6 and takes 14 bytes in the file.
std::string Form(const char* kind, const char* form, const std::string& body)
{
    return Chunk(kind, std::string(form, 4) + body);
}

// One stored entry: fields in file order, the raw 260-byte name, the four links.
struct StoredEntry {
    // The order matters twice: the tests fill the struct by position, and EntryChunk writes the
    // fields in this order.
    int32_t settingsIndex, number, type;
    uint32_t flags;
    int32_t logoId;
    std::string name;
    // Links are positions in the file's entry list; -1 stands for no link.
    int32_t firstChild, previous, next, parent;
    int32_t tuning = 0;
};

// The fixed part takes 20 bytes of numbers, 260 of name and 16 of links, 296 together. It starts
// 12 bytes into the chunk, after the header and the form type, and the tuning form follows it. The
// short-record test cuts by these offsets.
std::string EntryChunk(const StoredEntry& e)
{
    std::string name = e.name;
    // Pads a short name with zeros and cuts a longer one. A name of exactly kChannelNameBytes
    // characters is stored without a terminator.
    name.resize(kChannelNameBytes, '\0');
    const std::string fields = Le32(uint32_t(e.settingsIndex)) + Le32(uint32_t(e.number)) + Le32(uint32_t(e.type)) +
                               Le32(e.flags) + Le32(uint32_t(e.logoId)) + name + Le32(uint32_t(e.firstChild)) +
                               Le32(uint32_t(e.previous)) + Le32(uint32_t(e.next)) + Le32(uint32_t(e.parent));
    return Form("RIFF", "chnl", fields + Form("RIFF", "PDAT", Le32(0) + Le32(4) + Le32(uint32_t(e.tuning))));
}

// The counts are passed apart from the records, so a test can write a file that promises more than
// it holds.
std::string MapFile(const std::vector<std::string>& entryChunks, const std::vector<std::string>& devices,
                    uint32_t entryCount, uint32_t deviceCount)
{
    std::string entries, records;
    for (const std::string& chunk : entryChunks)
        entries += chunk;
    for (const std::string& device : devices)
        records += Form("RIFF", "devc", device);
    // The explicit length keeps the zero byte of the version, at which a plain literal would end.
    return Form("RIFF", "dmhd", std::string("\1\0", 2)) + Form("LIST", "chhd", Le32(entryCount) + entries) +
           Form("LIST", "dehd", Le32(deviceCount) + records);
}

// Starts from the bytes of a default TSettings and overwrites its text ranges, leaving the 32
// bytes from 1676 to 1707 as they were. The filled texts hold no terminator, so the loader has to
// end them itself.
std::string RawSettings(char fill)
{
    TSettings settings;
    std::string raw(reinterpret_cast<const char*>(&settings), sizeof settings);
    std::fill(raw.begin() + 4, raw.begin() + 1676, fill);
    std::fill(raw.begin() + 1708, raw.begin() + 1968, fill);
    raw[4] = 'V';
    return raw;
}

class ChannelMapFileTest : public ChannelStoreFixture {
protected:
    void Load(const std::string& file)
    {
        // The old store goes first because its destructor writes the map file; destroyed later, it
        // would overwrite the bytes under test.
        store.reset();
        tev::test::WriteFileText(MapPath(), file);
        store = std::make_unique<CChannelListStore>(ChannelMapFilePath());
    }
    // Returns the script's output line by line. Text after the last newline is dropped, and a
    // script that fails is reported together with its output.
    std::vector<std::string> Walk() const
    {
        const tev::test::CommandResult walked = tev::test::RunPythonScript("tvcapture/read_channel_map.py", {MapPath()});
        EXPECT_EQ(walked.exitCode, 0) << walked.output;
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = walked.output.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(walked.output.substr(start, end - start));
        return lines;
    }
};

TEST_F(ChannelMapFileTest, NoFileGivesThePlaceholderAndTheDestructorWritesIt)
{
    ASSERT_FALSE(std::filesystem::exists(MapPath()));
    EXPECT_EQ(store->EntryCount(), 0);
    EXPECT_EQ(store->CurrentChannel(), nullptr);
    ASSERT_EQ(store->SettingsCount(), 1);
    const TSettings& placeholder = *store->SettingsAt(0);
    EXPECT_EQ(placeholder.deviceId, 0);
    for (const char* text : {placeholder.videoDriver, placeholder.audioDriver, placeholder.deviceDescription,
                             placeholder.tvInputLine})
        EXPECT_STREQ(text, "dummy");
    EXPECT_EQ(placeholder.flags, kDeviceFlagsNotSet);
    EXPECT_STREQ(placeholder.channelListFile, "");
    // Nothing was saved explicitly, so the file that Walk reads comes from the destructor.
    store.reset();
    EXPECT_EQ(Walk(), (std::vector<std::string>{
                          "version 1", "device id=0 video=dummy description=dummy flags=0xffff0000 file="}));
}

// Entries are numbered in the order they are added: device 0, input 1, bouquet 2, then the two
// channels. The links are printed as first child, previous, next and parent, so the bouquet's
// 3,1,-1,0 means first child 3, previous 1, no next and parent 0.
TEST_F(ChannelMapFileTest, ASavedMapWalksAsRiffAndLoadsBackWithItsLinks)
{
    CHANNEL_LIST_ENTRY* device = Register(tuner, "DVB Stick", "usb");
    CHANNEL_LIST_ENTRY* input = Add(CHANNEL_ENTRY_CHANNEL, "Ext S-VHS", 18, device, CHANNEL_FLAG_SVIDEO_INPUT);
    CHANNEL_LIST_ENTRY* bouquet = Add(CHANNEL_ENTRY_BOUQUET, "Rai", 0, device);
    CHANNEL_LIST_ENTRY* rai1 = Add(CHANNEL_ENTRY_CHANNEL, "Rai 1", 0x10000, bouquet);
    CHANNEL_LIST_ENTRY* radio = Add(CHANNEL_ENTRY_CHANNEL, "Radio 1", 0x10003, bouquet, CHANNEL_FLAG_RADIO);
    rai1->tuningValue = 690000;
    // Selecting marks the channel as active, which is the 0x10000 in its saved flags and what
    // makes it current after loading.
    ASSERT_EQ(store->SelectChannel(rai1, true), S_OK);
    (void)input;
    (void)radio;
    const std::vector<std::string> saved{
        "version 1",
        "entry type=2 flags=0x0 settings=1 number=0 logo=0 name=DVB Stick links=1,-1,-1,-1 tuning=0",
        "entry type=4 flags=0x1 settings=0 number=18 logo=1 name=Ext S-VHS links=-1,-1,2,0 tuning=0",
        "entry type=3 flags=0x0 settings=0 number=0 logo=0 name=Rai links=3,1,-1,0 tuning=0",
        "entry type=4 flags=0x10000 settings=0 number=65536 logo=1 name=Rai 1 links=-1,-1,4,2 tuning=690000",
        "entry type=4 flags=0x80000 settings=0 number=65539 logo=2 name=Radio 1 links=-1,3,-1,2 tuning=0",
        "device id=0 video=dummy description=dummy flags=0xffff0000 file=",
        "device id=1 video=DVB Stick description=usb flags=0x0 file=ChannelList1.dat",
    };
    store.reset();
    EXPECT_EQ(Walk(), saved);

    store = std::make_unique<CChannelListStore>(ChannelMapFilePath());
    ASSERT_EQ(store->EntryCount(), 5);
    ASSERT_EQ(store->SettingsCount(), 2);
    CHANNEL_LIST_ENTRY* e[5];
    for (int i = 0; i < 5; ++i)
        e[i] = store->EntryAt(i);
    EXPECT_EQ(e[0]->device, nullptr) << "no device object from a file";
    EXPECT_EQ(e[0]->parent, nullptr);
    EXPECT_EQ(e[0]->firstChild, e[1]);
    EXPECT_EQ(e[1]->next, e[2]);
    EXPECT_EQ(e[2]->previous, e[1]);
    EXPECT_EQ(e[2]->firstChild, e[3]);
    EXPECT_EQ(e[3]->next, e[4]);
    EXPECT_EQ(e[4]->previous, e[3]);
    EXPECT_EQ(e[4]->parent, e[2]);
    EXPECT_EQ(store->GetDeviceOf(e[4]), e[0]);
    // The saved file still said "S-VHS", so the name is changed on loading and not on saving.
    EXPECT_STREQ(e[1]->name, "Ext S-Video") << "the input's old connector name";
    EXPECT_EQ(e[3]->tuningValue, 690000);
    EXPECT_EQ(store->CurrentChannel(), e[3]) << "the active channel is current";
    // The value equals the device's settings index 1 shifted up by 24 bits, plus the channel
    // number 0x10000.
    EXPECT_EQ(store->GetChannelId(e[3]), 0x01010000);
    EXPECT_STREQ(store->SettingsAt(1)->videoDriver, "DVB Stick");

    // The device registering again takes its entry back.
    ASSERT_EQ(store->RegisterDevice(&tuner, store->SettingsAt(1)), S_OK);
    EXPECT_EQ(store->GetCurrentDevice(), e[0]);
    EXPECT_EQ(store->EntryCount(), 5);
}

TEST_F(ChannelMapFileTest, LinkLoopsOfADamagedFileAreCutSoEveryWalkEnds)
{
    // 0 a device claiming a parent; 1 and 2 each other's parent; 3, 4 and 5
    // siblings in a ring both ways; 6 its own first child; 7 a child whose
    // sibling leads back up to its parent; 8 links past the list.
    const std::vector<std::string> entries{
        EntryChunk({1, 0, 2, 0, 0, "Tuner", 3, -1, -1, 1}),
        EntryChunk({0, 1, 4, 0, 0, "A", -1, -1, -1, 2}),
        EntryChunk({0, 2, 4, 0, 0, "B", -1, -1, -1, 1}),
        EntryChunk({0, 3, 4, 0, 0, "C", -1, 5, 4, 0}),
        EntryChunk({0, 4, 4, 0, 0, "D", -1, 3, 5, 0}),
        EntryChunk({0, 5, 4, 0, 0, "E", -1, 4, 3, 0}),
        EntryChunk({0, 6, 3, 0, 0, "F", 6, -1, -1, 6}),
        EntryChunk({0, 7, 3, 0, 0, "G", 8, -1, -1, 0}),
        EntryChunk({0, 8, 4, 0, 0, "H", -1, -1, 7, 7}),
        EntryChunk({0, 9, 4, 0, 0, "I", 99, -7, 1000, -2}),
    };
    // The entry count is right, so the links are the one thing damaged.
    Load(MapFile(entries, {}, uint32_t(entries.size()), 0));
    ASSERT_EQ(store->EntryCount(), 10);
    EXPECT_EQ(store->EntryAt(0)->parent, nullptr) << "a device has no parent";
    for (int i = 0; i < store->EntryCount(); ++i) {
        CHANNEL_LIST_ENTRY* entry = store->EntryAt(i);
        // The result is not looked at; the call has to return even for entries 1 and 2, which name
        // each other as parent.
        store->GetDeviceOf(entry);
        int steps = 0;
        for (CHANNEL_LIST_ENTRY* e = entry; e && steps <= 10; e = e->next)
            ++steps;
        for (CHANNEL_LIST_ENTRY* e = entry; e && steps <= 20; e = e->previous)
            ++steps;
        for (CHANNEL_LIST_ENTRY* e = entry; e && steps <= 30; e = e->firstChild)
            ++steps;
        EXPECT_LE(steps, 30) << entry->name;
    }
    // Cutting the sibling ring must leave the parent link alone, so entry 3 still leads to the
    // tuner.
    EXPECT_EQ(store->GetDeviceOf(store->EntryAt(3)), store->EntryAt(0));
    CHANNEL_LIST_ENTRY* last = store->EntryAt(9);
    EXPECT_EQ(last->firstChild, nullptr);
    EXPECT_EQ(last->next, nullptr);
    EXPECT_EQ(last->parent, nullptr);

    // Sorting, walking and removing the damaged tree end too.
    store->SortChannelEntries(store->EntryAt(3), CHANNEL_SORT_BY_NAME);
    store->SortChannelEntries(store->EntryAt(0), CHANNEL_SORT_BY_NAME);
    EXPECT_FALSE(store->IsChannelListEmpty(false, false));
    ASSERT_EQ(store->RemoveEntry(store->EntryAt(7)), S_OK);
    ASSERT_EQ(store->RemoveEntry(store->EntryAt(0)), S_OK);
    // Taking out just the two named entries would leave eight, so fewer than eight shows that
    // children went with them.
    EXPECT_LT(store->EntryCount(), 8);
}

TEST_F(ChannelMapFileTest, RawTextsAreCutAtTheirLastByteAndLoadedChannelsGetLogos)
{
    const std::vector<std::string> entries{
        EntryChunk({0, 1, 4, 0, 0, std::string(kChannelNameBytes, 'N'), -1, -1, -1, -1}),
        EntryChunk({0, 2, 4, CHANNEL_FLAG_RADIO, 0, "Radio", -1, -1, -1, -1}),
        EntryChunk({0, 3, 4, CHANNEL_FLAG_SVIDEO_INPUT, 7, std::string(254, 'x') + "S-VHS", -1, -1, -1, -1}),
        EntryChunk({0, 4, 3, 0, 0, "Bouquet", -1, -1, -1, -1}),
    };
    Load(MapFile(entries, {RawSettings('s')}, 4, 1));
    ASSERT_EQ(store->EntryCount(), 4);
    EXPECT_EQ(std::strlen(store->EntryAt(0)->name), kChannelNameBytes - 1);
    EXPECT_EQ(store->EntryAt(0)->logoId, CHANNEL_LOGO_TV);
    EXPECT_EQ(store->EntryAt(1)->logoId, CHANNEL_LOGO_RADIO);
    // 254 characters and "S-VHS" make 259. The longer "S-Video" would make 261, so its last two
    // letters are cut.
    EXPECT_EQ(store->EntryAt(2)->name, std::string(254, 'x') + "S-Vid") << "within 259 characters";
    EXPECT_EQ(store->EntryAt(2)->logoId, 7) << "a stored logo stays";
    EXPECT_EQ(store->EntryAt(3)->logoId, 0) << "no logo for a bouquet";

    ASSERT_EQ(store->SettingsCount(), 1);
    const TSettings& settings = *store->SettingsAt(0);
    for (const char* text : {settings.videoDriver, settings.audioDriver, settings.deviceDescription,
                             settings.tvInputLine, settings.channelListFile})
        EXPECT_EQ(std::strlen(text) + 1, text == settings.videoDriver         ? sizeof settings.videoDriver
                                         : text == settings.audioDriver       ? sizeof settings.audioDriver
                                         : text == settings.deviceDescription ? sizeof settings.deviceDescription
                                         : text == settings.tvInputLine       ? sizeof settings.tvInputLine
                                                                              : sizeof settings.channelListFile);
}

TEST_F(ChannelMapFileTest, ShortRecordsAreDroppedAndCountsAreBoundedByTheFile)
{
    const std::string whole = EntryChunk({0, 1, 4, 0, 0, "Uno", -1, -1, -1, -1});
    // Skips the 8-byte header and the form type, then keeps the 296 fixed bytes, which leaves out
    // the tuning form. The next line stops after 100 bytes, inside the name.
    const std::string noTuning = Form("RIFF", "chnl", whole.substr(12, 296));
    const std::string cutFields = Form("RIFF", "chnl", whole.substr(12, 100));
    struct Case {
        const char* what;
        std::string file;
        int entries, settings; // a missing record leaves one empty slot
    };
    // Cutting 14 bytes off a map removes its whole version form. Rows without a usable settings
    // record still expect one setting, the placeholder.
    const Case cases[] = {
        {"fields cut short", MapFile({cutFields, whole}, {}, 2, 0), 1, 1},
        {"no tuning chunk", MapFile({noTuning, whole}, {}, 2, 0), 1, 1},
        {"a count past the records", MapFile({whole}, {RawSettings('d')}, 0xFFFFFFFF, 0xFFFFFFFF), 2, 1},
        {"a short settings record", MapFile({whole}, {RawSettings('d').substr(0, 2000)}, 1, 1), 1, 1},
        {"no channel list", Form("RIFF", "dmhd", std::string("\1\0", 2)), 0, 1},
        {"a header without its version", Form("RIFF", "dmhd", "") + MapFile({whole}, {}, 1, 0).substr(14), 0, 1},
        {"no header", MapFile({whole}, {}, 1, 0).substr(14), 0, 1},
    };
    for (const Case& c : cases) {
        Load(c.file);
        EXPECT_EQ(store->EntryCount(), c.entries) << c.what;
        EXPECT_EQ(store->SettingsCount(), c.settings) << c.what;
    }
}

} // namespace
