// The service information of a digital-TV channel as its tuner delivers it,
// raw MPEG-2 sections: the program association, conditional access and
// program map tables, the service description table, the network table
// (decoded for the trace only), the event tables and the time offset table.
// Every length is bounded by its section; sections with the long syntax and
// the time offset table must carry a good CRC_32.
#pragma once

#include "platform/mfc/Time.h"
#include "platform/win32/Types.h"
#include "tvcapture/ProgrammeGuideEvent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DVB_PROGRAM;

// CRC_32 of the MPEG-2 systems layer; a whole section with its CRC gives 0.
uint32_t Mpeg2SectionCrc(const BYTE* data, size_t length);

// The broadcast's MJD and BCD fields are UTC; the result is UTC seconds.
void MjdBcdToTime(CTime* out, int mjd, int hourBcd, int minuteBcd, int secondBcd);

struct RAW_DESCRIPTOR {
    BYTE tag = 0;
    BYTE length = 0;
    std::vector<BYTE> payload; // the `length` bytes after the two header bytes
};

// A decoded descriptor; the tag says which of the records below it is.
struct DECODED_DESCRIPTOR {
    explicit DECODED_DESCRIPTOR(BYTE t) : tag(t) {}
    virtual ~DECODED_DESCRIPTOR() = default;
    BYTE tag;
};

struct SERVICE_LIST_DESCR : DECODED_DESCRIPTOR {
    SERVICE_LIST_DESCR() : DECODED_DESCRIPTOR(0x41) {}
    std::vector<WORD> serviceIds;
    std::vector<BYTE> serviceTypes;
};

struct SAT_DELIVERY_DESCR : DECODED_DESCRIPTOR {
    SAT_DELIVERY_DESCR() : DECODED_DESCRIPTOR(0x43) {}
    int Frequency = 0;       // kHz
    int OrbitalPosition = 0; // 0.1 degree
    int WestEast = 0, Polarisation = 0, Modulation = 0;
    int SymbolRate = 0; // symbols/s
    int InnerFEC = 0;
};

// Texts keep the broadcast's bytes, character table selector included.
struct SERVICE_NAME_DESCR : DECODED_DESCRIPTOR {
    SERVICE_NAME_DESCR() : DECODED_DESCRIPTOR(0x48) {}
    BYTE serviceType = 0;
    std::string provider, name;
};

struct LINKAGE_DESCR : DECODED_DESCRIPTOR {
    LINKAGE_DESCR() : DECODED_DESCRIPTOR(0x4A) {}
    WORD TransportStreamID = 0, OriginalNetworkID = 0, ServiceID = 0;
    BYTE LinkageType = 0;
    BYTE BHandOverType = 0, OriginType = 0;
    WORD NetworkID = 0, InitialServiceID = 0;
    std::vector<BYTE> privateData;
};

struct SHORT_EVENT_DESCR : DECODED_DESCRIPTOR {
    SHORT_EVENT_DESCR() : DECODED_DESCRIPTOR(0x4D) {}
    char language[3] = {};
    std::string name, text;
};

struct EXT_EVENT_ITEM {
    std::string description, item;
};

struct EXT_EVENT_DESCR : DECODED_DESCRIPTOR {
    EXT_EVENT_DESCR() : DECODED_DESCRIPTOR(0x4E) {}
    int number = 0, lastNumber = 0;
    char language[3] = {};
    std::vector<EXT_EVENT_ITEM> items;
    std::string text;
};

struct COMPONENT_DESCR : DECODED_DESCRIPTOR {
    COMPONENT_DESCR() : DECODED_DESCRIPTOR(0x50) {}
    WORD content = 0; // stream_content << 8 | component_type
    BYTE componentTag = 0;
    char language[3] = {};
    std::string text;
};

struct CONTENT_DESCR : DECODED_DESCRIPTOR {
    CONTENT_DESCR() : DECODED_DESCRIPTOR(0x54) {}
    std::vector<BYTE> nibbles, userBytes;
};

struct LTO_DESCRIPTION {
    char ISO639langCode[3] = {};
    int bRegionID = 0, BLTOPolarity = 0;
    WORD bLTO = 0; // BCD hhmm
    CTime change;
    WORD bNextLTO = 0;
};

struct LTO_DESCR : DECODED_DESCRIPTOR {
    LTO_DESCR() : DECODED_DESCRIPTOR(0x58) {}
    std::vector<LTO_DESCRIPTION> entries;
};

struct PDC_DESCR : DECODED_DESCRIPTOR {
    PDC_DESCR() : DECODED_DESCRIPTOR(0x69) {}
    CTime label;
};

// The tag with the decoded record, or 0 (nothing decoded) for an unknown
// tag or a payload that breaks its length rule.
int DecodeDescriptor(const RAW_DESCRIPTOR& raw, std::unique_ptr<DECODED_DESCRIPTOR>* decoded);

// A broadcast text (EN 300 468 annex A) in UTF-8, with the line-break code
// as a space and the control codes removed.
std::string DvbTextToUtf8(const std::string& raw);

struct EIT_SECTION_HEADER {
    WORD serviceId = 0;
    BYTE version = 0, currentNext = 0, sectionNumber = 0, lastSectionNumber = 0;
    WORD transportStreamId = 0, originalNetworkId = 0;
    BYTE segmentLastSectionNumber = 0, lastTableId = 0;
};

// The header of an EIT section that starts with its table_id byte.
bool ParseEitSectionHeader(EIT_SECTION_HEADER* out, const BYTE* section, int length);

struct SECTION_HEADER {
    BYTE tableId = 0;
    BYTE syntaxIndicator = 0, privateBit = 0, reserved = 0;
    int sectionLength = 0;
};

