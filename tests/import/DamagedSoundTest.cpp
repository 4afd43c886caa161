// A video whose sound changes its format mid-stream (damaged frame headers,
// or two recordings joined): the sound keeps the format it opened with, and
// no read writes outside the caller's buffer.
#include "TestSupport.h"

#include "import/ImportInterfaces.h"
#include "import/MediaFileReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST(DamagedSound, AChangeOfChannelsMidStreamKeepsTheOpenedFormatAndTheBuffersBounds)
{
    // A mono MPEG program stream followed by a stereo one, as one file.
    const std::string path = tev::test::FuzzRegressionInput("videofile/sound-turns-from-mono-to-stereo.mpg");
    IZQVideoImportPlugIn* module = CreateMpegReaderModule();
    ASSERT_NE(module, nullptr);
    IZQBasicAudioReader* audio = nullptr;
    ASSERT_EQ(module->QueryInterface(IID_IZQBasicAudioReader, reinterpret_cast<void**>(&audio)), S_OK);
    module->Release();
    ASSERT_EQ(audio->InitAudioStream(path.c_str(), nullptr, 0, nullptr), S_OK);
    ASSERT_EQ(audio->BeginAudioRead(0, 0), S_OK);
    AudioStreamInfo info{};
    info.asi_Size = sizeof info;
    ASSERT_EQ(audio->GetAudioInfo(&info, 0), S_OK);
    EXPECT_EQ(info.asi_Format.nChannels, 1);
    ASSERT_EQ(info.asi_Format.nBlockAlign, 2);

    // Two seconds in blocks, each with a guard behind it.
    constexpr DWORD kBlock = 4096, kGuard = 64;
    std::vector<int16_t> sound;
    std::vector<unsigned char> buffer(kBlock + kGuard);
    for (LONGLONG at = 0; at < 2 * 44100;) {
        std::memset(buffer.data(), 0xA5, buffer.size());
        DWORD got = 0;
        if (audio->GetAudioBuffer(at, buffer.data(), kBlock, &got) != S_OK || got == 0)
            break;
        ASSERT_LE(got, kBlock);
        ASSERT_EQ(got % 2, 0u);
        for (DWORD i = kBlock; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xA5) << "written past the buffer at " << at;
        const auto* values = reinterpret_cast<const int16_t*>(buffer.data());
        sound.insert(sound.end(), values, values + got / 2);
        at += got / 2;
    }
    audio->Release();

    // The stereo part is there, both its channels (880 Hz left, 1320 Hz
    // right) mixed into the one opened: not 440.
    ASSERT_GT(sound.size(), 80000u);
    const auto level = [&](double frequency, size_t from) {
        double re = 0, im = 0;
        for (size_t i = from; i < from + 8820; ++i) {
            re += sound[i] * std::cos(2 * M_PI * frequency * double(i) / 44100.0);
            im += sound[i] * std::sin(2 * M_PI * frequency * double(i) / 44100.0);
        }
        return std::hypot(re, im);
    };
    EXPECT_GT(level(440, 11025), 10 * level(880, 11025));
    EXPECT_GT(level(880, 55125), 10 * level(440, 55125));
    EXPECT_GT(level(1320, 55125), 0.5 * level(880, 55125)) << "the right channel is in the mix too";
}

TEST(DamagedSound, ASoundAtARateNoProjectRunsAtIsNotOpened)
{
    // An AVI whose PCM sound claims 1,635,018,093 Hz: its byte rate would
    // overflow, and the overview and the project would be sized by it.
    const std::string path = tev::test::FuzzRegressionInput("videofile/avi-sound-at-1.6-ghz.avi");
    IZQVideoImportPlugIn* module = CreateAviStreamReader();
    ASSERT_NE(module, nullptr);
    IZQBasicAudioReader* audio = nullptr;
    ASSERT_EQ(module->QueryInterface(IID_IZQBasicAudioReader, reinterpret_cast<void**>(&audio)), S_OK);
    module->Release();
    EXPECT_EQ(audio->InitAudioStream(path.c_str(), nullptr, 0, nullptr), E_FAIL);
    AudioStreamInfo info{};
    info.asi_Size = sizeof info;
    EXPECT_NE(audio->GetAudioInfo(&info, 0), S_OK);
    audio->Release();
}

} // namespace
