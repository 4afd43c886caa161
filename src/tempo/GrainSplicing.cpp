/*
 * Fills an output block with crossfaded grains so that a slot's output runs about q times as long
 * as its input. SpliceSchedule takes grain length and hop from SpliceGeometryFor, then loops: a
 * stretch too long for one grain goes down piecewise through LongCopy, and SpliceGrain closes it
 * with a splice placed by onset, beat and correlation. Both lay grains through NextGrain, or
 * through LastGrain and EndGrain once the material runs out. The state lives in the ProcessSlot: a
 * spliced grain leaves its snap and lag there and StartOfGrain reads them for the next one, so
 * grains must be laid in order.
 */
#include "tempo/GrainSplicing.h"

#include "core/Rounding.h"
#include "dsp/TimeStretchKernels.h"
#include "tempo/FactorCurve.h"
#include "tempo/GrainEngine.h"
#include "tempo/ProcessSlots.h"
#include "tempo/StretchDiagnostics.h"

#include <algorithm>

namespace {

constexpr int32_t kShortMaterial = 8000;
constexpr int32_t kOnsetLead = 250;
constexpr int32_t kBeatLead = 100;
constexpr int32_t kLargestOnsetSnap = -3000;
constexpr int32_t kCopyReach = 2500; // frames a long copy runs beyond w
constexpr int32_t kSearchMargin = 300;
constexpr int32_t kMostGrains = 200;

// The earliest entry at or after x; null when none. The tables are rings
// that wrap (the onset detector's after 100 onsets), so the newest entries
// may stand before older ones: the first match in table order could lie
// far beyond the window while an onset inside it goes unseen.
const int32_t* FirstFrom(std::span<const int32_t> table, int32_t x)
{
    const int32_t* first = nullptr;
    for (const int32_t& entry : table)
        if (entry >= x && (!first || entry < *first))
            first = &entry;
    return first;
}

} // namespace

// A grain of normal size adds L - w output frames for H input frames, and in each of the first
// three branches (L - w) / H comes out as q, up to truncation.
SpliceGeometry SpliceGeometryFor(double q, double w, int32_t blockInput, int32_t material)
{
    SpliceGeometry g;
    g.fade = static_cast<int32_t>(w);
    const auto twoW = static_cast<int32_t>(2 * w);
    if (q == 1.0) {
        g.length = static_cast<int32_t>(blockInput + 2 * w);
        g.hop = static_cast<int32_t>(w + blockInput);
    } else if (q < 1) {
        // q 0.5 and w 1000 give L = H = 2000, so 1000 frames go out for 2000 in. Exactly 1 has to
        // be caught before this, since 1 - q is the divisor.
        g.length = static_cast<int32_t>(w + w * q / (1 - q));
        g.hop = g.length;
    } else {
        // The divisor is negative here, so the subtraction lengthens the grain: q 2 and w 1000
        // give L 3000 and H 1000, which is 2000 frames out for 1000 in.
        g.length = static_cast<int32_t>(twoW - w / (1 - q));
        g.hop = g.length - twoW;
    }
    if (material >= g.length || material >= kShortMaterial)
        return g;
    const double m = material;
    if (q > 1 && q * m - m > 0) {
        // The overlap that lets two copies of the whole material fill the output: 4000 frames at q
        // 1.5 with w 3000 overlap by 2000, and 4000 + 4000 - 2000 = 6000.
        g.fade = std::min(g.fade, static_cast<int32_t>(m - (q * m - m)));
        g.length = material;
        g.hop = material - g.fade;
    } else if (q < 1) {
        g.fade = std::min(g.fade, static_cast<int32_t>(m - 2 * (m - m * q)));
        g.length = static_cast<int32_t>(m - (m - m * q));
        g.hop = material - g.fade;
    }
    return g;
}

int32_t Correlate(float* tail, float* head, int32_t w, double grainResampleFactor, double* similarity)
{
    const double scaled = w * grainResampleFactor;
    // c becomes the first power of two that reaches the scaled window, up to 65536: w 3000 at
    // factor 1 gives c 4096 and n 8192, which fits the 12000 samples of a window.
    int32_t c = 2;
    while (c < scaled && c < 65536)
        c *= 2;
    // Since c stays below twice any scaled length above 2, the length test only catches windows
    // that scale to less than one frame. `similarity` is not written in that case.
    if (!tail || !head || scaled * 4 < 2 * c) {
        EmitStretchDiagnostic("Problem Korrelation");
        return 0;
    }
    OverlapSearch search;
    search.frameA = tail;
    search.frameB = head;
    search.n = 2 * c;
    search.lastBin = c;
    search.length = w;
    search.copyLengthA = search.copyLengthB = w;
    search.scale = grainResampleFactor;
    search.similarity = similarity;
    return std::clamp(FindBestOverlap(search), -c, c);
}

// Grain length grows as 1 / |1 - q|, so a factor close to one would ask for huge grains: w 1000 at
// q 1.001 gives about 1002000 frames. Taken as 1.0 it uses the block's own length instead.
double SnapNearUnitFactor(double factor) { return factor > 0.95 && factor < 1.05 ? 1.0 : factor; }

void FollowFactorCurve(FactorSet& factors, FactorCurve& curve)
{
    factors.stretchFactor = SnapNearUnitFactor(MeanInverseFactor(curve, curve.window) * factors.inverseTempo);
}

int32_t SnapToOnset(std::span<const int32_t> onsets, int32_t x, int32_t y, ProcessSlot& slot)
{
    if (x <= 0)
        return 0;
    const int32_t* onset = FirstFrom(onsets, x);
    if (!onset || *onset > y)
        return 0;
    ++slot.beatsUsed;
    // The onset is at most y, so the offset is -250 or lower and 0 can stand for "no onset". With
    // y 10000 an onset at 9800 gives -450.
    const int32_t offset = *onset - (y + kOnsetLead);
    return offset < 0 ? std::max(offset, kLargestOnsetSnap) : 0;
}

int32_t SnapToBeat(std::span<const int32_t> beats, int32_t x, int32_t y)
{
    if (x == 0)
        return 0;
    const int32_t* beat = FirstFrom(beats, x);
    if (!beat || *beat > y)
        return 0;
    return *beat - y - kBeatLead;
}

namespace {

int32_t Rounded(double value) { return RoundToLong(value, ROUND_NEAREST); }

// A skipped grain counts as built, so a length of zero or less does not end the schedule as a
// failure.
bool Built(GrainBuilt built) { return built != GrainBuilt::OutOfMemory; }

struct GrainPlacement {
    int32_t read = 0;
    int32_t length = 0;
    int32_t fadeIn = 0;
    int32_t fadeOut = 0;
    bool shortenFadeIn = false;
    bool shortenFadeOut = false;
    bool edgeFade = false;
};

GrainBuilt MakeGrain(GrainEngine& engine, ProcessSlot& slot, const FactorSet& factors, const GrainPlacement& at)
{
    if (at.length <= 0)
        return GrainBuilt::Skipped;
    GrainRequest request;
    request.inStart = at.read;
    request.outStart = slot.outPos;
    request.length = at.length;
    request.stretchFactor = factors.stretchFactor;
    request.grainResampleFactor = factors.grainResampleFactor;
    request.grainStretchFactor = factors.grainStretchFactor;
    request.materialLength = kUnsetPosition; // a stream: its length is not known
    request.shortenFadeIn = at.shortenFadeIn;
    request.shortenFadeOut = at.shortenFadeOut;
    request.edgeFade = at.edgeFade;
    request.fadeIn = at.fadeIn;
    request.fadeOut = at.fadeOut;
    return BuildGrain(*engine.source, request, slot);
}

// The read position of the next grain: where the previous one's splice
// ended, corrected by the correlation lag found there.
int32_t StartOfGrain(ProcessSlot& slot, double q, int32_t fade)
{
    if (slot.firstGrain) {
        slot.fadeIn = 0;
        slot.ended = slot.endHandled = 0;
        return slot.inPos;
    }
    slot.fadeIn = fade;
    // The previous splice was moved by snapOffset, so this grain starts reading the same distance
    // away from inPos and both sides of the splice move together.
    return slot.inPos + slot.snapOffset + (q > 1 ? -slot.lastSpliceOffset : slot.lastSpliceOffset);
}

bool ReachesEnd(const ProcessSlot& slot, double q, int32_t read, int32_t length, int32_t margin)
{
    // At q up to 1 the end is noticed a margin early: reading 2000 frames from 10000 with a margin
    // of 2000 reaches the end once it lies before 14000, above 1 only before 12000. The sums are
    // 64-bit so that they cannot overflow.
    const int64_t stop = std::min(slot.end, slot.limit);
    return q <= 1 ? stop < static_cast<int64_t>(read) + length + margin : stop < static_cast<int64_t>(read) + length;
}

SpliceResult LastGrain(GrainEngine& engine, ProcessSlot& slot, const FactorSet& factors, GrainPlacement at)
{
    if (!EndGrain(engine, factors, slot, at.read, at.length))
        return SpliceResult::Failed;
    slot.fadeOut = 0;
    if (at.read < 0) {
        EmitStretchDiagnostic("Grain readStrat < 0");
        at.read = 0;
    }
    // Read from the slot again, because EndGrain may have laid a split grain and set a fade-in
    // that the caller's placement does not have yet.
    at.fadeIn = slot.fadeIn;
    at.fadeOut = 0;
    if (!Built(MakeGrain(engine, slot, factors, at)))
        return SpliceResult::Failed;
    slot.endHandled = slot.ended = 1;
    if (slot.end >= slot.limit)
        slot.finished = 1;
    return SpliceResult::MaterialEnded;
}

// Lays the grain down and moves the slot on by its output and input hop.
SpliceResult NextGrain(GrainEngine& engine, ProcessSlot& slot, const FactorSet& factors, const GrainPlacement& at,
                       int32_t advance)
{
    if (!Built(MakeGrain(engine, slot, factors, at)))
        return SpliceResult::Failed;
    // A skipped grain moves neither position, yet the result is still Done.
    if (at.length > 0) {
        slot.outPos += at.length - slot.grainLength;
        slot.inPos += advance;
    }
    return SpliceResult::Done;
}

// Folds a window read by ReadScratch to mono, followed by zeros up to 4 × w samples.
void FoldToMono(AccountedArray<float>& window, int32_t w)
{
    float* samples = window.Data();
    // Folding in place works because sample i is written only after samples 2i and 2i + 1 have
    // been read, and later steps read further on.
    for (int32_t i = 0; i < w; ++i)
        samples[i] = (samples[2 * i] + samples[2 * i + 1]) / 2;
    std::fill(samples + w, samples + 4 * w, 0.0f);
}

// The offset from `splice` at which the next grain's fade-in matches the
// fade-out of the grain before it, the w frames that end at `splice` +
// `lastLag`. Correlate says how much later the head's material lies than
// the tail's, so the head is read that much earlier: taken as it stands,
// every splice drops or repeats w modulo the period of the sound, and a
// tone comes out off pitch.
int32_t CorrelateAt(GrainEngine& engine, int32_t splice, int32_t lastLag, int32_t w)
{
    int32_t lag = 0;
    // When either read fails the lag stays 0 and engine.similarity is not renewed by a search;
    // both windows are freed on every path.
    if (engine.ReadScratch(engine.tailWindow, splice + lastLag - w, w) &&
        engine.ReadScratch(engine.headWindow, splice, w)) {
        FoldToMono(engine.tailWindow, w);
        FoldToMono(engine.headWindow, w);
        lag = -Correlate(engine.tailWindow.Data(), engine.headWindow.Data(), w, 1.0, &engine.similarity);
    }
    engine.fades.fadeOutCoefficient = engine.similarity;
    engine.tailWindow.Free();
    engine.headWindow.Free();
    return lag;
}

} // namespace

bool EndGrain(GrainEngine& engine, const FactorSet& factors, ProcessSlot& slot, int32_t& readPosition, int32_t& length)
{
    const double q = factors.reference;
    const int32_t end = slot.end == kUnsetPosition ? slot.limit : slot.end;
    int32_t readEnd = end;
    int32_t outEnd = slot.outStart + Rounded((end - slot.startIn) * q);
    const int32_t limitOut = slot.outStart + Rounded((slot.limit - slot.startIn) * q);
    if (slot.limit < end && limitOut > 0 && limitOut < outEnd) {
        outEnd = limitOut;
        readEnd = slot.limit;
    }
    // The grain is measured back from the two ends, so input and output finish together: with an
    // output end of 150000, outPos 148000 and readEnd 100000 it takes 2000 frames from 98000.
    length = outEnd - slot.outPos;
    readPosition = readEnd - length;
    // Only a grain without a fade-in can need the split, and endSplit keeps it from happening
    // twice.
    if (slot.fadeIn != 0 || slot.endSplit)
        return true;
    // A material shorter than one grain: a first grain from its start, the
    // last one up to the output end.
    const int32_t w = slot.grainLength;
    const int32_t material = readEnd - slot.startIn;
    const int32_t materialOut = Rounded(material * q);
    int32_t first = 0;
    // Material 4000, q 1.5 and w 1000 from position 0 need 6000 frames out, which would start the
    // read at -2000. The first grain therefore takes all 4000, and the last writes 3000 to 6000
    // from input 1000 to 4000, overlapping by w.
    if (q > 1 && slot.startIn >= readPosition)
        first = std::max(material, w);
    else if (q < 1 && readPosition - 2 * w < slot.startIn)
        first = std::max(materialOut, w);
    if (first == 0)
        return true;
    GrainPlacement split;
    split.read = slot.startIn;
    split.length = first;
    split.fadeOut = w;
    if (!Built(MakeGrain(engine, slot, factors, split)))
        return false;
    slot.outPos += first - w;
    length = materialOut + w - first;
    readPosition = readEnd - length;
    slot.fadeIn = w;
    slot.endSplit = 1;
    return true;
}

SpliceResult LongCopy(GrainEngine& engine, ProcessSlot& slot, const FactorSet& factors, const LongCopyRequest& copy)
{
    const double q = factors.reference;
    GrainPlacement at;
    // Has to come before at.fadeIn is filled, since StartOfGrain sets slot.fadeIn.
    at.read = StartOfGrain(slot, q, copy.fade);
    at.length = copy.length;
    at.fadeIn = slot.fadeIn;
    at.fadeOut = slot.fadeOut;
    at.shortenFadeIn = copy.shortenFadeIn;
    at.shortenFadeOut = copy.shortenFadeOut;
    if (ReachesEnd(slot, q, at.read, copy.length, 2 * copy.fade))
        return LastGrain(engine, slot, factors, at);
    return NextGrain(engine, slot, factors, at, copy.advance);
}

SpliceResult SpliceGrain(GrainEngine& engine, ProcessSlot& slot, const FactorSet& factors, const SpliceRequest& grain)
{
    const double q = factors.reference;
    const int32_t w = grain.w;
    if (grain.length < 1)
        EmitStretchDiagnostic("TSGrainLen < 0");
    const int32_t splice = slot.snapOffset + slot.inPos + grain.length;
    const int32_t from = q > 1 ? splice - 2 * w - kSearchMargin : splice - w - kSearchMargin;
    const int32_t to = q > 1 ? splice : splice + w;
    int32_t snap = 0;
    if (slot.kind != ProcessSlot::kMixedKind) {
        snap = SnapToOnset(engine.onsets, from, to, slot);
        if (snap == 0)
            snap = SnapToBeat(engine.beats, from, to);
        // Limits the move so that nominalLength + snap keeps at least w + 100 frames: with length
        // 3000 and w 1000 the snap stops at -1900.
        if (slot.nominalLength - w - 100 < -snap)
            snap = w - slot.nominalLength + 100;
    }
    const int32_t lag = CorrelateAt(engine, grain.length + snap + slot.inPos, slot.lastSpliceOffset, w);
    GrainPlacement at;
    at.read = StartOfGrain(slot, q, w);
    at.length = grain.length + snap;
    at.fadeIn = slot.fadeIn;
    at.fadeOut = slot.fadeOut;
    at.shortenFadeIn = grain.longCopy;
    at.edgeFade = true;
    SpliceResult result = SpliceResult::Done;
    // Once slot.ended is set no further grain is laid here; it is cleared for a first grain.
    if (ReachesEnd(slot, q, at.read, at.length, 2 * w))
        result = slot.ended ? SpliceResult::MaterialEnded : LastGrain(engine, slot, factors, at);
    else if (!slot.ended)
        result = NextGrain(engine, slot, factors, at, grain.hop);
    // Stored only now because StartOfGrain above still needed the previous grain's lag and snap.
    slot.lastSpliceOffset = lag;
    slot.lastHop = grain.length + snap;
    slot.snapOffset = snap;
    return result;
}

SpliceResult SpliceSchedule(GrainEngine& engine, ProcessSlot& slot, FactorSet& factors, int32_t blockStart,
                            int32_t blockEnd, bool firstCall)
{
    const int32_t w = slot.grainLength;
    const int32_t reach = std::max(4000, 4 * w + kCopyReach);
    if (factors.automation) {
        if (firstCall)
            factors.reference = factors.stretchFactor;
        factors.stretchFactor = SnapNearUnitFactor(factors.stretchFactor);
        factors.reference = SnapNearUnitFactor(factors.reference);
    }
    // q stays fixed for the whole call. FollowFactorCurve changes only stretchFactor, which the
    // following grains pass to BuildGrain.
    const double q = factors.reference;
    const SpliceGeometry geometry = SpliceGeometryFor(q, w, engine.blockInput, slot.end - slot.startIn);
    slot.fadeIn = w;
    slot.fadeOut = geometry.fade;
    if (firstCall || engine.restart) {
        slot.fadeIn = slot.pending = 0;
        slot.ended = slot.endHandled = slot.finished = 0;
        slot.firstGrain = 1;
        slot.outPos = slot.outStart;
        // A restart without firstCall rewinds the output but keeps the read position and the
        // nominal sizes.
        if (firstCall) {
            slot.inPos = slot.startIn;
            slot.nominalLength = geometry.length;
            slot.nominalHop = geometry.hop;
        }
    }
    // An output position more than w + 2500 frames behind the block jumps to the block's start;
    // the read position does not follow.
    if (slot.kind != ProcessSlot::kMixedKind && slot.outPos < blockStart - (w + kCopyReach))
        slot.outPos = blockStart;
    const bool steady = q == 1.0 && !factors.automation;
    SpliceResult result = SpliceResult::Done;
    // The count also ends the loop when skipped grains leave outPos where it is.
    for (int32_t n = 0; n < kMostGrains && slot.outPos >= blockStart && slot.outPos < blockEnd; ++n) {
        if (!steady) {
            // While long copies are outstanding the sizes stay frozen, also across calls, because
            // `pending` counts against them.
            if (!slot.longCopyPending) {
                slot.nominalLength = geometry.length;
                slot.nominalHop = geometry.hop;
            }
            // With w 1000 and q 1.0625, L is 18000 and H 16000. Three copies of 4500 frames each
            // move input and output by 3500, then 7500 is no longer above 8500 and SpliceGrain
            // gets length 7500 and hop 5500. Together that is 17000 frames out for 16000 in.
            if (reach + 2 * w < slot.nominalLength + slot.snapOffset - slot.pending) {
                slot.longCopyPending = 1;
                result = LongCopy(engine, slot, factors, {w + kCopyReach + w, w, w + kCopyReach, false, false});
                slot.pending += w + kCopyReach;
            } else {
                // Subtracting the previous snap gives back what it took: after a snap of -500 this
                // grain is 500 longer, so its end returns to the schedule and snaps do not add up.
                const SpliceRequest grain{slot.nominalLength - slot.pending - slot.snapOffset, w,
                                          slot.nominalHop - slot.pending, slot.longCopyPending != 0};
                result = SpliceGrain(engine, slot, factors, grain);
                slot.pending = slot.longCopyPending = 0;
                if (factors.automation && engine.curve)
                    FollowFactorCurve(factors, *engine.curve);
            }
        } else {
            if (w + kCopyReach >= slot.snapOffset + geometry.length)
                slot.snapOffset = 0;
            result = LongCopy(engine, slot, factors, {slot.snapOffset + geometry.length, w, geometry.hop, true, true});
            slot.snapOffset = slot.pending = 0;
            if (slot.outPos > slot.end * q + slot.startIn)
                break;
        }
        slot.firstGrain = 0;
        if (result != SpliceResult::Done)
            break;
    }
    return result;
}
