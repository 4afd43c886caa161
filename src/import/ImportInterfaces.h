// The COM-style interfaces through which every media reader (internal
// readers and reader modules) is called, and the records they pass.
// Records without pointers keep their byte layout exactly; records that carry
// pointers use the native pointer width (their size fields say so).
#pragma once

#include "pictures/VideoFrame.h"
#include "platform/com/Com.h"
#include "platform/media/WaveFormat.h"
#include "platform/win32/Types.h"

#include <cstdint>

struct BITMAPINFOHEADER;
class IZQVideoFrame;
class IZQVideoExport;
class IZQUserInterfaceCallback;

// ---- interface identifiers -------------------------------------------------
inline constexpr IID IID_IZQVideoStream = {
    0xC128C7C3, 0xFFD2, 0x4E82, {0x98, 0x37, 0x5E, 0x8E, 0x6C, 0x4F, 0x67, 0xC2}};
inline constexpr IID IID_IZQBasicAudioReader = {
    0xAC7C68F2, 0xFF31, 0x42C0, {0x8A, 0x59, 0xC4, 0x4A, 0x0D, 0xC6, 0x8A, 0x09}};
inline constexpr IID IID_IZQStatus = {0x8D69F388, 0x7DC9, 0x4DAA, {0x9A, 0x35, 0xA5, 0xCC, 0x3E, 0x30, 0x98, 0x87}};
inline constexpr IID IID_IZQVideoImportPlugIn = {
    0xABE74954, 0x06A8, 0x4516, {0xB2, 0x7F, 0x2C, 0x94, 0x2A, 0x0D, 0xCE, 0x1E}};
inline constexpr IID IID_IZQColorFormatSupport = {
    0x2BD138D9, 0x090E, 0x47EE, {0x9B, 0xB7, 0x77, 0xFE, 0x63, 0x15, 0x0E, 0x3B}};
inline constexpr IID IID_IZQInviteAbstractStreamRead = {
    0x165347D2, 0xD3B0, 0x4F28, {0xB0, 0x55, 0x70, 0x78, 0x0E, 0x17, 0x80, 0x1D}};
inline constexpr IID IID_IZQInviteVideoExport = {
    0xA007FC32, 0x48E3, 0x4534, {0xAC, 0x9A, 0x3B, 0xE3, 0x3C, 0x96, 0x34, 0xE3}};
inline constexpr IID IID_IZQAudioStream = {
    0xCED48C13, 0x2DEA, 0x406B, {0xAB, 0x3D, 0x3A, 0x68, 0x8D, 0x76, 0xA7, 0xA9}};
inline constexpr IID IID_IZQStreamingBufferCallback = {
    0xCED48C12, 0x2DEA, 0x406B, {0xAB, 0x3D, 0x3A, 0x68, 0x8D, 0x76, 0xA7, 0xA9}};
inline constexpr IID IID_IZQVideoStreamFrameGetter = {
    0x9CCA5823, 0xA5C4, 0x4BBF, {0xAA, 0xA3, 0x98, 0x70, 0xF7, 0xE4, 0xB0, 0xAA}};
inline constexpr IID IID_IZQVideoStreamMainConceptOffset = {
    0x4C5BC31A, 0x3972, 0x49A4, {0x9B, 0x0B, 0x22, 0xDC, 0x9B, 0x95, 0x31, 0x23}};
inline constexpr IID IID_IZQVideoStreamWrapperSafeBuffer = {
    0x2A680792, 0xAA4C, 0x4141, {0x92, 0x6F, 0xF0, 0x32, 0x51, 0x35, 0xA6, 0x2A}};
inline constexpr IID IID_IZQVideoStreamIntoFrame = {
    0xE2E0CD52, 0x0BBF, 0x4DC6, {0xB5, 0xA3, 0xFB, 0x57, 0x3F, 0x03, 0x1E, 0xC1}};
inline constexpr IID IID_IZQClientServerExchange2 = {
    0xA25F9623, 0xDCE1, 0x4412, {0xBB, 0x49, 0x39, 0x69, 0x60, 0xC7, 0x00, 0xCC}};

