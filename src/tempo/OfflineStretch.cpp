/*
 * Reads a project's audio whole, turns it into stereo floats and drives a stretch engine over it
 * in blocks, then writes the collected output to the target project or, for a preview, one block
 * to a 16-bit buffer. SetStretchParameters builds the engine and its settings inside the front
 * end; RunStretch puts the run's modes on it, calls that setup itself when there is no engine, and
 * drops the engine after the block loop. In the loop the input ring is filled and analysed before
 * the engine synthesises from it.
 */
#include "tempo/OfflineStretch.h"

#include "audio/VPointer.h"
#include "audiofx/AudioEffect.h"
#include "model/Sample.h"
#include "model/records/ModelRecords.h"
#include "model/ObjectNumbers.h"
#include "tempo/BeatMarkers.h"
#include "tempo/InputRing.h"
#include "tempo/StretchEngine.h"
#include "tempo/TempoAnalysis.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kBlock = 8000;       // output frames of a block
constexpr int32_t kAhead = 35000;      // input frames kept ahead of the synthesis
constexpr int32_t kSpectralOnsets = 3; // the onset mode of the pitch-mark analysis
constexpr int32_t kRingFrames = 90000;
constexpr float kSixteenBitScale = 32768.0f;
constexpr UINT kResamplingText = 1545; // "Ricampionamento in corso..."

// The source as stereo frames in -1..1, and silence after its end.
class SampleUpstream : public UpstreamSource {
public:
    explicit SampleUpstream(std::vector<float> stereo) : m_stereo(std::move(stereo)) {}
    // Delivers the samples strictly in sequence, so refills must ask for consecutive stretches. It
    // adds no markers, hence no data end reaches the process slots; the silence after the end
    // feeds the input kept ahead, and the output length ends the run.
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

// One channel of the stereo frames (or both, interleaved) into a sample.
bool WriteChannels(ProjektInfo* target, SampleInfo* sample, const std::vector<float>& stereo, int32_t first,
                   int32_t channels, int64_t frames)
{
    if (!SetSampleSize(target, sample, frames * channels))
        return false;
    VPointer* writer = CreateVPointerForSample(sample, 0, VP_WRITE | VP_OVERVIEW, __FILE__, __LINE__);
    if (!writer)
        return false;
    // Float samples keep the -1..1 range, others are scaled to 16 bits. The clamp below therefore
    // limits only the scaled values in practice; float peaks somewhat over 1 pass unchanged.
    const float scale = writer->vp_SampleSize == 4 ? 1.0f : kSixteenBitScale;
    for (int64_t f = 0; f < frames; ++f)
        for (int32_t c = first; c < first + channels; ++c)
            WriteSampleFromFloatRounded(
                writer, std::clamp(stereo[static_cast<size_t>(2 * f + c)] * scale, -32768.0f, 32767.0f));
    FreeVPointer(writer, __FILE__, __LINE__);
    return true;
}

// The result into the target's sample in its own layout; a split stereo
// target (two mono samples) takes the right channel in its second sample.
bool WriteTarget(ProjektInfo* target, const std::vector<float>& stereo, int64_t frames)
{
    auto* sample = FirstEntry<SampleInfo>(&target->pi_SampleInfoList);
    if (!sample)
        return false;
    if (sample->si_Channels == 2) {
        if (!WriteChannels(target, sample, stereo, 0, 2, frames))
            return false;
    } else {
        // A target whose first sample is not stereo takes the left channel there, without a mix of
        // both sides. The right channel is written only if a second, non-stereo sample follows.
        SampleInfo* right = NextEntry(sample);
        if (!WriteChannels(target, sample, stereo, 0, 1, frames) ||
            (right && right->si_Channels != 2 && !WriteChannels(target, right, stereo, 1, 1, frames)))
            return false;
    }
    target->pi_Size = static_cast<int32_t>(frames);
    return true;
}

} // namespace

// The lower bound of 1 keeps the block from being empty when the host reports no buffer length.
int32_t PreviewBlockFrames() { return std::clamp(GetAudioMixBufferSamples(), 1, kBlock); }

void WritePreviewFrames(const float* stereo, int32_t frames, bool mono, int16_t* target)
{
    const auto sixteen = [](float v) {
        // A full-scale 1.0 becomes 32768, one more than int16_t holds, so the clamp has to come
        // before the cast.
        return static_cast<int16_t>(std::clamp(v * kSixteenBitScale, -32768.0f, 32767.0f));
    };
    for (int32_t f = 0; f < frames; ++f) {
        const auto at = static_cast<size_t>(2 * f);
        target[at] = sixteen(stereo[at]);
        target[at + 1] = mono ? target[at] : sixteen(stereo[at + 1]);
    }
}

