/*
 * Turns one block of interleaved stereo samples into tempo- and pitch-changed output through a
 * stretch engine and an input ring, both held by a StretchControl. ProcessTempoPitchBlock drives
 * it: clamp the factors, create or rebuild the engine, set it up for the algorithm, pull input
 * ahead into the ring, let the engine render, then move the stream counters. Stream counters and
 * needs are in samples, ring positions in frames, hence the many divisions by 2. The control
 * carries its state from block to block, so blocks of one stream must come in order.
 * InstallTempoServices hooks these functions into the service tables, and RemoveTempoServices
 * unhooks them.
 */
#include "tempo/TempoPitchCall.h"

#include "tempo/TempoAnalysis.h"

#include "audiofx/Converters.h"
#include "audio/TempoServices.h"
#include "audiofx/TempoEngineServices.h"
#include "dsp/TimeStretchKernels.h"
#include "tempo/BeatMarkers.h"
#include "tempo/EqDesign.h"
#include "tempo/EffectUpstream.h"
#include "tempo/InputRing.h"
#include "tempo/StretchDiagnostics.h"
#include "tempo/StretchEngine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kLookAhead = 120000;
constexpr int32_t kLargestMultiplier = 100;
constexpr int32_t kPdaVersionParameter = 1011;
constexpr int32_t kHarmonizerOffsetParameter = 1012;

// Bits of StretchControl::algorithmFlags.
constexpr uint32_t kMixed = 0x2, kSplicing = 0x8, kBeatSlicing = 0x4, kMixedSplicing = 0x20, kVoices = 0x10,
                   kVocoder = 0x200, kUndefinedA = 0x400, kResampleOnly = 0x80, kMixedVocoder = 0x800,
                   kUndefinedB = 0x1000;

// More than one octave and at most two, up or down: 12 semitones is not far, 12.5 and 24 are.
// Resampling alone has no far pitch.
bool IsFarPitch(float pitch, uint32_t flags)
{
    return flags != kResampleOnly && ((pitch > 12 && pitch <= 24) || (pitch >= -24 && pitch < -12));
}

// The tempo bands in the order they are tested, with the multiplier each gives.
struct TempoBand {
    bool (*holds)(float tempo);
    int32_t multiplier;
};
// Within the clamped range of 0.1 to 10 exactly one band holds for a tempo. The edges belong to
// one side only: 2 is in the last band, 0.25 in the middle one.
constexpr TempoBand kTempoBands[] = {
    {[](float t) { return (t > 4 && t <= 10) || (t >= 0.1f && t < 0.25f); }, 5},
    {[](float t) { return (t > 2 && t <= 4) || (t >= 0.25f && t < 0.5f); }, 2},
    {[](float t) { return t >= 0.5f && t <= 2; }, 1},
};

// The old engine takes its stream counters and settings with it. lastRingSize follows only on
// success, so a changed ring size whose allocation failed still differs at the next block and is
// tried again.
void Recreate(StretchControl& control, int32_t sampleRate)
{
    DestroyStretchEngine(&control);
    if (CreateStretchEngine(control, control.blockMultiplier, sampleRate))
        control.lastRingSize = control.ringSize;
}

// Both resampler qualities of the settings, which the engine takes them from.
void SetQuality(EngineSettings& settings, int32_t quality) { settings.quality = settings.secondQuality = quality; }

// Parameter 15 read as an integer: 24 the polyphase resampler (not under
// automation), 0 the linear one; any other value keeps the quality.
void TakeQuality(StretchEngine& engine, CTempoPitchEff& effect)
{
    const auto value = static_cast<int32_t>(effect.GetParameterValueById(CTempoPitchEff::kQuality));
    if (value == ResamplerStage::kPolyphase && !engine.automation)
        SetQuality(engine.settings, ResamplerStage::kPolyphase);
    else if (value == ResamplerStage::kLinear)
        SetQuality(engine.settings, ResamplerStage::kLinear);
}

// One row of the algorithm table.
struct AlgorithmSetUp {
    int32_t grainMode;
    int32_t analysisKind;
    int32_t slotParam;
    float modeFactor; // 0: unchanged
};

void Apply(StretchEngine& engine, const AlgorithmSetUp& setUp)
{
    engine.grainMode = setUp.grainMode;
    engine.analysisKind = setUp.analysisKind;
    engine.slotParam = setUp.slotParam;
    if (setUp.modeFactor != 0)
        engine.modeFactor = setUp.modeFactor;
}

