// The sound format of a recording: the preset's rate asked of the pin, the
// video device's own sound checked against what it offers, with the message
// and the code of each mismatch.
#include "tvcapture/RecordAudioFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

WAVEFORMATEX Pcm(DWORD rate, WORD channels, WORD bits = 16)
{
    // Bytes for one sample of all channels: 16-bit stereo gives 2 * 16 / 8 = 4, and at 48000 Hz
    // 192000 bytes a second.
    const WORD align = WORD(channels * bits / 8);
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

TEST(RecordAudioFormatTest, TheWantedFormatIsThePresetsRateInSixteenBitsWithThePinsChannels)
{
    // The pin's 8-bit mono at 48000 Hz differs from the result in rate and depth, so the derived
    // fields must be computed anew: 1 * 16 / 8 = 2 bytes a block, times 44100 is 88200 a second.
    const WAVEFORMATEX wanted = WantedRecordWaveFormat(Pcm(48000, 1, 8), 44100);
    EXPECT_EQ(wanted.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(wanted.nChannels, 1);
    EXPECT_EQ(wanted.nSamplesPerSec, 44100u);
    EXPECT_EQ(wanted.wBitsPerSample, 16);
    EXPECT_EQ(wanted.nBlockAlign, 2);
    EXPECT_EQ(wanted.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(WantedRecordWaveFormat(Pcm(32000, 2), -1).nSamplesPerSec, 32000u) << "a preset without a rate";
    EXPECT_EQ(WantedRecordWaveFormat(WAVEFORMATEX{}, 48000).nChannels, 2) << "a pin that tells nothing";
}

TEST(RecordAudioFormatTest, WhatTheVideoDevicesSoundLacksIsToldWithItsCode)
{
    struct Case {
        const char* what;
        std::vector<WAVEFORMATEX> offered;
        WAVEFORMATEX wanted;
        bool ownSound, recorder;
        // The low 16 bits of a failure code with a message hold the message number, as 0x1417 is
        // 5143. The recorder's missing rate is the exception: 0x141C is 5148, yet the message
        // stays 5143.
        HRESULT code;
        UINT message;
        std::vector<std::string> texts; // in the message, in this order
    };
    // With the device's own sound, a missing rate is told first, then a wrong channel count where
    // no offered format has the wanted one. What remains, such as a fitting rate and channel count
    // in different formats or only the bit depth differing, gets the general code. Another
    // device's sound passes despite a mismatch, but an empty offer fails for both, without a
    // message.
    const std::vector<Case> cases = {
        {"offered exactly", {Pcm(44100, 2), Pcm(48000, 2)}, Pcm(48000, 2), true, false, S_OK, 0, {}},
        {"the rate missing: the offered rates listed",
         {Pcm(32000, 2), Pcm(44100, 2)},
         Pcm(48000, 2),
         true,
         false,
         HRESULT(0x80071417u),
         5143,
         {"48000 Hz", "32000, 44100 Hz"}},
        {"the rate missing for the recorder",
         {Pcm(32000, 2)},
         Pcm(48000, 2),
         true,
         true,
         HRESULT(0x8007141Cu),
         5143,
         {"48000", "32000 Hz"}},
        {"the rate only in mono",
         {Pcm(48000, 1)},
         Pcm(48000, 2),
         true,
         false,
         HRESULT(0x80072419u),
         9241,
         {"stereo", "solo mono"}},
        {"the rate only in stereo for the recorder",
         {Pcm(48000, 2)},
         Pcm(48000, 1),
         true,
         true,
         HRESULT(0x80072418u),
         9240,
         {"mono", "solo stereo"}},
        {"rate and channels offered, not together",
         {Pcm(48000, 1), Pcm(44100, 2)},
         Pcm(48000, 2),
         true,
         false,
         HRESULT(0x80072416u),
         9238,
         {}},
        {"the same for the recorder",
         {Pcm(48000, 1), Pcm(44100, 2)},
         Pcm(48000, 2),
         true,
         true,
         HRESULT(0x80072417u),
         9239,
         {}},
        {"eight bits where sixteen are wanted",
         {Pcm(48000, 2, 8)},
         Pcm(48000, 2),
         true,
         false,
         HRESULT(0x80072416u),
         9238,
         {}},
        {"another sound device is trusted", {Pcm(32000, 1)}, Pcm(48000, 2), false, false, S_OK, 0, {}},
        {"no PCM offered", {}, Pcm(48000, 2), false, false, E_FAIL, 0, {}},
        {"no PCM offered by the video device", {}, Pcm(48000, 2), true, true, E_FAIL, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RecordAudioFormatCheck check = CheckRecordAudioFormat(c.offered, c.wanted, c.ownSound, c.recorder);
        EXPECT_EQ(check.code, c.code);
        EXPECT_EQ(check.message, c.message);
        // Text and message number come together or not at all, so the cases that list no expected
        // texts still need a non-empty text when they have a number.
        EXPECT_EQ(check.text.empty(), c.message == 0);
        size_t from = 0;
        for (const std::string& text : c.texts) {
            const size_t at = check.text.find(text, from);
            EXPECT_NE(at, std::string::npos) << text << " in " << check.text;
            // The next search starts behind this hit, which enforces the order of the texts. After
            // a miss the position stays, so the remaining texts are still checked.
            from = at == std::string::npos ? from : at + text.size();
        }
    }
}

} // namespace
