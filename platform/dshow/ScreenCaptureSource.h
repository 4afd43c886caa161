// The screen-capture source: the composed virtual screen as a capture
// device, RGB24 pictures at 25 frames a second, handed out as the graph
// clock passes their times. Listed among the video inputs as "ORVEX Screen
// Capture" (a software filter). Its pin shows the whole screen until it is
// given an area (IScreenCaptureConfig): then it shows that area, scaled to
// the destination's size, until the record that ends the recording.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/CaptureOutputPin.h"
#include "platform/dshow/ReferenceClock.h"

#include <atomic>
#include <memory>

// clang-format off
inline constexpr CLSID CLSID_ScreenCaptureSource = {0x5E2C7A12, 0x3B8D, 0x4F61, {0xA9, 0x0E, 0x6C, 0x21, 0xD4, 0x7B, 0x88, 0x3F}};

inline constexpr IID IID_IScreenCaptureConfig = {0x7B41C0E2, 0x5A93, 0x4C07, {0x8E, 0x21, 0x3D, 0x6F, 0x90, 0xB4, 0x15, 0xC8}};
// clang-format on

inline constexpr const char* kScreenCaptureName = "ORVEX Screen Capture";

// The area to record: where on the screen, the size of the frame it is
// scaled to (its width and height count), whether the selection frame stays
// visible, the system flag, and 1 when the recording stops (the whole screen
// again), 0 when it starts.
struct ScreenCaptureArea {
    RECT source;
    RECT destination;
    int32_t showSelection;
    int32_t windows60;
    int32_t stopping;
};
static_assert(sizeof(ScreenCaptureArea) == 44);
constexpr uint32_t SCREEN_CAPTURE_PARAM_CONFIG_FOLDER = 1, SCREEN_CAPTURE_PARAM_AREA = 2;

// The pin's settings: kind 2 takes a ScreenCaptureArea of its size; kind 1
// the configuration folder (kept, the source needs nothing from it).
class IScreenCaptureConfig : public IUnknown {
public:
    virtual HRESULT SetScreenCaptureParam(const void* data, uint64_t size, uint32_t kind) = 0;

protected:
    ~IScreenCaptureConfig() = default;
};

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
// Enters it again; the id for UnregisterCaptureDevice.
int EnterScreenCaptureDevice();
