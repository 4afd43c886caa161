// Source frames of video and picture objects pass through here before the
// effects: the TV recorder may draw into them, frames of interlaced YUY2
// sources are restored field by field, the red-eye filter runs over the
// object's red-eye regions and one field of an interlaced frame may be
// interpolated. A step that changes pixels makes the frame writable first,
// so that frames shared with the frame cache stay untouched.
#pragma once

#include "model/records/ModelRecords.h"
#include "pictures/VideoFrame.h"

#include <cstdint>

// Request flag: interpolate one field.
constexpr uint32_t PREPARE_INTERPOLATE_FIELD = 0x10;
// Frame flag of a restored frame.
constexpr DWORD VFI_RESTORED = 0x2;
// Frames that answer this interface are never restored.
extern const GUID IID_IZQVideoFrameNoRestore;

struct SourceFrameRequest {
    IZQVideoFrame* frame; // one reference, replaced when a step makes a new frame
    CEffFlags effects;
    uint32_t requestFlags;
    uint32_t effectQueryParam;
    PlayListEntry* object;
    int32_t position; // object-local, in samples
    IZQVideoAllocator* allocator;
};
// The (possibly replaced) frame with the request's reference; null without one.
IZQVideoFrame* PrepareSourceFrame(SourceFrameRequest request);

bool NeedsYUY2Restore(const PlayListEntry* object);
IZQVideoFrame* DoYUY2Restore(IZQVideoFrame* frame, ProjektInfo* source, PlayListEntry* object, int64_t mediaTime);
bool NeedsSourceFix(const PlayListEntry* object, const CEffFlags& effects, uint32_t requestFlags,
                    uint32_t effectQueryParam);
bool NeedsFramePreparation(const PlayListEntry* object, uint32_t effectQueryParam);
// The picture flags of a picture source (bit 0x10 asks for field interpolation).
uint32_t GetObjectPictureFlags(const PlayListEntry* object);

void RedEyeFilter(const BITMAPINFOHEADER* header, BYTE* bits, const PlayListEntry* object);
void RedEyeEllipse(const BITMAPINFOHEADER* header, BYTE* bits, int32_t left, int32_t top, int32_t right,
                   int32_t bottom);
void InterpolateField(const BITMAPINFOHEADER* header, BYTE* bits, int field);

void RedEyeRectToRelative(int32_t width, int32_t height, const RECT& rect, double out[4]);
RECT RedEyeRectToPixels(int32_t width, int32_t height, const double region[4]);
void ClearRedEyeRegions(PlayListEntry* object);
bool AddRedEyeRegion(PlayListEntry* object, const double region[4]);

// The TV recorder's frame hook, installed while the recorder draws into
// the frames it shows; none by default.
struct VideoRecorderHook {
    bool (*IsActive)() = nullptr;
    void (*Draw)(const BITMAPINFOHEADER* header, BYTE* bits, int64_t samples) = nullptr;
};
VideoRecorderHook& GetVideoRecorderHook();

// "Video Settings" VEFlags bit 0x10000000 allows the restore outside exports.
constexpr uint32_t VE_RESTORE_OUTSIDE_EXPORT = 0x10000000;
