// The video effects on small synthetic frames, each against its formula or
// a plain operation written out here.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "audio/MixHooks.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "pictures/DibToolkit.h"
#include "video/VideoEffectGroups.h"
#include "video/VideoEffects.h"
#include "video/VideoListEntry.h"
#include "video/VideoObjects.h"
#include "listeners/ExportServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// A 24-bit picture that owns its memory. The tests fill it from a function of x and y, let an
// effect change it in place and read the result through At.
class Picture {
public:
    Picture(int w, int h, const std::function<COLORREF(int, int)>& pixel = nullptr) : dib(AllocDib(w, h, 24), &FreeDib)
    {
        // Cleared first, so a picture made without a pixel function is black.
        FillDibBytes(dib.get(), DibBits(dib.get()), 0, nullptr);
        for (int y = 0; pixel && y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF c = pixel(x, y);
                BYTE* p = At(x, y);
                // A COLORREF has red in its lowest byte while the picture stores blue first, so
                // index 0 is blue, 1 green and 2 red in all the tests.
                p[0] = static_cast<BYTE>(c >> 16), p[1] = static_cast<BYTE>(c >> 8), p[2] = static_cast<BYTE>(c);
            }
    }
    // Goes through the toolkit's row address, so tests need not deal with row padding or the order
    // of the rows in memory.
    BYTE* At(int x, int y) { return DibRowAddress(dib.get(), DibBits(dib.get()), y) + 3 * x; }
    BITMAPINFOHEADER* Header() { return dib.get(); }
    BYTE* Bits() { return DibBits(dib.get()); }
    int Width() const { return dib->biWidth; }
    int Height() const { return DibHeight(dib.get()); }

private:
    std::unique_ptr<BITMAPINFOHEADER, void (*)(BITMAPINFOHEADER*)> dib;
};

class VideoFxTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        builder = std::make_unique<ArrangementBuilder>(1);
        object = builder->Add(0, 0, 10000, MF_VIDEO);
        object->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
    }
    void TearDown() override
    {
        // Echo and motion detection remember earlier frames, and these must not reach into the
        // next test.
        ResetVideoFrameMemories();
        // The anti-flicker test installs this hook; left in place it would make later tests look
        // like exports.
        GetExportServices().IsExportRunning = nullptr;
        // The builder's objects go before the model underneath them is taken down.
        builder.reset();
        ModelFixture::TearDown();
    }
    void Effect(int32_t id, int32_t value)
    {
        // The effect stays active until it is switched off, so a test that tries several has to
        // clear each one or its results would add up. The value is stored raw, without conversion
        // from a display unit.
        SFXSetActive(object, id);
        object->ple_FXValues[id] = value;
    }
    // The effects of the object on the picture, with no level pass.
    void Run(Picture& p, BITMAPINFOHEADER* alphaHeader = nullptr, BYTE* alphaBits = nullptr, uint32_t alphaState = 0)
    {
        // The effects work in the picture's own memory, so a second Run on the same picture starts
        // from the first one's result.
        DoVideoFX24(p.Header(), p.Bits(), alphaHeader, alphaBits, nullptr, object, nullptr, 0, alphaState,
                    EMPTY_EFFECT_SET, FX_REQ_NO_LEVEL | FX_REQ_NO_TIMERS, SFX_HONOUR_SUPPRESSION);
    }
    std::unique_ptr<ArrangementBuilder> builder;
    PlayListEntry* object = nullptr;
};

Picture Ramp()
{
    // Pixel x has the grey level x, so after an effect the pixel at i shows directly what became
    // of the level i.
    return Picture(256, 1, [](int x, int) { return static_cast<COLORREF>(x) * 0x010101u; });
}

BYTE Clamp(double v) { return static_cast<BYTE>(std::clamp(std::lround(v), 0L, 255L)); }

