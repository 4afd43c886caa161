/*
 * Follows beats along several candidate tracks at once and turns the chosen one into beat events
 * and clicks. Seed starts four tracks for a tempo alternative, Update collects a track's beats for
 * a block from onsets and predictions, and Write records them with their distance to a reference
 * grid. Emit reads the same ring, fills gaps and counts beats in bars of four, so Update has to
 * run before it for that block. A reference position reaches the bar count through
 * EstimateBarPhase, which sets the shift that Emit turns into barStart.
 */
#include "tempo/PhaseTracks.h"

#include "tempo/OnsetDetector.h"
#include "tempo/StretchDiagnostics.h"
#include "tempo/TempoAlternatives.h"
#include "tempo/TempoEstimation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kSeededAlternatives = 9;
constexpr int32_t kCountedBeforeReference = 12;
constexpr int32_t kSearchedEntries = 8;
// Click levels in 16-bit scale.
constexpr float kFullScale = 32767.0f;
constexpr float kBeatLevel = 25800.787f;
// With accents off a bar start gets 32767 * 100 / 127, about 25800.787, which equals kBeatLevel,
// so the bar start no longer stands out.
constexpr float kAccentOffShare = 100.0f / 127.0f;
constexpr float kAnchorBarLevel = 29788.182f;
constexpr float kAnchorBeatLevel = 21844.666f;

// One onset of the ring in time order.
struct TableOnset {
    int32_t position;
    size_t slot;
};

// Zero marks an empty ring entry. The slot is kept beside the position because hits, levels and
// classes are indexed by ring slot, not by time.
std::vector<TableOnset> TimeOrdered(std::span<const int32_t, 100> ring)
{
    std::vector<TableOnset> table;
    for (size_t slot = 0; slot < ring.size(); ++slot)
        if (ring[slot] != 0)
            table.push_back({ring[slot], slot});
    std::ranges::sort(table, {}, &TableOnset::position);
    return table;
}

int32_t PeriodOfTrack(const TempoEstimation& e, const TempoTrack& t)
{
    return e.PeriodOf(t.currentTempo != 0 ? t.currentTempo : t.seedTempo);
}

} // namespace

float ClickGainOf(int32_t faderPosition)
{
    // Position 100 gives 0 dB and a gain of 1, position 0 gives -20 dB and 0.1; five steps are one
    // decibel.
    return static_cast<float>(std::pow(10.0, (faderPosition / 5.0 - 20) * 0.05));
}

void PhaseTracks::Reset()
{
    WizardBeats* const keptWizard = wizard;
    const ClickSettings keptClick = click;
    *this = PhaseTracks{};
    wizard = keptWizard;
    click = keptClick;
}

void PhaseTracks::Seed(TempoEstimation& estimation, const TempoAlternatives& alternatives)
{
    for (int32_t k = 0; k < std::min(alternatives.count, kSeededAlternatives); ++k) {
        const TempoAlternative& a = alternatives.slots[static_cast<size_t>(k)];
        // An alternative whose first phase track is already active is left alone, so calling Seed
        // again does not restart it.
        if (!a.valid || a.chosenEntry < 0 || estimation.tracks[static_cast<size_t>(TrackOf(0, k + 1))].Active())
            continue;
        const int32_t entries[4] = {a.chosenEntry, a.secondEntry, a.further[0], a.further[1]};
        for (int32_t phase = 0; phase < 4; ++phase) {
            // A missing entry falls back to the chosen one, so all four tracks start, some perhaps
            // on the same anchor.
            const int32_t e = entries[phase] >= 0 ? entries[phase] : a.chosenEntry;
            const PhaseEntry& entry = a.entries[static_cast<size_t>(e)];
            TempoTrack& t = estimation.tracks[static_cast<size_t>(TrackOf(phase, k + 1))];
            const int32_t number = t.number;
            t = TempoTrack{};
            t.number = number;
            t.seedTempo = a.tempo;
            t.anchorPosition = entry.adjustedAnchor;
            t.active = t.needsInit = t.running = 1;
        }
    }
}

