/*
 * Keeps a ring buffer on the sound device filled while PlayUnits[0] plays. A unit is created,
 * prefilled and started in that order; from then on a timer thread calls DirectSoundFillTick,
 * which advances the played-sample clock from the play cursor and writes at most a quarter of the
 * ring. FillDirectSoundChunk gets the sound from the unit's source kind. When the source ends,
 * sb_StopPosition notes how many frames were written, and the stop follows once the clock has
 * passed it. The tick and the release of a unit share the engine effect lock.
 */
#include "audio/DirectSoundOutput.h"

#include "audio/GaterPreview.h"

#include "audio/Playback.h"
#include "audio/PlayUnitBuffers.h"
#include "audio/PlayUnits.h"
#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/StringTable.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/VideoServices.h"
#include "platform/win32/ProgramThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kMaxDevices = 127;
constexpr uint32_t kFillPeriodMs = 2;
constexpr uint32_t kWmCommand = 0x0111;

std::vector<DirectSoundDevice> g_devices;
bool g_loaded = false;

// The fill timer: a thread ticking every 2 ms, or nothing with manual ticks.
struct FillTimer {
    std::thread thread;
    std::atomic<bool> running{false};
    // Read only when the timer is started, so a change during playback has no effect until the
    // next start.
    bool manual = false;
};
FillTimer g_timer;

// Engine-wide state of the tick.
std::atomic<bool> g_tickGuard{false};
// Makes the first due tick after a start pass without writing, as the ring has just been
// prefilled.
bool g_firstTick = true;
DWORD g_lastFill = 0;

int FrameBytes(const PlayUnit* unit) { return unit->pu_Channels * unit->pu_BytesPerSample; }

// Multiplies in 64 bits before dividing: 11025 frames at 44100 give 250 ms. A rate of 0 or less
// gives 0.
uint32_t FramesToMs(int64_t frames, int32_t rate) { return rate > 0 ? static_cast<uint32_t>(frames * 1000 / rate) : 0; }

void StopFillTimer()
{
    g_timer.running = false;
    if (!g_timer.thread.joinable())
        return;
    // A thread cannot join itself, and StopDirectSound also runs from inside the tick. The
    // detached thread leaves its loop because running is already false. Any other caller waits for
    // a tick in progress, so it must not hold the engine effect lock that the tick takes.
    if (g_timer.thread.get_id() == std::this_thread::get_id())
        g_timer.thread.detach(); // the tick stops its own timer
    else
        g_timer.thread.join();
}

void StartFillTimer()
{
    // The old thread has to be gone first: assigning to a std::thread that is still joinable
    // terminates the program.
    StopFillTimer();
    if (g_timer.manual)
        return;
    g_timer.running = true;
    g_timer.thread = StartProgramThread([] {
        while (g_timer.running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kFillPeriodMs));
            // Tested again because the stop may have come during the sleep.
            if (g_timer.running)
                DirectSoundFillTick();
        }
    });
}

} // namespace

int LoadDirectSound()
{
    // Nothing is loaded here; the flag only lets EnumerateDirectSoundDevices work.
    g_loaded = true;
    return 1;
}

void FreeDirectSound()
{
    StopFillTimer();
    g_loaded = false;
    g_devices.clear();
}

// Rebuilds the list from scratch and cuts names that do not fit the record. Pointers handed out by
// GetDirectSoundDevice before this call are no longer valid.
int EnumerateDirectSoundDevices()
{
    if (!g_loaded)
        return 0;
    g_devices.clear();
    const std::vector<std::string> names = GetAudioOutputDeviceNames();
    for (size_t i = 0; i < std::min<size_t>(names.size(), kMaxDevices); ++i) {
        DirectSoundDevice d{};
        std::snprintf(d.name, sizeof d.name, "%s", names[i].c_str());
        g_devices.push_back(d);
    }
    return 1;
}

int GetDirectSoundDeviceCount() { return static_cast<int>(g_devices.size()); }

