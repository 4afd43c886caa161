/*
 * Fills one device buffer of a play unit at a time. ProduceBuffer moves on to the next buffer
 * index, then either lets the mixer make a VIP project's buffer or steps pu_Position through the
 * play range and copies track samples into 16-bit work buffers, which are shifted and interleaved
 * into the device buffer at the end. UpdateUnitRange has to run before that, because the advance
 * functions take pu_RangeStart, pu_RangeEnd and pu_Position as they stand. pu_WriteOffset is the
 * frame cursor shared by the work buffers, so pieces of one buffer are laid down by successive
 * copy, clear and repeat calls. Backward play fills the buffer in forward order from its end and
 * reverses the finished frames last.
 */
#include "audio/PlayUnitBuffers.h"

#include "audio/DeviceBuffer.h"
#include "audio/MixHooks.h"
#include "audio/MixKernels.h"
#include "audio/MixerChannel.h"
#include "audio/ObjectReader.h"
#include "audio/PlayUnit.h"
#include "audio/SampleBase.h"
#include "audio/SamplePages.h"
#include "audio/SampleProcessing.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "listeners/ViewServices.h"
#include "listeners/MusicServices.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ExportServices.h"
#include "audio/EffectServices.h"
#include "listeners/ModelServices.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

int32_t g_PreviewLength = 0;
int32_t g_AroundCursorMs = 0;
int64_t g_OutputSampleCount = 0;
int64_t g_OutputOffset = 0;
uint32_t g_OutputModeWord = 0;
uint32_t g_PlayModeWords[2] = {};

namespace {

// Walks the list from its head, so the cost grows with the index. A negative index or one past the
// last track gives nullptr.
SampleInfo* TrackAt(ProjektInfo* project, int32_t index)
{
    int32_t i = 0;
    for (auto* t = FirstEntry<SampleInfo>(&project->pi_SampleInfoList); t; t = NextEntry(t), ++i)
        if (i == index)
            return t;
    return nullptr;
}

// The work buffers of the played tracks: index i is track pu_FirstTrack + i.
template <class Visit>
void ForPlayedTracks(PlayUnit* unit, Visit visit)
{
    // OpenPlayUnit makes work buffers for projects other than VIP only; for a VIP unit the visit
    // does nothing.
    if (!unit->pu_WorkBuffers)
        return;
    for (int32_t i = 0; i < unit->pu_EndTrack - unit->pu_FirstTrack; ++i) {
        SampleInfo* track = TrackAt(unit->pu_Project, unit->pu_FirstTrack + i);
        if (track && unit->pu_WorkBuffers[i])
            visit(track, unit->pu_WorkBuffers[i]);
    }
}

// Only a unit that records positions may write the shared device position. OpenPlayUnit allows
// that for the main unit alone, so a second unit does not move the displayed position.
void PublishPosition(PlayUnit* unit, int32_t position)
{
    if (unit->pu_RecordsPositions && SampleBase)
        SampleBase->sb_DevicePosition = position;
}

} // namespace

