/*
 * Checks that the entries filled by InstallPictureServices act on the frame cache registered with
 * SetVideoFrameCache. The fixture registers its own cache and loads it with two frames of object a
 * and one of b, all from the same source. The tests then call through GetPictureServices() and
 * read the effect from the cache's counts and the objects' redraw flags.
 */
#include "pictures/PictureInstall.h"

#include "listeners/PictureServices.h"
#include "pictures/FrameCache.h"
#include "pictures/FrameCacheLevels.h"

#include <gtest/gtest.h>

namespace {

// The program's frame cache holding three frames of two objects, and the
// pictures' entries filled.
class PictureServicesTest : public ::testing::Test {
protected:
    // The media flag and the objects' sample info are set before the first Keep, so the cache is
    // filled for complete video objects. The three frames have different times and therefore take
    // three entries.
    void SetUp() override
    {
        InstallPictureServices();
        SetVideoFrameCache(&cache);
        video.si_MediaFlags = MF_VIDEO;
        a.ple_SI = &video;
        b.ple_SI = &video;
        for (auto [object, time] : {std::pair{&a, 1}, {&a, 2}, {&b, 3}})
            Keep(object, time);
    }
    // The cache is a member of the fixture, so the global pointer to it must be cleared before the
    // fixture is destroyed.
    void TearDown() override
    {
        SetVideoFrameCache(nullptr);
        RemovePictureServices();
    }
    void Keep(PlayListEntry* object, int64_t time)
    {
        DynamicFrameCacheRequest r{};
        r.source = &source;
        r.mediaTime = time;
        r.mode = FRAME_CACHE_GET;
        r.width = 8;
        r.height = 4;
        r.object = object;
        IZQVideoFrame* f = nullptr;
        // A failed request leaves only this helper, before Release could be called on a null
        // frame.
        ASSERT_EQ(cache.Request(r, &f), S_OK);
        // This gives up the caller's reference; the cache holds its own, so the frame stays
        // counted.
        f->Release();
    }
    // Project, time and object are ignored and every frame is black: the tests tell frames apart
    // by count and key, not by content.
    static IZQVideoFrame* Make(ProjektInfo*, int64_t, const VideoFrameInfo& wanted, PlayListEntry*)
    {
        return CreateVideoFrame(wanted, VFA_BLACK, 18, __FILE__, __LINE__);
    }

