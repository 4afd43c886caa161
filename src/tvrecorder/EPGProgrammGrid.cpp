// The programme grid's model: the elements of a guide day, the grid rows
// that draw them, the channel table reconciled with the data, and the two
// layouts of the programme boxes inside their bands.
#include "tvrecorder/EPGProgrammDlg.h"

#include "core/ResourceString.h"
#include "gui/composite/TreeListCtrl.h"
#include "platform/mfc/CommonControls.h"
#include "platform/user/Input.h"
#include "shell/LocalTimeTexts.h"
#include "tvcapture/ChannelListStore.h"
#include "tvrecorder/EPGProgrammGridTimes.h"
#include "tvrecorder/ProgrammeGuideData.h"

#include <algorithm>
#include <cmath>

namespace {

// The height stored for this event, or kEpgUnmeasuredHeight when the map has no entry, so an event
// that was not measured still takes up room in the band sums and the layout.
int MeasuredHeight(const std::map<TZQEvent*, int>& heights, TZQEvent* event)
{
    auto it = heights.find(event);
    return it == heights.end() ? kEpgUnmeasuredHeight : it->second;
}

// The end is exclusive: a programme starting exactly where one band ends belongs to the next band
// and is not counted in both.
bool StartsIn(const TZQEvent* event, int64_t start, int64_t end)
{
    const int64_t t = event->tStart.GetTime();
    return t >= start && t < end;
}

// The half-hour slot starts of a band, each corrected for a daylight-saving change.
std::vector<int64_t> SlotStarts(int64_t start, int64_t end)
{
    // Whole hours first, then two slots per hour: a six-hour band of 21600 seconds gives 6 * 60 /
    // 30 = 12 slots.
    const int64_t count = ((end - start) / 3600) * 60 / 30;
    std::vector<int64_t> slots;
    for (int64_t i = 0; i < count; ++i) {
        time_t t = time_t(start + i * kEpgSlotSeconds);
        FixDstShift(time_t(start), &t);
        slots.push_back(t);
    }
    return slots;
}

// The slot a programme start falls into, 0 when none.
size_t SlotOf(const std::vector<int64_t>& slots, int64_t t)
{
    for (size_t s = 0; s < slots.size(); ++s)
        if (slots[s] <= t && t < slots[s] + kEpgSlotSeconds)
            return s;
    // Callers use the result as an index, so a start that fits no slot is counted with the first
    // one. CalcBandHeight and LayoutAligned share this rule, which keeps their slot sums in step.
    return 0;
}

} // namespace

void CEPGProgrammDlg::ClearGrid()
{
    // The rows go before the elements because each row's item data is an index into m_elements.
    if (m_pGrid) {
        m_pGrid->DeleteAllItems();
        m_pGrid->Invalidate(FALSE);
        if (CHeaderCtrl* header = m_pGrid->GetHeaderCtrl()) {
            // Column 0 stays, since ShowMessage and BuildRows set its width instead of adding a
            // column. Deleting index 1 repeatedly works because the later columns move down each
            // time.
            while (header->GetItemCount() > 1)
                header->DeleteItem(1);
            header->Invalidate(FALSE);
        }
    }
    m_elements.clear();
}

// Appends one element and its row without clearing first; FillDay calls ClearGrid before it. The
// element must be in m_elements before the row is inserted, because its index becomes the row's
// item data.
void CEPGProgrammDlg::ShowMessage(int nType)
{
    if (!m_pGrid)
        return;
    SUB_ELEMENT message;
    message.nType = nType;
    message.nChannel = message.nBand = 0;
    message.rc = RECT{0, 0, m_sizeMessage.cx, m_sizeMessage.cy};
    m_elements.push_back(message);
    const int index = int(m_elements.size()) - 1;
    m_elements.back().hRow = m_pGrid->InsertItem("", DWORD_PTR(index), TLI_ROOT, TLI_LAST);
    DrawHeader(m_pGrid->GetHeaderCtrl());
    if (CHeaderCtrl* header = m_pGrid->GetHeaderCtrl()) {
        HDITEM item{};
        item.mask = HDI_WIDTH | HDI_TEXT;
        item.cxy = m_sizeMessage.cx;
        item.pszText = const_cast<char*>("");
        item.cchTextMax = 100;
        header->SetItem(0, &item);
    }
}