const DirectSoundDevice* GetDirectSoundDevice(int index)
{
    return index >= 0 && index < GetDirectSoundDeviceCount() ? &g_devices[static_cast<size_t>(index)] : nullptr;
}

void SwitchToDirectSoundOutput()
{
    // Refused during playback or preloading, because the running unit was set up for the other
    // output.
    if (IsPlaying(nullptr, PLAYING_OR_PRELOADING) || !EnumerateDirectSoundDevices() || !SampleBase)
        return;
    // One buffer is enough here: the ring does the queueing, and the fill code uses only
    // pu_Buffers[0].
    SampleBase->sb_PlayBufferNumber = 1;
    PlayUnits[0].pu_DirectSound = true;
}

void SwitchToWaveOutOutput()
{
    if (IsPlaying(nullptr, PLAYING_OR_PRELOADING) || !SampleBase)
        return;
    SampleBase->sb_PlayBufferNumber = 4;
    PlayUnits[0].pu_DirectSound = false;
}

int CreateDirectSoundUnit(PlayUnit* unit)
{
    unit->pu_DirectSound = true;
    // A unit left from an earlier start is dropped first, so this can be called repeatedly without
    // leaking.
    delete unit->pu_DS;
    unit->pu_DS = new DirectSoundUnit;
    unit->pu_DS->bufferSize = static_cast<DWORD>(unit->pu_BufferBytes);
    // A negative device id falls back to device 0.
    unit->pu_DS->device = std::max(0, unit->pu_DeviceId);
    EnterEngineEffectLock();
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(unit->pu_Channels);
    format.nSamplesPerSec = static_cast<DWORD>(unit->pu_SampleRate);
    format.wBitsPerSample = static_cast<WORD>(unit->pu_BytesPerSample * 8);
    // Two channels of 2 bytes give 4 bytes per frame, and at 44100 Hz 176400 bytes per second.
    format.nBlockAlign = static_cast<WORD>(FrameBytes(unit));
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    unit->pu_DS->ring = CRingBufferOutput::Create(static_cast<UINT>(unit->pu_DS->device), format,
                                                  unit->pu_DS->bufferSize);
    LeaveEngineEffectLock();
    // On failure pu_DS stays allocated with an empty ring, so the clock, the fill and the stop
    // test for the ring as well. ReleaseDirectSoundUnit frees it.
    if (!unit->pu_DS->ring) {
        ReportDirectSoundError(0x8878000A); // the device is in use
        return 0;
    }
    return 1;
}

// Expects a created ring and a block already produced in pu_Buffers[0].
int PrefillDirectSound(PlayUnit* unit)
{
    DirectSoundUnit* ds = unit->pu_DS;
    if (SampleBase)
        SampleBase->sb_MeasuredSamples = 0;
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    if (ds->ring->Lock(0, ds->bufferSize, &first, &firstBytes, &second, &secondBytes)) {
        const auto n = std::min<DWORD>(static_cast<DWORD>(unit->pu_BufferBytes), firstBytes);
        std::memcpy(first, unit->pu_Buffers[0], n);
    }
    // The ring is as long as the block, so after a full prefill the next write starts at 0 again.
    // The block counts as written: 65536 bytes of 4-byte frames are 16384 frames.
    ds->lastWritePosition = 0;
    ds->framesWritten = unit->pu_BufferBytes / FrameBytes(unit);
    return 1;
}

int StartDirectSound(PlayUnit* unit)
{
    unit->pu_DS->ring->Play();
    unit->pu_DS->lastPlayCursor = 0;
    g_lastFill = PlaybackTime();
    g_firstTick = true;
    // Started last, because the tick reads the cursor and the two tick variables set above.
    StartFillTimer();
    return 1;
}

int StopDirectSound(PlayUnit* unit)
{
    // The timer ends before the ring is stopped and freed, so no later tick can touch them. A unit
    // that was never fully created is accepted too.
    StopFillTimer();
    if (unit->pu_DS && unit->pu_DS->ring)
        unit->pu_DS->ring->Stop();
    for (HMMIO& file : unit->pu_PreviewFiles)
        if (file) {
            mmioClose(file, 0);
            file = nullptr;
        }
    ReleaseDirectSoundUnit(unit);
    return 1;
}

