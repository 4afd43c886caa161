// The program as a user starts it, without a display, in a temporary home:
// it comes up, traces its start-up steps in order into the log, keeps the
// program ini in memory until an orderly exit (SIGTERM is the exit
// command), and exits with 0. A second start finds the first and asks
// whether to go on; the script answers.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <filesystem>
#include <map>
#include <pwd.h>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "TestSupport.h"

using namespace tev::test;
using namespace std::chrono_literals;

namespace {

// The program ini a log names, empty when it names none.
std::string IniNamedIn(const std::string& log)
{
    std::smatch found;
    return std::regex_search(log, found, std::regex("program ini: ([^\r\n]+)")) ? found[1].str() : std::string();
}

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override { PrepareProgramHome(m_dir.Path()); }

    std::filesystem::path Log() const { return ProgramLog(m_dir.Path()); }
    // Where the program says its ini is.
    std::filesystem::path Ini() const
    {
        if (const std::string named = IniNamedIn(ReadFileText(Log())); !named.empty())
            m_ini = named;
        return m_ini;
    }

    bool WaitForLog(const std::string& line, int count = 1, std::chrono::milliseconds limit = 30s) const
    {
        return WaitForLogLine(Log(), line, count, limit);
    }

    // The program ini as python's configparser reads it: "section.key" to value.
    std::map<std::string, std::string> ReadIni() const
    {
        const CommandResult r = RunCommand({PythonInterpreter(), "-c",
                                            "import configparser,sys\n"
                                            "c=configparser.ConfigParser(interpolation=None)\n"
                                            "c.optionxform=str\n"
                                            "c.read(sys.argv[1])\n"
                                            "for s in c.sections():\n"
                                            "  for k,v in c[s].items(): print(f'{s}.{k}={v}')\n",
                                            Ini().string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::map<std::string, std::string> values;
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                values[line.substr(0, eq)] = line.substr(eq + 1);
        return values;
    }

    TempDir m_dir;
    mutable std::filesystem::path m_ini;
};

} // namespace

TEST_F(ProgramStart, FirstStartAndNormalStartKeepTheIniInMemoryUntilAnOrderlyExit)
{
    std::filesystem::remove(ProgramIni(m_dir.Path())); // a first start has none
    {
        RunningProgram program(m_dir.Path() / "first.txt", {});
        ASSERT_TRUE(WaitForLog("start-up complete")) << ReadFileText(m_dir.Path() / "first.txt");
        EXPECT_TRUE(!std::filesystem::exists(Ini()) || std::filesystem::file_size(Ini()) == 0);
        ASSERT_EQ(program.Terminate(), 0) << ReadFileText(m_dir.Path() / "first.txt");
    }
    std::map<std::string, std::string> ini = ReadIni();
    EXPECT_EQ(ini["Special.NormalAbort"], "1");
    EXPECT_EQ(ini["Autoplay.RegisterServer"], "1");

    // A normal start keeps what the file holds and traces every step (the
    // start monitor's mode 3).
    WriteFileText(Ini(), ReadFileText(Ini()) + "[Mine]\r\nkept=yes\r\n");
    ASSERT_EQ(RunCommand({PythonInterpreter(), "-c",
                          "import configparser,sys\n"
                          "c=configparser.ConfigParser(interpolation=None)\n"
                          "c.optionxform=str\n"
                          "c.read(sys.argv[1])\n"
                          "c['Special']['StartMonitor']='3'\n"
                          "c.write(open(sys.argv[1],'w'))\n",
                          Ini().string()})
                  .exitCode,
              0);
    std::filesystem::remove(Log());
    {
        RunningProgram program(m_dir.Path() / "second.txt", {});
        ASSERT_TRUE(WaitForLog("start-up complete"));
        ASSERT_EQ(program.Terminate(), 0);
    }
    ini = ReadIni();
    EXPECT_EQ(ini["Mine.kept"], "yes");
    EXPECT_EQ(ini["Special.NormalAbort"], "1");
    const std::string log = ReadFileText(Log());
    const char* order[] = {
        R"(tev4 \(V4\.0\.0\.1\) started)",
        "StartMon: Open",
        "StartMon: Enter - Inizializzazione\\.\\.\\.\\.",
        "StartMon: Leave - Inizializzazione\\.\\.\\.\\. \\(Time = [0-9.]+s\\)",
        "StartMon: Enter - Ricerca altre istanze del programma\\.\\.\\. \\(TEV4::[0-9]+\\)",
        "StartMon: Enter - Avvio piattaforma COM",
        "StartMon: Enter - Caricamento impostazioni in corso",
        "StartMon: Enter - Avvio Audiosystem in corso",
        "StartMon: Enter - Caricamento in corso della finestra principale",
        "StartMon: Enter - Inizializzazione dei moduli di importazione",
        "StartMon: Enter - Inizializzazione del film in corso",
        "StartMon: Enter - Inizializzazione del sistema MIDI",
        "StartMon: Enter - Cerca in internet aggiornamento del programma",
        "StartMon: Close \\(ProcessTime = [0-9.]+s\\) \r?\n",
        "start-up complete",
        "tev4 ended",
    };
    size_t at = 0;
    for (const char* line : order) {
        std::smatch found;
        const std::string rest = log.substr(at);
        ASSERT_TRUE(std::regex_search(rest, found, std::regex(line))) << line << " after offset " << at << ":\n" << log;
        at += found.position(0) + found.length(0);
    }
}

// The hives are written once per flush, not once per value: a first and a
// normal start sync them at most three times before "start-up complete".
TEST_F(ProgramStart, StartUpSyncsTheHivesAtMostThreeTimes)
{
    const std::string machineRoot = (m_dir.Path() / "machine").string();
    const std::string userFolder = (m_dir.Path() / "home/.config/tev4").string();
    for (const char* start : {"first", "normal"}) {
        SCOPED_TRACE(start);
        const std::filesystem::path trace = m_dir.Path() / (std::string(start) + ".strace");
        std::filesystem::remove(Log());
        {
            RunningProgram program(
                m_dir.Path() / "out.txt", {}, {}, false,
                {"strace", "-f", "-y", "-s", "200", "-e", "trace=fsync,fdatasync,write", "-o", trace.string()});
            ASSERT_TRUE(WaitForLog("start-up complete")) << ReadFileText(m_dir.Path() / "out.txt");
            // strace passes no signal on: the program itself is ended.
            const std::string children = ReadFileText("/proc/" + std::to_string(program.Pid()) + "/task/" +
                                                      std::to_string(program.Pid()) + "/children");
            ASSERT_EQ(kill(std::stoi(children), SIGTERM), 0);
            ASSERT_EQ(program.WaitForExit(), 0);
        }
        int hiveSyncs = 0;
        bool complete = false;
        std::istringstream lines(ReadFileText(trace));
        for (std::string line; std::getline(lines, line) && !complete;) {
            complete = line.find("start-up complete") != std::string::npos;
            const size_t open = line.find("sync(");
            if (open == std::string::npos)
                continue;
            const std::string fd = line.substr(open, line.find('>', open) - open);
            const std::string path = fd.substr(fd.find('<') + 1);
            hiveSyncs += path.find(".reg.tmp-") != std::string::npos || path == machineRoot || path == userFolder;
        }
        EXPECT_TRUE(complete);
        EXPECT_LE(hiveSyncs, 3);
    }
}

// A first start's orderly end replaces each file it writes once; a later
// start that changes no setting leaves the user's and the shared program
// ini and the recording list in place, and the machine hive as it was.
TEST_F(ProgramStart, AnEndReplacesEachFileOnceAndLeavesWhatItDoesNotChange)
{
    const std::filesystem::path shared = m_dir.Path() / "machine/shared" / kCompanyFolder / "_app/tev4.ini";
    const std::filesystem::path user = ProgramIni(m_dir.Path());
    const std::filesystem::path list = user.parent_path() / "MediaCenter/ZQ_RecEventList.log";
    const std::filesystem::path hive = m_dir.Path() / "machine/machine.reg";
    std::filesystem::remove(user); // a first start has none
    const std::filesystem::path trace = m_dir.Path() / "first.strace";
    {
        RunningProgram program(m_dir.Path() / "first.txt", {}, {}, false,
                               {"strace", "-f", "-e", "trace=rename", "-o", trace.string()});
        ASSERT_TRUE(WaitForLog("start-up complete")) << ReadFileText(m_dir.Path() / "first.txt");
        // strace passes no signal on: the program itself is ended.
        const std::string children = ReadFileText("/proc/" + std::to_string(program.Pid()) + "/task/" +
                                                  std::to_string(program.Pid()) + "/children");
        ASSERT_EQ(kill(std::stoi(children), SIGTERM), 0);
        ASSERT_EQ(program.WaitForExit(), 0);
    }
    std::map<std::string, int> replaced;
    std::istringstream lines(ReadFileText(trace));
    const std::regex rename(R"re(rename\("[^"]*", "([^"]*)"\) = 0)re");
    for (std::string line; std::getline(lines, line);)
        if (std::smatch found; std::regex_search(line, found, rename))
            ++replaced[found[1].str()];
    for (const std::filesystem::path& file : {user, shared, list})
        EXPECT_EQ(replaced[file.string()], 1) << file;
    EXPECT_LE(replaced[hive.string()], 2) << "at the start's quiet time and at the end";

