// The window sink: the program's boxes and questions as modal message
// boxes, answered by clicking their buttons; progress goes on to the sink
// given.
#include "core/HeadlessUiSink.h"
#include "gui/core/WindowUiSink.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::function<void()> g_action;

void CALLBACK Act(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    g_action();
}

// Clicks the button `id` of the box once its loop waits.
void ClickWhenShown(int id, std::string* caption, std::string* label)
{
    g_action = [=] {
        HWND box = FindWindow("TevMessageBox", nullptr);
        HWND button = GetDlgItem(box, id);
        char text[128] = {};
        GetWindowText(box, text, sizeof text);
        *caption = text;
        GetWindowText(button, text, sizeof text);
        *label = text;
        RECT r;
        GetWindowRect(button, &r);
        InjectMouseButton(MouseButton::Left, true, r.left + 5, r.top + 5);
        InjectMouseButton(MouseButton::Left, false, r.left + 5, r.top + 5);
    };
    SetTimer(nullptr, 0, 10, Act);
    AdvanceUserClock(20);
}

} // namespace

TEST(WindowUiSinkTest, BoxesAndQuestionsAreModalWindows)
{
    UseManualUserClock(100000);
    HeadlessUiSink headless;
    UiSinkScope scope(headless);
    InstallWindowUiSink();
    std::string caption, label;
    ClickWhenShown(IDRETRY, &caption, &label);
    EXPECT_EQ(
        GetUiSink().ShowBox(UiMessageBox{UiBoxKind::Skinned, "The disc is not ready.", "Burn", MB_RETRYCANCEL, 0}),
        IDRETRY);
    EXPECT_EQ(caption, "Burn");
    // A topmost box has no owner: the active window may close while it waits.
    HWND active = CreateWindowEx(0, "Static", "active", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                 nullptr);
    SetActiveWindow(active);
    HWND owner = active;
    g_action = [&] {
        HWND box = FindWindow("TevMessageBox", nullptr);
        owner = GetWindow(box, GW_OWNER);
        DestroyWindow(active);
        EXPECT_TRUE(IsWindow(box));
        SendMessage(box, WM_COMMAND, IDNO, 0);
    };
    SetTimer(nullptr, 0, 10, Act);
    AdvanceUserClock(20);
    EXPECT_EQ(GetUiSink().ShowBox(UiMessageBox{UiBoxKind::System, "Go on?", "", MB_YESNO | MB_TOPMOST, 0}), IDNO);
    EXPECT_EQ(owner, nullptr);
    ClickWhenShown(IDNO, &caption, &label);
    EXPECT_EQ(GetUiSink().AskTwoButtons(UiTwoButtonQuestion{"Save the project?", "Save", "Discard", MB_ICONQUESTION}),
              0);
    EXPECT_EQ(label, "Discard");
    EXPECT_FALSE(caption.empty()); // the program's name
    GetUiSink().ProgressBegin(UiProgress{"Rendering", 10, true});
    GetUiSink().ProgressEnd();
    EXPECT_EQ(headless.Events().size(), 2u); // progress reached the sink installed before
    RemoveWindowUiSink();
    EXPECT_EQ(&GetUiSink(), &headless);
    UseRealUserClock();
}
