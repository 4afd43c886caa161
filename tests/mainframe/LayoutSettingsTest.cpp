// The settings form of layouts: name lists, headers and window sections
// read from surface.ini and the program ini, and the user's layouts
// written at exit, read back by python's configparser and by the program.
#include "LayoutFixture.h"

#include "core/Logger.h"
#include "mainframe/LayoutSettings.h"

#include <gtest/gtest.h>

namespace {

const char* const kTwoLayouts = R"([LAYOUT]
count=3
0=Edit
1=EditFree
2=Broken

[LAYOUT:EDIT]
flags=LAYOUT_WINDOW_VISIBLE_MAINFRAME | layout_window_visible_video|LAYOUT_WINDOW_VISIBLE_EXPLORER
options=LAYOUT_OPT_EMBEDDED|LAYOUT_OPT_ACTUAL_SET
number=LAYOUT_NUM_EDIT

[LAYOUT:EDITFREE]
flags=LAYOUT_WINDOW_VISIBLE_MAINFRAME|LAYOUT_WINDOW_VISIBLE_VIDEO
options=LAYOUT_OPT_FREE|0x10000
number=layout_num_edit
allowedWindows=LAYOUT_WINDOW_VISIBLE_MAINFRAME|LAYOUT_WINDOW_VISIBLE_VIDEO|LAYOUT_WINDOW_VISIBLE_EXPLORER

[LAYOUT:BROKEN]
flags=LAYOUT_WINDOW_VISIBLE_MAINFRAME
number=5

[LAYOUT:GLOBAL:LAYOUT_WINDOW_VISIBLE_VIDEO]
flags=LAYOUT_WND_FLAG_LINK_POS_SAME_TYPE
minSize=160, 120
aspectRatio=4:3
align000=LAYOUT_WINDOW_VISIBLE_MAINFRAME, ZQGUI_RIGHT, ZQGUI_TOP, ZQGUI_RIGHT, ZQGUI_TOP, ZQGUI_SIZEX|ZQGUI_SIZEY, 400, -40, 8, -340, 0, 0
align004=0, ZQGUI_LEFT, ZQGUI_TOP, ZQGUI_RIGHT, ZQGUI_BOTTOM, 0, 0, 0, 0, 0, 0, 0

[LAYOUT:EDIT:LAYOUT_WINDOW_VISIBLE_EXPLORER]
position=5, 5, 105, 105

[LAYOUT:EDIT:LAYOUT_WINDOW_VISIBLE_VIDEO]
flags=LAYOUT_WND_FLAG_ALWAYS_MAXIMIZED
defaultPosition=10, 20, 330, 260
defaultPosForRes000=0, 0, 640, 480, 1920, 1080
)";

std::string PythonSections(const std::string& file)
{
    const auto r = tev::test::RunCommand(
        {"python3", "-c",
         "import configparser,sys\n"
         "c=configparser.RawConfigParser(comment_prefixes=(';',),strict=False,interpolation=None)\n"
         "c.optionxform=str\n"
         "c.read(sys.argv[1])\n"
         "for s in sorted(c.sections()):\n"
         "  for k,v in c.items(s): print(s+'.'+k+'='+v)\n",
         file});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

} // namespace