void PhaseTracks::Update(TempoEstimation& estimation, const OnsetDetector& detector, std::span<const int32_t, 100> ring,
                         int32_t blockStart, int32_t blockEnd, int32_t track)
{
    TempoTrack& follow = estimation.tracks[static_cast<size_t>(track)];
    PhaseTrack& t = (*this)[track];
    const int32_t period = PeriodOfTrack(estimation, follow);
    if (period <= 0 || blockEnd <= blockStart)
        return;
    const std::vector<TableOnset> table = TimeOrdered(ring);
    // A hit is stored as the position itself, so it lapses when the ring overwrites that slot with
    // a new onset.
    auto hit = [&](size_t i) { return follow.hits[table[i].slot] == table[i].position; };
    auto predict = [&](int32_t at) {
        // A prediction within 5000 frames of one already held is dropped, so asking twice for the
        // same beat adds nothing. Zero entries are empty and do not count.
        if (std::ranges::none_of(follow.predicted, [&](int32_t p) { return p != 0 && std::abs(p - at) < 5000; })) {
            follow.predicted[static_cast<size_t>(follow.predictedAt)] = at;
            follow.predictedAt = (follow.predictedAt + 1) % TempoTrack::kOnsets;
        }
    };
    // The beat after `beat`: a hit among the next entries, else any onset
    // about a period on, which becomes a hit; else a beat placed there.
    // Onsets between the two are no beats.
    auto nextBeat = [&](int32_t beat) {
        // For a beat at 100000 and a period of 20000 the next is looked for between 118000 and
        // 122000. Without one it is predicted at 119818. In either case hits between 104000 and
        // 116000 are cleared.
        const double low = beat + 0.9 * period, high = beat + 1.1 * period;
        size_t first = 0;
        while (first < table.size() && table[first].position <= beat)
            ++first;
        bool found = false;
        for (size_t i = first; i < std::min(table.size(), first + kSearchedEntries) && !found; ++i)
            found = hit(i) && table[i].position > low && table[i].position < high;
        for (size_t i = first; i < table.size() && !found; ++i)
            if (table[i].position > low && table[i].position < high) {
                follow.hits[table[i].slot] = table[i].position;
                found = true;
            }
        if (!found)
            predict(static_cast<int32_t>(beat + 0.9 * period + period / 11.0));
        for (size_t i = first; i < table.size(); ++i)
            if (table[i].position > beat + 0.2 * period && table[i].position < beat + 0.8 * period && hit(i))
                follow.hits[table[i].slot] = 0;
    };
    struct Placed {
        int32_t position;
        int32_t backed;
        int32_t tableIndex;
    };
    std::vector<Placed> placed;
    // The track starts on its anchor.
    if (follow.anchorPosition >= blockStart && follow.anchorPosition < blockEnd)
        placed.push_back({follow.anchorPosition, 1, -1});
    // The table runs in time order and nextBeat only changes hits after the given beat, so a hit
    // it adds inside the block is reached later in this same loop, and one it clears is skipped.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].position >= blockStart && table[i].position < blockEnd && hit(i)) {
            nextBeat(table[i].position);
            placed.push_back({table[i].position, 1, static_cast<int32_t>(i)});
        }
    for (size_t p = 0; p < follow.predicted.size(); ++p) {
        // Held as a copy, since nextBeat can write a new prediction into this ring while the loop
        // runs over it.
        const int32_t at = follow.predicted[p];
        if (at < blockStart || at >= blockEnd || at <= referencePosition)
            continue;
        nextBeat(at);
        bool near = false;
        for (size_t i = 0; i < table.size() && !near; ++i)
            near = hit(i) && std::abs(table[i].position - at) <= period / 4;
        if (!near)
            placed.push_back({at, 0, -1});
    }
    std::ranges::sort(placed, {}, &Placed::position);
    for (const Placed& p : placed) {
        // Relies on the sort above. It drops a beat up to a third of a period after the last one
        // written, so an anchor that is also a hit is written once.
        if (t.lastWritten != kNone && p.position - t.lastWritten <= period / 3)
            continue;
        // The onset a bar before: the fourth earlier hit.
        if (p.tableIndex >= 0) {
            int32_t back = 0;
            for (int32_t i = p.tableIndex - 1; i >= 0; --i)
                if (hit(static_cast<size_t>(i)) && ++back == 4) {
                    const size_t now = table[static_cast<size_t>(p.tableIndex)].slot;
                    const size_t before = table[static_cast<size_t>(i)].slot;
                    // written counts the beats before this one, so its remainder by 4 is the
                    // beat's place in the bar; this must therefore come before Write raises it.
                    PhaseTrack::BarBeat& b = t.bar[static_cast<size_t>(t.written % 4)];
                    // A running mean without a stored sum: after 1, a second value of 3 gives 1 +
                    // (3 - 1) / 2 = 2. All three means share the count, so it goes up only after
                    // them.
                    auto mean = [&](float& m, double x) { m += static_cast<float>((x - m) / (b.counted + 1)); };
                    mean(b.classDifference, std::abs(detector.classes[now] - detector.classes[before]));
                    mean(b.levelDifference, std::abs(detector.levels[now] - detector.levels[before]));
                    mean(b.positionDifference, p.position - table[static_cast<size_t>(i)].position);
                    ++b.counted;
                    break;
                }
        }
        Write(t, period, p.position, p.backed);
    }
}

