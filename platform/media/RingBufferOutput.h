// A looping output buffer that a device reads at its play cursor (what the
// DirectSound secondary buffer offered): the owner writes ahead of the
// cursor into the one or two regions that Lock hands out, and reads the
// cursor to know how far the device got. Stopping keeps the cursor.
#pragma once

#include "platform/media/AudioOutput.h"
#include "platform/win32/Types.h"

#include <memory>
#include <mutex>
#include <vector>

class CRingBufferOutput {
public:
    // A ring of `bytes` bytes (rounded down to whole frames) on an output
    // device; null when the device cannot be opened for the format.
    static std::unique_ptr<CRingBufferOutput> Create(UINT device, const WAVEFORMATEX& format, DWORD bytes);
    ~CRingBufferOutput();
    CRingBufferOutput(const CRingBufferOutput&) = delete;
    CRingBufferOutput& operator=(const CRingBufferOutput&) = delete;

    DWORD Size() const { return static_cast<DWORD>(ring_.size()); }
    // The region of `bytes` bytes from `offset` on, split at the end of the
    // ring; false when offset or bytes lie outside it.
    bool Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second, DWORD* secondBytes);
    void Play();
    void Stop();
    bool IsPlaying() const;
    DWORD GetPlayCursor() const;

private:
    CRingBufferOutput() = default;
    void Pull(uint8_t* target, size_t bytes);

    std::unique_ptr<IAudioOutputBackend> backend_;
    std::vector<uint8_t> ring_;
    mutable std::mutex mutex_;
    size_t cursor_ = 0;
    bool playing_ = false;
};
