// Typing a value into a control's value field (or a caption into a text
// control): a small edit window of the class "MixerEdit" opens over the
// field; Enter takes the text, Esc and a click elsewhere drop it.
#pragma once

#include "platform/user/UserTypes.h"

struct NSMControl;

bool RegisterMixerEditClass();
LRESULT CALLBACK MixerEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Opens the entry for the control (closing another one of the same root).
void BeginValueEntry(NSMControl* control);
void EndValueEntry(NSMControl* control, bool accept);
