// Media files made by sox and ffmpeg for the reader tests, and their
// reference decodes by the same tools.
#pragma once

#include "tests/support/TestSupport.h"

#include "import/ImportInterfaces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace media {

inline bool Run(const std::vector<std::string>& argv)
{
    tev::test::CommandResult r = tev::test::RunCommand(argv);
    if (r.exitCode != 0)
        ADD_FAILURE() << argv[0] << " failed: " << r.output;
    return r.exitCode == 0;
}

// A tone of two sines (one per channel for stereo), 16-bit PCM WAVE. sox
// dithers to 16 bits from a seed of the clock unless told to repeat (-R),
// and a file that changes from run to run makes a test that fails now and then.
inline std::string MakeTone(const tev::test::TempDir& dir, const std::string& name, int rate, int channels,
                            double seconds)
{
    std::string path = dir / name;
    // clang-format off
    std::vector<std::string> argv = {"sox", "-R", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels),
                                     "-b", "16", path, "synth", std::to_string(seconds), "sine", "440"};
    // clang-format on
    if (channels > 1)
        argv.insert(argv.end(), {"sine", "1250"});
    argv.insert(argv.end(), {"vol", "0.7"});
    Run(argv);
    return path;
}

inline std::vector<int16_t> ReadRaw(const std::string& path)
{
    std::string bytes = tev::test::ReadFileText(path);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// ffmpeg's own decode of a file to interleaved 16-bit samples.
inline std::vector<int16_t> FfmpegDecode(const std::string& path)
{
    std::string raw = path + ".ffmpeg.raw";
    Run({"ffmpeg", "-v", "error", "-y", "-i", path, "-f", "s16le", "-acodec", "pcm_s16le", raw});
    return ReadRaw(raw);
}

// sox's own decode.
inline std::vector<int16_t> SoxDecode(const std::string& path)
{
    std::string raw = path + ".sox.raw";
    Run({"sox", path, "-t", "s16", "-e", "signed-integer", raw});
    return ReadRaw(raw);
}

// Reads frames frames from start in pieces of chunkFrames.
inline std::vector<int16_t> ReadFrames(IZQBasicAudioReader* reader, LONGLONG start, LONGLONG frames, int channels,
                                       LONGLONG chunkFrames)
{
    std::vector<int16_t> out(size_t(frames) * channels);
    for (LONGLONG at = 0; at < frames; at += chunkFrames) {
        LONGLONG n = std::min(chunkFrames, frames - at);
        EXPECT_EQ(reader->GetAudioBuffer(start + at, out.data() + at * channels, DWORD(n * channels * 2), nullptr),
                  S_OK);
    }
    return out;
}

inline int MaxDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t offsetInB = 0)
{
    int worst = 0;
    for (size_t i = 0; i < a.size() && i + offsetInB < b.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i + offsetInB])));
    return worst;
}

} // namespace media
