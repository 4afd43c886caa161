// The export module that writes ZQV files: each video frame (or each of its
// two fields) compressed to JPEG and appended as a frame chunk, audio
// interleaved as PCM chunks, both indexed in a frame table shared with
// readers of the growing file, and on closing the table and the final
// header written. The capture path feeds it as well as the export engine.
#pragma once

#include "export/ExportHelpers.h"
#include "export/VideoExport.h"
#include "import/ZQVFormat.h"

#include <cstdint>
#include <string>

struct MemJpegCodec;
struct R64ListDesc;
class CZQVFileInfo;

#pragma pack(push, 1)
// The module's settings blob (136 bytes).
struct ZqvSettings {
    uint32_t kind; // 1024
    uint32_t size; // 136
    int32_t width;
    int32_t height;
    double frameRate;
    uint32_t quality;
    uint32_t reserved1;
    double aspectRatio;
    BYTE reserved2[16];
    // The audio format, a WAVEFORMATEX as stored (18 bytes).
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
    BYTE reserved3[50];
    int32_t interlaceMode; // 0 progressive, 1 bottom field first, 2 top field first
    int32_t audioMode;     // 0 video and audio, 1 video only, 2 announced as audio only
    uint32_t correctionFlags;
};
#pragma pack(pop)
static_assert(sizeof(ZqvSettings) == 136);

// Defaults from the current project (640 x 480, 25 frames/s, 4:3 and
// 44100 Hz without one).
ZqvSettings DefaultZqvSettings();
bool IsValidZqvSettings(const ZqvSettings& settings);

// Rewrites the two header chunks of a ZQV file in place (a YUY2-family
// compression written as YV12); the file position is kept.
HRESULT RewriteHeaderChunks(HANDLE file, const ZqvHeader& header);

class CJpegVideoExport final : public VideoExport,
                               public IZQStatus,
                               public IZQExportSettings,
                               public IZQColorFormatSupport,
                               public CExportFileSplitter {
public:
    CJpegVideoExport();
    TEV_FORWARD_IUNKNOWN_TO(VideoExport)

    // IZQVideoExport
    HRESULT PrepareSettings(const void* data, uint32_t dataSize, int32_t useGiven, uint32_t exportFlags,
                            FormatHeaderRef* header) override;
    HRESULT SetAudioFormat(const WAVEFORMATEX* format, uint32_t reserved) override;
    HRESULT GetFormatInfo(FormatInfo* info, FormatHeaderRef* header) override;
    HRESULT InitWriter(const char* path, const BITMAPINFOHEADER* videoFormat, int64_t length,
                       const WAVEFORMATEX* audioFormat, uint32_t flags) override;
    HRESULT CloseWriter() override;
    HRESULT WriteVideoFrame(uint32_t timeFormat, int64_t time, const BITMAPINFOHEADER* frame, uint32_t* written,
                            uint32_t flags) override;
    HRESULT WriteAudioBuffer(uint32_t timeFormat, int64_t startSample, const void* samples, uint32_t sampleFrames,
                             uint32_t* written, uint32_t flags) override;
    HRESULT WriteProprietaryData(uint32_t timeFormat, int64_t time, const void* data, uint32_t size,
                                 uint32_t kind) override;
    HRESULT PreviewFile() override;

    // IZQStatus: which >= 0 the settings blob; which < 0 the file
    // information of the file being written (one reference added, shared).
    HRESULT GetStatus(void* buffer, uint64_t* size, int32_t which) override;
    // Flag 0x2 pauses (value 1) or resumes; else the settings blob.
    HRESULT SetStatus(const void* buffer, uint64_t size, uint32_t flags) override;
    HRESULT SetStatusContext(const StatusContext* context) override;

    HRESULT DoWithSettings(SettingValue* value, uint32_t request) override;
    HRESULT ShowSettingsDialog(HWND parent, void* options, uint32_t optionsSize, uint32_t flags) override;

    HRESULT SetColorFormat(GUID subtype, LONG pitch, DWORD mode) override;

    // Finishes the current part file and goes on in the next numbered one
    // ("clip.zqv", "clip_001.zqv", ...).
    HRESULT SplitFile() override;

    const ZqvHeader& Header() const { return m_header; }
    const ZqvSettings& Settings() const { return m_settings; }
    uint64_t VideoFramesWritten() const { return jpgv_n64VideoFramesWritten; }

    // Frame counts of positions in a time format at the header's rate
    // (rounding: 0 truncates, 0.5 to nearest, 1 up).
    int64_t PosToFrames(uint32_t unit, int64_t position, double rounding) const;

protected:
    ~CJpegVideoExport() override;
    void* FindInterface(REFIID iid) override;

private:
    static constexpr uint32_t kStateWriting = 2;
    static constexpr uint32_t kStatePaused = 0x10;

    void DeriveHeader();
    HRESULT InitFile(const char* path);
    HRESULT WriteHeaders(HANDLE file);
    HRESULT InitializeFile(const BITMAPINFOHEADER* format);
    HRESULT CompressAndWrite(const BITMAPINFOHEADER* frame, uint32_t* written);
    HRESULT CompressDib(const BITMAPINFOHEADER* dib, const BYTE* bits, int reserve, int* size, void** out);
    HRESULT WriteFileEnd(void* chunk, uint32_t payload);
    void RecordDroppedFrames(int64_t frames);
    HRESULT WriteFrameTable();
    HRESULT RewriteHeaders();
    HRESULT FinalizeFile();
    HRESULT FinishCurrentFile();
    void ReleaseFile();

    ZqvSettings m_settings{};
    ZqvHeader m_header{};
    uint32_t m_state = 0;
    int32_t m_lastSampleRateWritten = -1;

    CZQVFileInfo* m_fileInfo = nullptr;
    std::string m_fileName;
    R64ListDesc* m_riff = nullptr;
    R64ListDesc* m_frames = nullptr;

    MemJpegCodec* m_codec = nullptr;
    BITMAPINFOHEADER* m_field = nullptr; // one field of a frame
    BITMAPINFOHEADER* m_yv12 = nullptr;  // conversion of YUY2-family input

    uint32_t m_unit = 0;
    int64_t m_lastPosition = 0;
    bool m_firstFrame = true;
    uint64_t jpgv_n64VideoFramesWritten = 0;
    uint64_t m_bytesWritten = 0;
    uint64_t m_payloadBytes = 0;
    uint32_t m_largestPayload = 0;
    uint32_t m_smallestPayload = ~0u;
    uint64_t m_audioSamples = 0;
    uint64_t m_audioChunks = 0;
    uint64_t m_audioBytes = 0;
    uint32_t m_largestAudioChunk = 0;
    bool m_diskFull = false;
    int32_t m_pendingStartFrames = 0;
};
