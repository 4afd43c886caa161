// The event part of the service-information table: one service's events
// from its event information sections, with their coverage of a window.
#include "core/Logger.h"
#include "tvcapture/ServiceInformation.h"

#include <algorithm>

namespace {

// The header count starts at the service id, after the three bytes of table id and section length,
// so the first event lies at section byte 14.
constexpr int kEitHeaderBytes = 11, kEventHeaderBytes = 12, kEitCrcBytes = 4;

WORD EitWord(const BYTE* p) { return WORD(p[0] << 8 | p[1]); }
// Two decimal digits share a byte: 0x45 gives 4 * 10 + 5 = 45. Nibbles above 9 are not rejected.
int EitBcd(int bcd) { return (bcd >> 4 & 0x0F) * 10 + (bcd & 0x0F); }

// Present/following and schedule, of this transport stream (0x4E, 0x50-0x5F)
// or of another one (0x4F, 0x60-0x6F): all share one section layout, and a
// service without a schedule of its own is asked for the other tables.
bool IsEventTable(BYTE tableId) { return tableId >= 0x4E && tableId <= 0x6F; }

const char* EventDescriptorTrace(int tag)
{
    switch (tag) {
    case 0x42: return "Stuffing Descriptor (not supported yet)\n";
    case 0x4A: return "Linkage Descriptor (not supported yet)\n";
    case 0x4F: return "Time Shifted Event Descriptor (not supported yet)\n";
    case 0x53: return "CA Identifier Descriptor (not supported yet)\n";
    case 0x55: return "Parental Rating Descriptor (not supported yet)\n";
    case 0x57: return "Telephone Descriptor (not supported yet)\n";
    case 0x5E: return "Multilingual Component Name Descriptor (not supported yet)\n";
    case 0x5F: return "Private Data Specifier Descriptor (not supported yet)\n";
    case 0x61: return "Short Smoothing Buffer Descriptor (not supported yet)\n";
    case 0x64: return "Data Broadcast Descriptor (not supported yet)\n";
    case 0x75: return "TVA ID Descriptor (not supported yet)\n";
    case 0x76: return "Content Identifier Descriptor (not supported yet)\n";
    default: return nullptr;
    }
}

// The high byte of v is the stream content, the low byte the component type. The video ranges have
// gaps: 0x0103 is wide screen, while 0x0105 matches nothing and gives 0.
uint32_t ComponentFlags(WORD v)
{
    int type = v & 0xFF;
    if ((v >= 0x0102 && v <= 0x0104) || (v >= 0x0106 && v <= 0x0108) || (v >= 0x010A && v <= 0x010C) ||
        (v >= 0x010E && v <= 0x0110))
        return EVENT_FLAG_WIDE_SCREEN;
    if (v == 0x0203)
        return EVENT_FLAG_STEREO;
    if (((v & 0xFF00) == 0x0400 && type < 0x80) || v == 0x0205)
        return EVENT_FLAG_MULTICHANNEL;
    if (v == 0x0241)
        return EVENT_FLAG_HARD_OF_HEARING;
    return 0;
}

// The casts hold only while the value returned by DecodeDescriptor names the type it decoded, so a
// new case needs its matching type. Tags without a case at most leave a trace line.
void ApplyEventDescriptor(const RAW_DESCRIPTOR& raw, EVENT_INFORMATION* event)
{
    std::unique_ptr<DECODED_DESCRIPTOR> decoded;
    switch (DecodeDescriptor(raw, &decoded)) {
    case 0x4D: {
        auto* d = static_cast<SHORT_EVENT_DESCR*>(decoded.get());
        event->title = d->name;
        event->shortText = d->text;
        break;
    }
    case 0x4E: {
        auto* d = static_cast<EXT_EVENT_DESCR*>(decoded.get());
        // A long description is split over several descriptors, so the text is appended in the
        // order they come, while a later short event descriptor replaces title and short text.
        event->extendedText += d->text;
        for (const EXT_EVENT_ITEM& item : d->items) {
            event->itemDescriptions.push_back(item.description);
            event->items.push_back(item.item);
        }
        break;
    }
    case 0x50: event->flags |= ComponentFlags(static_cast<COMPONENT_DESCR*>(decoded.get())->content); break;
    case 0x54:
        for (BYTE nibbles : static_cast<CONTENT_DESCR*>(decoded.get())->nibbles) {
            if (nibbles == 0xB1)
                event->flags |= EVENT_FLAG_BLACK_AND_WHITE;
            if (nibbles == 0xB3)
                event->flags |= EVENT_FLAG_LIVE;
        }
        break;
    case 0x69: event->pdcTime = static_cast<PDC_DESCR*>(decoded.get())->label; break;
    default:
        if (const char* text = EventDescriptorTrace(raw.tag))
            TracePrintf("%s", text);
        break;
    }
}

} // namespace

