// The recorder's explorer: its button table and the status text of its
// buttons, the database views "up" may not leave, its detail columns, its
// skin's settings and the browser the recorder makes through the pane.
#include "explorer/pane/ExplorerConfigRaduDER.h"

#include "DialogScripts.h"
#include "PlainWindowClass.h"
#include "KeptServiceTables.h"
#include "TestSupport.h"
#include "WindowScreenshot.h"

#include "core/MainFrameServices.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "explorer/library/FileList.h"
#include "explorer/library/ImageLists.h"
#include "explorer/library/MainWindow.h"
#include "gui/composite/ToolBar.h"
#include "gui/composite/TreeListView.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/controls/UniButton.h"
#include "import/ImportController.h"
#include "platform/mfc/WinApp.h"
#include "shell/SaveSampleBase.h"
#include "tvrecorder/RemoteControlResources.h"
#include "tvrecorder/RecorderMediaBrowser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>
#include <fstream>
#include <string>

namespace {

// Most checks here need no window: the button table is filled from the bound record and the global
// settings alone. The record is declared before config, so config is destroyed first and its
// pointer to the record stays valid to the end.
class RecorderButtonTable : public ::testing::Test {
protected:
    ExplorerViewState record;
    CExplorerConfigRaduDER config;
    void SetUp() override { config.BindViewState(&record); }
    // A name the table lacks gives "(none)", which no stored location looks like, so an absent
    // button can't be confused with one whose location is empty.
    std::string Location(const std::string& name) const
    {
        const auto it = config.GetButtons().find(name);
        return it == config.GetButtons().end() ? "(none)" : it->second.location;
    }
};

// The recorder keeps its state in the first tab's record, which only the
// tabbed pane's use has the settings write back.
TEST(RecorderViewState, TheFirstRecordIsReadButNotMarkedForSaving)
{
    // This is the shared record, not a copy, so the whole of it is kept and put back at the end.
    // Clearing inUse first makes a constructor that sets the flag visible.
    ExplorerViewState& first = ExplorerViewStates()[0];
    const ExplorerViewState kept = first;
    first.inUse = false;
    {
        // No BindViewState here: an explorer that is given no record uses the first shared one.
        // The inner block ends its life before the record is restored, so whatever its destructor
        // may write is overwritten too.
        CExplorerConfigRaduDER recorder;
        EXPECT_EQ(recorder.GetViewState(), &first);
        EXPECT_FALSE(first.inUse);
    }
    first = kept;
}

TEST_F(RecorderButtonTable, FixedFoldersAndUserButtonsTakeTheirKindPrefix)
{
    // The location is entered without a prefix on purpose. FillButtonTable has to turn
    // "/home/clips/" into "fs::/home/clips/", both in its own table and in this record.
    record.userButtons["IDC_USER_BUTTON_00003"] = {"Clips", "/home/clips/", "IDC_TOOLBAR_EFFECTS", 7001};
    // SaveSampleBase is global to the program, so it is copied whole before the test writes its
    // own folders into it.
    const SaveSampleBaseInfo saved = SaveSampleBase;
    const std::string download = GetDownloadDirectory();
    strcpy(SaveSampleBase.TitleDirectory, "/titles/");
    // A setting that names a location of its own kind stays as it is.
    strcpy(SaveSampleBase.IFXDirectory, "db::\nVideo");
    // An unset download folder still yields a location: the prefix stands alone, so the downloads
    // button is expected at "fs::" and not at an empty string.
    SetDownloadDirectory("");
    // The settings are read during this call and the table keeps its own strings. That is why they
    // can be restored right after it, before the checks run.
    config.FillButtonTable();
    SaveSampleBase = saved;
    SetDownloadDirectory(download.c_str());
    struct Case {
        const char* name;
        std::string location;
    };
    for (const Case& c :
         {Case{"IDC_BUTTON_DRIVES", "fs::"}, Case{"IDC_TITLE", "fs::/titles/"}, Case{"IDC_VIDEOFX", "db::\nVideo"},
          Case{"IDC_BUTTON_DOWNLOADS", "fs::"}, Case{"IDC_BUTTON_DATABASE", "db::"},
          Case{"IDC_BUTTON_ONLINE_ALBUM", "oa::"}, Case{"IDC_USER_BUTTON_00003", "fs::/home/clips/"},
          // The tabbed pane's buttons are not the recorder's.
          Case{"IDC_BUTTON_CDROM", "(none)"}, Case{"IDC_BUTTON_EPISODES", "(none)"}})
        EXPECT_EQ(Location(c.name), c.location) << c.name;
    // The 19 entries include the user button from the record; the rest are the recorder's fixed
    // ones. Adding or dropping a fixed button means changing this number.
    EXPECT_EQ(config.GetButtons().size(), 19u);
    // The record's own entry is rewritten along with the table, so the prefixed form is what the
    // next explorer reads. A location that already has its prefix isn't given a second one, as the
    // "db::\nVideo" case shows.
    EXPECT_EQ(record.userButtons["IDC_USER_BUTTON_00003"].location, "fs::/home/clips/");
    const ExplorerUserButtonEntry& user = config.GetButtons().at("IDC_USER_BUTTON_00003");
    EXPECT_EQ(user.toolbar, "IDC_TOOLBAR_EFFECTS");
    EXPECT_EQ(user.id, 7001);
    // A fixed button carries only a caption and a location in the table. Its tool bar stays empty
    // and its id -1, where a user button brings both from the record.
    const ExplorerUserButtonEntry& title = config.GetButtons().at("IDC_TITLE");
    EXPECT_EQ(title.caption, "Titolo");
    EXPECT_EQ(title.toolbar, "");
    EXPECT_EQ(title.id, -1);
    EXPECT_EQ(config.GetButtons().at("IDC_RECORDS").caption, "Registrazioni");
}

// The pointer on a button hands the help tip and the status line the
// button's folder.
TEST_F(RecorderButtonTable, AButtonUnderThePointerHandsItsFolderToTheHelpTipAndStatusLine)
{
    KeptServiceTables kept;
    const SaveSampleBaseInfo saved = SaveSampleBase;
    strcpy(SaveSampleBase.TitleDirectory, "/titles/");
    config.FillButtonTable();
    // Static storage lets the two lambdas below write to the vectors without capturing anything.
    static std::vector<std::string> topics, texts;
    GetMainFrameServices().ShowHelpTip = [](int, const char* topic, const char*, POINT) { topics.push_back(topic); };
    GetMainFrameServices().SetStatusText = [](const char* text) { texts.push_back(text); };
    // The handler is called directly, as no tool bar exists in this test. Comparing the whole
    // vectors afterwards also proves that one hover sends one help topic and one status text, not
    // several.
    config.zqtbToolTipNeeded(CZQ_Sender{}, 0, "IDC_TITLE");
    SaveSampleBase = saved;
    EXPECT_EQ(topics, std::vector<std::string>{"help_title"});
    EXPECT_EQ(texts, std::vector<std::string>{StringTableText(32829)});
}

TEST(RecorderButtonHover, TheStatusTextIsTheLocationWithoutItsPrefix)
{
    struct Case {
        const char* location;
        const char* text;
    };
    // Only a leading kind prefix is cut. "fs::/videos/" becomes "/videos/", "/plain/" has no
    // prefix and passes whole, a bare "db::" leaves nothing, and the newline that separates
    // database levels stays in "\nAlbum".
    for (const Case& c : {Case{"fs::/videos/", "/videos/"}, Case{"db::", ""}, Case{"", ""}, Case{"/plain/", "/plain/"},
                          Case{"oa::\nAlbum", "\nAlbum"}})
        EXPECT_EQ(RecorderButtonHoverText(c.location), c.text) << c.location;
}

TEST(RecorderDatabaseViews, UpStopsAtTheGroupingsOfEachMode)
{
    // Each view is a full location: the prefix, the mode and the grouping, parted by newlines. The
    // text is compared literally, so the Italian names and the order of the list are both fixed by
    // these checks.
    const auto& views = RecorderTopDatabaseViews();
    ASSERT_EQ(views.size(), 11u);
    EXPECT_EQ(views.front(), "db::\nFoto\nAnno di creazione");
    EXPECT_EQ(views[4], "db::\nVideo\nCategorie");
    EXPECT_EQ(views.back(), "db::\nMusica\nCartella musica");
    // Without a list the location cannot be read: up is blocked.
    CExplorerConfigRaduDER config;
    // From here on the explorer has no window and no list. Each call must still answer: an empty
    // location, no history to walk in either direction, and zero from the navigation calls.
    EXPECT_TRUE(config.IsAtTopDatabaseView());
    EXPECT_EQ(config.GetCurrentLocation(), "");
    EXPECT_FALSE(config.CanGoBack());
    EXPECT_FALSE(config.CanGoForward());
    EXPECT_EQ(config.NavigateRight(true), 0);
    EXPECT_EQ(config.NavigateLeft(false), 0);
    // Key navigation needs a list to act on, so switching it on without one leaves it off.
    config.SetKeyNavigation(true);
    EXPECT_FALSE(config.IsKeyNavigation());
}

TEST(RecorderDetailColumns, TheNameTakesWhatTheOtherColumnsLeave)
{
    // The five widths add up to the first argument: 0 + 103 + 49 + 140 + 208 = 500. A rounding
    // that lost or gained a pixel would break the sum.
    EXPECT_EQ(RecorderDetailColumnWidths(500, 300), "0,103,49,140,208");
    EXPECT_EQ(RecorderDetailColumnWidths(0, 0), "0,200,50,100,200");
    // A zero second argument is enough to get the fixed default widths, even when the first is
    // usable; nothing is scaled from 500 here.
    EXPECT_EQ(RecorderDetailColumnWidths(500, 0), "0,200,50,100,200");
}

TEST(RecorderExplorerLooks, ThumbnailsAndImageLists)
{
    CExplorerConfigRaduDER config;
    SIZE large{}, small{};
    // The flag picks the large size when true and the small one when false, and the icon list ids
    // below follow the same flag. The icon list test further down draws on a surface of the large
    // size, 152 by 114.
    EXPECT_TRUE(config.GetThumbnailSize(&large, true));
    EXPECT_TRUE(config.GetThumbnailSize(&small, false));
    EXPECT_EQ(large.cx, 152);
    EXPECT_EQ(large.cy, 114);
    EXPECT_EQ(small.cx, 70);
    EXPECT_EQ(small.cy, 70);
    EXPECT_EQ(config.GetIconImageListId(true), 7102u);
    EXPECT_EQ(config.GetIconImageListId(false), 7103u);
    EXPECT_TRUE(config.ShowFewDatabaseEntriesHint());
    EXPECT_EQ(config.GetViewState(), &ExplorerViewStates()[0]);
}

TEST(RecorderExplorerSkin, TheSkinSetsTheColumnAndTheIcons)
{
    RegisterSkinnedControlClasses();
    struct Case {
        const char* settings;
        int distance;
        RECT margins;
        SIZE expansion;
    };
    // The first row gives the defaults. The third shows how short values are read: "7 8" is split
    // at the space as well as at commas, and the values left out become 0, not the defaults, so
    // the margins are 7,8,0,0 and not 7,8,0,5. In the same way "6" gives an expansion of 6,0.
    const Case cases[] = {
        {"", 5, {0, 5, 0, 5}, {0, 0}},
        {"browseControlsDistance=9\ntoolbarMargins=1,2,3,4\niconExpansion=10,4\n", 9, {1, 2, 3, 4}, {10, 4}},
        {"toolbarMargins=7 8\niconExpansion=6\n", 5, {7, 8, 0, 0}, {6, 0}},
    };
    for (const Case& c : cases) {
        // Each case writes its skin into a new folder, so no setting of an earlier case can leak
        // into the next.
        tev::test::TempDir temp;
        // The trailing slash matters: file names are appended directly to this string, and
        // SetLayoutFile takes it as the folder.
        const std::string folder = temp.Path().string() + "/";
        // Two files are needed: the window's own file names the face and the template file, while
        // the settings under test stand in the template's [initialization] section.
        std::ofstream(folder + "Window.ini") << "[dialog]\nname=Window\ntemplate=Face\nposition=0,0,200,100\n"
                                                "controlTemplateFile=Template.ini\ndialogIniFlags=ZQBDD_FLAG_NONE\n";
        std::ofstream(folder + "Template.ini") << "[initialization]\n"
                                               << c.settings << "\n[Face]\ncontrolClass=CZQ_BeautyDialog\n";
        HWND parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                     nullptr, nullptr, nullptr, nullptr);
        {
            CExplorerConfigRaduDER config;
            // The layout file must be named before the window is created, because the skin's
            // settings are taken over during creation.
            config.SetLayoutFile(folder.c_str(), "Window.ini");
            ASSERT_TRUE(config.CreateMainWindow(CWnd::FromHandle(parent), kRecorderExplorerWindowId, true))
                << c.settings;
            EXPECT_EQ(config.GetBrowseControlsDistance(), c.distance) << c.settings;
            const RECT& margins = config.GetToolbarMargins();
            // RECT has no comparison operator, so the four sides are compared one by one.
            EXPECT_TRUE(margins.left == c.margins.left && margins.top == c.margins.top &&
                        margins.right == c.margins.right && margins.bottom == c.margins.bottom)
                << c.settings;
            EXPECT_EQ(config.GetIconExpansion().cx, c.expansion.cx) << c.settings;
            EXPECT_EQ(config.GetIconExpansion().cy, c.expansion.cy) << c.settings;
        }
        // The explorer's block has ended by now, so its destructor ran while the parent window
        // still existed.
        DestroyWindow(parent);
    }
}

