/*
 * Turns one arrangement object into a picture placed in the output frame and mixes it onto what
 * lies below. Prepare has to run first: it works out the media time, the rectangles, the kind of
 * alpha and the cross-fade pairing, and the frame road gives up without it. RenderEntry then
 * fetches a cached picture or a source frame, prepares and places it, applies effects and fade,
 * and keeps the result in the entry for later requests. The flags word is the state these stages
 * share; later stages change bits as well as read them, so their order matters. Frames are
 * reference counted, and a stage that replaces one releases the old frame through the pointer it
 * was given.
 */
#include "video/VideoListEntry.h"

#include "video/VideoOutput.h"

#include "video/BitmapWarps.h"
#include "video/ObjectGeometry.h"
#include "video/SourceFrames.h"
#include "video/SourcePreparation.h"
#include "video/VideoAllocator.h"
#include "video/VideoEffectGroups.h"
#include "video/VideoEffects.h"

#include "audio/SampleBase.h"
#include "import/ImportInterfaces.h"
#include "core/Logger.h"
#include "core/PerfTimer.h"
#include "model/Curves.h"
#include "model/EffectQueries.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/PlayListEntry.h"
#include "pictures/BitmapCache.h"
#include "pictures/VideoTitleServices.h"
#include "pictures/MixLoops.h"
#include "platform/gdi/Rect.h"
#include "video/VideoEngine.h"
#include "video/TraceSources.h"
#include "pictures/FrameCache.h"
#include "listeners/VideoServices.h"

#include <atomic>
#include <map>
#include <mutex>
#include <cmath>
#include <vector>

namespace {

CPerfTimer& ResizeTimer()
{
    static CPerfTimer timer("ResizePosRotate");
    return timer;
}
// Counts over all engines. The constructor increments before it reads, so the first entry gets
// serial 1.
std::atomic<uint32_t> g_entrySerial{0};

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The size of the object's own media: its source project's picture size.
SIZE SourceVideoSize(const PlayListEntry* object, SIZE fallback)
{
    // Both sides must be positive: a source project that says 1920 x 0 counts as having no size,
    // and the fallback is returned.
    const ProjektInfo* source = object ? object->ple_PI : nullptr;
    if (source && source->pi_Res[0] > 0 && source->pi_Res[1] > 0)
        return SIZE{source->pi_Res[0], source->pi_Res[1]};
    return fallback;
}

// A picture whose file carries transparency mixes through it like a key.
bool HasOwnAlpha(const PlayListEntry* object)
{
    if (!(ObjectMediaFlags(object) & MF_PICTURE) || !object->ple_PI)
        return false;
    // The shared pointer keeps the cached picture alive while its alpha plane is tested.
    const std::shared_ptr<CachedPicture> picture = GetObjectBitmapFromCache(object->ple_PI);
    return picture && picture->decoded.alpha;
}

} // namespace

// With OwnObjectCopy the entry works on a duplicate that it deletes itself; when the duplication
// fails it goes on with the caller's object. The effect set is read last because it has to come
// from the object finally used, and because EffectQueryParam asks the engine for its request
// flags.
CVideoListEntry::CVideoListEntry(PlayListEntry* o, SampleInfo* t, CVideoEngine* e, uint32_t entryFlags)
    : ListNode{}, object(o), track(t), engine(e), flags(entryFlags), serial(++g_entrySerial)
{
    trackNumber = track ? track->si_TrackNumber : 0;
    mixType = GetObjectMixType(object);
    if ((flags & OwnObjectCopy) && object) {
        if (PlayListEntry* copy = DuplicatePlayListEntry(object)) {
            object = copy;
            ownsObjectCopy = true;
        }
    }
    if (object)
        effects = GetEffectiveEffectSet(object, EffectQueryParam());
}

// The object is deleted only when it is the entry's own duplicate; otherwise it belongs to the
// arrangement and has to outlive the entry.
CVideoListEntry::~CVideoListEntry()
{
    SafeRelease(frame);
    if (ownsObjectCopy)
        DeletePlayListEntry(object);
}

CVideoListEntry* CVideoListEntry::Next() const { return NextEntry(const_cast<CVideoListEntry*>(this)); }
CVideoListEntry* CVideoListEntry::Prev() const { return PrevEntry(const_cast<CVideoListEntry*>(this)); }

// An entry without an engine gets neutral answers from these accessors: no project, position -1,
// no request flags, an empty request and no allocator.
ProjektInfo* CVideoListEntry::EngineProject() const { return engine ? engine->Project() : nullptr; }
int32_t CVideoListEntry::EnginePosition() const { return engine ? engine->Position() : -1; }
uint32_t CVideoListEntry::EngineRequestFlags() const { return engine ? engine->RequestFlags() : 0; }
const VideoFrameInfo& CVideoListEntry::EngineRequest() const
{
    return engine ? engine->Request() : EmptyVideoFrameInfo();
}
IZQVideoAllocator* CVideoListEntry::Allocator() const { return engine ? engine->Allocator() : nullptr; }

MixContext CVideoListEntry::MixContextFor() const { return MixContext{object, flags, placementRect, false}; }

// Either the effect or its rubber is enough, so a rotation that exists only as a rubber also takes
// the rotating roads.
bool CVideoListEntry::HasZRotationEffect() const
{
    return IsEffectActiveOn(object, track, RFX_ROTATION_Z) || RubberIsActive(object, RFX_ROTATION_Z, 0);
}

// Fills four rectangles, each built from the ones before: destRect with fractions, sourceRect in
// the medium's pixels, placementRect in whole pixels, and outputRect, the part of the frame the
// entry may touch. UpdateScaleQualityFlags has to run in the middle, since it compares the first
// two and its hints choose the rounding of the third.
void CVideoListEntry::PreparePlacement()
{
    const VideoFrameInfo& request = EngineRequest();
    const SIZE requested{request.width, request.height};
    const double aspect = request.GetAspectRatio();
    // A title is placed by the size of its frame for this request, and a
    // title that strayed out of that frame's usable area is pulled back.
    if ((ObjectMediaFlags(object) & MF_TITLE) && GetTitleBitmapFromCache(object, requested, aspect))
        GetVideoTitleServices().KeepTitleInFrame(object, requested, aspect);
    // With its size, position and crop suppressed the whole picture lies at
    // its base placement.
    const bool placed = !IsEffectSuppressed(object, RFX_WIDTH, EffectQueryParam());
    uint32_t change = 0;
    destRect = GetObjectDestQuad(object, EngineProject(), EnginePosition(), requested, aspect,
                                 placed ? 0 : SOURCE_RECT_NO_SIZEPOS, 1, &change);
    // Only the change bits are taken over, so the other geometry flags set so far survive.
    geometryFlags |= change & CHANGE_MASK;
    sourceRect = RECT{0, 0, 0, 0};
    const uint32_t media = ObjectMediaFlags(object);
    if (media & (MF_VIDEO | MF_PICTURE)) {
        const SIZE original = GetOriginalVideoSize(object);
        sourceRect = placed ? GetObjectDestRect(object, 0, original, 1) : RECT{0, 0, original.cx, original.cy};
        // A medium of unknown size is taken as delivered at the output size.
        if (IsRectEmpty(&sourceRect))
            sourceRect = RECT{0, 0, requested.cx, requested.cy};
        // From here on the crop counts: ResizePosRotateCPU asks VisibleSourceRect instead of
        // taking the frame's own rectangle, and ShrinkFrameToLimit copies only sourceRect.
        flags |= HasSourceRect;
    } else if (media & MF_TITLE) {
        const RECT visible = GetObjectDestRect(
            object, 0, SwapSizeForRotation(GetSourceVideoSize(object), object->ple_PictureFlags), 1);
        // Only the size of the visible part is kept, moved to the origin: a visible rectangle of
        // 10, 20, 110, 70 becomes 0, 0, 100, 50.
        sourceRect = RECT{0, 0, visible.right - visible.left, visible.bottom - visible.top};
        // Its crop is honoured when the picture is drawn.
        flags |= HasSourceRect;
    }
    if (object && RotationCode(object->ple_PictureFlags))
        flags |= Rotated;
    const bool zRotation = HasZRotationEffect();
    if (zRotation) {
        flags |= RotationZ;
        // Asks for the rubber alone; a rotation that comes only from the effect does not set this
        // bit.
        if (RubberIsActive(object, RFX_ROTATION_Z, 0))
            geometryFlags |= MSF_NO_LOSSLESS_QUARTER;
    }
    // Needs sourceRect and the RotationZ bit from above, and must come before the rounding below,
    // which reads the hints it sets.
    UpdateScaleQualityFlags();
    // Warps that place sub-pixel edges need every touched pixel; the plain
    // stretch takes the nearest ones.
    SetupTransformRect(destRect.left, destRect.top, destRect.right - destRect.left, destRect.bottom - destRect.top,
                       &placementRect, (geometryFlags & MSF_QUALITY_HINTS) ? TRANSFORM_ENCLOSE : TRANSFORM_NEAREST);
    // Starts as the plain placement; the rotating branches replace it by the bounds of the turned
    // picture, and effects may widen it further.
    outputRect = placementRect;
    const RECT frameRect{0, 0, requested.cx, requested.cy};
    if (zRotation || Has3DPlacement()) {
        const Quad quad = GetObjectDestCorners(object, EnginePosition(), requested, aspect, destRect);
        // The bounding box of the four corners is larger than the turned picture itself, so it
        // limits the work but says nothing about coverage; that is asked separately with the
        // corners.
        outputRect = GetQuadBoundsInt(quad);
        // Warp records that the picture covers the whole frame. ResizePosRotateCPU then skips
        // clearing the frame, and Prepare asks for no shape alpha, so setting it for a picture
        // that leaves a gap would show stale pixels there.
        if (DoesQuadCoverRect(quad, frameRect))
            flags |= Warp;
    } else if (flags & RotationZ) {
        // Reached only when RotationZ was already set before this call, since an active rotation
        // takes the branch above.
        bool covers = false;
        outputRect = GetWarpedDestRect(requested, GetZRotationRadians(object, EnginePosition()), aspect, destRect,
                                       &covers);
        if (covers)
            flags |= Warp;
    } else if (DoesRectCoverFrame(requested, destRect, outputRect, geometryFlags)) {
        flags |= Warp;
    }
    // Effects that look at neighbouring pixels and a background colour can change pixels outside
    // the picture, so the whole frame counts as touched.
    if (IsAnyEffectActive(object, track, NeighbourEffects()) || IsEffectActiveOn(object, track, FX_COLOR_BACKGROUND)) {
        outputRect = frameRect;
    } else if (!(EngineRequestFlags() & FX_REQ_NO_ANTIFLICKER) && AntiFlickerWanted(object)) {
        // The filter mixes each row with its neighbours.
        if (outputRect.top != 0)
            --outputRect.top;
        if (outputRect.bottom != requested.cy)
            ++outputRect.bottom;
    }
    IntersectRect(&outputRect, &outputRect, &frameRect);
}

