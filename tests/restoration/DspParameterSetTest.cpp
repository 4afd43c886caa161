#include "restoration/DspParameterSet.h"

#include "CompoundStage.h"
#include "OwnedEngines.h"
#include "restoration/EngineBuffers.h"

#include <gtest/gtest.h>

#include <utility>

#include <memory>

// Without registered effects a named get answers 0 and the by-id gets
// their neutral values, whatever the local blocks hold.
TEST(DspParameterSet, WithoutEffectsTheNeutralAnswersStand)
{
    EnginePtr e(CFFTMBFX_Create(kEngineFX, 1, 0, 2048));
    CDspParameterSet& set = *e->m_pParamSet;
    e->m_pDenoiserParams->ampfaktor = 33;
    e->m_pFFTFilterParams->level = -6;
    EXPECT_EQ(set.GetDenoiserParam("ampfaktor"), 0);
    EXPECT_EQ(set.GetDenoiserParamById(0), 0);
    EXPECT_EQ(set.GetDehisserParamById(6), 1); // no dehisser: not processing
    EXPECT_EQ(set.GetDehisserParamById(0), 0);
    EXPECT_EQ(set.GetFilterParamById(7), -6); // the filter's local block answers
    set.SetFilterParamById(19, 12.7f, false);
    EXPECT_EQ(e->m_pFFTFilterParams->id19, 12);
    EXPECT_EQ(set.GetActiveParam(7), 0);
    set.SetActiveParam(7, 3, false);
    EXPECT_EQ(e->m_pFFTFilterParams->level, -6);
    e->m_pStatus->bFilterMode = 1;
    set.SetActiveParam(7, 3, false);
    EXPECT_EQ(set.GetActiveParam(7), 3);
    set.SetSpectrumRange("SpektrMax", 1600);
    EXPECT_EQ(set.GetSpectrumRange("SpektrMax"), 1600);
    EXPECT_EQ(set.GetSpectrumRange("Other"), 0);
}

TEST(DspParameterSet, NamedValuesGoToTheEffectWhenItKnowsThem)
{
    CompoundStage stage;
    CDspParameterSet& set = stage.Parameters();
    CAudioEffect* denoiser = stage.Denoiser();
    set.SetDenoiserParam("ampfaktor", 20);
    EXPECT_EQ(denoiser->GetParameterValueById(0), 20);
    EXPECT_EQ(set.GetDenoiserParam("ampfaktor"), 20);
    set.SetDenoiserParam("Mix", 30);
    EXPECT_EQ(set.GetDenoiserParam("mix"), 30);
    EXPECT_EQ(set.GetDenoiserParam("unknown"), 0);
    // useDefault takes the effect's default.
    set.SetDenoiserParamById(1, 5, true);
    EXPECT_EQ(denoiser->GetParameterValueById(1), 12);
}

// A denoiser without a parameter keeps its value in the engine's block.
TEST(DspParameterSet, IdsTheEffectLacksStayLocal)
{
    const AFXPlaySpec playSpec = MakeDefaultPlaySpec(44100);
    auto* bare = new CAudioEffect(0, AFX_PROPERTY_SUPPORT_SYNCHRON, &playSpec);
    bare->SetEffectType(350);
    {
        CDspFXObject fx(2048);
        fx.RegisterEffect("Denoiser", bare);
        CDspParameterSet& set = *fx.Engine()->m_pParamSet;
        set.SetDenoiserParam("Length", 2500.9f);
        EXPECT_EQ(fx.Engine()->m_pDenoiserParams->Length, 2500);
        EXPECT_EQ(set.GetDenoiserParam("Length"), 2500);
        fx.Engine()->m_pDenoiserParams->ampfaktor = 7;
        EXPECT_EQ(set.GetDenoiserParamById(0), 0); // by id: never the local block
        EXPECT_EQ(set.GetDenoiserParam("ampfaktor"), 7);
    }
    bare->Release();
}

