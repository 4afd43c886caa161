// Keyboard shortcuts: key names and shortcut texts, menu texts and
// tooltips, and the accelerator table rebuilt per screen mode.
#include "platform/mfc/Frame.h"
#include "KeptServiceTables.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "shell/KeyboardShortcuts.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "listeners/TransportServices.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr BYTE kCtrlKey = FVIRTKEY | FCONTROL;

// The command number is 1 throughout because the text depends only on flags and key. Modifiers
// come out in the fixed order Ctrl, Alt, Shift.
TEST(KeyboardShortcuts, ShortcutTexts)
{
    struct Case {
        ACCEL accel;
        const char* text;
    } cases[] = {
        {{FVIRTKEY | FCONTROL | FSHIFT, VK_F12, 1}, "Ctrl+Shift+F12"},
        {{kCtrlKey, 'S', 1}, "Ctrl+S"},
        {{FVIRTKEY | FCONTROL | FALT | FSHIFT, VK_DELETE, 1}, "Ctrl+Alt+Shift+Canc"},
        {{FVIRTKEY | FALT, VK_LEFT, 1}, "Alt+Freccia a sinistra"},
        {{FVIRTKEY, 0x77, 1}, "F8"},
        {{FVIRTKEY, VK_NUMPAD0 + 5, 1}, "Tastiera numerica 5"},
        {{FVIRTKEY, VK_NEXT, 1}, "Page down"},
        {{FVIRTKEY, VK_SPACE, 1}, "Barra spaziatrice"},
        {{FVIRTKEY, '7', 1}, "7"},
        {{FVIRTKEY, VK_OEM_1, 1}, ";"}, // named by the key that types it
        {{FVIRTKEY | FSHIFT, VK_OEM_PLUS, 1}, "Shift+="},
        {{FVIRTKEY, 0xE5, 1}, "Unknown"},
        {{FCONTROL, 'a', 1}, "Ctrl+a"}, // a character key is the character itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAccelerator(c.accel), c.text);
}

// The same button leads to different menus depending on the screen mode, and 0 means that it has
// none there. An unknown mode such as 7 also gives 0 instead of failing.
TEST(KeyboardShortcuts, MenuButtonsOpenTheMenusOfTheirMode)
{
    EXPECT_EQ(FindMenuForButton(5820, kScreenModeRecord), 5743u);
    EXPECT_EQ(FindMenuForButton(5820, kScreenModeEdit), 1118u);
    EXPECT_EQ(FindMenuForButton(5820, kScreenModeBurn), 0u);
    EXPECT_EQ(FindMenuForButton(5819, kScreenModeBurn), 2474u);
    EXPECT_EQ(FindMenuForButton(5826, 7), 0u);
    EXPECT_EQ(GetMenuTable().at(kScreenModeEdit).size(), 21u);
    EXPECT_EQ(GetMenuTable().at(kScreenModeEdit).at(8242).position, 21u);
}

// The main frame with its accelerators, menus of our own in place of the
// program's menu resources, and a screen mode the test switches.
struct Shortcuts : ::testing::Test {
    // Each command is named after the test menus that hold it: kSave and kEditOnly are in the edit
    // menu, kBurnOnly in the burn menu, and kNoMenu in none, so no menu can tie it to a mode.
    static constexpr WORD kSave = 36792, kEditOnly = 500, kBurnOnly = 600, kNoMenu = 700, kEverywhere = 980;

    static HMENU MenuWith(std::initializer_list<UINT> commands)
    {
        HMENU menu = CreateMenu();
        HMENU popup = CreatePopupMenu();
        for (UINT command : commands)
            AppendMenu(popup, MF_STRING, command, "x");
        // With MF_POPUP the popup becomes part of the menu and is destroyed along with it, so only
        // the outer handle needs an owner.
        AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "File");
        return menu;
    }
    static HMENU LoadTestMenu(UINT id)
    {
        // The numbers 1118 and 2474 are menus that the menu table lists for the edit and burn
        // modes. Null for every other number makes the code under test cope with menus that fail
        // to load.
        switch (id) {
        case 1118: return MenuWith({kEditOnly, kSave});
        case 2474: return MenuWith({kBurnOnly});
        case 980: return MenuWith({kEverywhere});
        default: return nullptr; // the program's other menus are not there
        }
    }
    // The value 0 withholds nothing, because none of the commands used here is 0.
    static bool Offered(UINT command) { return command != unavailable; }
    static int Mode() { return mode; }

    void SetUp() override
    {
        GetShellServices().LoadMenuResource = LoadTestMenu;
        GetTransportServices().IsMenuCommandAvailable = Offered;
        GetMainFrameServices().GetMainScreenMode = Mode;
        // These two are static and keep their values between tests, so each test sets them back
        // first.
        mode = kScreenModeEdit;
        unavailable = 0;
        ASSERT_TRUE(frame->Create(nullptr, "tev4", WS_OVERLAPPEDWINDOW));
        // Rebuilding finds the frame, and with it the table to replace, through the application's
        // main window.
        app.m_pMainWnd = frame;
    }
    void TearDown() override
    {
        // Cleared before the frame is destroyed, because the frame deletes itself and the
        // application would be left with a dangling pointer.
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow(); // the frame deletes itself
        ClearShortcutTables();
    }
    // Reads the table that is really installed in the frame. A set is enough, as a command with
    // two keys, such as F2 and Shift+F2, should count once.
    std::set<WORD> ActiveCommands() const
    {
        std::set<WORD> commands;
        std::vector<ACCEL> table(64);
        const int count = CopyAcceleratorTable(frame->m_hAccelTable, table.data(), int(table.size()));
        for (int i = 0; i < count; ++i)
            commands.insert(table[i].cmd);
        return commands;
    }
    void Build()
    {
        // Covers a command with two keys, a key given twice, and commands of one mode, of all
        // modes and of no menu. F6 goes to kNoMenu, so kBurnOnly keeps only F3.
        const ACCEL entries[] = {
            {kCtrlKey, 'S', kSave},       {FVIRTKEY, VK_F2, kEditOnly},   {FVIRTKEY, VK_F3, kBurnOnly},
            {FVIRTKEY, VK_F4, kNoMenu},   {FVIRTKEY, VK_F5, kEverywhere}, {FVIRTKEY | FSHIFT, VK_F2, kEditOnly},
            {FVIRTKEY, VK_F6, kBurnOnly}, {FVIRTKEY, VK_F6, kNoMenu}, // the later entry of a key wins
        };
        BuildShortcutMap(int(std::size(entries)), entries);
    }

    // Static so that the plain functions put into the service tables can read them.
    inline static int mode = kScreenModeEdit;
    inline static UINT unavailable = 0;
    KeptServiceTables keptTables;
    CWinApp app{"tev4"};
    // On the heap because the frame deletes itself when its window is destroyed; as a direct
    // member it would be freed twice.
    CFrameWnd* frame = new CFrameWnd;
};

