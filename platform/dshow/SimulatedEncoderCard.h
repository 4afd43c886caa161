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
#include "platform/dshow/EncoderPropertySet.h"
#include "platform/dshow/ReferenceClock.h"
#include "platform/dshow/SimulatedDevices.h"

#include <memory>
#include <string>
#include <vector>

// clang-format off
inline constexpr CLSID CLSID_SimulatedEncoderCard = {0x6A0F3D21, 0x8C47, 0x4E15, {0xB2, 0x9D, 0x17, 0x5E, 0xC3, 0x40, 0x6B, 0x92}};
// clang-format on

struct SimulatedEncoderSetup {
    // The card's analog standard (AnalogVideo_PAL_B or AnalogVideo_NTSC_M).
    LONG standard = 0x10;
    double toneHz = 1000;
    std::shared_ptr<CSimulatedDevicePlug> plug;
};

class CSimulatedEncoderCard final : public CEncoderCardFilter {
public:
    explicit CSimulatedEncoderCard(SimulatedEncoderSetup setup = {});
    ~CSimulatedEncoderCard() override;

    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run() override;

    // The card's analog standard: NTSC-M and PAL-B.
    HRESULT get_AvailableTVFormats(LONG* standards) override;
    HRESULT put_TVFormat(LONG standard) override;
    HRESULT get_TVFormat(LONG* standard) override;

    uint32_t FramesEncoded() const { return m_frames; }

private:
    class Encoder;
    REFERENCE_TIME DeliverDue(REFERENCE_TIME due);
    void Unplug();

    SimulatedEncoderSetup m_setup;
    std::unique_ptr<Encoder> m_encoder;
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
