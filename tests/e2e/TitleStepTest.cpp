// A title over a clip in the real program on a private X display, as a
// person adds it with mouse and keys: a new movie, a clip dropped from the
// desktop, "Title Editor..." from the clip's menu, a text typed and
// confirmed. The monitor shows the title over the clip's frame at once, as
// the program's own single-frame export of that position (the engine's
// frame) has it; the saved movie, walked by an independent RIFF reader,
// holds the title with its text below the clip. Beside it the quick way:
// the Media Pool's titles tab, whose quick title turns the text typed into
// it into the clip's title half a second after the last key.
#include "MediaClips.h"
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// Where the clip is dropped (the movie's third track), and a point of it:
// its caption, above the bottom of the track.
constexpr int kTitleClipX = 300, kTitleClipAboveBottom = 7;
// "Title Editor..." in the clip's menu, opened at that point and pushed up
// to end at the screen's bottom.
constexpr int kTitleEditorEntryX = 390, kTitleEditorEntryY = 735;
// The title editor beside the monitor: its text and its OK button, a point
// of its face, of its template list and of the text's black background.
constexpr int kEditorTextX = 515, kEditorTextY = 150, kEditorOkX = 524, kEditorOkY = 448;
constexpr int kEditorFaceX = 600, kEditorFaceY = 415, kEditorListX = 200, kEditorListY = 410;
constexpr int kEditorBlackX = 600, kEditorBlackY = 185;
// Its length field (minutes, seconds and frames), and the length typed.
constexpr int kEditorLengthX = 560, kEditorLengthY = 290;
constexpr long kTypedLengthSeconds = 10, kSamplesPerSecond = 48000;
// The monitor's picture; right of the counter's digit in it, the band
// where the default title stands: the clip's frame has no white there; a
// point of the frame's grey below it.
constexpr int kTitleBandLeft = 940, kTitleBandRight = 1180, kTitleBandTop = 200, kTitleBandBottom = 262;
constexpr int kGreyX = 760, kGreyY = 300;
// How far down the clip is dragged: three tracks, below the title's.
constexpr int kTracksDown = 3;
// The question whether to save the changed movie at the exit, and its "No".
constexpr int kSaveQuestionX = 800, kSaveQuestionY = 350, kNoX = 728, kNoY = 464;
constexpr uint32_t kCaption = Rgb(153, 180, 209);

// Dark pixels (text) in a box of the screen.
int DarkPixels(const Screenshot& s, int left, int top, int right, int bottom)
{
    int dark = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            dark += Red(s.At(x, y)) < 100;
    return dark;
}

bool IsWhite(uint32_t c) { return Red(c) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 200; }

// A box of the screen, right and bottom outside it.
struct Box {
    int left, top, right, bottom;
};
constexpr Box kTitleBand{kTitleBandLeft, kTitleBandTop, kTitleBandRight, kTitleBandBottom};

// The white pixels of a box of the monitor: their bounds and count, the
// pixels given by their screen point.
struct TextExtent {
    int left = kTitleBandRight, right = -1, top = kTitleBandBottom, bottom = -1, pixels = 0;
};

TextExtent WhiteExtent(const std::function<uint32_t(int, int)>& pixel, const Box& box = kTitleBand)
{
    TextExtent e;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (IsWhite(pixel(x, y))) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
                ++e.pixels;
            }
    return e;
}

int TitlePixels(const Screenshot& s, const Box& box = kTitleBand)
{
    return WhiteExtent([&](int x, int y) { return s.At(x, y); }, box).pixels;
}

// A title text of a saved movie as an independent RIFF walk reads it.
struct SavedTitle {
    int track = -1;
    std::string name, text;
};

std::vector<SavedTitle> SavedTitles(const std::filesystem::path& movie)
{
    const CommandResult walk = RunPythonScript("e2e/title_texts.py", {movie.string()});
    EXPECT_EQ(walk.exitCode, 0) << walk.output;
    std::vector<SavedTitle> titles;
    std::istringstream lines(walk.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t space = line.find(' '), bar = line.find(" | ");
        if (space == std::string::npos || bar == std::string::npos || bar < space)
            continue;
        titles.push_back(
            {std::stoi(line.substr(0, space)), line.substr(space + 1, bar - space - 1), line.substr(bar + 3)});
    }
    return titles;
}

// An object of a saved movie as an independent RIFF walk reads it.
struct PlacedNamedObject {
    int track = -1;
    long from = 0, to = 0;
};

