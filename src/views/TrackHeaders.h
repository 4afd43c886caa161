// The picture at the left of every track strip: one layer for an empty
// track and one for a track with objects, optionally shaped by a region or
// blended over what lies below.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

// A track's header word (si_HeaderWord): the header must be drawn again.
constexpr uint32_t TRACK_HEADER_REDRAW = 0x100;

// Set up by the view for each track; the bitmaps and the region stay its own.
struct TrackHeader {
    CBitmap* emptyLayer = nullptr;
    CBitmap* filledLayer = nullptr;
    RECT rect{};           // in view pixels
    HRGN region = nullptr; // in header coordinates
    uint8_t alpha = 0;     // 0 opaque
};

void DrawTrackHeader(CDC* dc, ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip, int32_t trackNumber,
                     int32_t viewIndex, bool force, bool withBackground);
void DrawTrackHeaderBackground(CDC* dc, ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip);