// Chooses the stretch hints afresh on each call, which is why the old ones are cleared first. The
// 0x7e bits of geometryFlags are looked at first; rotation and quarter turns decide only when none
// of those is set.
void CVideoListEntry::UpdateScaleQualityFlags()
{
    geometryFlags &= ~MSF_QUALITY_HINTS;
    const LONG width = std::lround(destRect.right - destRect.left);
    const LONG height = std::lround(destRect.bottom - destRect.top);
    const LONG sourceWidth = sourceRect.right - sourceRect.left, sourceHeight = sourceRect.bottom - sourceRect.top;
    const bool zRotation = HasZRotationEffect();
    const bool quarterTurn = object && RotationCode(object->ple_PictureFlags);
    const uint32_t veFlags = GetVideoGeometrySettings().veFlags;
    // The affine library road takes sources up to 8192 pixels wide.
    const bool affineFits = sourceWidth * 4 < 32767;
    if (geometryFlags & 0x7e) {
        geometryFlags |= (!(flags & RotationZ) && GetSourceVideoSize(object).cx > 8192) ? MSF_HIGH_QUALITY : MSF_AFFINE;
        // A picture that was only moved does not count as changed; a new size does, whether it was
        // reported by the placement or shows in the rounded width or height.
        const bool changed = (geometryFlags & CHANGE_SIZE) || width != sourceWidth || height != sourceHeight;
        // The same-size hint is for a pure move. A z rotation that fits the affine road is left to
        // that road instead.
        if ((veFlags & 0x2) && (geometryFlags & 0x3c) && !changed && !(zRotation && affineFits))
            geometryFlags |= MSF_SUBPIXEL_SAME_SIZE;
        // Needs a reduction to less than half the width: 1920 to 900 qualifies (1800 is below
        // 1920), 1920 to 960 does not.
        if ((EngineRequestFlags() & VRQ_PICTURE_GEOMETRY) && changed && width * 2 < sourceWidth)
            geometryFlags |= MSF_HIGH_QUALITY;
    } else if (zRotation || quarterTurn) {
        geometryFlags |= affineFits ? MSF_AFFINE : MSF_HIGH_QUALITY;
        // Here exactly half counts too, but width and height must both be reduced that far. A
        // quarter turn sets the bit at any size, possibly next to MSF_AFFINE.
        if (quarterTurn || ((veFlags & 0x4) && width * 2 <= sourceWidth && height * 2 <= sourceHeight))
            geometryFlags |= MSF_HIGH_QUALITY;
    }
}

// Gives the crop in the pixels of the frame that was really delivered, which may differ in size
// from the medium. It takes that size as an argument because sourceRect is in the medium's pixels.
RECT CVideoListEntry::VisibleSourceRect(SIZE frameSize) const
{
    SIZE source = GetSourceVideoSize(object);
    if (source.cx <= 0 || source.cy <= 0)
        source = frameSize; // a medium of unknown size is taken as delivered
    return ComputeObjectVisibleRect(PICTURE_CROP_FROM_EFFECT, object, source, 0, frameSize, 1);
}

// Both cases send the picture through the perspective warp with four corners, which takes
// precedence over the affine rotation in ResizePosRotateCPU.
bool CVideoListEntry::Has3DPlacement() const { return Has3DCorners(object) || HasXYRotation(object); }

uint32_t CVideoListEntry::EffectQueryParam() const
{
    return (EngineRequestFlags() & VRQ_EFFECT_QUERY_0) ? 0 : SFX_HONOUR_SUPPRESSION;
}

// For a live source, copies the size and aspect ratio the stream has now into the source project,
// the object and the arrangement, and into the engine's request when that differs. Prepare calls
// it ahead of PreparePlacement, which reads these values. Other sources, and a stream whose info
// cannot be read, are left alone.
void CVideoListEntry::RefreshSourceFormat()
{
    ProjektInfo* source = object ? object->ple_PI : nullptr;
    VideoStreamInfo info;
    if (!IsLiveVideoProject(source) || !ReadStreamInfo(source, &info))
        return;
    const auto sizeOf = [](const LONG* r) { return SIZE{r[2] - r[0], r[3] - r[1]}; };
    const SIZE frameSize = sizeOf(info.vsi_Frame);
    const SIZE shown = sizeOf((info.vsi_Mask & VSI_MASK_SECOND_RECT) ? info.vsi_SecondFrame : info.vsi_Frame);
    // The ratio comes from the stream if it gives one, then from the standard resolutions, then
    // from the plain quotient: a non-standard 1000 x 500 gives 2.0. It stays -1 when there is no
    // height to divide by.
    double aspect = -1.0;
    if (info.vsi_Mask & VSI_MASK_ASPECT) {
        aspect = info.vsi_AspectRatio;
        UpdateSimpleAspectRatioCounter(source, aspect);
    } else if (!GetStandardResolutionAspect(shown.cx, shown.cy, &aspect) && shown.cy > 0) {
        aspect = static_cast<double>(shown.cx) / shown.cy;
    }
    // The projects get the full frame size, while the object gets the shown size, which can be the
    // stream's second rectangle.
    source->pi_Res[0] = frameSize.cx;
    source->pi_Res[1] = frameSize.cy;
    source->pi_AspectRatio = aspect;
    object->ple_FrameSize[0] = shown.cx;
    object->ple_FrameSize[1] = shown.cy;
    if (!engine)
        return;
    if (ProjektInfo* arrangement = engine->Project()) {
        arrangement->pi_Res[0] = frameSize.cx;
        arrangement->pi_Res[1] = frameSize.cy;
        arrangement->pi_AspectRatio = aspect;
    }
    const VideoFrameInfo& request = engine->Request();
    // The tolerance of 0.001 keeps rounding in the ratio from changing the request. A change
    // reaches the whole engine, because EngineRequest returns the same request for its other
    // entries.
    if (request.width != frameSize.cx || request.height != frameSize.cy ||
        std::fabs(request.GetAspectRatio() - aspect) > 0.001)
        engine->SetRequestFormat(frameSize, aspect);
}

// Works out what the later stages need, for an entry at the given layer, where 0 is the bottom.
// The steps build on each other: the live format comes before the placement, the placement decides
// whether the frame is covered, coverage decides the kind of alpha, and the cross-fade test at the
// end compares the finished flags of both sides.
void CVideoListEntry::Prepare(int32_t layer)
{
    const int32_t position = EnginePosition();
    const ProjektInfo* project = EngineProject();
    localPosition = CalcLocalPosition(object, position);
    const ProjektInfo* source = object ? object->ple_PI : nullptr;
    // The media time is counted in the source's own rate; without one the arrangement's rate is
    // used, and 0 when neither is known.
    const int32_t rate = source && source->pi_Periods > 0 ? source->pi_Periods : project ? project->pi_Periods : 0;
    mediaTime = LocalPositionToMediaTime(localPosition, rate);
    mixLayer = layer;
    // Drops the change bits and hints of an earlier preparation, as PreparePlacement only adds its
    // change bits.
    geometryFlags = 1;
    // An overlay object that has no frame yet acts as a transition between its neighbours, and the
    // entry below is preferred to the one above as its partner.
    if (IsOverlayObject(object) && !frame) {
        flags |= IsGeneratedMedium(object) ? Transition3DSource : TransitionSource;
        CVideoListEntry* partner = FindMixPartnerEntry(this, true);
        if (!partner)
            partner = FindMixPartnerEntry(this, false);
        if (partner) {
            // The partner has to be prepared before its NeedsBackground bit is inherited; an
            // unprepared entry would not have worked it out yet.
            if (!partner->prepared)
                partner->Prepare(layer);
            flags |= partner->flags & NeedsBackground;
        }
    }
    RefreshSourceFormat();
    PreparePlacement();
    const bool still = IsStillFrameObject(object);
    if (still)
        flags |= StillFrame;
    const uint32_t mix = ObjectMixFlags(object);
    const bool pointEffects = IsAnyEffectActive(object, track, PointEffects());
    // Point effects ask for a background when the picture leaves part of the frame open and mixes
    // plainly or without a key, or when it uses a dark key. Still frames ask for one in any case.
    if (still || (mix & 0x20005800) ||
        (pointEffects &&
         ((((mix & MIX_PLAIN_ALPHA) || !IsKeyedObject(object)) && !(flags & Warp)) || (mix & MIX_DARK_KEY))))
        flags |= NeedsBackground;
    // An entry at the bottom without a background has nothing to show through to, so it gets no
    // alpha. Otherwise one kind at most is added: the shape for a picture that does not cover the
    // frame, the border for neighbour effects that need alpha before the move, and the key for a
    // keyed picture or one with its own transparency.
    if (!still && (layer > 0 || (flags & NeedsBackground))) {
        const uint32_t query = EffectQueryParam();
        if (!(flags & Warp))
            flags |= AlphaShape;
        else if (IsAnyEffectActive(object, track, NeighbourEffects()) &&
                 NeedsAlphaBeforeMove(object, track, query, (flags & Warp) != 0))
            flags |= AlphaBorder;
        else if (NeedsKeyAlpha(object) || HasOwnAlpha(object))
            flags |= AlphaKey;
    }
    // Provisional: ResetMixType takes this back for a bottom entry, and the placement sets it
    // again once an alpha plane is really there.
    if (flags & AlphaAny) {
        mixType = 1;
        flags |= MixByAlpha;
    }
    // Layered decides whether ResizePosRotate asks the allocator for an alpha plane, so it is also
    // set for entries without an alpha kind of their own.
    if (layer > 0 || (flags & NeedsBackground))
        flags |= Layered;
    fadeWeight = GetObjectVideoLevel(object, track, position, 0, &fadeRoundUp);
    // Set before the pairing, which reads this entry's finished flags and may prepare the previous
    // entry; that one then finds this entry done.
    prepared = true;
    PrepareCrossFade(layer);
}

// Pairs the entry with the previous one in the list, so the pairing is made from the right-hand
// side. Both objects must carry their cross-fade mark and overlap at the position.
void CVideoListEntry::PrepareCrossFade(int32_t layer)
{
    // The CrossFadeRight test keeps a second preparation from pairing the entry again.
    if (!object || !(object->ple_Flags & PLE_CROSSFADE_PREV) || (flags & CrossFadeRight))
        return;
    CVideoListEntry* previous = Prev();
    if (!previous || !previous->object || !(previous->object->ple_Flags & PLE_CROSSFADE_NEXT) ||
        !IsCrossFadePair(previous, this, EnginePosition()))
        return;
    // The left side belongs one layer lower, but not below 0, so at layer 0 both sides share the
    // bottom.
    if (!previous->prepared)
        previous->Prepare(layer > 0 ? layer - 1 : 0);
    // The two bits are set together or not at all, and GetCrossFadePartner relies on finding both.
    if (DoCrossFadeFirst(previous, this)) {
        flags |= CrossFadeRight;
        previous->flags |= CrossFadeLeft;
    }
}

// The pair exists only inside the overlap, including its start and excluding its end: with the
// left object ending at 200 and the right one starting at 150, positions 150 to 199 qualify. Both
// must lie on the same track, and generated media and alpha transition sources are left out
// because they are mixed as transitions.
bool IsCrossFadePair(const CVideoListEntry* left, const CVideoListEntry* right, int32_t position)
{
    if (!left || !right || !left->object || !right->object)
        return false;
    const PlayListEntry* l = left->object;
    const PlayListEntry* r = right->object;
    return (l->ple_Flags & PLE_CROSSFADE_NEXT) && (r->ple_Flags & PLE_CROSSFADE_PREV) &&
           l->ple_EndZeit > r->ple_StartZeit && r->ple_StartZeit <= position && position < l->ple_EndZeit &&
           left->track == right->track && left->trackNumber == right->trackNumber && !IsGeneratedMedium(l) &&
           !IsGeneratedMedium(r) && !IsAlphaTransitionSource(l) && !IsAlphaTransitionSource(r);
}

