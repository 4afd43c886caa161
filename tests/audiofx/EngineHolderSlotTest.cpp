#include "audiofx/RestorationEngineServices.h"
#include "audiofx/VirtualAudioEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> g_made{0};
std::atomic<int> g_freed{0};
char g_holders[8];

// Slow enough that two first callers are both inside it.
RestorationEngineHolder* MakeSlowly(CAudioEffect*)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return reinterpret_cast<RestorationEngineHolder*>(&g_holders[g_made++]);
}

void Free(RestorationEngineHolder* holder)
{
    if (holder)
        ++g_freed;
}

struct EngineHolderSlotTest : testing::Test {
    void SetUp() override
    {
        g_made = g_freed = 0;
        GetRestorationEngineServices().CreateEngineHolder = &MakeSlowly;
        GetRestorationEngineServices().FreeEngineHolder = &Free;
    }
    void TearDown() override
    {
        GetRestorationEngineServices().CreateEngineHolder = nullptr;
        GetRestorationEngineServices().FreeEngineHolder = nullptr;
    }
};

TEST_F(EngineHolderSlotTest, TwoFirstUsersShareOneHolderAndNoneIsLost)
{
    RestorationEngineHolder* seen[2] = {};
    {
        EngineHolderSlot slot;
        std::thread user([&] { seen[0] = slot.GetOrMake(nullptr); });
        std::thread audio([&] { seen[1] = slot.GetOrMake(nullptr); });
        user.join();
        audio.join();
        EXPECT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(slot.Current(), seen[0]);
        EXPECT_EQ(slot.GetOrMake(nullptr), seen[0]) << "a made holder is kept";
    }
    EXPECT_EQ(g_freed.load(), g_made.load()) << "every holder made is given back";
}

TEST_F(EngineHolderSlotTest, WithoutTheRestorationLibraryThereIsNoHolder)
{
    GetRestorationEngineServices().CreateEngineHolder = nullptr;
    EngineHolderSlot slot;
    EXPECT_EQ(slot.GetOrMake(nullptr), nullptr);
    EXPECT_EQ(slot.Current(), nullptr);
}

} // namespace
