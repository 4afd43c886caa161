/*
 * Lists tempos related to the main one: fixed ratios of it, then the result's own two alternatives
 * with their doubles and halves. BuildTempoAlternatives hands each tempo to EvaluateAlternative,
 * which gathers the tracks that support it as phase entries and picks a first and a second choice
 * among them. A tempo without support takes no slot. The slots keep the order of trial, and each
 * call rebuilds the list from nothing.
 */
#include "tempo/TempoAlternatives.h"

#include "tempo/TempoEstimation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kRelated[] = {1.0f / 3, 0.5f,  2.0f / 3, 0.4f, 0.75f, 0.8f, 0.85f,
                              1.0f,     1.25f, 4.0f / 3, 1.5f, 2.0f,  2.5f, 8.0f / 3};
constexpr float kSupportBpm = 2.0f;
constexpr float kDistinctBpm = 2.5f;
constexpr int32_t kBeatsInBar = 4;

// The anchor moved back over the track's last ten beats: first to a bar
// start (a multiple of four periods back), then to a beat further back.
int32_t AdjustedAnchor(const TempoTrack& track, int32_t anchor, int32_t period)
{
    // The anchor is captured by reference, so the second pass measures from the moved anchor and
    // falls back to it. With period 100, anchor 2000 and beats at 1900 down to 1000, the first
    // pass takes 1600, which is 400 back; the second finds nothing more than 700 back and keeps
    // 1600.
    auto newestFirst = [&](auto accept) {
        for (int32_t k = 1; k <= 10; ++k) {
            const int32_t beat =
                track.history[static_cast<size_t>((track.historyAt - k + TempoTrack::kHistory) % TempoTrack::kHistory)];
            if (beat != 0 && accept(beat))
                return beat;
        }
        return anchor;
    };
    auto nearMultiple = [](double distance, double unit, double within) {
        const double off = std::fmod(distance, unit);
        return off <= within || unit - off <= within;
    };
    anchor = newestFirst(
        [&](int32_t c) { return anchor - c > 3.3 * period && nearMultiple(anchor - c, 4.0 * period, period / 2.0); });
    return newestFirst(
        [&](int32_t c) { return anchor - c > 7.0 * period && nearMultiple(anchor - c, period, 0.4 * period); });
}

} // namespace

