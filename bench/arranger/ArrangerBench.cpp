// Speed of the arranger's mouse work, each case against a reference in the
// same run: one drag step of 10 selected objects in an arrangement of
// 20,000 objects against a walk over the same objects reading their flags,
// the two measured in turns so that both see the same load of the machine
// (at most 4 times as long), and an object's curve of 10,000 points drawn
// with 1 % of the object in view against the whole curve drawn (at most a
// tenth).
#include "ArrangementBuilder.h"

#include "views/CurveDrawing.h"
#include "views/ViewsInstall.h"

#include "audio/SampleBase.h"
#include "model/ModelServices.h"
#include "model/ObjectMoves.h"
#include "platform/mfc/DC.h"

#include "bench/BenchRatios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

constexpr int32_t kTracks = 8, kObjects = 20000, kSelected = 10, kLength = 4000, kGap = 400;

void BM_DragStepOfTenSelectedObjects(benchmark::State& state)
{
    StartBenchModel();
    ArrangementBuilder built(kTracks);
    PlayListEntry* grabbed = nullptr;
    for (int32_t i = 0; i < kObjects; ++i) {
        const int32_t start = (i / kTracks) * (kLength + kGap);
        PlayListEntry* o = built.Add(i % kTracks, start, start + kLength, MF_WAVEFILE);
        o->ple_EndSample = o->ple_OrigEndSample = 500000;
        o->ple_StartSample = o->ple_OrigStartSample = 500000 - kLength;
        if (i % (kObjects / kSelected) == 0) {
            o->ple_Flags |= PLE_SELECTED;
            grabbed = o;
        }
    }
    built.vip->pi_TimeUnit = 1;
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_OBJECT));
    ClearMoveState();
    const auto walk = [&] {
        uint32_t selected = 0;
        for (SampleInfo* t : TracksOf(built.vip))
            for (PlayListEntry* o : ObjectsOf(t))
                selected += o->ple_Flags & PLE_SELECTED;
        benchmark::DoNotOptimize(selected);
    };
    int32_t direction = 1;
    ReportInTurns(state, "drag_step_vs_walk", walk, 4.0, [&] {
        int32_t dt = 10 * direction, dtrack = 0;
        MoveSelectedObjects(built.vip, built.vip, &dt, &dtrack, grabbed, 0, 0);
        direction = -direction;
    });
}
BENCHMARK(BM_DragStepOfTenSelectedObjects)->Unit(benchmark::kMicrosecond);

void BM_CurveDrawnWithOnePercentInView(benchmark::State& state)
{
    StartBenchModel();
    InstallViewServices();
    ArrangementBuilder built(1);
    constexpr int32_t kPoints = 10000, kObjectLength = 1000000;
    PlayListEntry* o = built.Add(0, 0, kObjectLength, MF_WAVEFILE);
    RubberSetActive(o, RFX_VOLUME);
    RubberCurve* curve = GetRubberCurve(o, RFX_VOLUME, true);
    curve->rb_Flags |= RBF_SHOWN | RBF_EDITED;
    for (int32_t i = 0; i < kPoints; ++i)
        AppendCurvePoint(curve, i * (kObjectLength / kPoints), (i % 2) ? 20000 : -20000, 0, -1.0);
    CDC screen, dc;
    screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 1920, 64);
    CBitmap* old = dc.SelectObject(&bitmap);
    TrackViewRect view{};
    view.tv_Width = 1920;
    view.tv_Height = 64;
    view.tv_Level = TV_LEVEL_CONTENT;
    view.tv_LastPos = kObjectLength;
    const double whole = BestSeconds([&] { DrawObjectCurves(o, &dc, &view, built.vip); });
    view.tv_FirstPos = kObjectLength / 2;
    view.tv_LastPos = view.tv_FirstPos + kObjectLength / 100;
    ReportAgainst(state, "one_percent_vs_whole", whole, 0.1, [&] { DrawObjectCurves(o, &dc, &view, built.vip); });
    dc.SelectObject(old);
    RemoveViewServices();
}
BENCHMARK(BM_CurveDrawnWithOnePercentInView)->Unit(benchmark::kMicrosecond);

} // namespace
