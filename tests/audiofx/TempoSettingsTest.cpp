// Key names and intervals, the block size of a stretching effect, and the
// speed and tempo factors an object gets from its source and arrangement.
#include "ArrangementBuilder.h"
#include "AudioObjectFixture.h"
#include "ModelFixture.h"
#include "audio/EffectServices.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/Converters.h"
#include "audiofx/TempoSettings.h"
#include "core/List.h"
#include "model/PlayListEntry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string Transposed(const char* name, double semitones)
{
    char buffer[8] = {};
    std::strncpy(buffer, name, sizeof buffer - 1);
    TransposeKeyName(buffer, semitones);
    return buffer;
}

TEST(TempoSettings, KeyNamesTransposeAroundTheCircle)
{
    EXPECT_EQ(Transposed("A", 3), "C");
    EXPECT_EQ(Transposed("C", -1), "H");
    EXPECT_EQ(Transposed("#F", 12), "#F");
    EXPECT_EQ(Transposed("#F", 1), "G");
    EXPECT_EQ(Transposed("B", 0), "B");   // no shift
    EXPECT_EQ(Transposed("B", 13), "B");  // beyond an octave: left alone
    EXPECT_EQ(Transposed("B", 0.5), "");  // half a semitone: no key
    EXPECT_EQ(Transposed("Xy", 2), "Xy"); // not a key
    EXPECT_EQ(Transposed("Cm", 2), "Cm"); // compared on two characters
    TransposeKeyName(nullptr, 2);
}

TEST(TempoSettings, IntervalsTakeTheShorterWay)
{
    struct Case {
        const char* from;
        const char* to;
        bool found;
        int32_t semitones;
    };
    for (const Case& c :
         {Case{"D", "C", true, -2}, Case{"C", "G", true, -5}, Case{"C", "#F", true, 6}, Case{"c", "C", true, 0},
          Case{"A", "#C", true, 4}, Case{"#E", "C", false, 0}, Case{"", "C", false, 0}, Case{"C", "#E", false, 0}}) {
        int32_t semitones = 99;
        EXPECT_EQ(GetKeyInterval(c.from, c.to, &semitones), c.found) << c.from << " to " << c.to;
        if (c.found) {
            EXPECT_EQ(semitones, c.semitones) << c.from << " to " << c.to;
        }
    }
}

TEST(TempoSettings, BlockSizesFollowTheTempo)
{
    int32_t block = 4096;
    EXPECT_EQ(ScaleBlockSizeForTempo(&block, 256, 0.5, false), 8192);
    EXPECT_EQ(ScaleBlockSizeForTempo(&block, 256, 0.1, false), 32768); // capped
    block = 4096;
    EXPECT_EQ(ScaleBlockSizeForTempo(&block, 256, 0.1, true), 40960);
    block = 4096;
    EXPECT_EQ(ScaleBlockSizeForTempo(&block, 2048, 4.0, false), 2048); // the minimum
    EXPECT_EQ(ScaleBlockSizeForTempo(&block, 256, 0.0, false), 2048);  // no factor: unchanged
}

class TempoFactorsTest : public ModelFixture {};

