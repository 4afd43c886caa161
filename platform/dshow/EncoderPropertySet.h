// The property set through which a capture card's own MPEG-2 encoder is
// driven (size, bit rate, sample rate, group of pictures), the pages that
// edit it, the card's capture pin, which offers the encoded program stream,
// and the filter both encoder cards are made on: it keeps the written
// values in an `EncoderSettings`, which the card hands to its encoder when
// it runs next.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/CaptureOutputPin.h"
#include "platform/dshow/DShow.h"
#include "platform/dshow/MediaTypes.h"

#include <cstdint>
#include <memory>

// clang-format off
inline constexpr GUID PROPSETID_MPEG2_HW_ENCODER = {0xD2185A40, 0x0398, 0x11D3, {0xA5, 0x3E, 0x00, 0xA0, 0xC9, 0xEF, 0x50, 0x6A}};
// Two pages of the format (set 0), four of the encoder (set 64).
inline constexpr CLSID CLSID_EncoderFormatPage1 = {0x71F96466, 0x78F3, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr CLSID CLSID_EncoderFormatPage2 = {0x71F96464, 0x78F3, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr CLSID CLSID_EncoderPage1 = {0xA2574AE1, 0x19D3, 0x11D3, {0xBD, 0x75, 0x00, 0x50, 0x04, 0x73, 0xF9, 0x6A}};
inline constexpr CLSID CLSID_EncoderPage2 = {0xA2574AE2, 0x19D3, 0x11D3, {0xBD, 0x75, 0x00, 0x50, 0x04, 0x73, 0xF9, 0x6A}};
inline constexpr CLSID CLSID_EncoderPage3 = {0xA2574AE3, 0x19D3, 0x11D3, {0xBD, 0x75, 0x00, 0x50, 0x04, 0x73, 0xF9, 0x6A}};
inline constexpr CLSID CLSID_EncoderPage4 = {0xA2574AE4, 0x19D3, 0x11D3, {0xBD, 0x75, 0x00, 0x50, 0x04, 0x73, 0xF9, 0x6A}};
// clang-format on

// Properties of the encoder set.
constexpr DWORD ENCODER_PROP_BITRATE_CODE = 0, ENCODER_PROP_BITRATE = 1, ENCODER_PROP_RESOLUTION = 3,
                ENCODER_PROP_MODE = 5, ENCODER_PROP_GOP = 6, ENCODER_PROP_SAMPLE_RATE = 11;

// What the encoder is set to; the size follows the resolution code and the standard.
struct EncoderSettings {
    int32_t bitRateCode = 10;
    uint16_t bitRateUnits = 2222; // bits per second / 2700
    int32_t resolutionCode = 0;
    uint8_t mode = 10;
    int32_t gop[2] = {15, 3}; // pictures per group, reference distance
    int32_t sampleRateCode = 1;
};

constexpr int64_t kEncoderBitRateUnit = 2700;

// The picture size of a resolution code under a standard (0 x 0 for a
// standard other than NTSC-M and PAL-B).
SIZE EncoderPictureSize(int32_t resolutionCode, LONG standard);
// 0 is 44,100, 2 is 32,000, any other 48,000 samples per second.
int32_t EncoderSampleRate(int32_t code);

// The property set's Set, Get and QuerySupported over the settings kept.
HRESULT SetEncoderProperty(EncoderSettings& settings, REFGUID set, DWORD id, const void* data, DWORD dataBytes);
HRESULT GetEncoderProperty(const EncoderSettings& settings, REFGUID set, DWORD id, void* data, DWORD dataBytes,
                           DWORD* returned);
HRESULT EncoderPropertySupport(REFGUID set, DWORD id, DWORD* support);
// The six pages of an encoder card, as ISpecifyPropertyPages hands them out.
HRESULT GetEncoderCardPages(CAUUID* pages);

// The capture pin of an encoder card: an MPEG-2 program stream only, handed
// on in the blocks the encoder makes.
class CEncoderCardCapturePin final : public CCaptureOutputPin {
public:
    explicit CEncoderCardCapturePin(CBaseFilter& card) : CCaptureOutputPin(card, "Capture", PIN_CATEGORY_CAPTURE) {}

    HRESULT SetFormat(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    int CapabilityCount() override { return 0; }
    HRESULT GetStreamCaps(int, AM_MEDIA_TYPE** type, BYTE* caps) override
    {
        if (!type || !caps)
            return E_POINTER;
        *type = nullptr;
        return S_FALSE;
    }
    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        if (index != 0)
            return S_FALSE;
        *type = AM_MEDIA_TYPE{};
        type->majortype = MEDIATYPE_Stream;
        type->subtype = MEDIASUBTYPE_MPEG2_PROGRAM;
        return S_OK;
    }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        return type.majortype == MEDIATYPE_Stream && type.subtype == MEDIASUBTYPE_MPEG2_PROGRAM ? S_OK : S_FALSE;
    }

protected:
    bool LendsSamples() override { return false; }
};

// An encoder card's filter: the encoder set over the settings it keeps, the
// card's six pages and its capture pin. The card answers for its analog
// standards (IAMAnalogVideoDecoder) while HasDecoder says so.
class CEncoderCardFilter : public CBaseFilter,
                           public IKsPropertySet,
                           public ISpecifyPropertyPages,
                           public IAMAnalogVideoDecoder {
public:
    CEncoderCardFilter(const char* name, const CLSID& clsid);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? m_pin.get() : nullptr; }

    // The encoder set; any other set is not supported.
    HRESULT Set(REFGUID set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes) override;
    HRESULT Get(REFGUID set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes,
                DWORD* returned) override;
    HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) override;
    HRESULT GetPages(CAUUID* pages) override;

    EncoderSettings Settings();

protected:
    virtual bool HasDecoder() const { return true; }

    std::unique_ptr<CEncoderCardCapturePin> m_pin;
    EncoderSettings m_settings; // under the filter's lock
};
