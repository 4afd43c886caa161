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

} // namespace tev::fuzz
