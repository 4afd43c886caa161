/*
 * Records from the system's wave-input devices into one sample, or into two when a stereo input is
 * split, and feeds the level and time displays. A unit goes through OpenRecordUnit,
 * PreloadRecordUnit, StartAIU, StopRecordUnit and CloseRecordUnit in that order. The device
 * callback only queues finished buffers; DispatchRecordBuffers hands them to OnWimData, which has
 * record buffers stored through RecordBufferData and monitor buffers measured, and then gives them
 * back to the device. The recording state, the options and the resample ratio are globals shared
 * by the units, so opening or closing one unit also changes what the others see.
 */
#include "audio/RecordUnit.h"

#include "audio/DeviceReports.h"
#include "audio/MixHooks.h"
#include "audio/MixKernels.h"
#include "audio/SamplePages.h"
#include "audio/VPointer.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "core/Messages.h"
#include "core/ProgramOptions.h"
#include "audio/ShellServices.h"
#include "listeners/MixerServices.h"
#include "listeners/ModelServices.h"
#include "platform/user/MessageQueue.h"
#include "platform/win32/Sync.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr const char* RECORD_SOURCE = "RecordTev";
constexpr int kSoundCategory = 13;
constexpr int kHeaderCategory = 14;
// Spare bytes added to each sound block; they take up rounding and the few frames carried between
// resampled buffers. FreeUnitMemory has to add the same amount.
constexpr int32_t kSlack = 1000;
// One overview entry covers this many frames: 256 bytes of 16-bit mono or 512 of stereo, the
// divisors the writers below use.
constexpr int32_t kPeakBlock = 128;
constexpr int32_t kCloseTimeoutMs = 2000;

RecordUnit g_units[RECORD_UNIT_COUNT];
RecordWindowLink* g_window = nullptr;
RecordingState g_recordingState;
double g_resampleRatio = 1.0;
double g_rateFactor = 1.0;
double g_speedFactor = 1.0;
uint32_t g_optionsSet = 0;
uint32_t g_optionsCleared = 0;

// Defined after g_units, because objects of one source file are constructed in the order of their
// definitions and this one writes into the array.
struct UnitsInit {
    UnitsInit()
    {
        for (RecordUnit& u : g_units) {
            u = RecordUnit{};
            u.sizeLimit = RECORD_SIZE_LIMIT;
        }
    }
} g_unitsInit;

DeviceReports<HWAVEIN> g_data;
// The thread that opened the device handles its buffers: a thread message
// wakes it for them.
std::atomic<DWORD> g_recordingThread{0};

// Runs on a thread of the system's, where calling wave functions can deadlock, so it just notes
// the buffer and wakes the recording thread. Notices of opening and closing are ignored.
void CALLBACK_WaveInData(HWAVEIN device, UINT message, DWORD_PTR, DWORD_PTR header, DWORD_PTR)
{
    if (message != WIM_DATA)
        return;
    // The push comes before the message, so the woken thread finds the buffer already queued.
    g_data.Push(device, reinterpret_cast<WAVEHDR*>(header));
    if (const DWORD thread = g_recordingThread.load())
        PostThreadMessage(thread, WIM_DATA, 0, 0);
}

std::string InputDeviceName(int32_t device)
{
    WAVEINCAPS caps{};
    if (waveInGetDevCaps(static_cast<UINT>(device), &caps, sizeof caps) == MMSYSERR_NOERROR)
        return caps.szPname;
    return {};
}

// The text loaded for the id must take two strings, the device name and the reason, in that order.
void ShowDeviceError(UINT id, int32_t device, MMRESULT error)
{
    char reason[256] = {};
    waveInGetErrorText(error, reason, sizeof reason);
    char text[1024];
    std::snprintf(text, sizeof text, LoadResStringDefault(id, "%s\n%s"), InputDeviceName(device).c_str(), reason);
    ShowMessage(text);
}

template <class T>
T* Alloc(int64_t bytes, int category)
{
    return static_cast<T*>(AllocMem(static_cast<LONG>(bytes), category));
}

template <class T>
void Free(T*& block, int64_t bytes, int category)
{
    if (block)
        FreeMem(block, static_cast<LONG>(bytes), category);
    block = nullptr;
}

// Sizes are worked out again from the unit's length fields, so those must not change between
// allocation and this call. Free skips null blocks and nulls what it frees, so this also serves an
// opening that got only part of its memory.
void FreeUnitMemory(RecordUnit* u)
{
    const int64_t buffer = u->bufferLength + kSlack;
    for (int i = 0; i < RECORD_MAX_BUFFERS; ++i) {
        if (u->deviceId != -1) {
            Free(u->headers[i], sizeof(WAVEHDR), kHeaderCategory);
            Free(u->instances[i], sizeof(RecordWaveInstance), kHeaderCategory);
        }
        Free(u->data[i], buffer, kSoundCategory);
    }
    const bool split = u->targetCount > 1;
    const int64_t half = u->halfLength * 2 + kSlack;
    Free(u->splitLeft, half, kSoundCategory);
    Free(u->splitRight, half, kSoundCategory);
    Free(u->peaksLeft, u->peakCount * 2 + kSlack, kSoundCategory);
    Free(u->peaksRight, u->peakCount * 2 + kSlack, kSoundCategory);
    const int64_t resample = u->halfLength * (split ? 4 : 2) + kSlack;
    Free(u->resampleOut, resample, kSoundCategory);
    Free(u->resampleIn, resample, kSoundCategory);
    Free(u->convertA, u->convertLength + kSlack, kSoundCategory);
    Free(u->convertB, u->convertLength + kSlack, kSoundCategory);
}

