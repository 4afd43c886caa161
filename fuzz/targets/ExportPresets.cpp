// Export presets and settings texts as each built-in export module (DV,
// wave, MPEG multiplex, pictures) meets them: the input holds a user preset,
// then after "--translation--\n" the translation.ini of the module's preset
// folder. The folder is listed with its names, every preset applied (the
// module reset when it refuses one) and the module's state and format read
// back, as the export dialog does; the preset is also decoded as a settings
// text of a batch file and applied.
#include "FuzzInput.h"

#include "export/DvExport.h"
#include "export/ExportPresets.h"
#include "export/ExporterSettings.h"
#include "export/MpegMuxExport.h"
#include "export/PictureExport.h"
#include "export/WavExport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

IZQStatus* StatusOf(IZQVideoExport* module)
{
    IZQStatus* status = nullptr;
    return SUCCEEDED(module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status))) ? status : nullptr;
}

// The module's state as the dialog keeps it, and its format.
void ReadBack(IZQVideoExport* module)
{
    if (IZQStatus* status = StatusOf(module)) {
        uint64_t size = 0;
        if (SUCCEEDED(status->GetStatus(nullptr, &size, 0)) && size <= PRESET_MAX_FILE_BYTES) {
            std::vector<uint8_t> blob(size);
            (void)status->GetStatus(blob.data(), &size, 0);
        }
        status->Release();
    }
    FormatInfo info{};
    (void)module->GetFormatInfo(&info, nullptr);
}

void ApplyText(IZQVideoExport* module, const std::string& text)
{
    int32_t size = 4096;
    std::vector<uint8_t> blob(static_cast<size_t>(size));
    if (VidXDecodeSettingsText(text.c_str(), blob.data(), &size) != S_OK)
        return;
    if (IZQStatus* status = StatusOf(module)) {
        (void)status->SetStatus(blob.data(), static_cast<uint64_t>(size), 0);
        status->Release();
    }
    ReadBack(module);
}

void ApplyPresets(IZQVideoExport* module, std::string_view preset, std::string_view translation)
{
    FormatInfo info{};
    if (FAILED(module->GetFormatInfo(&info, nullptr)))
        return;
    CExportPresets presets;
    if (presets.Init(info.vsi_ExportKind, 0, PRESET_INIT_NO_LIST) != S_OK || presets.GetFolder().empty())
        return;
    const std::string folder = presets.GetFolder();
    const std::string presetPath = folder + "fuzz.pru", translationPath = folder + "translation.ini";
    tev::fuzz::WriteFileBytes(presetPath, preset);
    tev::fuzz::WriteFileBytes(translationPath, translation);
    if (presets.Init(info.vsi_ExportKind, 0, 0) == S_OK)
        for (int i = 0; i < presets.GetCount(); ++i) {
            std::string name;
            (void)presets.GetPresetName(i, &name, 0);
            (void)presets.ApplyPreset(i, module, PRESET_LOAD_RESET_ON_FAILURE);
            ReadBack(module);
        }
    std::remove(presetPath.c_str());
    std::remove(translationPath.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::Scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto [preset, translation] = tev::fuzz::SplitInput(data, size, "--translation--\n");
    for (IZQVideoExport* (*create)() :
         {CreateDvExportModule, CreateWavExportModule, CreateMPEGMuxExport, CreatePictureExport}) {
        IZQVideoExport* module = create();
        if (!module)
            continue;
        ApplyPresets(module, preset, translation);
        ApplyText(module, std::string(preset));
        module->Release();
    }
    return 0;
}
