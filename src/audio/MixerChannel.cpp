/*
 * Keeps the mix state of projects and tracks, and runs the level, equaliser, effect bus and
 * metering stages on interleaved stereo float blocks. States are created on first request, hang
 * off their model record and are freed by the release functions. For a block, the buses are
 * cleared, TrackStage filters a track in place, SendTrackToBuses adds it to the two shared buses,
 * and MasterStage runs MasterStrip on the sum, which folds the buses back in, then feeds the
 * meters. The clip counters are globals filled by the scaling steps and read by MasterStage, so
 * stage order decides whose clips are shown.
 */
#include "audio/MixerChannel.h"

#include "audio/MixHooks.h"
#include "audio/MixKernels.h"
#include "audio/PlayUnit.h"
#include "audio/SampleBase.h"
#include "platform/win32/Vectorise.h"
#include "core/Logger.h"
#include "core/SampleFormat.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/TransportServices.h"
#include "listeners/MixerServices.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// Highest master level seen so far, left then right, in dB. MasterStage raises it and never lowers
// it.
float g_MasterPeakHoldDb[2] = {-100.0f, -100.0f};

namespace {
MixSettings g_FallbackMixSettings;
} // namespace
// Points into a project's mix state while that project is active, otherwise at the fallback, so
// readers always have an object. ReleaseProjectMixing must move it back before the state is
// deleted.
MixSettings* g_CurrentMixSettings = &g_FallbackMixSettings;

