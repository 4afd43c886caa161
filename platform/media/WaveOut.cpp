#include "platform/media/WaveOut.h"

#include "platform/media/AudioOutput.h"
#include "platform/media/WaveHeadersInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct HWAVEOUT__ {
    std::unique_ptr<IAudioOutputBackend> backend;
    WAVEOUTPROC callback = nullptr;
    DWORD_PTR instance = 0;
    std::mutex mutex;
    std::deque<WAVEHDR*> queue;
    size_t offset = 0; // bytes of the front header already played
    uint64_t bytesPlayed = 0;
    int blockAlign = 4;
    uint8_t silence = 0;
    bool paused = false;
};

namespace {

void Report(HWAVEOUT device, const std::vector<WAVEHDR*>& done)
{
    if (device->callback)
        for (WAVEHDR* h : done)
            device->callback(device, WOM_DONE, device->instance, reinterpret_cast<DWORD_PTR>(h), 0);
}

using wave_headers::MarkDone;

// Runs on the device's thread.
void Pull(HWAVEOUT device, uint8_t* target, size_t bytes)
{
    std::vector<WAVEHDR*> done;
    {
        std::lock_guard lock(device->mutex);
        size_t filled = 0;
        while (filled < bytes && !device->queue.empty()) {
            WAVEHDR* h = device->queue.front();
            const size_t n = std::min<size_t>(h->dwBufferLength - device->offset, bytes - filled);
            std::memcpy(target + filled, h->lpData + device->offset, n);
            filled += n;
            device->offset += n;
            if (device->offset >= h->dwBufferLength) {
                MarkDone(h);
                done.push_back(h);
                device->queue.pop_front();
                device->offset = 0;
            }
        }
        // An empty queue plays silence, and the clock runs on.
        std::memset(target + filled, device->silence, bytes - filled);
        device->bytesPlayed += bytes;
    }
    Report(device, done);
}

} // namespace

UINT waveOutGetNumDevs() { return GetAudioOutputDeviceCount(); }

MMRESULT waveOutGetDevCaps(UINT device, WAVEOUTCAPS* caps, UINT size)
{
    if (!caps || size < sizeof(WAVEOUTCAPS))
        return MMSYSERR_INVALPARAM;
    if (device == WAVE_MAPPER)
        device = 0;
    if (device != WAVE_CLOCK_DEVICE && device >= GetAudioOutputDeviceCount())
        return MMSYSERR_BADDEVICEID;
    *caps = WAVEOUTCAPS{};
    std::snprintf(caps->szPname, sizeof caps->szPname, "%s",
                  device == WAVE_CLOCK_DEVICE ? "System clock" : GetAudioOutputDeviceName(device).c_str());
    caps->wChannels = 2;
    if (device == WAVE_CLOCK_DEVICE) {
        caps->dwFormats = 0xFFF; // plays every classic format into nothing
    } else {
        const AudioOutputCapabilities declared = GetAudioOutputCapabilities(device);
        caps->dwFormats = declared.formats;
        caps->dwSupport = declared.support;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(HWAVEOUT* out, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags)
{
    if (!format)
        return MMSYSERR_INVALPARAM;
    if (device == WAVE_MAPPER)
        device = 0;
    const bool clock = device == WAVE_CLOCK_DEVICE;
    if (!clock && device >= GetAudioOutputDeviceCount())
        return MMSYSERR_BADDEVICEID;
    if (!clock && !CanOpenAudioOutput(device))
        return MMSYSERR_NODRIVER;
    if (!IsPlayableFormat(*format))
        return WAVERR_BADFORMAT;
    if (flags & WAVE_FORMAT_QUERY)
        return MMSYSERR_NOERROR;
    if (!out || ((flags & 0x00070000) != CALLBACK_FUNCTION && (flags & 0x00070000) != CALLBACK_NULL))
        return MMSYSERR_INVALFLAG;
    auto handle = std::make_unique<HWAVEOUT__>();
    handle->backend = clock ? OpenClockAudioBackend() : OpenAudioOutputBackend(device);
    handle->callback = (flags & CALLBACK_FUNCTION) ? reinterpret_cast<WAVEOUTPROC>(callback) : nullptr;
    handle->instance = instance;
    handle->blockAlign = format->nBlockAlign;
    handle->silence = format->wBitsPerSample == 8 ? 0x80 : 0;
    HWAVEOUT raw = handle.get();
    if (!handle->backend || !handle->backend->Open(*format, [raw](uint8_t* t, size_t n) { Pull(raw, t, n); }))
        return MMSYSERR_ALLOCATED;
    handle->backend->SetRunning(true);
    *out = handle.release();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    return device ? wave_headers::Prepare(header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    return device ? wave_headers::Unprepare(device->mutex, header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    return device ? wave_headers::Queue(device->mutex, device->queue, header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveOutPause(HWAVEOUT device)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    device->paused = true;
    device->backend->SetRunning(false);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT device)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    device->paused = false;
    device->backend->SetRunning(true);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT device)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    std::vector<WAVEHDR*> done;
    {
        std::lock_guard lock(device->mutex);
        for (WAVEHDR* h : device->queue) {
            MarkDone(h);
            done.push_back(h);
        }
        device->queue.clear();
        device->offset = 0;
        device->bytesPlayed = 0;
    }
    Report(device, done);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT device, MMTIME* time, UINT size)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!time || size < sizeof(MMTIME))
        return MMSYSERR_INVALPARAM;
    std::lock_guard lock(device->mutex);
    if (time->wType == TIME_SAMPLES) {
        time->u.sample = static_cast<DWORD>(device->bytesPlayed / static_cast<uint64_t>(device->blockAlign));
    } else {
        time->wType = TIME_BYTES;
        time->u.cb = static_cast<DWORD>(device->bytesPlayed);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard lock(device->mutex);
        if (!device->queue.empty())
            return WAVERR_STILLPLAYING;
    }
    device->backend->Close();
    delete device;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetErrorText(MMRESULT error, char* text, UINT size)
{
    if (!text || size == 0)
        return MMSYSERR_INVALPARAM;
    const char* message;
    switch (error) {
    case MMSYSERR_NOERROR: message = "The command completed successfully."; break;
    case MMSYSERR_BADDEVICEID: message = "The device number is out of range."; break;
    case MMSYSERR_ALLOCATED: message = "The device is already in use or cannot be opened."; break;
    case MMSYSERR_INVALHANDLE: message = "The device handle is invalid."; break;
    case MMSYSERR_NODRIVER: message = "There is no sound device."; break;
    case MMSYSERR_NOMEM: message = "Not enough memory."; break;
    case MMSYSERR_INVALFLAG: message = "An invalid flag was passed."; break;
    case MMSYSERR_INVALPARAM: message = "An invalid parameter was passed."; break;
    case WAVERR_BADFORMAT: message = "The device cannot play this wave format."; break;
    case WAVERR_STILLPLAYING: message = "Buffers are still queued on the device."; break;
    case WAVERR_UNPREPARED: message = "The header was not prepared."; break;
    default: message = "Unknown error."; break;
    }
    std::snprintf(text, size, "%s", message);
    return MMSYSERR_NOERROR;
}
