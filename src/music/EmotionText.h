// The small grammar of the style project's names: section markers of the
// form "e{name [sequence] [min [max]]} [word]" and track names with a kind
// prefix; and the distance and rounded random numbers the engine picks
// lengths and variants with.
#pragma once

#include "music/EmotionRecords.h"

#include <cstdint>
#include <string>

// The characters between the tokens of a marker name.
constexpr const char* kMarkerSeparators = "{},; ";

// Fills the head from a marker name, splitting at the separators. False only
// when "e{" is followed by no token. `word` (30 characters) may be null.
bool ParseMarkerName(const char* text, SECAEmotionHead* head, bool* hasParams, bool* isClosing, char* word,
                     const char* separators);
// The kind of the track from the first of first+separator, second+separator,
// third+separator in its name (1, 2, 3; 0 for none) and the rest of the name
// after it. True when one was found.
bool ParseTrackName(SECATrack* track, std::string* rest, const char* first, const char* second, const char* third,
                    const char* separator);
int32_t IntDistance(int32_t a, int32_t b);
// Between min(a, b) and max(a, b), both included, rounded to the nearest.
int32_t RandomInRange(int32_t a, int32_t b);
