#include "monitor/OverlayVideoMode.h"

#include "core/StringTable.h"
#include "monitor/VideoModeCreation.h"
#include "monitor/VideoModeLock.h"
#include "monitor/VideoSourceFilter.h"

#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/Vmr9Connector.h"
#include "platform/win32/Sync.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* kSourceModule = "jyvideosource.ax";
constexpr uint32_t kOverlayCapabilities = 0x6F;

// Thirteen 32-bit words of zero, then the listener.
#pragma pack(push, 4)
struct ListenerRecord {
    uint32_t zero[13];
    IUnknown* listener;
};
#pragma pack(pop)
static_assert(offsetof(ListenerRecord, listener) == 52);

} // namespace

// ---- shared with the mixing-renderer mode ------------------------------------------------

HRESULT AddPlaybackSourceFilter(CZqDShowPlaybackCaptureVideoModeBase* mode, IGraphBuilder* graph,
                                IBaseFilter** source)
{
    RegisterVideoSourceFilterClass();
    const HRESULT hr = AddFilterFromModule(graph, kSourceModule, CLSID_JYVideoSourceFilter, source, "JYVideoSourceFilter");
    ZQ_VIDEO_MODE_STEP(hr);
    if (FAILED(hr))
        return hr;
    IZqListenerRegistration* registration = nullptr;
    if (SUCCEEDED((*source)->QueryInterface(IID_IZqListenerRegistration, reinterpret_cast<void**>(&registration)))) {
        if (IUnknown* listener = CreatePlaybackModeListener(mode)) {
            ListenerRecord record{};
            record.listener = listener;
            registration->Register(&record);
            listener->Release(); // the filter keeps its own
        }
        registration->Release();
    }
    return hr;
}

HRESULT AnswerModeList(VideoModeInfo* info, const GUID* list, uint32_t count, HRESULT result)
{
    if (!info->buffer) {
        info->count = count;
        return S_OK;
    }
    if (info->count != count)
        return result;
    std::copy(list, list + count, info->buffer);
    return S_OK;
}

void CopyModeName(const char* text, char* name, uint32_t size)
{
    if (!name || size == 0)
        return;
    const size_t length = std::min<size_t>(std::strlen(text), size - 1);
    std::memcpy(name, text, length);
    name[length] = '\0';
}

HRESULT SetModeMediaType(CZqDShowVideoModeBase* mode, IBaseFilter* target, bool capture)
{
    AM_MEDIA_TYPE type;
    HRESULT hr = mode->BuildMediaType(&type);
    ZQ_VIDEO_MODE_STEP(hr);
    if (SUCCEEDED(hr) && capture) {
        IVMR9Connector* connector = nullptr;
        hr = target->QueryInterface(IID_IVMR9Connector, reinterpret_cast<void**>(&connector));
        ZQ_VIDEO_MODE_STEP(hr);
        if (SUCCEEDED(hr)) {
            hr = connector->SetMediaType(mode->Description().flags & VMD_CAPTURE_MARK ? nullptr : &type);
            ZQ_VIDEO_MODE_STEP(hr);
            connector->Release();
        }
    } else if (SUCCEEDED(hr)) {
        IJYVideoSource2* source = nullptr;
        hr = target->QueryInterface(IID_IJYVideoSource2, reinterpret_cast<void**>(&source));
        ZQ_VIDEO_MODE_STEP(hr);
        if (SUCCEEDED(hr)) {
            hr = source->SetMediaType(&type);
            ZQ_VIDEO_MODE_STEP(hr);
            source->Release();
        }
    }
    FreeMediaType(type);
    return hr;
}

HRESULT ReconnectForNewFormat(CZqDShowVideoModeBase* mode, IBaseFilter* input, bool capture)
{
    IBaseFilter* feeding = nullptr;
    IPin* pin = nullptr;
    if (capture && input && SUCCEEDED(GetFilterPin(input, PINDIR_INPUT, false, &pin))) {
        IPin* peer = nullptr;
        if (SUCCEEDED(pin->ConnectedTo(&peer))) {
            PIN_INFO info{};
            if (SUCCEEDED(peer->QueryPinInfo(&info)))
                feeding = info.pFilter;
            peer->Release();
        }
        pin->Release();
    }
    const HRESULT hr = mode->Reconnect(feeding);
    SafeRelease(feeding);
    return hr;
}

