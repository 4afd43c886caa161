// The styles of the video style wizard that tev4 ships: six recipes
// (holiday, birthday, travel, sport, calm, classic), each a folder below the
// style root with its "style.ini", an opening and a closing title written by
// the title-file command, an image effect file of its picture effects
// written by the effect file writer, and its transition; its music, a piece made of
// one of the emotion styles' moods, lies in the style music folder.
#pragma once

#include "model/EffectTable.h"

#include <string>

class ContentSession;

// Below the content folder ("StyleDirectory", "AudioDirectoryForStyles").
constexpr const char* kShippedVideoStyleFolder = "VideoEffects/Styles";
constexpr const char* kShippedStyleMusicFolder = "Cadrelle Musica";
constexpr const char* kStyleIntroFile = "apertura.tfx";
constexpr const char* kStyleOutroFile = "chiusura.tfx";
// The picture effects as an image effect file: laid on an object it gives
// the object its effects and adds nothing (a clip effect file would add the
// object it was made of).
constexpr const char* kStyleEffectFile = "effetto.ifx";
constexpr int kStyleMusicBars = 8;

struct StyleEffectValue {
    int id;      // a picture effect; 0 ends the list
    int percent; // 0..100, 50 the neutral middle
};

struct VideoStyleLook {
    const char* folder;
    const char* name;
    const char* intro;      // the opening title's text
    const char* outro;      // the closing title's text
    const char* transition; // "crossfade", "thrublack" or "cut"
    double transitionSeconds;
    int emotionStyle, mood; // the music's mood among the emotion styles
    StyleEffectValue effects[3];
};

// The sharpening effect's percent has a scale of its own; the others are
// plain percent values.
inline constexpr VideoStyleLook kShippedVideoStyles[] = {
    {"Vacanze",
     "Vacanze",
     "Le nostre vacanze",
     "Arrivederci, estate!",
     "crossfade",
     1.0,
     0,
     0,
     {{RFX_SATURATION, 64}, {RFX_BRIGHTNESS, 54}, {0, 0}}},
    {"Compleanno",
     "Compleanno",
     "Buon compleanno!",
     "Cento di questi giorni",
     "crossfade",
     0.5,
     3,
     1,
     {{RFX_SATURATION, 70}, {RFX_CONTRAST, 56}, {0, 0}}},
    {"Viaggio",
     "Viaggio",
     "In viaggio",
     "Fine del viaggio",
     "thrublack",
     1.5,
     2,
     0,
     {{RFX_CONTRAST, 60}, {RFX_SATURATION, 56}, {0, 0}}},
    {"Sport", "Sport", "Sport", "Partita finita", "cut", 0, 3, 0, {{RFX_SHARPEN, 70}, {RFX_CONTRAST, 64}, {0, 0}}},
    {"Calma",
     "Calma",
     "Momenti sereni",
     "Fine",
     "crossfade",
     2.0,
     1,
     0,
     {{RFX_SATURATION, 40}, {RFX_BRIGHTNESS, 56}, {0, 0}}},
    {"Classico",
     "Classico",
     "C'era una volta",
     "Fine",
     "thrublack",
     1.0,
     2,
     1,
     {{RFX_SATURATION, 0}, {RFX_CONTRAST, 58}, {0, 0}}},
};

// Writes every style below `contentFolder`'s style root and its music into
// the style music folder.
[[nodiscard]] bool WriteVideoStyles(ContentSession& session, const std::string& contentFolder);