void ReleaseDirectSoundUnit(PlayUnit* unit)
{
    // DirectSoundFillTick already holds this lock when it comes here through StopDirectSound, so
    // the lock must let the same thread enter again.
    EnterEngineEffectLock();
    delete unit->pu_DS;
    unit->pu_DS = nullptr;
    LeaveEngineEffectLock();
}

void UpdateDirectSoundClock(PlayUnit* unit)
{
    DirectSoundUnit* ds = unit->pu_DS;
    if (!ds || !ds->ring || !SampleBase) {
        TracePrintf("NOT if(PU->pu_pDSBSecondary && PU->pu_pDSBSecondary->GetStatus(&dwStatus) == DS_OK)\n");
        return;
    }
    if (!ds->ring->IsPlaying()) {
        TracePrintf("NOT if(dwStatus & DSBSTATUS_PLAYING )\n");
        return;
    }
    const DWORD cursor = ds->ring->GetPlayCursor();
    // A cursor below the last one has wrapped: with a ring of 65536, last 60000 and now 4000, 9536
    // bytes were played, or 2384 frames of 4 bytes. A full turn between two calls would go
    // unnoticed, so the clock must be updated more often than that.
    const DWORD played = cursor >= ds->lastPlayCursor ? cursor - ds->lastPlayCursor
                                                      : ds->bufferSize - ds->lastPlayCursor + cursor;
    ds->lastPlayCursor = cursor;
    SampleBase->sb_MeasuredSamples += played / FrameBytes(unit);
    RebasePlayClock(SampleBase->sb_MeasuredSamples, unit->pu_SampleRate);
    SampleBase->sb_DevicePosition = SampleBase->sb_MeasuredSamples;
}

// Produces the chunk in pu_Buffers[0] and then copies it into the locked ring. The sources take
// their length from the unit, so its buffer size is set to the chunk for the time of the call.
void FillDirectSoundChunk(void* target, PlayUnit* unit, int32_t bytes)
{
    const int32_t savedBytes = unit->pu_BufferBytes;
    unit->pu_BufferFrames = bytes / FrameBytes(unit);
    unit->pu_BufferBytes = bytes;
    if (unit->pu_SourceKind == PU_SOURCE_PREVIEW_FILES) {
        FillFromPreviewFiles(unit, static_cast<uint8_t*>(unit->pu_Buffers[0]), bytes);
    } else if (unit->pu_SourceKind == PU_SOURCE_LIVE_TEMPO) {
        FillLiveTempoBuffer(unit, static_cast<uint8_t*>(unit->pu_Buffers[0]), bytes);
    } else if (unit->pu_SourceKind == PU_SOURCE_GATER_PREVIEW) {
        (void)GaterPreviewCallback(unit, static_cast<uint8_t*>(unit->pu_Buffers[0]), bytes);
    } else if (unit->pu_SourceKind == PU_SOURCE_COMPRESSED_FILE || unit->pu_SourceKind == PU_SOURCE_STREAM_PLAYER ||
               unit->pu_SourceKind == PU_SOURCE_CD_PREVIEW) {
        FillFromPreviewReader(unit, static_cast<uint8_t*>(unit->pu_Buffers[0]), bytes);
    } else if (unit->pu_SourceKind == PU_SOURCE_PROJECT) {
        if (unit->pu_EndState == 1) {
            // Moving on from 1 makes sure the main frame is told of the project's end only once.
            unit->pu_EndState = 2;
            SetPlayStopState(true);
            GetMainFrameServices().PostToMainFrame(0x080Eu, reinterpret_cast<uintptr_t>(unit->pu_Project), 0);
        }
        if (GetPlayStopState()) {
            // The ring keeps playing until the stop position is reached, so it is fed silence.
            std::memset(unit->pu_Buffers[0], 0, static_cast<size_t>(bytes));
        } else if (!UpdateUnitRange(unit) || ProduceBuffer(unit, true, 0) != 1) {
            SetPlayStopState(true);
        }
        // As on the wave-out road: under the 16-bit output option the
        // recording's header says 16 bits, which these buffers need not be.
        if (!(g_OutputModeWord & 0x20000))
            GetAudioEngineServices().WriteOutputRecording(unit, unit->pu_Buffers[0], bytes);
    }
    std::memcpy(target, unit->pu_Buffers[0], static_cast<size_t>(bytes));
    // WriteDirectSoundBuffer derives its quarter from this field; the chunk size left here would
    // shrink the next write.
    unit->pu_BufferBytes = savedBytes;
    // The stop position counts frames from the start, prefill included, so it can be compared with
    // sb_MeasuredSamples. It is set only while negative, or each silent chunk would push the stop
    // further away.
    const int64_t frames = bytes / FrameBytes(unit);
    // The stop takes effect once the sound written so far has been heard.
    if (GetPlayStopState() && SampleBase && SampleBase->sb_StopPosition < 0)
        SampleBase->sb_StopPosition = static_cast<int32_t>(unit->pu_DS->framesWritten + frames);
    unit->pu_DS->framesWritten += frames;
}

