// The redraw entries, the one-pixel position lines read back from the
// pixels of a memory DC, and the project's title that never overruns its
// field.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "ProjectViewFixture.h"
#include "SkinnedViewHost.h"

#include "views/ArrangementRedraw.h"
#include "views/PlayCursorLines.h"
#include "views/SkinPieces.h"
#include "views/TimeRuler.h"
#include "views/TrackHeaders.h"
#include "views/ViewGadgets.h"
#include "views/StripRanges.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"

#include "listeners/ViewServices.h"
#include "model/DocumentServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Draws position lines, ruler bands and paint regions into memory bitmaps and an offscreen window,
// then reads single pixels or region points back. One fixture holds a bare strip of 100 positions
// a pixel for the two line painters. A second one holds a skinned view window with room above the
// first strip for the ruler. The title tests build texts directly, then through the project whose
// title field they overfill. Service slots and view settings are shared by the whole program, so
// tests that change settings for one step put them back afterwards.
constexpr COLORREF kLine = RGB(255, 0, 0);

struct PositionLines : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(1, false);
        p = built->vip;
        track = built->Track(0);
        // The strip shows positions 0 to 10000 over 100 pixels, so x is the position divided by
        // 100: 5000 lies at x 50. It covers rows 10 to 49 of a bitmap 120 by 60, which leaves a
        // margin where a line drawn too long or too far right would show.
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
        // The bitmap member is destroyed before the DC, since members go in reverse order of
        // declaration. GDI does not delete a bitmap that is still selected into a DC, so the old
        // one has to go back in first.
        dc.SelectObject(old);
        built.reset();
        ModelFixture::TearDown();
    }
    void Clear() { dc.FillSolidRect(0, 0, 120, 60, 0); }
    // Rows of the column in the colour.
    int Rows(int x, COLORREF colour)
    {
        int rows = 0;
        // The scan covers the whole bitmap height, not just the strip. A count of 40 therefore
        // proves both that the line fills the strip and that nothing of it sticks out above or
        // below.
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
    // Position 0 is the left limit and still gets its line, down rows 10 to 49. The painter also
    // records the x it drew at in si_LastLineX, which the later steps use to see whether a call
    // drew anything.
    DrawPositionLine(&dc, p, track, strip, 0, false, kLine);
    EXPECT_EQ(Rows(0, kLine), 40);
    EXPECT_EQ(dc.GetPixel(0, 10), kLine);
    EXPECT_EQ(track->si_LastLineX, 0);
    DrawPositionLine(&dc, p, track, strip, 5000, false, kLine);
    EXPECT_EQ(Rows(50, kLine), 40);
    // 9950 lies at x 99.5, the strip's last column.
    DrawPositionLine(&dc, p, track, strip, 9950, false, kLine);
    EXPECT_EQ(Rows(99, kLine) + Rows(100, kLine), 0);
    // One position past either end of the window, 10001 and -1, draws nothing and leaves
    // si_LastLineX at 50, the x of the last line really drawn. The refused line at 9950 has not
    // touched it either.
    DrawPositionLine(&dc, p, track, strip, 10001, false, kLine);
    DrawPositionLine(&dc, p, track, strip, -1, false, kLine);
    EXPECT_EQ(track->si_LastLineX, 50);

    // The rectangle takes in columns 20 to 40 over the full strip height. Position 3000 falls at x
    // 30, inside it, and gets no line; 2000 falls at x 20, on the left edge, and does.
    track->si_BigCursorRect = RECT{20, 10, 40, 50};
    DrawPositionLine(&dc, p, track, strip, 3000, false, kLine);
    EXPECT_EQ(Rows(30, kLine), 0);
    // On its edge the big cursor leaves the line.
    DrawPositionLine(&dc, p, track, strip, 2000, false, kLine);
    EXPECT_EQ(Rows(20, kLine), 40);

    // In slide layout only the part above the slide is drawn.
    const StoryboardSlideMetrics saved = GetStoryboardSlideMetrics();
    const ViewModeEntry savedMode = *GetViewModeEntry(p->pi_DrawMode);
    // With slides 30 high in a strip 40 high, 10 rows are left over. The 5 rows counted below are
    // half of them, the part above the slide.
    GetStoryboardSlideMetrics().slideWidth = 100;
    GetStoryboardSlideMetrics().slideHeight = 30;
    GetViewModeEntry(p->pi_DrawMode)->flags = VM_SLIDES;
    built->Add(0, 0, 10000, MF_MEMORY);
    // The slide layout maps positions to x in its own way, so the column is asked for again
    // instead of assuming 30. The two asserts keep it inside the big cursor's columns: in this
    // layout the line is drawn there all the same, if shortened.
    const int x = SampleToViewX(3000, strip, p);
    ASSERT_GT(x, track->si_BigCursorRect.left);
    ASSERT_LT(x, track->si_BigCursorRect.right);
    Clear();
    DrawPositionLine(&dc, p, track, strip, 3000, false, kLine);
    EXPECT_EQ(Rows(x, kLine), 5);
    // Metrics and mode entry are reached through references to shared settings. Both were copied
    // by value before the change, so these assignments bring the old state back for the tests that
    // follow.
    GetStoryboardSlideMetrics() = saved;
    *GetViewModeEntry(p->pi_DrawMode) = savedMode;
}

