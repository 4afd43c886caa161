/*
 * Carries out video commands on objects: it toggles exclusive effects, resets video settings, and
 * turns pictures by quarter turns. The commands write effect values and flags straight into the
 * object, then mark its track for redrawing and draw the video again where the command covers a
 * whole project. The pixel side is layered: CreateRotatedDib and CreateRotatedFrame prepare a
 * destination of the turned size and leave the checks of format and rectangle to RotateCopy.
 * Turning an object changes only its stored rotation and, if it has a size of its own, its
 * placement; no pixels are touched there.
 */
#include "video/ObjectVideoCommands.h"

#include "audio/MixHooks.h"
#include "listeners/ProgramNotify.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/ObjectMoves.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/StretchPositions.h"
#include "model/TrackObjects.h"
#include "model/Undo.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrame.h"
#include "pictures/VideoFrameInfo.h"
#include "video/BitmapWarps.h"
#include "video/ObjectGeometry.h"
#include "video/Quadrangles.h"
#include "video/VideoOutput.h"
#include "audio/EffectServices.h"
#include "listeners/ModelServices.h"
#include "listeners/PictureServices.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t VIDEO_OR_PICTURE = MF_VIDEO | MF_PICTURE; // 0x2010
constexpr int32_t LAST_EFFECT_ID = 118;
// Clears bits 10 to 14 (0x7C00) and the bits 0x62000000, and keeps the rest.
constexpr uint32_t MIX_KEEP = 0x9DFF83FF;
// The same mask as MIX_KEEP, except that it also keeps the two bits of MIX_KEYS_OF_STILL (0x83FF |
// 0x6000 = 0xE3FF).
constexpr uint32_t MIX_KEEP_KEYED_STILL = 0x9DFFE3FF;
constexpr uint32_t MIX_KEYS_OF_STILL = 0x6000;
constexpr uint32_t MIX_GREY_AND_STILL = 0x80008000;
constexpr uint32_t MIX_STILL = 0x80000000;
constexpr uint32_t MIX1_KEEP_LUMINANCE = 0x2000;
constexpr uint32_t TIME_FACTOR_FOR_RESET = 512;
constexpr uint32_t TEMPO_RESET_FLAGS = 516;

bool IsVideoOrPicture(const PlayListEntry* object)
{
    return (GetObjectSourceMediaFlags(object) & VIDEO_OR_PICTURE) != 0;
}

// Switches every member of the family off and, unless the chosen one was on,
// the chosen one on.
void ToggleFamily(PlayListEntry* object, ProjektInfo* project, int32_t id, int32_t first, int32_t last)
{
    if (!object || !project || !IsVideoOrPicture(object) || id < first || id > last)
        return;
    // Read before the loop, which switches the chosen member off along with the others; afterwards
    // the old state would be gone.
    const bool wasOn = SFXIsActive(object, id, 0);
    for (int32_t member = first; member <= last; ++member)
        SFXSetPassive(object, member);
    if (!wasOn)
        SFXSetActive(object, id);
}

void MarkObjectTrackForRedraw(PlayListEntry* object)
{
    if (SampleInfo* track = FindTrackOfObject(object))
        track->si_RedrawTrack = 1;
}

// A stretched object goes back to its own speed; the object after it that
// it overlapped moves by the change of its end.
void ResetObjectSpeed(PlayListEntry* object)
{
    // A factor within a millionth of 1.0 counts as unstretched, so rounding left over in the
    // factor does not set off a needless reset.
    if (std::fabs(GetPlayListEntryTimeFactor(object, TIME_FACTOR_FOR_RESET) - 1.0) <= 0.000001)
        return;
    ProjektInfo* arrangement = FindVIPAndTrackOfObject(object, nullptr);
    PlayListEntry* next = GetNextTrackObject(object);
    // The overlap and the old end must be taken before the speed changes, as both depend on the
    // stretched end.
    const bool overlapped = next && next->ple_StartZeit < object->ple_EndZeit;
    const int32_t oldEnd = object->ple_EndZeit;
    GetEffectServices().SetPlayListEntryTSPSResParams(object, 1.0, TEMPO_RESET_FLAGS);
    ApplyTimeFactorToObject(arrangement, object, 1.0, false);
    const int32_t delta = object->ple_EndZeit - oldEnd;
    // An object stretched to end at 1000 that goes back to 800 gives a delta of -200, and the
    // overlapping neighbour moves 200 to the left. A neighbour that already starts exactly at the
    // new end stays where it is.
    if (overlapped && delta != 0 && next->ple_StartZeit != object->ple_EndZeit) {
        // The flag is set just for the length of the move and must be taken off again right after
        // it.
        next->ple_Flags |= PLE_RESIZING;
        GetModelServices().MoveObjectContent(next, delta);
        next->ple_Flags &= ~PLE_RESIZING;
        MarkObjectTrackForRedraw(next);
    }
}

} // namespace

