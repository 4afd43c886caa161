// Transition presets: the transition that follows an object saved as a
// transition file (.TRP), and such a file applied to another object.
#pragma once

#include <cstdint>

struct ProjektInfo;
struct PlayListEntry;

// The transition between `object` and its successor written to `path`;
// false when arguments are missing or a write fails.
bool SaveTransitionFile(ProjektInfo* arrangement, PlayListEntry* object, const char* path);
// The file's transition laid out between `object` and its successor;
// false when the file does not read whole or its type is not one the
// arrangement lays out itself (the built-in transitions).
bool LoadTransitionFile(ProjektInfo* arrangement, PlayListEntry* object, const char* path);
// A dropped transition file applied to the object, with the transition's
// resulting length: a transition file (.TRP), or an alpha video laid as
// the mask of the junction with the default length.
bool ApplyTransitionPresetFile(PlayListEntry* object, const char* path, int32_t* length);

void InstallTransitionPresets();
void RemoveTransitionPresets();
