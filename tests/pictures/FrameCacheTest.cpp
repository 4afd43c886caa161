#include "pictures/FrameCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Frames whose first byte tells the media time they were made for.
struct MadeFrames {
    std::atomic<int> made{0};
    CDynamicFrameCache::FrameMaker Maker()
    {
        return [this](ProjektInfo*, int64_t mediaTime, const VideoFrameInfo& wanted, PlayListEntry*) {
            ++made;
            CZQVideoFrame* f = CreateVideoFrame(wanted, VFA_BLACK, 18, __FILE__, __LINE__);
            if (f)
                f->GetBits()[0] = static_cast<BYTE>(mediaTime);
            return static_cast<IZQVideoFrame*>(f);
        };
    }
};

DynamicFrameCacheRequest Get(ProjektInfo* source, int64_t time, PlayListEntry* object = nullptr)
{
    DynamicFrameCacheRequest r{};
    r.source = source;
    r.mediaTime = time;
    r.mode = FRAME_CACHE_GET;
    r.width = 8;
    r.height = 4;
    r.object = object;
    return r;
}

class Collect : public IThreadedGetFrameCallback {
public:
    void FrameReady(ProjektInfo*, int64_t mediaTime, IZQVideoFrame* frame) override
    {
        if (frame && frame->GetBits()[0] == static_cast<BYTE>(mediaTime))
            ++received;
    }
    std::atomic<int> received{0};
};

FrameCacheSettings Capacity(int frames)
{
    FrameCacheSettings s;
    s.maxFrameCaches = frames;
    s.numberOfReLoadFrames = 4;
    return s;
}

TEST(FrameCacheTest, SynchronousRequestsAreAnsweredAndKept)
{
    MadeFrames maker;
    CDynamicFrameCache cache(maker.Maker(), Capacity(4));
    ProjektInfo source{};
    IZQVideoFrame* a = nullptr;
    ASSERT_EQ(cache.Request(Get(&source, 40), &a), S_OK);
    EXPECT_EQ(a->GetBits()[0], 40);
    IZQVideoFrame* b = nullptr;
    ASSERT_EQ(cache.Request(Get(&source, 40), &b), S_OK);
    EXPECT_EQ(a, b);
    EXPECT_EQ(maker.made, 1);
    a->Release();
    b->Release();
}

TEST(FrameCacheTest, TheLeastRecentlyUsedFrameIsEvictedFirst)
{
    MadeFrames maker;
    CDynamicFrameCache cache(maker.Maker(), Capacity(2));
    ProjektInfo source{};
    for (int t : {1, 2, 1, 3}) { // 1 is used again before 3 arrives: 2 goes
        IZQVideoFrame* f = nullptr;
        ASSERT_EQ(cache.Request(Get(&source, t), &f), S_OK);
        f->Release();
    }
    EXPECT_EQ(cache.Count(), 2u);
    IZQVideoFrame* kept = cache.FindCachedFrame(&source, 1);
    EXPECT_NE(kept, nullptr);
    SafeRelease(kept);
    EXPECT_EQ(cache.FindCachedFrame(&source, 2), nullptr);
}

TEST(FrameCacheTest, AsynchronousRequestsReachTheirCallback)
{
    MadeFrames maker;
    CDynamicFrameCache cache(maker.Maker(), Capacity(8));
    ProjektInfo source{};
    auto* callback = new Collect;
    for (int t = 0; t < 5; ++t) {
        DynamicFrameCacheRequest r = Get(&source, t);
        r.mode = FRAME_CACHE_REQUEST;
        r.callback = callback;
        EXPECT_EQ(cache.Request(r, nullptr), S_OK);
    }
    cache.WaitIdle();
    EXPECT_EQ(callback->received, 5);
    EXPECT_EQ(cache.Count(), 5u);
    callback->Release();
}

TEST(FrameCacheTest, InvalidationDropsAnObjectsOrAProjectsFrames)
{
    MadeFrames maker;
    CDynamicFrameCache cache(maker.Maker(), Capacity(8));
    ProjektInfo one{}, two{};
    PlayListEntry a{}, b{};
    for (auto r : {Get(&one, 1, &a), Get(&one, 2, &b), Get(&two, 1, &b)}) {
        IZQVideoFrame* f = nullptr;
        ASSERT_EQ(cache.Request(r, &f), S_OK);
        f->Release();
    }
    cache.InvalidateObject(&a);
    EXPECT_EQ(cache.Count(), 2u);
    cache.InvalidateProject(&two);
    EXPECT_EQ(cache.Count(), 1u);
}

