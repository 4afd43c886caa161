// How a project view lays out its tracks: the view-slot rectangles inside
// the draw-mode window, the range of tracks that fits slot 0, and the row
// height of each visible track.
#pragma once

#include "views/RangeMouse.h"

#include "model/records/ModelRecords.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <vector>

// The band of the draw-mode window's buttons at its top.
constexpr int32_t kViewTitleBandHeight = 24;

// Insets of the skin frame around slot 0: the track area starts below the
// window's title band and the marker strip, where the ruler, the START
// and END markers and the named ranges are drawn and picked.
struct ViewFrameInsets {
    int32_t left = 0;
    int32_t top = kViewTitleBandHeight + kMarkerStripHeight;
    int32_t right = 0;
    int32_t bottom = 14; // the band of the scroll gadget
};

// The scroll gadget of a slot, in the band below it: the step buttons at
// its ends, the horizontal gadget between them.
constexpr int32_t kGadgetBandHeight = 14;
constexpr int32_t kStepBackButton = 4;
constexpr int32_t kStepForwardButton = 5;
void LayoutViewGadgets(ProjektInfo* project, int32_t slot, const RECT& slotRect);

// The slot rectangles for the window area (l, t, r, b) and the project's
// view count; slot 0 is the track area.
void ComputeViewAreas(ProjektInfo* project, RECT slots[3], const RECT& area, const ViewFrameInsets& insets);

// Narrows slot 0's visible track range to what fits height with rows of at
// least minimumRowHeight; false when no track stays visible.
bool FitVisibleTrackRange(ProjektInfo* project, int32_t height, int32_t minimumRowHeight, bool recompute);

// As FitVisibleTrackRange with rows of at least readableRowHeight, as long
// as every track it leaves out of view is empty; when one holds objects,
// every track is shown however low its row, so that nothing is hidden.
bool FitReadableTrackRange(ProjektInfo* project, int32_t height, int32_t readableRowHeight, bool recompute);

// The row height of every visible track of slot 0 (first to end - 1): the
// last visible row takes what is left, the template layouts give their
// first tracks more room, a storyboard-like mode only shows track 0.
std::vector<int32_t> TrackRowHeights(const ProjektInfo* project, int32_t height, int32_t layoutType,
                                     bool showHiddenTracks);

// Writes the track's strip records of every view slot: the slot's left and
// width, the rows stacked from the slot's top.
void SetTrackViewRows(ProjektInfo* project, SampleInfo* track, int32_t trackIndex, const RECT slots[3], int32_t height);
