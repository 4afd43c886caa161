// The colour frame: etched lines by shape, the solid fill and the graphic,
// caption boxes and alignment, graphic cuts and generic options, colour
// slots, margins and clip areas left unpainted, and caption clicks.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/ColorFrame.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tev::test;

namespace {

// Paints colour frames into a parent window and reads single screen pixels back, so the expected
// values are positions worked out from each frame's rectangle plus the parent's origin. Make
// creates and paints a frame before it returns; a later change needs a repaint of its own, by
// InvalidateRect and a pump or through SetColor with its last argument true. Fill, caption and
// graphic have distinct colours, so one pixel tells which of them was drawn last.
constexpr int kFrameX = 80, kFrameY = 200;
constexpr COLORREF kFill = RGB(20, 90, 160), kCaption = RGB(255, 255, 0), kGraphic = RGB(200, 60, 60);

struct ClickLog : CZQ_ColorFrameListener {
    int clicks = 0;
    void OnCaptionClicked(CZQ_Sender*) override { ++clicks; }
};

struct FrameFixture : ::testing::Test {
    // The description's fields are filled in whatever the options say; the bits in `extra` decide
    // which optional ones count. The caption test relies on this: without ZQCOLF_OPT_SETFONT the
    // font set here must have no effect.
    CZQ_ColorFrame* Make(RECT rect, unsigned flags, DWORD extra = 0, DWORD exStyle = 0)
    {
        tagsZQCOLFDescription d;
        d.options = ZQCOLF_OPT_CREATE | ZQCOLF_OPT_INIT | ZQCOLF_OPT_BKGCOLOR | extra;
        d.style = WS_CHILD | WS_VISIBLE;
        d.windowRect = rect;
        d.flags = flags;
        d.backgroundColor = kFill;
        d.graphicDib = graphic.get();
        d.placement = {0, 0, 20, 20};
        d.captionHeight = 20;
        d.captionColor = kCaption;
        d.font.lfHeight = 16;
        std::strcpy(d.font.lfFaceName, "DejaVu Sans");
        std::strcpy(d.text, "Frame");
        auto& f = frames.emplace_back(std::make_unique<CZQ_ColorFrame>());
        // The size is read after the emplace, so the first frame gets id 601 and no two frames of
        // a test share one.
        EXPECT_TRUE(f->Setup(&parent, 600 + static_cast<int>(frames.size()), &d));
        if (exStyle)
            f->ModifyStyleEx(0, exStyle);
        f->InvalidateRect(nullptr, TRUE);
        PumpMessages();
        return f.get();
    }
    // The windows go before the members do; `parent` is declared first and is therefore destroyed
    // last, after the frames and the graphic.
    void TearDown() override
    {
        for (auto& f : frames)
            if (f->GetSafeHwnd())
                f->DestroyWindow();
        PumpMessages();
    }
    // The first column from the left in `row` showing `colour`, or -1.
    int FirstColumn(int left, int right, int row, COLORREF colour)
    {
        for (int x = left; x < right; ++x)
            if (PixelAt(x, row) == colour)
                return x;
        return -1;
    }
    RecordingParent parent{kFrameX, kFrameY, 420, 300};
    std::unique_ptr<CZQ_DIB> graphic = MakeStrip(20, 20, {kGraphic});
    std::vector<std::unique_ptr<CZQ_ColorFrame>> frames;
};

TEST_F(FrameFixture, EtchedLinesFollowTheShape)
{
    // Wider than high gives a horizontal line: dark on row 0, light on row 1. The 2 by 100 frame
    // below gives the same pair as columns.
    Make({0, 0, 100, 2}, ZQCOLF_FLG_AS_LINE | ZQCOLF_FLG_SOLID);
    EXPECT_EQ(PixelAt(kFrameX + 50, kFrameY + 0), RGB(1, 1, 1));
    EXPECT_EQ(PixelAt(kFrameX + 50, kFrameY + 1), RGB(255, 255, 255));
    Make({0, 10, 2, 110}, ZQCOLF_FLG_AS_LINE | ZQCOLF_FLG_SOLID);
    EXPECT_EQ(PixelAt(kFrameX + 0, kFrameY + 60), RGB(1, 1, 1));
    EXPECT_EQ(PixelAt(kFrameX + 1, kFrameY + 60), RGB(255, 255, 255));
    Make({10, 10, 20, 20}, ZQCOLF_FLG_AS_LINE | ZQCOLF_FLG_SOLID);
    EXPECT_EQ(PixelAt(kFrameX + 10, kFrameY + 15), RGB(1, 1, 1)) << "a square gets a vertical line";
    // Column 15 of the top row is still fill, which rules out a horizontal line in the square.
    EXPECT_EQ(PixelAt(kFrameX + 15, kFrameY + 10), kFill);
    // With a static edge the line starts a pixel up and left: only the
    // light line shows, on the top row.
    Make({30, 10, 130, 14}, ZQCOLF_FLG_AS_LINE | ZQCOLF_FLG_SOLID, 0, WS_EX_STATICEDGE);
    EXPECT_EQ(PixelAt(kFrameX + 80, kFrameY + 10), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(kFrameX + 80, kFrameY + 11), kFill);
}

TEST_F(FrameFixture, SolidFillBorderAndGraphic)
{
    CZQ_ColorFrame* simple = Make({0, 0, 50, 50}, ZQCOLF_FLG_SIMPLE | ZQCOLF_FLG_SOLID, ZQCOLF_OPT_FRAMECOLOR);
    EXPECT_EQ(PixelAt(kFrameX + 25, kFrameY + 25), kFill);
    EXPECT_EQ(PixelAt(kFrameX + 0, kFrameY + 25), RGB(0, 0, 0));
    // The frame is 50 pixels wide and high, so 49 is its last column and row; the border must
    // reach the far corner too.
    EXPECT_EQ(PixelAt(kFrameX + 49, kFrameY + 49), RGB(0, 0, 0));
    EXPECT_EQ(MarginsOf(simple->GetRenderer()->FrameMargins.Get()).left, 1);

    CZQ_ColorFrame* plain = Make({60, 0, 110, 50}, ZQCOLF_FLG_EXTENDEDDESIGN | ZQCOLF_FLG_SOLID | ZQCOLF_FLG_NOCAPTION);
    // This is (25, 25) inside the frame, beyond the 20 by 20 graphic's own size, so only a
    // stretched picture can reach it.
    EXPECT_EQ(PixelAt(kFrameX + 85, kFrameY + 25), kGraphic) << "the graphic is stretched over the frame";
    auto* ext = dynamic_cast<CZQ_ColorFrameExtended*>(plain->GetRenderer());
    ASSERT_NE(ext, nullptr);
    // A right edge of 21 is one past the graphic's width of 20, which is enough for a refusal. The
    // next call has a rectangle that fits but is refused for its index, 1.
    const RECT beyond{0, 0, 21, 20};
    EXPECT_FALSE(ext->SetGraphic(0, graphic.get(), &beyond, plain));
    const RECT inside{0, 0, 10, 10};
    EXPECT_FALSE(ext->SetGraphic(1, graphic.get(), &inside, plain));
    EXPECT_EQ(ext->GetGraphic()->GetWidth(), 20) << "the previous graphic stays";

    // A record without a source takes the loaded graphic's size.
    auto* options = new tagsZQGUIGenericOptions;
    InitGenericOptions(options);
    options->ROP = 0;
    ext->GenericOptions.Set(SmartPointer<tagsZQGUIGenericOptions>(options));
    EXPECT_EQ(options->source.right, 20);
    EXPECT_EQ(options->ROP, static_cast<DWORD>(SRCCOPY));

    CZQ_ColorFrame* noGraphic = Make({120, 0, 170, 50}, ZQCOLF_FLG_EXTENDEDDESIGN | ZQCOLF_FLG_SOLID);
    noGraphic->GetRenderer()->SetGraphic(0, nullptr, nullptr, noGraphic);
    EXPECT_EQ(PixelAt(kFrameX + 145, kFrameY + 40), kGraphic);

    // Colour slots: out of range changes nothing, slot 11 repaints at once.
    CZQ_ColorFrame* f = Make({180, 0, 230, 50}, ZQCOLF_FLG_SOLID);
    EXPECT_EQ(f->SetColor(14, RGB(1, 2, 3), true), 0);
    EXPECT_EQ(f->SetColor(-1, RGB(1, 2, 3), true), 0);
    // No messages are pumped before the pixel is read, so the repaint has to happen inside this
    // call.
    f->SetColor(ZQCOLF_COLOR_BACKGROUND, RGB(0, 200, 0), true);
    EXPECT_EQ(PixelAt(kFrameX + 205, kFrameY + 25), RGB(0, 200, 0));
}

TEST_F(FrameFixture, CaptionBoxesAlignmentAndFont)
{
    struct Case {
        RECT offset, box;
    };
    // In a 200 by 100 frame, positive offsets are insets: 5 on the right gives 195. A negative
    // left counts from the right edge: 200 - 40 = 160. Negative right and bottom values give a
    // size instead: 4 + 60 = 64 and 4 + 20 = 24.
    const Case cases[] = {
        {{5, 0, 5, 0}, {5, 0, 195, 100}}, {{-40, 0, 0, 0}, {160, 0, 200, 100}}, {{4, 4, -60, -20}, {4, 4, 64, 24}}};
    for (const Case& c : cases) {
        const RECT box = CZQ_ColorFrameExtended::CaptionBoxForOffset({0, 0, 200, 100}, c.offset);
        EXPECT_TRUE(EqualRect(&box, &c.box)) << box.left << "," << box.top << "," << box.right << "," << box.bottom;
    }

    const DWORD caption = ZQCOLF_OPT_SETFONT | ZQCOLF_OPT_CAPTIONHEIGHT | ZQCOLF_OPT_SETTEXT;
    const unsigned flags = ZQCOLF_FLG_EXTENDEDDESIGN | ZQCOLF_FLG_SOLID;
    CZQ_ColorFrame* left = Make({0, 0, 200, 40}, flags, caption);
    // Make has already painted the caption, so a style change needs the invalidation after it, and
    // the pump further down, to show. 0x100 moves the text to the left and 0x200 to the right; a
    // frame with neither centres it.
    left->ModifyStyle(0, 0x100);
    left->InvalidateRect(nullptr, TRUE);
    CZQ_ColorFrame* right = Make({0, 50, 200, 90}, flags, caption);
    right->ModifyStyle(0, 0x200);
    right->InvalidateRect(nullptr, TRUE);
    CZQ_ColorFrame* centred = Make({0, 100, 200, 140}, flags, caption);
    PumpMessages();
    // Searches the 20 rows of a caption strip from the top and returns the leftmost caption pixel
    // of the first row that has one, relative to the frame, or -1 when the strip shows no text.
    auto firstCaptionColumn = [&](int top) {
        for (int y = top; y < top + 20; ++y)
            if (int x = FirstColumn(kFrameX, kFrameX + 200, kFrameY + y, kCaption); x >= 0)
                return x - kFrameX;
        return -1;
    };
    const int l = firstCaptionColumn(0), r = firstCaptionColumn(50), c = firstCaptionColumn(100);
    ASSERT_GE(l, 0);
    EXPECT_LT(l, 10);
    EXPECT_GT(r, 140);
    // The margin of 40 columns on both sides keeps a caption that is only slightly shifted from
    // passing as centred.
    EXPECT_GT(c, l + 40);
    EXPECT_LT(c, r - 40);
    EXPECT_EQ(firstCaptionColumn(120), -1) << "below the caption strip";

    // Without a font there is no caption, whatever the text.
    CZQ_ColorFrame* noFont = Make({0, 150, 200, 190}, flags, ZQCOLF_OPT_CAPTIONHEIGHT | ZQCOLF_OPT_SETTEXT);
    (void)noFont;
    EXPECT_EQ(firstCaptionColumn(150), -1);
    (void)centred;
}

TEST_F(FrameFixture, InteriorMarginsAndClipAreasStayUnpainted)
{
    // Not solid: the interior inside the margins is left to what lies below.
    CZQ_ColorFrame* hollow = Make({0, 0, 60, 60}, ZQCOLF_FLG_SIMPLE, ZQCOLF_OPT_FRAMECOLOR);
    EXPECT_EQ(PixelAt(kFrameX + 0, kFrameY + 30), RGB(0, 0, 0));
    hollow->SetColor(ZQCOLF_COLOR_BORDER, kFill, true);
    EXPECT_EQ(PixelAt(kFrameX + 0, kFrameY + 30), kFill);
    // Without ZQCOLF_FLG_SOLID the background colour set by Make must not appear inside the
    // border.
    EXPECT_NE(PixelAt(kFrameX + 30, kFrameY + 30), kFill);

    CZQ_ColorFrame* f = Make({100, 0, 200, 100}, ZQCOLF_FLG_SOLID);
    // The offsets widen 140..160 to 138..162. Column 139 therefore lies in the cut and keeps the
    // old fill, while 137 is just outside and takes the new colour.
    const RECT area{140, 40, 160, 60}; // parent coordinates
    const RECT offsets{-2, -2, 2, 2};
    EXPECT_EQ(f->AddClipArea(&area, &offsets), 1);
    EXPECT_EQ(f->AddClipArea(nullptr, nullptr), -1);
    // Repainted in a new colour, the cut keeps what it showed.
    constexpr COLORREF kNew = RGB(0, 200, 0);
    f->SetColor(ZQCOLF_COLOR_BACKGROUND, kNew, true);
    EXPECT_EQ(PixelAt(kFrameX + 139, kFrameY + 50), kFill) << "two pixels larger on every side";
    EXPECT_EQ(PixelAt(kFrameX + 137, kFrameY + 50), kNew);
    // The stored area is relative to the frame and does not include the offsets: 140 - 100 = 40,
    // not 38.
    EXPECT_EQ(f->GetClipAreas()[0].area.left, 40);
    f->ClearClipAreas();
    // The colour is unchanged, but the call still repaints, and with the areas cleared the former
    // cut is now filled.
    f->SetColor(ZQCOLF_COLOR_BACKGROUND, kNew, true);
    EXPECT_EQ(PixelAt(kFrameX + 150, kFrameY + 50), kNew);
}

TEST_F(FrameFixture, CaptionClicksInsideTheStripOnly)
{
    CZQ_ColorFrame* f = Make({0, 0, 100, 60}, ZQCOLF_FLG_EXTENDEDDESIGN | ZQCOLF_FLG_NOTIFY_CAPTIONCLICKED,
                             ZQCOLF_OPT_CAPTIONHEIGHT);
    ClickLog log;
    f->CZQ_ColorFrameListenerAccu::AddListener(&log, 0);
    // The strip is 20 pixels high, so row 19 is its last and row 20 the first below it; of the two
    // presses only the first is counted.
    f->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 19));
    f->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    EXPECT_EQ(log.clicks, 1);
    // `log` is local while the frame lives until TearDown, so it must be detached before the test
    // ends.
    f->CZQ_ColorFrameListenerAccu::DetachListener(&log);
}

} // namespace
