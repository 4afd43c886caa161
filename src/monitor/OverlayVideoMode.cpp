/*
 * Builds and connects DirectShow graphs around an overlay mixer, for playback or for capture
 * preview. A Build method adds filters and keeps them in members; the matching Connect method
 * needs them there and returns E_FAIL when one is absent. In both graphs the mixer's output is
 * joined to a renderer before a stream is connected to its input. The description's subtype
 * decides whether capture goes through the connector or straight into the mixer.
 */
#include "monitor/OverlayVideoMode.h"

#include "core/StringTable.h"
#include "monitor/VideoModeCreation.h"

#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/Vmr9Connector.h"

#include <mutex>

const std::vector<GUID>& OverlaySubtypes()
{
    static std::vector<GUID> subtypes;
    static std::once_flag probed;
    // Probing needs a mode object of its own, which is released once the list is filled; later
    // callers get the same list without another probe.
    std::call_once(probed, [] {
        const GUID candidates[] = {MEDIASUBTYPE_RGB24, MEDIASUBTYPE_YUY2};
        auto* probe = new CZqDShowOverlayVideoMode;
        probe->ProbeSubtypes(candidates, std::size(candidates), &subtypes);
        probe->Release();
    });
    return subtypes;
}

std::vector<GUID> CZqDShowOverlayVideoMode::Subtypes() { return OverlaySubtypes(); }

VideoModeDescription CZqDShowOverlayVideoMode::InitDescription()
{
    VideoModeDescription d = CZqDShowMixerVideoModeBase::InitDescription();
    d.modeId = VIDEO_MODE_OVERLAY;
    d.usage = VIDEO_USAGE_PLAYBACK;
    d.graphKind = VIDEO_GRAPH_PLAYBACK;
    return d;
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

HRESULT CZqDShowOverlayVideoMode::GetInputFilter(IUnknown** filter)
{
    if (!filter)
        return E_POINTER;
    // The second filter is the connector that BuildCaptureGraph adds; with the overlay subtype it
    // adds none and the mixer takes the stream itself.
    IBaseFilter* input = m_description.subtype == MEDIASUBTYPE_Overlay ? m_mixerFilter : m_secondFilter;
    if (!input)
        return E_FAIL;
    *filter = input;
    // The caller owns this reference and must release it.
    input->AddRef();
    return S_OK;
}

HRESULT CZqDShowOverlayVideoMode::BuildPlaybackGraph()
{
    // Gives up the filter of an earlier build, whose reference would be lost when the pointer is
    // overwritten.
    SafeRelease(m_mixerFilter);
    const HRESULT hr = AddFilterByCLSID(m_graph, CLSID_OverlayMixer, &m_mixerFilter, "Overlay Mixer");
    ZQ_VIDEO_MODE_STEP(hr);
    return FAILED(hr) ? hr : AddPlaybackSource();
}

HRESULT CZqDShowOverlayVideoMode::BuildCaptureGraph()
{
    SafeRelease(m_renderer);
    HRESULT hr = AddFilterByCLSID(m_graph, CLSID_VideoRenderer, &m_renderer, "Video Renderer");
    ZQ_VIDEO_MODE_STEP(hr);
    if (FAILED(hr))
        return hr;
    SafeRelease(m_mixerFilter);
    hr = AddFilterByCLSID(m_graph, CLSID_OverlayMixer, &m_mixerFilter, "Overlay Mixer");
    ZQ_VIDEO_MODE_STEP(hr);
    if (FAILED(hr) || m_description.subtype == MEDIASUBTYPE_Overlay)
        return hr;
    SafeRelease(m_secondFilter);
    hr = AddFilterByCLSID(m_graph, CLSID_Vmr9Connector, &m_secondFilter, "VMR9 Connector");
    ZQ_VIDEO_MODE_STEP(hr);
    // The overlay surface takes the mode's colours only: the connector asks
    // for them before the preview stream connects to it.
    return FAILED(hr) ? hr : SetMediaTypeOn(m_secondFilter, true);
}

HRESULT CZqDShowOverlayVideoMode::ConnectCaptureGraph()
{
    if (!m_mixerFilter || !m_renderer || !m_graph)
        return E_FAIL;
    const bool overlay = m_description.subtype == MEDIASUBTYPE_Overlay;
    if (!overlay && !m_secondFilter)
        return E_FAIL;
    HRESULT hr = S_OK;
    if (overlay) {
        AM_MEDIA_TYPE type;
        // The type is built only to learn whether that succeeds, and is freed in either case.
        hr = BuildMediaType(&type);
        FreeMediaType(type);
        ZQ_VIDEO_MODE_STEP(hr);
    } else {
        hr = SetMediaTypeOn(m_secondFilter, true);
    }
    if (FAILED(hr))
        return hr;
    hr = ConnectFilters(m_graph, m_mixerFilter, m_renderer, nullptr, true);
    ZQ_VIDEO_MODE_STEP(hr);
    if (FAILED(hr) || overlay)
        return hr;
    hr = ConnectIntoMixer(m_secondFilter, m_mixerFilter);
    return FAILED(hr) ? hr : SetLayoutOn(m_secondFilter, true);
}

HRESULT CZqDShowOverlayVideoMode::ConnectPlaybackGraph()
{
    if (!m_mixerFilter || !m_sourceFilter || !m_graph)
        return E_FAIL;
    HRESULT hr = SetMediaTypeOn(m_sourceFilter, false);
    if (FAILED(hr))
        return hr;
    IPin* output = nullptr;
    hr = GetUnconnectedOutputPin(m_mixerFilter, &output);
    ZQ_VIDEO_MODE_STEP(hr);
    // A success code other than S_OK also counts as having no pin and becomes an error, so that a
    // caller testing FAILED notices it.
    if (hr != S_OK)
        return FAILED(hr) ? hr : VFW_E_NOT_CONNECTED;
    hr = m_graph->Render(output);
    output->Release();
    ZQ_VIDEO_MODE_STEP(hr);
    if (FAILED(hr))
        return hr;
    // The renderer the graph chose.
    for (int i = 0;; ++i) {
        IBaseFilter* filter = nullptr;
        // GetFilter hands out a reference: the renderer's passes to m_renderer, that of a filter
        // which does not match is released at once. If the walk ends without a match, m_renderer
        // stays as it was.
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
    hr = ConnectIntoMixer(m_sourceFilter, m_mixerFilter);
    if (SUCCEEDED(hr))
        hr = SetLayoutOn(m_sourceFilter, false);
    return FAILED(hr) ? hr : SetMediaTypeOn(m_sourceFilter, false);
}
