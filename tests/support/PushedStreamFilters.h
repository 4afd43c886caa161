// Filters a graph test or bench wraps a filter between: a source that offers
// one stream type and sends what is pushed into it, and a sink that keeps each
// sample it receives and the type they came in.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/BdaPins.h"
#include "platform/dshow/MediaTypes.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tev::test {

inline std::vector<BYTE> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

class PushedStreamSource final : public CBaseFilter {
public:
    explicit PushedStreamSource(const AM_MEDIA_TYPE& type) : CBaseFilter("Pushed Stream"), m_pin(*this, type) {}
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_pin : nullptr; }
    HRESULT Send(const BYTE* data, LONG size) { return m_pin.Deliver(data, size); }

private:
    class Pin final : public CBasePin {
    public:
        Pin(CBaseFilter& owner, const AM_MEDIA_TYPE& type) : CBasePin(owner, PINDIR_OUTPUT, "Output")
        {
            CopyMediaType(&m_offered, &type);
        }
        ~Pin() override { FreeMediaType(m_offered); }
        HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
        {
            return type.subtype == m_offered.subtype ? S_OK : S_FALSE;
        }
        HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
        {
            return index == 0 ? CopyMediaType(type, &m_offered) : S_FALSE;
        }

    private:
        AM_MEDIA_TYPE m_offered{};
    } m_pin;
};

class CollectingSink final : public CBaseFilter {
public:
    CollectingSink()
        : CBaseFilter("Collector"), m_pin(
                                        *this, "Input", [](const AM_MEDIA_TYPE&) { return true; },
                                        [this](const BYTE* data, LONG size) {
                                            if (samples.empty())
                                                CopyMediaType(&m_received, &m_pin.ConnectionType());
                                            samples.emplace_back(data, data + size);
                                            return S_OK;
                                        })
    {
    }
    ~CollectingSink() override { FreeMediaType(m_received); }
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_pin : nullptr; }
    // The connection's type when the first sample came (empty before).
    const AM_MEDIA_TYPE& Type() const { return m_received; }
    // Every sample's bytes in the order they came.
    std::vector<BYTE> Bytes() const
    {
        std::vector<BYTE> all;
        for (const std::vector<BYTE>& sample : samples)
            all.insert(all.end(), sample.begin(), sample.end());
        return all;
    }
    std::vector<std::vector<BYTE>> samples;

private:
    bda::CCallbackInputPin m_pin;
    AM_MEDIA_TYPE m_received{};
};

} // namespace tev::test
