// The previous/next row in the effect area: stepping through the video and
// picture objects of a track moves every active page, the name and the
// length edit follow the object, "Applica a tutti" asks only with several
// selected objects, and the object length dialog gets the row's object.
#include "EffectAreaFixture.h"

#include "core/SettingsServices.h"
#include "effectpages/PrevNextRow.h"
#include "listeners/ProgramNotify.h"
#include "platform/mfc/Frame.h"
#include "platform/user/Menu.h"
#include "platform/user/Timer.h"
#include "platform/user/ToolTips.h"
#include "video/SettingsDialogServices.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Records what "Applica a tutti" asks of the first registered page.
class ApplyRecordingPage : public CountingEffectPage {
public:
    // Keeps the argument of every call in order, so a test can tell by index which click asked for
    // the selected objects only.
    bool ApplyToAllObjects(bool onlySelected) override
    {
        applied.push_back(onlySelected);
        return true;
    }
    bool ConfirmEdit() override
    {
        ++confirmed;
        return true;
    }
    int32_t Redraw() override { return ++redrawn; }
    std::vector<bool> applied;
    int confirmed = 0, redrawn = 0;
};

// A main window whose shortcuts take F5; it records every key it is shown.
class ShortcutFrame : public CFrameWnd {
public:
    // Returning TRUE claims the key. Only a pressed F5 is claimed, but other pressed keys are
    // recorded too, so a test can tell "shown to the frame" from "taken by it".
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message != WM_KEYDOWN)
            return FALSE;
        keys.push_back(msg->wParam);
        return msg->wParam == VK_F5;
    }
    std::vector<WPARAM> keys;
};

