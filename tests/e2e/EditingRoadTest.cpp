// The editing road in the real program on a private X display, as a person
// walks it with mouse and keys: the main screen on a fresh home, a new
// movie, a clip, a photo and a music file brought in from the desktop, the
// arranger showing them as objects, the clip trimmed and the photo dragged
// into a cross-fade, the movie played from the start with its sound,
// stepped with the arrow keys and scrubbed with the slider, and the dark
// design at the next start. Each step is checked as the user sees it (the
// screen's pixels, the device's sound) and as the program proves it (its
// log, the saved movie read by an independent RIFF walk, ffmpeg's frames).
#include "MediaClips.h"
#include "ProgramOnDisplay.h"
#include "TimeLineOnScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <strings.h>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace tev::test;

namespace {

// The movie window's arranger, from where the program lays out its time
// line: where the files are dropped (the second video track unless told), the rows of
// its thumbnails and of a waveform's band there (above the objects'
// caption band), the clip's sound on the track below, and the view's left
// and right ends. The movie's start lies at the view's left end: the play
// cursor stands there.
constexpr int kCaptionBand = 13;
struct RoadRows {
    RoadRows() = default;
    explicit RoadRows(const TimeLineOnScreen& t, int dropRow = kDropRow)
        : thumbnailRow(t.RowTop(dropRow) + 2), waveformTop(t.RowTop(dropRow) + 1),
          waveformBottom(t.RowBottom(dropRow) - kCaptionBand), clipSoundRow(t.RowTop(dropRow + 1) + 7),
          viewLeft(t.left + 1), viewRight(t.right), viewOrigin(t.left), timeLine(t)
    {
    }
    int thumbnailRow = 0, waveformTop = 0, waveformBottom = 0, clipSoundRow = 0;
    int viewLeft = 0, viewRight = 0, viewOrigin = 0;
    TimeLineOnScreen timeLine;
};
constexpr uint32_t kPlayCursor = Rgb(255, 0, 0);
constexpr uint32_t kObjectFrame = Rgb(188, 195, 206);
// The program's first flag word ([Factors] Flags) as it comes, without the
// bit that hides the objects' volume and fade handles.
constexpr uint32_t kFlagsWithHandlesShown = 0x3400183 & ~0x1000000u;
// The top bar's row, its edit menu, the menu's "Modalità mouse" and its
// submenu's rows "Intelli", "Oggetto" and "Gomma" (the rubber mode).
constexpr int kEditMenuX = 96, kMouseModesY = 183, kIntelliModeY = 183, kObjectModeY = 198, kRubberModeY = 213;
// The right borders of the edit menu and of the mouse modes' submenu.
constexpr int kEditMenuRight = 263, kMouseModesRight = 360;
constexpr uint32_t kMenuBorder = Rgb(160, 160, 160);
// The draw-mode buttons above the arranger.
// An audio object's volume curve as it is edited.
constexpr uint32_t kCurveLine = Rgb(38, 99, 204);

bool IsMovieView(uint32_t c) { return c == Rgb(250, 251, 252) || c == Rgb(241, 243, 246); }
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
std::vector<int> ObjectEdges(const Screenshot& shot, const RoadRows& rows, int y)
{
    std::vector<int> edges;
    for (const PixelRun& run :
         RunsOnRow(shot, y, rows.viewLeft, rows.viewRight, [](uint32_t c) { return c == kObjectFrame; }))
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

// The monitor's picture (a 4:3 movie) on the screen, and two points of a
// counter clip's frame in it: in its top band and in its lower part.
constexpr int kBandX = 800, kBandY = 100, kLowerX = 760, kLowerY = 300;
// The row of the transport's position slider below the picture.
constexpr int kSliderRow = 409;

// The counter clip's frame the monitor shows, -1 for any other picture.
int CounterFrameOnMonitor(const Screenshot& shot)
{
    const uint32_t band = shot.At(kBandX, kBandY), lower = shot.At(kLowerX, kLowerY);
    const bool counterFrame = IsGrey(band) && band == shot.At(kBandX + 300, kBandY + 40) && IsGrey(lower) &&
                              std::abs(Red(lower) - 51) <= 4;
    return counterFrame ? FrameOfCounterGrey(Red(band)) : -1;
}

// The peak signal-to-noise ratio in dB of the monitor's picture against
// the clip's frame as ffmpeg decodes and scales it to the picture's size.
double MonitorPsnr(const Screenshot& shot, const std::filesystem::path& clip, int frame,
                   const std::filesystem::path& scratch)
{
    const CommandResult decoded = RunCommand(
        {"ffmpeg", "-v", "error", "-y", "-i", clip.string(), "-vf",
         "select=eq(n\\," + std::to_string(frame) + "),scale=" + std::to_string(kPictureWidth) + ":" +
             std::to_string(kPictureHeight) + ":flags=area",
         "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", scratch.string()});
    const std::string reference = ReadFileText(scratch);
    if (decoded.exitCode != 0 || reference.size() != size_t(kPictureWidth) * kPictureHeight * 3)
        return 0;
    double squares = 0;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            const uint32_t c = shot.At(kPictureLeft + x, kPictureTop + y);
            const size_t at = (size_t(y) * kPictureWidth + x) * 3;
            const int shown[3] = {Red(c), Green(c), Blue(c)};
            for (int i = 0; i < 3; ++i) {
                const double d = shown[i] - double(static_cast<unsigned char>(reference[at + i]));
                squares += d * d;
            }
        }
    const double mse = squares / (double(kPictureWidth) * kPictureHeight * 3);
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

// The audio device's samples: 48 kHz, 16-bit stereo, as the program played them.
constexpr double kDeviceBytesPerSecond = 48000 * 4;

// The sound the device played: the silence before it starts, and the tone
// of each 20 ms from there on of its left channel: the one of the counter
// clip's tones (440 Hz + 220 Hz x second) that is strongest there.
struct PlayedSound {
    double leadInSeconds = 0;
    std::vector<int> tones;
};

PlayedSound SoundPlayed(const std::string& bytes)
{
    constexpr int kWindow = 960;
    const size_t frames = bytes.size() / 4;
    const auto left = [&](size_t i) {
        return double(int16_t(uint16_t(uint8_t(bytes[i * 4])) | uint16_t(uint8_t(bytes[i * 4 + 1])) << 8));
    };
    size_t first = 0;
    while (first < frames && left(first) == 0)
        ++first;
    PlayedSound sound{double(first) / 48000.0, {}};
    for (size_t start = first; start + kWindow <= frames; start += kWindow) {
        int best = 0;
        double strongest = 0;
        for (int tone = 440; tone <= 1540; tone += 220) {
            // Goertzel's power of one frequency.
            const double k = 2 * std::cos(2 * M_PI * tone / 48000.0);
            double s1 = 0, s2 = 0;
            for (size_t i = start; i < start + kWindow; ++i) {
                const double s0 = left(i) + k * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
            if (power > strongest) {
                strongest = power;
                best = tone;
            }
        }
        sound.tones.push_back(best);
    }
    return sound;
}

// An object of a saved movie as an independent RIFF walk reads it.
struct SavedObject {
    int track = 0;
    long from = 0, to = 0;
    uint32_t flags = 0;
    long fadeIn = 0, fadeOut = 0, volume = 0;
    std::string name;
};
// The first object flag: the object fades into the next one.
constexpr uint32_t kCrossFadesIntoTheNext = 0x80;

std::vector<SavedObject> SavedObjects(const std::filesystem::path& movie)
{
    const CommandResult walk = RunPythonScript("support/movie_objects.py", {movie.string()});
    EXPECT_EQ(walk.exitCode, 0) << walk.output;
    std::vector<SavedObject> objects;
    std::istringstream lines(walk.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        SavedObject o;
        std::string flags;
        // The name is the rest of the line: a title's is its text.
        if (fields >> o.track >> o.from >> o.to >> flags >> o.fadeIn >> o.fadeOut >> o.volume &&
            std::getline(fields >> std::ws, o.name)) {
            o.flags = uint32_t(std::stoul(flags, nullptr, 16));
            objects.push_back(o);
        }
    }
    return objects;
}

// The saved object of that name (a failure when there is none).
SavedObject SavedNamed(const std::vector<SavedObject>& saved, const std::string& name)
{
    for (const SavedObject& o : saved)
        if (o.name == name)
            return o;
    ADD_FAILURE() << name << " not in the saved movie";
    return SavedObject{};
}

// A point of an object's curve in a saved movie ("orup" chunks under the
// track's objects), as the independent RIFF dump shows it.
struct SavedCurvePoint {
    int64_t position = 0;
    int32_t value = 0, effect = -1;
    double relPosition = -1;
};

std::vector<SavedCurvePoint> SavedCurvePoints(const std::filesystem::path& movie)
{
    const CommandResult dump = RunPythonScript("support/dump_riff.py", {movie.string()});
    EXPECT_EQ(dump.exitCode, 0) << dump.output;
    std::vector<SavedCurvePoint> points;
    const std::regex line("trks/trck/objs/orup size=32 hex=([0-9a-f]{64})");
    for (std::sregex_iterator it(dump.output.begin(), dump.output.end(), line), end; it != end; ++it) {
        const std::string hex = (*it)[1].str();
        const auto bytes = [&](int at, int count) {
            uint64_t value = 0;
            for (int i = count - 1; i >= 0; --i)
                value = value << 8 | std::stoul(hex.substr(2 * (at + i), 2), nullptr, 16);
            return value;
        };
        SavedCurvePoint point{int64_t(bytes(0, 8)), int32_t(uint32_t(bytes(8, 4))), int32_t(uint32_t(bytes(16, 4)))};
        const uint64_t relBits = bytes(24, 8);
        std::memcpy(&point.relPosition, &relBits, sizeof relBits);
        points.push_back(point);
    }
    return points;
}

// The dropped music's waveform along the view.
bool MusicShown(const Screenshot& s, const RoadRows& rows)
{
    int columns = 0;
    for (int x = rows.viewLeft; x < rows.viewRight; ++x)
        columns += !IsMovieView(s.At(x, rows.waveformTop + 6));
    return columns > 100;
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
    // File > Salva con nome..., the name typed into the requester.
    void SaveMovieAs(const std::string& name) const
    {
        ASSERT_TRUE(Click(21, 33));
        ASSERT_TRUE(WaitFor(FileMenuOpen));
        ASSERT_TRUE(Click(74, kFileMenuSaveAsY));
        ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(640, 560) == Rgb(240, 240, 240); }));
        ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "20", name}).exitCode, 0);
        ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0);
    }

    // Modifica > Modalità mouse > the mode on the submenu's row y.
    void ChooseMouseMode(int y) const
    {
        const auto menuEdge = [](int x, int y) {
            return [x, y](const Screenshot& s) { return s.At(x, y) == kMenuBorder; };
        };
        ASSERT_TRUE(Click(kEditMenuX, kMenuBarY));
        ASSERT_TRUE(WaitFor(menuEdge(kEditMenuRight, 120))) << "the edit menu";
        ASSERT_EQ(RunCommand({"xdotool", "mousemove", "100", std::to_string(kMouseModesY)}).exitCode, 0);
        ASSERT_TRUE(WaitFor(menuEdge(kMouseModesRight, y))) << "the mouse modes";
        ASSERT_TRUE(Click(300, y));
        ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return !menuEdge(kEditMenuRight, 120)(s); }));
    }

    // The music dropped from the desktop on the new movie's second track:
    // its object as the log places it, and its right end on the screen,
    // where its waveform band ends.
    void DropMusic(const std::string& window, PlacedObject* object, int* objectRight)
    {
        m_rows = RoadRows(WaitForTimeLineOnScreen(Log()));
        const CommandResult drop = DropOnTimeLine(window, m_rows.timeLine, kDropRow, {music});
        ASSERT_EQ(drop.exitCode, 0) << drop.output;
        ASSERT_TRUE(WaitForLog(music.string() + " placed in")) << ReadFileText(Log());
        const std::vector<PlacedObject> placed = PlacedObjects(ReadFileText(Log()));
        ASSERT_EQ(placed.size(), 1u);
        *object = placed[0];
        ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
            *objectRight = 0;
            for (int x = m_rows.viewLeft; x < m_rows.viewRight; ++x)
                if (!IsMovieView(s.At(x, m_rows.waveformTop + 6)))
                    *objectRight = x + 1;
            return *objectRight > 600;
        })) << "the music's object";
    }

    // The program's window on the edit screen, the music dropped in its
    // movie: its object, the middle of its waveform and the screen before a
    // click there selects it.
    struct DroppedMusic {
        std::string window;
        PlacedObject object;
        int x = 0;
        Screenshot unselected;
    };
    void StartWithMusic(DroppedMusic* dropped)
    {
        dropped->window = WaitForWindowTitled("^tev4");
        ASSERT_FALSE(dropped->window.empty()) << Output();
        ASSERT_TRUE(WaitForLog("start-up complete")) << Output();
        ASSERT_TRUE(ShowEditScreen(m_dir.Path() / "screen.rgb"));
        int objectRight = 0;
        ASSERT_NO_FATAL_FAILURE(DropMusic(dropped->window, &dropped->object, &objectRight));
        dropped->x = (m_rows.viewOrigin + objectRight) / 2;
        dropped->unselected = Shot();
    }

    // A click on the music selects it.
    void SelectMusic(const DroppedMusic& dropped, const char* after) const
    {
        const int musicX = dropped.x;
        const Screenshot& unselected = dropped.unselected;
        ASSERT_TRUE(Click(musicX, m_rows.waveformTop + 6));
        EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
            return s.At(musicX, m_rows.waveformTop + 6) != unselected.At(musicX, m_rows.waveformTop + 6);
        })) << "the music selected "
            << after;
    }

    // The Delete key takes the music clicked away.
    void DeleteMusic(const DroppedMusic& dropped, const char* after) const
    {
        ASSERT_NO_FATAL_FAILURE(SelectMusic(dropped, after));
        ASSERT_EQ(RunCommand({"xdotool", "key", "Delete"}).exitCode, 0);
        EXPECT_TRUE(WaitFor([&](const Screenshot& s) { return !MusicShown(s, m_rows); }))
            << "the music deleted " << after;
    }

    // A counter clip of `clipSeconds`, a photo (blue with an orange box) and
    // music as it often comes: 44.1 kHz, beside the camera's 48 kHz, 6 s of
    // a tone.
    bool MakeMedia(int clipSeconds) const
    {
        return MakeCounterClip(clip.string(), clipSeconds) &&
               RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                           "color=0x3060c0:s=320x240,drawbox=x=80:y=60:w=160:h=120:color=0xe0a020:t=fill", "-frames:v",
                           "1", photo.string()})
                       .exitCode == 0 &&
               RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                           "aevalsrc='0.8*sin(2*PI*330*t)':s=44100:d=6", music.string()})
                       .exitCode == 0;
    }

    TempDir m_dir;
    RoadRows m_rows;
    const std::filesystem::path clip = m_dir.Path() / "clip.avi", photo = m_dir.Path() / "photo.png",
                                music = m_dir.Path() / "music.wav";
};

} // namespace

