// The filters of a DV recording graph: the DV splitter (interleaved DV
// into its video frames and its sound, through libavformat's dv demuxer),
// the DV video decoder of the preview (libavcodec, YUY2 pictures),
// the DV multiplexer of a playout (video frames and their sound into
// interleaved DV, through libavformat's dv muxer), the AVI multiplexer with the file writer behind it (libavformat's
// avi muxer writes the file the writer names), and the stream statistics filter in its DV roles: "Video Statistics" and
// "Audio Statistics" count what passes, the "ATN Limiter" also reads each frame's time code and recording date, reports
// a scene where the recording date jumps, and once armed ends the wait of the recording at the end of its range.
#pragma once

#include "import/ImportInterfaces.h"
#include "platform/com/Variant.h"
#include "platform/dshow/TransformFilter.h"
#include "tvcapture/CaptureFilters.h"
#include "tvcapture/RecordItemInterface.h"

#include <cstdint>

// clang-format off
inline constexpr CLSID CLSID_DVSplitter = {0x4EB31670, 0x9FC6, 0x11CF, {0xAF, 0x6E, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42}};
inline constexpr CLSID CLSID_AviDest = {0xE2510970, 0xF137, 0x11CE, {0x8B, 0x67, 0x00, 0xAA, 0x00, 0xA3, 0xF1, 0xA6}};
inline constexpr CLSID CLSID_DVVideoDecoder = {0xB1B77C00, 0xC3E4, 0x11CF, {0xAF, 0x79, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42}};
inline constexpr CLSID CLSID_DVMux = {0x129D7E40, 0xC10D, 0x11D0, {0xAF, 0xB9, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42}};
inline constexpr CLSID CLSID_WavDest = {0xE769AC40, 0x7735, 0x11D2, {0x8B, 0x7B, 0x9D, 0x59, 0x58, 0xF4, 0x51, 0x20}};
inline constexpr CLSID CLSID_FileWriter = {0x8596E5F0, 0x0DA5, 0x11D0, {0xBD, 0x21, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr IID IID_IFileSinkFilter = {0xA2104830, 0x7C70, 0x11CF, {0x8B, 0xCE, 0x00, 0xAA, 0x00, 0xA3, 0xF1, 0xA6}};
// The statistics filter's interfaces in its DV roles. The counter
// interface shares its identifier with IJYStatisticsControl; the DV roles
// answer it with the DV counter record below.
inline constexpr IID IID_IJYStreamStatistics = IID_IJYStatisticsControl;
inline constexpr IID IID_IJYSegmentSize = {0x28084FAF, 0x1F2A, 0x48F6, {0x8A, 0xB4, 0x1F, 0x0C, 0x33, 0x9F, 0x87, 0x9E}};
inline constexpr IID IID_IJYSceneNotification = {0x034B5A22, 0xD27A, 0x11D4, {0xA3, 0x0A, 0x00, 0x80, 0xAD, 0x8C, 0xCC, 0x8B}};
inline constexpr IID IID_IJYLimiterArm = {0x1AAD4BE0, 0xD300, 0x4D68, {0x88, 0xF1, 0xD8, 0x52, 0x1B, 0x8E, 0xC3, 0x31}};
inline constexpr IID IID_IJYStreamChain = {0x94250207, 0xBC15, 0x423C, {0xAF, 0x78, 0x72, 0x5B, 0xFE, 0x94, 0x4D, 0xA7}};
inline constexpr IID IID_IJYStreamControl = {0x2C96574E, 0xD06A, 0x4734, {0x9B, 0x94, 0x22, 0x2C, 0x28, 0x59, 0x14, 0xBA}};
inline constexpr IID IID_IJYNotify = {0x1BFEA1D6, 0xF0B4, 0x475B, {0xA3, 0xF0, 0x8F, 0xE9, 0x47, 0x2E, 0xEF, 0x4A}};
inline constexpr IID IID_IDANotifyEvent = {0x034B5A21, 0xD27A, 0x11D4, {0xA3, 0x0A, 0x00, 0x80, 0xAD, 0x8C, 0xCC, 0x8B}};
// clang-format on

class IFileSinkFilter : public IUnknown {
public:
    virtual HRESULT SetFileName(LPCOLESTR name, const AM_MEDIA_TYPE* type) = 0;
    // Task memory (CoTaskMemFree); the type is not filled.
    virtual HRESULT GetCurFile(LPOLESTR* name, AM_MEDIA_TYPE* type) = 0;

protected:
    ~IFileSinkFilter() = default;
};

// The end of a wait (the limiter calls it at the end of its range).
class IJYNotify : public IUnknown {
public:
    virtual HRESULT Notify() = 0; // 3

protected:
    ~IJYNotify() = default;
};

// A receiver of scene and file notifications (48-byte SceneMarkerInfo records).
class IDANotifyEvent : public IUnknown {
public:
    virtual HRESULT Notify(const SceneMarkerInfo* record) = 0; // 3

protected:
    ~IDANotifyEvent() = default;
};

// The DV counter record (40 bytes): words 0-1 the time counted (100 ns),
// words 2-3 the bytes, words 4-5 the frames (64-bit, low word first).
class IJYStreamStatistics : public IUnknown {
public:
    virtual HRESULT GetStatistics(uint32_t* record) = 0; // 3

protected:
    ~IJYStreamStatistics() = default;
};

class IJYSegmentSize : public IUnknown {
public:
    virtual HRESULT SetMaxSegmentSize(uint64_t bytes) = 0; // 3

protected:
    ~IJYSegmentSize() = default;
};

class IJYSceneNotification : public IUnknown {
public:
    virtual HRESULT SetSceneSink(IDANotifyEvent* sink) = 0; // 3
    virtual HRESULT EnableNotifications(int on) = 0;        // 4

protected:
    ~IJYSceneNotification() = default;
};

// The limit block of a scheduled recording (28 bytes in the 32-bit layout).
struct DvLimitBlock {
    uint32_t reserved[2];
    uint32_t kind;     // 8
    void* counters;    // a zeroed 40-byte block
    void* description; // the 2240-byte video description record with the range
    IJYNotify* notify; // called at the range's end
    uint32_t armed;    // 1
};

// The description record of a limit block: the range's start and end ATN lead it.
struct DvRangeDescription {
    uint32_t start;
    uint32_t end;
    uint8_t rest[2232];
};
static_assert(sizeof(DvRangeDescription) == 2240);

class IJYLimiterArm : public IUnknown {
public:
    virtual HRESULT Arm(const DvLimitBlock* limit, uint32_t reserved) = 0; // 3
    virtual HRESULT Cancel() = 0;                                          // 4

protected:
    ~IJYLimiterArm() = default;
};

class IJYStreamControl : public IUnknown {
public:
    virtual HRESULT StartCounting() = 0; // 3
    virtual HRESULT StopCounting() = 0;  // 4

protected:
    ~IJYStreamControl() = default;
};

class IJYStreamChain : public IUnknown {
public:
    virtual HRESULT SetNextStage(IJYStreamControl* next) = 0; // 3

protected:
    ~IJYStreamChain() = default;
};

// The segment files of a recording in parts: the video statistics offer one output each.
constexpr int kDvSegmentCount = 10;

// Scene notification types of a SceneMarkerInfo (byte 40).
constexpr uint32_t SCENE_EVENT_SCENE = 0, SCENE_EVENT_NEXT_FILE = 8;
// IZQStatus of the audio statistics: its input's media type (72 bytes).
constexpr int32_t STATISTICS_STATUS_MEDIA_TYPE = 7;

// The range of a limit block's description record: the tape positions (ATN).
bool ReadLimitRange(const DvLimitBlock& limit, uint32_t* start, uint32_t* end);

// The stream statistics filter in its DV roles (its filter name says
// which: "Video Statistics", "Audio Statistics", "ATN Limiter"). One reference.
IBaseFilter* MakeStreamStatisticsFilter(const char* role);

// Enters the DV splitter, DV video decoder, AVI multiplexer, wave destination and file writer classes.
void RegisterDvFilterClasses();
