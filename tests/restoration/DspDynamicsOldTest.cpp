// The declipper effect with its engine object: buffers through the effect
// as a chain pulls them, the blocks' sizes and their re-sizing, the meters
// and the clipping level search.
#include "ClippedSignals.h"
#include "KeptServiceTables.h"
#include "ModelFixture.h"
#include "PulledSource.h"
#include "model/Projekt.h"
#include "audio/VPointer.h"
#include "ToneArrangement.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/VirtualAudioEffect.h"
#include "core/MainFrameServices.h"
#include "core/Memory.h"
#include "listeners/ViewServices.h"
#include "restoration/DeclipBlock.h"
#include "restoration/DspDynamicsOld.h"
#include "restoration/DspParameterSet.h"
#include "restoration/RestorationEngines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Holds one effect that the tests play through as a chain would, or hand to an engine object of
// their own. Play makes the calls in the order the effect is used in: formats, global start, fill
// function, local start, blocks, then the two stops in reverse. The effect is released before the
// restoration services are removed, and it is built from the address of playSpec, which must
// therefore stay declared above it.
class DspDynamicsOldTest : public testing::Test {
protected:
    void SetUp() override { InstallRestorationServices(); }
    void TearDown() override
    {
        effect->Release();
        RemoveRestorationServices();
    }

    // The signal through the switched-on effect, pulled 1024 frames at a time.
    std::vector<float> Play(const std::vector<float>& signal)
    {
        source.values = signal;
        source.read = 0;
        effect->SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
        effect->SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
        EXPECT_GE(effect->GlobalPlayStart(&playSpec), 0);
        owner.data = &source;
        EXPECT_EQ(effect->SetAsynchronFillFunction(&owner, 0, &FillFromSource), 0);
        EXPECT_GE(effect->LocalPlayStart(0), 0);
        // One block is 2048 floats, which is 1024 stereo frames or the 8192 bytes asked for below.
        std::vector<float> out, block(2048);
        // Whole blocks are pulled until the signal is covered: 40000 values take 20 blocks, which
        // give 40960, and the resize after the loop cuts the surplus 960.
        while (out.size() < signal.size()) {
            EXPECT_GE(effect->DoAsynchronEffect(block.data(), 8192), 0);
            // Brings the float output back to the 16-bit scale in which the tests write their
            // signals.
            for (float x : block)
                out.push_back(x * 32768);
        }
        effect->LocalPlayStop();
        effect->GlobalPlayStop();
        out.resize(signal.size());
        return out;
    }

    KeptServiceTables kept;
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(44100);
    CAEDeclipper* effect = new CAEDeclipper(&playSpec);
    PulledSource source;
    AEOwnerData owner;
};

TEST_F(DspDynamicsOldTest, TheEffectDeclaresItsSettingsAndMeters)
{
    struct Row {
        int32_t id;
        const char* name;
        float minimum, maximum, defaultValue;
    };
    const Row rows[] = {
        {DECLIP_MIN_RUN, "DeclipMinRun", 2, 20, 2},
        {DECLIP_OUTPUT_LEVEL, "DeclipOutputLevel", -20, 6, 0},
        {DECLIP_CLIPPING_LEVEL, "DeclipClippingLevel", -40, 0, -0.1f},
        {DECLIP_LIMITER, "DeclipLimiter", 0, 1, 1},
        {DECLIP_DETECT_MODE, "DeclipDetectMode", 0, 2, 2},
        {DECLIP_SMOOTH_WINDOW, "DeclipSmoothWindow", 1, 10, 3},
        {DECLIP_DIFFERENCE, "DeclipDifference", 0, 1, 0},
        {DECLIP_LEVEL_FOUND, "DeclipClippingLevelFound", -200, 0, -200},
        {DECLIP_VOL_IN, "DeclipVolIn", -140, 2, -140},
        {DECLIP_VOL_IN_MAX, "DeclipVolInMax", -140, 2, -140},
        {DECLIP_VOL_OUT, "DeclipVolOut", -140, 2, -140},
        {DECLIP_VOL_OUT_MAX, "DeclipVolOutMax", -140, 2, -140},
        {DECLIP_CLIPPING, "DeclipClipping", -140, 2, -140},
    };
    EXPECT_EQ(effect->GetParameterCount(), 13);
    for (const Row& r : rows) {
        float minimum = 0, maximum = 0, defaultValue = 0;
        ASSERT_TRUE(effect->GetParameterRangeById(r.id, &minimum, &maximum, &defaultValue)) << r.name;
        EXPECT_STREQ(effect->GetParameterNameById(r.id), r.name);
        EXPECT_EQ(minimum, r.minimum) << r.name;
        EXPECT_EQ(maximum, r.maximum) << r.name;
        // The comparison relies on the meters having the highest ids, from DECLIP_VOL_IN upwards;
        // a setting numbered above that would be expected to go unsaved.
        EXPECT_EQ(defaultValue, r.defaultValue) << r.name;
        // The meters are measurements, not settings to save.
        EXPECT_EQ(effect->HasParameterFlagsById(r.id, AFX_PARAM_NOT_SAVED), r.id >= DECLIP_VOL_IN) << r.name;
    }
}

