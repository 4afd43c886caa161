// The picture optimisation page: its rows map 0..100 onto the effects and
// back, a drag or a typed value takes one undo step, apply-to-all asks and
// copies with its own undo step, a preset that does not load leaves the
// object alone, and the quick picture switches are kept with an undo step.
#include "EffectAreaFixture.h"
#include "InstalledSkin.h"
#include "PilPicture.h"
#include "SavableMedia.h"
#include "TestSupport.h"

#include "effectpages/OptimizePage.h"
#include "gui/controls/Fader.h"
#include "listeners/EffectPageServices.h"
#include "model/EffectValues.h"
#include "pictures/FrameCacheLevels.h"
#include "projectfiles/AppliedEffectFiles.h"
#include "projectfiles/EffectFiles.h"
#include "core/File.h"
#include "core/SpecialFolders.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Tests the picture optimisation page on two levels. The first tests call the row functions on a
// bare PlayListEntry and check the effect values and active states they write. The later ones
// create the page in the effect area, drive it by messages or direct calls, and read the outcome
// from the object, the controls and the arrangement's counters. Most of them compare the undo
// counter before and after an action, because one user action may cost one undo step and a refused
// one none. The preset tests add a program folder and ini of their own.
TEST(OptimizeRows, EveryRowValueReadsBackAsWritten)
{
    // One object serves all rows and values, so each write also has to clear what the previous one
    // left behind.
    PlayListEntry object{};
    for (const OptimizeRow& row : kOptimizeRows)
        for (int32_t v = 0; v <= 100; ++v) {
            SetOptimizeRowValue(&object, row.effectId, v);
            ASSERT_EQ(GetOptimizeRowValue(&object, row.effectId), v) << row.effectId << " at " << v;
            // The sharpness row is stored in two effects, blur below 50 and sharpening above it,
            // so the row counts as on when either is active. At 50 both must be off.
            const bool on = SFXIsActive(&object, row.effectId) ||
                            (row.effectId == RFX_SHARPEN && SFXIsActive(&object, RFX_BLUR));
            ASSERT_EQ(on, v != OPTIMIZE_NEUTRAL) << row.effectId << " at " << v;
        }
}

TEST(OptimizeRows, TheRowValuesWriteTheseEffects)
{
    // The row and value go into the setter; id names the effect that is then inspected. It differs
    // from the row only in the sharpness cases, where blur carries the lower half.
    struct Case {
        int32_t row, value, id, written;
        bool active;
    };
    // 0..100 spans -32768..32767, so 50 lands on -1, and 150 and -5 are clamped to the ends.
    // Sharpness uses the full span for each half: 30 is 20 below neutral, 20/50 = 0.4 of 65535 is
    // 26214, and -32768 + 26214 = -6554 goes into blur. The half not in use rests at -32768 and is
    // off.
    for (const Case& c :
         {Case{RFX_SATURATION, 50, RFX_SATURATION, -1, false}, Case{RFX_CONTRAST, 0, RFX_CONTRAST, -32768, true},
          Case{FX_BRIGHT_GAMMA, 100, FX_BRIGHT_GAMMA, 32767, true},
          Case{RFX_SATURATION, 150, RFX_SATURATION, 32767, true},
          Case{RFX_SATURATION, -5, RFX_SATURATION, -32768, true}, Case{RFX_SHARPEN, 30, RFX_BLUR, -6554, true},
          Case{RFX_SHARPEN, 30, RFX_SHARPEN, -32768, false}, Case{RFX_SHARPEN, 100, RFX_SHARPEN, 32767, true},
          Case{RFX_SHARPEN, 100, RFX_BLUR, -32768, false}, Case{RFX_SHARPEN, 50, RFX_SHARPEN, -32768, false},
          Case{RFX_SHARPEN, 50, RFX_BLUR, -32768, false}}) {
        PlayListEntry object{};
        SFXSetActive(&object, RFX_BLUR); // the neutral row switches a stale effect off
        SetOptimizeRowValue(&object, c.row, c.value);
        EXPECT_EQ(object.ple_FXValues[c.id], c.written) << c.row << " at " << c.value << ", effect " << c.id;
        EXPECT_EQ(SFXIsActive(&object, c.id), c.active) << c.row << " at " << c.value << ", effect " << c.id;
    }
    PlayListEntry object{};
    // The return value says whether anything changed, so the same write a second time has to give
    // false.
    SetOptimizeRowValue(&object, RFX_CONTRAST, 70);
    EXPECT_FALSE(SetOptimizeRowValue(&object, RFX_CONTRAST, 70)) << "nothing changed";
}

