// The digital tuner on the transport-stream tuner: the graph, the tune
// requests of each network type, the scan of the fixture's transponders
// against what ffprobe reports, and recordings of a TV and a radio service.
#include "CaptureDevices.h"
#include "ConfigTestFixture.h"
#include "core/SpecialFolders.h"
#include "TestRecordItem.h"
#include "TsTuner.h"
#include "tests/support/BdaTunerFixture.h"

#include "export/ModuleHost.h"
#include "platform/dshow/Mpeg2Filters.h"
#include "tvcapture/BDACaptureCtrl.h"
#include "tvcapture/RecordSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

using tev::test::TsTunerBroadcast;

// Streams keep the order in which the script printed them, because the scan test compares them
// with a service's own list index by index.
struct ProbedProgram {
    std::string name, provider;
    std::vector<std::pair<int, std::string>> streams; // PID, codec
};

// What ffprobe reports of a file's programs, by program number.
std::map<int, ProbedProgram> Probe(const std::string& file)
{
    // The script's output is read as a running state: a "program" line makes its number current,
    // and the "stream" lines after it are filed under that number. Streams printed before the
    // first program would land under -1.
    std::map<int, ProbedProgram> programs;
    const auto probed = tev::test::RunPythonScript("tvcapture/ffprobe_programs.py", {file});
    EXPECT_EQ(probed.exitCode, 0) << probed.output;
    std::istringstream lines(probed.output);
    int current = -1;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("program ")) {
            current = std::stoi(line.substr(8));
            // In a line such as "program 3 name Rete Uno provider Alfa", " name " is found at 9
            // and " provider " at 23, so the name starts at 15 and is 23 - 9 - 6 = 8 characters
            // long. Searching for the separators lets names hold spaces, but a name containing "
            // provider " would be cut there.
            const size_t name = line.find(" name "), provider = line.find(" provider ");
            programs[current].name = line.substr(name + 6, provider - name - 6);
            programs[current].provider = line.substr(provider + 10);
        } else if (line.starts_with("stream ")) {
            std::istringstream words(line.substr(7));
            int pid = 0;
            std::string codec;
            words >> pid >> codec;
            programs[current].streams.emplace_back(pid, codec);
        }
    }
    return programs;
}

