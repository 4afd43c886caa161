// Standard MIDI Files: a header chunk MThd and track chunks MTrk with
// big-endian numbers, variable-length quantities and running status. The
// reader takes files from outside, so it reads every track only within its
// chunk, numbers of at most four bytes, and ends a track that is damaged;
// the writer empties the file it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Memory.h"
#include "platform/mmio/Mmio.h"

// One record in both directions. Status 0 is a tempo (data1..3 the
// microseconds per quarter, most significant first); status 0xF0 carries a
// system-exclusive message byte by byte: data1 0xF0 first (with the delta
// time), then each byte, then data1 0xF7.
struct SmfEvent {
    uint32_t time; // ticks since the previous record of the track
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
    uint8_t data3;
};
static_assert(sizeof(SmfEvent) == 8);

// The reader's buffers, in the memory report's "Temporary" category.
constexpr int kSmfBufferCategory = 12;
using SmfBytes = std::vector<uint8_t, UnclearedAllocator<uint8_t, kSmfBufferCategory>>;
using SmfEvents = std::vector<SmfEvent, UnclearedAllocator<SmfEvent, kSmfBufferCategory>>;

constexpr uint8_t kSmfTempoStatus = 0;
constexpr uint8_t kSmfSysEx = 0xF0;
constexpr uint8_t kSmfSysExEnd = 0xF7;
constexpr uint8_t kSmfMetaTempo = 0x51;
constexpr uint8_t kSmfMetaEndOfTrack = 0x2F;
constexpr int32_t kSmfDefaultDivision = 480;

struct SmfFile;

// Data bytes that follow a status byte.
// (Inline: the reader asks it for every event.)
inline int SmfDataBytes(uint8_t status)
{
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0: return 2;
    case 0xC0:
    case 0xD0: return 1;
    default: break;
    }
    if (status == 0xF1 || status == 0xF3)
        return 1;
    return status == 0xF2 ? 2 : 0;
}

// 'r': the track count, the format read (2 is reported as 1); 'w': 0, with
// the format to write. -1 on any failure, with `file` left empty.
int SmfOpen(SmfFile** file, const char* path, int* format, char mode);
// A writer's file is finished (end of the last track, the header) and
// written out; the handle is freed and cleared. -1 when the writer's file
// could not be written whole, else 0.
int SmfClose(SmfFile** file);
void SmfRewind(SmfFile* file);
int32_t SmfGetDivision(const SmfFile* file);
int32_t SmfSetDivision(SmfFile* file, int32_t ticks);
// Up to `maximum` records of the track from where it stopped; tempo records
// are handed on in the array only as their delta time carried into the next.
// The track names met on the way are added to `names` when it is given.
int SmfReadEvents(SmfFile* file, int track, SmfEvent* events, int maximum, std::vector<std::string>* names = nullptr);
// The bytes of the track not read yet; every record SmfReadEvents hands on
// takes one of them at the least.
size_t SmfTrackBytesLeft(const SmfFile* file, int track);
// The rest of the track's records, as SmfReadEvents hands them on.
SmfEvents SmfReadTrack(SmfFile* file, int track, std::vector<std::string>* names = nullptr);
// The next meta event of the type in the track: its tick time from the
// track's start, its data (zero-terminated, null when it has none) and
// length; -1 when no further one exists.
int32_t SmfReadMeta(SmfFile* file, int track, uint8_t type, const char** data, int* length);
int SmfWriteEvents(SmfFile* file, int track, const SmfEvent* events, int count);
void SmfWriteMeta(SmfFile* file, int track, uint8_t type, const void* data, uint32_t delta);
// Whether the first bytes are MThd, or RIFF with RMID behind the size.
bool IsMidiFileHeader(const uint8_t* bytes, size_t size);
// The import module's MIDI file test: the same on the first twelve bytes
// of the open file; false when fewer can be read.
bool IsMidiFile(HMMIO file);
// The ticks between the track's last record and its end-of-track event,
// once the reader met that event (0 before).
uint32_t SmfTrackEndDelta(const SmfFile* file, int track);
// Whether the reader stopped a track because it was damaged (a number
// longer than four bytes, a data byte before any status, a chunk beyond
// the file's end).
bool SmfTrackDamaged(const SmfFile* file, int track);
