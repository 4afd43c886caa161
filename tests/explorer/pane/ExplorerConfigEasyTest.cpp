// What the common explorer configuration writes into its record: the user
// buttons of every tool bar in creation order, the active button and folder
// as the user left them, the tool bar's order, and what it keeps when the
// configuration goes.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "AsNobody.h"
#include "DialogScripts.h"
#include "KeptServiceTables.h"
#include "PlainWindowClass.h"
#include "TestSupport.h"

#include "audio/RequesterServices.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "explorer/library/ViewHandler.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/composite/ToolBar.h"
#include "gui/core/LayoutManager.h"
#include "gui/core/Timers.h"
#include "model/ExplorerServices.h"
#include "music/CDTarniskInfo.h"
#include "listeners/TransportServices.h"
#include "listeners/MusicServices.h"
#include "platform/user/Input.h"
#include "platform/mmio/FileSystem.h"
#include "shell/OnlineServices.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Opens the state that a running explorer fills from its windows, so tests can set it directly and
// look at what gets stored.
class StoringConfig : public CExplorerConfigEasy {
public:
    using CExplorerConfigEasy::m_activeButton;
    using CExplorerConfigEasy::m_buttons;
    using CExplorerConfigEasy::m_currentFolder;
    using CExplorerConfigEasy::m_treeShown;
    // Null means the explorer has no tool bar; StoreViewState then leaves the stored order as it
    // is.
    CZQ_ToolBar* toolBar = nullptr;

protected:
    CZQ_ToolBar* GetPaneToolBar() override { return toolBar; }
};

struct Button {
    std::string name, toolbar;
    int id;
};

// Stored name -> caption (the caption is the button's name as made).
std::map<std::string, std::string> StoredButtons(const std::vector<Button>& buttons)
{
    // The record is declared before the configuration because a bound configuration writes into it
    // once more when it is destroyed.
    ExplorerViewState record;
    // A leftover under a number the new buttons do not get. It must be gone afterwards, as a full
    // store replaces the old buttons.
    record.userButtons["IDC_USER_BUTTON_00042"] = {"old", "fs::/old/", "", -1};
    StoringConfig config;
    config.BindViewState(&record);
    // The caption repeats the name, so the result shows which button ended up under which new
    // number.
    for (const Button& b : buttons)
        config.m_buttons[b.name] = {b.name, "fs::/" + b.name + "/", b.toolbar, b.id};
    // True stores the user buttons too; with false they stay as the record has them.
    config.StoreViewState(true);
    std::map<std::string, std::string> stored;
    for (const auto& [name, entry] : record.userButtons)
        stored[name] = entry.caption;
    return stored;
}

