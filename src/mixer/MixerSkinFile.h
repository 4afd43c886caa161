// The skin file mixer.ini read for the layout settings: the [dialog]
// section's keys fill the layout record, and some sections' mere presence
// sets its option flags.
#pragma once

#include "mixer/MixerLayout.h"

#include <string_view>

// The layout reset to its defaults (with the remembered strip count), then
// set from the file; a file that is missing, empty or of 65535 bytes or more
// leaves the defaults.
void ReadMixerLayoutFile(const char* path, MixerLayout& layout, int32_t rememberedStripCount);
// The same from the file's text, over the layout as it stands.
void ReadMixerLayoutText(std::string_view text, MixerLayout& layout);
