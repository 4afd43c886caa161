/*
 * Walks a master slot over the input from beat to beat and gives the regions between to slots of
 * their own. RegionSchedule starts such a slot and synthesizes its first block at once; in later
 * blocks ContinueRegions carries it on until it has ended. Both hand the work to Synthesize, which
 * picks the phase vocoder or grain splicing by the slot's vocoder field. GridFilter stands apart
 * and keeps accepted onsets in a ring of 100 entries.
 */
#include "tempo/BeatRegions.h"

#include "tempo/BeatSlicing.h"
#include "tempo/GrainEngine.h"
#include "tempo/GrainSplicing.h"
#include "tempo/PhaseVocoder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t kMasterSlot = 3;
constexpr int32_t kGridReach = 50000; // beats this far past an onset are tried
constexpr int32_t kFilteredLengths = 1000000;
constexpr int32_t kStrongOnset = 1000;
constexpr int32_t kOftenSeen = 10;
constexpr int32_t kReplaceWithin = 5000;
constexpr int32_t kMostRegions = 200; // per block

bool Within(double d, double at, double tolerance) { return std::fabs(d - at) <= tolerance; }

// The grain length of a region of `length` frames at factor q.
int32_t RegionGrainLength(int32_t grain, int32_t length, double q)
{
    if (q < 1 && grain >= length)
        grain = length;
    // Keeps the grain at least 1000 frames shorter than the region: for 5000 frames a grain of
    // 4500 becomes 4000. A region of 600 frames is too short for that and gets 200.
    if (q > 1 && length - grain - 1000 < 0)
        grain = length >= 1000 ? length - 1000 : (1000 - length) / 2;
    return grain;
}

bool Synthesize(GrainEngine& engine, ProcessSlot& slot, FactorSet& factors, int32_t blockStart, int32_t blockEnd,
                bool firstCall)
{
    if (slot.vocoder)
        return VocoderSchedule(engine, slot, factors, blockEnd, firstCall);
    return SpliceSchedule(engine, slot, factors, blockStart, blockEnd, firstCall) != SpliceResult::Failed;
}

} // namespace

bool GridFilter::FitsGrid(int32_t d) const
{
    // Needs a tempo above 0; Filter returns before calling this otherwise.
    const double beat = 60.0 * sampleRate / tempo;
    // At 120 beats per minute and 44100 Hz a beat is 22050 frames, so an onset at 33500 fits as
    // the half after beat 1 (33075, 425 off).
    for (int32_t j = 0; j * beat <= d + kGridReach && (lengthLimit == kNoLimit || j * beat <= lengthLimit); ++j)
        if (Within(d, j * beat, 900) || Within(d, (j + 0.5) * beat, 750) || Within(d, (j + 1 / 3.0) * beat, 600) ||
            Within(d, (j + 0.25) * beat, 600) || Within(d, (j + 0.75) * beat, 600))
            return true;
    return false;
}

void GridFilter::Filter(std::span<const int32_t> onsets, std::span<const int32_t> strengths,
                        std::span<const int32_t> counts)
{
    if (tempo <= 0 || (lengthLimit != kNoLimit && lengthLimit >= kFilteredLengths))
        return;
    std::vector<size_t> order;
    // Onsets seen in an earlier call are left out, so the same table can be passed again as it
    // grows.
    for (size_t i = 0; i < onsets.size(); ++i)
        if (onsets[i] > lastOnset)
            order.push_back(i);
    // Indices are sorted, not the onsets, so that strengths and counts still match.
    std::ranges::sort(order, {}, [&](size_t i) { return onsets[i]; });
    for (size_t i : order) {
        const int32_t d = onsets[i];
        const int32_t strength = i < strengths.size() ? strengths[i] : 0;
        const int32_t count = i < counts.size() ? counts[i] : 0;
        // Moved on for rejected onsets too, so that none is judged twice.
        lastOnset = d;
        if (!(FitsGrid(d) || strength > kStrongOnset || count > kOftenSeen || accepted == 0))
            continue;
        // A stronger onset just after the one before takes its place.
        const bool replaces = accepted > 0 && d - lastAccepted < kReplaceWithin && strength * 1.3 >= lastStrength &&
                              count * 4 >= lastCount;
        // After 20000 with strength 1200 and count 8, an onset at 22000 with strength 1000 and
        // count 2 overwrites that entry, as 1300 reaches 1200 and 8 reaches 8. Otherwise the next
        // entry is used, and once the ring is full the oldest is lost.
        if (!replaces)
            writeAt = (writeAt + 1) % kTable;
        filtered[static_cast<size_t>(writeAt)] = d;
        lastAccepted = d;
        lastStrength = static_cast<float>(strength);
        lastCount = count;
        ++accepted;
    }
}

