// The keys of the project view: the arrow keys move the play cursor (held,
// they repeat at the keyboard's rate, stepping by the time passed), an
// arrow pressed during playback stops it and its release restarts it, and
// the play keys. Process-wide, on the user-interface thread.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Types.h"

class CWnd;
struct MSG;

#include <cstdint>

// The high word of a key message's lParam.
constexpr UINT KEY_FLAG_EXTENDED = 0x100;
constexpr UINT KEY_FLAG_REPEAT = 0x4000; // the key was down already

// Milliseconds between two repeats of a held key: the program setting
// "KeyboardSpeed" of section "Keyboard", 0 .. 31 (slow to fast); 35 when it
// is missing or out of range.
DWORD ReadKeyboardRepeatInterval();
// Read once and kept.
DWORD GetKeyRepeatInterval();
void ForgetKeyRepeatInterval();
// The window layer's double-click time when it lies in 100 .. 900; else 500.
DWORD ReadDoubleClickTime();

// The arrow keys' move of the play cursor (the model's nudge): with the
// held Shift and Ctrl of the keyboard state; a margin of 0 or more lets the
// view scroll along. The second project's cursor line is redrawn too.
void MoveCursorByArrowKey(ProjektInfo* project, UINT vk, int32_t repeat, UINT keyFlags, int32_t margin,
                          ProjektInfo* second);

// False for keys other than the arrows (Shift and Ctrl count as the held arrow).
bool HandleArrowKey(UINT vk, int32_t repeat, UINT keyFlags, ProjektInfo* project);
void StartArrowKeyRepeat(UINT vk, int32_t repeat, UINT keyFlags, ProjektInfo* project);
// One step of the held arrow at the layer's time; ends when neither arrow is held.
void ArrowKeyRepeatTimerProc(UINT_PTR timer, DWORD time);
bool IsArrowKeyRepeatRunning();
// Set when an arrow key stopped playback: it resumes at the key's release.
bool IsResumeAfterArrowKey();
void ClearResumeAfterArrowKey();

// The playback options: the program setting "PlaybackOptions" of section
// "Special"; with PLAYBACK_SPACE_STOPS the space bar stops playback instead
// of toggling it.
constexpr uint32_t PLAYBACK_SPACE_STOPS = 0x2;
uint32_t ReadPlaybackOptions();
// Samples of one video frame of the project.
int32_t OneFrameLength(const ProjektInfo* project);

// Space and Up toggle playback; Down, Numpad 0 and Insert play one video
// frame at the play cursor while nothing plays (Down until it is released),
// and stop playback otherwise.
bool HandleTransportKeyDown(UINT vk, int32_t repeat, UINT keyFlags, ProjektInfo* project);
bool HandleTransportKeyUp(UINT vk, int32_t repeat, UINT keyFlags, ProjektInfo* project);

// The transport keys for skinned dialogs, draw-mode windows and the video
// monitor before their own translation: the arrows and the play keys go to
// the project (or the playing one); with forwardToParents the owner and
// its frame may take the message. Space, the arrows and Numpad 0 typed into
// an edit control, and every release of them, stay with the window.
BOOL PreTranslateEditKeys(CWnd* window, MSG* msg, ProjektInfo* project, bool forwardToParents);

// Whether a waiting message should interrupt slow drawing: the mouse on the
// scroll gadgets, a press on a gadget button, and the play and arrow keys.
bool IsInterruptingInput(ProjektInfo* project, const MSG* msg);
