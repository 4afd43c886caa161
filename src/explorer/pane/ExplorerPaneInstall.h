// Start-up of the media explorer pane: its layout window enters the layout
// manager's creation table, and the explorer services reach the pane.
#pragma once

class CExplorerLayoutWindowKRVT;

void InstallExplorerPane();
void RemoveExplorerPane();

// The pane of the main screen; null while none exists.
CExplorerLayoutWindowKRVT* GetExplorerPane();

// The tab and the tool-bar button of an object menu's effect or transition
// command (52601..52639); false for any other command.
bool EffectCommandButton(unsigned command, int* tabId, const char** buttonName);
