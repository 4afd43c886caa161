// An effect given to a photo in the real program on a private X display,
// as a person does it: a new movie with a photo dropped from the desktop,
// the photo's object chosen in the arranger, its brightness page opened
// through the object's menu, the brightness slider dragged up. The monitor
// shows the brighter photo at once, and the saved movie keeps the effect,
// read back by an independent RIFF walk. Beside it, the Media Pool's files
// tab reached from an object's double click: the photo the movie uses
// carries its red mark, a photo double-clicked there joins the movie, and
// one dragged from there onto the arranger too. And the photo's size and
// position page, from the same menu: a width typed there shrinks the photo
// on the monitor, and so does a corner of the frame the page shows there,
// dragged with the mouse, which one undo takes back, and the arrow keys
// nudge it; on the 3D distortion page the corner moves alone;
// on the motion page the frame marks the segment that then fills the frame;
// an angle entered on the rotation page turns the photo and its frame; a
// decoration from the Effects menu is placed by its frame on the monitor.
// The track area's "Video Cleaning" button and the help wizard's curve topic
// open their dialogs on the chosen photo, and what is set there shows on the
// monitor.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// Where the photo is dropped (the movie's second track) and where its
// object then lies: that far into it and below the track's top.
constexpr int kPhotoX = 60, kPhotoBelowTop = 8;
// The object's menu as it opens from there: the photo optimisation popup
// and its brightness entry, each lit while the pointer is on it.
constexpr int kOptimisationX = 187, kOptimisationY = 488;
constexpr int kBrightnessEntryX = 382, kBrightnessEntryY = 487;
constexpr uint32_t kLitMenuEntry = Rgb(38, 99, 204);
// The photo optimisation popup's colour entry; on the colour page the
// white balance's pipette and the red eye's rectangle buttons; the hint's OK.
constexpr int kColourEntryX = 375, kColourEntryY = 502;
constexpr int kPipetteX = 217, kPipetteY = 297, kRedEyeX = 217, kRedEyeY = 323, kColourHintOkX = 749,
              kColourHintOkY = 466;
constexpr int kHintIconX = 430, kHintIconY = 362;
// The explorer's pane on the edit screen, and the brightness slider's row
// on its page: the thumb in the middle and a point right of it.
constexpr const char* kExplorerPane = "724x398+8+64";
constexpr int kBrightnessSliderY = 140, kThumbX = 159, kRaisedX = 200;
// Points of the photo on the monitor: its blue edge and its orange box.
constexpr int kBlueX = 800, kBlueY = 100, kOrangeX = 967, kOrangeY = 233;
// The effect array of an object in a saved movie, its brightness, width and height.
constexpr const char* kEffectArrayChunk = "oefa";
constexpr int kBrightnessEffect = 12, kWidthEffect = 9, kHeightEffect = 10;

int Lightness(uint32_t c) { return Red(c) + Green(c) + Blue(c); }

// The page's grey and the brightness slider's dark track with its thumb.
bool ShowsBrightnessPage(const Screenshot& s)
{
    return s.At(400, 300) == Rgb(240, 240, 240) && Lightness(s.At(60, kBrightnessSliderY)) < 200 &&
           Red(s.At(kThumbX, kBrightnessSliderY)) > 200 && Blue(s.At(kThumbX, kBrightnessSliderY)) < 100;
}

// One effect's value in each object's effect array of a saved movie, in
// file order, as the RIFF dump shows the array's first bytes.
std::vector<int32_t> SavedEffectValues(const std::filesystem::path& movie, int effect)
{
    const CommandResult dump = RunPythonScript("support/dump_riff.py", {movie.string()});
    EXPECT_EQ(dump.exitCode, 0) << dump.output;
    std::vector<int32_t> values;
    std::istringstream lines(dump.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t name = line.find(std::string("/") + kEffectArrayChunk + " "), hex = line.find("hex=");
        // The master track's object is the movie's own.
        if (name == std::string::npos || hex == std::string::npos || line.find("mtrc/") != std::string::npos)
            continue;
        const std::string bytes = line.substr(hex + 4 + 8 * effect, 8);
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) // little-endian
            value = value << 8 | uint32_t(std::stoul(bytes.substr(2 * i, 2), nullptr, 16));
        values.push_back(int32_t(value));
    }
    return values;
}

// The Media Pool's list on the edit screen: the row of the home folder's
// Pictures (the third entry of the home folder's details: the dot folders
// are hidden) and, inside it (a picture folder shows large icons), the icons
// of the two photos, whose used-file marks stand at their top-left corners.
constexpr int kFilesTabX = 60, kFilesTabY = 77;
constexpr int kListX = 40, kPicturesRow = 156;
constexpr int kFirstPhotoX = 38, kSecondPhotoX = 95, kPhotoY = 115;
constexpr int kFirstMarkX = 13, kSecondMarkX = 70, kMarkY = 93;
// The arranger's next track, where the list's photo is dropped.
constexpr int kDragToX = 700, kDragToRow = 4;

