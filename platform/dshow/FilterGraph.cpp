// The filter graph: its filters (each with a reference), the connections
// it asks the pins to make, the one state it gives all filters, and its
// event queue. The video window and position interfaces come from the
// first filter that has them, as the renderer's; the seeking of its streams
// from the first pin that can seek.
#include "platform/dshow/DShow.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/RefCounted.h"
#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/ColourConverter.h"
#include "platform/dshow/DevicePropertyPages.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/EncoderPropertyPages.h"
#include "platform/dshow/MixingRenderer9.h"
#include "platform/dshow/ObjectMaker.h"
#include "platform/dshow/ReferenceClock.h"
#include "platform/dshow/OverlayMixer.h"
#include "platform/dshow/Mpeg2Decoders.h"
#include "platform/dshow/SimulatedCaptureSource.h"
#include "platform/dshow/SimulatedEncoderCard.h"
#include "platform/dshow/Tees.h"
#include "platform/dshow/VideoRenderer.h"
#include "platform/dshow/Vmr9Connector.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace {

// FreeEventParams must be called once for a fetched event: the struct is copied freely and counts
// nothing itself, but an EC_DEVICE_LOST entry carries in param1 the reference that Notify took.
struct GraphEvent {
    LONG code;
    LONG_PTR param1, param2;
};

