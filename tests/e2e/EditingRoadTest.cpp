// The editing road in the real program on a private X display, as a person
// walks it with mouse and keys: the main screen on a fresh home, a new
// movie, a clip, a photo and a music file brought in from the desktop, the
// arranger showing them as objects. Each step is checked as the user sees it
// (the screen's pixels) and as the program proves it (its log, its files).
#include "MediaClips.h"
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// The display the road is walked on; the points below are its pixels.
constexpr const char* kScreen = "1280x800x24";
// The movie window's arranger: where the files are dropped (the second
// track), the rows of its first video track's thumbnails and of the clip's
// sound on the track below, and the view's left and right ends.
constexpr int kDropX = 300, kDropY = 600;
constexpr int kThumbnailRow = 579, kWaveformTop = 578, kWaveformBottom = 592, kClipSoundRow = 612;
constexpr int kViewLeft = 15, kViewRight = 1262;
constexpr uint32_t kObjectFrame = Rgb(188, 195, 206);

bool IsMovieView(uint32_t c) { return c == Rgb(250, 251, 252) || c == Rgb(241, 243, 246); }
int Red(uint32_t c) { return int(c >> 16 & 0xFF); }
int Green(uint32_t c) { return int(c >> 8 & 0xFF); }
int Blue(uint32_t c) { return int(c & 0xFF); }
bool IsGrey(uint32_t c) { return Red(c) == Green(c) && Green(c) == Blue(c); }

// A run of pixels of one kind along a row: [left, right).
struct PixelRun {
    int left = 0, right = 0;
    uint32_t colour = 0;
};

std::vector<PixelRun> RunsOnRow(const Screenshot& shot, int y, int from, int to,
                                const std::function<bool(uint32_t)>& kind)
{
    std::vector<PixelRun> runs;
    for (int x = from; x < to; ++x) {
        const uint32_t c = shot.At(x, y);
        if (!kind(c))
            continue;
        if (!runs.empty() && runs.back().right == x && runs.back().colour == c)
            ++runs.back().right;
        else
            runs.push_back({x, x + 1, c});
    }
    return runs;
}

// The left ends of the object frames along a row of the view.
std::vector<int> ObjectEdges(const Screenshot& shot, int y)
{
    std::vector<int> edges;
    for (const PixelRun& run : RunsOnRow(shot, y, kViewLeft, kViewRight, [](uint32_t c) { return c == kObjectFrame; }))
        edges.push_back(run.left);
    return edges;
}

// An object as the log says it was placed: its file and its span in samples.
struct PlacedObject {
    std::string file;
    long from = 0, to = 0;
};

std::vector<PlacedObject> PlacedObjects(const std::string& log)
{
    std::vector<PlacedObject> placed;
    const std::regex line("([^\\n]*) placed in \"[^\"]*\" from (-?\\d+) to (-?\\d+)");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        std::string file = (*it)[1].str();
        file = file.substr(file.find(": ") == std::string::npos ? 0 : file.find(": ") + 2);
        placed.push_back({file, std::stol((*it)[2].str()), std::stol((*it)[3].str())});
    }
    return placed;
}

class EditingRoad : public ::testing::Test {
protected:
    void SetUp() override { PrepareProgramHome(m_dir.Path()); }

    std::filesystem::path Log() const { return ProgramLog(m_dir.Path()); }
    bool WaitForLog(const std::string& line, int count = 1) const { return WaitForLogLine(Log(), line, count); }
    std::string Output() const { return ReadFileText(m_dir.Path() / "out.txt"); }
    bool WaitFor(const std::function<bool(const Screenshot&)>& shows) const
    {
        return WaitForScreen(m_dir.Path() / "screen.rgb", shows, std::chrono::seconds(30));
    }
    Screenshot Shot() const { return TakeScreenshot(m_dir.Path() / "screen.rgb"); }

    TempDir m_dir;
};

} // namespace

