// One frame of a four-layer arrangement computed on one core: a cross-fade
// on the bottom layer, a half-transparent picture over it, an additive
// layer with a colour effect and a video placed into part of the frame.
// Reported in ms of CPU per frame and as a multiple of a memcpy of the
// frame's bytes measured in the same run; and against ffmpeg's filter
// graph making the same picture, with the PSNR of its frame against ours
// (99: the same bytes).
#include "ArrangementBuilder.h"
#include "bench/StandInVideoSources.h"
#include "BenchSupport.h"
#include "audio/SampleBase.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "pictures/BitmapCache.h"
#include "pictures/PictureFiles.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"
#include "video/ObjectGeometry.h"
#include "pictures/FrameCache.h"
#include "listeners/VideoServices.h"

#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <map>
#include <memory>
#include <vector>

namespace {

class Arrangement {
public:
    Arrangement(int w, int h) : builder(4), width(w), height(h)
    {
        GetVideoServices().GetVideoFrameFromPhysicalPI = &ReadStandInFrame;
        left = Video(0, 0, 20000, MIX_PLAIN_ALPHA, CheckerPixels(w, h, 32, 200, 40));
        right = Video(0, 10000, 40000, MIX_PLAIN_ALPHA, CheckerPixels(w, h, 48, 90, 160));
        left->ple_Flags |= PLE_CROSSFADE_NEXT;
        right->ple_Flags |= PLE_CROSSFADE_PREV;
        left->ple_EndOffset = right->ple_StartOffset = 10000;
        PictureLayer(w, h);
        bright = Video(2, 0, 40000, 0, CheckerPixels(w, h, 16, 30, 10));
        SFXSetActive(bright, RFX_BRIGHTNESS);
        SFXSetValue(bright, RFX_BRIGHTNESS, 2560, false);
        // The top video fills the middle three quarters of the frame.
        placed = Video(3, 0, 40000, MIX_PLAIN_ALPHA, CheckerPixels(w, h, 8, 255, 0));
        for (int32_t id : {RFX_WIDTH, RFX_HEIGHT}) {
            SFXSetActive(placed, id);
            placed->ple_FXValues[id] = EffectValueToPoint(0.75);
        }
    }
    ~Arrangement()
    {
        for (PlayListEntry* o : ObjectsOf(builder.Track(1)))
            o->ple_PI = nullptr;
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        StandInSources().clear();
        ClearBitmapCache();
        std::filesystem::remove(picturePath);
    }
    IZQVideoFrame* Compute(IZQVideoAllocator* allocator)
    {
        VideoFrameInfo request;
        request.Clear();
        request.Set(MEDIASUBTYPE_RGB24, SIZE{width, height}, -1.0, 0);
        return GetVideoFrameFromVIP(builder.vip, 15000, &request, 0, allocator);
    }
    // The pixels of the videos, bottom to top: the cross-fade's two, the
    // additive one (brightened by 20) and the placed one.
    std::vector<const std::vector<BYTE>*> VideoPixels() const
    {
        return {&StandInSources()[left], &StandInSources()[right], &StandInSources()[bright],
                &StandInSources()[placed]};
    }
    // The picture layer: colour 0x3070E0 at alpha 128.
    static constexpr COLORREF kPictureColor = 0x3070E0;
    static constexpr BYTE kPictureAlpha = 128;

private:
    PlayListEntry* Video(int track, int start, int end, uint32_t mix, std::vector<BYTE> pixels)
    {
        PlayListEntry* o = builder.Add(track, start, end, MF_VIDEO);
        o->ple_VideoFXFlags[0] = mix;
        StandInSources()[o] = std::move(pixels);
        return o;
    }
    void PictureLayer(int w, int h)
    {
        BITMAPINFOHEADER* picture = AllocDib(w, h, 24);
        BITMAPINFOHEADER* alpha = AllocDib(w, h, 8);
        FillDibRectColor(picture, DibBits(picture), kPictureColor, nullptr);
        FillDibBytes(alpha, DibBits(alpha), kPictureAlpha, nullptr);
        picturePath = (std::filesystem::temp_directory_path() / ("tev4-bench-" + std::to_string(w) + ".png")).string();
        if (!WritePngFile(picturePath, picture, DibBits(picture), alpha, DibBits(alpha)))
            picturePath.clear();
        FreeDib(picture);
        FreeDib(alpha);
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", picturePath.c_str());
        PlayListEntry* o = builder.Add(1, 0, 40000, MF_PICTURE);
        o->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
        o->ple_PI = &source;
    }
    ArrangementBuilder builder;
    PlayListEntry *left, *right, *bright, *placed;
    ProjektInfo source{};
    std::string picturePath;
    int width, height;
};

void BM_FourLayerFrame(benchmark::State& state)
{
    StartBenchModel();
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Arrangement arrangement(w, h);
    CZQVideoAllocator* allocator = CZQVideoAllocator::Create("Bench");
    arrangement.Compute(allocator)->Release(); // warm the pool and the picture cache
    const double copy = MemcpySeconds(static_cast<size_t>(DibRowBytes(w, 24)) * h);
    double spent = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        IZQVideoFrame* frame = arrangement.Compute(allocator);
        spent += ThreadSeconds() - t0;
        benchmark::DoNotOptimize(frame);
        frame->Release();
    }
    // A hash of the frame's bytes: a faster road must give the same frame.
    IZQVideoFrame* frame = arrangement.Compute(allocator);
    uint32_t hash = 2166136261u;
    for (const BYTE *b = frame->GetBits(), *end = b + DibImageBytes(frame->GetFormat()); b < end; ++b)
        hash = (hash ^ *b) * 16777619u;
    frame->Release();
    allocator->Release();
    state.counters["frame_hash"] = hash;
    const double perFrame = spent / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = perFrame * 1000.0;
    state.counters["x_memcpy"] = perFrame / copy;
    state.counters["x_memcpy_per_layer"] = perFrame / copy / 4.0;
}
BENCHMARK(BM_FourLayerFrame)->Args({1920, 1080})->Args({720, 576})->Unit(benchmark::kMillisecond);

