// One object's frame, the hit test in the video picture, the neighbours of a
// transition and the preloading of pictures ahead of the play cursor.
#include "VideoTestReader.h"

#include "audio/SampleBase.h"
#include "model/EffectValues.h"
#include "pictures/BitmapCache.h"
#include "pictures/PictureFiles.h"
#include "pictures/ProcessingFlags.h"
#include "video/ObjectGeometry.h"
#include "video/SingleObjectFrames.h"
#include "video/SourceFrames.h"
#include "video/VideoOutput.h"
#include "listeners/ViewServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/VideoServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"
#include "listeners/DiscServices.h"
#include "listeners/TvRecorderServices.h"

#include <gtest/gtest.h>

namespace {

constexpr int kMovieW = 64, kMovieH = 36;

class SingleObjectTest : public ModelFixture {
protected:
    // Despite the name it makes objects of any media type; the tests also use it for sounds,
    // effects and pictures. The mix flags are replaced as a whole, so further bits have to be
    // added afterwards.
    PlayListEntry* Video(ArrangementBuilder& b, int track, int start, int end, uint32_t media = MF_VIDEO,
                         int32_t group = 0)
    {
        PlayListEntry* o = b.Add(track, start, end, media, group);
        o->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
        return o;
    }
    // Places the object at (left, top) with the size in output pixels.
    void Place(ArrangementBuilder& b, PlayListEntry* o, double left, double top, double width, double height)
    {
        // The output size and the -1.0 are the same as those given to the hit test, so that
        // placing and finding work on the same geometry.
        SetObjectSizePosFromScale(o, b.vip, 0, SIZE{kMovieW, kMovieH}, -1.0, left, top, width, height);
    }
    VideoTestReader reader;
    const VideoFrameInfo request = RequestOf(kMovieW, kMovieH);
};

TEST_F(SingleObjectTest, OneObjectIsMixedAloneAndAnInactiveOneGivesBlack)
{
    ArrangementBuilder b(2);
    PlayListEntry* below = Video(b, 0, 0, 5000);
    PlayListEntry* above = Video(b, 1, 0, 2000);
    // Pattern colours carry blue in the high byte and red in the low one: 0xFF0000 reads back as
    // Bgr{255, 0, 0}.
    reader[below].color = 0xFF0000;
    reader[above].color = 0x0000FF;
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    IZQVideoFrame* f = ComputeSingleObjectFrame(below, b.Track(0), b.vip, 100, request, 0, allocator);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PixelAt(f, 5, 5), (Bgr{255, 0, 0})); // the covering object above is not there
    f->Release();
    // Position 3000 is past the object's end at 2000. The result is still a frame, which has to be
    // released like any other, but the reader is not asked for it.
    f = ComputeSingleObjectFrame(above, b.Track(1), b.vip, 3000, request, 0, allocator);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PixelAt(f, 5, 5), (Bgr{0, 0, 0}));
    EXPECT_EQ(reader[above].fetches, 0);
    f->Release();
    // This call needs an allocator and gives nothing without one, whereas the two other frame
    // calls tested below accept null.
    EXPECT_EQ(ComputeSingleObjectFrame(below, b.Track(0), b.vip, 100, request, 0, nullptr), nullptr);
    allocator->Release();
}

TEST_F(SingleObjectTest, AnAudioObjectStandsForTheSelectedVideoObjectOfItsGroup)
{
    ArrangementBuilder b(3);
    PlayListEntry* sound = Video(b, 0, 0, 5000, MF_WAVEFILE, 7);
    // It lies on a lower track than the picture and in the same group, so taking the first video
    // object found would give green instead of red.
    PlayListEntry* unselected = Video(b, 1, 0, 5000, MF_VIDEO, 7);
    PlayListEntry* picture = Video(b, 2, 0, 5000, MF_VIDEO, 7);
    reader[unselected].color = 0x00FF00;
    reader[picture].color = 0x0000FF;
    auto frameOf = [&](PlayListEntry* o) { return GetVideoFrameForObjectWithAllocator(o, 100, request, 0, nullptr); };
    EXPECT_EQ(frameOf(sound), nullptr); // nothing of the group is selected
    picture->ple_Flags |= PLE_SELECTED;
    EXPECT_EQ(FindSelectedVideoObjectByKey(7), picture);
    // Key 0 means no group and finds nothing, even while a selected video object exists.
    EXPECT_EQ(FindSelectedVideoObjectByKey(0), nullptr);
    IZQVideoFrame* f = frameOf(sound);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PixelAt(f, 1, 1), (Bgr{0, 0, 255}));
    f->Release();
    // The picture stays selected; only the link through the group is gone, and with it the frame.
    sound->ple_Group = 0;
    EXPECT_EQ(frameOf(sound), nullptr);
}

