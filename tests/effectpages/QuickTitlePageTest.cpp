// The quick title page in its container on the titles tab, on the stepped
// clock: typed text becomes the title's text once, half a second after the
// last key; a selection change inside the delay writes the old object's
// title first; an emptied edit and "Cancella titolo" remove the title.
#include "EffectAreaFixture.h"

#include "effectpages/EasyFxPageEntries.h"
#include "effectpages/QuickTitlePage.h"
#include "effectpages/UberDialog.h"
#include "listeners/PictureServices.h"
#include "listeners/ProgramNotify.h"
#include "model/ObjectExtras.h"
#include "model/TitleServices.h"
#include "model/Queries.h"
#include "platform/user/Timer.h"
#include "titles/TitleEditing.h"
#include "titles/TitleText.h"
#include "WindowScreenshot.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Counts level 1 invalidations for each object. The counting lambda in SetUp captures nothing, so
// the map is a static that SetUp has to clear. Reading a count with [] inserts a zero entry, so a
// check for an empty map must come before such reads.
std::map<PlayListEntry*, int>& Rewrites()
{
    static std::map<PlayListEntry*, int> rewrites;
    return rewrites;
}

class QuickTitlePageTest : public EffectAreaFixture {
protected:
    void SetUp() override
    {
        EffectAreaFixture::SetUp();
        // The clock is stepped before the page exists, so the page's delay runs on test time from
        // its first moment.
        UseManualUserClock(1000);
        Rewrites().clear();
        // Stands in for the picture cache and counts level 1 calls only. The tests read such a
        // call on a title as one rewrite of it.
        GetPictureServices().InvalidateObjectFrameCache = [](PlayListEntry* o, int level) {
            if (level == 1)
                ++Rewrites()[o];
        };
        second = builder->Add(0, 120000, 168000);
        // Each title lies on track 1 over exactly the time of its object on track 0: 48000 to
        // 96000 for the first, 120000 to 168000 for the second.
        title = Title(48000, 96000, "Alba");
        secondTitle = Title(120000, 168000, "Sera");
        Select(object);
        page = std::make_shared<CEasyFx_QuickTitleDialog>();
        auto container = std::make_shared<UberDialog>("UberDialogTitles.ini");
        container->AddCreator("IDC_EASYFX_QUICK_TITLE", page.get(), page);
        // As in the Media Pool, the tab is in front when its button makes the page.
        area->ActivateTab(EXPLORER_TAB_TITLES);
        ASSERT_NE(pages->Add(EXPLORER_TAB_TITLES, container), nullptr);
        ASSERT_EQ(page->GetPageObject(), object);
        // The comparison shortly after opening finds nothing to write.
        Advance(QUICK_TITLE_DELAY_MS);
        // The map was cleared before the titles were built, so this also shows that making them
        // and storing their text counts as no rewrite.
        EXPECT_TRUE(Rewrites().empty());
    }
    void TearDown() override
    {
        // The test drops its own hold on the page while the stepped clock still runs; the fixture,
        // which owns the area around it, is taken down last.
        page.reset();
        GetPictureServices().InvalidateObjectFrameCache = nullptr;
        UseRealUserClock();
        EffectAreaFixture::TearDown();
    }
    // Builds a title in the order the text needs: title data first, then its rich edit, then the
    // text stored back from that edit. The checks are EXPECT because gtest's ASSERT can't be used
    // in a function that returns a value.
    PlayListEntry* Title(int32_t start, int32_t end, const char* text)
    {
        PlayListEntry* t = builder->Add(1, start, end, MF_TITLE);
        EXPECT_EQ(CreateTitleData(t), 1);
        HWND edit = GetTitleRichEdit(t);
        ::SetWindowText(edit, text);
        EXPECT_GT(StoreTitleTextFromRichEdit(t, edit), 0);
        return t;
    }
    // Reads the title's own rich edit and not the page's edit, so it shows what has really been
    // written to the title.
    static std::string TextOf(PlayListEntry* t)
    {
        CString text;
        CWnd::FromHandle(GetTitleRichEdit(t))->GetWindowText(text);
        return static_cast<const char*>(text);
    }
    HWND Edit() { return page->GetDlgItem(IDC_EASYFX_QT_TEXT)->GetSafeHwnd(); }
    // Sends the keys to the edit at its current selection, so tests place the caret first. The
    // clock moves 100 ms after each key, the last one included: on return, 100 ms of the delay
    // have already passed.
    void Type(const char* keys)
    {
        for (const char* k = keys; *k; ++k) {
            ::SendMessage(Edit(), WM_CHAR, static_cast<WPARAM>(*k), 0);
            Advance(100);
        }
    }
    // Moving the clock and pumping belong together: the pump dispatches what has come due before
    // the caller checks anything.
    void Advance(DWORD ms)
    {
        AdvanceUserClock(ms);
        PumpWindowMessages();
    }
    // An object counts as removed as soon as its lookup no longer leads to the builder's
    // arrangement.
    bool InArrangement(PlayListEntry* o) { return FindVIPOfObject(o) == builder->vip; }

