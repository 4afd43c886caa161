// The decoration page on the effect area, with the program's skin and its
// easyfx.ini over fixture content folders: tabs and paging, inserting and
// removing decorations, the monitor's tracker, kinds of one tab and the
// online catalogue's fake.
#include "DecorationFiles.h"
#include "EffectAreaFixture.h"
#include "GeometryPageFixture.h"
#include "InstalledSkin.h"
#include "TestSupport.h"
#include "RectCompare.h"

#include "audio/RequesterServices.h"
#include "effectpages/DecoratePage.h"
#include "effectpages/Decorations.h"
#include "editing/TrackInsertion.h"
#include "listeners/ProgramNotify.h"
#include "gui/core/DIB.h"
#include "model/EffectValues.h"
#include "model/Projekt.h"
#include "model/Undo.h"
#include "shell/OnlineServices.h"
#include "video/VideoOutput.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Opens the decoration page over a temporary skin and content folder, clicks its entries by file
// name and checks the arrangement, the monitor and the page's own state. The fixture writes the
// content before a page is opened, because the page lists what it finds then. Message boxes and
// the online dialog are replaced by lambdas that capture nothing, so they record and answer
// through these globals. RecordingMonitor takes the place of the video monitor and keeps the
// tracker mode and the frames it was shown.
std::vector<UINT> g_messages;
int g_answer = 0;
std::vector<int32_t> g_questions;
fs::path g_onlineSource;
fs::path g_onlineTarget;

