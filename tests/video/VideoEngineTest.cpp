/*
 * Mixes small arrangements through the video engine and compares single pixels with values worked
 * out by hand. A test builds objects on tracks, tells the fixture's reader which colour or pattern
 * each object delivers, and asks for the frame at a position. The engine collects the objects
 * there, drops what is covered, fetches the rest from the reader and mixes it from the bottom up.
 * The reader counts its fetches, which shows whether covered objects were skipped or a cache was
 * used. Returned frames belong to the test and must be released.
 */
#include "VideoTestReader.h"

#include "core/Logger.h"
#include "model/EffectValues.h"
#include "pictures/BitmapCache.h"
#include "pictures/PictureFiles.h"
#include "video/ObjectGeometry.h"
#include "listeners/VideoServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Small enough for quick tests, in the ratio 16:9, and with a width that halves and quarters
// evenly for the placement test.
constexpr int kEngineW = 64, kEngineH = 36;

class VideoEngineTest : public ModelFixture {
protected:
    void TearDown() override { ModelFixture::TearDown(); }
    // An object of the given mix word on a track.
    PlayListEntry* Video(ArrangementBuilder& b, int track, int start, int end, uint32_t mix = MIX_PLAIN_ALPHA)
    {
        PlayListEntry* o = b.Add(track, start, end, MF_VIDEO);
        // The default mixes by alpha. Tests pass 0 for an additive object and MIX_BLUE_KEY for a
        // keyed one.
        o->ple_VideoFXFlags[0] = mix;
        return o;
    }
    // A picture object showing a PNG file of one colour (and alpha when given).
    PlayListEntry* Picture(ArrangementBuilder& b, int track, ProjektInfo& source, COLORREF color, int alpha = -1,
                           SIZE size = {8, 4})
    {
        BITMAPINFOHEADER* picture = AllocDib(size.cx, size.cy, 24);
        // The plane is allocated in every case but reaches the file only when alpha is 0 or more;
        // with the default of -1 the PNG has no alpha.
        BITMAPINFOHEADER* plane = AllocDib(size.cx, size.cy, 8);
        FillDibRectColor(picture, DibBits(picture), color, nullptr);
        FillDibBytes(plane, DibBits(plane), static_cast<BYTE>(alpha), nullptr);
        // The name depends on the track alone, so a second picture on the same track would
        // overwrite the first one's file.
        const std::string path = temp / ("picture" + std::to_string(track) + ".png");
        EXPECT_TRUE(WritePngFile(path, picture, DibBits(picture), alpha >= 0 ? plane : nullptr, DibBits(plane)));
        FreeDib(picture);
        FreeDib(plane);
        // Without this, a picture cached earlier under the same path could be shown in place of
        // the file just written.
        FreeCachedBitmaps();
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", path.c_str());
        PlayListEntry* o = b.Add(track, 0, 5000, MF_PICTURE);
        o->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
        // The object borrows the caller's source. Tests declare the source after the builder, so
        // it is destroyed first, and they therefore set ple_PI back to null before they end.
        o->ple_PI = &source;
        return o;
    }
    IZQVideoFrame* Frame(ArrangementBuilder& b, int position, uint32_t flags = 0)
    {
        // Hands out the frame with a reference for the caller, or null when the engine refuses the
        // request.
        const VideoFrameInfo request = RequestOf(kEngineW, kEngineH);
        return GetVideoFrameFromVIP(b.vip, position, &request, flags, nullptr);
    }
    // Writes the frame as PNG and reads one pixel back with ImageMagick.
    Bgr PixelThroughPng(IZQVideoFrame* frame, int x, int y)
    {
        const std::string path = temp / "frame.png";
        EXPECT_TRUE(WritePngFile(path, frame->GetFormat(), frame->GetBits()));
        const auto result = tev::test::RunCommand({"convert", path, "-format",
                                                   "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                                                       "}.r)] %[fx:int(255*p{" + std::to_string(x) + "," +
                                                       std::to_string(y) + "}.g)] %[fx:int(255*p{" + std::to_string(x) +
                                                       "," + std::to_string(y) + "}.b)]",
                                                   "info:"});
        // No channel can be -1, so output that cannot be parsed fails the comparison instead of
        // passing for black.
        Bgr c{-1, -1, -1};
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(result.exitCode, 0) << result.output;
        std::sscanf(result.output.c_str(), "%d %d %d", &c.r, &c.g, &c.b);
        return c;
    }
    VideoTestReader reader;
};

