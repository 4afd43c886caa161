// The dialogs on objects and projects fill their entries of the settings
// dialog services at start-up.
#pragma once

void InstallObjectDialogs();
void RemoveObjectDialogs();
