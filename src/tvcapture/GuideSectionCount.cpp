#include "tvcapture/GuideSectionCount.h"

#include "core/Logger.h"
#include "platform/dshow/Mpeg2Data.h"
#include "tvcapture/ServiceInformation.h"

namespace {

// Bytes of a schedule section the count reads: section_number (6),
// segment_last_section_number (12) and last_table_id (13).
constexpr size_t kGuideSectionNumberAt = 6, kGuideSegmentLastAt = 12, kGuideLastTableIdAt = 13;

} // namespace

GuideTableIds GuideTableIdsFor(bool scheduleFlag, int startSection)
{
    GuideTableIds ids{};
    ids.baseTableId = scheduleFlag ? 0x50 : 0x60;
    int tableId = ids.baseTableId;
    while (startSection >= 256) {
        startSection -= 256;
        ++tableId;
    }
    ids.lastTableId = tableId;
    ids.remainingTableIds = tableId - ids.baseTableId;
    ids.startSection = startSection;
    return ids;
}

void CGuideSectionCount::Start(int lastSectionNumber, int lastTableId)
{
    m_lastTableId = lastTableId;
    m_expected = (lastSectionNumber & ~7) + 8;
    m_remaining = m_expected;
    m_received = 0;
    m_firstSeen = -1;
    m_wrapped = false;
    for (int s = 0; s < 256; ++s)
        m_map[size_t(s)] = s < m_expected ? 0 : 1;
}

// The sections after the segment's last one up to the next multiple of 8 are not sent.
void CGuideSectionCount::MarkSegmentEnd(int segmentLast, bool countMarkedToo)
{
    for (uint8_t s = uint8_t(segmentLast + 1); s % 8 != 0; ++s) {
        if (countMarkedToo || !m_map[s])
            --m_remaining;
        m_map[s] = 1;
    }
}

bool CGuideSectionCount::Take(const uint8_t* section, size_t length, bool* another)
{
    if (another)
        *another = false;
    if (!section || length <= kGuideLastTableIdAt)
        return false;
    m_lastTableId = section[kGuideLastTableIdAt];
    if (m_remaining < 0)
        m_remaining = 0;
    const int n = section[kGuideSectionNumberAt];
    const int segmentLast = section[kGuideSegmentLastAt];
    if (m_wrapped && m_remaining > 0) {
        bool taken = false;
        if (!m_map[size_t(n)]) {
            MarkSegmentEnd(segmentLast, true);
            m_map[size_t(n)] = 1;
            --m_remaining;
            if (n % 8 == 0)
                m_received += 8;
            taken = true;
        }
        for (int s = n + 1; s <= n + 15 && s < 256; ++s)
            if (!m_map[size_t(s)] && another)
                *another = true;
        return taken;
    }
    if (m_firstSeen == -1)
        m_firstSeen = n;
    else if (n == m_firstSeen)
        m_wrapped = true;
    if (m_wrapped)
        return false;
    MarkSegmentEnd(segmentLast, false);
    m_map[size_t(n)] = 1;
    --m_remaining;
    if (n % 8 == 0)
        m_received += 8;
    return true;
}

int CGuideSectionCount::Percent() const
{
    if (m_expected <= 0)
        return 0;
    int percent = int((m_expected - m_remaining) / (m_expected * 0.01));
    if (percent < 100 && m_remaining <= 0)
        percent = 100;
    return percent;
}

int ReceiveEitSections(IMpeg2SectionStream& stream, std::vector<uint8_t>& buffer, CGuideSectionCount& count,
                       CProgramAssociationTable& table)
{
    int taken = 0;
    for (bool more = true; more; ++taken) { // the count's Take sets `more`
        LONG read = 0;
        if (!stream.TakeFilledBuffer(&read) || read < 0)
            break;
        if (count.Take(buffer.data(), size_t(read), &more))
            table.AddEitSection(buffer.data(), int(read));
        if (!stream.SupplyDataBuffer(buffer.data(), DWORD(buffer.size())))
            TracePrintf("SupplyDataBuffer FAILED\n");
    }
    return taken;
}
