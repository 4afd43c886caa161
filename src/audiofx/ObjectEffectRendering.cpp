/*
 * Renders an object's effects into sample data, removes them or moves them to newer types. For
 * rendering, RenderSample reads a sample block by block as stereo floats, sends it through the
 * slot chains that a RenderRun has prepared, then through the plug-in chain, and writes it back to
 * the same place. RenderRun changes state on the object's own live effects and puts the rates and
 * bypasses back in its destructor, so its scope marks the time of the rendering. Removal reads the
 * object's time factors before it frees the slots that hold them.
 */
#include "audiofx/ObjectEffectRendering.h"

#include "audio/MixHooks.h"
#include "audio/VPointer.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/Converters.h"
#include "audiofx/SampleEffect.h"
#include "audiofx/TempoSettings.h"
#include "core/LogChannels.h"
#include "core/Logger.h"
#include "audio/Playback.h"
#include "model/Curves.h"
#include "model/ObjectMoves.h"
#include "model/Queries.h"
#include "model/StretchPositions.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "listeners/ViewServices.h"
#include "audio/ImportServices.h"
#include "core/MainFrameServices.h"
#include "audio/EditingServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Frames per block, not values: the stereo work buffer holds 2 * 4096 = 8192 floats.
constexpr int32_t kRenderFrames = 4096;

// The tempo, pitch and rate effects of a chain that are not bypassed.
void CollectStretchers(CAudioEffect* chain, std::vector<CAudioEffect*>& out)
{
    // Whatever is not a stretcher is searched as a chain of its own; an effect with no children
    // ends the recursion. A stretcher already bypassed is left out because ~RenderRun lifts the
    // bypass of everything collected here and would otherwise switch on what was off before.
    for (int i = 0; i < chain->GetEffectCount(); ++i) {
        CAudioEffect* e = chain->GetEffectAt(i);
        if (!dynamic_cast<CTempoPitchEff*>(e))
            CollectStretchers(e, out);
        else if (!e->IsBypassed())
            out.push_back(e);
    }
}

// The slot chains of an object, each started for the rendering with the
// project's rate; their own rates come back when the rendering ends.
class RenderRun {
public:
    // Needs an object whose slots stay in place while the run lives: chains_ and stretchers_ keep
    // plain pointers into them.
    RenderRun(PlayListEntry* object, ProjektInfo* project, int format)
    {
        InitPlaySpec(&playSpec_, project);
        playSpec_.words[5] = static_cast<uint32_t>(format) << 24;
        int32_t count = 0;
        void** slots = GetObjectSlots(object, &count);
        for (int32_t i = 0; slots && i < count; ++i) {
            auto* chain = static_cast<CAudioEffect*>(slots[i]);
            if (!chain)
                continue;
            // The chain's own rate is read before the project's replaces it, since the destructor
            // needs it.
            int32_t rate = 0;
            chain->GetAudioProperty(1, &rate);
            chain->SetAudioProperty(1, project->pi_Periods);
            chain->RemoveProperties(AFX_PROP_RESTART_ON_JUMP);
            chains_.push_back({chain, rate});
            CollectStretchers(chain, stretchers_);
        }
        // The samples already play at the object's tempo and rate (the
        // caller filled them so), and a block handed over cannot grow or
        // shrink: the stretching effects stand aside.
        for (CAudioEffect* e : stretchers_)
            e->SetBypass(true);
        SetRenderingFlag();
    }
    // Undoes the constructor: playing stops first, then each chain gets its saved rate back and
    // the stretchers lose the bypass set above. It also runs when the rendering is left early by
    // an exception.
    ~RenderRun()
    {
        for (const Chain& c : chains_) {
            c.effect->LocalPlayStop();
            c.effect->GlobalPlayStop();
            c.effect->SetAudioProperty(1, c.rate);
        }
        for (CAudioEffect* e : stretchers_)
            e->SetBypass(false);
        ClearRenderingFlag();
    }
    // A copy would stop the chains and restore their state a second time.
    RenderRun(const RenderRun&) = delete;
    RenderRun& operator=(const RenderRun&) = delete;