// All positions are in frames and the end is exclusive. start and end are in-out values: a mode
// that finds nothing to play leaves them as the caller set them.
void ComputeRangeForMode(ProjektInfo* project, int32_t left, int32_t right, uint32_t mode, int32_t* start, int32_t* end)
{
    const int32_t size = project->pi_Size;
    const int32_t lo = std::min(left, right);
    const int32_t hi = std::max(left, right);
    // Bit 0x40 plays the part that leads up to the marked range, seen in play direction. With size
    // 10000 and marks 1000 and 4000, mode 0x40 gives 0 to 1000, and 0x50 gives 4000 to 10000,
    // which is then played from its end.
    if (mode & 0x40) {
        if (mode & 0x10) {
            *start = hi;
            *end = size;
        } else {
            *start = 0;
            *end = lo;
        }
        return;
    }
    const int32_t p = g_PreviewLength;
    // The whole word is compared, not single bits, so the play-once bit 0x8 needs cases of its
    // own: 5 and 13, 4 and 12, 128 and 136. A word not listed falls to the marked range.
    switch (mode) {
    case 1:
    case 5:
    case 13:
        *start = 0;
        *end = size;
        break;
    case 4:
    case 12: {
        const int32_t cursor = (GetViewServices().GetPlayCursorPos ? GetViewServices().GetPlayCursorPos(project) : 0);
        // Milliseconds become frames, in 64 bits because the product can pass 32 bits. 500 ms at
        // 44100 gives 22050; with the cursor at 10000 the range is then 0 to 32050, cut at the
        // project size.
        const int32_t c = static_cast<int32_t>(static_cast<int64_t>(g_AroundCursorMs) * project->pi_Periods / 1000);
        *start = std::max(0, cursor - c);
        *end = static_cast<int32_t>(std::min<int64_t>(size, static_cast<int64_t>(cursor) + c));
        break;
    }
    case 128:
    case 136:
        // Without a current object start and end keep their incoming values, which for
        // UpdateUnitRange are the unit's previous range.
        if (PlayListEntry* o = GetModelServices().FindCurrentObject(project)) {
            *start = o->ple_StartZeit;
            *end = o->ple_EndZeit;
        }
        break;
    // The preview length is added in 64 bits and cut at the project size, so a mark near the end
    // gives a shorter preview.
    case 512:
        *start = left;
        *end = static_cast<int32_t>(std::min<int64_t>(size, static_cast<int64_t>(left) + p));
        break;
    case 1024:
        *start = hi;
        *end = static_cast<int32_t>(std::min<int64_t>(size, static_cast<int64_t>(right) + p));
        break;
    // The preview runs up to the left mark. With that mark at 1000 and a preview length of 3000
    // the start is held at 0, so only 1000 frames play.
    case 2048:
    case 8192:
        *start = std::max(0, left - p);
        *end = lo;
        break;
    case 4096:
        *start = std::max(0, right - p);
        *end = right;
        break;
    default:
        *start = lo;
        *end = hi;
        break;
    }
}

// UpdateUnitRange reports an empty range as nothing to play, so a bare cursor position has to be
// widened first. For a mark from 0 to pi_Size the result is empty only if the project is.
void WidenEmptyRange(const ProjektInfo* project, bool backwards, int32_t* start, int32_t* end)
{
    if (*start != *end)
        return;
    const int32_t mark = *start;
    if (backwards) {
        *start = 0;
        *end = mark == 0 ? project->pi_Size : mark;
    } else {
        *start = mark == project->pi_Size ? 0 : mark;
        *end = project->pi_Size;
    }
}

// Runs before each buffer, so changed marks or modes take effect at the next one. Returns false
// when there is nothing to play, on which SendOneBuffer stops playback.
bool UpdateUnitRange(PlayUnit* unit)
{
    ProjektInfo* project = unit->pu_Project;
    if (!project) {
        // Both relocation requests are dropped here too, or they would stay pending for the next
        // project.
        g_RelocationRequest = false;
        unit->pu_Flags &= ~0x200u;
        return false;
    }
    uint32_t mode = static_cast<uint32_t>(project->pi_PlayMode);
    const bool backwards = mode & 0x10;
    // The direction is kept in `backwards`; the bit itself must go, because 0x11 would miss case 1
    // of the mode switch. Together with 0x40 it stays, since there it picks the side of the marked
    // range.
    if (!(mode & 0x40))
        mode &= ~0x10u;
    // Preset with the old range, because ComputeRangeForMode may leave both values alone.
    int32_t start = unit->pu_RangeStart, end = unit->pu_RangeEnd;
    ComputeRangeForMode(project, project->RangeInfo.ri_Left, project->RangeInfo.ri_Right, mode, &start, &end);
    WidenEmptyRange(project, backwards, &start, &end);
    unit->pu_RangeStart = start;
    unit->pu_RangeEnd = end;
    // A position outside the range, or a relocation request, restarts at the edge where play
    // begins. A backward unit standing exactly on `end` also lands here and is set to the same
    // `end` again.
    if (unit->pu_Position < start || unit->pu_Position >= end || g_RelocationRequest || (unit->pu_Flags & 0x200)) {
        g_RelocationRequest = false;
        unit->pu_Flags &= ~0x200u;
        GetMusicServices().MidiLocate(unit->pu_Position);
        unit->pu_Position = backwards ? end : start;
        PublishPosition(unit, unit->pu_Position);
        if (const auto& stop = GetEffectServices().StopProjectChains)
            stop(project);
        unit->pu_LoopStartCopy = unit->pu_Position;
        unit->pu_LoopCounter = 0;
    }
    return end - start > 0;
}

