// The colour page: the wheel's point as hue and strength and back, the
// switches of white balance, red eye and automatic colour, and the reset.
#include "EffectAreaFixture.h"

#include "core/SettingsServices.h"
#include "effectpages/ColorPage.h"
#include "effectpages/PipetteGeometry.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "ResourceIds.h"

#include "FakeVideoMonitor.h"
#include "PilPicture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Tests the colour page from two ends: the free functions between wheel point and colour cast, and
// a real page whose buttons, wheel and monitor tools are operated as a user would. Button presses
// arrive as WM_COMMAND messages, while picks and rectangles go to the page's handlers directly or
// through a fake monitor. Each path should end in the object's effect values and active flags,
// with one undo snapshot per finished action and none for a miss. Tests that move the page to
// another picture hand it back to the fixture's object at the end.
TEST(ColorWheel, PointsGiveHueAndStrengthWithinTheEffectsRange)
{
    const struct {
        float x, y;
        int32_t hue, strength;
    } cases[] = {
        {0, 100, 0, 32640},
        {100, 0, 16384, 32640},
        {0, 0, 0, 0},
        {-100, 0, -16384, 32640},
        {0, -100, -32768, 32640}, // straight below: +32768 is outside the range, -32768 is
                                  // the same direction
        {100, 100, 8192, 32640},  // a corner beyond the rim keeps the rim's strength
        {0, 50, 0, 16320},
    };
    for (const auto& c : cases) {
        const ColorCast cast = WheelPointToCast(c.x, c.y);
        EXPECT_EQ(cast.hue, c.hue) << c.x << "," << c.y;
        EXPECT_EQ(cast.strength, c.strength) << c.x << "," << c.y;
    }
    // The way back yields whole percents in a POINT, so the table's rim points must return
    // exactly: a hue of 16384 at full strength is (100, 0).
    const POINT right = CastToWheelPoint({16384, 32640});
    EXPECT_EQ(right.x, 100);
    EXPECT_EQ(right.y, 0);
    const POINT up = CastToWheelPoint({0, 32640});
    EXPECT_EQ(up.x, 0);
    EXPECT_EQ(up.y, 100);
}

// Puts the colour page on the effects tab with the fixture's object selected, and lets tests press
// its buttons through Click.
class ColorPageTest : public EffectAreaFixture {
protected:
    void SetUp() override
    {
        EffectAreaFixture::SetUp();
        // Selected before the page is added; the assertion below confirms that the page took this
        // object.
        object->ple_Flags |= PLE_SELECTED;
        // The cast gives null if another kind of page was created. A failed assertion in SetUp
        // keeps the test body from running, so no test uses a null page.
        page = dynamic_cast<CEasyFxColorPage*>(pages->Add(EXPLORER_TAB_EFFECTS, "IDC_DIALOG_SM_COLOR_SUB_PAGE"));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetPageObject(), object);
        ASSERT_NE(page->GetWheel().m_hWnd, nullptr);
    }
    // CheckDlgButton changes the mark without notifying the dialog, so the click message is sent
    // separately. SendMessage returns after the handler has run, and results can be checked at
    // once.
    void Click(int id, bool check)
    {
        page->CheckDlgButton(id, check ? BST_CHECKED : BST_UNCHECKED);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    // Borrowed from the page collection and not deleted here.
    CEasyFxColorPage* page = nullptr;
};

TEST_F(ColorPageTest, MovingTheWheelWritesTheCastAndThePointFollowsIt)
{
    // The right rim, which the wheel functions turn into a hue of 16384 and a strength of 32640.
    ASSERT_TRUE(page->GetWheel().SetReticlePercent(100, 0));
    page->OnWheelChanged();
    EXPECT_EQ(object->ple_FXValues[RFX_CLRCORR_ANGLE], 16384);
    EXPECT_EQ(object->ple_FXValues[RFX_CLRCORR_LEVEL], 32640);
    // Counted after the move, so the difference below belongs to OnColorPicked alone: finishing a
    // pick takes one snapshot.
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    page->OnColorPicked(nullptr);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    // Moves the point away first; otherwise it would already be in place and the check could not
    // tell that UpdateControls reads the object's values.
    page->GetWheel().SetReticlePercent(0, 0);
    page->UpdateControls();
    float x = 0, y = 0;
    page->GetWheel().GetReticlePercent(&x, &y);
    EXPECT_NEAR(x, 100, 0.5);
    EXPECT_NEAR(y, 0, 0.5);
}

