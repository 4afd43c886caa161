// Tap tempo in the tempo dialogs: the first tap starts a run (and the
// playback when nothing plays), the second fixes the reference, every
// further tap adds a tapped beat; the run ends after two seconds without a
// tap, at the end of the range, or when taps go on for long.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>
#include <functional>

class CWnd;
struct TempoStretchContext;

// Timers of a tempo dialog window.
constexpr UINT_PTR kTapTimeoutTimer = 100;
constexpr UINT_PTR kTapRunEndTimer = 101;
constexpr UINT_PTR kPlaybackTickTimer = 102;
constexpr UINT_PTR kTapIdleTimer = 103;

struct TapInput {
    int32_t sampleRate = 44100;
    bool playing = false;
    // While playing: the analysis start plus the played position.
    int32_t playedPosition = 0;
    int32_t startMarker = 0, endMarker = 0; // "S" and "E"
    // The dialog's own start of its playback (which also resets the tap
    // phase), called by a first tap while nothing plays.
    std::function<void()> startPlayback;
};

// One tap; true when it started the dialog's playback.
bool TapTempo(CWnd& dialog, TempoStretchContext& context, const TapInput& input);
// The tap timers (100, 101, 103); any other id is not handled (false).
bool OnTapTimer(CWnd& dialog, TempoStretchContext& context, UINT_PTR id);
void ClearTapInputs(TempoStretchContext& context);
