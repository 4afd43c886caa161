// The content catalogue in the real program: Online > "Brinlo..." opens the
// catalogue at the service on 127.0.0.1; a package link clicked and agreed
// installs its files into the content folder, and with "Accetta i file dopo
// il download" ticked a picture link, a picture of a selected part of the
// page and a sentence of the page saved as a title take join the movie.
#include "ExportRoadSupport.h"
#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// The Online menu and its "Brinlo..." at 1280x800; the page's links, the
// package question's face and OK, the switch and "Chiudi" of the catalogue.
constexpr int kCatalogueMenuX = 302, kBrinloEntryX = 330, kBrinloEntryY = 161;
constexpr int kPageLinkX = 30, kPictureLinkY = 468, kPackageLinkY = 492;
constexpr int kQuestionFaceX = 600, kQuestionFaceY = 440, kQuestionOkX = 728, kQuestionOkY = 464;
constexpr int kTakeFilesX = 613, kTakeFilesY = 778, kCloseX = 1234, kCloseY = 778;
constexpr int kSnapshotX = 1027, kSaveTextX = 888, kScreenRecordingX = 1100, kAudioRecordingX = 1166;
// A point of the title editor's face, left of its OK.
constexpr int kTitleEditorFaceX = 350, kTitleEditorFaceY = 446, kTitleEditorOkX = 520;
// The page's sentence under the picture, from its first to its last word.
constexpr int kSentenceFromX = 26, kSentenceToX = 218, kSentenceY = 442;
// The capture tool at the page's bottom right: a point of its face, its picture button.
constexpr int kToolFaceX = 1000, kToolFaceY = 600, kToolPictureX = 906, kToolPictureY = 682;
// The audio recording dialog over the page: a point of its face right of
// its checkbox, its record, stop and OK buttons.
constexpr int kAudioFaceX = 780, kAudioFaceY = 360, kAudioButtonsY = 400, kAudioRecordX = 471, kAudioStopX = 567,
              kAudioOkX = 712;
// The note before a screen recording, the capture dialog and its screen
// tool: a point of each face and their buttons.
constexpr int kNoteFaceX = 500, kNoteFaceY = 400, kNoteOkX = 836, kNoteOkY = 484;
constexpr int kCaptureFaceX = 560, kCaptureFaceY = 560, kCaptureRecordX = 334, kCaptureRecordY = 506, kCaptureOkX = 840,
              kCaptureOkY = 654;
constexpr int kScreenToolFaceX = 1200, kScreenToolFaceY = 680, kScreenToolButtonsY = 732, kScreenToolRecordX = 902,
              kScreenToolStopX = 1050;
// The selection's frame and handles over the page.
constexpr uint32_t kSelectionColor = Rgb(0xFF, 0x86, 0x33);

// The selection's frame on the screen: the rows of its top and bottom
// lines (the rows with more than 100 of its pixels), the first and last of
// its pixels on the top line.
bool FindSelection(const Screenshot& s, int* x, int* y, int* width, int* height)
{
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int row = 0; row < 800; ++row) {
        int count = 0, first = -1, last = -1;
        for (int column = 0; column < 1280; ++column)
            if (s.At(column, row) == kSelectionColor) {
                ++count;
                last = column;
                if (first < 0)
                    first = column;
            }
        if (count <= 100)
            continue;
        if (top < 0)
            top = row, left = first, right = last;
        bottom = row;
    }
    if (top < 0 || bottom == top)
        return false;
    *x = left, *y = top, *width = right - left + 1, *height = bottom - top + 1;
    return true;
}

// The pictures in the folder but the one given.
std::vector<fs::path> OtherPictures(const fs::path& folder, const std::string& but)
{
    std::vector<fs::path> found;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (strcasecmp(entry.path().extension().c_str(), ".JPG") == 0 && entry.path().filename() != but)
                found.push_back(entry.path());
    return found;
}

