// What ffprobe reads of one stream of a file, its frames counted: codec,
// picture size, sound rate and channels, as field -> value.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace tev::test {

inline std::map<std::string, std::string> ProbeStream(const std::string& path, const char* stream)
{
    const auto r = RunCommand({"ffprobe", "-v", "error", "-count_frames", "-select_streams", stream, "-show_entries",
                               "stream=codec_name,width,height,sample_rate,nb_read_frames,channels,bit_rate", "-of",
                               "default=nw=1", path});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::map<std::string, std::string> values;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
        if (const size_t equals = line.find('='); equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    return values;
}

} // namespace tev::test