bool IsUsedMark(uint32_t c) { return c == Rgb(255, 0, 0); }

struct ScreenPoint {
    int x, y;
};

// The pointer moved to the point, and the button clicked there when given.
bool PointAt(int x, int y, const char* button = nullptr)
{
    std::vector<std::string> command{"xdotool", "mousemove", std::to_string(x), std::to_string(y)};
    if (button)
        command.insert(command.end(), {"click", button});
    return RunCommand(command).exitCode == 0;
}

// A menu entry lit under the pointer, looked for at the point.
std::function<bool(const Screenshot&)> LitAt(int x, int y)
{
    return [x, y](const Screenshot& s) { return s.At(x, y) == kLitMenuEntry; };
}

class EffectStep : public ::testing::Test {
protected:
    void SetUp() override { PrepareProgramHome(m_dir.Path()); }

    std::filesystem::path Scratch() const { return m_dir.Path() / "screen.rgb"; }
    bool WaitFor(const std::function<bool(const Screenshot&)>& shows,
                 std::chrono::milliseconds limit = std::chrono::seconds(30)) const
    {
        return WaitForScreen(Scratch(), shows, limit);
    }
    std::string Log() const { return ReadFileText(ProgramLog(m_dir.Path())); }

    // The object's menu, or a double click on the object, opens the page.
    bool DoubleClick(int x, int y) const
    {
        return RunCommand({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", "2",
                           "--delay", "80", "1"})
                   .exitCode == 0;
    }

    // The object's menu opened with a right click, its popup at `popup`
    // and the popup's entry at `entry` lit in turn (the entry is looked at
    // `litOffset` pixels right of the pointer, past its text) and chosen.
    ::testing::AssertionResult ChooseObjectMenuEntry(ScreenPoint popup, ScreenPoint entry, int litOffset) const
    {
        if (!PointAt(kPhotoX, m_objectY, "1") || !PointAt(kPhotoX, m_objectY, "3") || !PointAt(popup.x, popup.y))
            return ::testing::AssertionFailure() << "xdotool";
        if (!WaitFor(LitAt(popup.x + 100, popup.y)))
            return ::testing::AssertionFailure() << "the object's menu";
        if (!PointAt(entry.x, entry.y) || !WaitFor(LitAt(entry.x + litOffset, entry.y)))
            return ::testing::AssertionFailure() << "the popup";
        return PointAt(entry.x, entry.y, "1") ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
    }

    // The program on the display with a new movie holding the blue and
    // orange photo, dropped on the track `row`: its main window, empty when
    // that failed.
    std::string StartWithPhoto(int row = kDropRow)
    {
        const std::filesystem::path photo = m_dir.Path() / "photo.png";
        if (!MakeBlueAndOrangePhoto(photo))
            return {};
        m_program = std::make_unique<RunningProgram>(
            m_dir.Path() / "out.txt", std::vector<std::string>{},
            std::vector<std::string>{"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"}, true);
        const std::string window = WaitForMainScreen(m_dir.Path());
        if (window.empty() || !NewMovieWithDroppedFiles(window, ProgramLog(m_dir.Path()), row, {photo}))
            return {};
        m_objectY = WaitForTimeLineOnScreen(ProgramLog(m_dir.Path())).RowTop(row) + kPhotoBelowTop;
        return window;
    }

    TempDir m_dir;
    // The screen row through the photo's object.
    int m_objectY = 0;
    std::unique_ptr<RunningProgram> m_program;
};

} // namespace

TEST_F(EffectStep, ThePhotosBrightnessPageBrightensTheMonitorAndTheSavedMovie)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::string window = StartWithPhoto();
    ASSERT_FALSE(window.empty()) << ReadFileText(m_dir.Path() / "out.txt") << Log();

    // The photo on the monitor, as it is.
    Screenshot before;
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        before = s;
        return Blue(s.At(kBlueX, kBlueY)) > 150 && Red(s.At(kOrangeX, kOrangeY)) > 180;
    })) << "the photo on the monitor";

    // Its object chosen, its menu's brightness entry brings the edit
    // screen with the media explorer's brightness page.
    ASSERT_TRUE(ChooseObjectMenuEntry({kOptimisationX, kOptimisationY}, {kBrightnessEntryX, kBrightnessEntryY}, 40));
    ASSERT_TRUE(WaitFor(ShowsBrightnessPage)) << "the brightness page";
    SaveScreenPng("effect-page", kExplorerPane);

    // The slider's thumb dragged to the right: the monitor brightens at
    // once, the box keeps its orange.
    ASSERT_TRUE(Drag(kThumbX, kBrightnessSliderY, kRaisedX, kBrightnessSliderY));
    const auto brighter = [&](const Screenshot& s) {
        return Lightness(s.At(kBlueX, kBlueY)) > Lightness(before.At(kBlueX, kBlueY)) + 30 &&
               Lightness(s.At(kOrangeX, kOrangeY)) > Lightness(before.At(kOrangeX, kOrangeY)) &&
               Red(s.At(kOrangeX, kOrangeY)) > Blue(s.At(kOrangeX, kOrangeY));
    };
    EXPECT_TRUE(WaitFor(brighter)) << "the monitor shows the brighter photo";
    SaveScreenPng("effect-step");

    // Saved, the movie holds the photo's raised brightness.
    ASSERT_TRUE(SaveMovieAs(Scratch(), "Effect"));
    const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Effect.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    const std::vector<int32_t> brightness = SavedEffectValues(movie, kBrightnessEffect);
    ASSERT_EQ(brightness.size(), 1u) << "one picture object";
    EXPECT_GT(brightness[0], 0) << "brighter than the neutral 0";
    EXPECT_EQ(m_program->Terminate(), 0) << ReadFileText(m_dir.Path() / "out.txt");
}

