// The FFT filter's presets tev4 ships: a few filter curves drawn here as
// gain over frequency, each written as a ".frf" settings file with its
// ".frfx" curve of 1024 little-endian floats (the bins of a 2048-point FFT
// at 44.1 kHz) into the content's "fx-preset/FFT-Filter", with the names
// the preset lists show in the folder's "translation.ini".
#pragma once

#include <string>

enum class FilterShape { LowCut, HighCut, Voice, Telephone, LessBoom };

struct FilterPresetLook {
    FilterShape shape;
    const char* file; // the file's base name, language-neutral
    const char* name; // the name shown
};

inline constexpr FilterPresetLook kShippedFilterPresets[] = {
    {FilterShape::LowCut, "LowCut", "Taglio dei bassi"},  {FilterShape::HighCut, "HighCut", "Taglio degli alti"},
    {FilterShape::Voice, "Voice", "Voce in primo piano"}, {FilterShape::Telephone, "Telephone", "Telefono"},
    {FilterShape::LessBoom, "LessBoom", "Meno rimbombo"},
};

constexpr const char* kShippedFilterPresetFolder = "fx-preset/FFT-Filter";
constexpr int kFilterCurveValues = 1024;
constexpr double kFilterBinHz = 44100.0 / 2048;

// The curve's linear gain at a frequency.
double FilterGain(FilterShape shape, double hz);

// Writes every preset pair and the names into `folder`.
[[nodiscard]] bool WriteFilterPresets(const std::string& folder);