// Holds the program ini, the content files and the monitor that the page reaches through global
// pointers. Set-up and tear-down therefore have to install and remove them around the life of the
// pages.
class DecoratePageTest : public EffectAreaFixture {
protected:
    void SetUp() override
    {
        EffectAreaFixture::SetUp();
        skin = std::make_unique<InstalledSkin>(temp.Path() / "skin");
        // Content folders are known once the program ini is.
        programIni = std::make_unique<CProfileProgramIni>(temp.Path() / "skin/prog/tev4.ini");
        SetProgramIniAccess(programIni.get());
        files = std::make_unique<DecorationFiles>(temp.Path());
        content = temp.Path() / "skin/prog/_Content/Decorations";
        // Tab 1: a real decoration, one whose file holds no objects and one
        // that asks for a longer object; tab 2: eleven and the link, one full
        // page; tab 3: 24 entries, two pages and one.
        star = files->WriteCfx(content / "Fun/Star.cfx");
        // It is listed like a real decoration, and the missing objects come to light when it is
        // inserted.
        Write("Fun/Broken.cfx", "no objects");
        fs::copy_file(star, content / "Fun/Long.cfx");
        // The section is the file name without its extension. The entry is shown as "Long star"
        // and wants an object of at least five seconds.
        Write("Fun/translation.ini", "[Long]\nname=Long star\nmin_length=5\n");
        // One folder up, the section names a folder, and the name becomes the caption of its tab.
        Write("translation.ini", "[Fun]\nname=Divertente\n");
        // Empty files are enough for listing. With the link entry the tab has 25 entries: pages of
        // 12, 12 and 1.
        for (int i = 0; i < 24; ++i)
            Write("Comic/C" + std::to_string(100 + i) + ".cfx", "");
        // 11 files and the link make exactly 12, the case where a full page must not offer a next
        // one.
        for (int i = 0; i < 11; ++i)
            Write("Deco/D" + std::to_string(100 + i) + ".cfx", "");
        GetRequesterServices().ShowMessageId = [](UINT id) { g_messages.push_back(id); };
        // Notes the question's id and answers with g_answer, which a test sets before the click. 0
        // lets the insertion go ahead.
        GetRequesterServices().AskMessage = [](int32_t id, const int32_t*, int, const char*) {
            g_questions.push_back(id);
            return g_answer;
        };
        // Globals outlive a test, so whatever an earlier one left is cleared here.
        g_messages.clear();
        g_questions.clear();
        g_answer = 0;
        SetVideoMonitorTrackerOwner(&monitor);
        object->ple_Flags |= PLE_SELECTED;
    }
    void TearDown() override
    {
        // The hooks belong to the process and would otherwise go on into tests of other fixtures.
        GetRequesterServices().ShowMessageId = nullptr;
        GetRequesterServices().AskMessage = nullptr;
        GetOnlineServices().RunContentServiceDialog = nullptr;
        // The decorations go with the arrangement before their media.
        area.reset();
        // The pages are gone by now, and the arrangement has to follow before files, because its
        // decorations still use the media that files keeps.
        builder.reset();
        files.reset();
        EffectAreaFixture::TearDown();
        // monitor and programIni are members and live until the fixture itself is destroyed.
        // Clearing the global pointers here leaves none of them dangling.
        SetVideoMonitorTrackerOwner(nullptr);
        SetProgramIniAccess(nullptr);
        skin.reset();
    }
    // Takes a path relative to the content folder, creates the folders on the way and replaces a
    // file that is already there.
    void Write(const std::string& name, const std::string& text)
    {
        fs::create_directories((content / name).parent_path());
        std::ofstream(content / name) << text;
    }
    // Gives nullptr when the dialog name yields a page of another class, hence the ASSERT_NE after
    // the calls. The page stays with pages, so the caller must not delete it.
    template <class Page = CEasyFx_DecorateSubPage>
    Page* Open(const char* dialogName = "IDC_DIALOG_SM_DECORATE_SUB_PAGE")
    {
        return dynamic_cast<Page*>(pages->Add(EXPLORER_TAB_EFFECTS, dialogName));
    }
    // The index of the entry of the current tab with the file name.
    static int EntryIndex(CEasyFx_DecorateSubPage* page, const char* fileName)
    {
        // The index counts through the whole tab, not the page shown. Entry 14 is button 2 of the
        // second page.
        const auto& tab = page->Catalogue()->Tabs()[size_t(page->GetCurrentTab())];
        for (size_t k = 0; k < tab.size(); ++k)
            if (fs::path(tab[k].path).filename() == fileName)
                return int(k);
        return -1;
    }
    // Adds the index in the tab to the first button's id, so the entry has to be on the first page
    // and that page has to be shown. The result tells whether the command was handled, not whether
    // the object was decorated: a failed insertion also gives true.
    bool Click(CEasyFx_DecorateSubPage* page, const char* fileName)
    {
        const int k = EntryIndex(page, fileName);
        EXPECT_GE(k, 0) << fileName;
        return page->OnContentCommand(UINT(IDC_EASYFX_FUN_CONTENT_BUTTON_1 + k), 0);
    }
    // IsWindowVisible also looks at the parents, so a button on a hidden page doesn't count as
    // shown.
    static bool Shown(CWnd& w) { return w.m_hWnd && w.IsWindowVisible(); }
    static bool Enabled(CWnd* w) { return w && w->IsWindowEnabled(); }
    int ShownButtons(CEasyFx_DecorateSubPage* page)
    {
        int n = 0;
        for (int j = 0; j < DECORATION_PAGE_SIZE; ++j)
            n += Shown(page->ContentButton(j));
        return n;
    }

    std::unique_ptr<InstalledSkin> skin;
    std::unique_ptr<CProfileProgramIni> programIni;
    std::unique_ptr<DecorationFiles> files;
    // Its mode is 7 until a page takes the tracker over, which is why the tests compare with 7 for
    // "left alone" and "given back".
    RecordingMonitor monitor;
    fs::path content;
    std::string star;
};

