/*
 * Exercises how a DVB controller keeps its channels: transponders with their programs, and lists
 * that refer to them by a pair of indexes. The fixture joins a controller to a channel store, and
 * the tests fill the database by hand, from a saved file, from a network list or from a channel
 * file, then compare the resulting tree as text. What a scan or an import does depends on the
 * network type set on the device record, so tests set it before selecting or importing. Some
 * values live in the program's ini file and not in the database.
 */
#include "ChannelStoreFixture.h"
#include "ConfigTestFixture.h"
#include "RequesterFixture.h"
#include "platform/mfc/File.h"
#include "tvcapture/DVBCaptureController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The PIDs follow from the service id, so expected values can be worked out: 3501 % 16 = 13 gives
// 0x10D = 269 and 0x20D = 525. A program without video gets no video stream and counts as radio in
// the tree.
DVB_PROGRAM MakeProgram(const std::string& name, const std::string& provider, int serviceId, bool video,
                        uint32_t flags = 0)
{
    DVB_PROGRAM p;
    p.name = name;
    p.provider = provider;
    p.serviceId = serviceId;
    p.flags = flags;
    p.pid2 = 0x100 + serviceId % 16;
    p.audioPid = WORD(0x200 + serviceId % 16);
    p.extra1 = 1;
    DVB_SERVICE audio;
    audio.subType = DVB_SUBTYPE_AUDIO;
    audio.streamType = 3;
    audio.pid = p.audioPid;
    audio.serviceId = serviceId;
    // Values other than 0, so that a field lost while saving shows up when the file is read back.
    audio.flags8 = 4;
    audio.value32 = 77;
    p.streams.push_back(audio);
    if (video) {
        DVB_SERVICE v;
        v.subType = DVB_SUBTYPE_VIDEO;
        v.streamType = 2;
        v.pid = 0x300 + serviceId % 16;
        v.serviceId = serviceId;
        p.videoPid = WORD(v.pid);
        p.streams.push_back(v);
    }
    return p;
}

class DvbChannelDatabaseTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        HRESULT made = E_FAIL;
        dvb = new CDVBCaptureController("DVB", nullptr, &made);
        ASSERT_EQ(made, S_OK);
        dvb->AddRef();
        dvb->DeviceRecord().networkType = DVB_NETWORK_T;
        // The database path lies in the test's own folder, so saving with an empty name writes
        // there.
        dvb->databasePath = Root("DVBT_ChannelList.dat");
        auto root = std::make_unique<CHANNEL_LIST_ENTRY>();
        root->type = CHANNEL_ENTRY_DEVICE;
        SetChannelEntryName(*root, "DVB-T");
        // This pointer ties the entry in the list to the controller. The entry is added before the
        // controller is given the store.
        root->device = dvb;
        device = store.AddEntry(root, nullptr, false);
        ASSERT_EQ(dvb->SetChannelStore(&store), S_OK);
    }
    void TearDown() override
    {
        // The controller is released while the base fixture's environment is still in place.
        dvb->Release();
        InstalledProgramTest::TearDown();
    }
    void AddTransponder(int frequency, std::vector<DVB_PROGRAM> programs)
    {
        auto t = std::make_unique<DVB_STREAM_INFO>();
        // Each tuning word gets a value of its own, 522001 for word 1 of transponder 522000 and so
        // on, so two words exchanged while saving or loading would be noticed. The loop starts at
        // 1 and leaves word 0 alone.
        for (int w = 1; w < kTuningWords; ++w)
            t->tuning[size_t(w)] = frequency + w;
        // These two words get small values in place of the running ones: 1 for the boolean, and a
        // number that fits in 16 bits for the short word, which takes a WORD in the file.
        t->tuning[TUNE_BOOLEAN] = 1;
        t->tuning[TUNE_SHORT_WORD] = 0x1234;
        for (DVB_PROGRAM& p : programs)
            t->programs.push_back(std::make_unique<DVB_PROGRAM>(std::move(p)));
        dvb->transponders.push_back(std::move(t));
    }
    // The current device's tree as text: folders and their channels.
    std::string Tree() const
    {
        std::ostringstream out;
        for (CHANNEL_LIST_ENTRY* f = device->firstChild; f; f = f->next) {
            // A star marks the favourites folder and (r) a radio channel, as in "*Preferiti: Radio
            // 1(r);Rai: Rai 1;". An empty folder still shows its name and colon.
            out << (f->type == CHANNEL_ENTRY_FAVOURITES ? "*" : "") << f->name << ":";
            for (CHANNEL_LIST_ENTRY* c = f->firstChild; c; c = c->next)
                out << " " << c->name << ((c->flags & CHANNEL_FLAG_RADIO) ? "(r)" : "");
            out << ";";
        }
        return out.str();
    }
    std::string ReadBack(const std::string& path) const
    {
        // A separate reader in Python checks the file, because a mistake made alike in saving and
        // loading would cancel out if the controller read its own work. On failure the text starts
        // with "error: ", so a comparison fails and shows why.
        auto r = tev::test::RunPythonScript("support/zq_archive.py", {"channels", path});
        return r.exitCode == 0 ? r.output : "error: " + r.output;
    }

    CChannelListStore store{""}; // no channel map file
    // Belongs to the store; the fixture just keeps the pointer to reach the device's folders.
    CHANNEL_LIST_ENTRY* device = nullptr;
    // Holds one reference from SetUp to TearDown.
    CDVBCaptureController* dvb = nullptr;
};

