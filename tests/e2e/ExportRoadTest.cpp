// The last steps of making a video in the real program on a private X
// display, as a user takes them with mouse and keys: the movie saved, the
// program quit and started again with the movie on its command line, and
// the movie exported through the quick export configuration, with what the
// exports hold read back by ffmpeg's tools.
#include "ExportRoadSupport.h"
#include "PrivateMounts.h"

#include <gtest/gtest.h>

using namespace tev::test;
using namespace std::chrono_literals;

namespace {

// The points below are pixels of the display the roads are walked on.
constexpr int kSaveAsY = kFileMenuSaveAsY, kQuitY = kFileMenuQuitY;
constexpr int kMpeg4Y = kExportMpeg4Y, kDvY = kExportDvY;
// The movie's track the clips are dropped on, how far right of the movie's
// start (the exports ask about the gap before the clip) and how far below
// the track's top their thumbnails show.
constexpr int kThumbnailsBelowTop = 8;
// Long enough for the export's progress to show.
constexpr int kExportSeconds = 12;
// A movie whose export still runs when Escape comes, on a fast machine too.
constexpr int kCancelledExportSeconds = 90;

// The progress window's bar, in its blue, over the middle of the screen.
bool ShowsProgressBar(const Screenshot& s)
{
    int bar = 0;
    for (int y = 330; y < 460; y += 2)
        for (int x = 300; x < 900; x += 2)
            bar += s.At(x, y) == Rgb(51, 96, 155);
    return bar > 20;
}

// An export of the movie holding the clip after a gap, as ffprobe and
// ffmpeg read it: PAL frames and 48 kHz stereo sound in the codecs named,
// the gap and the clip long, each frame the engine's (black in the gap)
// after the codec's losses.
void ExpectEnginesFrames(const std::filesystem::path& file, const std::filesystem::path& clip, const char* video,
                         const char* audio)
{
    auto probe = ProbeMedia(file);
    EXPECT_EQ(probe["v.codec_name"], video);
    EXPECT_EQ(probe["v.width"] + "x" + probe["v.height"], "720x576");
    EXPECT_EQ(probe["v.r_frame_rate"], "25/1");
    EXPECT_EQ(probe["a.codec_name"], audio);
    EXPECT_EQ(probe["a.sample_rate"], "48000");
    EXPECT_EQ(probe["a.channels"], "2");
    const double gap = std::atof(probe["format.duration"].c_str()) - kExportSeconds;
    EXPECT_GE(gap, 0.0);
    EXPECT_LT(gap, 1.0) << "the drop's gap before the clip";
    const std::filesystem::path reference = file.string() + ".reference.mkv";
    ASSERT_TRUE(MakeReference(clip, gap, reference));
    int frames = 0;
    const double worst = WorstFramePsnr(file, reference, file.string() + ".psnr", &frames);
    EXPECT_NEAR(frames, (kExportSeconds + gap) * 25, 1.5);
    EXPECT_GE(worst, 35.0) << file;
}

// The source files a movie's objects name, in file order, as an independent
// RIFF walk finds them; empty when a chunk does not end where its list ends.
std::vector<std::string> ObjectSourcesOf(const std::filesystem::path& movie)
{
    const CommandResult walk = RunCommand({PythonInterpreter(), "-c",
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
    std::vector<std::string> sources;
    std::istringstream lines(walk.output);
    for (std::string line; walk.exitCode == 0 && std::getline(lines, line);)
        sources.push_back(line);
    return sources;
}

// The clip's test picture shows its saturated bars in the thumbnails of its
// object on the arranger's row at `y`; no object or track colour has them.
bool ShowsClipThumbnails(const Screenshot& s, const TimeLineOnScreen& timeLine)
{
    const int y = timeLine.RowTop(kDropRow) + kThumbnailsBelowTop;
    int saturated = 0;
    for (int x = timeLine.left + 2; x < timeLine.right - 2; ++x) {
        const uint32_t c = s.At(x, y);
        const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
        saturated += std::max({r, g, b}) - std::min({r, g, b}) > 150;
    }
    return saturated > 10;
}

class ExportRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg", "ffprobe"})
            if (!OnPath(tool))
                GTEST_SKIP() << "Xvfb, xdotool, import, ffmpeg and ffprobe are needed";
        PrepareProgramHome(m_dir.Path());
    }

    // Where every road here begins: a counter clip of `seconds` dropped on
    // the movie of a program just started (its output in "out.txt"), the
    // movie saved as "Trip". "" when it went well, else what went wrong.
    std::string OpenTheMovie(int seconds)
    {
        if (!MakeCounterClip(m_clip, seconds))
            return "no clip";
        m_program = Start("out.txt");
        if (m_window.empty())
            return "no window: " + Said("out.txt");
        if (!DropClip(m_clip))
            return "the clip not dropped: " + ReadFileText(Log());
        if (!SaveAs("Trip"))
            return "the movie not saved: " + ReadFileText(Log());
        return "";
    }
    // The sources the saved movie names: the clip's picture and its sound.
    std::vector<std::string> ClipSources() const { return {m_clip.string(), m_clip.string()}; }

    std::filesystem::path Log() const { return ProgramLog(m_dir.Path()); }
    std::filesystem::path Documents() const { return m_dir.Path() / "home/Documents/tev4"; }
    std::filesystem::path Shot() const { return m_dir.Path() / "screen.rgb"; }
    std::string Said(const char* output) const { return ReadFileText(m_dir.Path() / output); }

    std::unique_ptr<RunningProgram> Start(const char* output, const std::vector<std::string>& arguments = {})
    {
        auto program = std::make_unique<RunningProgram>(m_dir.Path() / output, arguments,
                                                        std::vector<std::string>{"LSAN_OPTIONS=detect_leaks=0"}, true);
        EXPECT_TRUE(WaitForLogLine(Log(), "start-up complete")) << Said(output);
        m_window = WindowOf(program->Pid());
        EXPECT_FALSE(m_window.empty());
        EXPECT_TRUE(ShowEditScreen(Shot()));
        return program;
    }

    // The clip dropped on the movie window, its objects then dragged to the
    // movie's start; true once the movie holds it.
    bool DropClip(const std::filesystem::path& clip)
    {
        return DropOnMovie(clip) && WaitForLogLine(Log(), clip.string() + " placed in \"Film.MVM\"");
    }
    // A file dropped from the desktop where the pointer is, over the movie.
    bool DropOnMovie(const std::filesystem::path& file)
    {
        const CommandResult drop = DropOnTimeLine(m_window, WaitForTimeLineOnScreen(Log()), kDropRow, {file},
                                                  kDropIntoRow);
        EXPECT_EQ(drop.exitCode, 0) << drop.output;
        return drop.exitCode == 0;
    }

    // File > Salva con nome..., the name typed into the requester.
    bool SaveAs(const std::string& name)
    {
        if (!Click(kFileMenuX, kFileMenuY) || !WaitForScreen(Shot(), FileMenuOpen) || !Click(74, kSaveAsY) ||
            !WaitForScreen(Shot(), [](const Screenshot& s) { return IsDialogFace(s.At(640, 560)); }))
            return false;
        return RunCommand({"xdotool", "type", "--window", m_window, "--delay", "20", name}).exitCode == 0 &&
               SendKeys(m_window, {"Return"}) &&
               WaitUntil([&] { return std::filesystem::exists(Documents() / (name + ".MVM")); });
    }

    // File > Esporta film > the entry at `entryY`, the quick export
    // configuration's OK (its face saved as `screenshot`), "Ignora" for the
    // gap the drop left; notes whether the progress window showed.
    bool RunQuickExport(int entryY, const std::string& screenshot, bool* progressShown)
    {
        if (!OpenQuickExport(Shot(), entryY))
            return false;
        SaveScreenPng(screenshot);
        if (!Click(kQuickExportOkX, kQuickExportOkY) || !Answer(kGapIgnoreX, kGapIgnoreY, GapQuestionShown)) // "Ignora"
            return false;
        if (progressShown)
            // A loaded machine may take long to open the encoders before the bar moves.
            *progressShown = WaitForScreen(
                Shot(), [](const Screenshot& s) { return ShowsProgressBar(s); }, 60s);
        if (progressShown)
            SaveScreenPng(*progressShown ? "export-road-progress" : "export-road-no-progress");
        return true;
    }

    // Waits until the export's file holds the whole movie, the progress
    // window has gone and the box that ends the export has named the file;
    // its OK closes it.
    bool WaitForExport(const std::filesystem::path& file)
    {
        return WaitUntil([&] {
                   return std::atof(ProbeMedia(file)["format.duration"].c_str()) >= kExportSeconds &&
                          !ShowsProgressBar(TakeScreenshot(Shot()));
               }) &&
               WaitForLogLine(Log(), "export finished: " + file.string()) && WaitForScreen(Shot(), FinishedBoxShown) &&
               SaveScreenPng("export-road-finished") && Answer(kFinishedOkX, kFinishedOkY, FinishedBoxShown);
    }

    // The box that `shown` sees answered with its button at (x, y).
    bool Answer(int x, int y, const std::function<bool(const Screenshot&)>& shown)
    {
        return AnswerBox(Shot(), x, y, shown);
    }

    // After an export that stopped: the movie on the screen as it was, the
    // program still running (and ending cleanly), the saved movie unchanged
    // and no file under the target's name. "" or what was wrong.
    std::string MovieAsItWasAndNoFile(const std::filesystem::path& target)
    {
        const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(Log());
        if (!WaitForScreen(Shot(), [&](const Screenshot& s) {
                return !ShowsSign(s, 430, 340, Sign::Stop) && ShowsClipThumbnails(s, timeLine);
            }))
            return "the movie not back as it was";
        if (std::filesystem::exists(target))
            return "a half-written " + target.string();
        if (!m_program->Running())
            return "the program ended";
        if (ObjectSourcesOf(Documents() / "Trip.MVM") != ClipSources())
            return "the movie changed";
        if (const int code = m_program->Terminate(); code != 0)
            return "the program ended with " + std::to_string(code) + ": " + Said("out.txt");
        return "";
    }

    TempDir m_dir;
    std::string m_window;
    const std::filesystem::path m_clip = m_dir.Path() / "clip.avi";
    std::unique_ptr<RunningProgram> m_program;
};

} // namespace