TEST_F(DecoratePageTest, TabsAndPagesOfTwelve)
{
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->Catalogue(), nullptr);
    ASSERT_EQ(page->Catalogue()->Tabs().size(), size_t(DECORATION_TAB_COUNT));
    CString caption;
    // The folder is called Fun; the caption comes from the outer translation.ini.
    page->TabButton(0).GetWindowText(caption);
    EXPECT_STREQ(static_cast<const char*>(caption), "Divertente");
    EXPECT_EQ(page->TabButton(0).GetCheck(), 1);
    // Three decorations and the link entry.
    EXPECT_EQ(ShownButtons(page), 4);
    CWnd* back = page->GetDlgItem(IDC_EASYFX_FUN_CONTENT_BACK);
    CWnd* next = page->GetDlgItem(IDC_EASYFX_FUN_CONTENT_NEXT);
    EXPECT_FALSE(Enabled(next));

    // The second argument is the notification. 0 and 5 both turn to the tab, while 1 is passed on
    // at the end of this test.
    ASSERT_TRUE(page->OnContentCommand(IDC_EASYFX_FUN_CONTENT_TAB_2, 5));
    EXPECT_EQ(ShownButtons(page), 12);
    EXPECT_FALSE(Enabled(next)) << "a full page and no more";
    ASSERT_TRUE(page->OnContentCommand(IDC_EASYFX_FUN_CONTENT_TAB_3, 0));
    EXPECT_EQ(page->GetCurrentTab(), 2);
    EXPECT_EQ(page->TabButton(0).GetCheck(), 0);
    EXPECT_EQ(page->TabButton(2).GetCheck(), 1);
    struct Step {
        int offset, shown;
        bool back, next;
    };
    // OnNext also runs after the last step, so the check below the loop sees a fourth press at
    // offset 24.
    for (const Step& step : {Step{0, 12, false, true}, Step{12, 12, true, true}, Step{24, 1, true, false}}) {
        EXPECT_EQ(page->GetPageOffset(), step.offset);
        EXPECT_EQ(ShownButtons(page), step.shown) << step.offset;
        EXPECT_EQ(Enabled(back), step.back) << step.offset;
        EXPECT_EQ(Enabled(next), step.next) << step.offset;
        page->OnNext();
    }
    EXPECT_EQ(page->GetPageOffset(), 24) << "no page beyond the last";
    // 24 decorations fill two pages, which leaves the link entry alone on the third.
    CString last;
    page->ContentButton(0).GetWindowText(last);
    EXPECT_STREQ(static_cast<const char*>(last), "Altre...");
    page->OnBack();
    EXPECT_EQ(page->GetPageOffset(), 12);
    EXPECT_FALSE(page->OnContentCommand(IDC_EASYFX_FUN_CONTENT_TAB_3, 1)) << "other notifications pass";
}

TEST_F(DecoratePageTest, AClickDecoratesTheObjectAndTakesTheMonitorTheResetGivesItBack)
{
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(monitor.mode, 7) << "an undecorated object leaves the monitor alone";
    ASSERT_TRUE(Click(page, "Star.cfx"));
    ASSERT_TRUE(HasDecoration(object, builder->vip));
    EXPECT_EQ(GetDecorationFile(object, builder->vip), star);
    EXPECT_EQ(page->GetSelection().path, star);
    EXPECT_EQ(page->ContentButton(EntryIndex(page, "Star.cfx")).GetCheck(), 1);
    EXPECT_TRUE(Enabled(page->GetDlgItem(IDC_EASYFX_FUN_CONTENT_RESET)));
    // The page edits the decoration's position member, not the host, and this is the object the
    // monitor's tracker moves.
    EXPECT_EQ(page->GetEditedMember(), FindDecorationPositionMember(object, builder->vip));
    EXPECT_EQ(monitor.mode, TRACKER_MODE_DECORATION);
    ASSERT_FALSE(monitor.shown.empty());
    // The monitor's picture: the 4:3 frame fitted into its 320 x 180.
    EXPECT_EQ(page->Geometry().PreviewRect, (RECT{40, 0, 280, 180}));

    const int32_t snapshots = builder->vip->pi_UndoPICount;
    page->OnReset();
    EXPECT_FALSE(HasDecoration(object, builder->vip));
    // The host keeps its link id, but nothing else in the arrangement carries it any more.
    EXPECT_EQ(FindObjectsWithLinkKey(builder->vip, object->ple_LinkId).size(), 1u);
    EXPECT_EQ(page->GetSelection().path, "");
    EXPECT_EQ(page->GetEditedMember(), nullptr);
    EXPECT_EQ(monitor.mode, 7) << "the mode found at the first takeover";
    // Removing the decoration has to be undoable, so the reset takes at least one undo snapshot.
    EXPECT_GT(builder->vip->pi_UndoPICount, snapshots);
    EXPECT_FALSE(Enabled(page->GetDlgItem(IDC_EASYFX_FUN_CONTENT_RESET)));
    for (int j = 0; j < DECORATION_PAGE_SIZE; ++j)
        EXPECT_EQ(page->ContentButton(j).GetCheck(), 0);
}

