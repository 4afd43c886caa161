// Chains built from type lists and kept in their default order, processing
// through a pulling chain, an effect swapped by one thread while another
// processes, backups while playing, the factory with its DSP modules and
// the virtual and compound effects.
#include "audiofx/AudioEffChain.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/VirtualAudioEffect.h"
#include "audiofx/Volume.h"
#include "audio/Playback.h"
#include "core/HeadlessUiSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct EffectDeleter {
    void operator()(CAudioEffect* e) const { e->Release(); }
};
using EffectPtr = std::unique_ptr<CAudioEffect, EffectDeleter>;

AFXPlaySpec PlaySpec() { return MakeDefaultPlaySpec(48000); }

std::vector<int32_t> TypesOf(CAudioEffect* chain)
{
    std::vector<int32_t> types;
    for (int i = 0; i < chain->GetEffectCount(); ++i)
        types.push_back(chain->GetEffectAt(i)->GetEffectType());
    return types;
}

CAudioEffChain* ChainOf(std::initializer_list<int32_t> types)
{
    const std::vector<int32_t> v(types);
    AFXPlaySpec playSpec = PlaySpec();
    return CreateEffectChainFromTypes(v.data(), static_cast<int>(v.size()), &playSpec, nullptr);
}

CVolume* NewVolume(float gain)
{
    AFXPlaySpec playSpec = PlaySpec();
    return new CVolume(&playSpec, gain, gain);
}

std::vector<float> Ramp(int32_t frames)
{
    std::vector<float> v(2 * static_cast<size_t>(frames));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(i % 1000) / 1000.0f - 0.5f;
    return v;
}

class ChainsTest : public ::testing::Test {
protected:
    void SetUp() override { FreeDspModules(); }
    void TearDown() override
    {
        SetDspModuleFolder(nullptr);
        FreeDspModules();
    }
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
};

TEST_F(ChainsTest, BuiltFromTypesInOrderAndFoundByFamily)
{
    EffectPtr chain(ChainOf({22, 0, 81, 101}));
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->GetEffectKind(), AFX_KIND_CHAIN);
    EXPECT_EQ(TypesOf(chain.get()), (std::vector<int32_t>{22, 81, 101}));
    EXPECT_EQ(chain->FindFirstEff(4, 0), chain->GetEffectAt(0));
    EXPECT_EQ(chain->FindFirstEff(80, AFX_FIND_BY_FAMILY | AFX_FIND_NO_CREATE), chain->GetEffectAt(1));
    EXPECT_EQ(chain->FindFirstEff(46, AFX_FIND_NO_CREATE), nullptr);
}

TEST_F(ChainsTest, DefaultConfigurationCreatesAtThePlace)
{
    EffectPtr made(ChainOf({24, 191}));
    auto* chain = static_cast<CAudioEffChain*>(made.get());
    const int32_t row[] = {24, 40, 191};
    chain->SetDefaultConfiguration(row, 3);
    EXPECT_EQ(chain->FindFirstEff(46, AFX_FIND_NO_CREATE), nullptr);
    EXPECT_EQ(chain->GetEffectCount(), 2);
    CAudioEffect* echo = chain->FindFirstEff(46, 0);
    ASSERT_TRUE(echo);
    EXPECT_EQ(TypesOf(chain), (std::vector<int32_t>{24, 46, 191}));
}

TEST_F(ChainsTest, SortingAndInterchanging)
{
    EffectPtr made(ChainOf({191, 46, 24}));
    auto* chain = static_cast<CAudioEffChain*>(made.get());
    const int32_t row[] = {24, 40, 191};
    chain->SetDefaultConfiguration(row, 3);
    CAudioEffect* volume = chain->GetEffectAt(0);
    EXPECT_EQ(chain->SortToDefaultConfiguration(false, nullptr), 6);
    EXPECT_EQ(TypesOf(chain), (std::vector<int32_t>{24, 46, 191}));
    EXPECT_EQ(chain->GetEffectAt(2), volume); // the same objects, moved
    EXPECT_EQ(chain->SortToDefaultConfiguration(false, nullptr), 0);
    CAudioEffect* first = chain->GetEffectAt(0);
    EXPECT_EQ(chain->InterchangeTwoEffects(first, first), 0); // with the next one
    EXPECT_EQ(TypesOf(chain), (std::vector<int32_t>{46, 24, 191}));
    EXPECT_EQ(chain->InterchangeTwoEffects(volume, volume), -2); // the last one
}