// Tells whether the two sides may be faded into each other before the result is mixed onto the
// layers below. That works when both reach the lower layers in the same way, so the tests compare
// their keys and alpha; the first one that applies decides, which makes their order part of the
// rule.
bool DoCrossFadeFirst(const CVideoListEntry* left, const CVideoListEntry* right)
{
    const uint32_t lm = ObjectMixFlags(left->object), rm = ObjectMixFlags(right->object);
    const bool la = left->flags & AlphaAny, ra = right->flags & AlphaAny;
    const bool lk = IsKeyedObject(left->object), rk = IsKeyedObject(right->object);
    // Only reports the side that lacks alpha for its key; the answer is the same with or without
    // the trace.
    auto trace = [](const char* side, const CVideoListEntry* e) {
        TracePrintf(
            "%s(%ld) DoCrossFadeFirst: ERROR - we should be able to use CrossFade function but we can't "
            "because %s PLE (%s) is not using an alpha channel for its key mix\n",
            kVideo3Source, 0L + __LINE__, side, e->object ? e->object->ple_Name : "");
    };
    // The left side is the bottom picture, so nothing lies below it. The right side must then need
    // no background, mix plainly, or carry its key as alpha.
    if (left->mixLayer == 0 && !(left->flags & NeedsBackground) &&
        (!(right->flags & NeedsBackground) || (rm & MIX_PLAIN_ALPHA) || (ra && rk)))
        return true;
    // Equal key and shape bits together with equal remapping mean one mix rule fits both sides,
    // even without alpha.
    if ((lm & MIX_KEYED_OR_SHAPED) == (rm & MIX_KEYED_OR_SHAPED) &&
        (ObjectMixFlags2(left->object) & MIX2_REMAP) == (ObjectMixFlags2(right->object) & MIX2_REMAP))
        return true;
    if (la && ra && lk && rk)
        return true;
    // Both sides are keyed but at least one does not carry its key as alpha; one that lacks alpha
    // is named in the trace.
    if ((lm & MIX_KEYS) && (rm & MIX_KEYS)) {
        if (!la)
            trace(" left", left);
        if (!ra)
            trace("right", right);
        return false;
    }
    // A plain alpha side goes together with a keyed side only when the key is present as alpha.
    // The test further down is the same with left and right exchanged.
    if ((lm & MIX_PLAIN_ALPHA) && ra && rk)
        return true;
    if ((lm & MIX_PLAIN_ALPHA) && (rm & MIX_KEYS)) {
        trace("right", right);
        return false;
    }
    if (la && lk && (rm & MIX_PLAIN_ALPHA))
        return true;
    if ((lm & MIX_KEYS) && (rm & MIX_PLAIN_ALPHA))
        trace(" left", left);
    return false;
}

// Both sides must carry matching bits, so an entry whose partner has left the list gets null
// instead of a wrong neighbour. An entry that is the right side of one fade and the left side of
// the next is given its previous entry.
CVideoListEntry* GetCrossFadePartner(const CVideoListEntry* e)
{
    if (!e)
        return nullptr;
    CVideoListEntry* previous = e->Prev();
    CVideoListEntry* next = e->Next();
    if ((e->flags & CrossFadeRight) && previous && (previous->flags & CrossFadeLeft))
        return previous;
    if ((e->flags & CrossFadeLeft) && next && (next->flags & CrossFadeRight))
        return next;
    return nullptr;
}

// Looks at the entry itself, then the next, then the previous one, so between two transitions the
// later one in the list wins.
CVideoListEntry* GetTransitionEntry(const CVideoListEntry* e)
{
    if (!e)
        return nullptr;
    if (e->flags & TransitionAny)
        return const_cast<CVideoListEntry*>(e);
    if (CVideoListEntry* next = e->Next(); next && (next->flags & TransitionAny))
        return next;
    if (CVideoListEntry* previous = e->Prev(); previous && (previous->flags & TransitionAny))
        return previous;
    return nullptr;
}

CVideoListEntry* GetTransitionEntrySameTrack(const CVideoListEntry* e)
{
    if (!e)
        return nullptr;
    if (e->flags & TransitionAny)
        return const_cast<CVideoListEntry*>(e);
    // The track matters only for a real transition object. A neighbour flagged as a transition
    // without an object, or with an object of another kind, counts on any track.
    auto counts = [e](const CVideoListEntry* n) {
        return n && (n->flags & TransitionAny) &&
               (!n->object || !IsTransitionObject(n->object) || n->track == e->track);
    };
    if (CVideoListEntry* next = e->Next(); counts(next))
        return next;
    if (CVideoListEntry* previous = e->Prev(); counts(previous))
        return previous;
    return nullptr;
}

// E_FAIL covers a missing entry or object and a medium that is no picture as well as a preload
// that failed.
HRESULT PreloadEntryPicture(const CVideoListEntry* entry)
{
    if (!entry || !entry->object || !(ObjectMediaFlags(entry->object) & PICTURE_KIND_MASK))
        return E_FAIL;
    return PreloadPicture(entry->object->ple_PI) ? S_OK : E_FAIL;
}

namespace {

// Slot 1 and 2 {aspect, count} and the flag word (1, 2 slot used, 4 a third
// value seen) of a project's aspect statistics.
struct AspectCounter {
    double aspect[2] = {0, 0};
    uint64_t count[2] = {0, 0};
    uint32_t flags = 0;
};
// Guards the map and the counters in it. AspectCounters does not lock by itself, so its callers
// take this lock first.
std::mutex g_aspectLock;
std::map<const ProjektInfo*, AspectCounter>& AspectCounters()
{
    // Created on first use, so it does not depend on the order in which other static objects are
    // set up.
    static std::map<const ProjektInfo*, AspectCounter> counters;
    return counters;
}

} // namespace

// Keeps count of at most two different ratios per project. It counts only while the recorder state
// is 3, 4 or 6; without a SampleBase the state reads as 0 and the call does nothing.
void UpdateSimpleAspectRatioCounter(ProjektInfo* project, double aspect)
{
    const int32_t state = SampleBase ? SampleBase->sb_nVideoRecorderState : 0;
    if (state != 3 && state != 4 && state != 6)
        return;
    if (!project) {
        TracePrintf("UpdateSimpleAspectRatioCounter() called with PIPTR NULL!\n");
        return;
    }
    std::lock_guard<std::mutex> hold(g_aspectLock);
    AspectCounter& c = AspectCounters()[project];
    // Ratios closer than 1e-6 are the same value, and a full counter stays at its maximum instead
    // of wrapping to 0.
    for (int slot = 0; slot < 2; ++slot)
        if ((c.flags & (1u << slot)) && std::fabs(c.aspect[slot] - aspect) < 1e-6) {
            if (c.count[slot] != UINT64_MAX)
                ++c.count[slot];
            return;
        }
    // Free slots fill in order of appearance: 1.5, 1.5, 1.25 gives slot 0 a count of 2 and slot 1
    // a count of 1. A further 2.0 finds both taken and only sets the flag below.
    for (int slot = 0; slot < 2; ++slot)
        if (!(c.flags & (1u << slot))) {
            c.aspect[slot] = aspect;
            c.count[slot] = 1;
            c.flags |= 1u << slot;
            return;
        }
    c.flags |= 4;
}

// Reads and empties the statistics: the walk erases the counters of all projects, also when one
// project is asked for, so a second call finds nothing until new ratios are counted. With a null
// project any counter matches, and the last one in the map's order supplies the ratio.
bool GetDominantAspectRatio(ProjektInfo* project, double* aspect)
{
    std::lock_guard<std::mutex> hold(g_aspectLock);
    bool found = false;
    auto& counters = AspectCounters();
    for (auto it = counters.begin(); it != counters.end();) {
        const AspectCounter& c = it->second;
        if ((!project || it->first == project) && (c.flags & 3)) {
            // Slot 1 wins a tie: counts of 5 and 5 give the second ratio, while 6 and 5 give the
            // first. With one slot in use that slot is taken.
            const int slot = !(c.flags & 1) || ((c.flags & 2) && c.count[1] >= c.count[0]) ? 1 : 0;
            if (aspect)
                *aspect = c.aspect[slot];
            found = true;
        }
        it = counters.erase(it);
    }
    return found;
}

// The map is keyed by the project's address, so the record must go before another project can be
// created at the same address.
void FreeAspectRatioCounter(ProjektInfo* project)
{
    std::lock_guard<std::mutex> hold(g_aspectLock);
    AspectCounters().erase(project);
}

// Starts by allowing both shortcuts and takes them away where a stage needs plain RGB pixels:
// KeepDstFormat keeps the request's own format, NativeRead is passed on to the reader through
// GetReadFlags. It reads the rectangles, the layer and the NeedsBackground bit, so it belongs
// after Prepare.
void CVideoListEntry::PrepareFormat()
{
    flags |= KeepDstFormat | NativeRead;
    if (!engine || !engine->DirectFormat())
        flags &= ~KeepDstFormat;
    // Only video has a native format to keep, and a transition at its side mixes pixels, so both
    // shortcuts end here.
    if (!(ObjectMediaFlags(object) & MF_VIDEO) || GetTransitionEntrySameTrack(this)) {
        flags &= ~(KeepDstFormat | NativeRead);
        return;
    }
    const uint32_t query = EffectQueryParam();
    // Any preparation of the frame rules out the native read; only a source fix also rules out the
    // output format.
    if (NeedsFramePreparation(object, query)) {
        flags &= ~NativeRead;
        if (NeedsSourceFix(object, effects, GetObjectPictureFlags(object), query)) {
            flags &= ~KeepDstFormat;
            return;
        }
    }
    if (NeedsGeometry())
        flags &= ~KeepDstFormat;
    // Compares sizes, not positions: an unscaled picture that was only moved passes this test,
    // although NeedsGeometry above has already reacted to the move.
    const bool resized = sourceRect.right - sourceRect.left != placementRect.right - placementRect.left ||
                         sourceRect.bottom - sourceRect.top != placementRect.bottom - placementRect.top;
    if ((flags & (RotationZ | Rotated)) || Has3DPlacement() || IsAnyEffectActive(object, track, GeometryEffects()) ||
        resized)
        flags &= ~NativeRead;
    // Bit 0 leaves the fades out of this question; they are asked about separately below and cost
    // only the output format, not the native read.
    if (NeedsVideoFxPass(object, track, EMPTY_EFFECT_SET, EngineRequestFlags() | 1)) {
        flags &= ~(KeepDstFormat | NativeRead);
        return;
    }
    if (AllowsSingleFX(EngineRequestFlags()) && NeedsVideoLevel(object, track, EnginePosition()))
        flags &= ~KeepDstFormat;
    // An entry that is mixed onto something has to arrive in RGB24, which GetDstVideoFrameInfo
    // chooses once KeepDstFormat is gone.
    if (mixLayer > 0 || (flags & NeedsBackground))
        flags &= ~KeepDstFormat;
}

VideoFrameInfo CVideoListEntry::GetDstVideoFrameInfo() const
{
    VideoFrameInfo info = EngineRequest();
    if (!(engine && engine->DirectFormat() && (flags & KeepDstFormat)))
        info.ForceRGB24();
    return info;
}

// Serves the destination's own subtype, or RGB24 in its size. Any other subtype gives an empty
// info, so callers that do not know their frame's format should test it for validity as
// CopyToNewDstVideoFrame does.
VideoFrameInfo CVideoListEntry::DstVideoFrameInfo(const GUID& subtype) const
{
    VideoFrameInfo info = GetDstVideoFrameInfo();
    if (info.subtype == subtype)
        return info;
    if (subtype == MEDIASUBTYPE_RGB24) {
        info.ForceRGB24();
        return info;
    }
    TracePrintf("%s(%ld) CVideoListEntry::DstVideoFrameInfo ERROR: MediaSubType incompatible\n", kVideo3Source,
                0L + __LINE__);
    return EmptyVideoFrameInfo();
}

VideoFrameInfo CVideoListEntry::GetSrcVideoFrameInfo() const
{
    if (!object)
        return EmptyVideoFrameInfo();
    // Without a source project of its own the medium is taken at the output size.
    const VideoFrameInfo& request = EngineRequest();
    const SIZE size = SourceVideoSize(object, SIZE{request.width, request.height});
    VideoFrameInfo info;
    info.Clear();
    info.Set(MEDIASUBTYPE_RGB24, size, object->ple_PI ? object->ple_PI->pi_AspectRatio : -1.0, 0);
    const VideoFrameInfo destination = GetDstVideoFrameInfo();
    if (destination.IsValid()) {
        info.subtype = destination.subtype;
        // The buffer width is taken over only when the frame could pass to the destination without
        // being moved or scaled; in other cases the source keeps the row layout of its own size.
        if (destination.width == info.width && destination.height == info.height && !NeedsGeometry())
            info.bufferWidth = destination.bufferWidth;
    }
    return info;
}

