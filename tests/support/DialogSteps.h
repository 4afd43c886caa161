// Steps played on a modal dialog from inside its modal loop: a thread hook
// notes each new window with the dialog's caption, and a helper window of
// the thread runs the next step when the dialog's loop picks up its message.
// Steps may be nested: made inside a step, the newer one plays until it goes.
// A step that leaves by a fatal failure (an ASSERT) or an exception cancels
// its dialog, so the test fails instead of waiting on the dialog.
#pragma once

#include "platform/win32/MessageBoxCodes.h"

#include "platform/user/DialogNavigation.h"
#include "platform/user/Hooks.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "platform/win32/Sync.h"

#include <gtest/gtest.h>

#include <deque>
#include <exception>
#include <functional>
#include <string>

namespace tev::test {

// Plays a step on each dialog with the given caption once it has opened.
class DialogSteps {
public:
    using Step = std::function<void(HWND dialog)>;
    DialogSteps(const char* caption, std::deque<Step> steps)
        : m_caption(caption), m_steps(std::move(steps)), m_previous(s_current)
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
        s_current = m_previous;
    }
    int opened = 0;

private:
    static LRESULT CALLBACK Cbt(int code, WPARAM wParam, LPARAM lParam)
    {
        auto* create = reinterpret_cast<CBT_CREATEWND*>(lParam);
        // Each hook of the nested steps sees the window: it counts once.
        if (code == HCBT_CREATEWND && s_current && create && create->lpcs && create->lpcs->lpszName &&
            s_current->m_caption == create->lpcs->lpszName && s_current->m_lastSeen != wParam) {
            s_current->m_lastSeen = wParam;
            ++s_current->opened;
            PostMessage(s_current->m_helper, WM_APP, wParam, 0);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    // Cancels the dialog when its step leaves with the test failed fatally or
    // by an exception.
    struct EndOnFault {
        HWND dialog;
        int exceptions = std::uncaught_exceptions();
        ~EndOnFault()
        {
            if (!::testing::Test::HasFatalFailure() && std::uncaught_exceptions() == exceptions)
                return;
            if (IsWindow(dialog))
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    };
    static LRESULT CALLBACK HelperProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_APP && s_current) {
            if (!s_current->m_steps.empty()) {
                Step step = std::move(s_current->m_steps.front());
                s_current->m_steps.pop_front();
                s_current->m_lastSeen = 0; // a later window may get its handle
                const EndOnFault guard{reinterpret_cast<HWND>(wParam)};
                step(guard.dialog);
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
    DialogSteps* m_previous;
    WPARAM m_lastSeen = 0;
};

} // namespace tev::test
