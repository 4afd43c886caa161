// Files dragged out of the explorer over the current movie's view: the
// target track shows the drop rectangle under the pointer while the drag
// goes on, the drop goes where it showed, and nothing is shown once it
// ended; without a movie there is nothing to show.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "PlainWindowClass.h"
#include "TestSupport.h"

#include "explorer/pane/ExplorerConfigEasyKRVT.h"
#include "explorer/pane/ExplorerDragFeedback.h"

#include "explorer/library/DirectoryScanner.h"
#include "explorer/library/FileList.h"
#include "gui/composite/TreeListEvents.h"
#include "gui/composite/TreeListViewItem.h"

#include "views/DrawingDriver.h"
#include "views/ViewsInstall.h"

#include "core/MainFrameServices.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Input.h"
#include "platform/user/Window.h"
#include "shell/ProjectViewLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

ProjektInfo* g_current = nullptr;

struct ExplorerDragFeedbackTest : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        InstallViewServices();
        built = std::make_unique<ArrangementBuilder>(3);
        p = built->vip;
        ASSERT_TRUE(view.CreateEx(0, tev::test::PlainWindowClass(), "view", WS_POPUP | WS_VISIBLE, 40, 30, 300, 200,
                                  nullptr, nullptr));
        p->pi_View = &view;
        LayOutSingleView(p, 300, 20);
        RedrawDirtyTracks(p);
        GetMainFrameServices().GetCurrentProject = [] { return g_current; };
    }
    void TearDown() override
    {
        GetMainFrameServices().GetCurrentProject = nullptr;
        GetMainFrameServices().GetMainFrameHwnd = nullptr;
        item.reset();
        config.reset();
        g_current = nullptr;
        p->pi_View = nullptr;
        view.DestroyWindow();
        built.reset();
        RemoveViewServices();
        ModelFixture::TearDown();
    }
    // The screen point over the middle of the track's strip.
    POINT OverTrack(int32_t n)
    {
        const TrackViewRect& strip = built->Track(n)->si_Views[0];
        POINT point{strip.tv_X + strip.tv_Width / 2, strip.tv_Top + strip.tv_Height / 2};
        ::ClientToScreen(view.m_hWnd, &point);
        return point;
    }
    // The configuration's list entry of a clip, its drag begun, with the
    // movie's view as the main window.
    void BeginDragOfAClip()
    {
        static HWND mainWindow = nullptr;
        mainWindow = view.m_hWnd;
        GetMainFrameServices().GetMainFrameHwnd = [] { return mainWindow; };
        std::ofstream(dir.Path() / "clip.avi") << "x";
        scanner = std::make_unique<Win32DirectoryScanner>((dir.Path().string() + "/").c_str());
        config = std::make_unique<CExplorerConfigEasyKRVT>();
        item = std::make_unique<CZQExplorerZqtlcFileEntry>(config.get(), nullptr);
        auto* entry = new CZQExplorerFileEntry;
        entry->FillFromResult(dynamic_cast<IFileResultBase*>(scanner->GetFirst()), nullptr);
        item->SetEntry(entry);
        ASSERT_TRUE(config->OnListBeginDrag(item.get()));
    }
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    CWnd view;
    tev::test::TempDir dir;
    std::unique_ptr<Win32DirectoryScanner> scanner;
    std::unique_ptr<CExplorerConfigEasyKRVT> config;
    std::unique_ptr<CZQExplorerZqtlcFileEntry> item;
};

TEST_F(ExplorerDragFeedbackTest, TheTrackUnderThePointerShowsTheDropUntilTheDragEnds)
{
    ExplorerDragFeedback feedback;
    EXPECT_FALSE(feedback.Move("/media/clip.avi", OverTrack(1))) << "no current movie";
    EXPECT_FALSE(feedback.IsActive());

    g_current = p;
    ASSERT_TRUE(feedback.Move("/media/clip.avi", OverTrack(0)));
    ASSERT_TRUE(feedback.Move("/media/clip.avi", OverTrack(1)));
    const RECT shown = built->Track(1)->si_BigCursorRect;
    const TrackViewRect& strip = built->Track(1)->si_Views[0];
    EXPECT_EQ(shown.top, strip.tv_Top) << "on the track under the pointer";
    EXPECT_EQ(shown.bottom, strip.tv_Top + strip.tv_Height);
    EXPECT_NEAR(shown.left, strip.tv_X + strip.tv_Width / 2, 8) << "from the snapped time under the pointer";
    EXPECT_EQ(built->Track(0)->si_BigCursorRect.left, -1) << "the track left behind shows nothing";

    // The files are dropped from where the rectangle showed them.
    POINT dropAt = OverTrack(1);
    feedback.End(&dropAt);
    POINT expected{shown.left, (shown.top + shown.bottom) / 2};
    ::ClientToScreen(view.m_hWnd, &expected);
    EXPECT_EQ(dropAt.x, expected.x);
    EXPECT_EQ(dropAt.y, expected.y);
    EXPECT_FALSE(feedback.IsActive());
    EXPECT_EQ(built->Track(1)->si_BigCursorRect.left, -1);
}

// The configuration's drag of a list's entry: over the movie's view in the
// main window the view shows the drop, off it the view shows its tracks.
TEST_F(ExplorerDragFeedbackTest, TheDragOfAListsEntryShowsTheDropOverTheMoviesViewInTheMainWindow)
{
    g_current = p;
    BeginDragOfAClip();
    CExplorerConfigEasyKRVT& config = *this->config;

    TLCDragInfo record;
    CZQ_ZQTLCDropContainer dragged(&record, nullptr);
    dragged.SetPoint(OverTrack(1));
    EXPECT_TRUE(config.OnDragMove(&dragged));
    EXPECT_EQ(config.GetDragState(), 2);
    EXPECT_GE(built->Track(1)->si_BigCursorRect.left, 0) << "the target track shows the drop";
    // Off the view (and out of the main window) the tracks show again.
    dragged.SetPoint(POINT{700, 500});
    (void)config.OnDragMove(&dragged);
    EXPECT_EQ(built->Track(1)->si_BigCursorRect.left, -1);
    // A view outside the main window is not one the drop is shown on.
    GetMainFrameServices().GetMainFrameHwnd = [] { return HWND{}; };
    dragged.SetPoint(OverTrack(1));
    (void)config.OnDragMove(&dragged);
    EXPECT_NE(config.GetDragState(), 2);
    EXPECT_EQ(built->Track(1)->si_BigCursorRect.left, -1);
}

// The pointer is the drag cursor from the drag's start, and over a view
// that shows no drop; a view that shows the drop leaves the list's own.
TEST_F(ExplorerDragFeedbackTest, TheDragCursorShowsFromTheStartAndOverAViewThatShowsNoDrop)
{
    const HCURSOR dragCursor = ::LoadCursor(nullptr, MAKEINTRESOURCE(849));
    ASSERT_NE(dragCursor, nullptr) << "a cursor of the program's";
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    BeginDragOfAClip();
    EXPECT_EQ(::GetCursor(), dragCursor);

    TLCDragInfo record;
    CZQ_ZQTLCDropContainer dragged(&record, nullptr);
    dragged.SetPoint(OverTrack(1));
    for (ProjektInfo* current : {static_cast<ProjektInfo*>(nullptr), p}) {
        g_current = current;
        UINT cursor = 0;
        EXPECT_TRUE(config->StartOleDrag(&dragged, &cursor));
        EXPECT_EQ(cursor, current ? 0u : 849u);
        EXPECT_EQ(config->GetDragState(), current ? 2 : 1);
    }
}

} // namespace
