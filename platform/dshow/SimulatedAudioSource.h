// The sound of a simulated capture device: one capture pin of 16-bit PCM at
// the nominal rate, a sine tone with a click at the start of every nominal
// second. The device's real clock is off, as real devices are: it delivers
// the real rate's frames per graph-clock second and starts late by the
// skew, while the sample times count nominal frames from 0. Blocks of
// 40 nominal milliseconds come as the graph clock passes their real time.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/CaptureOutputPin.h"
#include "platform/dshow/ReferenceClock.h"
#include "platform/dshow/SimulatedDevices.h"
#include "platform/media/WaveFormat.h"

#include <atomic>
#include <memory>

// clang-format off
inline constexpr CLSID CLSID_SimulatedAudioSource = {0x5E2C7A11, 0x3B8D, 0x4F61, {0xA9, 0x0E, 0x6C, 0x21, 0xD4, 0x7B, 0x88, 0x3F}};
// clang-format on

class CSimulatedAudioSource final : public CBaseFilter {
public:
    explicit CSimulatedAudioSource(SimulatedAudioSetup setup = {});
    ~CSimulatedAudioSource() override;

    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run() override;

    WAVEFORMATEX Format() const;
    uint64_t FramesDelivered() const { return m_frames; }
    void Unplug();

    // Frame i of the device's sound on one channel.
    static int16_t SampleAt(uint64_t frame, const SimulatedAudioSetup& setup);
    static constexpr int kBlockMilliseconds = 40;

private:
    class OutputPin;
    REFERENCE_TIME DeliverDue(REFERENCE_TIME due);
    REFERENCE_TIME RealTimeOfBlock(uint64_t block) const;

    SimulatedAudioSetup m_setup;
    std::unique_ptr<OutputPin> m_pin;
    std::atomic<uint64_t> m_frames{0};
    uint64_t m_blocks = 0;
    std::atomic<bool> m_unplugged{false};
    REFERENCE_TIME m_runStart = 0;
    CClockedJob m_clock;
};