// False only when the medium already lies exactly where it belongs: 1920 x 1080 placed unscaled in
// a frame of that size needs nothing, while 1280 x 720 in the corner of the same frame does,
// because it does not fill it. Generated media are made for the output and need none.
bool CVideoListEntry::NeedsGeometry() const
{
    if (IsGeneratedMedium(object))
        return false;
    if ((flags & RotationZ) || (object && RotationCode(object->ple_PictureFlags)) || Has3DPlacement() ||
        IsEffectActiveOn(object, track, FX_CROP) || IsAnyEffectActive(object, track, GeometryEffects()))
        return true;
    const VideoFrameInfo& request = EngineRequest();
    return !SameRect(placementRect, sourceRect) || sourceRect.right - sourceRect.left != request.width ||
           sourceRect.bottom - sourceRect.top != request.height;
}

uint32_t CVideoListEntry::GetReadFlags() const
{
    return ((gpuFlags & GpuDecode) ? 0x10u : 0u) | ((flags & NativeRead) ? 0x20u : 0u);
}

bool CVideoListEntry::NeedsPictureGeometry() const
{
    return !(EngineRequestFlags() & VRQ_PICTURE_GEOMETRY) || IsEffectActiveOn(object, track, FX_3D_VIDEO_LEFT) ||
           (gpuFlags & GpuGeometry);
}

bool CVideoListEntry::NeedsEffectPass(uint32_t requestFlags) const
{
    // The added bit 0 keeps fades out of the first question, so the two tests together cover
    // effects and fades without counting the fade twice.
    return NeedsVideoFxPass(object, track, EMPTY_EFFECT_SET, requestFlags | 1) || NeedsFade(requestFlags);
}

// The object model knows one effect-pass test and one level test; the
// second variants ask the same.
bool CVideoListEntry::NeedsEffectPass2(uint32_t requestFlags) const { return NeedsEffectPass(requestFlags); }

bool CVideoListEntry::NeedsFade(uint32_t requestFlags) const
{
    return AllowsSingleFX(requestFlags) && NeedsVideoLevel(object, track, EnginePosition());
}

bool CVideoListEntry::MayFade(uint32_t requestFlags) const
{
    return !(requestFlags & 2) && AllowsSingleFX(requestFlags);
}

double CVideoListEntry::GetFadeFactor(uint32_t) const { return GetObjectFadeFactor(object, EnginePosition()); }

uint32_t CVideoListEntry::GetFadeLevel(uint32_t) const { return GetObjectFadeLevel(object, EnginePosition()); }

bool CVideoListEntry::GetSizeEffectTest() const { return IsAnyEffectActive(object, track, SizeEffects()); }

bool CVideoListEntry::HasRotation() const
{
    return (flags & Rotated) && (ObjectMediaFlags(object) & PICTURE_KIND_MASK) &&
           RotationCode(object->ple_PictureFlags);
}

// Tells whether a fade may be drawn into the colour bytes. A picture mixed by its alpha fades
// through the mix weight instead, except when its colours are premultiplied (FadeWithAlpha) and
// have to be darkened themselves.
bool CVideoListEntry::AllowsSingleFX(uint32_t requestFlags) const
{
    if (gpuFlags & GpuSingleFX)
        return false;
    if (flags & MixByAlpha)
        return (flags & FadeWithAlpha) != 0;
    return CanApplyVideoLevel(object, requestFlags);
}

// ---- the render road ------------------------------------------------------------

HRESULT CVideoListEntry::RenderEntry(IZQVideoFrame** destination)
{
    // Null here means the processor does the whole job. With a device, Begin has to be matched by
    // End on each way out, also when no frame arrives.
    IZQVFXDevice* onDevice = (gpuFlags & GpuDevice) ? device : nullptr;
    const GUID begun = (gpuFlags & GpuAltTarget) && (gpuFlags & GpuAllEffects) ? VFX_TARGET_SINGLE_ALT
                                                                               : VFX_TARGET_SINGLE;
    if (onDevice)
        onDevice->Begin(begun, 0, GUID_NULL, 0, 0);
    else if (MixRollFromPicture(destination, EngineRequestFlags() & VRQ_EFFECT_OPTIONS))
        return S_OK;
    // When the roll shortcut declined after fetching the picture, it has left the placed result in
    // frame, and this call only adds a reference to it.
    IZQVideoFrame* own = GetFrameForMix(EngineRequestFlags() & VRQ_EFFECT_OPTIONS);
    if (!own) {
        if (onDevice)
            onDevice->End(gpuTarget, 0);
        // A frame that the dynamic cache is still fetching is reported as pending, so the caller
        // can tell it from a failure and ask again.
        return (flags & FrameRequested) ? VE_FRAME_PENDING : E_UNEXPECTED;
    }
    HRESULT hr = S_OK;
    // A bottom is made only for an entry that has to be mixed onto something; a plain lowest entry
    // becomes the result itself.
    if (!*destination && (mixLayer > 0 || (flags & NeedsBackground))) {
        *destination = NewDstFrame();
        if (!*destination) {
            own->Release();
            return E_OUTOFMEMORY;
        }
    }
    if (*destination) {
        // Mixes the entry's kept frame, which GetFrameForMix has just filled; own only holds a
        // second reference during the mix.
        hr = MixWithDst(destination);
    } else {
        // The result shares the entry's frame with a reference of its own and no copy. It may be
        // read-only, which is why MixWithDst checks the destination before the next layer writes
        // into it.
        own->AddRef();
        *destination = own;
        if (onDevice)
            onDevice->SubmitFrame(gpuTarget, 0, GUID_NULL, own);
    }
    if (onDevice)
        onDevice->End(begun, 0);
    own->Release();
    return hr;
}

// Makes the frame an entry is mixed onto when nothing lies below it: the background colour if that
// effect is active, white for a still frame with a bright key, otherwise black.
IZQVideoFrame* CVideoListEntry::NewDstFrame()
{
    IZQVideoAllocator* allocator = Allocator();
    if (!allocator)
        return nullptr;
    IZQVideoFrame* created = nullptr;
    const bool background = IsEffectActiveOn(object, track, FX_COLOR_BACKGROUND);
    const bool white = IsStillFrameObject(object) && (ObjectMixFlags(object) & MIX_BRIGHT_KEY);
    // A black bottom takes the colour format of the frame mixed onto it.
    VideoFrameInfo own{};
    const GUID subtype = !background && !white && frame && SUCCEEDED(frame->GetVideoFrameInfo(&own))
                             ? own.subtype
                             : MEDIASUBTYPE_RGB24;
    const VideoFrameInfo info = DstVideoFrameInfo(subtype);
    // Reused frames hold old pixels, so one that is not filled below has to be blackened by the
    // allocator.
    const DWORD allocation = background || white ? VFA_REUSABLE : VFA_REUSABLE | VFA_BLACK;
    if (FAILED(allocator->AllocVideoFrame(&created, &info, allocation, kVideo3Source, __LINE__)))
        return nullptr;
    if (background)
        FillVideoFrame(created, static_cast<COLORREF>(SFXGetValue(object, FX_COLOR_BACKGROUND)));
    else if (white)
        FillVideoFrame(created, 0xFFFFFF);
    return created;
}

// Computes the frame once and keeps it; the caller gets a reference of its own to release. A later
// call with another readMode still returns the kept frame.
IZQVideoFrame* CVideoListEntry::GetFrameForMix(uint32_t readMode)
{
    if (!prepared)
        return nullptr;
    if (!frame)
        frame = GetFrameTimed(readMode);
    if (frame)
        frame->AddRef();
    return frame;
}

IZQVideoFrame* CVideoListEntry::GetFrameTimed(uint32_t readMode)
{
    if (!object)
        return nullptr;
    EffectTimerScope timer("CVideoListEntry::GetFrame", 0);
    ResetMixType();
    return GetFrameWithFX(readMode);
}

// Goes back to the object's own mix type when the entry lies at the bottom without a background or
// has no kind of alpha. It runs before the placement, which switches to mixing by alpha again as
// soon as a usable plane exists.
void CVideoListEntry::ResetMixType()
{
    if ((mixLayer == 0 && !(flags & NeedsBackground)) || !(flags & AlphaAny)) {
        flags &= ~MixByAlpha;
        mixType = GetObjectMixType(object);
    }
}

IZQVideoFrame* CVideoListEntry::GetFrameWithFX(uint32_t readMode)
{
    IZQVideoFrame* f = GetPreparedFrame();
    return f ? PlaceWithFX(f, readMode) : nullptr;
}

// Takes pictures and titles from the cache and reads other media. Only the picture road can fill
// shown, so for video the caller's pointer stays as it was.
IZQVideoFrame* CVideoListEntry::GetPreparedFrame(std::shared_ptr<const CachedPicture>* shown)
{
    IZQVideoFrame* f = (ObjectMediaFlags(object) & PICTURE_KIND_MASK) ? GetPictureFrame(shown) : GetSrcVideoFrame();
    if (!f)
        return nullptr;
    const uint32_t query = EffectQueryParam();
    if (gpuFlags & GpuFieldOrder)
        (void)GpuSendFieldOrder();
    else
        f = PrepareSourceFrame(
            SourceFrameRequest{f, effects, GetObjectPictureFlags(object), query, object, localPosition, Allocator()});
    return f;
}

// Takes over the caller's reference and returns the frame that is current after the last stage,
// often a different one. The results are ignored on purpose of going on: a processor stage that
// fails leaves the frame it was given in place. The fade comes last so that it also darkens what
// the effects drew.
IZQVideoFrame* CVideoListEntry::PlaceWithFX(IZQVideoFrame* f, uint32_t readMode)
{
    (void)ResizePosRotate(&f);
    (void)DoFX(&f, readMode);
    // A still picture's level travels in its mix weight; only its fade is drawn into it.
    if (IsStillPicture(object)) {
        if (MayFade(readMode))
            (void)DoSingleFXForPicture(&f, readMode);
    } else {
        (void)DoSingleFX(&f, readMode);
    }
    return f;
}

namespace {
// Preloaded pictures arrive in the cache; the next computation of the
// position finds them there.
class CachedForNextDraw final : public IThreadedGetFrameCallback {
public:
    void FrameReady(ProjektInfo*, int64_t, IZQVideoFrame*) override {}
};
} // namespace

// Expects *out to be null on entry. When a frame is found in a format that does not fit, the
// result is E_FAIL but *out still holds it, and the caller has to release it, as GetSrcVideoFrame
// does.
HRESULT CVideoListEntry::GetFromDynamicCache(IZQVideoFrame** out)
{
    if (!out)
        return E_POINTER;
    if (*out)
        return E_INVALIDARG;
    if (!(ObjectMediaFlags(object) & MF_VIDEO) || !(flags & UseDynamicCache) || !GetVideoFrameCache())
        return E_UNEXPECTED;
    *out = GetVideoFrameCache()->FindCachedFrame(object->ple_PI, mediaTime);
    if (!*out)
        return E_FAIL;
    BITMAPINFOHEADER* h = (*out)->GetFormat();
    const GUID subtype = SubtypeFromBitmapInfo(h);
    // A 24-bit RGB frame is accepted whatever format was wanted, since the later stages can work
    // on it.
    if (engine && subtype != GetSrcVideoFrameInfo().subtype && !(h->biBitCount == 24 && h->biCompression == BI_RGB))
        return E_FAIL;
    return S_OK;
}

