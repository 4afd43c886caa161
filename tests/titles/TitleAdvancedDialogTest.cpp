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

#include <string>

using namespace tev::test;

namespace {

using ScriptedAdvanced = Scripted<CVideoTitleAdvancedDlg>;

std::string TextOf(HWND window)
{
    char text[64] = {};
    ::GetWindowText(window, text, sizeof text);
    return text;
}

void Click(CWnd& dialog, int id) { dialog.GetDlgItem(id)->SendMessage(BM_CLICK); }

int Spin(CWnd& dialog, int id) { return static_cast<int>(dialog.GetDlgItem(id)->SendMessage(UDM_GETPOS32)); }

TEST(TitleNumbers, SignedNumbersStopAtAPointAndSkipTheRest)
{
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
        t->td_ShadowColor = 0;
        t->td_ShadowOffsetX = t->td_ShadowOffsetY = 0;
        t->td_OutlineWidth = 4;
        t->td_OutlineColor = 0x123456;
        title.object.ple_PictureFlags = PLE_TITLE_WHITE_BACKGROUND;
    }
    void TearDown() override
    {
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
    }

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
    ScriptedAdvanced dialog;
    dialog.object = &title.object;
    dialog.script = [&](ScriptedAdvanced& d) {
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
    EXPECT_EQ(texts, (std::vector<std::string>{"12", "-99", "79"}));
    EXPECT_EQ(spins, (std::vector<int>{12, -99, 79}));
    EXPECT_EQ(outlineSpin, 9) << "the outline spin offers 0..9 only";
    EXPECT_EQ(title.Record()->td_ShadowOffsetX, 79);
    EXPECT_EQ(title.Record()->td_3DHeight, -5);
    EXPECT_EQ(title.Record()->td_OutlineWidth, 9);
}

TEST_F(TitleAdvancedDialog, ASwitchedOnShadowStaysVisibleAndCancelPutsEverythingBack)
{
    COLORREF shadowOnWhite = 1;
    int offset = 0;
    uint32_t pictureFlags = 0;
    ScriptedAdvanced dialog;
    dialog.object = &title.object;
    dialog.script = [&](ScriptedAdvanced& d) {
        Click(d, IDC_TTL_SHADOW);
        shadowOnWhite = title.Record()->td_ShadowColor;
        offset = Spin(d, IDC_TTA_SHADOW_Y_SPIN);
        Click(d, IDC_TTA_BLACK);
        Click(d, IDC_TTA_SOFT_EDGES);
        Click(d, IDC_TTA_OUTLINE_FILLED);
        pictureFlags = title.object.ple_PictureFlags;
        Click(d, IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(shadowOnWhite, 0xFFFFFFu) << "black text's shadow on white would vanish";
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(pictureFlags, PLE_TITLE_BLACK_BACKGROUND | 0x80000000u);
    const TitleData* t = title.Record();
    EXPECT_EQ(title.object.ple_PictureFlags, PLE_TITLE_WHITE_BACKGROUND);
    EXPECT_EQ(t->td_Flags & TD_SHADOW_ON, 0u);
    EXPECT_EQ(t->td_ShadowColor, 0u);
    EXPECT_EQ(t->td_ShadowOffsetY, 0);
    EXPECT_EQ(t->td_OutlineFilled, 0);
    EXPECT_EQ(t->td_OutlineColor, 0x123456u);
}

TEST_F(TitleAdvancedDialog, OnTheBlackBackgroundAWhiteOutlineTurnsBlack)
{
    title.object.ple_PictureFlags = PLE_TITLE_BLACK_BACKGROUND;
    title.Record()->td_OutlineColor = 0xFFFFFF;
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
    SetColorChooser([](CWnd*, COLORREF* colour, const char*) {
        *colour = RGB(10, 20, 200);
        return true;
    });
    ScriptedAdvanced dialog;
    dialog.object = &title.object;
    dialog.script = [&](ScriptedAdvanced& d) {
        HWND button = d.GetDlgItem(IDC_TTA_OUTLINE_COLOR)->GetSafeHwnd();
        ::EnableWindow(button, TRUE);
        RECT r{};
        ::GetClientRect(button, &r);
        const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
        ::SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessage(button, WM_LBUTTONUP, 0, at);
        Pump();
        Click(d, IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    SetColorChooser(nullptr);
    EXPECT_EQ(title.Record()->td_OutlineColor, RGB(10, 20, 200));
}

} // namespace