// Must run before AddEitSection, which takes only sections of the service id set here. Events and
// coverage of the previous request are dropped.
void CProgramAssociationTable::PrepareRequest(int serviceId, CTimeSpan windowLength, CTime windowStart,
                                              int* firstSection)
{
    m_events.clear();
    m_nextEvent = 0;
    m_requestActive = 1;
    m_requestedServiceId = serviceId;
    m_windowLength = int(windowLength.GetTotalSeconds());
    m_windowStart = windowStart;
    m_coveredSeconds = 0;
    m_percent = 0;
    // Event times are decoded straight to UTC, so nothing needs correcting,
    // and the schedule's segments count from UTC midnight.
    m_localTimeCorrection = 0;
    int64_t now = CTime::GetCurrentTime().GetTime();
    // The double remainder keeps the seconds since midnight within 0 to 86399 even for a negative
    // clock value.
    int64_t utcMidnight = now - ((now % 86400) + 86400) % 86400;
    int64_t hours = (windowStart.GetTime() - utcMidnight) / 3600;
    // Each three-hour segment owns eight section numbers. A window starting at 10:30 UTC gives
    // hours = 10, segment 3 and first section 24; a start before 03:00 gives 0.
    m_firstSection = hours >= 3 ? int(8 * (hours / 3)) : 0;
    if (firstSection)
        *firstSection = m_firstSection;
    m_windowEnd = windowStart + windowLength;
}

// Returns 0 for a section that is refused or breaks off in parsing. m_current is overwritten even
// when the section is then refused.
int CProgramAssociationTable::AddEitSection(const BYTE* section, int length)
{
    if (!section || length <= 2 || !IsEventTable(section[0]))
        return 0;
    m_current.tableId = section[0];
    m_current.syntaxIndicator = BYTE(section[1] >> 7);
    m_current.privateBit = BYTE(section[1] >> 6 & 1);
    m_current.reserved = BYTE(section[1] >> 4 & 3);
    m_current.sectionLength = (section[1] & 0x0F) << 8 | section[2];
    int total = 3 + m_current.sectionLength;
    // The order matters: the service id may be read only once the section is known to fit the
    // buffer and to hold those two bytes.
    if (total > length || m_current.sectionLength < 2 || EitWord(section + 3) != m_requestedServiceId)
        return 0;
    // The CRC is run over the section including its own four CRC bytes, which leaves 0 for an
    // undamaged section.
    if (total < 3 + kEitCrcBytes || Mpeg2SectionCrc(section, size_t(total)) != 0) {
        TracePrintf("Section 0x%02X dropped: bad CRC_32\n", m_current.tableId);
        return 0;
    }
    return ParseEit(section + 3);
}

