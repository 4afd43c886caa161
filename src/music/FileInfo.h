// What inserting and previewing need to know of a media file before it is
// opened as an object: its length, rate and tempo, and how long it will be
// once placed in a project (played at the project's rate and tempo).
#pragma once

#include "import/FileInfoCache.h"

#include <cstdint>

struct ProjektInfo;

// The loaded project of the file, else the one of its smart-preview form
// (the same path with the extension ".PRV").
ProjektInfo* FindProjectForFile(const char* path);
// The project's end (its size without objects) less its first object's
// start, at the rate (-1 or the project's own: unconverted).
int32_t GetProjectLengthAtRate(ProjektInfo* project, int32_t rate);
// Sets state flags on the source project of every object of the movie whose
// sample has one of the media flags (every object's with none).
void SetSourceProjectFlags(ProjektInfo* movie, uint32_t stateFlags, uint32_t mediaFlags);
// From a loaded project of the file, else from its information record;
// -1 while unknown.
int32_t GetFileLengthSamples(const char* path);
int32_t GetFileSampleRate(const char* path);
// A loaded project's tempo, else the BPM.inf of the folder above the
// file's; -1 without one or for a tempo out of range there. A null path
// gives the last tempo answered.
double GetFileTempo(const char* path);
// Project tempo / file tempo, brought into 0.5 .. 2 by doubling or halving
// the file tempo; 1.0 unless both tempos are valid and the project has objects.
double GetFileTempoFactor(ProjektInfo* project, double fileTempo);
// The samples the file takes in the project (null: the current one); not
// matched to the project's tempo while the tempo matching of added files is
// suspended (SuspendAddTempoMatch).
int32_t GetFileLengthInProject(ProjektInfo* project, const char* path);
