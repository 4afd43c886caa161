// MPEG audio frame headers (MPEG-1, MPEG-2 and MPEG-2.5, Layers I to III)
// as ISO/IEC 11172-3 and 13818-3 define them.
#pragma once

#include "platform/win32/Types.h"

struct MpegAudioHeader {
    int version = 0;     // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
    int layer = 0;       // 1..3
    int bitRate = 0;     // kbit/s
    int sampleRate = 0;  // Hz
    int channels = 0;    // 1 for mono, else 2
    int padding = 0;     // 0 or 1
    int frameLength = 0; // bytes, header included
    int samplesPerFrame = 0;
};

// Bit rate in kbit/s for a version (1, 2, 25), layer (1..3) and index
// (1..14); 0 for a free-format or invalid index.
int MpegBitRateKbps(int version, int layer, int index);
// Sample rate for a version and index (0..2); 0 for index 3.
int MpegSampleRate(int version, int index);

// Parses four bytes: 11 sync bits, a version and layer that exist, a bit-rate
// index of 1..14 and a sample-rate index other than 3. False otherwise.
bool ParseMpegAudioHeader(const BYTE* bytes, MpegAudioHeader* header);

// The largest frame any valid header describes (Layer II/III at 448 kbit/s
// and 8 kHz stay below this).
constexpr int MPEG_AUDIO_MAX_FRAME = 8192;