TEST_F(DecoratePageTest, WithTheMonitorClosedAClickStillDecorates)
{
    // Has to come before Open, so that the page finds no monitor from the start.
    SetVideoMonitorTrackerOwner(nullptr);
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Click(page, "Star.cfx"));
    EXPECT_TRUE(HasDecoration(object, builder->vip));
    // Finding the member doesn't depend on the monitor, so the page still knows what to edit.
    EXPECT_NE(page->GetEditedMember(), nullptr);
    EXPECT_EQ(monitor.mode, 7);
    EXPECT_TRUE(monitor.shown.empty());
    page->OnReset();
    EXPECT_FALSE(HasDecoration(object, builder->vip));
    EXPECT_EQ(monitor.mode, 7);
}

TEST_F(DecoratePageTest, AClickWhoseInsertionFailedShowsNothingApplied)
{
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    // The click counts as handled although nothing was inserted; the checks below show that the
    // page follows the arrangement and not the click.
    ASSERT_TRUE(Click(page, "Broken.cfx"));
    EXPECT_FALSE(HasDecoration(object, builder->vip));
    EXPECT_EQ(page->GetSelection().name, "");
    for (int j = 0; j < DECORATION_PAGE_SIZE; ++j)
        EXPECT_EQ(page->ContentButton(j).GetCheck(), 0) << j;
    EXPECT_EQ(page->GetEditedMember(), nullptr);
    EXPECT_FALSE(Enabled(page->GetDlgItem(IDC_EASYFX_FUN_CONTENT_RESET)));
}

TEST_F(DecoratePageTest, OnlyObjectsOfTheFirstTrackLongEnoughOrAcceptedAreDecorated)
{
    // Track index 1 is the second track, and decorations are taken on the first one only.
    PlayListEntry* lower = builder->Add(1, 0, 96000);
    Select(lower);
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetPageObject(), lower);
    // Handled by showing message 8523, without inserting anything.
    EXPECT_TRUE(Click(page, "Star.cfx"));
    EXPECT_EQ(g_messages, std::vector<UINT>{8523});
    EXPECT_FALSE(HasDecoration(lower, builder->vip));

    // The host lasts one second; "Long star" wants five.
    Select(object);
    // Select alone doesn't tell the page; the refresh makes it take the newly selected object.
    page->RefreshObject(true);
    ASSERT_EQ(page->GetPageObject(), object);
    // The host has 48000 samples, one second, against the five that min_length asks for. With
    // answer 1 the click is given back unhandled and nothing is inserted.
    g_answer = 1;
    EXPECT_FALSE(Click(page, "Long.cfx"));
    EXPECT_EQ(g_questions, std::vector<int32_t>{5923});
    EXPECT_FALSE(HasDecoration(object, builder->vip));
    // With answer 0 the same click goes ahead in spite of the length.
    g_answer = 0;
    EXPECT_TRUE(Click(page, "Long.cfx"));
    EXPECT_TRUE(HasDecoration(object, builder->vip));
    EXPECT_EQ(page->GetSelection().name, "Long star");
}

