// The effect slots of objects and the master: their default rows, finding
// or inserting an effect of a kind, the tail and label questions, and an
// arrangement mixed with effects in the slots against the same mix without.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "OneObjectArrangement.h"
#include "audio/MixKernels.h"
#include "audio/PlayUnit.h"
#include "audio/PlayUnitBuffers.h"
#include "audio/Playback.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/ObjectEffectRendering.h"
#include "audiofx/TempoSettings.h"
#include "audio/VPointer.h"
#include "model/Curves.h"
#include "model/ProjectFileServices.h"
#include "model/Projekt.h"
#include "tests/support/MixServices.h"
#include "audio/EditingServices.h"
#include "audio/EffectServices.h"
#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>
#include "TestSupport.h"

namespace {

std::vector<int32_t> TypesOf(void* slot)
{
    auto* chain = static_cast<CAudioEffect*>(slot);
    std::vector<int32_t> types;
    for (int i = 0; chain && i < chain->GetEffectCount(); ++i)
        types.push_back(chain->GetEffectAt(i)->GetEffectType());
    return types;
}

class SlotsTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        SetDspModuleFolder((tev::test::BinaryDir() + "/no-modules").c_str());
        FreeDspModules();
        project.pi_Kind = PROJEKT_KIND_VIP;
        project.pi_Periods = 48000;
    }
    void TearDown() override
    {
        FreeObjectAudioChain(&object);
        FreeMasterAudioFX(&project);
        SetDspModuleFolder(nullptr);
        ModelFixture::TearDown();
    }
    ProjektInfo project{};
    PlayListEntry object{};
};

TEST_F(SlotsTest, DefaultRowsOfObjectsAndMaster)
{
    InitObjectAudioFX(&project, &object, nullptr, -1);
    ASSERT_EQ(object.ple_AudioFXCount, 2);
    // 235 is a module of the maker's that is not there.
    EXPECT_EQ(TypesOf(object.ple_AudioFX[0]), (std::vector<int32_t>{156, 150, 15, 193, 203, 353, 120, 60, 84, 101}));
    EXPECT_EQ(TypesOf(object.ple_AudioFX[1]), (std::vector<int32_t>{24, 46, 191}));
    InitMasterAudioFX(&project);
    EXPECT_EQ(TypesOf(project.pi_AudioFX[0]), (std::vector<int32_t>{84, 101, 102}));
    EXPECT_EQ(TypesOf(project.pi_AudioFX[1]), (std::vector<int32_t>{24, 46, 190}));
    // All of them neutral: nothing to render, no label, no tail.
    std::string label;
    BuildObjectEffectLabel(label, &object);
    EXPECT_EQ(label, "");
    EXPECT_FALSE(ObjectHasActiveTailEffect(&object));
}

TEST_F(SlotsTest, AskingForAKindCreatesSlotsOnlyWhenAsked)
{
    EXPECT_EQ(GetObjectEffectOfKind(&object, 22, false, nullptr, &project), nullptr);
    EXPECT_EQ(object.ple_AudioFX, nullptr);
    CAudioEffect* reverb = GetObjectEffectOfKind(&object, 22, true, nullptr, &project);
    ASSERT_TRUE(reverb);
    EXPECT_EQ(TypesOf(object.ple_AudioFX[0]), std::vector<int32_t>{22});
    EXPECT_EQ(TypesOf(object.ple_AudioFX[1]), std::vector<int32_t>{22});
    EXPECT_TRUE(ObjectHasActiveTailEffect(&object)); // the reverb's medium preset
    reverb->SwitchOn(false);
    static_cast<CAudioEffect*>(object.ple_AudioFX[1])->GetEffectAt(0)->SwitchOn(false);
    EXPECT_FALSE(ObjectHasActiveTailEffect(&object));
}