HRESULT CVideoListEntry::RequestFromDynamicCache()
{
    const uint32_t media = ObjectMediaFlags(object);
    // An entry marked MustBeCached does not ask again, and with PreloadPictures only pictures are
    // requested.
    if (!(media & (MF_VIDEO | MF_PICTURE)) || ((flags & PreloadPictures) && !(media & MF_PICTURE)) ||
        !(flags & UseDynamicCache) || (flags & MustBeCached) || !GetVideoFrameCache())
        return E_UNEXPECTED;
    const VideoFrameInfo wanted = GetSrcVideoFrameInfo();
    DynamicFrameCacheRequest r{};
    r.source = object->ple_PI;
    r.mediaTime = mediaTime;
    r.mode = FRAME_CACHE_REQUEST;
    r.priority = (flags & PreloadPictures) ? 2 : 1;
    r.callback = (flags & PreloadPictures) ? new CachedForNextDraw : CreateRealTimeDrawCallback(engine);
    r.width = wanted.width;
    r.height = wanted.height;
    r.subtype = wanted.subtype;
    r.engine = engine;
    r.object = object;
    const HRESULT hr = GetVideoFrameCache()->Request(r, nullptr);
    // Drops the reference this method got when it made the callback, whether or not the request
    // was accepted.
    r.callback->Release();
    return hr;
}

IZQVideoFrame* CVideoListEntry::GetSrcVideoFrame()
{
    // Cleared for each attempt, so RenderEntry reports a pending frame only if this very attempt
    // queued a request.
    flags &= ~FrameRequested;
    if (!engine)
        return nullptr;
    if ((flags & UseDynamicCache) && (ObjectMediaFlags(object) & MF_VIDEO)) {
        IZQVideoFrame* cached = nullptr;
        const HRESULT hr = GetFromDynamicCache(&cached);
        if (hr == S_OK)
            return cached;
        // Releases a frame that was found but refused because of its format.
        SafeRelease(cached);
        if (flags & MustBeCached)
            TracePrintf(
                "%s(%ld): CVideoListEntry::GetSrcVideoFrame WARNING: cannot get the frame from the dynamic "
                "cache even it should be in the cache, code: 0x%08lx\n",
                kVideo3Source, 0L + __LINE__, static_cast<unsigned long>(hr));
        // If the request is accepted there is no frame yet and null is returned. If it is refused,
        // as for an entry marked MustBeCached, the frame is read directly below.
        const HRESULT requested = RequestFromDynamicCache();
        if (requested == S_OK) {
            flags |= FrameRequested;
            return nullptr;
        }
        TracePrintf(
            "%s(%ld): CVideoListEntry::GetSrcVideoFrame WARNING: cannot get or request the frame from the "
            "dynamic cache, code: 0x%08lx\n",
            kVideo3Source, 0L + __LINE__, static_cast<unsigned long>(requested));
    }
    const VideoFrameInfo wanted = GetSrcVideoFrameInfo();
    IZQVideoFrame* read = GetVideoServices().GetVideoFrameFromPhysicalPI(object->ple_PI, mediaTime, EnginePosition(),
                                                                         &wanted, GetReadFlags(), object, Allocator());
    // A reader that filled a frame of ours and let go of it leaves it to
    // the stages to write into.
    if (read)
        (void)AdoptReaderFrame(Allocator(), read);
    return read;
}

IZQVideoFrame* CVideoListEntry::GetPictureFrame(std::shared_ptr<const CachedPicture>* shown)
{
    if (!object->ple_PI)
        return nullptr;
    const VideoFrameInfo& request = EngineRequest();
    // Titles are drawn for the requested size and ratio, so they are looked up with both; other
    // pictures are cached once per source.
    std::shared_ptr<CachedPicture> picture = (ObjectMediaFlags(object) & MF_TITLE)
                                                 ? GetTitleBitmapFromCache(object, SIZE{request.width, request.height},
                                                                           request.GetAspectRatio())
                                                 : GetObjectBitmapFromCache(object->ple_PI);
    if (!picture || !picture->decoded.picture)
        return nullptr;
    // The cached picture is shared: the frame wraps it read-only.
    BITMAPINFOHEADER* alpha = picture->decoded.alpha;
    // Marked read-only, so an effect or fade that wants to write gets a copy through
    // MakeFrameWritable and the cached picture keeps its pixels for other users.
    CZQVideoFrame* wrapped = CreateVideoFrameFromDib(picture->decoded.picture, alpha, object->ple_PI->pi_AspectRatio,
                                                     VFI_READ_ONLY, picture);
    if (shown && wrapped)
        *shown = picture;
    if (wrapped && !(ObjectMediaFlags(object) & MF_VIDEO)) {
        // A picture's size is the decoded one.
        sourceRect = RECT{0, 0, picture->decoded.picture->biWidth, DibHeight(picture->decoded.picture)};
    }
    return wrapped;
}

// Replaces *f by a frame of the output's size with the picture in its place. A result of 1 means
// the processor road left the frame as it is; on an error the old frame also stays in *f, so the
// caller always has something to go on with.
HRESULT CVideoListEntry::ResizePosRotate(IZQVideoFrame** f)
{
    if (!f || !*f)
        return E_INVALIDARG;
    if (gpuFlags & GpuGeometry)
        return ResizePosRotateGPU(f);
    // A device that mixes but does not place still wants a still frame's background.
    if ((gpuFlags & GpuDevice) && (flags & StillFrame))
        (void)GpuSendBackground();
    BITMAPINFOHEADER* sh = (*f)->GetFormat();
    // The drawing below works on 24-bit RGB only; a frame in another format passes through
    // unplaced, as PrepareFormat allowed.
    if (!sh || sh->biCompression != BI_RGB || sh->biBitCount != 24)
        return 1;
    const VideoFrameInfo& request = EngineRequest();
    const SIZE size = (*f)->GetFrameSize();
    const RECT crop = VisibleSourceRect(size);
    const bool uncropped = crop.right - crop.left == size.cx && crop.bottom - crop.top == size.cy;
    // Unmoved means the whole uncropped picture already has the output's size and position, with
    // no turn of any kind. Only then can the copy into a new frame be saved.
    const bool unmoved = size.cx == request.width && size.cy == request.height && (flags & Warp) && uncropped &&
                         destRect.left == 0 && destRect.top == 0 && destRect.right == request.width &&
                         destRect.bottom == request.height && !(flags & (Rotated | RotationZ)) && !Has3DPlacement();
    // A layered frame with an alpha plane is not plain even when it is unmoved; PassesOwnAlpha
    // decides whether that plane can be used where it is.
    const bool plain = unmoved && !(flags & AlphaAny) && !((flags & Layered) && (*f)->GetAlphaFormat());
    if (plain)
        return 1;
    if (unmoved && PassesOwnAlpha(*f))
        return S_OK;
    CPerfTimer& timer = ResizeTimer();
    timer.Start();
    IZQVideoAllocator* allocator = Allocator();
    const VideoFrameInfo info = DstVideoFrameInfo(MEDIASUBTYPE_RGB24);
    const bool alpha = (flags & Layered) != 0;
    IZQVideoFrame* placed = nullptr;
    if (!allocator || FAILED(allocator->AllocVideoFrame(&placed, &info, VFA_REUSABLE | (alpha ? VFA_ALPHA : 0),
                                                        kVideo3Source, __LINE__))) {
        timer.Stop();
        return E_OUTOFMEMORY;
    }
    HRESULT hr;
    if (size.cx > 0 && size.cy > 0) {
        hr = ResizePosRotateCPU(placed, *f);
    } else {
        TracePrintf("%s(%ld) CVideoListEntry::ResizePosRotate ERROR: color format unsupported\n", kVideo3Source,
                    0L + __LINE__);
        hr = E_INVALIDARG;
    }
    // The frames are exchanged only after success, so a failed placement costs the new frame and
    // not the picture.
    if (SUCCEEDED(hr)) {
        (*f)->Release();
        *f = placed;
    } else {
        placed->Release();
    }
    // Narrows whichever frame is current to the area the entry may touch, so the mix does not work
    // on the untouched rest.
    RECT rect = (*f)->GetRect();
    IntersectRect(&rect, &rect, &outputRect);
    (*f)->SetRect(&rect);
    timer.Stop();
    return SUCCEEDED(hr) ? S_OK : hr;
}

// Changes the mix state only when it answers true; otherwise the normal placement follows and
// finds flags and mix type as they were.
bool CVideoListEntry::PassesOwnAlpha(IZQVideoFrame* f)
{
    // Placed as it is, a layered frame with an alpha plane of its size would
    // be copied byte for byte, picture and plane: the mix reads it in place.
    const BITMAPINFOHEADER* alpha = f->GetAlphaFormat();
    const SIZE size = f->GetFrameSize();
    const RECT whole{0, 0, size.cx, size.cy};
    const RECT rect = f->GetRect();
    const bool rolls = IsStillPicture(object) && (object->ple_TitleMotion & (PLE_ROLL_HORIZONTAL | PLE_ROLL_VERTICAL));
    // The plane must be 8-bit, match the picture's size and be used in full. A shape alpha, an
    // affine map or a rolling still would have produced different pixels, so these go through the
    // placement.
    if (!prepared || !(flags & Layered) || (flags & AlphaShape) || !alpha || alpha->biBitCount != 8 ||
        alpha->biWidth != size.cx || DibHeight(alpha) != size.cy || !EqualRect(&rect, &whole) ||
        (geometryFlags & MSF_AFFINE) || rolls)
        return false;
    // The same mix state that ResizePosRotateCPU sets when it has a plane to work with.
    mixType = 1;
    flags |= MixByAlpha;
    if (geometryFlags & MSF_PREMULTIPLIED)
        flags |= FadeWithAlpha;
    RECT shown = rect;
    IntersectRect(&shown, &shown, &outputRect);
    f->SetRect(&shown);
    return true;
}

// Makes an 8-bit plane as large as the source frame, but fills only the source's current rectangle
// in it. The caller owns the plane and releases it.
IZQVideoFrame* CVideoListEntry::GenSrcAlpha(IZQVideoFrame* source, const char* file, int line)
{
    IZQVideoAllocator* allocator = Allocator();
    if (!source || !allocator)
        return nullptr;
    VideoFrameInfo info;
    info.Clear();
    info.Set(MEDIASUBTYPE_RGB8, source->GetFrameSize(), -1.0, 0);
    IZQVideoFrame* plane = nullptr;
    if (FAILED(allocator->AllocVideoFrame(&plane, &info, VFA_REUSABLE, file, line)) || !plane)
        return nullptr;
    const RECT rect = source->GetRect();
    GenAlpha(plane->GetFormat(), plane->GetBits(), source->GetFormat(), source->GetBits(), object, &rect);
    return plane;
}

void CVideoListEntry::GetMaxWorkSize(SIZE* limit) const
{
    constexpr LONG kUnlimited = 2147483647;
    *limit = SIZE{kUnlimited, kUnlimited};
    // Only the affine rotation has a limit, and only in width; the perspective warp and the plain
    // stretch take any size.
    if (!Has3DPlacement() && ((flags & RotationZ) || RotationCode(object ? object->ple_PictureFlags : 0)))
        limit->cx = 8192;
}

// Halves both sides together to keep the proportions: with a width limit of 8192, 20000 x 6000
// becomes 10000 x 3000 and then 5000 x 1500.
SIZE CVideoListEntry::LimitWorkSize(SIZE size) const
{
    SIZE limit;
    GetMaxWorkSize(&limit);
    while ((size.cx > limit.cx || size.cy > limit.cy) && size.cx > 0 && size.cy > 0) {
        size.cx /= 2;
        size.cy /= 2;
    }
    return size;
}

// Returns 1 and leaves the frame alone when it already fits. After S_OK the old frame has been
// released, so headers and bits taken from it earlier are stale and must be fetched again.
HRESULT CVideoListEntry::ShrinkFrameToLimit(IZQVideoFrame** f, SIZE target)
{
    if (!f || !*f)
        return E_INVALIDARG;
    const SIZE size = (*f)->GetFrameSize();
    if (size.cx <= target.cx && size.cy <= target.cy)
        return 1;
    // The rectangle is set to the visible part only for the copy, which takes its source area from
    // there, and is put back whether or not the copy worked.
    const RECT old = (*f)->GetRect();
    const RECT part = (flags & HasSourceRect) ? sourceRect : RECT{0, 0, size.cx, size.cy};
    (*f)->SetRect(&part);
    IZQVideoFrame* copy = CopyVideoFrameRect(*f, target, Allocator(), (*f)->GetAlphaFormat() ? VFA_ALPHA : 0,
                                             kVideo3Source, __LINE__);
    (*f)->SetRect(&old);
    if (!copy)
        return E_OUTOFMEMORY;
    (*f)->Release();
    *f = copy;
    return S_OK;
}

