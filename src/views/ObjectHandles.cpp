/*
 * Works out where an object's handles, edges and icons lie in its strip, and paints the object's
 * decorations from the same rectangles. ComputeObjectHandles starts with no handles and leaves
 * early for slides; otherwise it goes from edges and trims to level handles, effect icon,
 * drop-down button and transition icons, because later ones are fitted around earlier ones.
 * DrawObjectDecorations calls it anew, shifts the result to the drawing rectangle and paints band,
 * frame, handles and caption. DrawFadeLines runs separately and calls itself at most once, for the
 * earlier object of a crossfade.
 */
#include "views/ObjectHandles.h"

#include "views/Captions.h"

#include "views/DisplaySettings.h"
#include "views/ObjectColours.h"
#include "views/ObjectDrawing.h"
#include "views/ShapeDrawing.h"
#include "views/SkinPieces.h"
#include "views/StoryboardSlides.h"
#include "views/StripRanges.h"
#include "views/TrackViewGeometry.h"
#include "views/TransitionPictures.h"
#include "views/ViewModes.h"

#include "audio/MouseModes.h"
#include "audiofx/TempoSettings.h"
#include "model/ObjectNumbers.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "pictures/DIB.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kHandleSize = 12; // trim handles are square; volume and fade handles this wide
constexpr int32_t kLevelHandleHeight = 8;
constexpr int32_t kEdgeWidth = 6;
constexpr int32_t kTrimHandlesFrom = 25; // narrower objects get edges only
constexpr int32_t kDropDownWidth = 20;
// Objects of video, picture or effect material showing their effect icon.
constexpr uint32_t PLE_SHOWS_EFFECT_ICON = 0x40000000;
// Tracks whose objects show their fades (si_Flags).
constexpr uint32_t kTrackShowsFades = 0x1000;
// With this flag the fade lines rise to the object's volume line instead of the top of its
// rectangle; see DrawFadeLines.
constexpr uint32_t kTrackHeightFollowsVolume = 0x2000;
// The fade lines start at the lowest sample value.
constexpr int32_t kLowestValue = -0x8000;

// Has() looks at left alone, so a handle is removed by assigning this value. A zeroed rectangle
// would count as a handle at the origin.
constexpr RECT kNoHandle{-1, -1, -1, -1};
// Sources that show transition icons: video, pictures and titles.
constexpr uint32_t kTransitionMedia = MF_VIDEO | MF_PICTURE | MF_TITLE;
// The transition icons keep this far from the object's sides and bottom
// (the small ones from the bottom less far).
constexpr int32_t kIconInset = 6;
constexpr int32_t kIconBottom = 18;
constexpr int32_t kSmallIconBottom = 12;

// Audio sources, whose volume the decibel display shows as a line.
constexpr uint32_t kDecibelScaledMedia = 0x2b;
constexpr int32_t kVolumeHandleReach = 4; // above and below the volume line
// The pitch handle stands at the pitch (in semitones) times this on the
// strip's value scale: +-7 semitones reach its edges.
constexpr double kPitchValueScale = 4681.143;
constexpr uint32_t kNoPitchMedia = 0x16010;
constexpr uint32_t kStretchMouseMode = 0x4000;
constexpr uint32_t kTempoAdaptationPending = 1;
constexpr uint32_t kUserPitch = TSPS_RES_FLAG_USER_DEFINED_EFFECT;

// A transition object with no source in ple_SI gets no handles in either layout, because
// ComputeObjectHandles leaves before it looks at the layout.
bool IsEmptyTransition(const PlayListEntry* o) { return IsTransitionObject(o) && !o->ple_SI; }

// Both the place of the level handles and the volume line depend on this test, so the handles move
// down to the line exactly where a line can be drawn.
bool InDecibelDisplay(const PlayListEntry* o)
{
    return (ViewAudioDisplayFlags() & AUDIO_DISPLAY_DECIBEL) && (ObjectMediaFlags(o) & kDecibelScaledMedia);
}

} // namespace