TEST_F(EditingRoad, ImportArrangePlayAndScrubAMovie)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    constexpr int kClipSeconds = 4;
    ASSERT_TRUE(MakeMedia(kClipSeconds));

    // 1. The main screen on a fresh home: the menu bar, the media
    // explorer's page, the black monitor with the transport below it and
    // an empty arrangement, in the light design.
    // Its sound goes to SDL's disk device: a file the test reads, filled in
    // step with the device's own clock.
    const std::filesystem::path played = m_dir.Path() / "played.raw";
    RunningProgram program(
        m_dir.Path() / "out.txt", {},
        {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + played.string()}, true);
    const std::string window = WaitForWindowTitled("^tev4$");
    ASSERT_FALSE(window.empty()) << Output();
    ASSERT_TRUE(WaitForLog("start-up complete")) << Output();
    const TimeLineOnScreen startTimeLine = WaitForTimeLineOnScreen(Log());
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        const bool menuBar = s.At(750, 40) == Rgb(228, 232, 238) && Red(s.At(25, 40)) < 100;
        const bool explorer = s.At(400, 220) == Rgb(240, 240, 240);
        const bool monitor = s.At(900, 200) == Rgb(0, 0, 0) && s.At(1000, 300) == Rgb(0, 0, 0);
        int transportIcons = 0;
        for (int x = 745; x < 1190; ++x)
            transportIcons += Red(s.At(x, 439)) < 100;
        // Right of the empty movie's hint, which stands on the first row.
        bool emptyArrangement = true;
        for (int y = startTimeLine.RowTop(0) + 9; y < startTimeLine.rowEdges.back() - 8; y += 3)
            for (int x = 350; x < 1250; x += 7)
                emptyArrangement = emptyArrangement && IsMovieView(s.At(x, y));
        return menuBar && explorer && monitor && transportIcons > 10 && emptyArrangement;
    })) << "the main screen's panes";

    // 2. The edit screen chosen on the top bar, a new movie with Ctrl+N,
    // then the three files dropped from the desktop on its second track.
    ASSERT_TRUE(ShowEditScreen(m_dir.Path() / "screen.rgb"));
    ASSERT_TRUE(SendKeys(window, {"ctrl+n"}));
    ASSERT_TRUE(WaitForLog("new movie \"", 2)) << ReadFileText(Log());
    m_rows = RoadRows(WaitForNewMovieTimeLine(Log()));
    const CommandResult drop = DropOnTimeLine(window, m_rows.timeLine, kDropRow, {clip, photo, music});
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

    // The view starts with the movie, at the play cursor; the music's right
    // end gives its scale, the other objects' ends lie where it puts them.
    // The view is redrawn for the longer movie: it is waited for.
    EXPECT_EQ(clipObject.from, 0) << "dropped at the movie's start";
    Screenshot shot;
    std::vector<int> edges;
    double pixelsPerSample = 0;
    const auto xOf = [&](long sample) { return m_rows.viewOrigin + int(std::lround(sample * pixelsPerSample)); };
    const auto hasEdgeNear = [&](int x) {
        for (int edge : edges)
            if (std::abs(edge - x) <= 2)
                return true;
        return false;
    };
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        shot = s;
        edges = ObjectEdges(s, m_rows, m_rows.thumbnailRow);
        if (edges.size() < 3 || s.At(m_rows.viewOrigin, m_rows.thumbnailRow) != kPlayCursor)
            return false;
        pixelsPerSample = double(edges.back() - m_rows.viewOrigin) / double(musicObject.to);
        return hasEdgeNear(xOf(photoObject.from)) && hasEdgeNear(xOf(musicObject.from));
    })) << "the objects where their spans say, in "
        << testing::PrintToString(edges);
    ASSERT_GE(edges.size(), 3u);

    // The clip's thumbnails: each frame's counter grey where that frame
    // lies on the scale, in order along the object; the last one, its
    // last frame, ends where the clip ends. They are painted after the
    // objects: they are waited for.
    const int clipLeft = xOf(clipObject.from) + 1, clipRight = xOf(clipObject.to);
    const double samplesPerFrame = samplesPerSecond / 25.0;
    const auto misplacedThumbnails = [&](const Screenshot& s) {
        std::vector<PixelRun> thumbnails = RunsOnRow(s, m_rows.thumbnailRow, clipLeft, clipRight, IsGrey);
        std::erase_if(thumbnails, [](const PixelRun& run) { return run.right - run.left < 8; });
        std::string wrong = thumbnails.size() < 4 ? "only " + std::to_string(thumbnails.size()) + " thumbnails" : "";
        int lastFrame = -1;
        for (const PixelRun& thumbnail : thumbnails) {
            const int frame = FrameOfCounterGrey(Red(thumbnail.colour));
            const int x = xOf(clipObject.from + long(frame * samplesPerFrame));
            const bool last = &thumbnail == &thumbnails.back();
            if (frame <= lastFrame || (!last && std::abs(thumbnail.left - x) > 3))
                wrong += " frame " + std::to_string(frame) + " at " + std::to_string(thumbnail.left) + " for " +
                         std::to_string(x);
            lastFrame = frame;
        }
        if (!thumbnails.empty() &&
            (lastFrame != kClipSeconds * 25 - 1 || std::abs(thumbnails.back().right - clipRight) > 2))
            wrong += " the last frame " + std::to_string(lastFrame) + " ends at " +
                     std::to_string(thumbnails.back().right);
        return wrong;
    };
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        shot = s;
        return misplacedThumbnails(s).empty();
    })) << misplacedThumbnails(shot);
    // The photo's slide: its picture's blue and orange.
    const std::vector<PixelRun> photoColours = RunsOnRow(
        shot, m_rows.thumbnailRow + 6, xOf(photoObject.from), xOf(photoObject.to),
        [](uint32_t c) { return c == Rgb(224, 159, 28) || (Blue(c) > 150 && Red(c) < 80); });
    EXPECT_FALSE(photoColours.empty()) << "the photo's slide";
    // The waveforms: the music's tone fills most of its row's height, as
    // the clip's sound fills its own.
    int musicColumns = 0;
    for (int x = xOf(musicObject.from) + 3; x < xOf(musicObject.to) - 3; x += 4) {
        int drawn = 0;
        for (int y = m_rows.waveformTop; y <= m_rows.waveformBottom; ++y)
            drawn += Green(shot.At(x, y)) < 120 && Red(shot.At(x, y)) < 60;
        musicColumns += drawn >= 6;
    }
    EXPECT_GT(musicColumns, (xOf(musicObject.to) - xOf(musicObject.from)) / 8) << "the music's waveform";
    int soundColumns = 0;
    for (int x = clipLeft + 2; x < clipRight - 2; ++x)
        soundColumns += Blue(shot.At(x, m_rows.clipSoundRow)) > 90 && Red(shot.At(x, m_rows.clipSoundRow)) < 30;
    EXPECT_GT(soundColumns, (clipRight - clipLeft) * 3 / 4) << "the clip's sound";
    SaveScreenPng("main-screen");

    // 4. The clip's end dragged to the left trims it (its sound with it);
    // the photo dragged onto its end overlaps it, and the overlap becomes
    // a cross-fade. Saved under a name, the movie says so.
    const auto sampleAt = [&](int x) { return long(std::lround((x - m_rows.viewOrigin) / pixelsPerSample)); };
    const int clipEnd = xOf(clipObject.to) - 1, trimmedEnd = clipEnd - 40;
    ASSERT_TRUE(Drag(clipEnd, m_rows.thumbnailRow + 6, trimmedEnd, m_rows.thumbnailRow + 6));
    const int photoGrip = (xOf(photoObject.from) + xOf(photoObject.to)) / 2;
    const int overlap = 20, photoShift = xOf(photoObject.from) - trimmedEnd + overlap;
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        return IsMovieView(s.At(trimmedEnd + 6, m_rows.clipSoundRow)) &&
               !IsMovieView(s.At(trimmedEnd - 6, m_rows.clipSoundRow));
    })) << "the clip's sound trimmed with it";
    ASSERT_TRUE(Drag(photoGrip, m_rows.thumbnailRow + 6, photoGrip - photoShift, m_rows.thumbnailRow + 6));
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        edges = ObjectEdges(s, m_rows, m_rows.thumbnailRow);
        for (int edge : edges)
            if (std::abs(edge - (trimmedEnd - overlap)) <= 12)
                return true;
        return false;
    })) << "the photo moved onto the clip's end, in "
        << testing::PrintToString(edges);
    SaveMovieAs("Road");
    const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Road.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    const std::vector<SavedObject> saved = SavedObjects(movie);
    const SavedObject trimmed = SavedNamed(saved, "clip.avi"), trimmedSound = SavedNamed(saved, "clip_avi.WAV"),
                      moved = SavedNamed(saved, "photo.png");
    const double samplesPerPixel = 1 / pixelsPerSample;
    EXPECT_NEAR(trimmed.to, sampleAt(trimmedEnd), 2 * samplesPerPixel + samplesPerFrame) << "trimmed";
    EXPECT_EQ(trimmed.to % long(samplesPerFrame), 0) << "on a frame";
    EXPECT_EQ(trimmedSound.to, trimmed.to) << "its sound trimmed with it";
    // The drag begins a few pixels after the button goes down.
    EXPECT_NEAR(moved.from, sampleAt(trimmedEnd - overlap), 12 * samplesPerPixel) << "moved";
    EXPECT_TRUE(hasEdgeNear(xOf(moved.from))) << "the photo drawn where it lies";
    EXPECT_LT(moved.from, trimmed.to) << "the photo overlaps the clip";
    EXPECT_EQ(moved.to - moved.from, photoObject.to - photoObject.from) << "moved, not trimmed";
    EXPECT_TRUE(trimmed.flags & kCrossFadesIntoTheNext) << "the overlap is a cross-fade";

    // 7. Play from the start with space: the monitor shows the clip's frames
    // one after another, each the frame ffmpeg decodes, in step with the
    // sound the device plays; space stops, and the cursor is back at the start.
    // The arrangement takes the keys.
    ASSERT_TRUE(Click(700, m_rows.timeLine.RowMiddle(m_rows.timeLine.RowCount() - 2)));
    ASSERT_EQ(RunCommand({"xdotool", "key", "space"}).exitCode, 0);
    struct Presented {
        int frame;
        double soundSeconds; // played when the screen was taken
    };
    std::vector<Presented> presented;
    const auto playing = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - playing < std::chrono::seconds(20) &&
           (presented.empty() || presented.back().frame < 60)) {
        std::error_code unknown;
        const double sound = double(std::filesystem::file_size(played, unknown)) / kDeviceBytesPerSecond;
        if (const int frame = CounterFrameOnMonitor(Shot()); frame > 0 && !unknown)
            presented.push_back({frame, sound});
    }
    ASSERT_EQ(RunCommand({"xdotool", "key", "space"}).exitCode, 0);
    ASSERT_GE(presented.size(), 3u) << "the monitor shows the playing clip";
    EXPECT_GE(presented.back().frame, 60);
    for (size_t i = 1; i < presented.size(); ++i)
        EXPECT_GE(presented[i].frame, presented[i - 1].frame) << "frames in order";
    // Stopped, the monitor shows the frame at the cursor, back at the start:
    // the first of three still pictures compared with ffmpeg's frames.
    Screenshot stopped;
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        stopped = s;
        return CounterFrameOnMonitor(s) == 0;
    })) << "stopped at the start";
    EXPECT_GE(MonitorPsnr(stopped, clip, 0, m_dir.Path() / "frame.rgb"), 30.0) << "frame 0";
    // The arrow keys step the cursor by whole frames: a new movie snaps to
    // its grid, where a press moves it 100 ms rounded to frames, three of
    // the clip's frames at 25 a second. Each press of the right arrow: the
    // monitor shows the frame the step reaches, the cursor's line in the
    // arranger moves on over that frame, and the time code in front of the
    // position slider under it shows the new place. As many presses of the
    // left arrow bring all of it back to the start (below: one less where
    // the clip's start catches a step).
    constexpr int kFramesAPress = 3, kPresses = 5;
    const auto timeCode = [](const Screenshot& s) {
        std::vector<uint32_t> pixels;
        for (int y = 403; y < 416; ++y)
            for (int x = 1106; x < 1182; ++x)
                pixels.push_back(s.At(x, y));
        return pixels;
    };
    const auto timeCodeShown = [&](const Screenshot& s) {
        int text = 0;
        for (uint32_t c : timeCode(s))
            text += Red(c) < 100;
        return text > 20;
    };
    const auto cursorX = [this](const Screenshot& s) {
        for (int x = m_rows.viewOrigin; x < m_rows.viewRight; ++x)
            if (s.At(x, m_rows.thumbnailRow) == kPlayCursor)
                return x;
        return -1;
    };
    // The line over the frame's span, before the next frame's start.
    const auto lineOverFrame = [&](int x, int frame) {
        return x >= xOf(long(frame * samplesPerFrame)) - 1 && x < xOf(long((frame + 1) * samplesPerFrame)) + 1;
    };
    const Screenshot atStart = Shot();
    ASSERT_TRUE(timeCodeShown(atStart));
    int lineX = cursorX(atStart);
    std::vector<uint32_t> shownTime = timeCode(atStart);
    ASSERT_EQ(lineX, m_rows.viewOrigin);
    const auto pressArrow = [&](const char* key, int frame) {
        ASSERT_EQ(RunCommand({"xdotool", "key", key}).exitCode, 0);
        int x = -1, shown = -1;
        Screenshot stepped;
        EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
            stepped = s;
            x = cursorX(s);
            shown = CounterFrameOnMonitor(s);
            return shown == frame && x != lineX && lineOverFrame(x, frame) && timeCodeShown(s) &&
                   timeCode(s) != shownTime;
        })) << key
            << " to frame " << frame << ": the monitor at frame " << shown << ", the line at " << x << " from "
            << lineX;
        EXPECT_EQ(x < lineX, std::string(key) == "Left") << key << " moves the line from " << lineX << " to " << x;
        lineX = x;
        shownTime = timeCode(stepped);
    };
    ASSERT_NO_FATAL_FAILURE(pressArrow("Right", kFramesAPress));
    // The time code stays in front of the slider after the step, and the
    // monitor at the frame reached.
    int hidden = 0, shots = 0;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
         std::chrono::steady_clock::now() < until; ++shots) {
        const Screenshot s = Shot();
        hidden += !timeCodeShown(s) || CounterFrameOnMonitor(s) != kFramesAPress;
    }
    EXPECT_EQ(hidden, 0) << "of " << shots << " screens after the step";
    for (int press = 2; press <= kPresses; ++press)
        ASSERT_NO_FATAL_FAILURE(pressArrow("Right", press * kFramesAPress));
    EXPECT_GE(MonitorPsnr(Shot(), clip, kPresses * kFramesAPress, m_dir.Path() / "frame.rgb"), 30.0)
        << "the frame stepped to";
    // A step's target within the view's snapping distance (10 pixels) of
    // an object's edge is caught by it: zoomed out far enough, the clip's
    // start takes the step that would end one press short of it.
    const bool startCatchesAStep = xOf(long(kFramesAPress * samplesPerFrame)) - xOf(0) < 10;
    for (int press = kPresses - 1; press >= 0; --press) {
        if (press == 1 && startCatchesAStep)
            continue;
        ASSERT_NO_FATAL_FAILURE(pressArrow("Left", press * kFramesAPress));
    }
    EXPECT_EQ(lineX, m_rows.viewOrigin) << "the line back at the start";
    // Scrubbing: the position slider's thumb dragged along the band shows
    // the frames under it, later ones further right, each compared still.
    const auto thumbRight = [](const Screenshot& s) {
        int right = -1;
        for (int x = kPictureLeft; x < kPictureLeft + kPictureWidth; ++x)
            if (Blue(s.At(x, kSliderRow)) > 150 && Red(s.At(x, kSliderRow)) < 120)
                right = x;
        return right;
    };
    int thumb = thumbRight(Shot()), lastScrubbed = 0;
    ASSERT_GT(thumb, 0) << "the slider's thumb";
    // The band spans the movie: a third and two thirds of the way to the
    // cross-fade lie within the clip.
    long movieEnd = 0;
    for (const SavedObject& o : saved)
        movieEnd = std::max(movieEnd, o.to);
    ASSERT_GT(movieEnd, moved.from);
    for (const long at : {moved.from / 3, moved.from * 2 / 3}) {
        const int to = kPictureLeft + int(std::lround(double(at) * kPictureWidth / double(movieEnd)));
        ASSERT_TRUE(Drag(thumb - 3, kSliderRow, to, kSliderRow));
        Screenshot scrubbed;
        EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
            scrubbed = s;
            return thumbRight(s) > thumb && CounterFrameOnMonitor(s) > lastScrubbed;
        })) << "scrubbed to "
            << to;
        thumb = thumbRight(scrubbed);
        lastScrubbed = CounterFrameOnMonitor(scrubbed);
        EXPECT_GE(MonitorPsnr(scrubbed, clip, lastScrubbed, m_dir.Path() / "frame.rgb"), 30.0) << lastScrubbed;
    }
    // The sound played: the clip's tones from the movie's start, each
    // changing a second after the last.
    const PlayedSound sound = SoundPlayed(ReadFileText(played));
    ASSERT_GE(sound.tones.size(), 110u) << "2.2 s of sound";
    for (size_t i = 0; i < 110; ++i) {
        // A window across a second's end may hear either tone.
        const int tone = 440 + 220 * int(i / 50), before = i % 50 == 0 && i > 0 ? tone - 220 : tone;
        EXPECT_TRUE(sound.tones[i] == tone || sound.tones[i] == before)
            << sound.tones[i] << " Hz at " << i * 20 << " ms";
    }
    // Picture and sound in step: the screen is taken after the sound's
    // length is read, so the frame shown starts at most a frame before the
    // sound played, which leads what was heard by the device's buffer of
    // 1,024 samples; a loaded machine may present a frame up to one and a
    // half frames late. A single screen may come in a moment the scheduler
    // held the monitor back, so the median of all screens is held to that
    // and each screen only to a lag a viewer would see as out of step (half
    // a second: on two busy cores one screen can come a third of one late).
    // (A screen taken while the monitor presents may mix two frames: the
    // pictures are compared still.)
    constexpr double kFrameSeconds = 1 / 25.0, kDeviceBufferSeconds = 1024 / 48000.0, kVisiblyBehind = 0.5;
    const double behindAtMost = kFrameSeconds + kDeviceBufferSeconds + 1.5 * kFrameSeconds;
    std::vector<double> offsets;
    for (const Presented& p : presented) {
        const double offset = p.frame / 25.0 - (p.soundSeconds - sound.leadInSeconds);
        offsets.push_back(offset);
        EXPECT_GT(offset, -kVisiblyBehind) << "frame " << p.frame << " shown behind the sound played";
        EXPECT_LT(offset, 0.5) << "frame " << p.frame << " shown ahead of the sound played";
    }
    std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
    const double median = offsets[offsets.size() / 2];
    RecordProperty("median_frame_after_sound_ms", int(median * 1000));
    EXPECT_GT(median, -behindAtMost) << "the picture behind the sound";

    // The dark design, chosen in the File menu: after the note that the
    // program restarts, it ends and its restart program starts it again.
    ASSERT_TRUE(Click(21, 33));
    ASSERT_TRUE(WaitFor(FileMenuOpen));
    ASSERT_TRUE(Click(64, kFileMenuDarkDesignY));
    // "... necessario riavviare il programma".
    const auto box = [](int x, int y) {
        return [x, y](const Screenshot& s) { return s.At(x, y) == Rgb(240, 240, 240); };
    };
    ASSERT_TRUE(WaitFor(box(420, 495)));
    ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0);
    ASSERT_EQ(program.WaitForExit(), 0) << Output();
    ASSERT_TRUE(WaitForLog("start-up complete", 2)) << ReadFileText(Log());
    const pid_t restarted = RestartedProgram(m_dir.Path() / "home", program.Pid());
    ASSERT_GT(restarted, 0);
    ASSERT_TRUE(EndProgram(restarted));
    RunningProgram dark(m_dir.Path() / "dark.txt", {movie.string()}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    ASSERT_FALSE(WaitForWindowTitled("^tev4$").empty()) << ReadFileText(m_dir.Path() / "dark.txt");
    // Its time line lies where the first run's did: the last row is looked at
    // near both ends.
    const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(Log());
    ASSERT_TRUE(timeLine.Known()) << ReadFileText(Log());
    const int lastRow = timeLine.RowMiddle(timeLine.RowCount() - 1), quarter = (timeLine.right - timeLine.left) / 4;
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        return Red(s.At(timeLine.left + quarter, lastRow)) < 100 &&
               Red(s.At(timeLine.right - quarter, lastRow)) < 100 && CounterFrameOnMonitor(s) == 0;
    })) << "the dark arrangement, the movie's start in the monitor";
    SaveScreenPng("main-screen-dark");
    EXPECT_EQ(dark.Terminate(), 0) << ReadFileText(m_dir.Path() / "dark.txt");
}

