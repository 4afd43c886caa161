// The figures the recorder writes into its developer status window ("VCR
// Status") and the window's buttons.
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/RecorderWindows.h"

#include "capture/CaptureStatusColumn.h"
#include "core/Logger.h"
#include "export/MpegMuxExport.h"
#include "import/ImportInterfaces.h"
#include "model/ObjectMoves.h"
#include "model/Queries.h"
#include "monitor/VideoModeOwner.h"
#include "monitor/VideoMonitorServices.h"
#include "platform/user/Window.h"
#include "tvcapture/DirectShowController.h"
#include "video/SourceFrames.h"

#include <string>

namespace {

// The "Playback / TS" column and the buffer's block.
constexpr int kInfoColor = 4965, kInfoPitch = 4966, kInfoRenderer = 4967, kInfoSampleRate = 4970;
constexpr int kInfoBufferPosition = 4974, kInfoBufferPeak = 4976, kInfoBufferFill = 4977, kInfoBufferRequest = 4978,
              kInfoFutureCount = 4980, kInfoPastCount = 4981, kInfoAVOffset = 4982;
// Both directions rest on this rate: samples are shown as frames with it, and a button press is
// turned back into samples with it.
constexpr int32_t kCorrectionFramesPerSecond = 25;

void Show(HWND window, int id, const std::string& text) { ::SetDlgItemText(window, id, text.c_str()); }

// Scales by 25 and divides by the project's sample rate, so 3840 samples at 48000 Hz give 2. The
// product is formed in 64 bits because 32 would overflow beyond roughly half an hour of samples at
// that rate. The division drops the remainder towards zero, so anything shorter than one frame,
// early or late, reads 0. A rate of zero or less gives 0 instead of a division by zero.
int32_t SamplesToFrames(int32_t samples, const ProjektInfo* project)
{
    return project->pi_Periods > 0 ? int32_t(int64_t(samples) * kCorrectionFramesPerSecond / project->pi_Periods) : 0;
}

// The picture of the project: its reader's stream, the renderer that
// shows it, its sound's rate and how far its picture lies behind its sound.
void ShowWatchedProject(HWND window, ProjektInfo* project)
{
    const PlayListEntry* picture = project ? FindFirstVideoObject(project) : nullptr;
    VideoStreamInfo info{};
    // The size member is filled in before the structure is handed to the reader.
    info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    if (!picture || !ReadStreamInfo(picture->ple_PI, &info)) {
        // The dashes replace all five fields together, so no figure of an earlier project stays in
        // the window.
        for (int id : {kInfoColor, kInfoPitch, kInfoRenderer, kInfoSampleRate, kInfoAVOffset})
            Show(window, id, " -- ");
        return;
    }
    const uint32_t width = uint32_t(info.vsi_Frame[2] - info.vsi_Frame[0]);
    const uint32_t height = uint32_t(info.vsi_Frame[3] - info.vsi_Frame[1]);
    // The tag is measured within its array, so one that fills it without a terminating zero is not
    // read past its end.
    const std::string tag(info.vsi_ShortTag, strnlen(info.vsi_ShortTag, sizeof info.vsi_ShortTag));
    Show(window, kInfoColor,
         "(" + tag + ")" + std::to_string(width) + "x" + std::to_string(height) + " " +
             (info.vsi_Interlace ? "fields" : "frames"));
    // Three bytes a pixel, rounded up to a multiple of four: a width of 718 gives 2154 and shows
    // 2156, while 720 gives 2160 and stays.
    Show(window, kInfoPitch, std::to_string((width * 3 + 3) & ~3u)); // the RGB rows it is drawn from
    Show(window, kInfoRenderer, LookupResourceName(GetActiveVideoModeId()));
    Show(window, kInfoSampleRate, " " + std::to_string(project->pi_Periods) + " Hz");
    const PlayListEntry* sound = FindFirstAudioObject(project);
    // Positive when the picture object starts later than the sound object. A project without sound
    // shows 0.
    Show(window, kInfoAVOffset,
         std::to_string(sound ? SamplesToFrames(picture->ple_StartZeit - sound->ple_StartZeit, project) : 0) +
             " Frames");
}

// Without a multiplexer or its ring, all six fields get the placeholder. Otherwise they come from
// one set of figures, so the counts ahead and behind match the position and fill shown beside
// them.
void ShowRingBuffer(HWND window, CMPEGMuxExport* multiplexer)
{
    CDVBRingBuffer* ring = multiplexer ? multiplexer->RingBuffer() : nullptr;
    if (!ring) {
        for (int id : {kInfoBufferPosition, kInfoBufferPeak, kInfoBufferFill, kInfoBufferRequest, kInfoFutureCount,
                       kInfoPastCount})
            Show(window, id, "no IZQ");
        return;
    }
    const RingBufferFigures figures = ring->Figures();
    Show(window, kInfoBufferPosition, std::to_string(figures.position));
    Show(window, kInfoBufferPeak, std::to_string(figures.peak));
    Show(window, kInfoBufferFill, std::to_string(figures.fill));
    Show(window, kInfoBufferRequest, std::to_string(figures.request));
    // What the buffer holds ahead of its reader's last request, and behind it.
    const int64_t end = int64_t(figures.position + figures.fill), request = int64_t(figures.request);
    // With position 1000, fill 500 and request 1200, 300 lie ahead and 200 behind; the two add up
    // to the fill. The subtraction is signed, so a request beyond the end shows as a negative
    // number.
    Show(window, kInfoFutureCount, std::to_string(end - request));
    Show(window, kInfoPastCount, std::to_string(request - int64_t(figures.position)));
}

} // namespace

