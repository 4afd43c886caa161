/*
 * Finds pitch marks in a stream of audio blocks and gives each a strength. Analyse appends the
 * first channel to a history, ReduceFrame brings it to the working rate, and AnalyseFrames filters
 * it down to a narrow band that SelectHarmonicBand chooses. TakeOutput turns the rising zero
 * crossings of that band into marks; AddMark judges them by the history and keeps them in a ring
 * that Marks reads. The stages share running positions and the tracked bin m_g, which an unvoiced
 * mark clears, so blocks have to arrive in order and without gaps.
 */
#include "tempo/PitchMarks.h"

#include "dsp/RealFft.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <utility>

namespace {

constexpr double kMarkPi = std::numbers::pi;
constexpr float kLoudValue = 3276.8f;
// Marks closer than this to the previous one are dropped.
constexpr int32_t kClosestMark = 5, kClosestUnvoiced = 100;

// Spectra hold real and imaginary parts in turn, so bin b starts at index 2b. Rounding up to even
// keeps an index on a real part: 17 becomes 18.
int EvenUp(int k) { return k + (k & 1); }

double Phase(const std::vector<float>& s, int bin) { return std::atan2(s[2 * bin + 1], s[2 * bin]); }

double FifthPower(double v) { return v * v * v * v * v; }

} // namespace

// Bits 0x1 and 0x2 together select the full rate in the constructor, and 0x2 also lowers the level
// gate. Bit 0x4 stays clear here, so these settings skip NormaliseQuietInput.
PitchMarkSettings OfflinePitchMarkSettings(bool fine, int32_t sampleRate)
{
    PitchMarkSettings settings;
    settings.flags = fine ? 0x3 : 0x1;
    settings.sampleRate = sampleRate;
    settings.pdaVersion = 1;
    return settings;
}

PitchMarkAnalysis::PitchMarkAnalysis(const PitchMarkSettings& settings) : m_settings(settings)
{
    const int32_t r = std::max(1, settings.sampleRate);
    // u is the rate's distance from 44100 in octaves, rounded. At 44100 it is 0, giving frames of
    // 4096 values reduced to 1024 (R = 4) with a hop of 32; at 22050 it is -1 and these sizes
    // halve, R staying 4. At the full rate R is 1 and the hop 128, again a 32nd of m_n.
    const int u = std::max(-4, static_cast<int>(std::floor(0.5 - std::log2(44100.0 / r))));
    const bool fullRate = (settings.flags & 0x3) == 0x3;
    m_l = 1 << (u + 12);
    m_n = fullRate ? m_l : 1 << (u + 10);
    m_r = m_l / m_n;
    m_h = fullRate ? 1 << (u + 7) : 1 << (u + 5);
    m_window.resize(static_cast<size_t>(m_n));
    for (int32_t i = 0; i < m_n; ++i)
        m_window[static_cast<size_t>(i)] = static_cast<float>(0.5 * (1 - std::cos(2 * kMarkPi * i / (m_n - 1))));
    const double g = (settings.flags & 0x2) ? -60.0 : -79.60792;
    m_thr1 = std::pow(10.0, g / 20) * 32767;
    m_thr2 = std::pow(10.0, -2.73039608) * 32767;
    // Per-value smoothing coefficients: at 44100 about 0.0011 for rising and 0.0001 for falling,
    // so the gain comes up roughly ten times faster than it goes down.
    m_aUp = 8.8 / (r * std::log(1.2));
    m_aDown = 8.8 / (r * std::log(7.0));
    m_hold = 5LL * r;
}

std::vector<PitchMark> PitchMarkAnalysis::Marks() const
{
    std::vector<PitchMark> v;
    const int32_t n = std::min(m_markCount, kRing);
    // m_write is the next place to fill, so counting n back from it yields the marks from oldest
    // to newest, also after the ring has wrapped.
    for (int32_t i = 0; i < n; ++i)
        v.push_back(m_ring[static_cast<size_t>((m_write - n + i + kRing) % kRing)]);
    return v;
}

