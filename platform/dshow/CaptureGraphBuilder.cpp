/*
 * Implements both versions of the capture graph builder in one class template. The version 1 calls
 * forward to the version 2 forms with a null media type, and those rest on FindPin, which picks a
 * filter's pins by direction, category, type and connection state. RenderStream needs a graph set
 * beforehand, while the searches for pins and interfaces work from the filters alone. References
 * taken while walking from pin to pin are released on the way, and just the object found is handed
 * to the caller.
 */
#include "platform/dshow/CaptureGraphBuilder.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/RefCounted.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/GraphHelpers.h"

namespace {

// The top bit is clear, so this is a success code: the stream was rendered, but from another pin
// than the one asked for.
constexpr HRESULT VFW_S_NOPREVIEWPIN = HRESULT(0x0004027Eu);

// A pin without the property set, or one that returns anything but a whole GUID, counts as having
// no match.
bool PinHasCategory(IPin* pin, const GUID& category)
{
    IKsPropertySet* properties = nullptr;
    if (FAILED(pin->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&properties))))
        return false;
    GUID own{};
    DWORD returned = 0;
    const bool same = SUCCEEDED(properties->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &own, sizeof own,
                                                &returned)) &&
                      returned == sizeof own && own == category;
    properties->Release();
    return same;
}

// Looks at the pin's first offered type only. The test is against S_OK because S_FALSE means that
// there is no type at that index and nothing to compare or free.
bool PinHasMajorType(IPin* pin, const GUID& major)
{
    AM_MEDIA_TYPE type;
    if (pin->GetMediaType(0, &type) != S_OK)
        return false;
    const bool same = type.majortype == major;
    FreeMediaType(type);
    return same;
}

// A failing ConnectedTo is what marks a pin as free. On success it yields a reference to the peer,
// which has to be released.
bool IsPinFree(IPin* pin)
{
    IPin* peer = nullptr;
    const bool free = FAILED(pin->ConnectedTo(&peer));
    SafeRelease(peer);
    return free;
}

// The filter that owns the pin, with a reference.
IBaseFilter* OwnerOf(IPin* pin)
{
    PIN_INFO info{};
    return SUCCEEDED(pin->QueryPinInfo(&info)) ? info.pFilter : nullptr;
}

