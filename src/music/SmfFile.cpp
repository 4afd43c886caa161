#include "music/SmfFile.h"

#include "core/File.h"
#include "core/LargeBlocks.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sys/stat.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kLargestFile = 256u << 20; // bytes a MIDI file may have
constexpr int kLongestNumber = 4;           // bytes of a variable-length quantity
constexpr size_t kMetaBufferSize = 1024;
constexpr int kMetaTypes = 128;
constexpr uint8_t kMetaTrackName = 0x03;

} // namespace

// The reading state of one track, held in the file's record.
struct SmfTrack {
    size_t start = 0, end = 0; // the data, within the file
    size_t position = 0;
    uint8_t runningStatus = 0;
    uint32_t sysExPending = 0;
    bool inSysEx = false;
    bool ended = false;
    bool damaged = false;
    uint32_t carried = 0;
    uint32_t endDelta = 0; // the ticks from the last record to the end mark
    std::array<int64_t, kMetaTypes> metaPosition{};
    std::array<int32_t, kMetaTypes> metaTime{};
    // The running status where each search stopped: the data bytes behind
    // a meta event may still run under it.
    std::array<uint8_t, kMetaTypes> metaStatus{};
};

namespace {

uint32_t BigEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// The first occurrence of the id at or after `from`, or the size.
size_t FindId(const SmfBytes& data, size_t from, const char* id)
{
    if (data.size() < 4)
        return data.size();
    for (size_t at = from; at + 4 <= data.size(); ++at)
        if (std::memcmp(&data[at], id, 4) == 0)
            return at;
    return data.size();
}

int32_t DivisionInTicks(uint32_t division)
{
    if (!(division & 0x8000))
        return static_cast<int32_t>(division);
    const int frames = -static_cast<int8_t>(division >> 8);
    const int32_t ticksPerFrame = static_cast<int32_t>(division & 0xFF);
    int32_t microseconds = 0;
    switch (frames) {
    case 24: microseconds = 41667; break;
    case 25: microseconds = 40000; break;
    case 29: microseconds = 33367; break;
    case 30: microseconds = 33333; break;
    default: return 0;
    }
    return ticksPerFrame * 500000 / microseconds;
}

} // namespace

struct SmfFile {
    char mode = 'r';
    std::string path;
    int format = 0;
    int trackCount = 0;
    int32_t division = kSmfDefaultDivision;
    SmfBytes data; // reading: the file; writing: what is written
    std::vector<SmfTrack> tracks;
    int current = -1;
    char meta[kMetaBufferSize] = {};
    // Writing.
    size_t trackHeader = 0;
    uint32_t trackBytes = 0;
    uint8_t lastStatus = 0;
    bool collecting = false;
    std::vector<uint8_t> sysEx;
};

