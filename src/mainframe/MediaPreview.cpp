#include "mainframe/MediaPreview.h"

#include "audio/PlayUnit.h"
#include "audio/Playback.h"
#include "audio/PlayUnits.h"
#include "core/Logger.h"
#include "import/FileKinds.h"
#include "import/MediaDecoders.h"
#include "listeners/MonitorServices.h"
#include "model/Projekt.h"
#include "platform/mmio/Mmio.h"

#include <string>
#include <strings.h>

namespace {

// Program-wide preview state; only PlayWave changes it.
struct PreviewState {
    std::string lastFile;
    DWORD startTime = 0; // 0: no timed preview
    DWORD endTime = 0;
    std::string timedFile;
};

PreviewState& Preview()
{
    static PreviewState state;
    return state;
}

bool SamePath(const std::string& a, const char* b) { return !a.empty() && strcasecmp(a.c_str(), b) == 0; }

// The file positioned at the first byte of its samples, or null.
HMMIO OpenWaveData(const char* path)
{
    HMMIO file = mmioOpen(path, nullptr, MMIO_READ);
    if (!file)
        return nullptr;
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR ||
        mmioDescend(file, &data, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        mmioClose(file, 0);
        return nullptr;
    }
    return file;
}

bool PreviewWaveFile(const char* path)
{
    MediaFileInfo ifi{};
    if (GetWaveFileInfo(path, &ifi) != WaveHeaderRead::Read) {
        TracePrintf("%s(%ld) PlayWave - ERROR failed to get IFI for %s\n", "MAINFRM", long(__LINE__), path);
        return false;
    }
    if (ifi.ifi_Bits > 16)
        return false;
    HMMIO file = OpenWaveData(path);
    if (!file)
        return false;
    const int32_t rate = SnapPreviewRate(ifi.ifi_Rate);
    if (!StartPreviewPlayback(nullptr, PU_SOURCE_PREVIEW_FILES, ifi.ifi_Mode, ifi.ifi_Bits, &file, 1, rate,
                              ifi.ifi_Length, nullptr)) {
        CloseAllPlayUnits();
        return false;
    }
    return true;
}

// Compressed and streamed media: the monitor shows them for their length.
bool PreviewTimed(const char* path)
{
    const int64_t duration = GetMediaFileDuration(path);
    if (duration < 0)
        return false;
    PreviewState& state = Preview();
    state.startTime = PlaybackTime();
    state.startTime += state.startTime == 0; // 0 means none
    state.timedFile = path;
    state.endTime = state.startTime + DWORD(duration);
    return true;
}

bool PreviewByKind(const char* path, int kind)
{
    switch (kind) {
    case IFK_WAVE: return PreviewWaveFile(path);
    case IFK_ACCEPTED:
    case IFK_MULTI_AUDIO:
    case IFK_AIFF: return PreviewTimed(path);
    default: // MIDI has no engine here; projects, titles and pictures need the monitor
        return false;
    }
}

bool RunPreview(const char* path)
{
    PreviewState& state = Preview();
    GetMonitorServices().ResetVideoMonitor();
    const bool wasPlaying = IsPlaying(nullptr, 0);
    const bool timedRunning = IsPreviewRunningFor(path);
    if (wasPlaying)
        StopPlaybackNow();
    state.startTime = 0;
    if (SamePath(state.lastFile, path) && (wasPlaying || timedRunning)) {
        state.lastFile.clear();
        return true;
    }
    CloseUnusedWaveProjekte();
    state.lastFile = path;
    return PreviewByKind(path, GetImportFileInfoAt(path, "MAINFRM", __LINE__, nullptr));
}

} // namespace

int32_t SnapPreviewRate(int32_t rate)
{
    for (int32_t standard : {22050, 24000, 44100, 48000})
        if (rate >= standard - 10 && rate <= standard + 10)
            return standard;
    return rate;
}

int64_t GetMediaFileDuration(const char* path)
{
    const OwnedContainer container = OpenContainer(path);
    if (!container || container->duration <= 0)
        return -1;
    return container->duration / 1000;
}

bool IsPreviewRunningFor(const char* path)
{
    const PreviewState& state = Preview();
    return state.startTime != 0 && SamePath(state.timedFile, path) && int32_t(state.endTime - PlaybackTime()) > 0;
}

bool PlayWave(const char* path)
{
    if (!path || !*path)
        return false;
    // The path may be the caller's copy of the last previewed file.
    const std::string copy = path;
    return RunPreview(copy.c_str());
}
