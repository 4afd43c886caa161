// The main screen's modes and the arranger's mouse modes.
#include "mainframe/MainFrameCommands.h"

#include "mainframe/MainFrame.h"
#include "mainframe/LayoutWndManager.h"
#include "mainframe/MainFrameAccess.h"

#include "audio/MouseModes.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/StringTable.h"
#include "core/UsageCounterServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/DiscServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/ViewServices.h"
#include "model/ExplorerServices.h"
#include "model/records/ModelRecords.h"
#include "shell/KeyboardShortcuts.h"
#include "shell/SaveSampleBase.h"
#include "views/RedrawMarks.h"

#include <string>

namespace {

// The current project's flag of the record screen.
constexpr uint32_t kRecordScreenProjectFlag = 0x8;
// The edit screen fits the video monitor to the movie's picture format.
constexpr uint32_t kEditScreenMonitorFit = 7;
constexpr uint32_t kContextWord = 0x40000;
constexpr UINT IDS_PROJECT_CAPTION = 2730;
// The disc maker's start flags of the burn commands.
constexpr int kBurnFromExport = 536;
constexpr int kBurnFromMenu = 8192;

// Holds 2 after the object mode was chosen and 1026 after the Intelli mode. The other mouse modes
// leave it alone, so it remembers the last of these two.
int g_basicMouseMode = 2;

// The command must lie between MOUSE_MODE_INTELLI and MOUSE_MODE_CONTEXT, since it indexes the
// array unchecked; SetMouseMode tests this first. The names must keep the order of the commands.
const char* MouseModeName(UINT command)
{
    static constexpr const char* kNames[] = {"Intelli", "Object", "Rubber", "Stretch", "Preview", "Scrubb", "Context"};
    return kNames[command - MOUSE_MODE_INTELLI];
}

void StopPlaybackIfPlaying()
{
    AudioEngineServices& audio = GetAudioEngineServices();
    if (audio.IsPlaying())
        audio.StopPlaying();
}

// The caption texts of the screens' tabs and the disc project's caption.
struct CaptionTexts {
    std::string discCaption;
    std::string discName;
    std::string projectName;
};

// Cuts at the last dot only, so "Trip.part1.xyz" becomes "Trip.part1". A null name gives an empty
// text.
std::string WithoutExtension(const char* name)
{
    std::string text = name ? name : "";
    if (const size_t dot = text.rfind('.'); dot != std::string::npos)
        text.erase(dot);
    return text;
}

// Picks the text by control id, so a window with another id keeps its own. The ids are those that
// the main screen's name table gives to the project name controls.
void SetCaptionOf(HWND window, const CaptionTexts& texts)
{
    switch (::GetDlgCtrlID(window)) {
    case 1214: ::SetWindowText(window, texts.discCaption.c_str()); break;
    case 8050:
    case 8052: ::SetWindowText(window, texts.discName.c_str()); break;
    case 8051: ::SetWindowText(window, texts.projectName.c_str()); break;
    default: break;
    }
}

BOOL CALLBACK CaptionChild(HWND window, LPARAM texts)
{
    SetCaptionOf(window, *reinterpret_cast<const CaptionTexts*>(texts));
    return TRUE;
}

// Only the windows below a top-level window are given texts, not the top-level window itself. The
// texts live on the stack of UpdateCaptionTexts, which is enough because the enumeration ends
// before that function returns.
BOOL CALLBACK CaptionTopLevel(HWND window, LPARAM texts)
{
    ::EnumChildWindows(window, &CaptionChild, texts);
    return TRUE;
}

} // namespace

void UpdateCaptionTexts()
{
    if (!GetMainFrameHwnd())
        return;
    const ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject();
    const ProjektInfo* project = GetCurrentProject();
    CaptionTexts texts;
    // The disc name must be set before the caption, which is built from it. It loses its
    // extension, while the project name below keeps its own. Without a disc project the caption is
    // the string table's text and a space.
    texts.discName = disc ? WithoutExtension(disc->pi_FileName) : std::string();
    texts.discCaption = StringTableText(IDS_PROJECT_CAPTION) + " " + texts.discName;
    texts.projectName = project ? project->pi_FileName : "";
    ::EnumThreadWindows(::GetCurrentThreadId(), &CaptionTopLevel, reinterpret_cast<LPARAM>(&texts));
}

int GetBasicMouseMode() { return g_basicMouseMode; }

int GetMainScreenMode()
{
    const CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetMainScreenMode() : 0;
}

