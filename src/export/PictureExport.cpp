#include "export/PictureExport.h"

#include "core/Rounding.h"
#include "core/StringTable.h"
#include "export/ExportOptions.h"
#include "export/ExportUtilities.h"
#include "model/ModelServices.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kLocked = 0x3D00000;
constexpr UINT IDS_ASPECT_NOTE = 7318;

bool IsBmpTarget(uint32_t target) { return target == PICTURE_TARGET_BMP || target == PICTURE_TARGET_SMALL_BMP; }
bool IsJpegTarget(uint32_t target) { return target == PICTURE_TARGET_JPEG || target == PICTURE_TARGET_SMALL_JPEG; }

} // namespace

IZQVideoExport* CreatePictureExport() { return new (std::nothrow) CPictureExport(); }

CPictureExport::CPictureExport() { ResetSettings(0); }

void* CPictureExport::FindInterface(REFIID iid)
{
    if (IsEqualIID(iid, IID_IZQStatus))
        return static_cast<IZQStatus*>(this);
    if (IsEqualIID(iid, IID_IZQExportSettings))
        return static_cast<IZQExportSettings*>(this);
    return nullptr;
}

void CPictureExport::ResetSettings(uint32_t mode)
{
    const uint32_t target = mode & 0xFF;
    std::memset(&m_settings, 0, sizeof m_settings);
    m_settings.pes_Version = 4;
    m_settings.pes_Width = 320;
    m_settings.pes_Height = 240;
    m_settings.pes_AspectRatio = 4.0 / 3.0;
    m_settings.pes_JpegQuality = -1;
    m_settings.pes_Mode = (mode & ~0xFFu) | (IsBmpTarget(target) ? PICTURE_TARGET_BMP : PICTURE_TARGET_JPEG);
    if (target == PICTURE_TARGET_SMALL_BMP || target == PICTURE_TARGET_SMALL_JPEG) {
        m_settings.pes_Width = 176;
        m_settings.pes_Height = 144;
        return;
    }
    if (ProjektInfo* project = HookCurrentProject()) {
        int32_t width = project->pi_Res[0], height = project->pi_Res[1];
        double aspect = project->pi_AspectRatio;
        FitFrameSizeToAspect(&width, &height, &aspect, 2);
        m_settings.pes_Width = width;
        m_settings.pes_Height = height;
        m_settings.pes_AspectRatio = aspect;
    }
}

double CPictureExport::CurrentAspect() const
{
    return m_settings.pes_Width > 0 && m_settings.pes_Height > 0
               ? static_cast<double>(m_settings.pes_Width) / m_settings.pes_Height
               : 4.0 / 3.0;
}

std::string CPictureExport::Description() const
{
    std::string text = IsBmpTarget(Target()) ? "Bitmap " : (IsJpegTarget(Target()) ? "JPG " : "");
    text += "Export\r\n" + std::to_string(m_settings.pes_Width) + "x" + std::to_string(m_settings.pes_Height) + " ";
    const double own = m_settings.pes_Height > 0 ? static_cast<double>(m_settings.pes_Width) / m_settings.pes_Height
                                                 : -1.0;
    if (!IsNearlyEqual(own, m_settings.pes_AspectRatio, 0.000001)) {
        const char* note = FindStringTableText(IDS_ASPECT_NOTE);
        text += "(" + FormatAspectRatioText(m_settings.pes_AspectRatio) + " " + (note ? note : "") + ")";
    }
    return text;
}

HRESULT CPictureExport::PrepareSettings(const void*, uint32_t, int32_t, uint32_t, FormatHeaderRef*) { return S_OK; }
HRESULT CPictureExport::SetAudioFormat(const WAVEFORMATEX*, uint32_t) { return S_OK; }

HRESULT CPictureExport::GetFormatInfo(FormatInfo* info, FormatHeaderRef*)
{
    if (!info)
        return S_OK;
    uint32_t mask = info->vsi_Mask ? info->vsi_Mask : VSI_DEFAULT_MASK;
    std::memset(info, 0, sizeof *info);
    info->vsi_Size = FORMAT_INFO_SIZE;
    uint32_t answered = 0;
    if (mask & VSI_KIND) {
        info->vsi_ExportKind = EXPORT_KIND_STILL;
        answered |= VSI_KIND;
        if (mask == VSI_KIND) {
            info->vsi_Mask = answered;
            return S_OK;
        }
    }
    if (mask & VSI_CAPS) {
        info->vsi_Caps = VSI_CAP_SINGLE_FRAME | VSI_CAP_NO_AUDIO;
        answered |= VSI_CAPS;
    }
    if (mask & VSI_RECT) {
        info->vsi_Rect = RECT{0, 0, m_settings.pes_Width, m_settings.pes_Height};
        answered |= VSI_RECT;
    }
    if (mask & VSI_ASPECT) {
        info->vsi_AspectRatio = CurrentAspect();
        answered |= VSI_ASPECT;
    }
    if (mask & VSI_FRAMERATE) {
        info->vsi_FrameRate = 25.0;
        answered |= VSI_FRAMERATE;
    }
    if (mask & VSI_FIELDORDER) {
        info->vsi_FieldOrder = 0;
        answered |= VSI_FIELDORDER;
    }
    if (mask & VSI_EXTENSION) {
        std::strcpy(info->vsi_Extension, IsBmpTarget(Target()) ? "bmp" : (IsJpegTarget(Target()) ? "jpg" : ""));
        answered |= VSI_EXTENSION;
    }
    if (mask & VSI_DESCRIPTION) {
        std::snprintf(info->vsi_Description, sizeof info->vsi_Description, "%s", Description().c_str());
        answered |= VSI_DESCRIPTION;
    }
    info->vsi_Mask = answered;
    return S_OK;
}