// A link's underline in the rows around y at the page's left.
bool ShowsLinkNear(const Screenshot& s, int y)
{
    for (int row = y - 8; row <= y + 8; ++row)
        for (int x = 20; x < 120; ++x)
            if (s.At(x, row) == Rgb(0x10, 0x40, 0xC0))
                return true;
    return false;
}

constexpr const char* kPackageFolder = "Titoli-e2e";

// A package whose script unpacks its titles into the content folder.
bool MakeTitlePackage(const fs::path& package)
{
    const std::string script =
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    z.writestr('task.ini', '[start]\\ncount=1\\nitem1=p\\n[p]\\ncount=1\\ntask1=t1\\n"
        "[t1]\\ntask=Deflate\\nsource=Titoli-e2e/*\\ntarget=#installdir#\\\\\\n')\n"
        "    z.writestr('Titoli-e2e/benvenuto.txt', 'Benvenuto')\n";
    return RunCommand({PythonInterpreter(), "-c", script, package.string()}).exitCode == 0;
}

class ContentBrowserStep : public ProgramOnDisplayTest {
protected:
    // The program started with a new movie and the catalogue opened from
    // the Online menu on the service on 127.0.0.1 that the installation
    // names: its catalogue offers a photo (and the title package when
    // asked), its start page shows the logo. `audio` as StartWithNewMovie's.
    testing::AssertionResult OpenCatalogue(bool withPackage,
                                           const std::vector<std::string>& audio = {"SDL_AUDIODRIVER=dummy"})
    {
        const fs::path received = m_dir.Path() / "received";
        fs::create_directories(received / "catalogue");
        if ((withPackage && !MakeTitlePackage(received / "catalogue/Titoli.MTP")) ||
            !MakeBlueAndOrangePhoto(received / "catalogue/Foto.JPG") || !MakeBlueAndOrangePhoto(received / "logo.png"))
            return testing::AssertionFailure() << "the catalogue's files";
        m_server = std::make_unique<LoopbackServer>(std::vector<std::string>{
            PythonInterpreter(), SourceDir() + "/tests/support/online_server.py", received.string()});
        if (m_server->Port() <= 0)
            return testing::AssertionFailure() << "no service";
        WriteFileText(m_dir.Path() / "machine/shared" / kCompanyFolder / "_app/installation.ini",
                      "[WEB]\nServiceBaseURL=" + m_server->Url("") + "\n");
        if (StartWithNewMovie(kDropRow, {}, audio).empty())
            return testing::AssertionFailure() << Output() << ReadFileText(Log());
        if (testing::AssertionResult chosen = ChooseMenuEntry(m_dir.Path() / "screen.rgb", kCatalogueMenuX, kMenuBarY,
                                                              kBrinloEntryX, kBrinloEntryY);
            !chosen)
            return chosen;
        // The start page with its picture, text and links.
        if (!WaitFor([](const Screenshot& s) { return ShowsLinkNear(s, kPictureLinkY); }))
            return testing::AssertionFailure() << "no page: " << ReadFileText(Log());
        return testing::AssertionSuccess();
    }
    std::unique_ptr<LoopbackServer> m_server;
};

} // namespace

