// The colour converter the graph puts between two video pins whose types do
// not meet: its input takes RGB24, YUY2, UYVY, YV12 or I420 pictures (the
// renderer takes all but I420 as they are), its output gives each picture in
// one colour format (YUY2 or top-down RGB24) of the same size and frame rate.
#pragma once

#include "platform/dshow/TransformFilter.h"

#include <vector>

// clang-format off
inline constexpr CLSID CLSID_Colour = {0x1643E180, 0x90F5, 0x11CE, {0x97, 0xD5, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
// clang-format on

class CColourConverter final : public CTransformFilter {
public:
    // output: MEDIASUBTYPE_YUY2 or MEDIASUBTYPE_RGB24.
    explicit CColourConverter(const GUID& output);

protected:
    HRESULT CheckInputType(const AM_MEDIA_TYPE& type) override;
    HRESULT GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output) override;
    HRESULT Transform(const BYTE* data, LONG size) override;

private:
    const GUID m_output;
    std::vector<BYTE> m_bgr, m_converted;
};

// Pixels three bytes each (red first, or blue first when bgr) into YUY2
// (BT.601 studio range), two pixels sharing chroma; rows top down.
void PackedRgbToYuy2(const BYTE* pixels, int rowBytes, bool bgr, int width, int height, BYTE* yuy2);