    auto inode = [](const std::filesystem::path& file) {
        struct stat st {};
        return stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const std::filesystem::path files[] = {user, shared, list, hive};
    std::vector<std::string> texts;
    std::vector<ino_t> inodes;
    for (const std::filesystem::path& file : files) {
        texts.push_back(ReadFileText(file));
        inodes.push_back(inode(file));
        ASSERT_NE(inodes.back(), ino_t(0)) << file;
    }
    std::filesystem::remove(Log());
    {
        RunningProgram program(m_dir.Path() / "later.txt", {});
        ASSERT_TRUE(WaitForLog("start-up complete")) << ReadFileText(m_dir.Path() / "later.txt");
        ASSERT_EQ(program.Terminate(), 0);
    }
    // The hive may also be written at the start's quiet time, with the
    // handlers the end takes out again: only its text is compared.
    for (size_t i = 0; i < std::size(files); ++i) {
        EXPECT_EQ(ReadFileText(files[i]), texts[i]) << files[i];
        if (files[i] != hive) {
            EXPECT_EQ(inode(files[i]), inodes[i]) << files[i];
        }
    }
}

// The media libraries wait for the first clip, export or codec question,
// and HTTP for the news feed's first request: a start (with the disc
// maker's exporter and the news feed's component) and an orderly end load
// none of them, as the loader's own report of every library it loads shows.
TEST_F(ProgramStart, AStartAndAnEndWithoutMediaLoadNoMediaOrHttpLibrary)
{
    for (const char* start : {"first", "normal"}) {
        SCOPED_TRACE(start);
        const std::filesystem::path output = m_dir.Path() / (std::string(start) + ".txt");
        std::filesystem::remove(Log());
        RunningProgram program(output, {}, {"LD_DEBUG=files"});
        ASSERT_TRUE(WaitForLog("start-up complete")) << ReadFileText(output);
        ASSERT_EQ(program.Terminate(), 0);
        const std::string loaded = ReadFileText(output);
        ASSERT_NE(loaded.find("file=libc.so"), std::string::npos) << "the loader reported its loads";
        for (const char* library :
             {"libavcodec.so", "libavformat.so", "libswscale.so", "libfluidsynth.so", "libcurl.so"})
            EXPECT_EQ(loaded.find(std::string("file=") + library), std::string::npos) << library;
    }
}

TEST_F(ProgramStart, ASecondStartFindsTheFirstAndAsks)
{
    RunningProgram first(m_dir.Path() / "first.txt", {});
    ASSERT_TRUE(WaitForLog("start-up complete"));
    const std::string before = ReadFileText(Ini());

    // "No": the second start ends at once and writes nothing.
    {
        RunningProgram second(m_dir.Path() / "no.txt", {}, {"TEV4_UI_ANSWERS=no"});
        EXPECT_EQ(second.WaitForExit(), 0);
        EXPECT_NE(ReadFileText(m_dir.Path() / "no.txt").find("Non puoi utilizzare più programmi ORVEX"),
                  std::string::npos)
            << ReadFileText(m_dir.Path() / "no.txt");
        EXPECT_EQ(ReadFileText(Ini()), before);
        EXPECT_TRUE(first.Running());
    }
    // "Yes": it runs as a second instance beside the first.
    {
        RunningProgram second(m_dir.Path() / "yes.txt", {}, {"TEV4_UI_ANSWERS=yes"});
        ASSERT_TRUE(WaitForLog("start-up complete", 2));
        EXPECT_TRUE(second.Running());
        EXPECT_EQ(second.Terminate(), 0);
    }
    // Without the check the question is not asked.
    {
        RunningProgram unchecked(m_dir.Path() / "nocheck.txt", {"-nocheck"}, {"TEV4_UI_ANSWERS=no"});
        ASSERT_TRUE(WaitForLog("start-up complete", 3));
        EXPECT_TRUE(unchecked.Running());
        EXPECT_EQ(unchecked.Terminate(), 0);
        EXPECT_EQ(ReadFileText(m_dir.Path() / "nocheck.txt").find("Non puoi"), std::string::npos);
    }
    EXPECT_EQ(first.Terminate(), 0);
}

TEST_F(ProgramStart, AMovieProjectOnTheCommandLineOpensAsADocument)
{
    const std::filesystem::path movie = m_dir.Path() / "My Trip.MVM";
    std::filesystem::copy_file(tev::test::SourceDir() + "/fuzz/corpus/project/movie.MVM", movie);
    RunningProgram program(m_dir.Path() / "out.txt", {movie.string()});
    ASSERT_TRUE(WaitForLog("start-up complete")) << ReadFileText(m_dir.Path() / "out.txt");
    EXPECT_EQ(program.Terminate(), 0);
    const std::string log = ReadFileText(Log());
    EXPECT_NE(log.find(movie.string() + " opened as \"My Trip"), std::string::npos) << log;
    // A disc project opens as the program's disc project.
    const std::filesystem::path disc = m_dir.Path() / "Wedding.MFI";
    std::filesystem::copy_file(tev::test::SourceDir() + "/fuzz/corpus/discproject/disc.MFI", disc);
    std::filesystem::remove(Log());
    {
        RunningProgram program(m_dir.Path() / "disc.txt", {disc.string()});
        ASSERT_TRUE(WaitForLog("start-up complete"));
        EXPECT_EQ(program.Terminate(), 0);
    }
    EXPECT_NE(ReadFileText(Log()).find("disc project " + disc.string() + " opened"), std::string::npos)
        << ReadFileText(Log());
    // Any other file is not opened.
    WriteFileText(m_dir.Path() / "notes.txt", "text");
    std::filesystem::remove(Log());
    RunningProgram other(m_dir.Path() / "other.txt", {(m_dir.Path() / "notes.txt").string()});
    ASSERT_TRUE(WaitForLog("start-up complete"));
    EXPECT_EQ(other.Terminate(), 0);
    EXPECT_EQ(ReadFileText(Log()).find("notes.txt"), std::string::npos);
}

// A second account starts the program after root did, on the same machine:
// it keeps its settings in its own folders, and a folder of its ini that it
// cannot reach (here root's) gives way to its own.
TEST_F(ProgramStart, ASecondAccountStartsAfterRoot)
{
    const passwd* other = getpwnam("nobody");
    if (geteuid() != 0 || !other || !OnPath("setpriv"))
        GTEST_SKIP() << "needs root, the account nobody and setpriv";
    {
        RunningProgram first(m_dir.Path() / "root.txt", {"--unwired"});
        ASSERT_EQ(first.WaitForExit(), 0) << ReadFileText(m_dir.Path() / "root.txt");
    }
    ASSERT_TRUE(WaitForLog("start-up complete"));
    chmod(m_dir.Path().c_str(), 0755);
    chmod((m_dir.Path() / "home").c_str(), 0700);
    const std::filesystem::path home = m_dir.Path() / "other";
    for (const char* sub : {"", "/.config", "/run"}) {
        std::filesystem::create_directories(home.string() + sub);
        ASSERT_EQ(chown((home.string() + sub).c_str(), other->pw_uid, other->pw_gid), 0);
    }
    const std::vector<std::string> asOther = {"setpriv",
                                              "--reuid=" + std::to_string(other->pw_uid),
                                              "--regid=" + std::to_string(other->pw_gid),
                                              "--clear-groups",
                                              "env",
                                              "HOME=" + home.string(),
                                              "XDG_CONFIG_HOME=" + home.string() + "/.config",
                                              "XDG_DATA_HOME=" + home.string() + "/.local/share",
                                              "XDG_CACHE_HOME=" + home.string() + "/.cache",
                                              "XDG_RUNTIME_DIR=" + home.string() + "/run",
                                              "DISPLAY=",
                                              "WAYLAND_DISPLAY=",
                                              kProgram,
                                              "--unwired"};
    const std::filesystem::path otherLog = home / ".config/tev4/tev4.log";
    CommandResult second = RunCommand(asOther);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    const std::string log = ReadFileText(otherLog);
    ASSERT_NE(log.find("start-up complete"), std::string::npos) << second.output << log;
    const std::filesystem::path ini = IniNamedIn(log);
    EXPECT_EQ(ini.string().rfind((home / ".config/").string(), 0), 0u) << log;
    const std::string ownVideos = "\nVideoPath=" + (home / "Videos").string();
    std::string text = ReadFileText(ini);
    ASSERT_NE(text.find(ownVideos), std::string::npos) << text;

    text.replace(text.find(ownVideos), ownVideos.size(), "\nVideoPath=" + (m_dir.Path() / "home/Videos").string());
    WriteFileText(ini, text);
    std::filesystem::remove(otherLog);
    second = RunCommand(asOther);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    const std::string again = ReadFileText(otherLog);
    EXPECT_NE(again.find("start-up complete"), std::string::npos) << second.output << again;
    EXPECT_NE(again.find("is taken"), std::string::npos) << again;
    EXPECT_EQ(again.find("/home/Videos is taken"), std::string::npos) << again;
}

// The installation file shipped beside the program gives each user his own
// settings and data: the program ini below his configuration folder, his
// movies below his documents folder, and of the machine's files only the
// shared ini's list of users' folders names his.
TEST_F(ProgramStart, TheShippedInstallationKeepsEachUsersFilesInHisOwnFolders)
{
    {
        RunningProgram program(m_dir.Path() / "out.txt", {"--unwired"});
        ASSERT_EQ(program.WaitForExit(), 0) << ReadFileText(m_dir.Path() / "out.txt");
    }
    const std::filesystem::path home = m_dir.Path() / "home";
    EXPECT_EQ(Ini().string().rfind((home / ".config/ORVEX/").string(), 0), 0u) << ReadFileText(Log());
    EXPECT_TRUE(std::filesystem::is_directory(home / "Documents/tev4/AudioTemp"));
    const std::string userFolders = "\n" + std::string(getpwuid(geteuid())->pw_name) + "=" +
                                    Ini().parent_path().string() + "/\n";
    bool listed = false;
    for (const auto& file : std::filesystem::recursive_directory_iterator(m_dir.Path() / "machine")) {
        if (!file.is_regular_file())
            continue;
        std::string text = ReadFileText(file.path());
        std::erase(text, '\r');
        if (const size_t at = text.find(userFolders); at != std::string::npos) {
            listed = true;
            text.erase(at, userFolders.size());
        }
        EXPECT_EQ(text.find(home.string()), std::string::npos) << file.path() << ":\n" << text;
    }
    EXPECT_TRUE(listed) << "the shared ini lists the user's folder";
}

namespace {

// Colours of the program's screen: the movie window's view (its background
// or the strips of its tracks in the plain skin's two colours), the backdrop
// of the empty MDI client and the frame, and the captions.
// The light design's track rows and the backdrop of the frame's client.
bool IsMovieView(uint32_t c) { return c == Rgb(250, 251, 252) || c == Rgb(241, 243, 246); }
constexpr uint32_t kEmptyClient = Rgb(214, 219, 227);
bool IsCaption(uint32_t c) { return c == Rgb(153, 180, 209) || c == Rgb(191, 205, 219); }

} // namespace

// The window commands as a user gives them on an X display: the first movie
// window maximised and restored by its caption button keeps its caption;
// minimised by a quick click on its button it shows as a caption along
// the bottom, is listed in the top bar's Finestra menu and comes back by
// cascading; a second start shows its question and ends on "No". The main
// window fills the screen's work area with its caption in view, its top bar below.
TEST_F(ProgramStart, AMinimisedMovieComesBackAndASecondStartAsksOnADisplay)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    const std::filesystem::path shot = m_dir.Path() / "screen.rgb";
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    ASSERT_FALSE(WindowOf(program.Pid()).empty());
    ASSERT_TRUE(WaitForLog("start-up complete")) << ReadFileText(m_dir.Path() / "out.txt");
    // The new movie's window fills the pane below the top row, its view below the caption.
    ASSERT_TRUE(WaitForScreen(shot, [](const Screenshot& s) { return IsMovieView(s.At(300, 600)); }));
    EXPECT_TRUE(WaitForScreen(shot, [](const Screenshot& s) { return IsCaption(s.At(300, 487)); }))
        << "the layout's redraw paints the movie window's frame";
    // Beside the monitor and between the top bar and the docked windows the frame shows the backdrop.
    EXPECT_TRUE(WaitForScreen(
        shot, [](const Screenshot& s) { return s.At(1230, 200) == kEmptyClient && s.At(100, 60) == kEmptyClient; }));

