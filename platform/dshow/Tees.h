// Filters that split or end a stream: the smart tee (a capture output that
// passes each sample as it is and a preview output that gets a copy without
// times, so a renderer shows it at once), the infinite tee (every sample to
// each connected output; a new free output appears whenever the last free
// one connects) and the null renderer (takes any stream and counts it).
// Outputs connect only once the input has, and offer the input's type.
#pragma once

#include "platform/dshow/BaseFilter.h"

#include <atomic>
#include <memory>
#include <vector>

// clang-format off
inline constexpr CLSID CLSID_SmartTee = {0xCC58E280, 0x8AA1, 0x11D1, {0xB3, 0xF1, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
inline constexpr CLSID CLSID_InfTee = {0xF8388A40, 0xD5BB, 0x11D0, {0xBE, 0x5A, 0x00, 0x80, 0xC7, 0x06, 0x56, 0x8E}};
inline constexpr CLSID CLSID_NullRenderer = {0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
// clang-format on

class CTeeFilter : public CBaseFilter {
public:
    ~CTeeFilter() override;

    int PinCount() override;
    CBasePin* PinAt(int index) override;
    int SamplesPassed() const { return m_samples; }

protected:
    class InputPin;
    class OutputPin;
    CTeeFilter(const char* name, const CLSID& clsid);
    // The pins after the input, in order.
    OutputPin& AddOutput(const char* name, bool stripsTimes);
    virtual void OnOutputConnected() {}

private:
    friend class InputPin;
    friend class OutputPin;
    HRESULT Pass(IMediaSample* sample);
    HRESULT Pass(const BYTE* data, LONG size);

    std::unique_ptr<InputPin> m_input;
    std::vector<std::unique_ptr<OutputPin>> m_outputs;
    std::atomic<int> m_samples{0};
};

class CSmartTee final : public CTeeFilter {
public:
    CSmartTee();
};

class CInfTee final : public CTeeFilter {
public:
    CInfTee();

protected:
    void OnOutputConnected() override;
};

class CNullRenderer final : public CBaseFilter {
public:
    CNullRenderer();
    ~CNullRenderer() override;

    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override;
    int SamplesReceived() const { return m_samples; }

private:
    class InputPin;
    std::unique_ptr<InputPin> m_input;
    std::atomic<int> m_samples{0};
};

// Enters the three filters into the class registry.
void RegisterTeeAndNullRendererClasses();
