// The font chooser of the title editor: the installed families, the four
// styles, the sizes, underline and strike-out, over the program's skin.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "platform/user/RichEdit.h"

#include <cstdint>
#include <string>

struct TitleFont {
    std::string face;
    int32_t points = 12;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    COLORREF colour = 0; // 0: black, which leaves the text's colour as it is
};

// The font of a character format (its height in whole points).
TitleFont TitleFontOf(const CHARFORMAT& format);
// The character format that sets a chosen font: its effects, face, size
// and colour; a chosen black leaves the text's colour.
CHARFORMAT CharFormatOfFont(const TitleFont& font);

class CTitleFontChooser : public CZQPako_BeautyDialog {
public:
    explicit CTitleFontChooser(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    TitleFont font; // shown at opening, the choice after OK

private:
    HWND Item(int id) const { return ::GetDlgItem(GetSafeHwnd(), id); }
};