// Fits the channel table to the keys found in the data while keeping the order of the entries that
// survive. An entry stays if its key is present, or takes a new key if its name matches one;
// otherwise it is removed, and keys left over go to the end. With keys {5, 7, 9} and a table of 7,
// 3, 5 where 3 has no match by name, the result is 7, 5, 9.
void CEPGProgrammDlg::ReconcileChannels(std::vector<int32_t> keys)
{
    const auto used = [&](int32_t key) {
        auto it = std::find(keys.begin(), keys.end(), key);
        // Claimed keys are overwritten with 0 in this method's own copy, so a key serves one entry
        // only. The test for 0 stops an entry without a key from matching such a spent place.
        if (key == 0 || it == keys.end())
            return false;
        *it = 0;
        return true;
    };
    for (size_t i = 0; i < m_channels.size();) {
        CHANNEL_ID& entry = m_channels[i];
        if (used(entry.nKey)) {
            ++i;
            continue;
        }
        const int32_t matched = m_pEPG ? m_pEPG->MatchChannelName(entry.strName.c_str(), nullptr) : 0;
        if (matched != 0 && used(matched)) {
            entry.nKey = matched;
            ++i;
            continue;
        }
        // The index stays put here, because the erase has moved the next entry into this position.
        m_channels.erase(m_channels.begin() + std::ptrdiff_t(i));
    }
    for (int32_t key : keys)
        if (key != 0)
            m_channels.push_back(CHANNEL_ID{LookUpName(key), key, 0});
}

std::string CEPGProgrammDlg::LookUpName(int32_t key) const
{
    if (!m_pChannelStore)
        return "...";
    // The top byte marks a key from the guide's channel table, and the low 24 bits are the number
    // looked up there. Other keys are looked up as ids in the channel store.
    if ((uint32_t(key) & 0xFF000000) == kChannelTableKey) {
        char name[256] = {};
        if (m_pEPG && m_pEPG->GetChannelTableName(name, key & 0xFFFFFF) && *name)
            return name;
        return "...";
    }
    if (const CHANNEL_LIST_ENTRY* channel = m_pChannelStore->FindChannelById(key, 0))
        return channel->name;
    return "...";
}

