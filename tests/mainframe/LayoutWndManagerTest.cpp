// The layout window manager and the layout windows through the window
// layer: windows made on demand, the embedded and free variants, start-up
// hiding, stacking of a second window of one id, maximising through the
// layout, linked layouts, and windows brought back onto a monitor.
#include "LayoutFixture.h"

#include "mainframe/FramePainting.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameInstall.h"

#include "core/Messages.h"
#include "listeners/MonitorServices.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/CompiledResources.h"
#include "shell/Tev4App.h"

#include <gtest/gtest.h>

namespace {

// Edit and EditFree share one number, which makes them the embedded and free variants of one
// layout; Record has another number and is no partner to them. Edit allows the import window
// without showing it, so a test can toggle it on there, while EditFree shows it from the start.
// The explorer is shown by Edit only. The GLOBAL sections hold for a window id whichever layout is
// active.
const char* const kTwoVariants = R"([LAYOUT]
count=3
0=Edit
1=EditFree
2=Record
[LAYOUT:EDIT]
flags=LAYOUT_WINDOW_VISIBLE_MAINFRAME|LAYOUT_WINDOW_VISIBLE_VIDEO|LAYOUT_WINDOW_VISIBLE_EXPLORER|LAYOUT_WINDOW_VISIBLE_PROJECT
allowedWindows=LAYOUT_WINDOW_VISIBLE_MAINFRAME|LAYOUT_WINDOW_VISIBLE_VIDEO|LAYOUT_WINDOW_VISIBLE_EXPLORER|LAYOUT_WINDOW_VISIBLE_IMPORT|LAYOUT_WINDOW_VISIBLE_PROJECT
options=LAYOUT_OPT_EMBEDDED|LAYOUT_OPT_ACTUAL_SET
number=LAYOUT_NUM_EDIT
[LAYOUT:EDITFREE]
flags=LAYOUT_WINDOW_VISIBLE_MAINFRAME|LAYOUT_WINDOW_VISIBLE_VIDEO|LAYOUT_WINDOW_VISIBLE_IMPORT
allowedWindows=LAYOUT_WINDOW_VISIBLE_MAINFRAME|LAYOUT_WINDOW_VISIBLE_VIDEO|LAYOUT_WINDOW_VISIBLE_EXPLORER|LAYOUT_WINDOW_VISIBLE_IMPORT
options=LAYOUT_OPT_FREE
number=LAYOUT_NUM_EDIT
[LAYOUT:RECORD]
flags=LAYOUT_WINDOW_VISIBLE_MAINFRAME|LAYOUT_WINDOW_VISIBLE_VIDEO
options=LAYOUT_OPT_EMBEDDED
number=LAYOUT_NUM_IMPORT
[LAYOUT:GLOBAL:LAYOUT_WINDOW_VISIBLE_MAINFRAME]
align000=0, ZQGUI_LEFT, ZQGUI_TOP, ZQGUI_RIGHT, ZQGUI_BOTTOM, ZQGUI_SIZEX|ZQGUI_SIZEY, 0, 0, 0, 0, 0, 0
[LAYOUT:GLOBAL:LAYOUT_WINDOW_VISIBLE_VIDEO]
flags=LAYOUT_WND_FLAG_LINK_POS_SAME_TYPE|LAYOUT_WND_FLAG_RULES_ONLY_FOR_DEFAULT
align000=LAYOUT_WINDOW_VISIBLE_MAINFRAME, ZQGUI_LEFT, ZQGUI_TOP, 0, 0, 0, -10, -10, 0, 0, 0, 0
[LAYOUT:GLOBAL:LAYOUT_WINDOW_VISIBLE_EXPLORER]
flags=LAYOUT_WND_FLAG_LINK_MONITOR_SAME_TYPE
[LAYOUT:GLOBAL:LAYOUT_WINDOW_VISIBLE_IMPORT]
flags=LAYOUT_WND_FLAG_DESTROY_INVISIBLE
[LAYOUT:GLOBAL:LAYOUT_WINDOW_VISIBLE_PROJECT]
insertAfter=LAYOUT_WINDOW_VISIBLE_VIDEO
)";

// The import window, made by the manager when a layout shows it.
class CTestImportWnd : public CTestLayoutWnd<CLayoutWndChangeStyle> {
public:
    // Called by the manager, not by the tests. A null title is recorded as "(none)", so a test can
    // tell a window made without a title from one that was never made, which leaves the cleared
    // string.
    int CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char* title) override
    {
        s_title = title ? title : "(none)";
        return Make("Import", id, WS_CHILD, {0, 0, 120, 90}, parent) ? 1 : 0;
    }
    // Counts the deletion of the object, which a look at the window handle alone would not show.
    ~CTestImportWnd() override { ++s_deleted; }
    // Static, because the manager makes the objects itself and they may be gone when a test looks.
    // The values outlast a test, so one that compares them has to reset them first.
    static int s_made, s_deleted;
    static std::string s_title;
};
int CTestImportWnd::s_made = 0;
int CTestImportWnd::s_deleted = 0;
std::string CTestImportWnd::s_title;

