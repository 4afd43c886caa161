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

namespace {

// The loops that carry the transforms' arithmetic, also built for AVX2 and
// AVX-512 and picked by the loader. Nothing is fused into a multiply-add,
// so every build gives the same bits. Not under ThreadSanitizer, whose
// runtime is not set up yet when the loader runs the clones' resolver.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) && !defined(__SANITIZE_THREAD__)
#define TEV_FFT_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TEV_FFT_CLONES
#endif

TEV_FFT_CLONES void Scale(float* __restrict values, int32_t count, float factor)
{
    for (int32_t i = 0; i < count; ++i)
        values[i] *= factor;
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
    Scale(buffer.data(), n, 1.0f / static_cast<float>(n));
    return true;
}

namespace {

using Complex = std::complex<float>;

// The product as the schoolbook formula gives it: what the operator gives
// for finite values, without its check for a NaN result and the library
// call behind it.
Complex Times(Complex a, Complex b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// The twiddles of the library-free transform of one length n, made once:
// e^{-2 pi i k / n} for k < n/2 by a recurrence in double precision, and
// for each pass of the half-length complex transform its own twiddles in a
// row (every second one of the full set, at the pass's stride), the pass
// of butterfly span `len` at `len/2 - 1`.
struct FastTwiddles {
    std::vector<Complex> full;
    std::vector<Complex> passes;

    explicit FastTwiddles(int32_t n) : full(static_cast<size_t>(n / 2)), passes(static_cast<size_t>(n / 2))
    {
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / n);
        std::complex<double> w = 1.0;
        for (Complex& t : full) {
            t = Complex(w);
            w *= step;
        }
        const int32_t m = n / 2;
        for (int32_t len = 2; len <= m; len <<= 1)
            for (int32_t k = 0; k < len / 2; ++k)
                passes[static_cast<size_t>(len / 2 - 1 + k)] = full[static_cast<size_t>(2 * k * (m / len))];
    }
};

// The twiddles of every length used so far, by order, kept until the
// program ends. A thread that finds none makes them; when two race, the
// first to publish wins and the other's copy, the same values, goes.
class FastTwiddleTable {
public:
    ~FastTwiddleTable()
    {
        for (std::atomic<FastTwiddles*>& slot : m_twiddles)
            delete slot.load();
    }

    const FastTwiddles& For(int32_t n)
    {
        std::atomic<FastTwiddles*>& slot = m_twiddles.at(
            static_cast<size_t>(std::countr_zero(static_cast<uint32_t>(n))));
        FastTwiddles* twiddles = slot.load(std::memory_order_acquire);
        if (twiddles)
            return *twiddles;
        auto* made = new FastTwiddles(n);
        if (slot.compare_exchange_strong(twiddles, made, std::memory_order_acq_rel))
            return *made;
        delete made;
        return *twiddles;
    }

private:
    std::array<std::atomic<FastTwiddles*>, 20> m_twiddles{};
};

FastTwiddleTable g_fastTwiddles;

// One pass of radix-2 butterflies of span 2 * half over m complex values,
// with the pass's own twiddles in a row.
TEV_FFT_CLONES void ButterflyPass(Complex* __restrict x, int32_t m, int32_t half, const Complex* __restrict twiddles)
{
    const int32_t len = 2 * half;
    // Short spans run along the starts, so that the inner loop is long.
    if (half < 4) {
        for (int32_t k = 0; k < half; ++k) {
            const Complex w = twiddles[k];
            for (int32_t start = 0; start < m; start += len) {
                Complex& a = x[start + k];
                Complex& b = x[start + k + half];
                const Complex t = Times(b, w);
                b = a - t;
                a += t;
            }
        }
        return;
    }
    for (int32_t start = 0; start < m; start += len) {
        Complex* __restrict a = x + start;
        Complex* __restrict b = x + start + half;
        for (int32_t k = 0; k < half; ++k) {
            const Complex t = Times(b[k], twiddles[k]);
            b[k] = a[k] - t;
            a[k] += t;
        }
    }
}

// In-place radix-2 FFT of m complex values (m a power of two), e^{-i...}.
void ComplexFft(Complex* x, int32_t m, const FastTwiddles& twiddles)
{
    for (int32_t i = 1, j = 0; i < m; ++i) {
        int32_t bit = m >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (int32_t half = 1; half < m; half <<= 1)
        ButterflyPass(x, m, half, twiddles.passes.data() + half - 1);
}

} // namespace

bool FastRealFft(std::span<float> buffer, int32_t n)
{
    if (!IsFftCallValid(buffer, n, "FastRealFft"))
        return false;
    // The n reals as n/2 complex values z_j = x_2j + i x_2j+1, in place;
    // their FFT Z splits into the spectra of the even and the odd samples.
    const int32_t m = n / 2;
    auto* z = reinterpret_cast<Complex*>(buffer.data());
    const FastTwiddles& twiddles = g_fastTwiddles.For(n);
    ComplexFft(z, m, twiddles);
    const Complex z0 = z[0];
    for (int32_t k = 1; k <= m / 2; ++k) {
        const Complex w = twiddles.full[static_cast<size_t>(k)];
        const Complex a = z[k], b = std::conj(z[m - k]);
        const Complex even = 0.5f * (a + b), odd = Times({0, -0.5f}, a - b);
        const Complex evenMirror = std::conj(even), oddMirror = std::conj(odd);
        z[k] = even + Times(w, odd);
        if (k != m - k)
            z[m - k] = evenMirror - Times(std::conj(w), oddMirror);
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
