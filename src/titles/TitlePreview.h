// Title pictures kept in step and shown: a fresh source project for a title
// whose picture is rendered anew, and the program-wide preview of one title
// object on the video monitor, frame by frame on a thread timer.
#pragma once

#include "model/records/ModelRecords.h"

// A title project like `project` (its name, folder, rate, length and
// source file) with no change; null without a project or when none can be
// made.
ProjektInfo* DuplicateTTLProject(ProjektInfo* project);
// Gives the title a project of its own (its sample lock moves to it); false,
// with the old project kept, when none could be made.
bool RenewTitleProject(PlayListEntry* title);

// Starts the preview of the object (owned by the preview with `owner`), or,
// for an object of the file already previewed, stops it and frees the
// object when it was given with `owner` (and not already freed as the
// preview's own). The timer id, or 0 for no object or when it stopped.
UINT_PTR ToggleTitlePreview(PlayListEntry* object, bool owner);
// Stops a running preview (freeing an owned object); the previewed file is
// kept so that toggling it again stops rather than restarts.
void StopTitlePreview();
bool IsTitlePreviewRunning();
