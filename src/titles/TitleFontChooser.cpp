/*
 * Converts between rich-edit character formats and the simpler TitleFont, and lets the user edit a
 * TitleFont in a dialog. The caller sets `font` before the dialog opens; OnInitDialog fills the
 * lists from it and OnOK writes the selections back. A control without a usable selection leaves
 * its part of `font` as it was. Styles travel as a list position that StyleIndex encodes and OnOK
 * decodes, whereas families and sizes travel as text and colours as item data.
 */
#include "titles/TitleFontChooser.h"

#include "platform/gdi/FontFamilies.h"
#include "platform/user/ComboBox.h"
#include "platform/user/ListBox.h"
#include "ResourceIds.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Rich-edit heights are in twips, so 12 points are a yHeight of 240.
constexpr int kTwipsPerPoint = 20;
// The order is a code: bold adds 2 and italic adds 1, so "Grassetto corsivo" sits at 3. Reordering
// these names means changing StyleIndex and OnOK too, and the list box must keep insertion order.
constexpr std::array<const char*, 4> kStyles = {"Normale", "Corsivo", "Grassetto", "Grassetto corsivo"};
// Must stay ascending, because OnInitDialog finds the place for an extra size with a binary
// search.
constexpr std::array<int32_t, 16> kSizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
struct NamedColour {
    const char* name;
    COLORREF colour;
};
constexpr std::array<NamedColour, 16> kColours = {{{"Nero", RGB(0, 0, 0)},
                                                   {"Marrone", RGB(128, 0, 0)},
                                                   {"Verde", RGB(0, 128, 0)},
                                                   {"Oliva", RGB(128, 128, 0)},
                                                   {"Blu marino", RGB(0, 0, 128)},
                                                   {"Viola", RGB(128, 0, 128)},
                                                   {"Verde acqua", RGB(0, 128, 128)},
                                                   {"Grigio", RGB(128, 128, 128)},
                                                   {"Argento", RGB(192, 192, 192)},
                                                   {"Rosso", RGB(255, 0, 0)},
                                                   {"Verde limone", RGB(0, 255, 0)},
                                                   {"Giallo", RGB(255, 255, 0)},
                                                   {"Blu", RGB(0, 0, 255)},
                                                   {"Fucsia", RGB(255, 0, 255)},
                                                   {"Azzurro", RGB(0, 255, 255)},
                                                   {"Bianco", RGB(255, 255, 255)}}};
// The text's own colour when it is none of the named ones.
constexpr const char* kOwnColour = "Personalizzato";

int StyleIndex(const TitleFont& font) { return (font.bold ? 2 : 0) + (font.italic ? 1 : 0); }

std::string ListText(HWND list, LRESULT index)
{
    char text[LF_FACESIZE * 4] = {};
    // LB_GETCURSEL answers -1 without a selection, which gives an empty string here. So does a
    // text of 128 bytes or more, since the strict comparison keeps room for the terminating zero.
    if (index >= 0 && ::SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0) < LRESULT(sizeof text))
        ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

void Add(HWND list, const std::string& text)
{
    ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void SelectText(HWND list, const std::string& text)
{
    // A start of -1 searches the list from its top. When nothing matches, the result is negative
    // and the max turns it into entry 0, so the first entry gets selected.
    const LRESULT at = ::SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(std::max<LRESULT>(at, 0)), 0);
}

void AddColour(HWND combo, const char* name, COLORREF colour)
{
    // The colour is attached at the position the combo box reports, and an entry that could not be
    // added gets none.
    const LRESULT at = ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (at >= 0)
        ::SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(colour));
}

} // namespace

TitleFont TitleFontOf(const CHARFORMAT& format)
{
    TitleFont font;
    font.face = format.szFaceName;
    // Whole points only: a height of 250 twips becomes 12 points.
    font.points = format.yHeight / kTwipsPerPoint;
    font.bold = (format.dwEffects & CFE_BOLD) != 0;
    font.italic = (format.dwEffects & CFE_ITALIC) != 0;
    font.underline = (format.dwEffects & CFE_UNDERLINE) != 0;
    font.strikeOut = (format.dwEffects & CFE_STRIKEOUT) != 0;
    // The colour is taken only when the format really carries one; otherwise it stays 0, which the
    // dialog shows as "Nero".
    if ((format.dwMask & CFM_COLOR) && !(format.dwEffects & CFE_AUTOCOLOR))
        font.colour = format.crTextColor;
    return font;
}

