// The mixdown of an arrangement into a new sample project: the range is
// rendered through the play engine (effects included) into a 16-bit stereo
// sample, which then takes the place of the objects it holds (or of the
// parts of them inside the range), or is thrown away after the rendering.
#pragma once

#include <cstdint>

struct ProjektInfo;

constexpr int MIXDOWN_REPLACE = 0; // the objects inside the range go, the mix takes their place
constexpr int MIXDOWN_DISCARD = 1; // rendered only, the sample deleted again
constexpr int MIXDOWN_CUT = 2;     // objects are cut at both ends, their parts inside go

// Renders samples [start, end) into a new sample project at `path` (.HDP);
// for REPLACE and CUT it is placed at `start` on `track` (below 0: the
// first of two neighbouring empty tracks, else track 0). 1 on success.
int MixdownToSample(ProjektInfo* project, const char* path, int mode, int32_t start, int32_t end, int32_t track);
// The mixdown command: the range (the whole project with `whole`), a name
// asked for (a wave name with `askWave`) unless one was preset, then
// MixdownToSample. Non-zero on success.
int MixdownArrangement(ProjektInfo* project, bool whole, int mode, bool askWave);
// A target the next MixdownArrangement takes without asking (the tempo
// wizard's); an empty path clears it.
void SetMixdownPresetTarget(const char* path, int32_t track);
bool HasMixdownPresetTarget();
