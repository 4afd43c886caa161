// Painting a control tree with the test skin, pixels sampled: fader thumbs,
// knob pointers, button states, key colour and grey, scroll bar thumbs,
// meter segments, hidden strip rows and link-group numbers.
#include "MixerSkinFixture.h"

#include "mixer/MixerState.h"
#include "mixer/MixerTrackControls.h"

#include "mixer/MixerLayout.h"
#include "mixer/NSMPaint.h"
#include "mixer/NSMPlacement.h"

namespace {

// Builds a small control tree under one window, paints it with NSMPaintWindow into a memory canvas
// and compares single pixels with colours known from the skin bitmaps. Tests create controls below
// the shared window, give them images through SetPart and set values directly in the structures,
// so no input handling is involved. Painting also writes results back, such as thumb positions and
// state bits, and several tests read those after the paint. The mixer layout is shared by the
// whole process, so it is reset both before and after each test.
class TreePainting : public MixerSkinFixture {
protected:
    void SetUp() override
    {
        MixerSkinFixture::SetUp();
        ResetMixerLayout(GetMixerLayout(), 4);
        NSMInitControl(&window, kControlWindow, 0, 0, 300, 260);
        NSMInitBitmapList(&window.root.bitmaps, Folder().c_str());
        window.root.backgroundMode = 0; // a plain window without a background bitmap
    }
    void TearDown() override
    {
        // The tree goes first, while the bitmap list its controls take their images from still
        // exists. The list sits in window.root and is freed by its own call, and the base fixture
        // closes last, in the reverse order of SetUp.
        NSMFreeControl(&window);
        NSMFreeBitmapList(&window.root.bitmaps);
        ResetMixerLayout(GetMixerLayout(), 4);
        MixerSkinFixture::TearDown();
    }
    // Gives a control an image for one slot and the rectangle of the bitmap to use. The rectangle
    // is written after the bitmap is set, so the one passed here is what stays. Left empty, it
    // stands for the whole image.
    void SetPart(NSMControl* control, int slot, const char* file, RECT part = {})
    {
        NSMSetControlBitmap(control, slot, file);
        control->parts[slot] = part;
    }
    // Sets the zoom on every call, so a paint without an argument returns to 1.0 even after a
    // scaled one.
    void Paint(MixerCanvas& canvas, double zoom = 1.0)
    {
        window.root.zoomX = window.root.zoomY = zoom;
        NSMPaintWindow(&window, canvas.dc);
    }
    NSMControl window{};
};

// The thumb is 39 pixels high, so its travel in a fader of 200 is 200 - 39 = 161. The top offset
// is (1 - value) x 161: 0 at value 1, 161 at value 0, and 80.5 cut to 80 at 0.5. Row 19 is the
// middle of the 39.
TEST_F(TreePainting, AFaderThumbTravelsFromTheTopAtOneToHeightLessThumbAtZero)
{
    NSMControl* fader = NSMCreateControl(&window, kControlFader, 10, 5, 24, 200);
    SetPart(fader, 1, "Fader_Thumb.bmp");
    for (const auto& [value, offset] : {std::pair{1.0, 0}, {0.0, 161}, {0.5, 80}}) {
        SCOPED_TRACE(value);
        fader->fader.values.value = value;
        // A new canvas for each value, because the window has no background that would paint over
        // the thumb of the pass before.
        MixerCanvas canvas(300, 260);
        Paint(canvas);
        // The thumb's white middle row, at its x offset of 2 (+1 past its key column).
        EXPECT_EQ(canvas.At(10 + 2 + 1, 5 + offset + 19), 0xFFFFFFu);
        EXPECT_EQ(canvas.At(10 + 2 + 1, 5 + offset + 18), RGB(30, 200, 30));
        EXPECT_EQ(canvas.At(10 + 2, 5 + offset + 18), kMagenta); // opaque: its key column shows
    }
}

// A fader is composed off screen and copied: its frames go there too, or
// the copy would cover them.
TEST_F(TreePainting, AComposedFaderKeepsItsFramesOverItsImage)
{
    // One way for a frame to come about. The frame is sampled at column x and halfway down the
    // fader, clear of the corners.
    struct Case {
        const char* name;
        uint32_t style;
        COLORREF frameColour;
        uint32_t viewBits;
        int x; // a pixel column of the frame, in the fader
        COLORREF expected;
    };
    // In a fader 24 wide, column 0 is the left edge, 23 the right edge and 1 the column just
    // inside the left edge. CLR_INVALID means no frame colour, so the second and third cases get
    // their pixel from the selection mode and from the raised style alone.
    for (const Case c : {Case{"frame colour", 0, RGB(0, 0, 255), 0, 0, RGB(0, 0, 255)},
                         Case{"selection mode", 0, CLR_INVALID, kViewSelectionMode, 23, RGB(255, 0, 0)},
                         Case{"raised", kStyleFrame3D, CLR_INVALID, 0, 1, RGB(0xDC, 0xDC, 0xDC)}}) {
        SCOPED_TRACE(c.name);
        NSMControl* fader = NSMCreateControl(&window, kControlFader, 10, 5, 24, 30);
        SetPart(fader, 0, "strip_bg.bmp");
        fader->backgroundMode = 0; // its own image under the thumb
        fader->style |= c.style;
        fader->colours[5] = c.frameColour;
        window.root.viewBits = c.viewBits;
        // The selection frame belongs to the current control, so the fader has to be current for
        // the second case to show red.
        window.root.current = fader;
        MixerCanvas canvas(300, 260);
        Paint(canvas);
        EXPECT_EQ(canvas.At(10 + c.x, 5 + 15), c.expected);
        EXPECT_EQ(canvas.At(10 + 12, 5 + 15), GradientAt(12, 15)); // the image inside
        // Cleared before the fader is freed, or the root would keep a pointer to a control that no
        // longer exists.
        window.root.current = nullptr;
        NSMFreeControl(fader);
    }
    window.root.viewBits = 0;
}

struct PointerCase {
    double value;
    int dx, dy; // from the centre, a pixel on the pointer
    COLORREF colour;
};

// The pointer sweeps 300 degrees clockwise, from 240 at value 0 to -60 at value 1, so 0.5 gives
// 240 - 150 = 90, straight up. At 240 degrees a point about 9.4 pixels out is at -4.7 across and
// 8.2 down, which is the pixel (-5, 8); value 1 is its mirror image. Both lie well inside the
// outer radius of 14.
TEST_F(TreePainting, AKnobPointerStandsUpAtHalfAndAt240AndMinus60DegreesAtTheEnds)
{
    NSMControl* knob = NSMCreateControl(&window, kControlKnob, 100, 100, 32, 32);
    knob->fader.geometry.thumbHeight = 14; // the outer radius
    const PointerCase cases[] = {
        {0.5, 0, -10, 0xFAFAFA},
        {0.0, -5, 8, 0x787878}, // at the default: the default mark's colour
        {1.0, 5, 8, 0xFAFAFA},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.value);
        knob->fader.values.value = c.value;
        MixerCanvas canvas(300, 260);
        Paint(canvas);
        // The centre used for a 32 pixel knob is 15 across but 16 down, so the two offsets must
        // not be swapped or made equal.
        const int centreX = 100 + 15, centreY = 100 + 16;
        EXPECT_EQ(canvas.At(centreX + c.dx, centreY + c.dy), c.colour);
        // The mirrored point stays clear.
        EXPECT_EQ(canvas.At(centreX - c.dx, centreY - c.dy == centreY + c.dy ? centreY + 12 : centreY - c.dy),
                  MixerCanvas::kFill);
    }
}

