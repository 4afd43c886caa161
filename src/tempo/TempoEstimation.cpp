/*
 * Turns the onsets of a detector into a tempo. Step counts analysed frames and now and then runs
 * FullStep, which copies the onset ring in time order, lets onset pairs vote for tempi in a
 * histogram, and adds that to a long-term one whose peaks give the main tempo and, in strict mode,
 * the seeds of new tracks. The active tracks then follow the onsets beat by beat and score
 * themselves, and ChooseTrack picks among them. The order matters: voting, seeding and following
 * read the onset copy in the result, which FullStep empties at its end. Tracks call back into the
 * estimation for tempo conversion and to move their siblings along.
 */
#include "tempo/TempoEstimation.h"

#include "tempo/OnsetDetector.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A frame count, so the time between two steps depends on the rate: about 1.4 seconds at 44100 Hz.
constexpr int32_t kFullStepFrames = 60000;
constexpr int32_t kFollowBehind = 120000; // frames a track stays behind the analysed position
constexpr float kLongTermVotes = 450;
// Strict seeding keeps the four tracks of one tempo this many places apart in the track table.
constexpr int32_t kGroupTracks = 20;

bool Near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

} // namespace

// ---- Histogram peaks ----

HistogramPeaks PickPeaks(std::span<float, TempoResult::kBins> h)
{
    // Each bin is 0.1 BPM wide. The span is the caller's histogram and is changed here: once it
    // holds more than 450 votes, each bin loses one. That clears bins with a single stray vote and
    // lets the long-term histogram forget slowly, since it passes through here at each full step.
    float votes = 0;
    for (int32_t b = 3; b < TempoResult::kBins; ++b)
        votes += h[static_cast<size_t>(b)];
    if (votes > kLongTermVotes)
        for (float& bin : h)
            bin = std::max(0.0f, bin - 1);
    struct Cluster {
        float tempo, mass;
    };
    std::vector<Cluster> clusters;
    auto at = [&](int32_t b) { return h[static_cast<size_t>(b)]; };
    // A cluster begins at a filled bin with four empty ones before it. The margin of ten bins
    // keeps the look back inside the table.
    for (int32_t j = 10; j < TempoResult::kBins - 10; ++j) {
        if (at(j) == 0 || at(j - 1) != 0 || at(j - 2) != 0 || at(j - 3) != 0 || at(j - 4) != 0)
            continue;
        int32_t end = j;
        // The cluster grows across gaps of up to three empty bins. The farthest filled bin within
        // reach is tried first, and the search repeats from there until four empty bins follow.
        for (bool grew = true; grew;) {
            grew = false;
            for (int32_t k = 4; k >= 1; --k)
                if (end + k < TempoResult::kBins && at(end + k) != 0) {
                    end += k;
                    grew = true;
                    break;
                }
        }
        double mass = 0, moment = 0;
        for (int32_t b = j; b <= end; ++b) {
            mass += at(b);
            moment += at(b) * static_cast<double>(b);
        }
        // The tempo is the vote-weighted centre. One vote in bin 1200 and three in bin 1203 give a
        // moment of 4809 and a mass of 4, so bin 1202.25, or about 120.2 BPM.
        clusters.push_back({static_cast<float>(moment / mass * 0.1), static_cast<float>(mass)});
        j = end;
    }
    // Heaviest first; the stable sort leaves the slower tempo ahead when two masses are equal.
    std::ranges::stable_sort(clusters, [](const Cluster& a, const Cluster& b) { return a.mass > b.mass; });
    HistogramPeaks peaks;
    size_t taken = 0;
    for (const Cluster& c : clusters) {
        if (taken == peaks.tempi.size())
            break;
        // Only the entries already taken are compared, so the unused rest of the table cannot
        // match.
        if (std::find(peaks.tempi.begin(), peaks.tempi.begin() + static_cast<ptrdiff_t>(taken), c.tempo) !=
            peaks.tempi.begin() + static_cast<ptrdiff_t>(taken))
            continue;
        peaks.tempi[taken] = c.tempo;
        peaks.masses[taken++] = c.mass;
    }
    return peaks;
}

