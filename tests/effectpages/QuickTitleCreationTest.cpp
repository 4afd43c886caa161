// The quick title on an object without title, in a program-like setting
// (media import, title services, a title folder with "title.tfx"): the
// typed text becomes a new title at the object's start, made from the
// standard title file and styled like the nearest title, with the play
// cursor in its middle. A title made for a clip lies on the first free
// track below it, mixed over its picture.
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
#include "listeners/VideoServices.h"
#include "model/ObjectExtras.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "pictures/BitmapCache.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoTitleServices.h"
#include "platform/user/Timer.h"
#include "titles/TitleInsertion.h"
#include "titles/TitleRender.h"
#include "titles/TitleText.h"
#include "titles/TitlesInstall.h"
#include "video/VideoEngine.h"
#include "views/RangeCursor.h"
#include "WindowScreenshot.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// What the clip's picture shows.
constexpr COLORREF kClipPicture = 0x806040;

IZQVideoFrame* ClipPicture(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted, uint32_t, PlayListEntry*,
                           IZQVideoAllocator* allocator)
{
    IZQVideoFrame* frame = nullptr;
    if (!wanted || FAILED(allocator->AllocVideoFrame(&frame, wanted, VFA_REUSABLE, __FILE__, __LINE__)))
        return nullptr;
    FillDibRectColor(frame->GetFormat(), frame->GetBits(), kClipPicture, nullptr);
    return frame;
}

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
        // As in the Media Pool, the tab is in front when its button makes the page.
        area->ActivateTab(EXPLORER_TAB_TITLES);
        ASSERT_NE(pages->Add(EXPLORER_TAB_TITLES, container), nullptr);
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

// The pixels of the arrangement's frame at the position that are not the
// clip's picture.
int PixelsOverTheClip(ProjektInfo* arrangement, int32_t position)
{
    VideoFrameInfo request;
    request.Clear();
    request.Set(MEDIASUBTYPE_RGB24, SIZE{360, 288}, 4.0 / 3, 0);
    IZQVideoFrame* frame = GetVideoFrameFromVIP(arrangement, position, &request, 0, nullptr);
    if (!frame)
        return -1;
    const BITMAPINFOHEADER* format = frame->GetFormat();
    const auto* bits = static_cast<const BYTE*>(frame->GetBits());
    const int stride = (format->biWidth * 3 + 3) & ~3;
    int over = 0;
    for (int y = 0; y < std::abs(format->biHeight); ++y)
        for (int x = 0; x < format->biWidth; ++x) {
            const BYTE* p = bits + y * stride + x * 3;
            over += RGB(p[2], p[1], p[0]) != kClipPicture;
        }
    frame->Release();
    return over;
}

// A clip on the second track below an empty first one: each way of giving
// it a title puts the title on the third track, under which the engine
// mixes nothing: the title shows over the clip's picture, and the page
// finds it as the clip's title. Put on the first empty track, the first,
// it would lie under the clip, hidden, and a second text would make no
// title at all.
TEST_F(QuickTitleCreation, ATitleForAClipLiesBelowItAndShowsOverItsPicture)
{
    GetVideoServices().GetVideoFrameFromPhysicalPI = &ClipPicture;
    GetVideoTitleServices().CreateTitleFrame = &CreateBitmapFromRTF;
    RemovePlayListEntry(builder->Track(0), first);
    RemovePlayListEntry(builder->Track(0), object);
    PlayListEntry* clip = builder->Add(1, 96000, 336000);
    clip->ple_VideoFXFlags[0] = 0;
    clip->ple_Flags |= PLE_SELECTED;
    builder->vip->pi_Size = 336000;
    OpenPage();
    ASSERT_EQ(page->GetPageObject(), clip);
    SetTitleEditorWindow([](TitleEditSession& session) {
        session.Confirm(session.Current()->ple_EndZeit - session.Current()->ple_StartZeit, nullptr);
    });
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"typed", [&] { Type("Ciao"); }},
        {"the editor button", [&] { page->GetDlgItem(IDC_EASYFX_QT_EDITOR)->SendMessage(BM_CLICK); }},
        {"the clip's Title Editor", [&] { EditObjectTitle(clip, builder->vip); }},
    };
    for (const auto& [way, make] : ways) {
        SCOPED_TRACE(way);
        FreeCachedBitmaps();
        EXPECT_EQ(PixelsOverTheClip(builder->vip, 120000), 0) << "the clip alone";
        make();
        ASSERT_EQ(builder->Track(0)->si_PlayListEntryCount, 0);
        ASSERT_EQ(builder->Track(2)->si_PlayListEntryCount, 1);
        PlayListEntry* title = FirstEntry<PlayListEntry>(&builder->Track(2)->si_PlayListEntryList);
        EXPECT_EQ(title->ple_StartZeit, clip->ple_StartZeit);
        EXPECT_EQ(page->GetTitleObject(), title);
        EXPECT_GT(PixelsOverTheClip(builder->vip, 120000), 200) << "the title's letters";
        RemovePlayListEntry(builder->Track(2), title);
        page->UpdateControls();
    }
    // Typing on rewrites the title the first text made.
    Type("Uno");
    Type("Due");
    ASSERT_EQ(builder->Track(2)->si_PlayListEntryCount, 1);
    EXPECT_EQ(TextOf(FirstEntry<PlayListEntry>(&builder->Track(2)->si_PlayListEntryList)), "UnoDue");
    SetTitleEditorWindow(&RunTitleEditorDialog);
    FreeCachedBitmaps();
    GetVideoTitleServices().CreateTitleFrame = nullptr;
    GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
}

} // namespace
