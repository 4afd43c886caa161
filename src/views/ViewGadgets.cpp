/*
 * Draws the scroll gadgets of the views and converts between a strip's visible range and the thumb
 * that stands for it. ComputeScrollThumb is the centre: it refreshes the gadget's range and places
 * the thumb, and the drawing of skinned gadgets, the dragging and the storyboard scrolling build
 * on its result. ThumbRectToRange goes the other way and writes the new range to the strip. In the
 * slide layout the range is measured in view x instead of samples, and tv_HeaderWidth holds the
 * part of the left margin that is in view. Wave projects get a plain gadget with thumb arithmetic
 * of its own.
 */
#include "views/ViewGadgets.h"

#include "views/DrawingContexts.h"
#include "views/RedrawMarks.h"
#include "views/ShapeDrawing.h"
#include "views/SkinPieces.h"
#include "views/StripRanges.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewButtons.h"
#include "views/ViewModes.h"

#include "core/Logger.h"
#include "core/Rounding.h"
#include "listeners/ViewServices.h"
#include "pictures/DIB.h"
#include "platform/mfc/Wnd.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kRangeOfAnEmptyProject = 16000;
constexpr int kSkinnedMinimumThumb = 20;
constexpr int kPlainMinimumThumb = 10;
constexpr int kBarEnd = 4, kThumbEnd = 6;
constexpr COLORREF kHighlightFrame = 0x0080FF;

// Halves go upwards for negative values too: 2.5 gives 3 and -2.5 gives -2.
int32_t RoundHalfUp(double value) { return static_cast<int32_t>(std::floor(value + 0.5)); }

// An empty project still gets a positive length, which the thumb arithmetic divides by.
int32_t ProjectLength(const ProjektInfo* p) { return p->pi_Size > 0 ? p->pi_Size : kRangeOfAnEmptyProject; }

int32_t RangeLength(const ViewGadget& g) { return g.vg_Rect.tv_LastPos - g.vg_Rect.tv_FirstPos; }

// Left, middle and right of a picture into the target's width: the ends
// copied, the middle stretched.
void DrawThreeSlices(CDC* dc, const CDIB& picture, int end, int x, int y, int width, int height)
{
    const HDC hdc = dc->GetSafeHdc();
    const int sourceWidth = picture.GetWidth(), sourceHeight = picture.GetHeight();
    picture.StretchDraw(hdc, x, y, end, height, 0, 0, end, sourceHeight);
    // With a width of 100 and ends of 4 the middle fills 92 pixels from x + 4. The ends keep their
    // width but are stretched in height like the middle.
    picture.StretchDraw(hdc, x + end, y, width - 2 * end, height, end, 0, sourceWidth - 2 * end, sourceHeight);
    picture.StretchDraw(hdc, x + width - end, y, end, height, sourceWidth - end, 0, end, sourceHeight);
}

// Bar and thumb are put together in a bitmap and reach the screen in one copy, so the bar is never
// seen without its thumb. If the bitmap cannot be made, nothing is drawn.
void DrawSkinnedGadget(CDC* dc, ProjektInfo* p, const TrackViewRect& strip, ViewGadget* gadget)
{
    const ScrollBarSkin& skin = GetScrollBarSkin();
    const TrackViewRect& g = gadget->vg_Rect;
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(dc) || !bitmap.CreateCompatibleBitmap(dc, g.tv_Width, g.tv_Height))
        return;
    CBitmap* old = memory.SelectObject(&bitmap);
    const int mode = memory.SetStretchBltMode(HALFTONE);
    DrawThreeSlices(&memory, *skin.bar, kBarEnd, 0, 0, g.tv_Width, g.tv_Height);
    RECT thumb{};
    GetScrollThumbRect(&thumb, strip, p, gadget);
    // The thumb comes in view coordinates, while the bitmap's origin is the gadget's top left
    // corner.
    OffsetRect(&thumb, -g.tv_X, -g.tv_Top);
    DrawThreeSlices(&memory, *skin.thumb, kThumbEnd, thumb.left, thumb.top, thumb.right - thumb.left,
                    thumb.bottom - thumb.top);
    memory.SetStretchBltMode(mode);
    dc->BitBlt(g.tv_X, g.tv_Top, g.tv_Width, g.tv_Height, &memory, 0, 0, SRCCOPY);
    // The bitmap is declared after the memory DC and so destroyed before it; it must be deselected
    // first.
    memory.SelectObject(old);
    // Drawn straight to the DC after the copy, which would otherwise cover it.
    if (gadget->vg_Flags & VIEW_GADGET_HIGHLIGHT) {
        CBrush brush;
        brush.CreateSolidBrush(kHighlightFrame);
        const RECT outline{g.tv_X, g.tv_Top, g.tv_X + g.tv_Width, g.tv_Top + g.tv_Height};
        dc->FrameRect(&outline, &brush);
    }
}

