/*
 * A connection change rebuilds the pin's allocator, and a derived pin then draws buffers from it
 * through FreeSample without waiting. On top of that the capture pin answers property and format
 * queries: Get validates its arguments through QuerySupported, and SingleAudioStreamCaps builds on
 * GetFormat, which copies the pin's first media type into a record the caller frees. The property
 * page list is likewise allocated for the caller.
 */
#include "platform/dshow/CaptureOutputPin.h"

#include "platform/dshow/DevicePropertyPages.h"

#include <algorithm>
#include <cstring>

CSampleOutputPin::~CSampleOutputPin() { SafeRelease(m_allocator); }

LONG CSampleOutputPin::SampleBytes() { return LONG(std::max<ULONG>(ConnectionType().lSampleSize, 1)); }

IMediaSample* CSampleOutputPin::FreeSample()
{
    IMediaSample* sample = nullptr;
    if (IsConnected() && m_allocator)
        m_allocator->GetBuffer(&sample, nullptr, nullptr, AM_GBF_NOWAIT);
    return sample;
}

void CSampleOutputPin::OnConnectionChanged()
{
    // The old allocator goes first whatever the new state, since its buffers were sized for the
    // previous connection; after a disconnect nothing replaces it.
    if (m_allocator)
        m_allocator->Decommit();
    SafeRelease(m_allocator);
    if (!IsConnected() || !LendsSamples())
        return;
    m_allocator = new CMemAllocator;
    const ALLOCATOR_PROPERTIES wanted{4, SampleBytes(), 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    // On failure the pin stays connected but has no allocator, and FreeSample then returns null.
    if (FAILED(m_allocator->SetProperties(&wanted, &actual)) || FAILED(m_allocator->Commit()))
        SafeRelease(m_allocator);
}

HRESULT CCaptureOutputPin::QueryInterface(REFIID iid, void** object)
{
    // A null object falls through to CBasePin. The casts matter because each interface base has
    // its own address within the pin.
    if (object && iid == IID_IKsPropertySet)
        *object = static_cast<IKsPropertySet*>(this);
    else if (object && iid == IID_IAMStreamConfig)
        *object = static_cast<IAMStreamConfig*>(this);
    else
        return CBasePin::QueryInterface(iid, object);
    AddRef();
    return S_OK;
}

HRESULT CCaptureOutputPin::Set(REFGUID, DWORD, void*, DWORD, void*, DWORD) { return E_PROP_ID_UNSUPPORTED; }

HRESULT CCaptureOutputPin::QuerySupported(REFGUID set, DWORD id, DWORD* support)
{
    if (set != AMPROPSETID_Pin)
        return E_PROP_SET_UNSUPPORTED;
    if (id != AMPROPERTY_PIN_CATEGORY)
        return E_PROP_ID_UNSUPPORTED;
    if (support)
        *support = KSPROPERTY_SUPPORT_GET;
    return S_OK;
}

HRESULT CCaptureOutputPin::Get(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD dataBytes, DWORD* returned)
{
    if (const HRESULT hr = QuerySupported(set, id, nullptr); FAILED(hr))
        return hr;
    if (!data || dataBytes < sizeof(GUID))
        return E_UNEXPECTED;
    std::memcpy(data, &m_category, sizeof(GUID));
    if (returned)
        *returned = sizeof(GUID);
    return S_OK;
}

HRESULT CCaptureOutputPin::GetNumberOfCapabilities(int* count, int* size)
{
    if (!count || !size)
        return E_POINTER;
    *count = CapabilityCount(), *size = CapabilityBytes();
    return S_OK;
}

HRESULT CCaptureOutputPin::SingleAudioStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps,
                                                 const AUDIO_STREAM_CONFIG_CAPS& record)
{
    if (!type || !caps)
        return E_POINTER;
    *type = nullptr;
    if (index != 0)
        return S_FALSE;
    if (FAILED(GetFormat(type)))
        return E_OUTOFMEMORY;
    // Copies the whole audio record, so the size CapabilityBytes reports for such a pin must be no
    // smaller than it.
    std::memcpy(caps, &record, sizeof record);
    return S_OK;
}

HRESULT CCaptureOutputPin::GetFormat(AM_MEDIA_TYPE** type)
{
    if (!type)
        return E_POINTER;
    *type = nullptr;
    AM_MEDIA_TYPE first;
    const HRESULT hr = GetMediaType(0, &first);
    // S_FALSE means the pin has no type at index 0; it becomes an error so that a caller testing
    // FAILED does not go on to use the null record.
    if (hr != S_OK)
        return FAILED(hr) ? hr : VFW_E_NOT_CONNECTED;
    *type = CreateMediaType(&first);
    FreeMediaType(first);
    return *type ? S_OK : E_OUTOFMEMORY;
}

HRESULT CCapturePinFormatPages::GetPages(CAUUID* pages)
{
    if (!pages)
        return E_POINTER;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems)
        return E_OUTOFMEMORY;
    pages->pElems[0] = CLSID_CaptureFormatPropertyPage;
    pages->cElems = 1;
    return S_OK;
}
