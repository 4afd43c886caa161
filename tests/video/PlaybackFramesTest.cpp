// The frames playback loads ahead into the frame cache are the frames the
// display update shows: on a plain output the drawing at the position takes
// the loaded frame instead of computing it again, and it shows the very
// pixels a direct drawing shows; a mode with a ready extension interface
// shows the cached frame itself, and a frame missing there overloads the
// cache once and shows the first kept frame. An edit and a closed project
// drop the loaded frames.
#include "DrawLockProbe.h"
#include "VideoTestReader.h"

#include "audio/PlayUnits.h"
#include "audio/Playback.h"

#include "listeners/DiscServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/PictureServices.h"
#include "core/MainFrameServices.h"
#include "model/Undo.h"
#include "pictures/PictureInstall.h"
#include "platform/user/Compositor.h"
#include "platform/user/Window.h"
#include "video/PlaybackFrames.h"
#include "model/TimeFormats.h"
#include "video/VideoModeInterfaces.h"
#include "video/VideoOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFrameSamples = 1764; // 25 frames a second at 44.1 kHz
constexpr COLORREF kColors[3] = {0x0000FF, 0x00FF00, 0xFF0000};
// The clips change off the frame raster, 300 samples into frames 1 and 2:
// what a frame shows is the picture at its start.
constexpr int32_t kClipStarts[4] = {0, kFrameSamples + 300, 2 * kFrameSamples + 300, 6000};
constexpr COLORREF kFrameColors[3] = {kColors[0], kColors[0], kColors[1]};

// A mode that paints pushed frames and has a hardware mixer, ready or not;
// it remembers the centre of each frame it painted.
class MixerMode final : public IZqVideoMode,
                        public IZqPlaybackVideoMode,
                        public IZqHardwareMixer,
                        public LockNotingReferences {
public:
    bool ready = true;
    std::vector<Bgr> painted;

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IZqVideoMode)
            *out = static_cast<IZqVideoMode*>(this);
        else if (iid == IID_IZqPlaybackVideoMode)
            *out = static_cast<IZqPlaybackVideoMode*>(this);
        else if (iid == IID_IZqHardwareMixer)
            *out = static_cast<IZqHardwareMixer*>(this);
        if (!*out)
            return E_NOINTERFACE;
        ++references;
        return S_OK;
    }
    ULONG AddRef() override { return TakeReference(); }
    ULONG Release() override { return DropReference(); }

    HRESULT Create(const VideoModeDescription*, void*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT Destroy(uint32_t) override { return S_OK; }
    HRESULT Invalidate(uint32_t) override { return S_OK; }
    HRESULT GetInfo(VideoModeInfo* info) override
    {
        info->capabilities = 0;
        return S_OK;
    }
    HRESULT GetDescription(VideoModeDescription* d) override
    {
        if (d->mask & VMD_WINDOW_RECT)
            d->windowRect = RECT{0, 0, 64, 36};
        if (d->mask & VMD_MODE_ID)
            d->modeId = 3;
        return S_OK;
    }
    HRESULT SetDescription(const VideoModeDescription*) override { return E_NOTIMPL; }
    HRESULT GetDeinterlaceModeName(const GUID&, char*, uint32_t) override { return E_NOTIMPL; }
    HRESULT PaintVideo(IZQVideoFrame* frame, uint32_t) override
    {
        const SIZE size = frame->GetFrameSize();
        painted.push_back(PixelAt(frame, size.cx / 2, size.cy / 2));
        return S_OK;
    }
    HRESULT GetFrameFormat(VideoFrameInfo*) override { return E_NOTIMPL; }
    HRESULT SetFrameFormat(const VideoFrameInfo*, uint32_t) override { return S_OK; }
    HRESULT SetPlaybackStopped(BOOL) override { return S_OK; }
    HRESULT Present(uint32_t, int32_t, int32_t, uint32_t) override { return S_OK; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT GetReady(uint32_t, uint32_t* state) override
    {
        *state = ready;
        return ready ? S_OK : E_FAIL;
    }
};

Bgr BgrOf(COLORREF c) { return Bgr{int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)}; }

