// Sound content written as a 16-bit wave file by the program's own sample
// writer, from a function that gives each channel's value at each frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class ContentSession;

// value(frame, channel) in 16-bit steps, rounded and written as it is.
using WaveValue = std::function<double(int64_t frame, int channel)>;

// Writes `folder`/`name` (mono or stereo) and nothing else beside it; false
// when the file could not be made.
[[nodiscard]] bool WriteWaveFile(ContentSession& session, const std::string& folder, const std::string& name, int rate,
                                 int channels, int64_t frames, const WaveValue& value);
