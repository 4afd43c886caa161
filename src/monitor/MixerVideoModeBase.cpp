/*
 * Keeps a graph of up to four filters in step with the mode's description: the source or the
 * second filter feeds the mixer, and that feeds the renderer. The graph kind in m_description
 * selects the feeding filter. ApplyDescription writes accepted values into m_description and
 * reconnects a graph that is already connected. The helpers for building a graph add the source,
 * hand on the media type and layout from the same description, and make the last connection.
 * Cleanup takes everything apart in stages chosen by its flags.
 */
#include "monitor/MixerVideoModeBase.h"

#include "monitor/VideoModeCreation.h"
#include "monitor/VideoModeLock.h"
#include "monitor/VideoSourceFilter.h"

#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/Vmr9Connector.h"
#include "platform/win32/Sync.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr const char* kSourceModule = "jyvideosource.ax";

// GetInfo's answer for a list: its count without buffer, a copy into a
// buffer of the same count; S_OK then, else the result unchanged.
HRESULT AnswerModeList(VideoModeInfo* info, const std::vector<GUID>& list, HRESULT result)
{
    const auto count = uint32_t(list.size());
    if (!info->buffer) {
        info->count = count;
        return S_OK;
    }
    // The count must match exactly, a larger buffer is refused too. With four modes in the list, a
    // count of 5 copies nothing and stays 5.
    if (info->count != count)
        return result;
    std::copy(list.begin(), list.end(), info->buffer);
    return S_OK;
}

// A RECT is four LONGs without padding, so comparing the bytes is the same as comparing the
// fields.
bool SameRect(const RECT& a, const RECT& b) { return std::memcmp(&a, &b, sizeof(RECT)) == 0; }

} // namespace

void CopyModeName(const char* text, char* name, uint32_t size)
{
    if (!name || size == 0)
        return;
    // One byte is kept for the terminator: with a size of 5, "Overlay" becomes "Over".
    const size_t length = std::min<size_t>(std::strlen(text), size - 1);
    std::memcpy(name, text, length);
    name[length] = '\0';
}

// Releases the mixer alone, the one filter pointer this class declares itself; the others come
// from its base classes.
CZqDShowMixerVideoModeBase::~CZqDShowMixerVideoModeBase() { SafeRelease(m_mixerFilter); }

HRESULT CZqDShowMixerVideoModeBase::GetInfo(VideoModeInfo* info)
{
    if (!info)
        return E_POINTER;
    if (info->cbSize != sizeof(VideoModeInfo))
        return E_UNEXPECTED;
    // Stays the answer when the request holds none of the known bits.
    HRESULT hr = E_FAIL;
    if (info->request & VMI_CAPABILITIES) {
        info->capabilities = Capabilities();
        hr = S_OK;
    }
    // Both lists are answered through the same count and buffer, so a call should ask for one of
    // them.
    if (info->request & VMI_SUBTYPES)
        hr = AnswerModeList(info, Subtypes(), hr);
    if (info->request & VMI_DEINTERLACE_MODES)
        hr = AnswerModeList(info, DeinterlaceModes(), hr);
    return hr;
}

IBaseFilter* CZqDShowMixerVideoModeBase::Feeding() const
{
    // The pointer is lent without a reference of its own; the caller must not release it.
    if (m_description.graphKind == VIDEO_GRAPH_PLAYBACK)
        return m_sourceFilter;
    return m_description.graphKind == VIDEO_GRAPH_CAPTURE ? m_secondFilter : nullptr;
}

bool CZqDShowMixerVideoModeBase::IsGraphConnected()
{
    // Without an overlay mixer the renderer takes its place, and there is one connection to check
    // instead of two.
    IBaseFilter* mixer = m_mixerFilter ? m_mixerFilter : m_renderer;
    return m_graph && m_renderer && mixer && Feeding() && AreFiltersConnected(Feeding(), mixer) &&
           (!m_mixerFilter || AreFiltersConnected(m_mixerFilter, m_renderer));
}

