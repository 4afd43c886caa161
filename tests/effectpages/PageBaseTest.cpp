// The page bases in the effect area: following the selection and the tabs,
// committing changes, curve events, the page registry and the tool tips.
#include "CommandRecorder.h"
#include "EffectAreaFixture.h"
#include "RectCompare.h"

#include "core/SettingsServices.h"
#include "gui/controls/Static.h"
#include "listeners/ProgramNotify.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "platform/mfc/FrameworkIds.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/ToolTips.h"
#include "shell/PakoToolTip.h"
#include "shell/SaveSampleBase.h"
#include "views/RangeCursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts a counting page into the effect area and checks when it takes, keeps and drops the object
// it shows. Tests change the selection, the tab or the area's visibility, send object events where
// the change needs announcing, and then read the page's object, its update count and its place in
// the registry. Further tests cover commits and undo, the hint, tool tips, the help command and
// the placing of tab windows. The two objects lie on different tracks and at different times, so a
// page that moved can be told from one that stayed.
class PageBaseTest : public EffectAreaFixture {
protected:
    void SetUp() override
    {
        EffectAreaFixture::SetUp();
        second = builder->Add(1, 120000, 168000);
        Select(object);
    }
};

TEST_F(PageBaseTest, APageOnTheShownTabHoldsTheFirstSelectedObject)
{
    CountingEffectPage* page = AddPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsActive());
    EXPECT_EQ(page->GetPageObject(), object);
    EXPECT_EQ(page->GetPageProject(), builder->vip);
    EXPECT_TRUE(IsRegistered(page));
    // The cursor was outside the object: it went to the object's start.
    EXPECT_EQ(GetPlayCursorPos(builder->vip), 48000);
    // A page of a hidden tab is inactive and holds nothing.
    CountingEffectPage* hidden = AddPage(EXPLORER_TAB_TITLES);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->IsActive());
    EXPECT_EQ(hidden->GetPageObject(), nullptr);
    EXPECT_FALSE(IsRegistered(hidden));
}

TEST_F(PageBaseTest, SelectingAnotherObjectMovesEveryActivePage)
{
    CountingEffectPage* first = AddPage();
    CountingEffectPage* other = AddPage();
    // 130000 lies inside the second object (120000..168000), so attaching it gives the pages no
    // reason to move the cursor.
    SetPlayCursorPos(builder->vip, 130000, -1, 0);
    Select(second);
    NotifyObjectEvent(builder->vip, second, ObjectEvent::CurrentChanged);
    EXPECT_EQ(first->GetPageObject(), second);
    EXPECT_EQ(other->GetPageObject(), second);
    // Inside the object the cursor stays where it was.
    EXPECT_EQ(GetPlayCursorPos(builder->vip), 130000);
    // The entry itself is still in the arrangement; the event alone has to make the pages let go
    // of object and project.
    NotifyObjectEvent(builder->vip, second, ObjectEvent::Removed);
    EXPECT_EQ(first->GetPageObject(), nullptr);
    EXPECT_EQ(other->GetPageProject(), nullptr);
}

TEST_F(PageBaseTest, AnObjectTakenOutOfTheArrangementLeavesThePagesThatShowedIt)
{
    CountingEffectPage* page = AddPage();
    ASSERT_EQ(page->GetPageObject(), object);
    // The test sends no event of its own here: taking the entry out must reach the page by itself.
    RemovePlayListEntry(builder->Track(0), object);
    // Cleared so that nothing later in the fixture uses the removed entry.
    object = nullptr;
    EXPECT_EQ(page->GetPageObject(), nullptr);
    page->UpdateControls(); // nothing left to read
}

TEST_F(PageBaseTest, AskingForTheTabOrACommandTabLeavesThePageActive)
{
    CountingEffectPage* page = AddPage();
    ASSERT_TRUE(page->IsActive());
    // The first two ids do not lead to another tab, and the third is already in front. In each
    // case the call answers with the current tab, and the page must not be left deactivated.
    for (int tabId : {EXPLORER_TAB_QUERY, EXPLORER_TAB_LAST, EXPLORER_TAB_EFFECTS}) {
        EXPECT_EQ(area->ActivateTab(tabId), EXPLORER_TAB_EFFECTS) << tabId;
        EXPECT_TRUE(page->IsActive()) << tabId;
    }
}

