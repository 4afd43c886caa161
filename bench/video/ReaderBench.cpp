// Video files decoded frame by frame through the reader layer (module
// table, wrapper, frame access with its writable copy) against the ffmpeg
// program decoding the same clip in the same run, to nothing and converted
// to the reader's BGR24, and random access seeks per second. Clips: 1080p
// H.264 and 720x576 MPEG-2, eight seconds at 25 frames per second, made by
// ffmpeg at the start (long enough that its start-up weighs little). Run
// it under taskset to compare on one core and on four: both sides use
// every core they are given. The reader pair runs the reader and
// libavcodec in the same process, in interleaved rounds: the same clip
// decoded on the cores given (one thread on one core) and converted to
// BGR24 by libswscale; the counter x_libav is the median of the reader's
// rounds divided by the reference's.
#include "TestSupport.h"
#include "import/ImportController.h"
#include "video/ReaderFrames.h"

#include "bench/BenchClock.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <sched.h>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 200;

struct Clip {
    const char* name;
    const char* size;
    std::vector<std::string> codec;
};
const Clip kClips[] = {
    {"h264.mp4", "1920x1080", {"-c:v", "libx264", "-preset", "medium", "-g", "25"}},
    {"mpeg2.mpg", "720x576", {"-c:v", "mpeg2video", "-q:v", "3", "-g", "12", "-bf", "2", "-f", "vob"}},
};

const std::string& ClipPath(int index)
{
    static tev::test::TempDir folder;
    static std::string paths[2];
    if (paths[index].empty()) {
        const Clip& c = kClips[index];
        std::vector<std::string> argv = {"ffmpeg", "-v",    "error", "-y",
                                         "-f",     "lavfi", "-i",    std::string("testsrc2=s=") + c.size + ":r=25:d=8"};
        argv.insert(argv.end(), c.codec.begin(), c.codec.end());
        argv.push_back(folder / c.name);
        if (tev::test::RunCommand(argv).exitCode == 0)
            paths[index] = folder / c.name;
    }
    return paths[index];
}

// A wrapped reader of the clip, opened, frame reading begun.
IZQVideoImportPlugIn* OpenReader(const std::string& path)
{
    iFileImportController* controller = CreateImportController();
    GUID module = GUID_NULL;
    IZQVideoImportPlugIn* reader = nullptr;
    if (controller->FindModuleForFile(path.c_str(), &module, 0) <= 0 ||
        FAILED(controller->CreateReader(module, &reader, CREATE_READER_WRAPPED)) || !reader)
        return nullptr;
    IZQVideoStream* stream = nullptr;
    reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream));
    const bool opened = stream && stream->InitVideoStream(path.c_str(), MEDIASUBTYPE_RGB24, 0) == S_OK &&
                        stream->BeginFrameRead(0, 0, 0) == S_OK;
    SafeRelease(stream);
    if (!opened)
        SafeRelease(reader);
    return reader;
}

bool ReadFrame(IZQVideoImportPlugIn* reader, LONGLONG ms)
{
    IZQVideoFrame* frame = nullptr;
    if (VideoReader_GetFrameRGB24(reader, &ms, &frame, 0, __FILE__, __LINE__) != S_OK)
        return false;
    frame->Release();
    return true;
}

void BM_ReaderDecodesFrameByFrame(benchmark::State& state)
{
    IZQVideoImportPlugIn* reader = OpenReader(ClipPath(int(state.range(0))));
    if (!reader) {
        state.SkipWithError("no reader");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state)
        for (int n = 0; n < kFrames; ++n)
            frames += ReadFrame(reader, n * 40 + 1);
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.SetLabel(kClips[state.range(0)].name);
    reader->Release();
}

