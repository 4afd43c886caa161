// The screen-capture source: the composed virtual screen as a capture
// device, RGB24 pictures of the whole screen at 25 frames a second, handed
// out as the graph clock passes their times. Listed among the video inputs
// as "ORVEX Screen Capture" (a software filter).
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/CaptureOutputPin.h"
#include "platform/dshow/ReferenceClock.h"

#include <atomic>
#include <memory>

// clang-format off
inline constexpr CLSID CLSID_ScreenCaptureSource = {0x5E2C7A12, 0x3B8D, 0x4F61, {0xA9, 0x0E, 0x6C, 0x21, 0xD4, 0x7B, 0x88, 0x3F}};
// clang-format on

inline constexpr const char* kScreenCaptureName = "ORVEX Screen Capture";

class CScreenCaptureSource final : public CBaseFilter {
public:
    CScreenCaptureSource();
    ~CScreenCaptureSource() override;

    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run() override;
    uint32_t FramesDelivered() const { return m_frames; }

private:
    class OutputPin;
    REFERENCE_TIME DeliverDue(REFERENCE_TIME due);

    std::unique_ptr<OutputPin> m_pin;
    std::atomic<uint32_t> m_frames{0};
    REFERENCE_TIME m_runStart = 0;
    CClockedJob m_clock;
};

// Enters the source into the device list (once).
void RegisterScreenCaptureDevice();
