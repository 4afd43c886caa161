/*
 * Plays projects and previews through waveOut or DirectSound with a small ring of buffers per
 * unit. A unit is opened by OpenPlayUnit or SetupPreviewUnit, filled by PreloadPlayUnit while the
 * device is paused, and set going by StartPlayUnit. For waveOut, the driver's callback only queues
 * a report; DispatchWaveOutDoneMessages later hands it to OnWaveOutDone, which refills the buffer
 * through SendOneBuffer or ends playback. The stop state and the positions in SampleBase are
 * shared by the units. Headers the device still holds when a unit lets go of them are marked
 * released, and the done handler frees them.
 */
#include "audio/PlayUnits.h"

#include "audio/GaterPreview.h"

#include "audio/DeviceReports.h"

#include "audio/DirectSoundOutput.h"
#include "audio/MixHooks.h"
#include "audio/MixKernels.h"
#include "audio/MixerChannel.h"
#include "audio/Playback.h"
#include "audio/PlayUnitBuffers.h"
#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "core/Messages.h"
#include "listeners/ProgramNotify.h"
#include "core/StringTable.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "audio/ShellServices.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"
#include "audio/RequesterServices.h"
#include "audio/EffectServices.h"
#include "audio/TempoServices.h"
#include "audio/ImportServices.h"
#include "listeners/PictureServices.h"
#include "platform/user/MessageQueue.h"
#include "platform/win32/Sync.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// Unit 0 is the main unit: GetPlayUnitFor hands it out, it records positions, and the play
// timeline follows it.
PlayUnit PlayUnits[PLAY_UNIT_COUNT];

namespace {

constexpr int kPlayBufferCategory = 13;
constexpr int kWaveInstanceCategory = 14;
// Frames per buffer for a preview whose caller gives no length.
constexpr int32_t kPreviewFrames = 8192;

// Filled by the driver's callback and emptied by DispatchWaveOutDoneMessages.
DeviceReports<HWAVEOUT> g_done;
// The thread that opened the device handles its reports: a thread message
// wakes it for them.
std::atomic<DWORD> g_drivingThread{0};

// The driver calls this on a thread of its own, where Windows does not allow most waveOut
// functions because they can deadlock. It therefore only stores the report and leaves unpreparing
// and refilling to the driving thread.
void CALLBACK_WaveOutDone(HWAVEOUT device, UINT message, DWORD_PTR, DWORD_PTR header, DWORD_PTR)
{
    if (message != WOM_DONE)
        return;
    // Stored before the message is posted, so that the woken thread finds it.
    g_done.Push(device, reinterpret_cast<WAVEHDR*>(header));
    if (const DWORD thread = g_drivingThread.load())
        PostThreadMessage(thread, WOM_DONE, 0, 0);
}

// The table text must take its arguments as up to two %s, in the order first, second. Longer
// results are cut at 1023 characters.
std::string MessageWithDetails(UINT id, const char* first, const char* second)
{
    const char* format = FindStringTableText(id);
    char text[1024];
    std::snprintf(text, sizeof text, format ? format : "%s %s", first, second);
    return text;
}

// An unknown or nameless device gives table text 5421, or an empty string if that is missing too.
std::string OutputDeviceName(int32_t device)
{
    WAVEOUTCAPS caps{};
    if (waveOutGetDevCaps(static_cast<UINT>(device), &caps, sizeof caps) == MMSYSERR_NOERROR && caps.szPname[0])
        return caps.szPname;
    const char* none = FindStringTableText(5421);
    return none ? none : "";
}

std::string ErrorText(MMRESULT error)
{
    char text[256] = {};
    waveOutGetErrorText(error, text, sizeof text);
    return text;
}

// Empties one slot. The unit gives up header and instance in both cases; the only question is
// whether they are freed now or by the done handler once the device returns them.
void FreeWaveSlot(PlayUnit* unit, int index)
{
    WaveInstance* instance = unit->pu_WaveInstances[index];
    WAVEHDR* header = unit->pu_WaveHeaders[index];
    if (instance && (header && (header->dwFlags & WHDR_INQUEUE))) {
        // The device still holds the header: the done handler frees both.
        instance->wi_Released = 1;
    } else {
        if (instance)
            FreeMem(instance, sizeof(WaveInstance), kWaveInstanceCategory);
        if (header)
            FreeMem(header, sizeof(WAVEHDR), kWaveInstanceCategory);
    }
    unit->pu_WaveInstances[index] = nullptr;
    unit->pu_WaveHeaders[index] = nullptr;
}

// Also cleans up half-finished allocations: missing entries are null, which std::free accepts.
// pu_BufferCount must still have the value it had at allocation, because it bounds the loop over
// pu_AltBuffers.
void FreeUnitBuffers(PlayUnit* unit)
{
    for (int i = 0; i < PLAY_UNIT_MAX_BUFFERS; ++i)
        FreeWaveSlot(unit, i);
    if (unit->pu_AltBuffers) {
        for (int32_t i = 0; i < unit->pu_BufferCount; ++i)
            std::free(unit->pu_AltBuffers[i]);
        std::free(unit->pu_AltBuffers);
        unit->pu_AltBuffers = nullptr;
    }
    if (unit->pu_WorkBuffers) {
        for (int32_t i = 0; i < unit->pu_WorkBufferCount; ++i)
            std::free(unit->pu_WorkBuffers[i]);
        std::free(unit->pu_WorkBuffers);
        unit->pu_WorkBuffers = nullptr;
        unit->pu_WorkBufferCount = 0;
    }
    FreePlayUnitBuffers(unit);
}

bool ProjectIsStereo(ProjektInfo* project)
{
    if (project->pi_Kind == PROJEKT_KIND_VIP)
        return true;
    // Apart from VIP projects, two or more tracks count as left and right; a single track is
    // stereo if media flag 0x80 is set.
    return project->pi_SampleInfoCount > 1 || (project->pi_MediaFlags & 0x80);
}

// Handles done reports without waiting for new ones. It returns as soon as a pass finds none, so
// ms is only an upper limit for a steady flow of reports.
void PumpDoneMessagesFor(uint32_t ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (DispatchWaveOutDoneMessages(0) > 0 && std::chrono::steady_clock::now() < until) {}
}

} // namespace

