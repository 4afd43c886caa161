/*
 * Checks how the user's country and its analog video standard are found from the locale, and how
 * that answer is kept in the program flags and offered in a combo box. Each test sets LC_ALL
 * first, since the lookup reads the locale when it is called. The settings services are replaced
 * by lambdas that work on two variables of this file, so the tests see what is stored and how
 * often. The combo tests build on the same fixture and add a real window. Names and lists depend
 * on the locales installed on the machine.
 */
#include "tvcapture/CountryLookup.h"

#include "audio/TvCaptureServices.h"
#include "core/SettingsServices.h"
#include "tests/support/GlobalLogCapture.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/TestSupport.h"
#include "tvcapture/TvCaptureServiceLinks.h"

#include "platform/mfc/StandardControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The program flags word as the settings would keep it.
uint32_t countryTestFlags = 0;
// Counts only writes of the flags word, so a test can tell an answer that was stored from one that
// was merely read.
int countryTestWrites = 0;

// Runs with the user's locale set through LC_ALL and the program flags in
// a word of its own.
class CountryLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* all = std::getenv("LC_ALL");
        // The text is copied because a later setenv may invalidate what getenv returned. An empty
        // optional means that the variable was not set, which TearDown restores as such.
        m_previous = all ? std::optional<std::string>(all) : std::nullopt;
        countryTestFlags = 0;
        countryTestWrites = 0;
        // Other words read as 0, and writing them has no effect.
        GetSettingsServices().GetWord = [](SettingWord word) {
            return word == SettingWord::FactorsFlags ? countryTestFlags : 0u;
        };
        GetSettingsServices().SetWord = [](SettingWord word, uint32_t value) {
            if (word == SettingWord::FactorsFlags) {
                countryTestFlags = value;
                ++countryTestWrites;
            }
        };
    }
    void TearDown() override
    {
        if (m_previous)
            setenv("LC_ALL", m_previous->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    static void UseLocale(const char* name) { setenv("LC_ALL", name, 1); }

    // As a member it is constructed before SetUp replaces the settings entries and destroyed after
    // TearDown.
    KeptServiceTables kept;
    uint32_t& flags = countryTestFlags;
    int& writes = countryTestWrites;

private:
    std::optional<std::string> m_previous;
};

TEST_F(CountryLookup, UsersCountryComesFromTheLocalesDiallingCode)
{
    struct Case {
        const char* locale;
        int32_t code;
        uint32_t standard;
        const char* name;
        bool ntsc;
    };
    // Japan's own NTSC variant counts as NTSC too. The "C" locale has no country, which gives code
    // 0, no standard and an empty name.
    const Case cases[] = {
        {"it_IT.UTF-8", 39, AnalogVideo_PAL_B, "Italia", false},
        {"de_DE.UTF-8", 49, AnalogVideo_PAL_B, "Deutschland", false},
        {"en_US.UTF-8", 1, AnalogVideo_NTSC_M, "United States", true},
        {"ja_JP.UTF-8", 81, AnalogVideo_NTSC_M_J, "日本", true},
        {"C", 0, 0, "", false},
    };
    for (const Case& c : cases) {
        UseLocale(c.locale);
        // The outputs start with values no row expects, so an output left unwritten fails the
        // check, also for the locale without a country.
        uint32_t standard = 99;
        int32_t code = -1;
        char name[COUNTRY_NAME_SIZE] = "x";
        EXPECT_EQ(GetCountryVideoStandard(&standard, &code, name), c.ntsc) << c.locale;
        EXPECT_EQ(code, c.code) << c.locale;
        EXPECT_EQ(standard, c.standard) << c.locale;
        EXPECT_STREQ(name, c.name) << c.locale;
        EXPECT_EQ(GetCountryVideoStandard(nullptr, nullptr, nullptr), c.ntsc) << "every output may be null";
    }
}

TEST_F(CountryLookup, TableGivesTheFirstEntryOfACode)
{
    // Several countries share codes such as 1 and 7, and the first entry decides. Zero, an unknown
    // code and a negative one give 0, no standard.
    const std::pair<int32_t, uint32_t> rows[] = {
        {1, AnalogVideo_NTSC_M},
        {7, AnalogVideo_SECAM_D},
        {49, AnalogVideo_PAL_B},
        {33, AnalogVideo_SECAM_L},
        {39, AnalogVideo_PAL_B},
        {44, AnalogVideo_PAL_I},
        {81, AnalogVideo_NTSC_M_J},
        {55, AnalogVideo_PAL_M},
        {995, AnalogVideo_SECAM_D},
        {0, 0},
        {999, 0},
        {-1, 0},
    };
    for (const auto& [code, standard] : rows)
        EXPECT_EQ(GetVideoStandardForPhoneCode(code), standard) << code;
}

TEST_F(CountryLookup, ProgramFlagsForceOrKeepTheAnswer)
{
    struct Case {
        const char* locale;
        uint32_t flags;
        bool ntsc;
        uint32_t after;
        int writes;
    };
    // Bit 0x1000 stands for NTSC and 0x2000 for PAL. If either is set, nothing is looked up or
    // written. Otherwise the locale decides and its bit is added: Italy with 0x8000 gives 0x8000 +
    // 0x2000 = 0xA000 and one write.
    const Case cases[] = {
        {"en_US.UTF-8", 0x2000, false, 0x2000, 0}, // forced PAL, the system is not asked
        {"it_IT.UTF-8", 0x1000, true, 0x1000, 0},  // forced NTSC
        {"en_US.UTF-8", 0x3004, false, 0x3004, 0}, // PAL wins
        {"en_US.UTF-8", 0x4, true, 0x1004, 1},     // stored, other bits kept
        {"it_IT.UTF-8", 0x8000, false, 0xA000, 1},
        {"ja_JP.UTF-8", 0, true, 0x1000, 1},
        {"C", 0, false, 0x2000, 1}, // unknown country: PAL
    };
    for (const Case& c : cases) {
        UseLocale(c.locale);
        flags = c.flags;
        writes = 0;
        EXPECT_EQ(IsNTSCCountry(), c.ntsc) << c.locale << " " << std::hex << c.flags;
        EXPECT_EQ(flags, c.after) << c.locale << " " << std::hex << c.flags;
        EXPECT_EQ(writes, c.writes);
        // The stored answer holds even when the locale changes.
        UseLocale(c.ntsc ? "it_IT.UTF-8" : "en_US.UTF-8");
        // The locale just set would give the opposite answer, so only the stored bit can explain
        // this one.
        EXPECT_EQ(IsNTSCCountry(), c.ntsc);
    }
}

TEST_F(CountryLookup, ServicesAnswerThroughTheLookup)
{
    InstallTvCaptureServices();
    UseLocale("en_US.UTF-8");
    EXPECT_TRUE(GetTvCaptureServices().IsNTSCCountry());
    EXPECT_EQ(flags, 0x1000u);
    EXPECT_EQ(GetTvCaptureServices().GetDirectXVersion(), 0x900);
    RemoveTvCaptureServices();
    // The flags word still says NTSC, so false shows that the lookup is no longer reached.
    EXPECT_FALSE(GetTvCaptureServices().IsNTSCCountry()) << "the empty entry's answer";
}

TEST_F(CountryLookup, NamesOfCodesComeFromInstalledLocales)
{
    // With no country of the user's own, the names can only come from searching the installed
    // locales by code.
    UseLocale("C");
    struct Case {
        uint16_t code;
        bool known;
        const char* name;
    };
    for (const Case c : {Case{49, true, "Deutschland"}, Case{81, true, "日本"}, Case{39, true, "Italia"},
                         Case{1, true, "United States"}, Case{33, false, ""}}) {
        // The function takes the code from a record of 16-bit words, where it comes first.
        const uint16_t record[2] = {c.code, 0};
        char name[COUNTRY_NAME_SIZE] = "";
        EXPECT_EQ(GetCountryNameForCode(record, name), c.known) << c.code;
        if (c.known) {
            EXPECT_STREQ(name, c.name);
        }
    }
}

class CountryCombo : public CountryLookup {
protected:
    void SetUp() override
    {
        CountryLookup::SetUp();
        // A failed assertion here skips the test itself, but TearDown still runs.
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 300, 200), &parent, 3));
    }
    void TearDown() override
    {
        // The combo box is a child of the window, so it goes first.
        combo.DestroyWindow();
        parent.DestroyWindow();
        CountryLookup::TearDown();
    }
    std::string Selected()
    {
        CString text;
        // Without a selection the index is negative and must not be used to fetch a text.
        if (combo.GetCurSel() < 0)
            return "";
        combo.GetLBText(combo.GetCurSel(), text);
        return std::string(text);
    }
    CWnd parent;
    CComboBox combo;
};