TEST_F(PositionLines, AnInvertedLineOfOnePositionRestoresThePictureWhenDrawnTwice)
{
    // The first two values are the ends of a range. Equal ends, 5000 and 5000, stand for one
    // position and give a line at x 50; the span from 2000 to 5000 draws at neither x 20 nor x 50.
    const int32_t single[4] = {5000, 5000, 0, 0};
    const int32_t span[4] = {2000, 5000, 0, 0};
    DrawInvertedPositionLine(&dc, p, strip, span);
    EXPECT_EQ(Rows(20, RGB(255, 255, 255)) + Rows(50, RGB(255, 255, 255)), 0);
    DrawInvertedPositionLine(&dc, p, strip, single);
    EXPECT_EQ(Rows(50, RGB(255, 255, 255)), 40);
    // Inverting black gives white and inverting white gives black again. After the second call all
    // 60 rows of the column are black, so drawing a line twice removes it without any saved
    // picture.
    DrawInvertedPositionLine(&dc, p, strip, single);
    EXPECT_EQ(Rows(50, 0), 60);
}

TEST(ProjectTitle, TheTitleNamesTheFileByKindAndNeverOverrunsItsField)
{
    // The kind decides the form: a wave keeps its extension and adds the sample rate, a VIP
    // project loses the extension and takes the format in brackets after two spaces, and kind 3
    // keeps the full name between two blanks.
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
    // The tail compared is the format plus 7 characters: three points, two blanks and two
    // brackets. With the 18 characters of this format that makes the last 25 characters of the
    // title.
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
    // The count is set to zero to imitate a project without tracks and is put back right after the
    // call, so that the arrangement again describes the tracks it really has before it is used and
    // taken down.
    p->pi_SampleInfoCount = 0;
    EXPECT_EQ(RedrawArrangement(p, 0), 0);
    p->pi_SampleInfoCount = tracks;

    std::memset(p->pi_FileName, 'x', 250);
    p->pi_FileName[250] = 0;
    // The field is filled to its last byte with a nonzero value, so strlen finds an end only where
    // the update itself wrote a terminator. A length of PROJECT_TITLE_LEN - 1 means the terminator
    // sits in the last byte of the field.
    std::memset(p->pi_Title, 0x7F, sizeof p->pi_Title);
    UpdateProjectInfoTexts(p);
    EXPECT_EQ(std::strlen(p->pi_Title), PROJECT_TITLE_LEN - 1);
}

std::vector<std::string> g_shownTitles;

// The view window is handed the title when it changes, and only then.
TEST_F(Redraw, TheViewWindowShowsTheTitleEachTimeItChanges)
{
    g_shownTitles.clear();
    GetDocumentServices().ShowProjectTitle = [](ProjektInfo*, const char* title) { g_shownTitles.push_back(title); };
    ArrangementBuilder built(1);
    ProjektInfo* p = built.vip;
    std::snprintf(p->pi_FileName, sizeof p->pi_FileName, "holiday.mvm");
    UpdateProjectInfoTexts(p);
    // The second call finds the same file name and thus the same title, and must not reach the
    // window again. Three calls with two different names give two entries in the list.
    UpdateProjectInfoTexts(p);
    std::snprintf(p->pi_FileName, sizeof p->pi_FileName, "summer.mvm");
    UpdateProjectInfoTexts(p);
    EXPECT_EQ(g_shownTitles, (std::vector<std::string>{"holiday", "summer"}));
    // Without a view window the title is kept, shown to no one.
    p->pi_View = nullptr;
    std::snprintf(p->pi_FileName, sizeof p->pi_FileName, "winter.mvm");
    UpdateProjectInfoTexts(p);
    EXPECT_STREQ(p->pi_Title, "winter");
    EXPECT_EQ(g_shownTitles.size(), 2u);
}