// The start panel's "Importazione file" asks for a file in the program's own
// chooser (the path typed, Return): the clip starts the second new movie
// (named after the disc project, beside the first "Film"), which takes its
// name, and the photo
// and the music join it ("Allega", the question's first button). The
// arranger shows the clip's thumbnails, and the saved movie holds each
// object where the program said it placed it.
TEST_F(EditingRoad, TheImportWindowBringsAClipAPhotoAndMusicIntoTheMovie)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_TRUE(MakeMedia(2));
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    const std::string window = WaitForWindowTitled("^tev4");
    ASSERT_FALSE(window.empty()) << Output();
    ASSERT_TRUE(WaitForLog("start-up complete")) << Output();
    ASSERT_TRUE(SendKeys(window, {"ctrl+n"}));
    ASSERT_TRUE(WaitForLog("new movie \"", 2)) << ReadFileText(Log());

    // The chooser's face where the import panel was.
    const auto chooserShown = [](const Screenshot& s) { return s.At(640, 560) == Rgb(240, 240, 240); };
    // The question's blue sign at the left of its box.
    const auto questionShown = [](const Screenshot& s) {
        int sign = 0;
        for (int y = 355; y < 385; ++y)
            for (int x = 440; x < 470; ++x)
                sign += Blue(s.At(x, y)) > 180 && Red(s.At(x, y)) < 100;
        return sign > 50;
    };
    const auto importThroughTheWindow = [&](const std::filesystem::path& file, bool joins) {
        // "Importazione file"; a click the busy program has not taken yet is given again.
        bool chooser = false;
        for (int tries = 0; tries < 3 && !chooser; ++tries)
            chooser = Click(224, 115) &&
                      WaitForScreen(m_dir.Path() / "screen.rgb", chooserShown, std::chrono::seconds(20));
        ASSERT_TRUE(chooser) << "the chooser for " << file;
        ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "20", file.string()}).exitCode, 0);
        ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0);
        if (joins) {
            // "Allega", the question's first button, takes Return.
            ASSERT_TRUE(WaitFor(questionShown)) << "the question for " << file;
            ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0);
        }
        ASSERT_TRUE(WaitForLog(file.string() + " placed in")) << ReadFileText(Log());
    };
    importThroughTheWindow(clip, false);
    importThroughTheWindow(photo, true);
    importThroughTheWindow(music, true);
    const std::string log = ReadFileText(Log());
    // The second new movie, Ctrl+N's, is the one the clip starts.
    const size_t second = log.find("new movie \"", log.find("new movie \"") + 1);
    ASSERT_NE(second, std::string::npos) << log;
    const size_t nameStart = second + std::string("new movie \"").size();
    const std::string secondMovie = log.substr(nameStart, log.find('"', nameStart) - nameStart);
    EXPECT_NE(secondMovie, "Film.MVM");
    EXPECT_NE(log.find(clip.string() + " placed in \"" + secondMovie + "\" from 0 to "), std::string::npos) << log;
    EXPECT_NE(log.find(photo.string() + " placed in \"clip.MVM\""), std::string::npos) << log;
    EXPECT_NE(log.find(music.string() + " placed in \"clip.MVM\""), std::string::npos) << log;
    // The start's movie and Ctrl+N's, and no third.
    const auto newMovies = [&] {
        int count = 0;
        for (size_t at = log.find("new movie \""); at != std::string::npos; at = log.find("new movie \"", at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(newMovies(), 2) << log;

    // The clip's thumbnails on its track, at the movie's start: small
    // pictures with the counter frames' grey below their band.
    m_rows = RoadRows(WaitForTimeLineOnScreen(Log()));

    EXPECT_TRUE(WaitFor([this](const Screenshot& s) {
        for (int y = m_rows.timeLine.RowTop(0); y < m_rows.timeLine.RowBottom(0); ++y) {
            std::vector<PixelRun> lower = RunsOnRow(s, y, m_rows.viewLeft, m_rows.viewRight,
                                                    [](uint32_t c) { return c == Rgb(51, 51, 51); });
            std::erase_if(lower, [](const PixelRun& run) { return run.right - run.left < 4; });
            if (lower.size() >= 2 && lower.front().left <= m_rows.viewLeft + 2)
                return true;
        }
        return false;
    })) << "the clip's thumbnails";
    SaveScreenPng("import-window-road");

    SaveMovieAs("Imported");
    const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Imported.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    const std::vector<SavedObject> saved = SavedObjects(movie);
    for (const PlacedObject& placed : PlacedObjects(ReadFileText(Log()))) {
        const std::string name = std::filesystem::path(placed.file).filename().string();
        const auto found = std::find_if(saved.begin(), saved.end(), [&](const SavedObject& o) {
            return std::filesystem::path(o.name).stem() == std::filesystem::path(name).stem() &&
                   o.from == placed.from && o.to == placed.to;
        });
        EXPECT_NE(found, saved.end()) << name << " from " << placed.from << " to " << placed.to;
    }
    EXPECT_EQ(program.Terminate(), 0) << Output();
}

// With the objects' volume and fade handles shown (the program's default
// hides them), the music's fade-in handle at its top left corner dragged to
// the right gives it a fade-in, drawn as a rising line over its start, and
// its volume handle at the top of its middle dragged down lowers it; the
// saved movie holds both.
TEST_F(EditingRoad, TheMusicsFadeInAndVolumeAreDraggedOnItsHandles)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_TRUE(MakeMedia(1));
    WriteFileText(ProgramIni(m_dir.Path()),
                  kNewProjectDialogHidden + "[Factors]\nFlags=" + std::to_string(kFlagsWithHandlesShown) + "\n");
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    const std::string window = WaitForWindowTitled("^tev4");
    ASSERT_FALSE(window.empty()) << Output();
    ASSERT_TRUE(WaitForLog("start-up complete")) << Output();
    PlacedObject object;
    int objectRight = 0;
    ASSERT_NO_FATAL_FAILURE(DropMusic(window, &object, &objectRight));
    const double samplesPerPixel = double(object.to - object.from) / (objectRight - m_rows.viewOrigin);
    const auto sampleAt = [&](int x) { return long(std::lround((x - m_rows.viewOrigin) * samplesPerPixel)); };
    const int top = m_rows.waveformTop - 1, fadeRun = 60;
    const Screenshot beforeFade = Shot();
    const auto startChanged = [&](const Screenshot& s) {
        int changed = 0;
        for (int y = top; y <= m_rows.waveformBottom; ++y)
            for (int x = m_rows.viewOrigin + 4; x < m_rows.viewOrigin + fadeRun; ++x)
                changed += s.At(x, y) != beforeFade.At(x, y);
        return changed > fadeRun / 2;
    };
    ASSERT_TRUE(Drag(m_rows.viewOrigin + 4, top + 1, m_rows.viewOrigin + 4 + fadeRun, top + 1));
    EXPECT_TRUE(WaitFor(startChanged)) << "the fade-in drawn over the music's start";
    const long fadeIn = sampleAt(m_rows.viewOrigin + 4 + fadeRun) - sampleAt(m_rows.viewOrigin + 4);
    const int volumeX = (m_rows.viewOrigin + fadeRun + objectRight) / 2;
    ASSERT_TRUE(Drag(volumeX, top + 2, volumeX, top + 8));
    SaveScreenPng("music-fade-and-volume");

    SaveMovieAs("Faded");
    const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Faded.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    const std::vector<SavedObject> saved = SavedObjects(movie);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].from, object.from) << "faded, not trimmed";
    EXPECT_EQ(saved[0].to, object.to);
    EXPECT_NEAR(saved[0].fadeIn, fadeIn, 3 * samplesPerPixel + 1920) << "faded in by the drag";
    EXPECT_EQ(saved[0].fadeOut, 0);
    EXPECT_LT(saved[0].volume, 65535) << "the volume lowered";
    EXPECT_GT(saved[0].volume, 65535 / 4) << "by a few pixels' worth";
    EXPECT_EQ(program.Terminate(), 0) << Output();
}

