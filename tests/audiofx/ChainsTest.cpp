// Chains built from type lists and kept in their default order, processing
// through a pulling chain, an effect swapped by one thread while another
// processes, backups while playing, the factory with its DSP modules and
// the virtual and compound effects.
#include "audiofx/AudioEffChain.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/EchoDelay.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/VirtualAudioEffect.h"
#include "audiofx/Volume.h"
#include "audio/Playback.h"
#include "core/HeadlessUiSink.h"
#include "core/Logger.h"

#include "AudioEffectPtr.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

#include <atomic>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Returns the spec by value, so a test can set words[0] (the play mode) or words[1] (the chunk
// length) on its own copy without touching other tests.
AFXPlaySpec PlaySpec() { return MakeDefaultPlaySpec(48000); }

// Lists the effect types in chain order, so one comparison checks membership and order together.
// It goes through the base class and therefore also serves compounds.
std::vector<int32_t> TypesOf(CAudioEffect* chain)
{
    std::vector<int32_t> types;
    for (int i = 0; i < chain->GetEffectCount(); ++i)
        types.push_back(chain->GetEffectAt(i)->GetEffectType());
    return types;
}

// The caller owns the returned chain: put it in an EffectPtr or call Release on it. Types the
// factory makes nothing of leave no gap, so {22, 0, 81, 101} gives a chain of three.
CAudioEffChain* ChainOf(std::initializer_list<int32_t> types)
{
    const std::vector<int32_t> v(types);
    AFXPlaySpec playSpec = PlaySpec();
    return CreateEffectChainFromTypes(v.data(), static_cast<int>(v.size()), &playSpec, nullptr);
}

// Both channels get the same gain, so a check need not care which channel a sample belongs to. The
// effect has no owner until a chain or an EffectPtr takes it.
CVolume* NewVolume(float gain)
{
    AFXPlaySpec playSpec = PlaySpec();
    return new CVolume(&playSpec, gain, gain);
}

// Interleaved stereo, two floats per frame: Ramp(1024) holds 2048 samples.
std::vector<float> Ramp(int32_t frames)
{
    std::vector<float> v(2 * static_cast<size_t>(frames));
    // The values climb from -0.5 in steps of 0.001 and start again after 1000 samples. Index 500
    // is exactly zero, so a test that divides by an input sample must pick another one; index 600
    // holds about 0.1.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(i % 1000) / 1000.0f - 0.5f;
    return v;
}

// Gives each test an empty module state and a recording sink in place of a user interface, so that
// message boxes can be counted.
class ChainsTest : public ::testing::Test {
protected:
    // Modules may still be held from an earlier test in the same process; freeing them first makes
    // the outcome independent of test order.
    void SetUp() override { FreeDspModules(); }
    void TearDown() override
    {
        SetDspModuleFolder(nullptr);
        FreeDspModules();
    }
    HeadlessUiSink sink;
    // Declared after the sink it refers to: members are destroyed in reverse order, so the scope
    // ends while the sink still exists.
    UiSinkScope scope{sink};
};

TEST_F(ChainsTest, BuiltFromTypesInOrderAndFoundByFamily)
{
    EffectPtr chain(ChainOf({22, 0, 81, 101}));
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->GetEffectKind(), AFX_KIND_CHAIN);
    // Type 0 yields no effect and is skipped, so 81 moves up to index 1 and 101 to index 2.
    EXPECT_EQ(TypesOf(chain.get()), (std::vector<int32_t>{22, 81, 101}));
    // No effect of the chain has type 4, yet the lookup answers with the 22 at the front: the
    // number asked for need not equal the type of the effect found.
    EXPECT_EQ(chain->FindFirstEff(4, 0), chain->GetEffectAt(0));
    EXPECT_EQ(chain->FindFirstEff(80, AFX_FIND_BY_FAMILY | AFX_FIND_NO_CREATE), chain->GetEffectAt(1));
    EXPECT_EQ(chain->FindFirstEff(46, AFX_FIND_NO_CREATE), nullptr);
}

TEST_F(ChainsTest, DefaultConfigurationCreatesAtThePlace)
{
    EffectPtr made(ChainOf({24, 191}));
    auto* chain = static_cast<CAudioEffChain*>(made.get());
    // The middle entry is 40 while the effect asked for below is a 46. Entries are matched by
    // family, and that is how the new echo finds its place between 24 and 191.
    const int32_t row[] = {24, 40, 191};
    chain->SetDefaultConfiguration(row, 3);
    // This lookup has to come first: without the no-create flag the next one adds the missing
    // effect, and the chain grows from two to three.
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
    // At index 0 before the sort stands the 191. The pointer is kept to show that sorting moves
    // the objects themselves and makes no new ones.
    CAudioEffect* volume = chain->GetEffectAt(0);
    EXPECT_EQ(chain->SortToDefaultConfiguration(false, nullptr), 6);
    EXPECT_EQ(TypesOf(chain), (std::vector<int32_t>{24, 46, 191}));
    EXPECT_EQ(chain->GetEffectAt(2), volume); // the same objects, moved
    // A chain already in order answers 0, which tells a caller that nothing moved.
    EXPECT_EQ(chain->SortToDefaultConfiguration(false, nullptr), 0);
    CAudioEffect* first = chain->GetEffectAt(0);
    // Passing the same effect twice means exchange it with its successor: {24, 46, 191} becomes
    // {46, 24, 191}. The last effect has no successor and gets -2.
    EXPECT_EQ(chain->InterchangeTwoEffects(first, first), 0); // with the next one
    EXPECT_EQ(TypesOf(chain), (std::vector<int32_t>{46, 24, 191}));
    EXPECT_EQ(chain->InterchangeTwoEffects(volume, volume), -2); // the last one
}