TEST(RecorderMediaBrowserMaker, ThePaneMakesTheRecordersBrowsers)
{
    // The maker is one setting for the whole program. It is cleared first so that the null result
    // doesn't depend on which tests ran before, and cleared again at the end so that later tests
    // don't inherit the pane's maker.
    SetRecorderMediaBrowserMaker(nullptr);
    EXPECT_EQ(MakeRecorderMediaBrowser(nullptr), nullptr);
    InstallRecorderExplorer();
    const std::unique_ptr<IRecorderMediaBrowser> browser = MakeRecorderMediaBrowser(nullptr);
    // The cast shows that the browser behind the interface is the pane's own class; a non-null
    // pointer alone would accept any maker's product.
    EXPECT_NE(dynamic_cast<CExplorerConfigRaduDER*>(browser.get()), nullptr);
    SetRecorderMediaBrowserMaker(nullptr);
}

} // namespace

namespace {

// The recorder's own skin, as the program ships it.
class RecorderExplorerWindow : public ::testing::Test {
protected:
    // The control classes are registered before any window of the skin is made. The record is
    // bound before the tests call Create, since Create takes the start button, the start folder
    // and the tool-bar arrangement from it.
    void SetUp() override
    {
        RegisterSkinnedControlClasses();
        // The lists show the files the import modules take, as in the program.
        ASSERT_NE(CreateImportController(), nullptr);
        // The parent is a visible window of real size because the tests click in it, move the
        // focus and ask which controls are visible.
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 420, nullptr,
                                nullptr, nullptr, nullptr);
        config.BindViewState(&record);
    }
    void TearDown() override
    {
        // The parent goes while config is still alive, and its child windows go with it. An
        // explorer opened by Create on the fixture's config therefore outlives its windows, unlike
        // those the tests open in an inner block.
        DestroyWindow(parent);
        DestroyImportController();
    }
    HWND parent = nullptr;
    ExplorerViewState record;
    CExplorerConfigRaduDER config;
};

