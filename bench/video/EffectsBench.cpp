// The video effect groups, a rotation, a perspective warp and a cross-fade
// on one core, each in ms per frame and as a multiple of a memcpy of the
// frame's bytes; the blur and the rotation also beside the same operation
// done by pixman (a 5 x 5 convolution filter and a bilinear affine
// transform on 32-bit pixels).
#include "ArrangementBuilder.h"
#include "BenchSupport.h"
#include "audio/SampleBase.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "pictures/DibToolkit.h"
#include "video/BitmapWarps.h"
#include "video/VideoEffectGroups.h"
#include "video/VideoEffects.h"
#include "video/VideoMix.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Dib = std::unique_ptr<BITMAPINFOHEADER, void (*)(BITMAPINFOHEADER*)>;

// Builds a checkerboard of 16-pixel squares with the values 40 and 200. x counts bytes, so x / 3
// is the pixel in a 24-bit row: at y = 0, bytes 0 to 47 give 40 and bytes 48 to 95 give 200. The
// divisor fits 24 bits, the depth each caller here passes.
Dib Checker(int w, int h, int bits)
{
    // The deleter is a plain function pointer, so a Dib has to be given FreeDib when it is built.
    Dib dib(AllocDib(w, h, bits), &FreeDib);
    BYTE* p = DibBits(dib.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < DibRowBytes(w, bits); ++x)
            p[static_cast<size_t>(y) * DibRowBytes(w, bits) + x] = ((x / 3 / 16 + y / 16) & 1) ? 200 : 40;
    return dib;
}

// The size handed to MeasureFrames for its memcpy yardstick. At 1920 x 1080 a row takes 5760 bytes
// and the frame 6220800.
size_t FrameBytes(int w, int h) { return static_cast<size_t>(DibRowBytes(w, 24)) * h; }

// Group 0: pixel-moving (a 5 x 5 blur); 1: the colour pass (brightness,
// contrast, saturation); 2: stylising (colour shift, quantize, echo).
void BM_EffectGroup(benchmark::State& state)
{
    StartBenchModel();
    const int group = static_cast<int>(state.range(0));
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    ArrangementBuilder builder(1);
    PlayListEntry* object = builder.Add(0, 0, 10000, MF_VIDEO);
    object->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
    // Switches an effect on for the object and stores its value under the same id, so one id
    // serves both calls.
    auto effect = [object](int32_t id, int32_t value) {
        SFXSetActive(object, id);
        object->ple_FXValues[id] = value;
    };
    switch (group) {
    case 0: effect(RFX_BLUR, 0); break;
    case 1:
        effect(RFX_BRIGHTNESS, 4000);
        effect(RFX_CONTRAST, 6000);
        effect(RFX_SATURATION, 8000);
        break;
    default:
        effect(FX_FALSE_COL1, 0);
        effect(FX_DIGITIZE1, 0);
        effect(FX_ECHO, 0);
        break;
    }
    // The frame is filled once, outside the measured step. Whatever a call leaves in the buffer is
    // the input of the next call.
    Dib frame = Checker(w, h, 24);
    MeasureFrames(state, FrameBytes(w, h), [&] {
        DoVideoFX24(frame.get(), DibBits(frame.get()), nullptr, nullptr, nullptr, object, nullptr, 0, 0,
                    EMPTY_EFFECT_SET, FX_REQ_NO_LEVEL | FX_REQ_NO_TIMERS, SFX_HONOUR_SUPPRESSION);
    });
    // Stands after the measurement, so its cost is not counted and no reset falls between two
    // steps.
    ResetVideoFrameMemories();
}
// The two products add up to six runs. Merging them into one would also pair 1920 with 576 and 720
// with 1080.
BENCHMARK(BM_EffectGroup)
    ->ArgsProduct({{0, 1, 2}, {1920}, {1080}})
    ->ArgsProduct({{0, 1, 2}, {720}, {576}})
    ->Unit(benchmark::kMillisecond);

// A picture turned by 10 degrees into a frame of its size; range(2) 0 the
// library road (one affine map), 1 the high-quality road.
void BM_Rotate(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Dib source = Checker(w, h, 24), destination = Checker(w, h, 24);
    const PictureBuffers s{source.get(), DibBits(source.get())}, d{destination.get(), DibBits(destination.get())};
    // Not const because its address is passed. The lambda captures it by reference, so a change
    // made by one call would be seen by the next.
    uint32_t flags = state.range(2) ? MSF_HIGH_QUALITY : MSF_AFFINE;
    MeasureFrames(state, FrameBytes(w, h), [&] {
        MoveStretchRotateBuffers(d, s, -1.0, SIZE{w, h}, DoubleRect{0, 0, double(w), double(h)}, RECT{0, 0, w, h},
                                 10 * 3.14159265358979 / 180, &flags, nullptr, nullptr);
    });
}
BENCHMARK(BM_Rotate)->Args({1920, 1080, 0})->Args({1920, 1080, 1})->Args({720, 576, 0})->Unit(benchmark::kMillisecond);

