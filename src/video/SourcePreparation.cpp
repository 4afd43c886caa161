/*
 * Decides whether a source frame needs work before it is used, and carries that work out.
 * NeedsFramePreparation gives the answer in advance; PrepareSourceFrame runs the recorder hook,
 * field restore, JPX decoding, red-eye filter and field interpolation in that order, each on the
 * frame the step before left. It takes over the frame in the request and hands back that one or
 * its replacement. Red-eye regions live on the object as fractions of the picture size and are
 * turned into pixels for each frame.
 */
#include "video/SourcePreparation.h"

#include "core/PerfTimer.h"
#include "core/Rounding.h"
#include "import/ImportInterfaces.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/TimeFormats.h"
#include "pictures/DibToolkit.h"
#include "video/JpxPictures.h"
#include "video/ObjectGeometry.h"
#include "video/SourceFrames.h"
#include "video/VideoAllocator.h"
#include "video/VideoEffects.h"
#include "video/VideoListEntry.h"
#include "video/TraceSources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

const GUID IID_IZQVideoFrameNoRestore = {0xBC5CF473, 0x3F5D, 0x48CE, {0x99, 0x10, 0x90, 0x0C, 0x87, 0x12, 0x18, 0xD0}};

namespace {

// Only the yes or no matters: a frame that answers this interface is left out of the field
// restore, and the reference gained by asking is released at once.
bool AnswersNoRestore(IZQVideoFrame* frame)
{
    IUnknown* other = nullptr;
    if (SUCCEEDED(frame->QueryInterface(IID_IZQVideoFrameNoRestore, reinterpret_cast<void**>(&other))) && other) {
        other->Release();
        return true;
    }
    return false;
}

// The default allocator without a reference of our own (it lives until the program ends).
IZQVideoAllocator* DefaultAllocator()
{
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    if (allocator)
        allocator->Release();
    return allocator;
}

bool ReplaceWithWritable(IZQVideoFrame** frame, IZQVideoAllocator* allocator)
{
    return SUCCEEDED(MakeFrameWritable(frame, allocator ? allocator : DefaultAllocator()));
}

} // namespace

VideoRecorderHook& GetVideoRecorderHook()
{
    static VideoRecorderHook hook;
    return hook;
}

// Null objects and objects without a picture give 0; the top four bits of the stored flags are
// masked off.
uint32_t GetObjectPictureFlags(const PlayListEntry* object)
{
    return object && (ObjectMediaFlags(object) & MF_PICTURE) ? object->ple_SourceFixFlags & 0x0FFFFFFF : 0;
}

// Both halves of the low byte must be non-zero: 0x21 qualifies, 0x20 and 0x01 do not.
bool NeedsYUY2Restore(const PlayListEntry* object)
{
    if (!object || !(object->ple_FieldRestore & 0x0F) || !(object->ple_FieldRestore & 0xF0))
        return false;
    return IsVideoExportRunning() || (GetVideoGeometrySettings().veFlags & VE_RESTORE_OUTSIDE_EXPORT);
}

// PrepareSourceFrame returns early when this is false and then tests each condition again, so a
// new step has to be added in both places.
bool NeedsSourceFix(const PlayListEntry* object, const CEffFlags& effects, uint32_t requestFlags, uint32_t query)
{
    if (!object)
        return false;
    const bool fieldWanted = (requestFlags & PREPARE_INTERPOLATE_FIELD) &&
                             !HasSuppressedFeatures(object, SFX_SUPPRESS_SOURCE_PROCESSING, query);
    const bool redEye = effects.IsSet(FX_RED_EYE_FILTER) && !IsEffectSuppressed(object, FX_RED_EYE_FILTER, query);
    return fieldWanted || redEye || IsJpxDecodingAvailable(object, query);
}

// An active recorder hook is enough, even without an object. Effects and flags are read from the
// object, so the answer fits PrepareSourceFrame only if the request carries the same ones.
bool NeedsFramePreparation(const PlayListEntry* object, uint32_t query)
{
    const VideoRecorderHook& hook = GetVideoRecorderHook();
    if (hook.IsActive && hook.IsActive())
        return true;
    return object && (NeedsYUY2Restore(object) ||
                      NeedsSourceFix(object, object->ple_FXActive, GetObjectPictureFlags(object), query));
}

// Returns a new frame, or null when nothing was restored; the frame passed in is neither changed
// nor released. `object` must not be null.
IZQVideoFrame* DoYUY2Restore(IZQVideoFrame* frame, ProjektInfo* project, PlayListEntry* object, int64_t mediaTime)
{
    VideoStreamInfo info;
    if (!frame || !project || !ReadStreamInfo(project, &info) || !(info.vsi_Mask & VSI_MASK_INTERLACE) ||
        info.vsi_Interlace == 0)
        return nullptr;
    BITMAPINFOHEADER* header = frame->GetFormat();
    if (!header || header->biBitCount != 24 || header->biCompression != BI_RGB || !(object->ple_FieldRestore & 0xF0))
        return nullptr;
    // Which field of its frame the time lies in.
    const double rate = (info.vsi_Mask & VSI_MASK_FRAME_RATE) ? info.vsi_FramesPerSecond : 0.0;
    const bool first = GetFieldOrderFlag(rate, mediaTime, false) == 1;
    // The field shown at the time is kept; the other is rebuilt from it. The
    // stream's field order says which picture lines come first in time.
    const bool topFirst = info.vsi_Interlace == 1;
    IZQVideoFrame* restored = CopyVideoFrameWritable(frame, DefaultAllocator(), kVideo4Source, __LINE__,
                                                     project->pi_AspectRatio);
    if (!restored)
        return nullptr;
    InterpolateField(restored->GetFormat(), restored->GetBits(), first == topFirst ? 0 : 1);
    restored->SetFlags(restored->GetFlags() | VFI_RESTORED);
    return restored;
}

