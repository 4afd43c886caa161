/*
 * Writes the play output to a wave file, one recording at a time, held in g_recording.
 * StartOutputRecording writes the header chunks and leaves the data chunk open,
 * WriteOutputRecording appends device buffers to it unconverted, and FinishOutputRecording closes
 * the chunks and passes the file on. Playback reaches these through the hooks that
 * InstallOutputRecording sets. The chunk records from the start must survive until the finish, as
 * closing a chunk needs them to fill in its size.
 */
#include "audio/OutputRecording.h"

#include "audio/PlayUnit.h"
#include "audio/PlayUnitBuffers.h"
#include "audio/PlayUnits.h"
#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/RecordFields.h"
#include "platform/mmio/RiffChunks.h"
#include "listeners/AudioEngineServices.h"
#include "audio/RequesterServices.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A non-null file means a recording is running.
struct Recording {
    HMMIO file = nullptr;
    MMCKINFO form{};
    MMCKINFO data{};
    std::string path;
    std::string folder;
    ProjektInfo* project = nullptr;
};
Recording g_recording;

int64_t DriveFreeBytes(const char* folder)
{
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    // An unreadable drive gives -1, which is below every limit the writer tests, so buffers are
    // dropped then.
    return error ? -1 : static_cast<int64_t>(space.available);
}
int64_t (*g_freeBytes)(const char*) = &DriveFreeBytes;

} // namespace

// Null brings back the real drive query.
void SetOutputRecordingFreeSpace(int64_t (*freeBytes)(const char* folder))
{
    g_freeBytes = freeBytes ? freeBytes : &DriveFreeBytes;
}

bool IsOutputRecording() { return g_recording.file != nullptr; }

int StartOutputRecording(ProjektInfo* project, PlayUnit* unit, bool force16)
{
    // A running recording is finished first, even if the new one then fails to start.
    if (IsOutputRecording())
        FinishOutputRecording();
    // This also returns 0 but opens nothing; IsOutputRecording tells whether a recording runs.
    if (!project || !unit)
        return 0;
    std::string folder = SampleBase ? SampleBase->ssb_HDDirectory : "";
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    const std::string path = folder + OUTPUT_RECORDING_NAME;
    // MMIO_CREATE empties an existing file, so a new recording overwrites one left under the same
    // name.
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
    if (!file) {
        char text[1024];
        std::snprintf(text, sizeof text, LoadResStringDefault(1485, "Cannot open the file\n%s\n!"), path.c_str());
        GetRequesterServices().ShowMessageText(text);
        return -1;
    }
    const uint16_t channels = static_cast<uint16_t>(unit->pu_Channels > 0 ? unit->pu_Channels : 2);
    // The header has to match the device buffers, which are appended as they come: 24 bits only
    // for output format 4 without force16.
    const uint16_t bits = force16 || unit->pu_OutputFormat != 4 ? 16 : 24;
    const auto rate = static_cast<uint32_t>(unit->pu_SampleRate > 0 ? unit->pu_SampleRate : project->pi_Periods);
    uint8_t format[16];
    PutU16(format, 0, 1); // PCM
    PutU16(format, 2, channels);
    PutU32(format, 4, rate);
    // Bytes per second: 16 × 44100 / 8 × 2 = 176400 for 16-bit stereo. The frame size below is 4
    // bytes there and 6 for 24-bit.
    PutU32(format, 8, bits * rate / 8 * channels);
    PutU16(format, 12, static_cast<uint16_t>(bits / 8 * channels));
    PutU16(format, 14, bits);
    Recording r;
    r.file = file;
    r.path = path;
    // The free space query needs a folder name, so an empty one becomes the current folder.
    r.folder = folder.empty() ? "." : folder;
    r.project = project;
    MMRESULT rc = BeginRiffForm(file, &r.form, mmioFOURCC('W', 'A', 'V', 'E'));
    if (!rc)
        rc = WriteChunk(file, mmioFOURCC('f', 'm', 't', ' '), format, sizeof format);
    if (!rc)
        rc = BeginChunk(file, &r.data, mmioFOURCC('d', 'a', 't', 'a'));
    if (rc) {
        mmioClose(file, 0);
        TracePrintf("StartOutputRecording: %s not started (mmio error %u)\n", path.c_str(), rc);
        return -1;
    }
    // Published only once the header and data chunk stand, so a failed start leaves no recording
    // running.
    g_recording = r;
    return 0;
}

void WriteOutputRecording(PlayUnit* unit, const void* data, int32_t bytes)
{
    if (!g_recording.file || !unit || !unit->pu_Project || !(unit->pu_Project->pi_Flags & PI_FLAG_OUTPUT_RECORDING) ||
        !data || bytes <= 0)
        return;
    // A nearly full drive drops buffers silently; they resume with room.
    if (g_freeBytes(g_recording.folder.c_str()) <= bytes + OUTPUT_RECORDING_RESERVE)
        return;
    mmioWrite(g_recording.file, data, bytes);
}

void FinishOutputRecording()
{
    if (!g_recording.file)
        return;
    // The global is emptied before the hand-over, so IsOutputRecording is already false while
    // KeepOutputRecording runs.
    Recording r = g_recording;
    g_recording = Recording{};
    // The data chunk lies inside the form and must be closed first. Closing and hand-over follow
    // even when this fails.
    MMRESULT rc = mmioAscend(r.file, &r.data, 0);
    if (!rc)
        rc = mmioAscend(r.file, &r.form, 0);
    mmioClose(r.file, 0);
    if (rc)
        TracePrintf("FinishOutputRecording: %s not closed cleanly (mmio error %u)\n", r.path.c_str(), rc);
    GetAudioEngineServices().KeepOutputRecording(r.path.c_str(), r.project);
}

void InstallOutputRecording()
{
    AudioEngineServices& host = GetAudioEngineServices();
    host.StartOutputRecording = [](ProjektInfo* project) {
        // The mode bit is read at each start, so a changed option applies to the next recording.
        return StartOutputRecording(project, &PlayUnits[0], (g_OutputModeWord & 0x20000) != 0);
    };
    host.IsOutputRecording = &IsOutputRecording;
    host.WriteOutputRecording = &WriteOutputRecording;
    host.FinishOutputRecording = &FinishOutputRecording;
}

void RemoveOutputRecording()
{
    AudioEngineServices& host = GetAudioEngineServices();
    host.StartOutputRecording = nullptr;
    host.IsOutputRecording = nullptr;
    host.WriteOutputRecording = nullptr;
    host.FinishOutputRecording = nullptr;
}