// The clean-up drops the effects nobody set up: off, reset and unchanged
// since. One set after its reset stays, also at the next clean-up.
TEST_F(ChainsTest, RemovingInactiveEffectsDropsOnlyThoseNobodySetUp)
{
    EffectPtr made(ChainOf({24, 46}));
    auto* chain = static_cast<CAudioEffChain*>(made.get());
    // Switching off comes before the reset, because a change made after the reset counts as a
    // setting and would keep the effect in the chain.
    for (int i = 0; i < 2; ++i) {
        chain->GetEffectAt(i)->SwitchOn(false);
        chain->GetEffectAt(i)->Reset();
    }
    chain->GetEffectAt(1)->SetBypass(false); // a setting made after the reset
    EXPECT_EQ(chain->RemoveInactiveEffects(), 1);
    EXPECT_EQ(TypesOf(chain), (std::vector<int32_t>{46}));
    // The answer is the number of effects left, not the number dropped: it is 1 after one was
    // removed and 1 again when nothing was.
    EXPECT_EQ(chain->RemoveInactiveEffects(), 1);
}

// Only effects of the chain change places; one from elsewhere is refused.
TEST_F(ChainsTest, InterchangingWithAnEffectOutsideTheChainChangesNothing)
{
    EffectPtr made(ChainOf({24, 46, 191}));
    auto* chain = static_cast<CAudioEffChain*>(made.get());
    // The chain refuses this effect and never takes it over, so the EffectPtr remains its owner.
    EffectPtr outside(NewVolume(0.5f));
    EXPECT_EQ(chain->InterchangeTwoEffects(chain->GetEffectAt(0), outside.get()), -2);
    EXPECT_EQ(TypesOf(chain), (std::vector<int32_t>{24, 46, 191}));
}

TEST_F(ChainsTest, RemovingAndReplacingAnEffectInTheMiddleTouchesOnlyThatOne)
{
    EffectPtr made(ChainOf({24, 46, 191}));
    auto* chain = static_cast<CAudioEffChain*>(made.get());
    CAudioEffect* echo = chain->GetEffectAt(1);
    AFXPlaySpec playSpec = PlaySpec();
    CAudioEffect* compressor = CreateAudioEffect(81, &playSpec, 0, nullptr);
    // The replacement takes the exact place of the old effect, index 1, and is also the return
    // value. The neighbours keep their order.
    EXPECT_EQ(chain->ReplaceEffect(echo, compressor, true, false), compressor);
    EXPECT_EQ(TypesOf(chain), (std::vector<int32_t>{24, 81, 191}));
    EXPECT_EQ(chain->RemoveEffect(chain->GetEffectAt(0), true), 0);
    EXPECT_EQ(TypesOf(chain), (std::vector<int32_t>{81, 191}));
}

TEST_F(ChainsTest, PullingChainProcessesEveryEffectOnce)
{
    EffectPtr made(ChainOf({}));
    // Type 1 is the plain chain of the factory, which justifies the cast below. The reset lets go
    // of the empty chain made one line earlier.
    made.reset(CreateAudioEffect(1, nullptr, 0, nullptr));
    auto* chain = static_cast<CAudioEffChain*>(made.get());
    chain->AddEffect(NewVolume(0.5f));
    chain->AddEffect(NewVolume(0.5f));
    std::vector<float> block = Ramp(1024);
    const std::vector<float> input = block;
    // Several rounds show that nothing is carried from block to block. Two gains of 0.5 give 0.25;
    // an effect left out would give 0.5, and one run twice 0.125.
    for (int round = 0; round < 3; ++round) {
        // RunSlotChain writes its result into the block it reads, so the input must be put back;
        // otherwise the second round would end at 0.0625 of it.
        block = input;
        RunSlotChain(chain, block.data(), 1024, PlaySpec());
        // The odd stride of 97 lands on the left and right channel in turn.
        for (size_t i = 0; i < block.size(); i += 97)
            ASSERT_FLOAT_EQ(block[i], input[i] * 0.25f) << round << " " << i;
    }
    // RunSlotChain leaves the chain playing between blocks, so the test ends the run itself before
    // the chain is released.
    chain->GlobalPlayStop();
}

TEST_F(ChainsTest, AnEffectAddedWhileTheChainPlaysIsFedFromTheChain)
{
    EffectPtr made(CreateAudioEffect(1, nullptr, 0, nullptr));
    auto* chain = static_cast<CAudioEffChain*>(made.get());
    chain->AddEffect(NewVolume(0.5f));
    const std::vector<float> input = Ramp(1024);
    std::vector<float> block = input;
    // This first block starts the chain playing. Without it the second effect would be added to a
    // chain at rest and the case under test would not arise.
    RunSlotChain(chain, block.data(), 1024, PlaySpec());
    ASSERT_FLOAT_EQ(block[97], input[97] * 0.5f);
    chain->AddEffect(NewVolume(0.5f)); // while playing
    // The new effect must count from the very next block. If it were not connected to the running
    // chain, the gain would stay at 0.5 instead of 0.25.
    for (int round = 0; round < 2; ++round) {
        block = input;
        RunSlotChain(chain, block.data(), 1024, PlaySpec());
        for (size_t i = 0; i < block.size(); i += 97)
            ASSERT_FLOAT_EQ(block[i], input[i] * 0.25f) << round << " " << i;
    }
    chain->GlobalPlayStop();
}

