/*
 * Puts two push sources and a DV multiplexer into the device's graph, joins them to the
 * camcorder's input pin and pushes video samples and sound blocks through them. OpenDevice has to
 * come first, because it makes the filters that BuildPlayoutGraph connects; after that the two
 * send methods only pass their data to the sources' control interfaces. ReleasePlayoutGraph breaks
 * the connections but keeps the filters, while CloseDevice lets the filters go too and then closes
 * the device graph.
 */
#include "tvcapture/DVPlayOut.h"

#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/user/Timer.h"
#include "tvcapture/DShowHelpers.h"

namespace {

template <class Interface>
void ReleasePlayoutPart(Interface*& held)
{
    if (held) {
        held->Release();
        held = nullptr;
    }
}

// Walks the pins by index until GetPin gives no more. Both ends are disconnected, since
// IPin::Disconnect clears only the pin it is called on and the peer would still think itself
// connected.
void DisconnectPlayoutFilterPins(IBaseFilter* filter)
{
    if (!filter)
        return;
    for (int i = 0;; ++i) {
        IPin* pin = nullptr;
        if (filter->GetPin(i, &pin) != S_OK)
            break;
        IPin* peer = nullptr;
        if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
            (void)peer->Disconnect();
            peer->Release();
        }
        (void)pin->Disconnect();
        pin->Release();
    }
}

void ShowPlayoutProgress(IDvPlayoutProgress* progress, const char* text)
{
    if (progress)
        progress->ShowText(text);
}

} // namespace

CDVPlayOut::CDVPlayOut(const char*, IUnknown* outer, HRESULT* result) : CDVController(outer)
{
    RegisterPlayoutSourceClasses();
    if (result)
        *result = S_OK;
}

CDVPlayOut::~CDVPlayOut()
{
    (void)StopGraph();
    (void)ReleasePlayoutGraph();
    (void)CloseDevice();
}

HRESULT CDVPlayOut::OpenDevice(const CaptureDeviceOpenInfo* info)
{
    if (!info)
        return E_POINTER;
    const HRESULT hr = CDVController::OpenDevice(info);
    if (FAILED(hr))
        return hr;
    (void)SetGraphSyncSource(m_graph, m_deviceFilter);
    return CreatePlayoutFilters();
}

HRESULT CDVPlayOut::CreatePlayoutFilters()
{
    // Lets go of the filters of an earlier open, whose pointers would otherwise be overwritten
    // while they still hold references.
    ReleasePlayoutFilters();
    // The chain stops at the first filter that cannot be made; those made before it stay held
    // until ReleasePlayoutFilters runs.
    const bool made = AddFilterByCLSID(m_graph, CLSID_JYMultiSource, &m_multiSource, u"JYMultiSource",
                                       reinterpret_cast<void**>(&m_multiSourceControl), IID_IJYMultiSource) == S_OK &&
                      AddFilterByCLSID(m_graph, CLSID_JYWavSource, &m_wavSource, u"JYWavSource",
                                       reinterpret_cast<void**>(&m_wavSourceControl), IID_IJYWavSource) == S_OK &&
                      AddFilterByCLSID(m_graph, CLSID_DVMux, &m_dvMux, u"DVMux", nullptr, IID_IUnknown) == S_OK;
    return made && m_multiSourceControl && m_wavSourceControl ? S_OK : E_FAIL;
}

void CDVPlayOut::ReleasePlayoutFilters()
{
    // The filters leave the graph while the pointers still hold them; the references go only
    // afterwards.
    for (IBaseFilter** filter : {&m_multiSource, &m_wavSource, &m_dvMux})
        if (*filter && m_graph)
            (void)m_graph->RemoveFilter(*filter);
    ReleasePlayoutPart(m_multiSourceControl);
    ReleasePlayoutPart(m_wavSourceControl);
    ReleasePlayoutPart(m_multiSource);
    ReleasePlayoutPart(m_wavSource);
    ReleasePlayoutPart(m_dvMux);
}

