// The DirectSound freeze warning: its OK switches the engine to wave-out,
// closing it keeps the DirectSound output.
#include "recording/FreezeWarning.h"
#include "recording/RecordingServices.h"

#include "ResourceIds.h"
#include "audio/DirectSoundOutput.h"
#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

namespace {

// Button the timer callback presses. It is a global because a timer procedure has no argument for
// it, and it must be set before the warning opens.
int g_press = 0;
std::string g_text;

// Runs inside the warning's own message loop. While no dialog is active it returns with the timer
// still running, so the next 10 ms tick tries again; once it finds one, it stops the timer first
// and so presses once.
void CALLBACK_Press(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = GetActiveWindow();
    if (!dialog)
        return;
    KillTimer(nullptr, id);
    char text[256] = {};
    GetDlgItemText(dialog, IDC_FREEZE_WARNING_TEXT, text, sizeof text);
    g_text = text;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(g_press, BN_CLICKED), 0);
}

TEST(FreezeWarning, OkSwitchesToWaveOutAndClosingKeepsDirectSound)
{
    InstallRecordingServices();
    SampleBaseInfo engine{};
    SampleBaseInfo* saved = SampleBase;
    SampleBase = &engine;
    for (const auto& [button, switched] : {std::pair{IDCANCEL, 0}, std::pair{IDOK, 1}}) {
        // Set anew each round, so both buttons start from DirectSound output.
        engine.sb_Flags2 = DS_OUTPUT_FLAG;
        g_press = button;
        g_text.clear();
        SetTimer(nullptr, 0, 10, &CALLBACK_Press);
        EXPECT_EQ(ShowDirectSoundFreezeWarning(), switched) << button;
        EXPECT_EQ((engine.sb_Flags2 & DS_OUTPUT_FLAG) == 0, switched == 1) << button;
        EXPECT_NE(g_text.find("DirectSound"), std::string::npos);
    }
    // The engine is a local of this test, so the global pointer must leave it before it goes out
    // of scope.
    SampleBase = saved;
    RemoveRecordingServices();
}

} // namespace