TEST_F(ContentBrowserStep, APackageInstallsAndAPictureJoinsTheMovie)
{
    for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg"})
        if (!OnPath(tool))
            GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_TRUE(OpenCatalogue(true));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return ShowsLinkNear(s, kPackageLinkY); })) << ReadFileText(Log());
    SaveScreenPng("content-browser");

    // The package: its question shows the tasks; OK installs its titles.
    ASSERT_TRUE(Click(kPageLinkX, kPackageLinkY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return IsDialogFace(s.At(kQuestionFaceX, kQuestionFaceY)); }));
    ASSERT_TRUE(Click(kQuestionOkX, kQuestionOkY));
    // The program's content folder is the one beside it in the build.
    const fs::path installed = fs::path(BinaryDir()) / "app/_Content" / kPackageFolder / "benvenuto.txt";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(installed); })) << ReadFileText(Log());
    EXPECT_EQ(ReadFileText(installed), "Benvenuto");
    fs::remove_all(installed.parent_path());

    // The picture with the switch ticked joins the movie.
    ASSERT_TRUE(Click(kTakeFilesX, kTakeFilesY));
    ASSERT_TRUE(Click(kPageLinkX, kPictureLinkY));
    const fs::path downloaded = m_dir.Path() / "home/Documents/ORVEX Download/Foto & Video/Foto.JPG";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(downloaded); })) << ReadFileText(Log());
    // A picture of a part of the page: the tool opens with the whole page
    // selected; the selection's top-left handle dragged in; the tool's
    // button takes the picture.
    ASSERT_TRUE(Click(kSnapshotX, kTakeFilesY));
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        return IsDialogFace(s.At(kToolFaceX, kToolFaceY)) && FindSelection(s, &x, &y, &width, &height);
    })) << ReadFileText(Log());
    ASSERT_GT(width, 400);
    ASSERT_GT(height, 300);
    ASSERT_TRUE(Drag(x + 3, y + 3, x + 203, y + 103));
    // The corner's handle, 20 pixels square with a black border, now lies
    // whole on the page.
    int movedX = 0, movedY = 0, movedWidth = 0, movedHeight = 0;
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
        return FindSelection(s, &movedX, &movedY, &movedWidth, &movedHeight) && movedX == x + 191 && movedY == y + 100;
    })) << movedX - x
        << " " << movedY - y << ReadFileText(Log());
    SaveScreenPng("content-browser-snapshot");
    ASSERT_TRUE(Click(kToolPictureX, kToolPictureY));
    const fs::path pictures = downloaded.parent_path();
    ASSERT_TRUE(WaitUntil([&] { return OtherPictures(pictures, "Foto.JPG").size() == 1; })) << ReadFileText(Log());
    const fs::path picture = OtherPictures(pictures, "Foto.JPG").front();
    const CommandResult size = RunCommand({PythonInterpreter(), "-c",
                                           "import sys\nfrom PIL import Image\nimage = Image.open(sys.argv[1])\n"
                                           "print(image.format, *image.size)",
                                           picture.string()});
    EXPECT_EQ(size.output, "JPEG " + std::to_string(width - 200) + " " + std::to_string(height - 100) + "\n")
        << picture;
    EXPECT_TRUE(WaitFor([](const Screenshot& s) { return !IsDialogFace(s.At(kToolFaceX, kToolFaceY)); }))
        << "the tool closes after the picture";

    // The sentence selected and saved as a title take in the texts' folder.
    ASSERT_TRUE(Drag(kSentenceFromX, kSentenceY, kSentenceToX, kSentenceY));
    ASSERT_TRUE(Click(kSaveTextX, kTakeFilesY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return IsDialogFace(s.At(640, 560)); })) << ReadFileText(Log());
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "20", "Benvenuto"}).exitCode, 0);
    ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0);
    const fs::path take = m_dir.Path() / "home/Documents/ORVEX Download/Testi/Benvenuto.TAK";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(take); })) << ReadFileText(Log());
    const CommandResult titled = RunCommand({PythonInterpreter(), "-c",
                                             "import sys\ndata = open(sys.argv[1], 'rb').read()\n"
                                             "print(data[:4] == b'RIFF', b'Musica e foto per il tuo film.' in data)",
                                             take.string()});
    EXPECT_EQ(titled.output, "True True\n");

    ASSERT_TRUE(Click(kCloseX, kCloseY));
    const bool closed = WaitUntil([] { return RunCommand({"xdotool", "search", "--name", "^Brinlo"}).exitCode != 0; });
    if (!closed)
        SaveScreenPng("content-browser-open");
    ASSERT_TRUE(closed) << ReadFileText(Log());
    // The title take joined the movie and its editor opened: OK keeps it.
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return IsDialogFace(s.At(kTitleEditorFaceX, kTitleEditorFaceY)); }));
    ASSERT_TRUE(Click(kTitleEditorOkX, kTitleEditorFaceY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return !IsDialogFace(s.At(kTitleEditorFaceX, kTitleEditorFaceY)); }));
    ASSERT_TRUE(SaveMovieAs(m_dir.Path() / "screen.rgb", "Catalogo"));
    const fs::path movie = m_dir.Path() / "home/Documents/tev4/Catalogo.MVM";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(movie); })) << ReadFileText(Log());
    const CommandResult objects = RunPythonScript("support/movie_objects.py", {movie.string()});
    EXPECT_EQ(objects.exitCode, 0) << objects.output;
    EXPECT_NE(objects.output.find("Foto"), std::string::npos) << objects.output;
    // Object names are cut to their record's room; the title's is its text.
    EXPECT_NE(objects.output.find(picture.stem().string().substr(0, 24)), std::string::npos) << objects.output;
    EXPECT_NE(objects.output.find("Musica e foto"), std::string::npos) << objects.output;
}

