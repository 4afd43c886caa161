// Presets of an effect: their records and groups, the comparison with the
// current settings within the tolerance, applying one, and their names
// translated by effect type and position.
#include "audiofx/AudioEffect.h"
#include "audiofx/EffectFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Presets, RecordsStripTheirMarkersAndCutLongNames)
{
    const float v[] = {1.0f};
    const int32_t id[] = {0};
    for (const char* name : {"__--Warm", "--__Warm"}) {
        const AudioEffectPreset p = CreatePreset(name, v, id, 1);
        EXPECT_EQ(p.name, "Warm");
        EXPECT_TRUE(p.underscore && p.dash) << name;
    }
    const std::string longName(70, 'x');
    const AudioEffectPreset cut = CreatePreset(longName.c_str(), v, id, 1);
    EXPECT_EQ(cut.name, std::string(61, 'x') + "...");
}

TEST(Presets, GroupsAddInsertWalkAndClear)
{
    CPresetGroups g;
    const float v[] = {1.0f, 2.0f};
    const int32_t ids[] = {0, 1};
    EXPECT_EQ(g.Add(nullptr, v, ids, 2, 0), -11);
    EXPECT_EQ(g.Add("a", v, ids, 0, 0), -12);
    EXPECT_EQ(g.Add("a", v, ids, 2, 2), -2);
    EXPECT_FALSE(g.Exists(0));
    EXPECT_EQ(g.Add("a", v, ids, 2, 0), 0);
    EXPECT_EQ(g.Add("--c", v, ids, 2, 0), 0);
    EXPECT_EQ(g.Insert(0, "b", v, ids, 2, 0), 0);  // after "a"
    EXPECT_EQ(g.Insert(99, "d", v, ids, 2, 0), 0); // beyond: at the end
    bool dash = false, underscore = true;
    EXPECT_EQ(g.First(&dash, 0), "a");
    EXPECT_EQ(g.Next(&underscore, &dash, 0), "b");
    EXPECT_EQ(g.Next(&underscore, &dash, 0), "c");
    EXPECT_TRUE(dash);
    EXPECT_FALSE(underscore);
    EXPECT_EQ(g.Cursor(0), 2);
    EXPECT_EQ(g.Next(nullptr, nullptr, 0), "d");
    EXPECT_EQ(g.Next(nullptr, nullptr, 0), "");
    EXPECT_EQ(g.Name(-1, 0), "");
    g.Clear(-1);
    EXPECT_FALSE(g.Exists(0));
    EXPECT_EQ(g.Count(0), 0);
}

TEST(Presets, MatchingUsesTheTolerance)
{
    struct Case {
        float current, preset;
        bool match;
    };
    for (const Case& c : {Case{0.0f, 1e-7f, true}, Case{0.0f, 1e-5f, false}, Case{100.0f, 100.00001f, true},
                          Case{100.0f, 100.001f, false}}) {
        CPresetGroups g;
        const int32_t id[] = {7};
        g.Add("p", &c.preset, id, 1, 0);
        EXPECT_EQ(g.FindMatching([&](int32_t) { return c.current; }, 0), c.match ? 0 : -1)
            << c.current << " against " << c.preset;
    }
    // Comparing on some ids only, or leaving them out.
    CPresetGroups g;
    const float v[] = {1.0f, 5.0f};
    const int32_t ids[] = {1, 2};
    g.Add("p", v, ids, 2, 0);
    auto current = [](int32_t id) { return id == 1 ? 1.0f : 9.0f; };
    const int32_t first[] = {1}, second[] = {2};
    EXPECT_EQ(g.FindMatching(current, 0), -1);
    EXPECT_EQ(g.FindMatching(current, 0, CPresetGroups::Compare::Only, first, 1), 0);
    EXPECT_EQ(g.FindMatching(current, 0, CPresetGroups::Compare::Excluding, second, 1), 0);
    EXPECT_EQ(g.SetTolerance(2.0), 1e-6);
    EXPECT_EQ(g.SetTolerance(0.5), 0.5);
}

TEST(Presets, ApplyingAPresetAndFindingItAgain)
{
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
    CAudioEffect* reverb = CreateAudioEffect(22, &playSpec, 0, nullptr);
    ASSERT_TRUE(reverb);
    reverb->SetParameterValueById(0, 0.9f); // unsaved changes
    ASSERT_EQ(reverb->ApplyPreset(0, nullptr, 0), 0);
    EXPECT_TRUE(reverb->GetStateFlags() & EFFECT_WAS_RESETED);
    EXPECT_FALSE(reverb->GetStateFlags() & EFFECT_SETTINGS_CHANGED);
    EXPECT_EQ(reverb->GetMatchingPresetIndex(0), 0);
    ASSERT_EQ(reverb->ApplyPreset(2, nullptr, 0), 0);
    EXPECT_EQ(reverb->GetMatchingPresetName(0), "long");
    reverb->SetParameterValueById(1, 0.11f);
    EXPECT_EQ(reverb->GetMatchingPresetIndex(0), -1);
    EXPECT_EQ(reverb->ApplyPreset(40, nullptr, 0), -11);
    reverb->Release();
}

TEST(Presets, NamesAreTranslatedByTypeAndPosition)
{
    std::string name;
    int flag = 5;
    EXPECT_EQ(GetPresetTranslationFromResourceStringID(101, 0, "neutral", name, &flag), 0);
    EXPECT_EQ(name, "Nessuno");
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(GetPresetTranslationFromResourceStringID(101, 7, "bass", name, nullptr), 0);
    EXPECT_EQ(name, "bass"); // no text at that position: the name stays
    EXPECT_EQ(GetPresetTranslationFromResourceStringID(350, 0, "mains_humm_60hz", name, nullptr), 0);
    EXPECT_EQ(name, "mains_humm_60hz"); // a denoiser translates by name, at a negative position only
    EXPECT_EQ(GetPresetTranslationFromResourceStringID(192, 0, "volume", name, nullptr), -1);
    EXPECT_EQ(name, "volume");

    AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
    CAudioEffect* compressor = CreateAudioEffect(81, &playSpec, 0, nullptr);
    EXPECT_EQ(compressor->GetPresetDisplayNameByIndex(0, 0), "Nessuno");
    EXPECT_EQ(compressor->GetPresetDisplayNameByIndex(1, 0), "normal");
    EXPECT_EQ(compressor->GetPresetDisplayNameByIndex(99, 0), "");
    compressor->Release();
    // A type without translations: a preset named after a file shows the file's name.
    CAudioEffect* volume = CreateAudioEffect(192, &playSpec, 0, nullptr);
    volume->AddPreset(0, "/somewhere/fx-preset/Volume/Quiet.fxp", {0.5f, 0.5f});
    EXPECT_EQ(volume->GetPresetDisplayNameByIndex(0, 0), "Quiet");
    volume->Release();
}

} // namespace
