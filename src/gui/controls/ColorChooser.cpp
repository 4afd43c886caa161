#include "gui/controls/ColorChooser.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/ColorDialog.h"

namespace {

ColorChooser& Chooser()
{
    static ColorChooser chooser;
    return chooser;
}

// Gives the chooser's window the caller's title.
UINT_PTR CALLBACK TitleHook(HWND chooser, UINT message, WPARAM, LPARAM record)
{
    if (message == WM_INITDIALOG)
        ::SetWindowText(chooser, reinterpret_cast<const char*>(reinterpret_cast<CHOOSECOLOR*>(record)->lCustData));
    return 0;
}

} // namespace

void SetColorChooser(ColorChooser chooser) { Chooser() = std::move(chooser); }

bool ChooseColorDialog(CWnd* parent, COLORREF* colour, const char* title)
{
    if (!colour)
        return false;
    if (Chooser())
        return Chooser()(parent, colour, title);
    CHOOSECOLOR choice;
    choice.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
    choice.rgbResult = *colour;
    choice.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
    if (title) {
        choice.Flags |= CC_ENABLEHOOK;
        choice.lpfnHook = TitleHook;
        choice.lCustData = reinterpret_cast<LPARAM>(title);
    }
    if (!ChooseColor(&choice))
        return false;
    *colour = choice.rgbResult;
    return true;
}
