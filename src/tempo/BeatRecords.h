// The beat records a tempo effect keeps in its parameter buffer 27: one
// 32-byte record per pitch mark the analysis found, with the count in the
// effect's parameter 107, for the multi-voice mode to read.
#pragma once

#include "tempo/PitchMarks.h"

#include <cstdint>
#include <span>

class CAudioEffect;

// 32 bytes as stored: position, the rate over the distance to the mark
// before, 8 reserved bytes, kind, strong flag and padding.
struct BeatRecord {
    int64_t position = 0;
    float tempo = 0;
    uint8_t reserved[8]{};
    int32_t kind = 0;
    uint8_t strong = 0;
    uint8_t padding[7]{};
};
static_assert(sizeof(BeatRecord) == 32);

class BeatRecordWriter {
public:
    static constexpr int32_t kBuffer = 27;
    static constexpr int32_t kCountParameter = 107;
    static constexpr int32_t kGrowBytes = 1600;

    // Locks the effect's buffer 27 and clears the count; no effect: writes nothing.
    BeatRecordWriter(CAudioEffect* effect, int32_t sampleRate);
    ~BeatRecordWriter();
    BeatRecordWriter(const BeatRecordWriter&) = delete;
    BeatRecordWriter& operator=(const BeatRecordWriter&) = delete;

    // Appends the marks (oldest first) after the last one written, the
    // buffer grown as it fills; the count parameter follows.
    void Append(std::span<const PitchMark> marks);
    [[nodiscard]] int32_t Count() const { return m_count; }

private:
    CAudioEffect* m_effect;
    double m_rate;
    int32_t m_count = 0;
    double m_previous = 0;       // the last mark written, with its fraction
    int64_t m_lastPosition = -1; // the marks up to here are written
};