TEST_F(EffectStep, TheColourPagesPipetteAndRedEyeRectanglesWorkOnTheMonitor)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::string window = StartWithPhoto();
    ASSERT_FALSE(window.empty()) << ReadFileText(m_dir.Path() / "out.txt") << Log();
    Screenshot before;
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        before = s;
        return Blue(s.At(kBlueX, kBlueY)) > 150 && Red(s.At(kOrangeX, kOrangeY)) > 180;
    })) << "the photo on the monitor";

    // The object's colour page, through its menu.
    ASSERT_TRUE(PointAt(kPhotoX, m_objectY, "1"));
    ASSERT_TRUE(PointAt(kPhotoX, m_objectY, "3"));
    ASSERT_TRUE(PointAt(kOptimisationX, kOptimisationY));
    ASSERT_TRUE(WaitFor(LitAt(kOptimisationX + 100, kOptimisationY))) << "the object's menu";
    ASSERT_TRUE(PointAt(kBrightnessEntryX, kBrightnessEntryY));
    ASSERT_TRUE(PointAt(kColourEntryX, kColourEntryY));
    ASSERT_TRUE(WaitFor(LitAt(kColourEntryX + 40, kColourEntryY))) << "the photo optimisation popup";
    ASSERT_TRUE(PointAt(kColourEntryX, kColourEntryY, "1"));
    // A hint shows its blue question mark.
    const auto hint = [](const Screenshot& s) { return s.At(kHintIconX, kHintIconY) == Rgb(30, 90, 200); };
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return !hint(s) && s.At(400, 300) == Rgb(240, 240, 240); }));

    // The white balance's pipette: after its hint, a click on the photo's
    // blue makes that blue the white, and the monitor shows it grey.
    ASSERT_TRUE(Click(kPipetteX, kPipetteY));
    ASSERT_TRUE(WaitFor(hint)) << "the white balance's hint";
    SaveScreenPng("white-balance-hint");
    ASSERT_TRUE(Click(kColourHintOkX, kColourHintOkY));
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return !hint(s); }));
    ASSERT_TRUE(Click(kBlueX, kBlueY));
    const auto grey = [](uint32_t c) { return std::abs(Red(c) - Blue(c)) < 8 && std::abs(Green(c) - Blue(c)) < 8; };
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) { return grey(s.At(kBlueX, kBlueY)); }))
        << "the picked blue shows grey";

    // A rectangle drawn over the orange box after the red eye's hint
    // corrects the red inside it and nowhere else.
    Screenshot balanced;
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        balanced = s;
        return true;
    }));
    ASSERT_TRUE(Click(kRedEyeX, kRedEyeY));
    ASSERT_TRUE(WaitFor(hint)) << "the red eye's hint";
    ASSERT_TRUE(Click(kColourHintOkX, kColourHintOkY));
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return !hint(s); }));
    ASSERT_TRUE(Drag(kOrangeX - 67, kOrangeY - 53, kOrangeX + 33, kOrangeY + 27));
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        const int x = kOrangeX - 17, y = kOrangeY - 13; // the rectangle's centre
        return Green(s.At(x, y)) < Green(balanced.At(x, y)) - 40 &&
               s.At(kOrangeX + 90, kOrangeY + 60) == balanced.At(kOrangeX + 90, kOrangeY + 60);
    })) << "the red-eye region on the monitor";
    SaveScreenPng("colour-page-tools");
    // Saved, the program ends without a question.
    ASSERT_TRUE(SaveMovieAs(Scratch(), "Colour"));
    const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Colour.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    EXPECT_EQ(m_program->Terminate(), 0) << ReadFileText(m_dir.Path() / "out.txt");
}

