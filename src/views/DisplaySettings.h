// The program's display settings word as the views read it: what the
// arranger leaves out or shows of every object. The shell's settings set
// it; 0 shows waveforms and only the selected objects' transitions.
#pragma once

#include <cstdint>

constexpr uint32_t DISPLAY_NO_WAVEFORMS = 0x2;
constexpr uint32_t DISPLAY_ALL_TRANSITIONS = 0x8;

inline uint32_t& ViewDisplaySettings()
{
    static uint32_t word = 0;
    return word;
}

inline bool IsDisplaySettingOn(uint32_t bit) { return (ViewDisplaySettings() & bit) != 0; }

// The program's audio display flags: volumes shown in decibels, with their
// own line over the object.
constexpr uint32_t AUDIO_DISPLAY_DECIBEL = 0x4000;

inline uint32_t& ViewAudioDisplayFlags()
{
    static uint32_t word = 0;
    return word;
}