TEST(LayoutNames, FlagWordsAreWrittenAsNameListsAndUnknownBitsAreLost)
{
    struct Case {
        int64_t value;
        std::span<const LayoutName> table;
        const char* text;
    };
    const Case cases[] = {
        {0x4001, LayoutWindowFlagNames(),
         "LAYOUT_WND_FLAG_INVISIBLE_FORCE_FREE_LAYOUT|LAYOUT_WND_FLAG_ALWAYS_MAXIMIZED"},
        {0x200, LayoutAnchorNames(), "LAYOUT_CENTERX|ZQGUI_CENTERX"},
        {0x3, LayoutWindowNames(), "LAYOUT_WINDOW_VISIBLE_MAINFRAME|LAYOUT_WINDOW_VISIBLE_VIDEO"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatLayoutNames(c.value, c.table, true), c.text);
        EXPECT_EQ(ParseLayoutNames(c.text, c.table, true, -7), c.value) << c.text;
    }
    // Nothing is written as "0", which names nothing and reads as the default.
    EXPECT_EQ(FormatLayoutNames(0, LayoutWindowFlagNames(), true), "0");
    EXPECT_EQ(ParseLayoutNames("0", LayoutWindowFlagNames(), true, -7), -7);
    // Option bits outside the table (0x10000) are not written; a number in a name list names nothing.
    EXPECT_EQ(FormatLayoutNames(0x10881, LayoutOptionNames(), true),
              "LAYOUT_OPT_EMBEDDED|LAYOUT_OPT_ACTUAL_SET|LAYOUT_OPT_DOCKING");
    EXPECT_EQ(FormatLayoutNames(0x10000, LayoutOptionNames(), true), "0");
    EXPECT_EQ(ParseLayoutNames("LAYOUT_OPT_FREE|0x10000", LayoutOptionNames(), true, 0), 0x2);
    EXPECT_EQ(ParseLayoutNames("0x10000|65536", LayoutOptionNames(), true, 9), 9);
    // Blanks go, case does not count, unknown names are ignored, nothing known keeps the default.
    EXPECT_EQ(ParseLayoutNames(" layout_window_visible_mainframe |  LAYOUT_WINDOW_VISIBLE_VIDEO||NOPE",
                               LayoutWindowNames(), true, 0),
              0x3);
    EXPECT_EQ(ParseLayoutNames("NOPE", LayoutWindowNames(), true, 42), 42);
    // Exact mode: the last match wins, numbers are not names.
    EXPECT_EQ(ParseLayoutNames("LAYOUT_NUM_EDIT|LAYOUT_NUM_BURN", LayoutNumberNames(), false, -1), 2);
    EXPECT_EQ(ParseLayoutNames("5", LayoutNumberNames(), false, -1), -1);
}

TEST(LayoutNames, AspectRatiosRulesAndRectanglesParseOrLeaveTheirField)
{
    struct Ratio {
        const char* text;
        double ratio;
    };
    for (const Ratio& r : {Ratio{"16:9", 16.0 / 9}, Ratio{"1,5", 1.5}, Ratio{"1.25", 1.25}, Ratio{"wide", 0},
                           Ratio{"4:0", 0}, Ratio{"-2", 0}, Ratio{"", 0}, Ratio{"nan", 0}})
        EXPECT_DOUBLE_EQ(ParseAspectRatio(r.text), r.ratio) << r.text;

    _tLayoutAlign rule;
    ASSERT_TRUE(
        ParseLayoutRule("LAYOUT_WINDOW_VISIBLE_MAINFRAME, ZQGUI_RIGHT, ZQGUI_TOP, ZQGUI_RIGHT, ZQGUI_BOTTOM, "
                        "0, -300, 0, 0, 0, 0, 0",
                        &rule));
    EXPECT_EQ(rule.refWindow, 1);
    EXPECT_EQ(rule.leftAnchor, 2);
    EXPECT_EQ(rule.bottomAnchor, 8);
    EXPECT_EQ(rule.offsets[0], -300);
    // Missing words read "0"; huge numbers are held at 32 bits.
    ASSERT_TRUE(ParseLayoutRule("LAYOUT_WINDOW_VISIBLE_VIDEO, ZQGUI_LEFT, 99999999999999999999", &rule));
    EXPECT_EQ(rule.refWindow, 2);
    EXPECT_EQ(rule.leftAnchor, 1);
    EXPECT_EQ(rule.offsets[0], 0);
    ASSERT_TRUE(ParseLayoutRule("0,0,0,0,0,0, 99999999999999999999, -99999999999999999999", &rule));
    EXPECT_EQ(rule.offsets[0], INT32_MAX);
    EXPECT_EQ(rule.offsets[1], INT32_MIN);
    RECT r{1, 2, 3, 4};
    EXPECT_FALSE(ParseLayoutRect("1, 2, x", &r));
    EXPECT_EQ(r.left, 1);
    EXPECT_TRUE(ParseLayoutRect("-5 6,7  8", &r));
    EXPECT_EQ(r.left, -5);
    EXPECT_EQ(r.bottom, 8);
}