    // Maximised it keeps its caption and view, the restore picture in its
    // maximise button's place (light where the maximise square's corner is
    // dark); the button restores it.
    const auto maximiseCorner = [](const Screenshot& s) { return (s.At(1231, 482) & 0xFF) < 0x60; };
    EXPECT_TRUE(WaitForScreen(shot, maximiseCorner)) << "the maximise picture";
    ASSERT_TRUE(Click(1235, 487)); // its maximise button
    EXPECT_TRUE(WaitForScreen(shot, [&](const Screenshot& s) {
        return IsCaption(s.At(300, 487)) && IsMovieView(s.At(300, 600)) && !maximiseCorner(s);
    })) << "maximised";
    std::this_thread::sleep_for(600ms); // no double click
    ASSERT_TRUE(Click(1235, 487));      // its restore button
    EXPECT_TRUE(WaitForScreen(shot, [&](const Screenshot& s) {
        return IsCaption(s.At(300, 487)) && IsMovieView(s.At(300, 600)) && maximiseCorner(s);
    })) << "restored in its place";

    ASSERT_TRUE(Click(1217, 487)); // its minimise button
    EXPECT_TRUE(WaitForScreen(shot, [](const Screenshot& s) {
        return s.At(300, 600) == kEmptyClient && IsCaption(s.At(80, 755));
    })) << "a caption along the bottom of the client, above the frame's bottom bar";

