/*
 * Takes DVB and MPEG-2 tables apart: whole sections go in, and programs, services, streams and the
 * broadcast time come out. The section walker fills one shared header, checks syntax and CRC, then
 * hands the body to the parser of that table id, which keeps what it read in the object.
 * Descriptors are stored raw and decoded on demand into typed records. The PAT has to be parsed
 * before PMT data is accepted by PID, and FindStreams joins the services and PMTs gathered up to
 * then, so it comes last.
 */
#include "tvcapture/ServiceInformation.h"

#include "core/Logger.h"
#include "tvcapture/DvbChannelTypes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// Table id plus the two bytes with the flags and the 12-bit length. The length field counts what
// follows these three bytes, the CRC included.
constexpr int kSectionHeaderBytes = 3;
constexpr int kCrcBytes = 4;

WORD Word16(const BYTE* p) { return WORD(p[0] << 8 | p[1]); }
uint32_t Word32(const BYTE* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
// The top four bits of the first byte are flags or reserved bits: F0 1B gives 0x01B, 27.
int Length12(const BYTE* p) { return (p[0] & 0x0F) << 8 | p[1]; }
// 0x45 gives 45. A nibble above 9 is not refused and can carry the result past 99, so callers
// clamp it.
int BcdByte(int bcd) { return (bcd >> 4 & 0x0F) * 10 + (bcd & 0x0F); }

// Reads packed decimal digits, high nibble first. An odd count leaves the last low nibble alone:
// bytes 12 34 with 3 digits give 123, and the 4 can belong to another field.
int BcdDigits(const BYTE* p, int digits)
{
    int value = 0;
    for (int i = 0; i < digits; ++i)
        value = value * 10 + (p[i / 2] >> (i % 2 ? 0 : 4) & 0x0F);
    return value;
}

// Keeps the bytes as broadcast, in the DVB character coding and with any zero bytes. Conversion to
// UTF-8 is left to the reader of the record, as FindStreams does.
std::string TextCopy(const BYTE* p, int length)
{
    return std::string(reinterpret_cast<const char*>(p), size_t(length));
}

// Copies the descriptors of a loop of `loopLength` bytes at `p`, all of which
// must lie before `end`.
bool CopyDescriptorLoop(const BYTE* p, int loopLength, const BYTE* end, std::vector<RAW_DESCRIPTOR>* out)
{
    // A loop of length 0 is valid and adds nothing.
    if (loopLength < 0 || p + loopLength > end)
        return false;
    const BYTE* loopEnd = p + loopLength;
    while (p < loopEnd) {
        // Two bytes of tag and length must be there before p[1] may be read, and the payload must
        // end within the loop. On failure the descriptors before the bad one stay in `out`, so
        // callers pass a list they can throw away.
        if (loopEnd - p < 2 || loopEnd - p - 2 < p[1])
            return false;
        RAW_DESCRIPTOR raw;
        raw.tag = p[0];
        raw.length = p[1];
        raw.payload.assign(p + 2, p + 2 + p[1]);
        out->push_back(std::move(raw));
        p += 2 + p[1];
    }
    return true;
}

// The texts end in their own newline. Null means the tag has no text here, and the caller prints
// its number instead.
const char* UnusedDescriptorTrace(int tag)
{
    switch (tag) {
    case 0x40: return "Network Name Descriptor (not supported yet)\n";
    case 0x41: return "Service List Descriptor (not supported yet)\n";
    case 0x42: return "Stuffing Descriptor (not supported yet)\n";
    case 0x43: return "Satellite Delivery System Descriptor (not supported yet)\n";
    case 0x44: return "Cable Delivery System Descriptor (not supported yet)\n";
    case 0x4A: return "Linkage Descriptor (not supported yet)\n";
    case 0x4F: return "Time Shifted Event Descriptor (not supported yet)\n";
    case 0x53: return "CA Identifier Descriptor (not supported yet)\n";
    case 0x55: return "Parental Rating Descriptor (not supported yet)\n";
    case 0x57: return "Telephone Descriptor (not supported yet)\n";
    case 0x5A: return "Terrestrial Delivery System Descriptor (not supported yet)\n";
    case 0x5B: return "Multilingual Network Name Descriptor (not supported yet)\n";
    case 0x5E: return "Multilingual Component Name Descriptor (not supported yet)\n";
    case 0x5F: return "Private Data Specifier Descriptor (not supported yet)\n";
    case 0x61: return "Short Smoothing Buffer Descriptor (not supported yet)\n";
    case 0x62: return "Frequency List Descriptor (not supported yet)\n";
    case 0x64: return "Data Broadcast Descriptor (not supported yet)\n";
    case 0x6C: return "Cell List Descriptor (not supported yet)\n";
    case 0x6D: return "Cell Frequency Link Descriptor (not supported yet)\n";
    case 0x73: return "Default Authority Descriptor (not supported yet)\n";
    case 0x75: return "TVA ID Descriptor (not supported yet)\n";
    case 0x76: return "Content Identifier Descriptor (not supported yet)\n";
    case 0x77: return "Time Slice FEQ Identifier Descriptor (not supported yet)\n";
    default: return nullptr;
    }
}

// `remaining` is the number of loop bytes from this descriptor on, its own two header bytes
// included.
void TraceNitDescriptor(const RAW_DESCRIPTOR& raw, int remaining)
{
    TracePrintf("DescriptorLength: %d\n", remaining);
    // The decoded record is dropped at the end; decoding is done here for the trace lines some
    // decoders print.
    std::unique_ptr<DECODED_DESCRIPTOR> decoded;
    int tag = DecodeDescriptor(raw, &decoded);
    // Zero stands for a tag without a decoder as well as for a malformed payload; the raw tag
    // still names it in the trace.
    if (!tag)
        tag = raw.tag;
    if (const char* text = UnusedDescriptorTrace(tag))
        TracePrintf("%s", text);
    else
        TracePrintf("%X Unknown Descriptor (not supported yet)\n", tag);
}

// The time of a 5-byte MJD + BCD field.
CTime TimeField(const BYTE* p)
{
    CTime time;
    MjdBcdToTime(&time, Word16(p), p[2], p[3], p[4]);
    return time;
}

std::unique_ptr<DECODED_DESCRIPTOR> DecodeServiceList(const std::vector<BYTE>& d)
{
    // An entry is a 16-bit service id and a type byte. An empty payload passes and gives an empty
    // list.
    if (d.size() % 3)
        return nullptr;
    auto r = std::make_unique<SERVICE_LIST_DESCR>();
    for (size_t i = 0; i + 3 <= d.size(); i += 3) {
        r->serviceIds.push_back(Word16(&d[i]));
        r->serviceTypes.push_back(d[i + 2]);
        TracePrintf("\tService ID: %d\n", r->serviceIds.back());
        TracePrintf("\tService Type: %d\n", r->serviceTypes.back());
    }
    return r;
}

std::unique_ptr<DECODED_DESCRIPTOR> DecodeSatelliteDelivery(const std::vector<BYTE>& d)
{
    // The payload has a fixed size, so the fixed offsets below need no further checks.
    if (d.size() != 11)
        return nullptr;
    auto r = std::make_unique<SAT_DELIVERY_DESCR>();
    // Eight digits with the decimal point after the third, in GHz. Digits 01172750 mean 11.72750
    // GHz and become 11727500, in kHz.
    r->Frequency = BcdDigits(&d[0], 8) * 10;
    // Tenths of a degree: digits 0192 are 19.2 degrees, with the side given by the top bit of the
    // next byte.
    r->OrbitalPosition = BcdDigits(&d[4], 4);
    r->WestEast = d[6] >> 7;
    r->Polarisation = d[6] >> 5 & 3;
    r->Modulation = d[6] & 0x1F;
    // Seven digits fill three and a half bytes; the low nibble of the last one is the inner FEC
    // read next. Digits 0275000 give 275000, in units of 100 symbols per second, so 27.5
    // Msymbol/s.
    r->SymbolRate = BcdDigits(&d[7], 7);
    r->InnerFEC = d[10] & 0x0F;
    TracePrintf("\tFrequency: %d (0x%08X)\n", r->Frequency, Word32(&d[0]));
    TracePrintf("\tOrbitalPosition: %d (0x%04X)\n", r->OrbitalPosition, Word16(&d[4]));
    TracePrintf("\tWestEast: %d\n", r->WestEast);
    TracePrintf("\tPolarisation: %d\n", r->Polarisation);
    TracePrintf("\tModulation: %d\n", r->Modulation);
    TracePrintf("\tSymbolRate: %d (0x%08X)\n", r->SymbolRate, Word32(&d[7]));
    TracePrintf("\tInnerFEC: %d\n", r->InnerFEC);
    return r;
}

// Layout: type, provider length, provider, name length, name. Each length is checked before the
// bytes behind it are read.
std::unique_ptr<DECODED_DESCRIPTOR> DecodeServiceName(const std::vector<BYTE>& d)
{
    size_t n = d.size();
    if (n <= 1)
        return nullptr;
    size_t providerLength = d[1];
    // The 3 counts the type and both length bytes, so the name length read next is inside the
    // payload.
    if (3 + providerLength > n)
        return nullptr;
    size_t nameLength = d[2 + providerLength];
    if (3 + providerLength + nameLength > n)
        return nullptr;
    auto r = std::make_unique<SERVICE_NAME_DESCR>();
    r->serviceType = d[0];
    r->provider = TextCopy(&d[2], int(providerLength));
    r->name = TextCopy(&d[3 + providerLength], int(nameLength));
    return r;
}

std::unique_ptr<DECODED_DESCRIPTOR> DecodeLinkage(const std::vector<BYTE>& d)
{
    size_t n = d.size();
    // Seven bytes are fixed. Linkage type 8 needs ten, which covers its flag byte and the network
    // id that may follow, so only the initial service id needs a check of its own further down.
    if (n <= 6 || (d[6] == 8 && n < 10))
        return nullptr;
    auto r = std::make_unique<LINKAGE_DESCR>();
    r->TransportStreamID = Word16(&d[0]);
    r->OriginalNetworkID = Word16(&d[2]);
    r->ServiceID = Word16(&d[4]);
    r->LinkageType = d[6];
    TracePrintf("\tLinkageDesctiptor Length = 2+%d\n", int(n));
    TracePrintf("\tTransportStreamID = 0x%04x\n", r->TransportStreamID);
    TracePrintf("\tOriginalNetworkID = 0x%04x\n", r->OriginalNetworkID);
    TracePrintf("\tServiceID = 0x%04x\n", r->ServiceID);
    TracePrintf("\tLinkageType = 0x%02x\n", r->LinkageType);
    // `p` marks the first byte not yet used. It moves past each optional field that is present, so
    // the private data begins where the last one ended.
    size_t p = 7;
    if (r->LinkageType == 8) {
        r->BHandOverType = d[7] >> 4;
        r->OriginType = d[7] & 1;
        TracePrintf("\t\tBHandOverType = 0x%02x\n", r->BHandOverType);
        TracePrintf("\t\tOriginType = 0x%02x\n", r->OriginType);
        p = 8;
        // The network id is present only for these hand-over types. With type 1 and origin 0, the
        // network id is at 8, the initial service id at 10 and the private data starts at 12.
        if (r->BHandOverType >= 1 && r->BHandOverType <= 3) {
            r->NetworkID = Word16(&d[p]);
            TracePrintf("\t\tNetworkID = 0x%02x\n", r->NetworkID);
            p += 2;
        }
        if (r->OriginType == 0) {
            if (p + 2 > n)
                return nullptr;
            r->InitialServiceID = Word16(&d[p]);
            TracePrintf("\t\tInitialServiceID = 0x%02x\n", r->InitialServiceID);
            p += 2;
        }
    }
    r->privateData.assign(d.begin() + long(p), d.end());
    TracePrintf("\tPrivate Data Length = 0x%02x\n", unsigned(r->privateData.size()));
    return r;
}

std::unique_ptr<DECODED_DESCRIPTOR> DecodeShortEvent(const std::vector<BYTE>& d)
{
    size_t n = d.size();
    // Three language bytes and the name length come first. The next check adds the byte that holds
    // the text length, and the last one the text itself.
    if (n <= 3 || 4 + size_t(d[3]) > n)
        return nullptr;
    size_t nameLength = d[3];
    if (4 + nameLength + 1 > n)
        return nullptr;
    size_t textLength = d[4 + nameLength];
    if (5 + nameLength + textLength > n)
        return nullptr;
    auto r = std::make_unique<SHORT_EVENT_DESCR>();
    // Three letters are copied and no terminator is added by this line.
    std::memcpy(r->language, &d[0], 3);
    r->name = TextCopy(&d[4], int(nameLength));
    r->text = TextCopy(&d[5 + nameLength], int(textLength));
    return r;
}

std::unique_ptr<DECODED_DESCRIPTOR> DecodeExtendedEvent(const std::vector<BYTE>& d)
{
    size_t n = d.size();
    if (n <= 5)
        return nullptr;
    auto r = std::make_unique<EXT_EVENT_DESCR>();
    // One long text can be split over several descriptors: the high nibble is this part's number,
    // the low nibble that of the last part, both counted from 0.
    r->number = d[0] >> 4;
    r->lastNumber = d[0] & 0x0F;
    std::memcpy(r->language, &d[1], 3);
    // The item loop starts after five fixed bytes. With a loop length of 20 it ends at offset 25,
    // where the length byte of the free text stands.
    size_t itemsEnd = 5 + size_t(d[4]);
    if (itemsEnd > n)
        return nullptr;
    for (size_t p = 5; p < itemsEnd;) {
        EXT_EVENT_ITEM item;
        size_t descriptionLength = d[p];
        // The extra 1 is the item's own length byte, which has to lie within the loop before it is
        // read below.
        if (p + 1 + descriptionLength + 1 > itemsEnd)
            return nullptr;
        item.description = TextCopy(&d[p + 1], int(descriptionLength));
        p += 1 + descriptionLength;
        size_t itemLength = d[p];
        if (p + 1 + itemLength > itemsEnd)
            return nullptr;
        item.item = TextCopy(&d[p + 1], int(itemLength));
        p += 1 + itemLength;
        r->items.push_back(std::move(item));
    }
    // The first half keeps d[itemsEnd] from being read past the end when nothing follows the
    // items.
    if (itemsEnd + 1 > n || itemsEnd + 1 + d[itemsEnd] > n)
        return nullptr;
    r->text = TextCopy(&d[itemsEnd + 1], d[itemsEnd]);
    return r;
}

std::unique_ptr<DECODED_DESCRIPTOR> DecodeComponent(const std::vector<BYTE>& d)
{
    if (d.size() <= 5)
        return nullptr;
    auto r = std::make_unique<COMPONENT_DESCR>();
    // Joins the stream content nibble and the component type in one number: bytes F1 03 give
    // 0x103.
    r->content = WORD((d[0] & 0x0F) << 8 | d[1]);
    r->componentTag = d[2];
    std::memcpy(r->language, &d[3], 3);
    // The text has no length byte; it is all that remains of the payload, and empty for a payload
    // of six bytes.
    r->text = TextCopy(&d[6], int(d.size() - 6));
    return r;
}

std::unique_ptr<DECODED_DESCRIPTOR> DecodeContent(const std::vector<BYTE>& d)
{
    // Entries are pairs of a content byte, holding both nibbles, and a user byte. The two lists
    // stay the same length, so one index fits both.
    if (d.size() % 2)
        return nullptr;
    auto r = std::make_unique<CONTENT_DESCR>();
    for (size_t i = 0; i + 2 <= d.size(); i += 2) {
        r->nibbles.push_back(d[i]);
        r->userBytes.push_back(d[i + 1]);
    }
    return r;
}

std::unique_ptr<DECODED_DESCRIPTOR> DecodeLocalTimeOffset(const std::vector<BYTE>& d)
{
    auto r = std::make_unique<LTO_DESCR>();
    // Each region takes 13 bytes. A shorter rest is ignored, so a payload below 13 bytes gives a
    // record without entries rather than null.
    for (size_t i = 0; i + 13 <= d.size(); i += 13) {
        LTO_DESCRIPTION e;
        std::memcpy(e.ISO639langCode, &d[i], 3);
        // The byte holds six bits of region id, a reserved bit and the polarity. Polarity 1 means
        // local time is behind UTC.
        e.bRegionID = d[i + 3] >> 2;
        e.BLTOPolarity = d[i + 3] & 1;
        // The offset stays in BCD as hours and minutes: 0x0130 is one hour thirty, not 304
        // minutes. The next offset below is kept the same way.
        e.bLTO = Word16(&d[i + 4]);
        e.change = TimeField(&d[i + 6]);
        e.bNextLTO = Word16(&d[i + 11]);
        TracePrintf("ISO639langCode:\t%c%c%c\n", e.ISO639langCode[0], e.ISO639langCode[1], e.ISO639langCode[2]);
        TracePrintf("bRegionID:\t%d\n", e.bRegionID);
        TracePrintf("BLTOPolarity:\t%d\n", e.BLTOPolarity);
        TracePrintf("bLTO:\t%X\n", e.bLTO);
        TracePrintf("bNextLTO:\t%X\n", e.bNextLTO);
        TracePrintf("Change:\t%s\n", e.change.Format("%d.%m.%Y %H:%M:%S").c_str());
        r->entries.push_back(e);
    }
    return r;
}

std::unique_ptr<DECODED_DESCRIPTOR> DecodePdc(const std::vector<BYTE>& d)
{
    if (d.size() <= 2)
        return nullptr;
    // The label has 20 bits, the top nibble of the first byte being reserved: five of day, four of
    // month, five of hour, six of minute. Bytes FC 65 0F give 0xC650F, which is 24 December,
    // 20:15.
    uint32_t label = uint32_t(d[0] & 0x0F) << 16 | uint32_t(d[1]) << 8 | d[2];
    int day = int(label >> 15 & 0x1F), month = int(label >> 11 & 0x0F), hour = int(label >> 6 & 0x1F),
        minute = int(label & 0x3F);
    auto r = std::make_unique<PDC_DESCR>();
    // The label carries no year, so the current one is taken.
    int year = CTime::GetCurrentTime().GetLocalTm().tm_year + 1900;
    // The fields can hold values no date has, such as month 0 or hour 31, so each is brought into
    // its range first.
    r->label = CTime(year, std::clamp(month, 1, 12), std::clamp(day, 1, 31), std::min(hour, 23), std::min(minute, 59),
                     0);
    return r;
}

} // namespace