TEST_F(VideoEngineTest, AnEmptyPositionGivesABlackFrameOfTheRequestedSize)
{
    ArrangementBuilder b(2);
    PlayListEntry* only = Video(b, 0, 1000, 2000);
    reader[only].color = kRed;
    // 5000 lies behind the end of the object at 2000, so nothing is active.
    IZQVideoFrame* f = Frame(b, 5000);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFrameSize().cx, kEngineW);
    EXPECT_EQ(f->GetFrameSize().cy, kEngineH);
    EXPECT_EQ(PixelAt(f, 10, 10), (Bgr{0, 0, 0}));
    EXPECT_EQ(f->GetFlags(), 0u);
    f->Release();
    // An object outside the position must not cost a read.
    EXPECT_EQ(reader[only].fetches, 0);
}

TEST_F(VideoEngineTest, AnOpaqueLayerOverACheckerShowsItselfAndNeverFetchesWhatItCovers)
{
    ArrangementBuilder b(2);
    PlayListEntry* below = Video(b, 0, 0, 5000);
    PlayListEntry* above = Video(b, 1, 0, 5000);
    reader[below].color = kBlue;
    // A checker with cells of 4 pixels. Cells whose column and row numbers add up to an even
    // number are red, the others green: (0, 0) is red, while (4, 0), (5, 1) and (1, 5) are green.
    reader[above] = TestPattern{kRed, 0x00FF00, 4};
    IZQVideoFrame* f = Frame(b, 100);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PixelAt(f, 0, 0), (Bgr{0, 0, 255}));
    EXPECT_EQ(PixelAt(f, 4, 0), (Bgr{0, 255, 0}));
    EXPECT_EQ(PixelThroughPng(f, 5, 1), (Bgr{0, 255, 0}));
    EXPECT_EQ(PixelThroughPng(f, 1, 5), (Bgr{0, 255, 0}));
    EXPECT_EQ(f->GetFlags(), 0u); // the reader's read-only frame was copied
    f->Release();
    // The opaque layer covers the whole frame, so the object below is dropped before anything is
    // read for it.
    EXPECT_EQ(reader[below].fetches, 0);
    EXPECT_EQ(reader[above].fetches, 1);
}

TEST_F(VideoEngineTest, HalfTransparentPictureMixesOverKnownColours)
{
    ArrangementBuilder b(2);
    PlayListEntry* below = Video(b, 0, 0, 5000);
    reader[below].color = 0x204060; // r 0x60, g 0x40, b 0x20
    ProjektInfo source{};
    PlayListEntry* above = Picture(b, 1, source, 0xF0A010, 128);
    IZQVideoFrame* f = Frame(b, 100);
    ASSERT_NE(f, nullptr);
    // d = (J a s + (2^24 - J a) d + 2^23) >> 24 with J = 65536 x 256 / 255.
    auto mix = [](int s, int d) {
        // For alpha 128 the weight k is 65793 x 128 = 8421504, slightly more than half of 2^24.
        // Blue 240 over 32 gives 136, green 160 over 64 gives 112 and red 16 over 96 gives 56.
        const uint64_t k = (256u * 65536u / 255u) * 128u;
        return static_cast<int>((k * s + (0x1000000u - k) * d + 0x800000u) >> 24);
    };
    const Bgr expected{mix(0xF0, 0x20), mix(0xA0, 0x40), mix(0x10, 0x60)};
    EXPECT_EQ(PixelAt(f, 30, 20), expected);
    EXPECT_EQ(PixelThroughPng(f, 30, 20), expected);
    EXPECT_EQ(reader[below].fetches, 1); // not opaque: what lies below is mixed
    f->Release();
    // The source goes out of scope before the builder, whose object must not be left pointing at
    // it.
    above->ple_PI = nullptr;
}