// Names are handed out afresh on storing, counting down from 00100. Tool bars follow in the order
// of their names, and within one the button with the highest id, which was created first, comes
// first.
TEST(ExplorerConfigEasy, EveryUserButtonIsStoredByToolBarInCreationOrderFrom100Down)
{
    const char* const import = "IDC_TOOLBAR_IMPORT";
    const char* const titles = "IDC_TOOLBAR_TITLES";
    struct Case {
        const char* what;
        std::vector<Button> buttons;
        std::map<std::string, std::string> stored;
    };
    // Ids fall from 6666 as buttons are created; a gap such as 6666, 6663 leaves none in the
    // numbering, which gives 00100 and 00099. Buttons with id -1 come last, the higher name before
    // the lower: 00003 is stored as 00099, 00001 as 00098.
    const std::vector<Case> cases{
        {"none", {}, {}},
        {"three in a row, named out of their order",
         {{"IDC_USER_BUTTON_00003", import, 6666},
          {"IDC_USER_BUTTON_00001", import, 6665},
          {"IDC_USER_BUTTON_00002", import, 6664}},
         {{"IDC_USER_BUTTON_00100", "IDC_USER_BUTTON_00003"},
          {"IDC_USER_BUTTON_00099", "IDC_USER_BUTTON_00001"},
          {"IDC_USER_BUTTON_00098", "IDC_USER_BUTTON_00002"}}},
        {"after a gap in the ids",
         {{"IDC_USER_BUTTON_00001", import, 6666}, {"IDC_USER_BUTTON_00002", import, 6663}},
         {{"IDC_USER_BUTTON_00100", "IDC_USER_BUTTON_00001"}, {"IDC_USER_BUTTON_00099", "IDC_USER_BUTTON_00002"}}},
        {"two tool bars, each numbered from 6666",
         {{"IDC_USER_BUTTON_00001", titles, 6666},
          {"IDC_USER_BUTTON_00002", import, 6666},
          {"IDC_USER_BUTTON_00003", import, 6665}},
         {{"IDC_USER_BUTTON_00100", "IDC_USER_BUTTON_00002"},
          {"IDC_USER_BUTTON_00099", "IDC_USER_BUTTON_00003"},
          {"IDC_USER_BUTTON_00098", "IDC_USER_BUTTON_00001"}}},
        {"without ids, after the others; folder buttons are no user buttons",
         {{"IDC_USER_BUTTON_00001", import, -1},
          {"IDC_USER_BUTTON_00002", import, 6666},
          {"IDC_USER_BUTTON_00003", import, -1},
          {"IDC_BUTTON_MYOWN", import, 6665}},
         {{"IDC_USER_BUTTON_00100", "IDC_USER_BUTTON_00002"},
          {"IDC_USER_BUTTON_00099", "IDC_USER_BUTTON_00003"},
          {"IDC_USER_BUTTON_00098", "IDC_USER_BUTTON_00001"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredButtons(c.buttons), c.stored) << c.what;
}

// The button is remembered only while it still describes the folder on show. MYOWN with its own
// folder is stored, but MYOWN after the user has browsed to /elsewhere/ is stored as an empty
// name.
TEST(ExplorerConfigEasy, TheActiveButtonAndFolderAreStoredAsTheUserLeftThem)
{
    struct Case {
        const char* active;
        const char* folder;
        const char* tab;
        const char* directory;
    };
    // IDC_BUTTON_DRIVES has no folder in m_buttons to disagree with, so it is kept wherever the
    // user is. IDC_BUTTON_NONE is stored as an empty name, and an empty folder overwrites the old
    // one.
    const Case cases[] = {
        {"IDC_BUTTON_MYOWN", "fs::/projects/", "IDC_BUTTON_MYOWN", "fs::/projects/"},
        {"IDC_BUTTON_MYOWN", "fs::/elsewhere/", "", "fs::/elsewhere/"},
        {"IDC_BUTTON_DRIVES", "fs::/elsewhere/", "IDC_BUTTON_DRIVES", "fs::/elsewhere/"},
        {"IDC_BUTTON_NONE", "", "", ""},
        // An album folder may be gone at the next start: the old one stays.
        {"IDC_BUTTON_MYOWN", "oa::\nHolidays\n", "", "fs::/before/"},
    };
    for (const Case& c : cases) {
        ExplorerViewState record;
        // Old values in the record tell a field that was written empty from one that was left
        // alone.
        record.lastActiveTab = "IDC_BUTTON_OLD";
        record.lastActiveDirectory = "fs::/before/";
        record.userButtons["IDC_USER_BUTTON_00100"] = {"kept", "fs::/kept/", "", -1};
        StoringConfig config;
        config.BindViewState(&record);
        // Binding alone marks the record as in use, before anything is stored.
        EXPECT_TRUE(record.inUse);
        config.m_buttons["IDC_BUTTON_MYOWN"] = {"Projects", "fs::/projects/", "IDC_TOOLBAR_IMPORT", 1};
        config.m_activeButton = c.active;
        config.m_currentFolder = c.folder;
        config.m_treeShown = true;
        config.StoreViewState(false);
        EXPECT_EQ(record.lastActiveTab, c.tab) << c.active << " " << c.folder;
        EXPECT_EQ(record.lastActiveDirectory, c.directory) << c.folder;
        EXPECT_TRUE(record.lastViewTree);
        EXPECT_EQ(record.userButtons.size(), 1u) << "the buttons are stored only in full";
    }
}

TEST(ExplorerConfigEasy, EachContentFolderKeepsTheLookItsListHasNow)
{
    // SaveSampleBase is shared by the whole program, so it is copied here and put back at the end.
    const SaveSampleBaseInfo saved = SaveSampleBase;
    // Set without a trailing slash. The view is registered under the normalised path, and storing
    // has to arrive at the same key from this spelling.
    strcpy(SaveSampleBase.AFXDirectory, "/content/Audio FX");
    // An empty setting means there is no such folder, so the view recorded for styles must not be
    // overwritten.
    SaveSampleBase.StyleDirectory[0] = '\0';
    ExplorerViewState record;
    record.directoryViews["View for Styles Directory"] = 1;
    StoringConfig config;
    config.BindViewState(&record);
    config.GetViewHandler()->SetViewForPath(NormalisedExplorerPath("/content/Audio FX"), 2);
    config.StoreViewState(false);
    EXPECT_EQ(record.directoryViews.at("View for AFX Directory"), 2);
    EXPECT_EQ(record.directoryViews.at("View for Styles Directory"), 1) << "a kind without a folder stays";
    SaveSampleBase = saved;
}

TEST(ExplorerConfigEasy, TheToolBarsNamedItemsAreNumberedInTheirOrder)
{
    CZQ_ToolBar toolBar;
    // The middle item has no name. It is skipped without using up a number, so B becomes align001,
    // not align002.
    for (const char* name : {"IDC_BUTTON_A", "", "IDC_BUTTON_B"}) {
        tagsZQBDDControlDesc item;
        item.name = name;
        toolBar.AddControlDesc(&item);
    }
    ExplorerViewState record;
    // The entry of a button that no longer exists stays through the first two stores and goes with
    // the third, which replaces the whole map.
    record.align = {{"align007", "IDC_BUTTON_GONE"}};
    record.lastScrollPos = 9;
    StoringConfig config;
    config.BindViewState(&record);
    config.StoreViewState(false);
    EXPECT_EQ(record.align.size(), 1u) << "without a tool bar the order stays";
    // From here on there is an order to store, so only the switched-off store can hold it back in
    // the next step.
    config.toolBar = &toolBar;
    // Returns the setting it replaces, which is handed back below to restore it.
    const bool store = config.EnableViewStateStore(false);
    config.StoreViewState(false);
    EXPECT_EQ(record.align.size(), 1u) << "the order is kept while the store is off";
    config.EnableViewStateStore(store);
    config.StoreViewState(false);
    EXPECT_EQ(record.align,
              (std::map<std::string, std::string>{{"align000", "IDC_BUTTON_A"}, {"align001", "IDC_BUTTON_B"}}));
    EXPECT_EQ(record.lastScrollPos, 0) << "a tool bar without a scroll bar is at its start";
}

TEST(ExplorerConfigEasy, TheRecordsButtonsComeBackAndAreStoredAgainWhenItGoes)
{
    ExplorerViewState record;
    // Restored buttons have id -1 until a tool bar shows them.
    record.userButtons["IDC_USER_BUTTON_00100"] = {"Holidays", "db::\nYear\n2009", "IDC_TOOLBAR_IMPORT", -1};
    record.userButtons["IDC_USER_BUTTON_00099"] = {"Disc", "vb::\nTitle 1", "IDC_TOOLBAR_IMPORT", -1};
    {
        // The block ends the configuration's life before the checks, because its destruction is
        // what stores the state here.
        StoringConfig config;
        config.BindViewState(&record);
        // Binding the record does not bring the buttons back; this call does.
        EXPECT_TRUE(config.RestoreUserButtons());
        EXPECT_EQ(config.GetUserButtonCount(), 2);
        EXPECT_EQ(config.GetButtonFolder("IDC_USER_BUTTON_00100"), "db::\nYear\n2009");
        // An unknown button yields an empty string, not an error.
        EXPECT_EQ(config.GetButtonFolder("IDC_BUTTON_NONE"), "");
        config.m_currentFolder = "fs::/last/";
    }
    EXPECT_EQ(record.lastActiveDirectory, "fs::/last/");
    // No tool bar ever showed these buttons, yet they are written back. Names run downwards again,
    // so 00100 stays 00100 and repeated sessions do not swap the two.
    ASSERT_EQ(record.userButtons.size(), 2u) << "buttons no variant showed are not lost";
    EXPECT_EQ(record.userButtons["IDC_USER_BUTTON_00100"].caption, "Holidays") << "in the order they had";
    EXPECT_EQ(record.userButtons["IDC_USER_BUTTON_00099"].caption, "Disc");
}

TEST(ExplorerConfigEasy, ALocationExistsWhileTheExplorerCanShowIt)
{
    tev::test::TempDir temp;
    const std::string here = "fs::" + temp.Path().string() + "/";
    // Only fs:: and vi:: locations are looked up on disk. The db::, oa::, cl:: and vb:: ones count
    // as existing unseen, even "vb::\n/gone/". A bare path fails although its folder exists,
    // because the prefix is missing.
    const std::pair<std::string, bool> cases[] = {
        {here, true},
        {here + "gone/", false},
        {"db::\nYear\n", true},
        {"oa::\nAlbum\n", true},
        {"cl::Layout\\", true},
        {"vb::\n/gone/", true},
        {"vi::/gone.iso", false},
        {temp.Path().string(), false}, // no kind prefix
        {"", false},
    };
    for (const auto& [location, exists] : cases)
        EXPECT_EQ(ExplorerPathExists(location.c_str()), exists) << location;
    EXPECT_FALSE(ExplorerPathExists(nullptr));

    // Another user reads the open folder, not the locked one.
    namespace fs = std::filesystem;
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    // The other user has to pass through the temporary folder to reach either of the two inside,
    // so it must be open as well.
    fs::permissions(temp.Path(), open);
    fs::create_directories(temp.Path() / "open");
    fs::create_directories(temp.Path() / "locked");
    fs::permissions(temp.Path() / "open", open);
    fs::permissions(temp.Path() / "locked", fs::perms::owner_all);
    // Each mistake has its own bit: 1 if the open folder is not seen, 2 if the locked one is. The
    // expected 0 means both answers are right, and 3 would mean both are wrong.
    EXPECT_EQ(tev::test::RunAsNobody([&] {
                  return (ExplorerPathExists((here + "open/").c_str()) ? 0 : 1) +
                         (ExplorerPathExists((here + "locked/").c_str()) ? 2 : 0);
              }),
              0);
}

TEST(ExplorerConfigEasy, ThePathBoxKeepsOnlyTheLocationsThatExistWhenItOpens)
{
    // The layout's controls are created by window class, so the classes must be registered before
    // CreateMainWindow.
    RegisterSkinnedControlClasses();
    tev::test::TempDir temp;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, tev::test::PlainWindowClass(), "", WS_POPUP, CRect(0, 0, 700, 460), nullptr, 0));
    StoringConfig config;
    config.SetLayoutFile((tev::test::SourceDir() + "/resources/skin/zqgui.4.0/explorer/").c_str(),
                         "CExplorerV3MainWin.ini");
    ASSERT_TRUE(config.CreateMainWindow(&parent, 900, true));
    // Null if the layout has no such control or it is no combo box; hence the check before the
    // boxes are used.
    const auto box = [&](const char* name) {
        return dynamic_cast<CZQ_ComboBox*>(config.GetMainWindow()->GetControlWindow(name));
    };
    CZQ_ComboBox* pathBox = box("IDC_CBB_EXPPATH");
    CZQ_ComboBox* drives = box("IDC_CBB_EXPDRIVE");
    ASSERT_TRUE(pathBox && drives);
    const std::string here = "fs::" + temp.Path().string() + "/";
    // Of the five, only the temporary folder and the database path remain after opening: two
    // folders and the disc image do not exist.
    for (const std::string& location :
         {here + "gone/", here, std::string("vi::/disc.iso"), std::string("db::\nYear\n"), here + "gone too/"})
        pathBox->AddString(location.c_str());
    // A missing location in another box shows that pruning is bound to the path box and not to any
    // box that opens.
    drives->AddString((here + "gone/").c_str());
    const auto texts = [](CComboBox* of) {
        std::vector<std::string> kept;
        for (int i = 0; i < of->GetCount(); ++i) {
            CString text;
            of->GetLBText(i, text);
            kept.emplace_back(text.GetString());
        }
        return kept;
    };
    // The handler takes the box that opened from the sender, so the event can be played without a
    // real drop-down.
    config.OnDropDown(CZQ_Sender(drives, 0));
    EXPECT_EQ(texts(pathBox).size(), 5u) << "another box opening leaves the path box alone";
    EXPECT_EQ(texts(drives).size(), 1u) << "and is not pruned";
    config.OnDropDown(CZQ_Sender(pathBox, 0));
    EXPECT_EQ(texts(pathBox), (std::vector<std::string>{here, "db::\nYear\n"}));
    // Items that read otherwise are judged by the location their data names.
    pathBox->ResetContent();
    // An item's data is its index in this list. "Year" points to 0, which is accepted, and "gone"
    // to 1, a missing folder, so only "Year" stays.
    const std::vector<std::string> locations{"db::\nYear\n", here + "gone/"};
    // AddString returns where the item landed, and that index, not the order of the calls, says
    // which item gets the data.
    pathBox->SetItemData(pathBox->AddString("Year"), 0);
    pathBox->SetItemData(pathBox->AddString("gone"), 1);
    PruneMissingLocations(pathBox, locations);
    EXPECT_EQ(texts(pathBox), (std::vector<std::string>{"Year"}));
    // A null box with no locations must simply do nothing.
    PruneMissingLocations(nullptr, {});
    parent.DestroyWindow();
}

// Every fixed button a layout may carry, in a row, and the up button.
std::string WriteFixedButtonsLayout(const std::filesystem::path& folder)
{
    // The layout names its template file relative to its own folder, so the path is worked out
    // from there.
    const std::filesystem::path templates = tev::test::SourceDir() + "/resources/skin/zqgui.4.0/templates.ini";
    std::ostringstream layout;
    layout << "[dialog]\nname=FixedButtons\ntemplate=Dialog.Debug\nposition=0,0,640,120\ncontrolTemplateFile="
           << std::filesystem::relative(templates, folder).string() << "\ndialogIniFlags=ZQBDD_FLAG_NONE\n";
    int left = 4;
    for (const char* name : {"IDC_BTN_EXPINTERNET", "IDC_BTN_EXPONLINE", "IDC_BTN_EXPADD", "IDC_BTN_EXPTUTORIAL",
                             "IDC_BTN_EMBEDDED_BROWSER", "IDC_BTN_LORQUEN", "IDC_BTN_EXPBROWSEUP"}) {
        // Each button's text is its left edge: 4, 92, 180, 268, 356, 444 and 532. A caption that
        // still reads as one of these numbers was not replaced by the program.
        layout << "[" << name << "]\ncreate=create\ntype=CZQ_UniButton\ntemplate=Button.Debug\ntext=" << left
               << "\nposition=" << left << ",4," << left + 80 << ",30\nstyle=WS_CHILD|WS_VISIBLE\n";
        // 80 wide with a gap of 8, so the seventh button ends at 612, inside the 640 of the
        // dialog, and can be clicked.
        left += 88;
    }
    std::filesystem::create_directories(folder);
    tev::test::WriteFileText(folder / "FixedButtons.ini", layout.str());
    return folder.string() + "/";
}

// The service functions below are lambdas without captures, so they reach their shared record
// through this function.
std::vector<std::string>& FixedButtonCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

TEST(ExplorerConfigEasy, TheFixedButtonsClickedStartTheirServicesAndCommands)
{
    KeptServiceTables kept;
    RegisterSkinnedControlClasses();
    tev::test::TempDir temp;
    std::vector<std::string>& calls = FixedButtonCalls();
    // The record outlives a test, so a repeated run would otherwise begin with old calls.
    calls.clear();
    GetOnlineServices().ShowOnlineContentService = [](int mode) {
        FixedButtonCalls().push_back("content service " + std::to_string(mode));
    };
    GetOnlineServices().OpenContentServiceBrowser = [] { FixedButtonCalls().push_back("browser"); };
    GetExplorerServices().ExecuteExplorerCommand = [](int command) {
        FixedButtonCalls().push_back("explorer " + std::to_string(command));
        return 0;
    };
    // Other messages posted to the main frame are ignored, so that only commands appear in the
    // record.
    GetMainFrameServices().PostToMainFrame = [](uint32_t message, uintptr_t wParam, intptr_t) {
        if (message == WM_COMMAND)
            FixedButtonCalls().push_back("command " + std::to_string(wParam));
    };
    CWnd parent;
    // Visible, unlike the parent in the path box test, because the buttons are clicked at their
    // place on the screen.
    ASSERT_TRUE(parent.CreateEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 140),
                                nullptr, 0));
    StoringConfig config;
    config.SetLayoutFile(WriteFixedButtonsLayout(temp.Path() / "explorer").c_str(), "FixedButtons.ini");
    ASSERT_TRUE(config.CreateMainWindow(&parent, 900, true));
    // Clicks at the button's centre in screen coordinates, so the click takes the path of real
    // input and does not call a handler directly.
    const auto click = [&](const char* name) {
        CWnd* button = config.GetMainWindow()->GetControlWindow(name);
        ASSERT_TRUE(button) << name;
        RECT r{};
        button->GetWindowRect(&r);
        tev::test::ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    // The buttons read as the program names them; without a text of the
    // program's the layout's own stays.
    std::vector<std::string> captions;
    // Read before any click, so the captions are those that creating the window gave.
    for (const char* name : {"IDC_BTN_EXPINTERNET", "IDC_BTN_EXPONLINE", "IDC_BTN_EXPADD", "IDC_BTN_EXPTUTORIAL",
                             "IDC_BTN_EMBEDDED_BROWSER", "IDC_BTN_LORQUEN", "IDC_BTN_EXPBROWSEUP"}) {
        CString caption;
        config.GetMainWindow()->GetControlWindow(name)->GetWindowText(caption);
        captions.emplace_back(caption.GetString());
    }
    // Add, tutorial and up keep their layout texts 180, 268 and 532; the other four were renamed
    // by the program.
    EXPECT_EQ(captions, (std::vector<std::string>{"Internet film", "Media Online", "180", "268", "Importazione web",
                                                  "Gestione...", "532"}));
    for (const char* name : {"IDC_BTN_EXPINTERNET", "IDC_BTN_EXPONLINE", "IDC_BTN_EXPADD", "IDC_BTN_EXPTUTORIAL",
                             "IDC_BTN_EMBEDDED_BROWSER", "IDC_BTN_LORQUEN", "IDC_BTN_EXPBROWSEUP"})
        click(name);
    // Seven clicks leave six records, in the order of the clicks. The second, fourth and sixth
    // buttons go to the main frame as commands, the third to the explorer, and the first and fifth
    // to the online services.
    EXPECT_EQ(calls, (std::vector<std::string>{"content service 0", "command 34408", "explorer 20", "command 33338",
                                               "browser", "command 34634"}))
        << "the up button is none of them";
    parent.DestroyWindow();
}

