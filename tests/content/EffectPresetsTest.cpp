// The presets the equalizer, the reverb, the compressor and the stereo
// enhancer ship with, walked as their preset lists show them: each has its
// own Italian name from the string table, applies cleanly and is recognised
// again in the settings it made.
#include "audiofx/AudioEffect.h"
#include "audiofx/EffectFactory.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(EffectPresets, EachHasItsOwnNameAndIsRecognisedOnceApplied)
{
    struct Case {
        int32_t type;
        const char* first; // the shown name of the switched-off first preset
    };
    // 101: the graphic equalizer of the cleaning dialog; 24: the reverb
    // made from its first preset; 81: the compressor; 171: the stereo
    // enhancer.
    const Case cases[] = {{101, "Nessuno"}, {24, "Nessuno"}, {81, "Nessuno"}, {171, "Nessuno"}};
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CAudioEffect* effect = CreateAudioEffect(c.type, &playSpec, 0, nullptr);
        ASSERT_NE(effect, nullptr);
        const int count = effect->GetPresetCount(0);
        EXPECT_GE(count, 3); // the switched-off one and at least two named
        EXPECT_LE(count, 7);
        EXPECT_EQ(effect->GetPresetDisplayNameByIndex(0, 0), c.first);
        std::set<std::string> shown;
        for (int i = 0; i < count; ++i) {
            const std::string name = effect->GetPresetDisplayNameByIndex(i, 0);
            EXPECT_NE(name, effect->Presets().Name(i, 0)) << "a text of the string table, not the preset's own name";
            EXPECT_TRUE(shown.insert(name).second) << name;
            ASSERT_EQ(effect->ApplyPreset(i, nullptr, 0), 0) << name;
            EXPECT_EQ(effect->GetMatchingPresetIndex(0), i) << name;
        }
        effect->Release();
    }
}
