// Speed of the stretch engine and the tempo analysis, each beside a
// reference in the same run: one minute of stereo 44.1 kHz through the
// real-time call (grain splicing at tempo 1.25) against sox's tempo effect
// on the same file (its file I/O included), with the worst block as a share
// of its own duration and the pitch +7 figure; the polyphase stage from
// 44.1 to 48 kHz against sox's rate -m; three minutes of clicks through
// the tempo analysis against aubio's tempo; the offline stretch of a
// minute's wave project against sox's tempo; the phase vocoder, the
// beat regions and the multi-voice mode with three voices against sox's
// tempo.
#include "TestSupport.h"
#include "audiofx/Converters.h"
#include "WaveProject.h"
#include "model/Markers.h"
#include "tempo/BeatMarkers.h"
#include "tempo/OfflineStretch.h"
#include "tempo/ResamplerStage.h"
#include "tempo/StretchEngine.h"
#include "tempo/TempoAnalysis.h"
#include "tempo/TempoPitchCall.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kRate = 44100;
// At 44.1 kHz a block lasts about 23.2 ms, the time against which the worst block is measured.
constexpr int32_t kBlockFrames = 1024;

// Wall time of the whole command, so starting the process and its file reading and writing count
// too.
double SecondsOf(const std::vector<std::string>& command)
{
    const auto t0 = Clock::now();
    tev::test::RunCommand(command);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The file's frames as floats, interleaved as they are.
std::vector<float> FloatFrames(const tev::test::TempDir& dir, const std::string& wave)
{
    // The name is fixed, so a second call with the same directory overwrites the first call's raw
    // file.
    const std::string raw = dir / "frames.raw";
    tev::test::RunCommand({"sox", wave, "-t", "raw", "-e", "floating-point", "-b", "32", raw});
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> v;
    // The loop ends at the first read that can't deliver four whole bytes, so a raw file that
    // doesn't open gives an empty vector.
    for (float x; in.read(reinterpret_cast<char*>(&x), sizeof x);)
        v.push_back(x);
    return v;
}

// A tone and its overtones with a beat on every half second: one minute of stereo.
std::string Minute(const tev::test::TempDir& dir)
{
    const std::string wave = dir / "minute.wav";
    // With two channels sox gives the first sine, 220 Hz, to the left and the second, 331 Hz, to
    // the right. The tremolo dips both twice a second by 60 percent, which makes the beats. The
    // result is 2,646,000 frames, or 5,292,000 interleaved samples.
    tev::test::RunCommand({"sox", "-n",    "-r",  std::to_string(kRate),
                           "-c",  "2",     "-b",  "16",
                           wave,  "synth", "60",  "sine",
                           "220", "sine",  "331", "tremolo",
                           "2",   "60",    "vol", "0.5"});
    return wave;
}

// The reading position of one run, handed to the fill callback through the owner data. It only
// borrows the vector, which must outlive the run, and next counts single samples, not stereo
// frames.
struct PulledMinute {
    const std::vector<float>* frames;
    size_t next = 0;
};

// Called by the effect whenever it wants more input. The length is in bytes, hence the division by
// 4 for floats. Past the end of the minute it writes silence and still returns 1, so the engine
// may read ahead of the last block without running dry.
int FillFromMinute(AEOwnerDataHolder* holder)
{
    auto* pulled = static_cast<PulledMinute*>(holder->ownerData->data);
    auto* out = static_cast<float*>(holder->target);
    const std::vector<float>& v = *pulled->frames;
    for (int32_t i = 0; i < holder->length / 4; ++i)
        out[i] = pulled->next < v.size() ? v[pulled->next++] : 0.0f;
    return 1;
}

// The time of all blocks together, and the longest single block divided by its playing time. A
// share of 0.5 means that one block took about 11.6 ms of its 23.2 ms.
struct CallRun {
    double seconds = 0;
    double worstShare = 0;
};

// The minute's output through the call at `tempo` and `pitch`.
CallRun RunCall(const std::vector<float>& frames, float tempo, float pitch, int algorithm = 1)
{
    // The effect supplies the input through FillFromMinute and the control block carries the
    // settings and the output buffer; ProcessTempoPitchBlock joins the two. The formats are set
    // before play starts, and the fill function is in place before LocalPlayStart.
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(kRate);
    CTempoPitchEff effect(&playSpec);
    effect.SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
    effect.SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
    // The effect reaches this object through owner for as long as blocks are processed, so both
    // have to stay alive until the loop is done.
    PulledMinute pulled{&frames};
    AEOwnerData owner;
    owner.data = &pulled;
    effect.GlobalPlayStart(&playSpec);
    effect.SetAsynchronFillFunction(&owner, 0, &FillFromMinute);
    effect.LocalPlayStart(0);
    StretchControl control;
    // The algorithm is an index into the table of flag bits, not a flag itself: callers pass 1 by
    // default and 5 for the phase vocoder.
    control.algorithmFlags = StretchControl::kAlgorithmBits[static_cast<size_t>(algorithm)];
    control.tempo = tempo;
    control.pitch = pitch;
    control.isFloat = 1;
    std::vector<float> block(2 * kBlockFrames);
    // Counts output blocks, so a faster tempo needs fewer: 2,646,000 frames / 1.25 / 1024 is
    // 2067.2, cut to 2067 whole blocks, about 48 s of sound.
    const auto blocks = static_cast<int32_t>(frames.size() / 2 / tempo / kBlockFrames);
    const double duration = static_cast<double>(kBlockFrames) / kRate;
    CallRun run;
    const auto start = Clock::now();
    for (int32_t b = 0; b < blocks; ++b) {
        // The call gets the control block by pointer, so the buffer and its size, 8192 bytes, are
        // set again for each block.
        control.data = block.data();
        control.byteLength = static_cast<int32_t>(block.size() * sizeof(float));
        const auto t0 = Clock::now();
        ProcessTempoPitchBlock(&control, &effect);
        // The first block counts in the total but not in the worst share, so any work done once at
        // the start can't pass for the cost of a steady block.
        if (b > 0)
            run.worstShare = std::max(run.worstShare,
                                      std::chrono::duration<double>(Clock::now() - t0).count() / duration);
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(block.data());
    // Taking down the engine and stopping play come after the clock was read, so neither is in the
    // figures.
    DestroyStretchEngine(&control);
    effect.LocalPlayStop();
    effect.GlobalPlayStop();
    return run;
}

void BM_RealTimeCall(benchmark::State& state)
{
    tev::test::TempDir dir;
    const std::string wave = Minute(dir);
    const std::vector<float> frames = FloatFrames(dir, wave);
    CallRun best, pitched;
    double sox = 1e9;
    for (auto _ : state)
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Both runs use the same decoded frames, so the difference between them is the cost of
            // the pitch change.
            const CallRun run = RunCall(frames, 1.25f, 0);
            // The first attempt is always kept because a default CallRun has 0 seconds, which no
            // run could beat. The whole run is copied, so worst_block_share belongs to the fastest
            // run and isn't the smallest share seen.
            if (attempt == 0 || run.seconds < best.seconds)
                best = run;
            const CallRun up = RunCall(frames, 1.25f, 7);
            if (attempt == 0 || up.seconds < pitched.seconds)
                pitched = up;
            sox = std::min(sox, SecondsOf({"sox", wave, dir / "sox.wav", "tempo", "1.25"}));
        }
    // The 60 is the length of the input, not of the shortened output: 0.3 s of work gives 200. In
    // rtf_vs_sox a value above 1 means faster than sox.
    state.counters["rtf"] = 60.0 / best.seconds;
    state.counters["rtf_pitch7"] = 60.0 / pitched.seconds;
    state.counters["rtf_sox"] = 60.0 / sox;
    state.counters["rtf_vs_sox"] = sox / best.seconds;
    state.counters["worst_block_share"] = best.worstShare;
}
// One iteration is enough since the body makes three attempts and keeps the best. The time the
// library prints also contains the sox runs, so the counters are the figures to read.
BENCHMARK(BM_RealTimeCall)->Iterations(1)->Unit(benchmark::kMillisecond);

// The phase vocoder (algorithm 5) at tempo 1.25 against sox's tempo.
void BM_VocoderCall(benchmark::State& state)
{
    tev::test::TempDir dir;
    const std::string wave = Minute(dir);
    const std::vector<float> frames = FloatFrames(dir, wave);
    double best = 1e9, sox = 1e9;
    for (auto _ : state)
        for (int attempt = 0; attempt < 3; ++attempt) {
            best = std::min(best, RunCall(frames, 1.25f, 0, 5).seconds);
            sox = std::min(sox, SecondsOf({"sox", wave, dir / "sox.wav", "tempo", "1.25"}));
        }
    state.counters["rtf"] = 60.0 / best;
    state.counters["rtf_sox"] = 60.0 / sox;
    state.counters["rtf_vs_sox"] = sox / best;
}
BENCHMARK(BM_VocoderCall)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PolyphaseStage(benchmark::State& state)
{
    tev::test::TempDir dir;
    const std::string wave = Minute(dir);
    const std::vector<float> frames = FloatFrames(dir, wave);
    constexpr int32_t kBlock = 4096;
    const double factor = 48000.0 / kRate;
    double best = 1e9, sox = 1e9;
    for (auto _ : state)
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Each attempt starts with a new stage, so no samples or filter state carry over from
            // the one before.
            ResamplerStage stage;
            stage.quality = ResamplerStage::kPolyphase;
            (void)stage.fifo.Alloc(4 * kBlock, false);
            // The filter is designed before the clock starts; only the resampling itself is timed.
            DesignPolyphaseResampler(kBlock, factor, StretchEngine::kTaps, stage.coefficients, stage.polyphase, false);
            std::vector<float> out(2 * static_cast<size_t>(kBlock * factor));
            const auto t0 = Clock::now();
            // Steps through whole blocks of 8192 samples, which is 645 of them. The last 4080
            // frames, under a tenth of a second, are left out, while sox converts the full minute.
            for (size_t at = 0; at + 2 * kBlock <= frames.size(); at += 2 * kBlock) {
                StageBlock block;
                block.inFloat = frames.data() + at;
                block.inFrames = kBlock;
                block.outFloat = out.data();
                // A block is worth 4096 * 48000 / 44100, about 4458.2 frames. The buffer holds
                // 4458 and the request is for 4457, so it stays within both. Each block overwrites
                // the one before, as only the speed matters here.
                block.outFrames = static_cast<int32_t>(kBlock * factor) - 1;
                ResampleIntoFifo(stage, block, factor);
            }
            best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
            benchmark::DoNotOptimize(out.data());
            sox = std::min(sox, SecondsOf({"sox", wave, "-r", "48000", dir / "sox.wav", "rate", "-m"}));
        }
    state.counters["rtf"] = 60.0 / best;
    state.counters["rtf_sox"] = 60.0 / sox;
    state.counters["rtf_vs_sox"] = sox / best;
}
BENCHMARK(BM_PolyphaseStage)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TempoAnalysis(benchmark::State& state)
{
    tev::test::TempDir dir;
    const std::string click = dir / "click.wav", beat = dir / "beat.wav", wave = dir / "clicks.wav";
    tev::test::RunCommand({"sox", "-n", "-r", std::to_string(kRate), "-c", "1", "-b", "16", click, "synth", "0.02",
                           "sine", "1000", "vol", "0.5"});
    // A click of 0.02 s and 0.4488 s of silence make a beat of 0.4688 s, which is 60 / 0.4688, or
    // about 128 beats a minute.
    tev::test::RunCommand({"sox", click, beat, "pad", "0", "0.4488"});
    // The repeat count comes on top of the first pass, so 383 gives 384 beats, about 180 s.
    tev::test::RunCommand({"sox", beat, wave, "repeat", std::to_string(3 * 128 - 1)});
    std::vector<float> frames = FloatFrames(dir, wave);
    // sox writes floats between -1 and 1; this brings them to the range of 16-bit samples, so a
    // click's peak of 0.5 becomes 16384.
    for (float& x : frames)
        x *= 32768;
    double best = 1e9, aubio = 1e9;
    float tempo = 0;
    for (auto _ : state)
        for (int attempt = 0; attempt < 3; ++attempt) {
            TempoStretchContext& context = GetTempoStretchContext();
            // The clicks are mono, so the number of samples is also the number of frames. The
            // source points into the vector, which must stay unchanged while it is analysed.
            AnalysisSource source{frames.data(), 1, static_cast<int32_t>(frames.size()), kRate};
            const auto t0 = Clock::now();
            tempo = AnalyseRangeTempo(context, source, 0, source.length);
            best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
            if (tev::test::OnPath("aubio"))
                aubio = std::min(aubio, SecondsOf({"aubio", "tempo", wave}));
        }
    // A check on the analysis as well as a figure: the clicks were made at about 128, so a value
    // far from that means the time was spent on a wrong answer.
    state.counters["bpm"] = tempo;
    state.counters["seconds"] = best;
    // Without aubio on the path its time keeps the starting value of 1e9, so an enormous ratio
    // here means that no comparison was made.
    state.counters["vs_aubio"] = aubio / best;
}
BENCHMARK(BM_TempoAnalysis)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OfflineStretch(benchmark::State& state)
{
    tev::test::TempDir dir;
    const std::string wave = Minute(dir);
    const std::vector<float> frames = FloatFrames(dir, wave);
    std::vector<int16_t> values(frames.size());
    // Scaling by 32767 keeps a full-scale 1.0 within 16 bits, where 32768 would not fit. The cast
    // drops the fraction, so 0.5 becomes 16383.
    for (size_t i = 0; i < frames.size(); ++i)
        values[i] = static_cast<int16_t>(frames[i] * 32767);
    double best = 1e9, sox = 1e9;
    for (auto _ : state)
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Both projects are made anew for each attempt and before the clock starts. The target
            // begins with 20 zero samples, 10 stereo frames, so it holds nothing of an earlier
            // result.
            WaveProject source(values, 2), target(std::vector<int16_t>(20, 0), 2);
            source.project.pi_Periods = target.project.pi_Periods = kRate;
            const auto t0 = Clock::now();
            // The factor is for the length, not the speed: 0.8 is 1 / 1.25, so this and sox's
            // tempo 1.25 both turn 60 s into 48 s.
            StretchWaveProject(&source.project, &target.project, 0.8);
            best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
            sox = std::min(sox, SecondsOf({"sox", wave, dir / "sox.wav", "tempo", "1.25"}));
        }
    state.counters["rtf"] = 60.0 / best;
    state.counters["rtf_sox"] = 60.0 / sox;
    state.counters["rtf_vs_sox"] = sox / best;
}
BENCHMARK(BM_OfflineStretch)->Iterations(1)->Unit(benchmark::kMillisecond);