// The program's folders of a test, below /c/, and nothing else set.
class ExplorerFolderTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Emptied first so that no folder set by an earlier test can match a path.
        SaveSampleBase = SaveSampleBaseInfo{};
        // The video effects folder lies inside the audio one, so a path in it meets two rules. The
        // tests use this to show which rule wins.
        strcpy(SaveSampleBase.AFXDirectory, "/c/FX/Audio");
        strcpy(SaveSampleBase.IFXDirectory, "/c/FX/Audio/Video/");
        strcpy(SaveSampleBase.SlideDirectory, "/c/Slides/");
        strcpy(SaveSampleBase.DownloadDirectory, "/c/Downloads/");
        strcpy(SaveSampleBase.StyleDirectory, "/c/Styles/");
        shown.clear();
        GetMainFrameServices().SetStatusText = [](const char* text) { shown.push_back(text); };
    }
    void TearDown() override
    {
        // The function is taken out again because later tests must not write into this fixture's
        // list.
        GetMainFrameServices().SetStatusText = nullptr;
        SaveSampleBase = saved;
    }
    // Initialised when the fixture is constructed, which is before SetUp overwrites the settings.
    const SaveSampleBaseInfo saved = SaveSampleBase;
    // The status line's texts.
    static inline std::vector<std::string> shown;
};

