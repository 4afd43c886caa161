// The redraw entries, the one-pixel position lines read back from the
// pixels of a memory DC, and the project's title that never overruns its
// field.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "views/ArrangementRedraw.h"
#include "views/SkinPieces.h"
#include "views/StripRanges.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr COLORREF kLine = RGB(255, 0, 0);

struct PositionLines : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(1, false);
        p = built->vip;
        track = built->Track(0);
        strip.tv_X = 0;
        strip.tv_Top = 10;
        strip.tv_Width = 100;
        strip.tv_Height = 40;
        strip.tv_FirstPos = 0;
        strip.tv_LastPos = 10000;
        ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
        ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 120, 60));
        old = dc.SelectObject(&bitmap);
        Clear();
    }
    void TearDown() override
    {
        dc.SelectObject(old);
        built.reset();
        ModelFixture::TearDown();
    }
    void Clear() { dc.FillSolidRect(0, 0, 120, 60, 0); }
    // Rows of the column in the colour.
    int Rows(int x, COLORREF colour)
    {
        int rows = 0;
        for (int y = 0; y < 60; ++y)
            rows += dc.GetPixel(x, y) == colour;
        return rows;
    }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    SampleInfo* track = nullptr;
    TrackViewRect strip{};
    CDC screen, dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

TEST_F(PositionLines, ALineRunsOverTheStripButNotAtItsLastColumnOrUnderTheBigCursor)
{
    DrawPositionLine(&dc, p, track, strip, 0, false, kLine);
    EXPECT_EQ(Rows(0, kLine), 40);
    EXPECT_EQ(dc.GetPixel(0, 10), kLine);
    EXPECT_EQ(track->si_LastLineX, 0);
    DrawPositionLine(&dc, p, track, strip, 5000, false, kLine);
    EXPECT_EQ(Rows(50, kLine), 40);
    // 9950 lies at x 99.5, the strip's last column.
    DrawPositionLine(&dc, p, track, strip, 9950, false, kLine);
    EXPECT_EQ(Rows(99, kLine) + Rows(100, kLine), 0);
    DrawPositionLine(&dc, p, track, strip, 10001, false, kLine);
    DrawPositionLine(&dc, p, track, strip, -1, false, kLine);
    EXPECT_EQ(track->si_LastLineX, 50);

    track->si_BigCursorRect = RECT{20, 10, 40, 50};
    DrawPositionLine(&dc, p, track, strip, 3000, false, kLine);
    EXPECT_EQ(Rows(30, kLine), 0);
    // On its edge the big cursor leaves the line.
    DrawPositionLine(&dc, p, track, strip, 2000, false, kLine);
    EXPECT_EQ(Rows(20, kLine), 40);

    // In slide layout only the part above the slide is drawn.
    const StoryboardSlideMetrics saved = GetStoryboardSlideMetrics();
    const ViewModeEntry savedMode = *GetViewModeEntry(p->pi_DrawMode);
    GetStoryboardSlideMetrics().slideWidth = 100;
    GetStoryboardSlideMetrics().slideHeight = 30;
    GetViewModeEntry(p->pi_DrawMode)->flags = VM_SLIDES;
    built->Add(0, 0, 10000, MF_MEMORY);
    const int x = SampleToViewX(3000, strip, p);
    ASSERT_GT(x, track->si_BigCursorRect.left);
    ASSERT_LT(x, track->si_BigCursorRect.right);
    Clear();
    DrawPositionLine(&dc, p, track, strip, 3000, false, kLine);
    EXPECT_EQ(Rows(x, kLine), 5);
    GetStoryboardSlideMetrics() = saved;
    *GetViewModeEntry(p->pi_DrawMode) = savedMode;
}

TEST_F(PositionLines, AnInvertedLineOfOnePositionRestoresThePictureWhenDrawnTwice)
{
    const int32_t single[4] = {5000, 5000, 0, 0};
    const int32_t span[4] = {2000, 5000, 0, 0};
    DrawInvertedPositionLine(&dc, p, strip, span);
    EXPECT_EQ(Rows(20, RGB(255, 255, 255)) + Rows(50, RGB(255, 255, 255)), 0);
    DrawInvertedPositionLine(&dc, p, strip, single);
    EXPECT_EQ(Rows(50, RGB(255, 255, 255)), 40);
    DrawInvertedPositionLine(&dc, p, strip, single);
    EXPECT_EQ(Rows(50, 0), 60);
}

TEST(ProjectTitle, TheTitleNamesTheFileByKindAndNeverOverrunsItsField)
{
    EXPECT_EQ(BuildProjectTitle("take.wav", PROJEKT_KIND_WAVE, 44100, ""), "take.wav 44100 Hz");
    EXPECT_EQ(BuildProjectTitle("holiday.mvm", PROJEKT_KIND_VIP, 48000, ""), "holiday");
    EXPECT_EQ(BuildProjectTitle("holiday.mvm", PROJEKT_KIND_VIP, 48000, "MP3 128 kBit/s"), "holiday  (MP3 128 kBit/s)");
    EXPECT_EQ(BuildProjectTitle("disc.dvp", 3, 48000, ""), " disc.dvp ");

    // A long name gives way; the format text with its points and slashes
    // stays whole.
    const std::string name(200, 'n');
    const std::string format = "MPEG-1/2 Layer 3.0";
    const std::string title = BuildProjectTitle((name + ".mvm").c_str(), PROJEKT_KIND_VIP, 48000, format);
    EXPECT_EQ(title.size(), PROJECT_TITLE_LEN - 1);
    EXPECT_EQ(title.substr(title.size() - format.size() - 7), "...  (" + format + ")");
    EXPECT_EQ(BuildProjectTitle(name.c_str(), PROJEKT_KIND_WAVE, 44100, "").size(), PROJECT_TITLE_LEN - 1);
}

struct Redraw : ModelFixture {};

TEST_F(Redraw, AProjectWithoutTracksDrawsNothingAndItsTitleFitsItsField)
{
    EXPECT_EQ(RedrawArrangement(nullptr, 0), 0);
    ArrangementBuilder built(1, false);
    ProjektInfo* p = built.vip;
    const int32_t tracks = p->pi_SampleInfoCount;
    p->pi_SampleInfoCount = 0;
    EXPECT_EQ(RedrawArrangement(p, 0), 0);
    p->pi_SampleInfoCount = tracks;

    std::memset(p->pi_FileName, 'x', 250);
    p->pi_FileName[250] = 0;
    std::memset(p->pi_Title, 0x7F, sizeof p->pi_Title);
    UpdateProjectInfoTexts(p);
    EXPECT_EQ(std::strlen(p->pi_Title), PROJECT_TITLE_LEN - 1);
}

} // namespace