TEST_F(ChainsTest, PullingChainProcessesEveryEffectOnce)
{
    EffectPtr made(ChainOf({}));
    made.reset(CreateAudioEffect(1, nullptr, 0, nullptr));
    auto* chain = static_cast<CAudioEffChain*>(made.get());
    chain->AddEffect(NewVolume(0.5f));
    chain->AddEffect(NewVolume(0.5f));
    std::vector<float> block = Ramp(1024);
    const std::vector<float> input = block;
    for (int round = 0; round < 3; ++round) {
        block = input;
        RunSlotChain(chain, block.data(), 1024, PlaySpec());
        for (size_t i = 0; i < block.size(); i += 97)
            ASSERT_FLOAT_EQ(block[i], input[i] * 0.25f) << round << " " << i;
    }
    chain->GlobalPlayStop();
}

TEST_F(ChainsTest, SwappingAnEffectWhileAnotherThreadProcesses)
{
    EffectPtr made(CreateAudioEffect(1, nullptr, 0, nullptr));
    auto* chain = static_cast<CAudioEffChain*>(made.get());
    chain->AddEffect(NewVolume(0.5f));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0}, blocks{0};
    std::thread mixer([&] {
        const std::vector<float> input = Ramp(256);
        std::vector<float> block;
        while (!stop) {
            block = input;
            EnterEngineEffectLock();
            RunSlotChain(chain, block.data(), 256, PlaySpec());
            LeaveEngineEffectLock();
            for (size_t i = 0; i < block.size(); ++i)
                if (block[i] != input[i] * 0.5f)
                    ++wrong;
            ++blocks;
        }
    });
    for (int i = 0; i < 200; ++i) {
        EnterEngineEffectLock();
        CAudioEffect* old = chain->GetEffectAt(0);
        chain->ReplaceEffect(old, NewVolume(0.5f), true, false);
        LeaveEngineEffectLock();
        std::this_thread::yield();
    }
    while (blocks < 50)
        std::this_thread::yield();
    stop = true;
    mixer.join();
    EXPECT_EQ(wrong, 0);
    chain->GlobalPlayStop();
}

TEST_F(ChainsTest, BackupWhilePlayingSwapsWithoutGapOrDoubleProcessing)
{
    EffectPtr made(CreateAudioEffect(1, nullptr, 0, nullptr));
    auto* chain = static_cast<CAudioEffChain*>(made.get());
    CVolume* original = NewVolume(0.5f);
    chain->AddEffect(original);
    const std::vector<float> input = Ramp(512);
    auto gainOfNextBlock = [&] {
        std::vector<float> block = input;
        RunSlotChain(chain, block.data(), 512, PlaySpec());
        return block[2 * 300] / input[2 * 300];
    };
    EXPECT_FLOAT_EQ(gainOfNextBlock(), 0.5f);
    CAudioEffect* copy = original->BackupInChain(chain, false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(chain->GetEffectAt(0), copy);
    EXPECT_TRUE(copy->GetStateFlags() & EFFECT_LOCAL_PLAYING); // it plays on at once
    EXPECT_FLOAT_EQ(gainOfNextBlock(), 0.5f);
    copy->SetParameterValueById(0, 0.25f);
    copy->SetParameterValueById(1, 0.25f);
    EXPECT_FLOAT_EQ(gainOfNextBlock(), 0.25f);
    CAudioEffect* back = copy->RestoreAudioEffectBackup(nullptr);
    EXPECT_EQ(back, original);
    EXPECT_EQ(chain->GetEffectAt(0), original);
    EXPECT_FLOAT_EQ(gainOfNextBlock(), 0.5f);
    // Keeping the edit instead: the copy stays, the original goes.
    copy = original->BackupInChain(chain, false);
    copy->SetParameterValueById(0, 2.0f);
    copy->SetParameterValueById(1, 2.0f);
    EXPECT_EQ(copy->DropBackup(), 0);
    EXPECT_FALSE(copy->HasBackup());
    EXPECT_FLOAT_EQ(gainOfNextBlock(), 2.0f);
    chain->GlobalPlayStop();
}

TEST_F(ChainsTest, FactoryTypesAndReports)
{
    EXPECT_EQ(CreateAudioEffect(300, nullptr, 0, nullptr), nullptr);
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
    AFXPlaySpec plain = PlaySpec();
    EXPECT_EQ(CreateAudioEffect(240, &plain, 0, nullptr), nullptr); // needs the play record flag 0x400
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
    EXPECT_EQ(CreateAudioEffect(999, nullptr, 0, nullptr), nullptr);
    ASSERT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    EXPECT_NE(sink.Events(UiEventKind::Box)[0].text.find("Internal DSP error"), std::string::npos);
    for (int32_t type : {142, 143, 144}) {
        EffectPtr e(CreateAudioEffect(type, nullptr, 0, nullptr));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->GetEffectType(), 148);
        EXPECT_FLOAT_EQ(e->GetParameterValueById(3), static_cast<float>(type - 142));
    }
    EffectPtr none(CreateAudioEffect(3, nullptr, 0, nullptr));
    EXPECT_STREQ(none->GetEffectName(), "no effect");
    EXPECT_FALSE(none->IsOn());
}