TEST_F(ExplorerFolderTexts, TheStatusLineDescribesTheLastFolderThePathLiesIn)
{
    // 10 characters and ten times 16 make 170, well above the limit of 70, so this path has to be
    // cut.
    std::string far = "/elsewhere";
    for (int i = 0; i < 10; ++i)
        far += "/folder number " + std::to_string(i);
    struct Case {
        std::string path;
        int index;
        std::string text;
    };
    // The last match wins: a path below audio/video gets the video text. Letter case does not
    // matter. An index of 0 or 2 adds the shortcut number, one higher than the index, while -1 and
    // 10 add none. For the downloads folder -1 also ends the text at its line break.
    const std::vector<Case> cases{
        {"/c/fx/audio/rain", -1, "Passa alla cartella effetti audio"},
        {"/c/fx/audio/video/blur", 10, "Passa alla cartella effetti video"},
        {"/C/SLIDES/", 2, "Effetti transizione video (Ctrl+Alt+B) (Scorciatoia 3)"},
        {"/c/Downloads/", -1, "Passa alla directory nella quale possono essere salvati"},
        {"/c/Downloads/", 0,
         "Passa alla directory nella quale possono essere salvati\n Media scaricati (Scorciatoia 1)"},
        {"oa::\nHolidays\n", -1, "Da qui si ha accesso diretto a ORVEX Album Online"},
        // Outside them (the folders without a setting hold no path), the path cut short.
        {"/home/user/", -1, "/home/user"},
        {far, -1, ShortenPathForDisplay(far.c_str(), 70, false)},
    };
    StoringConfig config;
    for (const Case& c : cases) {
        shown.clear();
        config.ShowFolderStatusText(c.path, c.index);
        EXPECT_EQ(shown, std::vector<std::string>{c.text}) << c.path << " " << c.index;
    }
    // The case above compares with this same function, so its own result is checked here: within
    // the limit and with dots for the part left out.
    const std::string shortened = ShortenPathForDisplay(far.c_str(), 70, false);
    EXPECT_LE(shortened.size(), 70u);
    EXPECT_NE(shortened.find("..."), std::string::npos);
}

TEST_F(ExplorerFolderTexts, AFolderHasTheHelpTopicOfTheFirstRuleItMeets)
{
    struct Case {
        const char* path;
        const char* location;
        const char* topic;
        UINT text;
    };
    // Here the first match wins, so a path in the video effects folder gets the audio topic. The
    // location counts only when the path itself meets no rule: downloads beats an album, but
    // /c/other/ takes the topic of the database or album.
    const Case cases[] = {
        {"/c/fx/audio/video/", "", "help_afx", 32786}, // the audio effects come first
        {"/c/slides/standard/", "", "help_slide", 2058},
        {"/c/downloads/", "oa::\nAlbum\n", "help_Downloads", 6504},
        {"db::\nYear\n", "", "help_Database", 6505},
        {"/c/other/", "db::\nYear\n", "help_Database", 6505},
        {"/c/other/", "oa::\nAlbum\n", "help_OnlineAlbum", 7289},
        {"/c/styles/wedding/", "", "help_styles", 3942},
        {"/x/c/styles/", "", nullptr, 0}, // styles match from the start only
    };
    for (const Case& c : cases) {
        const ExplorerHelpTip tip = ExplorerFolderHelpTip(c.path, c.location);
        EXPECT_STREQ(tip.topic, c.topic) << c.path;
        EXPECT_EQ(tip.text, c.text) << c.path;
    }
    // The documents folder itself has its own topic, a folder inside it the
    // export topic. A fresh home has no documents folder until one is made.
    char documents[MAX_PATH] = {};
    // The create flag makes the folder if it is absent; without it a fresh home could return an
    // empty path.
    GetSpecialWindowsFolder(documents, FOLDER_MY_DOCUMENTS | FOLDER_CREATE);
    ASSERT_TRUE(documents[0]);
    EXPECT_STREQ(ExplorerFolderHelpTip(documents, "").topic, "help_mydocuments");
    // The slash is needed to build a path below the folder; otherwise "letters" would extend the
    // folder's own name.
    const ExplorerHelpTip inside = ExplorerFolderHelpTip(WithTrailingSlash(documents) + "letters/", "");
    EXPECT_STREQ(inside.topic, "help_myav");
    EXPECT_EQ(inside.text, 2048u);
}

TEST(ExplorerConfigEasy, TheProgramGivesThreeButtonsTheirFolders)
{
    // Kinds without a folder button give a null name, which EXPECT_STREQ accepts as equal to a
    // null expectation.
    const std::pair<int, const char*> kinds[] = {
        {1, "IDC_RECORDS"}, {2, "IDC_BUTTON_MYOWN"}, {15, "IDC_BUTTON_TAKES"}, {13, nullptr}, {0, nullptr}};
    for (const auto& [kind, name] : kinds)
        EXPECT_STREQ(CExplorerConfigEasy::ButtonNameOfKind(kind), name) << kind;
}

TEST(ExplorerConfigEasy, SettingUpTheContentLeavesTheLastListThatIsNoTreeActive)
{
    StoringConfig config;
    CZQExplorerZqtlcFileList files(&config), tree(&config);
    tree.SetViewMode(TreeMode);
    config.AddFileList("IDC_ZQTLC1", &files);
    config.AddFileList("IDC_ZQTLC2", &tree);
    // The tree is made active first, so that setting up the content has to change the choice and
    // cannot pass by leaving it alone.
    config.SetActiveFileList(&tree);
    config.InitExplorerContent();
    EXPECT_EQ(config.GetActiveExplorerFileList(), &files);
}

TEST(ExplorerConfigEasy, PicturesAreThumbnailSizedLargeAndIconSizedSmall)
{
    StoringConfig config;
    SIZE size{};
    EXPECT_TRUE(config.GetThumbnailSize(&size, true));
    // Both sides are packed into one number: 48 x 36 gives 48 * 100 + 36 = 4836, and 16 x 16 gives
    // 1616.
    EXPECT_EQ(size.cx * 100 + size.cy, 4836);
    EXPECT_TRUE(config.GetListItemSize(&size, false));
    EXPECT_EQ(size.cx * 100 + size.cy, 1616);
}

TEST(ExplorerConfigEasy, AListGainingTheFocusBecomesActiveUnlessItIsTheTree)
{
    StoringConfig config;
    CZQExplorerZqtlcFileList files(&config), tree(&config), other(&config);
    tree.SetViewMode(TreeMode);
    other.SetViewMode(DetailsMode);
    // The lists need only distinct names here, and their addresses provide them.
    for (auto* list : {&files, &tree, &other})
        config.AddFileList(std::to_string(reinterpret_cast<uintptr_t>(list)), list);
    // True means that the active list changed. The tree, the list already active and null all
    // return false and leave the active list as it was.
    EXPECT_TRUE(config.OnListActivated(&files));
    EXPECT_FALSE(config.OnListActivated(&tree));
    EXPECT_EQ(config.GetActiveExplorerFileList(), &files);
    EXPECT_FALSE(config.OnListActivated(&files)) << "active already";
    EXPECT_TRUE(config.OnListActivated(&other));
    EXPECT_EQ(config.GetActiveExplorerFileList(), &other);
    EXPECT_FALSE(config.OnListActivated(nullptr));
}

