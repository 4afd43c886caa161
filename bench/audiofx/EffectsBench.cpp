// Speed of the effects: each concrete effect's throughput in frames per
// second beside a plain copy and a plain gain loop of the same block, and
// the real-time factor of a 32-track mix with an effect chain (equaliser,
// compressor, reverb) on the objects of 8 tracks and on the master, beside
// the same mix without effects, both on one core.
#include "MemorySample.h"
#include "audio/MixHooks.h"
#include "audio/MixKernels.h"
#include "audio/MixerChannel.h"
#include "audio/PlayUnit.h"
#include "audio/PlayUnitBuffers.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/EffectFactory.h"
#include "tests/support/MixServices.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Three kinds of measurement share one rate. The block benchmarks push the same 4096-frame test
// signal through a copy, a gain loop or one effect picked by its type number, and count frames as
// items so that their rates compare directly. The mix benchmark builds a whole project in memory
// through ChainMix, then pulls it block by block from the mixer. ChainMix does its setup in the
// constructor and its teardown in the destructor, so neither falls inside the timed loop. Because
// it installs and clears mixing services and sets the global play speed, the order of both
// matters.
constexpr int32_t kRate = 48000;
constexpr int32_t kFrames = 4096;

// Fills interleaved stereo, 8192 floats for 4096 frames, with one sine peaking at 0.5. The phase
// advances per value and not per frame, so left and right are neighbouring points of the same
// curve.
std::vector<float> Signal()
{
    std::vector<float> v(2 * kFrames);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = 0.5f * static_cast<float>(std::sin(static_cast<double>(i) * 0.013));
    return v;
}

void BM_CopyBlock(benchmark::State& state)
{
    const std::vector<float> source = Signal();
    std::vector<float> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(float));
        // Makes the compiler treat the copied bytes as observed; without it the memcpy could be
        // dropped as dead work.
        benchmark::ClobberMemory();
    }
    // Items are frames, not floats: 4096 per pass, although 8192 values are copied.
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_CopyBlock);

