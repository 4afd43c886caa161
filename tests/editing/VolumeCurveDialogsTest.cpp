// The volume-curve dialogs on the offscreen screen, driven with clicks: the
// curve kind enables its own controls, the options button carries the
// pattern's five values into its dialog and back, the two parts of a
// period give way to each other, and the values of a dialog ended with OK
// open the next one.
#include "EditingFixture.h"

#include "DialogScripts.h"
#include "DialogSteps.h"

#include "editing/VolumeCurveDialogs.h"
#include "platform/user/UpDown.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace editing {
namespace {

using ScriptedCreate = Scripted<CCreateRubberDialog>;
using ScriptedOptions = Scripted<CRubberOptionsDialog>;

bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }

constexpr int kPatternControls[] = {IDC_RUBBER_NOTE,       IDC_RUBBER_NOTE_QUARTER, IDC_RUBBER_NOTE_HALF,
                                    IDC_RUBBER_NOTE_WHOLE, IDC_RUBBER_SHAPE,        IDC_RUBBER_SHAPE_TRIANGLE,
                                    IDC_RUBBER_SHAPE_SAW,  IDC_RUBBER_SHAPE_SINE,   IDC_RUBBER_OPTIONS};

class VolumeCurveDialogsTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        ForgetRubberCurveSettings();
    }
    void TearDown() override
    {
        ForgetRubberCurveSettings();
        EditingTest::TearDown();
    }
    // The pattern controls all enabled, or all disabled.
    static bool PatternControls(HWND dialog, bool enabled)
    {
        for (int id : kPatternControls)
            if (Enabled(dialog, id) != enabled)
                return false;
        return true;
    }
    static INT_PTR Run(bool hasAudio, std::function<void(ScriptedCreate&)> script, RubberCurveSettings* values)
    {
        ScriptedCreate dialog(nullptr, hasAudio);
        dialog.script = std::move(script);
        const INT_PTR result = dialog.DoModal();
        *values = dialog.m_values;
        return result;
    }
};

TEST_F(VolumeCurveDialogsTest, TheCurveKindEnablesItsControlsAndOkRemembersTheChoice)
{
    RubberCurveSettings values;
    INT_PTR result = Run(
        true,
        [](ScriptedCreate& d) {
            HWND h = d.m_hWnd;
            // The defaults: a pattern of whole notes in the first shape.
            EXPECT_TRUE(IsChecked(h, IDC_RUBBER_PATTERN));
            EXPECT_TRUE(IsChecked(h, IDC_RUBBER_NOTE_WHOLE));
            EXPECT_TRUE(IsChecked(h, IDC_RUBBER_SHAPE));
            EXPECT_FALSE(Enabled(h, IDC_RUBBER_NORMALIZE));
            EXPECT_TRUE(PatternControls(h, true));
            ClickDlgItem(h, IDC_RUBBER_FOLLOW);
            EXPECT_TRUE(Enabled(h, IDC_RUBBER_NORMALIZE));
            EXPECT_TRUE(PatternControls(h, false));
            ClickDlgItem(h, IDC_RUBBER_NORMALIZE);
            Screenshot(h, "create-volume-curve");
            ClickDlgItem(h, IDOK);
        },
        &values);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(values.mode, RUBBER_MODE_FOLLOW);
    EXPECT_EQ(values.normalize, 1);

    // The next dialog starts with them; one that is cancelled changes nothing.
    result = Run(
        true,
        [](ScriptedCreate& d) {
            HWND h = d.m_hWnd;
            EXPECT_TRUE(IsChecked(h, IDC_RUBBER_FOLLOW));
            EXPECT_TRUE(IsChecked(h, IDC_RUBBER_NORMALIZE));
            EXPECT_TRUE(PatternControls(h, false));
            ClickDlgItem(h, IDC_RUBBER_PATTERN);
            EXPECT_FALSE(Enabled(h, IDC_RUBBER_NORMALIZE));
            ClickDlgItem(h, IDC_RUBBER_NOTE_QUARTER);
            ClickDlgItem(h, IDC_RUBBER_SHAPE_SINE);
            ClickDlgItem(h, IDCANCEL);
        },
        &values);
    EXPECT_EQ(result, IDCANCEL);
    result = Run(
        true,
        [](ScriptedCreate& d) {
            EXPECT_TRUE(IsChecked(d.m_hWnd, IDC_RUBBER_FOLLOW));
            ClickDlgItem(d.m_hWnd, IDC_RUBBER_PATTERN);
            ClickDlgItem(d.m_hWnd, IDC_RUBBER_NOTE_QUARTER);
            ClickDlgItem(d.m_hWnd, IDC_RUBBER_SHAPE_SINE);
            ClickDlgItem(d.m_hWnd, IDOK);
        },
        &values);
    EXPECT_EQ(values.mode, RUBBER_MODE_PATTERN);
    EXPECT_EQ(values.noteValue, 1);
    EXPECT_EQ(values.shape, 3);
}

