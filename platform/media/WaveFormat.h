// Wave format records and format tags as RIFF WAVE files store them.
#pragma once

#include "platform/win32/Types.h"

// The 18 bytes of a "fmt " chunk with its extra-size field; the struct is
// 20 bytes in memory (the natural padding at the end). Extra bytes of a
// compressed format follow cbSize in the same buffer.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
static_assert(sizeof(WAVEFORMATEX) == 20);
using LPWAVEFORMATEX = WAVEFORMATEX*;

constexpr int WAVEFORMATEX_BYTES = 18; // its size in a file

constexpr WORD WAVE_FORMAT_UNKNOWN = 0x0000;
constexpr WORD WAVE_FORMAT_PCM = 0x0001;
constexpr WORD WAVE_FORMAT_ADPCM = 0x0002;
constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 0x0003;
constexpr WORD WAVE_FORMAT_ALAW = 0x0006;
constexpr WORD WAVE_FORMAT_MULAW = 0x0007;
constexpr WORD WAVE_FORMAT_IMA_ADPCM = 0x0011;
constexpr WORD WAVE_FORMAT_GSM610 = 0x0031;
constexpr WORD WAVE_FORMAT_MPEG = 0x0050;
constexpr WORD WAVE_FORMAT_MPEGLAYER3 = 0x0055;
constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// A plain PCM format of `channels` channels of `bits`-bit samples at `rate` Hz.
constexpr WAVEFORMATEX PcmWaveFormat(WORD channels, DWORD rate, WORD bits)
{
    const WORD block = WORD(channels * bits / 8);
    return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * block, block, bits, 0};
}

// The size of the extensible format's whole record in a "fmt " chunk: the
// 18 bytes above, the valid bits, the channel mask and the sub-format.
constexpr int WAVEFORMATEXTENSIBLE_BYTES = 40;

// The tag the samples of a "fmt " chunk's `size` bytes are stored under: an
// extensible format names it in the first two bytes of its sub-format, when
// that is one of the standard sub-formats (xxxxxxxx-0000-0010-8000-00aa00389b71)
// and the chunk holds the whole record; any other tag stands as it is. An
// extensible chunk without a standard sub-format keeps 0xFFFE.
WORD StoredWaveTag(const BYTE* fmt, size_t size);

// Little-endian field access for format bytes read from or written to files.
void ReadWaveFormatBytes(const BYTE* bytes, WAVEFORMATEX* format);  // 18 bytes
void WriteWaveFormatBytes(const WAVEFORMATEX& format, BYTE* bytes); // 18 bytes
