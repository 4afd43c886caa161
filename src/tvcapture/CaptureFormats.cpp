/*
 * Keeps and searches the tables of video formats that a capture device offers. A table is built
 * either from the capabilities a pin reports or, by trial, from a fixed set of sizes and rates.
 * Requests name a rate, a size and a pin kind, and the rate is first turned into a frame duration
 * in 100 ns units. One search wants a format that fits, the other settles for the closest rate
 * within 15 percent; both return 1 or 0 and write their answer through the request's out pointer,
 * which may be null.
 */
#include "tvcapture/CaptureFormats.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// clang-format off
constexpr GUID kFormatsVideoInfo = {0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
constexpr GUID kFormatsMpegVideo = {0x05589F82, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
constexpr GUID kFormatsMpeg2Video = {0xE06D80E3, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
constexpr GUID kFormatsMpegSubtypes[] = {
    {0xE06D8026, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}}, // MPEG-2 video
    {0xE06D8022, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}}, // MPEG-2 program stream
    {0xE06D8023, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}}, // MPEG-2 transport stream
    {0xE436EB86, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}}, // MPEG-1 video
    {0xE436EB85, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}}, // MPEG-1 video CD
    {0xE436EB84, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}}, // MPEG-1 system
    {0xE436EB82, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}}, // MPEG-1 system stream
};
// clang-format on

constexpr size_t kVideoInfoHeadBytes = 48; // a VIDEOINFOHEADER before its bitmap header

// Yields null for an unknown pin kind, which the searches treat as no match. With the fallback on,
// a preview request is looked up in the capture table when there is no preview pin or its table is
// empty; without it, the preview table is returned even when empty.
const CaptureFormatTable* TableOfKind(const CaptureFormatTables& tables, int16_t kind, bool previewFallsBack)
{
    if (kind == PIN_KIND_CAPTURE)
        return &tables.capture;
    if (kind != PIN_KIND_PREVIEW)
        return nullptr;
    if (!previewFallsBack)
        return &tables.preview;
    return !tables.preview.empty() && tables.hasPreviewPin ? &tables.preview : &tables.capture;
}

bool PassesTypes(const VideoFormatRecord& entry, const FormatRequest& request)
{
    // GUID_NULL in a request means any type.
    return (request.majortype == GUID_NULL || request.majortype == entry.mediaType.majortype) &&
           (request.subtype == GUID_NULL || request.subtype == entry.mediaType.subtype);
}

bool PassesTypeAndSize(const VideoFormatRecord& entry, const FormatRequest& request)
{
    const CaptureStreamCaps& caps = entry.caps;
    return PassesTypes(entry, request) && request.width >= caps.MinOutputSize.cx &&
           request.width <= caps.MaxOutputSize.cx && request.height >= caps.MinOutputSize.cy &&
           request.height <= caps.MaxOutputSize.cy;
}

// The answer is the table entry with the wanted duration and size written over it; the other
// fields, the capability ranges among them, stay those of the entry.
void AnswerWith(const VideoFormatRecord& entry, const FormatRequest& request, int64_t duration)
{
    if (!request.out)
        return;
    *request.out = entry;
    request.out->info.AvgTimePerFrame = duration;
    request.out->info.bmiHeader.biWidth = request.width;
    request.out->info.bmiHeader.biHeight = request.height;
}

} // namespace

int64_t WantedFrameDuration(const FormatRequest& request, bool adjustNtsc)
{
    if (request.rateNumerator == 0)
        return 0;
    // The product needs 64 bits: 10,000,000 * 1001 is already beyond 32. For 30000/1001 the
    // division gives 333666.67, cut to 333666, and the adjustment turns it into the rounded 333667
    // so that it compares equal to devices that report that value.
    const int64_t duration = 10'000'000ll * request.rateDenominator / request.rateNumerator;
    return adjustNtsc && duration == 333666 ? 333667 : duration;
}