// A database file of an older version, the way those versions wrote it.
void WriteOldDatabase(const std::string& path, const char* tag, WORD version, uint32_t flags)
{
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    CArchive ar(&file, CArchive::store);
    // The tag and the version come first, in each version alike; the version decides which of the
    // fields below are present.
    ar << CString(tag) << version;
    if (version < 257)
        ar << LONG(0) << LONG(0); // last program, last transponder
    ar << DWORD(1);
    // The short word takes two bytes and the others four, so a reader that mixed up the widths
    // would misread all that follows.
    for (int w = 1; w <= 32; ++w) {
        if (w == TUNE_SHORT_WORD)
            ar << WORD(5);
        else
            ar << LONG(w);
    }
    // One program: its indexes and flags, the provider before the name, the audio and video PIDs,
    // the service id 3401, and at the end the number of its streams.
    ar << DWORD(1) << LONG(0) << LONG(1) << LONG(1) << DWORD(flags) << CString("Rai") << CString("Rai 1") << WORD(0x201)
       << WORD(0x301) << LONG(0x100) << LONG(3401) << DWORD(1);
    ar << LONG(2) << LONG(3) << LONG(0x100) << LONG(0x201) << LONG(3401);
    // The stream record grew twice: a byte was added with version 259 and a 32-bit value with 260.
    // A reader has to skip what the version does not hold.
    if (version > 258)
        ar << BYTE(9);
    if (version > 259)
        ar << LONG(1);
    // The channel list and then the favourites, each with one entry: a count and a pair of
    // indexes, 12 bytes apiece.
    ar << DWORD(1) << LONG(0) << LONG(0) << DWORD(1) << LONG(0) << LONG(0);
    ar.Close();
}

} // namespace

TEST_F(DvbChannelDatabaseTest, ASavedDatabaseReadsBackInAnotherReaderAndLoadsTheSame)
{
    AddTransponder(522000, {MakeProgram("Rai 1", "Rai", 3401, true), MakeProgram("Radio 1", "Rai", 3501, false, 3)});
    AddTransponder(706000, {MakeProgram("Canale 5", "Mediaset", 1, true)});
    // Each pair names a transponder and a program in it, both from 0: {0, 1} is Radio 1, the
    // second program of the first transponder.
    dvb->channelList = {{0, 0}, {0, 1}, {1, 0}};
    dvb->favourites = {{0, 1}};
    dvb->lastTransponder = 1;
    dvb->lastProgram = 0;
    dvb->dvbtcModulation = 3;
    // An empty name saves to databasePath.
    ASSERT_TRUE(dvb->SaveDatabase(""));
    const std::string text = ReadBack(dvb->databasePath);
    EXPECT_NE(text.find("tag\tZQArchive\tversion\t260\n"), std::string::npos) << text;
    EXPECT_NE(text.find("program\tRadio 1\tRai\t3501\t269\t0\t525\t3\t0\t1\t0\n"), std::string::npos) << text;
    // The audio PID of Rai 1: 3401 % 16 = 9, and 0x209 = 521.
    EXPECT_NE(text.find("stream\t2\t3\t521\t3401\t0\t4\t77\n"), std::string::npos) << text;
    EXPECT_NE(text.find("list\t1\t0\nfavourite\t0\t1\n"), std::string::npos) << text;
    // The last transponder and the modulation go to the ini file. The default of -5 is a value the
    // test did not set, so a missing entry would fail the check.
    EXPECT_EQ(ReadProgramIniInt("VCR", "LastActiveChannel_3Ti", -5), 1);
    EXPECT_EQ(ReadProgramIniInt("VCR", "DVBT_C_Modulation", -5), 3);

    HRESULT made = E_FAIL;
    // The second controller has no channel store: loading and saving the database work without a
    // tree.
    auto* again = new CDVBCaptureController("again", nullptr, &made);
    again->AddRef();
    again->DeviceRecord().networkType = DVB_NETWORK_T;
    again->databasePath = dvb->databasePath;
    ASSERT_TRUE(again->LoadDatabase());
    ASSERT_TRUE(again->SaveDatabase(Root("copy.dat")));
    // Saving what was loaded and comparing the two texts covers each field the reader prints,
    // without naming them one by one.
    EXPECT_EQ(ReadBack(Root("copy.dat")), text) << "loaded back whole";
    // These two come back through the ini file, which both controllers share because they have the
    // same network type.
    EXPECT_EQ(again->lastTransponder, 1);
    EXPECT_EQ(again->dvbtcModulation, 3);
    EXPECT_EQ(again->CountPrograms(), 3);
    EXPECT_EQ(again->transponders[0]->tuning[TUNE_BOOLEAN], 1);
    again->Release();
}

