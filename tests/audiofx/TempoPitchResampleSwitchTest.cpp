// The stage switch of the tempo-pitch-resample container: which stage
// parameter 5 selects, switching the stages, and their parameters.
#include "audiofx/Converters.h"

#include "audiofx/EffectFactory.h"

#include <gtest/gtest.h>

namespace {

struct Container {
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(44100);
    CTspsResContainer* effect = new CTspsResContainer(&playSpec);
    TempoPitchResampleSwitch stages{effect};
    ~Container() { effect->Release(); }
    float Member() { return effect->GetParameterValueById(CTspsResContainer::kMember); }
};

} // namespace

TEST(TempoPitchResampleSwitch, TheStagesAreFoundByTheirIdsAndParameterFive)
{
    Container c;
    ASSERT_NE(c.stages.GetStage(0), nullptr);
    EXPECT_EQ(c.stages.GetStage(0)->GetEffectType(), 148);
    EXPECT_EQ(c.stages.GetStage(1)->GetEffectType(), 149);
    EXPECT_EQ(c.stages.GetStage(2), nullptr);
    EXPECT_EQ(c.stages.GetStage(-1), c.stages.GetStage(0));
    c.effect->SetParameterValueById(CTspsResContainer::kMember, 1.0f);
    EXPECT_EQ(c.stages.GetActiveStage(), c.stages.GetStage(1));
    // Neither about 0 nor about 1: no stage, and nothing is set.
    c.effect->SetParameterValueById(CTspsResContainer::kMember, 0.3f);
    EXPECT_EQ(c.stages.GetActiveStage(), nullptr);
    EXPECT_EQ(c.stages.SetStageParameter(-1, 1, 3.0f, 0, 1), 0);
    EXPECT_EQ(TempoPitchResampleSwitch(nullptr).GetStage(0), nullptr);
}

// Selecting a stage switches it on and the other off, also when parameter
// 5 already selects it.
TEST(TempoPitchResampleSwitch, SelectingAStageSwitchesTheOtherOff)
{
    Container c;
    c.effect->SwitchOn(true);
    EXPECT_TRUE(c.stages.SelectResample());
    EXPECT_FLOAT_EQ(c.Member(), 1.0f);
    EXPECT_TRUE(c.stages.GetStage(1)->IsOn());
    EXPECT_FALSE(c.stages.GetStage(0)->IsOn());
    c.stages.GetStage(0)->SwitchOn(true);
    c.stages.SelectResample();
    EXPECT_FALSE(c.stages.GetStage(0)->IsOn());
    c.stages.SelectTempoPitch();
    EXPECT_FLOAT_EQ(c.Member(), 0.0f);
    EXPECT_TRUE(c.stages.GetStage(0)->IsOn());
    EXPECT_FALSE(c.stages.GetStage(1)->IsOn());
}

// A stage's factor is set as its inverse, a factor of 0 as 1; with the
// ensure-on bit the stage is switched on.
TEST(TempoPitchResampleSwitch, FactorsAreSetAsTheirInverse)
{
    Container c;
    c.stages.SetStageFactor(1, 2.0, 0);
    EXPECT_FLOAT_EQ(c.stages.GetStage(1)->GetParameterValueById(0), 0.5f);
    c.stages.SetStageFactor(0, 0.0, 0);
    EXPECT_FLOAT_EQ(c.stages.GetStage(0)->GetParameterValueById(0), 1.0f);
    EXPECT_FALSE(c.stages.GetStage(0)->IsOn());
    c.stages.SetStageParameter(0, CTempoPitchEff::kMode, 1.0f, TempoPitchResampleSwitch::kEnsureOn, 1);
    EXPECT_TRUE(c.stages.GetStage(0)->IsOn());
    EXPECT_FLOAT_EQ(c.stages.GetStage(0)->GetParameterValueById(CTempoPitchEff::kMode), 1.0f);
    EXPECT_EQ(c.stages.SetStageParameter(0, CTempoPitchEff::kPitch, 2.0f, TempoPitchResampleSwitch::kEnsureOn, 1),
              1); // already on
}

// "About" 0 and 1 are within a millionth; a selector of exactly one half is
// neither below nor above it, so selecting keeps it and only switches.
TEST(TempoPitchResampleSwitch, TheSelectorsEdgesDecideTheStage)
{
    Container c;
    struct Case {
        float member;
        int stage; // -1: none
    };
    for (const Case& k : {Case{1e-7f, 0}, Case{3e-6f, -1}, Case{0.9999999f, 1}, Case{0.999996f, -1}}) {
        c.effect->SetParameterValueById(CTspsResContainer::kMember, k.member);
        EXPECT_EQ(c.stages.GetActiveStage(), k.stage < 0 ? nullptr : c.stages.GetStage(k.stage)) << k.member;
    }
    c.effect->SetParameterValueById(CTspsResContainer::kMember, 0.5f);
    c.stages.SelectResample();
    EXPECT_FLOAT_EQ(c.Member(), 0.5f);
    EXPECT_TRUE(c.stages.GetStage(1)->IsOn());
    c.stages.SelectTempoPitch();
    EXPECT_FLOAT_EQ(c.Member(), 0.5f);
    EXPECT_TRUE(c.stages.GetStage(0)->IsOn());
    EXPECT_FALSE(c.stages.GetStage(1)->IsOn());
}
