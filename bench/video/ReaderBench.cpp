// Video files decoded frame by frame through the reader layer (module
// table, wrapper, frame access with its writable copy) against the ffmpeg
// program decoding the same clip in the same run, to nothing and converted
// to the reader's BGR24, and random access seeks per second. Clips: 1080p
// H.264 and 720x576 MPEG-2, eight seconds at 25 frames per second, made by
// ffmpeg at the start (long enough that its start-up weighs little). Run
// it under taskset to compare on one core and on four: both sides use
// every core they are given.
#include "TestSupport.h"
#include "import/ImportController.h"
#include "video/ReaderFrames.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>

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

} // namespace

BENCHMARK(BM_ReaderDecodesFrameByFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegNullDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegBgr24Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReaderRandomSeeks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