void PhaseTracks::Write(PhaseTrack& t, int32_t period, int32_t beat, int32_t backed)
{
    t.beats[static_cast<size_t>(t.beatAt)] = beat;
    t.backed[static_cast<size_t>(t.beatAt)] = backed;
    t.beatAt = (t.beatAt + 1) % PhaseTrack::kBeats;
    ++t.written;
    t.lastWritten = beat;
    // Where the beat lies against the reference grid.
    const int32_t c = std::abs((referencePosition - beat) % period);
    const double eighth = period / 8.0;
    const int32_t bin = c < eighth || c > period - eighth ? 0 : c < 3 * eighth ? 1 : c < 5 * eighth ? 2 : 3;
    ++t.nearReference[static_cast<size_t>(bin)];
    ++t.counted;
    t.distanceSum += std::min(c, period - c);
    if (t.counted > kCountedBeforeReference)
        t.latestReferenceBeat = beat;
    if (t.counted == 25)
        t.beat25 = beat;
    int32_t dominant = 0;
    for (int32_t k = 1; k < 4; ++k)
        if (t.nearReference[static_cast<size_t>(k)] >= t.nearReference[static_cast<size_t>(dominant)])
            dominant = k;
    t.dominantBin = dominant + 1;
    const int32_t quarter = t.nearReference[1], half = t.nearReference[2], late = t.nearReference[3];
    const int32_t n = t.counted;
    // Runs from 1, when all beats lie in the first two bins, to 1.5, when all lie in the other
    // two: ten beats, five in bin 0 and five in bin 2, give 20 / 15, about 1.33.
    t.phaseQuality = static_cast<float>(2 * (late + half) + n + quarter) /
                     static_cast<float>(n + late + half + quarter);
}

int32_t PhaseTracks::EstimateBarPhase(const TempoEstimation& estimation, int32_t chosen, int32_t reference)
{
    // All tracks with a current tempo are updated, not just the chosen one, which also qualifies
    // by its seed tempo alone. A track without a suitable beat keeps its earlier shift.
    for (int32_t track = kFirst; track < kFirst + kCount; ++track) {
        const TempoTrack& follow = estimation.tracks[static_cast<size_t>(track)];
        PhaseTrack& t = (*this)[track];
        if (follow.currentTempo == 0 && !(track == chosen && follow.seedTempo != 0))
            continue;
        const int32_t period = PeriodOfTrack(estimation, follow);
        // The newest emitted first beat of a bar within a bar before the reference.
        int32_t barBeat = kNone;
        // Steps back from the newest entry, only over those filled so far. With the reference at
        // 200000 and a period of 20000, a bar beat has to lie after 120000.
        for (int32_t k = 1; k <= std::min(t.emitted, PhaseTrack::kBeats); ++k) {
            const auto at = static_cast<size_t>((t.barRingAt - k + PhaseTrack::kBeats) % PhaseTrack::kBeats);
            if (t.barRingCounter[at] == 0 && t.barRing[at] > reference - 4 * period) {
                barBeat = t.barRing[at];
                break;
            }
        }
        if (barBeat != kNone)
            t.barShift = BarShiftOf(reference, barBeat, period);
    }
    return IsPhaseTrack(chosen) ? (*this)[chosen].barShift : kNone;
}