float HarmonicTempo(const HistogramPeaks& peaks)
{
    // Looks for a tempo among the four heaviest peaks that others support as a simple fraction:
    // half, two thirds or four fifths of it. With peaks 140, 120 and 60, nothing supports 140, so
    // it is dropped; then 120 / 60 = 2 is one hit, which is enough after the first pass. Returns 0
    // when no peak finds support.
    std::vector<float> left;
    for (size_t i = 0; i < 4; ++i)
        if (peaks.tempi[i] > 0)
            left.push_back(peaks.tempi[i]);
    for (int32_t pass = 0; !left.empty(); ++pass) {
        const auto fastest = std::ranges::max_element(left);
        const float f = *fastest;
        int32_t hits = 0;
        for (float other : left) {
            if (other == f)
                continue;
            const float ratio = f / other;
            hits += (ratio > 1.95f && ratio < 2.05f) || (ratio > 1.475f && ratio < 1.525f) ||
                    (ratio > 1.24f && ratio < 1.26f);
        }
        // The fastest peak of all needs two supporters; once it has been dropped, one is enough.
        // Each pass removes a peak, so the loop ends.
        if (hits >= (pass == 0 ? 2 : 1))
            return f;
        left.erase(fastest);
    }
    return 0;
}

// ---- Tracks ----

void TempoTrack::ClearFollowing()
{
    // Starts the following afresh but keeps what identifies the track: its seed, anchor and
    // number, and timesChosen, on which the confidence of the result rests.
    const float seed = seedTempo;
    const int32_t position = anchorPosition, index = anchorIndex, num = number, times = timesChosen;
    *this = TempoTrack{};
    seedTempo = seed;
    anchorPosition = position;
    anchorIndex = index;
    number = num;
    timesChosen = times;
    active = 1;
}

TempoTrack::Candidate TempoTrack::Choose(const TempoEstimation& estimation, int32_t span) const
{
    const TempoResult& r = estimation.result;
    // The window grows with the span. At a period of 22050 frames, one beat ahead allows about
    // 1543 frames either way, or 2205 in strict mode.
    const double tolerance = (estimation.strict ? 0.10 : 0.07) * span;
    Candidate best;
    double bestError = 0;
    int32_t found = 0;
    // Only the first three onsets inside the window compete; an onset of 0 is an empty slot.
    for (int32_t i = 0; i < TempoTrack::kOnsets && found < 3; ++i) {
        const int32_t onset = r.onsets[static_cast<size_t>(i)];
        if (onset == 0)
            continue;
        const double d = onset - lastBeat;
        if (std::fabs(d - span) >= tolerance)
            continue;
        ++found;
        double error = std::fabs(d - span);
        // Strict mode takes the onset nearest the expected beat. Otherwise the distance is
        // weighted: level 4 halves it, level 2 leaves it, and level 0 or -999 counts as 1 and
        // doubles it.
        if (!estimation.strict) {
            const int32_t level = r.levels[static_cast<size_t>(i)];
            error /= (level == 0 || level == -999 ? 1 : level) * 0.5;
            // A beat of this track a bar before the candidate makes it likelier.
            const double barBefore = onset - 4.0 * period;
            // Early in the audio there is no bar to look back on. After that, the first history
            // beat near four periods earlier decides the bonus: one 400 frames off divides the
            // error by 8.
            if (barBefore > 100000)
                for (int32_t earlier : history)
                    if (earlier != 0 && std::fabs(earlier - barBefore) < 0.1 * period) {
                        const double deviation = std::fabs(4.0 * period + earlier - onset);
                        error /= deviation < 500     ? 8
                                 : deviation < 1000  ? 6
                                 : deviation < 2000  ? 4
                                 : deviation < 3000  ? 3
                                 : deviation < 5000  ? 2
                                 : deviation < 15000 ? 1.5
                                                     : 1;
                        break;
                    }
        }
        if (best.index < 0 || error < bestError) {
            best = {i, onset};
            bestError = error;
        }
    }
    return best;
}

