// Service-information sections made byte by byte, with their CRC_32, the
// way a broadcast carries them.
#pragma once

#include "tvcapture/ServiceInformation.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace dvbsi {

using Bytes = std::vector<BYTE>;

// Writes the high byte first, as broadcast sections store their numbers. Bits above 16 are
// dropped, so callers can OR flag bits into the top of v before passing it.
inline void Put16(Bytes& b, unsigned v)
{
    b.push_back(BYTE(v >> 8));
    b.push_back(BYTE(v));
}

inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// The payload may hold at most 255 bytes, because its size goes into the single byte after the
// tag.
inline Bytes Descriptor(BYTE tag, const Bytes& payload)
{
    Bytes d{tag, BYTE(payload.size())};
    Append(d, payload);
    return d;
}

// Copies the characters unchanged, so a string that needs a DVB character table must begin with
// its selector byte.
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A 12-bit length field with the reserved bits set.
inline void PutLoop(Bytes& b, const Bytes& loop)
{
    // The loop must stay below 4096 bytes: a larger size would run into the reserved bits and be
    // lost.
    Put16(b, 0xF000 | unsigned(loop.size()));
    Append(b, loop);
}

inline void AppendCrc(Bytes& s)
{
    // Computed before anything is pushed, so the CRC covers the section from its table id to the
    // last body byte. It must therefore be the final thing added.
    uint32_t crc = Mpeg2SectionCrc(s.data(), s.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        s.push_back(BYTE(crc >> shift));
}

// A long-syntax section: the extension, version, numbers, then the body and the CRC.
inline Bytes LongSection(BYTE tableId, unsigned extension, BYTE sectionNumber, BYTE lastSection, const Bytes& body,
                         BYTE version = 1)
{
    // Counts what follows the length field: five header bytes, the body and four CRC bytes. One
    // PAT entry gives a 4-byte body, so the length is 13 and the whole section 16 bytes.
    unsigned length = 5 + unsigned(body.size()) + 4;
    Bytes s{tableId, BYTE(0xB0 | (length >> 8 & 0x0F)), BYTE(length)};
    Put16(s, extension);
    // The set low bit marks the table as currently valid, and the version sits in the five bits
    // above it: version 1 gives 0xC3.
    s.push_back(BYTE(0xC1 | (version & 0x1F) << 1));
    s.push_back(sectionNumber);
    s.push_back(lastSection);
    Append(s, body);
    AppendCrc(s);
    return s;
}

struct PatEntry {
    unsigned program, pmtPid;
};

inline Bytes Pat(unsigned tsid, const std::vector<PatEntry>& programs, BYTE section = 0, BYTE last = 0)
{
    Bytes body;
    for (const PatEntry& p : programs) {
        Put16(body, p.program);
        // A PID has 13 bits, and the three above it are reserved and set: PID 0x100 is written as
        // 0xE100.
        Put16(body, 0xE000 | p.pmtPid);
    }
    return LongSection(0x00, tsid, section, last, body);
}

struct PmtStream {
    BYTE type;
    unsigned pid;
    Bytes descriptors;
};

inline Bytes Pmt(unsigned program, unsigned pcrPid, const std::vector<PmtStream>& streams, const Bytes& info = {})
{
    Bytes body;
    Put16(body, 0xE000 | pcrPid);
    PutLoop(body, info);
    for (const PmtStream& s : streams) {
        body.push_back(s.type);
        Put16(body, 0xE000 | s.pid);
        PutLoop(body, s.descriptors);
    }
    return LongSection(0x02, program, 0, 0, body);
}

struct SdtService {
    unsigned id;
    bool schedule, presentFollowing, scrambled;
    std::string provider, name;
};

inline Bytes ServiceDescriptor(const std::string& provider, const std::string& name, BYTE type = 1)
{
    Bytes p{type, BYTE(provider.size())};
    Append(p, Text(provider));
    p.push_back(BYTE(name.size()));
    Append(p, Text(name));
    return Descriptor(0x48, p);
}

inline Bytes Sdt(unsigned tsid, unsigned onid, const std::vector<SdtService>& services)
{
    Bytes body;
    Put16(body, onid);
    body.push_back(0xFF);
    for (const SdtService& s : services) {
        Put16(body, s.id);
        // Six reserved bits, then the schedule flag and the present/following flag.
        body.push_back(BYTE(0xFC | (s.schedule ? 2 : 0) | (s.presentFollowing ? 1 : 0)));
        Bytes d = ServiceDescriptor(s.provider, s.name);
        // One field shares running status 4 (running), the scrambling bit and the 12-bit
        // descriptor length: a scrambled service with 20 descriptor bytes gives 0x9014.
        Put16(body, 0x8000 | (s.scrambled ? 0x1000 : 0) | unsigned(d.size()));
        Append(body, d);
    }
    return LongSection(0x42, tsid, 0, 0, body);
}

// Holds for 0 to 99, one decimal digit per nibble: 45 becomes 0x45.
inline BYTE Bcd(int v) { return BYTE((v / 10) << 4 | v % 10); }

// MJD and BCD of a UTC time.
inline Bytes TimeField(int64_t utc)
{
    int64_t days = utc / 86400, seconds = utc % 86400;
    Bytes b;
    // 40587 is the Modified Julian Date of 1 January 1970. For utc 45296 the days are 0 and the
    // field reads 9E 8B 12 34 56.
    Put16(b, unsigned(days + 40587));
    b.push_back(Bcd(int(seconds / 3600)));
    b.push_back(Bcd(int(seconds / 60 % 60)));
    b.push_back(Bcd(int(seconds % 60)));
    return b;
}

inline Bytes Tot(int64_t utc, const Bytes& descriptors = {})
{
    Bytes body = TimeField(utc);
    PutLoop(body, descriptors);
    unsigned length = unsigned(body.size()) + 4;
    // Short syntax: the syntax bit is clear and no extension, version or section numbers follow,
    // yet a CRC still ends it. That is why LongSection cannot build it. Without descriptors the
    // length is 11.
    Bytes s{0x73, BYTE(0x70 | (length >> 8 & 0x0F)), BYTE(length)};
    Append(s, body);
    AppendCrc(s);
    return s;
}

// The language has no length byte, so it must be exactly three characters for the title length to
// land where a parser reads it.
inline Bytes ShortEvent(const std::string& title, const std::string& text, const std::string& language = "ita")
{
    Bytes p = Text(language);
    p.push_back(BYTE(title.size()));
    Append(p, Text(title));
    p.push_back(BYTE(text.size()));
    Append(p, Text(text));
    return Descriptor(0x4D, p);
}

inline Bytes ExtendedEvent(int number, int last, const std::string& text)
{
    // Both numbers must fit a nibble: part 1 with last part 2 gives 0x12.
    Bytes p{BYTE(number << 4 | last)};
    Append(p, Text("ita"));
    p.push_back(0); // no items
    p.push_back(BYTE(text.size()));
    Append(p, Text(text));
    return Descriptor(0x4E, p);
}

inline Bytes Component(int content, int type)
{
    Bytes p{BYTE(0xF0 | content), BYTE(type), 1};
    Append(p, Text("ita"));
    return Descriptor(0x50, p);
}

struct EitEvent {
    unsigned id;
    int64_t start; // UTC
    int duration;  // seconds
    Bytes descriptors;
    bool scrambled = false;
};

inline Bytes Eit(BYTE tableId, unsigned serviceId, BYTE section, BYTE last, BYTE segmentLast,
                 const std::vector<EitEvent>& events, unsigned tsid = 1, unsigned onid = 0x22D4)
{
    Bytes body;
    Put16(body, tsid);
    Put16(body, onid);
    body.push_back(segmentLast);
    // The last table id equals this section's own, so the schedule claims to end within this
    // table.
    body.push_back(tableId);
    for (const EitEvent& e : events) {
        Put16(body, e.id);
        Append(body, TimeField(e.start));
        // The duration is three BCD bytes like the time of day: 5400 seconds become 01 30 00.
        body.push_back(Bcd(e.duration / 3600));
        body.push_back(Bcd(e.duration / 60 % 60));
        body.push_back(Bcd(e.duration % 60));
        Put16(body, 0x8000 | (e.scrambled ? 0x1000 : 0) | unsigned(e.descriptors.size()));
        Append(body, e.descriptors);
    }
    return LongSection(tableId, serviceId, section, last, body);
}

// The UTC seconds of a calendar time.
inline int64_t Utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC, so the result does not depend on the machine's time zone, as
    // it would with mktime.
    return int64_t(timegm(&tm));
}

} // namespace dvbsi
