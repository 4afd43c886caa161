// Standard MIDI Files: every track read to its end, in steps and whole,
// and every meta type's search run, over a file the reader must keep within.
#include "FuzzInput.h"

#include "music/SmfFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("song.mid", data, size);
    SmfFile* file = nullptr;
    int format = 0;
    const int tracks = SmfOpen(&file, path.c_str(), &format, 'r');
    if (tracks < 0)
        return 0;
    SmfEvent events[64];
    for (int track = 0; track < tracks; ++track) {
        while (SmfReadEvents(file, track, events, 64) > 0) {}
        for (const uint8_t type : {uint8_t(0x01), uint8_t(0x03), kSmfMetaTempo, uint8_t(0x58)}) {
            const char* text = nullptr;
            int length = 0;
            for (int found = 0; found < 1000 && SmfReadMeta(file, track, type, &text, &length) >= 0; ++found) {}
        }
    }
    // The whole-track read, from the start again.
    SmfRewind(file);
    for (int track = 0; track < tracks; ++track)
        (void)SmfReadTrack(file, track);
    SmfClose(&file);
    return 0;
}
