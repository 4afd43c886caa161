// A capture card with an MPEG-2 encoder of its own, for machines without
// one: its capture pin delivers an MPEG-2 program stream (mpeg2video and
// mp2 through libavcodec, multiplexed by libavformat) of the simulated
// source's pictures and a tone, one frame's worth per frame time of the
// graph clock. The encoder is driven through a kernel-streaming property
// set of the filter: size, bit rate and sample rate are written and read
// back there, and take effect when the filter runs next. The filter names
// its encoder pages through ISpecifyPropertyPages.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/ReferenceClock.h"
#include "platform/dshow/SimulatedDevices.h"

#include <memory>
#include <string>
#include <vector>

// clang-format off
inline constexpr CLSID CLSID_SimulatedEncoderCard = {0x6A0F3D21, 0x8C47, 0x4E15, {0xB2, 0x9D, 0x17, 0x5E, 0xC3, 0x40, 0x6B, 0x92}};
// The encoder's property set and its pages: two of the format (set 0), four of the encoder (set 64).
inline constexpr GUID PROPSETID_MPEG2_HW_ENCODER = {0xD2185A40, 0x0398, 0x11D3, {0xA5, 0x3E, 0x00, 0xA0, 0xC9, 0xEF, 0x50, 0x6A}};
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
    int32_t gop[2] = {15, 3};
    int32_t sampleRateCode = 1;
};

struct SimulatedEncoderSetup {
    // The card's analog standard (AnalogVideo_PAL_B or AnalogVideo_NTSC_M).
    LONG standard = 0x10;
    double toneHz = 1000;
    std::shared_ptr<CSimulatedDevicePlug> plug;
};

class CSimulatedEncoderCard final : public CBaseFilter,
                                    public IKsPropertySet,
                                    public ISpecifyPropertyPages,
                                    public IAMAnalogVideoDecoder {
public:
    explicit CSimulatedEncoderCard(SimulatedEncoderSetup setup = {});
    ~CSimulatedEncoderCard() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run() override;

    // The encoder set; any other set is not supported.
    HRESULT Set(REFGUID set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes) override;
    HRESULT Get(REFGUID set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes,
                DWORD* returned) override;
    HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) override;
    HRESULT GetPages(CAUUID* pages) override;
    // The card's analog standard: NTSC-M and PAL-B.
    HRESULT get_AvailableTVFormats(LONG* standards) override;
    HRESULT put_TVFormat(LONG standard) override;
    HRESULT get_TVFormat(LONG* standard) override;

    EncoderSettings Settings();
    // The picture size of a resolution code under a standard (0 x 0 for an unknown standard).
    static SIZE FrameSizeOf(int32_t resolutionCode, LONG standard);
    static int32_t SampleRateOf(int32_t code);
    uint32_t FramesEncoded() const { return m_frames; }

private:
    class OutputPin;
    class Encoder;
    REFERENCE_TIME DeliverDue(REFERENCE_TIME due);
    void Unplug();

    SimulatedEncoderSetup m_setup;
    std::unique_ptr<OutputPin> m_pin;
    std::unique_ptr<Encoder> m_encoder;
    EncoderSettings m_settings;
    std::atomic<uint32_t> m_frames{0};
    std::atomic<bool> m_unplugged{false};
    REFERENCE_TIME m_runStart = 0;
    CClockedJob m_clock;
};

// A registered encoder card with the USB ids of the known hardware-MPEG
// converter (its sound comes through the card's own stream).
class CSimulatedEncoderCardDevice {
public:
    CSimulatedEncoderCardDevice(std::string friendlyName, int serial, SimulatedEncoderSetup setup = {});
    ~CSimulatedEncoderCardDevice();
    CSimulatedEncoderCardDevice(const CSimulatedEncoderCardDevice&) = delete;
    CSimulatedEncoderCardDevice& operator=(const CSimulatedEncoderCardDevice&) = delete;

    const std::string& VideoDisplayName() const { return m_displayName; }

private:
    std::shared_ptr<CSimulatedDevicePlug> m_plug = std::make_shared<CSimulatedDevicePlug>();
    int m_entry = -1;
    std::string m_interfaceKey, m_displayName;
};

void RegisterSimulatedEncoderCardClass();
