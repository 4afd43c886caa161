/*
 * Produces output blocks by synthesizing grains from the input ring and, where needed, resampling
 * them to change the pitch. ProcessBlock drives a block: BeginBlock readies the resampler and
 * works out how many frames to synthesize, the grain engine makes them, and FinishBlock resamples
 * them and adjusts the amount for the next block. InitAll and PrepareRun set up a run, and a
 * callCount of 0 makes the next block start from scratch. AnalyseBlock separately feeds input to
 * the onset detector, whose onsets land in the grain engine's table, or to the pitch mark
 * analysis.
 */
#include "tempo/StretchEngine.h"

#include "tempo/InputRing.h"
#include "tempo/StretchDiagnostics.h"

#include <algorithm>

namespace {

constexpr int32_t kNominalRate = 44100;
constexpr int32_t kLargestSpeedUp = 4;   // the resample factor of 24 semitones up
constexpr int32_t kSynthesisSlack = 500; // frames
constexpr int32_t kSynthesisCategory = 30;
constexpr int32_t kClearedEntries = 50;
constexpr int32_t kAnalysisPiece = 4096; // frames the onset detector reads at a time
// The stretch's own detection: the onsets feed the grain engine's onset
// table only, as the engine gives the detector no beat table.
constexpr int32_t kOnsetDetectorMode = 1;

// Bounds are exclusive; a becomes the long grain length and b the short one, both in frames at
// 44100.
struct GrainRow {
    double bound;
    int32_t a, b;
};

// Stretches above 1: the last row whose bound lies above the factor wins.
constexpr GrainRow kLongerRows[] = {{1.99, 900, 900},     {1.851, 1200, 1000}, {1.751, 1500, 1000}, {1.651, 1800, 1100},
                                    {1.51, 2400, 1250},   {1.451, 2900, 1325}, {1.4, 3300, 1400},   {1.351, 3700, 1400},
                                    {1.1251, 3900, 1450}, {1.08, 3300, 1300},  {1.04, 3200, 1200},  {1.02, 3200, 1200},
                                    {1.015, 2900, 1100},  {1.006, 1600, 1000}, {1.002, 1400, 1000}};
// Stretches below 1: the last row whose bound lies below the factor wins.
constexpr GrainRow kShorterRows[] = {{0.25, 900, 900},    {0.61, 1200, 1000}, {0.65, 1700, 1100},  {0.71, 2200, 1200},
                                     {0.81, 2300, 1300},  {0.85, 2600, 1200}, {0.951, 2800, 1200}, {0.965, 2600, 1100},
                                     {0.975, 2400, 1100}, {0.99, 1900, 1000}, {0.995, 1400, 1000}};

// Scales a length given for 44100 to the rate, rounding down: 3200 at 48000 gives 3482.
int32_t AtRate(int32_t rate, int32_t length)
{
    return static_cast<int32_t>(static_cast<double>(rate) * length / kNominalRate);
}

} // namespace

StretchEngine::StretchEngine(int32_t mixBufferLength, int32_t blockMultiplier)
    : blockLength(mixBufferLength * blockMultiplier)
{
}

// The order matters: ApplySettingsMode sets the rate to 44100, and only ResetPositions brings in
// the rate from the settings and the fallback length of 900. UpdateSettings therefore chooses the
// grain lengths again, replacing those of the first choice.
void StretchEngine::InitAll(EngineSettings& settings)
{
    ApplySettingsMode(settings);
    SelectGrainLengths(settings, settings.inverseTempo);
    ResetPositions(settings);
    UpdateSettings(settings);
}

void StretchEngine::UpdateSettings(EngineSettings& settings)
{
    SelectGrainLengths(settings, settings.inverseTempo);
    inverseTempo = settings.inverseTempo;
    // A provisional value; BeginBlock computes the real one for every block.
    framesToSynthesize = stream.blockOutput / 2;
    SelectGrainLengths(settings, settings.inverseTempo);
}

void StretchEngine::ApplySettingsMode(EngineSettings& settings)
{
    settings.defaultGrainLength = 1000;
    passKind = settings.settingsMode == 3 ? 0 : settings.settingsMode;
    sampleRate = kNominalRate;
    previousResampleFactor = resampleFactor;
    // The template takes over the default length set above, so it has to be filled after that.
    ProcessSlot slotTemplate;
    slotTemplate.grainLength = settings.defaultGrainLength;
    slots.SetTemplates(slotTemplate);
    // AnalyseBlock hands this to the onset detector as its sensitivity.
    modeFactor = 5.0f;
}

