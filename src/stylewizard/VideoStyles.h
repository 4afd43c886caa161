// The loaded styles: one record per style folder with the numbered effect
// entries of its "style.ini", kept in one list until the program ends.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr int STYLE_TEXT_SIZE = 256;
constexpr int STYLE_MAX_FILES = 10;

// vsle_Flags.
constexpr uint32_t VSLE_CURRENT = 0x1;
constexpr uint32_t VSLE_NO_VIDEO_PROCESSING = 0x2;

// vsee_Flags. SHOWN and SHOWN_TOO both mark an entry whose intensity window
// holds the current intensity.
constexpr uint32_t VSEE_SHOWN = 0x01;
constexpr uint32_t VSEE_ACTIVE = 0x02;
constexpr uint32_t VSEE_SHOWN_TOO = 0x08;
constexpr uint32_t VSEE_FIRST_OBJECT = 0x10;
constexpr uint32_t VSEE_LAST_OBJECT = 0x20;
constexpr uint32_t VSEE_SECOND_PASS = 0x40;
constexpr uint32_t VSEE_POSITIONED = 0x80;

// vsee_Type.
enum StyleEntryType : int32_t {
    STYLE_TRANSITION = 4,
    STYLE_COMBI_EFFECT = 5,
    STYLE_INSERT_EFFECT = 6,
    STYLE_INTRO = 7,
    STYLE_OUTRO = 8,
    STYLE_SCENE_CUT = 9,
    STYLE_DELETING = 10,
    STYLE_SHUFFLING = 11,
    STYLE_COMBI_EFFECT_ALT = 12,
    STYLE_BEAT_FITTING = 13,
    STYLE_PICTURE_REPETITION = 14,
    STYLE_3D_SERIES = 15,
};

// Beat alignment of transitions (vsee_BeatAlign, vsle_TransitionBeatAlign).
constexpr int32_t BEAT_ALIGN_NONE = 0;
constexpr int32_t BEAT_ALIGN_LEFT = 1;
constexpr int32_t BEAT_ALIGN_RIGHT = 2;
constexpr int32_t BEAT_ALIGN_CENTRE = 3;

// ple_StyleFlags: the style run's marks on objects.
constexpr uint32_t STYLE_MARK_FINISHED = 0x04;
constexpr uint32_t STYLE_MARK_INSERT = 0x08; // an insert follows, or the run inserted the object
constexpr uint32_t STYLE_MARK_COMBI = 0x10;
constexpr uint32_t STYLE_MARK_POSITIONED = 0x20;
constexpr uint32_t STYLE_MARK_STYLED = 0x100;
constexpr uint32_t STYLE_MARK_FITTED = 0x200;

// One numbered section of "style.ini". Lengths are samples, except for the
// deleting, beat fitting and picture repetition entries, whose lengths are
// plain numbers; -1 means not given.
struct VideoStyleEffectEntry {
    char vsee_Name[STYLE_TEXT_SIZE];
    int32_t vsee_MinVal, vsee_MaxVal;
    int32_t vsee_MinLength, vsee_MaxLength;
    int32_t vsee_MinPos, vsee_MaxPos;
    int32_t vsee_Frequency;
    int32_t vsee_Type;
    int32_t vsee_Availability;
    uint32_t vsee_Flags;
    uint32_t vsee_SavedFlags;
    char vsee_Files[STYLE_MAX_FILES][STYLE_TEXT_SIZE];
    int32_t vsee_FileCount;
    double vsee_Weight;
    PlayListEntry* vsee_LinkedObject;
    char vsee_Text[STYLE_TEXT_SIZE];
    int32_t vsee_BeatAlign;
    char vsee_TransitionIn[STYLE_TEXT_SIZE];
    char vsee_TransitionOut[STYLE_TEXT_SIZE];
};

struct VideoStyleListEntry {
    char vsle_Name[STYLE_TEXT_SIZE];
    char vsle_Folder[STYLE_TEXT_SIZE];
    char vsle_SoundFiles[STYLE_MAX_FILES][MAX_PATH];
    int32_t vsle_SoundCount;
    char vsle_ThumbAvi[STYLE_TEXT_SIZE];
    int32_t vsle_Mute;
    int32_t vsle_Intensity;
    double vsle_IntensityFactor;
    int32_t vsle_TransitionBeatAlign;
    std::vector<std::unique_ptr<VideoStyleEffectEntry>> vsle_Effects;
    uint32_t vsle_Flags;
    int32_t vsle_Crossfade;
    int32_t vsle_Sort;
};

using StyleList = std::vector<std::unique_ptr<VideoStyleListEntry>>;

// The styles loaded so far, in the order they were read.
StyleList& GetStyleList();
