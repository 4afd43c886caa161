/*
 * Produces the next block of stereo float audio for a play unit and, where the unit has a device
 * buffer, converts it to the device's sample format. PrepareNextDeviceBuffer copies the unit's
 * state into a PlayState, FillDeviceBuffer picks the forward or backward fill by the sign of the
 * speed, and the fill mixes through PrepareDeviceBuffer, splitting the block where the range ends.
 * A fill returns 0 on failure, 1 when the block wrapped or stopped at a range end, and otherwise
 * 2. Position, mode bits and end state are carried from block to block in the unit.
 */
#include "audio/DeviceBuffer.h"

#include "audio/MixHooks.h"
#include "audio/MixKernels.h"
#include "audio/Mixer.h"
#include "audio/MixerChannel.h"
#include "audio/PlayUnit.h"
#include "audio/PlayUnitBuffers.h"
#include "core/ProgramOptions.h"
#include "core/SampleFormat.h"
#include "listeners/MusicServices.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "audio/EffectServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Any of these mode bits stops forward play at the range end. The mask holds 0x400 but not 0x2000,
// so when FillVipForward swaps 0x2000 for 0x400 the range plays once more and then stops.
constexpr uint32_t kStopAtEndMask = 0x1de08;

void Record(PlayUnit* unit, int32_t position, int32_t frames) { RecordPlayPositions(unit, position, frames); }

void StopProjectChains(ProjektInfo* project)
{
    if (const auto& stop = GetEffectServices().StopProjectChains)
        stop(project);
}

} // namespace

// A frame is two floats, so the offset counts double in floats and the length is 8 bytes per
// frame.
void ClearMixBlock(float* buffer, int32_t frames, int32_t frameOffset)
{
    if (frames > 0)
        std::memset(buffer + 2 * static_cast<int64_t>(frameOffset), 0, static_cast<size_t>(frames) * 8);
}

// With fromFrame 0, toFrame 2 and 4 frames, frames 2 and 3 copy 0 and 1, then 4 and 5 copy the
// freshly written 2 and 3. The copy must therefore run upwards.
void RepeatLoopForward(PlayState*, float* buffer, int32_t frames, int32_t fromFrame, int32_t toFrame)
{
    // Element by element: source and target overlap, so the loop repeats.
    const int64_t from = 2 * static_cast<int64_t>(fromFrame);
    const int64_t to = 2 * static_cast<int64_t>(toFrame);
    for (int64_t i = 0; i < 2 * static_cast<int64_t>(frames); ++i)
        buffer[to + i] = buffer[from + i];
}

void ReverseDeviceFrames(int typeCode, void* buffer, int32_t count, int channels)
{
    const int valueBytes = typeCode == 16 ? 4 : (typeCode == 4 ? 3 : 2);
    // Whole frames are swapped, not single values, so left and right keep their places. Any
    // channel count but 1 is taken as stereo: type 16 then gives 8-byte frames.
    const int frameBytes = valueBytes * (channels == 1 ? 1 : 2);
    ReverseFrames(buffer, count * frameBytes, frameBytes);
}

void ConvertMixToDevice(PlayState* playState, void* deviceBuffer, const float* mixBuffer, int32_t frames)
{
    // The two converters count differently: the 24-bit one gets the size of the float mix in
    // bytes, the other the number of samples. For 256 frames that is 2048 against 512.
    if (playState->format == 4)
        ConvertFloatTo24(static_cast<BYTE*>(deviceBuffer), mixBuffer, frames * 2 * 4);
    else
        ConvertFloatToShortDithered(static_cast<int16_t*>(deviceBuffer), mixBuffer, frames * 2);
}

bool IsOutputRecordingOn(ProjektInfo* project) { return project && (project->pi_Flags & PI_FLAG_OUTPUT_RECORDING); }

bool IsObjectOutputOff(PlayListEntry* object)
{
    return object && ((object->ple_Flags & PLE_MUTED) || (object->ple_PlayFlags & PLE_PLAY_MIDI_OFF));
}

// Only raises the relocation request. The next UpdateVipLoopRange consumes it by moving the
// position back to the start of the range, or to its end when playing backwards.
void RequestStopIfPlaying(ProjektInfo* project)
{
    if (project && project == MixHookPlayingProject())
        g_RelocationRequest = true;
}