TEST_F(DvbChannelDatabaseTest, OlderVersionsTakeTheirFieldsFromWhereTheyKeptThem)
{
    // Version 256 keeps the last program in the file itself and ignores these entries; from 257 on
    // they are used. From 258 on the modulation is taken from here as well.
    ASSERT_TRUE(GetProgramIniAccess()->WriteIniText("VCR", "LastActiveChannel_3Pi", "7"));
    ASSERT_TRUE(GetProgramIniAccess()->WriteIniText("VCR", "LastActiveChannel_3Ti", "0"));
    ASSERT_TRUE(GetProgramIniAccess()->WriteIniText("VCR", "DVBT_C_Modulation", "11"));
    // The stored flags are DVB_PROGRAM_FAVOURITE in each file. Versions before 258 come back with
    // DVB_PROGRAM_MARKED added, the later ones as they were stored. The byte flags8 is 9 once the
    // version holds it and 0 before.
    struct Case {
        WORD version;
        int lastProgram; // 7 from the ini is out of range: both become -1
        int modulation;
        uint32_t flags;
        uint8_t flags8;
    } cases[] = {
        {256, 0, 1, DVB_PROGRAM_FAVOURITE | DVB_PROGRAM_MARKED, 0},
        {257, -1, 1, DVB_PROGRAM_FAVOURITE | DVB_PROGRAM_MARKED, 0},
        {258, -1, 11, DVB_PROGRAM_FAVOURITE, 0},
        {259, -1, 11, DVB_PROGRAM_FAVOURITE, 9},
        {260, -1, 11, DVB_PROGRAM_FAVOURITE, 9},
    };
    for (const Case& c : cases) {
        WriteOldDatabase(dvb->databasePath, kDvbDatabaseTag, c.version, DVB_PROGRAM_FAVOURITE);
        // Set to 1 before each load, so that a version leaving the modulation alone can be told
        // from one that reads 11.
        dvb->dvbtcModulation = 1;
        ASSERT_TRUE(dvb->LoadDatabase()) << c.version;
        ASSERT_EQ(dvb->CountPrograms(), 1) << c.version;
        const DVB_PROGRAM* p = dvb->GetProgram(0, 0);
        EXPECT_EQ(dvb->lastProgram, c.lastProgram) << c.version;
        EXPECT_EQ(dvb->dvbtcModulation, c.modulation) << c.version;
        EXPECT_EQ(p->flags, c.flags) << c.version;
        EXPECT_EQ(p->streams[0].flags8, c.flags8) << c.version;
        EXPECT_EQ(p->name, "Rai 1");
        EXPECT_EQ(dvb->channelList.size(), 1u);
        EXPECT_EQ(dvb->transponders[0]->tuning[TUNE_SHORT_WORD], 5);
    }
    // The tag differs in its last letter alone and has the right length. The load fails, and the
    // programs of the load before it are gone too, so a failed load leaves the database empty.
    WriteOldDatabase(dvb->databasePath, "ZQArchivf", 260, 0);
    EXPECT_FALSE(dvb->LoadDatabase()) << "another tag";
    EXPECT_EQ(dvb->CountPrograms(), 0);
    // The length byte promises 9 characters but 5 follow.
    tev::test::WriteFileText(dvb->databasePath, "\x09ZQArc");
    EXPECT_FALSE(CDVBCaptureController::IsChannelDatabaseFile(dvb->databasePath)) << "shorter than the tag";

    // Cut anywhere, a database loads what came before the cut and no more.
    WriteOldDatabase(dvb->databasePath, kDvbDatabaseTag, 260, 0);
    const std::string whole = tev::test::ReadFileText(dvb->databasePath);
    // The cuts fall in different places: one byte short breaks the single favourite, 17 bytes
    // short breaks the channel list's pair, 200 lies inside the stream record, and 14 is in the
    // middle of the transponder count, as tag and version take the first 12 bytes.
    for (size_t cut : {whole.size() - 1, whole.size() - 17, size_t(200), size_t(14)}) {
        tev::test::WriteFileText(dvb->databasePath, whole.substr(0, cut));
        dvb->LoadDatabase();
        EXPECT_LE(dvb->CountPrograms(), 1) << cut;
        EXPECT_TRUE(dvb->favourites.empty()) << cut;
    }
    std::string huge = whole;
    huge.replace(huge.size() - 20, 4, std::string("\xFF\xFF\xFF\x7F", 4)); // a channel list count past the file
    tev::test::WriteFileText(dvb->databasePath, huge);
    ASSERT_TRUE(dvb->LoadDatabase());
    EXPECT_TRUE(dvb->channelList.empty());
}

