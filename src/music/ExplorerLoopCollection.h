// The loop collections the media explorer browses: one collection reader,
// made on first use (after the settings that name its places are read),
// answers the explorer's file action which files are loops of the current
// collection and which variant of a loop fits the harmony where it goes.
#pragma once

void InstallExplorerLoopServices();
void RemoveExplorerLoopServices();
