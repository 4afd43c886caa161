/*
 * Runs the play engine without a sound device and sends what it produces to a writer or into a
 * wave file. MixdownToWaveFile lays out the RIFF chunks and has MixToOpenWaveFile fill the data
 * chunk, which in turn hands RenderProjectRange a callback that writes one block at a time. The
 * render borrows the project's play mode and range, and a guard object gives both back on return.
 * The track helpers keep mute and solo bits in a spare field of the track itself, so there is one
 * saved state per track and a second save replaces the first.
 */
#include "audio/Mixdown.h"

#include "audio/MixHooks.h"
#include "audio/PlayUnit.h"
#include "audio/PlayUnitBuffers.h"
#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "audio/VPointer.h"
#include "audio/WaveFile.h"
#include "core/Logger.h"
#include "core/RecordFields.h"
#include "platform/mmio/RiffChunks.h"
#include "audio/EditingServices.h"
#include "audio/EffectServices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPlayOnce = 0x08, kPlayBackwards = 0x10;

// Does nothing for a null project. The next track is looked up after change has run, so change
// must not unlink or free the track it is given.
template <class Change>
void ForEachTrack(ProjektInfo* project, Change change)
{
    for (auto* t = project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr; t; t = NextEntry(t))
        change(t);
}

bool HoldsVisualObjects(ProjektInfo* project)
{
    bool visual = false;
    ForEachTrack(project, [&](SampleInfo* t) {
        // Once visual is true, this condition ends the inner loop at once for the remaining tracks
        // too.
        for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o && !visual; o = NextEntry(o))
            visual = o->ple_SI && (o->ple_SI->si_MediaFlags & MF_VIDEO_PICTURE_TITLE_MASK);
    });
    return visual;
}

// What a rendering forces on the project, given back on every road.
struct ForcedPlayState {
    // Reads through p at once, so the caller has to rule out a null project before building this.
    explicit ForcedPlayState(ProjektInfo* p) : project(p), playMode(p->pi_PlayMode), range(p->RangeInfo) {}
    ~ForcedPlayState()
    {
        project->pi_PlayMode = playMode;
        project->RangeInfo = range;
    }
    ProjektInfo* project;
    int32_t playMode;
    RangeInfoRecord range;
};

} // namespace

// name is both input and output: only its stem is used, so "dir/song.wav" gives song0.HDP,
// song1.HDP and so on.
bool MakeUniqueMixName(char* name, size_t size, const char* folder)
{
    if (!name || !folder)
        return false;
    const std::string base = std::filesystem::path(name).stem().string();
    for (long n = 0; n < 100; ++n) {
        const std::string candidate = base + std::to_string(n) + ".HDP";
        // A candidate that does not fit with its terminator counts as taken. With size 10,
        // "song0.HDP" (9 characters) fits and "song10.HDP" does not, so false can also mean that
        // the buffer is too short.
        if (!std::filesystem::exists(std::filesystem::path(folder) / candidate) && candidate.size() < size) {
            std::snprintf(name, size, "%s", candidate.c_str());
            return true;
        }
    }
    return false;
}

void MuteAllTracks(ProjektInfo* project)
{
    ForEachTrack(project, [](SampleInfo* t) { t->si_Flags |= SI_MUTED; });
}

void ClearAllSolo(ProjektInfo* project)
{
    ForEachTrack(project, [](SampleInfo* t) { t->si_Flags &= ~SI_TRACK_SOLO; });
}

void SaveTrackMuteSolo(ProjektInfo* project)
{
    ForEachTrack(project, [](SampleInfo* t) {
        // A muted solo track gives 0x02 | 0x04 = 0x06. The mask 0x16 below covers just these three
        // bits, so the rest of si_OverviewState survives.
        const uint8_t saved = static_cast<uint8_t>(((t->si_Flags & SI_MUTED) ? 0x02 : 0) |
                                                   ((t->si_Flags & SI_TRACK_SOLO) ? 0x04 : 0) |
                                                   ((t->si_Flags & SI_TRACK_SOLO_MUTED) ? 0x10 : 0));
        t->si_OverviewState = static_cast<uint8_t>((t->si_OverviewState & ~0x16) | saved);
    });
}

