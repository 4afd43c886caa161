// Hooks on someone else's window: chains of hooks, taking them off in any
// order, the window's own procedure back at the end, and a destroyed window
// letting go of all its hooks.
#include "platform/mfc/Wnd.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "shell/SubclassWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each fixture test sends messages to a real window and compares the list of names they leave
// behind with the path they should have taken. The window's own procedure and every named hook
// append to one shared list, so the order of entries is the order of delivery. Hooks are attached
// and detached through SetHookedWindow, while the hook map and the window's procedure pointer show
// whether the chain still holds the window. The caption test stands apart and checks a rectangle
// against the system metrics.
constexpr UINT kProbe = WM_APP + 7;
std::vector<std::string> g_seen;

LRESULT CALLBACK OwnProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kProbe || message == WM_NCDESTROY)
        g_seen.push_back(message == kProbe ? "window" : "window destroyed");
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class NamedHook : public CSubclassWnd {
public:
    explicit NamedHook(std::string name) : m_name(std::move(name)) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kProbe) {
            g_seen.push_back(m_name);
            // The framework's current message is the hooked one, so another
            // hook can be handed it as it is.
            const MSG* current = CWnd::GetCurrentMessage();
            // Only a current message that matches this one in number and wParam is handed over.
            // Returning here skips the base call below, so the message does not go down the chain
            // a second time.
            if (passTo && current && current->message == kProbe && current->wParam == wParam)
                return passTo->PassCurrentMessage();
        }
        return CSubclassWnd::WindowProc(message, wParam, lParam);
    }
    CSubclassWnd* passTo = nullptr;

private:
    std::string m_name;
};

struct SubclassWnd : ::testing::Test {
    void SetUp() override
    {
        g_seen.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = OwnProcedure;
        wc.lpszClassName = "SubclassProbe";
        // The result goes unchecked, since the class stays registered from one test to the next.
        RegisterClass(&wc);
        hwnd = CreateWindowEx(0, "SubclassProbe", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        window = CWnd::FromHandle(hwnd);
    }
    void TearDown() override
    {
        // A test may already have destroyed the window itself.
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
    }
    std::vector<std::string> Probe(WPARAM viaCurrent = 0)
    {
        g_seen.clear();
        // SendMessage returns only after the whole chain has run, so the list is complete when it
        // is copied.
        SendMessage(hwnd, kProbe, viaCurrent, 0);
        return g_seen;
    }
    WNDPROC Procedure() const { return reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC)); }
    HWND hwnd = nullptr;
    CWnd* window = nullptr;
};

using Seen = std::vector<std::string>;

TEST_F(SubclassWnd, MessagesRunThroughTheChainNewestFirst)
{
    NamedHook older("older"), newer("newer");
    older.SetHookedWindow(window);
    newer.SetHookedWindow(window);
    EXPECT_EQ(Probe(), (Seen{"newer", "older", "window"}));
    newer.passTo = &older;
    // The route differs from the first probe but the list must not: a message both handed over and
    // passed down the chain would show "older" twice.
    EXPECT_EQ(Probe(1), (Seen{"newer", "older", "window"})) << "PassCurrentMessage hands on the current message";
    EXPECT_EQ(CSubclassWndMap::Get().FindHook(hwnd), &newer);
}

TEST_F(SubclassWnd, UnhookingInAnyOrderKeepsTheRestAndRestoresTheWindowAtTheEnd)
{
    NamedHook older("older"), newer("newer"), stranger("stranger");
    older.SetHookedWindow(window);
    // Kept to show later that removing one of two hooks leaves the installed procedure alone. Only
    // the last hook to go puts OwnProcedure back.
    const WNDPROC hooked = Procedure();
    EXPECT_NE(hooked, &OwnProcedure);
    newer.SetHookedWindow(window);
    older.SetHookedWindow(nullptr);
    EXPECT_EQ(Probe(), (Seen{"newer", "window"}));
    EXPECT_EQ(Procedure(), hooked) << "the newer hook still holds the window";
    stranger.SetHookedWindow(nullptr); // in no chain: nothing changes
    EXPECT_EQ(CSubclassWndMap::Get().FindHook(hwnd), &newer);
    newer.SetHookedWindow(nullptr);
    EXPECT_EQ(Procedure(), &OwnProcedure);
    EXPECT_EQ(CSubclassWndMap::Get().FindHook(hwnd), nullptr);
    EXPECT_EQ(Probe(), (Seen{"window"}));
}

TEST_F(SubclassWnd, DestroyingTheWindowUnhooksAllAndItsProcedureSeesTheEnd)
{
    NamedHook first("first"), second("second");
    first.SetHookedWindow(window);
    second.SetHookedWindow(window);
    g_seen.clear();
    DestroyWindow(hwnd);
    // The named hooks record only the probe, so this list proves just that WM_NCDESTROY still
    // reached the window's own procedure exactly once.
    EXPECT_EQ(g_seen, (Seen{"window destroyed"}));
    EXPECT_EQ(CSubclassWndMap::Get().FindHook(hwnd), nullptr);
    // The hook objects outlive the window here, so they must have dropped their pointer to it.
    EXPECT_EQ(first.GetHookedWindow(), nullptr);
    EXPECT_EQ(second.GetHookedWindow(), nullptr);
}

TEST(CaptionRect, LiesInsideTheFrameAndIsOneCaptionHigh)
{
    for (const bool thick : {true, false}) {
        const DWORD style = WS_POPUP | WS_CAPTION | (thick ? WS_THICKFRAME : 0);
        HWND frame = CreateWindowEx(0, "STATIC", "", style, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        for (const bool small : {true, false}) {
            const RECT r = GetCaptionRect(frame, small);
            const int border = GetSystemMetrics(thick ? SM_CXFRAME : SM_CXDLGFRAME);
            EXPECT_EQ(r.left, border);
            // The window is 300 wide and starts at 0, so a border of 4, for example, gives a
            // caption from 4 to 296.
            EXPECT_EQ(r.right, 300 - border);
            EXPECT_EQ(r.top, GetSystemMetrics(thick ? SM_CYFRAME : SM_CYDLGFRAME));
            EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(small ? SM_CYSMCAPTION : SM_CYCAPTION));
        }
        DestroyWindow(frame);
    }
}

} // namespace
