// Mode 0 showing a frame: scaling it into the device window's picture,
// drawing that into the window and composing the screen, against pixman
// scaling the same frame to the same size (nearest pixels, as mode 0
// scales) in the same run. Reported as the ratio of CPU time per frame.
#include "monitor/VfwVideoMode.h"
#include "monitor/VideoModeCreation.h"
#include "pictures/VideoFrame.h"
#include "pictures/VideoFrameInfo.h"
#include "platform/user/Compositor.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "video/VideoAllocator.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {
constexpr int kWindowWidth = 960, kWindowHeight = 540;

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

IZQVideoFrame* GreyFrame(int width, int height)
{
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    VideoFrameInfo info{};
    info.Set(MEDIASUBTYPE_RGB24, SIZE{width, height}, -1.0, 0);
    IZQVideoFrame* frame = nullptr;
    allocator->AllocVideoFrame(&frame, &info, VFA_BLACK, __FILE__, __LINE__);
    allocator->Release();
    std::fill_n(frame->GetBits(), size_t((3 * width + 3) & ~3) * height, BYTE(128));
    return frame;
}

// The best of a few runs of pixman scaling the frame's pixels (as 32-bit) to the window's size.
double PixmanSeconds(int width, int height)
{
    std::vector<uint32_t> source(size_t(width) * height, 0xFF808080u), target(size_t(kWindowWidth) * kWindowHeight);
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, source.data(), width * 4);
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWindowWidth, kWindowHeight, target.data(),
                                                  kWindowWidth * 4);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(width) / kWindowWidth),
                                pixman_double_to_fixed(double(height) / kWindowHeight));
    pixman_image_set_transform(from, &scale);
    pixman_image_set_filter(from, PIXMAN_FILTER_NEAREST, nullptr, 0);
    double best = 1e9;
    for (int i = 0; i < 20; ++i) {
        const double t0 = ThreadSeconds();
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kWindowWidth, kWindowHeight);
        best = std::min(best, ThreadSeconds() - t0);
    }
    pixman_image_unref(from);
    pixman_image_unref(to);
    return best;
}

void ModeZeroPaint(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    SetVirtualScreenSize(kWindowWidth, kWindowHeight);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ModeZeroBench";
    RegisterClass(&wc);
    HWND parent = CreateWindowEx(0, "ModeZeroBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWindowWidth, kWindowHeight,
                                 nullptr, nullptr, nullptr, nullptr);
    const RECT rect{0, 0, kWindowWidth, kWindowHeight};
    IZqVideoMode* mode = nullptr;
    CreateVideoModeForWindow(&mode, parent, &rect, VIDEO_MODE_VFW, nullptr, nullptr, 0);
    auto* playback = static_cast<CZqVfWVideoMode*>(mode);
    IZQVideoFrame* frame = GreyFrame(width, height);
    const auto step = [&] {
        playback->PaintVideo(frame, 0);
        ComposeScreen();
    };
    step();
    const double reference = PixmanSeconds(width, height);
    double spent = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        step();
        spent += ThreadSeconds() - t0;
    }
    const double perFrame = spent / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = perFrame * 1e3;
    state.counters["x_pixman"] = perFrame / reference;
    frame->Release();
    mode->Release();
    DestroyWindow(parent);
}
BENCHMARK(ModeZeroPaint)->Args({1920, 1080})->Args({720, 576})->Unit(benchmark::kMillisecond)->Iterations(30);
} // namespace