namespace {

// The mixer's states hang off their model records (pi_MixState,
// si_MixState). A state names its owner, so a record copied whole (an undo
// copy) does not share its original's state: it gets one of its own.
std::mutex g_stateLock;

// GetTrackMixState lays a MixTrack directly over the byte array in the track record. Growing
// MixTrack past that array would overwrite the fields behind it, so the build stops here instead.
static_assert(sizeof(MixTrack) <= sizeof(SampleInfo::si_TrackSettings.ts_MixRecord) && alignof(MixTrack) <= 8,
              "the track's mixer record holds a MixTrack");

// A record's state slot, read and written atomically.
template <class T>
void* LoadSlot(T*& slot)
{
    // The acquire pairs with the release in StoreSlot: a thread that sees the pointer also sees
    // the fields written before it was published.
    return std::atomic_ref<T*>(slot).load(std::memory_order_acquire);
}

template <class T, class S>
void StoreSlot(T*& slot, S* state)
{
    std::atomic_ref<T*>(slot).store(state, std::memory_order_release);
}

// Returns null for an empty slot and also for a slot copied from another record, because the owner
// then differs. Callers treat both as having no state, and so neither use nor delete the
// original's.
template <class State, class Record>
State* OwnedState(void* slot, const Record* owner)
{
    auto* state = static_cast<State*>(slot);
    return state && state->owner == owner ? state : nullptr;
}

MixSettings g_MasterTemplate;
MixTrack g_TrackTemplate;
// Set once both templates are filled. GetProjectMixState calls EnsureTemplates with g_stateLock
// held, and std::mutex is not recursive, so nothing called from there may take that lock.
bool g_TemplatesReady = false;

// Two interleaved stereo send buses, shared by all projects. They grow but never shrink.
std::vector<float> g_Buses[2];

void EnsureTemplates()
{
    if (g_TemplatesReady)
        return;
    ResetMixChannelState(&g_MasterTemplate);
    InitTrackMixTemplate();
    g_TemplatesReady = true;
}

inline uint32_t Bits(float f)
{
    // memcpy reads the float's bit pattern without breaking the aliasing rules that a pointer cast
    // would.
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Magnitude below 2^-31 (and so exact zeros).
inline bool Tiny(float f) { return (Bits(f) & 0x78000000u) <= 0x28000000u; }

void FlushTiny(float& f)
{
    if (Tiny(f))
        f = 0.0f;
}

// Words 0 to 5 of a section hold its coefficients; the history starts here with four words per
// channel.
constexpr int kHistoryBase = 6;

// The master template with the bus reverb's parameters and the default flags.
void SetMasterDefaults(MixSettings* settings)
{
    *settings = g_MasterTemplate;
    settings->reverb.roomSize = 20.0f;
    settings->reverb.reverbTime = 1500.0f;
    settings->reverb.dry = 0.0f;
    settings->reverb.damping = 0.75f;
    // The reverb of bus 0 is selected but also held, and MasterStrip skips a held reverb, so by
    // default it does not run until the held flag is cleared.
    settings->flags = MIX_SEND0_ON | MIX_RETURN0_ON | MIX_BUS0_REVERB | MIX_BUS0_REVERB_HELD;
} // left history words 6..9, right 10..13

} // namespace

// Finds or creates the project's state; null only for a null project. The result stays valid until
// ReleaseProjectMixing deletes it.
ProjectMixState* GetProjectMixState(ProjektInfo* project)
{
    if (!project)
        return nullptr;
    // The state is published once with a release store: the mix loops find
    // it without taking the lock.
    if (auto* state = OwnedState<ProjectMixState>(LoadSlot(project->pi_MixState), project))
        return state;
    std::lock_guard<std::mutex> guard(g_stateLock);
    // Checked again under the lock, since another thread may have created the state between the
    // first look and taking the lock. Without this, two states could be made and one lost.
    if (auto* state = OwnedState<ProjectMixState>(project->pi_MixState, project))
        return state;
    EnsureTemplates();
    auto* state = new ProjectMixState;
    std::memset(static_cast<void*>(state), 0, sizeof(ProjectMixState));
    state->owner = project;
    SetMasterDefaults(&state->settings);
    state->freshStart = -1;
    state->outputRouting = 1;
    // Published last, once the fields are filled, because readers on the unlocked path use the
    // state as soon as they see the pointer.
    StoreSlot(project->pi_MixState, state);
    return state;
}

// Works like GetProjectMixState, but the settings themselves live in the track record and the
// state merely points at them, so they go along when the record is copied.
TrackMixState* GetTrackMixState(SampleInfo* track)
{
    if (!track)
        return nullptr;
    if (auto* state = OwnedState<TrackMixState>(LoadSlot(track->si_MixState), track))
        return state;
    {
        // The lock ends with this block because ResetProjectAudioSettings below calls
        // GetTrackMixState again. By then the slot is filled, so that inner call returns on the
        // unlocked path instead of deadlocking or recursing further.
        std::lock_guard<std::mutex> guard(g_stateLock);
        if (auto* state = OwnedState<TrackMixState>(track->si_MixState, track))
            return state;
        auto* state = new TrackMixState;
        std::memset(static_cast<void*>(state), 0, sizeof(TrackMixState));
        state->owner = track;
        state->mixTrack = reinterpret_cast<MixTrack*>(track->si_TrackSettings.ts_MixRecord);
        StoreSlot(track->si_MixState, state);
    }
    // A record that was filled before (read from a file, restored by undo)
    // keeps its settings.
    if (track->si_TrackSettings.ts_MixRecordSelf != track->si_TrackSettings.ts_MixRecord)
        ResetProjectAudioSettings(track);
    return static_cast<TrackMixState*>(track->si_MixState);
}

// Index 0 and 0xFFFF both give the project's one master settings block; any other index gives
// null. The call creates the state when there is none yet.
MixSettings* GetMixSettingsOf(ProjektInfo* project, int index)
{
    if (!project || (index != 0 && index != 0xFFFF))
        return nullptr;
    return &GetProjectMixState(project)->settings;
}

// Walks the track list from its head, so the cost grows with the index. A null project, a negative
// index or one past the end is traced and returns null.
MixTrack* GetMixTrackPtr(ProjektInfo* project, int trackIndex)
{
    int i = 0;
    if (project)
        for (auto* t = FirstEntry<SampleInfo>(&project->pi_SampleInfoList); t; t = NextEntry(t), ++i)
            if (i == trackIndex)
                return GetTrackMixState(t)->mixTrack;
    TracePrintf("GetMixTrackPtr fails! %s %d\n", "Unioutp", 192);
    return nullptr;
}

// Zeroes the whole block, chain pointers and reverb included, without releasing them. Whatever the
// settings own must be released before this call.
void ResetMixChannelState(MixSettings* settings)
{
    if (!settings)
        return;
    std::memset(settings, 0, sizeof *settings);
    // Half amplitude on both sides, about -6 dB.
    settings->masterVolume[0] = settings->masterVolume[1] = 0.5f;
    settings->returnLevel[0] = settings->returnLevel[1] = 1.0f;
    InitEqBands(settings->bands, 5);
}

void ApplyDefaultMasterVolumes(MixSettings* settings)
{
    if (!settings)
        return;
    EnsureTemplates();
    settings->masterVolume[0] = g_MasterTemplate.masterVolume[0];
    settings->masterVolume[1] = g_MasterTemplate.masterVolume[1];
}

void InitTrackMixTemplate()
{
    std::memset(&g_TrackTemplate, 0, sizeof g_TrackTemplate);
    g_TrackTemplate.mt_Flags = 0x40;
    g_TrackTemplate.mt_Volume = 32767;
    g_TrackTemplate.mt_Pan = -32768;
    InitEqBands(g_TrackTemplate.mt_Bands, 4);
}

// The first three bands get 100, 1000 and 10000 Hz and later ones 5000 Hz. A gain of 0 makes the
// stages skip a band of this type, so a fresh equaliser leaves the sound unchanged.
void InitEqBands(EqBand* bands, int count)
{
    static const float frequencies[3] = {100.0f, 1000.0f, 10000.0f};
    for (int i = 0; i < count; ++i) {
        bands[i].gain = 0.0f;
        bands[i].q = 1.0f;
        bands[i].type = 0;
        bands[i].frequency = i < 3 ? frequencies[i] : 5000.0f;
    }
}

// Overwrites the track's mixer record with the template and sets both send levels to 0. The pan
// depends on the channel count: -32768 for a one-channel track, 0 for others.
void ResetProjectAudioSettings(SampleInfo* track)
{
    TrackMixState* state = GetTrackMixState(track);
    if (!state)
        return;
    EnsureTemplates();
    *state->mixTrack = g_TrackTemplate;
    state->mixTrack->mt_Flags = 0x40;
    state->mixTrack->mt_Volume = 32767;
    state->mixTrack->mt_Pan = track->si_Channels == 1 ? -32768 : 0;
    // The record storing its own address marks it as filled. GetTrackMixState compares the two
    // when it creates a state and resets the record if they differ.
    track->si_TrackSettings.ts_MixRecordSelf = track->si_TrackSettings.ts_MixRecord;
    state->sendLevel[0] = state->sendLevel[1] = 0;
}

void ResetProjectMixSettings(ProjektInfo* project)
{
    ProjectMixState* state = GetProjectMixState(project);
    if (!state)
        return;
    for (SampleInfo* t : TracksOf(project))
        ResetProjectAudioSettings(t);
    EnsureTemplates();
    // Must come before SetMasterDefaults, which overwrites the whole settings block and with it
    // the reverb's references to its buffers.
    FreeBusReverb(&state->settings.reverb);
    SetMasterDefaults(&state->settings);
    auto* first = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    if (first && first->si_Channels == 2)
        state->settings.flags |= 0x1 | 0x80;
}

// Releases the track's effect chain and clears the pointer, so a second call finds nothing left to
// release. It looks the state up directly, since GetTrackMixState would create one just to tear it
// down.
void FreeProjectAudioBuffers(SampleInfo* track)
{
    if (!track)
        return;
    // Only a track the mixer worked on owns a chain; a copy of its record
    // (an undo copy) must not release the original's.
    TrackMixState* state;
    {
        std::lock_guard<std::mutex> guard(g_stateLock);
        state = OwnedState<TrackMixState>(track->si_MixState, track);
    }
    if (!state)
        return;
    if (const auto& release = GetEditingServices().ReleaseDxChain)
        release(&state->mixTrack->mt_Chain);
    state->mixTrack->mt_Chain = nullptr;
}

// A null project is still passed to the mixer service, but then the playing project and
// g_CurrentMixSettings stay as they were.
void ActivateProjectForPlayback(ProjektInfo* project)
{
    GetMixerServices().MixerSetProject(project);
    if (!project)
        return;
    GetTransportServices().PreviewControlAction(5);
    GetAudioEngineServices().SetPlayingProject(project);
    g_CurrentMixSettings = GetMixSettingsOf(project, 0);
}

// Releases in two passes: first the effect chains, then the states that lead to them. Pointers
// obtained earlier from GetMixSettingsOf or GetProjectMixState dangle afterwards.
void ReleaseProjectMixing(ProjektInfo* project)
{
    if (!project)
        return;
    // The master tracks get mix states too (from their effect chains).
    const auto eachTrack = [&](auto&& visit) {
        for (SampleInfo* t : TracksOf(project))
            visit(t);
        for (SampleInfo* t : ListWalk<SampleInfo>(&project->pi_MasterTrackList))
            visit(t);
    };
    // Runs before g_stateLock is taken below, because FreeProjectAudioBuffers takes that lock
    // itself.
    eachTrack([](SampleInfo* t) { FreeProjectAudioBuffers(t); });
    if (MixSettings* settings = GetMixSettingsOf(project, 0)) {
        if (const auto& release = GetEditingServices().ReleaseDxChain) {
            release(&settings->masterChain);
            release(&settings->busChain[0]);
            release(&settings->busChain[1]);
        }
        // The settings are part of the state deleted below, so the global pointer has to leave
        // them first.
        if (g_CurrentMixSettings == settings)
            g_CurrentMixSettings = &g_FallbackMixSettings;
    }
    std::lock_guard<std::mutex> guard(g_stateLock);
    eachTrack([](SampleInfo* t) {
        // The owner test keeps a copied record from deleting the state of its original.
        if (auto* state = OwnedState<TrackMixState>(t->si_MixState, t)) {
            delete state;
            t->si_MixState = nullptr;
        }
    });
    if (auto* state = OwnedState<ProjectMixState>(project->pi_MixState, project)) {
        FreeBusReverb(&state->settings.reverb);
        delete state;
        project->pi_MixState = nullptr;
    }
}

// The single-track form of ReleaseProjectMixing: the chain goes first, while the state that leads
// to it still exists. The mixer settings stay in the track record.
void ReleaseTrackMixing(SampleInfo* track)
{
    if (!track)
        return;
    FreeProjectAudioBuffers(track);
    std::lock_guard<std::mutex> guard(g_stateLock);
    if (auto* state = OwnedState<TrackMixState>(track->si_MixState, track)) {
        delete state;
        track->si_MixState = nullptr;
    }
}

void AdvanceTrackInputRing(SampleInfo* track)
{
    TrackMixState* state = GetTrackMixState(track);
    if (!state)
        return;
    TrackInputRing& ring = state->input;
    // Equal read and write positions mean the ring is empty. The current block becomes null, so
    // the previous input is not played twice.
    if (ring.read == ring.write) {
        ring.current = nullptr;
        return;
    }
    ring.current = ring.blocks[ring.read];
    // Falls back to 4 buffers without a SampleBase. The clamp keeps the wrap point inside the
    // block array: with 4 buffers, reading block 3 moves the position to 4, which wraps to 0.
    const int32_t count = SampleBase ? SampleBase->sb_RecordBufferNumber : 4;
    if (++ring.read >= std::clamp(count, 1, RECORD_MAX_BUFFERS))
        ring.read = 0;
}

void PrepareBusReverb(ProjektInfo* project)
{
    MixSettings* settings = GetMixSettingsOf(project, 0);
    if (settings && (settings->flags & (MIX_BUS0_REVERB | MIX_BUS1_REVERB)))
        InitBusReverb(project, &settings->reverb);
}

// VIP projects count as stereo regardless of their tracks. Otherwise the first track's mute flag
// decides, and a project without tracks gives true.
bool IsStereoOutput(ProjektInfo* project)
{
    if (!project)
        return false;
    if (project->pi_Kind == PROJEKT_KIND_VIP)
        return true;
    auto* first = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    return !(first && (first->si_Flags & SI_MUTED));
}

// ---- Buses ----

void EnsureBusBuffers(int32_t frames)
{
    // Sizes are in floats, two per frame. Growing keeps the old content and fills the new part
    // with zeros, but may move the buffer, so a pointer from GetBusBuffer must be fetched again
    // after this.
    for (auto& bus : g_Buses)
        if (static_cast<int32_t>(bus.size()) < 2 * frames)
            bus.resize(static_cast<size_t>(2 * frames), 0.0f);
}

int32_t GetBusBufferFrames() { return static_cast<int32_t>(g_Buses[0].size() / 2); }

// Null for an index outside 0 and 1, and for a bus that EnsureBusBuffers has not sized yet.
float* GetBusBuffer(int index)
{
    if (index < 0 || index > 1 || g_Buses[index].empty())
        return nullptr;
    return g_Buses[index].data();
}

// Clears from frame 0, eight bytes per stereo frame, for buses whose send is switched on. It has
// to run before the tracks of a block are sent, as SendTrackToBuses adds to what is there.
void ClearEffectBuses(ProjektInfo* project, int32_t frames)
{
    MixSettings* settings = GetMixSettingsOf(project, 0);
    if (!settings || frames <= 0)
        return;
    EnsureBusBuffers(frames);
    if (settings->flags & MIX_SEND0_ON)
        std::memset(g_Buses[0].data(), 0, static_cast<size_t>(frames) * 8);
    if (settings->flags & MIX_SEND1_ON)
        std::memset(g_Buses[1].data(), 0, static_cast<size_t>(frames) * 8);
}

// Adds the track to both buses at its send levels. The frame offset applies to the block and the
// bus alike, so the two stay aligned in time when a block is mixed in pieces.
void SendTrackToBuses(ProjektInfo* project, SampleInfo* track, const float* block, int32_t frames, int32_t frameOffset)
{
    MixSettings* settings = GetMixSettingsOf(project, 0);
    if (frames <= 0 || !settings || (settings->flags & MIX_SENDS_OFF))
        return;
    TrackMixState* state = GetTrackMixState(track);
    // Has to cover the offset as well as the frames, and must precede taking the bus pointer
    // below, since resizing may move the data.
    EnsureBusBuffers(frameOffset + frames);
    for (int b = 0; b < 2; ++b) {
        const int32_t level = state->sendLevel[b];
        if (!level || !(settings->flags & (b == 0 ? MIX_SEND0_ON : MIX_SEND1_ON)))
            continue;
        // The factor is 1/32767, so level 32767 sends at unity and 16384 at about half.
        const float g = static_cast<float>(level) * 3.0518509e-05f;
        float* bus = g_Buses[b].data() + 2 * frameOffset;
        const float* in = block + 2 * frameOffset;
        for (int32_t i = 0; i < 2 * frames; ++i)
            bus[i] += in[i] * g;
    }
}

// ---- Stages ----

namespace {
// The clip count is summed in a local without a branch, so the loop
// vectorises; the fixed strides let the compiler see the access pattern.
template <int Stride>
TEV_VECTOR_CLONES int32_t ScaleStrided(float* buffer, int32_t count, float factor)
{
    int32_t clips = 0;
    // Rounds up, because count spans the gaps between samples. For 512 stereo frames the left side
    // passes 1024 and the right, starting one float later, 1023; both give 512 steps.
    const int32_t n = (count + Stride - 1) / Stride;
    for (int32_t k = 0; k < n; ++k) {
        const float v = buffer[Stride * k] * factor;
        buffer[Stride * k] = v;
        clips += std::fabs(v) > 1.0f ? 1 : 0;
    }
    return clips;
}
} // namespace

namespace {
// Both channels of a stereo block in one pass, each clip counted on its side.
TEV_VECTOR_CLONES void ScaleStereo(float* buffer, int32_t frames, float left, float right, int32_t& leftClips,
                                   int32_t& rightClips)
{
    // Local counters keep the loop free of writes through the references, which the compiler might
    // have to assume overlap the buffer.
    int32_t cl = 0, cr = 0;
    for (int32_t k = 0; k < frames; ++k) {
        const float l = buffer[2 * k] * left;
        const float r = buffer[2 * k + 1] * right;
        buffer[2 * k] = l;
        buffer[2 * k + 1] = r;
        cl += std::fabs(l) > 1.0f ? 1 : 0;
        cr += std::fabs(r) > 1.0f ? 1 : 0;
    }
    leftClips += cl;
    rightClips += cr;
}
} // namespace

// Scales in place and adds the samples above magnitude 1.0 to g_ClipCountScratch. The caller must
// move that count to a side or clear it before scaling something else. The stride must be
// positive.
void ScaleSamples(float* buffer, int32_t count, float factor, int stride)
{
    if (count <= 0)
        return;
    if (stride == 2) {
        g_ClipCountScratch += ScaleStrided<2>(buffer, count, factor);
        return;
    }
    if (stride == 1) {
        g_ClipCountScratch += ScaleStrided<1>(buffer, count, factor);
        return;
    }
    int32_t clips = 0;
    for (int32_t i = 0; i < count; i += stride) {
        buffer[i] *= factor;
        clips += std::fabs(buffer[i]) > 1.0f ? 1 : 0;
    }
    g_ClipCountScratch += clips;
}

void InvertLeftChannel(float* buffer, int32_t frameOffset, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i)
        buffer[2 * (frameOffset + i)] = -buffer[2 * (frameOffset + i)];
}

