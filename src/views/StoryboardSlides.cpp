/*
 * Draws storyboard slides with their texts and buttons, and lights the button under the mouse. A
 * mouse move finds the slide and part below it, compares that part with the one stored in the
 * object, and redraws only on a change. A redraw paints the part into the track's off-screen DC,
 * copies the strip to the view and puts the play cursor line back on top. The stored part is the
 * only memory of what is lit, so it must change together with the drawing.
 */
#include "views/StoryboardSlides.h"

#include "views/ArrangementRedraw.h"
#include "views/Captions.h"
#include "views/DrawingContexts.h"
#include "views/DrawingDriver.h"
#include "views/ObjectColours.h"
#include "views/TrackAtPoint.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"

#include "core/Logger.h"
#include "core/Messages.h"
#include "gui/dialogs/MenuToolTip.h"
#include "listeners/MixerServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "pictures/DIB.h"
#include "shell/CommonSkin.h"

#include <iterator>

namespace {

// Object rectangles of the slide layout (GetObjectViewRect).
constexpr uint32_t kSlideRectFlags = VIEW_RECT_UNCLIPPED;
// The common skin font of the slide's name and duration.
constexpr int kSlideFont = 4;
// The tooltip sits this far above the part.
constexpr int kToolTipLift = 11;

constexpr UINT kEffectsText = 207;
constexpr UINT kVolumeText = 206;
constexpr UINT kRotateText = 205;
constexpr UINT kTitleText = 204;
constexpr UINT kFitLengthText = 208;

// An object without a source counts as neither picture nor video.
bool IsPictureSource(const PlayListEntry* o) { return o->ple_SI && (o->ple_SI->si_MediaFlags & MF_PICTURE); }
bool IsVideoSource(const PlayListEntry* o) { return o->ple_SI && (o->ple_SI->si_MediaFlags & MF_VIDEO); }

// Half of the spacing lies left of each slide, so drawing and part rectangles both start this far
// inside the slot.
int32_t HalfSpacing() { return GetStoryboardSlideSpacing() / 2; }

// A part's place on the slide at the rectangle.
RECT OnSlide(RECT part, const TrackViewRect& rect)
{
    // The part is a copy, so the skin's own rectangle stays relative to the slide picture.
    OffsetRect(&part, rect.tv_X + HalfSpacing(), rect.tv_Top);
    return part;
}

// The project's tooltip control; the view stores it as this interface.
IZQMenuToolTip* ToolTipOf(ProjektInfo* p) { return p ? static_cast<IZQMenuToolTip*>(p->pi_ToolTip) : nullptr; }

bool Contains(const TrackViewRect& r, int x, int y)
{
    // Right and bottom edges are outside: with x 100 and width 50 the pixels 100 to 149 belong to
    // the rectangle, so slides side by side share none.
    return x >= r.tv_X && x < r.tv_X + r.tv_Width && y >= r.tv_Top && y < r.tv_Top + r.tv_Height;
}

// The handles of the object's slide on the strip; false when it has no
// place there.
bool SlideHandles(ObjectHandles* handles, TrackViewRect* rect, ProjektInfo* p, SampleInfo* track, PlayListEntry* o,
                  const TrackViewRect& strip)
{
    // The handles are left untouched when this fails, so the caller must not read them then.
    if (!GetObjectViewRect(rect, strip, o, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_STRIP, kSlideRectFlags))
        return false;
    ComputeObjectHandles(handles, o, strip, track, p);
    return true;
}

} // namespace

// A null result means the part has no tooltip, as for SLIDE_PART_ROTATE, which falls to the
// default. The object must not be null for the audio and time parts, which look at its source.
const char* SlidePartText(int32_t part, const PlayListEntry* o)
{
    switch (part) {
    case SLIDE_PART_EFFECTS: return LoadResString(kEffectsText);
    case SLIDE_PART_AUDIO: return LoadResString(IsVideoSource(o) ? kVolumeText : kRotateText);
    case SLIDE_PART_TITLE: return LoadResString(kTitleText);
    case SLIDE_PART_TIME: return IsPictureSource(o) ? LoadResString(kFitLengthText) : nullptr;
    default: return nullptr;
    }
}

