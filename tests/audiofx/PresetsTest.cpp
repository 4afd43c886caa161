// Presets of an effect: their records and groups, the comparison with the
// current settings within the tolerance, applying one, and their names
// translated by effect type and position.
#include "audiofx/AudioEffect.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/EffectIniPresets.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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
    EXPECT_EQ(compressor->GetPresetDisplayNameByIndex(1, 0), "Normale");
    EXPECT_EQ(compressor->GetPresetDisplayNameByIndex(99, 0), "");
    // The walk gives the same names in order; the match its own.
    bool dash = false, underscore = false;
    std::vector<std::string> walked;
    for (std::string n = compressor->GetFirstPresetDisplayName(&dash, 0); !n.empty();
         n = compressor->GetNextPresetDisplayName(&underscore, &dash, 0))
        walked.push_back(n);
    ASSERT_EQ(walked.size(), static_cast<size_t>(compressor->GetPresetCount(0)));
    for (size_t i = 0; i < walked.size(); ++i)
        EXPECT_EQ(walked[i], compressor->GetPresetDisplayNameByIndex(static_cast<int>(i), 0)) << i;
    ASSERT_EQ(compressor->ApplyPreset(1, nullptr, 0), 0);
    int position = -5;
    EXPECT_EQ(compressor->GetMatchingPresetDisplayName(&position, 0), "Normale");
    EXPECT_EQ(position, 1);
    compressor->Release();
    // A type without translations: a preset named after a file shows the file's name.
    CAudioEffect* volume = CreateAudioEffect(192, &playSpec, 0, nullptr);
    volume->AddPreset(0, "/somewhere/fx-preset/Volume/Quiet.fxp", {0.5f, 0.5f});
    EXPECT_EQ(volume->GetPresetDisplayNameByIndex(0, 0), "Quiet");
    volume->Release();
}

// Settings in a preset ini section: parameters with their tags, a buffer of
// zeros compressed, one that does not compress in hexadecimal lines, and a
// text buffer; read back into an effect of the same type.
TEST(IniPresets, SettingsRoundTripThroughASection)
{
    tev::test::TempDir dir;
    const std::string file = (dir.Path() / "presets.ini").string();
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
    auto make = [&] {
        CAudioEffect* e = CreateAudioEffect(81, &playSpec, 0, nullptr);
        const std::vector<uint8_t> zeros(100, 0), noise(33), text(4, 'x');
        e->AddByteParameterBuffer(1, "zeros", zeros.data(), 100, 0);
        e->AddByteParameterBuffer(2, "noise", noise.data(), 33, 0);
        e->AddByteParameterBuffer(3, "label", text.data(), 4, 0x8);
        return e;
    };
    CAudioEffect* saved = make();
    saved->SetParameterValueById(0, -33.5f);
    saved->SetParameterTag(0, 7);
    uint32_t x = 7;
    std::vector<uint8_t> noise(33);
    for (uint8_t& b : noise) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    saved->SetParameterBufferData(2, noise.data(), 33);
    saved->SetParameterBufferData(3, "Ten chars.", 11);
    ASSERT_TRUE(SavePresetToIni(saved, file.c_str(), "Mine"));

    const std::string text = tev::test::ReadFileText(file);
    EXPECT_NE(text.find("P0000=-33.500000,7,Threshold"), std::string::npos) << text;
    EXPECT_NE(text.find("B0001=100, 2, zeros"), std::string::npos) << text;
    EXPECT_NE(text.find("B0001_2_1="), std::string::npos);
    // 33 random bytes grow a little in zlib (to about 42 bytes): still written
    // compressed, in lines of 32 bytes as 64 digits and the rest.
    EXPECT_NE(text.find("B0002=33, 2, noise"), std::string::npos) << text;
    auto line = [&](const char* key) {
        const size_t at = text.find(key);
        if (at == std::string::npos)
            return std::string("missing");
        const size_t from = at + std::strlen(key);
        return text.substr(from, text.find_first_of("\r\n", from) - from);
    };
    EXPECT_EQ(line("B0002_2_1=").size(), 64u);
    const size_t rest = line("B0002_2_2=").size();
    EXPECT_TRUE(rest > 0 && rest < 64 && rest % 2 == 0) << rest;
    EXPECT_EQ(line("B0002_2_3="), "missing");
    EXPECT_NE(text.find("B0003_1_1=Ten chars."), std::string::npos);

    CAudioEffect* loaded = make();
    ASSERT_TRUE(LoadPresetFromIni(loaded, file.c_str(), "Mine"));
    EXPECT_FLOAT_EQ(loaded->GetParameterValueById(0), -33.5f);
    EXPECT_EQ(loaded->GetParameterTag(0), 7);
    int32_t bytes = 0;
    const auto* zeros = static_cast<const uint8_t*>(loaded->GetParameterBufferData(1, &bytes, 0));
    EXPECT_EQ(bytes, 100);
    EXPECT_EQ(std::vector<uint8_t>(zeros, zeros + 100), std::vector<uint8_t>(100, 0));
    const auto* back = static_cast<const uint8_t*>(loaded->GetParameterBufferData(2, &bytes, 0));
    EXPECT_EQ(std::vector<uint8_t>(back, back + bytes), noise);
    const auto* label = static_cast<const char*>(loaded->GetParameterBufferData(3, &bytes, 0));
    EXPECT_EQ(bytes, 11); // grown from 4 for the text and its zero
    EXPECT_STREQ(label, "Ten chars.");
    saved->Release();
    loaded->Release();
}

