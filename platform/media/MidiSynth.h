// The MIDI engine's software synthesizer: a General MIDI sound font played
// by fluidsynth, live through its audio driver or rendered offline into a
// WAV file on the engine's times. Only the packaged sound font or one
// configured by absolute path is loaded; nothing is fetched.
#pragma once

#include "platform/media/MidiEngine.h"

#include <string>
#include <vector>

constexpr const char* kPackagedSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The sound font to load: the configured one when it is an absolute path
// to an existing file, else the packaged one; empty when neither exists.
std::string ChooseSoundFont(const std::string& configured);

class SoftSynthDevice : public MidiOutputDevice {
public:
    // `offline`: no audio driver; the sound is kept for WriteWav.
    SoftSynthDevice(std::string soundFont, bool offline, int rate = 44100);
    ~SoftSynthDevice() override;
    std::string Name() const override { return "Software synthesizer"; }
    bool Open() override;
    void Send(const MidiEngineJob& job, uint32_t engineMs) override;
    void Close() override;
    // Renders on to the engine time and writes the offline sound as 16-bit
    // stereo; false when it cannot be written.
    bool WriteWav(const std::string& path, uint32_t untilMs);

private:
    void RenderTo(uint32_t engineMs);

    std::string m_soundFont;
    bool m_offline;
    int m_rate;
    void* m_settings = nullptr;
    void* m_synth = nullptr;
    void* m_driver = nullptr;
    std::vector<int16_t> m_sound; // interleaved stereo
};
