// WAVE files, PCM and compressed (ADPCM, mu-law, A-law, MPEG audio), with
// their extra chunks, opened as wave projects.
#include "LoaderSetting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return tev::fuzz::FuzzMediaFile("sound.wav", data, size, nullptr);
}