void CRecorder::UpdateInfoWindow()
{
    HWND window = m_pInfoWnd ? m_pInfoWnd->GetSafeHwnd() : nullptr;
    if (!window)
        return;
    CDirectShowController* controller = Controller();
    ShowCaptureStatusColumn(window, controller);
    // During a timeshift recording the figures come from the recording's project, in other states
    // from the live one.
    ShowWatchedProject(window, RecorderState() == VRS_RECORD_TIMESHIFT ? m_RecordVIP : m_pDigitalLiveProject);
    // The cast yields null for a writer of another kind as well as for none, and the buffer block
    // then shows its placeholder.
    ShowRingBuffer(window, controller ? dynamic_cast<CMPEGMuxExport*>(controller->Writer()) : nullptr);
}

void CRecorder::OnInfoWindowButton(UINT id, bool shift)
{
    if (id == IDC_RECINFO_GO) {
        // The order of the tests matters: shift sets the resolution only on a project this very
        // press has opened, and a live project that already exists is left alone.
        if (!m_pDigitalLiveProject && OpenDigitalLiveProject() && shift && m_pDigitalLiveProject) {
            m_pDigitalLiveProject->pi_Res[0] = 480;
            m_pDigitalLiveProject->pi_Res[1] = 576;
        }
        return;
    }
    ProjektInfo* project = m_pDigitalLiveProject;
    PlayListEntry* picture = project ? FindFirstPictureObject(project) : nullptr;
    if (!picture || project->pi_Periods <= 0)
        return;
    const int32_t frame = project->pi_Periods / kCorrectionFramesPerSecond;
    // At 48000 Hz one step is 1920 samples. Shift asks for the whole accumulated correction back,
    // whichever of the two directions the button stands for; without it, any button other than
    // plus steps backwards.
    const int32_t wanted = shift ? -m_nInfoCorrection : id == IDC_RECINFO_PLUS ? frame : -frame;
    // The total takes what MoveObject returns, not what was asked for, and a later shift press
    // works from that total.
    m_nInfoCorrection += MoveObject(project, wanted, 0, picture, MOA_NO_GROUP);
    TracePrintf("VideoPLE->ple_StartZeit in Frames %03ld-----------------\n",
                long(SamplesToFrames(picture->ple_StartZeit, project)));
    if (HWND window = m_pInfoWnd ? m_pInfoWnd->GetSafeHwnd() : nullptr)
        Show(window, IDC_RECINFO_CORRECTION, std::to_string(SamplesToFrames(m_nInfoCorrection, project)) + " Frames");
}
