// The clips a DV playout sends while nothing is queued: one frame of a
// calm dark picture with silence, as DV AVI files for 625/50
// ("default.avi") and 525/60 ("defNTSC.avi") in the default-files folder.
#pragma once

#include <string>

constexpr const char* kDvDefaultClipPal = "default.avi";
constexpr const char* kDvDefaultClipNtsc = "defNTSC.avi";

[[nodiscard]] bool WriteDvDefaultClips(const std::string& folder);