TEST_F(DvbChannelDatabaseTest, AFreshScanSortsByProviderThenTvBeforeRadioThenName)
{
    // Names and providers are chosen so that each rule decides once: alpha comes before Beta only
    // if case is ignored, and "A radio" follows "B tv" only if TV goes before the name.
    AddTransponder(522000, {MakeProgram("Zeta", "Beta", 1, true), MakeProgram("A radio", "same", 2, false),
                            MakeProgram("B tv", "same", 3, true), MakeProgram("Omega", "alpha", 4, true)});
    dvb->channelList = {{0, 0}, {0, 1}, {0, 2}, {0, 3}};
    dvb->SortChannelList();
    EXPECT_EQ(dvb->GetChannelListProgram(0)->name, "Zeta") << "only a fresh scan sorts";
    // The flag that marks the list as coming from a scan. Without it the call above left the order
    // alone, which keeps an arrangement the user may have made.
    dvb->freshScan = 1;
    dvb->SortChannelList();
    std::string order;
    for (int i = 0; i < 4; ++i)
        order += dvb->GetChannelListProgram(i)->name + ",";
    EXPECT_EQ(order, "Omega,Zeta,B tv,A radio,");
}

TEST_F(DvbChannelDatabaseTest, TheTreeMirrorsTheDatabaseAndFavouritesToggleBack)
{
    AddTransponder(522000, {MakeProgram("Rai 1", "Rai", 3401, true), MakeProgram("Radio 1", "Rai", 3501, false)});
    AddTransponder(706000,
                   {MakeProgram("Canale 5", "Mediaset", 28106, true), MakeProgram("Rete 4", "Mediaset", 28107, true)});
    // A satellite device, so the rule that makes each channel of a terrestrial scan a favourite
    // does not interfere with the first trees.
    dvb->DeviceRecord().networkType = DVB_NETWORK_S;
    dvb->channelList = {{0, 0}, {0, 0}, {1, 1}};
    // With true as the second argument the tree holds what the channel list names; with false,
    // below, it holds all programs of the database.
    dvb->BuildChannelTree(false, true);
    EXPECT_EQ(Tree(), "Rai: Rai 1;Mediaset: Rete 4;") << "a channel listed twice is entered once";
    dvb->BuildChannelTree(false, false);
    EXPECT_EQ(Tree(), "Rai: Rai 1 Radio 1(r);Mediaset: Canale 5 Rete 4;");
    CHANNEL_LIST_ENTRY* canale5 = dvb->FindChannelEntryByServiceId(28106);
    ASSERT_NE(canale5, nullptr);
    // The number joins the two indexes, transponder in the upper 16 bits and program in the lower:
    // Canale 5 is transponder 1, program 0, so 0x10000.
    EXPECT_EQ(canale5->number, 0x10000);
    EXPECT_EQ(dvb->FindChannelEntryByServiceId(1), nullptr);
    std::string starting;
    // Upper and lower case are not told apart, so "rA" finds Rai 1 and Radio 1; Rete 4 starts with
    // another second letter.
    for (auto& [name, entry] : dvb->ChannelsStartingWith("rA"))
        starting += name + ",";
    EXPECT_EQ(starting, "Rai 1,Radio 1,");
    // Rai is the first folder and Radio 1 its second channel. The pointer stays valid below, when
    // the favourites folder is put in front of Rai.
    CHANNEL_LIST_ENTRY* radio = device->firstChild->firstChild->next;
    radio->state = 7;
    ASSERT_EQ(dvb->ToggleFavourite(radio), 1);
    // The first folder is now the favourites, so this reads the copy and not the channel itself.
    EXPECT_EQ(device->firstChild->firstChild->state, 7) << "the favourite copy shows the channel's state";
    EXPECT_EQ(Tree(), "*Preferiti: Radio 1(r);Rai: Rai 1 Radio 1(r);Mediaset: Canale 5 Rete 4;");
    EXPECT_EQ(dvb->GetProgram(0, 1)->flags, DVB_PROGRAM_FAVOURITE | DVB_PROGRAM_MARKED);
    EXPECT_EQ(dvb->GetChannelState(radio), 1);
    // The second toggle takes away the copy, the list entry and both flags, but the folder stays,
    // empty.
    ASSERT_EQ(dvb->ToggleFavourite(radio), 0);
    EXPECT_EQ(Tree(), "*Preferiti:;Rai: Rai 1 Radio 1(r);Mediaset: Canale 5 Rete 4;");
    EXPECT_TRUE(dvb->favourites.empty());
    EXPECT_EQ(dvb->GetProgram(0, 1)->flags, 0u);
    // Marking answers 2 when the mark is set and 0 when it is cleared, while GetChannelState gave
    // 1 for a favourite above.
    EXPECT_EQ(dvb->ToggleMark(radio), 2);
    EXPECT_EQ(dvb->ToggleMark(radio), 0);

    // A fresh terrestrial scan makes every channel a favourite.
    dvb->DeviceRecord().networkType = DVB_NETWORK_T;
    dvb->freshScan = 1;
    dvb->BuildChannelTree(true, false);
    // The favourites stand with TV before radio and then by name, across providers. The folders
    // have changed places too, as a fresh scan sorts by provider.
    EXPECT_EQ(Tree(), "*Preferiti: Canale 5 Rai 1 Rete 4 Radio 1(r);Mediaset: Canale 5 Rete 4;Rai: Rai 1 Radio 1(r);");
    EXPECT_EQ(dvb->favourites.size(), 4u);
    EXPECT_EQ(DvbChannelCode(2, 5), 0x20005);
}