// `values` must hold `frames` times the channel count. Positions inside the class count from the
// start of the run; `basePosition` is added when a mark is stored.
void PitchMarkAnalysis::Analyse(std::span<const float> values, int32_t frames, bool mono, int32_t basePosition)
{
    const int channels = mono ? 1 : 2;
    std::vector<float> block(values.begin(), values.begin() + static_cast<ptrdiff_t>(frames) * channels);
    if (m_settings.flags & 0x4)
        NormaliseQuietInput(block);
    for (int32_t f = 0; f < frames; ++f)
        m_history.push_back(block[static_cast<size_t>(f) * channels]);
    m_pendingBase = basePosition;
    const int64_t historyEnd = m_historyStart + static_cast<int64_t>(m_history.size());
    // Frames overlap by half, so up to a frame's worth of input can wait in the history for the
    // next call.
    while (m_reducedStart + m_l <= historyEnd) {
        ReduceFrame(&m_history[static_cast<size_t>(m_reducedStart - m_historyStart)]);
        m_reducedStart += m_l / 2;
    }
    AnalyseFrames();
    // History before the next frame and the mark classified last is no longer read.
    const int64_t keep = std::min(m_reducedStart, m_classifiedUpTo);
    // Trimming waits until more than 2^20 values are stale, so the costly move of the remainder to
    // the front is rare.
    if (keep - m_historyStart > (1 << 20)) {
        m_history.erase(m_history.begin(), m_history.begin() + (keep - m_historyStart));
        m_historyStart = keep;
    }
}

void PitchMarkAnalysis::ReduceFrame(const float* values)
{
    // The lowest N/2 bins of an L-point spectrum as an N-point one: the
    // frame low-passed to r / 2R at the rate r / R.
    std::vector<float> spectrum(values, values + m_l);
    spectrum.resize(static_cast<size_t>(m_l) + 2);
    RealFftInPlace(spectrum, m_l);
    spectrum.resize(static_cast<size_t>(m_n) + 2);
    // The cut makes this bin the Nyquist bin of the shorter spectrum, and it is cleared.
    spectrum[static_cast<size_t>(m_n)] = spectrum[static_cast<size_t>(m_n) + 1] = 0;
    InverseRealFftInPlace(spectrum, m_n);
    const int64_t at = m_reducedStart / m_r;
    if (m_reduced.size() < static_cast<size_t>(at + m_n))
        m_reduced.resize(static_cast<size_t>(at + m_n), 0.0f);
    // The frames lie m_n / 2 apart after reduction, where two overlapping raised-cosine windows
    // add up to nearly 1. The division by m_r makes up for the longer transform having summed m_r
    // times as many values.
    for (int32_t i = 0; i < m_n; ++i)
        m_reduced[static_cast<size_t>(at + i)] += spectrum[static_cast<size_t>(i)] / m_r *
                                                  m_window[static_cast<size_t>(i)];
}