// Resampling may double the data, so the resample blocks hold twice a buffer. With 16384-byte
// buffers that is 32768 bytes plus the slack. For a split, halfLength is then 8192: each side has
// 16384 bytes and 64 peak entries, enough for 8192 values at one entry per 128. On false the
// caller frees what was allocated.
bool AllocateWorkBuffers(RecordUnit* u)
{
    u->convertLength = u->bufferLength * 4;
    if (u->targetCount <= 1) {
        u->peakCount = u->bufferLength * 2 / kPeakBlock;
        u->peaksLeft = Alloc<int16_t>(u->peakCount * 2 + kSlack, kSoundCategory);
        u->halfLength = u->bufferLength;
        u->resampleOut = Alloc<int16_t>(u->halfLength * 2 + kSlack, kSoundCategory);
        u->resampleIn = Alloc<int16_t>(u->halfLength * 2 + kSlack, kSoundCategory);
        u->convertA = Alloc<void>(u->convertLength + kSlack, kSoundCategory);
        return u->peaksLeft && u->resampleOut && u->resampleIn && u->convertA;
    }
    u->halfLength = u->bufferLength / 2;
    u->splitLeft = Alloc<int16_t>(u->halfLength * 2 + kSlack, kSoundCategory);
    u->splitRight = Alloc<int16_t>(u->halfLength * 2 + kSlack, kSoundCategory);
    u->peakCount = u->halfLength / kPeakBlock;
    u->peaksLeft = Alloc<int16_t>(u->peakCount * 2 + kSlack, kSoundCategory);
    u->peaksRight = Alloc<int16_t>(u->peakCount * 2 + kSlack, kSoundCategory);
    u->resampleOut = Alloc<int16_t>(u->halfLength * 4 + kSlack, kSoundCategory);
    u->resampleIn = Alloc<int16_t>(u->halfLength * 4 + kSlack, kSoundCategory);
    u->convertA = Alloc<void>(u->convertLength + kSlack, kSoundCategory);
    u->convertB = Alloc<void>(u->convertLength + kSlack, kSoundCategory);
    return u->splitLeft && u->splitRight && u->peaksLeft && u->peaksRight && u->resampleOut && u->resampleIn &&
           u->convertA && u->convertB;
}

void SetMixerMeters(ProjektInfo* arrangement, bool on, int32_t frames)
{
    if (arrangement && arrangement->pi_Kind == PROJEKT_KIND_VIP)
        GetMixerServices().SetMixerConsoleMeters(arrangement, on, frames);
}

// Stops the recording from inside the engine: through the record window
// when one exists, else on the unit alone.
void StopFromEngine(RecordUnit* unit)
{
    if (g_window)
        g_window->StopRecording();
    else {
        g_recordingState.recording = false;
        StopRecordUnit(unit);
    }
}

// Gives a buffer to the device, for the first time or again after processing. The header must be
// unprepared at this point, which OnWimData sees to for returned buffers. Returns 0, after a
// message, when the device refuses it.
int AddRecordBuffer(WAVEHDR* header, int32_t length, int32_t kind)
{
    auto* instance = reinterpret_cast<RecordWaveInstance*>(header->dwUser);
    instance->header = header;
    instance->kind = kind;
    header->lpData = instance->data;
    header->dwBufferLength = static_cast<DWORD>(length);
    // Clears WHDR_DONE from the last round, which ProcessRecordBuffer counts to find overruns.
    header->dwFlags = 0;
    header->dwLoops = 0;
    MMRESULT error = waveInPrepareHeader(instance->device, header, sizeof(WAVEHDR));
    if (error != MMSYSERR_NOERROR) {
        if (instance->unit) {
            char text[160];
            std::snprintf(text, sizeof text, "Cannot DLLwaveInPrepareHeader Error #: %ld DeviceNumber #%ld \n",
                          static_cast<long>(error), static_cast<long>(instance->unit->deviceId));
            ShowMessage(text);
        }
        ShowMessage(LoadResString(1494));
        return 0;
    }
    error = waveInAddBuffer(instance->device, header, sizeof(WAVEHDR));
    if (error != MMSYSERR_NOERROR) {
        // The device did not take the buffer, so no report will come that could unprepare the
        // header later.
        waveInUnprepareHeader(instance->device, header, sizeof(WAVEHDR));
        ShowMessage(LoadResString(1596));
        return 0;
    }
    // Counts the buffers the device holds; CloseRecordUnit waits for the counts to fall to zero.
    if (instance->unit)
        ++instance->unit->outstanding;
    return 1;
}

