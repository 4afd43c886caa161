/*
 * Turns the span of a run of taps into a tempo, ties it and a tapped downbeat to one of the
 * alternatives, and picks the estimation track to lock to. The two entry points meet in the
 * tracks: ChooseLockedTrack marks its choice with chosenByResult, and UpdateTapAndStatus reads
 * that mark for the status line. Counters in TrackLock and in the tracks carry over between calls,
 * so the caller passes the same objects each time. A track's number serves as its index in the
 * tracks.
 */
#include "tempo/TapTempo.h"

#include "tempo/PhaseTracks.h"
#include "tempo/TempoAlternatives.h"
#include "tempo/TempoEstimation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kLockingTaps = 5;
constexpr float kMatchBpm = 3.3325f;
constexpr float kKeepBpm = 2.0f;
constexpr int32_t kHoldAfter = 5;    // choices in a row that make a locked track hold
constexpr int32_t kReleaseAfter = 4; // candidacies in a row that release the hold
constexpr int32_t kTapWinsAfter = 8;

// The strongest track within `tolerance` of `tempo` that `admitted` lets in.
template <typename Admitted>
int32_t Strongest(const TempoEstimation& e, float tempo, float tolerance, Admitted admitted)
{
    // A later track has to be stronger to replace the best so far, so equal tracks leave the
    // earlier one chosen.
    int32_t best = TrackLock::kNone;
    for (const TempoTrack& t : e.tracks)
        if (t.Active() && t.currentTempo != 0 && std::fabs(t.currentTempo - tempo) <= tolerance && admitted(t) &&
            (best == TrackLock::kNone || t.beatStrength > e.tracks[static_cast<size_t>(best)].beatStrength))
            best = t.number;
    return best;
}

// The strongest of the first four tracks at the known anchor that lie
// within 2.1 BPM of the known tempo or stick to it.
int32_t AtKnownAnchor(const TempoEstimation& e, const KnownTempo& known)
{
    // Collecting stops after four qualifying tracks in table order, so a fifth is ignored even if
    // it is the strongest.
    constexpr int32_t kCollected = 4;
    int32_t best = TrackLock::kNone, collected = 0;
    for (const TempoTrack& t : e.tracks) {
        if (collected == kCollected)
            break;
        if (!t.Active() || t.anchorPosition != known.bestAnchor ||
            !(t.sticky || (t.currentTempo != 0 && std::fabs(t.currentTempo - known.tempo) <= 2.1f)))
            continue;
        ++collected;
        if (best == TrackLock::kNone || t.beatStrength > e.tracks[static_cast<size_t>(best)].beatStrength)
            best = t.number;
    }
    return best;
}

// The tapped downbeat chooses among the matched alternative's first four
// phase entries the one whose phase track beats nearest to it.
void ChooseTappedPhase(TapState& tap, const TempoEstimation& estimation, TempoAlternatives& alternatives,
                       const PhaseTracks& phases)
{
    const int32_t tapped = tap.newDownbeat != TrackLock::kNone ? tap.newDownbeat : tap.previousDownbeat;
    const int32_t k = tap.chosenAlternative;
    if (tapped == TrackLock::kNone || k < 0 || k >= alternatives.count)
        return;
    // This comes after the check of the alternative, so a downbeat tapped before any match waits
    // in newDownbeat.
    if (tap.newDownbeat != TrackLock::kNone) {
        tap.previousDownbeat = tap.newDownbeat;
        tap.newDownbeat = TrackLock::kNone;
    }
    TempoAlternative& a = alternatives.slots[static_cast<size_t>(k)];
    const int32_t period = estimation.PeriodOf(a.tempo);
    if (period <= 0 || a.chosenEntry < 0)
        return;
    const int32_t entries[4] = {a.chosenEntry, a.secondEntry, a.further[0], a.further[1]};
    int32_t best = a.chosenEntry;
    int64_t nearest = 0;
    for (int32_t phase = 0; phase < 4; ++phase) {
        if (entries[phase] < 0)
            continue;
        const int32_t track = PhaseTracks::TrackOf(phase, k + 1);
        const int32_t beat = PhaseTracks::IsPhaseTrack(track) ? phases[track].latestReferenceBeat : 0;
        // A phase without a reference beat gets this large distance, while a measured one is at
        // most half a period.
        int64_t d = 1000000;
        if (beat != 0) {
            // Distance on the circle of one period: with period 100, tapped 1000 and beat 730 the
            // remainder is 70, and the nearer beat is 30 away.
            d = std::llabs(static_cast<int64_t>(tapped) - beat) % period;
            d = std::min<int64_t>(d, period - d);
        }
        // Phase 0 is taken unconditionally, which gives nearest its first real value; its entry
        // was checked above.
        if (phase == 0 || d < nearest) {
            best = entries[phase];
            nearest = d;
        }
    }
    a.chosenEntry = best;
    const PhaseEntry& e = a.entries[static_cast<size_t>(best)];
    tap.chosenAnchor = e.anchor;
    tap.chosenBarHint = e.barHint;
    tap.chosenSecond = e.adjustedAnchor;
}

} // namespace

