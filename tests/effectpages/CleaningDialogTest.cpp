// The video cleaning dialog on the offscreen screen over an arrangement of
// video objects: showing an object writes nothing, the controls of a page
// write the object's effects and keep each other in step, the bypass
// suspends and restores, the automatics switch each other, stepping and
// copying carry the settings, OK keeps and Cancel brings back the
// arrangement.
#include "DialogScripts.h"
#include "EffectPagesFixture.h"
#include "InstalledSkin.h"
#include "TabItemSize.h"
#include "PilPicture.h"

#include "audio/ShellServices.h"
#include "effectpages/CleaningEffects.h"
#include "effectpages/cleaning/CleaningDialog.h"
#include "effectpages/cleaning/CleaningIds.h"
#include "gui/composite/ToolTip.h"
#include "gui/controls/ColorFrame.h"
#include "listeners/PictureServices.h"
#include "mainframe/MainFrame.h"
#include "model/EffectValues.h"
#include "model/Undo.h"
#include "projectfiles/ProjectWriter.h"
#include "projectfiles/MovieProject.h"
#include "shell/SaveSampleBase.h"
#include "platform/mfc/FrameworkIds.h"
#include "monitor/AsyncVideoPlayer.h"
#include "platform/user/Timer.h"
#include "platform/user/ToolTips.h"
#include "video/VideoOutput.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace tev::test;
using namespace cleaning;

namespace {

using ScriptedCleaning = Scripted<CVideoCleaningDlg>;

// [Factors] Flags2: the program shows its own tooltips.
constexpr int32_t kProgramToolTips = 0x8;

// Runs the cleaning dialog on an object with a script; a fatal failure in
// the script ends the dialog.
INT_PTR RunCleaning(ProjektInfo* movie, PlayListEntry* shown, std::function<void(ScriptedCleaning&)> script)
{
    // EXPECT_TRUE only records that Open failed and the dialog runs on regardless, so a script
    // that relies on the object being loaded has to check that itself.
    ScriptedCleaning dialog;
    EXPECT_TRUE(dialog.Open(movie, shown));
    // The script is moved into the wrapper, which Scripted calls with the running dialog. An
    // ASSERT inside the script returns only from the lambda it stands in, so without the check
    // after the call the modal loop would stay open waiting for a button. IDABORT then comes back
    // from DoModal, and a test that compares the result with IDOK or IDCANCEL fails as well.
    dialog.script = [script = std::move(script)](ScriptedCleaning& d) {
        script(d);
        if (::testing::Test::HasFatalFailure())
            d.EndDialog(IDABORT);
    };
    return dialog.DoModal();
}

// The fixture puts two objects on track 0, the inherited one and `second`, so that stepping,
// copying and applying to others have a target. Both pointers are valid until Cancel or an undo
// replaces the objects; after that the tests go through ObjectAt.
class CleaningDialogTest : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        second = builder->Add(0, 120000, 144000);
        // The two objects are recorded as an undo step before a dialog opens. The tests that edit
        // an object first and then look at Cancel or undo record another step in the same way, so
        // that their own edit belongs to the state that comes back.
        ASSERT_NE(CreateUndoProjekt(builder->vip), nullptr) << "the undo step of the last edit";
    }
    INT_PTR Run(PlayListEntry* shown, std::function<void(ScriptedCleaning&)> script)
    {
        return RunCleaning(builder->vip, shown, std::move(script));
    }
    // Positions are percent, 50 being the rest. The fader is moved with its notification, so the
    // page has already written the effect when the call returns and the tests can read the value
    // on the next line. A missing fader returns only from this helper; the script runs on and
    // RunCleaning ends the dialog after it.
    static void Move(CCleaningPage* page, int fader, long position)
    {
        ASSERT_NE(page->Fader(fader), nullptr) << fader;
        page->Fader(fader)->SetPos(position, FALSE, TRUE);
    }
    // BM_CLICK acts as a full press and release: a check box toggles and its parent gets
    // BN_CLICKED. Sent and not posted, it has been handled when the helper returns, so a second
    // Click on the same box takes back the first.
    static void Click(CWnd* page, int id)
    {
        ASSERT_NE(page->GetDlgItem(id), nullptr) << id;
        page->GetDlgItem(id)->SendMessage(BM_CLICK);
    }
    // CB_SETCURSEL changes the selection silently, as Windows sends CBN_SELCHANGE only for a
    // choice made by the user. The helper therefore sends the notification itself; without it the
    // list would show the entry and the page would never apply it.
    static void Select(CCleaningPage* page, int list, int index)
    {
        page->SendToItem(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(page->GetDlgItem(list)->GetSafeHwnd()));
    }
    static std::string Text(CWnd* page, int id) { return DlgItemText(page->GetSafeHwnd(), id); }
    // Current object of the arrangement at a track's index (Cancel puts
    // copies in place of the objects).
    PlayListEntry* ObjectAt(size_t index)
    {
        // Counts in the order in which ObjectsOf lists track 0, so index 0 is the first object and
        // 1 the second. An index past the end gives nullptr. The lookup is made afresh on each
        // call, which is why its result is right after a Cancel or an undo.
        size_t n = 0;
        for (PlayListEntry* o : ObjectsOf(builder->Track(0)))
            if (n++ == index)
                return o;
        return nullptr;
    }

    // The folder has to be declared before the skin: members are constructed in this order, and
    // the skin is given the folder's path. On the way out the skin goes first, while its folder
    // still exists.
    TempDir folder;
    InstalledSkin skin{folder.Path()};
    PlayListEntry* second = nullptr;
};

// The values lie between percent steps, so a dialog that wrote back what its faders show would be
// caught. 1234, for instance, is shown as a whole percent, and turning that percent into a value
// again need not give 1234. Both the switched on and the switched off effects have to come through
// unchanged.
TEST_F(CleaningDialogTest, ShowingAnObjectAndPressingOkChangesNoValue)
{
    // Fine values no percent step reaches, set elsewhere.
    object->ple_FXValues[RFX_BRIGHTNESS] = 1234;
    // An effect has a value and a separate active bit. Writing the value alone leaves it off, as
    // with the saturation below, and the dialog has to keep the two apart.
    SFXSetActive(object, RFX_BRIGHTNESS);
    object->ple_FXValues[RFX_SHARPEN] = 5001;
    SFXSetActive(object, RFX_SHARPEN);
    object->ple_FXValues[FX_SEL_BLUR] = -20001;
    object->ple_FXValues[RFX_SATURATION] = -777; // off, with a value
    object->ple_FXValues[FX_GAMMA_TYPE] = 34;
    object->ple_FXValues[RFX_CLRCORR_ANGLE] = 1001;
    object->ple_FXValues[RFX_CLRCORR_LEVEL] = 5003;
    SFXSetActive(object, RFX_CLRCORR_LEVEL);
    EXPECT_EQ(Run(object,
                  [&](ScriptedCleaning& d) {
                      ASSERT_NE(d.BrightnessPage()->GetSafeHwnd(), nullptr);
                      // The pages show the values all the same.
                      EXPECT_EQ(d.BrightnessPage()->Fader(kBrightnessFader)->GetPos(),
                                EffectValueToPercent(object, 1234, RFX_BRIGHTNESS));
                      EXPECT_TRUE(d.BrightnessPage()->IsChecked(kBrightnessCheck));
                      EXPECT_EQ(d.SharpnessPage()->Fader(kSharpnessFader)->GetPos(),
                                EffectValueToPercent(object, 5001, RFX_SHARPEN));
                      EXPECT_FALSE(d.ColorsPage()->IsChecked(kSaturationCheck));
                      EXPECT_EQ(d.BrightnessPage()->SendToItem(kGammaList, CB_GETCURSEL, 0, 0), 2)
                          << "\"Selettivo: colori medi\"";
                      // The script has only read the controls up to here, so whatever differs
                      // after OK was written by showing the object or by OK itself.
                      d.OnOK();
                  }),
              IDOK);
    EXPECT_EQ(object->ple_FXValues[RFX_BRIGHTNESS], 1234);
    EXPECT_EQ(object->ple_FXValues[RFX_SHARPEN], 5001);
    EXPECT_EQ(object->ple_FXValues[FX_SEL_BLUR], -20001);
    EXPECT_EQ(object->ple_FXValues[RFX_SATURATION], -777);
    EXPECT_EQ(object->ple_FXValues[RFX_CLRCORR_ANGLE], 1001);
    EXPECT_EQ(object->ple_FXValues[RFX_CLRCORR_LEVEL], 5003);
    EXPECT_TRUE(SFXIsActive(object, RFX_SHARPEN)) << "sharpening stays on";
    EXPECT_FALSE(SFXIsActive(object, RFX_SATURATION));
    // Sharpening and blurring share one fader, so an object that comes in with sharpening on must
    // not leave with the blur on too.
    EXPECT_FALSE(SFXIsActive(object, RFX_BLUR));
}