HRESULT CZqDShowMixerVideoModeBase::ApplyDescription(const VideoModeDescription* d)
{
    HRESULT hr = CheckDescription(d);
    if (FAILED(hr))
        return hr;
    VideoModeDescription& current = m_description;
    bool reconnect = false;
    // A field counts only when its mask bit is set and its value differs, so applying the same
    // description twice does not reconnect the graph.
    if ((d->mask & VMD_DEINTERLACE_MODE) && d->deinterlaceMode != current.deinterlaceMode) {
        // Without flags from the caller the stored setting decides.
        int32_t flags = d->mask & VMD_INTERLACE_FLAGS ? d->interlaceFlags : Settings().GetDeinterlaceFlags();
        bool accepted = AcceptsDeinterlaceMode(d->deinterlaceMode, flags);
        // The null mode is taken even when the derived mode refuses it, so deinterlacing can
        // always be switched off. Any other refused mode leaves the current one in place.
        if (!accepted && d->deinterlaceMode == GUID_NULL) {
            flags = VMD_NO_DEINTERLACING;
            accepted = true;
        }
        if (accepted) {
            current.deinterlaceMode = d->deinterlaceMode;
            current.interlaceFlags = flags;
            // The caller's description stores what was taken.
            const_cast<VideoModeDescription*>(d)->interlaceFlags = flags;
            hr = S_OK;
            reconnect = true;
        }
    }
    const bool aspectChanged = (d->mask & VMD_ASPECT) && d->aspectRatio != current.aspectRatio;
    // The exclusive or leaves the bits that differ, and only the fixed aspect bit is looked at: a
    // change in another flag alone does not reconnect.
    const bool fixedChanged = (d->mask & VMD_FLAGS) && ((d->flags ^ current.flags) & VMD_FIXED_ASPECT);
    if (aspectChanged || fixedChanged) {
        current.aspectRatio = d->aspectRatio;
        if (d->mask & VMD_FLAGS)
            current.flags = d->flags;
        hr = S_OK;
        reconnect = true;
    }
    if ((d->mask & VMD_FRAME_RECT) && !SameRect(d->frameRect, current.frameRect)) {
        current.frameRect = d->frameRect;
        reconnect = true;
    }
    // The new format: a capture mode connects again what feeds its input
    // filter, a playback mode its own graph.
    if (SUCCEEDED(hr) && reconnect && IsGraphConnected()) {
        // Stays null for playback, and for capture when a step of the search below fails.
        IBaseFilter* upstream = nullptr;
        IUnknown* input = nullptr;
        if (current.graphKind == VIDEO_GRAPH_CAPTURE && SUCCEEDED(GetInputFilter(&input))) {
            IBaseFilter* filter = nullptr;
            IPin* pin = nullptr;
            if (SUCCEEDED(input->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter))) &&
                SUCCEEDED(GetFilterPin(filter, PINDIR_INPUT, false, &pin))) {
                IPin* peer = nullptr;
                PIN_INFO info{};
                // QueryPinInfo returns its filter with a reference. Upstream keeps it across
                // Reconnect and gives it back afterwards.
                if (SUCCEEDED(pin->ConnectedTo(&peer)) && SUCCEEDED(peer->QueryPinInfo(&info)))
                    upstream = info.pFilter;
                SafeRelease(peer);
                pin->Release();
            }
            SafeRelease(filter);
            input->Release();
        }
        // By now m_description holds the new values.
        Reconnect(upstream);
        SafeRelease(upstream);
    }
    // The base gets the description last, after the comparisons above have run against the old
    // values.
    CZqDShowVideoModeBase::ApplyDescription(d);
    return hr;
}

HRESULT CZqDShowMixerVideoModeBase::Cleanup(uint32_t flags)
{
    CVideoModeLockScope scope(ModeLock());
    if (flags) {
        // Asked before Stop, because the pause below depends on whether a stream was running.
        const bool streamed = IsStreaming();
        Stop();
        if (flags & DSHOW_DETACH_WINDOW)
            DetachVideoWindow();
        // Addresses of the members, so that SafeRelease works on the members and not on copies.
        // The order runs from the feeding filters down to the renderer.
        IBaseFilter** const filters[] = {&m_secondFilter, &m_sourceFilter, &m_mixerFilter, &m_renderer};
        // Each stage goes through all filters before the next begins: first every connection is
        // cut, then the filters leave the graph, and the references go last because the earlier
        // stages still need the pointers.
        if ((flags & DSHOW_DISCONNECT) && m_graph)
            for (IBaseFilter** filter : filters) {
                // The overlay mixer lets its stream go before the renderer.
                if (filter == &m_renderer && m_mixerFilter && streamed)
                    Sleep(50);
                if (*filter)
                    DisconnectFilterPins(m_graph, *filter);
            }
        if ((flags & DSHOW_REMOVE_FILTERS) && m_graph)
            for (IBaseFilter** filter : filters)
                if (*filter)
                    RemoveFilterFromGraph(m_graph, *filter);
        if (flags & DSHOW_RELEASE)
            for (IBaseFilter** filter : filters)
                SafeRelease(*filter);
    }
    return CZqDShowVideoModeBase::Cleanup(flags);
}

