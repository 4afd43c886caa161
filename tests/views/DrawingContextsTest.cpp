// The cached strip and object pictures: made, reused, refused when they do
// not fit, and counted in the bitmap memory.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "core/Memory.h"
#include "model/records/ModelRecords.h"
#include "views/DrawingContexts.h"
#include "views/StripRanges.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Each test starts with one track, a 50 by 20 strip and the bitmap count as it stood before any
// picture was made. TearDown frees the pictures and expects that count again, so a bitmap left
// behind by a test fails it.
struct DrawingContexts : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(1);
        arrangement = built.get();
        ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
        // No window is attached here; the tests hand the screen DC, or a DC prepared from it, to
        // the drawing functions as the one to be compatible with.
        arrangement->vip->pi_View = nullptr;
        track = arrangement->Track(0);
        strip.tv_Width = 50;
        strip.tv_Height = 20;
        strip.tv_LastPos = 1000;
        // Taken last in the set-up, so that what the builder itself may have allocated is part of
        // the baseline and the tests can state exact differences from it.
        counted = GetBitmapMemoryCount();
    }
    void TearDown() override
    {
        // Must run while the builder still owns the project, and before the count is compared,
        // since the cached strip outlives the test body that drew it.
        FreeTrackBitmaps(arrangement->vip, 0);
        EXPECT_EQ(GetBitmapMemoryCount(), counted);
        built.reset();
        ModelFixture::TearDown();
    }
    // Draws the strip into its cache in one colour.
    void DrawCache(COLORREF colour)
    {
        HGDIOBJ old = nullptr;
        // The cache slot itself is passed by address, so a bitmap made here lands in the track.
        // Releasing with true leaves it there as the cache, where false drops the bitmap and nulls
        // the pointer.
        ASSERT_TRUE(PrepareTrackDC(arrangement->vip, track, strip, 1, &screen, &CachedStrip(track, 0), &old,
                                   TrackDCKind::IntoCache, 0));
        TrackDC(track)->FillSolidRect(0, 0, 50, 20, colour);
        ASSERT_TRUE(ReleaseTrackDC(track, &CachedStrip(track, 0), old, true));
        // Marks the strip as drawn with its present range. A later request with
        // TRACK_DC_UP_TO_DATE is refused once the strip's range has moved on from it.
        MarkTrackViewDrawn(&strip, 1);
    }

    std::unique_ptr<ArrangementBuilder> built;
    ArrangementBuilder* arrangement = nullptr;
    SampleInfo* track = nullptr;
    TrackViewRect strip{};
    CDC screen;
    int32_t counted = 0;
};

TEST_F(DrawingContexts, ACopyOfTheCacheShowsItsPictureAndGoesAgain)
{
    DrawCache(kRed);
    // Four bytes are counted per pixel: 50 * 20 * 4 = 4000 for the cache. The copy below adds as
    // much again, 8000 in all, until it is released.
    EXPECT_EQ(GetBitmapMemoryCount(), counted + 50 * 20 * 4);
    CBitmap* copy = nullptr;
    HGDIOBJ old = nullptr;
    ASSERT_TRUE(PrepareTrackDC(arrangement->vip, track, strip, 1, &screen, &copy, &old, TrackDCKind::CacheCopy,
                               TRACK_DC_UP_TO_DATE));
    // The last pixel of the 50 by 20 strip, so a copy that stopped short of the right or bottom
    // edge would show here.
    EXPECT_EQ(TrackDC(track)->GetPixel(49, 19), kRed);
    EXPECT_EQ(GetBitmapMemoryCount(), counted + 2 * 50 * 20 * 4);
    ASSERT_TRUE(ReleaseTrackDC(track, &copy, old, false));
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(track->si_TempDC, nullptr);
    EXPECT_EQ(GetBitmapMemoryCount(), counted + 50 * 20 * 4);
}

TEST_F(DrawingContexts, ACacheThatDoesNotFitIsRefused)
{
    CBitmap* copy = nullptr;
    HGDIOBJ old = nullptr;
    auto prepare = [&](TrackDCKind kind, uint32_t flags) {
        return PrepareTrackDC(arrangement->vip, track, strip, 1, &screen, &copy, &old, kind, flags);
    };
    EXPECT_FALSE(prepare(TrackDCKind::CacheCopy, 0)); // no cache yet
    DrawCache(kRed);
    // The size still fits, so it is the changed range alone that makes the requests with
    // TRACK_DC_UP_TO_DATE fail.
    strip.tv_LastPos = 2000; // scrolled since
    EXPECT_FALSE(prepare(TrackDCKind::CacheCopy, TRACK_DC_UP_TO_DATE));
    EXPECT_FALSE(prepare(TrackDCKind::ViewZeroCache, TRACK_DC_UP_TO_DATE));
    // The cached bitmap is still 50 wide, so a copy is refused even without asking for an
    // up-to-date one.
    strip.tv_Width = 60; // resized
    EXPECT_FALSE(prepare(TrackDCKind::CacheCopy, 0));
    // A refusal leaves the bitmap pointer and the track's DC as they were, so the caller has
    // nothing to release after it.
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(track->si_TempDC, nullptr);
    // Drawing into the cache makes it anew at the new size.
    DrawCache(kBlue);
    EXPECT_TRUE(BitmapMatchesRect(CachedStrip(track, 0), strip));
    // 60 * 20 * 4 = 4800: the old bitmap of 4000 bytes was given back when the new one took its
    // slot.
    EXPECT_EQ(GetBitmapMemoryCount(), counted + 60 * 20 * 4);
}