// Delete removes the music clicked in the arranger, on the screen and in the
// saved movie: with the keys in the timeline's window after a change of the
// draw mode, and after the media explorer had them.
TEST_F(EditingRoad, TheDeleteKeyRemovesTheObjectClickedInTheArranger)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_TRUE(MakeMedia(1));
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    DroppedMusic dropped;
    ASSERT_NO_FATAL_FAILURE(StartWithMusic(&dropped));
    // The timeline chosen again after the storyboard: its window has the keys.
    // The storyboard shows no music (its first track is empty: it says so
    // where the music's row was).
    const Screenshot timeline = Shot();
    const auto changedColumns = [&](const Screenshot& s) {
        int columns = 0;
        for (int x = m_rows.viewLeft; x < m_rows.viewRight; ++x)
            columns += s.At(x, m_rows.waveformTop + 6) != timeline.At(x, m_rows.waveformTop + 6);
        return columns;
    };
    ASSERT_TRUE(Click(kStoryboardButtonX, kModeButtonsY));
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return changedColumns(s) > 100; })) << "the storyboard";
    ASSERT_TRUE(Click(kTimelineButtonX, kModeButtonsY));
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return MusicShown(s, m_rows) && changedColumns(s) < 10; }))
        << "the timeline";
    ASSERT_NO_FATAL_FAILURE(DeleteMusic(dropped, "in the timeline's window"));
    // The music again, where it was.
    ASSERT_EQ(DropOnTimeLine(dropped.window, m_rows.timeLine, kDropRow, {music}).exitCode, 0);
    ASSERT_TRUE(WaitForLog(music.string() + " placed in", 2)) << ReadFileText(Log());
    ASSERT_TRUE(WaitFor([this](const Screenshot& s) { return MusicShown(s, m_rows); })) << "the music dropped again";
    ASSERT_TRUE(Click(60, 114)); // a folder of the explorer takes the keys
    ASSERT_NO_FATAL_FAILURE(DeleteMusic(dropped, "after the explorer had the keys"));
    SaveScreenPng("music-deleted");
    SaveMovieAs("Deleted");
    const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Deleted.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    EXPECT_TRUE(SavedObjects(movie).empty()) << "the saved movie keeps no object";
    EXPECT_EQ(program.Terminate(), 0) << Output();
}

