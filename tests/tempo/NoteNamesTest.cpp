// Note names of frequency ratios: octaves counted from C, sharps, cents.
#include "tempo/NoteNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(NoteNames, RatiosNameTheirNoteOctaveAndCents)
{
    struct Case {
        double f, f0;
        const char* text;
        int cents;
    };
    const Case cases[] = {
        {880, 440, " A4 0", 0},                                  // an octave up: index 0, octave 4
        {440, 440, " A3 0", 0},                                  // the reference itself
        {440 * std::pow(2.0, 3 / 12.0), 440, " C4 0", 0},        // C starts the next octave
        {440 * std::pow(2.0, 2 / 12.0), 440, " B3 0", 0},        // B still belongs to the one before
        {440 * std::pow(2.0, 4.3 / 12.0), 440, "#C4 30", 30},    // 30 cents sharp of C sharp
        {440 * std::pow(2.0, -1 / 12.0), 440, "#G3 0", 0},       // just below the reference
        {440 * std::pow(2.0, 11.6 / 12.0), 440, " A4 -40", -40}, // nearer the next A, 40 cents flat
    };
    for (const Case& c : cases) {
        std::string text;
        int cents = 99;
        NoteNameOfRatio(text, c.f, c.f0, true, &cents);
        EXPECT_EQ(text, c.text) << c.f;
        EXPECT_EQ(cents, c.cents) << c.f;
    }
    std::string text = "kept";
    NoteNameOfRatio(text, 880, 440, false);
    EXPECT_EQ(text, "kept A4");
    NoteNameOfRatio(text, 0, 440, true);
    EXPECT_EQ(text, "");
}

} // namespace