TEST_F(EditingRoad, ImportAndArrangeAClipAPhotoAndMusic)
{
    if (!OnPath("xvfb-run") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "xvfb-run, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path clip = m_dir.Path() / "clip.avi", photo = m_dir.Path() / "photo.png",
                                music = m_dir.Path() / "music.wav";
    constexpr int kClipSeconds = 4;
    ASSERT_TRUE(MakeCounterClip(clip.string(), kClipSeconds));
    ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                          "color=0x3060c0:s=320x240,drawbox=x=80:y=60:w=160:h=120:color=0xe0a020:t=fill", "-frames:v",
                          "1", photo.string()})
                  .exitCode,
              0);
    // Music as it often comes: 44.1 kHz, beside the camera's 48 kHz.
    ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                          "aevalsrc='0.8*sin(2*PI*330*t)':s=44100:d=6", music.string()})
                  .exitCode,
              0);

    // 1. The main screen on a fresh home: the menu bar, the media
    // explorer's page, the black monitor with the transport below it and
    // an empty arrangement, in the light design.
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    const std::string window = WaitForWindowTitled("^tev4$");
    ASSERT_FALSE(window.empty()) << Output();
    ASSERT_TRUE(WaitForLog("start-up complete")) << Output();
    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        const bool menuBar = s.At(300, 33) == Rgb(240, 240, 240) && Red(s.At(22, 33)) < 100;
        const bool explorer = s.At(400, 300) == Rgb(240, 240, 240);
        const bool monitor = s.At(900, 200) == Rgb(0, 0, 0) && s.At(1000, 300) == Rgb(0, 0, 0);
        int transportIcons = 0;
        for (int x = 745; x < 1190; ++x)
            transportIcons += Red(s.At(x, 439)) < 100;
        bool emptyArrangement = true;
        for (int y = 530; y < 740; y += 3)
            for (int x = 120; x < 1250; x += 7)
                emptyArrangement = emptyArrangement && IsMovieView(s.At(x, y));
        return menuBar && explorer && monitor && transportIcons > 10 && emptyArrangement;
    })) << "the main screen's panes";

    // 2. A new movie with Ctrl+N, then the three files dropped from the
    // desktop on its second track.
    ASSERT_TRUE(SendKeys(window, {"ctrl+n"}));
    ASSERT_TRUE(WaitForLog("new movie \"", 2)) << ReadFileText(Log());
    ASSERT_TRUE(RunCommand({"xdotool", "mousemove", std::to_string(kDropX), std::to_string(kDropY)}).exitCode == 0);
    const CommandResult drop = DropFiles(window, kDropX, kDropY, {clip, photo, music});
    ASSERT_EQ(drop.exitCode, 0) << drop.output;
    for (const auto& file : {clip, photo, music})
        ASSERT_TRUE(WaitForLog(file.string() + " placed in")) << ReadFileText(Log());

    // 3. The arranger shows them one after another: the clip with its
    // sound on the track below, the photo, the music; each where its span
    // in the movie says, on the one scale of the view.
    const std::vector<PlacedObject> placed = PlacedObjects(ReadFileText(Log()));
    ASSERT_EQ(placed.size(), 3u) << ReadFileText(Log());
    const auto find = [&](const std::filesystem::path& file) {
        for (const PlacedObject& object : placed)
            if (object.file == file.string())
                return object;
        ADD_FAILURE() << file << " not placed";
        return PlacedObject{};
    };
    const PlacedObject clipObject = find(clip), photoObject = find(photo), musicObject = find(music);
    EXPECT_EQ(photoObject.from, clipObject.to);
    EXPECT_EQ(musicObject.from, photoObject.to);
    const double samplesPerSecond = double(clipObject.to - clipObject.from) / kClipSeconds;

    // The clip's left end and the music's right end give the view's scale;
    // the photo's and the music's left ends lie where it puts them. The
    // view is redrawn for the longer movie: it is waited for.
    Screenshot shot;
    std::vector<int> edges;
    double pixelsPerSample = 0;
    const auto xOf = [&](long sample) {
        return edges.front() + int(std::lround((sample - clipObject.from) * pixelsPerSample));
    };
    const auto hasEdgeNear = [&](int x) {
        for (int edge : edges)
            if (std::abs(edge - x) <= 2)
                return true;
        return false;
    };
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        shot = s;
        edges = ObjectEdges(s, kThumbnailRow);
        if (edges.size() < 4)
            return false;
        pixelsPerSample = double(edges.back() - edges.front()) / double(musicObject.to - clipObject.from);
        return hasEdgeNear(xOf(photoObject.from)) && hasEdgeNear(xOf(musicObject.from));
    })) << "the objects where their spans say, in "
        << testing::PrintToString(edges);
    ASSERT_GE(edges.size(), 4u);

    // The clip's thumbnails: each frame's counter grey where that frame
    // lies on the scale, in order along the object; the last one, its
    // last frame, ends where the clip ends.
    const int clipLeft = xOf(clipObject.from), clipRight = xOf(clipObject.to);
    std::vector<PixelRun> thumbnails = RunsOnRow(shot, kThumbnailRow, clipLeft, clipRight, IsGrey);
    std::erase_if(thumbnails, [](const PixelRun& run) { return run.right - run.left < 8; });
    EXPECT_GE(thumbnails.size(), 4u) << "thumbnails along the clip";
    const double samplesPerFrame = samplesPerSecond / 25.0;
    int lastFrame = -1;
    for (const PixelRun& thumbnail : thumbnails) {
        const int frame = FrameOfCounterGrey(Red(thumbnail.colour));
        EXPECT_GT(frame, lastFrame);
        lastFrame = frame;
        if (&thumbnail != &thumbnails.back()) {
            EXPECT_NEAR(thumbnail.left, xOf(clipObject.from + long(frame * samplesPerFrame)), 3)
                << "the thumbnail of frame " << frame;
        }
    }
    if (!thumbnails.empty()) {
        EXPECT_EQ(lastFrame, kClipSeconds * 25 - 1);
        EXPECT_NEAR(thumbnails.back().right, clipRight, 2);
    }
    // The photo's slide: its picture's blue and orange.
    const std::vector<PixelRun> photoColours = RunsOnRow(
        shot, 585, xOf(photoObject.from), xOf(photoObject.to),
        [](uint32_t c) { return c == Rgb(224, 159, 28) || (Blue(c) > 150 && Red(c) < 80); });
    EXPECT_FALSE(photoColours.empty()) << "the photo's slide";
    // The waveforms: the music's tone fills most of its row's height, as
    // the clip's sound fills its own.
    int musicColumns = 0;
    for (int x = xOf(musicObject.from) + 3; x < xOf(musicObject.to) - 3; x += 4) {
        int drawn = 0;
        for (int y = kWaveformTop; y <= kWaveformBottom; ++y)
            drawn += Green(shot.At(x, y)) < 120 && Red(shot.At(x, y)) < 60;
        musicColumns += drawn >= 6;
    }
    EXPECT_GT(musicColumns, (xOf(musicObject.to) - xOf(musicObject.from)) / 8) << "the music's waveform";
    int soundColumns = 0;
    for (int x = clipLeft + 2; x < clipRight - 2; ++x)
        soundColumns += Blue(shot.At(x, kClipSoundRow)) > 90 && Red(shot.At(x, kClipSoundRow)) < 30;
    EXPECT_GT(soundColumns, (clipRight - clipLeft) * 3 / 4) << "the clip's sound";
    SaveScreenPng("main-screen");

    EXPECT_TRUE(program.Running()) << Output();
}
