/*
 * Fetches the samples an object plays and shapes them into interleaved frames, along two paths
 * that meet in CopyDataFor. ReadObjectAudio serves the mixer: it lets the source chain fill the
 * region or maps the position to source frames itself, then runs the plug-ins and the mute.
 * FillObjectSourceForStretch serves a source chain: successive calls deliver successive blocks and
 * list markers for beats, loop wraps and the data end, with the place kept in the
 * ObjectSourceStream between calls. CopyDataFor takes memory samples through ForEachBlockRun and
 * paged ones through ReadPosition, and CopyConvertSamples changes the number format for both.
 */
#include "audio/ObjectReader.h"

#include "audio/MixHooks.h"
#include "audio/MixKernels.h"
#include "audio/MixerChannel.h"
#include "audio/PlayUnit.h"
#include "audio/SamplePages.h"
#include "platform/win32/Vectorise.h"
#include "audio/WaveFile.h"
#include "core/Logger.h"
#include "core/Rounding.h"
#include "audio/EditingServices.h"
#include "audio/EffectServices.h"
#include "audio/TempoServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Tests the magnitude on the raw bits: the mask drops the sign and keeps the upper four exponent
// bits. 2^-31 is 0x30000000 and fails; the largest float below it, 0x2FFFFFFF, masks to 0x28000000
// and passes. Infinities and NaNs mask to 0x78000000 and count as loud.
inline bool TinyBits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return (b & 0x78000000u) <= 0x28000000u;
}

} // namespace

// Both counts are stereo frames, hence the doubling to floats. An empty block is silent.
TEV_VECTOR_CLONES
bool IsBlockSilent(const float* buffer, int32_t frameCount, int32_t frameOffset)
{
    // Chunks without an early exit inside, so each chunk vectorises.
    const float* p = buffer + 2 * static_cast<int64_t>(frameOffset);
    const int32_t n = 2 * frameCount;
    constexpr int32_t kChunk = 64;
    // 40 frames are 80 floats, tested as a chunk of 64 and one of 16; the scan ends after the
    // first chunk with a loud value.
    for (int32_t at = 0; at < n; at += kChunk) {
        const int32_t end = std::min(n, at + kChunk);
        uint32_t loud = 0;
        for (int32_t i = at; i < end; ++i)
            loud |= static_cast<uint32_t>(!TinyBits(p[i]));
        if (loud)
            return false;
    }
    return true;
}

// bufferValue counts values of the target type, so one step is 2 bytes with force16 and 4 without.
// A sample size other than 1 or 2 bytes is taken as float.
void CopyConvertSamples(SampleInfo* sample, void* buffer, const void* source, int32_t values, int64_t bufferValue,
                        bool unsigned8, bool force16)
{
    const int bytes = sample->si_BytesPerSample;
    if (force16) {
        int16_t* out = static_cast<int16_t*>(buffer) + bufferValue;
        if (bytes == 1)
            Widen8To16(out, static_cast<const uint8_t*>(source), values, 8, unsigned8);
        else if (bytes == 2)
            std::memmove(out, source, static_cast<size_t>(values) * 2);
        else
            ConvertFloatToShortDithered(out, static_cast<const float*>(source), values);
        return;
    }
    // The paged path passes its own target as source, so float data may already be in place and
    // needs no move then.
    float* out = static_cast<float*>(buffer) + bufferValue;
    if (bytes == 1)
        Byte8ToFloat(out, static_cast<const uint8_t*>(source), values, unsigned8);
    else if (bytes == 2)
        ShortToFloat(out, static_cast<const int16_t*>(source), values);
    else if (out != source)
        std::memmove(out, source, static_cast<size_t>(values) * 4);
}