// The recorder's look: larger images stretched to the item's height.
class StretchingConfig : public CExplorerConfigEasy {
public:
    // The flag selects the stretched drawing; the sizes below then give only the proportion of the
    // picture.
    StretchingConfig() { m_stateFlags |= kStretchedImages; }
    bool GetThumbnailSize(SIZE* size, bool large) override
    {
        *size = large ? SIZE{152, 114} : SIZE{70, 70};
        return true;
    }
};

// Draws one entry per case onto black and checks two results against each other: the rectangle
// handed back and the pixels that really changed.
TEST(ExplorerConfigEasy, ImagesAreDrawnInTheItemOrStretchedToItsHeight)
{
    tev::test::TempDir temp;
    // The entry refers to a real file, so an icon can be found for it.
    std::ofstream(temp / "clip.avi") << "x";
    WIN32_FIND_DATA data{};
    std::strcpy(data.cFileName, "clip.avi");
    struct Case {
        bool stretched;
        int mode;
        RECT item, drawn;
    };
    // In the details row the 16 x 16 icon is centred in the height of 20: (20 - 16) / 2 = 2, so it
    // spans 7 to 23. Only the width of the stretched pictures depends on the proportion, as their
    // height is the item's.
    const Case cases[] = {
        {true, IconsMode, {10, 5, 200, 25}, {10, 5, 36, 25}},    // 152 / 114 x 20, cut to 26
        {true, ListMode, {10, 5, 200, 35}, {10, 5, 40, 35}},     // 70 / 70 x 30
        {false, IconsMode, {10, 5, 200, 95}, {10, 5, 200, 95}},  // centred, the item stays
        {false, DetailsMode, {10, 5, 200, 25}, {10, 7, 26, 23}}, // the middle of the row
    };
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bits = CreateCompatibleBitmap(screen, 300, 200);
    HGDIOBJ old = SelectObject(memory, bits);
    for (const Case& c : cases) {
        StretchingConfig stretching;
        StoringConfig plain;
        // Both objects exist for each case and the reference picks one. The cast gives the two
        // sibling types a common base, and nothing is copied.
        CExplorerConfigEasy& config = c.stretched ? static_cast<CExplorerConfigEasy&>(stretching) : plain;
        CZQExplorerZqtlcFileList list(&config);
        list.SetViewMode(c.mode);
        CZQExplorerZqtlcFileEntry item(&config, &list);
        auto* entry = new CZQExplorerFileEntry;
        entry->Set((temp.Path().string() + "/").c_str(), data, File);
        item.SetEntry(entry);
        // A copy, because DrawFileEntryImage narrows the rectangle it is given to the area it
        // draws in.
        RECT rect = c.item;
        const RECT all{0, 0, 300, 200};
        // Cleared for each case, so a pixel that is not black was drawn by this one.
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EXPECT_TRUE(config.DrawFileEntryImage(&item, CDC::FromHandle(memory), &rect, 0));
        // The video icon lies within the drawing rectangle, filling its height.
        int top = 200, bottom = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if (GetPixel(memory, x, y) != RGB(0, 0, 0)) {
                    EXPECT_TRUE(x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom)
                        << x << "," << y << " " << c.stretched << " " << c.mode;
                    top = std::min(top, y);
                    // One past the last drawn row, so bottom - top is the height. If nothing was
                    // drawn, bottom stays -1 below top at 200 and the next check fails.
                    bottom = std::max(bottom, y + 1);
                }
        EXPECT_GT(bottom, top) << "drawn " << c.stretched << " " << c.mode;
        if (c.stretched) {
            // The icon may have empty rows at its edges, so three quarters are enough: 15 rows for
            // a height of 20, 22 for a height of 30.
            EXPECT_GE(bottom - top, (c.item.bottom - c.item.top) * 3 / 4) << c.mode;
        }
        // RECT has no comparison of its own, so the edges are compared as vectors, which also
        // prints them on a mismatch.
        EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}),
                  std::vector<LONG>({c.drawn.left, c.drawn.top, c.drawn.right, c.drawn.bottom}))
            << c.stretched << " " << c.mode;
    }
    // The old bitmap goes back in before the new one is deleted, as a bitmap still selected into a
    // context cannot be deleted.
    SelectObject(memory, old);
    DeleteObject(bits);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// A variant that is a loop collection is seen as one, the others are not.
class LoopCollectionConfig : public CExplorerConfigEasy, public CCDTarniskInfo {};

TEST(ExplorerConfigEasy, OnlyAVariantThatIsALoopCollectionIsSeenAsOne)
{
    CExplorerConfigEasy plain;
    EXPECT_EQ(plain.AsLoopCollectionInterface(), nullptr);
    LoopCollectionConfig loops;
    // Asked through the base class, so the answer must come from the object's real type and not
    // from the type of the variable.
    CExplorerConfigEasy& config = loops;
    // The interface is a second base, whose address may differ from the object's own. The cast
    // gives the pointer that the call has to return.
    EXPECT_EQ(config.AsLoopCollectionInterface(), static_cast<CTarniskInfoInterface*>(&loops));
}

// A pass started as a variant would start one.
class PassingConfig : public CExplorerConfigEasy {
public:
    using CExplorerConfigEasy::m_thumbLoading;
    using CExplorerConfigEasy::m_thumbQueue;
    using CExplorerConfigEasy::m_thumbTimerId;
};

TEST(ExplorerConfigEasy, AThumbnailPassMakesOneLargeImageATickUntilItsEntriesAreDone)
{
    // A timer object is made only if none exists yet. It is declared first, so it outlives the
    // configuration that uses it.
    std::unique_ptr<CZQTimerObject> timers{CZQTimerObject::GetInstance() ? nullptr : new CZQTimerObject};
    tev::test::TempDir temp;
    PassingConfig config;
    CZQExplorerZqtlcFileList list(&config);
    std::vector<std::unique_ptr<CZQExplorerZqtlcFileEntry>> items;
    for (const char* name : {"a.avi", "b.wav", "c.avi", "d.wav"}) {
        std::ofstream(temp / name) << "x";
        WIN32_FIND_DATA data{};
        std::strcpy(data.cFileName, name);
        auto* entry = new CZQExplorerFileEntry;
        entry->Set((temp.Path().string() + "/").c_str(), data, File);
        items.push_back(std::make_unique<CZQExplorerZqtlcFileEntry>(&config, &list));
        items.back()->SetEntry(entry);
        // The queue holds plain pointers while `items` owns the objects, so an entry destroyed
        // during the pass has to leave the queue.
        config.m_thumbQueue.push_back(items.back().get());
    }
    // An entry's small image is its kind's icon; an item without an entry has none.
    EXPECT_EQ(config.LoadEntryImage(items[0].get(), false), 30);
    // Belongs to the list but has no entry, the case in which no picture index can be given.
    CZQExplorerZqtlcFileEntry bare(&config, &list);
    EXPECT_EQ(config.LoadEntryImage(&bare, false), -1);
    // The progress display follows the pass.
    static std::string progress;
    // The string is static so that the lambdas can use it without a capture, and it is therefore
    // emptied for each run.
    progress.clear();
    GetRequesterServices().ProgressSetPos = [](int64_t position, int64_t, int64_t) {
        progress += std::to_string(position);
        return 0;
    };
    GetRequesterServices().ProgressClose = [] { progress += "."; };
    // With an interval of a minute no real tick is expected during the test; the ticks are played
    // by calling OnTimerElapsed.
    config.m_thumbTimerId = CZQTimerObject::GetInstance()->AddTimer(60000, &config);
    // Kept apart because the pass sets its own id to -1 when it ends, and the old id is still
    // needed to check that the timer is gone.
    const int timer = config.m_thumbTimerId;
    config.m_thumbLoading = true;
    // One mark per item, x only if the item is flagged and the image list also holds a picture
    // under its full path. A destroyed item shows as a dot.
    const auto made = [&] {
        std::string marks;
        for (const auto& item : items)
            marks += item && (item->m_marks & EXPLORER_LARGE_IMAGE_MADE) &&
                             config.GetImageLists().GetImageIndex(0, item->GetEntry()->GetFullPath().GetString()) != -1
                         ? 'x'
                         : '.';
        return marks;
    };
    config.OnTimerElapsed(UINT(timer) + 1, 0);
    EXPECT_EQ(made(), "....") << "another timer's tick";
    config.OnTimerElapsed(UINT(timer), 0);
    EXPECT_EQ(made(), "x...");
    // An entry that goes before the pass reaches it is left out.
    items[1].reset();
    // The entry that went costs no tick: this one goes straight on to c.avi, so four queued items
    // need three ticks.
    config.OnTimerElapsed(UINT(timer), 0);
    EXPECT_EQ(made(), "x.x.");
    EXPECT_TRUE(config.m_thumbLoading);
    // The pass ends in the same tick that makes the last picture, not in an empty one after it.
    config.OnTimerElapsed(UINT(timer), 0);
    EXPECT_EQ(made(), "x.xx");
    EXPECT_FALSE(config.m_thumbLoading) << "done with its last entry";
    EXPECT_TRUE(config.m_thumbQueue.empty());
    EXPECT_EQ(config.m_thumbTimerId, -1);
    EXPECT_FALSE(CZQTimerObject::GetInstance()->RemoveTimer(UINT(timer))) << "its timer is gone";
    // One position per picture made, then the close. The destroyed entry is not counted, so there
    // is no 4.
    EXPECT_EQ(progress, "123.");
    GetRequesterServices().ProgressSetPos = nullptr;
    GetRequesterServices().ProgressClose = nullptr;
}

} // namespace

