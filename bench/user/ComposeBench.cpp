// Composing a full-HD virtual screen from ten overlapping windows (opaque,
// constant-alpha and colour-keyed), next to a plain memcpy of one frame.
#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kW = 1920, kH = 1080;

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
    Screen()
    {
        SetVirtualScreenSize(kW, kH);
        WNDCLASS wc{};
        wc.lpfnWndProc = FillProc;
        wc.lpszClassName = "TEV.bench.fill";
        RegisterClass(&wc);
        for (int i = 0; i < 10; ++i) {
            DWORD ex = i % 3 == 1 ? WS_EX_LAYERED : 0;
            HWND w = CreateWindowEx(ex, wc.lpszClassName, "w", WS_POPUP | WS_VISIBLE, 60 * i, 40 * i, 1200, 700,
                                    nullptr, reinterpret_cast<HMENU>(static_cast<intptr_t>(i + 1)), nullptr, nullptr);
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
    Screen screen;
    for (auto _ : state) {
        for (HWND w : screen.windows)
            MarkWindowDirty(w);
        benchmark::DoNotOptimize(ComposeScreen().pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_ComposeTenWindows);

} // namespace