    PlayListEntry* title = nullptr;
    PlayListEntry* secondTitle = nullptr;
    std::shared_ptr<CEasyFx_QuickTitleDialog> page;
};

TEST_F(QuickTitlePageTest, TheEditShowsTheTitleOverTheObject)
{
    EXPECT_EQ(page->GetTitleObject(), title);
    CString shown;
    CWnd::FromHandle(Edit())->GetWindowText(shown);
    EXPECT_STREQ(shown, "Alba");
    EXPECT_TRUE(page->GetDlgItem(IDC_EASYFX_QT_DELETE)->IsWindowEnabled());
    // Text the page writes itself starts no delayed update.
    EXPECT_FALSE(page->IsUpdatePending());
}

TEST_F(QuickTitlePageTest, TypingRewritesTheTitleOnceHalfASecondAfterTheLastKey)
{
    ::SendMessage(Edit(), EM_SETSEL, 4, 4);
    // Seven keys take 700 ms, longer than the half second of the delay. That the title still reads
    // "Alba" afterwards shows that each key starts the delay anew.
    Type(" chiara");
    EXPECT_TRUE(page->IsUpdatePending());
    EXPECT_EQ(TextOf(title), "Alba");
    // Type has used up 100 ms since the last key, so this stops 1 ms before the delay ends and the
    // next step of 1 ms reaches it exactly.
    Advance(QUICK_TITLE_DELAY_MS - 100 - 1);
    EXPECT_EQ(Rewrites()[title], 0);
    Advance(1);
    EXPECT_EQ(TextOf(title), "Alba chiara");
    EXPECT_EQ(Rewrites()[title], 1);
    EXPECT_FALSE(page->IsUpdatePending());
    Advance(2000);
    EXPECT_EQ(Rewrites()[title], 1);
}

TEST_F(QuickTitlePageTest, ASelectionChangeInsideTheDelayWritesTheOldTitle)
{
    ::SendMessage(Edit(), EM_SETSEL, 4, 4);
    // From here to the text checks the clock stands 100 ms after the key, so the old title can't
    // have been written by the delay running out; the change of object must do it.
    Type("!");
    Select(second);
    NotifyObjectEvent(builder->vip, second, ObjectEvent::CurrentChanged);
    ASSERT_EQ(page->GetPageObject(), second);
    // The new title's text written by the page is no typing.
    EXPECT_FALSE(page->IsUpdatePending());
    EXPECT_EQ(TextOf(title), "Alba!");
    EXPECT_EQ(TextOf(secondTitle), "Sera");
    // Nothing is left to fall on the new object's title.
    Advance(2000);
    EXPECT_EQ(TextOf(secondTitle), "Sera");
    EXPECT_EQ(Rewrites()[secondTitle], 0);
}

TEST_F(QuickTitlePageTest, LeavingTheTabInsideTheDelayWritesTheTitle)
{
    ::SendMessage(Edit(), EM_SETSEL, 0, 0);
    // No time passes after this key's own 100 ms, so the text can reach the title only through
    // leaving the tab.
    Type("X");
    area->ActivateTab(EXPLORER_TAB_EFFECTS);
    EXPECT_EQ(TextOf(title), "XAlba");
}

TEST_F(QuickTitlePageTest, EmptyingTheEditOrDeletingRemovesTheTitle)
{
    ::SendMessage(Edit(), EM_SETSEL, 0, -1);
    ::SendMessage(Edit(), WM_CHAR, VK_BACK, 0);
    // The backspace went to the edit directly and not through Type, so the whole delay is still to
    // run.
    Advance(QUICK_TITLE_DELAY_MS);
    EXPECT_FALSE(InArrangement(title));

    Select(second);
    NotifyObjectEvent(builder->vip, second, ObjectEvent::CurrentChanged);
    ASSERT_EQ(page->GetTitleObject(), secondTitle);
    // Unlike the emptied edit, the button removes the title at once, with no step of the clock.
    page->GetDlgItem(IDC_EASYFX_QT_DELETE)->SendMessage(BM_CLICK);
    EXPECT_FALSE(InArrangement(secondTitle));
    EXPECT_FALSE(page->GetDlgItem(IDC_EASYFX_QT_DELETE)->IsWindowEnabled());
}

