// Playlists of the web stream reader (ASX and XML documents): parsed, their
// stream address searched and checked. Shortcut files are left out: their
// address is fetched from the network.
#include "FuzzInput.h"

#include "import/WebStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("list.asx", data, size);
    const std::string address = FindPlaylistAddress(path.c_str());
    if (!address.empty() && !IsAllowedStreamAddress(address))
        __builtin_trap(); // a playlist never hands out an address outside the protocols
    return 0;
}
