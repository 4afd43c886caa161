// The web presets: MPEG-4 module presets of the WebDVD target for the
// online album and the web disc, low definition up to 640 pixels wide and
// standard definition above, each for 4:3 and 16:9 at 25 and 30 fps. The
// order is the choice's: SD after LD, 30 fps after 25, 16:9 after 4:3.
#pragma once

#include <cstdint>

struct WebPreset {
    const char* file;
    int32_t width, height;
    double frameRate;
    uint32_t videoKbps;
};

// The export target code the presets are filed and loaded under.
constexpr uint32_t kWebPresetTarget = 92;

// clang-format off
inline constexpr WebPreset kWebPresets[] = {
    {"WebDVD_LD_4to3_25FPS.prs", 640, 480, 25.0, 1200}, {"WebDVD_LD_16to9_25FPS.prs", 640, 360, 25.0, 1200},
    {"WebDVD_LD_4to3_30FPS.prs", 640, 480, 29.97, 1200}, {"WebDVD_LD_16to9_30FPS.prs", 640, 360, 29.97, 1200},
    {"WebDVD_SD_4to3_25FPS.prs", 768, 576, 25.0, 2000}, {"WebDVD_SD_16to9_25FPS.prs", 768, 432, 25.0, 2000},
    {"WebDVD_SD_4to3_30FPS.prs", 768, 576, 29.97, 2000}, {"WebDVD_SD_16to9_30FPS.prs", 768, 432, 29.97, 2000},
};
// clang-format on
