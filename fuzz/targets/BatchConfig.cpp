// Batch configuration files: the inputs and outputs of a ".bcf" file read
// into a batch (wildcards, disc-project movies, target patterns, forced
// properties, settings blobs), the batch written to a second file and that
// file read again. "$S" in the input stands for the scratch folder, where a
// few media files wait to be matched.
#include "FuzzInput.h"
#include "LoaderSetting.h"

#include "audio/SampleBase.h"
#include "export/BatchExporter.h"
#include "core/SettingsServices.h"

#include <cstring>

namespace {

bool ExportFolder(const char* key, const char*, char* out, int size)
{
    if (std::strcmp(key, "ExportDirectory") != 0)
        return false;
    std::snprintf(out, static_cast<size_t>(size), "%s", tev::fuzz::Scratch().c_str());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::SetUpLoading();
    GetSettingsServices().GetPathSetting = &ExportFolder;
    for (const char* name : {"a.avi", "b.AVI", "c.mpg", "movie.MVM", "disc.MFI"})
        (void)tev::fuzz::WriteScratchFile(name, "RIFF");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::string scratch = tev::fuzz::Scratch().string();
    for (size_t at = text.find("$S"); at != std::string::npos; at = text.find("$S", at + scratch.size()))
        text.replace(at, 2, scratch);
    const std::string path = tev::fuzz::WriteScratchFile("input.bcf", text);
    const std::string copy = (tev::fuzz::Scratch() / "copy.bcf").string();
    std::remove(copy.c_str());
    {
        CBatchExporter batch;
        (void)batch.ImportBatchFile(path.c_str());
        for (SBatchConfig& item : batch.Configs())
            (void)batch.FormatConfigLine(&item, true, true);
        if (batch.ExportBatchFile(copy.c_str()) != E_FAIL) {
            CBatchExporter again;
            (void)again.ImportBatchFile(copy.c_str());
        }
    }
    tev::fuzz::CloseAllProjects();
    return 0;
}
