#include "tempo/TapTempo.h"

#include "tempo/TempoAlternatives.h"
#include "tempo/TempoEstimation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kLockingTaps = 5;
constexpr float kMatchBpm = 3.3325f;
constexpr float kKeepBpm = 2.0f;

} // namespace

std::string UpdateTapAndStatus(TapState& tap, TempoEstimation& estimation, const TempoAlternatives& alternatives)
{
    TempoResult& r = estimation.result;
    // One tap has no interval yet; taps at one instant are the fastest.
    if (tap.taps == 1)
        tap.tapTempo = 0;
    else if (tap.taps > 1)
        tap.tapTempo = tap.spanMs != 0 ? std::fmin((tap.taps - 1) * 60000.0f / static_cast<float>(std::abs(tap.spanMs)),
                                                   TapState::kFastestTap)
                                       : TapState::kFastestTap;
    if (tap.taps >= kLockingTaps) {
        r.lockedInTempo = tap.tapTempo;
        tap.lockKind = 2;
        if (tap.keep && std::fabs(tap.tapTempo - tap.keptTempo) > kKeepBpm)
            tap.keep = 0;
    }
    if (tap.tapTempo > 0)
        for (int32_t i = 0; i < alternatives.count; ++i) {
            const float tempo = alternatives.slots[static_cast<size_t>(i)].tempo;
            if (std::fabs(tempo - tap.tapTempo) <= kMatchBpm) {
                tap.matchedTempo = r.lockedInTempo = tempo;
                tap.chosenAlternative = i;
                break;
            }
        }
    float locked = 0;
    for (const TempoTrack& t : estimation.tracks)
        if (t.chosenByResult) {
            locked = t.seedTempo;
            break;
        }
    char line[96];
    if (tap.tapTempo > 0 && locked == 0)
        std::snprintf(line, sizeof line, "Unlocked, Tapped% .1f", tap.tapTempo);
    else if (tap.tapTempo > 0)
        std::snprintf(line, sizeof line, "Locked% .1f, Tapped% .1f", locked, tap.tapTempo);
    else if (locked == 0)
        std::snprintf(line, sizeof line, "Unlocked, Tapped - ");
    else
        std::snprintf(line, sizeof line, "Locked% .1f, Tapped - ", locked);
    return line;
}
