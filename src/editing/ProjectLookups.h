// Lookups the editing commands share: the current arrangement and disc
// project, a project's file path, its first track, whether a track is
// locked, how many movies have a window, the folder of the movies, and what
// an arrangement's view shows: the storyboard, the play cursor.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>

ProjektInfo* CurrentArrangement();
ProjektInfo* CurrentDiscProject();
std::string ProjectPath(const ProjektInfo* project);
// Null without a project or tracks.
SampleInfo* FirstSample(ProjektInfo* project);
inline bool IsLocked(const SampleInfo* track) { return track->si_Flags & SI_LOCKED; }
int32_t CountShownMovies();
std::string MovieFolder();
bool IsStoryboard(ProjektInfo* arrangement);
int32_t PlayCursor(ProjektInfo* arrangement);