// The inherited object, the audio object and the second one lie on track 0, the other one on track
// 1. The recording page and the row share the effects tab, so a click in the row can be checked on
// both.
class PrevNextRowTest : public EffectAreaFixture {
protected:
    // The objects are built and the first one selected before the pages are added, because the
    // tests expect the row to show "Primo" from the start.
    void SetUp() override
    {
        EffectAreaFixture::SetUp();
        // Every program setting reads as the caller's own default, so no stored value can
        // influence a test.
        GetSettingsServices().GetProgramSetting = [](const char*, const char*, int32_t fallback) { return fallback; };
        std::strcpy(object->ple_Name, "Primo");
        // Placed between the two picture-carrying objects of the track, so stepping from the first
        // to the second has to pass over it.
        audio = builder->Add(0, 100000, 110000, MF_WAVEFILE | MF_STEREO);
        second = builder->Add(0, 120000, 168000, MF_PICTURE);
        std::strcpy(second->ple_Name, "Secondo");
        other = builder->Add(1, 0, 40000);
        Select(object);
        page = static_cast<ApplyRecordingPage*>(
            pages->Add(EXPLORER_TAB_EFFECTS, std::make_shared<ApplyRecordingPage>()));
        row = dynamic_cast<CEasyFx_PrevNextRow*>(pages->Add(EXPLORER_TAB_EFFECTS, "IDC_DIALOG_PREV_NEXT"));
        ASSERT_NE(row, nullptr);
        ASSERT_NE(page, nullptr);
    }
    // The hooks are global and would outlive the test, so they are cleared here, before the
    // fixture goes.
    void TearDown() override
    {
        GetSettingsDialogServices().ShowObjectLengthDialog = nullptr;
        GetSettingsServices().GetProgramSetting = nullptr;
        EffectAreaFixture::TearDown();
    }
    // The control is dereferenced unchecked, so the id must be one of the row's own controls.
    bool Enabled(UINT id) { return row->GetDlgItem(static_cast<int>(id))->IsWindowEnabled(); }
    bool Shown(UINT id) { return row->GetDlgItem(static_cast<int>(id))->IsWindowVisible(); }
    std::string Name()
    {
        CString text;
        row->GetDlgItemText(IDC_EASYFX_ROW_NAME, text);
        return static_cast<const char*>(text);
    }
    // Sends the button's command straight to the row and returns once it is handled. The button
    // itself is bypassed, so its enabled state does not hold the click back.
    void Click(UINT id) { row->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    PlayListEntry* audio = nullptr;
    PlayListEntry* other = nullptr;
    ApplyRecordingPage* page = nullptr;
    CEasyFx_PrevNextRow* row = nullptr;
};

TEST_F(PrevNextRowTest, SteppingPassesOverAudioAndMovesEveryActivePage)
{
    EXPECT_EQ(Name(), "Primo");
    EXPECT_FALSE(Enabled(IDC_EASYFX_ROW_PREVIOUS));
    EXPECT_TRUE(Enabled(IDC_EASYFX_ROW_NEXT));
    EXPECT_FALSE(Enabled(IDC_EASYFX_ROW_FROM_PREVIOUS));
    EXPECT_TRUE(Enabled(IDC_EASYFX_ROW_LENGTH));

    Click(IDC_EASYFX_ROW_NEXT);
    // The row's stepping record, the recording page and the row's own page object must all name
    // the same object after a step.
    EXPECT_EQ(row->GetStepping().current, second);
    EXPECT_EQ(page->GetPageObject(), second);
    EXPECT_EQ(row->GetPageObject(), second);
    EXPECT_EQ(Name(), "Secondo");
    // The stepped-to object is selected alone, and nothing was asked.
    EXPECT_TRUE(second->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(object->ple_Flags & PLE_SELECTED);
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());
    // The one left behind is offered to apply from.
    EXPECT_TRUE(Enabled(IDC_EASYFX_ROW_PREVIOUS));
    EXPECT_TRUE(Enabled(IDC_EASYFX_ROW_FROM_PREVIOUS));
    EXPECT_EQ(row->GetStepping().previous, object);

    // On to the next track's object, the arrangement's last: only back.
    Click(IDC_EASYFX_ROW_NEXT);
    // This object starts at 0, earlier than the one just left at 120000, yet comes after it:
    // stepping finishes a track before it goes on to the next.
    EXPECT_EQ(page->GetPageObject(), other);
    EXPECT_FALSE(Enabled(IDC_EASYFX_ROW_NEXT));
    Click(IDC_EASYFX_ROW_PREVIOUS);
    Click(IDC_EASYFX_ROW_PREVIOUS);
    EXPECT_EQ(page->GetPageObject(), object);
    // Two steps back went from the other object over the second to the first, so the one left last
    // is the second.
    EXPECT_EQ(row->GetStepping().previous, second);
}

TEST_F(PrevNextRowTest, AnObjectLeftBehindThatIsRemovedIsNoLongerOffered)
{
    Click(IDC_EASYFX_ROW_NEXT);
    ASSERT_TRUE(Enabled(IDC_EASYFX_ROW_FROM_PREVIOUS));
    // Only the notification is sent and the object stays in its track, so it is the event that
    // makes the row drop its pointer.
    NotifyObjectEvent(builder->vip, object, ObjectEvent::Removed);
    EXPECT_EQ(row->GetStepping().previous, nullptr);
    EXPECT_FALSE(Enabled(IDC_EASYFX_ROW_FROM_PREVIOUS));
    EXPECT_EQ(row->GetPageObject(), second);
}

TEST_F(PrevNextRowTest, AnAudioObjectHidesTheNameAndDisablesTheLength)
{
    Select(audio);
    // Selecting alone is not relied on to move the pages; the event tells them that the current
    // object changed.
    NotifyObjectEvent(builder->vip, audio, ObjectEvent::CurrentChanged);
    ASSERT_EQ(row->GetPageObject(), audio);
    EXPECT_FALSE(Enabled(IDC_EASYFX_ROW_LENGTH));
    EXPECT_FALSE(Enabled(IDC_EASYFX_ROW_LENGTH_DIALOG));
    EXPECT_FALSE(Shown(IDC_EASYFX_ROW_NAME));
    EXPECT_TRUE(Shown(IDC_EASYFX_ROW_NEXT));
    // From audio the row steps to video and picture objects.
    Click(IDC_EASYFX_ROW_NEXT);
    EXPECT_EQ(row->GetStepping().current, second);
    EXPECT_TRUE(Shown(IDC_EASYFX_ROW_NAME));
}

TEST_F(PrevNextRowTest, ApplyToAllAsksOnlyWhenSeveralOtherObjectsAreSelected)
{
    // One other selected object: all objects, unasked.
    other->ple_Flags |= PLE_SELECTED;
    Click(IDC_EASYFX_ROW_APPLY_ALL);
    ASSERT_EQ(page->applied.size(), 1u);
    EXPECT_FALSE(page->applied[0]);
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());