// Treats the track buffer in place: left inversion, effect chain, then the peaking bands. It has
// to run before SendTrackToBuses if the sends are to carry the treated signal.
void TrackStage(ProjektInfo* project, int /*trackIndex*/, int /*channels*/, SampleInfo* track, float* trackBuffer,
                int32_t frames, int32_t frameOffset)
{
    // Done before the bypass test, so the inversion applies even when the stages are bypassed.
    if (track->si_Flags & SI_TRACK_INVERT_LEFT)
        InvertLeftChannel(trackBuffer, frameOffset, frames);
    MixSettings* settings = GetMixSettingsOf(project, 0);
    if (!settings || frames < 1 || (settings->flags & MIX_STAGES_BYPASSED))
        return;
    float* block = trackBuffer + 2 * frameOffset;
    g_ClipCountLeft = g_ClipCountRight = 0;
    // Clears tiny values and NaNs before they reach the chain and the filters, whose feedback
    // would keep them going. The scan is repeated after the chain, which may produce new ones.
    CheckSilenceAndSetZeroQuick(block, frames * 2, 1);
    MixTrack& mt = *GetTrackMixState(track)->mixTrack;
    if ((mt.mt_Flags & MIX_TRACK_PLUGINS_ON) && mt.mt_Chain && GetEditingServices().ProcessDxChain) {
        GetEditingServices().ProcessDxChain(mt.mt_Chain, block, frames);
        CheckSilenceAndSetZeroQuick(block, frames * 2, 1);
    }
    // Runs the first three bands. A band with zero gain is skipped and its history stays as it was
    // when it last ran.
    for (int b = 0; b < 3; ++b)
        if (mt.mt_Bands[b].gain != 0.0f)
            PeakingSection(&mt.mt_Sections[b], block, frames, 2, 2);
    CheckSilenceAndSetZeroQuick(block, frames * 2, 1);
}