// values, source and bufferOffset count single samples, not frames, so callers multiply by the
// channel count first. The target is always 16-bit. Returns 1 on success, also for nothing to
// copy, and 0 when memory or a read fails.
int CopySampleData(PlayUnit*, int32_t values, SampleInfo* sample, int16_t* buffer, int64_t source, int64_t bufferOffset)
{
    if (values <= 0)
        return 1;
    int16_t* target = buffer + bufferOffset;
    const int bytes = sample->si_BytesPerSample > 0 ? sample->si_BytesPerSample : 2;
    // A paged sample is read through ReadPosition; other samples are walked block by block further
    // down.
    if (IsPagedSample(sample)) {
        // 16-bit data needs no conversion and is read straight into the work buffer. ReadPosition
        // takes bytes, hence the factor 2.
        if (bytes == 2)
            return ReadPosition(sample, target, values * 2, source * 2, true) ? 1 : 0;
        // FreeMem has to be given this same size again, which is why it is kept in a variable.
        const LONG size = values * bytes + 2048;
        auto* temporary = static_cast<int8_t*>(AllocMem(size, kPlayTemporaryCategory));
        if (!temporary)
            return 0;
        const int ok = ReadPosition(sample, temporary, values * bytes, source * bytes, true);
        if (ok) {
            // A byte of 0 becomes -128, 128 becomes 0 and 255 becomes 127. Block data on the lower
            // path is passed on without this step.
            if (bytes == 1) {
                // File data is unsigned: move it to the signed form first.
                for (int32_t i = 0; i < values; ++i)
                    temporary[i] = static_cast<int8_t>(static_cast<uint8_t>(temporary[i]) - 128);
                WidenSamples8To16(sample, temporary, target, values);
            } else {
                ConvertFloatToShortDithered(target, reinterpret_cast<const float*>(temporary), values);
            }
        }
        // A failed read comes through here as well, so the temporary buffer is released on both
        // outcomes.
        FreeMem(temporary, size, kPlayTemporaryCategory);
        return ok ? 1 : 0;
    }
    // Sample data may be split over several blocks. Each run continues where the last one ended
    // because the callback moves `target` on by n.
    return ForEachBlockRun(sample, source, values,
                           [&](const uint8_t* from, int32_t n) {
                               if (bytes == 1)
                                   WidenSamples8To16(sample, reinterpret_cast<const int8_t*>(from), target, n);
                               else if (bytes == 2)
                                   CopySamples16(sample, reinterpret_cast<const int16_t*>(from), target, n);
                               else
                                   ConvertFloatToShortDithered(target, reinterpret_cast<const float*>(from), n);
                               target += n;
                           })
               ? 1
               : 0;
}

// Copies from pu_Position to pu_WriteOffset in each played track. It moves the write offset but
// not pu_Position, which callers set before or after the call as their direction needs.
int CopyTrackData(PlayUnit* unit, int32_t frames)
{
    if (unit->pu_Project->pi_Kind == PROJEKT_KIND_WAVE) {
        bool ok = true;
        ForPlayedTracks(unit, [&](SampleInfo* track, int16_t* work) {
            // Frames turn into sample values per track: position 1000 in a stereo track is value
            // 2000. After one failure the remaining tracks are skipped and the write offset stays
            // where it was.
            const int ch = ChannelsOf(track);
            ok = ok && CopySampleData(unit, frames * ch, track, work, static_cast<int64_t>(unit->pu_Position) * ch,
                                      static_cast<int64_t>(unit->pu_WriteOffset) * ch);
        });
        if (!ok)
            return 0;
    }
    // Moved once, after all tracks, since each of them has to start at the same offset.
    unit->pu_WriteOffset += frames;
    return 1;
}

