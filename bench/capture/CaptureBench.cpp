// The recording path against its bare work, in the same run:
// - a minute of 720x576 at 25 frames per second from the simulated converter
//   through the record sink and the two statistics filters into the ZQV
//   writer, against the same pictures and sound handed to the ZQV writer
//   directly (counter vs_direct: our time divided by the direct one; limit 1.2);
// - the capture proxy pairing the same frames and sound for an exporter that
//   keeps nothing, against a memcpy of their bytes (counter vs_memcpy;
//   limit 3).
// - a minute of the converter's live preview, 720x576 YUY2 through the
//   statistics filter, the still tee, the grabber and the renderer, against
//   libswscale turning the same pictures into RGB24 (counter vs_swscale;
//   limit 2).
// The stages run on the stepped clock, so the graph's whole work is on the
// calling thread; the proxy's worker is timed by the wall clock.
#include "TestSupport.h"

#include "bench/BenchClock.h"
#include "bench/BenchRatios.h"
#include "export/ZqvExport.h"
#include "platform/dshow/ColourConverter.h"
#include "platform/win32/Time.h"
#include "platform/dshow/SimulatedAudioSource.h"
#include "platform/dshow/SimulatedCaptureSource.h"
#include "tests/support/CaptureDevices.h"
#include "tests/support/NullExportModule.h"
#include "tests/support/TestRecordItem.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/ExportCaptureProxy.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 720, kHeight = 576, kSeconds = 60, kFrames = kSeconds * 25;
constexpr int kBlockFrames = 1920; // one frame of sound at 48 kHz

BITMAPINFOHEADER FrameHeader()
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = kWidth;
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = DWORD(kWidth * 3 * kHeight);
    return header;
}

// A packed 24-bit DIB of the converter's picture of that frame.
void DrawDib(uint32_t number, std::vector<BYTE>& rgb, std::vector<BYTE>& dib)
{
    CSimulatedCaptureSource::DrawFrame(number, kWidth, kHeight, rgb);
    dib.resize(sizeof(BITMAPINFOHEADER) + rgb.size());
    const BITMAPINFOHEADER header = FrameHeader();
    std::memcpy(dib.data(), &header, sizeof header);
    std::memcpy(dib.data() + sizeof header, rgb.data(), rgb.size());
}

void SoundBlock(uint64_t first, std::vector<int16_t>& pcm)
{
    pcm.resize(kBlockFrames * 2);
    const SimulatedAudioSetup setup;
    for (int i = 0; i < kBlockFrames; ++i)
        pcm[size_t(i) * 2] = pcm[size_t(i) * 2 + 1] = CSimulatedAudioSource::SampleAt(first + uint64_t(i), setup);
}

// The converter's video device opened on a new controller.
CDirectShowController* OpenConverter()
{
    auto* controller = new CDirectShowController("bench", nullptr, nullptr);
    controller->AddRef();
    int count = 0;
    CCaptureControllerBase& base = *controller;
    base.EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL);
    CaptureDeviceOpenInfo info;
    CCaptureControllerBase::InitDeviceOpenInfo(&info);
    info.flags = OPEN_BY_INDEX;
    controller->BuildDeviceGraph(&info);
    return controller;
}

void RecordThroughTheGraph(const std::filesystem::path& folder)
{
    CaptureDevices devices;
    devices.AddConverter();
    CDirectShowController* controller = OpenConverter();
    int count = 0;
    CCaptureControllerBase& base = *controller;
    base.EnumerateDevices(&count, ENUM_AUDIO);
    ZQVideoDevice sound{};
    sound.size = kVideoDeviceRecordSize;
    controller->GetDeviceEntry(0, &sound);
    controller->SetAudioDevice(&sound);
    controller->AddPreset(PRESET_TYPE_ZQV, 42, kWidth, kHeight, 25.0, 48000, 3284);
    controller->SelectPreset(0);
    auto* item = new TestRecordItem((folder / "graph.zqv").string(), TestRecordItem::kAudio);
    controller->SetupRecord(item, 0, 0);
    item->Release();
    devices.AdvanceMs(1000);
    controller->RunGraph();
    for (int step = 0; step < kFrames; ++step)
        devices.AdvanceMs(40);
    controller->StopGraph();
    controller->SetAndRewriteSampleRate();
    controller->StopRecord();
    controller->Release();
}

