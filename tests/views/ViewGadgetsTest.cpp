// The gadgets of a view: the scroll thumb's geometry and dragging, the
// storyboard's scroll margin, view buttons' states, and what a scroll gadget
// and a button show in the pixels of a memory DC.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "SolidDib.h"

#include "views/SkinPieces.h"
#include "views/ViewButtons.h"
#include "views/ViewGadgets.h"
#include "views/ViewModes.h"

#include "listeners/ViewServices.h"
#include "pictures/DIB.h"
#include "shell/CommonSkin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Checks how a strip's visible range becomes a scroll thumb and a dragged thumb becomes a range
// again, how buttons change state, and what both leave in a small bitmap. The project is 441000
// long and the gadget 200 pixels wide, so one pixel stands for 2205 positions, and most expected
// numbers follow from that. Two plain colours tell bar and thumb apart when a pixel row is
// scanned. Skin, slide metrics, view mode entries and view services are shared, so they are put
// back after use.
constexpr int kGadgetX = 10, kGadgetWidth = 200;
constexpr COLORREF kBarColour = RGB(0, 0, 200), kThumbColour = RGB(200, 0, 0);

struct ViewGadgets : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(1, false);
        p = built->vip;
        p->pi_Size = 441000;
        // Points at the project's own gadget, which is valid until the builder is released in
        // TearDown.
        gadget = ScrollGadgetOf(p, 0);
        gadget->vg_Rect.tv_X = kGadgetX;
        gadget->vg_Rect.tv_Top = 50;
        gadget->vg_Rect.tv_Width = kGadgetWidth;
        gadget->vg_Rect.tv_Height = 12;
        strip.tv_Width = 300;
        ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
        ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
        // Made compatible with the screen and not with the memory DC: a new memory DC holds a
        // monochrome bitmap, and a bitmap made from it would have no colours to check.
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 240, 80));
        old = dc.SelectObject(&bitmap);
        // Black is the ground for the pixel checks: a value of 0 later means that nothing was
        // drawn there.
        dc.FillSolidRect(0, 0, 240, 80, 0);
    }
    void TearDown() override
    {
        // The bitmap has to be out of the DC before either is destroyed. The skin is emptied
        // because it points to pictures that are locals of the tests.
        dc.SelectObject(old);
        GetScrollBarSkin() = ScrollBarSkin{};
        built.reset();
        ModelFixture::TearDown();
    }
    // Also leaves the range in the strip, which the dragging test relies on when it ignores the
    // result.
    TrackViewRect Thumb(int32_t from, int32_t to)
    {
        strip.tv_FirstPos = from;
        strip.tv_LastPos = to;
        TrackViewRect thumb{};
        EXPECT_TRUE(ComputeScrollThumb(&thumb, gadget, strip, p, 0));
        return thumb;
    }
    // The first and last column of a row in the colour; -1 when none.
    std::pair<int, int> Span(int y, COLORREF colour)
    {
        // Gives the outermost columns of the colour; what lies between them isn't looked at.
        int first = -1, last = -1;
        for (int x = 0; x < 240; ++x)
            if (dc.GetPixel(x, y) == colour) {
                first = first < 0 ? x : first;
                last = x;
            }
        return {first, last};
    }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    ViewGadget* gadget = nullptr;
    TrackViewRect strip{};
    CDC screen, dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

TEST_F(ViewGadgets, TheThumbShowsTheVisibleShareWithAMinimumWidth)
{
    struct Case {
        int32_t from, to;
        int x, width;
    };
    // 110250 is a quarter of 441000, so the thumb starts 50 pixels into the gadget, at 60, and is
    // 50 wide. A range of 1000 would be less than one pixel and gets 20. The remaining 180 pixels
    // then cover the 440000 positions at which such a range can start, so the last one begins at
    // 10 + 180 = 190 and still ends inside the gadget.
    for (const Case c : {Case{0, 441000, 10, 200}, Case{110250, 220500, 60, 50}, Case{0, 1000, 10, 20},
                         // 220500 * 180 / 440000 = 90.2
                         Case{220500, 221500, 100, 20}, Case{440000, 441000, 190, 20}}) {
        const TrackViewRect thumb = Thumb(c.from, c.to);
        EXPECT_EQ(thumb.tv_X, c.x) << c.from;
        EXPECT_EQ(thumb.tv_Width, c.width) << c.from;
        EXPECT_EQ(thumb.tv_Top, 50);
        EXPECT_EQ(thumb.tv_Height, 12);
    }
    // Without the minimum the thumb keeps its share.
    TrackViewRect narrow{};
    // The strip still holds the last case, 1000 long: 1000 * 200 / 441000 is 0.45, which is cut to
    // 0.
    ComputeScrollThumb(&narrow, gadget, strip, p, THUMB_NO_MINIMUM_WIDTH);
    EXPECT_EQ(narrow.tv_Width, 0);

    // An empty project scrolls over a range of its own.
    p->pi_Size = 0;
    // The 8000 shown take half of the 200 pixels, so the range used in place of the size is 16000.
    EXPECT_EQ(Thumb(0, 8000).tv_Width, 100);
}

