// Where the mixer finds its skin: the program's bitmap folder, and below it
// the folder of the skin the setting MixerSkin names.
#pragma once

#include <string>

// "bitmaps/" beside the program file (the name taken in any case); when
// there is none, "../bitmaps/" beside it. With a trailing '/'.
std::string GetMixerBitmapFolder();
// 1 when the skin is one folder name below the bitmap folder and that
// folder holds mixer.ini.
int MixerSkinExists(const char* skin);
// The folder of the skin files: the folder of the skin named by MixerSkin
// when that one exists, else the bitmap folder; with no skin named and no
// mixer.ini in the bitmap folder, the program's own skin "mixer" when it is
// there. With a trailing '/'.
std::string GetMixerSkinFolder(const char* skin);