TEST_F(TempoFactorsTest, ArrangementAndSourceTempos)
{
    ArrangementBuilder b(1, false);
    PlayListEntry* o = b.Add(0, 0, 1000, MF_MEMORY);
    ProjektInfo sourceProject{}; // the object's source, with its tempos only
    NewList(&sourceProject.pi_SampleInfoList, &sourceProject.pi_SampleInfoCount);
    ProjektInfo* source = &sourceProject;
    o->ple_PI = source;
    // No tempos anywhere: neutral.
    EXPECT_EQ(GetObjectSpeedFactor(o), 1.0);
    EXPECT_EQ(GetProjektTempoFactor(b.vip, o), 1.0);

    b.vip->pi_BPMInitial = 100.0;
    b.vip->pi_BPM = 150.0;
    source->pi_BPMInitial = 120.0;
    EXPECT_DOUBLE_EQ(GetProjektTempoFactor(b.vip, o), 150.0 / 120.0);
    EXPECT_EQ(source->pi_BPMMultipleToVIP, 1.0); // an unset multiple becomes 1
    source->pi_BPMMultipleToVIP = 2.0;
    source->pi_BPMAdaptRealtime = 50.0; // adapted in real time: the multiple of that tempo counts
    EXPECT_DOUBLE_EQ(GetProjektTempoFactor(nullptr, o), 150.0 / (2.0 * 50.0)); // the object's arrangement
    EXPECT_DOUBLE_EQ(GetObjectTotalSpeedFactor(o, b.vip), GetObjectSpeedFactor(o) * 1.5);

    // A MIDI object goes by the arrangement's tempo over its reference tempo.
    o->ple_SI->si_MediaFlags |= MF_MIDI;
    EXPECT_DOUBLE_EQ(GetProjektTempoFactor(b.vip, o), 150.0 / 100.0);
    EXPECT_EQ(GetObjectSpeedFactor(o), 1.0);
    EXPECT_EQ(GetObjectSpeedFactor(nullptr), 1.0);
    o->ple_SI->si_MediaFlags &= ~MF_MIDI;
    o->ple_PI = nullptr;
}

// The container and the invisible resample effect of a slot 0 chain.
CTspsResContainer* ContainerOf(void* slot)
{
    auto* chain = static_cast<CAudioEffect*>(slot);
    return chain ? dynamic_cast<CTspsResContainer*>(chain->FindFirstEff(150, AFX_FIND_NO_CREATE)) : nullptr;
}

using TspsTest = AudioObjectFixture;

TEST_F(TspsTest, AnAudioObjectsTempoLivesInItsContainer)
{
    // Without slots and without the update flag nothing is made.
    EXPECT_FALSE(SetPlayListEntryTimeFactor(object, 1.2, 0x200, vip));
    EXPECT_EQ(object->ple_AudioFX, nullptr);

    ASSERT_TRUE(SetPlayListEntryTimeFactor(object, 1.2, 0x201, vip));
    ASSERT_TRUE(object->ple_AudioFX);
    CTspsResContainer* container = ContainerOf(object->ple_AudioFX[0]);
    ASSERT_TRUE(container);
    CAudioEffect* member = container->Member(148);
    EXPECT_FLOAT_EQ(member->GetParameterValueById(CTempoPitchEff::kTempo), 1.2f);
    EXPECT_TRUE(member->IsOn());
    EXPECT_FALSE(member->HasProperty(AFX_PROP_INVISIBLE));
    EXPECT_TRUE(container->Member(149)->HasProperty(AFX_PROP_INVISIBLE));
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, 0x200, vip), 1.2, 1e-6);
    EXPECT_FLOAT_EQ(object->ple_Tsps.ts_TempoFactor, 1.2f); // what the mixer reads

    // The sample-rate adaption goes to the invisible resample effect; the total is both.
    ASSERT_TRUE(SetPlayListEntryTimeFactor(object, 1.5, 0x401, vip));
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, 0x400, vip), 1.5, 1e-6);
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, 0x100, vip), 1.8, 1e-6);
    EXPECT_FLOAT_EQ(object->ple_Tsps.ts_RateFactor, 1.5f);
    // Both the user's and the adaption flag: the container is read.
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, 0x600, vip), 1.2, 1e-6);

    // A factor within a millionth of 1 is stored as exactly 1, and the member goes off.
    ASSERT_TRUE(SetPlayListEntryTimeFactor(object, 1.0000005, 0x201, vip));
    container = ContainerOf(object->ple_AudioFX[0]);
    EXPECT_EQ(container->Member(148)->GetParameterValueById(CTempoPitchEff::kTempo), 1.0f);
    EXPECT_FALSE(container->Member(148)->IsOn());
    EXPECT_FALSE(SetPlayListEntryTimeFactor(object, 1.0, 0x201, vip)); // nothing to change

    // The pitch alone.
    ASSERT_TRUE(SetPlayListEntryTSPSResParams(object, 0, 3.0, 0x203, vip));
    EXPECT_NEAR(GetPlayListEntryPitchFactor(object, 0x200), 3.0, 1e-6);
    EXPECT_FLOAT_EQ(object->ple_Tsps.ts_Pitch, 3.0f);
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, 0x200, vip), 1.0, 1e-6);
}

