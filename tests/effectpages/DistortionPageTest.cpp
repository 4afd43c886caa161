// The distortion page: its seven rows, the independent symmetry switches
// and the reset.
#include "EffectAreaFixture.h"

#include "effectpages/DistortionPage.h"
#include "listeners/ProgramNotify.h"
#include "model/EffectValues.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Puts the distortion page into the effects area for a selected object, works its switches through
// window commands and reads the outcome back from the effect model and the controls. SetUp has to
// find the page with its rows before a test goes on. The tests then compare effect activity, the
// undo count, fader positions and the state of the buttons after clicks, a reset and a change of
// the current object.
class DistortionPageTest : public EffectAreaFixture {
protected:
    void SetUp() override
    {
        EffectAreaFixture::SetUp();
        object->ple_Flags |= PLE_SELECTED;
        page = dynamic_cast<CEasyFxDistortionPage*>(
            pages->Add(EXPLORER_TAB_EFFECTS, "IDC_DIALOG_SM_DISTORTION_SUB_PAGE"));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetRows().size(), 7u);
    }
    void Click(int id, bool check)
    {
        // Sending BN_CLICKED does not toggle the box itself, so the check state is set first and
        // the command handler meets the new state.
        page->CheckDlgButton(id, check ? BST_CHECKED : BST_UNCHECKED);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    CEasyFxDistortionPage* page = nullptr;
};

TEST_F(DistortionPageTest, TheSymmetrySwitchesAreIndependentAndCommitted)
{
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    Click(IDC_EASYFX_DIST_KALEIDOSCOPE, true);
    EXPECT_TRUE(SFXIsActive(object, FX_SYM_BOTH));
    EXPECT_FALSE(SFXIsActive(object, FX_SYM_HORIZ));
    EXPECT_FALSE(SFXIsActive(object, FX_SYM_VERT));
    Click(IDC_EASYFX_DIST_MIRROR_VERT, true);
    EXPECT_TRUE(SFXIsActive(object, FX_SYM_VERT));
    EXPECT_TRUE(SFXIsActive(object, FX_SYM_BOTH));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 2);
}

TEST_F(DistortionPageTest, ResetLeavesEveryRowAndSwitchAtItsDefault)
{
    // Faders and one switch are moved first, so the reset has changed state to take back.
    for (const auto& row : page->GetRows())
        row.fader->SetPos(80, FALSE, TRUE);
    Click(IDC_EASYFX_DIST_MIRROR_HORIZ, true);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFX_DIST_RESET, BN_CLICKED), 0);
    for (const auto& row : page->GetRows()) {
        EXPECT_FALSE(row.item->IsActive()) << row.item->GetEffectId();
        // The scaled default may have a fraction, while the fader position is whole, hence the
        // rounding.
        EXPECT_EQ(row.fader->GetPos(), std::lround(row.item->GetScaledDefault(100))) << row.item->GetEffectId();
    }
    for (int id : {IDC_EASYFX_DIST_KALEIDOSCOPE, IDC_EASYFX_DIST_MIRROR_HORIZ, IDC_EASYFX_DIST_MIRROR_VERT})
        EXPECT_FALSE(page->IsDlgButtonChecked(id)) << id;
}

TEST_F(DistortionPageTest, ATitleEnablesThePageAndAnAudioObjectDoesNot)
{
    PlayListEntry* title = builder->Add(1, 200000, 248000, MF_TITLE);
    PlayListEntry* audio = builder->Add(1, 300000, 348000, MF_TRACK_L);
    for (auto [selected, enabled] : {std::pair{title, true}, {audio, false}}) {
        // The flag is cleared on all three objects, so exactly one is selected in each round.
        for (PlayListEntry* o : {object, title, audio})
            o->ple_Flags &= ~PLE_SELECTED;
        selected->ple_Flags |= PLE_SELECTED;
        NotifyObjectEvent(builder->vip, selected, ObjectEvent::CurrentChanged);
        EXPECT_EQ(page->GetDlgItem(IDC_EASYFX_DIST_KALEIDOSCOPE)->IsWindowVisible(), enabled);
        EXPECT_EQ(page->GetDlgItem(IDC_EASYFX_DIST_RESET)->IsWindowEnabled(), enabled);
    }
}

} // namespace