bool IsMpegSubtype(REFGUID subtype)
{
    return std::find(std::begin(kFormatsMpegSubtypes), std::end(kFormatsMpegSubtypes), subtype) !=
           std::end(kFormatsMpegSubtypes);
}

bool IsUsableCapability(const VideoFormatRecord& record)
{
    // clang-format off
    constexpr GUID kExcludedFormatType = {0x0F6417D6, 0xC318, 0x11D0, {0xA4, 0x3F, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
    // clang-format on
    const VIDEO_STREAM_CONFIG_CAPS& caps = record.caps;
    // Zero intervals or granularities say nothing a search could work with, so such a record does
    // not count.
    return record.mediaType.formattype != kExcludedFormatType && caps.MinFrameInterval && caps.MaxFrameInterval &&
           caps.OutputGranularityX && caps.OutputGranularityY;
}

// Brings the different format blocks into one layout without clearing the record first: a format
// type not handled here, or a block that is too short, leaves info as it was.
void StoreVideoFormat(const AM_MEDIA_TYPE& type, VideoFormatRecord* record)
{
    auto* bytes = reinterpret_cast<BYTE*>(&record->info);
    if (type.pbFormat && (type.formattype == kFormatsVideoInfo || type.formattype == kFormatsMpegVideo) &&
        type.cbFormat >= kVideoInfoHeadBytes + sizeof(BITMAPINFOHEADER)) {
        // The older header has its bitmap header at byte 48, while the VIDEOINFOHEADER2 layout has
        // further fields there. The two parts are therefore copied separately, and the fields
        // between them keep their earlier values.
        std::memcpy(bytes, type.pbFormat, kVideoInfoHeadBytes);
        std::memcpy(&record->info.bmiHeader, type.pbFormat + kVideoInfoHeadBytes, sizeof(BITMAPINFOHEADER));
    } else if (type.pbFormat && (type.formattype == FORMAT_VideoInfo2 || type.formattype == kFormatsMpeg2Video) &&
               type.cbFormat >= sizeof(VIDEOINFOHEADER2)) {
        std::memcpy(bytes, type.pbFormat, sizeof(VIDEOINFOHEADER2));
    }
    CaptureMediaTypeRecord& kept = record->mediaType;
    kept.majortype = type.majortype;
    kept.subtype = type.subtype;
    kept.bFixedSizeSamples = type.bFixedSizeSamples;
    kept.bTemporalCompression = type.bTemporalCompression;
    kept.lSampleSize = type.lSampleSize;
    kept.formattype = type.formattype;
    // The record holds no pointers, so it can be copied freely and owns nothing. The format bytes
    // themselves are kept in the table entry's formatBlock.
    kept.unknownSlot = 0;
    kept.cbFormat = type.pbFormat ? type.cbFormat : 0;
    kept.formatSlot = 0;
}

void BuildPinCapabilityTable(const std::vector<PinCapability>& caps, bool offersDv, VideoFormatRecord* current,
                             CaptureFormatTable* table)
{
    table->clear();
    table->reserve(caps.size() * (offersDv ? 2 : 1));
    for (size_t i = 0; i < caps.size(); ++i) {
        const PinCapability& cap = caps[i];
        // The caller's record serves as the work area, so after the loop it holds the last
        // capability's format.
        StoreVideoFormat(cap.type, current);
        CaptureCapability entry;
        entry.record = *current;
        entry.record.caps = cap.caps;
        if (cap.type.pbFormat && cap.type.cbFormat)
            entry.formatBlock.assign(cap.type.pbFormat, cap.type.pbFormat + cap.type.cbFormat);
        if (!offersDv) {
            table->push_back(std::move(entry));
            continue;
        }
        // A DV pin decodes at full, half and quarter sizes: the first entry
        // of capability i gives its size over 2^(i/2), the second over
        // 2^(i/2 + 2).
        CaptureCapability quarter = entry;
        // Capabilities come in pairs that share a shift. With a maximum of 720x576, capability 0
        // gives 720x576 and 180x144, and capability 2, shifted by 1, gives 360x288 and 90x72.
        const int shift = int(i / 2);
        auto sizeAt = [](CaptureCapability& e, int by) {
            CaptureStreamCaps& c = e.record.caps;
            // The assignment runs from right to left: the old maximum is read and shifted once,
            // then stored as both maximum and minimum, so the entry stands for exactly one size.
            c.MinOutputSize.cx = c.MaxOutputSize.cx = c.MaxOutputSize.cx >> by;
            c.MinOutputSize.cy = c.MaxOutputSize.cy = c.MaxOutputSize.cy >> by;
        };
        sizeAt(entry, shift);
        sizeAt(quarter, shift + 2);
        table->push_back(std::move(entry));
        table->push_back(std::move(quarter));
    }
}

int FindMatchingFormat(const CaptureFormatTables& tables, const FormatRequest& request)
{
    const CaptureFormatTable* table = TableOfKind(tables, request.pinKind, true);
    const int64_t wanted = WantedFrameDuration(request, true);
    if (!table || wanted == 0)
        return 0;
    for (const CaptureCapability& capability : *table) {
        const VideoFormatRecord& entry = capability.record;
        if (!PassesTypes(entry, request))
            continue;
        // For an MPEG subtype the first entry of that type is taken, without a look at its size or
        // rate ranges.
        if (IsMpegSubtype(request.subtype)) {
            AnswerWith(entry, request, wanted);
            return 1;
        }
        if (!PassesTypeAndSize(entry, request))
            continue;
        const int64_t lo = std::min(entry.caps.MinFrameInterval, entry.caps.MaxFrameInterval);
        const int64_t hi = std::max(entry.caps.MinFrameInterval, entry.caps.MaxFrameInterval);
        // A single fixed interval takes rates a hair off (29.97 written as
        // 30000/1001 or rounded).
        const bool fixedNear = lo == hi && double(std::llabs(wanted - hi)) < 0.0005 * double(hi);
        if ((wanted >= lo && wanted <= hi) || fixedNear || wanted == entry.info.AvgTimePerFrame) {
            AnswerWith(entry, request, wanted);
            return 1;
        }
    }
    return 0;
}

int FindNearestFormat(const CaptureFormatTables& tables, const FormatRequest& request)
{
    const CaptureFormatTable* table = TableOfKind(tables, request.pinKind, false);
    const int64_t wanted = WantedFrameDuration(request, false);
    if (!table || wanted == 0)
        return 0;
    // Starting at 0 makes the wanted duration itself the distance to beat. An interval of twice
    // the wanted duration or longer can't win, and 0 at the end means no candidate was found.
    int64_t best = 0;
    for (const CaptureCapability& capability : *table) {
        const VideoFormatRecord& entry = capability.record;
        if (!PassesTypeAndSize(entry, request))
            continue;
        const int64_t lo = std::min(entry.caps.MinFrameInterval, entry.caps.MaxFrameInterval);
        const int64_t hi = std::max(entry.caps.MinFrameInterval, entry.caps.MaxFrameInterval);
        // A rate inside the range ends the search, and the entry is handed out unchanged, with its
        // own size and duration and not the requested ones.
        if (wanted >= lo && wanted <= hi) {
            if (request.out)
                *request.out = entry;
            return 1;
        }
        for (const int64_t end : {lo, hi})
            if (std::llabs(end - wanted) < std::llabs(best - wanted)) {
                best = end;
                // Each better candidate is written out at once, before the 15 percent test below,
                // so the out record is meaningful only when the result is 1.
                AnswerWith(entry, request, end);
            }
    }
    // Wanted 417083 (24000/1001) against a best of 400000 is 17083 off, under the limit of 62562,
    // and passes. Wanted 400000 against 333667 is 66333 off, over the limit of 60000, and fails.
    return best != 0 && double(std::llabs(best - wanted)) < 0.15 * double(wanted) ? 1 : 0;
}

// Finds out whether a pin takes a format by setting it as 24-bit RGB and reading back what came of
// it. The former format is not put back, so callers who need it must save it beforehand.
int ProbeCaptureFormat(CaptureFormatPin& pin, uint32_t numerator, uint32_t denominator, int32_t width, int32_t height,
                       VideoFormatRecord* out)
{
    FormatRequest request;
    request.rateNumerator = numerator;
    request.rateDenominator = denominator;
    const int64_t duration = WantedFrameDuration(request, true);
    if (duration == 0)
        return 0;
    VideoFormatRecord tried{};
    pin.GetVideoFormat(&tried);
    std::memset(&tried.info, 0, sizeof tried.info);
    BITMAPINFOHEADER& bitmap = tried.info.bmiHeader;
    bitmap.biSize = sizeof(BITMAPINFOHEADER);
    bitmap.biWidth = width;
    bitmap.biHeight = height;
    bitmap.biPlanes = 1;
    bitmap.biBitCount = 24;
    // Rows of 24-bit pixels are padded to a multiple of 4 bytes: a width of 322 needs 966 bytes
    // and takes 968, times the height.
    bitmap.biSizeImage = DWORD((3 * width + 3) / 4 * 4 * height);
    tried.info.AvgTimePerFrame = duration;
    tried.mediaType.lSampleSize = bitmap.biSizeImage;
    tried.mediaType.bFixedSizeSamples = 1;
    tried.mediaType.bTemporalCompression = 0;
    // The attempted format is written out before the pin is asked, so a refusal still changes the
    // out record.
    if (out)
        *out = tried;
    if (!pin.SetVideoFormat(MEDIASUBTYPE_RGB24, tried))
        return 0;
    VideoFormatRecord taken = tried;
    pin.GetVideoFormat(&taken);
    CaptureStreamCaps& caps = taken.caps;
    // A range the pin leaves at zero is narrowed to the very value just accepted; otherwise the
    // size and rate tests of the searches would turn this entry down.
    if (caps.MinOutputSize.cy == 0 || caps.MaxOutputSize.cy == 0)
        caps.MinOutputSize.cy = caps.MaxOutputSize.cy = height;
    if (caps.MinOutputSize.cx == 0 || caps.MaxOutputSize.cx == 0)
        caps.MinOutputSize.cx = caps.MaxOutputSize.cx = width;
    if (caps.MinFrameInterval == 0 || caps.MaxFrameInterval == 0)
        caps.MinFrameInterval = caps.MaxFrameInterval = duration;
    if (out)
        *out = taken;
    return 1;
}

// Makes 5 sizes * 3 rates * 4 variants = 60 trials and keeps the formats the pin takes, in that
// order, which matters because FindMatchingFormat returns the first fit.
void BuildProbedTable(CaptureFormatPin& pin, CaptureFormatTable* table)
{
    struct Size {
        int32_t width, height;
    };
    struct Rate {
        uint32_t numerator, denominator;
    };
    constexpr Size sizes[] = {{640, 480}, {704, 480}, {720, 480}, {704, 576}, {720, 576}};
    constexpr Rate rates[] = {{25000, 1000}, {30000, 1001}, {30000, 1000}};
    table->clear();
    table->reserve(std::size(sizes) * std::size(rates) * 4);
    for (const Size size : sizes)
        for (const Rate rate : rates)
            // Full size at full and half rate, then half size likewise.
            for (const int sizeShift : {0, 1})
                for (const uint32_t rateShift : {0u, 1u}) {
                    // A fresh entry for each trial, since a refused one is written to as well. Its
                    // formatBlock stays empty, as a trial fills only the record.
                    CaptureCapability entry;
                    // Halving the rate shifts the numerator alone: 25000/1000 becomes 12500/1000,
                    // or 12.5 frames a second, and 30000/1001 becomes 15000/1001.
                    if (ProbeCaptureFormat(pin, rate.numerator >> rateShift, rate.denominator, size.width >> sizeShift,
                                           size.height >> sizeShift, &entry.record))
                        table->push_back(std::move(entry));
                }
}