// An aux send's knob marks a raised send in the skin's grey, where a pan
// knob turned away from its middle keeps the skin's knob mark.
TEST_F(TreePainting, AnAuxKnobMarksARaisedSendInTheSkinsGrey)
{
    // The colours belong to the global mixer state, which ResetMixerLayout does not take as an
    // argument, so the test saves this one and puts it back itself.
    const COLORREF saved = GetMixerState().colours.grayedPeak;
    GetMixerState().colours.grayedPeak = RGB(10, 200, 90);
    for (const bool aux : {true, false}) {
        SCOPED_TRACE(aux);
        NSMControl* knob = NSMCreateControl(&window, kControlKnob, 100, 100, 32, 32);
        aux ? SetupAuxKnob(knob) : SetupPanKnob(knob);
        // Set after the setup call, so that the radius the sampled pixels depend on holds for both
        // kinds of knob.
        knob->fader.geometry.thumbHeight = 14;
        // Upright at 0.5 is already a raised send for the aux knob but the resting middle for the
        // pan knob, so the pan knob is turned to 1.0. That is why the two are sampled at different
        // places: 10 above the centre, and 5 right and 8 down.
        knob->fader.values.value = aux ? 0.5 : 1.0;
        MixerCanvas canvas(300, 260);
        Paint(canvas);
        const int centreX = 100 + 15, centreY = 100 + 16;
        if (aux)
            EXPECT_EQ(canvas.At(centreX, centreY - 10), RGB(10, 200, 90));
        else
            EXPECT_EQ(canvas.At(centreX + 5, centreY + 8), 0xFAFAFAu);
        // Both passes use the same place in the window, so the first knob must be gone before the
        // second is painted.
        NSMFreeControl(knob);
    }
    GetMixerState().colours.grayedPeak = saved;
}