// -32768 has no positive 16-bit counterpart, so it counts as 32767 and the peak fits an int16_t
// entry.
int32_t Peak(int16_t v) { return v == -32768 ? 32767 : std::abs(static_cast<int32_t>(v)); }

// Appends the first `bytes` of the peak entries to a target's overview:
// at the end of its file without playback, through its pages with it.
bool StoreOverview(SampleInfo* overview, HMMIO file, int16_t* peaks, int32_t bytes, int64_t* position, bool playing,
                   bool failShort)
{
    if (bytes <= 0)
        return true;
    if (playing) {
        // Only this paged route uses the position, and it moves on even without an overview
        // sample; the file route below leaves it alone.
        if (overview && !WritePosition(overview, peaks, bytes, *position, false))
            return false;
        *position += bytes;
        return true;
    }
    if (!file)
        return true;
    const char* name = overview && overview->si_Extension ? overview->si_Extension->fsi_Name : "";
    const LONG put = WriteToFile(file, peaks, bytes, name, !failShort);
    return !failShort || put == bytes;
}

// Stores `count` bytes of one target: into its file or its memory pages.
bool StoreTarget(RecordUnit* u, int side, const void* data, int32_t count, bool playing)
{
    SampleInfo* sample = u->targetSample[side];
    // The byte count doubles as the write offset, so a disk write that fails leaves it where it
    // was.
    int64_t& bytes = side == 0 ? u->bytesLeft : u->bytesRight;
    if (u->flags & RECORD_MODE_DISK) {
        if (playing) {
            if (!WritePosition(sample, const_cast<void*>(data), count, bytes, false))
                return false;
        } else if (WriteSampleData(sample, data, bytes, count, true) != count) {
            return false;
        }
    } else if (u->flags & RECORD_MODE_RAM) {
        AppendToSampleMemory(u->targetProject[side], sample, data, count, bytes);
    }
    bytes += count;
    return true;
}

// The data of a returned buffer, resampled when the ratio asks for it.
std::pair<const int16_t*, int32_t> SourceData(RecordUnit* u, RecordWaveInstance* instance, bool stereo)
{
    const double ratio = g_resampleRatio;
    const auto* recorded = reinterpret_cast<const int16_t*>(instance->data);
    // Ratios within 0.00001 of 1 count as no change. The lower bound follows from the size of
    // resampleOut: at 0.5 the output is twice the input, which is all the block holds, so smaller
    // ratios get the recorded data unchanged.
    if ((ratio > 1.00001 || ratio < 0.99999) && ratio > 0.49999) {
        const int32_t out = stereo ? ResampleStereo16(u, recorded, u->bufferLength, ratio)
                                   : ResampleMono16(u, recorded, u->bufferLength, ratio);
        return {u->resampleOut, out};
    }
    // Frames kept from an earlier resampled buffer would otherwise be put in front of a much later
    // one.
    u->carryCount = 0;
    return {recorded, u->bufferLength};
}

int WriteSingleTarget(RecordUnit* u, RecordWaveInstance* instance, bool playing)
{
    if (!u->targetSample[0])
        return 0;
    const bool stereo = (u->flags & RECORD_MODE_STEREO) != 0;
    const auto [data, count] = SourceData(u, instance, stereo);
    if (!StoreTarget(u, 0, data, count, playing))
        return 0;
    // Lengths count 16-bit values and sizes count frames: 16384 stereo bytes add 8192 to the
    // length and 4096 to the size.
    u->lengthLeft += count / 2;
    int32_t entryBytes;
    if (stereo) {
        u->sizeLeft += count / 4;
        BlockPeaksStereo16(data, count / 4, u->peaksLeft, &u->levelLeft, &u->levelRight);
        u->peakHold = std::max({u->peakHold, u->levelLeft, u->levelRight});
        // The carry keeps the overview in step with the sound when a buffer is no multiple of 512
        // bytes. Two buffers of 1000 bytes give n = 1 with 488 carried, then 1488 / 512 = 2 with
        // 464 carried. As the carry stays below 512, n never exceeds the entries
        // BlockPeaksStereo16 has just filled, a partial last block included.
        const int32_t n = (count + u->overviewCarry) / 512;
        entryBytes = 4 * n;
        u->overviewCarry = count + u->overviewCarry - 512 * n;
    } else {
        u->sizeLeft += count / 2;
        BlockPeaksMono16(data, count / 2, u->peaksLeft, &u->levelLeft);
        u->peakHold = std::max(u->peakHold, u->levelLeft);
        // The same reckoning for mono, where 128 values are 256 bytes and an entry is a single
        // 16-bit peak.
        const int32_t n = (count + u->overviewCarry) / 256;
        entryBytes = 2 * n;
        u->overviewCarry = count + u->overviewCarry - 256 * n;
    }
    if (!(u->flags & RECORD_MODE_DISK))
        return 1;
    // A stereo overview's short write is ignored; a mono one fails the buffer.
    return StoreOverview(u->overviewSample[0], u->overviewFileLeft, u->peaksLeft, entryBytes, &u->overviewPosLeft,
                         playing, !stereo)
               ? 1
               : 0;
}