// pu_PreviewBytesLeft counts the bytes still to come from each file, so with two mono files it
// falls by what one of them delivered.
void FillFromPreviewFiles(PlayUnit* unit, uint8_t* buffer, int32_t bytes)
{
    // Silence comes first, so a short or failed read leaves a quiet tail. Unsigned 8-bit audio
    // rests at 0x80, 16-bit audio at 0.
    std::memset(buffer, unit->pu_Bits == 8 ? 0x80 : 0, static_cast<size_t>(bytes));
    if (unit->pu_PreviewBytesLeft <= 0) {
        SetPlayStopState(true);
        return;
    }
    int64_t read = 0;
    if (unit->pu_PreviewFileCount == 1) {
        const LONG want = static_cast<LONG>(std::min<int64_t>(bytes, unit->pu_PreviewBytesLeft));
        read = mmioRead(unit->pu_PreviewFiles[0], buffer, want);
        if (read < want)
            SetPlayStopState(true);
    } else {
        // Two files are the left and right channel, so each supplies half of the buffer: 16384
        // bytes each for a buffer of 32768.
        const int32_t half = bytes / 2;
        const LONG want = static_cast<LONG>(std::min<int64_t>(half, unit->pu_PreviewBytesLeft));
        auto* left = static_cast<int16_t*>(AllocMem(half, kPlayTemporaryCategory));
        auto* right = static_cast<int16_t*>(AllocMem(half, kPlayTemporaryCategory));
        if (left && right) {
            const LONG l = mmioRead(unit->pu_PreviewFiles[0], left, want);
            const LONG r = mmioRead(unit->pu_PreviewFiles[1], right, want);
            // Both channels advance together, so the shorter read counts.
            read = std::min(l, r);
            if (read < want)
                SetPlayStopState(true);
            // Once the stop state is set nothing is interleaved and the buffer stays silent.
            if (!GetPlayStopState())
                InterleaveStereo16(left, right, reinterpret_cast<int16_t*>(buffer), static_cast<int>(read * 2));
        }
        if (left)
            FreeMem(left, half, kPlayTemporaryCategory);
        if (right)
            FreeMem(right, half, kPlayTemporaryCategory);
    }
    if (unit->pu_Bits == 16)
        ShiftByArrangementHeadroom(reinterpret_cast<int16_t*>(buffer), bytes / 2);
    else
        HalveUnsigned8(buffer, bytes);
    unit->pu_PreviewBytesLeft -= read;
    // Stopping in the same call that uses up the data lets SendOneBuffer mark this buffer as the
    // last.
    if (unit->pu_PreviewBytesLeft <= 0) {
        unit->pu_PreviewBytesLeft = 0;
        SetPlayStopState(true);
    }
}

// Returns frames per buffer, chosen by project kind and output. For wave projects flag 0x1 of the
// first sample decides for the whole project, and that length is the same with and without
// DirectSound.
int32_t ChoosePlayBufferFrames(ProjektInfo* project, bool directSound)
{
    if (!SampleBase)
        return 8192;
    if (project && project->pi_Kind == PROJEKT_KIND_VIP)
        return directSound ? SampleBase->sb_StudioBufferDirectSound : SampleBase->sb_StudioBuffer;
    auto* first = project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
    if (first && (first->si_Flags & 0x1))
        return SampleBase->sb_RamWaveBuffer;
    return directSound ? SampleBase->sb_WaveBufferDirectSound : SampleBase->sb_WaveBuffer;
}