void ResetTrackMeters(PlayState* playState, ProjektInfo* project, int unitIndex)
{
    if (unitIndex < 0 || unitIndex >= MIX_UNIT_SLOTS || !project)
        return;
    ProjectMixState* ms = GetProjectMixState(project);
    const auto& showsInput = GetAudioEngineServices().TrackShowsInput;
    for (SampleInfo* t : TracksOf(project)) {
        // Unless the routing is 1, a track belongs to the unit that plays its output device, and
        // other units must leave its meters alone.
        if (ms->outputRouting != 1 && t->si_OutputDevice != playState->deviceId)
            continue;
        // These tracks currently show their input level, which a playback reset would wipe out.
        if (showsInput && (t->si_Flags & (SI_TRACK_ARMED | SI_TRACK_SHOWS_INPUT)) && showsInput(t))
            continue;
        TrackMixState* ts = GetTrackMixState(t);
        ts->meterLeft[unitIndex] = ts->meterRight[unitIndex] = 0;
    }
}

// Recomputes the range for the current mode bits and brings the position into it. The result is
// false without a project or for an empty range; the fills heed it only when they call again after
// changing the mode bits.
bool UpdateVipLoopRange(PlayUnit* unit, PlayState* playState)
{
    ProjektInfo* project = playState->project;
    if (!project) {
        g_RelocationRequest = false;
        unit->pu_Flags &= ~0x200u;
        return false;
    }
    const bool backwards = playState->speed < 0.0;
    if (backwards)
        project->pi_PlayMode |= 0x10;
    else if (playState->speed > 0.0)
        project->pi_PlayMode &= ~0x10;
    uint32_t mode = unit->pu_PlayFlags;
    // Bit 0x10 counts only while 0x40 is set. The fills clear 0x40 at the first range end, so
    // later passes get the range computed without 0x10.
    if (!(mode & 0x40))
        mode &= ~0x10u;
    int32_t start = 0, end = 0;
    ComputeRangeForMode(project, playState->rangeLeft, playState->rangeRight, mode, &start, &end);
    WidenEmptyRange(project, backwards, &start, &end);
    if (g_PlayWholeProject) {
        start = 0;
        end = project->pi_Size;
    }
    playState->loopStart = start;
    playState->loopEnd = end;
    if (playState->position >= end || playState->position < start)
        playState->position = backwards ? end : start;
    // A relocation can come from the global request or from the unit's own flag. Both are cleared
    // together, so one block serves them and the next plays on normally.
    if (g_RelocationRequest || (unit->pu_Flags & 0x200)) {
        g_RelocationRequest = false;
        unit->pu_Flags &= ~0x200u;
        playState->position = backwards ? end : start;
        StopProjectChains(project);
    }
    return end > start;
}

int MasterStretchSourceFill(PlayUnit* unit, PlayState* playState, void* target, int32_t bytes, int formatCode,
                            int64_t* sourcePosition, bool forward, int unitIndex)
{
    const int frameSize = formatCode == 6 ? 4 : (formatCode == 7 ? 8 : 0);
    if (!frameSize)
        return -1;
    std::memset(target, 0, static_cast<size_t>(std::max(bytes, 0)));
    int32_t frames = bytes / frameSize;
    // The mixer works in the unit's own track and object buffers, so a chunk is at most
    // pu_BufferFrames long. The lower bound of 1 keeps the loop advancing when that field is 0.
    const int32_t chunk = std::max(1, unit->pu_BufferFrames);
    auto* out = static_cast<float*>(target);
    while (frames > 0) {
        const int32_t n = std::min(frames, chunk);
        // Calls the mixer directly: PrepareDeviceBuffer would lead back into the master source
        // chain that is asking for this data.
        if (!MixAllTracks(unit, playState, out, unit->pu_TrackBuffers[0], unit->pu_ObjectBuffers[0],
                          static_cast<int32_t>(*sourcePosition), n, 0, unitIndex))
            return 0;
        if (!forward)
            ReverseDeviceFrames(16, out, n, 2);
        *sourcePosition += n;
        out += 2 * n;
        frames -= n;
    }
    return 1;
}