void TempoTrack::Follow(TempoEstimation& estimation)
{
    TempoResult& r = estimation.result;
    if (needsInit) {
        ClearFollowing();
        running = 1;
        period = seedPeriod = estimation.PeriodOf(seedTempo);
        lastBeat = anchorPosition;
        previousIndex = anchorIndex;
        needsInit = 0;
        // The seed and anchor match what the step before chose, since ChooseTrack runs after the
        // following. Such a track gets more patience below, and TakeBeat marks it as locked.
        if (Near(seedTempo, r.chosenTempo, 1.5f) && anchorPosition == r.bestAnchor)
            chosenByResult = 1;
    }
    if (period <= 0)
        return;
    // How many beats ahead a track searches for the next onset before it gives up for this step.
    const int32_t limit = chosenByResult && !estimation.strict ? 200 : 20;
    // Each round that continues moves lastBeat forward. At a period of 22050 frames a beat is
    // tried once 146460 frames after the last one have been analysed.
    while ((estimation.analysedPosition - lastBeat) - kFollowBehind >= 1.2 * period) {
        Candidate next = Choose(estimation, period);
        if (next.index >= 0) {
            missesInRow = 0;
            TakeBeat(estimation, next.position, next);
            estimation.AdvanceSiblings(*this, next.position, next);
            continue;
        }
        bool taken = false;
        // No onset at the next beat, so look two, three and more beats ahead. Starting from
        // missesInRow resumes a search that had to wait, without counting the same misses twice.
        // The round with k = 1 repeats the failed test, but it is the one that counts the first
        // miss.
        for (int32_t k = missesInRow + 1; k < limit; ++k) {
            if (estimation.analysedPosition < lastBeat + (k + 1.1) * period) {
                // Wait for the onsets of the next beats.
                const int32_t expected = lastBeat + period;
                if (std::ranges::none_of(predicted,
                                         [&](int32_t p) { return p != 0 && std::abs(p - expected) < 5000; })) {
                    predicted[static_cast<size_t>(predictedAt)] = expected;
                    predictedAt = (predictedAt + 1) % kOnsets;
                }
                missesInRow = k - 1;
                return;
            }
            ++missed;
            if (k <= 3)
                ++missedByRetry[static_cast<size_t>(k - 1)];
            const Candidate later = Choose(estimation, k * period);
            if (later.index >= 0) {
                missesInRow = 0;
                // The track still moves by a single beat, placed evenly in the gap. With the last
                // beat at 100000 and an onset at 144000 found for k = 2, the beat is 122000; the
                // next round can then reach the onset itself.
                const int32_t beat = lastBeat + (later.position - lastBeat) / k;
                TakeBeat(estimation, beat, later);
                estimation.AdvanceSiblings(*this, beat, later);
                taken = true;
                break;
            }
        }
        if (!taken) {
            // The search ran to its limit. The track stays at its last beat and starts over at the
            // next step.
            if (estimation.analysedPosition > lastBeat + period)
                ++late;
            missesInRow = 0;
            return;
        }
    }
}

