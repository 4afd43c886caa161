// The controller's live preview of the simulated converter on the stepped
// clocks: the branch from the capture pin through the statistics filter to
// the video mode's renderer, the still-grab branch beside it, their removal,
// and stills grabbed from the running preview into JPEG files.
#include "tvcapture/DirectShowController.h"

#include "core/DebugFlags.h"
#include "core/UsageCounterServices.h"

#include "platform/dshow/ColourConverter.h"
#include "platform/dshow/OverlayMixer.h"
#include "platform/dshow/SimulatedAudioSource.h"
#include "platform/dshow/SimulatedCaptureSource.h"
#include "platform/dshow/SoundRenderer.h"
#include "platform/media/AudioOutput.h"
#include "platform/dshow/Tees.h"
#include "platform/dshow/VideoRenderer.h"
#include "platform/user/Timer.h"
#include "tests/support/CaptureDevices.h"
#include "tests/support/GraphContents.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowScreenshot.h"
#include "tvcapture/CaptureFilters.h"
#include "tvcapture/CapturePresets.h"
#include "video/VideoModeInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using tev::test::GraphHolds;

// Drives a CDirectShowController on a simulated converter and checks the preview graph it builds,
// runs and takes apart. The device is already open when a test on this fixture begins, so a test
// goes from SetupPreview to RunGraph, steps the clock, then calls StopGraph and StopPreview in
// that order. Time moves as the test steps it, 40 ms to a frame, and the picture is judged by the
// frame number read back from a window. A still grab waits on that same clock, so it runs on a
// second thread while the test's thread does the stepping. Derived fixtures change the device's
// formats or add a sound device with a virtual output.
class CapturePreviewTest : public ::testing::Test {
protected:
    // The simulated device the preview is built for.
    virtual SimulatedAnalogSetup Device() { return {}; }
    // gtest calls this after construction, so the virtual Device() reaches a derived fixture's
    // override; called from the constructor it would give the base's setup.
    void SetUp() override
    {
        // The converter has to be registered before the enumeration below can list it.
        devices.AddConverter(Device());
        HRESULT made = E_FAIL;
        controller = new CDirectShowController("preview", nullptr, &made);
        // The fixture's own reference, given back by the Release in TearDown.
        controller->AddRef();
        int count = 0;
        CCaptureControllerBase& base = *controller;
        // A failed ASSERT here leaves SetUp and skips the test body, yet gtest still runs
        // TearDown; the controller is therefore made before the first ASSERT.
        ASSERT_TRUE(SUCCEEDED(base.EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL)));
        CaptureDeviceOpenInfo info;
        // The defaults go in first and flags after them, so that the choice by index stands.
        CCaptureControllerBase::InitDeviceOpenInfo(&info);
        info.flags = OPEN_BY_INDEX;
        ASSERT_EQ(controller->BuildDeviceGraph(&info), S_OK);
    }
    void TearDown() override
    {
        // Runs whether the test has stopped the graph itself, never ran it or left it running, so
        // StopGraph is called in all these states and its answer is not looked at.
        controller->StopGraph();
        controller->Release();
    }
    // The renderer's window shown in one of ours at its picture's size.
    HWND ShowRenderer()
    {
        IZqDShowVideoMode* mode = nullptr;
        // Needs a preview that is set up, since PreviewRenderer() is null before SetupPreview and
        // after StopPreview. The check is an EXPECT because gtest's ASSERT macros cannot be used
        // in a function that returns a value.
        EXPECT_EQ(controller->PreviewRenderer()->QueryInterface(IID_IZqDShowVideoMode, reinterpret_cast<void**>(&mode)),
                  S_OK);
        IUnknown* renderer = nullptr;
        // Hands out a reference of its own, which is released below once QueryInterface has taken
        // one for the window interface.
        mode->GetRendererFilter(&renderer);
        mode->Release();
        IVideoWindow* video = nullptr;
        renderer->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video));
        renderer->Release();
        HWND owner = CreateWindowEx(0, tev::test::PlainWindowClass(), "preview", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240,
                                    nullptr, nullptr, nullptr, nullptr);
        // The owner comes before the position, because the coordinates of an owned video window
        // count from its owner's client area. The window is made visible last, when it is already
        // in place.
        video->put_Owner(owner);
        video->SetWindowPosition(0, 0, 320, 240);
        video->put_Visible(OATRUE);
        video->Release();
        // The window is the caller's to destroy.
        return owner;
    }
    // The frame number the window shows.
    static uint32_t ShownNumber(HWND window)
    {
        // Waiting messages are handled first, so that a repaint still in the queue reaches the
        // window before its pixels are read.
        PumpWindowMessages();
        // A row of 320 RGB24 pixels takes 320 * 3 = 960 bytes, which is the stride given here.
        return CSimulatedCaptureSource::ReadFrameNumber(WindowRgb24(window, 320, 240).data(), 320, 240, 320 * 3);
    }
    // TakeSnapShot on a thread of its own while this one steps the clock.
    HRESULT SnapshotWhileStepping(const std::string& path, bool running)
    {
        // TakeSnapShot blocks until a frame comes or its time on the stepped clock runs out.
        // Called on this thread it would wait for a clock that nobody moves.
        std::atomic<bool> done{false};
        // No test expects this value, so a result that was not set shows up as a failure.
        HRESULT result = E_UNEXPECTED;
        std::thread grab([&] {
            // The result is stored before done is set, and this thread reads it after the join, so
            // the two threads do not touch it at once.
            result = controller->TakeSnapShot(path.c_str());
            done = true;
        });
        // The clock moves until the grab ends: it may start waiting late on a busy machine.
        steps = 0;
        // The limit keeps the stepping finite: a million steps are 40,000 seconds of the stepped
        // clock, far more than a grab waits.
        for (; steps < 1'000'000 && !done; ++steps) {
            // AdvanceMs moves the clock and has the device deliver its frames. The other branch
            // moves the clock alone by 40 * 10,000 units of 100 ns, which is 40 ms, so the grab's
            // wait can run out without a picture.
            if (running)
                devices.AdvanceMs(40);
            else
                AdvanceGraphClock(40 * 10'000);
            // Gives the grabbing thread a chance to run between two steps, which also keeps the
            // count of steps low.
            std::this_thread::yield();
        }
        grab.join();
        return result;
    }

    // As a member it is destroyed after TearDown, so the simulated devices are still there when
    // the controller is stopped and released.
    CaptureDevices devices;
    CDirectShowController* controller = nullptr;
    // The 40 ms steps the clock took while the last grab ran.
    int steps = 0;
};