// Bit 0x4 of flags selects the master chain, volume and equaliser, with the volume needing 0x8 as
// well; bit 0x2 adds the bus returns. block already points at the first frame to treat, while
// busOffset is counted from the start of the buses, which must be large enough to hold busOffset +
// frames.
void MasterStrip(ProjektInfo* project, float* block, int32_t frames, uint32_t flags, int32_t busOffset)
{
    MixSettings* s = GetMixSettingsOf(project, 0);
    if (!s)
        return;
    ResetClipCounters();
    float vL = s->masterVolume[0];
    float vR = s->masterVolume[1];
    // The mute is ignored while an export runs, so a muted master still exports with sound.
    if ((s->flags & MIX_MASTER_MUTED) && !MixHookExportRunning())
        vL = vR = 0.0f;
    float ret[2][2] = {{s->returnLevel[0], s->returnLevel[0]}, {s->returnLevel[1], s->returnLevel[1]}};
    // The buses are added after the master volume was applied to the block, so their return levels
    // have to carry it too. With volume 0.5 and return level 1.0 the bus is scaled by 0.5.
    if ((flags & 0x4) && (flags & 0x2))
        for (auto& r : ret) {
            r[0] *= vL;
            r[1] *= vR;
        }
    if (flags & 0x4) {
        if ((s->flags & MIX_MASTER_PLUGINS_ON) && s->masterChain)
            GetEditingServices().ProcessDxChain(s->masterChain, block, frames);
        if (flags & 0x8) {
            if (vL != 1.0f && vR != 1.0f && frames > 0) { // both sides: one pass over the block
                // Counts still pending in the scratch counter are credited to the left side, as in
                // the separate branch below, so both paths give the same totals.
                g_ClipCountLeft += g_ClipCountScratch;
                g_ClipCountScratch = 0;
                ScaleStereo(block, frames, vL, vR, g_ClipCountLeft, g_ClipCountRight);
            } else {
                if (vL != 1.0f) {
                    ScaleSamples(block, frames * 2, vL, 2);
                    g_ClipCountLeft += g_ClipCountScratch;
                    g_ClipCountScratch = 0;
                }
                if (vR != 1.0f) {
                    // Starts at the right channel's first sample; the count is one less so that
                    // the range ends with the buffer.
                    ScaleSamples(block + 1, frames * 2 - 1, vR, 2);
                    g_ClipCountRight += g_ClipCountScratch;
                    g_ClipCountScratch = 0;
                }
            }
        }
        // The bypass flag covers just the equaliser here; the master chain and the volume above
        // still run.
        if (!(s->flags & MIX_STAGES_BYPASSED))
            for (int b = 0; b < 5; ++b)
                if (s->bands[b].gain != 0.0f)
                    PeakingSection(&s->sections[b], block, frames, 2, 2);
    }
    if (flags & 0x2) {
        static const uint32_t returnOn[2] = {MIX_RETURN0_ON, MIX_RETURN1_ON};
        static const uint32_t reverbOn[2] = {MIX_BUS0_REVERB, MIX_BUS1_REVERB};
        static const uint32_t reverbHeld[2] = {MIX_BUS0_REVERB_HELD, MIX_BUS1_REVERB_HELD};
        for (int b = 0; b < 2; ++b) {
            float* bus = GetBusBuffer(b);
            if (!(s->flags & returnOn[b]) || !bus)
                continue;
            bus += 2 * busOffset;
            if (ret[b][0] != 1.0f)
                ScaleSamples(bus, frames * 2, ret[b][0], 2);
            if (ret[b][1] != 1.0f)
                ScaleSamples(bus + 1, frames * 2 - 1, ret[b][1], 2);
            // Drops the clips counted while scaling the return, so they do not show up as clips of
            // the master.
            g_ClipCountScratch = 0;
            // An effect chain on the bus replaces the built-in reverb, which runs only when
            // selected and not held.
            if (s->busChain[b])
                GetEditingServices().ProcessDxChain(s->busChain[b], bus, frames);
            else if ((s->flags & reverbOn[b]) && !(s->flags & reverbHeld[b]))
                BusReverbFloat(&s->reverb, 32767, bus, frames * 2, 2, false);
            for (int32_t i = 0; i < 2 * frames; ++i)
                block[i] += bus[i];
            // Emptied once added, so the same return is not mixed in again with the next block.
            std::memset(bus, 0, static_cast<size_t>(frames) * 8);
        }
    }
}