bool IsTempoAdaptationPending(PlayListEntry* o) { return o && GetObjectTempoState(o, 0) == kTempoAdaptationPending; }

bool ShowsPitchHandle(PlayListEntry* o, const ProjektInfo* p)
{
    return o && IsMouseModeFlagSet(kStretchMouseMode, p) && !IsTempoAdaptationPending(o) &&
           !(ObjectMediaFlags(o) & kNoPitchMedia);
}

namespace {

// Decides on the icon's hit area. DrawEffectIcon has conditions of its own, so an object can have
// the area without a picture in it.
bool ShowsEffectIcon(const PlayListEntry* o)
{
    return IsTransitionObject(o) || (ObjectMediaFlags(o) & MF_EFFECT) ||
           ((ObjectMediaFlags(o) & MF_VISUAL_MASK) && (o->ple_Flags & PLE_SHOWS_EFFECT_ICON));
}

// Changes left and right only, so the height set before is kept: right = 200 gives 188 to 200.
void MoveToEndAt(RECT* r, LONG right)
{
    r->left = right - kHandleSize;
    r->right = right;
}

void MoveToStartAt(RECT* r, LONG left)
{
    r->left = left;
    r->right = left + kHandleSize;
}

// The volume handle between the fade handles; their overlap leaves none.
void ReconcileLevelHandles(ObjectHandles* h, LONG objectLeft, LONG objectRight)
{
    RECT& in = h->rects[HANDLE_FADE_IN];
    RECT& out = h->rects[HANDLE_FADE_OUT];
    RECT& volume = h->rects[HANDLE_VOLUME];
    // The caller must have made sure that a fade-in handle exists, since its coordinates are used
    // here without a test.
    if (in.right > objectRight)
        MoveToEndAt(&in, objectRight);
    // Without a fade-out handle only the fade-in handle can be in the way. The volume handle then
    // starts at its right edge, at full width.
    if (!h->Has(HANDLE_FADE_OUT)) {
        if (volume.left < in.right)
            MoveToStartAt(&volume, in.right);
        return;
    }
    if (out.left < objectLeft)
        MoveToStartAt(&out, objectLeft);
    // The free pixels between the two fade handles decide what becomes of the volume handle:
    // negative means they overlap.
    const LONG gap = out.left - in.right;
    if (gap < 0) {
        volume = kNoHandle;
        // The overlapping handles meet in the middle of their common span and each keeps at least
        // its full width. With fade-in at 100 to 112 and fade-out at 104 to 116 the middle is 108,
        // which gives 96 to 108 and 108 to 120.
        const LONG middle = in.left + (out.right - in.left) / 2;
        in.right = middle;
        in.left = std::min(in.left, middle - kHandleSize);
        out.left = middle;
        out.right = std::max(out.right, middle + kHandleSize);
    } else if (gap > kHandleSize) {
        // With more than 12 pixels free the volume handle keeps its place as far as it can: it is
        // pushed right out of the fade-in handle, then cut at the fade-out handle.
        if (volume.left < in.right)
            MoveToStartAt(&volume, in.right);
        volume.right = std::min(volume.right, out.left);
    } else {
        // With 0 to 12 pixels free the volume handle fills the gap exactly, so it may be narrower
        // than usual but never covers a fade handle.
        volume.left = in.right;
        volume.right = out.left;
    }
}

// The buttons of a slide from the storyboard skin, and the transition tile
// at its right.
void ComputeSlideHandles(ObjectHandles* h, const TrackViewRect& slide)
{
    SetSlidePartHandles(h, slide);
    if (const CDIB* tile = GetTransitionPictures().storyboardDefault) {
        // Centres the tile on the point one slide width plus one spacing to the right of this
        // slide's left edge. For a width of 100, a spacing of 10 and a tile 20 wide, x is 100 and
        // the tile covers 100 to 120, around 110.
        const LONG x = GetStoryboardSlideWidth(false) + GetStoryboardSlideSpacing() - tile->GetWidth() / 2;
        const LONG y = GetStoryboardSkin().transitionOffset.y;
        h->rects[HANDLE_TRANSITION_LEFT] = {slide.tv_X + x, slide.tv_Top + y, slide.tv_X + x + tile->GetWidth(),
                                            slide.tv_Top + y + tile->GetHeight()};
    }
}

// The same conditions as in ShowsEffectIcon, so an object that can have an effect icon gets no
// transition icons.
bool HasNoTransitionIcons(const PlayListEntry* o)
{
    return IsTransitionObject(o) || (ObjectMediaFlags(o) & MF_EFFECT) ||
           ((ObjectMediaFlags(o) & MF_VISUAL_MASK) && (o->ple_Flags & PLE_SHOWS_EFFECT_ICON));
}

// The icons of the transitions before and after the object, below its fade
// handles; the small pictures where the default ones do not fit.
void PlaceTransitionIcons(ObjectHandles* h, PlayListEntry* o, LONG left, LONG top, LONG right, LONG bottom)
{
    const TransitionPictures& pictures = GetTransitionPictures();
    // Both pictures must be loaded even if only one would be used, because the choice between them
    // is made further down. An unselected object shows its icons only when the display setting
    // asks for all transitions.
    if (HasNoTransitionIcons(o) || !pictures.arrangerDefault || !pictures.arrangerSmall ||
        !(IsObjectSelected(o) || IsDisplaySettingOn(DISPLAY_ALL_TRANSITIONS)) ||
        !(ObjectMediaFlags(o) & kTransitionMedia))
        return;
    // The fade-out handle's lower edge is the upper limit where there is one; with the level
    // handles hidden the whole height down from the object's top counts.
    const LONG roomTop = h->Has(HANDLE_FADE_OUT) ? h->rects[HANDLE_FADE_OUT].bottom : top;
    const CDIB* picture = pictures.arrangerDefault;
    LONG iconBottom = bottom - kIconBottom;
    // The default picture needs twice its own height, the small one just its height. With bottom
    // 100 and a default picture 20 high, iconBottom is 82 and roomTop may be 42 at most; below
    // that the small picture is tried from 88 upwards.
    if (iconBottom - roomTop < 2 * picture->GetHeight()) {
        picture = pictures.arrangerSmall;
        iconBottom = bottom - kSmallIconBottom;
        if (iconBottom - roomTop < picture->GetHeight())
            return;
    }
    const LONG width = picture->GetWidth(), height = picture->GetHeight();
    if (right - left < width + 2 * kIconInset)
        return;
    // The left icon appears at the start of the track or after an object that cannot show such
    // icons itself.
    PlayListEntry* previous = GetPrevTrackObject(o);
    if (!previous || (ObjectMediaFlags(previous) & kTransitionMedia))
        h->rects[HANDLE_TRANSITION_LEFT] = {left + kIconInset, iconBottom - height, left + kIconInset + width,
                                            iconBottom};
    // The right icon appears only on the last object of the track, and only if both icons fit side
    // by side: for a picture 20 wide the object needs 52 pixels, while one icon needs 32.
    if (right - left < 2 * width + 2 * kIconInset || GetNextTrackObject(o))
        return;
    h->rects[HANDLE_TRANSITION_RIGHT] = {right - width - kIconInset, iconBottom - height, right - kIconInset,
                                         iconBottom};
}

void FillHandle(CDC* dc, const RECT& r, COLORREF fill, COLORREF pen) { DrawFilledShape(dc, r, fill, pen, 1); }

void DrawDropDownButton(CDC* dc, const RECT& r, COLORREF colour, COLORREF second)
{
    RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    dc->Draw3dRect(&inner, colour, second);
    DrawDropDownArrow(dc, (r.left + r.right) / 2, (r.top + r.bottom) / 2, colour);
}

constexpr COLORREF kIconKeyColour = RGB(255, 0, 255);
constexpr int32_t kEffectIconMinBody = 32;

bool AwaitsReplacement(const PlayListEntry* o) { return o->ple_Flags & PLE_AWAITING_REPLACEMENT; }

void DrawObjectFrame(CDC* dc, const PlayListEntry* o, int32_t leftX, int32_t rightX, int32_t top, int32_t bottom,
                     COLORREF colour, COLORREF darker)
{
    // An object awaiting replacement gets a plain border in the darker colour, without the line
    // above the caption band; DrawObjectHandles leaves out its handles as well.
    if (AwaitsReplacement(o)) {
        CBrush brush(darker);
        const RECT frame{leftX, top, rightX, bottom};
        dc->FrameRect(&frame, &brush);
        return;
    }
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    // LineTo does not paint its end point, so the outline must return to its starting corner to be
    // closed. Right and bottom are exclusive, hence the -1.
    dc->MoveTo(leftX, bottom - 1);
    dc->LineTo(leftX, top);
    dc->LineTo(rightX - 1, top);
    dc->LineTo(rightX - 1, bottom - 1);
    dc->LineTo(leftX, bottom - 1);
    DrawLine(dc, leftX, bottom - kObjectCaptionHeight, rightX - 1, bottom - kObjectCaptionHeight);
    // The old pen has to be back in the DC before the local pen is destroyed at the end of the
    // function, as GDI does not delete a selected pen.
    dc->SelectObject(old);
}

void DrawEffectIcon(CDC* dc, const TrackViewRect& body, const PlayListEntry* o, const RECT& icon)
{
    if (icon.left == -1 || !((ObjectMediaFlags(o) & MF_EFFECT) || (o->ple_Flags & PLE_SHOWS_EFFECT_ICON)) ||
        body.tv_Height <= kEffectIconMinBody)
        return;
    // The first index is the reversed state, the second the selection. An entry without a picture
    // is skipped.
    const CDIB* picture =
        GetEffectIconPictures().icons[(o->ple_Flags & PLE_REVERSED) ? 1 : 0][IsObjectSelected(o) ? 1 : 0];
    if (picture)
        picture->DrawTransparent(dc->GetSafeHdc(), icon.left, icon.top, 0, 0, -1, -1, kIconKeyColour);
}

// The volume in decibels as a line between the fade handles; dy moves the
// strip's y to the DC's.
void DrawVolumeLine(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& body, const TrackViewRect& strip,
                    const PlayListEntry* o, const ObjectHandles& h, int32_t dy)
{
    // A volume of 0 has no finite decibel value, so there is no height at which a line could
    // stand.
    if (!InDecibelDisplay(o) || o->ple_Volume == 0 || AreObjectHandlesHidden())
        return;
    // The handles and body have already been moved to the DC's coordinates; only the y from the
    // strip below still needs dy.
    const LONG from = h.Has(HANDLE_FADE_IN) ? h.rects[HANDLE_FADE_IN].right : body.tv_X;
    const LONG to = h.Has(HANDLE_FADE_OUT) ? h.rects[HANDLE_FADE_OUT].left : body.tv_X + body.tv_Width;
    if (to - from <= 1)
        return;
    const int32_t y = GetVolumeLineY(strip, o, track, p) + dy;
    CPen pen(PS_SOLID, 1, GetObjectVolumeLineColor(o));
    CPen* old = dc->SelectObject(&pen);
    DrawLine(dc, from, y, to, y);
    dc->SelectObject(old);
}

void DrawObjectHandles(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& strip, const ObjectHandles& h,
                       const PlayListEntry* o, const TrackViewRect& body, int32_t dy)
{
    if (AwaitsReplacement(o))
        return;
    if (h.Has(HANDLE_DROP_DOWN))
        DrawDropDownButton(dc, h.rects[HANDLE_DROP_DOWN], GetObjectCaptionTextColor(o), GetObjectCaptionBandColor(o));
    for (ObjectHandle trim : {HANDLE_START_TRIM, HANDLE_END_TRIM})
        if (h.Has(trim)) {
            const RECT& r = h.rects[trim];
            // The visible square is smaller than the mouse area: of 12 by 12 pixels it fills 10 by
            // 9, from left + 1 and bottom - 11.
            FillHandle(dc, RECT{r.left + 1, r.bottom - 11, r.left + 11, r.bottom - 2}, GetObjectHandleColor(o),
                       RGB(0, 0, 0));
        }
    // A video effect has no volume.
    if (!(ObjectMediaFlags(o) & MF_EFFECT)) {
        DrawVolumeLine(dc, p, track, body, strip, o, h, dy);
        for (ObjectHandle level : {HANDLE_VOLUME, HANDLE_FADE_IN, HANDLE_FADE_OUT})
            if (h.Has(level))
                FillHandle(dc, h.rects[level], GetObjectVolumeHandleColor(o), GetObjectVolumeHandleColor(o));
    }
    DrawEffectIcon(dc, body, o, h.rects[HANDLE_EFFECT_ICON]);
}

// Where the object is drawn up to: a crossfade into the next object cuts
// it at the next one's start.
int32_t DrawnEnd(const PlayListEntry* o)
{
    // Both objects must carry their crossfade flag and really overlap. If this one ends at 1000
    // and the next starts at 800, it is drawn up to 800; otherwise up to its ple_TempEndZeit.
    auto* next = static_cast<const PlayListEntry*>(GetNextNode(o));
    if ((o->ple_Flags & PLE_CROSSFADE_NEXT) && next && (next->ple_Flags & PLE_CROSSFADE_PREV) &&
        next->ple_StartZeit < o->ple_EndZeit)
        return next->ple_StartZeit;
    return o->ple_TempEndZeit;
}

} // namespace