TEST_F(ViewGadgets, DraggingTheThumbStopsAtTheGadgetsEdges)
{
    Thumb(0, 441000);
    RECT whole{kGadgetX, 50, kGadgetX + kGadgetWidth, 62};
    // A thumb as wide as the gadget has nowhere to go, so there is no range to set.
    EXPECT_FALSE(ThumbRectToRange(&strip, whole, p, gadget));

    Thumb(110250, 220500);
    // 50 pixels at 2205 each are 110250, so both ends move on by that much.
    MoveScrollThumbBy(50, p, 3, &strip);
    EXPECT_EQ(strip.tv_FirstPos, 220500);
    EXPECT_EQ(strip.tv_LastPos, 330750);
    // Past the left edge the range stops at 0 and keeps its length of 110250; it isn't cut short.
    MoveScrollThumbBy(-1000, p, 3, &strip);
    EXPECT_EQ(strip.tv_FirstPos, 0);
    EXPECT_EQ(strip.tv_LastPos, 110250);
    // On the right the start stops at 441000 - 110250 = 330750, so that the end meets the
    // project's end.
    MoveScrollThumbBy(1000, p, 3, &strip);
    EXPECT_EQ(strip.tv_FirstPos, 330750);
    EXPECT_EQ(strip.tv_LastPos, 441000);
    EXPECT_EQ(p->pi_Size, 441000);
}

TEST_F(ViewGadgets, TheStoryboardScrollsFromMinusItsMarginAndIndentsByIt)
{
    // Metrics and mode entry are changed in place below, so copies are kept to restore them.
    const StoryboardSlideMetrics saved = GetStoryboardSlideMetrics();
    const ViewModeEntry savedMode = *GetViewModeEntry(p->pi_DrawMode);
    GetStoryboardSlideMetrics().slideWidth = 100;
    GetStoryboardSlideMetrics().spacing = 10;
    GetStoryboardSlideMetrics().transitionWidth = 30;
    GetViewModeEntry(p->pi_DrawMode)->flags = VM_SLIDES;
    for (int32_t i = 0; i < 3; ++i)
        built->Add(0, i * 44100, (i + 1) * 44100);

    ASSERT_TRUE(SetGadgetRange(gadget, p));
    EXPECT_EQ(gadget->vg_Rect.tv_FirstPos, -15);
    // A slide and its spacing take 110. Three objects give four such steps, one more than there
    // are slides, and the start at -15 is half the transition's width of 30.
    EXPECT_EQ(gadget->vg_Rect.tv_LastPos, -15 + 4 * 110);

    strip.tv_Width = 200;
    TrackViewRect thumb = Thumb(0, 44100);
    // A start far to the left is held at the margin: the strip begins at 0 and the 15 in front of
    // it become header width, which the indent below reports too.
    SetStoryboardVisibleStart(-1000, thumb, gadget, &strip, p);
    EXPECT_EQ(strip.tv_HeaderWidth, 15);
    EXPECT_EQ(strip.tv_FirstPos, 0);
    thumb = TrackViewRect{};
    ComputeScrollThumb(&thumb, gadget, strip, p, THUMB_NO_MINIMUM_WIDTH);
    EXPECT_EQ(thumb.tv_X, kGadgetX);
    EXPECT_EQ(GetStoryboardLeftIndent(strip, p), 15);

    GetStoryboardSlideMetrics() = saved;
    *GetViewModeEntry(p->pi_DrawMode) = savedMode;
}