// The old and new effects share one gain, so every block must come out at exactly half the input,
// whichever of them processed it. A skipped or doubled effect shows up as a wrong sample.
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
            // Both threads take this lock, the mixer for a whole block and the main thread for a
            // whole swap. The effect being processed can therefore not be replaced in the middle
            // of a block.
            EnterEngineEffectLock();
            RunSlotChain(chain, block.data(), 256, PlaySpec());
            LeaveEngineEffectLock();
            // An exact comparison is right here: multiplying a float of this size by 0.5 changes
            // the exponent alone and does not round. The counter counts samples, not blocks.
            for (size_t i = 0; i < block.size(); ++i)
                if (block[i] != input[i] * 0.5f)
                    ++wrong;
            ++blocks;
        }
    });
    for (int i = 0; i < 200; ++i) {
        EnterEngineEffectLock();
        // Fetched under the lock and anew in each round, since the effect of the previous round
        // has been replaced.
        CAudioEffect* old = chain->GetEffectAt(0);
        chain->ReplaceEffect(old, NewVolume(0.5f), true, false);
        LeaveEngineEffectLock();
        std::this_thread::yield();
    }
    // The 200 swaps may be over before the mixer has had much time to run. Waiting for 50 blocks
    // keeps the test from passing with hardly anything compared.
    while (blocks < 50)
        std::this_thread::yield();
    stop = true;
    // The join comes before the result is read and the chain is stopped, because from here on the
    // main thread uses the chain without the lock.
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
    // Runs one more block and returns the gain at the left sample of frame 300, where the input is
    // about 0.1 and so can be divided by. Each call moves the playing chain on, so the order of
    // the calls matters.
    auto gainOfNextBlock = [&] {
        std::vector<float> block = input;
        RunSlotChain(chain, block.data(), 512, PlaySpec());
        return block[2 * 300] / input[2 * 300];
    };
    EXPECT_FLOAT_EQ(gainOfNextBlock(), 0.5f);
    // The copy takes the original's place in the chain and the original is kept behind it as the
    // backup. Edits then go to the copy.
    CAudioEffect* copy = original->BackupInChain(chain, false);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->QueryValue(11), 0); // its backup record
    EXPECT_EQ(chain->GetEffectAt(0), copy);
    EXPECT_TRUE(copy->GetStateFlags() & EFFECT_LOCAL_PLAYING); // it plays on at once
    // Still 0.5: had both original and copy processed the block it would be 0.25, and had neither
    // done so it would be 1.
    EXPECT_FLOAT_EQ(gainOfNextBlock(), 0.5f);
    // Ids 0 and 1 are the gains of the two channels, so they are set as a pair.
    copy->SetParameterValueById(0, 0.25f);
    copy->SetParameterValueById(1, 0.25f);
    EXPECT_FLOAT_EQ(gainOfNextBlock(), 0.25f);
    // Restoring throws the edit to 0.25 away and puts the original object back at its place,
    // playing on with its own gain of 0.5.
    CAudioEffect* back = copy->RestoreAudioEffectBackup(nullptr);
    EXPECT_EQ(back, original);
    EXPECT_EQ(chain->GetEffectAt(0), original);
    EXPECT_FLOAT_EQ(gainOfNextBlock(), 0.5f);
    // Keeping the edit instead: the copy stays, the original goes.
    copy = original->BackupInChain(chain, false);
    copy->SetParameterValueById(0, 2.0f);
    copy->SetParameterValueById(1, 2.0f);
    // Dropping the backup makes the edit final. The original is gone after this and its pointer
    // must not be used again; the chain goes on with the copy at gain 2.
    EXPECT_EQ(copy->DropBackup(), 0);
    EXPECT_FALSE(copy->HasBackup());
    EXPECT_EQ(copy->QueryValue(11), 0);
    EXPECT_FLOAT_EQ(gainOfNextBlock(), 2.0f);
    chain->GlobalPlayStop();
}

// A running count of 16-bit values, the input of an effect that reads its
// source through its fill function.
int16_t g_count = 0;
// The length is in bytes, so a fill of 300 writes 150 values. The count runs on from call to call,
// which makes a lost or repeated piece of the stream visible; a test sets it to 0 before its first
// read.
int FillWithCount(AEOwnerDataHolder* holder)
{
    auto* values = static_cast<int16_t*>(holder->target);
    for (int32_t i = 0; i < holder->length / 2; ++i)
        values[i] = g_count++;
    return 1;
}

// Reads of 400 bytes in fills of 300, as a time-stretch reads its source.
void StartReading(CAudioEffect* effect)
{
    // A failed assertion in this helper ends the helper but not the calling test, which goes on to
    // its own checks.
    AFXPlaySpec playSpec = PlaySpec();
    playSpec.words[0] = PLAY_MODE_ASYNCHRON;
    playSpec.words[1] = 300;
    // A copy made from a playing effect may be playing already; it is then not started a second
    // time.
    if (!(effect->GetStateFlags() & EFFECT_GLOBAL_PLAYING)) {
        ASSERT_EQ(effect->GlobalPlayStart(&playSpec), 0);
    }
    effect->SetAudioProperty(4, 6);
    effect->SetAudioProperty(5, 6);
    AEOwnerData owner;
    // The source is set before the local start, so that the run has something to read from the
    // beginning.
    ASSERT_EQ(effect->SetAsynchronFillFunction(&owner, 0, &FillWithCount), 0);
    ASSERT_EQ(effect->LocalPlayStart(0), 0);
}