namespace {

bool ReadByte(SmfFile* file, SmfTrack& track, uint8_t* byte)
{
    if (track.position >= track.end) {
        track.ended = true;
        return false;
    }
    *byte = file->data[track.position++];
    return true;
}

void Damage(SmfTrack& track)
{
    track.damaged = true;
    track.ended = true;
}

bool ReadLongNumber(SmfFile* file, SmfTrack& track, uint32_t* value)
{
    *value = 0;
    for (int i = 0; i < kLongestNumber; ++i) {
        uint8_t byte = 0;
        if (!ReadByte(file, track, &byte))
            return false;
        *value = *value << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            return true;
    }
    Damage(track);
    return false;
}

// Most numbers (delta times) are one byte: that case stays inline in the
// loops that read every event.
inline bool ReadNumber(SmfFile* file, SmfTrack& track, uint32_t* value)
{
    if (track.position < track.end && !(file->data[track.position] & 0x80)) {
        *value = file->data[track.position++];
        return true;
    }
    return ReadLongNumber(file, track, value);
}

bool Skip(SmfTrack& track, uint32_t count)
{
    if (count > track.end - track.position) {
        track.position = track.end;
        track.ended = true;
        return false;
    }
    track.position += count;
    return true;
}

void PrepareTracks(SmfFile* file, size_t afterHeader)
{
    size_t from = afterHeader;
    for (SmfTrack& track : file->tracks) {
        track = SmfTrack{};
        const size_t id = FindId(file->data, from, "MTrk");
        if (id + 8 > file->data.size()) {
            track.start = track.end = track.position = file->data.size();
            track.ended = true;
            from = file->data.size();
        } else {
            const uint32_t length = BigEndian(&file->data[id + 4], 4);
            track.start = track.position = id + 8;
            const size_t room = file->data.size() - track.start;
            track.end = track.start + std::min<size_t>(length, room);
            if (length > room)
                track.damaged = true; // what there is is read
            from = track.end;
        }
        track.metaPosition.fill(static_cast<int64_t>(track.start));
    }
    file->current = 0;
}

// The header's end, or 0 when there is none.
size_t ReadHeader(SmfFile* file)
{
    const size_t id = FindId(file->data, 0, "MThd");
    if (id + 8 > file->data.size())
        return 0;
    const uint32_t length = BigEndian(&file->data[id + 4], 4);
    if (length < 6 || length > file->data.size() - (id + 8))
        return 0;
    const uint8_t* header = &file->data[id + 8];
    file->format = static_cast<int>(BigEndian(header, 2));
    if (file->format == 2)
        file->format = 1;
    file->trackCount = static_cast<int>(BigEndian(header + 2, 2));
    file->division = DivisionInTicks(BigEndian(header + 4, 2));
    return id + 8 + length;
}

SmfTrack* TrackOf(SmfFile* file, int track)
{
    if (!file || file->mode != 'r' || track < 0 || track >= file->trackCount)
        return nullptr;
    file->current = track;
    return &file->tracks[static_cast<size_t>(track)];
}

// The number at `at`, where the track has room for the longest one; null
// when it is longer than that.
const uint8_t* NumberAt(const uint8_t* at, uint32_t* value)
{
    uint32_t number = 0;
    for (int i = 0; *at & 0x80; ++i) {
        if (i + 1 == kLongestNumber)
            return nullptr;
        number = number << 7 | (*at++ & 0x7F);
    }
    *value = number << 7 | *at;
    return at + 1;
}

// Where a meta event search passes a channel message: the same skip as
// ReadChannelMessage's, adding its delta time to `ticks`. False, with the
// scan untouched, for anything else.
bool SkipChannelMessage(const SmfFile* file, SmfTrack& scan, int64_t* ticks)
{
    constexpr size_t kLongestMessage = kLongestNumber + 3;
    if (scan.end - scan.position < kLongestMessage)
        return false;
    const uint8_t* const from = file->data.data() + scan.position;
    uint32_t delta = 0;
    const uint8_t* at = NumberAt(from, &delta);
    if (!at)
        return false;
    const uint8_t byte = *at++;
    if (byte == 0 || byte >= 0xF0 || (byte < 0x80 && scan.runningStatus == 0))
        return false;
    if (byte >= 0x80) {
        scan.runningStatus = byte;
        at += SmfDataBytes(byte);
    } else if (SmfDataBytes(scan.runningStatus) == 2) { // a system status may run here, with no second byte
        ++at;
    }
    *ticks += delta;
    scan.position += static_cast<size_t>(at - from);
    return true;
}

// The common record, a channel message with or without its status byte,
// read straight from the bytes while the track has room for the longest
// one (a four-byte delta time and three bytes). False, with the track
// untouched, for anything else: the full path below reads that.
bool ReadChannelMessage(const SmfFile* file, SmfTrack& track, SmfEvent* event)
{
    constexpr size_t kLongestMessage = kLongestNumber + 3;
    if ((track.inSysEx && track.sysExPending > 0) || track.end - track.position < kLongestMessage)
        return false;
    const uint8_t* const from = file->data.data() + track.position;
    uint32_t delta = 0;
    const uint8_t* at = NumberAt(from, &delta);
    if (!at)
        return false; // too long: damaged
    uint8_t status = *at;
    if (status >= 0xF0 || (status < 0x80 && track.runningStatus == 0))
        return false;
    const bool statusByte = status >= 0x80;
    if (statusByte)
        ++at;
    else
        status = track.runningStatus;
    *event = SmfEvent{delta + track.carried, status, *at++, 0, 0};
    if (SmfDataBytes(status) == 2)
        event->data2 = *at++;
    if (statusByte) {
        track.inSysEx = false;
        track.runningStatus = status;
    }
    track.carried = 0;
    track.position += static_cast<size_t>(at - from);
    return true;
}

// Whether a channel message of the status's kind (its high four bits) has
// a second data byte: note-off, note-on, key pressure, controller, bend.
constexpr bool kTwoDataBytes[16] = {false, false, false, false, false, false, false, false,
                                    true,  true,  true,  true,  false, false, true,  false};

// ReadChannelMessage for as many records as follow one another, up to
// `room` of them into `events`: the track's state stays in registers until
// the run ends. How many were read.
int ReadChannelRun(const SmfFile* file, SmfTrack& track, SmfEvent* events, int room)
{
    constexpr size_t kLongestMessage = kLongestNumber + 3;
    if (track.ended || (track.inSysEx && track.sysExPending > 0) || track.end - track.position < kLongestMessage)
        return 0;
    const uint8_t* const data = file->data.data();
    const uint8_t* const last = data + track.end - kLongestMessage; // the longest still fits from here
    const uint8_t* at = data + track.position;
    uint8_t running = track.runningStatus;
    // Whether the running status has a second data byte (a system status
    // may run here too).
    bool two = running < 0xF0 ? kTwoDataBytes[running >> 4] : SmfDataBytes(running) == 2;
    uint32_t carried = track.carried;
    bool statusRead = false;
    int read = 0;
    while (read < room && at <= last) {
        // The delta time, as NumberAt reads it: one byte nearly always, two
        // most of the rest.
        const uint8_t* p = at;
        uint32_t delta = *p++;
        if (delta & 0x80) {
            delta = (delta & 0x7F) << 7 | (*p & 0x7F);
            if (*p++ & 0x80) {
                int length = 2;
                uint8_t byte = 0;
                do {
                    byte = *p++;
                    delta = delta << 7 | (byte & 0x7F);
                } while ((byte & 0x80) && ++length < kLongestNumber);
                if (byte & 0x80)
                    break; // too long: damaged
            }
        }
        uint8_t status = *p;
        if (status >= 0x80) {
            if (status >= 0xF0)
                break;
            running = status;
            two = kTwoDataBytes[status >> 4];
            statusRead = true;
            ++p;
        } else if (running == 0) {
            break;
        } else {
            status = running;
        }
        // The longest message fits, so the byte after the first data byte
        // can be read whether it belongs to the message or not.
        const uint8_t data1 = p[0];
        const auto data2 = static_cast<uint8_t>(p[1] & -static_cast<int>(two));
        p += 1 + two;
        events[read++] = SmfEvent{delta + carried, status, data1, data2, 0};
        carried = 0;
        at = p;
    }
    track.position = static_cast<size_t>(at - data);
    track.runningStatus = running;
    track.carried = carried;
    if (statusRead)
        track.inSysEx = false;
    return read;
}

// One record, false when the track is finished. The track names passed
// on the way are added to `names` when there is one.
bool ReadRecord(SmfFile* file, SmfTrack& track, SmfEvent* event, std::vector<std::string>* names = nullptr)
{
    for (;;) {
        if (track.ended)
            return false;
        if (ReadChannelMessage(file, track, event))
            return true;
        uint32_t time = 0;
        if (track.sysExPending == 0 || !track.inSysEx) {
            uint32_t delta = 0;
            if (!ReadNumber(file, track, &delta))
                return false;
            time = delta + track.carried;
        }
        uint8_t byte = 0;
        if (!ReadByte(file, track, &byte))
            return false;
        *event = SmfEvent{time, 0, 0, 0, 0};
        if (byte == 0xFF) {
            uint8_t type = 0;
            uint32_t length = 0;
            if (!ReadByte(file, track, &type) || !ReadNumber(file, track, &length))
                return false;
            if (type == kSmfMetaEndOfTrack) {
                track.endDelta = time;
                track.ended = true;
                return false;
            }
            if (type == kSmfMetaTempo && length >= 3) {
                const uint8_t* tempo = &file->data[track.position];
                if (length > track.end - track.position) {
                    Damage(track);
                    return false;
                }
                *event = SmfEvent{time, kSmfTempoStatus, tempo[0], tempo[1], tempo[2]};
                Skip(track, length);
                track.carried = time;
                return true;
            }
            if (names && type == kMetaTrackName && length > 0 && length <= track.end - track.position)
                names->emplace_back(reinterpret_cast<const char*>(&file->data[track.position]),
                                    std::min<size_t>(length, kMetaBufferSize - 1));
            if (!Skip(track, length))
                return false;
            track.carried = time;
            continue;
        }
        track.carried = 0;
        if (byte == kSmfSysEx) {
            uint32_t length = 0;
            if (!ReadNumber(file, track, &length))
                return false;
            track.inSysEx = true;
            track.sysExPending = length;
            *event = SmfEvent{time, kSmfSysEx, kSmfSysEx, 0, 0};
            return true;
        }
        if (byte == kSmfSysExEnd) {
            if (track.inSysEx && track.sysExPending > 0) {
                *event = SmfEvent{0, kSmfSysEx, kSmfSysExEnd, 0, 0};
                track.inSysEx = false;
                track.sysExPending = 0;
                return true;
            }
            uint32_t length = 0;
            uint8_t first = 0;
            if (!ReadNumber(file, track, &length))
                return false;
            if (length == 0) {
                track.carried = time; // an empty escape: its wait goes to the next record
                continue;
            }
            if (!ReadByte(file, track, &first))
                return false;
            track.inSysEx = true;
            track.sysExPending = length - 1;
            *event = SmfEvent{time, kSmfSysEx, first, 0, 0};
            return true;
        }
        if (byte < 0x80) {
            if (track.inSysEx && track.sysExPending > 0) {
                --track.sysExPending;
                *event = SmfEvent{0, kSmfSysEx, byte, 0, 0};
                return true;
            }
            if (track.runningStatus == 0) {
                Damage(track); // a data byte before any status
                return false;
            }
            event->status = track.runningStatus;
            event->data1 = byte;
            if (SmfDataBytes(track.runningStatus) == 2 && !ReadByte(file, track, &event->data2))
                return false;
            return true;
        }
        track.inSysEx = false;
        track.runningStatus = byte;
        event->status = byte;
        const int count = SmfDataBytes(byte);
        if (count >= 1 && !ReadByte(file, track, &event->data1))
            return false;
        if (count == 2 && !ReadByte(file, track, &event->data2))
            return false;
        return true;
    }
}

// Writing.
void Put(SmfFile* file, uint8_t byte)
{
    file->data.push_back(byte);
    ++file->trackBytes;
}

void PutNumber(SmfFile* file, uint32_t value)
{
    uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = value & 0x7F;
        value >>= 7;
    } while (value && count < 5);
    while (count-- > 0)
        Put(file, static_cast<uint8_t>(groups[count] | (count ? 0x80 : 0)));
}