// Built anew for each block, after the last possible Recreate: the engine reference would dangle
// if the control's engine were replaced while this is in use.
struct CallContext {
    StretchControl& control;
    CTempoPitchEff& effect;
    StretchEngine& engine;
    bool narrow;
    float inverseTempo;
    int32_t samples; // of the block
};

// The engine set up for the algorithm bit; the input the block needs, in samples.
int32_t SetUpAlgorithm(const CallContext& call)
{
    StretchEngine& engine = call.engine;
    EngineSettings& settings = engine.settings;
    const StretchControl& control = call.control;
    // The previous factor stays the last block's: the engine redesigns its
    // resampler when the factor asked for differs from it.
    engine.resampleFactor = engine.formantFactor = SemitonesToFactor(control.pitch);
    // The fallback to splicing goes into the settings only. The control keeps the algorithm asked
    // for, which InputToPull and PrepareFactorCurve go by and which is copied into the settings
    // again at the next block.
    uint32_t flags = settings.algorithmFlags;
    // Fewer than two beats give the mixed mode nothing to cut at; the
    // algorithms without a mode of their own splice.
    if ((flags == kMixed && control.beatCount < 2) || flags == kUndefinedA || flags == kUndefinedB)
        flags = settings.algorithmFlags = kSplicing;
    const double n = call.samples;
    // The settings go in before stretchFactor is read, so the need matches this block's values.
    // With 4096 samples and a factor of 1.5 the quotient is 2730.67: 2731 rounded, 2730 cut off.
    auto byStretch = [&](bool rounded) {
        engine.UpdateSettings(settings);
        // Dividing by zero would give an infinite need that no integer can hold. A need of 0
        // instead makes ProcessTempoPitchBlock return before the engine renders.
        if (engine.stretchFactor == 0) {
            EmitStretchDiagnostic("Resulting Timefaktor falsch");
            return 0;
        }
        const double need = n / engine.stretchFactor;
        return static_cast<int32_t>(rounded ? std::round(need) : need);
    };
    // The whole value is compared, not single bits, so flags that equal none of the cases end in
    // the default with a need of 0.
    switch (flags) {
    case StretchControl::kEffectVoices:
        Apply(engine, {StretchEngine::kMultiVoice, StretchEngine::kPitchMarkAnalysis, 800, 0});
        engine.formantFactor = control.formant;
        engine.pitchFactorMode = 2;
        engine.UpdateSettings(settings);
        // The need comes from the inverse tempo, not from stretchFactor: at tempo 2 it is 0.5, so
        // 4096 samples of output need 8192 of input.
        return static_cast<int32_t>(n / call.inverseTempo);
    case kMixed:
        Apply(engine, {StretchEngine::kMixed, StretchEngine::kOnsetAnalysis, 800, 15.0f});
        // This case is reached only with two beats or more, so with analyseBeats at 0 FillsAhead
        // is false and the ring is not filled ahead.
        engine.analyseBeats = 0;
        SetQuality(settings, ResamplerStage::kLinear);
        return byStretch(false);
    case kVocoder:
        Apply(engine, {StretchEngine::kPhaseVocoder, StretchEngine::kNoAnalysis, 500, 0});
        engine.analyseBeats = 0;
        TakeQuality(engine, call.effect);
        return byStretch(false);
    case kMixedSplicing:
    case kMixedVocoder:
        Apply(engine, {StretchEngine::kMixed, StretchEngine::kOnsetAnalysis, flags == kMixedVocoder ? 800 : 250, 5.0f});
        engine.longTransitions = call.effect.GetParameterValueById(CTempoPitchEff::kLongTransition) < 0.5f ? 1 : 0;
        engine.slotVocoder = flags == kMixedVocoder ? 1 : 0;
        // Narrow means that the host brought more than one beat. The engine then does no beat
        // analysis of its own, and FillsAhead turns false for this mode.
        engine.analyseBeats = call.narrow ? 0 : 1;
        TakeQuality(engine, call.effect);
        return byStretch(true);
    case kBeatSlicing:
        Apply(engine, {StretchEngine::kBeatSlicing, StretchEngine::kOnsetAnalysis, 100, 25.0f});
        engine.analyseBeats = call.narrow ? 0 : 1;
        TakeQuality(engine, call.effect);
        return byStretch(false);
    case kSplicing:
        Apply(engine, {StretchEngine::kGrainSplicing, StretchEngine::kOnsetAnalysis, 100, 5.0f});
        TakeQuality(engine, call.effect);
        return byStretch(true);
    case kResampleOnly:
        Apply(engine, {StretchEngine::kGrainSplicing, StretchEngine::kNoAnalysis, 100, 0});
        engine.resampleOnly = 1;
        engine.resampleFactor = call.inverseTempo;
        if (engine.automation) {
            SetQuality(settings, ResamplerStage::kLinear);
            settings.inverseTempo = engine.resampleFactor = SemitonesToFactor(control.pitch);
        } else {
            SetQuality(settings, ResamplerStage::kPolyphase);
        }
        engine.UpdateSettings(settings);
        return engine.automation ? 0 : static_cast<int32_t>(n / settings.inverseTempo);
    case kVoices:
        Apply(engine, {StretchEngine::kMultiVoice, StretchEngine::kPitchMarkAnalysis, 800, 0});
        SetQuality(settings, ResamplerStage::kLinear);
        engine.pdaVersion = settings.pdaVersion = static_cast<int32_t>(
            call.effect.GetParameterValueById(kPdaVersionParameter));
        // Read from the options because engine.automation is forced to 0 for this algorithm and
        // could not tell the two modes apart.
        engine.pitchFactorMode = (control.options & StretchControl::kAutomation) ? 1 : 0;
        engine.grainEngine.multiVoice.harmonizerOffset = call.effect.GetParameterValueById(kHarmonizerOffsetParameter);
        engine.UpdateSettings(settings);
        return static_cast<int32_t>(n / call.inverseTempo);
    default: return 0;
    }
}

