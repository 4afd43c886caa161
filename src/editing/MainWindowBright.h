// A dialog whose pictures are to be judged runs over the main window
// without its darkening; afterwards the window darkens behind dialogs again
// when the user keeps the darkening on.
#pragma once

#include <functional>

void RunWithMainWindowBright(const std::function<void()>& run);