// The MPEG-2 CRC_32: highest bit first, starting from all ones, with no final inversion. Run over
// a section together with its stored CRC it gives 0, which is how ParseOneSection uses it.
uint32_t Mpeg2SectionCrc(const BYTE* data, size_t length)
{
    // Built once, on the first call; the language makes that initialisation thread safe. Entry i
    // is the remainder of the byte i alone, so entry 1 is the polynomial itself.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int k = 0; k < 8; ++k)
                c = c & 0x80000000u ? c << 1 ^ 0x04C11DB7u : c << 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        crc = crc << 8 ^ table[(crc >> 24 ^ data[i]) & 0xFF];
    return crc;
}

// Turns a Modified Julian Date and BCD clock bytes into a UTC time by the DVB formula. For 0xC079
// (49273) and 12 45 00, yp is 93, mp is 11 and day is 13: 13 October 1993, 12:45:00.
void MjdBcdToTime(CTime* out, int mjd, int hourBcd, int minuteBcd, int secondBcd)
{
    if (!out)
        return;
    int yp = int((mjd - 15078.2) / 365.25);
    int mp = int((mjd - 14956.1 - int(yp * 365.25)) / 30.6001);
    int day = mjd - 14956 - int(yp * 365.25) - int(mp * 30.6001);
    // The formula counts months from March, so January and February come out as 14 and 15 of the
    // year before. k moves them to months 1 and 2 of the next year.
    int k = mp == 14 || mp == 15 ? 1 : 0;
    std::tm tm{};
    // Years are held to 1970 through 2038, and the other fields to their own ranges, so a garbled
    // field still gives a time and no error is reported.
    tm.tm_year = std::clamp(yp + k, 70, 138);
    tm.tm_mon = std::clamp(mp - 1 - 12 * k, 1, 12) - 1;
    tm.tm_mday = std::clamp(day, 1, 31);
    tm.tm_hour = std::min(BcdByte(hourBcd), 23);
    tm.tm_min = std::min(BcdByte(minuteBcd), 59);
    tm.tm_sec = std::min(BcdByte(secondBcd), 59);
    *out = CTime(int64_t(timegm(&tm)));
}

