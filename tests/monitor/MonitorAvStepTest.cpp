// Picture and sound in step: a movie of one sound object and one video
// object whose frames show their index (a clip made with numpy and ffmpeg)
// plays on the virtual audio device, whose clock the test steps. After
// every step the frame the monitor shows is the one at the device's play
// position, within one frame.
#include "ModelFixture.h"
#include "IndexClipMovie.h"

#include "monitor/Graphics.h"
#include "monitor/GraphicsLayoutWnd.h"
#include "monitor/VideoModeSettings.h"
#include "monitor/VideoMonitorServices.h"
#include "tests/monitor/MonitorWindow.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowScreenshot.h"
#include "transport/TransportCommands.h"

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "model/Markers.h"
#include "core/SettingsServices.h"
#include "platform/media/AudioOutput.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Compositor.h"
#include "video/DrawingWorker.h"
#include "video/SourceFrames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <set>

namespace {
constexpr int kRate = 44100, kFrames = 50, kFps = 25;

struct TestApp : CWinApp {
    TestApp() : CWinApp("tev4 monitor a/v") {}
};

class MonitorAvStepTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        folder = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::canonical("/proc/self/exe").parent_path());
        ASSERT_TRUE(movie.Make(temp.Path().string(), kFrames, kFps, kRate));
        SetVirtualScreenSize(800, 600);
        UseVirtualAudioDevice(&device);
        SampleBase->sb_StudioBuffer = 1024;
        SampleBase->sb_PlayBufferNumber = 4;
        movie.Show(this);
        services = std::make_unique<MoviePlaybackServices>();
        parent = MakeScreenWindow();
        monitor = OpenMonitorIn(parent, 320, 240);
        ASSERT_NE(monitor, nullptr);
    }
    void TearDown() override
    {
        StopPlaying();
        CloseAllPlayUnits();
        DispatchWaveOutDoneMessages(0);
        DestroyVideoMonitor();
        DestroyWindow(parent);
        PumpWindowMessages();
        // The drawing worker may still be reading the movie's last frame;
        // the program's menu commands wait for it the same way.
        CThreadedDRBAA::Instance().WaitForReady();
        CThreadedDRBAA::Instance().Stop();
        services.reset();
        movie.Hide();
        UseVirtualAudioDevice(nullptr);
        std::filesystem::current_path(folder);
        ModelFixture::TearDown();
    }
    // The index the monitor's picture shows.
    int ShownFrame()
    {
        RECT picture;
        monitor->GetPictureRect(&picture);
        POINT origin{picture.left, picture.top};
        ClientToScreen(monitor->GetSafeHwnd(), &origin);
        return IndexClipMovie::ReadIndex(ComposeScreen(), origin, picture.right - picture.left,
                                         picture.bottom - picture.top);
    }

    std::filesystem::path folder;
    tev::test::TempDir temp;
    CVirtualAudioDevice device;
    TestApp app;
    IndexClipMovie movie;
    std::unique_ptr<MoviePlaybackServices> services;
    HWND parent = nullptr;
    CTheNewTrakoGraphics* monitor = nullptr;
};

TEST_F(MonitorAvStepTest, EveryStepShowsTheFrameAtTheDevicesPlayPosition)
{
    ProjektInfo* project = movie.Project();
    // The picture the monitor drew on opening may be counted before or
    // after this point: only pictures that play brought are counted below.
    const int before = ShownFrame();
    const uint64_t presented = GetVideoMonitorPresentedFrames();
    SetPlayingProject(project);
    TransportPlay(project);
    ASSERT_TRUE(IsPlaying(nullptr, 0));
    int checked = 0;
    std::set<int> seen;
    for (int step = 0; step < 60 && IsPlaying(nullptr, 0); ++step) {
        device.Step(1024);
        DispatchWaveOutDoneMessages(0);
        ProcessPlayTimeline(&PlayUnits[0], true, false);
        PumpWindowMessages();
        const int32_t position = PlayUnits[0].pu_PlayPosition;
        if (position < 0)
            continue;
        const int expected = int(std::lround(double(position) * kFps / kRate));
        // The frame is read and drawn by the video's own threads, which a
        // loaded machine may hold back: wait for the picture, not for the
        // frame number, which is set before the frame is drawn.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int shown = ShownFrame();
        while (std::abs(shown - expected) > 1 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            PumpWindowMessages();
            shown = ShownFrame();
        }
        EXPECT_NEAR(shown, expected, 1) << "step " << step << " at " << position;
        if (shown != before)
            seen.insert(shown);
        ++checked;
    }
    EXPECT_GT(checked, 20);
    // The monitor counts each picture it showed, once its presentation has
    // finished (the picture may be on the screen a moment before).
    const auto counted = [&] { return GetVideoMonitorPresentedFrames() - presented >= seen.size(); };
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !counted() && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        PumpWindowMessages();
    }
    EXPECT_GE(GetVideoMonitorPresentedFrames() - presented, seen.size());
}

} // namespace
