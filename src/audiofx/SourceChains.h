// The source chains: the first effect slot of an object and of the master
// pulls its input instead of processing a block handed to it, so that its
// tempo, pitch and rate effects can ask for more or less source than they
// give out. An object's chain pulls the object's sample data, the master's
// pulls the unprocessed mix.
#pragma once

#include <cstdint>

struct PlayListEntry;
struct PlayState;
struct PlayUnit;
struct SampleInfo;

// Reads `frames` float stereo frames of the object from arrangement
// position `position` through its source chain into `buffer`. False when
// the object has no source chain or only neutral effects in it: the caller
// then reads the object itself. *ok receives whether the pull succeeded.
bool ReadThroughSourceChain(PlayUnit* unit, PlayListEntry* object, SampleInfo* track, float* buffer, int32_t frames,
                            int32_t position, bool* ok);
// The mix of the block, pulled through the master source chain into the
// mix buffer at frameOffset. False without an active master source chain.
bool RunMasterSourceChain(PlayUnit* unit, PlayState* playState, float* mix, int32_t position, int32_t frames,
                          int32_t frameOffset, int unitIndex, bool* ok);
