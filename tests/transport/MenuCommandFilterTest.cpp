// The menu command filter: fixed lists, the monitor's full-screen rule, the
// transition commands of the two view kinds and the numbered videos.
#include "KeptServiceTables.h"

#include "transport/MenuCommandFilter.h"

#include "views/ViewModes.h"

#include "core/MainFrameServices.h"
#include "editing/MaintenanceServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/TransportServices.h"
#include "mainframe/LayoutWndManager.h"
#include "model/records/ModelRecords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace {

// The service hooks set in SetUp capture nothing and read these globals when called, so a test can
// change an answer after the hooks are installed. SetUp resets them, since they outlive a test.
bool g_fullScreen = false;
ProjektInfo* g_current = nullptr;
int g_commercial = 0;

class MenuCommandFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDefaultViewModes();
        g_fullScreen = false;
        g_current = nullptr;
        g_commercial = 0;
        GetMonitorServices().IsVideoMonitorLayoutFlagSet = [] { return g_fullScreen; };
        GetMainFrameServices().GetCurrentProject = [] { return g_current; };
        // A video exists just for the number in g_commercial; its default 0 matches no video
        // numbered from 1. The path parameter is ignored, since the filter's answer is what counts
        // here.
        GetMaintenanceServices().GetCommercialVideoPath = [](int n, std::string*) { return n == g_commercial; };
        GetMaintenanceServices().FindTutorialVideo = [](int n, std::string*) { return n == 2; };
    }

    // Being a member, it is constructed before SetUp changes the service tables and destroyed
    // after the test body, which is why there is no TearDown to clear the entries.
    KeptServiceTables kept;
};

TEST_F(MenuCommandFilter, FixedListsAndPlainIdsAsATable)
{
    struct Case {
        UINT id;
        int offered;
    };
    // Several neighbours mark where a rejected stretch ends: 33327 is rejected and 33328 offered,
    // 52349 and 52350 likewise, then 52589 and 52590. The answers hold with the monitor not in
    // full screen; 0, 34982 and 34265 turn round when it is.
    const Case cases[] = {
        {0, 1},     {33161, 0}, {33325, 0}, {33327, 0}, {33328, 1}, {57612, 0}, {33412, 0}, {34902, 0},
        {52003, 0}, {52349, 0}, {52350, 1}, {32824, 0}, {34415, 0}, {34416, 0}, {34418, 1}, {35212, 0},
        {52470, 0}, {52589, 0}, {52590, 1}, {57668, 0}, {36866, 0}, {33072, 1}, {34265, 0}, {34267, 0},
        {34266, 1}, {34982, 1}, {34731, 0}, {33339, 1}, {33338, 0}, {33342, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMenuCommandAvailable(c.id), c.offered) << c.id;
    EXPECT_EQ(IsMenuCommandPermitted(52003), 0);
    EXPECT_EQ(IsMenuCommandPermitted(33072), 1);
}

TEST_F(MenuCommandFilter, FullScreenMonitorRejectsItsSizesAndSeparators)
{
    // The hook reads the flag at each call, so setting it after SetUp is enough.
    g_fullScreen = true;
    for (UINT id : {0u, 34982u, 34991u, 34994u, 35175u})
        EXPECT_EQ(IsMenuCommandAvailable(id), 0) << id;
    // The two sizes rejected otherwise are offered now.
    EXPECT_EQ(IsMenuCommandAvailable(34265), 1);
    EXPECT_EQ(IsMenuCommandAvailable(34992), 1);
}

TEST_F(MenuCommandFilter, AdvertisingVideoPresentGoesOnToTheMonitorRule)
{
    // No video is present yet, so the command is rejected. Once video 1 exists it is offered,
    // while its neighbour 34203 stays rejected: one video does not open the other command.
    EXPECT_EQ(IsMenuCommandAvailable(34202), 0);
    g_commercial = 1;
    EXPECT_EQ(IsMenuCommandAvailable(34202), 1);
    EXPECT_EQ(IsMenuCommandAvailable(34203), 0);
}

TEST_F(MenuCommandFilter, TransitionCommandsFollowTheCurrentViewKind)
{
    ProjektInfo project{};
    // Without a current project all six are offered.
    for (UINT id : {33507u, 33508u, 35238u, 34679u, 34680u, 35239u})
        EXPECT_EQ(IsMenuCommandAvailable(id), 1) << id;
    g_current = &project;
    // The mode is looked up by its flag, so the test does not depend on which number the mode
    // table gives a storyboard; the assertion guards against a table without one.
    project.pi_DrawMode = FirstDrawModeWith(VM_STORYBOARD);
    ASSERT_TRUE(DrawModeHas(project.pi_DrawMode, VM_STORYBOARD));
    EXPECT_EQ(IsMenuCommandAvailable(33507), 1);
    EXPECT_EQ(IsMenuCommandAvailable(35238), 1);
    EXPECT_EQ(IsMenuCommandAvailable(34679), 0);
    EXPECT_EQ(IsMenuCommandAvailable(35239), 0);
    // Mode 0 lacks the storyboard flag and turns the answers round: the 33507 group is rejected
    // and the 34679 group offered.
    project.pi_DrawMode = 0;
    ASSERT_FALSE(DrawModeHas(0, VM_STORYBOARD));
    EXPECT_EQ(IsMenuCommandAvailable(33508), 0);
    EXPECT_EQ(IsMenuCommandAvailable(34680), 1);
    // A mode outside the table counts as not storyboard-like.
    project.pi_DrawMode = 7;
    EXPECT_EQ(IsMenuCommandAvailable(34679), 1);
}

TEST_F(MenuCommandFilter, ObjectCommandsNeedASelectedObject)
{
    // SetUp leaves no current project, so there is no object that could be selected.
    EXPECT_EQ(IsMenuCommandAvailable(34409), 0);
    EXPECT_EQ(IsMenuCommandAvailable(35092), 0);
}

TEST_F(MenuCommandFilter, InstalledFilterAnswersThroughTheTransportTable)
{
    InstallMenuCommandFilter();
    EXPECT_FALSE(GetTransportServices().IsMenuCommandAvailable(33161));
    EXPECT_TRUE(GetTransportServices().IsMenuCommandAvailable(33072));
    // Without the filter the transport table falls back to offering a command, even 33161, which
    // the filter rejects.
    RemoveMenuCommandFilter();
    EXPECT_TRUE(GetTransportServices().IsMenuCommandAvailable(33161));
}

} // namespace