// A sound recorded from the catalogue with "Accetta i file dopo il
// download" ticked: the audio recording dialog, open beside the catalogue's
// own loop, records the sound input (SDL's disk driver reading a tone) into
// the music download folder, and its OK hands the take to the movie.
TEST_F(ContentBrowserStep, ASoundRecordedFromTheCatalogueJoinsTheMovie)
{
    for (const char* tool : {"Xvfb", "xdotool", "import", "sox", "soxi"})
        if (!OnPath(tool))
            GTEST_SKIP() << "Xvfb, xdotool, import and sox are needed";
    if (!InsideDisplay(kScreen))
        return;
    // Two seconds of a tone as the sound input's bytes.
    const fs::path tone = m_dir.Path() / "tone.raw";
    ASSERT_EQ(RunCommand({"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed-integer", "-t", "raw",
                          tone.string(), "synth", "2", "sine", "440"})
                  .exitCode,
              0);
    ASSERT_TRUE(OpenCatalogue(false, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILEIN=" + tone.string(),
                                      "SDL_DISKAUDIOFILE=" + (m_dir.Path() / "played.raw").string()}));
    ASSERT_TRUE(Click(kTakeFilesX, kTakeFilesY));
    ASSERT_TRUE(Click(kAudioRecordingX, kTakeFilesY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return IsDialogFace(s.At(kAudioFaceX, kAudioFaceY)); }))
        << ReadFileText(Log());
    SaveScreenPng("content-browser-audio");
    // Recorded until the take's wave file holds a second of sound.
    const fs::path takes = m_dir.Path() / "home/Documents/ORVEX Download/Musica";
    const auto takeFile = [&] {
        if (fs::is_directory(takes))
            for (const auto& entry : fs::directory_iterator(takes))
                if (strcasecmp(entry.path().extension().c_str(), ".WAV") == 0)
                    return entry.path();
        return fs::path();
    };
    ASSERT_TRUE(Click(kAudioRecordX, kAudioButtonsY));
    ASSERT_TRUE(WaitUntil([&] { return !takeFile().empty() && fs::file_size(takeFile()) > 44100 * 4; }))
        << ReadFileText(Log());
    ASSERT_TRUE(Click(kAudioStopX, kAudioButtonsY));
    ASSERT_TRUE(Click(kAudioOkX, kAudioButtonsY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return !IsDialogFace(s.At(kAudioFaceX, kAudioFaceY)); }));
    ASSERT_TRUE(Click(kCloseX, kCloseY));
    ASSERT_TRUE(WaitUntil([] { return RunCommand({"xdotool", "search", "--name", "^Brinlo"}).exitCode != 0; }));
    const fs::path take = takeFile();
    const CommandResult samples = RunCommand({"soxi", "-s", take.string()});
    EXPECT_GE(std::atol(samples.output.c_str()), 44100) << take;
    ASSERT_TRUE(SaveMovieAs(m_dir.Path() / "screen.rgb", "Registrato"));
    const fs::path movie = m_dir.Path() / "home/Documents/tev4/Registrato.MVM";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(movie); })) << ReadFileText(Log());
    const CommandResult objects = RunPythonScript("support/movie_objects.py", {movie.string()});
    EXPECT_EQ(objects.exitCode, 0) << objects.output;
    EXPECT_NE(objects.output.find(take.stem().string().substr(0, 20)), std::string::npos) << objects.output;
}