// Rebuilds the whole grid for one day. The order matters: the channel table is reconciled,
// programmes are measured, band heights follow from the measurements, rows and empty cells are
// built, programmes are put into the cells, and only then can the boxes be laid out. While a
// request is active the present grid is left untouched.
void CEPGProgrammDlg::FillDay(int nDay)
{
    if (!m_pGrid || !m_pEPG || m_pEPG->RequestActive())
        return;
    if (m_pEPG->LoaderRunning()) {
        ClearGrid();
        ShowMessage(EPG_ELEMENT_LOADING);
        return;
    }
    ClearGrid();
    // A wait cursor until the day is built.
    HCURSOR previousCursor = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // Held to the end of the build, because heights, programmes and the elements being filled
    // carry plain TZQEvent pointers into the tree.
    std::lock_guard<std::recursive_mutex> hold(m_pEPG->TreeLock());
    std::vector<int> bandHeights(m_bandStarts.size(), m_nDefaultBandHeight);
    m_nChannels = 0;
    // The channel count is not stored as such; the index is read until it gives key 0.
    while (m_pEPG->GetIndexedChannelKey(m_nChannels) != 0)
        ++m_nChannels;
    m_nDays = int(m_pEPG->Days().size());

    // Keys are gathered over all days, so a channel missing on the chosen day still keeps its
    // place in the table. A channel found on no day leaves 0, which ReconcileChannels skips.
    std::vector<int32_t> keys(size_t(m_nChannels), 0);
    for (const auto& day : m_pEPG->Days())
        for (int j = 0; j < m_nChannels; ++j)
            if (const EventListChannel* channel = m_pEPG->FindChannel(day->nDay, j))
                keys[size_t(j)] = channel->nChannelKey;
    ReconcileChannels(keys);

    if (m_nChannels < 1 || m_nDays < 1) {
        ShowMessage(EPG_ELEMENT_NO_DATA);
        ::SetCursor(previousCursor);
        return;
    }
    const GuideDayTimes times = GuideDayTimes::Of(CTime::GetCurrentTime().GetTime(), nDay);

    std::map<TZQEvent*, int> heights;
    MeasureProgrammes(nDay, heights);
    for (size_t i = 0; i < m_bandStarts.size(); ++i) {
        const auto [start, end] = times.Band(m_bandStarts, i);
        const int g = CalcBandHeight(nDay, start, end, heights);
        // A band in which no programme starts gives 0 and keeps the default height, so it stays
        // visible.
        if (g > 0)
            bandHeights[i] = g;
    }
    BuildRows(bandHeights, m_nDefaultBandHeight, times.midnight);

    // From here on keys describes the chosen day only, with 0 for a channel that has no data on
    // it.
    for (int j = 0; j < m_nChannels; ++j) {
        const EventListChannel* channel = m_pEPG->FindChannel(nDay, j);
        keys[size_t(j)] = channel ? channel->nChannelKey : 0;
    }
    std::vector<GridProgramme> programmes;
    // The column of a programme is its channel's position in m_channels, not its index in the
    // guide data. This carries the user-visible order over: if the table holds key 7 first and the
    // data holds it at index 2, the events of index 2 go to column 0.
    for (size_t t = 0; t < m_channels.size(); ++t) {
        auto found = std::find(keys.begin(), keys.end(), m_channels[t].nKey);
        const int i = found == keys.end() ? int(t) : int(found - keys.begin());
        if (const EventListChannel* channel = m_pEPG->FindChannel(nDay, i))
            for (const auto& entry : channel->events)
                if (StartsIn(entry->pEvent.get(), times.start, times.end))
                    programmes.push_back({int(t), entry->pEvent.get(), MeasuredHeight(heights, entry->pEvent.get())});
    }
    AddProgrammes(programmes);
    LayoutProgrammes(times.start);
    FillSelectors(nDay);
    ::SetCursor(previousCursor);
}

// Fills heights for the events of one day at the current column width, so the values hold only for
// that width. m_pEPG must be set, which FillDay has checked. A result of zero or less is replaced,
// so no programme ends up without height.
void CEPGProgrammDlg::MeasureProgrammes(int nDay, std::map<TZQEvent*, int>& heights)
{
    HDC dc = m_pGrid ? ::GetDC(m_pGrid->GetSafeHwnd()) : nullptr;
    for (int j = 0; j < m_nChannels; ++j)
        if (const EventListChannel* channel = m_pEPG->FindChannel(nDay, j))
            for (const auto& entry : channel->events) {
                const int h = MeasureProgramItem(dc, entry->pEvent.get(), m_nColumnWidth);
                heights[entry->pEvent.get()] = h > 0 ? h : kEpgUnmeasuredHeight;
            }
    if (dc)
        ::ReleaseDC(m_pGrid->GetSafeHwnd(), dc);
}

// The height a band needs, or 0 if nothing starts in it. Stacked, it is the tallest column;
// aligned, it is the sum of the tallest cell of each slot. With channel A needing 40 and 30 in two
// slots and channel B 60 and 0, stacked gives max(70, 60) = 70 and aligned gives 60 + 30 = 90.
int CEPGProgrammDlg::CalcBandHeight(int nDay, int64_t bandStart, int64_t bandEnd,
                                    const std::map<TZQEvent*, int>& heights) const
{
    const std::vector<int64_t> slots = SlotStarts(bandStart, bandEnd);
    const bool aligned = RepresentingFlags() & EPG_REPRESENT_ALIGNED;
    std::vector<int> slotMax(slots.size(), 0);
    int largest = 0;
    for (int c = 0; c < m_nChannels; ++c) {
        const EventListChannel* channel = m_pEPG ? m_pEPG->FindChannel(nDay, c) : nullptr;
        if (!channel)
            continue;
        std::vector<int> slotSum(slots.size(), 0);
        int total = 0;
        for (const auto& entry : channel->events) {
            TZQEvent* event = entry->pEvent.get();
            if (!StartsIn(event, bandStart, bandEnd))
                continue;
            const int h = MeasuredHeight(heights, event);
            total += h;
            // With no slots SlotOf still returns 0, which would index an empty vector.
            if (!slots.empty())
                slotSum[SlotOf(slots, event->tStart.GetTime())] += h;
        }
        largest = std::max(largest, total);
        for (size_t s = 0; s < slots.size(); ++s)
            slotMax[s] = std::max(slotMax[s], slotSum[s]);
    }
    if (!aligned)
        return largest;
    int sum = 0;
    for (int h : slotMax)
        sum += h;
    return sum;
}