// Version2 changes nothing but which interface ids QueryInterface answers.
template <bool Version2>
class CCaptureGraphBuilder final : public RefCounted<ICaptureGraphBuilder, ICaptureGraphBuilder2> {
public:
    ~CCaptureGraphBuilder() override { SafeRelease(m_graph); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // IUnknown is answered through the same base each time, so that clients can compare the
        // pointers for identity.
        if (iid == IID_IUnknown || iid == IID_ICaptureGraphBuilder)
            *object = static_cast<ICaptureGraphBuilder*>(this);
        else if (Version2 && iid == IID_ICaptureGraphBuilder2)
            *object = static_cast<ICaptureGraphBuilder2*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    HRESULT SetFiltergraph(IGraphBuilder* graph) override
    {
        if (!graph)
            return E_POINTER;
        // The graph can be set once; a second call fails and leaves the first graph in place.
        if (m_graph)
            return E_UNEXPECTED;
        graph->AddRef();
        m_graph = graph;
        return S_OK;
    }
    HRESULT GetFiltergraph(IGraphBuilder** graph) override
    {
        if (!graph)
            return E_POINTER;
        *graph = m_graph;
        if (!m_graph)
            return E_UNEXPECTED;
        m_graph->AddRef();
        return S_OK;
    }
    HRESULT SetOutputFileName(const GUID*, LPCOLESTR, IBaseFilter**, IFileSinkFilter**) override { return E_NOTIMPL; }
    HRESULT AllocCapFile(LPCOLESTR, uint64_t) override { return E_NOTIMPL; }
    HRESULT CopyCaptureFile(LPCOLESTR, LPCOLESTR, int, IAMCopyCaptureFileProgress*) override { return E_NOTIMPL; }

    HRESULT FindInterface(const GUID* category, IBaseFilter* filter, REFIID iid, void** out) override
    {
        return FindInterface(category, nullptr, filter, iid, out);
    }
    // Without a category the filter itself is asked first. With one, the search begins at its
    // matching output pins, and for each pin asks the pin, then the filter connected to it.
    HRESULT FindInterface(const GUID* category, const GUID* type, IBaseFilter* filter, REFIID iid, void** out) override
    {
        if (!filter || !out)
            return E_POINTER;
        *out = nullptr;
        if (category && *category == LOOK_UPSTREAM_ONLY)
            return FindUpstream(filter, iid, out);
        if (!category && SUCCEEDED(filter->QueryInterface(iid, out)))
            return S_OK;
        // The filter's pins of that category, then downstream along them.
        for (int i = 0;; ++i) {
            IPin* pin = nullptr;
            if (FindPin(filter, PINDIR_OUTPUT, category, type, FALSE, i, &pin) != S_OK)
                break;
            HRESULT hr = pin->QueryInterface(iid, out);
            IPin* peer = nullptr;
            if (FAILED(hr) && SUCCEEDED(pin->ConnectedTo(&peer))) {
                if (IBaseFilter* next = OwnerOf(peer)) {
                    // The category and type select pins of the starting filter only. With both
                    // null, the next filter answers for itself and the search goes on through all
                    // its outputs.
                    hr = FindInterface(nullptr, nullptr, next, iid, out);
                    next->Release();
                }
                peer->Release();
            }
            pin->Release();
            if (SUCCEEDED(hr))
                return S_OK;
        }
        return E_NOINTERFACE;
    }

    // The filters feeding the filter's inputs, nearest first.
    HRESULT FindUpstream(IBaseFilter* filter, REFIID iid, void** out)
    {
        bool hasInputs = false;
        for (int i = 0;; ++i) {
            IPin* input = nullptr;
            if (FindPin(filter, PINDIR_INPUT, nullptr, nullptr, FALSE, i, &input) != S_OK)
                break;
            hasInputs = true;
            IPin* peer = nullptr;
            HRESULT hr = E_NOINTERFACE;
            if (SUCCEEDED(input->ConnectedTo(&peer))) {
                if (IBaseFilter* next = OwnerOf(peer)) {
                    hr = next->QueryInterface(iid, out);
                    if (FAILED(hr))
                        hr = FindUpstream(next, iid, out);
                    next->Release();
                }
                peer->Release();
            }
            input->Release();
            if (SUCCEEDED(hr))
                return S_OK;
        }
        // A filter that has inputs does not answer for itself here, even when none of them is
        // connected.
        if (!hasInputs && SUCCEEDED(filter->QueryInterface(iid, out)))
            return S_OK;
        *out = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT RenderStream(const GUID* category, IUnknown* source, IBaseFilter* compressor,
                         IBaseFilter* renderer) override
    {
        return RenderStream(category, nullptr, source, compressor, renderer);
    }
    HRESULT RenderStream(const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* compressor,
                         IBaseFilter* renderer) override
    {
        if (!source)
            return E_POINTER;
        if (!m_graph)
            return E_UNEXPECTED;
        IPin* output = nullptr;
        HRESULT found = S_OK;
        // A source that is itself a pin is used as it stands; category and type then play no part.
        if (FAILED(source->QueryInterface(IID_IPin, reinterpret_cast<void**>(&output)))) {
            found = FindPin(source, PINDIR_OUTPUT, category, type, TRUE, 0, &output);
            // Without a preview pin the capture pin shows the preview.
            if (found != S_OK && category && *category == PIN_CATEGORY_PREVIEW &&
                FindPin(source, PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, type, TRUE, 0, &output) == S_OK)
                found = VFW_S_NOPREVIEWPIN;
            // FindPin nulls the pointer when it fails, so a null here means that neither the
            // wanted pin nor the capture pin was found.
            if (!output)
                return E_FAIL;
        }
        HRESULT hr = S_OK;
        if (compressor) {
            // From here the compressor's output takes the place of the source pin. The source
            // pin's reference is dropped and the pointer cleared first, so a failure cannot
            // release it twice below.
            hr = ConnectInto(output, compressor);
            output->Release();
            output = nullptr;
            if (SUCCEEDED(hr))
                hr = GetUnconnectedOutputPin(compressor, &output);
        }
        if (SUCCEEDED(hr))
            hr = renderer ? ConnectInto(output, renderer) : m_graph->Render(output);
        SafeRelease(output);
        // On success the caller gets the result of the pin search, so that VFW_S_NOPREVIEWPIN
        // reaches it; other success codes from connecting are dropped.
        return FAILED(hr) ? hr : found;
    }

    // The pins have no stream control.
    HRESULT ControlStream(const GUID*, IBaseFilter*, REFERENCE_TIME*, REFERENCE_TIME*, WORD, WORD) override
    {
        return E_NOINTERFACE;
    }
    HRESULT ControlStream(const GUID*, const GUID*, IBaseFilter*, REFERENCE_TIME*, REFERENCE_TIME*, WORD, WORD) override
    {
        return E_NOINTERFACE;
    }

    // The index counts matching pins, not all pins. If pin 0 is an input and pins 1 and 2 are
    // outputs, asking for output 1 skips pin 1 as match 0 and returns pin 2.
    HRESULT FindPin(IUnknown* source, PIN_DIRECTION direction, const GUID* category, const GUID* type, BOOL unconnected,
                    int index, IPin** pin) override
    {
        if (!source || !pin)
            return E_POINTER;
        *pin = nullptr;
        IBaseFilter* filter = nullptr;
        if (FAILED(source->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter))))
            return E_NOINTERFACE;
        int matches = 0;
        for (int i = 0; !*pin; ++i) {
            IPin* candidate = nullptr;
            if (filter->GetPin(i, &candidate) != S_OK)
                break;
            PIN_DIRECTION own;
            // The direction is tested first, so own is read only after it was filled in, and the
            // queries to the pin run only for the right direction.
            const bool fits = SUCCEEDED(candidate->QueryDirection(&own)) && own == direction &&
                              (!category || PinHasCategory(candidate, *category)) &&
                              (!type || PinHasMajorType(candidate, *type)) && (!unconnected || IsPinFree(candidate));
            // The count advances only for a pin that fits. The chosen pin keeps its reference,
            // which passes to the caller; the others are released.
            if (fits && matches++ == index)
                *pin = candidate;
            else
                candidate->Release();
        }
        filter->Release();
        return *pin ? S_OK : E_FAIL;
    }

private:
    // Uses m_graph unchecked, so the caller must have made sure that a graph is set.
    HRESULT ConnectInto(IPin* output, IBaseFilter* downstream)
    {
        IPin* input = nullptr;
        HRESULT hr = GetFilterPin(downstream, PINDIR_INPUT, true, &input);
        if (SUCCEEDED(hr)) {
            hr = m_graph->Connect(output, input);
            input->Release();
        }
        return hr;
    }

    // Holds a reference from SetFiltergraph until the destructor.
    IGraphBuilder* m_graph = nullptr;
};

template <bool Version2>
HRESULT MakeBuilder(REFIID iid, void** object)
{
    auto* builder = new CCaptureGraphBuilder<Version2>;
    const HRESULT hr = builder->QueryInterface(iid, object);
    // Drops the reference from creation. After a successful query the caller's is the one left;
    // after a failed one the builder is destroyed.
    builder->Release();
    return hr;
}

} // namespace

void RegisterCaptureGraphBuilderClasses()
{
    CoRegisterInProcessClass(CLSID_CaptureGraphBuilder, &MakeBuilder<false>);
    CoRegisterInProcessClass(CLSID_CaptureGraphBuilder2, &MakeBuilder<true>);
}