bool ContinueRegions(GrainEngine& engine, FactorSet& factors, int32_t blockStart, int32_t blockEnd)
{
    for (int32_t i = 0; i < ProcessSlotTable::kSlots; ++i) {
        ProcessSlot& slot = (*engine.slots)[i];
        if (i != kMasterSlot && slot.active && slot.kind == ProcessSlot::kMixedKind && !slot.ended &&
            !Synthesize(engine, slot, factors, blockStart, blockEnd, false))
            return false;
    }
    return true;
}

bool RegionSchedule(GrainEngine& engine, ProcessSlot& master, FactorSet& factors, int32_t blockStart, int32_t blockEnd,
                    std::span<const int32_t> beats, bool firstCall)
{
    const double q = factors.reference;
    ProcessSlotTable& slots = *engine.slots;
    if (firstCall || engine.restart) {
        master.outPos = master.outStart;
        master.inPos = master.startIn;
        master.fixedPending = 0;
    }
    const int32_t stop = std::min(master.end, master.limit);
    for (int32_t n = 0; n < kMostRegions && master.outPos < blockEnd && master.inPos < stop; ++n) {
        // NextRegion changes fixedPending and fixedPosition, so waiting for a free slot needs this
        // copy to undo the step.
        const ProcessSlot before = master;
        SliceRegion region = NextRegion(master, beats);
        region.end = std::min(region.end, stop);
        const int32_t length = region.end - region.start;
        if (length <= 0)
            break;
        const bool between = region.type == SliceRegion::kBeatToBeat;
        const bool last = region.type == SliceRegion::kFixedFromBeat;
        // Counted from the master's start, so that rounding never adds up.
        const auto outEnd = static_cast<int32_t>(master.outStart + std::lround((region.end - master.startIn) * q));
        // A fixed region that follows another starts no slot: the one opened at the last beat runs
        // on through it, and only the master moves.
        int32_t started = ProcessSlotTable::kNoFreeSlot;
        if (between || last) {
            started = slots.FindFree();
            // No free slot: the master waits here for a later block.
            if (started == ProcessSlotTable::kNoFreeSlot) {
                master = before;
                break;
            }
            ProcessSlot made = engine.slotTemplate;
            made.startIn = made.inPos = region.start;
            made.outStart = made.outPos = master.outPos;
            made.limit = master.limit;
            made.vocoder = master.vocoder;
            made.grainLength = between ? RegionGrainLength(engine.regionGrainLong, length, q) : engine.regionGrainShort;
            slots.Start(started, made);
            ProcessSlot& s = slots[started];
            s.kind = ProcessSlot::kMixedKind;
            // With no next beat known the slot stays open to the master's end; the SetRange call
            // below sets its range once a beat comes.
            s.end = between ? region.start + length : master.end;
            s.limit = master.limit;
            s.endOut = between ? outEnd : slots.OverallEnd();
            s.rangeType = between ? 0 : ProcessSlot::kRangeFromOutside;
            s.vocoder = master.vocoder;
            s.grainLength = made.grainLength;
        } else if (region.type == SliceRegion::kFixedToBeat) {
            // The last region's slot now ends at the beat that came.
            slots.SetRange(region.end, master.limit, q, outEnd);
        }
        master.inPos = region.end;
        // With q 1.5 and both starts at 0, regions ending at 10001 and 20002 land at 15002 and
        // 30003; adding up rounded lengths would give 30004.
        master.outPos = outEnd;
        if (started != ProcessSlotTable::kNoFreeSlot &&
            !Synthesize(engine, slots[started], factors, blockStart, blockEnd, true))
            return false;
    }
    return true;
}
