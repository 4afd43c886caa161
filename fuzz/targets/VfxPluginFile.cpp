// Video plug-in files as the import reads them: a plug-in description in
// each of its three extensions, and the same bytes taken as a library whose
// dynamic symbols are searched for the entry point (read, never loaded).
#include "FuzzInput.h"

#include "video/VfxPluginDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VfxPluginDescription description;
    for (const char* name : {"plugin.VXX", "wave.M3D", "tiles.T3D"}) {
        const std::string path = tev::fuzz::WriteScratchFile(name, data, size);
        if (ReadVfxPluginDescription(path.c_str(), &description))
            (void)IsAcceptableVfxPlugin(description);
    }
    (void)IsEntryPointPluginImage(data, size);
    (void)IsEntryPointPluginLibrary(tev::fuzz::WriteScratchFile("plugin.so", data, size).c_str());
    return 0;
}
