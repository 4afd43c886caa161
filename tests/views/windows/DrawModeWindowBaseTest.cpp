// The draw-mode window base: its interface answers, the forwarding of
// commands to the main frame, the changed-project mark in the title and the
// choice of the small-screen layout.
#include "views/windows/DrawModeWindowBase.h"

#include "KeptServiceTables.h"
#include "OpenPopupMenu.h"
#include "PlainWindowClass.h"

#include "core/SpecialFolders.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "mainframe/MainScreenNameTable.h"
#include "model/records/ModelRecords.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// A real window on the template under test. It reports its own deletion through a counter outside
// the object, since the object can't be asked once it is gone.
class CTestDrawModeWindow : public CDrawModeWindowBaseTmpl<CZQPako_BeautyDialog> {
public:
    static constexpr WORD kInnerControl = 1001;
    explicit CTestDrawModeWindow(int* deleted = nullptr) : m_deleted(deleted) {}
    ~CTestDrawModeWindow() override
    {
        if (m_deleted)
            ++*m_deleted;
    }
    // The dialog comes from a template in memory and needs no resource. With a parent it is a
    // child window, otherwise a popup, and this decides where maximize and restore are sent. The
    // static gives ContainsWindow an inner control to find.
    bool Make(HWND parent, bool visible)
    {
        DialogTemplate t;
        t.style = (parent ? WS_CHILD : WS_POPUP) | (visible ? WS_VISIBLE : 0);
        t.cx = 100;
        t.cy = 60;
        t.items.push_back({"STATIC", "inner", WS_CHILD | WS_VISIBLE, 0, 5, 5, 20, 10, kInnerControl});
        return CreateIndirect(t, parent ? CWnd::FromHandle(parent) : nullptr) != FALSE;
    }

private:
    int* m_deleted;
};

// Global because a window procedure carries no test object; each entry holds the receiving window
// and the command.
std::vector<std::pair<HWND, UINT>> g_commands;

LRESULT CALLBACK RecordCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word is the command id; the high word can carry a notification code and is left out.
    if (message == WM_COMMAND)
        g_commands.emplace_back(window, LOWORD(wParam));
    return DefWindowProc(window, message, wParam, lParam);
}

HWND MakeRecorder(HWND parent = nullptr)
{
    // The static's initialiser runs once, so the window class is registered a single time however
    // many recorders are made.
    static const char* name = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &RecordCommands;
        wc.lpszClassName = "CommandRecorder";
        RegisterClass(&wc);
        return "CommandRecorder";
    }();
    return CreateWindowEx(0, name, "", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, 0, 0, 400, 300, parent, nullptr,
                          nullptr, nullptr);
}

class DrawModeWindowBase : public ::testing::Test {
protected:
    // The recorded commands outlive a test, so each one starts with an empty list.
    void SetUp() override { g_commands.clear(); }
    KeptServiceTables kept;
};

} // namespace