TEST_F(EffectStep, TheMediaPoolMarksTheUsedPhotoAndAPhotoDoubleClickedThereJoinsTheMovie)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path pictures = m_dir.Path() / "home/Pictures";
    std::filesystem::create_directories(pictures);
    const std::filesystem::path photo = pictures / "photo.png", second = pictures / "second.png";
    ASSERT_TRUE(MakeBlueAndOrangePhoto(photo));
    ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=0x20a040:s=320x240", "-frames:v",
                          "1", second.string()})
                  .exitCode,
              0);
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"},
                           true);
    const std::string window = WaitForMainScreen(m_dir.Path());
    ASSERT_FALSE(window.empty()) << ReadFileText(m_dir.Path() / "out.txt");
    ASSERT_TRUE(NewMovieWithDroppedFiles(window, ProgramLog(m_dir.Path()), kDropRow, {photo})) << Log();
    const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(ProgramLog(m_dir.Path()));
    const int objectY = timeLine.RowTop(kDropRow) + kPhotoBelowTop;

    // A double click on the photo's object: the edit screen with its
    // effects, the first of them the brightness page.
    ASSERT_TRUE(DoubleClick(kPhotoX, objectY));
    ASSERT_TRUE(WaitFor(ShowsBrightnessPage)) << "the brightness page";
    // The files tab's button of the home folder lists it; in its Pictures
    // the photo the movie uses is marked, the other is not.
    // A click the busy program has not taken yet is given again.
    const auto listShown = [](const Screenshot& s) { return s.At(kListX, 300) == Rgb(255, 255, 255); };
    bool listed = false;
    for (int attempt = 0; attempt < 3 && !listed; ++attempt)
        listed = Click(kFilesTabX, kFilesTabY) && WaitForScreen(Scratch(), listShown, std::chrono::seconds(30));
    if (!listed)
        SaveScreenPng("media-pool-list-missing");
    ASSERT_TRUE(listed) << "the list";
    ASSERT_TRUE(ShowHomeFolderInMediaPool(Scratch()));
    ASSERT_TRUE(DoubleClick(kListX, kPicturesRow));
    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        return IsUsedMark(s.At(kFirstMarkX, kMarkY)) && !IsUsedMark(s.At(kSecondMarkX, kMarkY));
    })) << "the used photo marked";
    SaveScreenPng("media-pool-files", kExplorerPane);
    // The second photo double-clicked joins the movie after the first, and
    // is marked as used in its turn.
    ASSERT_TRUE(DoubleClick(kSecondPhotoX, kPhotoY));
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        int green = 0;
        for (int x = kPhotoX; x < timeLine.right; ++x)
            green += Green(s.At(x, objectY)) > 140 && Red(s.At(x, objectY)) < 60;
        return green > 4 && IsUsedMark(s.At(kSecondMarkX, kMarkY)) && IsUsedMark(s.At(kFirstMarkX, kMarkY));
    })) << "the second photo in the movie";
    // The first photo dragged out of the list onto the arranger joins the
    // movie once more, as a file from the desktop does.
    ASSERT_TRUE(Drag(kFirstPhotoX, kPhotoY, kDragToX, timeLine.RowMiddle(kDragToRow)));
    EXPECT_TRUE(WaitForLogLine(ProgramLog(m_dir.Path()), photo.string() + " placed in", 2)) << Log();
    // Chosen in the list and entered, the second photo joins once more.
    ASSERT_TRUE(Click(kSecondPhotoX, kPhotoY));
    ASSERT_TRUE(SendKeys(window, {"Return"}));
    // Saved, the program ends without a question.
    ASSERT_TRUE(SaveMovieAs(Scratch(), "Pool"));
    const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Pool.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    EXPECT_EQ(program.Terminate(), 0) << ReadFileText(m_dir.Path() / "out.txt");
    // The movie holds the second photo twice: double-clicked and entered.
    const CommandResult walk = RunPythonScript("support/movie_objects.py", {movie.string()});
    ASSERT_EQ(walk.exitCode, 0) << walk.output;
    int seconds = 0;
    for (size_t at = walk.output.find("second"); at != std::string::npos; at = walk.output.find("second", at + 1))
        ++seconds;
    EXPECT_EQ(seconds, 2) << walk.output;
}

namespace {

// The object menu's display and animation popup and its size and position
// entry; on the page the width edit and a point of the page's grey.
constexpr int kAnimationX = 190, kAnimationY = 522;
constexpr int kSizePosEntryX = 400, kSizePosEntryY = 536;
constexpr int kWidthEditX = 100, kWidthEditY = 207, kPageGreyX = 200, kPageGreyY = 130;
// On the monitor: a point of the photo's lower right quarter, and the
// middle of its top-left quarter, where the halved photo's orange box lies.
constexpr int kLowerRightX = 1100, kLowerRightY = 350, kQuarterMiddleX = 857, kQuarterMiddleY = 151;

TEST_F(EffectStep, AWidthTypedOnTheSizeAndPositionPageShrinksThePhotoOnTheMonitor)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::string window = StartWithPhoto();
    ASSERT_FALSE(window.empty()) << ReadFileText(m_dir.Path() / "out.txt") << Log();
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return Blue(s.At(kLowerRightX, kLowerRightY)) > 150; }))
        << "the photo fills the monitor";

    ASSERT_TRUE(ChooseObjectMenuEntry({kAnimationX, kAnimationY}, {kSizePosEntryX, kSizePosEntryY}, 98));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) {
        return s.At(kWidthEditX, kWidthEditY) == Rgb(255, 255, 255) &&
               s.At(kPageGreyX, kPageGreyY) == Rgb(240, 240, 240);
    })) << "the size and position page";

    // Half the width, with the fixed aspect: the photo takes the monitor's
    // top-left quarter.
    ASSERT_TRUE(PointAt(kWidthEditX, kWidthEditY, "1"));
    ASSERT_TRUE(SendKeys(window, {"ctrl+a", "3", "6", "0", "Return"}));
    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        return Lightness(s.At(kLowerRightX, kLowerRightY)) < 30 && Red(s.At(kQuarterMiddleX, kQuarterMiddleY)) > 180;
    })) << "the halved photo in the monitor's top-left quarter";
    SaveScreenPng("size-position-page");
    // The movie holds an unsaved change: the program would ask to save it,
    // so it is ended without asking.
}

