#include "platform/win32/UserLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
