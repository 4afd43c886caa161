// The placeholder of the video plug-in manager's page: shown, hidden and
// told of a new selection, it neither takes the object nor changes it.
#include "EffectAreaFixture.h"

#include "effectpages/PluginPlaceholderPage.h"
#include "listeners/ProgramNotify.h"
#include "model/Undo.h"
#include "views/RangeCursor.h"

#include <gtest/gtest.h>

namespace {

using PluginPlaceholderPageTest = EffectAreaFixture;

TEST_F(PluginPlaceholderPageTest, ShowingAndHidingLeavesTheObjectAlone)
{
    object->ple_Flags |= PLE_SELECTED;
    ProjektInfo* undo = GetCurrentUndoProjekt(builder->vip);
    const uint32_t flags = object->ple_Flags;
    auto* page = dynamic_cast<CEasyFxVideoPluginManagerDummy*>(pages->Add(EXPLORER_TAB_EFFECTS, "IDC_DIALOG_SM_VPM"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsWindowVisible());
    area->ActivateTab(EXPLORER_TAB_TITLES);
    area->ActivateTab(EXPLORER_TAB_EFFECTS);
    NotifyObjectEvent(builder->vip, object, ObjectEvent::CurrentChanged);
    EXPECT_EQ(page->GetPageObject(), nullptr);
    EXPECT_FALSE(page->IsActive());
    EXPECT_EQ(object->ple_Flags, flags);
    EXPECT_EQ(GetCurrentUndoProjekt(builder->vip), undo);
    // A page that took the object would have moved the cursor into it.
    EXPECT_EQ(GetPlayCursorPos(builder->vip), 0);
}

} // namespace