// Returns 1 with buffers and device ready for PreloadPlayUnit. A missing or empty project gives 0
// and leaves the unit as it was; a later failure closes the unit before returning 0. A negative
// device means rendering without any output.
int OpenPlayUnit(PlayUnit* unit, ProjektInfo* project, int32_t device)
{
    if (!unit || !project || project->pi_Size == 0)
        return 0;
    unit->pu_Project = project;
    SetPlayingProject(project);
    unit->pu_SourceKind = PU_SOURCE_PROJECT;
    unit->pu_IsMainUnit = unit == &PlayUnits[0];
    unit->pu_RecordsPositions = unit->pu_IsMainUnit;
    PrepareBusReverb(project);
    WriteChangedPagesForPlayback(project);
    ClearPlayClock();
    // The position history counts output samples from 0 for each newly opened playback.
    g_OutputSampleCount = 0;
    g_OutputOffset = 0;
    unit->pu_FramesProduced = 0;
    unit->pu_EndState = 0;
    // Clears bits 0x1, 0x2, 0x4, 0x100 and 0x200. The last is the unit's relocation request, which
    // UpdateUnitRange would otherwise obey at the first buffer.
    unit->pu_Flags &= ~0x307u;
    unit->pu_PlayFlags = static_cast<uint32_t>(project->pi_PlayMode);
    unit->pu_PlayPosition = -1;
    unit->pu_DisplayedPosition = -1;

    unit->pu_Bits = PrepareOutputFormat16();
    unit->pu_SampleRate = project->pi_Periods;
    unit->pu_TrackCount = project->pi_SampleInfoCount;
    unit->pu_MediaFlags = project->pi_MediaFlags;
    unit->pu_FirstTrack = 0;
    // The end track is exclusive, so all tracks of the project are played.
    unit->pu_EndTrack = project->pi_SampleInfoCount;
    const int32_t channels = ProjectIsStereo(project) ? 2 : 1;

    unit->pu_DeviceId = device;
    // Capped because the header and instance arrays have a fixed number of slots.
    unit->pu_BufferCount = SampleBase ? std::min(SampleBase->sb_PlayBufferNumber, PLAY_UNIT_MAX_BUFFERS) : 2;
    // Null until the device is open, so CloseWaveOutUnit has no device to reset when an earlier
    // step fails.
    unit->pu_WaveOut = nullptr;
    const bool directSound = device >= 0 && unit->pu_DirectSound;
    const int32_t count = unit->pu_BufferCount;
    const int32_t frames = ChoosePlayBufferFrames(project, directSound);
    if (!AllocatePlayUnitBuffers(unit, frames, count, 2)) {
        CloseWaveOutUnit(unit);
        return 0;
    }
    unit->pu_Channels = channels;
    unit->pu_BytesPerSample = 2;
    // Two bytes per sample: 8192 stereo frames make 32768 bytes.
    unit->pu_BufferBytes = unit->pu_AltBufferBytes = channels * 2 * frames;
    unit->pu_FramesToDo = frames;
    ResetPlayMeters(project, 1);
    // The device must be open before AllocPlayBuffers, which copies its handle into each
    // WaveInstance.
    if (device >= 0 && !directSound) {
        if (!OpenWaveOut(unit)) {
            CloseWaveOutUnit(unit);
            return 0;
        }
        unit->pu_State = PU_STATE_OPEN;
    }
    if (!AllocPlayBuffers(unit)) {
        CloseWaveOutUnit(unit);
        return 0;
    }
    if (project->pi_Kind != PROJEKT_KIND_VIP) {
        // Wave projects copy each played sample through a 16-bit work buffer.
        unit->pu_WorkBufferCount = unit->pu_EndTrack - unit->pu_FirstTrack;
        unit->pu_WorkBuffers = static_cast<int16_t**>(
            std::calloc(static_cast<size_t>(unit->pu_WorkBufferCount), sizeof(int16_t*)));
        bool ok = unit->pu_WorkBuffers != nullptr;
        // Each buffer has room for two channels, so stereo and mono tracks fit alike. The loop
        // ends at the first failure.
        for (int32_t i = 0; ok && i < unit->pu_WorkBufferCount; ++i)
            ok = (unit->pu_WorkBuffers[i] = static_cast<int16_t*>(
                      std::calloc(static_cast<size_t>(frames) * 2, sizeof(int16_t)))) != nullptr;
        if (!ok) {
            CloseWaveOutUnit(unit);
            return 0;
        }
    }
    if (directSound && !CreateDirectSoundUnit(unit)) {
        CloseWaveOutUnit(unit);
        return 0;
    }
    // MidiPrepare is told whether the unit runs without a device.
    if (unit->pu_IsMainUnit)
        GetMusicServices().MidiPrepare(device < 0);
    return 1;
}

namespace {

constexpr UINT kNoSoundDeviceNotice = 62310, kSoundDeviceBusyNotice = 62311;

// Whether playback goes on without the device: the system has no sound, or
// its device will not open. A format the device refuses stops playback.
bool PlaysOnClockAfter(MMRESULT error)
{
    // Another error, such as WAVERR_BADFORMAT, is not in this list, so OpenWaveOut reports it and
    // returns 0.
    return error == MMSYSERR_NODRIVER || error == MMSYSERR_BADDEVICEID || error == MMSYSERR_ALLOCATED;
}

// Told once a run: after that every play without sound goes on silently.
void TellPlayingWithoutSound(MMRESULT error, int32_t device)
{
    static bool told = false;
    if (told)
        return;
    told = true;
    LogPrintfAlways("playing without sound: %s", ErrorText(error).c_str());
    const std::string text = error == MMSYSERR_NODRIVER
                                 ? std::string(LoadResString(kNoSoundDeviceNotice))
                                 : MessageWithDetails(kSoundDeviceBusyNotice, OutputDeviceName(device).c_str(), "");
    ShowMessage(text.c_str());
}

MMRESULT OpenWaveOutDevice(PlayUnit* unit, UINT device, const WAVEFORMATEX& format)
{
    const MMRESULT r = waveOutOpen(&unit->pu_WaveOut, device, &format,
                                   reinterpret_cast<DWORD_PTR>(&CALLBACK_WaveOutDone), 0, CALLBACK_FUNCTION);
    // Other functions take a non-null handle as an open device, so a failed open must leave null.
    if (r != MMSYSERR_NOERROR)
        unit->pu_WaveOut = nullptr;
    return r;
}

} // namespace

