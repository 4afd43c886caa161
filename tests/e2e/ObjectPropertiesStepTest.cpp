// The object's properties and lengths in the real program on a private X
// display, as a person opens them: a clip on the time line, its menu's
// "Proprietà oggetto...", a new name typed and confirmed, which the saved
// movie holds; Alt+L opens the length of the clip's transition.
#include "MediaClips.h"
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

using namespace tev::test;

namespace {

constexpr int kClipX = 300, kClipAboveBottom = 7;
// "Proprietà oggetto..." at the bottom of the clip's menu.
constexpr int kPropertiesEntryX = 400, kPropertiesEntryY = 788;
// The sheet in the middle of the screen: a point of its face over the
// monitor, its name edit and its OK button.
constexpr int kSheetFaceX = 770, kSheetFaceY = 300, kNameX = 700, kNameY = 214, kSheetOkX = 754, kSheetOkY = 632;
// The project's properties: a point of their face over the monitor, the
// track count 4 and OK.
constexpr int kProjectFaceX = 790, kProjectFaceY = 330, kFourTracksX = 524, kFourTracksY = 554;
constexpr int kProjectOkX = 736, kProjectOkY = 680;
// The movie's properties: a point of their face over the monitor, the
// date field, the preview from the movie's frame and OK.
constexpr int kMovieFaceX = 800, kMovieFaceY = 300, kMovieDateX = 534, kMovieDateY = 281;
constexpr int kPositionPreviewX = 443, kPositionPreviewY = 496, kMovieOkX = 724, kMovieOkY = 603;
constexpr int kFileMenuMovieY = kFileMenuProjectPropertiesY + 16;
// The project's properties: its information and movie tabs, and the
// choice of its settings as the defaults of new projects.
// The audio files' scroll bar on the information page and the preview on the
// movie page, where the first page has its light face.
constexpr int kFileListBarX = 830, kFileListBarY = 400, kMoviePreviewX = 748, kMoviePreviewY = 480;
constexpr int kInformationTabX = 556, kMovieTabX = 652, kProjectTabsY = 137, kCustomDefaultsX = 441,
              kCustomDefaultsY = 603;
// The length dialog: a point of its face over the monitor, its "Annulla".
constexpr int kLengthFaceX = 770, kLengthFaceY = 345, kLengthCancelX = 752, kLengthCancelY = 458;

// The dialogs' light face (the monitor behind them is black).
bool IsLightFace(uint32_t c) { return Red(c) > 230 && (c >> 8 & 0xFF) > 230 && (c & 0xFF) > 230; }

// The names of a saved movie's objects, as an independent RIFF walk reads them.
std::string SavedObjectNames(const std::filesystem::path& movie)
{
    const CommandResult walk = RunPythonScript("support/movie_objects.py", {movie.string()});
    EXPECT_EQ(walk.exitCode, 0) << walk.output;
    std::istringstream lines(walk.output);
    std::string names;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string skip, rest;
        for (int i = 0; i < 7; ++i)
            fields >> skip;
        std::getline(fields, rest);
        names += rest + "\n";
    }
    return names;
}

class ObjectPropertiesStep : public ProgramOnDisplayTest {
protected:
    std::filesystem::path Documents() const { return m_dir.Path() / "home/Documents/tev4"; }
    // The program with a new movie of a four-second clip: its window, empty
    // when a step failed.
    std::string StartWithClip()
    {
        const std::filesystem::path clip = m_dir.Path() / "clip.avi";
        return MakeCounterClip(clip.string(), 4) ? StartWithNewMovie(kDropRow, {clip}) : std::string();
    }
};

} // namespace

TEST_F(ObjectPropertiesStep, TheClipsMenuOpensItsPropertiesAndANewNameIsSaved)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::string window = StartWithClip();
    ASSERT_FALSE(window.empty()) << Output() << ReadFileText(Log());
    const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(Log());
    const int clipY = timeLine.RowBottom(kDropRow) - kClipAboveBottom;
    const std::filesystem::path scratch = m_dir.Path() / "screen.rgb";

    // The clip's menu, its last entry: the sheet on the information page.
    ASSERT_TRUE(Click(kClipX, clipY));
    ASSERT_EQ(RunCommand({"xdotool", "click", "3"}).exitCode, 0);
    ASSERT_TRUE(WaitForMenuAt(scratch, kPropertiesEntryX, kPropertiesEntryY)) << "the clip's menu";
    ASSERT_TRUE(Click(kPropertiesEntryX, kPropertiesEntryY));
    const auto sheetShown = [](const Screenshot& s) { return IsLightFace(s.At(kSheetFaceX, kSheetFaceY)); };
    ASSERT_TRUE(WaitFor(sheetShown)) << "the object's properties";
    SaveScreenPng("object-properties", "520x530+380+130");

    // A new name typed over the old one and OK.
    ASSERT_TRUE(Click(kNameX, kNameY));
    ASSERT_TRUE(SendKeys(window, {"ctrl+a"}));
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "30", "Prato"}).exitCode, 0);
    ASSERT_TRUE(Click(kSheetOkX, kSheetOkY));
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return !sheetShown(s); }));

    // Alt+L: the length of the transition behind the clip; Annulla.
    ASSERT_TRUE(SendKeys(window, {"alt+l"}));
    const auto lengthShown = [](const Screenshot& s) { return IsLightFace(s.At(kLengthFaceX, kLengthFaceY)); };
    ASSERT_TRUE(WaitFor(lengthShown)) << "the length dialog";
    SaveScreenPng("object-length", "360x180+460+300");
    ASSERT_TRUE(Click(kLengthCancelX, kLengthCancelY));
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return !lengthShown(s); }));

    ASSERT_TRUE(SaveMovieAs(scratch, "Renamed"));
    const std::filesystem::path movie = Documents() / "Renamed.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie); })) << ReadFileText(Log());
    EXPECT_NE(SavedObjectNames(movie).find(" Prato\n"), std::string::npos) << SavedObjectNames(movie);
}