TEST_F(VideoFxTest, BrightnessContrastAndGammaFollowTheirCurves)
{
    struct Case {
        int32_t id;
        int32_t value;
        std::function<BYTE(int)> expected;
    };
    // Contrast scales the distance from 128: at -16384 by a half, which turns 0 into 64, and at
    // 16384 by one and a half, which turns 0 into -64 and so into 0. The gamma case takes the
    // square root and lifts 64 to 128.
    const Case cases[] = {
        {RFX_BRIGHTNESS, 8192, [](int i) { return Clamp(i + 64); }},
        {RFX_BRIGHTNESS, -32768, [](int i) { return Clamp(i - 255); }},
        {RFX_CONTRAST, -16384, [](int i) { return Clamp(128 + (i - 128) * (256.0 - 128) / 256.0); }},
        {RFX_CONTRAST, 16384, [](int i) { return Clamp(128 + (i - 128) * (256.0 + 128) / 256.0); }},
        {FX_BRIGHT_GAMMA, 16384, [](int i) { return Clamp(255.0 * std::pow(i / 255.0, 0.5)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Effect(c.id, c.value);
        Picture p = Ramp();
        Run(p);
        for (int i = 0; i < 256; ++i) {
            // One channel is enough, as the ramp is grey and these curves treat the channels
            // alike.
            ASSERT_EQ(p.At(i, 0)[1], c.expected(i)) << i;
        }
        // Otherwise the next curve would be applied on top of this one.
        SFXSetPassive(object, c.id);
    }
}

TEST_F(VideoFxTest, WhiteBalanceTurnsThePickedReferenceGrey)
{
    // A picked blue-grey, as the pipette stores it (0x00BBGGRR): it comes
    // out neutral; the grey start value changes nothing.
    const COLORREF picked = RGB(96, 120, 180);
    for (const auto& [reference, neutral] : {std::pair{picked, true}, std::pair{COLORREF(0xF0F0F0), false}}) {
        Effect(FX_WHITE_BALANCE, static_cast<int32_t>(reference));
        Picture p(2, 1, [&](int, int) { return picked; });
        Run(p);
        const BYTE* out = p.At(0, 0);
        if (neutral) {
            // 132 is the mean of the picked colour's channels, (96 + 120 + 180) / 3.
            EXPECT_EQ(out[0], 132);
            EXPECT_EQ(out[1], 132);
            EXPECT_EQ(out[2], 132);
        } else {
            // The picture holds blue first, so the bytes are put back in the order that RGB
            // expects.
            EXPECT_EQ(RGB(out[2], out[1], out[0]), picked);
        }
    }
}

TEST_F(VideoFxTest, MirrorsAreThePlainFlips)
{
    // A fixed seed gives the same pixels in every run. The odd sizes include a middle column and a
    // middle row, which have to stay where they are.
    std::mt19937 random(7);
    Picture original(7, 5, [&](int, int) { return static_cast<COLORREF>(random() & 0xFFFFFF); });
    Picture across(7, 5, [&](int x, int y) {
        const BYTE* o = original.At(6 - x, y);
        return RGB(o[2], o[1], o[0]);
    });
    Picture upside(7, 5, [&](int x, int y) {
        const BYTE* o = original.At(x, 4 - y);
        return RGB(o[2], o[1], o[0]);
    });
    Picture copy(7, 5, [&](int x, int y) {
        const BYTE* o = original.At(x, y);
        return RGB(o[2], o[1], o[0]);
    });
    Effect(FX_MIRROR_HORIZ, 0);
    Run(copy);
    // Compares 7 x 3 = 21 bytes per row and leaves out the padding after them.
    for (int y = 0; y < 5; ++y)
        EXPECT_TRUE(std::equal(copy.At(0, y), copy.At(0, y) + 21, across.At(0, y)));
    // With the horizontal mirror still on, the second picture would be flipped both ways.
    SFXSetPassive(object, FX_MIRROR_HORIZ);
    Effect(FX_MIRROR_VERT, 0);
    Picture copy2(7, 5, [&](int x, int y) {
        const BYTE* o = original.At(x, y);
        return RGB(o[2], o[1], o[0]);
    });
    Run(copy2);
    for (int y = 0; y < 5; ++y)
        EXPECT_TRUE(std::equal(copy2.At(0, y), copy2.At(0, y) + 21, upside.At(0, y)));
}

TEST_F(VideoFxTest, TheBlurOfAnImpulseIsItsKernel)
{
    // The three values reach the kernel sizes 5, 7 and 3. For 17232 the sum is exactly 50000, so
    // the ring weight is 0 and the 7 x 7 kernel acts as an even 5 x 5 one.
    for (int32_t value : {0, 17232, -20000}) {
        SCOPED_TRACE(value);
        // A single white pixel far from the borders: even the widest kernel reaches 3 pixels, so
        // no edge handling comes into the result.
        Picture p(21, 21, [](int x, int y) { return x == 10 && y == 10 ? 0xFFFFFFu : 0u; });
        Effect(RFX_BLUR, value);
        Run(p);
        // The kernel written out: size s, ring weight c, inner weight d.
        const int32_t a = value + 32768, s = 2 * (a / 25000) + 3;
        const double c = (a % 25000) * 0.00004 / (s * s);
        // The ring has 4s - 4 pixels and the inside (s - 2) squared, and all weights add up to 1.
        // For the value 0, s is 5, c about 0.0124 and d about 0.0890, so the centre comes to about
        // 22.7.
        const double d = (1 - (4.0 * s - 4) * c) / ((s - 2.0) * (s - 2.0));
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x) {
                const int dx = std::abs(x - 10), dy = std::abs(y - 10), half = s / 2;
                const double weight = (dx > half || dy > half) ? 0 : (dx == half || dy == half) ? c : d;
                // The tolerance is half a level for the rounding to whole bytes and a little for
                // the arithmetic.
                ASSERT_NEAR(p.At(x, y)[0], 255 * weight, 0.51) << x << "," << y;
            }
    }
}

TEST_F(VideoFxTest, ColourQuantizeReducesTheColours)
{
    std::mt19937 random(3);
    Picture p(64, 64, [&](int, int) { return static_cast<COLORREF>(random() & 0xFFFFFF); });
    // Reads the picture as it is at the time of the call, so the same function counts before and
    // after the effect.
    auto count = [&] {
        std::set<COLORREF> seen;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                seen.insert(RGB(p.At(x, y)[2], p.At(x, y)[1], p.At(x, y)[0]));
        return seen.size();
    };
    const size_t before = count();
    Effect(FX_DIGITIZE2, 0);
    Run(p);
    EXPECT_LE(count(), 64u);
    EXPECT_LT(count(), before);
    SFXSetPassive(object, FX_DIGITIZE2);
    Effect(FX_DIGITIZE3, 0);
    // Neighbouring levels on both sides of the middle: 127 has to become 0 and 128 has to become
    // 255.
    Picture edge(2, 1, [](int x, int) { return x ? 0x808080u : 0x7F7F7Fu; });
    Run(edge);
    EXPECT_EQ(edge.At(0, 0)[0], 0);
    EXPECT_EQ(edge.At(1, 0)[0], 255);
}

TEST_F(VideoFxTest, FalseColoursRestoreThePictureAfterThreeTimes)
{
    // The three channels differ in every pixel, so a wrong exchange of channels could not go
    // unnoticed.
    Picture p(3, 1, [](int x, int) { return 0x102030u * (x + 1); });
    const std::vector<BYTE> before(p.Bits(), p.Bits() + 9);
    Effect(FX_FALSE_COL1, 0);
    // Each run works on the result of the one before, so the picture returns to its start after
    // the third.
    for (int i = 0; i < 3; ++i)
        Run(p);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), p.Bits()));
}