// State 0 shows slot 1 and state 1 shows slot 2. State 3 has no image of its own here and falls
// back to the normal one in slot 1.
TEST_F(TreePainting, AButtonShowsTheSlotOfItsStateOrItsNormalImage)
{
    NSMControl* button = NSMCreateControl(&window, kControlButton, 40, 40, 16, 16);
    // Both slots use the same bitmap, with the red left half for the normal state and the green
    // right half for the pressed one, so a wrong source rectangle shows up as a wrong colour.
    SetPart(button, 1, "button.bmp", RECT{0, 0, 16, 16});
    SetPart(button, 2, "button.bmp", RECT{16, 0, 32, 16});
    for (const auto& [state, colour] : {std::pair{0, RGB(200, 40, 40)}, {1, RGB(40, 200, 40)}, {3, RGB(200, 40, 40)}}) {
        SCOPED_TRACE(state);
        button->stateValue = state;
        MixerCanvas canvas(300, 260);
        Paint(canvas);
        EXPECT_EQ(canvas.At(48, 48), colour);
        // The corner pixel of each half has the key colour. It is expected to show, since the
        // button was not made transparent.
        EXPECT_EQ(canvas.At(40, 40), state == 1 ? RGB(255, 0, 255) : kMagenta);
    }
}

// A combination of view and link bits with the mark colour it should give. A COLORREF holds blue,
// green, red from high to low byte, so 0x0000FF is red and 0x5050C8 is a light red.
struct FocusCase {
    uint32_t viewBits;
    uint32_t linkFlags;
    COLORREF mark;
};

TEST_F(TreePainting, TheCurrentControlsValueBoxCarriesAFocusMarkInTheSkinsPen)
{
    NSMControl* knob = NSMCreateControl(&window, kControlKnob, 200, 100, 32, 32);
    NSMSetValueBox(knob, 0, 40, 30, 0xFFFFFF); // the box at 200..230, 140..154
    // Without the focus mark bit the mark is red. With it the mark is grey, or reddish when the
    // control's link is inverted. Selection mode wins over both and brings the plain red back, as
    // the last case shows with all the bits set.
    const FocusCase cases[] = {
        {0, 0, 0x0000FF},
        {kViewBoxFocusMarks, 0, 0x505050},
        {kViewBoxFocusMarks, kLinkInverted, 0x5050C8},
        {kViewBoxFocusMarks | kViewSelectionMode, kLinkInverted, 0x0000FF},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.viewBits + c.linkFlags);
        window.root.viewBits = c.viewBits;
        knob->linkFlags = c.linkFlags;
        window.root.current = knob;
        MixerCanvas canvas(300, 260);
        Paint(canvas);
        // One pixel halfway down the left edge and one halfway along the top edge of the box, so a
        // mark drawn on one side alone would fail.
        EXPECT_EQ(canvas.At(200, 147), c.mark);
        EXPECT_EQ(canvas.At(215, 140), c.mark);
        window.root.current = nullptr;
        // Painted again with nothing current, on a canvas of its own so that the earlier mark
        // cannot remain in it.
        MixerCanvas plain(300, 260);
        Paint(plain);
        EXPECT_NE(plain.At(200, 147), c.mark) << "only the current control is marked";
    }
}

