/*
 * Maps time on a project's first track to pixels and back through a row of equally wide slots, so
 * the scale differs from slot to slot. The lookups build the row themselves: they add slots from
 * the front until the one they need is there, then search. That row, its place in the track's list
 * and two notes on its order are mutable state behind const methods. The slots point into the
 * object list, so the list must not change while an axis is in use.
 */
#include "views/SlideLayout.h"

#include "views/SkinPieces.h"

#include "core/Rounding.h"
#include "model/TrackObjects.h"

#include <algorithm>

namespace {

constexpr int32_t kRateWithoutProject = 44100;
// A screenful of slides and more, so that a lookup rarely grows the row.
constexpr size_t kSlotsReserved = 64;

const PlayListEntry* PreviousSlideObject(const PlayListEntry* o)
{
    auto* p = static_cast<const PlayListEntry*>(GetPrevNode(o));
    while (p && IsTransitionObject(p))
        p = static_cast<const PlayListEntry*>(GetPrevNode(p));
    return p;
}

const PlayListEntry* NextSlideObject(const PlayListEntry* o)
{
    auto* n = static_cast<const PlayListEntry*>(GetNextNode(o));
    while (n && IsTransitionObject(n))
        n = static_cast<const PlayListEntry*>(GetNextNode(n));
    return n;
}

// The end that a crossfade into the next object is measured from: the
// object's own end, or that of the last of the following objects that each
// end before the one before them.
int32_t CrossfadeEnd(const PlayListEntry* o)
{
    const PlayListEntry* last = o;
    // The walk goes on only while each object ends strictly before the one before it: ends of 500,
    // 400, 300 and 450 give 300.
    for (const PlayListEntry* n = NextSlideObject(o); n && n->ple_EndZeit < last->ple_EndZeit; n = NextSlideObject(n))
        last = n;
    return last->ple_EndZeit;
}

int32_t RoundedNearest(double value) { return RoundToLong(value, ROUND_NEAREST); }

} // namespace

// An odd overlap is split so that two crossfaded slides meet exactly. If the previous object ends
// at 1101 and this one starts at 1000, the overlap is 101: this start moves up by 50 and the
// other's end moves back by 51, both to 1050.
SlideRange GetSlideDisplayRange(const PlayListEntry* o)
{
    SlideRange range{o->ple_StartZeit, o->ple_TempEndZeit};
    const PlayListEntry* previous = PreviousSlideObject(o);
    if ((o->ple_Flags & PLE_CROSSFADE_PREV) && previous) {
        const int32_t overlap = previous->ple_EndZeit - range.start;
        if (overlap > 0)
            range.start += overlap / 2;
    }
    const PlayListEntry* next = NextSlideObject(o);
    if ((o->ple_Flags & PLE_CROSSFADE_NEXT) && next) {
        const int32_t overlap = CrossfadeEnd(o) - next->ple_StartZeit;
        if (overlap > 0)
            range.end -= (overlap + 1) / 2;
    }
    // Among objects that start together, none begins before the slide ahead of it. The call
    // recurses back through the whole run of equal starts.
    if (previous && previous->ple_StartZeit == o->ple_StartZeit)
        range.start = std::max(range.start, GetSlideDisplayRange(previous).start);
    // A slot of no length would divide by zero in the mappings.
    range.end = std::max(range.end, range.start + 1);
    return range;
}

SlideAxis::SlideAxis(const ProjektInfo* project, const TrackViewRect& record)
    : m_slotWidth(GetStoryboardSlideWidth(true)), m_x(record.tv_X), m_firstPos(record.tv_FirstPos),
      m_rate(project && project->pi_Periods > 0 ? project->pi_Periods : kRateWithoutProject)
{
    auto* track = project ? FirstEntry<SampleInfo>(const_cast<ListHeader*>(&project->pi_SampleInfoList)) : nullptr;
    if (!track)
        return;
    m_next = FirstEntry<PlayListEntry>(const_cast<ListHeader*>(&track->si_PlayListEntryList));
    // m_next is already set here, so SlotOfPosition and SlotStart still work without a slot width.
    if (m_slotWidth <= 0)
        return;
    AddSlotsPast(m_firstPos);
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const SlideRange& slot = m_slots[i];
        const int32_t passed = static_cast<int32_t>(i) * m_slotWidth;
        if (m_firstPos < slot.start) {
            m_offset = -passed;
            return;
        }
        if (m_firstPos < slot.end) {
            // The offset puts the first position at m_x. With slots of 100 pixels over 0 to 1000
            // and 1000 to 3000 and a first position of 1500, the share is -25 and passed is 100,
            // so the offset is -125.
            m_offset = RoundedNearest(static_cast<double>(slot.start - m_firstPos) * m_slotWidth /
                                      (slot.end - slot.start)) -
                       passed;
            return;
        }
    }
}

bool SlideAxis::AddSlot() const
{
    while (m_next) {
        const PlayListEntry* o = m_next;
        m_next = static_cast<const PlayListEntry*>(GetNextNode(o));
        if (IsTransitionObject(o) || o->ple_StartZeit >= o->ple_TempEndZeit || !o->ple_SI) {
            // The minimum keeps the count from the first skipped object, since later ones find a
            // row at least as long.
            m_plainSlots = std::min(m_plainSlots, m_slots.size());
            continue;
        }
        const SlideRange range = GetSlideDisplayRange(o);
        // Compared before the push, while back() is still the previous slot. Equal ends count as
        // in order.
        if (!m_slots.empty() && m_slots.back().end > range.end)
            m_endsInOrder = false;
        if (m_slots.empty())
            m_slots.reserve(kSlotsReserved);
        // Growth can move the row, so a reference from SlotRange must not be held across a lookup
        // that may add slots.
        m_slots.push_back({range, o});
        return true;
    }
    return false;
}

