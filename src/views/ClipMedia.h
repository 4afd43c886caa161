// What a clip takes over from another object when its media is replaced:
// the placement, effect values and flag words of a title or picture, the
// audio effects of a sound or video, and the curves; and a length matched
// to a tempo.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// False without both objects, when the audio effects could not be cloned or
// the curves not copied.
bool CopyObjectAttributes(PlayListEntry* target, PlayListEntry* source);
// The three extended flag words of a title or picture merged as its media is
// replaced: some bits come from the source, some are set, the rest of each
// word is target OR source.
void MergeExtendedFlagWords(uint32_t target[3], const uint32_t source[3]);
// In a project counted in bars and beats whose tempo and the given one are
// valid and differ, and that has no visual objects: length scaled by
// project tempo / tempo. Else the length as it is.
int32_t AdjustLengthForTempo(ProjektInfo* project, double tempo, int32_t length);
// The same for the tempo of a file's tempo block, and of an object.
int32_t AdjustLengthForFileTempo(ProjektInfo* project, const char* path, int32_t length);
int32_t AdjustLengthForObjectTempo(ProjektInfo* project, PlayListEntry* object, int32_t length);
