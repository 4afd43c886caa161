// The preset combo of the cleaning pages filled from an effect's presets.
#include "restoration/cleaning/DspComboBox.h"

#include "tests/gui/fixture/ControlFixture.h"

#include "audiofx/AudioEffect.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// An effect of a type with parameters 0 and 1 over 0..100 and the presets
// "Off" {0, 0}, "Light" {10, 20} and "Strong" {60, 90}.
struct TestEffect {
    explicit TestEffect(int32_t type) : effect(0, 0, &playSpec)
    {
        effect.SetEffectType(type);
        effect.AddParameter(0, "a", 0, 100, 0);
        effect.AddParameter(1, "b", 0, 100, 0);
        effect.AddPreset(0, "Off", {0, 0});
        effect.AddPreset(0, "Light", {10, 20});
        effect.AddPreset(0, "Strong", {60, 90});
    }
    void Set(float a, float b)
    {
        effect.SetParameterValue(0, a);
        effect.SetParameterValue(1, b);
    }
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(44100);
    CAudioEffect effect;
};

struct ComboFixture : ::testing::Test {
    ComboFixture() { combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 200, 150), &parent, 1206); }
    ~ComboFixture() override { combo.DestroyWindow(); }
    std::vector<std::string> Items()
    {
        std::vector<std::string> items;
        for (int i = 0; i < combo.CComboBox::GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            items.emplace_back(text);
        }
        return items;
    }
    std::string Text()
    {
        CString text;
        combo.GetWindowText(text);
        return std::string(text);
    }
    RecordingParent parent{0, 0, 300, 200};
    CDsp_ComboBox combo;
};

using PresetCombo = ComboFixture;

TEST_F(PresetCombo, ListsThePresetsAndSelectsTheMatchingOne)
{
    struct Case {
        int32_t type;
        float a, b;
        std::vector<std::string> items;
        int selected;
        const char* text;
    };
    // An effect type of no page; dehisser, compressor and declipper lists
    // start with their off state (193 shows the presets' own names).
    const Case cases[] = {
        {999, 60, 90, {"Off", "Light", "Strong"}, 2, "Strong"},
        {201, 10, 20, {"Light", "Strong"}, 0, "Light"},
        {193, 60, 90, {"Light", "Strong"}, 1, "Strong"},
        {193, 0, 0, {"Light", "Strong"}, -1, ""},
        {999, 33, 33, {"Off", "Light", "Strong"}, -1, ""},
        // The denoiser always shows a noise type.
        {350, 33, 33, {"Off", "Light", "Strong"}, 0, "Off"},
    };
    for (const Case& c : cases) {
        TestEffect e(c.type);
        e.Set(c.a, c.b);
        EXPECT_EQ(FillDspPresetCombo(&combo, &e.effect), static_cast<int>(c.items.size())) << c.type;
        EXPECT_EQ(Items(), c.items) << c.type;
        EXPECT_EQ(combo.GetCurSel(), c.selected) << c.type;
        // "Nessuno" goes to the caption of the skin's menu-style combo only.
        if (c.selected >= 0) {
            EXPECT_EQ(Text(), c.text) << c.type;
        }
        EXPECT_EQ(combo.GetSelectedEntry(), c.selected) << c.type;
    }
}

TEST_F(PresetCombo, EntriesMapToItemsAndAnEmptyFillClearsTheList)
{
    TestEffect e(201);
    ASSERT_EQ(FillDspPresetCombo(&combo, &e.effect), 2);
    EXPECT_EQ(combo.GetItemOfEntry(1), 1);
    EXPECT_EQ(combo.GetItemOfEntry(2), -1);
    EXPECT_EQ(combo.GetItemOfEntry(-1), -1);
    combo.m_Entries[0].bNoItem = true;
    EXPECT_EQ(combo.GetItemOfEntry(0), -1);
    EXPECT_EQ(combo.GetEntryOfItem(0), -1) << "entries without item are skipped";
    EXPECT_EQ(combo.GetEntryOfItem(1), 1);
    // The drop-down widens to the widest name.
    const auto dropped = [&] { return combo.SendMessage(CB_GETDROPPEDWIDTH); };
    const LRESULT narrow = dropped();
    e.effect.AddPreset(0, "A noise level named at great length for the test", {5, 5});
    ASSERT_EQ(FillDspPresetCombo(&combo, &e.effect), 3);
    EXPECT_GT(dropped(), narrow);
    EXPECT_EQ(FillDspPresetCombo(&combo, nullptr), 0);
    EXPECT_EQ(combo.CComboBox::GetCount(), 0);
    EXPECT_EQ(combo.m_nItemCount, 0);
}

} // namespace
