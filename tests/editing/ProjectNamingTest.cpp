/*
 * Tests how names for movies and disc projects are made and which defaults a new movie gets. A
 * name is split into its base and a number such as " - 07", checked against the files of a folder
 * or the projects loaded at that moment, and put together again with a higher number. Loaded
 * projects are stood in for by ArrangementBuilder objects, which count for as long as they live.
 * Settings, the layout, the draw modes and the current disc project come from replaced service
 * functions, and each test that sets one puts it back to null at its end.
 */
#include "EditingFixture.h"

#include "editing/ProjectNaming.h"

#include "editing/EditingServices.h"
#include "model/ModelServices.h"
#include "projectfiles/MovieProject.h"
#include "listeners/ViewServices.h"
#include "core/SettingsServices.h"
#include "listeners/DiscServices.h"

#include <ctime>
#include <filesystem>
#include <fstream>

namespace editing {
namespace {

using ProjectNamingTest = EditingTest;

TEST_F(ProjectNamingTest, NumberedNamesParsedAndComposed)
{
    // Only " - " followed by digits up to the end counts as a number, and there must be a name
    // before it; otherwise the result is -1.
    EXPECT_EQ(ParseNameNumberSuffix("Trip - 07"), 7);
    EXPECT_EQ(ParseNameNumberSuffix("Trip-07"), -1);
    EXPECT_EQ(ParseNameNumberSuffix("A - 7x"), -1);
    EXPECT_EQ(ParseNameNumberSuffix(" - 07"), -1); // nothing before the number
    // An existing number is only raised: 2 leaves "Trip - 03" as it is, 5 turns it into "Trip -
    // 05". A number of three digits such as 100 is not added at all. With separator set, the new
    // number goes behind the old one instead of replacing it.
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
    // The temporary stream closes the file at the end of the statement, so it exists before the
    // name is made.
    std::ofstream(folder + "Clip.MVM") << "x";
    std::ofstream(folder + "Clip - 02.MVM") << "x";
    std::string where = folder;
    EXPECT_EQ(MakeUniqueMovieName("Clip", false, false, where), "Clip - 03");
    // The folder is passed by reference and may be changed; here it has to stay, as it is not
    // named after the movie.
    EXPECT_EQ(where, folder);
    // Fills the numbers 03 to 99. The name returned next then belongs to an existing file, so a
    // caller cannot take every result as free.
    for (int n = 3; n <= 99; ++n)
        std::ofstream(folder + ComposeNumberedName("Clip", n, false) + ".MVM") << "x";
    EXPECT_EQ(MakeUniqueMovieName("Clip", false, false, where), "Clip - 99"); // the last candidate
    // A movie kept in a folder of its own name moves on with its folder.
    std::filesystem::create_directories(work + "/Trip");
    std::ofstream(work + "/Trip/Trip.MVM") << "x";
    std::string own = work + "/Trip/";
    EXPECT_EQ(MakeUniqueMovieName("Trip", false, false, own), "Trip - 02");
    // The new folder is only worked out here, from "Trip/" to "Trip - 02/", so that movie and
    // folder keep the same name.
    EXPECT_EQ(own, work + "/Trip - 02/");
}

TEST_F(ProjectNamingTest, LoadedMoviesTakeTheirNamesOutOfTheRunning)
{
    ArrangementBuilder first(1), second(1);
    std::snprintf(first.vip->pi_FileName, MODEL_NAME_LEN, "Film.MVM");
    std::snprintf(second.vip->pi_FileName, MODEL_NAME_LEN, "Film - 03.MVM");
    std::string folder;
    // The number follows the highest one loaded: 02 is free, but with 03 in use the result is 04.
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
    // Static, so that the lambda can read it without a capture; changing it later changes what the
    // setting returns.
    static int32_t trackNumber = 5;
    GetSettingsServices().GetProgramSetting = [](const char* section, const char* key, int32_t fallback) {
        return std::string(section) == "Project" && std::string(key) == "TrackNumber" ? trackNumber : fallback;
    };
    // With the track setting at 5 the mode is 13, with 1 it is 3.
    EXPECT_EQ(GetDefaultTrackMode(), 13);
    trackNumber = 1;
    EXPECT_EQ(GetDefaultTrackMode(), 3);
    GetSettingsServices().GetProgramSetting = nullptr;
    EXPECT_EQ(GetDefaultTrackCount(12), 32);
    EXPECT_EQ(GetDefaultTrackCount(13), 0);
    GetSettingsServices().GetTrackLayoutType = [] { return int32_t(4); };
    // For mode 0 the count comes from the layout type, where 4 stands for 8 tracks.
    EXPECT_EQ(GetDefaultTrackCount(0), 8);
    GetSettingsServices().GetTrackLayoutType = nullptr;
}

TEST_F(ProjectNamingTest, NewMoviesAreNamedAfterTheDiscProject)
{
    // Without a disc project the default name is used.
    EXPECT_EQ(MakeNewVipName(nullptr), SampleBase->sb_DefaultProjektName);
    static ArrangementBuilder* disc = nullptr;
    ArrangementBuilder discProject(0, false), shown(1), other(1);
    disc = &discProject;
    discProject.vip->pi_Kind = PROJEKT_KIND_DISC;
    std::snprintf(discProject.vip->pi_FileName, MODEL_NAME_LEN, "Holiday.MFI");
    std::snprintf(discProject.vip->pi_DirName, MODEL_NAME_LEN, "%s", work.c_str());
    GetDiscServices().GetCurrentDiscProject = [] { return disc->vip; };
    std::snprintf(shown.vip->pi_FileName, MODEL_NAME_LEN, "Beach.MVM");
    std::snprintf(other.vip->pi_FileName, MODEL_NAME_LEN, "Holiday - 04.MVM");
    // "Holiday - 04" does not block the plain name, so no number is needed yet.
    EXPECT_EQ(MakeNewVipName(nullptr), "Holiday");
    std::snprintf(shown.vip->pi_FileName, MODEL_NAME_LEN, "holiday.MVM");
    // Upper and lower case count as equal, so "holiday.MVM" takes the plain name, and the number
    // goes on from the loaded 04 to 05.
    EXPECT_EQ(MakeNewVipName(nullptr), "Holiday - 05");
    // The movie passed in does not compete with itself, so the plain name is free again.
    EXPECT_EQ(MakeNewVipName(shown.vip), "Holiday");

    // A movie made for the disc takes the disc's folder and both names.
    std::string name, folder;
    // Without the bit 0x40000 in pi_Flags2 the movie does not count as made for the disc, and the
    // function returns false.
    EXPECT_FALSE(MakeDiscMovieFileName(other.vip, &name, &folder));
    other.vip->pi_Flags2 |= 0x40000;
    std::snprintf(other.vip->pi_FileName, MODEL_NAME_LEN, "Sea.MVM");
    std::ofstream(work + "/Holiday Sea.MVM") << "x";
    ASSERT_TRUE(MakeDiscMovieFileName(other.vip, &name, &folder));
    EXPECT_EQ(name, "Holiday Sea - 02.MVM");
    // The disc's folder was set without a slash at its end; the result has one.
    EXPECT_EQ(folder, work + "/");
    // The save requester proposes that name for it; another movie keeps its own.
    EXPECT_EQ(ProposeMovieFileName(other.vip), "Holiday Sea - 02.MVM");
    EXPECT_EQ(ProposeMovieFileName(shown.vip), shown.vip->pi_FileName);

    // The disc project follows its only shown movie unless the user named it.
    other.vip->pi_View = nullptr;
    // Only one movie may be shown for this, so the other one has just lost its view. The disc
    // project takes the movie's name but keeps its own extension.
    SyncDiscProjectNameWithMovie(discProject.vip, shown.vip);
    EXPECT_STREQ(discProject.vip->pi_FileName, "holiday.MFI");
    discProject.vip->pi_UserNamed = 1;
    std::snprintf(shown.vip->pi_FileName, MODEL_NAME_LEN, "Other.MVM");
    SyncDiscProjectNameWithMovie(discProject.vip, shown.vip);
    EXPECT_STREQ(discProject.vip->pi_FileName, "holiday.MFI");
    // The function reads through disc, which points to a local object, so it must be removed
    // before the test ends.
    GetDiscServices().GetCurrentDiscProject = nullptr;
}

TEST_F(ProjectNamingTest, AFreeMovieNameSkipsTheLoadedMoviesOfTheFolder)
{
    ArrangementBuilder first(1), second(1);
    for (auto [p, name] : {std::pair{first.vip, "Film.MVM"}, std::pair{second.vip, "Film - 02.MVM"}}) {
        std::snprintf(p->pi_FileName, MODEL_NAME_LEN, "%s", name);
        std::snprintf(p->pi_DirName, MODEL_NAME_LEN, "%s/", work.c_str());
    }
    EXPECT_EQ(MakeFreeMovieName(work + "/", "Film.MVM", nullptr), "Film - 03.MVM");
    // Passing the first movie leaves its own name out of the comparison, so it may keep it.
    EXPECT_EQ(MakeFreeMovieName(work + "/", "Film.MVM", first.vip), "Film.MVM");
    second.vip->pi_Flags2 |= 0x20000; // being replaced
    // A movie with this bit no longer holds its name: 02 is free again, while the first movie
    // still blocks the plain one.
    EXPECT_EQ(MakeFreeMovieName(work + "/", "Film.MVM", nullptr), "Film - 02.MVM");
    EXPECT_EQ(MakeFreeMovieName(work + "/other/", "Film.MVM", nullptr), "Film.MVM");
}

TEST_F(ProjectNamingTest, NewMovieLayoutTrackArmingDrawModeAndVideoFormat)
{
    // Modes 3 and 13 arm all three tracks, mode 4 only the first.
    const struct {
        int32_t mode;
        uint32_t first, others;
    } cases[] = {{3, SI_TRACK_ARMED, SI_TRACK_ARMED}, {13, SI_TRACK_ARMED, SI_TRACK_ARMED}, {4, SI_TRACK_ARMED, 0}};
    for (const auto& c : cases) {
        ArrangementBuilder movie(3);
        SetTrackFlagsForLayout(movie.vip, c.mode);
        std::vector<uint32_t> armed;
        for (SampleInfo* t : TracksOf(movie.vip))
            armed.push_back(t->si_Flags & SI_TRACK_ARMED);
        EXPECT_EQ(armed, (std::vector<uint32_t>{c.first, c.others, c.others})) << c.mode;
    }

    static uint32_t modes[4];
    GetViewServices().GetDrawModeFlags = [](int32_t mode) -> uint64_t { return modes[mode]; };
    // The bit 0x100 rules a mode out, and the search starts at 1: in the second case mode 0 lacks
    // the bit too, yet 1 is expected. If every mode is ruled out, the result is 0.
    const struct {
        uint32_t flags[4];
        int32_t first;
    } drawCases[] = {{{0, 0x10100, 0x10000, 0}, 2}, {{0, 0, 0x100, 0x100}, 1}, {{0x100, 0x100, 0x100, 0x100}, 0}};
    for (const auto& c : drawCases) {
        std::copy(std::begin(c.flags), std::end(c.flags), modes);
        EXPECT_EQ(GetFirstSelectableDrawMode(), c.first);
    }
    GetViewServices().GetDrawModeFlags = nullptr;

    ArrangementBuilder source(1), target(1);
    source.vip->pi_Res[0] = 1920;
    source.vip->pi_Res[1] = 1080;
    source.vip->pi_AspectRatio = 16.0 / 9.0;
    source.vip->pi_FrameRate = 25.0;
    source.vip->pi_Flags = 0x1C000001;
    target.vip->pi_Flags = 0x2;
    source.vip->pi_ProjectViewWords[0] = 0x9;
    target.vip->pi_ProjectViewWords[0] = 0x2;
    CopyVideoSettings(target.vip, source.vip);
    // From the source's 0x9 only 0x8 is taken over, and the target's 0x2 stays: 0x8 | 0x2 = 0xA.
    EXPECT_EQ(target.vip->pi_ProjectViewWords[0], 0xA); // only the display word's video bit
    EXPECT_EQ(target.vip->pi_Res[0], 1920);
    EXPECT_EQ(target.vip->pi_Res[1], 1080);
    EXPECT_EQ(target.vip->pi_AspectRatio, 16.0 / 9.0);
    EXPECT_EQ(target.vip->pi_FrameRate, 25.0);
    // The flags are merged in the same way: 0x1C000000 comes from the source, its 0x1 does not,
    // and the target keeps its 0x2.
    EXPECT_EQ(target.vip->pi_Flags, 0x1C000002u);
}

} // namespace
} // namespace editing