namespace {

// The roll's two work bitmaps (picture and alpha), kept per thread and
// grown when a larger one is needed.
struct RollBuffers {
    // One block for both bitmaps: the colour header and pixels first, the alpha header, palette
    // and pixels behind them.
    std::vector<BYTE> bytes;
    int32_t width = 0, height = 0;
};

// Where a rolling still picture of pw x ph stands at a position: the work
// picture it rolls through (the output's length along the roll, its own
// size across) and its top-left corner there. False when it does not roll.
struct RollPlace {
    int32_t workWidth = 0, workHeight = 0;
    LONG left = 0, top = 0;
};

// Works out the roll from the time that has passed in the object: t is 0 at its start and
// approaches 1 at its end. An object without length does not roll, which also avoids a division by
// zero.
bool PlaceOnRoll(const PlayListEntry* object, int32_t position, int32_t outputWidth, int32_t outputHeight, int32_t pw,
                 int32_t ph, RollPlace* place)
{
    const int32_t roll = object->ple_TitleMotion;
    if (!(roll & (PLE_ROLL_HORIZONTAL | PLE_ROLL_VERTICAL)) || object->ple_EndZeit <= object->ple_StartZeit)
        return false;
    const double t = static_cast<double>(position - object->ple_StartZeit) /
                     (object->ple_EndZeit - object->ple_StartZeit);
    // A picture 200 high rolling through 1080 rows runs from 1080 to -200, so it starts and ends
    // just out of view: at t = 0.25 it stands at 760, and reversed at 120. An axis that does not
    // roll keeps the picture's own size and offset 0.
    auto along = [t](bool on, bool reverse, int32_t output, int32_t size, int32_t* work) {
        if (!on) {
            *work = size;
            return 0.0;
        }
        *work = output;
        const double from = reverse ? -size : output, to = reverse ? output : -size;
        return from + t * (to - from);
    };
    const double x = along(roll & PLE_ROLL_HORIZONTAL, roll & PLE_ROLL_REVERSE_X, outputWidth, pw, &place->workWidth);
    const double y = along(roll & PLE_ROLL_VERTICAL, roll & PLE_ROLL_REVERSE_Y, outputHeight, ph, &place->workHeight);
    // Rounded to whole pixels, so the picture can be copied without resampling.
    place->left = static_cast<LONG>(std::lround(x));
    place->top = static_cast<LONG>(std::lround(y));
    return true;
}

// Draws the picture whole-pixel with its top-left corner at (left, top) of
// `out` and clears the rest of `area` there (colour and alpha).
void DrawOnRoll(const PictureBuffers& out, const RECT& area, const PictureBuffers& picture, LONG left, LONG top,
                int32_t roll)
{
    const int32_t pw = picture.header->biWidth, ph = DibHeight(picture.header);
    // The part of the picture that falls inside the area. It needs no clearing because the copy
    // below overwrites it.
    RECT placed{std::max<LONG>(left, area.left), std::max<LONG>(top, area.top), std::min<LONG>(left + pw, area.right),
                std::min<LONG>(top + ph, area.bottom)};
    // Only 24-bit colour with no alpha or an 8-bit one counts as fully overwritten; for another
    // format the whole area is cleared first.
    const bool copied = picture.header->biBitCount == 24 &&
                        (!picture.HasAlpha() || picture.alphaHeader->biBitCount == 8);
    if (!copied)
        placed = RECT{0, 0, 0, 0};
    FillDibPairAround(out.header, out.bits, 0, out.alphaHeader, out.alphaBits, area, placed);
    uint32_t mode = MSF_SUBPIXEL_SAME_SIZE | ((roll & PLE_ROLL_HORIZONTAL) ? 0x10 : 0) |
                    ((roll & PLE_ROLL_VERTICAL) ? 0x20 : 0);
    const RECT whole{0, 0, pw, ph};
    // The mode is a local variable because the stretch may change the flags it is given; the
    // entry's geometryFlags stay out of it.
    MoveStretchBuffers(out, RECT{left, top, left + pw, top + ph},
                       DoubleRect{static_cast<double>(left), static_cast<double>(top), static_cast<double>(left + pw),
                                  static_cast<double>(top + ph)},
                       picture, whole, &mode);
}

// Whether the work picture of a roll lands in the frame as it is: placed
// by whole pixels at its own size, from the frame's edge along the roll.
bool RollLandsUnmoved(const RollPlace& place, int32_t roll, const RECT& placement, const DoubleRect& destination)
{
    // The destination has fractions and the placement has none, so equality on all four sides
    // means there is no sub-pixel shift left to draw.
    const bool unmoved = destination.left == placement.left && destination.top == placement.top &&
                         destination.right == placement.right && destination.bottom == placement.bottom;
    return unmoved && placement.right - placement.left == place.workWidth &&
           placement.bottom - placement.top == place.workHeight &&
           (!(roll & PLE_ROLL_HORIZONTAL) || placement.left == 0) &&
           (!(roll & PLE_ROLL_VERTICAL) || placement.top == 0);
}

} // namespace

// Draws the source into the destination in a fixed order: settle which alpha plane is used, clear
// the frame, halve an oversized source, roll a still picture, then take one of four roads
// (straight roll, perspective, rotation, plain stretch). The order matters because the clearing
// needs the final alpha choice, and the halving replaces the planes that the drawing reads.
HRESULT CVideoListEntry::ResizePosRotateCPU(IZQVideoFrame* destination, IZQVideoFrame* sourceFrame)
{
    if (!prepared)
        return E_UNEXPECTED;
    if (!destination || !sourceFrame || !destination->GetFormat() || !destination->GetBits() ||
        !sourceFrame->GetFormat() || !sourceFrame->GetBits())
        return E_INVALIDARG;
    IZQVideoFrame* source = sourceFrame;
    // The extra reference lets ShrinkFrameToLimit release and replace the local source while the
    // caller still owns the frame it passed in. Each return after this point has to release it.
    source->AddRef();
    RECT srcOut = source->GetRect();
    if (flags & HasSourceRect)
        srcOut = VisibleSourceRect(source->GetFrameSize());
    PictureBuffers dst{destination->GetFormat(), destination->GetBits(), destination->GetAlphaFormat(),
                       destination->GetAlphaBits()};
    IZQVideoFrame* generated = nullptr;
    BITMAPINFOHEADER* srcAlphaHeader = source->GetAlphaFormat();
    BYTE* srcAlphaBits = source->GetAlphaBits();
    if (dst.HasAlpha()) {
        // The stretches write the shape's coverage themselves; the sub-pixel
        // move of a picture of unchanged size needs a source alpha to move.
        const bool subPixelMove = std::lround(destRect.right - destRect.left) == srcOut.right - srcOut.left &&
                                  std::lround(destRect.bottom - destRect.top) == srcOut.bottom - srcOut.top &&
                                  !(geometryFlags & MSF_NO_SUBPIXEL) && (geometryFlags & MSF_SUBPIXEL_SAME_SIZE);
        // Plain shapes whose coverage the stretch writes by itself. For the rest, such as keyed,
        // rotated or sub-pixel moved pictures, a source plane has to be generated so that it can
        // be moved along with the colours.
        const bool plainShape = ((ObjectMixFlags(object) & MIX_PLAIN_ALPHA) || !IsKeyedObject(object)) &&
                                !(flags & RotationZ) && !Has3DPlacement() &&
                                (!(geometryFlags & MSF_AFFINE) ||
                                 (geometryFlags & (MSF_SUBPIXEL_SAME_SIZE | MSF_HIGH_QUALITY))) &&
                                !subPixelMove;
        if ((flags & AlphaShape) && !srcAlphaHeader && !plainShape) {
            generated = GenSrcAlpha(source, kVideo3Source, __LINE__);
            if (generated) {
                srcAlphaHeader = generated->GetFormat();
                srcAlphaBits = generated->GetBits();
            } else {
                TracePrintf("%s(%ld) CVideoListEntry::ResizePosRotate ERROR: failed to create source alpha channel\n",
                            kVideo3Source, 0L + __LINE__);
                // Dropping the destination's plane here leads into the branch below that hides it.
                dst.alphaHeader = nullptr;
                dst.alphaBits = nullptr;
            }
        }
        // A plane is usable when the shape's coverage will be written or a source plane exists;
        // otherwise nothing would fill it.
        if (dst.HasAlpha() && ((flags & AlphaShape) || srcAlphaHeader)) {
            mixType = 1;
            flags |= MixByAlpha;
        } else {
            // No alpha is used (also when the shape's could not be made): the
            // plane, which a reused frame fills with an earlier picture's, is hidden.
            destination->SetFlags(destination->GetFlags() | VFI_ALPHA_HIDDEN);
            dst.alphaHeader = nullptr;
            dst.alphaBits = nullptr;
            srcAlphaHeader = nullptr;
            srcAlphaBits = nullptr;
        }
    } else {
        // Without a plane to write to, the source's alpha is ignored too and the mix type stays as
        // it was.
        srcAlphaHeader = nullptr;
        srcAlphaBits = nullptr;
    }
    if ((flags & AlphaShape) && !dst.HasAlpha()) {
        TracePrintf(
            "%s(%ld) CVideoListEntry::ResizePosRotate ERROR: unable to write dest alpha channel -> expect alpha "
            "problems\n",
            kVideo3Source, 0L + __LINE__);
        // Cleared so that later stages such as NeedsFxWork do not count on a shape that was not
        // written.
        flags &= ~AlphaShape;
    }
    // Oversized sources are halved before they are warped.
    const SIZE sourceSize = source->GetFrameSize();
    const SIZE work = LimitWorkSize(sourceSize);
    const int quarter = RotationCode(object ? object->ple_PictureFlags : 0);
    const VideoFrameInfo& request = EngineRequest();
    const COLORREF fill = PlacementFill(source);
    // A rolling still picture whose work picture would be copied into the
    // frame unmoved and unscaled (no affine map), spanning it along the roll,
    // rolls straight into the frame: the rest of the frame is cleared as the
    // work picture's would be, with no fill before it and no copy after.
    POINT rollAt{};
    // The header comparison admits only the source's own plane; a generated one does not qualify
    // for the straight roll.
    const bool rollsStraight = dst.HasAlpha() && srcAlphaHeader && srcAlphaHeader == source->GetAlphaFormat() &&
                               RollsStraight(source, fill, &rollAt);
    // A picture that covers the frame overwrites it all, and a straight roll clears around itself.
    // Otherwise the reused frame has to be cleared, its alpha to 0 and its colour to the fill.
    if (!(flags & Warp) && !rollsStraight) {
        if (dst.HasAlpha())
            FillDibBytes(dst.alphaHeader, dst.alphaBits, 0, nullptr);
        FillDibRectColor(dst.header, dst.bits, fill, nullptr);
    }
    if (work.cx < sourceSize.cx || work.cy < sourceSize.cy) {
        // Has to be found out before the halving, since that releases the frame whose header is
        // compared.
        const bool ownAlpha = srcAlphaHeader && srcAlphaHeader == source->GetAlphaFormat();
        if (ShrinkFrameToLimit(&source, work) != S_OK) {
            SafeRelease(generated);
            source->Release();
            return E_OUTOFMEMORY;
        }
        if (ownAlpha) {
            srcAlphaHeader = source->GetAlphaFormat();
            srcAlphaBits = source->GetAlphaBits();
        } else if (srcAlphaHeader) {
            // A generated plane of the old size no longer fits the halved picture.
            srcAlphaHeader = nullptr;
            srcAlphaBits = nullptr;
        }
        // The halved copy holds only the visible part, so its own rectangle replaces the crop
        // worked out for the old size.
        srcOut = source->GetRect();
    }
    PictureBuffers src{source->GetFormat(), source->GetBits(), srcAlphaHeader, srcAlphaBits};
    // On S_OK the source planes now lie in this thread's roll buffer, which the next roll on the
    // thread overwrites. Any other result leaves src and srcOut unchanged and the picture is
    // placed as it stands.
    if (!rollsStraight && IsStillPicture(object)) {
        RECT rolled{};
        PictureBuffers roll = src;
        if (RollStillPicture(object, EnginePosition(), EngineRequest().width, EngineRequest().height, &roll, &rolled) ==
            S_OK) {
            src = roll;
            srcOut = rolled;
        }
    }
    const SIZE frameSize{request.width, request.height};
    const double aspect = request.GetAspectRatio();
    if (rollsStraight) {
        DrawOnRoll(dst, RECT{0, 0, frameSize.cx, frameSize.cy}, src, rollAt.x, rollAt.y, object->ple_TitleMotion);
    } else if (Has3DPlacement()) {
        Quad quad = GetObjectDestCorners(object, EnginePosition(), frameSize, aspect, destRect);
        // A quarter turn is made by handing the corners round instead of turning pixels first:
        // with one quarter, corner 0 takes the place of old corner 1.
        if (quarter) {
            const Quad old = quad;
            for (int i = 0; i < 4; ++i)
                quad.p[i] = old.p[(i + quarter) % 4];
        }
        (void)WarpPerspective(dst, quad, nullptr, src, srcOut);
    } else if ((flags & RotationZ) || quarter) {
        EffectTimerScope warpTimer("iplWarpAffine", 0);
        double angle = GetZRotationRadians(object, EnginePosition());
        DoubleRect rect = destRect;
        // The rectangle is turned back by the quarter and the angle turned forward by it: with one
        // quarter the rectangle goes round three quarters and the angle grows by 90 degrees, so
        // both are done in a single warp.
        if (quarter) {
            rect = RotateRectQuarterTurnsWithAspect(rect, static_cast<uint32_t>((4 - quarter) % 4),
                                                    GetAspectCorrectionFactor(frameSize, aspect));
            angle += quarter * Pi() / 2;
        }
        MoveStretchRotateBuffers(dst, src, aspect, frameSize, rect, srcOut, angle, &geometryFlags, nullptr, nullptr);
    } else {
        MoveStretchBuffers(dst, placementRect, destRect, src, srcOut, &geometryFlags);
    }
    // A sub-pixel move of straight colours leaves them premultiplied.
    if (geometryFlags & MSF_PREMULTIPLIED)
        flags |= FadeWithAlpha;
    RECT rect = destination->GetRect();
    IntersectRect(&rect, &rect, &outputRect);
    destination->SetRect(&rect);
    SafeRelease(generated);
    source->Release();
    return S_OK;
}