// Replaced frames are released on the way, so the caller must go on with the returned pointer
// only. If a frame cannot be made writable, the remaining steps are skipped and it is returned as
// it stands.
IZQVideoFrame* PrepareSourceFrame(SourceFrameRequest r)
{
    if (!r.frame)
        return nullptr;
    const VideoRecorderHook& hook = GetVideoRecorderHook();
    if (hook.IsActive && hook.IsActive() && hook.Draw && r.frame->GetFormat()) {
        static CPerfTimer timer("VideoRecorderHook");
        timer.StartAccumulating();
        // The recorder takes the position through its frame conversion.
        hook.Draw(r.frame->GetFormat(), r.frame->GetBits(),
                  FramesToSamplesRounded(r.object ? r.object->ple_PI : nullptr, double(r.position), ROUND_DOWN));
        timer.StopAccumulating();
    }
    if (!AnswersNoRestore(r.frame) && NeedsYUY2Restore(r.object)) {
        const int64_t time = SamplesToMilliSecondsForGetVideoFrame(r.object, r.position);
        if (IZQVideoFrame* restored = DoYUY2Restore(r.frame, r.object->ple_PI, r.object, time)) {
            r.frame->Release();
            r.frame = restored;
        }
    }
    if (!NeedsSourceFix(r.object, r.effects, r.requestFlags, r.effectQueryParam))
        return r.frame;
    if (IsJpxDecodingAvailable(r.object, r.effectQueryParam)) {
        if (!ReplaceWithWritable(&r.frame, r.allocator))
            return r.frame;
        if (IZQVideoFrame* decoded = DecodeJpxFrame(r.frame, r.object, nullptr)) {
            r.frame->Release();
            r.frame = decoded;
        }
    }
    if (r.effects.IsSet(FX_RED_EYE_FILTER) && !IsEffectSuppressed(r.object, FX_RED_EYE_FILTER, r.effectQueryParam)) {
        static CPerfTimer timer("FX_RED_EYE_FILTER");
        timer.StartAccumulating();
        const bool writable = ReplaceWithWritable(&r.frame, r.allocator);
        if (writable)
            RedEyeFilter(r.frame->GetFormat(), r.frame->GetBits(), r.object);
        timer.StopAccumulating();
        // Tested only after the timer has stopped, so a failure does not leave it running.
        if (!writable)
            return r.frame;
    }
    if ((r.requestFlags & PREPARE_INTERPOLATE_FIELD) &&
        !HasSuppressedFeatures(r.object, SFX_SUPPRESS_SOURCE_PROCESSING, r.effectQueryParam)) {
        if (!ReplaceWithWritable(&r.frame, r.allocator))
            return r.frame;
        InterpolateField(r.frame->GetFormat(), r.frame->GetBits(), 0);
    }
    return r.frame;
}

// In an 800 x 600 picture the rectangle 200, 150, 280, 210 becomes 0.25, 0.25, 0.35, 0.35, which
// RedEyeRectToPixels turns into 100, 75, 140, 105 at 400 x 300.
void RedEyeRectToRelative(int32_t width, int32_t height, const RECT& r, double out[4])
{
    if (width == 0 || height == 0) {
        std::fill_n(out, 4, 0.0);
        return;
    }
    out[0] = static_cast<double>(r.left) / width;
    out[1] = static_cast<double>(r.top) / height;
    out[2] = static_cast<double>(r.right) / width;
    out[3] = static_cast<double>(r.bottom) / height;
}

RECT RedEyeRectToPixels(int32_t width, int32_t height, const double region[4])
{
    if (width == 0 || height == 0)
        return RECT{0, 0, 0, 0};
    // Rounded, not cut, so that a product a hair below a whole pixel does not lose that pixel.
    return RECT{static_cast<LONG>(std::lround(region[0] * width)), static_cast<LONG>(std::lround(region[1] * height)),
                static_cast<LONG>(std::lround(region[2] * width)), static_cast<LONG>(std::lround(region[3] * height))};
}

void ClearRedEyeRegions(PlayListEntry* object)
{
    if (!object)
        return;
    // The array comes from realloc in AddRedEyeRegion, so it has to be released with free, not
    // delete.
    std::free(object->ple_RedEyeRegions);
    object->ple_RedEyeRegions = nullptr;
    object->ple_RedEyeCount = 0;
    SFXSetPassive(object, FX_RED_EYE_FILTER);
    InvalidateFramesForEffect(object, FX_RED_EYE_FILTER);
}