TEST_F(VideoFxTest, TheEchoTrailsOverThreeFrames)
{
    // At this value the weight of the new frame is almost the bare channel factor: about 0.9 for
    // blue, 0.7 for green and 0.2 for red, so red trails longest.
    Effect(FX_ECHO, 32767);
    const COLORREF inputs[3] = {0x204080, 0xC0C0C0, 0x000000};
    const double factor[3] = {0.9, 0.7, 0.2}; // blue, green, red
    double previous[3] = {0, 0, 0};
    for (int frame = 0; frame < 3; ++frame) {
        Picture p(4, 2, [&](int, int) { return inputs[frame]; });
        // The object is the same for all three pictures, and through it the effect finds the frame
        // it kept last time.
        Run(p);
        const BYTE in[3] = {static_cast<BYTE>(inputs[frame] >> 16), static_cast<BYTE>(inputs[frame] >> 8),
                            static_cast<BYTE>(inputs[frame])};
        for (int c = 0; c < 3; ++c) {
            double expected = in[c];
            if (frame > 0) {
                // In the second frame blue goes from 32 towards 192: 192 x 0.9 + 32 x 0.1 is just
                // below 176 and is cut to 175. The black third frame then leaves 175 standing.
                const double x = (32767 + 32767) / 65536.0 * factor[c];
                // Black input leaves the trail standing.
                expected = in[0] + in[1] + in[2] > 1 ? std::trunc(in[c] * x + previous[c] * (1 - x)) : previous[c];
            }
            EXPECT_EQ(p.At(2, 1)[c], expected) << "frame " << frame << " channel " << c;
            // Taken from the picture itself, because the effect goes on from the stored whole
            // number and not from the exact value.
            previous[c] = p.At(2, 1)[c];
        }
    }
}