// Returns the tag when a record was made, and 0 with an empty `decoded` for a tag without a
// decoder or a malformed payload. A returned tag tells the caller which record type it may cast
// to.
int DecodeDescriptor(const RAW_DESCRIPTOR& raw, std::unique_ptr<DECODED_DESCRIPTOR>* decoded)
{
    if (!decoded)
        return 0;
    const std::vector<BYTE>& d = raw.payload;
    switch (raw.tag) {
    case 0x41: *decoded = DecodeServiceList(d); break;
    case 0x43: *decoded = DecodeSatelliteDelivery(d); break;
    case 0x48: *decoded = DecodeServiceName(d); break;
    case 0x4A: *decoded = DecodeLinkage(d); break;
    case 0x4D: *decoded = DecodeShortEvent(d); break;
    case 0x4E: *decoded = DecodeExtendedEvent(d); break;
    case 0x50: *decoded = DecodeComponent(d); break;
    case 0x54: *decoded = DecodeContent(d); break;
    case 0x58: *decoded = DecodeLocalTimeOffset(d); break;
    case 0x69: *decoded = DecodePdc(d); break;
    default: decoded->reset(); return 0;
    }
    return *decoded ? raw.tag : 0;
}

// Offsets count from the table id, not from the body as in the table parsers. Table id, section
// length and CRC are not checked here; the caller has to know that this is an EIT section.
bool ParseEitSectionHeader(EIT_SECTION_HEADER* out, const BYTE* s, int length)
{
    if (!out || !s || length < 14)
        return false;
    out->serviceId = Word16(s + 3);
    out->version = BYTE(s[5] >> 1 & 0x1F);
    out->currentNext = BYTE(s[5] & 1);
    out->sectionNumber = s[6];
    out->lastSectionNumber = s[7];
    out->transportStreamId = Word16(s + 8);
    out->originalNetworkId = Word16(s + 10);
    out->segmentLastSectionNumber = s[12];
    out->lastTableId = s[13];
    return true;
}

