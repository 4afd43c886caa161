// A frame that draws its own caption: the picture asked for once per
// state and size, copied into the title bar, inactive while disabled.
#include "WindowPicture.h"
#include "TestSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Compositor.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "shell/CaptionPainter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

constexpr COLORREF kActive = RGB(200, 30, 30), kInactive = RGB(30, 30, 200);

// Paints its caption red when active, blue when not, and counts the asks.
class SkinnedFrame : public CFrameWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER && lParam) {
            const auto* record = reinterpret_cast<const CaptionPaintRecord*>(lParam);
            RECT all{0, 0, record->width, record->height};
            HBRUSH brush = CreateSolidBrush(wParam ? kActive : kInactive);
            FillRect(record->dc, &all, brush);
            DeleteObject(brush);
            ++pictures;
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    int pictures = 0;
};

struct CaptionPainterTest : ::testing::Test {
    void SetUp() override
    {
        SetVirtualScreenSize(800, 600);
        frame = new SkinnedFrame;
        ASSERT_TRUE(frame->LoadFrame(0));
        frame->SetWindowPos(nullptr, 50, 50, 400, 300, SWP_NOZORDER);
        frame->ShowWindow(SW_SHOW);
        painter.Install(frame, WM_USER);
        PumpPendingMessages();
    }
    void TearDown() override
    {
        painter.SetHookedWindow(nullptr);
        frame->DestroyWindow();
    }
    // The colour in the middle of the caption as the screen shows it.
    uint32_t CaptionColour()
    {
        std::vector<uint32_t> pixels;
        SIZE size{};
        TempDir dir;
        EXPECT_TRUE(WriteWindowPng(frame->m_hWnd, dir / "frame.png", &pixels, &size));
        if (const char* keep = std::getenv("TEV_SCREENSHOTS"))
            fs::copy_file(dir / "frame.png", fs::path(keep) / "caption-painter.png",
                          fs::copy_options::overwrite_existing);
        const RECT caption = GetCaptionRect(frame->m_hWnd, false);
        const int x = (caption.left + caption.right) / 2, y = (caption.top + caption.bottom) / 2;
        return pixels[size_t(y) * size.cx + x] & 0xFFFFFF;
    }
    static uint32_t Screen(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

    CWinApp app{"tev4"};
    SkinnedFrame* frame = nullptr;
    CCaptionPainter painter;
};

} // namespace

TEST_F(CaptionPainterTest, EachStateIsPaintedOnceAndShownInTheTitleBar)
{
    frame->SendMessage(WM_NCACTIVATE, TRUE, 0);
    EXPECT_TRUE(painter.IsActive());
    EXPECT_EQ(CaptionColour(), Screen(kActive));
    frame->SendMessage(WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(CaptionColour(), Screen(kInactive));
    const int asked = frame->pictures;
    frame->SendMessage(WM_NCACTIVATE, TRUE, 0);
    frame->SendMessage(WM_NCPAINT, 1, 0);
    EXPECT_EQ(frame->pictures, asked) << "both pictures are cached";
    EXPECT_EQ(CaptionColour(), Screen(kActive));

    frame->SetWindowPos(nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    frame->SendMessage(WM_NCPAINT, 1, 0);
    EXPECT_EQ(frame->pictures, asked + 1) << "a new width asks for a new picture";
}

TEST_F(CaptionPainterTest, DisabledWindowShowsTheInactiveCaption)
{
    frame->SendMessage(WM_NCACTIVATE, FALSE, 0);
    frame->EnableWindow(FALSE);
    frame->SendMessage(WM_NCACTIVATE, TRUE, 0);
    EXPECT_FALSE(painter.IsActive());
    frame->SendMessage(WM_NCPAINT, 1, 0);
    EXPECT_EQ(CaptionColour(), Screen(kInactive));
    frame->EnableWindow(TRUE);
}

TEST_F(CaptionPainterTest, ANewTitleIsPaintedAtOnceOnScreenAndWhenAHiddenWindowShows)
{
    frame->SendMessage(WM_NCACTIVATE, TRUE, 0);
    int asked = frame->pictures;
    frame->SetWindowText("another title");
    EXPECT_EQ(frame->pictures, asked + 1) << "the cached picture showed the old title";
    EXPECT_EQ(CaptionColour(), Screen(kActive));

    frame->ShowWindow(SW_HIDE);
    PumpPendingMessages();
    asked = frame->pictures;
    frame->SetWindowText("a third title");
    frame->SetWindowText("the title it shows with");
    EXPECT_EQ(frame->pictures, asked) << "nothing is painted while hidden";
    frame->ShowWindow(SW_SHOW);
    PumpPendingMessages();
    EXPECT_EQ(frame->pictures, asked + 1);
    EXPECT_EQ(CaptionColour(), Screen(kActive));
}