void DrawPlainGadget(CDC* dc, ProjektInfo* p, const TrackViewRect& strip, const TrackViewRect& g)
{
    const int x = g.tv_X, y = g.tv_Top, w = g.tv_Width, h = g.tv_Height;
    // The ground colour is read from the DC itself, so the pixel at 1, 1 must already show the
    // background.
    const COLORREF ground = dc->GetPixel(1, 1);
    CBrush brush;
    brush.CreateSolidBrush(ground);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // Rectangle leaves out its right and bottom edges, so its last column is x + w + 3 and its
    // last row y + h + 2, just where the lines below run.
    dc->Rectangle(x - 2, y - 2, x + w + 4, y + h + 3);
    dc->SelectObject(oldBrush);
    {
        CPen white(PS_SOLID, 1, RGB(255, 255, 255)), black(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* oldPen = dc->SelectObject(&white);
        dc->MoveTo(x + w + 3, y - 2);
        dc->LineTo(x + w + 3, y + h + 2);
        dc->LineTo(x - 2, y + h + 2);
        // Changing the pen keeps the current position, so the black half goes on from the bottom
        // left corner where the white one ended.
        dc->SelectObject(&black);
        dc->LineTo(x - 2, y - 2);
        dc->LineTo(x + w + 3, y - 2);
        dc->SelectObject(oldPen);
    }
    TrackViewRect range = g;
    range.tv_FirstPos = 0;
    range.tv_LastPos = ProjectLength(p);
    const int start = PositionToRangeX(range, strip.tv_FirstPos), end = PositionToRangeX(range, strip.tv_LastPos);
    // A thumb widened to the minimum loses that much travel, so that it still ends at the bar's
    // end. With w 200 and a true width of 4, 194 pixels remain; a start at 98 percent gives 190,
    // and 190 + 10 is 200.
    const int available = w - std::max(0, kPlainMinimumThumb - (end - start));
    int thumbX = x;
    if (strip.tv_FirstPos > range.tv_LastPos)
        thumbX = x + available;
    else if (strip.tv_FirstPos > range.tv_FirstPos)
        thumbX = x + RoundHalfUp(static_cast<double>(strip.tv_FirstPos - range.tv_FirstPos) * available /
                                 (range.tv_LastPos - range.tv_FirstPos));
    // An empty project shows the frame without a thumb.
    if (p->pi_Size <= 0)
        return;
    // Zeroed fields mean no pictures, no caption and the off state, so DrawViewButton paints its
    // plain raised body.
    ViewButton thumb{};
    thumb.vb_X = thumbX;
    thumb.vb_Width = std::max(kPlainMinimumThumb, end - start);
    thumb.vb_Y = y;
    thumb.vb_Height = h;
    thumb.vb_FillOn = thumb.vb_FillOff = ground;
    DrawViewButton(p, dc, &thumb);
}

} // namespace

bool SetGadgetRange(ViewGadget* gadget, ProjektInfo* p)
{
    if (!gadget || !p)
        return false;
    TrackViewRect& r = gadget->vg_Rect;
    if (IsProjectInSlideLayout(p)) {
        // With a margin of 20 and a content width of 1000 the range is -20 to 980, so the bar can
        // also reach the empty space before the first slide.
        r.tv_FirstPos = -GetStoryboardScrollMargin();
        r.tv_LastPos = r.tv_FirstPos + GetStoryboardContentWidth(p);
    } else {
        r.tv_FirstPos = 0;
        r.tv_LastPos = ProjectLength(p);
    }
    return true;
}