TEST_F(DvbChannelDatabaseTest, FavouringEveryChannelLeavesTheFavouriteCopiesAlone)
{
    // Radio 1 carries the favourite flags but is left out of the channel list, so its copy in the
    // favourites folder is its sole entry in the tree.
    AddTransponder(522000, {MakeProgram("Rai 1", "Rai", 3401, true),
                            MakeProgram("Radio 1", "Rai", 3501, false, DVB_PROGRAM_FAVOURITE | DVB_PROGRAM_MARKED)});
    dvb->channelList = {{0, 0}};
    dvb->favourites = {{0, 1}}; // a favourite the channel list does not hold
    WindowNotes window;
    // The window counts how often the channel list asks it to rebuild, which shows whether an open
    // dialog would be kept up to date.
    store.SetDialog(std::make_unique<RecordingWindow>(window));
    dvb->BuildChannelTree(false, true);
    EXPECT_EQ(Tree(), "*Preferiti: Radio 1(r);Rai: Rai 1;");
    EXPECT_EQ(window.rebuilds, 1) << "the open channel list shows the new tree";
    // This toggles each channel found in the provider folders. The first call adds Rai 1 and the
    // second takes it out again. Were the copies toggled too, Radio 1 would lose its place as a
    // favourite.
    dvb->FavouriteAllChannels();
    EXPECT_EQ(Tree(), "*Preferiti: Radio 1(r) Rai 1;Rai: Rai 1;");
    EXPECT_EQ(window.rebuilds, 2) << "and the new favourite";
    dvb->FavouriteAllChannels();
    EXPECT_EQ(Tree(), "*Preferiti: Radio 1(r);Rai: Rai 1;") << "a copy is no channel of its own";
    ASSERT_EQ(dvb->favourites.size(), 1u);
    // The favourite left is {0, 1}, Radio 1, the one the test started with.
    EXPECT_EQ(dvb->favourites[0].programIndex, 1);
}

