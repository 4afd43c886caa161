#include "tempo/BeatSlicing.h"

#include "tempo/GrainEngine.h"

#include <algorithm>

namespace {

constexpr int32_t kFixedRegion = 8000;
constexpr int32_t kLimitReach = 200000; // the slot's limit stands in for a missing beat this near
constexpr int32_t kFadeIn = 25;
constexpr int32_t kFadeOut = 600;
constexpr int32_t kPieceFade = 900;
constexpr int32_t kLongestMarkerSlice = 15000;
constexpr int32_t kLongestOnsetSlice = 25000;
constexpr int32_t kFirstMarkerSlice = 35000;
constexpr int32_t kFirstOnsetSlice = 45000;
constexpr int32_t kMostSlices = 200; // per block

bool Slice(GrainEngine& engine, ProcessSlot& slot, const FactorSet& factors, int32_t in, int32_t out, int32_t length,
           int32_t fadeIn, int32_t fadeOut)
{
    GrainRequest request;
    request.inStart = in;
    request.outStart = out;
    request.length = length;
    request.stretchFactor = 1.0;
    request.grainResampleFactor = factors.grainResampleFactor;
    request.materialLength = kUnsetPosition;
    request.fadeIn = fadeIn;
    request.fadeOut = fadeOut;
    return BuildGrain(*engine.source, request, slot) != GrainBuilt::OutOfMemory;
}

// A slice longer than `longest` goes down in pieces of that length, each
// running 900 frames into the next, which fades in over them.
bool LaySlice(GrainEngine& engine, ProcessSlot& slot, const FactorSet& factors, int32_t in, int32_t out, int32_t length,
              int32_t longest)
{
    if (length <= longest)
        return Slice(engine, slot, factors, in, out, length, kFadeIn, kFadeOut);
    const int32_t pieces = length / longest;
    bool made = true;
    for (int32_t i = 0; i < pieces; ++i)
        made = made && Slice(engine, slot, factors, in + i * longest, out + i * longest, longest + kPieceFade,
                             i == 0 ? kFadeIn : kPieceFade, kPieceFade);
    const int32_t rest = length - pieces * longest;
    if (rest > 0)
        made = made && Slice(engine, slot, factors, in + pieces * longest, out + pieces * longest, rest, kPieceFade,
                             std::min(kFadeOut, rest));
    return made;
}

} // namespace

SliceRegion NextRegion(ProcessSlot& slot, std::span<const int32_t> beats)
{
    const int32_t current = slot.fixedPending ? slot.fixedPosition : slot.inPos;
    int32_t next = 0;
    for (int32_t b : beats)
        if (b > current && (next == 0 || b < next))
            next = b;
    const int32_t stop = std::min(slot.end, slot.limit);
    if (next == 0 && stop > current && stop < current + kLimitReach)
        next = stop;
    SliceRegion region;
    region.start = current;
    if (next != 0) {
        region.end = next;
        region.type = slot.fixedPending ? SliceRegion::kFixedToBeat : SliceRegion::kBeatToBeat;
        slot.fixedPending = 0;
    } else {
        region.end = current + kFixedRegion;
        region.type = slot.fixedPending ? SliceRegion::kFixedOn : SliceRegion::kFixedFromBeat;
        slot.fixedPending = 1;
        slot.fixedPosition = region.end;
    }
    return region;
}

bool SliceSchedule(GrainEngine& engine, ProcessSlot& slot, const FactorSet& factors, int32_t blockEnd,
                   std::span<const int32_t> beats, bool fromAnalysis, bool firstCall)
{
    const double q = factors.inverseTempo;
    slot.fadeIn = kFadeIn;
    slot.fadeOut = kFadeOut;
    const int32_t longest = fromAnalysis ? kLongestOnsetSlice : kLongestMarkerSlice;
    if (firstCall || engine.restart) {
        slot.outPos = slot.inPos = slot.startIn;
        slot.fixedPending = 0;
        slot.ended = slot.finished = 0;
        slot.firstGrain = 1;
    }
    const int32_t stop = std::min(slot.end, slot.limit);
    for (int32_t n = 0; n < kMostSlices && slot.outPos < blockEnd; ++n) {
        if (slot.inPos >= stop) {
            slot.ended = slot.finished = 1;
            break;
        }
        SliceRegion region = NextRegion(slot, beats);
        // The first slice is cut short before a late first beat.
        if (slot.firstGrain) {
            const int32_t first = fromAnalysis ? kFirstOnsetSlice : kFirstMarkerSlice;
            if (region.end - region.start > first) {
                region.end = region.start + first;
                slot.fixedPending = 0;
            }
        }
        region.end = std::min(region.end, stop);
        const int32_t length = region.end - region.start;
        if (length > 0 && !LaySlice(engine, slot, factors, region.start, slot.outPos, length, longest))
            return false;
        slot.firstGrain = 0;
        slot.inPos = region.end;
        slot.outPos = static_cast<int32_t>(length * q + slot.outPos);
    }
    return true;
}
