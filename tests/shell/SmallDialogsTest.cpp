// The small dialogs: a number within a range (asked again when outside),
// a name, and the count-down that ends by itself.
#include "RequesterFixture.h"
#include "ResourceIds.h"
#include "core/HeadlessUiSink.h"
#include "platform/user/Hooks.h"
#include "platform/user/MessageQueue.h"
#include "shell/CountDownTimerDlg.h"
#include "shell/NumberDialog.h"
#include "shell/RenameDlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>

using namespace tev::test;

namespace {

// Plays a step on each dialog with the given caption once it has opened:
// the hook notes the new window, a helper window of the thread runs the step
// when the dialog's modal loop picks up its message.
class DialogSteps {
public:
    using Step = std::function<void(HWND dialog)>;
    DialogSteps(const char* caption, std::deque<Step> steps) : m_caption(caption), m_steps(std::move(steps))
    {
        s_current = this;
        WNDCLASS wc{};
        wc.lpfnWndProc = &DialogSteps::HelperProc;
        wc.lpszClassName = "DialogStepsHelper";
        RegisterClass(&wc);
        m_helper = CreateWindowEx(0, "DialogStepsHelper", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        m_hook = SetWindowsHookEx(WH_CBT, &DialogSteps::Cbt, nullptr, GetCurrentThreadId());
    }
    ~DialogSteps()
    {
        UnhookWindowsHookEx(m_hook);
        DestroyWindow(m_helper);
        s_current = nullptr;
    }
    int opened = 0;

private:
    static LRESULT CALLBACK Cbt(int code, WPARAM wParam, LPARAM lParam)
    {
        auto* create = reinterpret_cast<CBT_CREATEWND*>(lParam);
        if (code == HCBT_CREATEWND && s_current && create && create->lpcs && create->lpcs->lpszName &&
            s_current->m_caption == create->lpcs->lpszName) {
            ++s_current->opened;
            PostMessage(s_current->m_helper, WM_APP, wParam, 0);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static LRESULT CALLBACK HelperProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_APP && s_current) {
            if (!s_current->m_steps.empty()) {
                Step step = std::move(s_current->m_steps.front());
                s_current->m_steps.pop_front();
                step(reinterpret_cast<HWND>(wParam));
            }
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    static inline DialogSteps* s_current = nullptr;
    std::string m_caption;
    std::deque<Step> m_steps;
    HWND m_helper = nullptr;
    HHOOK m_hook = nullptr;
};

DialogSteps::Step Type(int edit, const char* text, int button = IDOK)
{
    return [=](HWND dialog) {
        SetDlgItemText(dialog, edit, text);
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    };
}

TEST(NumberDialog, RangeMessageWritesWholeBoundsWithoutDecimals)
{
    EXPECT_EQ(FormatNumberRangeMessage(1, 10), "Digita un numero tra 1 e 10!");
    EXPECT_EQ(FormatNumberRangeMessage(0.5f, 10), "Digita un numero tra 0.50 e 10!");
    EXPECT_EQ(FormatNumberRangeMessage(-2, 2.25f), "Digita un numero tra -2 e 2.25!");
}

TEST_F(Requester, NumberOutsideTheRangeIsAskedAgain)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    std::string firstShown;
    DialogSteps steps("Numeri", {[&](HWND dialog) {
                                     char text[64] = {};
                                     GetDlgItemText(dialog, IDC_NUMBER_EDIT, text, sizeof text);
                                     firstShown = text;
                                     Type(IDC_NUMBER_EDIT, "12")(dialog);
                                 },
                                 Type(IDC_NUMBER_EDIT, "7.5")});
    float value = 4;
    EXPECT_TRUE(AskNumberInRange(&value, 0, 0, 0, 1, 10));
    EXPECT_FLOAT_EQ(value, 7.5f);
    EXPECT_EQ(steps.opened, 2);
    EXPECT_EQ(std::stof(firstShown), 4.0f) << "opens with the value it started with";
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u) << "the range message";
    EXPECT_EQ(boxes[0].text, "Digita un numero tra 1 e 10!");
}

TEST_F(Requester, NumberRangeCheckIsOffWithAMaximumBelowTheMinimum)
{
    DialogSteps steps("Numeri", {Type(IDC_NUMBER_EDIT, "500")});
    float value = 1;
    EXPECT_TRUE(AskNumberInRange(&value, 0, 0, 0, 10, 1));
    EXPECT_FLOAT_EQ(value, 500);
    EXPECT_TRUE(script.seen.empty());

    DialogSteps cancel("Numeri", {Type(IDC_NUMBER_EDIT, "3", IDCANCEL)});
    value = 6;
    EXPECT_FALSE(AskNumberInRange(&value, 0, 0, 0, 1, 10));
    EXPECT_FLOAT_EQ(value, 0) << "cancel leaves 0";
}

TEST_F(Requester, NewNameAfterOkAndTheOldOneAfterCancel)
{
    {
        DialogSteps steps("Inserisci nome del marker", {Type(IDC_RENAME_EDIT, "Ritornello")});
        EXPECT_EQ(AskNewName(nullptr, 0, "Marker 1"), "Ritornello");
    }
    DialogSteps steps("Inserisci nome del marker", {Type(IDC_RENAME_EDIT, "Altro", IDCANCEL)});
    EXPECT_EQ(AskNewName(nullptr, 0, "Marker 1"), "Marker 1");
    DialogSteps none("Inserisci nome del marker", {Type(IDC_RENAME_EDIT, "x", IDCANCEL)});
    EXPECT_EQ(AskNewName(nullptr, 0, nullptr), "");
}

TEST_F(Requester, CountDownOfZeroSecondsEndsWithOkAtTheFirstTick)
{
    std::string text;
    DialogSteps steps("Countdown Timer", {[&](HWND dialog) {
                          char shown[128] = {};
                          GetDlgItemText(dialog, IDC_COUNTDOWN_TEXT, shown, sizeof shown);
                          text = shown;
                      }});
    CCountDownTimerDlg zero(0, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(zero.DoModal(), IDOK);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(text, "Il computer verrà 0 spento automaticamente.");

    DialogSteps cancel("Countdown Timer",
                       {[](HWND dialog) { PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }});
    CCountDownTimerDlg long_(30, nullptr);
    EXPECT_EQ(long_.DoModal(), IDCANCEL);
}

} // namespace
