// What the capture dialog asks of the controller of the device it opened:
// opening and closing by moniker, the preview graph, the description and
// data rate of a preset, stepping the video input and the settings dialogs
// the device offers.
#include "tvcapture/DirectShowController.h"

#include "platform/dshow/PropertyFrame.h"
#include "tvcapture/CapturePresets.h"
#include "tvcapture/DShowHelpers.h"
#include "video/VideoModeInterfaces.h"

#include <cstdio>
#include <cstring>

namespace {

// ShowPropertyPage's kind (and ShowDeviceDialog's flag) for the encoder's pages.
constexpr int kEncoderSettingsPages = 0x40;

// Bytes per second of a preset: JPEG frames at about two bits a pixel, the
// MPEG presets at their disc rates; the sound as 16-bit stereo PCM beside.
uint32_t EstimatePresetDataRate(const CCapturePresetData& preset)
{
    const double sound = preset.sampleRate > 0 ? preset.sampleRate * 4.0 : 0.0;
    if (preset.type == PRESET_TYPE_ZQV && preset.width > 0 && preset.height > 0 && preset.frameRate > 0)
        return uint32_t(preset.width * double(preset.height) / 4.0 * preset.frameRate + sound);
    switch (preset.Number()) {
    case PRESET_MPEG_DVD: return 1'000'000 + 28'000;
    case PRESET_MPEG_SVCD: return 312'500 + 28'000;
    case PRESET_MPEG_VCD: return 143'750 + 28'000;
    default: return 0;
    }
}

// Whether the object names property pages.
bool HasPropertyPages(IUnknown* object)
{
    ISpecifyPropertyPages* specify = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))) ||
        !specify)
        return false;
    CAUUID pages{};
    const bool named = SUCCEEDED(specify->GetPages(&pages)) && pages.cElems > 0;
    CoTaskMemFree(pages.pElems);
    specify->Release();
    return named;
}

} // namespace

HRESULT CDirectShowController::Init(const CaptureDeviceOpenInfo* info)
{
    if (!info || !info->moniker)
        return E_POINTER;
    ZQVideoDevice device{};
    device.size = kVideoDeviceRecordSize;
    std::strncpy(device.name, GetMonikerFriendlyName(info->moniker).c_str(), sizeof device.name - 1);
    device.kind = info->flags;
    device.moniker = HoldDeviceMoniker(info->moniker);
    const HRESULT hr = SetVideoDevice(&device);
    ReleaseDeviceMoniker(device.moniker);
    if (SUCCEEDED(hr)) {
        m_driverText.clear();
        ReadDriverInfo(GetCaptureDeviceInstance(info->moniker));
    }
    return hr;
}

void CDirectShowController::Close()
{
    StopGraph();
    StopPreview();
    RemoveAndReleaseFilter(m_graph, m_dvDecoder);
    ReleaseDeviceGraph();
}

HRESULT CDirectShowController::StartPreview(uint32_t recordFlags)
{
    const HRESULT hr = SetupPreview(recordFlags & PREVIEW_WITH_AUDIO, 0);
    if (SUCCEEDED(hr))
        m_lastGoodPreset = m_currentPreset;
    return hr;
}

HRESULT CDirectShowController::GetLastGoodPreset(int32_t* index) const
{
    if (!index)
        return E_POINTER;
    *index = m_lastGoodPreset;
    return m_lastGoodPreset >= 0 ? S_OK : E_FAIL;
}

HRESULT CDirectShowController::GetPresetInfo(CapturePresetDescription* description)
{
    if (!description)
        return E_POINTER;
    if (description->size != kPresetDescriptionSize)
        return E_INVALIDARG;
    const int32_t index = description->index < 0 ? m_currentPreset : description->index;
    if (index < 0 || index >= int32_t(m_presets.size()))
        return E_FAIL;
    const CCapturePresetData& preset = m_presets[size_t(index)];
    description->aspectRatio = preset.width > 0 && preset.height > 0 ? double(preset.width) / preset.height : 0.0;
    description->dataRate = EstimatePresetDataRate(preset);
    char text[sizeof description->description];
    int length = std::snprintf(text, sizeof text, "%s", preset.name.c_str());
    if (preset.width > 0 && preset.height > 0 && preset.frameRate > 0)
        length += std::snprintf(text + length, sizeof text - size_t(length), "\r\n%d x %d, %.2f fps", preset.width,
                                preset.height, preset.frameRate);
    if (preset.sampleRate > 0 && length < int(sizeof text))
        length += std::snprintf(text + length, sizeof text - size_t(length), ", %d Hz", preset.sampleRate);
    if (description->dataRate > 0 && length < int(sizeof text))
        std::snprintf(text + length, sizeof text - size_t(length), "\r\n%u MB/min",
                      unsigned(uint64_t(description->dataRate) * 60 / 1048576));
    std::memcpy(description->description, text, sizeof text);
    return S_OK;
}