// The monitor's part of the screen, and the tracker's frame colour there.
constexpr int kTrackerAreaLeft = 740, kTrackerAreaBottom = 420;
constexpr uint32_t kTrackerOrange = Rgb(255, 134, 51);

// The box the tracker's frame and handles cover on the monitor; right is
// -1 while no frame shows.
struct ScreenBox {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};
ScreenBox TrackerBox(const Screenshot& s)
{
    ScreenBox box;
    for (int y = 0; y < kTrackerAreaBottom; ++y)
        for (int x = kTrackerAreaLeft; x < s.width; ++x)
            if (s.At(x, y) == kTrackerOrange)
                box = ScreenBox{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                                std::max(box.bottom, y)};
    return box;
}

class TrackerStep : public EffectStep {
protected:
    // The program with the photo and the geometry page of the object menu's
    // entry, which shows the photo's frame on the monitor, its handles at
    // the corners.
    ::testing::AssertionResult OpenPageWithTracker(ScreenPoint entry, ScreenBox* frame)
    {
        m_window = StartWithPhoto();
        if (m_window.empty())
            return ::testing::AssertionFailure() << ReadFileText(m_dir.Path() / "out.txt") << Log();
        if (!WaitFor([](const Screenshot& s) { return Blue(s.At(kLowerRightX, kLowerRightY)) > 150; }))
            return ::testing::AssertionFailure() << "the photo fills the monitor";
        if (const auto chosen = ChooseObjectMenuEntry({kAnimationX, kAnimationY}, entry, 98); !chosen)
            return chosen;
        if (!WaitFor([&](const Screenshot& s) {
                *frame = TrackerBox(s);
                return frame->right > kLowerRightX && frame->bottom > kLowerRightY;
            }))
            return ::testing::AssertionFailure() << "the tracker around the photo";
        return ::testing::AssertionSuccess();
    }

    // The frame's lower right handle pulled to its middle.
    static bool PullCornerToMiddle(const ScreenBox& frame)
    {
        return Drag(frame.right - 2, frame.bottom - 2, (frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    }

    // The program's main window.
    std::string m_window;
};

TEST_F(TrackerStep, ACornerOfTheTrackerDraggedOnTheMonitorShrinksThePhotoAndTheSavedMovieKeepsIt)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    ScreenBox frame;
    ASSERT_TRUE(OpenPageWithTracker({kSizePosEntryX, kSizePosEntryY}, &frame));
    SaveScreenPng("size-position-tracker");

    // The lower right handle pulled to the middle: the proportions stay
    // fixed, the photo takes the monitor's top-left quarter, and the frame
    // follows it.
    ASSERT_TRUE(PullCornerToMiddle(frame));
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        const ScreenBox now = TrackerBox(s);
        return Lightness(s.At(kLowerRightX, kLowerRightY)) < 30 && Red(s.At(kQuarterMiddleX, kQuarterMiddleY)) > 180 &&
               now.right < kLowerRightX && now.right > kQuarterMiddleX;
    })) << "the dragged photo in the monitor's top-left quarter";
    SaveScreenPng("size-position-drag");

    // Saved, the photo's width and height are about half of the picture's
    // (a point value of -16384 is a factor of 0.5).
    ASSERT_TRUE(SaveMovieAs(Scratch(), "Dragged"));
    const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Dragged.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    const std::vector<int32_t> width = SavedEffectValues(movie, kWidthEffect),
                               height = SavedEffectValues(movie, kHeightEffect);
    ASSERT_EQ(width.size(), 1u) << "one picture object";
    ASSERT_EQ(height.size(), 1u);
    EXPECT_NEAR(width[0], -16384, 1200);
    EXPECT_NEAR(height[0], -16384, 1200);
    EXPECT_EQ(m_program->Terminate(), 0) << ReadFileText(m_dir.Path() / "out.txt");
}