// Saved, quit from the File menu and started again with the movie on the
// command line, the program shows the movie as it was: the clip's picture
// and its sound, which a second save names as the first did.
TEST_F(ExportRoad, AMovieSavedAndGivenOnTheCommandLineComesBackAsItWas)
{
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_EQ(OpenTheMovie(4), "");
    const std::filesystem::path movie = Documents() / "Trip.MVM";
    const std::vector<std::string> sources = ObjectSourcesOf(movie);
    EXPECT_EQ(sources, ClipSources()) << "the picture and its sound";

    // File > Esci ends the program, with nothing left to ask.
    ASSERT_TRUE(ChooseMenuEntry(Shot(), kFileMenuX, kFileMenuY, 40, kQuitY));
    EXPECT_EQ(m_program->WaitForExit(), 0) << Said("out.txt");

    auto again = Start("again.txt", {movie.string()});
    EXPECT_TRUE(WaitForLogLine(Log(), movie.string() + " opened as \"Trip\"")) << ReadFileText(Log());
    const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(Log());
    EXPECT_TRUE(WaitForScreen(Shot(), [&](const Screenshot& s) { return ShowsClipThumbnails(s, timeLine); }));
    const std::string said = Said("again.txt");
    EXPECT_EQ(said.find("[message]"), std::string::npos) << said;
    EXPECT_EQ(said.find("[error]"), std::string::npos) << said;
    // Saved again, the movie names what it named before.
    ASSERT_TRUE(SaveAs("Again")) << ReadFileText(Log());
    EXPECT_EQ(ObjectSourcesOf(Documents() / "Again.MVM"), sources);
    EXPECT_EQ(again->Terminate(), 0) << Said("again.txt");
}