TEST_F(VideoFxTest, KeyAlphaRampsBetweenItsThresholds)
{
    // For grey the measure is twice the level: 0x66 is 102 and gives 204, 0x73 is 115 and gives
    // 230, and white gives 510.
    Picture p(3, 1, [](int x, int) { return x == 0 ? 0x666666u : x == 1 ? 0xFFFFFFu : 0x737373u; });
    std::unique_ptr<BITMAPINFOHEADER, void (*)(BITMAPINFOHEADER*)> alpha(AllocDib(3, 1, 8), &FreeDib);
    const RECT all{0, 0, 3, 1};
    // Bright key at 50 % and 40 %: upper 255, lower 204.
    KeyAlphaRamp(alpha.get(), DibBits(alpha.get()), p.Header(), p.Bits(), all, KeyMeasureBright, 50, 40);
    const BYTE* a = DibBits(alpha.get());
    // Exactly on the lower threshold, which still counts as opaque.
    EXPECT_EQ(a[0], 255); // measure 204
    EXPECT_EQ(a[1], 0);   // measure 510
    EXPECT_GT(a[2], 0);   // measure 230
    EXPECT_LT(a[2], 255);
    // A plain object fills its rectangle and clears the rest.
    const RECT middle{1, 0, 2, 1};
    GenAlpha(alpha.get(), DibBits(alpha.get()), p.Header(), p.Bits(), nullptr, &middle);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 255);
    EXPECT_EQ(a[2], 0);
}

TEST_F(VideoFxTest, FadesAndBlendsFollowTheirFormulas)
{
    Picture p(2, 1, [](int, int) { return 0xFFFFFFu; });
    // 255 x 128 / 256 is 127.5. With the last argument true it is rounded to 128, with false it is
    // cut to 127.
    FadeDibPixels(p.Header(), p.Bits(), 128, true);
    EXPECT_EQ(p.At(0, 0)[0], 128);
    Picture q(2, 1, [](int, int) { return 0xFFFFFFu; });
    FadeDibPixels(q.Header(), q.Bits(), 128, false);
    EXPECT_EQ(q.At(0, 0)[0], 127);
    Picture r(2, 1, [](int, int) { return 0xFFFFFFu; });
    // 256 is full level and must give back white unchanged, even without rounding.
    FadeDibPixels(r.Header(), r.Bits(), 256, false);
    EXPECT_EQ(r.At(0, 0)[0], 255);
    FadeDibPixels(r.Header(), r.Bits(), 300, true);
    EXPECT_EQ(r.At(0, 0)[0], 255) << "no level above full";
    const std::unique_ptr<BITMAPINFOHEADER, void (*)(BITMAPINFOHEADER*)> rgba(AllocDib(2, 1, 32), &FreeDib);
    FillDibBytes(rgba.get(), DibBits(rgba.get()), 200, nullptr);
    FadeDibPixels(rgba.get(), DibBits(rgba.get()), 128, true);
    EXPECT_EQ(DibBits(rgba.get())[3], 200) << "32-bit pictures are left alone";
    std::vector<BYTE> saved(DibImageBytes(r.Header()), 55);
    BlendWithSavedFrame(r.Header(), r.Bits(), saved.data(), 16384);
    // The weight 16384 is half of 32768, so the result is the mean of the saved 55 and the present
    // 255, which is 155.
    EXPECT_EQ(r.At(1, 0)[2], (55 * 16384 + 255 * 16384) >> 15);
}