TEST_F(PageBaseTest, ATabSwitchDeactivatesAndTheWayBackReattaches)
{
    CountingEffectPage* page = AddPage();
    area->ActivateTab(EXPLORER_TAB_TITLES);
    EXPECT_FALSE(page->IsActive());
    EXPECT_EQ(page->GetPageObject(), nullptr);
    EXPECT_FALSE(IsRegistered(page));
    // No longer a listener: a selection does not reach it.
    const int updates = page->updates;
    NotifyObjectEvent(builder->vip, second, ObjectEvent::CurrentChanged);
    EXPECT_EQ(page->GetPageObject(), nullptr);
    EXPECT_EQ(page->updates, updates);
    // Back, with nothing selected: active without object.
    object->ple_Flags &= ~PLE_SELECTED;
    // With both selections gone the page finds no object on its return, but it must still register
    // so that later events reach it.
    second->ple_Flags &= ~PLE_SELECTED;
    area->ActivateTab(EXPLORER_TAB_EFFECTS);
    EXPECT_TRUE(page->IsActive());
    EXPECT_EQ(page->GetPageObject(), nullptr);
    EXPECT_TRUE(IsRegistered(page));
    area->ActivateTab(EXPLORER_TAB_TITLES);
    // Selected while the page is hidden and without an event, so the page can only learn of it
    // when it is activated again.
    Select(second);
    area->ActivateTab(EXPLORER_TAB_EFFECTS);
    EXPECT_EQ(page->GetPageObject(), second);
}

TEST_F(PageBaseTest, HidingTheAreaDeactivatesAndShowingItReactivates)
{
    CountingEffectPage* page = AddPage();
    // The tab stays the same here; only the visibility of the area changes, and that alone has to
    // switch the page.
    area->ShowWindow(SW_HIDE);
    EXPECT_FALSE(page->IsActive());
    area->ShowWindow(SW_SHOW);
    EXPECT_TRUE(page->IsActive());
    EXPECT_EQ(page->GetPageObject(), object);
}

TEST_F(PageBaseTest, AnExternalSwitchLeavesTheRegistryAsItWas)
{
    CountingEffectPage* page = AddPage();
    // Unlike a tab switch, which takes the page out of the registry, this call changes only
    // whether the page is active.
    ASSERT_TRUE(page->SetActiveExternally(false));
    EXPECT_FALSE(page->IsActive());
    EXPECT_TRUE(IsRegistered(page));
    ASSERT_TRUE(page->SetActiveExternally(true));
    EXPECT_TRUE(page->IsActive());
    EXPECT_TRUE(IsRegistered(page));
    EXPECT_EQ(page->GetPageObject(), object);
}

TEST_F(PageBaseTest, CurveEventsRefreshOnlyForThePagesEffects)
{
    CountingEffectPage* page = AddPage();
    // The counting page answers for sharpness and brightness, but not for saturation or blur. An
    // id of -1 names no single effect and refreshes it too.
    struct Case {
        ObjectEvent event;
        int32_t id;
        bool refreshes;
    } cases[] = {
        {ObjectEvent::CurveChanged, RFX_SHARPEN, true},      {ObjectEvent::CurveChanged, RFX_SATURATION, false},
        {ObjectEvent::EffectValueSet, RFX_BRIGHTNESS, true}, {ObjectEvent::EffectValueSet, -1, true},
        {ObjectEvent::EffectValueSet, RFX_BLUR, false},
    };
    for (const Case& c : cases) {
        const int before = page->updates;
        NotifyObjectValueEvent(builder->vip, object, c.event, c.id);
        // Asks for more updates, not for exactly one, so an event may refresh the page several
        // times.
        EXPECT_EQ(page->updates > before, c.refreshes) << c.id;
    }
    // Another object's events leave the page alone.
    const int before = page->updates;
    // -1 would refresh the page for its own object, so here only the different object can be what
    // holds it back.
    NotifyObjectValueEvent(builder->vip, second, ObjectEvent::CurveChanged, -1);
    EXPECT_EQ(page->updates, before);
}

