// Tap tempo and the status line: the taps of the tempo finder become a
// tapped tempo, which locks the tempo in from the fifth tap and is matched
// against the tempo alternatives; the status line tells the locked and the
// tapped tempo.
#pragma once

#include <cstdint>
#include <string>

class TempoEstimation;
struct TempoAlternatives;

struct TapState {
    static constexpr float kFastestTap = 300;

    int32_t taps = 0;   // written by the dialog
    int32_t spanMs = 0; // from the first tap to the last
    float tapTempo = 0;
    float matchedTempo = 0;
    int32_t lockKind = 0; // 2 once five taps locked the tempo in
    int32_t keep = 0;
    float keptTempo = 0;
    int32_t chosenAlternative = -1;
};

// Updates the tap tempo, the locked-in tempo of the estimation and the
// matched alternative; the status line.
std::string UpdateTapAndStatus(TapState& tap, TempoEstimation& estimation, const TempoAlternatives& alternatives);
