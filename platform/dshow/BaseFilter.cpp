#include "platform/dshow/BaseFilter.h"

#include <cstring>

CBaseFilter::CBaseFilter(const char* name, const CLSID& clsid) : m_name(name ? name : ""), m_clsid(clsid) {}

CBaseFilter::~CBaseFilter() = default;

HRESULT CBaseFilter::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IBaseFilter)
        return E_NOINTERFACE;
    *object = static_cast<IBaseFilter*>(this);
    AddRef();
    return S_OK;
}

ULONG CBaseFilter::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CBaseFilter::GetClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = m_clsid;
    return m_clsid == GUID_NULL ? E_NOTIMPL : S_OK;
}

HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE* state)
{
    if (!state)
        return E_POINTER;
    *state = m_state;
    return S_OK;
}

HRESULT CBaseFilter::GetPin(int index, IPin** pin)
{
    if (!pin)
        return E_POINTER;
    *pin = nullptr;
    if (index < 0 || index >= PinCount())
        return S_FALSE;
    *pin = PinAt(index);
    (*pin)->AddRef();
    return S_OK;
}

HRESULT CBaseFilter::JoinFilterGraph(IGraphBuilder* graph, const char* name)
{
    std::lock_guard lock(m_lock);
    m_graph = graph;
    if (name)
        m_name = name;
    return S_OK;
}

HRESULT CBaseFilter::SetState(FILTER_STATE state)
{
    std::lock_guard lock(m_lock);
    if (m_state == state)
        return S_OK;
    m_state = state;
    OnStateChanged(state);
    return S_OK;
}

void CBaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2)
{
    IMediaEventSink* sink = nullptr;
    if (m_graph && SUCCEEDED(m_graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
        sink->Notify(code, param1, param2);
        sink->Release();
    }
}

// ---- pins --------------------------------------------------------------------------------

CBasePin::CBasePin(CBaseFilter& owner, PIN_DIRECTION direction, const char* name)
    : m_owner(owner), m_direction(direction), m_name(name ? name : "")
{
}

CBasePin::~CBasePin()
{
    SafeRelease(m_peer);
    FreeMediaType(m_type);
}

HRESULT CBasePin::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IPin)
        return E_NOINTERFACE;
    *object = static_cast<IPin*>(this);
    AddRef();
    return S_OK;
}

void CBasePin::Attach(IPin* peer, const AM_MEDIA_TYPE& type)
{
    peer->AddRef();
    m_peer = peer;
    FreeMediaType(m_type);
    CopyMediaType(&m_type, &type);
    OnConnectionChanged();
}

HRESULT CBasePin::TryConnect(IPin* receiver, const AM_MEDIA_TYPE& type)
{
    if (CheckMediaType(type) != S_OK)
        return VFW_E_TYPE_NOT_ACCEPTED;
    const HRESULT hr = receiver->ReceiveConnection(this, &type);
    if (SUCCEEDED(hr))
        Attach(receiver, type);
    return hr;
}

HRESULT CBasePin::Connect(IPin* receiver, const AM_MEDIA_TYPE* type)
{
    if (!receiver)
        return E_POINTER;
    std::lock_guard lock(m_owner.FilterLock());
    if (m_peer)
        return VFW_E_ALREADY_CONNECTED;
    if (m_direction != PINDIR_OUTPUT)
        return E_UNEXPECTED;
    if (type)
        return TryConnect(receiver, *type);
    // The own types first, then the receiver's.
    for (IPin* source : {static_cast<IPin*>(this), receiver})
        for (int i = 0;; ++i) {
            AM_MEDIA_TYPE candidate;
            if (source->GetMediaType(i, &candidate) != S_OK)
                break;
            const HRESULT hr = TryConnect(receiver, candidate);
            FreeMediaType(candidate);
            if (SUCCEEDED(hr))
                return hr;
        }
    return VFW_E_NO_ACCEPTABLE_TYPES;
}

HRESULT CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type)
{
    if (!connector || !type)
        return E_POINTER;
    std::lock_guard lock(m_owner.FilterLock());
    if (m_peer)
        return VFW_E_ALREADY_CONNECTED;
    if (m_direction != PINDIR_INPUT || CheckMediaType(*type) != S_OK)
        return VFW_E_TYPE_NOT_ACCEPTED;
    Attach(connector, *type);
    return S_OK;
}

HRESULT CBasePin::Disconnect()
{
    std::lock_guard lock(m_owner.FilterLock());
    if (!m_peer)
        return S_FALSE;
    SafeRelease(m_peer);
    FreeMediaType(m_type);
    m_type = AM_MEDIA_TYPE{};
    OnConnectionChanged();
    return S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin** pin)
{
    if (!pin)
        return E_POINTER;
    std::lock_guard lock(m_owner.FilterLock());
    *pin = m_peer;
    if (!m_peer)
        return VFW_E_NOT_CONNECTED;
    m_peer->AddRef();
    return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    std::lock_guard lock(m_owner.FilterLock());
    if (!m_peer)
        return VFW_E_NOT_CONNECTED;
    return CopyMediaType(type, &m_type);
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* info)
{
    if (!info)
        return E_POINTER;
    info->pFilter = &m_owner;
    m_owner.AddRef();
    info->dir = m_direction;
    std::memset(info->achName, 0, sizeof info->achName);
    std::strncpy(info->achName, m_name.c_str(), sizeof info->achName - 1);
    return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* direction)
{
    if (!direction)
        return E_POINTER;
    *direction = m_direction;
    return S_OK;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* type)
{
    return type && CheckMediaType(*type) == S_OK ? S_OK : S_FALSE;
}

HRESULT CBasePin::PeerInput(IMemInputPin** input)
{
    IPin* peer = nullptr;
    if (FAILED(ConnectedTo(&peer)))
        return VFW_E_NOT_CONNECTED;
    const HRESULT hr = peer->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(input));
    peer->Release();
    return hr;
}

HRESULT CBasePin::Deliver(const BYTE* data, LONG size)
{
    IMemInputPin* input = nullptr;
    HRESULT hr = PeerInput(&input);
    if (SUCCEEDED(hr)) {
        hr = input->Receive(data, size);
        input->Release();
    }
    return hr;
}

HRESULT CBasePin::Deliver(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    IMemInputPin* input = nullptr;
    HRESULT hr = PeerInput(&input);
    if (SUCCEEDED(hr)) {
        hr = input->Receive(sample);
        input->Release();
    }
    return hr;
}

HRESULT CBaseInputPin::Receive(IMediaSample* sample)
{
    BYTE* data = nullptr;
    if (!sample || FAILED(sample->GetPointer(&data)))
        return E_POINTER;
    return Receive(data, sample->GetActualDataLength());
}

HRESULT CBaseInputPin::GetAllocator(IMemAllocator** allocator)
{
    if (!allocator)
        return E_POINTER;
    *allocator = new CMemAllocator;
    return S_OK;
}

HRESULT CBaseInputPin::QueryInterface(REFIID iid, void** object)
{
    if (object && iid == IID_IMemInputPin) {
        *object = static_cast<IMemInputPin*>(this);
        AddRef();
        return S_OK;
    }
    return CBasePin::QueryInterface(iid, object);
}