    ASSERT_TRUE(Click(232, 40)); // the top bar's Finestra
    EXPECT_TRUE(WaitForScreen(shot, [](const Screenshot& s) {
        // The menu's last row, on the menu's face, lists the movie window below the commands.
        int ink = 0;
        for (int y = 153; y < 163; ++y)
            for (int x = 220; x < 260; ++x)
                ink += (s.At(x, y) & 0xFF) < 100;
        return s.At(300, 159) == Rgb(240, 240, 240) && ink > 10;
    })) << "the movie window listed in the menu";
    ASSERT_TRUE(Click(248, 83)); // Sovrapponi
    EXPECT_TRUE(WaitForScreen(shot, [](const Screenshot& s) { return IsMovieView(s.At(300, 600)); }))
        << "cascading brought it back";

    // A second start asks in a box over its splash picture; "No" ends it.
    RunningProgram second(m_dir.Path() / "second.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    EXPECT_TRUE(WaitForScreen(shot, [](const Screenshot& s) {
        return s.At(640, 370) == Rgb(240, 240, 240) && s.At(100, 100) == Rgb(58, 110, 165);
    })) << "the question on the second program's screen";
    ASSERT_TRUE(RunCommand({"xdotool", "key", "n"}).exitCode == 0);
    EXPECT_EQ(second.WaitForExit(), 0) << ReadFileText(m_dir.Path() / "second.txt");
    EXPECT_EQ(program.Terminate(), 0) << ReadFileText(m_dir.Path() / "out.txt");
}

