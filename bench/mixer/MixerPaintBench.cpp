// A full paint of a 32-strip control tree (strip picture, fader with a
// key-colour thumb, knob, button, meter per strip) at zoom 1.0 and 1.3,
// next to pixman compositing the same bitmap rectangles into the same DIB.
#include "mixer/MixerState.h"
#include "mixer/NSMControl.h"
#include "mixer/NSMPaint.h"
#include "platform/gdi/Gdi.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// 32 strips of 66 pixels plus 107 more make the root control 2219 pixels wide at zoom 1.0. Sizes
// and positions in this code are for zoom 1.0 unless they are multiplied by the zoom.
constexpr int kStrips = 32;
constexpr int kStripWidth = 66;
constexpr int kHeight = 320;
constexpr int kWidth = kStrips * kStripWidth + 107;
constexpr uint32_t kKey = 0xFF00FF; // r, g, b of the key colour

// A 24-bit bottom-up BMP file; colour(x, y) gives 0xRRGGBB, y from the top.
void WriteBmp(const std::string& path, int width, int height, const std::function<uint32_t(int, int)>& colour)
{
    // BMP rows are padded to a multiple of four bytes: 66 pixels take 198 bytes and get a stride
    // of 200.
    const int stride = (width * 3 + 3) / 4 * 4;
    std::vector<unsigned char> file(54 + size_t(stride) * height);
    // Stores a number with its low byte first, as BMP headers need, whatever the byte order of the
    // machine. Header fields that are not put below stay 0 because the vector starts zeroed.
    auto put = [&file](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, uint32_t(file.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            // The height in the header is positive, so the file holds the bottom row first. In the
            // 39-row thumb with its stride of 60, row 0 from the top starts at 54 + 38 * 60 =
            // 2334.
            const size_t at = 54 + size_t(height - 1 - y) * stride + size_t(x) * 3;
            // Pixels of a 24-bit BMP are stored blue, green, red.
            file[at] = c & 0xFF;
            file[at + 1] = (c >> 8) & 0xFF;
            file[at + 2] = (c >> 16) & 0xFF;
        }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
}

// Owns a folder of generated bitmaps for as long as it lives. The process id in the folder name
// keeps two runs at the same time from overwriting or deleting each other's files.
struct Skin {
    Skin()
    {
        folder = std::filesystem::temp_directory_path() / ("tev-mixer-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        WriteBmp(Path("strip.bmp"), kStripWidth, kHeight,
                 [](int x, int y) { return uint32_t(x * 3 << 16 | y << 8 | 90); });
        // Only the outermost columns carry the key colour, so 18 of the 20 columns stay opaque
        // when the thumb is drawn keyed.
        WriteBmp(Path("thumb.bmp"), 20, 39, [](int x, int) { return x == 0 || x == 19 ? kKey : 0x1EC81Eu; });
        WriteBmp(Path("knob.bmp"), 32, 32, [](int x, int y) { return uint32_t(x * 8 << 16 | y * 8); });
        // Two 16-pixel halves in different colours. The tree uses the left one through its part
        // rectangle {0, 0, 16, 16}.
        WriteBmp(Path("button.bmp"), 32, 16, [](int x, int) { return x < 16 ? 0xC82828u : 0x28C828u; });
        WriteBmp(Path("meter_off.bmp"), 8, 100, [](int, int) { return 0x000050u; });
        WriteBmp(Path("meter_on.bmp"), 8, 100, [](int, int) { return 0x00DC00u; });
    }
    ~Skin() { std::filesystem::remove_all(folder); }
    std::string Path(const char* name) const { return (folder / name).string(); }
    std::filesystem::path folder;
};

// The skin is written on the first call and removed at program exit. The benchmark library may
// enter a benchmark function several times, and each entry builds a new Tree, but the files are
// made just once.
const Skin& TheSkin()
{
    static Skin skin;
    return skin;
}

// One rectangle of a bitmap composited into the target.
struct Placement {
    // File name relative to the skin folder, as the bitmap list looks it up.
    std::string file;
    // Part of the bitmap to draw, in bitmap pixels with y from the top.
    RECT source;
    // Top left corner in the target at zoom 1.0.
    int x, y;
    bool keyed;
};

// Builds the control tree and, alongside it, the flat list of placements that the pixman reference
// draws. A control added here without a matching placement would make the two benchmarks do
// different work.
struct Tree {
    Tree()
    {
        InitMixerState();
        NSMInitControl(&root, kControlWindow, 0, 0, kWidth, kHeight);
        NSMInitBitmapList(&root.root.bitmaps, TheSkin().folder.c_str());
        root.root.backgroundMode = 3;
        for (int n = 0; n < kStrips; ++n) {
            const int left = n * kStripWidth;
            // The strip picture comes first in each strip because the placements are composited in
            // list order. Added later, it would cover the controls.
            Add(kControlPicture, left, 0, kStripWidth, kHeight, 0, "strip.bmp", {0, 0, kStripWidth, kHeight}, false);
            // The fader is 139 pixels high and its thumb 39, which leaves 100 pixels of travel.
            NSMControl* fader = Add(kControlFader, left + 20, 100, 24, 139, 1, "thumb.bmp", {0, 0, 20, 39}, true);
            fader->backgroundMode = 0;
            fader->fader.values.value = 0.25 + 0.02 * n;
            Add(kControlKnob, left + 17, 40, 32, 32, 1, "knob.bmp", {0, 0, 32, 32}, false)->fader.values.value = 0.6;
            Add(kControlButton, left + 10, 260, 16, 16, 1, "button.bmp", {0, 0, 16, 16}, false);
            NSMControl* meter = Add(kControlMeter, left + 50, 100, 8, 100, 0, "meter_off.bmp", {0, 0, 8, 100}, false);
            NSMSetControlBitmap(meter, 1, "meter_on.bmp");
            meter->meter.bits = kMeterFromBitmaps;
            meter->meter.level = 0.5;
            meter->meter.peak = 0.7;
            // Add records only the bitmap it is given, so the lit part of the meter is listed by
            // hand. Level 0.5 of 100 rows is the lower 50: source rows 50 to 100, drawn at 100 +
            // 50 = 150.
            placements.push_back({"meter_on.bmp", {0, 50, 8, 100}, left + 50, 150, false});
        }
    }
    ~Tree()
    {
        // The controls refer to bitmaps of the root's list, so they are freed before the list, and
        // the mixer state goes last.
        NSMFreeControl(&root);
        NSMFreeBitmapList(&root.root.bitmaps);
        FreeMixerState();
    }
    NSMControl* Add(int32_t type, int x, int y, int width, int height, int slot, const char* file, RECT part,
                    bool keyed)
    {
        NSMControl* control = NSMCreateControl(&root, type, x, y, width, height);
        NSMSetControlBitmap(control, slot, file);
        control->parts[slot] = part;
        if (keyed)
            NSMSetBitmapsTransparent(control, false, true, false);
        const int thumbY = type == kControlFader ? static_cast<int>(100 * (1 - control->fader.values.value)) : 0;
        // The 20-pixel thumb is centred in the 24-pixel fader, hence the offset of (24 - 20) / 2 =
        // 2.
        placements.push_back({file, part, x + (type == kControlFader ? 2 : 0), y + thumbY, keyed});
        return control;
    }
    NSMControl root{};
    std::vector<Placement> placements;
};

// A 32-bit bitmap selected into a memory DC. GDI paints through dc while pixman writes to the same
// pixels through bits. Scaled sizes are cut to whole pixels: 2219 * 1.3 gives 2884.
struct Target {
    explicit Target(double zoom) : width(static_cast<int>(kWidth * zoom)), height(static_cast<int>(kHeight * zoom))
    {
        GdiPixelBuffer pixels;
        bitmap = GdiCreateBitmap32(width, height, &pixels);
        bits = pixels.rows;
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Target()
    {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one is put
        // back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    int width, height;
    void* bits = nullptr;
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
};

// Tree and target are built outside the timed loop, so an iteration holds nothing but the paint.
void PaintTree(benchmark::State& state, double zoom)
{
    Tree tree;
    Target target(zoom);
    tree.root.root.zoomX = tree.root.root.zoomY = zoom;
    for (auto _ : state) {
        NSMPaintWindow(&tree.root, target.dc);
        benchmark::DoNotOptimize(target.bits);
    }
}

// The reference: the same rectangles from 32-bit copies of the bitmaps,
// the keyed ones with the key colour as alpha 0, composited by pixman.
void PixmanSameRects(benchmark::State& state, double zoom)
{
    Tree tree;
    Target target(zoom);
    // Pixman does not copy the pixels it is given, so these buffers must live until the images are
    // released.
    std::vector<std::vector<uint32_t>> pixels;
    std::vector<pixman_image_t*> sources;
    for (const Placement& placement : tree.placements) {
        const NSMBitmap* bitmap = NSMFindOrLoadBitmap(&tree.root.root.bitmaps, placement.file.c_str(), 0);
        const auto* info = static_cast<const BITMAPINFOHEADER*>(GlobalLock(bitmap->dib));
        // The locked block is a packed DIB. With 24 bits per pixel there is no palette, and the
        // rows follow the header directly.
        const auto* rows = reinterpret_cast<const unsigned char*>(info) + info->biSize;
        const int stride = (info->biWidth * 3 + 3) / 4 * 4;
        std::vector<uint32_t> argb(size_t(info->biWidth) * info->biHeight);
        for (int y = 0; y < info->biHeight; ++y)
            for (int x = 0; x < info->biWidth; ++x) {
                // Turns the bottom-up rows into the top-down order that pixman reads with a
                // positive stride.
                const unsigned char* p = rows + size_t(info->biHeight - 1 - y) * stride + x * 3;
                const uint32_t rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                // The whole word becomes 0, not just the alpha, because pixman expects
                // premultiplied colours. A thumb pixel 0x1EC81E becomes 0xFF1EC81E.
                argb[size_t(y) * info->biWidth + x] = placement.keyed && rgb == kKey ? 0 : 0xFF000000u | rgb;
            }
        sources.push_back(
            pixman_image_create_bits(PIXMAN_a8r8g8b8, info->biWidth, info->biHeight, argb.data(), info->biWidth * 4));
        // Moving a vector keeps its heap buffer, so the pointer already handed to pixman stays
        // valid. A copy would leave it dangling.
        pixels.push_back(std::move(argb));
        GlobalUnlock(bitmap->dib);
    }
    pixman_image_t* destination = pixman_image_create_bits(PIXMAN_x8r8g8b8, target.width, target.height,
                                                           static_cast<uint32_t*>(target.bits), target.width * 4);
    pixman_transform_t scale;
    // A pixman transform maps target coordinates back to the source, so enlarging by 1.3 takes the
    // factor 1 / 1.3, about 0.77.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(1 / zoom), pixman_double_to_fixed(1 / zoom));
    for (pixman_image_t* source : sources) {
        pixman_image_set_transform(source, &scale);
        pixman_image_set_filter(source, zoom == 1.0 ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < sources.size(); ++i) {
            const Placement& placement = tree.placements[i];
            const RECT& r = placement.source;
            // Source offsets are given in scaled coordinates, as the transform applies to them
            // too: row 50 of the meter is passed as 65 at zoom 1.3 and maps back to 50. OVER lets
            // the strip show through alpha 0, while SRC simply overwrites.
            pixman_image_composite32(placement.keyed ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, sources[i], nullptr, destination,
                                     int(r.left * zoom), int(r.top * zoom), 0, 0, int(placement.x * zoom),
                                     int(placement.y * zoom), int((r.right - r.left) * zoom),
                                     int((r.bottom - r.top) * zoom));
        }
        benchmark::DoNotOptimize(target.bits);
    }
    for (pixman_image_t* source : sources)
        pixman_image_unref(source);
    pixman_image_unref(destination);
}

void BM_PaintTreeAtOne(benchmark::State& state) { PaintTree(state, 1.0); }
void BM_PixmanAtOne(benchmark::State& state) { PixmanSameRects(state, 1.0); }
void BM_PaintTreeAtOnePointThree(benchmark::State& state) { PaintTree(state, 1.3); }
void BM_PixmanAtOnePointThree(benchmark::State& state) { PixmanSameRects(state, 1.3); }

BENCHMARK(BM_PaintTreeAtOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanAtOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintTreeAtOnePointThree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanAtOnePointThree)->Unit(benchmark::kMillisecond);

} // namespace
