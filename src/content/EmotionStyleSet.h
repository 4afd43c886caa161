// The styles of the emotion music generator that tev4 ships: four styles of
// two moods each, every mood three one-bar sections of bass, chords,
// arpeggio and drums synthesized here. Each style is a folder with its
// `style.inf`, one seamless loop per section, a preview per mood and the
// style project that lays the loops out between the moods' markers, saved
// by the program's project writer with the loops named without a folder:
// the loader finds them beside the style project wherever it is installed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ContentSession;

// The style folder below the content folder ("BarcadonStyles" setting).
constexpr const char* kShippedEmotionStyleFolder = "Barcadon Styles";
constexpr int kEmotionStyleRate = 44100;
constexpr int kEmotionSectionBeats = 4;
constexpr int kEmotionSections = 3;

struct MoodLook {
    const char* key;         // the mood's name in the style project's markers
    const char* displayName; // the name the dialog shows
    bool minor;
    int chords[2 * kEmotionSections]; // scale degree of each half bar
    // One bar in sixteenths, 'x' loud, 'o' soft, '.' silent; the bass
    // plays 'r' the chord's root, 'f' its fifth, 'o' the root an octave up;
    // the arpeggio a digit, the chord tone of that number.
    const char* kick;
    const char* snare;
    const char* hat;
    const char* bass;
    const char* arpeggio;
    double pad; // the level of the held chord
};

struct EmotionStyleLook {
    const char* folder;
    const char* name;
    int bpm;
    int tonic; // MIDI note of the key in the bass register
    MoodLook moods[2];
};

inline constexpr EmotionStyleLook kShippedEmotionStyles[] = {
    {"Pop",
     "Pop",
     112,
     36, // C
     {{"Allegria",
       "Allegra",
       false,
       {0, 4, 5, 3, 0, 4},
       "x...x...x...x...",
       "....x.......x...",
       "o.x.o.x.o.x.o.x.",
       "r.r.f.r.r.r.f.o.",
       "0.1.2.1.0.1.2.1.",
       0.25},
      {"Malinconia",
       "Malinconica",
       true,
       {0, 5, 2, 6, 0, 4},
       "x.......x.......",
       "....o.......o...",
       "o...o...o...o...",
       "r.......f.......",
       "0..1..2..1..0...",
       0.35}}},
    {"Cinema",
     "Cinema",
     80,
     38, // D
     {{"Calma",
       "Calma",
       false,
       {0, 3, 5, 4, 3, 0},
       "................",
       "................",
       "................",
       "r...............",
       "0...1...2...1...",
       0.5},
      {"Tensione",
       "Tesa",
       true,
       {0, 0, 5, 5, 4, 4},
       "x..x..x.x..x..x.",
       "................",
       "..o...o...o...o.",
       "rrrrrrrrrrrrffff",
       "0.0.0.0.1.1.1.1.",
       0.35}}},
    {"Lounge",
     "Lounge",
     96,
     41, // F
     {{"Relax",
       "Rilassata",
       false,
       {1, 4, 0, 5, 1, 4},
       "x.....x...x.....",
       "....o.......o...",
       "x.o.x.o.x.o.x.o.",
       "r..f..r.r..f..o.",
       "..0.1.2...2.1.0.",
       0.3},
      {"Romantica",
       "Romantica",
       false,
       {0, 5, 3, 4, 0, 3},
       "x.......x.......",
       "....o.......o...",
       "o.o.o.o.o.o.o.o.",
       "r...f...r...o...",
       "0.1.2.3.2.1.0.1.",
       0.4}}},
    {"Azione",
     "Azione",
     126,
     33, // A
     {{"Energia",
       "Energica",
       true,
       {0, 5, 3, 4, 0, 6},
       "x.x.x.x.x.x.x.xx",
       "....x.......x..o",
       "xxxxxxxxxxxxxxxx",
       "rrrrrrrrffffoooo",
       "0121012101210121",
       0.2},
      {"Trionfo",
       "Trionfale",
       false,
       {0, 4, 5, 3, 3, 4},
       "x...x...x...x.x.",
       "....x.......x.xx",
       "x.x.x.x.x.x.x.x.",
       "r.r.r.r.f.f.o.o.",
       "0.1.2.3.2.1.2.3.",
       0.3}}},
};

// The mood's three seamless one-bar sections in 16-bit steps, all at the
// level of the loudest; the seed chooses the drums' noise.
std::vector<std::vector<double>> MoodSections(const EmotionStyleLook& style, const MoodLook& mood, uint64_t seed);

// Writes every style into its folder below `folder`, replacing what is there.
[[nodiscard]] bool WriteEmotionStyles(ContentSession& session, const std::string& folder);
