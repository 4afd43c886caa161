// A capture device for machines without one: its capture and preview pins
// offer YUY2 and RGB24 pictures of colour bars (their order tells the
// crossbar input: tuner, composite or S-Video), a white bar that moves
// eight pixels a frame, the input as four blocks above the frame number,
// and the frame number as sixteen black or white blocks along the bottom
// (lowest bit left). A format set while a pin is connected and the device
// is stopped is taken once both pins are free. While the filter runs, the graph clock hands a frame
// to each connected pin at the frame rate (capture samples carry their
// stream times, preview samples none); a frame the device drops keeps its
// number. The filter answers the pin category and the stream formats of its
// pins, a crossbar, an analog tuner (its channels a frequency table, its
// stations another), its TV sound and a video decoder; unplugged, it stops and tells the graph EC_DEVICE_LOST.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/ReferenceClock.h"
#include "platform/dshow/SimulatedDevices.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// clang-format off
inline constexpr CLSID CLSID_SimulatedCaptureSource = {0x5E2C7A10, 0x3B8D, 0x4F61, {0xA9, 0x0E, 0x6C, 0x21, 0xD4, 0x7B, 0x88, 0x3F}};
// clang-format on

class CSimulatedCaptureSource final : public CBaseFilter {
public:
    explicit CSimulatedCaptureSource(SimulatedAnalogSetup setup = {});
    ~CSimulatedCaptureSource() override;

    // Also IAMCrossbar, IKsPropertySet for the tuner when the device has one, and
    // ISpecifyPropertyPages naming the pages of the crossbar and the tuner
    // (the capture pin names its format page).
    HRESULT QueryInterface(REFIID iid, void** object) override;

    int PinCount() override { return m_setup.previewPin ? 2 : 1; }
    CBasePin* PinAt(int index) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run() override;

    // Only while no pin is connected.
    HRESULT SetFormat(int width, int height, int framesPerSecond);
    // One frame to every connected pin now, as the clock does.
    HRESULT DeliverFrame();
    uint32_t FramesDelivered() const { return m_frames; }
    // The device is gone: nothing more is delivered, the graph hears EC_DEVICE_LOST.
    void Unplug();

    // The picture of a frame number from an input as top-down RGB24 rows of 3 * width bytes.
    static void DrawFrame(uint32_t number, int width, int height, std::vector<BYTE>& rgb, int input = 0,
                          bool signal = true);
    // The number the bottom blocks of such a picture tell (top-down RGB24), and its input.
    static uint32_t ReadFrameNumber(const BYTE* rgb, int width, int height, int rowBytes);
    static int ReadInputId(const BYTE* rgb, int width, int height, int rowBytes);

private:
    class OutputPin;
    class Crossbar;
    class Tuner;
    class TvTuner;
    class TvAudio;
    class VideoDecoder;
    class PropertyPages;
    friend class OutputPin;
    REFERENCE_TIME DeliverDue(REFERENCE_TIME due);
    HRESULT DeliverNumbered(REFERENCE_TIME streamTime);
    // The station that lies within range of the tuned frequency.
    std::optional<ULONG> StationWithin(ULONG range) const;
    bool HasTuner() const { return !m_setup.channels.empty(); }
    HRESULT ApplyFormat(const AM_MEDIA_TYPE& type);
    void TakeWaitingFormat();

    SimulatedAnalogSetup m_setup;
    std::unique_ptr<OutputPin> m_capture, m_preview;
    std::unique_ptr<Crossbar> m_crossbar;
    std::unique_ptr<Tuner> m_tuner;
    std::unique_ptr<TvTuner> m_tvTuner;
    std::unique_ptr<TvAudio> m_tvAudio;
    std::unique_ptr<VideoDecoder> m_videoDecoder;
    std::unique_ptr<PropertyPages> m_pages;
    int m_width = 320, m_height = 240;
    REFERENCE_TIME m_interval = kReferenceTimePerSecond / 25;
    GUID m_subtype = MEDIASUBTYPE_YUY2;
    bool m_formatSet = false;
    struct WaitingFormat {
        GUID subtype;
        LONG width, height;
        REFERENCE_TIME interval;
    };
    std::optional<WaitingFormat> m_waitingFormat;
    std::atomic<uint32_t> m_frames{0};
    std::atomic<bool> m_unplugged{false};
    bool m_discontinuity = false;
    LONG m_videoInput = 0, m_audioInput;
    ULONG m_frequency = 0;
    REFERENCE_TIME m_runStart = 0;
    CClockedJob m_clock;
};

// Enters the source into the class registry.
void RegisterSimulatedCaptureSourceClass();