TEST_F(Shortcuts, MenuTextsAndTooltipsShowTheShortcuts)
{
    Build();
    // What follows the tab is replaced, not extended. Several keys of a command are joined with a
    // comma, and a command without a key keeps its text.
    EXPECT_EQ(AppendShortcutToMenuText("&Salva\tCtrl+X", kSave), "&Salva\tCtrl+S");
    EXPECT_EQ(AppendShortcutToMenuText("&Modifica", kEditOnly), "&Modifica\tF2, Shift+F2");
    EXPECT_EQ(AppendShortcutToMenuText("Masterizza", kBurnOnly), "Masterizza\tF3") << "F6 went to another command";
    EXPECT_EQ(AppendShortcutToMenuText("Niente", 4242), "Niente");

    // A tooltip loses its part in parentheses before the shortcuts are added.
    const ACCEL tip[] = {{FVIRTKEY | FALT, 'H', 6536}};
    // Each build replaces the previous map, so from here on only Alt+H is known.
    BuildShortcutMap(1, tip);
    EXPECT_EQ(GetCommandShortcutText(6536), "HDTV 1080i PAL 16.9 (Alt+H)");
    EXPECT_EQ(GetCommandShortcutText(36792), "") << "no tooltip string";
    // The project documents' commands have theirs.
    const ACCEL save[] = {{FVIRTKEY | FCONTROL, 'S', 33116}};
    BuildShortcutMap(1, save);
    EXPECT_EQ(GetCommandShortcutText(33116), "Salva film (Ctrl+S)");
}