CHARFORMAT CharFormatOfFont(const TitleFont& font)
{
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    // The mask names all four effects whether they are on or off. A cleared effect bit thus
    // switches the effect off in the text; without its mask bit the text would keep it.
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_FACE;
    format.dwEffects = (font.bold ? CFE_BOLD : 0) | (font.italic ? CFE_ITALIC : 0) |
                       (font.underline ? CFE_UNDERLINE : 0) | (font.strikeOut ? CFE_STRIKEOUT : 0);
    format.yHeight = font.points * kTwipsPerPoint;
    // Without CFM_COLOR in the mask the control ignores crTextColor.
    if (font.colour != 0) {
        format.dwMask |= CFM_COLOR;
        format.crTextColor = font.colour;
    }
    std::snprintf(format.szFaceName, sizeof format.szFaceName, "%s", font.face.c_str());
    return format;
}

CTitleFontChooser::CTitleFontChooser(CWnd* parent) : CZQPako_BeautyDialog(IDD_TITLE_FONT_CHOOSER, parent) {}

BOOL CTitleFontChooser::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    HWND families = Item(IDC_TFC_FAMILY), styles = Item(IDC_TFC_STYLE), sizes = Item(IDC_TFC_SIZE);
    std::vector<std::string> installed = ListFontFamilies();
    // A face the text names but the system lacks stays choosable.
    if (!font.face.empty() && std::find(installed.begin(), installed.end(), font.face) == installed.end())
        installed.insert(installed.begin(), font.face);
    for (const std::string& family : installed)
        Add(families, family);
    SelectText(families, font.face);
    for (const char* style : kStyles)
        Add(styles, style);
    ::SendMessage(styles, LB_SETCURSEL, static_cast<WPARAM>(StyleIndex(font)), 0);
    std::vector<int32_t> points(kSizes.begin(), kSizes.end());
    // A size outside the standard ones is put in its sorted place, so 15 lands between 14 and 16.
    // Zero or negative sizes are not added, and SelectText then falls back to the first entry.
    if (font.points > 0 && std::find(points.begin(), points.end(), font.points) == points.end())
        points.insert(std::upper_bound(points.begin(), points.end(), font.points), font.points);
    for (int32_t p : points)
        Add(sizes, std::to_string(p));
    SelectText(sizes, std::to_string(font.points));
    CheckDlgButton(IDC_TFC_UNDERLINE, font.underline ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TFC_STRIKEOUT, font.strikeOut ? BST_CHECKED : BST_UNCHECKED);
    HWND colours = Item(IDC_TFC_COLOUR);
    const auto named = std::find_if(kColours.begin(), kColours.end(),
                                    [this](const NamedColour& c) { return c.colour == font.colour; });
    // The unnamed colour has to go in before the named ones, because the selection below uses
    // position 0 for it. For a named colour nothing is put in front and the table index is the
    // combo position, for example 9 for "Rosso". This relies on a combo box that does not sort.
    if (named == kColours.end())
        AddColour(colours, kOwnColour, font.colour);
    for (const NamedColour& c : kColours)
        AddColour(colours, c.name, c.colour);
    ::SendMessage(colours, CB_SETCURSEL, named == kColours.end() ? 0 : static_cast<WPARAM>(named - kColours.begin()),
                  0);
    return TRUE;
}

void CTitleFontChooser::OnOK()
{
    HWND families = Item(IDC_TFC_FAMILY), sizes = Item(IDC_TFC_SIZE);
    if (const std::string face = ListText(families, ::SendMessage(families, LB_GETCURSEL, 0, 0)); !face.empty())
        font.face = face;
    const LRESULT style = ::SendMessage(Item(IDC_TFC_STYLE), LB_GETCURSEL, 0, 0);
    if (style >= 0) {
        // Reverses StyleIndex: 1 is italic, 2 is bold and 3 is both.
        font.bold = style >= 2;
        font.italic = style % 2 == 1;
    }
    // Without a selection the text is empty and atoi yields 0, so the previous size stays.
    if (const int32_t points = std::atoi(ListText(sizes, ::SendMessage(sizes, LB_GETCURSEL, 0, 0)).c_str()); points > 0)
        font.points = points;
    font.underline = IsDlgButtonChecked(IDC_TFC_UNDERLINE) == BST_CHECKED;
    font.strikeOut = IsDlgButtonChecked(IDC_TFC_STRIKEOUT) == BST_CHECKED;
    HWND colours = Item(IDC_TFC_COLOUR);
    // Reading the item data instead of the position makes the extra entry for an unnamed colour
    // harmless, although it shifts the others by one.
    if (const LRESULT at = ::SendMessage(colours, CB_GETCURSEL, 0, 0); at >= 0)
        font.colour = static_cast<COLORREF>(::SendMessage(colours, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    // Comes last, after the controls have been read into `font`.
    CZQPako_BeautyDialog::OnOK();
}