float EvaluateAlternative(TempoAlternative& slot, const TempoEstimation& estimation, float tempo, int32_t key,
                          float threshold, int32_t mainTrack, const AlternativeReference* reference)
{
    slot = TempoAlternative{};
    slot.tempo = tempo;
    const int32_t period = estimation.PeriodOf(tempo);
    for (const TempoTrack& t : estimation.tracks) {
        if (slot.entryCount == TempoAlternative::kEntries)
            break;
        const bool main = t.number == mainTrack;
        // The main track is admitted whatever its tempo and score. Others need more than a fifth
        // of the threshold: with a main score of 10 that is 2 for the main tempo and 0.5 for the
        // rest, whose threshold is a quarter.
        if (!t.Active() || (!main && (std::fabs(t.currentTempo - tempo) > kSupportBpm || t.score <= 0.2f * threshold)))
            continue;
        PhaseEntry& e = slot.entries[static_cast<size_t>(slot.entryCount++)];
        e.anchor = t.anchorPosition;
        e.adjustedAnchor = AdjustedAnchor(t, t.anchorPosition, period);
        e.track = t.number;
        e.beatNumber = t.beatCounter;
        e.score = t.score;
        e.tempo = t.currentTempo;
    }
    if (slot.entryCount == 0)
        return 0;
    auto best = [&](auto admitted) {
        int32_t found = TempoAlternative::kNone;
        for (int32_t i = 0; i < slot.entryCount; ++i)
            if (admitted(slot.entries[static_cast<size_t>(i)]) &&
                (found < 0 ||
                 slot.entries[static_cast<size_t>(i)].score > slot.entries[static_cast<size_t>(found)].score))
                found = i;
        return found;
    };
    // The strongest entry at the key's anchor is preferred; without one, the strongest of all is
    // taken.
    slot.chosenEntry = best([&](const PhaseEntry& e) { return e.anchor == key; });
    if (slot.chosenEntry < 0)
        slot.chosenEntry = best([](const PhaseEntry&) { return true; });
    if (reference) {
        const int32_t locked = best([&](const PhaseEntry& e) { return e.anchor == reference->lockedAnchor; });
        // Beats are compared by their place in the bar: beat 9 against current beat 5 leaves 0 and
        // keeps the choice, beat 10 leaves 1 and gives way to the locked anchor. With kNoFirstBeat
        // the locked anchor wins regardless.
        const int32_t offBeat = (slot.entries[static_cast<size_t>(slot.chosenEntry)].beatNumber -
                                 reference->currentBeat) %
                                kBeatsInBar;
        if (locked >= 0 && (reference->firstBeat == AlternativeReference::kNoFirstBeat || offBeat != 0))
            slot.chosenEntry = locked;
    }
    PhaseEntry& chosen = slot.entries[static_cast<size_t>(slot.chosenEntry)];
    chosen.chosen = 1;
    slot.secondEntry = best([](const PhaseEntry& e) { return e.chosen == 2; });
    if (slot.secondEntry < 0) {
        // The chosen phase once more beside it, as the second choice.
        slot.secondEntry = slot.chosenEntry > 0 ? slot.chosenEntry - 1 : slot.chosenEntry + 1;
        // With a single entry the copy goes to place 1 and the count grows to 2.
        if (slot.secondEntry >= slot.entryCount)
            slot.entryCount = slot.secondEntry + 1;
        PhaseEntry& second = slot.entries[static_cast<size_t>(slot.secondEntry)];
        second = chosen;
        second.barHint = chosen.barHint + 2000;
        second.chosen = 2;
    } else {
        slot.entries[static_cast<size_t>(slot.secondEntry)].barHint = chosen.barHint + 100;
    }
    slot.valid = 1;
    return chosen.tempo;
}

void BuildTempoAlternatives(TempoAlternatives& alternatives, const TempoEstimation& estimation, float mainTempo,
                            int32_t key, float mainScore, int32_t mainTrack, const AlternativeReference* reference)
{
    alternatives = TempoAlternatives{};
    const TempoResult& r = estimation.result;
    std::vector<float> related;
    auto add = [&](float tempo, float threshold, int32_t track) {
        if (alternatives.count == TempoAlternatives::kSlots)
            return false;
        // Evaluated in place: the count moves on only after success, so a failed slot is reset and
        // used for the next tempo.
        TempoAlternative& slot = alternatives.slots[static_cast<size_t>(alternatives.count)];
        if (EvaluateAlternative(slot, estimation, tempo, key, threshold, track, reference) <= 0) {
            slot = TempoAlternative{};
            return false;
        }
        ++alternatives.count;
        return true;
    };
    for (float f : kRelated) {
        const bool main = f == 1.0f;
        // Remembered even when it finds no support, so an alternative of the result near it is not
        // tried again.
        related.push_back(mainTempo * f);
        if (add(mainTempo * f, main ? mainScore : mainScore * 0.25f, main ? mainTrack : -1) && main)
            alternatives.mainIndex = alternatives.count - 1;
    }
    // With a main tempo of 120, an alternative of 100 is skipped for lying within 2.5 BPM of 102,
    // and so is its half beside 48, while its double, 200, is tried.
    for (float a : {r.alternative1, r.alternative2})
        for (float tempo : {a, 2 * a, a / 2}) {
            if (tempo <= 0 ||
                std::ranges::any_of(related, [&](float t) { return std::fabs(t - tempo) <= kDistinctBpm; }))
                continue;
            related.push_back(tempo);
            add(tempo, mainScore * 0.25f, -1);
        }
}