void PitchMarkAnalysis::AnalyseFrames()
{
    // Reduced values before this point have received both of their overlapping frames and no
    // longer change.
    const int64_t ready = m_reducedStart / m_r;
    const double gate = (m_settings.flags & 0x2) ? -90.0 : -50.0;
    // The extra value is for `b`, the same frame taken one value later.
    while (m_frameStart + m_n + 1 <= ready) {
        std::vector<float> a(static_cast<size_t>(m_n) + 2), b(static_cast<size_t>(m_n) + 2);
        double energy = 0;
        for (int32_t i = 0; i < m_n; ++i) {
            const float w = m_window[static_cast<size_t>(i)];
            a[static_cast<size_t>(i)] = w * m_reduced[static_cast<size_t>(m_frameStart + i)];
            b[static_cast<size_t>(i)] = w * m_reduced[static_cast<size_t>(m_frameStart + i + 1)];
            energy += static_cast<double>(a[static_cast<size_t>(i)]) * a[static_cast<size_t>(i)];
        }
        if (m_output.size() < static_cast<size_t>(m_frameStart + m_n))
            m_output.resize(static_cast<size_t>(m_frameStart + m_n), 0.0f);
        // The logarithm is of a mean square but multiplied by 20, so a gate of -50 means a mean
        // square above 10^-2.5, about 0.003, in 16-bit scale. A frame below the gate adds nothing
        // to the output, yet its values are still taken, so time goes on through silence.
        if (energy > 0 && 20 * std::log10(energy / m_n) > gate) {
            RealFftInPlace(a, m_n);
            // The spectrum of the frame one value later is seldom needed.
            bool transformed = false;
            SelectHarmonicBand(a, [&]() -> const std::vector<float>& {
                if (!std::exchange(transformed, true))
                    RealFftInPlace(b, m_n);
                return b;
            });
            InverseRealFftInPlace(a, m_n);
            // With 32 windowed frames over each place the output comes out larger than the input.
            // TakeOutput uses just the signs and a ratio of neighbours, which a constant scale
            // does not alter.
            for (int32_t i = 0; i < m_n; ++i)
                m_output[static_cast<size_t>(m_frameStart + i)] += a[static_cast<size_t>(i)] *
                                                                   m_window[static_cast<size_t>(i)];
        }
        m_frameStart += m_h;
        // No later frame adds to the values before the next frame's start.
        for (; m_outputTaken < m_frameStart; ++m_outputTaken) {
            float& y = m_output[static_cast<size_t>(m_outputTaken)];
            TakeOutput(y, m_pendingBase);
            y = 0;
        }
    }
}

// `k` is an even index into the weighted powers, and the search covers 60 percent to either side
// of it.
int PitchMarkAnalysis::StrongestPeakNear(const std::vector<float>& w, int k) const
{
    const int reach = static_cast<int>(std::ceil(0.6 * k));
    const int from = std::max(0, EvenUp(k - reach)), to = std::min(m_n, EvenUp(k + reach));
    int best = from;
    for (int i = from; i <= to; i += 2)
        if (w[static_cast<size_t>(i)] > w[static_cast<size_t>(best)])
            best = i;
    const float here = k >= 0 && k <= m_n ? w[static_cast<size_t>(k)] : 0.0f;
    // std::log is the natural logarithm, so the other peak wins from a power ratio of e^1.5, about
    // 4.5; otherwise `k` stays.
    if (w[static_cast<size_t>(best)] > 0 && here > 0 && 20 * std::log(w[static_cast<size_t>(best)] / here) > 30.0)
        return best;
    return k;
}