// The largest delta a variable-length quantity of four bytes holds, the
// most any reader takes; a longer wait is written as empty text events
// (type 0x01, no characters) of this delta before the event itself.
constexpr uint32_t kLongestDelta = 0x0FFFFFFF;

void PutDelta(SmfFile* file, uint32_t delta)
{
    for (; delta > kLongestDelta; delta -= kLongestDelta) {
        PutNumber(file, kLongestDelta);
        for (uint8_t byte : {uint8_t(0xFF), uint8_t(0x01), uint8_t(0)})
            Put(file, byte);
        file->lastStatus = 0;
    }
    PutNumber(file, delta);
}

void PutBigEndian(SmfBytes& data, size_t at, uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i, value >>= 8)
        data[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value);
}

void WriteHeader(SmfFile* file)
{
    if (file->data.size() < 14)
        file->data.resize(14);
    std::memcpy(file->data.data(), "MThd", 4);
    PutBigEndian(file->data, 4, 6, 4);
    PutBigEndian(file->data, 8, static_cast<uint32_t>(file->format), 2);
    PutBigEndian(file->data, 10, static_cast<uint32_t>(file->trackCount), 2);
    PutBigEndian(file->data, 12, static_cast<uint32_t>(file->division), 2);
}

void EndTrack(SmfFile* file)
{
    Put(file, 0);
    Put(file, 0xFF);
    Put(file, kSmfMetaEndOfTrack);
    Put(file, 0);
    PutBigEndian(file->data, file->trackHeader + 4, file->trackBytes, 4);
}

