// The clipboard: formats, ownership and the links to the desktop's text and
// files, and the file URIs they travel as.
#include "UserTestSupport.h"

#include "platform/user/DropFiles.h"
#include "platform/win32/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tev::test;

namespace {

// Makes a movable global block holding the string and its terminating null, hence size() + 1 in
// both the allocation and the copy. The tests hand the block to SetClipboardData() and don't free
// it afterwards.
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
    // Emptying is what makes the window that opened the clipboard its owner, which the check after
    // CloseClipboard() relies on.
    EXPECT_TRUE(EmptyClipboard());
    SetClipboardData(CF_TEXT, Block("some text"));
    SetClipboardData(fileName, Block("/media/clip.wav"));
    // Enumeration starts from 0, takes the format last seen to find the next one in the order they
    // were set, and ends with 0.
    EXPECT_EQ(EnumClipboardFormats(0), CF_TEXT);
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), fileName);
    EXPECT_EQ(EnumClipboardFormats(fileName), 0u);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardOwner(), owner);
    EXPECT_TRUE(IsClipboardFormatAvailable(fileName));
    EXPECT_EQ(CountClipboardFormats(), 2);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr); // only while open
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The block still belongs to the clipboard, so it is locked, read and unlocked but not freed.
    // EmptyClipboard() below ends its life, and `path` must not be used after that.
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
    // The bridge is a pair of functions: the first receives text set here, the second fetches the
    // desktop's text and returns false when there is none. Both refer to the locals above, so the
    // bridge is reset with {} before they go.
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
    // The desktop's text now differs from what was last set here, so it wins over the clipboard's
    // own copy.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(GetClipboardText(nullptr, &text));
    EXPECT_EQ(text, "from another program");
    EXPECT_EQ(puts.size(), 1u); // reading puts nothing back
    SetClipboardTextBridge({});
}

// A drop list set here goes to the desktop as paths with their move mark;
// files another program offers become a drop list with the mark, once.
TEST(ClipboardTest, FilesAreSharedWithTheDesktopAsDropLists)
{
    struct Offer {
        std::vector<std::string> paths;
        bool move = false;
    };
    std::vector<Offer> puts;
    Offer desktop;
    // As with text, both functions refer to locals of this test, hence the reset with {} at the
    // end.
    SetClipboardFilesBridge({[&](const std::vector<std::string>& paths, bool move) {
                                 puts.push_back({paths, move});
                             },
                             [&](std::vector<std::string>* paths, bool* move) {
                                 *paths = desktop.paths;
                                 *move = desktop.move;
                                 return !paths->empty();
                             }});
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_HDROP, MakeDropListBlock({"/a b/è.avi", "/c.wav"}, kDropListMoveMark));
    CloseClipboard();
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].paths, (std::vector<std::string>{"/a b/è.avi", "/c.wav"}));
    EXPECT_TRUE(puts[0].move);

    // Opens, reads and closes in one step, so the clipboard is shut again before the desktop's
    // offer changes for the next read.
    const auto readBack = [](std::vector<std::string>* paths, long* mark) {
        EXPECT_TRUE(OpenClipboard(nullptr));
        const bool read = ReadDropListBlock(static_cast<HGLOBAL>(GetClipboardData(CF_HDROP)), paths, mark);
        CloseClipboard();
        return read;
    };
    std::vector<std::string> paths;
    long mark = 0;
    desktop = {{"/a b/è.avi", "/c.wav"}, true}; // our own offer coming back
    ASSERT_TRUE(readBack(&paths, &mark));
    EXPECT_EQ(mark, kDropListMoveMark);
    desktop = {{"/other/x.png"}, false};
    // The vector still holds the two paths of the first read, so this also shows that a read
    // replaces old paths instead of adding to them.
    ASSERT_TRUE(readBack(&paths, &mark));
    EXPECT_EQ(paths, std::vector<std::string>{"/other/x.png"});
    EXPECT_EQ(mark, kDropListCopyMark);
    EXPECT_EQ(puts.size(), 1u) << "reading puts nothing back";
    SetClipboardFilesBridge({});
}

// File URIs both ways: what is encoded decodes to the same path; only file
// URIs of this machine with absolute paths are taken.
TEST(ClipboardTest, FileUrisCarryPathsUnchangedAndNothingElse)
{
    // These paths hold characters that can't stand in a URI as they are: a space, "%", "#", "?"
    // and letters outside ASCII.
    for (const std::string path : {"/plain/clip.avi", "/a b/100%/è ü.wav", "/#hash?/x"}) {
        std::string back;
        EXPECT_TRUE(PathOfFileUri(FileUriOf(path), &back)) << path;
        EXPECT_EQ(back, path);
    }
    // Escapes go byte by byte: "è" is the two bytes C3 A8 in UTF-8, while slashes stay as they
    // are.
    EXPECT_EQ(FileUriOf("/a b/è"), "file:///a%20b/%C3%A8");
    struct Case {
        const char* uri;
        const char* path; // null: refused
    };
    // An empty host, localhost or no "//" at all means this machine; any other host is refused.
    // "%00" would put a null inside the path, and "%2" and "%zz" aren't two hex digits, so these
    // three are refused as well.
    for (const Case& c : std::vector<Case>{{"file:///x/y", "/x/y"},
                                           {"file://localhost/x%20y", "/x y"},
                                           {"file:/x", "/x"},
                                           {"file://host/x", nullptr},
                                           {"http://x/y", nullptr},
                                           {"file://", nullptr},
                                           {"file:relative", nullptr},
                                           {"file:///a%00b", nullptr},
                                           {"file:///a%2", nullptr},
                                           {"file:///a%zz", nullptr}}) {
        std::string path;
        EXPECT_EQ(PathOfFileUri(c.uri, &path), c.path != nullptr) << c.uri;
        if (c.path) {
            EXPECT_EQ(path, c.path) << c.uri;
        }
    }
    // Lines may end in CRLF or LF alone. The comment, the https line and the empty line drop out,
    // and "%21" decodes to "!".
    EXPECT_EQ(PathsOfUriList("# a comment\r\nfile:///one\r\nhttps://two\nfile:///three%21\r\n\r\n"),
              (std::vector<std::string>{"/one", "/three!"}));
}