// Splits the wanted tempo between synthesis and resampling, then looks up the grain lengths for
// the resulting stretch. Every factor is derived afresh from inverseTempo, so repeated calls give
// the same result.
void StretchEngine::SelectGrainLengths(EngineSettings& settings, double inverseTempo)
{
    quality = settings.quality;
    this->inverseTempo = inverseTempo;
    secondQuality = settings.secondQuality;
    switch (grainMode) {
    case kGrainSplicing:
    case kPhaseVocoder:
    case kMixed:
        formantFactor = 1.0;
        // Resampling changes the duration too, so synthesis has to make up for it: at an unchanged
        // tempo, an octave up has a resample factor of 0.5 and needs a stretch of 2, twice the
        // frames that are then halved.
        stretchFactor = inverseTempo / resampleFactor;
        if (resampleOnly)
            stretchFactor = formantFactor = 1.0;
        break;
    case kBeatSlicing:
        stretchFactor = inverseTempo;
        // Beat slicing pitches its grains itself, so nothing is left for the resampler.
        resampleFactor = 1.0;
        break;
    case kMultiVoice:
        if (resampleFactor == 0)
            resampleFactor = 1.0;
        stretchFactor = inverseTempo;
        break;
    default: break;
    }
    if (formantFactor == 0)
        formantFactor = 1.0;
    const double q = stretchFactor;
    if (q > 1.99 || q < 0.61)
        settings.defaultGrainLength = 900;
    // The fallback for modes that don't use the tables and for stretches no row covers, such as
    // exactly 1 or 1.99 and above.
    lengthA = lengthB = settings.defaultGrainLength;
    if (grainMode == kGrainSplicing || grainMode == kMixed || grainMode == 6) {
        // Later matches overwrite earlier ones, so the rows must stay ordered towards 1. A stretch
        // of 1.5 passes the rows down to 1.51 and gets 2400 and 1250; 0.9 ends at the 0.85 row
        // with 2600 and 1200.
        for (const GrainRow& row : kLongerRows)
            if (q > 1 && q < row.bound)
                lengthA = row.a, lengthB = row.b;
        for (const GrainRow& row : kShorterRows)
            if (q < 1 && q > row.bound)
                lengthA = row.a, lengthB = row.b;
    }
    grainLengthShort = AtRate(sampleRate, lengthB);
    grainLengthLong = AtRate(sampleRate, lengthA);
    if (longTransitions)
        grainLengthShort = grainLengthLong = AtRate(sampleRate, 950);
    // Low sample rates shrink the lengths: 900 at 8000 Hz becomes 163, which is replaced by 900
    // unscaled.
    for (int32_t* length : {&grainLengthShort, &grainLengthLong})
        if (*length < 200)
            *length = 900;
    // During automation the reference keeps the stretch from before the curve took over.
    if (!automation)
        curveReference = stretchFactor;
}

// Cheap to call for every block, as buffers already held are kept; a change of sample format
// allocates the other set.
bool StretchEngine::AllocBuffers(bool sixteenBit)
{
    const bool held = sixteenBit ? static_cast<bool>(stage.fifo.samples16) : static_cast<bool>(stage.fifo.samplesFloat);
    const bool fifo = held || stage.fifo.Alloc(blockLength, sixteenBit);
    // A block length of 1024 gives 2 * (4096 + 500) = 9192 samples. The slack holds the latency
    // and correction frames that BeginBlock adds on top.
    const int32_t samples = 2 * (kLargestSpeedUp * blockLength + kSynthesisSlack);
    const bool synthesis = sixteenBit ? synthesized16 || synthesized16.Alloc(samples, kSynthesisCategory)
                                      : synthesizedFloat || synthesizedFloat.Alloc(samples, kSynthesisCategory);
    return fifo && synthesis && (beatTables.beats || beatTables.Alloc());
}

