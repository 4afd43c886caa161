// The explorer window from its layout: the file lists the layout names, the
// browse buttons and boxes attached, a folder shown in the tree and in the
// four looks of the list, and a set-up that fails failing the window.
#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "gui/controls/ComboBox.h"
#include "gui/core/GuiLibrary.h"
#include "gui/controls/UniButton.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/composite/TreeListView.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "TestSupport.h"
#include "gui/composite/TreeListCtrl.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/ToolTips.h"
#include "WindowScreenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using tev::test::RecordingParent;
using tev::test::TempDir;

namespace {

// Drives real windows through configuration objects: CreateMainWindow builds a child of the
// fixture's parent from a layout file, asks the configuration for the controls the layout leaves
// unknown, and later hands it the window's messages and button releases. The test subclasses
// override those callbacks and record what arrives, so a check reads either the controls built or
// the recording. The last test stands apart and hosts one plain window inside another without a
// configuration. The drive map, the layout overlay folder and the control template cache outlive a
// single window, so the tests that change them clear or restore them.
const std::string kLayoutFolder = tev::test::SourceDir() + "/resources/skin/zqgui.4.0/explorer/";

// Counts callbacks instead of acting on them. ForwardingConfig and the Buttons struct derive from
// it, so a change to its overrides or its layout reaches their tests too.
class ExplorerConfig : public CZQExplorerConfig {
public:
    // The layout has to be known before CreateMainWindow runs. A later SetLayoutFile replaces this
    // one, which the failing set-up test relies on.
    ExplorerConfig() { SetLayoutFile(kLayoutFolder.c_str(), "CExplorerV3MainWin.ini"); }
    void OnBrowseUp(UINT, const POINT*) override { ++ups; }
    void OnMainWindowShown() override { ++shown; }
    // The value put in result is what the sender of the WM_NOTIFY gets back, so it differs by id:
    // 1 for tool 7 and 0 for any other.
    bool OnToolTipNeedText(UINT id, NMHDR* header, LRESULT* result) override
    {
        tipIds.push_back(id);
        *result = header->idFrom == 7 ? 1 : 0;
        return true;
    }
    std::vector<UINT> tipIds;
    int ups = 0;
    int shown = 0;
};

class MainWindow : public ::testing::Test {
protected:
    // The layouts name their control classes as text, such as CZQ_UniButton, so the classes are
    // registered before a window is built. This runs again for each test of the fixture.
    void SetUp() override { RegisterSkinnedControlClasses(); }
    // As a fixture member the parent outlives the locals of a test body, so a configuration
    // declared in a test is destroyed while the parent still exists.
    RecordingParent parent{20, 20, 700, 460};
};

TEST_F(MainWindow, ToolTipsAskTheConfigurationForTheirTexts)
{
    ExplorerConfig config;
    ASSERT_TRUE(config.CreateMainWindow(&parent, 900, true));
    CZQExplorerMainWindow* window = config.GetMainWindow();
    NMHDR tip{nullptr, 7, TTN_NEEDTEXT};
    EXPECT_EQ(window->SendMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&tip)), 1);
    // A notification code next to TTN_NEEDTEXT must not reach the configuration. If it did, tipIds
    // would hold 7 and 8 instead of 7 alone.
    NMHDR other{nullptr, 8, TTN_NEEDTEXT - 1};
    window->SendMessage(WM_NOTIFY, 8, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(config.tipIds, std::vector<UINT>{7});
}

