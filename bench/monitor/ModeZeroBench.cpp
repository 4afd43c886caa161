// Mode 0 showing a frame: scaling it into the device window's picture,
// drawing that into the window and composing the screen, against pixman
// scaling the same frame to the same size (nearest pixels, as mode 0
// scales) in the same run. Reported as the ratio of the best CPU times of
// the two, taken in turns.
#include "bench/BenchRatios.h"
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
#include <vector>

namespace {
// Measures what it costs to put one grey frame on a virtual screen, and prints that as a multiple
// of a plain pixman scale. A single lambda paints and composes; the benchmark loop, the best-time
// counter and the ratio counter all call it, so they measure the same work. The pixman side keeps
// its own 32-bit buffers with the same grey and the same target size. The screen size is set
// before the window is created, and the frame and the mode are released before the window goes.
constexpr int kModeZeroWidth = 960, kModeZeroHeight = 540;

IZQVideoFrame* GreyFrame(int width, int height)
{
    // The frame is used after this allocator reference is gone; the caller owns the frame and must
    // release it.
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    VideoFrameInfo info{};
    info.Set(MEDIASUBTYPE_RGB24, SIZE{width, height}, -1.0, 0);
    IZQVideoFrame* frame = nullptr;
    allocator->AllocVideoFrame(&frame, &info, VFA_BLACK, __FILE__, __LINE__);
    allocator->Release();
    // RGB24 rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up
    // to 16, while 1920 gives 5760 with no padding.
    std::fill_n(frame->GetBits(), size_t((3 * width + 3) & ~3) * height, BYTE(128));
    return frame;
}

// pixman scaling the frame's pixels (as 32-bit) to the window's size.
class PixmanScale {
public:
    PixmanScale(int width, int height)
        : m_source(size_t(width) * height, 0xFF808080u), m_target(size_t(kModeZeroWidth) * kModeZeroHeight)
    {
        m_from = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, m_source.data(), width * 4);
        m_to = pixman_image_create_bits(PIXMAN_x8r8g8b8, kModeZeroWidth, kModeZeroHeight, m_target.data(),
                                        kModeZeroWidth * 4);
        pixman_transform_t scale;
        // A pixman transform maps target coordinates back to the source, so the factor is source
        // over target: 1920 / 960 = 2.0 steps two source pixels per target pixel, and 720 / 960 =
        // 0.75 enlarges.
        pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(width) / kModeZeroWidth),
                                    pixman_double_to_fixed(double(height) / kModeZeroHeight));
        pixman_image_set_transform(m_from, &scale);
        pixman_image_set_filter(m_from, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    // A copy would drop the same two image references a second time and point into the other
    // object's vectors.
    PixmanScale(const PixmanScale&) = delete;
    PixmanScale& operator=(const PixmanScale&) = delete;
    ~PixmanScale()
    {
        // The images only borrow the vectors' memory, so they go here, before the members are
        // destroyed.
        pixman_image_unref(m_from);
        pixman_image_unref(m_to);
    }
    void operator()() const
    {
        pixman_image_composite32(PIXMAN_OP_SRC, m_from, nullptr, m_to, 0, 0, 0, 0, 0, 0, kModeZeroWidth,
                                 kModeZeroHeight);
    }

private:
    std::vector<uint32_t> m_source, m_target;
    pixman_image_t* m_from = nullptr;
    pixman_image_t* m_to = nullptr;
};

void ModeZeroPaint(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    SetVirtualScreenSize(kModeZeroWidth, kModeZeroHeight);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ModeZeroBench";
    RegisterClass(&wc);
    HWND parent = CreateWindowEx(0, "ModeZeroBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kModeZeroWidth,
                                 kModeZeroHeight, nullptr, nullptr, nullptr, nullptr);
    const RECT rect{0, 0, kModeZeroWidth, kModeZeroHeight};
    IZqVideoMode* mode = nullptr;
    CreateVideoModeForWindow(&mode, parent, &rect, VIDEO_MODE_VFW, nullptr, nullptr, 0);
    // The cast is unchecked and holds only as long as the mode asked for above is VIDEO_MODE_VFW.
    auto* playback = static_cast<CZqVfWVideoMode*>(mode);
    IZQVideoFrame* frame = GreyFrame(width, height);
    const auto step = [&] {
        playback->PaintVideo(frame, 0);
        ComposeScreen();
    };
    const PixmanScale pixman(width, height);
    for (auto _ : state)
        step();
    state.counters["ms_per_frame"] = BestSeconds(step) * 1e3;
    // The counters take their own measurements after the loop; the 30 iterations only feed the
    // library's time column.
    state.counters["x_pixman"] = BestRatio(step, [&] { pixman(); });
    state.counters["limit"] = 2.0;
    frame->Release();
    mode->Release();
    DestroyWindow(parent);
}
BENCHMARK(ModeZeroPaint)->Args({1920, 1080})->Args({720, 576})->Unit(benchmark::kMillisecond)->Iterations(30);
} // namespace