    // Each chain in turn pulls the block as its source, as in the mix.
    void Process(void* block, int32_t frames, int format)
    {
        for (const Chain& c : chains_)
            RunSlotChain(c.effect, block, frames, playSpec_, format);
    }

private:
    struct Chain {
        CAudioEffect* effect;
        int32_t rate;
    };
    std::vector<Chain> chains_;
    std::vector<CAudioEffect*> stretchers_;
    AFXPlaySpec playSpec_{};
};

// The plug-in chain works on floats in 16-bit units.
void ProcessPlugins(PlayListEntry* object, float* block, int32_t frames)
{
    // Without a chain on the object, or without the service, the block stays as it is.
    if (!object->ple_DxChain || !GetEditingServices().ProcessDxChain)
        return;
    // The block is interleaved stereo, so 4096 frames are 8192 values, while the chain itself is
    // told the number of frames.
    const auto n = static_cast<size_t>(2 * frames);
    std::vector<float> work(n);
    for (size_t i = 0; i < n; ++i)
        work[i] = block[i] * 32768.0f;
    GetEditingServices().ProcessDxChain(object->ple_DxChain, work.data(), frames);
    for (size_t i = 0; i < n; ++i)
        block[i] = work[i] / 32768.0f;
}

// One sample's frames [from, to) through the object's chains, written back
// in place. The chains work on floats as in the mix: a source chain whose
// effects calculate in floats behind its converter cannot hand 16-bit
// values back in place.
bool RenderSample(ProjektInfo* project, PlayListEntry* object, SampleInfo* sample, int64_t from, int64_t to)
{
    // Anything but mono is handled as two channels.
    const int channels = sample->si_Channels == 1 ? 1 : 2;
    const bool floatSamples = sample->si_BytesPerSample == 4;
    // Positions count single values, not frames: frame 1000 of a stereo sample is value 2000.
    // Reader and writer start at the same place and advance by the same number of values per
    // block; as a block is read completely before it is written, the reader never meets rendered
    // values.
    VPointer* reader = CreateVPointerForSample(sample, from * channels, VP_READ, __FILE__, __LINE__);
    VPointer* writer = CreateVPointerForSample(sample, from * channels, VP_WRITE | VP_OVERVIEW, __FILE__, __LINE__);
    if (!reader || !writer) {
        FreeVPointer(reader, __FILE__, __LINE__);
        FreeVPointer(writer, __FILE__, __LINE__);
        return false;
    }
    // 8- and 16-bit values are read in 16-bit units and written back in
    // their own.
    const float scale8 = sample->si_BytesPerSample == 1 ? 1.0f / 256.0f : 1.0f;
    // The range is twice the number of frames, matching the factor 2 in UpdateProgress below. For
    // 10000 frames the blocks are 4096, 4096 and 1808 long and the progress goes 8192, 16384,
    // 20000.
    StartGlobalProgressRes(0, 2 * (to - from), 271, 0, 1, 0);
    {
        // The inner scope ends the run, and with it restores the effects, before the progress is
        // closed and the sample pointers are freed.
        RenderRun run(object, project, AFX_FORMAT_STEREO_FLOAT);
        std::vector<float> floats(2 * kRenderFrames);
        for (int64_t at = from; at < to; at += kRenderFrames) {
            // The last block may be shorter.
            const auto frames = static_cast<int32_t>(std::min<int64_t>(kRenderFrames, to - at));
            for (int32_t f = 0; f < frames; ++f)
                for (int c = 0; c < 2; ++c) {
                    // A mono sample's value stands in both channels.
                    const size_t i = 2 * static_cast<size_t>(f) + static_cast<size_t>(c);
                    // The left value was stored just before, so floats[i - 1] is the same frame's
                    // value.
                    if (c >= channels)
                        floats[i] = floats[i - 1];
                    else
                        floats[i] = floatSamples ? ReadSampleAsFloat(reader) : ReadSampleAsShort(reader) / 32768.0f;
                }
            // The slot chains come before the plug-ins, which therefore work on their result.
            run.Process(floats.data(), frames, AFX_FORMAT_STEREO_FLOAT);
            ProcessPlugins(object, floats.data(), frames);
            for (int32_t f = 0; f < frames; ++f)
                for (int c = 0; c < channels; ++c) {
                    // For a mono sample only the left result is written; what the effects made of
                    // the right channel is dropped.
                    const float v = floats[2 * static_cast<size_t>(f) + static_cast<size_t>(c)];
                    // Float samples may keep values beyond full scale, the others are limited to
                    // the 16-bit range. For 8-bit samples the result is then divided by 256, so
                    // 16384 is written as 64.
                    WriteSampleFromFloatRounded(writer, floatSamples ? v : SaturateToShort(v) * scale8);
                }
            UpdateProgress(2 * (at + frames - from), false);
        }
    }
    EndProgress();
    FreeVPointer(reader, __FILE__, __LINE__);
    FreeVPointer(writer, __FILE__, __LINE__);
    return true;
}

} // namespace

