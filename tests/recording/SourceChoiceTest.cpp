// The recording-source and copy-source dialogs: the button pressed decides
// the command the main window gets and the choice remembered in the
// settings; closing sends and writes nothing.
#include "recording/SourceChoice.h"

#include "model/ModelServices.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "ResourceIds.h"
#include "core/SettingsServices.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Holds what the settings hook receives, keyed "section/key", with a later write to the same key
// replacing the earlier one. It stands at namespace scope because the hook installed in SetUp
// captures nothing.
std::map<std::string, std::string> g_written;
// Controls still to be pressed, front first; the timer callback takes one off per tick.
std::vector<int> g_clicks;

// Records the commands the dialogs send.
class CommandCatcher : public CWnd {
public:
    std::vector<UINT> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

// Clicks the queued controls of the dialog that is active once it runs.
void CALLBACK_ClickNext(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = GetActiveWindow();
    // A tick that finds no active window leaves the queue as it is, so the click is tried again 10
    // ms later.
    if (!dialog || g_clicks.empty())
        return;
    const int control = g_clicks.front();
    // Taken off before the message goes out, so that a tick arriving while the handler runs cannot
    // press the same control twice.
    g_clicks.erase(g_clicks.begin());
    // BN_CLICKED only notifies the dialog and does not toggle the box, so its check mark is set by
    // hand first.
    if (control == IDC_RECDEC_MPEG_BOX)
        CheckDlgButton(dialog, control, 1);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), 0);
    if (g_clicks.empty())
        KillTimer(nullptr, id);
}

class SourceChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_written.clear();
        GetSettingsServices().SetProgramSettingString = [](const char* section, const char* key, const char* value) {
            g_written[std::string(section) + "/" + key] = value;
        };
        ASSERT_TRUE(catcher.CreateEx(0, "STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    }
    void TearDown() override
    {
        catcher.DestroyWindow();
        GetSettingsServices().SetProgramSettingString = nullptr;
    }
    // Must come before the dialog opens: the choosing call returns only when the dialog is closed,
    // and the timer does the pressing meanwhile.
    void Press(std::vector<int> controls)
    {
        g_clicks = std::move(controls);
        SetTimer(nullptr, 0, 10, &CALLBACK_ClickNext);
    }
    CommandCatcher catcher;
};

TEST_F(SourceChoiceTest, TheRecordingSourceButtonSendsItsCommandAndIsRemembered)
{
    struct Case {
        std::vector<int> controls;
        UINT command;
        const char* remembered;
    } cases[] = {
        {{IDC_RECDEC_AUDIO}, 33192, "8"},
        {{IDC_RECDEC_ANALOG}, 33405, "1"},
        {{IDC_RECDEC_SCREENCAP}, 35298, "512"},
        {{IDC_RECDEC_MPEG_BOX, IDC_RECDEC_DIGITAL}, 33419, "32"}, // DV recorded as MPEG stays
        {{IDC_RECDEC_DIGITAL}, 33311, "2"},
    };
    // The digital button occurs twice: after the MPEG box it sends 33419 and stores "32", alone it
    // sends 33311 and stores "2".
    for (const Case& c : cases) {
        catcher.commands.clear();
        g_written.clear();
        Press(c.controls);
        ChooseRecordingSource(&catcher);
        EXPECT_EQ(catcher.commands, std::vector<UINT>{c.command}) << c.remembered;
        EXPECT_EQ(g_written["AudioVideo Record/RecMode"], c.remembered);
    }
    catcher.commands.clear();
    // The map still holds the last case's entry, which would spoil the check that closing writes
    // nothing.
    g_written.clear();
    Press({IDCANCEL});
    ChooseRecordingSource(&catcher);
    EXPECT_TRUE(catcher.commands.empty());
    EXPECT_TRUE(g_written.empty());
}

TEST_F(SourceChoiceTest, TheCopySourceButtonSendsItsCommand)
{
    const std::pair<int, UINT> cases[] = {
        {IDC_COPYDEC_COPY, 34179}, {IDC_COPYDEC_SHRINK, 34180}, {IDC_COPYDEC_ANALOG, 33405}};
    for (const auto& [control, command] : cases) {
        catcher.commands.clear();
        Press({control});
        ChooseCopySource(&catcher);
        EXPECT_EQ(catcher.commands, std::vector<UINT>{command});
    }
    // The loop does not clear the map, so this reads what stands there after copy, shrink and
    // analog have run in that order.
    EXPECT_EQ(g_written["Disc/CopyMode"], "3");
    catcher.commands.clear();
    g_written.clear();
    Press({IDCANCEL});
    ChooseCopySource(&catcher);
    EXPECT_TRUE(catcher.commands.empty());
    EXPECT_TRUE(g_written.empty());
}

} // namespace
