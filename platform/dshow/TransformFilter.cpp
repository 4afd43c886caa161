/*
 * Basis for filters that turn one input stream into one output stream. Bytes from the input pin go
 * through Receive, which checks the connection and state, to the derived class's Transform;
 * DeliverSample sends results on through the output pin. The output's type is derived from the
 * input's connection, so a change there can force the output to reconnect.
 */
#include "platform/dshow/TransformFilter.h"

#include <cstring>

namespace {
bool SameFormat(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b)
{
    // With an empty format block the pointers may be null, so memcmp is not reached.
    return a.majortype == b.majortype && a.subtype == b.subtype && a.cbFormat == b.cbFormat &&
           (a.cbFormat == 0 || std::memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0);
}
} // namespace

class CTransformFilter::Input final : public CBaseInputPin {
public:
    explicit Input(CTransformFilter& filter) : CBaseInputPin(filter, "Input"), m_filter(filter) {}

    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override { return m_filter.CheckInputType(type); }
    using CBaseInputPin::Receive;
    HRESULT Receive(const BYTE* data, LONG size) override { return m_filter.Receive(data, size); }

protected:
    void OnConnectionChanged() override { m_filter.OnInputChanged(); }

private:
    CTransformFilter& m_filter;
};

class CTransformFilter::Output final : public CBasePin {
public:
    explicit Output(CTransformFilter& filter) : CBasePin(filter, PINDIR_OUTPUT, "Output"), m_filter(filter) {}

    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        AM_MEDIA_TYPE offered;
        const HRESULT hr = OfferedType(&offered);
        // Only the very type the filter would offer now is accepted, format block included.
        const bool same = SUCCEEDED(hr) && SameFormat(offered, type);
        FreeMediaType(offered);
        return same ? S_OK : S_FALSE;
    }
    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        if (index != 0)
            return S_FALSE;
        return SUCCEEDED(OfferedType(type)) ? S_OK : S_FALSE;
    }
    HRESULT OfferedType(AM_MEDIA_TYPE* type)
    {
        const CBasePin& input = *m_filter.m_input;
        // GetOutputType gets null while the input is unconnected and has to cope with that.
        return m_filter.GetOutputType(input.IsConnected() ? &input.ConnectionType() : nullptr, type);
    }

private:
    CTransformFilter& m_filter;
};

CTransformFilter::CTransformFilter(const char* name, const CLSID& clsid)
    : CBaseFilter(name, clsid), m_input(std::make_unique<Input>(*this)), m_output(std::make_unique<Output>(*this))
{
}

CTransformFilter::~CTransformFilter() = default;

CBasePin* CTransformFilter::PinAt(int index)
{
    // Input and Output are unrelated pointer types to the conditional operator, so one is cast to
    // their common base.
    return index == 0 ? static_cast<CBasePin*>(m_input.get()) : index == 1 ? m_output.get() : nullptr;
}

CBasePin& CTransformFilter::InputPin() const { return *m_input; }
CBasePin& CTransformFilter::OutputPin() const { return *m_output; }

HRESULT CTransformFilter::Receive(const BYTE* data, LONG size)
{
    // Transform runs under the filter lock, so a state change that takes the lock waits until the
    // data is through.
    std::lock_guard lock(FilterLock());
    if (!m_input->IsConnected())
        return VFW_E_NOT_CONNECTED;
    if (State() == State_Stopped)
        return VFW_E_WRONG_STATE;
    return Transform(data, size);
}

HRESULT CTransformFilter::DeliverSample(const BYTE* data, LONG size)
{
    const HRESULT hr = m_output->Deliver(data, size);
    // Only deliveries the output reports as successful are counted.
    if (SUCCEEDED(hr))
        ++m_samplesPassed;
    return hr;
}

void CTransformFilter::OnInputChanged()
{
    // This also runs when the input disconnects; an output connection is then left as it is.
    if (!m_input->IsConnected() || !m_output->IsConnected())
        return;
    AM_MEDIA_TYPE wanted;
    // The output is reconnected only if the type it would offer now differs from the one it is
    // connected with.
    if (SUCCEEDED(m_output->OfferedType(&wanted)) && !SameFormat(wanted, m_output->ConnectionType())) {
        IPin* peer = nullptr;
        // ConnectedTo adds a reference, which keeps the peer alive while both ends are
        // disconnected; it is released after the new connection attempt.
        if (SUCCEEDED(m_output->ConnectedTo(&peer))) {
            // Disconnect ends only its own pin's side, so both pins are told before they can
            // connect again.
            peer->Disconnect();
            m_output->Disconnect();
            m_output->Connect(peer, &wanted);
            peer->Release();
        }
    }
    FreeMediaType(wanted);
}
