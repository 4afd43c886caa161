#include "monitor/AsyncVideoPlayer.h"

#include "model/records/ModelRecords.h"
#include "pictures/VideoFrame.h"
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

TEST(AsyncVideoPlayer, ScrubRequestsAreServedByTheWorker)
{
    CVideo player(nullptr, 0, 0, 320, 240, nullptr, nullptr, 0, 48000, 5);
    player.ShowVideoAtPositionAsynch(1234);
    for (int i = 0; i < 500 && player.GetFramesServed() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(player.GetCurrentPosition(), 1234);
    EXPECT_EQ(player.GetFramesServed(), 1);
}
} // namespace
