// The channel update file: records written by the digital tuner's slots
// are read back by an independent struct reader, and files written by
// that reader's writer are applied to another tuner's channels.
#include "tvcapture/BDACaptureCtrl.h"

#include "tests/support/CaptureDevices.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// The reader's expected lines below spell these numbers out as text, so a change here has to be
// made there too.
constexpr int32_t kFrequencyA = 474000, kFrequencyB = 482000, kSymbolRate = 6900;

// Sound comes first and pictures are optional, so a service made with `video` false has one stream
// and counts as radio. With a pmt of 100 the sound stream gets 102 and the picture stream 101.
DVB_PROGRAM MakeService(const char* provider, const char* name, int32_t sid, int32_t pmt, bool video)
{
    DVB_PROGRAM s;
    s.provider = provider;
    s.name = name;
    s.serviceId = sid;
    s.pid2 = pmt;
    s.streams.push_back({DVB_SUBTYPE_AUDIO, 3, pmt + 2, sid, pmt, 7, 0});
    if (video)
        s.streams.push_back({DVB_SUBTYPE_VIDEO, 2, pmt + 1, sid, pmt, 1, 0});
    return s;
}

// A line break at the very end adds no empty line, so the size of the result is the number of
// lines printed.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ChannelUpdateTest : public ::testing::Test {
protected:
    void SetUp() override { tev::test::IsolateUserFolders(m_dir.Path()); }
    void TearDown() override
    {
        // The fixture's own reference keeps each controller alive until here, when the store local
        // to the test has already been destroyed.
        for (CBDACaptureCtrl* c : m_controllers)
            c->Release();
    }

    // A DVB-T tuner registered in its own store.
    CBDACaptureCtrl* Tuner(CChannelListStore& store, const char* name)
    {
        auto* controller = new CBDACaptureCtrl(name, nullptr, nullptr);
        controller->AddRef();
        m_controllers.push_back(controller);
        controller->DeviceRecord().networkType = DVB_NETWORK_T;
        TSettings settings;
        std::snprintf(settings.videoDriver, sizeof settings.videoDriver, "%s", name);
        // The store finds a device by its object pointer. Registration and the later
        // FindDeviceByObject calls use the same cast, so that both name the same address.
        EXPECT_EQ(store.RegisterDevice(static_cast<IZQTuner*>(controller), &settings), S_OK);
        return controller;
    }

    // Fills the tuner's list directly, without a scan. The order of the calls and of the services
    // sets the codes: the first service of the second call is DvbChannelCode(1, 0).
    static void AddTransponder(CBDACaptureCtrl* c, int32_t frequency, std::vector<DVB_PROGRAM> services)
    {
        auto t = std::make_unique<DVB_STREAM_INFO>();
        t->tuning[TUNE_SOURCE_KIND] = DVB_NETWORK_T;
        t->tuning[TUNE_FREQUENCY] = frequency;
        t->tuning[TUNE_SYMBOL_RATE] = kSymbolRate;
        for (DVB_PROGRAM& s : services)
            t->programs.push_back(std::make_unique<DVB_PROGRAM>(std::move(s)));
        c->transponders.push_back(std::move(t));
    }

    std::string WriteFile(const std::string& name, const std::string& json)
    {
        const std::string path = (m_dir.Path() / name).string();
        // The file comes from a separate Python writer, so a mistake shared by the program's own
        // writer and reader can't hide. A failed run is reported but does not stop the test, which
        // goes on with the path.
        const auto made = tev::test::RunPythonScript("tvcapture/channel_update.py", {"write", path, json});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return path;
    }

    // The device's channels as "bouquet/channel" in store order.
    static std::string Tree(CChannelListStore& store, CBDACaptureCtrl* c)
    {
        std::string tree;
        // A device that is not registered gives the same empty text as one without channels, so
        // tests that need the difference check the device first.
        const CHANNEL_LIST_ENTRY* device = store.FindDeviceByObject(static_cast<IZQTuner*>(c));
        for (const CHANNEL_LIST_ENTRY* b = device ? device->firstChild : nullptr; b; b = b->next)
            for (const CHANNEL_LIST_ENTRY* ch = b->firstChild; ch; ch = ch->next)
                tree += std::string(b->name) + "/" + ch->name + (ch->flags & CHANNEL_FLAG_RADIO ? "(r)" : "") + ";";
        return tree;
    }

    tev::test::TempDir m_dir;
    std::vector<CBDACaptureCtrl*> m_controllers;
};

