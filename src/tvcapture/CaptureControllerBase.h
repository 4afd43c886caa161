// The common base of the capture device controllers: it lists the devices
// of a category, binds the chosen one into a filter graph of its own with
// the program's capture graph builder, finds the device's capture, preview
// and input pins, runs and stops the graph, drains the graph's events and
// notices when its device is unplugged. The derived controllers build the
// rest of the graph.
#pragma once

#include "monitor/CaptureBuilderWrappers.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/user/UserTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// One listed device. The moniker is held through a handle of the device
// moniker table (DeviceMonikerOf), so the record keeps its fixed size.
struct ZQVideoDevice {
    uint32_t size;
    char name[1024];
    uint32_t kind;
    uint32_t reserved;
    uint32_t moniker;
};
static_assert(sizeof(ZQVideoDevice) == 1040);
constexpr uint32_t kVideoDeviceRecordSize = sizeof(ZQVideoDevice);

// The moniker a record's handle stands for (no reference of its own), null for an unknown handle.
IMoniker* DeviceMonikerOf(uint32_t handle);
// A handle for a record that holds a reference on the moniker until it is released.
uint32_t HoldDeviceMoniker(IMoniker* moniker);
void ReleaseDeviceMoniker(uint32_t handle);

// What BuildDeviceGraph is asked to open.
struct CaptureDeviceOpenInfo {
    uint32_t size;
    uint32_t flags;
    uint32_t reserved1;
    int32_t index;
    uint32_t reserved2;
    IMoniker* moniker;
    GUID majorType;
};
constexpr uint32_t kDeviceOpenInfoSize = 40;
constexpr uint32_t OPEN_BY_INDEX = 0x1, OPEN_BY_MONIKER = 0x2, OPEN_MAJOR_TYPE = 0x8, OPEN_PREVIEW_FLAG = 0x10,
                   OPEN_FIRST_CAPTURE_PIN = 0x20;

// EnumerateDevices: the audio inputs instead of the video inputs, and which devices to keep.
constexpr uint32_t ENUM_AUDIO = 2, ENUM_SELECT = 4, ENUM_ALL = 8, ENUM_DISPLAY = 0x10, ENUM_1394 = 0x20;

// What ProcessMediaEvents answers besides 0.
constexpr int MEDIA_EVENTS_DEVICE_LOST = 1, MEDIA_EVENTS_ERROR_ABORT = 2;
// Where the device dialogs stand in their parent window.
constexpr UINT kPropertyFrameX = 10, kPropertyFrameY = 10;

// The window message the graph's events are posted as.
constexpr UINT WM_CAPTURE_GRAPH_EVENT = 1601;

class CCaptureControllerBase {
public:
    CCaptureControllerBase();
    virtual ~CCaptureControllerBase();
    CCaptureControllerBase(const CCaptureControllerBase&) = delete;
    CCaptureControllerBase& operator=(const CCaptureControllerBase&) = delete;

    virtual HRESULT RunGraph();
    virtual HRESULT StopGraph();
    virtual HRESULT UpdateVideoPosition();
    // The device filter's property pages in a frame at kPropertyFrameX, kPropertyFrameY of the parent.
    virtual HRESULT ShowDeviceProperties(HWND parent);
    // The capture pin's pages (its formats); S_OK also when it names none.
    HRESULT ShowCapturePinProperties(HWND parent);
    HRESULT ShowCaptureFormatDialog(HWND parent);

    static bool InitDeviceOpenInfo(CaptureDeviceOpenInfo* info);
    HRESULT BuildDeviceGraph(const CaptureDeviceOpenInfo* info);
    int ReleaseDeviceGraph();
    HRESULT EnumerateDevices(int* count, uint32_t flags);
    HRESULT GetDeviceEntry(int index, ZQVideoDevice* entry);
    // 1 when the list was empty already.
    int ClearDeviceList();
    std::string GetDeviceName() const { return m_deviceName; }
    bool IsVfwDevice() const;
    void DetectDvStream();
    HRESULT SetupMediaEvents();
    // MEDIA_EVENTS_DEVICE_LOST when the own device was lost and the graph
    // released; MEDIA_EVENTS_ERROR_ABORT when an error stopped the graph; else 0.
    int ProcessMediaEvents();
    HRESULT GetCapsRecord(uint32_t* target) const;

    // The screen saver stays off while the graph runs; what it was before comes back after.
    void SuspendScreenSaver();
    void ResumeScreenSaver();

    IBaseFilter* DeviceFilter() const { return m_deviceFilter; }
    IMoniker* DeviceMoniker() const { return m_deviceMoniker; }
    IPin* CapturePin() const { return m_capturePin; }
    IPin* PreviewPin() const { return m_previewPin; }
    IPin* InputPin() const { return m_inputPin; }
    IGraphBuilder* Graph() const { return m_graph; }
    uint32_t StreamKind() const { return m_streamKind; }
    void SetNotifyWindow(HWND window) { m_notifyWindow = window; }

protected:
    // The controller's lock, taken by a thread that may own windows: while
    // another thread holds it, what that thread sends to this thread's
    // windows is handled, so that a worker building a graph whose video
    // window it places does not wait for ever on a window thread that waits
    // for the lock.
    std::unique_lock<std::recursive_mutex> LockServingSentMessages();

    IBaseFilter* m_deviceFilter = nullptr;
    IMoniker* m_deviceMoniker = nullptr;
    uint32_t m_deviceMonikerHandle = 0; // for the record of the open device
    IPin* m_capturePin = nullptr;
    IPin* m_previewPin = nullptr;
    IPin* m_inputPin = nullptr;
    IGraphBuilder* m_graph = nullptr;
    IMediaControl* m_mediaControl = nullptr;
    IMediaEventEx* m_mediaEvent = nullptr;
    IZqCaptureGraphBuilder2* m_builder = nullptr;
    uint32_t m_caps[16] = {};
    int m_frameDurationMs = 33;
    std::recursive_mutex m_lock;
    uint32_t m_deviceKind = 0;
    HWND m_notifyWindow = nullptr;
    RECT m_previewRect{};
    std::string m_deviceName;
    uint32_t m_streamKind = 4;
    uint32_t m_videoStandard = 16;
    // Whether the screen saver was already kept off when the run suspended it; none while not suspended.
    std::optional<bool> m_screenSaverWasOff;

private:
    HRESULT ChangeState(bool run);
    // A record appears in the list once for each condition it meets; it is freed once.
    std::vector<std::shared_ptr<ZQVideoDevice>> m_devices;
};

// One trace line for a graph event code.
void TraceMediaEvent(long code);