// Only kVoices gets beatSource 1 and the spectral onset mode 3; with the other types RunStretch
// loads the beat table from the target's markers.
StretchModes RunModesOf(StretchType type)
{
    switch (type) {
    case StretchType::kVocoder: return {0, StretchEngine::kPhaseVocoder, 0, 2, 2};
    case StretchType::kBeatSlices: return {1, StretchEngine::kBeatSlicing, 0, 0, 0};
    case StretchType::kVoices: return {2, StretchEngine::kMultiVoice, 1, 3, 3};
    case StretchType::kMixed: return {1, StretchEngine::kMixed, 0, 1, 1};
    case StretchType::kSplicingSix: return {1, 6, 0, 6, 1};
    default: return {1, StretchEngine::kGrainSplicing, 0, 1, 1};
    }
}

// These values are in force only during setup, since RunStretch replaces them with those of
// RunModesOf. What the setup derives from them can thus rest on another mode than the run's:
// kVocoder has onset mode 3 here but 2 in the run.
StretchModes ParameterModesOf(StretchType type)
{
    switch (type) {
    case StretchType::kVocoder: return {2, 2, 1, 3, 3};
    case StretchType::kBeatSlices: return {1, 0, 0, 0, 0};
    case StretchType::kVoices: return {2, 3, 1, 3, 3};
    case StretchType::kMixed: return {1, 4, 0, 4, 4};
    case StretchType::kSplicingSix: return {1, 6, 0, 6, 6};
    default: return {};
    }
}

void SetStretchParameters(StretchFrontEnd& front, ProjektInfo* source, double factor, StretchType type)
{
    front.type = type;
    front.factor = factor;
    front.modes = ParameterModesOf(type);
    front.sourceRate = source && source->pi_Periods > 0 ? source->pi_Periods : 44100;
    // Truncated to whole frames: 900 at 44100 Hz, 979 at 48000 Hz.
    front.grainReference = static_cast<int32_t>(front.sourceRate * StretchFrontEnd::kGrainReferenceSeconds);
    EngineSettings& s = front.settings;
    // Earlier settings are discarded here, so a caller's own changes belong between this call and
    // RunStretch.
    s = EngineSettings{};
    s.pitch = 0;
    s.settingsMode = static_cast<int32_t>(type);
    s.inverseTempo = factor;
    s.defaultGrainLength = 900;
    s.quality = s.secondQuality = ResamplerStage::kPolyphase;
    s.sampleRate = front.sourceRate;
    front.engine = std::make_unique<StretchEngine>(kBlock, 1);
    StretchEngine& e = *front.engine;
    e.grainMode = front.modes.grainMode;
    e.analysisKind = front.modes.analysisKind;
    e.analyseBeats = front.modes.beatSource;
    e.passKind = front.modes.passKind;
    e.SelectGrainLengths(s, factor);
    if (front.modes.onsetMode == kSpectralOnsets)
        e.SetSpectralAnalysisMode(false, front.sourceRate);
}

namespace {

// The engine's beat table from the target's markers.
bool LoadMarkerBeats(StretchEngine& engine, ProjektInfo* target, int32_t sourceLength)
{
    const std::vector<int32_t> positions = MarkerPositionsForEngine(target, sourceLength);
    StreamBeatTables& t = engine.beatTables;
    // At least one entry per marker, so the copy loop cannot run past the table.
    t.length = std::max<int32_t>(StreamBeatTables::kDefaultLength, static_cast<int32_t>(positions.size()));
    if (!t.Alloc())
        return false;
    // The engine's table ends at the source length.
    t.beatWrite = 0;
    for (int32_t p : positions) {
        // Beats must rise strictly. The first position that does not ends the table, and all after
        // it are dropped: 0, 22050, 44100, 44100 leaves three beats.
        if (t.beatWrite > 0 && p <= t.beats[t.beatWrite - 1])
            break;
        t.beats[t.beatWrite++] = p;
    }
    return true;
}

} // namespace

