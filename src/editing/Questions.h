// Questions the user may hide: a ticked "don't ask again" keeps the answer
// under a key of the "Hidden Dialogs" settings.
#pragma once

#include "platform/win32/Types.h"

#include <initializer_list>
#include <string>

// 1 for the first button, 2 for the second; a remembered answer is given
// without asking, and answerYes answers 1 when nothing is remembered.
int AskYesNoRemembered(const char* key, const std::string& text, UINT first, UINT second, bool answerYes);

// The shell's requester with an icon and a "don't show again" choice kept
// under key (once ticked, the answer kept is given without asking): 1 to
// 4 for the button chosen, 0 when it was closed without one, -1 when none
// could be shown.
int AskKeyedRequester(const std::string& text, std::initializer_list<UINT> buttonIds, UINT icon, const char* key);