CProgramAssociationTable::CProgramAssociationTable() : m_windowEnd(CTime::GetCurrentTime()) {}

// Walks sections that lie back to back and returns non-zero once as many as the first one
// announces have been parsed. Data that ends early or a bad section gives 0, but what earlier
// sections stored stays.
int CProgramAssociationTable::ParseSections(const BYTE* data, int length)
{
    if (!data)
        return 0;
    int expected = -1, offset = 0;
    while (length - offset >= kSectionHeaderBytes) {
        const BYTE* s = data + offset;
        // The header goes into m_current because ParseOneSection and the table parsers take their
        // table id and length from there, not as arguments.
        m_current.tableId = s[0];
        m_current.syntaxIndicator = BYTE(s[1] >> 7);
        m_current.privateBit = BYTE(s[1] >> 6 & 1);
        m_current.reserved = BYTE(s[1] >> 4 & 3);
        m_current.sectionLength = Length12(s + 1);
        int total = kSectionHeaderBytes + m_current.sectionLength;
        // A section cut off by the end of the buffer is refused before anything in its body is
        // read.
        if (total > length - offset)
            return 0;
        // A long-syntax section names its last section number; a short one stands alone.
        if (expected < 0)
            expected = m_current.syntaxIndicator && m_current.sectionLength >= 5 ? s[kSectionHeaderBytes + 4] + 1 : 1;
        // The count is set by the first section only. A last section number of 2 makes it 3, and
        // it falls by one per section; a length of at least 5 makes sure the number read lies
        // within the section.
        int result = ParseOneSection(s);
        if (!result)
            return 0;
        offset += total;
        expected = std::max(expected - 1, 0);
        if (expected == 0)
            return result;
    }
    return 0;
}

