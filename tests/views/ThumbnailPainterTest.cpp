// A video object shows the frames of its clip in its thumbnails: at first
// the frames are missing and the object waits for them, and when the frame
// cache's worker has made them the object's track is drawn again with them.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/LoaderFixture.h"

#include "views/DrawingContexts.h"
#include "views/DrawingDriver.h"
#include "views/ObjectDrawing.h"
#include "views/RedrawMarks.h"
#include "views/StripRanges.h"
#include "views/ThumbnailPainter.h"
#include "views/TrackViewGeometry.h"
#include "views/VideoThumbnails.h"
#include "views/ViewModes.h"

#include "editing/AddFile.h"
#include "editing/EditingInstall.h"
#include "editing/WaveProjektObjects.h"
#include "model/TrackObjects.h"
#include "pictures/FrameCache.h"
#include "video/SourceFrames.h"
#include "platform/user/MessageQueue.h"
#include "shell/ProjectViewLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Green differs by 128 or more in some channel from the clip's red and blue and from the black the
// bitmap starts with, so Near with its tolerance of 24 cannot take one for another.
constexpr COLORREF kThumbnailFill = RGB(0, 128, 0);

struct ThumbnailPainter : loader::LoaderTest {
    // A skip or a failed ASSERT leaves this early and googletest still runs TearDown, so p and old
    // stay null until they are set and TearDown tests both.
    void SetUp() override
    {
        LoaderTest::SetUp();
        if (!tev::test::OnPath("ffmpeg"))
            GTEST_SKIP() << "ffmpeg is needed";
        InstallEditingServices();
        InstallThumbnailPainter();
        // One second red, then one second blue.
        const std::string clip = dir / "media/clip.avi";
        // Two seconds at 25 frames a second make 50 frames with the cut at 1000 ms, the time by
        // which the first test expects red or blue.
        ASSERT_TRUE(loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=160x120:r=25:d=1",
                                 "-f", "lavfi", "-i", "color=c=blue:s=160x120:r=25:d=1", "-filter_complex",
                                 "[0][1]concat=n=2:v=1", "-c:v", "mjpeg", "-q:v", "2", clip}));
        built = std::make_unique<ArrangementBuilder>(2);
        p = built->vip;
        p->pi_Periods = 48000;
        object = AddFileToArrangement(clip.c_str(), clip.c_str(), 0, ENDLESS, p, INSERT_OPTION_UPDATE_END,
                                      IsInsertableFileType(40), 0, 0, -1);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->ple_SI->si_MediaFlags & MF_VIDEO);
        object->ple_BGColor = kThumbnailFill;
        LayOutSingleView(p, 420, 20);
        p->pi_FirstVisibleTrack[0] = 0;
        p->pi_EndVisibleTrack[0] = 2;
        track = built->Track(0);
        strip = &track->si_Views[0];
        strip->tv_FirstPos = 0;
        // The strip reaches a quarter past the object: an end at 96000 gives 120000, so the object
        // fills four fifths of the width and its right edge lies inside the bitmap, where the last
        // thumbnail is read.
        strip->tv_LastPos = object->ple_EndZeit + object->ple_EndZeit / 4;
        // The entry is looked up by draw mode and changed through the returned pointer, so the
        // change outlives the project; the copy lets TearDown put it back.
        savedMode = *GetViewModeEntry(p->pi_DrawMode);
        GetViewModeEntry(p->pi_DrawMode)->flags = VM_CONTENTS | VM_OBJECT_BACKGROUND;
        ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
        ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, strip->tv_Width + strip->tv_HeaderWidth, strip->tv_Height));
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, strip->tv_Width + strip->tv_HeaderWidth, strip->tv_Height, RGB(0, 0, 0));
        GetObjectViewRect(&content, *strip, nullptr, track, p, TV_LEVEL_CONTENT, TV_ORIGIN_STRIP, 0);
    }
    // The order matters: the DC gets its old bitmap back before the member bitmap is destroyed,
    // and the view mode entry is restored through p while built still exists.
    void TearDown() override
    {
        if (old)
            dc.SelectObject(old);
        if (p)
            *GetViewModeEntry(p->pi_DrawMode) = savedMode;
        RemoveThumbnailPainter();
        built.reset();
        RemoveEditingServices();
        LoaderTest::TearDown();
    }
    // Draws straight into the fixture's DC and runs no messages, so arrivals are handled in
    // DeliverArrivals and not here. The content rectangle is computed afresh for the next call.
    void Draw()
    {
        DrawAllObjectsForOneView(nullptr, strip, &dc, content, p, track, 0, DRAW_MODE_NORMAL);
        MarkTrackViewDrawn(strip, DRAW_MODE_NORMAL);
        GetObjectViewRect(&content, *strip, nullptr, track, p, TV_LEVEL_CONTENT, TV_ORIGIN_STRIP, 0);
    }
    // Runs the UI thread's messages until the worker's arrivals are handled.
    static void DeliverArrivals()
    {
        // PeekMessage returns at once on an empty queue, so the worker has to finish first; a
        // frame made after the loop would go unhandled.
        GetVideoFrameCache()->WaitIdle();
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    TrackViewRect Body()
    {
        TrackViewRect body{};
        GetObjectViewRect(&body, *strip, object, track, p, TV_LEVEL_BODY, TV_ORIGIN_STRIP, 0);
        return body;
    }
    // The middle of thumbnail i in the strip, below the sprocket band.
    POINT ThumbnailMiddle(int32_t i)
    {
        TrackViewRect place{};
        GetObjectViewRect(&place, *strip, object, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_STRIP, 0);
        const TrackViewRect body = Body();
        const int32_t width = GetThumbnailWidthForBody(object, body.tv_Height);
        return POINT{place.tv_X + object->ple_Thumbnails.tp_X[i] + width / 2,
                     body.tv_Top + 12 + (body.tv_Height - 12) / 2};
    }
    // The scan runs through every slot, so the result is the highest one in use even with an empty
    // slot before it; -1 means there is none.
    int32_t LastThumbnail() const
    {
        int32_t last = -1;
        for (int32_t i = 0; i < OBJECT_THUMBNAIL_COUNT; ++i)
            if (object->ple_Thumbnails.tp_X[i] != THUMB_EMPTY_X)
                last = i;
        return last;
    }
    // JPEG compression shifts the colours a little, so each channel may be off by up to 23. A
    // point outside the bitmap reads as CLR_INVALID, white in all three channels, which matches
    // none of the colours asked for here.
    bool Near(POINT at, COLORREF want)
    {
        const COLORREF c = dc.GetPixel(at.x, at.y);
        return std::abs(GetRValue(c) - GetRValue(want)) < 24 && std::abs(GetGValue(c) - GetGValue(want)) < 24 &&
               std::abs(GetBValue(c) - GetBValue(want)) < 24;
    }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    SampleInfo* track = nullptr;
    TrackViewRect* strip = nullptr;
    TrackViewRect content{};
    PlayListEntry* object = nullptr;
    ViewModeEntry savedMode{};
    CDC screen, dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

TEST_F(ThumbnailPainter, TheClipsFramesFillTheThumbnailsOnceTheyArrive)
{
    Draw();
    const int32_t last = LastThumbnail();
    // At least three thumbnails, so the loop over those between the first and the last has one to
    // check.
    ASSERT_GT(last, 1);
    EXPECT_TRUE(object->ple_Flags & PLE_REDRAW) << "waits for its frames";
    EXPECT_FALSE(Near(ThumbnailMiddle(0), RGB(255, 0, 0)));
    EXPECT_TRUE(Near(ThumbnailMiddle(0), kThumbnailFill)) << "the fill shows until the frame is there";

    // The count runs on across draws, so the difference is what tells.
    const int64_t draws = GetStripDrawCount();
    DeliverArrivals();
    EXPECT_EQ(GetStripDrawCount() - draws, 1) << "the arrival draws the waiting track again";
    EXPECT_EQ(RedrawObjectsWithArrivedFrames(), 0) << "and only once";
    Draw();
    EXPECT_FALSE(object->ple_Flags & PLE_REDRAW);
    EXPECT_TRUE(Near(ThumbnailMiddle(0), RGB(255, 0, 0))) << "the first second is red";
    EXPECT_TRUE(Near(ThumbnailMiddle(last), RGB(0, 0, 255))) << "the end is blue";
    TrackViewRect place{};
    GetObjectViewRect(&place, *strip, object, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_STRIP, 0);
    EXPECT_TRUE(Near(POINT{place.tv_X + place.tv_Width - 2, ThumbnailMiddle(last).y}, RGB(0, 0, 255)))
        << "the last one ends at the object's end";
    // Each grid thumbnail shows the colour of its time in the clip.
    for (int32_t i = 1; i < last; ++i) {
        const int64_t ms = object->ple_Thumbnails.tp_Source[i];
        // A frame lasts 40 ms, so the 100 ms left out on either side of the cut are two and a half
        // frames, where a neighbouring frame may have the other colour.
        if (ms < 900 || ms > 1100) { // away from the cut
            EXPECT_TRUE(Near(ThumbnailMiddle(i), ms < 1000 ? RGB(255, 0, 0) : RGB(0, 0, 255))) << i << " at " << ms;
        }
    }
    // Nothing of the frames in the sprocket band.
    const POINT band{ThumbnailMiddle(0).x, Body().tv_Top + 6};
    EXPECT_FALSE(Near(band, RGB(255, 0, 0)));

    // Drawn again from the kept frames: no request, nothing to wait for.
    object->ple_Flags |= PLE_REDRAW;
    Draw();
    EXPECT_FALSE(object->ple_Flags & PLE_REDRAW);
    // Frames the cache let go of are asked for again.
    GetVideoFrameCache()->Flush();
    object->ple_Flags |= PLE_REDRAW;
    Draw();
    EXPECT_TRUE(object->ple_Flags & PLE_REDRAW);
    DeliverArrivals();
    Draw();
    EXPECT_FALSE(object->ple_Flags & PLE_REDRAW);
}

// A pass that finds frames still missing does not ask for them again: with
// room for one frame only, asking twice would read each frame twice.
TEST_F(ThumbnailPainter, AFrameAskedForIsNotAskedForAgainWhileItIsMade)
{
    // Holds the worker inside the callback until both passes have drawn, so the second pass meets
    // requests that are still open.
    std::atomic<bool> release{false};
    std::atomic<int> made{0};
    CDynamicFrameCache cache(
        [&](ProjektInfo* source, int64_t time, const VideoFrameInfo& wanted, PlayListEntry*) {
            while (!release)
                std::this_thread::yield();
            ++made;
            VideoFrameInfo info = wanted;
            return GetVideoFrameFromPhysicalPI(source, time, 0, &info, 0, nullptr);
        },
        FrameCacheSettings{.maxFrameCaches = 1});
    SetVideoFrameCache(&cache);
    Draw();
    Draw();
    // Has to come before WaitIdle: a worker still spinning on this flag would never become idle.
    release = true;
    cache.WaitIdle();
    int32_t thumbnails = 0;
    for (int32_t x : object->ple_Thumbnails.tp_X)
        thumbnails += x != THUMB_EMPTY_X;
    EXPECT_GT(thumbnails, 2);
    // Six thumbnails must give six frames made; asking in both passes could give up to twelve.
    EXPECT_EQ(made, thumbnails);
    // The cache is a local of this test, so it is taken out of use before it is destroyed.
    SetVideoFrameCache(nullptr);
}

} // namespace