class LayoutWndManagerTest : public LayoutTest {
protected:
    // The order matters: the defaults are written before the manager loads them, the manager is
    // registered before the windows are added, and the frame is added first because its handle is
    // the parent of the other two. The import window is left to the manager. The returned
    // reference holds until `manager` is reset or this is called again.
    CLayoutWndManager& LoadWithImport(UINT importTitle = 0)
    {
        WriteDefaults(kTwoVariants);
        // The factory counts through the comma operator and then yields the new object, so s_made
        // rises once for each window the manager asks for. A title id of 0 stands for an entry
        // without a title.
        manager = std::make_unique<CLayoutWndManager>(std::vector<_creationEntry>{
            {[] { return ++CTestImportWnd::s_made, static_cast<CLayoutWnd*>(new CTestImportWnd); },
             LAYOUT_WINDOW_VISIBLE_IMPORT, importTitle}});
        SetLayoutManager(manager.get());
        manager->LoadLayouts(LAYOUT_NUM_EDIT);
        frame = Add("MainFrame", LAYOUT_WINDOW_VISIBLE_MAINFRAME, WS_POPUP, {0, 0, 400, 300});
        video = Add<CLayoutWndHandleCloseAndChangeStyle>("Graphics", LAYOUT_WINDOW_VISIBLE_VIDEO, WS_CHILD,
                                                         {10, 10, 170, 130}, frame->GetSafeHwnd());
        explorer = Add<CLayoutWndChangeStyle>("Media Pool", LAYOUT_WINDOW_VISIBLE_EXPLORER, WS_CHILD,
                                              {200, 10, 300, 110}, frame->GetSafeHwnd());
        return *manager;
    }
    // IsWindowVisible also wants every parent visible, so a docked child reads as hidden for as
    // long as the main frame is. A null window counts as hidden.
    static bool Visible(CWnd* w) { return w && IsWindowVisible(w->GetSafeHwnd()); }
    static DWORD Style(CWnd* w) { return DWORD(GetWindowLongPtr(w->GetSafeHwnd(), GWL_STYLE)); }

    // These three stay null until LoadWithImport has run.
    CTestLayoutWnd<>* frame = nullptr;
    CTestLayoutWnd<CLayoutWndHandleCloseAndChangeStyle>* video = nullptr;
    CTestLayoutWnd<CLayoutWndChangeStyle>* explorer = nullptr;
};

} // namespace

TEST_F(LayoutWndManagerTest, ShowingTheImportWindowMakesItAndHidingItDestroysIt)
{
    SetDisplayMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}});
    // The counters are shared by all tests in the program, and the exact values expected below
    // need a start from zero.
    CTestImportWnd::s_made = CTestImportWnd::s_deleted = 0;
    CLayoutWndManager& m = LoadWithImport();
    // This pass shows what Edit lists; the import window is only allowed there, so nothing has
    // been made for it yet.
    m.ShowLayoutWindows(m.GetVisibleWindows(), m.GetOptions(), LAYOUT_APPLY_FORCE);
    EXPECT_EQ(m.FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_IMPORT), nullptr);
    m.ToggleLayoutWindows(LAYOUT_WINDOW_VISIBLE_IMPORT);
    CLayoutWnd* import = m.FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_IMPORT);
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(CTestImportWnd::s_made, 1);
    EXPECT_TRUE(import->IsOwned());
    EXPECT_TRUE(IsWindowVisible(import->GetLayoutHwnd()));
    m.ToggleLayoutWindows(LAYOUT_WINDOW_VISIBLE_IMPORT); // hidden: still there
    // Toggling any other window would do: it is the fresh pass over the layout that matters. The
    // import window carries LAYOUT_WND_FLAG_DESTROY_INVISIBLE, so a pass that finds it hidden
    // removes it instead of keeping it for later.
    m.ToggleLayoutWindows(LAYOUT_WINDOW_VISIBLE_EXPLORER);
    // The next pass without it destroys the window the manager made, and its object with it.
    EXPECT_EQ(m.FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_IMPORT), nullptr);
    EXPECT_EQ(CTestImportWnd::s_deleted, 1);
    EXPECT_EQ(CTestImportWnd::s_title, "(none)"); // its entry names no title
}