// The references: the ffmpeg program decodes the same clip to nothing, and
// converted to BGR24 as the reader delivers it.
void FfmpegDecode(benchmark::State& state, std::vector<std::string> conversion)
{
    const std::string& path = ClipPath(int(state.range(0)));
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-i", path};
    argv.insert(argv.end(), conversion.begin(), conversion.end());
    argv.insert(argv.end(), {"-f", "null", "-"});
    int64_t frames = 0;
    for (auto _ : state) {
        if (tev::test::RunCommand(argv).exitCode != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        frames += kFrames;
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.SetLabel(kClips[state.range(0)].name);
}
void BM_FfmpegNullDecode(benchmark::State& state) { FfmpegDecode(state, {}); }
void BM_FfmpegBgr24Decode(benchmark::State& state) { FfmpegDecode(state, {"-pix_fmt", "bgr24"}); }

void BM_ReaderRandomSeeks(benchmark::State& state)
{
    IZQVideoImportPlugIn* reader = OpenReader(ClipPath(int(state.range(0))));
    if (!reader) {
        state.SkipWithError("no reader");
        return;
    }
    std::mt19937 random(7);
    int64_t seeks = 0;
    for (auto _ : state)
        seeks += ReadFrame(reader, LONGLONG(random() % kFrames) * 40 + 1);
    state.counters["seeks"] = benchmark::Counter(double(seeks), benchmark::Counter::kIsRate);
    state.SetLabel(kClips[state.range(0)].name);
    reader->Release();
}

// The clip decoded by libavcodec as ffmpeg does (one thread on one core,
// else its default) and each frame converted to BGR24; the frames decoded.
int LibavcodecDecodesToBgr24(const std::string& path)
{
    AVFormatContext* container = nullptr;
    if (avformat_open_input(&container, path.c_str(), nullptr, nullptr) < 0)
        return 0;
    int frames = 0;
    const AVCodec* codec = nullptr;
    const int stream = avformat_find_stream_info(container, nullptr) < 0
                           ? -1
                           : av_find_best_stream(container, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* decoder = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    cpu_set_t cores;
    const bool oneCore = sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) == 1;
    if (decoder && avcodec_parameters_to_context(decoder, container->streams[stream]->codecpar) >= 0 &&
        (decoder->thread_count = oneCore ? 1 : 0, avcodec_open2(decoder, codec, nullptr) >= 0)) {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* scaler = nullptr;
        std::vector<uint8_t> bgr;
        auto receive = [&] {
            while (avcodec_receive_frame(decoder, frame) == 0) {
                scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                              frame->width, frame->height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr,
                                              nullptr, nullptr);
                const int stride = (frame->width * 3 + 3) & ~3;
                bgr.resize(size_t(stride) * frame->height);
                uint8_t* planes[4] = {bgr.data(), nullptr, nullptr, nullptr};
                int strides[4] = {stride, 0, 0, 0};
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                ++frames;
            }
        };
        while (av_read_frame(container, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0)
                receive();
            av_packet_unref(packet);
        }
        avcodec_send_packet(decoder, nullptr);
        receive();
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avcodec_free_context(&decoder);
    avformat_close_input(&container);
    return frames;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Rounds of the reader reading every frame of a fresh opening of the clip,
// in turns with libavcodec decoding and converting the same clip.
void BM_ReaderAgainstLibavcodec(benchmark::State& state)
{
    const std::string& path = ClipPath(int(state.range(0)));
    std::vector<double> reader, reference;
    for (auto _ : state)
        for (int round = 0; round < 7; ++round) {
            auto t0 = std::chrono::steady_clock::now();
            if (LibavcodecDecodesToBgr24(path) != kFrames) {
                state.SkipWithError("libavcodec did not decode the clip");
                return;
            }
            reference.push_back(SecondsSince(t0));
            t0 = std::chrono::steady_clock::now();
            IZQVideoImportPlugIn* opened = OpenReader(path);
            int frames = 0;
            for (int n = 0; opened && n < kFrames; ++n)
                frames += ReadFrame(opened, n * 40 + 1);
            SafeRelease(opened);
            reader.push_back(SecondsSince(t0));
            if (frames != kFrames) {
                state.SkipWithError("the reader did not read the clip");
                return;
            }
        }
    state.counters["reader_fps"] = kFrames / Median(reader);
    state.counters["libav_fps"] = kFrames / Median(reference);
    state.counters["x_libav"] = Median(reader) / Median(reference);
    state.counters["limit"] = 1.0;
    state.SetLabel(kClips[state.range(0)].name);
}

} // namespace

BENCHMARK(BM_ReaderAgainstLibavcodec)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReaderDecodesFrameByFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegNullDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegBgr24Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReaderRandomSeeks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
