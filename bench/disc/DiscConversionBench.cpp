// A 60-second PAL movie converted for a DVD through the disc-maker module's
// request (the module asks the program, which exports the disc's MPEG-2
// stream), against ffmpeg's own DVD target encoding the same picture on the
// same single encoder thread in the same run. The counter slower_than_ffmpeg
// is the conversion's time divided by ffmpeg's (at most 1.5 is the aim).
// The whole burn of the edit tab (conversion, dvdauthor, xorriso) runs
// against ffmpeg's encoding followed by the same dvdauthor and xorriso
// commands: slower_than_reference at most 1.3 is the aim. An 8-second still
// menu (the module's still-picture request) runs against ffmpeg encoding
// the same picture looped for 8 seconds: slower_than_ffmpeg at most 1.5.
#include "ArrangementBuilder.h"
#include "bench/FilmedPicture.h"
#include "TestSupport.h"

#include "audio/MixKernels.h"
#include "audio/PlayUnit.h"
#include "audio/SampleBase.h"
#include "disc/DiscMakerModule.h"
#include "disc/module/DiscAuthoring.h"
#include "disc/DiscProject.h"
#include "disc/StillEncoding.h"
#include "disc/DiscTypes.h"
#include "export/ModuleHost.h"
#include "listeners/VideoServices.h"
#include "model/ModelServices.h"
#include "pictures/DibToolkit.h"
#include "pictures/FrameCache.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kSeconds = 60, kFrames = kSeconds * 25;
constexpr int kWidth = 720, kHeight = 576;

using ConvertDiscMovieFn = int (*)(uint32_t disc, int index, const char* destination, int64_t splitPoint,
                                   ModuleProgressFn progress, void* user, TConvertInfo* info, TContentFormat* format);

int GoOn(int, void*) { return 0; }

// ffmpeg's DVD encoding of the filmed picture into `target`, `seconds` long.
std::vector<std::string> FfmpegDvdCommand(const std::string& picture, const std::string& target, int seconds = kSeconds)
{
    return {"ffmpeg",       "-v",
            "error",        "-y",
            "-stream_loop", "-1",
            "-f",           "rawvideo",
            "-pix_fmt",     "bgr24",
            "-s",           "720x576",
            "-r",           "25",
            "-i",           picture,
            "-f",           "lavfi",
            "-i",           "anullsrc=r=48000:cl=stereo",
            "-t",           std::to_string(seconds),
            "-threads",     "1",
            "-target",      "pal-dvd",
            target};
}