namespace {

// The documents folder as the desktop's user folders name it; an entry
// pointing at the home folder names none.
class DocumentsFolder {
public:
    // Writes a user folders file of its own and points XDG_CONFIG_HOME at it for the object's
    // lifetime, so the user's real setting is neither read nor changed.
    DocumentsFolder(const std::filesystem::path& config, const std::string& value)
    {
        std::filesystem::create_directories(config);
        tev::test::WriteFileText(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + value + "\"\n");
        // Copied at once, since the text getenv returns may no longer hold after setenv.
        if (const char* was = std::getenv("XDG_CONFIG_HOME"))
            previous = was;
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    ~DocumentsFolder()
    {
        // An earlier value that was set but empty is removed as well, because both cases are
        // remembered as an empty string.
        if (previous.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    }

private:
    std::string previous;
};

// The plain explorer window with its drive, path and options boxes.
class ExplorerBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSkinnedControlClasses();
        ASSERT_TRUE(parent.CreateEx(0, tev::test::PlainWindowClass(), "", WS_POPUP, CRect(0, 0, 700, 460), nullptr, 0));
        // The drive map is shared by the process, so it is cleared before the test's drives are
        // added and again in TearDown.
        SetDriveMap("");
        for (const char* name : {"stick", "archive", "disc", "net"})
            std::filesystem::create_directories(temp.Path() / name);
        // Each letter has a different type, so each kind of label appears once. C is not mapped
        // here and gets only a label; its root is "/".
        SetDriveRoot('E', (temp.Path() / "stick").c_str(), DRIVE_REMOVABLE);
        SetDriveRoot('F', (temp.Path() / "archive").c_str(), DRIVE_FIXED);
        SetDriveLabel('F', "Archivio");
        SetDriveRoot('G', (temp.Path() / "disc").c_str(), DRIVE_CDROM);
        SetDriveRoot('H', (temp.Path() / "net").c_str(), DRIVE_REMOTE);
        SetDriveLabel('C', "Sistema");
    }
    void TearDown() override
    {
        // The configuration goes first, while the parent of its window still exists, and it can
        // still write to the record.
        config.reset();
        parent.DestroyWindow();
        SetDriveMap("");
    }
    // The window made from the shipped layout; its list shows `folder`.
    void MakeWindow(const std::string& folder)
    {
        // May be called twice in a test. The new configuration replaces the one before, and `list`
        // is fetched again, as the old pointer would be left without its object.
        config = std::make_unique<StoringConfig>();
        config->SetLayoutFile((tev::test::SourceDir() + "/resources/skin/zqgui.4.0/explorer/").c_str(),
                              "CExplorerV3MainWin.ini");
        ASSERT_TRUE(config->CreateMainWindow(&parent, 900, true));
        list = config->GetFileList("IDC_ZQTLC_LIST");
        ASSERT_TRUE(list);
        // Set before binding, so the content set up below already follows it.
        record.showAllFiles = true;
        config->BindViewState(&record);
        config->InitExplorerContent();
        (void)config->SetActiveFileList(list);
        list->Navigate(("fs::" + folder).c_str());
    }
    CZQ_ComboBox* Box(const char* name)
    {
        return dynamic_cast<CZQ_ComboBox*>(config->GetMainWindow()->GetControlWindow(name));
    }
    static std::vector<std::string> Items(CComboBox* box)
    {
        std::vector<std::string> items;
        for (int i = 0; i < box->GetCount(); ++i) {
            CString text;
            box->GetLBText(i, text);
            items.emplace_back(text.GetString());
        }
        return items;
    }
    // A pick in the box's list, as the box reports it.
    void Pick(CZQ_ComboBox* box, int item)
    {
        // SetCurSel sends no notification, so the message that a user's pick would cause is sent
        // by hand.
        box->SetCurSel(item);
        config->GetMainWindow()->SendMessage(WM_COMMAND, MAKEWPARAM(box->GetDlgCtrlID(), CBN_SELENDOK),
                                             LPARAM(box->m_hWnd));
    }
    std::string Shown() const { return list->GetCurrentPath().GetString(); }