// A click on a folder button opens its folder and keeps the button pressed;
// a second click leaves the list where the user went since, a press of the
// program's opens the folder again.
TEST_F(RecorderExplorerWindow, AFolderButtonOpensItsFolder)
{
    tev::test::TempDir music, elsewhere;
    std::ofstream(music / "brano.wav") << "x";
    std::ofstream(elsewhere / "altro.wav") << "x";
    const std::string kept = GetMyAudioDirectory();
    // The folder is set only around Create. The button keeps the folder it was given then, so the
    // setting can be restored at once and the later clicks still open the music folder.
    SetMyAudioDirectory(music.Path().string().c_str());
    ASSERT_TRUE(config.Create(CWnd::FromHandle(parent)));
    SetMyAudioDirectory(kept.c_str());
    CZQ_ToolBar* import = config.GetToolBar(kRecorderImportToolBar);
    ASSERT_NE(import, nullptr);
    auto* button = dynamic_cast<CZQ_UniButton*>(import->FindControlByName("IDC_BUTTON_OWN_MUSIC"));
    ASSERT_TRUE(button && button->GetSafeHwnd());
    PumpWindowMessages();
    // The button's rectangle is read anew for each click, in screen coordinates, and the click
    // goes to its middle. Pumping afterwards lets the press and the listing it starts run to their
    // end before anything is checked.
    const auto click = [&] {
        RECT r{};
        button->GetWindowRect(&r);
        tev::test::ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        PumpWindowMessages();
    };
    CZQExplorerZqtlcFileList* list = config.GetActiveExplorerFileList();
    ASSERT_NE(list, nullptr);
    const auto shows = [&](const tev::test::TempDir& folder, const char* name) {
        return list->FindItemByPath((folder / name).c_str()) != nullptr;
    };
    click();
    EXPECT_TRUE(shows(music, "brano.wav"));
    EXPECT_EQ(button->GetCheck(), 1);

    // OpenLocation accepts a plain path without "fs::". The list moves away but the button stays
    // pressed, which is the state the second click needs.
    config.OpenLocation(elsewhere.Path().string() + "/");
    PumpWindowMessages();
    ASSERT_TRUE(shows(elsewhere, "altro.wav"));
    click();
    EXPECT_TRUE(shows(elsewhere, "altro.wav")) << "the pressed button again changes nothing";
    // kSyntheticPressId marks a press made by the program. Unlike the user's click just before, it
    // opens the folder although the button is already down.
    config.OnToolbarButtonPressed("IDC_BUTTON_OWN_MUSIC", kSyntheticPressId);
    PumpWindowMessages();
    EXPECT_TRUE(shows(music, "brano.wav"));
    config.OnToolbarButtonPressed("IDC_NOTHING", kSyntheticPressId);
    EXPECT_TRUE(shows(music, "brano.wav")) << "a name no tool bar holds does nothing";
}

