// The progress connectors: scaled steps with their carried fraction, the
// throttled messages to the sinks, the state exchange, and the main-frame
// connector's replay that a destroyed connector cannot reach.
#include "ExportFixture.h"

#include "export/UiConnectors.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks how progress calls travel from a connector to whoever displays them. CZqUiSinkConnector
// keeps the state itself and tells its sinks only which part changed, so the tests compare the
// codes a recording sink collected with the state read back. CZqUiGlobalMainFrameConnector instead
// goes through the main window: the window procedure hands the message on, and the stored calls
// are replayed on a target that logs them as text. The main window is a global setting, so the
// test that sets it also clears it.
class RecordingSink final : public IZQUserInterfaceMessageSink {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT OnUiMessage(uint32_t code) override
    {
        codes.push_back(code);
        return S_OK;
    }
    std::vector<uint32_t> codes;
    // Starts at 1 for the test's own hold on the sink. Release only counts down and deletes
    // nothing, because the sink lives on the stack.
    ULONG references = 1;
};

// A target that writes down what is replayed on it.
class RecordingTarget final : public CUserInterfaceCallbackBase {
public:
    HRESULT SetProgressText(const char* text, int32_t) override { return Log("text " + std::string(text)); }
    HRESULT OpenProgress(const char* title, int32_t start, int32_t end) override
    {
        return Log("open " + std::string(title) + " " + std::to_string(start) + "-" + std::to_string(end));
    }
    HRESULT SetProgress(int32_t value) override { return Log("at " + std::to_string(value)); }
    HRESULT CloseProgress() override { return Log("close"); }
    HRESULT CloseUI() override { return Log("closeui"); }
    HRESULT CheckContinue() override { return S_OK; }
    HRESULT SetMode(uint32_t, void*, uint32_t) override { return S_OK; }
    // Returns S_OK so that the overrides can log and answer in one statement. CheckContinue and
    // SetMode log nothing, so they would not show up in the compared lines.
    HRESULT Log(const std::string& line)
    {
        lines.push_back(line);
        return S_OK;
    }
    std::vector<std::string> lines;
};

// The size has to be filled in, as GetState refuses a record whose size is too small. The parts
// say which fields of the record take part in the exchange.
UiState StateOf(uint32_t parts)
{
    UiState s{};
    s.us_Size = sizeof s;
    s.us_Parts = parts;
    return s;
}

TEST(UiConnectors, ScaledStepsThrottledMessagesAndClosing)
{
    auto* connector = new CZqUiSinkConnector();
    RecordingSink sink;
    ASSERT_EQ(connector->AddMessageSink(&sink, 7), S_OK);
    EXPECT_EQ(sink.references, 2u);
    connector->OpenProgress("Mixdown", 0, 100);
    double half = 0.5;
    // A negative progress value is a step forward, and this factor scales it. The first -3 becomes
    // 1.5, which moves the position by 1 and carries 0.5; the second gives 1.5 + 0.5 = 2, for a
    // total of 3.
    connector->SetMode(SET_PROGRESS_SCALE, &half, sizeof half);
    connector->SetProgress(-3);
    connector->SetProgress(-3); // within 0.1 s of the first: no second message
    // The position is read from the connector because the second step sent no message: throttling
    // holds back the notice, not the progress.
    UiState s = StateOf(UI_PART_PROGRESS);
    ASSERT_EQ(connector->GetState(&s, 0), S_OK);
    EXPECT_EQ(s.us_ProgressPosition, 3); // 1, then 2 with the carried half
    EXPECT_EQ(sink.codes, (std::vector<uint32_t>{UI_MSG_OPEN_PROGRESS, UI_MSG_SET_PROGRESS}));

    sink.codes.clear();
    EXPECT_EQ(connector->CheckContinue(), S_OK);
    EXPECT_EQ(sink.codes, std::vector<uint32_t>{UI_MSG_CHECK_CONTINUE});
    connector->CloseUI();
    // Cleared after CloseUI so that the empty list below speaks for CheckContinue alone: once
    // closed, it answers E_ABORT without asking the sinks.
    sink.codes.clear();
    EXPECT_EQ(connector->CheckContinue(), E_ABORT);
    EXPECT_TRUE(sink.codes.empty());

    EXPECT_EQ(connector->RemoveMessageSink(&sink, 0), S_OK);
    // Removing an unknown sink is not an error, but it must not release it again, or the count
    // below would be 0.
    EXPECT_EQ(connector->RemoveMessageSink(&sink, 0), S_FALSE);
    EXPECT_EQ(sink.references, 1u);
    EXPECT_EQ(connector->AddMessageSink(nullptr, 0), E_FAIL);
    connector->Release();
}

