/*
 * Turns each incoming picture into top-down, blue-first RGB24 and from there, if asked, into YUY2.
 * CheckInputType admits only types with a usable VIDEOINFOHEADER2, which GetOutputType and
 * Transform then read without checking again. GetOutputType must describe exactly the layout
 * Transform delivers, since the receiving side reads the picture by it. Two member buffers hold
 * the picture between the steps and are overwritten by the next one.
 */
#include "platform/dshow/ColourConverter.h"

#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/VideoRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
BYTE ClampToByte(int value) { return BYTE(std::clamp(value, 0, 255)); }
} // namespace

void PackedRgbToYuy2(const BYTE* pixels, int rowBytes, bool bgr, int width, int height, BYTE* yuy2)
{
    const int red = bgr ? 2 : 0, blue = bgr ? 0 : 2;
    for (int row = 0; row < height; ++row) {
        // A row like the one above converts like it (test pictures and
        // letterbox bands are made of such rows; others differ at once).
        const BYTE* source = pixels + size_t(row) * rowBytes;
        // Compares pixel bytes only, so differing row padding does not matter. The copy length
        // equals what the pair loop below writes: for width 6, 3 * 4 = 12 bytes.
        if (row > 0 && std::memcmp(source, source - rowBytes, size_t(3) * width) == 0) {
            BYTE* t = yuy2 + size_t(row) * width * 2;
            std::memcpy(t, t - size_t(width) * 2, size_t(width / 2) * 4);
            continue;
        }
        for (int x = 0; x + 1 < width; x += 2) {
            const BYTE* p = pixels + size_t(row) * rowBytes + size_t(x) * 3;
            int y[2], u = 0, v = 0;
            for (int i = 0; i < 2; ++i) {
                const int r = p[3 * i + red], g = p[3 * i + 1], b = p[3 * i + blue];
                // Fixed-point weights over 256, with 128 added to round. White gives y = (56228 >>
                // 8) + 16 = 235 and 128 for both chroma terms; pure red gives 82, 90 and 240. The
                // chroma terms add up over the two pixels and are halved when stored.
                y[i] = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
                u += ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
                v += ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
            }
            BYTE* t = yuy2 + size_t(row) * width * 2 + size_t(x) * 2;
            t[0] = ClampToByte(y[0]), t[1] = ClampToByte(u / 2), t[2] = ClampToByte(y[1]), t[3] = ClampToByte(v / 2);
        }
    }
}

CColourConverter::CColourConverter(const GUID& output)
    : CTransformFilter("Colour Converter", CLSID_Colour), m_output(output)
{
}

HRESULT CColourConverter::CheckInputType(const AM_MEDIA_TYPE& type)
{
    const VIDEOINFOHEADER2* info = VideoInfo2Of(type);
    if (type.majortype != MEDIATYPE_Video || !info || info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0)
        return S_FALSE;
    for (const GUID& subtype :
         {MEDIASUBTYPE_RGB24, MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY, MEDIASUBTYPE_YV12, MEDIASUBTYPE_I420})
        if (type.subtype == subtype)
            return S_OK;
    return S_FALSE;
}

HRESULT CColourConverter::GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output)
{
    if (!output)
        return E_POINTER;
    *output = AM_MEDIA_TYPE{};
    if (!input)
        return VFW_E_NOT_CONNECTED;
    const HRESULT hr = CopyMediaType(output, input);
    if (FAILED(hr))
        return hr;
    // The copy has its own format block, so the edits leave the input type alone, and fields not
    // set here, such as the frame time, carry over.
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(output->pbFormat);
    BITMAPINFOHEADER& header = info->bmiHeader;
    const LONG width = header.biWidth, height = std::abs(header.biHeight);
    const bool yuy2 = m_output == MEDIASUBTYPE_YUY2;
    output->subtype = m_output;
    // For 720 by 576, YUY2 takes 2 * 720 * 576 = 829440 bytes. The RGB24 size goes through
    // RgbRowBytes, as the buffer in Transform does, so the two agree.
    output->lSampleSize = ULONG(yuy2 ? 2 * width * height : RgbRowBytes(width) * height);
    // Both top down: YUY2 says so with a positive height, RGB24 with a negative one.
    header.biHeight = yuy2 ? height : -height;
    header.biBitCount = yuy2 ? 16 : 24;
    header.biCompression = yuy2 ? MEDIASUBTYPE_YUY2.Data1 : 0;
    header.biSizeImage = output->lSampleSize;
    return S_OK;
}

HRESULT CColourConverter::Transform(const BYTE* data, LONG size)
{
    const AM_MEDIA_TYPE& input = InputPin().ConnectionType();
    const BITMAPINFOHEADER& header = VideoInfo2Of(input)->bmiHeader;
    const int width = header.biWidth, height = std::abs(header.biHeight);
    const int rowBytes = RgbRowBytes(width);
    // Refilled with zeros for each picture, so bytes the conversion does not write keep nothing of
    // the previous one.
    m_bgr.assign(size_t(rowBytes) * height, 0);
    // Only for RGB24 does a positive height mean bottom-up rows; the YUV formats are read top down
    // whatever the sign.
    const bool bottomUp = input.subtype == MEDIASUBTYPE_RGB24 && header.biHeight > 0;
    if (!ConvertVideoSampleToRgb24(input.subtype, data, size, width, height, bottomUp, m_bgr.data(), rowBytes))
        return E_FAIL;
    if (m_output != MEDIASUBTYPE_YUY2)
        return DeliverSample(m_bgr.data(), LONG(m_bgr.size()));
    m_converted.resize(size_t(2) * width * height);
    PackedRgbToYuy2(m_bgr.data(), rowBytes, true, width, height, m_converted.data());
    return DeliverSample(m_converted.data(), LONG(m_converted.size()));
}