TEST_F(VideoEngineTest, APictureOfTheFrameSizeMixesAsItIsAndItsEffectLeavesTheCachedPictureAlone)
{
    ArrangementBuilder b(2);
    PlayListEntry* below = Video(b, 0, 0, 5000);
    reader[below].color = 0x204060;
    ProjektInfo source{};
    // At exactly the frame's size no scaled copy is needed, so this is the case in which an effect
    // could reach the cached pixels themselves.
    PlayListEntry* above = Picture(b, 1, source, 0xF0A010, 128, SIZE{kEngineW, kEngineH});
    auto mix = [](int s, int d) {
        const uint64_t k = (256u * 65536u / 255u) * 128u;
        return static_cast<int>((k * s + (0x1000000u - k) * d + 0x800000u) >> 24);
    };
    IZQVideoFrame* f = Frame(b, 100);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PixelAt(f, 30, 20), (Bgr{mix(0xF0, 0x20), mix(0xA0, 0x40), mix(0x10, 0x60)}));
    f->Release();
    // Brightness +20 brightens a copy: each frame shows the picture brightened once.
    SFXSetActive(above, RFX_BRIGHTNESS);
    SFXSetValue(above, RFX_BRIGHTNESS, 2560, false);
    // The second round is the one that matters: had the first written into the cached picture,
    // green would now be 0xC8, brightened twice, and not 0xB4. Blue 0xF0 + 20 stops at 0xFF.
    for (int round = 0; round < 2; ++round) {
        f = Frame(b, 100 + round);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(PixelAt(f, 30, 20), (Bgr{mix(0xFF, 0x20), mix(0xB4, 0x40), mix(0x24, 0x60)})) << "round " << round;
        f->Release();
    }
    above->ple_PI = nullptr;
}

TEST_F(VideoEngineTest, AnEffectWritesIntoAReaderFrameOnlyWhenTheReaderLetGoOfIt)
{
    // In both rounds the picture must come out as 100 + 20 = 120. What differs is whether the
    // effect may work in the reader's own frame or has to take a copy.
    for (bool keeps : {false, true}) {
        SCOPED_TRACE(keeps ? "the reader keeps its frame" : "the reader lets go");
        ArrangementBuilder b(1);
        PlayListEntry* o = Video(b, 0, 0, 5000);
        reader[o].color = 0x646464;
        reader[o].keepsFrames = keeps;
        SFXSetActive(o, RFX_BRIGHTNESS);
        SFXSetValue(o, RFX_BRIGHTNESS, 2560, false); // +20
        IZQVideoFrame* f = Frame(b, 100);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(PixelAt(f, 3, 3), (Bgr{120, 120, 120}));
        f->Release();
    }
    // One frame from two rounds, as the reader kept a frame in the second round only.
    ASSERT_EQ(reader.kept.size(), 1u);
    EXPECT_EQ(PixelAt(reader.kept[0], 3, 3), (Bgr{100, 100, 100})) << "the kept frame is as the reader made it";
}

TEST_F(VideoEngineTest, AdditiveMixSaturates)
{
    ArrangementBuilder b(2);
    PlayListEntry* below = Video(b, 0, 0, 5000);
    PlayListEntry* above = Video(b, 1, 0, 5000, 0); // no mix word: additive
    reader[below].color = 0x646464;
    reader[above].color = 0x0A32C8; // r 200, g 50, b 10
    IZQVideoFrame* f = Frame(b, 100);
    ASSERT_NE(f, nullptr);
    // Blue is 100 + 10 and green 100 + 50; red would be 300 and stops at 255 instead of wrapping
    // round.
    EXPECT_EQ(PixelAt(f, 3, 3), (Bgr{110, 150, 255}));
    f->Release();
}