void TempoTrack::TakeBeat(TempoEstimation& estimation, int32_t beat, const Candidate& onset)
{
    // Moves the track to `beat`. The index in `onset` points into the result's onset copy, so it
    // is valid only within the running full step. The beat must lie after lastBeat; both callers
    // see to that. The previous beat's fields are replaced last because the comparisons before
    // need them.
    const TempoResult& r = estimation.result;
    const int32_t interval = beat - lastBeat;
    beatCounter = (beatCounter + 1) % kOnsets;
    ++beats;
    intervalSum += static_cast<float>(interval);
    // The mean covers all beats since the track was set up, so one early or late beat matters less
    // the longer it runs.
    const double mean = intervalSum / beats;
    const float meanTempo = estimation.TempoOf(mean);
    const float tempo = estimation.TempoOf(period);
    const float d = meanTempo - tempo;
    // The period moves a fifth of the way to the mean, and stablePeriod takes the same step once
    // more. From 22050 with a mean of 21950, x is 20: the period becomes 22030 and the stable one
    // 22010.
    const double x = 0.2 * (period - mean);
    if (d > 0) {
        period = static_cast<int32_t>(period - x);
        // When the track speeds up, the stable period follows only if the tempo is still near the
        // seed or more than twelve beats are in.
        if (Near(seedTempo, tempo, 0.5f) || beats > 12)
            stablePeriod = static_cast<int32_t>(period - x);
    } else if (d < 0) {
        period = static_cast<int32_t>(period - x);
        stablePeriod = static_cast<int32_t>(period - x);
    } else {
        // The beats came exactly on the period: it is the tempo.
        stablePeriod = period;
    }
    // Until a stable period exists, currentTempo keeps its old value; while that is 0 the track
    // scores 0 and cannot be chosen.
    if (stablePeriod != 0)
        currentTempo = estimation.TempoOf(stablePeriod);
    tempoDeviation += std::fabs(d);
    periodDrift += static_cast<float>(std::abs(period - seedPeriod));
    const auto at = static_cast<size_t>(onset.index);
    const int32_t level = r.levels[at], tonalClass = r.classes[at];
    classSum += tonalClass;
    levelSum += level;
    classChanges += tonalClass != previousClass;
    levelChanges += level != previousLevel;
    // Counts onsets strictly between the two beats, 1000 frames clear of either, that are at most
    // one level weaker than the last beat.
    for (size_t i = 0; i < r.onsets.size(); ++i) {
        const int32_t o = r.onsets[i];
        if (o != 0 && o > lastBeat + 1000 && o < beat - 1000 && r.levels[i] >= previousLevel - 1)
            extraOnsets += 1;
    }
    // Converts the time-ordered index back to the slot in the detector's ring.
    hits[static_cast<size_t>((r.ringStart + onset.index) % kOnsets)] = onset.position;
    history[static_cast<size_t>(historyAt)] = beat;
    historyAt = (historyAt + 1) % kHistory;
    if (chosenByResult)
        locked = 1;
    // Counted before scoring, because the score divides by this number.
    ++beatsFollowed;
    score = Score();
    lastBeat = beat;
    previousLevel = level;
    previousClass = tonalClass;
    previousIndex = onset.index;
}

// Also sets beatStrength. The root of beats over tempo makes tracks of different tempi comparable:
// after a minute, 60 beats at 60 BPM and 120 at 120 BPM both give 1. Example: 30 beats at 120 BPM
// with 3 first-try misses, mean level 2 and class 0 throughout give 0.5 * (9 + 1) = 5.
float TempoTrack::Score()
{
    const auto a = static_cast<float>(beatsFollowed);
    const float b = currentTempo, s = seedTempo;
    // A track that follows its period exactly, without drift or deviation,
    // scores like any other: nothing of the score counts them.
    if (a == 0 || b == 0)
        return 0;
    const float f = extraOnsets / a;
    const float g = (a - static_cast<float>(missedByRetry[0])) / a * 10;
    // Between 2 and 3.2 extra onsets per beat costs 1.5 points.
    const float h = f > 2 && f < 3.2f ? 1.5f : 0;
    auto outside = [](float t) { return t < 75 || t > 150; };
    // A tempo outside 75 to 150 BPM costs 4 points; if only the seed lies outside, 3.
    const float m = outside(b) ? 4.0f : outside(s) ? 3.0f : 0.0f;
    const float o = static_cast<float>(classSum) / a;
    const float r = static_cast<float>(levelSum) / a;
    const auto c = static_cast<float>(classChanges);
    beatStrength = o * 1.5f + r * 0.25f;
    return std::sqrt(a / b) * (g + ((c != 0 ? a / c : 0) + o) * 1.5f + r * 0.5f - h - m);
}

// ---- The estimation ----

void TempoEstimation::SetRate(int32_t sampleRate) { m_framesPerMinute = 60.0 * (sampleRate > 0 ? sampleRate : 44100); }

float TempoEstimation::TempoOf(double period) const
{
    return period != 0 ? static_cast<float>(m_framesPerMinute / period) : 0;
}

int32_t TempoEstimation::PeriodOf(double tempo) const
{
    // Cut to whole frames: 120 BPM at 44100 Hz is 22050. A tempo of 0 or less gives 0, at which
    // Follow stops.
    return tempo > 0 ? static_cast<int32_t>(m_framesPerMinute / tempo) : 0;
}

