// Time and date texts in the user's locale, against python's strftime in
// the same locale and time zone; the daylight-saving alignment.
#include "shell/LocalTimeTexts.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        setenv(name, value, 1);
        tzset();
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
        tzset();
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// 5 March 2027 14:07:09, 24 December 2007 09:05:00 and 1 July 2026 23:59:58 in Rome.
const std::vector<time_t> kMoments = {1804252029, 1198483500, 1782943198};

std::vector<std::pair<std::string, std::string>> PythonTexts()
{
    std::vector<std::string> args;
    for (time_t t : kMoments)
        args.push_back(std::to_string(t));
    const CommandResult run = RunPythonScript("shell/local_time.py", args);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::pair<std::string, std::string>> texts;
    size_t start = 0;
    while (start < run.output.size()) {
        const size_t end = run.output.find('\n', start);
        const std::string line = run.output.substr(start, end - start);
        texts.emplace_back(line.substr(0, line.find('|')), line.substr(line.find('|') + 1));
        start = end + 1;
    }
    return texts;
}

} // namespace

TEST(LocalTimeTexts, TextsMatchPythonAndTheHourWordFollowsTheMarkers)
{
    ScopedEnv zone("TZ", "Europe/Rome");
    // Italian has no morning and afternoon markers: " Ore" follows the
    // time unless the flags leave the marker out; C has AM and PM.
    for (const char* locale : {"it_IT.UTF-8", "C"}) {
        ScopedEnv language("LC_ALL", locale);
        const std::string word = std::string(locale) == "C" ? "" : " Ore";
        const auto python = PythonTexts();
        ASSERT_EQ(python.size(), kMoments.size());
        for (size_t i = 0; i < kMoments.size(); ++i) {
            EXPECT_EQ(FormatLocalTime(kMoments[i], 0), python[i].first + word) << locale;
            EXPECT_EQ(FormatLocalTime(kMoments[i], TIME_NOTIMEMARKER), python[i].first) << locale;
            EXPECT_EQ(FormatShortDate(kMoments[i]), python[i].second) << locale;
        }
        if (!word.empty()) {
            EXPECT_EQ(python[0].first, "14:07:09") << "the locale the test meant";
            EXPECT_EQ(python[0].second, "05/03/2027");
            EXPECT_EQ(FormatLocalTime(kMoments[0], TIME_NOSECONDS), "14:07 Ore");
            EXPECT_EQ(FormatLocalTime(kMoments[0], TIME_NOMINUTESORSECONDS | TIME_NOTIMEMARKER), "14");
        }
    }
}

TEST(LocalTimeTexts, DaylightSavingAlignment)
{
    ScopedEnv zone("TZ", "Europe/Rome");
    const time_t summer = 1782943198, winter = 1804252029, winter2 = 1198483500;
    const struct {
        time_t reference, adjusted, expected;
    } rows[] = {{summer, winter, winter + 3600}, {winter, summer, summer - 3600}, {winter, winter2, winter2}};
    for (const auto& row : rows) {
        time_t t = row.adjusted;
        AlignDaylightSaving(row.reference, &t);
        EXPECT_EQ(t, row.expected);
    }
    AlignDaylightSaving(summer, nullptr);
}