TEST_F(ChannelUpdateTest, WrittenRecordsAreReadBackByAnIndependentReader)
{
    CChannelListStore store{""};
    CBDACaptureCtrl* tuner = Tuner(store, "writer");
    AddTransponder(tuner, kFrequencyA,
                   {MakeService("RAI", "Uno", 1, 100, true), MakeService("RAI", "Radio", 2, 200, false)});
    AddTransponder(tuner, kFrequencyB, {MakeService("Mediaset", "Cinque", 5, 500, true)});
    const std::string path = (m_dir.Path() / "updates.dat").string();
    ASSERT_EQ(tuner->CreateChannelUpdateFile(path), 1);

    // Each entry carries nothing but its number, which is enough for the tuner to find the
    // service: (0, 1) is the second service of the first transponder. (4, 0) lies beyond the two
    // transponders added above.
    CHANNEL_LIST_ENTRY uno, radio, cinque, nothing;
    uno.number = DvbChannelCode(0, 0);
    radio.number = DvbChannelCode(0, 1);
    cinque.number = DvbChannelCode(1, 0);
    nothing.number = DvbChannelCode(4, 0);
    EXPECT_EQ(tuner->AppendUpdateRecordAdded(&uno), S_OK);
    EXPECT_EQ(tuner->AppendUpdateRecordRemoved(&radio), S_OK);
    EXPECT_EQ(tuner->AppendUpdateRecordRemoved(&nothing), S_FALSE) << "an entry naming no service writes nothing";
    // The new half first: the record goes out once both are there.
    EXPECT_EQ(tuner->SetUpdateRecordNew(&cinque), S_OK);
    // The new half alone already makes the pending record a change, but nothing is written until
    // the old half follows.
    EXPECT_EQ(tuner->PendingUpdate().kind, UPDATE_CHANNEL_CHANGED);
    EXPECT_EQ(tuner->SetUpdateRecordOld(&uno), S_OK);
    EXPECT_TRUE(tuner->UpdateWritten());

    const auto read = tev::test::RunPythonScript("tvcapture/channel_update.py", {"read", path});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    const std::vector<std::string> lines = Lines(read.output);
    // One version line and three records: the entry that named no service has left nothing behind
    // in the file.
    ASSERT_EQ(lines.size(), 4u) << read.output;
    EXPECT_EQ(lines[0], "version 260");
    const size_t uno_bytes = UpdateHalfBytes(MakeService("RAI", "Uno", 1, 100, true));
    const size_t radio_bytes = UpdateHalfBytes(MakeService("RAI", "Radio", 2, 200, false));
    // A half without a service still takes up room in its record, so its size is part of each sum
    // below, between the 2 bytes in front and the 2 at the end.
    const size_t empty = UpdateHalfBytes(DVB_PROGRAM{});
    // The line starts with the record's kind and network. After the names come the service id, the
    // pmt and the number of streams, so "1 100 2" is service 1 on 100 with sound and pictures.
    EXPECT_EQ(lines[1],
              "1 3 | old: - | new: 474000 6900 RAI/Uno 1 100 2 | bytes " + std::to_string(2 + empty + uno_bytes + 2));
    EXPECT_EQ(lines[2], "2 3 | old: 474000 6900 RAI/Radio 2 200 1 | new: - | bytes " +
                            std::to_string(2 + radio_bytes + empty + 2));
    // The 80 characters end with the space after "500", so the stream count and the size of this
    // record are not compared.
    EXPECT_EQ(lines[3].substr(0, 80),
              "4 3 | old: 474000 6900 RAI/Uno 1 100 2 | new: 482000 6900 Mediaset/Cinque 5 500 ");
}

