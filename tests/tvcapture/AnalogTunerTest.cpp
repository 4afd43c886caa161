// The analog side of the controller on the simulated converter: routing
// inputs on the crossbar, stepping through channels and inputs, the input
// entries in the channel store, tuning entries, the video standard, and the
// channel scan that finds the stations, fine-tuned ones included, one
// channel per call on the stepped user clock.
#include "platform/user/Timer.h"
#include "tests/support/AnalogTunerFixture.h"
#include "tests/support/TestSupport.h"

#include <filesystem>

namespace {

using AnalogTunerTest = AnalogTunerFixture;

constexpr LONG kTuner = PhysConn_Video_Tuner, kComposite = PhysConn_Video_Composite, kSvideo = PhysConn_Video_SVideo;

TEST_F(AnalogTunerTest, AVideoSourceIsRoutedByTypeAndNumberWithItsSound)
{
    SimulatedAnalogSetup setup;
    // The position in this list is the input number that RoutedVideoInput reports, so it has to be
    // filled in before Open builds the device from it.
    setup.videoInputs = {kTuner, kComposite, kComposite, kSvideo};
    Open(setup);
    EXPECT_EQ(controller->GetVideoSourceCount(kComposite), 2);
    EXPECT_EQ(controller->GetVideoSourceCount(kSvideo), 1);
    EXPECT_EQ(controller->GetVideoSourceCount(PhysConn_Video_VideoDecoder), 0);
    // The number counts from one among the inputs of the same type, while input is the zero-based
    // position among all of them. Composite 2 therefore means position 2, the second of positions
    // 1 and 2. Zero, or a number beyond the last, selects the first input of the type.
    const struct {
        LONG type;
        uint8_t number;
        LONG input;
    } cases[] = {
        {kComposite, 2, 2}, // the second composite input
        {kComposite, 3, 1}, // there is no third: the first
        {kSvideo, 0, 3},    {kComposite, 1, 1}, {kTuner, 1, 0}, {kSvideo, 1, 3}, {kTuner, 0, 0},
    };
    // The cases share one controller, so each starts from the route the case before it left, and
    // their order makes nearly every one a real switch.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << ", " << int(c.number));
        EXPECT_EQ(controller->SetVideoSource(c.type, c.number), 1);
        EXPECT_EQ(RoutedVideoInput(), c.input);
        EXPECT_EQ(controller->GetRoutedVideoInputType(), c.type);
        // The argument differs from both expected types, so a result that merely handed it back
        // would be noticed.
        EXPECT_EQ(controller->GetRoutedAudioInputType(-7),
                  c.type == kTuner ? PhysConn_Audio_Tuner : PhysConn_Audio_Line);
    }
    EXPECT_EQ(controller->SetVideoSource(PhysConn_Video_VideoDecoder, 1), 0) << "no such input";
    // Position 0 is where the last case of the table left the route, so the refused call changed
    // nothing.
    EXPECT_EQ(RoutedVideoInput(), 0);
    // The sound of the line keeps the video where it is.
    EXPECT_EQ(controller->SetVideoSource(kSvideo, 1), 1);
    EXPECT_EQ(controller->SetAudioSource(PhysConn_Audio_Line), 1);
    EXPECT_EQ(RoutedVideoInput(), 3);
    // A video connector type isn't accepted as a sound source, even though that very input is
    // routed.
    EXPECT_EQ(controller->SetAudioSource(PhysConn_Video_SVideo), 0);
}

