// The art filters page: the stepped faders switch one effect of their
// group, the contour switch and its kinds, and the reset.
#include "EffectAreaFixture.h"

#include "effectpages/ArtFiltersPage.h"
#include "model/EffectValues.h"
#include "ResourceIds.h"
#include "gui/controls/Fader.h"
#include "listeners/ProgramNotify.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// Runs the page inside the effect area with one selected object. The tests drive its controls and
// then read the object's effects, or set the effects and read the controls, and they count undo
// steps through the project's pi_UndoPICount.
class ArtFiltersPageTest : public EffectAreaFixture {
protected:
    void SetUp() override
    {
        EffectAreaFixture::SetUp();
        object->ple_Flags |= PLE_SELECTED;
        // The cast gives null if the page made for this template has another class. A failed
        // assertion in SetUp keeps the test body from running, so the tests can use page
        // unchecked.
        page = dynamic_cast<CEasyFxArtFiltersPage*>(
            pages->Add(EXPLORER_TAB_EFFECTS, "IDC_DIALOG_SM_ARTFILTERS_SUB_PAGE"));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->GetMoveFader().m_hWnd, nullptr);
    }
    // Only delivers the notification and leaves the button's check mark alone. A test therefore
    // sets the mark with CheckDlgButton first, which in turn sends no notification, and the page
    // then reads the state it finds.
    void Click(int id) { page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    bool Checked(int id) { return page->IsDlgButtonChecked(id) == BST_CHECKED; }
    CEasyFxArtFiltersPage* page = nullptr;
};

TEST_F(ArtFiltersPageTest, AClickOnAFadersCaptionSelectsItsEffect)
{
    for (auto [label, shown, hidden] :
         {std::tuple{IDC_EASYFX_ART_MOVELABEL, IDC_EASYFX_ART_MOVEFRAME, IDC_EASYFX_ART_QUANTFRAME},
          std::tuple{IDC_EASYFX_ART_QUANTLABEL, IDC_EASYFX_ART_QUANTFRAME, IDC_EASYFX_ART_MOVEFRAME}}) {
        // The two captions share one place on the page: selecting one effect shows its frame and
        // hides the other's.
        ClickOnControl(*page, int(label));
        EXPECT_TRUE(page->GetDlgItem(int(shown))->IsWindowVisible()) << label;
        EXPECT_FALSE(page->GetDlgItem(int(hidden))->IsWindowVisible()) << label;
    }
}

TEST_F(ArtFiltersPageTest, TheMoveFaderSwitchesOneEffectOfItsGroup)
{
    const int32_t group[] = {FX_FALSE_COL1, FX_FALSE_COL2, FX_FALSE_COL3, FX_INVERSE};
    for (long position = 0; position <= 4; ++position) {
        page->GetMoveFader().SetPos(position, FALSE, TRUE);
        // Position 0 means none of the group, and position n switches on the n-th effect alone. At
        // position 2, for example, only FX_FALSE_COL2 may be active.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(SFXIsActive(object, group[i]), i + 1 == position) << position << " " << i;
    }
    // Two on at once (from an effect file): the last one decides.
    SFXSetActive(object, FX_FALSE_COL1);
    // The loop ended at position 4, so FX_INVERSE is still on beside FX_FALSE_COL1. UpdateControls
    // reads the effects back into the fader, which can show just one of them.
    page->UpdateControls();
    EXPECT_EQ(page->GetMoveFader().GetPos(), 4);
    // Moving the fader clears the rest of the group, so the doubled state ends with the first
    // move.
    page->GetMoveFader().SetPos(1, FALSE, TRUE);
    EXPECT_TRUE(SFXIsActive(object, FX_FALSE_COL1));
    EXPECT_FALSE(SFXIsActive(object, FX_INVERSE));
    page->GetQuantiseFader().SetPos(3, FALSE, TRUE);
    EXPECT_TRUE(SFXIsActive(object, FX_DIGITIZE3));
    EXPECT_FALSE(SFXIsActive(object, FX_DIGITIZE1));
}

