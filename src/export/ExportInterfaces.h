// The interfaces through which the export engine and export modules meet:
// the module itself (IZQVideoExport), its state blob, settings, colour
// formats, part files, compressed copies and parameters, the records they
// exchange and the export result codes. Modules compiled into the program
// and modules of separately built libraries implement the same tables.
#pragma once

#include "import/ImportInterfaces.h"
#include "platform/com/Com.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/media/WaveFormat.h"
#include "platform/user/UserTypes.h"

#include <cstddef>
#include <cstdint>

// Export result codes.
constexpr HRESULT VID_E_EXP_NOT_OPEN = static_cast<HRESULT>(0x80040001u); // a write while no output is open
constexpr HRESULT VID_E_EXP_USER_CANCEL = static_cast<HRESULT>(0x80040006u);
constexpr HRESULT VID_E_EXP_DISK_FULL = static_cast<HRESULT>(0x80040007u);
constexpr HRESULT VID_E_EXP_SMARTRENDER = static_cast<HRESULT>(0x80040009u);
constexpr HRESULT VID_E_EXP_VIP_NO_51 = static_cast<HRESULT>(0x8004000Bu);
constexpr HRESULT VID_E_EXP_VIP_NO_51_B = static_cast<HRESULT>(0x8004000Cu);
constexpr HRESULT VID_E_EXP_NO_RESAMPLING = static_cast<HRESULT>(0x8004000Du);
constexpr HRESULT VID_E_EXP_VIDEO_CODEC = static_cast<HRESULT>(0x8004000Fu);
constexpr HRESULT VID_E_EXP_AUDIO_CODEC = static_cast<HRESULT>(0x80040010u);
constexpr HRESULT VID_E_EXP_RUNNING = static_cast<HRESULT>(0x8000000Au); // an export has not finished

// Time formats of the write operations.
constexpr uint32_t TIME_FORMAT_SECONDS = 1;
constexpr uint32_t TIME_FORMAT_MILLISECONDS = 2;
constexpr uint32_t TIME_FORMAT_100NANOS = 3; // ten-thousandths of a second
constexpr uint32_t TIME_FORMAT_SAMPLES = 4;
constexpr uint32_t TIME_FORMAT_FRAMES = 5;

// Export kinds (FormatInfo::vsi_ExportKind).
constexpr uint32_t EXPORT_KIND_DV = 0x8;
constexpr uint32_t EXPORT_KIND_ZQV = 0x400;
constexpr uint32_t EXPORT_KIND_WAV = 0x800000;
constexpr uint32_t EXPORT_KIND_MPEG = 0x2000000;
constexpr uint32_t EXPORT_KIND_STILL = 0x4000000;

// Request bits of FormatInfo (vsi_Mask).
constexpr uint32_t VSI_KIND = 0x1;
constexpr uint32_t VSI_CAPS = 0x2;
constexpr uint32_t VSI_RECT = 0x4;
constexpr uint32_t VSI_FRAMERATE = 0x8;
constexpr uint32_t VSI_FIELDORDER = 0x10;
constexpr uint32_t VSI_AUDIO = 0x40;
constexpr uint32_t VSI_DESCRIPTION = 0x80;
constexpr uint32_t VSI_EXTENSION = 0x100;
constexpr uint32_t VSI_ASPECT = 0x200;
constexpr uint32_t VSI_ALL = 0xFFFFFFFFu;
constexpr uint32_t VSI_DEFAULT_MASK = 127; // what a mask of 0 asks

// Capability flags (FormatInfo::vsi_Caps).
constexpr uint32_t VSI_CAP_AUDIO_ONLY = 0x2;
constexpr uint32_t VSI_CAP_NO_AUDIO = 0x4;
constexpr uint32_t VSI_CAP_DV_COPY = 0x8;
constexpr uint32_t VSI_CAP_DV_AUDIO_SPLIT = 0x10;
constexpr uint32_t VSI_CAP_VIDEO_PASS = 0x200;
constexpr uint32_t VSI_CAP_AUDIO_PASS = 0x400;
constexpr uint32_t VSI_CAP_STILLS = 0x1000;
constexpr uint32_t VSI_CAP_OWN_PROGRESS = 0x8000;
constexpr uint32_t VSI_CAP_SEGMENT_HINT = 0x40000;
constexpr uint32_t VSI_CAP_SINGLE_FRAME = 0x100000;