TEST_F(AnalogTunerTest, ChannelUpAndDownStepThroughTheTunerAndTheInputs)
{
    Open();
    LONG minimum = 0, maximum = 0;
    ASSERT_EQ(controller->GetChannelRange(&minimum, &maximum), S_OK);
    // Both ends belong to the range, which makes 60 channels. The scan's progress is reckoned on
    // the same 60.
    EXPECT_EQ(minimum, 2);
    EXPECT_EQ(maximum, 61);
    EXPECT_EQ(controller->GetChannelRange(nullptr, &maximum), E_FAIL);
    EXPECT_EQ(controller->GetChannelRange(&minimum, nullptr), E_FAIL);
    // The steps form a ring: channels 2 to 61, then composite, then S-Video, then channel 2 again,
    // and the same way back when going down. Channel numbers are 0 where the tuner isn't involved.
    const struct {
        LONG from;
        LONG channel;
        bool up;
        LONG to;
        LONG toChannel; // on the tuner
    } cases[] = {
        {kTuner, 10, true, kTuner, 11},     {kTuner, 61, true, kComposite, 0},  {kComposite, 0, true, kSvideo, 0},
        {kSvideo, 0, true, kTuner, 2},      {kTuner, 10, false, kTuner, 9},     {kTuner, 2, false, kSvideo, 0},
        {kComposite, 0, false, kTuner, 61}, {kSvideo, 0, false, kComposite, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " channel " << c.channel << (c.up ? " up" : " down"));
        ASSERT_EQ(controller->SetVideoSource(c.from, 0), 1);
        // Starting from an input, the tuner keeps the channel of an earlier case. Going up from
        // S-Video must still land on 2, although the tuner was last set to 61.
        if (c.from == kTuner) {
            ASSERT_EQ(controller->SetTunerChannel(c.channel), S_OK);
        }
        EXPECT_TRUE(c.up ? controller->ChannelUp() : controller->ChannelDown());
        EXPECT_EQ(controller->GetRoutedVideoInputType(), c.to);
        LONG channel = 0;
        // The current channel can be asked for only while the tuner is routed. On the other inputs
        // the call fails, and the sound has to follow to the line input.
        if (c.to == kTuner) {
            EXPECT_EQ(controller->GetCurrentChannel(&channel), S_OK);
            EXPECT_EQ(channel, c.toChannel);
            EXPECT_EQ(controller->GetRoutedAudioInputType(0), PhysConn_Audio_Tuner);
        } else {
            EXPECT_EQ(controller->GetCurrentChannel(&channel), E_FAIL) << "the tuner is not routed";
            EXPECT_EQ(controller->GetRoutedAudioInputType(0), PhysConn_Audio_Line);
        }
    }
    // Zero lies below the minimum of 2.
    EXPECT_EQ(controller->SetTunerChannel(0), E_FAIL);
}

TEST_F(AnalogTunerTest, EveryVideoInputGetsItsEntryOnce)
{
    SimulatedAnalogSetup setup;
    setup.videoInputs = {kTuner, kSvideo, kSvideo, kComposite};
    Open(setup);
    // Two inputs of one type get different names and numbers, so that each can be told apart and
    // tuned on its own. The tuner gets no entry, since its channels stand for it.
    const std::vector<Channel> expected = {
        {"S-Video (2)", 10002, 0, CHANNEL_FLAG_SVIDEO_INPUT},
        {"S-Video", 10003, 0, CHANNEL_FLAG_SVIDEO_INPUT},
        {"Composite", 10012, 0, CHANNEL_FLAG_COMPOSITE_INPUT},
    };
    EXPECT_EQ(Children(), expected);
    EXPECT_EQ(controller->InputEntryCount(), 3);
    // The device registers again: the entries it has stay as they are.
    ASSERT_EQ(controller->SetChannelStore(&store), S_OK);
    EXPECT_EQ(Children(), expected);
    // The device's own entry and its three inputs; a second registration that added the inputs
    // again would give seven.
    EXPECT_EQ(store.EntryCount(), 4);
    EXPECT_EQ(controller->SetChannelStore(nullptr), E_FAIL);
    // The entry holds the IZQTuner base of the controller, so the pointer is converted to that
    // base before it is compared.
    EXPECT_EQ(device->device, static_cast<IZQTuner*>(controller));

    // Tuning an input entry routes that input.
    ChannelRequest request{{0, 0}, store.EntryAt(2)};
    ASSERT_EQ(static_cast<IZQTuner*>(controller)->SetChannel(&request), S_OK);
    EXPECT_EQ(RoutedVideoInput(), 2);
    request.entry = store.EntryAt(3);
    ASSERT_EQ(static_cast<IZQTuner*>(controller)->SetChannel(&request), S_OK);
    EXPECT_EQ(RoutedVideoInput(), 3);

    // A controller that goes leaves its entry without it.
    controller->Release();
    // Release gave up the reference held here, so the pointer is cleared and nothing can use or
    // release it a second time.
    controller = nullptr;
    EXPECT_EQ(device->device, nullptr);
}

