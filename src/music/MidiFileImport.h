// Standard MIDI Files into MIDI projects and back: the tempo map of the
// first track turns ticks into seconds; the export writes one track in
// the array's order.
#pragma once

#include "model/records/ModelRecords.h"
#include "music/SmfFile.h"

#include <algorithm>
#include <cstdint>

constexpr int kMidiTempoMapEntries = 1024;
constexpr int kMidiImportTracks = 128;
constexpr int32_t kMidiDefaultDivision = 384;
// The largest track of a file is read this many records at a time, the
// merge placing each block before the next is read.
constexpr int kMidiStreamBlock = 1024;
// ImportMidiFile flags.
constexpr uint32_t kMidiImportDecided = 0x1; // the keep decision is already in the flags
constexpr uint32_t kMidiImportDrop = 0x2;    // the project is closed again
constexpr uint32_t kMidiImportNoResult = 0x4;

struct MidiTempoSegment {
    int32_t tick;
    double bpm;
    double secondsPerTick;
    double seconds; // at the tick
};

void BuildMidiTempoMap(SmfFile* file, int32_t* division, MidiTempoSegment* initial, double* initialBpm, int* count,
                       MidiTempoSegment* entries);
// (Inline: the import asks it for every event.)
inline double MidiTicksToSeconds(int64_t tick, const MidiTempoSegment& initial, const MidiTempoSegment* entries,
                                 int count, int* searchPosition)
{
    int i = std::clamp(*searchPosition, 0, count);
    while (i < count && entries[i].tick < tick)
        ++i;
    *searchPosition = i;
    if (i == 0)
        return static_cast<double>(tick) * initial.secondsPerTick;
    const MidiTempoSegment& at = entries[i - 1];
    return static_cast<double>(tick - at.tick) * at.secondsPerTick + at.seconds;
}

ProjektInfo* ImportMidiFile(const char* path, ProjektInfo* movie, ProjektInfo* refill, ProjektInfo** created,
                            uint32_t* flags);
// 0 without a project or its events, when cancelled or when the file
// cannot be written (the user is told); 1 when written.
int ExportMidi(const char* path, ProjektInfo* project, double tempo, bool askOverwrite);