void StartTrack(SmfFile* file, int track)
{
    if (file->current == track)
        return;
    if (file->current >= 0) {
        EndTrack(file);
        file->format = 1;
    }
    file->trackHeader = file->data.size();
    file->data.insert(file->data.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    file->current = track;
    ++file->trackCount;
    file->lastStatus = 0;
    file->trackBytes = 0;
}

uint32_t MetaLength(uint8_t type, const void* data)
{
    if (type & 0x80)
        return 0;
    switch (type) {
    case 0x00:
    case 0x59: return 2;
    case 0x20: return 1;
    case kSmfMetaTempo: return 3;
    case 0x54: return 5;
    case 0x58: return 4;
    default:
        if ((type >= 0x01 && type <= 0x07) || type == 0x7F)
            return data ? static_cast<uint32_t>(std::strlen(static_cast<const char*>(data))) : 0;
        return 0;
    }
}

} // namespace

int SmfOpen(SmfFile** file, const char* path, int* format, char mode)
{
    if (!file || !path || (mode != 'r' && mode != 'w'))
        return -1;
    *file = nullptr;
    auto made = std::make_unique<SmfFile>();
    made->mode = mode;
    made->path = path;
    if (mode == 'w') {
        // Opened empty: a shorter file over a longer one ends where it should.
        std::FILE* out = std::fopen(path, "wb");
        if (!out)
            return -1;
        std::fclose(out);
        made->format = format ? *format : 0;
        WriteHeader(made.get());
        *file = made.release();
        return 0;
    }
    std::FILE* in = std::fopen(path, "rb");
    if (!in)
        return -1;
    // Read straight into the buffer at the size the file has and one byte
    // more, so that the first read already meets the end; the loop still
    // takes whatever more there is, up to one step past the limit.
    constexpr size_t kStep = 65536;
    struct stat status {};
    size_t size = 0;
    if (fstat(fileno(in), &status) == 0 && status.st_size > 0)
        size = std::min(static_cast<size_t>(status.st_size), kLargestFile + 1);
    size_t want = std::max(size + 1, kStep);
    // A file of half a large block or more is read into a large block: one
    // large page for all of it, where fresh small pages would each take a
    // page fault of their own.
    if (want >= kLargeBlockBytes / 2)
        made->data.reserve(std::max(want, kLargeBlockBytes));
    while (made->data.size() <= kLargestFile) {
        const size_t had = made->data.size();
        made->data.resize(had + want);
        const size_t got = std::fread(made->data.data() + had, 1, want, in);
        made->data.resize(had + got);
        if (got < want)
            break; // the end, or a read error
        want = kStep;
    }
    std::fclose(in);
    const size_t afterHeader = made->data.size() <= kLargestFile ? ReadHeader(made.get()) : 0;
    if (afterHeader == 0)
        return -1;
    made->tracks.resize(static_cast<size_t>(made->trackCount));
    PrepareTracks(made.get(), afterHeader);
    if (format)
        *format = made->format;
    const int tracks = made->trackCount;
    *file = made.release();
    return tracks;
}