const CDIB* GetSlidePicture(PlayListEntry* o, const StoryboardSlideSkin& skin)
{
    // Besides choosing the picture, this copies the selection state into PLE_SELECTED2, so the
    // flag is brought up to date with each call.
    const bool selected = IsObjectSelected(o);
    if (selected)
        o->ple_Flags |= PLE_SELECTED2;
    else
        o->ple_Flags &= ~PLE_SELECTED2;
    // A skin without a picture for stills shows them as ordinary slides. The result can still be
    // null, and the callers test for that.
    if (IsPictureSource(o) && skin.still)
        return selected ? skin.stillSelected : skin.still;
    return selected ? skin.slideSelected : skin.slide;
}

const CDIB* GetSlideHoverPicture(const PlayListEntry* o, const StoryboardSlideSkin& skin)
{
    const bool selected = IsObjectSelected(o);
    // A missing selected variant falls back to the plain hover picture, so the part still lights
    // up on a selected slide.
    if (IsPictureSource(o) && skin.stillMouse)
        return selected && skin.stillSelectedMouse ? skin.stillSelectedMouse : skin.stillMouse;
    return selected && skin.slideSelectedMouse ? skin.slideSelectedMouse : skin.slideMouse;
}

void DrawSlide(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& rect, PlayListEntry* o)
{
    if (!dc || !o)
        return;
    if (const CDIB* picture = GetSlidePicture(o, GetStoryboardSkin()))
        picture->DrawTransparent(dc->GetSafeHdc(), rect.tv_X + HalfSpacing(), rect.tv_Top, 0, 0, -1, -1,
                                 kSlideKeyColour);
    // Drawn after the picture, which would otherwise cover the text.
    DrawObjectCaption(dc, p, track, rect, o, nullptr);
}

void SetSlidePartHandles(ObjectHandles* handles, const TrackViewRect& objectRect)
{
    if (!handles)
        return;
    const StoryboardSlideSkin& skin = GetStoryboardSkin();
    // Parts the skin lacks keep whatever rectangle the handles held, so the handles should start
    // out zeroed: PtInRect finds no point in an empty rectangle.
    for (int32_t part = SLIDE_PART_EFFECTS; part <= SLIDE_PART_TIME; ++part) {
        RECT r{};
        if (GetSBRectFromMouseOver(part, skin, &r))
            handles->rects[kSlidePartHandles[part]] = OnSlide(r, objectRect);
    }
}

// The point must have the same origin as the handles. Where parts overlap, the first in the list
// wins.
int32_t HitTestSlidePart(const ObjectHandles& handles, int x, int y)
{
    const POINT point{x, y};
    // Part 4's rectangle comes after part 5's among the handles.
    for (int32_t part : {SLIDE_PART_EFFECTS, SLIDE_PART_AUDIO, SLIDE_PART_ROTATE, SLIDE_PART_TITLE, SLIDE_PART_TIME})
        if (PtInRect(&handles.rects[kSlidePartHandles[part]], point))
            return part;
    return SLIDE_PART_NONE;
}

bool GetSBRectFromMouseOver(int32_t part, const StoryboardSlideSkin& skin, RECT* rect)
{
    const RECT* found = nullptr;
    switch (part) {
    case SLIDE_PART_NONE: return false;
    case SLIDE_PART_EFFECTS: found = &skin.effectsButton; break;
    case SLIDE_PART_AUDIO: found = &skin.audioButton; break;
    case SLIDE_PART_ROTATE: found = &skin.rotateButton; break;
    case SLIDE_PART_TITLE: found = &skin.titleButton; break;
    case SLIDE_PART_TIME: found = &skin.time; break;
    default:
        TracePrintf("%s(%ld) GetSBRectFromMouseOver: mouse over not recognised\n", kDrawTraceSource, 5376L);
        return false;
    }
    if (rect)
        *rect = *found;
    // A left edge of -1 marks a part the skin doesn't have. The rectangle is filled in even then,
    // so callers go by the return value; a null rect just asks whether the part exists.
    return found->left != -1;
}

