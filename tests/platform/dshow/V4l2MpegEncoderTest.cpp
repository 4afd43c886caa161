// The encoder card of a machine with a video4linux MPEG encoder: what its
// encoder settings set on the node, its standards, the filter over a node
// it cannot open, and which card the machine's device list offers.
#include "platform/dshow/V4l2MpegEncoder.h"

#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/PropertyFrame.h"
#include "platform/dshow/SimulatedDevices.h"
#include "platform/dshow/SimulatedEncoderCard.h"
#include "platform/dshow/V4l2CaptureSource.h"
#include "platform/user/Window.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/PropertyPageControls.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::vector<V4l2EncoderControl> ExpectedControls(int32_t bitRate, int32_t gop, int32_t bFrames, int32_t sampling)
{
    return {{V4L2_CID_MPEG_STREAM_TYPE, V4L2_MPEG_STREAM_TYPE_MPEG2_PS},
            {V4L2_CID_MPEG_VIDEO_ENCODING, V4L2_MPEG_VIDEO_ENCODING_MPEG_2},
            {V4L2_CID_MPEG_VIDEO_ASPECT, V4L2_MPEG_VIDEO_ASPECT_4x3},
            {V4L2_CID_MPEG_VIDEO_BITRATE_MODE, V4L2_MPEG_VIDEO_BITRATE_MODE_CBR},
            {V4L2_CID_MPEG_VIDEO_BITRATE_PEAK, bitRate},
            {V4L2_CID_MPEG_VIDEO_BITRATE, bitRate},
            {V4L2_CID_MPEG_VIDEO_GOP_SIZE, gop},
            {V4L2_CID_MPEG_VIDEO_B_FRAMES, bFrames},
            {V4L2_CID_MPEG_AUDIO_ENCODING, V4L2_MPEG_AUDIO_ENCODING_LAYER_2},
            {V4L2_CID_MPEG_AUDIO_SAMPLING_FREQ, sampling}};
}

} // namespace

// The card's settings as the node takes them: the size of the resolution
// code under the standard (an unknown standard by its line count, none as
// PAL), the rate in bit/s as both the constant and the peak rate, the
// reference distance as the B pictures between.
TEST(V4l2MpegEncoder, TheSettingsBecomeTheNodesSizeStandardAndControls)
{
    struct Row {
        int32_t resolution;
        uint16_t units;
        int32_t gop[2];
        int32_t sampleCode;
        LONG standard;
        uint32_t width, height;
        uint64_t v4l2Standard;
        int32_t bFrames, sampling;
    };
    const Row rows[] = {
        // "MPEG-2 (SVCD)" on PAL-B: 1,140,000 bit/s in steps of 2700.
        {2,
         422,
         {15, 3},
         0,
         AnalogVideo_PAL_B,
         352,
         288,
         V4L2_STD_PAL_B | V4L2_STD_PAL_B1,
         2,
         V4L2_MPEG_AUDIO_SAMPLING_FREQ_44100},
        {1, 925, {12, 1}, 2, AnalogVideo_NTSC_M, 480, 480, V4L2_STD_NTSC_M, 0, V4L2_MPEG_AUDIO_SAMPLING_FREQ_32000},
        {0, 2222, {15, 3}, 1, AnalogVideo_PAL_M, 720, 480, V4L2_STD_PAL_M, 2, V4L2_MPEG_AUDIO_SAMPLING_FREQ_48000},
        {2, 2222, {15, 0}, 1, AnalogVideo_SECAM_L, 352, 288, V4L2_STD_SECAM_L, 0, V4L2_MPEG_AUDIO_SAMPLING_FREQ_48000},
        {7, 2222, {15, 3}, 1, 0, 720, 576, 0, 2, V4L2_MPEG_AUDIO_SAMPLING_FREQ_48000},
    };
    for (const Row& row : rows) {
        EncoderSettings settings;
        settings.resolutionCode = row.resolution;
        settings.bitRateUnits = row.units;
        settings.gop[0] = row.gop[0], settings.gop[1] = row.gop[1];
        settings.sampleRateCode = row.sampleCode;
        const V4l2EncoderSetup setup = V4l2EncoderSetupFor(settings, row.standard);
        EXPECT_EQ(setup.width, row.width) << row.standard;
        EXPECT_EQ(setup.height, row.height) << row.standard;
        EXPECT_EQ(setup.standard, row.v4l2Standard) << row.standard;
        EXPECT_EQ(setup.controls, ExpectedControls(row.units * 2700, row.gop[0], row.bFrames, row.sampling))
            << row.standard;
    }
}