// Lays down the element sequence the other methods rely on: the date, then for each band a caption
// followed by one empty cell per channel, in channel order. The cells of a band share a single
// grid row, whose item data points at the first of them.
void CEPGProgrammDlg::BuildRows(const std::vector<int>& heights, int nDefaultHeight, int64_t midnight)
{
    if (!m_pGrid || heights.empty())
        return;
    // Works on the element pushed last, so each element has to be appended before its row is
    // inserted.
    const auto insertRow = [&](const std::string& text, bool select) {
        const int index = int(m_elements.size()) - 1;
        TreeElement* row = m_pGrid->InsertItem(text.c_str(), DWORD_PTR(index), TLI_ROOT, TLI_LAST);
        m_elements.back().hRow = row;
        if (select)
            m_pGrid->SelectItem(row);
    };
    SUB_ELEMENT date;
    date.nType = EPG_ELEMENT_DATE;
    date.nBand = -1;
    m_elements.push_back(date);
    char dateText[128] = {};
    tm local{};
    const time_t m = time_t(midnight);
    localtime_r(&m, &local);
    strftime(dateText, sizeof dateText, "%B %d, %Y", &local);
    insertRow(LocaleDayNameOf(m, false) + ", " + dateText, false);

    const GuideDayTimes times = GuideDayTimes::FromMidnight(midnight);
    for (size_t f = 0; f < m_bandStarts.size() && f < heights.size(); ++f) {
        const int bandHeight = heights[f] > 0 ? heights[f] : nDefaultHeight;
        const auto [start, end] = times.Band(m_bandStarts, f);
        SUB_ELEMENT caption;
        caption.nType = EPG_ELEMENT_CAPTION;
        caption.nBand = int(f);
        m_elements.push_back(caption);
        const std::string from = FormatShortTime(time_t(start), TIME_NOSECONDS);
        const std::string to = FormatShortTime(time_t(end), TIME_NOSECONDS);
        insertRow(from.empty() || to.empty() ? std::string() : from + " - " + to, true);
        const int first = int(m_elements.size());
        for (int c = 0; c < m_nChannels; ++c) {
            SUB_ELEMENT cell;
            cell.nChannel = c;
            cell.nBand = int(f);
            // The box is relative to the band's row, with columns side by side: at a width of 150,
            // channel 2 spans 300 to 450. The vertical extent is the full band until a layout
            // changes it.
            cell.rc = RECT{c * m_nColumnWidth, 0, (c + 1) * m_nColumnWidth, bandHeight};
            cell.tBandStart = start;
            cell.tBandEnd = end;
            cell.nBandHeight = bandHeight;
            m_elements.push_back(cell);
        }
        if (int(m_elements.size()) > first) {
            // The first cell is the band's head: it alone holds the row and the index range of the
            // cells. The other methods recognise a head by nFirst being equal to its own index, so
            // both must be updated whenever elements move.
            SUB_ELEMENT& head = m_elements[size_t(first)];
            head.nFirst = first;
            head.nLast = int(m_elements.size()) - 1;
            head.hRow = m_pGrid->InsertItem(LoadStringChecked(3613).c_str(), DWORD_PTR(first), TLI_ROOT, TLI_LAST);
            m_pGrid->SelectItem(head.hRow);
        }
    }
    if (CHeaderCtrl* header = m_pGrid->GetHeaderCtrl()) {
        DrawHeader(header);
        HDITEM item{};
        item.mask = HDI_WIDTH | HDI_TEXT;
        // One header column spans all channels, as the grid rows do.
        item.cxy = m_nColumnWidth * m_nChannels;
        item.pszText = const_cast<char*>("");
        item.cchTextMax = 100;
        header->SetItem(0, &item);
    }
}

