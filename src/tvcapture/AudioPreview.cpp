// The controller's sound: the audio device it records and previews (a
// device of its own, or the video device's own sound), and the preview
// branch that plays it on the sound renderer.
#include "tvcapture/DirectShowController.h"

#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/SoundRenderer.h"
#include "tvcapture/CaptureFilters.h"
#include "tvcapture/CapturePresets.h"
#include "tvcapture/DShowHelpers.h"

#include <algorithm>

namespace {

// clang-format off
constexpr GUID kAudioPreviewKsCategoryAudio = {0x6994AD04, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
constexpr GUID kAudioPreviewKsCategoryTvAudio = {0xA799A802, 0xA46D, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0x24, 0x01, 0xDC, 0xD4}};
constexpr GUID kAudioPreviewAnalogAudio = {0x0482DEE1, 0x7817, 0x11CF, {0x8A, 0x03, 0x00, 0xAA, 0x00, 0x6E, 0xCB, 0x65}};
// clang-format on

bool IsAudioCaptureCategory(const GUID& category)
{
    // A kernel streaming audio category marks a capture pin just as PIN_CATEGORY_CAPTURE does.
    // Preview and video port pins give false here and are sorted apart in FindAudioDevicePins.
    return category == PIN_CATEGORY_CAPTURE || category == kAudioPreviewKsCategoryAudio ||
           category == kAudioPreviewKsCategoryTvAudio;
}

// The later pin of a role replaces the earlier one.
void KeepAudioPin(IPin*& kept, IPin* pin)
{
    // The slot takes a reference of its own because the loop in FindAudioDevicePins releases its
    // pin after each round.
    SafeRelease(kept);
    kept = pin;
    kept->AddRef();
}

// Tries the two pins as they are first; Connect may then put other filters between them. A null
// pin gives E_FAIL, and SetupAudioPreview counts on that to reach its filter to filter fallback.
HRESULT ConnectAudioPins(IGraphBuilder* graph, IPin* output, IPin* input)
{
    if (!output || !input)
        return E_FAIL;
    const HRESULT hr = graph->ConnectDirect(output, input, nullptr);
    return SUCCEEDED(hr) ? hr : graph->Connect(output, input);
}

} // namespace

// Both conditions must hold for the one pin that FindAudioOutputPin picks: a capture category, and
// a wave format under the plain or the analog audio major type. A preview pin with a wave format
// still gives 0.
int CDirectShowController::HasOwnAudioPin()
{
    IPin* pin = nullptr;
    if (!m_deviceFilter || FindAudioOutputPin(m_deviceFilter, &pin, FALSE) != S_OK || !pin)
        return 0;
    GUID category{};
    const bool captureCategory = GetPinCategory(pin, &category) == S_OK && IsAudioCaptureCategory(category);
    const bool wave = PinHasMajorAndFormatType(pin, MEDIATYPE_Audio, FORMAT_WaveFormatEx) == 1 ||
                      PinHasMajorAndFormatType(pin, kAudioPreviewAnalogAudio, FORMAT_WaveFormatEx) == 1;
    pin->Release();
    return captureCategory && wave ? 1 : 0;
}

HRESULT CDirectShowController::AddAudioRenderer()
{
    if (!m_graph)
        return E_FAIL;
    // SetAudioDevice and SetupAudioPreview both come here, so a renderer already held has to be
    // kept or a second one would join the graph.
    if (m_audioRenderer)
        return S_OK;
    RegisterSoundRendererClass();
    return AddFilterByCLSID(m_graph, CLSID_DSoundRender, &m_audioRenderer, "AudioRender");
}

void CDirectShowController::ReleaseAudioDevice()
{
    m_audioDeviceName.clear();
    m_audioDeviceCode = 0;
    SafeRelease(m_audioMoniker);
    SafeRelease(m_audioCapturePin);
    SafeRelease(m_audioPreviewPin);
    SafeRelease(m_audioInputPin);
    // The video device's own sound leaves the video device in the graph.
    if (m_audioCaptureFilter == m_deviceFilter)
        SafeRelease(m_audioCaptureFilter);
    else
        RemoveAndReleaseFilter(m_graph, m_audioCaptureFilter);
}

// MPEG presets record sound: without an audio device they leave the list,
// and come back with one when the list was first built with them.
void CDirectShowController::FitPresetsToAudio(bool withDevice)
{
    // all_of is true for an empty list too, so an empty list is left alone without a device and is
    // rebuilt with one when m_withMpegPresets is 1.
    const bool allZqv = std::all_of(m_presets.begin(), m_presets.end(),
                                    [](const CCapturePresetData& preset) { return preset.type == PRESET_TYPE_ZQV; });
    if (!allZqv && !withDevice) {
        if (const CCapturePresetData* current = CurrentPresetData(); current && current->type == PRESET_TYPE_ZQV)
            SavePresetSetup();
        RebuildPresetList(0);
    } else if (allZqv && withDevice && m_withMpegPresets == 1) {
        SavePresetSetup();
        RebuildPresetList(1);
    }
}

