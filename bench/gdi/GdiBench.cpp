// Speed of the blits the window compositor and the skin renderer lean on,
// next to a plain memcpy of the same frame.
#include "platform/gdi/Gdi.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Times GDI blits, a fill and one line of text on 1920 x 1080 frames of 32-bit pixels, with memcpy
// as the yardstick. The GDI cases draw into memory DCs that a Frame sets up and takes down outside
// the timed loop. Except for the text case, they report 8,294,400 bytes an iteration, so their
// bytes per second compare directly.
constexpr int kW = 1920, kH = 1080;

struct Frame {
    Frame()
    {
        bitmap = GdiCreateBitmap32(kW, kH, &px);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        for (int y = 0; y < kH; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(px.rows + y * px.pitch);
            for (int x = 0; x < kW; ++x)
                row[x] = 0x80402010u + uint32_t(x ^ y); // premultiplied-safe: channels below alpha
        }
    }
    ~Frame()
    {
        // The bitmap has to leave the DC first, because GDI does not delete a bitmap that is still
        // selected into one.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    GdiPixelBuffer px;
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
};

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> a(size_t(kW) * kH * 4, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size()));
}
BENCHMARK(BM_Memcpy);

void BM_BitBltCopy(benchmark::State& state)
{
    Frame src, dst;
    for (auto _ : state)
        BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY);
    // The iteration count is widened first so that the whole product is 64-bit; in plain int it
    // would overflow from 259 iterations on.
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_BitBltCopy);

void BM_AlphaBlendPerPixel(benchmark::State& state)
{
    Frame src, dst;
    // The argument is a constant alpha on top of the per-pixel one: 255 leaves the source's alpha
    // as it is, 128 scales it to about half.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, BYTE(state.range(0)), AC_SRC_ALPHA};
    for (auto _ : state)
        AlphaBlend(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, kW, kH, bf);
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_AlphaBlendPerPixel)->Arg(255)->Arg(128);

void BM_AlphaBlendConstant(benchmark::State& state)
{
    Frame src, dst;
    // With a format of 0 the source's alpha bytes play no part; 128 weighs all pixels alike, about
    // half source and half destination.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
    for (auto _ : state)
        AlphaBlend(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, kW, kH, bf);
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_AlphaBlendConstant);

void BM_StretchHalftoneHalf(benchmark::State& state)
{
    Frame src, dst;
    SetStretchBltMode(dst.dc, HALFTONE);
    for (auto _ : state)
        StretchBlt(dst.dc, 0, 0, kW / 2, kH / 2, src.dc, 0, 0, kW, kH, SRCCOPY);
    // Counts the source pixels, four for each one written at half size.
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_StretchHalftoneHalf);

void BM_FillRect(benchmark::State& state)
{
    Frame dst;
    HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
    RECT r{0, 0, kW, kH};
    for (auto _ : state)
        FillRect(dst.dc, &r, b);
    DeleteObject(b);
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_FillRect);

void BM_DrawTextLine(benchmark::State& state)
{
    Frame dst;
    LOGFONT lf{};
    // A negative height asks for characters 13 pixels high, not a line cell of 13.
    lf.lfHeight = -13;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    HFONT f = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dst.dc, f);
    SetBkMode(dst.dc, TRANSPARENT);
    RECT r{0, 0, 400, 20};
    for (auto _ : state)
        DrawText(dst.dc, "The quick brown fox jumps over the lazy dog", -1, &r, DT_SINGLELINE | DT_VCENTER);
    SelectObject(dst.dc, old);
    DeleteObject(f);
}
BENCHMARK(BM_DrawTextLine);

} // namespace