void ToggleSymmetryMirrorCommand(PlayListEntry* object, ProjektInfo* project, int32_t commandId)
{
    // The subtraction turns the menu command into an effect id, 33444 into 42 for example;
    // ToggleFamily ignores a result outside the family.
    ToggleFamily(object, project, commandId - 33402, FX_SYM_VERT, FX_MIRROR_HORIZ);
}

void ToggleFalseColorCommand(PlayListEntry* object, ProjektInfo* project, int32_t commandId)
{
    // This family has its own offset: 33449 becomes 33. Both offsets must follow if the command
    // numbers or the effect ids are renumbered.
    ToggleFamily(object, project, commandId - 33416, FX_FALSE_COL1, FX_FALSE_COL3);
}

void ResetObjectVideoSettingsCore(PlayListEntry* object, bool keepMixMode)
{
    const uint32_t media = GetObjectSourceMediaFlags(object);
    if (!object || !(media & (VIDEO_OR_PICTURE | MF_TITLE)))
        return;
    // A reference, so each change to mix below is written straight into the object.
    uint32_t& mix = object->ple_VideoFXFlags[0];
    if (!keepMixMode) {
        object->ple_VideoFXFlags[2] &= ~0x3000u;
        if (media == MF_TITLE) {
            // A still picture keeps its bright or dark key; else it is drawn on white.
            if (mix & MIX_KEYS_OF_STILL)
                mix &= MIX_KEEP_KEYED_STILL;
            else
                mix = (mix & MIX_KEEP) | 0x4000;
        } else {
            // 0x400 is among the bits that MIX_KEEP clears, so the old mode is replaced and not
            // mixed with the new one.
            mix = (mix & MIX_KEEP) | 0x400;
        }
    }
    // Both bits go first, so the still bit ends up set only where the media flags call for it,
    // whatever it was before.
    mix &= ~MIX_GREY_AND_STILL;
    if (media & MF_TITLE)
        mix |= MIX_STILL;
    object->ple_VideoFXFlags[1] &= ~MIX1_KEEP_LUMINANCE;
    // Goes through the effect ids from 0 to 118 and resets both sources of a value: the static
    // value with its switch, and the curve with its switch. Deleting the curve alone would leave
    // the static value in force. The plug-in effect is passed over and keeps its state.
    for (int32_t id = 0; id <= LAST_EFFECT_ID; ++id) {
        if (id == FX_GENERAL_VFX_PLUGIN_EFFECT)
            continue;
        SFXSetPassive(object, id);
        SFXSetValue(object, id, GetEffectDefaultValue(id, 0), false);
        RubberSetPassive(object, id);
        RubberDeleteCurve(object, id);
    }
    object->ple_Volume = 0xFFFF;
    FreeObjectColorTable(object);
    // Changes the object's end and perhaps the position of the next object, so this reset can
    // touch more than the object itself.
    ResetObjectSpeed(object);
    // Sent after values, curves and speed are back, so that a listener reading the object finds
    // the finished state.
    NotifyObjectValueEvent(nullptr, object, ObjectEvent::EffectValueSet, -1);
    MarkObjectTrackForRedraw(object);
}

void ResetObjectVideoSettings(PlayListEntry* sourceObject, PlayListEntry* object)
{
    // The linked objects are synchronised from the source object before the reset, and the reset
    // itself then applies to the other parameter.
    GetModelServices().SyncLinkedObjects(FindVIPAndTrackOfObject(sourceObject, nullptr), sourceObject);
    ResetObjectVideoSettingsCore(object, false);
}

void ResetSelectedObjectsVideoSettings(ProjektInfo* project, bool keepMixMode)
{
    if (!project)
        return;
    // Old marks are cleared first, so the tracks marked at the end are those this reset went
    // through.
    ClearTrackRedrawFlags(project);
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track))
            if (object->ple_Flags & PLE_SELECTED) {
                track->si_RedrawTrack = 1;
                ResetObjectVideoSettingsCore(object, keepMixMode);
            }
    // One undo step covers the whole selection, because it is created after the loop and not per
    // object.
    CreateUndoProjekt(project);
    MarkChangedTracksForRedraw(project);
    DrawVideoAtPlayCursor(project);
}