TEST_F(ChainsTest, ModulesLoadOnlyFromTheModuleFolder)
{
    // A relative folder is never searched, even where the module lies.
    ASSERT_EQ(chdir(TEV_BINARY_DIR), 0);
    SetDspModuleFolder("DspDll");
    EXPECT_EQ(CreateAudioEffect(236, nullptr, AFX_CREATE_MODULE_ONLY, nullptr), nullptr);
    FreeDspModules();
    SetDspModuleFolder(TEV_BINARY_DIR "/DspDll");
    EffectPtr limiter(CreateAudioEffect(236, nullptr, AFX_CREATE_MODULE_ONLY, nullptr));
    ASSERT_TRUE(limiter);
    EXPECT_STREQ(limiter->GetEffectName(), "Dynamics");
    limiter->SetParameterValueById(0, -6.0f);
    std::vector<float> block = {0.9f, -0.9f, 0.1f, -0.1f};
    AFXPlaySpec playSpec = PlaySpec();
    playSpec.words[0] = PLAY_MODE_SYNCHRON;
    limiter->SetAudioProperty(4, 7);
    limiter->SetAudioProperty(5, 7);
    ASSERT_EQ(limiter->GlobalPlayStart(&playSpec), 0);
    ASSERT_EQ(limiter->DoEffect(block.data(), 16, -1), 16);
    EXPECT_NEAR(block[0], 0.501f, 0.001f);
    EXPECT_NEAR(block[1], -0.501f, 0.001f);
    EXPECT_FLOAT_EQ(block[2], 0.1f);
}

TEST_F(ChainsTest, MissingModuleFallsBackOnceAndModuleOnlyTypesStayAbsent)
{
    SetDspModuleFolder(TEV_BINARY_DIR "/no-such-folder");
    for (int i = 0; i < 2; ++i) {
        EffectPtr eq(CreateAudioEffect(102, nullptr, 0, nullptr));
        ASSERT_TRUE(eq); // the built-in parametric equaliser
        EXPECT_EQ(eq->GetParameterCount(), 12);
    }
    EXPECT_EQ(CreateAudioEffect(102, nullptr, AFX_CREATE_MODULE_ONLY, nullptr), nullptr);
    EXPECT_EQ(CreateAudioEffect(235, nullptr, 0, nullptr), nullptr);
    // A missing module file is logged, not shown.
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

TEST_F(ChainsTest, CompoundAndVirtualEffects)
{
    EffectPtr compound(CreateAudioEffect(353, nullptr, 0, nullptr));
    ASSERT_TRUE(compound);
    EXPECT_EQ(compound->GetEffectKind(), AFX_KIND_COMPOUND);
    EXPECT_EQ(TypesOf(compound.get()), (std::vector<int32_t>{350, 351, 352}));
    auto* c = static_cast<CCompoundEffChain*>(compound.get());
    EXPECT_FALSE(c->SetCompoundType(0));
    EXPECT_TRUE(c->SetCompoundType(203));
    EXPECT_EQ(TypesOf(compound.get()), (std::vector<int32_t>{200, 201, 202}));
    EffectPtr holder(CreateAudioEffect(1, nullptr, 0, nullptr));
    holder->AddEffect(compound->Duplicate(0));
    EXPECT_EQ(holder->FindFirstEff(201, AFX_FIND_COMPOUND_ITSELF | AFX_FIND_NO_CREATE), compound.get());
    EXPECT_EQ(holder->FindNextEff(201, AFX_FIND_COMPOUND_ITSELF), nullptr);

    EffectPtr loose(CreateAudioEffect(201, nullptr, AFX_CREATE_RESTORATION, nullptr));
    ASSERT_TRUE(loose);
    EXPECT_FALSE(loose->HasBackup());
    EXPECT_EQ(loose->DropBackup(), -2);
    std::vector<float> block(8, 0.5f);
    EXPECT_EQ(loose->DoEffect(block.data(), 32, -1), -1);
    EXPECT_FLOAT_EQ(block[0], 0.5f);
    EXPECT_EQ(CreateAudioEffect(201, nullptr, 0, nullptr), nullptr); // only on request
}

} // namespace
