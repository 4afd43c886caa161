// Captions as titles: the relative position taken from the caption's own
// and its box, the box fitted to the text, and the text shrunk to the box.
#include "TitleObject.h"

#include "model/ObjectExtras.h"
#include "model/records/ModelRecords.h"
#include "platform/user/RichEdit.h"
#include "titles/TitleCaptions.h"
#include "titles/TitleText.h"
#include "titles/TitleTextLines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Width-to-height ratios. The tables below use kWide as the project's shape and the others mostly
// as the picture's. A 4:3 picture in a 16:9 project fills 0.75 of the width (4/3 divided by 16/9),
// which is the 0.75 in the expected values. A 2:1 picture is wider than the project and leaves
// bars above and below.
constexpr double kWide = 16.0 / 9, kFour = 4.0 / 3, kTwo = 2.0;

CaptionBox Box(double left, double right, double top, double bottom) { return {true, left, right, top, bottom}; }

CaptionStyle At(double x, double y)
{
    CaptionStyle style;
    style.posX = x;
    style.posY = y;
    return style;
}

TEST(TitleCaptions, RelativeXFollowsTheBoxAndThePicturesShape)
{
    // The position is held inside these limits: 0.05 is raised to 0.1 in the X table, and 0.95 is
    // lowered to 0.8 in the Y table.
    const CaptionRanges ranges{0.1, 0.1, 0.9, 0.8};
    struct Case {
        CaptionStyle style;
        CaptionBox box;
        double pa, qa, x;
    };
    // The result counts from the opposite side to posX: 0.2 without a box gives 1 - 0.2 = 0.8.
    // With a box, a position outside it moves to its edge first, so 0.3 against the box 0.4..0.6
    // gives 1 - 0.4 = 0.6. The first row gives 1 - (0.2 + 0.75 * 0.3) = 0.575.
    const Case cases[] = {
        {At(1.0, 0.5), Box(0.1, 0.5, 0, 1), kFour, kWide, 1 - (0.2 + 0.75 * (0.2 + 0.1))},
        {At(0.3, 0.5), Box(0.0, 0.4, 0, 1), kFour, kWide, 1 - (0.0 + 0.75 / 2)},
        {At(0.3, 0.5), Box(0.6, 1.0, 0, 1), kTwo, kWide, 0.0},
        {At(0.0, 0.5), Box(0.2, 0.4, 0, 1), kTwo, kWide, 1.0},
        {At(0.2, 0.5), CaptionBox{}, kFour, kWide, 0.8},
        {At(0.05, 0.5), CaptionBox{}, kFour, kWide, 0.9},
        {At(0.3, 0.5), Box(0.4, 0.6, 0, 1), kFour, kWide, 0.6},
        {At(1.0, 0.5), Box(0.1, 0.5, 0, 1), kWide, kWide, 0.0},
    };
    for (const Case& c : cases) {
        const auto x = CaptionRelativeX(c.style, &c.box, ranges, c.pa, c.qa);
        ASSERT_TRUE(x.has_value());
        EXPECT_NEAR(*x, c.x, 1e-9) << c.style.posX << " box " << c.box.left << ".." << c.box.right;
    }
    // A null box yields no position, while the default-made CaptionBox{} above still yields one.
    EXPECT_FALSE(CaptionRelativeX(At(0.5, 0.2), nullptr, ranges, kFour, kWide).has_value());
}

