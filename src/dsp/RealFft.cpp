#include "dsp/RealFft.h"

#include "core/Logger.h"

#include <fftw3.h>

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <complex>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

namespace {

struct PlanPair {
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

// The plans of every length used so far, by order (log2 n), kept until the
// program ends.
class PlanTable {
public:
    ~PlanTable()
    {
        for (std::atomic<PlanPair*>& slot : m_plans)
            if (PlanPair* plans = slot.load()) {
                fftwf_destroy_plan(plans->forward);
                fftwf_destroy_plan(plans->inverse);
                delete plans;
            }
    }

    const PlanPair& For(int32_t n)
    {
        // Lengths are checked before; at() keeps an unchecked one from writing past the table.
        std::atomic<PlanPair*>& slot = m_plans.at(static_cast<size_t>(std::countr_zero(static_cast<uint32_t>(n))));
        if (PlanPair* plans = slot.load(std::memory_order_acquire))
            return *plans;
        // FFTW's planner is not thread-safe; the plans it makes are.
        std::lock_guard<std::mutex> lock(m_planning);
        if (PlanPair* plans = slot.load(std::memory_order_acquire))
            return *plans;
        float* scratch = fftwf_alloc_real(static_cast<size_t>(n) + 2);
        auto* bins = reinterpret_cast<fftwf_complex*>(scratch);
        auto* plans = new PlanPair;
        plans->forward = fftwf_plan_dft_r2c_1d(n, scratch, bins, FFTW_ESTIMATE | FFTW_UNALIGNED);
        plans->inverse = fftwf_plan_dft_c2r_1d(n, bins, scratch, FFTW_ESTIMATE | FFTW_UNALIGNED);
        fftwf_free(scratch);
        slot.store(plans, std::memory_order_release);
        return *plans;
    }

private:
    std::array<std::atomic<PlanPair*>, 20> m_plans{};
    std::mutex m_planning;
};

PlanTable& Plans()
{
    static PlanTable table;
    return table;
}

} // namespace

bool IsFftCallValid(std::span<const float> buffer, int32_t n, const char* caller)
{
    if (n < 2 || n > kMaxFftLength || !std::has_single_bit(static_cast<uint32_t>(n))) {
        TracePrintf("%s: ERROR FFT length %d is no power of two in 2..%d\n", caller, n, kMaxFftLength);
        return false;
    }
    if (buffer.size() < static_cast<size_t>(n) + 2) {
        TracePrintf("%s: ERROR buffer of %zu floats is too short for %d points\n", caller, buffer.size(), n);
        return false;
    }
    return true;
}

bool RealFftInPlace(std::span<float> buffer, int32_t n)
{
    if (!IsFftCallValid(buffer, n, "RealFftInPlace"))
        return false;
    fftwf_execute_dft_r2c(Plans().For(n).forward, buffer.data(), reinterpret_cast<fftwf_complex*>(buffer.data()));
    return true;
}

bool InverseRealFftInPlace(std::span<float> buffer, int32_t n)
{
    if (!IsFftCallValid(buffer, n, "InverseRealFftInPlace"))
        return false;
    fftwf_execute_dft_c2r(Plans().For(n).inverse, reinterpret_cast<fftwf_complex*>(buffer.data()), buffer.data());
    const float scale = 1.0f / static_cast<float>(n);
    for (int32_t i = 0; i < n; ++i)
        buffer[static_cast<size_t>(i)] *= scale;
    return true;
}

namespace {

// The product as the schoolbook formula gives it: what the operator gives
// for finite values, without its check for a NaN result and the library
// call behind it.
std::complex<float> Times(std::complex<float> a, std::complex<float> b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// In-place radix-2 FFT of m complex values (m a power of two), e^{-i...},
// with the m/2 twiddles of the full length.
void ComplexFft(std::complex<float>* x, int32_t m, const std::complex<float>* twiddles)
{
    for (int32_t i = 1, j = 0; i < m; ++i) {
        int32_t bit = m >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (int32_t len = 2; len <= m; len <<= 1) {
        const int32_t half = len / 2, stride = m / len;
        for (int32_t start = 0; start < m; start += len)
            for (int32_t k = 0; k < half; ++k) {
                std::complex<float>& a = x[start + k];
                std::complex<float>& b = x[start + k + half];
                const std::complex<float> t = Times(b, twiddles[k * stride]);
                b = a - t;
                a += t;
            }
    }
}

// e^{-2 pi i k / n} for k < count, by a recurrence in double precision.
std::vector<std::complex<float>> Twiddles(int32_t n, int32_t count)
{
    std::vector<std::complex<float>> table(static_cast<size_t>(std::max(count, 1)));
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / n);
    std::complex<double> w = 1.0;
    for (int32_t k = 0; k < count; ++k, w *= step)
        table[static_cast<size_t>(k)] = std::complex<float>(w);
    return table;
}

} // namespace

bool FastRealFft(std::span<float> buffer, int32_t n)
{
    if (!IsFftCallValid(buffer, n, "FastRealFft"))
        return false;
    // The n reals as n/2 complex values z_j = x_2j + i x_2j+1, in place;
    // their FFT Z splits into the spectra of the even and the odd samples.
    const int32_t m = n / 2;
    auto* z = reinterpret_cast<std::complex<float>*>(buffer.data());
    const std::vector<std::complex<float>> twiddles = Twiddles(n, m);
    // The half-length transform uses every second twiddle of the full one.
    std::vector<std::complex<float>> half(static_cast<size_t>(std::max(m / 2, 1)));
    for (int32_t k = 0; k < m / 2; ++k)
        half[static_cast<size_t>(k)] = twiddles[static_cast<size_t>(2 * k)];
    ComplexFft(z, m, half.data());
    const std::complex<float> z0 = z[0];
    for (int32_t k = 1; k <= m / 2; ++k) {
        const std::complex<float> a = z[k], b = std::conj(z[m - k]);
        const std::complex<float> even = 0.5f * (a + b), odd = Times({0, -0.5f}, a - b);
        const std::complex<float> evenMirror = std::conj(even), oddMirror = std::conj(odd);
        z[k] = even + Times(twiddles[static_cast<size_t>(k)], odd);
        if (k != m - k)
            z[m - k] = evenMirror - Times(std::conj(twiddles[static_cast<size_t>(k)]), oddMirror);
    }
    z[0] = {z0.real() + z0.imag(), 0.0f};
    z[m] = {z0.real() - z0.imag(), 0.0f};
    return true;
}

void SqrtInPlace(std::span<float> values)
{
    for (float& v : values)
        v = std::sqrt(v);
}