TEST(DspParameterSet, BypassKeysFollowWhetherTheEffectProcesses)
{
    CompoundStage stage;
    CDspParameterSet& set = stage.Parameters();
    EXPECT_EQ(set.GetDenoiserParam("bypflag"), 1); // members start switched off
    stage.Denoiser()->SwitchOn(true);
    EXPECT_EQ(set.GetDenoiserParam("bypflag"), 0);
    set.SetDenoiserParam("BypDenoiseFlag", 1);
    EXPECT_TRUE(stage.Denoiser()->IsBypassed());
    EXPECT_EQ(set.GetDenoiserParamById(13), 1);
    EXPECT_EQ(set.GetDehisserParam("BypDehissFlag"), 1);
    stage.Dehisser()->SwitchOn(true);
    EXPECT_EQ(set.GetDehisserParamById(6), 0);
    // The filter's bypass id switches an off filter on when cleared.
    set.SetFilterParamById(14, 0, false);
    EXPECT_TRUE(stage.Filter()->IsOn());
    EXPECT_EQ(set.GetFilterParamById(14), 0);
    set.SetFilterParamById(14, 1, false);
    EXPECT_EQ(set.GetFilterParamById(14), 1);
}

TEST(DspParameterSet, FilterIdsReachTheFilterThenTheDehisser)
{
    CompoundStage stage;
    CDspParameterSet& set = stage.Parameters();
    set.SetFilterParamById(7, -12, false);
    EXPECT_EQ(stage.Filter()->GetParameterValueById(7), -12);
    EXPECT_EQ(stage.Engine().m_pFFTFilterParams->level, -12); // the local copy too
    set.SetFilterParamById(15, 2, false);                     // only the dehisser knows 15
    EXPECT_EQ(stage.Dehisser()->GetParameterValueById(15), 2);
    EXPECT_EQ(set.GetFilterParamById(15), 2);
    EXPECT_EQ(set.GetFilterParamById(5), 2048); // the FFT length, known to neither
}

TEST(DspParameterSet, BuffersComeFromTheEffectOrTheLocalBlock)
{
    CompoundStage stage;
    CDspParameterSet& set = stage.Parameters();
    float* print = set.GetDenoiserBuffer("NBQKanal1");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print, stage.Denoiser()->GetParameterBufferData(11, nullptr, 4));
    EXPECT_EQ(set.GetDenoiserBuffer("unknown"), nullptr);
    // The owner (the denoiser) has no filter curve: the filter's own is the
    // one that sounds and is kept; without a filter the engine's analysis
    // spectrum stands in once a stream made it.
    EXPECT_EQ(set.GetFilterBufferById(10, 2048), stage.Filter()->GetParameterBufferData(10, nullptr, 4));
    CAudioEffect* filter = std::exchange(stage.Engine().m_pFFTFilterEffect, nullptr);
    EXPECT_EQ(set.GetFilterBufferById(10, 2048), nullptr);
    AllocStreamBuffers(stage.Engine());
    EXPECT_EQ(set.GetFilterBufferById(10, 2048), stage.Engine().m_pSpectrum->analysisSpectrum.data);
    stage.Engine().m_pFFTFilterEffect = filter;

    char name[256] = {};
    set.GetNoisePrintName("NoisePrintName", name, sizeof name);
    EXPECT_STREQ(name, "Default");
    set.SetNoisePrintName("NoisePrintName", "Hum");
    set.GetNoisePrintName("NoisePrintName", name, sizeof name);
    EXPECT_STREQ(name, "Hum");
    set.SetNoisePrintName("other", std::string(300, 'x').c_str());
    EXPECT_EQ(std::string(stage.Engine().m_pDenoiserParams->NoisePrintName), std::string(255, 'x'));
    set.GetNoisePrintName("other", name, sizeof name);
    EXPECT_EQ(std::string(name), std::string(255, 'x'));
}

