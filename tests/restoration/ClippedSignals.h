// The declipper's test signals: clipped_signals.py makes a sweep or a
// music-like stereo signal, clips it with numpy and judges a repair.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace declip_test {

inline std::vector<float> ReadFloats(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<float> v;
    float x;
    while (file.read(reinterpret_cast<char*>(&x), sizeof x))
        v.push_back(x);
    return v;
}

// Hands the signal of `kind` clipped at `db` (interleaved stereo in 16-bit
// units) to `repair` and expects the RMS error of what comes back against
// the original to be at most half that of the clipped signal.
inline void ExpectRepairHalvesTheError(const char* kind, const char* db,
                                       const std::function<std::vector<float>(const std::vector<float>&)>& repair)
{
    tev::test::TempDir temp;
    const std::string original = temp / "original.f32", clipped = temp / "clipped.f32", repaired = temp / "out.f32";
    auto made = tev::test::RunPythonScript("restoration/clipped_signals.py", {"make", kind, db, original, clipped});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const auto out = repair(ReadFloats(clipped));
    std::ofstream(repaired, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size() * sizeof(float)));
    auto judged = tev::test::RunPythonScript("restoration/clipped_signals.py", {"judge", original, clipped, repaired});
    ASSERT_EQ(judged.exitCode, 0) << judged.output;
    double clippedError = 0, repairedError = 0;
    std::istringstream(judged.output) >> clippedError >> repairedError;
    EXPECT_GT(clippedError, 100);
    EXPECT_LE(repairedError, 0.5 * clippedError) << clippedError;
}

} // namespace declip_test
