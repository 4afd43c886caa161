// Telling the user about failures: the internal-error box for broken
// invariants, the application's message box for everything else, and the
// shared buffer for texts of the string table.
#pragma once

#include "platform/win32/Types.h"

// A broken internal invariant: shows "Sorry, Internal Error!" with the
// message, source file ("(null)" when none), line and current time in the
// plain system box (error icon, OK) and returns when it is closed. Nothing
// is logged; the caller goes on with its failure path.
void ShowInternalError(const char* message, const char* sourceFile, LONG line);

// The application's skinned message box; the code of the pressed button.
int ShowMessageEx(const char* text, UINT type, DWORD helpContext);
int ShowMessageEx2(const char* text, UINT type, DWORD helpContext);
// One OK button, no help.
int ShowMessage(const char* text);

// The text of a string id in one shared buffer, valid until the next call
// of either loader (copy it to keep it): an empty text when the id is
// missing, or the fallback when one is given.
const char* LoadResString(UINT id);
const char* LoadResStringDefault(UINT id, const char* fallback);