// One fader move has to reach five places: the active bit, the stored value, the edit, the check
// box and the preset list. The test goes from a preset position to one without a preset and then
// to the rest, and repeats the way back to rest for the gamma, which has a second effect for its
// kind.
TEST_F(CleaningDialogTest, AFaderWritesItsEffectAndTheRowFollows)
{
    Run(object, [&](ScriptedCleaning& d) {
        // Every fader of the pages runs over percent with the middle as its rest.
        for (auto [page, fader] : {std::pair<CCleaningPage*, int>{d.BrightnessPage(), kBrightnessFader},
                                   {d.BrightnessPage(), kGammaFader},
                                   {d.ColorsPage(), kBlueFader},
                                   {d.SharpnessPage(), kThresholdFader}}) {
            ASSERT_NE(page->Fader(fader), nullptr) << fader;
            EXPECT_EQ(page->Fader(fader)->GetMinValue(), 0) << fader;
            EXPECT_EQ(page->Fader(fader)->GetMaxValue(), 100) << fader;
            EXPECT_EQ(page->Fader(fader)->GetDefaultValue(), 50) << fader;
        }
        CCleaningPage* page = d.BrightnessPage();
        Move(page, kBrightnessFader, 70);
        Screenshot(d.GetSafeHwnd(), "video_cleaning_brightness");
        EXPECT_TRUE(SFXIsActive(object, RFX_BRIGHTNESS));
        // The expected value comes from the conversion for this object and this effect and not
        // from a fixed number, so the test holds whatever range the effect has.
        EXPECT_EQ(object->ple_FXValues[RFX_BRIGHTNESS], PercentToEffectValue(object, 70, RFX_BRIGHTNESS, 0));
        EXPECT_EQ(Text(page, kBrightnessEdit), "70");
        EXPECT_TRUE(page->IsChecked(kBrightnessCheck));
        EXPECT_EQ(page->SendToItem(kBrightnessList, CB_GETCURSEL, 0, 0), 4) << "\"Più chiaro\"";
        // 70 belongs to the preset with index 4, while 63 lies on none. The list then has to fall
        // back to index 0 and must not keep the last preset selected.
        Move(page, kBrightnessFader, 63);
        EXPECT_EQ(page->SendToItem(kBrightnessList, CB_GETCURSEL, 0, 0), 0) << "no preset: the user entry";
        // 50 is the neutral position: the effect is switched off and not kept on with a value that
        // changes nothing, and the check box follows.
        Move(page, kBrightnessFader, 50);
        EXPECT_FALSE(SFXIsActive(object, RFX_BRIGHTNESS));
        EXPECT_FALSE(page->IsChecked(kBrightnessCheck));
        // The gamma back at its middle switches its kind off too. Written as
        // the dialog writes it: the player may be drawing the object.
        {
            // The braces give the mutex back before the next Move. The dialog takes the same mutex
            // on this thread when the fader's message writes the effect, so the lock must not
            // reach across that call.
            std::lock_guard hold(VideoDrawMutex());
            SFXSetActive(object, FX_GAMMA_TYPE);
        }
        Move(page, kGammaFader, 60);
        EXPECT_TRUE(SFXIsActive(object, FX_GAMMA_TYPE)) << "the kind stays while the gamma is on";
        Move(page, kGammaFader, 50);
        EXPECT_FALSE(SFXIsActive(object, FX_BRIGHT_GAMMA));
        EXPECT_FALSE(SFXIsActive(object, FX_GAMMA_TYPE));
        // The gamma list sets the gamma and its kind, unconverted.
        Select(page, kGammaList, 3); // "Selettivo: colori chiari"
        // Entry 3 writes two effects at once, the gamma with its fader at 55 and the kind with the
        // value 18. Both have to be active, because the kind means something only while the gamma
        // is on.
        EXPECT_TRUE(SFXIsActive(object, FX_BRIGHT_GAMMA));
        EXPECT_EQ(page->Fader(kGammaFader)->GetPos(), 55);
        EXPECT_TRUE(SFXIsActive(object, FX_GAMMA_TYPE));
        EXPECT_EQ(object->ple_FXValues[FX_GAMMA_TYPE], 18);
        // The TV margin faders are the movie dialogs': without a TV size
        // page their messages change nothing here.
        const std::array<int32_t, 4> margins = std::to_array(builder->vip->pi_SafeAreaMargins);
        // The message carries the fader's id and its new value, as a real margin fader would send
        // it. The margins were copied beforehand so that a write of 7 into one of them would show.
        d.SendMessage(ZJF_MSG_HORIZONTAL_VALUE, kCropRightFader, 7);
        // to_array copies the plain array into a std::array, whose == compares the four elements.
        // Comparing the arrays themselves would compare addresses.
        EXPECT_EQ(std::to_array(builder->vip->pi_SafeAreaMargins), margins);
        d.OnOK();
    });
}

// Setting the text of an edit sends the same change notification as typing, so each SetDlgItemText
// goes the way of user input. The text is read as a percent, then the value, the active bit and
// the fader follow.
TEST_F(CleaningDialogTest, EditsTakeTheirLeadingDigitsAndRefuseMoreThanAHundred)
{
    Run(object, [&](ScriptedCleaning& d) {
        CCleaningPage* page = d.ColorsPage();
        // Reading stops at the first character that is no digit, so "12x" counts as 12 and the
        // fader goes to 12.
        page->SetDlgItemText(kRedEdit, "12x");
        EXPECT_EQ(object->ple_FXValues[RFX_RED], PercentToEffectValue(object, 12, RFX_RED, 0));
        EXPECT_TRUE(SFXIsActive(object, RFX_RED));
        EXPECT_EQ(page->Fader(kRedFader)->GetPos(), 12);
        // 150 is above the range and is refused as a whole, not cut to 100: the edit gets its
        // former 12 back and the stored value stays that of 12.
        page->SetDlgItemText(kRedEdit, "150");
        EXPECT_EQ(Text(page, kRedEdit), "12");
        EXPECT_EQ(object->ple_FXValues[RFX_RED], PercentToEffectValue(object, 12, RFX_RED, 0));
        // The colour list follows all three faders.
        page->SetDlgItemText(kRedEdit, "50");
        page->SetDlgItemText(kGreenEdit, "70");
        // The list looks at red, green and blue together. With 50, 70 and 50 it finds entry 3; the
        // green alone would not decide it, since the other two have to be at rest.
        EXPECT_EQ(page->SendToItem(kColorList, CB_GETCURSEL, 0, 0), 3) << "\"Aggiungi verde\"";
        // The green goes back to rest first, so that what is found after choosing the next preset
        // comes from that preset and not from the 70 left here.
        page->SetDlgItemText(kGreenEdit, "50");
        // Byte 0 of "Colora rosso" is red: green and blue at their middle go off.
        Select(page, kColorList, 1);
        EXPECT_EQ(page->Fader(kRedFader)->GetPos(), 70);
        EXPECT_TRUE(SFXIsActive(object, RFX_RED));
        EXPECT_FALSE(SFXIsActive(object, RFX_GREEN));
        EXPECT_FALSE(SFXIsActive(object, RFX_BLUE));
        EXPECT_EQ(page->SendToItem(kColorList, CB_GETCURSEL, 0, 0), 1);
        // Entry 0 stands for the user's own settings and has no values to apply. The red value is
        // kept from before the choice to show that selecting this entry writes nothing.
        const int32_t red = object->ple_FXValues[RFX_RED];
        Select(page, kColorList, 0); // "I miei progetti"
        EXPECT_EQ(object->ple_FXValues[RFX_RED], red);
        d.OnOK();
    });
}