int PrepareDeviceBuffer(PlayUnit* unit, PlayState* playState, float* mixBuffer, float* trackBuffer, float* objectBuffer,
                        int32_t position, int32_t frames, int32_t frameOffset, int unitIndex)
{
    if (const auto& master = GetEffectServices().RunMasterSourceChain) {
        bool ok = false;
        // The chain's return value says whether it took the block over, and ok whether that
        // worked. When it declines, the plain mixer runs as if no chain were there.
        if (master(unit, playState, mixBuffer, position, frames, frameOffset, unitIndex, &ok))
            return ok ? 1 : 0;
    }
    return MixAllTracks(unit, playState, mixBuffer, trackBuffer, objectBuffer, position, frames, frameOffset,
                        unitIndex);
}

int FillVipForward(PlayUnit* unit, PlayState* ps, void*, float* mix, float* track, float* object, int32_t,
                   int32_t frames, int unitIndex)
{
    const double x = MixHookMasterTempoFactor(ps->project);
    ResetTrackMeters(ps, ps->project, unitIndex);
    ClearMixBlock(mix, frames, 0);
    UpdateVipLoopRange(unit, ps);
    int result = 2;
    // With any other end state the block stays as cleared above, but the master stage still runs
    // over the silence.
    if (unit->pu_EndState == 0) {
        int32_t done = 0;
        int32_t span = ps->loopEnd - ps->position;
        bool finished = false;
        // Entered only when the range ends inside this block: the part up to the end is mixed
        // first, then the mode bits decide how the rest is filled.
        while (span < frames - done) {
            if (span > 0) {
                Record(unit, ps->position, span);
                if (!PrepareDeviceBuffer(unit, ps, mix, track, object, ps->position, span, done, unitIndex))
                    return 0;
                done += span;
            }
            const int32_t rest = frames - done;
            // The first pass is over. The range is recomputed before the wrap below, which must
            // already use the new loopStart and loopEnd.
            if (unit->pu_PlayFlags & 0x40) {
                unit->pu_PlayFlags &= ~0x40u;
                if (!UpdateVipLoopRange(unit, ps))
                    return 0;
            }
            if (unit->pu_PlayFlags & 0x2000) {
                // A position of -1 lies below the range start, so UpdateVipLoopRange moves it
                // there. The loop is then tested again, because the new range may also be shorter
                // than what is left of the block.
                ps->position = -1;
                unit->pu_PlayFlags = 0x400;
                if (!UpdateVipLoopRange(unit, ps))
                    return 0;
                span = ps->loopEnd - ps->position;
                continue;
            }
            if (unit->pu_PlayFlags & kStopAtEndMask) {
                // With a master tempo state the end is only marked as 4. PrepareNextDeviceBuffer
                // turns that into 1 once its own frame count passes the range end.
                unit->pu_EndState = GetEffectServices().GetMasterTempoState(ps->project) != 0 ? 4 : 1;
                result = 1;
                finished = true;
                break;
            }
            // Loop wrap: the MIDI engine leaves the range end, the next block is
            // a fresh start and the chains restart.
            if (unit->pu_IsMainUnit)
                GetMusicServices().MidiLocate(unit->pu_RangeEnd);
            g_MidiSyncPosition = unit->pu_RangeStart;
            StopProjectChains(ps->project);
            ps->position = ps->loopStart;
            if (const auto& notify = GetShellServices().NotifyPlayStateEvent)
                notify(PlayStateEvent::EndReached);
            GetProjectMixState(ps->project)->freshStart = -1;
            // The rest of the block holds k whole loops and r further frames: rest 1000 with a
            // loop of 300 gives k 3 and r 100. An empty loop gives k 0, which avoids a division by
            // zero.
            const int32_t L = ps->loopEnd - ps->loopStart;
            const int32_t k = L > 0 ? rest / L : 0;
            const int32_t r = rest - k * L;
            if (k == 0) {
                if (!PrepareDeviceBuffer(unit, ps, mix, track, object, ps->position, rest, done, unitIndex))
                    return 0;
                Record(unit, ps->position, rest);
                ps->position = static_cast<int32_t>(ps->position + rest * x);
            } else {
                // The loop is mixed once and then copied. With done 24, rest 1000 and L 300,
                // frames 24 to 323 are mixed, the 700 frames from 324 on are copies, and play goes
                // on at loopStart + 100.
                if (!PrepareDeviceBuffer(unit, ps, mix, track, object, ps->position, L, done, unitIndex))
                    return 0;
                RepeatLoopForward(ps, mix, rest - L, done, done + L);
                // The copies are heard too, so each pass is recorded, and the entries add up to
                // rest frames.
                for (int32_t i = 0; i < k; ++i)
                    Record(unit, ps->loopStart, L);
                Record(unit, ps->loopStart, r);
                ps->position = ps->loopStart + r;
            }
            result = 1;
            finished = true;
            break;
        }
        if (!finished) {
            if (!PrepareDeviceBuffer(unit, ps, mix, track, object, ps->position, frames - done, done, unitIndex))
                return 0;
            Record(unit, ps->position, static_cast<int32_t>(frames * x));
            // The project position moves by the tempo factor, not by the frames written: from
            // 1000, a block of 512 at factor 1.5 with nothing done before ends at 1768.
            ps->position = static_cast<int32_t>(ps->position + frames * x - done);
            result = 2;
        }
    }
    MasterStage(unit, ps, mix, frames, 0, unitIndex, 0x3c);
    return result;
}