// 400 bytes are 200 values, so uninterrupted reads begin at 0, 200, 400 and so on. The count never
// goes below zero in these tests, so -1 can stand for no data.
int16_t FirstOfNextRead(CAudioEffect* effect)
{
    const auto* data = reinterpret_cast<const int16_t*>(effect->ReadProcessedData(400, false));
    return data ? data[0] : -1;
}

TEST_F(ChainsTest, TheAudioAnEffectHoldsGoesOnAcrossItsBackupAndRestore)
{
    AFXPlaySpec playSpec = PlaySpec();
    playSpec.words[0] = PLAY_MODE_ASYNCHRON;
    playSpec.words[1] = 300;
    // The count is shared by the whole program and may have been advanced before, so the expected
    // numbers hold only from a fresh start.
    g_count = 0;
    EffectPtr made(CreateAudioEffect(1, nullptr, 0, nullptr));
    auto* chain = static_cast<CAudioEffChain*>(made.get());
    CAudioEffect* original = new CVolume(&playSpec, 0.5f, 0.5f);
    chain->AddEffect(original);
    StartReading(original);
    ASSERT_TRUE(original->GetStateFlags() & EFFECT_LOCAL_PREPARED);
    // Two fills of 150 values are needed for a read of 200, which leaves 100 values over.
    EXPECT_EQ(FirstOfNextRead(original), 0); // values 200..299 stay in hand

    CAudioEffect* copy = original->BackupInChain(chain, false);
    ASSERT_TRUE(copy);
    // The 100 values left over, at two bytes each, go to the copy. Without them its first read
    // would begin at 300 and a piece of the stream would be lost.
    EXPECT_EQ(copy->GetBufferedBytes(), 200);
    EXPECT_EQ(copy->GetPosition(0), 0);
    StartReading(copy);
    EXPECT_EQ(FirstOfNextRead(copy), 200); // then 300..449 are read, 400..449 held
    // Taken before the restore, because the copy is no longer the working effect afterwards.
    const int64_t copyOutput = copy->GetPosition(0);
    EXPECT_EQ(copy->RestoreAudioEffectBackup(nullptr), original);
    EXPECT_EQ(original->GetPosition(0), copyOutput);
    // The way back carries the held audio too: the original continues with 400 to 449 from the
    // copy and fills up from 450.
    EXPECT_EQ(FirstOfNextRead(original), 400);

    // At a storage location the copy starts where the original's output was.
    CAudioEffect* slot = new CVolume(&playSpec, 0.5f, 0.5f);
    g_count = 0;
    StartReading(slot);
    EXPECT_EQ(FirstOfNextRead(slot), 0);
    // BackupAtLocation writes the copy into the variable slot itself, so the original's address
    // has to be kept separately for the comparison below.
    CAudioEffect* held = slot;
    // The second position is subtracted from the first to get the point where the output was. The
    // copy starts there, whereas the copy made in the chain above started at 0.
    const int64_t output = slot->GetPosition(0) - slot->GetPosition(1);
    CAudioEffect* working = slot->BackupAtLocation(&slot, false);
    ASSERT_EQ(working, slot);
    EXPECT_EQ(working->GetPosition(0), output);
    StartReading(working);
    EXPECT_EQ(FirstOfNextRead(working), 200);
    EXPECT_EQ(working->DropBackup(), 0);
    EXPECT_NE(held, working);
    // An emptied buffer is not carried: the next copy starts its stream afresh.
    working->GetDataBuffer()->Clear();
    CAudioEffect* next = working->BackupAtLocation(&slot, false);
    ASSERT_EQ(next, slot);
    EXPECT_EQ(next->GetPosition(0), 0);
    // The backup goes first, then the play run is stopped and the effect released by hand, since
    // neither a chain nor an EffectPtr owns it.
    EXPECT_EQ(next->DropBackup(), 0);
    next->GlobalPlayStop();
    next->Release();
    chain->GlobalPlayStop();
}

TEST_F(ChainsTest, FactoryTypesAndReports)
{
    EXPECT_EQ(CreateAudioEffect(300, nullptr, 0, nullptr), nullptr);
    // Type 300 is refused silently. The sink collects events for the whole test, so the silent
    // cases have to be checked before the one that shows a box.
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
    AFXPlaySpec plain = PlaySpec();
    EXPECT_EQ(CreateAudioEffect(240, &plain, 0, nullptr), nullptr); // needs the play record flag 0x400
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
    EXPECT_EQ(CreateAudioEffect(999, nullptr, 0, nullptr), nullptr);
    ASSERT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    EXPECT_NE(sink.Events(UiEventKind::Box)[0].text.find("Internal DSP error"), std::string::npos);
    // Three old type numbers lead to one effect type, 148, and parameter 3 tells them apart: 142
    // gives 0, 143 gives 1 and 144 gives 2.
    for (int32_t type : {142, 143, 144}) {
        EffectPtr e(CreateAudioEffect(type, nullptr, 0, nullptr));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->GetEffectType(), 148);
        EXPECT_FLOAT_EQ(e->GetParameterValueById(3), static_cast<float>(type - 142));
    }
    // Type 3 is the pass-through effect that fills an empty place, and it is off from the start.
    EffectPtr none(CreateAudioEffect(3, nullptr, 0, nullptr));
    EXPECT_STREQ(none->GetEffectName(), "no effect");
    EXPECT_FALSE(none->IsOn());
}

