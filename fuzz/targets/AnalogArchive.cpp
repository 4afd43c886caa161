// The analog channel archive: the whole file read and checked, the file
// test; an archive that reads is written again and must read the same.
#include "FuzzInput.h"

#include "tvcapture/AnalogChannelArchive.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("input.dat", data, size);
    IsAnalogChannelArchive(path);
    const std::optional<std::vector<ArchivedChannel>> channels = ReadAnalogChannelArchive(path);
    if (!channels)
        return 0;
    const std::string again = (tev::fuzz::Scratch() / "again.dat").string();
    if (!WriteAnalogChannelArchive(again, 1, *channels) || ReadAnalogChannelArchive(again) != channels ||
        !IsAnalogChannelArchive(again))
        std::abort();
    return 0;
}
