/*
 * Turns a stretch of noise into two per-bin curves. The first averages the magnitudes of FFT
 * segments into the denoiser's buffer and can update the stored value range. The second slides a
 * window over the range through a ring buffer, folds it onto N points and adds up what stands well
 * above the floor between tonal peaks. Both read one channel through the same pointer holder and
 * check g_nRunFlag before each segment. Work arrays are freed by hand at the end, so a failure
 * inside a loop must fall through to that point and not return.
 */
#include "restoration/NoiseAnalysis.h"

#include "audio/RequesterServices.h"
#include "audio/RunFlag.h"
#include "audio/VPointer.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "dsp/RealFft.h"
#include "restoration/DspParameterSet.h"
#include "restoration/SegmentEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr UINT kNoiseSampleProgressText = 194;
constexpr UINT kNoiseProfileProgressText = 286;
constexpr UINT kShortNoiseSampleText = 281;     // shorter than the FFT
constexpr UINT kVeryShortNoiseSampleText = 282; // shorter than 2048

// Reads one channel's values from a position on, in 16-bit units.
class ChannelReader {
public:
    // The position counts single values: start 100 with stride 2 and offset 1 opens at value 201.
    // The skip of stride - 1 counts on the read itself stepping on by one.
    ChannelReader(const NoiseRange& range, int64_t from)
        : m_pointer(CreateVPointerForSample(range.sample, from * range.stride + range.offset, 1, __FILE__, __LINE__)),
          m_scale(range.sample->si_BytesPerSample == 4 ? 32768.0f : 1.0f), m_skip(range.stride - 1)
    {
    }
    ~ChannelReader()
    {
        if (m_pointer)
            FreeVPointer(m_pointer, __FILE__, __LINE__);
    }
    // A copy would free the same pointer twice.
    ChannelReader(const ChannelReader&) = delete;
    ChannelReader& operator=(const ChannelReader&) = delete;
    explicit operator bool() const { return m_pointer != nullptr; }
    float Next()
    {
        const float v = ReadSampleAsFloat(m_pointer) * m_scale;
        for (int32_t i = 0; i < m_skip; ++i)
            AdvanceVPointer(m_pointer);
        return v;
    }

private:
    VPointer* m_pointer;
    float m_scale;
    int32_t m_skip;
};

