/*
 * Lets video through a transform filter while m_wanted, set by a caller, narrows what the input
 * accepts and rewrites the interlacing and aspect of the output type. A new wish affects types
 * checked or built after it, so it belongs before the connection.
 */
#include "platform/dshow/Vmr9Connector.h"

HRESULT CVmr9Connector::QueryInterface(REFIID iid, void** object)
{
    if (object && iid == IID_IVMR9Connector) {
        *object = static_cast<IVMR9Connector*>(this);
        AddRef();
        return S_OK;
    }
    return CTransformFilter::QueryInterface(iid, object);
}

HRESULT CVmr9Connector::SetMediaType(const AM_MEDIA_TYPE* type)
{
    std::lock_guard lock(FilterLock());
    // The format block is freed before the structure is cleared, or its pointer would be lost. A
    // null type then means any video.
    FreeMediaType(m_wanted);
    m_wanted = AM_MEDIA_TYPE{};
    return type ? CopyMediaType(&m_wanted, type) : S_OK;
}

HRESULT CVmr9Connector::SetLayout(const void* layout, uint32_t)
{
    m_layout = layout;
    return S_OK;
}

HRESULT CVmr9Connector::CheckInputType(const AM_MEDIA_TYPE& type)
{
    if (type.majortype != MEDIATYPE_Video || !VideoInfo2Of(type))
        return S_FALSE;
    // Only the subtype has to match; the picture size may differ.
    return m_wanted.majortype == GUID_NULL || m_wanted.subtype == type.subtype ? S_OK : S_FALSE;
}

HRESULT CVmr9Connector::GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output)
{
    if (!output)
        return E_POINTER;
    *output = AM_MEDIA_TYPE{};
    if (!input)
        return m_wanted.majortype == GUID_NULL ? VFW_E_NOT_CONNECTED : CopyMediaType(output, &m_wanted);
    const HRESULT hr = CopyMediaType(output, input);
    // The stream is shown as the mode takes it: interlaced or not, in its aspect.
    const VIDEOINFOHEADER2* wanted = VideoInfo2Of(m_wanted);
    if (SUCCEEDED(hr) && wanted && VideoInfo2Of(*output)) {
        // CopyMediaType gave the output its own format block, so these edits do not reach the
        // input's type.
        auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(output->pbFormat);
        info->dwInterlaceFlags = wanted->dwInterlaceFlags;
        info->dwPictAspectRatioX = wanted->dwPictAspectRatioX;
        info->dwPictAspectRatioY = wanted->dwPictAspectRatioY;
    }
    return hr;
}
