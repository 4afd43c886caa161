// The module's frames, preview and chapters of a movie: frames centred in
// its bitmaps, the chapter markers read and renamed, crossings and stops
// told back to it.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ExportFixture.h"

#include "disc/DiscMakerModule.h"
#include "disc/DiscPreview.h"

#include "listeners/VideoServices.h"
#include "model/Markers.h"
#include "model/Queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Calls the module's callbacks directly on a movie of length 10 * rate that shows grey frames.
// Drawing is judged by which bytes of a prefilled bitmap changed, a preview by the notices
// gathered in a global list and by the movie's start and end markers. Requests and chapter data
// carry disc times, not positions, so the tests convert between the two. A preview has to be
// stopped while its movie still exists, because the stop puts markers back into it.
constexpr uint8_t kUntouched = 0x11;

std::vector<std::pair<int, int>> g_notices;

void RecordNotice(int kind, int a, int b, void*)
{
    // The kind is checked here and then dropped; the list keeps the other two numbers, such as {3,
    // 1} for passing the second chapter and {0, 0} for the stop.
    EXPECT_EQ(kind, 1);
    g_notices.emplace_back(a, b);
}

class DiscPreviewTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        GetVideoServices().GetVideoFrameFromPhysicalPI = &GreyFrame;
        movie = std::make_unique<ArrangementBuilder>(1);
        rate = movie->vip->pi_Periods;
        movie->Add(0, 0, 10 * rate, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
        movie->vip->pi_Size = 10 * rate;
        movie->vip->pi_FrameRate = 25.0;
        movie->vip->pi_AspectRatio = 16.0 / 9.0;
        g_notices.clear();
    }
    void TearDown() override
    {
        // Comes before the movie goes. Without a running preview it does nothing, so tests that
        // never started one can pass through here too.
        CBStopPreview();
        movie.reset();
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        ExportFixture::TearDown();
    }
    MarkerListEntry* Chapter(int32_t at, const char* name)
    {
        MarkerPlacement placement;
        placement.mp_Position = at;
        MarkerListEntry* m = NewCursorEntry(movie->vip, MARKER_CHAPTER, &placement, nullptr);
        std::strcpy(m->mle_Name, name);
        return m;
    }
    // A bitmap of the module, every byte set to kUntouched, with guard bytes behind it.
    struct ModuleBitmap {
        TDibHeader header{};
        std::vector<uint8_t> bits;
        ModuleBitmap(int width, int height)
        {
            header = {40, width, height, 1, 24, 0, 0, 0, 0, 0, 0};
            // Rows are padded to a multiple of four bytes: two pixels take 6 bytes and fill 8. The
            // last 64 bytes belong to no row and serve as the guard.
            bits.assign(static_cast<size_t>((width * 3 + 3) & ~3) * height + 64, kUntouched);
        }
        // Whether the row (from the top) was drawn at column x.
        bool Drawn(int x, int y) const
        {
            const int stride = (header.width * 3 + 3) & ~3;
            // The rows lie bottom-up, so in a bitmap 16 high the top row is stored as row 15. Only
            // the pixel's first byte is looked at, which works as long as the grey differs from
            // kUntouched.
            return bits[static_cast<size_t>((header.height - 1 - y) * stride + x * 3)] != kUntouched;
        }
        bool GuardIntact() const
        {
            for (size_t i = bits.size() - 64; i < bits.size(); ++i)
                if (bits[i] != kUntouched)
                    return false;
            return true;
        }
    };
    int Show(ModuleBitmap& bitmap, TDiscRect target)
    {
        TShowFrameRequest request{};
        request.target = target;
        // The time lies well inside the movie's only object, so there is a picture to show.
        request.time = PositionToDiscTime(rate, movie->vip);
        request.header = &bitmap.header;
        request.bits = bitmap.bits.data();
        return CBShowFrame(movie->vip, &request);
    }

    std::unique_ptr<ArrangementBuilder> movie;
    int32_t rate = 0;
};

TEST_F(DiscPreviewTest, FramesAreCentredInTheTargetAndHeldToTheBitmap)
{
    {
        ModuleBitmap bitmap(16, 16);
        EXPECT_EQ(Show(bitmap, {0, 0, 1, 8}), 1); // one pixel wide
        EXPECT_FALSE(bitmap.Drawn(0, 0));
        EXPECT_EQ(Show(bitmap, {0, 0, 2, 2}), 0);
        EXPECT_TRUE(bitmap.Drawn(0, 0));
        EXPECT_TRUE(bitmap.Drawn(1, 1));
        EXPECT_FALSE(bitmap.Drawn(2, 2));
    }
    {
        // 16:9 into 720 x 576: 720 x 405 rounded to 408, from row 84 on.
        ModuleBitmap bitmap(720, 576);
        // 576 - 408 leaves 168 rows, 84 above and 84 below. The picture thus covers rows 84 to
        // 491, and the rows on either side stay untouched.
        EXPECT_EQ(Show(bitmap, {0, 0, 720, 576}), 0);
        EXPECT_FALSE(bitmap.Drawn(360, 83));
        EXPECT_TRUE(bitmap.Drawn(360, 84));
        EXPECT_TRUE(bitmap.Drawn(0, 491));
        EXPECT_TRUE(bitmap.Drawn(719, 300));
        EXPECT_FALSE(bitmap.Drawn(360, 492));
    }
    {
        // A target larger than the bitmap stays inside it.
        ModuleBitmap bitmap(100, 60);
        // Centring goes by the target: (120 - 112) / 2 = 4. Of the picture's rows 4 to 115 the
        // bitmap holds only 4 to 59, and of its 200 columns only 0 to 99.
        EXPECT_EQ(Show(bitmap, {0, 0, 200, 120}), 0); // 200 x 112 from row 4 on
        EXPECT_FALSE(bitmap.Drawn(0, 3));
        EXPECT_TRUE(bitmap.Drawn(0, 4));
        EXPECT_TRUE(bitmap.Drawn(99, 59));
        EXPECT_TRUE(bitmap.GuardIntact());
    }
}