TEST(IniPresets, MissingKeysGiveDefaultsAndValuesStayInRange)
{
    tev::test::TempDir dir;
    const std::string file = (dir.Path() / "presets.ini").string();
    tev::test::WriteFileText(file, "[Odd]\nP0001=500.0,3,Ratio\nB0001=8, 9, odd\n[Empty]\nX=1\n");
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
    CAudioEffect* e = CreateAudioEffect(81, &playSpec, 0, nullptr);
    const uint8_t defaults[4] = {1, 2, 3, 4};
    e->AddByteParameterBuffer(1, "odd", defaults, 4, 0);
    e->SetParameterValueById(0, -40.0f);
    e->SetParameterTag(0, 5);
    // An unknown buffer state fails; the ratio is held to its maximum.
    EXPECT_FALSE(LoadPresetFromIni(e, file.c_str(), "Odd"));
    EXPECT_EQ(e->GetParameterValueById(1), 20.0f);
    EXPECT_EQ(e->GetParameterValueById(0), 0.0f); // no key: the default
    EXPECT_EQ(e->GetParameterTag(0), 0);
    uint8_t changed[4] = {9, 9, 9, 9};
    e->SetParameterBufferData(1, changed, 4);
    EXPECT_TRUE(LoadPresetFromIni(e, file.c_str(), "Empty"));
    int32_t bytes = 0;
    const auto* data = static_cast<const uint8_t*>(e->GetParameterBufferData(1, &bytes, 0));
    EXPECT_EQ(std::memcmp(data, defaults, 4), 0); // no header: the default data
    EXPECT_FALSE(LoadParameterBufferFromIni("", "Empty", nullptr));
    e->Release();
}

// An effect that watches the preset hook: what it is asked and whether
// the effect says it is loading a preset meanwhile.
class HookedEffect : public CAudioEffect {
public:
    HookedEffect() : CAudioEffect(0, 0, nullptr)
    {
        SetEffectType(81);
        AddParameter(0, "Level", -60.0f, 0.0f, -6.0f, 0);
    }
    bool PresetHook(int argument) override
    {
        asked.push_back(argument);
        loadingSeen = loadingSeen || (GetStateFlags() & EFFECT_LOADING_PRESET);
        return answer;
    }
    std::vector<int> asked;
    bool loadingSeen = false;
    bool answer = true;
};

TEST(IniPresets, UserPresetsUseTheStemAsSectionAndAskTheHook)
{
    tev::test::TempDir dir;
    const std::string file = (dir.Path() / "user.ini").string();
    HookedEffect saved;
    saved.SetParameterValueById(0, -20.0f);
    saved.answer = false;
    EXPECT_EQ(saved.SaveUserPreset(file.c_str(), 2), 0) << "the hook refuses";
    EXPECT_FALSE(std::filesystem::exists(file));
    saved.answer = true;
    ASSERT_EQ(saved.SaveUserPreset(file.c_str(), 2), 1);
    EXPECT_EQ(saved.asked, (std::vector<int>{1, 1}));
    char stem[64];
    ASSERT_TRUE(saved.GetFileNameStem(stem, sizeof stem, 2));
    EXPECT_NE(tev::test::ReadFileText(file).find("[" + std::string(stem) + "]"), std::string::npos);

    HookedEffect loaded;
    ASSERT_EQ(loaded.LoadUserPreset(file.c_str(), 2), 1);
    EXPECT_FLOAT_EQ(loaded.GetParameterValueById(0), -20.0f);
    EXPECT_EQ(loaded.asked, (std::vector<int>{0}));
    EXPECT_TRUE(loaded.loadingSeen);
    EXPECT_FALSE(loaded.GetStateFlags() & EFFECT_LOADING_PRESET);
    loaded.answer = false;
    EXPECT_EQ(loaded.LoadUserPreset(file.c_str(), 2), 0) << "the hook refuses what was read";
}

} // namespace
