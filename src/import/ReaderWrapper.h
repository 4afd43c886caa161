// The reader wrapper: one object between the program and a reader. It
// serialises every reader call behind one process-wide lock, records the
// calls that change a reader's state so that the physical reader behind it
// can be exchanged (the pool lends, moves and takes readers), caches the
// stream information and colour-format answers, and hands out its frames as
// reference-counted `IZQVideoFrame`s that keep the reader's bits valid while
// they are referenced.
#pragma once

#include "import/ImportInterfaces.h"
#include "pictures/VideoFrame.h"
#include "platform/com/RefCounted.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CVideoReaderPoolManager;
struct VideoReaderPoolInfo;
class CZQVideoReaderWrapper;

using ReaderCreator = IZQVideoImportPlugIn* (*)();

// The multi-entry mix of the video engine begins and ends.
class VideoEngineListener {
public:
    virtual void OnMultiEntryMixBegin() = 0;
    virtual void OnMultiEntryMixEnd() = 0;

protected:
    ~VideoEngineListener() = default;
};

// Wrapper state word.
constexpr DWORD WRAPPER_READER_HELD = 0x1;
constexpr DWORD WRAPPER_NEEDS_READER = 0x2;
constexpr DWORD WRAPPER_FILE_OPEN_ON_READER = 0x4;
constexpr DWORD WRAPPER_WANTS_GPU = 0x8;
constexpr DWORD WRAPPER_OWN_READER_BACK = 0x10;

// Record word A: the state-changing calls made.
constexpr DWORD REC_VIDEO_OPENED = 0x1;
constexpr DWORD REC_AUDIO_OPENED = 0x2;
constexpr DWORD REC_AUDIO_READING = 0x4;
constexpr DWORD REC_BLOB = 0x8;
constexpr DWORD REC_HOST_INFO = 0x10;
constexpr DWORD REC_FRAME_READING = 0x20;
constexpr DWORD REC_PARTNER = 0x40;
constexpr DWORD REC_COLOR_FORMAT = 0x80;

// Record word B: the recorded values the wrapper owns.
constexpr DWORD REC_OWNS_NAME = 0x1;
constexpr DWORD REC_OWNS_SUBTYPE = 0x2;
constexpr DWORD REC_OWNS_OPEN_FLAGS = 0x4;
constexpr DWORD REC_OWNS_BLOB = 0x8;
constexpr DWORD REC_OWNS_AUDIO_DATA = 0x20;
constexpr DWORD REC_OWNS_COLOR_FORMAT = 0x40;
constexpr DWORD REC_OWNS_PARTNER = 0x80;

// Availability word: the interfaces the held reader answers.
constexpr DWORD AVAIL_PLUGIN = 0x20;
constexpr DWORD AVAIL_UNKNOWN = 0x2;
constexpr DWORD AVAIL_STREAM = 0x4;
constexpr DWORD AVAIL_AUDIO = 0x8;
constexpr DWORD AVAIL_STATUS = 0x10;
constexpr DWORD AVAIL_COLOR = 0x40;
constexpr DWORD AVAIL_PARTNER = 0x80;
constexpr DWORD AVAIL_INVITE_EXPORT = 0x100;
constexpr DWORD AVAIL_AUDIO_STREAM = 0x800;
constexpr DWORD AVAIL_STREAMING_BUFFER = 0x1000;
constexpr DWORD AVAIL_MC_OFFSET = 0x2000;
constexpr DWORD AVAIL_FRAME_GETTER = 0x4000;
constexpr DWORD AVAIL_EXCHANGE = 0x40000;
constexpr DWORD AVAIL_INTO_FRAME = 0x80000;