TEST_F(ChannelUpdateTest, AnExistingFileIsNotMadeAgainAndTheSlotsThenWriteNothing)
{
    CChannelListStore store{""};
    CBDACaptureCtrl* tuner = Tuner(store, "writer");
    AddTransponder(tuner, kFrequencyA, {MakeService("RAI", "Uno", 1, 100, true)});
    const std::string path = (m_dir.Path() / "updates.dat").string();
    ASSERT_EQ(tuner->CreateChannelUpdateFile(path), 1);
    const auto before = std::filesystem::file_size(path);
    // Zero says that the file was already there. After this answer the tuner refuses to append,
    // although the first call had left it able to.
    EXPECT_EQ(tuner->CreateChannelUpdateFile(path), 0);
    CHANNEL_LIST_ENTRY uno;
    uno.number = DvbChannelCode(0, 0);
    EXPECT_EQ(tuner->AppendUpdateRecordRemoved(&uno), E_FAIL);
    EXPECT_EQ(tuner->AppendUpdateRecordAdded(&uno), E_FAIL);
    // One half is only stored. The second completes the change and sets off the write, so that is
    // the call that reports the failure.
    EXPECT_EQ(tuner->SetUpdateRecordOld(&uno), S_OK) << "only pending";
    EXPECT_EQ(tuner->SetUpdateRecordNew(&uno), E_FAIL);
    EXPECT_EQ(std::filesystem::file_size(path), before);
    EXPECT_FALSE(tuner->UpdateWritten());
}