TEST_F(VideoFxTest, AntiFlickerRunsOnlyDuringExports)
{
    Effect(FX_ANTIFLIMMER, 0);
    Picture p(2, 2, [](int, int y) { return y ? 0xFFFFFFu : 0u; });
    // The run without an export has to leave the picture alone, since the second run starts from
    // the same pixels.
    Run(p);
    EXPECT_EQ(p.At(0, 0)[0], 0);
    GetExportServices().IsExportRunning = [] { return true; };
    Run(p);
    EXPECT_EQ(p.At(0, 0)[0], 126); // black moves towards white
    EXPECT_EQ(p.At(0, 1)[0], 127);
}

TEST_F(VideoFxTest, ABlendCurveAtItsMinimumLeavesThePictureAndTheEffectSet)
{
    Effect(RFX_BRIGHTNESS, 8192);
    RubberSetActive(object, RFX_BLEND);
    AddCurvePointById(object, RFX_BLEND, 0, -32767, 0, 0.0, false);
    // Checked first, so that the unchanged picture can be put down to a blend level of 0 and not
    // to a curve that was never read.
    EXPECT_EQ(GetBlendLevel(object, 0), 0);
    // Copied before the run, as the pass must leave the object's set of active effects as it found
    // it.
    const CEffFlags before = object->ple_FXActive;
    Picture p = Ramp();
    Run(p);
    // The brightness alone would make this pixel 164.
    EXPECT_EQ(p.At(100, 0)[0], 100);
    EXPECT_TRUE(object->ple_FXActive == before);
}

