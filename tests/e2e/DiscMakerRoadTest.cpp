// The disc maker in the real program on a private X display: a clip
// dropped on the movie, the burn screen's tab shows the disc-maker window
// with the movie, and its burn button writes the disc image, whose
// DVD-Video folder pycdlib finds.
#include "ExportRoadSupport.h"
#include "ProgramOnDisplay.h"
#include "tests/support/PrivateMounts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <regex>

using namespace tev::test;

namespace {

// The disc-maker window's surface and its burn button.
constexpr int kSurfaceX = 300, kSurfaceY = 300;
constexpr int kBurnButtonX = 661, kBurnButtonY = 438;
// "Modalitá avanzata" above the monitor: its box, white, with the blue mark
// while checked.
constexpr int kAdvancedModeX = 528, kAdvancedModeY = 81;
constexpr uint32_t kCheckBoxFace = Rgb(230, 232, 236), kCheckMark = Rgb(60, 110, 170);
// "Aggiungi backup al progetto" on the line below it.
constexpr int kBackupBoxX = kAdvancedModeX, kBackupBoxY = kAdvancedModeY + 16;
// The first template in the menu row below the monitor, the picture menu
// below it, and the music row's file choice.
constexpr int kClassicMenuX = 568, kMenuRowY = 316;
constexpr int kPictureMenuX = 508, kPictureMenuY = 354, kMenuMusicX = 560, kMenuMusicY = 402, kChoiceLeftX = 486,
              kAboveChoiceText = 8;
// "Modifica su disco" at the left of the buttons below the tab.
constexpr int kEditOnDiscX = 270, kEditOnDiscY = kBurnButtonY;
// "Modifica menu" at the end of the menu row.
constexpr int kEditDiscMenuX = 690, kEditDiscMenuY = kPictureMenuY;
// The movie window's "Capitoli..." and its dialog: the dialog's face, the
// choice of a number of chapters spread evenly (six by default), its OK.
constexpr int kMovieChaptersButtonX = 1183;
constexpr int kSpreadChoiceX = 468, kSpreadChoiceY = 362, kChapterOkX = 694, kChapterOkY = 578;
bool ChapterDialogShown(const Screenshot& s) { return IsDialogFace(s.At(450, 580)); }

// The burn's question about the stretches without pictures (the empty
// movie the program started with is one): its face in the middle.
bool GapHintShown(const Screenshot& s) { return s.At(640, 400) == Rgb(240, 240, 240); }
// A message box in the middle, as the gaps hint; a question's is marked
// by its blue icon at the left.
bool MessageShown(const Screenshot& s) { return GapHintShown(s); }
bool QuestionShown(const Screenshot& s)
{
    for (int y = 350; y < 384; ++y)
        for (int x = 440; x < 474; ++x)
            if (const uint32_t c = s.At(x, y); (c & 0xFF) > 160 && (c >> 16 & 0xFF) < 110)
                return MessageShown(s);
    return false;
}
bool DiscMakerShown(const Screenshot& s)
{
    return s.At(kBurnTabX - 38, kTopBarTabY - 8) == Rgb(38, 99, 204) && s.At(kSurfaceX, kSurfaceY) == Rgb(32, 38, 52);
}

// The burnt image's path without ".iso", once the program's log names it;
// empty when it does not.
std::string BurntDisc(const std::filesystem::path& log)
{
    std::smatch found;
    const std::string text = WaitForLogLine(log, "disc image written to ") ? ReadFileText(log) : std::string();
    return std::regex_search(text, found, std::regex("disc image written to (.*)\\.iso")) ? found[1].str()
                                                                                          : std::string();
}

// The edit tab's monitor and the main monitor's middle, and the main
// monitor's play button below it.
constexpr int kTabMonitorX = 600, kTabMonitorY = 195, kMainMonitorX = 1000, kMainMonitorY = 200;
constexpr int kPlayButtonX = 816, kPlayButtonY = 436;
// The movie window's tracks below its objects.
constexpr int kEmptyTracksX = 600, kEmptyTracksY = 700;

// Colours of a decoded picture: near, not equal.
bool NearColour(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 8)
            return false;
    return true;
}