TEST_F(ViewGadgets, AButtonTogglesThroughItsStatesUnlessDisabled)
{
    ViewButton b{};
    b.vb_X = 10;
    b.vb_Y = 10;
    b.vb_Width = 20;
    b.vb_Height = 12;
    // Starting from 0, a two-state button goes on, off, on.
    const uint32_t twoStates[] = {VIEW_BUTTON_ON, 0, VIEW_BUTTON_ON};
    for (uint32_t expected : twoStates) {
        ToggleViewButton(p, &b, false);
        EXPECT_EQ(b.vb_Flags, expected);
    }
    // Carries on from the ON that the loop before left: a three-state button goes from ON to ON2,
    // then off, then ON again.
    const uint32_t threeStates[] = {VIEW_BUTTON_ON2, 0, VIEW_BUTTON_ON};
    for (uint32_t expected : threeStates) {
        ToggleViewButton(p, &b, true);
        EXPECT_EQ(b.vb_Flags, expected);
    }
    EXPECT_TRUE(HitTestViewButton(&b, 10, 10));
    // The hit test takes in the far edges: 10 + 20 = 30 and 10 + 12 = 22 still count, 31 doesn't.
    EXPECT_TRUE(HitTestViewButton(&b, 30, 22));
    EXPECT_FALSE(HitTestViewButton(&b, 31, 22));
    // This check is stricter than the hit test and leaves out the left edge itself.
    EXPECT_FALSE(IsInsideViewButton(&b, 10, 15));
    EXPECT_TRUE(IsInsideViewButton(&b, 11, 15));

    // Disabled, the button keeps its flags when toggled and isn't hit even in its middle.
    b.vb_Flags = VIEW_BUTTON_DISABLED;
    ToggleViewButton(p, &b, true);
    EXPECT_EQ(b.vb_Flags, VIEW_BUTTON_DISABLED);
    EXPECT_FALSE(HitTestViewButton(&b, 15, 15));

    // Hover is set inside and cleared outside; the button answers inside only.
    b.vb_Flags = 0;
    EXPECT_EQ(UpdateViewButtonHover(p, 0, &b, 15, 15), &b);
    EXPECT_EQ(b.vb_Flags, VIEW_BUTTON_HOVER);
    EXPECT_EQ(UpdateViewButtonHover(p, 0, &b, 5, 15), nullptr);
    EXPECT_EQ(b.vb_Flags, 0u);
}

TEST_F(ViewGadgets, AButtonIsDrawnFromItsPictureOrItsColoursWithItsCaption)
{
    ViewButton b{};
    b.vb_X = 10;
    b.vb_Y = 10;
    b.vb_Width = 60;
    b.vb_Height = 16;
    b.vb_FillOff = RGB(0, 90, 0);
    b.vb_FillOn = RGB(0, 0, 90);
    std::strcpy(b.vb_Caption, "Zoom");
    DrawViewButton(p, &dc, &b);
    EXPECT_EQ(dc.GetPixel(40, 10), 0u); // the top row stays
    EXPECT_EQ(dc.GetPixel(69, 10), 0u);
    // Off, the button looks raised: white at the upper left, grey at the right.
    EXPECT_EQ(dc.GetPixel(11, 11), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(68, 20), 0x808080u);
    EXPECT_EQ(dc.GetPixel(66, 13), b.vb_FillOff);
    // Counts pixels that are neither body nor white edge. The low limit shows that there is text
    // without depending on the font's exact shapes.
    int caption = 0;
    for (int y = 11; y < 25; ++y)
        for (int x = 14; x < 40; ++x)
            caption += dc.GetPixel(x, y) != b.vb_FillOff && dc.GetPixel(x, y) != RGB(255, 255, 255);
    EXPECT_GT(caption, 10);

    // On, the body takes the on colour; a lower button shows no caption.
    b.vb_Flags = VIEW_BUTTON_ON;
    b.vb_Height = 10;
    DrawViewButton(p, &dc, &b);
    // On, the upper left turns grey, so the button looks pressed in.
    EXPECT_EQ(dc.GetPixel(11, 11), 0x808080u);
    EXPECT_EQ(dc.GetPixel(10, 11), 0u);
    int onPixels = 0;
    for (int x = 12; x < 69; ++x)
        onPixels += dc.GetPixel(x, 15) == b.vb_FillOn;
    // Columns 12 to 68 are 57 pixels, all in the on colour. A caption, still set in the button,
    // would break the row.
    EXPECT_EQ(onPixels, 57);

    // The mouse over a button off frames it in the highlight colour.
    b.vb_Flags = VIEW_BUTTON_HOVER;
    DrawViewButton(p, &dc, &b);
    // The frame lies on the outermost row and column, which stayed black in the two states before.
    EXPECT_EQ(dc.GetPixel(40, 10), GetCommonSkinColor(24));
    EXPECT_EQ(dc.GetPixel(10, 14), GetCommonSkinColor(24));

    // A disabled button shows its disabled picture.
    CDIB disabled;
    FillDib(&disabled, 60, 16, RGB(77, 77, 77));
    b.vb_PictureDisabled = &disabled;
    b.vb_Flags = VIEW_BUTTON_DISABLED;
    b.vb_Height = 16;
    // Without text over it the picture's colour can be followed along the whole row, from column
    // 10 to 10 + 60 - 1 = 69.
    b.vb_Caption[0] = 0;
    DrawViewButton(p, &dc, &b);
    EXPECT_EQ(Span(15, RGB(77, 77, 77)), std::make_pair(10, 69));
}

