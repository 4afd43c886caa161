/*
 * Splits a stream among several outputs, or ends it in a counter. A tee's input pin hands
 * everything to CTeeFilter::Pass, which offers it to the outputs in order under the filter lock;
 * an output forwards the same sample or sends a copy of its own. Types are tied in both
 * directions: outputs offer what the connected input carries, and a connected output limits what
 * the input may be connected with. The infinite tee adds to its list of outputs while a pin
 * connects.
 */
#include "platform/dshow/Tees.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/CaptureOutputPin.h"
#include "platform/dshow/ObjectMaker.h"

#include <cstring>
#include <string>

class CTeeFilter::InputPin final : public CBaseInputPin {
public:
    explicit InputPin(CTeeFilter& tee) : CBaseInputPin(tee, "Input"), m_tee(tee) {}
    using CBaseInputPin::Receive;
    HRESULT Receive(const BYTE* data, LONG size) override { return m_tee.Pass(data, size); }
    HRESULT Receive(IMediaSample* sample) override { return m_tee.Pass(sample); }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override;

private:
    CTeeFilter& m_tee;
};

class CTeeFilter::OutputPin final : public CSampleOutputPin {
public:
    OutputPin(CTeeFilter& tee, const char* name, bool stripsTimes)
        : CSampleOutputPin(tee, name), m_tee(tee), m_stripsTimes(stripsTimes)
    {
    }

    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        // Without a connected input there is no type to offer, so the list is empty.
        if (index != 0 || !m_tee.m_input->IsConnected())
            return S_FALSE;
        return CopyMediaType(type, &m_tee.m_input->ConnectionType());
    }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        // Only major type and subtype are compared; a type that differs just in its format block
        // is accepted.
        const CBasePin& input = *m_tee.m_input;
        return input.IsConnected() && type.majortype == input.ConnectionType().majortype &&
                       type.subtype == input.ConnectionType().subtype
                   ? S_OK
                   : S_FALSE;
    }

    // The sample itself, or a copy without times from the pin's own allocator.
    HRESULT Send(IMediaSample* sample)
    {
        // S_FALSE is a success code, so an unconnected output does not count as a failure in Pass.
        if (!IsConnected())
            return S_FALSE;
        if (!m_stripsTimes)
            return Deliver(sample);
        IMediaSample* copy = FreeSample();
        if (!copy)
            return S_FALSE; // the preview keeps up as it can; the capture stream goes on
        BYTE *from = nullptr, *to = nullptr;
        sample->GetPointer(&from);
        copy->GetPointer(&to);
        // The copy's buffer may be smaller than the data, so the shorter length decides.
        const LONG length = std::min(sample->GetActualDataLength(), copy->GetSize());
        std::memcpy(to, from, size_t(length));
        copy->SetActualDataLength(length);
        // IsSyncPoint and IsDiscontinuity answer no with S_FALSE, which SUCCEEDED would take for a
        // yes; hence the comparison with S_OK.
        copy->SetSyncPoint(sample->IsSyncPoint() == S_OK);
        copy->SetDiscontinuity(sample->IsDiscontinuity() == S_OK);
        const HRESULT hr = Deliver(copy);
        copy->Release();
        return hr;
    }
    // Plain bytes carry no times, so there is nothing to strip and both kinds of output deliver
    // them alike.
    HRESULT Send(const BYTE* data, LONG size) { return IsConnected() ? Deliver(data, size) : S_FALSE; }

protected:
    // Only the copying output lends samples of its own.
    bool LendsSamples() override { return m_stripsTimes; }
    void OnConnectionChanged() override
    {
        CSampleOutputPin::OnConnectionChanged();
        // The call also comes on a disconnect, which must not make the tee add a pin.
        if (IsConnected())
            m_tee.OnOutputConnected();
    }

private:
    CTeeFilter& m_tee;
    bool m_stripsTimes;
};

// Any type while no output is connected; then only the one the outputs carry.
HRESULT CTeeFilter::InputPin::CheckMediaType(const AM_MEDIA_TYPE& type)
{
    // The first connected output decides, as the outputs take their type from the same input.
    for (const auto& output : m_tee.m_outputs)
        if (output->IsConnected())
            return type.majortype == output->ConnectionType().majortype &&
                           type.subtype == output->ConnectionType().subtype
                       ? S_OK
                       : S_FALSE;
    return S_OK;
}