TEST_F(LayoutWndManagerTest, AWindowMadeOnDemandGetsItsEntrysTitleFromTheStringTable)
{
    SetDisplayMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}});
    struct Case {
        UINT titleId;
        std::string title;
    };
    // 7056 is a text of the string table; 8601 is not, so the window gets none.
    for (const Case& c : {Case{7056, LoadResString(7056)}, Case{8601, "(none)"}}) {
        // An empty expected title would equal the string cleared below and let the test pass even
        // if no window had been made.
        ASSERT_FALSE(c.title.empty());
        CTestImportWnd::s_title.clear();
        CLayoutWndManager& m = LoadWithImport(c.titleId);
        // (The layouts saved by the first manager show the import window already.)
        m.ShowLayoutWindows(m.GetVisibleWindows() | LAYOUT_WINDOW_VISIBLE_IMPORT, m.GetOptions(), LAYOUT_APPLY_FORCE);
        ASSERT_NE(m.FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_IMPORT), nullptr);
        EXPECT_EQ(CTestImportWnd::s_title, c.title) << c.titleId;
        manager.reset();
    }
}

TEST_F(LayoutWndManagerTest, TheFreeVariantKeepsDropsAndAddsWindowsAndFloatsThem)
{
    SetDisplayMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}});
    CLayoutWndManager& m = LoadWithImport();
    m.ShowLayoutWindows(m.GetVisibleWindows(), m.GetOptions(), LAYOUT_APPLY_FORCE);
    ASSERT_TRUE(Visible(video));
    ASSERT_TRUE(Visible(explorer));
    CLayout* embedded = m.GetActiveLayout();
    // There is a partner because EditFree has the number of the active layout and the other mode.
    ASSERT_TRUE(HasModePartner());
    ToggleLayoutMode();
    CLayout* free = m.GetActiveLayout();
    ASSERT_NE(free, embedded);
    EXPECT_EQ(free->GetName(), "EditFree");
    EXPECT_TRUE(Visible(video));     // both show it
    EXPECT_FALSE(Visible(explorer)); // only the embedded one
    CLayoutWnd* import = m.FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_IMPORT);
    ASSERT_NE(import, nullptr); // only the free one
    EXPECT_TRUE(IsWindowVisible(import->GetLayoutHwnd()));
    // The video monitor floats with its own caption; the embedded variant
    // kept its rectangle from before the switch.
    EXPECT_EQ(Style(video) & (WS_CHILD | WS_POPUP | WS_CAPTION), DWORD(WS_POPUP | WS_CAPTION));
    // For a popup GetParent gives the owner, so null here means that the floating window is
    // neither a child of the main frame nor owned by it.
    EXPECT_EQ(GetParent(video->GetSafeHwnd()), nullptr);
    RECT kept{};
    // Asked of the layout that is no longer active. The frame is a borderless popup filling the
    // monitor from 0,0, so the child's position in it, 10,10, is its position on the screen too.
    ASSERT_TRUE(embedded->GetWindowRect(LAYOUT_WINDOW_VISIBLE_VIDEO, &kept, 0));
    EXPECT_TRUE(SameRect(kept, RECT{10, 10, 170, 130}));
    // And back: docked into the main frame again.
    ToggleLayoutMode();
    EXPECT_EQ(m.GetActiveLayout(), embedded);
    EXPECT_EQ(GetParent(video->GetSafeHwnd()), frame->GetSafeHwnd());
    EXPECT_EQ(Style(video) & (WS_CHILD | WS_POPUP), DWORD(WS_CHILD));
}

// The MDI client's border takes the video monitor's size from the active
// layout, and whether that layout embeds its windows; without a monitor
// window there is no size.
TEST_F(LayoutWndManagerTest, TheClientBorderTakesTheMonitorsSizeFromTheActiveLayout)
{
    SetDisplayMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}});
    CLayoutWndManager& m = LoadWithImport();
    m.ShowLayoutWindows(m.GetVisibleWindows(), m.GetOptions(), LAYOUT_APPLY_FORCE);
    bool embedded = false;
    // The services name no monitor window yet, so the width is 0, but the embedded flag is still
    // filled in from the active layout.
    SIZE size = ActiveLayoutMonitorSize(&embedded);
    EXPECT_EQ(size.cx, 0) << "no monitor window";
    EXPECT_TRUE(embedded);
    // The lambda below captures nothing, so it can reach the handle only through a variable of
    // static duration.
    static HWND monitor = nullptr;
    monitor = video->GetSafeHwnd();
    // The service table is shared by the whole program. The copy is put back at the end, or later
    // tests would be given the handle of a window that is gone.
    const MonitorServices kept = GetMonitorServices();
    GetMonitorServices().GetVideoMonitorWindow = [](ProjektInfo*) { return monitor; };
    size = ActiveLayoutMonitorSize(&embedded);
    // The video window was added at 10,10 to 170,130, hence 170 - 10 = 160 by 130 - 10 = 120.
    EXPECT_EQ(size.cx, 160);
    EXPECT_EQ(size.cy, 120);
    ToggleLayoutMode();
    ActiveLayoutMonitorSize(&embedded);
    EXPECT_FALSE(embedded) << "the free variant";
    GetMonitorServices() = kept;
}

