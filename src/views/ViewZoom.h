// Zooming and scrolling the time window of a project's views. Each operation
// works on the current view's first track, copies the window to every track
// and redraws. The project length bounds every window; an arrangement grows
// when the user goes past its end, a wave project never does. No window
// reaches past kMaxViewPosition: such a request shows message 381 and
// changes nothing.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"

#include <cstdint>

// Alignments of ScrollViewToPosition.
constexpr int SCROLL_ALIGN_LEFT = 0;
constexpr int SCROLL_ALIGN_CENTRE = 1;
constexpr int SCROLL_ALIGN_RIGHT = 2;
constexpr int SCROLL_ALIGN_EIGHTH = 3; // one eighth of the window from the left
// Flags of ScrollViewToPosition.
constexpr uint32_t SCROLL_MAY_GROW = 0x1; // an arrangement grows to take the window
constexpr uint32_t SCROLL_NO_REDRAW = 0x2;
constexpr uint32_t SCROLL_NO_APPLY = 0x4; // only the given record changes

// False (after message 381) for a length past kMaxViewPosition.
bool SetProjectLength(ProjektInfo* project, int64_t length);
void ScrollViewToPosition(ProjektInfo* project, TrackViewRect* view, int64_t position, int alignment, uint32_t flags);
void ScrollViewToStart(ProjektInfo* project);
void ScrollViewToProjectEnd(ProjektInfo* project);
void ScrollViewByPercent(ProjektInfo* project, double percent, uint32_t flags);
void ScrollViewPageBack(ProjektInfo* project);
void ScrollViewHalfPageBack(ProjektInfo* project);
void ScrollViewHalfPageForward(ProjektInfo* project);
void ScrollViewPageForward(ProjektInfo* project);
void ScrollViewToPreviousObjectEdge(ProjektInfo* project);
void ScrollViewToNextObjectEdge(ProjektInfo* project);

void ZoomToOneSamplePerPixel(ProjektInfo* project);
void ZoomInAtCursor(ProjektInfo* project, bool redraw);
void ZoomOutAtCenter(ProjektInfo* project, bool redraw);
void ZoomToLength(ProjektInfo* project, TrackViewRect* view, int64_t length, int64_t centre, bool redraw);
void ZoomToLengthAtCursor(ProjektInfo* project, TrackViewRect* view, int64_t length, bool redraw);
void ZoomToSeconds(ProjektInfo* project, double seconds, bool redraw);
void ZoomToCursorRange(ProjektInfo* project, bool redraw);
void ZoomToProject(ProjektInfo* project, bool redraw);
void SetViewRange(ProjektInfo* project, int32_t start, int32_t end);
// The zoom slider: left of its middle the window grows along a quarter sine
// toward the longest length, right of it it shrinks toward the shortest.
void OnZoomSlider(ProjektInfo* project, int32_t position, int32_t range, int64_t longest, int64_t shortest,
                  int64_t centreLength);
// The window length the slider gives (before it is placed).
int64_t ZoomSliderLength(int32_t position, int32_t range, int64_t longest, int64_t shortest, int64_t centreLength);

// The rows of an arrangement's current view: a step of one row (step mode
// 1) or a page; in a wave project the value window moves instead.
void ScrollRowsUp(ProjektInfo* project, int stepMode);
void ScrollRowsDown(ProjektInfo* project, int stepMode);
// A marker moving from `old` to `position` keeps margin percent of the
// current view's width from the edge it moves toward: the view scrolls so
// that the marker stands at the margin (a margin of 0: at the edge, once it
// left the view). True when the view scrolled.
bool AutoScrollToMarker(ProjektInfo* project, int32_t position, int32_t old, int32_t margin);

// Fewer or more rows in the current view of an arrangement (a narrower or
// wider value window in a wave project).
void ZoomRowsIn(ProjektInfo* project);
void ZoomRowsOut(ProjektInfo* project);
// The window [start, end] and the rows [firstTrack, endTrack) of a view;
// false when refused or nothing changed.
bool SetViewTrackWindowAndRange(ProjektInfo* project, int32_t view, int32_t start, int32_t end, int32_t firstTrack,
                                int32_t endTrack, bool redraw);
// The rows and times a rectangle of one view covers, shown in another.
bool ZoomViewToRect(ProjektInfo* project, int32_t targetView, const RECT& rect, int32_t sourceView);

// Every view drawn again (quickly where nothing changed) with its gadgets.
void RedrawViewsAfterScroll(ProjektInfo* project);

// Set when a scroll or zoom changed a view; the view host clears it when it
// updates its scroll bars.
bool ViewsChanged();
void ClearViewsChanged();