// Two locks split the work. The calls that walk or change the filter list hold m_lock, also while
// they call into filters. The event calls hold only m_eventLock. A filter's worker thread can
// therefore post an event while SetState holds m_lock and waits in that filter's Stop for the same
// thread to end; with one lock for both, the two would wait for each other.
class CFilterGraph final
    : public RefCounted<IGraphBuilder, IMediaControl, IMediaEventEx, IMediaEventSink, IMediaFilter> {
public:
    // Filters are stopped before the first one is taken out, so none is still running when a
    // neighbour is disconnected. The event queue is emptied last, because a filter may still post
    // while it stops, and events nobody fetched would otherwise keep their device filters
    // referenced.
    ~CFilterGraph() override
    {
        Stop();
        // RemoveFilter erases the entry it finds, so the list shrinks by one on each pass and the
        // loop ends.
        while (!m_filters.empty())
            RemoveFilter(m_filters.back());
        SafeRelease(m_clock);
        for (const GraphEvent& event : m_events)
            FreeEventParams(event.code, event.param1, event.param2);
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // IUnknown is answered through the IGraphBuilder base and no other. COM compares IUnknown
        // pointers to tell whether two interfaces belong to one object, so this must stay the same
        // base.
        if (iid == IID_IUnknown || iid == IID_IGraphBuilder)
            *object = static_cast<IGraphBuilder*>(this);
        else if (iid == IID_IMediaControl)
            *object = static_cast<IMediaControl*>(this);
        else if (iid == IID_IMediaEventEx)
            *object = static_cast<IMediaEventEx*>(this);
        else if (iid == IID_IMediaEventSink)
            *object = static_cast<IMediaEventSink*>(this);
        else if (iid == IID_IMediaFilter)
            *object = static_cast<IMediaFilter*>(this);
        else if (iid == IID_IVideoWindow || iid == IID_IBasicVideo)
            return FromFilters(iid, object);
        else if (iid == IID_IMediaSeeking)
            return FromPins(iid, object);
        else
            return E_NOINTERFACE;
        // Only the graph's own interfaces get here. The forwarded ones have returned already, with
        // the reference that the filter or pin took in its own QueryInterface.
        AddRef();
        return S_OK;
    }

    // ---- IGraphBuilder
    HRESULT AddFilter(IBaseFilter* filter, const char* name) override
    {
        if (!filter)
            return E_POINTER;
        std::lock_guard lock(m_lock);
        // A filter can be in the list once only: a second entry would take a second reference and
        // run the filter twice on each change of state.
        if (std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end())
            return VFW_E_WRONG_STATE;
        filter->AddRef();
        m_filters.push_back(filter);
        // The filter learns its graph before it may be run, so it already has somewhere to post
        // events when it starts.
        filter->JoinFilterGraph(this, name);
        // A renderer or converter that Render or Connect adds to a running graph is started here,
        // as no later SetState need come.
        if (m_state == State_Running)
            filter->Run();
        return S_OK;
    }
    // Takes the filter out of the list, stops it, disconnects its pins at both ends and gives back
    // the reference AddFilter took. That reference is dropped last, since it may be the one that
    // keeps the filter alive through the steps before.
    HRESULT RemoveFilter(IBaseFilter* filter) override
    {
        std::lock_guard lock(m_lock);
        const auto it = std::find(m_filters.begin(), m_filters.end(), filter);
        if (it == m_filters.end())
            return VFW_E_NOT_IN_GRAPH;
        m_filters.erase(it);
        filter->Stop();
        // Pins are asked for by rising index until GetPin stops returning S_OK. Going through the
        // graph's Disconnect makes the neighbour's pin let go too, so no remaining filter stays
        // connected to a pin of the removed one.
        for (int i = 0;; ++i) {
            IPin* pin = nullptr;
            if (filter->GetPin(i, &pin) != S_OK)
                break;
            Disconnect(pin);
            pin->Release();
        }
        filter->JoinFilterGraph(nullptr, nullptr);
        filter->Release();
        return S_OK;
    }
    // Callers list the filters by counting up from 0 until S_FALSE, and release each one they get.
    // Removing a filter moves the later ones down an index, so a caller that removes while
    // counting would skip one.
    HRESULT GetFilter(int index, IBaseFilter** filter) override
    {
        if (!filter)
            return E_POINTER;
        std::lock_guard lock(m_lock);
        *filter = nullptr;
        if (index < 0 || size_t(index) >= m_filters.size())
            return S_FALSE;
        *filter = m_filters[size_t(index)];
        (*filter)->AddRef();
        return S_OK;
    }
    // The output pin leads the connection. A null type leaves the media type for the pins to agree
    // on.
    HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override
    {
        if (!output || !input)
            return E_POINTER;
        return output->Connect(input, type);
    }
    // Intelligent connect: directly, else through a colour converter (to
    // YUY2, else to RGB24) added to the graph for the purpose.
    HRESULT Connect(IPin* output, IPin* input) override
    {
        // At most three attempts are made: direct, through YUY2, through RGB24. Once one succeeds,
        // the loop's FAILED test skips the rest; if all fail, the caller gets the error of the
        // RGB24 attempt.
        HRESULT hr = ConnectDirect(output, input, nullptr);
        for (const GUID* colour : {&MEDIASUBTYPE_YUY2, &MEDIASUBTYPE_RGB24})
            if (FAILED(hr))
                hr = ConnectThroughConverter(output, input, *colour);
        return hr;
    }
    HRESULT Render(IPin* output) override
    {
        if (!output)
            return E_POINTER;
        // The attempts below run over a copy, because Connect may add a converter to m_filters and
        // growing that vector would invalidate an iterator over it. Each copied pointer holds a
        // reference, so a filter removed meanwhile stays valid until its turn.
        std::vector<IBaseFilter*> filters;
        {
            std::lock_guard lock(m_lock);
            filters = m_filters;
            for (IBaseFilter* filter : filters)
                filter->AddRef();
        }
        // QueryPinInfo hands over a reference to the owning filter, released below. The struct
        // starts zeroed, so a failed query leaves pFilter null and the release has nothing to do.
        PIN_INFO own{};
        output->QueryPinInfo(&own);
        HRESULT hr = VFW_E_NO_ACCEPTABLE_TYPES;
        for (IBaseFilter* filter : filters) {
            // The pin's own filter is passed over, so that it is not connected to an input of
            // itself. After a success the loop still runs on, to release the remaining references.
            if (FAILED(hr) && filter != own.pFilter)
                hr = ConnectToFreeInput(output, filter);
            filter->Release();
        }
        SafeRelease(own.pFilter);
        if (SUCCEEDED(hr))
            return hr;
        // No filter of the graph takes it: a new video renderer does.
        CVideoRenderer* renderer = new CVideoRenderer;
        hr = AddFilter(renderer, "Video Renderer");
        if (SUCCEEDED(hr)) {
            hr = ConnectToFreeInput(output, renderer);
            // A renderer that cannot take the stream is removed again, so a failed Render leaves
            // no idle renderer behind in the graph.
            if (FAILED(hr))
                RemoveFilter(renderer);
        }
        renderer->Release();
        return hr;
    }
    HRESULT Disconnect(IPin* pin) override
    {
        if (!pin)
            return E_POINTER;
        // Both ends let go.
        IPin* peer = nullptr;
        // The peer is asked for before the pin lets go, as the pin would no longer know it
        // afterwards. An unconnected pin skips this part.
        if (SUCCEEDED(pin->ConnectedTo(&peer))) {
            peer->Disconnect();
            peer->Release();
        }
        return pin->Disconnect();
    }

    // ---- IMediaControl
    HRESULT Run() override { return SetState(State_Running); }
    HRESULT Pause() override { return SetState(State_Paused); }
    HRESULT Stop() override { return SetState(State_Stopped); }
    HRESULT GetState(LONG, FILTER_STATE* state) override
    {
        if (!state)
            return E_POINTER;
        *state = m_state;
        return S_OK;
    }

    // ---- IMediaEventEx
    HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) override
    {
        if (!code || !param1 || !param2)
            return E_POINTER;
        // The wait gives up the lock while it sleeps, so Notify can get in. A negative timeout
        // counts as 0: with 0 the call returns a waiting event or E_ABORT at once, which suits
        // draining the queue after a window message.
        std::unique_lock lock(m_eventLock);
        if (!m_eventArrived.wait_for(lock, std::chrono::milliseconds(std::max<LONG>(0, timeoutMs)),
                                     [this] { return !m_events.empty(); }))
            return E_ABORT;
        const GraphEvent event = m_events.front();
        m_events.pop_front();
        *code = event.code, *param1 = event.param1, *param2 = event.param2;
        return S_OK;
    }
    // A lost device's filter is held while its event waits.
    HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR) override
    {
        if (code == EC_DEVICE_LOST && param1)
            reinterpret_cast<IUnknown*>(param1)->Release();
        return S_OK;
    }
    // A null window turns the messages off; events are queued all the same. The posted message
    // carries only the instance value, so the window has to fetch the event itself with GetEvent.
    HRESULT SetNotifyWindow(HWND window, UINT message, LONG_PTR instance) override
    {
        std::lock_guard lock(m_eventLock);
        m_notifyWindow = window, m_notifyMessage = message, m_notifyInstance = instance;
        return S_OK;
    }

    // ---- IMediaEventSink
    HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override
    {
        std::lock_guard lock(m_eventLock);
        // The reference is taken before the event is queued, so the filter cannot go away between
        // the post and the reader's FreeEventParams. The sender must pass an IUnknown pointer
        // here, as the integer is cast straight back to one.
        if (code == EC_DEVICE_LOST && param1)
            reinterpret_cast<IUnknown*>(param1)->AddRef();
        m_events.push_back({code, param1, param2});
        m_eventArrived.notify_all();
        if (m_notifyWindow)
            ::PostMessage(m_notifyWindow, m_notifyMessage, 0, m_notifyInstance);
        return S_OK;
    }

    // ---- IMediaFilter: the sources follow the graph clock; the choice is kept for callers.
    HRESULT SetSyncSource(IReferenceClock* clock) override
    {
        std::lock_guard lock(m_lock);
        // The new clock is referenced before the old one is released: setting the same clock again
        // could otherwise destroy it in between. A null clock clears the choice.
        if (clock)
            clock->AddRef();
        SafeRelease(m_clock);
        m_clock = clock;
        return S_OK;
    }
    HRESULT GetSyncSource(IReferenceClock** clock) override
    {
        if (!clock)
            return E_POINTER;
        std::lock_guard lock(m_lock);
        *clock = m_clock;
        if (!m_clock)
            return S_FALSE;
        m_clock->AddRef();
        return S_OK;
    }