void DrawSlidePart(CDC* dc, PlayListEntry* o, const TrackViewRect& rect, int32_t part, bool highlighted)
{
    const StoryboardSlideSkin& skin = GetStoryboardSkin();
    RECT source{};
    // The time part reacts on pictures only, the same rule that UpdateStoryboardMouseOver applies.
    if (!dc || !o || (part == SLIDE_PART_TIME && !IsPictureSource(o)) || !GetSBRectFromMouseOver(part, skin, &source))
        return;
    // One rectangle serves twice, because the picture shows the whole slide with its parts in
    // place. A button at 10,5 to 30,25 is cut from there at 20 by 20 pixels and drawn 10 right of
    // and 5 below the slide's corner.
    const RECT place = OnSlide(source, rect);
    const CDIB* picture = highlighted ? GetSlideHoverPicture(o, skin) : GetSlidePicture(o, skin);
    // The time part has no picture of its own to draw; DrawSlideHover writes the duration again
    // instead.
    if (picture && part != SLIDE_PART_TIME)
        picture->DrawTransparent(dc->GetSafeHdc(), place.left, place.top, source.left, source.top,
                                 source.right - source.left, source.bottom - source.top, kSlideKeyColour);
    // The tooltip comes from the mixer's project, since no project is passed in here.
    IZQMenuToolTip* tip = ToolTipOf(GetMixerServices().GetMixerProject());
    const char* text = SlidePartText(part, o);
    if (!tip || !highlighted || !text)
        return;
    RECT frame{};
    GetStoryboardSlideFrameRect(&frame);
    RECT at = place;
    OffsetRect(&at, frame.left, frame.top - kToolTipLift);
    tip->ShowToolText(text, 0, at);
}

