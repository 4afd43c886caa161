// The virtual audio device in place of every output while it lives; at its
// end playback is stopped and the play units are closed.
#pragma once

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "platform/media/AudioOutput.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct VirtualAudio {
    VirtualAudio() { UseVirtualAudioDevice(&device); }
    ~VirtualAudio()
    {
        StopPlaying();
        CloseAllPlayUnits();
        DispatchWaveOutDoneMessages(0);
        UseVirtualAudioDevice(nullptr);
    }
    VirtualAudio(const VirtualAudio&) = delete;
    VirtualAudio& operator=(const VirtualAudio&) = delete;

    CVirtualAudioDevice device;
};

// The frequency of the strongest partial of what the device played (16-bit
// stereo at the first play unit's rate) from `from` to `to` seconds, as
// tone_frequency.py measures it in a wave file written into the folder.
inline double PlayedToneFrequency(const CVirtualAudioDevice& device, const std::filesystem::path& folder,
                                  const char* from, const char* to)
{
    const std::string raw = folder / "played.raw", wav = folder / "played.wav";
    const auto& bytes = device.Played();
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_EQ(tev::test::RunCommand({"sox", "-t", "raw", "-r", std::to_string(PlayUnits[0].pu_SampleRate), "-e",
                                     "signed", "-b", "16", "-c", "2", raw, wav})
                  .exitCode,
              0);
    const auto tone = tev::test::RunPythonScript("support/tone_frequency.py", {wav, from, to});
    EXPECT_EQ(tone.exitCode, 0) << tone.output;
    double frequency = 0;
    std::istringstream(tone.output) >> frequency;
    return frequency;
}