// A movie in a skinned view window whose first strip lies 40 pixels down,
// so that the ruler area above it is in the window.
struct RulerArea : ProjectViewFixture {
    static constexpr int kDown = 40;
    void SetUp() override
    {
        ProjectViewFixture::SetUp();
        OpenView(2);
        host = std::make_unique<SkinnedViewHost>(kSkin, kViewWidth, kViewHeight);
        LayOutSingleView(p, kViewWidth, kHeaderWidth);
        // The layout places the strips first, then they are moved down together. Strip 0 then
        // starts at row kDown, and the tests count the ruler's rows upwards from there.
        for (int32_t n = 0; n < 2; ++n)
            Strip(n).tv_Top += kDown;
        Strip(0).tv_FirstPos = 0;
        Strip(0).tv_LastPos = 100000;
        Blank();
    }
    void TearDown() override
    {
        host.reset();
        ProjectViewFixture::TearDown();
    }
    void Blank()
    {
        CDC* dc = host->GetDC();
        // The blue is neither the skin's colour nor the black of the border lines. A pixel that
        // still has it was not painted since, which lets the tests tell untouched rows from
        // redrawn ones.
        dc->FillSolidRect(0, 0, kViewWidth, kViewHeight, kBlank);
        host->ReleaseDC(dc);
    }
    COLORREF Pixel(int x, int y) { return host->Pixel(x, y); }
    static constexpr COLORREF kBlank = RGB(0, 0, 255);
    static constexpr COLORREF kSkin = RGB(200, 190, 180);
    std::unique_ptr<SkinnedViewHost> host;
};

TEST_F(RulerArea, AMovedObjectsBordersAreLinesOverTheRedrawnRulerBand)
{
    const TrackViewRect& strip = Strip(0);
    // In a window of 100000 positions the two borders lie at a quarter and three quarters of the
    // strip's width. The column halfway between them carries no border and shows the band alone.
    const int xA = PositionToRangeX(strip, 25000), xB = PositionToRangeX(strip, 75000);
    DrawGridObjectBorders(p, 25000, 75000, false);
    // The band from 18 above the strip to 1 above it, 5 pixels wider left.
    const int between = (xA + xB) / 2;
    EXPECT_NE(Pixel(between, kDown - 10), kBlank) << "the ruler drawn again";
    EXPECT_EQ(Pixel(between, kDown - 19), kBlank) << "nothing above the band";
    EXPECT_EQ(Pixel(between, kDown), kBlank) << "nor in the strip";
    // The lines run from 15 to 2 pixels above the strip.
    for (int x : {xA, xB}) {
        EXPECT_EQ(Pixel(x, kDown - 10), RGB(0, 0, 0)) << x;
        EXPECT_EQ(Pixel(x, kDown - 15), RGB(0, 0, 0)) << x;
        EXPECT_NE(Pixel(x, kDown - 17), RGB(0, 0, 0)) << x;
        EXPECT_NE(Pixel(x + 1, kDown - 10), RGB(0, 0, 0)) << x;
    }
    // Drawn again with one border: the other one is gone.
    DrawGridObjectBorders(p, 25000, -1, false);
    EXPECT_EQ(Pixel(xA, kDown - 10), RGB(0, 0, 0));
    EXPECT_NE(Pixel(xB, kDown - 10), RGB(0, 0, 0));

    // In the grid area: the ruler's rectangle is drawn again, the band
    // above it is left alone.
    Blank();
    const RECT grid = GetRulerRect(p, strip, 0);
    ASSERT_GT(grid.top, 1);
    DrawGridObjectBorders(p, 25000, -1, true);
    EXPECT_EQ(Pixel(between, grid.top), kSkin) << "the ruler on the window's skin";
    EXPECT_EQ(Pixel(between, grid.top - 1), kBlank);
}

