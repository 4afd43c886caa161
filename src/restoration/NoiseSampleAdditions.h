// The noise sample additions: five denoiser settings kept beside a noise
// sample in "<name>.nsa", section "NoiseSampleAdditions", in the noise
// print folder.
#pragma once

#include <string>

class CAudioEffect;

// Writes the additions of the denoiser's noise sample from its current
// settings; nothing for a missing effect, another type or a denoiser
// without a noise sample name or with one that is not a plain file name. A
// failing write is ignored.
void WriteNoiseSampleAdditions(CAudioEffect* denoiser);
// Writes the denoiser's settings into the additions file at path.
void WriteNoiseSampleAdditionsFile(CAudioEffect& denoiser, const std::string& path);
// Sets the denoiser's settings from the additions file at path, each read
// as an integer (so only the integer part of a level survives); false and
// nothing changed when there is no such file.
bool ReadNoiseSampleAdditionsFile(CAudioEffect& denoiser, const std::string& path);