TEST_F(ArtFiltersPageTest, TheContourSwitchTakesTheFirstKindAndIsCommitted)
{
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    // No kind has been chosen yet, so the switch has to pick one itself.
    page->CheckDlgButton(IDC_EASYFX_ART_CONTOUR, BST_CHECKED);
    Click(IDC_EASYFX_ART_CONTOUR);
    EXPECT_TRUE(Checked(IDC_EASYFX_ART_CONTOUR_HORIZ));
    EXPECT_TRUE(SFXIsActive(object, FX_CONTOUR_HORIZ));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    page->CheckDlgButton(IDC_EASYFX_ART_CONTOUR, BST_UNCHECKED);
    Click(IDC_EASYFX_ART_CONTOUR);
    EXPECT_FALSE(SFXIsActive(object, FX_CONTOUR_HORIZ));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 2);
    // The kind stays chosen: the switch turned back on takes it again.
    EXPECT_TRUE(Checked(IDC_EASYFX_ART_CONTOUR_HORIZ));
    // CheckDlgButton changes a single button and does not clear its neighbours, so the old kind is
    // unchecked by hand before the new one is checked.
    page->CheckDlgButton(IDC_EASYFX_ART_CONTOUR_HORIZ, BST_UNCHECKED);
    page->CheckDlgButton(IDC_EASYFX_ART_CONTOUR_3X3, BST_CHECKED);
    page->CheckDlgButton(IDC_EASYFX_ART_CONTOUR, BST_CHECKED);
    Click(IDC_EASYFX_ART_CONTOUR);
    EXPECT_TRUE(SFXIsActive(object, FX_CONTOUR_3X3));
    EXPECT_FALSE(SFXIsActive(object, FX_CONTOUR_HORIZ));
}

// A stepped fader's drag only shows the frame; letting the mouse button go
// over it keeps the change with one undo step.
TEST_F(ArtFiltersPageTest, ReleasingAStepperFaderCommitsItsStep)
{
    for (CZQ_Fader* fader : {&page->GetMoveFader(), &page->GetQuantiseFader()}) {
        // Counted anew for each fader, since every release adds a step of its own.
        const int32_t snapshots = builder->vip->pi_UndoPICount;
        fader->SetPos(2, FALSE, TRUE);
        EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots);
        // The message goes straight to PreTranslateMessage and is never dispatched, so the commit
        // seen here comes from the page's own check of the target window.
        MSG release{fader->m_hWnd, WM_LBUTTONUP, 0, 0, 0, {}};
        page->PreTranslateMessage(&release);
        EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    }
    EXPECT_TRUE(SFXIsActive(object, FX_FALSE_COL2));
    EXPECT_TRUE(SFXIsActive(object, FX_DIGITIZE2));
    // A release elsewhere keeps nothing.
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    // The reset button serves only as another window on the page; its click handler does not run,
    // because the message is not dispatched.
    MSG elsewhere{page->GetDlgItem(IDC_EASYFX_ART_RESET)->m_hWnd, WM_LBUTTONUP, 0, 0, 0, {}};
    page->PreTranslateMessage(&elsewhere);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots);
}

TEST_F(ArtFiltersPageTest, TitlesTakeThePageAndSoundsHideIt)
{
    const std::vector<int> controls = {IDC_EASYFX_ART_MOVESLIDER, IDC_EASYFX_ART_QUANTSLIDER, IDC_EASYFX_ART_CONTOUR,
                                       IDC_EASYFX_ART_CONTOUR_5X5};
    const struct {
        uint32_t media;
        bool shown;
    } cases[] = {{MF_TITLE, true}, {MF_PICTURE, true}, {MF_FILE, false}};
    int32_t start = 200000;
    for (const auto& c : cases) {
        // Each object is 48000 long and starts 96000 after the one before, so they never overlap
        // on the track.
        PlayListEntry* other = builder->Add(1, start, start + 48000, c.media);
        start += 96000;
        // Set before the page is told of the new object, so the checks below prove that it loads
        // its controls from the object's effects.
        SFXSetActive(other, FX_CONTOUR_5X5);
        SFXSetActive(other, FX_INVERSE);
        Select(other);
        NotifyObjectEvent(builder->vip, other, ObjectEvent::CurrentChanged);
        ASSERT_EQ(page->GetPageObject(), other) << c.media;
        for (int id : controls)
            EXPECT_EQ(bool(page->GetDlgItem(id)->IsWindowVisible()), c.shown) << c.media << " " << id;
        // The reset button is tested for being enabled, not for being visible: for a sound it is
        // greyed while the controls listed above are hidden.
        EXPECT_EQ(bool(page->GetDlgItem(IDC_EASYFX_ART_RESET)->IsWindowEnabled()), c.shown) << c.media;
        if (c.shown) {
            EXPECT_TRUE(Checked(IDC_EASYFX_ART_CONTOUR_5X5)) << c.media;
            EXPECT_EQ(page->GetMoveFader().GetPos(), 4) << c.media;
        }
    }
}