TEST_F(CapturePreviewTest, TenSecondsOfPreviewShowEveryFrameOnce)
{
    // Flags of 0 build the still-grab branch as well: the tee, the frame grabber and the null
    // renderer that ends the branch. Sound is left out, as it has to be asked for.
    ASSERT_EQ(controller->SetupPreview(0, 0), S_OK);
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_JYStatisticsFilter));
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_SmartTee));
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_JYFrameGrabFilter));
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_NullRenderer));
    EXPECT_TRUE(controller->HasGrabber());
    // With a grabber in the graph cancelling succeeds even when no grab is under way.
    EXPECT_EQ(controller->CancelSnapShot(), S_OK);
    // The window is up before the graph runs, so the first frame already lands in it.
    HWND window = ShowRenderer();
    ASSERT_EQ(controller->RunGraph(), S_OK);
    EXPECT_EQ(controller->IsPreviewRunning(), 1);

    std::vector<uint32_t> shown;
    // 250 steps of 40 ms are the ten seconds, with one reading of the window after each step.
    for (int frame = 0; frame < 250; ++frame) {
        devices.AdvanceMs(40);
        shown.push_back(ShownNumber(window));
    }
    // Neighbouring readings must differ by exactly one: a frame shown twice would give a
    // difference of 0, a dropped one a difference of 2.
    for (size_t i = 1; i < shown.size(); ++i)
        ASSERT_EQ(shown[i], shown[i - 1] + 1) << "at " << i;
    // After the first step the window may show frame 0 or already frame 1; the loop above ties the
    // later readings to this one.
    EXPECT_LE(shown.front(), 1u);
    CaptureStatistics statistics{};
    controller->GetVideoStatistics(&statistics);
    // A lower bound, because the source may have sent a frame ahead of the one on show.
    EXPECT_GE(statistics.words[0], 250u) << "every frame passed the statistics filter";
    SaveWindowScreenshot(window, "capture_preview");

    ASSERT_EQ(controller->StopGraph(), S_OK);
    EXPECT_EQ(controller->IsPreviewRunning(), 0);
    // The graph is stopped first; StopPreview then removes the preview's filters and leaves the
    // capture device in the graph.
    ASSERT_EQ(controller->StopPreview(), S_OK);
    EXPECT_FALSE(GraphHolds(controller->Graph(), CLSID_JYStatisticsFilter));
    EXPECT_EQ(controller->VideoStatisticsFilter(), nullptr);
    EXPECT_EQ(controller->PreviewRenderer(), nullptr);
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_SimulatedCaptureSource)) << "the device stays for the next";
    DestroyWindow(window);
}

// A device that gives only I420, which the renderer does not take as it
// comes: the first attempt's direct connection finds no renderer for it,
// the second puts the colour converter in front of the renderer, and the
// preview shows every frame in turn.
class CapturePreviewOfI420Test : public CapturePreviewTest {
protected:
    // Turns the YUY2 formats of the standard list into I420 ones of the same size and rate and
    // drops the rest, so the device has no other colour format to fall back on.
    SimulatedAnalogSetup Device() override
    {
        SimulatedAnalogSetup setup;
        setup.capabilities.clear();
        // Taken by value, so the changed subtype stays in this copy.
        for (SimulatedVideoCapability format : StandardAnalogCapabilities())
            if (format.subtype == MEDIASUBTYPE_YUY2) {
                format.subtype = MEDIASUBTYPE_I420;
                setup.capabilities.push_back(format);
            }
        return setup;
    }
};

