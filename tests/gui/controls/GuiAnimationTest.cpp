// The button picture animations: the fade-and-pulse curve on the manual
// clock, the fade-out and restart, the mix, the colour effects against
// python's colorsys, the fisheye and the blit modes.
#include "gui/controls/GuiAnimation.h"
#include "platform/user/Timer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

using namespace tev::test;

namespace {

// A 24-bit bottom-up picture with its animation buffers.
struct Picture {
    Picture(int w, int h) : width(w), height(h), pixels(Bytes()), effect(Bytes()), copy(Bytes()) {}
    size_t Bytes() const { return static_cast<size_t>(((24 * width + 31) / 32) * 4) * height; }
    BYTE* At(int x, int y) { return pixels.data() + static_cast<size_t>(y) * ((24 * width + 31) / 32) * 4 + 3 * x; }
    void Start(CGUIAnimation& a, int p1 = 0, int p2 = 0)
    {
        a.Start(pixels.data(), effect.data(), copy.data(), width, height, 500, p1, p2, 24);
    }
    int width, height;
    std::vector<BYTE> pixels, effect, copy;
};

struct AnimationClock : ::testing::Test {
    void SetUp() override { UseManualUserClock(100000); }
    void TearDown() override { UseRealUserClock(); }
};

TEST_F(AnimationClock, FadesInThenPulsesBetweenFullAndTheFloor)
{
    Picture p(4, 2);
    CFCAnimation a;
    p.Start(a);
    const std::pair<unsigned, int> curve[] = {{0, 0}, {250, 127}, {500, 255}, {1000, 180}, {1500, 255}};
    unsigned now = 0;
    for (auto [t, value] : curve) {
        AdvanceUserClock(t - now);
        now = t;
        EXPECT_EQ(a.GetValue(), value) << t;
    }
}

TEST_F(AnimationClock, FadeOutEndsAndARestartDuringItFadesInAgain)
{
    Picture p(4, 2);
    CFCAnimation a;
    p.Start(a);
    AdvanceUserClock(500 + 367); // on the falling pulse: 255 - 75 x 367 / 500 = 200
    ASSERT_EQ(a.GetValue(), 200);
    a.Stop();
    AdvanceUserClock(392);
    EXPECT_FALSE(a.OnTimer());
    AdvanceUserClock(1);
    EXPECT_TRUE(a.OnTimer()) << "200 - 393 x 255 / 500 reaches 0";

    p.Start(a);
    AdvanceUserClock(600);
    a.Stop();
    std::vector<BYTE> before = p.copy;
    p.Start(a); // during the fade-out: only marks a restart
    EXPECT_EQ(p.copy, before);
    AdvanceUserClock(600);
    EXPECT_FALSE(a.OnTimer()) << "the fade-out finished and the animation starts over";
    EXPECT_FALSE(a.IsFadingOut());
    EXPECT_EQ(a.GetValue(), 0);
}

TEST_F(AnimationClock, HalfStrengthMixIsThePixelAverage)
{
    Picture p(5, 3);
    for (size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = static_cast<BYTE>(i * 37);
    CFCAnimation a; // the effect rotates the channels of each pixel
    p.Start(a);
    a.Step(128, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = static_cast<size_t>(y) * 16 + 3 * x + c;
                const int source = p.copy[i], effect = p.effect[i];
                EXPECT_NEAR(p.pixels[i], (source + effect) / 2, 2) << x << "," << y << "," << c;
            }
    EXPECT_EQ(p.effect[0], p.copy[2]) << "blue takes red";
}

TEST(GuiAnimation, ColourShiftsMatchColorsys)
{
    const BYTE colours[][3] = {{20, 40, 200}, {200, 10, 10}, {10, 200, 30}, {128, 128, 128},
                               {250, 240, 5}, {0, 0, 0},     {33, 99, 180}, {255, 255, 255}};
    struct Case {
        std::unique_ptr<CGUIAnimation> animation;
        int hue, light, sat; // the shifts the reference applies
    };
    Case cases[] = {{std::make_unique<CHueSatAnimation>(), -30, 0, -20},
                    {std::make_unique<CLightSatAnimation>(), 0, -20, 30},
                    {std::make_unique<CLightHueAnimation>(), -30, 100, 0}};
    for (Case& c : cases) {
        Picture p(4, 2);
        std::ostringstream args;
        for (int i = 0; i < 8; ++i) {
            BYTE* px = p.At(i % 4, i / 4);
            std::copy(colours[i], colours[i] + 3, px);
            char hex[8];
            std::snprintf(hex, sizeof(hex), "%02x%02x%02x", px[0], px[1], px[2]);
            args << hex << (i < 7 ? " " : "");
        }
        p.Start(*c.animation); // parameters 0, 0: the defaults
        std::vector<std::string> argv{std::to_string(c.hue), std::to_string(c.light), std::to_string(c.sat)};
        std::istringstream split(args.str());
        for (std::string s; split >> s;)
            argv.push_back(s);
        CommandResult r = RunPythonScript("gui/controls/hls_shift.py", argv);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::istringstream expected(r.output);
        for (int i = 0; i < 8; ++i) {
            std::string hex;
            expected >> hex;
            const BYTE* e = p.effect.data() + static_cast<size_t>(i / 4) * 12 + 3 * (i % 4);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(e[ch], std::stoi(hex.substr(2 * ch, 2), nullptr, 16), 2) << "pixel " << i << " ch " << ch;
        }
    }
}

TEST(GuiAnimation, HueWrapsIntoItsRange)
{
    // A pixel of hue 10 (of 0..179), shifted by -30: 175, not negative.
    std::vector<BYTE> hls{10, 128, 200, 0}, rgb(4);
    ConvertHlsToRgb({hls.data(), 1, 1, 24}, {rgb.data(), 1, 1, 24});
    Picture p(1, 1);
    p.pixels = rgb;
    CHueSatAnimation a;
    p.Start(a, -30, 1);
    std::vector<BYTE> shifted(p.effect);
    ConvertRgbToHls({shifted.data(), 1, 1, 24}, {shifted.data(), 1, 1, 24});
    EXPECT_NEAR(shifted[0], 175, 1);
}

TEST(GuiAnimation, FisheyeIsSymmetricKeepsItsCornersAndStrengthZeroChangesNothing)
{
    CZQ_IplFisheyeMaps lens;
    lens.EnsureMaps(20, 10, 2);
    float sx = 0, sy = 0, mx = 0, my = 0;
    lens.MapPoint(0, 0, &sx, &sy);
    EXPECT_NEAR(sx, 0, 1e-3);
    EXPECT_NEAR(sy, 0, 1e-3);
    for (int y = 0; y <= 10; y += 2)
        for (int x = 0; x <= 20; ++x) {
            lens.MapPoint(x, y, &sx, &sy);
            lens.MapPoint(20 - x, 10 - y, &mx, &my);
            EXPECT_NEAR(sx + mx, 20, 1e-3) << x << "," << y;
            EXPECT_NEAR(sy + my, 10, 1e-3) << x << "," << y;
        }
    lens.MapPoint(12, 5, &sx, &sy);
    EXPECT_LT(sx, 12) << "the middle is magnified: a point shows a source nearer the centre";
    EXPECT_GT(sx, 10);

    Picture p(21, 11);
    for (size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = static_cast<BYTE>(i * 7);
    CFisheyeAnimation a;
    p.Start(a);
    EXPECT_NE(p.effect, p.copy) << "the lens moves pixels";
    CZQ_IplFisheyeMaps identity;
    identity.EnsureMaps(21, 11, 0);
    std::vector<BYTE> out(p.copy.size());
    identity.Remap({p.copy.data(), 21, 11, 24}, {out.data(), 21, 11, 24});
    for (int y = 0; y < 11; ++y)
        EXPECT_TRUE(std::equal(out.begin() + y * 64, out.begin() + y * 64 + 63, p.copy.begin() + y * 64)) << y;
}

TEST_F(AnimationClock, BlitModesHoldPulseOrFinish)
{
    Picture p(4, 2);
    CBlitAnimation finishing;
    p.Start(finishing, 2, 0);
    std::vector<BYTE> before = p.pixels;
    EXPECT_TRUE(finishing.OnTimer()) << "mode 2 finishes at its first step";
    EXPECT_EQ(p.pixels, before);

    CBlitAnimation holding;
    p.Start(holding, 0, 0);
    AdvanceUserClock(1000);
    EXPECT_FALSE(holding.OnTimer());
    EXPECT_TRUE(holding.IsAtFullStrength()) << "mode 0 holds full strength after the fade-in";
}

} // namespace