bool ForEachBlockRun(SampleInfo* sample, int64_t source, int32_t values, FunctionRef<void(const uint8_t*, int32_t)> run)
{
    const int bytes = sample->si_BytesPerSample > 0 ? sample->si_BytesPerSample : 2;
    // The block is looked up once; later runs follow the chain of entries, which must continue
    // without a gap.
    BlockEntry* block = FindBlockEntry(sample, source);
    while (values > 0) {
        // Runs handed out before a gap is met stay handed out, so on false the target may be
        // partly filled.
        if (!block || source < block->be_FirstSample) {
            TracePrintf("Kein BE in Copydatafor\n");
            return false;
        }
        // be_EndSample is exclusive. With a block of values 0 to 1000, source 900 and 300 values
        // wanted, this run gives 100 and the next block the other 200.
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(values, block->be_EndSample - source));
        run(static_cast<const uint8_t*>(block->be_Data) + (source - block->be_FirstSample) * bytes, n);
        values -= n;
        source += n;
        block = NextEntry(block);
    }
    return true;
}

// Values are single channel values, so a stereo caller passes twice its frames for the count and
// both positions. Returns 1 on success, also for an empty request, and 0 without a project or
// sample or when the data cannot be had.
int CopyDataFor(ProjektInfo* project, PlayListEntry*, SampleInfo*, int32_t values, SampleInfo* sample, void* buffer,
                int64_t sourceValue, int64_t bufferValue, bool force16)
{
    if (!project || !sample)
        return 0;
    if (values <= 0)
        return 1;
    const int bytes = sample->si_BytesPerSample > 0 ? sample->si_BytesPerSample : 2;
    const int targetSize = force16 ? 2 : 4;
    if (!IsPagedSample(sample))
        return ForEachBlockRun(sample, sourceValue, values,
                               [&](const uint8_t* data, int32_t n) {
                                   // 8-bit data is signed in the memory blocks but unsigned in the
                                   // file, so unsigned8 is false here and true on the paged path.
                                   CopyConvertSamples(sample, buffer, data, n, bufferValue, false, force16);
                                   // The captured parameter moves on with each run, so the next
                                   // block's values land behind these.
                                   bufferValue += n;
                               })
                   ? 1
                   : 0;
    uint8_t* target = static_cast<uint8_t*>(buffer) + bufferValue * targetSize;
    if (project->pi_Flags & 0x10000) { // file reads switched off
        // The request still succeeds, as silence, so the callers carry on.
        std::memset(target, 0, static_cast<size_t>(values) * targetSize);
        return 1;
    }
    // The raw values land at the run's start: widening from the end never
    // overwrites what it has still to read.
    uint8_t* raw = target;
    // The file is addressed in bytes: value 1000 of a 16-bit sample is asked for at byte 2000.
    if (!ReadPosition(sample, raw, values * bytes, sourceValue * bytes, true))
        return 0;
    CopyConvertSamples(sample, buffer, raw, values, bufferValue, true, force16);
    return 1;
}