TEST_F(RulerArea, ThePaintRegionJoinsTheRowsTheHeadersAndTheGadget)
{
    TrackHeader header{};
    // The rectangle lies right of the view and the region, 5 by 5, is given from its own origin.
    // Moved to the rectangle's corner it covers 10 to 14 pixels past the view width, so the point
    // at 12 is inside while the point at 20 is in the rectangle but outside the region.
    header.rect = RECT{kViewWidth + 10, 10, kViewWidth + 30, 30};
    header.region = ::CreateRectRgn(0, 0, 5, 5);
    built->Track(1)->si_Header = &header;
    TrackViewRect& gadget = ScrollGadgetOf(p, 0)->vg_Rect;
    gadget.tv_X = 10;
    gadget.tv_Top = kViewHeight + 20;
    gadget.tv_Width = 50;
    gadget.tv_Height = 10;
    p->pi_ShowGrid = 1;
    const RECT grid = GetRulerRect(p, Strip(0), 0);
    ASSERT_LT(grid.left, 0) << "the grid area reaches left of the window";
    HRGN withGrid = GetViewPaintRegion(p);
    // Each call hands over a new region that the caller deletes. The grid area's corner left of
    // the window belongs to it while pi_ShowGrid is set and drops out when it is cleared.
    ASSERT_NE(withGrid, nullptr);
    EXPECT_TRUE(::PtInRegion(withGrid, grid.left, grid.top));
    ::DeleteObject(withGrid);
    p->pi_ShowGrid = 0;
    HRGN region = GetViewPaintRegion(p);
    ASSERT_NE(region, nullptr);
    EXPECT_FALSE(::PtInRegion(region, grid.left, grid.top));
    const TrackViewRect& first = Strip(p->pi_FirstVisibleTrack[0]);
    // pi_EndVisibleTrack is one past the last visible track, hence the minus one. The last pixel
    // of that strip is likewise its far edge minus one, as a region leaves out its right and
    // bottom edges.
    const TrackViewRect& last = Strip(p->pi_EndVisibleTrack[0] - 1);
    ASSERT_GT(first.tv_Top, 0);
    EXPECT_TRUE(::PtInRegion(region, first.tv_X, first.tv_Top)) << "the rows";
    EXPECT_TRUE(::PtInRegion(region, last.tv_X + last.tv_Width - 1, last.tv_Top + last.tv_Height - 1));
    EXPECT_FALSE(::PtInRegion(region, first.tv_X, first.tv_Top - 1)) << "the skin above the rows";
    EXPECT_FALSE(::PtInRegion(region, first.tv_X + first.tv_Width, first.tv_Top)) << "and right of them";
    EXPECT_FALSE(::PtInRegion(region, kViewWidth + 5, 5));
    EXPECT_TRUE(::PtInRegion(region, kViewWidth + 12, 12)) << "the header's region at its place";
    EXPECT_FALSE(::PtInRegion(region, kViewWidth + 20, 20)) << "only its region";
    EXPECT_TRUE(::PtInRegion(region, 30, kViewHeight + 25)) << "the gadget";
    ::DeleteObject(region);
    // The header is a local variable, so the track must let go of it before the test ends.
    built->Track(1)->si_Header = nullptr;
    ::DeleteObject(header.region);

    p->pi_View = nullptr;
    EXPECT_EQ(GetViewPaintRegion(p), nullptr);
    p->pi_View = &view;
}

int g_viewLayouts = 0;

// A view drawn again: a full redraw lays the views out first; the play
// cursor's line is drawn last, unless the program holds the lines back
// (a quick copy of a strip draws its own).
TEST_F(RulerArea, AViewDrawnAgainIsLaidOutForAFullRedrawAndGetsThePlayCursorsLine)
{
    // Only calls with recompute 0 are counted, which is the form a full redraw uses here.
    GetViewServices().UpdateTrackLayoutHeights = [](ProjektInfo*, int recompute) { g_viewLayouts += recompute == 0; };
    SetWindow(0, 100000);
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return 50000; };
    struct Case {
        const char* name;
        int32_t fullRedraw;
        bool linesHeldBack;
        int layouts;
        bool line;
    };
    for (const Case c : {Case{"a full redraw", 1, false, 1, true}, Case{"a quick redraw", 0, false, 0, true},
                         Case{"a full redraw while the lines are held back", 1, true, 1, false}}) {
        g_viewLayouts = 0;
        // The value -1 serves as a mark that no line was drawn. If the redraw draws the play
        // cursor's line it becomes the x of position 50000; if the lines are held back it stays
        // -1.
        built->Track(0)->si_LastLineX = -1;
        p->pi_FullRedraw = c.fullRedraw;
        SetCursorLinesSuppressed(c.linesHeldBack);
        CDC* dc = host->GetDC();
        RedrawView(p, 0, dc, DRAW_MODE_NORMAL);
        host->ReleaseDC(dc);
        // Holding the lines back is a program-wide switch, so it is released straight after the
        // redraw and before the checks. The full-redraw flag, in contrast, has to be cleared by
        // the redraw itself, whether it was set or not.
        SetCursorLinesSuppressed(false);
        EXPECT_EQ(g_viewLayouts, c.layouts) << c.name;
        EXPECT_EQ(p->pi_FullRedraw, 0) << c.name;
        EXPECT_EQ(built->Track(0)->si_LastLineX, c.line ? SampleToViewX(50000, Strip(0), p) : -1) << c.name;
    }
    GetViewServices().UpdateTrackLayoutHeights = nullptr;
    GetViewServices().GetPlayCursorPos = nullptr;
}

} // namespace
