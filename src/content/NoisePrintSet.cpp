#include "content/NoisePrintSet.h"

#include "content/WaveWriting.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>

namespace {

constexpr double kFullScale = 32767;

// Gaussian values from the generator's raw output: the standard library's
// distributions may differ between builds, the engine's bits do not.
class Noise {
public:
    explicit Noise(uint64_t seed) : m_bits(seed) {}
    double Uniform() { return double(m_bits() >> 11) * 0x1.0p-53; }
    double Gauss()
    {
        const double u = 1.0 - Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2 * std::numbers::pi * Uniform());
    }

private:
    std::mt19937_64 m_bits;
};

// The mains and its harmonics, odd ones stronger, as a transformer hums,
// over a faint floor.
void Hum(std::vector<double>& out, Noise& noise, double mains)
{
    constexpr double kLevels[] = {1.0, 0.35, 0.6, 0.2, 0.35, 0.12, 0.2, 0.08};
    double phase[std::size(kLevels)];
    for (double& p : phase)
        p = 2 * std::numbers::pi * noise.Uniform();
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = double(n) / kNoisePrintRate;
        double v = 0.0005 * noise.Gauss();
        for (size_t k = 0; k < std::size(kLevels); ++k)
            v += 0.05 * kLevels[k] * std::sin(2 * std::numbers::pi * mains * double(k + 1) * t + phase[k]);
        out[n] = v;
    }
}

// Tape hiss: white noise tilted towards the highs.
void Hiss(std::vector<double>& out, Noise& noise)
{
    double last = 0;
    for (double& v : out) {
        const double w = noise.Gauss();
        v = 0.015 * (0.6 * w + 0.4 * (w - last));
        last = w;
    }
}

// A worn record: dense small ticks, each a short decaying pulse, over the
// surface's soft rush.
void Crackle(std::vector<double>& out, Noise& noise)
{
    constexpr double kTicksPerSecond = 400;
    constexpr double kTickDecay = 0.85; // per sample: a third of a millisecond
    double surface = 0, tick = 0;
    for (double& v : out) {
        surface = 0.7 * surface + 0.3 * noise.Gauss();
        if (noise.Uniform() < kTicksPerSecond / kNoisePrintRate)
            tick += (noise.Uniform() < 0.5 ? -1 : 1) * 0.04 * -std::log(1.0 - noise.Uniform());
        v = 0.006 * surface + tick;
        tick *= kTickDecay;
    }
}

// Wind on a microphone: low rumble, two low-pass stages over white noise,
// swelling slowly in gusts.
void Wind(std::vector<double>& out, Noise& noise)
{
    const double a = std::exp(-2 * std::numbers::pi * 150.0 / kNoisePrintRate);
    const double gustPhase = 2 * std::numbers::pi * noise.Uniform();
    double first = 0, second = 0;
    for (size_t n = 0; n < out.size(); ++n) {
        first = a * first + (1 - a) * noise.Gauss();
        second = a * second + (1 - a) * first;
        const double t = double(n) / kNoisePrintRate;
        out[n] = 1.2 * second * (1 + 0.25 * std::sin(2 * std::numbers::pi * 0.3 * t + gustPhase));
    }
}

} // namespace

std::vector<double> SynthesizeNoise(NoiseKind kind, uint64_t seed, int64_t frames)
{
    std::vector<double> out(size_t(std::max<int64_t>(frames, 0)));
    Noise noise(seed * 8 + uint64_t(kind));
    switch (kind) {
    case NoiseKind::Hum50: Hum(out, noise, 50); break;
    case NoiseKind::Hum60: Hum(out, noise, 60); break;
    case NoiseKind::Hiss: Hiss(out, noise); break;
    case NoiseKind::VinylCrackle: Crackle(out, noise); break;
    case NoiseKind::Wind: Wind(out, noise); break;
    }
    for (double& v : out)
        v = std::clamp(v, -1.0, 1.0) * kFullScale;
    return out;
}

bool WriteNoisePrints(ContentSession& session, const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    constexpr int64_t frames = int64_t(kNoisePrintRate) * kNoisePrintSeconds;
    for (const NoisePrintLook& print : kShippedNoisePrints) {
        const std::vector<double> values = SynthesizeNoise(print.kind, 1, frames);
        if (!WriteWaveFile(session, folder, std::string(print.name) + ".WAV", kNoisePrintRate, 1, frames,
                           [&values](int64_t n, int) { return values[size_t(n)]; }))
            return false;
    }
    return true;
}
