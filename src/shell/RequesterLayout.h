// Where the requester's parts go: the box grows from the sizes its template
// or skin gave the controls, never from the length of its texts, so a skin
// that widens the message control widens the box.
#pragma once

#include "platform/win32/Geometry.h"

// The requester's rectangles in its client coordinates. The message and the
// check box keep their sizes; everything else is placed around them.
struct RequesterRects {
    RECT background{}; // the whole box
    RECT panel{};      // the upper panel
    RECT buttonBar{};
    RECT title{};
    RECT closeButton{};
    RECT separator{};
    RECT icon{};
    RECT message{};
    RECT check{};
    RECT buttons[5]{}; // buttons 1 to 4, then the help button
};

// The skin's spacing ("offsetBorder" ... "offsetInset" of the section
// "ZQGUIRequester"), with the values the box has without a skin.
struct RequesterOffsets {
    int border = 10;
    int margin = 12;
    int title = 5;
    int button = 3;
    int subline = 5;
    int inset = 1;
};

// What is shown: the requester's style bits and the loaded icon's size
// (0 x 0 without one).
struct RequesterParts {
    DWORD style = 0;
    SIZE icon{};
};

// Lays the rectangles out and answers the client size the box needs.
SIZE LayoutRequester(RequesterRects& rects, const RequesterOffsets& offsets, const RequesterParts& parts);
