// The program's own start-up for the fuzz targets of the roads a user takes
// through it: every service table filled and the engine and the import
// controller started as the application starts them, in the scratch
// folder's user folders, with a headless sink that answers every box,
// question and requester with its default, and the title editor a road
// opens closed with OK.
#pragma once

struct ProjektInfo;

namespace tev::fuzz {

// Starts the program once per process.
void StartProgram();
// A new empty movie arrangement, as the program makes for "New".
ProjektInfo* NewArrangement();
// Closes every project a road left, and the title text control the program
// keeps for the whole session: it is a window of the main thread, whose
// windows the end of the process frees without their controls' state, so
// the leak check at exit would count it.
void CloseRoad();

} // namespace tev::fuzz