// Leaves in `x` just a narrow band below the chosen fundamental's top and updates the tracked bin
// m_g and the count m_c of frames that agreed with it. A bin number kept in m_g is one above its
// peak's index when it comes from a candidate.
void PitchMarkAnalysis::SelectHarmonicBand(std::vector<float>& x, const ShiftedSpectrum& shifted)
{
    const int n = m_n, bins = n / 2;
    x[0] = x[1] = 0;
    std::vector<float> w(static_cast<size_t>(n) + 2, 0.0f), u(static_cast<size_t>(bins) + 1, 0.0f);
    const bool weighted = m_g >= 1 && m_c >= 2;
    const int kk = 2 * (m_g + 1);
    double total = 0;
    for (int k = 0; k <= n; k += 2) {
        const float power = x[static_cast<size_t>(k)] * x[static_cast<size_t>(k)] +
                            x[static_cast<size_t>(k) + 1] * x[static_cast<size_t>(k) + 1];
        u[static_cast<size_t>(k / 2)] = power;
        float weight = 1;
        // After two agreeing frames the powers are tilted toward the tracked bin: with n = 1024
        // and m_g = 9 the weight climbs from 0.5 at index 0 to 1 at index 20, then falls to about
        // 0.03 at the top.
        if (weighted)
            weight = k <= kk ? 0.5f + 0.5f * k / kk : static_cast<float>(FifthPower(1 - 0.5 * k / (n - kk)));
        w[static_cast<size_t>(k)] = power * weight;
        total += w[static_cast<size_t>(k)];
    }
    // The tracked fundamental's neighbourhood.
    bool tracking = false;
    int target = 0;
    if (weighted) {
        // 2 * m_g - 2 is the index of the peak behind m_g. For m_g = 11 that is 20, and the
        // indices 18 and 20 are searched; for m_g = 1 the range is empty and tracking stays off.
        const int lo = EvenUp(static_cast<int>(std::floor(0.9 * (2 * m_g - 2))));
        const int hi = EvenUp(static_cast<int>(std::floor(1.1 * (2 * m_g - 2))));
        float best = -1;
        for (int k = lo; k < hi && k <= n; k += 2)
            if (w[static_cast<size_t>(k)] > best) {
                best = w[static_cast<size_t>(k)];
                target = k;
            }
        tracking = best >= 0;
    }
    struct Candidate {
        int bin;
        float level;
        double sum;
    };
    std::vector<Candidate> candidates;
    // The first peak counts once the power summed up to it reaches the budget. Bins on the falling
    // slope at the very bottom lower the budget instead of adding to the sum. After one candidate
    // the bar is a 30th of the total, after two a 20th.
    double budget = 0.002 * total, sum = 0;
    bool leading = true;
    const double budgets[] = {total / 30, total / 20, total / 10};
    int b = 1;
    while (candidates.size() < 3 && b <= bins) {
        bool stopped = false;
        int peak = 0;
        for (; b <= bins; ++b) {
            if (leading && b >= 3 && u[static_cast<size_t>(b - 1)] > u[static_cast<size_t>(b - 2)])
                leading = false;
            if (leading)
                budget -= w[static_cast<size_t>(2 * b)];
            else
                sum += w[static_cast<size_t>(2 * b)];
            const bool endsPeak = b >= 2 && u[static_cast<size_t>(b)] <= u[static_cast<size_t>(b - 1)] &&
                                  u[static_cast<size_t>(b - 1)] >= u[static_cast<size_t>(b - 2)];
            // Near the tracked bin the walk stops even without a peak or enough power. The flag is
            // then cleared, so this occurs at most once per frame.
            if (tracking && 2 * (b + 1) >= target) {
                tracking = false;
                peak = b - 1;
                stopped = true;
                ++b;
                break;
            }
            if (endsPeak && !leading && sum >= budget) {
                peak = b - 1;
                stopped = true;
                ++b;
                break;
            }
        }
        if (!stopped)
            break;
        const int bin = peak + 1;
        const float level = w[static_cast<size_t>(2 * peak)];
        // The first candidate is taken whatever its level; a later one has to exceed 0.4 of the
        // one before or pass the phase test.
        bool take = candidates.empty() || level > 0.4f * candidates.back().level;
        if (!take) {
            // A sinusoid advances by 2 pi f / n over one value, f counted in bins. What is left
            // after taking off the bin's own advance shows how far f lies from it, and the limit
            // of 1.5 / n amounts to three quarters of a bin.
            double phi = Phase(shifted(), bin) - Phase(x, bin) - 2 * kMarkPi * bin / n;
            phi = std::remainder(phi, 2 * kMarkPi);
            take = std::fabs(phi) / kMarkPi < 1.5 / n;
        }
        if (take) {
            candidates.push_back({bin, level, sum});
            budget = budgets[std::min<size_t>(candidates.size() - 1, 2)];
        }
    }
    // Without a candidate the frame is silenced and tracking starts over.
    if (candidates.empty()) {
        m_g = 0;
        std::fill(x.begin(), x.end(), 0.0f);
        return;
    }
    const int previous = m_g;
    const Candidate* taken = &candidates.front();
    bool stable = false;
    // A candidate agrees if the tracked bin lies within 10 percent of it: for m_g = 20 the bins 19
    // to 22 do. With a single candidate no agreement is counted.
    if (candidates.size() >= 2 && m_g >= 1)
        for (const Candidate& c : candidates)
            if (0.9 * c.bin < m_g && m_g < 1.1 * c.bin) {
                taken = &c;
                stable = true;
                break;
            }
    m_c = stable ? m_c + 1 : 0;
    double s = 0;
    int top = 0;
    // The vote is skipped when the bin has not moved or more than nine frames in a row agreed.
    if (m_g != 0 && (taken->bin == m_g || m_c > 9)) {
        m_g = taken->bin;
        s = taken->sum;
        top = 2 * m_g;
    } else {
        // A harmonic vote: the bin whose multiples the candidates are.
        std::vector<int> votes(2001, 0);
        int most = 0, winner = 0;
        for (size_t i = 0; i < candidates.size(); ++i)
            for (size_t j = i + 1; j < candidates.size(); ++j)
                for (int xi = std::max(1, candidates[i].bin - 2); xi <= candidates[i].bin + 2; ++xi)
                    for (int yj = candidates[j].bin - 2; yj <= candidates[j].bin + 2; ++yj) {
                        if (yj < 1)
                            continue;
                        // Each pair of candidates is tried with both bins shifted by up to 2, and
                        // the reduced values above 10 collect votes. For 21 and 31 the divisor is
                        // 1 and 21 gets the vote; for 22 and 32 it is 2 and 11 gets it, but 11 is
                        // far from 22, so the winner stays as it was.
                        const int d = std::gcd(xi, yj);
                        if (xi / d > 10 && xi / d <= 2000) {
                            if (++votes[static_cast<size_t>(xi / d)] > most) {
                                most = votes[static_cast<size_t>(xi / d)];
                                if (std::abs(xi / d - xi) <= 1)
                                    winner = candidates[i].bin;
                            }
                        } else if (xi / d <= 10 && yj / d > 10 && yj / d <= 2000) {
                            if (++votes[static_cast<size_t>(yj / d)] > most) {
                                most = votes[static_cast<size_t>(yj / d)];
                                if (std::abs(yj / d - yj) <= 1)
                                    winner = candidates[j].bin;
                            }
                        }
                    }
        // Single candidates and pairs whose values stay at 10 or below leave no winner.
        if (winner == 0)
            winner = taken->bin;
        const int k = StrongestPeakNear(w, 2 * winner);
        s = taken->sum;
        // The sum has to match the bin finally chosen, so it comes from the first candidate at or
        // above it, give or take a bin.
        for (const Candidate& c : candidates)
            if (c.bin >= k / 2 - 1) {
                s = c.sum;
                break;
            }
        top = k + 2;
        m_g = k / 2;
    }
    // Keep the narrow band below `top` that holds most of the sum.
    for (int k = top + 2; k <= n + 1; ++k)
        x[static_cast<size_t>(k)] = 0;
    // The walk goes down from `top`, taking power off the sum until a tenth of it (a 50th with
    // 0x2) is gone or five steps are made. With a sum of 100 and powers of 6 and 5 it stops after
    // two steps, at 89; what lies below is cleared.
    const double z = ((m_settings.flags & 0x2) ? 0.98 : 0.9) * s;
    int position = top;
    for (int step = 0; s > z && step < 5 && position >= 2; ++step) {
        // A band topped by the Nyquist bin starts one bin past the spectrum,
        // where there is no power.
        if (position <= n) {
            s -= w[static_cast<size_t>(position)];
            if (x[static_cast<size_t>(position) - 1] * x[static_cast<size_t>(position)] > 0)
                m_c = 0;
        }
        position -= 2;
    }
    for (int k = 1; k <= position; ++k)
        x[static_cast<size_t>(k)] = 0;
    // A jump of more than 10 percent ends the run of agreement, even if the loop above counted
    // this frame.
    if (previous && !(m_g >= 0.9 * previous && m_g <= 1.1 * previous))
        m_c = 0;
}

