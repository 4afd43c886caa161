// The pipette on a picture object: a click on the monitor reads the source
// pixel under it (a PNG made by python PIL with one marked pixel per
// quadrant and a marked top row), a turned picture is read unturned, and a
// click beside the picture or on an object without picture gives no colour.
#include "EffectPagesFixture.h"
#include "PilPicture.h"

#include "effectpages/Pipette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

namespace {

constexpr COLORREF kTop = RGB(255, 0, 0), kBackground = RGB(40, 40, 40);
// The marked pixels, one per quadrant of the 40 x 20 picture.
constexpr struct {
    int x, y;
    COLORREF colour;
} kMarks[] = {{5, 5, RGB(0, 255, 0)}, {30, 6, RGB(0, 0, 255)}, {8, 15, RGB(255, 255, 0)}, {33, 17, RGB(0, 255, 255)}};

class PipetteTest : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        std::string drawing =
            "im.paste((40, 40, 40), (0, 0, 40, 20))\n"
            "for x in range(40): im.putpixel((x, 0), (255, 0, 0))\n";
        for (const auto& m : kMarks)
            drawing += "im.putpixel((" + std::to_string(m.x) + ", " + std::to_string(m.y) + "), (" +
                       std::to_string(GetRValue(m.colour)) + ", " + std::to_string(GetGValue(m.colour)) + ", " +
                       std::to_string(GetBValue(m.colour)) + "))\n";
        marks = std::make_unique<PilPicture>(40, 20, drawing);
        marks->source.pi_AspectRatio = 2.0;
        picture = marks->Place(builder->Add(1, 0, 96000, MF_PICTURE));
    }
    void TearDown() override
    {
        marks.reset();
        EffectPagesFixture::TearDown();
    }
    // The monitor point over the centre of a source pixel: the 40 x 20
    // picture fills the 280 x 140 monitor, seven pixels a source pixel.
    static POINT Over(int x, int y) { return {kMonitor.left + x * 7 + 3, kMonitor.top + y * 7 + 3}; }
    static constexpr RECT kMonitor{10, 20, 290, 160};

    std::unique_ptr<PilPicture> marks;
    PlayListEntry* picture = nullptr;
};

TEST_F(PipetteTest, AClickReadsTheSourcePixelUnderIt)
{
    CPipette pipette(picture, builder->vip);
    for (const auto& m : kMarks)
        EXPECT_EQ(pipette.PickColour(Over(m.x, m.y), kMonitor), m.colour) << m.x << ", " << m.y;
    EXPECT_EQ(pipette.PickColour(Over(17, 0), kMonitor), kTop) << "the top row of the bottom-up frame";
    EXPECT_EQ(pipette.PickColour(Over(17, 19), kMonitor), kBackground) << "the bottom row";
    EXPECT_EQ(pipette.PickColour(Over(20, 10), kMonitor), kBackground);
}

TEST_F(PipetteTest, ATurnedPictureIsReadUnturned)
{
    picture->ple_PictureFlags = 2; // half a turn: the shown top left is the source's bottom right
    CPipette pipette(picture, builder->vip);
    for (const auto& m : kMarks)
        EXPECT_EQ(pipette.PickColour(Over(39 - m.x, 19 - m.y), kMonitor), m.colour) << m.x << ", " << m.y;
    EXPECT_EQ(pipette.PickColour(Over(17, 19), kMonitor), kTop);
}

TEST_F(PipetteTest, NoPictureUnderThePointGivesNoColour)
{
    CPipette pipette(picture, builder->vip);
    EXPECT_EQ(pipette.PickColour({kMonitor.left - 5, kMonitor.top + 40}, kMonitor), PIPETTE_NO_COLOUR);
    EXPECT_EQ(pipette.PickColour({kMonitor.left + 40, kMonitor.bottom + 3}, kMonitor), PIPETTE_NO_COLOUR);
    PlayListEntry* sound = builder->Add(1, 100000, 140000, MF_TRACK_L);
    EXPECT_EQ(CPipette(sound, builder->vip).PickColour(Over(5, 5), kMonitor), PIPETTE_NO_COLOUR);
    EXPECT_EQ(CPipette(object, builder->vip).PickColour(Over(5, 5), kMonitor), PIPETTE_NO_COLOUR)
        << "a video without a reader";
    std::strcpy(marks->source.pi_FileName, (marks->dir / "gone.png").c_str());
    ClearProjektFrameCaches(&marks->source);
    EXPECT_EQ(pipette.PickColour(Over(5, 5), kMonitor), PIPETTE_NO_COLOUR) << "no frame";
}

} // namespace