// The icon lists are the remote-control module's strips at the recorder's
// sizes, read while the module lends its resources; the program's own are
// current again afterwards.
TEST_F(RecorderExplorerWindow, TheIconListsAreTheRemoteControlModulesStrips)
{
    ASSERT_TRUE(config.Create(CWnd::FromHandle(parent)));
    // Create switches the resource handle for a while to load the strips. If it weren't put back,
    // later resource lookups would go to the wrong module.
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
    const CZQExplorerImageListManager& images = config.GetImageLists();
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 152, 114);
    HGDIOBJ old = SelectObject(memory, target);
    // Icon 29 is a page with a green band in its lower half.
    const struct {
        // Each point lies on the middle column of its list's icon size and below half its height:
        // 76 of 152 and 90 of 114 for the large list, 35 of 70 and 55 of 70 for the small one.
        // Both therefore fall into the green band.
        int list, x, y;
    } cases[] = {{0, 76, 90}, {1, 35, 55}};
    for (const auto& c : cases) {
        ASSERT_NE(images.List(c.list), nullptr) << c.list;
        EXPECT_EQ(images.List(c.list)->StaticCount(), 50) << c.list;
        RECT all{0, 0, 152, 114};
        // The surface is blackened before each drawing, so green left by the first list can't make
        // the second one pass.
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        images.List(c.list)->DrawIndex(CDC::FromHandle(memory), 0, 0, 29);
        EXPECT_EQ(GetPixel(memory, c.x, c.y), RGB(40, 160, 70)) << c.list;
    }
    // The bitmap has to leave the memory context before it is deleted, since GDI doesn't delete
    // one that is still selected.
    SelectObject(memory, old);
    DeleteObject(target);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    FreeRemoteControlResources();
}