// Returns 0 when there is no frame or the mode is out of range.
int SetMainScreenMode(int mode, int flags)
{
    CMainFrame* frame = GetMainFrame();
    return frame && mode >= kRecordScreen && mode <= kBurnScreen ? frame->GetCommands().SetMainScreenMode(mode, flags)
                                                                 : 0;
}

// With bit 0 of flags the whole switch runs; without it only the mode number changes, and layout,
// captions and accelerators stay as they are. A result of 1 means the mode was in range, not that
// its screen is now shown: the burn screen may have sent the switch back.
int CMainFrameCommands::SetMainScreenMode(int mode, int flags)
{
    if (mode < kRecordScreen || mode > kBurnScreen)
        return 0;
    if (flags & 1)
        SwitchMainScreen(ID_FIRST_SCREEN_MODE + static_cast<UINT>(mode));
    else
        m_mainScreenMode = mode;
    return 1;
}

// Must run while m_mainScreenMode still names the screen being left, since each step here is
// chosen by it.
void CMainFrameCommands::LeaveMainScreen()
{
    if (m_mainScreenMode == kRecordScreen || m_mainScreenMode == kEditScreen) {
        if (HWND picture = GetMonitorServices().GetVideoMonitorWindow(GetCurrentProject()))
            ::InvalidateRect(picture, nullptr, TRUE);
    }
    // The effect pages follow the selection on the edit screen only.
    if (m_mainScreenMode == kEditScreen)
        (void)GetExplorerServices().QueryExplorerEffectConfig(false);
    else if (m_mainScreenMode == kBurnScreen) {
        // Undoes what the burn screen needed: SwitchMainScreen turns the darkening off on entry,
        // and it comes back here only if the option asks for it.
        GetDiscServices().HideDiscMakerEditTab();
        if (CMainFrame::IsDarkeningOptionSet())
            m_frame.EnableDarkening(true);
    }
}

// Shows the monitor pane before refreshing and fitting its picture, because GoToBurnScreen may
// have hidden it.
void CMainFrameCommands::EnterEditScreen(ProjektInfo* project)
{
    MonitorServices& monitor = GetMonitorServices();
    monitor.ShowVideoMonitorPane(true);
    monitor.RefreshVideoMonitorPicture();
    (void)monitor.FitVideoMonitorToProject(project, kEditScreenMonitorFit);
    ExplorerServices& explorer = GetExplorerServices();
    (void)explorer.QueryExplorerEffectConfig(true);
    // The tool bars of a pane that was hidden take the size it shows in.
    if (GetMainFrameServices().IsLayoutWindowVisible(int(LAYOUT_WINDOW_VISIBLE_EXPLORER)))
        explorer.RefreshExplorerToolBars();
}

// Leaves the old screen, stores the new mode, stops playback, then sets the layout and what
// belongs to it. Asking for the current screen or one out of range does nothing.
void CMainFrameCommands::SwitchMainScreen(UINT command)
{
    const int mode = static_cast<int>(command - ID_FIRST_SCREEN_MODE);
    if (mode == m_mainScreenMode || mode < kRecordScreen || mode > kBurnScreen)
        return;
    const int previous = m_mainScreenMode;
    LeaveMainScreen();
    // Set before the disc maker is started, because the way back calls this method again: that
    // call must find the burn screen as the current one to leave it properly.
    m_mainScreenMode = mode;
    MainFrameServices& layouts = GetMainFrameServices();
    ProjektInfo* project = GetCurrentProject();
    StopPlaybackIfPlaying();
    switch (mode) {
    case kRecordScreen:
        // The record screen sets this project flag and the edit screen clears it. The burn screen
        // leaves it, so it tells which of those two came last.
        if (project)
            project->pi_Flags |= kRecordScreenProjectFlag;
        layouts.SetCurrentLayout(0);
        break;
    case kEditScreen:
        if (project)
            project->pi_Flags &= ~kRecordScreenProjectFlag;
        layouts.SetCurrentLayout(1);
        EnterEditScreen(project);
        break;
    default: {
        // The disc maker's preview would lie under the darkening.
        m_frame.EnableDarkening(false);
        layouts.SetCurrentLayout(2);
        DiscServices& disc = GetDiscServices();
        // Without a disc authoring the burn screen keeps its layout; a disc
        // maker that the user stops or that does not come up sends the
        // screen back.
        if (disc.EnterBurnMode) {
            const int entered = disc.EnterBurnMode(0);
            if ((!entered || !disc.IsDiscMakerVisible()) && previous >= kRecordScreen) {
                // The nested call does a full switch, with its own captions, accelerators and
                // saved start tab. Returning at once keeps the steps below from overwriting these
                // with the burn screen's. Before any first switch previous is negative, and there
                // is no screen to go back to.
                SwitchMainScreen(ID_FIRST_SCREEN_MODE + static_cast<UINT>(previous));
                return;
            }
        }
        break;
    }
    }
    UpdateCaptionTexts();
    RebuildAccelerators(mode);
    // The next start shows the screen the program was left on.
    SaveSampleBase.initialTab = mode;
}

