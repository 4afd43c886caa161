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

struct MixerControlTable;
struct NSMControl;

// How the control reading picks the controls of strips.
constexpr int kSkinPairs = 0;       // a section's track 0 dresses the first strip of a pair, 1 the second
constexpr int kSkinChosenTrack = 1; // the section's track selects the strip
constexpr int kSkinFirstOnly = 2;   // sections of track 1 are left out
constexpr int kSkinSecondOnly = 3;  // sections of track 0 are left out

// Places and dresses the controls of a root's tree that the table names,
// and sets the root's own keys from [dialog].
void ReadMixerControlsFile(const char* path, NSMControl* root, const MixerControlTable* table, int mode);
void ReadMixerControlsText(std::string_view text, NSMControl* root, const MixerControlTable* table, int mode);