// Only the asked member of the compound is visible, also in the slots made for it.
TEST_F(SlotsTest, InsertingARestorationMemberBringsItsCompound)
{
    const auto onlyVisible = [](CAudioEffect* compound, int32_t member) {
        ASSERT_TRUE(compound);
        EXPECT_EQ(compound->GetEffectType(), 203);
        for (int i = 0; i < compound->GetEffectCount(); ++i) {
            CAudioEffect* e = compound->GetEffectAt(i);
            EXPECT_EQ(e->HasProperty(AFX_PROP_INVISIBLE), e->GetEffectType() != member) << i;
        }
    };
    InitObjectAudioFX(&project, &object, nullptr, 0);
    auto* chain = GetObjectChain(&object, 0);
    ASSERT_TRUE(chain);
    onlyVisible(InsertEffectOfKind(chain, 201, AFX_OWNER_OBJECT, 0), 201);

    PlayListEntry fresh{};
    ASSERT_TRUE(GetObjectEffectOfKind(&fresh, 202, true, nullptr, &project));
    ASSERT_EQ(fresh.ple_AudioFXCount, 2);
    for (int slot = 0; slot < 2; ++slot)
        onlyVisible(GetObjectChain(&fresh, slot)->FindFirstEff(203, AFX_FIND_NO_CREATE), 202);
    FreeObjectAudioChain(&fresh);
}

// A new effect goes after the nearest earlier effect of the object's row
// (an invisible one does not count), else after the converter or a resample
// effect, else before the nearest later effect, else at the end. The master
// has no row to place by.
TEST_F(SlotsTest, AnInsertedKindTakesItsPlaceInTheChain)
{
    struct Case {
        int owner;
        std::vector<int32_t> chain;
        int32_t invisible; // a type of the chain made invisible, or 0
        int32_t kind;
        std::vector<int32_t> after;
    };
    const Case cases[] = {
        {AFX_OWNER_OBJECT, {150, 101}, 0, 193, {150, 193, 101}},
        {AFX_OWNER_OBJECT, {150, 193, 101}, 193, 120, {150, 120, 193, 101}},
        {AFX_OWNER_OBJECT, {15, 101}, 0, 120, {15, 120, 101}},
        {AFX_OWNER_OBJECT, {15, 193, 101}, 0, 120, {15, 193, 120, 101}},
        {AFX_OWNER_OBJECT, {101}, 0, 193, {193, 101}},
        {AFX_OWNER_OBJECT, {22}, 0, 120, {22, 120}},
        // A kind the row does not place follows the tempo effect, wherever that stands.
        {AFX_OWNER_OBJECT, {120, 15}, 0, 22, {120, 15, 22}},
        {AFX_OWNER_MASTER, {15, 101}, 0, 120, {15, 101, 120}},
        {AFX_OWNER_OBJECT, {15}, 0, 156, {156, 15}},
        {AFX_OWNER_OBJECT, {15}, 0, 150, {150, 15}},
        {AFX_OWNER_OBJECT, {156, 15}, 0, 150, {156, 150, 15}},
        // A kind already there is the anchor: the new one follows it.
        {AFX_OWNER_OBJECT, {193, 22, 101}, 0, 193, {193, 193, 22, 101}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.after));
        FreeObjectAudioChain(&object);
        InitObjectAudioFX(&project, &object, c.chain.data(), static_cast<int>(c.chain.size()));
        CAudioEffChain* chain = GetObjectChain(&object, 0);
        ASSERT_TRUE(chain);
        if (c.invisible)
            chain->FindFirstEff(c.invisible, AFX_FIND_NO_CREATE)->AddProperties(AFX_PROP_INVISIBLE);
        CAudioEffect* inserted = InsertEffectOfKind(chain, c.kind, c.owner, 0);
        ASSERT_TRUE(inserted);
        EXPECT_EQ(inserted->GetEffectType(), c.kind);
        EXPECT_EQ(TypesOf(chain), c.after);
    }
}

TEST(SlotRows, EachCompoundNamesItsThreeMembers)
{
    const struct {
        int32_t compound, denoiser, dehisser, filter;
    } cases[] = {{203, 200, 201, 202}, {353, 350, 351, 352}, {363, 360, 361, 362}, {202, 3, 3, 3}, {150, 3, 3, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetCompoundDenoiser(c.compound), c.denoiser) << c.compound;
        EXPECT_EQ(GetCompoundDehisser(c.compound), c.dehisser) << c.compound;
        EXPECT_EQ(GetCompoundFftFilter(c.compound), c.filter) << c.compound;
    }
    for (int32_t member : {200, 350, 360})
        EXPECT_TRUE(IsDenoiserMember(member) && !IsDehisserMember(member) && !IsFftFilterMember(member)) << member;
    for (int32_t member : {201, 351, 361})
        EXPECT_TRUE(IsDehisserMember(member) && !IsDenoiserMember(member) && !IsFftFilterMember(member)) << member;
    for (int32_t member : {202, 352, 362})
        EXPECT_TRUE(IsFftFilterMember(member) && !IsDenoiserMember(member) && !IsDehisserMember(member)) << member;
    EXPECT_FALSE(IsDenoiserMember(203) || IsDehisserMember(204) || IsFftFilterMember(3));
    int32_t count = 5;
    EXPECT_EQ(GetTrackSlots(nullptr, &count), nullptr);
    EXPECT_EQ(count, 0);
}