TEST_F(DrawingContexts, AnObjectsSavedPictureComesBack)
{
    PlayListEntry* o = arrangement->Add(0, 0, 1000);
    TrackViewRect r{};
    r.tv_Width = 10;
    r.tv_Height = 8;
    CBitmap* bitmap = nullptr;
    HGDIOBJ old = nullptr;
    ASSERT_TRUE(PrepareObjectDC(o, r, &screen, &bitmap, &old, OBJECT_DC_NEW));
    ObjectDC(o)->FillSolidRect(0, 0, 10, 8, kBlue);
    // Saving moves the pixels into the object's picture cache and gives the bitmap back, which is
    // why the bitmap count returns to the baseline although a picture is kept.
    ASSERT_TRUE(ReleaseObjectDC(o, bitmap, old, true));
    EXPECT_EQ(o->ple_TempDC, nullptr);
    ASSERT_NE(o->ple_PictureCache.pc_Bits, nullptr);
    EXPECT_EQ(GetBitmapMemoryCount(), counted);

    // Without OBJECT_DC_NEW the saved picture is put into the DC, so the blue drawn before the
    // release can be read back.
    ASSERT_TRUE(PrepareObjectDC(o, r, &screen, &bitmap, &old, 0));
    EXPECT_EQ(ObjectDC(o)->GetPixel(9, 7), kBlue);
    ASSERT_TRUE(ReleaseObjectDC(o, bitmap, old, false));
    FreeTrackBitmaps(arrangement->vip, 0);
    EXPECT_EQ(o->ple_PictureCache.pc_Bits, nullptr);
}

// A new object bitmap taken over from the spare shows what a new one shows
// (black) but where the drawing is to paint all over; one of another size
// is made anew; the spare's bitmaps go with it.
TEST_F(DrawingContexts, ABitmapFromTheSpareIsClearedButWhereTheDrawingPaints)
{
    PlayListEntry* o = arrangement->Add(0, 0, 1000);
    TrackViewRect r{};
    r.tv_Width = 10;
    r.tv_Height = 8;
    // Right and bottom are exclusive, as PtInRect has it: columns 2 to 6 and rows 1 to 4 are the
    // part the drawing promises to paint.
    const RECT painted{2, 1, 7, 5};
    {
        SpareObjectBitmap spare;
        CBitmap* bitmap = nullptr;
        HGDIOBJ old = nullptr;
        ASSERT_TRUE(PrepareObjectDC(o, r, &screen, &bitmap, &old, OBJECT_DC_NEW, &spare));
        // Red over the whole bitmap makes leftovers visible: after the takeover it may remain
        // inside the painted rectangle, where clearing is skipped, and must be black elsewhere.
        ObjectDC(o)->FillSolidRect(0, 0, 10, 8, kRed);
        CBitmap* const drawn = bitmap;
        ASSERT_TRUE(ReleaseObjectDC(o, bitmap, old, false, &spare));

        ASSERT_TRUE(PrepareObjectDC(o, r, &screen, &bitmap, &old, OBJECT_DC_NEW, &spare, painted));
        EXPECT_EQ(bitmap, drawn) << "taken over";
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const POINT at{x, y};
                EXPECT_EQ(ObjectDC(o)->GetPixel(x, y), ::PtInRect(&painted, at) ? kRed : RGB(0, 0, 0)) << x << "," << y;
            }
        ASSERT_TRUE(ReleaseObjectDC(o, bitmap, old, false, &spare));

        r.tv_Width = 11;
        ASSERT_TRUE(PrepareObjectDC(o, r, &screen, &bitmap, &old, OBJECT_DC_NEW, &spare, painted));
        EXPECT_NE(bitmap, drawn) << "another size";
        // The point lies inside the painted rectangle, where a bitmap taken over would still be
        // red; black shows that this one is new.
        EXPECT_EQ(ObjectDC(o)->GetPixel(3, 2), RGB(0, 0, 0));
        ASSERT_TRUE(ReleaseObjectDC(o, bitmap, old, false, &spare));
        // The spare keeps a bitmap between drawings, so the count stays above the baseline until
        // its scope ends.
        EXPECT_GT(GetBitmapMemoryCount(), counted);
    }
    EXPECT_EQ(GetBitmapMemoryCount(), counted);
}