TEST_F(VideoEngineTest, BlueKeyRampFollowsItsThresholds)
{
    ArrangementBuilder b(2);
    PlayListEntry* below = Video(b, 0, 0, 5000);
    PlayListEntry* above = Video(b, 1, 0, 5000, MIX_BLUE_KEY);
    reader[below].color = 0x000000;
    // Column x: blue 4x, red and green 0: the blue measure 2B - R - G runs from 0 to 504.
    reader[above].pixel = [](int x, int) { return static_cast<COLORREF>(std::min(255, 4 * x) << 16); };
    above->ple_EffectDefaults[6] = 50; // blue key: transparent from 50 %
    above->ple_EffectDefaults[7] = 20; // opaque up to 20 %
    IZQVideoFrame* f = Frame(b, 100);
    ASSERT_NE(f, nullptr);
    // The key builds the layer's alpha plane, and the layer is mixed through it over black.
    const int hi = 50 * 510 / 100, lo = 20 * 510 / 100;
    const uint32_t step = (1u << 24) / (hi - lo);
    auto alpha = [&](int m) -> uint64_t {
        if (m <= lo)
            return 255;
        // Column 20 as an example: blue 80, measure 160, which is 58 above the lower threshold.
        // The ramp gives alpha 158, and over black the blue of 80 is shown as 50.
        return m > hi ? 0 : (65280u - 255u * ((static_cast<uint32_t>(m - lo) * step) >> 16)) >> 8;
    };
    for (int x = 0; x < kEngineW; ++x) {
        const int blue = std::min(255, 4 * x);
        const int expected = static_cast<int>((65792u * alpha(2 * blue) * blue + 0x800000u) >> 24);
        EXPECT_EQ(PixelAt(f, x, 7).b, expected) << "column " << x;
    }
    f->Release();
}

TEST_F(VideoEngineTest, CrossFadeWeighsBothHalvesByTheirPlaceInTheOverlap)
{
    ArrangementBuilder b(1);
    PlayListEntry* left = Video(b, 0, 0, 2000);
    PlayListEntry* right = Video(b, 0, 1000, 3000);
    // Both objects have to carry their flag, and both offsets span the 1000 units that they share.
    left->ple_Flags |= PLE_CROSSFADE_NEXT;
    right->ple_Flags |= PLE_CROSSFADE_PREV;
    left->ple_EndOffset = 1000;    // fades out over the overlap
    right->ple_StartOffset = 1000; // fades in over it
    reader[left].color = 0xC8C8C8;
    reader[right].color = 0x000000 | 40 << 8;
    for (int percent : {25, 50, 75}) {
        SCOPED_TRACE(percent);
        IZQVideoFrame* f = Frame(b, 1000 + 10 * percent);
        ASSERT_NE(f, nullptr);
        // At 25 percent the right object weighs 64 and the left one 192. Blue and red become 200 x
        // 192 / 256 = 150, and green gains 40 x 64 / 256 = 10 on top, giving 160.
        const int s = (percent * 256 + 50) / 100, n = 256 - s;
        EXPECT_EQ(PixelAt(f, 5, 5), (Bgr{(200 * n) >> 8, (40 * s + 200 * n) >> 8, (200 * n) >> 8}));
        f->Release();
    }
}