TEST_F(ColorPageTest, WhiteBalanceAndRedEyeSwitchesAreCommitted)
{
    const int32_t changes = builder->vip->pi_ChangeCount;
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    Click(IDC_EASYFX_COL_WHITEBALANCE, true);
    EXPECT_TRUE(SFXIsActive(object, FX_WHITE_BALANCE));
    EXPECT_EQ(object->ple_FXValues[FX_WHITE_BALANCE], WHITE_BALANCE_START);
    Click(IDC_EASYFX_COL_REDEYE, true);
    EXPECT_TRUE(SFXIsActive(object, FX_RED_EYE_FILTER));
    // Each of the two clicks counts as one change and one undo step.
    EXPECT_EQ(builder->vip->pi_ChangeCount, changes + 2);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 2);
    // A reference already picked stays.
    object->ple_FXValues[FX_WHITE_BALANCE] = 0x808080;
    Click(IDC_EASYFX_COL_WHITEBALANCE, false);
    Click(IDC_EASYFX_COL_WHITEBALANCE, true);
    EXPECT_EQ(object->ple_FXValues[FX_WHITE_BALANCE], 0x808080);
}

TEST_F(ColorPageTest, AutoColorReplacesAutoExposure)
{
    // Auto exposure and the red part of automatic colour share one effect slot. The value 0x10002
    // stands there first, so finding 1 afterwards proves it was overwritten and not just left
    // active.
    SFXSetActive(object, FX_COLOR_RED_AUTO_EXPOSURE);
    SFXSetValue(object, FX_COLOR_RED_AUTO_EXPOSURE, 0x10002, false);
    Click(IDC_EASYFX_COL_AUTOCOLOR, true);
    for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR}) {
        EXPECT_TRUE(SFXIsActive(object, id)) << id;
        EXPECT_EQ(object->ple_FXValues[id], 1) << id;
    }
    EXPECT_TRUE(page->IsDlgButtonChecked(IDC_EASYFX_COL_AUTOCOLOR));
    // Switching off clears all three slots; the earlier exposure does not come back.
    Click(IDC_EASYFX_COL_AUTOCOLOR, false);
    for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR})
        EXPECT_FALSE(SFXIsActive(object, id)) << id;
}

TEST_F(ColorPageTest, ResetBringsEveryColourEffectBack)
{
    // The point (50, 50) gives both angle and level something to reset.
    page->GetWheel().SetReticlePercent(50, 50);
    page->OnWheelChanged();
    Click(IDC_EASYFX_COL_WHITEBALANCE, true);
    Click(IDC_EASYFX_COL_AUTOCOLOR, true);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFX_COL_RESET, BN_CLICKED), 0);
    // Red eye was not switched on in this test, so its entry just shows that the reset leaves it
    // off.
    for (int32_t id : {RFX_CLRCORR_ANGLE, RFX_CLRCORR_LEVEL, FX_WHITE_BALANCE, FX_RED_EYE_FILTER,
                       FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR})
        EXPECT_FALSE(SFXIsActive(object, id)) << id;
    // The level must return to its default value too, since a flag alone would leave the old
    // strength stored.
    EXPECT_EQ(object->ple_FXValues[RFX_CLRCORR_LEVEL], GetEffectDefaultValue(RFX_CLRCORR_LEVEL, 0));
}

TEST_F(ColorPageTest, KeyFramesOfTheSelectedWheel)
{
    // Clicking the label selects the wheel, shown by its visible frame; the key frames inserted
    // below are for the selected control.
    ClickOnControl(*page, IDC_EASYFX_COL_HUELABEL);
    EXPECT_TRUE(page->GetDlgItem(IDC_EASYFX_COL_WHEELFRAME)->IsWindowVisible());
    page->GetWheel().SetReticlePercent(0, 100);
    ASSERT_TRUE(page->InsertKeysAtPosition(0));
    // One wheel point consists of two effect values, so a single insertion has to create a curve
    // for each of them.
    EXPECT_NE(GetRubberCurve(object, RFX_CLRCORR_LEVEL, false), nullptr);
    EXPECT_NE(GetRubberCurve(object, RFX_CLRCORR_ANGLE, false), nullptr);
}

} // namespace

