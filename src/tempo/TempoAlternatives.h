// The tempi related to a main tempo (thirds, halves, doubles and so on)
// that tempo tracks support, each with the phase entries of the tracks
// that follow it: the choices the tempo dialogs offer, and what a tapped
// tempo is matched against.
#pragma once

#include <array>
#include <cstdint>

class TempoEstimation;

struct PhaseEntry {
    int32_t anchor = 0;         // as found
    int32_t adjustedAnchor = 0; // moved back to an earlier bar start of the track's beats
    int32_t track = -1;
    int32_t beatNumber = 0;
    float score = 0;
    float tempo = 0;
    int32_t chosen = 0; // 1 chosen, 2 second
    int32_t barHint = 0;
};

struct TempoAlternative {
    static constexpr int32_t kEntries = 21;
    static constexpr int32_t kNone = -999;

    float tempo = 0;
    int32_t chosenEntry = kNone;
    int32_t secondEntry = kNone;
    std::array<int32_t, 3> further{kNone, kNone, kNone};
    int32_t valid = 0;
    std::array<PhaseEntry, kEntries> entries{};
    int32_t entryCount = 0;
    // Kept in the first alternative only: the phase tracks whose beats
    // change least in class and in level from a bar before.
    int32_t leastClassChange = kNone;
    int32_t leastLevelChange = kNone;
};

struct TempoAlternatives {
    static constexpr int32_t kSlots = 20;

    std::array<TempoAlternative, kSlots> slots{};
    int32_t count = 0;
    int32_t mainIndex = -1;
};

// While a reference position is set (live analysis): the beats the user
// hears, those of the locked track, and whether the first beat was found.
struct AlternativeReference {
    static constexpr int32_t kNoFirstBeat = -999;
    int32_t lockedAnchor = 0;
    int32_t currentBeat = 0; // the locked track's beat number
    int32_t firstBeat = kNoFirstBeat;
};

// One slot for `tempo`: an entry for every track within 2 BPM of it (and
// the main track) that scores above a fifth of the threshold; the entry
// anchored at `key` with the best score is chosen. With a reference, the
// entry anchored where the locked track is takes its place while no first
// beat was found, or when the chosen entry's beats lie in another place of
// the bar than the current beat: the beats heard keep their phase. The
// chosen entry's tempo, 0 when no track supports the tempo.
float EvaluateAlternative(TempoAlternative& slot, const TempoEstimation& estimation, float tempo, int32_t key,
                          float threshold, int32_t mainTrack, const AlternativeReference* reference = nullptr);
// The related tempi of `mainTempo` that tracks support, then the two
// alternative tempi of the estimation with their doubles and halves.
void BuildTempoAlternatives(TempoAlternatives& alternatives, const TempoEstimation& estimation, float mainTempo,
                            int32_t key, float mainScore, int32_t mainTrack,
                            const AlternativeReference* reference = nullptr);