TEST_F(PageBaseTest, ACommitMarksTheArrangementChangedAndTakesOneUndoStep)
{
    CountingEffectPage* page = AddPage();
    const int32_t changes = builder->vip->pi_ChangeCount;
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    // Without an undo step the change is only counted. The second commit, with true, has to take
    // the step as well.
    page->CommitChange(false);
    EXPECT_EQ(builder->vip->pi_ChangeCount, changes + 1);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots);
    page->CommitChange(true);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    EXPECT_TRUE(object->ple_Flags & PLE_REDRAW);
}

TEST_F(PageBaseTest, UndoKeepsThePageOnTheRestoredCopyOfItsObject)
{
    CountingEffectPage* page = AddPage();
    // Undo needs a recorded state to return to, and this one holds the brightness while it is
    // still 0.
    CreateUndoProjekt(builder->vip);
    // Undo puts a copy in the object's place, so the old pointer is no use for comparison
    // afterwards. The id is carried over to the copy and identifies it.
    const int64_t id = object->ple_ID;
    object->ple_FXValues[RFX_BRIGHTNESS] = 1234;
    page->CommitChange(true);
    UndoProjekt(builder->vip);
    ASSERT_NE(page->GetPageObject(), nullptr);
    EXPECT_EQ(page->GetPageObject()->ple_ID, id);
    EXPECT_EQ(page->GetPageObject()->ple_FXValues[RFX_BRIGHTNESS], 0);
}

TEST_F(PageBaseTest, APageWithoutVideoObjectShowsItsHint)
{
    CountingEffectPage* page = AddPage();
    ASSERT_NE(page->GetHintWindow(), nullptr);
    ASSERT_NE(page->GetHintWindow()->m_hWnd, nullptr);
    EXPECT_FALSE(page->GetHintWindow()->IsWindowVisible());
    // An object with only an audio track flag: the page has no picture to work on and shows its
    // hint instead.
    PlayListEntry* audio = builder->Add(1, 200000, 248000, MF_TRACK_L);
    Select(audio);
    NotifyObjectEvent(builder->vip, audio, ObjectEvent::CurrentChanged);
    EXPECT_TRUE(page->GetHintWindow()->IsWindowVisible());
}

TEST_F(PageBaseTest, ThePositionInTheObjectIsTheCursorClampedIntoIt)
{
    CountingEffectPage* page = AddPage();
    // The object runs from 48000 to 96000. A cursor at 1000 gives its start, 60000 stays as it is,
    // and 500000 gives its end.
    for (auto [cursor, expected] : {std::pair{1000, 48000}, {60000, 60000}, {500000, 96000}}) {
        SetPlayCursorPos(builder->vip, cursor, -1, 0);
        EXPECT_EQ(page->GetPositionInObject(), expected) << cursor;
    }
}

TEST(ToolTipText, LongRunsBreakAtTheFirstSpaceAfterFortyCharacters)
{
    // Without a space there is nowhere to break, so even 100 characters come back unchanged.
    const std::string unbroken(100, 'x');
    EXPECT_EQ(WrapToolTipText(unbroken), unbroken);
    // The fortieth character falls inside "dell'immagine", which ends at 49. The space after it
    // becomes the line break, and the 23 characters that remain need no further one.
    const std::string sentence = "Questo cursore regola la luminosita dell'immagine selezionata nel monitor";
    EXPECT_EQ(WrapToolTipText(sentence), "Questo cursore regola la luminosita dell'immagine\nselezionata nel monitor");
}

