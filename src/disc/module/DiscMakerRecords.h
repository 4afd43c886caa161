// The records that cross the boundary between the program and the disc-maker
// module, and the signatures of the module's entries and of the program's
// callbacks. Both sides include this header; it holds types only.
//
// Every record starts with its own size (cbSize). The fields keep their
// order and their 32-bit integer widths; pointers are the machine's
// pointers, so on a 64-bit system a pointer field takes 8 bytes and is
// aligned to 8 (the static_asserts below give the offsets).
#pragma once

#include <cstddef>
#include <cstdint>

struct MmioHandle;
struct TDibHeader;
struct IUnknown;

namespace discmaker {

// The first version of the module the program works with.
constexpr uint32_t kRequiredVersion = 0x20006;
// The feature flags of the initialisation record, always these.
constexpr uint32_t kFeatureFlags = 0x49038088;
// The host identifier agreed between the program and its module.
constexpr uint32_t kHostId = 0x54455634; // "TEV4"

// Encoder flags of the initialisation record.
constexpr uint64_t kEncoderBase = 0x3;
constexpr uint64_t kEncoderFlv = 0x4;
constexpr uint64_t kEncoderH264 = 0x8;

// A word of the callback table: word 0 holds the table's size, words 1 to
// 73 a callback or null.
constexpr int kCallbackWords = 74;
using Callback = void (*)();

} // namespace discmaker

struct TDiscMakerCallbacks {
    uint32_t cbSize;
    discmaker::Callback slots[discmaker::kCallbackWords - 1];

    discmaker::Callback& Word(int word) { return slots[word - 1]; }
    discmaker::Callback Word(int word) const { return slots[word - 1]; }
};

struct TDiscMakerInit {
    uint32_t cbSize;
    const TDiscMakerCallbacks* callbacks;
    const char* applicationTitle; // null when the title is empty
    const char* caption;
    uint32_t reserved;
    uint32_t featureFlags;
    uint32_t hostId;
    const char* configFolder;
    const char* tempFolder;
    const char* videoFolder; // null when there is none
    uint64_t encoderFlags;
};

// The video-disc record of CreateVideoDisc, Get/SetVideoDiscProp and
// DeleteVideoDisc. The fields from toolTips on are filled by the program.
struct TVideoDiscProp {
    uint32_t cbSize;
    IUnknown* returned; // an object DeleteVideoDisc may hand back; the program releases it
    char name[64];
    uint32_t word68;
    uint32_t videoNorm; // 0 PAL, 1 NTSC
    uint32_t word76;
    uint32_t toolTips;   // 1 while the program shows tool tips
    uint32_t safeBorder; // 1 when the working movie's title-safe border is shown
    uint8_t borders[4];  // left, top, right, bottom
    uint32_t borderColour;
    uint32_t word96;
};

// A time value: unit 0 counts ticks of 1/48000 s; any other unit means the
// value already is a project position.
struct TDiscTime {
    int32_t unit;
    int32_t unset;
    int64_t value;
};

// The project file a disc is read from or written into.
struct TVideoDiscSource {
    char path[260];
    uint8_t marker; // 0x3F
    uint8_t append; // 1 when the project is loaded for appending
    uint8_t rest[260];
};

// The chapter chunk a chapter-data handle is saved into or read from.
struct TChapterDataIo {
    uint32_t word0;
    uint32_t word1;
    MmioHandle* file;
    uint32_t dataSize; // when loading; 0 when saving
};

// The module's disc and its sizes (QueryDiscMetrics).
struct TDiscMetrics {
    uint32_t cbSize;
    uint32_t discType;
    int64_t usedSize;
    uint8_t isDiscSizeValid;
    uint8_t reserved1[7];
    int64_t discSize;
    uint32_t noSizeQuery; // 1: the disc type only
    uint32_t reserved2;
};