TEST_F(TrackerStep, ATrackerDragIsOneUndoStepAndArrowKeysNudgeThePhoto)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    ScreenBox frame;
    ASSERT_TRUE(OpenPageWithTracker({kSizePosEntryX, kSizePosEntryY}, &frame));
    ASSERT_TRUE(PullCornerToMiddle(frame));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return Lightness(s.At(kLowerRightX, kLowerRightY)) < 30; }))
        << "the dragged photo";

    // One undo takes the whole drag back, the frame with it.
    ASSERT_TRUE(SendKeys(m_window, {"ctrl+z"}));
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        const ScreenBox now = TrackerBox(s);
        return Blue(s.At(kLowerRightX, kLowerRightY)) > 150 && now.right == frame.right && now.bottom == frame.bottom;
    })) << "the photo and its frame as before the drag";

    // Three presses of the right arrow move the photo and its frame right.
    ASSERT_TRUE(SendKeys(m_window, {"Right", "Right", "Right"}));
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        const ScreenBox now = TrackerBox(s);
        return now.left > frame.left && now.right > frame.right - 1;
    })) << "the nudged photo";
}

// The menu bar's Effects menu and its decorations entry; on the decoration
// page the golden frame's button. The photo goes on the first track, the
// only one decorations take. On the monitor: a point of the frame's bottom
// band over the whole picture, and one where the band lies once the frame
// is pulled into the picture's top-left quarter.
constexpr int kDecorationsX = 206, kDecorationsY = 131;
constexpr int kGoldenFrameX = 190, kGoldenFrameEdgeX = 164, kGoldenFrameY = 168;
constexpr int kWholeBandX = 860, kWholeBandY = 392, kQuarterBandX = 800, kQuarterBandY = 230;

bool IsGold(uint32_t c) { return Red(c) > 180 && Blue(c) < 100; }

TEST_F(TrackerStep, ADecorationFromTheEffectsMenuIsPlacedByItsFrameOnTheMonitor)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    m_window = StartWithPhoto(0);
    ASSERT_FALSE(m_window.empty()) << ReadFileText(m_dir.Path() / "out.txt") << Log();
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return Blue(s.At(kLowerRightX, kLowerRightY)) > 150; }))
        << "the photo fills the monitor";

    // The photo chosen, the golden frame from the decoration page lies
    // around the whole picture, with the tracker's frame.
    ASSERT_TRUE(Click(kPhotoX, m_objectY));
    ASSERT_TRUE(ChooseMenuEntry(Scratch(), kEffectsMenuX, kMenuBarY, kDecorationsX, kDecorationsY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return IsGold(s.At(kGoldenFrameEdgeX, kGoldenFrameY)); }))
        << "the decoration page's frames";
    ASSERT_TRUE(Click(kGoldenFrameX, kGoldenFrameY));
    ScreenBox frame;
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        frame = TrackerBox(s);
        return IsGold(s.At(kWholeBandX, kWholeBandY)) && frame.right > kLowerRightX && frame.bottom > kLowerRightY;
    })) << "the golden frame around the photo";

    // Its lower right handle pulled to the middle: the frame goes round the
    // top-left quarter.
    ASSERT_TRUE(PullCornerToMiddle(frame));
    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        return IsGold(s.At(kQuarterBandX, kQuarterBandY)) && Blue(s.At(kWholeBandX, kWholeBandY)) > 150;
    })) << "the golden frame around the photo's top-left quarter";
    SaveScreenPng("decoration-drag", "512x340+738+62");
}

// The same menu's tilt and shape entry (the 3D distortion page), and the
// photo's top-right and bottom-left corners, which a dragged bottom-right
// corner leaves in place.
constexpr int kDistortionEntryX = 400, kDistortionEntryY = 565;
constexpr int kTopRightX = 1170, kTopRightY = 80, kBottomLeftX = 770, kBottomLeftY = 370, kBottomRightX = 1150,
              kBottomRightY = 380;

TEST_F(TrackerStep, ACornerDraggedOnTheDistortionPageMovesOnlyThatCornerOfThePhoto)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    ScreenBox frame;
    ASSERT_TRUE(OpenPageWithTracker({kDistortionEntryX, kDistortionEntryY}, &frame));

    // Pulled a quarter of the way in: the other three corners stay.
    ASSERT_TRUE(Drag(frame.right - 2, frame.bottom - 2, frame.left + (frame.right - frame.left) * 3 / 4,
                     frame.top + (frame.bottom - frame.top) * 3 / 4));
    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        return Lightness(s.At(kBottomRightX, kBottomRightY)) < 30 && Blue(s.At(kTopRightX, kTopRightY)) > 150 &&
               Blue(s.At(kBottomLeftX, kBottomLeftY)) > 150;
    })) << "the photo pulled in at its bottom-right corner only";
    SaveScreenPng("distortion-drag", "512x340+738+62");
}

// The same menu's segment and zoom entry (the motion page), which shows the
// whole photo with the segment's frame around it, and the page's button that
// ends the editing there.
constexpr int kMotionEntryX = 400, kMotionEntryY = 522;
constexpr int kEndEditingX = 320, kEndEditingY = 292;