// The colour subtypes (MEDIASUBTYPE_RGB24, ...) and IID_IZQVideoFrame come
// with the frames (pictures/VideoFrame.h).
// {XXXXXXXX-0000-0010-8000-00AA00389B71} for a FOURCC such as YUY2.
GUID MediaSubtypeFromFourcc(DWORD fourcc);

// ---- results and time formats ----------------------------------------------
constexpr DWORD ZQ_TIME_FORMAT_MILLISECONDS = 2;
constexpr HRESULT ZQ_E_TIME_FORMAT = static_cast<HRESULT>(0x80040003u);
constexpr HRESULT ZQ_S_DV_VIDEO = 0x40001;        // CheckFile: readable, DV video
constexpr HRESULT ZQ_S_AUDIO_PROTECTED = 0x4000A; // HasAudio: the sound may not be extracted

// ---- VideoStreamInfo (608 bytes) -------------------------------------------
constexpr DWORD VSI_MASK_KIND = 0x1;
constexpr DWORD VSI_MASK_SOURCE_FLAGS = 0x2;
constexpr DWORD VSI_MASK_FRAME_RECT = 0x4;
constexpr DWORD VSI_MASK_FRAME_RATE = 0x8;
constexpr DWORD VSI_MASK_INTERLACE = 0x10;
constexpr DWORD VSI_MASK_AUDIO = 0x40;
constexpr DWORD VSI_MASK_DESCRIPTION = 0x80;
constexpr DWORD VSI_MASK_SHORT_TAG = 0x100;
constexpr DWORD VSI_MASK_ASPECT = 0x200;
constexpr DWORD VSI_MASK_SECOND_RECT = 0x400;

constexpr DWORD VSI_KIND_AVI = 1;
constexpr DWORD VSI_KIND_ZQV = 1024;
constexpr DWORD VSI_KIND_DV_EXPORT = 8;
constexpr DWORD VSI_KIND_GPU = 0x0A000000;

struct VideoStreamInfo {
    DWORD vsi_Size; // 608
    DWORD vsi_Mask;
    DWORD vsi_Kind;
    DWORD vsi_SourceFlags;
    LONG vsi_Frame[4]; // left, top, right, bottom
    LONG vsi_SecondFrame[4];
    double vsi_FramesPerSecond;
    double vsi_AspectRatio; // -1.0 unknown
    DWORD vsi_Interlace;    // 0 progressive, 1 and 2 the field orders
    char vsi_Description[512];
    char vsi_ShortTag[6];
    WORD vsi_wFormatTag;
    WORD vsi_nChannels;
    WORD vsi_Unused1;
    DWORD vsi_nSamplesPerSec;
    DWORD vsi_nAvgBytesPerSec;
    WORD vsi_nBlockAlign;
    WORD vsi_wBitsPerSample;
    DWORD vsi_Unused2;
};
static_assert(sizeof(VideoStreamInfo) == 608);
constexpr DWORD VIDEO_STREAM_INFO_SIZE = 608;

// ---- ImportPlugInInfo -------------------------------------------------------
// Capability bits (ipi_Capabilities).
constexpr DWORD IPI_CAP_HANDLED_LIST = 0x1; // the extension is looked up in the handled list
constexpr DWORD IPI_CAP_NOT_EXCLUDED = 0x2; // an extension outside the excluded list makes a candidate
constexpr DWORD IPI_CAP_TEST_CONTENT = 0x4; // the quick search tests the content
constexpr DWORD IPI_CAP_AUDIO_GROUP = 0x8;
constexpr DWORD IPI_CAP_NO_FILTER = 0x10;
constexpr DWORD IPI_CAP_NOT_AUDIO_FILTER2 = 0x20;

struct ImportPlugInInfo {
    DWORD ipi_Size; // sizeof(ImportPlugInInfo)
    CLSID ipi_ClassId;
    DWORD ipi_Capabilities;
    char* ipi_ExcludedExtensions; // "AVI|BMP", task memory, may be null
    char* ipi_HandledExtensions;
    char* ipi_ModuleName;
    // The decoder of the opened file's video (import/DecoderClassIds.h);
    // GUID_NULL while no file is open.
    CLSID ipi_DecoderClassId;
};