TEST_F(DrawModeWindowBase, InterfaceAnswersFollowTheirContracts)
{
    CTestDrawModeWindow window;
    EXPECT_EQ(window.GetHwnd(), nullptr);
    EXPECT_EQ(window.GetDrawModeKey(), -1);
    EXPECT_EQ(window.GetOwnerView(), nullptr);
    ASSERT_TRUE(window.Make(nullptr, false));

    struct Case {
        const char* what;
        HRESULT result;
        HRESULT expected;
    };
    // Both pointers start as their own address, not null. A failed query that left its pointer
    // untouched would therefore be noticed by the null check below.
    void* out = &out;
    void* handler = &handler;
    // The entries of a braced list are evaluated from top to bottom, and the two Show rows depend
    // on it: the first shows the hidden window but answers E_FAIL, the second finds it visible and
    // answers S_OK. The result tells the former state, not whether the call worked.
    const Case cases[] = {
        {"null out-pointer", window.QueryInterface(IID_IDrawModeWindow, nullptr), E_POINTER},
        {"handler interface", window.QueryInterface(IID_IDrawModeWindowHandler, &handler), E_NOINTERFACE},
        {"template's Create", window.Create(nullptr, nullptr, 3), E_FAIL},
        {"Show on a hidden window", window.Show(SW_SHOW), E_FAIL},
        {"Show on a visible window", window.Show(SW_SHOW), S_OK},
        {"Move without rectangle", window.Move(nullptr), E_POINTER},
        {"the window itself", window.QueryInterface(IID_IDrawModeWindow, &out), S_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    EXPECT_EQ(handler, nullptr);
    EXPECT_EQ(out, static_cast<IDrawModeWindow*>(&window));
    EXPECT_TRUE(window.IsVisible());
    // Construction counts no reference and the failed queries add none. The window is a local
    // object, so its references are not released here: the last Release would delete it.
    EXPECT_EQ(window.AddRef(), 2u); // one from QueryInterface

    const RECT place{10, 20, 110, 70};
    EXPECT_EQ(window.Move(&place), S_OK);
    RECT now{};
    window.GetWindowRect(&now);
    EXPECT_EQ(now.right - now.left, 100);
    EXPECT_EQ(now.bottom - now.top, 50);

    HWND sibling = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    EXPECT_EQ(window.ContainsWindow(window.GetHwnd()), 1);
    EXPECT_EQ(window.ContainsWindow(::GetDlgItem(window.GetHwnd(), CTestDrawModeWindow::kInnerControl)), 1);
    EXPECT_EQ(window.ContainsWindow(sibling), 0);
    EXPECT_EQ(window.ContainsWindow(nullptr), 0);
    DestroyWindow(sibling);

    // The owner is only stored and read back, so any value that isn't null will do.
    HWND view = reinterpret_cast<HWND>(0x1234);
    window.SetOwnerView(view);
    EXPECT_EQ(window.GetOwnerView(), view);

    // S_OK needs an existing window; the second call finds none left.
    EXPECT_EQ(window.Destroy(), S_OK);
    EXPECT_EQ(window.Destroy(), E_FAIL);
    EXPECT_FALSE(window.IsVisible());
}

// The count starts at 0, so the creator's own AddRef returns 1. The Release that reaches 0
// destroys the window and deletes the object, which therefore has to come from new.
TEST_F(DrawModeWindowBase, LastReleaseDestroysTheWindowAndDeletesTheObject)
{
    int deleted = 0;
    auto* window = new CTestDrawModeWindow(&deleted);
    ASSERT_TRUE(window->Make(nullptr, true));
    // Taken now, because after the last Release the object can no longer be asked for its handle.
    HWND hwnd = window->GetHwnd();
    EXPECT_EQ(window->AddRef(), 1u);
    EXPECT_EQ(window->AddRef(), 2u);
    EXPECT_EQ(window->Release(), 1u);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(window->Release(), 0u);
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(DrawModeWindowBase, CommandsGoToTheMainFrameExceptMaximizeAndRestoreOfAChild)
{
    // Static so that the service lambda, which captures nothing, can read it.
    static HWND mainFrame = nullptr;
    mainFrame = MakeRecorder();
    GetMainFrameServices().GetMainFrameHwnd = [] { return mainFrame; };
    HWND parent = MakeRecorder();
    CTestDrawModeWindow window;
    ASSERT_TRUE(window.Make(parent, true));

    // No messages are pumped before the comparison, so the forwarded commands have to arrive while
    // SendMessage is still running. The first goes to the main frame, the other two to the parent,
    // because this window is a child.
    for (UINT command : {34596u, ID_MAIN_MAXIMIZE, ID_MAIN_RESTORE})
        window.SendMessage(WM_COMMAND, command, 0);
    const std::vector<std::pair<HWND, UINT>> expected{
        {mainFrame, 34596u}, {parent, ID_MAIN_MAXIMIZE}, {parent, ID_MAIN_RESTORE}};
    EXPECT_EQ(g_commands, expected);

    // The child goes first, since destroying the parent would take its window along.
    window.Destroy();
    DestroyWindow(parent);
    DestroyWindow(mainFrame);
}

TEST_F(DrawModeWindowBase, AClickOnTheBackgroundWorkAnimationOffersItsCommandToTheMainFrame)
{
    static HWND mainFrame = nullptr;
    mainFrame = MakeRecorder();
    GetMainFrameServices().GetMainFrameHwnd = [] { return mainFrame; };
    CTestDrawModeWindow window;
    ASSERT_TRUE(window.Make(nullptr, true));
    tev::test::OpenPopupMenu menu;
    // Both clicks enter through the same handler, and only the sender's control id decides whether
    // a menu opens. The title's click runs first, while the list of offered commands is still
    // empty.
    menu.Open([&] { window.OnStaticLButtonDown(CZQ_Sender(nullptr, IDC_VIP_MOVIE_TITLE), 0, nullptr); });
    EXPECT_TRUE(menu.commands.empty()) << "the title is no menu";

    menu.pickFirst = true;
    menu.Open([&] { window.OnStaticLButtonDown(CZQ_Sender(nullptr, IDC_STC_BKG_ANI), 0, nullptr); });
    // The picked command is compared only after the waiting messages are handled, so it may also
    // arrive as a posted message.
    PumpPendingMessages();
    EXPECT_EQ(menu.commands, std::vector<int>{35006});
    EXPECT_EQ(g_commands, (std::vector<std::pair<HWND, UINT>>{{mainFrame, 35006u}}));
    window.Destroy();
    DestroyWindow(mainFrame);
}

TEST_F(DrawModeWindowBase, ChangedTitleGetsItsMarkAtTheEndEvenWhenShortened)
{
    HDC dc = CreateCompatibleDC(nullptr);
    const UINT format = DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER;
    EXPECT_EQ(FitChangedProjectTitle(dc, "Vacanze", RECT{0, 0, 400, 20}, format), "Vacanze *");

    // Half of the measured text width is too narrow in whatever font the DC has, so the title must
    // be shortened without a fixed pixel size in the test.
    const char* longTitle = "Vacanze al mare con la famiglia e gli amici";
    SIZE whole{};
    GetTextExtentPoint32(dc, longTitle, static_cast<int>(std::strlen(longTitle)), &whole);
    const RECT narrow{0, 0, whole.cx / 2, 20};
    const std::string fitted = FitChangedProjectTitle(dc, longTitle, narrow, format);
    EXPECT_EQ(fitted.substr(0, 7), "Vacanze");
    // Stops the test before the substr below, where a shorter string would make size() - 5 wrap
    // around and throw.
    ASSERT_GE(fitted.size(), 5u);
    EXPECT_EQ(fitted.substr(fitted.size() - 5), "... *");
    SIZE shown{};
    // Takes the two characters of the mark off the end and puts the mark in front, so the measured
    // width covers the shortened text together with its mark.
    const std::string shownText = "* " + fitted.substr(0, fitted.size() - 2);
    GetTextExtentPoint32(dc, shownText.c_str(), static_cast<int>(shownText.size()), &shown);
    EXPECT_LE(shown.cx, narrow.right);
    DeleteDC(dc);
}

// False leaves the drawing to the static. It is the answer for a change count of 0, and also
// without a current project, even though the count of the record used before is then 1.
TEST_F(DrawModeWindowBase, UnchangedProjectLeavesTheTitleToTheStatic)
{
    static ProjektInfo project{};
    GetMainFrameServices().GetCurrentProject = [] { return &project; };
    StaticDrawTextInfo info;
    RECT rect{0, 0, 100, 20};
    info.text = "Vacanze";
    info.rect = &rect;
    project.pi_ChangeCount = 0;
    EXPECT_FALSE(DrawChangedProjectTitle(info));
    GetMainFrameServices().GetCurrentProject = nullptr;
    project.pi_ChangeCount = 1;
    EXPECT_FALSE(DrawChangedProjectTitle(info));
}

TEST_F(DrawModeWindowBase, SmallScreensTakeThe800VariantWhenItExists)
{
    char folder[1024];
    // The variant is written into the folder where the layouts are looked up, so the test has to
    // remove it again at the end.
    GetProgramFilePath(folder, kMainScreenLayoutFolder, static_cast<int>(sizeof(folder)));
    const std::filesystem::path variant = std::filesystem::path(folder) / "CTestPanelWindow_800.ini";
    std::filesystem::create_directories(variant.parent_path());

    struct Case {
        int width;
        bool variantExists;
        const char* expected;
    };
    // The limit includes 800: widths of 640 and 800 take the variant and 801 does not. Without the
    // file even 800 gets the plain name.
    const Case cases[] = {
        {800, false, "CTestPanelWindow.ini"},
        {800, true, "CTestPanelWindow_800.ini"},
        {640, true, "CTestPanelWindow_800.ini"},
        {801, true, "CTestPanelWindow.ini"},
    };
    for (const Case& c : cases) {
        // Each case creates or removes the file itself, so no case depends on what the one before
        // left behind.
        if (c.variantExists)
            std::ofstream(variant) << "[dialog]\n";
        else
            std::filesystem::remove(variant);
        EXPECT_EQ(MainScreenLayoutName("CTestPanelWindow", c.width), c.expected) << c.width;
    }
    std::filesystem::remove(variant);
    // A missing name gives an empty string and not a bare suffix.
    EXPECT_EQ(MainScreenLayoutName(nullptr, 640), "");
}
