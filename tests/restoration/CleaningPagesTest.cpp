// The four pages of the audio cleaning dialog driven through their controls
// on the offscreen screen: faders against parameter values and their
// "%4.2f" texts, typed values, preset lists, resets and the automatic
// switch-on.
#include "restoration/cleaning/CompressorPage.h"
#include "restoration/cleaning/EqualizerPage.h"
#include "restoration/cleaning/NoiseReductionPage.h"
#include "restoration/cleaning/StereoFXPage.h"

#include "CompoundStage.h"
#include "DialogScripts.h"
#include "InstalledSkin.h"
#include "KeptServiceTables.h"
#include "tests/gui/fixture/ControlFixture.h"

#include "audiofx/AudioEffChain.h"
#include "audiofx/Compressor.h"
#include "audiofx/Equalizers.h"
#include "core/StringTable.h"
#include "import/WaveProjects.h"
#include "restoration/DenoiserPanel.h"
#include "restoration/RestorationEngines.h"
#include "restoration/cleaning/DenoiserPresets.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace tev::test;

namespace {

// The constructor body runs after the members below are built and before those of a derived
// fixture, so a derived fixture's effects and page find the services installed. Teardown runs the
// other way round: page and effects, then the services, then these members.
struct PageFixture : ::testing::Test {
    PageFixture() { InstallRestorationServices(); }
    ~PageFixture() override { RemoveRestorationServices(); }

    template <class Page>
    static void Open(Page& page, UINT id, CWnd& owner)
    {
        // Fatal assertions need a function that returns void and cannot stand in a constructor,
        // which is why the fixtures open their page through this helper.
        ASSERT_TRUE(page.Create(id, &owner));
    }
    static std::string Text(CWnd& page, int id)
    {
        CString text;
        page.GetDlgItemText(id, text);
        return std::string(text);
    }
    // New text alone does not make the page read the field. It does so when the field loses the
    // focus, so that notification is sent by hand.
    static void Type(CWnd& page, int id, const char* text)
    {
        page.SetDlgItemText(id, text);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                         reinterpret_cast<LPARAM>(page.GetDlgItem(id)->GetSafeHwnd()));
    }
    // The fader is moved first because the message carries no position: the high word of its
    // WPARAM is zero, and the page has to ask the fader itself. Vertical faders such as the
    // equalizer's need WM_VSCROLL.
    static void Move(CWnd& page, CZQ_Fader& fader, long position, UINT message = WM_HSCROLL)
    {
        fader.SetPos(position, FALSE, FALSE);
        page.SendMessage(message, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(fader.GetSafeHwnd()));
    }
    // The message names the combo box but not the item, so the selection must be in place before
    // it is sent.
    static void Choose(CWnd& page, CDsp_ComboBox& combo, int item)
    {
        combo.SetCurSel(item);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(combo.GetDlgCtrlID(), CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    }
    // BM_CLICK acts like a real mouse click: it toggles an automatic check box and then notifies
    // the parent.
    static void Click(CWnd& page, int id) { page.GetDlgItem(id)->SendMessage(BM_CLICK); }

    // Declared first and therefore destroyed last, after the services have been removed and the
    // windows are gone.
    KeptServiceTables kept;
    TempDir folder;
    InstalledSkin skin{folder.Path()};
    RecordingParent owner{0, 0, 700, 400};
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(44100);
};

// ---- stereo FX -------------------------------------------------------------

struct StereoPage : PageFixture {
    // The presets must be in place before SetEffect, since the page fills its list from them. The
    // effect starts switched off so that a test can see what switches it on.
    StereoPage()
    {
        stereo.SetEffectType(235);
        stereo.AddParameter(13, "width", 0, 200, 100);
        stereo.AddParameter(27, "left", -50, 6, 0);
        stereo.AddParameter(30, "right", -50, 6, 0);
        // The id and value arrays run in parallel: neutral[0] and wide[0] belong to parameter 13,
        // the width, and the other two to the levels 27 and 30.
        const int32_t ids[] = {13, 27, 30};
        const float neutral[] = {100, 0, 0}, wide[] = {180, 0, 0};
        stereo.Presets().Add("Neutral", neutral, ids, 3, 0);
        stereo.Presets().Add("Wide", wide, ids, 3, 0);
        stereo.SwitchOn(false);
        Open(page, IDD_AC_STEREO_FX, owner);
        page.SetEffect(&stereo);
    }
    float Value(int32_t id) { return stereo.GetParameterValueById(id); }
    // Both presets hold levels of 0, so with the levels cleared the width alone decides which one
    // matches.
    void SetLevelsToZero()
    {
        stereo.SetParameterValueById(27, 0);
        stereo.SetParameterValueById(30, 0);
    }