// Zeroes the record, sets the size and stores task-memory copies of the
// non-null texts. 1, or 0 for a null record.
int FillImportPlugInInfo(ImportPlugInInfo* info, const char* handled, const char* excluded, const char* name);
// Frees the three texts (the receiver's duty) and nulls them.
void FreeImportPlugInInfoStrings(ImportPlugInInfo* info);

// ---- StatusContext ----------------------------------------------------------
struct StatusHostResolution {
    DWORD shr_Word0;
    DWORD shr_Width;  // the project's frame width
    DWORD shr_Height; // and height
    DWORD shr_Words[7];
};
static_assert(sizeof(StatusHostResolution) == 40);

// The host's record for IZQStatus::SetStatusContext (56 bytes in the module
// libraries' 32-bit layout). Readers get the mask 7 with the project's
// picture size, tempo and callback; export modules get the mask 0, the size
// word 28 and the export's callback (null withdraws it).
struct StatusContext {
    DWORD sc_Mask;
    DWORD sc_Size;
    DWORD sc_Reserved[6];
    const StatusHostResolution* sc_Resolution;
    LONGLONG sc_Tempo; // the project's tempo truncated toward zero
    IZQUserInterfaceCallback* sc_Callback;
};

// ---- audio records ----------------------------------------------------------
struct AudioOpenData {
    DWORD aod_Kind; // 1: the bytes are a frame table from GetAudioInfo
    DWORD aod_Size;
    const void* aod_Data;
};

constexpr DWORD AUDIO_STREAM_INFO_SIZE = 168;
constexpr DWORD ASI_KIND_MP3 = 1;
constexpr DWORD ASI_KIND_ACM = 3;
constexpr DWORD ASI_KIND_OGG = 5;

// What GetAudioInfo fills. The caller clears it and sets asi_Size to 168.
struct AudioStreamInfo {
    DWORD asi_Size;
    DWORD asi_Mask;
    DWORD asi_Kind;
    DWORD asi_StateFlags; // 0x1: the file is still growing
    DWORD asi_Reserved16;
    DWORD asi_Reserved20;
    LONGLONG asi_Length; // sample frames
    DWORD asi_BitRate;   // kbit/s
    DWORD asi_Reserved36[6];
    WAVEFORMATEX asi_Format; // the PCM that GetAudioBuffer delivers
    DWORD asi_HasExtra;      // 1: the next two fields describe extra data
    DWORD asi_ExtraSize;
    const void* asi_Extra; // owned by the reader while it stays open
    char asi_Description[64];
    DWORD asi_Reserved160[2];
};
static_assert(sizeof(AudioStreamInfo) == AUDIO_STREAM_INFO_SIZE);

// File information of GetAudioFileInfo (176 bytes); the caller puts its
// buffer's capacity in the first word.
constexpr DWORD AUDIO_FILE_INFO_SIZE = 176;
struct AudioFileInfo {
    DWORD afi_Word0;
    DWORD afi_Word4;
    LONGLONG afi_Length;
    LONGLONG afi_DataEnd;
    char afi_FileKind[64];
    char afi_FormatName[64];
    BYTE afi_Format[20];
    DWORD afi_Word172;
};
static_assert(sizeof(AudioFileInfo) == AUDIO_FILE_INFO_SIZE);

// ---- interfaces -------------------------------------------------------------
class IZQVideoStream : public IUnknown {
public:
    virtual HRESULT CheckFile(const char* fileName, DWORD* reserved, DWORD* typeCode) = 0;
    virtual HRESULT InitVideoStream(const char* fileName, GUID subtype, DWORD initFlags) = 0;
    virtual HRESULT ExitVideoStream() = 0;
    virtual HRESULT GetStreamInfo(VideoStreamInfo* info) = 0;
    virtual HRESULT BeginFrameRead(DWORD a, DWORD b, DWORD c) = 0;
    virtual HRESULT EndFrameRead() = 0;
    virtual HRESULT GetVideoFrame(DWORD timeFormat, LONGLONG* time, LONGLONG* duration, BITMAPINFOHEADER** frame,
                                  DWORD reserved, DWORD flags) = 0;
    virtual HRESULT HasAudio(const char* target, void* result, void* progress, DWORD reserved) = 0;
    virtual HRESULT GetStreamTime(DWORD which, DWORD timeFormat, LONGLONG* time) = 0;
};
constexpr DWORD VIDEO_INIT_FORMAT_MAY_CHANGE = 0x20000;
constexpr DWORD VIDEO_FRAME_NEAREST_KEY = 0x4;