TEST_F(MainWindow, ARiderToolBarOfTheLayoutIsBuiltFromItsOwnLayoutAndGoesWithItsControl)
{
    TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    // Both layouts below name this file as their controlTemplateFile, so it lies in the same
    // folder as they do.
    tev::test::WriteFileText(dir / "templates.ini",
                             "[Dialog.Plain]\ncontrolClass=CZQ_BeautyDialog\noptions=ZQBDLG_OPT_INIT\n"
                             "backgroundColor=214,218,226\n\n[Button.Plain]\ncontrolClass=CZQ_UniButton\n"
                             "options=ZQB_OPT_INIT|ZQB_OPT_PREGENERIC\nextendedFlags=ZQB_XFLG_GENERICDRAWING\n"
                             "genericType=ZQB_GENERIC_GENERATE\nplacement=0,0,60,20\n");
    // The two controls have the type "unknown", which leaves their making to the configuration. It
    // decides by name: IDC_ZQTLC_LIST becomes a file list and IDC_TOOLBAR_RIDER the tool bar.
    tev::test::WriteFileText(dir / "Main.ini",
                             "[dialog]\nname=Main\ntemplate=Dialog.Plain\nposition=0,0,400,300\n"
                             "controlTemplateFile=templates.ini\n\n[IDC_ZQTLC_LIST]\n"
                             "create=create\ntype=unknown\ntemplate=Button.Plain\nposition=0,40,400,300\n"
                             "style=WS_CHILD|WS_VISIBLE\n\n[IDC_TOOLBAR_RIDER]\n"
                             "create=create\ntype=unknown\ntemplate=Button.Plain\nposition=0,0,400,40\n"
                             "style=WS_CHILD|WS_VISIBLE\n");
    tev::test::WriteFileText(dir / "Rider.ini",
                             "[dialog]\nname=Rider\ntemplate=Dialog.Plain\nposition=0,0,400,40\n"
                             "controlTemplateFile=templates.ini\n\n[IDC_RIDE]\ncreate=create\n"
                             "type=CZQ_UniButton\ntemplate=Button.Plain\nposition=0,0,60,20\n"
                             "style=WS_CHILD|WS_VISIBLE\ntext=Ride\n");
    CZQExplorerConfig config;
    config.SetLayoutFile(folder.c_str(), "Main.ini");
    // Set before the window is created, because the tool bar is built during that call. Just the
    // file name is given; the file is found in the folder of the main layout.
    config.SetRiderToolBarLayout("Rider.ini");
    ASSERT_TRUE(config.CreateMainWindow(&parent, 900, true));
    CZQ_ToolBar* rider = config.GetRiderToolBar();
    ASSERT_NE(rider, nullptr);
    ASSERT_NE(rider->GetSafeHwnd(), nullptr);
    EXPECT_EQ(rider->GetParent(), config.GetMainWindow());
    EXPECT_TRUE(rider->IsSheetMode());
    EXPECT_NE(rider->FindControlByName("IDC_RIDE"), nullptr);
    EXPECT_NE(config.GetFileListAt(0), nullptr);
    // The designer releasing the control deletes the tool bar.
    config.OnReleaseUnknownControl(nullptr, "IDC_TOOLBAR_RIDER", RECT{}, true);
    // The getter must answer null rather than keep the deleted object. The local rider pointer is
    // dangling from here on and must not be used.
    EXPECT_EQ(config.GetRiderToolBar(), nullptr);
    // The release goes by control name, so the file list made from the same layout stays.
    EXPECT_NE(config.GetFileListAt(0), nullptr);
    // The cached template file outlives the configuration. Its entry is dropped because the folder
    // it was read from disappears with the TempDir.
    if (CZQControlTemplateCacheEntry* entry = GetControlTemplate(folder.c_str(), "templates.ini"))
        RemoveControlTemplate(entry);
}

TEST_F(MainWindow, ThePathBoxShowsPathsInTheirDisplayForm)
{
    ExplorerConfig config;
    ASSERT_TRUE(config.CreateMainWindow(&parent, 900, true));
    auto* pathBox = dynamic_cast<CZQ_ComboBox*>(config.GetMainWindow()->GetControlWindow("IDC_CBB_EXPPATH"));
    auto* drives = dynamic_cast<CZQ_ComboBox*>(config.GetMainWindow()->GetControlWindow("IDC_CBB_EXPDRIVE"));
    ASSERT_NE(pathBox, nullptr);
    ASSERT_NE(drives, nullptr);
    // A database path separates its parts by line breaks. The "db::" mark goes, each part gets a
    // ">>" before it, and the closing line break adds no empty part: Videos and 2009 give ">>
    // Videos >> 2009".
    CString text = "db::\nVideos\n2009\n";
    EXPECT_TRUE(config.OnQueryItemText(CZQ_Sender(pathBox, 0), 0, text));
    EXPECT_STREQ(text.GetString(), ">> Videos >> 2009");
    text = "fs::/home/";
    EXPECT_TRUE(config.OnQueryItemText(CZQ_Sender(pathBox, 0), 0, text));
    EXPECT_STREQ(text.GetString(), "/home/");
    // Another box keeps its texts.
    text = "fs::/home/";
    // Both senders carry the id 0 and the same text, so the control itself decides. False means
    // the text was left as it was.
    EXPECT_FALSE(config.OnQueryItemText(CZQ_Sender(drives, 0), 0, text));
    EXPECT_STREQ(text.GetString(), "fs::/home/");
}