TEST_F(SingleObjectTest, TheEntryFrameIsTheObjectsOwnBeforeTheMix)
{
    ArrangementBuilder b(2);
    PlayListEntry* below = Video(b, 0, 0, 5000);
    PlayListEntry* above = Video(b, 1, 0, 5000);
    reader[below].color = 0xFF0000;
    reader[above].color = 0x00FF00;
    Place(b, above, 0, 0, kMovieW / 2, kMovieH / 2);
    IZQVideoFrame* f = GetObjectEntryFrame(above, nullptr, b.vip, 100, request, 0, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PixelAt(f, 2, 2), (Bgr{0, 255, 0}));
    f->Release();
    // At position 100 this object is not active. Here that gives null, not the black frame that
    // ComputeSingleObjectFrame makes.
    PlayListEntry* elsewhere = Video(b, 0, 8000, 9000);
    EXPECT_EQ(GetObjectEntryFrame(elsewhere, nullptr, b.vip, 100, request, 0, nullptr), nullptr);
}

TEST_F(SingleObjectTest, TheHitTestFindsTheTopmostPlacedObjectThatIsNoOverlay)
{
    ArrangementBuilder b(4);
    PlayListEntry* full = Video(b, 0, 0, 5000);
    PlayListEntry* left = Video(b, 1, 0, 5000);
    PlayListEntry* corner = Video(b, 2, 0, 5000);
    PlayListEntry* mask = Video(b, 3, 0, 5000);
    Place(b, left, 0, 0, kMovieW / 2, kMovieH);
    Place(b, corner, 8, 4, 8, 8);
    // The bit is added to the mix flags set by Video. The mask is on the top track and covers
    // every point tried, so it would win each case if overlays were not passed over.
    mask->ple_VideoFXFlags[0] |= MIX_ALPHA_TRANSITION; // an overlay covering everything
    struct Case {
        POINT point;
        PlayListEntry* expected;
    };
    // The corner object spans 8..16 by 4..12 and the left one 0..32 over the full height. Thus
    // 10,6 lies in three placed objects and the topmost wins, 20,20 lies in two, and 50,20 only in
    // the full one. The last two points are outside the 64 pixels of width.
    for (const Case& c : {Case{{10, 6}, corner}, Case{{20, 20}, left}, Case{{50, 20}, full}, Case{{70, 20}, nullptr},
                          Case{{-1, 5}, nullptr}}) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(FindObjectAtVideoPoint(b.vip, 100, SIZE{kMovieW, kMovieH}, -1.0, c.point), c.expected);
    }
    EXPECT_EQ(FindObjectAtVideoPoint(b.vip, 6000, SIZE{kMovieW, kMovieH}, -1.0, POINT{10, 6}), nullptr);
}

TEST_F(SingleObjectTest, ATransitionsNeighboursAreTheClipsAroundIt)
{
    ArrangementBuilder b(4);
    PlayListEntry* lower = Video(b, 0, 0, 4000);
    PlayListEntry* transition = Video(b, 1, 1000, 3000, MF_EFFECT);
    PlayListEntry* upper = Video(b, 2, 1000, 4000);
    PlayListEntry* upperSound = Video(b, 3, 1000, 4000, MF_WAVEFILE); // the clip's sound below it
    PlayListEntry *up = nullptr, *down = nullptr, *upNext = nullptr, *downNext = nullptr;
    GetTransitionNeighbourObjects(transition, b.vip, &up, &down, &upNext, &downNext);
    EXPECT_EQ(up, upper);
    EXPECT_EQ(down, lower);
    EXPECT_EQ(upNext, upperSound);
    // An ordinary clip has no transition neighbours: nothing is written.
    PlayListEntry* marker = transition;
    // Starting from a known pointer that is not null makes even a written nullptr show up as a
    // change. The call also has to cope with null for the two outer neighbours.
    up = down = marker;
    GetTransitionNeighbourObjects(upper, b.vip, &up, &down, nullptr, nullptr);
    EXPECT_EQ(up, marker);
    EXPECT_EQ(down, marker);
}

