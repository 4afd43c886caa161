// What lies behind the objects of a strip: the track colour, alternating
// from track to track.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <cstdint>
#include <functional>
#include <optional>

class CDIB;

// The program's colours behind a strip when the skin sets no track colour,
// and of the waveforms of wave projects.
constexpr COLORREF kTrackBackgroundColour = RGB(48, 48, 56);
constexpr COLORREF kWaveformColour = RGB(96, 208, 96);

// The strip and one pixel more to the right and bottom, without a pen.
void FillStripRect(CDC* dc, const TrackViewRect& strip, COLORREF colour);
// The colour of a track by its index among the visible tracks.
COLORREF GetTrackColor(int32_t visibleIndex, COLORREF fallback);
// The main frame's storyboard background behind the tracks in slide
// layout: a drawing that paints a strip, or else a picture whose top edge
// lies at the top of the view's first visible strip.
struct StoryboardBackground {
    std::function<void(CDC* dc, const TrackViewRect& strip)> drawing;
    const CDIB* picture = nullptr;
};
StoryboardBackground& GetStoryboardBackground();

// A movie's strips take the track colours (or in slide layout the
// storyboard background); other projects' the colour given.
void DrawTrackBackground(CDC* dc, ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip, COLORREF colour);
// The colour DrawTrackBackground fills the whole strip with where that is
// all it draws; none for a picture or a drawing, or where it draws nothing.
std::optional<COLORREF> PlainTrackBackground(ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip,
                                             COLORREF colour);