int WriteSplitTargets(RecordUnit* u, RecordWaveInstance* instance, bool playing)
{
    const auto [data, count] = SourceData(u, instance, true);
    const int32_t frames = count / 4;
    // Bytes per side: each frame gives one 16-bit value to the left and one to the right.
    const int32_t half = frames * 2;
    SplitStereo16(data, frames, u->splitLeft, u->splitRight);
    int16_t* halves[2] = {u->splitLeft, u->splitRight};
    int16_t* peaks[2] = {u->peaksLeft, u->peaksRight};
    int32_t* levels[2] = {&u->levelLeft, &u->levelRight};
    // Both sides get the same number of entries from one shared carry, so the carry may be updated
    // only once, after the loop.
    const int32_t n = (half + u->overviewCarry) / 256;
    for (int side = 0; side < 2; ++side) {
        if (!u->targetEnabled[side] || !u->targetSample[side])
            continue;
        if (!StoreTarget(u, side, halves[side], half, playing))
            return 0;
        (side == 0 ? u->lengthLeft : u->lengthRight) += half / 2;
        (side == 0 ? u->sizeLeft : u->sizeRight) += half / 2;
        BlockPeaksMono16(halves[side], frames, peaks[side], levels[side]);
        u->peakHold = std::max(u->peakHold, *levels[side]);
        if (u->flags & RECORD_MODE_DISK) {
            HMMIO file = side == 0 ? u->overviewFileLeft : u->overviewFileRight;
            int64_t* position = side == 0 ? &u->overviewPosLeft : &u->overviewPosRight;
            if (!StoreOverview(u->overviewSample[side], file, peaks[side], 2 * n, position, playing, true))
                return 0;
        }
    }
    u->overviewCarry = half + u->overviewCarry - 256 * n;
    return 1;
}

// Resamples one buffer into unit->resampleOut and returns the bytes put there. The ratio is input
// frames per output frame. Up to three frames that were not consumed are kept in unit->carry and
// placed ahead of the next buffer, so the sound runs on across the buffer border.
int32_t ResampleFrames(RecordUnit* u, const int16_t* input, int32_t bytes, double ratio, int channels)
{
    const int32_t newFrames = bytes / (2 * channels);
    const int32_t carried = u->carryCount;
    int16_t* staging = u->resampleIn;
    std::memcpy(staging, u->carry, static_cast<size_t>(carried * channels) * 2);
    std::memcpy(staging + carried * channels, input, static_cast<size_t>(newFrames * channels) * 2);
    const int32_t n = carried + newFrames;
    // With n - 1 the output never spans more input than is staged: 4096 frames at ratio 2.0 give
    // 2047 frames, which is 8188 bytes in stereo.
    const auto out = static_cast<int32_t>((n - 1) / ratio);
    ResampleState state;
    const int consumed = Resample16(state, u->resampleOut, staging, out * 2, ratio, channels);
    // Consumption can differ from n either way; the clamp keeps the copy within the carry of three
    // frames.
    const int32_t rest = std::clamp(n - consumed, 0, 3);
    std::memcpy(u->carry, staging + (n - rest) * channels, static_cast<size_t>(rest * channels) * 2);
    u->carryCount = rest;
    return out * channels * 2;
}

// Frames are divided by the project's pi_Periods: 22050 frames at 44100 give 500 ms. Without a
// project or a rate the time is 0.
int32_t ProjectMilliseconds(ProjektInfo* project, double frames)
{
    return project && project->pi_Periods > 0 ? static_cast<int32_t>(frames * 1000.0 / project->pi_Periods) : 0;
}