// Prepares for one element being inserted into the band, and must run before that insertion, since
// it works with the old indexes and writes the new ones. Cells inside the band need no change,
// because only the head has a row and a range.
void CEPGProgrammDlg::ShiftGroupIndexes(int nBandHead)
{
    SUB_ELEMENT& head = m_elements[size_t(nBandHead)];
    const size_t from = size_t(head.nLast + 1);
    ++head.nLast;
    // Everything behind the band moves one place on: row data and band ranges follow.
    for (size_t i = from; i < m_elements.size(); ++i) {
        SUB_ELEMENT& e = m_elements[i];
        if (e.hRow && m_pGrid)
            m_pGrid->SetItemData(e.hRow, DWORD_PTR(i + 1));
        if (e.nType == EPG_ELEMENT_PROGRAMME && e.nFirst == int(i)) {
            ++e.nFirst;
            ++e.nLast;
        }
    }
}

// Inserts a single programme into a grid already built, keeping its column sorted by start time;
// programmes with equal starts keep the order in which they were added. It returns false for a
// null event or when the matching band has no cell for the column. The boxes are not recalculated
// here.
bool CEPGProgrammDlg::AddProgramme(int nColumn, TZQEvent* event, int nHeight)
{
    if (!event)
        return false;
    const int64_t t = event->tStart.GetTime();
    for (int i = 0; i < int(m_elements.size());) {
        SUB_ELEMENT& head = m_elements[size_t(i)];
        if (head.nType != EPG_ELEMENT_PROGRAMME || head.nFirst != i) {
            ++i;
            continue;
        }
        // Another band's head: its range leads straight to the element behind it.
        if (!(head.tBandStart <= t && t < head.tBandEnd)) {
            i = head.nLast + 1;
            continue;
        }
        const int band = i, last = head.nLast;
        int at = band;
        while (at <= last && m_elements[size_t(at)].nChannel != nColumn)
            ++at;
        if (at > last)
            return false;
        const auto insertCopy = [&](int position, int source) {
            // A copy by value, because the insertion may reallocate the vector. It takes over
            // column, band and box from the source, but gives up range and row so that it cannot
            // be taken for a second head.
            SUB_ELEMENT copy = m_elements[size_t(source)];
            copy.pEvent = event;
            copy.nHeight = nHeight;
            copy.nFirst = copy.nLast = -1;
            copy.hRow = nullptr;
            ShiftGroupIndexes(band);
            m_elements.insert(m_elements.begin() + position, copy);
        };
        for (;;) {
            SUB_ELEMENT& e = m_elements[size_t(at)];
            // The empty cell left by BuildRows takes the first programme, so nothing has to be
            // inserted.
            if (!e.pEvent) {
                e.pEvent = event;
                e.nHeight = nHeight;
                return true;
            }
            if (e.pEvent->tStart.GetTime() > t) {
                if (at == band) {
                    // The band's first cell keeps its place and its row: the later programme moves behind it.
                    TZQEvent* later = e.pEvent;
                    const int laterHeight = e.nHeight;
                    e.pEvent = event;
                    e.nHeight = nHeight;
                    event = later;
                    nHeight = laterHeight;
                    // The lambda holds event and nHeight by reference, so after the exchange above
                    // it inserts the later programme, not the new one.
                    insertCopy(at + 1, at);
                } else {
                    insertCopy(at, at);
                }
                return true;
            }
            // The column ends at the band's last element or where another channel begins. Having
            // found no later start, the programme goes behind the column's last one.
            const int next = at + 1;
            if (next > m_elements[size_t(band)].nLast || m_elements[size_t(next)].nType != EPG_ELEMENT_PROGRAMME ||
                m_elements[size_t(next)].nChannel != nColumn) {
                insertCopy(next, at);
                return true;
            }
            at = next;
        }
    }
    return true;
}

