// A capture device for machines without one: its capture and preview pins
// offer YUY2 and RGB24 pictures of colour bars, a white bar that moves
// eight pixels a frame, and the frame number as sixteen black or white
// blocks along the bottom (lowest bit left). While the filter runs, a
// worker delivers a frame to each connected pin at the frame rate.
#pragma once

#include "platform/dshow/BaseFilter.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <thread>
#include <vector>

// clang-format off
inline constexpr CLSID CLSID_SimulatedCaptureSource = {0x5E2C7A10, 0x3B8D, 0x4F61, {0xA9, 0x0E, 0x6C, 0x21, 0xD4, 0x7B, 0x88, 0x3F}};
// clang-format on

class CSimulatedCaptureSource final : public CBaseFilter {
public:
    CSimulatedCaptureSource();
    ~CSimulatedCaptureSource() override;

    int PinCount() override { return 2; }
    CBasePin* PinAt(int index) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run() override;

    // Only while no pin is connected.
    HRESULT SetFormat(int width, int height, int framesPerSecond);
    // One frame to every connected pin now, as the worker does.
    HRESULT DeliverFrame();
    uint32_t FramesDelivered() const { return m_frames; }

    // The picture of a frame number as top-down RGB24 rows of 3 * width bytes.
    static void DrawFrame(uint32_t number, int width, int height, std::vector<BYTE>& rgb);
    // The number the bottom blocks of such a picture tell (top-down RGB24).
    static uint32_t ReadFrameNumber(const BYTE* rgb, int width, int height, int rowBytes);

private:
    class OutputPin;
    void StartWorker();
    void StopWorker();

    std::unique_ptr<OutputPin> m_capture, m_preview;
    int m_width = 320, m_height = 240, m_rate = 25;
    std::atomic<uint32_t> m_frames{0};
    std::mutex m_workerLock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_worker;
};

// Enters the source into the class registry.
void RegisterSimulatedCaptureSourceClass();