// Checks the reasons to stop first; in those cases the buffer is neither stored nor given back to
// the device. Otherwise it stores the data, returns the buffer to the device and updates the
// display.
void ProcessRecordBuffer(RecordUnit* unit, RecordWaveInstance* instance, WAVEHDR* header)
{
    if (g_window && g_window->stopReason == STOP_REASON_PLAYBACK_END) {
        g_window->StopRecording();
        return;
    }
    if (!(RecordOptions() & OPTION_ESCAPE_DOES_NOT_STOP) && GetShellServices().IsEscapeHeld()) {
        TracePrintf("GetAsyncKeyState(VK_ESCAPE)||GetAsyncKeyState(VK_RBUTTON))\n");
        if (g_window)
            g_window->stopReason = STOP_REASON_ESCAPE;
        StopFromEngine(unit);
        return;
    }
    if (!RecordBufferData(unit, instance)) {
        // RecordBufferData returns 0 both for a target at its limit and for a failed write. The
        // limit test tells them apart, and it runs before the stop, while the counts are still
        // those of this buffer.
        const bool full = unit->bytesLeft + unit->bufferLength > unit->sizeLimit ||
                          unit->bytesRight + unit->bufferLength > unit->sizeLimit;
        StopFromEngine(unit);
        if (full)
            ShowMessage(LoadResString(690));
        g_recordingState.recording = false;
        return;
    }
    // Counted before AddRecordBuffer clears this buffer's own flag. If all buffers are done, the
    // device had none left to fill and sound may be lost, which is noted as an overrun below.
    int32_t done = 0;
    for (int32_t i = 0; i < unit->bufferCount; ++i)
        if (unit->headers[i] && (unit->headers[i]->dwFlags & WHDR_DONE))
            ++done;
    AddRecordBuffer(header, unit->bufferLength, RECORD_BUFFER_RECORD);
    // 16384 bytes of 16-bit stereo are 16384 * 8 / (2 * 16) = 4096 frames.
    unit->framesShown += unit->bufferLength * 8 / (unit->channels * unit->bits);
    if (g_window) {
        if (ProjektInfo* target = GetUnitTargetProject(unit)) {
            // framesShown counts frames as the device delivered them; dividing by the ratio gives
            // the frames that reach the target.
            g_window->elapsedMs = ProjectMilliseconds(target, unit->framesShown / g_resampleRatio);
            g_window->waitingForSync = false;
            g_window->UpdateTimeDisplay();
            g_window->ShowLevels(unit);
        }
    }
    if (done == unit->bufferCount) {
        ++unit->overruns;
        TracePrintf("%s\n", LoadResString(404));
    }
}

// Measures the buffer without storing it. The data is read as 16-bit stereo, 4 bytes to a frame.
void ProcessMonitorBuffer(RecordUnit* unit, WAVEHDR* header)
{
    unit->levelLeft = unit->levelRight = unit->levelWord3 = unit->levelWord4 = 0;
    MonitorPeaks(reinterpret_cast<const int16_t*>(header->lpData), static_cast<int32_t>(header->dwBytesRecorded / 4),
                 &unit->levelLeft, &unit->levelRight);
    if (g_window)
        g_window->ShowLevels(unit);
    AddRecordBuffer(header, unit->bufferLength, RECORD_BUFFER_MONITOR);
}

} // namespace

// Bits set or cleared here take precedence over the program's own flags, which are read anew at
// each call.
uint32_t RecordOptions() { return (ProgramOptionFlags() | g_optionsSet) & ~g_optionsCleared; }

// A bit moves from one mask to the other and is never in both. Once changed here, it no longer
// follows the program's flag.
void SetRecordOption(uint32_t bits, bool on)
{
    if (on) {
        g_optionsSet |= bits;
        g_optionsCleared &= ~bits;
    } else {
        g_optionsCleared |= bits;
        g_optionsSet &= ~bits;
    }
}

RecordWindowLink* GetRecordWindow() { return g_window; }
void SetRecordWindow(RecordWindowLink* window) { g_window = window; }
RecordingState& GetRecordingState() { return g_recordingState; }

RecordUnit* GetRecordUnit(int index) { return index >= 0 && index < RECORD_UNIT_COUNT ? &g_units[index] : nullptr; }

double GetRecordResampleRatio() { return g_resampleRatio; }
// Values of zero or less become 1.0, since RecordBufferData divides by the factor. A new factor
// works from the next buffer on. OpenRecordUnit resets it unless OPTION_KEEP_SPEED_FACTOR is set,
// so it is normally set after opening.
void SetEngineSpeedFactor(double factor) { g_speedFactor = factor > 0 ? factor : 1.0; }

