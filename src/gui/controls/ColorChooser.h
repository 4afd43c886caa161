// The colour dialog a colour button opens. The window layer has no colour
// chooser, so the program (or a test) installs one; without one the dialog
// answers as cancelled.
#pragma once

#include "platform/win32/Types.h"

#include <functional>

class CWnd;

// Starts at *colour; on OK stores the choice there and answers true.
using ColorChooser = std::function<bool(CWnd* parent, COLORREF* colour, const char* title)>;
void SetColorChooser(ColorChooser chooser);
bool ChooseColorDialog(CWnd* parent, COLORREF* colour, const char* title);