// T cuts the music selected in the arranger in two at the play cursor, and
// the saved movie keeps both parts end to end.
TEST_F(EditingRoad, TheTKeyCutsTheClickedObjectAtThePlayCursor)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_TRUE(MakeMedia(1));
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    DroppedMusic dropped;
    ASSERT_NO_FATAL_FAILURE(StartWithMusic(&dropped));
    ASSERT_NO_FATAL_FAILURE(SelectMusic(dropped, "in the timeline"));
    // The play cursor three steps of the right arrow into the music.
    ASSERT_EQ(RunCommand({"xdotool", "key", "Right", "Right", "Right", "t"}).exitCode, 0);
    SaveMovieAs("Cut");
    const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Cut.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    const std::vector<SavedObject> parts = SavedObjects(movie);
    ASSERT_EQ(parts.size(), 2u) << "the music in two";
    EXPECT_EQ(parts[0].from, dropped.object.from);
    EXPECT_EQ(parts[0].to, parts[1].from);
    EXPECT_EQ(parts[1].to, dropped.object.to);
    EXPECT_EQ(program.Terminate(), 0) << Output();
}

// Ctrl+Z with the keys in the view brings the music back that Delete took
// away, on the screen and in the saved movie, as it was saved before; again
// after the media explorer had the keys.
TEST_F(EditingRoad, UndoBringsBackTheObjectTheDeleteKeyRemoved)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_TRUE(MakeMedia(1));
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    DroppedMusic dropped;
    ASSERT_NO_FATAL_FAILURE(StartWithMusic(&dropped));
    const auto saved = [&](const std::string& name) {
        SaveMovieAs(name);
        const std::filesystem::path movie = m_dir.Path() / ("home/Documents/tev4/" + name + ".MVM");
        EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
        return SavedObjects(movie);
    };
    const std::vector<SavedObject> placed = saved("Placed");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].from, dropped.object.from);
    EXPECT_EQ(placed[0].to, dropped.object.to);
    const auto deleteAndUndo = [&](const char* after) {
        ASSERT_NO_FATAL_FAILURE(DeleteMusic(dropped, after));
        ASSERT_EQ(RunCommand({"xdotool", "key", "ctrl+z"}).exitCode, 0);
        EXPECT_TRUE(WaitFor([this](const Screenshot& s) { return MusicShown(s, m_rows); }))
            << "the music back " << after;
    };
    ASSERT_NO_FATAL_FAILURE(deleteAndUndo("in the view"));
    ASSERT_TRUE(Click(60, 114)); // a folder of the explorer takes the keys
    ASSERT_NO_FATAL_FAILURE(deleteAndUndo("after the explorer had the keys"));
    const std::vector<SavedObject> undone = saved("Undone");
    ASSERT_EQ(undone.size(), 1u) << "the music kept";
    const auto fields = [](const SavedObject& o) {
        return std::tuple(o.track, o.from, o.to, o.flags, o.fadeIn, o.fadeOut, o.volume, o.name);
    };
    EXPECT_EQ(fields(undone[0]), fields(placed[0])) << "as it was before the deletes";
    EXPECT_EQ(program.Terminate(), 0) << Output();
}

