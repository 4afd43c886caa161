/*
 * Feeds frames the program computes into a DirectShow graph through one output pin. SetMediaType
 * puts a copy of the type into the pin, which offers it when the graph connects. After that
 * SendFrame delivers each frame's bits to the connected filter, so type, connection and frames
 * have to come in that order. Register, SetMediaType and SendFrame each hold the filter lock while
 * they use the listener or the pin.
 */
#include "monitor/VideoSourceFilter.h"

#include "import/ProgressCallback.h"
#include "pictures/VideoFrame.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/GraphHelpers.h"

#include <cstring>

#include <memory>

class CJYVideoSourceFilter::OutputPin final : public CBasePin {
public:
    explicit OutputPin(CBaseFilter& owner) : CBasePin(owner, PINDIR_OUTPUT, "Output") {}
    ~OutputPin() override { FreeMediaType(m_offered); }

    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        // Only major type and subtype are compared, so a type of another picture size passes. A
        // refusal is S_FALSE, which SUCCEEDED accepts: compare with S_OK.
        return m_offered.majortype == type.majortype && m_offered.subtype == type.subtype ? S_OK : S_FALSE;
    }
    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        return index == 0 && m_offered.majortype == MEDIATYPE_Video ? CopyMediaType(type, &m_offered) : S_FALSE;
    }
    HRESULT Offer(const AM_MEDIA_TYPE& type)
    {
        // The old format block has to go before the copy overwrites the pointer to it, or it would
        // leak.
        FreeMediaType(m_offered);
        return CopyMediaType(&m_offered, &type);
    }

private:
    AM_MEDIA_TYPE m_offered;
};

CJYVideoSourceFilter::CJYVideoSourceFilter()
    : CBaseFilter("JYVideoSourceFilter"), m_pin(std::make_unique<OutputPin>(*this))
{
}

CJYVideoSourceFilter::~CJYVideoSourceFilter() { SafeRelease(m_listener); }

HRESULT CJYVideoSourceFilter::QueryInterface(REFIID iid, void** object)
{
    if (object && iid == IID_IJYVideoSource2) {
        *object = static_cast<IJYVideoSource2*>(this);
        AddRef();
        return S_OK;
    }
    if (object && iid == IID_IZqListenerRegistration) {
        *object = static_cast<IZqListenerRegistration*>(this);
        AddRef();
        return S_OK;
    }
    return CBaseFilter::QueryInterface(iid, object);
}

CBasePin* CJYVideoSourceFilter::PinAt(int index) { return index == 0 ? m_pin.get() : nullptr; }

// Thirteen words of zero, then the listener.
HRESULT CJYVideoSourceFilter::Register(const void* record)
{
    if (!record)
        return E_POINTER;
    IZQUserInterfaceCallback* listener = nullptr;
    // The pointer lies 13 * 4 = 52 bytes in, which is no multiple of 8, so a 64-bit pointer there
    // is unaligned; hence memcpy instead of a cast.
    std::memcpy(&listener, static_cast<const BYTE*>(record) + 13 * sizeof(uint32_t), sizeof listener);
    if (!listener)
        return E_INVALIDARG;
    std::lock_guard lock(FilterLock());
    // AddRef comes before the release, so registering the current listener again can't destroy it
    // in between.
    listener->AddRef();
    SafeRelease(m_listener);
    m_listener = listener;
    return S_OK;
}

void CJYVideoSourceFilter::OnStateChanged(FILTER_STATE state)
{
    if (state == State_Running && m_listener)
        m_listener->SetMode(0, nullptr, 0);
}

HRESULT CJYVideoSourceFilter::SetLayout(const void* layout)
{
    // Only the address is kept, so the layout must outlive its use here.
    m_layout = layout;
    return S_OK;
}

HRESULT CJYVideoSourceFilter::SetMediaType(const AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    std::lock_guard lock(FilterLock());
    return m_pin->Offer(*type);
}

HRESULT CJYVideoSourceFilter::SendFrame(IZQVideoFrame* frame, uint32_t)
{
    if (!frame)
        return E_POINTER;
    std::lock_guard lock(FilterLock());
    if (!m_pin->IsConnected())
        return VFW_E_NOT_CONNECTED;
    const ULONG sampleSize = m_pin->ConnectionType().lSampleSize;
    const BITMAPINFOHEADER* format = frame->GetFormat();
    // A frame whose header leaves biSizeImage at 0 counts as exactly one connection sample and so
    // passes the size test below.
    const LONG size = format && format->biSizeImage ? LONG(format->biSizeImage) : LONG(sampleSize);
    if (!frame->GetBits() || ULONG(size) < sampleSize)
        return E_INVALIDARG;
    const HRESULT hr = m_pin->Deliver(frame->GetBits(), size);
    if (SUCCEEDED(hr))
        ++m_framesSent;
    return hr;
}

void RegisterVideoSourceFilterClass()
{
    RegisterFilterModule("jyvideosource.ax", CLSID_JYVideoSourceFilter);
    CoRegisterInProcessClass(CLSID_JYVideoSourceFilter, [](REFIID iid, void** object) -> HRESULT {
        auto* filter = new CJYVideoSourceFilter;
        const HRESULT hr = filter->QueryInterface(iid, object);
        // Gives back the creation reference: the caller's from QueryInterface remains, or none
        // when the interface was refused.
        filter->Release();
        return hr;
    });
}