void PhaseTracks::MarkBestBarTracks(const TempoEstimation& estimation, TempoAlternatives& alternatives) const
{
    TempoAlternative& first = alternatives.slots[0];
    first.leastClassChange = first.leastLevelChange = kNone;
    for (int32_t track = kFirst; track < kFirst + kCount; ++track) {
        const PhaseTrack::BarBeat& b = (*this)[track].bar[0];
        if (b.counted == 0)
            continue;
        // The strict comparison leaves a tie with the lower track.
        auto least = [&](int32_t& best, float PhaseTrack::BarBeat::*field) {
            if (best == kNone || b.*field < (*this)[best].bar[0].*field)
                best = track;
        };
        if (estimation.tracks[static_cast<size_t>(track)].currentTempo != 0)
            least(first.leastClassChange, &PhaseTrack::BarBeat::classDifference);
        least(first.leastLevelChange, &PhaseTrack::BarBeat::levelDifference);
    }
}

void PhaseTracks::Emit(const TempoEstimation& estimation, EmitBlock block, int32_t track, bool chosen, int32_t taps)
{
    PhaseTrack& t = (*this)[track];
    const int32_t period = PeriodOfTrack(estimation, estimation.tracks[static_cast<size_t>(track)]);
    if (period <= 0)
        return;
    if (chosen) {
        // Bar phase: from a tapped downbeat, or once more from the saved
        // one when the chosen track changed since.
        if (track == lastChosen) {
            ++unchanged;
        } else {
            if (references.saved != kNone) {
                references.pending = 1;
                references.pendingTrack = track;
            }
            unchanged = 0;
            lastChosen = track;
        }
        // A new reference counts only while taps is 0, and the previous one only from four taps;
        // the queued one is used when neither applies.
        int32_t reference = kNone;
        if (references.newReference != kNone && taps == 0)
            reference = references.newReference;
        else if (references.previous != kNone && taps >= 4)
            reference = references.previous;
        else if (references.pending && references.pendingTrack == track) {
            reference = references.saved;
            char line[48];
            std::snprintf(line, sizeof line, "PROPBLEM SECOND CORR %ld\n", static_cast<long>(reference));
            EmitStretchDiagnostic(line);
        }
        // A reference ahead of every emitted beat waits for them.
        if (reference != kNone && EstimateBarPhase(estimation, track, reference) != kNone) {
            // Reached only when a shift was found; until then the reference stays in place and can
            // be tried again on the next call.
            references.saved = references.lastReference = reference;
            references.lastPeriod = period;
            references.pending = 0;
            if (references.newReference != kNone)
                references.previous = references.newReference;
            references.newReference = kNone;
            if (taps >= 4)
                references.previous = kNone;
        }
        // The double remainder brings a negative shift into 0 to 3: -1 becomes 3.
        if (t.barShift != kNone)
            barStart = ((t.barShift % 4) + 4) % 4;
        // The music is scaled before any click goes in, so musicGain leaves this block's clicks
        // alone.
        if (block.frames && std::fabs(click.musicGain - 1.0f) > 1e-6f)
            for (float* s = block.frames;
                 s < block.frames + static_cast<ptrdiff_t>(block.end - block.start) * block.channels; ++s)
                *s *= click.musicGain;
    }
    if (t.barCounter < 0)
        t.barCounter = 3;
    if (t.barCounter > 3)
        t.barCounter = 0;
    std::vector<std::pair<int32_t, int32_t>> inBlock;
    // Starts past the entries never written: after three beats only the last three steps of the
    // ring are read, oldest first.
    for (int32_t k = std::max(0, PhaseTrack::kBeats - t.written); k < PhaseTrack::kBeats; ++k) {
        const auto at = static_cast<size_t>((t.beatAt + k) % PhaseTrack::kBeats);
        const int32_t beat = t.beats[at];
        if (beat >= block.start && beat < block.end && beat >= beatAnchor)
            inBlock.emplace_back(beat, t.backed[at]);
    }
    std::ranges::sort(inBlock);
    for (const auto& [beat, backed] : inBlock) {
        if (t.lastEmitted != kNone) {
            // With a period of 20000, a last beat at 100000 and a next at 161000, the gap rounds
            // to 3 and beats are filled in at 121000 and 141000, counted back from the new one. A
            // beat less than half a period on rounds to 0 and is skipped.
            const auto gap = static_cast<int32_t>(std::lround(static_cast<double>(beat - t.lastEmitted) / period));
            if (gap < 1)
                continue;
            for (int32_t g = gap - 1; g >= 1; --g)
                EmitOne(t, block, chosen, beat - g * period, false, true);
        }
        EmitOne(t, block, chosen, beat, backed != 0, false);
    }
}

