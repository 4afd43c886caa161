// The mixer's skin file mixer.ini, read for the layout settings.
#include "FuzzInput.h"

#include "mixer/MixerLayout.h"
#include "mixer/MixerSkinFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::Scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("mixer.ini", data, size);
    MixerLayout layout;
    ReadMixerLayoutFile(path.c_str(), layout, 4);
    return 0;
}