TEST_F(ChainsTest, ModulesLoadOnlyFromTheModuleFolder)
{
    // A relative folder is never searched, even where the module lies.
    ASSERT_EQ(chdir(tev::test::BinaryDir().c_str()), 0);
    // With the working directory changed, this name would lead to the real module folder. The
    // refusal is therefore due to the relative path and not to a missing file.
    SetDspModuleFolder("DspDll");
    // The module-only flag rules out a built-in substitute, so a null result means that the module
    // was not loaded.
    EXPECT_EQ(CreateAudioEffect(236, nullptr, AFX_CREATE_MODULE_ONLY, nullptr), nullptr);
    // Forgets the failed attempt, so that the next request looks for the module again in the
    // folder set below.
    FreeDspModules();
    SetDspModuleFolder((tev::test::BinaryDir() + "/DspDll").c_str());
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
    // 16 bytes are four floats, or two stereo frames, and the answer is the number of bytes
    // processed.
    ASSERT_EQ(limiter->DoEffect(block.data(), 16, -1), 16);
    // A limit of -6 dB is 10 to the power of -6/20, about 0.501. Samples of 0.9 are held to it
    // with their sign kept, while 0.1 lies below it and passes unchanged.
    EXPECT_NEAR(block[0], 0.501f, 0.001f);
    EXPECT_NEAR(block[1], -0.501f, 0.001f);
    EXPECT_FLOAT_EQ(block[2], 0.1f);
}

TEST_F(ChainsTest, MissingModuleFallsBackOnceAndModuleOnlyTypesStayAbsent)
{
    SetDspModuleFolder((tev::test::BinaryDir() + "/no-such-folder").c_str());
    // The second round asks again after a failed load and must get the built-in effect just the
    // same.
    for (int i = 0; i < 2; ++i) {
        EffectPtr eq(CreateAudioEffect(102, nullptr, 0, nullptr));
        ASSERT_TRUE(eq);                        // the built-in parametric equaliser
        // Four bands with four parameters each and the one output gain make 17.
        EXPECT_EQ(eq->GetParameterCount(), 17); // output gain, then four per band
    }
    EXPECT_EQ(CreateAudioEffect(102, nullptr, AFX_CREATE_MODULE_ONLY, nullptr), nullptr);
    // This type has no built-in version, so it is absent without its module even when the
    // module-only flag is not given.
    EXPECT_EQ(CreateAudioEffect(235, nullptr, 0, nullptr), nullptr);
    // A missing module file is logged, not shown.
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

// A missing module file is an information line of the log, without the
// report's block, so that a start at the usual threshold logs nothing.
TEST_F(ChainsTest, MissingModuleFileIsAnInformationOfTheLog)
{
    tev::test::TempDir dir;
    const std::string log = (dir.Path() / "modules.log").string();
    GetGlobalLogger().SetLogFile(log.c_str());
    // The threshold belongs to the global logger and outlives this test, so it is kept here and
    // put back at the end.
    const int threshold = GetGlobalLogLevel();
    SetDspModuleFolder((tev::test::BinaryDir() + "/no-such-folder").c_str());
    // The pass at 3 must write nothing and the pass at 2 one line. Together they leave exactly one
    // line, which is what the search below counts.
    for (int level : {3, 2}) { // above the information's level, then at it
        SetGlobalLogLevel(level);
        FreeDspModules(); // each pass tries the module again
        EffectPtr eq(CreateAudioEffect(102, nullptr, 0, nullptr));
        EXPECT_TRUE(eq);
    }
    // Written regardless of the threshold and after everything else, so once it is in the file the
    // earlier lines are there too.
    LogPrintfAlways("end of the module test");
    ASSERT_TRUE(tev::test::WaitUntil([&] { return tev::test::FileContains(log, "end of the module test"); }));
    SetGlobalLogLevel(threshold);
    // The log file is let go before it is read and before the temporary folder is removed.
    GetGlobalLogger().SetLogFile(nullptr);
    const std::string text = tev::test::ReadFileText(log);
    const std::string line = "Could not find: DSP_DLL_14.so (Param EQ) - Effect: \"Param EQ\" [102].";
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(line, at + 1), std::string::npos) << "once, at the information's level";
    EXPECT_EQ(text.find("Host Information"), std::string::npos) << text;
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
    // Duplicate(0) returns the same object with one more reference, as the comparison below shows.
    // The holder and the test then share one compound.
    holder->AddEffect(compound->Duplicate(0));
    // Asked for a member type, the search with this flag answers with the compound that contains
    // it instead of the member.
    EXPECT_EQ(holder->FindFirstEff(201, AFX_FIND_COMPOUND_ITSELF | AFX_FIND_NO_CREATE), compound.get());
    EXPECT_EQ(holder->FindNextEff(201, AFX_FIND_COMPOUND_ITSELF), nullptr);

    // A member handed out on its own outlives its compound and then finds
    // the compound gone, instead of locking through a freed one.
    EffectPtr member(compound->GetEffectAt(0)->Duplicate(0));
    ASSERT_EQ(member->GetEffectKind(), AFX_KIND_VIRTUAL);
    // Both references must go, the holder's and the test's own, before the compound is really
    // freed. The member has a reference to itself but none that keeps the compound alive.
    holder.reset();
    compound.reset();
    EXPECT_FALSE(member->Lock(0));
    EXPECT_FALSE(member->HasBackup());

    // With the restoration flag a member can be made without any compound. It then has nothing to
    // work through: backup and processing calls return errors, and the block stays as it was.
    EffectPtr loose(CreateAudioEffect(201, nullptr, AFX_CREATE_RESTORATION, nullptr));
    ASSERT_TRUE(loose);
    EXPECT_FALSE(loose->HasBackup());
    EXPECT_EQ(loose->DropBackup(), -2);
    std::vector<float> block(8, 0.5f);
    EXPECT_EQ(loose->DoEffect(block.data(), 32, -1), -1);
    EXPECT_FLOAT_EQ(block[0], 0.5f);
    EXPECT_EQ(CreateAudioEffect(201, nullptr, 0, nullptr), nullptr); // only on request
}