class IZQBasicAudioReader : public IUnknown {
public:
    virtual HRESULT CheckFile(const char* fileName) = 0;
    virtual HRESULT InitAudioStream(const char* fileName, const AudioOpenData* data, DWORD value,
                                    IUnknown* context) = 0;
    virtual HRESULT ExitAudioStream() = 0;
    virtual HRESULT GetAudioInfo(AudioStreamInfo* info, DWORD reserved) = 0;
    virtual HRESULT BeginAudioRead(DWORD a, DWORD b) = 0;
    virtual HRESULT EndAudioRead() = 0;
    virtual HRESULT GetAudioBuffer(LONGLONG startSample, void* buffer, DWORD bytes, DWORD* result) = 0;
    virtual HRESULT GetAudioFileInfo(void* block) = 0;
};

// The state blob of a reader or export module, and the host's context.
class IZQStatus : public IUnknown {
public:
    // A null buffer asks for the blob's size. A negative `which` asks a
    // writer for a live object of its own (the ZQV writer: its file
    // information, ZQV_STATUS_FILE_INFO).
    virtual HRESULT GetStatus(void* buffer, uint64_t* size, int32_t which) = 0;
    virtual HRESULT SetStatus(const void* data, uint64_t size, uint32_t flags) = 0;
    virtual HRESULT SetStatusContext(const StatusContext* context) = 0;
};
constexpr uint32_t STATUS_FLAG_RESET = 0x100000;
constexpr int32_t ZQV_STATUS_FILE_INFO = static_cast<int32_t>(0x80000000u);

class IZQVideoImportPlugIn : public IUnknown {
public:
    virtual HRESULT GetPlugInInfo(ImportPlugInInfo* info) = 0;
};

constexpr DWORD COLOR_FORMAT_QUERY = 4;
constexpr DWORD COLOR_FORMAT_SELECT = 1;
constexpr DWORD COLOR_FORMAT_SELECT_PITCH = 9;

// Readers deliver frames in a chosen colour format; export modules answer
// which formats they take (COLOR_FORMAT_QUERY).
class IZQColorFormatSupport : public IUnknown {
public:
    virtual HRESULT SetColorFormat(GUID subtype, LONG pitch, DWORD mode) = 0;
};

class IZQVideoStreamFrameGetter : public IUnknown {
public:
    virtual HRESULT GetVideoFrameEx(DWORD timeFormat, LONGLONG* time, LONGLONG* duration, IZQVideoFrame** frame,
                                    DWORD reserved, DWORD flags) = 0;
    virtual HRESULT GetVideoFrameEx2(DWORD timeFormat, LONGLONG* time, LONGLONG* duration, IZQVideoFrame** frame,
                                     DWORD reserved, DWORD flags) = 0;
};

// Readers that convert a picture straight into a frame of the caller: the
// frame at the time in RGB24 (the colour format it selects), as
// IZQVideoStream::GetVideoFrame would hand it out, written into a writable
// frame taken from the allocator, so that nothing copies the reader's own
// picture. The frame's aspect ratio is the given one, or with -1.0 the
// stream's. S_FALSE when the reader cannot (a live buffer): the caller
// then asks GetVideoFrame.
class IZQVideoStreamIntoFrame : public IUnknown {
public:
    virtual HRESULT GetVideoFrameInto(DWORD timeFormat, LONGLONG* time, LONGLONG* duration,
                                      IZQVideoAllocator* allocator, double aspectRatio, IZQVideoFrame** frame,
                                      DWORD flags) = 0;
};

class IZQVideoStreamWrapperSafeBuffer : public IUnknown {
public:
    virtual HRESULT GetSafeVideoFrame(DWORD timeFormat, LONGLONG* time, LONGLONG* duration, IZQVideoFrame** frame,
                                      DWORD reserved, const GUID* subtype, LONG pitch, DWORD flags) = 0;
};

