/*
 * Compares records by content and settles what a copy duplicates and what it shares. A pattern
 * copy gets loops of its own, because a pattern deletes its loops when it is reset or destroyed; a
 * style copy points at the same emotions as its source.
 */
#include "music/EmotionRecords.h"

#include <cstring>

namespace {

// The comparison ends at the first terminator, so leftover bytes behind a shorter name do not
// matter, and a field without one is read no further than its size.
bool SameField(const char* a, const char* b, size_t size) { return std::strncmp(a, b, size) == 0; }

template <size_t N>
bool SameField(const char (&a)[N], const char (&b)[N])
{
    return SameField(a, b, N);
}

} // namespace

bool operator==(const SECAInstrument& a, const SECAInstrument& b)
{
    if ((a.owner == nullptr) != (b.owner == nullptr))
        return false;
    if (a.owner && (a.owner->tempo != b.owner->tempo || a.owner->sampleRate != b.owner->sampleRate ||
                    !SameField(a.owner->name, b.owner->name)))
        return false;
    return SameField(a.name, b.name);
}

bool operator==(const SECATrack& a, const SECATrack& b)
{
    // The instrument is compared by address: a copy made by the style assignment counts as a
    // different one.
    return SameField(a.name, b.name) && a.kind == b.kind && a.trackIndex == b.trackIndex &&
           a.sampleRate == b.sampleRate && a.instrument == b.instrument;
}

SECAPattern::SECAPattern(const SECAPattern& other) { *this = other; }

SECAPattern& SECAPattern::operator=(const SECAPattern& other)
{
    // Without this, Reset would delete the very loops about to be copied.
    if (this == &other)
        return *this;
    Reset();
    sampleId = other.sampleId;
    key = other.key;
    lengthBeats = other.lengthBeats;
    emotion = other.emotion;
    startMarker = other.startMarker;
    endMarker = other.endMarker;
    for (POSITION p = other.loops.GetHeadPosition(); p;)
        loops.AddTail(new SECALoop(*other.loops.GetNext(p)));
    return *this;
}

void SECAPattern::Reset()
{
    while (!loops.IsEmpty())
        delete loops.RemoveHead();
    sampleId = 0;
    key = 0;
    lengthBeats = 0.0f;
    emotion = nullptr;
    startMarker.Reset();
    endMarker.Reset();
}

bool operator==(const SECAPattern& a, const SECAPattern& b)
{
    // A pattern without emotion equals one whose emotion has an empty name, if sample and length
    // agree.
    static const char kNoName[kEcaNameSize] = {};
    const char* nameA = a.emotion ? a.emotion->name : kNoName;
    const char* nameB = b.emotion ? b.emotion->name : kNoName;
    return a.sampleId == b.sampleId && a.lengthBeats == b.lengthBeats && SameField(nameA, nameB, kEcaNameSize);
}

SECAEmotion::~SECAEmotion()
{
    while (!patterns.IsEmpty())
        delete patterns.RemoveHead();
}

SECAStyle& SECAStyle::operator=(const SECAStyle& other)
{
    if (this == &other)
        return *this;
    tempo = other.tempo;
    std::memcpy(name, other.name, sizeof name);
    emotions.RemoveAll();
    for (POSITION p = other.emotions.GetHeadPosition(); p;)
        emotions.AddTail(other.emotions.GetNext(p));
    instruments.RemoveAll();
    for (POSITION p = other.instruments.GetStartPosition(); p;) {
        CString key;
        SECAInstrument* instrument = nullptr;
        other.instruments.GetNextAssoc(p, key, instrument);
        // The copy's owner still points where the source's did, not at this style.
        instruments.SetAt(key, new SECAInstrument(*instrument));
    }
    return *this;
}
