// A stereo AAC sound made by ffmpeg (440 Hz on the left, 660 Hz on the
// right, 44.1 kHz, in the container the file name's extension names), and
// the comparison of a wave decoded from it with ffmpeg's own decode.
#pragma once

#include "TestSupport.h"

#include <cstdio>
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

// Whether the wave holds ffmpeg's own decode of the clip's stereo sound
// exactly once the encoders' start delays are lined up, and all of it but
// at most 4096 frames: empty when so, else what differed. The reference
// decode goes to `raw`.
inline std::string DifferenceFromDecodersOwn(const std::string& wave, const std::string& clip, const std::string& raw)
{
    if (RunCommand({"ffmpeg", "-v", "error", "-y", "-i", clip, "-f", "s16le", raw}).exitCode != 0)
        return "ffmpeg could not decode " + clip;
    const CommandResult result = RunPythonScript("import/aligned_pcm.py", {wave, raw, "2"});
    int shift = 0, frames = 0, reference = 0, difference = -1;
    if (result.exitCode != 0 || std::sscanf(result.output.c_str(), "shift=%d frames=%d reference=%d maxdiff=%d", &shift,
                                            &frames, &reference, &difference) != 4)
        return result.output;
    if (difference != 0 || frames < reference - 4096)
        return result.output;
    return {};
}

} // namespace tev::test