TEST_F(LayoutWndManagerTest, StartUpFlagsKeepEveryWindowHiddenTheMainFrameIncluded)
{
    SetDisplayMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}});
    CLayoutWndManager& m = LoadWithImport();
    // The first argument names the flags to set, the second those to clear. LAYOUT_APPLY_HIDDEN by
    // itself spares the main frame; the second flag extends it to the frame.
    m.UpdateStateFlags(LAYOUT_APPLY_HIDDEN | LAYOUT_APPLY_MAINFRAME_TOO, 0);
    m.ShowLayoutWindows(m.GetVisibleWindows(), m.GetOptions(), LAYOUT_APPLY_FORCE);
    EXPECT_FALSE(Visible(frame));
    EXPECT_FALSE(Visible(video));
    // Both flags are cleared before one is set again, which leaves LAYOUT_APPLY_HIDDEN alone.
    // Nothing changes on the screen until the layout is applied again.
    m.UpdateStateFlags(0, LAYOUT_APPLY_HIDDEN | LAYOUT_APPLY_MAINFRAME_TOO);
    m.UpdateStateFlags(LAYOUT_APPLY_HIDDEN, 0); // the main frame alone stays visible
    ReapplyCurrentLayout();
    EXPECT_TRUE(Visible(frame));
    // With the frame visible, this now tells of the video window itself; in the first phase a
    // hidden parent was enough to make it read as hidden.
    EXPECT_FALSE(Visible(video));
    m.UpdateStateFlags(0, LAYOUT_APPLY_HIDDEN);
    ReapplyCurrentLayout();
    EXPECT_TRUE(Visible(video));
    // The frame took its layout's rectangle: the whole work area.
    RECT r{};
    ::GetWindowRect(frame->GetSafeHwnd(), &r);
    // The frame was made 400 by 300. Its align000 rule ties all four edges to the work area with
    // offsets of 0, and that gives 1280 by 1024.
    EXPECT_TRUE(SameRect(r, RECT{0, 0, 1280, 1024}));
}

TEST_F(LayoutWndManagerTest, ASecondArrangerFrameStacksAboveTheFirst)
{
    SetDisplayMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}});
    CLayoutWndManager& m = LoadWithImport();
    m.ShowLayoutWindows(m.GetVisibleWindows(), m.GetOptions(), LAYOUT_APPLY_FORCE);
    HWND parent = frame->GetSafeHwnd();
    auto* first = Add("Arranger", LAYOUT_WINDOW_VISIBLE_PROJECT, WS_CHILD | WS_VISIBLE, {0, 150, 300, 290}, parent);
    // The first of its id goes directly below the window it is inserted after.
    EXPECT_EQ(GetWindow(first->GetSafeHwnd(), GW_HWNDPREV), video->GetSafeHwnd());
    // Another window above the first frame.
    auto* above = Add("Above", 0, WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, parent);
    // These two calls part the first frame from the video window and leave the order "above",
    // "first". Without that, following the insertAfter rule again and stacking on the first frame
    // could not be told apart.
    SetWindowPos(above->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(first->GetSafeHwnd(), above->GetSafeHwnd(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    auto* second = Add("Arranger", LAYOUT_WINDOW_VISIBLE_PROJECT, WS_CHILD, {0, 150, 300, 290}, parent);
    // The second frame goes between the two. Had the insertAfter rule been used again, its upper
    // neighbour would be the video window.
    EXPECT_EQ(GetWindow(second->GetSafeHwnd(), GW_HWNDPREV), above->GetSafeHwnd());
    EXPECT_EQ(GetWindow(second->GetSafeHwnd(), GW_HWNDNEXT), first->GetSafeHwnd());
}

TEST_F(LayoutWndManagerTest, MaximisingGoesThroughTheLayoutAndLinkedLayoutsFollowMoves)
{
    // The work area is 40 lower than the monitor, so the maximised rectangle shows which of the
    // two was used.
    SetDisplayMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}});
    CLayoutWndManager& m = LoadWithImport();
    ToggleLayoutMode(); // the video monitor floats
    m.ShowLayoutWindows(m.GetVisibleWindows(), m.GetOptions(), LAYOUT_APPLY_FORCE);
    HWND hwnd = video->GetSafeHwnd();
    MoveWindow(hwnd, 100, 100, 320, 240, TRUE);
    // The layout stores the client area in screen coordinates, not the outer rectangle given to
    // MoveWindow, so this is the value to compare with.
    RECT normal = video->ClientOnScreen();
    RECT stored{};
    ASSERT_TRUE(m.GetActiveLayout()->GetWindowRect(LAYOUT_WINDOW_VISIBLE_VIDEO, &stored, 0));
    EXPECT_TRUE(SameRect(stored, normal));

    // The command a caption button sends, so the window's own handler does the maximising and
    // marks the window in the layout's maximised set.
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(Style(video) & WS_MAXIMIZE);
    EXPECT_TRUE(m.GetActiveLayout()->GetMaximizedWindows() & LAYOUT_WINDOW_VISIBLE_VIDEO);
    RECT r{};
    ::GetWindowRect(hwnd, &r); // the work area, frame included
    EXPECT_TRUE(SameRect(r, RECT{0, 0, 1280, 984}));
    SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(Style(video) & WS_MAXIMIZE);
    // Maximising must not have overwritten the stored normal rectangle, as restoring reads it
    // back.
    EXPECT_TRUE(SameRect(video->ClientOnScreen(), normal));
    // The result tells whether anything was done. The second argument forces the work even when
    // the state is already the wanted one.
    EXPECT_FALSE(video->SetMaximized(false, false)); // restored already
    EXPECT_TRUE(video->SetMaximized(false, true));   // unless forced
    // Minimised, it comes back through the restore command, as from its bar.
    ShowWindow(hwnd, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(hwnd));
    SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(hwnd));
    // Nor may the place a window has while minimised be stored as its normal rectangle.
    EXPECT_TRUE(SameRect(video->ClientOnScreen(), normal));

    // LINK_POS_SAME_TYPE: a free layout of another number takes the position.
    _tLayoutPresetData other;
    std::snprintf(other.name, sizeof other.name, "OtherFree");
    other.visibleWindows = LAYOUT_WINDOW_VISIBLE_MAINFRAME | LAYOUT_WINDOW_VISIBLE_VIDEO;
    other.options = LAYOUT_OPT_FREE;
    // With a number of its own this layout is no variant of Edit, so only the link flag can carry
    // the position over. It has the free mode in common with the active layout.
    other.number = LAYOUT_NUM_BURN;
    CLayout* burn = m.AddLayout(other);
    ASSERT_NE(burn, nullptr);
    MoveWindow(hwnd, 150, 120, 320, 240, TRUE);
    RECT followed{};
    ASSERT_TRUE(burn->GetWindowRect(LAYOUT_WINDOW_VISIBLE_VIDEO, &followed, 0));
    // Only the corner is compared, as the flag links the position and says nothing of the size.
    EXPECT_EQ(followed.left, video->ClientOnScreen().left);
    EXPECT_EQ(followed.top, video->ClientOnScreen().top);
}