TEST_F(ViewGadgets, AMoviesGadgetNeedsTheSkinAndAWaveProjectsIsPlain)
{
    strip.tv_FirstPos = 110250;
    strip.tv_LastPos = 220500;
    // No skin is set yet, and the bar colour appears nowhere in the row.
    DrawGadget(&dc, p, nullptr, strip, gadget, false);
    EXPECT_EQ(Span(55, kBarColour), std::make_pair(-1, -1));

    CDIB bar, thumb;
    FillDib(&bar, 40, 12, kBarColour);
    FillDib(&thumb, 30, 12, kThumbColour);
    GetScrollBarSkin() = ScrollBarSkin{&bar, &thumb};
    DrawGadget(&dc, p, nullptr, strip, gadget, false);
    // The quarter range again gives 50 pixels from 60 on, whatever the 30 pixels of the thumb's
    // picture. The bar, from a picture 40 wide, reaches from 10 to 209, and 210 stays black.
    EXPECT_EQ(Span(55, kThumbColour), std::make_pair(60, 109));
    EXPECT_EQ(dc.GetPixel(kGadgetX, 55), kBarColour);
    EXPECT_EQ(dc.GetPixel(kGadgetX + kGadgetWidth - 1, 55), kBarColour);
    EXPECT_EQ(dc.GetPixel(kGadgetX + kGadgetWidth, 55), 0u);

    // Too narrow a gadget draws nothing.
    dc.FillSolidRect(0, 0, 240, 80, 0);
    gadget->vg_Rect.tv_Height = 2;
    DrawGadget(&dc, p, nullptr, strip, gadget, false);
    // Looks at row 50, the top row of the gadget, because at a height of 2 row 55 would lie
    // outside it.
    EXPECT_EQ(Span(50, kBarColour), std::make_pair(-1, -1));

    // A wave project's thumb is a plain button at least 10 pixels wide.
    gadget->vg_Rect.tv_Height = 12;
    p->pi_Kind = PROJEKT_KIND_WAVE;
    // A green ground, so that both the black and the white of the plain gadget show up as drawn.
    dc.FillSolidRect(0, 0, 240, 80, RGB(0, 90, 0));
    strip.tv_FirstPos = 0;
    strip.tv_LastPos = 100;
    DrawGadget(&dc, p, nullptr, strip, gadget, false);
    // The plain gadget reaches beyond its rectangle on both sides: 213 lies past the right end at
    // 209, and 8 lies before the left one at 10.
    EXPECT_EQ(dc.GetPixel(kGadgetX + kGadgetWidth + 3, 52), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(kGadgetX - 2, 52), RGB(0, 0, 0));
    // 100 of 441000 would be no pixel at all; the thumb gets 10 and ends at column 19.
    EXPECT_EQ(Span(55, RGB(128, 128, 128)).second, kGadgetX + 9);
    p->pi_Kind = PROJEKT_KIND_VIP;
}

// Outside the test, so that the lambda can count without a capture and be stored as a plain
// function pointer.
int g_layouts = 0;

// The storyboard's strips are laid out again before its thumb is drawn.
TEST_F(ViewGadgets, TheStoryboardsGadgetIsDrawnOverItsStripsLaidOutAnew)
{
    CDIB bar, thumb;
    FillDib(&bar, 40, 12, kBarColour);
    FillDib(&thumb, 30, 12, kThumbColour);
    GetScrollBarSkin() = ScrollBarSkin{&bar, &thumb};
    // Counts the calls that pass 0 for recompute and leaves out the rest.
    GetViewServices().UpdateTrackLayoutHeights = [](ProjektInfo*, int recompute) { g_layouts += recompute == 0; };
    struct Case {
        const char* name;
        uint32_t modeFlags;
        bool notifyOnly;
        int layouts;
    };
    // Laying out takes both the slides mode and a real drawing; the second and third cases each
    // lack one of them.
    for (const Case c : {Case{"the storyboard", VM_SLIDES, false, 1}, Case{"the timeline", 0, false, 0},
                         Case{"the storyboard notified only", VM_SLIDES, true, 0}}) {
        g_layouts = 0;
        ViewModeEntry* mode = GetViewModeEntry(p->pi_DrawMode);
        // Copied for each case and put back right after the drawing, so that no case starts from
        // the flags of another.
        const ViewModeEntry saved = *mode;
        mode->flags = c.modeFlags;
        DrawGadget(&dc, p, nullptr, strip, gadget, c.notifyOnly);
        *mode = saved;
        EXPECT_EQ(g_layouts, c.layouts) << c.name;
    }
    GetViewServices().UpdateTrackLayoutHeights = nullptr;
}

} // namespace
