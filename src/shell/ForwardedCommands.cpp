/*
 * Runs project-window commands through the capture, disc, music, tempo and transport services,
 * each reached by an accessor function. Where several commands share a function, the command
 * number picks the branch, and a guard that fails ends the command early, sometimes after other
 * steps have already been taken. The tempo wizard and the song wizard stop playback through the
 * same helper before they open. Nothing is remembered here between calls; lasting state belongs to
 * the services and the project.
 */
#include "shell/ForwardedCommands.h"

#include "shell/CommandStateRules.h"
#include "shell/DocumentHostServices.h"
#include "shell/RequesterQuestions.h"

#include "audio/DeviceBuffer.h"
#include "audio/Playback.h"
#include "core/UiSink.h"
#include "export/ExportUtilities.h"
#include "model/ModelServices.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/WinApp.h"
#include "recording/RecordWindow.h"
#include "video/VideoOutput.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "model/ExplorerServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/TransportServices.h"
#include "audio/TempoServices.h"
#include "listeners/DiscServices.h"
#include "audio/CaptureServices.h"

namespace {

constexpr unsigned kDvCapture = 33311;
constexpr unsigned kMpegDvCapture = 33419;
constexpr unsigned kAnalogCapture = 33405;
constexpr unsigned kScreenCapture = 35298;
constexpr unsigned kBurnMovieFiles = 33404;
constexpr unsigned kBurnProjectAndFiles = 34287;
constexpr unsigned kBurnBackupCopy = 33551;
constexpr unsigned kBurnImageAgain = 34286;
constexpr unsigned kTempoWizardOfAudio = 33625;
constexpr unsigned kNoAudioObjectKind = 5645;
constexpr unsigned kNoSampleMessage = 5637;
constexpr int kExplorerStopCommand = 15;

void StopIfPlaying(ProjektInfo* project)
{
    if (GetAudioEngineServices().IsPlaying())
        StopPlaybackAndLocate(project, false);
}

} // namespace

void RunCaptureFromCommand(ProjektInfo* project, unsigned command)
{
    if (command == kAnalogCapture)
        CountDocumentUse("MODULES", "Audio/Video Record");
    else if (command == kScreenCapture)
        CountDocumentUse("MODULES", "Screen Capture");
    CloseRecordWindow();
    // By now the record window is closed, so 33419 closes it even when no encoder is available and
    // no capture follows.
    if (command == kMpegDvCapture && !IsEncoderAvailable())
        return;
    CaptureServices& capture = GetCaptureServices();
    if (command == kDvCapture)
        capture.SetDvRecording(true);
    // The DV mark is set just before this call and cleared just after it. A return added between
    // the two would leave the mark set for later captures.
    capture.RunCaptureCommand(project, 0, command, command, 0);
    if (command == kDvCapture)
        capture.SetDvRecording(false);
}

void OpenAudioRecording(ProjektInfo* project) { (void)OpenRecordDialog(project, AfxGetMainWnd(), nullptr, -1); }

void BurnOrOfferBurner(ProjektInfo* project, unsigned command)
{
    if (!EnableByCondition(nullptr, COND_HAS_OBJECTS_AND_BURNER, project, command, nullptr)) {
        // A disc image is only burnt again; there is nothing to download for it.
        if (command != kBurnImageAgain)
            GetMainFrameServices().OpenDownloadLink("BurnerDownloadLink");
        return;
    }
    DiscServices& disc = GetDiscServices();
    // The project goes to the movie burner alone. A command outside these four does nothing here,
    // although it would have opened the download page had the condition failed.
    switch (command) {
    case kBurnMovieFiles: disc.BurnMovieFiles(project); break;
    case kBurnProjectAndFiles: disc.BurnProjectAndFiles(); break;
    case kBurnBackupCopy: disc.BurnBackupCopy(); break;
    case kBurnImageAgain: disc.BurnDiscImageAgain(); break;
    default: break;
    }
}

void OpenMusicTool(ProjektInfo* project, bool songWizard)
{
    if (songWizard) {
        // With the help flag set, the song wizard ends before playback, the record window or the
        // screen mode is touched.
        if (ConsumeHelpCommandFlag())
            return;
        StopIfPlaying(project);
        CloseRecordWindow();
    }
    GetMainFrameServices().SetMainScreenMode(1, 1);
    if (project && project->pi_DrawMode != 0) {
        GetViewServices().SwitchViewMode(project, 0, 1);
        GetViewServices().DrawMarkersInViews(project);
    }
    GetMusicServices().OpenBarcadonDialog(project);
    if (songWizard && project)
        (void)DrawVideoAtPlayCursor(project);
}

void OpenTempoWizard(ProjektInfo* project, unsigned command)
{
    StopIfPlaying(project);
    // A null project gives a null object and so ends in one of the messages below; playback has
    // been stopped by then.
    PlayListEntry* object = project ? GetCurrentOrFirstSelectedObject(project) : nullptr;
    const bool audioOnly = command == kTempoWizardOfAudio;
    // An object with a sample but neither audio nor MIDI flags passes for 34177 and is refused for
    // 33625.
    const bool usable = object && object->ple_SI &&
                        (!audioOnly || (ObjectMediaFlags(object) & (MF_AUDIO_MASK | MF_MIDI)));
    if (!usable) {
        if (audioOnly)
            ShowNoObjectSelectedMessage(kNoAudioObjectKind);
        else
            ShowMessageId(kNoSampleMessage, MB_OK);
        return;
    }
    GetTempoServices().OpenBpmWizard(object, project, audioOnly ? 0 : 1, 0);
}

void StopOrExplore(ProjektInfo* project)
{
    const uint32_t state = GetTransportServices().GetPreviewState();
    // Without a project the switch sees 1, which matches no play state, so the explorer's command
    // runs whatever the preview state is.
    switch (project ? state : 1u) {
    case 0x40001:
    case 0x110001:
    case 0x110002:
    case 0x110003:
    case 0x40002: RequestStopIfPlaying(project); break;
    default: GetExplorerServices().ExecuteExplorerCommand(kExplorerStopCommand); break;
    }
}
