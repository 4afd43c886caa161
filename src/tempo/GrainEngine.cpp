/*
 * Produces one output block by letting the current mode's scheduler place grains, then summing the
 * grains that overlap the block. Synthesize picks the slots and grain length, runs the scheduler,
 * writes the mix and only then advances the stream positions. The schedulers receive the engine
 * itself and share its grain table, slots and block ends. The source and slots pointers must be
 * set before a block is synthesized.
 */
#include "tempo/GrainEngine.h"

#include "tempo/BeatSlicing.h"
#include "tempo/GrainSplicing.h"
#include "tempo/InputRing.h"
#include "tempo/StretchEngine.h"

#include <algorithm>

namespace {

// Which slot each mode synthesizes into, with which grain length, and how
// many slots its first call starts.
struct ModeLayout {
    int32_t slot;
    bool longGrains;
    int32_t slotsStarted;
};

// Multi-voice takes one slot per voice from slot 0 up. The default covers grain splicing, in slot
// 1.
ModeLayout LayoutOf(int32_t mode)
{
    switch (mode) {
    case StretchEngine::kBeatSlicing: return {0, false, 1};
    case StretchEngine::kPhaseVocoder: return {0, true, 1};
    case StretchEngine::kMultiVoice: return {0, false, 5};
    case StretchEngine::kMixed: return {3, true, 1};
    default: return {1, false, 1};
    }
}

} // namespace

std::span<const int32_t> GrainEngine::RegionBeats(const StretchEngine& engine, bool firstCall)
{
    if (!engine.analyseBeats)
        return beats;
    // The onsets, filtered to the tempo's grid when the tempo is known.
    if (firstCall) {
        // The tempo is taken over on the first call only; a later change of the hint has no effect
        // until the next first call.
        grid = GridFilter{};
        grid.tempo = engine.beatTables.tempoHint;
        grid.sampleRate = engine.settings.sampleRate;
    }
    if (grid.tempo <= 0)
        return onsets;
    // The result is a view of the filter's own storage, so use it before filtering again.
    grid.Filter(onsets, engine.onsetDetector.levels, {});
    return grid.filtered;
}

int32_t GrainEngine::VoicesOf(int32_t voiceType)
{
    if (voiceType >= 1 && voiceType <= 6)
        return 3;
    if (voiceType == 7 || voiceType == 8)
        return 4;
    return 1;
}

// Lowers the level as voices add up, but never raises it: 3 voices give 1 / 1.8 = 0.56, 4 give
// 0.42, and 1 is capped at 1.
double GrainEngine::VoiceGain(int32_t voices) { return voices > 0 ? std::min(1.0, 1.0 / (0.6 * voices)) : 1.0; }

void GrainEngine::Init()
{
    grains.Init();
    scratch.Free();
    tailWindow.Free();
    headWindow.Free();
}

void GrainEngine::FreeGrains() { Init(); }

bool GrainEngine::ReadScratch(AccountedArray<float>& target, int32_t position, int32_t frames)
{
    // A filled buffer is kept whatever position or length is asked for; free it first to read
    // another place.
    if (target)
        return true;
    if (frames <= 0 || !target.Alloc(4 * frames + 100, GrainRecord::kOpenCategory))
        return false;
    ReadInputRing(source->ring, source->feed, {position, frames, true, true}, target.Data(), nullptr);
    return true;
}