void SetObjectRotation(PlayListEntry* object, uint32_t rotation)
{
    if (!object)
        return;
    // Only the rotation bits are exchanged; the other picture flags stay, and bits of the argument
    // outside the mask are dropped.
    const uint32_t flags = (object->ple_PictureFlags & ~PICTURE_ROTATION_MASK) | (rotation & PICTURE_ROTATION_MASK);
    // An unchanged rotation returns here, which keeps the cached frames usable.
    if (flags == object->ple_PictureFlags)
        return;
    object->ple_PictureFlags = flags;
    GetPictureServices().InvalidateObjectFrameCache(object, 4);
}

void RotateObjectPicture(PlayListEntry* object, ProjektInfo* project, int32_t steps)
{
    if (!object || !project || !IsVideoOrPicture(object))
        return;
    // The remainder in C++ takes the sign of the dividend, hence the + 4 and the second % 4. One
    // step back from code 0 gives (-1 + 4) % 4 = 3.
    const uint32_t rotation = static_cast<uint32_t>(((steps + RotationCode(object->ple_PictureFlags)) % 4 + 4) % 4);
    const SIZE monitor{project->pi_Res[0], project->pi_Res[1]};
    const double aspect = GetProjektAspectRatio(project);
    // A size that is switched on and not zero (a factor above 0).
    const bool sized = SFXIsActive(object, RFX_WIDTH) && SFXIsActive(object, RFX_HEIGHT) &&
                       EffectValueToFactor(object->ple_FXValues[RFX_WIDTH]) > 0 &&
                       EffectValueToFactor(object->ple_FXValues[RFX_HEIGHT]) > 0;
    const int32_t position = object->ple_StartZeit;
    if (sized && monitor.cx > 0 && monitor.cy > 0) {
        // Measured while the old rotation is still stored; after SetObjectRotation the rectangle
        // could already reflect the turn.
        const DoubleRect before = GetObjectDestQuad(object, project, position, monitor, aspect, SOURCE_RECT_UNROUNDED,
                                                    0);
        SetObjectRotation(object, rotation);
        // Turns the placed rectangle about the middle of the monitor by the steps alone, not by
        // the new total rotation, since the rectangle already contains the earlier turns. An
        // object left of the middle therefore lands above it after one clockwise step.
        const DoubleRect turned = RotateRectQuarter(before, ((steps % 4) + 4) % 4,
                                                    DPoint{monitor.cx / 2.0, monitor.cy / 2.0});
        SetObjectSizePosFromScale(object, project, position, monitor, aspect, turned.left, turned.top,
                                  turned.right - turned.left, turned.bottom - turned.top);
    } else {
        SetObjectRotation(object, rotation);
    }
    DrawVideoAtPosition(project, position, 0);
    MarkObjectTrackForRedraw(object);
    MarkChangedTracksForRedraw(project);
    CreateUndoProjekt(project);
    MarkProjektChanged(project, "Video4", __LINE__);
}

bool RotateCopy(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                const BYTE* srcBits, const RECT* srcRect, int rotation)
{
    if (!dstHeader || !dstBits || !srcHeader || !srcBits || !srcRect || rotation < 1 || rotation > 3)
        return false;
    if (dstHeader->biCompression != BI_RGB || srcHeader->biCompression != BI_RGB ||
        dstHeader->biBitCount != srcHeader->biBitCount || (srcHeader->biBitCount != 24 && srcHeader->biBitCount != 8))
        return false;
    // A negative height is let through, as it marks a top-down bitmap; only zero is refused.
    if (srcHeader->biWidth <= 0 || srcHeader->biHeight == 0 || dstHeader->biWidth <= 0 || dstHeader->biHeight == 0)
        return false;
    const int32_t w = srcRect->right - srcRect->left, h = srcRect->bottom - srcRect->top;
    if (w <= 0 || h <= 0)
        return false;
    return RotateBitmapQuarter(dstHeader, dstBits, srcHeader, srcBits, *srcRect, rotation);
}

