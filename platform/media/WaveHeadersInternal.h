// The header bookkeeping wave-out and wave-in devices share: preparing,
// unpreparing (refused while the device holds the header), queueing and
// marking a header done.
#pragma once

#include "platform/media/WaveOut.h"

#include <deque>
#include <mutex>

namespace wave_headers {

inline MMRESULT Prepare(WAVEHDR* header, UINT size)
{
    if (!header || size < sizeof(WAVEHDR) || !header->lpData)
        return MMSYSERR_INVALPARAM;
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

inline MMRESULT Unprepare(std::mutex& mutex, WAVEHDR* header, UINT size)
{
    if (!header || size < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    std::lock_guard lock(mutex);
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

// Appends a prepared header that the device does not hold yet; an input
// device's header starts empty.
inline MMRESULT Queue(std::mutex& mutex, std::deque<WAVEHDR*>& queue, WAVEHDR* header, UINT size, bool empty = false)
{
    if (!header || size < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    std::lock_guard lock(mutex);
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    if (empty)
        header->dwBytesRecorded = 0;
    queue.push_back(header);
    return MMSYSERR_NOERROR;
}

inline void MarkDone(WAVEHDR* header) { header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE; }

} // namespace wave_headers