std::string UpdateTapAndStatus(TapState& tap, TempoEstimation& estimation, TempoAlternatives& alternatives,
                               const PhaseTracks* phases)
{
    TempoResult& r = estimation.result;
    // One tap has no interval yet; taps at one instant are the fastest.
    if (tap.taps == 1)
        tap.tapTempo = 0;
    else if (tap.taps > 1)
        tap.tapTempo = tap.spanMs != 0 ? std::fmin((tap.taps - 1) * 60000.0f / static_cast<float>(std::abs(tap.spanMs)),
                                                   TapState::kFastestTap)
                                       : TapState::kFastestTap;
    // Five taps over 2000 ms are four intervals, so 4 * 60000 / 2000 = 120 BPM. A kept tempo of
    // 120 survives a tapped 121.5 but not 123.
    if (tap.taps >= kLockingTaps) {
        r.lockedInTempo = tap.tapTempo;
        tap.lockKind = 2;
        if (tap.keep && std::fabs(tap.tapTempo - tap.keptTempo) > kKeepBpm)
            tap.keep = 0;
    }
    // The first alternative within the window wins, not the nearest: taps at 120 take one at 118
    // that stands before one at 120. Its tempo becomes the locked-in tempo even before the fifth
    // tap.
    if (tap.tapTempo > 0)
        for (int32_t i = 0; i < alternatives.count; ++i) {
            const float tempo = alternatives.slots[static_cast<size_t>(i)].tempo;
            if (std::fabs(tempo - tap.tapTempo) <= kMatchBpm) {
                tap.matchedTempo = r.lockedInTempo = tempo;
                tap.chosenAlternative = i;
                break;
            }
        }
    if (tap.taps >= 2 && phases)
        ChooseTappedPhase(tap, estimation, alternatives, *phases);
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

int32_t ChooseLockedTrack(TrackLock& lock, TempoEstimation& estimation, float tapTempo, const KnownTempo& known)
{
    auto& tracks = estimation.tracks;
    int32_t anchored = TrackLock::kNone;
    // The lambda holds anchored by reference, so a track found at the known anchor further down
    // counts as 1 while its beatStrength is still 0.
    auto strength = [&](int32_t n) {
        if (n == TrackLock::kNone)
            return 0.0f;
        const float s = tracks[static_cast<size_t>(n)].beatStrength;
        return n == anchored && s == 0 ? 1.0f : s;
    };
    for (TempoTrack& t : tracks)
        t.chosenByResult = 0;
    const int32_t byTap = tapTempo > 0 ? Strongest(estimation, tapTempo, 1.5f, [](const TempoTrack&) { return true; })
                                       : TrackLock::kNone;
    int32_t candidate = byTap;
    const bool tempoKnown = known.tempo > 0;
    if (tempoKnown && known.bestAnchor != TrackLock::kNone) {
        candidate = AtKnownAnchor(estimation, known);
        // With no track at the known anchor, the lock, its hold and the candidates' runs stay as
        // they were.
        if (candidate == TrackLock::kNone)
            return lock.locked;
        // Found at the known anchor, it counts as strong even before it
        // has followed a beat.
        anchored = candidate;
    } else if (tempoKnown && known.hint != TrackLock::kNone) {
        candidate = Strongest(estimation, known.tempo, 2.2f,
                              [&](const TempoTrack& t) { return t.anchorPosition == known.hint; });
        // A clearly stronger tapped track wins after a while.
        lock.tapPreferred = byTap != TrackLock::kNone && strength(byTap) > strength(candidate) + 0.1f
                                ? lock.tapPreferred + 1
                                : 0;
        // The count has to pass 8, so the tapped track takes over at the ninth step in a row.
        if (lock.tapPreferred > kTapWinsAfter)
            candidate = byTap;
    }
    // Strength 0 also covers kNone, so this widens the search from the anchor or hint to the
    // tracks within 1.5 BPM of the known tempo.
    if (tempoKnown && strength(candidate) <= 0)
        candidate = Strongest(estimation, known.tempo, 1.5f, [](const TempoTrack&) { return true; });
    // Counted before the hold below may put the locked track back, so a challenger's run grows
    // even while it is refused.
    for (TempoTrack& t : tracks)
        t.inARow = t.number == candidate ? t.inARow + 1 : 0;
    // A track that held the lock a while keeps it against passing candidates.
    if (candidate != lock.locked && lock.locked != TrackLock::kNone) {
        TempoTrack& held = tracks[static_cast<size_t>(lock.locked)];
        // Six counted choices are needed. A challenger is then refused for its first three steps
        // and takes the lock at the fourth, which clears the hold.
        if (held.lockChoices > kHoldAfter) {
            lock.hold = 1;
            held.lockChoices = 0;
        }
        if (lock.hold && candidate != TrackLock::kNone && tracks[static_cast<size_t>(candidate)].inARow < kReleaseAfter)
            candidate = lock.locked;
        else
            lock.hold = 0;
    }
    if (strength(candidate) > 0) {
        TempoTrack& c = tracks[static_cast<size_t>(candidate)];
        // Choices count towards the hold only when confirmed: under a known tempo, or with a score
        // above 2 and a tapped track that has followed at least five beats. Unconfirmed choices
        // still lock.
        const bool confirmed = tempoKnown || (c.score > 2 && byTap != TrackLock::kNone &&
                                              tracks[static_cast<size_t>(byTap)].beatsFollowed > 4);
        c.chosenByResult = 1;
        lock.anchor = c.anchorPosition;
        for (TempoTrack& t : tracks)
            if (&t != &c)
                t.lockChoices = 0;
        if (confirmed)
            ++c.lockChoices;
    }
    lock.changed = candidate != lock.locked;
    // A step without a candidate does not release the lock; the last locked track stays.
    if (candidate != TrackLock::kNone)
        lock.locked = candidate;
    return lock.locked;
}