TEST_F(TspsTest, SlotsMadeForANeutralSettingGoAgain)
{
    EXPECT_FALSE(SetPlayListEntryTimeFactor(object, 1.0, 0x201, vip));
    EXPECT_EQ(object->ple_AudioFX, nullptr);
    EXPECT_FALSE(SetObjectTempoAlgorithm(object, 0, 0x201));
    EXPECT_EQ(object->ple_AudioFX, nullptr);
}

TEST_F(TspsTest, AlgorithmCodesRoundTripThroughTheMembers)
{
    ASSERT_TRUE(SetPlayListEntryTimeFactor(object, 1.2, 0x201, vip));
    struct Case {
        uint32_t code;
        uint32_t readBack;
        float mode;
    };
    for (const Case& c :
         {Case{4, 4, 2.0f}, Case{8, 8, 1.0f}, Case{16, 16, 4.0f}, Case{32, 32, 3.0f}, Case{512, 512, 5.0f},
          Case{2048, 2048, 8.0f}, Case{4096, 4096, 9.0f}, Case{128, 0, 7.0f}, Case{1024, 0, 6.0f}, Case{2, 0, 0.0f}}) {
        SetObjectTempoAlgorithm(object, static_cast<int32_t>(c.code), 0x201);
        CTspsResContainer* container = ContainerOf(object->ple_AudioFX[0]);
        EXPECT_EQ(container->Member(148)->GetParameterValueById(CTempoPitchEff::kMode), c.mode) << c.code;
        EXPECT_EQ(GetObjectTempoState(object, 0x200), c.readBack) << c.code;
    }
    // The resample member: the tempo-pitch member goes off, the container shows the other.
    EXPECT_TRUE(SetObjectTempoAlgorithm(object, 256, 0x201));
    CTspsResContainer* container = ContainerOf(object->ple_AudioFX[0]);
    EXPECT_EQ(container->GetParameterValueById(CTspsResContainer::kMember), 1.0f);
    EXPECT_FALSE(container->Member(148)->IsOn());
    EXPECT_TRUE(container->Member(148)->HasProperty(AFX_PROP_INVISIBLE));
    EXPECT_EQ(container->Member(149)->GetParameterValueById(CTempoPitchEff::kMode), 1.0f);
    ASSERT_TRUE(SetPlayListEntryTSPSResParams(object, 0.8, 0, 0x20D, vip));
    EXPECT_EQ(GetObjectTempoState(object, 0x200), 1u);
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, 0x200, vip), 0.8, 1e-6);
    // Back to tempo-pitch with code 8: the resample member goes off.
    EXPECT_TRUE(SetObjectTempoAlgorithm(object, 8, 0x201));
    EXPECT_FALSE(container->Member(149)->IsOn());
    EXPECT_EQ(container->GetParameterValueById(CTspsResContainer::kMember), 0.0f);
    EXPECT_EQ(GetObjectTempoState(object, 0x200), 8u);
}