int OpenRecordUnit(RecordUnit* unit, int32_t rate, int32_t bits, uint32_t flags, int32_t targetCount, int32_t deviceId,
                   void* window, int32_t framesPerBuffer, int32_t bufferCount, bool showErrors)
{
    const uint32_t options = RecordOptions();
    g_resampleRatio = 1.0;
    g_rateFactor = 1.0;
    if (!(options & OPTION_KEEP_SPEED_FACTOR))
        g_speedFactor = 1.0;
    if (options & OPTION_RECORD_AT_44100) {
        g_speedFactor = 1.0;
        // The constant is 1 / 44100: a device rate of 48000 gives about 1.088 input frames for
        // each stored frame.
        g_rateFactor = rate * 0.000022675736961451248;
    }
    if (!unit)
        return 0;
    unit->stateFlags = 0;
    unit->carryCount = 0;
    unit->rate = rate;
    unit->bits = bits;
    unit->bytesPerValue = bits <= 8 ? 1 : bits <= 16 ? 2 : 4;
    unit->deviceId = deviceId;
    unit->targetCount = targetCount;
    unit->flags = flags;
    unit->channels = targetCount > 1 || (flags & RECORD_MODE_STEREO) ? 2 : 1;
    unit->overviewCarry = 0;
    if (unit->sizeLimit <= 0)
        unit->sizeLimit = RECORD_SIZE_LIMIT;
    TracePrintf("16 Bit Recording!\n");
    if (options & OPTION_DRIVER_RATE_MESSAGE) {
        // The device handle still holds its value from before this opening.
        if (unit->device)
            waveInMessage(unit->device, DRVM_USER + 0x37, 65536, 0);
        unit->stateFlags |= RECORD_DRIVER_RATE_SENT;
    }
    unit->callbackWindow = window;
    unit->markerNumber = 1;
    unit->overruns = 0;
    unit->device = nullptr;
    // Cleared before the first step that can fail, because CloseRecordUnit frees whatever is not
    // null. The old pointers are dropped here without being freed, so a unit must be closed before
    // it is opened again.
    std::fill(std::begin(unit->data), std::end(unit->data), nullptr);
    unit->splitLeft = unit->splitRight = unit->peaksLeft = unit->peaksRight = nullptr;
    unit->resampleOut = unit->resampleIn = nullptr;
    unit->convertA = unit->convertB = nullptr;
    unit->bufferCount = std::clamp(bufferCount, 1, RECORD_MAX_BUFFERS);

    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(unit->channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = static_cast<WORD>(bits);
    format.nBlockAlign = static_cast<WORD>(unit->bytesPerValue * unit->channels);
    format.nAvgBytesPerSec = static_cast<DWORD>(rate * unit->bytesPerValue * unit->channels);
    MMRESULT error = MMSYSERR_NOERROR;
    UINT failedText = 0;
    // The query asks whether the device takes the format without opening it, and has its own error
    // text. failedText stays 0 as long as nothing has failed.
    if (g_recordingState.useWaveFormatQuery) {
        error = waveInOpen(nullptr, static_cast<UINT>(deviceId), &format, 0, 0, WAVE_FORMAT_QUERY);
        if (error != MMSYSERR_NOERROR)
            failedText = 1569;
    }
    if (!failedText) {
        // Set before the device opens, so that the callback already knows which thread to wake.
        g_recordingThread = GetCurrentThreadId();
        error = waveInOpen(&unit->device, static_cast<UINT>(deviceId), &format,
                           reinterpret_cast<DWORD_PTR>(&CALLBACK_WaveInData), 0, CALLBACK_FUNCTION);
        if (error != MMSYSERR_NOERROR)
            failedText = 1492;
    }
    if (failedText) {
        if (showErrors)
            ShowDeviceError(failedText, deviceId, error);
        unit->device = nullptr;
        CloseRecordUnit(unit);
        return 0;
    }
    // In bytes: 16 bits, 2 channels and 4096 frames give 2 * 2 * 4096 = 16384.
    unit->bufferLength = bits / 8 * unit->channels * framesPerBuffer;
    bool ok = true;
    for (int32_t i = 0; i < unit->bufferCount && ok; ++i) {
        if (!unit->headers[i])
            unit->headers[i] = Alloc<WAVEHDR>(sizeof(WAVEHDR), kHeaderCategory);
        if (!unit->instances[i])
            unit->instances[i] = Alloc<RecordWaveInstance>(sizeof(RecordWaveInstance), kHeaderCategory);
        ok = unit->headers[i] && unit->instances[i];
        if (ok) {
            *unit->headers[i] = WAVEHDR{};
            *unit->instances[i] = RecordWaveInstance{};
            unit->instances[i]->unit = unit;
            // The device hands back nothing but the header; dwUser is the way from there to the
            // instance and its unit.
            unit->headers[i]->dwUser = reinterpret_cast<DWORD_PTR>(unit->instances[i]);
            unit->instances[i]->header = unit->headers[i];
        }
    }
    for (int32_t i = 0; i < unit->bufferCount && ok; ++i) {
        unit->data[i] = Alloc<char>(unit->bufferLength + kSlack, kSoundCategory);
        ok = unit->data[i] != nullptr;
    }
    if (!ok || !AllocateWorkBuffers(unit)) {
        CloseRecordUnit(unit);
        return 0;
    }
    SetMixerMeters(unit->arrangement, true, framesPerBuffer);
    unit->state = RECORD_UNIT_OPENED;
    return 1;
}

// Queues the buffers at the opened device, which fills none of them until StartAIU. The kind
// decides whether OnWimData treats them as record or monitor buffers.
int PreloadRecordUnit(RecordUnit* unit, int32_t kind)
{
    if (!unit || !unit->device)
        return 0;
    unit->peakHold = 0;
    unit->outstanding = 0;
    for (int32_t i = 0; i < unit->bufferCount; ++i) {
        WAVEHDR* header = unit->headers[i];
        RecordWaveInstance* instance = unit->instances[i];
        header->dwUser = reinterpret_cast<DWORD_PTR>(instance);
        instance->device = unit->device;
        instance->data = header->lpData = unit->data[i];
        instance->block = static_cast<int16_t>(i);
        if (!AddRecordBuffer(header, unit->bufferLength, kind)) {
            // Buffers queued before the failure must come back before their memory can go.
            // Stopping first makes OnWimData merely count them.
            StopRecordUnit(unit);
            CloseRecordUnit(unit);
            return 0;
        }
        unit->state = RECORD_UNIT_PRELOADED;
    }
    return 1;
}

// Only a preloaded unit starts; after a stop the buffers have to be preloaded again.
int StartAIU(RecordUnit* unit)
{
    if (!unit || unit->state != RECORD_UNIT_PRELOADED) {
        TracePrintf("StartAIU: Unit is not PreLoaded\n");
        return 0;
    }
    unit->framesShown = 0;
    GetShellServices().IsEscapeHeld(); // forgets an earlier press
    waveInStart(unit->device);
    unit->state = RECORD_UNIT_STARTED;
    return 1;
}

// waveInReset returns the buffers still queued. Their reports are handled at a later dispatch,
// where the stopped state makes OnWimData drop them, so sound not yet dispatched at the stop is
// not stored.
void StopRecordUnit(RecordUnit* unit)
{
    if (!unit)
        return;
    if (unit->device) {
        waveInStop(unit->device);
        waveInReset(unit->device);
    }
    SetMixerMeters(unit->arrangement, false, 0);
    unit->state = RECORD_UNIT_STOPPED;
}

bool AllRecordBuffersReturned()
{
    const UINT devices = std::min<UINT>(waveInGetNumDevs(), RECORD_UNIT_COUNT);
    for (UINT i = 0; i < devices; ++i)
        if (g_units[i].outstanding != 0)
            return false;
    return true;
}

// Expects a stopped unit: while a unit still records, OnWimData would give its buffers back to the
// device and the wait would run into the timeout. The wait covers the buffers of the other units
// too.
void CloseRecordUnit(RecordUnit* unit)
{
    if (!unit)
        return;
    if (unit->device)
        waveInReset(unit->device);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseTimeoutMs);
    while (!AllRecordBuffersReturned()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            TracePrintf("TimeOut\nCode C\n");
            break;
        }
        // OnWimData lowers the counts, so the queue has to be worked off here; a bare wait would
        // never end before the timeout.
        DispatchRecordBuffers(10);
    }
    g_recordingState.recording = false;
    if (unit->device) {
        const MMRESULT error = waveInClose(unit->device);
        if (error != MMSYSERR_NOERROR) {
            char reason[256] = {};
            waveInGetErrorText(error, reason, sizeof reason);
            char text[1024];
            std::snprintf(text, sizeof text, LoadResStringDefault(1577, "%s"), reason);
            ShowMessage(text);
            // The device is still open and may yet write into the buffers, so their memory and the
            // handle are kept.
            return;
        }
        unit->device = nullptr;
    }
    FreeUnitMemory(unit);
}