TEST_F(QuickTitlePageTest, ANearbyTitleIsTheFirstUngroupedOneBeforeElseAfter)
{
    // The third object gets no title of its own. The titles then start at 48000, 120000 and
    // 260000, and the third object at 200000 lies between the last two.
    PlayListEntry* third = builder->Add(0, 200000, 240000);
    PlayListEntry* fourth = builder->Add(0, 260000, 300000);
    PlayListEntry* later = Title(260000, 300000, "Notte");
    // Before the third object: the title over the second.
    EXPECT_EQ(CEasyFx_QuickTitleDialog::FindNearbyTitle(builder->vip, third), secondTitle);
    // A grouped title is passed over.
    secondTitle->ple_Group = 7;
    EXPECT_EQ(CEasyFx_QuickTitleDialog::FindNearbyTitle(builder->vip, third), title);
    // From the first object only the later ones remain.
    EXPECT_EQ(CEasyFx_QuickTitleDialog::FindNearbyTitle(builder->vip, object), later);
    // The fourth object's own title, also at 260000, is not taken as a nearby one. With the title
    // at 120000 grouped, the search goes back to the one at 48000.
    EXPECT_EQ(CEasyFx_QuickTitleDialog::FindNearbyTitle(builder->vip, fourth), title);
    EXPECT_EQ(CEasyFx_QuickTitleDialog::FindNearbyTitle(nullptr, fourth), nullptr);
}

TEST_F(QuickTitlePageTest, TheTitleEditorsDeletionMarkRemovesTheTitle)
{
    // This editor only sets the mark and returns; taking the title out of the arrangement is left
    // to the page after the call.
    GetTitleServices().OpenTitleEditor = [](ProjektInfo*, PlayListEntry* t) {
        GetTitleData(t)->td_Flags |= TD_TO_DELETE;
        return true;
    };
    page->GetDlgItem(IDC_EASYFX_QT_EDITOR)->SendMessage(BM_CLICK);
    GetTitleServices().OpenTitleEditor = nullptr;
    EXPECT_FALSE(InArrangement(title));
    EXPECT_EQ(page->GetPageObject(), object);
    EXPECT_EQ(page->GetTitleObject(), nullptr);
    EXPECT_FALSE(page->GetDlgItem(IDC_EASYFX_QT_DELETE)->IsWindowEnabled());
}

TEST_F(QuickTitlePageTest, ATitleTheEditorMovedToAndDeletedIsRemoved)
{
    // The editor stepped on to the next title of the track and deleted it.
    static PlayListEntry* next = nullptr;
    // A static, because the lambda below captures nothing and must still reach this title.
    next = secondTitle;
    GetTitleServices().OpenTitleEditor = [](ProjektInfo*, PlayListEntry*) {
        // The marks are on another title than the one passed in, so the page has to go by the
        // flags and not by the title it opened.
        GetTitleData(next)->td_Flags |= TD_TO_DELETE | TD_BEING_EDITED;
        return true;
    };
    page->GetDlgItem(IDC_EASYFX_QT_EDITOR)->SendMessage(BM_CLICK);
    GetTitleServices().OpenTitleEditor = nullptr;
    EXPECT_FALSE(InArrangement(secondTitle));
    EXPECT_TRUE(InArrangement(title));
    // The title that was opened stays in the arrangement and must not be left marked as being
    // edited.
    EXPECT_EQ(GetTitleData(title)->td_Flags & TD_BEING_EDITED, 0u);
}

TEST_F(QuickTitlePageTest, TheFocusTitleEventSelectsTheWholeText)
{
    NotifyApplicationStateEvent(ApplicationStateEvent::FocusTitleRequested);
    EXPECT_EQ(::GetFocus(), Edit());
    DWORD from = 0, to = 0;
    ::SendMessage(Edit(), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    // The selection runs from 0 to 4, the length of "Alba".
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 4u);
}

TEST_F(QuickTitlePageTest, TheTitlesEntryMakesAContainer)
{
    // The created page lives until the end of this full expression, long enough for the cast; only
    // the resulting pointer is compared with null.
    EXPECT_NE(dynamic_cast<UberDialog*>(CreateEffectPage("IDC_DIALOG_TITLES").get()), nullptr);
}

} // namespace