TEST_F(DecoratePageTest, AttachingADecoratedObjectShowsItsEntry)
{
    // An entry of the third tab's second page decorates the object (the
    // folder lists in its own order).
    const std::string file = (content / "Comic/C114.cfx").string();
    // SetUp left this file empty, so a usable decoration has to take its place before it can be
    // inserted.
    fs::copy_file(star, file, fs::copy_options::overwrite_existing);
    // Inserted before the page exists, so the page can learn of it just by looking at the object
    // when it opens.
    ASSERT_TRUE(InsertDecorationFile(builder->vip, object, file, 48000, 96000, false));
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetCurrentTab(), 2);
    const int k = EntryIndex(page, "C114.cfx");
    ASSERT_GE(k, 0);
    // Rounds down to the start of a page: for k = 14 and pages of 12 the offset is 14 - 2 = 12 and
    // the button is 2.
    EXPECT_EQ(page->GetPageOffset(), k - k % DECORATION_PAGE_SIZE);
    EXPECT_EQ(page->ContentButton(k % DECORATION_PAGE_SIZE).GetCheck(), 1);
    EXPECT_EQ(page->GetSelection().path, file);

    // A kind of another tab keeps its page and shows no tab buttons.
    auto* fun = Open<CEasyFx_DecorateSubPage_Fun>("IDC_DIALOG_SM_DECORATE_FUN_SUB_PAGE");
    ASSERT_NE(fun, nullptr);
    EXPECT_EQ(fun->GetCurrentTab(), 0);
    EXPECT_EQ(fun->GetPageOffset(), 0);
    EXPECT_FALSE(Shown(fun->TabButton(0)));
    // A page tied to one tab doesn't take the tab commands, so the notification goes unhandled and
    // the tab stays.
    EXPECT_FALSE(fun->OnContentCommand(IDC_EASYFX_FUN_CONTENT_TAB_3, 0));
    EXPECT_EQ(fun->GetCurrentTab(), 0);
    // Its other tabs hold only the link entry.
    EXPECT_EQ(fun->Catalogue()->Tabs()[2].size(), 1u);
    EXPECT_EQ(fun->Catalogue()->Tabs()[2][0].path, DECORATION_LINK_PATH);
    // The kind of the decoration's own tab turns to its page.
    auto* comic = Open<CEasyFx_DecorateSubPage_Comic>("IDC_DIALOG_SM_DECORATE_COM_SUB_PAGE");
    ASSERT_NE(comic, nullptr);
    EXPECT_EQ(comic->GetCurrentTab(), 2);
    // The same page and button as on the page with all tabs, since the entry has the same place in
    // the list.
    EXPECT_EQ(comic->GetPageOffset(), k - k % DECORATION_PAGE_SIZE);
    EXPECT_EQ(comic->ContentButton(k % DECORATION_PAGE_SIZE).GetCheck(), 1);
}

// A title, also one made of a picture, takes no decoration; a sound gets
// the hint of the effect pages in place of the entries.
TEST_F(DecoratePageTest, TitlesAndSoundsGetNoEntries)
{
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetHintWindow(), nullptr);
    const struct {
        uint32_t media;
        bool hint;
    } cases[] = {{MF_TITLE | MF_PICTURE, false}, {MF_FILE, true}};
    // Steps of 96000 with objects 48000 long leave gaps between them: 200000..248000, then
    // 296000..344000.
    int32_t start = 200000;
    for (const auto& c : cases) {
        PlayListEntry* other = builder->Add(1, start, start + 48000, c.media);
        start += 96000;
        Select(other);
        // The event reaches the open page, which then takes the selected object without a call to
        // RefreshObject.
        NotifyObjectEvent(builder->vip, other, ObjectEvent::CurrentChanged);
        ASSERT_EQ(page->GetPageObject(), other) << c.media;
        EXPECT_EQ(ShownButtons(page), 0) << c.media;
        EXPECT_EQ(bool(page->GetHintWindow()->IsWindowVisible()), c.hint) << c.media;
        EXPECT_FALSE(Enabled(page->GetDlgItem(IDC_EASYFX_FUN_CONTENT_RESET))) << c.media;
        // The button is hidden, yet its command can still arrive. It is swallowed and must not
        // insert the entry that stood there before.
        EXPECT_TRUE(page->OnContentCommand(IDC_EASYFX_FUN_CONTENT_BUTTON_1, 0)) << c.media;
        EXPECT_FALSE(HasDecoration(other, builder->vip)) << c.media;
    }
    Select(object);
    NotifyObjectEvent(builder->vip, object, ObjectEvent::CurrentChanged);
    // The entries come back with an object that can be decorated: three decorations and the link.
    EXPECT_EQ(ShownButtons(page), 4);
    EXPECT_FALSE(page->GetHintWindow()->IsWindowVisible());
}

