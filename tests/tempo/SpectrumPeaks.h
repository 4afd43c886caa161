// What numpy hears in a stretched sample: its 16-bit values and the
// strongest partials of their spectrum.
#pragma once

#include "TestSupport.h"
#include "audio/VPointer.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<int16_t> Values(SampleInfo* sample, int64_t count)
{
    VPointer* reader = CreateVPointerForSample(sample, 0, VP_READ, __FILE__, __LINE__);
    std::vector<int16_t> v;
    for (int64_t i = 0; i < count; ++i)
        v.push_back(static_cast<int16_t>(ReadSampleAsFloat(reader)));
    FreeVPointer(reader, __FILE__, __LINE__);
    return v;
}

// The frequencies of the `count` strongest spectral peaks in [low, high)
// Hz over the middle half at 44.1 kHz, interpolated, lowest first.
inline std::vector<double> SpectrumPeaks(const std::vector<int16_t>& v, int count, double low, double high)
{
    const tev::test::TempDir dir;
    const std::string path = dir / "sound.raw";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(2 * v.size()));
    const char* script = R"(
import sys, numpy as np
x = np.fromfile(sys.argv[1], dtype=np.int16).astype(float)
m = x[len(x) // 4: 3 * len(x) // 4]
s = np.log(np.abs(np.fft.rfft(m * np.hanning(len(m)))) + 1e-9)
hz = 44100 / len(m)
lo, hi = max(int(float(sys.argv[3]) / hz), 1), int(float(sys.argv[4]) / hz)
peaks = [k for k in range(lo, hi) if s[k] > s[k - 1] and s[k] >= s[k + 1]]
peaks = sorted(sorted(peaks, key=lambda k: -s[k])[:int(sys.argv[2])])
for k in peaks:
    d = 0.5 * (s[k - 1] - s[k + 1]) / (s[k - 1] - 2 * s[k] + s[k + 1])
    print((k + d) * hz)
)";
    std::istringstream out(tev::test::RunCommand({tev::test::PythonInterpreter(), "-c", script, path,
                                                  std::to_string(count), std::to_string(low), std::to_string(high)})
                               .output);
    std::vector<double> found;
    for (double f; out >> f;)
        found.push_back(f);
    return found;
}