HRESULT CPictureExport::InitWriter(const char* path, const BITMAPINFOHEADER*, int64_t, const WAVEFORMATEX*,
                                   uint32_t flags)
{
    m_settings.pes_Mode = flags;
    if (!path || !*path)
        return E_FAIL;
    std::snprintf(m_path, sizeof m_path, "%s", path);
    return S_OK;
}

HRESULT CPictureExport::CloseWriter() { return S_OK; }

HRESULT CPictureExport::WriteVideoFrame(uint32_t, int64_t, const BITMAPINFOHEADER* frame, uint32_t* written, uint32_t)
{
    if (!frame)
        return E_FAIL;
    const BYTE* pixels = DibBits(frame);
    bool saved = false;
    const bool writes = IsBmpTarget(Target()) || IsJpegTarget(Target());
    if (IsBmpTarget(Target()))
        saved = SaveDibAsBmp(m_path, frame, pixels);
    else if (IsJpegTarget(Target()))
        saved = SaveDibAsJpeg(m_path, frame, pixels, m_settings.pes_JpegQuality);
    if (written)
        *written = saved ? static_cast<uint32_t>(PackedDibSize(frame)) : 0;
    // The picture is all this export makes: a picture that could not be
    // written is no export (a target that writes no file is not asked to).
    return saved || !writes ? S_OK : E_FAIL;
}

HRESULT CPictureExport::WriteAudioBuffer(uint32_t, int64_t, const void*, uint32_t, uint32_t*, uint32_t) { return S_OK; }
HRESULT CPictureExport::WriteProprietaryData(uint32_t, int64_t, const void*, uint32_t, uint32_t) { return E_FAIL; }
HRESULT CPictureExport::PreviewFile() { return E_FAIL; }

HRESULT CPictureExport::GetStatus(void* buffer, uint64_t* size, int32_t)
{
    if (!size)
        return E_POINTER;
    return CopyStatusBlob(m_settings, buffer, size);
}

HRESULT CPictureExport::SetStatus(const void* buffer, uint64_t size, uint32_t flags)
{
    if (flags & STATUS_FLAG_RESET) {
        ResetSettings(flags & 0xFF);
        return S_OK;
    }
    if (buffer && size == sizeof m_settings) {
        std::memcpy(&m_settings, buffer, sizeof m_settings);
        m_settings.pes_AspectRatio = CurrentAspect();
        return S_OK;
    }
    if (!buffer && (flags & 0xFF)) {
        ResetSettings(flags & 0xFF);
        return S_OK;
    }
    ResetSettings(0);
    return E_FAIL;
}

HRESULT CPictureExport::SetStatusContext(const StatusContext*) { return S_OK; }

HRESULT CPictureExport::DoWithSettings(SettingValue* value, uint32_t request)
{
    if (!value)
        return E_POINTER;
    const uint32_t setting = request & SETTING_MASK, operation = request & 0xFF;
    value->sv_Code = setting;
    switch (setting) {
    case SETTING_FRAME_SIZE: {
        const bool invalid = IsInvalidExportFrameSize(value->sv_Width, value->sv_Height, 4);
        if (operation == SETTING_OP_TEST)
            return invalid ? S_FALSE : S_OK;
        if (operation == SETTING_OP_GET) {
            value->sv_Width = m_settings.pes_Width;
            value->sv_Height = m_settings.pes_Height;
            return S_OK;
        }
        if (operation == SETTING_OP_SET) {
            if (invalid)
                return S_FALSE;
            m_settings.pes_Width = value->sv_Width;
            m_settings.pes_Height = value->sv_Height;
            m_settings.pes_AspectRatio = CurrentAspect();
            return S_OK;
        }
        return E_FAIL;
    }
    case SETTING_ASPECT: {
        const bool equal = IsNearlyEqual(value->sv_AspectRatio, CurrentAspect(), 0.000001);
        if (operation == SETTING_OP_TEST)
            return equal ? S_OK : S_FALSE;
        if (operation == SETTING_OP_GET) {
            value->sv_AspectRatio = m_settings.pes_AspectRatio;
            return S_OK;
        }
        if (operation == SETTING_OP_SET) {
            if (!equal)
                return S_FALSE;
            m_settings.pes_AspectRatio = value->sv_AspectRatio;
            return S_OK;
        }
        return E_FAIL;
    }
    case SETTING_OPTIONS:
        if (operation != SETTING_OP_TEST)
            return E_FAIL;
        value->sv_Locked = kLocked;
        return S_OK;
    default: return E_FAIL;
    }
}

HRESULT CPictureExport::ShowSettingsDialog(HWND, void*, uint32_t, uint32_t) { return E_FAIL; }