TEST_F(ChannelUpdateTest, AFileFromElsewhereAddsRemovesAndMovesChannels)
{
    CChannelListStore store{""};
    CBDACaptureCtrl* tuner = Tuner(store, "reader");
    // The bodies have no outer braces and no frequency; `half` adds both, so one service can be
    // placed on either frequency. Streams are plain number lists read by position, where a leading
    // 2 marks sound and a leading 1 pictures.
    const std::string uno =
        R"("provider":"RAI","name":"Uno","sid":1,"pmt":100,"streams":[[2,3,100,102,1,7],[1,2,100,101,1,1]])";
    const std::string due = R"("provider":"RAI","name":"Due","sid":2,"pmt":200,"streams":[[2,3,200,202,2,7]])";
    const std::string pay =
        R"("provider":"RAI","name":"Pay","sid":3,"pmt":300,"scrambled":1,"streams":[[2,3,300,302,3,7]])";
    const std::string unoHd =
        R"("provider":"RAI HD","name":"Uno HD","sid":1,"pmt":100,"streams":[[1,27,100,101,1,1],[2,3,100,102,1,7]])";
    auto half = [](int32_t frequency, const std::string& body) {
        return "{\"freq\":" + std::to_string(frequency) + ",\"sr\":6900," + body + "}";
    };
    // Four records go in. The three for network 3 share one frequency and so make one transponder
    // with three services; the fourth, for network 1, is passed over. The scrambled service gets
    // no channel, which leaves two.
    const std::string first = WriteFile("first.dat", "[{\"kind\":1,\"net\":3,\"new\":" + half(kFrequencyA, uno) +
                                                         "},{\"kind\":1,\"net\":3,\"new\":" + half(kFrequencyA, due) +
                                                         "},{\"kind\":1,\"net\":3,\"new\":" + half(kFrequencyA, pay) +
                                                         "},{\"kind\":1,\"net\":1,\"new\":" + half(kFrequencyB, due) +
                                                         "}]");
    // The path must be set before the store is, because SetChannelStore is the call that reads the
    // file and applies it.
    tuner->SetChannelUpdatePath(first);
    ASSERT_EQ(tuner->SetChannelStore(&store), S_OK);
    const CHANNEL_LIST_ENTRY* device = store.FindDeviceByObject(static_cast<IZQTuner*>(tuner));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->flags & (CHANNEL_FLAG_OFFERS_FAVOURITES | CHANNEL_FLAG_OFFERS_GUIDE),
              CHANNEL_FLAG_OFFERS_FAVOURITES | CHANNEL_FLAG_OFFERS_GUIDE);
    ASSERT_EQ(tuner->transponders.size(), 1u) << "the cable record is for another network";
    EXPECT_EQ(tuner->transponders[0]->programs.size(), 3u) << "the scrambled service stays on its transponder";
    EXPECT_EQ(tuner->channelList.size(), 2u);
    EXPECT_EQ(Tree(store, tuner), "RAI/Uno;RAI/Due(r);");
    // Applying the same file again finds every channel present; channels
    // without a named logo take their service's kind.
    CHANNEL_LIST_ENTRY* unoEntry = store.FindDeviceByObject(static_cast<IZQTuner*>(tuner))->firstChild->firstChild;
    CHANNEL_LIST_ENTRY* dueEntry = unoEntry->next;
    ASSERT_NE(dueEntry, nullptr);
    unoEntry->logoId = CHANNEL_LOGO_NONE;
    dueEntry->logoId = CHANNEL_LOGO_TV;
    ASSERT_EQ(tuner->SetChannelStore(&store), S_OK);
    EXPECT_EQ(tuner->channelList.size(), 2u);
    EXPECT_EQ(tuner->transponders[0]->programs.size(), 3u);
    EXPECT_EQ(unoEntry->logoId, CHANNEL_LOGO_TV);
    EXPECT_EQ(dueEntry->logoId, CHANNEL_LOGO_RADIO) << "sound without pictures";
    // Ids from kFirstNamedLogoId upwards stand for logos chosen by name, which the service's kind
    // must not replace.
    unoEntry->logoId = kFirstNamedLogoId + 2;
    ASSERT_EQ(tuner->SetChannelStore(&store), S_OK);
    EXPECT_EQ(unoEntry->logoId, kFirstNamedLogoId + 2) << "a named logo stays";
    CHANNEL_LIST_ENTRY unknown;
    unknown.type = CHANNEL_ENTRY_CHANNEL;
    unknown.number = DvbChannelCode(7, 7);
    unknown.logoId = CHANNEL_LOGO_THIRD;
    EXPECT_EQ(tuner->GetServiceLogoId(&unknown), CHANNEL_LOGO_THIRD) << "no service: its own";

    // "Due" twice in the list: both positions go.
    tuner->channelList.push_back(tuner->channelList[1]);
    // The second file takes "Due" away and turns "Uno" into "Uno HD" on the other frequency. Of
    // the three list positions both for "Due" go, and the one left has changed its place.
    const std::string second = WriteFile("second.dat", "[{\"kind\":2,\"net\":3,\"old\":" + half(kFrequencyA, due) +
                                                           "},{\"kind\":4,\"net\":3,\"old\":" + half(kFrequencyA, uno) +
                                                           ",\"new\":" + half(kFrequencyB, unoHd) + "}]");
    tuner->SetChannelUpdatePath(second);
    ASSERT_EQ(tuner->SetChannelStore(&store), S_OK);
    ASSERT_EQ(tuner->channelList.size(), 1u);
    // The old transponder keeps index 0 and the new frequency is added behind it. A channel's
    // number is made from its position, so the move has to renumber the entry as well, which the
    // last check confirms.
    const DVB_SIMPLE_LIST moved = tuner->channelList[0];
    EXPECT_EQ(moved.transponderIndex, 1) << "a new transponder for the new frequency";
    const DVB_PROGRAM* service = tuner->GetProgram(moved.transponderIndex, moved.programIndex);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->name, "Uno HD");
    EXPECT_EQ(service->streams.size(), 2u);
    EXPECT_EQ(Tree(store, tuner), "RAI HD/Uno HD;") << "moved into the new provider's bouquet, the old one gone";
    const CHANNEL_LIST_ENTRY* channel = store.FindDeviceByObject(static_cast<IZQTuner*>(tuner))->firstChild->firstChild;
    EXPECT_EQ(channel->number, DvbChannelCode(moved.transponderIndex, moved.programIndex));
}

TEST_F(ChannelUpdateTest, AHeaderAloneOrACutLastRecordAppliesNothing)
{
    const std::string due =
        R"({"freq":474000,"sr":6900,"provider":"RAI","name":"Due","sid":2,"pmt":200,"streams":[[2,3,200,202,2,7]]})";
    // The first file has a header and no record. The second has two whole records before the cut
    // one, and they are dropped with it: a file is applied completely or not at all.
    for (const std::string& json :
         {std::string("[]"),
          "[{\"kind\":1,\"net\":3,\"new\":" + due + "},{\"kind\":1,\"net\":3,\"new\":" + due + "},{\"cut\":1}]"}) {
        // Each file gets a store and a tuner of its own, so nothing applied for one can show up in
        // the other.
        CChannelListStore store{""};
        CBDACaptureCtrl* tuner = Tuner(store, "reader");
        tuner->SetChannelUpdatePath(WriteFile("broken.dat", json));
        std::vector<UPDATECHANNEL_NFO> records;
        EXPECT_EQ(tuner->ReadChannelUpdateFile(&records), E_FAIL) << json;
        // A file that can't be read does not keep the tuner from taking the store; it only leaves
        // the lists empty.
        ASSERT_EQ(tuner->SetChannelStore(&store), S_OK);
        EXPECT_TRUE(tuner->channelList.empty()) << json;
        EXPECT_TRUE(tuner->transponders.empty()) << json;
    }
}

