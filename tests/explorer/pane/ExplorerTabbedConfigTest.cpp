// The tabbed configuration's tables and rules, without a window: the
// custom-layout locations, the tab strip's tabs and buttons, the alignment
// names, the skin's lists of tool bars, the sub-window factory, the button
// table with the record's user buttons, and the choice of the CD-ROM drive.
#include "explorer/pane/ExplorerConfigEasyKRVT.h"
#include "explorer/pane/ExplorerLayoutLocations.h"
#include "explorer/pane/ExplorerToolBarWindow.h"

#include "PlainWindowClass.h"
#include "KeptServiceTables.h"
#include "TestSupport.h"

#include "core/MainFrameServices.h"
#include "core/SpecialFolders.h"
#include "gui/composite/ToolBar.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "platform/mmio/FileSystem.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using Names = std::set<std::string>;

// Four functions read the same location and have to agree on it, so every row is put through each
// of them. A "cl::" location lists page names, may carry a LAYOUTSET number among them, and may
// hold another location in parentheses.
TEST(ExplorerLayoutLocations, NamesLayoutSetsAndFoldersOfALocation)
{
    struct Case {
        std::string location;
        // A set, so neither the order nor a repetition of the names counts. Empty items vanish, as
        // in "cl::A,,B", and LAYOUTSET is not a name, with or without its number.
        Names names;
        // -1 means that no number was given, which is not the same as a number that can't be read:
        // "LAYOUTSET" alone stays -1, but "LAYOUTSET=abc" is 0. Leading blanks and text after the
        // digits are passed over, so "= -4x" gives -4.
        int layoutSet;
        // Empty without parentheses, and also where a second pair follows, as in "cl::A(x)(y)":
        // the names are still read there, but no inner text is.
        std::string extra;
    };
    // The prefix has to stand at the very start. "xcl::A,LAYOUTSET=3" contains "cl::", yet yields
    // no names and no set.
    const std::vector<Case> cases{
        {"cl::IDC_DIALOG_SM_MOVE_SUB_PAGE,IDC_DIALOG_PREV_NEXT,LAYOUTSET=1",
         {"IDC_DIALOG_PREV_NEXT", "IDC_DIALOG_SM_MOVE_SUB_PAGE"},
         1,
         ""},
        {"cl::IDC_DIALOG_FADES(fs::C:\\Content\\Plugins\\Wipes\\)",
         {"IDC_DIALOG_FADES"},
         -1,
         "fs::C:\\Content\\Plugins\\Wipes\\"},
        {"cl::A,,B", {"A", "B"}, -1, ""},
        {"cl::", {}, -1, ""},
        {"fs::C:\\x", {}, -1, ""},
        {"xcl::A,LAYOUTSET=3", {}, -1, ""},
        {"cl::A,LAYOUTSET", {"A"}, -1, ""},
        {"cl::A,LAYOUTSET=abc", {"A"}, 0, ""},
        {"cl::LAYOUTSET=2", {}, 2, ""},
        {"cl::A,LAYOUTSET= -4x", {"A"}, -4, ""},
        {"cl::A(x)(y)", {"A"}, -1, ""},
        // A folder's comma stays in the folder.
        {"cl::IDC_DIALOG_FADES(fs::/music/Rock, Pop/)", {"IDC_DIALOG_FADES"}, -1, "fs::/music/Rock, Pop/"},
        {"cl::A(x,y),B", {"A", "B"}, -1, "x,y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseLayoutNames(c.location), c.names) << c.location;
        EXPECT_EQ(ParseLayoutSetNumber(c.location), c.layoutSet) << c.location;
        EXPECT_EQ(GetLayoutExtraText(c.location), c.extra) << c.location;
        // ResolveInnerLocation changes its argument in place, so it works on a copy; the row's own
        // text is still needed for the comparison and the messages.
        std::string resolved = c.location;
        // The result says whether an inner location replaced the text. On false the argument is
        // left as it came, so a caller can use the string either way.
        EXPECT_EQ(ResolveInnerLocation(resolved), !c.extra.empty()) << c.location;
        EXPECT_EQ(resolved, c.extra.empty() ? c.location : c.extra) << c.location;
    }
}

TEST(ExplorerTabStrip, TabsToolBarsAndButtonsOfTheTabs)
{
    // Built from a null pointer and given no window. The lookups from tab to tool bar or button
    // and back need only the class's tables.
    const CExplorerToolBarWindowKRVT strip(nullptr);
    struct Case {
        int tab;
        std::string toolBar;
        // Null for a tab without a button list. 1395 has a tool bar but no first button, while
        // 1396 and 42 have neither, so one can't be concluded from the other.
        const char* firstButton;
    };
    for (const Case& c : {Case{1391, "IDC_TOOLBAR_IMPORT", "IDC_BUTTON_MYOWN"},
                          Case{1392, "IDC_TOOLBAR_PLUGINS", "IDC_BUTTON_PLUGINS_STANDARD"},
                          Case{1393, "IDC_TOOLBAR_TITLES", "IDC_BUTTON_TITLES_STANDARD"},
                          Case{1394, "IDC_TOOLBAR_EFFECTS", "IDC_BUTTON_SM_BRIGHTNESS_SUB_PAGE"},
                          Case{1395, "IDC_TOOLBAR_MOVE", nullptr}, Case{1396, "", nullptr}, Case{42, "", nullptr}}) {
        EXPECT_EQ(CExplorerToolBarWindowKRVT::GetToolBarName(c.tab), c.toolBar) << c.tab;
        // The way back is tried only for a real name; an empty one belongs to no tab and is
        // answered with -1 further down.
        if (!c.toolBar.empty()) {
            EXPECT_EQ(CExplorerToolBarWindowKRVT::GetTabOfToolBar(c.toolBar.c_str()), c.tab) << c.tab;
        }
        // EXPECT_STREQ takes two nulls as equal but a null and an empty text as different, so a
        // tab without buttons has to answer null, not "".
        EXPECT_STREQ(strip.GetFirstButtonOfTab(c.tab), c.firstButton) << c.tab;
        if (c.firstButton) {
            EXPECT_EQ(strip.GetTabOfButton(c.firstButton), c.tab) << c.tab;
        }
    }
    // Two tool bars lead to tab 1391, while GetToolBarName(1391) gives the plain
    // "IDC_TOOLBAR_IMPORT". Going from name to tab and back may therefore end at another name.
    EXPECT_EQ(CExplorerToolBarWindowKRVT::GetTabOfToolBar("IDC_TOOLBAR_IMPORT_1ST_TAB"), 1391);
    // A name has to match whole and in its exact case: a trailing underscore or small letters
    // already give -1. The cast gives the null the type of the other items, without which the list
    // has no single element type.
    for (const char* unknown : {"IDC_TOOLBAR_IMPORT_", "idc_toolbar_move", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(CExplorerToolBarWindowKRVT::GetTabOfToolBar(unknown), -1) << (unknown ? unknown : "null");
    // The first list that holds a name gives its tab.
    EXPECT_EQ(strip.GetTabOfButton("IDC_BUTTON_TRANSITION"), 1392);
    // The button's name speaks of moving, yet its tab is 1394 and not 1395, the tab of
    // "IDC_TOOLBAR_MOVE". The lists decide, not the wording of the name.
    EXPECT_EQ(strip.GetTabOfButton("IDC_BUTTON_SM_MOVE_SUB_PAGE"), 1394);
    EXPECT_EQ(strip.GetTabOfButton("IDC_BTN_LORQUEN"), 1391);
    EXPECT_EQ(strip.GetTabOfButton("IDC_BUTTON_NOWHERE"), -1);
    EXPECT_EQ(strip.GetTabOfButton(nullptr), -1);
    // Without a window only -1 is answered as asked.
    CExplorerToolBarWindowKRVT unmade(nullptr);
    EXPECT_EQ(unmade.SetTabButton(-1), -1);
    // A real tab id comes back as 0 when there is no window to switch, and asking for the checked
    // folder button then gives an empty text.
    EXPECT_EQ(unmade.SetTabButton(1391), 0);
    EXPECT_EQ(unmade.GetCheckedFolderButton(1391), "");
}

// Windows draws "&&" as one "&" and takes a single "&" as the mark of an access key. The two in
// the table become four in the caption, so one pass of that rule gives back the table's text.
TEST(ExplorerTabStrip, CaptionsShowTheirAmpersands)
{
    EXPECT_EQ(CExplorerToolBarWindowKRVT::TabCaption(2538), "Multimedia");
    // "Segmento && Zoom" in the table: every "&" doubled.
    EXPECT_EQ(CExplorerToolBarWindowKRVT::TabCaption(7824), "Segmento &&&& Zoom");
    // An id without a text gives an empty caption.
    EXPECT_EQ(CExplorerToolBarWindowKRVT::TabCaption(0), "");
}

TEST(ExplorerToolBarNames, AlignmentButtonsAndListsOfTheSkin)
{
    struct Case {
        const char* name;
        // Counted from 0, while the names count from 1: "ALIGNMENT3" is 2 and "ALIGNMENT10" is 9,
        // so the digits are read as one number. -1 stands for no usable number.
        int alignment;
        // The name has to begin with "IDC_BUTTON" and go on to "_ALIGNMENT"; what stands between
        // them is free, as "xyz" shows. "IDC_BTN_ALIGNMENT2" and "X_IDC_BUTTON_ALIGNMENT2" miss
        // the beginning.
        bool isAlignment;
    };
    for (const Case& c : {Case{"IDC_BUTTON4_ALIGNMENT3", 2, true}, Case{"IDC_BUTTON_ALIGNMENT2", 1, true},
                          Case{"IDC_BUTTONxyz_ALIGNMENT10", 9, true}, Case{"IDC_BUTTON1_ALIGNMENT", -1, true},
                          Case{"IDC_BUTTON1_ALIGNMENTx", -1, true}, Case{"IDC_BTN_ALIGNMENT2", -1, false},
                          Case{"IDC_BUTTON_FUN", -1, false}, Case{"X_IDC_BUTTON_ALIGNMENT2", -1, false}}) {
        // The two functions differ on "IDC_BUTTON1_ALIGNMENT": it is an alignment button by its
        // name, but it has no arrangement. Code that knows only that a name is an alignment button
        // must still expect -1 here.
        EXPECT_EQ(ParseAlignmentButton(c.name), c.alignment) << c.name;
        EXPECT_EQ(IsAlignmentButtonName(c.name), c.isAlignment) << c.name;
    }
    // Names are compared whole: the first start's tool bar does not hide the other.
    EXPECT_FALSE(IsNameListed("IDC_TOOLBAR_IMPORT_1ST_TAB", "IDC_TOOLBAR_IMPORT"));
    EXPECT_TRUE(IsNameListed("IDC_TOOLBAR_IMPORT_1ST_TAB", "IDC_TOOLBAR_IMPORT_1ST_TAB"));
    // Blanks around a listed name are ignored, both after the comma and at the end of the list.
    EXPECT_TRUE(IsNameListed("IDC_TOOLBAR_PLUGINS, IDC_TOOLBAR_MOVE ", "IDC_TOOLBAR_MOVE"));
    // The start of a listed name is not a match, although "IDC_TOOLBAR" begins both entries.
    EXPECT_FALSE(IsNameListed("IDC_TOOLBAR_PLUGINS,IDC_TOOLBAR_MOVE", "IDC_TOOLBAR"));
    EXPECT_FALSE(IsNameListed("", "IDC_TOOLBAR_MOVE"));
}

TEST(ExplorerSubWindows, TheFactorysTemplatesAndScrollingPages)
{
    struct Case {
        const char* name;
        // 0 for a name the factory doesn't know, which includes a known name in small letters.
        int templateId;
        // Can't be derived from the template: 7793 serves both "IDC_DIALOG_SM_DECORATE_SUB_PAGE",
        // which doesn't scroll, and "IDC_DIALOG_SM_DECORATE_MIX_SUB_PAGE", which does. A new page
        // needs an answer in both functions.
        bool scrolls;
    };
    for (const Case& c :
         {Case{"IDC_DIALOG_SM_ROT_SUB_PAGE", 6873, true}, Case{"IDC_DIALOG_SM_DECORATE_SUB_PAGE", 7793, false},
          Case{"IDC_DIALOG_SM_DECORATE_MIX_SUB_PAGE", 7793, true}, Case{"IDC_DIALOG_SM_ONECLICK_SUB_PAGE", 7828, false},
          Case{"IDC_DIALOG_EFFECT_VIEW_DLG", 8585, true}, Case{"IDC_DIALOG_EFFECT_VIEW_CONTROL_BUTTONS", 8588, false},
          Case{"IDC_DIALOG_FADES", 7831, false}, Case{"IDC_DIALOG_TITLES", 7831, false},
          Case{"IDC_DIALOG_PREV_NEXT", 7827, false}, Case{"IDC_DIALOG_SM_VPM", 9000, true},
          Case{"IDC_DIALOG_SM_COLOR_SUB_PAGE", 8932, true}, Case{"idc_dialog_fades", 0, false},
          Case{"IDC_DIALOG_UNKNOWN", 0, false}}) {
        EXPECT_EQ(SubWindowTemplateId(c.name), c.templateId) << c.name;
        EXPECT_EQ(IsEffectSubPage(c.name), c.scrolls) << c.name;
    }
}

// A configuration bound to a record of its own. A test first puts user buttons into the record,
// then calls FillButtonTable, and only then looks at the table.
class ExplorerButtonTable : public ::testing::Test {
protected:
    // Declared before the configuration, which is handed its address: members are destroyed in
    // reverse order, so the record outlives the object that points to it.
    ExplorerViewState record;
    CExplorerConfigEasyKRVT config;
    void SetUp() override { config.BindViewState(&record); }
    // A missing button gives "(none)", since an empty location is a valid answer for buttons that
    // are in the table but open nothing.
    std::string Location(const std::string& name) const
    {
        const auto& buttons = config.GetButtons();
        const auto it = buttons.find(name);
        return it == buttons.end() ? "(none)" : it->second.location;
    }
};

TEST_F(ExplorerButtonTable, ChosenRowsOfTheTable)
{
    // The path comes without a prefix. Filling the table turns it into "fs::C:\\Clips".
    record.userButtons["IDC_USER_BUTTON_00000"] = {"Clips", "C:\\Clips", "IDC_TOOLBAR_IMPORT", 6666};
    // A user button of a fixed button's name replaces it.
    record.userButtons["IDC_BUTTON_TAKES"] = {"Mine", "db::", "IDC_TOOLBAR_IMPORT", 6665};
    // The folder buttons take their paths from this global while the table is filled. The copy is
    // put back straight after FillButtonTable, before the first check, so that other tests find
    // their folders unchanged.
    const SaveSampleBaseInfo saved = SaveSampleBase;
    strcpy(SaveSampleBase.IFXDirectory, "/fx/");
    strcpy(SaveSampleBase.EpisodesDirectory, "/episodes/");
    strcpy(SaveSampleBase.SlideDirectory, "/slides/");
    config.FillButtonTable();
    SaveSampleBase = saved;
    // The expected path comes from the function that finds the program's content, so the rows hold
    // wherever the program is installed.
    const std::string content = GetContentFilePath("Plugins/Wipes/", 0);
    struct Case {
        const char* name;
        std::string location;
    };
    // Several buttons may share one location: FUN and DECORATE_PRO open the same page, DRIVES and
    // COMPUTER the same "fs::". A location alone thus doesn't identify a button.
    for (const Case& c : {
             Case{"IDC_BUTTON_SM_COLOR_SUB_PAGE", "cl::IDC_DIALOG_SM_COLOR_SUB_PAGE,IDC_DIALOG_PREV_NEXT,LAYOUTSET=1"},
             Case{"IDC_BUTTON_WIPES", "cl::IDC_DIALOG_FADES(fs::" + content + ")"},
             Case{"IDC_BUTTON_FUN", "cl::IDC_DIALOG_SM_DECORATE_FUN_SUB_PAGE"},
             Case{"IDC_BUTTON_DECORATE_PRO", "cl::IDC_DIALOG_SM_DECORATE_FUN_SUB_PAGE"},
             Case{"IDC_BUTTON_SM_DECORATE_SUB_PAGE", "cl::IDC_DIALOG_SM_DECORATE_SUB_PAGE"},
             Case{"IDC_BUTTON_SM_CREATIVE", ""},
             Case{"IDC_AUDIOFX_MAIN", ""},
             Case{"IDC_BUTTON4_ALIGNMENT3", ""},
             Case{"IDC_BUTTON_DRIVES", "fs::"},
             Case{"IDC_BUTTON_DATABASE", "db::"},
             Case{"IDC_BUTTON_ONLINE_ALBUM", "oa::"},
             Case{"IDC_EXPLORER_BUTTON_COMPUTER", "fs::"},
             Case{"IDC_BUTTON_EFFECTS_STANDARD", "fs::" + GetContentFilePath("VideoEffects/standard/", 0)},
             Case{"IDC_VIDEOFX", "fs::/fx/"},
             Case{"IDC_VIDEOMIXFX", "fs::/fx/VideoMixFX"},
             Case{"IDC_BUTTON_EPISODES", "fs::/episodes/"},
             Case{"IDC_BUTTON_TRANSITION", "fs::/slides/"},
             Case{"IDC_USER_BUTTON_00000", "fs::C:\\Clips"},
             Case{"IDC_BUTTON_TAKES", "db::"},
         })
        EXPECT_EQ(Location(c.name), c.location) << c.name;
    // The prefix is added in the bound record too, not only in the table, so a later save of the
    // record would hold the completed location.
    EXPECT_EQ(record.userButtons["IDC_USER_BUTTON_00000"].location, "fs::C:\\Clips");
    const ExplorerUserButtonEntry& user = config.GetButtons().at("IDC_USER_BUTTON_00000");
    EXPECT_EQ(user.toolbar, "IDC_TOOLBAR_IMPORT");
    EXPECT_EQ(user.id, 6666);
    // A fixed button starts without a tool bar and with the id -1, unlike the user button above,
    // which brings both from the record.
    const ExplorerUserButtonEntry& fun = config.GetButtons().at("IDC_BUTTON_FUN");
    EXPECT_EQ(fun.caption, "Fun");
    EXPECT_EQ(fun.toolbar, "");
    EXPECT_EQ(fun.id, -1);
    // A caption the string table lacks is empty.
    EXPECT_EQ(config.GetButtons().at("IDC_BUTTON_SM_VPM").caption, "");
    // On a path that ends in a slash, parent_path() drops only the slash: "/home/x/" gives "x",
    // but "/home/x" gives "home". The expected caption depends on how the profile folder's path
    // ends.
    EXPECT_EQ(config.GetButtons().at("IDC_EXPLORER_BUTTON_MYFOLDER").caption,
              std::filesystem::path(GetSpecialFolderPath(CSIDL_PROFILE)).parent_path().filename().string());
}

TEST_F(ExplorerButtonTable, ALocationFindsTheButtonThatOpensOrLinksIt)
{
    record.userButtons["IDC_USER_BUTTON_00001"] = {"a", "fs::/v/", "", -1};
    record.userButtons["IDC_USER_BUTTON_00002"] = {"b", "fs::/v/", "", -1};
    record.userButtons["IDC_USER_BUTTON_00003"] = {"c", "fs::/w/sub/", "", -1};
    record.userButtons["IDC_USER_BUTTON_00004"] = {"d", "fs::/w/", "", -1};
    record.userButtons["IDC_USER_BUTTON_00005"] = {"e", "cl::IDC_DIALOG_FADES(fs::/l/)", "", -1};
    record.userButtons["IDC_USER_BUTTON_00006"] = {"f", "fs::/l/", "", -1};
    record.userButtons["IDC_USER_BUTTON_00007"] = {"g", "cl::IDC_DIALOG_FADES(fs::/l/x)", "", -1};
    config.FillButtonTable();
    struct Case {
        const char* location;
        // The whole location has to match, so "fs::/w/sub/deeper/" finds nothing. Of buttons with
        // the same location the last wins, 00002 for "fs::/v/". A page that links the folder in
        // parentheses goes before a button that opens it directly: "fs::/l/" gives 00005, not
        // 00006.
        const char* byLocation;
        // The button whose location is the longest start of the path. "fs::/w/sub/deeper/" begins
        // with the locations of 00003 and 00004, and 00003 is the longer. Of equally long ones the
        // first wins, 00001 for "fs::/v/", the reverse of the search by location.
        const char* byPath;
    };
    for (const Case& c :
         {Case{"fs::/v/", "IDC_USER_BUTTON_00002", "IDC_USER_BUTTON_00001"},
          Case{"fs::/w/sub/", "IDC_USER_BUTTON_00003", "IDC_USER_BUTTON_00003"},
          Case{"fs::/w/sub/deeper/", "", "IDC_USER_BUTTON_00003"}, Case{"fs::/w/other/", "", "IDC_USER_BUTTON_00004"},
          Case{"fs::/l/", "IDC_USER_BUTTON_00005", "IDC_USER_BUTTON_00006"}, Case{"fs::/nowhere/", "", ""}})
        EXPECT_EQ(config.FindButtonForLocation(c.location), c.byLocation) << c.location;
    for (const Case& c :
         {Case{"fs::/v/", "", "IDC_USER_BUTTON_00001"}, Case{"fs::/w/sub/deeper/", "", "IDC_USER_BUTTON_00003"},
          Case{"fs::/w/other/", "", "IDC_USER_BUTTON_00004"}, Case{"db::\nx", "", "IDC_BUTTON_DATABASE"},
          Case{"zz::/v/", "", ""}})
        EXPECT_EQ(config.FindButtonForPath(c.location), c.byPath) << c.location;
    // Elsewhere on the disk the longest start is that of the drives' list.
    EXPECT_EQ(Location(config.FindButtonForPath("fs::/nowhere/")), "fs::");
}

class CdromDrives : public ::testing::Test {
protected:
    tev::test::TempDir temp;
    // The drive map belongs to the whole process. It is emptied before the temporary folder goes,
    // so no letter is left pointing to a deleted folder.
    void TearDown() override { SetDriveMap(""); }
    // Makes a folder named after the letter and maps it as an optical drive. The answer ends in a
    // slash, the form in which FindCdromLocation gives a drive.
    std::string Drive(char letter)
    {
        const std::filesystem::path root = temp.Path() / std::string(1, letter);
        std::filesystem::create_directories(root);
        SetDriveRoot(letter, root.c_str(), DRIVE_CDROM);
        return root.string() + "/";
    }
};

TEST_F(CdromDrives, TheButtonOpensTheFirstDriveWithADiscOfTheFirstRun)
{
    // Start without any letters, so that drives mapped earlier can't be found. With none, the
    // search answers with a fixed text that names no drive.
    SetDriveMap("");
    EXPECT_EQ(FindCdromLocation(), "no:\\cdrom\\found");
    const std::string d = Drive('D'), e = Drive('E');
    EXPECT_EQ(FindCdromLocation(), d) << "no disc in either";
    // The unnamed stream is closed at the end of the statement, so the file is on the disk before
    // the search looks for it.
    std::ofstream(e + "AUTORUN.INF") << "x";
    EXPECT_EQ(FindCdromLocation(), e) << "the disc in the second";
    // A folder of the root is no disc's file.
    std::filesystem::create_directories(d + "VIDEO_TS");
    EXPECT_EQ(FindCdromLocation(), e);
    std::ofstream(d + "README") << "x";
    // Both drives hold a file now, and the earlier letter wins.
    EXPECT_EQ(FindCdromLocation(), d);
    // A drive after the first run of optical drives is not looked at.
    SetDriveMap("");
    const std::string first = Drive('D');
    // A fixed disk at E ends the run that begins at D, so F belongs to a second run.
    SetDriveRoot('E', temp.Path().c_str(), DRIVE_FIXED);
    const std::string later = Drive('F');
    std::ofstream(later + "disc") << "x";
    EXPECT_EQ(FindCdromLocation(), first);
}

} // namespace

namespace {

TEST_F(ExplorerButtonTable, TheHintOfAButtonIsItsFolderOrTheCaptionOfItsPages)
{
    record.userButtons["IDC_USER_BUTTON_00000"] = {"Clips", "/video/clips/", "IDC_TOOLBAR_IMPORT", 6666};
    config.FillButtonTable();
    struct Case {
        const char* name;
        // A location with a folder gives the folder, also when it sits in a page's parentheses. A
        // page without one gives the button's caption. A database button and an unknown name give
        // an empty text.
        std::string hint;
    };
    for (const Case& c : {Case{"IDC_USER_BUTTON_00000", "/video/clips/"},
                          Case{"IDC_BUTTON_WIPES", GetContentFilePath("Plugins/Wipes/", 0)},
                          Case{"IDC_BUTTON_SM_COLOR_SUB_PAGE", "Colore"}, Case{"IDC_BUTTON_FUN", "Fun"},
                          Case{"IDC_BUTTON_DATABASE", ""}, Case{"IDC_BUTTON_NOWHERE", ""}})
        EXPECT_EQ(config.ButtonHintText(c.name), c.hint) << c.name;
    // The hint is the folder the help tip is given.
    KeptServiceTables kept;
    const SaveSampleBaseInfo saved = SaveSampleBase;
    // "/video/clips/" lies below this folder, which is what makes the help topic "help_ifx".
    strcpy(SaveSampleBase.IFXDirectory, "/video/");
    // Static, so that the lambda can use it without a capture; only a lambda that captures nothing
    // converts to a plain function pointer.
    static std::vector<std::string> topics;
    GetMainFrameServices().ShowHelpTip = [](int, const char* topic, const char*, POINT) { topics.push_back(topic); };
    config.zqtbToolTipNeeded(CZQ_Sender{}, 0, "IDC_USER_BUTTON_00000");
    SaveSampleBase = saved;
    EXPECT_EQ(topics, std::vector<std::string>{"help_ifx"});
    // The strip's tab tool bars name the buttons' tool bars; a user button
    // keeps its own.
    config.UpdateButtonToolbarNames([](const std::string& name) {
        return name == "IDC_BUTTON_WIPES" ? std::string("IDC_TOOLBAR_PLUGINS") : std::string();
    });
    EXPECT_EQ(config.GetButtons().at("IDC_BUTTON_WIPES").toolbar, "IDC_TOOLBAR_PLUGINS");
    EXPECT_EQ(config.GetButtons().at("IDC_BUTTON_FUN").toolbar, "");
    // The callback answers with an empty name for this button as well, but the tool bar from the
    // record is not overwritten.
    EXPECT_EQ(config.GetButtons().at("IDC_USER_BUTTON_00000").toolbar, "IDC_TOOLBAR_IMPORT");
}

} // namespace

namespace {

// Tells the window's listeners again from inside their event.
struct EchoingListener : CExplorerLayoutWindowKRVTListener {
    // Has to be set before the first event, as both handlers use it unchecked.
    CExplorerLayoutWindowKRVTListenerAccu* accu = nullptr;
    std::vector<std::string> heard;
    void OnTabActivated(CExplorerLayoutWindow*, int tabId) override
    {
        heard.push_back("tab " + std::to_string(tabId));
        // The nested event carries another id, so one that got through would be heard as "tab
        // 1392" and could be told from the first.
        accu->NotifyTabActivated(nullptr, tabId + 1);
        accu->NotifyShown(nullptr, true);
    }
    void OnShown(CExplorerLayoutWindow*, bool shown) override
    {
        heard.push_back(shown ? "shown" : "hidden");
        // Sent with false for the same purpose: an echo that isn't dropped would show as "hidden".
        // Without the dropping, the two handlers would call each other without end.
        accu->NotifyShown(nullptr, false);
    }
};

TEST(ExplorerLayoutListeners, AnEventSentFromInsideOneOfItsKindIsDropped)
{
    CExplorerLayoutWindowKRVTListenerAccu accu;
    EchoingListener first, second;
    first.accu = second.accu = &accu;
    accu.Add(&first);
    accu.Add(&second);
    accu.NotifyTabActivated(nullptr, 1391);
    // Each hears the tab once and each listener's nested showing once; the
    // nested tab and the showing's own echo are dropped.
    for (EchoingListener* listener : {&first, &second}) {
        // The order differs between the two. The listener told first hears tab, shown, shown; the
        // other already hears the first one's nested showing and gets shown, tab, shown. Sorting
        // makes both lists comparable.
        std::ranges::sort(listener->heard);
        EXPECT_EQ(listener->heard, (std::vector<std::string>{"shown", "shown", "tab 1391"}));
    }
    // Once sent, the kind is heard again.
    accu.NotifyShown(nullptr, false);
    EXPECT_EQ(first.heard.back(), "hidden");
}

} // namespace

namespace {

// A tab tool bar of two arrangements: the alignment button heads the first
// column, C below it, B in a second column; arrangement 2 puts C lower.
constexpr const char* kAlignedBar = R"([dialog]
name=Aligned
template=Dialog.Debug
position=0,0,200,200
controlTemplateFile=../templates.ini
buttonStandardTemplate=Button.Debug

[IDC_BUTTON4_ALIGNMENT2]
create=create
type=CZQ_UniButton
template=Button.Debug
position=0,0,60,20
style=WS_CHILD|WS_VISIBLE

[IDC_BUTTON_C]
create=create
type=CZQ_UniButton
template=Button.Debug
position=0,24,60,44
style=WS_CHILD|WS_VISIBLE

[IDC_BUTTON_B]
create=create
type=CZQ_UniButton
template=Button.Debug
position=70,0,130,20
style=WS_CHILD|WS_VISIBLE

[ALIGNMENT1]
c=IDC_BUTTON_C,0,ZQGUI_LEFT,ZQGUI_TOP,0,0,0,0,-24,0,0

[ALIGNMENT2]
c=IDC_BUTTON_C,0,ZQGUI_LEFT,ZQGUI_TOP,0,0,0,0,-100,0,0
)";

// Builds a real tool bar from files: the templates lie in the temporary folder and "Aligned.ini"
// in its "explorer" folder, because the bar names "../templates.ini" relative to itself.
class ExplorerAlignments : public ExplorerButtonTable {
protected:
    tev::test::TempDir temp;
    HWND parent = nullptr;
    void SetUp() override
    {
        ExplorerButtonTable::SetUp();
        // The bar's controls are made from these window classes, so they have to be registered
        // before CreateTabToolBar.
        RegisterSkinnedControlClasses();
        // The program's templates beside the tool bar's folder.
        const std::filesystem::path skin = ProgramFilePath("Bitmaps/zqgui.4.0/");
        for (const auto& file : std::filesystem::directory_iterator(skin))
            if (file.is_regular_file() && file.path().extension() != ".ini")
                std::filesystem::copy_file(file.path(), temp.Path() / file.path().filename());
        std::filesystem::copy_file(skin / "templates.ini", temp.Path() / "templates.ini");
        std::filesystem::create_directories(temp.Path() / "explorer");
        std::ofstream(temp.Path() / "explorer/Aligned.ini") << kAlignedBar;
        // Away from the screen's left edge, so that no button's left is 0.
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 40, 30, 300, 300, nullptr,
                                nullptr, nullptr, nullptr);
        config.SetLayoutFile((temp.Path() / "explorer").string().append("/").c_str(), "none.ini");
        // A failed ASSERT in SetUp skips the test's body, which would otherwise use a tool bar
        // that doesn't exist. TearDown still runs.
        ASSERT_TRUE(config.CreateTabToolBar({1394, "IDC_TOOLBAR_EFFECTS", "Aligned.ini"}, CWnd::FromHandle(parent)));
        config.ShowTabToolBar(1394);
    }
    // Destroying a window destroys its children too, so the tool bar's windows go here, before the
    // configuration itself is destroyed.
    void TearDown() override { DestroyWindow(parent); }
    // Gives screen coordinates, which move with the parent window; the test compares only
    // distances between two buttons. The name has to exist in the bar, as the control found is
    // used unchecked.
    RECT Place(const char* name)
    {
        CZQ_ToolBar* bar = config.GetTabToolBar(1394);
        RECT r{};
        bar->FindControlByName(name)->GetWindowRect(&r);
        return r;
    }
};

TEST_F(ExplorerAlignments, AnAlignmentButtonArrangesItsToolBarUntilAButtonOfItsColumnIsPressed)
{
    CZQ_ToolBar* bar = config.GetTabToolBar(1394);
    ASSERT_TRUE(bar);
    // C's distance below the alignment button.
    const auto below = [&] { return Place("IDC_BUTTON_C").top - Place("IDC_BUTTON4_ALIGNMENT2").top; };
    const int first = below();
    EXPECT_EQ(first, 24);
    config.OnToolbarButtonPressed("IDC_BUTTON4_ALIGNMENT2", 1, 0);
    EXPECT_EQ(config.GetAlignment(), 1);
    EXPECT_EQ(bar->GetLayoutManager()->GetCurrentSet(), 1);
    // C stands 24 below the alignment button in the first arrangement and 100 in the second, from
    // the -24 and -100 in their lines. The distance grows by 76.
    EXPECT_EQ(below() - first, 100 - 24) << "arranged as the second set says";
    EXPECT_EQ(config.GetActiveButton(), "") << "an alignment button opens nothing";
    // A button of another column keeps the arrangement.
    config.OnToolbarButtonPressed("IDC_BUTTON_B", 1, 0);
    // B spans 70 to 130 and the alignment button 0 to 60, so they share no column. C spans 0 to 60
    // as well, which is why pressing it resets the arrangement.
    EXPECT_EQ(config.GetAlignment(), 1);
    EXPECT_EQ(config.GetActiveButton(), "IDC_BUTTON_B");
    // One of the alignment button's column brings the first back.
    config.OnToolbarButtonPressed("IDC_BUTTON_C", 1, 0);
    EXPECT_EQ(config.GetAlignment(), 0);
    EXPECT_EQ(bar->GetLayoutManager()->GetCurrentSet(), 0);
    EXPECT_EQ(below(), first);
    // Pressed again, C changes nothing; a set the bar lacks is not chosen.
    EXPECT_FALSE(config.SelectAlignment("IDC_BUTTON_C"));
    // "ALIGNMENT7" asks for set 6, but the bar has only 0 and 1.
    EXPECT_FALSE(config.SelectAlignment("IDC_BUTTON4_ALIGNMENT7"));
    EXPECT_EQ(config.GetAlignment(), 0);
}

} // namespace