    KeptServiceTables kept;
    tev::test::TempDir temp;
    CWnd parent;
    // Declared before the configuration, which is bound to it and needs it for as long as it
    // lives.
    ExplorerViewState record;
    std::unique_ptr<StoringConfig> config;
    CZQExplorerZqtlcFileList* list = nullptr;
};

TEST_F(ExplorerBoxes, TheDriveBoxListsTheDocumentsFolderFirstAndEachDriveByItsKind)
{
    const std::string documents = (temp.Path() / "docs").string();
    std::filesystem::create_directories(documents);
    const std::string root = temp.Path().string() + "/";
    const std::vector<std::string> drives{"[-C-]  Sistema ", "[-E-]  Supporto dati removibile ", "[-F-]  Archivio ",
                                          "[-G-]  CD-ROM ", "[-H-]  Drive "};
    {
        // Lives only for this block, so the environment is back to its earlier state before the
        // second folder is set up.
        DocumentsFolder none(temp.Path() / "config-none", "$HOME");
        MakeWindow(root);
        EXPECT_EQ(Items(Box("IDC_CBB_EXPDRIVE")), drives);
        EXPECT_EQ(config->GetDriveMenuEntries().front(), "/");
        // Ids follow the box's items. Without a documents folder, offset 0 is C and offset 1 is E,
        // whose root is stick/.
        config->OnDriveMenuCommand(kFirstDriveMenuCommand + 1);
        EXPECT_EQ(Shown(), "fs::" + root + "stick/");
    }
    DocumentsFolder mine(temp.Path() / "config", documents);
    MakeWindow(root);
    std::vector<std::string> withDocuments{"I miei file"};
    withDocuments.insert(withDocuments.end(), drives.begin(), drives.end());
    EXPECT_EQ(Items(Box("IDC_CBB_EXPDRIVE")), withDocuments);
    // The same id now opens the documents folder, because that takes the first place and moves
    // each drive down by one.
    config->OnDriveMenuCommand(kFirstDriveMenuCommand);
    EXPECT_EQ(Shown(), "fs::" + documents + "/");
    // A pick in the box opens its drive; ids beyond the menu do nothing.
    Pick(Box("IDC_CBB_EXPDRIVE"), 4);
    // Item 4 counts from 0: documents, C, E, F, G, and G's root is disc/.
    EXPECT_EQ(Shown(), "fs::" + root + "disc/");
    // There are six entries, so offset 6 is the first id beyond the menu, and the next line tries
    // the one just before it.
    config->OnDriveMenuCommand(kFirstDriveMenuCommand + UINT(withDocuments.size()));
    config->OnDriveMenuCommand(kFirstDriveMenuCommand - 1);
    EXPECT_EQ(Shown(), "fs::" + root + "disc/");
    // Without an active list nothing is browsed.
    (void)config->SetActiveFileList(nullptr);
    config->OnDriveMenuCommand(kFirstDriveMenuCommand);
    // The command itself is valid and would open the documents folder; it has no effect because no
    // list is active.
    EXPECT_EQ(Shown(), "fs::" + root + "disc/");
}

TEST(ExplorerDriveLabels, EachKindOfDriveReadsByteForByte)
{
    struct Case {
        char letter;
        UINT type;
        const char* volume;
        std::string label;
    };
    // Only a fixed drive shows its volume name; "STICK" and "share" do not appear. With an empty
    // volume the two blanks before it and the one after it remain, which gives three.
    const std::vector<Case> cases{
        {'E', DRIVE_REMOVABLE, "STICK", "[-E-]  Supporto dati removibile "},
        {'D', DRIVE_CDROM, "", "[-D-]  CD-ROM "},
        {'C', DRIVE_FIXED, "Sistema", "[-C-]  Sistema "},
        {'F', DRIVE_FIXED, "", "[-F-]   "},
        {'N', DRIVE_REMOTE, "share", "[-N-]  Drive "},
        {'R', DRIVE_RAMDISK, "", "[-R-]  Drive "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveMenuLabel(c.letter, c.type, c.volume), c.label) << c.letter;
}

TEST_F(ExplorerBoxes, TheOptionsBoxRunsTheFileCommandsTheProgramOffers)
{
    const std::string folder = temp.Path().string() + "/media/";
    std::filesystem::create_directories(folder);
    for (const char* name : {"a.avi", "b.wav"})
        std::ofstream(folder + name) << "x";
    // The program offers no batch conversion here; burning is the main menu's.
    GetTransportServices().IsMenuCommandAvailable = [](UINT command) { return command != 36798; };
    // Made after the availability function is set, so the box's items can depend on it.
    MakeWindow(folder);
    CZQ_ComboBox* options = Box("IDC_CBB_EXPOPTIONS");
    ASSERT_TRUE(options);
    // The picks below go by position here: 3 selects all, and 8 makes a new folder.
    EXPECT_EQ(Items(options),
              (std::vector<std::string>{"Elenco", "Dettagli", "Icone grandi", "Seleziona tutti gli oggetti", "Copia",
                                        "Incolla", "Cancella", "Rinomina", "Nuova cartella", "Cartella come link",
                                        "Proprietà..."}));
    CString caption;
    options->GetWindowText(caption);
    EXPECT_STREQ(caption, "");
    const auto selected = [&] {
        std::vector<CString> paths;
        list->GetSelectedPaths(paths);
        return paths.size();
    };
    // Starts from an empty selection, so the two found after the pick come from the command.
    ASSERT_EQ(selected(), 0u);
    Pick(options, 3);
    EXPECT_EQ(selected(), 2u);
    EXPECT_EQ(options->GetCurSel(), -1) << "the box shows its caption again";
    Pick(options, 8);
    // Counted on disk and not in the list. The folder held only the two files, so one folder means
    // that the command made it.
    int folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        folders += entry.is_directory() ? 1 : 0;
    EXPECT_EQ(folders, 1) << "a new folder was made";
}

std::vector<std::string>& SmartPreviewCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Keys pressed wherever the focus is in the explorer window reach the pane
// before the control: a running smart preview takes Delete, Ctrl+A selects
// every entry, Backspace goes up; a text field keeps them all.
TEST_F(ExplorerBoxes, ThePaneTakesDeleteCtrlAAndBackspaceButNotFromATextField)
{
    // Two files and one inner folder make the three entries that Ctrl+A has to select.
    const std::string folder = temp.Path().string() + "/media/";
    std::filesystem::create_directories(folder + "inner");
    for (const char* name : {"a.avi", "b.wav"})
        std::ofstream(folder + name) << "x";
    MakeWindow(folder);
    CWnd* control = list->GetView()->GetControl();
    ASSERT_TRUE(control);
    control->SetFocus();
    // As the explorer window's pre-translation hands them on.
    const auto press = [&](HWND target, WPARAM key) {
        // Built by hand because the pre-translation works on a message before it is dispatched.
        // The pane's answer is true if it took the key, and the control should then not see it.
        MSG pressed{target, WM_KEYDOWN, key, 1, 0, {}};
        return config->PreTranslateMessage(&pressed);
    };
    const auto selected = [&] {
        std::vector<CString> paths;
        list->GetSelectedPaths(paths);
        return paths.size();
    };
    SmartPreviewCalls().clear();
    GetMusicServices().GetSmartPreviewRunState = [] { return 2; };
    GetMusicServices().EndSmartPreview = [] { SmartPreviewCalls().push_back("ended"); };
    // With everything selected, a Delete that got through to the files would remove them, and the
    // check for a.avi would notice.
    list->SelectAll(true);
    EXPECT_TRUE(press(control->m_hWnd, VK_DELETE));
    EXPECT_EQ(SmartPreviewCalls(), std::vector<std::string>{"ended"});
    EXPECT_TRUE(std::filesystem::exists(folder + "a.avi")) << "Delete ended the preview alone";
    // Cleared so that the counts after A and Ctrl+A start from 0.
    list->SelectAll(false);

    // A without Ctrl goes on; with Ctrl every entry is selected.
    EXPECT_FALSE(press(control->m_hWnd, 'A'));
    EXPECT_EQ(selected(), 0u);
    // Ctrl is a key state and not part of the message, so it is pressed through the input system
    // and the pending messages are pumped before A is tried.
    InjectKey(VK_CONTROL, true);
    PumpPendingMessages();
    EXPECT_TRUE(press(control->m_hWnd, 'A'));
    // Released before the arrow, Delete and Backspace are tried, which would otherwise arrive with
    // Ctrl held.
    InjectKey(VK_CONTROL, false);
    PumpPendingMessages();
    EXPECT_EQ(selected(), 3u);
    // The arrows are the list's own.
    EXPECT_FALSE(press(control->m_hWnd, VK_DOWN));

    // In the path box's field the keys type.
    const HWND field = FindWindowEx(Box("IDC_CBB_EXPPATH")->m_hWnd, nullptr, "Edit", nullptr);
    // Runs only if the path box has an edit field as a child window; without one there is no text
    // field to test.
    if (field) {
        ::SetFocus(field);
        // Drops the earlier "ended", so that an empty record proves that this Delete stayed with
        // the field.
        SmartPreviewCalls().clear();
        EXPECT_FALSE(press(field, VK_DELETE));
        EXPECT_TRUE(SmartPreviewCalls().empty());
        control->SetFocus();
    }
    // Backspace goes up in the tabbed pane alone; here it is taken and
    // the list stays.
    const std::string shown = Shown();
    // Taken even though nothing happens, so the key does not reach the list control.
    EXPECT_TRUE(press(control->m_hWnd, VK_BACK));
    EXPECT_EQ(Shown(), shown);
}

} // namespace

namespace {

TEST(ExplorerFileListGrid, CellsArePercentagesCutToWholeNumbers)
{
    std::vector<int> thirds, quarters;
    for (int c = 0; c < 3; ++c)
        thirds.push_back(FileListGridCell(c, 0, 3, 1).left);
    // The cell size is cut first and then multiplied: 100 / 3 = 33, and 3 x 33 = 99. The last
    // column therefore ends at 99, leaving one percent unused, while four columns of 25 reach 100.
    thirds.push_back(FileListGridCell(2, 0, 3, 1).right);
    for (int c = 0; c < 4; ++c)
        quarters.push_back(FileListGridCell(c, 0, 4, 1).left);
    quarters.push_back(FileListGridCell(3, 0, 4, 1).right);
    EXPECT_EQ(thirds, (std::vector<int>{0, 33, 66, 99}));
    EXPECT_EQ(quarters, (std::vector<int>{0, 25, 50, 75, 100}));
    // The arguments are column, row, number of columns and number of rows, and the edges come back
    // as left, top, right and bottom.
    EXPECT_EQ(FileListGridCell(1, 1, 2, 2), (GridEdges{50, 50, 100, 100}));
}

// Two lists of the layout and three added, laid out 2 x 2 over the
// placeholder: the first four by name take the cells, the fifth no room.
TEST(ExplorerFileListGrid, ListsFillTheGridByNameAndTheirRulesGoAgain)
{
    RegisterSkinnedControlClasses();
    tev::test::TempDir temp;
    const std::filesystem::path templates = tev::test::SourceDir() + "/resources/skin/zqgui.4.0/templates.ini";
    const std::filesystem::path folder = temp.Path() / "explorer";
    std::filesystem::create_directories(folder);
    std::ostringstream layout;
    layout << "[dialog]\nname=Grid\ntemplate=Dialog.Debug\nposition=0,0,500,400\ncontrolTemplateFile="
           << std::filesystem::relative(templates, folder).string() << "\ndialogIniFlags=ZQBDD_FLAG_NONE\n";
    // 300 x 300 starting at 100, 50, so a 2 x 2 grid has cells of 150 x 150.
    layout << "[IDC_STC_ZQTLC_PLACEHOLDER]\ncreate=create\ntype=CZQ_Static\ntemplate=Static.Panel\n"
              "position=100,50,400,350\nstyle=WS_CHILD\n";
    for (const char* name : {"IDC_ZQTLC_A", "IDC_ZQTLC_B"})
        layout << "[" << name << "]\ncreate=create\ntype=unknown\ntemplate=TreeList.Explorer\n"
               << "position=0,0,50,50\nstyle=WS_CHILD|WS_VISIBLE\n";
    layout << "[IDC_STC_CAPTION]\ncreate=create\ntype=CZQ_Static\ntemplate=Static.Panel\n"
              "position=0,360,100,380\nstyle=WS_CHILD\n";
    // The layout keeps a list and a caption in place of its own.
    layout << "[ALIGNMENT1]\nlist=IDC_ZQTLC_A,0,ZQGUI_LEFT,ZQGUI_TOP,0,0,0,0,0,0,0\n"
              "caption=IDC_STC_CAPTION,0,ZQGUI_LEFT,ZQGUI_BOTTOM,0,0,0,0,20,0,0\n";
    tev::test::WriteFileText(folder / "Grid.ini", layout.str());
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, tev::test::PlainWindowClass(), "", WS_POPUP, CRect(0, 0, 500, 400), nullptr, 0));
    StoringConfig config;
    config.SetLayoutFile((folder.string() + "/").c_str(), "Grid.ini");
    ASSERT_TRUE(config.CreateMainWindow(&parent, 900, true));
    CZQExplorerMainWindow* window = config.GetMainWindow();
    // Fixes the window at the size the layout was written for, so that the pixel positions below
    // can be predicted.
    window->MoveWindow(0, 0, 500, 400);
    CZQLayoutManager* rules = window->GetLayoutManager();
    ASSERT_TRUE(rules);
    // Taken once the layout's own rules exist, as the number that refused calls must leave
    // unchanged.
    const int before = rules->GetRuleCount();

