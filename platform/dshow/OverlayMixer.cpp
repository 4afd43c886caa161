/*
 * Video samples are turned into top-down RGB24 pictures, frame by frame, and pushed downstream.
 * CheckInputType decides which types may connect, GetOutputType derives the picture offered from
 * the input's type, and Transform converts by the type the input pin connected with. Both ends
 * must agree on size: Transform writes the width and absolute height that GetOutputType announced.
 * The two Make functions build complete media types with an allocated format block.
 */
#include "platform/dshow/OverlayMixer.h"

#include "platform/dshow/VideoRenderer.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr LONG kIdleWidth = 720, kIdleHeight = 576;
} // namespace

// The height may be negative, which marks a top-down picture, so only zero is refused; the width
// has to be positive.
bool IsDrawableVideoType(const AM_MEDIA_TYPE& type)
{
    const VIDEOINFOHEADER2* info = VideoInfo2Of(type);
    if (!info || info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0)
        return false;
    for (const GUID& subtype :
         {MEDIASUBTYPE_RGB24, MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY, MEDIASUBTYPE_YV12, MEDIASUBTYPE_VPVideo})
        if (type.subtype == subtype)
            return true;
    return false;
}

HRESULT MakeRgb24VideoType(LONG width, LONG height, AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    *type = AM_MEDIA_TYPE{};
    type->majortype = MEDIATYPE_Video;
    type->subtype = MEDIASUBTYPE_RGB24;
    type->formattype = FORMAT_VideoInfo2;
    type->lSampleSize = ULONG(RgbRowBytes(width) * height);
    if (!AllocFormatBlock(*type, sizeof(VIDEOINFOHEADER2)))
        return E_OUTOFMEMORY;
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type->pbFormat);
    info->rcSource = info->rcTarget = RECT{0, 0, width, height};
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    // A negative height marks the rows as top down, while lSampleSize is computed from the
    // positive one.
    info->bmiHeader.biHeight = -height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 24;
    info->bmiHeader.biSizeImage = type->lSampleSize;
    return S_OK;
}

HRESULT MakeYuy2VideoType(LONG width, LONG height, int64_t frameDuration, AM_MEDIA_TYPE* type)
{
    HRESULT hr = MakeRgb24VideoType(width, height, type);
    if (FAILED(hr))
        return hr;
    // The format block made for RGB24 is reused and only its differing fields are rewritten. YUY2
    // takes two bytes a pixel, so 720 x 576 gives 829440 bytes.
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type->pbFormat);
    type->subtype = MEDIASUBTYPE_YUY2;
    type->lSampleSize = ULONG(2 * width * height);
    info->bmiHeader.biBitCount = 16;
    // The FOURCC of a YUV subtype is the first field of its GUID.
    info->bmiHeader.biCompression = MEDIASUBTYPE_YUY2.Data1;
    info->bmiHeader.biSizeImage = type->lSampleSize;
    info->AvgTimePerFrame = frameDuration;
    return S_OK;
}

HRESULT COverlayMixer::CheckInputType(const AM_MEDIA_TYPE& type) { return IsDrawableVideoType(type) ? S_OK : S_FALSE; }

HRESULT COverlayMixer::GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output)
{
    const VIDEOINFOHEADER2* info = input ? VideoInfo2Of(*input) : nullptr;
    if (!info)
        return MakeRgb24VideoType(kIdleWidth, kIdleHeight, output);
    // The copied type keeps the sign of its height, so bottom-up RGB24 stays bottom up.
    if (input->subtype == MEDIASUBTYPE_RGB24) // composed as it comes
        return CopyMediaType(output, input);
    return MakeRgb24VideoType(info->bmiHeader.biWidth, std::abs(info->bmiHeader.biHeight), output);
}

HRESULT COverlayMixer::Transform(const BYTE* data, LONG size)
{
    const AM_MEDIA_TYPE& type = InputPin().ConnectionType();
    const VIDEOINFOHEADER2* info = VideoInfo2Of(type);
    if (!info)
        return E_UNEXPECTED;
    if (type.subtype == MEDIASUBTYPE_RGB24)
        return DeliverSample(data, size);
    const LONG width = info->bmiHeader.biWidth, height = std::abs(info->bmiHeader.biHeight);
    const int rowBytes = RgbRowBytes(width);
    // The buffer is a member so that its memory is reused from frame to frame.
    m_composed.resize(size_t(rowBytes) * height);
    // A positive source height means the rows come bottom up, and the converter is told so.
    if (!ConvertVideoSampleToRgb24(type.subtype, data, size, width, height, info->bmiHeader.biHeight > 0,
                                   m_composed.data(), rowBytes))
        return E_INVALIDARG;
    return DeliverSample(m_composed.data(), LONG(m_composed.size()));
}