    // The effect is declared before the page that keeps using it, so it is destroyed after the
    // page.
    CAudioEffect stereo{0, 0, &playSpec};
    CACStereoFX page{&owner};
};

// The middle of the fader is 50, and one step is 1 dB. Below the middle the right level is the
// distance, 30 - 50 = -20; above it the left level is lowered instead, 50 - 80 = -30. The other
// channel stays at 0.
TEST_F(StereoPage, TheBalanceFaderLowersOneChannel)
{
    EXPECT_EQ(page.m_FaderBalance.GetPos(), 50);
    EXPECT_EQ(page.m_PresetCombo.GetCurSel(), 0) << "the neutral preset";
    struct Case {
        long position;
        float left, right;
    };
    for (const Case& c : {Case{30, 0, -20}, Case{80, -30, 0}, Case{50, 0, 0}}) {
        Move(page, page.m_FaderBalance, c.position);
        EXPECT_FLOAT_EQ(Value(27), c.left) << c.position;
        EXPECT_FLOAT_EQ(Value(30), c.right) << c.position;
    }
    // The loop ended in the middle, where the levels are neutral, so the fader is moved off centre
    // again for the checks on texts and preset.
    Move(page, page.m_FaderBalance, 30);
    EXPECT_EQ(Text(page, IDC_ACS_RIGHT_EDIT), "-20.00");
    EXPECT_EQ(Text(page, IDC_ACS_LEFT_EDIT), "0.00");
    EXPECT_TRUE(stereo.IsOn()) << "moving a fader switches the effect on";
    EXPECT_EQ(page.m_PresetCombo.GetCurSel(), -1) << "no preset matches";
}

// The balance position is 50 - left + right. A typed 10 is limited to the parameter's top of 6 and
// gives 50 - 6 = 44; a typed -70 is limited to -50 and gives 0.
TEST_F(StereoPage, TypedLevelsAreLimitedAndMoveTheBalance)
{
    Type(page, IDC_ACS_LEFT_EDIT, "10");
    EXPECT_FLOAT_EQ(Value(27), 6.0f);
    EXPECT_FLOAT_EQ(Value(30), 0.0f);
    EXPECT_EQ(page.m_FaderBalance.GetPos(), 44);
    Type(page, IDC_ACS_RIGHT_EDIT, "-70");
    EXPECT_FLOAT_EQ(Value(30), -50.0f);
    // The 6 dB typed before does not survive: once the right level is below zero, the left one is
    // put back to 0.
    EXPECT_FLOAT_EQ(Value(27), 0.0f);
    EXPECT_EQ(page.m_FaderBalance.GetPos(), 0);
    // A text that is no number leaves the levels and shows them again.
    Type(page, IDC_ACS_RIGHT_EDIT, "abc");
    EXPECT_FLOAT_EQ(Value(30), -50.0f);
    EXPECT_EQ(Text(page, IDC_ACS_RIGHT_EDIT), "-50.00");
    Type(page, IDC_ACS_WIDTH_EDIT, "abc");
    EXPECT_FLOAT_EQ(Value(13), 100.0f);
    EXPECT_EQ(Text(page, IDC_ACS_WIDTH_EDIT), "100.00");
    Type(page, IDC_ACS_WIDTH_EDIT, "150");
    EXPECT_FLOAT_EQ(Value(13), 150.0f);
    // 150 is three quarters of the width's range of 200, and 180 is three quarters of a fader of
    // 240 steps.
    EXPECT_EQ(page.m_FaderWidth.GetPos(), 180);
    // The right level is still -50 from above and would keep the preset from being recognised.
    SetLevelsToZero();
    Type(page, IDC_ACS_WIDTH_EDIT, "180");
    EXPECT_EQ(page.m_PresetCombo.GetCurSel(), 1) << "the typed width is the wide preset's";
    EXPECT_FALSE(stereo.IsOn()) << "typing leaves the effect off";
}

// When both levels are below zero, the higher one is raised to 0 and the lower one keeps its
// value. Here left goes from -10 to 0, right stays at -20, and the returned fader position is 50 -
// 20 = 30.
TEST_F(StereoPage, LevelsBelowZeroKeepOneChannelAtZero)
{
    stereo.SetParameterValueById(27, -10);
    stereo.SetParameterValueById(30, -20);
    EXPECT_EQ(page.UpdateBalance(true), 30);
    EXPECT_FLOAT_EQ(Value(27), 0.0f);
    EXPECT_FLOAT_EQ(Value(30), -20.0f);
    Choose(page, page.m_PresetCombo, 1);
    EXPECT_FLOAT_EQ(Value(13), 180.0f);
    EXPECT_TRUE(stereo.IsOn());
    EXPECT_EQ(page.m_PresetCombo.GetCurSel(), 1);
    // The reset has to undo everything the chosen preset did: width, list selection, switch and
    // box.
    Click(page, IDC_ACS_RESET);
    EXPECT_FLOAT_EQ(Value(13), 100.0f);
    EXPECT_EQ(page.m_PresetCombo.GetCurSel(), page.m_PresetCombo.GetItemOfEntry(0)) << "the wide preset no longer";
    EXPECT_FALSE(stereo.IsOn());
    EXPECT_EQ(page.m_BoxOn.GetCheck(), BST_UNCHECKED);
}

// ---- equalizer ----------------------------------------------------------------

struct EqualizerPage : PageFixture {
    // The fader has 240 steps for 24 dB, so a step is 0.1 dB and 120 is 0 dB. At() turns a
    // position into the value expected of the effect: At(160) is 4 dB, At(100) is -2 dB.
    EqualizerPage()
    {
        eq.SwitchOn(false); // its own presets: flat first, then more bass

        Open(page, IDD_AC_EQUALIZER, owner);
        page.SetEffect(&eq);
    }
    // A band's value from its fader position on -12..12 dB.
    static float At(long position) { return -12.0f + 24.0f * static_cast<float>(position) / 240.0f; }

