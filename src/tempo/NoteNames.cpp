/*
 * Measures the distance between two frequencies in semitones, rounds it to the nearest note of a
 * table that starts at A, and appends that note with its octave and, on request, the remaining
 * cents.
 */
#include "tempo/NoteNames.h"

#include <cmath>
#include <cstdio>

void NoteNameOfRatio(std::string& text, double f, double f0, bool withCents, int* cents)
{
    static constexpr const char* kNames[] = {" A", "#A", " B", " C", "#C", " D", "#D", " E", " F", "#F", " G", "#G"};
    if (!(f > 0) || !(f0 > 0)) {
        text.clear();
        return;
    }
    const double d = 12 * std::log2(f / f0);
    const double nearest = std::round(d);
    // The remainder keeps its sign, so -2 semitones give -2 + 144 = 142 and index 10, G.
    const int index = (static_cast<int>(nearest) % 12 + 144) % 12;
    // Octaves count from C: A, A sharp and B belong to the octave below.
    const int octave = static_cast<int>(std::floor((d + 0.5) / 12)) + (index <= 2 ? 3 : 4);
    char part[32];
    std::snprintf(part, sizeof part, "%s%d", kNames[index], octave);
    text += part;
    const int c = static_cast<int>(std::lround((d - nearest) * 100));
    if (withCents) {
        std::snprintf(part, sizeof part, " %d", c);
        text += part;
    }
    if (cents)
        *cents = c;
}