TEST_F(DspDynamicsOldTest, TheEffectRepairsClippedAudioInItsOwnTime)
{
    effect->SwitchOn(true);
    // Quiet audio passes as it is: the effect reads ahead instead of delaying.
    std::vector<float> quiet(40000);
    // Dividing i by 2 as an integer gives both channels of a frame the same value. The peak of
    // 3000 is far below the default clipping level of -0.1 dB, about 32393, so nothing is there to
    // repair.
    for (size_t i = 0; i < quiet.size(); ++i)
        quiet[i] = static_cast<float>(std::round(3000 * std::sin(static_cast<double>(i / 2) / 20.0)));
    const auto out = Play(quiet);
    for (size_t i = 0; i < quiet.size(); ++i)
        ASSERT_NEAR(out[i], quiet[i], 0.01) << i;
    EXPECT_EQ(effect->GetLatencySamples(true, false), 0);

    effect->SetParameterValueById(DECLIP_CLIPPING_LEVEL, -6.1f);
    declip_test::ExpectRepairHalvesTheError("music", "-6", [&](const std::vector<float>& in) { return Play(in); });
}

TEST_F(DspDynamicsOldTest, WithoutTheRestorationLibraryTheEffectPassesAudioOn)
{
    // TearDown removes the services once more, so the removal has to bear being repeated.
    RemoveRestorationServices();
    effect->SwitchOn(true);
    std::vector<float> clipped(20000);
    for (size_t i = 0; i < clipped.size(); ++i)
        clipped[i] = std::clamp(static_cast<float>(std::round(20000 * std::sin(i / 30.0))), -15000.0f, 15000.0f);
    const auto out = Play(clipped);
    for (size_t i = 0; i < clipped.size(); ++i)
        ASSERT_NEAR(out[i], clipped[i], 0.01) << i;
}