void RecordDirectly(const std::filesystem::path& folder)
{
    auto* writer = new CJpegVideoExport;
    ZqvSettings settings = DefaultZqvSettings();
    settings.width = kWidth;
    settings.height = kHeight;
    settings.frameRate = 25.0;
    writer->SetStatus(&settings, sizeof settings, 0);
    const BITMAPINFOHEADER header = FrameHeader();
    WAVEFORMATEX wave{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
    writer->InitWriter((folder / "direct.zqv").string().c_str(), &header, kBlockFrames, &wave, 0x800400);
    std::vector<BYTE> rgb, dib;
    std::vector<int16_t> pcm;
    uint32_t written = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        DrawDib(uint32_t(frame), rgb, dib);
        writer->WriteVideoFrame(TIME_FORMAT_FRAMES, frame, reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()),
                                &written, 0);
        SoundBlock(uint64_t(frame) * kBlockFrames, pcm);
        writer->WriteAudioBuffer(TIME_FORMAT_SAMPLES, int64_t(frame) * kBlockFrames, pcm.data(), kBlockFrames, &written,
                                 0);
    }
    writer->CloseWriter();
    writer->Release();
}

void BM_RecordIntoZqv(benchmark::State& state)
{
    tev::test::TempDir dir;
    double graph = 1e9, direct = 1e9;
    for (auto _ : state)
        for (int turn = 0; turn < 3; ++turn) {
            double t0 = ThreadSeconds();
            RecordDirectly(dir.Path());
            direct = std::min(direct, ThreadSeconds() - t0);
            t0 = ThreadSeconds();
            RecordThroughTheGraph(dir.Path());
            graph = std::min(graph, ThreadSeconds() - t0);
        }
    state.counters["vs_direct"] = graph / direct;
    state.counters["limit"] = 1.2;
}
BENCHMARK(BM_RecordIntoZqv)->Iterations(1)->Unit(benchmark::kSecond);

// An exporter that takes everything and keeps nothing.
class DiscardingExporter final : public NullExportModule<> {
public:
    HRESULT GetFormatInfo(FormatInfo* info, FormatHeaderRef*) override
    {
        info->vsi_Rect = {0, 0, kWidth, kHeight};
        info->vsi_FrameRate = 25.0;
        SetStereoPcm48k(*info);
        return S_OK;
    }
};