// Rebuilds the three flags from the saved bits alone, so SaveTrackMuteSolo must have run before.
// After a call with forget the saved bits are zero, and a further restore would clear all three
// flags.
void RestoreTrackMuteSolo(ProjektInfo* project, bool forget)
{
    ForEachTrack(project, [&](SampleInfo* t) {
        const uint8_t s = t->si_OverviewState;
        t->si_Flags = (t->si_Flags & ~(SI_MUTED | SI_TRACK_SOLO | SI_TRACK_SOLO_MUTED)) | ((s & 0x02) ? SI_MUTED : 0) |
                      ((s & 0x04) ? SI_TRACK_SOLO : 0) | ((s & 0x10) ? SI_TRACK_SOLO_MUTED : 0);
        if (forget)
            t->si_OverviewState = static_cast<uint8_t>(s & ~0x16);
    });
}

bool RenderProjectRange(ProjektInfo* project, int32_t from, int32_t length, int32_t bufferFrames,
                        FunctionRef<bool(const int16_t* frames, int32_t count)> write)
{
    if (!project || length <= 0 || bufferFrames <= 0)
        return false;
    // Must come before the first change to range or play mode, since it copies the values that its
    // destructor puts back at each return below.
    ForcedPlayState forced(project);
    CloseAllPlayUnits();
    project->RangeInfo.ri_Left = from;
    project->RangeInfo.ri_Right = from + length;
    SetPlayingProject(project);
    // One forward pass: looping would never reach an end, and a backward mode would deliver the
    // frames in the wrong order for a file.
    project->pi_PlayMode = (project->pi_PlayMode | kPlayOnce) & ~kPlayBackwards;
    // The objects' sound is read from the files: an edit of a source still
    // in memory pages must reach its file first (an arrangement's own tracks
    // hold no sound of their own).
    WriteChangedPagesForPlayback(project);
    PlayUnit unit{};
    // On failure only the playing project has to be detached; effects and progress have not been
    // started yet.
    if (!AllocatePlayUnitBuffers(&unit, bufferFrames, 1, 2)) {
        DetachPlayingProject();
        return false;
    }
    unit.pu_Project = project;
    unit.pu_IsMainUnit = true;
    unit.pu_PlayFlags = kPlayOnce;
    unit.pu_Channels = 2;
    ForEachTrack(project, [&](SampleInfo*) { ++unit.pu_EndTrack; });
    unit.pu_Position = unit.pu_RangeStart = from;
    unit.pu_RangeEnd = from + length;
    GetEffectServices().StartAudioEffectsForPlayback(project, &unit, 0);
    GetEditingServices().StartAM(project);
    // A master tempo plays the range in fewer or more frames.
    auto samples = static_cast<int64_t>(length / MixHookMasterTempoFactor(project));
    bool ok = true;
    StartGlobalProgressRes(0, samples / bufferFrames, 1544, 0, 1, 0);
    for (int64_t step = 1; ok && samples > 0; ++step) {
        // A failed ProduceBuffer keeps write from being called. The last block is cut to what is
        // left: 100000 frames in buffers of 4096 give 24 full blocks and one of 1696.
        ok = ProduceBuffer(&unit, true, 0) != 0 &&
             write(static_cast<const int16_t*>(unit.pu_Buffers[unit.pu_CurrentBuffer]),
                   static_cast<int32_t>(std::min<int64_t>(samples, unit.pu_BufferFrames)));
        samples -= unit.pu_BufferFrames;
        // A non-zero answer is a cancel. It counts after the last block as well, so the result is
        // then false although the frames were written.
        if (UpdateProgress(step, false) != 0)
            ok = false;
    }
    // The loop has no return of its own, so success, failure and cancel all pass through this
    // teardown, and the effects are stopped while the unit and its buffers still exist.
    EndProgress();
    GetEffectServices().StopAudioEffectsForPlayback(project, 0);
    GetEditingServices().StopAM(project);
    FreePlayUnitBuffers(&unit);
    DetachPlayingProject();
    return ok;
}

