// The crash guard, the crash report dialogs and the usage counters offered
// to the application object.
#pragma once

// Installs the fault handlers and fills the crash guard's entries of the
// application's links; RemoveCrashGuardServices empties them again.
void InstallCrashGuardServices();
void RemoveCrashGuardServices();
