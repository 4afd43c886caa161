/*
 * Paints the mixer's control tree with GDI: NSMPaintWindow sets the zoom, the two device contexts
 * and the repaint flags in the window's root part and in the mixer state, then hands the tree to
 * NSMPaintControl, which recurses through windows and groups. A window lays down its background
 * first and records that in backgroundPainted, which its children read to decide whether they must
 * fetch the parent's image themselves. Vertical faders may be composed in a memory DC and copied
 * to the screen last. Positions stay in layout units until the device helpers scale them, and pens
 * pass through SelectPen so that the DCs can be restored.
 */
#include "mixer/NSMPaint.h"

#include "mixer/MixerLayout.h"
#include "mixer/MixerState.h"
#include "mixer/NSMDraw.h"
#include "mixer/NSMPlacement.h"
#include "mixer/NSMText.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// Upper bound, in device pixels, for each side of the scratch bitmap; EnsureMemoryBitmap clamps
// its requests to it.
constexpr int kLargestMemoryBitmap = 800;
constexpr int kTileSize = 95; // a tiled background without a size of its own

// Read-only view of the shared state. The places that grow the scratch size or switch the zoom
// take GetMixerState() instead, which makes the writes easy to find.
const MixerState& State() { return GetMixerState(); }
// The cast cuts the fraction off: at a scale of 0.5, 15 becomes 7. Outside zoom mode 3 the scale
// is 1.0, so layout units and pixels are then the same.
int DeviceX(int x) { return static_cast<int>(x * State().drawScaleX); }
int DeviceY(int y) { return static_cast<int>(y * State().drawScaleY); }
// Scales the corners rather than the size, so neighbours that share an edge in the layout share it
// on the screen too: at 0.5, 0..15 and 15..30 become 0..7 and 7..15, without a gap or an overlap.
RECT DeviceRect(int left, int top, int right, int bottom)
{
    return RECT{DeviceX(left), DeviceY(top), DeviceX(right), DeviceY(bottom)};
}
RECT DeviceRectOf(const NSMControl* control)
{
    return DeviceRect(control->left, control->top, control->right, control->bottom);
}

// An unset colour is all bits one. Zero can't serve as the mark, because it is black, a colour a
// control may well ask for.
bool IsSet(COLORREF colour) { return colour != static_cast<COLORREF>(-1); }
int DrawFlags(const NSMControl* control) { return (control->style & kStyleDisabled) ? kDrawGrey : 0; }

// Selects a pen and keeps what it pushes out, so that NSMPaintWindow can put the DC's own pen
// back. For the paint DC the current pen is remembered and a repeated selection skipped; a pen
// selected there without this function would make that memory wrong. The memory DC has no such
// shortcut.
void SelectPen(NSMControl* window, HDC dc, HPEN pen)
{
    NSMWindowPart& root = window->root;
    if (dc == root.paintDC && root.currentPen == pen)
        return;
    HGDIOBJ replaced = SelectObject(dc, pen);
    if (dc == root.paintDC) {
        // Just the first pen replaced belongs to the DC itself; later ones are the mixer's, so
        // they must not overwrite it.
        if (!root.restorePen)
            root.restorePen = replaced;
        root.currentPen = pen;
    } else if (!root.restoreMemoryPen) {
        root.restoreMemoryPen = replaced;
    }
}