TEST_F(DvbChannelDatabaseTest, NetworkListsGiveTransponderLines)
{
    const fs::path folder = Root("prog/Bitmaps/Default");
    fs::create_directories(folder / "SatFiles");
    // Four networks: a scan list, a channel file, a pair of LNBs, and one without a name whose
    // file points outside the folder.
    tev::test::WriteFileText((folder / "DVB_S.ini").string(),
                             "[Base]\nCount=4\n[NETWORK_0]\nNetworkName=Astra\nFile=astra.ini\n"
                             "[NETWORK_1]\nNetworkName=Lista VDR\nFile=canali.conf\n"
                             "[NETWORK_2]\nNetworkName=Due LNB\nFile=due.ini\n[NETWORK_3]\nFile=../../../escape.ini\n");
    // Entry 0 gives the number of lines; each line holds frequency, polarisation, symbol rate and
    // FEC. The second line has a polarisation and an FEC that are not known, to show that it is
    // still used.
    tev::test::WriteFileText((folder / "SatFiles/astra.ini").string(),
                             "[DVB]\n0=2\n1=11954,H,27500,34\n2=12188,X,27500,99\n");
    // Two LNBs: the first takes network 0, the second network 3.
    tev::test::WriteFileText((folder / "SatFiles/due.ini").string(), "[LNB]\n0=2\n1=0\n2=3\n");
    dvb->DeviceRecord().networkType = DVB_NETWORK_S;
    // The filter selects by kind of file: 2 gives the channel files, 1 the others and 0 both. The
    // index stays the one from the ini file, so it can be passed to SelectNetwork whatever the
    // filter was.
    auto names = [&](int filter) {
        std::string out;
        for (auto& [name, index] : dvb->NetworkNames(filter))
            out += name + "=" + std::to_string(index) + ",";
        return out;
    };
    EXPECT_EQ(names(2), "Lista VDR=1,");
    EXPECT_EQ(names(1), "Astra=0,Due LNB=2,-- ??? --=3,");
    EXPECT_EQ(names(0), "Astra=0,Lista VDR=1,Due LNB=2,-- ??? --=3,");

    // The answer is the number of transponder lines plus one: 2 lines give 3. A 0 means that there
    // is nothing to scan.
    EXPECT_EQ(dvb->SelectNetwork(0), 3);
    dvb->scanIndex = 0;
    ASSERT_EQ(dvb->FrequencyUp(), 1);
    // The list gives MHz and the tuning word kHz: 11954 * 1000. H becomes polarisation 1, and FEC
    // 34, meaning 3/4, becomes 3.
    EXPECT_EQ(dvb->currentTuning[TUNE_FREQUENCY], 11954000);
    EXPECT_EQ(dvb->currentTuning[TUNE_POLARISATION], 1);
    EXPECT_EQ(dvb->currentTuning[TUNE_SYMBOL_RATE], 27500);
    EXPECT_EQ(dvb->currentTuning[TUNE_FEC_RATE], 3);
    ASSERT_EQ(dvb->FrequencyUp(), 1);
    // An unknown polarisation becomes -1 and does not stop the scan.
    EXPECT_EQ(dvb->currentTuning[TUNE_POLARISATION], -1);
    EXPECT_EQ(dvb->FrequencyUp(), 0) << "past the end";

    EXPECT_EQ(dvb->SelectNetwork(2), 3) << "LNB 1 is network 0";
    // While the first LNB is scanned, useLnb2 remembers the network of the second. TryNextLnb
    // moves on to it once and then answers 0, so a scan loop comes to an end.
    EXPECT_EQ(dvb->useLnb2, 3);
    EXPECT_EQ(dvb->TryNextLnb(), 1);
    EXPECT_EQ(dvb->selectedNetwork, 3);
    EXPECT_EQ(dvb->TryNextLnb(), 0);
    EXPECT_EQ(dvb->SelectNetwork(3), 0) << "a file outside the network folder is refused";

    // This network names no file, so its lines come from the ini file itself. The frequency is
    // already in kHz and is not multiplied; the 8 MHz of bandwidth becomes 3.
    tev::test::WriteFileText((folder / "DVB_T.ini").string(), "[Base]\nCount=1\n[NETWORK_0]\n[DVB]\n0=1\n1=522000,8\n");
    dvb->DeviceRecord().networkType = DVB_NETWORK_T;
    // A terrestrial line carries no modulation, so the tuning takes it from here.
    dvb->dvbtcModulation = 3;
    EXPECT_EQ(dvb->SelectNetwork(0), 2);
    dvb->scanIndex = 0;
    ASSERT_EQ(dvb->FrequencyUp(), 1);
    EXPECT_EQ(dvb->currentTuning[TUNE_FREQUENCY], 522000);
    EXPECT_EQ(dvb->currentTuning[TUNE_BANDWIDTH], 3);
    EXPECT_EQ(dvb->currentTuning[TUNE_MODULATION], 3);
}

TEST_F(DvbChannelDatabaseTest, AChannelLineGivesItsStreamsAndTuning)
{
    const std::string conf = Root("canali.conf");
    // A field of 1500 characters makes the line far longer than an ordinary one, to catch a reader
    // with a fixed line buffer.
    const std::string longField(1500, '0');
    tev::test::WriteFileText(conf,
                             "Das Erste;ARD:11836:hC34:S19.2E:27500:101:102=deu,103;106:104:0:28106:1:1101:0\n"
                             "\r\nShort:1:2:3\n"
                             "Lungo;ARD:11836:h:S19.2E:27500:0:110:0:" +
                                 longField +
                                 ":28107:1:1101:0\r\n"
                                 "Ultima;ARD:11836:h:S19.2E:27500:0:111:0:0:28108:1:1101:0");
    dvb->DeviceRecord().networkType = DVB_NETWORK_S;
    ASSERT_EQ(dvb->ImportChannelFile(conf), S_OK);
    // Three lines share frequency and polarisation and so become one transponder, though just the
    // first names an FEC; the tuning is that of the first line.
    ASSERT_EQ(dvb->transponders.size(), 1u);
    const DVB_STREAM_INFO& t = *dvb->transponders[0];
    // Unlike a network list, a satellite line of a channel file keeps its frequency as written.
    EXPECT_EQ(t.tuning[TUNE_FREQUENCY], 11836);
    EXPECT_EQ(t.tuning[TUNE_POLARISATION], 1);
    EXPECT_EQ(t.tuning[TUNE_FEC_RATE], 3);
    EXPECT_EQ(t.tuning[TUNE_SOURCE_KIND], 0);
    ASSERT_EQ(t.programs.size(), 3u)
        << "the short line is skipped, the long one taken whole, the last without its line end";
    const DVB_PROGRAM& p = *t.programs[0];
    EXPECT_EQ(p.name, "Das Erste");
    EXPECT_EQ(p.provider, "ARD");
    EXPECT_EQ(p.serviceId, 28106);
    ASSERT_EQ(p.streams.size(), 4u);
    // Audio comes first: 102 and 103, then 106 from behind the semicolon with a type of its own,
    // and the video PID 101 last. The teletext PID 104 makes no stream.
    const int pids[] = {102, 103, 106, 101}, types[] = {3, 3, 6, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p.streams[i].pid, pids[i]);
        EXPECT_EQ(p.streams[i].streamType, types[i]);
    }
    EXPECT_EQ(t.programs[1]->serviceId, 28107);
    // Lungo and Ultima have 0 for their video PID and so count as radio.
    EXPECT_EQ(Tree(), "ARD: Das Erste Lungo(r) Ultima(r);");
}