TEST(UiConnectors, StateExchange)
{
    auto* connector = new CZqUiSinkConnector();
    connector->SetProgressText("a longer text than eight", 0);
    UiState wrong = StateOf(0);
    wrong.us_ContinueResult = -5;
    // Naming the part in the call is not enough; the record must list it too. The 0 read back
    // further down shows that the refused -5 was not stored.
    EXPECT_EQ(connector->SetState(&wrong, UI_PART_CONTINUE), E_FAIL); // the part is not in the record
    UiState got = StateOf(UI_PART_CONTINUE | UI_PART_TEXT);
    // Allocated with CoTaskMemAlloc because GetState may swap the buffer for a larger one. The
    // text has 24 characters and needs 25 bytes with its terminator, so the 8 bytes are replaced,
    // and the caller frees whatever pointer the record holds afterwards.
    got.us_Text = static_cast<char*>(CoTaskMemAlloc(8));
    got.us_TextCapacity = 8;
    ASSERT_EQ(connector->GetState(&got, 0), S_OK);
    EXPECT_EQ(got.us_ContinueResult, 0); // unchanged
    EXPECT_STREQ(got.us_Text, "a longer text than eight");
    EXPECT_EQ(got.us_TextCapacity, 25u); // replaced by one of the exact size
    CoTaskMemFree(got.us_Text);

    UiState set = StateOf(UI_PART_CONTINUE);
    // The stored result becomes the answer of CheckContinue, which is how a cancel reaches the
    // running export.
    set.us_ContinueResult = static_cast<int32_t>(VID_E_EXP_USER_CANCEL);
    ASSERT_EQ(connector->SetState(&set, UI_PART_CONTINUE), S_OK);
    EXPECT_EQ(connector->CheckContinue(), VID_E_EXP_USER_CANCEL);
    UiState small{};
    small.us_Size = 64;
    EXPECT_EQ(connector->GetState(&small, 0), E_FAIL);
    connector->Release();
}

TEST(UiConnectors, TheMainFrameConnectorReplaysOnItsTargetWhileItLives)
{
    auto* target = new RecordingTarget();
    auto* connector = new CZqUiGlobalMainFrameConnector(target);
    // The call fails for lack of a window, yet the title and range are kept, which is why the
    // replay below can still deliver them.
    EXPECT_EQ(connector->OpenProgress("Export", 0, 50), E_FAIL); // no main window to send to
    connector->SetProgress(20);
    // Takes the place of the window procedure. Two codes combined in one message replay both
    // calls, the opening before the position.
    ASSERT_EQ(DispatchConnectorMessage(connector, UI_MSG_OPEN_PROGRESS | UI_MSG_SET_PROGRESS), S_OK);
    EXPECT_EQ(target->lines, (std::vector<std::string>{"open Export 0-50", "at 20"}));
    connector->Release(); // destroyed: its late messages are dropped
    // The connector pointer is stale here and serves only to identify the sender. The target is
    // still alive through the test's own reference, so its unchanged line count proves nothing was
    // replayed.
    EXPECT_EQ(DispatchConnectorMessage(connector, UI_MSG_CLOSE_PROGRESS), E_FAIL);
    EXPECT_EQ(target->lines.size(), 2u);
    target->Release();
}

// The message carries the connector in wParam and the codes in lParam. Other messages, including
// those sent while the window is created, get the default handling.
LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_UI_CONNECTOR)
        return OnUiConnectorWindowMessage(wParam, lParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(UiConnectors, TheMainWindowRoutesConnectorMessagesToTheTarget)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = &MainWindowProc;
    wc.lpszClassName = "TevConnectorMain";
    RegisterClass(&wc);
    HWND main = CreateWindowEx(0, "TevConnectorMain", "main", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(main, nullptr);
    // Must come before the first progress call, which fails without a main window as the test
    // above shows.
    SetUiConnectorMainWindow(main);
    auto* target = new RecordingTarget();
    auto* connector = new CZqUiGlobalMainFrameConnector(target);
    // Sent on the window's own thread: handled before the call returns.
    EXPECT_EQ(connector->OpenProgress("Batch", 0, 10), S_OK);
    EXPECT_EQ(connector->SetProgressText("one", 0), S_OK);
    EXPECT_EQ(target->lines, (std::vector<std::string>{"open Batch 0-10", "text one"}));
    // A message that names no connector is refused.
    EXPECT_EQ(OnUiConnectorWindowMessage(0, UI_MSG_CLOSE_PROGRESS), E_FAIL);
    connector->Release();
    // Cleared before the window is destroyed, so that no later connector sends to a dead handle.
    SetUiConnectorMainWindow(nullptr);
    DestroyWindow(main);
    target->Release();
}

} // namespace
