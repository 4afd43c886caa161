// The display options each draw mode keeps for the projects shown in it.
#include "views/ViewModes.h"

#include "listeners/ViewServices.h"

#include <gtest/gtest.h>

namespace {

// Two projects in modes 0 and 1 get different words and each must read its own back, so a word
// shared by all modes would fail here.
TEST(ViewDisplayOptions, EachDrawModeKeepsItsOwnWordAndNoProjectHasNone)
{
    SetDefaultViewModes();
    ProjektInfo arranger{}, storyboard{};
    arranger.pi_DrawMode = 0;
    storyboard.pi_DrawMode = 1;
    SetViewDisplayOptions(&arranger, kViewDisplayEmotionGenerator);
    SetViewDisplayOptions(&storyboard, 0x5);
    EXPECT_EQ(GetViewDisplayOptions(&arranger), kViewDisplayEmotionGenerator);
    EXPECT_EQ(GetViewDisplayOptions(&storyboard), 0x5u);
    EXPECT_EQ(GetViewModeFlags(&arranger) & VM_SLIDES, 0u) << "apart from the mode's flags";
    ProjektInfo outside{};
    // kViewModeCount is one past the last mode: the write is dropped and the read gives 0.
    outside.pi_DrawMode = kViewModeCount;
    SetViewDisplayOptions(&outside, 0x7);
    EXPECT_EQ(GetViewDisplayOptions(&outside), 0u);
    EXPECT_EQ(GetViewDisplayOptions(nullptr), 0u);
    // The words belong to the modes and outlive these local projects, so they are cleared for
    // later tests.
    SetViewDisplayOptions(&arranger, 0);
    SetViewDisplayOptions(&storyboard, 0);
}

} // namespace