// The bypass clears the active bits while it is on and has to remember which ones were set. Two
// effects on different pages show that it covers the whole object and not just the visible page.
TEST_F(CleaningDialogTest, TheBypassSuspendsAndAFaderMoveEndsIt)
{
    Run(object, [&](ScriptedCleaning& d) {
        Move(d.BrightnessPage(), kBrightnessFader, 80);
        Move(d.ColorsPage(), kSaturationFader, 20);
        Click(&d, kBypassAll);
        EXPECT_FALSE(SFXIsActive(object, RFX_BRIGHTNESS));
        EXPECT_FALSE(SFXIsActive(object, RFX_SATURATION));
        // The contrast was never touched before the bypass. Moving it ends the bypass, which
        // brings back brightness and saturation, and then counts as an ordinary move, so three
        // effects are on afterwards.
        Move(d.BrightnessPage(), kContrastFader, 65);
        EXPECT_EQ(d.IsDlgButtonChecked(kBypassAll), BST_UNCHECKED);
        EXPECT_TRUE(SFXIsActive(object, RFX_BRIGHTNESS));
        EXPECT_TRUE(SFXIsActive(object, RFX_SATURATION));
        EXPECT_TRUE(SFXIsActive(object, RFX_CONTRAST));
        // Stepping away with the bypass on gives the object its effects back.
        Click(&d, kBypassAll);
        EXPECT_FALSE(SFXIsActive(object, RFX_CONTRAST));
        // False steps forward, here from the first object to the second. The step is asserted
        // because the checks below it mean something only once the other object is shown.
        ASSERT_TRUE(d.StepToObject(false));
        EXPECT_EQ(d.CurrentObject(), second);
        // `object` is no longer the shown one. Its bits are read to prove that leaving it undid
        // the bypass; otherwise the suspended effects would stay off for good.
        EXPECT_TRUE(SFXIsActive(object, RFX_CONTRAST));
        EXPECT_TRUE(SFXIsActive(object, RFX_BRIGHTNESS));
        EXPECT_EQ(d.BrightnessPage()->Fader(kBrightnessFader)->GetPos(), 50) << "the second object's own values";
        d.OnOK();
    });
}

// Auto exposure and auto colour cannot both be on. They also share an effect, so the test checks
// the boxes as well as the active bits.
TEST_F(CleaningDialogTest, TheAutomaticsSwitchEachOther)
{
    Run(object, [&](ScriptedCleaning& d) {
        CCleaningPage* page = d.BrightnessPage();
        Click(page, kAutoExposure);
        EXPECT_TRUE(SFXIsActive(object, FX_COLOR_RED_AUTO_EXPOSURE));
        EXPECT_EQ(object->ple_FXValues[FX_COLOR_RED_AUTO_EXPOSURE], kAutoColorOn);
        EXPECT_TRUE(page->IsChecked(kAutoExposure));
        Click(page, kAutoExposure);
        EXPECT_FALSE(SFXIsActive(object, FX_COLOR_RED_AUTO_EXPOSURE));
        EXPECT_FALSE(page->IsChecked(kAutoExposure));
        Click(page, kAutoExposure);
        Click(page, kAutoColor);
        EXPECT_FALSE(page->IsChecked(kAutoExposure));
        EXPECT_TRUE(page->IsChecked(kAutoColor));
        // Auto colour uses the red effect that auto exposure uses alone, plus one each for green
        // and blue. The red bit by itself therefore does not tell the two apart: here it is set
        // while the exposure box is clear.
        for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR})
            EXPECT_TRUE(SFXIsActive(object, id)) << id;
        // Boxes switched on over faders at rest: reset switches them off
        // though no fader moves.
        Click(page, kBrightnessCheck);
        Click(page, kGammaCheck);
        {
            std::lock_guard hold(VideoDrawMutex());
            SFXSetActive(object, FX_GAMMA_TYPE);
        }
        // These two lines make sure the case is the intended one: the brightness is switched on
        // while its fader stands at 50. Setting the fader to 50 on reset then moves nothing, so
        // the reset has to clear the bits without relying on a fader's message.
        ASSERT_TRUE(SFXIsActive(object, RFX_BRIGHTNESS));
        ASSERT_EQ(page->Fader(kBrightnessFader)->GetPos(), 50);
        Click(page, kResetBrightness);
        for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR,
                           RFX_BRIGHTNESS, FX_BRIGHT_GAMMA, FX_GAMMA_TYPE})
            EXPECT_FALSE(SFXIsActive(object, id)) << id;
        EXPECT_FALSE(page->IsChecked(kAutoColor));
        EXPECT_FALSE(page->IsChecked(kBrightnessCheck));
        d.OnOK();
    });
}

// One fader serves two opposite effects: above 50 it sharpens, below 50 it blurs, and at 50 both
// are off. Crossing the middle has to switch the one off as it switches the other on, as the step
// from 55 to 45 shows.
TEST_F(CleaningDialogTest, TheSharpnessPageChoosesBlurOrSharpen)
{
    Run(object, [&](ScriptedCleaning& d) {
        CCleaningPage* page = d.SharpnessPage();
        page->SetDlgItemText(kSharpnessEdit, "55");
        EXPECT_TRUE(SFXIsActive(object, RFX_SHARPEN));
        page->SetDlgItemText(kSharpnessEdit, "45");
        EXPECT_TRUE(SFXIsActive(object, RFX_BLUR));
        EXPECT_FALSE(SFXIsActive(object, RFX_SHARPEN));
        // This preset sets two values, the sharpening and the threshold, whose fader then stands
        // at 60. The list must still show entry 8 afterwards, although the page has followed the
        // new fader positions in the meantime.
        Select(page, kSharpnessList, 8); // "Contorni più nitidi"
        EXPECT_EQ(object->ple_FXValues[RFX_SHARPEN], 19660);
        EXPECT_EQ(object->ple_FXValues[FX_SEL_BLUR], -26342);
        EXPECT_EQ(page->Fader(kThresholdFader)->GetPos(), 60);
        EXPECT_EQ(page->SendToItem(kSharpnessList, CB_GETCURSEL, 0, 0), 8);
        Click(page, kResetSharpness);
        EXPECT_FALSE(SFXIsActive(object, RFX_SHARPEN));
        EXPECT_FALSE(SFXIsActive(object, RFX_BLUR));
        EXPECT_FALSE(page->IsChecked(kSharpnessCheck));
        // At the middle the check changes nothing.
        page->CheckDlgButton(kSharpnessCheck, BST_UNCHECKED);
        Click(page, kSharpnessCheck);
        EXPECT_FALSE(SFXIsActive(object, RFX_SHARPEN));
        EXPECT_FALSE(SFXIsActive(object, RFX_BLUR));
        d.OnOK();
    });
}

// The wheel takes a point relative to its centre, and the page turns it into an angle and a level.
// A point almost at the centre counts as no tone at all: (0.5, 0.5) lies about 0.71 away, inside
// the 0.78 limit.
TEST_F(CleaningDialogTest, TheColourWheelSetsTheToneAndResetClearsTheColours)
{
    Run(object, [&](ScriptedCleaning& d) {
        CVCColors* page = d.ColorsPage();
        page->OnWheelPoint(0.5f, 0.5f); // within 0.78 % of the centre
        EXPECT_FALSE(SFXIsActive(object, RFX_CLRCORR_LEVEL));
        EXPECT_FALSE(page->IsChecked(kColorToneCheck));
        // (40, 0) is well outside the neutral centre, so this one call writes the angle and the
        // level, switches the tone on and ticks its box. The level carries the active bit for both
        // values.
        page->OnWheelPoint(40, 0);
        EXPECT_EQ(object->ple_FXValues[RFX_CLRCORR_ANGLE], 16384);
        EXPECT_EQ(object->ple_FXValues[RFX_CLRCORR_LEVEL], 13056);
        EXPECT_TRUE(SFXIsActive(object, RFX_CLRCORR_LEVEL));
        EXPECT_TRUE(page->IsChecked(kColorToneCheck));
        Click(page, kWhiteBalanceCheck);
        EXPECT_TRUE(SFXIsActive(object, FX_WHITE_BALANCE));
        // Ticking the box without having picked a colour still needs a reference, so the default
        // one is stored together with the active bit.
        EXPECT_EQ(object->ple_FXValues[FX_WHITE_BALANCE], kDefaultWhiteReference);
        Click(page, kRedEyeCheck);
        EXPECT_TRUE(SFXIsActive(object, FX_RED_EYE_FILTER));
        Move(page, kGreenFader, 30);
        Click(page, kResetColors);
        for (int32_t id : {RFX_GREEN, RFX_CLRCORR_LEVEL, FX_WHITE_BALANCE, FX_RED_EYE_FILTER})
            EXPECT_FALSE(SFXIsActive(object, id)) << id;
        // For the white balance the reset clears the stored reference too, not just the bit, so a
        // colour picked earlier does not linger in the object.
        EXPECT_EQ(object->ple_FXValues[FX_WHITE_BALANCE], 0);
        for (int check :
             {kSaturationCheck, kRedCheck, kGreenCheck, kBlueCheck, kColorToneCheck, kWhiteBalanceCheck, kRedEyeCheck})
            EXPECT_FALSE(page->IsChecked(check)) << check;
        d.OnOK();
    });
}

