// The fade length page in its container on the fades tab: its controls
// need an object before the selected one on the track, a hard cut leaves
// nothing to reset, and its buttons reach the previous object.
#include "EffectAreaFixture.h"

#include "effectpages/EasyFxPageEntries.h"
#include "effectpages/FadeLengthPage.h"
#include "effectpages/UberDialog.h"
#include "listeners/ProgramNotify.h"
#include "listeners/VideoServices.h"
#include "video/SettingsDialogServices.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The fixture's service lambdas capture nothing and reach this list by name. It outlives a single
// test, so SetUp empties it before the stubs are installed.
std::vector<PlayListEntry*>& Calls()
{
    static std::vector<PlayListEntry*> calls;
    return calls;
}

// Counts its refreshes.
class CountingFadePage : public CEasyFx_LengthEditDialog {
public:
    void UpdateControls() override
    {
        ++updates;
        CEasyFx_LengthEditDialog::UpdateControls();
    }
    // Tests read this just before an event and compare the difference, so refreshes made while the
    // page was being set up or moved to another object don't count.
    int updates = 0;
};

// The page is hosted as in the program: an UberDialog holds it and is itself added to the fades
// tab. Track 0 carries the base fixture's object and a second one from 120000 to 168000, so a test
// chooses between a page object without a predecessor and one with it by what it selects.
class FadeLengthPageTest : public EffectAreaFixture {
protected:
    void SetUp() override
    {
        EffectAreaFixture::SetUp();
        Calls().clear();
        GetSettingsDialogServices().ShowObjectLengthDialogMulti = [](ProjektInfo*, PlayListEntry* o) {
            Calls().push_back(o);
        };
        // Just transition number 0 is recorded, so a reset that asked for some other transition
        // would leave no entry in Calls().
        GetVideoServices().ApplyTransitionBetweenObjects = [](ProjektInfo*, PlayListEntry* o, int number, int) {
            if (number == 0)
                Calls().push_back(o);
        };
        second = builder->Add(0, 120000, 168000);
        Select(object);
        page = std::make_shared<CountingFadePage>();
        auto container = std::make_shared<UberDialog>("UberDialogFades.ini");
        // The page goes in both as the creator and as the shared window to keep. The fixture holds
        // its own reference, which lets tests read the counter directly.
        container->AddCreator("IDC_EASYFX_FADE_LENGTH", page.get(), page);
        // As in the Media Pool, the tab is in front when its button makes the page.
        area->ActivateTab(EXPLORER_TAB_FADES);
        ASSERT_NE(pages->Add(EXPLORER_TAB_FADES, container), nullptr);
        ASSERT_EQ(page->GetPageObject(), object);
    }
    void TearDown() override
    {
        // Gives up the fixture's reference before the base class takes its side down. The two
        // service entries are cleared as well, since the tables are global and would carry the
        // stubs into later tests.
        page.reset();
        GetSettingsDialogServices().ShowObjectLengthDialogMulti = nullptr;
        GetVideoServices().ApplyTransitionBetweenObjects = nullptr;
        EffectAreaFixture::TearDown();
    }
    bool Enabled(UINT id) { return page->GetDlgItem(static_cast<int>(id))->IsWindowEnabled(); }
    void SelectSecond()
    {
        // The selection alone isn't relied on: the CurrentChanged event tells the page to move on,
        // and the assertion confirms that it did.
        Select(second);
        NotifyObjectEvent(builder->vip, second, ObjectEvent::CurrentChanged);
        ASSERT_EQ(page->GetPageObject(), second);
    }

    std::shared_ptr<CountingFadePage> page;
};

TEST_F(FadeLengthPageTest, TheFirstObjectOfATrackHasNoFadeToEdit)
{
    EXPECT_EQ(page->GetPreviousObject(), nullptr);
    for (UINT id : {IDC_EASYFX_FADE_LENGTH, IDC_EASYFX_FADE_DIALOG, IDC_EASYFX_FADE_RESET})
        EXPECT_FALSE(Enabled(id)) << id;
    // OnReset is called directly, past the disabled button, so the handler itself has to stop when
    // there is no previous object. The click on the dialog button takes the way through the
    // window.
    page->OnReset();
    page->GetDlgItem(IDC_EASYFX_FADE_DIALOG)->SendMessage(BM_CLICK);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(FadeLengthPageTest, AfterAHardCutTheLengthIsEditableAndNothingResets)
{
    SelectSecond();
    EXPECT_EQ(page->GetPreviousObject(), object);
    EXPECT_TRUE(Enabled(IDC_EASYFX_FADE_LENGTH));
    EXPECT_TRUE(Enabled(IDC_EASYFX_FADE_DIALOG));
    EXPECT_FALSE(Enabled(IDC_EASYFX_FADE_RESET));
}

TEST_F(FadeLengthPageTest, TheButtonsReachThePreviousObject)
{
    SelectSecond();
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFX_FADE_DIALOG, BN_CLICKED), 0);
    // After this hard cut the reset button is disabled, yet the handler still works when called
    // directly, because a previous object exists. Both entries must be the earlier object although
    // the second one is selected.
    page->OnReset();
    EXPECT_EQ(Calls(), (std::vector<PlayListEntry*>{object, object}));
}

