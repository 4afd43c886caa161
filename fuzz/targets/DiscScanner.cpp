// The explorer's video-disc scanner on a card or disc: the input lays out
// the medium, a path below its root on each line (a folder ends in "/"),
// then after "--profile--\n" the camera's profile file (every file named
// "MEDIAPRO.XML" holds it) and after "--clip--\n" the bytes of every clip
// and title set (".MTS", ".M2TS", ".VOB"). The folder is classified and
// listed as the explorer lists it, each item asked for its name, size, time
// and preview; AVCHD previews come through the thumbnail module.
#include "FuzzInput.h"
#include "ProgramSetting.h"

#include "explorer/library/VideoDiscScanner.h"
#include "gui/core/DIB.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

constexpr size_t kMostEntries = 48;
constexpr int kDeepest = 8;

const fs::path& Medium()
{
    static const fs::path root = tev::fuzz::Scratch() / "medium";
    return root;
}

bool IsClipOrTitleSet(const fs::path& file)
{
    const std::string extension = file.extension().string();
    for (const char* kind : {".MTS", ".M2TS", ".VOB"})
        if (strcasecmp(extension.c_str(), kind) == 0)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::StartProgram();
    // Kept mapped while the process lives: the scanner unloads the module
    // after each medium, and the fuzzer still reads the coverage counters
    // the module's instrumentation keeps.
    (void)dlopen(TEV_AVCHD_MODULE, RTLD_NOW | RTLD_NODELETE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto [layout, files] = tev::fuzz::SplitInput(data, size, "--profile--\n");
    const auto [profile, clip] = tev::fuzz::SplitInput(reinterpret_cast<const uint8_t*>(files.data()), files.size(),
                                                       "--clip--\n");
    std::error_code ec;
    fs::remove_all(Medium(), ec);
    fs::create_directories(Medium(), ec);
    tev::fuzz::LayOutListing(Medium(), layout, kMostEntries, kDeepest,
                             [profile = profile, clip = clip](const fs::path& file) {
                                 return strcasecmp(file.filename().c_str(), "MEDIAPRO.XML") == 0 ? profile
                                        : IsClipOrTitleSet(file)                                 ? clip
                                                                                                 : std::string_view();
                             });

    std::string folder;
    (void)ClassifyVideoFolder(Medium().string(), folder);
    CExplorerV3DVDScanner scanner(Medium().string(), TEV_AVCHD_MODULE);
    for (std::unique_ptr<IScannerResult> item(scanner.GetFirst()); item; item.reset(scanner.GetNext())) {
        (void)item->GetName();
        auto* file = dynamic_cast<IFileResultBase*>(item.get());
        uint64_t bytes = 0;
        FILETIME time{};
        std::string volume;
        if (file) {
            (void)file->GetSize(bytes);
            (void)file->GetTime(&time);
            (void)file->GetVolumeName(volume);
        }
        delete item->GetThumbnail();
    }
    return 0;
}