int32_t RunStretch(StretchFrontEnd& front, ProjektInfo* source, ProjektInfo* target, StretchType type)
{
    std::vector<float> frames;
    AnalysisSource audio;
    // The factor comes from the front end even when the engine is built below; only the type is
    // taken from the argument.
    const double factor = front.factor;
    const bool preview = front.previewOutput != nullptr;
    if ((!target && !preview) || factor <= 0 || !ReadProjectFrames(source, frames, audio))
        return 0;
    const int32_t blockFrames = preview ? PreviewBlockFrames() : kBlock;
    if (!front.engine)
        SetStretchParameters(front, source, factor, type);
    std::vector<float> stereo(2 * static_cast<size_t>(audio.length));
    for (int32_t f = 0; f < audio.length; ++f)
        for (int c = 0; c < 2; ++c)
            stereo[2 * static_cast<size_t>(f) + c] =
                frames[static_cast<size_t>(f) * audio.channels + std::min(c, audio.channels - 1)] / kSixteenBitScale;
    SampleUpstream upstream(std::move(stereo));

    front.modes = RunModesOf(type);
    StretchEngine& engine = *front.engine;
    EngineSettings& settings = front.settings;
    settings.sampleRate = audio.sampleRate;
    engine.grainMode = front.modes.grainMode;
    engine.analysisKind = front.modes.analysisKind;
    engine.analyseBeats = front.modes.beatSource;
    engine.passKind = front.modes.passKind;
    engine.blockLength = blockFrames;
    InputRing ring;
    // Format 0 makes it a float ring, matching the floats SampleUpstream writes. With the
    // mix-buffer length given as 8000 it holds 90000 + 4000 frames.
    if (!ring.Init(0, 1, kRingFrames, kBlock))
        return 0;
    RingFeed feed{&upstream, {}, &engine.beatTables, &engine.slots, factor};
    const auto blockInput = static_cast<int32_t>(blockFrames / factor);
    // The stream counts samples of both channels, hence twice the frames.
    engine.stream.blockOutput = 2 * blockFrames;
    engine.stream.blockInput = 2 * blockInput;
    engine.InitAll(settings);
    engine.onsetDetector.Reset(front.modes.onsetMode);
    if (front.modes.onsetMode == kSpectralOnsets)
        engine.SetSpectralAnalysisMode(false, audio.sampleRate);
    if (front.modes.beatSource == 0 && target && !LoadMarkerBeats(engine, target, audio.length)) {
        FreeInputRing(ring);
        return 0;
    }
    const auto length = static_cast<int64_t>(std::llround(audio.length * factor));
    // The four spare blocks are only an upper limit, as the loop stops once enough output exists.
    // At 44100 source frames and factor 1.5 the length is 66150: 12 blocks are allowed, 9 suffice,
    // and the surplus is cut off later.
    const int64_t blocks = preview ? 1 : std::max<int64_t>(1, length / kBlock + 4);
    std::vector<float> out(2 * static_cast<size_t>(blockFrames)), result;
    int32_t read = 0;
    TempoStretchContext& context = GetTempoStretchContext();
    // The context is shared, so the flag is raised again; otherwise a cancel of an earlier run
    // would keep the loop from starting.
    context.continueRun = 1;
    if (!preview)
        StartGlobalProgressRes(0, blocks, kResamplingText, 0, 0, 0);
    for (int64_t b = 0; b < blocks && static_cast<int64_t>(result.size()) < 2 * length && context.continueRun; ++b) {
        // A cancel ends the run after this block.
        if (!preview && UpdateProgress(b, true))
            context.continueRun = 0;
        // The first block pulls its own input plus the lead; later ones only restore the lead.
        // With 43000 frames read and the engine at 10000, 33000 lie ahead and 2000 are pulled.
        const int32_t toPull = b == 0 ? blockInput + kAhead : std::max(0, kAhead - (read - engine.inputPosition));
        if (toPull > 0) {
            // Without destinations this only fills the ring, which the analysis and the synthesis
            // then use.
            ReadInputRing(ring, feed, {read, toPull, true, true}, nullptr, nullptr);
            engine.AnalyseBlock(ring, feed, read, toPull);
            read += toPull;
        }
        engine.UpdateSettings(settings);
        // An engine that stops here before the full length makes the run fail below, unless it was
        // cancelled.
        if (engine.ProcessBlock(out.data(), nullptr, blockFrames, ring, feed) <= 0)
            break;
        result.insert(result.end(), out.begin(), out.end());
    }
    if (!preview)
        EndProgress();
    FreeInputRing(ring);
    // The engine's state belongs to this run; the next one on the same front end starts from a new
    // engine and default settings unless the caller sets them up first.
    front.engine.reset();
    if (preview) {
        if (result.empty())
            return 0;
        WritePreviewFrames(result.data(), blockFrames, audio.channels == 1, front.previewOutput);
        return 1;
    }
    // A cancelled run keeps what it made.
    const int64_t made = std::min<int64_t>(length, static_cast<int64_t>(result.size()) / 2);
    // A result that is too short counts only after a cancel. In the other cases the target is left
    // untouched.
    if (made <= 0 || (made < length && context.continueRun))
        return 0;
    // The target's change count and name are altered only once its samples are written.
    if (!WriteTarget(target, result, made))
        return 0;
    target->pi_ChangeCount = source->pi_ChangeCount + 1;
    SetProjectNamed(target, 0);
    return 1;
}

int32_t RunBeatStretch(StretchFrontEnd& front, ProjektInfo* source, ProjektInfo* target)
{
    const StretchModes beatSlices = RunModesOf(StretchType::kBeatSlices);
    // The source is checked first because its size is needed to judge the markers. The 0 returned
    // here looks the same as that of a failed run.
    if (!source || !MarkersUsable(target, source->pi_Size, beatSlices.passKind))
        return 0;
    return RunStretch(front, source, target, StretchType::kBeatSlices);
}

bool StretchWaveProject(ProjektInfo* source, ProjektInfo* target, double factor)
{
    StretchFrontEnd front;
    SetStretchParameters(front, source, factor, StretchType::kSplicing);
    // True also after a cancel that left some output, so the target may then be shorter than the
    // factor asks.
    return RunStretch(front, source, target, StretchType::kSplicing) == 1;
}
