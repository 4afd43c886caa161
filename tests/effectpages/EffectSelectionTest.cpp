// The effect selection on the offscreen screen: one ticked row per effect
// of the object, the dialog grown by its rows, unticked rows removed by
// what they stand for (also where a text names no effect), an effect file
// of only the chosen effects read back by an independent reader, and the
// object's own effects back after every road.
#include "DialogScripts.h"
#include "DialogSteps.h"
#include "EffectPagesFixture.h"

#include "audio/RequesterServices.h"
#include "editing/EffectFileCommands.h"
#include "effectpages/EffectSelection.h"
#include "gui/controls/Static.h"
#include "gui/controls/UniButton.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/TrackObjects.h"
#include "projectfiles/VideoEffects.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tev::test;

namespace {

constexpr const char* kCaption = "Seleziona effetti...";
// A colour modifier that renames the colour rows: "<name>_bright" is the
// name of no effect.
constexpr uint32_t kBrightColours = 0x2000;

// The file requester's lambda captures nothing, so it takes the path from here.
std::string g_savePath;

// The tests open the real modal dialog. A DialogSteps object made beforehand holds the steps that
// act on it, and these run while the call under test is still waiting inside the dialog. The
// snapshot in before is what the object must show again after a cancel, a finished save or a
// broken one.
class EffectSelectionTest : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        // Three effects make three rows, in the order brightness, sharpness, red; the row numbers
        // in the tests count on it.
        for (int32_t id : {RFX_BRIGHTNESS, RFX_SHARPEN, RFX_RED})
            SFXSetActive(object, id);
        object->ple_VideoFXFlags[1] |= kBrightColours;
        std::snprintf(object->ple_Name, sizeof object->ple_Name, "Look");
        // Taken after the flags are set, so the colour modifier belongs to the state that must
        // come back.
        before = Dump(object);
    }
    void TearDown() override
    {
        // Runs after every test, also those that did not install the selection.
        RemoveEffectSelection();
        GetRequesterServices().AskFileName = nullptr;
        EffectPagesFixture::TearDown();
    }
    static std::vector<std::string> Dump(PlayListEntry* o)
    {
        // Reads the effects into a set of its own and returns them as text, so a comparison covers
        // all the set lists and a failure shows the differing lines.
        CVideoEffects set;
        set.ReadFromPLE(o, 0);
        return set.TraceLines();
    }
    static EffectSelectionDialog& Dialog(HWND window)
    {
        // The window must be the open selection dialog itself; the result is used without a check.
        return *dynamic_cast<EffectSelectionDialog*>(CWnd::FromHandlePermanent(window));
    }
    // Unticks the rows (by a click on their check boxes), then "Avanti".
    static DialogSteps::Step Untick(std::vector<size_t> rows)
    {
        // The rows are captured by value because the step runs after Untick has returned.
        return [rows](HWND window) {
            // Rows start out ticked, so a single click on each unticks it.
            for (size_t row : rows)
                ClickDlgItem(window, Dialog(window).GetRows()[row].checkId);
            // Posted, not sent: the dialog closes only after this step has returned and no longer
            // uses its rows.
            PostMessage(window, WM_COMMAND, IDOK, 0);
        };
    }

    std::vector<std::string> before;
    TempDir dir;
};