int SmfClose(SmfFile** file)
{
    if (!file || !*file)
        return 0;
    SmfFile* f = *file;
    int result = 0;
    if (f->mode == 'w') {
        if (f->current >= 0)
            EndTrack(f);
        WriteHeader(f);
        // Every byte written and the file closed cleanly, or the file is not
        // there: a full disc shows up at the latest when the buffer is flushed.
        std::FILE* out = std::fopen(f->path.c_str(), "wb");
        if (!out)
            result = -1;
        else {
            const bool written = std::fwrite(f->data.data(), 1, f->data.size(), out) == f->data.size();
            if (std::fclose(out) != 0 || !written)
                result = -1;
        }
    }
    delete f;
    *file = nullptr;
    return result;
}

void SmfRewind(SmfFile* file)
{
    if (!file || file->mode != 'r')
        return;
    PrepareTracks(file, ReadHeader(file));
}

int32_t SmfGetDivision(const SmfFile* file) { return file && file->mode == 'r' ? file->division : 0; }

int32_t SmfSetDivision(SmfFile* file, int32_t ticks)
{
    if (!file || file->mode != 'w')
        return 0;
    file->division = ticks;
    return ticks;
}

int SmfReadEvents(SmfFile* file, int track, SmfEvent* events, int maximum, std::vector<std::string>* names)
{
    SmfTrack* t = TrackOf(file, track);
    if (!t || !events)
        return 0;
    int filled = 0;
    while (filled < maximum) {
        // One record at a time goes the plain way; a buffer is filled by
        // runs of channel messages between the other records.
        if (maximum > 1) {
            filled += ReadChannelRun(file, *t, events + filled, maximum - filled);
            if (filled == maximum)
                break;
        }
        if (!ReadRecord(file, *t, &events[filled], names))
            break;
        if (events[filled].status != kSmfTempoStatus) // its time rides on in the carried time
            ++filled;
    }
    return filled;
}