// Takes the data only when the PAT has been read and one of its entries names this PID. The low
// half of an entry is the PID, the high half the program number.
int CProgramAssociationTable::ParsePmtSections(const BYTE* data, int length, WORD pid)
{
    if (!m_patValid)
        return 0;
    bool known = std::any_of(m_programs.begin(), m_programs.end(),
                             [pid](uint32_t entry) { return (entry & 0xFFFF) == pid; });
    return known ? ParseSections(data, length) : 0;
}

// Entry for a caller with one buffer of unknown kind: other table ids are turned away here
// although ParseSections can handle more of them.
int CProgramAssociationTable::ParseSection(const BYTE* section, int length)
{
    if (!section || length < kSectionHeaderBytes)
        return 0;
    switch (section[0]) {
    case 0x00:
    case 0x01:
    case 0x02:
    case 0x4E: return ParseSections(section, length);
    default: return 0;
    }
}

// `s` holds the whole section the current header describes.
int CProgramAssociationTable::ParseOneSection(const BYTE* s)
{
    const int total = kSectionHeaderBytes + m_current.sectionLength;
    // Every table read here but the time offset table has the long syntax;
    // all of them end in a CRC_32.
    if (m_current.tableId != 0x73 && !m_current.syntaxIndicator)
        return 0;
    // The length check comes first: the parsers subtract the four CRC bytes from the length and
    // rely on their being there. A CRC over the whole section, its own CRC included, must be 0.
    if (total < kSectionHeaderBytes + kCrcBytes || Mpeg2SectionCrc(s, size_t(total)) != 0) {
        TracePrintf("Section 0x%02X dropped: bad CRC_32\n", m_current.tableId);
        return 0;
    }
    const BYTE* body = s + kSectionHeaderBytes;
    switch (m_current.tableId) {
    case 0x00: return ParsePat(body);
    case 0x01: return ParseCat(body);
    case 0x02: return ParsePmt(body);
    case 0x40:
    case 0x41: return ParseNit(body);
    case 0x42: return ParseSdt(body);
    case 0x4E: return ParseEit(body);
    case 0x73: return ParseTot(body);
    default: return 0;
    }
}