TEST_F(EffectSelectionTest, EveryEffectIsATickedRowAndTheDialogGrowsByTheRows)
{
    int height = 0, rowHeight = 0;
    std::vector<std::string> texts;
    std::vector<RECT> labels, checks;
    // The step fills the locals by reference. They are complete once SelectObjectEffects returns,
    // since the step runs inside its modal loop.
    DialogSteps steps(kCaption, {[&](HWND window) {
                          for (const auto& row : Dialog(window).GetRows()) {
                              texts.push_back(row.text);
                              EXPECT_TRUE(row.checked);
                              // The row's own state and the check box on the screen are separate,
                              // so both are checked.
                              EXPECT_EQ(row.check->GetCheck(), 1);
                              RECT r{};
                              row.label->GetWindowRect(&r);
                              labels.push_back(r);
                              row.check->GetWindowRect(&r);
                              checks.push_back(r);
                          }
                          RECT r{};
                          GetWindowRect(window, &r);
                          height = r.bottom - r.top;
                          // The first row's control is measured on the screen, so the expected
                          // sizes hold whatever the font makes of the dialog units.
                          GetWindowRect(GetDlgItem(window, IDC_EFFSEL_FIRST_ROW), &r);
                          rowHeight = r.bottom - r.top;
                          PostMessage(window, WM_COMMAND, IDCANCEL, 0);
                      }});
    // Cancel gives null, which differs from the empty set that OK returns further down.
    EXPECT_EQ(SelectObjectEffects(object), nullptr);
    // Without an opened dialog the lists would be empty and the indexing below would run past
    // their end.
    ASSERT_EQ(steps.opened, 1);
    ASSERT_EQ(texts.size(), 3u);
    // This text names no effect, so the row cannot be traced back by its name.
    EXPECT_EQ(texts[2], GetEffectDisplayName(RFX_RED) + "_bright");
    // Each row adds its height and 2 pixels to a fixed 150: with rows of 20 pixels, 60 + 6 + 150 =
    // 216.
    EXPECT_EQ(height, 3 * rowHeight + 3 * 2 + 150);
    for (size_t i = 0; i < 3; ++i) {
        // Each row one row height and two pixels below the last; its check
        // box 15 pixels square, 5 pixels left of the label.
        EXPECT_EQ(labels[i].top - labels[0].top, static_cast<LONG>(i) * (rowHeight + 2));
        EXPECT_EQ(labels[i].bottom - labels[i].top, rowHeight);
        EXPECT_EQ(checks[i].right, labels[i].left - 5);
        EXPECT_EQ(checks[i].right - checks[i].left, 15);
        EXPECT_EQ(checks[i].bottom - checks[i].top, 15);
        EXPECT_EQ(checks[i].top, labels[i].top);
    }
    EXPECT_EQ(Dump(object), before);

    // An object without effects: no rows, 150 pixels, and OK takes nothing.
    PlayListEntry* plain = builder->Add(1, 0, 48000);
    DialogSteps empty(kCaption, {[&](HWND window) {
                          EXPECT_TRUE(Dialog(window).GetRows().empty());
                          RECT r{};
                          GetWindowRect(window, &r);
                          height = r.bottom - r.top;
                          PostMessage(window, WM_COMMAND, IDOK, 0);
                      }});
    std::unique_ptr<CVideoEffects> none = SelectObjectEffects(plain);
    // OK with nothing to choose still returns a set, only an empty one.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(height, 150);
    EXPECT_EQ(none->GetDescription("#"), "");
}

TEST_F(EffectSelectionTest, UntickedRowsLeaveTheWorkingSetWhateverTheirText)
{
    // Row 2 is the renamed red row, so its removal shows that the text is not used to find the
    // effect.
    DialogSteps steps(kCaption, {Untick({1, 2})});
    std::unique_ptr<CVideoEffects> chosen = SelectObjectEffects(object);
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->SFXCheckActive(RFX_BRIGHTNESS));
    EXPECT_FALSE(chosen->SFXCheckActive(RFX_SHARPEN));
    EXPECT_FALSE(chosen->SFXCheckActive(RFX_RED));
    // The choice is made in the returned set; the object itself is not touched.
    EXPECT_EQ(Dump(object), before);
}

TEST_F(EffectSelectionTest, SelectAllAfterAClickTicksEveryRowAndSelectNoneTakesAll)
{
    std::vector<bool> afterAll;
    DialogSteps steps(kCaption, {[&](HWND window) {
                          // One row is unticked first, so that selecting all has something to
                          // change.
                          ClickDlgItem(window, Dialog(window).GetRows()[0].checkId);
                          EXPECT_FALSE(Dialog(window).GetRows()[0].checked);
                          ClickDlgItem(window, IDC_EFFSEL_SELECT_ALL);
                          // Read before the next click, which clears the rows again.
                          for (const auto& row : Dialog(window).GetRows())
                              afterAll.push_back(row.checked && row.check->GetCheck() == 1);
                          ClickDlgItem(window, IDC_EFFSEL_SELECT_NONE);
                          PostMessage(window, WM_COMMAND, IDOK, 0);
                      }});
    AdvancedEffectSelection selection(object);
    ASSERT_TRUE(selection.DoModal());
    EXPECT_EQ(afterAll, (std::vector<bool>{true, true, true}));
    // DoModal only collects the choice. Apply writes it to the object, here with no effect left,
    // and Cancel then brings the object's own effects back.
    ASSERT_TRUE(selection.Apply());
    EXPECT_FALSE(SFXIsActive(object, RFX_BRIGHTNESS));
    EXPECT_FALSE(SFXIsActive(object, RFX_RED));
    ASSERT_TRUE(selection.Cancel());
    EXPECT_EQ(Dump(object), before);
}