TEST_F(DecoratePageTest, TheOnlineCatalogueAddsDecorationsThePageThenLists)
{
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    g_onlineSource = star;
    // The file must not exist yet, since copy_file without options fails on an existing target.
    g_onlineTarget = content / "Fun/Moon.cfx";
    // Plays a download: it puts a new decoration into the first tab's folder and reports success,
    // upon which the page has to read the folder again.
    GetOnlineServices().RunContentServiceDialog = [](CWnd*, int, int request, int category, int) {
        EXPECT_EQ(request, 308);
        EXPECT_EQ(category, 16);
        fs::copy_file(g_onlineSource, g_onlineTarget);
        return true;
    };
    const size_t before = page->Catalogue()->Tabs()[0].size();
    // The link is found by its path like any other entry, and its click opens the dialog instead
    // of decorating.
    ASSERT_TRUE(Click(page, DECORATION_LINK_PATH));
    EXPECT_EQ(page->Catalogue()->Tabs()[0].size(), before + 1);
    EXPECT_GE(EntryIndex(page, "Moon.cfx"), 0);
    // The link is not kept as the selection, and the new file is listed but not applied.
    EXPECT_EQ(page->GetSelection().path, "");
    EXPECT_FALSE(HasDecoration(object, builder->vip));
}

TEST_F(DecoratePageTest, TheEditedMemberFollowsUndoAndIsDroppedWithItsObject)
{
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Click(page, "Star.cfx"));
    PlayListEntry* member = page->GetEditedMember();
    ASSERT_NE(member, nullptr);
    // One snapshot before the change and one after it give UndoProjekt a state to go back to.
    CreateUndoProjekt(builder->vip);
    SFXSetActive(object, 12);
    CreateUndoProjekt(builder->vip);
    UndoProjekt(builder->vip);
    page->ProjectRestoredFromUndo(builder->vip);
    // Host and member are read anew, because the undo may have put other objects in the place of
    // those known before.
    PlayListEntry* host = page->GetPageObject();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(page->GetEditedMember(), FindDecorationPositionMember(host, builder->vip));
    EXPECT_EQ(page->Geometry().Object, page->GetEditedMember());

    PlayListEntry* now = page->GetEditedMember();
    // Only the notice is sent here. The page must let go of its pointer on the notice alone, in
    // its own state and in the geometry the tracker uses.
    page->ObjectRemoved(builder->vip, now);
    EXPECT_EQ(page->GetEditedMember(), nullptr);
    EXPECT_EQ(page->Geometry().Object, nullptr);
}

TEST_F(DecoratePageTest, AWholeQuadrangleDragKeepsItsShapeAndPlacesTheMember)
{
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Click(page, "Star.cfx"));
    PlayListEntry* member = page->GetEditedMember();
    ASSERT_NE(member, nullptr);
    // The frame last shown on the monitor is where a drag begins.
    const TrackerQuad before = monitor.shown.back();
    TrackerQuad after = before;
    for (POINT& p : after.p)
        p = POINT{p.x + 20, p.y + 10};
    after.p[2].x += 1; // the tracker's rounding bent one corner
    // 8 is a drag of the whole quadrangle. The page rewrites after in place: corner 2, moved by
    // 21, comes back to 20 like the other three.
    ASSERT_TRUE(page->QuadrangleTracking(&monitor, 8, before, &after));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(after.p[i].x, before.p[i].x + 20) << i;
        EXPECT_EQ(after.p[i].y, before.p[i].y + 10) << i;
    }
    EXPECT_TRUE(SFXIsActive(member, RFX_X_POSITION) || SFXIsActive(member, RFX_Y_POSITION));
    // 9 is not a drag this page handles, so it is refused.
    EXPECT_FALSE(page->QuadrangleTracking(&monitor, 9, before, &after));
    // Counted after the tracking calls, so the one snapshot added below comes from
    // QuadrangleChanged, at the end of the drag.
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    page->QuadrangleChanged(&monitor, before, after, 0);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    // A corner dragged out grows the quadrangle; only a whole drag keeps the shape.
    TrackerQuad grown = after;
    // Corner 2 lies opposite corner 0. Drawn 30 pixels outwards, it must widen the frame while
    // corner 0 stays within a pixel.
    grown.p[2] = POINT{after.p[2].x + 30, after.p[2].y + 30};
    ASSERT_TRUE(page->QuadrangleTracking(&monitor, 2, after, &grown));
    EXPECT_GT(grown.p[2].x - grown.p[0].x, after.p[2].x - after.p[0].x);
    EXPECT_NEAR(grown.p[0].x, after.p[0].x, 1) << "the opposite corner stays";
}