// Writes silence at the write offset. The work buffers are reused, so without it the previous
// buffer's samples would sound after the end.
void ClearTrackTails(PlayUnit* unit, int32_t frames)
{
    ForPlayedTracks(unit, [&](SampleInfo* track, int16_t* work) {
        const int ch = ChannelsOf(track);
        std::memset(work + static_cast<int64_t>(unit->pu_WriteOffset) * ch, 0,
                    static_cast<size_t>(frames) * ch * sizeof(int16_t));
    });
    unit->pu_WriteOffset += frames;
}

// Copies upwards one value at a time on purpose: where the areas overlap it reads what it has just
// written and so repeats the loop. With ABC at from 0, to 3 and count 5 the buffer becomes
// ABCABCAB. A memmove would break this.
void RepeatForward(PlayUnit* unit, int32_t count, int32_t from, int32_t to)
{
    ForPlayedTracks(unit, [&](SampleInfo* track, int16_t* work) {
        const int ch = ChannelsOf(track);
        for (int64_t i = 0; i < static_cast<int64_t>(count) * ch; ++i)
            work[static_cast<int64_t>(to) * ch + i] = work[static_cast<int64_t>(from) * ch + i];
    });
}

// The mirror image of RepeatForward: `from` and `to` are exclusive ends and the copy runs
// downwards. With ABC in frames 5 to 7, from 8, to 5 and count 5, the buffer becomes BCABCABC.
void RepeatBackward(PlayUnit* unit, int32_t count, int32_t from, int32_t to)
{
    ForPlayedTracks(unit, [&](SampleInfo* track, int16_t* work) {
        const int ch = ChannelsOf(track);
        for (int64_t i = 1; i <= static_cast<int64_t>(count) * ch; ++i)
            work[static_cast<int64_t>(to) * ch - i] = work[static_cast<int64_t>(from) * ch - i];
    });
}

// Notes which project position belongs to which output sample, so that a device position can be
// turned back into a project position. Fewer than 5 frames are not recorded.
void RecordPlayPositions(PlayUnit* unit, int32_t position, int32_t n)
{
    if (!unit || !unit->pu_RecordsPositions || !unit->pu_Project || n < 5)
        return;
    if (unit->pu_Project->pi_Kind != PROJEKT_KIND_VIP &&
        !GetAudioEngineServices().PositionHistoryWanted(unit->pu_Project))
        return;
    const double x = MixHookMasterTempoFactor(unit->pu_Project);
    // A buffer is spread over 160 entries. For n = 4096 each step covers 25 project frames; at
    // tempo factor 2 that is 12 output samples.
    const int steps = n >= 100 ? 160 : 1;
    const int32_t step = n >= 100 ? n / 160 : n;
    const int64_t d = x != 0.0 ? static_cast<int64_t>(step / x) : 0;
    const int64_t start = g_OutputSampleCount;
    int64_t p = position;
    for (int i = 0; i < steps; ++i) {
        if (x > 0) {
            g_OutputSampleCount += d;
            p += step;
        } else {
            // With a negative factor d is negative too, so subtracting it still raises the output
            // count while the project position falls.
            g_OutputSampleCount -= d;
            p -= step;
        }
        AddPlayPositionEntry(static_cast<int32_t>(p));
    }
    // Sets the exact total, because the steps are rounded down: 160 steps of 25 make 4000, not
    // 4096, and the loss would add up from buffer to buffer.
    if (x > 0)
        g_OutputSampleCount = start + static_cast<int64_t>(n / x);
    else if (x < 0)
        g_OutputSampleCount = start - static_cast<int64_t>(n / x);
}

