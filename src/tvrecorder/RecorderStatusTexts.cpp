// The standing texts of the recorder's status bar: the processor load while
// a capture runs, otherwise when the next scheduled recording starts; the
// free space of the capture folder; the sound's volume after each change;
// the picture rate a finished capture reached.
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderStatusTexts.h"
#include "tvrecorder/ExtRecCtrl.h"
#include "tvrecorder/VCRStatusBar.h"

#include "core/File.h"
#include "core/Messages.h"
#include "core/TextFormat.h"
#include "tvcapture/DirectShowController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

// Free functions turn plain values into texts, and the CRecorder methods decide when one goes to
// the status bar. An empty string means there is nothing to say. The loaded resource strings serve
// as format strings, so a translation has to keep the conversions, their types and their order.
// SetMute and SetPlayVolume pass the change to the capture engine first, because ShowVolume reads
// level and mute state back from the recorder.
constexpr UINT IDS_NEXT_RECORDING = 4778, IDS_NO_RECORDING = 4807, IDS_LAST_FRAME_RATE = 4908, IDS_VOLUME = 7069,
               IDS_VOLUME_OFF = 7070, IDS_RECORDED = 4779;
// The volume gauge: "< ", a bar for every started five of the level, padded to this width, " >".
constexpr size_t kVolumeGaugeWidth = 22;

} // namespace

std::string NextRecordingStatusText(const CExtRecCtrl* list)
{
    if (!list)
        return {};
    const struct_ExtendedRecordList* first = list->GetFirstEntry();
    // An empty list and a first entry without a start time give the same text.
    if (!first || !first->pStartTime)
        return LoadResStringDefault(IDS_NO_RECORDING, "Nessuna registrazione programmata");
    return first->pStartTime->Format(
        LoadResStringDefault(IDS_NEXT_RECORDING, "Registrazione successiva: %d.%m.%y %H:%M"));
}

std::string VolumeStatusText(int level, bool muted)
{
    std::string gauge;
    if (muted) {
        gauge = LoadResStringDefault(IDS_VOLUME_OFF, "Off");
    } else {
        gauge = "< ";
        // A started five counts as a whole bar: level 41 gives 8.2 and so 9 bars, level 0 gives
        // none.
        const int bars = int(std::ceil(std::clamp(level, 0, 100) * 0.2));
        gauge.append(size_t(bars), '|');
        if (gauge.size() < kVolumeGaugeWidth)
            gauge.append(2 * (kVolumeGaugeWidth - gauge.size()), ' ');
        gauge += " >";
    }
    char text[128];
    std::snprintf(text, sizeof text, LoadResStringDefault(IDS_VOLUME, "Volume: %s"), gauge.c_str());
    return text;
}

std::string RecordedStatusText(int64_t elapsedSeconds, int64_t writtenBytes)
{
    const int64_t seconds = std::max<int64_t>(elapsedSeconds, 0);
    char megabytes[64];
    FormatInt64Thousands(std::max<int64_t>(writtenBytes, 0) / 1048576, megabytes);
    char text[160];
    // Whole days drop out of the hours: 90061 seconds read 1h 1min 1sec. The size is rounded down
    // to full units of 1048576 bytes.
    std::snprintf(text, sizeof text, LoadResStringDefault(IDS_RECORDED, "Registrato: %lldh %lldmin %lldsec (%sMB)"),
                  static_cast<long long>(seconds / 3600 % 24), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60), megabytes);
    return text;
}

std::string LastFrameRateStatusText(double framesPerSecond)
{
    if (framesPerSecond == 0)
        return {};
    char text[128];
    std::snprintf(text, sizeof text,
                  LoadResStringDefault(IDS_LAST_FRAME_RATE, "Ultima registrazione: %.1f fotogrammi/s"),
                  framesPerSecond);
    return text;
}

void CRecorder::UpdateStatus(bool capturing)
{
    if (!StatusBar())
        return;
    if (capturing) {
        StatusBar()->ShowProcessorLoad(GetCpuUsage());
        return;
    }
    SetStatusText(NextRecordingStatusText(GetScheduledRecordings()), VCR_STATUS_MAIN, VCR_STATUS_KEEP);
}

void CRecorder::ShowFreeSpace()
{
    // During a recording SuperviseCapture shows this figure itself, for the folder of the running
    // take.
    if (!StatusBar() || IsRecordingActive())
        return;
    const std::filesystem::path folder = std::filesystem::path(CurrentRecordFile()).parent_path();
    // A record file name without a folder has no parent path, and the display stays as it was.
    if (!folder.empty())
        StatusBar()->ShowFreeSpace(GetDiskFreeBytes(folder.string().c_str()));
}

void CRecorder::ShowVolume() { ShowTimedStatusText(VolumeStatusText(PlayVolume(), IsMuted())); }

int CRecorder::SetMute(bool on)
{
    const int result = CCaptureEngine::SetMute(on);
    UpdateBottomBarControls();
    ShowVolume();
    return result;
}

int CRecorder::SetPlayVolume(uint8_t volume, int flags)
{
    // Compared before the engine takes the new value; afterwards both would be equal and the
    // change would go unseen.
    const bool changed = volume != PlayVolume();
    const int result = CCaptureEngine::SetPlayVolume(volume, flags);
    if (changed)
        ShowVolume();
    return result;
}