class DiscMakerRoad : public ProgramOnDisplayTest {
protected:
    // The program with a four-second clip in its movie, on the burn screen.
    void ShowBurnScreenWithClip()
    {
        const std::filesystem::path clip = m_dir.Path() / "Vacanze.avi";
        ASSERT_TRUE(MakeCounterClip(clip, 4));
        ASSERT_FALSE(StartWithNewMovie(kDropRow, {clip}).empty()) << ReadFileText(Log());
        ASSERT_TRUE(Click(kBurnTabX, kTopBarTabY));
        ASSERT_TRUE(WaitFor(DiscMakerShown)) << ReadFileText(Log());
    }
    // "Masterizza", going on past the question about the stretches without
    // pictures.
    void BurnPastTheGapsHint()
    {
        ASSERT_TRUE(Click(kBurnButtonX, kBurnButtonY));
        ASSERT_TRUE(WaitFor(GapHintShown));
        ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0); // "Ignora"
    }
    // A clip of one colour started by `play` on the burn screen fills the
    // tab's monitor while the main one stays dark; back on the edit screen
    // the main monitor shows the movie again.
    void PlayOnTheBurnScreen(const std::function<bool()>& play);
};

TEST_F(DiscMakerRoad, TheBurnScreenShowsTheMovieAndItsBurnWritesTheImage)
{
    for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg", "dvdauthor", "xorriso"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    ASSERT_NO_FATAL_FAILURE(ShowBurnScreenWithClip());
    EXPECT_TRUE(SaveScreenPng("disc-maker"));
    ASSERT_NO_FATAL_FAILURE(BurnPastTheGapsHint());
    const bool written = WaitForLogLine(Log(), "disc image written to ");
    if (!written)
        SaveScreenPng("disc-maker-not-burnt");
    ASSERT_TRUE(written) << ReadFileText(Log());
    std::smatch found;
    const std::string log = ReadFileText(Log());
    ASSERT_TRUE(std::regex_search(log, found, std::regex("disc image written to (.*\\.iso)")));
    const CommandResult listed = RunCommand(
        {PythonInterpreter(), "-c",
         "import pycdlib,sys; i=pycdlib.PyCdlib(); i.open(sys.argv[1]); "
         "print(sorted(c.file_identifier().decode() for c in i.list_children(iso_path='/VIDEO_TS')))",
         found[1].str()});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("VTS_01_1.VOB"), std::string::npos) << listed.output;
    EXPECT_TRUE(SaveScreenPng("disc-maker-burnt"));
}

// "Aggiungi backup al progetto" below "Modalitá avanzata": the burnt disc
// carries the disc project's archive in Backup and Content.plv naming the
// movie of its title, as a restore or editing on the disc reads them.
TEST_F(DiscMakerRoad, TheBackupBoxPutsTheProjectsBackupOntoTheBurntDisc)
{
    for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg", "dvdauthor", "xorriso"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    ASSERT_NO_FATAL_FAILURE(ShowBurnScreenWithClip());
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(kBackupBoxX, kBackupBoxY) == kCheckBoxFace; }));
    ASSERT_TRUE(Click(kBackupBoxX, kBackupBoxY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(kBackupBoxX, kBackupBoxY) == kCheckMark; }));
    EXPECT_TRUE(SaveScreenPng("disc-maker-backup"));
    ASSERT_NO_FATAL_FAILURE(BurnPastTheGapsHint());
    const std::string disc = BurntDisc(Log());
    ASSERT_FALSE(disc.empty()) << ReadFileText(Log());
    const CommandResult read = RunCommand(
        {PythonInterpreter(), "-c",
         "import io, configparser, pycdlib, sys\n"
         "i = pycdlib.PyCdlib(); i.open(sys.argv[1])\n"
         "print(len([c for c in i.list_children(rr_path='/Backup') if c.rock_ridge and "
         "c.rock_ridge.name().decode().endswith('.ZIP')]))\n"
         "b = io.BytesIO(); i.get_file_from_iso_fp(b, rr_path='/Content.plv')\n"
         "c = configparser.ConfigParser(); c.read_string(b.getvalue().decode())\n"
         "print(c['Track_1']['Path'])\n",
         disc + ".iso"});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_EQ(read.output, "1\nD:\\VIDEO_TS\\VTS_01_1.VOB\n");
}