// Finestra > Affianca with two movies, as a user gives it on an X display:
// the pane is lower than two movie windows can be, so they stand side by
// side, each with its caption; the one not worked on shows a plain face, not
// the tracks drawn there before, and a click in it brings its own tracks.
TEST_F(ProgramStart, TiledMovieWindowsStandSideBySideOnADisplay)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    const std::filesystem::path shot = m_dir.Path() / "screen.rgb";
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    ASSERT_TRUE(WaitForLog("start-up complete")) << ReadFileText(m_dir.Path() / "out.txt");
    const std::string window = WindowOf(program.Pid());
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitForScreen(shot, [](const Screenshot& s) { return IsMovieView(s.At(900, 650)); }));
    ASSERT_TRUE(SendKeys(window, {"ctrl+n"}));
    ASSERT_TRUE(WaitForLog("new movie \"", 2)) << ReadFileText(Log());
    ASSERT_TRUE(WaitForScreen(shot, [](const Screenshot& s) { return IsMovieView(s.At(900, 650)); }))
        << "the new movie fills the pane";

    ASSERT_TRUE(Click(232, 40)); // the top bar's Finestra
    ASSERT_TRUE(WaitForScreen(shot, [](const Screenshot& s) { return s.At(349, 100) == Rgb(160, 160, 160); }))
        << "the menu's right border";
    ASSERT_TRUE(Click(244, 103)); // Affianca
    constexpr uint32_t kPlainFace = Rgb(171, 171, 171);
    const auto sideBySide = [&](int worked, int other) {
        return [=](const Screenshot& s) {
            return IsCaption(s.At(worked, 487)) && IsCaption(s.At(other, 487)) && IsMovieView(s.At(worked, 650)) &&
                   s.At(other, 650) == kPlainFace;
        };
    };
    // The two halves of the pane, the new movie first.
    constexpr int kLeft = 300, kRight = 940;
    EXPECT_TRUE(WaitForScreen(shot, sideBySide(kLeft, kRight))) << "tiled side by side";
    ASSERT_TRUE(Click(kRight, 650));
    EXPECT_TRUE(WaitForScreen(shot, sideBySide(kRight, kLeft))) << "the first movie worked on";
    EXPECT_EQ(program.Terminate(), 0) << ReadFileText(m_dir.Path() / "out.txt");
}

