// Exporting 5 seconds of a two-layer 720x576 arrangement of a busy picture
// (gradients and noise) to DV, MPEG-2, AVI MPEG-4 and MPEG-4 (H.264)
// against ffmpeg encoding the same picture as many times with the same
// codec settings, and against libavcodec doing so in this process, in
// interleaved rounds of the same run. All sides use the cores the process
// may use: on one core ffmpeg runs with `-threads 1` and libavcodec with
// one thread, on several with their default threads (run under
// `taskset -c 10-13` for four). The counters x_ffmpeg and x_libav are the
// median wall time of the export divided by the reference's (below 1:
// faster).
#include "ArrangementBuilder.h"
#include "bench/FilmedPicture.h"
#include "bench/BenchClock.h"
#include "TestSupport.h"
#include "LibavcodecExport.h"

#include "audio/MixKernels.h"
#include "audio/PlayUnit.h"
#include "audio/SampleBase.h"
#include "export/DvExport.h"
#include "export/Export.h"
#include "export/ModuleHost.h"
#include "model/ModelServices.h"
#include "pictures/DibToolkit.h"
#include "pictures/FrameCache.h"
#include "listeners/VideoServices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <sched.h>

namespace {

constexpr int kFrames = 125; // 5 s at 25 frames per second
// An odd number, so that the median is one measured round: the fourth of the seven sorted times.
constexpr int kRounds = 7;

constexpr int kWidth = 720, kHeight = 576;

// The cores this process may run on.
int UsableCores()
{
    // Process 0 means the caller, so a mask set by taskset is respected. If the mask cannot be
    // read, one core is assumed.
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// The values are taken by copy, so sorting leaves the caller's list in the order of its rounds. An
// even count gives the upper of the two middle values, and an empty list gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Runs the rounds for one format. The ffmpeg arguments and the libavcodec settings describe the
// same encoding twice and nothing compares them, so they must be changed together. The create
// function hands over a module that is released here, or null when there is none.
void ExportAgainstFfmpeg(benchmark::State& state, IZQVideoExport* (*create)(), const char* file,
                         std::vector<std::string> ffmpegCodec, const LibavcodecSettings& libav)
{
    if (!AudioEngineStartedForExports(tev::test::BinaryDir().c_str())) {
        state.SkipWithError("the audio engine did not start");
        return;
    }
    BuildDitherTable(1, 0.0);
    g_PlaySpeed = 1.0;
    // This hook is global and replaces the source of video frames for the whole process; it is
    // cleared again after the rounds.
    GetVideoServices().GetVideoFrameFromPhysicalPI = &FilmedPictureFrame;
    tev::test::TempDir dir;
    ArrangementBuilder b(2);
    // Lengths are counted in 48 kHz samples: one frame at 25 per second is 48000 / 25 = 1920 of
    // them, so 125 frames make 240,000, or 5 s.
    const int32_t length = kFrames * 1920;
    b.Add(0, 0, length, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
    b.Add(1, 0, length, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
    b.vip->pi_Size = length;
    b.vip->pi_FrameRate = 25.0;
    const std::string picture = dir / "picture.bgr";
    // The picture goes through a file because ffmpeg reads it from there; reading it back gives
    // the in-process encoder exactly the same bytes.
    WriteFilmedPicture(picture, kWidth, kHeight);
    const std::string pictureBytes = tev::test::ReadFileText(picture);
    const std::vector<uint8_t> bgr(pictureBytes.begin(), pictureBytes.end());
    // Options apply to the input or output that follows them, so their order matters. The one
    // picture is looped without end and the silent sound has no end either; only -t 5, placed
    // after both inputs, stops the encoding. Without -y the second round would not overwrite the
    // first one's file.
    std::vector<std::string> ffmpeg{"ffmpeg", "-v",      "error",    "-y",       "-stream_loop",
                                    "-1",     "-f",      "rawvideo", "-pix_fmt", "bgr24",
                                    "-s",     "720x576", "-r",       "25",       "-i",
                                    picture,  "-f",      "lavfi",    "-i",       "anullsrc=r=48000:cl=stereo",
                                    "-t",     "5"};
    const int cores = UsableCores();
    // Added after the inputs, so the thread limit applies to the output, that is to the encoders.
    if (cores == 1)
        ffmpeg.insert(ffmpeg.end(), {"-threads", "1"});
    ffmpeg.insert(ffmpeg.end(), ffmpegCodec.begin(), ffmpegCodec.end());
    ffmpeg.push_back(dir / (std::string("ffmpeg_") + file));

    std::vector<double> exportSeconds, ffmpegSeconds, libavSeconds;
    for (auto _ : state)
        for (int round = 0; round < kRounds; ++round) {
            IZQVideoExport* module = create();
            // The break leaves only the round loop, so the frame hook below is still cleared.
            if (!module) {
                state.SkipWithError("the module is not installed");
                break;
            }
            ExportParams p;
            p.Clear();
            p.ep_pProject = b.vip;
            p.ep_pExporter = module;
            p.SetFileName((dir / file).c_str());
            p.ep_ullFlags = JOB_CONFIGURED | JOB_SILENT | JOB_NO_PROGRESS;
            CExport front;
            // The clock starts after the module and its parameters are ready, so the time is that
            // of Export alone.
            auto t0 = std::chrono::steady_clock::now();
            if (FAILED(front.Export(&p)))
                state.SkipWithError("the export failed");
            exportSeconds.push_back(SecondsSince(t0));
            module->Release();
            // The three sides take turns within a round, so a slow spell of the machine tends to
            // touch all of them and not just one. ffmpeg's time includes its process start;
            // libavcodec's has none.
            t0 = std::chrono::steady_clock::now();
            if (tev::test::RunCommand(ffmpeg).exitCode != 0)
                state.SkipWithError("ffmpeg failed");
            ffmpegSeconds.push_back(SecondsSince(t0));
            t0 = std::chrono::steady_clock::now();
            // A thread count of 0 leaves the choice to the library; on one core it is held to 1,
            // as ffmpeg is.
            if (!LibavcodecExport(dir / (std::string("libav_") + file), bgr, kFrames, libav, cores == 1 ? 1 : 0))
                state.SkipWithError("libavcodec failed");
            libavSeconds.push_back(SecondsSince(t0));
        }
    GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
    // A median of 0.5 s gives 125 / 0.5 = 250 frames per second.
    state.counters["export_fps"] = kFrames / Median(exportSeconds);
    state.counters["ffmpeg_fps"] = kFrames / Median(ffmpegSeconds);
    state.counters["libav_fps"] = kFrames / Median(libavSeconds);
    state.counters["x_ffmpeg"] = Median(exportSeconds) / Median(ffmpegSeconds);
    state.counters["x_libav"] = Median(exportSeconds) / Median(libavSeconds);
    state.counters["limit"] = cores == 1 ? 1.05 : 1.1;
    state.counters["cores"] = cores;
}

void BM_DvExportAgainstFfmpeg(benchmark::State& state)
{
    // In the libavcodec settings 0 and -1 leave the encoder's defaults, which matches ffmpeg being
    // given no bit rate, GOP size or B-frame count.
    ExportAgainstFfmpeg(state, &CreateDvExportModule, "movie.avi",
                        {"-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-f", "avi"},
                        {"avi", "dvvideo", 0, 0, -1, "pcm_s16le", 0});
}
BENCHMARK(BM_DvExportAgainstFfmpeg)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Mpeg2ExportAgainstFfmpeg(benchmark::State& state)
{
    // The two sets pair up one by one: 6000k is 6000000, -g 12 the GOP size, -bf 2 the B-frames
    // and 224k is 224000.
    ExportAgainstFfmpeg(
        state, &CreateExportModule3, "movie.mpg",
        {"-c:v", "mpeg2video", "-b:v", "6000k", "-g", "12", "-bf", "2", "-c:a", "mp2", "-b:a", "224k", "-f", "dvd"},
        {"dvd", "mpeg2video", 6000000, 12, 2, "mp2", 224000});
}
BENCHMARK(BM_Mpeg2ExportAgainstFfmpeg)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_AviMpeg4ExportAgainstFfmpeg(benchmark::State& state)
{
    ExportAgainstFfmpeg(state, &CreateAviExportModule, "mpeg4.avi",
                        {"-c:v", "mpeg4", "-b:v", "4000k", "-c:a", "pcm_s16le", "-f", "avi"},
                        {"avi", "mpeg4", 4000000, 0, -1, "pcm_s16le", 0});
}
BENCHMARK(BM_AviMpeg4ExportAgainstFfmpeg)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Mpeg4ExportAgainstFfmpeg(benchmark::State& state)
{
    // The pixel format is named because ffmpeg would otherwise pick a format closer to the BGR
    // input, with full colour resolution, for libx264; the in-process encoder always gets YUV
    // 4:2:0.
    ExportAgainstFfmpeg(
        state, &CreateMpeg4ExportModule, "movie.mp4",
        {"-c:v", "libx264", "-b:v", "3000k", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "160k", "-f", "mp4"},
        {"mp4", "libx264", 3000000, 0, -1, "aac", 160000});
}
BENCHMARK(BM_Mpeg4ExportAgainstFfmpeg)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
