#include "platform/win32/UserLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>

// The locale the environment names, not the one the program runs in (it
// never leaves "C"): the texts follow LC_ALL as it changes.
TEST(UserLocale, DatesAndTimesTakeTheFormsOfTheLocaleTheEnvironmentNames)
{
    const char* old = std::getenv("LC_ALL");
    const std::string kept = old ? old : "";
    tm moment{};
    moment.tm_year = 126, moment.tm_mon = 11, moment.tm_mday = 21;
    moment.tm_hour = 15, moment.tm_min = 4, moment.tm_sec = 59;
    const struct {
        const char* locale;
        const char* date;
        const char* time;
    } cases[] = {
        {"it_IT.UTF-8", "21/12/2026", "15:04:59"},
        {"C", "12/21/26", "15:04:59"},
        {"no_SUCH.UTF-8", "12/21/26", "15:04:59"},
    };
    for (const auto& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(FormatUserDate(moment), c.date) << c.locale;
        EXPECT_EQ(FormatUserTime(moment), c.time) << c.locale;
    }
    if (old)
        setenv("LC_ALL", kept.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

// The locale id of LC_ALL, else LANG: language and region where both are
// known, else the language's main region, else the system's default.
TEST(UserLocale, TheLocaleIdFollowsLcAllElseLang)
{
    const char* oldAll = std::getenv("LC_ALL");
    const char* oldLang = std::getenv("LANG");
    const std::string keptAll = oldAll ? oldAll : "", keptLang = oldLang ? oldLang : "";
    const struct {
        const char* all;
        const char* lang;
        uint32_t id;
    } cases[] = {
        {"it_IT.UTF-8", "de_DE.UTF-8", 0x0410},
        {"it_CH.UTF-8", "", 0x0810},
        {"de_CH", "", 0x0807},
        {"", "de_AT.UTF-8", 0x0C07},
        {"fr", "", 0x040C},
        {"en_US.UTF-8", "", 0x0409},
        {"C", "it_IT", 0x0409},
        {"", "", 0x0409},
        {"itx_IT", "", 0x0409},
    };
    for (const auto& c : cases) {
        setenv("LC_ALL", c.all, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(UserLocaleId(), c.id) << c.all << " " << c.lang;
    }
    for (const auto& [name, kept, old] : {std::tuple{"LC_ALL", keptAll, oldAll}, std::tuple{"LANG", keptLang, oldLang}})
        old ? setenv(name, kept.c_str(), 1) : unsetenv(name);
}