// A virtual member switched on while its compound plays prepares the
// compound's run: the member has none of its own.
TEST_F(ChainsTest, SwitchingAVirtualMemberOnPreparesItsCompound)
{
    EffectPtr compound(CreateAudioEffect(353, nullptr, 0, nullptr));
    ASSERT_TRUE(compound);
    // With its members off, the compound starts its run without preparing it. The assertion before
    // the switch checks this; otherwise the last check would prove nothing.
    for (int i = 0; i < compound->GetEffectCount(); ++i)
        compound->GetEffectAt(i)->SwitchOn(false);
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
    playSpec.words[0] = PLAY_MODE_ASYNCHRON;
    compound->SetAudioProperty(4, 7);
    compound->SetAudioProperty(5, 7);
    ASSERT_EQ(compound->GlobalPlayStart(&playSpec), 0);
    ASSERT_EQ(compound->LocalPlayStart(0), 0);
    ASSERT_FALSE(compound->GetStateFlags() & EFFECT_LOCAL_PREPARED);
    CAudioEffect* member = compound->GetEffectAt(0);
    ASSERT_EQ(member->GetEffectKind(), AFX_KIND_VIRTUAL);
    member->SwitchOn(true);
    EXPECT_TRUE(compound->GetStateFlags() & EFFECT_LOCAL_PREPARED);
    // Preparing through the compound must leave no extra reference behind, or the compound would
    // never be freed.
    EXPECT_EQ(compound->GetRefCount(), 1);
    compound->GlobalPlayStop();
}

// The denoiser's commands set and copy its noise print name, cut to its
// text buffer; other codes and missing data are refused.
TEST_F(ChainsTest, TheDenoiserNamesItsNoisePrintByItsCommands)
{
    EffectPtr compound(CreateAudioEffect(353, nullptr, 0, nullptr));
    // The denoiser belongs to the compound and is valid as long as that lives, so it is not
    // released here.
    auto* denoiser = dynamic_cast<CVirtualDenoiser*>(compound->FindFirstEff(350, AFX_FIND_NO_CREATE));
    ASSERT_TRUE(denoiser);
    char name[kNoisePrintNameBytes] = {};
    EXPECT_EQ(denoiser->SpecialCommand(kDenoiserCopyName, name), 0);
    EXPECT_STREQ(name, "Default");
    char hum[] = "Hum_User";
    EXPECT_EQ(denoiser->SpecialCommand(kDenoiserSetName, hum), 0);
    EXPECT_EQ(denoiser->SpecialCommand(kDenoiserCopyName, name), 0);
    EXPECT_STREQ(name, "Hum_User");
    // Of the 300 characters 259 are kept, followed by the closing zero that strlen relies on.
    std::string longName(300, 'n');
    EXPECT_EQ(denoiser->SpecialCommand(kDenoiserSetName, longName.data()), 0);
    EXPECT_EQ(std::strlen(static_cast<const char*>(denoiser->GetParameterBufferData(kDenoiserNameBuffer, nullptr, 1))),
              259u);
    EXPECT_EQ(denoiser->SpecialCommand(kDenoiserSetName, nullptr), -1);
    EXPECT_EQ(denoiser->SpecialCommand(3, name), -10);
}