// The movie exported as a user does it: File > Esporta film, the quick
// export configuration's OK, the progress in the status line; ffprobe reads
// the MPEG-4 and the DV file with the movie's length, frame rate, size and
// sound, and every decoded frame matches the engine's frame at its time.
TEST_F(ExportRoad, TheMovieExportsToMpeg4AndDvWithTheEnginesFrames)
{
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_EQ(OpenTheMovie(kExportSeconds), "");

    // A movie this short may be written before the progress window is seen:
    // the Escape road, with a longer one, sees it.
    ASSERT_TRUE(RunQuickExport(kMpeg4Y, "export-road-quick-export", nullptr));
    const std::filesystem::path mp4 = Documents() / "Trip.mp4";
    EXPECT_TRUE(WaitForExport(mp4)) << ReadFileText(Log());
    ExpectEnginesFrames(mp4, m_clip, "h264", "aac");

    ASSERT_TRUE(RunQuickExport(kDvY, "export-road-quick-export-dv", nullptr));
    const std::filesystem::path dv = Documents() / "Trip.AVI";
    EXPECT_TRUE(WaitForExport(dv)) << ReadFileText(Log());
    ExpectEnginesFrames(dv, m_clip, "dvvideo", "pcm_s16le");
    EXPECT_EQ(m_program->Terminate(), 0) << Said("out.txt");
}

