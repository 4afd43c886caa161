// Which commands the program offers at all, in this build and situation:
// menus built from resources leave the others out, and the shortcut table
// does not list them. A question only: nothing changes.
#pragma once

#include "platform/win32/Types.h"

// 1 when the command is offered, 0 when not. Id 0 (a separator) passes
// like any other id.
int IsMenuCommandAvailable(UINT command);
// The share of the rules that rejects 52003 and 52349; 1 for all others.
int IsMenuCommandPermitted(UINT command);

// The menus, the explorer and the shortcut table ask through the transport's table.
void InstallMenuCommandFilter();
void RemoveMenuCommandFilter();
