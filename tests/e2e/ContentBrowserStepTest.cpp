// The content catalogue in the real program: Online > "Brinlo..." opens the
// catalogue at the service on 127.0.0.1; a package link clicked and agreed
// installs its files into the content folder, and a picture link with
// "Accetta i file dopo il download" ticked joins the movie.
#include "ExportRoadSupport.h"
#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// The Online menu and its "Brinlo..." at 1280x800; the page's links, the
// package question's face and OK, the switch and "Chiudi" of the catalogue.
constexpr int kCatalogueMenuX = 302, kBrinloEntryX = 330, kBrinloEntryY = 146;
constexpr int kPageLinkX = 30, kPictureLinkY = 468, kPackageLinkY = 492;
constexpr int kQuestionFaceX = 600, kQuestionFaceY = 440, kQuestionOkX = 728, kQuestionOkY = 464;
constexpr int kTakeFilesX = 677, kTakeFilesY = 778, kCloseX = 1234, kCloseY = 778;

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

class ContentBrowserStep : public ProgramOnDisplayTest {};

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

} // namespace

TEST_F(ContentBrowserStep, APackageInstallsAndAPictureJoinsTheMovie)
{
    for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg"})
        if (!OnPath(tool))
            GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const fs::path received = m_dir.Path() / "received";
    fs::create_directories(received / "catalogue");
    ASSERT_TRUE(MakeTitlePackage(received / "catalogue/Titoli.MTP"));
    ASSERT_TRUE(MakeBlueAndOrangePhoto(received / "catalogue/Foto.JPG"));
    ASSERT_TRUE(MakeBlueAndOrangePhoto(received / "logo.png"));
    LoopbackServer server({PythonInterpreter(), SourceDir() + "/tests/support/online_server.py", received.string()});
    ASSERT_GT(server.Port(), 0);
    WriteFileText(m_dir.Path() / "machine/shared" / kCompanyFolder / "_app/installation.ini",
                  "[WEB]\nServiceBaseURL=" + server.Url("") + "\n");

    const std::string window = StartWithNewMovie(kDropRow, {});
    ASSERT_FALSE(window.empty()) << Output() << ReadFileText(Log());
    ASSERT_TRUE(ChooseMenuEntry(m_dir.Path() / "screen.rgb", kCatalogueMenuX, kMenuBarY, kBrinloEntryX, kBrinloEntryY));
    // The start page with its picture, text and links.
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
    ASSERT_TRUE(Click(kCloseX, kCloseY));
    const bool closed = WaitUntil([] { return RunCommand({"xdotool", "search", "--name", "^Brinlo"}).exitCode != 0; });
    if (!closed)
        SaveScreenPng("content-browser-open");
    ASSERT_TRUE(closed) << ReadFileText(Log());
    ASSERT_TRUE(SaveMovieAs(m_dir.Path() / "screen.rgb", "Catalogo"));
    const fs::path movie = m_dir.Path() / "home/Documents/tev4/Catalogo.MVM";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(movie); })) << ReadFileText(Log());
    const CommandResult objects = RunPythonScript("support/movie_objects.py", {movie.string()});
    EXPECT_EQ(objects.exitCode, 0) << objects.output;
    EXPECT_NE(objects.output.find("Foto"), std::string::npos) << objects.output;
}
