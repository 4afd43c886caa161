/*
 * Keeps one wave format in a malloc buffer that grows on demand. Reserve is the one place that
 * allocates and clears it; the constructor and SetPCMFormat go through it and then fill in the
 * fields. After a failed allocation there is no buffer, and the getters answer 0.
 */
#include "import/WaveFormatExDyn.h"

#include "platform/media/Acm.h"

#include <cstdlib>
#include <cstring>

int GetMaxAcmFormatSize()
{
    // The lambda runs once, on the first call. A failed query or a value under 18 falls back to
    // the bare structure size.
    static const int size = [] {
        DWORD value = 0;
        if (acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &value) != MMSYSERR_NOERROR || value < 18)
            value = 18;
        return static_cast<int>(value);
    }();
    return size;
}

CWaveFormatExDyn::CWaveFormatExDyn(int extraBytes)
{
    // An extraBytes of 32 reserves 50 bytes. SetDefaultPCM reserves again, but with a smaller
    // size, so the room gained here is kept.
    int size = (extraBytes <= 0 ? GetMaxAcmFormatSize() : extraBytes) + WAVEFORMATEX_BYTES;
    Reserve(size, 0);
    SetDefaultPCM();
}

CWaveFormatExDyn::~CWaveFormatExDyn() { std::free(m_buffer); }

bool CWaveFormatExDyn::Reserve(int size, DWORD flags)
{
    if (size < 0)
        size = GetMaxAcmFormatSize();
    // The struct's padding after cbSize is touched by whole-struct copies.
    if (size < int(sizeof(WAVEFORMATEX)))
        size = sizeof(WAVEFORMATEX);
    // The old contents are not carried over: even a buffer that is large enough is cleared below,
    // up to its full capacity.
    if (!m_buffer || m_capacity < size || (flags & 2)) {
        std::free(m_buffer);
        m_buffer = static_cast<BYTE*>(std::malloc(size));
        m_capacity = m_buffer ? size : 0;
        if (!m_buffer)
            return false;
    }
    std::memset(m_buffer, 0, m_capacity);
    return true;
}

void CWaveFormatExDyn::SetDefaultPCM() { SetPCMFormat(16, 44100, 2); }

int CWaveFormatExDyn::GetSize() const { return m_buffer ? WAVEFORMATEX_BYTES + Format()->cbSize : 0; }

bool CWaveFormatExDyn::MakePCMFormat(WAVEFORMATEX* d) const
{
    if (!m_buffer || !d)
        return false;
    // Exactly 18 bytes of the target are written. The sample size becomes 16 bits whatever the
    // source has: 44100 Hz stereo gives a block of 4 bytes and 176400 bytes per second.
    std::memset(d, 0, WAVEFORMATEX_BYTES);
    d->wFormatTag = WAVE_FORMAT_PCM;
    d->nChannels = Format()->nChannels;
    d->nSamplesPerSec = Format()->nSamplesPerSec;
    d->wBitsPerSample = 16;
    d->nBlockAlign = static_cast<WORD>(d->nChannels * 2);
    d->nAvgBytesPerSec = d->nSamplesPerSec * d->nChannels * 2;
    d->cbSize = 0;
    return true;
}

void CWaveFormatExDyn::SetPCMFormat(int bits, int rate, int channels)
{
    if (bits < 0 || rate < 0 || channels < 0)
        return;
    // Clears the old format including its extra bytes, so anything needed from it must be read
    // before this call.
    if (!Reserve(WAVEFORMATEX_BYTES, 0))
        return;
    WAVEFORMATEX* f = Format();
    f->wFormatTag = WAVE_FORMAT_PCM;
    f->nChannels = static_cast<WORD>(channels);
    f->nSamplesPerSec = static_cast<DWORD>(rate);
    f->wBitsPerSample = static_cast<WORD>(bits);
    f->nBlockAlign = static_cast<WORD>(bits * channels / 8);
    // For 16 bits, 44100 Hz and 2 channels: 44100 * 16 / 8 = 88200 per channel, 176400 in all.
    f->nAvgBytesPerSec = static_cast<DWORD>(channels * (rate * bits / 8));
    f->cbSize = 0;
}

bool CWaveFormatExDyn::IsValid() const { return m_buffer && Format()->wFormatTag != 0; }
WORD CWaveFormatExDyn::GetFormatTag() const { return m_buffer ? Format()->wFormatTag : 0; }
WORD CWaveFormatExDyn::GetChannels() const { return m_buffer ? Format()->nChannels : 0; }
DWORD CWaveFormatExDyn::GetSamplesPerSec() const { return m_buffer ? Format()->nSamplesPerSec : 0; }
DWORD CWaveFormatExDyn::GetAvgBytesPerSec() const { return m_buffer ? Format()->nAvgBytesPerSec : 0; }
WORD CWaveFormatExDyn::GetBlockAlign() const { return m_buffer ? Format()->nBlockAlign : 0; }
