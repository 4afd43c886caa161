// The program renewing itself from outside its process: one restart
// coordinator for the whole program, and the online update and the
// settings reset that go through it.
#pragma once

#include "mainframe/RestartCoordinator.h"

class IAlbumBridge;

#include <memory>
#include <string>
#include <vector>

// Where the update module leaves what it downloaded: the restart program
// installs files from this folder only.
std::string UpdateDownloadFolder();
// The program's coordinator: the restart program beside the program file,
// which it starts again afterwards.
CRestartCoordinator& GetRestartCoordinator();
// Starts the restart program with the files and, once it answers, hands
// them over; the main frame then closes. True when they were handed over.
bool RestartProgram(const std::vector<std::string>& files, int fileFlags);
// The separate updater beside the program file, started in place of the
// restart program with no files; false when there is none.
bool StartUpdaterProgram();

// What the online update needs of its surroundings; the program's own are
// the defaults.
struct SoftupdateSteps {
    // True when the update module ran and reported success; `downloaded`
    // gets the files it left.
    bool (*runUpdateModule)(std::vector<std::string>* downloaded);
    bool (*restart)(const std::vector<std::string>& files, int fileFlags);
    // The online album's bridge in a mode, or null without its component.
    std::unique_ptr<IAlbumBridge> (*openAlbumBridge)(int mode);
};
SoftupdateSteps ProgramSoftupdateSteps();
// Counted; the usage archive of the configuration folder unpacked into it
// for the module and its unpacked "crm.ini" removed afterwards; what the
// module downloaded installed and deleted by a restart.
void RunSoftupdate(const std::string& configFolder, const SoftupdateSteps& steps);
void RunSoftupdate();
