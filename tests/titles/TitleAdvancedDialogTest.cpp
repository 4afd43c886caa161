// The advanced look of a title on the offscreen screen: the numeric edits'
// cleaning, a look switched on that must stay visible, OK taking the
// spins and Cancel putting every value back.
#include "DialogScripts.h"
#include "InstalledSkin.h"
#include "TitleObject.h"

#include "gui/controls/ColorChooser.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/UpDown.h"
#include "ResourceIds.h"
#include "titles/TitleAdvancedDialog.h"
#include "titles/TitleDecorations.h"
#include "titles/TitleMotion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

using ScriptedAdvanced = Scripted<CVideoTitleAdvancedDlg>;

// SendMessage returns only after the button has handled the click and notified the dialog, so a
// script can read the outcome on its next line.
void Click(CWnd& dialog, int id) { dialog.GetDlgItem(id)->SendMessage(BM_CLICK); }

// The eleven values the dialog saves when it opens.
std::vector<int64_t> Look(const PlayListEntry& object)
{
    // Sixty-four bits hold both the unsigned flags, whose top bit may be set, and the negative
    // offsets without loss, so two looks compare as plain vectors.
    const TitleData* t = GetTitleData(&object);
    return {object.ple_PictureFlags, t->td_Flags,         t->td_ShadowColor,   t->td_OutlineColor,
            t->td_3DColor,           t->td_OutlineFilled, t->td_ShadowOffsetX, t->td_ShadowOffsetY,
            t->td_OutlineWidth,      t->td_3DWidth,       t->td_3DHeight};
}

// The position is read as a signed 32-bit value because the offsets and 3D sizes go below zero.
int Spin(CWnd& dialog, int id) { return static_cast<int>(dialog.GetDlgItem(id)->SendMessage(UDM_GETPOS32)); }

TEST(TitleNumbers, SignedNumbersStopAtAPointAndSkipTheRest)
{
    // A letter is skipped, so "1a2" gives 12, while a point or comma ends the number, so "7.9"
    // gives 7 and not 79. A minus behind a skipped letter is no longer a sign: "x-4" gives 4.
    // Empty text gives 0.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"", 0}, {"12", 12}, {"-7", -7}, {"1a2", 12}, {"7.9", 7}, {"3,5", 3}, {"x-4", 4}, {"+8", 8}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseSignedNumber(c.text), c.value) << c.text;
}

class TitleAdvancedDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
        TitleData* t = title.Record();
        // These are the starting values the tests count on: a black shadow with no offset, an
        // outline width inside the spin's range, and an outline colour whose three bytes differ,
        // so that swapped channels would show.
        t->td_ShadowColor = 0;
        t->td_ShadowOffsetX = t->td_ShadowOffsetY = 0;
        t->td_OutlineWidth = 4;
        t->td_OutlineColor = 0x123456;
        title.object.ple_PictureFlags = PLE_TITLE_WHITE_BACKGROUND;
    }
    void TearDown() override
    {
        // The application lets go of the window before it is destroyed, so it never points at a
        // dead one.
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
    }

    // The order of these members matters: skin is built from folder's path, and since members are
    // destroyed in reverse, the folder outlives the skin.
    TempDir folder;
    InstalledSkin skin{folder.Path()};
    CWinApp m_app{"advanced"};
    CWnd m_main;
    TitleObject title;
};