TEST_F(CapturePreviewOfI420Test, TheSecondAttemptConvertsItForTheRenderer)
{
    // A ZQV preset, whose RGB24 the device refuses, offers the writer's colours I420 among them.
    controller->AddPreset(PRESET_TYPE_ZQV, 42, 720, 576, 25.0, 48000, 3284);
    // The refusal is expected: the device has no RGB24 to give. The format request that follows
    // works from the preset chosen here.
    EXPECT_TRUE(FAILED(controller->SelectPreset(0)));
    // Success is 1 here, not S_OK, which is 0.
    ASSERT_EQ(controller->ApplyFormatRequest(MEDIASUBTYPE_I420), 1);
    ASSERT_EQ(controller->SetupPreview(PREVIEW_NO_STILL_GRAB, 0), S_OK);
    // The converter in the graph shows that the second attempt made the connection.
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_Colour));
    HWND window = ShowRenderer();
    ASSERT_EQ(controller->RunGraph(), S_OK);
    std::vector<uint32_t> shown;
    for (int frame = 0; frame < 50; ++frame) {
        devices.AdvanceMs(40);
        shown.push_back(ShownNumber(window));
    }
    // The same rule as for the ten-second preview, over two seconds: one frame further with each
    // step, so the converter neither drops nor repeats a picture.
    for (size_t i = 1; i < shown.size(); ++i)
        ASSERT_EQ(shown[i], shown[i - 1] + 1) << "at " << i;
    SaveWindowScreenshot(window, "capture_preview_i420");
    controller->StopGraph();
    DestroyWindow(window);
}

TEST_F(CapturePreviewTest, TheDevelopersGraphDumpShowsTheFinishedPreview)
{
    tev::test::TempDir state;
    // The dump is written below the state directory, so this is set before SetupPreview and keeps
    // the file inside the temporary folder.
    setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
    // The flag and the environment belong to the whole process. Both are taken back before the
    // result is checked, so that a failed ASSERT cannot leave them on for later tests.
    ProgramDebugFlags() |= DEBUG_GRAPH_DUMPS;
    const HRESULT hr = controller->SetupPreview(0, 0);
    ProgramDebugFlags() &= ~DEBUG_GRAPH_DUMPS;
    unsetenv("XDG_STATE_HOME");
    ASSERT_EQ(hr, S_OK);
    // The dump is read after SetupPreview has returned, when the finished graph has been written.
    std::ifstream in(state.Path() / "tev4" / "DShow_Preview_Graph.grf");
    std::stringstream text;
    text << in.rdbuf();
    // Searching backwards from position 0 can match at the very start alone, so this asks whether
    // the text begins with the heading.
    EXPECT_EQ(text.str().rfind("DShow PREVIEW Graph:\n", 0), 0u) << text.str();
    EXPECT_NE(text.str().find("Statistics AVI"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("FrameGrab Filter"), std::string::npos) << text.str();
}

TEST_F(CapturePreviewTest, WithoutStillGrabThereIsNoTeeGrabberOrNullRenderer)
{
    ASSERT_EQ(controller->SetupPreview(PREVIEW_NO_STILL_GRAB, 0), S_OK);
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_JYStatisticsFilter));
    EXPECT_FALSE(GraphHolds(controller->Graph(), CLSID_SmartTee));
    EXPECT_FALSE(GraphHolds(controller->Graph(), CLSID_JYFrameGrabFilter));
    EXPECT_FALSE(GraphHolds(controller->Graph(), CLSID_NullRenderer));
    tev::test::TempDir dir;
    // Called on the test's own thread with nobody stepping the clock: without a grabber the call
    // must fail at once instead of waiting.
    EXPECT_EQ(controller->TakeSnapShot((dir.Path().string() + "/none.jpg").c_str()), E_FAIL);
    EXPECT_FALSE(controller->HasGrabber());
    EXPECT_EQ(controller->CancelSnapShot(), E_FAIL) << "no grabber to tell";
}