void AddPlayPositionEntry(int32_t position)
{
    // During an export no entry is added, although the output count of the caller runs on.
    if (MixHookExportRunning())
        return;
    if (const auto& add = GetAudioEngineServices().AddPlayPositionEntry)
        add(g_OutputOffset + g_OutputSampleCount, position);
}

// Fills pu_FramesToDo frames and wraps at the range end as often as needed. With range 0 to 10000,
// position 9000 and 4096 frames, it copies 1000 frames, then 3096 from the start, and leaves the
// position at 3096.
int AdvanceForward(PlayUnit* unit)
{
    const int32_t n = unit->pu_FramesToDo;
    const int32_t e = unit->pu_RangeEnd;
    const int32_t s = unit->pu_RangeStart;
    const int32_t pos = unit->pu_Position;
    // Strictly greater: if exactly n frames are left, the lower path runs with rest = 0 and
    // handles the range end right away.
    if (e - pos > n) {
        if (!CopyTrackData(unit, n))
            return 0;
        unit->pu_Position = pos + n;
        RecordPlayPositions(unit, pos, n);
        return 1;
    }
    const int32_t a = e - pos;
    if (!CopyTrackData(unit, a))
        return 0;
    RecordPlayPositions(unit, pos, a);
    const int32_t rest = n - a;
    ProjektInfo* project = unit->pu_Project;
    if (project->pi_PlayMode & 0x40) {
        // Bit 0x40 holds for one pass only; once cleared, the remaining mode bits decide the
        // range.
        project->pi_PlayMode &= ~0x40;
        if (!UpdateUnitRange(unit))
            return 0;
    }
    // Play once: the rest of this buffer becomes silence, because the device gets the buffer at
    // its full length.
    if (project->pi_PlayMode & 0x8) {
        if (const auto& stop = GetAudioEngineServices().RequestPlayStop)
            stop();
        ClearTrackTails(unit, rest);
        return 1;
    }
    GetMusicServices().MidiLocate(e);
    PublishPosition(unit, s);
    // Has to be set before the next CopyTrackData, which reads from pu_Position.
    unit->pu_Position = s;
    unit->pu_LoopStartCopy = s;
    unit->pu_LoopCounter = 0;
    const int32_t L = e - s;
    // Whole loops that fit into the rest. An empty range counts as none, which also avoids a
    // division by zero.
    const int32_t k = L > 0 ? rest / L : 0;
    if (k == 0) {
        if (!CopyTrackData(unit, rest))
            return 0;
        RecordPlayPositions(unit, s, rest);
        unit->pu_Position += rest;
    } else {
        // A loop shorter than the rest is read once and then repeated in memory. With L = 1000 and
        // rest = 3500, k is 3: 1000 frames are copied, 2500 repeated, and the position ends 500
        // frames into the loop.
        const int32_t before = unit->pu_WriteOffset;
        if (!CopyTrackData(unit, L))
            return 0;
        RepeatForward(unit, rest - L, before, unit->pu_WriteOffset);
        unit->pu_WriteOffset += rest - L;
        RecordPlayPositions(unit, s, rest);
        unit->pu_Position = s + (rest - k * L);
    }
    return 1;
}