// A minute of the filmed picture on one track, the disc maker's DVD movie
// while the scope lives; the maker and the frames go with it.
struct DiscBenchMovie {
    DiscBenchMovie()
    {
        BuildDitherTable(1, 0.0);
        g_PlaySpeed = 1.0;
        GetVideoServices().GetVideoFrameFromPhysicalPI = &FilmedPictureFrame;
        const int32_t length = kFrames * 1920;
        movie.Add(0, 0, length, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
        movie.vip->pi_Size = length;
        movie.vip->pi_FrameRate = 25.0;
        started = InitDiscMakerFrom((tev::test::BinaryDir() + "/app/rarazuvi.so").c_str(), movie.vip) &&
                  SetDiscTypeFromCommand(kCommandDvd);
    }
    ~DiscBenchMovie()
    {
        ExitDiscMaker();
        UnloadDiscMakerModule();
        ReleaseDiscExporter();
        ReleaseDiscProjectRecord();
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
    }
    DiscBenchMovie(const DiscBenchMovie&) = delete;
    DiscBenchMovie& operator=(const DiscBenchMovie&) = delete;
    tev::test::TempDir dir;
    ArrangementBuilder movie{1};
    bool started = false;
    // The filmed picture as raw frames, for ffmpeg.
    std::string picture = dir / "picture.bgr";
};

// The benchmark's disc movie and its picture file. The audio engine starts
// first: the movie's arrangement needs it. Null, the benchmark skipped,
// when either does not start.
std::unique_ptr<DiscBenchMovie> StartDiscBench(benchmark::State& state)
{
    if (!AudioEngineStartedForExports(tev::test::BinaryDir().c_str())) {
        state.SkipWithError("the audio engine did not start");
        return nullptr;
    }
    auto disc = std::make_unique<DiscBenchMovie>();
    if (!disc->started) {
        state.SkipWithError("the disc maker did not start");
        return nullptr;
    }
    WriteFilmedPicture(disc->picture, kWidth, kHeight);
    return disc;
}

void BM_DvdConversionAgainstFfmpeg(benchmark::State& state)
{
    const std::unique_ptr<DiscBenchMovie> disc = StartDiscBench(state);
    if (!disc)
        return;
    const tev::test::TempDir& dir = disc->dir;
    const std::string& picture = disc->picture;
    const auto convert = DiscMakerEntry<ConvertDiscMovieFn>("ConvertDiscMovie");
    const std::string ours = dir / "movie.mpg";
    const std::vector<std::string> ffmpeg = FfmpegDvdCommand(picture, dir / "ffmpeg.mpg");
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
    const double runs = static_cast<double>(state.iterations());
    state.counters["conversion_fps"] = kFrames * runs / convertSeconds;
    state.counters["ffmpeg_fps"] = kFrames * runs / ffmpegSeconds;
    state.counters["slower_than_ffmpeg"] = convertSeconds / ffmpegSeconds;
}
BENCHMARK(BM_DvdConversionAgainstFfmpeg)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

using AuthorDiscFn = int (*)(uint32_t disc, const char* folder, const char* image, ModuleProgressFn progress,
                             void* user);

void BM_DvdBurnAgainstFfmpegAndTheSameTools(benchmark::State& state)
{
    const std::unique_ptr<DiscBenchMovie> disc = StartDiscBench(state);
    if (!disc)
        return;
    const tev::test::TempDir& dir = disc->dir;
    const std::string& picture = disc->picture;
    const auto author = DiscMakerEntry<AuthorDiscFn>("AuthorDisc");
    const std::string reference = dir / "reference";
    const std::string encoded = reference + "/title01.mpg", xml = reference + "/dvdauthor.xml";
    std::filesystem::create_directories(reference);
    tev::test::WriteFileText(xml, discauthoring::TitleSetXml(reference + "/DVD", {{encoded, {0}, "title01"}}, false));
    double burnSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!author || author(GetDiscProjectVideoDisc(GetCurrentDiscProject()), (dir / "burn").c_str(),
                              (dir / "burn.iso").c_str(), &GoOn, nullptr) != 0)
            state.SkipWithError("the burn failed");
        burnSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        t0 = std::chrono::steady_clock::now();
        if (tev::test::RunCommand(FfmpegDvdCommand(picture, encoded)).exitCode != 0 ||
            !discauthoring::RunTool({"dvdauthor", "-x", xml}) ||
            !discauthoring::RunTool({"xorriso", "-as", "mkisofs", "-V", "DISC", "-o", reference + ".iso",
                                     "--sort-weight", "10", "/VIDEO_TS", reference + "/DVD"}))
            state.SkipWithError("the reference failed");
        referenceSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["slower_than_reference"] = burnSeconds / referenceSeconds;
}
BENCHMARK(BM_DvdBurnAgainstFfmpegAndTheSameTools)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

constexpr int kStillSeconds = 8;

void BM_StillMenuAgainstFfmpeg(benchmark::State& state)
{
    const std::unique_ptr<DiscBenchMovie> disc = StartDiscBench(state);
    if (!disc)
        return;
    const tev::test::TempDir& dir = disc->dir;
    const std::string& picture = disc->picture;
    // The same picture as a bottom-up DIB: the raw rows reversed.
    const size_t rowBytes = size_t(kWidth) * 3;
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + rowBytes * kHeight);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, 0, 0, 0, 0, 0, 0};
    for (int y = 0; y < kHeight; ++y)
        for (size_t i = 0; i < rowBytes; ++i)
            dib[sizeof *header + size_t(kHeight - 1 - y) * rowBytes + i] = FilmedPictureByte(static_cast<int32_t>(i),
                                                                                             y);
    const std::vector<std::string> ffmpeg = FfmpegDvdCommand(picture, dir / "ffmpeg.mpg", kStillSeconds);
    double stillSeconds = 0, ffmpegSeconds = 0;
    for (auto _ : state) {
        char destination[260] = {};
        std::snprintf(destination, sizeof destination, "%s", (dir / "still.m2v").c_str());
        TStillImageInfo info{};
        info.cbSize = sizeof info;
        info.destination = destination;
        info.duration = {1, 0, kStillSeconds * 1000};
        auto t0 = std::chrono::steady_clock::now();
        if (CBEncodeStillImage(header, 0, info) != 0)
            state.SkipWithError("the still failed");
        stillSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        t0 = std::chrono::steady_clock::now();
        if (tev::test::RunCommand(ffmpeg).exitCode != 0)
            state.SkipWithError("ffmpeg failed");
        ffmpegSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["slower_than_ffmpeg"] = stillSeconds / ffmpegSeconds;
}
BENCHMARK(BM_StillMenuAgainstFfmpeg)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