TEST_F(FadeLengthPageTest, ATransitionEndingInsideThePagesObjectRefreshesIt)
{
    SelectSecond();
    int updates = page->updates;
    // The previous object still ends before the page's object.
    NotifyObjectEvent(builder->vip, object, ObjectEvent::TransitionInserted);
    EXPECT_EQ(page->updates, updates);
    // The page's object spans 120000 to 168000, so an end at 130000 lies inside it and brings
    // exactly one refresh. Both end fields are set together so that they agree.
    object->ple_EndZeit = object->ple_TempEndZeit = 130000;
    NotifyObjectEvent(builder->vip, object, ObjectEvent::TransitionInserted);
    EXPECT_EQ(page->updates, updates + 1);
    // Ending exactly at the page object's end is not inside it.
    object->ple_EndZeit = object->ple_TempEndZeit = 168000;
    updates = page->updates;
    NotifyObjectEvent(builder->vip, object, ObjectEvent::TransitionInserted);
    EXPECT_EQ(page->updates, updates);
}

TEST_F(FadeLengthPageTest, ATitleObjectHasNoFade)
{
    // The title starts at 170000, behind the second object's end at 168000 on the same track. It
    // does have a predecessor, so the controls are off because it is a title.
    PlayListEntry* title = builder->Add(0, 170000, 180000, MF_TITLE);
    Select(title);
    NotifyObjectEvent(builder->vip, title, ObjectEvent::CurrentChanged);
    ASSERT_EQ(page->GetPageObject(), title);
    EXPECT_FALSE(Enabled(IDC_EASYFX_FADE_LENGTH));
    EXPECT_FALSE(Enabled(IDC_EASYFX_FADE_DIALOG));
}

TEST_F(FadeLengthPageTest, TheFadesEntryMakesAContainer)
{
    // The returned pointer is a temporary that lives until the end of this full expression, long
    // enough for the cast and the comparison.
    EXPECT_NE(dynamic_cast<UberDialog*>(CreateEffectPage("IDC_DIALOG_FADES").get()), nullptr);
}

// Tells which container showed or hid it.
class RecordingCreator : public UberDialogSubWindowCreationInterface {
public:
    bool CreateSubWindow(CWnd*, HWND*, UINT*) override { return false; }
    bool ShowSubWindow(CWnd*, bool show) override
    {
        shows.push_back(show);
        return true;
    }
    bool OnContainerDestroyed() override { return true; }
    bool RefreshSubWindow(bool) override { return true; }
    std::vector<bool> shows;
};

// The container's creators and kept pages are replaced as a whole, and
// only with a layout file to place them.
TEST(UberDialogSubWindows, SetSubWindowsReplacesTheCreatorsAndKeepsThePagesOnlyWithALayout)
{
    UberDialog container;
    RecordingCreator before, after;
    container.AddCreator("IDC_BEFORE", &before, nullptr);
    auto page = std::make_shared<CWnd>();
    const std::weak_ptr<CWnd> kept = page;
    // Without a layout file the call is refused as a whole: it returns false and the old creator
    // still gets the next show.
    EXPECT_FALSE(container.SetSubWindows({{"IDC_AFTER", &after}}, nullptr, {page}));
    container.ShowSubWindows(true);
    EXPECT_EQ(before.shows, std::vector<bool>{true}) << "unchanged without a layout";
    EXPECT_TRUE(after.shows.empty());
    // Once the test's own reference is reset below, the weak pointer can stay alive only through
    // the container.
    EXPECT_TRUE(container.SetSubWindows({{"IDC_AFTER", &after}}, "UberDialogFades.ini", {page}));
    page.reset();
    EXPECT_FALSE(kept.expired()) << "the container keeps its page";
    container.ShowSubWindows(false);
    // Still the single entry from before: the replaced creator isn't told to hide, it simply gets
    // no more calls.
    EXPECT_EQ(before.shows, std::vector<bool>{true});
    EXPECT_EQ(after.shows, std::vector<bool>{false});
}

} // namespace