// Takes back one buffer: it is unprepared and counted as returned whatever happens next, since
// AddRecordBuffer prepares it afresh. Returns 0 only for a null device or header.
int OnWimData(HWAVEIN device, WAVEHDR* header)
{
    if (!device || !header)
        return 0;
    auto* instance = reinterpret_cast<RecordWaveInstance*>(header->dwUser);
    if (!instance) {
        ShowInternalError("No WaveInstance while WimData", RECORD_SOURCE, __LINE__);
        return 1;
    }
    RecordUnit* unit = instance->unit;
    waveInUnprepareHeader(device, header, sizeof(WAVEHDR));
    if (unit)
        --unit->outstanding;
    if (unit && unit->state == RECORD_UNIT_STOPPED) {
        TracePrintf("Unit Reseted %lx BlockNumber %ld OutBlocks %ld \n",
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(unit)), static_cast<long>(instance->block),
                    static_cast<long>(unit->outstanding));
        return 1;
    }
    // When the flag for the buffer's kind is off, the buffer is not given back to the device, and
    // the queue runs dry by itself.
    if ((instance->kind & RECORD_BUFFER_RECORD) && g_recordingState.recording) {
        if (!unit) {
            ShowInternalError("No RU while WimData", RECORD_SOURCE, __LINE__);
            return 1;
        }
        ProcessRecordBuffer(unit, instance, header);
    } else if ((instance->kind & RECORD_BUFFER_MONITOR) && g_recordingState.monitor && unit) {
        ProcessMonitorBuffer(unit, header);
    }
    return 1;
}

int DispatchRecordBuffers(uint32_t waitMs)
{
    const auto taken = g_data.TakeAll(waitMs);
    for (auto& [device, header] : taken)
        OnWimData(device, header);
    return static_cast<int>(taken.size());
}

// The left target wins when both sides are enabled and have a project.
ProjektInfo* GetUnitTargetProject(RecordUnit* unit)
{
    if (!unit)
        return nullptr;
    for (int side = 0; side < 2; ++side)
        if (unit->targetEnabled[side] && unit->targetProject[side])
            return unit->targetProject[side];
    return nullptr;
}