TEST_F(TspsTest, MidiAndVideoObjectsKeepTheirFactorsInTheRecord)
{
    object->ple_SI->si_MediaFlags |= MF_MIDI;
    vip->pi_BPMInitial = 100.0;
    object->ple_BPM = 150.0f;
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, 0x100, vip), 1.25, 1e-9);
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, 0x200, nullptr), 1.5, 1e-9); // its arrangement
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, 0x400, vip), 100.0 / 120.0, 1e-9);
    EXPECT_TRUE(SetPlayListEntryTSPSResParams(object, 0, 2.6, 0x202, vip));
    EXPECT_EQ(object->ple_Transpose, 3);
    EXPECT_NEAR(GetPlayListEntryPitchFactor(object, 0x200), 3.0, 1e-9);
    object->ple_SI->si_MediaFlags &= ~MF_MIDI;

    object->ple_SI->si_MediaFlags &= ~3u; // no audio: the stored factor
    object->ple_Tsps.ts_TempoFactor = 1.0f;
    EXPECT_EQ(GetObjectTempoState(object, 0x200), 0u);
    EXPECT_TRUE(SetPlayListEntryTimeFactor(object, 0.5, 0x200, vip));
    EXPECT_EQ(object->ple_Tsps.ts_TempoFactor, 0.5f);
    EXPECT_EQ(GetObjectTempoState(object, 0x200), 8u);
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, 0x200, vip), 0.5, 1e-9);
    EXPECT_EQ(object->ple_AudioFX, nullptr);
}

TEST_F(TspsTest, MasterTempoPitchAndModes)
{
    EXPECT_EQ(GetMasterTempoFactor(vip, 0x200), 1.0);      // no slots
    EXPECT_FALSE(SetMasterTempoPitch(vip, 1.1, 0, 0x204)); // no update: nothing made
    EXPECT_EQ(vip->pi_AudioFX, nullptr);
    ASSERT_TRUE(SetMasterTempoPitch(vip, 1.1, 0, 0x205));
    EXPECT_NEAR(GetMasterTempoFactor(vip, 0x200), 1.1, 1e-6);
    EXPECT_EQ(GetMasterTempoState(vip, 0x200), 0u); // mode value 0

    int32_t count = 0;
    void** slots = GetMasterSlots(vip, &count);
    EXPECT_TRUE(PrepareTempoPitchMode(slots, nullptr, 0));
    CAudioEffect* member = ContainerOf(slots[0])->Member(148);
    EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kMode), 1.0f);
    EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kPlaybackMode), 1.0f);
    member->SetParameterValueById(CTempoPitchEff::kMode, 0.0f);
    EXPECT_TRUE(PrepareTempoPitchMode(slots, nullptr, 2));
    EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kMode), 8.0f);

    // Old master modes are converted.
    member->SetParameterValueById(CTempoPitchEff::kMode, 2.0f);
    EXPECT_EQ(ConvertMasterTempoModes(vip), 1);
    EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kMode), 3.0f);
    EXPECT_EQ(ConvertMasterTempoModes(vip), 0);
}

TEST_F(TspsTest, PlaybackModeOfAnObjectFollowsItsSource)
{
    ProjektInfo source{};
    NewList(&source.pi_CursorList, &source.pi_CursorCount);
    source.pi_Pako.pako_TsAlgoInfo = 0x200 | 1; // method 1, use beat markers
    object->ple_PI = &source;
    ASSERT_TRUE(SetPlayListEntryTimeFactor(object, 1.2, 0x201, vip));
    void** slots = object->ple_AudioFX;
    CAudioEffect* member = ContainerOf(slots[0])->Member(148);

    // Method 1 without beat markers: the standard mode.
    EXPECT_TRUE(PrepareTempoPitchMode(slots, object, 0));
    EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kMode), 1.0f);
    EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kUseBeatMarkers), 1.0f);
    // A mode already chosen: only the beat-marker use is refreshed.
    source.pi_Pako.pako_TsAlgoInfo = 1;
    EXPECT_FALSE(PrepareTempoPitchMode(slots, object, 0));
    EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kUseBeatMarkers), 0.0f);
    EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kMode), 1.0f);

    // Three beat markers and method 1: the beat-marker mode.
    member->SetParameterValueById(CTempoPitchEff::kMode, 0.0f);
    std::vector<MarkerListEntry> markers(3);
    for (MarkerListEntry& m : markers) {
        std::strcpy(m.mle_Name, "beat");
        AddTailNode(&source.pi_CursorList, &m, &source.pi_CursorCount, 0);
    }
    EXPECT_TRUE(PrepareTempoPitchMode(slots, object, 0));
    EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kMode), 2.0f);
    EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kModeUsesMarkers), 1.0f);
    while (source.pi_CursorCount > 0)
        RemoveNode(FirstEntry<MarkerListEntry>(&source.pi_CursorList), &source.pi_CursorCount, 0);

    // Without listed markers and without a preferred method, the beat
    // detection's count of three decides for the beat mode, not two.
    source.pi_Pako.pako_TsAlgoInfo = 0;
    for (auto [count, expected] : {std::pair{3, 2.0f}, {2, 1.0f}}) {
        source.pi_BeatMarkerCount = count;
        member->SetParameterValueById(CTempoPitchEff::kMode, 0.0f);
        EXPECT_TRUE(PrepareTempoPitchMode(slots, object, 0));
        EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kMode), expected) << count;
        EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kModeUsesMarkers), 0.0f) << count;
    }
    object->ple_PI = nullptr;
}