int CProgramAssociationTable::ParsePat(const BYTE* body)
{
    int length = m_current.sectionLength;
    if (length <= 4 || (length - 5) % 4)
        return 0;
    // Five bytes precede the entries and the CRC takes the room of one entry, hence the minus 1. A
    // length of 13 gives (13 - 5) / 4 - 1 = 1 program; 9 gives an empty but valid table.
    int entries = (length - 5) / 4 - 1;
    if (entries < 0)
        return 0;
    m_patHeader = m_current;
    m_patValid = true;
    m_transportStreamId = Word16(body);
    m_patVersion = BYTE(body[2] >> 1 & 0x1F);
    m_patCurrentNext = BYTE(body[2] & 1);
    m_patSectionNumber = body[3];
    m_patLastSectionNumber = body[4];
    // Sections of one table add their programs; a repeated section does not.
    for (int i = 0; i < entries; ++i) {
        const BYTE* e = body + 5 + 4 * i;
        // Program 1 on PID 0x100 is held as 0x00010100. The mask drops the three reserved bits
        // above the 13-bit PID.
        uint32_t entry = uint32_t(Word16(e)) << 16 | (Word16(e + 2) & 0x1FFF);
        TracePrintf("Program Number: %d(TUNE_RESULT.wProgramNumber) - Program Map PID: %d(TUNE_RESULT.wServiceID)\n",
                    int(entry >> 16), int(entry & 0xFFFF));
        if (std::find(m_programs.begin(), m_programs.end(), entry) == m_programs.end())
            m_programs.push_back(entry);
    }
    m_patCrc = Word32(body + length - kCrcBytes);
    return 1;
}

int CProgramAssociationTable::ParseCat(const BYTE* body)
{
    int length = m_current.sectionLength;
    if (length <= 4 + kCrcBytes)
        return 0;
    // The record is filled locally and stored only when the whole section adds up, so a malformed
    // one leaves the list as it was.
    CAT_RECORD record;
    record.header = m_current;
    int p = 5;
    while (length - p > kCrcBytes) {
        // At least six bytes must remain before the CRC: tag, length, system id and PID. A
        // descriptor length below 4 could not hold the last two and would turn the private data
        // range around.
        if (length - kCrcBytes - p < 6 || p + 2 + body[p + 1] > length - kCrcBytes || body[p + 1] < 4)
            return 0;
        CA_DESCRIPTOR d;
        d.tag = body[p];
        d.length = body[p + 1];
        d.caSystemId = Word16(body + p + 2);
        d.caPid = WORD(Word16(body + p + 4) & 0x1FFF);
        d.privateData.assign(body + p + 6, body + p + 2 + d.length);
        record.descriptors.push_back(std::move(d));
        p += 2 + body[p + 1];
    }
    if (length - p != kCrcBytes)
        return 0;
    record.crc = Word32(body + p);
    m_cats.push_back(std::move(record));
    return 1;
}

int CProgramAssociationTable::ParsePmt(const BYTE* body)
{
    int length = m_current.sectionLength;
    if (length <= 8 + kCrcBytes)
        return 0;
    // `end` is the first CRC byte; descriptor loops and streams must stop in front of it.
    const BYTE* end = body + length - kCrcBytes;
    PROGRAMM_MAP_SECTION pmt;
    pmt.header = m_current;
    pmt.programNumber = Word16(body);
    pmt.version = BYTE(body[2] >> 1 & 0x1F);
    pmt.currentNext = BYTE(body[2] & 1);
    pmt.sectionNumber = body[3];
    pmt.lastSectionNumber = body[4];
    pmt.pcrPid = WORD(Word16(body + 5) & 0x1FFF);
    pmt.programInfoLength = Length12(body + 7);
    const BYTE* p = body + 9;
    if (!CopyDescriptorLoop(p, pmt.programInfoLength, end, &pmt.descriptors))
        return 0;
    p += pmt.programInfoLength;
    // Each stream has five fixed bytes and then its own descriptors. The loop must land on `end`
    // exactly: one to four bytes left over refuse the section, and nothing of it is stored.
    while (p < end) {
        if (end - p < 5)
            return 0;
        PROGRAM_ELEMENT stream;
        stream.streamType = p[0];
        stream.elementaryPid = WORD(Word16(p + 1) & 0x1FFF);
        stream.esInfoLength = Length12(p + 3);
        if (!CopyDescriptorLoop(p + 5, stream.esInfoLength, end, &stream.descriptors))
            return 0;
        p += 5 + stream.esInfoLength;
        pmt.streams.push_back(std::move(stream));
    }
    TracePrintf("Programm Number: %d , PCR_PID: %d\n", pmt.programNumber, pmt.pcrPid);
    pmt.crc = Word32(end);
    // A repeated section of a program replaces the one held before.
    auto same = std::find_if(m_pmts.begin(), m_pmts.end(), [&pmt](const PROGRAMM_MAP_SECTION& held) {
        // The section number is part of the key because the streams of one program may be spread
        // over several sections.
        return held.programNumber == pmt.programNumber && held.sectionNumber == pmt.sectionNumber;
    });
    if (same != m_pmts.end())
        *same = std::move(pmt);
    else
        m_pmts.push_back(std::move(pmt));
    return 1;
}