class IZQVideoStreamMainConceptOffset : public IUnknown {
public:
    virtual HRESULT GetMcOffset(long* offset, DWORD reserved) = 0;
};

class IZQInviteVideoExport : public IUnknown {
public:
    virtual HRESULT SetExportModul(IZQVideoExport* exporter) = 0;
    virtual HRESULT Invite2(DWORD_PTR a, DWORD_PTR b) = 0;
    virtual HRESULT Invite3(DWORD_PTR a, DWORD_PTR b) = 0;
    virtual HRESULT Invite4(DWORD_PTR a, DWORD_PTR b, DWORD_PTR c, DWORD_PTR d) = 0;
};

class IZQInviteAbstractStreamRead : public IUnknown {
public:
    virtual HRESULT SetAbstractStreamReader(IUnknown* partner) = 0;
};

// A writer's ring buffer as its readers see it: the bytes kept run from
// si_Base to si_End of the whole stream written.
struct StreamInfo {
    uint32_t si_Reserved[2];
    uint64_t si_Capacity;
    uint64_t si_Base;
    uint64_t si_End;
};

class IZQAbstractStreamRead : public IUnknown {
public:
    virtual HRESULT GetStreamCount(uint32_t* count, uint32_t reserved) = 0;
    // *out is task memory the caller frees.
    virtual HRESULT GetStreamInfo(uint32_t index, uint32_t* count, StreamInfo** out, uint32_t reserved) = 0;
    virtual HRESULT GetData(uint32_t stream, void* destination, uint64_t position, uint64_t length,
                            uint32_t reserved) = 0;

protected:
    ~IZQAbstractStreamRead() = default;
};
// clang-format off
inline constexpr IID IID_IZQAbstractStreamRead = {0x95B1C93A, 0x3D99, 0x4BAF, {0xB9, 0xBC, 0x82, 0x8F, 0x5E, 0xD4, 0xB5, 0x6B}};
// clang-format on

// Passed through unchanged between the application and the reader modules.
class IZQAudioStream : public IUnknown {
public:
    virtual HRESULT Op1(DWORD_PTR a) = 0;
    virtual HRESULT Op2(DWORD_PTR a) = 0;
    virtual HRESULT Op3(DWORD_PTR a) = 0;
    virtual HRESULT Op4(DWORD_PTR a) = 0;
};

class IZQStreamingBufferCallback : public IUnknown {
public:
    virtual HRESULT PushData(DWORD_PTR a, DWORD_PTR b, DWORD_PTR c, DWORD_PTR d, const void* data, DWORD bytes) = 0;
    virtual HRESULT QueuedBytes(DWORD_PTR a) = 0;
    virtual HRESULT ReadData(void* data, DWORD bytes) = 0;
    virtual HRESULT GetValue(LONGLONG* value) = 0;
    virtual HRESULT SetValue(DWORD low, DWORD high) = 0;
};

// The client-server exchange of reader modules is shaped like a
// kernel-streaming property set: a property is named by its set id and a
// number, carries no instance data here and a 32-bit value. Get fails for a
// buffer under 4 bytes and reports 4 bytes returned.
class IZQPropertySet : public IUnknown {
public:
    virtual HRESULT Set(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data, DWORD dataLength) = 0;
    virtual HRESULT Get(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data, DWORD dataLength,
                        DWORD* returned) = 0;
    virtual HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) = 0;
};
using IZQClientServerExchange2 = IZQPropertySet;
inline constexpr IID IID_IZQPropertySet = IID_IZQClientServerExchange2;

// The audio streams of multi-stream media: property 5 selects one of up to
// eight streams, property 2 counts them.
inline constexpr GUID AUDIO_STREAM_PROPERTY_SET = {
    0xC6597FEF, 0x6430, 0x49DD, {0x99, 0xFF, 0x5E, 0x94, 0x76, 0x5E, 0x8B, 0x5B}};
constexpr DWORD AUDIO_PROPERTY_STREAM_COUNT = 2;
constexpr DWORD AUDIO_PROPERTY_STREAM = 5;

// QueryInterface of an object that answers IUnknown and one interface.
template <class T>
inline HRESULT QueryOneInterface(T* self, REFIID own, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, own)) {
        *object = self;
        self->AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
