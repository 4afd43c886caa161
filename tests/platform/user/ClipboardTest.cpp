// The clipboard: formats, ownership and the link to the desktop's text.
#include "UserTestSupport.h"

#include "platform/win32/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tev::test;

namespace {

HGLOBAL Block(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GHND, bytes.size() + 1);
    std::memcpy(GlobalLock(h), bytes.c_str(), bytes.size() + 1);
    GlobalUnlock(h);
    return h;
}

} // namespace

TEST(ClipboardTest, HoldsTextAndRegisteredFormatsUntilEmptied)
{
    HWND owner = MakeWindow(WS_POPUP, 0, 0, 10, 10);
    WindowGuard guard{owner};
    UINT fileName = RegisterClipboardFormat("FileName");
    ASSERT_TRUE(OpenClipboard(owner));
    EXPECT_FALSE(OpenClipboard(nullptr)); // open elsewhere
    EXPECT_TRUE(EmptyClipboard());
    SetClipboardData(CF_TEXT, Block("some text"));
    SetClipboardData(fileName, Block("/media/clip.wav"));
    EXPECT_EQ(EnumClipboardFormats(0), CF_TEXT);
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), fileName);
    EXPECT_EQ(EnumClipboardFormats(fileName), 0u);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardOwner(), owner);
    EXPECT_TRUE(IsClipboardFormatAvailable(fileName));
    EXPECT_EQ(CountClipboardFormats(), 2);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr); // only while open
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto* path = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(GetClipboardData(fileName))));
    EXPECT_STREQ(path, "/media/clip.wav");
    GlobalUnlock(static_cast<HGLOBAL>(GetClipboardData(fileName)));
    DWORD sequence = GetClipboardSequenceNumber();
    EmptyClipboard();
    EXPECT_GT(GetClipboardSequenceNumber(), sequence);
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST(ClipboardTest, TextIsSharedWithTheDesktopThroughTheBridge)
{
    std::string desktop;
    std::vector<std::string> puts;
    SetClipboardTextBridge({[&](const std::string& t) { puts.push_back(t); },
                            [&](std::string* t) {
                                *t = desktop;
                                return !desktop.empty();
                            }});
    EXPECT_TRUE(SetClipboardText(nullptr, "from us"));
    EXPECT_EQ(puts, std::vector<std::string>{"from us"});
    desktop = "from us"; // our own text coming back replaces nothing
    std::string text;
    EXPECT_TRUE(GetClipboardText(nullptr, &text));
    EXPECT_EQ(text, "from us");
    desktop = "from another program";
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(GetClipboardText(nullptr, &text));
    EXPECT_EQ(text, "from another program");
    EXPECT_EQ(puts.size(), 1u); // reading puts nothing back
    SetClipboardTextBridge({});
}