TEST_F(CleaningDialogTest, TheTvPicturePageSwitchesInterlaceFlickerAndAntiCropping)
{
    // Only a change of the interlace bit makes the object's frames stale.
    static int dropped = 0;
    // The hook takes the place of the real cache clearing and only counts. The counter is a
    // static, so the lambda can reach it without capturing anything.
    GetPictureServices().InvalidateObjectFrameCache = [](PlayListEntry*, int) { ++dropped; };
    Run(object, [&](ScriptedCleaning& d) {
        CCleaningPage* page = d.InterlacePage();
        // Set to zero after the dialog has opened, so that calls made while it was being built do
        // not count.
        dropped = 0;
        Click(page, kInterlaceCheck);
        // Interlacing is a bit in the object's flag word and not an entry among the active
        // effects, so it is tested with a mask. The flicker filter below is an effect, and
        // switching it must leave this bit alone.
        EXPECT_TRUE(object->ple_FXFlags & kInterlaceInterpolation);
        EXPECT_EQ(dropped, 1);
        Click(page, kFlickerCheck);
        EXPECT_TRUE(SFXIsActive(object, FX_ANTIFLIMMER));
        EXPECT_TRUE(object->ple_FXFlags & kInterlaceInterpolation);
        EXPECT_EQ(dropped, 1) << "the flicker filter leaves the cached frames";
        Click(page, kAntiCroppingCheck);
        EXPECT_TRUE(SFXIsActive(object, RFX_ANTI_CROPPING));
        d.OnOK();
    });
}

// Changes on all four pages are thrown away by Cancel, then one change is kept by OK and taken
// back by a single undo. The comparison is made on snapshots of the effect data, because the
// objects themselves are exchanged on the way.
TEST_F(CleaningDialogTest, CancelBringsTheArrangementBackAndOkKeepsItForOneUndo)
{
    // Everything of an object's effects the dialog may change.
    struct Effects {
        std::vector<int32_t> values;
        std::vector<uint32_t> active;
        uint32_t flags;
        int32_t redEyes;
        // The defaulted comparison goes through each member in turn, so a member added to the
        // struct is compared without further work, as long as `save` fills it.
        bool operator==(const Effects&) const = default;
    };
    // The arrays are copied into vectors, so a snapshot holds no pointer into the object and stays
    // usable after Cancel has replaced it.
    const auto save = [](const PlayListEntry* o) {
        return Effects{{std::begin(o->ple_FXValues), std::end(o->ple_FXValues)},
                       {std::begin(o->ple_FXActive.words), std::end(o->ple_FXActive.words)},
                       o->ple_FXFlags,
                       o->ple_RedEyeCount};
    };
    const auto same = [](const Effects& a, const Effects& b) { return a == b; };
    object->ple_FXValues[RFX_BRIGHTNESS] = 1234;
    SFXSetActive(object, RFX_BRIGHTNESS);
    ASSERT_NE(CreateUndoProjekt(builder->vip), nullptr) << "the edit that set it";
    const Effects before = save(object);
    EXPECT_EQ(Run(object,
                  [&](ScriptedCleaning& d) {
                      Move(d.BrightnessPage(), kContrastFader, 90);
                      Click(d.BrightnessPage(), kAutoColor);
                      Move(d.ColorsPage(), kBlueFader, 10);
                      d.ColorsPage()->OnWheelPoint(30, 40);
                      Click(d.ColorsPage(), kWhiteBalanceCheck);
                      Move(d.SharpnessPage(), kSharpnessFader, 80);
                      Click(d.InterlacePage(), kAntiCroppingCheck);
                      Click(d.InterlacePage(), kFlickerCheck);
                      // Without this check the comparison after Cancel would also pass if none of
                      // the controls had done anything.
                      EXPECT_FALSE(same(before, save(d.CurrentObject()))) << "every page changed the object";
                      d.OnCancel();
                      // OnCancel has returned but the script is still running, so this looks at
                      // the state between closing and the end of DoModal. The player has to be
                      // gone by then, as its thread draws from the objects that are being
                      // replaced.
                      EXPECT_EQ(d.Player(), nullptr) << "no frame is drawn of the objects Cancel replaces";
                  }),
              IDCANCEL);
    // `object` may no longer be part of the arrangement here, so the object in its place is looked
    // up and used for the second run.
    PlayListEntry* kept = ObjectAt(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(same(before, save(kept))) << "Cancel brings the object back exactly";
    EXPECT_EQ(Run(kept,
                  [&](ScriptedCleaning& d) {
                      Move(d.BrightnessPage(), kContrastFader, 90);
                      d.OnOK();
                      EXPECT_EQ(d.Player(), nullptr) << "no frame is drawn while OK hands the changes on";
                  }),
              IDOK);
    EXPECT_TRUE(SFXIsActive(ObjectAt(0), RFX_CONTRAST));
    EXPECT_FALSE(same(before, save(ObjectAt(0))));
    // One step must be enough for the whole stay in the dialog. The object is looked up again
    // afterwards, as the undo also brings back an arrangement and not just values.
    UndoProjekt(builder->vip);
    EXPECT_TRUE(same(before, save(ObjectAt(0)))) << "one undo brings back the arrangement before";
}

// The button writes the shown object's settings to the others and closes the dialog by itself. The
// script calls no OnOK, so the IDOK below comes from the click.
TEST_F(CleaningDialogTest, ApplyToAllCarriesTheSettingsAndCloses)
{
    PlayListEntry* title = builder->Add(1, 0, 24000, MF_TITLE);
    EXPECT_EQ(Run(object,
                  [&](ScriptedCleaning& d) {
                      Move(d.ColorsPage(), kSaturationFader, 0);
                      Click(&d, kApplyToAll);
                  }),
              IDOK);
    EXPECT_TRUE(SFXIsActive(second, RFX_SATURATION));
    // Position 0 is the lowest percent and maps to -32768, the bottom of the value range. The
    // neighbour has to get exactly this value and not one rounded on the way.
    EXPECT_EQ(second->ple_FXValues[RFX_SATURATION], -32768);
    EXPECT_FALSE(SFXIsActive(title, RFX_SATURATION)) << "titles are left alone";
}

// Names of up to 28 characters stay as they are and longer ones get three dots. 29 characters
// become 32. 200 characters are cut to 76 and with the dots make 79, which leaves room for the
// closing zero in the 80 characters of the standard tooltip record.
TEST_F(CleaningDialogTest, LongNamesFitTheToolTipWithTheirEllipsis)
{
    EXPECT_EQ(CVideoCleaningDlg::ObjectNameTip("Short name"), "Short name");
    const std::string long28(28, 'a'), long29(29, 'b'), long200(200, 'c');
    EXPECT_EQ(CVideoCleaningDlg::ObjectNameTip(long28.c_str()), long28);
    EXPECT_EQ(CVideoCleaningDlg::ObjectNameTip(long29.c_str()), long29 + "...");
    const std::string tip = CVideoCleaningDlg::ObjectNameTip(long200.c_str());
    EXPECT_EQ(tip.size(), 79u);
    EXPECT_EQ(tip.substr(76), "...");
}

// The skin beside the test program, which has the main frame's pictures too.
using CleaningNameTipTest = EffectPagesFixture;

TEST_F(CleaningNameTipTest, TheNameLabelsTipGoesToTheProgramsTooltipWhenItShowsOne)
{
    // The name label asks: the standard record answers without the program's
    // tooltip, the tooltip itself when the program shows one.
    const std::string name(30, 'n');
    // Thirty characters are above the limit of 28, so the expected text is the whole name with the
    // dots. That also tells the tooltip's text apart from the plain name.
    std::snprintf(object->ple_Name, sizeof object->ple_Name, "%s", name.c_str());
    const auto ask = [](ScriptedCleaning& d) {
        // The record starts out zeroed, so an empty string in the result means that the dialog
        // wrote no text into it. TTF_IDISHWND says that idFrom holds a window handle and not a
        // control id.
        NMTTDISPINFO info{};
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(d.GetDlgItem(kObjectName)->GetSafeHwnd());
        info.hdr.code = TTN_NEEDTEXT;
        info.uFlags = TTF_IDISHWND;
        ::SendMessage(d.GetSafeHwnd(), WM_NOTIFY, kObjectName, reinterpret_cast<LPARAM>(&info));
        return std::string(info.szText);
    };
    RunCleaning(builder->vip, object, [&](ScriptedCleaning& d) {
        EXPECT_EQ(ask(d), name + "...");
        d.OnOK();
    });
    // The flags are global to the program, so they are kept here and put back at the end for the
    // tests that follow.
    const int32_t flags2 = SaveSampleBase.Flags2;
    SaveSampleBase.Flags2 |= kProgramToolTips;
    // Created with new and never deleted here: an MFC frame window deletes itself once it is
    // destroyed, which DestroyWindow at the end brings about.
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, "tev4"));
    ASSERT_NE(frame->GetToolTip(), nullptr);
    RunCleaning(builder->vip, object, [&](ScriptedCleaning& d) {
        // The same question now leaves the record empty, because the text went to the main frame's
        // tooltip. The state, the current tool and its text are then checked there.
        EXPECT_EQ(ask(d), "") << "the program's tooltip took the text";
        EXPECT_TRUE(frame->GetToolTip()->GetState() & TTF_VISIBLE);
        ASSERT_NE(frame->GetToolTip()->CurrentTool(), nullptr);
        EXPECT_EQ(frame->GetToolTip()->CurrentTool()->text, name + "...");
        d.OnOK();
    });
    frame->DestroyWindow();
    SaveSampleBase.Flags2 = flags2;
}