bool AddRedEyeRegion(PlayListEntry* object, const double region[4])
{
    if (!object)
        return false;
    const size_t count = static_cast<size_t>(std::max(0, object->ple_RedEyeCount)) + 1;
    // The result goes into its own pointer: if realloc fails, the old array and count stay valid.
    // For the first region the stored pointer is null and this is a plain allocation.
    auto* grown = static_cast<double(*)[4]>(std::realloc(object->ple_RedEyeRegions, count * sizeof(double[4])));
    if (!grown)
        return false;
    std::copy(region, region + 4, grown[count - 1]);
    object->ple_RedEyeRegions = grown;
    object->ple_RedEyeCount = static_cast<int32_t>(count);
    SFXSetActive(object, FX_RED_EYE_FILTER);
    InvalidateFramesForEffect(object, FX_RED_EYE_FILTER);
    return true;
}

void RedEyeFilter(const BITMAPINFOHEADER* header, BYTE* bits, const PlayListEntry* object)
{
    if (!header || !bits || !object)
        return;
    for (int32_t i = 0; i < object->ple_RedEyeCount; ++i) {
        const RECT r = RedEyeRectToPixels(header->biWidth, DibHeight(header), object->ple_RedEyeRegions[i]);
        RedEyeEllipse(header, bits, r.left, r.top, r.right, r.bottom);
    }
}

void RedEyeEllipse(const BITMAPINFOHEADER* header, BYTE* bits, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!header || !bits || header->biBitCount != 24)
        return;
    const int32_t width = header->biWidth, height = DibHeight(header);
    // A region that is empty or reaches the right or bottom limit is skipped whole, not clipped:
    // right == width already counts as outside.
    if (!(left < right && left >= 0 && right < width && top < bottom && top >= 0 && bottom < height))
        return;
    // The centre is counted in stored rows, bottom row first. With height 100, top 20 and bottom
    // 40, `cy` is 70 and `ry` is 10, and the loop covers stored rows 79 down to 60.
    const int32_t cx = (left + right) / 2, cy = (2 * height - top - bottom) / 2;
    const int32_t rx = cx - left, ry = cy - (height - bottom);
    // A rectangle one pixel wide or high has a radius of 0, which would be a divisor below.
    if (rx <= 0 || ry <= 0)
        return;
    const int32_t stride = DibRowBytes(header);
    for (int32_t row = top; row < bottom; ++row) {
        const int32_t y = height - 1 - row; // stored row
        BYTE* p = bits + static_cast<ptrdiff_t>(y) * stride;
        for (int32_t x = left; x < right; ++x) {
            // 0 at the centre and 1 on the rim; it also fades the correction out towards the rim.
            const double q = std::sqrt(static_cast<double>(x - cx) * (x - cx) / (static_cast<double>(rx) * rx) +
                                       static_cast<double>(y - cy) * (y - cy) / (static_cast<double>(ry) * ry));
            if (q >= 1)
                continue;
            BYTE* px = p + x * 3;
            const int blue = px[0], green = px[1], red = px[2];
            const int m = std::min({blue, green, red});
            const double w = 1 - q;
            // Each channel moves towards the smallest of the three, and green is derived from the
            // new blue, so blue must come first. At the centre, blue 60, green 50 and red 200
            // become 54, 52 and 80.
            const int b2 = static_cast<int>(((blue - m) * 0.4 + m) * w + blue * q);
            const int g2 = static_cast<int>(((b2 - m) * 0.5 + m) * w + green * q);
            const int r2 = static_cast<int>(((red - m) * 0.2 + m) * w + red * q);
            px[0] = static_cast<BYTE>(b2);
            px[1] = static_cast<BYTE>(g2);
            px[2] = static_cast<BYTE>(r2);
        }
    }
}

// Works in place: lines of the kept field are only read, so rebuilt lines never feed into each
// other.
void InterpolateField(const BITMAPINFOHEADER* header, BYTE* bits, int field)
{
    if (!header || !bits || header->biWidth < 1 || DibHeight(header) < 1)
        return;
    const int32_t h = DibHeight(header), stride = DibRowBytes(header);
    auto row = [&](int32_t line) { return DibRowAddress(header, bits, line); };
    // Picture lines counted from the top; the other field's lines are rebuilt.
    for (int32_t line = (field == 0) ? 1 : 0; line < h; line += 2) {
        BYTE* out = row(line);
        const BYTE* above = line > 0 ? row(line - 1) : nullptr;
        const BYTE* below = line + 1 < h ? row(line + 1) : nullptr;
        if (above && below) {
            for (int32_t i = 0; i < stride; ++i)
                out[i] = static_cast<BYTE>((above[i] + below[i]) >> 1);
        } else if (above || below) {
            // The first or last line may have a single neighbour and becomes a copy of it. In a
            // picture of one line there is none, and the line stays as it is.
            std::memcpy(out, above ? above : below, static_cast<size_t>(stride));
        }
    }
}
