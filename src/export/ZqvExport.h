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
#include <mutex>
#include <string>
#include <vector>

struct MemJpegCodec;
struct R64ListDesc;
class CSubFileWriter;
class CZQVFileInfo;

// SetJitterParams' flag that corrects the video's frame count.
constexpr uint32_t kJitterCorrectVideo = 0x2;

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
    // The file being written, with a reference, or null. Safe on any thread:
    // the streaming thread swaps the file when it splits or closes.
    CZQVFileInfo* OpenFileInfo();

    // Frame counts of positions in a time format at the header's rate
    // (rounding: 0 truncates, 0.5 to nearest, 1 up), and back.
    int64_t PosToFrames(uint32_t unit, int64_t position, double rounding) const;
    int64_t FramesToPos(uint32_t unit, int64_t frames, double rounding) const;
    // Samples of that many frames at the audio rate written.
    int64_t FramesToSamples(int64_t frames) const;

    // ---- the capture controllers' side
    // Starts the jitter correction anew: flag 0x2 inserts frames while the
    // capture clock lags the wall clock by more than 1.2 frames and drops
    // single frames while it leads by more than 0.9.
    void SetJitterParams(uint32_t flags, double expectedFrameRate);
    // Stops it and keeps the frame rate the recording really had.
    void NoMoreJitterCorrection();
    uint64_t InsertedFrames() const { return m_inserted; }
    uint64_t DroppedFrames() const { return m_dropped; }
    double CorrectedFrameRate() const { return m_correctedRate; }
    // The wall clock of the jitter correction, in milliseconds (the tick
    // count unless set).
    void SetJitterClock(int64_t (*nowMs)()) { m_clock = nowMs; }
    // Copies of the first frame to put in front of the video (negative:
    // frames to remove from the start) when the frame table is written.
    void SetInsertStartFrames(int32_t count) { m_insertStartFrames = count; }
    // The mean write load in percent of the frame period since the last
    // call, and the peak; each clears what it answers.
    int32_t GetAverageLoad();
    int32_t TakePeakLoad();
    // Starts the load measurement anew and keeps the capture controller's
    // mode value (the settings dialog runs between the two calls), which
    // RateControlMode answers back.
    void ResetRateControl(int32_t mode, int32_t start);
    int32_t RateControlMode() const { return m_rateControlMode; }
    // The audio rate measured by the capture, written into the wave
    // format when the headers are rewritten. E_FAIL for a file without audio.
    HRESULT SetAndRewriteSampleRate(int32_t rate);
    // Cuts the current file back to `keep` video frames and the audio that
    // runs with them; with a next part, what is cut goes there (the tail of
    // an audio frame that runs on as a chunk of its own). Stops at the first
    // failed read or write with every table entry on whole data.
    HRESULT TrimEndOfFile(uint64_t keep, CZQVFileInfo* next, CSubFileWriter* nextOverview);

protected:
    ~CJpegVideoExport() override;
    void* FindInterface(REFIID iid) override;

private:
    static constexpr uint32_t kStateWriting = 2;
    static constexpr uint32_t kStatePaused = 0x10;

    // The file being written and what belongs to it.
    struct PartFile {
        CZQVFileInfo* info = nullptr;
        R64ListDesc* riff = nullptr;
        R64ListDesc* frames = nullptr;
        CSubFileWriter* overview = nullptr;
    };
    PartFile TakePart();
    void PutPart(const PartFile& part);

    void DeriveHeader();
    int32_t SampleRateWritten() const;
    HRESULT InitFile(const char* path);
    bool CalcJitterCorrectedPosition(uint32_t unit, int64_t* position);
    bool NoWritingAfterJitter(uint32_t unit, int64_t* position, int64_t* frames);
    void MeasureLoad(double milliseconds);
    void InsertStartFrames();
    const BITMAPINFOHEADER* StampFrame(const BITMAPINFOHEADER* frame);
    // A packed-YUV frame smaller than the file's pictures, at the top left
    // of a black picture of the file's size; null without memory.
    const BITMAPINFOHEADER* PadToFileSize(const BITMAPINFOHEADER* frame);
    HRESULT WriteHeaders(HANDLE file);
    HRESULT InitializeFile(const BITMAPINFOHEADER* format);
    HRESULT CompressAndWrite(const BITMAPINFOHEADER* frame, uint32_t* written);
    HRESULT CompressDib(const BITMAPINFOHEADER* dib, const BYTE* bits, int reserve, int* size, void** out);
    HRESULT WriteFileEnd(void* chunk, uint32_t payload);
    // One field of the frame into the field picture.
    bool TakeTracedField(const BITMAPINFOHEADER* frame, int parity);
    void RecordDroppedFrames(int64_t frames);
    HRESULT WriteFrameTable(bool deferred);
    HRESULT RewriteHeaders();
    HRESULT FinalizeFile();
    HRESULT FinishCurrentFile(bool deferred);
    void TrimForFrameTable();
    HRESULT WriteDeferredTables();
    void ReleaseFile();
    void SetFileInfo(CZQVFileInfo* info);

    ZqvSettings m_settings{};
    ZqvHeader m_header{};
    uint32_t m_state = 0;
    int32_t m_lastSampleRateWritten = -1;

    // Changed only through SetFileInfo, so that OpenFileInfo sees a live file or none.
    CZQVFileInfo* m_fileInfo = nullptr;
    std::mutex m_fileInfoLock;
    std::string m_fileName;
    R64ListDesc* m_riff = nullptr;
    R64ListDesc* m_frames = nullptr;
    CSubFileWriter* m_overview = nullptr;
    // Parts whose frame table CloseWriter appends (InitWriter flag 0x800000).
    bool m_deferred = false;
    std::vector<CZQVFileInfo*> m_deferredParts;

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
    bool m_trimmed = false;
    int32_t m_pendingStartFrames = 0;
    int32_t m_insertStartFrames = INT32_MAX; // never set
    int32_t m_sampleRateOverride = -1;
    BITMAPINFOHEADER* m_stamped = nullptr; // a frame with its debug stamp
    BITMAPINFOHEADER* m_padded = nullptr;  // a smaller packed-YUV frame at the file's size
    double m_lastFrameMs = 0;

    // Jitter correction.
    uint32_t m_jitterFlags = 0;
    double m_expectedRate = 0;
    int64_t m_startFrame = 0;
    int64_t m_firstFrameTime = 0; // ms; 0 until the first frame
    uint64_t m_inserted = 0;
    uint64_t m_dropped = 0;
    int32_t m_countdown = 0;
    int32_t m_armed = 0;
    bool m_jitterStopped = false;
    double m_correctedRate = 0;
    int64_t (*m_clock)() = nullptr;

    // Write load: the sum of the per-frame ratios of write time to frame
    // period, their count, and the peak in percent.
    double m_loadSum = 0;
    uint64_t m_loadCount = 0;
    int32_t m_peakLoad = 0;
    int32_t m_rateControlMode = 0;
};