// The settings of a chain and its effects as words come back into an empty
// chain of the same type; damaged word buffers are refused.
TEST_F(ChainsTest, SettingsSnapshotRoundTripsAndRefusesDamage)
{
    EffectPtr chain(ChainOf({101, 81, 22}));
    chain->FindFirstEff(101, AFX_FIND_NO_CREATE)->SetParameterValueById(5, 7.5f);
    chain->FindFirstEff(81, AFX_FIND_NO_CREATE)->SetParameterValueById(0, -24.0f);
    chain->FindFirstEff(22, AFX_FIND_NO_CREATE)->SetBypass(true);
    chain->SetBypass(true, true);
    int32_t n = 0;
    const uint32_t* words = chain->SaveEffectSpecToDWORDBuf(&n);
    ASSERT_NE(words, nullptr);
    // Copied at once: the buffer stays with the chain, and the damaged versions below need words
    // they can change.
    const std::vector<uint32_t> saved(words, words + n);
    // The header takes five words: word 0 is the total length, word 1 the type, word 3 the number
    // of effects and word 4 the number of words after the header. A buffer of 100 words would have
    // 95 in word 4.
    EXPECT_EQ(saved[0], static_cast<uint32_t>(n));
    EXPECT_EQ(saved[1], 1u); // the chain's type
    EXPECT_EQ(saved[3], 3u);
    EXPECT_EQ(saved[4], static_cast<uint32_t>(n - 5));

    // The chain is made with a pass-through effect and then emptied, so whatever it holds after
    // loading came from the saved words.
    EffectPtr loaded(ChainOf({3}));
    static_cast<CAudioEffChain*>(loaded.get())->RemoveAllEffects();
    EXPECT_EQ(loaded->LoadEffectSpecFromDWORDBuf(saved.data()), 0);
    EXPECT_EQ(TypesOf(loaded.get()), (std::vector<int32_t>{101, 81, 22}));
    EXPECT_TRUE(loaded->IsBypassed());
    for (int i = 0; i < 3; ++i) {
        CAudioEffect* a = chain->GetEffectAt(i);
        CAudioEffect* b = loaded->GetEffectAt(i);
        EXPECT_EQ(a->GetModeFlags(), b->GetModeFlags()) << i;
        for (int p = 0; p < a->GetParameterCount(); ++p)
            EXPECT_NEAR(a->GetParameterValue(p), b->GetParameterValue(p), 1e-4) << i << " parameter " << p;
    }

    EffectPtr other(ChainOf({3}));
    EXPECT_EQ(other->LoadEffectSpecFromDWORDBuf(nullptr), -3);
    // The length word is truthful here, but three words cannot hold the five of the header.
    std::vector<uint32_t> shortBuffer = {3, 1, 0};
    EXPECT_EQ(other->LoadEffectSpecFromDWORDBuf(shortBuffer.data()), -2);
    std::vector<uint32_t> wrongType = saved;
    wrongType[1] = 2;
    EXPECT_EQ(other->LoadEffectSpecFromDWORDBuf(wrongType.data()), -2);
    // The last record claims more words than the buffer holds.
    std::vector<uint32_t> cut = saved;
    cut.resize(saved.size() - 4);
    // The length word is corrected to the shortened size, so the check of the whole buffer passes
    // and the damage is met in the record of the last effect.
    cut[0] = static_cast<uint32_t>(cut.size());
    EffectPtr partial(ChainOf({3}));
    static_cast<CAudioEffChain*>(partial.get())->RemoveAllEffects();
    EXPECT_EQ(partial->LoadEffectSpecFromDWORDBuf(cut.data()), -2);
    // Loading is not undone on failure: the effects read before the damaged record remain, and the
    // caller gets a partly filled chain with the error.
    EXPECT_EQ(TypesOf(partial.get()), (std::vector<int32_t>{101, 81}));

    // An effect's user block larger than the words after it.
    CAudioEffect* compressor = chain->GetEffectAt(1);
    const uint32_t* own = compressor->SaveEffectSpecToDWORDBuf(&n);
    std::vector<uint32_t> user(own, own + n);
    user.push_back(4000);
    user.push_back(0);
    // The total length is made to match, so the refusal comes from the user block: it claims 4000
    // but a single word follows.
    user[0] = static_cast<uint32_t>(user.size());
    EXPECT_EQ(compressor->LoadEffectSpecFromDWORDBuf(user.data()), -2);
}

TEST_F(ChainsTest, OldEffectRecordsFillTheSlots)
{
    EXPECT_EQ(MapLegacyEffectIndex(4), 10);
    EXPECT_EQ(MapLegacyEffectIndex(15), 30);
    EXPECT_EQ(MapLegacyEffectIndex(60), 101);
    EXPECT_EQ(MapLegacyEffectIndex(71), 191);
    EXPECT_EQ(MapLegacyEffectIndex(82), 172);
    // An old number without a present counterpart maps to 0, which is no effect type.
    EXPECT_EQ(MapLegacyEffectIndex(84), 0);

    // Old parameter values use the full 32-bit range, spread linearly over the parameter's own
    // range. For a band of -12 to 12, 0 gives -12, the top gives 12 and half the top about 0.
    const uint32_t top = 4294967295u;
    const std::vector<LegacyEffectRecord> records = {
        // Graphic EQ in slot 1: band 0 at the top, band 1 at the bottom, band 5 by id at the middle.
        {1, 60, 0, {{0, top}, {0, 0}, {LEGACY_PARAMETER_ID | 5, top / 2}}},
        // Echo in slot 0: its preset and its delay at the top of the range.
        {0,
         18,
         AFX_MODE_BYPASSED,
         {{LEGACY_PARAMETER_ID | CEchoDelay::kPreset, top / 11 * 5 + 3},
          {LEGACY_PARAMETER_ID | CEchoDelay::kDelay, top}}},
        // A slot past the records: left out, its place takes a pass-through effect.
        {3, 70, 0, {}},
    };
    auto* chain = static_cast<CAudioEffChain*>(ChainOf({22}));
    EXPECT_EQ(chain->FXSet(records), 1);
    // The slot number decides the place, not the order of the records: slot 0 comes first though
    // it is listed second. The 22 the chain held before is gone.
    EXPECT_EQ(TypesOf(chain), (std::vector<int32_t>{41, 101, 3}));
    CAudioEffect* echo = chain->GetEffectAt(0);
    EXPECT_TRUE(echo->IsBypassed());
    // Eleven steps span the range. The integer division gives 1952257860, just below five
    // elevenths of the top, and the added 3 lifts it just above, so the preset is 5 even if the
    // fraction is cut off.
    EXPECT_EQ(echo->GetParameterValueById(CEchoDelay::kPreset), 5.0f);
    EXPECT_EQ(echo->GetParameterValueById(CEchoDelay::kDelay), 2000.0f);
    CAudioEffect* eq = chain->GetEffectAt(1);
    EXPECT_EQ(eq->GetParameterValueById(0), 12.0f);
    EXPECT_EQ(eq->GetParameterValueById(1), -12.0f);
    // Half of the odd top value is rounded down, so the result lies a hair below the middle and is
    // compared with a tolerance.
    EXPECT_NEAR(eq->GetParameterValueById(5), 0.0f, 1e-5);
    EXPECT_FALSE(chain->GetEffectAt(2)->IsOn());
    chain->Release();
}

