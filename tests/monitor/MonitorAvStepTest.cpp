// Picture and sound in step: a movie of one sound object and one video
// object whose frames show their index (a clip made with numpy and ffmpeg)
// plays on the virtual audio device, whose clock the test steps. After
// every step the frame the monitor shows is the one at the device's play
// position, within one frame.
#include "ModelFixture.h"
#include "OneObjectArrangement.h"

#include "monitor/Graphics.h"
#include "monitor/GraphicsLayoutWnd.h"
#include "monitor/VideoModeSettings.h"
#include "monitor/VideoMonitorServices.h"
#include "tests/monitor/ClipReader.h"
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
#include "video/SourceFrames.h"
#include "video/VideoObjects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <filesystem>

namespace {
constexpr int kRate = 44100, kFrames = 50, kFps = 25;
// The ring-buffer output's timer draws the video (the program's option word).
constexpr uint32_t kTimerDrawsVideo = 0x400000;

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
        const std::string clip = temp / "index.mpg";
        const tev::test::CommandResult made = tev::test::RunPythonScript(
            "monitor/make_index_clip.py", {clip, std::to_string(kFrames), "64", "48", std::to_string(kFps)});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        reader = OpenMpeg2Clip(clip);
        ASSERT_NE(reader, nullptr);

        SetVirtualScreenSize(800, 600);
        UseVirtualAudioDevice(&device);
        SampleBase->sb_StudioBuffer = 1024;
        SampleBase->sb_PlayBufferNumber = 4;
        const int32_t length = kRate * kFrames / kFps;
        arrangement = std::make_unique<OneObjectArrangement>(std::vector<int16_t>(2 * length, 3000), kRate);
        ProjektInfo* project = &arrangement->project;
        project->pi_Res[0] = 64, project->pi_Res[1] = 48;
        project->pi_AspectRatio = 4.0 / 3.0;
        project->pi_FrameRate = kFps;
        NewList(&project->pi_CursorList, &project->pi_CursorCount);
        project->pi_View = this;
        AddTailNode(&SampleBase->sb_PLProjektList, project, &SampleBase->sb_PLProjektCount, 0);

        // The video: its source project reads the clip; its track lies below the sound's.
        source.pi_Kind = PROJEKT_KIND_WAVE;
        source.pi_Periods = kRate;
        source.pi_FrameRate = kFps;
        source.pi_Res[0] = 64, source.pi_Res[1] = 48;
        source.pi_AspectRatio = 4.0 / 3.0;
        source.pi_Size = length;
        source.pi_VideoReader = static_cast<IUnknown*>(reader);
        std::snprintf(source.pi_DirName, sizeof source.pi_DirName, "%s/", temp.Path().c_str());
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "index.mpg");
        NewList(&source.pi_SampleInfoList, &source.pi_SampleInfoCount);
        AddTailNode(&source.pi_SampleInfoList, &videoSample, &source.pi_SampleInfoCount, 0);
        videoSample.si_MediaFlags = MF_VIDEO;
        NewList(&videoTrack.si_PlayListEntryList, &videoTrack.si_PlayListEntryCount);
        AddHeadNode(&project->pi_SampleInfoList, &videoTrack, &project->pi_SampleInfoCount, 0);
        video.ple_SI = &videoSample;
        video.ple_PI = &source;
        video.ple_EndZeit = length;
        video.ple_EndSample = video.ple_OrigEndSample = length;
        video.ple_Volume = 65535;
        video.ple_FrameSize[0] = 64, video.ple_FrameSize[1] = 48;
        video.ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
        AddTailNode(&videoTrack.si_PlayListEntryList, &video, &videoTrack.si_PlayListEntryCount, 0);

        InstallTransportServices();
        InstallVideoSourceServices();
        InstallMonitorServices();
        GetSettingsServices().GetProgramOptionFlags = [] { return kTimerDrawsVideo; };
        SetDefaultVideoModeId(VIDEO_MODE_VFW);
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
        RemoveMonitorServices();
        RemoveVideoSourceServices();
        RemoveTransportServices();
        GetSettingsServices().GetProgramOptionFlags = nullptr;
        ProjektInfo* project = &arrangement->project;
        RemoveNode(project, &SampleBase->sb_PLProjektCount, 0);
        RemoveNode(&videoTrack, &project->pi_SampleInfoCount, 0);
        project->pi_View = nullptr;
        FreeCursorList(&project->pi_CursorList, &project->pi_CursorCount);
        arrangement.reset();
        source.pi_VideoReader = nullptr;
        if (reader)
            reader->Release();
        UseVirtualAudioDevice(nullptr);
        std::filesystem::current_path(folder);
        ModelFixture::TearDown();
    }
    // The index the monitor's picture shows, read from its bar code.
    int ShownFrame()
    {
        RECT picture;
        monitor->GetPictureRect(&picture);
        const ScreenImage& screen = ComposeScreen();
        const int column = (picture.right - picture.left) / 6;
        int index = 0;
        for (int bit = 0; bit < 6; ++bit) {
            POINT p{picture.left + bit * column + column / 2, (picture.top + picture.bottom) / 2};
            ClientToScreen(monitor->GetSafeHwnd(), &p);
            index = 2 * index + (GetGValue(screen.ColorAt(p.x, p.y)) > 60 ? 1 : 0);
        }
        return index;
    }

    std::filesystem::path folder;
    tev::test::TempDir temp;
    CVirtualAudioDevice device;
    TestApp app;
    std::unique_ptr<OneObjectArrangement> arrangement;
    ProjektInfo source{};
    SampleInfo videoSample{};
    SampleInfo videoTrack{};
    PlayListEntry video{};
    IZQVideoImportPlugIn* reader = nullptr;
    HWND parent = nullptr;
    CTheNewTrakoGraphics* monitor = nullptr;
};

TEST_F(MonitorAvStepTest, EveryStepShowsTheFrameAtTheDevicesPlayPosition)
{
    ProjektInfo* project = &arrangement->project;
    SetPlayingProject(project);
    TransportPlay(project);
    ASSERT_TRUE(IsPlaying(nullptr, 0));
    int checked = 0;
    for (int step = 0; step < 60 && IsPlaying(nullptr, 0); ++step) {
        device.Step(1024);
        DispatchWaveOutDoneMessages(0);
        ProcessPlayTimeline(&PlayUnits[0], true, false);
        PumpWindowMessages();
        const int32_t position = PlayUnits[0].pu_PlayPosition;
        if (position < 0)
            continue;
        const int expected = int(std::lround(double(position) * kFps / kRate));
        // The frame is read and drawn by the video's own threads: they get
        // the time an audio buffer would give them.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int shown = ShownFrame();
        while (shown != GetLastFrameNumber() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            PumpWindowMessages();
            shown = ShownFrame();
        }
        EXPECT_NEAR(shown, expected, 1) << "step " << step << " at " << position;
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

} // namespace
