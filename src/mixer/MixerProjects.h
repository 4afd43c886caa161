// The mixer's view of projects: the project it shows, the tracks of an
// arrangement, the change counter, the master's effect array.
#pragma once

#include <cstdint>

struct ProjektInfo;
struct SampleInfo;

// GetArrangementTrack indexes beside the plain ones.
constexpr int32_t kCurrentTrackIndex = 0x10000;
constexpr int32_t kNoTrackIndex = 0xFFFF;

bool IsArrangement(const ProjektInfo* project);
ProjektInfo* GetMixerProject();
// Only null or an arrangement is shown.
void SetMixerProject(ProjektInfo* project);
// Counted from 0; null for another kind of project or an index outside.
SampleInfo* GetArrangementTrack(ProjektInfo* project, int32_t index);
bool IsMixerOpen();
// The track the project's track commands work on.
void MakeTrackCurrent(ProjektInfo* project, int32_t track);
// A change the mixer made; the first after a reset also refreshes the
// project's information texts.
void MarkProjectChanged(ProjektInfo* project);
bool IsProjectMixingAllTracks(const ProjektInfo* project);
// The master's effect slots and their count, as the effect framework asks
// for them; with `none`, null and a null count.
void*** GetProjectMixerEffectArray(ProjektInfo* project, int32_t** count, bool none);