// A conversion request of the module: one movie into a file of the disc's
// format, or its size only.
struct TConvertInfo {
    uint32_t cbSize;
    uint32_t resultFlags; // bit 0: converted
    const char* destination;
    uint32_t reserved1;
    char* secondName; // 260 bytes, left as it is
    uint32_t estimateOnly;
    uint32_t sizeValid;
    uint32_t reserved2;
    int64_t estimatedSize;
    uint32_t words[2];
    uint8_t reserved3[16];
    char fileList[2048]; // written files, each NUL-ended, ended by an empty name
    int64_t splitPoint;  // the double-layer break, -1 none
};

// The short request of the buffer conversion.
struct TConvertInfoBuf {
    uint32_t cbSize;
    uint32_t words[2];
    uint32_t estimateOnly;
    int64_t estimatedSize;
};

// The module's progress reporting: percentage and text.
extern "C" {
using ModuleProgressFn = int (*)(int percent, void* user);
struct TModuleText {
    uint32_t zero;
    const char* text;
};
using ModuleTextFn = int (*)(const TModuleText* text, void* user);
using ModuleSinkFn = int (*)(const void* data, uint32_t size, void* user);
}
struct TProgressParms {
    uint32_t cbSize;
    ModuleProgressFn progress;
    ModuleTextFn text;
    void* user;
};

// A still picture the module wants as a short MPEG stream: the fields the
// program reads, at their places among the module's own (pointers are 8
// bytes wide here).
struct TStillImageInfo {
    uint32_t cbSize;
    uint8_t moduleHead[12];
    int32_t ntsc; // 29.97 frames per second, else 25
    uint8_t moduleWords[12];
    char* destination; // the output name, 260 bytes; its extension becomes "mpg"
    uint8_t moduleMiddle[32];
    TDiscTime duration;
    uint8_t moduleTail[2056];
    ModuleProgressFn progress;
    void* user;
};
static_assert(sizeof(TStillImageInfo) >= 2148);

// A timing entry of a menu encoding: its length in 1/48000 s and two words
// for the encoder, used when `unused` is 0.
struct TEncodeTiming {
    uint32_t cbSize;
    uint32_t unused;
    uint8_t moduleWords[8];
    int64_t duration;
    uint8_t moduleTail[8];
    uint32_t words[2];
};

// How the program encodes a menu for the module (pointers are 8 bytes
// wide here).
struct TEncodeOptions {
    uint32_t cbSize;
    uint8_t skip; // with an output path: nothing is encoded
    uint8_t padding[3];
    uint8_t moduleWords[8];
    ModuleProgressFn progress;
    ModuleTextFn text;
    void* user;
    uint32_t timingCount;
    uint32_t padding2;
    const TEncodeTiming* timings;
};

// A menu project as the module reads it (filled by the program).
struct TDiscMenuInfo {
    uint32_t cbSize;
    uint32_t unwritten1;
    TDiscTime length; // the end of the menu's last object
    float frameRate;
    uint32_t unwritten2;
    TDiscTime loopStart; // the "Menuloop" marker, 0 without one
    int32_t width;
    int32_t height;
    float aspect;
    uint32_t unwritten3;
    char* saveFileName; // the caller's buffer for the project's path, or none
    uint32_t fileNameLen;
    uint32_t unwritten4;
};

// Whether the module's menu was changed in the editor, and the menu.
struct TMenuEditInfo {
    uint32_t cbSize;
    uint8_t modified;
    uint8_t padding[3];
    void* project;
};

// The settings the module gives a whole menu.
struct TMenuCommon {
    uint32_t cbSize;
    float aspect;
    TDiscTime loopStart; // negative: the loop marker stays
    TDiscTime length;    // 0: eight seconds; negative: the length stays
};

// A picture, video or movie the module lays onto a menu.
struct TMenuVisual {
    uint32_t cbSize;
    uint32_t moving;     // a movie's visual: 0 still frames, else moving video
    uint32_t sourceKind; // 0 a media file, 1 a movie project
    uint32_t padding;
    const void* source; // kind 0: the file's path; kind 1: the movie
    uint8_t insertMode; // not 0: the file keeps its sound
    uint8_t background; // a background layer
    uint8_t mask;       // the alpha mask of the layer over it
    uint8_t padding2[5];
};

