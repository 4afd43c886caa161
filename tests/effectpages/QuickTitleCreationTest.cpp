// The quick title on an object without title, in a program-like setting
// (media import, title services, a title folder with "title.tfx"): the
// typed text becomes a new title at the object's start, made from the
// standard title file and styled like the nearest title, with the play
// cursor in its middle.
#include "TitleAreaFixture.h"

#include "audio/RequesterServices.h"
#include "core/MainFrameServices.h"
#include "core/SpecialFolders.h"
#include "editing/EditingInstall.h"
#include "editing/EffectFileCommands.h"
#include "effectpages/EffectAreaHost.h"
#include "effectpages/EffectPageMessagingCenter.h"
#include "effectpages/QuickTitlePage.h"
#include "effectpages/UberDialog.h"
#include "titles/TitleEditor.h"
#include "titles/TitleEditorDialog.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "model/ObjectExtras.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "platform/user/Timer.h"
#include "titles/TitleInsertion.h"
#include "titles/TitleText.h"
#include "titles/TitlesInstall.h"
#include "views/RangeCursor.h"
#include "WindowScreenshot.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class QuickTitleCreation : public TitleAreaFixture {
protected:
    void SetUp() override
    {
        TitleAreaFixture::SetUp();
        first = builder->Add(0, 0, 48000);
        object = builder->Add(0, 96000, 192000);
        OpenEffectArea(400, 300);
        UseManualUserClock(1000);
    }
    void TearDown() override
    {
        UseRealUserClock();
        page.reset();
        TitleAreaFixture::TearDown();
    }
    void OpenPage()
    {
        page = std::make_shared<CEasyFx_QuickTitleDialog>();
        auto container = std::make_shared<UberDialog>("UberDialogTitles.ini");
        container->AddCreator("IDC_EASYFX_QUICK_TITLE", page.get(), page);
        ASSERT_NE(area->AddPage(EXPLORER_TAB_TITLES, container), nullptr);
        area->ActivateTab(EXPLORER_TAB_TITLES);
    }
    void Type(const char* text)
    {
        HWND edit = page->GetDlgItem(IDC_EASYFX_QT_TEXT)->GetSafeHwnd();
        for (const char* k = text; *k; ++k)
            ::SendMessage(edit, WM_CHAR, static_cast<WPARAM>(*k), 0);
        AdvanceUserClock(QUICK_TITLE_DELAY_MS);
        PumpWindowMessages();
    }
    static std::string TextOf(PlayListEntry* t)
    {
        CString text;
        CWnd::FromHandle(GetTitleRichEdit(t))->GetWindowText(text);
        return static_cast<const char*>(text);
    }

    PlayListEntry* first = nullptr;
    PlayListEntry* object = nullptr;
    std::shared_ptr<CEasyFx_QuickTitleDialog> page;
};

TEST_F(QuickTitleCreation, TypingOnAnObjectWithoutTitleMakesOneStyledLikeTheNearestTitle)
{
    // The nearest title over an earlier object, with a look of its own.
    PlayListEntry* nearby = InsertTitleFromFile(builder->vip, 0, "title.tfx", true, 1);
    ASSERT_NE(nearby, nullptr);
    ASSERT_NE(GetTitleData(nearby), nullptr);
    GetTitleData(nearby)->td_ShadowColor = RGB(10, 200, 30);
    object->ple_Flags |= PLE_SELECTED;
    OpenPage();
    ASSERT_EQ(page->GetPageObject(), object);
    ASSERT_EQ(page->GetTitleObject(), nullptr);

    Type("Ciao");
    PlayListEntry* title = page->GetTitleObject();
    ASSERT_NE(title, nullptr);
    EXPECT_NE(title, nearby);
    EXPECT_EQ(title->ple_StartZeit, object->ple_StartZeit);
    EXPECT_EQ(TextOf(title), "Ciao");
    EXPECT_EQ(GetTitleData(title)->td_ShadowColor, RGB(10, 200, 30));
    EXPECT_EQ(GetPlayCursorPos(builder->vip), (title->ple_StartZeit + title->ple_TempEndZeit) / 2);
}

TEST_F(QuickTitleCreation, TheTitleEditorButtonGivesAnObjectWithoutTitleTheDefaultTitle)
{
    object->ple_Flags |= PLE_SELECTED;
    OpenPage();
    ASSERT_EQ(page->GetTitleObject(), nullptr);
    // The new title opens in the title editor, here confirmed at once.
    static PlayListEntry* edited = nullptr;
    edited = nullptr;
    SetTitleEditorWindow([](TitleEditSession& session) {
        edited = session.Current();
        session.Confirm(session.Current()->ple_EndZeit - session.Current()->ple_StartZeit, nullptr);
    });
    page->GetDlgItem(IDC_EASYFX_QT_EDITOR)->SendMessage(BM_CLICK);
    SetTitleEditorWindow(&RunTitleEditorDialog);
    PlayListEntry* title = page->GetTitleObject();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(edited, title);
    EXPECT_EQ(title->ple_StartZeit, object->ple_StartZeit);
    // The page has taken the new title: it may delete it.
    EXPECT_TRUE(page->GetDlgItem(IDC_EASYFX_QT_DELETE)->IsWindowEnabled());
}

} // namespace
