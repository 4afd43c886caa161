// The values a track strip shows and what the engine mixes with: the volume
// fader's curve from −70 to +6 dB, the volume, pan and aux-send words of a
// track and the texts and typed values of the three controls.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr double kFaderBottomDb = -70.0;
constexpr double kFaderTopDb = 6.0;
constexpr int32_t kVolumeUnity = 32767; // 0 dB
constexpr int32_t kAuxSendFull = 32768;

// Fader position (0 … 1) to dB and back.
double FaderPositionToDb(double position);
double FaderDbToPosition(double dB);

// The track's volume word for a level; levels that land from 32501 to 32999
// snap to 0 dB so that a fader dragged near the middle mark stays at unity.
int32_t VolumeWordForDb(double dB);
// −70 dB for the words below −32767.
double VolumeWordToDb(int32_t volume);
// "off", " 0.0" or " %.1f".
void FormatVolumeText(double dB, char* text, size_t size);

// The pan knob: value 0 … 1, 0.5 in the centre.
int32_t PanWordForValue(double value);
double PanValueOfWord(int32_t pan);
double PanValueToDisplay(double value); // −90 … 90
double PanValueForTyped(double typed);
void FormatPanText(double value, char* text, size_t size);

// The aux send knobs: value 0 … 1 for sends 0 … 32768.
int32_t AuxSendWordForValue(double value);
double AuxValueOfWord(int32_t send);
double AuxValueToDisplay(double value); // dB; −40 for a knob near 0
double AuxValueForTyped(double typed);
void FormatAuxText(double value, char* text, size_t size);