// Writer flags the engine sets.
constexpr uint32_t WRITER_FLAG_STATUS = 0x20000;
constexpr uint32_t WRITER_FLAG_VIDEO_PASS = 0x40000;
constexpr uint32_t WRITER_FLAG_MEASURING = 0x80000; // the audio-only first pass

// The module's settings record handed in or out (size rule: pointer and the
// size of the module's own record).
struct FormatHeaderRef {
    void* data;
    uint32_t size;
};

// What a module answers of its format (608 bytes).
struct FormatInfo {
    uint32_t vsi_Size; // 608
    uint32_t vsi_Mask; // request on entry, answered parts on return
    uint32_t vsi_ExportKind;
    uint32_t vsi_Caps;
    RECT vsi_Rect; // 0, 0, width, height
    BYTE vsi_Unused[16];
    double vsi_FrameRate;
    double vsi_AspectRatio;
    uint32_t vsi_FieldOrder; // 0 progressive, 1 top field first, 2 bottom field first
    char vsi_Description[512];
    char vsi_Extension[6];
    WORD vsi_wFormatTag;
    WORD vsi_nChannels;
    WORD vsi_Reserved1;
    DWORD vsi_nSamplesPerSec;
    DWORD vsi_nAvgBytesPerSec;
    WORD vsi_nBlockAlign;
    WORD vsi_wBitsPerSample;
    DWORD vsi_Reserved2;
};
static_assert(sizeof(FormatInfo) == 608);
static_assert(offsetof(FormatInfo, vsi_FrameRate) == 48 && offsetof(FormatInfo, vsi_Description) == 68);
static_assert(offsetof(FormatInfo, vsi_wFormatTag) == 586 && offsetof(FormatInfo, vsi_nSamplesPerSec) == 592);

constexpr uint32_t FORMAT_INFO_SIZE = sizeof(FormatInfo);
// The size the modules expect with a project record as settings data.
constexpr uint32_t PROJECT_RECORD_SIZE = 19072;

// A zeroed record with its size and request mask.
FormatInfo MakeFormatInfo(uint32_t mask);
// True when format tag, channels, rate, bytes per second and block align are
// all set.
bool IsAudioFormatValid(const FormatInfo& info);
// Answers 16-bit stereo PCM at 48 kHz as the module's audio format.
inline void SetStereoPcm48k(FormatInfo& info)
{
    info.vsi_wFormatTag = WAVE_FORMAT_PCM;
    info.vsi_nChannels = 2;
    info.vsi_nSamplesPerSec = 48000;
    info.vsi_nAvgBytesPerSec = 192000;
    info.vsi_nBlockAlign = 4;
    info.vsi_wBitsPerSample = 16;
}
// The audio format of a record (extra size 0).
WAVEFORMATEX AudioFormatOf(const FormatInfo& info);

// One setting of DoWithSettings (64 bytes).
struct SettingValue {
    uint32_t sv_Size; // 64
    int32_t sv_Width;
    int32_t sv_Height;
    int32_t sv_Interlace; // 0 progressive, 1 bottom field first, 2 top field first
    double sv_AspectRatio;
    double sv_FrameRate;
    int32_t sv_StreamKind; // 0 video and audio, 1 video, 2 audio
    int32_t sv_VideoStandard;
    int32_t sv_SampleRate;
    int32_t sv_Channels;
    uint32_t sv_Options;
    uint32_t sv_OptionMask;
    uint32_t sv_Locked;
    uint32_t sv_Code;
};
static_assert(sizeof(SettingValue) == 64);

// Setting codes and operations of DoWithSettings.
constexpr uint32_t SETTING_FRAME_SIZE = 0x100;
constexpr uint32_t SETTING_FRAME_RATE = 0x200;
constexpr uint32_t SETTING_ASPECT = 0x400;
constexpr uint32_t SETTING_STREAM_KIND = 0x800;
constexpr uint32_t SETTING_INTERLACE = 0x1000;
constexpr uint32_t SETTING_OPTIONS = 0x2000;
constexpr uint32_t SETTING_VIDEO_STANDARD = 0x4000;
constexpr uint32_t SETTING_SAMPLE_RATE = 0x8000;
constexpr uint32_t SETTING_CHANNELS = 0x10000;
constexpr uint32_t SETTING_MASK = 0xFFF00;
constexpr uint32_t SETTING_OP_TEST = 1;
constexpr uint32_t SETTING_OP_GET = 8;
constexpr uint32_t SETTING_OP_SET = 16;
constexpr uint32_t SETTING_OPTION_OWN_ASPECT = 0x400;

