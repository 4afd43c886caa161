// A 60-second PAL movie converted for a DVD through the disc-maker module's
// request (the module asks the program, which exports the disc's MPEG-2
// stream), against ffmpeg's own DVD target encoding the same picture on the
// same single encoder thread in the same run. The counter slower_than_ffmpeg
// is the conversion's time divided by ffmpeg's (at most 1.5 is the aim).
#include "ArrangementBuilder.h"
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

// Byte i of picture row y: gradients under a little noise, as in filmed
// pictures.
BYTE PictureByte(int32_t i, int32_t y)
{
    const uint32_t noise = (static_cast<uint32_t>(i) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u);
    return static_cast<BYTE>(i / 3 + y / 2 + ((noise >> 13) & 0x1F));
}

IZQVideoFrame* PictureFrame(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted, uint32_t, PlayListEntry*,
                            IZQVideoAllocator* allocator)
{
    IZQVideoFrame* frame = nullptr;
    if (!wanted || FAILED(allocator->AllocVideoFrame(&frame, wanted, VFA_REUSABLE, __FILE__, __LINE__)))
        return nullptr;
    // Made once per frame format; each frame is a copy, as a reader's would be.
    const BITMAPINFOHEADER* format = frame->GetFormat();
    const int32_t rowBytes = DibRowBytes(format), rows = std::abs(format->biHeight);
    static std::vector<BYTE> picture;
    static int32_t pictureBits = 0;
    if (picture.size() != static_cast<size_t>(rowBytes) * rows || pictureBits != format->biBitCount) {
        picture.resize(static_cast<size_t>(rowBytes) * rows);
        pictureBits = format->biBitCount;
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t i = 0; i < rowBytes; ++i)
                picture[static_cast<size_t>(y) * rowBytes + i] = pictureBits == 32 && i % 4 == 3 ? 0xFF
                                                                                                 : PictureByte(i, y);
    }
    std::memcpy(frame->GetBits(), picture.data(), picture.size());
    return frame;
}

void WritePicture(const std::string& path)
{
    std::string bytes(static_cast<size_t>(kWidth) * 3 * kHeight, '\0');
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t i = 0; i < kWidth * 3; ++i)
            bytes[static_cast<size_t>(y) * kWidth * 3 + i] = static_cast<char>(PictureByte(i, y));
    tev::test::WriteFileText(path, bytes);
}

bool Started()
{
    static const bool started = [] {
        InstallModelServices();
        InstallAudioEngineLinks();
        SetModuleLibraryFolder(TEV_BINARY_DIR "/RegModule");
        return InitAudioEngine() == 1;
    }();
    return started;
}

int GoOn(int, void*) { return 0; }

void BM_DvdConversionAgainstFfmpeg(benchmark::State& state)
{
    if (!Started()) {
        state.SkipWithError("the audio engine did not start");
        return;
    }
    BuildDitherTable(1, 0.0);
    g_PlaySpeed = 1.0;
    GetVideoServices().GetVideoFrameFromPhysicalPI = &PictureFrame;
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
    WritePicture(picture);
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
