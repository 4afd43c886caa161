// Ogg Vorbis files opened as wave projects, and their comments.
#include "LoaderSetting.h"

#include "import/OggComments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return tev::fuzz::FuzzMediaFile("sound.ogg", data, size, GetOggTitle);
}
