/*
 * Checks how %NAME% references are replaced by the values of environment variables that the test
 * itself sets or clears, then what a short buffer and a null source give.
 */
#include "platform/win32/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(ExpandEnvironmentStrings, ReplacesSetNamesAndKeepsTheRest)
{
    ::setenv("TEV_ENV_FOLDER", "/srv/media", 1);
    ::unsetenv("TEV_ENV_UNSET");
    const struct {
        const char* source;
        const char* expanded;
    } cases[] = {
        {"%TEV_ENV_FOLDER%/db", "/srv/media/db"},
        {"a%TEV_ENV_FOLDER%%TEV_ENV_FOLDER%", "a/srv/media/srv/media"},
        {"%TEV_ENV_UNSET%/db", "%TEV_ENV_UNSET%/db"},
        {"100% %TEV_ENV_FOLDER%", "100% /srv/media"},
        {"%%TEV_ENV_FOLDER%", "%/srv/media"},
        {"50%", "50%"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char out[64] = "stale";
        // The count includes the terminator: "/srv/media/db" has 13 characters, so 14 comes back.
        EXPECT_EQ(ExpandEnvironmentStrings(c.source, out, sizeof out), std::string(c.expanded).size() + 1) << c.source;
        EXPECT_STREQ(out, c.expanded) << c.source;
    }
    char small[8] = "stale";
    // "/srv/media" needs 11 characters and only 8 fit: the needed size is returned and the old
    // text is cleared.
    EXPECT_EQ(ExpandEnvironmentStrings("%TEV_ENV_FOLDER%", small, sizeof small), 11u);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(ExpandEnvironmentStrings(nullptr, small, sizeof small), 0u);
}
