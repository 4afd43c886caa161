// Message boxes as real modal windows: an icon, the text wrapped to a
// sensible width, and a row of buttons, centred on the owner (disabled
// meanwhile). Enter presses the default button; Escape and the close box
// answer Cancel when there is one (OK for a box with only OK).
#pragma once

#include "platform/user/UserTypes.h"

#include <string>
#include <vector>

// Button texts are the system's own, as on Windows.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// The system's own words in the desktop's language; a program that runs in
// one language gives them from its texts (until then they are English).
struct MessageBoxTexts {
    std::string ok = "OK", cancel = "Cancel", yes = "&Yes", no = "&No", abort = "&Abort", retry = "&Retry",
                ignore = "&Ignore";
};
void SetMessageBoxTexts(MessageBoxTexts texts);

// A box with buttons of the caller's (the program's requesters ask with
// texts of their own). The answer is the id of the button pressed, or
// `cancelId` for Escape and the close box (0: those do nothing).
struct MessageBoxButton {
    int id;
    std::string label;
};
struct MessageBoxRequest {
    std::string text;
    std::string caption;
    UINT icon = 0; // MB_ICON* bits
    std::vector<MessageBoxButton> buttons;
    size_t defaultButton = 0;
    int cancelId = 0;
    bool topmost = false;
};
int MessageBoxWithButtons(HWND owner, const MessageBoxRequest& request);

// The box's icon of the MB_ICON bits, kMessageBoxIconSize square at x, y
// (also the system icons of LoadIcon).
constexpr int kMessageBoxIconSize = 32;
void DrawMessageBoxIcon(HDC dc, UINT icon, int x, int y);