// Walks the events of a section whose size AddEitSection has checked. A malformed event ends the
// walk with 0, but the events stored before it stay.
int CProgramAssociationTable::ParseEit(const BYTE* body)
{
    int length = m_current.sectionLength;
    if (length <= 10)
        return 0;
    WORD serviceId = EitWord(body);
    // Eleven header bytes and four CRC bytes make 15, so a shorter length than 16 has no room for
    // events and counts as a valid empty section.
    if (length < 16)
        return 1;
    const BYTE* end = body + length - kEitCrcBytes;
    for (const BYTE* p = body + kEitHeaderBytes; p < end;) {
        if (end - p < kEventHeaderBytes)
            return 0;
        auto event = std::make_unique<EVENT_INFORMATION>();
        event->serviceId = serviceId;
        event->eventId = EitWord(p);
        MjdBcdToTime(&event->start, EitWord(p + 2), p[4], p[5], p[6]);
        event->start += CTimeSpan(m_localTimeCorrection);
        // Hours, minutes and seconds are BCD bytes: 0x01 0x30 0x00 gives 3600 + 1800 = 5400
        // seconds.
        event->duration = EitBcd(p[7]) * 3600 + EitBcd(p[8]) * 60 + EitBcd(p[9]);
        event->runningStatus = BYTE(p[10] >> 5);
        if (p[10] & 0x10)
            event->flags |= EVENT_FLAG_SCRAMBLED;
        int loop = (p[10] & 0x0F) << 8 | p[11];
        const BYTE* d = p + kEventHeaderBytes;
        // Both lengths come from the broadcast, so this one and each descriptor's are checked
        // against the bytes left before anything is read through them.
        if (loop > end - d)
            return 0;
        const BYTE* loopEnd = d + loop;
        while (d < loopEnd) {
            if (loopEnd - d < 2 || loopEnd - d - 2 < d[1])
                return 0;
            RAW_DESCRIPTOR raw;
            raw.tag = d[0];
            raw.length = d[1];
            raw.payload.assign(d + 2, d + 2 + d[1]);
            ApplyEventDescriptor(raw, event.get());
            d += 2 + raw.length;
        }
        p = loopEnd;
        // Sections are repeated on air. The first copy of an event id is kept, and later ones add
        // neither an event nor coverage.
        bool known = std::any_of(m_events.begin(), m_events.end(),
                                 [&event](const auto& held) { return held->eventId == event->eventId; });
        if (!known) {
            // Coverage is counted first because the move below empties the pointer.
            CountCoverage(*event);
            m_events.push_back(std::move(event));
        }
    }
    return 1;
}

// Adds the seconds an event contributes to the requested window. With a window of 3600 s, an event
// of 1800 s that began 600 s before it adds 1200 s, which is 33 percent.
void CProgramAssociationTable::CountCoverage(const EVENT_INFORMATION& event)
{
    int64_t s = event.start.GetTime(), w = m_windowStart.GetTime(), e = m_windowEnd.GetTime();
    int64_t added = 0;
    if (s < w) {
        if (w - s < event.duration)
            added = event.duration - (w - s);
    } else if (s < e) {
        added = std::min<int64_t>(event.duration, e - s);
    }
    if (added <= 0 || m_windowLength <= 0)
        return;
    m_coveredSeconds += int(added);
    // Overlapping events can count the same second twice, so the percentage is capped at 100.
    m_percent = std::min(int(m_coveredSeconds / (m_windowLength * 0.01)), 100);
}

// Events with equal start times keep their order of arrival. Sorting moves events under the read
// position, so the iteration has to be reset afterwards.
void CProgramAssociationTable::SortEvents()
{
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const auto& a, const auto& b) { return a->start < b->start; });
}

// Moves the read position past each event it looks at, including those of other services. After
// the last one it returns false until the position is reset.
bool CProgramAssociationTable::GetNextEvent(TZQEvent* event, WORD serviceId)
{
    if (!event)
        return false;
    while (m_nextEvent < m_events.size()) {
        const EVENT_INFORMATION& held = *m_events[m_nextEvent++];
        if (held.serviceId != serviceId)
            continue;
        event->tStart = held.start;
        event->tEnd = held.start + CTimeSpan(held.duration);
        const std::pair<int, const std::string*> texts[] = {{EVENT_TEXT_TITLE, &held.title},
                                                            {EVENT_TEXT_SUBTITLE, &held.shortText},
                                                            {EVENT_TEXT_DESCRIPTION, &held.extendedText}};
        for (const auto& [number, raw] : texts) {
            // An empty text leaves the caller's field untouched, so a reused event object would
            // keep the text of the one before.
            std::string text = DvbTextToUtf8(*raw);
            if (!text.empty())
                event->Text(number) = std::move(text);
        }
        event->dwFlags = held.flags;
        return true;
    }
    return false;
}
