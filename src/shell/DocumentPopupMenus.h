// The pop-up menus that the project windows' skinned buttons open: the
// program's skinned menu in the program font, with the open movies listed
// in the movie menus.
#pragma once

#include "platform/win32/Geometry.h"
#include "platform/win32/Types.h"

class CMenu;
struct ProjektInfo;

constexpr UINT kCutPopupMenu = 982;
constexpr UINT kMovieSelectorMenu = 1119;
constexpr UINT kMovieMenu = 1006;
// The command of the movie menus' first open-movie entry; the entries count
// on from it, one per arrangement shown.
constexpr UINT kFirstOpenMovie = 32854;

// Tracks the menu at the rectangle (screen coordinates): at its right edge
// when aligned right, else its left; at its bottom or top edge.
void ShowDocumentPopupMenu(UINT menuId, const RECT& at, bool alignRight, bool useBottom);
// 33489: the cut menu at the control that sent the current command.
void ShowCutMenu();
// 33490: the movie menu at the project frame's control of that command.
void ShowMovieSelectorMenu(ProjektInfo* project);

// The items of an object's context menu, in every level, take the check and
// grey states the project document's update rules give their commands (the
// rules read the project's current object). Items without a rule keep their
// state; nothing happens without the project's document.
void ApplyDocumentCommandStates(CMenu* menu, ProjektInfo* project);