TEST_F(MainWindow, TheLayoutMakesTheFileListsAndAttachesTheButtons)
{
    ExplorerConfig config;
    ASSERT_TRUE(config.CreateMainWindow(&parent, 900, true));
    CZQExplorerMainWindow* window = config.GetMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetDlgCtrlID(), 900);
    // The index does not follow the order of creation: the list at index 0 has the id 108, and the
    // one at index 1 was given 107 before it.
    CZQExplorerZqtlcFileList* list = config.GetFileListAt(0);
    CZQExplorerZqtlcFileList* tree = config.GetFileListAt(1);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(config.GetFileListAt(2), nullptr);
    // The first free ids from 101, after the six controls made before, in layout order.
    EXPECT_EQ(tree->GetDlgCtrlID(), 107);
    EXPECT_EQ(list->GetDlgCtrlID(), 108);
    EXPECT_EQ(window->GetDlgItem(108), list);
    // The groups exist as soon as the window does; a test that wants linked lists fills one of
    // them.
    EXPECT_EQ(config.LinkGroups().size(), 2u);
    EXPECT_NE(list->GetView(), nullptr);
    EXPECT_EQ(list->GetView()->GetColumnOrder(), "0,4,2,5,6");

    auto* up = dynamic_cast<CZQ_UniButton*>(window->GetControlWindow("IDC_BTN_EXPBROWSEUP"));
    ASSERT_NE(up, nullptr);
    POINT point{1, 1};
    // The release is handed in directly, without mouse messages. The configuration has to
    // recognise the sender as the attached button and turn the call into OnBrowseUp.
    config.OnButtonUp(CZQ_Sender(up, UINT(up->GetDlgCtrlID())), 0, &point);
    EXPECT_EQ(config.ups, 1);
}

// How many pixels of an item's row on the screen are of a kind.
template <class Kind>
int RowPixels(CZQExplorerZqtlcFileList* list, CZQ_ZQTLCViewItem* item, Kind&& kind)
{
    // Works on the composed screen rather than on the control's own state, so it counts what is
    // really drawn. The result is a number of pixels: a visible row of 200 by 16 can give at most
    // 3200.
    CZQTreeListBaseV1_16* control = list->GetView()->GetControl();
    // The item's rectangle is kept in the coordinates of the items' area.
    RECT row{}, area{};
    control->GetItemRect(item->m_handle, &row, 0);
    control->GetArea(TLA_ITEMS, &area);
    OffsetRect(&row, area.left, area.top);
    // A row may reach beyond the visible items' area when its columns are wider. Without this
    // clipping, pixels of neighbouring windows would be counted.
    row.left = std::max(row.left, area.left);
    row.right = std::min(row.right, area.right);
    // A RECT is laid out as two points, left-top and then right-bottom, so each half is converted
    // by its own call.
    control->ClientToScreen(reinterpret_cast<POINT*>(&row));
    control->ClientToScreen(reinterpret_cast<POINT*>(&row) + 1);
    const ScreenImage& screen = ComposeScreen();
    int count = 0;
    for (int y = row.top; y < row.bottom; ++y)
        for (int x = row.left; x < row.right; ++x)
            count += kind(screen.ColorAt(x, y)) ? 1 : 0;
    return count;
}