// A source with alpha is surrounded by 0, one without by the object's fill colour, and an active
// background effect overrides both. RollsStraight accepts only a fill of 0, because the straight
// roll clears to 0.
COLORREF CVideoListEntry::PlacementFill(IZQVideoFrame* source) const
{
    COLORREF fill = source->GetAlphaFormat() ? 0 : static_cast<COLORREF>(GetObjectFillColour(object, 256));
    if (IsEffectActiveOn(object, track, FX_COLOR_BACKGROUND))
        fill = static_cast<COLORREF>(SFXGetValue(object, FX_COLOR_BACKGROUND));
    return fill;
}

// Tells whether a rolling still picture can be drawn at once at its final place; *at is written
// only when the answer is true. Size limits, turns, 3D corners, affine scaling and a placement off
// the pixel grid rule it out.
bool CVideoListEntry::RollsStraight(IZQVideoFrame* source, COLORREF fill, POINT* at) const
{
    const SIZE sourceSize = source->GetFrameSize();
    const SIZE work = LimitWorkSize(sourceSize);
    const VideoFrameInfo& request = EngineRequest();
    RollPlace straight;
    if (!IsStillPicture(object) || fill != 0 || work.cx != sourceSize.cx || work.cy != sourceSize.cy ||
        Has3DPlacement() || (flags & RotationZ) || RotationCode(object ? object->ple_PictureFlags : 0) ||
        ((geometryFlags & MSF_AFFINE) && !(geometryFlags & (MSF_SUBPIXEL_SAME_SIZE | MSF_HIGH_QUALITY))) ||
        !PlaceOnRoll(object, EnginePosition(), request.width, request.height, sourceSize.cx, sourceSize.cy,
                     &straight) ||
        !RollLandsUnmoved(straight, object->ple_TitleMotion, placementRect, destRect))
        return false;
    *at = POINT{placementRect.left + straight.left, placementRect.top + straight.top};
    return true;
}

// Mixes a rolling still picture straight from the cached picture, saving the frame it would first
// be placed in. True means the entry is finished and must not be mixed again. False sends the
// caller on to GetFrameForMix, which finds the frame if one was already computed here.
bool CVideoListEntry::MixRollFromPicture(IZQVideoFrame** destination, uint32_t readMode)
{
    const BITMAPINFOHEADER* dh = *destination ? (*destination)->GetFormat() : nullptr;
    // The mix takes only 24-bit destinations (VideoMixPrimitive).
    const bool rgb24 = dh && dh->biBitCount == 24 && dh->biCompression == BI_RGB && dh->biWidth > 0 && dh->biHeight;
    // An entry that already has a frame, uses the device or has nothing below it goes the normal
    // road.
    if (!prepared || frame || gpuFlags || !rgb24 || !(*destination)->GetBits() || !object || !IsStillPicture(object) ||
        !(ObjectMediaFlags(object) & PICTURE_KIND_MASK) ||
        !(object->ple_TitleMotion & (PLE_ROLL_HORIZONTAL | PLE_ROLL_VERTICAL)) || !(flags & Layered))
        return false;
    // The road up to the placement, as GetFrameTimed takes it.
    EffectTimerScope timer("CVideoListEntry::GetFrame", 0);
    ResetMixType();
    std::shared_ptr<const CachedPicture> cached;
    IZQVideoFrame* f = GetPreparedFrame(&cached);
    if (!f)
        return false;
    // The runs (and their colours) hold for the cached picture's own planes,
    // not for a frame the preparation made from it.
    const AlphaRowRuns* runs = cached && cached->decoded.alpha && f->GetAlphaFormat() == cached->decoded.alpha &&
                                       f->GetFormat() == cached->decoded.picture
                                   ? &cached->alphaRuns
                                   : nullptr;
    const BITMAPINFOHEADER* sh = f->GetFormat();
    const BITMAPINFOHEADER* ah = f->GetAlphaFormat();
    const SIZE size = f->GetFrameSize();
    POINT at{};
    // The placement's own alpha and mix type (ResizePosRotateCPU) and what
    // the road does after it: no effect pass, no fade drawn into the frame
    // (a picture mixed by its alpha fades through the mix weight).
    bool straight = sh && sh->biCompression == BI_RGB && sh->biBitCount == 24 && ah && ah->biBitCount == 8 &&
                    f->GetBits() && f->GetAlphaBits() && size.cx > 0 && size.cy > 0;
    if (straight) {
        // The mix state has to be set before the tests below, which read the same flags as the
        // stages after a real placement would.
        mixType = 1;
        flags |= MixByAlpha;
        if (geometryFlags & MSF_PREMULTIPLIED)
            flags |= FadeWithAlpha;
        // NeedsFxWork changes the arguments it is given, so it gets copies and readMode stays
        // usable for PlaceWithFX.
        uint32_t requestFlags = readMode;
        CEffFlags leftOut = EMPTY_EFFECT_SET;
        uint32_t mode = 0;
        straight = !(flags & FadeWithAlpha) && RollsStraight(f, PlacementFill(f), &at) &&
                   !NeedsFxWork(&requestFlags, &leftOut, &mode);
    }
    if (!straight) {
        // The picture has already been fetched and prepared, so it is placed here and kept instead
        // of being thrown away.
        frame = PlaceWithFX(f, readMode);
        return false;
    }
    // The placed frame would hold the picture at `at` and nothing (alpha 0,
    // which leaves the destination as it is) elsewhere, its rectangle the
    // output's; the mix (MixWithDst) takes the part that the picture covers.
    const VideoFrameInfo placed = DstVideoFrameInfo(MEDIASUBTYPE_RGB24);
    RECT shown{0, 0, placed.width, placed.height};
    IntersectRect(&shown, &shown, &outputRect);
    const RECT whole{0, 0, dh->biWidth, DibHeight(dh)};
    RECT region{};
    if (IntersectRect(&region, &shown, &whole)) {
        // A destination with any flag set is copied before it is written to, as in MixWithDst.
        if ((*destination)->GetFlags()) {
            IZQVideoFrame* copy = CopyFrameForWrite(*destination, Allocator(), kVideo3Source, __LINE__);
            if (!copy) {
                f->Release();
                return true;
            }
            (*destination)->Release();
            *destination = copy;
        }
        const RECT picture{at.x, at.y, at.x + size.cx, at.y + size.cy};
        RECT covered{};
        if (IntersectRect(&covered, &picture, &region)) {
            RECT from = covered;
            // Moves the covered area into the picture's own coordinates: with the picture at row
            // -300, rows 0 to 100 of the frame come from rows 300 to 400 of the picture.
            OffsetRect(&from, -at.x, -at.y);
            (void)AlphaMix((*destination)->GetFormat(), (*destination)->GetBits(), &covered, f->GetFormat(),
                           f->GetBits(), &from, f->GetAlphaFormat(), f->GetAlphaBits(), fadeWeight, 256, false,
                           runs && runs->Rows() > 0 ? runs : nullptr);
        }
        const RECT before = (*destination)->GetRect();
        RECT united{};
        // Grows by the whole output area and not just by the covered part, because a placed frame
        // would have carried that rectangle into the mix.
        UnionRect(&united, &before, &shown);
        (*destination)->SetRect(&united);
    }
    f->Release();
    return true;
}