void SlideAxis::AddSlotsPast(int32_t position) const
{
    // With the ends out of order a later slot may still end after the
    // position; the first such slot is what a lookup needs.
    const auto endsAfter = [position](const SlideRange& slot) { return position < slot.end; };
    // With the ends in order the last slot has the greatest end, so testing it alone is enough.
    if (m_endsInOrder ? !m_slots.empty() && endsAfter(m_slots.back())
                      : std::any_of(m_slots.begin(), m_slots.end(), endsAfter))
        return;
    while (AddSlot())
        if (position < m_slots.back().end)
            return;
}

void SlideAxis::AddSlotsTo(size_t index) const
{
    while (m_slots.size() <= index && AddSlot()) {}
}

int32_t SlideAxis::SlotLeft(size_t index) const { return m_x + m_offset + static_cast<int32_t>(index) * m_slotWidth; }

int32_t SlideAxis::SamplesPerPixelPastTheEnd() const { return std::max(1, m_rate / 100); }

int32_t SlideAxis::PositionToX(int32_t position) const
{
    if (m_slotWidth <= 0)
        return m_x;
    AddSlotsPast(position);
    if (m_slots.empty())
        return m_x;
    // With the slots' ends in order the first slot that ends after the
    // position is the one it lies in or before: found by halving.
    size_t i = 0;
    if (m_endsInOrder)
        i = static_cast<size_t>(std::upper_bound(m_slots.begin(), m_slots.end(), position,
                                                 [](int32_t at, const SlideRange& slot) { return at < slot.end; }) -
                                m_slots.begin());
    for (; i < m_slots.size(); ++i) {
        const SlideRange& slot = m_slots[i];
        // Before the first slot, and in the gap before any other, the
        // position goes to the slot's left edge.
        if (position < slot.start || (i == 0 && position == slot.start))
            return SlotLeft(i);
        // In a slot from 1000 to 3000 that is 100 pixels wide, position 1500 lies 25 pixels from
        // the left edge. The double keeps the product from overflowing 32 bits.
        if (position < slot.end)
            return SlotLeft(i) +
                   RoundedNearest(static_cast<double>(m_slotWidth) * (position - slot.start) / (slot.end - slot.start));
    }
    // At a rate of 44100 a pixel stands for 441 samples here, so a position 4410 samples past the
    // last end lies 10 pixels right of the row.
    const size_t last = m_slots.size() - 1;
    return SlotRight(last) + (position - m_slots[last].end) / SamplesPerPixelPastTheEnd();
}

int32_t SlideAxis::XToPosition(int32_t x) const
{
    if (m_slotWidth <= 0)
        return m_firstPos;
    // An x left of the row is held to slot 0 and continues at that slot's scale, so the result can
    // lie before the slot's start.
    const auto index = static_cast<size_t>(std::max(0, (x - m_x - m_offset) / m_slotWidth));
    AddSlotsTo(index);
    if (m_slots.empty())
        return m_firstPos;
    if (index < m_slots.size()) {
        const SlideRange& slot = m_slots[index];
        return slot.start +
               RoundedNearest(static_cast<double>(x - SlotLeft(index)) * (slot.end - slot.start) / m_slotWidth);
    }
    const size_t last = m_slots.size() - 1;
    return m_slots[last].end + (x - SlotRight(last)) * SamplesPerPixelPastTheEnd();
}

bool SlideAxis::SlotOfPosition(int32_t position, size_t* slot) const
{
    AddSlotsPast(position);
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (position < m_slots[i].end) {
            *slot = i;
            return true;
        }
    return false;
}

bool SlideAxis::SlotStart(size_t index, int32_t* start) const
{
    AddSlotsTo(index);
    if (index >= m_slots.size())
        return false;
    *start = m_slots[index].start;
    return true;
}

bool SlideAxis::PlainSlotAt(int32_t x, size_t* slot) const
{
    // Tested before the division, which truncates towards zero and would count x just left of the
    // row as slot 0.
    if (m_slotWidth <= 0 || x < SlotLeft(0))
        return false;
    const auto index = static_cast<size_t>((x - SlotLeft(0)) / m_slotWidth);
    AddSlotsTo(index);
    // Both notes are read after AddSlotsTo, because adding slots can change them.
    if (index >= m_slots.size() || index >= m_plainSlots || !m_endsInOrder)
        return false;
    *slot = index;
    return true;
}

bool SlideAxis::ShownSlot(size_t slot, int32_t first, int32_t last, int32_t* left, int32_t* right) const
{
    // The slot must already be in the row. The first PositionToX call asks for a position before
    // range.end, which this slot already covers, so no slot is added and the reference still holds
    // for the second call.
    const SlideRange& range = m_slots[slot];
    if (last < range.start || first >= range.end)
        return false;
    *left = PositionToX(std::max(range.start, first));
    *right = PositionToX(std::min(range.end, last));
    return *right > *left;
}