// The rubber mouse mode, chosen in the edit menu, shows the music's volume
// curve at a click; a press on its line sets a point that the drag takes
// down, on the screen and in the saved movie.
TEST_F(EditingRoad, TheRubberModeSetsAVolumePointThatTheSavedMovieKeeps)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_TRUE(MakeMedia(1));
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    const std::string window = WaitForWindowTitled("^tev4");
    ASSERT_FALSE(window.empty()) << Output();
    ASSERT_TRUE(WaitForLog("start-up complete")) << Output();
    PlacedObject object;
    int objectRight = 0;
    ASSERT_NO_FATAL_FAILURE(DropMusic(window, &object, &objectRight));

    ASSERT_NO_FATAL_FAILURE(ChooseMouseMode(kRubberModeY));

    // A click on the music shows its volume curve: a line along the top of
    // its band, at full volume.
    const int pointX = (m_rows.viewOrigin + objectRight) / 2, lowered = 8;
    const auto lineAt = [&](const Screenshot& s, int y) {
        return s.At(m_rows.viewOrigin + 40, y) == kCurveLine && s.At(pointX, y) == kCurveLine &&
               s.At(objectRight - 20, y) == kCurveLine;
    };
    ASSERT_TRUE(Click(pointX, m_rows.waveformTop + lowered));
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return lineAt(s, m_rows.waveformTop); })) << "the volume line";
    // A press on the line sets a point there and the drag takes it down:
    // the curve's only point, the whole line comes with it.
    ASSERT_TRUE(Drag(pointX, m_rows.waveformTop, pointX, m_rows.waveformTop + lowered));
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        return lineAt(s, m_rows.waveformTop + lowered) && !lineAt(s, m_rows.waveformTop);
    })) << "the line lowered";
    SaveScreenPng("music-volume-point");

    SaveMovieAs("Curved");
    const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Curved.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    const std::vector<SavedCurvePoint> points = SavedCurvePoints(movie);
    ASSERT_EQ(points.size(), 1u) << "one point set";
    EXPECT_EQ(points[0].effect, 0) << "on the volume curve";
    // Where it was pressed: in the music's own samples (it starts the
    // movie, untrimmed) and as a share of its length.
    const double pixel = 1.0 / (objectRight - m_rows.viewOrigin), span = double(object.to - object.from);
    EXPECT_NEAR(points[0].relPosition, (pointX - m_rows.viewOrigin) * pixel, 2 * pixel);
    EXPECT_NEAR(double(points[0].position), (pointX - m_rows.viewOrigin) * pixel * span, 2 * pixel * span);
    // The band's height spans the volume's range, full at its top: the
    // point lies where the drag let it go.
    const double valuePerPixel = 65535.0 / (m_rows.waveformBottom - m_rows.waveformTop);
    EXPECT_NEAR(points[0].value, 32767 - lowered * valuePerPixel, valuePerPixel / 4) << "lowered by the drag";
    EXPECT_EQ(program.Terminate(), 0) << Output();
}