// After the null test each path ends in AddAudioRenderer, so success tells that the renderer is in
// the graph, not that the audio device could be bound. A null device still refits the presets and
// drops the old device before E_POINTER comes back.
HRESULT CDirectShowController::SetAudioDevice(const ZQVideoDevice* device)
{
    std::lock_guard lock(CCaptureControllerBase::m_lock);
    FitPresetsToAudio(device != nullptr);
    ReleaseAudioDevice();
    if (!device)
        return E_POINTER;
    // The pointer can carry a code instead of an address, so this comparison has to come before
    // device->moniker is read.
    if (reinterpret_cast<uintptr_t>(device) == AUDIO_OF_VIDEO_DEVICE) {
        if (!m_deviceFilter)
            return AddAudioRenderer();
        m_audioDeviceName = m_deviceName;
        m_audioCaptureFilter = m_deviceFilter;
        // Two members now name one filter, so it needs a second reference; ReleaseAudioDevice
        // spots the equal pointers and gives back just this one.
        m_audioCaptureFilter->AddRef();
        m_audioDeviceCode = AUDIO_OF_VIDEO_DEVICE;
    } else {
        if (!m_graph) {
            if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                        reinterpret_cast<void**>(&m_graph))))
                return AddAudioRenderer();
            IZqCaptureGraphBuilder* first = nullptr;
            if (SUCCEEDED(CreateCaptureGraphBuilder2(&first, &m_builder)))
                m_builder->SetFiltergraph(m_graph);
            SafeRelease(first);
        }
        IMoniker* moniker = DeviceMonikerOf(device->moniker);
        if (!moniker || FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                                     reinterpret_cast<void**>(&m_audioCaptureFilter))))
            return AddAudioRenderer();
        m_kernelStreaming = SUCCEEDED(FindSameDeviceInCategory(&AM_KSCATEGORY_CAPTURE, moniker));
        m_audioMoniker = moniker;
        m_audioMoniker->AddRef();
        m_audioDeviceName = GetMonikerFriendlyName(moniker);
        m_graph->AddFilter(m_audioCaptureFilter, m_audioCaptureFilter->GetFilterName());
    }
    if (!m_mediaControl &&
        FAILED(m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_mediaControl))))
        return AddAudioRenderer();
    FindAudioDevicePins();
    return AddAudioRenderer();
}

void CDirectShowController::FindAudioDevicePins()
{
    IPin* pin = nullptr;
    // The release sits in the loop step so that continue passes through it as well.
    // m_audioCaptureFilter must be set, as no test is made here.
    for (int i = 0; m_audioCaptureFilter->GetPin(i, &pin) == S_OK; ++i, SafeRelease(pin)) {
        PIN_DIRECTION direction{};
        pin->QueryDirection(&direction);
        if (direction == PINDIR_INPUT) {
            if (PinHasMajorType(pin, MEDIATYPE_Audio) == 1 || PinHasMajorType(pin, kAudioPreviewAnalogAudio) == 1)
                KeepAudioPin(m_audioInputPin, pin);
            continue;
        }
        GUID category{};
        // An output without a category or without wave formats is passed over; if no pin is kept
        // at all, SetupAudioPreview looks for a free output instead.
        if (GetPinCategory(pin, &category) != S_OK ||
            PinHasMajorAndFormatType(pin, MEDIATYPE_Audio, FORMAT_WaveFormatEx) != 1)
            continue;
        if (IsAudioCaptureCategory(category))
            KeepAudioPin(m_audioCapturePin, pin);
        else if (category == PIN_CATEGORY_PREVIEW || category == PIN_CATEGORY_VIDEOPORT)
            KeepAudioPin(m_audioPreviewPin, pin);
    }
}

HRESULT CDirectShowController::SetupAudioPreview()
{
    if (!m_audioCapturePin && !m_audioPreviewPin && !m_audioCaptureFilter)
        return E_FAIL;
    SafeRelease(m_audioStatisticsControl);
    RemoveAndReleaseFilter(m_graph, m_audioStatistics);
    HRESULT hr = AddFilterByCLSIDRegistering(m_graph, "jymultee", CLSID_JYStatisticsFilter, &m_audioStatistics,
                                             u"Statistics WAVE", reinterpret_cast<void**>(&m_audioStatisticsControl),
                                             IID_IJYStatisticsControl);
    if (FAILED(hr))
        return hr;
    // The capture pin wins over the preview pin. source is borrowed, from a member or from free,
    // and just free holds a reference to give back.
    IPin* source = m_audioCapturePin ? m_audioCapturePin : m_audioPreviewPin;
    IPin* free = nullptr;
    if (!source && GetUnconnectedOutputPin(m_audioCaptureFilter, &free) == S_OK)
        source = free;
    IPin* input = nullptr;
    // The result isn't tested: a pin that wasn't found leaves input null, ConnectAudioPins then
    // fails and the connection by whole filters is tried.
    GetInputPin(m_audioStatistics, &input, TRUE);
    hr = ConnectAudioPins(m_graph, source, input);
    SafeRelease(input);
    SafeRelease(free);
    if (FAILED(hr) && m_audioCaptureFilter)
        hr = ConnectFilters(m_graph, m_audioCaptureFilter, m_audioStatistics, nullptr, TRUE);
    if (FAILED(hr))
        return hr;
    hr = AddAudioRenderer();
    if (SUCCEEDED(hr))
        hr = ConnectFilters(m_graph, m_audioStatistics, m_audioRenderer, nullptr, TRUE);
    // Runs even when the renderer failed, because the statistics filter is already connected to
    // the source by now and can be attached to.
    FeedOverviewWriter();
    return hr;
}

void CDirectShowController::FeedOverviewWriter()
{
    // The writer's levels go to whoever shows them.
    if (m_subFileFeed.Attach(m_audioStatistics) && m_statusCallback)
        m_subFile.SetStatusSink(m_statusCallback);
}
