/*
 * Loads a sound font into a fluidsynth synthesizer and plays MIDI jobs on it. Send does nothing
 * until Open has succeeded. A live device then sounds through an audio driver, while an offline
 * one adds samples to m_sound only as Send and WriteWav move the engine time on. Close frees the
 * fluidsynth objects but keeps the samples already rendered.
 */
#include "platform/media/MidiSynth.h"

#include <fluidsynth.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

fluid_synth_t* Synth(void* p) { return static_cast<fluid_synth_t*>(p); }

void PutLE(std::ofstream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

std::string ChooseSoundFont(const std::string& configured)
{
    std::error_code error;
    const std::filesystem::path chosen(configured);
    // A relative path or a missing file falls through to the packaged font. The error_code
    // overload makes a failed lookup false instead of an exception.
    if (!configured.empty() && chosen.is_absolute() && std::filesystem::is_regular_file(chosen, error))
        return configured;
    return std::filesystem::is_regular_file(kPackagedSoundFont, error) ? kPackagedSoundFont : std::string();
}

SoftSynthDevice::SoftSynthDevice(std::string soundFont, bool offline, int rate)
    : m_soundFont(std::move(soundFont)), m_offline(offline), m_rate(rate)
{
}

SoftSynthDevice::~SoftSynthDevice() { Close(); }

bool SoftSynthDevice::Open()
{
    if (m_synth)
        return true;
    if (m_soundFont.empty())
        return false;
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", m_rate);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth || fluid_synth_sfload(synth, m_soundFont.c_str(), 1) == FLUID_FAILED) {
        if (synth)
            delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return false;
    }
    // Stored before a driver is tried, so that Close can free both when none starts.
    m_settings = settings;
    m_synth = synth;
    if (!m_offline) {
        for (const char* driver : {"sdl2", "alsa"}) {
            fluid_settings_setstr(settings, "audio.driver", driver);
            if ((m_driver = new_fluid_audio_driver(settings, synth)))
                break;
        }
        if (!m_driver) {
            Close();
            return false;
        }
    }
    return true;
}

void SoftSynthDevice::Close()
{
    // The driver goes first because it still pulls sound from the synthesizer, and the settings
    // last because the synthesizer was created from them.
    if (m_driver)
        delete_fluid_audio_driver(static_cast<fluid_audio_driver_t*>(m_driver));
    if (m_synth)
        delete_fluid_synth(Synth(m_synth));
    if (m_settings)
        delete_fluid_settings(static_cast<fluid_settings_t*>(m_settings));
    m_driver = m_synth = m_settings = nullptr;
}

void SoftSynthDevice::RenderTo(uint32_t engineMs)
{
    if (!m_offline || !m_synth)
        return;
    // At 44100 Hz, 500 ms is 22050 frames; if 11025 are already there, 11025 more are written from
    // element 22050 on. A time at or before the rendered end adds nothing.
    const size_t frames = static_cast<size_t>(engineMs) * static_cast<size_t>(m_rate) / 1000;
    const size_t have = m_sound.size() / 2;
    if (frames <= have)
        return;
    m_sound.resize(frames * 2);
    fluid_synth_write_s16(Synth(m_synth), static_cast<int>(frames - have), &m_sound[have * 2], 0, 2, &m_sound[have * 2],
                          1, 2);
}

void SoftSynthDevice::Send(const MidiEngineJob& job, uint32_t engineMs)
{
    if (!m_synth)
        return;
    // Sound up to this job's time must be rendered before the job changes the synthesizer, or the
    // change would be heard too early.
    RenderTo(engineMs);
    fluid_synth_t* s = Synth(m_synth);
    const int channel = job.status & 0x0F;
    switch (job.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(s, channel, job.data1); break;
    case 0x90:
        if (job.data2)
            fluid_synth_noteon(s, channel, job.data1, job.data2);
        else
            fluid_synth_noteoff(s, channel, job.data1);
        break;
    case 0xA0: fluid_synth_key_pressure(s, channel, job.data1, job.data2); break;
    case 0xB0: fluid_synth_cc(s, channel, job.data1, job.data2); break;
    case 0xC0: fluid_synth_program_change(s, channel, job.data1); break;
    case 0xD0: fluid_synth_channel_pressure(s, channel, job.data1); break;
    // Two 7-bit halves, low one first: data1 0 and data2 64 give 8192, the centre.
    case 0xE0: fluid_synth_pitch_bend(s, channel, job.data1 | (job.data2 << 7)); break;
    default: break;
    }
}

bool SoftSynthDevice::WriteWav(const std::string& path, uint32_t untilMs)
{
    RenderTo(untilMs);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const auto bytes = static_cast<uint32_t>(m_sound.size() * sizeof(int16_t));
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    PutLE(out, 36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);
    PutLE(out, 2, 2);
    PutLE(out, static_cast<uint32_t>(m_rate), 4);
    PutLE(out, static_cast<uint32_t>(m_rate) * 4, 4);
    PutLE(out, 4, 2);
    PutLE(out, 16, 2);
    out.write("data", 4);
    PutLE(out, bytes, 4);
    out.write(reinterpret_cast<const char*>(m_sound.data()), bytes);
    return static_cast<bool>(out);
}