void ComputeObjectHandles(ObjectHandles* h, PlayListEntry* o, const TrackViewRect& strip, SampleInfo* track,
                          ProjektInfo* p)
{
    // Comes before every return, so that a caller can ask Has() whatever happens below.
    std::fill(std::begin(h->rects), std::end(h->rects), kNoHandle);
    if (!o || IsEmptyTransition(o))
        return;
    TrackViewRect object{}, content{}, body{};
    const bool slide = IsObjectInStoryboardMode(track, p);
    // Objects under 12 pixels wide get nothing, not even edges; from 12 to 24 pixels they get
    // edges only.
    if (!GetObjectViewRect(&object, strip, o, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_STRIP,
                           IsProjectInSlideLayout(p) ? VIEW_RECT_UNCLIPPED : 0) ||
        object.tv_Width < kHandleSize)
        return;
    if (slide) {
        ComputeSlideHandles(h, object);
        return;
    }
    GetObjectViewRect(&content, strip, o, track, p, TV_LEVEL_CONTENT, TV_ORIGIN_STRIP, 0);
    GetObjectViewRect(&body, strip, o, track, p, TV_LEVEL_BODY, TV_ORIGIN_STRIP, 0);
    const int32_t start = content.tv_FirstPos, end = content.tv_LastPos;
    const auto x = [&](int32_t position) { return SampleToViewX(position, content, p); };
    const LONG left = object.tv_X, right = object.tv_X + object.tv_Width, top = object.tv_Top,
               bottom = object.tv_Top + object.tv_Height;
    const bool trimmable = object.tv_Width >= kTrimHandlesFrom;
    PlayListEntry* next = GetNextTrackObject(o);
    // A start scrolled out to the left has neither edge nor trim handle, so the visible cut is not
    // taken for the object's real start.
    if (o->ple_StartZeit >= start) {
        h->rects[HANDLE_START_EDGE] = {left, top, left + kEdgeWidth, bottom};
        if (trimmable)
            h->rects[HANDLE_START_TRIM] = {left, bottom - kHandleSize, left + kHandleSize, bottom};
    }
    // The end must be in view and not covered: if the object ends at 1000 and the next one starts
    // at 900, there is no end edge and no end trim.
    if (end >= o->ple_TempEndZeit && (!next || next->ple_StartZeit >= o->ple_TempEndZeit)) {
        h->rects[HANDLE_END_EDGE] = {right - kEdgeWidth, top, right, bottom};
        if (trimmable)
            h->rects[HANDLE_END_TRIM] = {right - kHandleSize, bottom - kHandleSize, right, bottom};
    }
    if (!trimmable)
        return;
    if (!AreObjectHandlesHidden()) {
        const int32_t fadeIn = GetFadeInLength(o), fadeOut = GetFadeOutLength(o);
        // The volume handle is centred on the visible part between the fades. For an object from 0
        // to 1000 with fades of 200 and 100 and a view ending at 600, the part runs from 200 to
        // 600 and the centre is 400.
        const int32_t from = std::max(o->ple_StartZeit + fadeIn, start);
        const LONG centre = x(from + (std::min(o->ple_TempEndZeit - fadeOut, end) - from) / 2);
        // In decibels the handle sits on the volume line, below the tops.
        LONG levelTop = top;
        if (InDecibelDisplay(o))
            levelTop = std::max<LONG>(GetVolumeLineY(strip, o, track, p) - kVolumeHandleReach,
                                      std::max<LONG>(body.tv_Top, top) + kVolumeHandleReach);
        h->rects[HANDLE_VOLUME] = {centre - kHandleSize / 2, levelTop, centre + kHandleSize / 2,
                                   levelTop + kLevelHandleHeight};
        if (ShowsPitchHandle(o, p)) {
            // The pitch moves the handle over the scale of the whole strip, not of the object's
            // body, hence the null object. Only top and bottom change: a pitch of 2 becomes the
            // value 9362, and the handle reaches 4 pixels to either side of its y.
            TrackViewRect scale{};
            GetObjectViewRect(&scale, strip, nullptr, track, p, TV_LEVEL_STRIP, TV_ORIGIN_STRIP, 0);
            const LONG y = ValueToY(scale, static_cast<int32_t>(std::lround(GetPlayListEntryPitchFactor(o, kUserPitch) *
                                                                            kPitchValueScale)));
            h->rects[HANDLE_VOLUME].top = y - kVolumeHandleReach;
            h->rects[HANDLE_VOLUME].bottom = y + kVolumeHandleReach;
        }
        // Based on levelTop, so the fade handles stay put when the volume handle follows the
        // pitch. Their lower edge keeps 12 pixels clear of the body's bottom.
        const LONG levelBottom = std::min<LONG>(levelTop + kLevelHandleHeight,
                                                body.tv_Top + body.tv_Height - kHandleSize);
        const int32_t fadeInEnd = o->ple_StartZeit + fadeIn, fadeOutStart = o->ple_TempEndZeit - fadeOut;
        // The fade-in handle begins where the fade ends and extends to the right; the fade-out
        // handle mirrors it. With no fades they therefore stand inside the object at its two ends.
        if (fadeInEnd >= start && fadeInEnd <= end) {
            RECT& r = h->rects[HANDLE_FADE_IN];
            r = {x(fadeInEnd), levelTop, x(fadeInEnd) + kHandleSize, levelBottom};
            if (r.right > right)
                MoveToEndAt(&r, right);
        }
        // A next object that starts before the fade-out begins would cover this handle, so it is
        // left out.
        if (fadeOutStart >= start && fadeOutStart <= end && (!next || next->ple_StartZeit >= fadeOutStart)) {
            RECT& r = h->rects[HANDLE_FADE_OUT];
            r = {x(fadeOutStart) - kHandleSize, levelTop, x(fadeOutStart), levelBottom};
            if (r.left < left)
                MoveToStartAt(&r, left);
        }
        // Without a fade-in handle its rectangle holds -1, which must not enter the arithmetic as
        // a position.
        if (h->Has(HANDLE_FADE_IN))
            ReconcileLevelHandles(h, left, right);
    }
    const int32_t height = object.tv_Height;
    if (ShowsEffectIcon(o) && o->ple_StartZeit >= start && o->ple_StartZeit <= end && object.tv_Width > 20 &&
        height - kObjectCaptionHeight > 20)
        h->rects[HANDLE_EFFECT_ICON] = {left + 10, top + (height - 32) / 2, left + 20,
                                        bottom - (height - 32) / 2 - kObjectCaptionHeight};
    LONG dropRight = h->Has(HANDLE_END_TRIM) ? h->rects[HANDLE_END_TRIM].left : right;
    if (next && next->ple_StartZeit < o->ple_EndZeit) {
        // Keeps the button out of the part shared with the next object: for 0 to 1000 and a next
        // object from 800 to 1500 the overlap is 200, and the button ends 12 pixels left of
        // position 800.
        const int32_t overlap = std::min(o->ple_EndZeit, next->ple_EndZeit) - next->ple_StartZeit;
        dropRight = x(o->ple_EndZeit - overlap) - kHandleSize;
    }
    const LONG dropLeftLimit = h->Has(HANDLE_START_TRIM) ? h->rects[HANDLE_START_TRIM].right : left;
    // More than 20 pixels must be free between the trims. With both trim handles and no overlap
    // this takes an object at least 45 pixels wide.
    if (dropRight - dropLeftLimit > kDropDownWidth)
        h->rects[HANDLE_DROP_DOWN] = {dropRight - kDropDownWidth, bottom - kHandleSize, dropRight, bottom};
    PlaceTransitionIcons(h, o, left, top, right, bottom);
}