    // The leader of a group is no candidate.
    PlayListEntry* leader = builder->Add(1, 50000, 60000);
    leader->ple_Group = 3;
    leader->ple_PI = builder->vip;
    leader->ple_Flags2 |= PLE2_STYLE_WIZARD;
    leader->ple_Flags |= PLE_SELECTED;
    Click(IDC_EASYFX_ROW_APPLY_ALL);
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());
    // The arrangement was lent to the leader for this one click only; the pointer is taken back
    // before the test goes on.
    leader->ple_PI = nullptr;

    // Two: the question; its first button means the selected ones only.
    leader->ple_Flags &= ~PLE_SELECTED;
    second->ple_Flags |= PLE_SELECTED;
    // The answer must be queued before the click, because the question is asked and answered while
    // the click is being handled. Here 1 stands for the first button and 0 for the second.
    sink.QueueAnswer(1);
    Click(IDC_EASYFX_ROW_APPLY_ALL);
    sink.QueueAnswer(0);
    Click(IDC_EASYFX_ROW_APPLY_ALL);
    // Four clicks, four calls: entries 0 and 1 came without a question, entry 2 from the first
    // button (true) and entry 3 from the second (false).
    ASSERT_EQ(page->applied.size(), 4u);
    EXPECT_TRUE(page->applied[2]);
    EXPECT_FALSE(page->applied[3]);
    const auto asked = sink.Events(UiEventKind::TwoButtons);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].firstButton, "Modifica selezionati");
    EXPECT_EQ(asked[0].secondButton, "Modifica tutti");
    EXPECT_NE(asked[0].text.find("\"Modifica selezionati\""), std::string::npos);
    EXPECT_NE(asked[0].text.find("\"Modifica tutti\""), std::string::npos);
}

TEST_F(PrevNextRowTest, TheLengthButtonOpensTheDialogForTheRowsObject)
{
    // The lambda captures nothing and reaches the list through static storage. The list therefore
    // survives a repeated run and is emptied first.
    static std::vector<PlayListEntry*> opened;
    opened.clear();
    GetSettingsDialogServices().ShowObjectLengthDialog = [](ProjektInfo*, PlayListEntry* o) { opened.push_back(o); };
    Click(IDC_EASYFX_ROW_LENGTH_DIALOG);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], object);
}

TEST_F(PrevNextRowTest, HidingTheOverviewConfirmsTheFirstPageAndRedrawsTheOthers)
{
    // A second page, not the play list object of the same name in the fixture, which it hides
    // within this test.
    auto* other = static_cast<ApplyRecordingPage*>(
        pages->Add(EXPLORER_TAB_EFFECTS, std::make_shared<ApplyRecordingPage>()));
    ASSERT_NE(other, nullptr);
    // Made visible first, so that the last check proves that the click hid it.
    row->GetDlgItem(IDC_EASYFX_ROW_HIDE_OVERVIEW)->ShowWindow(SW_SHOW);
    Click(IDC_EASYFX_ROW_HIDE_OVERVIEW);
    // The registry walks its pages in address order.
    ApplyRecordingPage* first = std::less<>()(page, other) ? page : other;
    ApplyRecordingPage* next = first == page ? other : page;
    EXPECT_EQ(first->confirmed, 1);
    EXPECT_EQ(first->redrawn, 0);
    EXPECT_EQ(next->confirmed, 0);
    EXPECT_EQ(next->redrawn, 1);
    EXPECT_FALSE(row->GetDlgItem(IDC_EASYFX_ROW_HIDE_OVERVIEW)->IsWindowVisible());
}

