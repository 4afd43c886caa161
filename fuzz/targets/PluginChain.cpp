// Plug-in chain streams: the input read into a chain of the installed
// plug-ins as a stored stream and as a project file's chunk (the stream,
// an object's records without the header, or the older stream), written
// out again, and a buffer run through what was built.
#include "FuzzInput.h"

#include "audio/FilterGraph.h"
#include "audio/PluginHost.h"

#include <vector>

namespace {

template <class Read>
void ReadAndRun(Read read)
{
    FilterGraph* chain = nullptr;
    InitializeGraf(&chain, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false);
    if (!chain)
        return;
    read(chain);
    (void)chain->WriteStream();
    std::vector<int16_t> buffer(2 * 64, 1000);
    AMProcessBuffer(buffer.data(), static_cast<int32_t>(buffer.size() * 2), chain);
    CloseGraf(&chain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureDxPluginHost();
    ReadAndRun([&](FilterGraph* chain) { (void)chain->ReadStream(data, size, 1); });
    ReadAndRun([&](FilterGraph* chain) { (void)chain->ReadChainChunk(data, size, nullptr, false); });
    ReadAndRun([&](FilterGraph* chain) { (void)chain->ReadChainChunk(data, size, nullptr, true); });
    return 0;
}