// The peer: ffmpeg's filter graph making the same picture from the same
// layers on one thread. Its inputs are planar RGB, the format its blend
// filters work in, so that it converts nothing; the still picture is read
// once and repeated, as the engine keeps it decoded.
class FfmpegFourLayers {
public:
    FfmpegFourLayers(const Arrangement& arrangement, int w, int h) : width(w), height(h)
    {
        const char* names[] = {"left.gbrp", "right.gbrp", "bright.gbrp", "placed.gbrp"};
        const auto videos = arrangement.VideoPixels();
        for (size_t i = 0; i < videos.size(); ++i)
            WritePlanes(dir / names[i], *videos[i], false);
        std::vector<BYTE> picture(static_cast<size_t>(DibRowBytes(w, 24)) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* p = &picture[static_cast<size_t>(y) * DibRowBytes(w, 24) + 3 * x];
                p[0] = GetBValue(Arrangement::kPictureColor);
                p[1] = GetGValue(Arrangement::kPictureColor);
                p[2] = GetRValue(Arrangement::kPictureColor);
            }
        WritePlanes(dir / "picture.gbrap", picture, true);
    }
    // CPU seconds of one more frame: two runs of different lengths, so that
    // the start-up cancels out.
    double SecondsPerFrame()
    {
        const double few = RunSeconds(5, {"-f", "null", "-"});
        const double many = RunSeconds(45, {"-f", "null", "-"});
        return (many - few) / 40.0;
    }
    // PSNR in dB of ffmpeg's frame against the engine's.
    double Psnr(IZQVideoFrame* frame)
    {
        if (RunSeconds(1, {"-f", "rawvideo", dir / "out.gbrp"}) < 0)
            return 0;
        std::ifstream in(dir / "out.gbrp", std::ios::binary);
        std::vector<BYTE> planes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t plane = static_cast<size_t>(width) * height;
        if (planes.size() != 3 * plane)
            return 0;
        double squares = 0;
        for (int y = 0; y < height; ++y) {
            const BYTE* row = frame->GetBits() + static_cast<size_t>(height - 1 - y) * DibRowBytes(width, 24);
            for (int x = 0; x < width; ++x) {
                const size_t at = static_cast<size_t>(y) * width + x;
                const int d[3] = {row[3 * x] - planes[plane + at], row[3 * x + 1] - planes[at],
                                  row[3 * x + 2] - planes[2 * plane + at]};
                for (int c : d)
                    squares += c * c;
            }
        }
        const double mse = squares / (3.0 * static_cast<double>(plane));
        return mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
    }

private:
    // Bottom-up BGR rows as top-down G, B and R planes (and an alpha plane).
    void WritePlanes(const std::string& path, const std::vector<BYTE>& bgr, bool withAlpha) const
    {
        const size_t plane = static_cast<size_t>(width) * height;
        std::vector<BYTE> planes((withAlpha ? 4 : 3) * plane, Arrangement::kPictureAlpha);
        for (int y = 0; y < height; ++y) {
            const BYTE* row = bgr.data() + static_cast<size_t>(height - 1 - y) * DibRowBytes(width, 24);
            for (int x = 0; x < width; ++x) {
                const size_t at = static_cast<size_t>(y) * width + x;
                planes[at] = row[3 * x + 1];
                planes[plane + at] = row[3 * x];
                planes[2 * plane + at] = row[3 * x + 2];
            }
        }
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(planes.data()), static_cast<std::streamsize>(planes.size()));
    }
    // CPU seconds of a run making `frames` frames; negative when it fails.
    double RunSeconds(int frames, const std::vector<std::string>& output)
    {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        std::vector<std::string> argv = {
            "ffmpeg", "-v", "error", "-y", "-threads", "1", "-filter_threads", "1", "-filter_complex_threads", "1"};
        for (const char* input : {"left.gbrp", "right.gbrp", "picture.gbrap", "bright.gbrp", "placed.gbrp"}) {
            const bool still = std::strcmp(input, "picture.gbrap") == 0;
            argv.insert(argv.end(), {"-f", "rawvideo", "-pix_fmt", still ? "gbrap" : "gbrp", "-s", size, "-r", "25"});
            if (!still)
                argv.insert(argv.end(), {"-stream_loop", "-1"});
            argv.insert(argv.end(), {"-i", dir / input});
        }
        const std::string placedSize = std::to_string(width * 3 / 4) + ":" + std::to_string(height * 3 / 4);
        const std::string placedAt = std::to_string(width / 8) + ":" + std::to_string(height / 8);
        argv.insert(argv.end(),
                    {"-filter_complex",
                     "[0][1]blend=all_mode=normal:all_opacity=0.5[fade];[2]loop=loop=-1:size=1[picture];"
                     "[fade][picture]overlay=format=gbrp[over];[3]lutrgb=r=val+20:g=val+20:b=val+20[bright];"
                     "[over][bright]blend=all_mode=addition[added];[4]scale=" +
                         placedSize + ":flags=neighbor[placed];[added][placed]overlay=" + placedAt + ":format=gbrp",
                     "-frames:v", std::to_string(frames)});
        argv.insert(argv.end(), output.begin(), output.end());
        const double t0 = ChildrenSeconds();
        if (tev::test::RunCommand(argv).exitCode != 0)
            return -1;
        return ChildrenSeconds() - t0;
    }
    static double ChildrenSeconds()
    {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    tev::test::TempDir dir;
    int width, height;
};