void PhaseTracks::EmitOne(PhaseTrack& t, EmitBlock block, bool chosen, int32_t beat, bool backed, bool filledIn)
{
    const bool barStarts = t.barCounter == barStart;
    t.lastEmitted = beat;
    const auto last = static_cast<size_t>((t.barRingAt - 1 + PhaseTrack::kBeats) % PhaseTrack::kBeats);
    // The ring only takes beats later than its newest, so EstimateBarPhase can walk it back in
    // time.
    if (t.emitted == 0 || beat > t.barRing[last]) {
        ++t.emitted;
        t.barRing[static_cast<size_t>(t.barRingAt)] = beat;
        t.barRingCounter[static_cast<size_t>(t.barRingAt)] = t.barCounter;
        t.barRingAt = (t.barRingAt + 1) % PhaseTrack::kBeats;
    }
    // Advances for tracks that are not chosen too, so a track chosen later already has its place
    // in the bar.
    t.barCounter = (t.barCounter + 1) % 4;
    if (!chosen)
        return;
    if (barStarts)
        ++events.barNumber;
    const auto e = static_cast<size_t>(events.at);
    events.positions[e] = beat;
    events.kinds[e] = barStarts ? BeatEvents::kBarStart : BeatEvents::kBeat;
    events.onsetFlags[e] = backed ? 1 : 0;
    events.bars[e] = events.barNumber;
    events.at = (events.at + 1) % BeatEvents::kSize;
    if (wizard) {
        wizard->positions.push_back(beat);
        wizard->kinds.push_back(barStarts ? WizardBeats::kBarStart : WizardBeats::kBeat);
    }
    if (!block.frames)
        return;
    // A bar start clicks high, other beats low; the anchor always clicks.
    const bool atAnchor = beat == beatAnchor;
    if (click.clickOff && !atAnchor)
        return;
    const bool high = barStarts && !click.accentOff;
    float level;
    // The anchor's level ignores click.gain, just as the anchor ignores clickOff above. A
    // filled-in beat takes full scale even inside a bar, and so clicks at a higher level than an
    // ordinary beat there.
    if (atAnchor)
        level = barStarts ? kAnchorBarLevel : kAnchorBeatLevel;
    else if (filledIn || !barStarts)
        level = click.gain * (filledIn ? kFullScale : kBeatLevel);
    else
        level = click.gain * kFullScale * (click.accentOff ? kAccentOffShare : 1.0f);
    WriteClick(block.frames, block.end - block.start, block.channels, beat - block.start,
               high ? click.tones.high : click.tones.low, level, high ? click.highIndex : click.lowIndex);
}
