// Switching objects to another wave project: every object of a source
// (block paste, saving a wave project elsewhere), one object (the project
// loader), and the processed copies that destructive audio commands work on
// instead of the shared source of the selected objects.
#pragma once

#include <cstdint>

struct ProjektInfo;
struct PlayListEntry;

// Every object of every arrangement that plays `old` plays the sample at
// the same index of `replacement`, its source positions moved by offset.
void ReplaceSourceProjekt(ProjektInfo* old, ProjektInfo* replacement, int32_t offset);
// 1 when the object now plays the sample at the same index of the new
// project.
int SwitchObjectSourceProjekt(PlayListEntry* object, ProjektInfo* replacement);