bool ApplyObjectEffectsToSamples(ProjektInfo* waveProject, PlayListEntry* object, bool whole)
{
    if (!waveProject || !object)
        return false;
    // The range is in frames of the wave project, with the end exclusive.
    int64_t from = 0, to = waveProject->pi_Size;
    if (whole) {
        object->ple_Flags |= PLE_RENDERING_WHOLE;
    } else {
        from = object->ple_StartSample;
        // The nearest of three ends counts. With a start of 1000, a source end of 9000, a project
        // of 8000 frames and a length of 5000 in the arrangement, the end is 6000.
        to = std::min<int64_t>({object->ple_EndSample, waveProject->pi_Size,
                                from + static_cast<int64_t>(object->ple_EndZeit) - object->ple_StartZeit});
    }
    // The chains read the object's source: it must be this one-track wave project.
    bool rendered = from >= 0 && from < to && waveProject->pi_SampleInfoCount == 1;
    // After a failure the && keeps further samples from being rendered, and an empty or negative
    // range renders none.
    for (SampleInfo* sample : TracksOf(waveProject))
        rendered = rendered && RenderSample(waveProject, object, sample, from, to);
    // The project is saved before the others that use the sample are refreshed. A failed save is
    // only logged: the samples in the project have changed all the same, so the result stays true.
    if (rendered) {
        MarkProjektChanged(waveProject, __FILE__, __LINE__);
        GetViewServices().RedrawArrangement(waveProject, 0);
        // The rendered sound replaces the old one for good.
        if (!SaveProjekt(waveProject))
            TracePrintf("ApplyObjectEffectsToSamples: the wave project could not be saved\n");
        GetImportServices().RefreshProjectsUsingSample(waveProject);
    }
    // Cleared on success and failure alike, so the flag does not outlast the call.
    object->ple_Flags &= ~PLE_RENDERING_WHOLE;
    return rendered;
}

// The chain itself counts as a match, so a slot that holds the effect directly is found too.
// Effects are compared by address, not by kind.
bool ChainContainsEffect(CAudioEffect* chain, const CAudioEffect* effect)
{
    if (!chain || !effect)
        return false;
    if (chain == effect)
        return true;
    for (int i = 0; i < chain->GetEffectCount(); ++i)
        if (ChainContainsEffect(chain->GetEffectAt(i), effect))
            return true;
    return false;
}

// A null project means the current one. When nothing is found, nameOut keeps its old content, so
// callers must go by the returned pointer.
PlayListEntry* FindObjectWithEffect(const CAudioEffect* effect, ProjektInfo* project, std::string* nameOut)
{
    if (!project)
        project = GetMainFrameServices().GetCurrentProject();
    if (!project || !effect)
        return nullptr;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track)) {
            int32_t count = 0;
            void** slots = GetObjectSlots(object, &count);
            // An object may have no slot array at all, and single slots may be empty, which
            // ChainContainsEffect answers with false.
            for (int32_t i = 0; slots && i < count; ++i)
                if (ChainContainsEffect(static_cast<CAudioEffect*>(slots[i]), effect)) {
                    if (nameOut)
                        *nameOut = std::string("\"") + object->ple_Name + "\"";
                    return object;
                }
        }
    return nullptr;
}