int CProgramAssociationTable::ParseSdt(const BYTE* body)
{
    int length = m_current.sectionLength;
    if (length < 9)
        return 0;
    m_sdtHeader = m_current;
    m_sdtTransportStreamId = Word16(body);
    m_sdtOriginalNetworkId = Word16(body + 5);
    // Eight fixed bytes and the CRC make 12, so such a section is valid and names no service.
    if (length <= 12)
        return 1;
    const BYTE* end = body + length - kCrcBytes;
    // Services are gathered first and merged after the loop, so a malformed entry further on
    // leaves the held services untouched.
    std::vector<SERVICE_DESCR> found;
    for (const BYTE* p = body + 8; p < end;) {
        if (end - p < 5)
            return 0;
        SERVICE_DESCR service;
        service.serviceId = Word16(p);
        service.eitSchedule = p[2] >> 1 & 1;
        service.eitPresentFollowing = p[2] & 1;
        // Any running status other than 0 (undefined) counts here, including the value for a
        // service that is not running.
        service.running = (p[3] >> 5) != 0;
        service.freeCaMode = p[3] >> 4 & 1;
        int loop = Length12(p + 3);
        if (!CopyDescriptorLoop(p + 5, loop, end, &service.descriptors))
            return 0;
        p += 5 + loop;
        found.push_back(std::move(service));
    }
    // A service seen before is replaced as a whole, descriptors included; a new one is added. The
    // service id alone is the key.
    for (SERVICE_DESCR& service : found) {
        auto same = std::find_if(m_services.begin(), m_services.end(),
                                 [&service](const SERVICE_DESCR& held) { return held.serviceId == service.serviceId; });
        if (same != m_services.end())
            *same = std::move(service);
        else
            m_services.push_back(std::move(service));
    }
    return 1;
}

// Checks the structure of a network table and traces its descriptors; nothing is kept in the
// object. The return value tells only whether both loops were well formed.
int CProgramAssociationTable::ParseNit(const BYTE* body)
{
    int length = m_current.sectionLength;
    // Five fixed bytes, two loop lengths of two bytes each and the CRC: the smallest table, with
    // both loops empty.
    if (length < 13)
        return 0;
    const BYTE* end = body + length - kCrcBytes;
    auto traceLoop = [](const BYTE* p, int loopLength, const BYTE* limit) {
        std::vector<RAW_DESCRIPTOR> descriptors;
        if (!CopyDescriptorLoop(p, loopLength, limit, &descriptors))
            return false;
        int remaining = loopLength;
        for (const RAW_DESCRIPTOR& raw : descriptors) {
            TraceNitDescriptor(raw, remaining);
            remaining -= 2 + raw.length;
        }
        return true;
    };
    int networkLoop = Length12(body + 5);
    if (!traceLoop(body + 7, networkLoop, end))
        return 0;
    const BYTE* p = body + 7 + networkLoop;
    if (end - p < 2)
        return 0;
    int streamLoop = Length12(p);
    p += 2;
    if (streamLoop > end - p)
        return 0;
    const BYTE* loopEnd = p + streamLoop;
    while (p < loopEnd) {
        // Each transport stream entry starts with its stream id, its network id and the length of
        // its descriptor loop, six bytes in all. Its descriptors are bounded by this loop, not by
        // the section.
        if (loopEnd - p < 6)
            return 0;
        int loop = Length12(p + 4);
        TracePrintf("***************************** New Transport Stream Descriptor Loop\nTSLoopLength: %d\n", loop);
        if (!traceLoop(p + 6, loop, loopEnd))
            return 0;
        TracePrintf("%s\n", std::string(66, '*').c_str());
        p += 6 + loop;
    }
    TracePrintf("SUCCEEDED\n");
    return 1;
}

int CProgramAssociationTable::ParseTot(const BYTE* body)
{
    int length = m_current.sectionLength;
    // Five bytes of UTC time, two of loop length and the CRC. This table has no version or section
    // number, so its body starts with the time.
    if (length < 7 + kCrcBytes)
        return 0;
    const BYTE* end = body + length - kCrcBytes;
    int loop = Length12(body + 5);
    std::vector<RAW_DESCRIPTOR> descriptors;
    if (!CopyDescriptorLoop(body + 7, loop, end, &descriptors))
        return 0;
    // The decoded records are dropped; decoding writes the time offsets to the trace. A descriptor
    // that cannot be decoded does not refuse the table.
    for (const RAW_DESCRIPTOR& raw : descriptors) {
        std::unique_ptr<DECODED_DESCRIPTOR> decoded;
        DecodeDescriptor(raw, &decoded);
    }
    m_totValid = true;
    m_totTime = TimeField(body);
    m_totDescriptors = std::move(descriptors);
    m_totCrc = Word32(end);
    return 1;
}

