// What the song wizard keeps between its windows and plans before placing a
// loop: the stored instrument choices of a collection ("style:Drums,Bass;"
// entries under its name in the program ini), the duration field's digits,
// and the bar arithmetic of a song.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kSongWizardSection = "SongWizard";
constexpr size_t kMaxInstrumentListText = 1024;
constexpr int32_t kMaxSongBars = 1800;

// The stored value when the collection has none ("" for most collections).
const char* DefaultInstrumentLists(const std::string& collection);
// The value split at ";" into its style entries (the text after the last
// ";" too, when not empty).
std::vector<std::string> SplitInstrumentLists(const std::string& value);
std::string JoinInstrumentLists(const std::vector<std::string>& entries);
// The instrument names of the first entry of the style ("style:" without
// regard to case); false when there is none.
bool FindInstrumentSelection(const std::vector<std::string>& entries, const std::string& style,
                             std::vector<std::string>* names);
// The entry for the style put first, replacing the style's earlier entries.
void StoreInstrumentSelection(std::vector<std::string>& entries, const std::string& style,
                              const std::vector<std::string>& names);
// Substyles that are ticked on a style's first showing: not VIP, QVW, QVZ
// or FX material.
bool IsPlainInstrument(const std::string& substyle);

// The duration field's text reduced to at most `digits` digits without
// leading zeros, repeated until a pass changes nothing; the passes that
// changed the text.
int KeepDigitsText(std::string& text, int digits);

// One bar: four beats at the tempo, in samples.
int32_t SamplesOfBars(int32_t bars, double tempo, int32_t rate);
int32_t BarsOfSamples(double samples, double rate, double tempo);
int32_t SongBarsFromDuration(int32_t seconds, double tempo);
// The body of a song of the duration around the intro and the end: whole
// groups of four bars, at least four, all of it within 1800 bars. The
// duration becomes that of the whole song.
int32_t PlanSongBody(int32_t* seconds, double tempo, int32_t introBars, int32_t endBars);
