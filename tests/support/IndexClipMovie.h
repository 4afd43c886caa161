// A movie whose picture tells where it is: one sound object and, on the
// track above it, one video object playing a clip whose frames show their
// index as a bar code of ten columns (white for a set bit, the highest
// first; made with numpy and ffmpeg). The model must be running.
#pragma once

#include "ModelFixture.h"
#include "OneObjectArrangement.h"
#include "ReaderClip.h"
#include "TestSupport.h"

#include "audio/SampleBase.h"
#include "core/List.h"
#include "core/SettingsServices.h"
#include "model/Markers.h"
#include "model/records/ModelRecords.h"
#include "monitor/VideoModeSettings.h"
#include "monitor/VideoMonitorServices.h"
#include "transport/TransportCommands.h"
#include "video/SourceFrames.h"
#include "platform/user/Compositor.h"
#include "video/VideoObjects.h"

#include <cstdio>
#include <memory>
#include <string>

class IndexClipMovie {
public:
    static constexpr int kWidth = 80, kHeight = 60, kBits = 10;

    // False when the clip cannot be made or read.
    bool Make(const std::string& folder, int frames, int fps, int rate)
    {
        if (tev::test::RunPythonScript("support/make_index_clip.py",
                                       {folder + "/index.mpg", std::to_string(frames), std::to_string(kWidth),
                                        std::to_string(kHeight), std::to_string(fps)})
                .exitCode != 0)
            return false;
        const int32_t length = int32_t(int64_t(rate) * frames / fps);
        arrangement = std::make_unique<OneObjectArrangement>(std::vector<int16_t>(2 * size_t(length), 3000), rate);
        ProjektInfo* project = &arrangement->project;
        project->pi_Res[0] = kWidth, project->pi_Res[1] = kHeight;
        project->pi_AspectRatio = 4.0 / 3.0;
        project->pi_FrameRate = fps;
        NewList(&videoTrack.si_PlayListEntryList, &videoTrack.si_PlayListEntryCount);
        AddHeadNode(&project->pi_SampleInfoList, &videoTrack, &project->pi_SampleInfoCount, 0);
        return clip.Open(folder, "index.mpg", SIZE{kWidth, kHeight}, 4.0 / 3.0, fps, rate, 0, length, &videoTrack);
    }
    ~IndexClipMovie()
    {
        if (arrangement)
            RemoveNode(&videoTrack, &arrangement->project.pi_SampleInfoCount, 0);
        arrangement.reset();
    }
    ProjektInfo* Project() { return &arrangement->project; }
    // The movie among the open ones, shown in a view (so that it plays).
    void Show(void* view) { ShowMovie(Project(), view); }
    void Hide() { HideMovie(Project()); }

    // The index a picture of the clip shows at that place of the screen.
    static int ReadIndex(const ScreenImage& screen, POINT origin, int width, int height)
    {
        const int column = width / kBits;
        int index = 0;
        for (int bit = 0; bit < kBits; ++bit) {
            const uint32_t p = screen.At(origin.x + bit * column + column / 2, origin.y + height / 2);
            index = 2 * index + (((p >> 8) & 0xFF) > 60 ? 1 : 0);
        }
        return index;
    }

    std::unique_ptr<OneObjectArrangement> arrangement;
    SampleInfo videoTrack{};
    ReaderClip clip;
};

// What playing a movie with its picture on the video monitor needs: the
// transport, the source frames, the monitor's services, mode 0, and the
// option that has the play position draw the video.
struct MoviePlaybackServices {
    static constexpr uint32_t kTimerDrawsVideo = 0x400000;
    MoviePlaybackServices()
    {
        InstallTransportServices();
        InstallVideoSourceServices();
        InstallMonitorServices();
        GetSettingsServices().GetProgramOptionFlags = [] { return kTimerDrawsVideo; };
        SetDefaultVideoModeId(VIDEO_MODE_VFW);
    }
    ~MoviePlaybackServices()
    {
        RemoveMonitorServices();
        RemoveVideoSourceServices();
        RemoveTransportServices();
        GetSettingsServices().GetProgramOptionFlags = nullptr;
    }
    MoviePlaybackServices(const MoviePlaybackServices&) = delete;
    MoviePlaybackServices& operator=(const MoviePlaybackServices&) = delete;
};

// The running model with the video sources' services that the clip's
// frames come from.
class IndexClipFixture : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        InstallVideoSourceServices();
    }
    void TearDown() override
    {
        RemoveVideoSourceServices();
        ModelFixture::TearDown();
    }
};
