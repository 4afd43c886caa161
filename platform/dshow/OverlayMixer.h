// The overlay mixer: it takes video in RGB24, YUY2, UYVY or YV12 (and a
// display adapter's video port, packed as YUY2) and
// composes each frame in software into RGB24 of the same size (RGB24
// passes as it is), which its output hands to the renderer drawing the
// window. Before its
// input is connected the output offers a PAL-sized picture.
#pragma once

#include "platform/dshow/TransformFilter.h"

#include <vector>

class COverlayMixer final : public CTransformFilter {
public:
    COverlayMixer() : CTransformFilter("Overlay Mixer", CLSID_OverlayMixer) {}

protected:
    HRESULT CheckInputType(const AM_MEDIA_TYPE& type) override;
    HRESULT GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output) override;
    HRESULT Transform(const BYTE* data, LONG size) override;

private:
    std::vector<BYTE> m_composed;
};

// Whether a video type is one the layer's video filters draw: RGB24, YUY2,
// UYVY, YV12 or a video port's packed pictures, with a VIDEOINFOHEADER2 of
// a real size.
bool IsDrawableVideoType(const AM_MEDIA_TYPE& type);
// RGB24 top down (negative height) of that size, VIDEOINFOHEADER2.
HRESULT MakeRgb24VideoType(LONG width, LONG height, AM_MEDIA_TYPE* type);
// The same in YUY2 (a top-down picture) with its frame duration, as the decoders give their pictures.
HRESULT MakeYuy2VideoType(LONG width, LONG height, int64_t frameDuration, AM_MEDIA_TYPE* type);
