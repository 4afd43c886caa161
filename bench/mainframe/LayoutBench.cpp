// Window layouts at 1920 x 1080 with eight windows: switching from the edit
// to the burn layout (calculation, moves, the screen composed again) next
// to pixman painting the same window rectangles once; and one docking step
// of a sized window with its followers next to a plain DeferWindowPos batch
// of the same windows.
#include "mainframe/LayoutDock.h"
#include "mainframe/LayoutWndManager.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/User.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Measures the layout manager on a virtual screen with eight real windows, each cost beside a bare
// reference for the same rectangles. Screen holds two grid layouts and is switched between them;
// Row holds windows edge to edge and is sized through window messages. Both install their manager
// globally before a window is made and remove it after the windows are gone, so one fixture has to
// end before the next begins.
constexpr int kW = 1920, kH = 1080;
constexpr int kWindows = 8;
// The position in this list decides a window's cell in both grids. The main frame has to stay at
// index 0, which gets the whole screen instead of a cell.
const _tLayoutWndID kIds[kWindows] = {LAYOUT_WINDOW_VISIBLE_MAINFRAME,       LAYOUT_WINDOW_VISIBLE_VIDEO,
                                      LAYOUT_WINDOW_VISIBLE_EXPLORER,        LAYOUT_WINDOW_VISIBLE_BURN,
                                      LAYOUT_WINDOW_VISIBLE_IMPORT,          LAYOUT_WINDOW_VISIBLE_VIP_SELECT,
                                      LAYOUT_WINDOW_VISIBLE_EFFECT_EXPLORER, LAYOUT_WINDOW_VISIBLE_MDICLIENT};

class CBenchWnd : public CLayoutWndTmpl<CWnd, CLayoutWnd> {
public:
    void Make(_tLayoutWndID id, const RECT& r)
    {
        CreateEx(0, CWnd::AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), "w",
                 WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr);
        RegisterLayoutWindow("w", id, nullptr);
    }
};

_tLayoutAlign ScreenRule(int left, int top, int right, int bottom)
{
    _tLayoutAlign a;
    a.leftAnchor = 0x1, a.topAnchor = 0x4, a.rightAnchor = 0x1, a.bottomAnchor = 0x4;
    a.alignFlags = 0x80 | 0x100;
    // Offsets hold the negated screen coordinates: a left edge at 480 is stored as -480. Code that
    // reads a rectangle back has to turn the sign again.
    a.offsets[0] = -left, a.offsets[1] = -top, a.offsets[2] = -right, a.offsets[3] = -bottom;
    return a;
}

// Edit and burn place the eight windows in two different grids.
_tLayoutPresetData Layout(const char* name, _tLayoutNumber number, bool burn)
{
    _tLayoutPresetData d;
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.number = number;
    d.options = LAYOUT_OPT_FREE | LAYOUT_OPT_DOCKING;
    for (int i = 0; i < kWindows; ++i) {
        d.visibleWindows |= kIds[i];
        _tLayoutWindowInfo& info = d.windowInfos[d.windowInfoCount++];
        info.wndID = kIds[i];
        info.alignCount = 1;
        // Edit fills rows of four cells of 480 x 540, burn fills columns of four cells of 960 x
        // 270. Window 5 is in column 1, row 1 of both: in edit it spans 480,540 to 956,1076, in
        // burn 960,270 to 1916,536. The 4 pixels taken off right and bottom leave a gap between
        // neighbours.
        const int column = burn ? i / 4 : i % 4, row = burn ? i % 4 : i / 4;
        const int w = burn ? kW / 2 : kW / 4, h = burn ? kH / 4 : kH / 2;
        info.align[0] = i == 0 ? ScreenRule(0, 0, kW, kH)
                               : ScreenRule(column * w, row * h, column * w + w - 4, row * h + h - 4);
    }
    return d;
}

struct Screen {
    Screen()
    {
        SetVirtualScreenSize(kW, kH);
        SetLayoutManager(&manager);
        manager.AddLayout(Layout("Edit", LAYOUT_NUM_EDIT, false));
        manager.AddLayout(Layout("Burn", LAYOUT_NUM_BURN, true));
        for (int i = 0; i < kWindows; ++i) {
            windows.push_back(std::make_unique<CBenchWnd>());
            windows.back()->Make(kIds[i], RECT{10 * i, 10 * i, 10 * i + 300, 10 * i + 200});
        }
        manager.SetCurrentLayout(LAYOUT_NUM_EDIT);
        // Composed once here so that the first screen is not part of the timed loop.
        ComposeScreen();
    }
    ~Screen()
    {
        // The windows go while the manager is still installed and alive; only then is the global
        // pointer cleared.
        windows.clear();
        SetLayoutManager(nullptr);
    }
    CLayoutWndManager manager{std::vector<_creationEntry>{}};
    std::vector<std::unique_ptr<CBenchWnd>> windows;
};