TEST_F(CountryCombo, ListsTheInstalledCountriesAndSelectsTheWantedOne)
{
    UseLocale("ja_JP.UTF-8");
    FillCountryCombo(&combo, -1);
    std::vector<std::string> items;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        items.emplace_back(text);
        // Each item carries its code twice, in the text and as item data, and the two must agree:
        // from "Italia [39]" the number after the bracket is 39. stoi stops at the closing
        // bracket.
        EXPECT_EQ(int(combo.GetItemData(i)), std::stoi(items.back().substr(items.back().find('[') + 1)));
    }
    for (const char* wanted : {"Deutschland [49]", "United States [1]", "Italia [39]", "日本 [81]"})
        EXPECT_NE(std::find(items.begin(), items.end(), wanted), items.end()) << wanted;
    EXPECT_EQ(Selected(), "日本 [81]") << "the user's country";
    FillCountryCombo(&combo, 39);
    EXPECT_EQ(Selected(), "Italia [39]");
    EXPECT_EQ(combo.GetCount(), int(items.size())) << "filled anew, not added to";
    // 33 is a real code, but no installed locale gives it, so the choice falls back to the user's
    // country, and without one to 49 as below.
    FillCountryCombo(&combo, 33);
    EXPECT_EQ(Selected(), "日本 [81]") << "a code not listed selects the user's";
    UseLocale("C");
    FillCountryCombo(&combo, -1);
    EXPECT_EQ(Selected(), "Deutschland [49]") << "without a country of the user's, 49";
}

