/*
 * Keeps a fixed array of slots that callers start, query and end by index. SetTemplates fills the
 * whole array and restarts the serials; Start then overwrites single slots, usually at an index
 * from FindFree. Positions in a slot are advanced elsewhere; the methods here read them to find
 * maxima, retire slots or fill in ends once the data end is known.
 */
#include "tempo/ProcessSlots.h"

#include "core/Rounding.h"
#include "tempo/StretchDiagnostics.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kTooFewSlots = "19 Prozesse reichen nicht";

} // namespace

void ProcessSlotTable::SetTemplates(ProcessSlot slotTemplate)
{
    slotTemplate.limit = slotTemplate.end;
    slotTemplate.inPos = slotTemplate.startIn;
    m_slots.fill(slotTemplate);
    m_serial = 0;
    m_overallEnd = slotTemplate.endOut;
}

void ProcessSlotTable::Start(int32_t index, const ProcessSlot& slotTemplate)
{
    // FindFree's kNoFreeSlot (-999) lands here too, so a full table gives a diagnostic and no slot
    // is touched.
    if (index < 0 || index >= kSlots) {
        EmitStretchDiagnostic(kTooFewSlots);
        return;
    }
    ProcessSlot& slot = m_slots[static_cast<size_t>(index)];
    // An active slot is reported but still overwritten.
    if (slot.active)
        EmitStretchDiagnostic(kTooFewSlots);
    slot = slotTemplate;
    slot.active = 1;
    slot.index = index;
    slot.serial = m_serial++;
    slot.lastSpliceOffset = 0;
    slot.lastHop = 0;
    slot.firstGrain = 0;
    slot.ended = 0;
    slot.endHandled = 0;
}

int32_t ProcessSlotTable::FindFree() const
{
    const auto free = std::ranges::find_if(m_slots, [](const ProcessSlot& s) { return !s.active; });
    if (free == m_slots.end())
        return kNoFreeSlot;
    const auto index = static_cast<int32_t>(free - m_slots.begin());
    // The last slot is still handed out; the diagnostic comes one start before the table is full.
    if (index == kSlots - 1)
        EmitStretchDiagnostic(kTooFewSlots);
    return index;
}

bool ProcessSlotTable::AnyFinished() const
{
    return std::ranges::any_of(m_slots, [](const ProcessSlot& s) { return s.finished != 0; });
}

void ProcessSlotTable::ClearFinished(bool restart)
{
    for (ProcessSlot& slot : m_slots) {
        if (restart) {
            slot.ended = 0;
            slot.endSplit = 0;
        }
        slot.finished = restart ? 1 : 0;
    }
}

void ProcessSlotTable::Retire()
{
    // Slots of other kinds stay active even past their end. A retired slot keeps its values until
    // the next Start.
    for (ProcessSlot& slot : m_slots)
        if (slot.active && slot.kind == ProcessSlot::kMixedKind && (slot.inPos >= slot.end || slot.ended))
            slot.active = 0;
}

int32_t ProcessSlotTable::MaxReadPosition() const { return std::ranges::max(m_slots, {}, &ProcessSlot::outPos).outPos; }

int32_t ProcessSlotTable::MaxPullPosition() const
{
    // Inactive slots count as well; the result is 0 when all are excluded.
    int32_t largest = 0;
    for (const ProcessSlot& slot : m_slots)
        if (!slot.excluded)
            largest = std::max(largest, slot.inPos);
    return largest;
}

void ProcessSlotTable::SetRange(int32_t end, int32_t limit, double factor, int32_t outEnd)
{
    for (ProcessSlot& slot : m_slots) {
        if (slot.rangeType != ProcessSlot::kRangeFromOutside)
            continue;
        slot.end = end;
        slot.limit = limit;
        slot.endOut = RoundToLong(end * factor, ROUND_NEAREST);
        // Absorbs a rounding difference of one frame: end 1000 at factor 1.2504 gives 1250, which
        // becomes 1251 when outEnd is 1251.
        if (slot.endOut != outEnd && std::abs(static_cast<int64_t>(slot.endOut) - outEnd) < 2)
            slot.endOut = outEnd;
    }
}

void ProcessSlotTable::MarkDataEnd(int32_t position, double factor, bool onlyActive)
{
    for (ProcessSlot& slot : m_slots) {
        if ((slot.active || !onlyActive) && slot.end == kUnsetPosition) {
            slot.end = position;
            slot.endOut = RoundToLong(position / factor, ROUND_NEAREST);
        }
    }
    if (m_overallEnd == kUnsetPosition)
        m_overallEnd = RoundToLong(position * factor, ROUND_NEAREST);
}

// The serial counter and the overall end survive; only SetTemplates resets them.
void ProcessSlotTable::Clear() { m_slots.fill(ProcessSlot{}); }