TEST_F(CleaningDialogTest, HeldRewindStepsBackEachTickAndReleasingResumesPlaying)
{
    // With the manual clock, time passes only in AdvanceUserClock. Each advance makes the scrub
    // timer due and the Pump after it delivers the message, so the number of ticks does not depend
    // on the machine's speed.
    UseManualUserClock(1000);
    Run(object, [&](ScriptedCleaning& d) {
        ASSERT_NE(d.Player(), nullptr);
        ASSERT_NE(d.PositionSlider().GetSafeHwnd(), nullptr);
        EXPECT_EQ(d.PositionSlider().GetRangeMin(), object->ple_StartZeit);
        // The end of an object is exclusive, so the last position the slider may take is one
        // sample before it.
        EXPECT_EQ(d.PositionSlider().GetRangeMax(), object->ple_EndZeit - 1);
        // The thumb follows each position the player shows.
        d.Player()->ShowVideoAtPosition(object->ple_StartZeit + 5000);
        EXPECT_EQ(d.PositionSlider().GetValue(), object->ple_StartZeit + 5000);
        const int32_t from = object->ple_StartZeit + 30000;
        // The thumb is put 30000 after the start, far enough in that two steps back do not run
        // into the start of the object, where the position could fall no further.
        d.PositionSlider().SetThumbPos(from, TRUE, TRUE);
        ASSERT_EQ(d.SliderPosition(), from);
        d.SetScrub(CVideoCleaningDlg::Scrub::RewindHeld);
        AdvanceUserClock(kScrubTimerMs);
        Pump();
        const int32_t first = d.SliderPosition();
        // One frame (1920 samples) back from 3000 before the slider's value, on the frame grid.
        EXPECT_LE(first, from - kScrubOffset);
        // The step may come out up to one frame longer because the position is moved onto the
        // frame grid. Counted from the start of the object, the first tick has to land between
        // 30000 - 3000 - 1920 = 25080 and 27000.
        EXPECT_GE(first, from - kScrubOffset - 1920);
        AdvanceUserClock(kScrubTimerMs);
        Pump();
        EXPECT_LT(d.SliderPosition(), first) << "each tick steps on";
        d.SetScrub(CVideoCleaningDlg::Scrub::RewindReleased);
        const int32_t released = d.SliderPosition();
        // Four periods go by after the release. A timer left running would have moved the position
        // at least once.
        AdvanceUserClock(4 * kScrubTimerMs);
        Pump();
        EXPECT_EQ(d.SliderPosition(), released) << "the timer ends with the button";
        // Held while playing: playing stops and comes back on release.
        d.OnPlay();
        ASSERT_EQ(d.Player()->GetState(), CVideo::STATE_PLAYING);
        for (int id : {kRewind, kForward})
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id << " while playing";
        // The buttons are disabled while playing, so the state is set directly and not by a mouse
        // press. Holding has to remember that the object was playing, since the release decides by
        // this whether to start again.
        d.SetScrub(CVideoCleaningDlg::Scrub::ForwardHeld);
        EXPECT_NE(d.Player()->GetState(), CVideo::STATE_PLAYING);
        d.SetScrub(CVideoCleaningDlg::Scrub::ForwardReleased);
        EXPECT_EQ(d.Player()->GetState(), CVideo::STATE_PLAYING);
        // A release the button never saw pressed (the press began elsewhere)
        // leaves the playing alone.
        d.SetScrub(CVideoCleaningDlg::Scrub::ForwardReleased);
        EXPECT_EQ(d.Player()->GetState(), CVideo::STATE_PLAYING);
        d.OnStop();
        for (int id : {kRewind, kForward})
            EXPECT_TRUE(d.GetDlgItem(id)->IsWindowEnabled()) << id << " after stop";
        d.OnOK();
    });
    // The manual clock is shared by the whole program; timers of later tests would stand still
    // without this.
    UseRealUserClock();
}

TEST_F(CleaningDialogTest, TheAutomaticsAnalyseTheShownFrame)
{
    // A grey ramp over a narrow band of levels, with a blue cast.
    PilPicture ramp(64, 32,
                    "for x in range(64):\n"
                    "    for y in range(32):\n"
                    "        im.putpixel((x, y), (100 + x // 4, 100 + x // 4, 150 + x // 4))\n");
    // x // 4 runs from 0 to 15 over the 64 columns, so red and green go from 100 to 115 and blue
    // from 150 to 165. The narrow range gives the contrast something to widen, and the surplus of
    // 50 in blue gives the colour correction a clear direction.
    PlayListEntry* picture = ramp.Place(builder->Add(1, 0, 96000, MF_PICTURE));
    Run(picture, [&](ScriptedCleaning& d) {
        Click(d.BrightnessPage(), kAutoContrast);
        EXPECT_EQ(picture->ple_FXValues[FX_GAMMA_TYPE], 2);
        EXPECT_EQ(d.BrightnessPage()->SendToItem(kGammaList, CB_GETCURSEL, 0, 0), 0);
        // Only what differs from rest is switched on. The brightness keeps the value 0 and stays
        // off, while the contrast is raised.
        EXPECT_FALSE(SFXIsActive(picture, RFX_BRIGHTNESS)) << "the brightness stays at its middle";
        EXPECT_EQ(picture->ple_FXValues[RFX_BRIGHTNESS], 0);
        EXPECT_TRUE(SFXIsActive(picture, RFX_CONTRAST));
        EXPECT_GT(d.BrightnessPage()->Fader(kContrastFader)->GetPos(), 50) << "a narrow range asks for contrast";
        Click(d.ColorsPage(), kAutoColors);
        const int red = d.ColorsPage()->Fader(kRedFader)->GetPos(),
                  green = d.ColorsPage()->Fader(kGreenFader)->GetPos(),
                  blue = d.ColorsPage()->Fader(kBlueFader)->GetPos();
        // The cast is taken out from both sides: blue goes below its middle, red and green above
        // it. Only the directions are checked, as the exact amounts are up to the analysis.
        EXPECT_LT(blue, 50) << "less blue";
        EXPECT_GT(red, 50);
        EXPECT_GT(green, 50);
        EXPECT_TRUE(SFXIsActive(picture, RFX_BLUE));
        d.OnOK();
    });
    // A video object without a reader lends no frame: nothing changes.
    Run(object, [&](ScriptedCleaning& d) {
        Click(d.BrightnessPage(), kAutoContrast);
        Click(d.ColorsPage(), kAutoColors);
        d.OnOK();
    });
    // The clicks on the second object had no picture to work on. The bits have to stay off and the
    // kind at 0, not at the 2 that the automatic wrote for the picture.
    for (int32_t id : {RFX_CONTRAST, RFX_BLUE, FX_GAMMA_TYPE})
        EXPECT_FALSE(SFXIsActive(object, id)) << id;
    EXPECT_EQ(object->ple_FXValues[FX_GAMMA_TYPE], 0);
}

