// The ZQV reader's object, shared by its two sources: ZQVReader.cpp opens
// the file and reads headers, table and audio; ZQVFrameDecoding.cpp turns
// frame chunks into pictures.
#pragma once

#include "import/VideoStream.h"
#include "import/ZQVFormat.h"
#include "import/ZQVReader.h"
#include "import/ZqvStepTrace.h"
#include "platform/media/WaveFormat.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CZQVFileInfo;
struct MemJpegCodec;

// A time or frame number computed from a header's frame rate, which a
// damaged file may make zero, tiny or huge: out-of-range values saturate,
// a NaN gives 0.
inline int64_t SaturatedInt64(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 9.2e18)
        return INT64_MAX;
    if (value <= -9.2e18)
        return INT64_MIN;
    return int64_t(value);
}

class CJpegVideoStream final : public VideoStream,
                               public IZQStatus,
                               public IZQBasicAudioReader,
                               public IZQColorFormatSupport {
public:
    CJpegVideoStream() = default;

    HRESULT QueryInterface(REFIID iid, void** object) override { return VideoStream::QueryInterface(iid, object); }
    ULONG AddRef() override { return VideoStream::AddRef(); }
    ULONG Release() override { return VideoStream::Release(); }

    HRESULT GetPlugInInfo(ImportPlugInInfo* info) override;

    // IZQVideoStream
    HRESULT CheckFile(const char* fileName, DWORD* reserved, DWORD* typeCode) override;
    HRESULT InitVideoStream(const char* fileName, GUID subtype, DWORD initFlags) override;
    HRESULT ExitVideoStream() override;
    HRESULT GetStreamInfo(VideoStreamInfo* info) override;
    HRESULT BeginFrameRead(DWORD, DWORD, DWORD) override;
    HRESULT EndFrameRead() override;
    HRESULT GetVideoFrame(DWORD timeFormat, LONGLONG* time, LONGLONG* duration, BITMAPINFOHEADER** frame,
                          DWORD reserved, DWORD flags) override;
    HRESULT HasAudio(const char*, void*, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetStreamTime(DWORD which, DWORD timeFormat, LONGLONG* time) override;

    // IZQStatus: only the host's context is taken (its callback decides
    // whether a rebuilt frame table is written into the file).
    HRESULT GetStatus(void*, uint64_t*, int32_t) override { return E_NOTIMPL; }
    HRESULT SetStatus(const void*, uint64_t, uint32_t) override { return E_NOTIMPL; }
    HRESULT SetStatusContext(const StatusContext* context) override;

    // IZQBasicAudioReader
    HRESULT CheckFile(const char* fileName) override;
    HRESULT InitAudioStream(const char* fileName, const AudioOpenData*, DWORD, IUnknown*) override;
    HRESULT ExitAudioStream() override;
    HRESULT GetAudioInfo(AudioStreamInfo* info, DWORD) override;
    HRESULT BeginAudioRead(DWORD, DWORD) override { return ReadFrameTable(); }
    HRESULT EndAudioRead() override;
    HRESULT GetAudioBuffer(LONGLONG startSample, void* buffer, DWORD bytes, DWORD* result) override;
    HRESULT GetAudioFileInfo(void* block) override;

    // IZQColorFormatSupport
    HRESULT SetColorFormat(GUID subtype, LONG pitch, DWORD mode) override;

    // The header's colour format of the stored JPEGs (0, YV12 or YUY2).
    DWORD GetColorFormat();

private:
    ~CJpegVideoStream() override;
    void* QueryOwnInterface(REFIID iid) override;

    // ---- opening (ZQVReader.cpp)
    HRESULT StartRead(const char* name);
    void StopRead();
    void ReleaseFileInfo();
    bool AdoptCaptureFileInfo(const char* name);
    void InstallFileInfo(CZQVFileInfo* info);
    HRESULT ReadHeaders();
    HRESULT ReadFrameTable();
    void UpdateHeaderFromFrameTable();
    void CompleteHeader();
    bool IsOpen() const;
    bool IsCaptureFile() const;
    int64_t NumVideoFrames();
    int64_t NumAudioFrames();
    int64_t AudioTotalLengthSamples();
    double FramesPerSecond() const;
    // Reads size bytes at a file position through the shared handle; false
    // unless every byte came from that position.
    bool ReadFile(void* buffer, uint64_t position, uint32_t size);
    // The samples of an audio frame (behind its 16-byte head) and their
    // byte count; null when the chunk cannot be read or is damaged.
    const BYTE* GetAudioFrame(int64_t index, uint32_t* bytes);

    // ---- interlace state
    DWORD HeaderInterlace() const;
    DWORD EffectiveInterlace() const;
    bool StoresFields() const;
    bool ReadsAsFields() const;

    // ---- frames (ZQVFrameDecoding.cpp)
    int64_t TimeToFrame(LONGLONG ms);
    int FieldParity(LONGLONG ms) const;
    bool CanDecodeAs(DWORD format) const;
    bool ReadVideoFrame(int64_t index);
    void DescrambleFrame();
    BITMAPINFOHEADER* DecompressFrame(const BYTE* data, uint32_t size, DWORD format, int minWidth);
    BITMAPINFOHEADER* GetVideoField(BITMAPINFOHEADER* frame, int field, DWORD flags);
    BITMAPINFOHEADER* PostProcessFrame(BITMAPINFOHEADER* dib, LONGLONG time);
    BITMAPINFOHEADER* ConvertToYuy2(BITMAPINFOHEADER* yv12);
    void FreeVideoState();

    StatusContext m_host{};
    std::atomic<LONG> m_numReaders{0};
    std::atomic<LONG> m_numInits{0};
    std::atomic<LONG> m_numVideoReaders{0};

    bool m_hasHeader = false;
    ZqvHeader m_header{};
    std::array<BYTE, 24> m_codecRecord{};
    std::array<BYTE, 20> m_pdRecord{};
    std::array<BYTE, 24> m_scrambleRecord{};
    bool m_hasScramble = false;
    bool m_hasWaveFormat = false;
    WAVEFORMATEX m_waveFormat{};

    DWORD m_initFlags = 0;
    double m_fpsOverride = -1.0;
    std::string m_fileName;
    CZQVFileInfo* m_fileInfo = nullptr;

    // Video: the codec, the frame chunk held (file position and size) and
    // the pictures made from it.
    MemJpegCodec* m_codec = nullptr;
    std::vector<BYTE> m_frameBuffer;
    int64_t m_framePos = -1;
    int64_t m_frameSize = -1; // the table's size of the frame held
    uint64_t m_frameData = 0; // the bytes of its chunk behind the header
    BITMAPINFOHEADER* m_fieldFrame = nullptr;
    BITMAPINFOHEADER* m_yuy2 = nullptr;
    GUID m_requestedSubtype{};
    LONG m_requestedPitch = -1;
    // Whether the stored JPEGs decode into the planar 4:2:0 and the packed
    // 4:2:2 layouts: 3 not tried, 1 yes, 0 no.
    int m_planarMark = 3;
    int m_packedMark = 3;
    bool m_decodedAny = false;

    std::vector<BYTE> m_audioBuffer;
    int64_t m_audioIndex = -1;
};
