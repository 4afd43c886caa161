// The records the emotion music generator shares between its engine, its
// sequencer and variator, the dialog and the wrapper of the projects: a
// style with its emotions, their patterns and loops, the style project's
// tracks and instruments, and the marked ranges of the user's arrangement.
// Positions are sample positions.
#pragma once

#include "platform/mfc/Collections.h"

#include <cstdint>

struct SECAStyle;
struct SECAEmotion;
struct SECAPattern;
struct SECALoop;
struct SECATrack;
struct SECAInstrument;

constexpr int kEcaNameSize = 30;      // style, emotion and marker names: 29 characters
constexpr int kEcaSequenceSize = 10;  // a pattern-key sequence: 9 characters
constexpr int kEcaTrackNameSize = 32; // track and instrument names
constexpr int kEcaObjectNameSize = 260;

// A marker of the style project.
struct SECAVIPMarker {
    char name[kEcaNameSize] = {};
    int32_t position = 0;
    void Reset() { *this = SECAVIPMarker{}; }
};

// One audio object as the engine and the wrapper exchange it.
struct SECAObjectInfo {
    int32_t objectIndex = 0; // -1 for a new emotion object
    char name[kEcaObjectNameSize] = {};
    char displayName[kEcaObjectNameSize] = {};
    int32_t start = 0;
    int32_t end = 0;
    int32_t offset = 0; // samples cut from the start of the rendered audio
    int32_t sampleId = 0;
    int32_t tempo = 0;   // beats per minute, truncated
    bool skip = false;   // the wrapper leaves the loop out of the rendering
    int32_t preRoll = 0; // negative: audio before the nominal start
    int32_t tail = 0;    // positive: audio after the nominal end
};

// An instrument name that tracks share.
struct SECAInstrument {
    char name[kEcaTrackNameSize] = {};
    SECAStyle* owner = nullptr;
};
// Equal owners (tempo, sample rate and name) and equal names.
bool operator==(const SECAInstrument& a, const SECAInstrument& b);

// Track kinds, from the prefixes of the track name.
constexpr int32_t kEcaTrackNone = 0;
constexpr int32_t kEcaTrackSolo = 1;  // "SO_"
constexpr int32_t kEcaTrackVoice = 2; // "SV_"
constexpr int32_t kEcaTrackDrums = 3; // "D_"

// A track of the style project.
struct SECATrack {
    int32_t trackIndex = 0; // -1 in a record not filled yet
    char name[kEcaTrackNameSize] = {};
    int32_t sampleRate = 0;
    int32_t muted = 0; // 1: silent in the next rendering
    int32_t kind = kEcaTrackNone;
    SECAInstrument* instrument = nullptr; // kinds 1 and 2 only
    void Reset() { *this = SECATrack{}; }
};
// Equal names, kinds, indexes, sample rates and the same instrument.
bool operator==(const SECATrack& a, const SECATrack& b);

// An object of the style project that plays a pattern's sample; copies
// share the track.
struct SECALoop {
    int32_t lengthBeats = 0; // truncated toward zero
    float factor = 1.0f;
    int32_t reserved = 0;
    SECAObjectInfo objectInfo;
    SECATrack* track = nullptr;
};

using SECALoopList = CTypedPtrList<CPtrList, SECALoop*>;

// One section of an emotion's material. It owns its loops; a copy copies
// them, sharing their tracks.
struct SECAPattern {
    int32_t sampleId = 0; // the sample that dominates the section
    char key = 0;         // the pattern key, 0 without a sequence
    float lengthBeats = 0.0f;
    SECAEmotion* emotion = nullptr;
    SECAVIPMarker startMarker;
    SECAVIPMarker endMarker;
    SECALoopList loops;

    SECAPattern() = default;
    SECAPattern(const SECAPattern& other);
    SECAPattern& operator=(const SECAPattern& other);
    ~SECAPattern() { Reset(); }
    void Reset();
};
// The same sample, exactly the same length and emotions of the same name.
bool operator==(const SECAPattern& a, const SECAPattern& b);

// The head of an emotion, as the marker-name parser fills it.
struct SECAEmotionHead {
    int16_t index = 0; // in its style, 0 for the first
    char name[kEcaNameSize] = {};
    char displayName[kEcaNameSize] = {};
    char sequence[kEcaSequenceSize] = {}; // pattern keys; empty: none
    int32_t minBeats = 0;
    int32_t maxBeats = 0;
};

using SECAPatternList = CTypedPtrList<CPtrList, SECAPattern*>;

// One emotion of a style (at most six). It owns its patterns.
struct SECAEmotion : SECAEmotionHead {
    bool lengthConfirmed = false; // the user accepted its length: no question
    SECAStyle* style = nullptr;
    SECAPatternList patterns;
    SECAVIPMarker startMarker; // the definition marker
    SECAVIPMarker endMarker;

    SECAEmotion() = default;
    SECAEmotion(const SECAEmotion&) = delete;
    SECAEmotion& operator=(const SECAEmotion&) = delete;
    ~SECAEmotion();
};

using SECAEmotionList = CTypedPtrList<CPtrList, SECAEmotion*>;
using SECAInstrumentMap = CTypedPtrMap<CMapStringToPtr, CString, SECAInstrument*>;
using SECATrackList = CTypedPtrList<CPtrList, SECATrack*>;

constexpr int kEcaMaxEmotions = 6;

// The current style. Its containers do not own their elements (see
// ClearStyle); assigning shares the emotions and copies the instruments.
struct SECAStyle {
    float tempo = 0.0f;     // beats per minute
    int32_t sampleRate = 0; // 0 until the style's tracks were read
    char name[kEcaNameSize] = {};
    SECAEmotionList emotions;
    SECAInstrumentMap instruments;
    SECATrackList tracks; // the tracks with a kind, in project order

    SECAStyle() = default;
    SECAStyle(const SECAStyle&) = delete;
    // Copies tempo and name, takes the source's emotion pointers and new
    // copies of its instruments; the sample rate and tracks stay.
    SECAStyle& operator=(const SECAStyle& other);
};

// One emotion marker of the user's arrangement.
struct SECAEmotionMarker {
    int32_t position = 0;
    bool isFirst = false;     // no emotion marker before it
    bool isLast = false;      // none after it
    bool isGenerated = false; // the range up to the next marker holds generated music
    SECAEmotion* emotion = nullptr;
    void Reset() { *this = SECAEmotionMarker{}; }
};

// One marked range of the arrangement and, once generated, its music.
struct SECAMarkedEmotion {
    SECAEmotionMarker start;
    SECAEmotionMarker end;
    SECAObjectInfo* object = nullptr; // owned

    SECAMarkedEmotion() = default;
    SECAMarkedEmotion(const SECAMarkedEmotion&) = delete;
    SECAMarkedEmotion& operator=(const SECAMarkedEmotion&) = delete;
    ~SECAMarkedEmotion() { delete object; }
};

// The wrapper's counters of one sample while it looks for the sample most
// used in a section.
struct TwoLongValues {
    int32_t count = 0;
    int32_t length = 0;
};