TEST_F(SingleObjectTest, PicturesAreLoadedWithinTheLeadTimeAndForgottenOutsideIt)
{
    // The disc maker's preview stands for the output.
    GetDiscServices().IsDiscMakerVisible = [] { return true; };
    GetDiscServices().GetDiscMakerPreview = [](HDC*, RECT* rect) {
        *rect = RECT{0, 0, kMovieW, kMovieH};
        return true;
    };
    ArrangementBuilder b(1);
    // Counted in samples. The picture starts at 2 * lead, so its loading window opens at lead:
    // with 48000 periods that is 480000 for a start at 960000, and lead + 10 lies just inside it.
    const int32_t lead = static_cast<int32_t>(b.vip->pi_Periods * 10); // the default ten seconds
    BITMAPINFOHEADER* dib = AllocDib(4, 4, 24);
    const std::string path = temp / "soon.png";
    ASSERT_TRUE(WritePngFile(path, dib, DibBits(dib)));
    FreeDib(dib);
    FreeCachedBitmaps();
    // The cache is asked about by the address of this local, so it has to outlive the entry; the
    // cache is emptied at the end of the test while it still exists.
    ProjektInfo source{};
    std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", path.c_str());
    PlayListEntry* picture = Video(b, 0, 2 * lead, 3 * lead, MF_PICTURE);
    picture->ple_PI = &source;
    InstallProcessingFlagServices();
    // The position used is one at which the picture would be loaded, so the false comes from the
    // switched-off flags alone.
    GetVideoEngineSettings().threadedArrangerHandlingFlags = 0;
    EXPECT_FALSE(PreloadUpcomingPictures(b.vip, lead + 10));
    GetVideoEngineSettings().threadedArrangerHandlingFlags = 31;
    GetTvRecorderServices().IsRecorderMode = [] { return true; };
    EXPECT_FALSE(PreloadUpcomingPictures(b.vip, lead + 10)); // the recorder preloads nothing
    // The recorder hook has to go before the next calls, which would otherwise be refused as well.
    GetTvRecorderServices().IsRecorderMode = nullptr;
    // True only tells that preloading is at work, not that anything was loaded: the picture is
    // still 1.5 * lead away and its cache flags stay 0.
    EXPECT_TRUE(PreloadUpcomingPictures(b.vip, lead / 2)); // too early
    EXPECT_EQ(GetBitmapCacheFlags(&source), 0u);
    EXPECT_TRUE(PreloadUpcomingPictures(b.vip, lead + 10));
    EXPECT_EQ(GetBitmapCacheFlags(&source) & BITMAP_CACHE_PRELOADED, BITMAP_CACHE_PRELOADED);
    // The position equals the end of the picture, which already counts as past it. Only the
    // preloaded bit is checked, so other cache flags may remain.
    EXPECT_TRUE(PreloadUpcomingPictures(b.vip, 3 * lead)); // past its end
    EXPECT_EQ(GetBitmapCacheFlags(&source) & BITMAP_CACHE_PRELOADED, 0u);
    // The services are reached through free functions and not held by this test, so hooks left in
    // place could answer in later tests.
    GetDiscServices().IsDiscMakerVisible = nullptr;
    GetDiscServices().GetDiscMakerPreview = nullptr;
    GetMonitorServices().GetPlayerWindow = nullptr;
    GetTitleServices().GetStylePreviewWindow = nullptr;
    GetMonitorServices().GetVideoMonitorWindow = nullptr;
    GetTvRecorderServices().IsRecorderMode = nullptr;
    GetViewServices().GetPlayCursorPos = nullptr;
    GetAudioEngineServices().IsPlaying = nullptr;
    GetMonitorServices().GetVideoOutputCaps = nullptr;
    GetMonitorServices().GetDisplayArea = nullptr;
    GetMonitorServices().GetActiveVideoMode = nullptr;
    GetMonitorServices().GetVideoModeName = nullptr;
    GetVideoServices().ThreadedArrangerHandlingFlags = nullptr;
    GetTvRecorderServices().IsRecorderMode = nullptr;
    FreeCachedBitmaps();
}

} // namespace