HRESULT CZqDShowMixerVideoModeBase::AddPlaybackSource()
{
    RegisterVideoSourceFilterClass();
    // A source from an earlier call is given back before its pointer is overwritten, or its
    // reference would be lost.
    SafeRelease(m_sourceFilter);
    const HRESULT hr = AddFilterFromModule(m_graph, kSourceModule, CLSID_JYVideoSourceFilter, &m_sourceFilter,
                                           "JYVideoSourceFilter");
    ZQ_VIDEO_MODE_STEP(hr);
    if (FAILED(hr))
        return hr;
    // The listener is optional: a filter without this interface, or no listener made, still counts
    // as success, since the result is that of adding the filter.
    IZqListenerRegistration* registration = nullptr;
    if (SUCCEEDED(
            m_sourceFilter->QueryInterface(IID_IZqListenerRegistration, reinterpret_cast<void**>(&registration)))) {
        if (IUnknown* listener = CreatePlaybackModeListener(this)) {
            ListenerRecord record{};
            record.listener = listener;
            registration->Register(&record);
            listener->Release(); // the filter keeps its own
        }
        registration->Release();
    }
    return hr;
}

HRESULT CZqDShowMixerVideoModeBase::SetMediaTypeOn(IBaseFilter* target, bool capture)
{
    AM_MEDIA_TYPE type;
    HRESULT hr = BuildMediaType(&type);
    ZQ_VIDEO_MODE_STEP(hr);
    // Both branches take the same steps on different interfaces. The result is the first failure,
    // and an interface is released only where the query delivered one.
    if (SUCCEEDED(hr) && capture) {
        IVMR9Connector* connector = nullptr;
        hr = target->QueryInterface(IID_IVMR9Connector, reinterpret_cast<void**>(&connector));
        ZQ_VIDEO_MODE_STEP(hr);
        if (SUCCEEDED(hr)) {
            hr = connector->SetMediaType(m_description.flags & VMD_CAPTURE_MARK ? nullptr : &type);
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

HRESULT CZqDShowMixerVideoModeBase::SetLayoutOn(IBaseFilter* target, bool capture)
{
    HRESULT hr = E_NOINTERFACE;
    if (capture) {
        IVMR9Connector* connector = nullptr;
        hr = target->QueryInterface(IID_IVMR9Connector, reinterpret_cast<void**>(&connector));
        if (SUCCEEDED(hr)) {
            hr = connector->SetLayout(&m_description.pitch, 0);
            connector->Release();
        }
    } else {
        IJYVideoSource2* source = nullptr;
        hr = target->QueryInterface(IID_IJYVideoSource2, reinterpret_cast<void**>(&source));
        if (SUCCEEDED(hr)) {
            hr = source->SetLayout(&m_description.pitch);
            source->Release();
        }
    }
    // One trace serves both branches, so it does not tell a missing interface from a failed
    // SetLayout except by the code itself.
    ZQ_VIDEO_MODE_STEP(hr);
    return hr;
}

HRESULT CZqDShowMixerVideoModeBase::ConnectIntoMixer(IBaseFilter* upstream, IBaseFilter* mixer)
{
    const HRESULT hr = ConnectFilters(m_graph, upstream, mixer, nullptr, true);
    // With GUID_NULL stored, a later attempt is not tied to the subtype that has just failed.
    // Success leaves the setting untouched.
    if (FAILED(hr))
        Settings().SetConnectionSubtype(GUID_NULL);
    return hr;
}
