// What a capture device can deliver and how a wanted format is matched
// against it. The controller keeps one capability table for the capture
// pin and one for the preview pin: read from the pin's stream
// capabilities or, for devices without them, built by trying formats.
#pragma once

#include "platform/dshow/MediaTypes.h"
#include "tvcapture/VideoFormatRecord.h"
#include "platform/win32/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The capability record of a video pin, and a media type as the format
// record keeps it (its format block lives beside the record, in
// CaptureCapability).
using CaptureStreamCaps = VIDEO_STREAM_CONFIG_CAPS;
using CaptureMediaTypeRecord = VideoFormatMediaType;

// One entry of a capability table with its own copy of the pin's format
// block (none for probed entries).
struct CaptureCapability {
    VideoFormatRecord record{};
    std::vector<BYTE> formatBlock;
};
using CaptureFormatTable = std::vector<CaptureCapability>;

// A capability as the pin's stream configuration hands it out.
struct PinCapability {
    AM_MEDIA_TYPE type;
    CaptureStreamCaps caps;
};

enum : int16_t { PIN_KIND_PREVIEW = 1, PIN_KIND_CAPTURE = 2 };

inline constexpr GUID kMediaSubtypeI420 = MEDIASUBTYPE_I420;

struct FormatRequest {
    uint32_t rateNumerator = 0;
    uint32_t rateDenominator = 1;
    int32_t width = 0;
    int32_t height = 0;
    GUID majortype = GUID_NULL; // GUID_NULL: any
    GUID subtype = GUID_NULL;   // GUID_NULL: any
    int16_t pinKind = PIN_KIND_CAPTURE;
    VideoFormatRecord* out = nullptr; // may be null
};

// The two tables of a controller. Whoever holds them reads a missing
// table before matching against it.
struct CaptureFormatTables {
    CaptureFormatTable capture;
    CaptureFormatTable preview;
    bool hasPreviewPin = false;
};

// The frame duration in 100-ns units of numerator/denominator frames a
// second; with adjustNtsc 333666 (29.97 truncated) is taken as 333667.
// 0 for a numerator of 0: such a request matches nothing.
int64_t WantedFrameDuration(const FormatRequest& request, bool adjustNtsc);

bool IsMpegSubtype(REFGUID subtype);
// A capability a format can be chosen from: not of the excluded format
// type, with a frame interval range and a size granularity.
bool IsUsableCapability(const VideoFormatRecord& record);

// Puts a VIDEOINFOHEADER, VIDEOINFOHEADER2 or MPEG format block of `type`
// into the record's first 112 bytes and the type into its media-type part.
void StoreVideoFormat(const AM_MEDIA_TYPE& type, VideoFormatRecord* record);

// The table of a pin's capabilities; a pin offering DV gives two entries
// (full and quarter sizes) per capability. `current` is the controller's
// current-format record, left holding the last capability's format.
void BuildPinCapabilityTable(const std::vector<PinCapability>& caps, bool offersDv, VideoFormatRecord* current,
                             CaptureFormatTable* table);

// Exact match: 1 with the answer in request.out (frame duration and size
// those wanted), 0 for none.
int FindMatchingFormat(const CaptureFormatTables& tables, const FormatRequest& request);
// Nearest match: 1 when an entry takes the wanted duration or one of its
// interval ends lies within 15 % of it (request.out then holds that end).
int FindNearestFormat(const CaptureFormatTables& tables, const FormatRequest& request);

// The capture pin's format as a Video-for-Windows device lets it be read
// and set (the controller's GetVideoFormat / SetVideoFormat of kind 2).
class CaptureFormatPin {
public:
    virtual bool GetVideoFormat(VideoFormatRecord* record) = 0;
    virtual bool SetVideoFormat(REFGUID subtype, const VideoFormatRecord& record) = 0;

protected:
    ~CaptureFormatPin() = default;
};

// Tries RGB24 at that size and rate: 1 with the format the pin took (its
// missing capability values filled in) in `out`, 0 when refused.
int ProbeCaptureFormat(CaptureFormatPin& pin, uint32_t numerator, uint32_t denominator, int32_t width, int32_t height,
                       VideoFormatRecord* out);
// The 60 formats (5 sizes, 3 rates, full and half rate and size) the pin
// accepts.
void BuildProbedTable(CaptureFormatPin& pin, CaptureFormatTable* table);