TEST(V4l2MpegEncoder, StandardsMapBothWaysAndUnknownOnesAreLeftOut)
{
    EXPECT_EQ(AnalogStandardsOfV4l2(V4L2_STD_PAL_BG | V4L2_STD_NTSC_M),
              LONG(AnalogVideo_PAL_B | AnalogVideo_PAL_G | AnalogVideo_NTSC_M));
    EXPECT_EQ(AnalogStandardsOfV4l2(V4L2_STD_PAL_B1), LONG(AnalogVideo_PAL_B));
    EXPECT_EQ(AnalogStandardsOfV4l2(V4L2_STD_PAL_60 | V4L2_STD_ATSC_8_VSB), 0);
    EXPECT_EQ(V4l2StandardsOfAnalog(AnalogVideo_PAL_I | AnalogVideo_SECAM_K), V4L2_STD_PAL_I | V4L2_STD_SECAM_K);
    EXPECT_EQ(AnalogStandardsOfV4l2(V4l2StandardsOfAnalog(AnalogVideo_PAL_D)), LONG(AnalogVideo_PAL_D));
}

// A node that cannot be opened: the card keeps its encoder set and names
// its pages, but has no standards and so no video decoder (the standard
// page shows its row disabled and empty), and it cannot run.
TEST(V4l2MpegEncoder, ANodeItCannotOpenKeepsTheEncoderSetButHasNoDecoderAndDoesNotRun)
{
    RegisterFilterGraphClasses();
    auto* card = new CV4l2MpegEncoder("/dev/nonexistent-video");
    void* decoder = nullptr;
    EXPECT_EQ(card->QueryInterface(IID_IAMAnalogVideoDecoder, &decoder), E_NOINTERFACE);
    const int32_t code = 2;
    EXPECT_EQ(
        card->Set(PROPSETID_MPEG2_HW_ENCODER, ENCODER_PROP_RESOLUTION, nullptr, 0, const_cast<int32_t*>(&code), 4),
        S_OK);
    int32_t read = -1;
    DWORD returned = 0;
    EXPECT_EQ(card->Get(PROPSETID_MPEG2_HW_ENCODER, ENCODER_PROP_RESOLUTION, nullptr, 0, &read, 4, &returned), S_OK);
    EXPECT_EQ(read, 2);
    int32_t gop = 0;
    EXPECT_EQ(card->Get(PROPSETID_MPEG2_HW_ENCODER, ENCODER_PROP_GOP, nullptr, 0, &gop, 4, &returned), E_INVALIDARG)
        << "the two words of the group do not fit in one";
    EXPECT_EQ(card->GetPages(nullptr), E_POINTER);
    CAUUID pages{};
    ASSERT_EQ(card->GetPages(&pages), S_OK);
    EXPECT_EQ(std::vector<GUID>(pages.pElems, pages.pElems + pages.cElems),
              (std::vector<GUID>{CLSID_EncoderFormatPage1, CLSID_EncoderPage1, CLSID_EncoderPage2,
                                 CLSID_EncoderFormatPage2, CLSID_EncoderPage3, CLSID_EncoderPage4}));
    CoTaskMemFree(pages.pElems);
    AM_MEDIA_TYPE type{};
    ASSERT_EQ(card->PinAt(0)->GetMediaType(0, &type), S_OK);
    EXPECT_EQ(type.subtype, MEDIASUBTYPE_MPEG2_PROGRAM);
    EXPECT_EQ(card->Run(), E_FAIL);
    card->Stop();

    bool enabled = true;
    std::vector<std::string> lines{"?"};
    const auto look = [&](HWND frame) {
        HWND row = tev::test::PageControl(frame, 60);
        ASSERT_NE(row, nullptr);
        enabled = IsWindowEnabled(row);
        lines = tev::test::ComboLines(row);
        SendMessage(frame, WM_COMMAND, IDCANCEL, 0);
    };
    tev::test::DialogSteps steps("Card", {look});
    IUnknown* object = static_cast<IBaseFilter*>(card);
    const CLSID standardPage = CLSID_EncoderFormatPage1;
    ASSERT_EQ(OleCreatePropertyFrame(nullptr, 10, 10, u"Card", 1, &object, 1, &standardPage, 0, 0, nullptr), S_OK);
    EXPECT_EQ(steps.opened, 1);
    EXPECT_FALSE(enabled) << "no standard to show";
    EXPECT_TRUE(lines.empty());
    card->Release();
}