TEST_F(DvbChannelDatabaseTest, AConvertedTerrestrialListImportsOnlyItsTerrestrialLines)
{
    // The conversion needs an outside tool; where it is missing the test is skipped and does not
    // fail.
    if (!tev::test::OnPath("dvb-format-convert"))
        GTEST_SKIP() << "dvb-tools is not installed";
    const std::string v5 = Root("channels.v5"), conf = Root("rai.conf");
    // The tuning shared by all three services; the frequency is added to each of them separately.
    std::string service =
        "\tMODULATION = QAM/64\n\tBANDWIDTH_HZ = 8000000\n\tINVERSION = AUTO\n\tCODE_RATE_HP = 2/3\n"
        "\tCODE_RATE_LP = NONE\n\tGUARD_INTERVAL = 1/4\n\tTRANSMISSION_MODE = 8K\n"
        "\tHIERARCHY = NONE\n\tDELIVERY_SYSTEM = DVBT\n";
    tev::test::WriteFileText(
        v5,
        "[Rai 1]\n\tSERVICE_ID = 3401\n\tVIDEO_PID = 513\n\tAUDIO_PID = 651 652\n"
        "\tFREQUENCY = 522000000\n" +
            service +
            "[Rai 2]\n\tSERVICE_ID = 3402\n\tVIDEO_PID = 514\n\tAUDIO_PID = 661\n"
            "\tFREQUENCY = 522000000\n" +
            service + "[Radio 1]\n\tSERVICE_ID = 3501\n\tAUDIO_PID = 701\n\tFREQUENCY = 706000000\n" + service);
    auto converted = tev::test::RunCommand({"dvb-format-convert", "-I", "DVBV5", "-O", "VDR", v5, conf});
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    std::string text = tev::test::ReadFileText(conf);
    // A satellite line is added after the conversion, so that the file holds something the
    // terrestrial device must leave out.
    text += "Satellite;Other:11836:hC34:S19.2E:27500:101:102:0:0:9999:1:1101:0\n";
    tev::test::WriteFileText(conf, text);
    ASSERT_EQ(dvb->ImportChannelFile(conf), S_OK);
    // Three services on two frequencies: Rai 1 and Rai 2 share the first transponder, Radio 1 has
    // the second.
    ASSERT_EQ(dvb->transponders.size(), 2u);
    // The word holds kHz: the 522000000 Hz of the source give 522000.
    EXPECT_EQ(dvb->transponders[0]->tuning[TUNE_FREQUENCY], 522000);
    EXPECT_EQ(dvb->transponders[0]->tuning[TUNE_BANDWIDTH], 3);
    EXPECT_EQ(dvb->transponders[0]->tuning[TUNE_MODULATION], 3);
    EXPECT_EQ(dvb->transponders[0]->tuning[TUNE_SOURCE_KIND], 3);
    EXPECT_EQ(dvb->transponders[1]->tuning[TUNE_FREQUENCY], 706000);
    ASSERT_EQ(dvb->transponders[0]->programs.size(), 2u);
    const DVB_PROGRAM& rai1 = *dvb->transponders[0]->programs[0];
    EXPECT_EQ(rai1.serviceId, 3401);
    EXPECT_EQ(rai1.videoPid, 513);
    // The first of the two audio PIDs, 651 and 652, becomes the program's own; both are counted as
    // streams.
    EXPECT_EQ(rai1.audioPid, 651);
    EXPECT_EQ(rai1.provider, "rai") << "the file's name stands for a missing provider";
    EXPECT_EQ(CountAudioStreams(&rai1), 2);
    EXPECT_EQ(dvb->transponders[1]->programs[0]->serviceId, 3501);
    EXPECT_EQ(dvb->FindChannelEntryByServiceId(9999), nullptr) << "the satellite line is dropped";
    EXPECT_EQ(dvb->favourites.size(), 3u) << "a terrestrial import makes every channel a favourite";
}

