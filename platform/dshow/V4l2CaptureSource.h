// The video capture devices of the machine (video4linux2). Each device node
// that captures by streaming is listed among the video inputs under its
// card name; its identity records come from its sysfs entry (the USB ids and
// serial the device manager names it by). The capture pin offers the
// device's YUYV and BGR24 sizes at their frame rates; while the filter
// runs, a worker waits for the driver's filled buffers and hands each on,
// stamped with the graph clock since the start.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/CaptureOutputPin.h"
#include "platform/dshow/ReferenceClock.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// clang-format off
inline constexpr CLSID CLSID_V4l2CaptureSource = {0x5E2C7A13, 0x3B8D, 0x4F61, {0xA9, 0x0E, 0x6C, 0x21, 0xD4, 0x7B, 0x88, 0x3F}};
// clang-format on

struct V4l2Format {
    uint32_t fourcc;
    GUID subtype;
    LONG width, height;
    REFERENCE_TIME minInterval, maxInterval;
};

// The worker of a node that delivers: each time the node has data (or an
// error) it runs the step, until the step answers false or Stop wakes it.
class CVideoNodeWorker {
public:
    CVideoNodeWorker() = default;
    CVideoNodeWorker(const CVideoNodeWorker&) = delete;
    CVideoNodeWorker& operator=(const CVideoNodeWorker&) = delete;
    ~CVideoNodeWorker() { Stop(); }

    // False when it cannot be woken (no event could be made).
    bool Start(int fd, std::function<bool()> step);
    void Stop();
    bool Running() const { return m_thread.joinable(); }

private:
    int m_wake = -1;
    std::thread m_thread;
};

class CV4l2CaptureSource final : public CBaseFilter {
public:
    explicit CV4l2CaptureSource(std::string node);
    ~CV4l2CaptureSource() override;

    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run() override;

    // The formats the node offers (YUYV and BGR24 only), in the driver's
    // order: a record for each size and each rate the driver names.
    static std::vector<V4l2Format> ReadFormats(int fd);

private:
    class OutputPin;
    bool StartStreaming();
    void StopStreaming();
    // One filled buffer handed on; false when the node is gone.
    bool DeliverBuffer();

    std::string m_node;
    std::vector<V4l2Format> m_formats;
    std::unique_ptr<OutputPin> m_pin;
    int m_fd = -1;
    std::vector<std::pair<void*, size_t>> m_buffers;
    uint32_t m_bytesPerLine = 0;
    REFERENCE_TIME m_runStart = 0;
    CVideoNodeWorker m_worker;
};

// An ioctl on a node, asked again when a signal cut it short.
int RetryVideoIoctl(int fd, unsigned long request, void* argument);

// The reference string's start in the device path of a node with an MPEG
// encoder of its own.
inline constexpr const char* kMpegEncoderReference = "mpeg2encoder-";

// A node of /sys/class/video4linux entered as a video input on `node`: its
// device path and instance from the USB device above it (as the device
// manager names it), else from the node; an encoder node's reference string
// starts with kMpegEncoderReference. The device's entry and its interface
// records' key.
struct Video4LinuxEntry {
    int entry = -1;
    std::string interfaceKey;
};
Video4LinuxEntry EnterVideo4LinuxNode(const std::filesystem::path& entry, const std::string& node,
                                      const std::string& card, bool encoder);

// Enters the streaming capture nodes of /dev and those that encode MPEG
// (once); the number entered.
int RegisterVideo4LinuxDevices();
// Of those entered, the nodes with an MPEG encoder of their own.
int Video4LinuxEncodersEntered();