// A restoration member counts by its compound; tracks have no configuration.
TEST(SlotRows, KindsOfTheDefaultConfiguration)
{
    EXPECT_TRUE(IsKindInDefaultConfiguration(202, AFX_OWNER_OBJECT));
    EXPECT_TRUE(IsKindInDefaultConfiguration(352, AFX_OWNER_OBJECT));
    EXPECT_FALSE(IsKindInDefaultConfiguration(362, AFX_OWNER_OBJECT));
    EXPECT_TRUE(IsKindInDefaultConfiguration(191, AFX_OWNER_OBJECT));
    EXPECT_FALSE(IsKindInDefaultConfiguration(191, AFX_OWNER_MASTER));
    EXPECT_TRUE(IsKindInDefaultConfiguration(190, AFX_OWNER_MASTER));
    EXPECT_FALSE(IsKindInDefaultConfiguration(101, AFX_OWNER_TRACK));
}

TEST_F(SlotsTest, LabelNamesTheActiveEffects)
{
    InitObjectAudioFX(&project, &object, nullptr, -1);
    CAudioEffect* eq = GetObjectEffectOfKind(&object, 101, false, nullptr, &project);
    ASSERT_TRUE(eq);
    eq->SetParameterValueById(3, 4.0f);
    int dx = 0;
    object.ple_DxChain = &dx;
    std::string label;
    BuildObjectEffectLabel(label, &object);
    object.ple_DxChain = nullptr;
    EXPECT_EQ(label, "  EQ  DirectX");
}

TEST_F(SlotsTest, CloningGivesEachObjectItsOwnEffects)
{
    InitObjectAudioFX(&project, &object, nullptr, -1);
    void** copy = CloneAudioEffectArray(object.ple_AudioFX, object.ple_AudioFXCount, AFX_DUPLICATE_COPY);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy[0], object.ple_AudioFX[0]);
    EXPECT_EQ(TypesOf(copy[1]), TypesOf(object.ple_AudioFX[1]));
    ReleaseEffectArray(copy, 2);
}

// One object of a ramp on one stereo track, mixed by a play unit.
class SlotMixTest : public SlotsTest {
protected:
    void SetUp() override
    {
        SlotsTest::SetUp();
        ClearMixServices();
        InstallAudioEffectServices();
        BuildDitherTable(1, 0.0);
        std::vector<int16_t> values(2 * kFrames);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<int16_t>((static_cast<int>(i) * 37) % 16000 - 8000);
        mix = std::make_unique<OneObjectArrangement>(std::move(values), 48000);
    }
    void TearDown() override
    {
        FreeObjectAudioChain(&mix->object);
        FreeMasterAudioFX(&mix->project);
        mix.reset();
        RemoveAudioEffectServices();
        ClearMixServices();
        SlotsTest::TearDown();
    }
    std::vector<int16_t> Mix()
    {
        PlayUnit unit{};
        EXPECT_TRUE(AllocatePlayUnitBuffers(&unit, 2048, 2, 2));
        unit.pu_Project = &mix->project;
        unit.pu_IsMainUnit = true;
        unit.pu_EndTrack = 1;
        unit.pu_PlayFlags = 1;
        unit.pu_CurrentBuffer = 100;
        std::vector<int16_t> out;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ProduceBuffer(&unit, true, 0), 1);
            const auto* b = static_cast<const int16_t*>(unit.pu_Buffers[unit.pu_CurrentBuffer]);
            out.insert(out.end(), b, b + 2 * 2048);
        }
        FreePlayUnitBuffers(&unit);
        StopAudioEffectsForPlayback(&mix->project, 0);
        return out;
    }
    static constexpr int32_t kFrames = 20000;
    std::unique_ptr<OneObjectArrangement> mix;
};