TEST_F(AnalogTunerTest, ARegisteredDeviceIsHandedTheStoreWhichGetsItsInputs)
{
    SimulatedAnalogSetup setup;
    setup.videoInputs = {kTuner, kSvideo, kComposite};
    Open(setup);
    {
        CChannelListStore other{""};
        TSettings settings;
        // The settings carry a different name on purpose: the registered entry must take the
        // controller's name and not this one.
        std::snprintf(settings.videoDriver, sizeof settings.videoDriver, "%s", "an older name");
        ASSERT_EQ(other.RegisterDevice(static_cast<IZQTuner*>(controller), &settings), S_OK);
        CHANNEL_LIST_ENTRY* registered = other.GetCurrentDevice();
        ASSERT_NE(registered, nullptr);
        EXPECT_STREQ(registered->name, controller->GetDeviceName().c_str()) << "named by the controller";
        EXPECT_EQ(registered->device, static_cast<IZQTuner*>(controller));
        // Joining the names into one string checks their number and order in a single comparison.
        std::string inputs;
        for (const CHANNEL_LIST_ENTRY* c = registered->firstChild; c; c = c->next)
            inputs += std::string(c->name) + ",";
        EXPECT_EQ(inputs, "S-Video,Composite,") << "the controller added its inputs to the store it was handed";
        // SetChannelStore takes a plain pointer, so the controller is moved back to the
        // longer-lived store before the other one is destroyed.
        ASSERT_EQ(controller->SetChannelStore(&store), S_OK);
    }
}

TEST_F(AnalogTunerTest, TuningAChannelEntrySetsItsFrequencyOrLearnsIt)
{
    Open();
    IZQTuner* tuner = controller;
    // No tuning value is given yet. The first SetChannel therefore goes by the channel number
    // alone and writes the frequency of channel 9 back into the entry.
    CHANNEL_LIST_ENTRY entry;
    entry.type = CHANNEL_ENTRY_CHANNEL;
    entry.number = 9;
    ChannelRequest request{{0, 0}, &entry};
    ASSERT_EQ(tuner->SetChannel(&request), S_OK);
    EXPECT_EQ(entry.tuningValue, 203'250'000) << "learnt from the tuner";
    // This is 125 kHz above the channel's table frequency, which is exactly the two fine-tuning
    // steps taken back further down.
    entry.tuningValue = 203'375'000;
    ASSERT_EQ(tuner->SetChannel(&request), S_OK);
    // GetTVTuner hands out a counted reference, which the Release after the last reading gives
    // back.
    IAMTVTuner* tv = controller->GetTVTuner();
    LONG frequency = 0;
    tv->get_VideoFrequency(&frequency);
    EXPECT_EQ(frequency, 203'375'000);
    // Two steps of 62.5 kHz down, and one out of the tuner's range, which only the entry keeps.
    EXPECT_EQ(controller->FineTuneChannel(&request, -2), S_OK);
    EXPECT_EQ(entry.tuningValue, 203'250'000);
    tv->get_VideoFrequency(&frequency);
    EXPECT_EQ(frequency, 203'250'000);
    // One step up gives 863,250,000 + 62,500 = 863,312,500 Hz. The entry records that sum, but the
    // tuner can't go there and is found at channel 9's table frequency.
    entry.tuningValue = 863'250'000;
    controller->FineTuneChannel(&request, 1);
    EXPECT_EQ(entry.tuningValue, 863'312'500);
    tv->get_VideoFrequency(&frequency);
    EXPECT_EQ(frequency, 203'250'000) << "the channel as the table has it";
    tv->Release();

    // Not while a scan runs, nor without the recorder's window.
    IZQTuner* const scanner = controller;
    // The first field is the record's size and the third the command: 1 starts a scan, 3 stops it.
    // Once stopped, the same request that was refused tunes again.
    CDirectShowController::ScanCommand start{20, 0, 1, {}};
    ASSERT_EQ(scanner->SetScanState(&start, 0), S_OK);
    EXPECT_EQ(tuner->SetChannel(&request), E_FAIL);
    CDirectShowController::ScanCommand stop{20, 0, 3, {}};
    ASSERT_EQ(scanner->SetScanState(&stop, 0), S_OK);
    EXPECT_EQ(tuner->SetChannel(&request), S_OK);
    // Comes last, because SetChannel fails from here on while the services offer no recorder
    // window.
    GetTvRecorderServices().GetRecorderWindow = nullptr;
    EXPECT_EQ(tuner->SetChannel(&request), E_FAIL);
}