bool ApplyFormatChanges(VideoModeDescription& current, const VideoModeDescription& d, HRESULT* result)
{
    bool reconnect = false;
    const bool aspectChanged = (d.mask & VMD_ASPECT) && d.aspectRatio != current.aspectRatio;
    const bool fixedChanged = (d.mask & VMD_FLAGS) && ((d.flags ^ current.flags) & VMD_FIXED_ASPECT);
    if (aspectChanged || fixedChanged) {
        current.aspectRatio = d.aspectRatio;
        if (d.mask & VMD_FLAGS)
            current.flags = d.flags;
        *result = S_OK;
        reconnect = true;
    }
    if ((d.mask & VMD_FRAME_RECT) && std::memcmp(&d.frameRect, &current.frameRect, sizeof(RECT)) != 0) {
        current.frameRect = d.frameRect;
        reconnect = true;
    }
    return reconnect;
}

// ---- the overlay mode --------------------------------------------------------------------

const std::vector<GUID>& OverlaySubtypes()
{
    static std::vector<GUID> subtypes;
    static std::once_flag probed;
    std::call_once(probed, [] {
        const GUID candidates[] = {MEDIASUBTYPE_RGB24, MEDIASUBTYPE_YUY2};
        auto* probe = new CZqDShowOverlayVideoMode;
        probe->ProbeSubtypes(candidates, std::size(candidates), &subtypes);
        probe->Release();
    });
    return subtypes;
}

CZqDShowOverlayVideoMode::~CZqDShowOverlayVideoMode() { SafeRelease(m_overlayMixer); }

VideoModeDescription CZqDShowOverlayVideoMode::InitDescription()
{
    VideoModeDescription d = CZqDShowPlaybackCaptureVideoModeBase::InitDescription();
    d.modeId = VIDEO_MODE_OVERLAY;
    d.usage = VIDEO_USAGE_PLAYBACK;
    d.graphKind = VIDEO_GRAPH_PLAYBACK;
    return d;
}

HRESULT CZqDShowOverlayVideoMode::GetInfo(VideoModeInfo* info)
{
    if (!info)
        return E_POINTER;
    if (info->cbSize != sizeof(VideoModeInfo))
        return E_UNEXPECTED;
    HRESULT hr = E_FAIL;
    if (info->request & VMI_CAPABILITIES) {
        info->capabilities = kOverlayCapabilities;
        hr = S_OK;
    }
    if (info->request & VMI_SUBTYPES) {
        const std::vector<GUID>& subtypes = OverlaySubtypes();
        hr = AnswerModeList(info, subtypes.data(), uint32_t(subtypes.size()), hr);
    }
    if (info->request & VMI_DEINTERLACE_MODES)
        hr = AnswerModeList(info, &DEINTERLACE_MODE_STANDARD, 1, hr);
    return hr;
}

HRESULT CZqDShowOverlayVideoMode::GetDeinterlaceModeName(const GUID& mode, char* name, uint32_t size)
{
    if (!name)
        return E_POINTER;
    if (mode != DEINTERLACE_MODE_STANDARD)
        return E_FAIL;
    CopyModeName(StringTableText(IDS_DEINTERLACE_STANDARD).c_str(), name, size);
    return S_OK;
}

bool CZqDShowOverlayVideoMode::IsGraphConnected()
{
    IBaseFilter* feeding = m_description.graphKind == VIDEO_GRAPH_PLAYBACK  ? m_sourceFilter
                           : m_description.graphKind == VIDEO_GRAPH_CAPTURE ? m_secondFilter
                                                                            : nullptr;
    return m_graph && m_overlayMixer && m_renderer && feeding && AreFiltersConnected(feeding, m_overlayMixer) &&
           AreFiltersConnected(m_overlayMixer, m_renderer);
}