// Gives the thumb's rectangle in view coordinates and, in tv_FirstPos and tv_LastPos, the range it
// stands for. As a side effect it updates the gadget's own range, which callers then read.
bool ComputeScrollThumb(TrackViewRect* thumb, ViewGadget* gadget, const TrackViewRect& strip, ProjektInfo* p,
                        uint32_t flags)
{
    if (!thumb || !p)
        return false;
    if (!gadget)
        gadget = ScrollGadgetOf(p, std::clamp(strip.tv_ViewIndex, 0, 2));
    SetGadgetRange(gadget, p);
    const TrackViewRect& g = gadget->vg_Rect;
    *thumb = TrackViewRect{};
    thumb->tv_Level = 5;
    thumb->tv_Origin = TV_ORIGIN_VIEW;
    thumb->tv_FirstPos = strip.tv_FirstPos;
    thumb->tv_LastPos = strip.tv_LastPos;
    if (IsProjectInSlideLayout(p)) {
        // Content narrower than the strip is wholly visible, so the thumb fills the bar.
        if (GetStoryboardContentWidth(p) < strip.tv_Width) {
            thumb->tv_FirstPos = g.tv_FirstPos;
            thumb->tv_LastPos = g.tv_LastPos;
        } else {
            // Taking off tv_HeaderWidth brings back the start in the margin that ThumbRectToRange
            // and SetStoryboardVisibleStart store there, since tv_FirstPos itself cannot go below
            // 0.
            thumb->tv_FirstPos = SampleToViewX(strip.tv_FirstPos, p) - strip.tv_HeaderWidth;
            thumb->tv_LastPos = SampleToViewX(strip.tv_LastPos, p);
        }
    }
    thumb->tv_X = PositionToRangeX(g, thumb->tv_FirstPos);
    thumb->tv_Width = PositionToRangeX(g, thumb->tv_LastPos) - thumb->tv_X;
    thumb->tv_Top = g.tv_Top;
    thumb->tv_Height = g.tv_Height;
    if (thumb->tv_Width >= kSkinnedMinimumThumb || (flags & THUMB_NO_MINIMUM_WIDTH))
        return true;
    thumb->tv_Width = kSkinnedMinimumThumb;
    // A widened thumb is placed by the share of the scrollable rest, not of the whole range. With
    // a bar of 220, a range of 100000 and 1000 visible, a start of 49500 gives 49500 * 200 /
    // 99000, or 100 pixels. The divisor is 0 when the whole range is visible.
    const int64_t divisor = int64_t{RangeLength(*gadget)} - (thumb->tv_LastPos - thumb->tv_FirstPos);
    thumb->tv_X = divisor == 0 ? g.tv_X
                               : g.tv_X + RoundToLong(static_cast<double>(thumb->tv_FirstPos - g.tv_FirstPos) *
                                                          (g.tv_Width - kSkinnedMinimumThumb) / divisor,
                                                      ROUND_NEAREST);
    return true;
}

bool GetScrollThumbRect(RECT* rect, const TrackViewRect& strip, ProjektInfo* p, ViewGadget* gadget)
{
    TrackViewRect thumb{};
    if (!rect || !ComputeScrollThumb(&thumb, gadget, strip, p, 0))
        return false;
    *rect = RECT{thumb.tv_X, thumb.tv_Top, thumb.tv_X + thumb.tv_Width, thumb.tv_Top + thumb.tv_Height};
    return true;
}

// The reverse of ComputeScrollThumb. The visible length is taken from the strip and not from the
// rectangle's width, so a thumb widened to the minimum does not lengthen the view.
bool ThumbRectToRange(TrackViewRect* strip, const RECT& rect, ProjektInfo* p, ViewGadget* gadget)
{
    TrackViewRect thumb{};
    if (!strip || !gadget || !ComputeScrollThumb(&thumb, gadget, *strip, p, 0))
        return false;
    const TrackViewRect& g = gadget->vg_Rect;
    // A thumb as wide as the bar has no travel, and the division below would be by 0.
    if (g.tv_Width == rect.right - rect.left)
        return false;
    const int32_t length = thumb.tv_LastPos - thumb.tv_FirstPos;
    // In the example of ComputeScrollThumb, a left edge 100 pixels into the bar gives 99000 * 100
    // / 200, which is 49500 again.
    int32_t start = g.tv_FirstPos + RoundToLong(static_cast<double>(RangeLength(*gadget) - length) *
                                                    (rect.left - g.tv_X) / (g.tv_Width + rect.left - rect.right),
                                                ROUND_NEAREST);
    int32_t end = start + length;
    if (IsProjectInSlideLayout(p)) {
        // A start of -15 is kept as a header width of 15 and a start at x 0.
        strip->tv_HeaderWidth = start < 0 ? -start : 0;
        start = std::max(0, ViewXToSample(start + strip->tv_HeaderWidth, p));
        end = std::max(0, ViewXToSample(end, p));
    }
    strip->tv_FirstPos = start;
    strip->tv_LastPos = end;
    return true;
}