// The format of the renderer's connection is read like a pin's: the
// capture pin's size in the renderer's colour format.
TEST_F(CapturePreviewTest, TheRenderersConnectionIsReadLikeAPinsFormat)
{
    VideoFormatRecord format{};
    // GetVideoFormat gives back a pointer to the format, so the call can be read from directly.
    // With no renderer connected the width stays 0.
    EXPECT_EQ(controller->GetVideoFormat(&format, VIDEO_FORMAT_RENDERER)->info.bmiHeader.biWidth, 0)
        << "no renderer yet";
    ASSERT_EQ(controller->SetupPreview(PREVIEW_NO_STILL_GRAB, 0), S_OK);
    VideoFormatRecord capture{};
    controller->GetVideoFormat(&capture, VIDEO_FORMAT_CAPTURE_PIN);
    // Makes sure that there is a real size to compare with; two empty formats would match as well.
    ASSERT_GT(capture.info.bmiHeader.biWidth, 0);
    controller->GetVideoFormat(&format, VIDEO_FORMAT_RENDERER);
    EXPECT_EQ(format.info.bmiHeader.biWidth, capture.info.bmiHeader.biWidth);
    // The sign of biHeight tells the order of the rows, not the size, and may differ between the
    // two pins.
    EXPECT_EQ(std::abs(format.info.bmiHeader.biHeight), std::abs(capture.info.bmiHeader.biHeight));
    EXPECT_EQ(format.mediaType.majortype, MEDIATYPE_Video);
    EXPECT_EQ(format.mediaType.subtype, MEDIASUBTYPE_YUY2);
}

// A renderer that does not connect is counted for the session by its mode:
// VMR9 (3) and overlay (4) only.
TEST_F(CapturePreviewTest, ARendererThatDoesNotConnectIsCountedForItsMode)
{
    // Static because CountUse is a plain function pointer: the lambda can capture nothing and so
    // reaches only static data. It is cleared in case the test is repeated in one process.
    static std::vector<std::string> counted;
    counted.clear();
    GetUsageCounterServices().CountUse = [](const char* key, const char* section, uint32_t, int32_t value, int32_t) {
        counted.push_back(std::string(section) + "/" + key + "+" + std::to_string(value));
    };
    ASSERT_EQ(controller->SetupPreview(PREVIEW_NO_STILL_GRAB, 0), S_OK);
    // A renderer that connects leaves no count, so what is counted below comes from the loop.
    EXPECT_TRUE(counted.empty()) << "the preview connected at once";
    IPin* taken = nullptr;
    // The preview already uses this pin, which makes each connection attempt in the loop fail. The
    // reference received here is released after the loop.
    ASSERT_EQ(controller->GetCapturePin(&taken), S_OK);
    const RECT frame{0, 0, 320, 240};
    for (const int32_t mode : {3, 4, 5}) {
        IUnknown* made = nullptr;
        EXPECT_TRUE(FAILED(controller->ConnectVideoRenderer(&made, mode, controller->Graph(), taken, &MEDIASUBTYPE_YUY2,
                                                            &frame, 4.0 / 3.0, 1)))
            << "mode " << mode << ": the pin is in use";
        // A failed attempt hands out no renderer, so there is nothing to release.
        EXPECT_EQ(made, nullptr);
    }
    taken->Release();
    // The hook is process-wide and is taken out again, so later tests do not count into this list.
    GetUsageCounterServices().CountUse = nullptr;
    // One entry each for modes 3 and 4 in the order of the loop, none for mode 5. Each is section,
    // slash, key, plus sign and value, so a count of one ends in +1.
    EXPECT_EQ(counted, (std::vector<std::string>{"SESSION/DSHOW_VMR9_CaptureconnectionError+1",
                                                 "SESSION/DSHOW_OVERLAY_CaptureconnectionError+1"}));
}

TEST_F(CapturePreviewTest, AStillOfTheRunningPreviewIsAJpegOfTheFrame)
{
    ASSERT_EQ(controller->SetupPreview(0, 0), S_OK);
    ASSERT_EQ(controller->RunGraph(), S_OK);
    // 400 ms at 40 ms a frame are ten frames, which gives the lower bound of 10 for the still's
    // number.
    devices.AdvanceMs(400);
    tev::test::TempDir dir;
    const std::string path = dir.Path().string() + "/still.jpg";
    ASSERT_EQ(SnapshotWhileStepping(path, true), S_OK);
    const auto read = tev::test::RunPythonScript("tvcapture/still_frame_number.py", {path});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    std::istringstream fields(read.output);
    std::string format;
    int width = 0, height = 0;
    uint32_t number = 0;
    fields >> format >> width >> height >> number;
    EXPECT_EQ(format, "JPEG");
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_GE(number, 10u) << "a frame after the 400 ms already shown";
    // Each step delivers one frame. If the grab took 3 steps, the number may be 13 at the most.
    EXPECT_LE(number, 10u + unsigned(steps)) << "a frame the clock delivered while the grab ran";

    // The graph still runs, so a frame does arrive; the folder named in the path does not exist
    // and the writing fails.
    EXPECT_EQ(SnapshotWhileStepping(dir.Path().string() + "/missing/still.jpg", true), E_FAIL)
        << "a picture that could not be written";
}