void MasterStrip(ProjektInfo* project, float* block, int32_t frames, uint32_t flags)
{
    MasterStrip(project, block, frames, flags, 0);
}

namespace {
// Stops at the first sample of magnitude 2^-31 or more. An empty block counts as silent, while a
// NaN does not.
bool BlockSilent(const float* block, int32_t elements)
{
    for (int32_t i = 0; i < elements; ++i)
        if (!Tiny(block[i]))
            return false;
    return true;
}
} // namespace

// Wraps MasterStrip with a sleep state and the meters. Bit 0x10 of flags enables the sleep logic
// and 0x20 the meters; bit 0x2 of pu_Flags means asleep.
void MasterStage(PlayUnit* unit, PlayState* playState, float* mix, int32_t frames, int32_t frameOffset, int unitIndex,
                 uint32_t flags)
{
    if (!unit || !unit->pu_IsMainUnit || !playState)
        return;
    ProjektInfo* project = playState->project;
    MixSettings* s = GetMixSettingsOf(project, 0);
    if (!s)
        return;
    float* block = mix + 2 * frameOffset;
    // Waking is tested on the input, before the strip, so the first audible block after silence is
    // already processed.
    if ((flags & 0x10) && (unit->pu_Flags & 0x2) && !BlockSilent(block, 2 * frames))
        unit->pu_Flags &= ~0x2u;
    if (!(unit->pu_Flags & 0x2))
        MasterStrip(project, block, frames, flags, frameOffset);
    // Sleep is decided on the strip's output. If the input is silent but a reverb or effect still
    // rings, the output is not, and the unit stays awake until the tail has faded.
    if ((flags & 0x10) && !(unit->pu_Flags & 0x2) && BlockSilent(block, 2 * frames))
        unit->pu_Flags |= 0x2;
    if ((flags & 0x20) && unitIndex >= 0 && unitIndex < MIX_UNIT_SLOTS) {
        int32_t& left = s->meterLeft[unitIndex];
        int32_t& right = s->meterRight[unitIndex];
        const bool clipL = g_ClipCountLeft != 0;
        const bool clipR = g_ClipCountRight != 0;
        // With both sides clipped the marks replace the measurement. With one side clipped the
        // block is still measured for the other, and the mark is put back afterwards because
        // measuring overwrites it.
        if (clipL && clipR) {
            left = right = METER_CLIP_MARK;
            PostPeakPosition(unit, unit->pu_MeterPosition, METER_CLIP_MARK, METER_CLIP_MARK, -1);
        } else {
            if (clipL)
                PostPeakPosition(unit, unit->pu_MeterPosition, METER_CLIP_MARK, 0, -1);
            if (clipR)
                PostPeakPosition(unit, unit->pu_MeterPosition, 0, METER_CLIP_MARK, -1);
            MeasureBlockLevels(unit, mix, frameOffset, frames, &left, &right, -1, frames, nullptr);
            if (clipL)
                left = METER_CLIP_MARK;
            if (clipR)
                right = METER_CLIP_MARK;
        }
        const int32_t words[2] = {left, right};
        for (int c = 0; c < 2; ++c) {
            // The 0.1 avoids the logarithm of zero: a level word of 0 gives about -110 dB, below
            // the starting hold of -100, and 32767 gives about 0 dB.
            const float db = static_cast<float>(20.0 * std::log10((words[c] + 0.1) * 3.0518509e-05));
            if (db > g_MasterPeakHoldDb[c])
                g_MasterPeakHoldDb[c] = db;
        }
    }
}