// A recording of the screen from the catalogue: the capture dialog opens on
// the screen, its screen tool records the area and stops, OK hands the
// recording over, and with "Accetta i file dopo il download" ticked it joins
// the movie. No sound device is chosen, so the screen is recorded as a ZQV
// without sound, and the video joins alone.
TEST_F(ContentBrowserStep, AScreenRecordingFromTheCatalogueJoinsTheMovie)
{
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!OnPath(tool))
            GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_TRUE(OpenCatalogue(false));
    ASSERT_TRUE(Click(kTakeFilesX, kTakeFilesY));
    ASSERT_TRUE(Click(kScreenRecordingX, kTakeFilesY));
    // The note that the dialog hides while the screen is recorded.
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return IsDialogFace(s.At(kNoteFaceX, kNoteFaceY)); }))
        << ReadFileText(Log());
    ASSERT_TRUE(Click(kNoteOkX, kNoteOkY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return IsDialogFace(s.At(kCaptureFaceX, kCaptureFaceY)); }))
        << ReadFileText(Log());
    ASSERT_TRUE(Click(kCaptureRecordX, kCaptureRecordY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return IsDialogFace(s.At(kScreenToolFaceX, kScreenToolFaceY)); }))
        << ReadFileText(Log());
    const fs::path recording = m_dir.Path() / "home/Documents/ORVEX Download/Foto & Video/Registra.ZQV";
    ASSERT_TRUE(Click(kScreenToolRecordX, kScreenToolButtonsY));
    // Recording: the area's frame stays over the page, and the tool.
    ASSERT_TRUE(WaitFor([](const Screenshot& s) {
        int x = 0, y = 0, width = 0, height = 0;
        return IsDialogFace(s.At(kScreenToolFaceX, kScreenToolFaceY)) && FindSelection(s, &x, &y, &width, &height);
    })) << ReadFileText(Log());
    ASSERT_TRUE(Click(kScreenToolStopX, kScreenToolButtonsY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) {
        return !IsDialogFace(s.At(kScreenToolFaceX, kScreenToolFaceY)) &&
               IsDialogFace(s.At(kCaptureFaceX, kCaptureFaceY));
    })) << ReadFileText(Log());
    ASSERT_TRUE(Click(kCaptureOkX, kCaptureOkY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return !IsDialogFace(s.At(kCaptureFaceX, kCaptureFaceY)); }));
    ASSERT_TRUE(Click(kCloseX, kCloseY));
    ASSERT_TRUE(WaitUntil([] { return RunCommand({"xdotool", "search", "--name", "^Brinlo"}).exitCode != 0; }));
    const CommandResult checked = RunPythonScript("export/zqv_check.py", {recording.string()});
    ASSERT_EQ(checked.exitCode, 0) << checked.output << RunCommand({"ls", "-lR", m_dir.Path().string()}).output;
    EXPECT_EQ(checked.output.find("\nframes=0\n"), std::string::npos) << checked.output;
    EXPECT_NE(checked.output.find("\naudio_entries=0\n"), std::string::npos) << checked.output;
    ASSERT_TRUE(SaveMovieAs(m_dir.Path() / "screen.rgb", "Schermo"));
    const fs::path movie = m_dir.Path() / "home/Documents/tev4/Schermo.MVM";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(movie); })) << ReadFileText(Log());
    const CommandResult objects = RunPythonScript("support/movie_objects.py", {movie.string()});
    EXPECT_EQ(objects.exitCode, 0) << objects.output;
    // The video on its track, and no sound object beside it.
    std::istringstream lines(objects.output);
    int recorded = 0;
    for (std::string line; std::getline(lines, line);)
        recorded += line.find("Registra") != std::string::npos;
    EXPECT_EQ(recorded, 1) << objects.output;
}
