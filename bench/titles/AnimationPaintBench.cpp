// The style wizard's preview animation: painting a 320 x 240 frame with its
// key colour left transparent over the parent, against a plain BitBlt of a
// picture of the same size into the same window, timed in the same run.
// Target: at most 4 times the BitBlt.
#include "../BenchRatios.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Wnd.h"
#include "stylewizard/AnimationControl.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kW = 320, kH = 240;

// Ten raw frames of a red square on pure green, as an uncompressed AVI.
std::string MakeClip()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tev4-animation-bench";
    std::filesystem::create_directories(folder);
    const std::string raw = (folder / "frames.bgr").string(), clip = (folder / "clip.avi").string();
    {
        std::ofstream out(raw, std::ios::binary);
        for (int f = 0; f < 10; ++f)
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const bool square = x >= 80 + 4 * f && x < 240 && y >= 60 && y < 180;
                    const char pixel[3] = {0, square ? char(0) : char(255), square ? char(255) : char(0)};
                    out.write(pixel, 3);
                }
    }
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt bgr24 -s 320x240 -r 10 -i '" + raw +
                                "' -c:v rawvideo -pix_fmt bgr24 '" + clip + "'";
    return std::system(command.c_str()) == 0 ? clip : std::string();
}

void BM_AnimationTransparentPaint(benchmark::State& state)
{
    const std::string clip = MakeClip();
    CWnd parent;
    CAVICtrl control;
    if (clip.empty() ||
        !parent.CreateEx(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, kW + 40, kH + 40), nullptr, 0) ||
        !control.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, CRect(20, 20, 20 + kW, 20 + kH), &parent, 1) ||
        FAILED(control.Open(clip.c_str(), 0, RGB(0, 255, 0)))) {
        state.SkipWithError("no clip or window (ffmpeg is needed)");
        return;
    }
    // The reference: the same window given a picture of its size.
    HDC window = ::GetDC(control.GetSafeHwnd());
    HDC memory = ::CreateCompatibleDC(window);
    HBITMAP picture = ::CreateCompatibleBitmap(window, kW, kH);
    const HGDIOBJ old = ::SelectObject(memory, picture);
    const auto blit = [&] {
        ::BitBlt(window, 0, 0, kW, kH, memory, 0, 0, SRCCOPY);
        ::GdiFlush();
    };
    ReportInTurns(state, "x_reference", blit, 4.0, [&] {
        control.Invalidate(FALSE);
        control.UpdateWindow();
    });
    ::SelectObject(memory, old);
    ::DeleteObject(picture);
    ::DeleteDC(memory);
    ::ReleaseDC(control.GetSafeHwnd(), window);
    control.Close();
    control.DestroyWindow();
    parent.DestroyWindow();
}
BENCHMARK(BM_AnimationTransparentPaint)->Unit(benchmark::kMicrosecond);

} // namespace
