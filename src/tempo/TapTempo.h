// Tap tempo and the status line: the taps of the tempo finder become a
// tapped tempo, which locks the tempo in from the fifth tap and is matched
// against the tempo alternatives; the status line tells the locked and the
// tapped tempo.
#pragma once

#include <cstdint>
#include <string>

class PhaseTracks;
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
    // Tapped downbeats, written by the dialog; -999 when none.
    int32_t newDownbeat = -999;
    int32_t previousDownbeat = -999;
    // The phase a tapped downbeat chose: its anchor, bar hint and adjusted anchor.
    int32_t chosenAnchor = -999;
    int32_t chosenBarHint = 0;
    int32_t chosenSecond = 0;
};

// Which track the beat output follows.
struct TrackLock {
    static constexpr int32_t kNone = -999;

    int32_t locked = kNone;
    int32_t hold = 0;
    int32_t changed = 0;
    int32_t anchor = 0;       // the locked track's, published for the beat output
    int32_t tapPreferred = 0; // steps in a row the tap's track was clearly stronger
};

// What is known of the tempo besides the taps: the context's tempo (0:
// none) and the anchors of an earlier result (kNone: none).
struct KnownTempo {
    float tempo = 0;
    int32_t bestAnchor = TrackLock::kNone;
    int32_t hint = TrackLock::kNone;
};

// Updates the tap tempo, the locked-in tempo of the estimation and the
// matched alternative; a tapped downbeat chooses the matched alternative's
// phase entry whose phase track beats nearest to it. The status line.
std::string UpdateTapAndStatus(TapState& tap, TempoEstimation& estimation, TempoAlternatives& alternatives,
                               const PhaseTracks* phases = nullptr);

// Chooses the track the beat output follows: the strongest near the tapped
// tempo, or near the known tempo from the known anchor, held against
// short-lived changes; the locked track, kNone when none.
int32_t ChooseLockedTrack(TrackLock& lock, TempoEstimation& estimation, float tapTempo, const KnownTempo& known);