// Three clips of three colours, shown in a 64 x 36 monitor window.
class PlaybackFramesTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        SetVideoFrameCache(&cache);
        SetVirtualScreenSize(320, 240);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "TevPlaybackFramesTest";
        RegisterClass(&wc);
        s_window = CreateWindowEx(0, "TevPlaybackFramesTest", "monitor", WS_POPUP | WS_VISIBLE, 10, 20, 64, 36, nullptr,
                                  nullptr, nullptr, nullptr);
        GetMonitorServices().GetVideoMonitorWindow = [](ProjektInfo*) { return s_window; };
        b = std::make_unique<ArrangementBuilder>(1);
        b->vip->pi_Res[0] = 64;
        b->vip->pi_Res[1] = 36;
        b->vip->pi_AspectRatio = 16.0 / 9;
        b->vip->pi_Periods = 44100;
        b->vip->pi_FrameRate = 25;
        for (int i = 0; i < 3; ++i) {
            clips[i] = b->Add(0, kClipStarts[i], kClipStarts[i + 1], MF_VIDEO);
            clips[i]->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
            reader[clips[i]].color = kColors[i];
        }
        // The drawing at the position runs at once, not on the drawing worker.
        GetVideoServices().ThreadedArrangerHandlingFlags = [] { return 0u; };
        s_posted = 0;
        GetMainFrameServices().PostToMainFrame = [](uint32_t message, uintptr_t, intptr_t) {
            s_posted += message == WM_FRAME_CACHE_OVERLOADED;
        };
    }
    void TearDown() override
    {
        b.reset();
        GetMainFrameServices().PostToMainFrame = nullptr;
        GetVideoServices().ThreadedArrangerHandlingFlags = nullptr;
        GetMonitorServices().GetActiveVideoMode = nullptr;
        GetMonitorServices().GetVideoMonitorWindow = nullptr;
        DestroyWindow(s_window);
        SetVideoFrameCache(nullptr);
        EXPECT_EQ(mode.references, 1);
        ModelFixture::TearDown();
    }
    int Fetches() const
    {
        int n = 0;
        for (PlayListEntry* clip : clips)
            n += reader[clip].fetches;
        return n;
    }
    // What the window shows.
    static std::vector<COLORREF> Window()
    {
        std::vector<COLORREF> pixels;
        const ScreenImage& screen = ComposeScreen();
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 64; ++x)
                pixels.push_back(screen.ColorAt(10 + x, 20 + y));
        return pixels;
    }
    void UseMixerMode()
    {
        s_mode = &mode;
        GetMonitorServices().GetActiveVideoMode = [] {
            s_mode->AddRef();
            return static_cast<IZqVideoMode*>(s_mode);
        };
    }

    CDynamicFrameCache cache{nullptr, FrameCacheSettings{.maxFrameCaches = 8}};
    mutable VideoTestReader reader;
    std::unique_ptr<ArrangementBuilder> b;
    PlayListEntry* clips[3] = {};
    MixerMode mode;
    static inline HWND s_window = nullptr;
    static inline MixerMode* s_mode = nullptr;
    static inline int s_posted = 0;
};

TEST_F(PlaybackFramesTest, AFrameLoadedAheadIsShownAsADirectDrawingShowsItAndIsNotComputedAgain)
{
    const auto loadAll = [&] {
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_EQ(LoadCacheFrameAt(b->vip, frame * kFrameSamples + 600), 0); // inside the frame, past the cut
    };
    loadAll();
    EXPECT_EQ(cache.CountProjectFrames(), 3u);
    EXPECT_EQ(Fetches(), 3); // clips 0, 0 and 1
    for (int frame = 0; frame < 3; ++frame) {
        const int computed = Fetches();
        const int32_t position = ProjectFramePosition(b->vip, frame);
        ShowCachedFrameAt(b->vip, position);
        EXPECT_EQ(Fetches(), computed) << "frame " << frame << " came from the cache";
        EXPECT_EQ(cache.CountProjectFrames(), 3u - frame) << "the frames before were passed";
        const std::vector<COLORREF> shown = Window();
        EXPECT_EQ(shown[18 * 64 + 32], kFrameColors[frame]) << "frame " << frame;
        // The same position drawn without the cache.
        cache.DropProjectFrames(nullptr);
        ASSERT_EQ(DrawVideoAtPosition(b->vip, position, 0), S_OK);
        EXPECT_GT(Fetches(), computed) << "frame " << frame;
        EXPECT_EQ(shown, Window()) << "frame " << frame;
        loadAll();
    }
}