// A movie with chapters onto a disc with a menu: the burn screen's menu
// row chooses a shipped template, and the burnt disc starts in that menu,
// a subpicture of buttons over the menu's video, a button for each of the
// six chapters lsdvd lists.
TEST_F(DiscMakerRoad, TheMenuChosenOnTheBurnScreenIsOnTheBurntDisc)
{
    for (const char* tool :
         {"Xvfb", "xdotool", "import", "ffmpeg", "dvdauthor", "spumux", "dvdunauthor", "xorriso", "lsdvd"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    std::vector<std::filesystem::path> clips;
    for (const char* name : {"Spiaggia.avi", "Porto.avi", "Faro.avi"}) {
        clips.push_back(m_dir.Path() / name);
        ASSERT_TRUE(MakeCounterClip(clips.back(), 4));
    }
    ASSERT_FALSE(StartWithNewMovie(kDropRow, clips).empty()) << ReadFileText(Log());
    // Six chapters over the movie.
    ASSERT_TRUE(Click(kMovieChaptersButtonX, kModeButtonsY));
    ASSERT_TRUE(WaitFor(ChapterDialogShown)) << ReadFileText(Log());
    ASSERT_TRUE(Click(kSpreadChoiceX, kSpreadChoiceY));
    ASSERT_TRUE(Click(kChapterOkX, kChapterOkY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return !ChapterDialogShown(s); }));
    ASSERT_TRUE(Click(kBurnTabX, kTopBarTabY));
    ASSERT_TRUE(WaitFor(DiscMakerShown)) << ReadFileText(Log());
    ASSERT_TRUE(Click(kClassicMenuX, kMenuRowY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(kClassicMenuX, kMenuRowY) == Rgb(60, 110, 170); }));
    EXPECT_TRUE(SaveScreenPng("disc-menu"));
    ASSERT_NO_FATAL_FAILURE(BurnPastTheGapsHint());
    const std::string video = BurntDisc(Log()) + "_disc/DVD";
    ASSERT_NE(video, "_disc/DVD") << ReadFileText(Log());
    const CommandResult streams = RunCommand({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of",
                                              "csv=p=0", video + "/VIDEO_TS/VIDEO_TS.VOB"});
    EXPECT_NE(streams.output.find("mpeg2video"), std::string::npos) << streams.output;
    EXPECT_NE(streams.output.find("dvd_subtitle"), std::string::npos) << streams.output;
    const CommandResult listed = RunCommand({"lsdvd", "-c", video});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    size_t chapters = 0;
    for (size_t at = listed.output.find("Chapter: "); at != std::string::npos;
         at = listed.output.find("Chapter: ", at + 1))
        ++chapters;
    ASSERT_EQ(chapters, 6u) << listed.output;
    const CommandResult back = RunCommand(
        {"sh", "-c", "cd \"$1\" && dvdunauthor \"$2\" && cat dvdauthor.xml", "sh", m_dir.Path().string(), video});
    ASSERT_EQ(back.exitCode, 0) << back.output;
    for (size_t chapter = 1; chapter <= chapters; ++chapter)
        EXPECT_NE(back.output.find("jump title 1 chapter " + std::to_string(chapter) + ";"), std::string::npos)
            << back.output;
}

