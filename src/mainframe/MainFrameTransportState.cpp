// The main frame's commands that show the transport's state, switch the
// program's tool tips and open the help.
#include "mainframe/MainFrameCommands.h"

#include "mainframe/MainFrame.h"

#include "audio/ShellServices.h"
#include "core/UsageCounterServices.h"
#include "gui/dialogs/BeautyDialog.h"
#include "listeners/TransportServices.h"
#include "model/ExplorerServices.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "platform/win32/Sync.h"
#include "shell/PakoToolTip.h"
#include "shell/SaveSampleBase.h"

#include <vector>

namespace {

// The transport shows its buttons' states only while this flag is set.
constexpr uint32_t kTransportActive = 0x100000;
constexpr UINT ID_TRANSPORT_REWIND = 52372;
constexpr UINT ID_TRANSPORT_PLAY = 52373;
// These commands stay enabled while the transport is active, even where IsMenuCommandAvailable
// refuses them. The rewind button is not among them, as OnUpdateTransport decides it from the
// state alone.
constexpr UINT kAlwaysEnabled[] = {52373, 52374, 52376, 52377, 33394};
constexpr int kLoopPlay = 2;
// Times in milliseconds, counted from the start of a blinking period: the button is lit for 0-499,
// dark for 500-999, lit for 1000-1499 and dark from 1500 on. At 1750 the blinking ends.
constexpr DWORD kBlinkPeriod = 1750;
constexpr DWORD kBlinkOn = 500;
constexpr DWORD kBlinkCycle = 1000;
constexpr uint32_t kHelpContentsTopic = 0;
// The help topic of command 34527.
constexpr uint32_t kHelpCommandTopic = 100063;

bool RewindRefused(uint32_t state) { return state == 0x110001 || state == 0x110002 || state == 0x120001; }

// Every window of the thread's top-level windows and their children.
BOOL CALLBACK CollectChild(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// EnumChildWindows also visits the children of children, so CollectChild needs no recursion of its
// own.
BOOL CALLBACK CollectTopLevel(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    ::EnumChildWindows(window, CollectChild, list);
    return TRUE;
}

} // namespace

// Returns the check value of the play button, or -1 for a state without a fixed one, which
// OnUpdateTransport shows by blinking. Loop play wins over the state.
int PlayCheckForState(uint32_t state, int runMode)
{
    if (runMode == kLoopPlay)
        return 2;
    switch (state) {
    case 1:
    case 2: return 0;
    case 0x40001:
    case 0x40002:
    case 0x110001:
    case 0x110002:
    case 0x110003: return 2;
    default: return -1;
    }
}

// Returns the check value for this moment and sets kick while further steps are needed. Started at
// 10000, a step at 10600 gives 0, one at 11200 gives 1, and one at 11750 gives 0 without a kick.
// m_running stays set after that, so blinking starts anew only after a step with blinking false.
int CPlayBlink::Step(bool blinking, DWORD now, bool* kick)
{
    *kick = false;
    if (!blinking) {
        m_running = false;
        return 0;
    }
    if (!m_running) {
        m_running = true;
        m_start = now;
    }
    // The unsigned difference stays right when the millisecond clock wraps around to zero.
    const DWORD elapsed = now - m_start;
    if (elapsed >= kBlinkPeriod)
        return 0;
    *kick = true;
    return elapsed % kBlinkCycle < kBlinkOn ? 1 : 0;
}

void CMainFrameCommands::OnUpdateTransport(CCmdUI* item)
{
    TransportServices& transport = GetTransportServices();
    const uint32_t state = transport.GetPreviewState();
    const UINT id = item->m_nID;
    bool blinking = false;
    if (!(state & kTransportActive)) {
        item->Enable(FALSE);
        item->SetCheck(0);
    } else {
        bool enabled = transport.IsMenuCommandAvailable(id);
        for (UINT always : kAlwaysEnabled)
            enabled = enabled || id == always;
        if (id == ID_TRANSPORT_REWIND)
            enabled = !RewindRefused(state);
        item->Enable(enabled);
        if (id == ID_TRANSPORT_PLAY) {
            const int check = PlayCheckForState(state, transport.GetRunMode());
            blinking = check < 0;
            bool kick = false;
            item->SetCheck(blinking ? m_playBlink.Step(true, GetUserClockTime(), &kick) : check);
            // Blinking needs repeated updates although no input arrives, so the posted message
            // asks the frame for another idle pass.
            if (kick && m_frame.m_hWnd)
                ::PostMessage(m_frame.m_hWnd, WM_KICKIDLE, 0, 0);
        }
    }
    // Any other state of the play button ends a blinking period.
    if (id == ID_TRANSPORT_PLAY && !blinking) {
        bool kick = false;
        m_playBlink.Step(false, 0, &kick);
    }
}

void CMainFrameCommands::OnToggleToolTips()
{
    SaveSampleBase.Flags2 ^= kTooltipsOnFlag;
    const bool on = (SaveSampleBase.Flags2 & kTooltipsOnFlag) != 0;
    // The windows are gathered first and changed afterwards, so no dialog is touched while the
    // enumeration runs. FromHandlePermanent gives null for a window without a lasting CWnd object,
    // and the cast then skips it.
    std::vector<HWND> windows;
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectTopLevel, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows)
        if (auto* dialog = dynamic_cast<CZQ_BeautyDialog*>(CWnd::FromHandlePermanent(window)))
            dialog->EnableToolTips(on);
    // The media explorer lives inside the frame.
    (void)GetExplorerServices().EnableExplorerToolTips(on);
}

void CMainFrameCommands::OnUpdateToggleToolTips(CCmdUI* item)
{
    item->SetCheck((SaveSampleBase.Flags2 & kTooltipsOnFlag) != 0);
}

void CMainFrameCommands::OnHelp(UINT id)
{
    GetUsageCounterServices().CountUse("RunWindowsHelp", "MODULES", 0, 1, 1);
    GetShellServices().ShowHelpTopic(id == 34527 ? kHelpCommandTopic : kHelpContentsTopic);
}
