// The flag-name table: name lookups, flag parsing and style texts.
#include "gui/core/GuiLibrary.h"
#include "gui/core/StringAndIntTable.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const CZQStringAndIntTable& Table()
{
    static CZQStringAndIntTable table;
    return table;
}

// A window of the named class (registered here when the window layer has none).
HWND MakeWindowOfClass(const char* className)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = className;
    RegisterClass(&wc); // fails harmlessly when the class exists
    return CreateWindowEx(0, className, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

} // namespace

TEST(FlagTableTest, HoldsEveryRowAndLooksUpByExactName)
{
    EXPECT_EQ(Table().GetRowCount(), 830);
    EXPECT_EQ(Table().Lookup("WS_CHILD"), 0x40000000);
    EXPECT_EQ(Table().Lookup("ws_child"), -1);
    EXPECT_EQ(Table().Lookup("ZQB_OPT_MOUSEOVERDIBS"), static_cast<int>(0x80000000u));
    EXPECT_EQ(Table().Lookup("ZQBDLG_TEVDEFAULT_FLAGS"), 0x3A);
    EXPECT_EQ(Table().Lookup("SRCCOPY"), 0xCC0020);
    EXPECT_EQ(Table().Lookup("0"), 0);
    EXPECT_EQ(Table().Lookup("AAA"), -1);  // before the first row
    EXPECT_EQ(Table().Lookup("zzzz"), -1); // after the last row
    EXPECT_EQ(Table().Lookup(""), -1);
    EXPECT_NE(GetStringAndIntTable(), nullptr); // the library made its own at start-up
}

TEST(FlagTableTest, ParseFlagsCases)
{
    struct Case {
        const char* text;
        int start;
        bool ok;
        int expected;
    };
    const Case cases[] = {
        {"WS_CHILD | WS_VISIBLE", 0, true, 0x50000000},
        {"0", 0, true, 0},
        {"", 5, false, 5},
        {"NOT_A_FLAG|WS_CHILD", 0, true, 0x40000000},
        {"WS_CHILD||WS_VISIBLE", 0, true, 0x50000000},
        {"WS_CHILD|\tWS_VISIBLE", 0, true, 0x40000000}, // a tab is part of the name
        {"WS_ CHILD", 0, true, 0x40000000},             // blanks vanish even inside names
        {"ZQB_DIB_INVALID", 0, true, 0},                // -1 reads as absent
        {"WS_CHILD", 0x1, true, 0x40000001},            // ORs into the result
        {"ZQGUI_LEFT|ZQGUI_SIZEX|ZQGUI_CENTER", 0, true, 0x681},
    };
    for (const Case& c : cases) {
        int result = c.start;
        EXPECT_EQ(Table().ParseFlags(c.text, result), c.ok) << c.text;
        EXPECT_EQ(result, c.expected) << c.text;
    }
    EXPECT_FALSE(Table().ParseFlags(nullptr, nullptr));
    EXPECT_FALSE(Table().ParseFlags("WS_CHILD", nullptr));
}

TEST(FlagTableTest, ParseFlagsReadsOnlyTheFirst512Characters)
{
    std::string text = "WS_CHILD|" + std::string(500, ' ') + "|WS_VISIBLE";
    ASSERT_GT(text.size(), 512u);
    int result = 0;
    EXPECT_TRUE(Table().ParseFlags(text.c_str(), result));
    EXPECT_EQ(result, 0x40000000);
    // A name longer than the buffer is cut off, never written past it.
    std::string overlong(2000, 'A');
    result = 0;
    EXPECT_TRUE(Table().ParseFlags(overlong.c_str(), result));
    EXPECT_EQ(result, 0);
}

TEST(FlagTableTest, StyleTexts)
{
    HWND button = MakeWindowOfClass("Button");
    HWND scroll = MakeWindowOfClass("ScrollBar");
    HWND edit = MakeWindowOfClass("Edit");
    HWND other = MakeWindowOfClass("button_other");
    ASSERT_TRUE(button && scroll && edit && other);

    struct Case {
        DWORD style;
        HWND window;
        const char* expected;
    };
    const Case cases[] = {
        {0x50010001, button, "WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON"},
        {0x50000001, scroll, "WS_CHILD | WS_VISIBLE | SBS_HORZ | SBS_VERT"},
        {0x50010001, nullptr, "WS_CHILD | WS_VISIBLE | WS_TABSTOP"},
        {0x50010001, other, "WS_CHILD | WS_VISIBLE | WS_TABSTOP"},
        {0, button, ""},
        {0x0000000A, button, ""}, // a button type without a name
        {0x10, edit, "ES_LOWERCASE | ES_LOWERCASE"},
        {0x300, button, "BS_LEFT | BS_RIGHT | BS_CENTER"},
    };
    for (const Case& c : cases) {
        CString out;
        EXPECT_TRUE(Table().StyleToText(c.style, &out, c.window));
        EXPECT_EQ(out, c.expected) << std::hex << c.style;
    }
    EXPECT_FALSE(Table().StyleToText(1, nullptr, button));

    CString ex;
    EXPECT_TRUE(Table().ExStyleToText(0x300, &ex));
    EXPECT_EQ(ex, "WS_EX_CLIENTEDGE | WS_EX_OVERLAPPEDWINDOW | WS_EX_WINDOWEDGE");
    CString app;
    EXPECT_TRUE(Table().ExStyleToText(0x40000, &app));
    EXPECT_EQ(app, "");

    // Texts read back give the same bits, except what no row names.
    for (DWORD style : {0x56010000u, 0x80C80000u, 0x44000000u}) {
        CString text;
        Table().StyleToText(style, &text, nullptr);
        int back = 0;
        Table().ParseFlags(text, back);
        EXPECT_EQ(static_cast<DWORD>(back), style);
    }
    for (HWND w : {button, scroll, edit, other})
        DestroyWindow(w);
}
