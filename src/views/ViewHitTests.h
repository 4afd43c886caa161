// Which track, view area or marker area lies under a point of the view
// window, and how far a point is from a track.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"

#include <cstdint>

// The first visible track's record (views in order) whose rectangle holds
// the point, edges included; null when none.
TrackViewRect* HitTestObject(ProjektInfo* project, int x, int y, SampleInfo** track);
// The index of that track in the project, -1 when none.
int32_t HitTestTrackIndex(ProjektInfo* project, int x, int y);
// A point to find the track of, in view or screen coordinates.
struct TrackHitRequest {
    ProjektInfo* project;
    POINT point;
    uint32_t flags; // TRACK_HIT_SCREEN_POINT
};
constexpr uint32_t TRACK_HIT_SCREEN_POINT = 0x1;
// The current draw-mode window answers first; else HitTestTrackIndex.
int32_t HitTestTrackIndexAt(const TrackHitRequest& request);
// The track under the mouse; -1 without project or view window.
int32_t HitTestTrackUnderCursor(ProjektInfo* project);
// 0 inside (edges included), else the distance in pixels to the nearest edge
// or corner; INT_MAX without record.
int32_t DistanceToTrackArea(const TrackViewRect* view, int x, int y);
// The visible track holding the point, else the nearest one (the first
// found wins ties); viewIndex -1 means every view. -1 when there is none.
int32_t FindNearestTrack(ProjektInfo* project, int32_t viewIndex, int x, int y, SampleInfo** track,
                         TrackViewRect** view);
// The track whose top (or bottom) comes closest to y, walking down while it
// gets closer; 0 for a view outside the project's views.
int32_t FindTrackByTop(ProjektInfo* project, int32_t viewIndex, int y, SampleInfo** track);
int32_t FindTrackByBottom(ProjektInfo* project, int32_t viewIndex, int y, SampleInfo** track);
// The vertical offset of the marker area (negative: above the track), read
// from the skin once and kept.
int32_t GetGridMarkerAreaOffset(int32_t defaultOffset);
// 1 with the marker area of the view that holds the point.
int IsInMarkerArea(ProjektInfo* project, int x, int y, RECT* rect);
