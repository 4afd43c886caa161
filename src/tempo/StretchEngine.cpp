#include "tempo/StretchEngine.h"

#include <algorithm>

namespace {

constexpr int32_t kNominalRate = 44100;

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

int32_t AtRate(int32_t rate, int32_t length)
{
    return static_cast<int32_t>(static_cast<double>(rate) * length / kNominalRate);
}

} // namespace

StretchEngine::StretchEngine(int32_t mixBufferLength, int32_t blockMultiplier)
    : blockLength(mixBufferLength * blockMultiplier)
{
}

void StretchEngine::ApplySettingsMode(EngineSettings& settings)
{
    settings.defaultGrainLength = 1000;
    sampleRate = kNominalRate;
    previousResampleFactor = resampleFactor;
    ProcessSlot slotTemplate;
    slotTemplate.grainLength = settings.defaultGrainLength;
    slots.SetTemplates(slotTemplate);
    modeFactor = 5.0f;
}

void StretchEngine::SelectGrainLengths(EngineSettings& settings, double inverseTempo)
{
    quality = settings.quality;
    secondQuality = settings.secondQuality;
    switch (grainMode) {
    case kGrainSplicing:
    case kPhaseVocoder:
    case kMixed:
        formantFactor = 1.0;
        stretchFactor = inverseTempo / resampleFactor;
        if (resampleOnly)
            stretchFactor = formantFactor = 1.0;
        break;
    case kBeatSlicing:
        stretchFactor = inverseTempo;
        resampleFactor = 1.0;
        break;
    case kMultiVoice:
        if (resampleFactor == 0 || formantFactor == 0)
            resampleFactor = formantFactor = 1.0;
        stretchFactor = inverseTempo;
        break;
    default: break;
    }
    if (formantFactor == 0)
        formantFactor = 1.0;
    const double q = stretchFactor;
    if (q > 1.99 || q < 0.61)
        settings.defaultGrainLength = 900;
    lengthA = lengthB = settings.defaultGrainLength;
    if (grainMode == kGrainSplicing || grainMode == kMixed || grainMode == 6) {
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
    for (int32_t* length : {&grainLengthShort, &grainLengthLong})
        if (*length < 200)
            *length = 900;
    if (!automation)
        curveReference = stretchFactor;
}

bool StretchEngine::AllocBuffers(bool sixteenBit)
{
    const bool held = sixteenBit ? static_cast<bool>(stage.fifo.samples16) : static_cast<bool>(stage.fifo.samplesFloat);
    const bool fifo = held || stage.fifo.Alloc(blockLength, sixteenBit);
    return fifo && beatTables.Alloc();
}

int32_t StretchEngine::BeginBlock(int32_t frames, bool sixteenBit)
{
    PolyphaseCoefficients& c = stage.coefficients;
    const bool polyphase = quality == ResamplerStage::kPolyphase;
    if (callCount == 0) {
        correction = 5;
        ClearLinearState(stage.linear);
        stage.fifo.Reset();
        if (polyphase)
            resampleFactor = DesignPolyphaseResampler(blockLength, resampleFactor, kTaps, c, stage.polyphase,
                                                      sixteenBit);
        else if (!(sixteenBit ? PrepareStageBuffers16(blockLength, resampleFactor, c, stage.polyphase)
                              : PrepareStageBuffersFloat(blockLength, resampleFactor, c, stage.polyphase)))
            return 0;
        latency = polyphase ? static_cast<int32_t>(static_cast<double>(c.upFactor) / c.downFactor * kTaps * 0.5 * 2)
                            : 0;
        latencyTerm = latency;
        c.firstBlock = 1;
    } else {
        latency = 0;
        if (polyphase && (resampleFactor != previousResampleFactor || quality != previousQuality))
            resampleFactor = DesignPolyphaseResampler(blockLength, resampleFactor, kTaps, c, stage.polyphase,
                                                      sixteenBit);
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
    if (resampleFactor != 1.0 || !bypassWhenNeutral || (automation && grainMode != kBeatSlicing))
        frames = ResampleIntoFifo(stage, block, resampleFactor);
    correction = AdaptCorrection(correction, stage.fifo.Fill(), latencyTerm);
    return frames;
}

int32_t StretchEngine::AdaptCorrection(int32_t correction, int64_t fill, int32_t latencyTerm)
{
    const int64_t base = 2 * static_cast<int64_t>(latencyTerm);
    if (fill < base + 10)
        correction += 3;
    struct Step {
        int32_t above, change;
    } constexpr kSteps[] = {{12, -1}, {1000, -100}, {2000, -1000}, {3000, -2000}, {4000, -3000}, {5000, -4000}};
    for (const Step step : kSteps)
        if (fill > base + step.above)
            correction += step.change;
    return std::max(correction, -2);
}