// The kind of the compound decides which member the parameter set asks
// first for buffers: the dehisser of 203, the denoiser of 353, the filter of 363.
TEST(DspParameterSet, TheCompoundsAccessMemberOwnsTheSet)
{
    for (const auto& [compoundType, ownerType] : {std::pair{203, 201}, {353, 350}, {363, 362}}) {
        const AFXPlaySpec playSpec = MakeDefaultPlaySpec(44100);
        auto* compound = new CCompoundDenoisDehiss(compoundType, &playSpec);
        {
            CDspFXObject fx(2048);
            AttachCompound(fx, compound, 2);
            ASSERT_NE(fx.Engine()->m_pParamSet->OwnerEffect(), nullptr) << compoundType;
            EXPECT_EQ(fx.Engine()->m_pParamSet->OwnerEffect()->GetEffectType(), ownerType);
            EXPECT_EQ(fx.Engine()->m_pCompoundChain, compound);
            // Whichever member owns the set, the prints are the denoiser's
            // and the curve is the filter's.
            CAudioEffect* denoiser = compound->FindFirstEff(compoundType - 3, AFX_FIND_NO_CREATE);
            CAudioEffect* filter = compound->FindFirstEff(compoundType - 1, AFX_FIND_NO_CREATE);
            EXPECT_EQ(fx.Engine()->m_pParamSet->GetDenoiserBuffer("NBQKanal2"),
                      denoiser->GetParameterBufferData(12, nullptr, 4))
                << compoundType;
            EXPECT_EQ(fx.Engine()->m_pParamSet->GetFilterBufferById(10, 2048),
                      filter->GetParameterBufferData(10, nullptr, 4))
                << compoundType;
        }
        compound->Release();
    }
}

// What the members declare, as the engine relies on it: a few parameters
// with their ranges and defaults, and the sizes of their buffers.
TEST(DspParameterSet, MembersDeclareTheEnginesParametersAndBuffers)
{
    CompoundStage stage;
    struct Parameter {
        CAudioEffect* effect;
        int32_t id;
        const char* name;
        float minimum, maximum, defaultValue;
    };
    const Parameter parameters[] = {
        {stage.Denoiser(), 0, "strenghtdehiss", 0, 100, 50},
        {stage.Denoiser(), 40, "NoisePrintFFTSize", 512, 32768, 2048},
        {stage.Denoiser(), 26, "CamcorderNoiseFlag", 0, 1, 1},
        {stage.Dehisser(), 1, "mix", 0, 30, 6},
        {stage.Dehisser(), 22, "scalex", 1, 2, 2},
        {stage.Filter(), 18, "scrollyfilter", 0, 1000, 714},
        {stage.Filter(), 7, "vol2", -40, 20, 0},
    };
    for (const Parameter& p : parameters) {
        float minimum = -1, maximum = -1, defaultValue = -1;
        ASSERT_TRUE(p.effect->GetParameterRangeById(p.id, &minimum, &maximum, &defaultValue)) << p.name;
        EXPECT_STREQ(p.effect->GetParameterNameById(p.id), p.name);
        EXPECT_EQ(minimum, p.minimum) << p.name;
        EXPECT_EQ(maximum, p.maximum) << p.name;
        EXPECT_EQ(defaultValue, p.defaultValue) << p.name;
    }
    struct Buffer {
        CAudioEffect* effect;
        int32_t id;
        int32_t bytes;
    };
    const Buffer buffers[] = {
        {stage.Denoiser(), 11, 2049 * 4}, {stage.Denoiser(), 51, 2049 * 4}, {stage.Denoiser(), 30, 4098 * 4},
        {stage.Denoiser(), 35, 260},      {stage.Denoiser(), 18, 25},       {stage.Dehisser(), 41, 25},
        {stage.Filter(), 10, 2050 * 4},   {stage.Filter(), 29, 2048 * 4},   {stage.Filter(), 17, 260}};
    for (const Buffer& b : buffers) {
        int32_t bytes = -1;
        EXPECT_NE(b.effect->GetParameterBufferData(b.id, &bytes, 0), nullptr) << b.id;
        EXPECT_EQ(bytes, b.bytes) << b.effect->GetEffectType() << " buffer " << b.id;
    }
    // A flat filter curve to begin with.
    EXPECT_EQ(static_cast<float*>(stage.Filter()->GetParameterBufferData(10, nullptr, 0))[2049], 1.0f);
}