TEST_F(CleaningDialogTest, TheTabsShowOnePageEach)
{
    Run(object, [&](ScriptedCleaning& d) {
        HWND tabs = d.GetSafeHwnd(); // the tab buttons are the dialog's children
        const char* names[] = {"video_cleaning_brightness_tab", "video_cleaning_colours", "video_cleaning_sharpness",
                               "video_cleaning_tv_picture"};
        // The pages are visited from the last to the first, and `names` follows the tab numbers,
        // so each screenshot gets the name of its page. Odd tabs start with the pipette on and
        // even ones with the rectangle tool, so both tools are seen to end on a change of page.
        for (int tab = 3; tab >= 0; --tab) {
            // A tool of the preview ends with its page.
            tab % 2 ? d.EnablePipette(true) : d.EnableRectangleTool(true);
            // The buttons have consecutive ids from kFirstTabButton on, so the tab's number is the
            // offset.
            ASSERT_NE(::GetDlgItem(tabs, kFirstTabButton + tab), nullptr) << tab;
            HWND button = ::GetDlgItem(tabs, kFirstTabButton + tab);
            ::SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            ::SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
            Pump();
            // All four pages are looked at after each press: the chosen one has to be visible and
            // the other three hidden, the one just left included.
            for (int page = 0; page < 4; ++page)
                EXPECT_EQ(d.GetPage(page)->IsWindowVisible() != 0, page == tab) << tab << " " << page;
            EXPECT_FALSE(d.Monitor().PipetteOn()) << tab;
            EXPECT_FALSE(d.Monitor().TrackerOn()) << tab;
            Screenshot(d.GetSafeHwnd(), names[tab]);
        }
        // The tab items are as wide as the first tab's button and as high as its face.
        CRect face, button;
        ::GetClientRect(::GetDlgItem(tabs, kFirstTabButton), &face);
        ::GetWindowRect(::GetDlgItem(tabs, kFirstTabButton), &button);
        // Measured once the loop has run. The width comes from the button's window and the height
        // from its client area, so a border of the button counts for the one and not for the
        // other.
        const SIZE item = TabItemSize(d.GetDlgItem(kTabs)->GetSafeHwnd());
        EXPECT_EQ(item.cx, button.Width());
        EXPECT_GT(item.cx, 30);
        EXPECT_EQ(item.cy, face.Height());
        d.OnOK();
    });
}

// The dialog writes the effects on this thread while the player's worker reads them for its
// frames. The last value has to stand at the end, and the worker must have delivered something in
// the meantime.
TEST_F(CleaningDialogTest, FaderMovesWhileThePlayerDrawsEndWithTheLastValue)
{
    PilPicture picture(96, 64, "im.paste((90, 120, 150), (0, 0, 96, 64))\n");
    PlayListEntry* shown = picture.Place(builder->Add(1, 0, 96000, MF_PICTURE));
    Run(shown, [&](ScriptedCleaning& d) {
        ASSERT_NE(d.Player(), nullptr);
        CCleaningPage* page = d.BrightnessPage();
        // Each move queues a frame for the player's worker while the next
        // move writes the effects again.
        for (int i = 0; i < 200; ++i)
            Move(page, kBrightnessFader, 20 + i % 60);
        // The positions run from 20 to 79 again and again, passing 50, where the effect goes off
        // for a moment. The last round is i = 199, and 199 % 60 is 19, so the fader ends at 39.
        const int32_t last = PercentToEffectValue(shown, 20 + 199 % 60, RFX_BRIGHTNESS, 0);
        EXPECT_EQ(shown->ple_FXValues[RFX_BRIGHTNESS], last);
        // Waits for the first frame for at most 200 times 5 ms, one second of sleep, and stops as
        // soon as one has arrived. If none comes, the check below fails and the test does not
        // hang.
        for (int wait = 0; wait < 200 && d.Player()->GetFramesServed() == 0; ++wait)
            Sleep(5);
        EXPECT_GT(d.Player()->GetFramesServed(), 0);
        d.OnOK();
    });
}

// Stepping only changes which object is shown; settings travel only on the explicit command. Red
// on the colour page and the interlace bit stand for the two kinds of settings, effects with a
// value and flags.
TEST_F(CleaningDialogTest, StepsCarryNothingButCopyFromThePreviousCarriesTheSettings)
{
    Run(object, [&](ScriptedCleaning& d) {
        EXPECT_FALSE(d.GetDlgItem(IDC_PREVNEXT_PREVIOUS)->IsWindowEnabled()) << "no object before the first";
        EXPECT_TRUE(d.GetDlgItem(IDC_PREVNEXT_NEXT)->IsWindowEnabled());
        Move(d.ColorsPage(), kRedFader, 80);
        Click(d.InterlacePage(), kInterlaceCheck);
        ASSERT_TRUE(d.StepToObject(false));
        EXPECT_FALSE(SFXIsActive(second, RFX_RED));
        EXPECT_EQ(d.ColorsPage()->Fader(kRedFader)->GetPos(), 50);
        // The command is sent as the button would send it, which needs no button to be visible or
        // enabled.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PREVNEXT_FROM_PREVIOUS, BN_CLICKED), 0);
        EXPECT_TRUE(SFXIsActive(second, RFX_RED));
        EXPECT_EQ(second->ple_FXValues[RFX_RED], object->ple_FXValues[RFX_RED]);
        EXPECT_TRUE(second->ple_FXFlags & kInterlaceInterpolation);
        EXPECT_EQ(d.ColorsPage()->Fader(kRedFader)->GetPos(), 80) << "the pages show what came over";
        EXPECT_TRUE(d.InterlacePage()->IsChecked(kInterlaceCheck));
        d.OnOK();
    });
}

TEST_F(CleaningDialogTest, ThePreviewShowsTheObjectsFrameWithItsEffects)
{
    // The movie and the picture both have a ratio of 4 to 3 (384 by 288 and 64 by 48), so the grey
    // fills the frame and the middle of the monitor surely shows it.
    builder->vip->pi_Res[0] = 384;
    builder->vip->pi_Res[1] = 288;
    PilPicture grey(64, 48, "im.paste((100, 100, 100), (0, 0, 64, 48))\n");
    PlayListEntry* shown = grey.Place(builder->Add(1, 0, 96000, MF_PICTURE));
    // The middle pixel of the preview monitor on the composed screen.
    const auto middle = [](ScriptedCleaning& d) {
        CRect r;
        d.Monitor().GetWindowRect(&r);
        // The screen is composed anew on each call, so polling sees what has been painted since
        // the last look.
        return ComposeScreen().ColorAt(r.CenterPoint().x, r.CenterPoint().y);
    };
    Run(shown, [&](ScriptedCleaning& d) {
        // Frames come from the player's thread: a loaded machine may take a while.
        const auto waitFor = [&](auto shown) {
            COLORREF now = middle(d);
            for (int wait = 0; wait < 200 && !shown(now); ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                Pump();
                now = middle(d);
            }
            return now;
        };
        d.ShowPreviewFrame();
        const COLORREF plain = waitFor([](COLORREF c) { return std::abs(GetRValue(c) - 100) <= 3; });
        EXPECT_NEAR(GetRValue(plain), 100, 3) << std::hex << plain;
        EXPECT_NEAR(GetGValue(plain), 100, 3);
        // The brightened colour is only required to be more than 20 above the plain one, for
        // example above 120 for a plain 100. It then serves as the reference for the repaint
        // below, where it has to come back exactly.
        Move(d.BrightnessPage(), kBrightnessFader, 80);
        d.ShowPreviewFrame();
        const COLORREF brighter = waitFor([&](COLORREF c) { return GetRValue(c) > GetRValue(plain) + 20; });
        EXPECT_GT(GetRValue(brighter), GetRValue(plain) + 20) << std::hex << brighter;
        // Painted over, the monitor gets its frame back.
        d.Monitor().InvalidateRect(nullptr, TRUE);
        const COLORREF back = waitFor([&](COLORREF c) { return c == brighter; });
        EXPECT_EQ(back, brighter);
        // The frame around the preview leaves the preview's place out.
        auto* frame = dynamic_cast<CZQ_ColorFrame*>(d.GetDlgItem(kPreviewFrame));
        // The cast gives null if the control was not created as this frame class, and the
        // assertion stops the script before the pointer is used.
        ASSERT_NE(frame, nullptr);
        CRect monitor;
        d.Monitor().GetWindowRect(&monitor);
        // The clip areas are kept in the frame's own coordinates, so the monitor's rectangle is
        // converted from the screen before the two are compared.
        frame->ScreenToClient(&monitor);
        ASSERT_EQ(frame->GetClipAreas().size(), 1u);
        EXPECT_EQ(CRect(frame->GetClipAreas()[0].area), monitor);
        Screenshot(d.GetSafeHwnd(), "video_cleaning_preview");
        d.OnOK();
    });
}

