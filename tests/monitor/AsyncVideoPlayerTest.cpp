#include "monitor/AsyncVideoPlayer.h"

#include "import/ImportInterfaces.h"
#include "listeners/PictureServices.h"
#include "pictures/FrameCacheLevels.h"
#include "model/records/ModelRecords.h"
#include "pictures/VideoFrame.h"
#include "transport/controls/SkinnedFader.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Styles.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "tests/support/PlainWindowClass.h"
#include "video/VideoAllocator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {
// References on the default allocator, the caller's own included.
ULONG DefaultAllocatorReferences(IZQVideoAllocator* allocator)
{
    allocator->AddRef();
    return allocator->Release();
}

TEST(AsyncVideoPlayer, GivesBackItsAllocatorReferenceExactlyOnce)
{
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    const ULONG before = DefaultAllocatorReferences(allocator);
    auto player = std::make_unique<CVideo>(nullptr, 0, 0, 320, 240, nullptr, nullptr, 0, 48000, 5);
    EXPECT_EQ(DefaultAllocatorReferences(allocator), before + 1);
    player->Shutdown();
    EXPECT_EQ(DefaultAllocatorReferences(allocator), before);
    player->Shutdown();
    EXPECT_EQ(DefaultAllocatorReferences(allocator), before);
    player.reset();
    EXPECT_EQ(DefaultAllocatorReferences(allocator), before);
    allocator->Release();
}

TEST(AsyncVideoPlayer, ShutdownClearsTheCurrentPlayerOnlyWhenItIsThisOne)
{
    auto first = std::make_unique<CVideo>(nullptr, 0, 0, 320, 240, nullptr, nullptr, 0, 48000, 5);
    EXPECT_EQ(GetCurrentVideoPlayer(), first.get());
    auto second = std::make_unique<CVideo>(nullptr, 0, 0, 320, 240, nullptr, nullptr, 0, 48000, 5);
    first.reset();
    EXPECT_EQ(GetCurrentVideoPlayer(), second.get());
    second.reset();
    EXPECT_EQ(GetCurrentVideoPlayer(), nullptr);
}

// The worker may not have made its queue yet when a player made a moment
// ago is shut down; the player still ends, also without a timer tick to
// wake its worker (the clock stands still).
TEST(AsyncVideoPlayer, AShutdownRightAfterCreationEnds)
{
    UseManualUserClock(1000);
    for (int i = 0; i < 50; ++i)
        CVideo(nullptr, 0, 0, 320, 240, nullptr, nullptr, 0, 48000, 5).Shutdown();
    UseRealUserClock();
}

TEST(AsyncVideoPlayer, PositionsAreClampedToTheRange)
{
    CVideo player(nullptr, 0, 0, 320, 240, nullptr, nullptr, 1000, 5000, 5);
    EXPECT_EQ(player.SeekTo(9000), 4999);
    EXPECT_EQ(player.GetCurrentPosition(), 4999);
    EXPECT_EQ(player.SeekTo(-5), 1000);
    player.SeekTo(3000);
    EXPECT_EQ(player.GoToStart(), 1000);
    player.Play();
    EXPECT_EQ(player.SeekTo(3000), 0); // ignored while playing
    EXPECT_EQ(player.GetStepPosition(), 1000);
    EXPECT_EQ(player.PlayPause(2500), 2500);
    EXPECT_EQ(player.GetState(), CVideo::STATE_PAUSED);
}

TEST(AsyncVideoPlayer, StepsGoToTheNextFrameOnTheGridOfWholeFrames)
{
    // Without project or object a frame is 48000 / 25 = 1920 samples.
    CVideo player(nullptr, 0, 0, 320, 240, nullptr, nullptr, 0, 100000, 5);
    ASSERT_EQ(player.GetStepLength(), 1920);
    const struct {
        int32_t from;
        bool forwards;
        int32_t to;
    } steps[] = {
        {1000, true, 1920},                                      // off the grid: onto it
        {1920, true, 3840},                                      // on it: one frame on
        {1000, false, 0},    {3840, false, 1920}, {0, false, 0}, // clamped at the range start
        {99900, true, 99999}                                     // and before the range end
    };
    for (const auto& s : steps)
        EXPECT_EQ(s.forwards ? player.StepForward(s.from) : player.StepBack(s.from), s.to) << s.from;
    EXPECT_EQ(player.GetCurrentPosition(), 99999);

    // A project's frames; while playing, steps are ignored and a tenth of the range long.
    ProjektInfo project{};
    project.pi_Kind = PROJEKT_KIND_VIP;
    project.pi_Periods = 48000;
    project.pi_FrameRate = 30;
    CVideo framed(nullptr, 0, 0, 320, 240, &project, nullptr, 0, 100000, 5);
    EXPECT_EQ(framed.StepForward(100), 1600);
    framed.Play();
    EXPECT_EQ(framed.GetStepLength(), 10000);
    EXPECT_EQ(framed.StepForward(5000), 1600);
    framed.Shutdown();
}