// The record's button is pressed again on its own tool bar; a folder gone
// starts on the projects' button; a button neither bar holds leaves the
// list at the record's folder on the import tool bar.
TEST(RecorderExplorerStart, TheRecordsButtonAndFolderComeBack)
{
    RegisterSkinnedControlClasses();
    ASSERT_NE(CreateImportController(), nullptr);
    tev::test::TempDir music, last;
    std::ofstream(music / "brano.wav") << "x";
    std::ofstream(last / "ultimo.wav") << "x";
    const std::string kept = GetMyAudioDirectory();
    SetMyAudioDirectory(music.Path().string().c_str());
    const std::string lastFolder = "fs::" + last.Path().string();
    // The first two fields go into the record; the others are what must come of them. A null shown
    // means that the list's content isn't checked for that case.
    struct Start {
        const char* button;
        std::string folder;
        const char* pressed;
        int toolBar;
        const tev::test::TempDir* shown;
        const char* file;
    } starts[] = {
        {"IDC_BUTTON_OWN_MUSIC", lastFolder, "IDC_BUTTON_OWN_MUSIC", kRecorderImportToolBar, &music, "brano.wav"},
        {"IDC_TITLE", lastFolder, "IDC_TITLE", kRecorderEffectsToolBar, nullptr, nullptr},
        {"IDC_NOTHING", lastFolder + "/", "IDC_NOTHING", kRecorderImportToolBar, &last, "ultimo.wav"},
        {"IDC_BUTTON_OWN_MUSIC", "", "IDC_BUTTON_MYOWN", kRecorderImportToolBar, nullptr, nullptr},
        {"IDC_BUTTON_OWN_MUSIC", lastFolder + "/gone", "IDC_BUTTON_MYOWN", kRecorderImportToolBar, nullptr, nullptr},
    };
    // The first case shows that the button wins over the stored folder: the list holds the music
    // file, not the one in the last folder. The folder still has to exist, though: with an empty
    // or vanished one the same button gives way to IDC_BUTTON_MYOWN.
    for (const Start& start : starts) {
        SCOPED_TRACE(std::string(start.button) + " in '" + start.folder + "'");
        HWND parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 420,
                                     nullptr, nullptr, nullptr, nullptr);
        {
            // A fresh record for each start, declared before the explorer so that it outlives it;
            // whatever one explorer stores on leaving can't steer the next case.
            ExplorerViewState record;
            record.lastActiveTab = start.button;
            record.lastActiveDirectory = start.folder;
            CExplorerConfigRaduDER config;
            config.BindViewState(&record);
            ASSERT_TRUE(config.Create(CWnd::FromHandle(parent)));
            PumpWindowMessages();
            EXPECT_EQ(config.GetActiveButton(), start.pressed);
            EXPECT_EQ(config.GetCurrentToolBar(), config.GetToolBar(start.toolBar));
            // IDC_NOTHING is kept as the active name although no tool bar holds it. The lookup
            // then gives null and there is no pressed state to check.
            if (CZQ_ToolBar* bar = config.GetButtonToolBar(start.pressed)) {
                EXPECT_EQ(dynamic_cast<CZQ_UniButton*>(bar->FindControlByName(start.pressed))->GetCheck(), 1);
            }
            CZQExplorerZqtlcFileList* list = config.GetActiveExplorerFileList();
            ASSERT_NE(list, nullptr);
            if (start.shown) {
                EXPECT_NE(list->FindItemByPath((*start.shown / start.file).c_str()), nullptr);
            }
        }
        DestroyWindow(parent);
    }
    // The audio folder is restored only after the loop, because every start builds its button
    // table anew and reads the setting again.
    SetMyAudioDirectory(kept.c_str());
    DestroyImportController();
}

// Browsing gives the list the keyboard, so that the remote's keys reach it.
TEST_F(RecorderExplorerWindow, BrowsingGivesTheListTheKeyboard)
{
    tev::test::TempDir folder;
    std::ofstream(folder / "brano.wav") << "x";
    ASSERT_TRUE(config.Create(CWnd::FromHandle(parent)));
    CZQExplorerZqtlcFileList* list = config.GetActiveExplorerFileList();
    ASSERT_TRUE(list && list->GetView() && list->GetView()->GetControl());
    ::SetFocus(parent);
    // The focus must really be elsewhere beforehand; otherwise the last check would pass without
    // BrowseTo doing anything.
    ASSERT_NE(::GetFocus(), list->GetView()->GetControl()->GetSafeHwnd());
    config.BrowseTo(("fs::" + folder.Path().string() + "/").c_str(), list);
    PumpWindowMessages();
    EXPECT_NE(list->FindItemByPath((folder / "brano.wav").c_str()), nullptr);
    EXPECT_EQ(::GetFocus(), list->GetView()->GetControl()->GetSafeHwnd());
}

TEST_F(RecorderExplorerWindow, TheDirectorySwitchShowsTheTreeInPlaceOfTheToolBars)
{
    ASSERT_TRUE(config.Create(CWnd::FromHandle(parent)));
    CZQ_ToolBar* import = config.GetToolBar(kRecorderImportToolBar);
    CZQ_ToolBar* effects = config.GetToolBar(kRecorderEffectsToolBar);
    ASSERT_NE(import, nullptr);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(config.GetCurrentToolBar(), import);
    // The lookup goes by name over both tool bars, so it finds IDC_TITLE on the effects bar while
    // the import bar is the current one. A name on neither gives null.
    EXPECT_EQ(config.GetButtonToolBar("IDC_TITLE"), effects);
    EXPECT_EQ(config.GetButtonToolBar("IDC_BUTTON_DATABASE"), import);
    EXPECT_EQ(config.GetButtonToolBar("IDC_NOTHING"), nullptr);
    EXPECT_NE(config.GetActiveExplorerFileList(), nullptr);
    PumpWindowMessages();
    SaveWindowScreenshot(parent, "recorder_explorer");
    // The tool bars share their place: the current one alone shows.
    EXPECT_TRUE(import->IsWindowVisible());
    EXPECT_FALSE(effects->IsWindowVisible());

    ASSERT_TRUE(config.ShowTabToolBar(kRecorderEffectsToolBar));
    EXPECT_TRUE(effects->IsWindowVisible());
    EXPECT_FALSE(import->IsWindowVisible());

    auto* toggle = dynamic_cast<CZQ_UniButton*>(config.GetMainWindow()->GetControlWindow("IDC_BTN_EXPDIRECTORIES"));
    ASSERT_NE(toggle, nullptr);
    // OnDirectoriesButton acts on the state of the toggle and doesn't flip it itself, so the check
    // is set before each call: 1 for the tree, 0 for the tool bars.
    toggle->SetCheck(1, false);
    config.OnDirectoriesButton();
    EXPECT_TRUE(config.IsDirectoryListShown());
    EXPECT_FALSE(effects->IsWindowVisible());
    EXPECT_FALSE(import->IsWindowVisible());
    CZQExplorerZqtlcFileList* tree = config.GetFileList("IDC_ZQTLC1");
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->GetView()->GetControl()->IsWindowVisible());
    toggle->SetCheck(0, false);
    config.OnDirectoriesButton();
    // Leaving the tree brings back the tool bar that was current before it, here the effects bar,
    // and not the import bar the explorer started with.
    EXPECT_TRUE(effects->IsWindowVisible());
    EXPECT_FALSE(tree->GetView()->GetControl()->IsWindowVisible());
}

