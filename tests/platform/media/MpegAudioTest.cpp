/*
 * Checks the MPEG audio header parser and the ACM calls that convert compressed sound to PCM. The
 * header test runs a table of four-byte headers through ParseMpegAudioHeader. The ACM tests follow
 * two paths: MPEG Layer III works only between adding and removing a codec driver, while IMA ADPCM
 * opens with no driver added by the test. The driver test has to undo its registration, because
 * the list of drivers outlives a single call.
 */
#include "platform/media/Acm.h"
#include "platform/media/MpegAudio.h"

#include <gtest/gtest.h>

TEST(MpegAudio, HeadersGiveRatesLengthsAndRejectReservedFields)
{
    struct Case {
        BYTE bytes[4];
        bool valid;
        int version, layer, bitRate, sampleRate, channels, frameLength, samplesPerFrame;
    };
    const Case cases[] = {
        {{0xFF, 0xFB, 0x90, 0x44}, true, 1, 3, 128, 44100, 2, 417, 1152},                  // MPEG-1 Layer III
        {{0xFF, 0xFB, 0x92, 0xC4}, true, 1, 3, 128, 44100, 1, 418, 1152},                  // padded, mono
        {{0xFF, 0xFD, 0x94, 0x04}, true, 1, 2, 160, 48000, 2, 480, 1152},                  // MPEG-1 Layer II
        {{0xFF, 0xFF, 0x10, 0x00}, true, 1, 1, 32, 44100, 2, 32 * 12000 / 44100 * 4, 384}, // Layer I
        {{0xFF, 0xF3, 0x80, 0xC0}, true, 2, 3, 64, 22050, 1, 72000 * 64 / 22050, 576},     // MPEG-2 Layer III
        {{0xFF, 0xE3, 0x80, 0x00}, true, 25, 3, 64, 11025, 2, 72000 * 64 / 11025, 576},    // MPEG-2.5
        {{0xFF, 0xFB, 0x00, 0x44}, false, 0, 0, 0, 0, 0, 0, 0},                            // free-format bit rate
        {{0xFF, 0xFB, 0xF0, 0x44}, false, 0, 0, 0, 0, 0, 0, 0},                            // bit-rate index 15
        {{0xFF, 0xFB, 0x9C, 0x44}, false, 0, 0, 0, 0, 0, 0, 0},                            // sample-rate index 3
        {{0xFF, 0xF9, 0x90, 0x44}, false, 0, 0, 0, 0, 0, 0, 0},                            // layer 0
        {{0xFF, 0xEB, 0x90, 0x44}, false, 0, 0, 0, 0, 0, 0, 0},                            // reserved version
        {{0xFE, 0xFB, 0x90, 0x44}, false, 0, 0, 0, 0, 0, 0, 0},                            // no sync
    };
    for (const Case& c : cases) {
        MpegAudioHeader h;
        ASSERT_EQ(ParseMpegAudioHeader(c.bytes, &h), c.valid) << std::hex << int(c.bytes[1]) << int(c.bytes[2]);
        // The fields of a refused header are not compared; the zeros in those rows are fillers.
        if (!c.valid)
            continue;
        EXPECT_EQ(h.version, c.version);
        EXPECT_EQ(h.layer, c.layer);
        EXPECT_EQ(h.bitRate, c.bitRate);
        EXPECT_EQ(h.sampleRate, c.sampleRate);
        EXPECT_EQ(h.channels, c.channels);
        EXPECT_EQ(h.frameLength, c.frameLength);
        EXPECT_EQ(h.samplesPerFrame, c.samplesPerFrame);
    }
}

