// The program's start and end of its subsystems: every hook table that a
// lower layer leaves for the ones above it is filled here, in the order the
// tables depend on each other, then the engine and the import controller
// start. The shut-down undoes it in reverse.
#pragma once

// The tables alone, before the engine starts (the application's start-up
// starts the engine and the import controller as steps of its own).
void InstallServiceTables();
void RemoveServiceTables();

// 1 when everything started; 0 when the audio engine or the import
// controller could not (what had started is removed again).
int InstallProgramServices();
void RemoveProgramServices();

// True between a successful InstallProgramServices and RemoveProgramServices.
bool ProgramServicesInstalled();