// A video source's reader that tells only its frame rate.
class FrameRateStream : public IZQVideoStream {
public:
    explicit FrameRateStream(double fps) : m_fps(fps) {}
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!IsEqualIID(iid, IID_IZQVideoStream) && !IsEqualIID(iid, IID_IUnknown))
            return E_NOINTERFACE;
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CheckFile(const char*, DWORD*, DWORD*) override { return E_NOTIMPL; }
    HRESULT InitVideoStream(const char*, GUID, DWORD) override { return E_NOTIMPL; }
    HRESULT ExitVideoStream() override { return S_OK; }
    HRESULT GetStreamInfo(VideoStreamInfo* info) override
    {
        info->vsi_FramesPerSecond = m_fps;
        return S_OK;
    }
    HRESULT BeginFrameRead(DWORD, DWORD, DWORD) override { return S_OK; }
    HRESULT EndFrameRead() override { return S_OK; }
    HRESULT GetVideoFrame(DWORD, LONGLONG*, LONGLONG*, BITMAPINFOHEADER**, DWORD, DWORD) override { return E_FAIL; }
    HRESULT HasAudio(const char*, void*, void*, DWORD) override { return S_FALSE; }
    HRESULT GetStreamTime(DWORD, DWORD, LONGLONG*) override { return E_NOTIMPL; }

private:
    double m_fps;
};

// A clip steps by its own frames, as long as the positions stepped count
// them: the arrangement's samples, whatever the source's rate.
TEST(AsyncVideoPlayer, AClipStepsByItsOwnFramesInTheArrangementsSamples)
{
    FrameRateStream reader(30.0);
    ProjektInfo source{};
    source.pi_Periods = 44100;
    source.pi_VideoReader = &reader;
    SampleInfo material{};
    material.si_MediaFlags = MF_VIDEO;
    PlayListEntry clip{};
    clip.ple_PI = &source;
    clip.ple_SI = &material;
    ProjektInfo arrangement{};
    arrangement.pi_Kind = PROJEKT_KIND_VIP;
    arrangement.pi_Periods = 48000;
    arrangement.pi_FrameRate = 25;
    CVideo inArrangement(nullptr, 0, 0, 320, 240, &arrangement, &clip, 0, 480000, 5);
    EXPECT_EQ(inArrangement.GetStepLength(), 1600);
    EXPECT_EQ(inArrangement.StepForward(1600), 3200);
    inArrangement.Shutdown();
    // Without an arrangement the positions are the source's.
    CVideo alone(nullptr, 0, 0, 320, 240, nullptr, &clip, 0, 480000, 5);
    EXPECT_EQ(alone.GetStepLength(), 1470);
    alone.Shutdown();
}

// While the player shows a clip its source keeps the player's frame-cache
// level; shutting down gives the level before back, and a changed level
// drops the clip's cached frames and marks it for redrawing.
TEST(AsyncVideoPlayer, TheClipKeepsThePlayersCacheLevelUntilShutdown)
{
    ProjektInfo source{};
    SampleInfo material{};
    material.si_MediaFlags = MF_VIDEO;
    PlayListEntry clip{};
    clip.ple_PI = &source;
    clip.ple_SI = &material;
    std::vector<std::pair<PlayListEntry*, int>> dropped;
    static std::vector<std::pair<PlayListEntry*, int>>* g_dropped = nullptr;
    g_dropped = &dropped;
    GetPictureServices().InvalidateObjectFrameCache = [](PlayListEntry* object, int level) {
        g_dropped->emplace_back(object, level);
    };
    SetObjectFrameCacheLevel(&clip, 2);
    {
        CVideo same(nullptr, 0, 0, 320, 240, nullptr, &clip, 0, 48000, 2);
        EXPECT_EQ(GetSourceFrameCacheLevel(&source), 2);
    }
    EXPECT_TRUE(dropped.empty()) << "the level did not change";
    EXPECT_EQ(clip.ple_Flags & PLE_REDRAW, 0u);
    {
        CVideo player(nullptr, 0, 0, 320, 240, nullptr, &clip, 0, 48000, 4);
        EXPECT_EQ(GetSourceFrameCacheLevel(&source), 4);
        player.Shutdown();
        EXPECT_EQ(GetSourceFrameCacheLevel(&source), 2);
        ASSERT_EQ(dropped.size(), 1u);
        EXPECT_EQ(dropped[0], std::make_pair(&clip, 2));
        EXPECT_NE(clip.ple_Flags & PLE_REDRAW, 0u);
    } // a second shutdown leaves the level alone
    EXPECT_EQ(dropped.size(), 1u);
    EXPECT_EQ(GetSourceFrameCacheLevel(&source), 2);
    SetObjectFrameCacheLevel(&clip, FRAME_CACHE_LEVEL_NONE);
    GetPictureServices().InvalidateObjectFrameCache = nullptr;
}