TEST_F(TrackerStep, ASegmentDrawnOnTheMotionPageFillsTheFrame)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    ScreenBox frame;
    ASSERT_TRUE(OpenPageWithTracker({kMotionEntryX, kMotionEntryY}, &frame));
    SaveScreenPng("motion-tracker");

    // The lower right handle pulled to the middle: the segment is the
    // photo's top-left quarter and its frame follows; the monitor still
    // shows the whole photo while the page edits.
    ASSERT_TRUE(PullCornerToMiddle(frame));
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        const ScreenBox now = TrackerBox(s);
        return now.left < frame.left + 4 && now.top < frame.top + 4 && now.right < kLowerRightX &&
               now.right > kQuarterMiddleX && Blue(s.At(kLowerRightX, kLowerRightY)) > 150;
    })) << "the segment's frame around the photo's top-left quarter";
    SaveScreenPng("motion-drag");

    // Editing ended, the quarter fills the frame: the orange box's top-left
    // part reaches down into the monitor's lower right.
    ASSERT_TRUE(Click(kEndEditingX, kEndEditingY));
    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        return Red(s.At(kLowerRightX, kLowerRightY)) > 180 && Blue(s.At(kLowerRightX, kLowerRightY)) < 100 &&
               Blue(s.At(kBlueX, kBlueY)) > 150;
    })) << "the segment filling the monitor";
    SaveScreenPng("motion-segment");
}

// The same menu's turn and mirror entry (the rotation page): its z angle's
// edit and a point of its first knob; on the monitor a point the turned
// photo leaves black, and the inner part of the picture, which the frame of
// the unturned photo does not reach.
constexpr int kRotationEntryX = 400, kRotationEntryY = 550;
constexpr int kZAngleX = 112, kZAngleY = 162, kKnobX = 34, kKnobY = 136;
constexpr uint32_t kKnobFace = Rgb(100, 100, 100);
constexpr int kTurnedCornerX = 760, kTurnedCornerY = 380;
constexpr ScreenBox kInnerPicture{800, 100, 1150, 360};

bool FrameCrossesInnerPicture(const Screenshot& s)
{
    for (int y = kInnerPicture.top; y < kInnerPicture.bottom; ++y)
        for (int x = kInnerPicture.left; x < kInnerPicture.right; ++x)
            if (s.At(x, y) == kTrackerOrange)
                return true;
    return false;
}

TEST_F(TrackerStep, AnAngleTypedOnTheRotationPageTurnsThePhotoAndItsFrameAndThePageStays)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    ScreenBox frame;
    ASSERT_TRUE(OpenPageWithTracker({kRotationEntryX, kRotationEntryY}, &frame));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) {
        return s.At(kKnobX, kKnobY) == kKnobFace && !FrameCrossesInnerPicture(s);
    })) << "the rotation page's knobs, the frame around the unturned photo";

    // 30 degrees typed and entered: the photo turns, the frame shows its
    // turned corners, and the page is still there to go on.
    ASSERT_TRUE(PointAt(kZAngleX, kZAngleY, "1"));
    ASSERT_TRUE(SendKeys(m_window, {"ctrl+a", "3", "0", "Return"}));
    EXPECT_TRUE(WaitFor([](const Screenshot& s) {
        return Lightness(s.At(kTurnedCornerX, kTurnedCornerY)) < 30 && FrameCrossesInnerPicture(s) &&
               s.At(kKnobX, kKnobY) == kKnobFace;
    })) << "the turned photo and frame beside the rotation page";
    SaveScreenPng("rotation-typed");
}

} // namespace

namespace {

// The track area's title band: its "Video Cleaning" button. In the dialog
// it opens: the brightness fader's thumb, a point of its dark track, a
// point of the blue photo in the dialog's preview, and OK.
constexpr int kVideoCleaningX = 1082, kVideoCleaningY = 508;
constexpr int kCleaningThumbX = 583, kCleaningThumbY = 285, kCleaningTrackX = 500;
constexpr int kCleaningPreviewX = 830, kCleaningPreviewY = 260;
constexpr int kCleaningOkX = 861, kCleaningOkY = 584;

TEST_F(EffectStep, TheTrackAreasVideoCleaningButtonCleansTheChosenPhoto)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::string window = StartWithPhoto();
    ASSERT_FALSE(window.empty()) << ReadFileText(m_dir.Path() / "out.txt") << Log();
    Screenshot before;
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        before = s;
        return Blue(s.At(kBlueX, kBlueY)) > 150;
    })) << "the photo on the monitor";

    // The photo's object chosen, the button opens the dialog on it, its
    // preview showing the photo.
    ASSERT_TRUE(PointAt(kPhotoX, m_objectY, "1"));
    ASSERT_TRUE(PointAt(kVideoCleaningX, kVideoCleaningY, "1"));
    Screenshot opened;
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        opened = s;
        return Lightness(s.At(kCleaningTrackX, kCleaningThumbY)) < 200 &&
               Red(s.At(kCleaningThumbX, kCleaningThumbY)) > 200 &&
               Blue(s.At(kCleaningPreviewX, kCleaningPreviewY)) > 150;
    })) << "the cleaning dialog with the photo in its preview";
    SaveScreenPng("video-cleaning");

    // The brightness fader dragged up: the preview brightens; OK keeps it
    // and the monitor shows the brighter photo.
    ASSERT_TRUE(Drag(kCleaningThumbX, kCleaningThumbY, kCleaningThumbX + 60, kCleaningThumbY));
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        return Lightness(s.At(kCleaningPreviewX, kCleaningPreviewY)) >
               Lightness(opened.At(kCleaningPreviewX, kCleaningPreviewY)) + 30;
    })) << "the preview shows the brighter photo";
    ASSERT_TRUE(PointAt(kCleaningOkX, kCleaningOkY, "1"));
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        return Lightness(s.At(kBlueX, kBlueY)) > Lightness(before.At(kBlueX, kBlueY)) + 30 &&
               Lightness(s.At(kCleaningTrackX, kCleaningThumbY)) > 700;
    })) << "the dialog closed and the monitor shows the brighter photo";

    // Saved, the movie holds the photo's raised brightness.
    ASSERT_TRUE(SaveMovieAs(Scratch(), "Cleaned"));
    const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Cleaned.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    const std::vector<int32_t> brightness = SavedEffectValues(movie, kBrightnessEffect);
    ASSERT_EQ(brightness.size(), 1u) << "one picture object";
    EXPECT_GT(brightness[0], 0) << "brighter than the neutral 0";
    EXPECT_EQ(m_program->Terminate(), 0) << ReadFileText(m_dir.Path() / "out.txt");
}