TEST_F(DvbChannelDatabaseTest, TheShippedSatelliteListsReachBothLnbsAndTheChannelFile)
{
    fs::create_directories(Root("prog/Bitmaps"));
    // The test works on a copy of the lists in the source tree, so it checks the shipped data too
    // and can add a file later without changing it.
    fs::copy(tev::test::SourceDir() + "/resources/skin/default", Root("prog/Bitmaps/Default"),
             fs::copy_options::recursive);
    dvb->DeviceRecord().networkType = DVB_NETWORK_S;
    EXPECT_EQ(dvb->NetworkNames(2).size(), 1u);
    // The pair of LNBs starts with its first network, and useLnb2 holds the second, 1, until
    // TryNextLnb moves on.
    EXPECT_EQ(dvb->SelectNetwork(2), 3);
    EXPECT_EQ(dvb->useLnb2, 1);
    EXPECT_EQ(dvb->TryNextLnb(), 1);
    // The plain number of lines, without the one that SelectNetwork adds.
    EXPECT_EQ(dvb->GetNetworkTransponderCount(), 2);
    EXPECT_EQ(dvb->SelectNetwork(3), 0) << "a channel file is imported, not scanned";
    EXPECT_EQ(dvb->CountPrograms(), 2);
    EXPECT_NE(dvb->FindChannelEntryByServiceId(28006), nullptr);
    // Over channels already in the list the file goes in only when the user says so.
    const std::string one = Root("one.conf");
    tev::test::WriteFileText(one, "Ultima;ARD:11836:h:S19.2E:27500:0:111:0:0:28108:1:1101:0\n");
    // Importing this file directly asks nothing and replaces the list: one program is left, which
    // the answer No must keep.
    ASSERT_EQ(dvb->ImportChannelFile(one), S_OK);
    tev::test::TestApp app; // the question is asked on the main window's thread
    tev::test::CMainWindow main;
    ASSERT_TRUE(main.CreateEx(0, "STATIC", "tev4", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100}, nullptr, 0));
    app.m_pMainWnd = &main;
    tev::test::ScriptedAnswers answers;
    // The earlier answers are kept and put back below, before the scripted ones go out of scope.
    IRequesterAnswers* before = SetRequesterAnswers(&answers);
    // The buttons count from 1: 2 is No and 1 is Sì. SelectNetwork answers 0 either way, so it is
    // the program count that tells them apart.
    answers.Queue({tev::test::Press(2)});
    EXPECT_EQ(dvb->SelectNetwork(3), 0);
    EXPECT_EQ(dvb->CountPrograms(), 1) << "No keeps the list";
    answers.Queue({tev::test::Press(1)});
    EXPECT_EQ(dvb->SelectNetwork(3), 0);
    EXPECT_EQ(dvb->CountPrograms(), 2) << "Sì takes the file's";
    SetRequesterAnswers(before);
    // The application must let go of the window before it is destroyed.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    ASSERT_EQ(answers.seen.size(), 2u);
    std::string message = answers.seen[0].message; // as wrapped to the box
    // The box breaks the text to its width, so the line breaks are removed before comparing.
    for (size_t at; (at = message.find("\r\n")) != std::string::npos;)
        message.erase(at, 2);
    EXPECT_EQ(message, "Desideri sostituire la lista dei canali attuali con la lista dei canali da selezionata?");
    EXPECT_EQ(answers.seen[0].captions[0], "Sì");
    EXPECT_EQ(answers.seen[0].captions[1], "No");

    // A default list is a database of ours: it replaces the tuner's.
    ASSERT_TRUE(dvb->SaveDatabase(Root("prog/Bitmaps/Default/SatFiles/DVBS_Def_Astra.dat")));
    dvb->ClearDatabase();
    EXPECT_EQ(dvb->LoadDefaultSatelliteList(0), 1);
    EXPECT_EQ(dvb->CountPrograms(), 2);
    EXPECT_EQ(dvb->LoadDefaultSatelliteList(1), 0) << "not shipped";
    // These two lie on either side of the allowed range.
    EXPECT_FALSE(CDVBCaptureController::IsValidDefaultListKind(4));
    EXPECT_FALSE(CDVBCaptureController::IsValidDefaultListKind(-1));
    {
        // Files may grow to 30 bytes while this object lives, too few for the database. The braces
        // end the limit before the rest of the test.
        tev::test::FileSizeLimit full(30);
        EXPECT_FALSE(dvb->SaveDatabase(Root("full.dat"))) << "a full disk is no success";
    }

    dvb->DeviceRecord().networkType = DVB_NETWORK_T;
    // By the same count plus one, the shipped terrestrial list has 3 lines and the cable list
    // below has 2.
    EXPECT_EQ(dvb->SelectNetwork(0), 4);
    dvb->DeviceRecord().networkType = DVB_NETWORK_C;
    // Cable offers no names to choose from, yet its list can be selected as network 0.
    EXPECT_TRUE(dvb->NetworkNames(0).empty());
    EXPECT_EQ(dvb->SelectNetwork(0), 3);
    dvb->scanIndex = 0;
    ASSERT_EQ(dvb->FrequencyUp(), 1);
    EXPECT_EQ(dvb->currentTuning[TUNE_MODULATION], 3);
    EXPECT_EQ(dvb->currentTuning[TUNE_INVERSION], 2);
}
