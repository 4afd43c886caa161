// The mixer's own window: its two classes, creation by the root's window
// flags, and the window procedure that paints the control tree through a
// memory DC at the window's zoom, makes its own double clicks and
// auto-repeat, forwards keys, commands and the wheel, and keeps the window
// on the screen.
#pragma once

#include "platform/user/UserTypes.h"

struct MixerWindowEntry;
struct NSMControl;

constexpr const char* kMixerWindowClass = "New Style Mixer Window Class";
constexpr const char* kMixerZoomWindowClass = "New Style Mixer Window Class Zoom";
constexpr UINT kMixerHelpTopic = 98705;

bool RegisterMixerWindowClass(bool zoom);
// The window of a registered entry's root (the parent: the main window when null).
HWND CreateMixerWindow(NSMControl* root, bool zoom, bool noSystemMenu, const char* title, HWND parent);
void BringMixerWindowsToTop();
LRESULT CALLBACK MixerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The console's key-down callback: the space bar starts or stops playback,
// F1 is taken; nothing else.
int MixerKeyDown(MixerWindowEntry* entry, UINT message, WPARAM key);
// The information text of the root's hovered control through the info-text
// callback of the entry of the root's window key; 0 without one.
int ShowMixerInfoText(HWND textWindow, const NSMControl* root, int infoOnly);
// The hovered control's rectangle and tooltip string of the master table.
bool GetHoveredControlTip(MixerWindowEntry* entry, RECT* rect, int* stringId);