PlacedNamedObject SavedObjectNamed(const std::filesystem::path& movie, const std::string& name)
{
    const CommandResult walk = RunPythonScript("support/movie_objects.py", {movie.string()});
    EXPECT_EQ(walk.exitCode, 0) << walk.output;
    std::istringstream lines(walk.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        PlacedNamedObject o;
        std::string flags, fadeIn, fadeOut, volume, rest;
        if (fields >> o.track >> o.from >> o.to >> flags >> fadeIn >> fadeOut >> volume && std::getline(fields, rest) &&
            rest == " " + name)
            return o;
    }
    ADD_FAILURE() << name << " not in " << walk.output;
    return {};
}

class TitleStep : public ProgramOnDisplayTest {
protected:
    std::filesystem::path Documents() const { return m_dir.Path() / "home/Documents/tev4"; }
};

} // namespace

TEST_F(TitleStep, ATitleTypedInTheTitleEditorShowsOverTheClipInTheMonitor)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path clip = m_dir.Path() / "clip.avi";
    ASSERT_TRUE(MakeCounterClip(clip.string(), 4));
    const std::string window = StartWithNewMovie(kDropRow, {clip});
    ASSERT_FALSE(window.empty()) << Output() << ReadFileText(Log());
    const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(Log());
    const int clipY = timeLine.RowBottom(kDropRow) - kTitleClipAboveBottom;
    // The clip's first frame in the monitor: no white in the title's band.
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return Red(s.At(kGreyX, kGreyY)) == 51 && TitlePixels(s) == 0; }));

    // The clip selected, its menu's "Title Editor..." opens the editor on
    // a new title, whose text is typed over the template's.
    ASSERT_TRUE(Click(kTitleClipX, clipY));
    ASSERT_EQ(RunCommand({"xdotool", "click", "3"}).exitCode, 0);
    ASSERT_TRUE(WaitFor([](const Screenshot& s) {
        return DarkPixels(s, kTitleEditorEntryX - 36, kTitleEditorEntryY - 6, kTitleEditorEntryX + 40,
                          kTitleEditorEntryY + 6) > 20;
    })) << "the clip's menu";
    ASSERT_TRUE(Click(kTitleEditorEntryX, kTitleEditorEntryY));
    const auto editorShown = [](const Screenshot& s) {
        return IsDialogFace(s.At(kEditorFaceX, kEditorFaceY)) &&
               s.At(kEditorListX, kEditorListY) == Rgb(255, 255, 255) &&
               s.At(kEditorBlackX, kEditorBlackY) == Rgb(0, 0, 0);
    };
    ASSERT_TRUE(WaitFor(editorShown)) << "the title editor";
    ASSERT_TRUE(Click(kEditorTextX, kEditorTextY));
    ASSERT_TRUE(SendKeys(window, {"ctrl+a"}));
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "30", "Ciao mondo"}).exitCode, 0);
    // Its length: the click selects the whole time, the digits run in from
    // the right to 00:10:00.
    ASSERT_TRUE(Click(kEditorLengthX, kEditorLengthY));
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "60", "1000"}).exitCode, 0);
    SaveScreenPng("title-editor", "636x432+110+44");

    // OK: the monitor shows the title's white letters over the clip's frame.
    ASSERT_TRUE(Click(kEditorOkX, kEditorOkY));
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return !editorShown(s); }));
    Screenshot titled;
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        titled = s;
        return TitlePixels(s) > 300 && Red(s.At(kGreyX, kGreyY)) == 51;
    })) << TitlePixels(titled)
        << " title pixels in the monitor";

    // The engine's frame there, as the program exports it: a single frame
    // as a BMP file at the movie's size in square pixels, brought to the
    // monitor's picture as ffmpeg scales it.
    ASSERT_TRUE(Click(21, 33));
    ASSERT_TRUE(WaitFor(FileMenuOpen));
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", "60", "131"}).exitCode, 0);
    ASSERT_TRUE(WaitForMenuAt(m_dir.Path() / "screen.rgb", 400, 131)) << "the export menu";
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", "400", "131"}).exitCode, 0);
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return DarkPixels(s, 330, 199, 500, 211) > 30; }))
        << "the export menu's single frame";
    ASSERT_TRUE(Click(400, kExportPictureY));
    const auto exportDialog = [](const Screenshot& s) {
        return s.At(640, 117) == kCaption && IsDialogFace(s.At(500, 640));
    };
    ASSERT_TRUE(WaitFor(exportDialog)) << "the export dialog";
    ASSERT_TRUE(Click(747, 674));
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return !exportDialog(s); }));
    // The frame is named after Ctrl+N's movie, which the disc project names.
    std::filesystem::path bmp;
    ASSERT_TRUE(WaitUntil([&] {
        std::error_code unknown;
        for (const auto& entry : std::filesystem::directory_iterator(Documents(), unknown))
            if (entry.path().extension() == ".BMP" && entry.file_size(unknown) == 768u * 576 * 3 + 54)
                bmp = entry.path();
        return !bmp.empty();
    })) << "the exported frame";
    // The export's end names the file; its OK closes the box.
    ASSERT_TRUE(WaitForLogLine(Log(), "export finished: " + bmp.string())) << ReadFileText(Log());
    const auto finished = [](const Screenshot& s) { return ShowsSign(s, 430, 340, Sign::Information); };
    ASSERT_TRUE(WaitFor(finished));
    ASSERT_TRUE(Click(806, 465));
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return !finished(s); }));
    const std::filesystem::path engineFrame = m_dir.Path() / "engine.rgb";
    ASSERT_EQ(
        RunCommand({"ffmpeg", "-v", "error", "-y", "-i", bmp.string(), "-vf",
                    "scale=" + std::to_string(kPictureWidth) + ":" + std::to_string(kPictureHeight) + ":flags=area",
                    "-f", "rawvideo", "-pix_fmt", "rgb24", engineFrame.string()})
            .exitCode,
        0);
    const std::string reference = ReadFileText(engineFrame);
    ASSERT_EQ(reference.size(), size_t(kPictureWidth) * kPictureHeight * 3);
    // The monitor draws the engine's frame of the movie's 720 x 576 pixels,
    // the export is made at 768 x 576: the type's and the counter's edges
    // are sampled apart, the rest is the same picture.
    const double psnr = ScreenPsnr(titled, kPictureLeft, kPictureTop, kPictureWidth, kPictureHeight, reference);
    RecordProperty("monitor_psnr_db", int(psnr));
    EXPECT_GE(psnr, 28.0);
    // The letters where the export has them: the white of the title's band
    // spans the same columns and rows, with as many pixels.
    const TextExtent shown = WhiteExtent([&](int x, int y) { return titled.At(x, y); });
    const TextExtent exported = WhiteExtent([&](int x, int y) {
        const size_t at = (size_t(y - kPictureTop) * kPictureWidth + size_t(x - kPictureLeft)) * 3;
        return Rgb(uint8_t(reference[at]), uint8_t(reference[at + 1]), uint8_t(reference[at + 2]));
    });
    EXPECT_NEAR(shown.left, exported.left, 2);
    EXPECT_NEAR(shown.right, exported.right, 2);
    EXPECT_NEAR(shown.top, exported.top, 2);
    EXPECT_NEAR(shown.bottom, exported.bottom, 2);
    EXPECT_NEAR(shown.pixels, exported.pixels, exported.pixels / 10);

    // Saved under a name, the movie holds the title with its text on a
    // track below the clip's, from the clip's start.
    ASSERT_TRUE(SaveMovieAs(m_dir.Path() / "screen.rgb", "Titled"));
    const std::filesystem::path movie = Documents() / "Titled.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    const std::vector<SavedTitle> titles = SavedTitles(movie);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].name, "Ciao mondo");
    EXPECT_EQ(titles[0].text, "Ciao mondo");
    const PlacedNamedObject clipObject = SavedObjectNamed(movie, "clip.avi"),
                            title = SavedObjectNamed(movie, "Ciao mondo");
    EXPECT_EQ(title.track, titles[0].track);
    EXPECT_GT(title.track, clipObject.track) << "below the clip";
    EXPECT_EQ(title.from, clipObject.from);
    EXPECT_EQ(title.to - title.from, kTypedLengthSeconds * kSamplesPerSecond) << "the length typed";

    // The clip dragged onto a track below the title's covers it: the
    // monitor shows the clip's frame alone as soon as the clip is dropped.
    const std::string x = std::to_string(kTitleClipX);
    const int trackDrop = kTracksDown * (timeLine.RowBottom(kDropRow) - timeLine.RowTop(kDropRow));
    ASSERT_EQ(RunCommand({"xdotool",
                          "mousemove",
                          x,
                          std::to_string(clipY),
                          "mousedown",
                          "1",
                          "sleep",
                          "0.2",
                          "mousemove",
                          x,
                          std::to_string(clipY + trackDrop / 2),
                          "sleep",
                          "0.2",
                          "mousemove",
                          x,
                          std::to_string(clipY + trackDrop),
                          "sleep",
                          "0.2",
                          "mouseup",
                          "1"})
                  .exitCode,
              0);
    Screenshot dropped;
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        dropped = s;
        return TitlePixels(s) == 0 && Red(s.At(kGreyX, kGreyY)) == 51;
    })) << TitlePixels(dropped)
        << " title pixels in the monitor after the drop";
    SaveScreenPng("title-covered-by-clip");

    // The drop is a change since the save: the exit asks to save it, "No"
    // ends the program.
    kill(m_program->Pid(), SIGTERM);
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return IsDialogFace(s.At(kSaveQuestionX, kSaveQuestionY)); }));
    ASSERT_TRUE(Click(kNoX, kNoY));
    EXPECT_EQ(m_program->WaitForExit(), 0) << Output();
}