// Beat regions over beat markers on every half second (the offline mixed
// type) at tempo 1.25 against sox's tempo.
void BM_BeatRegions(benchmark::State& state)
{
    tev::test::TempDir dir;
    const std::string wave = Minute(dir);
    const std::vector<float> frames = FloatFrames(dir, wave);
    std::vector<int16_t> values(frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        values[i] = static_cast<int16_t>(frames[i] * 32767);
    double best = 1e9, sox = 1e9;
    for (auto _ : state)
        for (int attempt = 0; attempt < 3; ++attempt) {
            WaveProject source(values, 2), target(std::vector<int16_t>(20, 0), 2);
            source.project.pi_Periods = target.project.pi_Periods = kRate;
            // The marker list has to be initialised before the first marker is added. It belongs
            // to this attempt's target and is freed below, before that target goes away.
            NewList(&target.project.pi_CursorList, &target.project.pi_CursorCount);
            // Markers stand at 22050, 44100 and so on, 119 in all, with none at the start or the
            // end. They are placed in the target project but count in frames of the unstretched
            // minute, in step with its two beats a second.
            for (int32_t at = kRate / 2; at < 60 * kRate; at += kRate / 2)
                AddProjectBeatMarker(&target.project, at, kBeatsInMarkerList);
            // Adding the markers isn't timed, but setting up the front end is, since the stretch
            // can't run without it.
            const auto t0 = Clock::now();
            StretchFrontEnd front;
            // The parameters have to be set before RunStretch, and both calls are given the same
            // stretch type.
            SetStretchParameters(front, &source.project, 0.8, StretchType::kMixed);
            RunStretch(front, &source.project, &target.project, StretchType::kMixed);
            best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
            FreeCursorList(&target.project.pi_CursorList, &target.project.pi_CursorCount);
            sox = std::min(sox, SecondsOf({"sox", wave, dir / "sox.wav", "tempo", "1.25"}));
        }
    state.counters["rtf"] = 60.0 / best;
    state.counters["rtf_sox"] = 60.0 / sox;
    state.counters["rtf_vs_sox"] = sox / best;
}
BENCHMARK(BM_BeatRegions)->Iterations(1)->Unit(benchmark::kMillisecond);

// The multi-voice stretch with three harmonizer voices (unison, a third
// and a fifth up) at tempo 1.25 against sox's tempo.
void BM_MultiVoice(benchmark::State& state)
{
    tev::test::TempDir dir;
    const std::string wave = Minute(dir);
    const std::vector<float> frames = FloatFrames(dir, wave);
    std::vector<int16_t> values(frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        values[i] = static_cast<int16_t>(frames[i] * 32767);
    double best = 1e9, sox = 1e9;
    for (auto _ : state)
        for (int attempt = 0; attempt < 3; ++attempt) {
            WaveProject source(values, 2), target(std::vector<int16_t>(20, 0), 2);
            source.project.pi_Periods = target.project.pi_Periods = kRate;
            const auto t0 = Clock::now();
            StretchFrontEnd front;
            // This comes first because the lines below change the engine it has prepared;
            // RunStretch then receives the front end with the voices in place.
            SetStretchParameters(front, &source.project, 0.8, StretchType::kVoices);
            front.engine->pitchFactorMode = MultiVoiceRecord::kCurve;
            MultiVoiceRecord& voices = front.engine->grainEngine.multiVoice;
            voices.voiceType = 1; // three voices
            // In equal temperament 4 semitones are a frequency factor of about 1.26 and 7 about
            // 1.5.
            const float semitones[] = {0, 4, 7};
            // Each voice gets a curve of a single value, so its pitch stays constant. The bounds 0
            // and 2,646,000 span the source minute, not the 48 s that come out.
            for (size_t v = 0; v < 3; ++v)
                voices.curves[v] = {{semitones[v]}, 0, 60 * kRate};
            RunStretch(front, &source.project, &target.project, StretchType::kVoices);
            best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
            sox = std::min(sox, SecondsOf({"sox", wave, dir / "sox.wav", "tempo", "1.25"}));
        }
    state.counters["rtf"] = 60.0 / best;
    state.counters["rtf_sox"] = 60.0 / sox;
    state.counters["rtf_vs_sox"] = sox / best;
}
BENCHMARK(BM_MultiVoice)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
