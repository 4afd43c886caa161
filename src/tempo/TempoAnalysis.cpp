#include "tempo/TempoAnalysis.h"

#include <algorithm>

namespace {

constexpr int32_t kReadAhead = 210000; // frames read before the first tempo step
constexpr int32_t kFirstStepFrames = 45000;
constexpr int32_t kMusicSpan = 120000;
constexpr int32_t kMusicOnsets = 8;
constexpr float kAnalysisSensitivity = 48.0f;

// One block through the detector, with the block after it for the
// searches that run past its end.
void DetectBlock(TempoStretchContext& context, const AnalysisSource& source, int32_t at, int32_t end, bool first)
{
    const int32_t frames = std::min(context.blockSize, end - at);
    OnsetBlock block;
    block.input = source.channels == 1 ? OnsetInput::kScaledMono : OnsetInput::kScaledStereo;
    block.floats = source.frames + static_cast<ptrdiff_t>(at) * source.channels;
    block.frames = frames;
    block.followingFloats = block.floats + static_cast<ptrdiff_t>(frames) * source.channels;
    block.followingFrames = std::clamp(end - at - frames, 0, context.blockSize);
    block.onsets = context.onsetRing.data();
    block.firstBlock = first;
    context.detector.ProcessBlock(block);
}

} // namespace

TempoStretchContext& GetTempoStretchContext()
{
    static TempoStretchContext context;
    return context;
}

void ResetAnalysisOnly(TempoStretchContext& context, int32_t sampleRate)
{
    context.processType = 1;
    context.sensitivity = kAnalysisSensitivity;
    context.onsetRing.fill(0);
    context.detector.sensitivity = context.sensitivity;
    context.detector.strict = context.strict;
    context.detector.beatTable = nullptr;
    context.detector.Reset(context.processType);
    context.estimation.SetRate(sampleRate);
    context.estimation.Reset();
    context.estimation.strict = context.strict;
}

int32_t FindMusicStart(std::span<const int32_t, OnsetDetector::kRing> ring)
{
    for (int32_t a : ring) {
        if (a == 0)
            continue;
        const auto following = std::ranges::count_if(
            ring, [a](int32_t o) { return o != 0 && o >= a && o <= a + kMusicSpan; });
        if (following > kMusicOnsets)
            return a <= 100000 ? 0 : a - 1000;
    }
    return TempoStretchContext::kNoStart;
}

int32_t RunAnalysis(TempoStretchContext& context, const AnalysisSource& source, int32_t start, int32_t end,
                    AnalysisPass pass)
{
    const int32_t n = context.blockSize;
    end = std::min(end, source.length);
    if (!source.frames || n <= 0 || end <= start)
        return TempoStretchContext::kNoStart;
    context.busy = 1;
    const int32_t blocks = (end - start) / n + 3;
    int32_t at = start;
    int32_t block = 0;
    auto searchOrStep = [&](int32_t frames, bool force) {
        if (pass == AnalysisPass::kMusicStart)
            return FindMusicStart(context.onsetRing);
        context.estimation.Step(context.detector, context.onsetRing, frames, force);
        return TempoStretchContext::kNoStart;
    };
    int32_t found = TempoStretchContext::kNoStart;
    // Enough onsets for the first step, then one step per block.
    for (; block < std::min(blocks, kReadAhead / n) && at < end && context.continueRun; ++block, at += n)
        DetectBlock(context, source, at, end, block == 0);
    found = searchOrStep(kFirstStepFrames, true);
    for (bool first = true; found == TempoStretchContext::kNoStart && block < blocks && at < end && context.continueRun;
         ++block, at += n, first = false) {
        DetectBlock(context, source, at, end, block == 0);
        found = searchOrStep(std::min(n, end - at), first);
    }
    // The onsets of the last blocks count too.
    if (pass == AnalysisPass::kMain && context.continueRun)
        context.estimation.Step(context.detector, context.onsetRing, 0, true);
    context.busy = 0;
    return found == TempoStretchContext::kNoStart ? found : found + start;
}

float AnalyseRangeTempo(TempoStretchContext& context, const AnalysisSource& source, int32_t start, int32_t end)
{
    context.continueRun = 1;
    context.strict = 1;
    ResetAnalysisOnly(context, source.sampleRate);
    int32_t from = start;
    if (context.referencePosition == TempoStretchContext::kNoStart) {
        const int32_t music = RunAnalysis(context, source, start, end, AnalysisPass::kMusicStart);
        if (music != TempoStretchContext::kNoStart)
            from = music;
        ResetAnalysisOnly(context, source.sampleRate);
    }
    RunAnalysis(context, source, from, end, AnalysisPass::kMain);
    if (!context.continueRun)
        return 0;
    const TempoResult& r = context.estimation.result;
    const int32_t main = r.chosenTrack;
    const float score = main >= 0 ? context.estimation.tracks[static_cast<size_t>(main)].score : 0;
    BuildTempoAlternatives(context.alternatives, context.estimation, r.finalTempo, r.bestAnchor, score, main);
    return r.finalTempo;
}