// What the effects menu offered while it was open.
std::vector<UINT>& MenuCommands()
{
    // Shared by the timer callback, which has no parameter for the test's own data, and the test
    // that reads it afterwards.
    static std::vector<UINT> commands;
    return commands;
}

// Runs from the message loop of the open menu. It stops its own timer to run once, notes the item
// ids and closes the menu. Without an open menu the list stays empty and the comparison in the
// test fails.
void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (HMENU menu = GetTrackedPopupMenu())
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            MenuCommands().push_back(GetMenuItemID(menu, i));
    // The click that opened the menu returns only after the menu is closed.
    EndMenu();
}

TEST_F(PrevNextRowTest, TheEffectsMenuOffersTheDocumentsEffectCommands)
{
    MenuCommands().clear();
    // Set before the click, which blocks while the menu is open. With no window the system chooses
    // the timer's id and passes it to the callback.
    SetTimer(nullptr, 0, 10, ReadOpenMenu);
    Click(IDC_EASYFX_ROW_EFFECTS_MENU);
    EXPECT_EQ(MenuCommands(), (std::vector<UINT>{36783, 36784, 34310, 0, 36861, 36876}));
}

TEST_F(PrevNextRowTest, TheFramesShortcutsWorkWhileTheRowHasTheFocusAndAnEditKeepsItsKeys)
{
    // Created with new and never deleted here: an MFC frame window deletes itself when its window
    // is destroyed.
    auto* frame = new ShortcutFrame;
    ASSERT_TRUE(frame->LoadFrame(0));
    // Puts the frame above the row in the chain of parents, where the row's key handling can find
    // it.
    area->SetParent(frame);
    auto key = [&](UINT id, WPARAM vk) {
        // The message goes directly to the row's pre-translation and is never dispatched, so the
        // controls themselves do not see the key.
        MSG msg{row->GetDlgItem(static_cast<int>(id))->m_hWnd, WM_KEYDOWN, vk, 1, 0, {}};
        return row->PreTranslateMessage(&msg);
    };
    EXPECT_TRUE(key(IDC_EASYFX_ROW_NEXT, VK_F5)) << "the frame's shortcut";
    // The result is not checked: the frame records this key but does not claim it.
    key(IDC_EASYFX_ROW_NEXT, VK_LEFT);
    EXPECT_EQ(frame->keys, (std::vector<WPARAM>{VK_F5, VK_LEFT}));
    // The length edit moves its own caret; other keys still reach the frame.
    frame->keys.clear();
    key(IDC_EASYFX_ROW_LENGTH, VK_LEFT);
    EXPECT_TRUE(key(IDC_EASYFX_ROW_LENGTH, VK_F5));
    EXPECT_EQ(frame->keys, std::vector<WPARAM>{VK_F5});
    // Destroying a window destroys its children, so the area returns to its former parent before
    // the frame goes.
    area->SetParent(CWnd::FromHandle(parent));
    frame->DestroyWindow();
}

TEST_F(PrevNextRowTest, ToolTipsAreTheStringsOfTheControlIds)
{
    CString tip;
    row->GetToolTipText(tip, IDC_EASYFX_ROW_PREVIOUS);
    EXPECT_STREQ(tip, "Seleziona l'oggetto precedente");
    row->GetToolTipText(tip, IDC_EASYFX_ROW_HIDE_OVERVIEW);
    EXPECT_STREQ(tip, "Nasconde la panoramica effetti");
    // The string still held the previous tip, so an empty result shows that the call overwrote it.
    row->GetToolTipText(tip, IDC_EASYFX_ROW_APPLY_ALL);
    EXPECT_TRUE(tip.IsEmpty());
    // Asked as the mouse asks, by the control's window.
    NMTTDISPINFO info{};
    info.hdr.code = TTN_NEEDTEXT;
    // With TTF_IDISHWND this field holds the control's window handle instead of its id, so the row
    // has to find the id from the window to arrive at the same text.
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(row->GetDlgItem(IDC_EASYFX_ROW_PREVIOUS)->m_hWnd);
    info.uFlags = TTF_IDISHWND;
    EXPECT_TRUE(row->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_STREQ(info.lpszText, "Seleziona l'oggetto precedente");
}

} // namespace