// The photo dragged onto the clip's end in the mouse modes that move
// objects, each chosen in the edit menu: every object keeps its material
// (the clip, its sound and the music their spans, the photo its length;
// in the Intelli mode the music behind the photo moves with it), the clip
// shows its pictures up to the photo, and the overlap, a cross-fade, is
// drawn on the track as its two lines although the program hides the
// objects' fade lines. Ctrl+Z takes the drag back before the next mode.
TEST_F(EditingRoad, ThePhotoDraggedOntoTheClipInEachMouseModeCrossFadesAndKeepsEveryObject)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_TRUE(MakeMedia(4));
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    const std::string window = WaitForWindowTitled("^tev4");
    ASSERT_FALSE(window.empty()) << Output();
    ASSERT_TRUE(WaitForLog("start-up complete")) << Output();
    ASSERT_TRUE(NewMovieWithDroppedFiles(window, Log(), kDropRow, {clip, photo, music}));
    m_rows = RoadRows(WaitForNewMovieTimeLine(Log()));
    const std::vector<PlacedObject> placed = PlacedObjects(ReadFileText(Log()));
    ASSERT_EQ(placed.size(), 3u);
    const PlacedObject &clipObject = placed[0], &photoObject = placed[1], &musicObject = placed[2];
    ASSERT_EQ(photoObject.file, photo.string());
    // The objects' left edges along the thumbnails' row: the photo's, the music's.
    std::vector<int> placedEdges;
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        placedEdges = ObjectEdges(s, m_rows, m_rows.thumbnailRow);
        return placedEdges.size() >= 2 && placedEdges[0] > m_rows.viewOrigin + 100 &&
               placedEdges[1] > placedEdges[0] + 100;
    })) << testing::PrintToString(placedEdges);
    const int photoLeft = placedEdges[0], musicLeft = placedEdges[1];
    const double samplesPerPixel = double(photoObject.from) / (photoLeft - m_rows.viewOrigin);
    const int clipEnd = photoLeft, overlap = 60, grip = (photoLeft + musicLeft) / 2;
    // The photo's body above its caption band, and the colour of the
    // selected object's lines.
    constexpr uint32_t kSelectedLine = Rgb(38, 99, 204);

    struct Mode {
        const char* name;
        int menuY;
        bool musicFollows;
    };
    for (const Mode& mode : {Mode{"Intelli", kIntelliModeY, true}, Mode{"Oggetto", kObjectModeY, false}}) {
        SCOPED_TRACE(mode.name);
        ASSERT_NO_FATAL_FAILURE(ChooseMouseMode(mode.menuY));

        ASSERT_TRUE(Drag(grip, m_rows.thumbnailRow + 6, grip - overlap, m_rows.thumbnailRow + 6));
        // The photo's new left edge; the lines counted from there to the
        // clip's end, right of the transition icon at the photo's start.
        int movedLeft = 0, lines = 0, columns = 0, clipThumbnails = 0;
        const auto drawn = [&](const Screenshot& s) {
            const std::vector<int> edges = ObjectEdges(s, m_rows, m_rows.thumbnailRow);
            movedLeft = edges.empty() ? 0 : edges[0];
            lines = columns = 0;
            for (int x = movedLeft + 20; x < clipEnd - 3; ++x, ++columns)
                for (int y = m_rows.waveformTop; y <= m_rows.waveformBottom; ++y)
                    lines += s.At(x, y) == kSelectedLine;
            std::vector<PixelRun> thumbnails = RunsOnRow(s, m_rows.thumbnailRow, m_rows.viewOrigin + 1, movedLeft,
                                                         IsGrey);
            std::erase_if(thumbnails, [](const PixelRun& run) { return run.right - run.left < 8; });
            clipThumbnails = int(thumbnails.size());
            // Two lines corner to corner: twice the pixels of one.
            return movedLeft < clipEnd - overlap / 2 && columns > 10 && lines >= 3 * columns / 2 && clipThumbnails >= 3;
        };
        EXPECT_TRUE(WaitFor(drawn)) << "the photo from " << movedLeft << ": " << lines << " line pixels over "
                                    << columns << " columns, " << clipThumbnails << " of the clip's thumbnails";
        SaveScreenPng(std::string("photo-cross-fade-") + mode.name);

        ASSERT_NO_FATAL_FAILURE(SaveMovieAs(mode.name));
        const std::filesystem::path movie = m_dir.Path() / ("home/Documents/tev4/" + std::string(mode.name) + ".MVM");
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
        const std::vector<SavedObject> saved = SavedObjects(movie);
        const SavedObject savedClip = SavedNamed(saved, "clip.avi"), sound = SavedNamed(saved, "clip_avi.WAV"),
                          moved = SavedNamed(saved, "photo.png"), song = SavedNamed(saved, "music.HDP");
        EXPECT_EQ(saved.size(), 4u);
        EXPECT_EQ(std::pair(savedClip.from, savedClip.to), std::pair(clipObject.from, clipObject.to));
        EXPECT_EQ(std::pair(sound.from, sound.to), std::pair(clipObject.from, clipObject.to)) << "the clip's sound";
        EXPECT_EQ(moved.to - moved.from, photoObject.to - photoObject.from) << "moved, not trimmed";
        EXPECT_NEAR(moved.from, photoObject.from - overlap * samplesPerPixel, 12 * samplesPerPixel);
        EXPECT_TRUE(savedClip.flags & kCrossFadesIntoTheNext) << "the overlap is a cross-fade";
        EXPECT_EQ(song.to - song.from, musicObject.to - musicObject.from) << "the music's length";
        EXPECT_EQ(song.from, mode.musicFollows ? moved.to : musicObject.from) << "the music";

        // The file requester gone, the undo goes to the main window whatever
        // has the focus.
        ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(640, 560) != Rgb(240, 240, 240); }))
            << "the file requester closes";
        ASSERT_TRUE(SendKeys(window, {"ctrl+z"}));
        // Each edge back where it was placed, give or take the pixel the
        // view's scale may round to after the movie's length changed twice.
        std::vector<int> undoneEdges;
        const auto backInPlace = [&](const std::vector<int>& edges) {
            return edges.size() == placedEdges.size() &&
                   std::equal(edges.begin(), edges.end(), placedEdges.begin(),
                              [](int edge, int placed) { return std::abs(edge - placed) <= 1; });
        };
        const bool undone = WaitFor([&](const Screenshot& s) {
            return backInPlace(undoneEdges = ObjectEdges(s, m_rows, m_rows.thumbnailRow));
        });
        if (!undone)
            SaveScreenPng(std::string("photo-undo-") + mode.name);
        EXPECT_TRUE(undone) << "the drag taken back: edges " << testing::PrintToString(undoneEdges) << ", placed "
                            << testing::PrintToString(placedEdges);
    }
    // Taken back after its save, the movie differs from its file again:
    // saved once more, it closes without a question.
    const std::filesystem::path last = m_dir.Path() / "home/Documents/tev4/Oggetto.MVM";
    const auto savedAt = std::filesystem::last_write_time(last);
    ASSERT_TRUE(SendKeys(window, {"ctrl+s"}));
    EXPECT_TRUE(WaitUntil([&] {
        std::error_code replaced;
        return std::filesystem::last_write_time(last, replaced) != savedAt && !replaced;
    })) << "saved again";
    EXPECT_EQ(program.Terminate(), 0) << Output();
}