// A monitor window far wider than the movie shows the picture centred in it;
// the member's frame is drawn on that picture.
TEST_F(DecoratePageTest, AMonitorGrownWiderKeepsTheFrameOnTheCentredPicture)
{
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Click(page, "Star.cfx"));
    // Has to be set before the resize, which is when the page works out the picture's rectangle
    // again.
    GetVideoOutputSettings().keepAspectForMonitor = 1;
    monitor.FireMonitorResized(1000, 180);
    const RECT picture = page->Geometry().PreviewRect;
    EXPECT_GT(picture.left, 0);
    // Equal margins: a 4:3 picture 180 high is 240 wide and lies at 380..620, and 1000 - 620 =
    // 380.
    EXPECT_EQ(picture.left, 1000 - picture.right);
    EXPECT_NEAR(double(picture.right - picture.left) / (picture.bottom - picture.top),
                GetProjektAspectRatio(builder->vip), 0.02);
    ASSERT_FALSE(monitor.shown.empty());
    // Measured in the window, the frame begins no further left than the picture, so it was moved
    // along with the margin.
    EXPECT_GE(monitor.shown.back().p[0].x, picture.left);
}

TEST_F(DecoratePageTest, TheLayoutsTimelineShowsTheDecorationsRange)
{
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    CTimeLineCtrl* timeline = page->GetTimeLine();
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->GetStyle(), 0x29u);
    ASSERT_NE(timeline->GetRangeObject(), nullptr);
    // Nothing is decorated yet, but the timeline already has its range object, which starts where
    // the page's object does.
    EXPECT_EQ(timeline->GetRangeObject()->GetStart(), 48000);
    EXPECT_TRUE(::IsWindowVisible(::GetParent(timeline->m_hWnd)));
}

