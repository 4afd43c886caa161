// The decoration page with a real title decoration in its catalogue: the
// click asks before it takes the title track from the title there, inserts
// the title with its picture over the object, lets the monitor's tracker
// place the picture and moves the embedded quick title to the new title,
// which shows the words its folder's translation gives it; the reset takes
// the decoration away again.
#include "InstalledSkin.h"
#include "RecordingMonitor.h"
#include "TitleAreaFixture.h"

#include "editing/TrackInsertion.h"
#include "effectpages/DecoratePage.h"
#include "effectpages/Decorations.h"
#include "model/ObjectMoves.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Times in the arrangement are counted in samples, 48000 to the second, so the host added in SetUp
// runs from 1 s to 3 s.
constexpr int32_t kSecond = 48000;

// The AskMessage hook captures nothing and reaches the tests through these two globals. SetUp
// empties the questions but leaves g_titleAnswer as the last test set it, so a test that depends
// on the answer sets it itself.
std::vector<int32_t> g_titleQuestions;
int g_titleAnswer = 0;

} // namespace

// Builds an installed skin on disk, puts one title decoration into its Fun folder, selects a
// two-second host object and opens the effect area, from which the decoration page is taken. The
// decoration file has to be written before OpenEffectArea, since the tests look for it in the
// catalogue of the page opened there. Clicks go through the page's own command handler, and what
// the page does is read back from the arrangement, the recording monitor and the recorded
// questions.
class DecoratePageTitle : public TitleAreaFixture {
protected:
    void SetUp() override
    {
        TitleAreaFixture::SetUp();
        // Room for the title's group below the title track.
        ASSERT_NE(InsertTracks(builder->vip, INSERT_TRACKS_APPEND, 2), nullptr);
        skin = std::make_unique<InstalledSkin>(dir / "skin");
        programIni = std::make_unique<CProfileProgramIni>(dir / "skin/prog/tev4.ini");
        // Only the raw pointer is handed over; the fixture stays the owner and must withdraw it
        // before it frees the object.
        SetProgramIniAccess(programIni.get());
        WriteTitleDecoration(dir / "skin/prog/_Content/Decorations/Fun/Compleanno.tfx", "Buon compleanno");
        host = builder->Add(0, kSecond, 3 * kSecond);
        host->ple_Flags |= PLE_SELECTED;
        GetRequesterServices().AskMessage = [](int32_t id, const int32_t*, int, const char*) {
            g_titleQuestions.push_back(id);
            return g_titleAnswer;
        };
        g_titleQuestions.clear();
        SetVideoMonitorTrackerOwner(&monitor);
        OpenEffectArea(500, 600);
        page = dynamic_cast<CEasyFx_DecorateSubPage*>(
            pages->Add(EXPLORER_TAB_EFFECTS, "IDC_DIALOG_SM_DECORATE_SUB_PAGE"));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->GetQuickTitle(), nullptr);
    }
    void TearDown() override
    {
        // The area goes first, while the monitor, the message hook and the program ini its pages
        // were opened with are still in place. The ini pointer is withdrawn before programIni is
        // reset, so nothing is left pointing at a freed object.
        area.reset();
        SetVideoMonitorTrackerOwner(nullptr);
        GetRequesterServices().AskMessage = nullptr;
        TitleAreaFixture::TearDown();
        SetProgramIniAccess(nullptr);
        programIni.reset();
        skin.reset();
    }
    bool ClickDecoration()
    {
        const auto& tab = page->Catalogue()->Tabs()[size_t(page->GetCurrentTab())];
        // The button of entry k has the first button's id plus k, so the entry is found by file
        // name and its place in the tab is not assumed.
        for (size_t k = 0; k < tab.size(); ++k)
            if (std::filesystem::path(tab[k].path).filename() == "Compleanno.tfx")
                return page->OnContentCommand(UINT(IDC_EASYFX_FUN_CONTENT_BUTTON_1 + k), 0);
        // ASSERT macros can only be used in functions returning void; this records the failure and
        // lets the caller's ASSERT_TRUE stop the test.
        ADD_FAILURE() << "no entry";
        return false;
    }
    std::string QuickTitleText()
    {
        CString text;
        page->GetQuickTitle()->GetDlgItemText(IDC_EASYFX_QT_TEXT, text);
        return static_cast<const char*>(text);
    }

    PlayListEntry* host = nullptr;
    std::unique_ptr<InstalledSkin> skin;
    std::unique_ptr<CProfileProgramIni> programIni;
    RecordingMonitor monitor;
    CEasyFx_DecorateSubPage* page = nullptr;
};