TEST(Acm, MpegAudioNeedsTheInstalledCodecDriver)
{
    WAVEFORMATEX mp3{WAVE_FORMAT_MPEGLAYER3, 2, 44100, 16000, 1, 0, 0};
    WAVEFORMATEX pcm{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    ACMFORMATTAGDETAILS d{};
    d.cbStruct = sizeof d;
    d.dwFormatTag = WAVE_FORMAT_MPEGLAYER3;
    // The query flag only asks whether the conversion is possible, so no stream pointer is needed
    // and nothing has to be closed.
    EXPECT_EQ(acmStreamOpen(nullptr, nullptr, &mp3, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_QUERY), ACMERR_NOTPOSSIBLE);
    EXPECT_EQ(acmFormatTagDetails(nullptr, &d, ACM_FORMATTAGDETAILSF_FORMATTAG), ACMERR_NOTPOSSIBLE);

    HMODULE module = AcmLoadCodecModule("L3CODECP.ACM");
    ASSERT_NE(module, nullptr);
    HACMDRIVERID driver = nullptr;
    // The global flag alone doesn't say what is being added; it has to be joined with the function
    // flag, as in the next call.
    EXPECT_EQ(acmDriverAdd(&driver, module, AcmGetDriverProc(module), 0, ACM_DRIVERADDF_GLOBAL), MMSYSERR_INVALFLAG);
    ASSERT_EQ(
        acmDriverAdd(&driver, module, AcmGetDriverProc(module), 0, ACM_DRIVERADDF_FUNCTION | ACM_DRIVERADDF_GLOBAL),
        MMSYSERR_NOERROR);
    EXPECT_EQ(acmStreamOpen(nullptr, nullptr, &mp3, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_QUERY), MMSYSERR_NOERROR);
    EXPECT_EQ(acmFormatTagDetails(nullptr, &d, ACM_FORMATTAGDETAILSF_FORMATTAG), MMSYSERR_NOERROR);
    EXPECT_STREQ(d.szFormatTag, "MPEG Layer-3");
    WAVEFORMATEX mono = pcm;
    mono.nChannels = 1;
    EXPECT_EQ(acmStreamOpen(nullptr, nullptr, &mp3, &mono, nullptr, 0, 0, ACM_STREAMOPENF_QUERY), ACMERR_NOTPOSSIBLE)
        << "the destination keeps the source's channels";
    // The driver goes before its module, since the driver's procedure was obtained from that
    // module. Afterwards the same query fails again, as it did at the start.
    EXPECT_EQ(acmDriverRemove(driver, 0), MMSYSERR_NOERROR);
    AcmFreeCodecModule(module);
    EXPECT_EQ(acmStreamOpen(nullptr, nullptr, &mp3, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_QUERY), ACMERR_NOTPOSSIBLE);
    EXPECT_EQ(AcmLoadCodecModule("other.acm"), nullptr);
}

TEST(Acm, BlockCodecsConvertWholeBlocksThatFitTheDestination)
{
    // IMA ADPCM mono, 256-byte blocks of 505 samples; silence decodes to 0.
    BYTE format[20] = {};
    WAVEFORMATEX* f = reinterpret_cast<WAVEFORMATEX*>(format);
    *f = WAVEFORMATEX{WAVE_FORMAT_IMA_ADPCM, 1, 8000, 4055, 256, 4, 2};
    // The two bytes after the 18-byte WAVEFORMATEX hold the count, low byte first: 0x01F9 is 505.
    // They are the extra bytes announced by the 2 that ends the structure above.
    format[18] = 0xF9; // 505 samples per block
    format[19] = 0x01;
    WAVEFORMATEX pcm{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    HACMSTREAM s = nullptr;
    ASSERT_EQ(acmStreamOpen(&s, nullptr, f, &pcm, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
    DWORD out = 0;
    // One 256-byte block gives 505 samples of 2 bytes, 1010 bytes in all.
    EXPECT_EQ(acmStreamSize(s, 256, &out, ACM_STREAMSIZEF_SOURCE), MMSYSERR_NOERROR);
    EXPECT_EQ(out, 1010u);
    // Sizing from the destination rounds up to whole blocks: 1011 bytes is one more than a block
    // decodes to, so the answer is two blocks, 512 bytes.
    EXPECT_EQ(acmStreamSize(s, 1011, &out, ACM_STREAMSIZEF_DESTINATION), MMSYSERR_NOERROR);
    EXPECT_EQ(out, 512u);

    // The source holds two whole blocks and 188 spare bytes. Decoding both would take 2020 bytes,
    // so the 1500-byte destination is what limits the conversion to one.
    std::vector<BYTE> src(700, 0), dst(1500, 0xEE);
    ACMSTREAMHEADER h{};
    h.cbStruct = sizeof h;
    h.pbSrc = src.data();
    h.cbSrcLength = 700;
    h.pbDst = dst.data();
    h.cbDstLength = 1500;
    // A header is refused until it has been prepared for the stream.
    EXPECT_EQ(acmStreamConvert(s, &h, ACM_STREAMCONVERTF_BLOCKALIGN), ACMERR_UNPREPARED);
    ASSERT_EQ(acmStreamPrepareHeader(s, &h, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(acmStreamConvert(s, &h, ACM_STREAMCONVERTF_BLOCKALIGN), MMSYSERR_NOERROR);
    EXPECT_EQ(h.cbSrcLengthUsed, 256u) << "a second block would not fit the destination";
    EXPECT_EQ(h.cbDstLengthUsed, 1010u);
    // The header is released while its stream is still open.
    acmStreamUnprepareHeader(s, &h, 0);
    acmStreamClose(s, 0);
}
