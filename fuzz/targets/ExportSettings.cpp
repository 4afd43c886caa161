// Module settings from outside files: every key of an ini file (a batch
// configuration or an ini the encoder settings were kept in) decoded as a
// settings text, and each blob, like the whole input read as a preset file,
// applied to the DV module, which checks it before use.
#include "FuzzInput.h"

#include "export/DvExport.h"
#include "export/ExporterSettings.h"
#include "platform/profile/Profile.h"

#include <vector>

namespace {

void Apply(const void* blob, size_t size)
{
    IZQVideoExport* module = CreateDvExportModule();
    IZQStatus* status = nullptr;
    if (SUCCEEDED(module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status)))) {
        (void)status->SetStatus(blob, size, 0);
        status->Release();
    }
    module->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Apply(data, size);
    const std::string path = tev::fuzz::WriteScratchFile("input.bcf", data, size);
    static std::vector<char> sections(65536), keys(65536);
    GetPrivateProfileSectionNames(sections.data(), DWORD(sections.size()), path.c_str());
    for (const std::string& section : tev::fuzz::SplitNulList(sections.data(), sections.size())) {
        GetPrivateProfileString(section.c_str(), nullptr, "", keys.data(), DWORD(keys.size()), path.c_str());
        for (const std::string& key : tev::fuzz::SplitNulList(keys.data(), keys.size())) {
            int32_t length = 4096;
            if (VidXReadSettingsFromIni(path.c_str(), section.c_str(), key.c_str(), nullptr, &length) != S_OK)
                continue;
            std::vector<uint8_t> blob(static_cast<size_t>(length) + 1);
            if (VidXReadSettingsFromIni(path.c_str(), section.c_str(), key.c_str(), blob.data(), &length) == S_OK)
                Apply(blob.data(), static_cast<size_t>(length));
        }
    }
    return 0;
}
