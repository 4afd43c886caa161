// Composing a full-HD virtual screen from ten overlapping windows, next to a
// plain memcpy of one frame and to pixman painting the same windows bottom to
// top. Argument 0: every third window has a constant alpha, the rest are
// opaque (and hide much of what is below); 1: all ten have one, so nothing
// is hidden and every pixel of every window is blended.
#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kWindowW = 1200, kWindowH = 700;

bool Faded(int window, bool allFaded) { return allFaded || window % 3 == 1; }

LRESULT CALLBACK FillProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH brush = CreateSolidBrush(RGB(40 * (GetWindowLongPtr(hwnd, GWLP_ID) % 6), 90, 160));
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

struct Screen {
    explicit Screen(bool allFaded)
    {
        SetVirtualScreenSize(kW, kH);
        WNDCLASS wc{};
        wc.lpfnWndProc = FillProc;
        wc.lpszClassName = "TEV.bench.fill";
        RegisterClass(&wc);
        for (int i = 0; i < 10; ++i) {
            DWORD ex = Faded(i, allFaded) ? WS_EX_LAYERED : 0;
            HWND w = CreateWindowEx(ex, wc.lpszClassName, "w", WS_POPUP | WS_VISIBLE, 60 * i, 40 * i, kWindowW,
                                    kWindowH, nullptr, reinterpret_cast<HMENU>(static_cast<intptr_t>(i + 1)), nullptr,
                                    nullptr);
            if (ex)
                SetLayeredWindowAttributes(w, RGB(0, 0, 0), 128, LWA_ALPHA);
            UpdateWindow(w);
            windows.push_back(w);
        }
        ComposeScreen();
    }
    ~Screen()
    {
        for (HWND w : windows)
            DestroyWindow(w);
    }
    std::vector<HWND> windows;
};

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint8_t> a(size_t(kW) * kH * 4, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size()));
}
BENCHMARK(BM_MemcpyFrame);

void BM_ComposeTenWindows(benchmark::State& state)
{
    Screen screen(state.range(0) != 0);
    for (auto _ : state) {
        for (HWND w : screen.windows)
            MarkWindowDirty(w);
        benchmark::DoNotOptimize(ComposeScreen().pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_ComposeTenWindows)->Arg(0)->Arg(1);

// The reference: the same ten windows painted bottom to top with pixman into
// a frame of the screen's size, every pixel of every window drawn.
void BM_PixmanPaintTenWindows(benchmark::State& state)
{
    const bool allFaded = state.range(0) != 0;
    std::vector<uint32_t> frame(size_t(kW) * kH);
    pixman_image_t* screen = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, frame.data(), kW * 4);
    const pixman_color_t desktop{0x3a3a, 0x6e6e, 0xa5a5, 0xffff}, half{0, 0, 0, 0x8080};
    pixman_image_t* desktopFill = pixman_image_create_solid_fill(&desktop);
    pixman_image_t* halfMask = pixman_image_create_solid_fill(&half);
    std::vector<std::vector<uint32_t>> contents;
    std::vector<pixman_image_t*> windows;
    for (int i = 0; i < 10; ++i) {
        contents.emplace_back(size_t(kWindowW) * kWindowH, 0xFF005AA0u + (uint32_t(40 * (i % 6)) << 16));
        windows.push_back(
            pixman_image_create_bits(PIXMAN_x8r8g8b8, kWindowW, kWindowH, contents.back().data(), kWindowW * 4));
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, desktopFill, nullptr, screen, 0, 0, 0, 0, 0, 0, kW, kH);
        for (int i = 0; i < 10; ++i)
            pixman_image_composite32(Faded(i, allFaded) ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, windows[size_t(i)],
                                     Faded(i, allFaded) ? halfMask : nullptr, screen, 0, 0, 0, 0, 60 * i, 40 * i,
                                     kWindowW, kWindowH);
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
    for (pixman_image_t* image : windows)
        pixman_image_unref(image);
    pixman_image_unref(halfMask);
    pixman_image_unref(desktopFill);
    pixman_image_unref(screen);
}
BENCHMARK(BM_PixmanPaintTenWindows)->Arg(0)->Arg(1);

} // namespace