// The converter's sound device chosen for the controller.
class CaptureAudioPreviewTest : public CapturePreviewTest {
protected:
    void SetUp() override
    {
        // The base comes first, because the calls below need the controller it makes.
        CapturePreviewTest::SetUp();
        // Set before any graph runs, so the sound renderer opens this output and not one of the
        // machine's.
        UseVirtualAudioDevice(&output);
        int count = 0;
        CCaptureControllerBase& base = *controller;
        // Enumerates the sound devices, so that entry 0 below is the converter's sound and not its
        // video.
        ASSERT_TRUE(SUCCEEDED(base.EnumerateDevices(&count, ENUM_AUDIO)));
        // The record carries its size when it is handed in, as Windows structures commonly do.
        sound.size = kVideoDeviceRecordSize;
        ASSERT_EQ(controller->GetDeviceEntry(0, &sound), S_OK);
    }
    void TearDown() override
    {
        // The controller goes first and the virtual output is unhooked after it, while the output
        // member still exists.
        CapturePreviewTest::TearDown();
        UseVirtualAudioDevice(nullptr);
    }
    ZQVideoDevice sound{};
    CVirtualAudioDevice output;
};

TEST_F(CaptureAudioPreviewTest, TheConvertersSoundPlaysOnTheOutputWithTheAudioPreview)
{
    ASSERT_EQ(controller->SetAudioDevice(&sound), S_OK);
    EXPECT_EQ(controller->AudioDeviceName(), CaptureDevices::kConverterName);
    // The sound renderer is in the graph as soon as the device is chosen, before the preview is
    // set up.
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_DSoundRender));
    ASSERT_EQ(controller->SetupPreview(PREVIEW_WITH_AUDIO | PREVIEW_NO_STILL_GRAB, 0), S_OK);
    ASSERT_EQ(controller->RunGraph(), S_OK);
    // Checked after RunGraph, as the loop below needs an open output to pull from.
    ASSERT_TRUE(output.IsOpen());
    EXPECT_EQ(controller->IsAudioRunning(), 1);
    // Two channels of two bytes each make 4 bytes to a sample frame.
    EXPECT_EQ(output.BlockAlign(), 4) << "16-bit stereo";
    // Four seconds of the clock, the output pulling what a second of it plays.
    for (int step = 0; step < 100; ++step) {
        devices.AdvanceMs(40);
        // 40 ms at 48,000 samples a second are 1,920 sample frames, so the output plays as fast as
        // the clock moves and neither runs ahead of the other.
        output.Step(1920);
    }
    CaptureStatistics statistics{};
    controller->GetAudioStatistics(&statistics);
    EXPECT_GT(statistics.words[0], 0u) << "the sound passed its statistics filter";

    tev::test::TempDir dir;
    const std::string raw = dir.Path().string() + "/played.raw", wave = dir.Path().string() + "/played.wav";
    // The unnamed stream closes at the end of this statement, so the file is complete when sox
    // opens it.
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(output.Played().data()), std::streamsize(output.Played().size()));
    // Raw data has no header; the rate, width and channel count given here must match what the
    // output played.
    ASSERT_EQ(
        tev::test::RunCommand({"sox", "-t", "raw", "-r", "48000", "-e", "signed", "-b", "16", "-c", "2", raw, wave})
            .exitCode,
        0);
    const auto tone = tev::test::RunPythonScript("support/tone_frequency.py", {wave, "1", "3"});
    ASSERT_EQ(tone.exitCode, 0) << tone.output;
    double frequency = 0;
    std::istringstream(tone.output) >> frequency;
    EXPECT_NEAR(frequency, 1000.0, 5.0) << "the converter's tone";

    ASSERT_EQ(controller->StopGraph(), S_OK);
    ASSERT_EQ(controller->StopPreview(), S_OK);
    EXPECT_FALSE(GraphHolds(controller->Graph(), CLSID_DSoundRender));
    // Video and sound have a statistics filter each under this one class, so a single check covers
    // both.
    EXPECT_FALSE(GraphHolds(controller->Graph(), CLSID_JYStatisticsFilter)) << "neither statistics filter stays";
}

// Without the record sink nothing set the sound's rate: the start is
// matched by the rate of the sound pin's connection, and the video's
// 200 ms lead over the sound shows as frames to take away.
TEST_F(CaptureAudioPreviewTest, WithoutTheRecordSinkTheStartIsMatchedByTheSoundPinsRate)
{
    ASSERT_EQ(controller->SetAudioDevice(&sound), S_OK);
    ASSERT_EQ(controller->SetupPreview(PREVIEW_WITH_AUDIO | PREVIEW_NO_STILL_GRAB, 0), S_OK);
    devices.AdvanceMs(1000); // the clock is past 0 when the first pictures come
    ASSERT_EQ(controller->RunGraph(), S_OK);
    for (int step = 0; step < 50; ++step) {
        devices.AdvanceMs(40);
        output.Step(1920);
    }
    EXPECT_EQ(controller->AdjustVideoStart(), S_OK);
    // A lead of 200 ms is 5 frames of 40 ms. Frames to take away count as negative, so -5 is
    // expected, with one frame of leeway on either side.
    EXPECT_LE(controller->InsertedStartFrames(), -4);
    EXPECT_GE(controller->InsertedStartFrames(), -6);
    ASSERT_EQ(controller->StopGraph(), S_OK);
    ASSERT_EQ(controller->StopPreview(), S_OK);
}

