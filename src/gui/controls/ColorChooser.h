// The colour dialog a colour button opens: the window layer's colour
// chooser, fully open at the colour handed in, unless another chooser is
// installed in its place.
#pragma once

#include "platform/win32/Types.h"

#include <functional>

class CWnd;

// Starts at *colour; on OK stores the choice there and answers true.
using ColorChooser = std::function<bool(CWnd* parent, COLORREF* colour, const char* title)>;
void SetColorChooser(ColorChooser chooser);
bool ChooseColorDialog(CWnd* parent, COLORREF* colour, const char* title);
