// The interfaces effects offer to their windows: the client registry, the
// ready/idle handshake of the display data during local play, the stereo
// effects' drawn display, a release deferred while a window holds the
// effect, and the dialog sliders' parameter mapping.
#include "audiofx/AFXInterface.h"
#include "audiofx/AudioEffect.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/StereoEffects.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kPlayRate = 48000;

CAudioEffect* MakeEffect(int32_t type)
{
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(kPlayRate);
    return CreateAudioEffect(type, &playSpec, 0, nullptr);
}

void StartLocalPlay(CAudioEffect* e)
{
    e->SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
    e->SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(kPlayRate);
    playSpec.words[0] = PLAY_MODE_SYNCHRON;
    ASSERT_EQ(e->GlobalPlayStart(&playSpec), 0);
    ASSERT_EQ(e->LocalPlayStart(0), 0);
}

TEST(AFXInterface, ClientsHoldTheInterfaceInTheRegistry)
{
    CAudioEffect* e = MakeEffect(171);
    CAFXInterface* got = nullptr;
    EXPECT_EQ(e->RequestInterface(6, nullptr), -3);
    ASSERT_EQ(e->RequestInterface(6, &got), 0); // 6: the highest bit, the graphic context
    EXPECT_EQ(got, e);
    EXPECT_EQ(e->GetKindsHeld(), AFX_INTERFACE_GRAPHIC_CONTEXT);
    ASSERT_EQ(e->RequestInterface(8, &got), 0); // no known bit: every kind
    EXPECT_EQ(e->GetKindsHeld(), 7u);
    EXPECT_EQ(e->GetInterfaceRefCount(), 2);
    EXPECT_EQ(e->ReleaseInterface(), 0);
    EXPECT_TRUE(CAFXInterface::IsRegistered(e));
    EXPECT_EQ(e->ReleaseInterface(), 0);
    EXPECT_FALSE(CAFXInterface::IsRegistered(e));
    EXPECT_EQ(e->GetKindsHeld(), 7u); // kinds stay
    EXPECT_EQ(e->ReleaseInterface(), -2);
    EXPECT_EQ(e->Release(), 0);
}

TEST(AFXInterface, ContextDataAreReadyOnlyWhileHeldAndPlaying)
{
    CAFXGraphicContextInterface gc;
    ASSERT_EQ(gc.SetContextData(7, 3, 64), 0);
    ASSERT_EQ(gc.SetContextData(8, 0, 0), 0); // no buffer
    gc.SetAllContextDataReady();
    EXPECT_FALSE(gc.IsContextDataReady(7)); // no client yet
    EXPECT_EQ(gc.GetContextDataBuffer(7, nullptr), nullptr);

    CAFXInterface* got = nullptr;
    ASSERT_EQ(gc.RegisterInterface(4, &got), 0);
    gc.SetAllContextDataReady();
    EXPECT_TRUE(gc.IsContextDataReady(7));
    EXPECT_FALSE(gc.IsContextDataReady(8));
    int32_t size = 0;
    void* block = gc.GetContextDataBuffer(7, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 64);
    EXPECT_EQ(gc.GetContextDataBuffer(7, nullptr), block); // kept
    EXPECT_EQ(gc.GetContextDataBuffer(99, nullptr), nullptr);

    // Replacing the datum: flag bit 1 dropped beside bit 0, a fresh idle buffer,
    // the other data untouched.
    ASSERT_EQ(gc.SetContextData(9, 0, 16), 0);
    void* other = gc.GetContextDataBuffer(9, nullptr);
    gc.SetAllContextDataReady();
    ASSERT_EQ(gc.SetContextData(7, 3, 32), 0);
    EXPECT_FALSE(gc.IsContextDataReady(7));
    EXPECT_EQ(gc.PeekBuffer(1, &size), nullptr); // the new entry, after the kept one, not allocated yet
    EXPECT_EQ(size, 32);
    EXPECT_TRUE(gc.IsContextDataReady(9));
    EXPECT_EQ(gc.GetContextDataBuffer(9, nullptr), other);
    EXPECT_EQ(gc.GetContextDataCount(), 3);
    gc.SetAllContextDataIdle();
    EXPECT_FALSE(gc.IsContextDataReady(9));
    gc.RemoveContextData(9);
    EXPECT_EQ(gc.GetContextDataCount(), 2);
    EXPECT_EQ(gc.RemoveBuffer(5), -2);
    EXPECT_EQ(gc.ReleaseInterface(), 0);
}