TEST_F(DspDynamicsOldTest, BlocksAreSizedForTheDataAndResizedWhenItChanges)
{
    CDspDynamicsOld object;
    object.SetDeclipEffect(effect);
    object.RequestReinit();
    // The reference is used through the whole test, across changes of channels, buffer size and
    // effect, so the object has to keep the same engine.
    const CFFTMBFX& engine = *object.Engine();
    // A mixing buffer of 4096 samples would give 8192 values of room; here
    // the engine's buffer is the default, 65536 samples.
    const int32_t room = 2 * GetAudioMixBufferSamples();
    std::vector<float> stereo(2 * 1024), mono(1024);
    // The length is in bytes: 8192 is 2048 floats. The last argument is 3 for the stereo buffer
    // and 1 for the mono ones.
    ASSERT_EQ(object.ProcessDeclip(stereo.data(), 8192, effect, 3), 1);
    EXPECT_EQ(engine.m_pDeclipBuffers->room, room);
    // Both work lengths fit twice the values handed in plus 6: 2 * 2048 + 6 = 4102 here, and 2 *
    // 1024 + 6 = 2054 for the mono call below.
    EXPECT_EQ(engine.m_pDeclipBuffers->workLength, 4102);
    EXPECT_EQ(engine.m_pDeclipBuffers->channels[0].channel.count, 4106);
    // The part added to the room halves with the channels too: 22096 for stereo, 11048 for mono.
    EXPECT_EQ(engine.m_pDeclipRings->input[0].length, room + 22096);
    EXPECT_EQ(engine.m_pDeclipRings->output[0].allocLength, room + 22100);
    EXPECT_EQ(engine.m_pDeclipRings->input[0].delay, 600);
    // The position counts frames, not values: the 2048 stereo values move it by 1024, on top of
    // the delay.
    EXPECT_EQ(engine.m_pDeclipState->trackerRight.position, 1024 + kDeclipDelayFrames);

    // Going from stereo to mono is enough to rebuild the blocks, without another RequestReinit.
    ASSERT_EQ(object.ProcessDeclip(mono.data(), 4096, effect, 1), 1);
    EXPECT_EQ(engine.m_bMono, 1u);
    EXPECT_EQ(engine.m_pDeclipBuffers->room, room / 2);
    EXPECT_EQ(engine.m_pDeclipBuffers->workLength, 2054);
    EXPECT_EQ(engine.m_pDeclipRings->input[0].length, room / 2 + 11048);
    // The trackers started again, the right one unused.
    EXPECT_EQ(engine.m_pDeclipState->trackerLeft.position, 1024 + kDeclipDelayFrames);
    EXPECT_EQ(engine.m_pDeclipState->trackerRight.position, 0);

    // A buffer longer than the room is taken whole.
    std::vector<float> longer(static_cast<size_t>(room));
    // After the mono call the room is 65536 values. This buffer has 131072, passed as four times
    // that in bytes, so the blocks must grow to hold it.
    ASSERT_EQ(object.ProcessDeclip(longer.data(), room * 4, effect, 1), 1);
    EXPECT_EQ(engine.m_pDeclipBuffers->room, room);

    // Another effect handed in becomes the one whose settings count.
    CAEDeclipper other(&playSpec);
    ASSERT_EQ(object.ProcessDeclip(mono.data(), 4096, &other, 1), 1);
    EXPECT_EQ(engine.m_pDeclipEffect, &other);
    EXPECT_EQ(engine.m_pParamSet->OwnerEffect(), &other);

    // The block structures themselves stay and can still be read; what goes is the memory they
    // point to.
    object.ReleaseDeclipBuffers();
    EXPECT_FALSE(engine.m_pDeclipBuffers->channels[0].work[0]);
    EXPECT_EQ(engine.m_pDeclipRings->input[0].base, nullptr);
}

TEST_F(DspDynamicsOldTest, TheEngineGivesBackAllItsMemory)
{
    // Other objects may already hold bytes in this category, so the test compares with the count
    // before and not with 0.
    const LONG before = g_AllocCategoryBytes[37];
    {
        CDspDynamicsOld object;
        object.SetDeclipEffect(effect);
        std::vector<float> stereo(2 * 1024);
        ASSERT_EQ(object.ProcessDeclip(stereo.data(), 8192, effect, 3), 1);
        // Guards the last check, which would also pass if the engine had taken nothing from this
        // category.
        EXPECT_GT(g_AllocCategoryBytes[37], before);
    }
    // The inner scope has ended, so the object's destructor has to have returned everything by
    // now.
    EXPECT_EQ(g_AllocCategoryBytes[37], before);
}

