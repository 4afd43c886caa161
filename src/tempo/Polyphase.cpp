#include "tempo/Polyphase.h"

#include "audio/RunFlag.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

double Sinc(double x) { return std::fabs(x) < 1e-50 ? 1.0 : std::sin(x) / x; }

// A windowed sinc low-pass with the relative cut-off c, scaled so that the
// whole table sums to 0.9999.
void FillTable(float* table, int32_t n, double cutOff)
{
    std::vector<double> h(static_cast<size_t>(n));
    const int32_t middle = n / 2;
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double window = n > 1 ? 0.5 - 0.46 * std::cos(2 * std::numbers::pi * i / (n - 1)) : 1.0;
        h[static_cast<size_t>(i)] = Sinc((i - middle) * cutOff * std::numbers::pi) * window / (2 * cutOff);
        sum += h[static_cast<size_t>(i)];
    }
    for (int32_t i = 0; i < n; ++i)
        table[i] = static_cast<float>(h[static_cast<size_t>(i)] * 0.9999 / sum);
}

int16_t Saturated16(float value) { return static_cast<int16_t>(std::clamp(std::trunc(value), -32768.0f, 32767.0f)); }

// Σ c(t) · x[t] for t < count, in eight running sums that the compiler
// keeps in vector lanes. Every filter path sums in this order, so mono and
// stereo, the rows and the strided table give the same values.
template <typename Coefficient>
float LaneSum(const Coefficient& c, const float* x, int32_t count)
{
    constexpr int32_t kLanes = 8;
    std::array<float, kLanes> lanes{};
    int32_t t = 0;
    for (; t + kLanes <= count; t += kLanes)
        for (int32_t k = 0; k < kLanes; ++k)
            lanes[static_cast<size_t>(k)] += c(t + k) * x[t + k];
    float y = 0;
    for (; t < count; ++t)
        y += c(t) * x[t];
    for (const float lane : lanes)
        y += lane;
    return y;
}

// One channel's history: taps + 1 entries, the newest at `write`.
// The last taps + 1 samples of a channel, kept twice in a row, so that the
// newest `taps` samples always lie one after the other.
struct History {
    float* ring;
    int32_t& write;
    int32_t last; // the final entry's index (taps)

    void Push(float sample)
    {
        ring[write] = ring[write + last + 1] = sample;
        newest = write;
        if (++write > last)
            write = 0;
    }
    // The oldest of the newest `last` samples; the others follow it.
    [[nodiscard]] const float* Oldest() const { return ring + newest + 2; }
    // Σ table[o + j·U] · x[newest − j] over the taps; `row` holds the
    // table's values for o, oldest sample's first, when the offset has a row.
    float Filter(const float* table, const float* row, int32_t offset, int32_t up) const
    {
        if (row)
            return LaneSum([row](int32_t t) { return row[t]; }, Oldest(), last);
        const int32_t newestTap = last - 1;
        return LaneSum([&](int32_t t) { return table[offset + (newestTap - t) * up]; }, Oldest(), last);
    }
    int32_t newest = 0;
};

// Both channels of a stereo frame from the row.
void FilterPair(const float* row, const History& left, const History& right, float (&values)[2])
{
    const auto coefficient = [row](int32_t t) { return row[t]; };
    values[0] = LaneSum(coefficient, left.Oldest(), left.last);
    values[1] = LaneSum(coefficient, right.Oldest(), right.last);
}

// The table by offsets: row o holds table[o + j·U] for the taps j, the
// last tap first (the order the history is read in), for every offset the
// kernel asks for (below U + max(U, D)), when that stays
// small.
constexpr int64_t kLargestRows = 1 << 20;

int64_t RowsOf(const PolyphaseCoefficients& c)
{
    return static_cast<int64_t>(c.upFactor) + std::max(c.upFactor, c.downFactor);
}

bool HasRows(const PolyphaseCoefficients& c) { return RowsOf(c) * c.taps <= kLargestRows; }

} // namespace

void FillPolyphaseRows(const PolyphaseCoefficients& c, PolyphaseState& state)
{
    const auto rows = static_cast<int32_t>(RowsOf(c));
    if (!HasRows(c) || !state.rows.Alloc(rows * c.taps, PolyphaseState::category))
        return;
    const float* table = state.table.Data();
    const int64_t held = int64_t{c.tableSize} + PolyphaseState::kTableTail;
    for (int32_t o = 0; o < rows; ++o)
        for (int32_t j = 0; j < c.taps; ++j) {
            const int64_t at = o + int64_t{j} * c.upFactor;
            state.rows.Data()[o * c.taps + (c.taps - 1 - j)] = at < held ? table[at] : 0.0f;
        }
}

int64_t GreatestCommonDivisor(int64_t a, int64_t b)
{
    while (b != 0)
        a = std::exchange(b, a % b);
    return a;
}

int64_t LeastCommonMultiple(int64_t a, int64_t b)
{
    const int64_t divisor = GreatestCommonDivisor(a, b);
    return divisor == 0 ? 0 : a / divisor * b;
}

