// Typing a value into a control's value field (or a caption into a text
// control): a small edit window of the class "MixerEdit" opens over the
// field; Enter takes the text, Esc and a click elsewhere drop it. A value
// control with kStyleSpinEntry gets a spin edit there: the wheel and drags
// step the typed value.
#pragma once

#include "platform/user/UserTypes.h"

struct NSMControl;

bool RegisterMixerEditClass();
LRESULT CALLBACK MixerEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Opens the entry for the control (closing another one of the same root).
void BeginValueEntry(NSMControl* control);
void EndValueEntry(NSMControl* control, bool accept);
// Frees what the last ended entry kept (at the mixer's exit).
void ReleaseEndedValueEntry();
