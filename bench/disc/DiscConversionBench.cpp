// A 60-second PAL movie converted for a DVD through the disc-maker module's
// request (the module asks the program, which exports the disc's MPEG-2
// stream), against ffmpeg's own DVD target encoding the same picture on the
// same single encoder thread in the same run. The counter slower_than_ffmpeg
// is the conversion's time divided by ffmpeg's (at most 1.5 is the aim).
#include "ArrangementBuilder.h"
#include "bench/FilmedPicture.h"
#include "TestSupport.h"

#include "audio/MixKernels.h"
#include "audio/PlayUnit.h"
#include "audio/SampleBase.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscProject.h"
#include "disc/DiscTypes.h"
#include "export/ModuleHost.h"
#include "listeners/VideoServices.h"
#include "model/ModelServices.h"
#include "pictures/DibToolkit.h"
#include "pictures/FrameCache.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kSeconds = 60, kFrames = kSeconds * 25;
constexpr int kWidth = 720, kHeight = 576;

using ConvertDiscMovieFn = int (*)(uint32_t disc, int index, const char* destination, int64_t splitPoint,
                                   ModuleProgressFn progress, void* user, TConvertInfo* info, TContentFormat* format);

int GoOn(int, void*) { return 0; }

void BM_DvdConversionAgainstFfmpeg(benchmark::State& state)
{
    if (!AudioEngineStartedForExports(TEV_BINARY_DIR)) {
        state.SkipWithError("the audio engine did not start");
        return;
    }
    BuildDitherTable(1, 0.0);
    g_PlaySpeed = 1.0;
    GetVideoServices().GetVideoFrameFromPhysicalPI = &FilmedPictureFrame;
    tev::test::TempDir dir;
    ArrangementBuilder movie(1);
    const int32_t length = kFrames * 1920;
    movie.Add(0, 0, length, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
    movie.vip->pi_Size = length;
    movie.vip->pi_FrameRate = 25.0;
    if (!InitDiscMakerFrom(TEV_BINARY_DIR "/app/rarazuvi.so", movie.vip) || !SetDiscTypeFromCommand(kCommandDvd)) {
        state.SkipWithError("the disc maker did not start");
        return;
    }
    const auto convert = DiscMakerEntry<ConvertDiscMovieFn>("ConvertDiscMovie");
    const std::string picture = dir / "picture.bgr", ours = dir / "movie.mpg";
    WriteFilmedPicture(picture, kWidth, kHeight);
    const std::vector<std::string> ffmpeg{"ffmpeg",
                                          "-v",
                                          "error",
                                          "-y",
                                          "-stream_loop",
                                          "-1",
                                          "-f",
                                          "rawvideo",
                                          "-pix_fmt",
                                          "bgr24",
                                          "-s",
                                          "720x576",
                                          "-r",
                                          "25",
                                          "-i",
                                          picture,
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          "anullsrc=r=48000:cl=stereo",
                                          "-t",
                                          std::to_string(kSeconds),
                                          "-threads",
                                          "1",
                                          "-target",
                                          "pal-dvd",
                                          dir / "ffmpeg.mpg"};
    double convertSeconds = 0, ffmpegSeconds = 0;
    for (auto _ : state) {
        TConvertInfo info{};
        info.cbSize = sizeof info;
        TContentFormat format{};
        format.cbSize = sizeof format;
        auto t0 = std::chrono::steady_clock::now();
        if (!convert || convert(GetDiscProjectVideoDisc(GetCurrentDiscProject()), 0, ours.c_str(), -1, &GoOn, nullptr,
                                &info, &format) != 0)
            state.SkipWithError("the conversion failed");
        convertSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        t0 = std::chrono::steady_clock::now();
        if (tev::test::RunCommand(ffmpeg).exitCode != 0)
            state.SkipWithError("ffmpeg failed");
        ffmpegSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    ExitDiscMaker();
    UnloadDiscMakerModule();
    ReleaseDiscExporter();
    ReleaseDiscProjectRecord();
    GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
    const double runs = static_cast<double>(state.iterations());
    state.counters["conversion_fps"] = kFrames * runs / convertSeconds;
    state.counters["ffmpeg_fps"] = kFrames * runs / ffmpegSeconds;
    state.counters["slower_than_ffmpeg"] = convertSeconds / ffmpegSeconds;
}
BENCHMARK(BM_DvdConversionAgainstFfmpeg)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