class IZQUserInterfaceCallback;

// One piece of compressed material for WriteCompressedData (48 bytes in the
// module libraries' 32-bit layout).
struct CompressedDataInfo {
    uint32_t cdi_Size;  // 48
    uint32_t cdi_Flags; // kind in the low six bits, 0x40 set
    uint32_t cdi_Reserved1;
    uint32_t cdi_TimeFormat;
    int64_t cdi_First;
    int64_t cdi_Last;
    uint32_t cdi_Reserved2;
    const void* cdi_Source;
};

// A chapter of IZQChapterInfo.
struct ChapterRecord {
    uint32_t cr_Size; // 24
    uint32_t cr_Kind; // 3
    int64_t cr_Time;  // 100-nanosecond units from the range start
    uint32_t cr_End;  // 1 for the closing entry
    uint32_t cr_Reserved;
};
static_assert(sizeof(ChapterRecord) == 24);

class IZQVideoExport : public IUnknown {
public:
    virtual HRESULT PrepareSettings(const void* data, uint32_t dataSize, int32_t useGiven, uint32_t exportFlags,
                                    FormatHeaderRef* header) = 0;
    virtual HRESULT SetAudioFormat(const WAVEFORMATEX* format, uint32_t reserved) = 0;
    virtual HRESULT GetFormatInfo(FormatInfo* info, FormatHeaderRef* header) = 0;
    virtual HRESULT InitWriter(const char* path, const BITMAPINFOHEADER* videoFormat, int64_t length,
                               const WAVEFORMATEX* audioFormat, uint32_t flags) = 0;
    virtual HRESULT CloseWriter() = 0;
    virtual HRESULT WriteVideoFrame(uint32_t timeFormat, int64_t time, const BITMAPINFOHEADER* frame, uint32_t* written,
                                    uint32_t flags) = 0;
    virtual HRESULT WriteAudioBuffer(uint32_t timeFormat, int64_t startSample, const void* samples,
                                     uint32_t sampleFrames, uint32_t* written, uint32_t flags) = 0;
    virtual HRESULT WriteProprietaryData(uint32_t timeFormat, int64_t time, const void* data, uint32_t size,
                                         uint32_t kind) = 0;
    virtual HRESULT PreviewFile() = 0;

protected:
    ~IZQVideoExport() = default;
};

class IZQExportSettings : public IUnknown {
public:
    virtual HRESULT DoWithSettings(SettingValue* value, uint32_t request) = 0;
    virtual HRESULT ShowSettingsDialog(HWND parent, void* options, uint32_t optionsSize, uint32_t flags) = 0;

protected:
    ~IZQExportSettings() = default;
};

class IZQExportFileSplitter : public IUnknown {
public:
    virtual HRESULT SetMaxFileSize(uint64_t maxSize, uint32_t flags) = 0;
    virtual HRESULT ResetFileList() = 0;
    virtual HRESULT GetMaxFileSize(uint64_t* maxSize) = 0;
    virtual HRESULT SplitFile() = 0;
    virtual HRESULT GetFileCount(uint32_t* count) = 0;
    virtual HRESULT GetPartFileInfo(uint32_t index, uint64_t* value, char* name, uint32_t* nameSize) = 0;

protected:
    ~IZQExportFileSplitter() = default;
};

class IZQCompressedVideoExport : public IUnknown {
public:
    virtual HRESULT WriteCompressedData(const CompressedDataInfo* info, uint32_t* written) = 0;
    // 0 when the source's frames can be copied unchanged, 0x40002 when not.
    virtual HRESULT CheckSource(IUnknown* source, uint32_t reserved) = 0;
    virtual HRESULT SetCopyReference(uint32_t kind, void* reference, uint32_t size) = 0;
    virtual HRESULT EndCopy() = 0;

protected:
    ~IZQCompressedVideoExport() = default;
};

class IZQParameter : public IUnknown {
public:
    virtual HRESULT GetParameter(uint32_t id, uint32_t* type, void* value, uint32_t* size, uint32_t flags) = 0;
    virtual HRESULT SetParameter(uint32_t id, uint32_t type, const void* value, uint32_t size, uint32_t flags) = 0;

protected:
    ~IZQParameter() = default;
};
constexpr uint32_t PAI_ENC_SMART = 22;
constexpr uint32_t PAI_ENC_MPEG_DP4_GOP_COPY_SET = 33;