TEST_F(MainWindow, AFolderShowsInTheTreeAndInEveryLookWithItsChosenRowsDrawnChosen)
{
    TempDir stick;
    fs::create_directories(stick / "Video/Summer");
    std::ofstream(stick / "Video/clip.avi") << "x";
    std::ofstream(stick / "Video/song.mp3") << "x";
    SetDriveMap("");
    // Declaring the temporary folder as a removable drive gives the tree a root under which it can
    // reach the folder.
    SetDriveRoot('E', stick.Path().c_str(), DRIVE_REMOVABLE);
    ExplorerConfig config;
    ASSERT_TRUE(config.CreateMainWindow(&parent, 900, true));
    CZQExplorerZqtlcFileList* list = config.GetFileListAt(0);
    CZQExplorerZqtlcFileList* tree = config.GetFileListAt(1);
    tree->SetViewMode(TreeMode);
    // Being in one group is what makes the list follow the tree: the tree alone is navigated
    // below, and the list's path is checked.
    config.LinkGroups()[0].lists = {tree, list};
    const std::string folder = stick.Path().string() + "/Video";
    tree->Navigate(("fs::" + folder + "/").c_str());
    EXPECT_EQ(list->GetCurrentPath(), ("fs::" + folder + "/").c_str());
    for (int mode : {ListMode, DetailsMode, IconsMode}) {
        list->SetViewMode(mode);
        // The three items are the folder Summer and the files clip.avi and song.mp3; a folder
        // counts like a file, and changing the look must not lose any.
        EXPECT_EQ(list->GetCount(), 3) << mode;
    }
    // The loop ends in IconsMode, while the pixel counts below need the wide rows of the details
    // look.
    list->SetViewMode(DetailsMode);
    CZQ_ZQTLCViewItem* clip = list->FindItemByPath((folder + "/clip.avi").c_str());
    // Items are looked up by the bare file path, without the "fs::" mark that Navigate and
    // GetCurrentPath use.
    CZQ_ZQTLCViewItem* song = list->FindItemByPath((folder + "/song.mp3").c_str());
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(song, nullptr);
    list->SelectItem(clip, true, false);
    // Lets the pending messages run, painting among them, so that the pixels read afterwards show
    // the new selection.
    PumpWindowMessages();
    SaveWindowScreenshot(config.GetMainWindow()->GetSafeHwnd(), "explorer-chosen");

    // The template's colours: the chosen rows in the selection blue (pale
    // without the focus), dark text on white elsewhere.
    auto chosen = [](COLORREF c) { return c == RGB(0, 120, 215) || c == RGB(204, 218, 236); };
    // All three channels must be below 100. The selection blue 0, 120, 215 fails on green and
    // blue, so a chosen row's background does not count as dark text.
    auto dark = [](COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; };
    auto white = [](COLORREF c) { return c == RGB(255, 255, 255); };
    // Nothing selected this item by hand; navigating the tree to the folder did.
    CZQ_ZQTLCViewItem* video = tree->GetFirstSelectedItem();
    ASSERT_EQ(video, tree->FindItemByPath(folder.c_str()));
    // The limits are lower bounds, since text and icon cover part of the background. The count for
    // the row not chosen is exact: a single blue pixel there fails the test.
    EXPECT_GT(RowPixels(tree, video, chosen), 200);
    EXPECT_GT(RowPixels(list, clip, chosen), 1000);
    EXPECT_EQ(RowPixels(list, song, chosen), 0);
    EXPECT_GT(RowPixels(list, song, dark), 20);
    EXPECT_GT(RowPixels(list, song, white), 2000);
    SetDriveMap("");
}

