/*
 * Collects MPEG-2 sections from a stream into a list, either the first one that comes or a whole
 * table. GetTable and GetSection both run Collect, which lends the stream one buffer, takes it
 * back filled, copies the section out and lends the buffer again. Between buffers it waits in
 * short steps on the graph clock, so the time-out also runs out when that clock is stepped by
 * hand.
 */
#include "platform/dshow/Mpeg2Data.h"

#include "platform/dshow/ReferenceClock.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Time.h"

#include <chrono>
#include <thread>

namespace {

// A stepped clock moves on in these steps while a reader waits.
constexpr DWORD kWaitStepMs = 10;

// The top bit of byte 1 marks the long header. The length test comes first so that Collect can
// read bytes 5 to 7 of such a section.
bool HasLongSyntax(const std::vector<BYTE>& section) { return section.size() >= 8 && (section[1] & 0x80); }

} // namespace

void WaitOnGraphClock(DWORD ms)
{
    // Reference time counts units of 100 ns, 10,000 to the millisecond: a wait of 10 ms moves the
    // clock on by 100,000.
    if (PerformanceCounterIsManual())
        AdvanceGraphClock(REFERENCE_TIME(ms) * 10'000);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void IMpeg2SectionStream::WaitForBuffer(DWORD ms) { WaitOnGraphClock(ms); }

HRESULT CSectionList::GetNumberOfSections(WORD* count) const
{
    if (!count)
        return E_POINTER;
    *count = WORD(m_sections.size());
    return S_OK;
}

// The data pointer leads into the list's own storage and must not be used after the list is gone.
HRESULT CSectionList::GetSectionData(WORD index, DWORD* size, const BYTE** data) const
{
    if (!size || !data)
        return E_POINTER;
    if (index >= m_sections.size())
        return E_INVALIDARG;
    *size = DWORD(m_sections[index].size());
    *data = m_sections[index].data();
    return S_OK;
}

HRESULT IMpeg2Data::GetTable(WORD pid, BYTE tableId, const MPEG2_FILTER* filter, DWORD timeoutMs,
                             std::unique_ptr<CSectionList>* sections)
{
    return Collect(pid, tableId, filter, timeoutMs, true, sections);
}

HRESULT IMpeg2Data::GetSection(WORD pid, BYTE tableId, const MPEG2_FILTER* filter, DWORD timeoutMs,
                               std::unique_ptr<CSectionList>* sections)
{
    return Collect(pid, tableId, filter, timeoutMs, false, sections);
}

HRESULT IMpeg2Data::Collect(WORD pid, BYTE tableId, const MPEG2_FILTER* filter, DWORD timeoutMs, bool wholeTable,
                            std::unique_ptr<CSectionList>* sections)
{
    if (!sections)
        return E_POINTER;
    // Cleared first, so that after a failure the caller holds no list from an earlier call.
    sections->reset();
    std::unique_ptr<IMpeg2SectionStream> stream = GetStreamOfSections(pid, tableId, filter);
    if (!stream)
        return E_FAIL;
    // Sections by number; a table is complete when every number up to the last came in one version.
    std::vector<std::vector<BYTE>> byNumber;
    // No section carries -1, as versions run from 0 to 31, so the first long section sets up the
    // table.
    int version = -1;
    size_t held = 0;
    std::vector<BYTE> buffer(kSectionBufferBytes);
    const REFERENCE_TIME end = GraphClockTime() + REFERENCE_TIME(timeoutMs) * 10'000;
    if (!stream->SupplyDataBuffer(buffer.data(), DWORD(buffer.size())))
        return E_FAIL;
    for (;;) {
        LONG filled = 0;
        if (stream->TakeFilledBuffer(&filled)) {
            if (filled > 0) {
                std::vector<BYTE> section(buffer.begin(), buffer.begin() + filled);
                // A section without the long header has no number or version to collect by, so it
                // completes even a GetTable call by itself.
                if (!wholeTable || !HasLongSyntax(section)) {
                    *sections = std::make_unique<CSectionList>(std::vector<std::vector<BYTE>>{std::move(section)});
                    return S_OK;
                }
                // The version sits in bits 1 to 5: a byte of 0xC3 gives version 1.
                const int sectionVersion = section[5] >> 1 & 0x1F;
                const size_t number = section[6], last = section[7];
                // A new version or a new last number means the table has changed, and sections of
                // two versions must not be mixed, so collecting starts over. A last number of 2
                // makes 3 slots.
                if (sectionVersion != version || byNumber.size() != last + 1) {
                    version = sectionVersion;
                    byNumber.assign(last + 1, {});
                    held = 0;
                }
                // Repeats of a section already held and numbers past the last one are dropped, so
                // held counts distinct sections.
                if (number < byNumber.size() && byNumber[number].empty()) {
                    byNumber[number] = std::move(section);
                    if (++held == byNumber.size()) {
                        *sections = std::make_unique<CSectionList>(std::move(byNumber));
                        return S_OK;
                    }
                }
            }
            if (!stream->SupplyDataBuffer(buffer.data(), DWORD(buffer.size())))
                return E_FAIL;
            continue;
        }
        const REFERENCE_TIME now = GraphClockTime();
        if (now >= end)
            return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
        // Rounded up to whole milliseconds: 12,345 units left wait 2 ms, and a single unit waits 1
        // ms. Rounding down would end in waits of 0, which never move a stepped clock to the end.
        stream->WaitForBuffer(DWORD(std::min<REFERENCE_TIME>((end - now + 9'999) / 10'000, kWaitStepMs)));
    }
}