    // Asking for no lists succeeds and uses up no name: the first list added after it is still
    // 002, following the layout's two.
    EXPECT_TRUE(config.AddDynamicFileLists(0));
    EXPECT_TRUE(config.AddDynamicFileLists(3));
    std::vector<std::string> added;
    for (const char* name :
         {"XXX_DYNAMIC_ADDED_ZQTLC_002", "XXX_DYNAMIC_ADDED_ZQTLC_003", "XXX_DYNAMIC_ADDED_ZQTLC_004"})
        if (CZQExplorerZqtlcFileList* list = config.GetFileList(name); list && list->GetSafeHwnd())
            added.push_back(window->GetControlNameOfObject(list));
    EXPECT_EQ(added, (std::vector<std::string>{"XXX_DYNAMIC_ADDED_ZQTLC_002", "XXX_DYNAMIC_ADDED_ZQTLC_003",
                                               "XXX_DYNAMIC_ADDED_ZQTLC_004"}));

    // Counts the rules whose window is one of the file lists. GetRule returns false past the last
    // index, which ends the loop.
    const auto listRules = [&] {
        int count = 0;
        AnchorRule rule;
        for (int i = 0; rules->GetRule(0, i, &rule); ++i)
            count += config.GetFileList(window->GetControlNameOfObject(rule.window)) ? 1 : 0;
        return count;
    };
    ASSERT_GE(listRules(), 1) << "the layout's own rule";
    // A grid may have fewer cells than there are lists, but not more. One with 0 columns is
    // refused too.
    EXPECT_FALSE(config.ArrangeDynamicFileLists(3, 2)) << "six cells for five lists";
    EXPECT_FALSE(config.ArrangeDynamicFileLists(0, 1));
    EXPECT_EQ(rules->GetRuleCount(), before);
    // Four cells for five lists are accepted; the list left over gets no size.
    ASSERT_TRUE(config.ArrangeDynamicFileLists(2, 2));
    EXPECT_GE(listRules(), 5);
    // Gives a list's rectangle relative to the explorer window, the same system in which the
    // placeholder's position is written.
    const auto placed = [&](const char* name) {
        RECT r{};
        CWnd* list = config.GetFileList(name);
        list->GetWindowRect(&r);
        window->ScreenToClient(&r);
        return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
    };
    // The layout's lists sort before the added ones.
    EXPECT_EQ(placed("IDC_ZQTLC_A"), (std::vector<LONG>{100, 50, 250, 200}));
    // The second column starts at 100 + 150 = 250 and ends at the placeholder's right edge, 400.
    EXPECT_EQ(placed("IDC_ZQTLC_B"), (std::vector<LONG>{250, 50, 400, 200}));
    // The third name begins the second row, at 50 + 150 = 200, so the grid is filled row by row.
    EXPECT_EQ(placed("XXX_DYNAMIC_ADDED_ZQTLC_002"), (std::vector<LONG>{100, 200, 250, 350}));
    EXPECT_EQ(placed("XXX_DYNAMIC_ADDED_ZQTLC_003"), (std::vector<LONG>{250, 200, 400, 350}));
    const std::vector<LONG> last = placed("XXX_DYNAMIC_ADDED_ZQTLC_004");
    EXPECT_EQ(last[2] - last[0], 0) << "no room for the fifth";

    // Removes the rules of all file lists, including the one the layout itself gave IDC_ZQTLC_A,
    // so that one is not restored.
    EXPECT_TRUE(config.RemoveDynamicFileListRules());
    EXPECT_EQ(listRules(), 0) << "the layout's lists' rules went too";
    int captionRules = 0;
    AnchorRule rule;
    // The caption's rule came from the same layout section as the list's, which shows that the
    // removal goes by window and not by section.
    for (int i = 0; rules->GetRule(0, i, &rule); ++i)
        captionRules += window->GetControlNameOfObject(rule.window) == "IDC_STC_CAPTION" ? 1 : 0;
    EXPECT_GE(captionRules, 1) << "another control's rule stays";
    parent.DestroyWindow();
}

} // namespace
