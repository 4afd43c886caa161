// An output pin that offers one media type, which its filter sets while
// the pin is unconnected, and connects only with that major and subtype.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/MediaTypes.h"

class CFixedTypeOutputPin : public CBasePin {
public:
    CFixedTypeOutputPin(CBaseFilter& owner, const char* name) : CBasePin(owner, PINDIR_OUTPUT, name) {}
    ~CFixedTypeOutputPin() override { FreeMediaType(m_type); }

    // VFW_E_WRONG_STATE while connected.
    HRESULT SetType(const AM_MEDIA_TYPE* type)
    {
        if (!type)
            return E_POINTER;
        if (IsConnected())
            return VFW_E_WRONG_STATE;
        AM_MEDIA_TYPE copy{};
        const HRESULT hr = CopyMediaType(&copy, type);
        if (FAILED(hr))
            return hr;
        FreeMediaType(m_type);
        m_type = copy;
        return S_OK;
    }
    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        if (index != 0 || m_type.majortype == GUID_NULL)
            return S_FALSE;
        *type = AM_MEDIA_TYPE{};
        return CopyMediaType(type, &m_type);
    }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        return m_type.majortype != GUID_NULL && type.majortype == m_type.majortype && type.subtype == m_type.subtype
                   ? S_OK
                   : S_FALSE;
    }

private:
    AM_MEDIA_TYPE m_type{};
};