// Merging another chain: the source's effects come over, with this chain's
// effects of families the source lacks kept at their places; flag 8 takes
// no family this chain lacks.
TEST_F(ChainsTest, MergingAChainKeepsMissingFamiliesInPlace)
{
    struct Case {
        uint32_t flags;
        std::vector<int32_t> types;
    };
    // With {101, 81} here and {81, 22} in the source, flags 0 keep the 101 and add the 22, flag 8
    // leaves the 22 out, and flag 4 does not keep the 101, so the result is the source's own list.
    for (const Case& c : {Case{0, {101, 81, 22}}, Case{8, {101, 81}}, Case{4, {81, 22}}}) {
        EffectPtr mine(ChainOf({101, 81}));
        EffectPtr source(ChainOf({81, 22}));
        // The changed threshold marks the source's compressor as set up and lets the checks below
        // recognise where the merged one came from.
        source->FindFirstEff(81, AFX_FIND_NO_CREATE)->SetParameterValueById(0, -30.0f);
        CAudioEffect* myCompressor = mine->FindFirstEff(81, AFX_FIND_NO_CREATE);
        ASSERT_EQ(mine->CopyEffectSettings(source.get(), c.flags), 0) << c.flags;
        EXPECT_EQ(TypesOf(mine.get()), c.types) << c.flags;
        CAudioEffect* compressor = mine->FindFirstEff(81, AFX_FIND_NO_CREATE);
        EXPECT_NE(compressor, myCompressor); // the source's (changed) compressor, as a copy
        EXPECT_NE(compressor, source->FindFirstEff(81, AFX_FIND_NO_CREATE));
        EXPECT_EQ(compressor->GetParameterValueById(0), -30.0f);
        EXPECT_EQ(source->GetEffectCount(), 2); // the source is left as it was
    }
    // Flag 1: an unchanged effect of the source gives way to this chain's own.
    EffectPtr mine(ChainOf({101, 81}));
    EffectPtr source(ChainOf({81}));
    CAudioEffect* myCompressor = mine->FindFirstEff(81, AFX_FIND_NO_CREATE);
    // Takes away the change marks of the source and its effects, so that its compressor counts as
    // unchanged when flag 1 asks.
    source->TakeSettingsChanged(true, true);
    ASSERT_EQ(mine->CopyEffectSettings(source.get(), 1), 0);
    EXPECT_EQ(mine->FindFirstEff(81, AFX_FIND_NO_CREATE), myCompressor);
    EXPECT_EQ(TypesOf(mine.get()), (std::vector<int32_t>{101, 81}));
}

TEST_F(ChainsTest, TheChainFedByAnOwnerKindIsFoundThroughItsListeners)
{
    // Three cases side by side: a chain with owner data of its own, a listener that reaches such
    // data through its source, and a single effect that has the data but is no chain.
    EffectPtr chain(CreateAudioEffect(1, nullptr, 0, nullptr));
    EffectPtr listener(NewVolume(1.0f));
    EffectPtr plain(NewVolume(1.0f));
    AEOwnerData projectOwner;
    projectOwner.kind = 3;
    ASSERT_EQ(chain->SetAsynchronFillFunction(&projectOwner, 0, &FillWithCount), 0);
    ASSERT_EQ(plain->SetAsynchronFillFunction(&projectOwner, 0, &FillWithCount), 0);
    ASSERT_EQ(listener->ConnectToSourceEffect(chain.get()), 0);
    EXPECT_EQ(chain->FindChainOfOwnerKind(3), chain.get());
    EXPECT_EQ(listener->FindChainOfOwnerKind(3), chain.get()); // up through its source
    EXPECT_EQ(chain->FindChainOfOwnerKind(4), nullptr);
    EXPECT_EQ(plain->FindChainOfOwnerKind(3), nullptr); // no chain
    AEOwnerData fileOwner;
    fileOwner.kind = 1;
    // Setting a fill function again replaces the earlier owner, so the chain now belongs to kind 1
    // and is no longer found as kind 3.
    ASSERT_EQ(chain->SetAsynchronFillFunction(&fileOwner, 0, &FillWithCount), 0);
    EXPECT_EQ(chain->FindChainOfOwnerKind(1), nullptr);                      // only 0, 3 and 4 are asked for
    EXPECT_EQ(EffectPtr(NewVolume(1.0f))->FindChainOfOwnerKind(0), nullptr); // no owner data
    // A chain takes a play record handed to it.
    AFXPlaySpec playSpec = PlaySpec();
    playSpec.words[1] = 1234;
    EXPECT_EQ(chain->AdoptPlaySpec(&playSpec), 0);
    EXPECT_EQ(chain->GetPlaySpec()->ChunkLength(), 1234);
    listener->ClearAsynchronFillFunction();
}

} // namespace