private:
    // Adds a converter and connects both its sides. If either side fails, RemoveFilter also undoes
    // a first half that did connect, so the output pin is free again for the next colour.
    HRESULT ConnectThroughConverter(IPin* output, IPin* input, const GUID& colour)
    {
        CColourConverter* converter = new CColourConverter(colour);
        HRESULT hr = AddFilter(converter, "Colour Converter");
        if (SUCCEEDED(hr)) {
            hr = ConnectDirect(output, &converter->InputPin(), nullptr);
            if (SUCCEEDED(hr))
                hr = ConnectDirect(&converter->OutputPin(), input, nullptr);
            if (FAILED(hr))
                RemoveFilter(converter);
        }
        converter->Release();
        return hr;
    }
    // Offers the output to the filter's unconnected input pins in index order until one takes it.
    // It uses Connect, not ConnectDirect, so each pin is also tried through the converters.
    HRESULT ConnectToFreeInput(IPin* output, IBaseFilter* filter)
    {
        HRESULT hr = VFW_E_NO_ACCEPTABLE_TYPES;
        for (int i = 0; FAILED(hr); ++i) {
            IPin* pin = nullptr;
            if (filter->GetPin(i, &pin) != S_OK)
                break;
            PIN_DIRECTION direction;
            IPin* peer = nullptr;
            // A pin counts as free when ConnectedTo fails. When it succeeds, the peer comes with a
            // reference that has to be given back.
            const bool free = FAILED(pin->ConnectedTo(&peer));
            SafeRelease(peer);
            if (free && SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_INPUT)
                hr = Connect(output, pin);
            pin->Release();
        }
        return hr;
    }
    // Tells the filters in the order they were added and then keeps the state, which AddFilter
    // consults for filters that join later.
    HRESULT SetState(FILTER_STATE state)
    {
        std::lock_guard lock(m_lock);
        for (IBaseFilter* filter : m_filters)
            state == State_Running ? filter->Run() : state == State_Paused ? filter->Pause() : filter->Stop();
        m_state = state;
        return S_OK;
    }
    // The order of adding decides: with two filters that offer the interface, the one added first
    // answers.
    HRESULT FromFilters(REFIID iid, void** object)
    {
        std::lock_guard lock(m_lock);
        for (IBaseFilter* filter : m_filters)
            if (SUCCEEDED(filter->QueryInterface(iid, object)))
                return S_OK;
        return E_NOINTERFACE;
    }
    HRESULT FromPins(REFIID iid, void** object)
    {
        std::lock_guard lock(m_lock);
        for (IBaseFilter* filter : m_filters)
            for (int i = 0;; ++i) {
                IPin* pin = nullptr;
                if (filter->GetPin(i, &pin) != S_OK)
                    break;
                // The interface found holds its own reference, so the pin can be released before
                // the result is looked at.
                const HRESULT hr = pin->QueryInterface(iid, object);
                pin->Release();
                if (SUCCEEDED(hr))
                    return S_OK;
            }
        return E_NOINTERFACE;
    }

    // Recursive, because filters are called with the lock held and may call back into the graph on
    // the same thread.
    std::recursive_mutex m_lock;
    std::vector<IBaseFilter*> m_filters;
    FILTER_STATE m_state = State_Stopped;
    IReferenceClock* m_clock = nullptr;
    std::mutex m_eventLock;
    std::condition_variable m_eventArrived;
    std::deque<GraphEvent> m_events;
    HWND m_notifyWindow = nullptr;
    UINT m_notifyMessage = 0;
    LONG_PTR m_notifyInstance = 0;
};

} // namespace