TEST_F(VideoEngineTest, SelectionModesAndMutesChooseWhatIsMixed)
{
    ArrangementBuilder b(2);
    PlayListEntry* lower = Video(b, 0, 0, 5000);
    PlayListEntry* upper = Video(b, 1, 0, 5000, 0); // additive, so both show
    reader[lower].color = 0x000010;
    reader[upper].color = 0x001000;
    // Returns the whole pixel in spite of its name. The lower object adds to red and the upper one
    // to green, so a single pixel tells which of the two were mixed.
    auto red = [&](uint32_t flags = 0) {
        IZQVideoFrame* f = Frame(b, 10, flags);
        const Bgr c = PixelAt(f, 0, 0);
        f->Release();
        return c;
    };
    EXPECT_EQ(red(), (Bgr{0, 0x10, 0x10}));
    b.Track(1)->si_Flags |= TRACK_VIDEO_LEFT_OUT;
    EXPECT_EQ(red(), (Bgr{0, 0, 0x10}));
    // Assigned and not or-ed in, so the flag that leaves the track out is gone and solo acts
    // alone.
    b.Track(1)->si_Flags = TRACK_VIDEO_SOLO;
    EXPECT_EQ(red(), (Bgr{0, 0x10, 0}));
    b.Track(1)->si_Flags = 0;
    // Works like solo for a single object: the upper track has no flag against it and is left out
    // all the same.
    lower->ple_Flags3 |= PLE3_PREVIEW;
    EXPECT_EQ(red(), (Bgr{0, 0, 0x10}));
    lower->ple_Flags3 = 0;
    upper->ple_Flags |= PLE_MUTED;
    EXPECT_EQ(red(), (Bgr{0, 0, 0x10}));
    EXPECT_EQ(red(VRQ_WITH_MUTED), (Bgr{0, 0x10, 0x10}));
}

TEST_F(VideoEngineTest, CrossFadeHalvesShareALayerAndAnOpaquePairCullsWhatLiesBelow)
{
    ArrangementBuilder b(2);
    PlayListEntry* under = Video(b, 0, 0, 5000);
    PlayListEntry* left = Video(b, 1, 0, 2000);
    PlayListEntry* right = Video(b, 1, 1000, 3000);
    left->ple_Flags |= PLE_CROSSFADE_NEXT;
    right->ple_Flags |= PLE_CROSSFADE_PREV;
    left->ple_EndOffset = right->ple_StartOffset = 1000;
    const VideoFrameInfo request = RequestOf(kEngineW, kEngineH);
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    // 1500 is the middle of the overlap from 1000 to 2000, where all three objects are active.
    CVideoEngine* engine = CVideoEngine::Create(b.vip, 1500, request, 0, allocator);
    allocator->Release();
    engine->BuildList();
    // BuildList takes everything active at the position; removing covered entries is left to
    // PrepareList.
    ASSERT_EQ(engine->EntryCount(), 3);
    engine->PrepareList();
    // The pair's weights add up to 256 and both cover the frame: the object below is gone.
    ASSERT_EQ(engine->EntryCount(), 2);
    CVideoListEntry* first = engine->FirstListEntry();
    EXPECT_EQ(first->object, left);
    // With the lower object gone the pair moves down to layer 0. Both halves share the layer
    // because they are weighted against each other and not stacked.
    EXPECT_EQ(first->mixLayer, 0);
    EXPECT_EQ(first->Next()->mixLayer, 0);
    EXPECT_TRUE(first->flags & CrossFadeLeft);
    EXPECT_TRUE(first->Next()->flags & CrossFadeRight);
    engine->Release();
    (void)under;
}

TEST_F(VideoEngineTest, GeneratedMediaAloneGiveBlackAndOnlyOnePerTrackIsTaken)
{
    ArrangementBuilder b(2);
    b.Add(0, 0, 5000, MF_EFFECT);
    b.Add(0, 0, 5000, MF_EFFECT);
    const VideoFrameInfo request = RequestOf(kEngineW, kEngineH);
    CVideoEngine* engine = CVideoEngine::Create(b.vip, 10, request, 0, GetDefaultVideoAllocator());
    engine->Allocator()->Release(); // the engine holds its own reference
    ASSERT_TRUE(engine->BuildList());
    EXPECT_EQ(engine->EntryCount(), 0); // no video kind: emptied
    PlayListEntry* video = Video(b, 1, 0, 5000);
    reader[video].color = kRed;
    // The same engine builds its list again and finds the object added since. Of the two generated
    // objects on track 0 one is taken, now that a video gives the list something to show.
    engine->BuildList();
    EXPECT_EQ(engine->EntryCount(), 2); // one generated object and the video
    engine->Release();
}