// What a wrapper replays on another reader.
struct ReaderCallRecord {
    DWORD wordA = 0;
    DWORD wordB = 0;
    std::string videoName;
    GUID subtype = MEDIASUBTYPE_RGB24;
    DWORD openFlags = 0;
    std::vector<BYTE> blob;
    DWORD blobReserved = 0;
    StatusContext hostInfo{};
    StatusHostResolution hostResolution{};
    std::string audioName;
    DWORD audioKind = 0;
    std::vector<BYTE> audioData;
    DWORD audioValue = 0;
    IUnknown* audioContext = nullptr; // referenced
    GUID colorSubtype = MEDIASUBTYPE_RGB24;
    LONG colorPitch = 0;
    DWORD colorMode = 0;
    IUnknown* partner = nullptr; // referenced
    // The first word of the data of the last property set through the
    // wrapper: the selected audio stream.
    int32_t exchangeValue = 0;
};

// The frame a wrapper hands out: it refers to the held reader's DIB and
// holds the wrapper's stream lock once per reference.
class CZQVideoStreamWrapperVideoFrame final : public IZQVideoFrame {
public:
    explicit CZQVideoStreamWrapperVideoFrame(std::recursive_mutex* streamLock) : m_lock(streamLock) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    BITMAPINFOHEADER* GetFormat() override { return m_dib; }
    BYTE* GetBits() override;
    BITMAPINFOHEADER* GetAlphaFormat() override { return nullptr; }
    BYTE* GetAlphaBits() override { return nullptr; }
    LONG GetImageSize() override;
    HRESULT GetVideoFrameInfo(VideoFrameInfo* info) override;
    SIZE GetFrameSize() override;
    double GetAspectRatio() override;
    LONG GetBufferWidth() override { return m_dib ? m_dib->biWidth : 0; }
    RECT GetRect() override { return m_rect; }
    DWORD GetFlags() override { return m_flags; }
    HRESULT SetRect(const RECT* rect) override;
    HRESULT SetFlags(DWORD flags) override;

    ULONG References() const { return m_references; }

private:
    friend class CZQVideoReaderWrapper;
    std::recursive_mutex* m_lock;
    std::atomic<ULONG> m_references{0};
    BITMAPINFOHEADER* m_dib = nullptr;
    double m_aspect = -1.0;
    LONG m_bufferWidth = 0;
    DWORD m_flags = 3;
    RECT m_rect{};
};

