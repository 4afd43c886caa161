// The DV export options dialog on the offscreen screen: the check boxes and
// their enabling as the options word opens it, the dependency rule on
// clicks, and the word written back on OK (other bits kept) or left alone
// on Cancel.
#include "DialogControls.h"
#include "DialogSteps.h"

#include "export/DvExport.h"
#include "export/DvExportDialog.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Drives the modal DV options dialog from inside: RunDialog registers a callback before the dialog
// opens, the callback plays the test's step and clicks the closing button, and the call then
// reports whether the dialog was confirmed. Box condenses a control's check and enabled state into
// two characters, so a table row can state both at once. The tests send an options word along this
// path and compare it before and after.
constexpr const char* kCaption = "Impostazioni per l'esportazione DV";

// Each box as "checked/enabled", e.g. "10" is checked and disabled.
std::string Box(HWND dialog, int id)
{
    return std::string(IsDlgButtonChecked(dialog, id) == BST_CHECKED ? "1" : "0") +
           (IsWindowEnabled(GetDlgItem(dialog, id)) ? "1" : "0");
}

// Runs the dialog on `word`, plays `step` in it and presses `button`.
bool RunDialog(uint32_t& word, const tev::test::DialogSteps::Step& step, int button)
{
    // Registered first, because RunDvExportDialog returns only once the click on `button` has
    // ended the dialog. Capturing by reference holds since `step` and `button` outlive that call.
    tev::test::DialogSteps steps(kCaption, {[&](HWND dialog) {
                                     step(dialog);
                                     Click(dialog, button);
                                 }});
    const bool confirmed = RunDvExportDialog(&word);
    // Without this count a dialog that never opened could pass unnoticed, as the expectations
    // inside the step would not run.
    EXPECT_EQ(steps.opened, 1);
    return confirmed;
}

TEST(DvExportDialog, OpensWithTheBoxesOfTheWordAndCancelLeavesIt)
{
    // The audio box shows the inverse of DV_NO_AUDIO, but transmission overrides it: DV_NO_AUDIO |
    // DV_TRANSMIT opens as "10", checked and locked. In these rows the references box is enabled
    // where smart render and transmit are both set, so DV_REFERENCES | DV_TRANSMIT opens as "00".
    const struct {
        uint32_t word;
        bool ntsc;
        const char *smart, *references, *transmit, *audio;
    } cases[] = {
        {0, false, "01", "00", "01", "11"},
        {DV_SMART_RENDER | DV_TRANSMIT, false, "11", "01", "11", "10"},
        {DV_SMART_RENDER | DV_REFERENCES | DV_TRANSMIT, false, "11", "11", "11", "10"},
        {DV_REFERENCES | DV_TRANSMIT, false, "01", "00", "11", "10"},
        {DV_NO_AUDIO | DV_TRANSMIT, false, "01", "00", "11", "10"},
        {DV_NO_AUDIO | DV_NTSC, true, "01", "00", "01", "01"},
    };
    for (const auto& c : cases) {
        uint32_t word = c.word;
        const bool confirmed = RunDialog(
            word,
            [&](HWND d) {
                EXPECT_EQ(IsDlgButtonChecked(d, IDC_DV_NTSC) == BST_CHECKED, c.ntsc) << c.word;
                EXPECT_EQ(IsDlgButtonChecked(d, IDC_DV_PAL) == BST_CHECKED, !c.ntsc) << c.word;
                EXPECT_EQ(Box(d, IDC_DV_SMART_RENDER), c.smart) << c.word;
                EXPECT_EQ(Box(d, IDC_DV_REFERENCES), c.references) << c.word;
                EXPECT_EQ(Box(d, IDC_DV_TRANSMIT), c.transmit) << c.word;
                EXPECT_EQ(Box(d, IDC_DV_WRITE_AUDIO), c.audio) << c.word;
            },
            IDCANCEL);
        EXPECT_FALSE(confirmed);
        EXPECT_EQ(word, c.word);
    }
}

TEST(DvExportDialog, ClicksFollowTheRuleAndOkWritesOnlyTheDialogsBits)
{
    const uint32_t others = 0xFFFFFF83; // bits 0, 1, 7 and above
    uint32_t word = others | DV_SMART_RENDER | DV_REFERENCES | DV_TRANSMIT;
    EXPECT_TRUE(RunDialog(
        word,
        [](HWND d) {
            Click(d, IDC_DV_TRANSMIT);
            EXPECT_EQ(Box(d, IDC_DV_REFERENCES), "00") << "references need transmission";
            EXPECT_EQ(Box(d, IDC_DV_WRITE_AUDIO), "11");
            Click(d, IDC_DV_WRITE_AUDIO);
            Click(d, IDC_DV_NTSC);
        },
        IDOK));
    EXPECT_EQ(word, others | DV_SMART_RENDER | DV_NO_AUDIO | DV_NTSC);

    // Starts without audio to show that the forced audio box reaches the word as well: DV_NO_AUDIO
    // must be gone after OK although the audio box itself is never clicked.
    word = DV_NO_AUDIO;
    EXPECT_TRUE(RunDialog(
        word,
        [](HWND d) {
            Click(d, IDC_DV_TRANSMIT);
            EXPECT_EQ(Box(d, IDC_DV_WRITE_AUDIO), "10") << "transmission writes audio";
            Click(d, IDC_DV_SMART_RENDER);
            EXPECT_EQ(Box(d, IDC_DV_REFERENCES), "01");
            Click(d, IDC_DV_REFERENCES);
        },
        IDOK));
    EXPECT_EQ(word, DV_SMART_RENDER | DV_REFERENCES | DV_TRANSMIT);

    tev::test::DialogSteps steps(kCaption, {[](HWND d) { Click(d, IDOK); }});
    EXPECT_TRUE(RunDvExportDialog(nullptr)) << "without a word to load or write back";
}

} // namespace