TEST(FrameCacheTest, PlaybackPreparesFramesAheadAndAMissIsAnOverload)
{
    MadeFrames maker;
    CDynamicFrameCache cache(maker.Maker(), Capacity(8));
    ProjektInfo source{};
    cache.PrepareForPlayback(&source, 0, 40, nullptr, SIZE{8, 4});
    cache.WaitIdle();
    IZQVideoFrame* ahead = cache.FindCachedFrame(&source, 120);
    ASSERT_NE(ahead, nullptr);
    ahead->Release();
    EXPECT_FALSE(cache.IsOverloaded());
    EXPECT_EQ(cache.FindCachedFrame(&source, 400), nullptr);
    EXPECT_TRUE(cache.IsOverloaded());
    cache.PlaybackStopped();
    EXPECT_FALSE(cache.IsOverloaded());
}

TEST(FrameCacheTest, ManyThreadsRequestAtOnce)
{
    MadeFrames maker;
    CDynamicFrameCache cache(maker.Maker(), Capacity(6));
    ProjektInfo source{};
    auto* callback = new Collect;
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                DynamicFrameCacheRequest r = Get(&source, (i * 7 + t) % 12);
                if (i % 3 == 0) {
                    r.mode = FRAME_CACHE_REQUEST;
                    r.callback = callback;
                    cache.Request(r, nullptr);
                    continue;
                }
                IZQVideoFrame* f = nullptr;
                if (cache.Request(r, &f) == S_OK && f->GetBits()[0] == r.mediaTime)
                    ++answered;
                SafeRelease(f);
                if (i % 50 == 0)
                    cache.InvalidateProject(&source);
            }
        });
    for (std::thread& t : threads)
        t.join();
    cache.WaitIdle();
    EXPECT_EQ(answered, 4 * (200 - 67));
    EXPECT_EQ(callback->received, 4 * 67);
    EXPECT_LE(cache.Count(), 6u);
    callback->Release();
}