class CZQVideoReaderWrapper final
    : public RefCounted<IZQVideoImportPlugIn, IZQVideoStream, IZQBasicAudioReader, IZQStatus, IZQColorFormatSupport,
                        IZQInviteAbstractStreamRead, IZQVideoStreamFrameGetter, IZQVideoStreamWrapperSafeBuffer,
                        IZQPropertySet, IZQInviteVideoExport, IZQAudioStream, IZQStreamingBufferCallback,
                        IZQVideoStreamMainConceptOffset, IZQVideoStreamIntoFrame>,
      public VideoEngineListener {
public:
    CZQVideoReaderWrapper(ReaderCreator creator, CVideoReaderPoolManager* pool, REFCLSID classId);

    HRESULT QueryInterface(REFIID iid, void** object) override;

    HRESULT GetPlugInInfo(ImportPlugInInfo* info) override;

    HRESULT CheckFile(const char* fileName, DWORD* reserved, DWORD* typeCode) override;
    HRESULT InitVideoStream(const char* fileName, GUID subtype, DWORD initFlags) override;
    HRESULT ExitVideoStream() override;
    HRESULT GetStreamInfo(VideoStreamInfo* info) override;
    HRESULT BeginFrameRead(DWORD a, DWORD b, DWORD c) override;
    HRESULT EndFrameRead() override;
    HRESULT GetVideoFrame(DWORD timeFormat, LONGLONG* time, LONGLONG* duration, BITMAPINFOHEADER** frame,
                          DWORD reserved, DWORD flags) override;
    HRESULT HasAudio(const char* target, void* result, void* progress, DWORD reserved) override;
    HRESULT GetStreamTime(DWORD which, DWORD timeFormat, LONGLONG* time) override;

    HRESULT CheckFile(const char* fileName) override;
    HRESULT InitAudioStream(const char* fileName, const AudioOpenData* data, DWORD value, IUnknown* context) override;
    HRESULT ExitAudioStream() override;
    HRESULT GetAudioInfo(AudioStreamInfo* info, DWORD reserved) override;
    HRESULT BeginAudioRead(DWORD a, DWORD b) override;
    HRESULT EndAudioRead() override;
    HRESULT GetAudioBuffer(LONGLONG startSample, void* buffer, DWORD bytes, DWORD* result) override;
    HRESULT GetAudioFileInfo(void* block) override;

    HRESULT GetStatus(void* buffer, uint64_t* size, int32_t which) override;
    HRESULT SetStatus(const void* data, uint64_t size, uint32_t reserved) override;
    HRESULT SetStatusContext(const StatusContext* info) override;

    HRESULT SetColorFormat(GUID subtype, LONG pitch, DWORD mode) override;
    HRESULT SetAbstractStreamReader(IUnknown* partner) override;

    HRESULT GetVideoFrameEx(DWORD timeFormat, LONGLONG* time, LONGLONG* duration, IZQVideoFrame** frame, DWORD reserved,
                            DWORD flags) override;
    HRESULT GetVideoFrameEx2(DWORD timeFormat, LONGLONG* time, LONGLONG* duration, IZQVideoFrame** frame,
                             DWORD reserved, DWORD flags) override;
    HRESULT GetSafeVideoFrame(DWORD timeFormat, LONGLONG* time, LONGLONG* duration, IZQVideoFrame** frame,
                              DWORD reserved, const GUID* subtype, LONG pitch, DWORD flags) override;
    HRESULT GetVideoFrameInto(DWORD timeFormat, LONGLONG* time, LONGLONG* duration, IZQVideoAllocator* allocator,
                              double aspectRatio, IZQVideoFrame** frame, DWORD flags) override;

    HRESULT Set(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data, DWORD dataLength) override;
    HRESULT Get(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data, DWORD dataLength,
                DWORD* returned) override;
    HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) override;

    // Passed through unchanged.
    HRESULT SetExportModul(IZQVideoExport* exporter) override;
    HRESULT Invite2(DWORD_PTR a, DWORD_PTR b) override;
    HRESULT Invite3(DWORD_PTR a, DWORD_PTR b) override;
    HRESULT Invite4(DWORD_PTR a, DWORD_PTR b, DWORD_PTR c, DWORD_PTR d) override;
    HRESULT Op1(DWORD_PTR a) override;
    HRESULT Op2(DWORD_PTR a) override;
    HRESULT Op3(DWORD_PTR a) override;
    HRESULT Op4(DWORD_PTR a) override;
    HRESULT PushData(DWORD_PTR a, DWORD_PTR b, DWORD_PTR c, DWORD_PTR d, const void* data, DWORD bytes) override;
    HRESULT QueuedBytes(DWORD_PTR a) override;
    HRESULT ReadData(void* data, DWORD bytes) override;
    HRESULT GetValue(LONGLONG* value) override;
    HRESULT SetValue(DWORD low, DWORD high) override;
    HRESULT GetMcOffset(long* offset, DWORD reserved) override;

    void OnMultiEntryMixBegin() override;
    void OnMultiEntryMixEnd() override;

    // Reader switching.
    int SetInnerReader(IUnknown* reader);
    void SaveState();
    HRESULT CheckReaderInstance();
    HRESULT ReapplyState(IUnknown* reader);
    HRESULT StealReader();
    void RecordPosition(const LONGLONG* time);
    // Releases the held interfaces; the wrapper needs a reader again.
    void DropReader();

    DWORD State() const { return m_state; }
    void SetStateBits(DWORD set, DWORD clear) { m_state = (m_state & ~clear) | set; }
    const GUID& UniqueId() const { return m_uniqueId; }
    const GUID& ClassId() const { return m_classId; }
    ReaderCreator Creator() const { return m_creator; }
    LONGLONG LastTime() const { return m_lastTime; }
    int RequestCount() const { return m_requests; }
    ReaderCallRecord& Record() { return m_record; }
    const std::string& VideoFileName() const { return m_record.videoName; }
    IUnknown* HeldReader() const { return m_unknown; }
    void ClearPoolLink() { m_pool = nullptr; }
    CVideoReaderPoolManager* Pool() const { return m_pool; }
    std::recursive_mutex& StreamLock() { return m_streamLock; }
    DWORD OpenFlags() const { return m_openFlags; }
    void InvalidateStreamInfoCache() { m_infoCached = false; }