int RecordBufferData(RecordUnit* unit, RecordWaveInstance* instance)
{
    // Worked out for each buffer, so a change of speed takes effect while recording. A speed
    // factor of 2.0 with a rate factor of 1.0 gives 0.5, which doubles the stored frames; 0.5
    // gives 2.0 and halves them.
    g_resampleRatio = (1.0 / g_speedFactor) * g_rateFactor;
    unit->levelLeft = unit->levelRight = unit->levelWord3 = unit->levelWord4 = 0;
    // A buffer that would take a target past the limit is not written.
    if (unit->bytesLeft + unit->bufferLength > unit->sizeLimit ||
        unit->bytesRight + unit->bufferLength > unit->sizeLimit)
        return 0;
    // One sample carries the recording flag during the write: the right one if that side is
    // enabled, else the left.
    SampleInfo* busy = unit->targetEnabled[1]   ? unit->targetSample[1]
                       : unit->targetEnabled[0] ? unit->targetSample[0]
                                                : nullptr;
    if (busy)
        busy->si_FurtherFlags |= SI_FURTHER_RECORDING;
    const bool playing = (RecordOptions() & OPTIONS_PLAYING_WHILE_RECORDING) != 0;
    const int result = unit->targetCount <= 1 ? WriteSingleTarget(unit, instance, playing)
                                              : WriteSplitTargets(unit, instance, playing);
    if (busy)
        busy->si_FurtherFlags &= ~SI_FURTHER_RECORDING;
    return result;
}

// Offset and count are bytes. With 2-byte values, offset 8192 and count 4096, the sample is first
// sized to 6144 values and 2048 are then written from value 4096 on. The sizing has to come first,
// so that the pointer covers the new part.
bool AppendToSampleMemory(ProjektInfo* project, SampleInfo* sample, const void* data, int32_t count, int64_t offset)
{
    if (!sample || (sample->si_BytesPerSample != 2 && sample->si_BytesPerSample != 4))
        return false;
    const int32_t size = sample->si_BytesPerSample;
    if (!GetModelServices().SetSampleSize(project, sample, (offset + count) / size))
        return false;
    VPointer* w = size == 2 ? CreateShortPointer(sample, offset / 2, VP_WRITE, __FILE__, __LINE__)
                            : CreateFloatPointer(sample, offset / 4, VP_WRITE, __FILE__, __LINE__);
    if (!w)
        return false;
    const int32_t values = count / size;
    for (int32_t i = 0; i < values; ++i) {
        float v;
        if (size == 2)
            v = static_cast<const int16_t*>(data)[i];
        else
            v = static_cast<const float*>(data)[i];
        // Nothing else in the loop moves the pointer, so the call is relied on to step to the next
        // value. 16-bit values pass through float without loss.
        WriteSampleFromFloat(w, v);
    }
    FreeVPointer(w, __FILE__, __LINE__);
    return true;
}

// A partial last block gets an entry of its own: 300 values give three, the last from 44 values.
// peaks must have room for them; with no values the level is 0.
void BlockPeaksMono16(const int16_t* values, int32_t count, int16_t* peaks, int32_t* level)
{
    int32_t largest = 0;
    for (int32_t start = 0, e = 0; start < count; start += kPeakBlock, ++e) {
        int32_t peak = 0;
        for (int32_t i = start; i < std::min(count, start + kPeakBlock); ++i)
            peak = std::max(peak, Peak(values[i]));
        peaks[e] = static_cast<int16_t>(peak);
        largest = std::max(largest, peak);
    }
    *level = largest;
}

// Entries are left and right in turn, so 300 frames write six values into peaks.
void BlockPeaksStereo16(const int16_t* values, int32_t frames, int16_t* peaks, int32_t* left, int32_t* right)
{
    int32_t largest[2] = {0, 0};
    for (int32_t start = 0, e = 0; start < frames; start += kPeakBlock, e += 2) {
        int32_t peak[2] = {0, 0};
        for (int32_t i = start; i < std::min(frames, start + kPeakBlock); ++i)
            for (int c = 0; c < 2; ++c)
                peak[c] = std::max(peak[c], Peak(values[2 * i + c]));
        for (int c = 0; c < 2; ++c) {
            peaks[e + c] = static_cast<int16_t>(peak[c]);
            largest[c] = std::max(largest[c], peak[c]);
        }
    }
    *left = largest[0];
    *right = largest[1];
}

// Takes one peak per channel over the whole buffer, without overview entries.
void MonitorPeaks(const int16_t* values, int32_t frames, int32_t* left, int32_t* right)
{
    int32_t peak[2] = {0, 0};
    for (int32_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            peak[c] = std::max(peak[c], Peak(values[2 * i + c]));
    *left = peak[0];
    *right = peak[1];
}

void SplitStereo16(const int16_t* values, int32_t frames, int16_t* left, int16_t* right)
{
    for (int32_t i = 0; i < frames; ++i) {
        left[i] = values[2 * i];
        right[i] = values[2 * i + 1];
    }
}

// The result is in bytes and the data lies in unit->resampleOut until the next call.
int32_t ResampleMono16(RecordUnit* unit, const int16_t* input, int32_t bytes, double ratio)
{
    return ResampleFrames(unit, input, bytes, ratio, 1);
}

int32_t ResampleStereo16(RecordUnit* unit, const int16_t* input, int32_t bytes, double ratio)
{
    return ResampleFrames(unit, input, bytes, ratio, 2);
}