void PitchMarkAnalysis::TakeOutput(float y, int32_t basePosition)
{
    // m_t is the position of y; p stood one reduced value before it.
    const float p = m_previousOutput;
    const float positionOfP = m_t - m_r;
    --m_countdown;
    m_previousOutput = y;
    // One rising crossing marks one period; falling ones are ignored.
    const bool crossing = p < 0 && y >= 0;
    if (crossing && m_countdown >= 1) {
        // Linear interpolation between the two values: p = -1, y = 3 and m_r = 4 put the crossing
        // 4 * -1 / -4 = 1 input value after p.
        const float x = std::max(0.0f, p == y ? positionOfP : positionOfP + m_r * p / (p - y));
        const float before = m_half;
        m_half = (m_settings.flags & 0x2) ? (x - m_p) / 2 : (x - std::floor(m_p)) / 2;
        // The mark moves halfway from the last one to the crossing, which smooths jitter. At a
        // steady period of 100 with the last mark at 300 and a crossing at 500, the step is 100
        // and the mark falls on 400: marks trail the crossings by a period and m_half settles at
        // the period.
        m_p += m_half;
        AddMark(1.0f, basePosition, before);
    } else if (m_countdown < 0 || (crossing && m_countdown == 0)) {
        // No crossing came in time, so a mark of strength 0 is set at the current position to keep
        // the marks going.
        const float before = m_half;
        m_half = m_t - m_p;
        m_p = m_t;
        AddMark(0.0f, basePosition, before);
    }
    m_t += m_r;
}