TEST_F(PageBaseTest, ThePagesShowToolTipsOnlyWithTheProgramsOption)
{
    CountingEffectPage* page = AddPage();
    EXPECT_EQ(page->GetToolTips(), nullptr);
    // Sets bit 0x8 in word 1 and answers 0 for every other word, so no other option is switched on
    // by accident.
    GetSettingsServices().GetProgramFlagWord = [](int word) { return word == 1 ? 0x8u : 0u; };
    // The option is looked at when a page is activated, so the page has to leave and come back
    // before its tool tips exist.
    area->ActivateTab(EXPLORER_TAB_TITLES);
    area->ActivateTab(EXPLORER_TAB_EFFECTS);
    EXPECT_NE(page->GetToolTips(), nullptr);
    // The service table outlives the test, so the replacement must be taken out again.
    GetSettingsServices().GetProgramFlagWord = nullptr;
}

TEST_F(PageBaseTest, AToolTipIsAnsweredWrappedAndCut)
{
    CountingEffectPage* page = AddPage();
    HWND control = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_CHILD, 0, 0, 10, 10, page->m_hWnd,
                                  reinterpret_cast<HMENU>(CountingEffectPage::IDC_TOOLTIP_CONTROL), nullptr, nullptr);
    page->tipText = std::string(300, 'y');
    NMTTDISPINFO info{};
    info.hdr.code = TTN_NEEDTEXT;
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(control);
    // Says that idFrom holds a window handle and not a control id.
    info.uFlags = TTF_IDISHWND;
    EXPECT_TRUE(::SendMessage(page->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)));
    ASSERT_NE(info.lpszText, nullptr);
    // 300 characters without a space cannot be wrapped, only cut, and 255 of them remain.
    EXPECT_EQ(std::string(info.lpszText), std::string(255, 'y'));
    // With no text the request has to leave the pointer null, so that no empty tip appears.
    page->tipText.clear();
    NMTTDISPINFO none{};
    none.hdr.code = TTN_NEEDTEXT;
    none.hdr.idFrom = reinterpret_cast<UINT_PTR>(control);
    none.uFlags = TTF_IDISHWND;
    ::SendMessage(page->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&none));
    EXPECT_EQ(none.lpszText, nullptr);
}

// The visible popup windows a window owns.
std::vector<HWND> VisiblePopupsOf(HWND owner)
{
    // EnumWindows takes a plain function and a single parameter, so the owner and the list of
    // results travel together in one struct and the lambda captures nothing.
    struct Search {
        HWND owner;
        std::vector<HWND> found;
    } search{owner, {}};
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            // Compares the owner, not the parent, since a popup belongs to another window without
            // being its child.
            if (GetWindow(window, GW_OWNER) == s->owner && IsWindowVisible(window))
                s->found.push_back(window);
            // FALSE would end the enumeration at this window.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST_F(PageBaseTest, WithTheProgramsTipsOnTheRichTipShowsTheTextBelowTheControl)
{
    CountingEffectPage* page = AddPage();
    page->ShowWindow(SW_SHOW);
    HWND control = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                  page->m_hWnd, reinterpret_cast<HMENU>(CountingEffectPage::IDC_TOOLTIP_CONTROL),
                                  nullptr, nullptr);
    page->tipText = "Questo cursore regola la luminosita dell'immagine selezionata";
    // The flags are global. They are put back right after the message, before an assertion could
    // leave the test.
    const int32_t flags = SaveSampleBase.Flags2;
    SaveSampleBase.Flags2 |= kTooltipsOnFlag;
    NMTTDISPINFO info{};
    info.hdr.code = TTN_NEEDTEXT;
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(control);
    info.uFlags = TTF_IDISHWND;
    EXPECT_TRUE(::SendMessage(page->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)));
    SaveSampleBase.Flags2 = flags;
    EXPECT_EQ(info.lpszText, nullptr) << "the standard tip shows nothing beside the rich one";
    // The tip is owned by the top-level window above the page, not by the page itself.
    const std::vector<HWND> shown = VisiblePopupsOf(GetAncestor(page->m_hWnd, GA_ROOT));
    ASSERT_EQ(shown.size(), 1u);
    RECT tip{}, below{};
    GetWindowRect(shown[0], &tip);
    GetWindowRect(control, &below);
    // Both rectangles are in screen coordinates and can be compared directly.
    EXPECT_GE(tip.top, below.bottom) << "shown below the control";

    // The mouse leaving another control leaves the tip; leaving its own takes it away.
    auto pop = [&](HWND tool) {
        // The handle in idFrom names the tool whose tip is closing; the page has to compare it
        // with the control the rich tip was shown for.
        NMHDR left{nullptr, reinterpret_cast<UINT_PTR>(tool), TTN_POP};
        ::SendMessage(page->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&left));
    };
    pop(page->m_hWnd);
    EXPECT_EQ(VisiblePopupsOf(GetAncestor(page->m_hWnd, GA_ROOT)).size(), 1u);
    pop(control);
    EXPECT_TRUE(VisiblePopupsOf(GetAncestor(page->m_hWnd, GA_ROOT)).empty()) << "the tip stayed behind";
}

} // namespace