TEST_F(LayoutWndManagerTest, AWindowLeftOnNoMonitorComesBackCentred)
{
    SetDisplayMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}, {{1280, 0, 2560, 1024}, {1280, 0, 2560, 1024}}});
    CLayoutWndManager& m = LoadWithImport();
    ToggleLayoutMode();
    m.ShowLayoutWindows(m.GetVisibleWindows(), m.GetOptions(), LAYOUT_APPLY_FORCE);
    HWND hwnd = video->GetSafeHwnd();
    MoveWindow(hwnd, 1500, 100, 320, 240, TRUE);
    // Taking the second monitor away is enough: nothing is called on the manager or the window
    // before the rectangle is read.
    SetDisplayMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}});
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    // The size of 320 by 240 is kept and centred: (1280 - 320) / 2 = 480 and (1024 - 240) / 2 =
    // 392.
    EXPECT_TRUE(SameRect(r, RECT{480, 392, 800, 632}));
    // A rectangle on no monitor is not taken as it stands either.
    RECT away{3000, 100, 3200, 250};
    // MoveToRect takes a client rectangle and the frame is added around it. Deflating first makes
    // the outer size come out at 200 by 150 again.
    video->DeflateByWindowFrame(&away);
    EXPECT_TRUE(video->MoveToRect(away));
    ::GetWindowRect(hwnd, &r);
    // Centred once more: (1280 - 200) / 2 = 540 and (1024 - 150) / 2 = 437.
    EXPECT_TRUE(SameRect(r, RECT{540, 437, 740, 587}));
}

// A single layout without alignment rules, so the rectangle it gives for the video window is
// either the default position or one that was stored.
const char* const kOneMonitorWindow = R"([LAYOUT]
count=1
0=Edit
[LAYOUT:EDIT]
flags=LAYOUT_WINDOW_VISIBLE_MAINFRAME|LAYOUT_WINDOW_VISIBLE_VIDEO
options=LAYOUT_OPT_EMBEDDED|LAYOUT_OPT_ACTUAL_SET
number=LAYOUT_NUM_EDIT
[LAYOUT:GLOBAL:LAYOUT_WINDOW_VISIBLE_VIDEO]
defaultPosition=10, 20, 170, 140
)";

