// 3D transition series: a description file (".S3D") that a style or a drop
// puts on a run of junctions. The file names the series' lengths in
// milliseconds: "DefaultLength", the transition itself, and
// "StaticLength", the still time the series adds around it.
//
// The engine has no renderer for a series, so a junction that gets one
// keeps what it had: the entries are made and offered to the layout, which
// refuses their type.
#pragma once

#include "model/records/ModelRecords.h"
#include "video/TransitionInfo.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kSeriesDefaultLengthMs = 3000;
constexpr int32_t kSeriesStaticLengthMs = 2000;
// The mode of ApplyTransitionSeries that spreads a series over a run.
constexpr int SERIES_OVER_RUN = 2;

// A ".S3D" file (case ignored) that exists.
bool Is3DSeriesFile(const char* path);
// The file a series path names: absolute, its links and "." and ".."
// resolved; empty for a path that is no series file.
std::string GetSeriesFilePath(const char* path);
// Readies the 3D rendering of a preview project at its frame size before it
// plays (the render manager logs on when it is there); false when the
// manager cannot render at that size.
bool Prepare3DSeries(ProjektInfo* project);
// The lengths a description file names, in milliseconds (the defaults above
// when it names none or does not read).
int32_t ReadTransitionDefaultLength(const char* path);
int32_t ReadTransitionStaticLength(const char* path);

// One junction of a run that receives the series.
struct SeriesJunction {
    PlayListEntry* object = nullptr; // the junction that follows it
    CTransitionInfo transition;      // the series, its default length
    int32_t staticLength = 0;        // milliseconds
};

// The junctions from `first` to `last` on their track (objects in track
// order, the one after `last` excluded), every `every`-th one from the
// first, each with the series' entry; none for a missing object, `every`
// below 1, or a `last` that does not follow `first`.
std::vector<SeriesJunction> PlanTransitionSeries(PlayListEntry* first, PlayListEntry* last, int32_t every,
                                                 const char* file, int32_t defaultLength, int32_t staticLength);
// Mode SERIES_OVER_RUN: the planned entries offered to the junctions' layout;
// the number laid (0 while the engine draws no series). -1 for another mode
// or a file that is no series.
int ApplyTransitionSeries(PlayListEntry* first, PlayListEntry* last, int32_t every, const char* file,
                          int32_t defaultLength, int32_t staticLength, int mode);