void TempoEstimation::ResetTempoResult()
{
    tracks = {};
    // A track's number equals its place in the table; the choice of tracks uses it as an index.
    for (int32_t i = 0; i < kTracks; ++i)
        tracks[static_cast<size_t>(i)].number = i;
    result = TempoResult{};
    analysedPosition = sinceFullStep = fullStepPending = 0;
}

bool TempoEstimation::Step(const OnsetDetector& detector, std::span<const int32_t, 100> ring, int32_t frames,
                           bool force)
{
    analysedPosition = detector.consumed;
    sinceFullStep += frames;
    // A pending step runs at the next call, however few frames came in.
    if (!force && !fullStepPending && sinceFullStep <= kFullStepFrames)
        return false;
    FullStep(detector, ring);
    sinceFullStep = fullStepPending = 0;
    return true;
}

// Takes two onsets 4 to 19 places apart as the ends of four beats. A span of 88200 frames at 44100
// Hz is 22050 per beat, a vote for bin 1200. Only 50 to 190 BPM count, and pairs more than ten
// places before the reference are left out.
void TempoEstimation::VoteIntervals(int32_t reference)
{
    const std::array<int32_t, 100>& onsets = result.onsets;
    for (int32_t i = std::max(reference - 10, 0); i < 100; ++i)
        for (int32_t k = 4; k <= 19 && i + k < 100; ++k) {
            if (onsets[static_cast<size_t>(i + k)] == 0)
                continue;
            const double span = onsets[static_cast<size_t>(i + k)] - onsets[static_cast<size_t>(i)];
            if (span <= 0)
                continue;
            const double vote = 10 * TempoOf(span / 4);
            if (vote >= 500 && vote <= 1900)
                result.histogram[static_cast<size_t>(vote)] += 1;
        }
}

void TempoEstimation::FullStep(const OnsetDetector& detector, std::span<const int32_t, 100> ring)
{
    TempoResult& r = result;
    // The ring in time order: from the write index once it has wrapped.
    const int32_t start = ring[static_cast<size_t>(detector.ringAt)] != 0 ? detector.ringAt : 0;
    int32_t reference = 0;
    r.ringStart = start;
    for (int32_t i = 0; i < 100; ++i) {
        const auto from = static_cast<size_t>((start + i) % 100);
        r.onsets[static_cast<size_t>(i)] = ring[from];
        r.levels[static_cast<size_t>(i)] = detector.levels[from];
        r.classes[static_cast<size_t>(i)] = detector.classes[from];
        // When the detector's first onset has left the ring, the reference stays 0 and all onsets
        // vote.
        if (ring[from] != 0 && ring[from] == detector.firstOnset)
            reference = i;
    }
    VoteIntervals(reference);
    // Called for its thinning of this step's votes only; the peaks that count come from the
    // long-term histogram.
    PickPeaks(r.histogram);
    for (size_t b = 0; b < 2000; ++b)
        r.longTerm[b] += r.histogram[b];
    const HistogramPeaks peaks = PickPeaks(r.longTerm);
    r.peakTempi = peaks.tempi;
    r.peakMasses = peaks.masses;
    float main = HarmonicTempo(peaks);
    if (main == 0)
        main = peaks.tempi[0];
    // Without any peak the main tempo of the step before stays.
    if (main != 0)
        r.mainTempo = main;
    // Seeding comes before following, so new tracks catch up with the onsets in the same step.
    if (strict)
        SeedFromPeaks();
    else if (seedPhaseTracks)
        seedPhaseTracks(*this);
    for (TempoTrack& track : tracks)
        if (track.Active())
            track.Follow(*this);
    ChooseTrack();
    r.finalTempo = r.lock && r.chosenTempo != 0 ? r.chosenTempo : r.mainTempo;
    // A locked-in tempo overrides the choice just made, even when ChooseTrack released the lock.
    if (r.lockedInTempo != 0) {
        r.lock = 1;
        r.finalTempo = RefineLockedTempo(r.lockedInTempo);
    }
    // The next step copies the ring and votes from scratch; only the long-term histogram carries
    // votes over.
    r.onsets.fill(0);
    r.histogram.fill(0);
}