// Mixes in forward order and leaves the reversal to FillDeviceBuffer, so what is heard first must
// lie at the end of the block. The position is the upper edge of what is still to be played.
int FillVipBackward(PlayUnit* unit, PlayState* ps, void*, float* mix, float* track, float* object, int32_t,
                    int32_t frames, int unitIndex)
{
    ResetTrackMeters(ps, ps->project, unitIndex);
    ClearMixBlock(mix, frames, 0);
    UpdateVipLoopRange(unit, ps);
    int result = 2;
    if (unit->pu_EndState == 0) {
        const int32_t span = ps->position - ps->loopStart;
        if (span < frames) {
            ps->position = ps->loopStart;
            Record(unit, ps->position, span);
            // The frames left before the range start are heard first and so go to the tail: with
            // 512 frames and a span of 200 they land at 312 to 511.
            if (span > 0 &&
                !PrepareDeviceBuffer(unit, ps, mix, track, object, ps->position, span, frames - span, unitIndex))
                return 0;
            const int32_t rest = frames - span;
            // Once stopped, the front of the block keeps the zeros from ClearMixBlock, which
            // become the silence after the last sound.
            if (unit->pu_PlayFlags & 0x8) {
                unit->pu_EndState = 1;
            } else {
                ps->position = ps->loopEnd;
                const int32_t L = ps->loopEnd - ps->loopStart;
                const int32_t k = L > 0 ? rest / L : 0;
                if (k == 0) {
                    Record(unit, ps->position, rest);
                    ps->position -= rest;
                    if (!PrepareDeviceBuffer(unit, ps, mix, track, object, ps->position, rest, 0, unitIndex))
                        return 0;
                } else {
                    // With 1000 frames, span 100 and L 400, rest is 900, k is 2 and the loop is
                    // mixed at 500 to 899. The copy below fills 499 down to 0 and must run
                    // downwards, because it reads frames it has just written. Play goes on at
                    // loopEnd - 100.
                    const int32_t at = frames - L - span;
                    if (!PrepareDeviceBuffer(unit, ps, mix, track, object, ps->loopEnd - L, L, at, unitIndex))
                        return 0;
                    // The loop repeats towards the buffer start (in forward order, reversed later).
                    for (int64_t i = 2 * static_cast<int64_t>(at) - 1; i >= 0; --i)
                        mix[i] = mix[i + 2 * static_cast<int64_t>(L)];
                    ps->position = ps->loopEnd - (rest - k * L);
                }
            }
            if (unit->pu_PlayFlags & 0x40) {
                // Done after the wrap, so this block still wrapped in the old range and the new
                // one counts from the next block on.
                unit->pu_PlayFlags &= ~0x40u;
                if (!UpdateVipLoopRange(unit, ps))
                    return 0;
            }
            result = 1;
        } else {
            Record(unit, ps->position, frames);
            ps->position -= frames;
            if (!PrepareDeviceBuffer(unit, ps, mix, track, object, ps->position, frames, 0, unitIndex))
                return 0;
            result = 2;
        }
    }
    MasterStage(unit, ps, mix, frames, 0, unitIndex, 0x3c);
    return result;
}