TEST_F(DspDynamicsOldTest, MetersRunWhileSwitchedOnAndKeepTheirMaxima)
{
    effect->SwitchOn(true);
    std::vector<float> loud(40000), quiet(40000);
    for (size_t i = 0; i < loud.size(); ++i) {
        // A sine of 24000 cut at 16384, which is half of full scale or -6.02 dB.
        loud[i] = std::clamp(static_cast<float>(std::round(24000 * std::sin(i / 40.0))), -16384.0f, 16384.0f);
        quiet[i] = std::round(1000 * std::sin(i / 40.0f));
    }
    // -6.1 dB is about 16235, just under the flat tops at 16384, so these count as clipped.
    effect->SetParameterValueById(DECLIP_CLIPPING_LEVEL, -6.1f);
    Play(loud);
    EXPECT_EQ(effect->GetParameterValueById(DECLIP_VOL_IN), -140.0f); // off
    // Command 2 turns the meters on and command 3, further down, turns them off; the first playing
    // ran without them and left the reading at its floor.
    ASSERT_EQ(effect->SpecialCommand(2, nullptr), 0);
    source.loop = true; // the meters show the last block
    Play(loud);
    EXPECT_NEAR(effect->GetParameterValueById(DECLIP_VOL_IN), -6.0, 0.1);
    EXPECT_NEAR(effect->GetParameterValueById(DECLIP_VOL_IN_MAX), -6.0, 0.1);
    // The repair rebuilds peaks above the cut, towards the uncut 24000 at -2.7 dB, so the output
    // has to get louder than the -6 dB input.
    EXPECT_GT(effect->GetParameterValueById(DECLIP_VOL_OUT_MAX), -5.0);
    EXPECT_GT(effect->GetParameterValueById(DECLIP_CLIPPING), -30.0);
    Play(quiet);
    // The quiet signal peaks near -30 dB, yet the maximum must stay at the louder one's value.
    EXPECT_NEAR(effect->GetParameterValueById(DECLIP_VOL_IN_MAX), -6.0, 0.1);
    ASSERT_EQ(effect->SpecialCommand(3, nullptr), 0);
    // The maximum is put back to its floor by hand, so a meter that still ran would show during
    // the next playing.
    effect->SetParameterValueById(DECLIP_VOL_IN_MAX, -140, false);
    Play(loud);
    EXPECT_EQ(effect->GetParameterValueById(DECLIP_VOL_IN_MAX), -140.0f);
    // A command number the effect does not know is answered with -10, not with 0.
    EXPECT_EQ(effect->SpecialCommand(4, nullptr), -10);
}

// The search reads the object's source through the running engine.
class ClippingLevelSearch : public ModelFixture {
protected:
    // An object on [start, start + 30000) of the first track whose source is
    // a wave project of a tone, mono or stereo with a quieter left channel.
    static PlayListEntry* AddTone(ToneArrangement& a, double amplitude, int32_t start, bool stereo = false)
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = MF_MEMORY | (stereo ? MF_STEREO : 0);
        params.nsp_Length = 30000;
        params.npp_Name = "tone";
        ProjektInfo* wave = CreateProjekt(&params, CP_NO_OVERVIEWS);
        SampleInfo* sample = FirstEntry<SampleInfo>(&wave->pi_SampleInfoList);
        VPointer* w = CreateVPointerForSample(sample, 0, VP_WRITE, __FILE__, __LINE__);
        // Stereo values are interleaved and even ones are the left channel at half amplitude. One
        // period is 100 frames: i = 50 and 51 are both frame 25, the peak, written as half and
        // full amplitude.
        for (int i = 0; i < 30000 * (stereo ? 2 : 1); ++i)
            WriteSampleFromFloat(w, static_cast<float>((stereo && i % 2 == 0 ? 0.5 : 1.0) * amplitude *
                                                       std::sin(2 * M_PI * (stereo ? i / 2 : i) / 100)));
        FreeVPointer(w, __FILE__, __LINE__);
        PlayListEntry* tone = a.Add(0, sample, start, start + 30000);
        tone->ple_StartSample = 0;
        tone->ple_EndSample = 30000;
        return tone;
    }

    KeptServiceTables kept;
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(44100);
    CAEDeclipper effect{&playSpec};
};

