// Painting the denoiser spectrum view of a 2048-point print into 600 x 200
// pixels against the drawing layer's Polyline of the same 1024 points in
// the same run; the counter "vs_polyline" is the view over the polyline.
#include "restoration/EngineBuffers.h"
#include "restoration/SpectrumView.h"

#include "platform/gdi/Gdi.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

void BM_PaintSpectrumView(benchmark::State& state)
{
    CFFTMBFX* engine = CFFTMBFX_Create(kEngineFX, 1, 0, 2048);
    SetSpectrumViewDefaults(*engine->m_pAnaParams);
    engine->m_pAnaParams->m_nFFTLen = 2048;
    InitDisplayLayout(*engine);
    SetSpectrumViewRect(*engine, RECT{0, 0, 600, 200});
    std::mt19937 random(3);
    std::uniform_real_distribution<float> level(2, 2000);
    for (float& v : engine->m_pDenoiserParams->Analysebuffer)
        v = level(random);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 600, -200, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The reference: the same 1024 points the view draws, as one polyline.
    CalcSpectrumViewMapping(*engine);
    std::vector<POINT> points(1024);
    for (int i = 0; i < 1024; ++i)
        points[size_t(i)] = {LONG(i * 600 / 1024),
                             LONG(SpectrumLevelToY(*engine, engine->m_pDenoiserParams->Analysebuffer[i]))};
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
    double ours = 0, polyline = 0;
    for (auto _ : state) {
        ours = SecondsPerCall([&] { PaintSpectrumView(*engine, dc, 0, 600, 1); });
        polyline = SecondsPerCall([&] {
            HGDIOBJ previous = SelectObject(dc, pen);
            Polyline(dc, points.data(), int(points.size()));
            SelectObject(dc, previous);
        });
    }
    state.counters["view_us"] = ours * 1e6;
    state.counters["polyline_us"] = polyline * 1e6;
    state.counters["vs_polyline"] = ours / polyline;
    DeleteObject(pen);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    CFFTMBFX_Free(engine);
}
BENCHMARK(BM_PaintSpectrumView)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