// Takes device pixels. FillRect leaves out the right and bottom edges, so a rectangle from x to x
// + 1 is one pixel wide, which the frame and point drawing below build on.
void SolidRect(HDC dc, RECT rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Where a fader draws: composed in the memory DC at (0, 0) or straight into
// the paint DC at its place, in layout units.
struct FaderCanvas {
    HDC dc;
    // Added to positions inside the fader, so the same drawing code serves both targets.
    int originX, originY;
    // True when the picture still has to be copied to the screen by CopyComposedFader.
    bool composed;
};

// Decides where a fader-like control draws. HFaders and knobs go straight to the screen, and so
// does a vertical fader in mode 4 when the window background already lies under it. The answer is
// worked out anew by PaintFader, the frame code and the final copy, so backgroundPainted and
// memoryDC must not change while one control is being painted.
FaderCanvas CanvasOf(NSMControl* fader)
{
    NSMWindowPart& root = fader->window->root;
    const bool direct = fader->type != kControlFader || (fader->backgroundMode == 4 && root.backgroundPainted) ||
                        !root.memoryDC;
    if (direct)
        return FaderCanvas{root.paintDC, fader->left, fader->top, false};
    return FaderCanvas{root.memoryDC, 0, 0, true};
}

// Finds the bitmap a parent shows for a slot. A group flagged for state backgrounds has no slot 0
// image but one per state: with stateValue 2 its background is bitmaps[2]. The range test keeps
// the state a valid index, and state 0 is left out since slot 0 was just found empty.
NSMBitmap* ParentBitmap(const NSMControl* parent, int slot)
{
    if (!parent)
        return nullptr;
    if (parent->bitmaps[slot])
        return parent->bitmaps[slot];
    if (slot == 0 && (parent->state & kStateGroupStateBackground) && parent->stateValue > 0 &&
        parent->stateValue < kControlBitmapSlots)
        return parent->bitmaps[parent->stateValue];
    return nullptr;
}

void DrawOwn(NSMControl* control, HDC dc, int slot, int x, int y, int flags)
{
    // Works on a copy, so the control's stored part is not handed out through a writable pointer.
    RECT part = control->parts[slot];
    NSMDrawBitmap(control->bitmaps[slot], dc, x, y, &part, flags);
}

// Picks one image for the button's state, from its own slots or the parent's image, then adds the
// coloured frame and the 3D edge. States 1 to 8 use slot state + 1, so state 3 shows slot 4; a
// missing state image falls back to the normal rule. When bitmaps are switched off the frames here
// are skipped as well.
void PaintButton(NSMControl* button)
{
    NSMWindowPart& root = button->window->root;
    if (!root.drawBitmaps)
        return;
    const int32_t state = button->stateValue;
    const bool hovered = button->state & kStateHovered;
    int slot = -1; // -1: the parent's part of slot 1 (the normal rule's)
    // The normal look: the parent's image for state 1 or a button flagged for it, the button's own
    // slot 1 otherwise.
    auto normal = [&] { return (button->parentPartImage || state == 1) ? -1 : 1; };
    bool parentDone = false;
    if (!hovered && state == 0) {
        slot = 1;
    } else if (hovered && state == 0) {
        // A parent with a highlight image wins over the button's own highlight slot.
        if (ParentBitmap(button->parent, kHighlightSlot)) {
            parentDone = NSMDrawParentPart(button, kHighlightSlot, false);
            // Neither -1 nor a slot: the parent's highlight has been dealt with, so both drawing
            // steps below are passed over.
            slot = -2;
        } else {
            slot = button->bitmaps[kHighlightSlot] ? kHighlightSlot : normal();
        }
    } else if (state >= 1 && state <= 8) {
        slot = button->bitmaps[state + 1] ? state + 1 : normal();
    } else {
        slot = normal();
    }
    if (slot == -1)
        parentDone = NSMDrawParentPart(button, 1, false);
    // With no image of its own and no fresh window background, the button would leave its previous
    // look on the screen, so the parent's background is put there first. parentDone avoids
    // covering a parent's part that was just drawn.
    const bool ownMissing = slot >= 0 && !button->bitmaps[slot];
    if ((button->style & kStyleParentBackground) && ownMissing && !root.backgroundPainted && !parentDone)
        NSMDrawParentPart(button, 0, false);
    if (slot >= 0)
        DrawOwn(button, root.paintDC, slot, button->left, button->top, DrawFlags(button));
    if (IsSet(button->colours[1]))
        NSMDrawFrame(button, -2, false);
    // A 3D button looks pressed in for any state but 0.
    if ((button->button.behaviour & kButton3D) && root.drawFrames && state != 0)
        NSMDrawFrame3D(button, true);
}

// Tells whether a fader counts as moved from its default, which selects thumbs, pens and text
// colours. The bound is inclusive: with a threshold of 0.01 and a default of 0.5, 0.505 still
// counts as default, while a threshold of 0 makes even the default itself count as away.
bool AwayFromDefault(const NSMControl* fader)
{
    const NSMFaderValues& values = fader->fader.values;
    return std::fabs(values.value - values.defaultValue) >= values.threshold;
}

// Grows the memory DC's bitmap to hold a fader of the given device size. It never shrinks, and the
// size is kept in the mixer state, so the next NSMPaintWindow starts with the larger one.
// Replacing the bitmap loses its contents, so this has to run before anything of the fader is
// drawn.
void EnsureMemoryBitmap(NSMControl* window, int width, int height)
{
    MixerState& state = GetMixerState();
    NSMWindowPart& root = window->root;
    if (!root.memoryDC)
        return;
    // Each side is the larger of the remembered size and the need: from 100 x 300, a fader of 40 x
    // 420 leads to 100 x 420.
    const int wantedWidth = std::min(kLargestMemoryBitmap, std::max(state.scratchWidth, width));
    const int wantedHeight = std::min(kLargestMemoryBitmap, std::max(state.scratchHeight, height));
    BITMAP current{};
    // Measures the bitmap really selected instead of relying on the remembered size.
    HGDIOBJ selected = GetCurrentObject(root.memoryDC, OBJ_BITMAP);
    GetObject(selected, sizeof current, &current);
    if (current.bmWidth >= wantedWidth && current.bmHeight >= wantedHeight)
        return;
    state.scratchWidth = wantedWidth;
    state.scratchHeight = wantedHeight;
    // Made compatible with the paint DC, because a new memory DC holds a monochrome bitmap and
    // would yield another monochrome one.
    HBITMAP bigger = CreateCompatibleBitmap(root.paintDC, wantedWidth, wantedHeight);
    // The paint's own scratch bitmap goes.
    DeleteObject(SelectObject(root.memoryDC, bigger));
}

// Draws background, thumb and optional second thumb of a vertical fader onto the canvas chosen by
// CanvasOf. When composed, the result stays in the memory DC until NSMPaintControl has added the
// frames and calls CopyComposedFader.
void PaintFader(NSMControl* fader)
{
    NSMWindowPart& root = fader->window->root;
    const FaderCanvas canvas = CanvasOf(fader);
    const NSMFaderValues& values = fader->fader.values;
    const NSMFaderGeometry& geometry = fader->fader.geometry;
    // The extra pixel each way leaves some room beyond the truncated device size.
    if (canvas.composed)
        EnsureMemoryBitmap(fader->window, DeviceX(fader->width) + 1, DeviceY(fader->height) + 1);
    // A fader drawn directly gets no background here; its thumb goes on top of what the paint DC
    // already shows.
    if (root.drawBitmaps && canvas.composed) {
        // The limit is a percentage: 60 means that the simpler background takes over once the
        // vertical scale drops below 0.6. BackgroundSource applies the same test.
        const bool zoomedOut = State().colours.zoomedFaderScale * 0.01 > State().drawScaleY;
        if (zoomedOut && geometry.zoomedBackground)
            NSMDrawBitmap(geometry.zoomedBackground, canvas.dc, 0, 0, nullptr, 0);
        else if (fader->backgroundMode == 4)
            NSMPaintFaderBackground(fader, false);
        else
            DrawOwn(fader, canvas.dc, 0, 0, 0, 0);
    }
    // Slot 1 is the thumb that stands in whenever a special one is missing. Hovered or away from
    // the default, a nonzero state may use 5; resting at the default, state 0 may use 2 and the
    // other states 6.
    int slot = 1;
    if ((fader->state & kStateHovered) || AwayFromDefault(fader)) {
        if (fader->stateValue != 0 && fader->bitmaps[5])
            slot = 5;
    } else if (fader->stateValue == 0 && fader->bitmaps[2]) {
        slot = 2;
    } else if (fader->stateValue != 0 && fader->bitmaps[6]) {
        slot = 6;
    }
    // Value 1 is at the top and 0 at the bottom. A height of 200 with a thumb of 20 leaves a
    // travel of 180, so a value of 0.75 puts the thumb 45 units down.
    const int travel = fader->height - geometry.thumbHeight;
    // A disabled fader keeps its background but shows no thumb.
    if (!(fader->style & kStyleDisabled))
        DrawOwn(fader, canvas.dc, slot, canvas.originX + geometry.thumbX,
                canvas.originY + static_cast<int>(travel * (1 - values.value)), 0);
    // A negative second value means that there is none.
    if (values.secondValue >= 0 && geometry.secondThumb)
        NSMDrawBitmap(geometry.secondThumb, canvas.dc, canvas.originX + geometry.thumbX,
                      canvas.originY + static_cast<int>(travel * (1 - values.secondValue)), nullptr, 0);
}

// The composed fader goes to the screen after its frames and label.
void CopyComposedFader(NSMControl* fader)
{
    const FaderCanvas canvas = CanvasOf(fader);
    if (!canvas.composed)
        return;
    const NSMWindowPart& root = fader->window->root;
    // BitBlt works in pixels, so the place and size are scaled here; the source starts at (0, 0),
    // where the fader was composed.
    BitBlt(root.paintDC, DeviceX(fader->left), DeviceY(fader->top), DeviceX(fader->width), DeviceY(fader->height),
           root.memoryDC, 0, 0, SRCCOPY);
}

// Draws a horizontal fader in one of three ways: a bar image cut off at the value, a marker line
// or coloured fill when there is no usable image, or a thumb image moved along the width. The
// background comes first in each of them and depends on whether the fader rests at its default.
void PaintHFader(NSMControl* fader)
{
    NSMControl* window = fader->window;
    NSMWindowPart& root = window->root;
    const NSMFaderValues& values = fader->fader.values;
    const NSMFaderGeometry& geometry = fader->fader.geometry;
    const RECT& barPart = fader->parts[2];
    // Slot 2 has two uses: an image exactly as wide as the fader is the bar, any other width is
    // the thumb shown at the default value. A fill colour rules the bar out.
    const bool barMode = fader->bitmaps[2] && barPart.right - barPart.left == fader->width && !IsSet(fader->colours[1]);
    const bool atDefault = !AwayFromDefault(fader);
    const bool hovered = fader->state & kStateHovered;
    HDC dc = root.paintDC;
    if (root.drawBitmaps) {
        // At rest the fader blends into its parent, using the parent's slot 1 or, failing that,
        // its own slot 4.
        if (atDefault && !hovered && !barMode) {
            if (!NSMDrawParentPart(fader, 1, false))
                DrawOwn(fader, dc, 4, fader->left, fader->top, 0);
        } else {
            NSMPaintFaderBackground(fader, false);
        }
    }
    const int slot = barMode || (atDefault && fader->bitmaps[2]) ? 2 : 1;
    // A fill colour forces this mode even if a thumb image exists.
    const bool lineMode = !fader->bitmaps[slot] || IsSet(fader->colours[1]);
    if (lineMode) {
        if (!root.drawFrames)
            return;
        // Already in device pixels, with one unit kept free at each end: left 10, width 102 and
        // value 0.5 give 50 + 10 + 1 = 61 before scaling.
        const int marker = static_cast<int>(((fader->width - 2) * values.value + fader->left + 1) *
                                            (root.zoomMode == 3 ? State().drawScaleX : 1.0));
        if (!IsSet(fader->colours[1])) {
            SelectPen(window, dc, State().pens[hovered || !atDefault ? kKnobMarkPen : kKnobMarkDefaultPen]);
            MoveToEx(dc, marker, DeviceY(fader->top + 1), nullptr);
            LineTo(dc, marker, DeviceY(fader->bottom - 2));
            return;
        }
        // The states 0 to 3 may bring a colour of their own; an unset one leaves the general fill
        // colour in place.
        COLORREF colour = fader->colours[1];
        if (fader->stateValue >= 0 && fader->stateValue <= 3 && IsSet(fader->colours[fader->stateValue]))
            colour = fader->colours[fader->stateValue];
        const RECT& colourRect = geometry.colourRect;
        // A colour rectangle of the skin counts as present when its right edge is positive and is
        // used in window coordinates, without adding the fader's position. Otherwise the fader
        // itself, one unit smaller on each side, is the box.
        RECT box = colourRect.right > 0
                       ? DeviceRect(colourRect.left, colourRect.top, colourRect.right, colourRect.bottom)
                       : DeviceRect(fader->left + 1, fader->top + 1, fader->right - 1, fader->bottom - 1);
        RECT filled = box;
        // Held between the box's edges, since the marker is computed from the fader's width and
        // the box may be narrower. A marker left of the box gives an empty fill.
        filled.right = std::max(box.left, std::min<LONG>(marker, box.right));
        SolidRect(dc, filled, colour);
        // At a value near zero the fill would be two pixels wide at most, so the top, bottom and
        // left edges are drawn to keep the box recognisable.
        if ((values.boxBits & kBoxOutlineAtZero) && marker - box.left <= 2) {
            SolidRect(dc, RECT{box.left, box.top, box.right, box.top + 1}, colour);
            SolidRect(dc, RECT{box.left, box.bottom - 1, box.right, box.bottom}, colour);
            SolidRect(dc, RECT{box.left, box.top, box.left + 1, box.bottom}, colour);
        }
        return;
    }
    if (barMode) {
        RECT part = barPart;
        // Shows the left share of the bar: an image part 200 wide at 0.25 is cut to its first 50
        // columns.
        part.right = static_cast<LONG>((barPart.right - barPart.left) * values.value + barPart.left);
        // At value 0 the cut part is empty and is not drawn at all.
        if (part.right > part.left)
            NSMDrawBitmap(fader->bitmaps[2], dc, fader->left, fader->top, &part, 0);
        return;
    }
    // Here thumbX is the width held back for the thumb, not an offset: with a width of 120 and a
    // thumbX of 20, value 1 puts the thumb 100 units from the left, so that it ends at the right
    // edge.
    DrawOwn(fader, dc, slot, static_cast<int>((fader->width - geometry.thumbX) * values.value + fader->left),
            fader->top + geometry.thumbY, DrawFlags(fader));
}

// Gives the layout point at a distance from the knob's centre, with the angle in radians counted
// anticlockwise from the right. For a knob, thumbX and thumbY are the centre's offset in the
// control. The sine is subtracted because y grows downwards.
POINT KnobPoint(const NSMControl* knob, double angle, int radius)
{
    const NSMFaderGeometry& geometry = knob->fader.geometry;
    const int centreX = knob->left + geometry.thumbX;
    const int centreY = knob->top + geometry.thumbY;
    if (radius == 0)
        return POINT{centreX, centreY};
    return POINT{centreX + static_cast<int>(radius * std::cos(angle)),
                 centreY - static_cast<int>(radius * std::sin(angle))};
}

// Scales as the last step, so the trigonometry before it works on the unzoomed radius.
void KnobLine(HDC dc, POINT from, POINT to)
{
    MoveToEx(dc, DeviceX(from.x), DeviceY(from.y), nullptr);
    LineTo(dc, DeviceX(to.x), DeviceY(to.y));
}

// Runs clockwise over 300 degrees: value 0 gives 4π/3 (240 degrees, lower left), 0.5 gives π/2
// (straight up) and 1 gives -π/3 (lower right).
double KnobAngle(double value) { return (4 - 5 * value) * std::numbers::pi / 3; }

// Draws the knob's image and, over it, a pointer for the value and one for the second value if
// there is one. Without frames the pointers are left out.
void PaintKnob(NSMControl* knob)
{
    NSMControl* window = knob->window;
    NSMWindowPart& root = window->root;
    if (root.drawBitmaps)
        NSMPaintFaderBackground(knob, false);
    if (!root.drawFrames)
        return;
    HDC dc = root.paintDC;
    const bool lit = (knob->state & kStateHovered) || AwayFromDefault(knob);
    // Slot 4 of the colours belongs to the resting knob at its default, slot 1 to the hovered or
    // moved one.
    const COLORREF own = lit ? knob->colours[1] : knob->colours[4];
    HPEN made = IsSet(own) ? CreatePen(PS_SOLID, 2, own) : nullptr;
    SelectPen(window, dc, made ? made : State().pens[lit ? kKnobMarkPen : kKnobMarkDefaultPen]);
    const NSMFaderGeometry& geometry = knob->fader.geometry;
    const double angle = KnobAngle(knob->fader.values.value);
    // For a knob, thumbHeight is the outer radius; the pointer starts at innerRadius, leaving the
    // middle free. The second pointer below starts at the centre instead.
    KnobLine(dc, KnobPoint(knob, angle, geometry.innerRadius), KnobPoint(knob, angle, geometry.thumbHeight - 1));
    if (knob->fader.values.secondValue >= 0) {
        SelectPen(window, dc, State().pens[kPenSecondPointer]);
        const double second = KnobAngle(knob->fader.values.secondValue);
        KnobLine(dc, KnobPoint(knob, second, 0), KnobPoint(knob, second, geometry.thumbHeight - 1));
    }
    // GDI does not delete a pen that is selected into a DC, so a shared pen takes its place first.
    // Going through SelectPen also keeps currentPen from holding the deleted handle, which a later
    // pen might receive again.
    if (made) {
        SelectPen(window, dc, State().pens[kPenBlack]);
        DeleteObject(made);
    }
}

// Works out the thumb's extent from the strip counts, stores it in the scroll bar part relative to
// the bar's left edge, and draws track and thumb. The drawing falls into five cases: plain colours
// without a thumb image, a full-width thumb when there is nothing to scroll, tiles with end caps,
// stretched columns, and image parts at their own size.
void PaintScrollbar(NSMControl* scrollbar)
{
    NSMControl* window = scrollbar->window;
    NSMWindowPart& root = window->root;
    NSMScrollbarPart& bar = scrollbar->scrollbar;
    const MixerLayout& layout = GetMixerLayout();
    const bool single = layout.optionsB & kLayoutTracksSingle;
    const bool tiled = layout.optionsB & kLayoutTiledScrollbar;
    // Counts scroll steps: one strip each, or pairs of strips with an odd last one as a step of
    // its own, so 7 strips make 4 steps.
    auto perStep = [single](int count) { return single ? count : (count + 1) / 2; };
    const int visible = perStep(root.visibleStrips);
    const int first = perStep(root.firstVisibleStrip);
    const int total = perStep(root.stripCount);
    const int width = scrollbar->width;
    // The thumb keeps 6 units free on the left and 5 on the right. Width 211, 10 steps, 4 visible
    // and first 2 give a start of 200 * 2 / 10 + 6 = 46 and an end of 46 + 80 = 126; scrolled to
    // the end it covers 126 to 206. A total of 0 would divide by zero, hence the tests.
    if ((visible < total && total > 0) || tiled) {
        bar.thumbStart = total ? (width - 11) * first / total + 6 : 0;
        bar.thumbEnd = total ? bar.thumbStart + (width - 11) * visible / total : 0;
    } else {
        bar.thumbStart = 0;
        bar.thumbEnd = width;
    }
    HDC dc = root.paintDC;
    NSMBitmap* track = scrollbar->bitmaps[0];
    NSMBitmap* thumb = scrollbar->bitmaps[1];
    if (!thumb) {
        RECT rect = DeviceRect(scrollbar->left + bar.thumbStart, scrollbar->top + 1, scrollbar->left + bar.thumbEnd,
                               scrollbar->bottom - 1);
        // Below this zoom the bar is too small for edges, so it gets a flat fill in a colour of
        // its own.
        const bool large = State().drawScaleY > 0.4;
        SolidRect(dc, rect, large ? bar.scrollColour : bar.smallScrollColour);
        if (large && bar.frames) {
            // Light on the left and top, dark on the bottom and right: the thumb looks raised.
            SelectPen(window, dc, State().pens[kPenLightEdge]);
            MoveToEx(dc, rect.left, rect.bottom - 1, nullptr);
            LineTo(dc, rect.left, rect.top);
            LineTo(dc, rect.right - 1, rect.top);
            SelectPen(window, dc, State().pens[kPenDarkEdge]);
            MoveToEx(dc, rect.left, rect.bottom - 1, nullptr);
            LineTo(dc, rect.right - 1, rect.bottom - 1);
            LineTo(dc, rect.right - 1, rect.top - 1);
        }
        return;
    }
    const int left = scrollbar->left;
    const int top = scrollbar->top;
    const bool scrolls = visible < total && total > 0;
    NSMBitmap* leftCap = scrollbar->bitmaps[2];
    NSMBitmap* rightCap = scrollbar->bitmaps[3];
    if (!scrolls && !tiled) {
        // Nothing to scroll: the thumb over the whole width.
        NSMDrawBitmapColumns(thumb, dc, left, top, 0, width, 0, thumb->width);
        return;
    }
    if (tiled && leftCap && rightCap) {
        // Tiles need no margin, so the extent is computed again over the full width: width 200, 10
        // steps, 4 visible and first 2 give 40 to 120. The stored values change along with it.
        bar.thumbStart = total ? width * first / total : 0;
        bar.thumbEnd = total ? bar.thumbStart + width * visible / total : width;
        // Passes device coordinates for the ends and the top, and tiles nothing outside that span.
        auto tile = [&](NSMBitmap* bitmap, int startX, int endX) {
            NSMTileBitmap(bitmap, dc, DeviceX(left + startX), DeviceX(left + endX), DeviceY(top), nullptr);
        };
        tile(track, 0, bar.thumbStart);
        tile(track, bar.thumbEnd, width);
        const int caps = leftCap->width + rightCap->width;
        // A thumb too short for both caps, or a cap without a width, is tiled with the body alone;
        // otherwise the caps would overlap.
        if (bar.thumbEnd - bar.thumbStart <= caps || !leftCap->width || !rightCap->width) {
            tile(thumb, bar.thumbStart, bar.thumbEnd);
            return;
        }
        // The position is already scaled, and the flag has the cap drawn unscaled, so that it
        // isn't zoomed twice.
        NSMDrawBitmap(leftCap, dc, DeviceX(left + bar.thumbStart), DeviceY(top), nullptr, kDrawUnscaled);
        tile(thumb, bar.thumbStart + leftCap->width, bar.thumbEnd - rightCap->width);
        NSMDrawBitmap(rightCap, dc, DeviceX(left + bar.thumbEnd - rightCap->width), DeviceY(top), nullptr,
                      kDrawUnscaled);
        return;
    }
    // A track image narrower than the bar can't be copied column for column, so it is stretched. A
    // tiled layout lacking its caps may end up here too.
    if (track && track->width < width - 1) {
        // The track beside the thumb and the thumb, each from its share of
        // the bitmap's width.
        auto columns = [&](NSMBitmap* bitmap, int from, int to) {
            if (!bitmap || to <= from)
                return;
            // An image 100 wide for a bar of 200 gives 0.5, so a thumb from 40 to 120 shows
            // columns 20 to 60. The maximum prevents a division by zero.
            const double ratio = double(bitmap->width) / std::max(1, width);
            NSMDrawBitmapColumns(bitmap, dc, left + from, top, from, to, static_cast<int>(from * ratio),
                                 static_cast<int>(to * ratio));
        };
        columns(track, 0, bar.thumbStart);
        columns(thumb, bar.thumbStart, bar.thumbEnd);
        columns(track, bar.thumbEnd, width);
        return;
    }
    // The same parts as they are; a wide thumb above zoom 0.9 is its body and
    // a three-unit right cap.
    auto part = [&](NSMBitmap* bitmap, int destination, int from, int to) {
        // Covers a missing image as well as an empty stretch, such as the track left of a thumb
        // that starts at 0.
        if (!bitmap || to <= from)
            return;
        RECT source{from, 0, to, bitmap->height};
        NSMDrawBitmapPart(bitmap, dc, left + destination, top, &source, 0);
    };
    part(track, 0, 0, bar.thumbStart);
    // Taken from the same columns it covers on the bar, so the track's pattern runs on unbroken
    // behind the thumb.
    part(track, bar.thumbEnd, bar.thumbEnd, width);
    const int thumbWidth = bar.thumbEnd - bar.thumbStart;
    if (thumbWidth > 3 && State().drawScaleX > 0.9) {
        // The body starts at column 6 of the image and the cap is the three columns from width - 8
        // on. A thumb of 80 units shows columns 6 to 82 and then those three.
        part(thumb, bar.thumbStart, 6, 6 + thumbWidth - 3);
        part(thumb, bar.thumbEnd - 3, thumb->width - 8, thumb->width - 5);
    } else {
        part(thumb, bar.thumbStart, 0, thumbWidth);
    }
}

// Draws the surround field: its image, the label, and up to two small crosses for the points. The
// coordinates run from 0 to 1 with y upwards.
void PaintSurround(NSMControl* display)
{
    NSMWindowPart& root = display->window->root;
    HDC dc = root.paintDC;
    if (root.drawBitmaps)
        DrawOwn(display, dc, 0, display->left, display->top, 0);
    if (!root.drawFrames)
        return;
    const NSMSurroundPart& surround = display->surround;
    // A box whose right edge is not positive is unset; the control less one unit on each side
    // takes its place.
    const RECT box = surround.box.right > 0
                         ? surround.box
                         : RECT{display->left + 1, display->top + 1, display->right - 1, display->bottom - 1};
    const RECT labelBox = DeviceRectOf(display);
    // Drawn here and not by PaintLabel, which passes this type over, so that the crosses come out
    // on top of the text.
    NSMDrawLabel(display, &labelBox);
    const COLORREF colour = IsSet(display->colours[1]) ? display->colours[1] : surround.pointColour;
    const double positions[2][2] = {{surround.x1, surround.y1}, {surround.x2, surround.y2}};
    for (const auto& position : positions) {
        // A point with either coordinate outside 0 to 1 is not shown.
        if (position[0] < 0 || position[0] > 1 || position[1] < 0 || position[1] > 1)
            continue;
        // A box from 10 to 110 and a position of 0.25 give 35 before scaling.
        const int x = static_cast<int>((position[0] * (box.right - box.left) + box.left) * State().drawScaleX);
        const int y = static_cast<int>((box.bottom - (box.bottom - box.top) * position[1]) * State().drawScaleY);
        // Two strips of three pixels that cross in the point. They are laid out in device pixels,
        // so the mark keeps its size at every zoom.
        SolidRect(dc, RECT{x - 1, y, x + 2, y + 1}, colour);
        SolidRect(dc, RECT{x, y - 1, x + 1, y + 2}, colour);
    }
}

// Shows slot 0 or, lacking an image, the parent's background for controls styled that way. The
// latter is needed just when the window has not painted its background in this pass, as the old
// content would remain otherwise.
void PaintPicture(NSMControl* picture)
{
    NSMWindowPart& root = picture->window->root;
    if (!root.drawBitmaps)
        return;
    if (picture->bitmaps[0])
        DrawOwn(picture, root.paintDC, 0, picture->left, picture->top, DrawFlags(picture));
    else if ((picture->style & kStyleParentBackground) && !root.backgroundPainted)
        NSMDrawParentPart(picture, 0, false);
}

// Covers the window with copies of its slot 0 image. Zoom is suspended meanwhile: the tiles keep
// their native size and are stepped in device pixels.
void PaintTiled(NSMControl* window)
{
    NSMWindowPart& root = window->root;
    NSMBitmap* tile = window->bitmaps[0];
    if (!tile)
        return;
    const RECT& part = window->parts[0];
    // The step comes from the part if one is set, then from the bitmap, then from the fixed tile
    // size.
    const int tileWidth = part.right >= 1 ? part.right - part.left : tile->width ? tile->width : kTileSize;
    const int tileHeight = part.right >= 1 ? part.bottom - part.top : tile->height ? tile->height : kTileSize;
    // A step of zero or less would keep the placement loop from ever ending.
    if (tileWidth <= 0 || tileHeight <= 0)
        return;
    // Places the last tile so that it reaches 10 pixels past the edge: a window 300 wide and tiles
    // of 95 give 215, which covers up to 310.
    const int lastX = DeviceX(window->right) - tileWidth + 10;
    const int lastY = DeviceY(window->bottom) - tileHeight + 10;
    MixerState& state = GetMixerState();
    const double zoomX = state.drawScaleX, zoomY = state.drawScaleY;
    state.drawScaleX = state.drawScaleY = 1.0;
    // Steps of the tile, the last one placed so that the tiles reach beyond
    // the window.
    auto placements = [](int from, int last, int step) {
        std::vector<int> at;
        // For a start of 0, a last position of 215 and a step of 95 this yields 0, 95 and 190, and
        // then 215, overlapping its neighbour.
        for (int position = from; position < last; position += step)
            at.push_back(position);
        at.push_back(last);
        return at;
    };
    for (const int y : placements(window->top, lastY, tileHeight))
        for (const int x : placements(window->left, lastX, tileWidth)) {
            // Copied anew for each tile, as the rectangle is passed through a writable pointer.
            RECT source = window->parts[0];
            NSMDrawBitmap(tile, root.paintDC, x, y, &source, 0);
        }
    // The scale is shared by all drawing code, so it has to be back before the controls are
    // painted.
    state.drawScaleX = zoomX;
    state.drawScaleY = zoomY;
}

// Without a tiled scroll bar the bar's bed (slot 2) lies under the visible
// strips: made for four of them, stretched for other counts but for its
// three-unit end.
void PaintScrollbarBed(NSMControl* window, const NSMControl* area, int width)
{
    const NSMControl* bar = NSMAsScrollbar(NSMFindControl(window, kStripScrollbar, -1, -1));
    NSMBitmap* bed = bar ? bar->bitmaps[2] : nullptr;
    // With three units or less there would be no room for the stretched part beside the end.
    if (!bed || width <= 3)
        return;
    HDC dc = window->root.paintDC;
    if (window->root.visibleStrips == 4) {
        NSMDrawBitmap(bed, dc, area->left, bar->top, nullptr, 0);
        return;
    }
    // A bed image 403 wide for strips 303 wide: columns 0 to 400 are squeezed into 0 to 300, and
    // the last three columns follow unstretched.
    NSMDrawBitmapColumns(bed, dc, area->left, bar->top, 0, width - 3, 0, bed->width - 3);
    NSMDrawBitmapColumns(bed, dc, area->left + width - 3, bar->top, width - 3, width, bed->width - 3, bed->width);
}

// Paints the images of the window's groups. A strip area's image is repeated for each visible
// step, trackWidth apart, while other groups are painted once at their own place. The rows hidden
// by the view are left out by NSMPaintSection.
void PaintSections(NSMControl* window)
{
    const MixerLayout& layout = GetMixerLayout();
    const bool single = layout.optionsB & kLayoutTracksSingle;
    const bool tiledBar = layout.optionsB & kLayoutTiledScrollbar;
    const NSMControl* bar = NSMFindControl(window, kStripScrollbar, -1, -1);
    for (ListNode* node = GetFirstNode(&window->children); node; node = GetNextNode(node)) {
        auto* section = static_cast<NSMControl*>(node);
        if (!IsGroupType(section->type))
            continue;
        if (section->type == kControlStripArea || section->type == kControlStripArea2) {
            // Counted as the scroll bar does: 5 visible strips shown in pairs need 3 steps.
            const int steps = single ? window->root.visibleStrips : (window->root.visibleStrips + 1) / 2;
            // With a tiled bar the strips end where the bar does.
            const int heightLimit = tiledBar && bar ? std::max(0, bar->bottom - section->top) : 0;
            for (int n = 0; n < steps; ++n)
                NSMPaintSection(window, section, section->left + layout.trackWidth * n, 0, 0, layout.trackWidth,
                                heightLimit);
            if (!tiledBar)
                PaintScrollbarBed(window, section, layout.trackWidth * steps);
        } else {
            NSMPaintSection(window, section, section->left, 0, 0, 0, 0);
        }
    }
}

// In the single-image modes the image shows a full row of strips: the
// places without a track are covered by the strip area's empty strip (slot
// 1), the half of a pair without its second track by slot 2.
void PaintEmptyStripPlaces(NSMControl* window)
{
    const MixerLayout& layout = GetMixerLayout();
    NSMWindowPart& root = window->root;
    NSMControl* area = nullptr;
    // Stops at the first strip area; the second kind of area is not looked for.
    for (ListNode* node = GetFirstNode(&window->children); node && !area; node = GetNextNode(node))
        if (auto* child = static_cast<NSMControl*>(node); child->type == kControlStripArea)
            area = child;
    if (!area)
        return;
    const bool single = layout.optionsB & kLayoutTracksSingle;
    auto places = [single](int count) { return single ? count : (count + 1) / 2; };
    // Strips from the first visible one to the end, which may be more than fit the window or
    // fewer.
    const int tracks = root.stripCount - root.firstVisibleStrip;
    const bool oddLast = !single && tracks > 0 && tracks % 2 == 1;
    // Starts after the last complete place. With 5 strips in pairs and 8 visible, n runs over 2
    // and 3: place 2 lacks its second track and takes slot 2, place 3 is empty and takes slot 1.
    // When the strips fill the window the loop does not run.
    for (int n = std::max(0, places(tracks) - (oddLast ? 1 : 0)); n < places(root.visibleStrips); ++n) {
        const int slot = oddLast && n == places(tracks) - 1 ? 2 : 1;
        DrawOwn(area, root.paintDC, slot, window->left + layout.trackWidth * n + layout.trackAreaLeft - 1,
                window->top + 5, 0);
    }
}

// Paints what lies behind the controls, according to the window's background mode, and leaves
// backgroundPainted telling the children whether that happened. It must therefore come before
// PaintChildren.
void PaintWindowBackground(NSMControl* window)
{
    NSMWindowPart& root = window->root;
    // Read before the flags are cleared below. A full repaint outranks the request to refresh just
    // the controls.
    const bool onlyControls = root.controlsDirty && !root.fullRepaint;
    root.backgroundPainted = 0;
    root.controlsDirty = root.fullRepaint = 0;
    // Leaves backgroundPainted at 0, so controls without an image of their own fetch the parent's
    // part themselves.
    if (onlyControls)
        return;
    switch (root.backgroundMode) {
    case 0: DrawOwn(window, root.paintDC, 0, 0, 0, 0); break;
    case 1: PaintTiled(window); break;
    default:
        // Mode 2 puts the image of control 702 under the sections; mode 4 lays the window's own
        // image over them afterwards.
        if (root.backgroundMode == 2)
            if (NSMControl* master = NSMFindControl(window, 702, -1, -1))
                DrawOwn(master, root.paintDC, 0, 0, 0, 0);
        PaintSections(window);
        if (root.backgroundMode == 4) {
            // The second window image is used only when the view bit is set, the layout gives row
            // 2 a height and the image exists.
            const bool alternative = (root.viewBits & 0x1) && GetMixerLayout().rowHeights[2] != 0 && window->bitmaps[1];
            DrawOwn(window, root.paintDC, alternative ? 1 : 0, 0, 0, 0);
        }
        break;
    }
    if (window->type == kControlWindow && (root.backgroundMode == 0 || root.backgroundMode == 2))
        PaintEmptyStripPlaces(window);
    // Set at the end, when everything beneath the controls is in place.
    root.backgroundPainted = 1;
}

// Recurses into a group. Its strips are reached through a walk of their own, besides the list of
// children. An invisible group is turned away in NSMPaintControl and so keeps its children off the
// screen too.
void PaintChildren(NSMControl* group)
{
    for (ListNode* node = GetFirstNode(&group->children); node; node = GetNextNode(node))
        NSMPaintControl(static_cast<NSMControl*>(node));
    if (group->type == kControlStripArea || group->type == kControlStripArea2)
        for (NSMControl* strip = NSMFirstStrip(group); strip; strip = NSMNextStrip(strip))
            NSMPaintControl(strip);
}

void DrawGroupNumber(NSMControl* control)
{
    const int number = NSMLinkGroupNumber(control->linkGroup);
    if (!number)
        return;
    NSMWindowPart& root = control->window->root;
    // Twelve characters hold the longest 32-bit number, a sign and ten digits, with the
    // terminator.
    char text[12];
    std::snprintf(text, sizeof text, "%d", number);
    HDC dc = root.paintDC;
    if (HFONT font = GetMixerState().fonts[root.fontSlots[1]])
        SelectObject(dc, font);
    SetTextColor(dc, 0xFFFFFF);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, DeviceX(control->left + 2), DeviceY(control->top + 2), text, -1);
}