HRESULT CZqDShowOverlayVideoMode::GetInputFilter(IUnknown** filter)
{
    if (!filter)
        return E_POINTER;
    IBaseFilter* input = m_description.subtype == MEDIASUBTYPE_Overlay ? m_overlayMixer : m_secondFilter;
    if (!input)
        return E_FAIL;
    *filter = input;
    input->AddRef();
    return S_OK;
}

HRESULT CZqDShowOverlayVideoMode::BuildPlaybackGraph()
{
    SafeRelease(m_overlayMixer);
    HRESULT hr = AddFilterByCLSID(m_graph, CLSID_OverlayMixer, &m_overlayMixer, "Overlay Mixer");
    ZQ_VIDEO_MODE_STEP(hr);
    if (FAILED(hr))
        return hr;
    SafeRelease(m_sourceFilter);
    return AddPlaybackSourceFilter(this, m_graph, &m_sourceFilter);
}

HRESULT CZqDShowOverlayVideoMode::BuildCaptureGraph()
{
    SafeRelease(m_renderer);
    HRESULT hr = AddFilterByCLSID(m_graph, CLSID_VideoRenderer, &m_renderer, "Video Renderer");
    ZQ_VIDEO_MODE_STEP(hr);
    if (FAILED(hr))
        return hr;
    SafeRelease(m_overlayMixer);
    hr = AddFilterByCLSID(m_graph, CLSID_OverlayMixer, &m_overlayMixer, "Overlay Mixer");
    ZQ_VIDEO_MODE_STEP(hr);
    if (FAILED(hr) || m_description.subtype == MEDIASUBTYPE_Overlay)
        return hr;
    SafeRelease(m_secondFilter);
    hr = AddFilterByCLSID(m_graph, CLSID_Vmr9Connector, &m_secondFilter, "VMR9 Connector");
    ZQ_VIDEO_MODE_STEP(hr);
    return hr;
}

HRESULT CZqDShowOverlayVideoMode::ConnectCaptureGraph()
{
    if (!m_overlayMixer || !m_renderer || !m_graph)
        return E_FAIL;
    if (m_description.subtype == MEDIASUBTYPE_Overlay) {
        AM_MEDIA_TYPE type;
        HRESULT hr = BuildMediaType(&type);
        FreeMediaType(type);
        ZQ_VIDEO_MODE_STEP(hr);
        if (FAILED(hr))
            return hr;
        hr = ConnectFilters(m_graph, m_overlayMixer, m_renderer, nullptr, true);
        ZQ_VIDEO_MODE_STEP(hr);
        return hr;
    }
    if (!m_secondFilter)
        return E_FAIL;
    HRESULT hr = SetModeMediaType(this, m_secondFilter, true);
    if (FAILED(hr))
        return hr;
    hr = ConnectFilters(m_graph, m_overlayMixer, m_renderer, nullptr, true);
    ZQ_VIDEO_MODE_STEP(hr);
    if (FAILED(hr))
        return hr;
    hr = ConnectFilters(m_graph, m_secondFilter, m_overlayMixer, nullptr, true);
    if (FAILED(hr)) {
        Settings().SetConnectionSubtype(GUID_NULL);
        return hr;
    }
    IVMR9Connector* connector = nullptr;
    hr = m_secondFilter->QueryInterface(IID_IVMR9Connector, reinterpret_cast<void**>(&connector));
    if (SUCCEEDED(hr)) {
        hr = connector->SetLayout(&m_description.pitch, 0);
        connector->Release();
    }
    ZQ_VIDEO_MODE_STEP(hr);
    return hr;
}