TEST_F(VideoEngineTest, ACachedEntryIsPendingUntilTheCacheHasItsFrame)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = Video(b, 0, 0, 5000);
    reader[o].color = kRed;
    // The cache makes its frames through the same reader.
    CDynamicFrameCache cache(
        [](ProjektInfo* source, int64_t time, const VideoFrameInfo& wanted, PlayListEntry* object) {
            IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
            IZQVideoFrame* f = GetVideoServices().GetVideoFrameFromPhysicalPI(source, time, 0, &wanted, 0u, object,
                                                                              allocator);
            // The default allocator comes with a reference, which is given back once the frame has
            // been fetched.
            allocator->Release();
            return f;
        },
        FrameCacheSettings{});
    SetVideoFrameCache(&cache);
    auto compute = [&](HRESULT* pending) {
        const VideoFrameInfo request = RequestOf(kEngineW, kEngineH);
        IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
        CVideoEngine* engine = CVideoEngine::Create(b.vip, 100, request, 0, allocator);
        allocator->Release();
        // The entry is added by hand in place of BuildList, so that the test decides that this
        // object goes through the cache.
        CVideoListEntry* entry = engine->AddListEntry(o, b.Track(0), UseDynamicCache);
        IZQVideoFrame* f = engine->ComputeFrame();
        *pending = engine->EntryCount() ? VE_FRAME_PENDING : S_OK; // a pending entry stays in the list
        (void)entry;
        engine->Release();
        return f;
    };
    HRESULT pending = S_OK;
    IZQVideoFrame* first = compute(&pending);
    EXPECT_EQ(pending, VE_FRAME_PENDING);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PixelAt(first, 0, 0), (Bgr{0, 0, 0})); // nothing yet: black
    first->Release();
    // The cache works on its own thread; without waiting, the second frame could still be pending.
    cache.WaitIdle();
    IZQVideoFrame* second = compute(&pending);
    EXPECT_EQ(pending, S_OK);
    EXPECT_EQ(PixelAt(second, 0, 0), (Bgr{0, 0, 255}));
    second->Release();
    EXPECT_EQ(reader[o].fetches, 1); // made once, by the cache's thread
    // The cache is a local object, so it is taken out of the global place before it is destroyed.
    SetVideoFrameCache(nullptr);
}

TEST_F(VideoEngineTest, AspectStatisticsKeepTheTwoCommonestRatios)
{
    ArrangementBuilder b(1);
    SampleBase->sb_nVideoRecorderState = 4;
    // 1.7778 is counted twice and the other two ratios once each, so it is the one to be reported.
    for (double a : {1.7778, 1.7778, 1.3333, 1.25})
        UpdateSimpleAspectRatioCounter(b.vip, a);
    double dominant = 0;
    EXPECT_TRUE(GetDominantAspectRatio(b.vip, &dominant));
    EXPECT_DOUBLE_EQ(dominant, 1.7778);
    EXPECT_FALSE(GetDominantAspectRatio(b.vip, &dominant)); // the counters went with the answer
    SampleBase->sb_nVideoRecorderState = 0;
    UpdateSimpleAspectRatioCounter(b.vip, 1.5);
    EXPECT_FALSE(GetDominantAspectRatio(nullptr, &dominant));
}

TEST_F(VideoEngineTest, ObjectsStayActiveIntoTheirOverlap)
{
    ArrangementBuilder b(1);
    PlayListEntry* first = Video(b, 0, 0, 1000);
    PlayListEntry* second = Video(b, 0, 800, 3000);
    // The temporary end of 1200 lies behind the object's own end of 1000 and extends it. An end is
    // exclusive: 1200 itself is no longer active.
    first->ple_TempEndZeit = 1200;
    EXPECT_TRUE(IsObjectActiveAt(first, 1100));
    EXPECT_FALSE(IsObjectActiveAt(first, 1200));
    first->ple_TempEndZeit = 1000;
    EXPECT_FALSE(IsObjectActiveAt(first, 1000));
    first->ple_Flags |= PLE_CROSSFADE_NEXT;
    // The object now ends at 1500 and its successor at 3000. The nearer of the two counts, so 1400
    // is active and 1500 is not.
    first->ple_EndZeit = 1500;
    EXPECT_TRUE(IsObjectActiveAt(first, 1400)); // up to the nearer end of itself and its successor
    EXPECT_FALSE(IsObjectActiveAt(first, 1500));
    EXPECT_FALSE(IsObjectActiveAt(second, 799));
}