HRESULT CDVPlayOut::CloseDevice()
{
    // Has to run before the graph is closed, because taking the filters out needs m_graph.
    ReleasePlayoutFilters();
    CloseDeviceGraph();
    return S_OK;
}

HRESULT CDVPlayOut::BuildPlayoutGraph(IDvPlayoutProgress* progress, const ALLOCATOR_PROPERTIES* videoProperties,
                                      const AM_MEDIA_TYPE* videoType, const ALLOCATOR_PROPERTIES* audioProperties,
                                      const AM_MEDIA_TYPE* audioType)
{
    if (!m_inputPin || !m_graph || !m_dvMux || !m_multiSource || !m_multiSourceControl)
        return E_FAIL;
    // Each source learns its media type before it is connected, so that the connection to the
    // multiplexer is made with that type.
    HRESULT hr = m_multiSourceControl->SetVideoStream(videoProperties, videoType);
    if (SUCCEEDED(hr))
        hr = ConnectFilters(m_graph, m_multiSource, m_dvMux, nullptr, TRUE);
    if (SUCCEEDED(hr) && m_wavSourceControl && audioProperties && audioType) {
        // CopyMediaType allocates a format block of its own, so the copy is freed below whether or
        // not the connection worked; the caller keeps its type.
        AM_MEDIA_TYPE copy{};
        hr = CopyMediaType(&copy, audioType);
        if (SUCCEEDED(hr))
            hr = m_wavSourceControl->SetAudioType(&copy);
        if (SUCCEEDED(hr))
            hr = ConnectFilters(m_graph, m_wavSource, m_dvMux, nullptr, TRUE);
        FreeMediaType(copy);
    }
    if (FAILED(hr))
        return hr;
    ShowPlayoutProgress(progress, "searching mux pin");
    IPin* output = nullptr;
    if (GetUnconnectedOutputPin(m_dvMux, &output) == S_OK && output) {
        ShowPlayoutProgress(progress, "connecting to dv device");
        // ConnectDirect puts no other filter in between: the device pin either takes the
        // multiplexer's output as it is or the call fails.
        hr = m_graph->ConnectDirect(output, m_inputPin, nullptr);
        if (SUCCEEDED(hr))
            ShowPlayoutProgress(progress, "Ready.");
        output->Release();
    }
    (void)SetupMediaEvents();
    return hr;
}

HRESULT CDVPlayOut::SendVideoSample(int flag, IMediaSample* sample)
{
    if (flag != 0 || !m_multiSourceControl)
        return E_FAIL;
    return m_multiSourceControl->DeliverSample(sample);
}

HRESULT CDVPlayOut::SendAudioBlock(const BYTE* data, long sampleFrames)
{
    return m_wavSourceControl ? m_wavSourceControl->DeliverAudio(data, sampleFrames) : E_FAIL;
}

HRESULT CDVPlayOut::ReleasePlayoutGraph()
{
    if (!m_graph)
        return S_OK;
    ReleasePlayoutPart(m_mediaEvent);
    // Taking a filter out of the graph breaks its connections; adding it back leaves the device in
    // the graph, unconnected and ready for another BuildPlayoutGraph.
    if (m_deviceFilter) {
        (void)m_graph->RemoveFilter(m_deviceFilter);
        (void)m_graph->AddFilter(m_deviceFilter, nullptr);
    }
    for (IBaseFilter* filter : {m_multiSource, m_wavSource, m_dvMux})
        DisconnectPlayoutFilterPins(filter);
    return S_OK;
}

HRESULT CDVPlayOut::StartTapeRecording(DWORD milliseconds)
{
    if (!m_mediaControl)
        return E_FAIL;
    (void)m_mediaControl->Pause();
    (void)TransportCommand(DV_CMD_RECORD);
    // Blocks the calling thread for the whole wait; the graph runs again only after it.
    SleepOnUserClock(milliseconds);
    (void)m_mediaControl->Run();
    return S_OK;
}