// Where an item goes on the menu's timeline and what of its source plays.
struct TInsertInfo {
    uint32_t cbSize;
    uint32_t unused;
    TDiscTime sourceStart;   // cut from the source's beginning
    TDiscTime contentLength; // how much of the source plays
    TDiscTime position;      // on the menu
    TDiscTime itemLength;    // on the menu; visuals: 0 up to the menu's end
    uint32_t unused2;
    uint8_t loop; // the content repeats until the item is filled
    uint8_t padding[3];
};

// What the module learns of a media file.
struct TAudioFileInfo {
    uint32_t cbSize;
    int32_t sampleRate;
    TDiscTime length;
};
struct TVideoFileInfo {
    uint32_t cbSize;
    int32_t width;
    int32_t height;
    float frameRate;
    uint32_t filled; // 1
    uint32_t padding;
    int64_t durationMs;
    float aspect;
    uint32_t padding2;
};
struct TPictureInfo {
    uint32_t cbSize;
    uint32_t imageSize;
    int32_t width;
    int32_t height;
};
// The caller's buffers of a picture's header (with room for its palette or
// masks) and pixels.
struct TPictureBits {
    uint32_t cbSize;
    uint32_t unused;
    TDibHeader* header;
    uint8_t* bits;
};
// Menu audio converted for the disc, or its size only.
struct TAudioConversion {
    uint32_t cbSize;
    uint8_t moduleWords[12];
    const char* source;
    uint32_t estimateOnly;
    uint8_t moduleTail[4];
    int64_t estimatedSize;
};

// A file the module hands to the online album.
struct TUploadEntry {
    void* project; // the program's movie the file belongs to
    uint32_t unused;
    const char* path;
};

// How the encoded stream looks: an MPEG half (DVD and Mini DVD) and a
// generic half (every other disc type).
struct TContentFormat {
    uint32_t cbSize;
    uint32_t aspectCode;    // 1 4:3, 0 16:9
    uint32_t frameSizeCode; // 0 720, 1 704, 2 352 wide full height, 3 352 half height
    uint32_t bitrateType;   // 1 VBR
    uint32_t audioFormat;
    uint32_t audioChannels;
    uint32_t highRateAudio;
    uint32_t reserved1[3];
    uint8_t generic;
    uint8_t reserved2[3];
    uint32_t genEncoderType;
    uint32_t formatFlag;
    uint32_t genBitrateType;
    float genAspect;
    float genFrameRate;
    uint32_t genWidth;
    uint32_t genHeight;
    uint32_t genAudioFormat;
    uint32_t genAudioChannels;
    uint32_t genSampleRate;
    uint32_t genBitsPerSample;
    uint32_t moduleWords[3];
    uint32_t reserved3;
};

// A movie as the module shows it.
struct TMovieInfo {
    uint32_t cbSize;
    char name[64];
    uint32_t chapters;
    TDiscTime length;
    uint8_t onDisc;
    uint8_t reserved1[7];
    int64_t onDiscFileSize;
    uint8_t reserved2[12];
    float aspect;
};

// A movie the module asks the program to load.
struct TMovieRef {
    char path[260];
    uint8_t loaderState;
    uint8_t onDisc;
};

// The disc projects a multi-disc split made.
struct TMultiDiscNames {
    uint32_t cbSize;
    uint32_t count;
    char baseName[1024];
    uint32_t value256;
    char folder[260];
    char extension[256];
};

// A device-independent bitmap's header as the module lays it out (the
// 40-byte header of a 24-bit bitmap; a positive height is bottom-up).
struct TDibHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t clrUsed;
    uint32_t clrImportant;
};

// A rectangle of the module's records: left, top, right, bottom.
struct TDiscRect {
    int32_t left, top, right, bottom;
};

// A single frame of a movie drawn into the module's bitmap.
struct TShowFrameRequest {
    uint32_t word0;
    TDiscRect target;
    TDiscTime time;
    TDibHeader* header;
    uint8_t* bits;
};

// The notices of a preview: notice(1, a, b, user).
extern "C" {
using PreviewNoticeFn = void (*)(int kind, int a, int b, void* user);
}

