// A filter that hands each video sample on unchanged, in the type its input
// connected with. It stands in for the colour converter of PVR cards, whose
// preview and recording then see the card's uncompressed video.
#pragma once

#include "platform/dshow/TransformFilter.h"

// clang-format off
inline constexpr CLSID CLSID_CardColorConverter = {0x89B7EC37, 0xC81D, 0x492C, {0x90, 0xFF, 0x07, 0xAA, 0x6D, 0xC9, 0x5B, 0x7F}};
inline constexpr CLSID CLSID_CardColorConverterOld = {0x32EDFAC2, 0x2540, 0x11D6, {0x91, 0x9F, 0x00, 0xA0, 0xCC, 0xA0, 0xF7, 0xC6}};
// clang-format on

class CPassThroughVideoFilter final : public CTransformFilter {
public:
    CPassThroughVideoFilter();

protected:
    HRESULT CheckInputType(const AM_MEDIA_TYPE& type) override;
    HRESULT GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output) override;
};

// Enters the filter under both colour-converter class ids.
void RegisterCardColorConverterClasses();