// The progress display of one analysis, closed however it ends.
class Progress {
public:
    Progress(int64_t steps, UINT text) { StartGlobalProgressRes(0, steps, text, 0, 0, 0); }
    ~Progress() { EndProgress(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
};

// Segments and hop of the analysis overlap mode, with the shorter last
// segment the rest of the range gives where the mode takes it.
struct AnalysisSegments {
    int32_t count = 0;
    int32_t hop = 0;
};

// The limit gates only the extra partial segment and does not cap the count. Mode 0 with length
// 5000 and N 2048 gives 2 segments covering 4096, so a third is added with the last 904 values.
// Mode 1 gives 4 segments at hop 1024, which already reach to 5120, so none is added. An empty
// range gives 0.
AnalysisSegments CountSegments(int16_t mode, int32_t length, int32_t N)
{
    const int32_t factor = mode == 2 ? 8 : mode == 1 ? 2 : 1;
    const int32_t limit = mode == 2 ? INT32_MAX : mode == 1 ? 3 : 6;
    AnalysisSegments s{static_cast<int32_t>(static_cast<int64_t>(length) * factor / N), N / factor};
    const int64_t covered = s.count > 0 ? static_cast<int64_t>(s.count - 1) * s.hop + N : 0;
    if (length > covered && s.count < limit)
        ++s.count;
    return s;
}

} // namespace

int AnalyseNoiseSample(CFFTMBFX& e, const NoiseRange& range)
{
    CDspParameterSet& set = *e.m_pParamSet;
    const FFTParams& p = *e.m_pAnaParams;
    const int32_t N = p.m_nFFTLen;
    float* target = set.GetDenoiserBuffer("Analysebuffer");
    if (!target)
        return 0;
    // The print buffers hold 2500 floats.
    if (N / 2 > kNoisePrintFloats || N < 2) {
        TracePrintf("AnalyseNoiseSample: ERROR FFT length %d exceeds the print buffers\n", N);
        return 0;
    }
    // Either message only informs; the analysis goes on and fills the frame by repetition.
    if (N == 2048 && range.length <= 2047)
        GetRequesterServices().ShowMessageText(LoadResString(kVeryShortNoiseSampleText));
    else if (range.length < N)
        GetRequesterServices().ShowMessageText(LoadResString(kShortNoiseSampleText));
    // A refused work buffer leaves the target as it was.
    EngineArray frame;
    if (!AllocArray(frame, N + 2))
        return 0;
    const PanelState& panel = *e.m_pPanelState;
    if (panel.m_bAccumulate)
        std::fill_n(target, N / 2, 0.0f);
    const AnalysisSegments segments = CountSegments(p.m_nAnaMode, range.length, N);
    int result = 1;
    {
        Progress progress(segments.count, kNoiseSampleProgressText);
        for (int32_t g = 0; g < segments.count && g_nRunFlag; ++g) {
            const int64_t from = static_cast<int64_t>(g) * segments.hop;
            const auto available = static_cast<int32_t>(std::min<int64_t>(N, range.length - from));
            ChannelReader reader(range, range.start + from);
            // Leaves by break so that FreeArray below still runs. A cleared g_nRunFlag also ends
            // the loop, but keeps result at 1.
            if (!reader || available <= 0) {
                result = 0;
                break;
            }
            for (int32_t k = 0; k < available; ++k)
                frame[k] = reader.Next();
            // A segment past the end repeats what it has.
            for (int32_t k = available; k < N; ++k)
                frame[k] = frame[k % available];
            // A Hann window, applied after the repeat so that it spans all N values. The check for
            // N < 2 above keeps N - 1 from being 0.
            if (p.m_nAnaWindow == 2)
                for (int32_t k = 0; k < N; ++k)
                    frame[k] *= static_cast<float>((1.0 - std::cos(6.283185 * k / (N - 1))) / 2.0);
            UpdateProgress(g, false);
            RealFftInPlace(frame.Span(), N);
            for (int32_t i = 0; i < N / 2; ++i)
                target[i] += std::sqrt(frame[2 * i] * frame[2 * i] + frame[2 * i + 1] * frame[2 * i + 1]);
        }
    }
    FreeArray(frame);
    if (!result)
        return 0;
    // Two segments, N 2048 and a bin sum of 40960 give 40960 / 2 / 2048 * 100 = 1000, or 500 for
    // show kind 3. Without segments the division by the count is skipped.
    if (!panel.m_bAccumulate) {
        const int32_t divisor = p.m_nShowKind == 3 ? 2 * segments.count : segments.count;
        for (int32_t i = 0; i < N / 2; ++i)
            target[i] = (divisor ? target[i] / static_cast<float>(divisor) : target[i]) / static_cast<float>(N) * 100;
    }
    // The floor after the normalising: a silent sample gives 1 in every bin.
    for (int32_t i = 0; i < N / 2; ++i)
        target[i] = std::max(target[i], 1.0f);
    // Filter type 1 starts the range afresh, the others widen the stored one: bins from 20 to 600
    // against a stored 10 to 400 give 20 to 600 or 10 to 600. The search for low may start from
    // high, so high must be finished first.
    if (panel.m_bInteractive) {
        float high = p.m_nFilterType == 1 ? 0 : set.GetDenoiserParam("SpektrMax");
        for (int32_t i = 5; i < N / 2; ++i)
            high = std::max(high, target[i]);
        float low = p.m_nFilterType == 1 ? high : set.GetDenoiserParam("SpektrMin");
        for (int32_t i = 5; i < N / 2; ++i)
            low = std::min(low, target[i]);
        set.SetDenoiserParam("SpektrMin", low);
        set.SetDenoiserParam("SpektrMax", high);
    }
    return 1;
}

// segment needs room for N + 2 floats and comes back as a spectrum.
void FindSpectralPeaks(float* segment, int32_t N, float* result)
{
    RealFftInPlace({segment, static_cast<size_t>(N) + 2}, N);
    const int32_t n = N / 2;
    std::vector<float> m(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j)
        m[static_cast<size_t>(j)] = std::hypot(segment[2 * j], segment[2 * j + 1]);
    auto at = [&m](int32_t j) { return m[static_cast<size_t>(j)]; };
    // The smallest magnitude between each two successive peaks, at its bin.
    std::vector<std::pair<int32_t, float>> minima;
    int32_t previousPeak = -1;
    // The upper bound n - 3 keeps the read of j + 2 inside the N/2 magnitudes.
    if (N > 261)
        for (int32_t j = 130; j <= n - 3; ++j) {
            if (!(at(j) > 2.5f * at(j - 2) && at(j) > 1.01f * at(j - 1) && at(j) > 1.01f * at(j + 1) &&
                  at(j) > 2.5f * at(j + 2)))
                continue;
            // A peak is higher than both its neighbours, so the minimum lies strictly between two
            // peaks. Successive minima therefore have rising bins, which the division by x1 - x0
            // below needs. Fewer than two peaks leave no minima and a floor of 0.
            if (previousPeak >= 0) {
                std::pair<int32_t, float> low{previousPeak, 1e15f};
                for (int32_t k = previousPeak; k <= j; ++k)
                    if (at(k) < low.second)
                        low = {k, at(k)};
                minima.push_back(low);
            }
            previousPeak = j;
        }
    // The floor joins the minima; before the first and after the last it holds.
    size_t next = 0;
    for (int32_t j = 0; j < n; ++j) {
        float floor = 0;
        if (!minima.empty()) {
            // j only rises, so next never has to go back. Minima of 4 at bin 200 and 8 at bin 300
            // give a floor of 6 at bin 250.
            while (next < minima.size() && minima[next].first < j)
                ++next;
            if (next == 0)
                floor = minima.front().second;
            else if (next == minima.size())
                floor = minima.back().second;
            else {
                const auto& [x0, y0] = minima[next - 1];
                const auto& [x1, y1] = minima[next];
                floor = y0 + (y1 - y0) * static_cast<float>(j - x0) / static_cast<float>(x1 - x0);
            }
        }
        const float power = segment[2 * j] * segment[2 * j] + segment[2 * j + 1] * segment[2 * j + 1];
        // Only a magnitude above 12 times the floor passes: floor 2 and magnitude 48 (power 2304)
        // give g = 0.5 and a result of 1152, while magnitude 24 gives 0.
        const float g = power > 0 ? 1 - 12 * floor / std::sqrt(power) : 0;
        result[j] = g > 0 ? power * g : 0;
    }
}

namespace {

// Window length and hop of the profile's window modes; false for others.
bool ProfileShape(uint32_t mode, int32_t N, int32_t* L, int32_t* hop, int32_t* F)
{
    // F is the overlap, and hop is about L / F. For N 2048, mode 4 gives 2047, 512 and 4, and mode
    // 8 gives 8192, 1024 and 8, a window four times the transform length.
    switch (mode) {
    case 3: *L = N, *hop = (N + 1) / 3, *F = 3; return true;
    case 4: *L = N - 1, *hop = N / 4, *F = 4; return true;
    case 8: *L = 4 * N, *hop = (4 * N + 1) / 8, *F = 8; return true;
    case 10: *L = 3 * N / 2 - 1, *hop = 3 * N / 4, *F = 2; return true;
    default: return false;
    }
}

} // namespace

int BuildNoiseProfile(CFFTMBFX& e, const NoiseRange& range, float* profile)
{
    const FFTParams& p = *e.m_pAnaParams;
    const int32_t N = p.m_nFFTLen;
    int32_t L = 0, hop = 0, F = 0;
    if (!ProfileShape(p.m_nWindowMode, N, &L, &hop, &F)) {
        TracePrintf("BuildNoiseProfile: ERROR window mode %u has no profile window\n", p.m_nWindowMode);
        return 0;
    }
    // Length 20470 with L 2047 and F 4 gives 39. The mean at the end divides by the hops really
    // done, not by this count.
    e.m_pPanelState->segmentCount = static_cast<int32_t>(static_cast<int64_t>(range.length) * F / L) - 1;
    const int32_t h = (L - 1) / 2;
    // The window reads back over at most L values, so a ring of 4 * L still holds every one of
    // them.
    const int32_t ringLength = 4 * L;
    EngineArray window, ring, frame, peaks;
    const bool made = AllocArray(ring, ringLength) && AllocArray(frame, N + 2) && AllocArray(peaks, N / 2);
    if (made)
        BuildSincWindow(window, h, N, 0);
    int result = made && window ? 1 : 0;
    if (result) {
        Progress progress(e.m_pPanelState->segmentCount + 8, kNoiseProfileProgressText);
        std::vector<double> sum(static_cast<size_t>(N / 2));
        ChannelReader reader(range, range.start);
        int64_t written = 0;
        int32_t hops = 0;
        if (!reader)
            result = 0;
        for (int32_t read = 0; result && read < range.length && g_nRunFlag; ++hops) {
            for (int32_t k = 0; k < hop; ++k, ++written)
                ring[static_cast<int32_t>(written % ringLength)] = read + k < range.length ? reader.Next() : 0.0f;
            read += hop;
            // The window around the newest complete segment, folded onto N points.
            const int64_t centre = written - 1 - h;
            std::fill_n(frame.data, N + 2, 0.0f);
            // Early windows reach back before the first value: after one hop of 512 with h 1023, m
            // runs from -1535 to 511 and the negative part is skipped. Wrapping m by N lets a
            // window longer than N feed an N-point transform; the bins match those of the
            // full-length transform at the same frequencies.
            for (int32_t k = 0; k <= 2 * h; ++k) {
                const int64_t m = centre - h + k;
                if (m >= 0)
                    frame[static_cast<int32_t>(m % N)] += window[k] * ring[static_cast<int32_t>(m % ringLength)];
            }
            FindSpectralPeaks(frame.data, N, peaks.data);
            for (int32_t i = 0; i < N / 2; ++i)
                sum[static_cast<size_t>(i)] += peaks[i];
            UpdateProgress(hops, false);
        }
        // Mean power becomes a magnitude: 1200 in each of 40 hops gives sqrt(3 * 1200) = 60. With
        // no hop done the divisor is 1; after a failure the profile is left untouched.
        for (int32_t i = 0; result && i < N / 2; ++i)
            profile[i] = static_cast<float>(std::sqrt(3.0 * sum[static_cast<size_t>(i)] / std::max(hops, 1)));
    }
    for (EngineArray* a : {&window, &ring, &frame, &peaks})
        FreeArray(*a);
    return result;
}