TEST(ChannelUpdateData, CountsAndTextsAreBoundedByTheBytesLeft)
{
    std::vector<uint8_t> data;
    AppendChannelUpdateHeader(&data);
    UPDATECHANNEL_NFO record;
    record.kind = UPDATE_CHANNEL_ADDED;
    record.newHalf.service = MakeService("RAI", "Uno", 1, 100, true);
    AppendUpdateRecord(&data, &record);
    std::vector<UPDATECHANNEL_NFO> records;
    ASSERT_EQ(ReadChannelUpdateData(data.data(), data.size(), &records), S_OK);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].newHalf.service.name, "Uno");
    // The test does not set `valid` itself. Reading sets it, and so tells a half that holds a
    // service from an empty one.
    EXPECT_TRUE(records[0].newHalf.valid);
    EXPECT_FALSE(records[0].oldHalf.valid);

    // The new half's stream count claims more streams than bytes follow.
    const size_t countAt = data.size() - 2 - 21 * 2 - 4;
    std::vector<uint8_t> broken = data;
    broken[countAt + 3] = 0x7F;
    records.clear();
    EXPECT_EQ(ReadChannelUpdateData(broken.data(), broken.size(), &records), E_FAIL);
    // Texts of 255 characters and more take the longer length forms.
    for (size_t length : {size_t(254), size_t(255), size_t(300), size_t(70000)}) {
        UPDATECHANNEL_NFO named;
        named.kind = UPDATE_CHANNEL_REMOVED;
        named.oldHalf.service.provider = std::string(length, 'p');
        named.oldHalf.service.name = "N";
        std::vector<uint8_t> file;
        AppendChannelUpdateHeader(&file);
        AppendUpdateRecord(&file, &named);
        // The header takes 11 bytes, the last two of them the version. UpdateHalfBytes has to
        // count the longer length forms too, or this sum is wrong from 255 on.
        EXPECT_EQ(file.size(), 11 + 2 + UpdateHalfBytes(named.oldHalf.service) + UpdateHalfBytes(DVB_PROGRAM{}) + 2);
        std::vector<UPDATECHANNEL_NFO> back;
        ASSERT_EQ(ReadChannelUpdateData(file.data(), file.size(), &back), S_OK) << length;
        EXPECT_EQ(back[0].oldHalf.service.provider.size(), length);
        EXPECT_EQ(back[0].oldHalf.service.name, "N");
    }
    // A version of 258 or less is refused.
    broken = data;
    // The low byte comes first, so 0x02 and 0x01 give 0x0102, which is 258; files written now
    // carry 260.
    broken[9] = 0x02, broken[10] = 0x01;
    EXPECT_FALSE(IsChannelUpdateData(broken.data(), broken.size()));
}

TEST(ChannelUpdateData, TheSharedFolderIsOpenToItsGroupOnly)
{
    tev::test::TempDir dir;
    tev::test::IsolateUserFolders(dir.Path());
    const std::string folder = ChannelUpdateFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.find("ORVEX/Common/MediaCenter/"), std::string::npos) << folder;
    struct stat info {};
    // The folder has to exist as soon as its path has been asked for, since the test does not
    // create it.
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The mask keeps the set-group bit, with which new files take over the folder's group.
    // Comparing the exact mode also catches a group write bit lost to a umask such as 022, which
    // would leave 0750.
    EXPECT_EQ(info.st_mode & 07777, 02770u);
    // The folder's path ends with its separator, so a file name can be added directly.
    EXPECT_EQ(ChannelUpdateFilePath(), folder + "ChannelUpdate.dat");
}

} // namespace
