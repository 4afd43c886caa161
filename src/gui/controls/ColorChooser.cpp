#include "gui/controls/ColorChooser.h"

namespace {
ColorChooser& Chooser()
{
    static ColorChooser chooser;
    return chooser;
}
} // namespace

void SetColorChooser(ColorChooser chooser) { Chooser() = std::move(chooser); }

bool ChooseColorDialog(CWnd* parent, COLORREF* colour, const char* title)
{
    return colour && Chooser() && Chooser()(parent, colour, title);
}