TEST_F(TitleAdvancedDialog, TypedSizesAreCleanedAndClampedAndOkTakesTheSpins)
{
    std::vector<std::string> texts;
    std::vector<int> spins;
    int outlineSpin = 0;
    // DoModal returns only once the dialog is closed, so the script ends with a click on OK or
    // Cancel. It stores what it sees in the captured locals, which are checked afterwards.
    ScriptedAdvanced dialog;
    dialog.object = &title.object;
    dialog.script = [&](ScriptedAdvanced& d) {
        // SetWindowText replaces the whole text, and the dialog cleans it before the call returns.
        // Text and spin are therefore read back at once, and both must already show the cleaned
        // number.
        for (const char* typed : {"1a2", "-150", "7.9"}) {
            d.GetDlgItem(IDC_TTA_SHADOW_X)->SetWindowText(typed);
            texts.push_back(TextOf(d.GetDlgItem(IDC_TTA_SHADOW_X)->GetSafeHwnd()));
            spins.push_back(Spin(d, IDC_TTA_SHADOW_X_SPIN));
        }
        d.GetDlgItem(IDC_TTA_3D_HEIGHT)->SetWindowText("-5");
        d.GetDlgItem(IDC_TTA_OUTLINE_WIDTH)->SetWindowText("40");
        outlineSpin = Spin(d, IDC_TTA_OUTLINE_WIDTH_SPIN);
        Screenshot(d.m_hWnd, "title-advanced");
        Click(d, IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The edit drops the point and keeps the digits behind it, so "7.9" becomes 79, unlike in
    // ParseSignedNumber, which would give 7. "-150" stops at the lower limit, -99.
    EXPECT_EQ(texts, (std::vector<std::string>{"12", "-99", "79"}));
    EXPECT_EQ(spins, (std::vector<int>{12, -99, 79}));
    EXPECT_EQ(outlineSpin, 9) << "the outline spin offers 0..9 only";
    // Only the last of the three typed values reaches the record, taken over by OK.
    EXPECT_EQ(title.Record()->td_ShadowOffsetX, 79);
    EXPECT_EQ(title.Record()->td_3DHeight, -5);
    EXPECT_EQ(title.Record()->td_OutlineWidth, 9);
}

TEST_F(TitleAdvancedDialog, ASwitchedOnShadowStaysVisibleAndCancelPutsEverythingBack)
{
    // Neither the starting colour 0 nor the expected white, so the check fails if the script never
    // runs.
    COLORREF shadowOnWhite = 1;
    int offset = 0;
    uint32_t pictureFlags = 0;
    ScriptedAdvanced dialog;
    dialog.object = &title.object;
    dialog.script = [&](ScriptedAdvanced& d) {
        Click(d, IDC_TTL_SHADOW);
        // The values are read here, inside the script, because Cancel puts the old ones back
        // before DoModal returns.
        shadowOnWhite = title.Record()->td_ShadowColor;
        offset = Spin(d, IDC_TTA_SHADOW_Y_SPIN);
        Click(d, IDC_TTA_BLACK);
        Click(d, IDC_TTA_SOFT_EDGES);
        Click(d, IDC_TTA_OUTLINE_FILLED);
        pictureFlags = title.object.ple_PictureFlags;
        Click(d, IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // With the white background flag set, switching the shadow on turns its stored colour from 0
    // to 0xFFFFFF. Its zero offset becomes 3 as well, since a shadow lying exactly under the text
    // could not be seen.
    EXPECT_EQ(shadowOnWhite, 0xFFFFFFu) << "black text's shadow on white would vanish";
    EXPECT_EQ(offset, 3);
    // Comparing the whole word shows that the black flag replaces the white one instead of joining
    // it. The top bit comes from the soft edges box.
    EXPECT_EQ(pictureFlags, PLE_TITLE_BLACK_BACKGROUND | 0x80000000u);
    const TitleData* t = title.Record();
    EXPECT_EQ(title.object.ple_PictureFlags, PLE_TITLE_WHITE_BACKGROUND);
    EXPECT_EQ(t->td_Flags & TD_SHADOW_ON, 0u);
    EXPECT_EQ(t->td_ShadowColor, 0u);
    EXPECT_EQ(t->td_ShadowOffsetY, 0);
    EXPECT_EQ(t->td_OutlineFilled, 0);
    EXPECT_EQ(t->td_OutlineColor, 0x123456u);
}

// Characters typed one by one: the caret moves back by what the cleaning
// or the clamping took away.
TEST_F(TitleAdvancedDialog, TypingKeepsTheCaretWhereTheNextCharacterGoes)
{
    struct Typed {
        std::string text;
        DWORD caret;
    };
    std::vector<Typed> seen;
    ScriptedAdvanced dialog;
    dialog.object = &title.object;
    dialog.script = [&](ScriptedAdvanced& d) {
        CWnd* edit = d.GetDlgItem(IDC_TTA_3D_WIDTH);
        edit->SetWindowText("");
        // A caret of -1 types on from where the edit stands. Any other value sets an empty
        // selection there, so EM_REPLACESEL inserts without overwriting. Sending one character at
        // a time makes the dialog clean the text after each of them, as with real typing.
        const auto type = [&](const char* keys, int caret) {
            if (caret >= 0)
                edit->SendMessage(EM_SETSEL, static_cast<WPARAM>(caret), caret);
            for (const char* k = keys; *k; ++k) {
                const char one[2] = {*k, 0};
                edit->SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(one));
            }
            DWORD at = 0;
            edit->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&at), 0);
            seen.push_back({TextOf(edit->GetSafeHwnd()), at});
        };
        // Each call goes on from the text the one before left. "b" at 1 makes "1b2" with the caret
        // at 2, and removing the letter takes it back to 1. "7" at 0 makes "712" with the caret at
        // 1, and the clamp to "99" takes it back to 0.
        type("1a2", -1);
        type("b", 1);
        type("7", 0);
        Click(d, IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, "12");
    EXPECT_EQ(seen[0].caret, 2u);
    EXPECT_EQ(seen[1].text, "12");
    EXPECT_EQ(seen[1].caret, 1u) << "the letter is gone and the caret back between the digits";
    EXPECT_EQ(seen[2].text, "99");
    EXPECT_EQ(seen[2].caret, 0u) << "712 is clamped, one character shorter: the caret moves back by one";
}

// The dialog shows the title's look as it stands; a look switched off
// takes its controls with it; Cancel gives every saved value back.
TEST_F(TitleAdvancedDialog, ItOpensWithTheTitlesLookAndCancelPutsTheElevenValuesBack)
{
    TitleData* t = title.Record();
    // The outline stays off while the shadow and 3D are on, so the opening state shows both
    // enabled and disabled groups. The numbers differ in size and sign, so two mixed-up fields
    // would be noticed.
    t->td_Flags = TD_SHADOW_ON | TD_3D_ON | 0x800;
    t->td_ShadowColor = 0x00FF00;
    t->td_ShadowOffsetX = 5;
    t->td_ShadowOffsetY = -6;
    t->td_3DColor = 0x0000FF;
    t->td_3DWidth = -7;
    t->td_3DHeight = 8;
    t->td_OutlineFilled = 1;
    title.object.ple_PictureFlags = PLE_TITLE_BLACK_BACKGROUND | 0x80000000u;
    const std::vector<int64_t> saved = Look(title.object);
    struct Shown {
        std::string boxes, enabled;
        std::vector<int> spins;
        bool highResolutionEnabled = true;
    } open, afterSwitches;
    const auto read = [](ScriptedAdvanced& d) {
        // Each box and control adds one character, in the order of the lists below. The expected
        // strings depend on that order, so a new id must be added to them too.
        Shown s;
        for (int id : {IDC_TTL_SHADOW, IDC_TTL_OUTLINE, IDC_TTL_3D, IDC_TTA_OUTLINE_FILLED, IDC_TTA_HIGH_RESOLUTION,
                       IDC_TTA_SOFT_EDGES, IDC_TTA_WHITE, IDC_TTA_BLACK})
            s.boxes += d.IsDlgButtonChecked(id) == BST_CHECKED ? '1' : '0';
        // shadow's, outline's and 3D's controls, '|' between the groups
        for (UINT id :
             {IDC_TTA_SHADOW_COLOR, IDC_TTA_SHADOW_X, IDC_TTA_SHADOW_Y, IDC_TTA_SHADOW_X_LABEL, IDC_TTA_SHADOW_Y_LABEL,
              0u, IDC_TTA_OUTLINE_COLOR, IDC_TTA_OUTLINE_WIDTH, IDC_TTA_OUTLINE_WIDTH_LABEL, IDC_TTA_OUTLINE_FILLED, 0u,
              IDC_TTA_3D_COLOR, IDC_TTA_3D_WIDTH, IDC_TTA_3D_HEIGHT, IDC_TTA_3D_WIDTH_LABEL, IDC_TTA_3D_HEIGHT_LABEL})
            s.enabled += id == 0 ? '|' : d.GetDlgItem(id)->IsWindowEnabled() ? '1' : '0';
        for (int id : {IDC_TTA_SHADOW_X_SPIN, IDC_TTA_SHADOW_Y_SPIN, IDC_TTA_OUTLINE_WIDTH_SPIN, IDC_TTA_3D_WIDTH_SPIN,
                       IDC_TTA_3D_HEIGHT_SPIN})
            s.spins.push_back(Spin(d, id));
        s.highResolutionEnabled = d.GetDlgItem(IDC_TTA_HIGH_RESOLUTION)->IsWindowEnabled() != FALSE;
        return s;
    };
    ScriptedAdvanced dialog;
    dialog.object = &title.object;
    dialog.script = [&](ScriptedAdvanced& d) {
        open = read(d);
        Click(d, IDC_TTL_SHADOW);
        Click(d, IDC_TTL_3D);
        // The outline has to go on before its filled box is clicked, because that box is disabled
        // while the outline is off.
        Click(d, IDC_TTL_OUTLINE);
        Click(d, IDC_TTA_OUTLINE_FILLED);
        Click(d, IDC_TTA_WHITE);
        Click(d, IDC_TTA_SOFT_EDGES);
        // The 3D edit is disabled by now, yet setting its text from code still reaches its spin.
        d.GetDlgItem(IDC_TTA_3D_WIDTH)->SetWindowText("12");
        afterSwitches = read(d);
        Click(d, IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The two zeros are the outline and the white background.
    EXPECT_EQ(open.boxes, "10111101");
    EXPECT_EQ(open.enabled, "11111|0000|11111");
    EXPECT_EQ(open.spins, (std::vector<int>{5, -6, 4, -7, 8}));
    EXPECT_FALSE(open.highResolutionEnabled);
    // Every box has changed except high resolution, which the script does not click.
    EXPECT_EQ(afterSwitches.boxes, "01001010");
    EXPECT_EQ(afterSwitches.enabled, "00000|1111|00000");
    // Switching an effect off disables its spins but leaves their positions; only the 3D width has
    // moved, from -7 to 12.
    EXPECT_EQ(afterSwitches.spins, (std::vector<int>{5, -6, 4, 12, 8}));
    EXPECT_EQ(Look(title.object), saved);
}

// Without its layout the dialog is not filled, and neither its OK nor its
// Cancel puts zeros into the title's look.
TEST_F(TitleAdvancedDialog, WithoutTheLayoutOkAndCancelLeaveTheLookAlone)
{
    std::filesystem::remove_all(folder.Path() / "prog/Bitmaps"); // links into the skin, not the skin
    // Effects that are on and sizes that are not zero, so zeros written back by an unfilled dialog
    // would show in the comparison.
    title.Record()->td_Flags = TD_SHADOW_ON | TD_3D_ON;
    title.Record()->td_3DWidth = 4;
    title.Record()->td_ShadowOffsetX = -2;
    const std::vector<int64_t> before = Look(title.object);
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        // Starts as true, so only the script can make the check below pass. The record has its
        // shadow on, so a filled dialog would show the box checked.
        bool filled = true;
        ScriptedAdvanced dialog;
        dialog.object = &title.object;
        dialog.script = [&](ScriptedAdvanced& d) {
            filled = d.IsDlgButtonChecked(IDC_TTL_SHADOW) == BST_CHECKED;
            Click(d, button);
        };
        EXPECT_EQ(dialog.DoModal(), button);
        EXPECT_FALSE(filled);
        EXPECT_EQ(Look(title.object), before);
    }
}

TEST_F(TitleAdvancedDialog, OnTheBlackBackgroundAWhiteOutlineTurnsBlack)
{
    title.object.ple_PictureFlags = PLE_TITLE_BLACK_BACKGROUND;
    title.Record()->td_OutlineColor = 0xFFFFFF;
    // No width at all would leave the outline invisible, so switching it on has to supply one: 0
    // becomes 2. The white colour becomes 0 in the same step.
    title.Record()->td_OutlineWidth = 0;
    ScriptedAdvanced dialog;
    dialog.object = &title.object;
    dialog.script = [&](ScriptedAdvanced& d) {
        Click(d, IDC_TTL_OUTLINE);
        Click(d, IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(title.Record()->td_Flags & TD_OUTLINE_ON);
    EXPECT_EQ(title.Record()->td_OutlineColor, 0u);
    EXPECT_EQ(title.Record()->td_OutlineWidth, 2);
}

} // namespace

namespace {

// A click on an effect's "Colore..." picks the colour in the button, which
// the effect then takes.
TEST_F(TitleAdvancedDialog, AColourButtonPicksTheEffectsColour)
{
    // This stands in for the colour dialog, which would wait for a user. It writes the pick
    // through the pointer and returns true for a choice that was accepted.
    SetColorChooser([](CWnd*, COLORREF* colour, const char*) {
        *colour = RGB(10, 20, 200);
        return true;
    });
    ScriptedAdvanced dialog;
    dialog.object = &title.object;
    dialog.script = [&](ScriptedAdvanced& d) {
        // The outline is off in this fixture, so its colour button is disabled. It is enabled
        // directly, which leaves the effect itself switched off.
        HWND button = d.GetDlgItem(IDC_TTA_OUTLINE_COLOR)->GetSafeHwnd();
        ::EnableWindow(button, TRUE);
        RECT r{};
        ::GetClientRect(button, &r);
        // Mouse messages carry client coordinates, so half the client size is the middle of the
        // button. Press and release both land there and make one click.
        const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
        ::SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessage(button, WM_LBUTTONUP, 0, at);
        Pump();
        Click(d, IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The chooser outlives the dialog, so it is reset here to keep later tests from getting this
    // one. The check above is an EXPECT, so a failure there still reaches this line.
    SetColorChooser(nullptr);
    EXPECT_EQ(title.Record()->td_OutlineColor, RGB(10, 20, 200));
}

} // namespace