namespace {

// The skin's colour of slide texts, which stand on the slide's name band;
// the timeline's caption colour when the skin has none.
COLORREF SlideTextColour(const PlayListEntry* o)
{
    const COLORREF colour = GetObjectTextColor(o);
    return colour == SKIN_COLOR_NONE ? GetObjectCaptionTextColor(o) : colour;
}

// A line centred in the skin's slide font.
void DrawSlideText(CDC* dc, RECT area, const char* text, COLORREF colour)
{
    CFont font;
    const LOGFONT* look = GetCommonSkinFont(kSlideFont);
    // Without a skin font, or if creating it fails, old stays null and the text uses the font
    // already in the DC.
    CFont* old = look && font.CreateFontIndirect(look) ? dc->SelectObject(&font) : nullptr;
    const int mode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(colour);
    // DT_VCENTER works only together with DT_SINGLELINE. The area is a copy, so the caller's
    // rectangle keeps its values.
    dc->DrawText(text, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(mode);
    // The old font must be back before the local CFont is destroyed, as a GDI font should not be
    // deleted while it is selected.
    if (old)
        dc->SelectObject(old);
}

} // namespace

void DrawSlideDuration(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& rect, PlayListEntry* o,
                       COLORREF colour)
{
    RECT time{};
    // Draws nothing outside storyboard mode or when the skin has no place for the time.
    if (!dc || !p || !o || !IsObjectInStoryboardMode(track, p) || !GetStoryboardTimeRect(&time) || time.left == -1)
        return;
    char text[64] = {};
    // This is the object's full length from start to end, not the slide's range shortened by
    // crossfades.
    FormatPositionByUnit(p, o->ple_EndZeit - o->ple_StartZeit, text, 0, false);
    DrawSlideText(dc, OnSlide(time, rect), text, colour);
}

void DrawSlideCaption(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& rect, PlayListEntry* o)
{
    RECT band{};
    if (!dc || !p || !o)
        return;
    const COLORREF colour = SlideTextColour(o);
    // The name and the duration don't depend on each other: a skin without a text band still gets
    // the duration. The caption string lives until the call has returned.
    if (GetStoryboardTextRect(&band) && band.left != -1)
        DrawSlideText(dc, OnSlide(band, rect), BuildObjectCaption(p, o).c_str(), colour);
    DrawSlideDuration(dc, p, track, rect, o, colour);
}

void DrawSlideHover(ProjektInfo* p, SampleInfo* track, const TrackViewRect& strip, PlayListEntry* o, int32_t part,
                    bool highlighted)
{
    if (!p || !track || !o)
        return;
    // From here on every path has to reach ReleaseViewDC, so a failed PrepareTrackDC skips only
    // the drawing.
    CDC* viewDC = GetViewDC(p, strip.tv_ViewIndex);
    if (!viewDC)
        return;
    CBitmap* copy = nullptr;
    HGDIOBJ old = nullptr;
    if (PrepareTrackDC(p, track, strip, DRAW_MODE_NORMAL, viewDC, &copy, &old, TrackDCKind::CacheCopy, 0)) {
        TrackViewRect rect{};
        // If the object has no slide on the strip, the strip is still copied to the view, just
        // without a part painted on it.
        if (IsObjectInStoryboardMode(track, p) &&
            GetObjectViewRect(&rect, strip, o, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_STRIP, kSlideRectFlags)) {
            DrawSlidePart(TrackDC(track), o, rect, part, highlighted);
            // DrawSlidePart paints nothing for the time part, so its text is written here.
            if (part == SLIDE_PART_TIME)
                DrawSlideDuration(TrackDC(track), p, track, rect, o, SlideTextColour(o));
        }
        // The copy has to come before ReleaseTrackDC, which takes back the bitmap the strip was
        // drawn in.
        BlitRect(viewDC, TrackDC(track), strip);
        ReleaseTrackDC(track, &copy, old, false);
        // The blit has just covered the play cursor line in the view, so the line is drawn again
        // last.
        DrawPositionLine(viewDC, p, track, strip, GetViewServices().GetPlayCursorPos(p), false, GetCursorColor());
    }
    ReleaseViewDC(p, strip.tv_ViewIndex, viewDC);
}

void ClearStoryboardMouseOver(ProjektInfo* p)
{
    if (!p)
        return;
    // This decides only whether to redraw. The stored parts are cleared in any case, so none is
    // left over when the project returns to the slide layout.
    const bool drawn = p->pi_Kind == PROJEKT_KIND_VIP && IsProjectInSlideLayout(p);
    for (SampleInfo* track : ListWalk<SampleInfo>(&p->pi_SampleInfoList))
        for (PlayListEntry* o : ListWalk<PlayListEntry>(&track->si_PlayListEntryList)) {
            if (o->ple_MouseOverPart == SLIDE_PART_NONE)
                continue;
            // Uses the stored part to repaint it unlit, so it must run before the reset below.
            if (drawn)
                DrawSlideHover(p, track, track->si_Views[ActiveViewSlot(p)], o, o->ple_MouseOverPart, false);
            o->ple_MouseOverPart = SLIDE_PART_NONE;
        }
}

// Returns true only when this call lights a new part. Resting on a part that is already lit gives
// false.
bool UpdateStoryboardMouseOver(ProjektInfo* p, int x, int y)
{
    if (!p || p->pi_Kind != PROJEKT_KIND_VIP || !IsProjectInSlideLayout(p))
        return false;
    SampleInfo* first = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    if (!first)
        return false;
    SampleInfo* under = nullptr;
    FindTrackAtPoint(p, -1, x, y, &under, nullptr);
    const bool onFirst = under == first;
    const TrackViewRect& strip = first->si_Views[ActiveViewSlot(p)];
    IZQMenuToolTip* tip = ToolTipOf(p);
    bool lit = false;
    // The loop has no early exit: the slide the mouse has left must be found and unlit as well as
    // the one it entered.
    for (auto* o = LastEntry<PlayListEntry>(&first->si_PlayListEntryList); o; o = PrevEntry(o)) {
        if (IsTransitionObject(o))
            continue;
        ObjectHandles handles{};
        TrackViewRect rect{};
        if (!SlideHandles(&handles, &rect, p, first, o, strip))
            continue;
        // Rectangles and handles are relative to the strip, so the point is moved to the same
        // origin before both tests.
        const int sx = x - strip.tv_X, sy = y - strip.tv_Top;
        if (onFirst && Contains(rect, sx, sy)) {
            int32_t part = HitTestSlidePart(handles, sx, sy);
            if (part == SLIDE_PART_TIME && !IsPictureSource(o))
                part = SLIDE_PART_NONE;
            // No change means no redraw; only the tooltip is told about the mouse. This also
            // covers a point on the slide but off its parts.
            if (part == o->ple_MouseOverPart) {
                if (tip)
                    tip->TrackMouse();
                continue;
            }
            // The old part goes dark before the new one lights up. Moving from the effects button
            // to the title thus redraws twice and returns true.
            if (o->ple_MouseOverPart != SLIDE_PART_NONE) {
                DrawSlideHover(p, first, strip, o, o->ple_MouseOverPart, false);
                if (tip)
                    tip->Deactivate();
            }
            if (part != SLIDE_PART_NONE) {
                // DrawSlidePart hands the tooltip its text during this call, ahead of Activate.
                DrawSlideHover(p, first, strip, o, part, true);
                if (tip)
                    tip->Activate();
                lit = true;
            }
            o->ple_MouseOverPart = part;
        } else if (o->ple_MouseOverPart != SLIDE_PART_NONE) {
            // The mouse is no longer on this slide or this track, so its lit part is repainted
            // plain and forgotten.
            DrawSlideHover(p, first, strip, o, o->ple_MouseOverPart, false);
            o->ple_MouseOverPart = SLIDE_PART_NONE;
        }
    }
    return lit;
}