// Only objects marked as selected are offered the change. Both are marked here, the shown one and
// the other, so that OK has a reason to ask.
TEST_F(CleaningDialogTest, OkOffersTheChangesToTheOtherSelectedObjects)
{
    object->ple_Flags |= PLE_SELECTED;
    second->ple_Flags |= PLE_SELECTED;
    // The answer has to wait in the queue before OK is pressed, because the question comes up
    // inside OnOK and nobody is there to answer it. An empty queue afterwards proves that it was
    // asked.
    sink.QueueAnswer(1); // "Modifica selezionati"
    Run(object, [&](ScriptedCleaning& d) {
        Move(d.BrightnessPage(), kContrastFader, 75);
        d.OnOK();
    });
    EXPECT_EQ(sink.PendingAnswers(), 0) << "the question was asked";
    EXPECT_TRUE(SFXIsActive(second, RFX_CONTRAST));
    EXPECT_EQ(second->ple_FXValues[RFX_CONTRAST], object->ple_FXValues[RFX_CONTRAST]);
}

} // namespace

namespace {

// The mouse is injected at screen positions here, unlike the test that calls SetScrub, so the
// presses take the real way through the message queue and the dialog's PreTranslateMessage.
TEST_F(CleaningDialogTest, HeldRewindOrFastForwardScrubsAndTheDialogKeepsItsKeys)
{
    struct Case {
        int button;
        CVideoCleaningDlg::Scrub held, released;
    };
    const INT_PTR result = Run(object, [&](ScriptedCleaning& d) {
        for (const Case& c :
             {Case{kRewind, CVideoCleaningDlg::Scrub::RewindHeld, CVideoCleaningDlg::Scrub::RewindReleased},
              Case{kForward, CVideoCleaningDlg::Scrub::ForwardHeld, CVideoCleaningDlg::Scrub::ForwardReleased}}) {
            CRect r;
            d.GetDlgItem(c.button)->GetWindowRect(&r);
            const CPoint at = r.CenterPoint();
            InjectMouseButton(MouseButton::Left, true, at.x, at.y);
            // The injected press only lies in the queue. It needs the Pump to reach the dialog,
            // and the release has to be injected after that so that both states can be seen
            // separately.
            Pump();
            EXPECT_EQ(d.ScrubState(), c.held) << c.button;
            InjectMouseButton(MouseButton::Left, false, at.x, at.y);
            Pump();
            EXPECT_EQ(d.ScrubState(), c.released) << c.button;
        }
        // A press elsewhere, even on a page's control of the same id, scrubs nothing.
        d.SetScrub(CVideoCleaningDlg::Scrub::None);
        CStatic lookalike;
        // The static has the rewind button's id but belongs to a page. Comparing ids alone would
        // mistake it for the button, so the window itself has to decide.
        ASSERT_TRUE(lookalike.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 8, 8), d.BrightnessPage(), kRewind));
        for (HWND w : {lookalike.GetSafeHwnd(), d.GetDlgItem(kPlay)->GetSafeHwnd()}) {
            MSG press{w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2), 0, {}};
            // False means the message was not used up and goes on to its window. Taking it here
            // would leave the play button without its press.
            EXPECT_FALSE(d.PreTranslateMessage(&press)) << "the press goes on to its window";
            EXPECT_EQ(d.ScrubState(), CVideoCleaningDlg::Scrub::None);
        }
        lookalike.DestroyWindow();
        // The dialog's own keys still work: Tab moves the focus, Escape cancels.
        CWnd* ok = d.GetDlgItem(IDOK);
        ok->SetFocus();
        MSG tab{ok->GetSafeHwnd(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        EXPECT_TRUE(d.PreTranslateMessage(&tab));
        EXPECT_NE(::GetFocus(), ok->GetSafeHwnd());
        // The key is addressed to whichever window has the focus now, since Tab has just moved it
        // away from OK.
        MSG escape{::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
        EXPECT_TRUE(d.PreTranslateMessage(&escape));
        Pump();
        // If Escape did not close the dialog, the modal loop would run on without end. IDABORT
        // gets out of it and makes the check for IDCANCEL below fail.
        if (d.ContinueModal())
            d.EndDialog(IDABORT); // Escape left it open
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(CleaningDialogTest, ThePositionSliderShowsItsThumbFromTheSkinsPicture)
{
    Run(object, [&](ScriptedCleaning& d) {
        CWnd& slider = d.PositionSlider();
        slider.InvalidateRect(nullptr, TRUE);
        Pump();
        CRect area;
        slider.GetWindowRect(&area);
        ASSERT_GT(area.Width(), 20);
        // The screen is composed only after the Pump, which lets the invalidated slider paint
        // itself first.
        const ScreenImage& screen = ComposeScreen();
        // The skin's thumb is blue; the bar and the face are grey.
        int blue = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const COLORREF c = screen.ColorAt(x, y);
                // The comparison counts as 1 or 0 and is added up. In a grey pixel blue and red
                // are equal, so the margin of 60 leaves out the bar and the face and counts only
                // the thumb.
                blue += GetBValue(c) > GetRValue(c) + 60;
            }
        EXPECT_GT(blue, 40) << "the thumb's pixels";
        Screenshot(d.GetSafeHwnd(), "video_cleaning_position_slider");
        d.OnOK();
    });
}

// The border is two pixels wide, dark outside and light inside, with dark pixels at the inner
// bottom corners. It is checked at single pixels on the middle lines and in the corners, so a
// shift by one pixel already shows.
TEST_F(CleaningDialogTest, TheTabAreaHasItsTwoToneBevelAndTheLineBesideTheTabs)
{
    Run(object, [&](ScriptedCleaning& d) {
        CWnd* tabs = d.GetDlgItem(kTabs);
        tabs->InvalidateRect(nullptr, TRUE);
        Pump();
        CRect client, button;
        tabs->GetClientRect(&client);
        tabs->ClientToScreen(&client);
        int buttonsEnd = client.left;
        for (int tab = 0; tab < 4; ++tab) {
            d.GetDlgItem(kFirstTabButton + tab)->GetWindowRect(&button);
            // The right edge of the rightmost button marks where the line beside the tabs begins,
            // whatever order the buttons stand in.
            buttonsEnd = std::max(buttonsEnd, static_cast<int>(button.right));
        }
        // The page area starts one button height below the top of the tab control. `button` still
        // holds the last tab's rectangle from the loop.
        const CRect area(client.left, client.top + button.Height(), client.right, client.bottom);
        ASSERT_LT(buttonsEnd, area.right - 10) << "the buttons leave room for the line";
        const ScreenImage& screen = ComposeScreen();
        // The mask keeps the three colour bytes, so whatever is in the top byte cannot upset the
        // comparison with an RGB value.
        const auto at = [&](int x, int y) { return screen.ColorAt(x, y) & 0xFFFFFF; };
        const COLORREF dark = RGB(69, 69, 69), light = RGB(133, 133, 133);
        const COLORREF face = d.GetBackgroundColor();
        const int midY = area.CenterPoint().y, midX = area.CenterPoint().x;
        struct Pixel {
            int x, y;
            COLORREF colour;
            const char* what;
        };
        for (const Pixel& p :
             {Pixel{area.left, midY, dark, "left, outer"}, Pixel{area.left + 1, midY, light, "left, inner"},
              Pixel{area.right - 1, midY, dark, "right, outer"}, Pixel{area.right - 2, midY, light, "right, inner"},
              Pixel{midX, area.bottom - 1, dark, "bottom, outer"}, Pixel{midX, area.bottom - 2, light, "bottom, inner"},
              Pixel{area.left + 1, area.bottom - 2, dark, "bottom left corner"},
              Pixel{area.right - 2, area.bottom - 2, dark, "bottom right corner"},
              Pixel{area.right - 5, area.top + 1, dark, "the line beside the tabs"},
              Pixel{buttonsEnd + 1, area.top + 1, dark, "the line from the buttons' end"},
              Pixel{buttonsEnd - 3, area.top + 1, face, "no line under the buttons"},
              Pixel{area.right - 5, area.top, face, "the band above the line"}})
            EXPECT_EQ(at(p.x, p.y), p.colour) << p.what << std::hex << " 0x" << at(p.x, p.y);
        Screenshot(d.GetSafeHwnd(), "video_cleaning_tab_bevel");
        d.OnOK();
    });
}

} // namespace

namespace {

TEST_F(CleaningDialogTest, EachPresetListDropsAsWideAsItsLongestEntry)
{
    // The widest entry in the list's font.
    const auto widest = [](HWND list) {
        HDC dc = ::GetDC(list);
        // A fresh device context has the system font selected. The widths are right only with the
        // list's own font, and the old one is put back before the context is released.
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessage(list, WM_GETFONT, 0, 0)));
        LONG most = 0;
        for (int i = 0; i < static_cast<int>(::SendMessage(list, CB_GETCOUNT, 0, 0)); ++i) {
            char text[128] = {};
            ::SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            SIZE size{};
            ::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
            most = std::max(most, size.cx);
        }
        ::SelectObject(dc, old);
        ::ReleaseDC(list, dc);
        return most;
    };
    Run(object, [&](ScriptedCleaning& d) {
        // Lists narrower than their entries drop wider than themselves.
        for (auto [page, list] : {std::pair<CCleaningPage*, int>{d.BrightnessPage(), kBrightnessList},
                                  {d.ColorsPage(), kColorList},
                                  {d.SharpnessPage(), kSharpnessList}}) {
            CWnd* box = page->GetDlgItem(list);
            CRect r;
            box->GetWindowRect(&r);
            page->ScreenToClient(&r);
            // Each list is made 40 pixels wide and emptied, so the width found later cannot stem
            // from the control's size or from an earlier filling. FillPresetLists has to fill it
            // again and set the drop width itself.
            box->MoveWindow(r.left, r.top, 40, r.Height());
            box->SendMessage(CB_RESETCONTENT);
        }
        d.FillPresetLists();
        for (auto [page, list] : {std::pair<CCleaningPage*, int>{d.BrightnessPage(), kBrightnessList},
                                  {d.ColorsPage(), kColorList},
                                  {d.SharpnessPage(), kSharpnessList}}) {
            HWND box = page->GetDlgItem(list)->GetSafeHwnd();
            const auto dropped = static_cast<LONG>(::SendMessage(box, CB_GETDROPPEDWIDTH, 0, 0));
            const LONG text = widest(box);
            // The dropped width is bounded on both sides: for a longest text of 150 pixels it has
            // to be from 151 to 179. Below that the text would be cut, above it the list would be
            // wider than it needs to be.
            EXPECT_GT(dropped, text) << list;
            EXPECT_LT(dropped, text + 30) << list << ": the edges and the scroll bar only";
        }
        d.OnOK();
    });
}

} // namespace