size_t SmfTrackBytesLeft(const SmfFile* file, int track)
{
    if (!file || file->mode != 'r' || track < 0 || track >= file->trackCount)
        return 0;
    const SmfTrack& t = file->tracks[static_cast<size_t>(track)];
    return t.ended ? 0 : t.end - t.position;
}

SmfEvents SmfReadTrack(SmfFile* file, int track, std::vector<std::string>* names)
{
    SmfEvents events;
    const SmfTrack* t = TrackOf(file, track);
    if (!t)
        return events;
    // A channel message takes two bytes at the least, so this is room for
    // nearly every track (only a system-exclusive byte takes one); the
    // records are read straight into it, and pages never filled cost
    // nothing (growing the buffer clears nothing).
    constexpr size_t kLeast = 1024;
    events.resize(std::max((t->end - t->position) / 2, kLeast));
    size_t filled = 0;
    for (;;) {
        if (filled == events.size())
            events.resize(2 * filled);
        const int room = static_cast<int>(std::min<size_t>(events.size() - filled, INT32_MAX));
        const int n = SmfReadEvents(file, track, events.data() + filled, room, names);
        if (n <= 0)
            break;
        filled += static_cast<size_t>(n);
    }
    events.resize(filled);
    return events;
}

int32_t SmfReadMeta(SmfFile* file, int track, uint8_t type, const char** data, int* length)
{
    SmfTrack* t = TrackOf(file, track);
    if (data)
        *data = nullptr;
    if (length)
        *length = 0;
    if (!t || type >= kMetaTypes || t->metaPosition[type] < 0)
        return -1;
    const SmfTrack kept = *t;
    SmfTrack scan = *t;
    scan.position = static_cast<size_t>(t->metaPosition[type]);
    scan.ended = false;
    scan.runningStatus = t->metaStatus[type];
    int64_t ticks = 0;
    int32_t found = -1;
    uint32_t dataLength = 0;
    size_t dataAt = 0;
    for (;;) {
        if (SkipChannelMessage(file, scan, &ticks))
            continue;
        uint32_t delta = 0;
        uint8_t byte = 0;
        if (!ReadNumber(file, scan, &delta) || !ReadByte(file, scan, &byte) || byte == 0)
            break;
        ticks += delta;
        if (byte == kSmfSysEx || byte == kSmfSysExEnd) {
            uint32_t skip = 0;
            if (!ReadNumber(file, scan, &skip) || !Skip(scan, skip))
                break;
            continue;
        }
        if (byte == 0xFF) {
            uint8_t kind = 0;
            uint32_t size = 0;
            if (!ReadByte(file, scan, &kind) || !ReadNumber(file, scan, &size))
                break;
            if (kind == kSmfMetaEndOfTrack) {
                t->metaPosition[type] = -1;
                break;
            }
            if (kind == type) {
                if (size > scan.end - scan.position)
                    break;
                dataAt = scan.position;
                dataLength = size;
                scan.position += size;
                found = static_cast<int32_t>(t->metaTime[type] + ticks);
                break;
            }
            if (!Skip(scan, size))
                break;
            continue;
        }
        uint8_t status = byte;
        int count = SmfDataBytes(status);
        if (byte < 0x80) {
            status = scan.runningStatus;
            if (status == 0)
                break;
            count = SmfDataBytes(status) - 1;
        } else {
            scan.runningStatus = byte;
        }
        if (count > 0 && !Skip(scan, static_cast<uint32_t>(count)))
            break;
    }
    const int64_t position = found >= 0 ? static_cast<int64_t>(scan.position) : -1;
    const std::array<int64_t, kMetaTypes> positions = t->metaPosition;
    *t = kept;
    t->metaPosition = positions;
    if (found < 0) {
        t->metaPosition[type] = -1;
        return -1;
    }
    t->metaPosition[type] = position;
    t->metaTime[type] = found;
    t->metaStatus[type] = scan.runningStatus;
    const size_t copied = std::min<size_t>(dataLength, kMetaBufferSize - 1);
    std::memcpy(file->meta, &file->data[dataAt], copied);
    file->meta[copied] = '\0';
    if (data)
        *data = dataLength ? file->meta : nullptr;
    if (length)
        *length = static_cast<int>(dataLength);
    return found;
}

