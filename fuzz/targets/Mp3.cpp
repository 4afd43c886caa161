// MP3 files opened as wave projects, and their ID3 tags (both versions).
#include "FuzzInput.h"
#include "LoaderSetting.h"

#include "import/ID3Tags.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tev::fuzz::FuzzMediaFile("sound.mp3", data, size, GetID3Title);
    ID3V1Texts texts;
    (void)ReadID3V1Tag((tev::fuzz::Scratch() / "sound.mp3").c_str(), &texts);
    std::free(GetID3Album((tev::fuzz::Scratch() / "sound.mp3").c_str()));
    return 0;
}