void RemoveObjectAudioEffects(PlayListEntry* object, ProjektInfo* project, bool keepProjectTempo, bool noRedraw)
{
    // The project may be left out; it is then looked up from the object.
    if (!project && object)
        project = FindVIPOfObject(object);
    if (!object || !project)
        return;
    // The lock covers the whole removal, from the volume to the curves, so the factors, the slots
    // and the plug-in chain change as one step for others that take it.
    EnterEngineEffectLock();
    object->ple_Volume = 0xFFFF;
    if (object->ple_AudioFX) {
        // An audio object keeps its factors in its slots: they outlive them.
        const double resample = GetPlayListEntryTimeFactor(object, TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION, project);
        // Both factors must be read before FreeObjectAudioChain. Without keepProjectTempo the two
        // parts are multiplied: a speed factor of 1.25 and a tempo factor of 0.8 give 1.0, and
        // then no tempo is set again below.
        const double tempo = keepProjectTempo
                                 ? GetPlayListEntryTimeFactor(object, TSPS_RES_FLAG_USER_DEFINED_EFFECT, project)
                                 : GetObjectSpeedFactor(object) * GetProjektTempoFactor(project, object);
        FreeObjectAudioChain(object);
        // A factor within a millionth of 1 counts as neutral and is not set again; the tolerance
        // absorbs rounding in the product above.
        if (std::fabs(resample - 1.0) > 1e-6)
            SetPlayListEntryTimeFactor(object, resample, TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION | TSPS_RES_FLAG_UPDATE,
                                       project);
        if (std::fabs(tempo - 1.0) > 1e-6)
            SetPlayListEntryTimeFactor(object, tempo, TSPS_RES_FLAG_USER_DEFINED_EFFECT | TSPS_RES_FLAG_UPDATE,
                                       project);
        // Runs after both factors are back, as it applies what the object holds by then.
        ApplyObjectTimeFactor(project, object, false);
        object->ple_Flags |= PLE_REDRAW;
    }
    // The chain's address is passed, not its value, and the call comes even for an object without
    // slots, which may still have plug-ins.
    GetEditingServices().ReleaseDxChain(&object->ple_DxChain);
    for (int32_t curve : {69, 70, 71}) // the plug-ins' parameter curves
        RubberDeleteCurve(object, curve);
    LeaveEngineEffectLock();
    // The redraw waits until the engine lock is released. The flag may also have been set before
    // this call; with noRedraw it stays on the object.
    if ((object->ple_Flags & PLE_REDRAW) && !noRedraw)
        MarkChangedTracksForRedraw(project);
}

void ApplyObjectAudioFX(ProjektInfo* project, PlayListEntry* object, bool render)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP || !object || !object->ple_AudioFX ||
        object->ple_AudioFXCount < 1)
        return;
    // The block command works on the given project, so an object from another arrangement would
    // never be marked by the loop below.
    if (FindVIPOfObject(object) != project) {
        TracePrintf("ApplyObjectAudioFX: the PLE is not in the VIP\n");
        return;
    }
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track)) {
            // The command goes by the marks, so this object must be the only one marked when it
            // runs. The others move their mark from one bit to the other; those that were unmarked
            // are not touched.
            if (o == object)
                o->ple_Flags |= PLE_SELECTED;
            else if (o->ple_Flags & PLE_SELECTED)
                o->ple_Flags = (o->ple_Flags & ~PLE_SELECTED) | PLE_WAS_SELECTED;
        }
    GetEditingServices().RunBlockCommand(project, BLOCK_COMMAND_RENDER_EFFECTS);
    if (render)
        RemoveObjectAudioEffects(object, project, false, false);
}