// Asks the device about the format first and opens it second. Returns 1 when a device or the clock
// takes the buffers, and 0 after telling the user.
int OpenWaveOut(PlayUnit* unit)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(unit->pu_Channels);
    format.nSamplesPerSec = static_cast<DWORD>(unit->pu_SampleRate);
    format.wBitsPerSample = static_cast<WORD>(unit->pu_Bits);
    // Bytes per frame: 2 bytes times 2 channels is 4, which at 44100 gives 176400 bytes a second.
    format.nBlockAlign = static_cast<WORD>(unit->pu_BytesPerSample * unit->pu_Channels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    const UINT device = static_cast<UINT>(unit->pu_DeviceId);
    // Set before the device opens, because done reports can follow from then on. The calling
    // thread has to keep handling them.
    g_drivingThread = GetCurrentThreadId();
    MMRESULT r = waveOutOpen(nullptr, device, &format, 0, 0, WAVE_FORMAT_QUERY);
    // Decides the error text later: 1576 if the format was accepted but opening failed, 1491 if
    // the query itself failed.
    const bool queried = r == MMSYSERR_NOERROR;
    if (queried)
        r = OpenWaveOutDevice(unit, device, format);
    if (r == MMSYSERR_NOERROR)
        return 1;
    // Without sound the picture still plays: the clock takes the buffers
    // at the rate the device would have. The notice comes first, so that
    // the clock does not run while it is read.
    if (PlaysOnClockAfter(r)) {
        TellPlayingWithoutSound(r, unit->pu_DeviceId);
        if (OpenWaveOutDevice(unit, WAVE_CLOCK_DEVICE, format) == MMSYSERR_NOERROR)
            return 1;
    }
    // r still holds the error of the real device, even if the clock was tried in between.
    ShowMessage(
        MessageWithDetails(queried ? 1576 : 1491, OutputDeviceName(unit->pu_DeviceId).c_str(), ErrorText(r).c_str())
            .c_str());
    return 0;
}

// Gives each buffer its second buffer and, with a device, a header and a WaveInstance. pu_Buffers
// must exist already. On failure the unit is closed here, so callers need not free anything.
int AllocPlayBuffers(PlayUnit* unit)
{
    const int32_t count = std::min(unit->pu_BufferCount, PLAY_UNIT_MAX_BUFFERS);
    unit->pu_AltBuffers = static_cast<void**>(std::calloc(static_cast<size_t>(count), sizeof(void*)));
    if (!unit->pu_AltBuffers || !unit->pu_Buffers) {
        CloseWaveOutUnit(unit);
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        unit->pu_AltBuffers[i] = std::calloc(static_cast<size_t>(unit->pu_AltBufferBytes) + 1000, 1);
        if (!unit->pu_AltBuffers[i]) {
            CloseWaveOutUnit(unit);
            return 0;
        }
        // A unit without a device has no headers; PreloadPlayUnit makes temporary ones instead.
        if (unit->pu_DeviceId < 0)
            continue;
        auto* header = static_cast<WAVEHDR*>(AllocMem(sizeof(WAVEHDR), kWaveInstanceCategory));
        auto* instance = static_cast<WaveInstance*>(AllocMem(sizeof(WaveInstance), kWaveInstanceCategory));
        // One of the two may have been allocated. Neither is in the unit's slots yet, so closing
        // the unit would not free it.
        if (!header || !instance) {
            if (header)
                FreeMem(header, sizeof(WAVEHDR), kWaveInstanceCategory);
            if (instance)
                FreeMem(instance, sizeof(WaveInstance), kWaveInstanceCategory);
            CloseWaveOutUnit(unit);
            return 0;
        }
        *header = WAVEHDR{};
        *instance = WaveInstance{header, unit->pu_WaveOut,        unit->pu_Buffers[i], unit, false,
                                 0,      static_cast<uint16_t>(i)};
        header->lpData = static_cast<LPSTR>(unit->pu_Buffers[i]);
        header->dwBufferLength = static_cast<DWORD>(unit->pu_BufferBytes);
        // The way back from a returned header: the done handler and SendOneBuffer find the
        // instance, and through it the unit, in dwUser.
        header->dwUser = reinterpret_cast<DWORD_PTR>(instance);
        unit->pu_WaveHeaders[i] = header;
        unit->pu_WaveInstances[i] = instance;
    }
    return 1;
}

// Can be called on a unit that is only partly open or already closed, since each step checks what
// exists. The failure paths depend on that.
void CloseWaveOutUnit(PlayUnit* unit)
{
    if (!unit)
        return;
    if (unit->pu_WaveOut) {
        // The device must give up its buffers before it is closed: waveOutClose fails while any
        // are queued, and freeing them earlier would take memory the device still uses.
        waveOutReset(unit->pu_WaveOut);
        // The reset returned every queued buffer: let the done handler free them.
        PumpDoneMessagesFor(200);
        const MMRESULT r = waveOutClose(unit->pu_WaveOut);
        if (r != MMSYSERR_NOERROR) {
            ShowMessage(MessageWithDetails(1575, ErrorText(r).c_str(), "").c_str());
            // The device did not close, so its handle and the buffers are kept and the state is
            // not set to closed.
            return;
        }
        unit->pu_WaveOut = nullptr;
    }
    if (unit->pu_DS)
        ReleaseDirectSoundUnit(unit);
    FreeUnitBuffers(unit);
    if (SampleBase)
        SampleBase->sb_SharedMixBuffer = nullptr;
    unit->pu_State = PU_STATE_CLOSED;
}