// Escape during an export asks whether to stop it; stopped, the program
// keeps running with the movie as it was and leaves no half-written file
// under the target name.
TEST_F(ExportRoad, EscapeStopsAnExportAndLeavesNoHalfWrittenFile)
{
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_EQ(OpenTheMovie(kCancelledExportSeconds), "");
    bool progressShown = false;
    ASSERT_TRUE(RunQuickExport(kMpeg4Y, "export-road-cancel", &progressShown));
    ASSERT_TRUE(progressShown);
    const auto cancelQuestion = [](const Screenshot& s) { return ShowsSign(s, 425, 340, Sign::Question); };
    ASSERT_TRUE(SendKeys(m_window, {"Escape"}));
    ASSERT_TRUE(WaitForScreen(Shot(), cancelQuestion, 60s));
    SaveScreenPng("export-road-cancel-question");
    ASSERT_TRUE(Answer(728, 464, cancelQuestion)); // "Sì"
    const std::filesystem::path mp4 = Documents() / "Trip.mp4";
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(mp4); })) << "no half-written file";
    const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(Log());
    EXPECT_TRUE(WaitForScreen(Shot(), [&](const Screenshot& s) {
        return !ShowsProgressBar(s) && !ShowsSign(s, 425, 340, Sign::Question) && ShowsClipThumbnails(s, timeLine);
    })) << "the movie as it was, nothing left open";
    EXPECT_TRUE(m_program->Running());
    EXPECT_EQ(ObjectSourcesOf(Documents() / "Trip.MVM"), ClipSources());
    // Nothing changed: the program ends without a question.
    EXPECT_EQ(m_program->Terminate(), 0) << Said("out.txt");
}

// A damaged clip (an MP4 cut short) and a picture of 20,000 x 20,000 pixels
// dropped on the movie: each is named in a clear message that OK closes,
// the program keeps running and the movie keeps what it held.
TEST_F(ExportRoad, DamagedAndHugeMediaAreToldAndTheMovieKeepsWhatItHeld)
{
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path broken = m_dir.Path() / "broken.mp4", huge = m_dir.Path() / "huge.png";
    ASSERT_TRUE(MakeTruncatedMp4(broken));
    ASSERT_TRUE(MakeHugePng(huge, 20000, 20000));
    ASSERT_EQ(OpenTheMovie(2), "");
    for (const auto& bad : {broken, huge}) {
        SCOPED_TRACE(bad.filename().string());
        ASSERT_TRUE(DropOnMovie(bad));
        EXPECT_TRUE(WaitForScreen(
            Shot(), [](const Screenshot& s) { return IsDialogFace(s.At(800, 350)); }, 30s))
            << "the message";
        SaveScreenPng("export-road-bad-" + bad.stem().string());
        ASSERT_TRUE(SendKeys(m_window, {"Return"}));
        EXPECT_TRUE(WaitForLogLine(Log(), bad.string() + " could not be placed in \"Trip.MVM\""))
            << ReadFileText(Log());
        EXPECT_TRUE(WaitForScreen(Shot(), [](const Screenshot& s) { return !IsDialogFace(s.At(800, 350)); }));
        EXPECT_TRUE(m_program->Running());
    }
    const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(Log());
    EXPECT_TRUE(WaitForScreen(Shot(), [&](const Screenshot& s) { return ShowsClipThumbnails(s, timeLine); }));
    // The refused drops still count as changes: the exit asks to save, "No"
    // ends it with the movie as saved.
    kill(m_program->Pid(), SIGTERM);
    ASSERT_TRUE(WaitForScreen(Shot(), [](const Screenshot& s) { return IsDialogFace(s.At(800, 350)); }));
    ASSERT_TRUE(Click(728, 464)); // "No"
    EXPECT_EQ(m_program->WaitForExit(), 0) << Said("out.txt");
    EXPECT_EQ(ObjectSourcesOf(Documents() / "Trip.MVM"), ClipSources());
}