// Records what the main window hands on.
class ForwardingConfig : public ExplorerConfig {
public:
    // Writes one line per item in the form "item text@position/index", with an "s" added for a
    // system menu, so one comparison checks contents and order together.
    void OnInitMenuItem(CMenu* menu, int position, int index, bool systemMenu) override
    {
        char text[32] = {};
        // Asked by position because the ids do not tell the items apart: the three sub-menu items
        // below share the id 1.
        menu->GetMenuString(UINT(position), text, sizeof text, MF_BYPOSITION);
        heard.push_back("item " + std::string(text) + "@" + std::to_string(position) + "/" + std::to_string(index) +
                        (systemMenu ? "s" : ""));
    }
    void OnMainWindowSize(CWnd*, const SIZE* size) override
    {
        heard.push_back("size " + std::to_string(size->cx) + "x" + std::to_string(size->cy));
    }
    void OnMainWindowMouseMove(UINT, int x, int y) override
    {
        heard.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnMainWindowKeyDown(UINT key, UINT repeat, UINT) override
    {
        heard.push_back("key " + std::to_string(key) + "*" + std::to_string(repeat));
    }
    std::vector<std::string> heard;
};

TEST_F(MainWindow, TheWindowHandsItsMessagesToTheConfiguration)
{
    ForwardingConfig config;
    ASSERT_TRUE(config.CreateMainWindow(&parent, 900, false));
    CZQExplorerMainWindow* window = config.GetMainWindow();
    CString title;
    window->GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "ExplorerControl");
    EXPECT_TRUE(window->GetExStyle() & WS_EX_CONTROLPARENT);
    EXPECT_TRUE(window->GetStyle() & WS_CLIPCHILDREN);
    EXPECT_FALSE(window->IsWindowVisible());
    // Sizing during creation has already been recorded; without clearing it the exact comparison
    // below would fail.
    config.heard.clear(); // the layout's own sizing

    // A popup whose second item opens a sub-menu of three: the sub-menu's
    // items are reported, the item that opens it is not.
    CMenu popup, sub;
    popup.CreatePopupMenu();
    sub.CreatePopupMenu();
    for (const char* text : {"a", "b", "c"})
        sub.AppendMenu(MF_STRING, 1, text);
    popup.AppendMenu(MF_STRING, 2, "first");
    // Detach hands the sub-menu over to the popup, whose DestroyMenu at the end destroys it as
    // well. If sub kept the handle, its destructor would try to destroy the same menu again.
    popup.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "more");
    popup.AppendMenu(MF_STRING, 3, "last");
    // The low word 4 is the index reported for each item, also for those of the sub-menu. The high
    // word 0 says it is no system menu, so no "s" appears.
    window->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.m_hMenu), MAKELPARAM(4, 0));
    window->SendMessage(WM_SHOWWINDOW, FALSE, 0);
    EXPECT_EQ(config.shown, 0) << "hiding is not showing";
    window->ShowWindow(SW_SHOW);
    EXPECT_EQ(config.shown, 1);
    window->SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    window->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(12, 34));
    // The low word of the last argument is the repeat count, so 3 arrives as the repeat and VK_F5
    // as 116, giving "key 116*3".
    window->SendMessage(WM_KEYDOWN, VK_F5, 3);
    // The item "last" keeps position 2: the unreported "more" still takes up position 1. The
    // sub-menu's own positions start again at 0.
    EXPECT_EQ(config.heard, (std::vector<std::string>{"item first@0/4", "item a@0/4", "item b@1/4", "item c@2/4",
                                                      "item last@2/4", "size 300x200", "move 12,34", "key 116*3"}));
    popup.DestroyMenu();
}

class PathListener : public CZQ_ExplorerConfigListener {
public:
    void OnExplorerPathChanged(CZQ_Sender*, std::string path) override { paths.push_back(path); }
    std::vector<std::string> paths;
};

