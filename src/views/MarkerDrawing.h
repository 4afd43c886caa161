// The markers of a project in the marker strip above the first visible
// track of each view: each type's skin picture with its tip at the marker's
// position, some with their name beside it, START and END drawn last so that
// they lie on top.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <cstdint>

// The background of the marker strip.
constexpr COLORREF kMarkerStripColour = RGB(32, 32, 40);
// Level 2: a quick draw that leaves out the busy types.
constexpr int32_t kMarkerLevelQuick = 2;

// The strip above the record, a margin wider than the track on each side.
RECT GetMarkerStripRect(const TrackViewRect& view);
// The y of a marker picture in the strip: the strip's top plus the skin
// offset, a negative offset counting from its bottom.
int32_t MarkerPictureTop(const RECT& strip, int32_t skinOffset);
// Whether the type is drawn at the level in this project and draw mode.
bool IsMarkerTypeShown(const ProjektInfo* project, int32_t type, int32_t level);
// Flags of DrawMarkersInTrackView: the markers stand at the strip's bottom.
constexpr uint32_t MARKERS_AT_STRIP_BOTTOM = 0x200;
// Draws through a buffer of the strip: its background, the named ranges,
// then the markers, each text no wider than the gap to the next marker of
// its row.
void DrawMarkersInTrackView(CDC* dc, ProjektInfo* project, const TrackViewRect& view, int32_t level,
                            uint32_t flags = 0);
// A marker before the view whose next marker of the type lies inside it.
bool MarkerSpansIntoView(MarkerListEntry* marker, const TrackViewRect& view, int32_t type);
// The width in the view from the marker to the next of the type (both held
// inside the view); 0 without next.
int32_t MarkerSpanWidth(MarkerListEntry* marker, const TrackViewRect& view, ProjektInfo* project, int32_t type);
// Every view (-1) or one: with a DC drawn into it, else into the view's own.
void DrawMarkersInViews(ProjektInfo* project, CDC* dc, int32_t viewIndex, int32_t level);
