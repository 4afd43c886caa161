// What every cleaning page does alike: the space bar plays through the
// owner, the on/off box follows the effect, and a value changed on an
// effect that is off switches it on once the page is ready.
#include "restoration/cleaning/CleaningPage.h"

#include "tests/gui/fixture/ControlFixture.h"

#include "audiofx/AudioEffect.h"
#include "platform/mfc/StandardControls.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// The using-declarations make these members public and take over the base's constructors, so a
// test can call them directly on a page whose window was never created.
struct TestPage : CAudioCleaningPage {
    using CAudioCleaningPage::ApplyOnOffBox;
    using CAudioCleaningPage::CAudioCleaningPage;
    using CAudioCleaningPage::m_bReady;
    using CAudioCleaningPage::ResetEffect;
    using CAudioCleaningPage::ShowValue;
    using CAudioCleaningPage::SwitchOnAfterChange;
};

// Members are built in the order declared: the owner before the page that points to it, and the
// play spec before the effect that takes its address.
struct CleaningPage : ::testing::Test {
    CleaningPage()
    {
        owner.logged = {WM_COMMAND};
        box.Create("Denoiser:", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 120, 30), &owner, 1094);
        edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, 120, 60), &owner, 1204);
        effect.AddParameter(0, "reduction", 0, 100, 0);
        // Preset 0 carries the neutral value, and ResetEffect is expected to return to it.
        effect.AddPreset(0, "Reset", {0});
        effect.AddPreset(0, "Strong", {80});
    }
    ~CleaningPage() override
    {
        // The controls are destroyed in the body, which runs before the members go, so their
        // parent window still exists.
        box.DestroyWindow();
        edit.DestroyWindow();
    }
    int Check() const { return box.GetCheck(); }

    RecordingParent owner{0, 0, 300, 200};
    CButton box;
    CEdit edit;
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(44100);
    CAudioEffect effect{0, 0, &playSpec};
    TestPage page{0, &owner};
};

TEST_F(CleaningPage, TheSpaceBarPressesTheOwnersPlayButton)
{
    MSG space{};
    space.message = WM_KEYDOWN;
    space.wParam = VK_SPACE;
    EXPECT_TRUE(page.PreTranslateMessage(&space)) << "not passed on to the focused box";
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0].message, UINT(WM_COMMAND));
    // The high word of this WPARAM is zero, which is BN_CLICKED, so the owner sees an ordinary
    // button press with the id 1128.
    EXPECT_EQ(owner.messages[0].wParam, WPARAM(1128));
    MSG other = space;
    other.wParam = 'A';
    EXPECT_FALSE(page.PreTranslateMessage(&other));
    EXPECT_EQ(owner.messages.size(), 1u);
    // Without an owner there is nobody to send the command to, yet the key still counts as
    // handled.
    TestPage orphan{0, nullptr};
    EXPECT_TRUE(orphan.PreTranslateMessage(&space));
}

TEST_F(CleaningPage, TheBoxFollowsTheEffectAndChangesSwitchItOnOnlyWhenReady)
{
    effect.SwitchOn(false);
    box.SetCheck(BST_CHECKED);
    TestPage::ApplyOnOffBox(&effect, box);
    EXPECT_TRUE(effect.IsOn());
    EXPECT_EQ(Check(), BST_CHECKED);
    box.SetCheck(BST_UNCHECKED);
    TestPage::ApplyOnOffBox(&effect, box);
    EXPECT_FALSE(effect.IsOn());
    TestPage::ApplyOnOffBox(nullptr, box); // a page without its effect ignores the box

    // With m_bReady still false the change must not touch the effect, so filling the controls at
    // the start cannot switch it on.
    page.SwitchOnAfterChange(&effect, box);
    EXPECT_FALSE(effect.IsOn()) << "not before the page is ready";
    page.m_bReady = true;
    page.SwitchOnAfterChange(&effect, box);
    EXPECT_TRUE(effect.IsOn());
    EXPECT_EQ(Check(), BST_CHECKED);

    // The reset does three things: the value goes from 80 back to preset 0's 0, the effect goes
    // off and the box is cleared with it.
    effect.SetParameterValue(0, 80);
    TestPage::ResetEffect(&effect, 0, box);
    EXPECT_FLOAT_EQ(effect.GetParameterValue(0), 0.0f);
    EXPECT_FALSE(effect.IsOn());
    EXPECT_EQ(Check(), BST_UNCHECKED);
}

TEST_F(CleaningPage, ValuesShowWithTwoDecimals)
{
    TestPage::ShowValue(edit, 12.346);
    CString text;
    edit.GetWindowText(text);
    // The third decimal is rounded, not cut: 12.346 becomes 12.35.
    EXPECT_EQ(text, "12.35");
    TestPage::ShowValue(edit, -3);
    edit.GetWindowText(text);
    EXPECT_EQ(text, "-3.00");
}

} // namespace
