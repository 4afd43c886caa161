// Plug-in chain streams: the input read into a chain of the installed
// plug-ins, written out again, and a buffer run through what was built.
#include "FuzzInput.h"

#include "audio/FilterGraph.h"
#include "audio/PluginHost.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureDxPluginHost();
    FilterGraph* chain = nullptr;
    InitializeGraf(&chain, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false);
    if (!chain)
        return 0;
    (void)chain->ReadStream(data, size, 1);
    (void)chain->WriteStream();
    std::vector<int16_t> buffer(2 * 64, 1000);
    AMProcessBuffer(buffer.data(), static_cast<int32_t>(buffer.size() * 2), chain);
    CloseGraf(&chain);
    return 0;
}
