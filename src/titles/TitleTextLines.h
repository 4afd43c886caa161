// Texts put into titles by program code through the title control: a text
// replacing a control's lines while each keeps its own format, and a text
// with "\n" escapes given to a title (or to the title linked to an object).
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