class LayoutSettingsTest : public LayoutTest {};

TEST_F(LayoutSettingsTest, HeadersAndWindowSectionsReadAsWritten)
{
    WriteDefaults(kTwoLayouts);
    CLayoutWndManager& m = Load(LAYOUT_NUM_EDIT);
    ASSERT_EQ(m.Layouts().size(), 2u); // number 5 refuses the third
    CLayout* edit = m.Layouts()[0].get();
    CLayout* free = m.Layouts()[1].get();
    EXPECT_EQ(edit->GetVisibleWindows(), 0x7u);
    EXPECT_EQ(edit->GetAllowedWindows(), 0x7u); // no allowedWindows: the visible set
    EXPECT_EQ(free->GetAllowedWindows(), 0x7u);
    EXPECT_EQ(free->GetOptions(), LAYOUT_OPT_FREE); // 0x10000 names no option
    EXPECT_EQ(m.FindLayout(LAYOUT_NUM_EDIT), edit); // the ACTUAL_SET variant stands for its number

    _tLayoutWindowInfo video;
    ASSERT_TRUE(edit->GetWindowInfo(LAYOUT_WINDOW_VISIBLE_VIDEO, &video));
    // GLOBAL flags replaced, then the layout's or-ed in.
    EXPECT_EQ(video.flags, LAYOUT_WND_FLAG_LINK_POS_SAME_TYPE | LAYOUT_WND_FLAG_ALWAYS_MAXIMIZED);
    EXPECT_EQ(video.minSize.cx, 160);
    EXPECT_DOUBLE_EQ(video.aspectRatio, 4.0 / 3);
    EXPECT_EQ(video.alignCount, 1); // align004 is never read
    EXPECT_EQ(video.align[0].offsets[0], 400);
    ASSERT_TRUE(free->GetWindowInfo(LAYOUT_WINDOW_VISIBLE_VIDEO, &video));
    EXPECT_EQ(video.flags, LAYOUT_WND_FLAG_LINK_POS_SAME_TYPE);
    EXPECT_EQ(video.userFlags, 0u);
    // Allowed but without a section in the free variant: an empty info of its own id.
    _tLayoutWindowInfo explorer;
    ASSERT_TRUE(free->GetWindowInfo(LAYOUT_WINDOW_VISIBLE_EXPLORER, &explorer));
    EXPECT_EQ(explorer.wndID, LAYOUT_WINDOW_VISIBLE_EXPLORER);
    EXPECT_EQ(explorer.alignCount, 0);
    EXPECT_FALSE(edit->GetWindowInfo(LAYOUT_WINDOW_VISIBLE_BURN, &explorer));
    EXPECT_TRUE(edit->OnWindowRegistered(LAYOUT_WINDOW_VISIBLE_EXPLORER)); // prepared once, and it says so
}