int CMainFrameCommands::GoToBurnScreen(bool fromExport)
{
    if (m_mainScreenMode != kBurnScreen)
        SwitchMainScreen(ID_FIRST_SCREEN_MODE + kBurnScreen);
    // SwitchMainScreen may have gone back to the previous screen, so the mode number is set to the
    // burn screen here, without another switch.
    m_mainScreenMode = kBurnScreen;
    // When the burn screen was already current, no switch ran, and this is the call that stops
    // playback.
    StopPlaybackIfPlaying();
    GetMonitorServices().ShowVideoMonitorPane(false);
    if (ProjektInfo* project = GetCurrentProject())
        GetDiscServices().ShowDiscMaker(project, fromExport ? kBurnFromExport : kBurnFromMenu);
    return 0;
}

void CMainFrameCommands::OnScreenMode(UINT id) { SwitchMainScreen(id); }

void CMainFrameCommands::OnUpdateScreenMode(CCmdUI* item)
{
    // Before the first switch the screen is the one whose layout is shown.
    const int shown = m_mainScreenMode >= 0 ? m_mainScreenMode
                      : GetLayoutManager()  ? static_cast<int>(GetCurrentLayoutNumber())
                                            : -1;
    // A shown value of -1 wraps to the id just below the first screen mode, so no item of a valid
    // mode is checked.
    item->SetCheck(item->m_nID == ID_FIRST_SCREEN_MODE + static_cast<UINT>(shown));
}

// An id below the first tab gives a negative mode, which SetMainScreenMode refuses. The flag 1
// asks for the full switch.
void CMainFrameCommands::OnScreenTab(UINT id) { SetMainScreenMode(static_cast<int>(id - ID_FIRST_SCREEN_TAB), 1); }

void CMainFrameCommands::OnUpdateScreenTab(CCmdUI* item)
{
    item->SetCheck(item->m_nID == ID_FIRST_SCREEN_TAB + static_cast<UINT>(m_mainScreenMode));
}

// Sets the mouse mode and returns the command of the mode before, so that a caller can restore it.
UINT CMainFrameCommands::SetMouseMode(UINT command)
{
    const uint32_t previous = GetMouseModeWord();
    if (command >= MOUSE_MODE_INTELLI && command <= MOUSE_MODE_CONTEXT)
        GetUsageCounterServices().CountUse(MouseModeName(command), "MOUSE_MODE", 0, 1, 1);
    const uint32_t word = MouseModeForCommand(command);
    if (command == MOUSE_MODE_OBJECT)
        g_basicMouseMode = 2;
    else if (command == MOUSE_MODE_INTELLI)
        g_basicMouseMode = 1026;
    // The context mode is never stored: the help command runs to its end inside SendMessage, and
    // the previous mouse mode stays in force.
    if (word == kContextWord) {
        m_frame.SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
        return CommandForMouseMode(previous);
    }
    SetMouseModeWord(word);
    const uint32_t stretch = MouseModeForCommand(MOUSE_MODE_STRETCH);
    // Entering and leaving the stretch mode both redraw the project. The tracks must be marked
    // before the views are refreshed.
    if (ProjektInfo* project = GetCurrentProject(); project && (word == stretch || previous == stretch)) {
        MarkAllTracksForRedraw(project, -1);
        GetViewServices().RefreshProjectViews(project, 0);
    }
    return CommandForMouseMode(previous);
}

void CMainFrameCommands::OnMouseMode(UINT id)
{
    TracePrintf("MouseMode %ld\n", static_cast<long>(id));
    SetMouseMode(id);
}

void CMainFrameCommands::OnUpdateMouseMode(CCmdUI* item)
{
    item->SetCheck(MouseModeForCommand(item->m_nID) == GetMouseModeWord());
}

void CMainFrameCommands::OnToggleObjectMode()
{
    // From the object mode this goes to Intelli; from any other mode, such as Rubber, it goes to
    // the object mode.
    SetMouseMode(GetMouseModeWord() == MouseModeForCommand(MOUSE_MODE_OBJECT) ? MOUSE_MODE_INTELLI : MOUSE_MODE_OBJECT);
}

void CMainFrameCommands::OnUpdateToggleObjectMode(CCmdUI* item)
{
    item->SetCheck(GetMouseModeWord() == MouseModeForCommand(MOUSE_MODE_OBJECT));
}