int FillDeviceBuffer(PlayState* ps, PlayUnit* unit, void* deviceBuffer, float* mix, float* track, float* object,
                     int32_t trackCount, int32_t frames, int unitIndex)
{
    int result;
    if (ps->speed < 0.0) {
        // The reversal comes before the output chain, so the chain receives the sound in the order
        // in which it is heard.
        result = FillVipBackward(unit, ps, deviceBuffer, mix, track, object, trackCount, frames, unitIndex);
        if (result)
            ReverseDeviceFrames(16, mix, frames, 2);
    } else {
        result = FillVipForward(unit, ps, deviceBuffer, mix, track, object, trackCount, frames, unitIndex);
    }
    if (!result)
        return 0;
    if (const auto& output = GetEffectServices().RunMasterOutputChain)
        output(ps->project, mix, frames);
    // Without a device buffer the result stays in the float mix.
    if (deviceBuffer)
        ConvertMixToDevice(ps, deviceBuffer, mix, frames);
    return result;
}

int PrepareNextDeviceBuffer(PlayUnit* unit, int unitIndex)
{
    ProjektInfo* project = unit ? unit->pu_Project : nullptr;
    MixSettings* settings = GetMixSettingsOf(project, 0);
    if (!settings)
        return 0;
    PlayState ps{};
    ps.position = unit->pu_Position;
    ps.project = project;
    ps.rangeLeft = project->RangeInfo.ri_Left;
    ps.rangeRight = project->RangeInfo.ri_Right;
    // A one-shot start strictly inside the range replaces its left edge for this block only: 3000
    // in a range of 1000 to 5000 plays from 3000. The request is used up even when it lies
    // outside.
    if (g_OneShotStart > ps.rangeLeft && g_OneShotStart < ps.rangeRight)
        ps.rangeLeft = g_OneShotStart;
    g_OneShotStart = -1;
    ps.speed = g_PlaySpeed;
    ps.firstTrack = unit->pu_FirstTrack;
    ps.endTrack = unit->pu_EndTrack;
    ps.format = unit->pu_OutputFormat;
    ps.deviceId = unit->pu_DeviceId;
    if (unitIndex >= 0 && unitIndex < MIX_UNIT_SLOTS)
        settings->meterLeft[unitIndex] = settings->meterRight[unitIndex] = 0;
    if ((ProgramOptionFlags() & 0x8) && GetAudioEngineServices().AdvanceTrackInputRing) {
        ProjectMixState* ms = GetProjectMixState(project);
        for (SampleInfo* t : TracksOf(project))
            if ((ms->outputRouting == 1 || t->si_OutputDevice == ps.deviceId) && (t->si_Flags & SI_TRACK_ARMED))
                GetAudioEngineServices().AdvanceTrackInputRing(t);
    }
    void* device = unit->pu_Buffers && unit->pu_BufferCount > 0 ? unit->pu_Buffers[unit->pu_CurrentBuffer] : nullptr;
    const int32_t frames = unit->pu_BufferFrames;
    if (!FillDeviceBuffer(&ps, unit, device, unit->pu_MixBuffer, unit->pu_TrackBuffers[0], unit->pu_ObjectBuffers[0],
                          unit->pu_EndTrack - unit->pu_FirstTrack, frames, unitIndex))
        return 0;
    const double x = MixHookMasterTempoFactor(ps.project);
    const int32_t c = unit->pu_LoopStartCopy;
    // This counter runs in output frames, so the range edges are divided by the tempo factor. At
    // factor 1, range 1000 to 5000, count 4800 and 512 frames, 200 frames reach the end and the
    // other 312 count from the start: 1312.
    if (x * (static_cast<double>(c) + frames) > unit->pu_RangeEnd) {
        unit->pu_LoopStartCopy = static_cast<int32_t>(frames - static_cast<int32_t>(unit->pu_RangeEnd / x - c) +
                                                      unit->pu_RangeStart / x);
        if (unit->pu_EndState == 4)
            unit->pu_EndState = 1;
    } else {
        unit->pu_LoopStartCopy = c + frames;
    }
    // Reached only after a successful fill, so a failed block leaves the unit's position where it
    // was.
    unit->pu_Position = ps.position;
    return 1;
}
