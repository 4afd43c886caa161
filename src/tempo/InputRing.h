// The input ring of a stretch: the most recent stretch of the input stream,
// stereo frames addressed by absolute position, refilled on demand from the
// effect's upstream chain. The engine reads input only through
// ReadInputRing, and every refill goes through PullUpstreamAudio, which also
// brings the markers that travel with the audio.
#pragma once

#include "tempo/AccountedArray.h"
#include "tempo/StreamMarkers.h"

#include <cstdint>
#include <vector>

class ProcessSlotTable;

// Where the ring's audio comes from: consecutive stereo frames of the
// ring's format, with the markers that fall inside them (positions relative
// to the chunk).
class UpstreamSource {
public:
    virtual ~UpstreamSource() = default;
    // False when the upstream could not deliver; the target is then left as it is.
    virtual bool Read(void* target, int32_t bytes, std::vector<StretchMarker>& markers) = 0;
};

// What a refill reaches besides the ring: the upstream, the markers of the
// last chunk, the tables they feed (none: no collection) and the process
// slots that learn the data end.
struct RingFeed {
    UpstreamSource* source = nullptr;
    std::vector<StretchMarker> markers;
    StreamBeatTables* beatTables = nullptr;
    ProcessSlotTable* slots = nullptr;
    double inverseTempo = 1.0;
};

struct InputRing {
    static constexpr int32_t kFormat16 = 1; // any other format holds floats
    static constexpr int32_t kSlackFrames = 500;
    static constexpr int category = 30;

    // Sizes the ring to baseSize + factor × half the host's mix-buffer
    // length and allocates the buffer of the format.
    bool Init(int32_t format, int32_t factor, int32_t baseSize, int32_t mixBufferLength);
    [[nodiscard]] bool Is16Bit() const { return format == kFormat16; }

    int32_t format = 0;
    int32_t fresh = 1;
    AccountedArray<int16_t> samples16;
    AccountedArray<float> samplesFloat;
    int32_t totalPulled = 0;
    int32_t writeIndex = 0; // frames
    int32_t startIndex = 0; // buffer frame of `oldest`
    int32_t oldest = 0;     // the ring holds [oldest, newest)
    int32_t newest = 0;
    int32_t wrapped = 0;
    int32_t size = 0;
    int32_t lastBeat = 0;
    int32_t lastQuarter = 0;
    int32_t dataEnd = 0;
    int32_t baseSize = 0;
    int32_t factor = 1;
    int32_t mixBufferLength = 0;
};

// Allocates the buffer of the ring's format when missing, then resets.
[[nodiscard]] bool AllocInputRing(InputRing& ring);
void ResetInputRing(InputRing& ring);
void FreeInputRing(InputRing& ring);

struct RingRead {
    int32_t position = 0; // absolute frame
    int32_t frames = 0;
    bool fill = true; // pull what is missing
    bool collectMarkers = true;
};

// Copies frames into a float or a 16-bit destination (either may be null:
// only the fill), pulling the missing ones first; frames the ring does not
// hold read as silence.
void ReadInputRing(InputRing& ring, RingFeed& feed, const RingRead& read, float* toFloat, int16_t* to16);
// Pulls `frames` new frames, the first at absolute position `position`.
void FillInputRing(InputRing& ring, RingFeed& feed, int32_t frames, bool collectMarkers, int32_t position);

// The cursors of the onset detector, in samples from the buffer start: one
// steps forward and wraps at 2 × size samples, the other moves a cursor
// that reached the start back to the end.
void AdvanceRingCursor(const InputRing& ring, int32_t& cursor, int32_t samples);
void StepRingCursorBack(const InputRing& ring, int32_t& cursor);

// Reads `frames` frames of upstream audio into `target`; a "Data end" among
// their markers ends the process slots whose end is unset.
void PullUpstreamAudio(RingFeed& feed, void* target, int32_t frames, int32_t frameBytes, int32_t position,
                       double factor);