// A menu the user designs on the burn screen: a picture of theirs chosen
// through "Immagine..." and music through the music row; the burnt menu
// shows the picture with the movie in its window and sounds the music.
TEST_F(DiscMakerRoad, TheMenuTheUserDesignsWithAPictureAndMusicIsOnTheBurntDisc)
{
    for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg", "sox", "dvdauthor", "spumux", "xorriso"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    const std::filesystem::path clip = m_dir.Path() / "Vacanze.avi", picture = m_dir.Path() / "Spiaggia.png",
                                music = m_dir.Path() / "Musica.wav";
    ASSERT_TRUE(MakeCounterClip(clip, 4));
    ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0xd02020:size=640x480",
                          "-frames:v", "1", picture.string()})
                  .exitCode,
              0);
    ASSERT_EQ(RunCommand({"sox", "-n", "-r", "48000", "-c", "2", "-b", "16", music.string(), "synth", "3", "sine",
                          "440", "vol", "0.5"})
                  .exitCode,
              0);
    ASSERT_FALSE(StartWithNewMovie(kDropRow, {clip}).empty()) << ReadFileText(Log());
    ASSERT_TRUE(Click(kBurnTabX, kTopBarTabY));
    ASSERT_TRUE(WaitFor(DiscMakerShown)) << ReadFileText(Log());
    // Each choice opens the file requester; the path typed over its name.
    const auto choose = [&](int x, int y, const std::filesystem::path& file) {
        ASSERT_TRUE(Click(x, y));
        ASSERT_TRUE(WaitFor(FileRequesterShown)) << "no file requester";
        ASSERT_EQ(RunCommand({"xdotool", "key", "ctrl+a"}).exitCode, 0);
        ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "20", file.string()}).exitCode, 0);
        ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0);
        // The box lights up; above its text (the file's name) it is plain.
        const bool chosen = WaitFor(
            [y](const Screenshot& s) { return s.At(kChoiceLeftX, y - kAboveChoiceText) == Rgb(60, 110, 170); });
        if (!chosen)
            SaveScreenPng("disc-menu-design-not-chosen");
        ASSERT_TRUE(chosen) << file;
    };
    choose(kPictureMenuX, kPictureMenuY, picture);
    choose(kMenuMusicX, kMenuMusicY, music);
    EXPECT_TRUE(SaveScreenPng("disc-menu-design"));
    ASSERT_NO_FATAL_FAILURE(BurnPastTheGapsHint());
    const std::string burnt = BurntDisc(Log());
    ASSERT_FALSE(burnt.empty()) << ReadFileText(Log());
    const std::string menu = burnt + "_disc/DVD/VIDEO_TS/VIDEO_TS.VOB";
    // The music sounds through the menu, after its own three seconds too.
    const CommandResult loud = RunCommand({"sh", "-c",
                                           "ffmpeg -i \"$1\" -map 0:a:0 -ss 5 -t 2 -af volumedetect -f null - 2>&1 | "
                                           "grep -o 'mean_volume: -[0-9.]*'",
                                           "sh", menu});
    ASSERT_EQ(loud.exitCode, 0) << loud.output;
    EXPECT_LT(std::stod(loud.output.substr(14)), 20.0) << loud.output;
    // A frame with the buttons over it: the user's red around the window,
    // the movie's picture (not red) inside.
    const std::filesystem::path shot = m_dir.Path() / "menu.png";
    const CommandResult rendered = RunCommand({"ffmpeg", "-v", "error", "-y", "-i", menu, "-filter_complex",
                                               "[0:v][0:s]overlay", "-ss", "2", "-frames:v", "1", shot.string()});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
    const CommandResult pixels = RunCommand(
        {PythonInterpreter(), "-c",
         "import sys; from PIL import Image; i=Image.open(sys.argv[1]).convert('RGB'); "
         "print(*i.getpixel((40, 40)), *i.getpixel((360, 170)))",
         shot.string()});
    int outside[3] = {}, inside[3] = {};
    ASSERT_EQ(std::sscanf(pixels.output.c_str(), "%d %d %d %d %d %d", &outside[0], &outside[1], &outside[2], &inside[0],
                          &inside[1], &inside[2]),
              6)
        << pixels.output;
    EXPECT_GT(outside[0], 150) << pixels.output;
    EXPECT_LT(outside[1], 80) << pixels.output;
    EXPECT_FALSE(inside[0] > 150 && inside[1] < 80 && inside[2] < 80) << pixels.output;
    const std::filesystem::path screenshots = std::filesystem::path(BinaryDir()) / "screenshots";
    std::filesystem::copy_file(shot, screenshots / "disc-menu-design-burnt.png",
                               std::filesystem::copy_options::overwrite_existing);
}