// Follows one picture through four paints. Leaving out key pixels happens at zoom 1 and above,
// where pixels are set singly; below 1 the image is scaled as a whole and its key colour is copied
// along. The disabled style changes the colours but still skips the key pixels.
TEST_F(TreePainting, TheKeyColourIsTransparentAtOneAndOpaqueScaledAndDisabledIsGrey)
{
    NSMControl* picture = NSMCreateControl(&window, kControlPicture, 20, 20, 64, 16);
    SetPart(picture, 0, "knob_pan.bmp");
    NSMSetBitmapsTransparent(picture, true, false, false);
    MixerCanvas unity(300, 260);
    Paint(unity);
    EXPECT_EQ(unity.At(20, 21), MixerCanvas::kFill); // a key corner, one row lower
    EXPECT_EQ(unity.At(25, 21), RGB(40, 20, 200));
    MixerCanvas scaled(300, 260);
    Paint(scaled, 0.8);
    EXPECT_EQ(scaled.At(16, 16), kMagenta); // 20 x 0.8 = 16
    // Six pixels into the scaled picture is about 6 / 0.8 = 7.5 pixels into the source, inside the
    // knob's coloured area.
    EXPECT_EQ(scaled.At(16 + 6, 16 + 6), RGB(40, 20, 200));
    // Above unity the pixels are still set one by one, unscaled.
    MixerCanvas enlarged(300, 260);
    Paint(enlarged, 1.3);
    // The position is scaled even though the pixels are not: 20 x 1.3 = 26. So 26 + 5 is column 5
    // of the image, and row 27 is its row 1.
    EXPECT_EQ(enlarged.At(26, 27), MixerCanvas::kFill);
    EXPECT_EQ(enlarged.At(26 + 5, 27), RGB(40, 20, 200));
    picture->style |= kStyleDisabled;
    MixerCanvas grey(300, 260);
    Paint(grey);
    // A plain average without weights, in whole numbers: 260 / 3 = 86 for each of the three
    // channels.
    const int value = (40 + 20 + 200) / 3;
    EXPECT_EQ(grey.At(25, 21), RGB(value, value, value));
    EXPECT_EQ(grey.At(20, 21), MixerCanvas::kFill);
}

// The thumb begins 6 pixels in, and 8 visible strips of 16 give it half of a run of 100, so it
// covers 6 to 56. With strip 8 first it begins at 6 + 50 = 56. Its end is exclusive: the dark edge
// is drawn at 55.
TEST_F(TreePainting, TheScrollbarThumbCoversItsShareOfTheStrips)
{
    GetMixerLayout().optionsB |= kLayoutTracksSingle;
    NSMControl* scrollbar = NSMCreateControl(&window, kControlScrollbar, 0, 240, 111, 12);
    window.root.visibleStrips = 8;
    window.root.stripCount = 16;
    MixerCanvas canvas(300, 260);
    // Painting is what works out thumbStart and thumbEnd, so they are read after a paint and are
    // out of date once the strip numbers change.
    Paint(canvas);
    EXPECT_EQ(scrollbar->scrollbar.thumbStart, 6);
    EXPECT_EQ(scrollbar->scrollbar.thumbEnd, 56);
    EXPECT_EQ(canvas.At(30, 246), 0xAAAAAAu);
    EXPECT_EQ(canvas.At(6, 246), 0xDCDCDCu);  // the light edge
    EXPECT_EQ(canvas.At(55, 246), 0x141414u); // the dark edge
    EXPECT_EQ(canvas.At(70, 246), MixerCanvas::kFill);
    window.root.firstVisibleStrip = 8;
    Paint(canvas);
    EXPECT_EQ(scrollbar->scrollbar.thumbStart, 56);
    // In pair mode both numbers are halved, so the thumb keeps its share and its end stays at 56.
    GetMixerLayout().optionsB &= ~kLayoutTracksSingle; // pairs: 4 of 8 steps
    window.root.firstVisibleStrip = 0;
    Paint(canvas);
    EXPECT_EQ(scrollbar->scrollbar.thumbEnd, 56);
}