// Does nothing during an export or for a unit that is not the main one. MasterStage passes track
// index -1 for the master.
void PostPeakPosition(PlayUnit* unit, int32_t position, int32_t left, int32_t right, int trackIndex)
{
    if (MixHookExportRunning() || !unit || !unit->pu_IsMainUnit)
        return;
    GetMixerServices().AddMixerMeterValues(position, left, right, trackIndex);
}

// Measures the block in slices and posts a peak pair with a play position for each, so the meters
// can follow the sound within a block. Negative track indices skip the visibility test. Blocks
// under 5 frames leave the peaks untouched.
void MeasureBlockLevels(PlayUnit* unit, const float* buffer, int32_t frameOffset, int32_t frames, int32_t* leftPeak,
                        int32_t* rightPeak, int trackIndex, int32_t startOffset, SampleInfo* track)
{
    if (trackIndex >= 0) {
        if (!GetMixerServices().MixerShowsTrack(track))
            return;
    }
    if (frames < 5 || !unit)
        return;
    // Blocks above 256 frames are cut into 16 slices, shorter ones stay whole. For 1024 frames
    // that makes 64 frames a slice; a remainder of the division is not measured.
    const int32_t slice = frames > 256 ? frames / 16 : frames;
    const int slices = frames > 256 ? 16 : 1;
    double position = unit->pu_MeterPosition - startOffset;
    for (int k = 0; k < slices; ++k) {
        int l = *leftPeak;
        int r = *rightPeak;
        GetStereoPeakFloat(buffer + 2 * (frameOffset + k * slice), slice, &l, &r);
        *leftPeak = l;
        *rightPeak = r;
        // The position advances before posting, so it marks the slice's end. At speed 2, a
        // 64-frame slice moves it by 32. At speed 0 nothing is posted, which also avoids the
        // division, but the peaks are still measured.
        if (g_PlaySpeed != 0.0) {
            position = static_cast<int32_t>(position + slice / std::fabs(g_PlaySpeed));
            PostPeakPosition(unit, static_cast<int32_t>(position), *leftPeak, *rightPeak, trackIndex);
        }
    }
}

// ---- Equaliser sections ----

