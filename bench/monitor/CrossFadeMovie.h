// A 1080p movie for the playback benchmarks: a sound object under a video
// track on which two moving clips (ffmpeg's test pattern, one of them
// negated, MPEG-2 as a camera or an editor would hand them over) overlap by
// two seconds in a cross-fade, the second brightened by the colour effect.
// The model must be running.
#pragma once

#include "OneObjectArrangement.h"
#include "ReaderClip.h"
#include "TestSupport.h"

#include "core/List.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/records/ModelRecords.h"

#include <memory>
#include <string>

class CrossFadeMovie {
public:
    static constexpr int kWidth = 1920, kHeight = 1080, kFps = 25, kRate = 48000;
    // Each clip's length and the overlap, in seconds.
    static constexpr int kClipSeconds = 6, kOverlapSeconds = 2;
    static constexpr int kSeconds = 2 * kClipSeconds - kOverlapSeconds;

    // False when a clip cannot be made or read.
    bool Make(const std::string& folder)
    {
        const int32_t clipLength = kClipSeconds * kRate, overlap = kOverlapSeconds * kRate;
        const int32_t length = kSeconds * kRate;
        arrangement = std::make_unique<OneObjectArrangement>(std::vector<int16_t>(2 * size_t(length), 3000), kRate);
        ProjektInfo* project = &arrangement->project;
        project->pi_Res[0] = kWidth, project->pi_Res[1] = kHeight;
        project->pi_AspectRatio = 16.0 / 9.0;
        project->pi_FrameRate = kFps;
        NewList(&track.si_PlayListEntryList, &track.si_PlayListEntryCount);
        AddHeadNode(&project->pi_SampleInfoList, &track, &project->pi_SampleInfoCount, 0);
        for (int i = 0; i < 2; ++i)
            if (!AddClip(clips[i], folder, i, i * (clipLength - overlap), clipLength))
                return false;
        clips[0].object.ple_Flags |= PLE_CROSSFADE_NEXT;
        clips[1].object.ple_Flags |= PLE_CROSSFADE_PREV;
        clips[0].object.ple_EndOffset = clips[1].object.ple_StartOffset = overlap;
        SFXSetActive(&clips[1].object, RFX_BRIGHTNESS);
        SFXSetValue(&clips[1].object, RFX_BRIGHTNESS, 2560, false);
        return true;
    }
    ~CrossFadeMovie()
    {
        if (arrangement)
            RemoveNode(&track, &arrangement->project.pi_SampleInfoCount, 0);
        arrangement.reset();
    }
    ProjektInfo* Project() { return &arrangement->project; }
    // The movie among the open ones, shown in a view (so that it plays).
    void Show(void* view) { ShowMovie(Project(), view); }
    void Hide() { HideMovie(Project()); }

private:
    // Clip `index` (the second one negated), made by ffmpeg, from `start`.
    bool AddClip(ReaderClip& clip, const std::string& folder, int index, int32_t start, int32_t length)
    {
        const std::string name = "clip" + std::to_string(index) + ".mpg";
        const std::string pattern = "testsrc2=size=1920x1080:rate=25:duration=" + std::to_string(kClipSeconds) +
                                    (index ? ",negate" : "");
        return tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", pattern, "-c:v", "mpeg2video",
                                      "-b:v", "15M", "-g", "12", folder + "/" + name})
                       .exitCode == 0 &&
               clip.Open(folder, name, SIZE{kWidth, kHeight}, 16.0 / 9.0, kFps, kRate, start, length, &track);
    }

    std::unique_ptr<OneObjectArrangement> arrangement;
    SampleInfo track{};
    ReaderClip clips[2];
};