// A disc burnt with its backup, in an optical drive (its image extracted
// onto a tmpfs the mount table shows as a CD-ROM's, in namespaces of this
// test's own): "Modifica su disco" restores its projects into a BackupNN
// folder for editing, and "Fine modifica su disco" throws them away with
// that folder.
TEST_F(DiscMakerRoad, ADiscWithItsBackupIsEditedOnTheDiscFromTheEditTab)
{
    for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg", "dvdauthor", "xorriso"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    if (const std::string failure = EnterPrivateMounts(); !failure.empty())
        GTEST_SKIP() << failure;
    const std::filesystem::path drive = m_dir.Path() / "drive";
    ASSERT_EQ(MountTmpfs(drive.string(), "/dev/sr0", "256m"), "");
    setenv("TEV4_DRIVES", ("E=" + drive.string()).c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(ShowBurnScreenWithClip());
    unsetenv("TEV4_DRIVES");
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(kBackupBoxX, kBackupBoxY) == kCheckBoxFace; }));
    ASSERT_TRUE(Click(kBackupBoxX, kBackupBoxY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(kBackupBoxX, kBackupBoxY) == kCheckMark; }));
    ASSERT_NO_FATAL_FAILURE(BurnPastTheGapsHint());
    const std::string disc = BurntDisc(Log());
    ASSERT_FALSE(disc.empty()) << ReadFileText(Log());
    const CommandResult extracted = RunCommand(
        {"xorriso", "-osirrox", "on", "-indev", disc + ".iso", "-extract", "/", drive.string()});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.output;

    // Each step tells its end in a message the user takes away.
    const auto step = [this] {
        ASSERT_TRUE(Click(kEditOnDiscX, kEditOnDiscY));
        ASSERT_TRUE(WaitFor(MessageShown)) << ReadFileText(Log());
        ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0);
    };
    const auto logged = [this](const char* line) {
        const bool done = WaitForLogLine(Log(), line);
        if (!done)
            SaveScreenPng("disc-maker-edit-on-disc-step");
        ASSERT_TRUE(done) << ReadFileText(Log());
    };
    ASSERT_NO_FATAL_FAILURE(step());
    // The movie the user had open may join the restored project: "No".
    ASSERT_TRUE(WaitFor(QuestionShown)) << ReadFileText(Log());
    ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0);
    ASSERT_NO_FATAL_FAILURE(logged("its projects restored into "));
    std::smatch found;
    const std::string log = ReadFileText(Log());
    ASSERT_TRUE(std::regex_search(log, found, std::regex("drive E: its projects restored into (.*?)/?\r?\n"))) << log;
    const std::filesystem::path restored = found[1].str();
    EXPECT_EQ(restored.filename().string().rfind("Backup", 0), 0u) << restored;
    EXPECT_TRUE(std::filesystem::is_directory(restored)) << restored;
    EXPECT_TRUE(SaveScreenPng("disc-maker-edit-on-disc"));
    ASSERT_NO_FATAL_FAILURE(step());
    ASSERT_NO_FATAL_FAILURE(logged("editing on the disc ended"));
    EXPECT_FALSE(std::filesystem::exists(restored)) << "the session's folder goes with it";
}

// "Modifica menu" below the menu choices opens the disc's menu, as the
// template made it from the movie, in the editor as the menu the user
// edits; the burn afterwards takes that menu.
TEST_F(DiscMakerRoad, EditMenuOpensTheDiscsMenuInTheEditorAndTheBurnTakesIt)
{
    for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg", "dvdauthor", "spumux", "xorriso"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    ASSERT_NO_FATAL_FAILURE(ShowBurnScreenWithClip());
    ASSERT_TRUE(Click(kClassicMenuX, kMenuRowY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(kClassicMenuX, kMenuRowY) == Rgb(60, 110, 170); }));
    EXPECT_TRUE(SaveScreenPng("disc-menu-edit-button"));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(kEditDiscMenuX, kEditDiscMenuY) == Rgb(48, 56, 74); }));
    ASSERT_TRUE(Click(kEditDiscMenuX, kEditDiscMenuY));
    ASSERT_TRUE(WaitForLogLine(Log(), "of the disc opened for editing")) << ReadFileText(Log());
    ASSERT_TRUE(WaitFor(EditScreenShown));
    EXPECT_TRUE(SaveScreenPng("disc-menu-in-editor"));
    // Back on the burn screen the disc burns with that menu.
    ASSERT_TRUE(Click(kBurnTabX, kTopBarTabY));
    ASSERT_TRUE(WaitFor(DiscMakerShown)) << ReadFileText(Log());
    ASSERT_NO_FATAL_FAILURE(BurnPastTheGapsHint());
    const std::string burnt = BurntDisc(Log());
    ASSERT_FALSE(burnt.empty()) << ReadFileText(Log());
    const CommandResult streams = RunCommand({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of",
                                              "csv=p=0", burnt + "_disc/DVD/VIDEO_TS/VIDEO_TS.VOB"});
    EXPECT_NE(streams.output.find("mpeg2video"), std::string::npos) << streams.output;
    EXPECT_NE(streams.output.find("dvd_subtitle"), std::string::npos) << streams.output;
}