// Returns whether the writer kept up, which is also true when there is nothing to play. After
// false the tick leaves g_lastFill alone, so the next tick tries again without waiting.
bool WriteDirectSoundBuffer(PlayUnit* unit)
{
    DirectSoundUnit* ds = unit->pu_DS;
    if (unit->pu_State != PU_STATE_PLAYING || !ds || !ds->ring || !ds->ring->IsPlaying())
        return true;
    const auto cursor = static_cast<int64_t>(ds->ring->GetPlayCursor());
    const auto size = static_cast<int64_t>(ds->bufferSize);
    if (ds->lastWritePosition < 0 || ds->lastWritePosition > size) {
        TracePrintf("PlayUnit->pu_LastWritePosition%ld\n", static_cast<long>(ds->lastWritePosition));
        ds->lastWritePosition = 0;
    }
    // Free space runs from the last write up to the play cursor, across the ring's end if need be.
    // With size 65536, write position 49152 and cursor 8192 it is 24576: more than a quarter
    // (16384), so one is written, and below half, so the writer kept up.
    int64_t free = cursor - ds->lastWritePosition;
    if (cursor < ds->lastWritePosition)
        free += size;
    const bool keptUp = (free & ~3) <= unit->pu_BufferBytes / 2;
    const int32_t quarter = unit->pu_BufferBytes / 4;
    if ((free & ~3) >= quarter && quarter > 0) {
        void* first = nullptr;
        void* second = nullptr;
        DWORD firstBytes = 0, secondBytes = 0;
        if (ds->ring->Lock(static_cast<DWORD>(ds->lastWritePosition), static_cast<DWORD>(quarter), &first, &firstBytes,
                           &second, &secondBytes)) {
            if (unit->pu_Channels > 2 && firstBytes % 12)
                TracePrintf("surround len mismatch:  %d+%d  (Mod 12: %d+%d) \n", static_cast<int>(firstBytes),
                            static_cast<int>(secondBytes), static_cast<int>(firstBytes % 12),
                            static_cast<int>(secondBytes % 12));
            // A lock that crosses the end of the ring comes back in two pieces, which are filled
            // one after the other in playing order.
            FillDirectSoundChunk(first, unit, static_cast<int32_t>(firstBytes));
            if (second && secondBytes)
                FillDirectSoundChunk(second, unit, static_cast<int32_t>(secondBytes));
        }
        ds->lastWritePosition = (ds->lastWritePosition + quarter) % size;
    }
    if (SampleBase && SampleBase->sb_StopPosition >= 0 &&
        SampleBase->sb_MeasuredSamples > SampleBase->sb_StopPosition) {
        // Resetting the position keeps the command from being posted again here. It also ends the
        // pending state, so the calling tick can shut the output down if the play-stop state is
        // still set.
        GetMainFrameServices().PostToMainFrame(kWmCommand, DS_STOP_COMMAND, 0);
        SampleBase->sb_StopPosition = -1;
    }
    return keptUp;
}