namespace {

TEST_F(CleaningDialogTest, HelpAsksForTheDialogsTopic)
{
    static std::vector<uint32_t> topics;
    // The vector is static so that the hook can reach it without a capture. It is emptied because
    // a repeated run in the same process would still find the topics of the run before.
    topics.clear();
    GetShellServices().ShowHelpTopic = [](uint32_t topic) { topics.push_back(topic); };
    Run(object, [&](ScriptedCleaning& d) {
        d.GetDlgItem(static_cast<int>(ID_HELP))->SendMessage(BM_CLICK);
        d.OnOK();
    });
    GetShellServices().ShowHelpTopic = nullptr;
    // Comparing the whole vector checks the number of calls too: one click asks once, for topic
    // 131072 + 992 = 132064.
    EXPECT_EQ(topics, (std::vector<uint32_t>{0x20000 + 992}));
}

} // namespace

namespace {

// The saved movie, read back by cmp: Cancel after changes on every page
// saves the same bytes, and OK is undone by one step.
TEST_F(CleaningDialogTest, CancelSavesTheSameMovieAndOkIsOneUndoStep)
{
    // The saves may fall in different seconds of the clock.
    SetFixedSaveTime(1767225600);
    const auto saved = [&](const char* name) {
        const std::string path = folder / name;
        // Each call writes the movie under its own name, so the files of all the stages lie side
        // by side and can be compared with the first.
        EXPECT_EQ(SaveMovieFrameToFile(path.c_str(), builder->vip, SAVE_NO_MEDIA_LIST, nullptr), MMSYSERR_NOERROR);
        return path;
    };
    const auto equal = [](const std::string& a, const std::string& b) {
        // cmp ends with 0 only for files that are the same byte for byte; a difference or a
        // missing file gives another status. The quotes keep a path with spaces in one piece.
        return std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
    };
    // Both runs use the same changes, at least one on each of the four pages, so Cancel and OK are
    // measured against the same amount of work.
    const auto changeEveryPage = [&](ScriptedCleaning& d) {
        Move(d.BrightnessPage(), kBrightnessFader, 70);
        Click(d.BrightnessPage(), kAutoExposure);
        Move(d.ColorsPage(), kSaturationFader, 20);
        d.ColorsPage()->OnWheelPoint(-30, 10);
        Move(d.SharpnessPage(), kSharpnessFader, 20);
        Click(d.InterlacePage(), kInterlaceCheck);
        Click(d.InterlacePage(), kAntiCroppingCheck);
    };
    const std::string first = saved("first.mvm");
    Run(object, [&](ScriptedCleaning& d) {
        changeEveryPage(d);
        d.OnCancel();
    });
    EXPECT_TRUE(equal(first, saved("cancelled.mvm")));
    // The Cancel before this has put copies in place of the objects, so the dialog is opened on
    // the one that is now in the arrangement.
    Run(ObjectAt(0), [&](ScriptedCleaning& d) {
        changeEveryPage(d);
        d.OnOK();
    });
    // Shows that the changes do reach the saved file. Without it the two comparisons for equality
    // would prove little.
    EXPECT_FALSE(equal(first, saved("kept.mvm")));
    UndoProjekt(builder->vip);
    // The undo leaves the project marked changed, and a save writes the mark.
    builder->vip->pi_StateFlags &= ~PI_STATE_CHANGE_BITS;
    EXPECT_TRUE(equal(first, saved("undone.mvm")));
    SetFixedSaveTime(0);
}

} // namespace

namespace {

// With the movie's TV margins rendered, an anti-cropped picture is drawn
// inside them: the preview shows black borders of the margins' widths.
TEST_F(CleaningDialogTest, RenderedTvMarginsLeaveBlackBordersAroundAnAntiCroppedPicture)
{
    // Movie and picture have the same 4 to 3 ratio, so without margins the picture fills the
    // frame. Any black at the edge then comes from the margins and not from fitting the picture
    // in.
    builder->vip->pi_Res[0] = 384;
    builder->vip->pi_Res[1] = 288;
    PilPicture grey(64, 48, "im.paste((100, 100, 100), (0, 0, 64, 48))\n");
    PlayListEntry* shown = grey.Place(builder->Add(1, 0, 96000, MF_PICTURE));
    SFXSetActive(shown, RFX_ANTI_CROPPING);
    for (int32_t& margin : builder->vip->pi_SafeAreaMargins)
        margin = 20; // 10 % on each side
    // The first lit pixel from each side along the middle lines.
    struct Borders {
        int left, right, top, bottom, width, height;
    };
    const auto borders = [](ScriptedCleaning& d) {
        d.ShowPreviewFrame();
        Pump();
        CRect r;
        d.Monitor().GetWindowRect(&r);
        const ScreenImage& screen = ComposeScreen();
        // The picture's grey has a red of 100 and the border has 0, so 50 separates the two even
        // if scaling blurs the edge a little.
        const auto lit = [&](int x, int y) { return GetRValue(screen.ColorAt(x, y)) > 50; };
        const int midX = r.CenterPoint().x, midY = r.CenterPoint().y;
        Borders b{0, 0, 0, 0, r.Width(), r.Height()};
        // Each count stops at the middle of the monitor, so a preview that stayed black ends the
        // loop with half the width, which the checks report.
        while (b.left < r.Width() / 2 && !lit(r.left + b.left, midY))
            ++b.left;
        while (b.right < r.Width() / 2 && !lit(r.right - 1 - b.right, midY))
            ++b.right;
        while (b.top < r.Height() / 2 && !lit(midX, r.top + b.top))
            ++b.top;
        while (b.bottom < r.Height() / 2 && !lit(midX, r.bottom - 1 - b.bottom))
            ++b.bottom;
        return b;
    };
    // The margins and the effect are the same in both rounds and only the movie's switch differs.
    // The round without rendering has to show no border, which ties the border of the second round
    // to the switch.
    for (const bool rendered : {false, true}) {
        builder->vip->pi_SafeAreaOn = rendered ? 1 : 0;
        Run(shown, [&](ScriptedCleaning& d) {
            const Borders b = borders(d);
            // A tenth of the monitor's own size is expected on each side: 32 pixels across and 24
            // down for a monitor of 320 by 240, for instance. The tolerance of 2 takes up the
            // rounding when the frame is scaled to the monitor.
            const int side = rendered ? b.width / 10 : 0, band = rendered ? b.height / 10 : 0;
            EXPECT_NEAR(b.left, side, 2) << rendered;
            EXPECT_NEAR(b.right, side, 2) << rendered;
            EXPECT_NEAR(b.top, band, 2) << rendered;
            EXPECT_NEAR(b.bottom, band, 2) << rendered;
            d.OnOK();
        });
    }
}

} // namespace