TEST_F(MainWindow, TheConfigurationMakesListsOfTheNamesThatHoldTheirMarkOnce)
{
    ExplorerConfig config;
    ASSERT_TRUE(config.CreateMainWindow(&parent, 900, true));
    // Plays the part of the designer meeting a control it does not know. The object stays null
    // unless the configuration fills it in, so null means that nothing was made.
    auto objectFor = [&](const std::string& name) {
        CWnd* object = nullptr;
        config.OnCreateUnknownControl(nullptr, name, RECT{}, true, &object);
        return object;
    };
    // The mark IDC_ZQTLC may stand anywhere in the name, here followed by "2" and in the next case
    // preceded by "MY_".
    EXPECT_NE(objectFor("IDC_ZQTLC2"), nullptr);
    EXPECT_NE(objectFor("MY_IDC_ZQTLC"), nullptr);
    EXPECT_EQ(objectFor("IDC_ZQTLC2"), nullptr) << "a name made twice keeps its first list";
    EXPECT_EQ(objectFor("IDC_TOOLBAR_RIDER2"), nullptr);
    // Two lists from the layout and two made above fill the indexes 0 to 3. A list at 4 would mean
    // the repeated name had added another.
    EXPECT_EQ(config.GetFileListAt(4), nullptr);
    EXPECT_EQ(config.CreateTranslationHandler(2), nullptr);
    // The caller owns the handler, hence the unique_ptr. Kind 1 gives one and kind 2 gives null,
    // so the result has to be checked before use.
    std::unique_ptr<CZQExplorerAbstractTranslationHandler> subPaths(config.CreateTranslationHandler(1));
    EXPECT_NE(dynamic_cast<CZQExplorerSubPathTranslationHandler*>(subPaths.get()), nullptr);

    // Activating a list tells the listeners its path, once.
    PathListener listener;
    config.CZQ_ListenerAccu::AddListener(&listener, 0);
    CZQExplorerZqtlcFileList* list = config.GetFileListAt(1);
    CZQExplorerZqtlcFileList* tree = config.GetFileListAt(2);
    TempDir dir;
    const std::string path = "fs::" + dir.Path().string() + "/";
    list->Navigate(path.c_str());
    // Makes another list the active one first, so that activating the list below is a real change.
    // The paths heard up to then, from navigating or from this switch, are cleared away.
    EXPECT_TRUE(config.SetActiveFileList(tree));
    listener.paths.clear();
    EXPECT_TRUE(config.SetActiveFileList(list));
    EXPECT_EQ(config.GetActiveExplorerFileList(), list);
    EXPECT_EQ(listener.paths, std::vector<std::string>{path});
    // Activating the list that is already active answers false and sends no second notice, so the
    // recorded count stays at 1.
    EXPECT_FALSE(config.SetActiveFileList(list));
    EXPECT_EQ(listener.paths.size(), 1u);
    EXPECT_FALSE(config.SetLinkedTreesAutoExpand(list, true)) << "in no group";
    // The listener is declared after the configuration and so is destroyed before it. Left
    // registered, it would be a dangling pointer inside the configuration.
    config.CZQ_ListenerAccu::RemoveListener(&listener);
}