namespace {

TEST_F(ColorPageTest, APickedWhiteBecomesTheReferenceAndAMissChangesNothing)
{
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    // The marker for a click that hit no pixel must not be stored as a colour: effect, value and
    // undo count all stay as they were.
    page->OnWhitePicked(PIPETTE_NO_COLOUR);
    EXPECT_FALSE(SFXIsActive(object, FX_WHITE_BALANCE));
    EXPECT_EQ(object->ple_FXValues[FX_WHITE_BALANCE], 0);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots);
    page->OnWhitePicked(RGB(250, 240, 230));
    EXPECT_TRUE(SFXIsActive(object, FX_WHITE_BALANCE));
    // The reference is kept as a COLORREF with red in the lowest byte, here 0x00E6F0FA, and the
    // cast matches the signed type of the value array.
    EXPECT_EQ(object->ple_FXValues[FX_WHITE_BALANCE], static_cast<int32_t>(RGB(250, 240, 230)));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    EXPECT_TRUE(page->IsDlgButtonChecked(IDC_EASYFX_COL_WHITEBALANCE));
}

} // namespace

namespace {

TEST_F(ColorPageTest, ThePipetteTakesTheWhiteFromThePicturesOwnPixel)
{
    // A 40 x 20 picture (python PIL) with one warm white pixel, filling a
    // 280 x 140 monitor: seven monitor pixels a source pixel.
    PilPicture white(40, 20, "im.paste((10, 20, 30), (0, 0, 40, 20))\nim.putpixel((12, 3), (250, 240, 230))\n");
    PlayListEntry* picture = white.Place(builder->Add(1, 0, 96000, MF_PICTURE));
    page->SetObject(builder->vip, picture, 0);
    ASSERT_EQ(page->GetPageObject(), picture);
    const RECT monitor{0, 0, 280, 140};
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    // 300 lies right of the 280 pixel wide monitor area, so the click hits no source pixel.
    page->OnPipetteClicked({300, 70}, monitor);
    EXPECT_FALSE(SFXIsActive(picture, FX_WHITE_BALANCE)) << "beside the picture";
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots);
    // The middle of the 7 x 7 block that shows source pixel (12, 3): 87 / 7 is 12 and 24 / 7 is 3.
    // Being off by one pixel would read the darker background colour.
    page->OnPipetteClicked({12 * 7 + 3, 3 * 7 + 3}, monitor);
    EXPECT_TRUE(SFXIsActive(picture, FX_WHITE_BALANCE));
    EXPECT_EQ(picture->ple_FXValues[FX_WHITE_BALANCE], static_cast<int32_t>(RGB(250, 240, 230)));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    page->SetObject(builder->vip, object, 0);
}

TEST_F(ColorPageTest, ARectangleOverThePictureAddsARedEyeRegion)
{
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    // The rectangle begins at 800, beyond the right edge at 720, so neither a region nor an undo
    // step may appear.
    page->OnRedEyeRectangle({800, 0, 900, 50}, {0, 0, 720, 576}, {720, 576});
    EXPECT_FALSE(SFXIsActive(object, FX_RED_EYE_FILTER));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots);
    // Wholly inside the picture, this one switches the filter on and takes one snapshot.
    page->OnRedEyeRectangle({100, 100, 160, 140}, {0, 0, 720, 576}, {720, 576});
    EXPECT_TRUE(SFXIsActive(object, FX_RED_EYE_FILTER));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    // Reset removes every region.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFX_COL_RESET, BN_CLICKED), 0);
    EXPECT_FALSE(SFXIsActive(object, FX_RED_EYE_FILTER));
}

} // namespace