// Whether the mode reads its input through a ring filled ahead.
bool FillsAhead(const StretchEngine& engine, int32_t beatCount)
{
    // Splicing still fills ahead with up to three host beats, the beat-based modes only without
    // usable beats or when the engine analyses them itself. The phase vocoder falls to the default
    // and does not fill ahead.
    switch (engine.grainMode) {
    case StretchEngine::kMultiVoice: return true;
    case StretchEngine::kGrainSplicing: return beatCount <= 3;
    case StretchEngine::kBeatSlicing:
    case StretchEngine::kMixed:
    case 6: return engine.analyseBeats || beatCount <= 1;
    default: return false;
    }
}

// The input pull of a block that is not the first: up to the slots' reach
// plus the ring's length ahead.
int32_t InputToPull(const StretchControl& control, const StretchEngine& engine, int32_t need)
{
    // The reach is a frame position doubled into samples. Once the caller adds the result, pulled
    // stands at reach + need + ring size: with a ring of 90000, 85096 pulled, and reach and need
    // of 4096 each, the pull is 13096 and pulled becomes 98192.
    const int32_t pulled = engine.stream.pulled;
    const int32_t reach = 2 * (control.algorithmFlags == kUndefinedA ? static_cast<int32_t>(engine.stream.consumed / 2)
                                                                     : engine.slots.MaxPullPosition());
    if (!(control.algorithmFlags & (StretchControl::kEffectVoices | kVoices)))
        return need - pulled + reach + control.ringSize;
    // The same sum as above. A negative one means that pulled is beyond reach + need + ring size,
    // and the other expression then stays positive as long as reach and need are not negative.
    const int32_t sum = control.ringSize - pulled + reach + need;
    return sum >= 0 ? sum : pulled - control.ringSize + need;
}

// The curve of a fresh automated stream: emptied, averaging over a window
// that follows the algorithm, allocated for a few blocks and bound to the
// effect.
bool PrepareFactorCurve(FactorCurve& curve, const StretchControl& control, CTempoPitchEff* effect)
{
    const uint32_t flags = control.algorithmFlags;
    // A mix buffer of 4096 frames at tempo 2 gives (16384 + 80000) × 2 = 192768. Beat slicing
    // scales neither this capacity nor its window with the tempo.
    double capacity = control.mixBufferLength * 4.0 + 80000;
    if (!(flags & kBeatSlicing))
        capacity *= control.tempo;
    curve.Clear();
    curve.window = flags & kVocoder       ? static_cast<int32_t>(control.tempo * 30000)
                   : flags & kBeatSlicing ? 70000
                   : flags & kSplicing    ? static_cast<int32_t>(control.tempo * 70000)
                                          : 10000;
    // The caller gives up the block while the ring is still marked fresh, so the next block
    // prepares the curve again.
    if (!curve.Alloc(static_cast<int32_t>(capacity)))
        return false;
    BindFactorCurve(curve, effect, 0, 1, 1.0 / control.tempo);
    return true;
}

