// The controller's live preview of the simulated converter on the stepped
// clocks: the branch from the capture pin through the statistics filter to
// the video mode's renderer, the still-grab branch beside it, their removal,
// and stills grabbed from the running preview into JPEG files.
#include "tvcapture/DirectShowController.h"

#include "platform/dshow/OverlayMixer.h"
#include "platform/dshow/SimulatedCaptureSource.h"
#include "platform/dshow/Tees.h"
#include "platform/dshow/VideoRenderer.h"
#include "platform/user/Timer.h"
#include "tests/support/CaptureDevices.h"
#include "tests/support/GraphContents.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowScreenshot.h"
#include "tvcapture/CaptureFilters.h"
#include "video/VideoModeInterfaces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

namespace {

using tev::test::GraphHolds;

class CapturePreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        devices.AddConverter();
        HRESULT made = E_FAIL;
        controller = new CDirectShowController("preview", nullptr, &made);
        controller->AddRef();
        int count = 0;
        CCaptureControllerBase& base = *controller;
        ASSERT_TRUE(SUCCEEDED(base.EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL)));
        CaptureDeviceOpenInfo info;
        CCaptureControllerBase::InitDeviceOpenInfo(&info);
        info.flags = OPEN_BY_INDEX;
        ASSERT_EQ(controller->BuildDeviceGraph(&info), S_OK);
    }
    void TearDown() override
    {
        controller->StopGraph();
        controller->Release();
    }
    // The renderer's window shown in one of ours at its picture's size.
    HWND ShowRenderer()
    {
        IZqDShowVideoMode* mode = nullptr;
        EXPECT_EQ(controller->PreviewRenderer()->QueryInterface(IID_IZqDShowVideoMode, reinterpret_cast<void**>(&mode)),
                  S_OK);
        IUnknown* renderer = nullptr;
        mode->GetRendererFilter(&renderer);
        mode->Release();
        IVideoWindow* video = nullptr;
        renderer->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video));
        renderer->Release();
        HWND owner = CreateWindowEx(0, tev::test::PlainWindowClass(), "preview", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240,
                                    nullptr, nullptr, nullptr, nullptr);
        video->put_Owner(owner);
        video->SetWindowPosition(0, 0, 320, 240);
        video->put_Visible(OATRUE);
        video->Release();
        return owner;
    }
    // The frame number the window shows.
    static uint32_t ShownNumber(HWND window)
    {
        PumpWindowMessages();
        return CSimulatedCaptureSource::ReadFrameNumber(WindowRgb24(window, 320, 240).data(), 320, 240, 320 * 3);
    }
    // TakeSnapshot on a thread of its own while this one steps the clock.
    HRESULT SnapshotWhileStepping(const std::string& path, bool running)
    {
        std::atomic<bool> done{false};
        HRESULT result = E_UNEXPECTED;
        std::thread grab([&] {
            result = controller->TakeSnapshot(path.c_str());
            done = true;
        });
        // The clock moves until the grab ends: it may start waiting late on a busy machine.
        steps = 0;
        for (; steps < 1'000'000 && !done; ++steps) {
            if (running)
                devices.AdvanceMs(40);
            else
                AdvanceGraphClock(40 * 10'000);
            std::this_thread::yield();
        }
        grab.join();
        return result;
    }

    CaptureDevices devices;
    CDirectShowController* controller = nullptr;
    // The 40 ms steps the clock took while the last grab ran.
    int steps = 0;
};

