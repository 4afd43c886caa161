// The sharpen page: one focus slider for sharpening and blurring, the
// selective "Applica a:" mapping with its bend at 40, and the edits.
#include "EffectAreaFixture.h"

#include "effectpages/SharpenPage.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "ResourceIds.h"
#include "views/RangeCursor.h"

#include <gtest/gtest.h>

namespace {

// The tests move the page's real slider and read the result in two places: in the effects stored
// in the object and in the values the page derives from them again.
class SharpenPageTest : public EffectAreaFixture {
protected:
    void SetUp() override
    {
        EffectAreaFixture::SetUp();
        // The object is selected before the page is added, so the page starts with it; the check
        // of GetPageObject below depends on that.
        object->ple_Flags |= PLE_SELECTED;
        // The page is created by its template name. The cast gives null if that name leads to
        // another page class, and the setup stops there.
        page = dynamic_cast<CEasyFxSharpenPage*>(pages->Add(EXPLORER_TAB_EFFECTS, "IDC_DIALOG_SM_SHARPEN_SUB_PAGE"));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetPageObject(), object);
        ASSERT_NE(page->GetFocusFader().m_hWnd, nullptr);
    }
    // The tests rely on this call acting like a user's move: the page has updated the effects by
    // the time it returns.
    void MoveFocus(long position) { page->GetFocusFader().SetPos(position, FALSE, TRUE); }
    bool Shown(int id) { return page->GetDlgItem(id)->IsWindowVisible(); }
    CEasyFxSharpenPage* page = nullptr;
};

TEST_F(SharpenPageTest, AFreshObjectIsNeitherSharpenedNorBlurred)
{
    EXPECT_EQ(page->GetFocusValue(), 50);
    EXPECT_EQ(page->GetApplyValue(), 0);
    EXPECT_EQ(page->GetFocusEdit().GetIntValue(), 50);
    for (int label : {IDC_EASYFX_SHA_BLUR_LEFT, IDC_EASYFX_SHA_BLUR_RIGHT, IDC_EASYFX_SHA_SHARPEN_LEFT,
                      IDC_EASYFX_SHA_SHARPEN_RIGHT})
        EXPECT_FALSE(Shown(label)) << label;
}

TEST_F(SharpenPageTest, TheFocusSliderChoosesSharpeningOrBlurring)
{
    // Above 50 the object is sharpened, below it blurred, and at exactly 50 neither is active. All
    // cases run on one object, so going from 80 to 20 must also switch sharpening off.
    const struct {
        long focus;
        bool sharpen;
        bool blur;
    } cases[] = {{80, true, false}, {20, false, true}, {50, false, false}, {100, true, false}, {0, false, true}};
    for (const auto& c : cases) {
        MoveFocus(c.focus);
        EXPECT_EQ(SFXIsActive(object, RFX_SHARPEN), c.sharpen) << c.focus;
        EXPECT_EQ(SFXIsActive(object, RFX_BLUR), c.blur) << c.focus;
        // What was written reads back unchanged.
        EXPECT_EQ(page->GetFocusValue(), c.focus);
        EXPECT_EQ(page->GetFocusFader().GetPos(), c.focus);
    }
    MoveFocus(80);
    EXPECT_TRUE(Shown(IDC_EASYFX_SHA_SHARPEN_RIGHT));
    EXPECT_FALSE(Shown(IDC_EASYFX_SHA_BLUR_LEFT));
    MoveFocus(20);
    EXPECT_TRUE(Shown(IDC_EASYFX_SHA_BLUR_LEFT));
    EXPECT_FALSE(Shown(IDC_EASYFX_SHA_SHARPEN_RIGHT));
}

