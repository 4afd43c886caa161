// Ogg Vorbis files opened as wave projects, their comments and beat-marker texts.
#include "LoaderSetting.h"

#include "import/OggComments.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input also stands for the text of a beat marker comment.
    const std::string markerText(reinterpret_cast<const char*>(data), size);
    (void)ApplyBeatMarkerStatusText(0, markerText.c_str());
    return tev::fuzz::FuzzMediaFile("sound.ogg", data, size, GetOggTitle);
}