// `position` is the arrangement frame to read from, while frameIndex only says where in the object
// buffer the frames go. On 0 the region may be partly written.
int ReadObjectAudio(PlayUnit* unit, PlayState* playState, PlayListEntry* object, SampleInfo* track, float* objectBuffer,
                    int32_t frames, int32_t position, int32_t frameIndex, int32_t, bool read)
{
    if (!playState || !playState->project)
        return 0;
    if (frames <= 0)
        return 1;
    ProjektInfo* project = playState->project;
    SampleInfo* sample = object->ple_SI;
    const int ch = sample && sample->si_Channels == 1 ? 1 : 2;
    float* region = objectBuffer + 2 * static_cast<int64_t>(frameIndex);

    // A source chain is pulled even with reading off (the effect tail): what
    // its stretcher still holds after the object's end plays into the tail.
    bool viaChain = false;
    // The hook gives two answers: its return says whether the chain filled the region, and `ok`
    // whether that worked. A false return leaves the region to the direct read below.
    if (GetEffectServices().ReadThroughSourceChain) {
        bool ok = true;
        viaChain = GetEffectServices().ReadThroughSourceChain(unit, object, track, region, frames, position, &ok);
        if (viaChain && !ok)
            return 0;
    }
    if (!viaChain) {
        if (!read || !sample) {
            std::memset(region, 0, static_cast<size_t>(frames) * 8);
        } else {
            // Maps the arrangement to the source. An object starting at 10000 with ple_StartSample
            // 500 reads source frame 700 at position 10200.
            const int64_t sp = static_cast<int64_t>(object->ple_StartSample) - object->ple_StartZeit + position;
            auto copy = [&](int64_t from, int32_t n, int32_t at) {
                return CopyDataFor(project, object, track, n * ch, sample, region, from * ch,
                                   static_cast<int64_t>(at) * ch, false);
            };
            const int64_t loopLength = static_cast<int64_t>(object->ple_LoopEnd) - object->ple_LoopStart;
            if (!(object->ple_Flags & PLE_LOOP_INIT) || loopLength <= 0) {
                if (!copy(sp, frames, 0))
                    return 0;
            } else {
                int64_t from = sp;
                int64_t pieceEnd;
                // Frames ahead of the loop play once, up to its start; after that the pieces stay
                // inside the loop.
                if (from < object->ple_LoopStart) {
                    pieceEnd = std::min<int64_t>(object->ple_LoopStart, from + frames);
                } else {
                    // Takes off whole loop passes. With a loop from 1000 to 1400, frame 2300 is
                    // 1300 past the start, so three passes of 400 go and reading begins at 1100. A
                    // request for 512 frames then takes 300 up to 1400 and 212 from 1000 on.
                    from -= ((from - object->ple_LoopStart) / loopLength) * loopLength;
                    pieceEnd = std::min<int64_t>(object->ple_LoopEnd, from + frames);
                }
                int32_t done = 0;
                while (done < frames) {
                    const int32_t n = static_cast<int32_t>(pieceEnd - from);
                    if (!copy(from, n, done))
                        return 0;
                    done += n;
                    from = object->ple_LoopStart;
                    pieceEnd = std::min<int64_t>(object->ple_LoopEnd, from + (frames - done));
                }
            }
            // Mono pieces were packed one value per frame from the region's start, so they can be
            // spread to stereo only once all of them are in.
            if (ch == 1)
                MonoToStereo32(region, frames);
        }
    }
    if (object->ple_DxChain)
        GetEditingServices().ProcessDxChain(object->ple_DxChain, region, frames);
    // The flag is cleared at the first block with sound. The test has to come before the mute,
    // which would make the block look silent.
    if ((object->ple_PlayFlags & PLE_PLAY_SILENT) && !IsBlockSilent(region, frames, 0))
        object->ple_PlayFlags &= ~PLE_PLAY_SILENT;
    // Muting comes last, so the source chain and the plug-ins still run for a muted object.
    if (object->ple_Flags & PLE_MUTED)
        std::memset(region, 0, static_cast<size_t>(frames) * 8);
    return 1;
}

// elementIndex counts floats, not frames. Balance is applied before the output chain, which
// therefore hears the balanced signal.
void ApplyObjectEffects(PlayListEntry* object, float* buffer, int32_t frames, int32_t elementIndex)
{
    // Balance only lowers one side: 0.25 scales the left values by 0.75, -0.25 the right ones. The
    // right side starts one float later, so its count is one less to stay inside the block.
    const float d = object->ple_Balance;
    if (d > 0.0f)
        ScaleSamples(buffer + elementIndex, frames * 2, 1.0f - d, 2);
    else if (d < 0.0f)
        ScaleSamples(buffer + elementIndex + 1, frames * 2 - 1, 1.0f + d, 2);
    g_ClipCountScratch = 0;
    // The output chain is entry 1 of ple_AudioFX, so the array needs at least two entries.
    if (GetEffectServices().RunObjectOutputChain && object->ple_AudioFXCount > 1 && object->ple_AudioFX &&
        object->ple_AudioFX[1])
        GetEffectServices().RunObjectOutputChain(object, buffer + elementIndex, frames);
}

bool IsObjectConverterOn(PlayListEntry* object)
{
    return object && object->ple_AudioFX && object->ple_AudioFXCount > 0 &&
           GetEffectServices().ObjectConverterOn(object);
}