void PitchMarkAnalysis::AddMark(float strength, int32_t basePosition, float previousHalf)
{
    // Counted in reduced values: 1024 / 4 = 256 of them, or 1024 input values, at 44100 and the
    // reduced rate. The count restarts even if the mark is dropped below.
    m_countdown = m_n / m_r;
    PitchMark mark;
    mark.position = basePosition + static_cast<int32_t>(std::floor(m_p));
    mark.fraction = m_p - std::floor(m_p);
    // A mark set for want of a crossing is not classified, so the next classification reaches back
    // over its stretch too.
    const bool voiced = strength > 0 && ClassifyMark(previousHalf);
    if (!voiced) {
        m_g = 0;
        mark.strength = 0;
    } else {
        // Strength builds up over voiced marks, 0.5 after an unvoiced one and then 1.
        mark.strength = m_previousAccepted.strength >= 1 ? 1.0f : std::min(1.0f, m_previousAccepted.strength + 0.5f);
    }
    if (strength > 0 && !voiced)
        mark.strength = 0;
    const int32_t distance = mark.position - m_previousAccepted.position;
    // The first mark is stored unconditionally. Later ones need more than 5 values of distance,
    // and 100 if both they and their predecessor are unvoiced.
    const bool accepted = !m_anyAccepted ||
                          (distance > kClosestMark &&
                           !(mark.strength == 0 && m_previousAccepted.strength == 0 && distance < kClosestUnvoiced));
    if (!accepted)
        return;
    m_ring[static_cast<size_t>(m_write)] = mark;
    m_write = (m_write + 1) % kRing;
    ++m_markCount;
    m_previousAccepted = mark;
    m_anyAccepted = true;
}