void BM_PerspectiveWarp(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Dib source = Checker(w, h, 24), destination = Checker(w, h, 24);
    const PictureBuffers s{source.get(), DibBits(source.get())}, d{destination.get(), DibBits(destination.get())};
    // The corners run from top left clockwise. At 1920 x 1080 they are (192, 54), (1824, 0),
    // (1920, 1080) and (0, 972). Opposite edges are not parallel, so no affine map could produce
    // this shape.
    const Quad quad{{{0.1 * w, 0.05 * h}, {0.95 * w, 0.0}, {1.0 * w, 1.0 * h}, {0.0, 0.9 * h}}};
    MeasureFrames(state, FrameBytes(w, h), [&] { (void)WarpPerspective(d, quad, nullptr, s, RECT{0, 0, w, h}); });
}
BENCHMARK(BM_PerspectiveWarp)->Args({1920, 1080})->Args({720, 576})->Unit(benchmark::kMillisecond);

void BM_CrossFade(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Dib a = Checker(w, h, 24), b = Checker(w, h, 24);
    const RECT all{0, 0, w, h};
    MeasureFrames(state, FrameBytes(w, h), [&] {
        // Passed by address, therefore set back to false for each step.
        bool alpha = false;
        (void)CrossFade(a.get(), DibBits(a.get()), &all, nullptr, nullptr, &alpha, 128, b.get(), DibBits(b.get()), &all,
                        nullptr, nullptr, 128);
    });
}
BENCHMARK(BM_CrossFade)->Args({1920, 1080})->Args({720, 576})->Unit(benchmark::kMillisecond);

// ---- the pixman references --------------------------------------------------------------------

struct PixmanPair {
    // The vectors own the pixels and the pixman images only point into them, so neither may be
    // resized while the images live. source must stay declared before destination, whose size is
    // taken from it.
    std::vector<uint32_t> source, destination;
    pixman_image_t* from;
    pixman_image_t* to;
    PixmanPair(int w, int h) : source(static_cast<size_t>(w) * h), destination(source.size())
    {
        // The same squares as Checker: 0xC8 is 200 and 0x28 is 40.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                source[static_cast<size_t>(y) * w + x] = ((x / 16 + y / 16) & 1) ? 0xFFC8C8C8u : 0xFF282828u;
        from = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, source.data(), w * 4);
        to = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, destination.data(), w * 4);
    }
    // The body runs before the vectors are destroyed, so the images are released while their
    // pixels still exist.
    ~PixmanPair()
    {
        pixman_image_unref(from);
        pixman_image_unref(to);
    }
};

void BM_PixmanBlur5x5(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    PixmanPair images(w, h);
    // pixman expects the width and height of the kernel ahead of its weights, hence 2 + 25
    // entries. All are first set to 1/25, then the two leading ones are overwritten with 5.
    std::vector<pixman_fixed_t> kernel(2 + 25, pixman_double_to_fixed(1.0 / 25));
    kernel[0] = pixman_int_to_fixed(5);
    kernel[1] = pixman_int_to_fixed(5);
    pixman_image_set_filter(images.from, PIXMAN_FILTER_CONVOLUTION, kernel.data(), static_cast<int>(kernel.size()));
    // The yardstick is the 24-bit frame size although these pixels have 32 bits, so x_memcpy
    // compares directly with the other benchmarks.
    MeasureFrames(state, FrameBytes(w, h), [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, images.from, nullptr, images.to, 0, 0, 0, 0, 0, 0, w, h);
    });
}
BENCHMARK(BM_PixmanBlur5x5)->Args({1920, 1080})->Args({720, 576})->Unit(benchmark::kMillisecond);

void BM_PixmanRotate(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    PixmanPair images(w, h);
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    const double a = 10 * 3.14159265358979 / 180;
    // pixman maps destination points back to source points, and each call adds its step after the
    // earlier ones. The centre goes to the origin, the turn happens there, and the last call moves
    // it back: (960, 540) becomes (0, 0) and ends at (960, 540). In another order the picture
    // would turn about a different point.
    pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(-w / 2.0), pixman_double_to_fixed(-h / 2.0));
    pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(a)), pixman_double_to_fixed(std::sin(a)));
    pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(w / 2.0), pixman_double_to_fixed(h / 2.0));
    pixman_image_set_transform(images.from, &t);
    pixman_image_set_filter(images.from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    MeasureFrames(state, FrameBytes(w, h), [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, images.from, nullptr, images.to, 0, 0, 0, 0, 0, 0, w, h);
    });
}
BENCHMARK(BM_PixmanRotate)->Args({1920, 1080})->Args({720, 576})->Unit(benchmark::kMillisecond);

} // namespace