// The file menu's commands as a user gives them, by their shortcuts, on an X
// display: a new movie, and a project chosen in the open requester.
TEST_F(ProgramStart, NewAndOpenMakeAMovieWindowOnADisplay)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool"))
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    if (!InsideDisplay("1280x1024x24"))
        return;
    const std::filesystem::path movie = m_dir.Path() / "Holiday.MVM";
    std::filesystem::copy_file(tev::test::SourceDir() + "/fuzz/corpus/project/movie.MVM", movie);
    // The sanitizers' leak check would count the X libraries' own.
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    ASSERT_TRUE(WaitForLog("start-up complete")) << ReadFileText(m_dir.Path() / "out.txt");
    ASSERT_TRUE(WaitForLog("new movie \"")) << ReadFileText(Log());
    const std::string window = WindowOf(program.Pid());
    ASSERT_FALSE(window.empty());

    ASSERT_TRUE(SendKeys(window, {"ctrl+n"}));
    EXPECT_TRUE(WaitForLog("new movie \"", 2)) << ReadFileText(Log());

    ASSERT_TRUE(SendKeys(window, {"ctrl+o"}));
    std::this_thread::sleep_for(500ms); // the requester comes up
    ASSERT_EQ(RunCommand({"xdotool", "type", "--window", window, "--delay", "20", movie.string()}).exitCode, 0);
    ASSERT_TRUE(SendKeys(window, {"Return"}));
    EXPECT_TRUE(WaitForLog(movie.string() + " opened as \"Holiday\"")) << ReadFileText(Log());
    EXPECT_EQ(ReadFileText(Log()).find("No GlobalNewProjekt"), std::string::npos);
    EXPECT_EQ(program.Terminate(), 0) << ReadFileText(m_dir.Path() / "out.txt");
}

// The window menu's mixer entry opens the console on the new movie (its
// fader thumbs are the skin's green) and a second time closes it.
TEST_F(ProgramStart, TheWindowMenuOpensAndClosesTheMixerOnADisplay)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    const std::filesystem::path shot = m_dir.Path() / "screen.rgb";
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    ASSERT_TRUE(WaitForLog("start-up complete")) << ReadFileText(m_dir.Path() / "out.txt");
    ASSERT_TRUE(WaitForScreen(shot, [](const Screenshot& s) { return IsMovieView(s.At(300, 600)); }));
    const auto thumbs = [](const Screenshot& s) {
        int green = 0;
        for (int y = 0; y < 800; y += 2)
            for (int x = 0; x < 1280; x += 2)
                green += s.At(x, y) == Rgb(30, 200, 30);
        return green > 200;
    };
    ASSERT_FALSE(thumbs(TakeScreenshot(shot)));
    const auto mixerEntry = [] {
        return Click(232, 40) && (std::this_thread::sleep_for(500ms), Click(240, 131)); // Finestra > Mixer
    };
    ASSERT_TRUE(mixerEntry());
    EXPECT_TRUE(WaitForScreen(shot, thumbs)) << "the console with its faders";
    ASSERT_TRUE(mixerEntry());
    EXPECT_TRUE(WaitForScreen(shot, [&](const Screenshot& s) { return !thumbs(s); })) << "closed again";
    EXPECT_EQ(program.Terminate(), 0) << ReadFileText(m_dir.Path() / "out.txt");
}

