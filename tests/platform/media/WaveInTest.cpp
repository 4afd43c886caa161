// Wave-in on the virtual input: headers fill in order and come back through
// the callback with what they hold; nothing is taken before the start or
// after a stop; stop returns a partly filled header, reset returns the rest.
#include "platform/media/AudioInput.h"
#include "platform/media/WaveIn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

WAVEFORMATEX Mono16()
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 22050;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = 44100;
    return f;
}

std::vector<WAVEHDR*> g_returned;

void CALLBACK_Data(HWAVEIN, UINT message, DWORD_PTR, DWORD_PTR header, DWORD_PTR)
{
    if (message == WIM_DATA)
        g_returned.push_back(reinterpret_cast<WAVEHDR*>(header));
}

class WaveInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_returned.clear();
        std::vector<uint8_t> source(2 * 100);
        for (size_t i = 0; i < 100; ++i) {
            const int16_t v = static_cast<int16_t>(i * 3 - 100);
            std::memcpy(&source[2 * i], &v, 2);
        }
        input.SetSource(source, false);
        UseVirtualAudioInput(&input);
        for (int i = 0; i < 3; ++i) {
            data[i].assign(40, 0);
            headers[i] = WAVEHDR{};
            headers[i].lpData = reinterpret_cast<LPSTR>(data[i].data());
            headers[i].dwBufferLength = 40; // 20 frames
        }
    }
    void TearDown() override { UseVirtualAudioInput(nullptr); }
    int16_t Value(int header, int frame) const
    {
        int16_t v;
        std::memcpy(&v, data[header].data() + 2 * frame, 2);
        return v;
    }

    CVirtualAudioInput input;
    std::vector<uint8_t> data[3];
    WAVEHDR headers[3];
};

TEST_F(WaveInTest, HeadersFillInOrderAndComeBackWithWhatTheyHold)
{
    HWAVEIN device = nullptr;
    const WAVEFORMATEX format = Mono16();
    ASSERT_EQ(waveInGetNumDevs(), 1u);
    ASSERT_EQ(waveInOpen(&device, 0, &format, reinterpret_cast<DWORD_PTR>(&CALLBACK_Data), 0, CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    EXPECT_EQ(waveInAddBuffer(device, &headers[0], sizeof(WAVEHDR)), WAVERR_UNPREPARED);
    for (WAVEHDR& h : headers) {
        ASSERT_EQ(waveInPrepareHeader(device, &h, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInAddBuffer(device, &h, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(input.Step(10), 0u); // not started: the device takes nothing
    ASSERT_EQ(waveInStart(device), MMSYSERR_NOERROR);
    EXPECT_EQ(input.Step(25), 25u);
    ASSERT_EQ(g_returned.size(), 1u);
    EXPECT_EQ(g_returned[0], &headers[0]);
    EXPECT_EQ(headers[0].dwBytesRecorded, 40u);
    EXPECT_TRUE(headers[0].dwFlags & WHDR_DONE);
    EXPECT_EQ(Value(0, 0), -100);
    EXPECT_EQ(Value(0, 19), 19 * 3 - 100);
    EXPECT_EQ(waveInUnprepareHeader(device, &headers[1], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);

    // Stop hands back the header being filled with its 5 frames.
    ASSERT_EQ(waveInStop(device), MMSYSERR_NOERROR);
    ASSERT_EQ(g_returned.size(), 2u);
    EXPECT_EQ(g_returned[1], &headers[1]);
    EXPECT_EQ(headers[1].dwBytesRecorded, 10u);
    EXPECT_EQ(Value(1, 4), 24 * 3 - 100);
    EXPECT_EQ(input.Step(10), 0u);
    EXPECT_EQ(waveInClose(device), WAVERR_STILLPLAYING);
    ASSERT_EQ(waveInReset(device), MMSYSERR_NOERROR);
    ASSERT_EQ(g_returned.size(), 3u);
    EXPECT_EQ(headers[2].dwBytesRecorded, 0u);
    for (WAVEHDR& h : headers)
        EXPECT_EQ(waveInUnprepareHeader(device, &h, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInClose(device), MMSYSERR_NOERROR);
    EXPECT_FALSE(input.IsOpen());
}

TEST_F(WaveInTest, FormatsAndDevicesThatCannotCaptureAreRefused)
{
    HWAVEIN device = nullptr;
    WAVEFORMATEX format = Mono16();
    EXPECT_EQ(waveInOpen(nullptr, 0, &format, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInOpen(&device, 1, &format, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    format.wBitsPerSample = 24;
    EXPECT_EQ(waveInOpen(&device, 0, &format, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
    format = Mono16();
    input.SetRefuseOpen(true);
    EXPECT_EQ(waveInOpen(&device, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
    WAVEINCAPS caps{};
    ASSERT_EQ(waveInGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Virtual input");
}

// SDL's driver for machines without sound offers a capture device of
// silence; the system's inputs list none of it. In a child process, as the
// audio subsystem keeps the driver it first started with.
TEST(AudioInputSdl, TheSilentDriverListsNoSystemInput)
{
    EXPECT_EXIT(
        {
            UseVirtualAudioInput(nullptr);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            int listed = 0;
            for (UINT device = 0; device < GetAudioInputDeviceCount(); ++device)
                listed += IsAudioInputDeviceListed(device) ? 1 : 0;
            std::exit(GetAudioInputDeviceCount() >= 2 && listed == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Whether the machine's ALSA lists a capture device.
bool AlsaHasCaptureDevice()
{
    std::ifstream pcms("/proc/asound/pcm");
    for (std::string line; std::getline(pcms, line);)
        if (line.find("capture") != std::string::npos)
            return true;
    return false;
}

// On a machine with an ALSA capture device, the system's inputs list it and
// the first one listed captures sound once running (the bytes come at the
// device's pace). In a child process, as the audio subsystem keeps the
// driver it first started with.
TEST(AudioInputSdl, AMachinesAlsaInputIsListedAndCaptures)
{
    if (!AlsaHasCaptureDevice())
        GTEST_SKIP() << "this machine has no ALSA capture device";
    EXPECT_EXIT(
        {
            UseVirtualAudioInput(nullptr);
            setenv("SDL_AUDIODRIVER", "alsa", 1);
            UINT listed = 0;
            while (listed < GetAudioInputDeviceCount() && !IsAudioInputDeviceListed(listed))
                ++listed;
            if (listed == GetAudioInputDeviceCount())
                std::exit(1);
            std::unique_ptr<IAudioInputBackend> input = OpenAudioInputBackend(listed);
            std::atomic<size_t> captured = 0;
            if (!input || !input->Open(Mono16(), [&](const uint8_t*, size_t bytes) { captured += bytes; }))
                std::exit(2);
            input->SetRunning(true);
            for (int wait = 0; wait < 100 && captured < 4410; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            input->Close();
            std::exit(captured >= 4410 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