TEST(TitleCaptions, RelativeYFollowsTheBoxAndThePicturesShape)
{
    const CaptionRanges ranges{0.1, 0.1, 0.9, 0.8};
    // Share of the height that a 2:1 picture fills in a 16:9 project: 0.889. The two bars take
    // 0.111, so one takes 0.0556, which is what (100 - m * 100) * 0.005 gives. The third row
    // therefore expects 1 - 0.0556 and the fourth 0.2 + 0.0556. With across set the box is left
    // out and 0.7 comes back unchanged.
    const double m = kWide / kTwo;
    struct Case {
        CaptionStyle style;
        CaptionBox box;
        double pa;
        bool across;
        double y;
    };
    const Case cases[] = {
        {At(0.5, 1.0), Box(0, 1, 0.2, 0.4), kFour, false, 1.0},
        {At(0.5, 0.7), Box(0, 1, 0.0, 0.3), kFour, false, 0.0},
        {At(0.5, 0.7), Box(0, 1, 0.6, 1.0), kTwo, false, 0.4 + 0.6 - (100 - m * 100) * 0.005},
        {At(0.5, 0.0), Box(0, 1, 0.2, 0.4), kTwo, false, 0.2 + (100 - m * 100) * 0.005},
        {At(0.5, 0.7), Box(0, 1, 0.6, 1.0), kTwo, true, 0.7},
        {At(0.5, 0.3), Box(0, 1, 0.4, 0.6), kFour, false, 0.4},
        {At(0.5, 0.95), CaptionBox{}, kFour, false, 0.8},
        {At(0.5, 0.0), Box(0, 1, 0.2, 0.4), kWide, false, 0.0},
    };
    for (const Case& c : cases) {
        const auto y = CaptionRelativeY(c.style, &c.box, ranges, c.pa, kWide, c.across);
        ASSERT_TRUE(y.has_value());
        EXPECT_NEAR(*y, c.y, 1e-9) << c.style.posY << " box " << c.box.top << ".." << c.box.bottom;
    }
    EXPECT_FALSE(CaptionRelativeY(At(0.2, 0.5), nullptr, ranges, kFour, kWide, false).has_value());
}

TEST(TitleCaptions, ReferenceBoxIsH0HighAtTheProjectsAspect)
{
    ProjektInfo wide{};
    wide.pi_AspectRatio = kWide;
    const RECT r = GetTitleReferenceRect(&wide);
    EXPECT_EQ(r.bottom, 180);
    EXPECT_EQ(r.right, 320);
}

TEST(TitleCaptions, TextIsShrunkToItsBoxAndTheBoxToTheText)
{
    TitleObject title;
    std::string rich = RichText("A caption", 30, 0);
    rich.replace(rich.find("P 3"), 3, "P 1"); // left aligned: positions start at the left
    ASSERT_TRUE(SetTitleText(&title.object, rich.data(), static_cast<int32_t>(rich.size())));
    HWND control = GetTitleRichEdit(&title.object);
    ProjektInfo project{};
    project.pi_AspectRatio = kFour;
    SampleInfo sample{};
    sample.si_MediaFlags = MF_VIDEO;
    PlayListEntry picture{};
    picture.ple_SI = &sample;
    picture.ple_FrameSize[0] = 400;
    picture.ple_FrameSize[1] = 300;
    // Width of the reference box at 4:3: 180 high times 4/3.
    const double rw = 240;
    const double before = GetRichEditTextExtent(control).right;
    // The text must start wider than its box (0.4 * 240 = 96), or nothing would need shrinking and
    // the checks below would prove nothing.
    ASSERT_GT(before, 0.4 * rw + 1);
    CaptionBox box = Box(0.3, 0.7, 0.8, 0.9);
    CaptionStyle style = At(0.3, 0.8);
    const CaptionRanges ranges = FitCaptionText(control, &box, &style, &picture, &project);
    const RECT extent = GetRichEditTextExtent(control);
    EXPECT_LE(extent.right - extent.left, 0.4 * rw + 1 + 12) << "within a step of the box";
    EXPECT_LT(extent.right, before);
    // Share of the picture's width that the text takes. At 96 wide f would be 0.4, the centre
    // could move between 0.2 and 0.8, and the box would become 0.3..0.7 around its old centre 0.5.
    const double f = (extent.right - extent.left) / rw;
    EXPECT_NEAR(ranges.minX, f / 2, 1e-9);
    EXPECT_NEAR(ranges.maxX, 1 - f / 2, 1e-9);
    EXPECT_NEAR(box.left, 0.5 - f / 2, 1e-9) << "centred on its old centre";
    EXPECT_NEAR(box.right, 0.5 + f / 2, 1e-9);
    EXPECT_DOUBLE_EQ(style.posX, 0.3);

    CaptionBox full = Box(0.0, 1.0, 0.8, 0.9);
    (void)FitCaptionText(control, &full, &style, &picture, &project);
    EXPECT_DOUBLE_EQ(style.posX, 0.5) << "a box across the picture centres it";
    EXPECT_DOUBLE_EQ(full.left,
                     1.0 - (GetRichEditTextExtent(control).right - GetRichEditTextExtent(control).left) / rw);
    DestroyTitleRichEdit();
}

} // namespace
