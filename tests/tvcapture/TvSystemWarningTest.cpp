/*
 * Checks the message box that compares the TV norm of the user's country with the one the program
 * is set to. Each case sets the country through LC_ALL and the program's norm through an argument
 * or the settings flags, then looks at what the scripted requester saw. Equal norms must show no
 * box at all.
 */
#include "tvcapture/CountryLookup.h"

#include "core/SettingsServices.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/RequesterFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace tev::test;

namespace {

// The settings functions below capture nothing, so the value they read and write lives here and
// each case sets it anew.
uint32_t warningTestFlags = 0;

class TvSystemWarning : public RequesterWithMainWindow {
protected:
    void SetUp() override
    {
        RequesterWithMainWindow::SetUp();
        GetSettingsServices().GetWord = [](SettingWord) { return warningTestFlags; };
        GetSettingsServices().SetWord = [](SettingWord, uint32_t value) { warningTestFlags = value; };
        // An empty m_previous stands for a variable that was not set, and TearDown then removes it
        // again.
        if (const char* all = std::getenv("LC_ALL"))
            m_previous = all;
    }
    void TearDown() override
    {
        if (m_previous.empty())
            unsetenv("LC_ALL");
        else
            setenv("LC_ALL", m_previous.c_str(), 1);
        RequesterWithMainWindow::TearDown();
    }
    KeptServiceTables kept;

private:
    std::string m_previous;
};

TEST_F(TvSystemWarning, NamesTheCountrysNormAgainstTheProgramsOnlyWhenTheyDiffer)
{
    struct Case {
        const char* locale;
        std::optional<uint8_t> program; // none: the program's own answer
        uint32_t flags;
        const char* shown; // empty: no box
        const char* programNorm = "";
    };
    // A program value of 1 is NTSC and 0 is PAL/SECAM. Without a value the flags decide: with none
    // set the program counts as NTSC, which agrees with Japan, so no box appears.
    const Case cases[] = {
        {"it_IT.UTF-8", uint8_t(1), 0, "(Italia) usa lo standard TV PAL,", "impostato su NTSC."},
        {"en_US.UTF-8", uint8_t(0), 0, "(United States) usa lo standard TV NTSC,", "impostato su PAL/SECAM."},
        {"en_US.UTF-8", std::nullopt, PROGRAM_FLAG_PAL, "(United States) usa lo standard TV NTSC,",
         "impostato su PAL/SECAM."},
        {"it_IT.UTF-8", uint8_t(0), 0, ""},
        {"ja_JP.UTF-8", std::nullopt, 0, ""},
    };
    for (const Case& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        warningTestFlags = c.flags;
        // The script's records would otherwise add up over the cases, and the counts of one below
        // would fail.
        script.seen.clear();
        script.actions.clear();
        // Enter answers the one button.
        script.Queue({Do(Kind::Ok), Press(1)});
        ShowTvSystemWarning(c.program ? &*c.program : nullptr);
        if (!*c.shown) {
            EXPECT_TRUE(script.seen.empty()) << c.locale;
            continue;
        }
        ASSERT_EQ(script.seen.size(), 1u) << c.locale;
        const std::string& message = script.seen[0].message;
        EXPECT_NE(message.find(c.shown), std::string::npos) << message;
        EXPECT_NE(message.find(c.programNorm), std::string::npos) << message;
        EXPECT_EQ(script.seen[0].captions[0], "OK");
        EXPECT_EQ(script.actions.size(), 1u) << "Enter closed the box";
        EXPECT_FALSE(script.seen[0].shown[1]) << "one button";
    }
}

} // namespace