// Adds the frames that show state rather than content. Later frames cover earlier ones, so the
// order decides what is seen: the control's own colour, selection or link marks, the group being
// assigned, and last the frame of the control's style.
void PaintFramesAndMarks(NSMControl* control)
{
    NSMWindowPart& root = control->window->root;
    if (!root.drawFrames)
        return;
    if (IsSet(control->colours[5]))
        NSMDrawFrame(control, -1, false);
    // Button states above 10 show a coloured frame, green for id 285 and red for others, and
    // suppress the remaining marks.
    if (control->type == kControlButton && control->stateValue > 10) {
        NSMDrawFrame(control, control->id == 285 ? kPenGreen : kPenRed, false);
        return;
    }
    if (root.viewBits & kViewSelectionMode) {
        // In selection mode every visible control that gets here is outlined, which shows what can
        // be picked.
        NSMDrawFrame(control, root.current == control ? kPenRed : kPenBlack, false);
    } else if ((root.viewBits & 0x100) && control->id == 200 && root.selectedCount > 1) {
        // Inverted members of a link have separate pens. The marks on id 200 appear only while
        // more than one control is selected; an unselected one shows its link group's number
        // instead.
        const bool inverted = control->linkFlags & kLinkInverted;
        if (root.current == control)
            NSMDrawFrame(control, inverted ? kPenCurrentInverted : kPenCurrent, false);
        else if (control->style & kStyleSelected)
            NSMDrawFrame(control, inverted ? kPenSelectedInverted : kPenSelected, false);
        else
            DrawGroupNumber(control);
    }
    // The first test matters: 0 means that no group is being assigned and must not match controls
    // without a group.
    if (root.assigningLinkGroup && control->linkGroup == root.assigningLinkGroup)
        NSMDrawFrame(control, kPenRed, false);
    // A control with both styles gets the 3D frame only.
    if (control->style & kStyleFrame3D)
        NSMDrawFrame3D(control, false);
    else if (control->style & kStyleFrame)
        NSMDrawFrame(control, kPenBlack, false);
}