TEST_F(ClippingLevelSearch, MeasuresTheObjectUnderTheCursor)
{
    InstallRestorationServices();
    CAEDeclipper* effect = &this->effect;
    // The lambdas below capture nothing, so they reach the local arrangement through this static
    // pointer, which is set before they are installed.
    static ToneArrangement* arrangement = nullptr;
    ToneArrangement a(1, 44100, 44100);
    arrangement = &a;
    GetMainFrameServices().GetCurrentProject = [] { return &arrangement->project; };
    GetViewServices().GetCurrentTrack = [](ProjektInfo*) { return arrangement->tracks[0].get(); };
    // No object yet: nothing found, and the search leaves the parameter alone.
    EXPECT_EQ(CDspDynamicsOld::FindClippingLevel(effect), kNoClippingLevel);
    // -3 differs from the default of -200, so a search that wrote its empty result would be
    // noticed.
    effect->SetParameterValueById(DECLIP_LEVEL_FOUND, -3);
    ASSERT_EQ(effect->SpecialCommand(1, nullptr), 0);
    EXPECT_EQ(effect->GetParameterValueById(DECLIP_LEVEL_FOUND), -3.0f);

    struct Case {
        double amplitude;
        float db;
    };
    // The result lies 0.1 dB under the measured peak: 16384 is -6.02 dB and gives -6.12. In the
    // stereo case the left channel peaks at 8192, so measuring that one would give about -12.14.
    // Silence finds no level.
    for (const Case c : {Case{32768, -0.1f}, {16384, -6.12f}, {0, kNoClippingLevel}, {-16384, -6.12f}}) {
        // A negative amplitude: a stereo source, measured by its louder channel.
        PlayListEntry* tone = AddTone(a, std::min(std::fabs(c.amplitude), 32767.0), 0, c.amplitude < 0);
        EXPECT_NEAR(CDspDynamicsOld::FindClippingLevel(effect), c.db, 0.01) << c.amplitude;
        ASSERT_EQ(effect->SpecialCommand(1, nullptr), 0);
        // With silence nothing is found, so there is no measured value to compare the parameter
        // with.
        if (c.amplitude != 0) {
            EXPECT_NEAR(effect->GetParameterValueById(DECLIP_LEVEL_FOUND), c.db, 0.01);
        }
        // The next case puts its object at the same position, so this one has to leave the track
        // first.
        RemoveNode(tone, &a.tracks[0]->si_PlayListEntryCount, 0);
    }
    GetMainFrameServices().GetCurrentProject = [] { return static_cast<ProjektInfo*>(nullptr); };
    EXPECT_EQ(CDspDynamicsOld::FindClippingLevel(effect), kNoClippingLevel);
    RemoveRestorationServices();
}

TEST_F(ClippingLevelSearch, TheObjectCarryingTheEffectComesFirst)
{
    static ToneArrangement* arrangement = nullptr;
    ToneArrangement a(1, 44100, 80000);
    arrangement = &a;
    GetMainFrameServices().GetCurrentProject = [] { return &arrangement->project; };
    GetViewServices().GetCurrentTrack = [](ProjektInfo*) { return arrangement->tracks[0].get(); };
    AddTone(a, 16384, 0); // under the cursor
    // Lies apart from the first object and is twice as loud, so the level found tells which of the
    // two was measured.
    PlayListEntry* carrier = AddTone(a, 32767, 40000);
    const int32_t types[] = {193};
    InitObjectAudioFX(&a.project, carrier, types, 1);
    // The search is given the effect instance from the carrier's own chain, since that is what
    // links it to this object.
    CAudioEffect* declipper = static_cast<CAudioEffect*>(carrier->ple_AudioFX[0])->FindFirstEff(193, 0x40);
    ASSERT_TRUE(declipper);
    EXPECT_NEAR(CDspDynamicsOld::FindClippingLevel(declipper), -0.1, 0.01);
    // The fixture's effect is in no object's chain, so the search falls back to the object under
    // the cursor.
    EXPECT_NEAR(CDspDynamicsOld::FindClippingLevel(&effect), -6.12, 0.01);
    FreeObjectAudioChain(carrier);
}

} // namespace