HRESULT CZqDShowOverlayVideoMode::ConnectPlaybackGraph()
{
    if (!m_overlayMixer || !m_sourceFilter || !m_graph)
        return E_FAIL;
    HRESULT hr = SetModeMediaType(this, m_sourceFilter, false);
    if (FAILED(hr))
        return hr;
    IPin* output = nullptr;
    hr = GetUnconnectedOutputPin(m_overlayMixer, &output);
    ZQ_VIDEO_MODE_STEP(hr);
    if (FAILED(hr))
        return hr;
    hr = m_graph->Render(output);
    output->Release();
    ZQ_VIDEO_MODE_STEP(hr);
    if (FAILED(hr))
        return hr;
    // The renderer the graph chose.
    for (int i = 0;; ++i) {
        IBaseFilter* filter = nullptr;
        if (m_graph->GetFilter(i, &filter) != S_OK)
            break;
        CLSID clsid{};
        if (SUCCEEDED(filter->GetClassID(&clsid)) && clsid == CLSID_VideoRenderer) {
            SafeRelease(m_renderer);
            m_renderer = filter;
            break;
        }
        filter->Release();
    }
    hr = ConnectFilters(m_graph, m_sourceFilter, m_overlayMixer, nullptr, true);
    if (FAILED(hr)) {
        Settings().SetConnectionSubtype(GUID_NULL);
        return hr;
    }
    IJYVideoSource2* source = nullptr;
    hr = m_sourceFilter->QueryInterface(IID_IJYVideoSource2, reinterpret_cast<void**>(&source));
    if (SUCCEEDED(hr)) {
        hr = source->SetLayout(&m_description.pitch);
        source->Release();
    }
    ZQ_VIDEO_MODE_STEP(hr);
    if (FAILED(hr))
        return hr;
    return SetModeMediaType(this, m_sourceFilter, false);
}

HRESULT CZqDShowOverlayVideoMode::ApplyDescription(const VideoModeDescription* d)
{
    HRESULT hr = CheckDescription(d);
    if (FAILED(hr))
        return hr;
    bool reconnect = false;
    if ((d->mask & VMD_DEINTERLACE_MODE) && d->deinterlaceMode != m_description.deinterlaceMode) {
        int32_t flags = d->mask & VMD_INTERLACE_FLAGS ? d->interlaceFlags : Settings().GetDeinterlaceFlags();
        const bool accepted = d->deinterlaceMode == DEINTERLACE_MODE_STANDARD || d->deinterlaceMode == GUID_NULL;
        if (accepted) {
            if (d->deinterlaceMode == GUID_NULL)
                flags = VMD_NO_DEINTERLACING;
            m_description.deinterlaceMode = d->deinterlaceMode;
            m_description.interlaceFlags = flags;
            // The caller's description stores what was taken.
            const_cast<VideoModeDescription*>(d)->interlaceFlags = flags;
            hr = S_OK;
            reconnect = true;
        }
    }
    reconnect = ApplyFormatChanges(m_description, *d, &hr) || reconnect;
    if (SUCCEEDED(hr) && reconnect && IsGraphConnected())
        ReconnectForNewFormat(this, m_description.subtype == MEDIASUBTYPE_Overlay ? m_overlayMixer : m_secondFilter,
                              m_description.graphKind == VIDEO_GRAPH_CAPTURE);
    CZqDShowVideoModeBase::ApplyDescription(d);
    return hr;
}

HRESULT CZqDShowOverlayVideoMode::Cleanup(uint32_t flags)
{
    CVideoModeLockScope scope(ModeLock());
    if (flags) {
        Stop();
        if (flags & DSHOW_DETACH_WINDOW)
            DetachVideoWindow();
        if ((flags & DSHOW_DISCONNECT) && m_graph) {
            for (IBaseFilter* filter : {m_secondFilter, m_sourceFilter, m_overlayMixer})
                if (filter)
                    DisconnectFilterPins(m_graph, filter);
            Sleep(50);
            if (m_renderer)
                DisconnectFilterPins(m_graph, m_renderer);
        }
        if ((flags & DSHOW_REMOVE_FILTERS) && m_graph)
            for (IBaseFilter* filter : {m_secondFilter, m_sourceFilter, m_overlayMixer, m_renderer})
                if (filter)
                    RemoveFilterFromGraph(m_graph, filter);
        if (flags & DSHOW_RELEASE)
            for (IBaseFilter** filter : {&m_secondFilter, &m_sourceFilter, &m_overlayMixer, &m_renderer})
                SafeRelease(*filter);
    }
    return CZqDShowVideoModeBase::Cleanup(flags);
}
