// What a window's tooltips ask of their owner: the notification that wants
// a tool's text and the record it comes with, and the one that tells the
// tip of a tool is over.
#pragma once

#include "platform/user/CommonControls.h"

constexpr UINT TTN_FIRST = 0u - 520u;
constexpr UINT TTN_NEEDTEXT = TTN_FIRST - 0;
// The mouse left the tool whose text was asked for (idFrom names the tool).
constexpr UINT TTN_POP = TTN_FIRST - 2;

// The tool is a window: idFrom holds its handle, not an id.
constexpr UINT TTF_IDISHWND = 0x0001;

struct NMTTDISPINFO {
    NMHDR hdr;
    char* lpszText; // the answer: points at szText or at text of the owner's
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
