// Album media downloaded in the real program: Online > "Scarica file
// multimediali...", the album login typed into the login dialog, a folder
// chosen in the dialog's tree and two of its media checked and downloaded
// from the album service on 127.0.0.1 into the download folder, byte for
// byte.
#include "LoopbackServer.h"
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace tev::test;

namespace {

namespace fs = std::filesystem;

// At 1280x800: the Online menu's download entry; the login dialog's face,
// edits and Ok button; the album dialog centred over the main window with
// its tree's first row ("Trips") and that row's button, the first two
// thumbnails' check boxes, the download button.
constexpr int kAlbumMenuX = 302, kDownloadEntryX = 350, kDownloadEntryY = 230;
constexpr int kAlbumLoginFaceX = 470, kAlbumLoginFaceY = 300, kAlbumLoginEditX = 700, kAlbumEmailY = 362,
              kAlbumPasswordY = 394, kAlbumLoginOkX = 683, kAlbumLoginOkY = 506;
constexpr int kTripsX = 310, kTripsY = 187, kTripsButtonX = 286;
constexpr int kFirstCheckX = 613, kSecondCheckX = 715, kCheckY = 239, kCheckFrameY = 234;
constexpr int kDownloadButtonX = 773, kDownloadButtonY = 654;
constexpr uint32_t kTreeButtonInk = Rgb(90, 100, 120), kSelectedRow = Rgb(222, 232, 248), kTick = Rgb(40, 150, 60);

class AlbumDownloadStep : public ProgramOnDisplayTest {};

} // namespace

TEST_F(AlbumDownloadStep, CheckedMediaOfAFolderDownloadIntoItsAlbumsFolder)
{
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!OnPath(tool))
            GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    LoopbackServer server{{PythonInterpreter(), SourceDir() + "/tests/explorer/library/album_server.py",
                           (m_dir.Path() / "service.log").string()}};
    ASSERT_GT(server.Port(), 0);
    WriteFileText(m_dir.Path() / "machine/shared" / kCompanyFolder / "_app/installation.ini",
                  "[WEB]\nSyncURL=" + server.Url("") + "\n");
    const fs::path downloads = m_dir.Path() / "downloads";
    WriteFileText(ProgramIni(m_dir.Path()),
                  kNewProjectDialogHidden + "[kebz]\ndownload_path=" + downloads.string() + "/\n");
    RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"},
                           true);
    ASSERT_FALSE(WaitForMainScreen(m_dir.Path()).empty()) << Output();
    ASSERT_TRUE(ChooseMenuEntry(m_dir.Path() / "screen.rgb", kAlbumMenuX, kMenuBarY, kDownloadEntryX, kDownloadEntryY));

    // No login is kept: the album's login dialog asks for it.
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return IsDialogFace(s.At(kAlbumLoginFaceX, kAlbumLoginFaceY)); }))
        << "no login dialog: " << Output();
    ASSERT_TRUE(Click(kAlbumLoginEditX, kAlbumEmailY));
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "20", "me@example.org"}).exitCode, 0);
    ASSERT_TRUE(Click(kAlbumLoginEditX, kAlbumPasswordY));
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "20", "right"}).exitCode, 0);
    ASSERT_TRUE(Click(kAlbumLoginOkX, kAlbumLoginOkY));

    // The tree comes; choosing "Trips" loads its albums' media.
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(kTripsButtonX, kTripsY) == kTreeButtonInk; }))
        << "no album tree: " << Output();
    ASSERT_TRUE(Click(kTripsX, kTripsY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) {
        return s.At(kTripsX + 90, kTripsY) == kSelectedRow && s.At(kFirstCheckX, kCheckFrameY) == kTreeButtonInk &&
               s.At(kSecondCheckX, kCheckFrameY) == kTreeButtonInk;
    })) << "no thumbnails";
    ASSERT_TRUE(Click(kFirstCheckX, kCheckY));
    ASSERT_TRUE(Click(kSecondCheckX, kCheckY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) {
        return s.At(kFirstCheckX + 1, kCheckY) == kTick && s.At(kSecondCheckX + 1, kCheckY) == kTick;
    })) << "not ticked";
    SaveScreenPng("album-download", "760x560+260+120");
    ASSERT_TRUE(Click(kDownloadButtonX, kDownloadButtonY));

    // Folder and album make the sub-folders; only the checked media come.
    const fs::path summer = downloads / "Trips/Summer";
    ASSERT_TRUE(WaitUntil([&] {
        return ReadFileText(summer / "holiday.jpg") == "holiday picture bytes" &&
               ReadFileText(summer / "clip.wmv") == "clip bytes";
    })) << RunCommand({"find", downloads.string()}).output;
    EXPECT_FALSE(fs::exists(summer / ".-.-.jpg"));
    ASSERT_EQ(RunCommand({"xdotool", "key", "Escape"}).exitCode, 0);
    EXPECT_EQ(program.Terminate(), 0) << Output();
    EXPECT_NE(ReadFileText(ProgramIni(m_dir.Path())).find("type=folder"), std::string::npos);
}