CTeeFilter::CTeeFilter(const char* name, const CLSID& clsid)
    : CBaseFilter(name, clsid), m_input(std::make_unique<InputPin>(*this))
{
}

CTeeFilter::~CTeeFilter() = default;

int CTeeFilter::PinCount()
{
    // CInfTee::OnOutputConnected calls this with the filter lock already held, so that lock has to
    // be recursive.
    std::lock_guard lock(FilterLock());
    return 1 + int(m_outputs.size());
}

CBasePin* CTeeFilter::PinAt(int index)
{
    std::lock_guard lock(FilterLock());
    if (index == 0)
        return m_input.get();
    // Index 0 is the input and index i the output at i - 1: with two outputs, 2 gives the last one
    // and 3 gives null.
    return index > 0 && size_t(index) <= m_outputs.size() ? m_outputs[size_t(index - 1)].get() : nullptr;
}

CTeeFilter::OutputPin& CTeeFilter::AddOutput(const char* name, bool stripsTimes)
{
    std::lock_guard lock(FilterLock());
    // The list holds pointers, so references and pin pointers given out earlier stay valid when it
    // grows.
    m_outputs.push_back(std::make_unique<OutputPin>(*this, name, stripsTimes));
    return *m_outputs.back();
}

HRESULT CTeeFilter::Pass(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    // The lock is held through all deliveries, which keeps the list of outputs from being changed
    // by another thread during the loop.
    std::lock_guard lock(FilterLock());
    ++m_samples;
    HRESULT hr = S_OK;
    // A failure does not end the loop. If the first output fails and the second succeeds, both
    // were served and the first one's error is returned; of several errors the earliest wins.
    for (const auto& output : m_outputs)
        if (const HRESULT sent = output->Send(sample); FAILED(sent) && SUCCEEDED(hr))
            hr = sent;
    return hr;
}

HRESULT CTeeFilter::Pass(const BYTE* data, LONG size)
{
    std::lock_guard lock(FilterLock());
    ++m_samples;
    HRESULT hr = S_OK;
    for (const auto& output : m_outputs)
        if (const HRESULT sent = output->Send(data, size); FAILED(sent) && SUCCEEDED(hr))
            hr = sent;
    return hr;
}

CSmartTee::CSmartTee() : CTeeFilter("Smart Tee", CLSID_SmartTee)
{
    // The order fixes the pin indexes: Capture is 1 and Preview is 2.
    AddOutput("Capture", false);
    AddOutput("Preview", true);
}

CInfTee::CInfTee() : CTeeFilter("Infinite Pin Tee Filter", CLSID_InfTee) { AddOutput("Output1", false); }

// Called under the filter lock while a pin connects.
void CInfTee::OnOutputConnected()
{
    // One free output is enough, so a new one is added only when none is left.
    for (int i = 1; i < PinCount(); ++i)
        if (!PinAt(i)->IsConnected())
            return;
    // PinCount includes the input, which makes it the next number: with only Output1 present it is
    // 2, giving Output2.
    const std::string name = "Output" + std::to_string(PinCount());
    AddOutput(name.c_str(), false);
}

// Accepts any type and counts each delivery without looking at its bytes or size.
class CNullRenderer::InputPin final : public CBaseInputPin {
public:
    explicit InputPin(CNullRenderer& renderer) : CBaseInputPin(renderer, "In"), m_renderer(renderer) {}
    using CBaseInputPin::Receive;
    HRESULT Receive(const BYTE*, LONG) override
    {
        ++m_renderer.m_samples;
        return S_OK;
    }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE&) override { return S_OK; }

private:
    CNullRenderer& m_renderer;
};

CNullRenderer::CNullRenderer()
    : CBaseFilter("Null Renderer", CLSID_NullRenderer), m_input(std::make_unique<InputPin>(*this))
{
}

CNullRenderer::~CNullRenderer() = default;

CBasePin* CNullRenderer::PinAt(int index) { return index == 0 ? m_input.get() : nullptr; }

void RegisterTeeAndNullRendererClasses()
{
    CoRegisterInProcessClass(CLSID_SmartTee, &MakeGraphObject<CSmartTee>);
    CoRegisterInProcessClass(CLSID_InfTee, &MakeGraphObject<CInfTee>);
    CoRegisterInProcessClass(CLSID_NullRenderer, &MakeGraphObject<CNullRenderer>);
}