TEST_F(RecorderExplorerWindow, LeavingStoresBothToolBarsOrders)
{
    {
        // A separate explorer in its own block is used because the orders are stored when it goes.
        // The fixture's config never gets a window in this test.
        CExplorerConfigRaduDER shown;
        shown.BindViewState(&record);
        ASSERT_TRUE(shown.Create(CWnd::FromHandle(parent)));
    }
    // The import bar's order is kept under align and the effects bar's under secondalign, with a
    // three-digit position in the key. Position 000 holds the topmost button.
    EXPECT_EQ(record.align["align000"], "IDC_BUTTON_DATABASE");
    EXPECT_EQ(record.secondalign["secondalign000"], "IDC_TITLE");
    // Without a window nothing of the tool bars is stored.
    ExplorerViewState untouched;
    // The marker would be overwritten, or joined by further entries, if an explorer without tool
    // bars stored an order on leaving. That would wipe the user's arrangement whenever no window
    // had been made.
    untouched.align["align000"] = "kept";
    {
        CExplorerConfigRaduDER never;
        never.BindViewState(&untouched);
    }
    EXPECT_EQ(untouched.align.size(), 1u);
    EXPECT_EQ(untouched.align["align000"], "kept");
    EXPECT_TRUE(untouched.secondalign.empty());
}

namespace {

// The sheet place of a tool-bar button: left, top and height.
struct SheetPlace {
    LONG left, top, height;
    LONG bottom() const { return top + height; }
};
// A missing bar, button or window gives -1 in all three fields, a height no real button has.
// Places are measured on the bar's sheet, so they don't depend on where the window stands on the
// screen.
SheetPlace PlaceOf(CZQ_ToolBar* bar, const char* name)
{
    CWnd* button = bar ? bar->FindControlByName(name) : nullptr;
    RECT r{};
    if (!button || !button->GetSafeHwnd())
        return {-1, -1, -1};
    button->GetWindowRect(&r);
    bar->GetSheet()->ScreenToClient(&r);
    return {r.left, r.top, r.bottom - r.top};
}

} // namespace

