// The DV device controller: a DV camcorder or tape deck on IEEE 1394. It
// opens the device, drives its tape (play, stop, pause, wind, rewind,
// record, steps, locate by absolute track number or time code), reads
// the time code and the ATN, builds the recording graph (device, ATN
// limiter, DV splitter, statistics, AVI multiplexer, file writer) into
// one AVI file or into lettered AVI segments with a wave file, reports
// the bytes and frames recorded and says when the recording has to stop.
// The DV recording dialog drives it through IZQDVController and the
// numbered requests of IZQDevTransport; the limiter ends a scheduled
// recording's wait through IJYNotify.
#pragma once

#include "import/ImportInterfaces.h"
#include "import/SubFileWriter.h"
#include "platform/dshow/DvInterfaces.h"
#include "tvcapture/CaptureControllerBase.h"
#include "tvcapture/DvFilters.h"
#include "tvcapture/RecordItemInterface.h"
#include "tvcapture/SnapShot.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// clang-format off
inline constexpr IID IID_IZQDVController = {0x6CA2C722, 0x7314, 0x490A, {0x97, 0xE5, 0x18, 0xFB, 0x95, 0x8F, 0x94, 0x9D}};
inline constexpr IID IID_IZQDevTransport = {0x4CF65642, 0x6F0A, 0x4F52, {0x86, 0x86, 0x37, 0x65, 0x25, 0xE2, 0x50, 0xFF}};
// clang-format on

// Transport command codes.
constexpr int32_t DV_CMD_STOP = 1, DV_CMD_PLAY = 9, DV_CMD_PAUSE = 32, DV_CMD_WIND = 33, DV_CMD_REWIND = 34,
                  DV_CMD_RECORD = 35, DV_CMD_RECORD_PAUSE = 36, DV_CMD_STEP_FORWARD = 37, DV_CMD_STEP_BACK = 38;
// Status values of the DV controller.
constexpr int32_t DV_STATUS_REPAIR_SUBFILE = 6, DV_STATUS_SEGMENTED = 8, DV_STATUS_SCENE_FLAGS = 9,
                  DV_STATUS_ATTACH_RECORDING = 1011;
// Preview flags: sound, part of a recording graph (not run), full-size
// picture in a window of its own, picture inside the owner window.
constexpr uint32_t DV_PREVIEW_SOUND = 0x1, DV_PREVIEW_IN_RECORDING = 0x2, DV_PREVIEW_FULL_SIZE = 0x4,
                   DV_PREVIEW_IN_OWNER = 0x8;
// The owner window's messages: a transport command, a locate by ATN.
constexpr UINT WM_DV_TRANSPORT_COMMAND = 0x401, WM_DV_LOCATE_ATN = 0x402;
// Callback code of a sound rate other than 48 kHz.
constexpr uint32_t DV_MODE_SOUND_RATE = 1017;

// What SetVideoWindow is given (nine words in the 32-bit layout).
struct DvVideoWindowRecord {
    uint32_t size; // 36
    HWND window;
    RECT rect;
    uint32_t reserved;
    IDANotifyEvent* sceneSink;
    uint32_t reserved2;
};

class IZqVideoMode;
class IVideoWindow;

class IZQDVController : public IUnknown {
public:
    virtual HRESULT OpenDevice(const CaptureDeviceOpenInfo* info) = 0;                                         // 3
    virtual HRESULT GetDeviceRecord(int index, ZQVideoDevice* record) = 0;                                     // 4
    virtual HRESULT EnumerateDevices(int* count, uint32_t flags) = 0;                                          // 5
    virtual HRESULT CloseDevice() = 0;                                                                         // 6
    virtual HRESULT BuildPreviewGraph(uint32_t flags, HWND window) = 0;                                        // 7
    virtual HRESULT ReleasePreviewGraph() = 0;                                                                 // 8
    virtual HRESULT SetVideoWindow(const DvVideoWindowRecord* record) = 0;                                     // 9
    virtual HRESULT BuildCaptureGraph(IZQRecordItem* item, IUnknown* reserved, const DvLimitBlock* limit) = 0; // 10
    virtual HRESULT StopCapture() = 0;                                                                         // 11
    virtual HRESULT LocateATN(int32_t atn) = 0;                                                                // 12
    virtual HRESULT TransportCommand(int32_t code) = 0;                                                        // 13
    virtual HRESULT GetATN(int32_t* atn) = 0;                                                                  // 14
    virtual HRESULT GetTimecode(int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames) = 0;      // 15
    virtual HRESULT HandleGraphEvents(int32_t* event) = 0;                                                     // 16
    virtual HRESULT ShowDeviceDialog(HWND parent, uint32_t flags) = 0;                                         // 17
    virtual HRESULT GetVideoInfo(uint32_t* block) = 0;                                                         // 18
    virtual HRESULT GetCaptureStatistics(uint32_t* record, long* dropped) = 0;                                 // 19
    virtual HRESULT IsCaptureLimitReached() = 0;                                                               // 20
    virtual HRESULT IsCaptureIdle() = 0;                                                                       // 21
    virtual HRESULT Reserved(int32_t, int32_t) = 0;                                                            // 22
    virtual HRESULT TakeSnapshot(const char* fileName) = 0;                                                    // 23

protected:
    ~IZQDVController() = default;
};

