// What the capture dialog asks of the controller of the device it opened:
// opening and closing by moniker, the preview graph, the description and
// data rate of a preset, stepping the video input and the settings dialogs
// the device offers.
#include "tvcapture/DirectShowController.h"

#include "tvcapture/CapturePresets.h"
#include "tvcapture/DShowHelpers.h"
#include "video/VideoModeInterfaces.h"

#include <cstdio>
#include <cstring>

namespace {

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

bool CrossbarHasAudioInput(IAMCrossbar* crossbar)
{
    LONG outputs = 0, inputs = 0;
    if (FAILED(crossbar->get_PinCounts(&outputs, &inputs)))
        return false;
    for (LONG i = 0; i < inputs; ++i) {
        LONG related = 0, type = 0;
        if (SUCCEEDED(crossbar->get_CrossbarPinInfo(TRUE, i, &related, &type)) && type >= PhysConn_Audio_Tuner)
            return true;
    }
    return false;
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

void CDirectShowController::DetectDialogs()
{
    uint32_t bits = 0;
    ISpecifyPropertyPages* pages = nullptr;
    if (m_deviceFilter &&
        SUCCEEDED(m_deviceFilter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)))) {
        bits |= DEVICE_DIALOG_DISPLAY;
        pages->Release();
    }
    IAMStreamConfig* config = nullptr;
    if (m_capturePin &&
        SUCCEEDED(m_capturePin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config)))) {
        bits |= DEVICE_DIALOG_FORMAT;
        config->Release();
    }
    // The source dialog: the driver's own for Video for Windows, else the crossbar's video routing.
    IAMCrossbar* crossbar = FindCrossbar();
    if (IsVfwDevice() || crossbar)
        bits |= DEVICE_DIALOG_SOURCE;
    if (crossbar && CrossbarHasAudioInput(crossbar))
        bits |= DEVICE_DIALOG_AUDIO_INPUT;
    SafeRelease(crossbar);
    if (IAMTVTuner* tuner = GetTVTuner()) {
        bits |= DEVICE_DIALOG_TUNER;
        tuner->Release();
    }
    m_caps[kCapsDialogWord] = bits;
}

HRESULT CDirectShowController::ShowPropertyPage(HWND parent, int kind)
{
    if (kind == 1)
        return ShowDeviceProperties(parent);
    return E_NOTIMPL; // the capture pin names no pages of its own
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
    const HRESULT hr =
        renderer ? renderer->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video)) : E_FAIL;
    SafeRelease(renderer);
    if (FAILED(hr))
        return hr;
    // The picture fills the preview rectangle of the window the events go to, a child without a frame.
    video->put_WindowStyle(LONG(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    video->put_Owner(m_notifyWindow);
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