// The quick title on the Media Pool's titles tab: the tab's button in the
// pane's tab bar, the page's title edit and its "Editor titoli" button.
constexpr int kTitlesTabX = 275, kTitlesTabY = 75;
constexpr Box kTitlesTabCaption{255, 70, 295, 82};
constexpr int kQuickTitleEditX = 220, kQuickTitleEditY = 100;
constexpr Box kTitleEditorCaption{90, 126, 156, 136};
// The files tab's list beside it, on the right half of the pane left of the
// tab's tool bar.
constexpr int kBesideListX = 500, kBesideListY = 300;
// Left of the counter's digits in the monitor, where a long title's first
// letters stand and the clip has no white in any frame; a point of the
// clip's top grey, which tells the frame.
constexpr Box kLeftOfCounter{750, 200, 825, 262};
constexpr int kFrameGreyX = 760, kFrameGreyY = 120;
// The movie's time units a second, and the clip's frames.
constexpr long kUnitsPerSecond = 48000, kFramesPerSecond = 25;

TEST_F(TitleStep, ATextTypedInTheQuickTitleShowsOverTheClipInTheMonitor)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path clip = m_dir.Path() / "clip.avi";
    ASSERT_TRUE(MakeCounterClip(clip.string(), 4));
    const std::string window = StartWithNewMovie(kDropRow, {clip});
    ASSERT_FALSE(window.empty()) << Output() << ReadFileText(Log());
    const TimeLineOnScreen timeLine = WaitForTimeLineOnScreen(Log());
    const int clipY = timeLine.RowBottom(kDropRow) - kTitleClipAboveBottom;
    ASSERT_TRUE(WaitFor([](const Screenshot& s) {
        return Red(s.At(kGreyX, kGreyY)) == 51 && TitlePixels(s, kLeftOfCounter) == 0;
    })) << "the clip's first frame, without white left of its counter";

    // A double click on the clip selects it and brings the edit screen with
    // the Media Pool; its titles tab shows the quick title beside the list.
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", std::to_string(kTitleClipX), std::to_string(clipY), "click",
                          "--repeat", "2", "--delay", "80", "1"})
                  .exitCode,
              0);
    const auto dark = [](const Box& b) {
        return [b](const Screenshot& s) { return DarkPixels(s, b.left, b.top, b.right, b.bottom) > 10; };
    };
    ASSERT_TRUE(WaitFor(dark(kTitlesTabCaption))) << "the Media Pool's titles tab";
    ASSERT_TRUE(Click(kTitlesTabX, kTitlesTabY));
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        return s.At(kQuickTitleEditX, kQuickTitleEditY) == Rgb(255, 255, 255) && dark(kTitleEditorCaption)(s) &&
               s.At(kBesideListX, kBesideListY) == Rgb(255, 255, 255);
    })) << "the quick title with the list beside it";

    // The text typed into its edit: half a second after the last key the
    // clip has a title with it, the play cursor stands in the title's
    // middle and the monitor shows the letters over the clip's frame.
    ASSERT_TRUE(Click(kQuickTitleEditX, kQuickTitleEditY));
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "30", "Ciao mondo"}).exitCode, 0);
    Screenshot titled;
    EXPECT_TRUE(WaitFor([&](const Screenshot& s) {
        titled = s;
        return TitlePixels(s, kLeftOfCounter) > 100 && Red(s.At(kGreyX, kGreyY)) == 51;
    })) << TitlePixels(titled, kLeftOfCounter)
        << " title pixels left of the counter";
    SaveScreenPng("quick-title");

    // Saved, the movie holds the title with the typed text on a track
    // below the clip's, from the clip's start; the monitor showed the frame
    // of its middle.
    ASSERT_TRUE(SaveMovieAs(m_dir.Path() / "screen.rgb", "Quick"));
    const std::filesystem::path movie = Documents() / "Quick.MVM";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie) && std::filesystem::file_size(movie) > 0; }));
    const std::vector<SavedTitle> titles = SavedTitles(movie);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].text, "Ciao mondo");
    const PlacedNamedObject clipObject = SavedObjectNamed(movie, "clip.avi"),
                            title = SavedObjectNamed(movie, titles[0].name);
    EXPECT_EQ(title.track, titles[0].track);
    EXPECT_GT(title.track, clipObject.track) << "below the clip";
    EXPECT_EQ(title.from, clipObject.from);
    const long middleFrame = (title.from + title.to) / 2 * kFramesPerSecond / kUnitsPerSecond;
    EXPECT_NEAR(FrameOfCounterGrey(Red(titled.At(kFrameGreyX, kFrameGreyY))), middleFrame, 1);

    EXPECT_EQ(m_program->Terminate(), 0) << Output();
}