void BM_SwitchEditToBurnLayout(benchmark::State& state)
{
    Screen screen;
    bool burn = false;
    for (auto _ : state) {
        // The screen starts in edit, so the first pass goes to burn and each later one goes back
        // or forth. No pass asks for the layout already shown, and the time is a mean of both
        // directions.
        burn = !burn;
        screen.manager.SetCurrentLayout(burn ? LAYOUT_NUM_BURN : LAYOUT_NUM_EDIT);
        PumpPendingMessages();
        benchmark::DoNotOptimize(ComposeScreen().pixels.data());
    }
}
BENCHMARK(BM_SwitchEditToBurnLayout);

// The reference: the burn layout's eight rectangles painted once with pixman.
void BM_PixmanPaintLayoutRects(benchmark::State& state)
{
    std::vector<uint32_t> frame(size_t(kW) * kH);
    // The image draws straight into the vector's memory, with a stride of 7,680 bytes, so the
    // vector has to outlive it.
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, frame.data(), kW * 4);
    const pixman_color_t white{0xffff, 0xffff, 0xffff, 0xffff};
    pixman_image_t* fill = pixman_image_create_solid_fill(&white);
    const _tLayoutPresetData burn = Layout("Burn", LAYOUT_NUM_BURN, true);
    for (auto _ : state) {
        for (int i = 0; i < kWindows; ++i) {
            // Undoes the sign of the stored offsets: x is -offsets[0], and the width is offsets[0]
            // - offsets[2]. For window 5 that is -960 + 1916 = 956.
            const _tLayoutAlign& a = burn.windowInfos[i].align[0];
            pixman_image_composite32(PIXMAN_OP_SRC, fill, nullptr, image, 0, 0, 0, 0, -a.offsets[0], -a.offsets[1],
                                     a.offsets[0] - a.offsets[2], a.offsets[1] - a.offsets[3]);
        }
        benchmark::DoNotOptimize(frame.data());
    }
    pixman_image_unref(fill);
    pixman_image_unref(image);
}
BENCHMARK(BM_PixmanPaintLayoutRects);

// Seven windows in a row, each docked to the next: sizing the first one's
// right edge drags the left edge of the second along.
struct Row {
    Row()
    {
        SetVirtualScreenSize(kW, kH);
        SetLayoutManager(&manager);
        _tLayoutPresetData d = Layout("Row", LAYOUT_NUM_EDIT, false);
        // Without alignment rules the preset gives no rectangles, so the row made below is not
        // laid out in the grid.
        for (int i = 0; i < kWindows; ++i)
            d.windowInfos[i].alignCount = 0;
        manager.AddLayout(d);
        manager.SetCurrentLayout(LAYOUT_NUM_EDIT);
        for (int i = 0; i < kWindows; ++i) {
            windows.push_back(std::make_unique<CBenchWnd>());
            // Window 1 spans 200 to 400, window 2 spans 400 to 600, and so on to 1600: each right
            // edge is the next one's left edge.
            windows.back()->Make(kIds[i], i == 0 ? RECT{0, 0, kW, kH} : RECT{200 * i, 100, 200 * i + 200, 400});
        }
        // Taken last, when all windows stand at their places.
        manager.GetActiveLayout()->GetDock()->TakeSnapshot();
    }
    ~Row()
    {
        windows.clear();
        SetLayoutManager(nullptr);
    }
    CLayoutWndManager manager{std::vector<_creationEntry>{}};
    std::vector<std::unique_ptr<CBenchWnd>> windows;
};

void BM_DockingSizeStepWithFollowers(benchmark::State& state)
{
    Row row;
    HWND first = row.windows[1]->GetSafeHwnd();
    SendMessage(first, WM_ENTERSIZEMOVE, 0, 0);
    int step = 0;
    for (auto _ : state) {
        // The right edge alternates between 401 and 400, so each step is a real move of one pixel.
        // The rectangle is built afresh because a WM_SIZING handler may change it.
        RECT r{200, 100, 400 + (++step % 2), 400};
        // A wParam of 2 is WMSZ_RIGHT, the right edge being dragged.
        SendMessage(first, WM_SIZING, 2, reinterpret_cast<LPARAM>(&r));
    }
}
BENCHMARK(BM_DockingSizeStepWithFollowers);

void BM_PlainDeferredBatch(benchmark::State& state)
{
    Row row;
    int step = 0;
    for (auto _ : state) {
        ++step;
        // The same two moves: the sized window and its follower.
        const int edge = 400 + step % 2;
        HDWP batch = BeginDeferWindowPos(2);
        // DeferWindowPos may return another handle than it was given, so the result is carried on
        // to the next call.
        batch = DeferWindowPos(batch, row.windows[1]->GetSafeHwnd(), nullptr, 200, 100, edge - 200, 300,
                               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        // The follower's right edge stays at 600: with the edge at 401 it starts there and is 199
        // wide.
        batch = DeferWindowPos(batch, row.windows[2]->GetSafeHwnd(), nullptr, edge, 100, 600 - edge, 300,
                               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        EndDeferWindowPos(batch);
    }
}
BENCHMARK(BM_PlainDeferredBatch);

} // namespace