// A source about to go away: the frame being made of it is waited for, the
// rest of its requests never reach the maker, and its frames are dropped;
// another source's request is still served.
TEST(FrameCacheTest, AForgottenSourceIsNoLongerReadFrom)
{
    std::atomic<bool> entered{false}, release{false}, forgotten{false}, keptAfterForgetting{false};
    std::atomic<int> madeOfGone{0};
    ProjektInfo gone{}, kept{};
    CDynamicFrameCache cache(
        [&](ProjektInfo* source, int64_t, const VideoFrameInfo& wanted, PlayListEntry*) -> IZQVideoFrame* {
            if (source == &gone) {
                entered = true;
                while (!release)
                    std::this_thread::yield();
                ++madeOfGone;
            }
            if (source == &kept) {
                const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!forgotten && std::chrono::steady_clock::now() < ceiling)
                    std::this_thread::yield();
                keptAfterForgetting = forgotten.load();
            }
            return CreateVideoFrame(wanted, VFA_BLACK, 18, __FILE__, __LINE__);
        },
        Capacity(8));
    auto* collect = new Collect;
    const auto queue = [&](ProjektInfo* source, int64_t time) {
        DynamicFrameCacheRequest r = Get(source, time);
        r.mode = FRAME_CACHE_REQUEST;
        r.callback = collect;
        ASSERT_EQ(cache.Request(r, nullptr), S_OK);
    };
    for (int64_t t : {0, 40, 80})
        queue(&gone, t);
    queue(&kept, 0);
    while (!entered)
        std::this_thread::yield();
    std::thread forget([&] {
        cache.ForgetSource(&gone);
        forgotten = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(forgotten) << "waits for the frame being made";
    release = true;
    forget.join();
    cache.WaitIdle();
    EXPECT_EQ(madeOfGone, 1) << "only the frame that was being made";
    EXPECT_TRUE(keptAfterForgetting) << "the forgetting goes on once that frame is made, not after the queue";
    for (const CDynamicFrameCache::FrameView& f : cache.ListFrames())
        EXPECT_NE(f.source, &gone);
    EXPECT_EQ(cache.Count(), 1u) << "the other source's frame";
    collect->Release();
}

// Arrangement frames of playback: the first byte tells the frame number.
IZQVideoFrame* NumberedFrame(int number)
{
    VideoFrameInfo wanted;
    wanted.Clear();
    wanted.Set(MEDIASUBTYPE_RGB24, SIZE{8, 4}, -1.0, 0);
    CZQVideoFrame* f = CreateVideoFrame(wanted, VFA_BLACK, 18, __FILE__, __LINE__);
    f->GetBits()[0] = static_cast<BYTE>(number);
    return f;
}

void KeepNumbered(CDynamicFrameCache& cache, const ProjektInfo* project, std::initializer_list<int> numbers)
{
    for (int n : numbers) {
        IZQVideoFrame* f = NumberedFrame(n);
        cache.KeepProjectFrame(project, n, n * 1764, f);
        f->Release();
    }
}

int FirstByte(IZQVideoFrame* f) { return f ? f->GetBits()[0] : -1; }

TEST(FrameCacheTest, ArrangementFramesAreBoundedOldestFirstAndANumberKeptAgainReplacesItsFrame)
{
    CDynamicFrameCache cache(nullptr, Capacity(3));
    ProjektInfo arrangement{};
    KeepNumbered(cache, &arrangement, {10, 11, 12, 13});
    EXPECT_EQ(cache.CountProjectFrames(), 3u);
    EXPECT_FALSE(cache.HasProjectFrame(&arrangement, 10));
    EXPECT_TRUE(cache.HasProjectFrame(&arrangement, 13));
    KeepNumbered(cache, &arrangement, {12});
    EXPECT_EQ(cache.CountProjectFrames(), 3u);
    EXPECT_TRUE(cache.HasProjectFrame(&arrangement, 11));
    // Found by the position it was computed at and its size only.
    IZQVideoFrame* peeked = cache.PeekProjectFrame(&arrangement, 12 * 1764, SIZE{8, 4});
    EXPECT_EQ(FirstByte(peeked), 12);
    SafeRelease(peeked);
    EXPECT_EQ(cache.PeekProjectFrame(&arrangement, 12 * 1764 + 1, SIZE{8, 4}), nullptr);
    EXPECT_EQ(cache.PeekProjectFrame(&arrangement, 12 * 1764, SIZE{16, 8}), nullptr);
    ProjektInfo other{};
    EXPECT_FALSE(cache.HasProjectFrame(&other, 12));
}

// A frame passed by the one shown is given back, not only forgotten.
TEST(FrameCacheTest, APassedFrameIsGivenBack)
{
    CDynamicFrameCache cache(nullptr, Capacity(8));
    ProjektInfo arrangement{};
    IZQVideoFrame* passed = NumberedFrame(10);
    cache.KeepProjectFrame(&arrangement, 10, 10 * 1764, passed);
    KeepNumbered(cache, &arrangement, {11});
    EXPECT_EQ(passed->AddRef(), 3u) << "ours and the cache's";
    passed->Release();
    IZQVideoFrame* shown = cache.TakeProjectFrame(&arrangement, 11).frame;
    SafeRelease(shown);
    EXPECT_EQ(passed->AddRef(), 2u) << "ours alone";
    passed->Release();
    passed->Release();
}

TEST(FrameCacheTest, ShowingAFrameDropsThosePassedAndAMissShowsTheFirstAndOverloadsOnce)
{
    CDynamicFrameCache cache(nullptr, Capacity(8));
    ProjektInfo arrangement{};
    KeepNumbered(cache, &arrangement, {10, 11, 12});
    using Take = CDynamicFrameCache::ProjectFrameTake;
    const struct {
        int number;
        Take how;
        int shown; // first byte of the frame shown, -1 none
        size_t left;
        bool overloaded;
    } steps[] = {
        {11, Take::Shown, 11, 2, false},      // 10 was passed
        {11, Take::Unchanged, -1, 2, false},  // the frame shown last
        {20, Take::Missed, 11, 2, true},      // the first kept frame stands in
        {21, Take::MissedAgain, 11, 2, true}, // the notice went already
        {12, Take::Shown, 12, 1, true},
    };
    for (const auto& s : steps) {
        CDynamicFrameCache::ProjectFrameShown shown = cache.TakeProjectFrame(&arrangement, s.number);
        EXPECT_EQ(shown.how, s.how) << s.number;
        EXPECT_EQ(FirstByte(shown.frame), s.shown) << s.number;
        if (shown.frame) {
            EXPECT_EQ(shown.position, s.shown * 1764);
        }
        SafeRelease(shown.frame);
        EXPECT_EQ(cache.CountProjectFrames(), s.left) << s.number;
        EXPECT_EQ(cache.IsOverloaded(), s.overloaded) << s.number;
    }
    // A new playback starts clean: the overload is gone and frame 12 counts as new.
    cache.PlaybackStopped();
    EXPECT_FALSE(cache.IsOverloaded());
    CDynamicFrameCache::ProjectFrameShown again = cache.TakeProjectFrame(&arrangement, 12);
    EXPECT_EQ(again.how, Take::Shown);
    SafeRelease(again.frame);
}

// Frames are loaded from the one shown on, so a full cache without the frame
// shown holds none that playback still needs.
TEST(FrameCacheTest, PassingAFrameDropsThoseBeforeItAndAFullCacheWithoutItEmpties)
{
    CDynamicFrameCache cache(nullptr, Capacity(3));
    ProjektInfo arrangement{};
    KeepNumbered(cache, &arrangement, {1, 2, 3});
    cache.PassProjectFrames(&arrangement, 2);
    EXPECT_EQ(cache.CountProjectFrames(), 2u);
    EXPECT_FALSE(cache.HasProjectFrame(&arrangement, 1));
    cache.PassProjectFrames(&arrangement, 9);
    EXPECT_EQ(cache.CountProjectFrames(), 2u) << "not full: the frames may still come";
    KeepNumbered(cache, &arrangement, {4});
    cache.PassProjectFrames(&arrangement, 9);
    EXPECT_EQ(cache.CountProjectFrames(), 0u);
    // Taking the frame to show passes it the same way, after the stand-in was taken.
    KeepNumbered(cache, &arrangement, {5, 6, 7});
    CDynamicFrameCache::ProjectFrameShown shown = cache.TakeProjectFrame(&arrangement, 9);
    EXPECT_EQ(FirstByte(shown.frame), 5);
    SafeRelease(shown.frame);
    EXPECT_EQ(cache.CountProjectFrames(), 0u);
}

TEST(FrameCacheTest, AChangeOfAnySourceOrObjectDropsEveryArrangementFrame)
{
    CDynamicFrameCache cache(nullptr, Capacity(8));
    ProjektInfo arrangement{}, other{}, source{};
    PlayListEntry object{};
    const struct {
        const char* change;
        std::function<void()> apply;
        size_t left;
    } changes[] = {
        {"object", [&] { cache.InvalidateObject(&object); }, 0},
        {"source", [&] { cache.InvalidateProject(&source); }, 0},
        {"flush", [&] { cache.Flush(); }, 0},
        {"one arrangement", [&] { cache.DropProjectFrames(&other); }, 2},
        {"every arrangement", [&] { cache.DropProjectFrames(nullptr); }, 0},
    };
    for (const auto& c : changes) {
        KeepNumbered(cache, &arrangement, {1, 2});
        KeepNumbered(cache, &other, {1});
        c.apply();
        EXPECT_EQ(cache.CountProjectFrames(), c.left) << c.change;
        cache.DropProjectFrames(nullptr);
    }
}

TEST(FrameCacheTest, AKeptArrangementFrameIsReadOnlySoNoDrawingChangesItInPlace)
{
    CDynamicFrameCache cache(nullptr, Capacity(8));
    ProjektInfo arrangement{};
    KeepNumbered(cache, &arrangement, {4});
    IZQVideoFrame* kept = cache.PeekProjectFrame(&arrangement, 4 * 1764, SIZE{8, 4});
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->GetFlags() & VFI_READ_ONLY);
    kept->Release();
}

} // namespace