void PaintLabel(NSMControl* control)
{
    if (control->type == kControlSurroundPan)
        return;
    if (IsFaderType(control->type) && (control->fader.values.boxBits & kBoxNoLabel))
        return;
    RECT box = DeviceRectOf(control);
    // A text rectangle with a positive right edge is relative to the control; without one the
    // label gets the whole control.
    if (control->textRight > 0)
        box = DeviceRect(control->left + control->textX, control->top + control->textY,
                         control->left + control->textRight, control->top + control->textBottom);
    NSMDrawLabel(control, &box);
}

// The focus mark inside the current control's value box: red, or, when the
// skin asks for focus marks, the current control's pen (an inverted link
// member's own); selection mode keeps the red.
int FocusMarkPen(const NSMControl* fader)
{
    const uint32_t view = fader->window->root.viewBits;
    // Red is also exempt from the hatching in NSMDrawFrame. Under that view bit the other pens
    // draw nothing in a value box, so the choice here decides whether the mark is seen at all.
    if ((view & kViewSelectionMode) || !(view & kViewBoxFocusMarks))
        return kPenRed;
    return (fader->linkFlags & kLinkInverted) ? kPenCurrentInverted : kPenCurrent;
}

// Formats and draws the number beside or inside a fader. It runs after the frames and label and
// draws straight into the paint DC, also for a composed fader.
void PaintValueBox(NSMControl* fader)
{
    NSMFaderValues& values = fader->fader.values;
    NSMWindowPart& root = fader->window->root;
    if (!(values.boxBits & kBoxShown))
        return;
    // Done before the zoom test, so the stored text is brought up to date even when the box is not
    // drawn.
    NSMFormatValueText(fader);
    // At a scale of 0.6 or less the box is left out, as is one that begins above the window's top.
    if (State().drawScaleY <= 0.6 || values.boxY + fader->top < 0)
        return;
    if (!(values.boxBits & kBoxNoBackground))
        NSMPaintFaderBackground(fader, true);
    if (root.current == fader)
        NSMDrawFrame(fader, FocusMarkPen(fader), true);
    HDC dc = root.paintDC;
    if (HFONT font = NSMLabelFont(fader))
        SelectObject(dc, font);
    COLORREF colour;
    // Disabled comes before the snapshot colour, which in turn comes before the hover and default
    // colours. An unset result falls back to the window's text colour below.
    if (fader->style & kStyleDisabled)
        colour = root.inactiveTextColour;
    else if (fader->state & kStateSnapshotText)
        colour = State().colours.activeSnapshotText;
    else
        colour = ((fader->state & kStateHovered) || AwayFromDefault(fader)) ? values.activeTextColour
                                                                            : values.defaultTextColour;
    SetTextColor(dc, IsSet(colour) ? colour : root.textColour);
    SetBkMode(dc, TRANSPARENT);
    const int left = fader->left + values.boxX;
    const int top = fader->top + values.boxY;
    // Zoomed text starts at the scaled corner. In the other modes a layout unit is a pixel, so the
    // unscaled box can be used for centring.
    if (root.zoomMode == 3) {
        TextOut(dc, DeviceX(left), DeviceY(top), values.valueText, -1);
    } else {
        RECT box{left, top, left + values.boxWidth, top + values.boxHeight};
        DrawText(dc, values.valueText, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

bool IsLine(const NSMControl* control) { return control->height <= 1 && (control->style & kStyleFrame); }

// Saves the work for controls outside the clipping region. Groups and windows are never skipped,
// as their children are tested one by one.
bool IsSkippedWhenHidden(NSMControl* control)
{
    const RECT rect = DeviceRectOf(control);
    if (RectVisible(control->window->root.paintDC, &rect))
        return false;
    switch (control->type) {
    case kControlPicture:
    case kControlUserDrawn:
    // A line stays in: at a scale of 0.5 one from 10 to 11 becomes 5 to 5, an empty rectangle that
    // is never visible, though the line still has to be drawn.
    case kControlChildDialog: return !IsLine(control);
    case kControlFader:
    case kControlHFader:
    case kControlKnob: {
        // The value box may lie outside the fader, so a hidden fader is still painted when its box
        // is in view.
        const NSMFaderValues& values = control->fader.values;
        if (!(values.boxBits & kBoxShown))
            return true;
        const RECT box = DeviceRect(control->left + values.boxX, control->top + values.boxY,
                                    control->left + values.boxX + values.boxWidth,
                                    control->top + values.boxY + values.boxHeight);
        return !RectVisible(control->window->root.paintDC, &box);
    }
    default: return !IsGroupType(control->type) && !IsRootType(control->type);
    }
}

// The background's source: slot 0 of a Fader (or its zoomed-out one), slot
// 1 with its part otherwise.
NSMBitmap* BackgroundSource(const NSMControl* fader, RECT* part)
{
    if (fader->type == kControlFader) {
        *part = fader->parts[0];
        const bool zoomedOut = State().colours.zoomedFaderScale * 0.01 > State().drawScaleY;
        if (zoomedOut && fader->fader.geometry.zoomedBackground) {
            *part = RECT{};
            // The cleared part goes with this image, since the part of slot 0 measures a different
            // bitmap.
            return fader->fader.geometry.zoomedBackground;
        }
        return fader->bitmaps[0];
    }
    *part = fader->parts[1];
    return fader->bitmaps[1];
}

// The rectangle of an owner's slot part that lies under an area of the
// layout.
RECT AreaInPart(const NSMControl* owner, int slot, const RECT& area)
{
    // Moves the area from window coordinates into the owner's image: a part starting at column
    // 100, an owner at 10 and an area from 40 to 60 give columns 130 to 150. One image column
    // corresponds to one layout unit.
    const RECT& part = owner->parts[slot];
    RECT source{part.left + area.left - owner->left, part.top + area.top - owner->top, 0, 0};
    source.right = source.left + (area.right - area.left);
    source.bottom = source.top + (area.bottom - area.top);
    return source;
}

// Whose image of a slot lies under a control: the parent's, else the
// grandparent's.
const NSMControl* ImageOwner(const NSMControl* control, int slot)
{
    const NSMControl* parent = control->parent;
    // Without a parent this returns null, which ParentSourceUnder takes as no image.
    if (!parent || ParentBitmap(parent, slot))
        return parent;
    return parent->parent && ParentBitmap(parent->parent, slot) ? parent->parent : nullptr;
}

// The owner's bitmap of a slot with the rectangle of it under an area; null
// when neither the parent nor the grandparent has one.
NSMBitmap* ParentSourceUnder(const NSMControl* control, int slot, const RECT& area, RECT* under)
{
    // Where the owner shows a state image, the part must be that of the same state slot, or bitmap
    // and rectangle would not belong together. A right edge of 0 is taken as nothing found.
    const NSMControl* owner = ImageOwner(control, slot);
    if (!owner)
        return nullptr;
    *under = AreaInPart(owner, owner->bitmaps[slot] ? slot : owner->stateValue, area);
    return under->right ? ParentBitmap(owner, slot) : nullptr;
}

// A fader composed in the memory DC takes its frames there, or the copy to
// the screen would cover them.
struct FrameTarget {
    HDC dc;
    RECT rect;
};

FrameTarget FrameTargetOf(NSMControl* control)
{
    // Inside the memory DC the control sits at (0, 0), so the frame's rectangle loses the
    // control's position.
    if (control->type == kControlFader && CanvasOf(control).composed)
        return FrameTarget{control->window->root.memoryDC, DeviceRect(0, 0, control->width, control->height)};
    return FrameTarget{control->window->root.paintDC, DeviceRectOf(control)};
}

} // namespace

// Turns a link group id into the number shown to the user. Groups start at 70000 and come in
// blocks of a thousand, each counting from 1: 70000 gives 1 and 71004 gives 5. From 76000 on it is
// one open block, so 77000 gives 1001. Lower ids give 0, meaning no number.
int NSMLinkGroupNumber(int32_t group)
{
    if (group < 70000)
        return 0;
    const int thousand = std::min((group - 70000) / 1000, 6);
    return group - (69999 + 1000 * thousand);
}

// Copies the piece of the parent's or grandparent's image that lies under the control. The result
// tells whether there was such an image; PaintHFader and PaintButton choose their fallback by it.
bool NSMDrawParentPart(NSMControl* control, int slot, bool intoMemoryDC)
{
    const NSMWindowPart& root = control->window->root;
    const RECT area{control->left, control->top, control->right, control->bottom};
    RECT under{};
    NSMBitmap* bitmap = ParentSourceUnder(control, slot, area, &under);
    if (!bitmap)
        return false;
    HDC dc = intoMemoryDC ? root.memoryDC : root.paintDC;
    NSMDrawBitmapPart(bitmap, dc, intoMemoryDC ? 0 : control->left, intoMemoryDC ? 0 : control->top, &under, 0);
    return true;
}

// Produces what lies behind a control or its value box, given by rect in window layout units.
// Modes 1, 2, 3 and 5 return an image to keep, reusing the cache passed in; mode 4 draws directly
// and hands the cache back unchanged, as do unknown modes. The caller must store the result in
// place of its old pointer.
NSMBitmap* NSMMakeBackground(NSMControl* control, bool valueBox, const RECT& rect, NSMBitmap* cache, NSMBitmap* overlay,
                             RECT* overlayPart)
{
    NSMControl* window = control->window;
    NSMWindowPart& root = window->root;
    NSMBitmapList* list = &root.bitmaps;
    HDC dc = root.paintDC;
    switch (control->backgroundMode) {
    // Takes whatever is on the screen at that moment, so it depends on what was painted before.
    case 1: return NSMGrabBitmap(list, dc, &rect, cache);
    case 2:
    case 3: {
        RECT under{};
        NSMBitmap* background = nullptr;
        // Mode 2 looks at the window's image, mode 3 at that of the nearest ancestor.
        if (control->backgroundMode == 2) {
            background = window->bitmaps[0];
            under = AreaInPart(window, 0, rect);
        } else {
            background = ParentSourceUnder(control, 0, rect, &under);
        }
        if (!background)
            return cache;
        cache = NSMComposeBitmap(list, dc, &under, cache, background, nullptr);
        if (overlay) {
            HDC memory = CreateCompatibleDC(dc);
            // The control's own image is drawn into the kept bitmap through a temporary DC. A
            // bitmap can be selected into just one DC at a time, so the old one goes back before
            // the DC is deleted and the result is drawn elsewhere.
            HGDIOBJ old = SelectObject(memory, cache->deviceBitmap);
            NSMDrawBitmap(overlay, memory, 0, 0, overlayPart, 0);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        return cache;
    }
    case 4: {
        // Matches the canvas of a composed fader; a value box is always drawn on the screen.
        const bool intoMemory = control->type == kControlFader && !valueBox && root.memoryDC;
        HDC target = intoMemory ? root.memoryDC : dc;
        RECT under{};
        if (NSMBitmap* part = ParentSourceUnder(control, 0, rect, &under))
            NSMDrawBitmapPart(part, target, intoMemory ? 0 : rect.left, intoMemory ? 0 : rect.top, &under, 0);
        return cache;
    }
    case 5: {
        // The window's pattern, continued under the control as if the whole
        // window were tiled with it.
        NSMBitmap* pattern = window->bitmaps[1] ? window->bitmaps[1] : window->bitmaps[0];
        if (!pattern)
            return cache;
        MixerState& state = GetMixerState();
        const int left = DeviceX(rect.left), top = DeviceY(rect.top);
        const int right = DeviceX(rect.right), bottom = DeviceY(rect.bottom);
        const double zoomX = state.drawScaleX, zoomY = state.drawScaleY;
        // The bounds are in device pixels by now, so drawing must not scale them again.
        state.drawScaleX = state.drawScaleY = 1.0;
        // Starts at a multiple of the tile size counted from the window's corner, which keeps the
        // pattern aligned with its surroundings. For left 200 the first x is 190, and the piece
        // begins 10 columns into the tile.
        for (int y = top - top % kTileSize; y < bottom; y += kTileSize) {
            for (int x = left - left % kTileSize; x < right; x += kTileSize) {
                RECT piece{std::max(0, left - x), std::max(0, top - y), std::min(kTileSize, right - x),
                           std::min(kTileSize, bottom - y)};
                NSMDrawBitmapPart(pattern, dc, x + piece.left, y + piece.top, &piece, 0);
            }
        }
        state.drawScaleX = zoomX;
        state.drawScaleY = zoomY;
        // Comes after the scales are restored, since rect is still in layout units, as it is for
        // mode 1.
        return NSMGrabBitmap(list, dc, &rect, cache);
    }
    default: return cache;
    }
}

// Draws the background of a fader, or of its value box. Modes 0 and 5 draw the control's own
// image, mode 4 puts it over the parent's, and the others keep a finished image that is rebuilt
// only when needed.
void NSMPaintFaderBackground(NSMControl* control, bool valueBox)
{
    if (!IsFaderType(control->type))
        return;
    NSMWindowPart& root = control->window->root;
    RECT part;
    NSMBitmap* source = BackgroundSource(control, &part);
    const NSMFaderValues& values = control->fader.values;
    const FaderCanvas canvas = valueBox ? FaderCanvas{root.paintDC, control->left, control->top, false}
                                        : CanvasOf(control);
    const int x = canvas.originX + (valueBox ? values.boxX : 0);
    const int y = canvas.originY + (valueBox ? values.boxY : 0);
    const RECT area = valueBox ? RECT{control->left + values.boxX, control->top + values.boxY,
                                      control->left + values.boxX + values.boxWidth,
                                      control->top + values.boxY + values.boxHeight}
                               : RECT{control->left, control->top, control->right, control->bottom};
    // A value box has no image of its own to lay over the background.
    NSMBitmap* overlay = valueBox ? nullptr : source;
    const int mode = control->backgroundMode;
    if ((mode == 0 || mode == 5) && !valueBox) {
        NSMDrawBitmap(source, canvas.dc, x, y, &part, 0);
    } else if (mode == 4) {
        // With the window background already under a control drawn directly, the parent's image
        // would only repeat it. A memory DC holds no such background and needs it each time.
        if (!root.backgroundPainted || canvas.composed)
            NSMMakeBackground(control, valueBox, area, nullptr, overlay, &part);
        if (overlay)
            NSMDrawBitmap(source, canvas.dc, x, y, &part, 0);
    } else {
        // Bound by reference, so the rebuilt image lands in the proper one of the two caches.
        NSMBitmap*& cache = valueBox ? control->fader.values.boxBackground : control->bitmaps[kBackgroundCacheSlot];
        if (!cache || (control->state & kStateMoved)) {
            // Mode 1 grabs the screen, so a control that draws directly must have its own image
            // there first to be part of the kept one.
            if (mode == 1 && overlay)
                NSMDrawBitmap(source, canvas.dc, x, y, &part, 0);
            cache = NSMMakeBackground(control, valueBox, area, cache, overlay, &part);
        }
        // The kept image holds the control's own, so it is drawn on every
        // paint, over a fresh window background too.
        NSMDrawBitmap(cache, canvas.dc, x, y, nullptr, 0);
    }
    // With a value box shown the flag stays, because the box's cache is tested against it in a
    // call of its own.
    if (!(values.boxBits & kBoxShown))
        control->state &= ~kStateMoved;
}

// Draws a section's image with the rows hidden by the view cut out, so that the rows below move
// up. Neighbouring visible rows are gathered into one band to save calls. A width override or
// height limit of 0 means none, and a disabled section draws nothing.
void NSMPaintSection(NSMControl* window, NSMControl* section, int x, int slot, int sourceXOffset, int widthOverride,
                     int heightLimit)
{
    NSMBitmap* bitmap = section->bitmaps[slot];
    if (!(section->state & kStateEnabled) || !bitmap)
        return;
    const RECT& part = section->parts[slot];
    // A set part is widened by one column; without a part the whole bitmap is used.
    RECT source = part.right ? RECT{part.left, part.top, part.right + 1, part.bottom}
                             : RECT{0, 0, bitmap->width, bitmap->height};
    OffsetRect(&source, sourceXOffset, 0);
    if (widthOverride)
        source.right = source.left + widthOverride;
    if (heightLimit)
        source.bottom = std::min<LONG>(source.bottom, source.top + heightLimit);
    HDC dc = window->root.paintDC;
    const MixerLayout& layout = GetMixerLayout();
    // The source position counts every row and the destination only the visible ones. The pending
    // height belongs to visible rows not drawn yet.
    int sourceTop = source.top;
    int destination = 0;
    int pending = 0;
    const MixerStripRow* rows = GetMixerStripRows();
    auto hideBit = [rows](int id) {
        for (const MixerStripRow* row = rows; row->name; ++row)
            if (row->id == id)
                return row->hideBit;
        // A row missing from the table has no bit and can't be hidden.
        return 0u;
    };
    auto drawBand = [&](int height) {
        if (height <= 0)
            return;
        // Row heights may add up to more than the image holds, so the band ends with the source.
        RECT band{source.left, sourceTop, source.right, std::min<LONG>(source.bottom, sourceTop + height)};
        if (band.bottom > band.top)
            NSMDrawBitmapPart(bitmap, dc, x, section->top + destination, &band, 0);
        sourceTop += height;
        destination += height;
    };
    for (int i = 0; i < layout.rowOrderCount; ++i) {
        const int id = layout.rowOrder[i];
        const int height = layout.rowHeights[id];
        const uint32_t bit = hideBit(id);
        if (bit && (window->root.viewBits & bit)) {
            // Draws what was gathered before the gap. With rows of 40, 30 and 50 and the second
            // hidden, rows 0 to 40 go to 0, and then 70 to 120 go to 40.
            drawBand(pending);
            pending = 0;
            sourceTop += height; // the hidden row is left out of the source only
        } else {
            pending += height;
        }
    }
    drawBand(pending);
    // The image may continue below the last row; that rest follows directly. A negative height is
    // dropped by drawBand.
    drawBand(source.bottom - sourceTop);
}

// Draws two L-shaped lines one pixel inside the control. Light at the left and top looks raised;
// sunken swaps the two pens.
void NSMDrawFrame3D(NSMControl* control, bool sunken)
{
    NSMControl* window = control->window;
    const FrameTarget target = FrameTargetOf(control);
    HDC dc = target.dc;
    const int left = target.rect.left + 1;
    const int top = target.rect.top + 1;
    const int right = target.rect.right - 1;
    const int bottom = target.rect.bottom - 1;
    SelectPen(window, dc, State().pens[sunken ? kPenDarkEdge : kPenLightEdge]);
    MoveToEx(dc, left, bottom, nullptr);
    LineTo(dc, left, top);
    LineTo(dc, right, top);
    SelectPen(window, dc, State().pens[sunken ? kPenLightEdge : kPenDarkEdge]);
    MoveToEx(dc, left, bottom, nullptr);
    LineTo(dc, right, bottom);
    LineTo(dc, right, top + 1);
}

// Outlines a control or its value box. Negative indices mean colours of the control and are filled
// as thin rectangles; the others name a shared pen, which may turn into a hatched corner depending
// on the view.
void NSMDrawFrame(NSMControl* control, int penIndex, bool inValueBox)
{
    NSMControl* window = control->window;
    NSMWindowPart& root = window->root;
    // -1 the frame colour, -2 the fill colour.
    const COLORREF colour = penIndex == -1 ? control->colours[5] : penIndex == -2 ? control->colours[1] : 0;
    if (penIndex < 0 && !IsSet(colour))
        return;
    // Red and green marks carry a meaning of their own and keep their full outline, as does
    // everything in selection mode.
    const bool hatched = (root.viewBits & 0x400) && !(root.viewBits & kViewSelectionMode) && penIndex >= 0 &&
                         penIndex != kPenRed && penIndex != kPenGreen;
    if (hatched && inValueBox)
        return;
    const FrameTarget target = FrameTargetOf(control);
    HDC dc = target.dc;
    RECT rect = target.rect;
    if (inValueBox && IsFaderType(control->type)) {
        // The box lies on the screen even if the fader is composed in memory, so the target is
        // switched back.
        dc = root.paintDC;
        const NSMFaderValues& values = control->fader.values;
        rect = DeviceRect(control->left + values.boxX, control->top + values.boxY,
                          control->left + values.boxX + values.boxWidth, control->top + values.boxY + values.boxHeight);
    }
    if (penIndex < 0) {
        // A flat control is a line: one strip is enough.
        if (rect.bottom - rect.top < 2) {
            SolidRect(dc, RECT{rect.left, rect.top, rect.right, rect.top + 1}, colour);
            return;
        }
        SolidRect(dc, RECT{rect.left, rect.top, rect.right, rect.top + 1}, colour);
        SolidRect(dc, RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
        SolidRect(dc, RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
        SolidRect(dc, RECT{rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
        return;
    }
    if (hatched) {
        SelectPen(window, dc, State().pens[kPenCurrentInverted]);
        // Diagonals across the top left corner, growing by a pixel each: k = 3 runs from 3 right
        // of the corner to 3 below it. The count is limited so that they stay inside the
        // rectangle.
        const int count = std::min({root.selectionWidth, int(rect.right - rect.left), int(rect.bottom - rect.top)});
        for (int k = 1; k <= count; ++k) {
            MoveToEx(dc, rect.left + k, rect.top, nullptr);
            LineTo(dc, rect.left, rect.top + k);
        }
        return;
    }
    SelectPen(window, dc, State().pens[penIndex]);
    if (rect.bottom - rect.top < 2) {
        MoveToEx(dc, rect.left, rect.top, nullptr);
        LineTo(dc, rect.right, rect.top);
        return;
    }
    // Rectangle would fill the inside with the current brush and cover the control.
    HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(dc, brush);
}

// Draws a level meter from an image of it lit and one of it dark, each cut at the current level,
// with a mark for the peak. Vertical meters remember the length drawn, so an incremental call
// touches only what changed; it relies on the earlier picture still being on the target.
// Horizontal ones are drawn whole each time.
void NSMPaintMeter(NSMControl* meter, HDC dc, bool incremental, bool withoutBitmaps)
{
    if (meter->type != kControlMeter)
        return;
    NSMMeterPart& part = meter->meter;
    // The meter's own image or the piece of the parent's beneath it; null leaves that portion
    // undrawn.
    auto image = [meter](int slot, RECT* rect) -> NSMBitmap* {
        *rect = meter->parts[slot];
        if (meter->bitmaps[slot])
            return meter->bitmaps[slot];
        const RECT area{meter->left, meter->top, meter->right, meter->bottom};
        return ParentSourceUnder(meter, slot, area, rect);
    };
    RECT offPart, onPart;
    NSMBitmap* off = image((meter->state & 0x10000) && meter->bitmaps[2] ? 2 : 0, &offPart);
    NSMBitmap* on = image(1, &onPart);
    // A slice [from, to) of an image along the meter.
    auto slice = [&](NSMBitmap* bitmap, const RECT& imagePart, bool horizontal, int from, int to) {
        if (!bitmap || to <= from)
            return;
        RECT source = imagePart.right ? imagePart : RECT{0, 0, bitmap->width, bitmap->height};
        if (horizontal) {
            source.right = source.left + to;
            source.left += from;
            NSMDrawBitmapPart(bitmap, dc, meter->left + from, meter->top, &source, 0);
        } else {
            // Lengths count from the bottom while image rows count from the top: in a meter 100
            // high, 30 to 50 is rows 50 to 70.
            const int top = meter->height - to;
            const int bottom = meter->height - from;
            source.bottom = source.top + bottom;
            source.top += top;
            NSMDrawBitmapPart(bitmap, dc, meter->left, meter->top + top, &source, 0);
        }
    };
    if (part.bits & kMeterHorizontal) {
        const int lit = static_cast<int>(meter->width * part.level);
        const int peak = static_cast<int>(meter->width * part.peak);
        slice(on, onPart, true, 0, std::min(lit, meter->width));
        slice(off, offPart, true, lit, meter->width);
        if (lit < peak) {
            // Keeps the four-unit mark inside the meter when the peak is at the far end.
            const int at = std::min(peak, meter->width - 4);
            slice(on, onPart, true, at, at + 4);
        }
    } else {
        const int lit = static_cast<int>(meter->height * part.level);
        const int peak = static_cast<int>(meter->height * part.peak);
        const int before = part.drawnLength;
        if (withoutBitmaps) {
            SolidRect(dc, DeviceRect(meter->left, meter->bottom - lit, meter->right, meter->bottom),
                      State().colours.grayedPeak);
        } else {
            // Rising from 40 to 60 draws only 40 to 60, while falling back redraws the lit part
            // from 0.
            slice(on, onPart, false, incremental && lit > before ? before : 0, lit);
        }
        // An incremental call darkens just the stretch given up: falling from 60 to 40 draws 40 to
        // 60, and rising draws nothing here.
        slice(off, offPart, false, lit, incremental ? std::max(before, lit) : meter->height);
        part.drawnLength = lit;
        if (lit < peak) {
            const int top = std::min(peak, meter->height);
            // The mark is the four rows ending at the peak, cut off at the bottom of the meter.
            slice(on, onPart, false, std::max(0, top - 4), top);
        }
        part.drawnPeak = peak;
    }
    if (IsSet(meter->colours[1]))
        SolidRect(dc, DeviceRect(meter->left, meter->bottom - 4, meter->left + 4, meter->bottom), meter->colours[1]);
}

// Paints one control and what belongs to it. Content comes first, then frames, label and value
// box. Windows and groups return early, after their children, and so get no frame or label
// themselves.
void NSMPaintControl(NSMControl* control)
{
    if (!control || !(control->state & kStateVisible) || !control->window)
        return;
    NSMWindowPart& root = control->window->root;
    HDC dc = root.paintDC;
    // Outside NSMPaintWindow there is no paint DC, and a call does nothing.
    if (!dc)
        return;
    // All coordinates here count from the window's corner, so a shifted origin must be cleared
    // before the visibility test and the drawing.
    SetWindowOrgEx(dc, 0, 0, nullptr);
    if (IsSkippedWhenHidden(control))
        return;
    switch (control->type) {
    case kControlButton: PaintButton(control); break;
    case kControlFader: PaintFader(control); break;
    case kControlHFader: PaintHFader(control); break;
    case kControlKnob: PaintKnob(control); break;
    case kControlScrollbar: PaintScrollbar(control); break;
    case kControlMeter:
        // Without bitmaps of its own a fed meter is drawn by its owner.
        if (control->meter.bits & kMeterFromBitmaps)
            NSMPaintMeter(control, dc, false, false);
        else if (!(control->meter.bits & kMeterNotFed) && control->onPaint)
            control->onPaint(control);
        break;
    case kControlSurroundPan: PaintSurround(control); break;
    case kControlUserDrawn:
        if (control->onPaint)
            control->onPaint(control);
        else
            PaintPicture(control);
        break;
    case kControlWindow:
    case kControlFloatingWindow:
        // Has to precede the children, which would be painted over otherwise and which read the
        // flag it sets.
        PaintWindowBackground(control);
        PaintChildren(control);
        return;
    default:
        if (IsGroupType(control->type)) {
            PaintChildren(control);
            return;
        }
        PaintPicture(control);
        break;
    }
    PaintFramesAndMarks(control);
    PaintLabel(control);
    if (IsFaderType(control->type))
        PaintValueBox(control);
    // Last, so that the frames drawn into the memory DC reach the screen with the fader.
    if (control->type == kControlFader)
        CopyComposedFader(control);
}

// Entry point for painting a whole window into a DC supplied by the caller, who keeps ownership of
// it. It sets up the state the other functions rely on, paints the tree, and then undoes its
// selections and frees what it made.
void NSMPaintWindow(NSMControl* window, HDC dc)
{
    NSMWindowPart& root = window->root;
    MixerState& state = GetMixerState();
    const bool scaled = root.zoomMode == 3;
    state.drawScaleX = scaled ? root.zoomX : 1.0;
    state.drawScaleY = scaled ? root.zoomY : 1.0;
    // The fonts depend on the zoom and are made again only when its key differs from the one they
    // were made for.
    if (NSMFontZoomKey(state.drawScaleY) != static_cast<int32_t>(state.fontScale))
        NSMMakeFonts(state.drawScaleY);
    root.paintDC = dc;
    root.memoryDC = CreateCompatibleDC(dc);
    // Starts with the size earlier paints needed, so EnsureMemoryBitmap seldom has to replace it.
    HBITMAP scratch = CreateCompatibleBitmap(dc, state.scratchWidth, state.scratchHeight);
    HGDIOBJ oldBitmap = SelectObject(root.memoryDC, scratch);
    root.drawBitmaps = root.drawFrames = 1;
    // Forces the background, whatever controlsDirty says.
    root.fullRepaint = 1;
    // The DC is new to this code; a pen remembered from an earlier paint would make SelectPen skip
    // a selection that is needed.
    root.currentPen = nullptr;
    NSMPaintControl(window);
    // The DC gets its own objects back before the caller has it again, which also leaves the
    // mixer's pens and fonts free to be deleted.
    if (root.restorePen)
        SelectObject(dc, root.restorePen);
    if (root.restoreFont)
        SelectObject(dc, root.restoreFont);
    if (root.restoreMemoryPen)
        SelectObject(root.memoryDC, root.restoreMemoryPen);
    root.restorePen = root.restoreFont = root.restoreMemoryPen = nullptr;
    // Deletes the bitmap selected now, which may be a larger one put in by EnsureMemoryBitmap, and
    // not necessarily the one made above.
    DeleteObject(SelectObject(root.memoryDC, oldBitmap));
    DeleteDC(root.memoryDC);
    root.memoryDC = nullptr;
    root.paintDC = nullptr;
    root.currentPen = nullptr;
    // The scale is global, so code that runs between paints finds it at 1.0 and not at this
    // window's zoom.
    state.drawScaleX = state.drawScaleY = 1.0;
}
