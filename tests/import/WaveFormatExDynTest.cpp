/*
 * Sets PCM formats and checks the derived fields: 24-bit mono has a block align of 24 / 8 * 1 = 3
 * and, at 48000 Hz, 144000 bytes per second.
 */
#include "import/WaveFormatExDyn.h"

#include <gtest/gtest.h>

TEST(WaveFormatExDyn, FieldsFollowThePcmFormat)
{
    CWaveFormatExDyn format;
    struct Case {
        int bits, rate, channels;
        WORD blockAlign;
        DWORD bytesPerSecond;
    } cases[] = {
        {16, 44100, 2, 4, 176400},
        {24, 48000, 1, 3, 144000},
        {8, 22050, 2, 2, 44100},
    };
    // One object serves all cases, so each call must replace the previous format completely.
    for (const Case& c : cases) {
        format.SetPCMFormat(c.bits, c.rate, c.channels);
        EXPECT_EQ(format.GetFormatTag(), WAVE_FORMAT_PCM) << c.bits;
        EXPECT_EQ(format.GetChannels(), c.channels) << c.bits;
        EXPECT_EQ(format.GetSamplesPerSec(), DWORD(c.rate)) << c.bits;
        EXPECT_EQ(format.GetBlockAlign(), c.blockAlign) << c.bits;
        EXPECT_EQ(format.GetAvgBytesPerSec(), c.bytesPerSecond) << c.bits;
    }
}
