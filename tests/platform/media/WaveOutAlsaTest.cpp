// The ALSA devices after the default output, on a private ALSA
// configuration without any sound card: the names are those aplay lists,
// their formats are probed, a device that cannot be opened offers none, and
// wave-out plays its headers into a file PCM in order, no faster than they
// play, and lets go of the PCM when closed.
#include "platform/media/AudioOutput.h"
#include "platform/media/WaveOut.h"

#include "tests/support/OpenDescriptors.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

using namespace tev::test;

namespace {

std::atomic<int> g_alsaDone{0};

void CALLBACK_AlsaDone(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR, DWORD_PTR)
{
    if (message == WOM_DONE)
        ++g_alsaDone;
}

class WaveOutAlsa : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseVirtualAudioDevice(nullptr);
        WriteFileText(temp / "asound.conf",
                      "pcm.silent {\n"
                      "    type null\n"
                      "    hint { show on description \"Nothing at all\" }\n"
                      "}\n"
                      "pcm.tape {\n"
                      "    type file\n"
                      "    slave.pcm { type null }\n"
                      "    file \"" +
                          (temp / "played.raw") +
                          "\"\n"
                          "    format raw\n"
                          "    hint { show on description \"Into a file\" }\n"
                          "}\n"
                          "pcm.unplugged {\n"
                          "    type hw\n"
                          "    card 7\n"
                          "    hint { show on description \"A card that is not there\" }\n"
                          "}\n");
        setenv("ALSA_CONFIG_PATH", (temp / "asound.conf").c_str(), 1);
    }
    void TearDown() override { unsetenv("ALSA_CONFIG_PATH"); }

    // The device named so, else the device count.
    static UINT DeviceNamed(const std::string& name)
    {
        UINT device = 0;
        while (device < GetAudioOutputDeviceCount() && GetAudioOutputDeviceName(device) != name)
            ++device;
        return device;
    }

    TempDir temp;
};

TEST_F(WaveOutAlsa, TheDevicesAfterTheDefaultOutputAreThePcmsAplayLists)
{
    ASSERT_TRUE(OnPath("aplay"));
    const CommandResult listed = RunCommand({"aplay", "-L"});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    std::vector<std::string> names;
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != ' ' && line[0] != '\t')
            names.push_back(line);
    ASSERT_EQ(names, (std::vector<std::string>{"silent", "tape", "unplugged"})) << listed.output;

    ASSERT_EQ(waveOutGetNumDevs(), 1 + names.size());
    EXPECT_EQ(GetAudioOutputDeviceName(0), "Default output");
    std::vector<std::string> all{"Default output"};
    all.insert(all.end(), names.begin(), names.end());
    EXPECT_EQ(GetAudioOutputDeviceNames(), all);
    for (size_t i = 0; i < names.size(); ++i) {
        WAVEOUTCAPS caps{};
        ASSERT_EQ(waveOutGetDevCaps(UINT(i + 1), &caps, sizeof caps), MMSYSERR_NOERROR);
        EXPECT_EQ(caps.szPname, names[i]);
        EXPECT_EQ(caps.vDriverVersion, 0u);
        EXPECT_EQ(caps.wMid, 0);
        EXPECT_EQ(caps.wPid, 0);
        EXPECT_EQ(caps.dwSupport, 0u);
        // Every classic format on the null and file PCMs; nothing from a card that is not there.
        EXPECT_EQ(caps.dwFormats, names[i] == "unplugged" ? 0u : 0xFFFu) << names[i];
    }
    WAVEOUTCAPS caps{};
    EXPECT_EQ(waveOutGetDevCaps(UINT(1 + names.size()), &caps, sizeof caps), MMSYSERR_BADDEVICEID);

    // A virtual device stands for them all.
    CVirtualAudioDevice virtualDevice;
    UseVirtualAudioDevice(&virtualDevice);
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    EXPECT_EQ(GetAudioOutputDeviceNames(), std::vector<std::string>{"Virtual output"});
    UseVirtualAudioDevice(nullptr);
}

TEST_F(WaveOutAlsa, HeadersPlayIntoTheFilePcmInOrder)
{
    const UINT tape = DeviceNamed("tape");
    ASSERT_LT(tape, GetAudioOutputDeviceCount());
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 22050;
    f.wBitsPerSample = 8;
    f.nBlockAlign = 1;
    f.nAvgBytesPerSec = 22050;
    g_alsaDone = 0;
    const int descriptors = OpenDescriptors();
    const auto opened = std::chrono::steady_clock::now();
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, tape, &f, reinterpret_cast<DWORD_PTR>(&CALLBACK_AlsaDone), 0, CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    std::vector<uint8_t> a(2205, 0x11), b(4410, 0x22); // 0.1 s and 0.2 s
    for (size_t i = 0; i < b.size(); i += 7)
        b[i] = uint8_t(i);
    WAVEHDR ha{}, hb{};
    ha.lpData = reinterpret_cast<LPSTR>(a.data());
    ha.dwBufferLength = DWORD(a.size());
    hb.lpData = reinterpret_cast<LPSTR>(b.data());
    hb.dwBufferLength = DWORD(b.size());
    for (WAVEHDR* h : {&ha, &hb}) {
        ASSERT_EQ(waveOutPrepareHeader(out, h, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(out, h, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    ASSERT_TRUE(WaitUntil([] { return g_alsaDone == 2; }));
    // The file takes bytes at once; the device still plays them at their
    // rate, ahead by no more than 0.2 s: 0.3 s of headers take 0.1 s at least.
    EXPECT_GE(std::chrono::steady_clock::now() - opened, std::chrono::milliseconds(95));
    EXPECT_TRUE(ha.dwFlags & WHDR_DONE);
    EXPECT_TRUE(hb.dwFlags & WHDR_DONE);
    ASSERT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
    EXPECT_EQ(OpenDescriptors(), descriptors) << "the PCM and its file are closed";

    std::ifstream file(temp / "played.raw", std::ios::binary);
    const std::vector<uint8_t> played{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<uint8_t> wanted = a;
    wanted.insert(wanted.end(), b.begin(), b.end());
    ASSERT_GE(played.size(), wanted.size());
    EXPECT_TRUE(std::equal(wanted.begin(), wanted.end(), played.begin())) << "the headers, in order";
    for (size_t i = wanted.size(); i < played.size(); ++i)
        ASSERT_EQ(played[i], 0x80) << "8-bit silence after the queue ran empty, at " << i;
}

TEST_F(WaveOutAlsa, ADeviceThatCannotBeOpenedIsRefused)
{
    const UINT unplugged = DeviceNamed("unplugged");
    ASSERT_LT(unplugged, GetAudioOutputDeviceCount());
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 2;
    f.nSamplesPerSec = 44100;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 4;
    f.nAvgBytesPerSec = 44100 * 4;
    HWAVEOUT out = nullptr;
    EXPECT_EQ(waveOutOpen(&out, unplugged, &f, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
    EXPECT_EQ(out, nullptr);
    // Once the configuration no longer names it, there is no such driver.
    unsetenv("ALSA_CONFIG_PATH");
    WriteFileText(temp / "asound.conf", "pcm.silent { type null hint { show on description \"x\" } }\n");
    setenv("ALSA_CONFIG_PATH", (temp / "asound.conf").c_str(), 1);
    EXPECT_EQ(waveOutOpen(&out, 2, &f, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_BADDEVICEID);
}

} // namespace