// Codecs of a recorded file as ffprobe sees them, in stream order.
std::vector<std::string> CodecsOf(const std::string& file)
{
    const auto probed = tev::test::RunCommand(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", file});
    // A non-fatal check: the parsing below still runs, so a failed ffprobe shows up with its
    // output and then again in the caller's comparison.
    EXPECT_EQ(probed.exitCode, 0) << probed.output;
    std::vector<std::string> codecs;
    std::istringstream lines(probed.output);
    // Whatever follows a comma is cut off; without a comma find returns npos and the whole line is
    // kept. Empty lines give no codec.
    for (std::string line; std::getline(lines, line);)
        if (const std::string codec = line.substr(0, line.find(',')); !codec.empty())
            codecs.push_back(codec);
    return codecs;
}

// A failed ffprobe, or output that is not a number, gives 0, which the caller's comparison with
// the expected length then rejects.
double DurationOf(const std::string& file)
{
    const auto probed = tev::test::RunCommand(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
    return probed.exitCode == 0 ? std::atof(probed.output.c_str()) : 0;
}

using BdaCaptureTest = tev::test::BdaTunerFixture;

TEST_F(BdaCaptureTest, TheNetworkTypeIsTheFirstWhoseProviderTheTunerTakes)
{
    // The other tests mostly pass the network type twice; here the second argument is 0, so the
    // type checked below has to come out of the setup itself.
    Open(DVB_NETWORK_T, 0);
    EXPECT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    EXPECT_EQ(controller->DeviceRecord().networkType, DVB_NETWORK_T);
    EXPECT_EQ(controller->dvbtcModulation, 1);
    EXPECT_TRUE(controller->GraphBuilt());
    EXPECT_TRUE(controller->Receiver());
    EXPECT_FALSE(controller->UseDefaultTuningValues());
    // The first tune of a terrestrial tuner without a channel goes to 177500 kHz: no signal there.
    EXPECT_EQ(controller->GetSignalStrength(), 0);
    EXPECT_EQ(controller->GetSignalQuality(), 0);
    // A second device while the graph exists changes nothing.
    ZQVideoDevice other{};
    EXPECT_EQ(controller->SetVideoDevice(&other), S_OK);
    // The null check holds even while the graph exists, where a real device is accepted and
    // ignored.
    EXPECT_EQ(controller->SetVideoDevice(nullptr), E_POINTER);
}

TEST_F(BdaCaptureTest, ATunerTakingNoProviderLeavesTheNetworkTypeAtFour)
{
    Open(0, 0);
    // The exact error of the first attempt is left open. The second one below must give E_FAIL,
    // because it starts from the type 4 that this attempt left in the record.
    EXPECT_TRUE(FAILED(controller->SetupPreview(0, 0)));
    EXPECT_EQ(controller->DeviceRecord().networkType, 4);
    EXPECT_TRUE(controller->GraphFailed());
    // Without a tuning space of type 4 no provider is made.
    EXPECT_EQ(controller->SetupPreview(0, 0), E_FAIL);
}

TEST_F(BdaCaptureTest, SignalStatisticsComeFromTheTunedFilesSidecar)
{
    Open(DVB_NETWORK_T, DVB_NETWORK_T);
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    const struct {
        int frequency;
        LONG strength, quality;
    } cases[] = {{474000, 80, 90}, {634000, 40, 35}, {TsTunerBroadcast::kEmptyFrequency, 0, 0}};
    // One graph serves all three cases; only the frequency changes before a new request is put.
    // The empty frequency comes last, so values kept from the previous tune would show as 40 and
    // 35 instead of 0 and 0.
    for (const auto& c : cases) {
        controller->currentTuning[TUNE_FREQUENCY] = c.frequency;
        ASSERT_EQ(controller->PutTuneRequest(), S_OK);
        EXPECT_EQ(controller->GetSignalStrength(), c.strength) << c.frequency;
        EXPECT_EQ(controller->GetSignalQuality(), c.quality) << c.frequency;
    }
}

// The first tune of each network type, as the graph build makes it.
TEST_F(BdaCaptureTest, AFirstTuneTakesTheDefaultsOfItsNetworkType)
{
    // These values have to be in place before the satellite case builds its graph, since the first
    // tune happens inside SetupPreview. They are compared as integers further down.
    GetProgramIniAccess()->WriteIniText("VCR", "DVBS_LOsc", "9700000");
    GetProgramIniAccess()->WriteIniText("VCR", "DVBS_HOsc", "10650000");
    GetProgramIniAccess()->WriteIniText("VCR", "DVBS_LNBSwitch", "11800000");
    GetProgramIniAccess()->WriteIniText("VCR", "DVBS_Inversion", "1");
    struct Case {
        int networkType;
        const char* dvbtModIni; // null: no file
        LONG frequency, symbolRate, modulation;
        int32_t videoPid, audioPid;
    };
    // The two terrestrial rows differ only in the ini file: with DVBTModulationType=3 the locator
    // must carry 3, and with a file that lacks this key the modulation falls back to 1.
    const Case cases[] = {
        {DVB_NETWORK_C, nullptr, 394000, 6900, 3, 49, 50},
        {DVB_NETWORK_S, nullptr, 11954000, 27500, 20, 610, 620},
        {DVB_NETWORK_T, "[Special]\nDVBTModulationType=3\n", 177500, BDA_NOT_SET, 3, 49, 50},
        {DVB_NETWORK_T, "[Special]\nOther=2\n", 177500, BDA_NOT_SET, 1, 49, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.networkType);
        // Removed on each pass, so that a file written for one case cannot supply the modulation
        // of the next.
        std::filesystem::remove(Root("prog/DVBTMod.ini"));
        if (c.dvbtModIni)
            tev::test::WriteFileText(Root("prog/DVBTMod.ini"), c.dvbtModIni);
        // The old controller is closed and released before the tuner it worked on is destroyed
        // below, and Open then starts afresh. The null check covers a pass on which there is no
        // controller yet.
        if (controller) {
            controller->CloseVideoDevice();
            controller->Release();
            controller = nullptr;
        }
        tuner.reset();
        Open(c.networkType, c.networkType);
        // Must come before SetupPreview, which already makes the tune that is examined here.
        controller->SetUseDefaultTuningValues(true);
        ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
        EXPECT_EQ(controller->currentTuning[TUNE_SOURCE_KIND], c.networkType);
        EXPECT_EQ(controller->currentTuning[TUNE_VIDEO_PID], c.videoPid);
        EXPECT_EQ(controller->currentTuning[TUNE_AUDIO_PID], c.audioPid);
        // The request and its locator arrive with references owned by this test; both are released
        // at the end of the pass.
        ITuneRequest* request = LastTuneRequest();
        ASSERT_TRUE(request);
        ILocator* locator = nullptr;
        ASSERT_EQ(request->get_Locator(&locator), S_OK);
        // No row expects 0 as frequency or modulation, so a getter that failed and left its
        // variable alone would be noticed.
        LONG frequency = 0, symbolRate = 0, modulation = 0;
        locator->get_CarrierFrequency(&frequency);
        locator->get_SymbolRate(&symbolRate);
        locator->get_Modulation(&modulation);
        EXPECT_EQ(frequency, c.frequency);
        EXPECT_EQ(symbolRate, c.symbolRate);
        EXPECT_EQ(modulation, c.modulation);
        if (c.networkType == DVB_NETWORK_S) {
            EXPECT_EQ(controller->currentTuning[TUNE_LNB_LOW], 9700000);
            EXPECT_EQ(controller->currentTuning[TUNE_LNB_HIGH], 10650000);
            EXPECT_EQ(controller->currentTuning[TUNE_LNB_SWITCH], 11800000);
            EXPECT_EQ(controller->currentTuning[TUNE_INVERSION], 1);
            // Read back from the request: the polarisation and an eastern orbit.
            EXPECT_EQ(controller->currentTuning[TUNE_POLARISATION], BDA_POLARISATION_LINEAR_H);
            // Only the low byte of this slot is compared; the mask drops whatever the upper bits
            // hold.
            EXPECT_EQ(controller->currentTuning[TUNE_BOOLEAN] & 0xFF, 0);
        }
        if (c.networkType == DVB_NETWORK_T) {
            // Read back: the tuning space's default locator gives the guard interval, alpha and mode.
            EXPECT_EQ(controller->currentTuning[TUNE_GUARD_INTERVAL], BDA_NOT_SET);
            // The same modulation was checked in the locator above; here it must also have arrived
            // in the controller's own tuning array.
            EXPECT_EQ(controller->currentTuning[TUNE_MODULATION], c.modulation);
        }
        locator->Release();
        request->Release();
    }
}

TEST(BdaTuningModel, EachLocatorAnswersTheInterfacesOfItsKindOnly)
{
    // CoCreateInstance finds the locators by class id, so the classes have to be registered first.
    // This test runs without the fixture and does it itself.
    RegisterBdaClasses();
    const struct {
        const CLSID* kind;
        bool terrestrial, satellite;
    } cases[] = {
        {&CLSID_DVBTLocator, true, false}, {&CLSID_DVBSLocator, false, true}, {&CLSID_DVBCLocator, false, false}};
    for (const auto& c : cases) {
        ILocator* locator = nullptr;
        ASSERT_EQ(
            CoCreateInstance(*c.kind, nullptr, CLSCTX_INPROC_SERVER, IID_ILocator, reinterpret_cast<void**>(&locator)),
            S_OK);
        const struct {
            const IID* iid;
            bool answered;
        } asks[] = {{&IID_IDVBTLocator, c.terrestrial}, {&IID_IDVBSLocator, c.satellite}, {&IID_ITuneRequest, false}};
        // The cable locator must refuse both special interfaces, and ITuneRequest is asked of
        // every kind as an interface that no locator has.
        for (const auto& ask : asks) {
            IUnknown* answer = nullptr;
            EXPECT_EQ(SUCCEEDED(locator->QueryInterface(*ask.iid, reinterpret_cast<void**>(&answer))), ask.answered);
            // A refused interface leaves the pointer null, so SafeRelease is called with null as
            // well.
            SafeRelease(answer);
        }
        locator->Release();
    }
}

TEST_F(BdaCaptureTest, ACableModulationNotSetIsNotPutIntoTheLocator)
{
    Open(DVB_NETWORK_C, DVB_NETWORK_C);
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    controller->currentTuning[TUNE_FREQUENCY] = 474000;
    controller->currentTuning[TUNE_SYMBOL_RATE] = 6875;
    // The order matters: 11 goes first, so a second request that took over the first one's locator
    // would still read 11 instead of BDA_NOT_SET.
    for (int32_t modulation : {11, BDA_NOT_SET}) {
        controller->currentTuning[TUNE_MODULATION] = modulation;
        IDVBTuneRequest* request = nullptr;
        ASSERT_EQ(controller->CreateDVBCTuneRequest(nullptr, &request), S_OK);
        ILocator* locator = nullptr;
        ASSERT_EQ(request->get_Locator(&locator), S_OK);
        // Starts at a value that neither case expects, so a getter that stored nothing fails the
        // comparison.
        LONG put = 0;
        locator->get_Modulation(&put);
        EXPECT_EQ(put, modulation);
        locator->Release();
        request->Release();
    }
}

TEST_F(BdaCaptureTest, AScanFindsWhatFfprobeReportsAndASecondScanOnlyUpdates)
{
    Open(DVB_NETWORK_T, DVB_NETWORK_T);
    UseFixtureFrequencies();
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    EXPECT_EQ(Scan(), (std::vector<int32_t>{3, 2, 2, 0}));
    ASSERT_EQ(controller->transponders.size(), 3u);

    // Both lists are walked with one index, so the scan has to store its transponders in the order
    // of the fixture's list.
    for (size_t t = 0; t < TsTunerBroadcast::Transponders().size(); ++t) {
        const auto& fixture = TsTunerBroadcast::Transponders()[t];
        SCOPED_TRACE(fixture.frequency);
        EXPECT_EQ(controller->transponders[t]->tuning[TUNE_FREQUENCY], fixture.frequency);
        // The expected values come from the very file that stands for this frequency, so new
        // fixture content needs no second table here.
        const std::map<int, ProbedProgram> probed = Probe(s_broadcast->FileOf(fixture.frequency));
        ASSERT_EQ(controller->transponders[t]->programs.size(), probed.size());
        for (size_t i = 0; i < probed.size(); ++i) {
            const DVB_PROGRAM& service = *controller->transponders[t]->programs[i];
            // The map is sorted by program number while the scanned services have an order of
            // their own, so each service is looked up by its id and not by i.
            ASSERT_TRUE(probed.count(service.serviceId)) << service.serviceId;
            const ProbedProgram& p = probed.at(service.serviceId);
            EXPECT_EQ(service.name, p.name);
            EXPECT_EQ(service.provider, p.provider);
            ASSERT_EQ(service.streams.size(), p.streams.size());
            // The first stream of each codec wins, and 0 means there is none. An AC-3-only service
            // therefore expects audioPid 0 although it has sound, and a radio service expects
            // videoPid 0.
            int firstVideo = 0, firstMp2 = 0;
            for (size_t s = 0; s < p.streams.size(); ++s) {
                EXPECT_EQ(service.streams[s].pid, p.streams[s].first);
                if (p.streams[s].second == "mpeg2video" && !firstVideo)
                    firstVideo = p.streams[s].first;
                if (p.streams[s].second == "mp2" && !firstMp2)
                    firstMp2 = p.streams[s].first;
            }
            EXPECT_EQ(service.videoPid, firstVideo);
            EXPECT_EQ(service.audioPid, firstMp2);
            // A service with sound (the AC-3-only one too) has its entry; one without has none.
            const CHANNEL_LIST_ENTRY* entry = ChannelNamed(p.name);
            const bool sound = std::any_of(p.streams.begin(), p.streams.end(),
                                           [](const auto& s) { return s.second == "mp2" || s.second == "ac3"; });
            ASSERT_EQ(entry != nullptr, sound) << p.name;
            if (!entry)
                continue;
            // The number is made from the positions of transponder and service, not from the
            // service id, so the order of both lists is part of what a channel entry means.
            EXPECT_EQ(entry->number, DvbChannelCode(int(t), int(i)));
            EXPECT_EQ((entry->flags & CHANNEL_FLAG_RADIO) != 0, firstVideo == 0) << p.name;
            EXPECT_EQ(std::string(entry->parent->name), p.provider);
            EXPECT_EQ(entry->parent->type, CHANNEL_ENTRY_BOUQUET);
        }
    }
    // Services without sound are missing from this list, so it can be shorter than the sum of the
    // transponders' programs.
    EXPECT_EQ(controller->channelList.size(), 6u);
    // One bouquet per provider under the device.
    std::vector<std::string> bouquets;
    // Children hang on a chain of next pointers; the comparison covers their order as well as
    // their names.
    for (CHANNEL_LIST_ENTRY* child = device->firstChild; child; child = child->next)
        bouquets.push_back(child->name);
    EXPECT_EQ(bouquets, (std::vector<std::string>{"Alfa", "Beta", "Gamma"}));

    // Known services are brought up to date; nothing new, no transponder added.
    controller->transponders[0]->programs[0]->name = "Vecchio";
    const int entries = store.EntryCount();
    EXPECT_EQ(Scan(), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(controller->transponders.size(), 3u);
    // The name spoilt before the second scan is restored, which shows that known services are
    // rewritten even though the scan counts nothing as new.
    EXPECT_EQ(controller->transponders[0]->programs[0]->name, "Rete Uno");
    EXPECT_EQ(store.EntryCount(), entries);
    EXPECT_EQ(controller->channelList.size(), 6u);
}

TEST_F(BdaCaptureTest, AScanWithoutFrequenciesFailsAndOneDuringAScanRefusesChannels)
{
    Open(DVB_NETWORK_T, DVB_NETWORK_T);
    // Called before any frequencies have been supplied and before a graph exists.
    EXPECT_EQ(controller->StartTransponderScan(true), E_FAIL);
    UseFixtureFrequencies();
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    Scan();
    CHANNEL_LIST_ENTRY* entry = ChannelNamed("Rete Due");
    ASSERT_TRUE(entry);
    ChannelRequest request{{}, entry};
    // The first field holds the size of the structure. The third selects the action: 1 begins a
    // scan here, and 3 ends it below.
    CDirectShowController::ScanCommand start{sizeof start, 0, 1, {}};
    ASSERT_EQ(controller->SetScanState(&start, 0), S_OK);
    EXPECT_EQ(controller->SetChannel(&request), E_FAIL);
    // The refusal comes before any channel state is touched: no program is active after the scan,
    // and none is after the refused request.
    EXPECT_EQ(controller->lastProgram, -1);
    CDirectShowController::ScanCommand stop{sizeof stop, 0, 3, {}};
    ASSERT_EQ(controller->SetScanState(&stop, 0), S_OK);
    // The same entry goes through once the scan has ended. Selecting it in the store reaches the
    // controller, which moves to transponder 0, program 1, and the store then reports it as
    // current.
    EXPECT_EQ(store.SelectChannel(entry, false), S_OK);
    EXPECT_EQ(controller->lastTransponder, 0);
    EXPECT_EQ(controller->lastProgram, 1);
    EXPECT_EQ(store.CurrentChannel(), entry);
}

TEST_F(BdaCaptureTest, TheSignalInfoCountsTheServicesVideoAndAudioStreams)
{
    Open(DVB_NETWORK_T, DVB_NETWORK_T);
    UseFixtureFrequencies();
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    Scan();
    ASSERT_EQ(store.SelectChannel(ChannelNamed("Canale Èmme"), false), S_OK);
    // Each pair is the position of the chosen stream and the number of streams of its kind. This
    // service has one video and two audio streams, of which the first is chosen.
    EXPECT_EQ(controller->SignalInfoText(), "VideoChannel: 1/1\r\nAudioChannel: 1/2");
    // A video PID no stream carries shows position 0.
    controller->GetProgram(controller->lastTransponder, controller->lastProgram)->videoPid = 0x1FFF;
    // Only the position falls to 0; the count stays 1 because the service's stream list was not
    // changed, and the audio line is unaffected.
    EXPECT_EQ(controller->SignalInfoText(), "VideoChannel: 0/1\r\nAudioChannel: 1/2");
}

// Twenty seconds of a service on the stepped clock, into the MPEG multiplexer.
TEST_F(BdaCaptureTest, ARecordingHoldsExactlyTheChosenServicesStreams)
{
    Open(DVB_NETWORK_T, DVB_NETWORK_T);
    UseFixtureFrequencies();
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    Scan();
    // The kind of service decides the file's extension as well as its content. "Canale Èmme" has a
    // second sound track, which must not appear in the recorded codecs.
    const struct {
        const char* channel;
        const char* extension;
        std::vector<std::string> codecs;
    } cases[] = {{"Canale Èmme", ".MPG", {"mpeg2video", "mp2"}}, {"Radio Tre", ".MPA", {"mp2"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        CHANNEL_LIST_ENTRY* entry = ChannelNamed(c.channel);
        ASSERT_TRUE(entry);
        // The channel is selected before SetupRecord, because the recording is set up for the
        // service that is current at that moment.
        ASSERT_EQ(store.SelectChannel(entry, false), S_OK);
        auto* item = new TestRecordItem(Root(std::string(c.channel) + ".ZQV"), 0);
        ASSERT_EQ(controller->SetupRecord(item, 0, 0), S_OK);
        EXPECT_TRUE(item->Started());
        ASSERT_EQ(controller->RunGraph(), S_OK);
        // A service without video has no positive PID here, and the mapped PID must then read -1
        // and not 0.
        const int32_t videoPid = controller->currentTuning[TUNE_VIDEO_PID];
        EXPECT_EQ(controller->MappedVideoPid(), videoPid > 0 ? videoPid : -1);
        // The clock is stepped by hand, so twenty seconds of stream pass without waiting for them;
        // the duration check below allows one second either way.
        devices.AdvanceMs(20'000);
        controller->StopGraph();
        // The name is read between StopGraph and StopRecord, while the recording is still set up.
        // It is the item's name with .ZQV replaced by the extension of the service kind.
        const std::string file = controller->RecordFile();
        EXPECT_EQ(file, Root(std::string(c.channel) + c.extension));
        // The record position counts the bytes the file holds, the sound of a radio service too.
        int64_t position = -1, lost = -1;
        ASSERT_EQ(controller->GetRecordPosition(&position, &lost), S_OK);
        EXPECT_EQ(position, int64_t(std::filesystem::file_size(file)));
        controller->StopRecord();
        // StopRecord comes first, so the controller has finished with the item before the test
        // gives up its reference; ffprobe reads the file only after that.
        item->Release();
        EXPECT_EQ(CodecsOf(file), c.codecs);
        EXPECT_NEAR(DurationOf(file), 20.0, 1.0);
    }
}

// Asks pin 0 only, so it suits filters whose input is their first pin. For a null filter or an
// unconnected pin the peer stays null and goes to PinName as null.
std::string PeerName(IBaseFilter* filter)
{
    IPin* input = nullptr;
    IPin* peer = nullptr;
    if (filter && filter->GetPin(0, &input) == S_OK)
        input->ConnectedTo(&peer);
    const std::string name = CaptureDevices::PinName(peer);
    SafeRelease(peer);
    SafeRelease(input);
    return name;
}

// The adapter without a receiver feeds the demultiplexer directly; its five pins are made by name.
TEST_F(BdaCaptureTest, TheUsbAdapterGetsFiveNamedDemultiplexerPinsAndNoReceiver)
{
    // The tuner is built by hand instead of through Open because the adapter is told apart by its
    // device name.
    tuner = std::make_unique<CTransportStreamTuner>(
        TsTunerSetup{s_broadcast->Folder(), DVB_NETWORK_T, "USBDTT - USB DVB-T adapter"});
    controller = new CBDACaptureCtrl("BDA", nullptr, nullptr);
    // The controller is held through a plain pointer, so the test takes a reference of its own
    // before any other code uses the object.
    controller->AddRef();
    IMoniker* moniker = CaptureDevices::Moniker(KSCATEGORY_BDA_NETWORK_TUNER, tuner->DisplayName());
    ASSERT_TRUE(moniker);
    ZQVideoDevice record{};
    // The moniker is put into the record before the test's own reference is released on the next
    // line; in the other order it could already be gone.
    record.moniker = HoldDeviceMoniker(moniker);
    moniker->Release();
    ASSERT_EQ(controller->SetVideoDevice(&record), S_OK);
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    EXPECT_EQ(controller->DeviceRecord().networkType, DVB_NETWORK_T);
    EXPECT_FALSE(controller->Receiver());
    EXPECT_FALSE(controller->NetworkProvider());
    std::vector<std::string> outputs;
    IPin* pin = nullptr;
    // Pin 0 is the demultiplexer's input, so the outputs start at 1. The loop ends at the first
    // index without a pin, and since the whole list is compared, a sixth output would fail the
    // test.
    for (int i = 1; controller->Demultiplexer()->GetPin(i, &pin) == S_OK; ++i) {
        outputs.push_back(CaptureDevices::PinName(pin));
        pin->Release();
    }
    EXPECT_EQ(outputs, (std::vector<std::string>{"Pin1", "Pin2", "Pin3", "Pin4", "Pin5"}));
    EXPECT_EQ(CaptureDevices::PinName(controller->PreviewPin()), "Pin1");
    EXPECT_EQ(CaptureDevices::PinName(controller->AudioPin()), "Pin2");
    // Pin1 and Pin2 serve picture and sound as checked above, so the sections are expected on a
    // later pin, unlike in the graph with a receiver.
    EXPECT_EQ(PeerName(controller->SectionsFilter()), "Pin4");
}

// A preview of a channel feeds the writer without a file; a radio service previews as such.
TEST_F(BdaCaptureTest, APreviewOfAChannelFeedsTheWriterFilter)
{
    Open(DVB_NETWORK_T, DVB_NETWORK_T);
    UseFixtureFrequencies();
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    // No channel has been chosen yet, and without one the setup makes no writer.
    EXPECT_FALSE(controller->WriterFilter());
    Scan();
    // The sections filter takes the demultiplexer's first free pin, the video and audio pins follow.
    EXPECT_EQ(PeerName(controller->SectionsFilter()), "Sections");
    EXPECT_EQ(CaptureDevices::PinName(controller->PreviewPin()), "Video");
    EXPECT_EQ(CaptureDevices::PinName(controller->AudioPin()), "Audio");
    // The radio service follows the TV one on the same controller, so the service kind and the
    // radio flag have to change and cannot be left over from the first pass.
    for (const char* name : {"Rete Uno", "Radio Tre"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(store.SelectChannel(ChannelNamed(name), false), S_OK);
        // Set up again, this time without BDA_PREVIEW_NEEDS_CHANNEL, now that a channel is
        // selected; this is the call after which a writer exists.
        ASSERT_EQ(controller->SetupPreview(0, 0), S_OK);
        const bool radio = std::string(name) == "Radio Tre";
        EXPECT_EQ(controller->CurrentServiceKind(), radio ? 2 : 1);
        EXPECT_EQ((controller->PreviewFlags() & BDA_PREVIEW_FLAG_RADIO) != 0, radio);
        ASSERT_TRUE(controller->WriterFilter());
        IDSCaptureControl* control = nullptr;
        ASSERT_EQ(controller->WriterFilter()->QueryInterface(IID_IDSCaptureControl, reinterpret_cast<void**>(&control)),
                  S_OK);
        ASSERT_EQ(controller->RunGraph(), S_OK);
        devices.AdvanceMs(2000);
        int64_t videoPackets = -1;
        // Asked of the writer itself, the first value is a count of video packets here, whereas
        // the recording test asks the controller and gets bytes. It must stay at or below 0 for
        // radio.
        control->GetRecordPosition(&videoPackets, 0);
        EXPECT_EQ(videoPackets > 0, !radio) << videoPackets;
        control->Release();
        controller->StopPreview();
    }
}

// The end of a scan saves the channel map with the channels it found.
TEST_F(BdaCaptureTest, TheEndOfAScanSavesTheChannelMap)
{
    Open(DVB_NETWORK_T, DVB_NETWORK_T);
    const std::string map = Root("devicemanager.dat");
    {
        // A second store on a file of its own; the fixture's store takes no part until the end of
        // the block.
        CChannelListStore saved(map);
        TSettings settings;
        std::snprintf(settings.videoDriver, sizeof settings.videoDriver, "%s", TsTunerBroadcast::kTunerName);
        // Registering comes before the scan, so that the channels found go into this store and its
        // file.
        ASSERT_EQ(saved.RegisterDevice(controller, &settings), S_OK);
        UseFixtureFrequencies();
        ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
        Scan();
        const int scanned = saved.EntryCount();
        // Without this check an empty map would pass the comparison below, with 0 equal to 0.
        ASSERT_GT(scanned, 1);
        // A separate object reads the file while the first store is still alive, so a save made
        // only by that store's destructor would come too late to count.
        const CChannelListStore reread(map);
        EXPECT_EQ(reread.EntryCount(), scanned) << "saved before the store goes";
        // The store declared in this block is destroyed at its end; the controller gets the
        // fixture's store back first, so it keeps no pointer to a dead object.
        controller->SetChannelStore(&store);
    }
}

// Under the recorder a tuner without a store takes the recorder's, and a
// device registered there without names gives the channel file.
TEST_F(BdaCaptureTest, UnderTheRecorderTheChannelFileOfAnUnnamedDeviceIsTheDatabase)
{
    Open(DVB_NETWORK_T, DVB_NETWORK_T);
    auto* bare = new CBDACaptureCtrl("BDA", nullptr, nullptr);
    bare->AddRef();
    // The type is set by hand because this controller has no device, and the file name begins with
    // the network type.
    bare->DeviceRecord().networkType = DVB_NETWORK_T;
    bare->BuildChannelListPath();
    const std::string own = bare->databasePath;
    EXPECT_TRUE(own.ends_with("DVBT_ChannelList.dat")) << own;
    const TSettings unnamed{};
    ASSERT_EQ(store.RegisterDevice(controller, &unnamed), S_OK);
    // The hooks below are lambdas without captures, which can reach static variables but no
    // locals. The pointer is assigned in a separate statement because a static initialiser runs
    // once only, and a repeated run has a new store.
    static CChannelListStore* recorderStore;
    recorderStore = &store;
    // Only its address is used, as a window handle that is not null.
    static int window;
    auto& recorder = GetTvRecorderServices();
    // The path is built once more before the hooks are set, to show that registering a device
    // changes nothing by itself.
    bare->BuildChannelListPath();
    const std::string withoutRecorder = bare->databasePath;
    recorder.GetRecorderWindow = [] { return reinterpret_cast<HWND>(&window); };
    recorder.GetRecorderChannelStore = [] { return recorderStore; };
    bare->BuildChannelListPath();
    const std::string underRecorder = bare->databasePath;
    // The hooks are global. They are cleared before the assertions, so that an early return cannot
    // leave them pointing at this test's store.
    recorder.GetRecorderWindow = nullptr;
    recorder.GetRecorderChannelStore = nullptr;
    bare->Release();
    EXPECT_EQ(withoutRecorder, own);
    // The device registered above was added last, so its settings are at the final index.
    const TSettings* registered = store.SettingsAt(store.SettingsCount() - 1);
    ASSERT_TRUE(registered);
    EXPECT_EQ(underRecorder, registered->channelListFile);
    // The number in the name is the device id: for an id of 7 the path would end in
    // "ChannelList7.dat".
    EXPECT_TRUE(underRecorder.ends_with("ChannelList" + std::to_string(registered->deviceId) + ".dat"))
        << underRecorder;
}

// The recorder learns when the graph stops, not when it was not running.
TEST_F(BdaCaptureTest, TheRecorderHearsThatTheGraphStopped)
{
    Open(DVB_NETWORK_T, DVB_NETWORK_T);
    UseFixtureFrequencies();
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    Scan();
    ASSERT_EQ(store.SelectChannel(ChannelNamed("Rete Uno"), false), S_OK);
    ASSERT_EQ(controller->SetupPreview(0, 0), S_OK);
    static int stops;
    // A static keeps its value if the test is repeated in one process, so it is reset on each run.
    stops = 0;
    GetTvRecorderServices().NotifyRecorderGraphStopped = [] { ++stops; };
    // The graph is set up but has not been run, so this stop must not count; the number is kept
    // and checked once the hook is cleared.
    controller->StopGraph();
    const int stopsBeforeRunning = stops;
    const HRESULT ran = controller->RunGraph();
    controller->StopGraph();
    GetTvRecorderServices().NotifyRecorderGraphStopped = nullptr;
    EXPECT_EQ(stopsBeforeRunning, 0) << "never run";
    EXPECT_EQ(ran, S_OK);
    // Two stops give one notification, the one that followed a run.
    EXPECT_EQ(stops, 1);
    controller->StopPreview();
}

// A section longer than a section buffer comes back cut; the table read drops it.
TEST_F(BdaCaptureTest, ASectionCutByItsBufferIsDropped)
{
    tev::test::TempDir folder;
    // A PAT whose length field claims 4095 bytes, packed into packets of PID 0.
    std::vector<BYTE> section = {0x00, 0xBF, 0xFF, 0x00, 0x01, 0xC1, 0x00, 0x00};
    // The length counts the bytes after the three-byte header, so the whole section is 3 + 4095 =
    // 4098 bytes.
    section.resize(3 + 4095, 0xFF);
    std::vector<BYTE> stream;
    // The first packet carries 188 - 4 - 1 = 183 bytes of the section and the following ones 184.
    // The remaining 3915 bytes need 22 more packets, 23 in all, with 51 bytes in the last.
    for (size_t at = 0, counter = 0; at < section.size(); ++counter) {
        BYTE packet[188];
        // Filled beforehand, so the space after the last 51 bytes holds 0xFF stuffing.
        std::memset(packet, 0xFF, sizeof packet);
        packet[0] = 0x47;
        // The bit 0x40 marks the packet in which a section starts, so only the first one has it
        // and the pointer field that goes with it.
        packet[1] = at == 0 ? 0x40 : 0x00;
        packet[2] = 0x00;
        // The continuity counter has four bits and wraps from 15 to 0, which happens once within
        // these 23 packets.
        packet[3] = BYTE(0x10 | (counter & 0x0F));
        size_t offset = 4;
        if (at == 0)
            packet[offset++] = 0; // pointer field
        const size_t part = std::min(section.size() - at, sizeof packet - offset);
        std::memcpy(packet + offset, section.data() + at, part);
        at += part;
        stream.insert(stream.end(), packet, packet + sizeof packet);
    }
    // The file is named after the frequency tuned below, which is how the tuner finds the stream
    // to play.
    tev::test::WriteFileText(folder / "474000.ts", std::string(stream.begin(), stream.end()));
    Open(DVB_NETWORK_T, DVB_NETWORK_T, folder.Path().string());
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    controller->currentTuning[TUNE_FREQUENCY] = 474000;
    ASSERT_EQ(controller->RunGraph(), E_FAIL); // no current service to map
    std::vector<BYTE> table;
    // Nothing of the cut section may be handed out, so both the result and the table must be
    // empty.
    EXPECT_EQ(controller->ReadTable(&table, 0, 0x00, 500), 0);
    EXPECT_TRUE(table.empty());
}

} // namespace