// Modules that write one picture standing for many frames.
class IZQStillFrameExport : public IUnknown {
public:
    virtual HRESULT BeginStill(uint32_t timeFormat, int64_t length, const BITMAPINFOHEADER* picture,
                               uint32_t flags) = 0;
    virtual HRESULT WriteStillFrame(uint32_t timeFormat, int64_t time, uint32_t* written, uint32_t flags) = 0;

protected:
    ~IZQStillFrameExport() = default;
};

// Modules that hand out the buffer the engine draws each frame into.
class IZQExportFrameBuffer : public IUnknown {
public:
    virtual HRESULT GetFrameBuffer(BITMAPINFOHEADER** buffer, uint32_t* size) = 0;

protected:
    ~IZQExportFrameBuffer() = default;
};

// Data of its own that a caller (disc authoring) hands the module frame by
// frame through the progress callback; 0 when it has data for the frame.
class IZQProprietaryDataSource : public IUnknown {
public:
    virtual HRESULT GetProprietaryData(uint32_t kind, uint32_t timeFormat, int64_t time, uint32_t* size,
                                       const void** data, uint32_t reserved) = 0;

protected:
    ~IZQProprietaryDataSource() = default;
};

class IZQChapterInfo : public IUnknown {
public:
    virtual HRESULT ClearChapters() = 0;
    virtual HRESULT AddChapter(const ChapterRecord* chapter) = 0;

protected:
    ~IZQChapterInfo() = default;
};

// clang-format off
inline constexpr IID IID_IZQVideoExport = {0xE36E358A, 0x8028, 0x4B86, {0x83, 0xC1, 0xBF, 0x12, 0x33, 0x7D, 0x57, 0xE2}};
inline constexpr IID IID_IZQExportSettings = {0xAA622C93, 0xC338, 0x4F90, {0x91, 0x9D, 0x04, 0x93, 0xC3, 0x1F, 0x12, 0x36}};
inline constexpr IID IID_IZQExportFileSplitter = {0x476148B4, 0xE1F1, 0x45E9, {0x9F, 0xB2, 0xA9, 0xC8, 0x84, 0x42, 0xEF, 0x02}};
inline constexpr IID IID_IZQCompressedVideoExport = {0x5D54E97F, 0xF1B2, 0x4D0D, {0xA0, 0x10, 0x93, 0xBB, 0x2C, 0x65, 0x4E, 0x51}};
inline constexpr IID IID_IZQParameter = {0xA1AD26B3, 0x77B5, 0x48B1, {0xB6, 0x08, 0x09, 0x88, 0x0D, 0xF8, 0x12, 0x51}};
inline constexpr IID IID_IZQBitrateInfoAndControl = {0x92DBCB6F, 0x6275, 0x4925, {0xA8, 0xFB, 0xD4, 0x06, 0x0C, 0xBD, 0x54, 0xD8}};
inline constexpr IID IID_IZQStillFrameExport = {0xCBFD8D53, 0x4699, 0x4830, {0xBF, 0xCE, 0x7D, 0x7F, 0x63, 0x8F, 0xED, 0xA3}};
inline constexpr IID IID_IZQExportFrameBuffer = {0x04BE6A46, 0x8D00, 0x4532, {0xA2, 0xC3, 0x35, 0x97, 0x5C, 0xF2, 0x83, 0x00}};
inline constexpr IID IID_IZQChapterInfo = {0xE3AD145F, 0xFFA4, 0x4CEE, {0xA5, 0x76, 0xB4, 0xFD, 0x16, 0x64, 0xD0, 0xFC}};
inline constexpr IID IID_IZQProprietaryDataSource = {0xE45F5746, 0xF675, 0x47C6, {0x8B, 0xBF, 0x6A, 0xAE, 0x26, 0xEB, 0x81, 0xB2}};
inline constexpr IID IID_IZQExportSegmentList = {0x853FD027, 0xE76F, 0x4BC0, {0xA8, 0xEF, 0x4E, 0xE5, 0xFB, 0x3F, 0xB3, 0xF2}};
// clang-format on

// A module's state interface, raised as a CInfoException of the source unit
// when the module fails the query (its code) or answers null (E_POINTER).
IZQStatus* RequireStatusInterface(IUnknown* module, const char* sourceUnit, int line);

// QueryInterface into a typed pointer; null when the object lacks it.
template <class T>
T* QueryExportInterface(IUnknown* object, REFIID iid)
{
    void* found = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, &found)))
        return nullptr;
    return static_cast<T*>(found);
}
