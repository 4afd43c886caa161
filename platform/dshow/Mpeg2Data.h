// Raw MPEG-2 sections out of a digital tuner's transport stream: a stream
// of one PID and table id (optionally one table id extension) fills the
// buffers it is given, one section per buffer and an event per filled
// buffer; a whole table (every section number up to the last) or one
// section is collected from such a stream within a time-out on the graph
// clock, which a stepped clock moves on itself while it waits.
#pragma once

#include "platform/win32/Types.h"

#include <memory>
#include <vector>

struct MPEG2_FILTER {
    BYTE bVersionNumber = 0;
    WORD wFilterSize = 0;
    BOOL fSpecifyTableIdExtension = FALSE;
    WORD TableIdExtension = 0;
};

// The buffers of a section stream hold up to this many bytes: a section's
// length field allows 4095 after its three header bytes.
constexpr DWORD kSectionBufferBytes = 4096;

class IMpeg2SectionStream {
public:
    virtual ~IMpeg2SectionStream() = default;
    // Hands the stream a buffer for its next section; false when it cannot take it.
    virtual bool SupplyDataBuffer(BYTE* data, DWORD size) = 0;
    // Without waiting: true once the supplied buffer was filled, with the
    // bytes read in *result (negative when the read failed).
    virtual bool TakeFilledBuffer(LONG* result) = 0;
    // Waits up to ms for the supplied buffer to fill (a stepped graph clock is moved on by that much).
    virtual void WaitForBuffer(DWORD ms);
};

// The sections GetTable and GetSection collected, each from its table_id byte.
class CSectionList {
public:
    explicit CSectionList(std::vector<std::vector<BYTE>> sections) : m_sections(std::move(sections)) {}
    HRESULT GetNumberOfSections(WORD* count) const;
    // The section's bytes as delivered; E_INVALIDARG past the last one.
    HRESULT GetSectionData(WORD index, DWORD* size, const BYTE** data) const;

private:
    std::vector<std::vector<BYTE>> m_sections;
};

class IMpeg2Data {
public:
    virtual ~IMpeg2Data() = default;
    // Null when no stream can be opened for the PID and table id.
    virtual std::unique_ptr<IMpeg2SectionStream> GetStreamOfSections(WORD pid, BYTE tableId,
                                                                     const MPEG2_FILTER* filter) = 0;
    // Every section of the table (the version of its first section that
    // came); E_FAIL when no stream opens, HRESULT_FROM_WIN32(ERROR_TIMEOUT)
    // when the table was not complete within the time-out.
    HRESULT GetTable(WORD pid, BYTE tableId, const MPEG2_FILTER* filter, DWORD timeoutMs,
                     std::unique_ptr<CSectionList>* sections);
    // The first section that comes (one in the list).
    HRESULT GetSection(WORD pid, BYTE tableId, const MPEG2_FILTER* filter, DWORD timeoutMs,
                       std::unique_ptr<CSectionList>* sections);

private:
    HRESULT Collect(WORD pid, BYTE tableId, const MPEG2_FILTER* filter, DWORD timeoutMs, bool wholeTable,
                    std::unique_ptr<CSectionList>* sections);
};

// Waits ms on the graph clock: a stepped clock is moved on, else the thread sleeps.
void WaitOnGraphClock(DWORD ms);