void DrawObjectDecorations(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& rect, PlayListEntry* o,
                           const TrackViewRect& strip)
{
    ObjectHandles h{};
    ComputeObjectHandles(&h, o, strip, track, p);
    TrackViewRect inStrip{}, content{};
    if (!GetObjectViewRect(&inStrip, strip, o, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_STRIP, 0) ||
        !GetObjectViewRect(&content, strip, nullptr, track, p, TV_LEVEL_CONTENT, TV_ORIGIN_STRIP, 0))
        return;
    // Absent handles must keep their -1; shifted, they would pass for real ones in Has().
    for (RECT& r : h.rects)
        if (r.left != -1)
            OffsetRect(&r, rect.tv_X - inStrip.tv_X, rect.tv_Top - inStrip.tv_Top);
    // The edges on the strip's scale, where the neighbours are drawn: a cut
    // end then lies just before the next object's start.
    const int32_t toRect = rect.tv_X - inStrip.tv_X;
    const int32_t leftX = PositionToRangeX(content, o->ple_StartZeit) + toRect,
                  rightX = PositionToRangeX(content, DrawnEnd(o)) + toRect;
    const int32_t top = rect.tv_Top, bottom = rect.tv_Top + rect.tv_Height;
    const RECT band{leftX, bottom - kObjectCaptionHeight, rightX, bottom};
    if ((ObjectMediaFlags(o) & MF_VIDEO) && track->si_TrackNumber == 0)
        DrawSprocketBand(dc, band, o);
    else
        DrawSolidRect(dc, band, GetObjectCaptionBandColor(o));
    DrawObjectFrame(dc, o, leftX, rightX, top, bottom, GetObjectFrameColor(o),
                    BlendColor(GetObjectFillColor(o), RGB(0, 0, 0), 50));
    // Band and frame are already painted here, so a narrow object still shows its extent, but no
    // handles or caption.
    if (rightX - leftX < kTrimHandlesFrom)
        return;
    TrackViewRect body{};
    GetObjectViewRect(&body, strip, o, track, p, TV_LEVEL_BODY, TV_ORIGIN_STRIP, 0);
    body.tv_X += rect.tv_X - inStrip.tv_X;
    body.tv_Top += rect.tv_Top - inStrip.tv_Top;
    // Handles and body are now in the DC's coordinates while the strip is not, so the vertical
    // shift goes along for the volume line.
    DrawObjectHandles(dc, p, track, strip, h, o, body, rect.tv_Top - inStrip.tv_Top);
    DrawObjectCaption(dc, p, track, rect, o, &h);
    // Records the selection state these decorations were just drawn with.
    if (IsObjectSelected(o))
        o->ple_Flags |= PLE_SELECTED2;
    else
        o->ple_Flags &= ~PLE_SELECTED2;
}

