// Skin keys of the active design: the twin first, the key itself after it.
#include "listeners/DesignSkinKeys.h"

#include "core/SettingsServices.h"
#include "listeners/TransportServices.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The skin's keys of section "S": a colour is the first number of its entry.
std::map<std::string, int32_t> g_skin;

struct DesignSkinKeys : ::testing::Test {
    void SetUp() override
    {
        GetTransportServices().GetSkinRect = [](const char* section, const char* key, int32_t rect[4]) {
            const auto found = g_skin.find(key);
            if (std::string(section) != "S" || found == g_skin.end())
                return false;
            rect[0] = found->second, rect[1] = rect[2] = rect[3] = 0;
            return true;
        };
        GetTransportServices().ReadSkinColor = [](const char* section, const char* key, COLORREF* out) {
            int32_t rect[4];
            if (!GetTransportServices().GetSkinRect(section, key, rect))
                return 0;
            *out = COLORREF(rect[0]);
            return 1;
        };
    }
    void TearDown() override
    {
        GetTransportServices().GetSkinRect = nullptr;
        GetTransportServices().ReadSkinColor = nullptr;
        GetSettingsServices().GetCurrentSkinIndex = nullptr;
        g_skin.clear();
    }
    static void UseDesign(int design)
    {
        static int current;
        current = design;
        GetSettingsServices().GetCurrentSkinIndex = [] { return int32_t(current); };
    }
};

TEST_F(DesignSkinKeys, TheActiveDesignsTwinComesFirstAndTheKeyAfterIt)
{
    g_skin = {{"BOTH", 1}, {"BOTH_SKIN01", 2}, {"LIGHT_ONLY", 3}, {"DARK_ONLY_SKIN01", 4}, {"BOTH_SKIN12", 5}};
    struct Case {
        int design;
        const char* key;
        int32_t expected; // 0: not found
    };
    for (const Case& c :
         {Case{0, "BOTH", 1}, Case{1, "BOTH", 2}, Case{12, "BOTH", 5}, Case{2, "BOTH", 1}, Case{1, "LIGHT_ONLY", 3},
          Case{0, "DARK_ONLY", 0}, Case{1, "DARK_ONLY", 4}, Case{1, "NONE", 0}}) {
        UseDesign(c.design);
        COLORREF colour = 77;
        int32_t rect[4] = {77, 77, 77, 77};
        EXPECT_EQ(ReadDesignSkinColor("S", c.key, &colour), c.expected != 0) << c.key << " in " << c.design;
        EXPECT_EQ(GetDesignSkinRect("S", c.key, rect), c.expected != 0) << c.key << " in " << c.design;
        EXPECT_EQ(colour, c.expected ? COLORREF(c.expected) : 77u) << c.key << " in " << c.design;
        EXPECT_EQ(rect[0], c.expected ? c.expected : 77) << c.key << " in " << c.design;
    }
    EXPECT_FALSE(GetDesignSkinRect("OTHER", "BOTH", nullptr)) << "another section";
    EXPECT_EQ(DesignSkinKey("KEY", 1), "KEY_SKIN01");
    EXPECT_EQ(DesignSkinKey("KEY", 0), "KEY");
}

} // namespace