// Sets up a unit for a source other than normal project playback; project may be null. The unit
// takes over the file handles and closes them when it is set up again.
int SetupPreviewUnit(PlayUnit* unit, int32_t device, int32_t channels, int32_t bufferCount, int32_t frames,
                     int32_t sampleRate, int32_t kind, ProjektInfo* project, int32_t bits, const HMMIO* files,
                     int32_t fileCount, int64_t byteCount)
{
    unit->pu_SourceKind = kind;
    unit->pu_EndState = 0;
    if (SampleBase)
        SampleBase->sb_StopPosition = -1;
    unit->pu_Channels = channels;
    unit->pu_SampleRate = sampleRate;
    unit->pu_Bits = bits;
    unit->pu_BytesPerSample = bits / 8;
    unit->pu_Project = project;
    unit->pu_FirstTrack = 0;
    unit->pu_EndTrack = project ? project->pi_SampleInfoCount : 0;
    // Files of an earlier preview are closed before the new handles overwrite them.
    for (HMMIO& file : unit->pu_PreviewFiles) {
        if (file)
            mmioClose(file, 0);
        file = nullptr;
    }
    // At most two files: one with the whole sound, or a left and a right one.
    unit->pu_PreviewFileCount = std::clamp(fileCount, 0, 2);
    for (int32_t i = 0; i < unit->pu_PreviewFileCount; ++i)
        unit->pu_PreviewFiles[i] = files ? files[i] : nullptr;
    unit->pu_PreviewBytesLeft = byteCount;
    unit->pu_DeviceId = device;
    unit->pu_BufferCount = std::min(bufferCount, PLAY_UNIT_MAX_BUFFERS);
    const int32_t n = frames > 0 ? frames : kPreviewFrames;
    if (!AllocatePlayUnitBuffers(unit, n, unit->pu_BufferCount, 2))
        return 0;
    unit->pu_Channels = channels;
    unit->pu_BytesPerSample = bits / 8;
    unit->pu_BufferBytes = unit->pu_AltBufferBytes = n * channels * 2;
    unit->pu_FramesToDo = n;
    // As in OpenPlayUnit, the device comes before the buffers, because each instance stores its
    // handle.
    if (device >= 0 && !unit->pu_DirectSound && !OpenWaveOut(unit))
        return 0;
    if (!AllocPlayBuffers(unit))
        return 0;
    // Without DirectSound the setup is complete at this point and the result is 1.
    return !(device >= 0 && unit->pu_DirectSound) || CreateDirectSoundUnit(unit);
}

// A compressed file's preview: the import layer decodes it from its reader.
void FillFromPreviewReader(PlayUnit* unit, uint8_t* buffer, int32_t bytes)
{
    std::memset(buffer, 0, static_cast<size_t>(bytes));
    if (unit->pu_PreviewBytesLeft <= 0 || !unit->pu_PreviewUserPtr) {
        SetPlayStopState(true);
        return;
    }
    const auto want = static_cast<int32_t>(std::min<int64_t>(bytes, unit->pu_PreviewBytesLeft));
    // A negative result counts as nothing read, and one above the request is cut to it, so the
    // bytes left cannot rise or fall too far.
    const int32_t read = std::clamp(
        GetImportServices().FillPreviewFromReader(unit->pu_SourceKind, unit->pu_PreviewUserPtr, buffer, want), 0, want);
    // A short read means the end of the data; the rest of the buffer keeps the silence written
    // above.
    if (read < want)
        SetPlayStopState(true);
    ShiftByArrangementHeadroom(reinterpret_cast<int16_t*>(buffer), bytes / 2);
    unit->pu_PreviewBytesLeft -= read;
    if (unit->pu_PreviewBytesLeft <= 0) {
        unit->pu_PreviewBytesLeft = 0;
        SetPlayStopState(true);
    }
}

// The stop state is set by the call that finds nothing left, so one silent buffer follows the last
// sound.
void FillLiveTempoBuffer(PlayUnit* unit, uint8_t* buffer, int32_t bytes)
{
    std::memset(buffer, 0, static_cast<size_t>(bytes));
    if (unit->pu_PreviewBytesLeft <= 0 || unit->pu_Channels <= 0) {
        SetPlayStopState(true);
        return;
    }
    const auto bytesNow = static_cast<int32_t>(std::min<int64_t>(bytes, unit->pu_PreviewBytesLeft));
    // Bytes become frames: 32768 bytes in stereo are 8192 frames.
    GetTempoServices().FillLiveTempoBuffer(reinterpret_cast<int16_t*>(buffer), bytesNow / 2 / unit->pu_Channels,
                                           unit->pu_Channels);
    // The full request is counted as used, whatever the tempo service had to deliver.
    unit->pu_PreviewBytesLeft -= bytesNow;
}