BITMAPINFOHEADER* CreateRotatedDib(const BITMAPINFOHEADER* header, const BYTE* bits, int rotation)
{
    // Stricter than RotateCopy: the height must be positive here, because it becomes a side of the
    // new picture and the lower edge of the copied rectangle.
    if (!header || !bits || rotation < 1 || rotation > 3 || header->biCompression != BI_RGB ||
        (header->biBitCount != 24 && header->biBitCount != 8) || header->biWidth <= 0 || header->biHeight <= 0)
        return nullptr;
    const SIZE turned = SwapSizeForRotation(SIZE{header->biWidth, header->biHeight}, static_cast<uint32_t>(rotation));
    BITMAPINFOHEADER* dib = AllocDib(turned.cx, turned.cy, header->biBitCount, FRAME_CATEGORY_MARKED);
    if (!dib)
        return nullptr;
    const RECT whole{0, 0, header->biWidth, header->biHeight};
    if (!RotateCopy(dib, DibBits(dib), header, bits, &whole, rotation)) {
        FreeDib(dib);
        return nullptr;
    }
    return dib;
}

IZQVideoFrame* CreateRotatedFrame(IZQVideoFrame* frame, int rotation, IZQVideoAllocator* allocator, DWORD flags,
                                  const char* file, int line)
{
    if (!frame || rotation < 1 || rotation > 3)
        return nullptr;
    VideoFrameInfo info{};
    if (FAILED(frame->GetVideoFrameInfo(&info)))
        return nullptr;
    RECT source = frame->GetRect();
    // A frame with an empty rectangle is taken as a whole, by the size in its info.
    if (source.right <= source.left || source.bottom <= source.top)
        source = RECT{0, 0, info.width, info.height};
    // Codes 1 and 3 are odd and swap the sides, so a 720 x 576 source gives a 576 x 720 frame;
    // code 2 keeps them.
    const bool sideways = (rotation & 1) != 0;
    const int32_t w = source.right - source.left, h = source.bottom - source.top;
    VideoFrameInfo turned = info;
    turned.flags = 0;
    turned.width = sideways ? h : w;
    turned.height = sideways ? w : h;
    turned.bufferWidth = 0;
    turned.rect = RECT{0, 0, turned.width, turned.height};
    // Width and height change places, so their ratio turns over as well: 16:15 becomes 15:16. An
    // aspect with a zero or negative part is copied unchanged.
    if (sideways && info.aspect.numerator > 0 && info.aspect.denominator > 0)
        turned.aspect = AspectPair{info.aspect.denominator, info.aspect.numerator};
    // Alpha counts only when both its format and its bits exist; the flag then asks for a frame
    // with an alpha plane to copy into.
    const bool alpha = frame->GetAlphaFormat() && frame->GetAlphaBits();
    if (alpha)
        flags |= VFA_ALPHA;
    IZQVideoFrame* result = nullptr;
    if (allocator) {
        if (FAILED(allocator->AllocVideoFrame(&result, &turned, flags, file, line)))
            result = nullptr;
    } else {
        const int category = (flags & VFA_CATEGORY_17) ? FRAME_CATEGORY_MARKED : FRAME_CATEGORY_POOLED;
        result = CreateVideoFrame(turned, flags, category, file ? file : "video_engine", line);
    }
    if (!result)
        return nullptr;
    bool ok = RotateCopy(result->GetFormat(), result->GetBits(), frame->GetFormat(), frame->GetBits(), &source,
                         rotation);
    if (ok && alpha)
        ok = RotateCopy(result->GetAlphaFormat(), result->GetAlphaBits(), frame->GetAlphaFormat(),
                        frame->GetAlphaBits(), &source, rotation);
    // A half-filled frame is not handed out: if the picture or the alpha copy fails, the new
    // frame's reference is given up.
    if (!ok) {
        result->Release();
        return nullptr;
    }
    return result;
}

double GetRotationCoverZoom(double angleDegrees, double width, double height)
{
    if (std::fabs(angleDegrees) <= 0.000001 || std::fabs(width) <= 0.000001 || std::fabs(height) <= 0.000001)
        return 0.0;
    const double a = std::fabs(angleDegrees) * 0.017453292222222222;
    // The shorter side over the longer one, so portrait and landscape give the same zoom and r is
    // never above 1.
    const double r = std::min(std::fabs(width) / std::fabs(height), std::fabs(height) / std::fabs(width));
    // For 90 degrees at 16:9, r is 0.5625 and the zoom is (1 / 0.5625 + 0 - 1) * 1.08, about 0.84.
    // The factor 1.08 adds 8 percent to the computed amount.
    return (std::sin(a) / r + std::cos(a) - 1) * 1.08;
}