TEST_F(DecoratePageTest, TheLayoutsQuickTitleShowsWithThePageAndTakesItsObject)
{
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    CEasyFx_QuickTitleDialog* quick = page->GetQuickTitle();
    ASSERT_NE(quick, nullptr);
    CWndEnclosingCWnd* holder = page->GetQuickTitleHolder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(quick->GetExplorerTabId(), EXPLORER_TAB_EFFECTS) << "it activates with the page";
    // The windows are nested: the quick title sits in the holder and the holder in the page, so
    // hiding the holder hides the quick title too.
    EXPECT_EQ(::GetParent(quick->m_hWnd), holder->m_hWnd);
    EXPECT_EQ(::GetParent(holder->m_hWnd), page->m_hWnd);
    // Reads the holder's own style bit. IsWindowVisible would be false under any hidden page and
    // so couldn't show that the holder itself was hidden.
    auto shown = [&] { return (::GetWindowLong(holder->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0; };
    page->ShowWindow(SW_HIDE);
    EXPECT_FALSE(shown());
    page->ShowWindow(SW_SHOW);
    EXPECT_TRUE(shown());

    // A refresh of the page reaches the quick title without any event.
    PlayListEntry* later = builder->Add(0, 96000, 144000);
    Select(later);
    page->RefreshObject(true);
    EXPECT_EQ(page->GetPageObject(), later);
    EXPECT_EQ(quick->GetPageObject(), later);
    // Refreshing with false takes the object away from the quick title too, not only from the
    // page.
    page->RefreshObject(false);
    EXPECT_EQ(quick->GetPageObject(), nullptr);

    page->ShowWindow(SW_HIDE);
    EXPECT_FALSE(shown());
}

TEST_F(DecoratePageTest, ATitleDecorationAsksBeforeTakingTheTitleTrack)
{
    // The title is put on track index 2 further down, so that track has to be there first.
    ASSERT_NE(InsertTracks(builder->vip, INSERT_TRACKS_APPEND, 1), nullptr);
    // Written before Open, so that the page's catalogue lists it.
    Write("Fun/Wave.tfx", "");
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetQuickTitle(), nullptr);
    page->RefreshObject(true);
    // No title over the object: nothing to ask.
    Click(page, "Wave.tfx");
    EXPECT_TRUE(g_questions.empty());

    PlayListEntry* title = builder->Add(2, 48000, 72000, MF_TITLE);
    // The quick title finds the new title over the object without a refresh.
    ASSERT_EQ(page->GetQuickTitle()->GetTitleObject(), title);
    struct Answer {
        int button;
        bool handled, titleStays;
    };
    // Answer 0 comes last because it costs the title, and the other two need it in place. 1 and -1
    // both keep it and differ in whether the click counts as handled.
    for (const Answer& a : {Answer{1, true, true}, Answer{-1, false, true}, Answer{0, true, false}}) {
        g_questions.clear();
        g_answer = a.button;
        EXPECT_EQ(Click(page, "Wave.tfx"), a.handled) << a.button;
        EXPECT_EQ(g_questions, std::vector<int32_t>{5753}) << a.button;
        // Compares just the address, so it still works when the title no longer exists.
        EXPECT_EQ(FirstEntry<PlayListEntry>(&builder->Track(2)->si_PlayListEntryList) == title, a.titleStays)
            << a.button;
    }
    // A title on another track is no obstacle.
    builder->Add(1, 48000, 72000, MF_TITLE);
    g_questions.clear();
    Click(page, "Wave.tfx");
    EXPECT_TRUE(g_questions.empty());
}

TEST_F(DecoratePageTest, AContentButtonShowsItsEntrysIconPicture)
{
    // The picture is matched by name: icons/Star.jpg beside Star.cfx. It has to be there before
    // the page opens.
    fs::create_directories(content / "Fun/icons");
    const auto made = tev::test::RunCommand({"/usr/bin/python3", "-c",
                                             "from PIL import Image\nimport sys\n"
                                             "Image.new('RGB', (40, 30), (200, 30, 40)).save(sys.argv[1])\n",
                                             (content / "Fun/icons/Star.jpg").string()});
    // Without Python and its imaging library there is no picture, so the test stops here with the
    // command's output.
    ASSERT_EQ(made.exitCode, 0) << made.output;
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    CZQ_DIB* icon = page->ContentButton(EntryIndex(page, "Star.cfx")).GetIconDib();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetWidth(), 40) << "the whole picture: the skin gives no icon size";
    EXPECT_EQ(icon->GetHeight(), 30);
    // Without its own picture and without a standard one an entry shows none.
    EXPECT_EQ(page->ContentButton(EntryIndex(page, "Broken.cfx")).GetIconDib(), nullptr);
}

TEST_F(DecoratePageTest, ToolTipsOfTheButtons)
{
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    struct Tip {
        int control;
        const char* text;
    };
    // Button 7 has no entry behind it, since the first tab has four, and still gives its text: the
    // tip belongs to the control and not to the decoration. A tab button has none.
    for (const Tip& tip :
         {Tip{IDC_EASYFX_FUN_CONTENT_BUTTON_7, "Applica il relativo effetto Overlay all'oggetto corrente"},
          Tip{IDC_EASYFX_FUN_CONTENT_RESET, "Elimina l'Overlay dall'oggetto attuale"},
          Tip{IDC_EASYFX_FUN_CONTENT_NEXT, "Visualizza gli effetti Overlay successivi"},
          Tip{IDC_EASYFX_FUN_CONTENT_TAB_2, ""}}) {
        CString text;
        page->GetToolTipText(text, tip.control);
        EXPECT_STREQ(static_cast<const char*>(text), tip.text) << tip.control;
    }
}

} // namespace