// Each pair of kinds is handled by itself. The old effect is not removed but switched off and made
// invisible, while its successor takes over the settings.
bool UpgradeChainEffects(CAudioEffChain* chain, int owner)
{
    if (!chain)
        return false;
    struct Upgrade {
        int32_t from, to;
        bool visibleOnly; // only an old effect the user sees is carried over
    };
    static constexpr Upgrade kUpgrades[] = {{200, 350, true}, {202, 362, true}, {237, 3, false}};
    constexpr uint32_t kNoCreate = AFX_FIND_NO_CREATE;
    bool upgraded = false;
    for (const Upgrade& u : kUpgrades) {
        // This skip must stay ahead of PushPosition: each push needs its pop, so the code between
        // them must not leave the loop body early.
        if (!IsKindInDefaultConfiguration(u.to, owner))
            continue;
        chain->PushPosition();
        CAudioEffect* old = chain->FindFirstEff(u.from, kNoCreate);
        CAudioEffect* successor = chain->FindFirstEff(u.to, kNoCreate);
        // An old dynamics effect set far beyond what its successor takes stays as it is.
        if (old && !(u.from == 237 && old->GetParameterValueById(31) > 8000.0f)) {
            // A missing successor is inserted switched off. It stays off when the old effect was
            // not in use, and nothing counts as upgraded then.
            if (!successor && (successor = InsertEffectOfKind(chain, u.to, owner, 0)))
                successor->SwitchOn(false);
            // A second run finds the old effect switched off and carries nothing over, so later
            // changes to the successor are not overwritten. The old one goes off before the
            // successor goes on, which gets its settings while it is still off; thus the two are
            // not switched on together by this step.
            if (old->IsOn(true) && (!u.visibleOnly || !old->HasProperty(AFX_PROP_INVISIBLE)) && successor) {
                old->SwitchOn(false);
                successor->CopyEffectSettings(old, 0x40);
                successor->SwitchOn(true);
                old->AddProperties(AFX_PROP_INVISIBLE);
                upgraded = true;
            }
        }
        chain->PopPosition();
    }
    return upgraded;
}

// The result tells whether the first slots examined held a chain, not whether an effect was
// upgraded. With neither a project nor an object to examine it is true.
bool UpgradeOldEffects(ProjektInfo* project, PlayListEntry* object)
{
    bool complete = true;
    auto upgrade = [&](void** slots, int32_t count, int owner) {
        // Only slot 0 is looked at. The kind is checked before the cast to CAudioEffChain, which
        // would be invalid for a single effect.
        auto* chain = slots && count > 0 ? static_cast<CAudioEffect*>(slots[0]) : nullptr;
        if (!chain || chain->GetEffectKind() != AFX_KIND_CHAIN) {
            complete = false;
            return;
        }
        UpgradeChainEffects(static_cast<CAudioEffChain*>(chain), owner);
    };
    // Master slots are examined only for an arrangement; other kinds of project are passed over
    // without making the result false.
    if (project && project->pi_Kind == PROJEKT_KIND_VIP && project->pi_AudioFX)
        upgrade(project->pi_AudioFX, project->pi_AudioFXCount, AFX_OWNER_MASTER);
    if (object && object->ple_AudioFX)
        upgrade(object->ple_AudioFX, object->ple_AudioFXCount, AFX_OWNER_OBJECT);
    return complete;
}

void AudioEngineLog(const char* text)
{
    // Created once, on the first call, even if that call has no text.
    static CLoggerRegistryItem s_channel("AudioEngine", 1);
    if (!text)
        return;
    std::string line = text;
    // Text that already holds a carriage return is left as it is, so existing line ends are not
    // doubled. Otherwise the search resumes two places on, behind the inserted pair: in "a\nb" the
    // break at 1 becomes two characters and the search goes on at 3, not at the new line feed at
    // 2.
    if (line.find('\r') == std::string::npos)
        for (size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at + 2))
            line.replace(at, 1, "\r\n");
    // The text is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    LogPrintfEx(s_channel.GetLevel(), 0, "%s", line.c_str());
}