namespace {

TEST_F(PageBaseTest, TheAreaRefreshGivesEveryPageItsObjectAgain)
{
    CountingEffectPage* page = AddPage();
    // False makes the pages let go of their object and true attaches them again, so the selection
    // made in between must be the one they pick up.
    RefreshExplorerEffectPages(false);
    EXPECT_EQ(page->GetPageObject(), nullptr);
    Select(second);
    RefreshExplorerEffectPages(true);
    EXPECT_EQ(page->GetPageObject(), second);
}

} // namespace

namespace {

TEST_F(PageBaseTest, APagesHelpCommandGoesToTheFramesHelp)
{
    CWinApp app;
    CommandRecorder frame;
    ASSERT_TRUE(frame.CreateEx(0, "STATIC", "tev4", WS_POPUP, {0, 0, 100, 100}, nullptr, 0));
    // The page finds the frame through the application's main window. The pointer is cleared again
    // before the frame is destroyed.
    app.m_pMainWnd = &frame;
    CountingEffectPage* page = AddPage();
    page->SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, BN_CLICKED), 0);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK + 100, BN_CLICKED), 0); // another command stays with the page
    // Exactly one command may arrive, so the second one sent must not have been passed on.
    EXPECT_EQ(frame.commands, std::vector<UINT>{ID_HELP});
    app.m_pMainWnd = nullptr;
    frame.DestroyWindow();
}

// A window added to a tab takes the page area at once, below the top rows,
// before any resize; the tab in front shows its window alone.
TEST_F(PageBaseTest, AWindowAddedToATabTakesThePageAreaAtOnce)
{
    area->SetPageTop(24);
    std::vector<std::shared_ptr<CWnd>> windows;
    for (int tab : {EXPLORER_TAB_EFFECTS, EXPLORER_TAB_TITLES}) {
        windows.push_back(std::make_shared<CWnd>());
        // Created at 10 by 10, so the size found later can only come from adding the window to its
        // tab.
        ASSERT_TRUE(windows.back()->CreateEx(0, tev::test::PlainWindowClass(), "", WS_CHILD, 0, 0, 10, 10, area->m_hWnd,
                                             nullptr));
        area->AddTabWindow(tab, windows.back());
    }
    RECT placed{};
    windows[0]->GetWindowRect(&placed);
    // GetWindowRect gives screen coordinates, while the page area is expressed in those of the
    // area's client.
    area->ScreenToClient(&placed);
    // The area measures 400 by 300 and its top 24 rows are reserved, so the window starts at 24
    // and reaches the bottom edge.
    EXPECT_EQ(placed, (RECT{0, 24, 400, 300}));
    EXPECT_EQ(placed, area->GetPageArea());
    EXPECT_TRUE(windows[0]->IsWindowVisible());
    EXPECT_FALSE(windows[1]->IsWindowVisible());
    area->ActivateTab(EXPLORER_TAB_TITLES);
    EXPECT_FALSE(windows[0]->IsWindowVisible());
    EXPECT_TRUE(windows[1]->IsWindowVisible());
}

} // namespace