// File > "Proprietà progetto...": the project's properties, 4 tracks
// chosen and OK; the saved movie has 4 tracks.
TEST_F(ObjectPropertiesStep, FewerTracksChosenInTheProjectPropertiesAreSaved)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::string window = StartWithClip();
    ASSERT_FALSE(window.empty()) << Output() << ReadFileText(Log());
    const std::filesystem::path scratch = m_dir.Path() / "screen.rgb";
    ASSERT_TRUE(Click(21, 33));
    ASSERT_TRUE(WaitFor(FileMenuOpen));
    ASSERT_TRUE(Click(74, kFileMenuProjectPropertiesY));
    const auto shown = [](const Screenshot& s) { return IsLightFace(s.At(kProjectFaceX, kProjectFaceY)); };
    ASSERT_TRUE(WaitFor(shown)) << "the project's properties";
    SaveScreenPng("project-properties", "476x620+402+96");
    // The clip and its sound lie on the third and fourth tracks: 4 keep them;
    // they become the defaults of new projects.
    ASSERT_TRUE(Click(kFourTracksX, kFourTracksY));
    ASSERT_TRUE(Click(kCustomDefaultsX, kCustomDefaultsY));
    // The project's information: its file and how many objects it holds.
    ASSERT_TRUE(Click(kInformationTabX, kProjectTabsY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return !IsLightFace(s.At(kFileListBarX, kFileListBarY)); }))
        << "the list of the project's audio files";
    SaveScreenPng("project-information", "476x620+402+96");
    ASSERT_TRUE(Click(kMovieTabX, kProjectTabsY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return !IsLightFace(s.At(kMoviePreviewX, kMoviePreviewY)); }))
        << "the movie page's preview";
    ASSERT_TRUE(Click(kProjectOkX, kProjectOkY));
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return !shown(s); }));

    ASSERT_TRUE(SaveMovieAs(scratch, "Quattro"));
    const std::filesystem::path movie = Documents() / "Quattro.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie); })) << ReadFileText(Log());
    const CommandResult dump = RunPythonScript("support/dump_riff.py", {movie.string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    std::istringstream lines(dump.output);
    int tracks = 0;
    for (std::string line; std::getline(lines, line);)
        tracks += line.ends_with("trck LIST");
    EXPECT_EQ(tracks, 4) << dump.output;

    // The defaults are in the program's ini once it has ended.
    ASSERT_EQ(m_program->Terminate(), 0) << Output();
    const std::string ini = RunPythonScript("shell/dump_ini.py", {ProgramIni(m_dir.Path()).string()}).output;
    for (const char* kept : {"Project.UseCustomSettings=1\n", "Project.PlayLoop=1\n"})
        EXPECT_NE(ini.find(kept), std::string::npos) << kept << " in\n" << ini;
}

// File > "Film...": the movie's properties; a date typed and OK, and the
// saved movie keeps it.
TEST_F(ObjectPropertiesStep, TheMoviesDateTypedInFilmIsSavedWithTheMovie)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::string window = StartWithClip();
    ASSERT_FALSE(window.empty()) << Output() << ReadFileText(Log());
    const std::filesystem::path scratch = m_dir.Path() / "screen.rgb";
    ASSERT_TRUE(Click(kFileMenuX, kFileMenuY));
    ASSERT_TRUE(WaitFor(FileMenuOpen));
    ASSERT_TRUE(Click(74, kFileMenuMovieY));
    const auto shown = [](const Screenshot& s) { return IsLightFace(s.At(kMovieFaceX, kMovieFaceY)); };
    ASSERT_TRUE(WaitFor(shown)) << "the movie's properties";
    // The preview from the movie's frame at the slider.
    ASSERT_TRUE(Click(kPositionPreviewX, kPositionPreviewY));
    ASSERT_TRUE(Click(kMovieDateX, kMovieDateY));
    ASSERT_TRUE(SendKeys(window, {"ctrl+a"}));
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "30", "24/12/2006"}).exitCode, 0);
    ASSERT_EQ(RunCommand({"xdotool", "key", "--delay", "100", "Tab"}).exitCode, 0);
    SaveScreenPng("movie-properties", "460x460+410+170");
    ASSERT_TRUE(Click(kMovieOkX, kMovieOkY));
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return !shown(s); }));

    ASSERT_TRUE(SaveMovieAs(scratch, "Natale"));
    const std::filesystem::path movie = Documents() / "Natale.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    const CommandResult saved = RunPythonScript("e2e/new_project_movie.py", {movie.string()});
    EXPECT_NE(saved.output.find("date 732668 24/12/2006 flags 0\n"), std::string::npos) << saved.output;
}
