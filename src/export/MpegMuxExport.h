// The MPEG multiplex export module: encoded MPEG audio and video of the
// capture side multiplexed by the module library "mpeg2.so" (InitXMuxer,
// SetXMuxData, ExitXMuxer) into one stream, written to numbered part files
// and copied into a 16 MiB ring buffer that the recorder's time-shift
// playback reads while the recording goes on.
#pragma once

#include "export/ExportHelpers.h"
#include "export/VideoExport.h"
#include "platform/com/RefCounted.h"

#include <memory>
#include <mutex>

// InitWriter flags.
constexpr uint32_t MUX_MULTIPLEX = 0x40;
constexpr uint32_t MUX_AUDIO_PASS = 0x80;
constexpr uint32_t MUX_NO_FILE = 0x100;
constexpr uint32_t MUX_NO_RING_BUFFER = 0x200;
constexpr uint32_t MUX_AUDIO_MODE_32 = 0x800;
// WriteProprietaryData kinds.
constexpr uint32_t MUX_KIND_AUDIO = 16;
constexpr uint32_t MUX_KIND_VIDEO = 32;
// Ring buffer answers.
constexpr HRESULT VID_S_RING_WAIT = 0x4000F;
constexpr HRESULT VID_S_RING_RESET = 0x40010;
constexpr uint64_t RING_BUFFER_BYTES = 0x1000000;
constexpr uint64_t RING_BUFFER_MOVE = 0x800000;
constexpr uint32_t MUX_MAX_PART_FILES = 8;

struct MuxFileSetRecord {
    uint32_t fs_FirstHandle;
    uint32_t fs_Reserved;
    uint32_t fs_PartHandles[8];
    uint64_t fs_FirstEnd;
    uint64_t fs_PartEnds[8];
    uint64_t fs_Total;
    char fs_Path[264];
};
static_assert(sizeof(MuxFileSetRecord) == 384);

class CMPEGMuxExport;

// What the recorder's status window shows of the buffer: the stream
// position of its first byte, the bytes it holds, the position its reader
// last asked for, and the most bytes it has held.
struct RingBufferFigures {
    uint64_t position = 0;
    uint64_t fill = 0;
    uint64_t request = 0;
    uint64_t peak = 0;
};

class CDVBRingBuffer final : public RefCounted<IZQAbstractStreamRead, IZQStatus> {
public:
    CDVBRingBuffer(CMPEGMuxExport* owner, uint64_t preBuffer);
    HRESULT QueryInterface(REFIID iid, void** object) override;

    HRESULT GetStreamCount(uint32_t* count, uint32_t reserved) override;
    HRESULT GetStreamInfo(uint32_t index, uint32_t* count, StreamInfo** out, uint32_t reserved) override;
    HRESULT GetData(uint32_t stream, void* destination, uint64_t position, uint64_t length, uint32_t reserved) override;
    HRESULT GetStatus(void* buffer, uint64_t* size, int32_t which) override;
    HRESULT SetStatus(const void*, uint64_t, uint32_t) override { return E_NOTIMPL; }
    HRESULT SetStatusContext(const StatusContext*) override { return E_NOTIMPL; }

    HRESULT AddData(uint32_t stream, const void* data, uint64_t size);
    bool IsReset();
    uint64_t Base();
    RingBufferFigures Figures();

private:
    ~CDVBRingBuffer() override;
    std::mutex m_lock;
    // Only the bytes written are ever read: the buffer starts uninitialised.
    std::unique_ptr<uint8_t[]> m_buffer;
    uint64_t m_fill = 0;
    uint64_t m_base = 0;
    uint64_t m_request = 0;
    uint64_t m_peak = 0;
    uint64_t m_preBuffer;
    int32_t m_waits = 0;
    bool m_reset = false;
    CMPEGMuxExport* m_owner;
};

class CMPEGMuxExport final : public VideoExport, public CExportFileSplitter, public IZQStatus {
public:
    CMPEGMuxExport();
    ~CMPEGMuxExport() override;
    TEV_FORWARD_IUNKNOWN_TO(VideoExport)

    HRESULT PrepareSettings(const void*, uint32_t, int32_t, uint32_t, FormatHeaderRef*) override;
    HRESULT SetAudioFormat(const WAVEFORMATEX* format, uint32_t) override { return format ? S_OK : E_FAIL; }
    HRESULT GetFormatInfo(FormatInfo*, FormatHeaderRef*) override { return S_OK; }
    HRESULT InitWriter(const char* path, const BITMAPINFOHEADER*, int64_t, const WAVEFORMATEX*,
                       uint32_t flags) override;
    HRESULT CloseWriter() override;
    HRESULT WriteVideoFrame(uint32_t, int64_t, const BITMAPINFOHEADER*, uint32_t*, uint32_t) override { return S_OK; }
    HRESULT WriteAudioBuffer(uint32_t, int64_t, const void*, uint32_t, uint32_t*, uint32_t) override { return S_OK; }
    HRESULT WriteProprietaryData(uint32_t timeFormat, int64_t time, const void* data, uint32_t size,
                                 uint32_t kind) override;
    HRESULT PreviewFile() override { return E_FAIL; }

    HRESULT SplitFile() override;

    HRESULT GetStatus(void* buffer, uint64_t* size, int32_t which) override;
    HRESULT SetStatus(const void* buffer, uint64_t size, uint32_t flags) override;
    HRESULT SetStatusContext(const StatusContext*) override { return E_NOTIMPL; }

    HRESULT GetCurrentPartSize(uint64_t* out, uint32_t reserved);
    // The bytes written into the files of this start, all parts together.
    HRESULT GetWrittenBytes(uint64_t* out);
    bool WritesToFile();
    HRESULT ResetWriter();
    CDVBRingBuffer* RingBuffer() { return m_ring; }

    // The library's write callback.
    HRESULT OnMuxedData(const void* buffer, uint32_t size, uint64_t value);

protected:
    void* FindInterface(REFIID iid) override;

private:
    bool OpenTarget();
    void CloseFiles();

    std::recursive_mutex m_mainLock;
    std::recursive_mutex m_fileLock;
    uint32_t m_state = 0;
    uint32_t m_startFlags = 0;
    int32_t m_decodeMode = 3;
    std::string m_target;
    int m_file = -1;
    std::vector<int> m_partFiles;
    uint64_t m_total = 0;
    uint64_t m_position = 0;
    int32_t m_partIndex = -1;
    bool m_keepFiles = false;
    MuxFileSetRecord m_record{};
    uint64_t m_partBytes = 0;
    uint64_t m_splitAt = 0;
    CDVBRingBuffer* m_ring = nullptr;
    void* m_library = nullptr;
    void* m_init = nullptr;
    void* m_exit = nullptr;
    void* m_setData = nullptr;
    void* m_muxer = nullptr;
    uint64_t m_lastValue = 0;
    int32_t m_diskCheck = 0;
};

IZQVideoExport* CreateMPEGMuxExport();
