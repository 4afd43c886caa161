#include "platform/media/WaveFormat.h"

#include <cstring>

static WORD Get16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
static DWORD Get32(const BYTE* p)
{
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}
static void Put16(BYTE* p, WORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
static void Put32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

void ReadWaveFormatBytes(const BYTE* b, WAVEFORMATEX* f)
{
    f->wFormatTag = Get16(b);
    f->nChannels = Get16(b + 2);
    f->nSamplesPerSec = Get32(b + 4);
    f->nAvgBytesPerSec = Get32(b + 8);
    f->nBlockAlign = Get16(b + 12);
    f->wBitsPerSample = Get16(b + 14);
    f->cbSize = Get16(b + 16);
}

void WriteWaveFormatBytes(const WAVEFORMATEX& f, BYTE* b)
{
    Put16(b, f.wFormatTag);
    Put16(b + 2, f.nChannels);
    Put32(b + 4, f.nSamplesPerSec);
    Put32(b + 8, f.nAvgBytesPerSec);
    Put16(b + 12, f.nBlockAlign);
    Put16(b + 14, f.wBitsPerSample);
    Put16(b + 16, f.cbSize);
}

WORD StoredWaveTag(const BYTE* fmt, size_t size)
{
    if (!fmt || size < 2)
        return WAVE_FORMAT_UNKNOWN;
    const WORD tag = Get16(fmt);
    if (tag != WAVE_FORMAT_EXTENSIBLE || size < size_t(WAVEFORMATEXTENSIBLE_BYTES))
        return tag;
    // The sub-format GUID at byte 24: its first word names the tag, the
    // rest is the base every standard sub-format shares.
    static const BYTE kStandardBase[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    const BYTE* subFormat = fmt + 24;
    if (std::memcmp(subFormat + 2, kStandardBase, sizeof kStandardBase) != 0)
        return tag;
    return Get16(subFormat);
}