namespace {

// A stop the production asked for waits until the written sound was heard.
bool StopIsPending() { return SampleBase && SampleBase->sb_StopPosition >= 0; }

} // namespace

void DirectSoundFillTick()
{
    // A stop with no sound left to wait for needs no more ticks. While one is pending, the ticks
    // go on so that the clock can reach the stop position.
    if (GetPlayStopState() && !StopIsPending())
        return;
    EnterEngineEffectLock();
    PlayUnit* unit = &PlayUnits[0];
    if (!SampleBase || !(SampleBase->sb_Flags2 & DS_OUTPUT_FLAG) || !IsPlaying(nullptr, 0) || !unit->pu_DS) {
        LeaveEngineEffectLock();
        return;
    }
    bool frozen = false;
    // If a tick is entered while another is still at work, it skips the clock and the fill.
    if (!g_tickGuard.exchange(true)) {
        UpdateDirectSoundClock(unit);
        const DWORD clockDone = PlaybackTime();
        // The playing time of a quarter ring: 65536 bytes of 4-byte frames at 44100 Hz make 4096
        // frames, or 92 ms. Ticks come far more often, but nothing is written until this much time
        // has passed since the last fill.
        const uint32_t expected = FramesToMs(static_cast<int64_t>(unit->pu_DS->bufferSize) / FrameBytes(unit) / 4,
                                             unit->pu_SampleRate);
        if (clockDone - g_lastFill > expected) {
            if (!g_firstTick && WriteDirectSoundBuffer(unit))
                g_lastFill = PlaybackTime();
            g_firstTick = false;
        }
        const DWORD spent = PlaybackTime() - clockDone;
        // Frozen means that the fill took over 40 quarter times and also over two seconds. For 92
        // ms the limit is 3680 ms; for short rings the two seconds keep a brief delay from
        // counting.
        frozen = spent > 40 * expected && spent > 2000;
        g_tickGuard = false;
    }
    const bool escape = EscapeStopsPlayback(unit->pu_Project);
    if (frozen || escape || (GetPlayStopState() && !StopIsPending())) {
        SetPlayStopState(true);
        unit->pu_Warnings = frozen ? 0x12 : 2;
        // Frees pu_DS, so nothing after this may use it. On the timer thread it also ends the
        // timer.
        StopDirectSound(unit);
        GetMainFrameServices().PostToMainFrame(kWmCommand, DS_STOP_COMMAND, 0);
        GetVideoServices().DrawVideoAtPlayCursor(unit->pu_Project);
    }
    LeaveEngineEffectLock();
}

void SetDirectSoundManualTicks(bool manual) { g_timer.manual = manual; }

void ReportDirectSoundError(uint32_t result)
{
    const char* text;
    switch (result) {
    case 0x80004002: text = "DirectSound Error:\nNo interface"; break;
    case 0x80004005: text = "DirectSound Error:\nGeneric error"; break;
    case 0x80040110: text = "DirectSound Error:\nNo aggregation"; break;
    case 0x8007000E: text = "DirectSound Error:\nOut of memory"; break;
    case 0x80070057: text = "DirectSound Error:\nInvalid parameter"; break;
    case 0x8878000A: text = FindStringTableText(1783); break;
    case 0x8878001E: text = "DirectSound Error:\nControl not available"; break;
    case 0x88780032: text = "DirectSound Error:\nInvalid call"; break;
    case 0x88780046: text = "DirectSound Error:\nNo priority level"; break;
    case 0x88780078: text = "DirectSound Error:\nNo driver"; break;
    case 0x88780096: text = "DirectSound Error:\nBuffer lost"; break;
    // Any code not listed is reported as a failed creation.
    default: text = "DirectSound Error:\nDirectSound Create failed"; break;
    }
    // The string table lookup may yield no text, and then an empty message is shown.
    ShowMessage(text ? text : "");
}
