// A wave format of any size (WAVEFORMATEX and its extra bytes) in a heap
// buffer.
#pragma once

#include "platform/media/WaveFormat.h"
#include "platform/win32/Types.h"

// The largest format the compression manager reports, asked once.
int GetMaxAcmFormatSize();

class CWaveFormatExDyn {
public:
    // extraBytes <= 0: the largest format size; the buffer gets that + 18.
    explicit CWaveFormatExDyn(int extraBytes = 0);
    virtual ~CWaveFormatExDyn();
    CWaveFormatExDyn(const CWaveFormatExDyn&) = delete;
    CWaveFormatExDyn& operator=(const CWaveFormatExDyn&) = delete;

    // 44 100 Hz, 2 channels, 16 bits.
    void SetDefaultPCM();
    // size < 0: the largest format size; under 18 becomes 18. Reallocates
    // when too small or with flags bit 2, then clears the whole buffer.
    bool Reserve(int size, DWORD flags);
    int GetSize() const; // 18 + extra size, 0 without a buffer
    bool MakePCMFormat(WAVEFORMATEX* destination) const;
    void SetPCMFormat(int bits, int rate, int channels);
    bool IsValid() const;

    WORD GetFormatTag() const;
    WORD GetChannels() const;
    DWORD GetSamplesPerSec() const;
    DWORD GetAvgBytesPerSec() const;
    WORD GetBlockAlign() const;

    WAVEFORMATEX* Format() { return reinterpret_cast<WAVEFORMATEX*>(m_buffer); }
    const WAVEFORMATEX* Format() const { return reinterpret_cast<const WAVEFORMATEX*>(m_buffer); }
    BYTE* Bytes() { return m_buffer; }
    const BYTE* Bytes() const { return m_buffer; }
    int Capacity() const { return m_capacity; }

private:
    BYTE* m_buffer = nullptr;
    int m_capacity = 0;
};
