// The title editor's font chooser on the offscreen screen: the installed
// families with the text's face chosen, a style, size and underline picked
// and given back with OK, nothing with Cancel; and the character format a
// chosen font makes.
#include "DialogScripts.h"
#include "InstalledSkin.h"

#include "platform/mfc/WinApp.h"
#include "platform/user/ListBox.h"
#include "ResourceIds.h"
#include "platform/user/ComboBox.h"
#include "titles/TitleFontChooser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tev::test;

namespace {

using ScriptedChooser = Scripted<CTitleFontChooser>;

// Checks the conversion between TitleFont and CHARFORMAT by itself, then drives the modal font
// chooser by script. A dialog test fills chooser.font, sets a script and calls DoModal. The script
// reads what the controls show, changes their selection by window messages and ends with a click
// on OK or Cancel, which decides DoModal's result. The font is checked after DoModal returns,
// because the choice reaches chooser.font through OK alone.
TEST(TitleFontFormat, AChosenFontMakesTheFormatAndReadsBack)
{
    TitleFont font;
    font.face = "DejaVu Serif";
    font.points = 36;
    font.bold = font.underline = true;
    const CHARFORMAT format = CharFormatOfFont(font);
    EXPECT_EQ(format.dwMask & CFM_COLOR, 0u) << "the text keeps its colour";
    // Bits for styles that are off must be in the mask too: a masked bit that is clear in
    // dwEffects turns the style off, while an unmasked one would leave the text as it was.
    EXPECT_EQ(format.dwMask & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_FACE),
              CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_FACE);
    EXPECT_EQ(format.dwEffects, DWORD(CFE_BOLD | CFE_UNDERLINE));
    // yHeight is in twips, 20 to a point: 36 x 20 = 720.
    EXPECT_EQ(format.yHeight, 720);
    EXPECT_STREQ(format.szFaceName, "DejaVu Serif");
    const TitleFont back = TitleFontOf(format);
    EXPECT_EQ(back.face, font.face);
    EXPECT_EQ(back.points, 36);
    EXPECT_TRUE(back.bold && back.underline && !back.italic && !back.strikeOut);
    // A colour comes with the font; black leaves the text's own.
    font.colour = RGB(255, 0, 0);
    const CHARFORMAT red = CharFormatOfFont(font);
    EXPECT_TRUE(red.dwMask & CFM_COLOR);
    // With CFE_AUTOCOLOR set, a rich edit control would ignore crTextColor and draw in the
    // system's text colour.
    EXPECT_FALSE(red.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(red.crTextColor, RGB(255, 0, 0));
    EXPECT_EQ(TitleFontOf(red).colour, RGB(255, 0, 0));
    font.colour = RGB(0, 0, 0);
    EXPECT_EQ(CharFormatOfFont(font).dwMask & CFM_COLOR, 0u);
}

class TitleFontChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
    }
    void TearDown() override
    {
        // Cleared first, so the application does not keep a pointer to a destroyed main window.
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
    }
    // Asks for the current index, then for that row's text. With nothing selected the index is
    // LB_ERR and the zeroed buffer gives an empty string.
    static std::string Selected(CWnd& d, int id)
    {
        HWND list = d.GetDlgItem(id)->GetSafeHwnd();
        char text[128] = {};
        ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(::SendMessage(list, LB_GETCURSEL, 0, 0)),
                      reinterpret_cast<LPARAM>(text));
        return text;
    }
    static std::string ShownColour(CWnd& d)
    {
        HWND combo = d.GetDlgItem(IDC_TFC_COLOUR)->GetSafeHwnd();
        char text[64] = {};
        ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(::SendMessage(combo, CB_GETCURSEL, 0, 0)),
                      reinterpret_cast<LPARAM>(text));
        return text;
    }
    // CB_SETCURSEL sends the dialog no change notification, so the new colour counts only if the
    // dialog reads the combo box itself. A failed assertion leaves this helper, not the script
    // that called it.
    static void ChooseColour(CWnd& d, const char* name)
    {
        HWND combo = d.GetDlgItem(IDC_TFC_COLOUR)->GetSafeHwnd();
        const LRESULT at = ::SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(name));
        ASSERT_GE(at, 0) << name;
        ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    // The exact search keeps "DejaVu Sans" apart from "DejaVu Sans Mono", which a prefix search
    // could confuse. Starting at -1 searches from the top of the list.
    static void Choose(CWnd& d, int id, const char* text)
    {
        HWND list = d.GetDlgItem(id)->GetSafeHwnd();
        const LRESULT at = ::SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text));
        ASSERT_GE(at, 0) << text;
        ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }

    // The order of these members matters: the skin is built from the folder's path, and
    // destruction runs backwards, so the folder goes last.
    TempDir folder;
    InstalledSkin skin{folder.Path()};
    CWinApp m_app{"fonts"};
    CWnd m_main;
};