TEST_F(CaptureAudioPreviewTest, WithoutTheFlagOrADeviceThereIsNoSound)
{
    ASSERT_EQ(controller->SetAudioDevice(&sound), S_OK);
    ASSERT_EQ(controller->SetupPreview(PREVIEW_NO_STILL_GRAB, 0), S_OK);
    // A chosen sound device is not enough: without PREVIEW_WITH_AUDIO the preview builds no sound
    // branch.
    EXPECT_EQ(controller->AudioStatisticsFilter(), nullptr);
    ASSERT_EQ(controller->StopPreview(), S_OK);

    // The answer is an error code, yet the call does its work: the sound device is let go, as the
    // checks below show.
    EXPECT_EQ(controller->SetAudioDevice(nullptr), E_POINTER);
    EXPECT_EQ(controller->AudioDeviceName(), "");
    EXPECT_EQ(controller->SetupAudioPreview(), E_FAIL);
    EXPECT_FALSE(GraphHolds(controller->Graph(), CLSID_SimulatedAudioSource)) << "the sound device left the graph";
}

TEST_F(CaptureAudioPreviewTest, MpegPresetsLeaveWhenTheSoundDeviceGoes)
{
    const auto mpegPresets = [&] {
        // Counts the presets of any type but ZQV, which are the ones that depend on a sound
        // device.
        return std::count_if(controller->Presets().begin(), controller->Presets().end(),
                             [](const CCapturePresetData& preset) { return preset.type != PRESET_TYPE_ZQV; });
    };
    ASSERT_EQ(controller->RebuildPresetList(0), 0);
    controller->AddPreset(PRESET_MPEG_DVD, PRESET_MPEG_DVD, 720, 576, 25.0, 48000, 4400);
    controller->SetAudioDevice(&sound);
    EXPECT_EQ(mpegPresets(), 1) << "kept while there is sound";
    // A ZQV preset other than the one the list starts with stays chosen.
    ASSERT_GE(controller->Presets().size(), 3u);
    const auto current = [&] {
        // Starts at -1, so an index that was not filled in fails the range check further down.
        int32_t index = -1;
        controller->GetCurrentPreset(&index);
        return index;
    };
    const int32_t started = current();
    // Takes the first preset unless the list started with it, and then the second, so the choice
    // differs from the default and its survival means something.
    const int32_t chosen = started == 0 ? 1 : 0;
    ASSERT_EQ(controller->Presets()[size_t(chosen)].type, PRESET_TYPE_ZQV);
    ASSERT_EQ(controller->SelectPreset(chosen), S_OK);
    // The id is kept, not the index, because letting the sound go builds the list anew and the
    // preset may move to another place.
    const int32_t chosenId = controller->Presets()[size_t(chosen)].id;
    controller->SetAudioDevice(nullptr);
    EXPECT_EQ(mpegPresets(), 0);
    EXPECT_FALSE(controller->Presets().empty()) << "the list is built again";
    ASSERT_GE(current(), 0);
    EXPECT_EQ(controller->Presets()[size_t(current())].id, chosenId);
}

// The chosen sound device matches an audio renderer of its own name; the
// video device's own sound is no sound device.
TEST_F(CaptureAudioPreviewTest, TheSoundDeviceMatchesAnAudioRendererOfItsName)
{
    ASSERT_EQ(controller->SetAudioDevice(&sound), S_OK);
    // Without a renderer of that name there is no match; the same question is asked again once one
    // is registered.
    EXPECT_FALSE(controller->HasMatchingAudioRenderer());
    const std::string name = CaptureDevices::kConverterName;
    const int renderer = RegisterCaptureDevice(
        {CLSID_AudioRendererCategory, "@device:cm:{E0F158E1-CB04-11D0-BD4E-00A0C911CE86}\\" + name, name,
         CLSID_DSoundRender, {}, {}});
    EXPECT_TRUE(controller->HasMatchingAudioRenderer());
    // AUDIO_OF_VIDEO_DEVICE is a code passed in the place of a pointer. It is not the address of a
    // record and must not be read through.
    ASSERT_EQ(controller->SetAudioDevice(reinterpret_cast<const ZQVideoDevice*>(AUDIO_OF_VIDEO_DEVICE)), S_OK);
    EXPECT_FALSE(controller->HasMatchingAudioRenderer());
    // The registration outlives the controller, so the test takes it back itself.
    UnregisterCaptureDevice(renderer);
}