// Work buffers hold the frames in forward order and ProduceBuffer reverses the result, so what is
// heard first must lie at the buffer's end. This relies on pu_FramesToDo being equal to
// pu_BufferFrames, as ProduceBuffer sets it.
int AdvanceBackward(PlayUnit* unit)
{
    const int32_t n = unit->pu_FramesToDo;
    const int32_t e = unit->pu_RangeEnd;
    const int32_t s = unit->pu_RangeStart;
    const int32_t pos = unit->pu_Position;
    ProjektInfo* project = unit->pu_Project;
    // If exactly n frames are left they still fit here; the wrap then comes with the next buffer,
    // where a is 0.
    if (pos - s >= n) {
        RecordPlayPositions(unit, pos, n);
        // Moved before the copy, because the frames wanted are the n frames below the old
        // position.
        unit->pu_Position = pos - n;
        return CopyTrackData(unit, n);
    }
    const int32_t a = pos - s;
    unit->pu_Position = s;
    unit->pu_LoopStartCopy = s;
    unit->pu_LoopCounter = 0;
    RecordPlayPositions(unit, pos, a);
    // The last frames before the range start go to the buffer's end. With range 0 to 10000,
    // position 1000 and 4096 frames, they fill 3096 to 4095, and the 3096 frames from 6904 on then
    // fill the front.
    unit->pu_WriteOffset = unit->pu_BufferFrames - a;
    if (!CopyTrackData(unit, a))
        return 0;
    const int32_t rest = n - a;
    if (project->pi_PlayMode & 0x8) {
        if (const auto& stop = GetAudioEngineServices().RequestPlayStop)
            stop();
        // The silence goes to the front, which is heard last once the buffer is reversed.
        unit->pu_WriteOffset = 0;
        ClearTrackTails(unit, rest);
    } else {
        unit->pu_Position = e;
        const int32_t L = e - s;
        const int32_t k = L > 0 ? rest / L : 0;
        if (k == 0) {
            unit->pu_WriteOffset = 0;
            RecordPlayPositions(unit, e, rest);
            unit->pu_Position = e - rest;
            if (!CopyTrackData(unit, rest))
                return 0;
        } else {
            // One loop goes directly below the first piece and is repeated downwards from there.
            // With 4096 frames, a = 500 and L = 1000, loopAt is 2596, the other 2596 frames are
            // repeats, and the position ends at e - 596.
            const int32_t loopAt = unit->pu_BufferFrames - L - a;
            unit->pu_WriteOffset = loopAt;
            unit->pu_Position = s;
            if (!CopyTrackData(unit, L))
                return 0;
            unit->pu_Position = e - (rest - k * L);
            RepeatBackward(unit, rest - L, unit->pu_BufferFrames - a, loopAt);
        }
    }
    if (project->pi_PlayMode & 0x40) {
        project->pi_PlayMode &= ~0x40;
        if (!UpdateUnitRange(unit))
            return 0;
    }
    return 1;
}

// Swaps frames from both ends inwards, keeping the bytes within a frame in order, so left and
// right stay in place. A middle frame and bytes beyond the last whole frame stay as they are.
// frameBytes may be at most 16, the size of tmp.
void ReverseFrames(void* buffer, int32_t bytes, int frameBytes)
{
    auto* p = static_cast<uint8_t*>(buffer);
    const int32_t frames = bytes / frameBytes;
    uint8_t tmp[16];
    for (int32_t i = 0, j = frames - 1; i < j; ++i, --j) {
        std::memcpy(tmp, p + static_cast<int64_t>(i) * frameBytes, frameBytes);
        std::memcpy(p + static_cast<int64_t>(i) * frameBytes, p + static_cast<int64_t>(j) * frameBytes, frameBytes);
        std::memcpy(p + static_cast<int64_t>(j) * frameBytes, tmp, frameBytes);
    }
}

// `values` counts 16-bit units of the buffer (bytes / 2).
void ReverseFrames16Mono(void* buffer, int32_t values) { ReverseFrames(buffer, values * 2, 2); }
void ReverseFrames16Stereo(void* buffer, int32_t values) { ReverseFrames(buffer, values * 2, 4); }
// A frame is two 3-byte samples, that is three 16-bit units: 6 values are 12 bytes or two frames.
void ReverseFrames24Stereo(void* buffer, int32_t values) { ReverseFrames(buffer, values * 2, 6); }

