// The counting of a programme-guide request over the event schedule
// sections of one service: which table ids the requested time needs, how
// many sections the table announces, which of them came (segments mark
// the numbers they leave out), and how far the request is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CProgramAssociationTable;
class IMpeg2SectionStream;

struct GuideTableIds {
    int baseTableId;       // 0x50 with the service's schedule flag, else 0x60
    int lastTableId;       // the table id that holds the start section
    int remainingTableIds; // how many follow the base one
    int startSection;      // the start section within its table id
};

// The table ids from a start section counted over all of them (256 a table id).
GuideTableIds GuideTableIdsFor(bool scheduleFlag, int startSection);

class CGuideSectionCount {
public:
    // A new table: (last_section_number rounded down to a multiple of 8) + 8
    // expected; the last table id stays the given one until a section announces its own.
    void Start(int lastSectionNumber, int lastTableId);
    // The received section: true when it is new and goes to the event table;
    // *another is set when a further section should be read in this step.
    // Sections too short to hold the header fields are left alone.
    bool Take(const uint8_t* section, size_t length, bool* another);
    // (expected - remaining) / (expected * 0.01), truncated; 100 once nothing remains.
    int Percent() const;

    int Expected() const { return m_expected; }
    int Remaining() const { return m_remaining; }
    int Received() const { return m_received; }
    bool Marked(int section) const { return section >= 0 && section < 256 && m_map[size_t(section)]; }
    int LastTableId() const { return m_lastTableId; }

private:
    void MarkSegmentEnd(int segmentLast, bool countMarkedToo);

    std::array<uint8_t, 256> m_map{};
    int m_expected = 0, m_remaining = 0, m_received = 0;
    int m_firstSeen = -1;
    bool m_wrapped = false;
    int m_lastTableId = 0x50;
};

// One step of a request's reading: the section the stream filled (and the
// further ones the count asks for in this step), each counted and, when new,
// parsed into the table, the stream handed the buffer again after each.
// Answers how many sections were taken.
int ReceiveEitSections(IMpeg2SectionStream& stream, std::vector<uint8_t>& buffer, CGuideSectionCount& count,
                       CProgramAssociationTable& table);