// Does for many programmes what AddProgramme does for one, but builds a new element list in a
// single pass instead of shifting the tail for each insertion. Programmes already in the cells are
// kept and merged with the new ones.
void CEPGProgrammDlg::AddProgrammes(const std::vector<GridProgramme>& programmes)
{
    // The bands by their heads, and what joins each band's columns, in order.
    std::vector<int> heads;
    for (int i = 0; i < int(m_elements.size()); ++i) {
        const SUB_ELEMENT& head = m_elements[size_t(i)];
        if (head.nType == EPG_ELEMENT_PROGRAMME && head.nFirst == i) {
            heads.push_back(i);
            // Jumps to the band's last cell; the loop's increment then moves on to the element
            // behind it.
            i = head.nLast;
        }
    }
    std::vector<std::map<int, std::vector<const GridProgramme*>>> joining(heads.size());
    for (const GridProgramme& programme : programmes) {
        if (!programme.event)
            continue;
        const int64_t t = programme.event->tStart.GetTime();
        for (size_t b = 0; b < heads.size(); ++b) {
            const SUB_ELEMENT& head = m_elements[size_t(heads[b])];
            if (head.tBandStart <= t && t < head.tBandEnd) {
                joining[b][programme.nColumn].push_back(&programme);
                break;
            }
        }
    }

    std::vector<SUB_ELEMENT> elements;
    elements.reserve(m_elements.size() + programmes.size());
    // Copies an element over and, if its index changes, tells its row the new one. It must read
    // elements.size() before the push, as that is the index the element is about to get.
    const auto keep = [&](const SUB_ELEMENT& e, size_t from) {
        if (e.hRow && m_pGrid && from != elements.size())
            m_pGrid->SetItemData(e.hRow, DWORD_PTR(elements.size()));
        elements.push_back(e);
    };
    size_t next = 0;
    for (size_t b = 0; b < heads.size(); ++b) {
        for (; next < size_t(heads[b]); ++next)
            keep(m_elements[next], next);
        // Still an index into the old list, as is next; newHead is the same head's place in the
        // new list.
        const size_t last = size_t(m_elements[next].nLast);
        const size_t newHead = elements.size();
        while (next <= last) {
            // One column's run of cells: its programmes so far, then the new
            // ones after those that start no later (the sort is stable).
            size_t end = next;
            while (end <= last && m_elements[end].nChannel == m_elements[next].nChannel)
                ++end;
            std::vector<std::pair<TZQEvent*, int>> column;
            for (size_t k = next; k < end; ++k)
                if (m_elements[k].pEvent)
                    column.emplace_back(m_elements[k].pEvent, m_elements[k].nHeight);
            auto found = joining[b].find(m_elements[next].nChannel);
            if (found != joining[b].end()) {
                for (const GridProgramme* programme : found->second)
                    column.emplace_back(programme->event, programme->nHeight);
                joining[b].erase(found);
            }
            std::stable_sort(column.begin(), column.end(), [](const auto& x, const auto& y) {
                return x.first->tStart.GetTime() < y.first->tStart.GetTime();
            });
            // A column without programmes keeps its empty cell, so the channel still has a box in
            // this band and a later AddProgramme finds its place.
            if (column.empty()) {
                for (size_t k = next; k < end; ++k)
                    keep(m_elements[k], k);
            } else {
                const SUB_ELEMENT& cell = m_elements[next];
                for (size_t n = 0; n < column.size(); ++n) {
                    // The first programme reuses the existing cell, which preserves the row if
                    // that cell is the band's head. Further programmes get copies without row or
                    // range.
                    if (n == 0) {
                        keep(cell, next);
                    } else {
                        SUB_ELEMENT copy = cell;
                        copy.nFirst = copy.nLast = -1;
                        copy.hRow = nullptr;
                        elements.push_back(copy);
                    }
                    elements.back().pEvent = column[n].first;
                    elements.back().nHeight = column[n].second;
                }
            }
            next = end;
        }
        // The range is rewritten in new indexes. If a head at 2 covered cells 2 to 4 and one
        // column now holds two programmes, it covers 2 to 5, and the caption behind it moves from
        // 5 to 6.
        elements[newHead].nFirst = int(newHead);
        elements[newHead].nLast = int(elements.size()) - 1;
    }
    for (; next < m_elements.size(); ++next)
        keep(m_elements[next], next);
    m_elements = std::move(elements);
}