TEST_F(AnalogTunerTest, TheVideoStandardSetsTheDecoderAndThePictureHeight)
{
    SimulatedAnalogSetup anySize;
    // With no capabilities listed, nothing ties the capture pin to fixed sizes, and the picture
    // height can follow the standard.
    anySize.capabilities.clear();
    Open(anySize);
    ASSERT_EQ(controller->SetVideoStandard(AnalogVideo_NTSC_M), S_OK);
    VideoFormatRecord format;
    controller->GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
    // Frame times are in units of 100 ns: 333,667 is 29.97 frames a second, and the 400,000
    // expected for PAL is 25.
    EXPECT_EQ(format.info.AvgTimePerFrame, 333'667);
    EXPECT_EQ(format.info.bmiHeader.biHeight, 240);
    EXPECT_EQ(controller->GetCurrentVideoStandard(), uint32_t(AnalogVideo_NTSC_M));
    ASSERT_EQ(controller->SetVideoStandard(AnalogVideo_PAL_B), S_OK);
    // The record is a copy filled at the time of the call, so it has to be fetched again after
    // each change of standard.
    controller->GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
    EXPECT_EQ(format.info.AvgTimePerFrame, 400'000);
    EXPECT_EQ(format.info.bmiHeader.biHeight, 288);
    // The image size has to be worked out anew with the height: 320 x 288 pixels of 3 bytes are
    // 276,480 bytes.
    EXPECT_EQ(format.info.bmiHeader.biSizeImage, 320u * 288 * 3);
    EXPECT_EQ(controller->GetCurrentVideoStandard(), uint32_t(AnalogVideo_PAL_B));
    // Any failure code will do here. What counts is that the refused standard leaves PAL B in
    // force.
    EXPECT_LT(controller->SetVideoStandard(AnalogVideo_SECAM_D), 0) << "the decoder lacks it";
    EXPECT_EQ(controller->GetCurrentVideoStandard(), uint32_t(AnalogVideo_PAL_B));
}

// The stations: one on channel 5, one 100 kHz above channel 9 (AutoTune
// finds it), one 200 kHz above channel 17 (the status at the channel's own
// frequency shows it), one 600 kHz above channel 20 (only a neighbour step
// 375 kHz up reaches it), one too far from any channel.
SimulatedAnalogSetup ScannedStations()
{
    SimulatedAnalogSetup setup;
    // Channels 9, 17 and 20 lie at 203.25, 503.25 and 527.25 MHz, so these stations are off by
    // 100, 200 and 600 kHz. A step of 375 kHz from channel 20 reaches 527.625 MHz, which leaves
    // 225 kHz to the station.
    setup.stations = {175'250'000, 203'350'000, 503'450'000, 527'850'000, 600'000'000};
    return setup;
}

class AnalogScanTest : public AnalogTunerFixture {
protected:
    // A whole scan with the flags; the channels found are the device's children.
    void ScanAll(uint8_t flags)
    {
        // The fatal assertions in this helper end only the helper. A test that calls it still goes
        // on to compare the channels found.
        Open(ScannedStations());
        IZQTuner* tuner = controller;
        CDirectShowController::ScanCommand start{20, 0, 1, {}};
        ASSERT_EQ(tuner->SetScanState(&start, flags), S_OK);
        EXPECT_EQ(controller->ScanState(), CDirectShowController::SCAN_RUNNING);
        EXPECT_EQ(tuner->SetScanState(&start, flags), E_FAIL) << "one scan at a time";
        // Unlike the command record, this one is filled by the controller; only its size has to be
        // set beforehand.
        CDirectShowController::TuningState state{20, 0, 0, {}};
        // Without the step flag the state is all that is told.
        ASSERT_EQ(tuner->GetTuningState(&state, 0), S_OK);
        EXPECT_EQ(state.state, 2u);
        EXPECT_EQ(state.progress, 0.0f);
        // The first channel, 48.25 MHz with nothing near: the settling, and
        // with fine tuning 14 neighbour frequencies 200 ms apart.
        const DWORD before = GetUserClockTime();
        ASSERT_EQ(tuner->GetTuningState(&state, 1), S_OK);
        // The stepped clock moves only by the waits themselves, so exact equality can be asked
        // for: 500 ms without fine tuning, 500 + 14 x 200 = 3300 ms with it.
        EXPECT_EQ(GetUserClockTime() - before, flags ? 500u + 14 * 200 : 500u);
        // Progress is in percent of the 60 channels: 2 / 0.6 gives about 3.33 after the first
        // call.
        EXPECT_FLOAT_EQ(state.progress, float(2 / (60 * 0.01)));
        LONG channel = 0;
        EXPECT_EQ(controller->GetCurrentChannel(&channel), S_OK);
        EXPECT_EQ(channel, 2) << "back from the neighbour channel";
        // These 59 calls and the one above cover the 60 channels. Only the further call after them
        // finds no channel left and reports 100.
        for (int channel = 3; channel <= 61; ++channel)
            ASSERT_EQ(tuner->GetTuningState(&state, 1), S_OK);
        ASSERT_EQ(tuner->GetTuningState(&state, 1), S_OK);
        EXPECT_EQ(state.progress, 100.0f) << "past the last channel";
        // Reaching 100 percent doesn't end the scan by itself; the stop command brings the state
        // back to idle.
        CDirectShowController::ScanCommand stop{20, 0, 3, {}};
        ASSERT_EQ(tuner->SetScanState(&stop, 0), S_OK);
        EXPECT_EQ(controller->ScanState(), CDirectShowController::SCAN_IDLE);
    }
};

TEST_F(AnalogScanTest, WithoutFineTuningOnlyTheStationOnAChannelIsFound)
{
    ScanAll(0);
    // The number in the name counts the channels found, beginning at 2, and has nothing to do with
    // the tuner channel, which is 5 here.
    EXPECT_EQ(Children(false), (std::vector<Channel>{{"Canale 2", 5, 175'250'000, 0}}));
}

TEST_F(AnalogScanTest, FineTuningFindsTheStationsBesideTheirChannels)
{
    ScanAll(1);
    // The stored frequency is the one at which the picture was detected: 203.35 MHz for channel 9,
    // where AutoTune moved to the station, the unchanged 503.25 MHz for channel 17, and 527.25 +
    // 0.375 MHz for channel 20.
    const std::vector<Channel> expected = {
        {"Canale 2", 5, 175'250'000, 0},
        {"Canale 3", 9, 203'350'000, 0},
        {"Canale 4", 17, 503'250'000, 0},
        {"Canale 5", 20, 527'625'000, 0},
    };
    EXPECT_EQ(Children(false), expected);
    // Each found channel tunes to a picture again.
    IZQTuner* tuner = controller;
    // The walk includes the input entries, which must be tunable too. They have no frequency of
    // their own to compare, so the check below leaves them out.
    for (CHANNEL_LIST_ENTRY* entry = device->firstChild; entry; entry = entry->next) {
        ChannelRequest request{{0, 0}, entry};
        ASSERT_EQ(tuner->SetChannel(&request), S_OK);
        IAMTVTuner* tv = controller->GetTVTuner();
        LONG frequency = 0;
        tv->get_VideoFrequency(&frequency);
        tv->Release();
        if (!(entry->flags & CHANNEL_FLAG_INPUT)) {
            EXPECT_EQ(frequency, entry->tuningValue) << entry->name;
        }
    }
}

TEST_F(AnalogTunerTest, StoppingAScanSavesTheChannelMap)
{
    Open();
    // Declared before the store, so the folder is removed only after the store that writes into it
    // has been destroyed.
    tev::test::TempDir folder;
    const std::string map = (folder.Path() / "devicemanager.dat").string();
    CChannelListStore saved(map);
    ASSERT_EQ(controller->SetChannelStore(&saved), S_OK);
    IZQTuner* tuner = controller;
    CDirectShowController::ScanCommand command{20, 0, 1, {}};
    ASSERT_EQ(tuner->SetScanState(&command, 0), S_OK);
    // Noted between start and stop, because after the stop the file exists and no longer tells
    // which of the two wrote it.
    const bool savedAtStart = std::filesystem::exists(map);
    command.command = 3;
    EXPECT_EQ(tuner->SetScanState(&command, 0), S_OK);
    EXPECT_FALSE(savedAtStart);
    EXPECT_TRUE(std::filesystem::exists(map));
    // The local store ends with this test, so the controller is given the fixture's store again
    // first.
    ASSERT_EQ(controller->SetChannelStore(&store), S_OK);
}

TEST_F(AnalogTunerTest, TheScanStatesAllowTuningAndRefuseWrongRecords)
{
    Open();
    IZQTuner* tuner = controller;
    // Command 4 doesn't start a scan; it puts the controller into the state that allows tuning.
    CDirectShowController::ScanCommand command{20, 0, 4, {}};
    ASSERT_EQ(tuner->SetScanState(&command, 0), S_OK);
    EXPECT_EQ(controller->ScanState(), CDirectShowController::SCAN_TUNING_ALLOWED);
    command.command = 3;
    // The call reports failure because no scan was running, yet it still takes the controller from
    // the tuning state back to idle.
    EXPECT_EQ(tuner->SetScanState(&command, 0), E_FAIL) << "no scan to stop";
    EXPECT_EQ(controller->ScanState(), CDirectShowController::SCAN_IDLE);
    command.size = 16;
    EXPECT_EQ(tuner->SetScanState(&command, 0), E_FAIL);
    CDirectShowController::TuningState state{24, 0, 0, {}};
    EXPECT_EQ(tuner->GetTuningState(&state, 1), E_FAIL);
    GetTvRecorderServices().GetRecorderWindow = nullptr;
    // Starting a scan needs the recorder's window just as tuning an entry does.
    EXPECT_EQ(controller->StartChannelScan(), E_FAIL);
}

} // namespace