// Once: a class a caller registers over one of these afterwards stays.
void RegisterFilterGraphClasses()
{
    // The initializer of a function-local static runs once, even when several threads arrive
    // together; later calls find it done and register nothing.
    static const bool registered = [] {
        CoRegisterInProcessClass(CLSID_FilterGraph, &MakeGraphObject<CFilterGraph>);
        CoRegisterInProcessClass(CLSID_VideoRenderer, &MakeGraphObject<CVideoRenderer>);
        CoRegisterInProcessClass(CLSID_OverlayMixer, &MakeGraphObject<COverlayMixer>);
        CoRegisterInProcessClass(CLSID_VideoMixingRenderer9, &MakeGraphObject<CVideoMixingRenderer9>);
        CoRegisterInProcessClass(CLSID_Vmr9Connector, &MakeGraphObject<CVmr9Connector>);
        RegisterCaptureGraphBuilderClasses();
        RegisterSimulatedCaptureSourceClass();
        RegisterSimulatedEncoderCardClass();
        RegisterMpeg2DecoderClasses();
        RegisterDevicePropertyPageClasses();
        RegisterEncoderPropertyPageClasses();
        RegisterTeeAndNullRendererClasses();
        RegisterSystemDeviceEnumClass();
        CoRegisterInProcessClass(CLSID_SystemClock, &MakeGraphObject<CSystemClock>);
        CoRegisterInProcessClass(CLSID_MemoryAllocator, &MakeGraphObject<CMemAllocator>);
        return true;
    }();
    (void)registered;
}