// secondFactor may be null when the caller wants the returned factor alone.
float GetObjectStretchFactor(PlayListEntry* object, float* secondFactor)
{
    if (secondFactor)
        *secondFactor = MixHookTimeFactor(object, 1024);
    return MixHookTimeFactor(object, 256);
}

// A positive code halves the factor that many times and a negative one doubles it. 0 and codes
// outside -2 to 3 give 1.0.
double FactorOfSpeedCode(int code)
{
    switch (code) {
    case 1: return 0.5;
    case 2: return 0.25;
    case 3: return 0.125;
    case -1: return 2.0;
    case -2: return 4.0;
    default: return 1.0;
    }
}

void WidenSamples8To16(SampleInfo* sample, const int8_t* source, int16_t* target, int32_t count)
{
    // Without a sample or a bit count, 8 bits are assumed, which gives a shift of 8.
    const int shift = 16 - (sample && sample->si_Bits > 0 ? sample->si_Bits : 8);
    Widen8To16(target, reinterpret_cast<const uint8_t*>(source), count, shift, false);
}

void CopySamples16(SampleInfo* sample, const int16_t* source, int16_t* target, int32_t count)
{
    const int bits = sample && sample->si_Bits > 0 ? sample->si_Bits : 16;
    if (bits >= 16) {
        if (source != target)
            std::memmove(target, source, static_cast<size_t>(count) * 2);
        return;
    }
    // Scales narrower samples to the full 16-bit range: 12 bits multiply by 16, so 2047 becomes
    // 32752 and -2048 becomes -32768. Each value is read before it is written, so source and
    // target may be the same.
    for (int32_t i = 0; i < count; ++i)
        target[i] = static_cast<int16_t>(source[i] * (1 << (16 - bits)));
}

// ---- The fill function of an object's source chain ----

namespace {

bool AddMarker(ObjectSourceStream* s, int64_t position, const char* name, int32_t value)
{
    StreamMarker m{};
    m.position = position;
    // The zeroed struct and the length one short of the array keep the name terminated; longer
    // names are cut.
    std::strncpy(m.name, name, sizeof m.name - 1);
    m.value = value;
    s->markers.push_back(m);
    return true;
}

// Describes the source once per stream, as text markers at position 0 with value -2. Only one
// tempo is named: the first query wins unless it is practically zero. A tempo of 120 from it gives
// "BPM_W_120".
void AddStreamStartMarkers(ObjectSourceStream* s)
{
    PlayListEntry* o = s->object;
    ProjektInfo* source = o->ple_PI;
    char text[64];
    if (source) {
        PakoInfo block;
        PakoInfoFromProject(block, source);
        const double w = GetSampleTempo(&block, 1);
        const double a = GetSampleTempo(&block, 2);
        if (std::fabs(w) >= 1e-6) {
            std::snprintf(text, sizeof text, "%s_%s_%g", "BPM", "W", w);
            AddMarker(s, 0, text, -2);
        } else if (std::fabs(a) >= 1e-6) {
            std::snprintf(text, sizeof text, "%s_%s_%g", "BPM", "A", a);
            AddMarker(s, 0, text, -2);
        }
        std::snprintf(text, sizeof text, "%s_%s_%d", "LEN", "F", source->pi_Size);
        AddMarker(s, 0, text, -2);
    }
    if (o->ple_Flags2 & PLE2_REMIX)
        AddMarker(s, 0, "RMX", -2);
    std::snprintf(text, sizeof text, "%s_%s_%d", "LEN", "O", o->ple_OrigEndSample - o->ple_OrigStartSample);
    AddMarker(s, 0, text, -2);
}

// Passes on the beats of source frames `from` up to `to`, with outputPosition as the place of
// `from` in the block. Empty ranges and objects without a project add nothing.
void SourceBeats(ObjectSourceStream* s, int64_t from, int64_t to, int64_t outputPosition)
{
    if (to > from && s->object->ple_PI)
        GetTempoServices().CopySourceBeatMarkers(s->object->ple_PI, from, to, outputPosition, s->markers);
}

void DataEnd(ObjectSourceStream* s, int64_t position, int32_t remaining)
{
    if (AddMarker(s, position, "Data end", remaining))
        AddMarker(s, position, "Beat", -1);
}

} // namespace