// "Modalitá avanzata" at the edit tab's top right: checked while the main
// screen is in its advanced mode; a click clears it and the tab, shown
// again, draws it clear; a second click checks it again.
TEST_F(DiscMakerRoad, TheAdvancedModeBoxSwitchesTheSimpleModeOnTheBurnScreen)
{
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    ASSERT_FALSE(StartWithNewMovie(kDropRow, {}).empty()) << ReadFileText(Log());
    ASSERT_TRUE(Click(kBurnTabX, kTopBarTabY));
    ASSERT_TRUE(WaitFor(DiscMakerShown)) << ReadFileText(Log());
    // A new installation starts in the simple mode.
    const auto checked = [](const Screenshot& s) { return s.At(kAdvancedModeX, kAdvancedModeY) == kCheckMark; };
    const auto clear = [](const Screenshot& s) { return s.At(kAdvancedModeX, kAdvancedModeY) == kCheckBoxFace; };
    ASSERT_TRUE(WaitFor(clear));
    ASSERT_TRUE(Click(kAdvancedModeX, kAdvancedModeY));
    ASSERT_TRUE(WaitFor(checked)) << ReadFileText(Log());
    EXPECT_TRUE(SaveScreenPng("disc-maker-advanced-mode"));
    ASSERT_TRUE(Click(kAdvancedModeX, kAdvancedModeY));
    EXPECT_TRUE(WaitFor(clear));
    EXPECT_TRUE(WaitFor(DiscMakerShown));
}

// The play command on the burn screen plays the movie in the edit tab's
// monitor, not in the main monitor beside it.
TEST_F(DiscMakerRoad, PlayOnTheBurnScreenShowsTheMovieInTheEditTabsMonitor)
{
    ASSERT_NO_FATAL_FAILURE(PlayOnTheBurnScreen([] { return Click(kPlayButtonX, kPlayButtonY); }));
}

// Space in the movie window on the burn screen plays as the play command
// does: in the edit tab's monitor.
TEST_F(DiscMakerRoad, SpaceOnTheBurnScreenPlaysInTheEditTabsMonitor)
{
    ASSERT_NO_FATAL_FAILURE(PlayOnTheBurnScreen([] {
        return Click(kEmptyTracksX, kEmptyTracksY) && RunCommand({"xdotool", "key", "space"}).exitCode == 0;
    }));
}

void DiscMakerRoad::PlayOnTheBurnScreen(const std::function<bool()>& play)
{
    for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    const std::filesystem::path clip = m_dir.Path() / "Azzurro.avi";
    ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0x2080e0:s=320x240:r=25:d=6",
                          "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=6", "-c:v", "mpeg4",
                          "-q:v", "2", "-c:a", "pcm_s16le", clip.string()})
                  .exitCode,
              0);
    constexpr uint32_t kClipColour = Rgb(32, 128, 224);
    ASSERT_FALSE(StartWithNewMovie(kDropRow, {clip}).empty()) << ReadFileText(Log());
    ASSERT_TRUE(Click(kBurnTabX, kTopBarTabY));
    ASSERT_TRUE(WaitFor(DiscMakerShown)) << ReadFileText(Log());
    ASSERT_TRUE(play());
    uint32_t mainMonitor = 0;
    const bool inTab = WaitFor([&mainMonitor](const Screenshot& s) {
        mainMonitor = s.At(kMainMonitorX, kMainMonitorY);
        return NearColour(s.At(kTabMonitorX, kTabMonitorY), kClipColour);
    });
    SaveScreenPng("disc-maker-play");
    ASSERT_TRUE(inTab) << ReadFileText(Log());
    EXPECT_FALSE(NearColour(mainMonitor, kClipColour)) << "the main monitor stays dark";
    ASSERT_TRUE(Click(kEditTabX, kTopBarTabY));
    ASSERT_TRUE(WaitFor(EditScreenShown));
    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        return NearColour(s.At(kMainMonitorX, kMainMonitorY), kClipColour);
    })) << "the main monitor has the movie back";
}

} // namespace