// Applied to the other objects, the page gives them its contour kind and
// its stepped effects as well as its faders, and takes the ones they had.
TEST_F(ArtFiltersPageTest, ApplyToAllCopiesTheSwitchedEffects)
{
    // The other object starts with a different contour kind and a different quantise step, and
    // with nothing in the move fader's group. The copy thus has to replace two effects and add
    // one.
    PlayListEntry* other = builder->Add(0, 200000, 248000, MF_VIDEO);
    SFXSetActive(other, FX_CONTOUR_VERT);
    SFXSetActive(other, FX_DIGITIZE3);
    // No UpdateControls call follows, so what is copied has to come from the object's own effects.
    SFXSetActive(object, FX_CONTOUR_5X5);
    SFXSetActive(object, FX_FALSE_COL3);
    SFXSetActive(object, FX_DIGITIZE1);
    ASSERT_TRUE(page->ApplyToAllObjects(false));
    for (int32_t id : {FX_CONTOUR_5X5, FX_FALSE_COL3, FX_DIGITIZE1})
        EXPECT_TRUE(SFXIsActive(other, id)) << id;
    for (int32_t id : {FX_CONTOUR_VERT, FX_DIGITIZE3})
        EXPECT_FALSE(SFXIsActive(other, id)) << id;
}

TEST_F(ArtFiltersPageTest, AContourKindChecksTheSwitchAndTurnsTheOthersOff)
{
    SFXSetActive(object, FX_CONTOUR_5X5);
    page->UpdateControls();
    EXPECT_TRUE(Checked(IDC_EASYFX_ART_CONTOUR));
    EXPECT_TRUE(Checked(IDC_EASYFX_ART_CONTOUR_5X5));
    // Puts the buttons into the state a click on another kind would leave, but with the main
    // switch off, to show that choosing a kind turns the switch on by itself.
    page->CheckDlgButton(IDC_EASYFX_ART_CONTOUR, BST_UNCHECKED);
    page->CheckDlgButton(IDC_EASYFX_ART_CONTOUR_5X5, BST_UNCHECKED);
    page->CheckDlgButton(IDC_EASYFX_ART_CONTOUR_VERT, BST_CHECKED);
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    Click(IDC_EASYFX_ART_CONTOUR_VERT);
    EXPECT_TRUE(Checked(IDC_EASYFX_ART_CONTOUR));
    EXPECT_TRUE(SFXIsActive(object, FX_CONTOUR_VERT));
    EXPECT_FALSE(SFXIsActive(object, FX_CONTOUR_5X5));
    // Dropping the old kind and taking the new one count together as one undo step.
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
}

TEST_F(ArtFiltersPageTest, ResetSwitchesEverythingOff)
{
    page->GetMoveFader().SetPos(2, FALSE, TRUE);
    page->GetQuantiseFader().SetPos(1, FALSE, TRUE);
    // Set on the object directly, without refreshing the controls, so the reset must clear the
    // effect itself and not just the buttons.
    SFXSetActive(object, FX_CONTOUR_3X3);
    page->GetRows()[0].fader->SetPos(90, FALSE, TRUE);
    // Taken after the preparations, so that only the reset is counted.
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    Click(IDC_EASYFX_ART_RESET);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1) << "the reset is one undo step";
    EXPECT_EQ(page->GetMoveFader().GetPos(), 0);
    EXPECT_EQ(page->GetQuantiseFader().GetPos(), 0);
    EXPECT_FALSE(Checked(IDC_EASYFX_ART_CONTOUR));
    EXPECT_FALSE(Checked(IDC_EASYFX_ART_CONTOUR_3X3));
    // The move fader at 2 had switched on FX_FALSE_COL2 and the quantise fader at 1 FX_DIGITIZE1;
    // moving the faders back to 0 must take the effects along.
    for (int32_t id : {FX_FALSE_COL2, FX_DIGITIZE1, FX_CONTOUR_3X3, RFX_ERODE})
        EXPECT_FALSE(SFXIsActive(object, id)) << id;
}

} // namespace
