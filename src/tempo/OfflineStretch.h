// The offline stretch of a wave project: the source's sample fed to a
// stretch engine of its own block by block, the engine kept 35000 frames
// of input ahead of its synthesis, and the result written into the
// target's sample at the source's length times the factor.
#pragma once

struct ProjektInfo;

// Grain splicing with onsets found in the input (the front end's type 1);
// `factor` is the target length over the source length. False when nothing
// was written.
bool StretchWaveProject(ProjektInfo* source, ProjektInfo* target, double factor);