// Creates the page on the effects tab with the fixture's object already attached, so that each
// test starts with every row at neutral.
class OptimizePageTest : public EffectAreaFixture {
protected:
    void SetUp() override
    {
        EffectAreaFixture::SetUp();
        // The selection has to come first: the page looks for a selected object while it is being
        // added, and the last assertion here depends on it.
        object->ple_Flags |= PLE_SELECTED;
        // The cast proves that the resource name led to the expected page class. A fatal failure
        // in SetUp keeps the test body from running, so the tests may use the pointer without
        // checking it.
        page = dynamic_cast<CEasyFx_OptimizeSubPage*>(
            pages->Add(EXPLORER_TAB_EFFECTS, "IDC_DIALOG_SM_OPTIMIZE_SUB_PAGE"));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetPageObject(), object);
    }
    // The number of undo steps taken so far. Tests compare two readings, so steps recorded during
    // set-up do not matter.
    int32_t Snapshots() const { return builder->vip->pi_UndoPICount; }
    // Gives false for a control the page does not have as well as for a disabled one.
    bool Enabled(int id) { return page->GetDlgItem(id) && page->GetDlgItem(id)->IsWindowEnabled(); }
    CEasyFx_OptimizeSubPage* page = nullptr;
};

TEST_F(OptimizePageTest, AFaderDragWritesTheRowAndTakesOneUndoStepAtTheRelease)
{
    // Index 1 is the contrast row, for the fader and the edit field alike.
    CZQ_Fader* fader = page->GetFader(1);
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->GetPos(), OPTIMIZE_NEUTRAL);
    const int32_t snapshots = Snapshots(), changes = builder->vip->pi_ChangeCount;
    // Three positions in a row play one drag. Were each of them committed, a single drag would
    // fill the undo list with intermediate values.
    for (long position : {55, 60, 75})
        fader->SetPos(position, FALSE, TRUE);
    EXPECT_EQ(Snapshots(), snapshots) << "no step while the fader moves";
    // No message loop runs here, so the release is handed straight to the hook that sees messages
    // before they are dispatched. The window handle tells the page which fader was let go.
    MSG release{};
    release.hwnd = fader->m_hWnd;
    release.message = WM_LBUTTONUP;
    page->PreTranslateMessage(&release);
    EXPECT_EQ(Snapshots(), snapshots + 1);
    EXPECT_EQ(builder->vip->pi_ChangeCount, changes + 1);
    EXPECT_EQ(GetOptimizeRowValue(object, RFX_CONTRAST), 75);
    EXPECT_TRUE(SFXIsActive(object, RFX_CONTRAST));
    EXPECT_EQ(page->GetEdit(1)->GetIntValue(), 75);
    EXPECT_TRUE(page->IsDlgButtonChecked(IDC_EASYFXOPT_CONTRAST_COMBO));
    // Reset is available because one row is now away from 50.
    EXPECT_TRUE(Enabled(IDC_EASYFXOPT_RESET));
    // A click without a move commits nothing.
    page->PreTranslateMessage(&release);
    // The first release used up the pending change, so the second one finds nothing to commit.
    EXPECT_EQ(Snapshots(), snapshots + 1);
}

TEST_F(OptimizePageTest, ATypedValueIsClampedAndCommitted)
{
    CEasyFxEditIntValue* edit = page->GetEdit(3);
    ASSERT_NE(edit, nullptr);
    const int32_t snapshots = Snapshots();
    // The message carries the edit's window in WPARAM and the typed number in LPARAM. 150 becomes
    // 100, which is stored as 32767, and the fader and the edit itself have to show the clamped
    // number.
    page->SendMessage(WM_EASYFX_EDIT_VALUE, reinterpret_cast<WPARAM>(edit->m_hWnd), 150);
    EXPECT_EQ(object->ple_FXValues[RFX_SATURATION], 32767);
    EXPECT_EQ(page->GetFader(3)->GetPos(), 100);
    EXPECT_EQ(edit->GetIntValue(), 100);
    EXPECT_EQ(Snapshots(), snapshots + 1);
    page->SendMessage(WM_EASYFX_EDIT_VALUE, reinterpret_cast<WPARAM>(edit->m_hWnd), 100);
    EXPECT_EQ(Snapshots(), snapshots + 1) << "the value it has: no step";
}