void CEPGProgrammDlg::LayoutProgrammes(int64_t dayStart)
{
    if (RepresentingFlags() & EPG_REPRESENT_ALIGNED)
        LayoutAligned(dayStart);
    else
        LayoutStacked();
}

// Gives each slot the same top in all channels of a band, so programmes starting in the same half
// hour line up. Empty cells keep their box.
void CEPGProgrammDlg::LayoutAligned(int64_t)
{
    for (int i = 0; i < int(m_elements.size()); ++i) {
        const SUB_ELEMENT& head = m_elements[size_t(i)];
        if (head.nType != EPG_ELEMENT_PROGRAMME || head.nFirst != i)
            continue;
        const int first = head.nFirst, last = head.nLast, bandHeight = head.nBandHeight;
        const std::vector<int64_t> slots = SlotStarts(head.tBandStart, head.tBandEnd);
        if (slots.empty())
            continue;
        // Summed heights per channel and slot, the slot heights and tops.
        std::map<int, std::vector<int>> sums;
        for (int k = first; k <= last; ++k) {
            const SUB_ELEMENT& e = m_elements[size_t(k)];
            auto& row = sums[e.nChannel];
            row.resize(slots.size(), 0);
            if (e.pEvent)
                row[SlotOf(slots, e.pEvent->tStart.GetTime())] += e.nHeight;
        }
        // Each slot is as tall as its fullest channel, and y holds the running tops: slot heights
        // of 60, 0 and 30 give 0, 60, 60, 90.
        std::vector<int> y(slots.size() + 1, 0);
        for (size_t s = 0; s < slots.size(); ++s) {
            int h = 0;
            for (auto& [channel, row] : sums)
                h = std::max(h, row[s]);
            y[s + 1] = y[s] + h;
        }
        for (auto& [channel, row] : sums) {
            std::vector<std::vector<int>> bySlot(slots.size());
            for (int k = first; k <= last; ++k) {
                const SUB_ELEMENT& e = m_elements[size_t(k)];
                if (e.nChannel == channel && e.pEvent)
                    bySlot[SlotOf(slots, e.pEvent->tStart.GetTime())].push_back(k);
            }
            // Slots are walked from the last to the first, so limit is the top of the channel's
            // next occupied slot, or the band's bottom. The last programme of a slot stretches
            // down to it, which leaves no gap over empty slots. With the tops above and a band of
            // 90, programmes in slots 0 and 2 get 0 to 60 and 60 to 90.
            int limit = bandHeight;
            for (size_t s = slots.size(); s-- > 0;) {
                if (bySlot[s].empty())
                    continue;
                int top = std::max(0, y[s]);
                for (size_t n = 0; n < bySlot[s].size(); ++n) {
                    SUB_ELEMENT& e = m_elements[size_t(bySlot[s][n])];
                    e.rc.top = top;
                    e.rc.bottom = n + 1 == bySlot[s].size() ? limit : top + e.nHeight;
                    top = e.rc.bottom;
                }
                limit = std::max(0, y[s]);
            }
        }
    }
}

// Fills each column of a band from top to bottom without regard to clock time. It needs a column's
// programmes to lie next to each other in m_elements, as both ways of adding leave them.
void CEPGProgrammDlg::LayoutStacked()
{
    size_t i = 0;
    while (i < m_elements.size()) {
        const SUB_ELEMENT& start = m_elements[i];
        if (start.nType != EPG_ELEMENT_PROGRAMME || !start.pEvent) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < m_elements.size() && m_elements[end].nType == EPG_ELEMENT_PROGRAMME && m_elements[end].pEvent &&
               m_elements[end].nChannel == start.nChannel && m_elements[end].nBand == start.nBand)
            ++end;
        const int bandHeight = start.nBandHeight;
        std::vector<bool> keeps(end - i, false);
        int remaining = bandHeight, count = int(end - i);
        long share = 0;
        // Programmes taller than an equal share keep their measured height, and the rest is
        // divided again among the others until none exceeds the share. For a band of 200 with
        // heights 120, 30 and 20, the share is 67, so 120 is kept; the remaining 80 gives the
        // other two 40 each. Every further pass needs a newly kept programme, so the loop ends.
        for (;;) {
            share = count > 0 ? std::lround(double(remaining) / count) : 0;
            int dropped = 0;
            for (size_t k = i; k < end; ++k)
                if (!keeps[k - i] && m_elements[k].nHeight > share) {
                    keeps[k - i] = true;
                    remaining -= m_elements[k].nHeight;
                    ++dropped;
                }
            count -= dropped;
            if (dropped == 0 || count == 0)
                break;
        }
        int top = 0;
        for (size_t k = i; k < end; ++k) {
            SUB_ELEMENT& e = m_elements[k];
            e.rc.top = top;
            // The last box ends at the band's bottom whatever the sum above it, which absorbs the
            // rounding of the share.
            e.rc.bottom = k + 1 == end ? bandHeight : top + (keeps[k - i] ? e.nHeight : int(share));
            top = e.rc.bottom;
        }
        i = end;
    }
}