bool DesignPolyphaseFilter(PolyphaseCoefficients& coefficients, PolyphaseState& state, bool sixteenBit)
{
    const int64_t p = coefficients.sourceRate, q = coefficients.targetRate;
    const int64_t multiple = LeastCommonMultiple(p, q);
    if (p <= 0 || q <= 0 ||
        static_cast<int64_t>(coefficients.taps) * (multiple / p) > INT32_MAX - PolyphaseState::kTableTail)
        return false;
    coefficients.firstBlock = 1;
    coefficients.ratio = static_cast<double>(q) / static_cast<double>(p);
    coefficients.upFactor = static_cast<int32_t>(multiple / p);
    coefficients.downFactor = static_cast<int32_t>(multiple / q);
    coefficients.tableSize = coefficients.upFactor * coefficients.taps;
    state.outputBlock = static_cast<int32_t>(coefficients.ratio * state.inputBlock);
    FreePolyphaseBuffers(coefficients, state);
    if (!(sixteenBit ? AllocPolyphase16(coefficients, state) : AllocPolyphaseFloat(coefficients, state)))
        return false;
    const bool upsampling = p < q;
    coefficients.outputPhase = upsampling ? 0 : -coefficients.downFactor;
    const double cutOff = 1.0 / (upsampling ? coefficients.upFactor : coefficients.downFactor);
    FillTable(state.table.Data(), coefficients.tableSize, cutOff);
    FillPolyphaseRows(coefficients, state);
    coefficients.inputPhase = 0;
    state.historyLeftWrite = state.historyRightWrite = 0;
    return true;
}

namespace {

template <typename Sample>
bool AllocVariant(PolyphaseCoefficients& coefficients, PolyphaseState& state, AccountedArray<Sample>& output,
                  AccountedArray<Sample>& work, int32_t workSlack)
{
    constexpr int category = PolyphaseState::category;
    const int32_t history = 2 * state.inputBlock + 1000;
    const bool ok = output.Alloc(2 * state.outputBlock + 1000, category) &&
                    work.Alloc(2 * state.inputBlock + workSlack, category) &&
                    state.historyLeft.Alloc(history, category) && state.historyRight.Alloc(history, category) &&
                    state.table.Alloc(coefficients.tableSize + PolyphaseState::kTableTail, category);
    if (ok)
        coefficients.ratioCopy = coefficients.ratio;
    coefficients.allocatedTableSize = coefficients.tableSize;
    return ok;
}

} // namespace

bool AllocPolyphaseFloat(PolyphaseCoefficients& coefficients, PolyphaseState& state)
{
    return AllocVariant(coefficients, state, state.outputFloat, state.workFloat, 250);
}

bool AllocPolyphase16(PolyphaseCoefficients& coefficients, PolyphaseState& state)
{
    return AllocVariant(coefficients, state, state.output16, state.work16, 500);
}

void FreePolyphaseBuffers(PolyphaseCoefficients& coefficients, PolyphaseState& state)
{
    for (AccountedArray<float>* buffer :
         {&state.outputFloat, &state.workFloat, &state.historyLeft, &state.historyRight, &state.table, &state.rows})
        buffer->Free();
    state.output16.Free();
    state.work16.Free();
    coefficients.allocatedTableSize = 0;
}

void PolyphaseKernel(PolyphaseCoefficients& coefficients, PolyphaseState& state, const PolyphaseBlock& block)
{
    coefficients.outputCount = 0;
    const int32_t up = coefficients.upFactor, down = coefficients.downFactor;
    const int32_t taps = coefficients.taps;
    const float gain = static_cast<float>(up);
    const bool stereo = block.channels == 2;
    const float* table = state.table.Data();
    const float* rows = state.rows.Data();
    const int32_t rowCount = rows ? static_cast<int32_t>(state.rows.Count() / taps) : 0;
    History left{state.historyLeft.Data(), state.historyLeftWrite, taps};
    History right{state.historyRight.Data(), state.historyRightWrite, taps};
    auto emit = [&](int64_t phaseOffset) {
        // Clamped so that every read stays inside the table and its tail.
        const auto offset = static_cast<int32_t>(std::clamp<int64_t>(phaseOffset, 0, coefficients.tableSize));
        const int32_t at = coefficients.outputCount * block.channels;
        const float* row = rows && offset < rowCount ? rows + static_cast<ptrdiff_t>(offset) * taps : nullptr;
        float values[2] = {0, 0};
        if (stereo && row)
            FilterPair(row, left, right, values);
        else
            values[0] = left.Filter(table, row, offset, up);
        if (stereo && !row)
            values[1] = right.Filter(table, row, offset, up);
        if (!stereo)
            values[0] *= gain;
        for (int c = 0; c < block.channels; ++c) {
            if (block.outFloat)
                block.outFloat[at + c] = values[c];
            else
                block.out16[at + c] = Saturated16(values[c]);
        }
        ++coefficients.outputCount;
    };
    for (int32_t i = 0; i < block.frames && g_nRunFlag; ++i) {
        coefficients.inputPhase += up;
        for (int c = 0; c < block.channels; ++c) {
            const int32_t at = i * block.channels + c;
            const float sample = block.inFloat ? block.inFloat[at] : static_cast<float>(block.in16[at]);
            (c == 0 ? left : right).Push(stereo ? sample * gain : sample);
        }
        if (down < up) {
            while (coefficients.outputPhase < coefficients.inputPhase + up) {
                coefficients.outputPhase += down;
                emit(coefficients.outputPhase - coefficients.inputPhase);
            }
        } else if (coefficients.outputPhase + down - coefficients.inputPhase < up) {
            coefficients.outputPhase += down;
            emit(up + coefficients.outputPhase - coefficients.inputPhase);
        }
    }
}