// The engine's frame and ffmpeg's in interleaved rounds, so that a load
// beside the run weighs on both alike: the median of the rounds' ratios,
// and how close the two pictures are.
void BM_FourLayerFrameAgainstFfmpeg(benchmark::State& state)
{
    StartBenchModel();
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Arrangement arrangement(w, h);
    FfmpegFourLayers ffmpeg(arrangement, w, h);
    CZQVideoAllocator* allocator = CZQVideoAllocator::Create("Bench");
    IZQVideoFrame* frame = arrangement.Compute(allocator);
    state.counters["psnr_db"] = ffmpeg.Psnr(frame);
    frame->Release();
    std::vector<double> ratios;
    for (auto _ : state)
        for (int round = 0; round < 5; ++round) {
            const double t0 = ThreadSeconds();
            for (int i = 0; i < 20; ++i)
                arrangement.Compute(allocator)->Release();
            const double engine = (ThreadSeconds() - t0) / 20.0;
            ratios.push_back(engine / ffmpeg.SecondsPerFrame());
        }
    allocator->Release();
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["x_ffmpeg"] = ratios[ratios.size() / 2];
    state.counters["x_limit"] = 0.3;
}
BENCHMARK(BM_FourLayerFrameAgainstFfmpeg)->Args({1920, 1080})->Iterations(1)->Unit(benchmark::kMillisecond);

// The yardstick: copying a frame's bytes.
void BM_MemcpyFrame(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(DibRowBytes(static_cast<int>(state.range(0)), 24)) * state.range(1);
    std::vector<BYTE> a(bytes, 1), b(bytes);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpyFrame)->Args({1920, 1080})->Args({720, 576})->Unit(benchmark::kMillisecond);

} // namespace