// Playback from end to end: the main frame's tick loads the frames from the
// last one shown on, and the display update then shows each of them from the
// cache, as a direct drawing shows it, without computing it again.
TEST_F(PlaybackFramesTest, DuringPlaybackTheFramesTheTickLoadsAreTheOnesShownNext)
{
    InstallPictureServices();
    InstallPlaybackFrameServices();
    GetPictureServices().FrameCacheInUse = &IsFrameCacheInUse;
    PlayUnit& unit = PlayUnits[0];
    unit.pu_Project = b->vip;
    unit.pu_RangeStart = 0;
    unit.pu_RangeEnd = kClipStarts[3];
    unit.pu_DisplayedPosition = -1;
    b->vip->pi_PlayMode |= 0x08; // once: no frame comes round again
    SetPlayingFlag(true);
    SetFreeBufferCount(0); // the device runs short: every new frame is shown
    const auto showAt = [&](int32_t position) {
        unit.pu_PlayPosition = position;
        UpdatePlayDisplay(&unit);
    };
    showAt(0); // nothing loaded yet: drawn at the position
    for (int frame = 1; frame < 3; ++frame) {
        PrepCacheFrame(&unit);
        ASSERT_TRUE(cache.HasProjectFrame(b->vip, frame)) << "frame " << frame << " loaded ahead";
        const int computed = Fetches();
        showAt(frame * kFrameSamples + 100);
        EXPECT_EQ(Fetches(), computed) << "frame " << frame << " came from the cache";
        const std::vector<COLORREF> shown = Window();
        EXPECT_EQ(shown[18 * 64 + 32], kFrameColors[frame]) << "frame " << frame;
        cache.DropProjectFrames(nullptr);
        ASSERT_EQ(DrawVideoAtPosition(b->vip, ProjectFramePosition(b->vip, frame), 0), S_OK);
        EXPECT_EQ(shown, Window()) << "frame " << frame << " as drawn directly";
    }
    SetPlayingFlag(false);
    unit = PlayUnit{};
    SetLastFrameNumber(-1, true);
    GetPictureServices().FrameCacheInUse = nullptr;
    RemovePlaybackFrameServices();
    RemovePictureServices();
}