int CDirectShowController::QueryDeviceDialogs()
{
    m_caps[kCapsDialogWord] = 0;
    if (!m_deviceFilter || !m_builder)
        return 0;
    // No driver of the Video for Windows kind exists here: every device's
    // dialogs are the property pages it and its parts name.
    uint32_t bits = 0;
    if (HasPropertyPages(m_deviceFilter))
        bits |= DEVICE_DIALOG_DISPLAY;
    if (HasPropertyPages(m_capturePin))
        bits |= DEVICE_DIALOG_FORMAT;
    if (IAMCrossbar* crossbar = FindCrossbar()) {
        if (HasPropertyPages(crossbar))
            bits |= DEVICE_DIALOG_SOURCE;
        crossbar->Release();
    }
    if (IAMCrossbar* upstream = FindUpstreamCrossbar()) {
        if (HasPropertyPages(upstream))
            bits |= DEVICE_DIALOG_AUDIO_INPUT;
        upstream->Release();
    }
    if (IAMTVTuner* tuner = GetTVTuner()) {
        if (HasPropertyPages(tuner))
            bits |= DEVICE_DIALOG_TUNER;
        tuner->Release();
    }
    m_caps[kCapsDialogWord] = bits;
    return 1;
}

HRESULT CDirectShowController::ShowPropertyPage(HWND parent, int kind)
{
    if (kind == 1)
        return ShowDeviceProperties(parent);
    // The encoder's own settings of a card with a hardware encoder.
    if (kind == kEncoderSettingsPages)
        return ShowDeviceDialog(parent, kEncoderSettingsPages);
    if (kind != 2)
        return E_INVALIDARG;
    VideoFormatRecord before{};
    GetVideoFormat(&before, VIDEO_FORMAT_CAPTURE_PIN);
    const HRESULT hr = ShowCapturePinProperties(parent);
    VideoFormatRecord after{};
    GetVideoFormat(&after, VIDEO_FORMAT_CAPTURE_PIN);
    // A format chosen on the pin's page becomes the user preset's and the
    // writer's, so that the preset list does not put the old one back and
    // the file holds the size its pictures have.
    if (SUCCEEDED(hr) && std::memcmp(&before.info, &after.info, sizeof before.info) != 0) {
        AdoptWriterFormat();
        if (const CCapturePresetData* preset = CurrentPresetData(); preset && preset->Number() == PRESET_USER_ZQV)
            ApplyCurrentPreset();
    }
    return hr;
}

HRESULT CDirectShowController::ShowDeviceDialog(HWND parent, uint32_t flags)
{
    if (flags & 1)
        return ShowDeviceProperties(parent);
    if (!(flags & 2))
        return E_FAIL;
    if (!m_audioCaptureFilter || !parent)
        return E_FAIL;
    return ShowObjectPropertyPages(m_audioCaptureFilter, parent, kPropertyFrameX, kPropertyFrameY, m_audioDeviceName);
}

namespace {

// The pages of a part of the device (crossbar, tuner) in a frame titled with the device's name.
template <class Part>
HRESULT ShowPartPages(Part* part, HWND parent, const std::string& deviceName)
{
    if (!part)
        return E_FAIL;
    const HRESULT hr = ShowObjectPropertyPages(part, parent, kPropertyFrameX, kPropertyFrameY, deviceName);
    part->Release();
    return hr;
}

} // namespace

HRESULT CDirectShowController::ShowVideoSourceDialog(HWND parent)
{
    if (!m_deviceFilter || !m_builder || !parent)
        return E_FAIL;
    return ShowPartPages(FindCrossbar(), parent, m_deviceName);
}

HRESULT CDirectShowController::ShowCrossbarDialog(HWND parent)
{
    if (!m_deviceFilter || !m_builder || !parent)
        return E_FAIL;
    return ShowPartPages(FindUpstreamCrossbar(), parent, m_deviceName);
}

HRESULT CDirectShowController::ShowTunerPropertyPage(HWND parent)
{
    if (!m_deviceFilter || !m_builder || !parent)
        return E_FAIL;
    return ShowPartPages(GetTVTuner(), parent, m_deviceName);
}

HRESULT CDirectShowController::UpdateVideoPosition()
{
    std::lock_guard lock(CCaptureControllerBase::m_lock);
    if (!m_previewRenderer || !m_notifyWindow)
        return E_FAIL;
    IZqDShowVideoMode* mode = nullptr;
    if (FAILED(m_previewRenderer->QueryInterface(IID_IZqDShowVideoMode, reinterpret_cast<void**>(&mode))))
        return E_FAIL;
    IUnknown* renderer = nullptr;
    mode->GetRendererFilter(&renderer);
    mode->Release();
    IVideoWindow* video = nullptr;
    const HRESULT hr = renderer ? renderer->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video)) : E_FAIL;
    SafeRelease(renderer);
    if (FAILED(hr))
        return hr;
    // The picture fills the preview rectangle of the window the events go to, a child without a frame.
    video->put_WindowStyle(LONG(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    video->put_Owner(m_notifyWindow);
    // The mouse over the picture is the window's.
    video->put_MessageDrain(m_notifyWindow);
    video->SetWindowPosition(m_previewRect.left, m_previewRect.top, m_previewRect.right - m_previewRect.left,
                             m_previewRect.bottom - m_previewRect.top);
    video->put_Visible(OATRUE);
    video->Release();
    return S_OK;
}

HRESULT CDirectShowController::ReloadFormat()
{
    m_tables.capture.clear();
    ReadCapturePinCaps();
    return m_tables.capture.empty() ? E_FAIL : S_OK;
}