void BM_ProxyPairing(benchmark::State& state)
{
    UseManualPerformanceCounter(0);
    std::vector<BYTE> rgb, dib;
    DrawDib(7, rgb, dib);
    std::vector<int16_t> pcm;
    SoundBlock(0, pcm);
    const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    auto pair = [&] {
        auto* exporter = new DiscardingExporter;
        auto* proxy = static_cast<CExportCaptureProxy*>(CreateExportCaptureProxy());
        proxy->SetExporter(exporter, 0);
        WAVEFORMATEX wave{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
        proxy->InitWriter("pairs", frame, kBlockFrames, &wave, 0);
        for (int n = 0; n < kFrames; ++n) {
            AdvancePerformanceCounter(40'000'000);
            proxy->WriteAudioBuffer(TIME_FORMAT_SAMPLES, int64_t(n) * kBlockFrames, pcm.data(), kBlockFrames, nullptr,
                                    0);
            proxy->WriteVideoFrame(TIME_FORMAT_FRAMES, n, frame, nullptr, 0);
            while (proxy->GetCounters().videoQueued > 40)
                std::this_thread::yield();
        }
        proxy->CloseWriter();
        proxy->Release();
        exporter->Release();
    };
    std::vector<BYTE> copy(dib.size() + pcm.size() * sizeof pcm[0]);
    auto copyBytes = [&] {
        for (int n = 0; n < kFrames; ++n) {
            std::memcpy(copy.data(), dib.data(), dib.size());
            std::memcpy(copy.data() + dib.size(), pcm.data(), pcm.size() * sizeof pcm[0]);
            benchmark::DoNotOptimize(copy.data());
        }
    };
    double paired = 1e9, copied = 1e9;
    for (auto _ : state)
        for (int turn = 0; turn < 5; ++turn) {
            auto t0 = std::chrono::steady_clock::now();
            copyBytes();
            copied = std::min(copied, SecondsSince(t0));
            t0 = std::chrono::steady_clock::now();
            pair();
            paired = std::min(paired, SecondsSince(t0));
        }
    UseRealPerformanceCounter();
    state.counters["vs_memcpy"] = paired / copied;
    state.counters["limit"] = 3.0;
}
BENCHMARK(BM_ProxyPairing)->Iterations(1)->Unit(benchmark::kMillisecond);

// A minute of the live preview; false when the capture pin does not give
// 720x576 YUY2, the pictures the reference converts, or a frame was not shown.
bool PreviewAMinute()
{
    CaptureDevices devices;
    devices.AddConverter();
    CDirectShowController* controller = OpenConverter();
    // A DVD-size preset, its size and rate in YUY2 on the capture pin.
    controller->AddPreset(PRESET_TYPE_ZQV, 42, kWidth, kHeight, 25.0, 48000, 3284);
    controller->SelectPreset(0);
    controller->ApplyFormatRequest(MEDIASUBTYPE_YUY2);
    VideoFormatRecord format{};
    controller->GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
    const bool yuy2 = format.mediaType.subtype == MEDIASUBTYPE_YUY2 && format.info.bmiHeader.biWidth == kWidth &&
                      std::abs(format.info.bmiHeader.biHeight) == kHeight;
    bool shown = false;
    if (yuy2 && controller->SetupPreview(0, 0) == S_OK && controller->RunGraph() == S_OK) {
        for (int step = 0; step < kFrames; ++step)
            devices.AdvanceMs(40);
        CaptureStatistics statistics{};
        controller->GetVideoStatistics(&statistics);
        shown = statistics.words[0] >= uint32_t(kFrames);
        controller->StopGraph();
        controller->StopPreview();
    }
    controller->Release();
    return shown;
}

// The converter's pictures of a second in YUY2, each turned into RGB24 by
// libswscale as often as the preview shows pictures.
void ConvertAMinute(const std::vector<std::vector<BYTE>>& second, std::vector<BYTE>& rgb)
{
    SwsContext* scaler = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUYV422, kWidth, kHeight, AV_PIX_FMT_BGR24,
                                        SWS_POINT, nullptr, nullptr, nullptr);
    rgb.resize(size_t(kWidth) * kHeight * 3);
    for (int frame = 0; frame < kFrames; ++frame) {
        const uint8_t* planes[1] = {second[size_t(frame) % second.size()].data()};
        const int strides[1] = {kWidth * 2};
        uint8_t* target[1] = {rgb.data()};
        const int targetStrides[1] = {kWidth * 3};
        sws_scale(scaler, planes, strides, 0, kHeight, target, targetStrides);
        benchmark::DoNotOptimize(rgb.data());
    }
    sws_freeContext(scaler);
}

void BM_PreviewAgainstSwscale(benchmark::State& state)
{
    std::vector<std::vector<BYTE>> second(25);
    std::vector<BYTE> rgb;
    for (size_t n = 0; n < second.size(); ++n) {
        CSimulatedCaptureSource::DrawFrame(uint32_t(n), kWidth, kHeight, rgb);
        second[n].resize(size_t(kWidth) * kHeight * 2);
        PackedRgbToYuy2(rgb.data(), kWidth * 3, false, kWidth, kHeight, second[n].data());
    }
    double preview = 1e9, converted = 1e9;
    for (auto _ : state)
        for (int turn = 0; turn < 3; ++turn) {
            double t0 = ThreadSeconds();
            ConvertAMinute(second, rgb);
            converted = std::min(converted, ThreadSeconds() - t0);
            t0 = ThreadSeconds();
            if (!PreviewAMinute()) {
                state.SkipWithError("no minute of 720x576 YUY2 shown");
                return;
            }
            preview = std::min(preview, ThreadSeconds() - t0);
        }
    state.counters["vs_swscale"] = preview / converted;
    state.counters["limit"] = 2.0;
}
BENCHMARK(BM_PreviewAgainstSwscale)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
