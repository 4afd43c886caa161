/*
 * Decodes the four-byte header in front of each MPEG audio frame. ParseMpegAudioHeader takes the
 * fields apart and uses the two lookup functions, whose result of 0 marks an index it must reject.
 * From bit rate and sample rate it then works out the frame length, which tells a scanner where
 * the next header should start.
 */
#include "platform/media/MpegAudio.h"

// kbit/s by [column][index]: MPEG-1 Layers I, II, III, MPEG-2/2.5 Layer I,
// Layers II and III.
static const short kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

int MpegBitRateKbps(int version, int layer, int index)
{
    if (index < 1 || index > 14 || layer < 1 || layer > 3)
        return 0;
    int column;
    if (version == 1)
        column = layer - 1;
    else if (version == 2 || version == 25)
        column = layer == 1 ? 3 : 4;
    else
        return 0;
    return kBitRates[column][index];
}

// MPEG-2 halves and MPEG-2.5 quarters the MPEG-1 rates, so index 0 gives 44100, 22050 or 11025.
int MpegSampleRate(int version, int index)
{
    static const int kMpeg1[3] = {44100, 48000, 32000};
    if (index < 0 || index > 2)
        return 0;
    switch (version) {
    case 1: return kMpeg1[index];
    case 2: return kMpeg1[index] / 2;
    case 25: return kMpeg1[index] / 4;
    default: return 0;
    }
}

// The caller must provide four readable bytes. The result is written only on success, and h may be
// null for a mere test.
bool ParseMpegAudioHeader(const BYTE* b, MpegAudioHeader* h)
{
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return false;
    int versionBits = (b[1] >> 3) & 3; // 0 2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
    int layerBits = (b[1] >> 1) & 3;   // 0 reserved, 1 III, 2 II, 3 I
    if (versionBits == 1 || layerBits == 0)
        return false;
    MpegAudioHeader r;
    r.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    r.layer = 4 - layerBits;
    r.bitRate = MpegBitRateKbps(r.version, r.layer, b[2] >> 4);
    r.sampleRate = MpegSampleRate(r.version, (b[2] >> 2) & 3);
    if (r.bitRate == 0 || r.sampleRate == 0)
        return false;
    r.padding = (b[2] >> 1) & 1;
    r.channels = (b[3] >> 6) == 3 ? 1 : 2;
    if (r.layer == 1) {
        r.frameLength = (12000 * r.bitRate / r.sampleRate + r.padding) * 4;
        r.samplesPerFrame = 384;
    } else if (r.layer == 2 || r.version == 1) {
        // Rounds down: 128 kbit/s at 44100 Hz gives 417 bytes, or 418 with padding.
        r.frameLength = 144000 * r.bitRate / r.sampleRate + r.padding;
        r.samplesPerFrame = 1152;
    } else {
        r.frameLength = 72000 * r.bitRate / r.sampleRate + r.padding;
        r.samplesPerFrame = 576;
    }
    if (h)
        *h = r;
    return true;
}