namespace {

// The source file names of a movie's objects in file order, one a line, as
// an independent RIFF walk finds them; the walk fails on a chunk that does
// not end where its list ends.
CommandResult ObjectSourcesOfMovie(const std::filesystem::path& movie)
{
    return RunCommand({PythonInterpreter(), "-c",
                       "import struct,sys\n"
                       "d=open(sys.argv[1],'rb').read()\n"
                       "def walk(o,e):\n"
                       "  while o<e:\n"
                       "    cid,n=d[o:o+4],struct.unpack('<I',d[o+4:o+8])[0]\n"
                       "    if cid in (b'RIFF',b'LIST'): walk(o+12,o+8+n)\n"
                       "    elif cid==b'sfnm': print(d[o+8:o+8+n].split(b'\\0')[0].decode())\n"
                       "    o+=8+n+(n&1)\n"
                       "  assert o==e,(o,e)\n"
                       "walk(0,len(d))\n",
                       movie.string()});
}

bool MakeMedia(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{"ffmpeg", "-loglevel", "error", "-y"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunCommand(command).exitCode == 0;
}

} // namespace

// Media as a user brings them in on an X display: a clip made by ffmpeg
// (picture and tone), a picture and a sound dropped from the desktop on the
// movie window land as its objects, the clip with its sound beside it. Save
// As offers the user's documents folder and writes a movie that names them;
// given on the command line the program reads them back.
TEST_F(ProgramStart, DroppedMediaLandInTheMovieAndSaveAsNamesThem)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    const std::filesystem::path clip = m_dir.Path() / "clip.avi", picture = m_dir.Path() / "picture.png",
                                tone = m_dir.Path() / "tone.wav", shot = m_dir.Path() / "screen.rgb";
    ASSERT_TRUE(MakeMedia({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i",
                           "sine=frequency=440:sample_rate=48000", "-t", "1", "-c:v", "mpeg4", "-c:a", "pcm_s16le",
                           clip.string()}));
    ASSERT_TRUE(MakeMedia({"-f", "lavfi", "-i", "testsrc=size=320x240", "-frames:v", "1", picture.string()}));
    ASSERT_TRUE(MakeMedia({"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=44100", "-t", "1", tone.string()}));

    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    ASSERT_TRUE(WaitForLog("start-up complete")) << ReadFileText(m_dir.Path() / "out.txt");
    const std::string window = WindowOf(program.Pid());
    ASSERT_FALSE(window.empty());
    // The drop goes on the second video track (the time line's third row),
    // into the movie; its objects' pictures and waveforms fill the row above
    // their caption band.
    const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(Log());
    ASSERT_TRUE(timeLine.Known()) << ReadFileText(Log());
    constexpr int kDropRow = 2, kDropX = 300, kAboveCaption = 15;
    const int dropY = timeLine.RowMiddle(kDropRow), contentY = timeLine.RowBottom(kDropRow) - kAboveCaption;
    ASSERT_TRUE(WaitForScreen(shot, [&](const Screenshot& s) { return IsMovieView(s.At(kDropX, dropY)); }));
    // The pointer stands where the drop is, as after a user's drag.
    ASSERT_TRUE(RunCommand({"xdotool", "mousemove", std::to_string(kDropX), std::to_string(dropY)}).exitCode == 0);
    const auto dropFiles = [&](const std::vector<std::filesystem::path>& files) {
        const CommandResult drop = DropFiles(window, kDropX, dropY, files);
        EXPECT_EQ(drop.exitCode, 0) << drop.output;
    };
    // A file that cannot land is told (OK closes the message) and named in the log.
    WriteFileText(m_dir.Path() / "notes.txt", "text");
    dropFiles({m_dir.Path() / "notes.txt"});
    EXPECT_TRUE(WaitForScreen(shot, [](const Screenshot& s) { return s.At(640, 400) == Rgb(240, 240, 240); }));
    ASSERT_TRUE(RunCommand({"xdotool", "key", "Return"}).exitCode == 0);
    EXPECT_TRUE(WaitForLog("notes.txt could not be placed in \"Film.MVM\"")) << ReadFileText(Log());
    dropFiles({clip, picture, tone});
    for (const auto& file : {clip, picture, tone})
        EXPECT_TRUE(WaitForLog(file.string() + " placed in \"Film.MVM\"")) << ReadFileText(Log());
    // The files land one after another on the track under the pointer, from
    // the time under it; the view takes in the longer movie: the sound, last
    // of them, lies near the window's right edge, drawn over the track's
    // background (the second track's row).
    EXPECT_TRUE(WaitForScreen(shot, [&](const Screenshot& s) { return !IsMovieView(s.At(1200, contentY)); }));
    // The clip, first of them, shows its test picture's saturated bars in
    // its thumbnails; no object or track colour has them.
    EXPECT_TRUE(WaitForScreen(shot, [&](const Screenshot& s) {
        int saturated = 0;
        for (int x = timeLine.left + 2; x < timeLine.right - 2; ++x) {
            const uint32_t c = s.At(x, contentY);
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            saturated += std::max({r, g, b}) - std::min({r, g, b}) > 150;
        }
        return saturated > 10;
    }));

    // File > Salva con nome...: the requester's face over the empty client.
    // The top bar's File button shows pressed while its menu is open.
    ASSERT_TRUE(Click(21, 33));
    ASSERT_TRUE(WaitForScreen(shot, [](const Screenshot& s) { return s.At(15, 46) == Rgb(196, 211, 236); }));
    ASSERT_TRUE(Click(74, 105)); // Salva film con nome...
    ASSERT_TRUE(WaitForScreen(shot, [](const Screenshot& s) { return s.At(640, 560) == Rgb(240, 240, 240); }));
    ASSERT_EQ(RunCommand({"xdotool", "type", "--window", window, "--delay", "20", "Trip"}).exitCode, 0);
    ASSERT_TRUE(SendKeys(window, {"Return"}));
    const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Trip.MVM";
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie); })) << "saved in the user's documents";
    ASSERT_EQ(program.Terminate(), 0) << ReadFileText(m_dir.Path() / "out.txt");

    const CommandResult sources = ObjectSourcesOfMovie(movie);
    ASSERT_EQ(sources.exitCode, 0) << sources.output;
    std::multiset<std::string> named;
    std::istringstream lines(sources.output);
    for (std::string line; std::getline(lines, line);)
        named.insert(line);
    EXPECT_EQ(named, (std::multiset<std::string>{clip.string(), clip.string(), picture.string(), tone.string()}));

    // Read back by the program: every file the movie names is found, with
    // nothing to say about any of them.
    std::filesystem::remove(Log());
    RunningProgram again(m_dir.Path() / "again.txt", {movie.string()});
    EXPECT_TRUE(WaitForLog(movie.string() + " opened as \"Trip\"")) << ReadFileText(Log());
    EXPECT_EQ(again.Terminate(), 0);
    const std::string said = ReadFileText(m_dir.Path() / "again.txt");
    EXPECT_EQ(said.find("[message]"), std::string::npos) << said;
    EXPECT_EQ(said.find("[error]"), std::string::npos) << said;
}