    CDynamicFrameCache cache{&Make, FrameCacheSettings{}};
    ProjektInfo source{};
    SampleInfo video{};
    PlayListEntry a{}, b{};
};

TEST_F(PictureServicesTest, FlushingEmptiesTheProgramsFrameCacheWhicheverCacheIsNamed)
{
    const struct {
        const char* call;
        void (*flush)();
    } flushes[] = {
        {"flush", [] { GetPictureServices().FlushVideoFrameCache(); }},
        {"refresh 0", [] { GetPictureServices().RefreshAllFrameCaches(0); }},
        {"refresh 1", [] { GetPictureServices().RefreshAllFrameCaches(1); }},
    };
    for (const auto& f : flushes) {
        // Each round fills the cache again, because the flush before it left it empty.
        Keep(&a, 1);
        Keep(&b, 3);
        ASSERT_NE(cache.Count(), 0u);
        f.flush();
        EXPECT_EQ(cache.Count(), 0u) << f.call;
    }
}

TEST_F(PictureServicesTest, AMissWhilePlayingMarksTheCacheOverloadedUntilPlaybackEnds)
{
    EXPECT_EQ(cache.FindCachedFrame(&source, 99), nullptr);
    EXPECT_FALSE(cache.IsOverloaded()); // not playing
    // Time 99 was never kept, so each lookup of it misses. Only the miss between this call and the
    // one that ends playback may set the mark, and ending playback clears it.
    GetPictureServices().SetFrameCachePlayMode(0, 1);
    EXPECT_EQ(cache.FindCachedFrame(&source, 99), nullptr);
    EXPECT_TRUE(cache.IsOverloaded());
    GetPictureServices().SetFrameCachePlayMode(0, 0);
    EXPECT_FALSE(cache.IsOverloaded());
    EXPECT_EQ(cache.FindCachedFrame(&source, 99), nullptr);
    EXPECT_FALSE(cache.IsOverloaded());
}

TEST_F(PictureServicesTest, AVideoObjectsFramesGoAndItIsRedrawnOtherObjectsKeepTheirs)
{
    GetPictureServices().InvalidateObjectFrameCache(&a, 5);
    EXPECT_EQ(cache.Count(), 1u); // b's frame stays
    EXPECT_TRUE(a.ple_Flags & PLE_REDRAW);
    EXPECT_FALSE(b.ple_Flags & PLE_REDRAW);
    SampleInfo sound{};
    sound.si_MediaFlags = MF_WAVEFILE;
    // With a sound as its source, b counts as no video object: its frame stays and no redraw is
    // asked for.
    b.ple_SI = &sound;
    GetPictureServices().InvalidateObjectFrameCache(&b, 1);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_FALSE(b.ple_Flags & PLE_REDRAW);
    GetPictureServices().InvalidateObjectFrameCache(nullptr, 1);
    GetPictureServices().DropObjectFromFrameCache(1, &b);
    EXPECT_EQ(cache.Count(), 0u);
}

// A page that raised the source's level keeps its decoded frames through the
// changes of every kind above that level; the level goes back afterwards.
TEST_F(PictureServicesTest, TheSourcesLevelKeepsItsFramesThroughTheChangesAboveIt)
{
    // The level belongs to the source project, which is reached through the object, and setting it
    // returns the level before. With level 4, a change of kind 5 lies above it and keeps the
    // frames, while kind 4 does not and drops a's two of the three.
    a.ple_PI = &source;
    const size_t all = cache.Count();
    EXPECT_EQ(SetObjectFrameCacheLevel(&a, 4), FRAME_CACHE_LEVEL_NONE);
    GetPictureServices().InvalidateObjectFrameCache(&a, 5);
    EXPECT_EQ(cache.Count(), all) << "an image effect changed: the source frames stay";
    EXPECT_TRUE(a.ple_Flags & PLE_REDRAW) << "the object is drawn again all the same";
    GetPictureServices().InvalidateObjectFrameCache(&a, 4);
    EXPECT_EQ(cache.Count(), all - 2) << "the geometry changed: a's frames go";

    Keep(&a, 1);
    EXPECT_EQ(SetObjectFrameCacheLevel(&a, FRAME_CACHE_LEVEL_NONE), 4);
    EXPECT_EQ(GetSourceFrameCacheLevel(&source), FRAME_CACHE_LEVEL_NONE);
    GetPictureServices().InvalidateObjectFrameCache(&a, 5);
    EXPECT_EQ(cache.Count(), all - 2) << "no level: every change drops them";

    PlayListEntry audio{};
    SampleInfo sound{};
    sound.si_MediaFlags = MF_TRACK_L;
    audio.ple_SI = &sound;
    audio.ple_PI = &source;
    // An audio object cannot raise the level of the source it shares with a: the call returns no
    // level and the source still has none.
    EXPECT_EQ(SetObjectFrameCacheLevel(&audio, 2), FRAME_CACHE_LEVEL_NONE);
    EXPECT_EQ(GetSourceFrameCacheLevel(&source), FRAME_CACHE_LEVEL_NONE) << "no source frames to keep";
}

// The arrangement frames playback loaded show every change of an object,
// even one whose source frames the source's level keeps; a project that
// goes takes its arrangement frames along.
TEST_F(PictureServicesTest, AnObjectChangeDropsTheArrangementFramesAndAClosedProjectTakesItsOwn)
{
    ProjektInfo arrangement{}, other{};
    // Each project gets one frame, number 1 at position 1764, and the loop releases its own
    // reference once the cache has it.
    const auto keepArrangementFrames = [&] {
        VideoFrameInfo wanted;
        wanted.Clear();
        wanted.Set(MEDIASUBTYPE_RGB24, SIZE{8, 4}, -1.0, 0);
        for (ProjektInfo* p : {&arrangement, &other}) {
            CZQVideoFrame* f = CreateVideoFrame(wanted, VFA_BLACK, 18, __FILE__, __LINE__);
            cache.KeepProjectFrame(p, 1, 1764, f);
            f->Release();
        }
    };
    a.ple_PI = &source;
    keepArrangementFrames();
    EXPECT_EQ(SetObjectFrameCacheLevel(&a, 4), FRAME_CACHE_LEVEL_NONE);
    // Count() covers the source frames and CountProjectFrames() the arrangement frames, so the two
    // can be checked apart.
    const size_t sourceFrames = cache.Count();
    GetPictureServices().InvalidateObjectFrameCache(&a, 5);
    EXPECT_EQ(cache.Count(), sourceFrames) << "the level keeps the source frames";
    EXPECT_EQ(cache.CountProjectFrames(), 0u);
    EXPECT_EQ(SetObjectFrameCacheLevel(&a, FRAME_CACHE_LEVEL_NONE), 4);

    keepArrangementFrames();
    GetPictureServices().ReleaseProjectFrames(&other);
    EXPECT_TRUE(cache.HasProjectFrame(&arrangement, 1));
    EXPECT_FALSE(cache.HasProjectFrame(&other, 1));
    // 44100 periods at 25 frames a second make 1764 per frame, half of which is 882. Position 1764
    // + 800 is still nearest to frame 1, which is held; 1764 + 1000 is nearer to frame 2, which is
    // not.
    arrangement.pi_Periods = 44100;
    arrangement.pi_FrameRate = 25;
    EXPECT_TRUE(GetPictureServices().FindCachedFrame(&arrangement, 1764 + 800));
    EXPECT_FALSE(GetPictureServices().FindCachedFrame(&arrangement, 1764 + 1000));
    EXPECT_EQ(GetPictureServices().CountCachedProjectFrames(), 1);
}

} // namespace
