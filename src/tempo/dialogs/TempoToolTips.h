// The tool tips of the tempo dialogs: each control's text is a string of
// the string table, looked up when the tip asks for it.
#pragma once

#include "platform/win32/Types.h"

#include <span>
#include <utility>

// Control id and string id.
using ToolTipEntry = std::pair<int, UINT>;

// The text of the control's entry, null when it has none.
const char* ToolTipTextOf(std::span<const ToolTipEntry> tips, int controlId);
// Answers a tip's request for its text (WM_NOTIFY with TTN_NEEDTEXT) for
// tools that are windows; false for any other notification.
bool AnswerToolTipRequest(LPARAM lParam, const char* (*textOf)(int controlId));