// Fills all buffers before anything sounds, so playback begins with a full queue. The unit must be
// open. On success it is in the preloaded state, which StartPlayUnit requires.
int PreloadPlayUnit(PlayUnit* unit, int32_t startPosition)
{
    ProjektInfo* project = unit->pu_Project;
    if (unit->pu_SourceKind == PU_SOURCE_PROJECT) {
        // Effects have to run before the first SendOneBuffer below, because its sound already
        // passes through them.
        GetEffectServices().StartAudioEffectsForPlayback(project, unit, 1);
        GetEditingServices().StartAM(project);
    }
    unit->pu_QueuedBuffers = 0;
    unit->pu_Position = startPosition;
    unit->pu_FramesQueued = 0;
    SetPlayStopState(false);
    unit->pu_WriteOffset = 0;
    unit->pu_CurrentBuffer = 100;
    // A paused device accepts buffers without playing them, until StartPlayUnit restarts it.
    if (unit->pu_WaveOut)
        waveOutPause(unit->pu_WaveOut);
    SetPreloadingFlag(true);
    if (const char* text = FindStringTableText(1586))
        GetRequesterServices().PlaybackProgressOpen(text, unit->pu_BufferCount);
    for (int32_t i = 0; i < unit->pu_BufferCount; ++i) {
        WAVEHDR* header = unit->pu_WaveHeaders[i];
        // Both live only for this pass of the loop. That is enough, because without a wave device
        // SendOneBuffer fills the buffer but does not queue the header.
        WAVEHDR local{};
        WaveInstance instance{&local, nullptr, unit->pu_Buffers[i], unit, false, 0, static_cast<uint16_t>(i)};
        if (!header) {
            // Without a device the unit only renders: a header of its own for the filler.
            local.lpData = static_cast<LPSTR>(unit->pu_Buffers[i]);
            local.dwUser = reinterpret_cast<DWORD_PTR>(&instance);
            header = &local;
        }
        // Fails for an empty play range or a device that refuses the buffer. The progress display
        // and the preloading flag have to be undone here, since the normal end is not reached.
        if (!SendOneBuffer(header)) {
            CloseWaveOutUnit(unit);
            GetRequesterServices().PlaybackProgressClose();
            SetPreloadingFlag(false);
            return 0;
        }
        GetRequesterServices().ProgressStep();
    }
    GetRequesterServices().PlaybackProgressClose();
    SetPreloadingFlag(false);
    unit->pu_State = PU_STATE_PRELOADED;
    if (unit->pu_DS && !PrefillDirectSound(unit))
        return 0;
    return 1;
}

// Only a preloaded unit is started; in any other state the call does nothing and returns 1.
int StartPlayUnit(PlayUnit* unit, bool setPlaying)
{
    if (unit->pu_State != PU_STATE_PRELOADED)
        return 1;
    NotifyPlayStateEvent(unit->pu_Project, PlayStateEvent::Playing);
    unit->pu_Warnings = 0;
    if (setPlaying)
        SetPlayingFlag(true);
    GetMusicServices().StartMidiClock();
    // The play clock is stamped directly before the device is let go, so that both begin at nearly
    // the same moment.
    StampPlayClock(unit->pu_SampleRate);
    unit->pu_State = PU_STATE_PLAYING;
    if (unit->pu_DS) {
        if (!StartDirectSound(unit))
            return 0;
    } else if (unit->pu_WaveOut) {
        waveOutRestart(unit->pu_WaveOut);
    }
    return 1;
}