int FillObjectSourceForStretch(ObjectSourceStream* s)
{
    // The frame size covers two channels: 4 bytes for 16-bit, 8 for float. A request of 4096 bytes
    // is 1024 or 512 frames.
    const int frameSize = s->formatCode == 6 ? 4 : (s->formatCode == 7 ? 8 : 0);
    if (!frameSize)
        return -1;
    // At most one device buffer's frames: counted in frames, as the device
    // buffer holds 16-bit frames and the request may be in floats.
    int32_t frames = s->bytes / frameSize;
    if (s->unit && s->unit->pu_BufferFrames > 0 && s->unit->pu_BufferFrames < frames)
        frames = s->unit->pu_BufferFrames;
    // Clearing the block first makes whatever is not copied below play as silence.
    if (frames > 0)
        std::memset(s->target, 0, static_cast<size_t>(frames) * frameSize);
    // Markers belong to one call. The clearing must stay ahead of the setup below, which adds the
    // stream's start markers.
    s->markers.clear();

    PlayListEntry* o = s->object;
    SampleInfo* sample = o->ple_SI;
    const bool stretchedEnds = sample && (sample->si_MediaFlags & MF_MIDI);
    if (!s->initialised) {
        if (o->ple_Flags2 & PLE2_SOURCE_FROM_START) {
            s->readPosition = 0;
            s->stretchFactor = 1.0f;
        } else {
            s->stretchFactor = GetObjectStretchFactor(o, &s->secondFactor);
            // At the object's very start the source start is used as it is, free of rounding.
            // Elsewhere the distance is scaled: factor 0.5, ple_StartSample 1000 and a stream 1000
            // frames into the object give 0.5 × 2000 = 1000.
            if (s->streamPosition[0] == o->ple_StartZeit)
                s->readPosition = o->ple_OrigStartSample;
            else
                s->readPosition = RoundToLong(
                    s->stretchFactor *
                        static_cast<double>(s->streamPosition[0] + o->ple_StartSample - o->ple_StartZeit),
                    0);
        }
        s->firstReadPosition = s->unfoldedPosition = s->readPosition;
        s->initialised = true;
        AddStreamStartMarkers(s);
    }
    // Source length from where the stream began, not from the current position. An object from
    // 1000 to 5000 first read at 2000 gives 3000, and the "Data end" markers carry it as their
    // value.
    const int32_t remaining = s->firstReadPosition <= o->ple_OrigEndSample
                                  ? static_cast<int32_t>(
                                        o->ple_OrigEndSample -
                                        std::max<int64_t>(o->ple_OrigStartSample, s->firstReadPosition))
                                  : 0;
    // D is the source frame where the data ends, exclusive; a stream reading from the start uses
    // the whole project's length instead.
    int64_t D = stretchedEnds ? o->ple_EndSample : o->ple_OrigEndSample;
    if ((o->ple_Flags2 & PLE2_SOURCE_FROM_START) && o->ple_PI)
        D = o->ple_PI->pi_Size;

    bool overrun = false;
    int32_t produce = frames;
    if (s->unfoldedPosition + frames > D) {
        if (frames < 1)
            return 1;
        produce = static_cast<int32_t>(std::max<int64_t>(0, D - s->unfoldedPosition));
        overrun = true;
    }
    const int ch = sample && sample->si_Channels == 1 ? 1 : 2;
    const bool force16 = s->formatCode == 6;
    auto copy = [&](int64_t from, int32_t n, int32_t at) {
        return CopyDataFor(s->project, o, s->track, n * ch, sample, s->target, from * ch, static_cast<int64_t>(at) * ch,
                           force16);
    };
    const bool looped = o->ple_Flags & PLE_LOOP_INIT;
    const int64_t loopStart = stretchedEnds ? o->ple_LoopStart : o->ple_OrigLoopStart;
    const int64_t loopEnd = stretchedEnds ? o->ple_LoopEnd : o->ple_OrigLoopEnd;
    const int64_t loopLength = loopEnd - loopStart;
    bool dataEndMarked = false;
    if (looped && loopLength > 0) {
        // The first read may lie several passes into the loop; the remainder puts it inside.
        if (s->readPosition >= loopEnd)
            s->readPosition = loopStart + (s->readPosition - loopStart) % loopLength;
        int32_t done = 0;
        // With a loop from 1000 to 1400, reading at 1300 and 256 frames to make, 100 frames come
        // first, the loop end is marked at output frame 100, and 156 follow from 1000.
        // unfoldedPosition grows on without wrapping, so it can be held against D.
        while (done < produce) {
            const int64_t stretchEnd = s->readPosition < loopStart ? loopStart : loopEnd;
            const int32_t n = static_cast<int32_t>(std::min<int64_t>(produce - done, stretchEnd - s->readPosition));
            if (!copy(s->readPosition, n, done))
                return 0;
            SourceBeats(s, s->readPosition, s->readPosition + n, done);
            s->readPosition += n;
            s->unfoldedPosition += n;
            done += n;
            if (s->readPosition >= loopEnd) {
                s->readPosition = loopStart;
                AddMarker(s, done, "Loop end", -1);
                AddMarker(s, done, "Beat", -1);
            }
        }
    } else {
        // Past D the count is negative: nothing is copied and the cleared block remains.
        const int64_t n = std::min<int64_t>(D - s->readPosition, produce);
        if (n > 0 && !copy(s->readPosition, static_cast<int32_t>(n), 0))
            return 0;
        if (n >= 0) {
            SourceBeats(s, s->readPosition, s->readPosition + n, 0);
            if (s->readPosition + n >= D) {
                DataEnd(s, D - s->readPosition, remaining);
                dataEndMarked = true;
            }
        }
        s->readPosition += frames;
    }
    // The copies packed mono as one value per frame, so the frames made are spread in place after
    // the last copy.
    if (ch == 1 && produce > 0) {
        if (force16)
            MonoToStereo16(static_cast<int16_t*>(s->target), produce);
        else
            MonoToStereo32(static_cast<float*>(s->target), produce);
    }
    s->streamPosition[0] += produce;
    s->streamPosition[1] += produce;
    s->target = static_cast<uint8_t*>(s->target) + static_cast<size_t>(produce) * frameSize;
    // The end lies inside this block and is marked here, so there is nothing ahead to look at.
    if (overrun) {
        DataEnd(s, produce, remaining);
        return 1;
    }
    // Adds markers for the frames after this block without moving the stream. Their positions
    // still count from the block's start, so they begin at `produce`.
    if (s->lookAhead > 0) {
        const int64_t L = s->lookAhead;
        if (!(looped && loopLength > 0)) {
            if (!dataEndMarked) {
                SourceBeats(s, s->readPosition, std::min(s->readPosition + L, D), produce);
                // With 512 frames made, reading next at 4600, D at 5000 and L at 1000, the end is
                // marked at 512 + 400 = 912.
                if (D >= s->readPosition && D <= s->readPosition + L)
                    DataEnd(s, produce + (D - s->readPosition), remaining);
            }
        } else {
            // Walks the coming loop passes on local copies. With a loop from 1000 to 1400, r at
            // 1300, 600 frames of budget and `at` at 512, loop ends are marked at 612 and 1012.
            int64_t r = s->readPosition;
            int64_t budget = std::min<int64_t>(L, D - s->unfoldedPosition);
            int64_t at = produce;
            while (budget > 0) {
                const int64_t n = std::min<int64_t>(budget, (r < loopStart ? loopStart : loopEnd) - r);
                SourceBeats(s, r, r + n, at);
                r += n;
                at += n;
                budget -= n;
                if (r >= loopEnd) {
                    r = loopStart;
                    AddMarker(s, at, "Loop end", -1);
                    AddMarker(s, at, "Beat", -1);
                }
            }
            if (D - s->unfoldedPosition <= L && D >= s->unfoldedPosition)
                DataEnd(s, produce + (D - s->unfoldedPosition), remaining);
        }
    }
    return 1;
}
