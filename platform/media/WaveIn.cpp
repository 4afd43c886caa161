#include "platform/media/WaveIn.h"

#include "platform/media/AudioInput.h"
#include "platform/media/WaveHeadersInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct HWAVEIN__ {
    std::unique_ptr<IAudioInputBackend> backend;
    WAVEINPROC callback = nullptr;
    DWORD_PTR instance = 0;
    std::mutex mutex;
    std::deque<WAVEHDR*> queue;
    bool running = false;
};

namespace {

void Report(HWAVEIN device, const std::vector<WAVEHDR*>& done)
{
    if (device->callback)
        for (WAVEHDR* h : done)
            device->callback(device, WIM_DATA, device->instance, reinterpret_cast<DWORD_PTR>(h), 0);
}

using wave_headers::MarkDone;

// Stops the device and hands back the header being filled (when it holds
// anything) or, with `all`, every queued header.
MMRESULT ReturnHeaders(HWAVEIN device, bool all)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    device->backend->SetRunning(false);
    std::vector<WAVEHDR*> done;
    {
        std::lock_guard lock(device->mutex);
        device->running = false;
        while (!device->queue.empty() && (all || (done.empty() && device->queue.front()->dwBytesRecorded > 0))) {
            MarkDone(device->queue.front());
            done.push_back(device->queue.front());
            device->queue.pop_front();
        }
    }
    Report(device, done);
    return MMSYSERR_NOERROR;
}

// Runs on the device's thread. Bytes without a header to take them are lost,
// as with a real device whose owner is late.
void Push(HWAVEIN device, const uint8_t* data, size_t bytes)
{
    std::vector<WAVEHDR*> done;
    {
        std::lock_guard lock(device->mutex);
        if (!device->running)
            return;
        size_t taken = 0;
        while (taken < bytes && !device->queue.empty()) {
            WAVEHDR* h = device->queue.front();
            const size_t n = std::min<size_t>(h->dwBufferLength - h->dwBytesRecorded, bytes - taken);
            std::memcpy(h->lpData + h->dwBytesRecorded, data + taken, n);
            h->dwBytesRecorded += static_cast<DWORD>(n);
            taken += n;
            if (h->dwBytesRecorded >= h->dwBufferLength) {
                MarkDone(h);
                done.push_back(h);
                device->queue.pop_front();
            }
        }
    }
    Report(device, done);
}

} // namespace

UINT waveInGetNumDevs() { return GetAudioInputDeviceCount(); }

MMRESULT waveInGetDevCaps(UINT device, WAVEINCAPS* caps, UINT size)
{
    if (!caps || size < sizeof(WAVEINCAPS))
        return MMSYSERR_INVALPARAM;
    if (device == WAVE_MAPPER)
        device = 0;
    if (device >= GetAudioInputDeviceCount())
        return MMSYSERR_BADDEVICEID;
    *caps = WAVEINCAPS{};
    std::snprintf(caps->szPname, sizeof caps->szPname, "%s", GetAudioInputDeviceName(device).c_str());
    caps->wChannels = 2;
    caps->dwFormats = GetAudioInputDeviceFormats(device);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInOpen(HWAVEIN* out, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags)
{
    if (!format)
        return MMSYSERR_INVALPARAM;
    if (device == WAVE_MAPPER)
        device = 0;
    if (device >= GetAudioInputDeviceCount())
        return MMSYSERR_BADDEVICEID;
    if (format->wFormatTag != WAVE_FORMAT_PCM || (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) ||
        format->nChannels < 1 || format->nChannels > 2 ||
        format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8)
        return WAVERR_BADFORMAT;
    if (flags & WAVE_FORMAT_QUERY)
        return MMSYSERR_NOERROR;
    if (!out || ((flags & 0x00070000) != CALLBACK_FUNCTION && (flags & 0x00070000) != CALLBACK_NULL))
        return MMSYSERR_INVALFLAG;
    auto handle = std::make_unique<HWAVEIN__>();
    handle->backend = OpenAudioInputBackend(device);
    handle->callback = (flags & CALLBACK_FUNCTION) ? reinterpret_cast<WAVEINPROC>(callback) : nullptr;
    handle->instance = instance;
    HWAVEIN raw = handle.get();
    if (!handle->backend || !handle->backend->Open(*format, [raw](const uint8_t* d, size_t n) { Push(raw, d, n); }))
        return MMSYSERR_ALLOCATED;
    *out = handle.release();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInPrepareHeader(HWAVEIN device, WAVEHDR* header, UINT size)
{
    return device ? wave_headers::Prepare(header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInUnprepareHeader(HWAVEIN device, WAVEHDR* header, UINT size)
{
    return device ? wave_headers::Unprepare(device->mutex, header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInAddBuffer(HWAVEIN device, WAVEHDR* header, UINT size)
{
    return device ? wave_headers::Queue(device->mutex, device->queue, header, size, true) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInStart(HWAVEIN device)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard lock(device->mutex);
        device->running = true;
    }
    device->backend->SetRunning(true);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStop(HWAVEIN device) { return ReturnHeaders(device, false); }

MMRESULT waveInReset(HWAVEIN device) { return ReturnHeaders(device, true); }

MMRESULT waveInClose(HWAVEIN device)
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

MMRESULT waveInGetErrorText(MMRESULT error, char* text, UINT size) { return waveOutGetErrorText(error, text, size); }

MMRESULT waveInMessage(HWAVEIN device, UINT, DWORD_PTR, DWORD_PTR)
{
    return device ? MMSYSERR_NOTSUPPORTED : MMSYSERR_INVALHANDLE;
}
