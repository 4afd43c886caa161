// A stereo AAC sound made by ffmpeg: 440 Hz on the left, 660 Hz on the
// right, 44.1 kHz, in the container the file name's extension names.
#pragma once

#include "TestSupport.h"

#include <string>

namespace tev::test {

// True when ffmpeg wrote the file.
inline bool MakeTwoToneAac(const std::string& path, int seconds = 3)
{
    const std::string length = std::to_string(seconds);
    return RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                       "sine=frequency=440:sample_rate=44100:duration=" + length, "-f", "lavfi", "-i",
                       "sine=frequency=660:sample_rate=44100:duration=" + length, "-filter_complex",
                       "[0:a][1:a]amerge=inputs=2", "-c:a", "aac", "-b:a", "128k", path})
               .exitCode == 0;
}

} // namespace tev::test