TEST_F(Shortcuts, TooltipOfATransportControlShowsTheShortcutsOfItsCommands)
{
    // A control's shortcut may belong to another command of its record. Asked for 6536, the second
    // value of the first record, the text shows F9 of the third value, 601. Asked for 6537, the
    // first value of the second record, it shows F10 of 602 and leaves out F11 of 603.
    static const TransportControlRecord controls[] = {{9000, 6536, 601}, {6537, 602, 603}};
    GetTransportServices().GetTransportControls = [](size_t* count) {
        *count = std::size(controls);
        return controls;
    };
    const ACCEL entries[] = {{FVIRTKEY, VK_F9, 601}, {FVIRTKEY, VK_F10, 602}, {FVIRTKEY, VK_F11, 603}};
    BuildShortcutMap(3, entries);
    EXPECT_EQ(GetCommandShortcutText(6536), "HDTV 1080i PAL 16.9 (F9)") << "its alternative command";
    EXPECT_EQ(GetCommandShortcutText(6537), "HDTV 1080i NTSC 16.9 (F10)") << "the command of the control";
}

TEST_F(Shortcuts, AcceleratorsFollowTheScreenMode)
{
    Build();
    // Building already filters for the current mode: in edit mode kBurnOnly is missing, while
    // kNoMenu stays because no menu ties it to another mode.
    EXPECT_EQ(ActiveCommands(), (std::set<WORD>{kSave, kEditOnly, kNoMenu, kEverywhere}));
    EXPECT_EQ(GetCommandClass(kBurnOnly), CommandClass::OtherMode);
    // In WM_COMMAND the high word of wParam is 1 for an accelerator and 0 for a menu pick. Only
    // the accelerator of another mode's command is held back; other messages pass, whatever their
    // wParam.
    EXPECT_FALSE(AcceleratorAllowed(WM_COMMAND, MAKEWPARAM(kBurnOnly, 1), 0));
    EXPECT_TRUE(AcceleratorAllowed(WM_COMMAND, MAKEWPARAM(kBurnOnly, 0), 0)) << "a menu pick is no accelerator";
    EXPECT_TRUE(AcceleratorAllowed(WM_KEYDOWN, MAKEWPARAM(kBurnOnly, 1), 0));

    // The value behind the mode service and the argument are changed together, so both sources
    // name the same screen.
    mode = kScreenModeBurn;
    RebuildAccelerators(mode);
    EXPECT_EQ(ActiveCommands(), (std::set<WORD>{kBurnOnly, kNoMenu, kEverywhere}));
    EXPECT_FALSE(AcceleratorAllowed(WM_COMMAND, MAKEWPARAM(kEditOnly, 1), 0));

    mode = kScreenModeEdit;
    // kSave is in the edit menu and would be active in this mode; only the availability query
    // takes it out.
    unavailable = kSave; // not offered at the moment
    RebuildAccelerators(mode);
    EXPECT_EQ(ActiveCommands(), (std::set<WORD>{kEditOnly, kNoMenu, kEverywhere}));
    EXPECT_TRUE(AcceleratorAllowed(WM_COMMAND, MAKEWPARAM(kNoMenu, 1), 0));
    EXPECT_TRUE(AcceleratorAllowed(WM_COMMAND, MAKEWPARAM(4242, 1), 0)) << "unknown commands pass";
}

// A screen switch before the map is built (the start screen) keeps the keys
// the frame loaded, so that the map can still be built from them.
TEST_F(Shortcuts, ASwitchBeforeTheMapIsBuiltKeepsTheFramesKeys)
{
    const ACCEL loaded[] = {{kCtrlKey, 'N', kNoMenu}, {FVIRTKEY, VK_F3, kBurnOnly}};
    frame->m_hAccelTable = CreateAcceleratorTable(loaded, int(std::size(loaded)));
    RebuildAccelerators(kScreenModeEdit);
    // kBurnOnly is still there although the edit mode would drop it, which shows that the loaded
    // table was not filtered.
    EXPECT_EQ(ActiveCommands(), (std::set<WORD>{kNoMenu, kBurnOnly}));
}

TEST_F(Shortcuts, WithoutTheMainFrameTheTableStays)
{
    Build();
    const HACCEL before = frame->m_hAccelTable;
    app.m_pMainWnd = nullptr;
    RebuildAccelerators(kScreenModeBurn);
    EXPECT_EQ(frame->m_hAccelTable, before);
    // Compared with the handle alone, this also shows that the old table still exists and was not
    // filtered for the burn mode, where kEditOnly would be missing.
    EXPECT_EQ(ActiveCommands().count(kEditOnly), 1u);
}

} // namespace
