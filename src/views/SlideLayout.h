// The storyboard's slide layout: the objects of a project's first track as a
// row of equally wide slots, one per object, whatever their length. Every
// track of the project maps time through this row. Transition objects take
// no slot.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SlideRange {
    int32_t start = 0;
    int32_t end = 0;
};

// The part of the timeline an object stands for as a slide: shortened by
// half of each crossfade with a neighbour, at least one sample long.
SlideRange GetSlideDisplayRange(const PlayListEntry* object);

// The slots are worked out from the track's start only as far as a lookup
// needs them, so a position in view costs the slots up to it, not the whole
// track.
class SlideAxis {
public:
    // The slots of the project's first track, scrolled to the record's first
    // position, starting at the record's x.
    SlideAxis(const ProjektInfo* project, const TrackViewRect& record);

    int32_t PositionToX(int32_t position) const;
    int32_t XToPosition(int32_t x) const;

    // The slot whose pixels hold x, while every slot up to it is the track's
    // object of the same index and the slots' ends are in order (PositionToX
    // grows with the position there); false otherwise, and before the first
    // slot or past the last.
    bool PlainSlotAt(int32_t x, size_t* slot) const;
    const PlayListEntry* SlotObject(size_t slot) const { return m_slots[slot].object; }
    // The slot a position lies in, or the first after it in a gap; false
    // past the last slot.
    bool SlotOfPosition(int32_t position, size_t* slot) const;
    // Where slot `index` starts; false when the track has fewer slots.
    bool SlotStart(size_t index, int32_t* start) const;
    const SlideRange& SlotRange(size_t slot) const { return m_slots[slot]; }
    // The pixels of a slot's range cut to the time range from first to last,
    // as an object's rectangle shows them; false when none are left.
    bool ShownSlot(size_t slot, int32_t first, int32_t last, int32_t* left, int32_t* right) const;

private:
    int32_t SlotLeft(size_t index) const;
    int32_t SlotRight(size_t index) const { return SlotLeft(index) + m_slotWidth; }
    // Beyond the last slot one pixel stands for a hundredth of a second.
    int32_t SamplesPerPixelPastTheEnd() const;
    // One more slot from the track; false past its last object.
    bool AddSlot() const;
    // Slots added until one ends after the position (or the track ends).
    void AddSlotsPast(int32_t position) const;
    // Slots added until there are more than the index (or the track ends).
    void AddSlotsTo(size_t index) const;

    struct Slot : SlideRange {
        const PlayListEntry* object = nullptr;
    };
    mutable std::vector<Slot> m_slots;
    mutable const PlayListEntry* m_next = nullptr;
    mutable bool m_endsInOrder = true;
    // The slot count when the first object without a slot was passed: the
    // slots before it stand at their objects' indices on the track.
    mutable size_t m_plainSlots = SIZE_MAX;
    int32_t m_slotWidth = 0;
    int32_t m_x = 0;
    int32_t m_firstPos = 0;
    int32_t m_offset = 0;
    int32_t m_rate = 44100;
};