void TempoEstimation::AdvanceSiblings(const TempoTrack& track, int32_t beat, const TempoTrack::Candidate& onset)
{
    // Only the track chosen at the last step leads, and only among the phase tracks that come
    // after the seeded ones. Its siblings share its column, one in each phase, and take its beat
    // directly, without following by themselves, so no chain of calls arises.
    if (strict || !seedPhaseTracks || track.number != result.chosenTrack || track.number < kSeededTracks)
        return;
    const int32_t column = (track.number - kSeededTracks) % kPhaseColumns;
    for (int32_t phase = 0; phase < kPhases; ++phase) {
        TempoTrack& sibling = tracks[static_cast<size_t>(kSeededTracks + kPhaseColumns * phase + column)];
        // A sibling not yet set up starts from its own anchor when it follows.
        if (&sibling != &track && sibling.Active() && !sibling.needsInit && sibling.lastBeat < beat)
            sibling.TakeBeat(*this, beat, onset);
    }
}

bool TempoEstimation::HasSeed(float tempo) const
{
    return std::ranges::any_of(tracks, [&](const TempoTrack& t) { return t.Active() && Near(t.seedTempo, tempo, 1); });
}

void TempoEstimation::SeedFromPeaks()
{
    TempoResult& r = result;
    auto seed = [&](float tempo) {
        if (tempo <= 0 || HasSeed(tempo))
            return;
        if (r.created < TempoResult::kPeaks)
            r.createdTempi[static_cast<size_t>(r.created++)] = tempo;
        SeedGroup(tempo);
    };
    for (size_t i = 0; i < 6; ++i)
        seed(r.peakTempi[i]);
    // Once a tempo is locked in, it takes the place of the seventh peak, so tracks for it can be
    // seeded again.
    seed(r.lockedInTempo != 0 ? r.lockedInTempo : r.peakTempi[6]);
}

void TempoEstimation::SeedGroup(float tempo)
{
    const TempoResult& r = result;
    // The group needs four onsets: each of its tracks starts at a different one of the oldest
    // four, to try different beat positions for the same tempo.
    if (r.onsets[1] == 0 || r.onsets[2] == 0 || r.onsets[3] == 0)
        return;
    // Takes the first place free in all four rows: place 3 means tracks 3, 23, 43 and 63. When
    // none is free, nothing is seeded.
    for (int32_t i = 0; i < kGroupTracks; ++i) {
        bool free = true;
        for (int32_t k = 0; k < 4; ++k)
            free = free && !tracks[static_cast<size_t>(i + kGroupTracks * k)].Active();
        if (!free)
            continue;
        for (int32_t k = 0; k < 4; ++k) {
            TempoTrack& t = tracks[static_cast<size_t>(i + kGroupTracks * k)];
            t = TempoTrack{};
            t.seedTempo = tempo;
            t.anchorPosition = r.onsets[static_cast<size_t>(k)];
            t.anchorIndex = k;
            t.active = t.needsInit = t.running = 1;
            t.number = i + kGroupTracks * k;
        }
        return;
    }
}

bool TempoEstimation::TakesPart(const TempoTrack& track) const
{
    // A track that has drifted from its own seed still counts while it is within 1 BPM of a peak
    // or of another active track's seed.
    if (!track.Active() || track.currentTempo == 0)
        return false;
    for (float peak : result.peakTempi)
        if (peak != 0 && Near(track.currentTempo, peak, 1))
            return true;
    return std::ranges::any_of(tracks, [&](const TempoTrack& t) {
        return t.Active() && t.seedTempo != 0 && Near(track.currentTempo, t.seedTempo, 1);
    });
}

int32_t TempoEstimation::SteadiestNear(float tempo, float tolerance, int32_t fallback) const
{
    int32_t best = fallback;
    float drift = 0;
    // Tracks must score above 10 to be considered; if none qualifies, the caller gets its fallback
    // back.
    for (const TempoTrack& t : tracks)
        if (TakesPart(t) && t.score > 10 && Near(t.currentTempo, tempo, tolerance) &&
            (best == fallback || t.periodDrift < drift)) {
            best = t.number;
            drift = t.periodDrift;
        }
    return best;
}