// Only reports; the block goes on with the qualities as they are.
void CheckQualities(const StretchEngine& engine)
{
    auto valid = [](int32_t quality) { return quality >= 0 && quality <= ResamplerStage::kPolyphase; };
    if (!valid(engine.quality) || !valid(engine.settings.quality))
        EmitStretchDiagnostic("Parameter ResamQuality ungültig");
}

} // namespace

// A tempo of 0 counts as unset and becomes 1, while a negative one is clamped to 0.1.
// InverseTempoOf relies on this, as it divides by the tempo.
void ClampStretchFactors(StretchControl& control)
{
    if (control.tempo == 0)
        control.tempo = 1.0f;
    control.tempo = std::clamp(control.tempo, 0.1f, 10.0f);
    control.pitch = std::clamp(control.pitch, -24.0f, 24.0f);
}

// True when the engine has to be rebuilt with the new blockMultiplier. lastTempo and lastPitch
// move only on a crossing; changes inside a band leave them, which is enough since only band
// membership is compared.
bool CrossTempoPitchBands(StretchControl& control)
{
    if (control.algorithmFlags == 0)
        return false;
    const bool far = IsFarPitch(control.pitch, control.algorithmFlags);
    bool pitchBandChanged = far != IsFarPitch(control.lastPitch, control.algorithmFlags);
    control.pitchBandFactor = far ? 2 : 1;
    for (const TempoBand& band : kTempoBands) {
        // From tempo 1 to 3 the first band holds for neither value and the second only for 3, so
        // the multiplier becomes 2.
        if (band.holds(control.tempo) == band.holds(control.lastTempo))
            continue;
        control.blockMultiplier = band.multiplier;
        // Both crossings are settled in one rebuild: tempo 1 to 3 with pitch 0 to 15 gives 2 × 2 =
        // 4. Without moving lastPitch here the next block would find the pitch crossing again and
        // rebuild once more.
        if (pitchBandChanged) {
            control.blockMultiplier *= control.pitchBandFactor;
            control.lastPitch = control.pitch;
        }
        control.lastTempo = control.tempo;
        return true;
    }
    if (!pitchBandChanged)
        return false;
    // A pitch crossing alone doubles the multiplier on the way out and halves it on the way back.
    // Halving 1 gives 0 in integers, which the lower bound lifts to 1 so that the block length
    // does not become 0.
    control.blockMultiplier = std::clamp(far ? 2 * control.blockMultiplier : control.blockMultiplier / 2, 1,
                                         kLargestMultiplier);
    control.lastPitch = control.pitch;
    return true;
}

float InverseTempoOf(float tempo, float pitch)
{
    float r = 1.0f / std::fabs(tempo);
    if (pitch == 1.0f || r != 1.0f) {
        // Values next to 1 are moved to a fixed small distance from it: a tempo of 0.999995 gives
        // about 1.000005 and returns 1.00001. Exactly 1 stays 1 unless the pitch is 1.
        if (r >= 1.0f && r <= 1.00001f)
            r = 1.00001f;
        else if (r >= 0.999999f && r < 1.00001f)
            r = 0.999999f;
    }
    return r;
}

// The size is in samples and is asked for only when the engine is first created, so the tempo and
// beat count of that block decide it. For resampling alone, 4096 frames at tempo 1 give 2048 and
// are raised to 40000.
int32_t RingSizeFor(uint32_t flags, bool narrow, float tempo, int32_t mixBufferLength)
{
    switch (flags) {
    case kVoices:
    case StretchControl::kEffectVoices: return 40000;
    case kVocoder: return 30000;
    case kBeatSlicing: return narrow ? 30000 : 90000;
    case kMixedSplicing:
    case kMixedVocoder: return narrow ? 28000 : 90000;
    case kSplicing:
    case kUndefinedA: return narrow ? 28000 : 70000;
    case kResampleOnly: return std::max(40000, static_cast<int32_t>(mixBufferLength * tempo) / 2);
    default: return 90000;
    }
}

