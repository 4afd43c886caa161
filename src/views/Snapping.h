// Snapping positions to the play cursor, object edges, the grid and video
// frames, in the view a position is dragged or clicked in.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// Snap targets.
constexpr uint32_t SNAP_CURSOR = 0x1;       // the play cursor (ri_Left)
constexpr uint32_t SNAP_RESERVED = 0x2;     // masked like the others; snaps to nothing
constexpr uint32_t SNAP_OBJECTS_ALL = 0x4;  // with SNAP_OBJECTS: the search leaves out selected objects
constexpr uint32_t SNAP_OBJECTS = 0x8;      // object edges
constexpr uint32_t SNAP_GRID_CLOSE = 0x10;  // grid, when close
constexpr uint32_t SNAP_GRID_ALWAYS = 0x20; // grid, however far
constexpr uint32_t SNAP_FRAMES = 0x40;      // video frames
constexpr uint32_t SNAP_BEFORE_FRAMES = 0x3F;

// Exclusion bits of the callers and of the GridFlags setting (one command
// toggles bit 4).
constexpr uint32_t SNAP_EXCLUDE_ANCHOR = 0x1; // with objects: the whole object-edge search
constexpr uint32_t SNAP_EXCLUDE_CURSOR = 0x2;
constexpr uint32_t SNAP_EXCLUDE_OBJECTS = 0x4;
constexpr uint32_t SNAP_EXCLUDE_GRID = 0x10;
constexpr uint32_t SNAP_EXCLUDE_RESERVED = 0x20;
// Snap to the grid (and frames) only.
constexpr uint32_t SNAP_EXCLUDE_CURSOR_AND_OBJECTS = SNAP_EXCLUDE_CURSOR | SNAP_EXCLUDE_OBJECTS;

uint32_t SnapTargetsFromExclusion(ProjektInfo* project, uint32_t exclusion);
// The targets left in this view and draw mode.
uint32_t MaskSnapTargets(ProjektInfo* project, const TrackViewRect* view, uint32_t targets);

// The core: the position snapped to the first target that is close enough,
// then rounded to video frames when that target is on; hit reports what it
// snapped to (0: nothing). Unchanged without project or with snapping off.
double SnapPosition(ProjektInfo* project, SampleInfo* track, const TrackViewRect* view, double position, double mode,
                    uint32_t targets, uint32_t* hit);
int32_t SnapPositionRounded(ProjektInfo* project, SampleInfo* track, const TrackViewRect* view, double position,
                            double mode, uint32_t targets, uint32_t* hit);
int32_t SnapPositionWithTargets(ProjektInfo* project, const TrackViewRect* view, double position, double mode,
                                uint32_t targets);
double SnapPositionExcluding(ProjektInfo* project, const TrackViewRect* view, double position, double mode,
                             uint32_t exclusion);
int32_t SnapPositionForViewTrack(ProjektInfo* project, const TrackViewRect* view, int32_t position, double mode,
                                 uint32_t exclusion);
int32_t SnapPositionInCurrentView(ProjektInfo* project, int32_t position, double mode, uint32_t exclusion);
// -1 without project; the position held inside the project and snapped to
// the grid (down at or beyond the end).
int32_t SnapClampedPosition(ProjektInfo* project, const TrackViewRect* view, int32_t position, double mode);

// The grid point near the position; false when the grid is off, unknown or
// (without SNAP_GRID_ALWAYS) too far away.
bool SnapToGrid(double* position, ProjektInfo* project, const TrackViewRect* view, double mode, uint32_t targets);

// The length of one frame in samples where frame snapping applies, else 100;
// 1764 without project.
double GetSamplesPerFrameUnit(ProjektInfo* project);