TEST_F(TspsTest, TheModelAsksTheEffectsForFactorsAndBeatMarkerUse)
{
    InstallAudioEffectServices();
    // A MIDI object's factor comes from its tempo, not from its stored factor.
    object->ple_SI->si_MediaFlags |= MF_MIDI;
    vip->pi_BPMInitial = 100.0;
    object->ple_BPM = 150.0f;
    EXPECT_FLOAT_EQ(GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER), 1.5f);
    EXPECT_FLOAT_EQ(GetPlayListEntryTimeFactor(object, TIME_FACTOR_TOTAL), 1.25f);
    object->ple_SI->si_MediaFlags &= ~MF_MIDI;

    // After a tempo change the tempo member follows its source's beat-marker use.
    ProjektInfo source{};
    NewList(&source.pi_CursorList, &source.pi_CursorCount);
    source.pi_Pako.pako_TsAlgoInfo = 0x200 | 1;
    object->ple_PI = &source;
    ASSERT_TRUE(SetPlayListEntryTimeFactor(object, 1.2, 0x201, vip));
    EXPECT_FLOAT_EQ(GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER), 1.2f);
    CAudioEffect* member = ContainerOf(object->ple_AudioFX[0])->Member(148);
    GetEffectServices().GetObjectBeatMarkerInfo(object);
    EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kUseBeatMarkers), 1.0f);
    source.pi_Pako.pako_TsAlgoInfo = 1;
    GetEffectServices().GetObjectBeatMarkerInfo(object);
    EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kUseBeatMarkers), 0.0f);
    object->ple_PI = nullptr;
    RemoveAudioEffectServices();
}

TEST_F(TspsTest, StoredFactorsComeBackAtAnotherSampleRate)
{
    ProjektInfo source{};
    source.pi_Periods = 44100;
    object->ple_PI = &source;
    InitObjectAudioFX(vip, object, nullptr, -1);
    RestoreObjectTimeFactors(object, 48000, 2.0);
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, 0x400, vip), 44100.0 / 48000.0, 1e-6);
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, 0x200, vip), 2.0, 1e-6);
    object->ple_PI = nullptr;
}

TEST(TempoSettings, TemporaryFilesAreMadeInTheTemporaryFolder)
{
    char name[256];
    ASSERT_TRUE(MakeTempFileName(name, sizeof name));
    EXPECT_NE(std::strstr(name, "/PAK"), nullptr);
    EXPECT_EQ(std::string(name).substr(std::strlen(name) - 4), ".tmp");
    EXPECT_EQ(access(name, F_OK), 0);
    std::remove(name);
    char tiny[8];
    EXPECT_FALSE(MakeTempFileName(tiny, sizeof tiny));
}

} // namespace
