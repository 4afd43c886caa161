// The playback of a tempo dialog: the wave project's analysis range plays
// as a preview with the live analysis on it, and a 15 ms tick moves the
// play position, stops at the end of the range and thins out the updates
// of the dialog's displays.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

class CWnd;
struct ProjektInfo;
struct TempoStretchContext;

// The preview kind the live analysis runs inside.
constexpr int32_t kLiveAnalysisPreview = 39;
constexpr UINT kPlaybackTickMs = 15;
// A click gain of this or below leaves the gain as it is.
constexpr float kKeepClickGain = -1000.0f;

// Starts the playback when nothing plays, else stops it; true when this
// call stopped it and took over the result for the first time.
bool ToggleTempoPlayback(TempoStretchContext& context, ProjektInfo* wave, float clickGain);
// The tempo finder's own start and stop: the live command of the analysis
// over the arrangement's selected object, the click at the fader position;
// true when this call stopped it and took over the result for the first
// time.
bool ToggleFinderPlayback(TempoStretchContext& context, ProjektInfo* arrangement, int32_t clickFader);
// The tempo dialogs' timers (100 to 103); false for any other id.
bool OnTempoDialogTimer(CWnd& dialog, TempoStretchContext& context, UINT_PTR id);

// The range moves of the open dialog over its wave's "S" and "E", its wave
// view and the state: a running playback stops first (when the move is
// taken), and the wave is redrawn afterwards. False without an open dialog
// (and, for the analysis start, when p lies outside "S" .. "E").
bool MoveAnalysisStart(TempoStretchContext& context, int32_t p);
bool MoveTempoPlayPosition(TempoStretchContext& context, int32_t p, bool keepEdge);
// The open dialog's wave view follows the play position when it left the
// view, and the wave is redrawn; the redraw's answer, false without a dialog.
bool FollowOpenTempoPlayCursor();

class CDC;
struct TrackViewRect;
// The beats of the running analysis over a track strip of the open
// dialog's wave project, in place of the views' own grid and markers.
void DrawTempoBeatGrid(CDC& dc, TempoStretchContext& context, ProjektInfo* project, const TrackViewRect& strip);