// Decides from level, zero crossings and local maxima of the history since the last classified
// mark, and smooths the decision over the latest seven.
bool PitchMarkAnalysis::ClassifyMark(float previousHalfPeriod)
{
    const int64_t to = static_cast<int64_t>(std::floor(m_p));
    const int64_t from = std::max(m_classifiedUpTo, m_historyStart);
    m_classifiedUpTo = to;
    const int64_t end = std::min<int64_t>(to, m_historyStart + static_cast<int64_t>(m_history.size()));
    double sumSquares = 0;
    int crossings = 0, maxima = 0;
    for (int64_t i = from + 1; i < end; ++i) {
        const double v = m_history[static_cast<size_t>(i - m_historyStart)] / 32768.0;
        const double before = m_history[static_cast<size_t>(i - 1 - m_historyStart)] / 32768.0;
        sumSquares += v * v;
        crossings += before < 0 && v >= 0;
        if (i + 1 < end) {
            const double after = m_history[static_cast<size_t>(i + 1 - m_historyStart)] / 32768.0;
            maxima += v > before && v >= after;
        }
    }
    // The counts become rates per value; the lower bound of 1 avoids a division by zero when the
    // mark has not moved.
    const double n = static_cast<double>(std::clamp<int64_t>(to - from, 1, m_l));
    const double rms = std::sqrt(sumSquares / n);
    bool voiced;
    // Coming from an unvoiced mark the test is stricter, with a minimum level and half the maxima
    // allowed. This hysteresis keeps the state from flickering.
    if (m_previousAccepted.strength == 0) {
        voiced = 0.35 * crossings / n < rms && maxima / n < 0.4 && rms > 0.02;
    } else {
        // e is the relative change of the step: from 100 to 105 it is 0.05. A change above 0.1
        // passes only at an rms of 0.1 or more.
        const double e = previousHalfPeriod > 0 ? std::fabs(previousHalfPeriod - m_half) / previousHalfPeriod : 0;
        voiced = 0.9 * e + 0.35 * crossings / n - 10 * rms < 0 && maxima / n < 0.8 && (e <= 0.1 || rms >= 0.1);
    }
    m_voiced[static_cast<size_t>(m_voicedAt)] = voiced;
    m_voicedAt = (m_voicedAt + 1) % 8;
    int recent = 0;
    // The decision just stored is among the seven, and four of them have to be voiced.
    for (int i = 1; i <= 7; ++i)
        recent += m_voiced[static_cast<size_t>((m_voicedAt - i + 8) % 8)];
    return recent > 3;
}

// Raises quiet input toward a common level, in place. A quiet state begins after m_hold values
// without a loud one, or with a first block that has none, and ends with a loud value.
void PitchMarkAnalysis::NormaliseQuietInput(std::vector<float>& values)
{
    bool loud = false;
    bool quiet = m_quiet;
    for (float v : values) {
        if (std::fabs(v) > kLoudValue) {
            m_quietCounter = 0;
            loud = true;
            quiet = false;
        }
        if (++m_quietCounter > m_hold) {
            m_quietCounter = 0;
            quiet = true;
        }
    }
    // At the start there is no past to count, so a first block without a loud value is taken as
    // quiet at once.
    if (m_firstBlock && !loud)
        quiet = true;
    m_firstBlock = false;
    if (!quiet && !m_quiet)
        return;
    if (quiet && !m_quiet) {
        m_power = m_previousTarget = 0;
        m_gain = 1.0;
    }
    m_quiet = quiet;
    // The block that leaves the quiet state still runs through here with a target of 1, so the
    // gain glides back instead of jumping.
    for (float& v : values) {
        m_power += (static_cast<double>(v) * v - m_power) * m_aUp;
        const double s = std::sqrt(m_power);
        double target = 1.0;
        if (quiet) {
            // Below the first threshold the input is faded out as noise floor. Between the
            // thresholds the gain grows with the level, about 0.29 times s, and reaches 17.8 at
            // the second one, near 61; from there 1084 / s takes over at the same value and holds
            // the level constant.
            if (s < m_thr1)
                target = 0;
            else if (s >= m_thr2)
                target = 1084.0613 / s;
            else
                target = std::pow(10.0, (79.6079217 + 20 * std::log10(s / 32768)) / 20);
        }
        m_gain += (target - m_gain) * (target > m_previousTarget ? m_aUp : m_aDown);
        // A gain fading toward 0 is set to 0 outright instead of shrinking through ever smaller
        // numbers.
        if (std::fabs(m_gain) < 1e-10)
            m_gain = 0;
        m_previousTarget = target;
        v = static_cast<float>(std::clamp(v * m_gain, -32768.0, 32768.0));
    }
}
