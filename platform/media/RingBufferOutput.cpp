/*
 * Plays a ring of PCM bytes in an endless loop. The backend fetches data through Pull, which
 * copies from the cursor on and moves it, while the owner writes into the regions Lock returns.
 * The cursor and the playing flag are guarded by mutex_.
 */
#include "platform/media/RingBufferOutput.h"

#include <algorithm>
#include <cstring>

std::unique_ptr<CRingBufferOutput> CRingBufferOutput::Create(UINT device, const WAVEFORMATEX& format, DWORD bytes)
{
    if (!IsPlayableFormat(format) || bytes < format.nBlockAlign)
        return nullptr;
    std::unique_ptr<CRingBufferOutput> ring(new CRingBufferOutput);
    // Starts with silence, which is 0x80 for unsigned 8-bit samples. The size check above leaves
    // at least one frame, so Pull never divides by zero.
    ring->ring_.assign(bytes - bytes % format.nBlockAlign, format.wBitsPerSample == 8 ? 0x80 : 0);
    ring->backend_ = OpenAudioOutputBackend(device);
    CRingBufferOutput* self = ring.get();
    if (!ring->backend_ || !ring->backend_->Open(format, [self](uint8_t* t, size_t n) { self->Pull(t, n); }))
        return nullptr;
    return ring;
}

CRingBufferOutput::~CRingBufferOutput()
{
    // Closed before the members go away, because the backend's callback uses the ring and the
    // mutex.
    if (backend_)
        backend_->Close();
}

bool CRingBufferOutput::Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second,
                             DWORD* secondBytes)
{
    if (offset >= ring_.size() || bytes > ring_.size() || !first || !firstBytes)
        return false;
    // In a ring of 1000 bytes, 300 bytes from offset 900 split into 100 and 200.
    const DWORD head = std::min<DWORD>(bytes, Size() - offset);
    *first = ring_.data() + offset;
    *firstBytes = head;
    if (second)
        *second = head < bytes ? ring_.data() : nullptr;
    if (secondBytes)
        *secondBytes = bytes - head;
    return true;
}

void CRingBufferOutput::Play()
{
    {
        std::lock_guard lock(mutex_);
        playing_ = true;
    }
    // Called after the mutex is released, since Pull needs it too.
    backend_->SetRunning(true);
}

void CRingBufferOutput::Stop()
{
    backend_->SetRunning(false);
    std::lock_guard lock(mutex_);
    playing_ = false;
}

bool CRingBufferOutput::IsPlaying() const
{
    std::lock_guard lock(mutex_);
    return playing_;
}

DWORD CRingBufferOutput::GetPlayCursor() const
{
    std::lock_guard lock(mutex_);
    return static_cast<DWORD>(cursor_);
}

void CRingBufferOutput::Pull(uint8_t* target, size_t bytes)
{
    std::lock_guard lock(mutex_);
    while (bytes > 0) {
        // Copies at most up to the ring's end, then wraps to 0; a request larger than the ring
        // repeats it.
        const size_t n = std::min(bytes, ring_.size() - cursor_);
        std::memcpy(target, ring_.data() + cursor_, n);
        target += n;
        bytes -= n;
        cursor_ = (cursor_ + n) % ring_.size();
    }
}