// The control owns both objects from here on, even when the ring's Init fails and false is
// returned. Its old pointers are overwritten without being freed, so DestroyStretchEngine has to
// run first on a control that has an engine.
bool CreateStretchEngine(StretchControl& control, int32_t blockMultiplier, int32_t sampleRate)
{
    auto* ring = new InputRing;
    auto* engine = new StretchEngine(control.mixBufferLength, blockMultiplier);
    engine->settings.sampleRate = sampleRate;
    control.ring = ring;
    control.engine = engine;
    control.engineCreated = 1;
    return ring->Init(control.is16Bit ? InputRing::kFormat16 : 0, 1, control.ringSize, control.mixBufferLength);
}

// The ring's contents are freed before the ring itself. The cleared pointers make a second call
// harmless and let ProcessTempoPitchBlock see that there is no engine.
void DestroyStretchEngine(StretchControl* control)
{
    if (!control)
        return;
    if (control->ring)
        FreeInputRing(*control->ring);
    delete control->ring;
    delete control->engine;
    control->ring = nullptr;
    control->engine = nullptr;
}

// Returns the block's sample count when it was rendered or when there was nothing to render, and 0
// when an argument, the ring, the factor curve or the engine failed. It writes clamped or
// automated tempo and pitch back into the control.
int32_t ProcessTempoPitchBlock(StretchControl* control, CTempoPitchEff* effect)
{
    if (!control || !effect)
        return 0;
    StretchControl& c = *control;
    const int32_t sampleRate = effect->GetSampleRate();
    ClampStretchFactors(c);
    const bool narrow = (c.options & StretchControl::kAutoOrPatched) && c.beatCount > 1;
    if (!c.engineCreated) {
        c.lookAhead = kLookAhead;
        // Samples halved into frames: a 16-bit block of 16384 bytes holds 8192 samples and gives
        // 4096 frames, unless the host's mix buffer is larger.
        c.mixBufferLength = std::max(GetAudioMixBufferSamples(), c.byteLength / (c.is16Bit ? 2 : 4)) / 2;
        c.ringSize = RingSizeFor(c.algorithmFlags, narrow, c.tempo, c.mixBufferLength);
        // Neutral start values, so that a first block at tempo 3 already counts as a crossing
        // below and gets an engine with multiplier 2.
        c.lastPitch = 0;
        c.lastTempo = 1.0f;
        c.pitchBandFactor = c.blockMultiplier = 1;
        if (CreateStretchEngine(c, 1, sampleRate))
            c.lastRingSize = c.ringSize;
    }
    if (c.ringSize != c.lastRingSize) {
        c.blockMultiplier = 1;
        Recreate(c, sampleRate);
    }
    if (CrossTempoPitchBands(c))
        Recreate(c, sampleRate);
    if (!c.ring || !c.engine || (!c.ring->samplesFloat && !c.ring->samples16))
        return 0;
    // References are taken only now, because each Recreate above deletes the objects they would
    // point to.
    StretchEngine& engine = *c.engine;
    InputRing& ring = *c.ring;
    EngineSettings& settings = engine.settings;
    settings.algorithmFlags = c.algorithmFlags;
    c.stretchingActive = 1;
    c.idleCalls = 0;
    const int32_t n = c.byteLength / (c.is16Bit ? 2 : 4);
    engine.beatTables.hostBeatCount = c.beatCount;
    const float r = InverseTempoOf(c.tempo, c.pitch);
    // Kept in a local because the ring's flag is cleared further down, before the last place that
    // asks for it.
    const bool reset = ring.fresh != 0;
    engine.automation = (c.options & StretchControl::kAutomation) && c.algorithmFlags != kVoices ? 1 : 0;
    FactorCurve& curve = engine.stage.curve;
    if (engine.automation) {
        if (c.algorithmFlags == kResampleOnly)
            c.pitch = c.tempo = 1.0f;
        c.blockMultiplier = 2;
        curve.perSample = c.algorithmFlags != kResampleOnly ? 1 : 0;
        if (reset && !PrepareFactorCurve(curve, c, effect))
            return 0;
        // Nothing fills the factor curve or detects a pitch.
        c.pitch = 0;
    } else if (reset) {
        curve.Clear();
        curve.active = 0;
    }
    settings.pitch = c.pitch;
    settings.settingsMode = 1;
    settings.inverseTempo = r;
    // Cleared for each block, since SetUpAlgorithm sets it only in the resampling case and it
    // would otherwise outlast a change of algorithm.
    engine.resampleOnly = 0;
    engine.passKind = 1;
    const CallContext call{c, *effect, engine, narrow, r, n};
    const int32_t need = SetUpAlgorithm(call);
    CheckQualities(engine);
    engine.blockLength = c.blockMultiplier * c.mixBufferLength;

    // Bytes of one stereo frame: two samples of 2 or 4 bytes.
    EffectUpstream upstream(*effect, c.is16Bit ? 4 : 8);
    RingFeed feed{&upstream, {}, &engine.beatTables, &engine.slots, r};
    StreamState& stream = engine.stream;
    // First block of a stream: the engine is initialised with finished settings and the pull
    // starts from zero. A ring of 90000 and a need of 4096 give 0.9 × 90000 + 4096 = 85096
    // samples.
    if (ring.fresh) {
        stream.blockOutput = n;
        stream.blockInput = need;
        ring.fresh = 0;
        settings.sampleRate = sampleRate < 1 ? 44100 : sampleRate;
        engine.InitAll(settings);
        stream.pulled = 0;
        stream.toPull = static_cast<int32_t>(0.9 * c.ringSize + need);
    } else {
        stream.toPull = InputToPull(c, engine, need);
    }
    if (c.algorithmFlags != kResampleOnly) {
        if (FillsAhead(engine, c.beatCount)) {
            if (stream.toPull > 0) {
                const RingRead ahead{stream.pulled / 2, stream.toPull / 2, true,
                                     engine.grainMode != StretchEngine::kMultiVoice};
                ReadInputRing(ring, feed, ahead, nullptr, nullptr);
                engine.AnalyseBlock(ring, feed, ahead.position, ahead.frames);
            }
        } else if (reset) {
            // Modes that do not fill ahead read just the first 100 frames here, once per stream.
            ReadInputRing(ring, feed, RingRead{0, 100, true, true}, nullptr, nullptr);
        }
    }
    // Counted even when nothing was read above, because InputToPull measures the next pull from
    // this total.
    stream.pulled += stream.toPull;
    if (need <= 0 || n <= 0)
        return n;
    stream.blockOutput = n;
    stream.blockInput = need;
    engine.UpdateSettings(settings);
    const int32_t frames = n / 2;
    // Exactly one of the two pointers is set, by isFloat, while the sample size above comes from
    // is16Bit; the two flags have to agree.
    if (engine.ProcessBlock(c.isFloat ? static_cast<float*>(c.data) : nullptr,
                            c.isFloat ? nullptr : static_cast<int16_t*>(c.data), frames, ring, feed) <= 0)
        return 0;
    // Advanced only after the engine succeeded, whereas pulled has moved already.
    stream.produced += n;
    stream.consumed += need;
    return n;
}