float TempoEstimation::ChooseTrack()
{
    TempoResult& r = result;
    // The highest score below `below`, away from the tempi given.
    auto highest = [&](float below, std::initializer_list<float> awayFrom) {
        int32_t found = -1;
        for (const TempoTrack& t : tracks) {
            if (!TakesPart(t) || t.score >= below)
                continue;
            if (std::ranges::any_of(awayFrom, [&](float a) { return Near(t.currentTempo, a, 1); }))
                continue;
            if (found < 0 || t.score > tracks[static_cast<size_t>(found)].score)
                found = t.number;
        }
        return found;
    };
    // Picks the best track and up to two alternatives at other tempi. With scores of 20 at 120
    // BPM, 18 at 120.5, 15 at 90 and 12 at 60, the alternatives start from 90 and 60, as 120.5 is
    // too close to the best.
    const int32_t best = highest(INFINITY, {});
    for (TempoTrack& t : tracks)
        t.chosenNow = 0;
    if (best < 0) {
        r.lock = 0;
        r.chosenTempo = 0;
        return r.mainTempo;
    }
    TempoTrack& b = tracks[static_cast<size_t>(best)];
    const float d = b.score;
    const int32_t first = highest(d, {b.currentTempo});
    const int32_t one = first < 0 ? -1 : SteadiestNear(tracks[static_cast<size_t>(first)].currentTempo, 1, first);
    r.alternative1 = one < 0 ? 0 : tracks[static_cast<size_t>(one)].currentTempo;
    const int32_t second = first < 0 ? -1
                                     : highest(std::min(d, tracks[static_cast<size_t>(first)].score),
                                               {b.currentTempo, r.alternative1});
    const int32_t two = second < 0 ? -1 : SteadiestNear(tracks[static_cast<size_t>(second)].currentTempo, 1.1f, second);
    r.alternative2 = two < 0 ? 0 : tracks[static_cast<size_t>(two)].currentTempo;
    b.chosenNow = 1;
    ++b.timesChosen;
    // The best anchor is that of the highest score, while the final anchor and chosen tempo come
    // from the track SteadiestNear returns; the two may differ.
    r.bestAnchor = b.anchorPosition;
    r.bestAnchorIndex = b.anchorIndex;
    const int32_t steadiest = SteadiestNear(b.currentTempo, 1, best);
    r.chosenTempo = tracks[static_cast<size_t>(steadiest)].currentTempo;
    r.finalAnchor = tracks[static_cast<size_t>(steadiest)].anchorPosition;
    if (b.beatsFollowed > 4 && d > 12) {
        r.lock = 1;
        // A well-scored track counts twice per step, so it builds its lead faster.
        ++b.timesChosen;
        r.chosenTrack = steadiest;
    } else {
        r.lock = 0;
    }
    int32_t others = 0;
    for (const TempoTrack& t : tracks)
        if (&t != &b)
            others = std::max(others, t.timesChosen);
    // The confidence is the lead over the next most chosen track. Gaining two per step against
    // none, a track has a lead of 6 and confidence 0.6 after three steps, and 8 and 0.7 after
    // four, when the tempo locks in.
    const int32_t q = b.timesChosen - others;
    r.confidence = q > 20 ? 1.0f : q > 10 ? 0.8f : q > 6 ? 0.7f : q > 4 ? 0.6f : q > 2 ? 0.5f : 0.0f;
    if (q > 6) {
        r.confirmedTempo = r.chosenTempo;
        // Only the first such tempo is kept; it stays until the result is reset.
        if (r.lockedInTempo == 0)
            r.lockedInTempo = r.chosenTempo;
    }
    return r.lock && r.chosenTempo != 0 ? r.chosenTempo : r.mainTempo;
}

float TempoEstimation::RefineLockedTempo(float tempo) const
{
    // The locked-in tempo may still be refined: the best-scored active track within 1.7 BPM
    // supplies the value, and without one the tempo is returned as it is.
    const TempoTrack* best = nullptr;
    for (const TempoTrack& t : tracks)
        if (t.Active() && t.currentTempo != 0 && Near(t.currentTempo, tempo, 1.7f) && (!best || t.score > best->score))
            best = &t;
    return best ? best->currentTempo : tempo;
}