TEST_F(DiscPreviewTest, ChaptersAreReadToTheNextMarkerOrTheMovieEndAndRenamed)
{
    Chapter(2 * rate, "Arrivo");
    MarkerPlacement other;
    other.mp_Position = 3 * rate;
    NewCursorEntry(movie->vip, MARKER_SCENE, &other, nullptr); // not a chapter
    Chapter(5 * rate, "Festa");
    TChapterInfo info{};
    ASSERT_EQ(CBGetChapterInfo(movie->vip, 0, &info), 0);
    EXPECT_STREQ(info.text, "Arrivo");
    EXPECT_EQ(DiscTimeToPosition(info.start, movie->vip), 2 * rate);
    // From 2 * rate to the next chapter at 5 * rate. Had the scene marker at 3 * rate counted, the
    // length would be only one rate.
    EXPECT_EQ(DiscTimeToPosition(info.length, movie->vip), 3 * rate);
    ASSERT_EQ(CBGetChapterInfo(movie->vip, 1, &info), 0);
    EXPECT_EQ(DiscTimeToPosition(info.length, movie->vip), GetProjektEnd(movie->vip, true) - 5 * rate);
    // Numbers start at 0, so 2 is the first one past the two chapters. It has an answer of its
    // own, different from that for a number further out.
    EXPECT_EQ(CBGetChapterInfo(movie->vip, 2, &info), 5);
    EXPECT_EQ(CBGetChapterInfo(movie->vip, 9, &info), 6);

    TChapterInfo renamed{};
    std::memset(renamed.text, 'x', 40);
    // The new place is still behind the first chapter at 2 * rate, so the marker keeps its number
    // 1 and is found under it below.
    renamed.start = PositionToDiscTime(4 * rate, movie->vip);
    renamed.flagged = 1;
    ASSERT_EQ(CBSetChapterMarker(movie->vip, 1, &renamed), 0);
    MarkerListEntry* second = nullptr;
    ASSERT_EQ(FindChapterMarker(movie->vip, 1, &second), 0);
    // The 40 letters are cut to 29 to fit the marker's name.
    EXPECT_EQ(std::strlen(second->mle_Name), 29u);
    EXPECT_EQ(second->mle_StartSample, 4 * rate);
    EXPECT_EQ(second->mle_Flags & 1, 1u);
}

TEST_F(DiscPreviewTest, CrossingsAreToldInMarkerOrderAndAStopPutsTheMarkersBack)
{
    Chapter(2 * rate, "a");
    Chapter(3 * rate, "b");
    Chapter(8 * rate, "c");
    // Differs from the preview's range at both ends, so that putting the markers back can be told
    // from leaving them alone.
    ASSERT_EQ(SetStartEndMarkers(movie->vip, rate / 2, 9 * rate), 1);
    TPreviewRequest request{};
    request.start = PositionToDiscTime(rate, movie->vip);
    request.end = PositionToDiscTime(6 * rate, movie->vip);
    request.notice = &RecordNotice;
    ASSERT_EQ(CBStartPreview(movie->vip, &request), 1);
    // While it runs, the preview uses the movie's own start and end markers for its range.
    EXPECT_EQ(GetStartMarkerPosition(movie->vip), rate);
    EXPECT_EQ(GetEndMarkerPosition(movie->vip), 6 * rate);

    // The new position comes first, then the one before. Between rate and 4 * rate lie a and b,
    // but not c at 8 * rate, so two notices follow.
    NotifyChapterCrossing(movie->vip, 4 * rate, rate); // passes a and b in one buffer
    NotifyChapterCrossing(movie->vip, 5 * rate, -1);   // no position before: nothing
    TPlayStepMode backwards{0, 1, 0};
    CBSetPlayStepMode(&backwards);
    // Going back from 4 * rate passes b at 3 * rate. Chapter a lies exactly on the new position 2
    // * rate and is not told.
    NotifyChapterCrossing(movie->vip, 2 * rate, 4 * rate); // backwards over b only
    // The play mode is not tied to this movie, so forwards is set again for what follows.
    TPlayStepMode forwards{0, 1, 1};
    CBSetPlayStepMode(&forwards);
    EXPECT_EQ(g_notices, (std::vector<std::pair<int, int>>{{3, 0}, {3, 1}, {3, 1}}));

    g_notices.clear();
    EXPECT_EQ(CBStopPreview(), 0);
    EXPECT_EQ(g_notices, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(GetStartMarkerPosition(movie->vip), rate / 2);
    EXPECT_EQ(GetEndMarkerPosition(movie->vip), 9 * rate);
    // A second stop also answers 0, but sends no notice.
    EXPECT_EQ(CBStopPreview(), 0);
    EXPECT_EQ(g_notices.size(), 1u);
    // This step would pass all three chapters; with the preview stopped none is told.
    NotifyChapterCrossing(movie->vip, 9 * rate, rate);
    EXPECT_EQ(g_notices.size(), 1u);
}

TEST_F(DiscPreviewTest, APreviewOfAMovieThatIsNotOpenDoesNothing)
{
    // Never put into the program's list of projects, so it is not an open movie.
    ProjektInfo stranger{};
    TPreviewRequest request{};
    request.notice = &RecordNotice;
    // A preview that does start answers 1 as well, so the result cannot tell the two apart; only
    // the check below does.
    EXPECT_EQ(CBStartPreview(&stranger, &request), 1);
    EXPECT_FALSE(IsDiscMakerPreviewActive());
}

} // namespace
