// The synthesis processes of a stretch. Each slot walks over a range of the
// input and writes grains to the output: the single-process modes use slot
// 0, the multi-voice mode one slot per voice, the mixed mode one per region,
// and the offline stretch starts and queries slots directly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Every position not yet set.
constexpr int32_t kUnsetPosition = 800000000;

struct ProcessSlot {
    static constexpr int32_t kMixedKind = 4; // `kind` of the mixed mode's slots
    static constexpr int32_t kRangeFromOutside = 1;
    static constexpr int32_t kRangeEndsAtEnd = 2;

    int32_t end = kUnsetPosition;    // absolute input position where the slot's material ends
    int32_t limit = kUnsetPosition;  // the slot stops at the lower of end and limit
    int32_t endOut = kUnsetPosition; // end in output frames
    int32_t startIn = 0;
    int32_t outStart = 0;   // output position of startIn
    int32_t outPos = 0;     // output position of the next grain
    int32_t inPos = 0;      // input read position of the next grain
    int32_t snapOffset = 0; // beat or onset snap of the previous grain
    int32_t lastSpliceOffset = 0;
    int32_t lastHop = 0;
    int32_t pending = 0; // frames already covered by long copies
    int32_t nominalLength = 0;
    int32_t nominalHop = 0;
    int32_t longCopyPending = 0;
    int32_t finished = 0;
    int32_t active = 0;
    int32_t kind = 0;
    int32_t index = 0;
    int32_t rangeType = 0;
    int32_t firstGrain = 0;
    int32_t ended = 0;
    int32_t endHandled = 0;
    int32_t endSplit = 0;
    int32_t excluded = 0; // 1: not counted for the input pull
    int32_t serial = 0;
    int32_t vocoder = 0; // 1: the slot's grains go through the phase vocoder
    int32_t grainLength = 0;
    int32_t fadeIn = 0;
    int32_t fadeOut = 0;
    int32_t beatsUsed = 0;
    // Beat slicing: a fixed region is pending where no beat follows.
    int32_t fixedPending = 0;
    int32_t fixedPosition = 0;
    // Beat slicing from onsets: the onset the last slice ended before (its
    // end moved back to the quiet point ahead of it), and the output shift
    // that keeps that onset on its stretched position.
    int32_t sliceOnset = 0;
    int32_t sliceCorrection = 0;
};

class ProcessSlotTable {
public:
    static constexpr int32_t kSlots = 40;
    static constexpr int32_t kNoFreeSlot = -999;

    // The template's limit becomes its end and its start its startIn; all
    // slots take it, the serial counter restarts, the overall end is its endOut.
    void SetTemplates(ProcessSlot slotTemplate);
    // Starts slot `index` (0..39) from the template with the next serial.
    void Start(int32_t index, const ProcessSlot& slotTemplate);
    [[nodiscard]] int32_t FindFree() const;
    [[nodiscard]] bool AnyFinished() const;
    // With restart every slot is marked finished and its end flags cleared;
    // without, every slot's finished flag is cleared.
    void ClearFinished(bool restart);
    // Mixed-mode slots that reached their end stop.
    void Retire();
    [[nodiscard]] int32_t MaxReadPosition() const;
    [[nodiscard]] int32_t MaxPullPosition() const;
    // For the slots whose range is set from outside.
    void SetRange(int32_t end, int32_t limit, double factor, int32_t outEnd);
    // The data end reaches every slot whose end is unset (only the active
    // ones unless told otherwise); the overall end is set once.
    void MarkDataEnd(int32_t position, double factor, bool onlyActive = true);
    void Clear();
    [[nodiscard]] int32_t OverallEnd() const { return m_overallEnd; }

    ProcessSlot& operator[](int32_t index) { return m_slots[static_cast<size_t>(index)]; }
    const ProcessSlot& operator[](int32_t index) const { return m_slots[static_cast<size_t>(index)]; }

private:
    std::array<ProcessSlot, kSlots> m_slots{};
    int32_t m_serial = 0;
    int32_t m_overallEnd = kUnsetPosition;
};