EffectIconPictures& GetEffectIconPictures()
{
    // One table for the whole program, created on the first call with null entries. It is returned
    // by reference so that callers can fill it, and it does not delete the pictures it points to.
    static EffectIconPictures pictures;
    return pictures;
}

void DrawFadeLines(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& rect, PlayListEntry* o,
                   const TrackViewRect& strip, bool onlyFadeOut)
{
    if (!(track->si_Flags & kTrackShowsFades) || (ObjectMediaFlags(o) & MF_EFFECT))
        return;
    // Not clamped: the DC clips what the strip's range cuts off, which
    // leaves the visible part of each line where it was.
    const auto x = [&](int32_t position) { return SampleToRangeX(rect, position); };
    // Hidden handles hide an object's own fades, not a crossfade: without
    // its lines the next object seems to cover the end of this one.
    const bool ownFades = !AreObjectHandlesHidden();
    const int32_t fadeIn = ownFades || (o->ple_Flags & PLE_CROSSFADE_PREV) ? GetFadeInLength(o) : 0;
    const int32_t fadeOut = ownFades || (o->ple_Flags & PLE_CROSSFADE_NEXT) ? GetFadeOutLength(o) : 0;
    int32_t top = rect.tv_Top;
    TrackViewRect inStrip{};
    // The difference between volume line and object top is measured in the strip and then applied
    // to rect, which may lie in another DC.
    if ((track->si_Flags & kTrackHeightFollowsVolume) &&
        GetObjectViewRect(&inStrip, strip, o, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_STRIP, 0))
        top = rect.tv_Top + GetVolumeLineY(strip, o, track, p) - inStrip.tv_Top;
    // The lines end one pixel above the caption band.
    const int32_t bottom = ValueToY(rect, kLowestValue) - kObjectCaptionHeight - 1;
    const int32_t start = o->ple_StartZeit, end = o->ple_TempEndZeit;
    CPen pen(PS_SOLID, 1, GetObjectVolumeLineColor(o));
    CPen* old = dc->SelectObject(&pen);
    // A fade shorter than one pixel at this zoom is skipped, as it would come out as a vertical
    // stroke.
    if (fadeOut && x(end - fadeOut) != x(end))
        DrawLine(dc, x(end), bottom, x(end - fadeOut), top);
    if (fadeIn && !onlyFadeOut && x(start) != x(start + fadeIn))
        DrawLine(dc, x(start), bottom, x(start + fadeIn), top);
    dc->SelectObject(old);
    PlayListEntry* previous = GetPrevTrackObject(o);
    // Draws the earlier object's fade-out on this object's scale. With onlyFadeOut set the inner
    // call cannot go further back, so the recursion ends after one step.
    if (!onlyFadeOut && (o->ple_Flags & PLE_CROSSFADE_PREV) && previous && previous->ple_TempEndZeit > start)
        DrawFadeLines(dc, p, track, rect, previous, strip, true);
}