TEST_F(TitleFontChooser, TheTextsFontIsShownAndTheChoiceGivenBackWithOK)
{
    std::string face, style, size, oddSize;
    ScriptedChooser chooser;
    chooser.font.face = "DejaVu Sans";
    chooser.font.points = 22;
    chooser.font.italic = true;
    // The first three reads must come before the choices, since they record what the dialog made
    // of the font it was given.
    chooser.script = [&](ScriptedChooser& d) {
        face = Selected(d, IDC_TFC_FAMILY);
        style = Selected(d, IDC_TFC_STYLE);
        size = Selected(d, IDC_TFC_SIZE);
        Choose(d, IDC_TFC_FAMILY, "DejaVu Sans Mono");
        // The style is one choice for weight and slant together: picking bold replaces the italic
        // the font came with.
        Choose(d, IDC_TFC_STYLE, "Grassetto");
        Choose(d, IDC_TFC_SIZE, "48");
        d.CheckDlgButton(IDC_TFC_UNDERLINE, BST_CHECKED);
        Screenshot(d.m_hWnd, "title-font-chooser");
        d.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    };
    EXPECT_EQ(chooser.DoModal(), IDOK);
    EXPECT_EQ(face, "DejaVu Sans");
    EXPECT_EQ(style, "Corsivo");
    EXPECT_EQ(size, "22");
    EXPECT_EQ(chooser.font.face, "DejaVu Sans Mono");
    EXPECT_EQ(chooser.font.points, 48);
    EXPECT_TRUE(chooser.font.bold);
    EXPECT_FALSE(chooser.font.italic);
    EXPECT_TRUE(chooser.font.underline);
    EXPECT_FALSE(chooser.font.strikeOut);

    ScriptedChooser missing;
    missing.font.face = "No Such Face";
    missing.font.points = 13;
    missing.script = [&](ScriptedChooser& d) {
        face = Selected(d, IDC_TFC_FAMILY);
        oddSize = Selected(d, IDC_TFC_SIZE);
        // A size other than the given 13 is picked before Cancel, so an unwanted write to the font
        // would show.
        Choose(d, IDC_TFC_SIZE, "72");
        d.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    };
    EXPECT_EQ(missing.DoModal(), IDCANCEL);
    EXPECT_EQ(face, "No Such Face") << "a face the system lacks stays on offer";
    EXPECT_EQ(oddSize, "13");
    EXPECT_EQ(missing.font.points, 13) << "Cancel gives nothing back";
}

TEST_F(TitleFontChooser, TheTextsColourIsOfferedBesideTheNamedOnes)
{
    // A colour that matches no named entry shows as "Personalizzato" and survives OK unchanged.
    // Choosing "Nero" gives 0, the value for which CharFormatOfFont sets no colour.
    const struct {
        COLORREF colour;
        const char* shown;
        const char* chosen;
        COLORREF result;
    } cases[] = {
        {RGB(255, 0, 0), "Rosso", "Blu", RGB(0, 0, 255)},
        {RGB(244, 244, 244), "Personalizzato", "Personalizzato", RGB(244, 244, 244)},
        {RGB(244, 244, 244), "Personalizzato", "Nero", 0},
    };
    for (const auto& c : cases) {
        std::string shown;
        ScriptedChooser chooser;
        chooser.font.face = "DejaVu Sans";
        chooser.font.colour = c.colour;
        chooser.script = [&](ScriptedChooser& d) {
            shown = ShownColour(d);
            ChooseColour(d, c.chosen);
            d.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
        };
        EXPECT_EQ(chooser.DoModal(), IDOK);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(chooser.font.colour, c.result) << c.chosen;
    }
}

} // namespace