namespace {

TEST_F(ColorPageTest, TheHintsArmTheMonitorsToolsAndWhatTheUserDoesThereReachesTheObject)
{
    // A 40 x 20 picture filling the monitor: seven monitor pixels a source pixel.
    PilPicture white(40, 20, "im.paste((10, 20, 30), (0, 0, 40, 20))\nim.putpixel((12, 3), (250, 240, 230))\n");
    PlayListEntry* picture = white.Place(builder->Add(1, 0, 96000, MF_PICTURE));
    page->SetObject(builder->vip, picture, 0);
    // Held by pointer so that the test can destroy the monitor while the page is still alive.
    auto monitor = std::make_unique<FakeVideoMonitor>();
    // The page was active before this monitor existed; leaving and entering it again lets the page
    // connect to the new one.
    page->SetActive(false);
    page->SetActive(true);

    // Answers are queued before the click because the question is asked while SendMessage is still
    // running. 0 declines the hint and 1 accepts it.
    sink.QueueAnswer(0);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFX_COL_WHITEPIPETTE, BN_CLICKED), 0);
    EXPECT_FALSE(monitor->pipette) << "the hint declined";
    sink.QueueAnswer(1);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFX_COL_WHITEPIPETTE, BN_CLICKED), 0);
    ASSERT_TRUE(monitor->pipette);
    const auto questions = sink.Events(UiEventKind::TwoButtons);
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions.back().text,
              "Il Bilanciamento del bianco permette di migliorare i colori non naturali della "
              "registrazione in caso di luce non favorevole.\nClicca con la pipetta in un punto "
              "bianco originale nel videomonitor.");
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    monitor->FirePipetteClicked({12 * 7 + 3, 3 * 7 + 3});
    EXPECT_EQ(picture->ple_FXValues[FX_WHITE_BALANCE], static_cast<int32_t>(RGB(250, 240, 230)));
    EXPECT_TRUE(SFXIsActive(picture, FX_WHITE_BALANCE));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    EXPECT_FALSE(monitor->pipette) << "one pick, then the pipette is off";

    sink.QueueAnswer(1);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFX_COL_REDEYERECTS, BN_CLICKED), 0);
    EXPECT_EQ(monitor->flags, 1);
    // The rectangle tool stays armed between rectangles, unlike the pipette, so three can be drawn
    // in a row.
    monitor->Draw({0, 0, 140, 70});
    monitor->Draw({140, 70, 400, 300}); // cut at the picture's edges
    monitor->Draw({300, 0, 400, 50});   // beside the picture
    ASSERT_EQ(picture->ple_RedEyeCount, 2);
    const double* first = picture->ple_RedEyeRegions[0];
    EXPECT_DOUBLE_EQ(first[0], 0.0);
    EXPECT_DOUBLE_EQ(first[1], 0.0);
    // Regions are stored as fractions of the picture: 140 monitor pixels are 20 source pixels, and
    // 20 / 40 is 0.5.
    EXPECT_DOUBLE_EQ(first[2], 0.5);
    EXPECT_DOUBLE_EQ(first[3], 0.5);
    const double* second = picture->ple_RedEyeRegions[1];
    EXPECT_DOUBLE_EQ(second[0], 0.5);
    // A cut edge ends on the last pixel's index, 39 of 40 across and 19 of 20 down, and so stays
    // just below 1.
    EXPECT_DOUBLE_EQ(second[2], 39.0 / 40);
    EXPECT_DOUBLE_EQ(second[3], 19.0 / 20);
    // One snapshot for the white pick and one for each of the two stored rectangles; the one
    // beside the picture adds none.
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 3);

    // A remembered answer stands for the hint: OK without asking, "Annulla" changes nothing.
    for (const int32_t remembered : {2, 1}) {
        // Static, so the lambda below can read it without a capture.
        static int32_t answer;
        answer = remembered;
        GetSettingsServices().GetProgramSetting = [](const char* section, const char* key, int32_t fallback) {
            return std::string(section) == "Hidden Dialogs" && std::string(key) == "WhiteBalanceHint" ? answer
                                                                                                      : fallback;
        };
        // The number of questions must not grow, which shows that the remembered answer replaced
        // the dialog.
        const size_t asked = sink.Events(UiEventKind::TwoButtons).size();
        page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFX_COL_WHITEPIPETTE, BN_CLICKED), 0);
        EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), asked);
        EXPECT_EQ(monitor->pipette, remembered == 1);
        GetSettingsServices().GetProgramSetting = nullptr;
    }

    // A hidden page no longer listens, nor leaves the monitor's tools armed;
    // a monitor that went is forgotten.
    monitor->SetPipetteOn(true);
    monitor->SetTrackerFlags(1);
    // Both tools were armed by hand just before, so finding them off shows that deactivating the
    // page cleared them.
    page->SetActive(false);
    EXPECT_FALSE(monitor->pipette);
    EXPECT_EQ(monitor->flags, 0);
    monitor->Draw({0, 0, 140, 70});
    EXPECT_EQ(picture->ple_RedEyeCount, 2);
    page->SetActive(true);
    // The monitor goes while the page is active and connected. The accepted click that follows
    // must cope without one and leave both regions in place.
    monitor.reset();
    sink.QueueAnswer(1);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFX_COL_REDEYERECTS, BN_CLICKED), 0);
    EXPECT_EQ(picture->ple_RedEyeCount, 2);
    page->SetObject(builder->vip, object, 0);
}

} // namespace
