#include "online/UploadExport.h"

#include "core/Messages.h"
#include "core/UiSink.h"
#include "export/Export.h"
#include "export/ExportInterfaces.h"
#include "export/ExportParams.h"
#include "export/ModuleHost.h"
#include "model/Projekt.h"
#include "model/TimeFormats.h"
#include "shell/SaveSampleBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kWebMaxWidth = 768;

struct WebPreset {
    const char* name;
    int width, height;
};
// LD presets for up to 640 pixels, SD above; both sizes for 4:3 and 16:9.
constexpr WebPreset kWebPresets[] = {
    {"WebDVD_LD_4to3_25FPS.prs", 640, 480}, {"WebDVD_LD_16to9_25FPS.prs", 640, 360},
    {"WebDVD_LD_4to3_30FPS.prs", 640, 480}, {"WebDVD_LD_16to9_30FPS.prs", 640, 360},
    {"WebDVD_SD_4to3_25FPS.prs", 768, 576}, {"WebDVD_SD_16to9_25FPS.prs", 768, 432},
    {"WebDVD_SD_4to3_30FPS.prs", 768, 576}, {"WebDVD_SD_16to9_30FPS.prs", 768, 432},
};

struct ModuleReleaser {
    void operator()(IUnknown* module) const
    {
        if (module)
            module->Release();
    }
};
using ModulePointer = std::unique_ptr<IZQVideoExport, ModuleReleaser>;

// Sets one setting of the module; modules without the setting keep theirs.
void SetUploadSetting(IZQVideoExport* module, uint32_t setting, const SettingValue& value)
{
    IZQExportSettings* settings = nullptr;
    if (FAILED(module->QueryInterface(IID_IZQExportSettings, reinterpret_cast<void**>(&settings))))
        return;
    SettingValue changed = value;
    changed.sv_Size = sizeof changed;
    settings->DoWithSettings(&changed, setting | SETTING_OP_SET);
    settings->Release();
}

void SetUploadFrame(IZQVideoExport* module, int width, int height, double frameRate, double aspect)
{
    SettingValue value{};
    value.sv_Width = width & ~1;
    value.sv_Height = height & ~1;
    SetUploadSetting(module, SETTING_FRAME_SIZE, value);
    if (frameRate > 0) {
        value.sv_FrameRate = frameRate;
        SetUploadSetting(module, SETTING_FRAME_RATE, value);
    }
    if (aspect > 0) {
        value.sv_AspectRatio = aspect;
        SetUploadSetting(module, SETTING_ASPECT, value);
    }
}

double UploadFrameRate(ProjektInfo* arrangement)
{
    const double rate = arrangement ? GetProjektFrameRate(arrangement) : 0.0;
    return rate > 0 ? rate : 25.0;
}

// The module for the request's kind, set up for it.
ModulePointer CreateUploadModule(ProjektInfo* arrangement, const zqkeb::KebExportRequest& request)
{
    switch (request.kind) {
    case zqkeb::KEB_KIND_MP3: return ModulePointer(CreateMp3sExportModule());
    case zqkeb::KEB_KIND_WMA:
    case zqkeb::KEB_KIND_WMV: {
        ModulePointer module(CreateDefaultExportModule());
        if (module && request.kind == zqkeb::KEB_KIND_WMV) {
            const double aspect = request.maxWidth > 0 && request.maxHeight > 0
                                      ? static_cast<double>(request.maxWidth) / request.maxHeight
                                      : 4.0 / 3.0;
            SetUploadFrame(module.get(), request.maxWidth, request.maxHeight,
                           request.frameRate > 0 ? request.frameRate : UploadFrameRate(arrangement), aspect);
        }
        return module;
    }
    case zqkeb::KEB_KIND_MP4: {
        if (!IsMp4ExportAvailable())
            return nullptr;
        ModulePointer module(CreateMpeg4ExportModule());
        if (!module)
            return nullptr;
        const int sourceWidth = arrangement && arrangement->pi_Res[0] > 0 ? arrangement->pi_Res[0] : 720;
        const double aspect = arrangement ? GetProjektAspectRatio(arrangement) : 4.0 / 3.0;
        const double rate = UploadFrameRate(arrangement);
        std::string preset;
        int usedWidth = 0;
        const int wanted = request.maxWidth > 0 ? std::min(sourceWidth, request.maxWidth) : sourceWidth;
        if (SelectWebPreset(wanted, rate, aspect, &preset, &usedWidth) == E_INVALIDARG) {
            char text[512];
            std::snprintf(text, sizeof text, "%s", LoadResStringDefault(9083, "%s"));
            char shown[768];
            std::snprintf(shown, sizeof shown, text, SaveSampleBase.ProgName);
            ShowMessageText(shown, MB_OK | MB_ICONINFORMATION);
        }
        int width = 0, height = 0;
        WebPresetFrameSize(preset, &width, &height);
        SetUploadFrame(module.get(), width, height, rate, aspect);
        return module;
    }
    default: return nullptr;
    }
}

} // namespace