// The ends of the value mappings of the effects whose library call has a
// "nothing to do" value: the stored value, the ramp it runs over, and the
// grey level each ramp pixel becomes.
TEST_F(VideoFxTest, EffectValuesMapOntoTheirParametersAtTheEnds)
{
    const auto same = [](int i) { return i; };
    // Some of the figures traced: posterize puts 100 into step 1 and gives 85. Mosaic gives a
    // tile's mean, so 30 lies in the tile from 25 to 49 and becomes 37, while the short last tile
    // from 250 to 255 rounds up to 253. Seven dilate passes bring in the level seven pixels to the
    // right, seven erode passes the one seven to the left.
    struct Case {
        const char* name;
        int32_t id, value;
        std::function<int(int)> expected;
    } cases[] = {
        {"posterize at its least: one level, no call", RFX_POSTERIZE, -32768, same},
        {"posterize at its most: four levels", RFX_POSTERIZE, 32767, [](int i) { return i / 64 * 85; }},
        {"solarize at its least: no call", RFX_SOLARIZE, -32768, same},
        {"solarize at its most: all but black inverted", RFX_SOLARIZE, 32767, [](int i) { return i ? 255 - i : 0; }},
        {"mosaic at its least: tile size 0", RFX_MOSAIK, -32768, same},
        {"mosaic in the middle: tiles of 25", RFX_MOSAIK, 0, [](int i) { return i < 250 ? i / 25 * 25 + 12 : 253; }},
        {"dilate below its range: no pass", RFX_DILATE, -28673, same},
        {"dilate at 0: seven passes", RFX_DILATE, 0, [](int i) { return std::min(255, i + 7); }},
        {"erode at 0: seven passes", RFX_ERODE, 0, [](int i) { return std::max(0, i - 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the effect of the previous case, which would otherwise run along with this one.
        object->ple_FXActive = EMPTY_EFFECT_SET;
        Effect(c.id, c.value);
        Picture p = Ramp();
        Run(p);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(p.At(i, 0)[1], c.expected(i)) << i;
    }
}

// The selective blur mixes only neighbours that differ by less than its
// threshold: a flat picture, of any level and at any threshold and radius,
// and a hard edge stay as they are; a soft step is smoothed.
TEST_F(VideoFxTest, TheSelectiveBlurKeepsFlatAreasAndHardEdges)
{
    // The alpha plane goes through the plain blur only.
    for (const bool selective : {false, true}) {
        object->ple_FXActive = EMPTY_EFFECT_SET;
        Effect(RFX_BLUR, 0);
        // The threshold is 10 and the step in the plane is 6, so a selective blur of the plane
        // would soften it. That it stays at 100 shows that the plane is not touched in this mode.
        if (selective)
            Effect(FX_SEL_BLUR, -30000);
        Picture p(12, 9);
        const std::unique_ptr<BITMAPINFOHEADER, void (*)(BITMAPINFOHEADER*)> alpha(AllocDib(12, 9, 8), &FreeDib);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
                DibRowAddress(alpha.get(), DibBits(alpha.get()), y)[x] = x < 6 ? 100 : 106;
        Run(p, alpha.get(), DibBits(alpha.get()));
        // Column 5 borders on the step. The plain blur mixes in some of the 106 and moves it away
        // from 100; with the selective blur it has to stay.
        EXPECT_EQ(DibRowAddress(alpha.get(), DibBits(alpha.get()), 4)[5] == 100, selective) << selective;
    }
    object->ple_FXActive = EMPTY_EFFECT_SET;
    const struct {
        int32_t blur, threshold; // radius 2 and threshold 10; radius 4 and threshold 255
        uint32_t low, high;
    } cases[] = {{0, -30000, 100, 100}, {0, -30000, 255, 255}, {32767, 32767, 255, 255},
                 {32767, 32767, 1, 1},  {0, -30000, 100, 200}, {0, -30000, 100, 106}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blur << " " << c.low << ".." << c.high);
        // Both effects have to be active: one value sets the radius and the other the threshold.
        Effect(RFX_BLUR, c.blur);
        Effect(FX_SEL_BLUR, c.threshold);
        Picture p(12, 9, [&](int x, int) { return (x < 6 ? c.low : c.high) * 0x010101u; });
        Run(p);
        // Picks out the one soft step. In the other cases the difference is 0, or 100 against a
        // threshold of 10, and no pixel of the row may change.
        if (c.high - c.low == 6) {
            EXPECT_GT(p.At(5, 4)[0], c.low);
            EXPECT_LT(p.At(6, 4)[0], c.high);
        } else {
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(p.At(x, 4)[0], x < 6 ? c.low : c.high) << x;
        }
    }
}

// The colour pass's mask keeps the unprocessed picture where the object's
// table selects the colour (0) and lets the processed one show elsewhere;
// without another colour effect that is the grey column pattern.
TEST_F(VideoFxTest, TheColourMaskKeepsTheSelectedColoursUnprocessed)
{
    // Three tables of 256 entries, one per channel. 0 marks a selected value, so the levels from
    // 128 upwards are the selected ones here.
    std::vector<uint8_t> table(768, 0);
    for (int third = 0; third < 3; ++third) // channel values below 128 are not selected
        std::fill_n(table.begin() + 256 * third, 128, uint8_t{255});
    object->ple_ColorTable = table.data();
    Effect(RFX_COLOR_MASK, 0);
    for (const bool brightened : {false, true}) {
        SCOPED_TRACE(brightened);
        if (brightened)
            Effect(RFX_BRIGHTNESS, 8192);
        Picture p = Ramp();
        DoColorPass(FxFrame{p.Header(), p.Bits(), nullptr, nullptr},
                    FxCall{object, nullptr, 0, EMPTY_EFFECT_SET, FX_REQ_NO_TIMERS, SFX_HONOUR_SUPPRESSION});
        for (int i = 0; i < 256; ++i) {
            // Level 100 is not selected: it turns into 164 when brightened, and into the pattern's
            // 150 for column 100 when not. Level 200 is selected and stays 200 both times.
            const int processed = brightened ? std::min(255, i + 64) : (i % 3 == 0 ? 100 : i % 3 == 1 ? 150 : 200);
            ASSERT_EQ(p.At(i, 0)[0], i < 128 ? processed : i) << i;
        }
    }
    // The object only borrows the table, which is destroyed at the end of the test and before the
    // object.
    object->ple_ColorTable = nullptr;
}

// Motion detection compares each frame with the object's previous one.
// From a threshold of 160 the difference is shown directly, so a still
// picture turns black at once; below it the difference accumulates and
// fades by the threshold each frame.
TEST_F(VideoFxTest, MotionDetectionShowsTheDifferenceDirectlyOrLetsItFade)
{
    const struct {
        // The two stored values are neighbours, so the cases lie directly on both sides of the
        // change from one method to the other.
        int32_t value;         // threshold 160, and 159
        std::vector<bool> lit; // frames 1 to 4 of a still grey picture
    } cases[] = {{15232, {true, false, false, false}}, {15231, {true, true, true, false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Forgets the pictures of the previous case, so that the first frame again has nothing
        // earlier to compare with.
        ResetVideoFrameMemories();
        Effect(FX_MOTIONDETECT, c.value);
        for (size_t frame = 0; frame < c.lit.size(); ++frame) {
            Picture p(4, 2, [](int, int) { return 0xC8C8C8u; });
            Run(p);
            const BYTE* px = p.At(1, 1);
            // Any channel above 0 counts as lit, as the test is about when the trail ends and not
            // about its exact level.
            EXPECT_EQ(px[0] + px[1] + px[2] > 0, c.lit[frame]) << "frame " << frame + 1;
        }
    }
}

TEST_F(VideoFxTest, AnRGBShiftOfEqualAmountsChangesNothing)
{
    for (int32_t id : {RFX_RED, RFX_GREEN, RFX_BLUE})
        Effect(id, 12000);
    Picture p = Ramp();
    Run(p);
    EXPECT_EQ(p.At(77, 0)[2], 77);
    // With blue off the shifts are no longer equal. Blue changes although its own effect is off,
    // because centring and luminance correction act on all three channels.
    SFXSetPassive(object, RFX_BLUE);
    Run(p);
    EXPECT_NE(p.At(77, 0)[0], 77);
}

// Coloured pixels, since a shift of equal amounts on all channels is none:
// the shifts are centred between the largest and the smallest, then the
// luminance is kept by correcting red and blue and solving for green, or by
// scaling every channel.
TEST_F(VideoFxTest, AnRGBShiftIsCentredAndKeepsTheLuminance)
{
    struct Rgb {
        int r, g, b;
        bool operator==(const Rgb&) const = default;
    };
    // Two coloured pixels and black. Black tells the methods apart: scaling leaves it black, while
    // the correcting method can leave some red in it, such as 39 for red alone.
    const std::vector<Rgb> pixels{{40, 120, 200}, {220, 60, 30}, {0, 0, 0}};
    const struct {
        const char* name;
        int32_t red, green; // blue stays off
        bool scale;
        // The luminance can be checked with the usual weights 0.299, 0.587 and 0.114: the first
        // pixel has about 105 before, and after red alone (93, 99, 163) still about 104.5. The
        // rest is rounding.
        std::vector<Rgb> expected;
    } rows[] = {
        {"red alone", 16384, 0, false, {{93, 99, 163}, {233, 52, 29}, {39, 0, 0}}},
        {"red alone, scaled", 16384, 0, true, {{92, 100, 167}, {240, 49, 24}, {0, 0, 0}}},
        {"red up, green down", 16384, -8192, false, {{115, 84, 184}, {240, 48, 35}, {59, 0, 0}}},
        {"red up, green down, scaled", 16384, -8192, true, {{115, 84, 188}, {252, 43, 28}, {0, 0, 0}}},
        {"red and green up", 16384, 16384, false, {{61, 122, 131}, {201, 74, 0}, {7, 0, 0}}},
        {"red and green up, scaled", 16384, 16384, true, {{69, 120, 126}, {181, 81, 18}, {0, 0, 0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        object->ple_FXActive = EMPTY_EFFECT_SET;
        Effect(RFX_RED, row.red);
        // A shift of 0 stands for an effect that is off, so it is not switched on at all.
        if (row.green)
            Effect(RFX_GREEN, row.green);
        // Written in every row, with 0 as well, so that the scaling of the row before does not
        // stay on.
        object->ple_VideoFXFlags[1] = row.scale ? 0x2000 : 0;
        Picture p(static_cast<int>(pixels.size()), 1,
                  [&](int x, int) { return RGB(pixels[x].r, pixels[x].g, pixels[x].b); });
        Run(p);
        for (size_t x = 0; x < pixels.size(); ++x) {
            const BYTE* q = p.At(static_cast<int>(x), 0);
            EXPECT_EQ((Rgb{q[2], q[1], q[0]}), row.expected[x]) << "pixel " << x;
        }
    }
}

} // namespace