TEST_F(VolumeCurveDialogsTest, WithoutAudioTheFollowModeCannotBeChosen)
{
    RubberCurveSettings values;
    Run(
        false,
        [](ScriptedCreate& d) {
            EXPECT_FALSE(Enabled(d.m_hWnd, IDC_RUBBER_FOLLOW));
            EXPECT_TRUE(Enabled(d.m_hWnd, IDC_RUBBER_PATTERN));
            ClickDlgItem(d.m_hWnd, IDC_RUBBER_FOLLOW);
            ClickDlgItem(d.m_hWnd, IDOK);
        },
        &values);
    EXPECT_EQ(values.mode, RUBBER_MODE_PATTERN);
}

TEST_F(VolumeCurveDialogsTest, TheOptionsButtonCarriesThePatternValuesBothWays)
{
    RubberCurveSettings values;
    std::vector<std::string> shown;
    // The options dialog opened twice: once kept with OK, once cancelled.
    DialogSteps steps("Opzioni del modello",
                      {[&](HWND h) {
                           for (int id : {IDC_RUBBER_FIRST_PART, IDC_RUBBER_SECOND_PART, IDC_RUBBER_UPPER_LEVEL,
                                          IDC_RUBBER_LOWER_LEVEL, IDC_RUBBER_SHIFT})
                               shown.push_back(DlgItemText(h, id));
                           SetDlgItemText(h, IDC_RUBBER_FIRST_PART, "25");
                           SetDlgItemText(h, IDC_RUBBER_SECOND_PART, "50");
                           SetDlgItemText(h, IDC_RUBBER_UPPER_LEVEL, "80");
                           SetDlgItemText(h, IDC_RUBBER_LOWER_LEVEL, "10");
                           SetDlgItemText(h, IDC_RUBBER_SHIFT, "-20");
                           Screenshot(h, "volume-curve-options");
                           ClickDlgItem(h, IDOK);
                       },
                       [&](HWND h) {
                           shown.push_back(DlgItemText(h, IDC_RUBBER_SHIFT));
                           SetDlgItemText(h, IDC_RUBBER_SHIFT, "40");
                           ClickDlgItem(h, IDCANCEL);
                       }});
    const INT_PTR result = Run(
        true,
        [](ScriptedCreate& d) {
            ClickDlgItem(d.m_hWnd, IDC_RUBBER_OPTIONS);
            ClickDlgItem(d.m_hWnd, IDC_RUBBER_OPTIONS);
            ClickDlgItem(d.m_hWnd, IDOK);
        },
        &values);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(steps.opened, 2);
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "0", "100", "0", "0", "-20"}));
    EXPECT_EQ(values.firstPart, 25);
    EXPECT_EQ(values.secondPart, 50);
    EXPECT_EQ(values.upperLevel, 80);
    EXPECT_EQ(values.lowerLevel, 10);
    EXPECT_EQ(values.shift, -20);
}

// The two parts of a period together never exceed it; values outside their
// ranges keep the dialog open.
TEST_F(VolumeCurveDialogsTest, ThePartsGiveWayAndValuesOutOfRangeKeepTheDialogOpen)
{
    ScriptedOptions dialog(nullptr);
    dialog.m_firstPart = 30;
    dialog.m_secondPart = 50;
    std::vector<std::string> seconds, firsts;
    int okTries = 0;
    dialog.script = [&](ScriptedOptions& d) {
        HWND h = d.m_hWnd;
        int lower = 0, upper = 0;
        SendMessage(GetDlgItem(h, IDC_RUBBER_SHIFT_SPIN), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                    reinterpret_cast<LPARAM>(&upper));
        EXPECT_EQ(std::make_pair(lower, upper), std::make_pair(-50, 50));
        SendMessage(GetDlgItem(h, IDC_RUBBER_FIRST_PART_SPIN), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                    reinterpret_cast<LPARAM>(&upper));
        EXPECT_EQ(std::make_pair(lower, upper), std::make_pair(0, 100));
        SetDlgItemText(h, IDC_RUBBER_FIRST_PART, "50");
        seconds.push_back(DlgItemText(h, IDC_RUBBER_SECOND_PART)); // 100 exactly
        SetDlgItemText(h, IDC_RUBBER_FIRST_PART, "70");
        seconds.push_back(DlgItemText(h, IDC_RUBBER_SECOND_PART));
        SetDlgItemText(h, IDC_RUBBER_SECOND_PART, "90");
        firsts.push_back(DlgItemText(h, IDC_RUBBER_FIRST_PART));
        SetDlgItemText(h, IDC_RUBBER_FIRST_PART, "150");
        seconds.push_back(DlgItemText(h, IDC_RUBBER_SECOND_PART));
        ClickDlgItem(h, IDOK); // 150 is beyond the period
        okTries += IsWindow(h) ? 1 : 0;
        SetDlgItemText(h, IDC_RUBBER_FIRST_PART, "20");
        SetDlgItemText(h, IDC_RUBBER_SHIFT, "-51");
        ClickDlgItem(h, IDOK);
        okTries += IsWindow(h) ? 1 : 0;
        SetDlgItemText(h, IDC_RUBBER_SHIFT, "-50");
        ClickDlgItem(h, IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seconds, (std::vector<std::string>{"50", "30", "0"}));
    EXPECT_EQ(firsts, (std::vector<std::string>{"10"}));
    EXPECT_EQ(okTries, 2);
    EXPECT_EQ(dialog.m_firstPart, 20);
    EXPECT_EQ(dialog.m_secondPart, 0);
    EXPECT_EQ(dialog.m_shift, -50);
}

} // namespace
} // namespace editing