// Exchanges two neighbouring columns in place, without measuring or laying out again. Only b == a
// + 1 is accepted, because the rotation below needs the two runs of cells to touch.
void CEPGProgrammDlg::SwapChannels(int a, int b)
{
    if (a < 0 || b != a + 1 || b >= int(m_channels.size()))
        return;
    for (int i = 0; i < int(m_elements.size()); ++i) {
        SUB_ELEMENT& head = m_elements[size_t(i)];
        if (head.nType != EPG_ELEMENT_PROGRAMME || head.nFirst != i)
            continue;
        const int first = head.nFirst, last = head.nLast;
        int aBegin = first;
        while (aBegin <= last && m_elements[size_t(aBegin)].nChannel < a)
            ++aBegin;
        int aEnd = aBegin;
        while (aEnd <= last && m_elements[size_t(aEnd)].nChannel == a)
            ++aEnd;
        int bEnd = aEnd;
        while (bEnd <= last && m_elements[size_t(bEnd)].nChannel == b)
            ++bEnd;
        // With one of the two runs missing there is nothing to exchange in this band.
        if (aBegin == aEnd || aEnd == bEnd) {
            i = last;
            continue;
        }
        // Copied before the loops below, which overwrite the edges of both runs.
        const RECT aBox = m_elements[size_t(aBegin)].rc, bBox = m_elements[size_t(aEnd)].rc;
        // When column a opens the band, the first cell of b becomes the head and takes over range
        // and row. The range itself stays valid, since the rotation changes no count. The old head
        // ends up at a different index than its nFirst and so no longer counts as one.
        if (aBegin == first) {
            SUB_ELEMENT& newHead = m_elements[size_t(aEnd)];
            newHead.nFirst = m_elements[size_t(aBegin)].nFirst;
            newHead.nLast = m_elements[size_t(aBegin)].nLast;
            std::swap(newHead.hRow, m_elements[size_t(aBegin)].hRow);
        }
        // Only the horizontal edges and the channel number change; top and bottom stay, as the
        // layout within a column does not depend on its position.
        for (int k = aBegin; k < aEnd; ++k) {
            m_elements[size_t(k)].rc.left = bBox.left, m_elements[size_t(k)].rc.right = bBox.right;
            m_elements[size_t(k)].nChannel = b;
        }
        for (int k = aEnd; k < bEnd; ++k) {
            m_elements[size_t(k)].rc.left = aBox.left, m_elements[size_t(k)].rc.right = aBox.right;
            m_elements[size_t(k)].nChannel = a;
        }
        std::rotate(m_elements.begin() + aBegin, m_elements.begin() + aEnd, m_elements.begin() + bEnd);
        // The band's head moved to the front again: its row points back at it.
        if (aBegin == first && m_elements[size_t(first)].hRow && m_pGrid)
            m_pGrid->SetItemData(m_elements[size_t(first)].hRow, DWORD_PTR(first));
        i = last;
    }
    // The table follows the cells, so that the header and the next FillDay use the new order.
    std::swap(m_channels[size_t(a)].strName, m_channels[size_t(b)].strName);
    std::swap(m_channels[size_t(a)].nKey, m_channels[size_t(b)].nKey);
    if (m_pGrid) {
        DrawHeader(m_pGrid->GetHeaderCtrl());
        m_pGrid->Invalidate(FALSE);
    }
}