HRESULT SelectWebPreset(int width, double frameRate, double aspect, std::string* preset, int* usedWidth)
{
    const int used = std::min(width, kWebMaxWidth);
    const bool thirty = std::fabs(frameRate - 30.0) <= 0.033;
    const bool wide = std::fabs(aspect - 16.0 / 9.0) <= 0.000001;
    const size_t index = (used > 640 ? 4 : 0) + (thirty ? 2 : 0) + (wide ? 1 : 0);
    if (preset)
        *preset = kWebPresets[index].name;
    if (usedWidth)
        *usedWidth = used;
    return width > kWebMaxWidth ? E_INVALIDARG : S_OK;
}

bool WebPresetFrameSize(const std::string& preset, int* width, int* height)
{
    for (const WebPreset& known : kWebPresets)
        if (preset == known.name) {
            *width = known.width;
            *height = known.height;
            return true;
        }
    return false;
}

bool IsMp4ExportAvailable()
{
    ModulePointer module(CreateMpeg4ExportModule());
    return module != nullptr;
}

bool ExportForUpload(ProjektInfo* arrangement, const zqkeb::KebExportRequest& request, std::string* target,
                     int32_t start, int32_t length)
{
    if (request.size != sizeof request || !target || target->empty() || !arrangement)
        return false;
    ModulePointer module = CreateUploadModule(arrangement, request);
    if (!module)
        return false;
    FormatInfo info = MakeFormatInfo(256);
    if (FAILED(module->GetFormatInfo(&info, nullptr)) || !info.vsi_Extension[0])
        return false;
    std::string extension(info.vsi_Extension, strnlen(info.vsi_Extension, sizeof info.vsi_Extension));
    if (extension[0] != '.')
        extension.insert(0, 1, '.');
    const size_t slash = target->rfind('/');
    const size_t dot = target->rfind('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? target->substr(0, dot)
                                 : *target;
    ExportParams params;
    params.Clear();
    params.ep_pProject = arrangement;
    params.ep_pExporter = module.get();
    params.SetFileName((stem + extension).c_str());
    params.ep_ullFlags = JOB_CONFIGURED | JOB_NO_PREVIEW | JOB_SILENT;
    if (length > 0) {
        params.ep_lRangeMode = 2;
        params.ep_llRangeStart = start;
        params.ep_llRangeLength = length;
    }
    CExport exporter;
    if (FAILED(exporter.Export(&params)))
        return false;
    int32_t count = 0;
    char written[EXPORT_PATH_CHARS] = {};
    if (FAILED(exporter.GetOutputFileCount(&count)) || count < 1 ||
        FAILED(exporter.GetOutputFileName(0, written, sizeof written)))
        return false;
    *target = written;
    return true;
}

bool ReadKebFileToMemory(const std::string& path, zqkeb::KebItemData* data)
{
    // Only a regular file, read whole into one block of its length; a
    // failed read hands out nothing.
    data->data = nullptr;
    data->bytes = 0;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const uintmax_t length = std::filesystem::file_size(path, error);
    if (error || length > UINT32_MAX)
        return false;
    std::ifstream in(path, std::ios::binary);
    void* memory = in ? std::malloc(length ? length : 1) : nullptr;
    if (!memory)
        return false;
    if (!in.read(static_cast<char*>(memory), static_cast<std::streamsize>(length))) {
        std::free(memory);
        return false;
    }
    data->data = memory;
    data->bytes = static_cast<uint32_t>(length);
    return true;
}