// With tiling there is no margin at the ends: 4 of 8 strips on a width of 200 give a thumb from 0
// to 100. Slot 0 is the track, 1 the thumb, 2 and 3 its left and right caps. The caps are 32 wide,
// so the right one begins at 100 - 32 = 68 and its green half at 84.
TEST_F(TreePainting, ATiledScrollbarTilesItsTrackAndPutsCapsOnItsThumb)
{
    GetMixerLayout().optionsB |= kLayoutTracksSingle | kLayoutTiledScrollbar;
    NSMControl* scrollbar = NSMCreateControl(&window, kControlScrollbar, 0, 200, 200, 12);
    SetPart(scrollbar, 0, "meter_off.bmp");
    SetPart(scrollbar, 1, "meter_on.bmp");
    SetPart(scrollbar, 2, "button.bmp");
    SetPart(scrollbar, 3, "button.bmp");
    window.root.visibleStrips = 4;
    window.root.stripCount = 8;
    MixerCanvas canvas(300, 260);
    Paint(canvas);
    EXPECT_EQ(scrollbar->scrollbar.thumbStart, 0);
    EXPECT_EQ(scrollbar->scrollbar.thumbEnd, 100);
    EXPECT_EQ(canvas.At(5, 205), RGB(200, 40, 40));  // the left cap
    EXPECT_EQ(canvas.At(40, 205), RGB(0, 220, 0));   // the thumb between the caps
    EXPECT_EQ(canvas.At(90, 205), RGB(40, 200, 40)); // the right cap's second half
    EXPECT_EQ(canvas.At(150, 205), RGB(0, 0, 80));   // the track
    EXPECT_EQ(canvas.At(199, 205), RGB(0, 0, 80));
    EXPECT_EQ(canvas.At(200, 205), MixerCanvas::kFill);
}

// Without tiling each bitmap is cut in proportion to the bar: the 6 pixels left of the thumb are
// worth 6 x 8 / 111, less than one source column, so nothing is drawn there.
TEST_F(TreePainting, AStretchedScrollbarSharesItsBitmapsByWidth)
{
    GetMixerLayout().optionsB |= kLayoutTracksSingle;
    NSMControl* scrollbar = NSMCreateControl(&window, kControlScrollbar, 0, 200, 111, 12);
    SetPart(scrollbar, 0, "meter_off.bmp");
    SetPart(scrollbar, 1, "meter_on.bmp");
    window.root.visibleStrips = 8;
    window.root.stripCount = 16;
    MixerCanvas canvas(300, 260);
    Paint(canvas);
    // The track left of the thumb takes no whole source column of the 8.
    EXPECT_EQ(canvas.At(2, 205), MixerCanvas::kFill);
    EXPECT_EQ(canvas.At(30, 205), RGB(0, 220, 0));
    EXPECT_EQ(canvas.At(100, 205), RGB(0, 0, 80));
    // Nothing to scroll: the thumb over the whole width.
    window.root.stripCount = 8;
    // When all strips fit, the thumb takes the full 111 pixels and drops the 6 pixel margin, so
    // even pixel 2 shows the thumb's image.
    MixerCanvas whole(300, 260);
    Paint(whole);
    EXPECT_EQ(whole.At(2, 205), RGB(0, 220, 0));
    EXPECT_EQ(whole.At(110, 205), RGB(0, 220, 0));
    EXPECT_EQ(scrollbar->scrollbar.thumbEnd, 111);
}

TEST_F(TreePainting, AMeterLightsItsLevelAndAPeakSlice)
{
    NSMControl* meter = NSMCreateControl(&window, kControlMeter, 200, 20, 8, 100);
    SetPart(meter, 0, "meter_off.bmp");
    SetPart(meter, 1, "meter_on.bmp");
    meter->meter.bits = kMeterFromBitmaps;
    meter->meter.level = 0.5;
    meter->meter.peak = 0.8;
    MixerCanvas canvas(300, 260);
    Paint(canvas);
    const COLORREF on = RGB(0, 220, 0), off = RGB(0, 0, 80);
    EXPECT_EQ(canvas.At(203, 20 + 50), on);
    EXPECT_EQ(canvas.At(203, 20 + 99), on);
    EXPECT_EQ(canvas.At(203, 20 + 49), off);
    EXPECT_EQ(canvas.At(203, 20 + 19), off);
    for (int unit = 20; unit < 24; ++unit)
        EXPECT_EQ(canvas.At(203, 20 + unit), on) << unit;
    EXPECT_EQ(canvas.At(203, 20 + 24), off);
    // The lit length is stored in the meter by the paint, in pixels and without the peak slice.
    EXPECT_EQ(meter->meter.drawnLength, 50);
}