TEST_F(LayoutSettingsTest, TheUsersLayoutsAreWrittenAtExitAndReadBack)
{
    WriteDefaults(kTwoLayouts);
    tev::test::WriteFileText(ProgramIni(),
                             "[LAYOUT]\ncount=1\n0=edit\n[LAYOUT:EDIT]\nnumber=LAYOUT_NUM_EDIT\n"
                             "flags=LAYOUT_WINDOW_VISIBLE_MAINFRAME\noptions=LAYOUT_OPT_EMBEDDED\n");
    {
        CLayoutWndManager& m = Load(LAYOUT_NUM_EDIT);
        ASSERT_EQ(m.Layouts().size(), 2u); // the user's "edit" updates the default "Edit"
        CLayout* edit = m.Layouts()[0].get();
        EXPECT_EQ(edit->GetVisibleWindows(), 0x1u);
        _tLayoutWindowInfo video;
        ASSERT_TRUE(edit->GetWindowInfo(LAYOUT_WINDOW_VISIBLE_VIDEO, &video));
        video.position = RECT{100, 50, 420, 290};
        video.flags |= 0x80000000; // no name covers it
        video.isMaximized = 1;
        edit->SetWindowInfo(video);
        manager.reset(); // saves
    }
    const std::string sections = PythonSections(ProgramIni());
    for (const char* line :
         {"LAYOUT.count=2", "LAYOUT.0=Edit", "LAYOUT.1=EditFree", "LAYOUT:EDIT.flags=LAYOUT_WINDOW_VISIBLE_MAINFRAME",
          "LAYOUT:EDIT.options=LAYOUT_OPT_EMBEDDED|LAYOUT_OPT_ACTUAL_SET", "LAYOUT:EDIT.number=LAYOUT_NUM_EDIT",
          "LAYOUT:EDIT.version=2", "LAYOUT:EDIT:LAYOUT_WINDOW_VISIBLE_VIDEO.position=100, 50, 420, 290",
          "LAYOUT:EDIT:LAYOUT_WINDOW_VISIBLE_VIDEO.flags=LAYOUT_WND_FLAG_LINK_POS_SAME_TYPE|"
          "LAYOUT_WND_FLAG_ALWAYS_MAXIMIZED",
          "LAYOUT:EDIT:LAYOUT_WINDOW_VISIBLE_VIDEO.isMaximized=1",
          "LAYOUT:EDIT:LAYOUT_WINDOW_VISIBLE_VIDEO.insertAfter=0", "LAYOUT:EDITFREE.options=LAYOUT_OPT_FREE"})
        EXPECT_NE(sections.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << sections;
    // Rules and sizes stay in surface.ini, and so does a position the user never changed.
    EXPECT_EQ(sections.find("align000"), std::string::npos);
    EXPECT_EQ(sections.find("LAYOUT_WINDOW_VISIBLE_EXPLORER.position"), std::string::npos);
    EXPECT_EQ(sections.find("minSize"), std::string::npos);

    CLayoutWndManager& again = Load(LAYOUT_NUM_EDIT);
    _tLayoutWindowInfo video;
    ASSERT_TRUE(again.Layouts()[0]->GetWindowInfo(LAYOUT_WINDOW_VISIBLE_VIDEO, &video));
    EXPECT_TRUE(SameRect(video.position, RECT{100, 50, 420, 290}));
    EXPECT_EQ(video.flags & 0x80000000, 0u); // no name covers it: lost on writing
    EXPECT_EQ(video.isMaximized, 1);
    EXPECT_EQ(again.Layouts()[1]->GetOptions(), LAYOUT_OPT_FREE);
}

TEST_F(LayoutSettingsTest, WithSaveLayoutOffTheProgramIniStaysAsItWas)
{
    WriteDefaults(kTwoLayouts);
    const std::string before = "[SaveLayout]\nSaveLayout=0\n[LAYOUT]\ncount=0\n";
    tev::test::WriteFileText(ProgramIni(), before);
    Load(LAYOUT_NUM_EDIT);
    manager.reset();
    EXPECT_EQ(tev::test::ReadFileText(ProgramIni()), before);
}

TEST_F(LayoutSettingsTest, AWindowSectionWithoutKeysStillResetsItsUserFlags)
{
    LayoutInfoMap map;
    _tLayoutWindowInfo info;
    info.wndID = LAYOUT_WINDOW_VISIBLE_PROJECT_FREE;
    info.userFlags = 77;
    info.isMaximized = 1;
    map[info.wndID] = info;
    const LayoutValueReader nothing = [](const std::string&, const char*) { return std::optional<std::string>(); };
    ASSERT_TRUE(ReadLayoutWindowInfo(nothing, "Edit", LAYOUT_WINDOW_VISIBLE_PROJECT_FREE, map, LAYOUT_SECTION_NAMED));
    EXPECT_EQ(map[info.wndID].userFlags, 1u);
    EXPECT_EQ(map[info.wndID].isMaximized, 1); // missing keeps the value
    // Neither the map nor the file holds the window: nothing is entered.
    EXPECT_FALSE(ReadLayoutWindowInfo(nothing, "Edit", LAYOUT_WINDOW_VISIBLE_VIDEO, map, LAYOUT_SECTION_NAMED));
    EXPECT_EQ(map.count(LAYOUT_WINDOW_VISIBLE_VIDEO), 0u);
}
