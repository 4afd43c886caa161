// A button's picture animations: the step timer's id, the interval floor,
// the attention animation pausing under the mouse, and the picture's
// pixels restored exactly when an animation stops.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/UniButton.h"
#include "gui/core/GuiLibrary.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

constexpr int kAnimationX = 700, kAnimationY = 500;

struct ButtonAnimation : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(800000);
        wasOn = EnableGuiAnimations(true);
        face = MakeStrip(40, 20, {RGB(200, 40, 40), RGB(40, 40, 200)});
        pressed = MakeStrip(40, 20, {RGB(10, 200, 10)});
    }
    void TearDown() override
    {
        for (auto& b : buttons)
            if (b->GetSafeHwnd())
                b->DestroyWindow();
        PumpMessages();
        EnableGuiAnimations(wasOn);
        UseRealUserClock();
    }
    CZQ_UniButton* Make(UINT id, int kind, int interval)
    {
        tagsZQBDescription d;
        d.options = ZQB_OPT_CREATE | ZQB_OPT_INIT | ZQB_OPT_SETANIMATION;
        d.style = WS_CHILD | WS_VISIBLE;
        d.windowRect = {10, 10, 50, 30};
        d.standardDib = face.get();
        d.pressedDib = pressed.get();
        d.placement = {0, 0, 40, 20};
        d.animationType[0] = kind;
        d.animationType[1] = interval;
        auto& b = buttons.emplace_back(std::make_unique<CZQ_UniButton>());
        EXPECT_TRUE(b->Setup(&parent, id, &d));
        PumpMessages();
        return b.get();
    }
    std::vector<BYTE> Pixels(const CZQ_DIB* dib)
    {
        return {dib->GetBits(), dib->GetBits() + static_cast<size_t>(dib->GetStride()) * dib->GetHeight()};
    }
    RecordingParent parent{kAnimationX, kAnimationY, 100, 60};
    std::unique_ptr<CZQ_DIB> face, pressed;
    std::vector<std::unique_ptr<CZQ_UniButton>> buttons;
    bool wasOn = false;
};

TEST_F(ButtonAnimation, AttentionAnimationChangesThePictureAndStoppingRestoresIt)
{
    CZQ_UniButton* b = Make(5, 1, 9); // colour rotation; an interval below 10 becomes 500
    EXPECT_EQ(b->AnimationTimerId(), 1u);
    CZQ_DIB* standard = b->GetStatePicture(ZQB_DIB_STANDARD);
    const std::vector<BYTE> before = Pixels(standard);
    ASSERT_TRUE(b->StartGuiAnimation(true));
    EXPECT_FALSE(b->StartGuiAnimation(true)) << "already running";
    AdvanceClock(250, 25);
    EXPECT_NE(Pixels(standard), before) << "half way into the fade";
    AdvanceClock(250, 25);
    const BYTE* p = standard->GetRowAddress(5);
    EXPECT_NEAR(p[0], 200, 40) << "near full strength the red face shows blue: (b, g, r) became (r, b, g)";
    ASSERT_TRUE(b->StopGuiAnimation());
    EXPECT_FALSE(b->IsAnimationRunning());
    EXPECT_EQ(Pixels(standard), before) << "the pixels are restored exactly";
}

TEST_F(ButtonAnimation, HoverPausesTheAttentionAnimationUntilTheMouseLeaves)
{
    CZQ_UniButton* b = Make(1, 1, 200);
    EXPECT_EQ(b->AnimationTimerId(), 2u) << "command id 1 animates on timer 2";
    const std::vector<BYTE> before = Pixels(b->GetStatePicture(ZQB_DIB_STANDARD));
    ASSERT_TRUE(b->StartGuiAnimation(true));
    AdvanceClock(100, 25);
    InjectMouseMove(kAnimationX + 30, kAnimationY + 20);
    PumpMessages();
    EXPECT_FALSE(b->IsAnimationRunning()) << "paused under the mouse";
    EXPECT_EQ(Pixels(b->GetStatePicture(ZQB_DIB_STANDARD)), before);
    b->OnMouseLeft();
    EXPECT_TRUE(b->IsAnimationRunning()) << "starts again when the mouse has left";
    EnableGuiAnimations(false);
    EXPECT_FALSE(b->StartGuiAnimation(true));
}

} // namespace