// The help wizard's panel below its menu-bar button: its background, the
// "2. Modificare il film" heading and, once that is open, the row of its
// "Curve degli effetti" topic.
constexpr int kWizardButtonX = 382, kWizardButtonY = 40;
constexpr int kWizardPanelX = 500, kWizardPanelY = 150;
constexpr uint32_t kWizardPanel = Rgb(228, 227, 232);
constexpr int kEditingHeadingX = 385, kEditingHeadingY = 106;
constexpr int kCurvesTopicX = 375, kCurvesTopicY = 171, kTopicTextLeft = 338, kTopicTextRight = 420;
// The curve editor at the main window's top right: a point of its white
// category tree, the tree's "Controllo colore", the effect list's first
// check box (Luminosità there), the tick of the active list's first box,
// and the value slider's middle; a point of the monitor left of the editor.
constexpr int kCurveTreeX = 890, kCurveTreeY = 200, kColourCategoryX = 895, kColourCategoryY = 90;
constexpr int kFirstEffectBoxX = 991, kFirstEffectBoxY = 61, kActiveTickX = 816, kActiveTickY = 257;
constexpr int kValueSliderX = 1233, kValueSliderMiddleY = 143;
constexpr int kMonitorLeftX = 760, kMonitorLeftY = 300;

TEST_F(EffectStep, TheHelpWizardsCurveTopicOpensTheCurveEditorWhoseBrightnessCurveBrightensThePhoto)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::string window = StartWithPhoto();
    ASSERT_FALSE(window.empty()) << ReadFileText(m_dir.Path() / "out.txt") << Log();
    Screenshot before;
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        before = s;
        return Blue(s.At(kMonitorLeftX, kMonitorLeftY)) > 150;
    })) << "the photo on the monitor";

    // The photo's object chosen; the wizard's editing heading opened and
    // its curve topic chosen.
    ASSERT_TRUE(PointAt(kPhotoX, m_objectY, "1"));
    ASSERT_TRUE(PointAt(kWizardButtonX, kWizardButtonY, "1"));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(kWizardPanelX, kWizardPanelY) == kWizardPanel; }))
        << "the help wizard's panel";
    ASSERT_TRUE(PointAt(kEditingHeadingX, kEditingHeadingY, "1"));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) {
        int text = 0;
        for (int x = kTopicTextLeft; x < kTopicTextRight; ++x)
            text += Lightness(s.At(x, kCurvesTopicY)) < 400;
        return text > 5;
    })) << "the editing topics";
    ASSERT_TRUE(PointAt(kCurvesTopicX, kCurvesTopicY, "1"));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return Lightness(s.At(kCurveTreeX, kCurveTreeY)) == 765; }))
        << "the curve editor";

    // Brightness switched on in the colour category: it is the curve the
    // slider edits, at 0 in the slider's middle; dragged up, the monitor
    // shows the brighter photo.
    ASSERT_TRUE(PointAt(kColourCategoryX, kColourCategoryY, "1"));
    ASSERT_TRUE(PointAt(kFirstEffectBoxX, kFirstEffectBoxY, "1"));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return Lightness(s.At(kActiveTickX, kActiveTickY)) == 0; }))
        << "brightness among the active curves";
    SaveScreenPng("curve-editor");
    ASSERT_TRUE(Drag(kValueSliderX, kValueSliderMiddleY, kValueSliderX, kValueSliderMiddleY - 40));
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        return Lightness(s.At(kMonitorLeftX, kMonitorLeftY)) > Lightness(before.At(kMonitorLeftX, kMonitorLeftY)) + 60;
    })) << "the monitor shows the brighter photo";
    // The movie holds an unsaved change: the program would ask to save it,
    // so it is ended without asking.
}

} // namespace