// The video device's own sound: its filter serves both, and letting the
// sound go leaves the video device in the graph.
TEST_F(CaptureAudioPreviewTest, TheVideoDevicesOwnSoundKeepsItInTheGraphWhenLetGo)
{
    ASSERT_EQ(controller->SetAudioDevice(reinterpret_cast<const ZQVideoDevice*>(AUDIO_OF_VIDEO_DEVICE)), S_OK);
    EXPECT_EQ(controller->AudioDeviceName(), controller->GetDeviceName());
    EXPECT_EQ(controller->AudioDeviceCode(), AUDIO_OF_VIDEO_DEVICE);
    EXPECT_EQ(controller->SetAudioDevice(&sound), S_OK);
    // An ordinary sound device has no code, so the value is 0 after the change.
    EXPECT_EQ(controller->AudioDeviceCode(), 0u);
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_SimulatedCaptureSource));
    ASSERT_EQ(controller->SetupPreview(0, 0), S_OK) << "the video still previews";
}

// Closing the device empties the graph of every filter the preview and the
// sound put there, and lets the device go, so it opens again.
TEST_F(CaptureAudioPreviewTest, ClosingTheDeviceEmptiesTheGraphAndLetsTheDeviceGo)
{
    ASSERT_EQ(controller->SetAudioDevice(&sound), S_OK);
    ASSERT_EQ(controller->SetupPreview(PREVIEW_WITH_AUDIO, 0), S_OK);
    ASSERT_EQ(controller->RunGraph(), S_OK);
    devices.AdvanceMs(200);
    ASSERT_EQ(controller->StopGraph(), S_OK);
    IGraphBuilder* graph = controller->Graph();
    // A reference of the test's own, so the graph can still be looked into after the controller
    // has let it go.
    graph->AddRef();
    const HWND owner = ShowRenderer();
    IVideoWindow* shown = controller->PreviewVideoWindow();
    ASSERT_NE(shown, nullptr);

    EXPECT_EQ(controller->CloseVideoDevice(), S_OK);
    // Both values start as the opposite of what is expected, so the checks pass only if the calls
    // below fill them in.
    HWND ownerLeft = owner;
    LONG visible = OATRUE;
    shown->get_Owner(&ownerLeft);
    shown->get_Visible(&visible);
    EXPECT_EQ(ownerLeft, nullptr) << "the picture left the window it was shown in";
    EXPECT_EQ(visible, OAFALSE);
    // Release returns the count that is left: 0 means that this was the last reference and the
    // closed controller kept none.
    EXPECT_EQ(shown->Release(), 0u) << "nothing else holds the renderer's window";
    DestroyWindow(owner);
    IBaseFilter* left = nullptr;
    // S_FALSE is the answer for an index past the last filter; for index 0 that means an empty
    // graph.
    EXPECT_EQ(graph->GetFilter(0, &left), S_FALSE) << "no filter stays in the old graph";
    SafeRelease(left);
    graph->Release();
    EXPECT_EQ(controller->Graph(), nullptr);
    EXPECT_EQ(controller->PreviewRenderer(), nullptr);
    EXPECT_EQ(controller->AudioDeviceName(), "");
    IPin* pin = nullptr;
    EXPECT_EQ(controller->GetCapturePin(&pin), E_POINTER);

    int count = 0;
    CCaptureControllerBase& base = *controller;
    ASSERT_TRUE(SUCCEEDED(base.EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL)));
    CaptureDeviceOpenInfo info;
    CCaptureControllerBase::InitDeviceOpenInfo(&info);
    info.flags = OPEN_BY_INDEX;
    ASSERT_EQ(controller->BuildDeviceGraph(&info), S_OK) << "the device opens again";
    EXPECT_EQ(controller->SetupPreview(0, 0), S_OK);
}