TEST_F(OptimizePageTest, TheSharpnessButtonSwitchesTheStrongerEffect)
{
    // Row 2 is sharpness, whose button has to choose between two effects. Both values are still 0
    // here, so the tie rule decides and the chosen effect receives its default value.
    page->OnRowButton(kOptimizeRows[2]);
    EXPECT_TRUE(SFXIsActive(object, RFX_SHARPEN)) << "both at 0: the defaults, sharpening wins a tie";
    EXPECT_EQ(object->ple_FXValues[RFX_SHARPEN], GetEffectDefaultValue(RFX_SHARPEN, 0));
    // The second press switches off what the first one switched on, and must not bring blur in
    // instead.
    page->OnRowButton(kOptimizeRows[2]);
    EXPECT_FALSE(SFXIsActive(object, RFX_SHARPEN));
    EXPECT_FALSE(SFXIsActive(object, RFX_BLUR));
    // Both effects are off at this point and only their values differ: 1000 is above -1000, so the
    // next press must pick blur.
    object->ple_FXValues[RFX_BLUR] = 1000;
    object->ple_FXValues[RFX_SHARPEN] = -1000;
    const int32_t snapshots = Snapshots();
    page->OnRowButton(kOptimizeRows[2]);
    EXPECT_TRUE(SFXIsActive(object, RFX_BLUR));
    EXPECT_FALSE(SFXIsActive(object, RFX_SHARPEN));
    EXPECT_EQ(Snapshots(), snapshots + 1);
}

TEST_F(OptimizePageTest, ResetBringsEveryRowBackToFiftyInOneUndoStep)
{
    for (const OptimizeRow& row : kOptimizeRows)
        SetOptimizeRowValue(object, row.effectId, 70);
    // Moves the sharpness row to the blur side. Reset then has to clear an effect that is not the
    // row's own id, which is why blur is checked separately after the loop.
    SetOptimizeRowValue(object, RFX_SHARPEN, 20);
    // The rows were written on the object directly, so the page must read them again before its
    // reset button can become enabled.
    page->UpdateControls();
    ASSERT_TRUE(Enabled(IDC_EASYFXOPT_RESET));
    const int32_t snapshots = Snapshots();
    // The click is sent as a command, so the way from the button id to its handler is tested as
    // well.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFXOPT_RESET, BN_CLICKED), 0);
    for (const OptimizeRow& row : kOptimizeRows) {
        EXPECT_EQ(GetOptimizeRowValue(object, row.effectId), OPTIMIZE_NEUTRAL) << row.effectId;
        EXPECT_FALSE(SFXIsActive(object, row.effectId)) << row.effectId;
    }
    EXPECT_FALSE(SFXIsActive(object, RFX_BLUR));
    // Five or more values may have changed, but the user pressed one button, so one undo has to
    // bring them all back.
    EXPECT_EQ(Snapshots(), snapshots + 1);
    EXPECT_FALSE(Enabled(IDC_EASYFXOPT_RESET));
}

