// A click track at 120 BPM that sox makes: 20 ms of 1 kHz at the start of
// every half second, as interleaved 16-bit values.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

inline std::vector<int16_t> SoxClicks(const tev::test::TempDir& dir, int seconds, int channels)
{
    const std::string click = dir / "click.wav", beat = dir / "beat.wav", track = dir / "track.raw";
    auto sox = [](std::vector<std::string> args) {
        args.insert(args.begin(), "sox");
        EXPECT_EQ(tev::test::RunCommand(args).exitCode, 0);
    };
    sox({"-n", "-r", "44100", "-c", std::to_string(channels), "-b", "16", click, "synth", "0.02", "sine", "1000", "vol",
         "0.7", "fade", "q", "0.001", "0.02", "0.015"});
    sox({click, beat, "pad", "0", "0.48"});
    sox({beat, "-t", "raw", "-e", "signed", "-b", "16", track, "repeat", std::to_string(2 * seconds - 1)});
    std::ifstream in(track, std::ios::binary);
    std::vector<int16_t> v;
    for (int16_t x; in.read(reinterpret_cast<char*>(&x), sizeof x);)
        v.push_back(x);
    return v;
}