TEST_F(EffectSelectionTest, AnEffectFileTakesOnlyTheChosenEffectsAndTheObjectKeepsItsOwn)
{
    // Makes the save command ask for a selection; the opened count below confirms it.
    InstallEffectSelection();
    g_savePath = dir / "chosen.ifx";
    GetRequesterServices().AskFileName = [](UINT, UINT, const char*, char* path, int size, bool* changed) {
        // Writes at most size characters into the command's buffer, ending zero included.
        // Returning true stands for a user who confirmed the name.
        std::snprintf(path, size_t(size), "%s", g_savePath.c_str());
        *changed = true;
        return true;
    };
    // The file names the object's media: a picture project of its own.
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_PICTURE;
    params.nsp_Bits = 16;
    params.nsp_Length = 48000;
    params.npp_Name = "look.bmp";
    params.npp_SampleRate = builder->vip->pi_Periods;
    ProjektInfo* media = CreateProjekt(&params, 0);
    ASSERT_NE(media, nullptr);
    PlayListEntry* picture = CreatePlayListEntry(__FILE__, __LINE__);
    picture->ple_PI = media;
    picture->ple_SI = FirstEntry<SampleInfo>(&media->pi_SampleInfoList);
    LockSample(picture->ple_SI);
    // All four end fields get the media's full length of 48000 samples.
    picture->ple_EndZeit = picture->ple_TempEndZeit = picture->ple_EndSample = picture->ple_OrigEndSample = 48000;
    InsertObjectSorted(picture, builder->Track(1), true);
    CVideoEffects look;
    // Gives the picture the same look as the fixture's object, so the row numbers stay valid for
    // it.
    look.ReadFromPLE(object, 0);
    look.SetPLEVideoEffects(picture, false);
    // From here on the picture is the object being saved, so the snapshot has to be its own.
    before = Dump(picture);

    DialogSteps steps(kCaption, {Untick({1, 2})});
    ASSERT_EQ(SaveImageEffectsCommand(builder->vip, picture), 1);
    ASSERT_EQ(steps.opened, 1);
    // The script reads the file without the program's own loader, so an error shared by writing
    // and reading could not hide.
    const CommandResult read = RunPythonScript("effectpages/ifx_effects.py", {g_savePath});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    // Brightness alone is in the file, as rows 1 and 2 were unticked.
    EXPECT_EQ(read.output, "static=" + std::to_string(RFX_BRIGHTNESS) + "\n");
    EXPECT_EQ(Dump(picture), before);

    // A save the user gives up in the file requester, or that breaks off,
    // writes nothing and leaves the object as it was.
    GetRequesterServices().AskFileName = [](UINT, UINT, const char*, char*, int, bool*) { return false; };
    DialogSteps given(kCaption, {Untick({0})});
    // Giving up in the requester returns 0, although the selection dialog was opened and
    // confirmed.
    EXPECT_EQ(SaveImageEffectsCommand(builder->vip, picture), 0);
    EXPECT_EQ(given.opened, 1);
    EXPECT_EQ(Dump(picture), before);
    // The return type is spelled out because the body only throws and would otherwise be deduced
    // as void.
    GetRequesterServices().AskFileName = [](UINT, UINT, const char*, char*, int, bool*) -> bool {
        throw std::runtime_error("requester gone");
    };
    DialogSteps broken(kCaption, {Untick({0})});
    // The exception must reach the caller, and the effects must be back by then.
    EXPECT_THROW(SaveImageEffectsCommand(builder->vip, picture), std::runtime_error);
    EXPECT_EQ(Dump(picture), before);
}

TEST_F(EffectSelectionTest, AFailedOrThrowingSaveLeavesTheObjectAsItWas)
{
    // One step for each dialog, in order: the first serves the save that returns false, the second
    // the one that throws.
    DialogSteps steps(kCaption, {Untick({0}), Untick({0, 1, 2})});
    bool carried = false;
    EXPECT_FALSE(SaveWithSelectedEffects(object, [&] {
        // Looked at inside the callback, the only time the object carries just the chosen effects:
        // brightness is gone, sharpness still there.
        carried = !SFXIsActive(object, RFX_BRIGHTNESS) && SFXIsActive(object, RFX_SHARPEN);
        return false;
    }));
    EXPECT_TRUE(carried);
    EXPECT_EQ(Dump(object), before);
    // All three effects are unticked for this save, so the object has to get back its whole set
    // while the exception passes through.
    EXPECT_THROW(SaveWithSelectedEffects(object, []() -> bool { throw std::runtime_error("disk full"); }),
                 std::runtime_error);
    EXPECT_EQ(Dump(object), before);
}

} // namespace