TEST_F(PlaybackFramesTest, AnOutputWithoutAreaHasNoFrameLoaded)
{
    for (const SIZE size : {SIZE{64, 0}, SIZE{0, 36}}) {
        SetWindowPos(s_window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        LoadCacheFrameAt(b->vip, kFrameSamples);
        EXPECT_EQ(cache.CountProjectFrames(), 0u) << size.cx << " x " << size.cy;
    }
    EXPECT_EQ(Fetches(), 0);
}

TEST_F(PlaybackFramesTest, TheVideoEngineFollowsOnlyAValidProjectWithTracks)
{
    EXPECT_TRUE(SetVideoEnginePlayPosition(b->vip, kFrameSamples));
    ProjektInfo unknown{};
    unknown.pi_SampleInfoList = b->vip->pi_SampleInfoList;
    EXPECT_FALSE(SetVideoEnginePlayPosition(&unknown, kFrameSamples));
    const ListHeader tracks = b->vip->pi_SampleInfoList;
    b->vip->pi_SampleInfoList = ListHeader{};
    EXPECT_FALSE(SetVideoEnginePlayPosition(b->vip, kFrameSamples)) << "no tracks";
    b->vip->pi_SampleInfoList = tracks;
    EXPECT_FALSE(SetVideoEnginePlayPosition(nullptr, 0));
}

TEST_F(PlaybackFramesTest, AReadyModeShowsTheCachedFramesAndAMissOverloadsOnceAndShowsTheFirstFrame)
{
    UseMixerMode();
    LoadCacheFrameAt(b->vip, kFrameSamples);
    LoadCacheFrameAt(b->vip, 2 * kFrameSamples);
    const int computed = Fetches();
    const struct {
        int frame;
        size_t painted; // frames painted so far
        COLORREF last;
        int notices;
        bool overloaded;
    } steps[] = {
        {2, 1, kFrameColors[2], 0, false}, // frame 1 was passed and goes
        {2, 1, kFrameColors[2], 0, false}, // shown already
        {3, 2, kFrameColors[2], 1, true},  // missing: the first kept frame stands in
        {0, 3, kFrameColors[2], 1, true},  // the notice went once
    };
    for (const auto& s : steps) {
        ShowCachedFrameAt(b->vip, ProjectFramePosition(b->vip, s.frame));
        ASSERT_EQ(mode.painted.size(), s.painted) << "frame " << s.frame;
        EXPECT_EQ(mode.painted.back(), BgrOf(s.last)) << "frame " << s.frame;
        EXPECT_EQ(s_posted, s.notices) << "frame " << s.frame;
        EXPECT_EQ(IsFrameCacheOverloaded(), s.overloaded) << "frame " << s.frame;
    }
    EXPECT_EQ(cache.CountProjectFrames(), 1u);
    EXPECT_EQ(Fetches(), computed) << "nothing was computed to show";

    // A mode that is not ready has the video drawn at the position.
    mode.ready = false;
    ShowCachedFrameAt(b->vip, 0);
    EXPECT_GT(Fetches(), computed);
    EXPECT_EQ(mode.painted.back(), BgrOf(kFrameColors[0]));
}

TEST_F(PlaybackFramesTest, AnEditOrAClosedProjectDropsTheLoadedFrames)
{
    InstallPictureServices();
    LoadCacheFrameAt(b->vip, kFrameSamples);
    ASSERT_EQ(cache.CountProjectFrames(), 1u);
    reader[clips[0]].color = 0x808080;
    ASSERT_NE(CreateUndoProjekt(b->vip), nullptr); // each edit keeps its undo step first
    EXPECT_EQ(cache.CountProjectFrames(), 0u);
    ShowCachedFrameAt(b->vip, kFrameSamples);
    EXPECT_EQ(Window()[18 * 64 + 32], 0x808080u) << "the edited picture";

    LoadCacheFrameAt(b->vip, kFrameSamples);
    GetPictureServices().InvalidateObjectFrameCache(clips[2], 5);
    EXPECT_EQ(cache.CountProjectFrames(), 0u) << "a changed object";

    LoadCacheFrameAt(b->vip, kFrameSamples);
    b.reset();
    EXPECT_EQ(cache.CountProjectFrames(), 0u) << "a closed project";

    // A project without objects to invalidate takes its frames along all the same.
    ArrangementBuilder empty(1);
    IZQVideoFrame* frame = CreateVideoFrame(RequestOf(64, 36), VFA_BLACK, 18, __FILE__, __LINE__);
    cache.KeepProjectFrame(empty.vip, 0, 0, frame);
    frame->Release();
    DeleteProjekt(empty.vip);
    empty.vip = nullptr;
    EXPECT_EQ(cache.CountProjectFrames(), 0u) << "a closed empty project";
    RemovePictureServices();
}

// Ending a video mode talks to its window's thread, which may itself be
// waiting for the draw lock: a drawing that held the mode's last reference
// under the lock froze the program when the owner let the mode go meanwhile.
TEST_F(PlaybackFramesTest, TheDrawingsGiveTheModeBackAfterTheDrawLock)
{
    UseMixerMode();
    LoadCacheFrameAt(b->vip, kFrameSamples);
    ShowCachedFrameAt(b->vip, kFrameSamples); // from the cache
    mode.ready = false;
    ShowCachedFrameAt(b->vip, 0); // drawn at the position
    ASSERT_GE(mode.lastReleases.size(), 3u);
    EXPECT_EQ(std::count(mode.lastReleases.begin(), mode.lastReleases.end(), "held"), 0)
        << testing::PrintToString(mode.lastReleases);
}

} // namespace