// Clears only the first 50 entries of the tables, while PrepareRun wipes the whole onset table.
// callCount is left alone, so this by itself doesn't restart the resampler.
void StretchEngine::ResetPositions(EngineSettings& settings)
{
    sampleRate = settings.sampleRate ? settings.sampleRate : kNominalRate;
    startPosition = inputPosition = outputPosition = 0;
    std::fill_n(grainEngine.onsets.begin(), kClearedEntries, 0);
    onsetDetector.Reset(kOnsetDetectorMode);
    for (AccountedArray<int32_t>* table : {&beatTables.beats, &beatTables.quarters})
        if (*table)
            std::fill_n(table->Data(), std::min(kClearedEntries, table->Count()), 0);
    if (beatTables.length == 0)
        beatTables.length = StreamBeatTables::kDefaultLength;
    settings.defaultGrainLength = 900;
    // The next block that asks for pitch marks starts a new analysis.
    if (analysisKind == kPitchMarkAnalysis)
        pitchMarks.reset();
}

void StretchEngine::ResetCounters()
{
    beatTables.beatWrite = beatTables.beatWriteStart = beatTables.quarterWrite = 0;
    if (beatTables.length == 0)
        beatTables.length = StreamBeatTables::kDefaultLength;
    sampleRate = kNominalRate;
    modeFactor = 5.0f;
    // Unlike ResetPositions this marks the positions as unset instead of 0, and it puts the rate
    // back to 44100 whatever the settings say.
    startPosition = inputPosition = outputPosition = kUnsetPosition;
}

bool StretchEngine::PrepareRun(bool sixteenBit)
{
    beatTables.beatWrite = beatTables.beatWriteStart = beatTables.quarterWrite = 0;
    // Makes the next BeginBlock take its first-block path, which designs the resampler anew and
    // empties the output queue.
    callCount = 0;
    grainEngine.onsets.fill(0);
    onsetDetector.Reset(kOnsetDetectorMode);
    if (beatTables.length == 0)
        beatTables.length = StreamBeatTables::kDefaultLength;
    return AllocBuffers(sixteenBit);
}

void StretchEngine::ResetOutputFifo()
{
    outputPosition = inputPosition = startPosition;
    stage.fifo.Reset();
}

// An existing analysis is continued, so its marks build up over successive calls. 10000 frames are
// read as pieces of 4096, 4096 and 1808.
void StretchEngine::AnalysePitchMarks(InputRing& ring, RingFeed& feed, int32_t position, int32_t frames)
{
    const bool sixteenBit = ring.Is16Bit();
    if (!pitchMarks) {
        // The real-time set-up: flags 0 at 44.1 kHz, the quiet-passage
        // normaliser from "pda version" 1 on.
        PitchMarkSettings settings;
        settings.flags = pdaVersion >= 1 ? 0x4 : 0;
        pitchMarks = std::make_unique<PitchMarkAnalysis>(settings);
    }
    std::vector<float> values(2 * static_cast<size_t>(kAnalysisPiece));
    std::vector<int16_t> values16(sixteenBit ? values.size() : 0);
    for (int32_t at = position; at < position + frames; at += kAnalysisPiece) {
        const int32_t piece = std::min(kAnalysisPiece, position + frames - at);
        ReadInputRing(ring, feed, {at, piece, false, false}, sixteenBit ? nullptr : values.data(),
                      sixteenBit ? values16.data() : nullptr);
        // The analysis works in 16-bit scale.
        for (size_t i = 0; i < 2 * static_cast<size_t>(piece); ++i)
            values[i] = sixteenBit ? values16[i] : values[i] * 32768.0f;
        pitchMarks->Analyse(std::span(values).first(2 * static_cast<size_t>(piece)), piece, false, 0);
    }
}

// Replaces the analysis and drops the marks it has gathered. Call it after InitAll or
// ResetPositions: those discard the analysis, and AnalysePitchMarks would then build the real-time
// one instead.
void StretchEngine::SetSpectralAnalysisMode(bool fine, int32_t sampleRate)
{
    if (analysisKind != kPitchMarkAnalysis)
        return;
    pitchMarks = std::make_unique<PitchMarkAnalysis>(OfflinePitchMarkSettings(fine, sampleRate));
}