TEST_F(CapturePreviewTest, TenSecondsOfPreviewShowEveryFrameOnce)
{
    ASSERT_EQ(controller->SetupPreview(0, 0), S_OK);
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_JYStatisticsFilter));
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_SmartTee));
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_JYFrameGrabFilter));
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_NullRenderer));
    HWND window = ShowRenderer();
    ASSERT_EQ(controller->RunGraph(), S_OK);
    EXPECT_EQ(controller->IsPreviewRunning(), 1);

    std::vector<uint32_t> shown;
    for (int frame = 0; frame < 250; ++frame) {
        devices.AdvanceMs(40);
        shown.push_back(ShownNumber(window));
    }
    for (size_t i = 1; i < shown.size(); ++i)
        ASSERT_EQ(shown[i], shown[i - 1] + 1) << "at " << i;
    EXPECT_LE(shown.front(), 1u);
    CaptureStatistics statistics{};
    controller->GetVideoStatistics(&statistics);
    EXPECT_GE(statistics.words[0], 250u) << "every frame passed the statistics filter";
    SaveWindowScreenshot(window, "capture_preview");

    ASSERT_EQ(controller->StopGraph(), S_OK);
    EXPECT_EQ(controller->IsPreviewRunning(), 0);
    ASSERT_EQ(controller->StopPreview(), S_OK);
    EXPECT_FALSE(GraphHolds(controller->Graph(), CLSID_JYStatisticsFilter));
    EXPECT_EQ(controller->VideoStatisticsFilter(), nullptr);
    EXPECT_EQ(controller->PreviewRenderer(), nullptr);
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_SimulatedCaptureSource)) << "the device stays for the next";
    DestroyWindow(window);
}

TEST_F(CapturePreviewTest, WithoutStillGrabThereIsNoTeeGrabberOrNullRenderer)
{
    ASSERT_EQ(controller->SetupPreview(PREVIEW_NO_STILL_GRAB, 0), S_OK);
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_JYStatisticsFilter));
    EXPECT_FALSE(GraphHolds(controller->Graph(), CLSID_SmartTee));
    EXPECT_FALSE(GraphHolds(controller->Graph(), CLSID_JYFrameGrabFilter));
    EXPECT_FALSE(GraphHolds(controller->Graph(), CLSID_NullRenderer));
    tev::test::TempDir dir;
    EXPECT_EQ(controller->TakeSnapshot((dir.Path().string() + "/none.jpg").c_str()), E_FAIL);
}

TEST_F(CapturePreviewTest, AStillOfTheRunningPreviewIsAJpegOfTheFrame)
{
    ASSERT_EQ(controller->SetupPreview(0, 0), S_OK);
    ASSERT_EQ(controller->RunGraph(), S_OK);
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
    EXPECT_LE(number, 10u + unsigned(steps)) << "a frame the clock delivered while the grab ran";
}

TEST_F(CapturePreviewTest, NoFrameWithinFiveSecondsOfTheClockIsAFailure)
{
    ASSERT_EQ(controller->SetupPreview(0, 0), S_OK);
    tev::test::TempDir dir;
    const DWORD start = GetUserClockTime();
    EXPECT_EQ(SnapshotWhileStepping(dir.Path().string() + "/late.jpg", false), E_FAIL) << "the graph never ran";
    EXPECT_GE(GetUserClockTime() - start, CSnapShot::kWaitMs);
}

// The grabber's format and a sample as the snapshot receives them.
class SampleOfSize {
public:
    explicit SampleOfSize(LONG size)
    {
        ALLOCATOR_PROPERTIES wanted{1, size, 1, 0}, actual{};
        m_allocator->SetProperties(&wanted, &actual);
        m_allocator->Commit();
        m_allocator->GetBuffer(&m_sample, nullptr, nullptr, 0);
        m_sample->SetActualDataLength(size);
    }
    ~SampleOfSize()
    {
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
    type.subtype = MEDIASUBTYPE_YUY2;
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type.pbFormat);
    info->bmiHeader.biBitCount = 16;
    info->bmiHeader.biHeight = 240;
    struct Receiver final : CSnapShot {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
    } snap;
    ASSERT_EQ(snap.SetMediaType(&type), S_OK);
    EXPECT_EQ(snap.SampleCallback(SampleOfSize(320 * 2 * 240).Get()), S_OK);
    EXPECT_EQ(snap.SampleCallback(SampleOfSize(320 * 2 * 240 - 1).Get()), E_FAIL) << "one byte short";
    EXPECT_EQ(snap.SampleCallback(SampleOfSize(16).Get()), E_FAIL);

    info->bmiHeader.biWidth = 0;
    EXPECT_EQ(snap.SetMediaType(&type), E_FAIL);
    EXPECT_EQ(snap.SampleCallback(SampleOfSize(320 * 2 * 240).Get()), E_FAIL);
    FreeMediaType(type);
}

} // namespace
