#include "tempo/BeatSlicing.h"

#include "dsp/TimeStretchKernels.h"
#include "tempo/GrainEngine.h"
#include "tempo/InputRing.h"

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
constexpr int32_t kMostSlices = 200;   // per block
constexpr int32_t kQuietSearch = 1000; // frames searched on each side of an onset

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

// How far before an onset the quiet point lies that its slice should end
// at, from the quiet-point finder over the frames around it.
int32_t QuietOffsetBefore(GrainEngine& engine, int32_t onset)
{
    int32_t before = 0, after = 0;
    engine.scratch.Free();
    if (onset >= kQuietSearch && engine.ReadScratch(engine.scratch, onset - kQuietSearch, 2 * kQuietSearch)) {
        // The finder's levels are in 16-bit units.
        float* frames = engine.scratch.Data();
        if (!engine.source->ring.Is16Bit())
            std::for_each(frames, frames + 4 * kQuietSearch, [](float& v) { v *= 32768.0f; });
        FindTransientEdges(frames, kQuietSearch, kQuietSearch, 2 * kQuietSearch, false, &before, &after);
    }
    engine.scratch.Free();
    return before;
}

} // namespace

SliceRegion NextRegion(ProcessSlot& slot, std::span<const int32_t> beats)
{
    const int32_t current = slot.fixedPending ? slot.fixedPosition : slot.inPos;
    // A slice that ended before an onset left the onset for this one.
    const int32_t after = std::max(current, slot.sliceOnset);
    int32_t next = 0;
    for (int32_t b : beats)
        if (b > after && (next == 0 || b < next))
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
        slot.sliceOnset = slot.sliceCorrection = 0;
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
        // A slice ending at an onset ends at the quiet point before it; the
        // next slice starts that much early and is placed that much early in
        // the output, so the onset keeps its stretched position.
        int32_t correction = 0;
        const bool atBeat = region.type == SliceRegion::kBeatToBeat || region.type == SliceRegion::kFixedToBeat;
        if (fromAnalysis && atBeat && std::ranges::find(beats, region.end) != beats.end()) {
            const int32_t before = QuietOffsetBefore(engine, region.end);
            if (region.end - before > region.start) {
                slot.sliceOnset = region.end;
                region.end -= before;
                correction = static_cast<int32_t>(before * q - before);
            }
        }
        const int32_t length = region.end - region.start;
        if (length > 0 && !LaySlice(engine, slot, factors, region.start, slot.outPos, length, longest))
            return false;
        slot.firstGrain = 0;
        slot.inPos = region.end;
        slot.outPos = static_cast<int32_t>(length * q + slot.outPos + correction - slot.sliceCorrection);
        slot.sliceCorrection = correction;
    }
    return true;
}