namespace {

// Runs one section over the channels of a block: each channel is a
// recursion in time, so the left and right recursions step side by side
// in one loop (twice the work per step the processor can overlap), each
// with the operations of its own channel in the same order.
template <class Channel>
void RunSectionChannels(float* buffer, int32_t frames, int channels, int stride, Channel* ch)
{
    // The stride is the distance between frames in floats. Two channels need a stride of at least
    // 2, or f[1] would be the next frame's first sample. One channel with stride 2 filters one
    // side of a stereo block.
    if (channels >= 2)
        for (int32_t i = 0; i < frames; ++i) {
            float* f = buffer + static_cast<ptrdiff_t>(i) * stride;
            const float left = ch[0](f[0]);
            const float right = ch[1](f[1]);
            f[0] = left;
            f[1] = right;
        }
    else if (channels == 1)
        for (int32_t i = 0; i < frames; ++i) {
            float& x = buffer[static_cast<ptrdiff_t>(i) * stride];
            x = ch[0](x);
        }
}

// A section whose channel state is two words of history (s0, s1), flushed
// of tiny values before the block.
template <class Channel>
void RunTwoWordSection(float* w, float* buffer, int32_t frames, int channels, int stride, const Channel& settings)
{
    // Both copies start with the same coefficients; the history loaded below makes them differ.
    // Working on locals spares a memory access to the section per sample.
    Channel ch[2] = {settings, settings};
    for (int c = 0; c < channels && c < 2; ++c) {
        float* h = w + kHistoryBase + 4 * c;
        FlushTiny(h[0]);
        FlushTiny(h[1]);
        ch[c].s0 = h[0];
        ch[c].s1 = h[1];
    }
    RunSectionChannels(buffer, frames, channels, stride, ch);
    // Written back so that the next block continues where this one ended; without it there would
    // be a click at each block border.
    for (int c = 0; c < channels && c < 2; ++c) {
        float* h = w + kHistoryBase + 4 * c;
        h[0] = ch[c].s0;
        h[1] = ch[c].s1;
    }
}

} // namespace

// A second-order peaking equaliser built from an allpass filter, whose output is mixed with its
// input. Coefficients must be designed beforehand, and the history carries over from block to
// block.
void PeakingSection(SectionState* st, float* buffer, int32_t frames, int channels, int stride)
{
    // The equaliser design's layout: 0 scale, 1 k, 2 c, 3 (c + 1) k, 4 m, 5 1 - m.
    float* w = st->w;
    const float g = w[0], c1 = w[2], c2 = w[3], c3 = w[4], c4 = w[5];
    struct Channel {
        float x1, x2, y1, y2;
        float g, c1, c2, c3, c4;
        float operator()(float x)
        {
            const float u = g * x;
            // The allpass step: the level is the same at all frequencies and just the phase turns,
            // set by c1 and c2. It needs the old history, so the shifts follow it.
            const float a = c1 * u + c2 * x1 + x2 - c2 * y1 - c1 * y2;
            x2 = x1;
            x1 = u;
            y2 = y1;
            y1 = a;
            // Where the allpass returns u the result is 2 * c3 * u, where it returns -u it is 2 *
            // c4 * u. With c3 = c4 = 0.5 the output is u itself, a flat response.
            return (u - a) * c4 + (u + a) * c3;
        }
    };
    Channel ch[2];
    for (int c = 0; c < 2; ++c) {
        const float* h = w + kHistoryBase + 4 * c;
        ch[c] = Channel{h[0], h[1], h[2], h[3], g, c1, c2, c3, c4};
    }
    RunSectionChannels(buffer, frames, channels, stride, ch);
    // Writes back just the channels that ran, so a mono call leaves the right side's history
    // alone.
    for (int c = 0; c < channels && c < 2; ++c) {
        float* h = w + kHistoryBase + 4 * c;
        h[0] = ch[c].x1;
        h[1] = ch[c].x2;
        h[2] = ch[c].y1;
        h[3] = ch[c].y2;
    }
}

namespace {
// A first-order shelf with pole -a. The gain at the shelf's end of the spectrum is g * (1 + k) and
// at the other end g, so k = 0 is flat.
void ShelfSection(SectionState* st, float* buffer, int32_t frames, int channels, int stride, bool high)
{
    float* w = st->w;
    const float g = w[0], a = w[1], k = w[2];
    float b0, b1;
    if (high) {
        b0 = k * (1.0f - a) * 0.5f + 1.0f;
        b1 = a + k * (a - 1.0f) * 0.5f;
    } else {
        const float m = (a + 1.0f) * k * 0.5f;
        // Example for the low shelf with a = -0.5 and k = 1: m is 0.25, b0 1.25 and b1 -0.25. The
        // gain at zero frequency is (b0 + b1) / (1 + a) = 1.0 / 0.5 = 2, that is 1 + k.
        b1 = m + a;
        b0 = m + 1.0f;
    }
    struct Channel {
        float s0, s1; // the last input (scaled) and output
        float g, a, b0, b1;
        float operator()(float x)
        {
            const float gx = g * x;
            float y = b1 * s0 + b0 * gx - a * s1;
            s0 = gx;
            // The output feeds back, so after the input stops it would decay into denormal
            // numbers, which are slow on many processors. Cutting it at 1e-30 ends the decay well
            // before that range.
            if (std::fabs(y) <= 1e-30f)
                y = 0.0f;
            s1 = y;
            return y;
        }
    };
    // The two zeros are replaced by the stored history in RunTwoWordSection.
    RunTwoWordSection(w, buffer, frames, channels, stride, Channel{0, 0, g, a, b0, b1});
}
} // namespace

void LowShelfSection(SectionState* st, float* buffer, int32_t frames, int channels, int stride)
{
    ShelfSection(st, buffer, frames, channels, stride, false);
}

void HighShelfSection(SectionState* st, float* buffer, int32_t frames, int channels, int stride)
{
    ShelfSection(st, buffer, frames, channels, stride, true);
}