int MixToOpenWaveFile(ProjektInfo* project, HMMIO file, const char*, int32_t length, bool mono, int32_t start)
{
    if (!project || !file)
        return 0;
    const int32_t n = std::min(project->pi_Size, length);
    // The frame rate is a divisor below, so zero or less is refused here.
    if (n <= 0 || project->pi_FrameRate <= 0.0)
        return 0;
    // One video frame of sound per buffer.
    const auto frames = static_cast<int32_t>(project->pi_Periods / project->pi_FrameRate);
    // Kept outside the callback so that its memory is reused from block to block.
    std::vector<int16_t> left;
    const bool rendered = RenderProjectRange(project, start < 0 ? 0 : start, n, frames,
                                             [&](const int16_t* buffer, int32_t count) {
                                                 const void* out = buffer;
                                                 // Four bytes a frame, two channels of 16 bits: 1764
                                                 // frames are 7056 bytes, or 3528 in mono.
                                                 LONG bytes = count * 4;
                                                 if (mono) {
                                                     left.resize(static_cast<size_t>(count));
                                                     for (int32_t i = 0; i < count; ++i)
                                                         left[static_cast<size_t>(i)] = buffer[2 * i];
                                                     out = left.data();
                                                     bytes /= 2;
                                                 }
                                                 // A short write counts as a failure and ends the
                                                 // render.
                                                 return mmioWrite(file, out, bytes) == bytes;
                                             });
    return rendered ? 1 : 0;
}

// Each step runs only while rc is still zero, and the file is closed on both outcomes. After a
// failure the unfinished file stays on disk; the return value and the trace report it.
int MixdownToWaveFile(ProjektInfo* project, const char* path, int32_t length, bool mono, int32_t start)
{
    if (!project || !path)
        return 0;
    HMMIO file = mmioOpen(path, nullptr, MMIO_CREATE | MMIO_READWRITE);
    if (!file) {
        TracePrintf("MixdownToWaveFile: cannot create %s\n", path);
        return 0;
    }
    const uint16_t channels = mono ? 1 : 2;
    // The 16-byte body of a PCM format chunk. For 44100 Hz stereo the byte rate is 44100 * 2 * 2 =
    // 176400 and the block size 4; for mono they are 88200 and 2.
    uint8_t format[16];
    PutU16(format, 0, 1); // PCM
    PutU16(format, 2, channels);
    PutU32(format, 4, static_cast<uint32_t>(project->pi_Periods));
    PutU32(format, 8, static_cast<uint32_t>(project->pi_Periods) * channels * 2);
    PutU16(format, 12, static_cast<uint16_t>(channels * 2));
    PutU16(format, 14, 16);
    MMCKINFO form{}, data{};
    MMRESULT rc = BeginRiffForm(file, &form, mmioFOURCC('W', 'A', 'V', 'E'));
    if (!rc)
        rc = WriteChunk(file, mmioFOURCC('f', 'm', 't', ' '), format, sizeof format);
    if (!rc)
        rc = BeginChunk(file, &data, mmioFOURCC('d', 'a', 't', 'a'));
    if (!rc) {
        // A render cut short by a failed write or a cancel leaves a file
        // that holds less than was asked for: not a mixdown.
        rc = MixToOpenWaveFile(project, file, path, length, mono, start) ? mmioAscend(file, &data, 0)
                                                                         : MMIOERR_CANNOTWRITE;
    }
    // The data chunk has been ascended from by now, so the extra chunks follow it instead of
    // landing inside it.
    if (!rc) {
        SetupMixdownInfo(project, HoldsVisualObjects(project));
        rc = WriteWaveExtraChunks(project, file, path, false);
    }
    // Ascending from the form comes last because it writes the RIFF size, which has to include the
    // chunks added after the sound.
    if (!rc)
        rc = mmioAscend(file, &form, 0);
    mmioClose(file, 0);
    if (rc)
        TracePrintf("MixdownToWaveFile: %s not written (mmio error %u)\n", path, rc);
    return rc ? 0 : 1;
}
