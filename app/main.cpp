#include "restoration/cleaning/OpenAudioCleaning.h"
#include "core/HeadlessUiSink.h"
#include "core/Logger.h"
#include "core/ProgramVersion.h"
#include "capture/CaptureDialogEntry.h"
#include "import/CdAudioTracks.h"
#include "disc/DiscAuthoringInstall.h"
#include "effectpages/DynamicFXDlg.h"
#include "effectpages/EffectPageMessagingCenter.h"
#include "effectpages/EffectSelection.h"
#include "effectpages/cleaning/CleaningDialog.h"
#include "explorer/pane/ExplorerPaneInstall.h"
#include "gui/core/WindowUiSink.h"
#include "mainframe/MainFrameInstall.h"
#include "mixer/MixerInstall.h"
#include "monitor/VideoMonitorServices.h"
#include "music/MusicInstall.h"
#include "online/OnlineInstall.h"
#include "maintenance/MaintenanceInstall.h"
#include "settings/newproject/NewProjDefSetDlg.h"
#include "settings/newproject/ObjectDialogsInstall.h"
#include "settings/newproject/SystemPropertyDialog.h"
#include "stylewizard/StyleWizardInstall.h"
#include "transport/TransportCommands.h"
#include "transport/MenuCommandFilter.h"
#include "views/PicturePainter.h"
#include "views/ThumbnailPainter.h"
#include "views/ViewModes.h"
#include "views/ViewsInstall.h"
#include "views/windows/ViewWindowsInstall.h"
#include "platform/presenter/Presenter.h"
#include "platform/user/MessageQueue.h"
#include "platform/win32/Sync.h"
#include "shell/CrashGuardServices.h"
#include "tvrecorder/Recorder.h"
#include "shell/ExitSignals.h"
#include "shell/RequesterUiSink.h"
#include "shell/Tev4App.h"
#include "tvcapture/TvCaptureServiceLinks.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <strings.h>

namespace {

// Answers for the questions of a run without a display, in order, from
// TEV4_UI_ANSWERS: "yes", "no", "ok", "cancel" or a number, comma-separated.
// Unanswered questions take their default button.
void QueueScriptedAnswers(HeadlessUiSink& sink)
{
    const char* script = std::getenv("TEV4_UI_ANSWERS");
    if (!script)
        return;
    std::istringstream list(script);
    std::string answer;
    while (std::getline(list, answer, ',')) {
        if (strcasecmp(answer.c_str(), "yes") == 0)
            sink.QueueAnswer(IDYES);
        else if (strcasecmp(answer.c_str(), "no") == 0)
            sink.QueueAnswer(IDNO);
        else if (strcasecmp(answer.c_str(), "ok") == 0)
            sink.QueueAnswer(IDOK);
        else if (strcasecmp(answer.c_str(), "cancel") == 0)
            sink.QueueAnswer(IDCANCEL);
        else if (!answer.empty())
            sink.QueueAnswer(std::atoi(answer.c_str()));
    }
}

bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread exists, so that every thread inherits the mask.
    BlockExitSignals();
    LoadGlobalLoggerSettings();

    CTev4App app;
    app.m_commandLine = JoinCommandLine(std::vector<std::string>(argv + 1, argv + argc));

    HeadlessUiSink headless(true);
    QueueScriptedAnswers(headless);
    UiSinkScope scope(headless);
    // Closing the window is the exit command: unsaved movies are asked about first.
    const DWORD uiThread = GetCurrentThreadId();
    const bool shown = HasDisplay() &&
                       tev::presenter::StartPresenter(
                           {GetProductName(), 1, [uiThread] { ::PostThreadMessage(uiThread, WM_EXIT_REQUEST, 0, 0); },
                            true});
    if (shown)
        InstallWindowUiSink();
    // Every skinned box becomes the program's requester; without a display
    // the script above answers it.
    InstallRequesterUiSink(!shown);

    char logFile[260] = {};
    GetGlobalLogFile(logFile, sizeof logFile);
    std::printf("%s %s: log in %s\n", GetProductName().c_str(), GetProductVersion().c_str(), logFile);
    std::fflush(stdout);

    // Faults of any thread are reported and the open work rescued.
    InstallCrashGuardServices();
    CExitSignalWatcher signals;
    signals.Start(uiThread);
    // The main frame sits above the shell, which reaches it through its table.
    InstallMainFrameServices();
    // New movies take the frame rate and picture size of the user's country;
    // captures and exports keep the screen saver away.
    InstallTvCaptureServices();
    InstallCaptureDialogServices();
    // The tracks of the CD drives show as files on their roots.
    InstallCdAudioServices();
    MountCdDriveTracks();
    InstallRecorderServices();
    InstallViewServices();
    InstallViewWindows();
    InstallTransportServices();
    InstallMenuCommandFilter();
    InstallAudioCleaning();
    // Before the layout manager exists: it makes the monitor on demand.
    InstallMonitorServices();
    SetDefaultViewModes();
    InstallPicturePainter();
    InstallThumbnailPainter();
    InstallMixerServices();
    InstallMusicServices();
    InstallStyleWizardServices();
    // The engine keeps the registry of the active effect pages from its start.
    InstallEffectPageHub();
    InstallEffectSelection();
    InstallDiscAuthoring();
    InstallDynamicFxEditor();
    InstallVideoCleaningServices();
    // Before the layout manager exists: it makes the media explorer on demand.
    InstallExplorerPane();
    // Online addresses come from the link table; a start without a file
    // asks for the new project's defaults on the screen.
    InstallOnlineServices();
    InstallMaintenanceServices();
    InstallNewProjectDefaults(shown);
    InstallSystemSettingsDialog();
    InstallObjectDialogs();
    const int result = AfxWinMain(&app);
    RemoveObjectDialogs();
    RemoveSystemSettingsDialog();
    RemoveNewProjectDefaults();
    RemoveMaintenanceServices();
    RemoveOnlineServices();
    RemoveExplorerPane();
    RemoveVideoCleaningServices();
    RemoveDynamicFxEditor();
    RemoveDiscAuthoring();
    RemoveEffectSelection();
    RemoveEffectPageHub();
    RemoveStyleWizardServices();
    RemoveMusicServices();
    RemoveMixerServices();
    RemoveThumbnailPainter();
    RemoveMenuCommandFilter();
    RemoveAudioCleaning();
    RemoveMonitorServices();
    RemoveTransportServices();
    RemoveViewWindows();
    RemoveViewServices();
    RemoveTvCaptureServices();
    RemoveMainFrameServices();
    signals.Stop();
    RemoveCrashGuardServices();

    RemoveRequesterUiSink();
    if (shown) {
        RemoveWindowUiSink();
        tev::presenter::StopPresenter();
    }
    return result;
}