// Returns 1 for a picture that does not roll and leaves *picture and *rect as they were. After
// S_OK *picture points into a buffer of the calling thread, valid until the next roll there, so
// the caller has to use it up before then.
HRESULT RollStillPicture(PlayListEntry* object, int32_t position, int32_t outputWidth, int32_t outputHeight,
                         PictureBuffers* picture, RECT* rect)
{
    if (!object || !IsStillPicture(object) || !picture || !picture->header || !picture->bits || !rect)
        return E_INVALIDARG;
    RollPlace place;
    if (!PlaceOnRoll(object, position, outputWidth, outputHeight, picture->header->biWidth, DibHeight(picture->header),
                     &place))
        return 1;
    const int32_t ww = place.workWidth, wh = place.workHeight;
    if (ww <= 0 || wh <= 0)
        return E_INVALIDARG;
    thread_local RollBuffers work;
    // A 24-bit bitmap needs 40 bytes of header; the 8-bit one also has 256 palette entries of 4
    // bytes, which makes 1064. For 720 x 576 that is 1244200 bytes of colour and 415784 of alpha.
    const size_t colour = 40 + static_cast<size_t>(DibRowBytes(ww, 24)) * wh;
    const size_t alpha = 1064 + static_cast<size_t>(DibRowBytes(ww, 8)) * wh;
    try {
        // The block only grows, so a roll at a steady size allocates once per thread.
        if (work.bytes.size() < colour + alpha)
            work.bytes.resize(colour + alpha);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    auto* ch = reinterpret_cast<BITMAPINFOHEADER*>(work.bytes.data());
    auto* ah = reinterpret_cast<BITMAPINFOHEADER*>(work.bytes.data() + colour);
    InitDibHeader(ch, ww, wh, 24);
    InitDibHeader(ah, ww, wh, 8);
    // The picture is copied whole-pixel into its place; only the work
    // picture around it (kept from an earlier roll) is cleared.
    const PictureBuffers out{ch, work.bytes.data() + 40, ah, work.bytes.data() + colour + 1064};
    DrawOnRoll(out, RECT{0, 0, ww, wh}, *picture, place.left, place.top, object->ple_TitleMotion);
    *picture = out;
    *rect = RECT{0, 0, ww, wh};
    return S_OK;
}

// Copies a frame, pixel for pixel, into a new one in the entry's destination format. The caller
// gets the only reference.
IZQVideoFrame* CopyToNewDstVideoFrame(CVideoListEntry* entry, IZQVideoFrame* frame, const char* file, int line)
{
    if (!entry || !frame || !frame->GetFormat())
        return nullptr;
    const VideoFrameInfo wanted = entry->DstVideoFrameInfo(SubtypeFromBitmapInfo(frame->GetFormat()));
    VideoFrameInfo own;
    GetVideoFrameInfo(&own, frame);
    // CopyBitmap is called without any conversion, so a frame of another size or format is refused
    // instead of being copied wrongly.
    if (!wanted.IsValid() || !IsSameFrameFormat(wanted, own)) {
        TracePrintf("%s(%ld) CopyToNewDstVideoFrame ERROR - incorrect source video frame format\n", kVideo3Source,
                    0L + __LINE__);
        return nullptr;
    }
    IZQVideoAllocator* allocator = entry->Allocator();
    IZQVideoFrame* copy = nullptr;
    const DWORD alloc = VFA_REUSABLE | ((entry->flags & Layered) ? VFA_ALPHA : 0);
    if (!allocator || FAILED(allocator->AllocVideoFrame(&copy, &wanted, alloc, file, line)) || !copy)
        return nullptr;
    CopyBitmap(copy->GetFormat(), copy->GetBits(), nullptr, frame->GetFormat(), frame->GetBits(), nullptr);
    const RECT rect = frame->GetRect();
    copy->SetRect(&rect);
    // A layered entry's copy has a plane even if the source has none; it is hidden then, because a
    // reused frame still holds old alpha values.
    if (copy->GetAlphaFormat()) {
        if (frame->GetAlphaFormat())
            CopyBitmap(copy->GetAlphaFormat(), copy->GetAlphaBits(), nullptr, frame->GetAlphaFormat(),
                       frame->GetAlphaBits(), nullptr);
        else
            copy->SetFlags(copy->GetFlags() | VFI_ALPHA_HIDDEN);
    }
    return copy;
}

// Answers for DoFX and for the roll shortcut alike, so both judge the effects by the same rule. It
// also completes the arguments for the effect pass: the request flags, the effects to leave out
// and the mode bits.
bool CVideoListEntry::NeedsFxWork(uint32_t* requestFlags, CEffFlags* leftOut, uint32_t* mode) const
{
    *requestFlags |= 1;
    *leftOut = EMPTY_EFFECT_SET;
    // The flicker filter is left out when it is inactive, not wanted or barred by request bit 0x4.
    // That bit is then cleared, as the list of left-out effects now says the same.
    if (!IsEffectActiveOn(object, track, FX_ANTIFLIMMER) || !AntiFlickerWanted(object) || (*requestFlags & 4)) {
        leftOut->Set(FX_ANTIFLIMMER);
        *requestFlags &= ~4u;
    }
    *mode = 0;
    // Asks the effect pass to make the border or key alpha of an entry that is mixed onto
    // something. This bit alone is reason enough for a pass, even with no effect active.
    if ((mixLayer > 0 || (flags & NeedsBackground)) && (flags & (AlphaBorder | AlphaKey)) &&
        !(flags & (StillFrame | AlphaShape)))
        *mode |= 1;
    if (flags & Warp)
        *mode |= 2;
    return NeedsVideoFxPass(object, track, *leftOut, *requestFlags) || (*mode & 1);
}

HRESULT CVideoListEntry::DoFX(IZQVideoFrame** f, uint32_t requestFlags)
{
    if (!*f || !(*f)->GetFormat())
        return E_INVALIDARG;
    if (device && (gpuFlags & GpuAllEffects))
        return DoFXGpu(f);
    CEffFlags leftOut = EMPTY_EFFECT_SET;
    uint32_t mode = 0;
    if (!NeedsFxWork(&requestFlags, &leftOut, &mode))
        return S_OK;
    // A frame the effects leave alone is not copied for them; one whose
    // hidden plane the mix reads is, to show the plane.
    const bool unhides = (flags & MixByAlpha) && !(*f)->GetAlphaFormat() && ((*f)->GetFlags() & VFI_ALPHA_HIDDEN);
    // Copying is put off until it is known that a pixel or the plane will really be written, which
    // lets a read-only cached picture pass through untouched.
    if (!unhides && !DoesVideoFX24Write((*f)->GetAlphaFormat() != nullptr, object, track, EnginePosition(), mode,
                                        leftOut, requestFlags, EffectQueryParam()))
        return S_OK;
    if (FAILED(MakeFrameWritable(f, Allocator())))
        return S_OK;
    if ((flags & MixByAlpha) && !(*f)->GetAlphaFormat())
        (*f)->SetFlags((*f)->GetFlags() & ~VFI_ALPHA_HIDDEN);
    RECT objectRect = placementRect;
    DoVideoFX24((*f)->GetFormat(), (*f)->GetBits(), (*f)->GetAlphaFormat(), (*f)->GetAlphaBits(), &objectRect, object,
                track, EnginePosition(), mode, leftOut, requestFlags, EffectQueryParam());
    return S_OK;
}

// Draws the object's level into the pixels, for entries other than still pictures. A result of 1
// means there was nothing to draw here.
HRESULT CVideoListEntry::DoSingleFX(IZQVideoFrame** f, uint32_t requestFlags)
{
    if (!NeedsVideoLevel(object, track, EnginePosition()))
        return 1;
    // Must come before AllowsSingleFX, which refuses as soon as the device does the fades and
    // would keep the level from reaching it.
    if (device && (gpuFlags & GpuSingleFX))
        return GpuSetFade();
    if (!AllowsSingleFX(requestFlags))
        return 1;
    const HRESULT writable = PrepareFadeFrame(f);
    if (writable != S_OK)
        return writable;
    uint8_t roundUp = 1;
    const uint32_t level = GetObjectVideoLevel(object, track, EnginePosition(), requestFlags, &roundUp);
    // 256 is the full level and leaves the picture as it is; 128 darkens it to half.
    if (level < 256) {
        EffectTimerScope timer("Fade", requestFlags);
        FadeDibPixels((*f)->GetFormat(), (*f)->GetBits(), level, roundUp != 0);
    }
    return S_OK;
}

// Unlike DoSingleFX it draws only the object's fade, not its level, since the level would
// otherwise count twice: here and in the mix weight.
HRESULT CVideoListEntry::DoSingleFXForPicture(IZQVideoFrame** f, uint32_t requestFlags)
{
    if (!IsObjectFadingAt(object, EnginePosition(), 0) || !AllowsSingleFX(requestFlags))
        return 1;
    const HRESULT writable = PrepareFadeFrame(f);
    if (writable != S_OK)
        return writable;
    EffectTimerScope timer("Fade", requestFlags);
    FadeDibPixels((*f)->GetFormat(), (*f)->GetBits(), GetObjectFadeLevel(object, EnginePosition()), true);
    return S_OK;
}

// A fade writes into the pixels, so a read-only frame, such as a wrapped cached picture, is
// replaced by a copy first. On failure *f still holds the old frame.
HRESULT CVideoListEntry::PrepareFadeFrame(IZQVideoFrame** f)
{
    if (!f || !*f || !(*f)->GetFormat())
        return E_INVALIDARG;
    if (FAILED(MakeFrameWritable(f, Allocator()))) {
        TracePrintf(
            "%s(%ld) DoSingleFX ERROR - failed to copy read only frame (out of memory?) -> failed to "
            "calculate SingleFX\n",
            kVideo3Source, 0L + __LINE__);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Mixes the kept frame onto the destination and may replace *destination by a writable copy, so
// the caller must not hold on to the old pointer.
HRESULT CVideoListEntry::MixWithDst(IZQVideoFrame** destination)
{
    if (!*destination)
        return E_INVALIDARG;
    if (!frame)
        return E_UNEXPECTED;
    // If the device does not report S_OK, the entry is mixed by the processor below.
    if ((gpuFlags & GpuDevice) && GpuMixWithDst() == S_OK)
        return S_OK;
    // Stricter than MakeFrameWritable: a destination that merely has a hidden alpha plane is
    // copied here as well.
    if ((*destination)->GetFlags()) {
        IZQVideoFrame* copy = CopyFrameForWrite(*destination, Allocator(), kVideo3Source, __LINE__);
        if (!copy) {
            TracePrintf(
                "%s(%ld) CVideoListEntry::MixWithDst ERROR - failed to copy read only frame (out of "
                "memory?) -> failed to calculate mix\n",
                kVideo3Source, 0L + __LINE__);
            return E_FAIL;
        }
        (*destination)->Release();
        *destination = copy;
    }
    (void)VideoMixPrimitive(*destination, frame, fadeWeight, mixType, MixContextFor());
    return S_OK;
}

IZQVideoFrame* CopyFrameForWrite(IZQVideoFrame* f, IZQVideoAllocator* allocator, const char* file, int line,
                                 double aspectRatio)
{
    return CopyVideoFrameWritable(f, allocator, file, line, aspectRatio);
}

namespace {
// A hidden alpha plane does not make a frame read-only.
bool IsFrameWritable(IZQVideoFrame* f) { return f->GetFlags() == 0 || f->GetFlags() == VFI_ALPHA_HIDDEN; }

// Replaces *f only after the copy exists, so on failure the caller keeps the old frame and its
// reference.
bool ReplaceByWritableCopy(IZQVideoFrame** f, IZQVideoAllocator* allocator, const char* file, int line)
{
    IZQVideoFrame* copy = *f ? CopyFrameForWrite(*f, allocator, file, line) : nullptr;
    if (!copy)
        return false;
    (*f)->Release();
    *f = copy;
    return true;
}
} // namespace

HRESULT MakeFrameWritable(IZQVideoFrame** f, IZQVideoAllocator* allocator)
{
    if (!*f)
        return E_FAIL;
    if (IsFrameWritable(*f))
        return S_OK;
    return ReplaceByWritableCopy(f, allocator, kVideo3Source, __LINE__) ? S_OK : E_FAIL;
}

// S_FALSE means the frame could be written to already and S_OK that *f is now a copy. Both count
// as success, so callers should test with SUCCEEDED; those that keep the old pointer need the
// difference.
HRESULT EnsureVideoFrameWriteable(IZQVideoFrame** f, IZQVideoAllocator* allocator, const char* file, int line)
{
    if (*f && IsFrameWritable(*f))
        return S_FALSE;
    if (ReplaceByWritableCopy(f, allocator, file, line))
        return S_OK;
    TracePrintf("%s(%ld) EnsureVideoFrameWriteable ERROR - failed to copy read only frame (out of memory?)\n", file,
                static_cast<long>(line));
    return E_FAIL;
}

// Scales the bytes in place, with 256 as full level. The caller has to make the frame writable
// first, and a call with a level, depth or pointer that does not fit changes nothing.
void FadeDibPixels(const BITMAPINFOHEADER* header, BYTE* bits, uint32_t level, bool roundUp)
{
    // Only a darkening fade of colour bytes: a level above full would wrap
    // the bytes round, and a 32-bit picture's fourth byte is no colour.
    if (!header || !bits || level >= 256 || (header->biBitCount != 24 && header->biBitCount != 8))
        return;
    (SimdMixEnabled() ? VectorFade : ScalarFade)(bits, DibImageBytes(header), level, roundUp);
}
