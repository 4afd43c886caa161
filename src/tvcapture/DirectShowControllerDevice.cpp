// The controller's answers on what the device offers and who made its
// driver: wanted formats against the desktop or the pins' tables, the
// preview window, and the driver texts of the device's records.
#include "tvcapture/DirectShowController.h"

#include "platform/dshow/DeviceEnum.h"
#include "platform/user/Window.h"
#include "tvcapture/CapturePresets.h"

#include <cstdlib>

int CDirectShowController::IsFormatSupported(CaptureFormatQuery query)
{
    if (IsScreenCaptureDevice()) {
        RECT desktop{};
        GetWindowRect(GetDesktopWindow(), &desktop);
        return query.width <= desktop.right && query.height <= desktop.bottom ? 1 : 0;
    }
    FormatRequest request;
    request.rateNumerator = query.rateNumerator;
    request.rateDenominator = query.rateDenominator;
    request.width = query.width;
    request.height = query.height;
    request.subtype = query.subtype;
    request.pinKind = query.pinKind;
    request.out = query.out;
    // The tables match by rate, size and type alone, so a request with its
    // rectangles cleared finds what the full one finds.
    return FindMatchingFormat(request) || FindNearestFormat(request) ? 1 : 0;
}

void CDirectShowController::GetCaptureSize(RECT* size)
{
    if (!size)
        return;
    *size = RECT{0, 0, 0, 0};
    const CCapturePresetData* preset = IsScreenCaptureDevice() ? CurrentPresetData() : nullptr;
    if (preset && preset->width > 0 && preset->height > 0) {
        size->right = preset->width;
        size->bottom = preset->height;
        return;
    }
    VideoFormatRecord format{};
    GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
    size->right = format.info.bmiHeader.biWidth;
    size->bottom = std::abs(format.info.bmiHeader.biHeight);
}

HRESULT CDirectShowController::SetPreviewWindow(HWND window, const RECT* rect)
{
    if (!window || !rect)
        return E_FAIL;
    SetNotifyWindow(window);
    m_previewRect = *rect;
    return S_OK;
}

HRESULT CDirectShowController::SetPreviewRect(const RECT* rect)
{
    if (!rect)
        return E_POINTER;
    m_previewRect = *rect;
    return S_OK;
}

bool CDirectShowController::GetCaptureFrameInfo(int32_t* width, int32_t* height, double* frameRate) const
{
    if (!width || !height || !frameRate)
        return false;
    const VIDEOINFOHEADER2& info = m_currentFormat.info;
    *width = info.bmiHeader.biWidth;
    *height = info.bmiHeader.biHeight;
    *frameRate = info.AvgTimePerFrame ? 10'000'000.0 / double(info.AvgTimePerFrame) : 0.0;
    return true;
}

void CDirectShowController::ReadDriverInfo(const std::string& deviceInstancePath)
{
    m_deviceInstancePath = deviceInstancePath;
    const std::optional<std::string> driver = ReadDeviceClassValue(
        "SYSTEM\\CurrentControlSet\\Enum\\" + deviceInstancePath, "Driver");
    if (!driver)
        return;
    const std::string classKey = "SYSTEM\\CurrentControlSet\\Control\\Class\\" + *driver;
    if (!DeviceClassKeyExists(classKey))
        return;
    struct Part {
        const char* value;
        const char* after;
    };
    for (const Part part : {Part{"ProviderName", "\n"}, Part{"DriverDesc", "\n"}, Part{"DriverVersion", ", "},
                            Part{"DriverDate", "\n"}}) {
        std::string text = ReadDeviceClassValue(classKey, part.value).value_or("");
        if (text.size() >= 260)
            text.resize(259); // the driver's texts are read into 260 bytes
        m_driverText += text + part.after;
    }
    m_driverText += deviceInstancePath.substr(
        0, std::min(deviceInstancePath.size(), deviceInstancePath.find_last_of('\\')));
}
