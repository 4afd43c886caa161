// A filter with one input and one output pin that passes each sample on,
// changed or not: the derived filter says which types its input takes,
// which its output offers (from the input's type once that is connected),
// and what becomes of a sample. When the input connects with a type the
// connected output no longer matches, the output connects again with the
// new type.
#pragma once

#include "platform/dshow/BaseFilter.h"

#include <memory>

class CTransformFilter : public CBaseFilter {
public:
    CTransformFilter(const char* name, const CLSID& clsid);
    ~CTransformFilter() override;

    int PinCount() override { return 2; }
    CBasePin* PinAt(int index) override;

    CBasePin& InputPin() const;
    CBasePin& OutputPin() const;
    int SamplesPassed() const { return m_samplesPassed; }

protected:
    virtual HRESULT CheckInputType(const AM_MEDIA_TYPE& type) = 0;
    // The output's type for the input's (null while the input is free).
    virtual HRESULT GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output) = 0;
    // Hands the sample, made over or not, to DeliverSample.
    virtual HRESULT Transform(const BYTE* data, LONG size) { return DeliverSample(data, size); }
    HRESULT DeliverSample(const BYTE* data, LONG size);

private:
    class Input;
    class Output;
    friend class Input;
    friend class Output;

    HRESULT Receive(const BYTE* data, LONG size);
    void OnInputChanged();

    std::unique_ptr<Input> m_input;
    std::unique_ptr<Output> m_output;
    int m_samplesPassed = 0;
};