void InstallTempoServices()
{
    TempoEngineServices& s = GetTempoEngineServices();
    s.ProcessTempoPitchBlock = &ProcessTempoPitchBlock;
    s.DestroyStretchEngine = &DestroyStretchEngine;
    // An object's source beats travel with its audio into the engine.
    GetTempoServices().CopySourceBeatMarkers = [](ProjektInfo* source, int64_t from, int64_t to, int64_t outputPosition,
                                                  std::vector<StreamMarker>& markers) {
        // The service passes an end position, the copy takes a length: 1000 to 5000 becomes 4000
        // from 1000.
        CopyBeatMarkers(markers, source, from, to - from, outputPosition, kBeatsInMarkerList);
    };
    GetTempoServices().ComputeEqBlocks = [](const EqBand* settings, SectionState* blocks, int count,
                                            int32_t sampleRate) {
        ComputeEqBlocksAt(settings, blocks, count, sampleRate);
        return true;
    };
    GetTempoServices().ComputeTrackEqBlocks = &ComputeTrackEqBlocks;
    GetTempoServices().FillLiveTempoBuffer = &OnLivePlayBuffer;
}

// Clears the same six entries that InstallTempoServices sets; an entry added there needs its
// counterpart here, or the table keeps pointing to it.
void RemoveTempoServices()
{
    TempoEngineServices& s = GetTempoEngineServices();
    s.ProcessTempoPitchBlock = nullptr;
    s.DestroyStretchEngine = nullptr;
    GetTempoServices().CopySourceBeatMarkers = nullptr;
    GetTempoServices().ComputeEqBlocks = nullptr;
    GetTempoServices().ComputeTrackEqBlocks = nullptr;
    GetTempoServices().FillLiveTempoBuffer = nullptr;
}