TEST_F(SharpenPageTest, ApplyPositionsMapOntoTheSelectiveEffect)
{
    // The mapping has two straight parts. Positions 0 to 40 cover -32768 to -7068, about 643 per
    // step; 40 to 50 cover -7068 to 32767, about 3984 per step. Position 45 lies halfway along the
    // second part, near 12850. The selective effect is off where the whole picture is meant: at 0
    // while sharpening, at 50 while blurring.
    const struct {
        long focus;
        int apply;
        int32_t stored;
        bool selective;
    } cases[] = {
        {80, 0, -32767, false}, {80, 40, -7067, true}, {80, 50, 32767, true},
        {20, 50, 32767, false}, {20, 0, -32767, true}, {20, 45, MapRange(40, 50, -7068, 32767, 45), true},
    };
    for (const auto& c : cases) {
        MoveFocus(c.focus);
        EXPECT_EQ(page->SetApplyValue(c.apply), c.stored) << c.focus << " " << c.apply;
        EXPECT_EQ(object->ple_FXValues[FX_SEL_BLUR], c.stored);
        EXPECT_EQ(SFXIsActive(object, FX_SEL_BLUR), c.selective) << c.focus << " " << c.apply;
        // Blurring without the selective effect reads the whole picture.
        EXPECT_EQ(page->GetApplyValue(), c.selective ? c.apply : (c.focus < 50 ? 50 : 0)) << c.apply;
    }
    // MapRange answers -1 for a source range without width and for a value outside the range, so
    // 41 is not continued beyond 40.
    EXPECT_EQ(MapRange(0, 0, 1, 2, 0), -1);
    EXPECT_EQ(MapRange(0, 40, -32768, -7068, 41), -1);
}

TEST_F(SharpenPageTest, TypedFocusValuesAreClamped)
{
    // The message carries the edit's window handle and the typed number. 150 is held at 100 and -5
    // at 0, while 70 passes unchanged.
    for (auto [typed, focus] : {std::pair{150, 100}, {-5, 0}, {70, 70}}) {
        page->SendMessage(WM_EASYFX_EDIT_VALUE, reinterpret_cast<WPARAM>(page->GetFocusEdit().m_hWnd), typed);
        EXPECT_EQ(page->GetFocusValue(), focus) << typed;
    }
}

TEST_F(SharpenPageTest, WithAnAnimationBothEffectsGetKeyFrames)
{
    SetPlayCursorPos(builder->vip, 60000, -1, 0);
    MoveFocus(70);
    // Only sharpening is active at 70, yet blurring gets its curve too, since the one slider
    // stands for both effects.
    ASSERT_TRUE(page->InsertKeysAtPosition(0));
    EXPECT_NE(GetRubberCurve(object, RFX_SHARPEN, false), nullptr);
    EXPECT_NE(GetRubberCurve(object, RFX_BLUR, false), nullptr);
    // Moving the slider now asks (once per item) and keeps the animation.
    sink.QueueAnswer(0);
    sink.QueueAnswer(0);
    // The slider goes to 30, but the answers refuse the change for both items. The value read from
    // the object therefore stays at 70.
    MoveFocus(30);
    EXPECT_NE(GetRubberCurve(object, RFX_SHARPEN, false), nullptr);
    EXPECT_EQ(page->GetFocusValue(), 70);
}

TEST_F(SharpenPageTest, ResetAndTheFocusCaptionWhileBlurring)
{
    MoveFocus(20);
    ClickOnControl(*page, IDC_EASYFX_SHA_FOCUSLABEL);
    EXPECT_TRUE(Shown(IDC_EASYFX_SHA_FOCUSFRAME));
    EXPECT_FALSE(Shown(IDC_EASYFX_SHA_APPLYFRAME));
    // Position 10 while blurring activates the selective effect as well, so the reset has both
    // effects to clear. The undo count is taken only after this, which leaves the reset alone to
    // account for the one new step.
    page->SetApplyValue(10);
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    page->OnReset();
    EXPECT_FALSE(SFXIsActive(object, RFX_BLUR));
    EXPECT_FALSE(SFXIsActive(object, FX_SEL_BLUR));
    EXPECT_EQ(object->ple_FXValues[FX_SEL_BLUR], GetEffectDefaultValue(FX_SEL_BLUR, 0));
    EXPECT_EQ(page->GetFocusValue(), 50);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
}

} // namespace