TEST_F(SlotMixTest, EffectsInTheSlotsChangeTheMix)
{
    const std::vector<int16_t> dry = Mix();
    // Neutral default slots leave the mix as it was, bit for bit.
    InitObjectAudioFX(&mix->project, &mix->object, nullptr, -1);
    InitMasterAudioFX(&mix->project);
    EXPECT_EQ(Mix(), dry);
    // Object volume at one half in the object's second slot.
    CAudioEffect* volume = GetObjectChain(&mix->object, 1)->FindFirstEff(191, AFX_FIND_NO_CREATE);
    ASSERT_TRUE(volume);
    volume->SetParameterValueById(0, 0.5f);
    std::vector<int16_t> half = Mix();
    for (size_t i = 0; i < dry.size(); i += 101)
        ASSERT_NEAR(half[i], dry[i] / 2, 1) << i;
    // And the master's analyzer sees what is mixed, without changing it.
    volume->SetParameterValueById(0, 1.0f);
    CAudioEffect* analyzer =
        static_cast<CAudioEffect*>(mix->project.pi_AudioFX[1])->FindFirstEff(190, AFX_FIND_NO_CREATE);
    ASSERT_TRUE(analyzer);
    EXPECT_EQ(Mix(), dry);
    EXPECT_GT(analyzer->GetParameterValueById(0), 0.2f);
}

// The first slots pull their input: an equaliser in the object's source
// chain sounds as the same equaliser in its output chain, the master's source
// chain as the same one over the object's output, and every playback starts
// the pulled streams afresh.
TEST_F(SlotMixTest, SourceChainsPullTheSameSound)
{
    const std::vector<int16_t> dry = Mix();
    const int32_t eq[] = {101};
    InitObjectAudioFX(&mix->project, &mix->object, eq, 1);
    InitMasterAudioFX(&mix->project);
    auto eqIn = [](void* slot) { return static_cast<CAudioEffect*>(slot)->FindFirstEff(101, AFX_FIND_NO_CREATE); };
    CAudioEffect* source = eqIn(mix->object.ple_AudioFX[0]);
    CAudioEffect* output = eqIn(mix->object.ple_AudioFX[1]);
    CAudioEffect* master = eqIn(mix->project.pi_AudioFX[0]);
    ASSERT_TRUE(source && output && master);

    source->SetParameterValueById(3, 9.0f);
    const std::vector<int16_t> pulled = Mix();
    EXPECT_NE(pulled, dry);
    EXPECT_EQ(Mix(), pulled);
    source->SetParameterValueById(3, 0.0f);
    output->SetParameterValueById(3, 9.0f);
    EXPECT_EQ(Mix(), pulled);
    output->SetParameterValueById(3, 0.0f);
    master->SetParameterValueById(3, 9.0f);
    const std::vector<int16_t> mastered = Mix();
    ASSERT_EQ(mastered.size(), pulled.size());
    int32_t worst = 0;
    for (size_t i = 0; i < pulled.size(); ++i)
        worst = std::max(worst, std::abs(mastered[i] - pulled[i]));
    EXPECT_LE(worst, 1);
}

