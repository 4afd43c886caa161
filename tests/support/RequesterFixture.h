// Requesters answered by a script in tests: each action is played on the
// open box like a click or a key, and what each box looked like is noted.
#pragma once

#include "ResourceIds.h"
#include "TestSupport.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Window.h"
#include "shell/FlexReq.h"
#include "shell/ProgramIni.h"
#include "shell/ReqZQGUI.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tev::test {

using Kind = RequesterAction::Kind;

// What a test saw of an open box.
struct SeenBox {
    DWORD style = 0;
    int focusId = 0;
    bool closeEnabled = false;
    RECT client{};
    RECT buttons[5]{}; // 1..4, help, in client coordinates
    bool shown[5]{};
    std::string title;
    std::string message;     // the message control's text
    std::string captions[4]; // buttons 1 to 4
    RECT messageRect{};
    DWORD thread = 0;
    UINT icon = 0; // the icon resource
};

// Plays queued actions on the boxes and notes what each box looked like.
class ScriptedAnswers : public IRequesterAnswers {
public:
    std::optional<RequesterAction> NextAction(const CReqZQGUI& box, int round) override
    {
        std::lock_guard lock(m_mutex);
        if (round == 0) {
            seen.push_back(Look(box));
            if (look)
                look(box);
        }
        if (actions.empty())
            return std::nullopt;
        RequesterAction next = actions.front();
        actions.pop_front();
        return next;
    }
    void Queue(std::initializer_list<RequesterAction> list)
    {
        std::lock_guard lock(m_mutex);
        actions.insert(actions.end(), list);
    }
    std::deque<RequesterAction> actions;
    std::vector<SeenBox> seen;
    std::function<void(const CReqZQGUI&)> look; // called when a box opens

private:
    static SeenBox Look(const CReqZQGUI& box)
    {
        SeenBox s;
        s.style = box.GetStyle();
        HWND focus = ::GetFocus();
        s.focusId = focus ? ::GetDlgCtrlID(focus) : 0;
        HWND close = ::GetDlgItem(box.m_hWnd, IDC_REQ_CLOSE);
        s.closeEnabled = close && ::IsWindowEnabled(close);
        ::GetClientRect(box.m_hWnd, &s.client);
        const int ids[5] = {IDC_REQ_BUTTON1, IDC_REQ_BUTTON2, IDC_REQ_BUTTON3, IDC_REQ_BUTTON4, IDC_REQ_HELP};
        for (int i = 0; i < 5; ++i) {
            HWND button = ::GetDlgItem(box.m_hWnd, ids[i]);
            s.shown[i] = button && ::IsWindowVisible(button);
            ::GetWindowRect(button, &s.buttons[i]);
            ::MapWindowPoints(nullptr, box.m_hWnd, reinterpret_cast<POINT*>(&s.buttons[i]), 2);
        }
        char text[4096] = {};
        ::GetWindowText(box.m_hWnd, text, sizeof text);
        s.title = text;
        ::GetDlgItemText(box.m_hWnd, IDC_REQ_MESSAGE, text, sizeof text);
        s.message = text;
        for (int i = 0; i < 4; ++i) {
            ::GetDlgItemText(box.m_hWnd, ids[i], text, sizeof text);
            s.captions[i] = text;
        }
        ::GetWindowRect(::GetDlgItem(box.m_hWnd, IDC_REQ_MESSAGE), &s.messageRect);
        ::MapWindowPoints(nullptr, box.m_hWnd, reinterpret_cast<POINT*>(&s.messageRect), 2);
        s.thread = GetCurrentThreadId();
        s.icon = box.GetIconId();
        return s;
    }
    std::mutex m_mutex;
};

inline RequesterAction Press(int button, int tick = -1) { return {Kind::Button, button, tick}; }
inline RequesterAction Do(Kind kind) { return {kind, 0, -1}; }

// The application object with its program ini.
struct TestApp : CWinApp, CProgramIni {
    TestApp() : CWinApp("tev4") {}
};

struct Requester : ::testing::Test {
    void SetUp() override
    {
        IsolateUserFolders(home.Path());
        before = SetRequesterAnswers(&script);
        app.SetProgramIniPath((home / "tev4.ini").c_str());
    }
    void TearDown() override { SetRequesterAnswers(before); }
    // The hidden answer as python reads it from the saved program ini.
    std::string StoredAnswer(const std::string& key, const std::string& prefix, const std::string& text)
    {
        app.SaveProgramIni();
        return RunPythonScript("shell/hidden_dialogs.py", {home / "tev4.ini", key, prefix, text}).output;
    }
    TempDir home;
    TestApp app;
    ScriptedAnswers script;
    IRequesterAnswers* before = nullptr;
};

// The UI thread with its main window, which shows the requesters that
// worker threads hand over.
class CMainWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SHOW_REQUESTER)
            return ShowRequesterForThread(reinterpret_cast<CReqZQGUI*>(lParam));
        if (message == WM_FLEX_REQUEST)
            return AnswerFlexRequest(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

struct RequesterWithMainWindow : Requester {
    void SetUp() override
    {
        Requester::SetUp();
        ASSERT_TRUE(main.CreateEx(0, "STATIC", "tev4", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100}, nullptr, 0));
        app.m_pMainWnd = &main;
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
        Requester::TearDown();
    }
    CMainWindow main;
};

} // namespace tev::test