TEST_F(OptimizePageTest, ApplyToAllAsksAndCopiesTheRowsInOneUndoStep)
{
    // The neighbour shares track 0 with the page's object, while the other one lies on track 1.
    // The difference decides who receives the values as long as only the page's object is
    // selected.
    PlayListEntry* neighbour = builder->Add(0, 100000, 140000, MF_PICTURE);
    PlayListEntry* below = builder->Add(1, 0, 48000, MF_VIDEO);
    SetOptimizeRowValue(object, RFX_SATURATION, 20);
    SetOptimizeRowValue(object, RFX_SHARPEN, 80);
    page->UpdateControls();
    ASSERT_TRUE(Enabled(IDC_EASYFXOPT_APPLYFORALL));

    // Nothing else selected: the other objects of the page's own track.
    EXPECT_EQ(OptimizeApplyTargets(builder->vip, object), std::vector<PlayListEntry*>{neighbour});
    // The answer must be queued before the call, because the question is asked and answered inside
    // it. 0 is "No" and 1 is "Yes".
    sink.QueueAnswer(0);
    int32_t snapshots = Snapshots();
    page->OnApplyToAll();
    EXPECT_EQ(GetOptimizeRowValue(neighbour, RFX_SATURATION), OPTIMIZE_NEUTRAL) << "\"No\" changes nothing";
    EXPECT_EQ(Snapshots(), snapshots);
    const auto questions = sink.Events(UiEventKind::TwoButtons);
    // Exactly one question, whose text carries the number of targets: the one neighbour.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, "Desideri veramente applicare le impostazioni ad altri 1 oggetti?");

    sink.QueueAnswer(1);
    // The undo reading from before the refusal is still valid, since "No" took no step; only the
    // change counter is read anew.
    const int32_t changes = builder->vip->pi_ChangeCount;
    page->OnApplyToAll();
    EXPECT_EQ(GetOptimizeRowValue(neighbour, RFX_SATURATION), 20);
    EXPECT_EQ(GetOptimizeRowValue(neighbour, RFX_SHARPEN), 80);
    EXPECT_EQ(GetOptimizeRowValue(below, RFX_SATURATION), OPTIMIZE_NEUTRAL);
    EXPECT_EQ(Snapshots(), snapshots + 1);
    // The change counter only has to grow; how often it is raised for one copy is left open.
    EXPECT_GT(builder->vip->pi_ChangeCount, changes);

    // Selected objects of other tracks go first, unless they are one group.
    below->ple_Flags |= PLE_SELECTED;
    EXPECT_EQ(OptimizeApplyTargets(builder->vip, object), std::vector<PlayListEntry*>{below});
    // Once the only other selected object carries a group number, the selection no longer decides
    // and the targets fall back to the page's own track.
    below->ple_ObjectGroupId = 7;
    EXPECT_EQ(OptimizeApplyTargets(builder->vip, object), std::vector<PlayListEntry*>{neighbour});
}

TEST_F(OptimizePageTest, ATitleDisablesTheRowsAndAuto)
{
    // The object is a title and a picture at once: the title flag has to win, although pictures
    // are otherwise accepted.
    PlayListEntry* title = builder->Add(1, 0, 48000, MF_TITLE | MF_PICTURE);
    page->SetObject(builder->vip, title, 0);
    ASSERT_EQ(page->GetPageObject(), title);
    for (int id : {IDC_EASYFXOPT_GAMMA_COMBO, IDC_EASYFXOPT_SHARPNESS_SLIDER, IDC_EASYFXOPT_SATURATION_EDIT,
                   IDC_EASYFXOPT_AUTO, IDC_EASYFXOPT_APPLYFORALL, IDC_EASYFXOPT_RESET})
        EXPECT_FALSE(Enabled(id)) << id;
    // The field holds the marker for no value instead of a number, since 0 would be a valid row
    // value.
    EXPECT_EQ(page->GetEdit(0)->GetIntValue(), CEasyFxEditIntValue::kNoValue);
    page->SetObject(builder->vip, object, 0);
    EXPECT_TRUE(Enabled(IDC_EASYFXOPT_GAMMA_COMBO));
    EXPECT_FALSE(Enabled(IDC_EASYFXOPT_RESET)) << "every row at 50";
}

