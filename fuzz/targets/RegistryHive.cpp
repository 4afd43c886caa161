// Registry hive files: parsed, written back and parsed again; the second
// reading must give the same text.
#include "platform/registry/HiveFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tev::platform::RegistryNode root;
    tev::platform::ParseHive(std::string_view(reinterpret_cast<const char*>(data), size), root);
    const std::string text = tev::platform::SerializeHive(root);
    tev::platform::RegistryNode again;
    tev::platform::ParseHive(text, again);
    if (tev::platform::SerializeHive(again) != text)
        std::abort();
    return 0;
}