// Pressed on the button and let go anywhere: the configuration hears the release.
TEST_F(MainWindow, ALayoutWithoutTheBackButtonOpensWithTheOthersAttached)
{
    // The layout as a user's own copy, laid over the installed one.
    TempDir dir;
    std::ifstream in(kLayoutFolder + "CExplorerV3MainWin.ini");
    std::ofstream out(dir / "CExplorerV3MainWin.ini");
    bool skipping = false;
    for (std::string line; std::getline(in, line);) {
        // Decided anew at each section header, so exactly the lines from [IDC_BTN_EXPBROWSEPREV]
        // up to the next header are left out.
        if (!line.empty() && line[0] == '[')
            skipping = line == "[IDC_BTN_EXPBROWSEPREV]";
        if (!skipping)
            out << line << "\n";
    }
    // Closing writes out what is still buffered; the window reads this file while the stream
    // object is still in scope.
    out.close();
    const std::string overlay = CZQ_BeautyDialogDesigner::GetLayoutOverlayFolder();
    CZQ_BeautyDialogDesigner::SetLayoutOverlayFolder((dir.Path().string() + "/").c_str());
    // Puts the former overlay folder back in its destructor, so this also happens when an ASSERT
    // leaves the test early. It is declared before the configuration, so the overlay stays in
    // force until that is gone.
    struct Restore {
        std::string folder;
        ~Restore() { CZQ_BeautyDialogDesigner::SetLayoutOverlayFolder(folder.c_str()); }
    } restore{overlay};

    struct Buttons : ExplorerConfig {
        void OnBrowseNext(UINT, const POINT*) override { ++nexts; }
        void OnPathSelected() override { ++pathChoices; }
        int nexts = 0;
        int pathChoices = 0;
    } config;
    ASSERT_TRUE(config.CreateMainWindow(&parent, 900, true));
    CZQExplorerMainWindow* window = config.GetMainWindow();
    EXPECT_EQ(window->GetControlWindow("IDC_BTN_EXPBROWSEPREV"), nullptr);
    // The missing button must not stop the set-up half way: the file lists are there, and the loop
    // below finds the other buttons working.
    EXPECT_NE(config.GetFileListAt(1), nullptr);
    for (const char* name : {"IDC_BTN_EXPBROWSEUP", "IDC_BTN_EXPBROWSENEXT"}) {
        CWnd* button = window->GetControlWindow(name);
        ASSERT_NE(button, nullptr) << name;
        button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        // The press is at 3, 3 on the button and the release far away at 300, 200. The release
        // still has to reach the configuration and count once per button.
        button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 200));
    }
    EXPECT_EQ(config.ups, 1);
    EXPECT_EQ(config.nexts, 1);
    // The boxes are attached by their names too: a choice in another box is not the path box's.
    auto* pathBox = dynamic_cast<CZQ_ComboBox*>(window->GetControlWindow("IDC_CBB_EXPPATH"));
    auto* drives = dynamic_cast<CZQ_ComboBox*>(window->GetControlWindow("IDC_CBB_EXPDRIVE"));
    ASSERT_NE(pathBox, nullptr);
    ASSERT_NE(drives, nullptr);
    // The drive box goes first and must add nothing, so the final count of 1 comes from the path
    // box alone.
    config.OnSelectionChanged(CZQ_Sender(drives, UINT(drives->GetDlgCtrlID())));
    config.OnSelectionChanged(CZQ_Sender(pathBox, UINT(pathBox->GetDlgCtrlID())));
    EXPECT_EQ(config.pathChoices, 1);
}

TEST_F(MainWindow, AFailedSetUpFailsTheWindow)
{
    ExplorerConfig config;
    // Replaces the layout set by the constructor with a file that is not in the folder, which
    // CreateMainWindow has to report by returning false.
    config.SetLayoutFile(kLayoutFolder.c_str(), "missing.ini");
    EXPECT_FALSE(config.CreateMainWindow(&parent, 900, true));
}

TEST_F(MainWindow, AnEnclosingWindowHostsAnotherAtItsSizeAndVisibility)
{
    CWnd hosted;
    CWndEnclosingCWnd early;
    // The hosted object has no window yet at this point. The enclosing window is created all the
    // same, hidden and 10 by 10, and waits for SetHostedWindow.
    ASSERT_TRUE(early.Create(&hosted, &parent, 31));
    RECT r;
    early.GetClientRect(&r);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 10);
    EXPECT_FALSE(early.IsWindowVisible());

    ASSERT_TRUE(hosted.CreateEx(0, CWnd::AfxRegisterWndClass(0), "hosted", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 40},
                                &parent, 32));
    // Null is refused with false, and a real window can still be set afterwards.
    EXPECT_FALSE(early.SetHostedWindow(nullptr));
    ASSERT_TRUE(early.SetHostedWindow(&hosted));
    EXPECT_EQ(::GetParent(hosted.m_hWnd), early.m_hWnd);
    // The hosted window was created with WS_VISIBLE, but the enclosing one it now lies in is
    // hidden, so it does not show until that is shown.
    EXPECT_FALSE(hosted.IsWindowVisible());
    early.ShowWindow(SW_SHOW);
    EXPECT_TRUE(hosted.IsWindowVisible());
    early.SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    // GetWindowRect answers in screen coordinates. Mapped into the enclosing window they must read
    // 0, 0, 300, 200, which means the hosted window fills it after the resize.
    hosted.GetWindowRect(&r);
    ::MapWindowPoints(nullptr, early.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 200);
    early.ShowWindow(SW_HIDE);
    EXPECT_FALSE(::IsWindowVisible(hosted.m_hWnd));
    // The hosted window goes first: destroying the enclosing window would take its children with
    // it.
    hosted.DestroyWindow();
    early.DestroyWindow();
}

} // namespace
