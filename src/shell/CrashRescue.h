// The rescue of the open disc project when the program crashes: a copy of
// it under "<name>_Crash_<date>_<time>.MFI" in the crash folder, while the
// project itself stays open under its own name and folder. A C++ exception
// that reaches the message loop saves it there and then; a fault signal
// cannot (the heap may be broken), so the UI thread keeps a copy up to date
// in the crash folder's ".autosave" folder and the handler only renames
// that copy into its rescue name.
#pragma once

#include "core/ServiceCall.h"

#include <ctime>
#include <string>

struct ProjektInfo;

// Saves the project as `fileName` in `folder`: marked user-named, with the
// state bit that keeps its movies' names, then its name, folder, user-named
// flag and state put back on every path. False when it was not saved.
bool SaveRescueCopy(ProjektInfo* project, const char* folder, const char* fileName);
// The C++-exception path: the current disc project saved into the crash
// folder under its rescue name for the crash time; the path, or empty.
std::string SaveCrashRescue(time_t crashTime);

// The UI thread's step: the current disc project saved into the autosave
// folder (nothing kept when there is none).
void RefreshRescueAutosave();
// The handler's step: the autosaved copy renamed to its rescue name for
// the crash time. Async-signal-safe.
void RenameRescueAutosave(time_t crashTime);
// The autosaved copy is no longer needed (the program ends normally).
void DiscardRescueAutosave();
