// Side-car cache files: the directory read, every entry's objects listed
// and read, one object written and the folder cleaned up (compaction).
#include "FuzzInput.h"

#include "import/FileRelatedCache.h"

#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path folder = tev::fuzz::Scratch() / "cache";
    std::filesystem::create_directories(folder);
    tev::fuzz::WriteScratchFile("cache/ZQFileRelatedCache.ZQC2", data, size);
    std::ofstream(folder / "a.png") << "media";
    CFileRelatedCacheObject cache;
    std::string key;
    uint8_t buffer[64];
    for (bool more = cache.FindFirst(folder.c_str(), nullptr, &key); more; more = cache.FindNext(&key))
        for (DWORD id = 0; id < 4; ++id)
            if (cache.GetObjectSize(id) > 0)
                cache.ReadObject(id, buffer, sizeof buffer, 0);
    if (cache.Open((folder / "a.png").c_str(), nullptr))
        cache.WriteObject(1, buffer, 8, 0, 16);
    cache.CleanUpFolder(folder.c_str());
    return 0;
}