TEST_F(OptimizePageTest, WhileThePageShowsAnObjectItsSourceKeepsThePagesLevel)
{
    // Two empty sources give the objects something to carry a cache level. They live on the stack,
    // so the objects must let go of them before the test ends.
    ProjektInfo source{}, other{};
    PlayListEntry* next = builder->Add(1, 0, 48000, MF_PICTURE);
    // The page is inactive while the source pointers are exchanged. Otherwise it would have set
    // its level on one source and would take it back from another.
    page->SetActive(false);
    object->ple_PI = &source;
    next->ple_PI = &other;
    SetObjectFrameCacheLevel(next, 2); // another page's level on the other source
    page->SetActive(true);
    EXPECT_EQ(GetSourceFrameCacheLevel(&source), page->GetFrameCacheLevel());
    EXPECT_EQ(page->GetFrameCacheLevel(), 4);
    // Changing the object has to do two things: give the first source its old level back and raise
    // the second from 2 to the page's 4.
    page->SetObject(builder->vip, next, 0);
    EXPECT_EQ(GetSourceFrameCacheLevel(&source), FRAME_CACHE_LEVEL_NONE) << "the old object's level came back";
    EXPECT_EQ(GetSourceFrameCacheLevel(&other), 4);
    page->SetActive(false);
    EXPECT_EQ(GetSourceFrameCacheLevel(&other), 2) << "deactivating gives the level back";
    SetObjectFrameCacheLevel(next, FRAME_CACHE_LEVEL_NONE);
    // Both sources are destroyed when this function returns, while the objects live on into
    // TearDown.
    object->ple_PI = nullptr;
    next->ple_PI = nullptr;
}

TEST_F(OptimizePageTest, AutoLiftsTheGammaOfADarkPictureInOneUndoStep)
{
    // A dark picture of a narrow tonal range.
    PilPicture dark(64, 32, "im.putdata([(20 + x % 40,) * 3 for x in range(64 * 32)])\n");
    // The pixels run from grey 20 to 59 (20 + 39), so the picture is dark and uses only a small
    // part of the scale.
    PlayListEntry* picture = dark.Place(builder->Add(1, 0, 48000, MF_PICTURE));
    page->SetObject(builder->vip, picture, 0);
    ASSERT_EQ(page->GetPageObject(), picture);
    // Set beforehand to show that the automatic also resets a row it does not need, and does not
    // add its result to old values.
    SetOptimizeRowValue(picture, RFX_BRIGHTNESS, 80);
    const int32_t snapshots = Snapshots();
    page->OnAuto();
    // Only lower bounds are checked, because the exact values depend on how the picture is
    // analysed.
    EXPECT_GT(GetOptimizeRowValue(picture, FX_BRIGHT_GAMMA), 60) << "a dark picture asks for light";
    EXPECT_GT(GetOptimizeRowValue(picture, RFX_CONTRAST), 60) << "a narrow tonal range asks for contrast";
    EXPECT_EQ(GetOptimizeRowValue(picture, RFX_BRIGHTNESS), OPTIMIZE_NEUTRAL);
    EXPECT_FALSE(SFXIsActive(picture, RFX_BRIGHTNESS));
    EXPECT_EQ(Snapshots(), snapshots + 1);
    // The page goes back to the fixture's object before the picture goes out of scope at the end
    // of the test.
    page->SetObject(builder->vip, object, 0);
}

TEST_F(OptimizePageTest, AutoWithoutASourcePictureGivesTheObjectItsEffectsBack)
{
    // No reader and no picture file: the object is rendered with its effects
    // switched off, and they all come back afterwards.
    SFXSetActive(object, RFX_SATURATION);
    SFXSetActive(object, FX_CROP);
    // The suppressed effects and the two flag words are kept apart from the active effects, so
    // restoring the active ones alone would lose them. 0x80000001 sets the highest and the lowest
    // bit, which shows a word that comes back only in part.
    object->ple_FXSuppressed.Set(RFX_EMBOSS);
    object->ple_FXFlags = 0x10;
    object->ple_FXFlags2 = 0x80000001u;
    page->OnAuto();
    EXPECT_TRUE(SFXIsActive(object, RFX_SATURATION));
    EXPECT_TRUE(SFXIsActive(object, FX_CROP));
    EXPECT_TRUE(object->ple_FXSuppressed.IsSet(RFX_EMBOSS));
    EXPECT_EQ(object->ple_FXFlags, 0x10u);
    EXPECT_EQ(object->ple_FXFlags2, 0x80000001u);
}

