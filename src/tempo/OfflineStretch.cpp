#include "tempo/OfflineStretch.h"

#include "audio/VPointer.h"
#include "model/Sample.h"
#include "model/records/ModelRecords.h"
#include "tempo/InputRing.h"
#include "tempo/StretchEngine.h"
#include "tempo/TempoAnalysis.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kBlock = 8000;  // output frames of a block
constexpr int32_t kAhead = 35000; // input frames kept ahead of the synthesis
constexpr int32_t kRingFrames = 90000;
constexpr float kSixteenBitScale = 32768.0f;

// The source as stereo frames in -1..1, and silence after its end.
class SampleUpstream : public UpstreamSource {
public:
    explicit SampleUpstream(std::vector<float> stereo) : m_stereo(std::move(stereo)) {}
    bool Read(void* target, int32_t bytes, std::vector<StretchMarker>&) override
    {
        auto* out = static_cast<float*>(target);
        const auto samples = static_cast<size_t>(bytes) / sizeof(float);
        for (size_t i = 0; i < samples; ++i, ++m_next)
            out[i] = m_next < m_stereo.size() ? m_stereo[m_next] : 0.0f;
        return true;
    }

private:
    std::vector<float> m_stereo;
    size_t m_next = 0;
};

bool WriteTarget(ProjektInfo* target, const std::vector<float>& stereo, int32_t channels, int64_t frames)
{
    auto* sample = FirstEntry<SampleInfo>(&target->pi_SampleInfoList);
    if (!sample || !SetSampleSize(target, sample, frames * channels))
        return false;
    VPointer* writer = CreateVPointerForSample(sample, 0, VP_WRITE | VP_OVERVIEW, __FILE__, __LINE__);
    if (!writer)
        return false;
    const float scale = writer->vp_SampleSize == 4 ? 1.0f : kSixteenBitScale;
    for (int64_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c)
            WriteSampleFromFloatRounded(
                writer, std::clamp(stereo[static_cast<size_t>(2 * f + c)] * scale, -32768.0f, 32767.0f));
    FreeVPointer(writer, __FILE__, __LINE__);
    target->pi_Size = static_cast<int32_t>(frames);
    return true;
}

} // namespace

bool StretchWaveProject(ProjektInfo* source, ProjektInfo* target, double factor)
{
    std::vector<float> frames;
    AnalysisSource audio;
    if (!target || factor <= 0 || !ReadProjectFrames(source, frames, audio))
        return false;
    std::vector<float> stereo(2 * static_cast<size_t>(audio.length));
    for (int32_t f = 0; f < audio.length; ++f)
        for (int c = 0; c < 2; ++c)
            stereo[2 * static_cast<size_t>(f) + c] =
                frames[static_cast<size_t>(f) * audio.channels + std::min(c, audio.channels - 1)] / kSixteenBitScale;
    SampleUpstream upstream(std::move(stereo));

    auto engine = std::make_unique<StretchEngine>(kBlock, 1);
    EngineSettings& settings = engine->settings;
    settings.inverseTempo = factor;
    settings.quality = settings.secondQuality = ResamplerStage::kPolyphase;
    settings.sampleRate = audio.sampleRate;
    engine->grainMode = StretchEngine::kGrainSplicing;
    engine->analysisKind = StretchEngine::kOnsetAnalysis;
    engine->blockLength = kBlock;
    InputRing ring;
    if (!ring.Init(0, 1, kRingFrames, kBlock))
        return false;
    RingFeed feed{&upstream, {}, &engine->beatTables, &engine->slots, factor};
    const auto blockInput = static_cast<int32_t>(kBlock / factor);
    engine->stream.blockOutput = 2 * kBlock;
    engine->stream.blockInput = 2 * blockInput;
    engine->InitAll(settings);
    const auto length = static_cast<int64_t>(std::llround(audio.length * factor));
    const int64_t blocks = std::max<int64_t>(1, length / kBlock + 4);
    std::vector<float> out(2 * static_cast<size_t>(kBlock)), result;
    int32_t read = 0;
    for (int64_t b = 0; b < blocks && static_cast<int64_t>(result.size()) < 2 * length; ++b) {
        const int32_t toPull = b == 0 ? blockInput + kAhead : std::max(0, kAhead - (read - engine->inputPosition));
        if (toPull > 0) {
            ReadInputRing(ring, feed, {read, toPull, true, true}, nullptr, nullptr);
            engine->AnalyseBlock(ring, feed, read, toPull);
            read += toPull;
        }
        engine->UpdateSettings(settings);
        if (engine->ProcessBlock(out.data(), nullptr, kBlock, ring, feed) <= 0)
            break;
        result.insert(result.end(), out.begin(), out.end());
    }
    FreeInputRing(ring);
    if (static_cast<int64_t>(result.size()) < 2 * length)
        return false;
    return WriteTarget(target, result, audio.channels, length);
}
