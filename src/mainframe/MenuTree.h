// Edits of a whole menu tree by command id: each searches the sub-menus depth
// first and acts on the first match.
#pragma once

#include "platform/user/Menu.h"

// False when no entry has the id.
bool DeleteMenuEntry(HMENU menu, UINT id);
// Deletes the sub-menu entry whose sub-menu holds the id; an id at the top
// level of the menu is left alone.
bool DeleteSubMenuHolding(HMENU menu, UINT id);
bool SetMenuEntryText(HMENU menu, UINT id, const char* text);
// The text of the sub-menu entry whose sub-menu holds the id.
bool SetSubMenuTextHolding(HMENU menu, UINT id, const char* text);
// In every sub-menu, depth first, a last entry that is a separator goes.
void RemoveTrailingSeparators(HMENU menu);
// Whether an entry of the tree has the id.
bool MenuHoldsEntry(HMENU menu, UINT id);
