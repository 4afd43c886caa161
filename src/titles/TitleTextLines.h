// Texts put into titles by program code through the title control: a text
// replacing a control's lines while each keeps its own format, a text with
// "\n" escapes given to a title (or to the title linked to an object), the
// extent of a control's characters and a title's look read for others.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/user/RichEdit.h"

#include <string>

// Replaces the control's text by `text`; line by line, each line of the
// control takes the next piece of the text up to its "\n" (the last line,
// or the last piece, takes what remains).
void ReplaceRichEditText(HWND control, const std::string& text, bool lineByLine);
// The text, its two-character sequences backslash-n made line breaks, put
// into the title line by line.
void SetTitleTextLines(ProjektInfo* project, PlayListEntry* object, const std::string& text);

// The title takes the other's title settings, its text's own ownership
// mark excepted, and the common character and paragraph formats of the
// other's text over the whole of its own (the alignment alone of the
// paragraph format); its words stay.
void TakeTitleLook(PlayListEntry* title, PlayListEntry* from);

// The rectangle holding the origin and the top left of every character.
RECT GetRichEditTextExtent(HWND control);

// A title's plain text and look as the online album takes it.
struct TitleStyleInfo {
    std::string text;
    std::string face;
    int32_t height = 0; // twips / 10
    std::string weight; // "BOLD" or "NORMAL"
    std::string shadow; // "TRUE" or "FALSE"
    COLORREF textColor = 0, shadowColor = 0;
    int32_t shadowX = 0, shadowY = 0;
    COLORREF outlineColor = 0;
    int32_t outlineWidth = 0, outlineFilled = 0;
    COLORREF threeDColor = 0;
    int32_t threeDWidth = 0, threeDHeight = 0;
};
// 1 when filled; 0 without a title object and its record.
int GetTitleStyleInfo(PlayListEntry* title, TitleStyleInfo* info);