TEST(AFXInterface, StereoDisplayIsFilledDuringLocalPlayAndDrawn)
{
    CAudioEffect* e = MakeEffect(171);
    e->SetParameterValueById(CEnhancer::kWidth, 2.0f);
    CAFXInterface* got = nullptr;
    ASSERT_EQ(e->RequestInterface(4, &got), 0);
    EXPECT_FALSE(e->IsContextDataReady(CStereoDisplayEffect::kPeaks)); // not playing yet
    StartLocalPlay(e);
    ASSERT_TRUE(e->IsContextDataReady(CStereoDisplayEffect::kPeaks));

    // Left 0.5, right 0.1: mid 0.3, side 0.2 widened to 0.4 -> out 0.7 / -0.1.
    std::vector<float> block(256);
    for (size_t i = 0; i < block.size(); i += 2) {
        block[i] = 0.5f;
        block[i + 1] = 0.1f;
    }
    ASSERT_GE(e->DoEffect(block.data(), static_cast<int32_t>(block.size() * 4), -1), 0);
    const auto* peaks = static_cast<const float*>(e->GetContextDataBuffer(CStereoDisplayEffect::kPeaks, nullptr));
    ASSERT_NE(peaks, nullptr);
    EXPECT_NEAR(peaks[0], 0.7f, 1e-6);
    EXPECT_NEAR(peaks[1], 0.1f, 1e-6);
    EXPECT_NEAR(peaks[2], 0.3f, 1e-6);
    EXPECT_NEAR(peaks[3], 0.4f, 1e-6);

    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 40, -100, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, target);
    EXPECT_EQ(e->DrawGraphicContext(CStereoDisplayEffect::kPeaks, nullptr, 0, 0, 40, 100, 0), -21);
    ASSERT_EQ(e->DrawGraphicContext(CStereoDisplayEffect::kPeaks, dc, 0, 0, 40, 100, 0), 0);
    const COLORREF bar = RGB(0, 200, 0), black = RGB(0, 0, 0);
    // Each bar 10 pixels wide, as high as its peak: 70, 10, 30 and 40 of 100 rows.
    const int heights[4] = {70, 10, 30, 40};
    for (int i = 0; i < 4; ++i) {
        const int x = 10 * i + 5;
        EXPECT_EQ(GetPixel(dc, x, 99 - heights[i] + 1), bar) << "bar " << i;
        EXPECT_EQ(GetPixel(dc, x, 99 - heights[i] - 1), black) << "above bar " << i;
    }
    EXPECT_EQ(GetPixel(dc, 10, 99), black); // the gap between the bars
    EXPECT_EQ(e->DrawGraphicContext(12345, dc, 0, 0, 40, 100, 0), -2);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);

    e->LocalPlayStop();
    EXPECT_FALSE(e->IsContextDataReady(CStereoDisplayEffect::kPeaks));
    e->GlobalPlayStop();
    EXPECT_EQ(e->ReleaseInterface(), 0);
    EXPECT_EQ(e->Release(), 0);
}

// An effect released while a window still holds it stays until the window lets go.
TEST(AFXInterface, ReleaseWaitsForTheLastWindow)
{
    struct Watched : CAudioEffect {
        explicit Watched(bool* gone) : CAudioEffect(0, AFX_PROPERTY_SUPPORT_SYNCHRON, nullptr), gone_(gone) {}
        ~Watched() override { *gone_ = true; }
        bool* gone_;
    };
    bool gone = false;
    auto* e = new Watched(&gone);
    CAFXInterface* got = nullptr;
    ASSERT_EQ(e->RequestInterface(4, &got), 0);
    EXPECT_EQ(e->Release(), 0);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(e->IsReleasePending());
    EXPECT_EQ(e->ReleaseInterface(), 0);
    EXPECT_TRUE(gone);
}

TEST(AFXSlider, PositionsMapOntoTheParameterRange)
{
    CAudioEffect plain(0, AFX_PROPERTY_SUPPORT_SYNCHRON, nullptr);
    plain.SetEffectType(60);
    plain.AddParameter(2, "Drive", 0.0f, 10.0f, 2.5f);
    CAudioEffect declipper(0, AFX_PROPERTY_SUPPORT_SYNCHRON, nullptr);
    declipper.SetEffectType(193);
    declipper.AddParameter(2, "Threshold", 0.0f, 10.0f, 2.5f);
    declipper.AddParameter(3, "Other", 0.0f, 10.0f, 2.5f);

    struct Case {
        CAudioEffect* effect;
        int32_t id, position;
        float value;
    };
    for (const Case& c :
         {Case{&plain, 2, 120, 5.0f}, Case{&plain, 2, 60, 2.5f}, Case{&plain, 2, 240, 10.0f},
          Case{&declipper, 2, 120, 5.0f}, Case{&declipper, 2, 60, 7.5f}, Case{&declipper, 3, 60, 2.5f}}) {
        SetParameterFromSlider(c.effect, c.id, c.position, true, true);
        EXPECT_NEAR(c.effect->GetParameterValueById(c.id), c.value, 1e-5) << c.id << " at " << c.position;
        char name[32] = "";
        EXPECT_EQ(GetSliderPosition(c.effect, c.id, name, sizeof name), c.position);
        EXPECT_STREQ(name, c.effect->GetParameterNameById(c.id));
    }
    EXPECT_EQ(GetDefaultSliderPosition(&plain, 2), 60);
    EXPECT_EQ(GetDefaultSliderPosition(&declipper, 2), 180);
    EXPECT_EQ(GetDefaultSliderPosition(&plain, 9), -1);
    EXPECT_EQ(GetSliderPosition(nullptr, 2, nullptr, 0), -1);

    // A value outside the range is pulled back to its end.
    plain.SetParameterValueById(2, 12.0f, false, false);
    EXPECT_EQ(GetSliderPosition(&plain, 2, nullptr, 0), 240);
    EXPECT_EQ(plain.GetParameterValueById(2), 10.0f);
    plain.SetParameterValueById(2, -3.0f, false, false);
    EXPECT_EQ(GetSliderPosition(&plain, 2, nullptr, 0), 0);
    EXPECT_EQ(plain.GetParameterValueById(2), 0.0f);

    // The no-effect type and unknown parameters are left alone.
    CAudioEffect none(0, AFX_PROPERTY_SUPPORT_SYNCHRON, nullptr);
    none.AddParameter(2, "Level", 0.0f, 10.0f, 1.0f);
    SetParameterFromSlider(&none, 2, 240, true, true);
    EXPECT_EQ(none.GetParameterValueById(2), 1.0f);
}

} // namespace
