// Helpers for the menu-information record: an empty record of the right
// size, copies and field-by-field comparison.
#pragma once

#include "platform/user/UserTypes.h"

void InitMenuInfo(MENUINFO* info);
void CopyMenuInfo(MENUINFO* target, const MENUINFO* source);
int MenuInfoEqual(const MENUINFO* a, const MENUINFO* b);