TEST_F(OptimizePageTest, APresetThatDoesNotLoadIsNotRecordedAndChangesNothing)
{
    // A new folder of the test's own, so the named file is certain not to exist.
    tev::test::TempDir dir;
    // Gives the object a value of its own, so that a failed load which had already reset something
    // would show.
    SetOptimizeRowValue(object, RFX_CONTRAST, 70);
    const int32_t snapshots = Snapshots();
    ASSERT_FALSE(page->ApplyPresetFile(dir / "missing.ifx"));
    EXPECT_TRUE(GetAppliedImageEffectFile(object).fileName.empty()) << "a failed load records nothing";
    EXPECT_EQ(GetOptimizeRowValue(object, RFX_CONTRAST), 70);
    EXPECT_TRUE(SFXIsActive(object, RFX_CONTRAST));
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find("missing.ifx"), std::string::npos) << "the loader reports the file";
    // The automatic preset does not load with this fixture either. Its button must not stay
    // checked then, since no preset is in force.
    page->OnAutoPreset(true);
    EXPECT_EQ(Snapshots(), snapshots) << "nothing applied, nothing to undo";
    EXPECT_FALSE(page->IsDlgButtonChecked(IDC_EASYFXOPT_AUTOCOLOR));
}

// The two automatic presets as the program ships them: automatic colour
// switches 92 to 94 on, automatic exposure 92 alone. Each replaces the
// other, the object's own effects stay, and reset takes the preset back.
// The presets lie in the content folder of a program folder of the test's own.
class OptimizePresetTest : public OptimizePageTest {
protected:
    void SetUp() override
    {
        // The ini has to be reachable before the base set-up creates the page. TearDown runs in
        // the opposite order, so the page's fixture is gone before the access is withdrawn.
        SetProgramIniAccess(&ini);
        OptimizePageTest::SetUp();
    }
    void TearDown() override
    {
        OptimizePageTest::TearDown();
        SetProgramIniAccess(nullptr);
    }
    // The folder is declared first because the skin and the ini are built from its path. Members
    // are destroyed in reverse order, so it also outlives both.
    tev::test::TempDir folder;
    InstalledSkin skin{folder.Path()};
    CProfileProgramIni ini{folder / "prog/tev4.ini"};
};