// A general second-order section that keeps two words of inner state instead of separate input and
// output histories. Word 3 of the section is not used.
void BiquadSection(SectionState* st, float* buffer, int32_t frames, int channels, int stride)
{
    float* w = st->w;
    const float g = w[0], c1 = w[1], c2 = w[2], c4 = w[4], c5 = w[5];
    struct Channel {
        float s0, s1; // the last two values of the inner state
        float g, c1, c2, c4, c5;
        float operator()(float x)
        {
            // The feedback part forms the new inner value, then y applies the feedforward part.
            // Both need the old s0 and s1, so the shift comes last, with s1 taking s0 before s0 is
            // replaced.
            const float v = x - c4 * s0 - c5 * s1;
            const float y = g * v + c1 * s0 + c2 * s1;
            s1 = s0;
            s0 = v;
            return y;
        }
    };
    RunTwoWordSection(w, buffer, frames, channels, stride, Channel{0, 0, g, c1, c2, c4, c5});
}

// Bit 0 of the mask stands for the left channel, bit 1 for the right. A channel in the mask loses
// its history; one outside it keeps it, apart from tiny values, which become zero.
void ResetFilterState(SectionState* states, int count, uint32_t mask)
{
    for (int s = 0; s < count; ++s)
        for (int ch = 0; ch < 2; ++ch) {
            float* h = states[s].w + kHistoryBase + 4 * ch;
            for (int k = 0; k < 4; ++k) {
                if (mask & (1u << ch))
                    h[k] = 0.0f;
                else
                    FlushTiny(h[k]);
            }
        }
}

// Compares bit patterns, as a NaN never compares equal to itself. The pattern is the quiet NaN
// with the sign bit set, which x86 SSE arithmetic yields for invalid operations such as infinity
// minus infinity.
bool FilterStateInvalid(const SectionState* states, int count)
{
    for (int s = 0; s < count; ++s)
        for (int k = kHistoryBase; k < kHistoryBase + 8; ++k)
            if (Bits(states[s].w[k]) == 0xFFC00000u)
                return true;
    return false;
}

// Runs the bands in order over the buffer in place, cleaning the signal between them so that one
// band's bad values do not enter the next band's history. states and bands must both hold count
// entries.
void ProcessEqChain(SectionState* states, const EqBand* bands, int count, float* buffer, int32_t frames, int channels,
                    double outputGainDb, int stride)
{
    auto clean = [&]() {
        // Gathers a bit for each channel whose scan result equals the frame count, in the mask
        // format ResetFilterState takes.
        uint32_t dead = 0;
        for (int ch = 0; ch < channels && ch < 2; ++ch)
            if (CheckSilenceAndSetZeroQuick(buffer + ch, frames, stride) == frames)
                dead |= 1u << ch;
        return dead;
    };
    clean();
    for (int i = 0; i < count; ++i) {
        // A NaN in the history would feed back into every later sample, so both channels start
        // afresh.
        if (FilterStateInvalid(&states[i], 1))
            ResetFilterState(&states[i], 1, 3);
        const int type = bands[i].type;
        bool ran = true;
        // Types 4 and 5 run whatever their gain is; the others are skipped at zero gain, where
        // they would have no effect to add.
        if (type == 4 || type == 5)
            BiquadSection(&states[i], buffer, frames, channels, stride);
        else if (bands[i].gain == 0.0f)
            ran = false;
        else if (type == 1)
            LowShelfSection(&states[i], buffer, frames, channels, stride);
        else if (type == 2)
            HighShelfSection(&states[i], buffer, frames, channels, stride);
        else
            PeakingSection(&states[i], buffer, frames, channels, stride);
        if (ran)
            if (const uint32_t dead = clean())
                ResetFilterState(&states[i], 1, dead);
    }
    if (std::fabs(outputGainDb) > 0.0001) {
        // The factor is cut to steps of 1/65535. For -20 dB, 0.1 * 65535.1 is 6553.51, cut to
        // 6553, which gives about 0.09999.
        const float g = static_cast<float>(std::trunc(std::pow(10.0, outputGainDb * 0.05) * 65535.1) / 65535.0);
        for (int32_t i = 0; i < frames; ++i)
            for (int ch = 0; ch < channels && ch < 2; ++ch)
                buffer[i * stride + ch] *= g;
    }
}

// Replaces NaNs of one bit pattern and magnitudes below 2^-47 with zero, and returns how many
// zeros it met or made. The count is in samples of one channel when a stride is given, not in
// floats spanned.
int32_t CheckSilenceAndSetZeroQuick(float* buffer, int32_t count, int stride)
{
    if (stride < 1)
        stride = 1;
    int32_t zeros = 0, replaced = 0;
    bool invalid = false;
    // Eight samples decide whether the rest is scanned, which keeps the cost low for ordinary
    // signal.
    const int32_t probe = count < 8 ? count : 8;
    int32_t i = 0;
    for (; i < probe; ++i) {
        float& f = buffer[static_cast<int64_t>(i) * stride];
        const uint32_t b = Bits(f);
        if (b == 0x7FC00000u) {
            f = 0.0f;
            invalid = true;
            ++replaced;
        } else if ((b & 0x7FFFFFFFu) == 0) {
            ++zeros;
        } else if ((b & 0x78000000u) < 0x28000000u) {
            f = 0.0f;
            ++replaced;
        }
    }
    // Nothing was replaced in the probe, so the rest stays unread and unchanged. The result is
    // then at most 8, whatever the length of the block.
    if (replaced == 0)
        return zeros;
    for (; i < count; ++i) {
        float& f = buffer[static_cast<int64_t>(i) * stride];
        const uint32_t b = Bits(f);
        if (b == 0x7FC00000u) {
            invalid = true;
            f = 0.0f;
            // Exact zeros also pass the magnitude test here and are counted as replaced, so the
            // sum returned below equals count when the whole block has become zero.
            ++replaced;
        } else if ((b & 0x78000000u) < 0x28000000u) {
            f = 0.0f;
            ++replaced;
        }
    }
    if (invalid)
        TracePrintf("Invalid Float Buffer in CheckSilenceAndSetZeroQuick\n");
    return zeros + replaced;
}
