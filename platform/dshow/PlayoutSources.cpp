/*
 * Samples handed in through a control interface go straight out of a filter's single output pin,
 * on the caller's thread. A shared template supplies the pin, the COM plumbing and the delivery
 * checks; the two concrete filters only check their arguments and forward them. The type has to be
 * set and the pin connected before Push delivers, and the graph must have left the stopped state.
 */
#include "platform/dshow/PlayoutSources.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/FixedTypeOutputPin.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/ObjectMaker.h"

#include <mutex>

namespace {

// A source filter with its one output pin, answering its control interface.
template <class Control, const IID& ControlId>
class CPlayoutSourceFilter : public CBaseFilter, public Control {
public:
    CPlayoutSourceFilter(const char* name, const CLSID& clsid, const char* pinName)
        : CBaseFilter(name, clsid), m_output(*this, pinName)
    {
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // The control interface is answered here because CBaseFilter does not derive from it;
        // other ids go on to the base.
        if (object && iid == ControlId) {
            *object = static_cast<Control*>(this);
            AddRef();
            return S_OK;
        }
        return CBaseFilter::QueryInterface(iid, object);
    }
    // Both bases declare AddRef and Release, so these overrides send either interface to the one
    // count in CBaseFilter.
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_output : nullptr; }

protected:
    HRESULT SetOutputType(const AM_MEDIA_TYPE* type)
    {
        std::lock_guard lock(FilterLock());
        return m_output.SetType(type);
    }
    // Only while the graph is paused or running.
    template <class... Sample>
    HRESULT Push(Sample... sample)
    {
        // Held until Deliver returns, so blocks pushed from several threads go downstream one
        // after another. It is separate from the filter lock that SetOutputType takes.
        std::lock_guard lock(m_deliveryLock);
        if (!m_output.IsConnected())
            return VFW_E_NOT_CONNECTED;
        return State() == State_Stopped ? VFW_E_WRONG_STATE : m_output.Deliver(sample...);
    }

private:
    CFixedTypeOutputPin m_output;
    std::mutex m_deliveryLock;
};

class CMultiSourceFilter final : public CPlayoutSourceFilter<IJYMultiSource, IID_IJYMultiSource> {
public:
    CMultiSourceFilter() : CPlayoutSourceFilter("JYMultiSource", CLSID_JYMultiSource, "Video") {}

    HRESULT DeliverSample(IMediaSample* sample) override { return sample ? Push(sample) : E_POINTER; }
    // The properties are checked for null but their values are not used; only the type reaches the
    // pin.
    HRESULT SetVideoStream(const ALLOCATOR_PROPERTIES* properties, const AM_MEDIA_TYPE* type) override
    {
        return properties ? SetOutputType(type) : E_POINTER;
    }
};

class CWavSourceFilter final : public CPlayoutSourceFilter<IJYWavSource, IID_IJYWavSource> {
public:
    CWavSourceFilter() : CPlayoutSourceFilter("JYWavSource", CLSID_JYWavSource, "Audio") {}

    HRESULT DeliverAudio(const BYTE* data, long frames) override
    {
        if (!data)
            return E_POINTER;
        // Frames become bytes at 4 each: 1920 frames are 7680 bytes.
        return frames > 0 ? Push(data, LONG(frames * 4)) : E_INVALIDARG;
    }
    HRESULT SetAudioType(const AM_MEDIA_TYPE* type) override { return SetOutputType(type); }
};

} // namespace

void RegisterPlayoutSourceClasses()
{
    // The initialiser of a function-local static runs once, even when several threads call, so
    // repeated calls register nothing again.
    static const bool registered = [] {
        CoRegisterInProcessClass(CLSID_JYMultiSource, &MakeGraphObject<CMultiSourceFilter>);
        CoRegisterInProcessClass(CLSID_JYWavSource, &MakeGraphObject<CWavSourceFilter>);
        return true;
    }();
    (void)registered;
}