TEST_F(OptimizePresetTest, TheAutomaticPresetsReplaceEachOther)
{
    // With a relative path the files saved below would land in whatever directory the test was
    // started from.
    ASSERT_TRUE(std::filesystem::path(AutoColorPresetPath()).is_absolute()) << AutoColorPresetPath();
    PresetFolderScope presets(std::filesystem::path(AutoColorPresetPath()).parent_path().string());
    // Both presets must share a folder, because the scope above is made for the colour preset's
    // folder only.
    ASSERT_EQ(std::filesystem::path(AutoExposurePresetPath()).parent_path(),
              std::filesystem::path(AutoColorPresetPath()).parent_path());
    {
        // Needed only while the presets are written; the block ends it before the page is put to
        // work.
        SavableMedia media(object);
        // Makes each preset by switching its effects on at the object and saving the object's
        // effects: three for colour, the exposure effect alone for the other.
        for (const auto& [path, colour] : {std::pair{AutoColorPresetPath(), true}, {AutoExposurePresetPath(), false}}) {
            for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR})
                if (colour || id == FX_COLOR_RED_AUTO_EXPOSURE) {
                    SFXSetValue(object, id, 0x10002, false);
                    SFXSetActive(object, id);
                }
            HMMIO file = OpenFile(path.c_str(), MMIO_CREATE | MMIO_READWRITE, true);
            ASSERT_NE(file, nullptr) << path;
            EXPECT_TRUE(SaveObjectEffectsToFile(builder->vip, builder->Track(0), object, path.c_str(), file, CK_SIFX, 0,
                                                nullptr))
                << path;
            EXPECT_EQ(CloseFile(file), MMSYSERR_NOERROR);
            // All three are cleared after each file. Without this the exposure preset would also
            // contain the two colour effects, and the object would enter the page test with
            // effects already on.
            for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR}) {
                SFXSetPassive(object, id);
                SFXSetValue(object, id, 0, false);
            }
        }
    }
    // A row set by hand, which has to survive both presets.
    SetOptimizeRowValue(object, RFX_CONTRAST, 70);
    // The states in fixed order: exposure, green, blue.
    const auto automatics = [this] {
        return std::vector<bool>{SFXIsActive(object, FX_COLOR_RED_AUTO_EXPOSURE),
                                 SFXIsActive(object, FX_COLOR_GREEN_AUTO_COLOR),
                                 SFXIsActive(object, FX_COLOR_BLUE_AUTO_COLOR)};
    };
    const int32_t snapshots = Snapshots();
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFXOPT_AUTOCOLOR, BN_CLICKED), 0);
    EXPECT_EQ(automatics(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(GetAppliedImageEffectFile(object).fileName, AutoColorPresetPath());
    EXPECT_TRUE(page->IsDlgButtonChecked(IDC_EASYFXOPT_AUTOCOLOR));
    EXPECT_EQ(Snapshots(), snapshots + 1);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFXOPT_AUTOEXPOSURE, BN_CLICKED), 0);
    // The exposure preset does not hold the green and blue effects, so they can only be off if the
    // colour preset was taken back.
    EXPECT_EQ(automatics(), (std::vector<bool>{true, false, false})) << "only the exposure preset is applied";
    EXPECT_EQ(GetAppliedImageEffectFile(object).fileName, AutoExposurePresetPath());
    EXPECT_FALSE(page->IsDlgButtonChecked(IDC_EASYFXOPT_AUTOCOLOR));
    EXPECT_TRUE(page->IsDlgButtonChecked(IDC_EASYFXOPT_AUTOEXPOSURE));
    EXPECT_EQ(GetOptimizeRowValue(object, RFX_CONTRAST), 70) << "the object's own rows stay";
    EXPECT_TRUE(SFXIsActive(object, RFX_CONTRAST));
    // Reset has to undo the preset as well as the rows: its effects, the recorded file name and
    // the button's check mark.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFXOPT_RESET, BN_CLICKED), 0);
    EXPECT_EQ(automatics(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(GetAppliedImageEffectFile(object).fileName.empty());
    EXPECT_FALSE(page->IsDlgButtonChecked(IDC_EASYFXOPT_AUTOEXPOSURE));
}

TEST_F(OptimizePageTest, TheQuickPictureSwitchesToggleAndAreKeptWithAnUndoStep)
{
    EffectPageServices& services = GetEffectPageServices();
    // The document's commands reach the switches through the service table.
    using Toggle = std::function<void(ProjektInfo*)>;
    // Each entry pairs a switch with a way to read what it changed. Interlace interpolation is bit
    // 0x10 of a flag word, the other two are effects that are active or not.
    const std::pair<Toggle, std::function<bool()>> toggles[] = {
        {[&](ProjektInfo* p) { services.ToggleInterlaceInterpolation(p); },
         [this] { return (object->ple_FXFlags & 0x10) != 0; }},
        {[&](ProjektInfo* p) { services.ToggleAntiFlickerFilter(p); },
         [this] { return SFXIsActive(object, FX_ANTIFLIMMER); }},
        {[&](ProjektInfo* p) { services.ToggleCropEdgeStabilisation(p); },
         [this] { return SFXIsActive(object, RFX_ANTI_CROPPING); }},
    };
    for (const auto& [toggle, isOn] : toggles)
        for (bool expected : {true, false}) {
            // Every switch starts off, so the first call turns it on and the second off. The
            // counters are read anew for each call, so a missing step cannot be hidden by a double
            // one.
            const int32_t snapshots = Snapshots(), changes = builder->vip->pi_ChangeCount;
            toggle(builder->vip);
            EXPECT_EQ(isOn(), expected);
            EXPECT_EQ(Snapshots(), snapshots + 1);
            EXPECT_EQ(builder->vip->pi_ChangeCount, changes + 1);
        }
    // The two lowest bits share the word with 0x10, so toggling must change that one bit and not
    // write the word as a whole.
    EXPECT_EQ(object->ple_FXFlags & 0x3, 0u) << "the rotation bits stay";
    ArrangementBuilder empty(1, false);
    const int32_t snapshots = empty.vip->pi_UndoPICount;
    services.ToggleAntiFlickerFilter(empty.vip);
    EXPECT_EQ(empty.vip->pi_UndoPICount, snapshots) << "nothing without an object";
}

} // namespace