void MoveScrollThumbBy(int dx, ProjektInfo* p, int32_t gadgetIndex, TrackViewRect* strip)
{
    if (!p || !strip || gadgetIndex < 0 || gadgetIndex >= VIEW_GADGET_COUNT)
        return;
    ViewGadget* gadget = &p->pi_Gadgets[gadgetIndex];
    RECT thumb{};
    if (!GetScrollThumbRect(&thumb, *strip, p, gadget))
        return;
    const TrackViewRect& g = gadget->vg_Rect;
    const int gadgetRight = g.tv_X + g.tv_Width, width = thumb.right - thumb.left;
    RECT moved = thumb;
    // Left is limited first and right follows by the same distance, which keeps the width. On a
    // bar from 0 to 200 a thumb at 150 to 180 moved by 50 would reach 230 and is set to 170 to
    // 200.
    moved.left = std::max<LONG>(thumb.left + dx, g.tv_X);
    moved.right = thumb.right + (moved.left - thumb.left);
    if (moved.right > gadgetRight) {
        moved.left = std::max(gadgetRight - width, g.tv_X);
        moved.right = gadgetRight;
    }
    ThumbRectToRange(strip, moved, p, gadget);
    // The project grows when the strip now ends behind it.
    p->pi_Size = std::max(p->pi_Size, strip->tv_LastPos);
}

// The thumb and the gadget's range must be fresh from ComputeScrollThumb, because the limits come
// from them. With a range of -20 to 980 and a length of 300, an x of 800 would end at 1100 and
// becomes 680 to 980.
void SetStoryboardVisibleStart(int32_t x, const TrackViewRect& thumb, ViewGadget* gadget, TrackViewRect* strip,
                               ProjektInfo* p)
{
    if (!gadget || !strip || !p)
        return;
    const int32_t margin = GetStoryboardScrollMargin(), length = thumb.tv_LastPos - thumb.tv_FirstPos;
    int32_t start = std::max(x, -margin), end = start + length;
    if (end > gadget->vg_Rect.tv_LastPos) {
        end = gadget->vg_Rect.tv_LastPos;
        start = std::max(-margin, end - length);
    }
    strip->tv_HeaderWidth = start < 0 ? -start : 0;
    // As a dragged thumb: a start in the margin shows the first slide.
    strip->tv_FirstPos = std::max(0, ViewXToSample(start, p));
    strip->tv_LastPos = std::max(0, ViewXToSample(end, p));
    p->pi_Size = std::max(p->pi_Size, strip->tv_LastPos);
}

void ScrollStoryboardToPosition(int32_t position, ProjektInfo* p, int32_t gadgetIndex, TrackViewRect* strip,
                                int alignment)
{
    if (!p || !strip || gadgetIndex < 0 || gadgetIndex >= VIEW_GADGET_COUNT)
        return;
    ViewGadget* gadget = &p->pi_Gadgets[gadgetIndex];
    TrackViewRect thumb{};
    ComputeScrollThumb(&thumb, gadget, *strip, p, 0);
    const int32_t x = SampleToViewX(position, p), length = thumb.tv_LastPos - thumb.tv_FirstPos;
    // Alignment 0 puts the position at the left edge, 1 in the middle and 2 at the right; other
    // values keep the present start.
    int32_t start = x;
    if (alignment == 1)
        start = x - length / 2;
    else if (alignment == 2)
        start = x - length;
    else if (alignment != 0)
        start = thumb.tv_FirstPos;
    SetStoryboardVisibleStart(start, thumb, gadget, strip, p);
}

void ScrollStoryboardByPercent(int32_t percent, ProjektInfo* p, int32_t gadgetIndex, TrackViewRect* strip)
{
    if (!p || !strip || gadgetIndex < 0 || gadgetIndex >= VIEW_GADGET_COUNT)
        return;
    ViewGadget* gadget = &p->pi_Gadgets[gadgetIndex];
    TrackViewRect thumb{};
    ComputeScrollThumb(&thumb, gadget, *strip, p, 0);
    const double length = thumb.tv_LastPos - thumb.tv_FirstPos;
    // The percentage is of the visible length: 50 with a length of 300 moves by 150, and a
    // negative value scrolls back.
    SetStoryboardVisibleStart(static_cast<int32_t>(thumb.tv_FirstPos + percent * 0.01 * length), thumb, gadget, strip,
                              p);
}