namespace {

// The explorer window's control template sets the column's and the icons'
// looks; keys it lacks keep theirs, short rectangles count missing numbers
// as 0.
TEST(ExplorerTemplateSettings, TheWindowsControlTemplateSetsTheColumnAndTheIcons)
{
    RegisterSkinnedControlClasses();
    struct Case {
        const char* settings;
        int distance;
        bool autoHide;
        // In the order left, top, right, bottom. A key that is present replaces the whole
        // rectangle: "7 8" gives 7, 8, 0, 0 and doesn't keep the default 5 at the bottom. Blanks
        // separate the numbers as well as commas do.
        RECT margins;
        SIZE expansion;
    };
    const Case cases[] = {
        {"", 5, true, {0, 5, 0, 5}, {0, 0}},
        {"browseControlsDistance=9\nautoHideToolbarScrollbar=0\ntoolbarMargins=1,2,3,4\niconExpansion=10,4\n",
         9,
         false,
         {1, 2, 3, 4},
         {10, 4}},
        {"toolbarMargins=7 8\niconExpansion=6\n", 5, true, {7, 8, 0, 0}, {6, 0}},
    };
    for (const Case& c : cases) {
        // A new folder for each case gives its ini files new paths, so nothing read for the case
        // before can answer for this one.
        tev::test::TempDir temp;
        const std::string folder = temp.Path().string() + "/";
        std::ofstream(folder + "Window.ini") << "[dialog]\nname=Window\ntemplate=Face\nposition=0,0,200,100\n"
                                                "controlTemplateFile=Template.ini\ndialogIniFlags=ZQBDD_FLAG_NONE\n";
        // The settings have to stand before "[Face]", or they would belong to that section and not
        // to "[initialization]".
        std::ofstream(folder + "Template.ini") << "[initialization]\n"
                                               << c.settings << "\n[Face]\ncontrolClass=CZQ_BeautyDialog\n";
        HWND parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                     nullptr, nullptr, nullptr, nullptr);
        {
            // The block ends the configuration's life before its parent window is destroyed below.
            CExplorerConfigEasyKRVT config;
            config.SetLayoutFile(folder.c_str(), "Window.ini");
            ASSERT_TRUE(config.CreateMainWindow(CWnd::FromHandle(parent), 900, true)) << c.settings;
            EXPECT_EQ(config.GetBrowseControlsDistance(), c.distance) << c.settings;
            EXPECT_EQ(config.IsToolbarScrollbarAutoHidden(), c.autoHide) << c.settings;
            const RECT& margins = config.GetToolbarMargins();
            // RECT has no comparison of its own, so the four sides are compared one by one.
            EXPECT_TRUE(margins.left == c.margins.left && margins.top == c.margins.top &&
                        margins.right == c.margins.right && margins.bottom == c.margins.bottom)
                << c.settings;
            EXPECT_EQ(config.GetIconExpansion().cx, c.expansion.cx) << c.settings;
            EXPECT_EQ(config.GetIconExpansion().cy, c.expansion.cy) << c.settings;
        }
        DestroyWindow(parent);
    }
}

} // namespace
