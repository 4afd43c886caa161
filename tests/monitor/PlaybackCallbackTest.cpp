// The playback callback: a mode's repaint request from any thread is drawn
// on the UI thread through the callback's window, never while playback
// runs; the player's variant shows the player's current frame.
#include "monitor/PlaybackCallback.h"

#include "audio/Playback.h"
#include "monitor/AsyncVideoPlayer.h"
#include "tests/support/WindowScreenshot.h"

#include "platform/user/MessageQueue.h"
#include "platform/win32/Sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

class CountingPlaybackCallback final : public CZqPlaybackVideoModeCallback {
public:
    CountingPlaybackCallback() : CZqPlaybackVideoModeCallback(nullptr) {}
    void DrawCurrentFrame() override
    {
        ++drawn;
        drawingThread = GetCurrentThreadId();
    }
    std::atomic<int> drawn{0};
    std::atomic<DWORD> drawingThread{0};
};

TEST(PlaybackCallbackTest, ARequestFromAnotherThreadIsDrawnOnTheThreadOfTheCallback)
{
    auto* callback = new CountingPlaybackCallback;
    ASSERT_NE(callback->MessageWindow(), nullptr);
    EXPECT_EQ(callback->RequestRepaint(nullptr), 0);
    EXPECT_EQ(callback->drawn, 1);

    std::atomic<bool> done{false};
    std::thread mode([&] {
        callback->RequestRepaint(nullptr);
        done = true;
    });
    while (!done)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_SENDMESSAGE);
    mode.join();
    EXPECT_EQ(callback->drawn, 2);
    EXPECT_EQ(callback->drawingThread, GetCurrentThreadId());

    // While playback runs the next played frame repaints anyway.
    SetPlayingFlag(true);
    callback->RequestRepaint(nullptr);
    SetPlayingFlag(false);
    EXPECT_EQ(callback->drawn, 2);

    IZqPlaybackVideoModeCallback* same = nullptr;
    EXPECT_EQ(callback->QueryInterface(IID_IZqPlaybackVideoModeCallback, reinterpret_cast<void**>(&same)), S_OK);
    EXPECT_EQ(same->Release(), 1u);
    EXPECT_EQ(callback->QueryInterface(IID_IZqVideoMode, reinterpret_cast<void**>(&same)), E_NOINTERFACE);
    callback->Release();
}

// A mode that runs again while the frame is drawn asks for the frame again:
// that request is drawn after the draw, not inside it.
class AskingAgainCallback final : public CZqPlaybackVideoModeCallback {
public:
    AskingAgainCallback() : CZqPlaybackVideoModeCallback(nullptr) {}
    void DrawCurrentFrame() override
    {
        ++depth;
        deepest = std::max(deepest, depth);
        if (++drawn < 3)
            RequestRepaint(nullptr);
        --depth;
    }
    int drawn = 0, depth = 0, deepest = 0;
};

TEST(PlaybackCallbackTest, ARequestWhileTheFrameIsDrawnIsDrawnAfterIt)
{
    auto* callback = new AskingAgainCallback;
    callback->RequestRepaint(nullptr);
    EXPECT_EQ(callback->drawn, 1);
    PumpWindowMessages();
    EXPECT_EQ(callback->drawn, 3);
    EXPECT_EQ(callback->deepest, 1);
    callback->Release();
}

TEST(PlaybackCallbackTest, ThePlayersCallbackShowsItsCurrentFrameUntilDetached)
{
    CVideo player(nullptr, 0, 0, 320, 240, nullptr, nullptr, 0, 48000, 5);
    player.SeekTo(2000);
    auto* callback = new CVideoZqPlaybackVideoModeCallback(&player);
    callback->RequestRepaint(nullptr);
    EXPECT_EQ(player.GetFramesServed(), 1);
    EXPECT_EQ(player.GetCurrentPosition(), 2000);
    callback->Detach();
    callback->RequestRepaint(nullptr);
    EXPECT_EQ(player.GetFramesServed(), 1);
    callback->Release();
    player.Shutdown();
}

} // namespace