// Locales of countries the list does not name (en_GB) and of a SECAM
// country, made for the test and the only ones it sees.
TEST_F(CountryCombo, TheUsersCountryIsAddedWhenNoListedLocaleIsIt)
{
    if (!tev::test::OnPath("localedef"))
        GTEST_SKIP() << "localedef is not installed";
    tev::test::TempDir locales;
    for (const char* name : {"fr_FR", "en_GB"}) {
        const auto made = tev::test::RunCommand(
            {"localedef", "-i", name, "-f", "UTF-8", locales / (std::string(name) + ".UTF-8")});
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    const char* before = std::getenv("LOCPATH");
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    // From here only the two locales just built can be found, so the list no longer depends on
    // what the machine has installed.
    setenv("LOCPATH", locales.Path().c_str(), 1);
    tev::test::GlobalLogCapture log;

    uint32_t standard = 0;
    UseLocale("fr_FR.UTF-8");
    EXPECT_FALSE(GetCountryVideoStandard(&standard, nullptr, nullptr));
    EXPECT_EQ(standard, uint32_t(AnalogVideo_SECAM_L));
    UseLocale("en_GB.UTF-8");
    EXPECT_FALSE(GetCountryVideoStandard(&standard, nullptr, nullptr));
    EXPECT_EQ(standard, uint32_t(AnalogVideo_PAL_I));
    UseLocale("fr_FR.UTF-8");
    FillCountryCombo(&combo, -1);
    // Both locales are there, yet only France is listed, since the list does not name en_GB. The
    // United Kingdom appears once it is the user's own country, which makes two.
    EXPECT_EQ(combo.GetCount(), 1) << "a listed locale's country is not added twice";
    EXPECT_EQ(Selected(), "France [33]");
    UseLocale("en_GB.UTF-8");
    FillCountryCombo(&combo, -1);
    ASSERT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(Selected(), "United Kingdom [44]");
    // The log keeps the order of its lines: France was met, so only the
    // United Kingdom was added.
    EXPECT_TRUE(log.WaitFor("user lcid not found -> add following United Kingdom [44]"));
    EXPECT_EQ(log.Text().find("add following France"), std::string::npos);

    // Put back as it was, and removed if it was not set, so that later tests find the installed
    // locales again.
    if (kept)
        setenv("LOCPATH", kept->c_str(), 1);
    else
        unsetenv("LOCPATH");
}

} // namespace