// A range of a movie played into the module's monitor.
struct TPreviewRequest {
    uint32_t word0;
    TDiscRect target;
    void* dc; // the monitor's device context; 0 = no preview window
    TDiscTime start;
    TDiscTime end;
    PreviewNoticeFn notice;
    void* user;
    uint8_t reserved[16];
};

// A chapter of a movie: its text, start and length.
struct TChapterInfo {
    uint32_t word0;
    char text[68];
    TDiscTime start;
    TDiscTime length;
    uint32_t flagged; // non-zero: the marker's flag bit 0
};

// The play-step request: kind 0 or 1 and its value.
struct TPlayStepMode {
    uint32_t word0;
    uint32_t kind;
    uint32_t value;
};

// The edit tab's target and result records.
struct TEditTabTarget {
    uint32_t disc;
    void* movie;
    int32_t minusOne;
};
struct TEditTabResult {
    uint32_t cbSize; // 84 on the module's side, the record's size here
    uint8_t reserved1[76];
    uint8_t discChanged; // offset 80
    uint8_t reserved2[3];
    void* movie; // the movie to show again, or null
};

// The program's window-move notice: the new top-left corner of the
// disc-maker window's client area in screen coordinates and the change.
struct TWindowMoveInfo {
    uint32_t cbSize; // 20
    int32_t left, top, deltaX, deltaY;
};

static_assert(sizeof(TDiscMetrics) == 40 && offsetof(TDiscMetrics, discSize) == 24);
static_assert(offsetof(TConvertInfo, estimatedSize) == 48 && offsetof(TConvertInfo, fileList) == 80 &&
              offsetof(TConvertInfo, splitPoint) == 2128 && sizeof(TConvertInfo) == 2136);
static_assert(sizeof(TConvertInfoBuf) == 24 && sizeof(TProgressParms) == 32);
static_assert(sizeof(TContentFormat) == 104 && offsetof(TContentFormat, generic) == 40 &&
              offsetof(TContentFormat, genAspect) == 56 && offsetof(TContentFormat, moduleWords) == 88);
static_assert(sizeof(TMovieInfo) == 120 && offsetof(TMovieInfo, length) == 72 && offsetof(TMovieInfo, onDisc) == 88 &&
              offsetof(TMovieInfo, onDiscFileSize) == 96 && offsetof(TMovieInfo, aspect) == 116);
static_assert(sizeof(TDibHeader) == 40 && offsetof(TShowFrameRequest, time) == 24 &&
              offsetof(TShowFrameRequest, header) == 40 && offsetof(TChapterInfo, start) == 72 &&
              offsetof(TChapterInfo, length) == 88 && offsetof(TChapterInfo, flagged) == 104 &&
              offsetof(TEditTabResult, discChanged) == 80 && sizeof(TWindowMoveInfo) == 20);
static_assert(sizeof(TMovieRef) == 262 && sizeof(TMultiDiscNames) == 1552 && offsetof(TMultiDiscNames, folder) == 1036);
static_assert(offsetof(TDiscMakerInit, callbacks) == 8 && offsetof(TDiscMakerInit, featureFlags) == 36 &&
              offsetof(TDiscMakerInit, configFolder) == 48 && offsetof(TDiscMakerInit, encoderFlags) == 72 &&
              sizeof(TDiscMakerInit) == 80);
static_assert(sizeof(TDiscMakerCallbacks) == 8 * discmaker::kCallbackWords);
static_assert(offsetof(TVideoDiscProp, name) == 16 && offsetof(TVideoDiscProp, videoNorm) == 84 &&
              offsetof(TVideoDiscProp, borders) == 100 && sizeof(TVideoDiscProp) == 112);
static_assert(sizeof(TDiscTime) == 16 && sizeof(TVideoDiscSource) == 522);
static_assert(sizeof(TInsertInfo) == 80 && offsetof(TInsertInfo, itemLength) == 56 &&
              offsetof(TInsertInfo, loop) == 76);