private:
    ~CZQVideoReaderWrapper() override;
    void ReleaseInterfaces();
    void CountUsage();
    // Every frame request: a reader, the usage count, the reader nearest the time.
    HRESULT BeginFrameRequest(const LONGLONG* time);
    void ForgetAudio();

    VideoStreamInfo m_info{};
    bool m_infoCached = false;
    ImportPlugInInfo m_plugInInfo{};
    bool m_plugInInfoCached = false;
    std::recursive_mutex m_streamLock;
    CZQVideoStreamWrapperVideoFrame m_frame{&m_streamLock};
    DWORD m_openFlags = 0;

    IUnknown* m_unknown = nullptr;
    IZQVideoStream* m_stream = nullptr;
    IZQBasicAudioReader* m_audio = nullptr;
    IZQStatus* m_status = nullptr;
    IZQVideoImportPlugIn* m_plugIn = nullptr;
    IZQColorFormatSupport* m_color = nullptr;
    IZQInviteAbstractStreamRead* m_partnerInvite = nullptr;
    IZQVideoStreamFrameGetter* m_frameGetter = nullptr;
    IZQPropertySet* m_exchange = nullptr;
    IZQInviteVideoExport* m_inviteExport = nullptr;
    IZQAudioStream* m_audioStream = nullptr;
    IZQStreamingBufferCallback* m_streamingBuffer = nullptr;
    IZQVideoStreamMainConceptOffset* m_mcOffset = nullptr;
    IZQVideoStreamIntoFrame* m_intoFrame = nullptr;
    // Read unlocked by QueryInterface, which hands out only this wrapper's
    // own interfaces; their calls check the reader again under the lock.
    std::atomic<DWORD> m_available = 0;

    CVideoReaderPoolManager* m_pool;
    VideoReaderPoolInfo* m_entry = nullptr;
    DWORD m_state = 0;
    GUID m_classId;
    ReaderCreator m_creator;
    LONGLONG m_lastTime = 0;
    GUID m_uniqueId{};
    int m_requests = 0;

    std::mutex m_recordLock; // guards the colour-format answers alone
    std::map<std::pair<GUID, bool>, HRESULT> m_colorAnswers;
    ReaderCallRecord m_record;
};

// A wrapper that owns one reader from the creator for its whole life; null
// without creator or when the reader has no IZQVideoStream.
IZQVideoImportPlugIn* CreateWrappedReader(ReaderCreator creator);
// A wrapper that borrows its readers from the pool (without creator or pool
// a wrapped reader). Creation flag 0x4 asks for a hardware reader.
IZQVideoImportPlugIn* CreatePooledReader(ReaderCreator creator, CVideoReaderPoolManager* pool, DWORD creationFlags,
                                         REFCLSID classId);

// The process-wide lock around every reader call.
std::recursive_mutex& GetReaderLock();
// Tells every open wrapper that a mix of several entries begins or ends.
void NotifyReaderWrappers(bool begin);
// The wrapper behind a reader pointer; null for other readers.
CZQVideoReaderWrapper* AsReaderWrapper(IUnknown* reader);
// The usage counts of the current video-engine run per module class: low
// 16 bits software, high 16 bits hardware requests.
std::map<GUID, DWORD>& ReaderUsageMap();
// Whether a video-engine run is active (the pool's learning window).
bool IsVideoEngineRunActive();
// Usage is counted only on the thread that made the pool.
void SetPoolOwnerThread();