// An object's chains rendered into the samples of its wave project: the
// whole project, or only the object's source range; 16-bit and mono samples
// come back through the 16-bit calculation, halved by a volume effect.
TEST_F(SlotsTest, ObjectEffectsRenderIntoTheSamples)
{
    struct Case {
        uint32_t flags;
        int channels;
        bool whole;
    };
    for (const Case& c : {Case{MF_MEMORY | MF_STEREO, 2, true}, Case{MF_MEMORY | MF_STEREO, 2, false},
                          Case{MF_MEMORY | MF_MONO, 1, true}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, whole " << c.whole);
        constexpr int32_t frames = 10000;
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = c.flags;
        params.nsp_Length = frames;
        params.npp_Name = "render";
        ProjektInfo* wave = CreateProjekt(&params, CP_NO_OVERVIEWS);
        ASSERT_NE(wave, nullptr);
        SampleInfo* sample = FirstEntry<SampleInfo>(&wave->pi_SampleInfoList);
        ASSERT_EQ(sample->si_Channels, c.channels);
        auto value = [](int64_t i) { return static_cast<int16_t>((i * 37) % 20000 - 10000); };
        VPointer* w = CreateShortPointer(sample, 0, VP_WRITE, __FILE__, __LINE__);
        for (int64_t i = 0; i < sample->si_Size; ++i)
            WriteSampleFromFloat(w, value(i));
        FreeVPointer(w, __FILE__, __LINE__);

        const int32_t volume[] = {192};
        PlayListEntry o{};
        o.ple_StartSample = 2000;
        o.ple_EndSample = 9000;
        o.ple_StartZeit = 0;
        o.ple_EndZeit = 3000; // the object plays source frames 2000 to 5000
        InitObjectAudioFX(&project, &o, volume, 1);
        CAudioEffect* half = GetObjectChain(&o, 1)->GetEffectAt(0);
        half->SetParameterValueById(0, 0.5f);
        half->SetParameterValueById(1, 0.5f);
        GetObjectChain(&o, 0)->GetEffectAt(0)->SwitchOn(false); // slot 0 neutral

        static std::vector<ProjektInfo*> saved;
        saved.clear();
        GetProjectFileServices().SaveWaveProjektHeaderFile = [](ProjektInfo* p) {
            saved.push_back(p);
            return true;
        };
        ASSERT_TRUE(ApplyObjectEffectsToSamples(wave, &o, c.whole));
        GetProjectFileServices().SaveWaveProjektHeaderFile = nullptr;
        EXPECT_EQ(saved, std::vector<ProjektInfo*>{wave}); // the rendered sound is kept
        EXPECT_EQ(o.ple_Flags & PLE_RENDERING_WHOLE, 0u);
        EXPECT_FALSE(IsRenderingEffects());
        const int64_t from = c.whole ? 0 : 2000 * c.channels, to = c.whole ? sample->si_Size : 5000 * c.channels;
        VPointer* r = CreateShortPointer(sample, 0, VP_READ, __FILE__, __LINE__);
        int64_t wrong = 0;
        for (int64_t i = 0; i < sample->si_Size; ++i) {
            const int32_t got = ReadSampleAsShort(r);
            const int32_t want = i >= from && i < to ? static_cast<int32_t>(std::nearbyint(value(i) * 0.5)) : value(i);
            wrong += std::abs(got - want) > 1;
        }
        FreeVPointer(r, __FILE__, __LINE__);
        EXPECT_EQ(wrong, 0);
        // The effect got its own rate back and stopped.
        EXPECT_FALSE(half->GetStateFlags() & EFFECT_GLOBAL_PLAYING);
        FreeObjectAudioChain(&o);
        DeleteProjekt(wave);
    }
}

// 16-bit samples rendered through the default chains: an equaliser in the
// source chain (which calculates in floats behind its converter) goes into
// them; an object's tempo does not, as the samples handed over already play
// at it, and the tempo stays on.
TEST_F(SlotsTest, TheSourceChainRendersIntoSixteenBitSamplesButNotTheTempo)
{
    auto value = [](int64_t i) { return static_cast<int16_t>((i * 37) % 20000 - 10000); };
    auto render = [&](auto setUp) {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = MF_MEMORY | MF_STEREO;
        params.nsp_Length = 10000;
        params.npp_Name = "source-render";
        ProjektInfo* wave = CreateProjekt(&params, CP_NO_OVERVIEWS);
        EXPECT_NE(wave, nullptr);
        SampleInfo* sample = FirstEntry<SampleInfo>(&wave->pi_SampleInfoList);
        VPointer* w = CreateShortPointer(sample, 0, VP_WRITE, __FILE__, __LINE__);
        for (int64_t i = 0; i < sample->si_Size; ++i)
            WriteSampleFromFloat(w, value(i));
        FreeVPointer(w, __FILE__, __LINE__);
        SampleInfo audio{};
        audio.si_MediaFlags = MF_MEMORY; // an audio object keeps its tempo in its effects
        PlayListEntry o{};
        o.ple_SI = &audio;
        o.ple_EndSample = o.ple_EndZeit = 10000;
        setUp(o);
        EXPECT_TRUE(ApplyObjectEffectsToSamples(wave, &o, true));
        std::vector<int32_t> out;
        VPointer* r = CreateShortPointer(sample, 0, VP_READ, __FILE__, __LINE__);
        for (int64_t i = 0; i < sample->si_Size; ++i)
            out.push_back(ReadSampleAsShort(r));
        FreeVPointer(r, __FILE__, __LINE__);
        double tempo = 1.0;
        GetPlayListEntryTSPSResParams(&o, &tempo, nullptr, 0x200, &project);
        FreeObjectAudioChain(&o);
        DeleteProjekt(wave);
        return std::pair{out, tempo};
    };
    auto halved = [&](PlayListEntry& o) {
        GetObjectChain(&o, 1)->FindFirstEff(191, AFX_FIND_NO_CREATE)->SetParameterValueById(0, 0.5f);
    };
    auto misses = [&](const std::vector<int32_t>& got) {
        int64_t wrong = 0;
        for (size_t i = 0; i < got.size(); ++i)
            wrong += std::abs(got[i] - static_cast<int32_t>(std::nearbyint(value(int64_t(i)) * 0.5))) > 1;
        return wrong;
    };

    const auto plain = render([&](PlayListEntry& o) {
        InitObjectAudioFX(&project, &o, nullptr, -1);
        halved(o);
    });
    EXPECT_EQ(misses(plain.first), 0);
    const auto equalised = render([&](PlayListEntry& o) {
        InitObjectAudioFX(&project, &o, nullptr, -1);
        halved(o);
        GetObjectChain(&o, 0)->FindFirstEff(101, AFX_FIND_NO_CREATE)->SetParameterValueById(3, 9.0f);
    });
    EXPECT_GT(misses(equalised.first), 1000);
    const auto stretched = render([&](PlayListEntry& o) {
        ASSERT_TRUE(SetPlayListEntryTSPSResParams(&o, 1.5, 3.0, 0x201, &project));
        halved(o);
    });
    EXPECT_EQ(misses(stretched.first), 0);
    EXPECT_DOUBLE_EQ(stretched.second, 1.5);
}

// The object holding an effect, found through its slot chains.
TEST_F(SlotsTest, ObjectWithAnEffectIsFound)
{
    ArrangementBuilder b(2, false);
    PlayListEntry* first = b.Add(0, 0, 1000, MF_MEMORY);
    PlayListEntry* second = b.Add(1, 0, 1000, MF_MEMORY);
    std::snprintf(second->ple_Name, sizeof second->ple_Name, "%s", "Voice");
    const int32_t reverb[] = {22};
    InitObjectAudioFX(b.vip, first, nullptr, 0);
    InitObjectAudioFX(b.vip, second, reverb, 1);
    CAudioEffect* wanted = GetObjectChain(second, 1)->GetEffectAt(0);
    std::string name;
    EXPECT_EQ(FindObjectWithEffect(wanted, b.vip, &name), second);
    EXPECT_EQ(name, "\"Voice\"");
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
    CAudioEffect* stray = CreateAudioEffect(22, &playSpec, 0, nullptr);
    EXPECT_EQ(FindObjectWithEffect(stray, b.vip, nullptr), nullptr);
    stray->Release();
    FreeObjectAudioChain(first);
    FreeObjectAudioChain(second);
}

TEST_F(SlotsTest, SelectedObjectsWithAPlayingChainRestartAtTheNextBuffer)
{
    ArrangementBuilder b(1, false);
    PlayListEntry* selected = b.Add(0, 0, 1000, MF_MEMORY);
    PlayListEntry* other = b.Add(0, 2000, 1000, MF_MEMORY);
    PlayListEntry* idle = b.Add(0, 4000, 1000, MF_MEMORY);
    for (PlayListEntry* o : {selected, other, idle})
        InitObjectAudioFX(b.vip, o, nullptr, 0);
    for (PlayListEntry* o : {selected, other})
        GetObjectChain(o, 0)->SetStateFlags(EFFECT_LOCAL_PLAYING);
    selected->ple_Flags |= PLE_SELECTED;
    idle->ple_Flags |= PLE_SELECTED; // selected, but its chain does not play
    EXPECT_EQ(MarkSelectedObjectChainsForRestart(b.vip), 2);
    EXPECT_TRUE(GetObjectChain(selected, 0)->GetStateFlags() & EFFECT_RESTART_MARK);
    EXPECT_FALSE(GetObjectChain(other, 0)->GetStateFlags() & EFFECT_RESTART_MARK);
    EXPECT_FALSE(GetObjectChain(idle, 0)->GetStateFlags() & EFFECT_RESTART_MARK);
    for (PlayListEntry* o : {selected, other, idle}) {
        GetObjectChain(o, 0)->ClearStateFlags(EFFECT_LOCAL_PLAYING | EFFECT_RESTART_MARK);
        FreeObjectAudioChain(o);
    }
}

// A sample-rate adaption as a module offers it, with its float-input switch (22).
class FloatAskingAdaption : public CAudioEffect {
public:
    FloatAskingAdaption() : CAudioEffect(0, AFX_PROPERTY_SUPPORT_ASYNCHRON, nullptr)
    {
        type_ = 156;
        AddParameter(22, "Float input", 0.0f, 1.0f, 0.0f);
    }
};

TEST_F(SlotsTest, ASampleRateAdaptionThatAsksForFloatGetsFloatInput)
{
    GetEffectServices().ObjectConverterOn = [](PlayListEntry*) { return true; };
    SampleInfo source{};
    source.si_Bits = 16;
    object.ple_SI = &source;
    InitObjectAudioFX(&project, &object, nullptr, 0);
    auto* adaption = new FloatAskingAdaption;
    GetObjectChain(&object, 0)->AddEffect(adaption);
    GetObjectChain(&object, 0)->SetAudioProperty(1, 44100); // the source's rate
    const struct {
        float floatInput;
        int32_t projectRate;
        int input;
    } cases[] = {
        {1.0f, 48000, AFX_FORMAT_STEREO_FLOAT}, {0.0f, 48000, AFX_FORMAT_STEREO16}, {1.0f, 44100, AFX_FORMAT_STEREO16}};
    for (const auto& c : cases) {
        adaption->SetParameterValueById(22, c.floatInput, false, false);
        project.pi_Periods = c.projectRate;
        int input = 0, output = 0;
        EXPECT_EQ(GetObjectProcessingFormats(&object, &input, &output, &project), 0);
        EXPECT_EQ(input, c.input) << c.floatInput << " " << c.projectRate;
        EXPECT_EQ(output, AFX_FORMAT_STEREO_FLOAT);
    }
    object.ple_SI = nullptr;
    GetEffectServices().ObjectConverterOn = nullptr;
}

// The engine mixes in float: sources of 24 and 32 bits, and 16-bit ones
// whose short-to-float converter is off, come in as float.
TEST_F(SlotsTest, TheSourceDepthAndItsConverterChooseTheInputFormat)
{
    static bool converterOn = true;
    GetEffectServices().ObjectConverterOn = [](PlayListEntry*) { return converterOn; };
    SampleInfo source{};
    object.ple_SI = &source;
    project.pi_Periods = 48000;
    const struct {
        int bits;
        bool converter;
        int input;
    } cases[] = {{16, true, AFX_FORMAT_STEREO16},
                 {16, false, AFX_FORMAT_STEREO_FLOAT},
                 {24, true, AFX_FORMAT_STEREO_FLOAT},
                 {32, true, AFX_FORMAT_STEREO_FLOAT}};
    for (const auto& c : cases) {
        source.si_Bits = c.bits;
        converterOn = c.converter;
        int input = 0, output = 0;
        EXPECT_EQ(GetObjectProcessingFormats(&object, &input, &output, &project), 0);
        EXPECT_EQ(input, c.input) << c.bits << " " << c.converter;
        EXPECT_EQ(output, AFX_FORMAT_STEREO_FLOAT);
    }
    object.ple_SI = nullptr;
    GetEffectServices().ObjectConverterOn = nullptr;
}

TEST_F(SlotsTest, TheMastersChainsWaitWhileTheOutputMixesThroughThem)
{
    std::atomic<bool> mixing{false}, replaced{false}, stop{false};
    std::thread output([&] {
        EnterEngineEffectLock();
        mixing = true;
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        LeaveEngineEffectLock();
    });
    while (!mixing)
        std::this_thread::yield();
    std::thread init([&] {
        InitMasterAudioFX(&project);
        replaced = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(replaced);
    stop = true;
    output.join();
    init.join();
    EXPECT_TRUE(replaced);
    EXPECT_NE(project.pi_AudioFX, nullptr);
}

TEST_F(SlotsTest, TheApplyFlagAndTheNoticeForMidiMaterial)
{
    EXPECT_FALSE(IsApplyingObjectEffects());
    SetObjectApplyFlag();
    EXPECT_TRUE(IsApplyingObjectEffects());
    ClearObjectApplyFlag();
    EXPECT_FALSE(IsApplyingObjectEffects());
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    EXPECT_EQ(ShowObjectEffectsMessage(nullptr), 0);
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
    sink.QueueAnswer(IDCANCEL);
    EXPECT_EQ(ShowObjectEffectsMessage(&object), IDCANCEL);
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
}

TEST_F(SlotsTest, RemovingTheEffectsKeepsTheUsersTempoOnlyWhenAsked)
{
    ArrangementBuilder b(1, false);
    for (bool keep : {true, false}) {
        PlayListEntry* o = b.Add(0, 0, 1000, MF_MEMORY);
        ASSERT_TRUE(SetPlayListEntryTimeFactor(o, 1.5, 0x201, b.vip));
        ASSERT_NEAR(GetPlayListEntryTimeFactor(o, 0x200, b.vip), 1.5, 1e-6);
        RemoveObjectAudioEffects(o, b.vip, keep, true);
        EXPECT_NEAR(GetPlayListEntryTimeFactor(o, 0x200, b.vip), keep ? 1.5 : 1.0, 1e-6) << keep;
        EXPECT_EQ(CountObjectEffects(o) > 0, keep) << keep; // slots come back for the tempo only
        FreeObjectAudioChain(o);
    }
}

TEST_F(SlotsTest, RemovingAnObjectsEffectsTakesEverythingOff)
{
    ArrangementBuilder b(1, false);
    PlayListEntry* o = b.Add(0, 0, 1000, MF_MEMORY);
    InitObjectAudioFX(b.vip, o, nullptr, -1);
    o->ple_Volume = 20000;
    for (int32_t curve : {69, 70, 71, 0})
        ASSERT_TRUE(GetRubberCurve(o, curve, true)) << curve;
    static int releasedChains;
    releasedChains = 0;
    GetEditingServices().ReleaseDxChain = [](void** chain) {
        ++releasedChains;
        *chain = nullptr;
    };
    int plugins = 0;
    o->ple_DxChain = &plugins;
    RemoveObjectAudioEffects(o, nullptr, false, true);
    EXPECT_EQ(o->ple_AudioFX, nullptr);
    EXPECT_EQ(o->ple_Volume, 0xFFFF);
    EXPECT_EQ(releasedChains, 1);
    EXPECT_EQ(o->ple_DxChain, nullptr);
    for (int32_t curve : {69, 70, 71}) // the plug-ins' parameter curves
        EXPECT_EQ(GetRubberCurve(o, curve, false), nullptr) << curve;
    EXPECT_NE(GetRubberCurve(o, 0, false), nullptr); // the object's own volume curve stays
    EXPECT_TRUE(o->ple_Flags & PLE_REDRAW);
    GetEditingServices().ReleaseDxChain = nullptr;
}

// An old denoiser that the user switched on hands its settings to its
// successor, which takes its place; one the user never saw is left.
TEST_F(SlotsTest, OldEffectsAreUpgradedToTheirSuccessors)
{
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        PlayListEntry o{};
        InitObjectAudioFX(&project, &o, nullptr, -1);
        auto* chain = GetObjectChain(&o, 0);
        CAudioEffect* old = chain->FindFirstEff(200, AFX_FIND_NO_CREATE);
        CAudioEffect* successor = chain->FindFirstEff(350, AFX_FIND_NO_CREATE);
        ASSERT_TRUE(old && successor);
        if (visible)
            SetRestorationMember(chain, 200);
        else
            old->AddProperties(AFX_PROP_INVISIBLE);
        old->SwitchOn(true);
        successor->SwitchOn(false);
        const int32_t id = old->GetParameterId(0);
        float minimum = 0, maximum = 0, defaultValue = 0;
        ASSERT_TRUE(old->GetParameterRangeById(id, &minimum, &maximum, &defaultValue));
        const float value = minimum + 0.25f * (maximum - minimum);
        old->SetParameterValueById(id, value);
        EXPECT_EQ(UpgradeChainEffects(chain, AFX_OWNER_OBJECT), visible);
        EXPECT_EQ(successor->IsOn(true), visible);
        EXPECT_EQ(old->IsOn(true), !visible);
        EXPECT_TRUE(old->HasProperty(AFX_PROP_INVISIBLE));
        if (visible) {
            EXPECT_EQ(successor->GetParameterValueById(id), value);
        }
        EXPECT_TRUE(UpgradeOldEffects(&project, &o));
        FreeObjectAudioChain(&o);
    }
    PlayListEntry empty{};
    EXPECT_TRUE(UpgradeOldEffects(nullptr, &empty)); // no slots: nothing examined
}

} // namespace