struct PROGRAM_ELEMENT {
    BYTE streamType = 0;
    WORD elementaryPid = 0;
    int esInfoLength = 0;
    std::vector<RAW_DESCRIPTOR> descriptors;
};

struct PROGRAMM_MAP_SECTION {
    SECTION_HEADER header;
    WORD programNumber = 0;
    BYTE version = 0, currentNext = 0, sectionNumber = 0, lastSectionNumber = 0;
    WORD pcrPid = 0;
    int programInfoLength = 0;
    std::vector<RAW_DESCRIPTOR> descriptors;
    std::vector<PROGRAM_ELEMENT> streams;
    uint32_t crc = 0;
};

struct CA_DESCRIPTOR {
    BYTE tag = 0, length = 0;
    WORD caSystemId = 0, caPid = 0;
    std::vector<BYTE> privateData;
};

struct CAT_RECORD {
    SECTION_HEADER header;
    std::vector<CA_DESCRIPTOR> descriptors;
    uint32_t crc = 0;
};

struct SERVICE_DESCR {
    WORD serviceId = 0;
    int eitSchedule = 0, eitPresentFollowing = 0, running = 0, freeCaMode = 0;
    std::vector<RAW_DESCRIPTOR> descriptors;
};

struct EVENT_INFORMATION {
    WORD serviceId = 0;
    WORD eventId = 0;
    CTime start;
    int32_t duration = 0;
    BYTE runningStatus = 0;
    CTime pdcTime;
    std::string title, shortText, extendedText; // broadcast bytes
    std::vector<std::string> itemDescriptions, items;
    uint32_t flags = 0;
};

class CGenericTable {
public:
    virtual ~CGenericTable() = default;
    // One section from its table_id byte, `length` bytes.
    virtual int ParseSection(const BYTE* section, int length) = 0;
};

class CProgramAssociationTable : public CGenericTable {
public:
    CProgramAssociationTable();

    int ParseSections(const BYTE* data, int length);
    int ParsePmtSections(const BYTE* data, int length, WORD pid);
    int ParseSection(const BYTE* section, int length) override;

    void ResetProgramIteration() { m_nextProgram = 0; }
    bool GetNextProgram(WORD* programNumber, WORD* pmtPid);
    bool FindStreams(DVB_PROGRAM* program) const;
    bool GetTotTime(CTime* out) const;

    bool PatValid() const { return m_patValid; }
    WORD TransportStreamId() const { return m_transportStreamId; }
    WORD OriginalNetworkId() const { return m_sdtOriginalNetworkId; }
    const std::vector<PROGRAMM_MAP_SECTION>& Pmts() const { return m_pmts; }
    const std::vector<SERVICE_DESCR>& Services() const { return m_services; }
    const std::vector<CAT_RECORD>& CatRecords() const { return m_cats; }
    const SECTION_HEADER& CurrentHeader() const { return m_current; }

    // The event requests: one service's events within a window.
    void PrepareRequest(int serviceId, CTimeSpan windowLength, CTime windowStart, int* firstSection);
    int AddEitSection(const BYTE* section, int length);
    void SortEvents();
    void ResetEventIteration() { m_nextEvent = 0; }
    bool GetNextEvent(TZQEvent* event, WORD serviceId);
    const std::vector<std::unique_ptr<EVENT_INFORMATION>>& Events() const { return m_events; }
    int CoveragePercent() const { return m_percent; }
    int CoveredSeconds() const { return m_coveredSeconds; }

    // The event store: files of one service's events and their catalogue.
    bool SaveTable(const std::string& path);
    static bool InformationAlwaysThere(int serviceId);
    static void GetCurrentEvents(std::vector<TZQEvent>* events, int serviceId);
    static int GetEvents(IServiceEventSink* sink, int serviceId);
    static void ClearInformation(int serviceId);

private:
    int ParseOneSection(const BYTE* section);
    int ParsePat(const BYTE* body);
    int ParseCat(const BYTE* body);
    int ParsePmt(const BYTE* body);
    int ParseSdt(const BYTE* body);
    int ParseNit(const BYTE* body);
    int ParseTot(const BYTE* body);
    int ParseEit(const BYTE* body);
    void CountCoverage(const EVENT_INFORMATION& event);

    // Request state.
    int m_localTimeCorrection = 0;
    int m_requestActive = 0;
    int m_requestedServiceId = 0;
    CTime m_windowStart;
    int m_windowLength = 0;
    int m_coveredSeconds = 0;
    int m_percent = 0;
    int m_firstSection = 0;
    CTime m_windowEnd;
    size_t m_nextProgram = 0;
    size_t m_nextEvent = 0;

    // Time offset table.
    bool m_totValid = false;
    CTime m_totTime;
    std::vector<RAW_DESCRIPTOR> m_totDescriptors;
    uint32_t m_totCrc = 0;

    SECTION_HEADER m_current;

    SECTION_HEADER m_patHeader;
    bool m_patValid = false;
    WORD m_transportStreamId = 0;
    BYTE m_patVersion = 0, m_patCurrentNext = 0, m_patSectionNumber = 0, m_patLastSectionNumber = 0;
    std::vector<uint32_t> m_programs; // program_number << 16 | program_map_PID
    uint32_t m_patCrc = 0;
    std::vector<CAT_RECORD> m_cats;

    std::vector<PROGRAMM_MAP_SECTION> m_pmts;

    SECTION_HEADER m_sdtHeader;
    WORD m_sdtTransportStreamId = 0, m_sdtOriginalNetworkId = 0;
    std::vector<SERVICE_DESCR> m_services;

    std::vector<std::unique_ptr<EVENT_INFORMATION>> m_events;
};