static_assert(sizeof(TMenuVisual) == 32 && offsetof(TMenuVisual, insertMode) == 24);
static_assert(sizeof(TAudioFileInfo) == 24 && sizeof(TVideoFileInfo) == 40 &&
              offsetof(TVideoFileInfo, durationMs) == 24 && offsetof(TVideoFileInfo, aspect) == 32 &&
              sizeof(TPictureInfo) == 16);
static_assert(offsetof(TAudioConversion, source) == 16 && offsetof(TAudioConversion, estimateOnly) == 24 &&
              offsetof(TAudioConversion, estimatedSize) == 32);

// The module's entries, looked up by name.
extern "C" {
using InitDMDLLFn = int (*)(const TDiscMakerInit* init);
using GetDllVersionNrFn = uint32_t (*)();
using ExitDMDLLFn = int (*)();
using SetTempDirFn = int (*)(const char* folder);
using SetSkinFn = int (*)(int mode, const char* folder, const char* suffix);
using SetDiscTypeFn = int (*)(uint32_t disc, int type);
using CreateVideoDiscFn = uint32_t (*)(TVideoDiscProp* prop);
using DeleteVideoDiscFn = int (*)(uint32_t disc, TVideoDiscProp* prop);
using GetVideoDiscPropFn = int (*)(uint32_t disc, TVideoDiscProp* prop);
using SetVideoDiscPropFn = int (*)(uint32_t disc, TVideoDiscProp* prop, uint32_t mask);
using MovieOnDiscFn = int (*)(uint32_t disc, void* movie);
using LoadVideoDiscFromChunkFn = int (*)(uint32_t disc, MmioHandle* file, const char* path, int zero,
                                         TVideoDiscSource* source);
using SaveVideoDiscToChunkFn = int (*)(uint32_t disc, MmioHandle* file, const char* path, uint32_t flags,
                                       TVideoDiscSource* source);
using LoadVideoDiscFn = int (*)(uint32_t disc, const char* path, int zero, TVideoDiscSource* source);
using SaveVideoDiscFn = int (*)(uint32_t disc, const char* path);
using GetWorkStateFn = int (*)();
using QueryDiscMetricsFn = int (*)(uint32_t disc, TDiscMetrics* metrics);
using CreateChapterDataFn = uint32_t (*)();
using DuplicateChapterDataFn = uint32_t (*)(uint32_t data);
using DeleteChapterDataFn = void (*)(uint32_t data);
using ChapterDataIoFn = int (*)(uint32_t data, TChapterDataIo* io);

// The program's callbacks.
using CBGetFileFilterFn = int (*)(int kind, char* buffer, int size);
using CBShowTextFileFn = int (*)(const char* path);
using CBGetMovieFilePathFn = int (*)(void* movie, char* buffer, int size);
using CBNoArgumentFn = int (*)();
using CBShowFrameFn = int (*)(void* movie, TShowFrameRequest* request);
using CBStartPreviewFn = int (*)(void* movie, TPreviewRequest* request);
using CBChapterInfoFn = int (*)(void* movie, int number, TChapterInfo* info);
using CBGetChapterDataFn = uint32_t (*)(void* movie, int number);
using CBCallFuncNrFn = int (*)(int number, void* argument);
using CBGetMovieInfoFn = int (*)(void* movie, TMovieInfo* info);

// The module's entries of its edit tab.
using GetVideoDiscPropFn = int (*)(uint32_t disc, TVideoDiscProp* prop);
using SetVideoDiscPropFn = int (*)(uint32_t disc, TVideoDiscProp* prop, uint32_t mask);
using ShowEditTabExtForModeFn = int (*)(void* window, uint32_t disc, int zero, TEditTabTarget* target, uint32_t flags,
                                        uint32_t extra);
using HideEditTabFn = int (*)(TEditTabResult* result);
using StartMonitorPlayFn = int (*)(int one, TPreviewRequest* request);
using CallFunctionFn = int (*)(int number, void* argument);
using DMDLLNotificationFn = int (*)(int kind, void* record);
}

// The answer of SaveVideoDisc when the target cannot be written.
constexpr int kSaveVideoDiscNotWritable = 20;