// Hands out the PAT entries one per call, in the order they were added. The position moves on even
// when both outputs are null. Program 0, which in a PAT names the network PID, comes out like the
// others.
bool CProgramAssociationTable::GetNextProgram(WORD* programNumber, WORD* pmtPid)
{
    if (!m_patValid || m_nextProgram >= m_programs.size())
        return false;
    uint32_t entry = m_programs[m_nextProgram++];
    if (programNumber)
        *programNumber = WORD(entry >> 16);
    if (pmtPid)
        *pmtPid = WORD(entry & 0xFFFF);
    return true;
}

// The time is UTC as broadcast when the table was parsed; it does not run on in between. `out` is
// left alone when no such table has been read.
bool CProgramAssociationTable::GetTotTime(CTime* out) const
{
    if (!m_totValid || !out)
        return false;
    *out = m_totTime;
    return true;
}

// Fills the program whose serviceId the caller has set, from the services and PMTs held. True
// means only that a program was given: with no match the names are empty and no stream is added.
bool CProgramAssociationTable::FindStreams(DVB_PROGRAM* program) const
{
    if (!program)
        return false;
    program->name.clear();
    program->provider.clear();
    for (const SERVICE_DESCR& service : m_services) {
        if (service.serviceId != program->serviceId)
            continue;
        program->scrambled = service.freeCaMode;
        program->extra1 = service.eitSchedule;
        program->extra2 = service.eitPresentFollowing;
        for (const RAW_DESCRIPTOR& raw : service.descriptors) {
            std::unique_ptr<DECODED_DESCRIPTOR> decoded;
            // Tag 0x48 comes back only when the service descriptor was decoded, which is what
            // makes the cast below valid.
            if (DecodeDescriptor(raw, &decoded) != 0x48)
                continue;
            auto* names = static_cast<SERVICE_NAME_DESCR*>(decoded.get());
            program->name = DvbTextToUtf8(names->name);
            program->provider = DvbTextToUtf8(names->provider);
            // Corrects one misspelt provider, and only when id, provider and name all match. The
            // comparison is with the converted text, so it has to follow the two conversions.
            if (program->serviceId == 10020 && program->provider == "Deutshe Welle" && program->name == "DW-TV")
                program->provider = "Deutsche Welle";
        }
    }
    for (const PROGRAMM_MAP_SECTION& pmt : m_pmts) {
        if (pmt.programNumber != program->serviceId)
            continue;
        for (const PROGRAM_ELEMENT& element : pmt.streams) {
            auto has = [&element](BYTE tag) {
                return std::find_if(element.descriptors.begin(), element.descriptors.end(),
                                    [tag](const RAW_DESCRIPTOR& d) { return d.tag == tag; });
            };
            DVB_SERVICE stream;
            stream.streamType = element.streamType;
            stream.pid = element.elementaryPid;
            stream.serviceId = pmt.programNumber;
            // Each stream carries the PID of the program's clock reference here, not its own PID,
            // which is in `pid`.
            stream.videoPid = pmt.pcrPid;
            // Tag 0x52 is the stream identifier; its one byte is the component tag that links the
            // stream to component descriptors. Without it the value is 0.
            auto identifier = has(0x52);
            stream.flags8 = identifier != element.descriptors.end() && !identifier->payload.empty()
                                ? identifier->payload[0]
                                : 0;
            // AC-3 usually travels as private data of type 6, so the stream type does not show it;
            // the descriptor with tag 0x6A does.
            bool ac3 = has(0x6A) != element.descriptors.end();
            int type = element.streamType;
            // MPEG-1, MPEG-2 and H.264 video. A video type wins over an AC-3 descriptor, since it
            // is tested first.
            if (type == 1 || type == 2 || type == 27)
                stream.subType = DVB_SUBTYPE_VIDEO;
            else if (type == 3 || type == 4 || ac3)
                stream.subType = DVB_SUBTYPE_AUDIO;
            if (ac3 && type != 6 && type != 3 && type != 4)
                TracePrintf("!!! find AC3-Stream with Streamtype %d (%s - %s)\n", type, program->name.c_str(),
                            program->provider.c_str());
            // The first video stream becomes the default, but a PID already set in the program is
            // kept. The audio default below works alike and takes MPEG audio only, so a program
            // with AC-3 alone keeps audioPid at 0.
            if (stream.subType == DVB_SUBTYPE_VIDEO && program->videoPid == 0)
                program->videoPid = WORD(stream.pid);
            if ((type == 3 || type == 4) && program->audioPid == 0)
                program->audioPid = WORD(stream.pid);
            // Streams are added to those already in the program; the list is not emptied here,
            // unlike the names.
            program->streams.push_back(stream);
        }
        program->pid2 = pmt.pcrPid;
    }
    TracePrintf("%s - %s\n", program->provider.c_str(), program->name.c_str());
    return true;
}