    CGraphicEQ eq{&playSpec};
    CACEqualizer page{&owner};
};

TEST_F(EqualizerPage, LabelsShowTheBandFrequencies)
{
    const char* labels[] = {"60", "170", "310", "600", "800", "1K", "3K", "6K", "12K", "16K"};
    for (int band = 0; band < 10; ++band)
        EXPECT_EQ(Text(page, EqualizerBandControls[static_cast<size_t>(band)].label), labels[band]);
    EXPECT_EQ(page.m_PresetCombo.GetCurSel(), 0) << "flat";
    // Bands count from 0 but the edit ids from 1, so band 3 belongs to IDC_ACE_EDIT4.
    EXPECT_EQ(page.m_Faders[3].GetPos(), 120);
    EXPECT_EQ(Text(page, IDC_ACE_EDIT4), "0.00");
}

// A neighbour moves by half the dragged band's distance from its start. Band 5 goes from 120 to
// 160, which is +40, so band 4 goes from 100 to 120 and band 6 from 200 to 220.
TEST_F(EqualizerPage, LinkedBandsMoveTheirNeighboursByHalf)
{
    eq.SetParameterValueById(4, At(100));
    eq.SetParameterValueById(6, At(200));
    // The two values were written straight to the effect, so the page gets it again to bring its
    // faders to 100 and 200.
    page.SetEffect(&eq);
    page.m_BoxLink.SetCheck(BST_CHECKED);
    Move(page, page.m_Faders[5], 160, WM_VSCROLL);
    EXPECT_EQ(page.m_Faders[4].GetPos(), 120);
    EXPECT_EQ(page.m_Faders[6].GetPos(), 220);
    EXPECT_FLOAT_EQ(eq.GetParameterValueById(5), At(160));
    EXPECT_FLOAT_EQ(eq.GetParameterValueById(6), At(220));
    EXPECT_EQ(Text(page, IDC_ACE_EDIT7), "10.00");
    // Further drags of the same band count from where it started.
    Move(page, page.m_Faders[5], 100, WM_VSCROLL);
    // The distance is taken from the start at 120, not from 160: 100 - 120 = -20, half of it is
    // -10, and the neighbours' own starts of 100 and 200 become 90 and 190. Counting from the last
    // position would give 90 and 190 here too, but rounding errors could add up over many small
    // moves.
    EXPECT_EQ(page.m_Faders[4].GetPos(), 90);
    EXPECT_EQ(page.m_Faders[6].GetPos(), 190);
    EXPECT_EQ(page.m_Faders[3].GetPos(), 120) << "two bands away stays";
    EXPECT_TRUE(eq.IsOn());
    EXPECT_EQ(page.m_PresetCombo.GetCurSel(), -1) << "no preset matches";

    // The lowest band has one neighbour; unlinked, a band moves alone.
    Move(page, page.m_Faders[0], 160, WM_VSCROLL);
    EXPECT_EQ(page.m_Faders[1].GetPos(), 140);
    page.m_BoxLink.SetCheck(BST_UNCHECKED);
    Move(page, page.m_Faders[1], 0, WM_VSCROLL);
    EXPECT_EQ(page.m_Faders[0].GetPos(), 160);
    // An unlinked move leaves no band remembered as the start of a linked drag; -1 stands for
    // none.
    EXPECT_EQ(page.m_nAnchorBand, -1);
}

// Choosing the flat preset applies its values but leaves the effect off, while another preset
// switches it on as well.
TEST_F(EqualizerPage, PresetsSwitchOnButTheFirstAndResetSwitchesOff)
{
    eq.SetParameterValueById(0, 3.0f);
    Choose(page, page.m_PresetCombo, 0);
    EXPECT_FLOAT_EQ(eq.GetParameterValueById(0), 0.0f) << "the flat preset applied";
    EXPECT_FALSE(eq.IsOn());
    Choose(page, page.m_PresetCombo, 1);
    EXPECT_TRUE(eq.IsOn());
    EXPECT_EQ(page.m_BoxOn.GetCheck(), BST_CHECKED);
    EXPECT_FLOAT_EQ(eq.GetParameterValueById(0), 6.0f);
    // 6 dB is 60 steps above the middle: 120 + 60 = 180.
    EXPECT_EQ(page.m_Faders[0].GetPos(), 180);
    // Within 7 % the preset is still recognised.
    eq.SetParameterValueById(0, 6.3f);
    // The value was set on the effect directly, so the page has to be told to look for a match.
    // 6.3 is 5 % above the preset's 6, within the tolerance.
    page.UpdatePresetCombo();
    EXPECT_EQ(page.m_PresetCombo.GetCurSel(), 1);
    Click(page, IDC_ACE_RESET);
    EXPECT_FALSE(eq.IsOn());
    EXPECT_FLOAT_EQ(eq.GetParameterValueById(0), 0.0f);
    EXPECT_EQ(page.m_PresetCombo.GetCurSel(), 0);
}

// A typed value goes through the fader's grid and is read back from it. 20 is limited to 12,
// position 240. 1.05 would be position 130.5; the fader stands at 130, which gives exactly 1.0 dB.
TEST_F(EqualizerPage, TypedBandValuesAreLimitedAndSnapToTheFader)
{
    CZQ_Edit& edit = page.m_Edits[2];
    edit.SetWindowText("20");
    // These edits handle the loss of focus themselves, so WM_KILLFOCUS goes to the edit and not,
    // as in Type, as a notification to the page.
    edit.SendMessage(WM_KILLFOCUS);
    EXPECT_FLOAT_EQ(eq.GetParameterValueById(2), 12.0f);
    EXPECT_EQ(page.m_Faders[2].GetPos(), 240);
    edit.SetWindowText("1.05");
    edit.SendMessage(WM_KILLFOCUS);
    EXPECT_FLOAT_EQ(eq.GetParameterValueById(2), 1.0f) << "snapped to the fader's grid";
    EXPECT_EQ(page.m_Faders[2].GetPos(), 130);
    edit.SetWindowText("abc");
    edit.SendMessage(WM_KILLFOCUS);
    EXPECT_FLOAT_EQ(eq.GetParameterValueById(2), 1.0f);
    EXPECT_TRUE(eq.IsOn());
}

// ---- compressor ---------------------------------------------------------------

struct CompressorPage : PageFixture {
    CompressorPage()
    {
        compressor.SwitchOn(false);
        Open(page, IDD_AC_COMPRESSOR, owner);
        page.SetEffect(&compressor);
    }
    CCompressorNone compressor{&playSpec, 84};
    CACCompressor page{&owner};
};

// The list leaves out preset 0, so entry i stands for preset i + 1. Parameter 0 is the strength
// shown on the fader, from -60 to 0 dB at 4 steps per dB: 0 dB is at 240, and position 60 is 60 /
// 4 - 60 = -45 dB.
TEST_F(CompressorPage, FunctionsSkipTheFirstPresetAndStrengthIsLimited)
{
    const int entries = page.m_FunctionCombo.GetEntryCount();
    ASSERT_EQ(entries, compressor.GetPresetCount(0) - 1);
    EXPECT_EQ(page.m_FunctionCombo.GetCurSel(), 0) << "the first preset shows entry 0";
    EXPECT_EQ(page.m_Fader.GetPos(), 240) << "a threshold of 0 dB";
    // The last preset of the list shows its own entry.
    SelectDspPreset(&compressor, entries);
    page.UpdatePresetCombo();
    EXPECT_EQ(page.m_FunctionCombo.GetCurSel(), entries - 1);
    Choose(page, page.m_FunctionCombo, 1);
    AudioEffectPreset hard;
    // Entry 1 was chosen, so the values to compare with are those of preset 2.
    ASSERT_TRUE(compressor.Presets().Get(2, 0, hard));
    EXPECT_FLOAT_EQ(compressor.GetParameterValueById(1), hard.values[1]);
    EXPECT_EQ(page.m_Fader.GetPos(), (hard.values[0] + 60) * 4) << "the fader follows the function's strength";
    EXPECT_TRUE(compressor.IsOn());
    // The function is recognised whatever the strength.
    Move(page, page.m_Fader, 60);
    EXPECT_FLOAT_EQ(compressor.GetParameterValueById(0), -45.0f);
    EXPECT_EQ(Text(page, IDC_ACC_EDIT), "-45.00");
    // The strength is now -45 and no longer the preset's own, yet entry 1 must still be found, so
    // the match cannot depend on parameter 0.
    page.UpdatePresetCombo();
    EXPECT_EQ(page.m_FunctionCombo.GetCurSel(), 1);
    Type(page, IDC_ACC_EDIT, "30");
    EXPECT_FLOAT_EQ(compressor.GetParameterValueById(0), 0.0f);
    EXPECT_EQ(Text(page, IDC_ACC_EDIT), "0.00");
    EXPECT_EQ(page.m_Fader.GetPos(), 240);
    // A lone minus sign is no number: the old value stays and is written back to the field.
    Type(page, IDC_ACC_EDIT, "-");
    EXPECT_FLOAT_EQ(compressor.GetParameterValueById(0), 0.0f);
    EXPECT_EQ(Text(page, IDC_ACC_EDIT), "0.00");
    Click(page, IDC_ACC_RESET);
    EXPECT_FALSE(compressor.IsOn());
    EXPECT_EQ(page.m_FunctionCombo.GetCurSel(), 0);
}

// ---- noise reduction ----------------------------------------------------------

struct NoiseReductionPage : PageFixture {
    // The noise prints are put into the denoiser's list before the page exists, with the first one
    // selected. SetEffects is left to the tests, because some of them first set values that the
    // page must take over.
    NoiseReductionPage()
    {
        CComboBoxList& list = DenoiserPanelOf(denoiser)->m_NoisePrintList;
        for (const char* name : {"NoisePrint", "Default", "Hum"})
            list.AddString(kNoisePrintListId, name);
        list.SetCurSel(kNoisePrintListId, 0);
        const int32_t clip[] = {DECLIP_CLIPPING_LEVEL};
        const float reset[] = {-0.1f};
        // The reset preset is added first, and its level of -0.1 is what the declipper's reset
        // button is expected to bring back.
        declipper.Presets().Add("reset", reset, clip, 1, 0);
        declipper.Presets().Add("dummy", reset, clip, 1, 0);
        // The cast gives the list a single element type. Without it the loop would mix two pointer
        // types and not compile.
        for (CAudioEffect* e : {denoiser, dehisser, static_cast<CAudioEffect*>(&declipper)})
            e->SwitchOn(false);
        Open(page, IDD_AC_NOISE_REDUCTION, owner);
    }
    // The window is destroyed in the body, while the page object and the effects it uses are still
    // alive.
    ~NoiseReductionPage() override { page.DestroyWindow(); }