// An object's picture drawn in place becomes the saved picture that the same
// drawing on a new bitmap of the track DC's leaves, header and rows, even in
// memory that held other pixels; one not saved leaves the saved picture
// as it was.
TEST_F(DrawingContexts, APictureDrawnInPlaceIsTheSavedPictureOfTheSameDrawingOnANewBitmap)
{
    PlayListEntry* o = arrangement->Add(0, 0, 1000);
    TrackViewRect r{};
    r.tv_Width = 10;
    r.tv_Height = 8;
    const RECT painted{2, 1, 7, 5};
    HGDIOBJ stripOld = nullptr;
    // The track DC stays open through the whole test, because the object DCs below are made from
    // it; it is released at the end.
    ASSERT_TRUE(PrepareTrackDC(arrangement->vip, track, strip, 1, &screen, &CachedStrip(track, 0), &stripOld,
                               TrackDCKind::IntoCache, 0));
    const auto draw = [&] {
        // Keeps the promise given to Prepare by filling the painted rectangle. The blue line in
        // row 6 lies outside it, on ground that Prepare must have cleared.
        ObjectDC(o)->FillSolidRect(&painted, kRed);
        ObjectDC(o)->FillSolidRect(4, 6, 3, 1, kBlue);
    };
    const auto saved = [&] {
        const auto* bytes = static_cast<const uint8_t*>(o->ple_PictureCache.pc_Bits);
        return std::vector<uint8_t>(bytes, bytes + o->ple_PictureCache.pc_Size);
    };
    CBitmap* bitmap = nullptr;
    HGDIOBJ old = nullptr;
    ASSERT_TRUE(PrepareObjectDC(o, r, TrackDC(track), &bitmap, &old, OBJECT_DC_NEW));
    draw();
    ASSERT_TRUE(ReleaseObjectDC(o, bitmap, old, true));
    const std::vector<uint8_t> expected = saved();
    const int32_t afterCache = GetBitmapMemoryCount();
    {
        // A freed block of the size, as full of other pixels as a freed
        // picture, is what the allocator hands out next.
        void* used = std::malloc(expected.size());
        std::memset(used, 0xAB, expected.size());
        std::free(used);
        const LONG cacheBytes = g_AllocCategoryBytes[PICTURE_CACHE_CATEGORY].load();
        NewObjectPicture picture;
        ASSERT_TRUE(picture.Prepare(o, r, TrackDC(track), painted));
        draw();
        EXPECT_EQ(GetBitmapMemoryCount(), afterCache) << "no bitmap memory is held for it";
        // The bytes before and after saving are equal, so the stamp is what tells a newly saved
        // picture from the one it replaces.
        const uint64_t stamp = o->ple_PictureCache.pc_Stamp;
        EXPECT_TRUE(saved() == expected) << "the saved picture stays until it is saved";
        ASSERT_TRUE(picture.Save());
        EXPECT_EQ(o->ple_TempDC, nullptr);
        EXPECT_NE(o->ple_PictureCache.pc_Stamp, stamp);
        EXPECT_TRUE(saved() == expected);
        EXPECT_EQ(g_AllocCategoryBytes[PICTURE_CACHE_CATEGORY].load(), cacheBytes) << "the picture before is freed";
    }
    {
        NewObjectPicture dropped;
        // An empty rectangle promises no painted area. The picture goes out of scope without Save,
        // which must clear the object's DC and leave the saved bytes alone.
        ASSERT_TRUE(dropped.Prepare(o, r, TrackDC(track), RECT{}));
        ObjectDC(o)->FillSolidRect(0, 0, 10, 8, kBlue);
    }
    EXPECT_EQ(o->ple_TempDC, nullptr);
    EXPECT_TRUE(saved() == expected) << "dropped";
    ASSERT_TRUE(ReleaseTrackDC(track, &CachedStrip(track, 0), stripOld, true));
}

TEST(BitmapCount, DeletingNoBitmapSucceedsAndCountsNothing)
{
    const int32_t before = GetBitmapMemoryCount();
    EXPECT_TRUE(DeleteBitmap(nullptr));
    EXPECT_EQ(GetBitmapMemoryCount(), before);
    // No DC is needed to make a bitmap; it still counts 3 * 5 * 4 = 60 bytes until DeleteBitmap
    // takes them off.
    CBitmap* bitmap = CreateCompatibleBitmap(static_cast<CDC*>(nullptr), 3, 5);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(GetBitmapMemoryCount(), before + 3 * 5 * 4);
    EXPECT_TRUE(DeleteBitmap(bitmap));
    EXPECT_EQ(GetBitmapMemoryCount(), before);
}

} // namespace
