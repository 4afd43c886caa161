/*
 * Fills the status fields of a window from the capture controller in one pass: formats, corrected
 * sample rate, inserted and dropped frames, and the default video mode. It keeps no state between
 * calls, so its callers repeat the call whenever the fields should change.
 */
#include "capture/CaptureStatusColumn.h"

#include "audio/SampleBase.h"
#include "monitor/VideoModeSettings.h"
#include "monitor/VideoMonitorServices.h"
#include "platform/user/Window.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/DirectShowController.h"

#include <string>

namespace {

constexpr int kVcrTimeShift = 4963, kVcrColor = 4964, kVcrRenderer = 4969, kVcrSampleRate = 4971, kVcrInserted = 4972,
              kVcrDropped = 4973, kVcrVideoMode = 4975;
// Recorder states that keep the synchronisation counters.
constexpr int32_t kRecorderStateSyncFirst = 3, kRecorderStateSyncLast = 4;

} // namespace

void ShowCaptureStatusColumn(HWND window, CDirectShowController* controller)
{
    if (!::IsWindow(window))
        return;
    // Each call fetches the format record anew for the given kind; the record starts zeroed, so a
    // failed query does not show the previous kind's format.
    const auto subtypeName = [controller](int32_t kind) {
        VideoFormatRecord format{};
        controller->GetVideoFormat(&format, kind);
        return GetMediaSubtypeName(format.mediaType.subtype, true);
    };
    const auto show = [window](int id, const std::string& text) { ::SetDlgItemText(window, id, text.c_str()); };
    show(kVcrTimeShift, " -- ");
    int sampleRate = 0;
    int64_t inserted = 0, dropped = 0;
    if (controller) {
        const std::string color = controller->IsPreviewPinConnected() ? "<P> " + subtypeName(VIDEO_FORMAT_PREVIEW_PIN)
                                                                      : std::string("P  -- ");
        show(kVcrColor, color + " C " + subtypeName(VIDEO_FORMAT_CAPTURE_PIN));
        show(kVcrRenderer, "(Default) " + subtypeName(VIDEO_FORMAT_RENDERER));
        // The correction is recalculated first, so that the frequency read on the next line
        // belongs to the present state.
        controller->CalculateCorrectAudioSampleRateAndVideoFrameRate(1, 0);
        sampleRate = int(controller->CorrectedWaveFrequency());
        // Without a SampleBase the state counts as 0, which lies outside 3 to 4, so both frame
        // counters are shown as 0.
        const int32_t state = SampleBase ? SampleBase->sb_nVideoRecorderState : 0;
        if (state >= kRecorderStateSyncFirst && state <= kRecorderStateSyncLast) {
            inserted = controller->GetSyncInsertedFrames();
            dropped = controller->GetSyncDroppedFrames();
        }
    }
    show(kVcrSampleRate, " " + std::to_string(sampleRate) + " Hz");
    show(kVcrInserted, " " + std::to_string(inserted));
    show(kVcrDropped, " " + std::to_string(dropped));
    show(kVcrVideoMode, LookupResourceName(GetDefaultVideoModeId()));
}
