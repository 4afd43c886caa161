// Picture against sound in real time: a movie of sound and an index-coded
// video clip plays for 30 s on SDL's audio device (the dummy driver, which
// takes the samples in real time), with the program's loop of play timeline,
// message dispatch and screen composition. Each time a new picture shows,
// its index is compared with the frame at the play position the sound has
// reached; the drift is reported in frame periods, mean of its size and
// largest.
#include "IndexClipMovie.h"
#include "TestSupport.h"
#include "WindowScreenshot.h"

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "model/ModelServices.h"
#include "monitor/GraphicsLayoutWnd.h"
#include "monitor/VideoMonitorServices.h"
#include "platform/media/AudioOutput.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Compositor.h"
#include "platform/user/Styles.h"
#include "transport/TransportCommands.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {
// One picture lasts 44100 / 25 = 1764 samples, and the clip has 30 * 25 = 750 pictures.
constexpr int kRate = 44100, kFps = 25, kSeconds = 30;

struct BenchApp : CWinApp {
    BenchApp() : CWinApp("tev4 a/v drift") {}
};

// Sets up the engine, a movie and a monitor window, plays once and reports the drift as counters.
// The inner block makes the movie and the playback services go away before the audio engine and
// the model services are shut down.
void AvDrift(benchmark::State& state)
{
    // The last argument 0 keeps a driver that is already set in the environment, so the same run
    // can be made on another device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    tev::test::TempDir temp;
    const std::filesystem::path folder = std::filesystem::current_path();
    tev::test::IsolateUserFolders(temp.Path());
    InstallModelServices();
    InstallAudioEngineLinks();
    if (InitAudioEngine() != 1) {
        state.SkipWithError("no audio engine");
        return;
    }
    BenchApp app;
    double meanDrift = 0, largestDrift = 0;
    long pictures = 0;
    {
        IndexClipMovie movie;
        if (!movie.Make(temp.Path().string(), kSeconds * kFps, kFps, kRate)) {
            state.SkipWithError("no clip");
            ExitAudioEngine();
            return;
        }
        UseVirtualAudioDevice(nullptr);
        SampleBase->sb_StudioBuffer = 1024;
        SampleBase->sb_PlayBufferNumber = 4;
        ProjektInfo* project = movie.Project();
        movie.Show(&movie);
        MoviePlaybackServices services;
        SetVirtualScreenSize(800, 600);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "AvDriftBench";
        RegisterClass(&wc);
        HWND parent = CreateWindowEx(0, "AvDriftBench", "screen", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                     nullptr, nullptr, nullptr);
        auto* monitor = new CTheNewTrakoGraphics;
        monitor->CreateLayoutWindow(parent, LAYOUT_WINDOW_VISIBLE_VIDEO, nullptr);
        const PictureMargins& m = monitor->GetPictureMargins();
        // The margins are added so that the picture itself gets 320 by 240, the size ReadIndex is
        // given below.
        monitor->SetWindowPos(nullptr, 0, 0, 320 + m.left + m.right, 240 + m.top + m.bottom,
                              SWP_NOZORDER | SWP_SHOWWINDOW);
        // Handles the messages of the resize before the picture rectangle is read.
        PumpWindowMessages();
        RECT picture;
        monitor->GetPictureRect(&picture);
        POINT origin{picture.left, picture.top};
        // The index is read from the composed screen, so the picture's corner is needed in screen
        // coordinates.
        ClientToScreen(monitor->GetSafeHwnd(), &origin);

        for (auto _ : state) {
            SetPlayingProject(project);
            TransportPlay(project);
            double sum = 0;
            // No picture has the index -1, so a first picture with index 0 counts as a change.
            int last = -1;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kSeconds);
            // Ends when playback stops or after 30 s, whichever comes first.
            while (IsPlaying(nullptr, 0) && std::chrono::steady_clock::now() < end) {
                DispatchWaveOutDoneMessages(2);
                ProcessPlayTimeline(&PlayUnits[0], true, false);
                PumpWindowMessages();
                // Read right before the screen is composed, so that position and picture belong to
                // nearly the same moment.
                const int32_t position = PlayUnits[0].pu_PlayPosition;
                const int shown = IndexClipMovie::ReadIndex(ComposeScreen(), origin, 320, 240);
                // While the position is negative, last stays unchanged, so a picture already on
                // screen is still counted once the position becomes valid.
                if (position < 0 || shown == last)
                    continue;
                last = shown;
                // Position 44100 stands for frame 25.0, so picture 24 showing then is a drift of
                // 1.0. The sign is dropped: early and late pictures both add to the mean.
                const double drift = std::fabs(shown - double(position) * kFps / kRate);
                sum += drift;
                largestDrift = std::max(largestDrift, drift);
                ++pictures;
            }
            StopPlaying();
            // With no pictures the mean is reported as 0, so the drift counters mean something
            // only when the pictures counter is above 0.
            meanDrift = pictures ? sum / double(pictures) : 0;
        }
        state.counters["mean_drift_frames"] = meanDrift;
        state.counters["largest_drift_frames"] = largestDrift;
        state.counters["pictures"] = double(pictures);
        // The play units close before their remaining messages are dispatched, and the monitor
        // goes before the parent window it was created in.
        CloseAllPlayUnits();
        DispatchWaveOutDoneMessages(0);
        DestroyVideoMonitor();
        DestroyWindow(parent);
        PumpWindowMessages();
        movie.Hide();
    }
    ExitAudioEngine();
    RemoveAudioEngineLinks();
    RemoveModelServices();
    std::filesystem::current_path(folder);
}
// One iteration is a full 30 s of playback. The sum starts anew in each iteration but the picture
// count does not, so the mean relies on there being just one. Real time is reported because the
// sound device sets the pace, not the CPU.
BENCHMARK(AvDrift)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace
