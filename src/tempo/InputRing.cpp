/*
 * Buffers pulled stereo audio in a ring, so that grains can read the same stretch repeatedly by
 * absolute frame position. ReadInputRing fetches what is missing through FillInputRing, which
 * pulls one or two pieces from the source, and then copies out the held frames with silence behind
 * them. The frames held are those from `oldest` up to `newest`, and startIndex is where `oldest`
 * lies in the buffer; a fill has to update all three together.
 */
#include "tempo/InputRing.h"

#include "tempo/ProcessSlots.h"
#include "tempo/StretchDiagnostics.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kChannels = 2;

int32_t FrameBytes(const InputRing& ring)
{
    return ring.Is16Bit() ? kChannels * static_cast<int32_t>(sizeof(int16_t))
                          : kChannels * static_cast<int32_t>(sizeof(float));
}

void* FrameAt(InputRing& ring, int32_t index)
{
    if (ring.Is16Bit())
        return ring.samples16.Data() + static_cast<ptrdiff_t>(index) * kChannels;
    return ring.samplesFloat.Data() + static_cast<ptrdiff_t>(index) * kChannels;
}

// One pulled piece of the fill at the write position, with its markers.
void PullPiece(InputRing& ring, RingFeed& feed, int32_t frames, bool collectMarkers, int32_t position)
{
    PullUpstreamAudio(feed, FrameAt(ring, ring.writeIndex), frames, FrameBytes(ring), position, feed.inverseTempo);
    ring.writeIndex += frames;
    // The markers are collected before totalPulled moves on, so it still names the first frame of
    // this piece, and before the next pull clears feed.markers.
    if (collectMarkers && feed.beatTables && feed.beatTables->beats)
        CollectStreamMarkers(ring, feed.markers, *feed.beatTables, ring.totalPulled, frames);
    ring.totalPulled += frames;
}

template <typename Sample>
Sample Converted(float value)
{
    if constexpr (std::is_same_v<Sample, int16_t>)
        return static_cast<int16_t>(std::trunc(value));
    else
        return value;
}

// In at most two runs: up to the ring's end, then on from its start.
template <typename Source, typename Target>
void CopyFrames(const InputRing& ring, const Source* source, int32_t from, int32_t frames, Target* target)
{
    while (frames > 0) {
        // With size 10000, 3000 frames from index 9000 go as 1000 up to the end and then 2000 from
        // index 0.
        if (from >= ring.size)
            from -= ring.size;
        const int32_t run = std::min(frames, ring.size - from);
        const Source* in = source + static_cast<ptrdiff_t>(kChannels) * from;
        for (int32_t i = 0; i < kChannels * run; ++i)
            target[i] = Converted<Target>(static_cast<float>(in[i]));
        target += static_cast<ptrdiff_t>(kChannels) * run;
        from += run;
        frames -= run;
    }
}

template <typename Target>
void CopyOut(const InputRing& ring, int32_t from, int32_t frames, Target* target)
{
    if (ring.Is16Bit())
        CopyFrames(ring, ring.samples16.Data(), from, frames, target);
    else
        CopyFrames(ring, ring.samplesFloat.Data(), from, frames, target);
}

// The held frames of [position, position + frames) and silence for the rest.
template <typename Target>
void CopyHeld(const InputRing& ring, int32_t position, int32_t frames, Target* target)
{
    const int32_t held = std::clamp(ring.newest - position, 0, frames);
    // Translates an absolute position into a buffer index. With size 10000, newest 12000, and
    // oldest and startIndex 2000, position 11500 gives 11500, which wraps to 1500; of 1000 frames
    // asked for, 500 are copied and 500 are silence. The position must not lie before `oldest`.
    int32_t index = ring.startIndex + (position - ring.oldest);
    if (index >= ring.size)
        index -= ring.size;
    CopyOut(ring, index, held, target);
    std::fill(target + kChannels * held, target + kChannels * frames, Target{});
}

} // namespace

bool InputRing::Init(int32_t ringFormat, int32_t ringFactor, int32_t requestedSize, int32_t mixBuffer)
{
    format = ringFormat;
    factor = ringFactor;
    baseSize = requestedSize;
    mixBufferLength = mixBuffer;
    return AllocInputRing(*this);
}

bool AllocInputRing(InputRing& ring)
{
    // The reset comes first because it computes ring.size, which the allocation needs.
    ResetInputRing(ring);
    const int32_t samples = kChannels * (ring.size + InputRing::kSlackFrames);
    return ring.Is16Bit() ? ring.samples16 || ring.samples16.Alloc(samples, InputRing::category)
                          : ring.samplesFloat || ring.samplesFloat.Alloc(samples, InputRing::category);
}

void ResetInputRing(InputRing& ring)
{
    ring.totalPulled = ring.writeIndex = ring.startIndex = 0;
    ring.oldest = ring.newest = ring.wrapped = 0;
    ring.lastBeat = ring.lastQuarter = ring.dataEnd = 0;
    ring.fresh = 1;
    // A base of 10000, factor 2 and mix buffer 4096 give 10000 + 2 * 2048 = 14096 frames.
    ring.size = ring.baseSize + ring.factor * (ring.mixBufferLength / 2);
}

void FreeInputRing(InputRing& ring)
{
    ring.samples16.Free();
    ring.samplesFloat.Free();
    ring.totalPulled = ring.writeIndex = ring.startIndex = 0;
}

void ReadInputRing(InputRing& ring, RingFeed& feed, const RingRead& read, float* toFloat, int16_t* to16)
{
    int32_t position = read.position;
    const int32_t end = read.position + read.frames;
    if (end > ring.newest) {
        const int32_t missing = end - ring.newest;
        // A gap as long as the ring or longer is refused before anything is pulled, and the target
        // keeps what it held.
        if (missing >= ring.size) {
            EmitStretchDiagnostic("Man will mehr lesen als im Ringbuffer vorhanden ist");
            return;
        }
        // The new frames follow the newest one held, wherever the read starts.
        if (read.fill)
            FillInputRing(ring, feed, missing, read.collectMarkers, ring.newest);
    }
    if (ring.newest < end)
        EmitStretchDiagnostic("Ringbuffermaterial zu wenig am Ende");
    // Tested after the fill, since filling can overwrite old frames and move `oldest` forward. The
    // read then starts at `oldest` but keeps its length, so its end moves by the same amount.
    if (position < ring.oldest) {
        EmitStretchDiagnostic("Ringbuffermaterial zu wenig am Anfang");
        position = ring.oldest;
    }
    if (toFloat)
        CopyHeld(ring, position, read.frames, toFloat);
    else if (to16)
        CopyHeld(ring, position, read.frames, to16);
}

void FillInputRing(InputRing& ring, RingFeed& feed, int32_t frames, bool collectMarkers, int32_t position)
{
    if (frames <= 0) {
        EmitStretchDiagnostic(ring.Is16Bit() ? "RB Anforderung Länge kleiner Null" : "RB Anforderung < 0");
        return;
    }
    if (frames >= ring.size) {
        EmitStretchDiagnostic("RB Anforderung > RBSize");
        return;
    }
    const int32_t room = ring.size - ring.writeIndex;
    // A request that fits exactly leaves writeIndex at ring.size; the next fill then finds no
    // room, skips the first piece and starts again at index 0.
    if (frames <= room) {
        PullPiece(ring, feed, frames, collectMarkers, position);
    } else {
        if (room > 0)
            PullPiece(ring, feed, room, collectMarkers, position);
        ring.writeIndex = 0;
        ring.wrapped = 1;
        PullPiece(ring, feed, frames - room, collectMarkers, position + room);
    }
    ring.newest += frames;
    // Once wrapped, the oldest frame is the one the next write will replace. Size 10000,
    // writeIndex 9000 and newest 9000 plus 3000 frames give writeIndex and startIndex 2000, newest
    // 12000 and oldest 2000.
    if (ring.wrapped) {
        ring.startIndex = ring.writeIndex == ring.size ? 0 : ring.writeIndex;
        ring.oldest = ring.newest - ring.size;
    } else {
        ring.oldest = 0;
        ring.startIndex = 0;
    }
}

void AdvanceRingCursor(const InputRing& ring, int32_t& cursor, int32_t samples)
{
    // The cursor counts single samples, not frames, so a ring of 10000 frames wraps at 20000.
    cursor += samples;
    if (cursor >= kChannels * ring.size)
        cursor = 0;
}

void StepRingCursorBack(const InputRing& ring, int32_t& cursor)
{
    // A cursor at 0 becomes 20000 in a ring of 10000 frames, one past the last sample, which
    // leaves room to step back from there.
    if (cursor < 1)
        cursor += kChannels * ring.size;
    if (cursor < 0)
        EmitStretchDiagnostic("RB Pointer außerhalb Speicher");
}

void PullUpstreamAudio(RingFeed& feed, void* target, int32_t frames, int32_t frameBytes, int32_t position,
                       double factor)
{
    feed.markers.clear();
    if (!feed.source || !feed.source->Read(target, frames * frameBytes, feed.markers))
        return;
    const EndMarkers ends = FindEndMarkers(feed.markers);
    if (!ends.found || ends.dataEnd <= 0 || !feed.slots)
        return;
    // An absolute end takes precedence; otherwise the marker counts from the start of this pull,
    // so position 48000 with dataEnd 500 marks 48500.
    const int32_t dataEnd = ends.dataEndAbsolute >= 0 ? ends.dataEndAbsolute : position + ends.dataEnd;
    feed.slots->MarkDataEnd(dataEnd, factor, false);
}