// User buttons join the column below the last button, trade places with any
// button beside them, a fixed one too, and leave the column closed up; the
// ones left come back with the next explorer, where the user put them.
TEST_F(RecorderExplorerWindow, UserButtonsAreAddedMovedPastAFixedButtonRemovedAndKept)
{
    tev::test::TempDir one, two;
    const std::string oneFolder = "fs::" + one.Path().string() + "/", twoFolder = "fs::" + two.Path().string() + "/";
    {
        CExplorerConfigRaduDER shown;
        shown.BindViewState(&record);
        ASSERT_TRUE(shown.Create(CWnd::FromHandle(parent)));
        CZQ_ToolBar* import = shown.GetToolBar(kRecorderImportToolBar);
        ASSERT_EQ(shown.GetCurrentToolBar(), import);
        // The two lowest fixed buttons serve as the yardstick: 2 pixels lie between them, while a
        // user button is added with a gap of 6. The different gaps let the checks below tell which
        // one moved with a button.
        const SheetPlace drives = PlaceOf(import, "IDC_BUTTON_DRIVES"),
                         album = PlaceOf(import, "IDC_BUTTON_ONLINE_ALBUM");
        ASSERT_GT(drives.height, 1);
        ASSERT_EQ(drives.top, album.bottom() + 2);

        EXPECT_TRUE(shown.AddUserButton("IDC_USER_BUTTON_00001", {"Uno", oneFolder, "IDC_TOOLBAR_IMPORT"}));
        EXPECT_TRUE(shown.AddUserButton("IDC_USER_BUTTON_00002", {"Due", twoFolder, "IDC_TOOLBAR_IMPORT"}));
        // A tool bar name that fits neither bar is refused, and so is a name already in use.
        // Neither attempt may leave an entry behind, which the count of the record's user buttons
        // confirms later.
        EXPECT_FALSE(shown.AddUserButton("IDC_USER_BUTTON_00003", {"Tre", twoFolder, "IDC_TOOLBAR_NONE"}));
        EXPECT_FALSE(shown.AddUserButton("IDC_USER_BUTTON_00001", {"Uno", oneFolder, "IDC_TOOLBAR_IMPORT"}))
            << "a name the tool bar holds";
        SheetPlace first = PlaceOf(import, "IDC_USER_BUTTON_00001");
        const SheetPlace second = PlaceOf(import, "IDC_USER_BUTTON_00002");
        EXPECT_EQ(first.left, drives.left);
        EXPECT_EQ(first.top, drives.bottom() + 6);
        EXPECT_EQ(first.height, drives.height);
        EXPECT_EQ(second.top, first.bottom() + 6);
        EXPECT_EQ(shown.GetButtonFolder("IDC_USER_BUTTON_00002"), twoFolder);

        // Up past the drives' button: the two trade places in the column.
        EXPECT_TRUE(shown.MoveUserButton("IDC_USER_BUTTON_00001", true));
        // In a swap the gaps stay with the places. With the album ending at 100 and buttons 20
        // high, drives was at 102 and Uno at 128; now Uno is at 102 and drives at 128, and Due
        // stays at 154.
        first = PlaceOf(import, "IDC_USER_BUTTON_00001");
        EXPECT_EQ(first.top, album.bottom() + 2);
        EXPECT_EQ(PlaceOf(import, "IDC_BUTTON_DRIVES").top, first.bottom() + 6);
        EXPECT_EQ(PlaceOf(import, "IDC_USER_BUTTON_00002").top, PlaceOf(import, "IDC_BUTTON_DRIVES").bottom() + 6);
        EXPECT_FALSE(shown.MoveUserButton("IDC_USER_BUTTON_00002", false)) << "the last one";
        EXPECT_FALSE(shown.MoveUserButton("IDC_BUTTON_DATABASE", true)) << "the topmost one";
        EXPECT_FALSE(shown.MoveUserButton("IDC_USER_BUTTON_00009", true)) << "no such button";

        shown.RemoveUserButton("IDC_BUTTON_DRIVES");
        EXPECT_NE(import->FindControlByName("IDC_BUTTON_DRIVES"), nullptr) << "a fixed button stays";
        shown.RemoveUserButton("IDC_USER_BUTTON_00001");
        EXPECT_EQ(import->FindControlByName("IDC_USER_BUTTON_00001"), nullptr);
        EXPECT_TRUE(shown.GetButtonFolder("IDC_USER_BUTTON_00001").empty());
        // On removal the gap goes with the button that moves up. In the same numbers Uno leaves
        // 102, and drives comes to 106, keeping its 6 pixels below the album, not to the 102 it
        // had at first. Due follows at 132.
        EXPECT_EQ(PlaceOf(import, "IDC_BUTTON_DRIVES").top, album.bottom() + 6) << "the column closes up";
        EXPECT_EQ(PlaceOf(import, "IDC_USER_BUTTON_00002").top, PlaceOf(import, "IDC_BUTTON_DRIVES").bottom() + 6);

        // The first button removed: the next one starts the column, keeping
        // the 2-pixel gap it had below the removed one.
        ASSERT_TRUE(shown.ShowTabToolBar(kRecorderEffectsToolBar));
        CZQ_ToolBar* effects = shown.GetToolBar(kRecorderEffectsToolBar);
        const SheetPlace title = PlaceOf(effects, "IDC_TITLE");
        EXPECT_TRUE(shown.AddUserButton("IDC_USER_BUTTON_00004", {"Quattro", oneFolder, "IDC_TOOLBAR_EFFECTS"}));
        // The move returns false once the button is topmost, and that ends the loop.
        while (shown.MoveUserButton("IDC_USER_BUTTON_00004", true)) {}
        EXPECT_EQ(PlaceOf(effects, "IDC_USER_BUTTON_00004").top, title.top);
        shown.RemoveUserButton("IDC_USER_BUTTON_00004");
        EXPECT_EQ(PlaceOf(effects, "IDC_TITLE").top, title.top + 2);
        EXPECT_EQ(PlaceOf(effects, "IDC_BUTTON_TRANSITION").top, PlaceOf(effects, "IDC_TITLE").bottom() + 2);
    }
    // The record is written when the explorer goes. Only Due is left: Uno and Quattro were removed
    // and Tre was never taken.
    ASSERT_EQ(record.userButtons.size(), 1u);
    EXPECT_EQ(record.userButtons.begin()->second.location, twoFolder);
    EXPECT_EQ(record.userButtons.begin()->second.toolbar, "IDC_TOOLBAR_IMPORT");

    CExplorerConfigRaduDER next;
    next.BindViewState(&record);
    ASSERT_TRUE(next.Create(CWnd::FromHandle(parent)));
    CZQ_ToolBar* import = next.GetToolBar(kRecorderImportToolBar);
    // The name is read back from the record, not assumed, since the checks need only the button
    // that is left and not a particular number.
    const std::string name = record.userButtons.begin()->first;
    EXPECT_EQ(PlaceOf(import, name.c_str()).top, PlaceOf(import, "IDC_BUTTON_DRIVES").bottom() + 6);
    EXPECT_EQ(next.GetButtonFolder(name), twoFolder);

    // The button menu's road: a link to the list's folder, up, then deleted.
    next.OpenLocation(one.Path().string() + "/");
    PumpWindowMessages();
    ASSERT_TRUE(next.AddLinkButton("", ""));
    std::string link;
    // The program picks the new link's name itself, so it is searched for: the first of the
    // numbers 0 to 9 that the bar holds and that isn't the button already known.
    for (int i = 0; i < 10 && link.empty(); ++i)
        if (const std::string candidate = "IDC_USER_BUTTON_0000" + std::to_string(i);
            candidate != name && import->FindControlByName(candidate.c_str()))
            link = candidate;
    ASSERT_FALSE(link.empty());
    EXPECT_EQ(PlaceOf(import, link.c_str()).top, PlaceOf(import, name.c_str()).bottom() + 6);
    constexpr UINT kLinkUp = 34232, kLinkDown = 34233, kDeleteLink = 33414;
    (void)next.ExecuteButtonMenuCommand(kLinkUp, link);
    EXPECT_EQ(PlaceOf(import, name.c_str()).top, PlaceOf(import, link.c_str()).bottom() + 6);
    (void)next.ExecuteButtonMenuCommand(kLinkDown, link);
    EXPECT_EQ(PlaceOf(import, link.c_str()).top, PlaceOf(import, name.c_str()).bottom() + 6) << "and down again";
    // The result tells whether the command is known, not whether it did anything: 35111 gives 1
    // without effect, while 35112 gives 0.
    EXPECT_EQ(next.ExecuteButtonMenuCommand(35111, link), 1) << "the extra button's command, known and idle";
    EXPECT_EQ(next.ExecuteButtonMenuCommand(35112, link), 0);
    EXPECT_EQ(next.ExecuteButtonMenuCommand(kDeleteLink, link), 1);
    EXPECT_EQ(import->FindControlByName(link.c_str()), nullptr);
}

