// Files dropped from the desktop: the window under the point, or its
// nearest ancestor that accepts files, gets WM_DROPFILES with the paths and
// the point in its client coordinates.
#include "UserTestSupport.h"

#include "platform/user/DropFiles.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// The drop a window received: the paths and the point, read when it came.
struct Received {
    HWND window = nullptr;
    std::vector<std::string> paths;
    POINT point{};
    POINT screen{};
    BOOL inClient = FALSE;
};

TEST(DropFilesTest, ReachTheNearestAcceptingWindowWithPathsAndPoint)
{
    Received got;
    Handler reader = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_DROPFILES)
            return std::nullopt;
        auto drop = reinterpret_cast<HDROP>(wParam);
        got.window = hwnd;
        for (UINT i = 0, n = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0); i < n; ++i) {
            std::string path(DragQueryFile(drop, i, nullptr, 0), '\0');
            DragQueryFile(drop, i, path.data(), UINT(path.size() + 1));
            got.paths.push_back(path);
        }
        got.inClient = DragQueryPoint(drop, &got.point);
        DragQueryScreenPoint(drop, &got.screen);
        DragFinish(drop);
        return 0;
    };
    HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, 0, &reader);
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 20, 30, 100, 80, top, 1, &reader);
    WindowGuard guard{top};

    const std::vector<std::string> paths = {"/tmp/a b.MVM", "/tmp/città.wav"};
    EXPECT_FALSE(InjectDroppedFiles(paths, 150, 150)) << "nobody accepts files yet";
    DragAcceptFiles(top, TRUE);
    ASSERT_TRUE(InjectDroppedFiles(paths, 150, 150)); // over the child
    PumpPendingMessages();
    EXPECT_EQ(got.window, top) << "the child does not accept files: its parent gets them";
    EXPECT_EQ(got.paths, paths);
    EXPECT_EQ(got.point.x, 50);
    EXPECT_EQ(got.point.y, 50);
    EXPECT_TRUE(got.inClient);

    got = {};
    DragAcceptFiles(child, TRUE);
    ASSERT_TRUE(InjectDroppedFiles({"/x"}, 150, 150));
    PumpPendingMessages();
    EXPECT_EQ(got.window, child);
    EXPECT_EQ(got.point.x, 30);
    EXPECT_EQ(got.point.y, 20);
    EXPECT_EQ(got.screen.x, 150) << "the screen point stays as dropped";
    EXPECT_EQ(got.screen.y, 150);

    DragAcceptFiles(top, FALSE);
    DragAcceptFiles(child, FALSE);
    EXPECT_FALSE(InjectDroppedFiles({"/x"}, 150, 150));
}

TEST(DropFilesTest, ShortBufferIsCutOnACharacterBoundary)
{
    HDROP drop = nullptr;
    Handler keep = [&](HWND, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_DROPFILES)
            return std::nullopt;
        drop = reinterpret_cast<HDROP>(wParam);
        return 0;
    };
    HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, &keep);
    WindowGuard guard{top};
    DragAcceptFiles(top, TRUE);
    ASSERT_TRUE(InjectDroppedFiles({"/città"}, 10, 10));
    PumpPendingMessages();
    ASSERT_NE(drop, nullptr);
    char buffer[7];
    // "/citt" and the two bytes of "à" are 7 bytes: with the terminator
    // they need 8.
    EXPECT_EQ(DragQueryFile(drop, 0, buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "/citt");
    EXPECT_EQ(DragQueryFile(drop, 0, nullptr, 0), 7u);
    EXPECT_EQ(DragQueryFile(drop, 1, buffer, sizeof buffer), 0u);
    DragFinish(drop);
}

} // namespace