    // The stage is declared first, because the denoiser and dehisser pointers below are taken from
    // it.
    CompoundStage stage;
    CAudioEffect* denoiser = stage.Denoiser();
    CAudioEffect* dehisser = stage.Dehisser();
    CAEDeclipper declipper{&playSpec};
    CACDenoiserDehisser page{&owner};
};

// Parameter 0 is the noise level and parameter 1 the reduction. Choosing another level changes the
// first and must leave the user's reduction of 25 as it is, even though a preset is applied.
TEST_F(NoiseReductionPage, TheDehissersNoiseLevelKeepsItsReduction)
{
    dehisser->SetParameterValueById(1, 25);
    page.SetEffects(denoiser, dehisser, &declipper);
    // The dehisser's own noise levels; its first preset, the off state, is
    // not offered.
    ASSERT_EQ(page.m_NoiseLevelCombo.GetEntryCount(), 4);
    EXPECT_EQ(page.m_NoiseLevelCombo.GetCurSel(), 0);
    EXPECT_EQ(Text(page, IDC_ACN_NOISE_LEVEL), "Medio") << "the default level";
    EXPECT_FLOAT_EQ(dehisser->GetParameterValueById(1), 25.0f);
    EXPECT_EQ(page.m_FaderDehisser.GetPos(), 25);
    EXPECT_FALSE(dehisser->IsOn());
    Choose(page, page.m_NoiseLevelCombo, 1);
    EXPECT_FLOAT_EQ(dehisser->GetParameterValueById(0), 20.0f) << "item 1 applies preset 2";
    EXPECT_FLOAT_EQ(dehisser->GetParameterValueById(1), 25.0f);
    EXPECT_TRUE(dehisser->IsOn());
    // The reset goes back to entry 0 with its level of 35, and switches the effect off although
    // that entry is a working noise level.
    Click(page, IDC_ACN_DEHISSER_RESET);
    EXPECT_FLOAT_EQ(dehisser->GetParameterValueById(0), 35.0f);
    EXPECT_EQ(page.m_NoiseLevelCombo.GetCurSel(), 0);
    EXPECT_FALSE(dehisser->IsOn());
}

// The first three fader reports after SetEffects do not switch the effect on; the fourth does.
// Tests that expect a fader to switch an effect on must therefore send more than three.
TEST_F(NoiseReductionPage, TheFirstFaderReportsAfterARefreshSwitchNothingOn)
{
    page.SetEffects(denoiser, dehisser, &declipper);
    for (int i = 1; i <= 3; ++i) {
        Move(page, page.m_FaderDehisser, 10 * i);
        EXPECT_FALSE(dehisser->IsOn()) << i;
    }
    Move(page, page.m_FaderDehisser, 27);
    EXPECT_TRUE(dehisser->IsOn());
    EXPECT_FLOAT_EQ(dehisser->GetParameterValueById(1), 27.0f);
    EXPECT_EQ(Text(page, IDC_ACN_DEHISSER_EDIT), "27.00");
    Move(page, page.m_FaderDenoiser, 33);
    EXPECT_FLOAT_EQ(denoiser->GetParameterValueById(1), 33.0f);
    Type(page, IDC_ACN_DENOISER_EDIT, "abc");
    EXPECT_FLOAT_EQ(denoiser->GetParameterValueById(1), 33.0f);
    EXPECT_EQ(Text(page, IDC_ACN_DENOISER_EDIT), "33.00");
    Type(page, IDC_ACN_DENOISER_EDIT, "12.5");
    EXPECT_FLOAT_EQ(denoiser->GetParameterValueById(1), 12.5f);
    // The fader has whole steps and stands at 12, but the effect keeps the typed 12.5: unlike on
    // the equalizer page, the value is not read back from the fader.
    EXPECT_EQ(page.m_FaderDenoiser.GetPos(), 12);
}

TEST_F(NoiseReductionPage, TheDeclipperFaderRunsFromTheTopLevelDown)
{
    // The limiter is set to 0 so that the 1 found after SetEffects can only come from the page.
    // The clipping level of -10 must survive the same call.
    declipper.SetParameterValueById(DECLIP_LIMITER, 0);
    declipper.SetParameterValueById(DECLIP_CLIPPING_LEVEL, -10);
    page.SetEffects(denoiser, dehisser, &declipper);
    EXPECT_FLOAT_EQ(declipper.GetParameterValueById(DECLIP_LIMITER), 1.0f);
    EXPECT_FLOAT_EQ(declipper.GetParameterValueById(DECLIP_CLIPPING_LEVEL), -10.0f);
    // The range of 40 dB is spread over 240 steps, 6 per dB, with 0 dB at position 0. So -10 dB is
    // at 60, position 120 is -20 dB, and -30 dB is at 180.
    EXPECT_EQ(page.m_FaderDeclipper.GetPos(), 60) << "-10 of -40..0, reversed";
    EXPECT_EQ(Text(page, IDC_ACN_DECLIPPER_EDIT), "-10.00");
    // Four reports are sent because the first three after SetEffects switch nothing on.
    for (int i = 0; i < 4; ++i)
        Move(page, page.m_FaderDeclipper, 120);
    EXPECT_FLOAT_EQ(declipper.GetParameterValueById(DECLIP_CLIPPING_LEVEL), -20.0f);
    EXPECT_TRUE(declipper.IsOn());
    Type(page, IDC_ACN_DECLIPPER_EDIT, "-30");
    EXPECT_EQ(page.m_FaderDeclipper.GetPos(), 180);
    // The clip LED: the indicator falls by 15 each tick down to its floor.
    declipper.SetParameterValueById(DECLIP_CLIPPING, -110);
    page.SendMessage(WM_TIMER, 7);
    EXPECT_FLOAT_EQ(declipper.GetParameterValueById(DECLIP_CLIPPING), -110.0f) << "not the LED's timer";
    // The LED is lit while the indicator is still above its floor of -140, and the same tick
    // lowers it from -110 to -125.
    page.SendMessage(WM_TIMER, 1);
    EXPECT_FLOAT_EQ(page.m_ClipLed.GetLevel(0), 100.0f);
    EXPECT_FLOAT_EQ(declipper.GetParameterValueById(DECLIP_CLIPPING), -125.0f);
    // One more step of 15 would give -154, so the value stops at -140. The next tick finds it at
    // the floor and puts the LED out.
    declipper.SetParameterValueById(DECLIP_CLIPPING, -139);
    page.OnClipTimer();
    EXPECT_FLOAT_EQ(declipper.GetParameterValueById(DECLIP_CLIPPING), -140.0f);
    page.OnClipTimer();
    EXPECT_FLOAT_EQ(page.m_ClipLed.GetLevel(0), 0.0f);
    Click(page, IDC_ACN_DECLIPPER_RESET);
    EXPECT_FLOAT_EQ(declipper.GetParameterValueById(DECLIP_CLIPPING_LEVEL), -0.1f);
    EXPECT_FALSE(declipper.IsOn());
}

TEST_F(NoiseReductionPage, ANoiseTypeSwitchesTheDenoiserOnAndResetPicksItsSample)
{
    page.SetEffects(denoiser, dehisser, &declipper);
    // The three entries are the names the fixture put into the denoiser's own list.
    EXPECT_EQ(page.m_NoiseTypeCombo.GetEntryCount(), 3);
    EXPECT_FALSE(denoiser->IsOn()) << "showing the page switches nothing on";
    Choose(page, page.m_NoiseTypeCombo, 2);
    // The choice must reach the denoiser's own list as well, since the print selected there
    // belongs to the effect and not to the page.
    EXPECT_EQ(DenoiserPanelOf(denoiser)->m_NoisePrintList.GetCurSel(kNoisePrintListId), 2);
    EXPECT_TRUE(denoiser->IsOn());
    Click(page, IDC_ACN_DENOISER_RESET);
    EXPECT_FALSE(denoiser->IsOn());
    EXPECT_EQ(page.m_BoxDenoiser.GetCheck(), BST_UNCHECKED);
}

TEST_F(NoiseReductionPage, ATypedReductionOfTheCurrentNoiseSampleIsWrittenBesideIt)
{
    // The page reads its list from the print folder, which holds the
    // denoiser's "Default" print.
    RunCommand({"sox", "-R", "-n", "-r", "44100", "-c", "1", "-b", "16", (folder.Path() / "Default.WAV").string(),
                "synth", "0.2", "brownnoise", "vol", "0.1"});
    // The folder has to be set before SetEffects, which is when the page reads its list of noise
    // samples.
    SetNoiseSampleFolder((folder.Path().string() + "/").c_str());
    page.SetEffects(denoiser, dehisser, &declipper);
    const std::filesystem::path additions = folder.Path() / "Default.nsa";
    // Item 2 is not the print the denoiser is using, so the typed 30 must leave no file behind.
    // Item 1 is, and the 40 typed there is stored in Default.nsa, next to Default.WAV.
    Choose(page, page.m_NoiseTypeCombo, 2);
    Type(page, IDC_ACN_DENOISER_EDIT, "30");
    EXPECT_FALSE(std::filesystem::exists(additions)) << "\"Hum\" is not the denoiser's noise sample";
    Choose(page, page.m_NoiseTypeCombo, 1);
    Type(page, IDC_ACN_DENOISER_EDIT, "40");
    // The file is read back with Python's own INI parser, so its section, key and number format
    // are checked independently of the code that wrote it.
    const auto read = RunCommand({"python3", "-c",
                                  "import configparser,sys; c=configparser.ConfigParser(); c.optionxform=str; "
                                  "c.read(sys.argv[1]); print(c['NoiseSampleAdditions']['NoiseReduction'])",
                                  additions.string()});
    EXPECT_EQ(read.output, "40.0\n");
    // The folder setting is not part of the fixture and would outlast this test, pointing to a
    // temporary folder that is about to go.
    SetNoiseSampleFolder(nullptr);
}

// With null for all three effects, the page's handlers must return without using them. The test
// passes if none of these actions crashes and the noise type list stays empty.
TEST_F(NoiseReductionPage, APageWithoutEffectsIgnoresItsControls)
{
    page.SetEffects(nullptr, nullptr, nullptr);
    Move(page, page.m_FaderDenoiser, 30);
    Type(page, IDC_ACN_DENOISER_EDIT, "12");
    Click(page, IDC_ACN_DENOISER_RESET);
    Click(page, IDC_ACN_DENOISER_ON);
    Click(page, IDC_ACN_GET_CLIP_LEVEL);
    EXPECT_EQ(page.m_NoiseTypeCombo.GetEntryCount(), 0);
}

} // namespace
