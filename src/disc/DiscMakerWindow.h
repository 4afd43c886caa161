// The disc maker on the burn screen: its window (the layout window
// "DiscMaker", id 16, of the burn layout) shown and hidden with the
// module's edit tab inside, the movies prepared for the disc first, and the
// window's moves told to the module.
#pragma once

#include "platform/user/UserTypes.h"
#include "platform/win32/Errors.h"

#include <cstdint>

struct ProjektInfo;

// The layout window of the disc maker and the layout it belongs to.
constexpr int kDiscMakerLayoutWindow = 16;
constexpr int kBurnLayout = 2;

int ShowDiscMaker(ProjektInfo* project, int noWindow, uint32_t modeFlags, uint32_t extra);
// The main screen's burn command: 1 when the burn screen may show, 0 when
// the user stopped.
int EnterBurnMode(int noWindow);
int SetDiscMakerEditMode(int mode);
HRESULT ShowDiscMakerEditTab(int mode, uint32_t flags, uint32_t extra);
int HideDiscMakerEditTab();
void HideDiscMaker(bool destroy);
void CloseDiscMakerWindow();
void NotifyDiscMakerMoved();
// 1 when every open movie got its chapters' data, 0 at the first that failed.
int PrepareMoviesForDisc(bool generateChapters);
bool IsDiscMakerVisible();
// The main screen's simple mode (the advanced-mode check box cleared): the
// edit tab is shown again on the burn screen so the module takes it up.
bool IsSimpleMode();
void SetSimpleMode(bool on);

// The window the layout manager made, null before.
HWND GetDiscMakerWindow();

void InstallDiscMakerWindow();
void RemoveDiscMakerWindow();
