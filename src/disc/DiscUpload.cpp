#include "disc/DiscUpload.h"

#include "shell/ExternalProgramLinks.h"
#include "shell/OnlineServices.h"

#include <filesystem>
#include <memory>

namespace {

constexpr uint32_t kUploadRunFlags = 0x300000;

} // namespace

extern "C" int CBUploadFiles(uint32_t count, const TUploadEntry* entries)
{
    if (!count || !entries)
        return 1;
    OnlineServices& online = GetOnlineServices();
    std::unique_ptr<IAlbumBridge> bridge = online.CreateAlbumBridge ? online.CreateAlbumBridge(0) : nullptr;
    if (!bridge || !bridge->IsComponentLoaded())
        return 1;
    for (uint32_t i = 0; i < count && entries[i].path && *entries[i].path; ++i) {
        // Only files: a folder or a device named by the module stays here.
        std::error_code ec;
        if (std::filesystem::is_regular_file(entries[i].path, ec))
            bridge->AddFile(entries[i].path, static_cast<int>(entries[i].first), 0);
    }
    bridge->Run(kUploadRunFlags);
    return 0;
}