void StretchEngine::AnalyseBlock(InputRing& ring, RingFeed& feed, int32_t position, int32_t frames)
{
    if (analysisKind == kPitchMarkAnalysis && frames > 0) {
        AnalysePitchMarks(ring, feed, position, frames);
        return;
    }
    // The detector carries state from block to block, so input that doesn't start exactly where it
    // stopped, whether repeated or skipped ahead, is ignored.
    if (analysisKind != kOnsetAnalysis || frames <= 0 || position != onsetDetector.consumed)
        return;
    const bool sixteenBit = ring.Is16Bit();
    // Room for one stereo piece and up to the same length of input behind it.
    const int32_t samples = 2 * 2 * kAnalysisPiece;
    if (!(sixteenBit ? analysis16 || analysis16.Alloc(samples, kSynthesisCategory)
                     : analysisFloat || analysisFloat.Alloc(samples, kSynthesisCategory)))
        return;
    onsetDetector.sensitivity = modeFactor;
    const int32_t end = position + frames;
    for (int32_t at = position; at < end; at += kAnalysisPiece) {
        const int32_t piece = std::min(kAnalysisPiece, end - at);
        // The detector also gets the input behind the piece, as far as the ring already holds it:
        // with newest at 10000 and a piece from 4096 to 8192, that is 1808 frames.
        const int32_t following = std::clamp(ring.newest - (at + piece), 0, kAnalysisPiece);
        ReadInputRing(ring, feed, {at, piece + following, false, false}, sixteenBit ? nullptr : analysisFloat.Data(),
                      sixteenBit ? analysis16.Data() : nullptr);
        OnsetBlock block;
        block.input = sixteenBit ? OnsetInput::kStereo16 : OnsetInput::kUnitStereo;
        block.floats = analysisFloat.Data();
        block.samples16 = analysis16.Data();
        // The following frames sit directly behind the piece in the same buffer, at two samples
        // per frame.
        block.followingFloats = sixteenBit ? nullptr : analysisFloat.Data() + 2 * piece;
        block.following16 = sixteenBit ? analysis16.Data() + 2 * piece : nullptr;
        block.followingFrames = following;
        block.frames = piece;
        block.onsets = grainEngine.onsets.data();
        block.firstBlock = at == 0;
        onsetDetector.ProcessBlock(block);
    }
}

// Under automation a factor of 1 doesn't permit a bypass, because the curve may move away from it
// within the block.
bool StretchEngine::ResamplingFollows() const
{
    return grainMode != kMultiVoice &&
           (resampleFactor != 1.0 || !bypassWhenNeutral || (automation && grainMode != kBeatSlicing));
}

int32_t StretchEngine::ProcessBlock(float* outFloat, int16_t* out16, int32_t frames, InputRing& ring, RingFeed& feed)
{
    const bool sixteenBit = ring.Is16Bit();
    if (!AllocBuffers(sixteenBit))
        return 0;
    int32_t toSynthesize = BeginBlock(frames, sixteenBit);
    // Asked after BeginBlock, which may have changed resampleFactor. When the answer is no, the
    // grains go straight into the caller's buffer.
    const bool resampling = ResamplingFollows();
    // In stereo frames. The limit applies only to the engine's own buffer, so a block synthesized
    // straight to the caller isn't cut.
    const int32_t room = (sixteenBit ? synthesized16.Count() : synthesizedFloat.Count()) / 2;
    if (resampling && toSynthesize > room) {
        EmitStretchDiagnostic("Blocklänge zu gross");
        toSynthesize = room;
    }
    GrainSource source{grainEngine.grains, grainEngine.fades, ring, feed};
    // Beat slicing pitches its grains itself; the stage then leaves the curve to them.
    if (automation && grainMode == kBeatSlicing)
        source.curve = &stage.curve;
    grainEngine.source = &source;
    grainEngine.slots = &slots;
    grainEngine.curve = automation ? &stage.curve : nullptr;
    grainEngine.beats = std::span<const int32_t>(beatTables.beats.Data(), static_cast<size_t>(beatTables.beatWrite));
    // The input this block covers: 2048 frames at a stretch of 2 use up 1024.
    grainEngine.blockInput = static_cast<int32_t>(toSynthesize / stretchFactor);
    FactorSet factors{inverseTempo, stretchFactor, formantFactor, 1.0, automation, curveReference};
    SynthesisBlock synthesis{resampling ? synthesizedFloat.Data() : outFloat, resampling ? synthesized16.Data() : out16,
                             toSynthesize, callCount == 0, false};
    // Exactly one format keeps a target; ResampleIntoFifo later tells the format by the pointer
    // that is set.
    if (sixteenBit)
        synthesis.outFloat = nullptr;
    else
        synthesis.out16 = nullptr;
    const bool made = grainEngine.Synthesize(*this, factors, synthesis);
    // source lives on this function's stack, so the pointer must be gone before any return.
    grainEngine.source = nullptr;
    // callCount isn't advanced here, so a first block that failed is begun as the first again.
    if (!made)
        return 0;
    StageBlock block{synthesis.outFloat, synthesis.out16, outFloat, out16, toSynthesize, frames, 2};
    return FinishBlock(block);
}