// A meter without images of its own shows those of its parent, else of its
// grandparent, at its place in them.
TEST_F(TreePainting, AMeterWithoutImagesTakesThoseOfItsParentOrGrandparent)
{
    // Each pass gives the images to just one ancestor, so the first proves the parent's are found
    // and the second that the search goes one level further.
    for (const bool fromGrandparent : {false, true}) {
        SCOPED_TRACE(fromGrandparent);
        NSMControl* outer = NSMCreateControl(&window, kControlSectionGroup, 100, 0, 60, 120);
        NSMControl* parent = NSMCreateControl(outer, kControlSectionGroup, 0, 0, 60, 120);
        NSMControl* owner = fromGrandparent ? outer : parent;
        SetPart(owner, 0, "meter_off.bmp");
        SetPart(owner, 1, "meter_on.bmp");
        NSMControl* meter = NSMCreateControl(parent, kControlMeter, 2, 10, 4, 80);
        meter->meter.bits = kMeterFromBitmaps;
        meter->meter.level = 0.5;
        // Peak and level are equal, so the peak slice falls within the lit part. Of the 80 rows
        // the lower 40 are lit, which makes row 60 lit and row 20 dark.
        meter->meter.peak = 0.5;
        MixerCanvas canvas(300, 260);
        Paint(canvas);
        EXPECT_EQ(canvas.At(103, 10 + 60), RGB(0, 220, 0)); // lit
        EXPECT_EQ(canvas.At(103, 10 + 20), RGB(0, 0, 80));  // dark
        NSMFreeControl(outer);
    }
}

