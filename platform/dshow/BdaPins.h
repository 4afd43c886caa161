// Pins of the digital-TV filters: an output pin of one media type (a null
// major type takes any type its peer offers), and an input pin that asks
// its filter whether it takes a type and hands it what comes in.
#pragma once

#include "platform/dshow/BaseFilter.h"

#include <functional>

namespace bda {

// clang-format off
inline constexpr GUID KSDATAFORMAT_TYPE_BDA_ANTENNA = {0x71985F41, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};
// clang-format on

AM_MEDIA_TYPE MakeMediaType(REFGUID major, REFGUID subtype);
// A transport stream connection.
AM_MEDIA_TYPE TransportStreamType();
// The connection of a network provider of that class to its tuner.
AM_MEDIA_TYPE AntennaTypeOf(REFCLSID provider);

class CTypedOutputPin : public CBasePin {
public:
    CTypedOutputPin(CBaseFilter& owner, const char* name, const AM_MEDIA_TYPE& type)
        : CBasePin(owner, PINDIR_OUTPUT, name), m_type(type)
    {
    }
    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override;
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override;
    const AM_MEDIA_TYPE& OfferedType() const { return m_type; }
    // The type offered from now on (its format block stays the caller's).
    void SetOfferedType(const AM_MEDIA_TYPE& type) { m_type = type; }
    // Called after the pin connected or disconnected.
    std::function<void()> onConnectionChanged;

protected:
    void OnConnectionChanged() override
    {
        if (onConnectionChanged)
            onConnectionChanged();
    }

private:
    AM_MEDIA_TYPE m_type;
};

class CCallbackInputPin : public CBaseInputPin {
public:
    using Check = std::function<bool(const AM_MEDIA_TYPE&)>;
    using Take = std::function<HRESULT(const BYTE*, LONG)>;
    // offered: the type the pin proposes to an output that offers none.
    CCallbackInputPin(CBaseFilter& owner, const char* name, Check check, Take take, AM_MEDIA_TYPE offered = {})
        : CBaseInputPin(owner, name), m_check(std::move(check)), m_take(std::move(take)), m_offered(offered)
    {
    }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override { return m_check(type) ? S_OK : S_FALSE; }
    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override;
    using CBaseInputPin::Receive;
    HRESULT Receive(const BYTE* data, LONG size) override { return m_take(data, size); }
    // Called after the pin connected or disconnected.
    std::function<void()> onConnectionChanged;

protected:
    void OnConnectionChanged() override
    {
        if (onConnectionChanged)
            onConnectionChanged();
    }

private:
    Check m_check;
    Take m_take;
    AM_MEDIA_TYPE m_offered;
};

// A receiver component: the tuner's transport stream passes it unchanged (one reference).
CBaseFilter* MakeReceiverFilter();

} // namespace bda
