// The disc authoring's entries of the program-wide service table, filled at
// start-up and emptied at the exit.
#pragma once

void InstallDiscAuthoring();
void RemoveDiscAuthoring();
