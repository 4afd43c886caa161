// The user's country from the territory of a locale name.
#include "shell/VideoTerritory.h"

#include <gtest/gtest.h>

// The territory has to match as a whole and in either letter case: pt_br passes, en_USA does not
// pass as en_US. Names without a territory, an empty name and null all answer false.
TEST(VideoTerritoryTest, TheTerritoryOfTheLocaleNameDecides)
{
    struct Row {
        const char* locale;
        bool ntsc;
    };
    const Row rows[] = {
        {"en_US.UTF-8", true},
        {"ja_JP", true},
        {"es_MX.utf8@euro", true},
        {"pt_br", true},
        {"it_IT.UTF-8", false},
        {"en_GB", false},
        {"de_DE@euro", false},
        {"C.UTF-8", false},
        {"POSIX", false},
        {"en_USA.UTF-8", false},
        {"", false},
        {nullptr, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsNtscLocale(r.locale), r.ntsc) << (r.locale ? r.locale : "(none)");
}