// A row's hide bit is 1 shifted by its id, so 0x4 hides row 2. The image holds the three rows at
// 0, 10 and 30, and its red value is four times the row number. With the middle row gone, source
// rows 30 to 59 land on 10 to 39, and from 40 on nothing is painted.
TEST_F(TreePainting, AHiddenRowLeavesTheSectionAndTheRowsBelowMoveUp)
{
    MixerLayout& layout = GetMixerLayout();
    layout.rowOrderCount = 3;
    layout.rowOrder[0] = 1; // aux, hide bit 0x2
    layout.rowOrder[1] = 2; // fx, hide bit 0x4
    layout.rowOrder[2] = 6; // eq
    layout.rowHeights[1] = 10;
    layout.rowHeights[2] = 20;
    layout.rowHeights[6] = 30;
    NSMControl* section = NSMCreateControl(&window, kControlSectionGroup, 0, 0, 4, 60);
    SetPart(section, 0, "rows.bmp");
    window.root.backgroundMode = 3;
    window.root.viewBits |= 0x4;
    MixerCanvas canvas(300, 260);
    Paint(canvas);
    EXPECT_EQ(canvas.At(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(1, 9), RGB(36, 0, 0));
    EXPECT_EQ(canvas.At(1, 10), RGB(120, 0, 0)); // source row 30
    EXPECT_EQ(canvas.At(1, 39), RGB(236, 0, 0)); // source row 59
    EXPECT_EQ(canvas.At(1, 40), MixerCanvas::kFill);
}

// In mode 2 the section's image appears twice, at the window's origin and at its own place 200 to
// the right, both starting from the image's first column. Mode 3 draws just the second.
TEST_F(TreePainting, TheMasterFirstModeDrawsTheMasterSectionAtTheOriginBeforeTheSections)
{
    NSMControl* master = NSMCreateControl(&window, kControlSectionGroup, 200, 0, 40, 30);
    NSMSetControlId(master, 702, kNoTrack, 0);
    SetPart(master, 0, "strip_bg.bmp");
    window.root.backgroundMode = 2;
    MixerCanvas canvas(300, 260);
    Paint(canvas);
    EXPECT_EQ(canvas.At(5, 5), GradientAt(5, 5));
    EXPECT_EQ(canvas.At(205, 5), GradientAt(5, 5));
    window.root.backgroundMode = 3;
    MixerCanvas parts(300, 260);
    Paint(parts);
    EXPECT_EQ(parts.At(5, 5), MixerCanvas::kFill);
    EXPECT_EQ(parts.At(205, 5), GradientAt(5, 5));
}

// A knob larger than its image, so that its kept background shows in its
// lower right corner; the image under it changes after the first paint.
TEST_F(TreePainting, AKeptKnobBackgroundStaysUntilTheKnobMoves)
{
    // The knob's background mode and where the image beneath it lives: in the window for modes 1
    // and 2, in the parent for mode 3. The group sits at the origin, so the same pixel coordinates
    // are right for both.
    struct Case {
        int mode;
        bool parentOwnsImage;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(c.mode);
        NSMControl* group = NSMCreateControl(&window, kControlSectionGroup, 0, 0, 40, 30);
        NSMControl* owner = c.parentOwnsImage ? group : &window;
        SetPart(owner, 0, "strip_bg.bmp");
        NSMControl* knob = NSMCreateControl(group, kControlKnob, 10, 5, 20, 20);
        knob->backgroundMode = c.mode;
        SetPart(knob, 1, "knob_1.bmp", RECT{0, 0, 16, 16});
        knob->fader.geometry.thumbX = knob->fader.geometry.thumbY = 2;
        knob->fader.geometry.thumbHeight = 3;
        const RECT clear{0, 0, 40, 30};
        MixerCanvas first(300, 260);
        Paint(first);
        // The 16 pixel image in the 20 pixel knob ends at x 26 and y 21, so (28, 23) is still
        // inside the knob but shows the background.
        EXPECT_EQ(first.At(28, 23), GradientAt(28, 23));
        SetPart(owner, 0, "ms_track.bmp");
        MixerCanvas kept(300, 260);
        // The owner now has another image and the ground is black, so a gradient pixel in this
        // paint can come only from the copy the knob kept.
        FillRect(kept.dc, &clear, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        Paint(kept);
        EXPECT_EQ(kept.At(28, 23), GradientAt(28, 23));
        EXPECT_EQ(kept.At(11, 6), first.At(11, 6)); // the knob's own image is part of it
        // This bit makes the next paint take the background anew, after which the paint clears it.
        // The new image gives 40 + 23 / 4 = 45 in green at row 23.
        knob->state |= kStateMoved;
        MixerCanvas moved(300, 260);
        Paint(moved);
        EXPECT_EQ(moved.At(28, 23), RGB(40, 45, 60));
        EXPECT_FALSE(knob->state & kStateMoved);
        NSMFreeControl(group);
        // The window outlives the pass, so its image is taken off by hand; otherwise it would
        // still lie under the last case, where the parent's image is tested.
        window.bitmaps[0] = nullptr;
    }
}

TEST_F(TreePainting, APatternedValueBoxKeepsItsPieceOfTheWindowsPatternUntilItMoves)
{
    NSMControl* knob = NSMCreateControl(&window, kControlKnob, 2, 2, 32, 32);
    NSMSetValueBox(knob, 0, 40, 30, 0xFFFFFF); // the box at 2..32, 42..56
    // In this mode the box is filled from the window's slot 1 image, lined up with the window and
    // not with the box. Row 50 of the window is therefore row 50 of the pattern: 40 + 50 / 4 = 52.
    knob->backgroundMode = 5;
    SetPart(&window, 1, "ms_track.bmp");
    MixerCanvas first(300, 260);
    Paint(first);
    // Left of the value's text.
    EXPECT_EQ(first.At(2, 50), RGB(40, 40 + 50 / 4, 60)) << "the pattern as if it tiled the window";
    SetPart(&window, 1, "ms_master.bmp");
    MixerCanvas kept(300, 260);
    Paint(kept);
    EXPECT_EQ(kept.At(2, 50), RGB(40, 40 + 50 / 4, 60));
    // Until this bit is set the box repeats its stored piece, even though the window already has
    // another pattern. Unlike a kept knob background, the bit is still set after the paint.
    knob->state |= kStateMoved;
    MixerCanvas moved(300, 260);
    Paint(moved);
    EXPECT_EQ(moved.At(2, 50), RGB(60, 40, 40 + 50 / 4));
    EXPECT_TRUE(knob->state & kStateMoved) << "a shown value box keeps the mark";
}

// Tracks are in pairs here, so one place of trackWidth holds two strips and 8 visible strips make
// 4 places. Three strips fill place 0 and half of place 1, which gets the half-pair image; places
// 2 and 3 get the empty-pair image. Place 4 is past the end. Mode 3 covers none of them.
TEST_F(TreePainting, ASingleImageWindowCoversStripPlacesWithoutATrack)
{
    const MixerLayout& layout = GetMixerLayout();
    NSMControl* area = NSMCreateControl(&window, kControlStripArea, layout.trackAreaLeft, 0, 200, 200);
    SetPart(area, 1, "ms_track.bmp");  // an empty pair of strips
    SetPart(area, 2, "ms_master.bmp"); // the empty half of a pair
    window.root.stripCount = 3;
    window.root.visibleStrips = 8;
    auto placeX = [&](int n) { return layout.trackAreaLeft + layout.trackWidth * n; };
    for (const int mode : {0, 2, 3}) {
        SCOPED_TRACE(mode);
        window.root.backgroundMode = mode;
        // Larger than the other canvases, since the places run on to the right of the 300 pixel
        // window.
        MixerCanvas canvas(600, 400);
        Paint(canvas);
        const bool covered = mode != 3;
        EXPECT_EQ(canvas.At(placeX(0), 9), MixerCanvas::kFill);
        EXPECT_EQ(canvas.At(placeX(1), 9), covered ? RGB(60, 40, 41) : MixerCanvas::kFill);
        EXPECT_EQ(canvas.At(placeX(2), 9), covered ? RGB(40, 41, 60) : MixerCanvas::kFill);
        EXPECT_EQ(canvas.At(placeX(3), 9), covered ? RGB(40, 41, 60) : MixerCanvas::kFill);
        EXPECT_EQ(canvas.At(placeX(4) + 2, 9), MixerCanvas::kFill);
    }
}

TEST_F(TreePainting, TheStripsEndAtATiledScrollBarOrLieOverTheBarsBed)
{
    MixerLayout& layout = GetMixerLayout();
    layout.optionsB |= kLayoutTracksSingle;
    layout.trackWidth = 66;
    NSMControl* area = NSMCreateControl(&window, kControlStripArea, 0, 0, 396, 300);
    SetPart(area, 0, "ms_track.bmp");
    NSMControl* bar = NSMCreateControl(&window, kControlScrollbar, 0, 200, 396, 2);
    NSMSetControlId(bar, kStripScrollbar, kNoTrack, 0);
    SetPart(bar, 2, "strip_bg.bmp"); // the bed
    window.root.backgroundMode = 3;
    // The strip image at source row 250, which is what shows where neither the bed nor a tiled bar
    // cuts the strips off.
    const COLORREF strip = RGB(40, 40 + 250 / 4, 60);
    struct Case {
        int visible;
        bool tiled;
        int x;
        COLORREF bed; // at (x, 215), below the bar
    };
    // Four strips of 66 are 264 wide, six are 396. At x 394, two pixels before that end, the bed
    // shows image column 38, counted back from the image's end instead of scaled. Row 215 is row
    // 15 of the bed, which begins at the bar's top of 200.
    const Case cases[] = {
        {4, false, 5, GradientAt(5, 15)},
        {6, false, 394, GradientAt(38, 15)}, // stretched but for its end
        {6, true, 5, MixerCanvas::kFill},    // no bed, and the strips end with the bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visible * 10 + c.tiled);
        window.root.visibleStrips = c.visible;
        // The bit is set or cleared in every pass, because the layout keeps its value from the
        // pass before.
        layout.optionsB = c.tiled ? layout.optionsB | kLayoutTiledScrollbar : layout.optionsB & ~kLayoutTiledScrollbar;
        MixerCanvas canvas(400, 320);
        Paint(canvas);
        EXPECT_EQ(canvas.At(c.x, 215), c.bed);
        EXPECT_EQ(canvas.At(5, 250), c.tiled ? MixerCanvas::kFill : strip) << "below the bar";
    }
}

// From 70000 on the number is the remainder by 1000 plus one: 71003 gives 3 + 1 = 4 and 70999
// gives 1000. Numbers therefore repeat in each thousand and never come out as 0, which is the
// result for a group below 70000.
TEST(LinkGroupNumbers, GroupsFrom70000ShowTheirNumberByThousand)
{
    const std::pair<int32_t, int> cases[] = {{65000, 0}, {69999, 0},    {70000, 1},  {70999, 1000},
                                             {71003, 4}, {75999, 1000}, {76010, 11}, {12, 0}};
    for (const auto& [group, number] : cases)
        EXPECT_EQ(NSMLinkGroupNumber(group), number) << group;
}

} // namespace