TEST_F(VideoEngineTest, APartialPlacementMixesThroughItsShapeAndKeepsTheRest)
{
    ArrangementBuilder b(2);
    PlayListEntry* below = Video(b, 0, 0, 5000);
    PlayListEntry* above = Video(b, 1, 0, 5000);
    reader[below].color = kBlue;
    reader[above].color = kRed;
    // Half as wide, its centre a quarter of the width left of the middle: the left half.
    SFXSetActive(above, RFX_WIDTH);
    above->ple_FXValues[RFX_WIDTH] = EffectValueToPoint(0.5);
    SFXSetActive(above, RFX_X_POSITION);
    // The width of 64 gives an object 32 wide with its centre at 32 - 16 = 16, which covers the
    // columns 0 to 31. Column 5 shows it, column 59 what lies below.
    above->ple_FXValues[RFX_X_POSITION] = -8192;
    IZQVideoFrame* f = Frame(b, 100);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PixelAt(f, 5, 5), (Bgr{0, 0, 255}));
    EXPECT_EQ(PixelAt(f, kEngineW - 5, 5), (Bgr{255, 0, 0}));
    // A layer that covers part of the frame must not remove the object beneath it.
    EXPECT_EQ(reader[below].fetches, 1);
    f->Release();
}

TEST_F(VideoEngineTest, FadesDarkenAnObjectOverBlack)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = Video(b, 0, 0, 4000);
    o->ple_StartOffset = 1000;
    reader[o].color = 0xC8C8C8;
    IZQVideoFrame* f = Frame(b, 500);
    ASSERT_NE(f, nullptr);
    // Position 500 is half way through the fade of 1000, a weight of 128 out of 256: (25600 + 128)
    // / 256 is cut to 100.
    EXPECT_EQ(PixelAt(f, 1, 1).g, (200 * 128 + 128) >> 8);
    f->Release();
    IZQVideoFrame* unfaded = Frame(b, 500, VRQ_NO_FADES);
    EXPECT_EQ(PixelAt(unfaded, 1, 1).g, 200);
    unfaded->Release();
}

TEST_F(VideoEngineTest, APictureObjectShowsItsFileScaledToTheFrame)
{
    ArrangementBuilder b(1);
    ProjektInfo source{};
    PlayListEntry* o = Picture(b, 0, source, 0x3080FF);
    // This entry serves the preload call alone; the frame below is mixed from a list which the
    // engine builds itself.
    CVideoListEntry entry(o, b.Track(0), nullptr, 0);
    EXPECT_EQ(GetBitmapCacheFlags(&source) & BITMAP_CACHE_PRELOADED, 0u);
    EXPECT_EQ(PreloadEntryPicture(&entry), S_OK);
    EXPECT_NE(GetBitmapCacheFlags(&source) & BITMAP_CACHE_PRELOADED, 0u);
    IZQVideoFrame* f = Frame(b, 10);
    ASSERT_NE(f, nullptr);
    // Opposite corners have the picture's colour, so the 8 x 4 file fills the whole 64 x 36 frame
    // although its ratio is different.
    EXPECT_EQ(PixelAt(f, kEngineW - 1, kEngineH - 1), (Bgr{0x30, 0x80, 0xFF}));
    EXPECT_EQ(PixelAt(f, 0, 0), (Bgr{0x30, 0x80, 0xFF}));
    f->Release();
    // Dropping the object's cached pictures empties its material's entry.
    o->ple_Flags &= ~PLE_REDRAW;
    DropCachedPictures(o);
    EXPECT_EQ(GetBitmapCacheFlags(&source) & BITMAP_CACHE_PRELOADED, 0u);
    EXPECT_TRUE(o->ple_Flags & PLE_REDRAW);
    o->ple_PI = nullptr;
}