// Each step of `shift` halves the level: with shift 1 a value of 20000 becomes 10000.
void ShiftIntoDeviceBuffer(PlayUnit* unit, ProjektInfo*, int shift)
{
    if (!unit->pu_Buffers || !unit->pu_WorkBuffers)
        return;
    auto* out = static_cast<int16_t*>(unit->pu_Buffers[unit->pu_CurrentBuffer]);
    const int32_t frames = unit->pu_BufferFrames;
    const int32_t played = unit->pu_EndTrack - unit->pu_FirstTrack;
    SampleInfo* first = TrackAt(unit->pu_Project, unit->pu_FirstTrack);
    // One track with the unit's channels is the mix itself; two mono tracks
    // are the left and right channel.
    if (played >= 2 && ChannelsOf(first) == 1 && unit->pu_Channels == 2) {
        // Interleaves the first two tracks; further ones are not heard.
        for (int32_t i = 0; i < frames; ++i) {
            out[2 * i] = static_cast<int16_t>(unit->pu_WorkBuffers[0][i] >> shift);
            out[2 * i + 1] = static_cast<int16_t>(unit->pu_WorkBuffers[1][i] >> shift);
        }
        return;
    }
    const int16_t* mix = unit->pu_WorkBuffers[0];
    const int32_t values = unit->pu_BufferBytes / 2;
    const int ch = ChannelsOf(first);
    for (int32_t i = 0; i < values; ++i) {
        // Splits the running index into frame and channel. With two channels, i = 5 is channel 1
        // of frame 2. A mono track ignores the channel, so both sides get the same value.
        const int32_t frame = i / unit->pu_Channels;
        const int32_t c = ch == 1 ? 0 : i % unit->pu_Channels;
        out[i] = static_cast<int16_t>(mix[frame * ch + c] >> shift);
    }
}

// Returns 1 when the buffer is filled; SendOneBuffer takes anything else as a reason to stop. The
// position and range of the unit must be up to date.
int ProduceBuffer(PlayUnit* unit, bool finish, int slot)
{
    ProjektInfo* project = unit ? unit->pu_Project : nullptr;
    if (!project)
        return 0;
    unit->pu_FramesToDo = unit->pu_BufferFrames;
    unit->pu_WriteOffset = 0;
    // Preloading starts the index at 100, so the first buffer made is 0.
    if (unit->pu_BufferCount > 0 && ++unit->pu_CurrentBuffer >= unit->pu_BufferCount)
        unit->pu_CurrentBuffer = 0;
    // The meters of this slot start at zero, so that no peak from the slot's previous use remains.
    if (slot >= 0 && slot < MIX_UNIT_SLOTS && project->pi_Kind == PROJEKT_KIND_VIP) {
        for (int32_t i = unit->pu_FirstTrack; i < unit->pu_EndTrack; ++i)
            if (SampleInfo* t = TrackAt(project, i)) {
                TrackMixState* ts = GetTrackMixState(t);
                ts->meterLeft[slot] = ts->meterRight[slot] = 0;
            }
    }
    ClearEffectBuses(project, unit->pu_BufferFrames);
    // The mixer writes the device buffer itself, so neither `finish` nor the shift and reversal
    // below concern a VIP project.
    if (project->pi_Kind == PROJEKT_KIND_VIP)
        return PrepareNextDeviceBuffer(unit, slot);
    const bool backwards = project->pi_PlayMode & 0x10;
    if (!(backwards ? AdvanceBackward(unit) : AdvanceForward(unit)))
        return 0;
    // Without `finish` the samples stay in the work buffers and the device buffer is left
    // untouched.
    if (!finish)
        return 1;
    int shift = 0;
    if (project->pi_Kind == PROJEKT_KIND_WAVE) {
        // A wave project takes its shift from the first project of the arrangement list, or uses
        // none if that list is empty.
        auto* arrangement = SampleBase ? FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList) : nullptr;
        shift = arrangement ? arrangement->pi_ShiftBits : 0;
    } else {
        shift = project->pi_ShiftBits;
    }
    ShiftIntoDeviceBuffer(unit, project, shift);
    // Runs before the reversal, so the preview gets its frames in forward order in both play
    // directions.
    if (project->pi_Kind == PROJEKT_KIND_WAVE && unit->pu_Buffers && unit->pu_Channels > 0)
        GetEditingServices().PreviewOfflineBuffer(project,
                                                  static_cast<int16_t*>(unit->pu_Buffers[unit->pu_CurrentBuffer]),
                                                  unit->pu_BufferBytes / 2 / unit->pu_Channels, unit->pu_Channels);
    if (backwards && unit->pu_Buffers) {
        void* device = unit->pu_Buffers[unit->pu_CurrentBuffer];
        if (unit->pu_Channels == 1)
            ReverseFrames16Mono(device, unit->pu_BufferBytes / 2);
        else
            ReverseFrames16Stereo(device, unit->pu_BufferBytes / 2);
    }
    return 1;
}