// An export into a folder on a disk that fills up (a small tmpfs of its own):
// the program says so, keeps running, and leaves no half-written file.
TEST_F(ExportRoad, AFullDiskStopsTheExportWithAMessageAndLeavesNoHalfWrittenFile)
{
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path full = m_dir.Path() / "full";
    const std::string failure = InPrivateMounts([&]() -> std::string {
        if (const std::string mounted = MountTmpfs(full.string()); !mounted.empty())
            return mounted;
        if (const std::string opened = OpenTheMovie(kExportSeconds); !opened.empty())
            return opened;
        if (!OpenQuickExport(Shot(), kMpeg4Y))
            return "no quick export configuration";
        const std::string target = (full / "Trip.mp4").string();
        if (!Click(614, kQuickExportTargetY) || !SendKeys(m_window, {"End", "shift+Home", "BackSpace"}) ||
            RunCommand({"xdotool", "type", "--window", m_window, "--delay", "10", target}).exitCode != 0 ||
            !Click(kQuickExportOkX, kQuickExportOkY))
            return "the target not typed";
        // The dialog's own check sees the little room and asks first.
        if (!WaitForScreen(Shot(), [](const Screenshot& s) { return ShowsSign(s, 420, 320, Sign::Warning); }))
            return "no question about the room";
        if (!Answer(742, 482, [](const Screenshot& s) { return ShowsSign(s, 420, 320, Sign::Warning); }) ||
            !Answer(kGapIgnoreX, kGapIgnoreY, GapQuestionShown)) // "Ignora" twice
            return "no gap question";
        // The disk fills: the export stops and says so.
        if (!WaitForScreen(
                Shot(), [](const Screenshot& s) { return ShowsSign(s, 430, 340, Sign::Stop); }, 60s))
            return "no message about the full disk";
        SaveScreenPng("export-road-full-disk");
        if (!Answer(806, 466, [](const Screenshot& s) { return ShowsSign(s, 430, 340, Sign::Stop); })) // "OK"
            return "no OK";
        return MovieAsItWasAndNoFile(target);
    });
    EXPECT_EQ(failure, "");
}

// An export into a folder that takes no files (a read-only mount): every OK
// says why and keeps the typed path; once the path is mended the export
// runs, and its end names the written file.
TEST_F(ExportRoad, AReadOnlyFolderIsToldAndTheFinishedExportNamesItsFile)
{
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path readOnly = m_dir.Path() / "read-only";
    const std::string failure = InPrivateMounts([&]() -> std::string {
        if (const std::string mounted = MountTmpfs(readOnly.string()); !mounted.empty())
            return mounted;
        if (mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return "no read-only remount";
        if (const std::string opened = OpenTheMovie(kExportSeconds); !opened.empty())
            return opened;
        if (!OpenQuickExport(Shot(), kMpeg4Y))
            return "no quick export configuration";
        const auto typeTarget = [&](const std::filesystem::path& target) {
            return Click(614, kQuickExportTargetY) && SendKeys(m_window, {"End", "shift+Home", "BackSpace"}) &&
                   RunCommand({"xdotool", "type", "--window", m_window, "--delay", "10", target.string()}).exitCode ==
                       0;
        };
        if (!typeTarget(readOnly / "Trip.mp4"))
            return "the target not typed";
        // Twice: the second OK neither moves the path elsewhere nor exports.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!Click(kQuickExportOkX, kQuickExportOkY) || !WaitForScreen(Shot(), WarningBoxShown))
                return "no message about the read-only folder, OK " + std::to_string(attempt + 1);
            SaveScreenPng("export-road-read-only-folder");
            if (!Answer(kReadOnlyOkX, kReadOnlyOkY, WarningBoxShown))
                return "the message did not close";
        }
        if (std::filesystem::exists(Documents() / "Trip.mp4"))
            return "the export went to another folder";
        const std::filesystem::path mended = Documents() / "Mended.mp4";
        if (!typeTarget(mended) || !Click(kQuickExportOkX, kQuickExportOkY) ||
            !Answer(kGapIgnoreX, kGapIgnoreY, GapQuestionShown)) // "Ignora"
            return "the mended path did not export";
        if (!WaitForExport(mended))
            return "the export did not finish: " + ReadFileText(Log());
        return m_program->Terminate() == 0 ? "" : "the program did not end well";
    });
    EXPECT_EQ(failure, "");
}

// A clip that vanishes after it was placed (moved away on the disk): the
// export stops with a message that names it, the program keeps running, the
// movie keeps what it held and no file is left under the target's name.
TEST_F(ExportRoad, AClipThatVanishedAfterItsImportIsToldAtTheExport)
{
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_EQ(OpenTheMovie(kExportSeconds), "");
    std::filesystem::rename(m_clip, m_dir.Path() / "moved.avi");
    ASSERT_TRUE(RunQuickExport(kMpeg4Y, "export-road-vanished-quick-export", nullptr));
    const auto stopShown = [](const Screenshot& s) { return ShowsSign(s, 430, 340, Sign::Stop); };
    EXPECT_TRUE(WaitForScreen(Shot(), stopShown, 60s)) << ReadFileText(Log());
    SaveScreenPng("export-road-vanished");
    ASSERT_TRUE(Answer(806, 466, stopShown)); // "OK"
    EXPECT_EQ(MovieAsItWasAndNoFile(Documents() / "Trip.mp4"), "");
}
