#include "EditingFixture.h"

#include "editing/ProjectNaming.h"

#include "model/ModelServices.h"

#include <ctime>
#include <filesystem>
#include <fstream>

namespace editing {
namespace {

using ProjectNamingTest = EditingTest;

TEST_F(ProjectNamingTest, NumberedNamesParsedAndComposed)
{
    EXPECT_EQ(ParseNameNumberSuffix("Trip - 07"), 7);
    EXPECT_EQ(ParseNameNumberSuffix("Trip-07"), -1);
    EXPECT_EQ(ParseNameNumberSuffix("A - 7x"), -1);
    EXPECT_EQ(ParseNameNumberSuffix(" - 07"), -1); // nothing before the number
    const struct {
        const char* name;
        long number;
        bool separator;
        const char* result;
    } cases[] = {
        {"Trip - 03", 2, false, "Trip - 03"}, {"Trip - 03", 5, false, "Trip - 05"},     {"Trip", 5, false, "Trip - 05"},
        {"Trip", 100, false, "Trip"},         {"Trip - 03", 4, true, "Trip - 03 - 04"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeNumberedName(c.name, c.number, c.separator), c.result) << c.name << " " << c.number;
}

TEST_F(ProjectNamingTest, NamesAreNumberedPastTheFilesOfTheFolderUpToNinetyNine)
{
    const std::string folder = work + "/movies/";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "Clip.MVM") << "x";
    std::ofstream(folder + "Clip - 02.MVM") << "x";
    std::string where = folder;
    EXPECT_EQ(MakeUniqueMovieName("Clip", false, false, where), "Clip - 03");
    EXPECT_EQ(where, folder);
    for (int n = 3; n <= 99; ++n)
        std::ofstream(folder + ComposeNumberedName("Clip", n, false) + ".MVM") << "x";
    EXPECT_EQ(MakeUniqueMovieName("Clip", false, false, where), "Clip - 99"); // the last candidate
    // A movie kept in a folder of its own name moves on with its folder.
    std::filesystem::create_directories(work + "/Trip");
    std::ofstream(work + "/Trip/Trip.MVM") << "x";
    std::string own = work + "/Trip/";
    EXPECT_EQ(MakeUniqueMovieName("Trip", false, false, own), "Trip - 02");
    EXPECT_EQ(own, work + "/Trip - 02/");
}

TEST_F(ProjectNamingTest, LoadedMoviesTakeTheirNamesOutOfTheRunning)
{
    ArrangementBuilder first(1), second(1);
    std::snprintf(first.vip->pi_FileName, MODEL_NAME_LEN, "Film.MVM");
    std::snprintf(second.vip->pi_FileName, MODEL_NAME_LEN, "Film - 03.MVM");
    std::string folder;
    EXPECT_EQ(MakeUniqueMovieName("Film", true, true, folder), "Film - 04");
    EXPECT_EQ(MakeUniqueMovieName("Reise", true, true, folder), "Reise");
}

TEST_F(ProjectNamingTest, DefaultDiscNameAndTrackModes)
{
    std::string folder = work + "/";
    char today[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(today, sizeof today, "%Y-%m-%d", &local);
    EXPECT_EQ(MakeDefaultDiscProjectName("", folder), std::string("Disco ") + today);
    EXPECT_EQ(MakeDefaultDiscProjectName("Vacanze", folder), "Disco Vacanze");
    static int32_t trackNumber = 5;
    GetSettingsServices().GetProgramSetting = [](const char* section, const char* key, int32_t fallback) {
        return std::string(section) == "Project" && std::string(key) == "TrackNumber" ? trackNumber : fallback;
    };
    EXPECT_EQ(GetDefaultTrackMode(), 13);
    trackNumber = 1;
    EXPECT_EQ(GetDefaultTrackMode(), 3);
    GetSettingsServices().GetProgramSetting = nullptr;
    EXPECT_EQ(GetDefaultTrackCount(12), 32);
    EXPECT_EQ(GetDefaultTrackCount(13), 0);
    GetSettingsServices().GetTrackLayoutType = [] { return int32_t(4); };
    EXPECT_EQ(GetDefaultTrackCount(0), 8);
    GetSettingsServices().GetTrackLayoutType = nullptr;
}

} // namespace
} // namespace editing