void WriteChangedPagesForPlayback(ProjektInfo* project)
{
    if (!project)
        return;
    if (project->pi_Kind == PROJEKT_KIND_WAVE) {
        WriteAllPagesForProject(project);
        return;
    }
    // Several objects can use the same sample; the set makes sure its pages are written once per
    // sample and project.
    std::set<std::pair<SampleInfo*, ProjektInfo*>> written;
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t))
            if (IsPagedSample(o->ple_SI) && written.insert({o->ple_SI, o->ple_PI}).second)
                WriteAllPagesForSI(o->ple_PI, o->ple_SI);
}

// The unit is prepared with temporary buffer lengths, which are put back at the end. The marked
// range and the play-once bit stay changed after the call.
int PrepareUnitForExport(ProjektInfo* project, int32_t start, int32_t end, PlayUnit* unit, int mode)
{
    if (!project || !unit || !SampleBase)
        return 0;
    const int32_t saved[2] = {SampleBase->sb_StudioBuffer, SampleBase->sb_WaveBuffer};
    GetAudioEngineServices().CloseAllPlayUnits();
    project->RangeInfo.ri_Left = start;
    project->RangeInfo.ri_Right = end;
    GetAudioEngineServices().SetPlayingProject(project);
    project->pi_PlayMode |= 0x8;
    WriteChangedPagesForPlayback(project);
    int result = 0;
    double frameRate = 0.0;
    if (GetExportServices().GetExportFrameRate(project, &frameRate)) {
        if (frameRate == 0.0)
            frameRate = 25.0;
        // Two video frames in samples: at 44100 and 25 frames a second this is 3528. A rate of 0
        // has been replaced by 25 before, so the division holds.
        const int32_t length = static_cast<int32_t>(2.0 * project->pi_Periods / frameRate);
        // ChoosePlayBufferFrames reads one or the other depending on the project kind, so both are
        // set.
        SampleBase->sb_StudioBuffer = SampleBase->sb_WaveBuffer = length;
        if (GetAudioEngineServices().PrepareUnitForProject(unit, project, mode)) {
            GetEffectServices().StartUnitEffects(unit);
            result = 1;
        }
    }
    SampleBase->sb_StudioBuffer = saved[0];
    SampleBase->sb_WaveBuffer = saved[1];
    return result;
}

// Bit 0x8 means play once. It is read when the range edge is reached, so a change during playback
// still decides what happens there; the playing unit's own copy of the bit is kept in step.
void TogglePlayLoop(ProjektInfo* project, PlayUnit* playingUnit)
{
    if (!project)
        return;
    project->pi_PlayMode ^= 0x8;
    if (playingUnit && playingUnit->pu_Project == project)
        playingUnit->pu_PlayFlags = (playingUnit->pu_PlayFlags & ~0x8u) | (project->pi_PlayMode & 0x8);
}

int PrepareOutputFormat16()
{
    (void)MixHookExportRunning();
    return 16;
}

void SetEnginePlayModeBits(uint32_t bits, bool on, int value)
{
    const int first = value == 2 ? 0 : value == 1 ? 1 : 2;
    for (int i = first; i < 2; ++i)
        g_PlayModeWords[i] = on ? g_PlayModeWords[i] | bits : g_PlayModeWords[i] & ~bits;
}

// Swaps bit 0x2000 for 0x4000 and leaves the others, such as 0x20000, which SendOneBuffer tests.
void SetOutputModeFlag() { g_OutputModeWord = (g_OutputModeWord & ~0x2000u) | 0x4000u; }