// Fills one buffer from the unit's source and, for waveOut, queues it. PreloadPlayUnit calls it
// for the first round and OnWaveOutDone for each returned buffer. It returns 0 when the range is
// empty or the device refuses the buffer; reaching the end of the sound is reported through the
// stop state instead.
int SendOneBuffer(WAVEHDR* header)
{
    auto* instance = header ? reinterpret_cast<WaveInstance*>(header->dwUser) : nullptr;
    if (!instance) {
        ShowInternalError("No WaveInstance in SendOneBuffer", "PLAY", __LINE__);
        return 1;
    }
    PlayUnit* unit = instance->wi_Unit;
    if (!unit) {
        ShowInternalError("No PU in SendOneBuffer", "PLAY", __LINE__);
        return 1;
    }
    header->lpData = static_cast<LPSTR>(instance->wi_Data);
    header->dwBufferLength = static_cast<DWORD>(unit->pu_BufferBytes);
    // Headers are used again and again. Only the prepared flag survives, so an old WHDR_DONE does
    // not make a queued buffer look free.
    header->dwFlags &= WHDR_PREPARED;
    header->dwLoops = 0;
    if (unit->pu_Project) {
        // Has to come before the fill, because ProduceBuffer works with the range and position set
        // here.
        if (!UpdateUnitRange(unit)) {
            SetPlayStopState(true);
            return 0;
        }
    } else {
        // A preview without a project has no range to move in, so pending relocation requests are
        // dropped.
        g_RelocationRequest = false;
        unit->pu_Flags &= ~0x200u;
    }
    switch (unit->pu_SourceKind) {
    case PU_SOURCE_PROJECT:
        // A failed fill does not return 0: the buffer is still queued, but the stop state makes it
        // the last one.
        if (ProduceBuffer(unit, true, instance->wi_Index) != 1) {
            SetPlayStopState(true);
        } else {
            // The output recording gets the finished buffer just as the device will, unless bit
            // 0x20000 is set.
            if (!(g_OutputModeWord & 0x20000))
                GetAudioEngineServices().WriteOutputRecording(unit, unit->pu_Buffers[unit->pu_CurrentBuffer],
                                                              unit->pu_BufferBytes);
            unit->pu_FramesProduced += unit->pu_BufferFrames;
        }
        break;
    case PU_SOURCE_PREVIEW_FILES:
        FillFromPreviewFiles(unit, reinterpret_cast<uint8_t*>(header->lpData), unit->pu_BufferBytes);
        break;
    case PU_SOURCE_LIVE_TEMPO:
        FillLiveTempoBuffer(unit, reinterpret_cast<uint8_t*>(header->lpData), unit->pu_BufferBytes);
        break;
    case PU_SOURCE_GATER_PREVIEW:
        (void)GaterPreviewCallback(unit, reinterpret_cast<uint8_t*>(header->lpData), unit->pu_BufferBytes);
        break;
    case PU_SOURCE_COMPRESSED_FILE:
    case PU_SOURCE_STREAM_PLAYER:
    case PU_SOURCE_CD_PREVIEW:
        FillFromPreviewReader(unit, reinterpret_cast<uint8_t*>(header->lpData), unit->pu_BufferBytes);
        break;
    default: break; // the fillers of other sources belong to their subsystems
    }
    // Read after the fill, because the fillers set the stop state when their data ends. The mark
    // travels with the buffer, so playback ends when this buffer has been heard and not when it is
    // queued.
    instance->wi_LastBuffer = GetPlayStopState() || unit->pu_EndState == 2;
    if (unit->pu_WaveOut && !unit->pu_DS) {
        if (waveOutPrepareHeader(unit->pu_WaveOut, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            ShowMessage(FindStringTableText(1494));
            return 0;
        }
        if (waveOutWrite(unit->pu_WaveOut, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            // Undoes the prepare, so that the header can be freed or prepared again.
            waveOutUnprepareHeader(unit->pu_WaveOut, header, sizeof(WAVEHDR));
            ShowMessage(FindStringTableText(1597));
            return 0;
        }
        unit->pu_FramesQueued += unit->pu_BufferBytes / 4;
    }
    ++unit->pu_QueuedBuffers;
    return 1;
}

// Handles a returned buffer in one of three ways: it frees a released one, ends playback after the
// last one or on Escape, or refills the buffer and queues it again. It runs from
// DispatchWaveOutDoneMessages, where waveOut calls are allowed.
void OnWaveOutDone(HWAVEOUT device, WAVEHDR* header)
{
    auto* instance = header ? reinterpret_cast<WaveInstance*>(header->dwUser) : nullptr;
    if (!instance) {
        ShowInternalError("No WaveInstance while WomData", "PLAY", __LINE__);
        return;
    }
    PlayUnit* unit = instance->wi_Unit;
    // The unit has already dropped this pair from its slots, so this is the last place that can
    // free it.
    if (instance->wi_Released) {
        waveOutUnprepareHeader(device, header, sizeof(WAVEHDR));
        FreeMem(header, sizeof(WAVEHDR), kWaveInstanceCategory);
        FreeMem(instance, sizeof(WaveInstance), kWaveInstanceCategory);
        if (unit)
            --unit->pu_QueuedBuffers;
        return;
    }
    waveOutUnprepareHeader(device, header, sizeof(WAVEHDR));
    // When nothing plays, the header stays in its slot and is freed when the unit is closed.
    if (!IsPlaying(nullptr, 0) || !unit)
        return;
    SetEngineBusy(true);
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    waveOutGetPosition(device, &time, sizeof time);
    // A driver may answer in bytes although samples were asked for; four bytes are one 16-bit
    // stereo frame.
    int64_t position = time.wType == TIME_BYTES ? time.u.cb / 4 : time.u.sample;
    if (SampleBase) {
        const int64_t previous = SampleBase->sb_DevicePosition;
        // The device count falls back to 0 after a reset, while the shared position must go on
        // rising. With a previous value of 50000, a report of 100 and 4096 frames to do, it
        // becomes 54096. Values up to 120 count as the beginning and do not re-base the clock.
        if (previous > 120) {
            if (position < previous)
                position = previous + unit->pu_FramesToDo;
            RebasePlayClock(position, unit->pu_SampleRate);
        }
        SampleBase->sb_DevicePosition = position;
    }
    --unit->pu_QueuedBuffers;
    bool stoppedHere = false;
    // The buffer marked by SendOneBuffer has now been heard to its end, so playback can stop
    // without cutting anything off.
    if (instance->wi_LastBuffer) {
        unit->pu_EndState = 3;
        SetPlayStopState(true);
        StopPlayingProject(GetPlayingProject());
        GetMainFrameServices().PostToMainFrame(0x080Eu, reinterpret_cast<uintptr_t>(unit->pu_Project), 0);
        stoppedHere = true;
    }
    if (!stoppedHere && EscapeStopsPlayback(unit->pu_Project)) {
        SetPlayStopState(true);
        unit->pu_PlayPosition = -1;
        StopPlayingProject(GetPlayingProject());
        stoppedHere = true;
    }
    if (GetPlayStopState()) {
        unit->pu_PlayPosition = -1;
        if (unit->pu_Project)
            UpdatePlayDisplay(unit);
        // If playback was stopped in this call, the returned pair is freed at once. Its slot must
        // be emptied too, or FreeWaveSlot would free it a second time.
        if (stoppedHere) {
            FreeMem(header, sizeof(WAVEHDR), kWaveInstanceCategory);
            FreeMem(instance, sizeof(WaveInstance), kWaveInstanceCategory);
            for (int i = 0; i < PLAY_UNIT_MAX_BUFFERS; ++i)
                if (unit->pu_WaveHeaders[i] == header) {
                    unit->pu_WaveHeaders[i] = nullptr;
                    unit->pu_WaveInstances[i] = nullptr;
                }
        }
    } else {
        // A jump should be heard at once, so the buffers still queued are thrown out. They come
        // back as further done reports and are refilled from the new position. While MIDI is
        // active they play to their end.
        if ((g_RelocationRequest || (unit->pu_Flags & 0x200u)) && !GetMusicServices().MidiActive())
            waveOutReset(device);
        SendOneBuffer(header);
        // Starts at 1 for the buffer just handled, whose done flag SendOneBuffer has cleared. The
        // loop adds buffers that are finished but still wait for their report to be handled.
        int32_t free = 1;
        for (int i = 0; i < unit->pu_BufferCount; ++i)
            if (unit->pu_WaveHeaders[i] && (unit->pu_WaveHeaders[i]->dwFlags & WHDR_DONE))
                ++free;
        SetFreeBufferCount(free);
    }
    SetEngineBusy(false);
    if (GetPlayStopState())
        AfterStopNotification(unit->pu_Project);
}

// Stops the sound but keeps the device and buffers, which CloseWaveOutUnit or CloseIdlePlayUnits
// release later.
void StopPlayUnit(PlayUnit* unit)
{
    if (IsPlaying(nullptr, PLAYING_OR_PRELOADING) || unit->pu_State == PU_STATE_PLAYING) {
        ClearPlayTimeline();
        if (unit->pu_Project && unit->pu_Project->pi_Kind == PROJEKT_KIND_VIP && !IsProjectValid(unit->pu_Project))
            unit->pu_Project = nullptr;
        if (unit->pu_DS)
            StopDirectSound(unit);
        SetPlayStopState(true);
        unit->pu_PlayPosition = -1;
        // Has to be done before waveOutReset below: the reset returns the headers, and the done
        // handler frees only those already marked as released.
        for (int i = 0; i < PLAY_UNIT_MAX_BUFFERS; ++i) {
            if (unit->pu_WaveInstances[i] && unit->pu_WaveHeaders[i] &&
                (unit->pu_WaveHeaders[i]->dwFlags & WHDR_INQUEUE)) {
                // The device gives the buffer back through the done handler, which frees it.
                unit->pu_WaveInstances[i]->wi_Released = 1;
                unit->pu_WaveInstances[i] = nullptr;
                unit->pu_WaveHeaders[i] = nullptr;
            }
        }
        GetMusicServices().MidiStop();
        if (unit->pu_WaveOut)
            waveOutReset(unit->pu_WaveOut);
        EnterEngineEffectLock();
        if (unit->pu_SourceKind == PU_SOURCE_PROJECT) {
            GetEffectServices().StopAudioEffectsForPlayback(unit->pu_Project, 0);
            GetEditingServices().StopAM(unit->pu_Project);
        }
        LeaveEngineEffectLock();
        UpdatePlayDisplay(unit);
        // Playing the current object, mode 0x80, holds for one playback; the next one uses the
        // remaining mode bits.
        if (unit->pu_Project)
            unit->pu_Project->pi_PlayMode &= ~0x80;
        unit->pu_State = PU_STATE_STOPPED;
        GetPictureServices().FrameCachePlaybackStopped(unit->pu_Project);
    }
    // From here on the code also runs for a unit that was not playing, so a reader opened for a
    // preview that did not start is still closed.
    GetAudioEngineServices().FinishOutputRecording();
    if (unit->pu_SourceKind == PU_SOURCE_COMPRESSED_FILE && unit->pu_PreviewUserPtr)
        GetImportServices().CloseOggFile(unit->pu_PreviewUserPtr);
    // Cleared so that a second stop does not close the same reader again.
    unit->pu_PreviewUserPtr = nullptr;
}

void CloseAllPlayUnits()
{
    for (PlayUnit& unit : PlayUnits)
        CloseWaveOutUnit(&unit);
}

// A stopped unit with buffers still queued is passed over, because the done handler will use the
// unit once more when they come back. A later call closes it.
void CloseIdlePlayUnits()
{
    if (IsPlaying(nullptr, 0))
        return;
    for (PlayUnit& unit : PlayUnits)
        if (unit.pu_State == PU_STATE_STOPPED && unit.pu_QueuedBuffers <= 0)
            CloseWaveOutUnit(&unit);
}

// Every project plays on the main unit; null gives null.
PlayUnit* GetPlayUnitFor(ProjektInfo* project) { return project ? &PlayUnits[0] : nullptr; }

float* GetTrackBuffer(PlayUnit* unit, int index) { return unit && index == 0 ? unit->pu_TrackBuffers[0] : nullptr; }

// Must be called regularly on the driving thread, or finished buffers are not refilled and the
// sound runs dry. The reports are taken out in one go before any is handled, since handling one
// can cause new ones. Returns how many were handled, which PumpDoneMessagesFor uses to see when it
// is done.
int DispatchWaveOutDoneMessages(uint32_t waitMs)
{
    const auto taken = g_done.TakeAll(waitMs);
    for (auto& [device, header] : taken)
        OnWaveOutDone(device, header);
    // Each report re-based the play clock: the cursor catches up with what is heard.
    if (!taken.empty() && IsPlaying(nullptr, 0))
        ProcessPlayTimeline(&PlayUnits[0], true, false);
    return static_cast<int>(taken.size());
}