// The preview goes into the preview rectangle of the dialog's window, as
// the dialog asks once the graph runs.
TEST_F(CapturePreviewTest, ThePreviewIsPlacedInTheRectangleOfItsWindow)
{
    HWND dialog = CreateWindowEx(0, tev::test::PlainWindowClass(), "dialog", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                 nullptr, nullptr, nullptr, nullptr);
    // The right and bottom edges are 330 and 260, so the size is 330 - 10 = 320 by 260 - 20 = 240,
    // as the position check expects.
    const RECT rect{10, 20, 330, 260};
    // Given before there is a preview; SetupPreview places the picture there later.
    ASSERT_EQ(controller->SetPreviewWindow(dialog, &rect), S_OK);
    EXPECT_EQ(controller->UpdateVideoPosition(), E_FAIL) << "no preview yet";
    ASSERT_EQ(controller->SetupPreview(PREVIEW_NO_STILL_GRAB, 0), S_OK);
    // The answer is E_FAIL before and after the placing, so it does not tell whether the picture
    // was placed. The owner and position read below do.
    EXPECT_EQ(controller->UpdateVideoPosition(), E_FAIL) << "placed, the answer stays";
    IVideoWindow* video = controller->PreviewVideoWindow();
    ASSERT_NE(video, nullptr);
    HWND owner = nullptr;
    LONG left = 0, top = 0, width = 0, height = 0, visible = OAFALSE;
    video->get_Owner(&owner);
    video->GetWindowPosition(&left, &top, &width, &height);
    video->get_Visible(&visible);
    video->Release();
    EXPECT_EQ(owner, dialog);
    EXPECT_EQ((std::vector<LONG>{left, top, width, height}), (std::vector<LONG>{10, 20, 320, 240}));
    EXPECT_EQ(visible, OATRUE);
    // The preview is taken down before the window that owns its picture is destroyed.
    ASSERT_EQ(controller->StopPreview(), S_OK);
    DestroyWindow(dialog);
}

TEST_F(CapturePreviewTest, NoFrameWithinFiveSecondsOfTheClockIsAFailure)
{
    ASSERT_EQ(controller->SetupPreview(0, 0), S_OK);
    tev::test::TempDir dir;
    const DWORD start = GetUserClockTime();
    // AddRef returns the count with the new reference in it, so one less is the count before. The
    // extra reference goes back at once.
    const ULONG held = controller->AddRef() - 1;
    controller->Release();
    // With false the clock moves without frames. Five seconds at 40 ms a step take 125 steps,
    // after which the grab gives up.
    EXPECT_EQ(SnapshotWhileStepping(dir.Path().string() + "/late.jpg", false), E_FAIL) << "the graph never ran";
    // The user clock is stepped along with the graph's clock. The unsigned difference stays right
    // even if the counter wraps in between.
    EXPECT_GE(GetUserClockTime() - start, CSnapShot::kWaitMs);
    EXPECT_EQ(controller->AddRef() - 1, held) << "the grabber let go of the grab it was asked for";
    controller->Release();
}

// The grabber's format and a sample as the snapshot receives them.
class SampleOfSize {
public:
    explicit SampleOfSize(LONG size)
    {
        // One buffer of the wanted size, alignment 1 and no prefix.
        ALLOCATOR_PROPERTIES wanted{1, size, 1, 0}, actual{};
        m_allocator->SetProperties(&wanted, &actual);
        // GetBuffer fails on an allocator that is not committed, so this comes first.
        m_allocator->Commit();
        m_allocator->GetBuffer(&m_sample, nullptr, nullptr, 0);
        // The length of valid data is set on its own, apart from the size of the buffer.
        m_sample->SetActualDataLength(size);
    }
    ~SampleOfSize()
    {
        // The sample goes back to its allocator before the allocator is decommitted and released.
        m_sample->Release();
        m_allocator->Decommit();
        m_allocator->Release();
    }
    IMediaSample* Get() const { return m_sample; }

private:
    CMemAllocator* m_allocator = new CMemAllocator;
    IMediaSample* m_sample = nullptr;
};

TEST(SnapShotSample, AShortSampleOrAZeroWidthIsRefused)
{
    AM_MEDIA_TYPE type{};
    ASSERT_EQ(MakeRgb24VideoType(320, 240, &type), S_OK);
    // Makes a YUY2 type out of the RGB24 one: 16 bits a pixel, so a picture needs 320 * 2 * 240 =
    // 153,600 bytes.
    type.subtype = MEDIASUBTYPE_YUY2;
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type.pbFormat);
    info->bmiHeader.biBitCount = 16;
    info->bmiHeader.biHeight = 240;
    struct Receiver final : CSnapShot {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        // The receiver lives on the stack, so counting references must not delete it; both methods
        // answer a constant.
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
    } snap;
    ASSERT_EQ(snap.SetMediaType(&type), S_OK);
    // The unnamed holder lives until the end of the statement, so the sample is valid for the
    // whole call.
    EXPECT_EQ(snap.SampleCallback(SampleOfSize(320 * 2 * 240).Get()), S_OK);
    EXPECT_EQ(snap.SampleCallback(SampleOfSize(320 * 2 * 240 - 1).Get()), E_FAIL) << "one byte short";
    EXPECT_EQ(snap.SampleCallback(SampleOfSize(16).Get()), E_FAIL);

    info->bmiHeader.biWidth = 0;
    EXPECT_EQ(snap.SetMediaType(&type), E_FAIL);
    // The refused type does not leave the earlier one in force: a sample that was long enough
    // before is refused now.
    EXPECT_EQ(snap.SampleCallback(SampleOfSize(320 * 2 * 240).Get()), E_FAIL);
    FreeMediaType(type);
}

} // namespace
