// The questions of document commands, asked through the UI sink: two or
// three buttons named by string ids. The key under which a user may hide
// a question belongs to the skinned requester; until it is installed every
// question is asked.
#pragma once

#include <string>

// 1 for the first button, 2 for the second.
int AskTwoButtons(const std::string& text, unsigned firstButtonId, unsigned secondButtonId);
// 1, 2 or 3 for the button chosen (yes, cancel, no of the message box: the
// middle button cancels).
int AskThreeButtons(const std::string& text);
