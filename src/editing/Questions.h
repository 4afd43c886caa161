// Questions the user may hide: a ticked "don't ask again" keeps the answer
// under a key of the "Hidden Dialogs" settings.
#pragma once

#include "platform/win32/Types.h"

#include <string>

// 1 for the first button, 2 for the second; a remembered answer is given
// without asking, and answerYes answers 1 when nothing is remembered.
int AskYesNoRemembered(const char* key, const std::string& text, UINT first, UINT second, bool answerYes);