TEST(AsyncVideoPlayer, TheSliderFollowsTheShownPositionWithinItsRange)
{
    HWND parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "dialog", WS_POPUP, 0, 0, 200, 40, nullptr, nullptr,
                                 nullptr, nullptr);
    ZJ_Fader slider;
    ASSERT_TRUE(slider.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 20}, CWnd::FromHandle(parent), 77));
    slider.SetRange(0, 5000);
    CVideo player(nullptr, 0, 0, 320, 240, nullptr, nullptr, 1000, 9000, 5);
    player.SetCallback(&slider);
    player.ShowVideoAtPosition(3000);
    EXPECT_EQ(slider.GetValue(), 2000); // relative to the range start
    player.ShowVideoAtPosition(8000);   // 7000 lies outside the slider
    EXPECT_EQ(slider.GetValue(), 2000);
    player.Shutdown();
    slider.DestroyWindow();
    DestroyWindow(parent);
}

// The time display reads the object's positions, the arrangement's samples,
// by the arrangement's time code whatever the source's rates; a player
// without an arrangement reads them by the source.
TEST(AsyncVideoPlayer, TheTimeDisplayReadsPositionsByTheArrangementsTimeCode)
{
    ProjektInfo arrangement{};
    arrangement.pi_Kind = PROJEKT_KIND_VIP;
    arrangement.pi_Periods = 48000;
    arrangement.pi_FrameRate = 25;
    HWND display = CreateWindowEx(0, tev::test::PlainWindowClass(), "time", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(display, nullptr);
    const struct {
        int32_t periods, frameRate;
        bool inArrangement;
        const char* shown;
    } cases[] = {
        {44100, 50, true, "00:00:01:03"}, // another rate and frame rate
        {0, 0, true, "00:00:01:03"},      // a picture without either
        {48000, 50, false, "00:00:01:06"},
    };
    for (const auto& c : cases) {
        ProjektInfo source{};
        source.pi_Periods = c.periods;
        source.pi_FrameRate = c.frameRate;
        PlayListEntry object{};
        object.ple_PI = &source;
        SetWindowText(display, "");
        CVideo player(nullptr, 0, 0, 320, 240, c.inArrangement ? &arrangement : nullptr, &object, 0, 480000, 5);
        player.SetTimeDisplay(display);
        player.ShowVideoAtPosition(48000 + 3 * 1920);
        char text[32] = {};
        GetWindowText(display, text, sizeof text);
        EXPECT_STREQ(text, c.shown) << c.periods << " " << c.frameRate;
        player.Shutdown();
    }
    DestroyWindow(display);
}

TEST(AsyncVideoPlayer, ScrubRequestsAreServedByTheWorker)
{
    CVideo player(nullptr, 0, 0, 320, 240, nullptr, nullptr, 0, 48000, 5);
    player.ShowVideoAtPositionAsynch(1234);
    for (int i = 0; i < 500 && player.GetFramesServed() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(player.GetCurrentPosition(), 1234);
    EXPECT_EQ(player.GetFramesServed(), 1);
}
TEST(AsyncVideoPlayer, ScrubsPostedDuringOneFrameGiveOneMoreFrameForTheLast)
{
    ProjektInfo source{};
    PlayListEntry object{};
    object.ple_PI = &source;
    HWND display = CreateWindowEx(0, tev::test::PlainWindowClass(), "time", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(display, nullptr);
    // The worker's first frame waits for this thread to take its time text,
    // but only for a while: on a loaded machine the wait can lapse before
    // all five scrubs are posted, and then the round proves nothing.
    bool heldDuringPosts = false;
    for (int round = 0; round < 5 && !heldDuringPosts; ++round) {
        CVideo player(nullptr, 0, 0, 320, 240, nullptr, &object, 0, 48000, 5);
        player.SetTimeDisplay(display);
        player.ShowVideoAtPositionAsynch(100);
        for (int i = 0; i < 500 && player.GetFramesServed() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(player.GetFramesServed(), 1);
        for (int32_t position : {200, 300, 400, 500, 600})
            player.ShowVideoAtPositionAsynch(position);
        heldDuringPosts = player.GetFramesServed() == 1;
        for (int i = 0; i < 200; ++i) {
            PumpPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (heldDuringPosts) {
            EXPECT_EQ(player.GetFramesServed(), 2);
            EXPECT_EQ(player.GetCurrentPosition(), 600);
        }
        player.Shutdown();
    }
    EXPECT_TRUE(heldDuringPosts) << "the worker was never held by its first frame";
    DestroyWindow(display);
}
} // namespace