// At start the tool bars take the arrangement the record keeps.
TEST_F(RecorderExplorerWindow, TheStoredToolBarArrangementComesBackAtStart)
{
    // This entry carries layout fields after the button's name, so it moves the button:
    // IDC_BUTTON_FRAMES must come to the top where IDC_TITLE stands. The import bar's entry below
    // is a bare name and must change nothing.
    record.secondalign["secondalign000"] = "IDC_BUTTON_FRAMES,0,ZQGUI_LEFT,ZQGUI_TOP,0,0,0,0,0,0,0";
    record.align["align000"] = "IDC_BUTTON_DATABASE";
    ASSERT_TRUE(config.Create(CWnd::FromHandle(parent)));
    CZQ_ToolBar* effects = config.GetToolBar(kRecorderEffectsToolBar);
    CZQ_ToolBar* import = config.GetToolBar(kRecorderImportToolBar);
    RECT client{};
    // The effects bar isn't the one shown at start, so the test lays it out itself, at its present
    // client size, before measuring.
    effects->GetClientRect(&client);
    (void)effects->ApplyLayout(client.right, client.bottom);
    EXPECT_EQ(PlaceOf(effects, "IDC_BUTTON_FRAMES").top, PlaceOf(effects, "IDC_TITLE").top);
    // Names alone leave the tool bar's own column.
    EXPECT_EQ(PlaceOf(import, "IDC_BUTTON_DRIVES").top, PlaceOf(import, "IDC_BUTTON_ONLINE_ALBUM").bottom() + 2);
}

// The recorder plays the current entry's kind from the folder it was chosen in:
// pictures made by ffmpeg beside a sound and a folder.
TEST_F(RecorderExplorerWindow, ThePlayListHoldsTheFilesOfTheCurrentEntrysKindInListOrder)
{
    tev::test::TempDir folder;
    // ffmpeg must be installed for this test. Each run's exit code is asserted, so a missing file
    // shows up here and not as a wrong play list later.
    for (const char* name : {"a.png", "b.png", "d.png"})
        ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=32x24",
                                         "-frames:v", "1", folder / name})
                      .exitCode,
                  0);
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "sine=frequency=440:duration=0.2", folder / "c.wav"})
                  .exitCode,
              0);
    std::filesystem::create_directory(folder.Path() / "e");
    ASSERT_TRUE(config.Create(CWnd::FromHandle(parent)));
    config.OpenLocation(folder.Path().string() + "/");
    PumpWindowMessages();
    CZQExplorerZqtlcFileList* list = config.GetActiveExplorerFileList();
    ASSERT_NE(list, nullptr);
    std::vector<std::string> files;
    int index = -1, kind = 0;
    CZQ_ZQTLCViewItem* first = list->FindItemByPath((folder / "a.png").c_str());
    ASSERT_NE(first, nullptr);
    (void)list->SelectItem(first, true, false);
    // SelectFile replaces the earlier selection of a.png; the selected path must be d.png alone.
    config.SelectFile(folder / "d.png");
    EXPECT_EQ(config.GetSelectedPath(), folder / "d.png");
    ASSERT_TRUE(config.BuildPlayList(&files, &index, &kind));
    EXPECT_EQ(kind, 31);
    EXPECT_EQ(files, (std::vector<std::string>{folder / "a.png", folder / "b.png", folder / "d.png"}));
    // The index counts from zero within the filtered list, not within the folder: c.wav and the
    // folder e are left out, so d.png is number 2 after a.png and b.png.
    EXPECT_EQ(index, 2);
    // Building the list must not move the user's selection.
    EXPECT_EQ(config.GetSelectedPath(), folder / "d.png");

    // The sound alone is of its kind; the viewer steps back to a picture through SelectFile.
    (void)list->SelectItem(list->FindItemByPath((folder / "c.wav").c_str()), true, false);
    ASSERT_TRUE(config.BuildPlayList(&files, &index, &kind));
    EXPECT_EQ(kind, 29);
    // The same vector still held the three pictures, so this also shows that BuildPlayList
    // replaces its content and doesn't append.
    EXPECT_EQ(files, (std::vector<std::string>{folder / "c.wav"}));
    config.SelectFile(folder / "b.png");
    EXPECT_EQ(config.GetSelectedPath(), folder / "b.png");

    // A folder is no file to play.
    (void)list->SelectItem(list->FindItemByPath((folder / "e").c_str()), true, false);
    // Only the return value counts here; what the three outputs hold after a refusal isn't
    // checked, so callers should look at the result first.
    EXPECT_FALSE(config.BuildPlayList(&files, &index, &kind));
}

} // namespace