// The nodes' worker over a pipe: each time there is something to read the
// step runs, until it answers false; Stop wakes a worker that waits.
TEST(VideoNodeWorker, TheStepRunsWhileThereIsDataUntilItAnswersFalseOrStopWakesIt)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::mutex lock;
    std::condition_variable changed;
    std::string got;
    CVideoNodeWorker worker;
    ASSERT_TRUE(worker.Start(ends[0], [&] {
        char byte = 0;
        if (read(ends[0], &byte, 1) != 1)
            return false;
        std::lock_guard held(lock);
        got.push_back(byte);
        changed.notify_all();
        return byte != '.';
    }));
    // The minute only keeps a worker that never steps from hanging the test.
    const auto waitFor = [&](const std::string& text) {
        std::unique_lock held(lock);
        return changed.wait_for(held, std::chrono::minutes(1), [&] { return got == text; });
    };
    ASSERT_EQ(write(ends[1], "ab", 2), 2);
    ASSERT_TRUE(waitFor("ab")) << got;
    ASSERT_EQ(write(ends[1], ".c", 2), 2);
    ASSERT_TRUE(waitFor("ab.")) << got;
    worker.Stop();
    EXPECT_FALSE(worker.Running());
    char left = 0;
    EXPECT_EQ(read(ends[0], &left, 1), 1);
    EXPECT_EQ(left, 'c') << "after its false the step ran no more";

    // A worker waiting on a pipe with nothing in it stops when asked.
    ASSERT_TRUE(worker.Start(ends[0], [] { return true; }));
    worker.Stop();
    EXPECT_FALSE(worker.Running());
    close(ends[0]);
    close(ends[1]);
}

// What the device list offers as the encoder card: 0 when it is the node
// on a machine that has one, else the simulated card.
[[noreturn]] void ListStandardDevicesAndExit()
{
    setenv("TEV4_SIMULATED_CAPTURE", "1", 1);
    RegisterStandardCaptureDevices();
    int simulated = 0;
    int nodes = 0;
    for (const CaptureDeviceEntry& entry : CaptureDevicesOf(CLSID_VideoInputDeviceCategory)) {
        simulated += entry.clsid == CLSID_SimulatedEncoderCard;
        nodes += entry.clsid == CLSID_V4l2MpegEncoder;
    }
    std::fprintf(stderr, "simulated %d nodes %d entered %d\n", simulated, nodes, Video4LinuxEncodersEntered());
    const bool chosen = Video4LinuxEncodersEntered() > 0 ? simulated == 0 && nodes > 0 : simulated == 1 && nodes == 0;
    std::_Exit(chosen ? 0 : 1);
}

// On a machine without an encoder node the device list offers the
// simulated encoder card; with one, that node and no simulated card. (The
// child process keeps the devices entered out of the other tests.)
TEST(V4l2MpegEncoderDeathTest, TheDeviceListOffersTheNodeWhenThereIsOneElseTheSimulatedCard)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ListStandardDevicesAndExit(), ::testing::ExitedWithCode(0), "simulated");
}
