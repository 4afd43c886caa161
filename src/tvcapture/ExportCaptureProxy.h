// The capture-to-exporter proxy: to a capture controller it is an export
// module; behind that face it copies every captured frame and audio buffer
// into preallocated buffers, cuts the audio into pieces of one video frame
// each, pairs each frame with its piece and hands the pairs to the real
// export module from a worker thread of its own, repeating or dropping
// frames so that the written file keeps lip sync.
//
// The proxy lives beside the controllers that create it: the capture
// engine builds on the controllers, so the two libraries would otherwise
// depend on each other.
#pragma once

#include "export/ExportHelpers.h"
#include "export/ExportInterfaces.h"

#include <atomic>
#include <cstdint>
#include <memory>

// clang-format off
inline constexpr IID IID_IZQCaptureVideoExportProxy = {0xD426C69D, 0x1CFA, 0x4085, {0x9A, 0x1A, 0x7C, 0x77, 0x5F, 0x3A, 0x53, 0x30}};
// clang-format on

class IZQCaptureVideoExportProxy : public IUnknown {
public:
    // Only while idle; null leaves the proxy without an exporter.
    virtual HRESULT SetExporter(IUnknown* exporter, uint32_t reserved) = 0; // 3
    // The measured rates of the capture (the nominal ones until measured).
    virtual HRESULT GetAverageSampleRate(double* rate, uint32_t reserved) = 0; // 4
    virtual HRESULT GetAverageFrameRate(double* rate, uint32_t reserved) = 0;  // 5
    virtual HRESULT GetSkippedFrames(int64_t* frames) = 0;                     // 6
    // The mean depth of the recent video and audio queues.
    virtual HRESULT GetAverageQueueFill(int64_t* fill) = 0;            // 7
    virtual HRESULT SetBufferCounts(int32_t video, int32_t audio) = 0; // 8
    virtual HRESULT GetBufferCounts(int32_t* video, int32_t* audio) = 0;

protected:
    ~IZQCaptureVideoExportProxy() = default;
};

// The state of an idle proxy.
constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000Au);
// The InitWriter flag that keeps the start offset apart from the sync correction.
constexpr uint32_t PROXY_SEPARATE_START_OFFSET = 0x400;
// How long EndWriting waits for the worker to drain and then to end.
constexpr DWORD kProxyWorkerStopMs = 800;
// EndWriting's answer when the worker did not end in time (it is left running on its own).
constexpr HRESULT ECP_E_WORKER_STUCK = static_cast<HRESULT>(0x800705B4u);

// The proxy with one reference, or null.
IZQVideoExport* CreateExportCaptureProxy();

class CExportCaptureProxy final : public IZQVideoExport,
                                  public IZQStatus,
                                  public IZQExportSettings,
                                  public IZQExportFileSplitter,
                                  public IZQColorFormatSupport,
                                  public IZQCaptureVideoExportProxy,
                                  public IZQBitrateInfoAndControl,
                                  public IZQParameter {
public:
    CExportCaptureProxy();
    virtual ~CExportCaptureProxy();
    CExportCaptureProxy(const CExportCaptureProxy&) = delete;
    CExportCaptureProxy& operator=(const CExportCaptureProxy&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IZQVideoExport
    HRESULT PrepareSettings(const void* data, uint32_t dataSize, int32_t useGiven, uint32_t exportFlags,
                            FormatHeaderRef* header) override;
    HRESULT SetAudioFormat(const WAVEFORMATEX* format, uint32_t reserved) override;
    HRESULT GetFormatInfo(FormatInfo* info, FormatHeaderRef* header) override;
    HRESULT InitWriter(const char* path, const BITMAPINFOHEADER* videoFormat, int64_t length,
                       const WAVEFORMATEX* audioFormat, uint32_t flags) override;
    HRESULT CloseWriter() override;
    HRESULT WriteVideoFrame(uint32_t context, int64_t frame, const BITMAPINFOHEADER* dib, uint32_t* report,
                            uint32_t flags) override;
    HRESULT WriteAudioBuffer(uint32_t context, int64_t position, const void* samples, uint32_t count, uint32_t* report,
                             uint32_t flags) override;
    HRESULT WriteProprietaryData(uint32_t timeFormat, int64_t time, const void* data, uint32_t size,
                                 uint32_t kind) override;
    HRESULT PreviewFile() override;

    // The companion interfaces, forwarded to the exporter's own.
    HRESULT GetStatus(void* buffer, uint64_t* size, int32_t which) override;
    HRESULT SetStatus(const void* data, uint64_t size, uint32_t flags) override;
    HRESULT SetStatusContext(const StatusContext* context) override;
    HRESULT DoWithSettings(SettingValue* value, uint32_t request) override;
    HRESULT ShowSettingsDialog(HWND parent, void* options, uint32_t optionsSize, uint32_t flags) override;
    HRESULT SetMaxFileSize(uint64_t maxSize, uint32_t flags) override;
    HRESULT ResetFileList() override;
    HRESULT GetMaxFileSize(uint64_t* maxSize) override;
    HRESULT SplitFile() override;
    HRESULT GetFileCount(uint32_t* count) override;
    HRESULT GetPartFileInfo(uint32_t index, uint64_t* value, char* name, uint32_t* nameSize) override;
    HRESULT SetColorFormat(GUID subtype, LONG pitch, DWORD mode) override;
    HRESULT GetBitrate(uint32_t* value, uint32_t* defaultValue, uint32_t* minimum, uint32_t* maximum,
                       uint32_t kind) override;
    HRESULT SetBitrate(const uint32_t* value, uint32_t kind) override;
    HRESULT GetParameter(uint32_t id, uint32_t* type, void* value, uint32_t* size, uint32_t flags) override;
    HRESULT SetParameter(uint32_t id, uint32_t type, const void* value, uint32_t size, uint32_t flags) override;

    // IZQCaptureVideoExportProxy
    HRESULT SetExporter(IUnknown* exporter, uint32_t reserved) override;
    HRESULT GetAverageSampleRate(double* rate, uint32_t reserved) override;
    HRESULT GetAverageFrameRate(double* rate, uint32_t reserved) override;
    HRESULT GetSkippedFrames(int64_t* frames) override;
    HRESULT GetAverageQueueFill(int64_t* fill) override;
    HRESULT SetBufferCounts(int32_t video, int32_t audio) override;
    HRESULT GetBufferCounts(int32_t* video, int32_t* audio) override;

    // What the capture has counted so far (the last capture's after EndWriting).
    struct Counters {
        int64_t videoIn, videoOut, doubled, videoSkipped, audioIn, audioOut, audioSkipped;
        int64_t videoQueued; // frames waiting for the worker
    };
    Counters GetCounters() const;
    HRESULT StateResult() const;

    // One capture: buffers, queues, worker and statistics; a worker that
    // does not end in time keeps it alive until it does.
    struct Capture;

private:
    void ReleaseExporter();

    std::atomic<LONG> m_references{0};
    // The exporter's interfaces, each with a reference, null when it lacks one.
    IZQVideoExport* m_exporter = nullptr;
    IZQStatus* m_status = nullptr;
    IZQExportSettings* m_settings = nullptr;
    IZQExportFileSplitter* m_splitter = nullptr;
    IZQColorFormatSupport* m_colorFormats = nullptr;
    IZQBitrateInfoAndControl* m_bitrate = nullptr;
    IZQParameter* m_parameter = nullptr;
    int32_t m_videoBufferCount = 50, m_audioBufferCount = 100;
    std::shared_ptr<Capture> m_capture;
};