int SmfWriteEvents(SmfFile* file, int track, const SmfEvent* events, int count)
{
    if (!file || file->mode != 'w' || !events || count <= 0)
        return 0;
    StartTrack(file, track);
    for (int i = 0; i < count; ++i) {
        const SmfEvent& e = events[i];
        if (e.status == kSmfSysEx && e.data1 == kSmfSysEx) {
            PutDelta(file, e.time);
            Put(file, kSmfSysEx);
            file->lastStatus = 0;
            file->collecting = true;
            file->sysEx.clear();
        } else if (e.status == kSmfSysEx && e.data1 == kSmfSysExEnd) {
            PutNumber(file, static_cast<uint32_t>(file->sysEx.size() + 1));
            for (uint8_t byte : file->sysEx)
                Put(file, byte);
            Put(file, kSmfSysExEnd);
            file->sysEx.clear();
            file->collecting = false;
        } else if (e.status == kSmfSysEx) {
            file->sysEx.push_back(e.data1);
        } else if (e.status == kSmfTempoStatus) {
            PutDelta(file, e.time);
            for (uint8_t byte : {uint8_t(0xFF), kSmfMetaTempo, uint8_t(3), e.data1, e.data2, e.data3})
                Put(file, byte);
            file->lastStatus = 0; // a meta event ends the running status for strict readers
        } else {
            PutDelta(file, e.time);
            if (e.status != file->lastStatus)
                Put(file, e.status);
            file->lastStatus = e.status;
            const int bytes = SmfDataBytes(e.status);
            if (bytes >= 1)
                Put(file, e.data1);
            if (bytes == 2)
                Put(file, e.data2);
        }
    }
    return count;
}

void SmfWriteMeta(SmfFile* file, int track, uint8_t type, const void* data, uint32_t delta)
{
    if (!file || file->mode != 'w')
        return;
    StartTrack(file, track);
    const uint32_t length = MetaLength(type, data);
    PutDelta(file, delta);
    Put(file, 0xFF);
    Put(file, type);
    PutNumber(file, length);
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < length && bytes; ++i)
        Put(file, bytes[i]);
    file->lastStatus = 0;
}

bool IsMidiFileHeader(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < 4)
        return false;
    if (std::memcmp(bytes, "MThd", 4) == 0)
        return true;
    return size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "RMID", 4) == 0;
}

bool IsMidiFile(HMMIO file)
{
    uint8_t bytes[12] = {};
    const LONG got = file ? ReadFromFile(file, bytes, 4, nullptr, false) : 0;
    if (got != 4)
        return false;
    if (std::memcmp(bytes, "RIFF", 4) == 0 && ReadFromFile(file, bytes + 4, 8, nullptr, false) != 8)
        return false;
    return IsMidiFileHeader(bytes, std::memcmp(bytes, "RIFF", 4) == 0 ? 12 : 4);
}

uint32_t SmfTrackEndDelta(const SmfFile* file, int track)
{
    return file && file->mode == 'r' && track >= 0 && track < file->trackCount
               ? file->tracks[static_cast<size_t>(track)].endDelta
               : 0;
}

bool SmfTrackDamaged(const SmfFile* file, int track)
{
    return file && track >= 0 && static_cast<size_t>(track) < file->tracks.size() &&
           file->tracks[static_cast<size_t>(track)].damaged;
}