// Requests by number; parameters point to three 32-bit words.
class IZQDevTransport : public IUnknown {
public:
    virtual HRESULT GetTransportCapability(int32_t id, int32_t reserved, int32_t* out, int32_t reserved2) = 0;
    virtual HRESULT GetTransportValue(int32_t id, const int32_t* flag, void* out, int32_t type) = 0;
    virtual HRESULT ExecuteTransport(int32_t id, const int32_t* flag, const uintptr_t* parameters, int32_t type) = 0;

protected:
    ~IZQDevTransport() = default;
};

// Transport requests. The range-ended request tells a device whether the
// recording reached its end (type 1) or was cut short (type 0); the DV
// controller has nothing to do then and answers E_NOTIMPL.
constexpr int32_t DV_REQUEST_LOCATE = 2, DV_REQUEST_BUILD_CAPTURE = 3, DV_REQUEST_STOP_CAPTURE = 4,
                  DV_REQUEST_START = 5, DV_REQUEST_ABORT = 6, DV_REQUEST_RANGE_ENDED = 7, DV_REQUEST_BUILD_PREVIEW = 8,
                  DV_REQUEST_RELEASE_PREVIEW = 9, DV_REQUEST_POST_COMMAND = 10;

class CDVController : public CCaptureControllerBase,
                      public IZQDVController,
                      public IZQStatus,
                      public IJYNotify,
                      public IZQDevTransport,
                      public CSnapShot {
public:
    explicit CDVController(IUnknown* outer = nullptr);
    ~CDVController() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IZQDVController
    HRESULT OpenDevice(const CaptureDeviceOpenInfo* info) override;
    HRESULT GetDeviceRecord(int index, ZQVideoDevice* record) override;
    HRESULT EnumerateDevices(int* count, uint32_t flags) override;
    HRESULT CloseDevice() override;
    HRESULT BuildPreviewGraph(uint32_t flags, HWND window) override;
    HRESULT ReleasePreviewGraph() override;
    HRESULT SetVideoWindow(const DvVideoWindowRecord* record) override;
    HRESULT BuildCaptureGraph(IZQRecordItem* item, IUnknown* reserved, const DvLimitBlock* limit) override;
    HRESULT StopCapture() override;
    HRESULT LocateATN(int32_t atn) override;
    HRESULT TransportCommand(int32_t code) override;
    HRESULT GetATN(int32_t* atn) override;
    HRESULT GetTimecode(int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames) override;
    HRESULT HandleGraphEvents(int32_t* event) override;
    HRESULT ShowDeviceDialog(HWND parent, uint32_t flags) override;
    HRESULT GetVideoInfo(uint32_t* block) override;
    HRESULT GetCaptureStatistics(uint32_t* record, long* dropped) override;
    HRESULT IsCaptureLimitReached() override;
    HRESULT IsCaptureIdle() override;
    HRESULT Reserved(int32_t, int32_t) override { return S_OK; }
    HRESULT TakeSnapshot(const char* fileName) override;

    // IZQStatus: GetStatusValue, SetStatusValue and SetStatusCallback by id.
    HRESULT GetStatus(void* value, uint64_t* size, int32_t id) override;
    HRESULT SetStatus(const void* data, uint64_t size, uint32_t id) override;
    HRESULT SetStatusContext(const StatusContext* context) override;

    // IJYNotify
    HRESULT Notify() override;

    // IZQDevTransport
    HRESULT GetTransportCapability(int32_t id, int32_t reserved, int32_t* out, int32_t reserved2) override;
    HRESULT GetTransportValue(int32_t id, const int32_t* flag, void* out, int32_t type) override;
    HRESULT ExecuteTransport(int32_t id, const int32_t* flag, const uintptr_t* parameters, int32_t type) override;

    HRESULT LocateTimecode(int hours, int minutes, int seconds, int frames);
    // The ready event is signalled by the attached recording branch.
    HRESULT ConnectRecordingBranch();

protected:
    // Stops and lets go of the graph and the device filter; the tape goes on
    // as it was and the transport interfaces stay.
    void CloseDeviceGraph();

private:
    HRESULT MeasureFrameDuration();
    HRESULT SendLocate(uint32_t value);
    HRESULT UpdateTransportControls();
    bool IsSegmented() const;
    HRESULT WaitForNotification();
    uint32_t SoundRate();
    IVideoWindow* RendererWindow();
    void PlaceVideoInOwner();
    void DetachVideoWindow();
    // Lines of a frame: 576 at 625/50, 480 at 525/60.
    int FrameHeight() const { return m_frameDurationMs == 40 ? 576 : 480; }
    HRESULT InsertFrameGrabber();
    void KeepRecordItem(IZQRecordItem* item);
    void FeedSubFile();
    HRESULT RepairSubFileLength();
    HRESULT BuildSegmentedBranch(RecordItemBaseInfo& live);
    HRESULT CreateSegmentWriters(const char* capturePath, const char* wavPath);
    void DisconnectAll();
    void ReleaseRecordingFilters();

    IUnknown* m_outer;
    std::atomic<long> m_references{1};
    IAMExtDevice* m_extDevice = nullptr;
    IAMExtTransport* m_transport = nullptr;
    IAMTimecodeReader* m_timecodeReader = nullptr;
    IAMDroppedFrames* m_droppedFrames = nullptr;
    IZQUserInterfaceCallback* m_statusCallback = nullptr;
    IDANotifyEvent* m_sceneSink = nullptr;
    IZQRecordItem* m_recordItem = nullptr;

    IBaseFilter* m_smartTee = nullptr;
    IBaseFilter* m_previewSplitter = nullptr;
    IBaseFilter* m_decoder = nullptr;
    IBaseFilter* m_soundRenderer = nullptr;
    IZqVideoMode* m_videoMode = nullptr;
    IBaseFilter* m_limiter = nullptr;
    IBaseFilter* m_captureSplitter = nullptr;
    IBaseFilter* m_videoStatisticsFilter = nullptr;
    IBaseFilter* m_audioStatisticsFilter = nullptr;
    IBaseFilter* m_aviMux = nullptr;
    IBaseFilter* m_aviWriter = nullptr;
    IBaseFilter* m_segmentMuxes[kDvSegmentCount] = {};
    IBaseFilter* m_segmentWriters[kDvSegmentCount] = {};
    CSubFileWriter m_subFile;
    CSubFileFeed m_subFileFeed{m_subFile};
    IBaseFilter* m_wavDest = nullptr;
    IBaseFilter* m_wavWriter = nullptr;
    std::vector<std::string> m_segmentPaths;
    IJYStreamStatistics* m_videoStatistics = nullptr;
    IJYStreamStatistics* m_audioStatistics = nullptr;

    char m_capturePath[260] = {};
    char m_wavPath[260] = {};
    long m_deviceType = ED_DEVTYPE_UNKNOWN;
    int32_t m_lastCommand = 0;
    uint64_t m_maxFileSize = 0;
    bool m_hasTransport = false;
    std::atomic<bool> m_waitingForNotification{false};
    std::atomic<bool> m_aborted{false};
    bool m_recording = false;
    bool m_branchAttached = false;
    bool m_segmentedRequested = false;
    bool m_segmentedForced = false;
    bool m_fastForward = false, m_fastReverse = false;

    // The two auto-reset events of a recording's start.
    struct AutoResetEvent {
        void Set();
        void Reset();
        // False when the ceiling passed first.
        bool Wait(int64_t ceilingMs);
        std::mutex lock;
        std::condition_variable changed;
        bool signalled = false;
    };
    AutoResetEvent m_ready, m_notification;
};

// The controller's ATN locate value of a time code: 24 per frame at 25 fps,
// the drop-frame count of 525/60 otherwise; none outside the time code's range.
std::optional<uint32_t> DvLocateValueOfTimecode(int frameDurationMs, int hours, int minutes, int seconds, int frames);
