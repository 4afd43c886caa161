// Transitions of two files, an alpha video ".zqv" and an effect file ".cfx"
// of one title in a folder inside the transitions folder; effect files of
// the effect folders that are no style files; and whether the video style
// wizard is on screen, which keeps transitions set for all objects to the
// objects of its run.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"
#include "platform/user/User.h"

// The path has the extension ".cfx" (isEffectFile) or ".zqv", lies inside
// the transitions folder, and the file of its title with the other
// extension is beside it.
bool HasCompanionFile(const char* path, bool isEffectFile);
// A folder inside the transitions folder holding a ".cfx" with its ".zqv".
bool FolderHasCompanionTransitions(const char* folder);
// A ".cfx" of the video effects or overlay effects folder that is not a
// style file.
bool IsStyleCfxFile(const char* path);

// The video style wizard's window while it exists (null otherwise).
void SetStyleWizardWindow(HWND window);
bool IsTimeCodeWindowVisible();
// Every object while the wizard is not on screen; then only the objects of
// its run (marks 0x100 and 0x08).
bool IsObjectInStyleScope(const PlayListEntry* object);

bool SetRectValues(RECT* rect, LONG left, LONG top, LONG right, LONG bottom);