TEST_F(MenuCommandFilter, TheLayoutCommandsFollowTheCurrentLayoutAndItsOtherVariant)
{
    // 33320 needs a variant of the current layout whose embedded and free
    // bits both differ; 34214 asks an embedded layout for a free one.
    struct Case {
        // The options of the layout added first, which has to be the active one when the commands
        // are asked.
        DWORD current;
        // The options of a second variant, or nothing when the layout stands alone. An embedded
        // layout without a partner gets both commands rejected, while a free one with an embedded
        // partner gets both offered.
        std::optional<DWORD> partner;
        int standard, layout;
    } cases[] = {
        {LAYOUT_OPT_EMBEDDED, LAYOUT_OPT_FREE, 1, 1},
        {LAYOUT_OPT_EMBEDDED, std::nullopt, 0, 0},
        {LAYOUT_OPT_FREE, LAYOUT_OPT_EMBEDDED, 1, 1},
        {LAYOUT_OPT_MODE, std::nullopt, 0, 1},
        {0, std::nullopt, 0, 1},
    };
    for (const Case& c : cases) {
        CLayoutWndManager manager(std::vector<_creationEntry>{});
        SetLayoutManager(&manager);
        int n = 0;
        for (std::optional<DWORD> options : {std::optional<DWORD>(c.current), c.partner}) {
            if (!options)
                continue;
            _tLayoutPresetData data;
            std::snprintf(data.name, sizeof data.name, "Variant%d", n++);
            data.options = *options;
            // Both layouts take the same number, which makes them variants of one layout; the
            // names Variant0 and Variant1 keep them apart.
            data.number = manager.GetCurrentNumber();
            ASSERT_NE(manager.AddLayout(data), nullptr);
        }
        // Adding the partner must not have made it active, or the row would test the wrong layout.
        ASSERT_EQ(manager.GetActiveLayout()->GetOptions() & LAYOUT_OPT_MODE, c.current);
        EXPECT_EQ(IsMenuCommandAvailable(33320), c.standard) << c.current;
        EXPECT_EQ(IsMenuCommandAvailable(34214), c.layout) << c.current;
        // The manager is destroyed at the end of this pass, so the global pointer to it is cleared
        // first. The checks after the loop also need no manager to be set.
        SetLayoutManager(nullptr);
    }
    EXPECT_EQ(IsMenuCommandAvailable(33320), 0) << "no layouts";
    EXPECT_EQ(IsMenuCommandAvailable(34214), 1);
}