TEST_F(DecoratePageTitle, ATitleDecorationIsPlacedByItsPictureAndTheQuickTitleTakesItsTitle)
{
    page->RefreshObject(true);
    CWnd* remove = page->GetQuickTitle()->GetDlgItem(IDC_EASYFX_QT_DELETE);
    ASSERT_NE(remove, nullptr);
    ASSERT_FALSE(remove->IsWindowEnabled()) << "no title yet";

    // The folder's translation gives the decoration's title its words.
    tev::test::WriteFileText(dir / "skin/prog/_Content/Decorations/Fun/translation.ini",
                             "[Compleanno]\ntext=Tanti auguri\n");
    // The translation was written after SetUp opened the page, so the words expected below cannot
    // have been read when the page was built.
    ASSERT_TRUE(ClickDecoration());
    EXPECT_TRUE(g_titleQuestions.empty()) << "the title track was free";
    ASSERT_TRUE(HasTitleDecoration(host, builder->vip));
    PlayListEntry* position = FindTitlePositionMember(host, builder->vip);
    ASSERT_NE(position, nullptr);
    // The member that places the decoration is the picture, not the title text, although both
    // belong to the same group.
    EXPECT_FALSE(ObjectMediaFlags(position) & MF_TITLE);
    EXPECT_EQ(page->GetEditedMember(), position);
    EXPECT_EQ(page->Geometry().Object, position);
    EXPECT_EQ(monitor.mode, TRACKER_MODE_DECORATION);
    EXPECT_TRUE(page->GetDlgItem(IDC_EASYFX_FUN_CONTENT_RESET)->IsWindowEnabled());
    PlayListEntry* title = page->GetQuickTitle()->GetTitleObject();
    ASSERT_NE(title, nullptr);
    // The shared link key ties the title to the picture; a title that merely lay on the title
    // track would not have it.
    EXPECT_EQ(title->ple_LinkId, position->ple_LinkId) << "the decoration's own title";
    EXPECT_TRUE(remove->IsWindowEnabled()) << "the quick title was refreshed";
    EXPECT_EQ(QuickTitleText(), "Tanti auguri");
    ExpectMediaHeldByItsObjects(builder->vip);

    page->OnReset();
    EXPECT_FALSE(HasTitleDecoration(host, builder->vip));
    EXPECT_EQ(page->GetEditedMember(), nullptr);
    EXPECT_EQ(monitor.mode, 7);
    ExpectMediaHeldByItsObjects(builder->vip);
}

TEST_F(DecoratePageTitle, TheTitleOnTheTitleTrackGoesWhenTheUserAgrees)
{
    // This title covers 1 s to 2 s, the first half of the host's time, so the title track is not
    // free and the click has to ask.
    PlayListEntry* old = AddTitleObject(2, kSecond, 2 * kSecond, "Vecchio");
    page->RefreshObject(true);
    ASSERT_EQ(page->GetQuickTitle()->GetTitleObject(), old);
    // An answer of 0 counts as consent here: the old title is gone afterwards.
    g_titleAnswer = 0;
    ASSERT_TRUE(ClickDecoration());
    EXPECT_EQ(g_titleQuestions, std::vector<int32_t>{5753});
    // Only addresses are compared, because old may already be freed and must not be read.
    for (PlayListEntry* o : ObjectsOf(builder->Track(2)))
        EXPECT_NE(o, old) << "the old title went";
    EXPECT_TRUE(HasTitleDecoration(host, builder->vip));
    ExpectMediaHeldByItsObjects(builder->vip);
}
