// Objects that enter an arrangement of another sample rate (read from an
// effect or group file, or copied from another arrangement) carry positions
// counted at their old rate; their distances from the group start, sample
// positions, time factors and envelope curves are rescaled to the new rate.
#pragma once

#include <cstdint>
#include <vector>

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;

// The smallest start of the non-null objects; -1 for none.
int32_t GetEarliestStart(const std::vector<PlayListEntry*>& objects);
// A new sample rate of the arrangement: its objects, markers, beat markers,
// named ranges, marked block, length and raster keep their times, counted
// from the movie's start.
void ChangeProjektSampleRate(ProjektInfo* arrangement, int32_t rate);
// Adapts objects read together from a file of `fileRate` to the arrangement.
void AdaptObjectsToSampleRate(const std::vector<PlayListEntry*>& objects, int32_t fileRate, ProjektInfo* arrangement);
void AdaptObjectToSampleRate(PlayListEntry* object, int32_t fileRate, int32_t groupStart, ProjektInfo* arrangement);
// Rescales the object's distance from the group start, then its length.
void AdaptObjectPosition(PlayListEntry* object, int32_t fileRate, int32_t groupStart, ProjektInfo* arrangement);
// By media kind: pictures, titles and generated media (and video of the
// arrangement's rate) rescale their sample range; audio and MIDI rescale
// their stretched positions and curves.
void AdaptObjectLength(PlayListEntry* object, int32_t fileRate, ProjektInfo* arrangement);
// Sample range and curves of a picture, title or generated object scaled
// by arrangement rate / file rate.
void AdaptSampleRate(PlayListEntry* object, int32_t fileRate, ProjektInfo* arrangement);
// A copy made from an arrangement of another rate.
void AdaptCopiedObject(PlayListEntry* source, PlayListEntry* copy);
// Moves the object by `delta` in time and puts it back in order.
void ShiftObjectInTrack(PlayListEntry* object, SampleInfo* track, ProjektInfo* arrangement, int32_t delta);