TEST_F(VideoEngineTest, ASecondCallerIsRefusedWhileAnExportWaitsItsTurn)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = Video(b, 0, 0, 5000);
    reader[o].color = kRed;
    std::mutex m;
    std::condition_variable cv;
    bool inside = false, release = false;
    // Runs on the worker's thread in the middle of its read: it reports that it has arrived and
    // then holds the engine busy until the test lets it go.
    reader.onRead = [&] {
        std::unique_lock<std::mutex> lock(m);
        inside = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
    };
    IZQVideoFrame* first = nullptr;
    std::thread worker([&] { first = Frame(b, 10); });
    {
        std::unique_lock<std::mutex> lock(m);
        // The busy state is certain only once the worker is inside the read, so the refusal must
        // not be tested earlier.
        cv.wait(lock, [&] { return inside; });
    }
    reader.onRead = nullptr;          // the waiting export reads without blocking
    EXPECT_EQ(Frame(b, 10), nullptr); // refused at once
    IZQVideoFrame* exported = nullptr;
    HRESULT exportResult = E_FAIL;
    // An export waits for its turn where an ordinary caller is turned away. Whether this thread
    // starts before or after the worker is let go, the result has to be the same.
    std::thread exporter([&] {
        const VideoFrameInfo request = RequestOf(kEngineW, kEngineH);
        exportResult = GetArrangementVideoFrameForExport(b.vip, 10, &request, 0, nullptr, &exported);
    });
    {
        // Set under the lock, so that the change cannot slip between the worker's look at the flag
        // and its going to sleep.
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    // Both threads write into local variables of the test, which may be read only after the joins.
    worker.join();
    exporter.join();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(exportResult, S_OK);
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(PixelAt(exported, 0, 0), (Bgr{0, 0, 255}));
    first->Release();
    exported->Release();
    IZQVideoFrame* again = Frame(b, 10); // the busy word is free again
    EXPECT_NE(again, nullptr);
    SafeRelease(again);
}

TEST_F(VideoEngineTest, AFailedMixIsBlackForTheScreenAndAnErrorForAnExport)
{
    ArrangementBuilder b(1);
    Video(b, 0, 0, 5000); // the reader has nothing for it
    IZQVideoFrame* shown = Frame(b, 10);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(PixelAt(shown, 0, 0), (Bgr{0, 0, 0}));
    shown->Release();
    const VideoFrameInfo request = RequestOf(kEngineW, kEngineH);
    IZQVideoFrame* exported = nullptr;
    // The same failure as above, reported here as an error with no frame, so that an export does
    // not write a black picture unnoticed.
    EXPECT_EQ(GetArrangementVideoFrameForExport(b.vip, 10, &request, 0, nullptr, &exported), E_UNEXPECTED);
    EXPECT_EQ(exported, nullptr);
}

TEST_F(VideoEngineTest, WarmFramesAllocateNothingMore)
{
    ArrangementBuilder b(3);
    // An opaque base, a second alpha-mixed layer and an additive one, so that the frame takes
    // several buffers to mix.
    PlayListEntry* base = Video(b, 0, 0, 5000);
    PlayListEntry* half = Video(b, 1, 0, 5000);
    PlayListEntry* add = Video(b, 2, 0, 5000, 0);
    reader[base].color = kBlue;
    reader[half] = TestPattern{kRed, 0, 0, 100};
    reader[add].color = 0x101010;
    // The first frames fill the pool with the buffers which this arrangement needs; they may still
    // allocate.
    for (int i = 0; i < 3; ++i)
        Frame(b, 10 + i)->Release();
    const int64_t warm = GetVideoFrameBytesTotal();
    for (int i = 0; i < 10; ++i)
        Frame(b, 20 + i)->Release();
    // Ten more frames at other positions must manage with the pooled buffers. The total would grow
    // if one of them were not returned or did not fit.
    EXPECT_EQ(GetVideoFrameBytesTotal(), warm);
    EXPECT_EQ(GetVideoFrameBytesInUse(), 0);
}

} // namespace