// What a layout keeps of a window's rectangle, and when it keeps nothing.
TEST_F(LayoutWndManagerTest, ALayoutKeepsAWindowsRectangleOnlyWhenItMay)
{
    WriteDefaults(kOneMonitorWindow);
    CLayoutWndManager& m = Load(LAYOUT_NUM_EDIT);
    auto* main = Add("MainFrame", LAYOUT_WINDOW_VISIBLE_MAINFRAME, WS_POPUP | WS_VISIBLE, {0, 0, 400, 300});
    // The caption and the thick frame make the window rectangle differ from the client area; the
    // conversion at the end of the test would prove nothing without them.
    auto* monitor = Add("Graphics", LAYOUT_WINDOW_VISIBLE_VIDEO, WS_CHILD | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE,
                        {30, 40, 230, 200}, main->GetSafeHwnd());
    CLayout* layout = m.GetActiveLayout();
    ASSERT_NE(layout, nullptr);
    const _tLayoutWndID id = LAYOUT_WINDOW_VISIBLE_VIDEO;
    // When the layout gives no rectangle the result is one of -1s, which matches no expected
    // value, so a refusal cannot pass for a kept rectangle.
    const auto kept = [&] {
        RECT r{};
        return layout->GetWindowRect(id, &r, 0) ? r : RECT{-1, -1, -1, -1};
    };
    const RECT moved{100, 100, 300, 250}, other{0, 0, 50, 50};
    layout->StoreWindowRect(id, moved, 0);
    EXPECT_TRUE(SameRect(kept(), RECT{10, 20, 170, 140})) << "not placed yet: the default stands";
    // The flag lifts the rule that nothing is stored before the window's first placement. The
    // later stores carry it as well, so that they are refused for the reason under test and not
    // for this one.
    layout->StoreWindowRect(id, moved, LAYOUT_STORE_BEFORE_FIRST);
    EXPECT_TRUE(SameRect(kept(), moved));
    layout->SetMaximizedWindows(id);
    layout->StoreWindowRect(id, other, LAYOUT_STORE_BEFORE_FIRST);
    EXPECT_TRUE(SameRect(kept(), moved)) << "a maximised window keeps its normal rectangle";
    layout->SetMaximizedWindows(0);
    const DWORD flags = layout->GetWindowFlags(id);
    layout->SetWindowFlags(id, flags | LAYOUT_WND_FLAG_IGNORE_SAVED_SIZE);
    RECT none{};
    // While the flag is set the layout gives no rectangle at all, although one is still stored.
    EXPECT_FALSE(layout->GetWindowRect(id, &none, 0));
    // Both other obstacles are lifted, the missing first placement and the maximised state, so
    // only the ignore flag is left to refuse the store.
    layout->StoreWindowRect(id, other, LAYOUT_STORE_BEFORE_FIRST | LAYOUT_STORE_MAXIMIZED_TOO);
    // The flags go back before the check, because reading is refused too while the ignore flag is
    // set.
    layout->SetWindowFlags(id, flags);
    EXPECT_TRUE(SameRect(kept(), moved)) << "nor does a window that ignores its saved size store one";

    // A child's window rectangle in its parent's client area is kept as its
    // client area on the screen, and given back as it came.
    RECT inParent{};
    ::GetWindowRect(monitor->GetSafeHwnd(), &inParent);
    ::MapWindowPoints(nullptr, main->GetSafeHwnd(), reinterpret_cast<POINT*>(&inParent), 2);
    // LAYOUT_STORE_CLIENT asks for the conversion from the parent's coordinates to the client area
    // on the screen; LAYOUT_RECT_CLIENT below asks for the way back. The two must cancel out, or a
    // docked window would creep by its frame at each round trip.
    layout->StoreWindowRect(id, inParent, LAYOUT_STORE_CLIENT | LAYOUT_STORE_BEFORE_FIRST);
    EXPECT_TRUE(SameRect(kept(), monitor->ClientOnScreen()));
    RECT back{};
    ASSERT_TRUE(layout->GetWindowRect(id, &back, LAYOUT_RECT_CLIENT));
    EXPECT_TRUE(SameRect(back, inParent)) << back.left << "," << back.top << "," << back.right << "," << back.bottom;
}

TEST(LayoutWndManagerWithoutLayouts, ARecalculationWithoutAnActiveLayoutDoesNothing)
{
    // LoadLayouts is never called here, so there is no active layout for either form of
    // Recalculate to work on.
    CLayoutWndManager manager(std::vector<_creationEntry>{});
    ASSERT_EQ(manager.GetActiveLayout(), nullptr);
    manager.Recalculate(false);
    manager.Recalculate(true);
    EXPECT_EQ(manager.GetActiveLayout(), nullptr);
}

