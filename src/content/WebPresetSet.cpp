/*
 * Saves one state file per web preset by setting the MPEG-4 module to the preset's values and
 * reading its state back. The module is created once and serves each preset in turn; StateOf first
 * resets it to the web target, so nothing of the preset before carries over. An empty state stands
 * for failure throughout and turns the result false.
 */
#include "content/WebPresetSet.h"

#include "export/ExportHelpers.h"
#include "export/ExportInterfaces.h"
#include "export/ExportPresets.h"
#include "export/ModuleHost.h"
#include "export/WebPresets.h"
#include "import/ImportInterfaces.h"
#include "platform/com/Com.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The value comes by copy, so stamping its size leaves the caller's struct as it was.
bool SetSetting(IZQExportSettings* settings, uint32_t setting, SettingValue value)
{
    value.sv_Size = sizeof value;
    return SUCCEEDED(settings->DoWithSettings(&value, setting | SETTING_OP_SET));
}

// The module's state set to one preset's values, or empty when it refuses one.
std::vector<char> StateOf(IZQStatus* status, IZQExportSettings* settings, IZQBitrateInfoAndControl* rates,
                          const WebPreset& preset)
{
    (void)status->SetStatus(nullptr, 0, kWebPresetTarget | STATUS_FLAG_RESET);
    SettingValue frame{};
    frame.sv_Width = preset.width;
    frame.sv_Height = preset.height;
    SettingValue rate{};
    rate.sv_FrameRate = preset.frameRate;
    // Kilobits are counted as 1000 bits: 8000 kbps gives 8000000.
    const uint32_t bitRate = preset.videoKbps * 1000;
    constexpr uint32_t kVideoRate = 2;
    if (!SetSetting(settings, SETTING_FRAME_SIZE, frame) || !SetSetting(settings, SETTING_FRAME_RATE, rate) ||
        FAILED(rates->SetBitrate(&bitRate, kVideoRate)))
        return {};
    // The state is read in two calls: with a null buffer GetStatus gives the size, then it fills a
    // buffer of that size.
    uint64_t size = 0;
    if (FAILED(status->GetStatus(nullptr, &size, 0)) || size == 0)
        return {};
    std::vector<char> state(static_cast<size_t>(size));
    if (FAILED(status->GetStatus(state.data(), &size, 0)))
        return {};
    return state;
}

std::vector<char> PresetState(IZQVideoExport* module, const WebPreset& preset)
{
    IZQStatus* status = nullptr;
    IZQExportSettings* settings = nullptr;
    IZQBitrateInfoAndControl* rates = nullptr;
    std::vector<char> state;
    if (SUCCEEDED(module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status))) &&
        SUCCEEDED(module->QueryInterface(IID_IZQExportSettings, reinterpret_cast<void**>(&settings))) &&
        SUCCEEDED(module->QueryInterface(IID_IZQBitrateInfoAndControl, reinterpret_cast<void**>(&rates))))
        state = StateOf(status, settings, rates, preset);
    // Runs on success and failure alike, since an earlier query may have handed out an interface
    // before a later one failed.
    SafeRelease(status);
    SafeRelease(settings);
    SafeRelease(rates);
    return state;
}

} // namespace

bool WriteWebPresets(const std::string& defaultFolder, const std::string& moduleFolder)
{
    // The library folder is set just around the creation and put back to null, so later module
    // loads are not steered to it.
    SetModuleLibraryFolder(moduleFolder.c_str());
    IZQVideoExport* module = CreateMpeg4ExportModule();
    SetModuleLibraryFolder(nullptr);
    if (!module) {
        std::fprintf(stderr, "tev4content: no MPEG-4 module in %s, so no web presets\n", moduleFolder.c_str());
        return true;
    }
    FormatInfo info = MakeFormatInfo(VSI_KIND);
    bool written = SUCCEEDED(module->GetFormatInfo(&info, nullptr)) && info.vsi_ExportKind != 0;
    const fs::path folder = fs::path(defaultFolder) / "Presets" /
                            CExportPresets::GetPresetFolderName(info.vsi_ExportKind, kWebPresetTarget);
    std::error_code error;
    fs::create_directories(folder, error);
    for (const WebPreset& preset : kWebPresets) {
        // After a failure the module is not asked again: the state stays empty, which keeps
        // written false to the end.
        const std::vector<char> state = written ? PresetState(module, preset) : std::vector<char>{};
        std::ofstream file(folder / preset.file, std::ios::binary);
        written = !state.empty() && file.write(state.data(), static_cast<std::streamsize>(state.size())) &&
                  file.flush();
    }
    module->Release();
    return written;
}