// The service tables of the subsystems not built yet. Every other table's
// provider is part of the program and fills each of its entries at start-up.
const std::set<std::string> kTablesNotBuiltYet = {
    "MainFrameServices",       // 16 main frame and window layout
    "ViewServices",            // 17 arranger and storyboard views
    "MonitorServices",         // 18 video output and preview monitors
    "TransportServices",       // 19 transport window (its owner-drawn controls are built)
    "EffectPageServices",      // 20 effect pages
    "TempoServices",           // 22 tempo, beat detection and time-stretch
    "TitleServices",           // 23 titles and video style wizard
    "MusicServices",           // 24 music tools
    "MixerServices",           // 25 mixer console
    "CaptureServices",         // 26 capture
    "TvCaptureServices",       // 27 TV capture controllers
    "TvRecorderServices",      // 28 TV recorder
    "DiscServices",            // 29 disc authoring
    "MediaDbServices",         // 30 media database
    "ExplorerLibraryServices", // 31 media explorer library
    "ExplorerServices",        // 32 media explorer pane
    "OnlineServices",          // 33 online services
    "SettingsDialogServices",  // 34 settings and property dialogs
    "MaintenanceServices",     // 35 system integration and maintenance
};

// Entries of built subsystems still empty, grouped by what they wait for.
// Each leaves this list when its provider comes to fill it.
const std::set<std::string> kWaitingInBuiltSubsystems = {
    // Their companions come first: the arranger's pop-up menu, and the
    // new-project settings that give an arrangement its track layout type.
    "VideoServices.GetPopupMenuKind",
    "ModelServices.GetArrangementModeSetting",
    // The restoration dialog of the freehand filter.
    "RestorationServices.AskFreehandFilter",
    // No reader of this build gives a picture's caption style and box.
    "VideoServices.GetCaptionStyle",
    "VideoServices.GetCaptionBox",
    // Nothing says yet what they do beyond their names: the neutral answers stand.
    "ModelServices.SyncLinkedObjects",
    "ModelServices.InitVipTemplates",
    "ModelServices.SetupInitialMovieState",
    "ModelServices.ReleaseOtherProjectsObjectData",
    "ModelServices.OnObjectRightDoubleClick",
    "PictureServices.RewriteVideoFromReader",
    "PictureServices.IsProtectedPicture",
    "PictureServices.ShowFrameCacheSettingsDialog",
    "PictureServices.MeasureFrameCacheSpeed",
    "PictureServices.TestFrameCacheReaders",
    "SettingsServices.GetDefaultFades",
    // The marker drawing asks for it: the video engine's object-bound
    // markers are not made yet.
    "VideoServices.RefreshObjectMarkers",
};

// The architecture notes' list of what waits for its provider, one line a table:
// "- 17 arranger and storyboard views (`ViewServices`): A, B, C".
std::string GroupedForNotes(const std::vector<std::array<std::string, 4>>& entries)
{
    std::string text;
    std::string table;
    for (const auto& [subsystem, name, owner, entry] : entries) {
        if (owner != table) {
            text += (table.empty() ? "" : "\n") + std::string("- ") + subsystem + " " + name + " (`" + owner + "`): ";
            table = owner;
        } else {
            text += ", ";
        }
        text += entry;
    }
    return table.empty() ? text : text + "\n";
}

TEST_F(ProgramStart, UnwiredListsOnlyTheEntriesOfSubsystemsNotBuiltYet)
{
    RunningProgram program(m_dir.Path() / "out.txt", {"--unwired"});
    ASSERT_EQ(program.WaitForExit(), 0) << ReadFileText(m_dir.Path() / "out.txt");
    const std::string log = ReadFileText(Log());
    ASSERT_NE(log.find("start-up complete"), std::string::npos) << log;

    // "17 arranger and storyboard views  ViewServices.SnapPosition"
    const std::regex line("^(\\d+) ([^\\n]*?)  (\\w+)\\.(\\w+)$");
    std::istringstream output(ReadFileText(m_dir.Path() / "out.txt"));
    std::vector<std::array<std::string, 4>> entries;
    std::set<std::string> names;
    std::vector<std::string> misplaced;
    for (std::string text; std::getline(output, text);) {
        std::smatch found;
        if (!std::regex_match(text, found, line))
            continue;
        entries.push_back({found[1].str(), found[2].str(), found[3].str(), found[4].str()});
        const std::string name = found[3].str() + '.' + found[4].str();
        EXPECT_TRUE(names.insert(name).second) << "listed twice: " << text;
        if (!kTablesNotBuiltYet.count(found[3].str()) && !kWaitingInBuiltSubsystems.count(name))
            misplaced.push_back(text);
    }
    EXPECT_TRUE(misplaced.empty()) << "entries of built subsystems left empty:\n"
                                   << ::testing::PrintToString(misplaced);
    // An entry a built subsystem has come to fill leaves the waiting list.
    for (const std::string& waiting : kWaitingInBuiltSubsystems)
        EXPECT_TRUE(names.count(waiting)) << waiting << " is filled now: take it off the waiting list";
    EXPECT_FALSE(entries.empty());
    // The log counts the same entries.
    EXPECT_NE(log.find(std::to_string(entries.size()) + " service entries wait for their providers"), std::string::npos)
        << log;

    // The architecture notes say the same.
    const std::string notes = ReadFileText(tev::test::SourceDir() + "/docs/ARCHITECTURE.md");
    const std::string begin = "<!-- unwired services -->\n", end = "<!-- end of unwired services -->";
    const size_t from = notes.find(begin), to = notes.find(end);
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos)
        << "docs/ARCHITECTURE.md has no list of unwired services";
    EXPECT_EQ(notes.substr(from + begin.size(), to - from - begin.size()), GroupedForNotes(entries));
}