int32_t StretchEngine::BeginBlock(int32_t frames, bool sixteenBit)
{
    PolyphaseCoefficients& c = stage.coefficients;
    const bool polyphase = quality == ResamplerStage::kPolyphase;
    if (callCount == 0) {
        correction = 5;
        ClearLinearState(stage.linear);
        ResetOutputFifo();
        if (polyphase)
            resampleFactor = DesignPolyphaseResampler(blockLength, resampleFactor, kTaps, c, stage.polyphase,
                                                      sixteenBit);
        else if (!(sixteenBit ? PrepareStageBuffers16(blockLength, resampleFactor, c, stage.polyphase)
                              : PrepareStageBuffersFloat(blockLength, resampleFactor, c, stage.polyphase)))
            return 0;
        // Twice the delay that ResampleInto drops, apart from rounding: with a ratio of 1.5 and 32
        // taps, 48 against 24.
        latency = polyphase ? static_cast<int32_t>(static_cast<double>(c.upFactor) / c.downFactor * kTaps * 0.5 * 2)
                            : 0;
        // latency drops to 0 from the second block on, while this copy stays for AdaptCorrection
        // as the queue's target level.
        latencyTerm = latency;
        c.firstBlock = 1;
    } else {
        latency = 0;
        // A redesign restarts the filter and drops its delay again, so it
        // runs only when the factor the design would use has changed: the
        // caller asks anew every block, before the design's nudge.
        if (polyphase) {
            // previousResampleFactor holds the nudged factor, so the caller's value has to be
            // nudged the same way before comparing; otherwise any nudged factor would trigger a
            // redesign in every block.
            const double usable = UsablePolyphaseFactor(resampleFactor);
            if (usable != previousResampleFactor || quality != previousQuality)
                resampleFactor = DesignPolyphaseResampler(blockLength, resampleFactor, kTaps, c, stage.polyphase,
                                                          sixteenBit);
            else
                resampleFactor = usable;
        }
        // On a switch to the polyphase filter its delay has to be dropped again, as at the start
        // of a run.
        if (polyphase != (previousQuality == ResamplerStage::kPolyphase))
            c.firstBlock = 1;
        if (quality == ResamplerStage::kLinear && previousQuality != ResamplerStage::kLinear)
            c.inputPhase = c.outputPhase = 0;
    }
    previousResampleFactor = resampleFactor;
    previousQuality = quality;
    if (resampleOnly)
        stretchFactor = 1.0;
    if (resampleFactor == 1.0 || grainMode == kMultiVoice)
        framesToSynthesize = frames;
    else
        framesToSynthesize = static_cast<int32_t>(frames / resampleFactor + 2 * latency + correction);
    return framesToSynthesize;
}

int32_t StretchEngine::FinishBlock(const StageBlock& block)
{
    ++callCount;
    int32_t frames = block.outFrames;
    if (grainMode == kMultiVoice)
        return frames;
    if (ResamplingFollows())
        frames = ResampleIntoFifo(stage, block, resampleFactor);
    // Measured after the block has been taken out, so the fill is what remains for the next one;
    // the new correction takes effect there.
    correction = AdaptCorrection(correction, stage.fifo.Fill(), latencyTerm);
    return frames;
}

// Steers the queue towards a small reserve: one block's result changes how many extra frames the
// next one synthesizes. Fills from base + 10 to base + 12 samples leave the correction alone, less
// adds 3, more takes away.
int32_t StretchEngine::AdaptCorrection(int32_t correction, int64_t fill, int32_t latencyTerm)
{
    const int64_t base = 2 * static_cast<int64_t>(latencyTerm);
    if (fill < base + 10)
        correction += 3;
    struct Step {
        int32_t above, change;
    } constexpr kSteps[] = {{12, -1}, {1000, -100}, {2000, -1000}, {3000, -2000}, {4000, -3000}, {5000, -4000}};
    // The steps add up: a fill of base + 1500 subtracts 1 and 100.
    for (const Step step : kSteps)
        if (fill > base + step.above)
            correction += step.change;
    // Even an overfull queue shortens the next block by at most two frames.
    return std::max(correction, -2);
}
