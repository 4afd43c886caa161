// What of the arrangement is drawn when. A track's strip is always drawn
// whole into its cached picture of the view and then copied to the screen;
// the quick paths copy the cached picture again while nothing in the track
// changed. While the user scrolls or zooms every view is drawn fast first
// and completely 250 ms later.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <cstdint>

struct TrackHitRequest;

// Drawing modes.
constexpr int DRAW_MODE_NORMAL = 1;
constexpr int DRAW_MODE_FAST = 2; // object pictures may stay incomplete

// The view window's timer of the complete pass after a fast one.
constexpr UINT_PTR IDT_SLOW_DRAW = 6003;
constexpr UINT kSlowDrawDelayMs = 250;

// A draw-mode window of the project's view that draws tracks itself (the
// storyboard's); a negative answer leaves the track to the driver.
class IProjectViewDrawing {
public:
    virtual ~IProjectViewDrawing() = default;
    virtual int DrawTrack(SampleInfo* track, TrackViewRect* strip, bool drawMarkers, uint32_t flags, int mode) = 0;
    virtual int DrawTrackQuick(SampleInfo* track, TrackViewRect* strip, bool drawMarkers, int mode) = 0;
    // The index of the track at the point when the window lays out tracks
    // its own way; negative leaves the hit test to the track records.
    virtual int32_t HitTestTrackIndex(const TrackHitRequest&) { return -1; }
    // Scrolls the window's own way (ScrollViewToPosition's arguments);
    // negative leaves the scroll to the time window.
    virtual int ScrollViewToPosition(TrackViewRect*, int64_t, int, uint32_t) { return -1; }
};
// The view window registers its current draw-mode window (none removes it).
void SetProjectViewDrawing(ProjektInfo* project, IProjectViewDrawing* drawing);
IProjectViewDrawing* QueryProjectViewInterface(const ProjektInfo* project);

// Draws the strip into the track's cached picture and copies it to the DC
// (the view's DC when none is given); 1 when drawn or refused as a call
// made while another runs, 0 for missing arguments or an empty strip.
int DrawOneCompleteView(CDC* dc, ProjektInfo* project, SampleInfo* track, TrackViewRect* strip, bool drawMarkers,
                        uint32_t flags, int mode, const char* file, long line);
// Copies the cached picture when it still shows the strip, else draws it.
int DrawOneCompleteViewQuick(CDC* dc, ProjektInfo* project, SampleInfo* track, TrackViewRect* strip, bool drawMarkers,
                             int mode);
void DrawViewQuick(ProjektInfo* project, int32_t viewIndex, int mode);
void DrawAllViewsQuick(ProjektInfo* project, int mode);
void DrawAllViewsFastThenSlow(ProjektInfo* project);
// The complete pass the view window runs when IDT_SLOW_DRAW fires: what was
// drawn fast is drawn again.
void DrawAllViewsSlowly(ProjektInfo* project);
// Draws the strips marked for redraw, in every view, each with its play
// cursor line.
void RedrawDirtyTracks(ProjektInfo* project);
// The scroll gadget of every view, through the view's first visible track.
void DrawScrollGadgetsOfViews(ProjektInfo* project);

// The background and the bare objects of one track (without decorations),
// drawn into the DC at the strip's origin.
void DrawObjectIntoDC(CDC* dc, ProjektInfo* project, SampleInfo* track, TrackViewRect* strip);

// Strips drawn whole since the program started.
int64_t GetStripDrawCount();