void BM_ScalarGain(benchmark::State& state)
{
    std::vector<float> block = Signal();
    for (auto _ : state) {
        for (float& v : block)
            v *= 0.999f;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ScalarGain);

// One effect, made active, processing float stereo blocks in place.
void BM_Effect(benchmark::State& state)
{
    const auto type = static_cast<int32_t>(state.range(0));
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(kRate);
    CAudioEffect* e = CreateAudioEffect(type, &playSpec, 0, nullptr);
    if (!e) {
        state.SkipWithError("no effect");
        return;
    }
    // Types listed here get one parameter changed before playback starts; the others run with the
    // settings they were created with.
    switch (type) {
    case 46: e->SetParameterValueById(2, 0.4f); break;  // echo mix
    case 101: e->SetParameterValueById(3, 6.0f); break; // a graphic band
    case 102:
    case 121: e->SetParameterValueById(1, 6.0f); break; // a parametric band
    case 192: e->SetParameterValueById(0, 0.8f); break;
    default: break;
    }
    playSpec.words[0] = PLAY_MODE_SYNCHRON;
    // Both format properties are set before GlobalPlayStart, matching the float stereo block that
    // DoEffect receives below.
    e->SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
    e->SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
    e->GlobalPlayStart(&playSpec);
    std::vector<float> block = Signal();
    for (auto _ : state) {
        // The length is in bytes: 4096 frames of two 4-byte floats make 32768, exactly the size of
        // the block.
        e->DoEffect(block.data(), kFrames * 8, -1);
        benchmark::ClobberMemory();
    }
    // The name is read while the effect still exists, so this has to stay ahead of Release.
    state.SetLabel(e->GetEffectName());
    state.SetItemsProcessed(state.iterations() * kFrames);
    e->Release();
}
BENCHMARK(BM_Effect)
    ->Arg(22)
    ->Arg(46)
    ->Arg(65)
    ->Arg(81)
    ->Arg(101)
    ->Arg(102)
    ->Arg(121)
    ->Arg(124)
    ->Arg(171)
    ->Arg(172)
    ->Arg(190)
    ->Arg(192);

// 32 tracks of looping objects; with chains on the objects of 8 tracks and the master.
class ChainMix {
public:
    explicit ChainMix(bool withChains)
    {
        ClearMixServices();
        InstallAudioEffectServices();
        BuildDitherTable(3, 0.0);
        g_PlaySpeed = 1.0;
        // Four short sounds of 2.5 seconds each, at 220, 440, 660 and 880 Hz with both channels
        // equal; the unchained tracks share them.
        for (int i = 0; i < 4; ++i) {
            std::vector<int16_t> data(2 * static_cast<size_t>(kObjectFrames));
            for (int32_t f = 0; f < kObjectFrames; ++f)
                data[2 * static_cast<size_t>(f)] = data[2 * static_cast<size_t>(f) + 1] = static_cast<int16_t>(
                    6000 * std::sin(2 * M_PI * 220.0 * (i + 1) * f / kRate));
            samples_.push_back(std::make_unique<MemorySample>(std::move(data), 2, 65536));
        }
        // The chained tracks hold one object over the whole length, so each
        // runs one chain at a time.
        {
            std::vector<int16_t> data(2 * static_cast<size_t>(kLength));
            for (int32_t f = 0; f < kLength; ++f)
                data[2 * static_cast<size_t>(f)] = data[2 * static_cast<size_t>(f) + 1] = static_cast<int16_t>(
                    6000 * std::sin(2 * M_PI * 330.0 * f / kRate));
            long_ = std::make_unique<MemorySample>(std::move(data), 2, 65536);
        }
        NewList(&project_.pi_SampleInfoList, &project_.pi_SampleInfoCount);
        project_.pi_Kind = PROJEKT_KIND_VIP;
        project_.pi_Periods = kRate;
        project_.pi_Size = kLength;
        const int32_t chain[] = {101, 81, 22};
        AFXPlaySpec playSpec;
        InitPlaySpec(&playSpec, &project_);
        for (int t = 0; t < kTracks; ++t) {
            auto track = std::make_unique<SampleInfo>();
            NewList(&track->si_PlayListEntryList, &track->si_PlayListEntryCount);
            track->si_Channels = 2;
            track->si_Flags = 0x3000;
            AddTailNode(&project_.pi_SampleInfoList, track.get(), &project_.pi_SampleInfoCount, 0);
            // The first 8 tracks get the long object even when withChains is false, so both runs
            // mix the same arrangement and differ only in the effects.
            const bool chained = t < 8;
            const int32_t length = chained ? kLength : kObjectFrames;
            // Unchained tracks start at staggered offsets under one second, so their object
            // boundaries do not coincide. Track 8 starts at 63352 % 48000 = 15352 and fits seven
            // objects, the last ending at 855352; an object that would pass kLength is not added.
            for (int32_t start = chained ? 0 : (t * 7919) % kRate; start + length <= kLength; start += length) {
                auto o = std::make_unique<PlayListEntry>();
                o->ple_SI = chained ? &long_->info : &samples_[static_cast<size_t>(t % 4)]->info;
                o->ple_StartZeit = start;
                o->ple_EndZeit = start + length;
                o->ple_Volume = 52000;
                if (withChains && chained) {
                    // The chain is the object's output chain; its source chain stays empty.
                    InitObjectAudioFX(&project_, o.get(), nullptr, 0);
                    // The chain already in this slot is released before its pointer is
                    // overwritten, since nothing else here would release it afterwards.
                    static_cast<CAudioEffect*>(o->ple_AudioFX[1])->Release();
                    o->ple_AudioFX[1] = CreateEffectChainFromTypes(chain, 3, &playSpec, nullptr);
                    Activate(static_cast<CAudioEffect*>(o->ple_AudioFX[1]));
                }
                // The list links the raw pointer while objects_ takes ownership on the next line.
                // Moving the unique_ptr leaves the entry's address unchanged, so the link stays
                // valid.
                AddTailNode(&track->si_PlayListEntryList, o.get(), &track->si_PlayListEntryCount, 0);
                objects_.push_back(std::move(o));
            }
            tracks_.push_back(std::move(track));
        }
        if (withChains) {
            InitMasterAudioFX(&project_);
            static_cast<CAudioEffect*>(project_.pi_AudioFX[0])->Release();
            // Refills the same play spec for the master, so it must come after the loop, whose
            // object chains are created from the project's spec.
            InitMasterPlaySpec(&playSpec, &project_);
            project_.pi_AudioFX[0] = CreateEffectChainFromTypes(chain, 3, &playSpec, nullptr);
            Activate(static_cast<CAudioEffect*>(project_.pi_AudioFX[0]));
        }
        ResetProjectMixSettings(&project_);
        ready_ = AllocatePlayUnitBuffers(&unit_, kBlock, 2, 2);
        unit_.pu_Project = &project_;
        unit_.pu_IsMainUnit = true;
        unit_.pu_PlayFlags = 1;
        unit_.pu_EndTrack = kTracks;
    }
    // Effects are freed before the services they were set up with are removed. The lists' nodes
    // and the sounds are members, so they outlive this whole body.
    ~ChainMix()
    {
        for (auto& o : objects_)
            FreeObjectAudioChain(o.get());
        FreeMasterAudioFX(&project_);
        FreePlayUnitBuffers(&unit_);
        ReleaseProjectMixing(&project_);
        RemoveAudioEffectServices();
        ClearMixServices();
    }
    // unit_ points at project_ inside this object, so a copy would keep pointing into the one it
    // was copied from.
    ChainMix(const ChainMix&) = delete;
    ChainMix& operator=(const ChainMix&) = delete;
    bool Ready() const { return ready_; }
    bool NextBlock() { return ProduceBuffer(&unit_, true, 0) == 1; }
    static constexpr int32_t kBlock = 2048;

private:
    // The equaliser's 1 kHz band up; compressor and reverb keep their default presets.
    static void Activate(CAudioEffect* chain)
    {
        // A null chain, or one in which no type 101 effect is found, is left unchanged.
        if (CAudioEffect* eq = chain ? chain->FindFirstEff(101, 0x40) : nullptr)
            eq->SetParameterValueById(5, 3.0f);
    }
    static constexpr int kTracks = 32;
    static constexpr int32_t kObjectFrames = 120000;
    static constexpr int32_t kLength = 20 * kRate;
    // Declared ahead of objects_, which hold plain pointers into these sounds, so the sounds are
    // destroyed after them.
    std::vector<std::unique_ptr<MemorySample>> samples_;
    std::unique_ptr<MemorySample> long_;
    ProjektInfo project_{};
    std::vector<std::unique_ptr<SampleInfo>> tracks_;
    std::vector<std::unique_ptr<PlayListEntry>> objects_;
    PlayUnit unit_{};
    bool ready_ = false;
};

void BM_Mix32Tracks(benchmark::State& state)
{
    ChainMix mix(state.range(0) != 0);
    if (!mix.Ready()) {
        state.SkipWithError("no play unit buffers");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        if (!mix.NextBlock()) {
            state.SkipWithError("mixing failed");
            // SkipWithError does not leave the loop by itself, and the failed block must not reach
            // the frame count.
            break;
        }
        frames += ChainMix::kBlock;
    }
    state.SetLabel(state.range(0) ? "chains on 8 tracks and the master" : "no effects");
    // Frames over the rate give seconds of sound, which kIsRate divides by the measured time:
    // 4800000 frames are 100 seconds, and mixing them in 10 reports 10.
    state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(frames) / kRate, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_Mix32Tracks)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