// A transition dragged from its tab onto the junction of the clip and the
// photo goes between the two: its mask video stands in their overlap and
// the photo moves in under it (it used to fade the photo out at its end).
TEST_F(EditingRoad, ATransitionDroppedOnTheJunctionGoesBetweenTheClipAndThePhoto)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_TRUE(MakeMedia(4));
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    const std::string window = WaitForWindowTitled("^tev4");
    ASSERT_FALSE(window.empty()) << Output();
    ASSERT_TRUE(WaitForLog("start-up complete")) << Output();
    ASSERT_TRUE(NewMovieWithDroppedFiles(window, Log(), 0, {clip, photo}));
    m_rows = RoadRows(WaitForNewMovieTimeLine(Log()), 0);
    const std::vector<PlacedObject> placed = PlacedObjects(ReadFileText(Log()));
    ASSERT_EQ(placed.size(), 2u);
    std::vector<int> edges;
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        edges = ObjectEdges(s, m_rows, m_rows.thumbnailRow);
        return !edges.empty() && edges[0] > m_rows.viewOrigin + 100;
    })) << testing::PrintToString(edges);

    // The transitions tab; its fourth picture of the first row is the
    // grainy dissolve, dropped on the photo's left edge.
    ASSERT_TRUE(Click(170, 75));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) {
        return s.At(326, 97) == Rgb(0, 0, 0) && s.At(437, 112) == Rgb(0, 0, 0);
    })) << "the transitions' pictures";
    const std::string toX = std::to_string(edges[0]), toY = std::to_string(m_rows.thumbnailRow + 6);
    ASSERT_EQ(
        RunCommand({"xdotool",   "mousemove", "493",   "200",   "mousedown", "1",       "sleep", "0.3",   "mousemove",
                    "513",       "220",       "sleep", "0.3",   "mousemove", toX,       toY,     "sleep", "0.5",
                    "mousemove", toX,         toY,     "sleep", "0.5",       "mouseup", "1"})
            .exitCode,
        0);

    ASSERT_NO_FATAL_FAILURE(SaveMovieAs("Blended"));
    const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Blended.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    const std::vector<SavedObject> saved = SavedObjects(movie);
    const SavedObject savedClip = SavedNamed(saved, "clip.avi"), savedPhoto = SavedNamed(saved, "photo.png");
    const auto mask = std::find_if(saved.begin(), saved.end(), [](const SavedObject& o) {
        return o.name.size() > 4 && strcasecmp(o.name.c_str() + o.name.size() - 4, ".zqv") == 0;
    });
    ASSERT_NE(mask, saved.end()) << "no mask in the saved movie";
    EXPECT_EQ(mask->track, savedPhoto.track);
    EXPECT_LT(savedPhoto.from, savedClip.to) << "the photo moved in under the transition";
    EXPECT_EQ(std::pair(mask->from, mask->to), std::pair(savedPhoto.from, savedClip.to));
    EXPECT_EQ(savedPhoto.fadeOut, 0) << "the photo's end is left as it was";
    EXPECT_EQ(program.Terminate(), 0) << Output();
}

// The title template dropped from the Media Pool onto the photo and a
// decoration ("Effetti > Decorazioni...") put on the clip: each lies over
// its object on a track of its own, so the saved movie keeps the photo's
// length and the clip's sound where they were, and no object covers another.
TEST_F(EditingRoad, ATitleDroppedOnThePhotoAndADecorationOnTheClipCoverNoObject)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_TRUE(MakeMedia(4));
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0"}, true);
    const std::string window = WaitForWindowTitled("^tev4");
    ASSERT_FALSE(window.empty()) << Output();
    ASSERT_TRUE(WaitForLog("start-up complete")) << Output();
    // On the first track: decorations go on objects there only.
    ASSERT_TRUE(NewMovieWithDroppedFiles(window, Log(), 0, {clip, photo}));
    m_rows = RoadRows(WaitForNewMovieTimeLine(Log()), 0);
    const std::vector<PlacedObject> placed = PlacedObjects(ReadFileText(Log()));
    ASSERT_EQ(placed.size(), 2u);
    const PlacedObject &clipObject = placed[0], &photoObject = placed[1];
    std::vector<int> edges;
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        edges = ObjectEdges(s, m_rows, m_rows.thumbnailRow);
        return !edges.empty() && edges[0] > m_rows.viewOrigin + 100;
    })) << testing::PrintToString(edges);
    const double samplesPerPixel = double(photoObject.from) / (edges[0] - m_rows.viewOrigin);
    const int clipX = m_rows.viewOrigin + int(clipObject.to / samplesPerPixel / 2);
    const int photoX = edges[0] + int((photoObject.to - photoObject.from) / samplesPerPixel / 2);

    // The titles tab's "Titolo" dragged onto the photo, held long enough at
    // each step for the Media Pool's drag to start and for the arranger to
    // take the drop; the title editor beside the monitor (its face, its
    // text's black background) confirmed with its OK.
    ASSERT_TRUE(Click(275, 75));
    // "Titolo" is the fourth template of the standard titles, after the
    // text preset and the two tickers.
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(493, 118) == Rgb(200, 170, 20); }))
        << "the title templates";
    const std::string toX = std::to_string(photoX), toY = std::to_string(m_rows.thumbnailRow + 6);
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", "493", "120",       "mousedown",
                          "1",       "sleep",     "0.3", "mousemove", "513",
                          "140",     "sleep",     "0.3", "mousemove", toX,
                          toY,       "sleep",     "0.5", "mousemove", std::to_string(photoX + 2),
                          toY,       "sleep",     "0.5", "mouseup",   "1"})
                  .exitCode,
              0);
    ASSERT_TRUE(WaitFor([](const Screenshot& s) {
        return IsDialogFace(s.At(600, 415)) && s.At(600, 185) == Rgb(0, 0, 0);
    })) << "the title editor";
    ASSERT_TRUE(Click(524, 448));
    ASSERT_TRUE(WaitForLog("title.tfx placed in")) << ReadFileText(Log());

    // The clip selected, the decoration page from the effects menu, its
    // first decoration (a film strip) clicked; it shows on the track below
    // the clip's sound.
    ASSERT_TRUE(Click(clipX, m_rows.thumbnailRow + 6));
    ASSERT_TRUE(Click(kEffectsMenuX, kMenuBarY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(366, 100) == kMenuBorder; })) << "the effects menu";
    ASSERT_TRUE(Click(200, 131)); // Decorazioni...
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(50, 168) == Rgb(128, 128, 128); }))
        << "the decorations' buttons";
    ASSERT_TRUE(Click(50, 168));
    // An empty track's start, undimmed by any message box.
    const int decorationRow = m_rows.timeLine.RowTop(2) + 7, emptyRow = m_rows.timeLine.RowTop(3) + 7;
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        return !IsMovieView(s.At(clipX, decorationRow)) && !IsMovieView(s.At(clipX, m_rows.clipSoundRow)) &&
               IsMovieView(s.At(m_rows.viewLeft + 2, emptyRow));
    })) << "the decoration below the clip's sound";

    ASSERT_NO_FATAL_FAILURE(SaveMovieAs("Dropped"));
    const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Dropped.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    const std::vector<SavedObject> saved = SavedObjects(movie);
    const SavedObject savedPhoto = SavedNamed(saved, "photo.png"), sound = SavedNamed(saved, "clip_avi.WAV"),
                      savedClip = SavedNamed(saved, "clip.avi"), title = SavedNamed(saved, "Il mio film");
    EXPECT_EQ(std::pair(savedPhoto.from, savedPhoto.to), std::pair(photoObject.from, photoObject.to));
    EXPECT_EQ(std::pair(sound.from, sound.to), std::pair(clipObject.from, clipObject.to)) << "the clip's sound";
    EXPECT_EQ(sound.track, savedClip.track + 1);
    EXPECT_GT(title.track, savedPhoto.track) << "the title over the photo";
    EXPECT_GT(saved.size(), 4u) << "the decoration's objects";
    for (size_t i = 0; i < saved.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(saved[i].track == saved[j].track && saved[i].from < saved[j].to && saved[j].from < saved[i].to)
                << saved[i].name << " covers " << saved[j].name << " on track " << saved[i].track;
    EXPECT_EQ(program.Terminate(), 0) << Output();
}