TEST(LayoutMonitors, ARectangleMovesOntoTheReferencesMonitorScaledToItsSize)
{
    SetDisplayMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}, {{1280, 0, 3200, 1080}, {1280, 0, 3200, 1080}}});
    struct Case {
        // The monitor under `reference` is the target; `rect` is what gets moved onto it.
        RECT reference, rect;
        bool moved;
        RECT expected;
    };
    const Case cases[] = {
        // From the first monitor onto the second: offsets scale by 1920/1280 and 1080/1024.
        {{1300, 10, 1400, 100}, {640, 512, 840, 612}, true, {2240, 540, 2440, 640}},
        {{10, 10, 100, 100}, {640, 512, 840, 612}, false, {640, 512, 840, 612}},        // the same monitor
        {{5000, 10, 5100, 100}, {640, 512, 840, 612}, false, {640, 512, 840, 612}},     // reference on none
        {{10, 10, 100, 100}, {1280 + 960, 540, 2340, 640}, true, {640, 512, 740, 612}}, // and back
    };
    for (const Case& c : cases) {
        // A copy, since MoveRectToMonitor writes its result in place and the original is still
        // wanted for the message.
        RECT r = c.rect;
        EXPECT_EQ(MoveRectToMonitor(c.reference, &r), c.moved) << c.rect.left;
        EXPECT_TRUE(SameRect(r, c.expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    MONITORINFO info{};
    EXPECT_TRUE(GetMonitorInfoCopy(MonitorFromRect(&cases[0].reference, MONITOR_DEFAULTTONULL), &info));
    EXPECT_TRUE(SameRect(info.rcMonitor, RECT{1280, 0, 3200, 1080}));
    EXPECT_FALSE(GetMonitorInfoCopy(reinterpret_cast<HMONITOR>(uintptr_t(3)), &info)) << "no third monitor";
    SetVirtualScreenSize(1280, 800);
}

// A hidden active-frame marker inside the window.
HWND AddActiveFrameMarker(CWnd* w)
{
    // For a child window the menu argument is its control id, by which the marker can be found
    // inside its parent. It is made without WS_VISIBLE, so if it shows later, the manager has
    // shown it.
    return CreateWindowEx(0, CWnd::AfxRegisterWndClass(0), "", WS_CHILD, 0, 0, 4, 4, w->GetSafeHwnd(),
                          reinterpret_cast<HMENU>(intptr_t(IDC_ACTIVE_FRAME)), nullptr, nullptr);
}

TEST_F(LayoutWndManagerTest, TheActiveFrameMarkerFollowsTheWindowWorkedIn)
{
    SetDisplayMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}});
    CLayoutWndManager& m = LoadWithImport();
    m.ShowLayoutWindows(m.GetVisibleWindows(), m.GetOptions(), LAYOUT_APPLY_FORCE);
    HWND videoMarker = AddActiveFrameMarker(video), explorerMarker = AddActiveFrameMarker(explorer);
    // Any window inside a layout window will do: the manager works out the layout window it
    // belongs to. The result tells whether the active one changed.
    EXPECT_TRUE(m.SetActiveFrameWindow(videoMarker)); // a child of the video monitor
    EXPECT_EQ(m.GetActiveFrameWindow(), static_cast<CLayoutWnd*>(video));
    EXPECT_TRUE(IsWindowVisible(videoMarker));
    EXPECT_FALSE(m.SetActiveFrameWindow(video->GetSafeHwnd())); // already the active one
    EXPECT_TRUE(m.SetActiveFrameWindow(explorer->GetSafeHwnd()));
    EXPECT_FALSE(IsWindowVisible(videoMarker));
    EXPECT_TRUE(IsWindowVisible(explorerMarker));
}

// The application's focus hook reaches the manager through the frame's services.
TEST_F(LayoutWndManagerTest, TheFocusGivenToAWindowMovesTheActiveFrameMarkerThere)
{
    SetDisplayMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}});
    CLayoutWndManager& m = LoadWithImport();
    m.ShowLayoutWindows(m.GetVisibleWindows(), m.GetOptions(), LAYOUT_APPLY_FORCE);
    CTev4App app;
    // Installed once the application object exists, and removed at the end so that the services do
    // not outlive this test. Between the two, the plain SetFocus calls have to reach the manager
    // unaided.
    InstallMainFrameServices();
    HWND videoMarker = AddActiveFrameMarker(video), explorerMarker = AddActiveFrameMarker(explorer);
    ::SetFocus(video->GetSafeHwnd());
    EXPECT_TRUE(IsWindowVisible(videoMarker));
    ::SetFocus(explorer->GetSafeHwnd());
    EXPECT_FALSE(IsWindowVisible(videoMarker));
    EXPECT_TRUE(IsWindowVisible(explorerMarker));
    RemoveMainFrameServices();
}