int32_t GetStoryboardLeftIndent(const TrackViewRect& strip, ProjektInfo* p)
{
    if (!p || !IsProjectInSlideLayout(p) || strip.tv_FirstPos != 0)
        return 0;
    ViewGadget* gadget = ScrollGadgetOf(p, p->pi_ActiveView > 0 ? std::min(p->pi_ActiveView, 2) : 0);
    TrackViewRect thumb{};
    // The true width is asked for, because widening to the minimum would also shift the thumb's x,
    // which the indent is worked out from.
    ComputeScrollThumb(&thumb, gadget, strip, p, THUMB_NO_MINIMUM_WIDTH);
    // With a margin of 20 and the thumb 5 pixels into the bar, an indent of 15 is left.
    return std::max(0, GetStoryboardScrollMargin() + (gadget->vg_Rect.tv_X - thumb.tv_X));
}

// With notifyOnly nothing is painted, but the view window still gets its message. SendMessage
// returns only after the window has handled it, so its handler runs inside this call.
void DrawGadget(CDC* dc, ProjektInfo* p, SampleInfo*, const TrackViewRect& strip, ViewGadget* gadget, bool notifyOnly)
{
    if (!p) {
        TracePrintf("Kein pi in DrawGadget\n");
        return;
    }
    if (!dc || !gadget || gadget->vg_Rect.tv_Width < 3 || gadget->vg_Rect.tv_Height < 3)
        return;
    if (!notifyOnly) {
        if (p->pi_Kind == PROJEKT_KIND_WAVE) {
            DrawPlainGadget(dc, p, strip, gadget->vg_Rect);
        } else {
            const ScrollBarSkin& skin = GetScrollBarSkin();
            // Without both pictures the call ends here, before the message.
            if (!skin.bar || !skin.thumb)
                return;
            // The storyboard's thumb stands for the strips as laid out now.
            if (IsProjectInSlideLayout(p))
                GetViewServices().UpdateTrackLayoutHeights(p, 0);
            DrawSkinnedGadget(dc, p, strip, gadget);
        }
    }
    if (p->pi_View)
        ::SendMessage(static_cast<CWnd*>(p->pi_View)->GetSafeHwnd(), WM_VIEW_GADGET_DRAWN, reinterpret_cast<WPARAM>(p),
                      0);
}

// The result 1 says only that the view had a DC, not that something was painted.
int DrawViewScrollGadget(ProjektInfo* p, SampleInfo* track, const TrackViewRect& strip, ViewGadget* gadget,
                         bool notifyOnly)
{
    CDC* dc = GetViewDC(p, strip.tv_ViewIndex);
    if (!dc)
        return 0;
    DrawGadget(dc, p, track, strip, gadget, notifyOnly);
    ReleaseViewDC(p, strip.tv_ViewIndex, dc);
    return 1;
}

void DrawViewGadgets(ProjektInfo* p, CDC* dc, int32_t view)
{
    if (!p || !dc || view < 0 || view > 2)
        return;
    SampleInfo* first = FirstVisibleTrack(p, view);
    if (!first)
        return;
    // The first visible track's strip supplies the range for both gadgets; the scroll gadget is
    // painted, the view's own gadget only reported.
    DrawGadget(dc, p, first, first->si_Views[view], ScrollGadgetOf(p, view), false);
    DrawGadget(dc, p, first, first->si_Views[view], &p->pi_Gadgets[view], true);
    if (p->pi_Kind != PROJEKT_KIND_VIP)
        return;
    // The order matters where buttons overlap: 0 to 3 are painted last and end on top.
    for (int32_t i : {4, 5, 6, 7, 0, 1, 2, 3})
        DrawViewButton(p, dc, &p->pi_ViewButtons[i][view]);
}

int32_t DrawAllViewGadgets(ProjektInfo* p)
{
    if (!p)
        return 0;
    for (int32_t view = 0; view < ShownViewCount(p); ++view)
        if (CDC* dc = GetViewDC(p, view)) {
            DrawViewGadgets(p, dc, view);
            ReleaseViewDC(p, view, dc);
        }
    return ShownViewCount(p);
}

// Unlike DrawAllViewGadgets, this paints all the views into the one DC of the caller, who keeps
// it.
int32_t DrawAllViewGadgetsInDC(CDC* dc, ProjektInfo* p)
{
    if (!p)
        return 0;
    for (int32_t view = 0; view < ShownViewCount(p); ++view)
        DrawViewGadgets(p, dc, view);
    return ShownViewCount(p);
}
