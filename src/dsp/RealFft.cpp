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

// In-place radix-2 complex FFT of m points (a power of two), e^{-i...}.
void ComplexFft(std::complex<double>* x, int32_t m)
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
        const double angle = -2.0 * std::numbers::pi / len;
        for (int32_t k = 0; k < len / 2; ++k) {
            const std::complex<double> w = std::polar(1.0, angle * k);
            for (int32_t start = 0; start < m; start += len) {
                std::complex<double>& a = x[start + k];
                std::complex<double>& b = x[start + k + len / 2];
                const std::complex<double> t = b * w;
                b = a - t;
                a += t;
            }
        }
    }
}

} // namespace

bool FastRealFft(std::span<float> buffer, int32_t n)
{
    if (!IsFftCallValid(buffer, n, "FastRealFft"))
        return false;
    // The n reals as n/2 complex values z_j = x_2j + i x_2j+1; their FFT Z
    // splits into the spectrum of the even and of the odd samples.
    const int32_t m = n / 2;
    std::vector<std::complex<double>> z(static_cast<size_t>(m));
    for (int32_t j = 0; j < m; ++j)
        z[static_cast<size_t>(j)] = {buffer[static_cast<size_t>(2 * j)], buffer[static_cast<size_t>(2 * j + 1)]};
    ComplexFft(z.data(), m);
    for (int32_t k = 0; k <= m; ++k) {
        const std::complex<double> a = z[static_cast<size_t>(k % m)];
        const std::complex<double> b = std::conj(z[static_cast<size_t>((m - k) % m)]);
        const std::complex<double> even = 0.5 * (a + b);
        const std::complex<double> odd = std::complex<double>(0, -0.5) * (a - b);
        const std::complex<double> bin = even + std::polar(1.0, -std::numbers::pi * k / m) * odd;
        buffer[static_cast<size_t>(2 * k)] = static_cast<float>(bin.real());
        buffer[static_cast<size_t>(2 * k + 1)] = k == 0 || k == m ? 0.0f : static_cast<float>(bin.imag());
    }
    return true;
}

void SqrtInPlace(std::span<float> values)
{
    for (float& v : values)
        v = std::sqrt(v);
}