TEST_F(LayoutWndManagerTest, AVariantOfTheCurrentNumberIsCopiedIntoTheActiveLayout)
{
    SetDisplayMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}});
    CLayoutWndManager& m = LoadWithImport();
    m.ShowLayoutWindows(m.GetVisibleWindows(), m.GetOptions(), LAYOUT_APPLY_FORCE);
    CLayout* active = m.GetActiveLayout();
    EXPECT_FALSE(SelectLayoutVariant("Record")); // another number
    EXPECT_FALSE(SelectLayoutVariant("nothing"));
    // The name is matched without regard to case, and the variant is accepted because it has the
    // active layout's number.
    ASSERT_TRUE(SelectLayoutVariant("editfree"));
    // Unlike ToggleLayoutMode, which makes the partner the active layout, this keeps the layout
    // object and replaces its contents.
    EXPECT_EQ(m.GetActiveLayout(), active);
    EXPECT_EQ(active->GetName(), "Edit"); // it keeps its own name
    // The mask leaves just the mode bits, so other options of the layout do not disturb the
    // comparison.
    EXPECT_EQ(active->GetOptions() & LAYOUT_OPT_MODE, LAYOUT_OPT_FREE);
    EXPECT_EQ(active->GetVisibleWindows() & LAYOUT_WINDOW_VISIBLE_IMPORT, LAYOUT_WINDOW_VISIBLE_IMPORT);
    EXPECT_NE(m.FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_IMPORT), nullptr);
    // Copying never takes another layout's name.
    EXPECT_FALSE(active->CopyFrom(*m.Layouts()[2], "RECORD", nullptr));
}

TEST_F(LayoutWndManagerTest, ALinkedLayoutFollowsAWindowOntoAnotherMonitorScaled)
{
    SetDisplayMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}, {{1280, 0, 3200, 1080}, {1280, 0, 3200, 1080}}});
    CLayoutWndManager& m = LoadWithImport();
    m.ShowLayoutWindows(m.GetVisibleWindows(), m.GetOptions(), LAYOUT_APPLY_FORCE);
    _tLayoutPresetData other;
    std::snprintf(other.name, sizeof other.name, "SecondEdit");
    other.visibleWindows = LAYOUT_WINDOW_VISIBLE_MAINFRAME | LAYOUT_WINDOW_VISIBLE_EXPLORER;
    other.options = LAYOUT_OPT_EMBEDDED; // the same type as the active layout
    other.number = LAYOUT_NUM_BURN;
    CLayout* second = m.AddLayout(other);
    ASSERT_NE(second, nullptr);
    // The new layout has never placed its explorer window, so without LAYOUT_STORE_BEFORE_FIRST
    // this rectangle would be dropped. It lies on the first monitor, which gives the link
    // something to move.
    second->StoreWindowRect(LAYOUT_WINDOW_VISIBLE_EXPLORER, RECT{100, 100, 260, 220}, LAYOUT_STORE_BEFORE_FIRST);
    MoveWindow(explorer->GetSafeHwnd(), 1500, 100, 100, 100, TRUE); // onto the second monitor
    RECT followed{};
    ASSERT_TRUE(second->GetWindowRect(LAYOUT_WINDOW_VISIBLE_EXPLORER, &followed, 0));
    // Its offset from the work area's corner scales by 1920/1280 and 1080/1024; its size stays.
    EXPECT_TRUE(SameRect(followed, RECT{1430, 105, 1590, 225}))
        << followed.left << "," << followed.top << "," << followed.right << "," << followed.bottom;
}

namespace {

// A layout window that is a dialog with the main screen's close button.
class CLayoutDialog : public CLayoutWndTmpl<CDialog, CLayoutWnd> {};

TEST_F(LayoutWndManagerTest, LayoutWindowsTakeTheProgramsIconAndEnterTheirCaptionButtons)
{
    CTev4App app;
    CTestLayoutWnd<>* window = Add("Graphics", LAYOUT_WINDOW_VISIBLE_VIDEO, WS_POPUP, {0, 0, 100, 80});
    const HICON icon = ::LoadIcon(nullptr, MAKEINTRESOURCE(101));
    ASSERT_NE(icon, nullptr);
    // Both the big and the small icon are expected to be the same handle.
    EXPECT_EQ(reinterpret_cast<HICON>(window->SendMessage(WM_GETICON, ICON_BIG, 0)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(window->SendMessage(WM_GETICON, ICON_SMALL, 0)), icon);

    // The dialog is built in memory with the close button as its only item, so the test needs no
    // dialog resource.
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 100;
    t.cy = 40;
    DialogItemTemplate close;
    close.className = "BUTTON";
    close.id = WORD(ID_MAIN_CLOSE);
    close.cx = 20;
    close.cy = 10;
    t.items.push_back(close);
    CLayoutDialog dialog;
    // WM_INITDIALOG is sent during creation, so the button is already entered when this returns.
    ASSERT_TRUE(dialog.CreateIndirect(t));
    const HWND button = ::GetDlgItem(dialog.m_hWnd, int(ID_MAIN_CLOSE));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(app.HasPlayPositionWindow(button)) << "entered after WM_INITDIALOG";
    dialog.DestroyWindow();
}

} // namespace
