// The questions of document commands, in the program's requester with its
// box for not asking again: buttons named by string ids, the user's choice
// kept in the program ini's "Hidden Dialogs" under the question's key.
#pragma once

#include <string>

// Two buttons: 1 for the first, 2 for the second. A question the user hid
// is not shown again and counts as the first button: the command goes on.
int AskFlexTwoButtonsHide(const std::string& text, unsigned firstButtonId, unsigned secondButtonId, const char* key);
// Three buttons: 1, 2 or 3 for the button chosen; closing the box in any
// other way is the second (middle) button. A question the user hid answers
// the button chosen then; the middle button is never remembered, so a
// question cancelled once is asked again.
int AskThreeButtonsKeyed(const std::string& text, unsigned firstButtonId, unsigned secondButtonId,
                         unsigned thirdButtonId, const char* key);