bool GrainEngine::Synthesize(StretchEngine& engine, FactorSet& factors, const SynthesisBlock& block)
{
    const int32_t mode = engine.grainMode;
    // The factors are reset in the caller's own set, so the caller sees them changed after the
    // block.
    if (mode == StretchEngine::kGrainSplicing || mode == StretchEngine::kPhaseVocoder ||
        mode == StretchEngine::kMixed || mode == 6)
        factors.grainResampleFactor = 1.0;
    if (mode != StretchEngine::kMixed)
        factors.grainStretchFactor = 1.0;
    const int32_t outPos = engine.outputPosition;
    // An analysis pass leaves the block ends of the previous synthesis in place.
    if (!block.analysisOnly) {
        outputEnd = outPos + block.frames;
        inputEnd = engine.inputPosition + static_cast<int32_t>(block.frames / factors.stretchFactor);
    }
    const ModeLayout layout = LayoutOf(mode);
    // Has to precede the start below, which passes the template to the new slots.
    slotTemplate.grainLength = layout.longGrains ? engine.grainLengthLong : engine.grainLengthShort;
    if (block.firstCall)
        for (int32_t i = 0; i < layout.slotsStarted; ++i)
            slots->Start(layout.slot + i, slotTemplate);
    if (mode == StretchEngine::kMixed)
        (*slots)[layout.slot].excluded = 1;
    const double gain = mode == StretchEngine::kMultiVoice ? VoiceGain(VoicesOf(multiVoice.voiceType)) : 1.0;
    SpliceResult result = SpliceResult::Done;
    if (mode == StretchEngine::kPhaseVocoder) {
        if (!VocoderSchedule(*this, (*slots)[layout.slot], factors, outputEnd, block.firstCall))
            result = SpliceResult::Failed;
    } else if (mode == StretchEngine::kMixed) {
        ProcessSlot& master = (*slots)[layout.slot];
        master.vocoder = engine.slotVocoder;
        regionGrainLong = engine.grainLengthLong;
        regionGrainShort = engine.grainLengthShort;
        // Regions already running are continued only when the scheduling before them succeeded.
        if (!RegionSchedule(*this, master, factors, outPos, outputEnd, RegionBeats(engine, block.firstCall),
                            block.firstCall) ||
            !ContinueRegions(*this, factors, outPos, outputEnd))
            result = SpliceResult::Failed;
    } else if (mode == StretchEngine::kMultiVoice) {
        // Fetched once so that all voices of the block work from the same marks.
        const std::vector<PitchMark> marks = engine.pitchMarks ? engine.pitchMarks->Marks() : std::vector<PitchMark>{};
        const PsolaBlock psola{outPos, outputEnd, block.firstCall, engine.pitchFactorMode, engine.settings.sampleRate};
        for (int32_t voice = 0; voice < VoicesOf(multiVoice.voiceType) && result != SpliceResult::Failed; ++voice) {
            multiVoice.voice = voice;
            if (!PsolaVoice(*this, factors, psola, (*slots)[layout.slot + voice], multiVoice, marks))
                result = SpliceResult::Failed;
        }
    } else if (mode == StretchEngine::kBeatSlicing) {
        const bool fromAnalysis = engine.analyseBeats != 0;
        // Slicing takes the onsets as detected, without the tempo grid that RegionBeats applies.
        const std::span<const int32_t> table = fromAnalysis ? std::span<const int32_t>(onsets) : beats;
        if (!SliceSchedule(*this, (*slots)[layout.slot], factors, outputEnd, table, fromAnalysis, block.firstCall))
            result = SpliceResult::Failed;
    } else {
        result = SpliceSchedule(*this, (*slots)[layout.slot], factors, outPos, outputEnd, block.firstCall);
    }
    // Analysis ends here: nothing is mixed and the stream positions stay put.
    if (block.analysisOnly)
        return result != SpliceResult::Failed;
    // Runs after a failed schedule too: the grains already made are still mixed and the positions
    // advance, and the failure is reported at the end.
    if (block.out16)
        grains.WriteGrains16(block.out16, outPos, outputEnd, 2, gain);
    else
        grains.WriteGrainsFloat(block.outFloat, outPos, outputEnd, 2, gain);
    engine.outputPosition += block.frames;
    // The input advances by the output divided by the stretch, rounded down: 1000 frames at factor
    // 2 use 500. It matches inputEnd above.
    engine.inputPosition += static_cast<int32_t>(block.frames / factors.stretchFactor);
    slots->Retire();
    restart = 0;
    // An offline run that has finished goes back to the template's start positions. Its remaining
    // grains are dropped so that they do not sound in the new pass; the scratch and correlation
    // windows are kept.
    if (slots->AnyFinished() && runType == 2) {
        slots->ClearFinished(true);
        engine.outputPosition = slotTemplate.outStart;
        engine.inputPosition = slotTemplate.startIn;
        restart = 1;
        grains.FreeGrains();
    }
    slots->ClearFinished(false);
    return result != SpliceResult::Failed;
}
