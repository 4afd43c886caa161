// The movie uploaded to the online album in the real program: Online >
// "Carica il film come video" on a saved movie, the login typed into the
// login dialog, and the service on 127.0.0.1 receiving a file ffprobe reads
// as MP4 of the movie's length.
#include "ExportRoadSupport.h"
#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

constexpr int kClipSeconds = 4;
// The menu bar's Online menu and its upload entry at 1280x800, and the
// login dialog's face, edits and Ok button.
constexpr int kOnlineMenuX = 302, kUploadMovieX = 350, kUploadMovieY = 129;
constexpr int kLoginFaceX = 470, kLoginFaceY = 300, kLoginEditX = 700, kEmailY = 362, kPasswordY = 394;
constexpr int kLoginOkX = 683, kLoginOkY = 506;
// The Online menu's "Portale video" and its upload of the movie; the
// community dialog's face, edits and OK button.
constexpr int kPortalY = 191, kPortalUploadX = 540;
constexpr int kCommunityFaceX = 400, kCommunityFaceY = 580, kCommunityEditX = 690, kDescriptionY = 360,
              kKeywordsY = 414, kCommunityOkX = 756, kCommunityOkY = 564;

class OnlineUploadStep : public ProgramOnDisplayTest {
protected:
    void SetUp() override
    {
        ProgramOnDisplayTest::SetUp();
        for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg", "ffprobe"})
            if (!OnPath(tool))
                GTEST_SKIP() << "Xvfb, xdotool, import, ffmpeg and ffprobe are needed";
    }
    // The service on 127.0.0.1, named by the machine's installation
    // settings, and the program with a saved movie "Trip" of a clip.
    void StartWithSavedMovie()
    {
        std::filesystem::create_directories(received);
        server = std::make_unique<LoopbackServer>(std::vector<std::string>{
            PythonInterpreter(), SourceDir() + "/tests/support/online_server.py", received.string()});
        ASSERT_GT(server->Port(), 0);
        WriteFileText(m_dir.Path() / "machine/shared" / kCompanyFolder / "_app/installation.ini",
                      "[WEB]\nServiceBaseURL=" + server->Url("") + "\n");
        const std::filesystem::path clip = m_dir.Path() / "clip.avi";
        ASSERT_TRUE(MakeCounterClip(clip, kClipSeconds));
        const std::string window = StartWithNewMovie(kDropRow, {clip});
        ASSERT_FALSE(window.empty()) << Output() << ReadFileText(Log());
        ASSERT_TRUE(SaveMovieAs(m_dir.Path() / "screen.rgb", "Trip"));
        const std::filesystem::path movie = m_dir.Path() / "home/Documents/tev4/Trip.MVM";
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(movie); })) << ReadFileText(Log());
    }
    // The login dialog over the middle of the screen: the address, the
    // password; Ok after the screenshot when one is named.
    void TypeLogin(const char* screenshot)
    {
        ASSERT_TRUE(WaitFor([](const Screenshot& s) { return IsDialogFace(s.At(kLoginFaceX, kLoginFaceY)); }))
            << "no login dialog: " << ReadFileText(Log());
        ASSERT_TRUE(Click(kLoginEditX, kEmailY));
        ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "20", "me@example.org"}).exitCode, 0);
        ASSERT_TRUE(Click(kLoginEditX, kPasswordY));
        ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "20", "right"}).exitCode, 0);
        if (screenshot)
            SaveScreenPng(screenshot, "400x300+440+250");
        ASSERT_TRUE(Click(kLoginOkX, kLoginOkY));
    }

    const std::filesystem::path received = m_dir.Path() / "received";
    std::unique_ptr<LoopbackServer> server;
};

} // namespace

TEST_F(OnlineUploadStep, TheMovieGoesToTheAlbumAfterTheLogin)
{
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_NO_FATAL_FAILURE(StartWithSavedMovie());
    ASSERT_TRUE(ChooseMenuEntry(m_dir.Path() / "screen.rgb", kOnlineMenuX, kMenuBarY, kUploadMovieX, kUploadMovieY));
    ASSERT_NO_FATAL_FAILURE(TypeLogin("online-login"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(received / "uploads.log").find("upload ") != std::string::npos; }))
        << ReadFileText(received / "uploads.log") << ReadFileText(Log());
    const std::filesystem::path uploaded = received / "2/Trip.mp4";
    auto probe = ProbeMedia(uploaded);
    const CommandResult format = RunCommand(
        {"ffprobe", "-v", "error", "-show_entries", "format=format_name", "-of", "csv=p=0", uploaded.string()});
    EXPECT_NE(format.output.find("mp4"), std::string::npos) << format.output;
    EXPECT_EQ(probe["v.codec_name"], "h264");
    EXPECT_NEAR(std::atof(probe["format.duration"].c_str()), kClipSeconds, 1.0);
    // The password went to the service only.
    for (const std::filesystem::path& file : {ProgramIni(m_dir.Path()), Log()})
        EXPECT_EQ(ReadFileText(file).find("right"), std::string::npos) << file;
}

// Online > "Portale video" > "Carica il film attuale" with nothing chosen:
// the community dialog (its screenshot for the user guide) takes the
// description and keywords, the community's login follows, and the
// community on 127.0.0.1 receives the movie as MP4 with the texts.
TEST_F(OnlineUploadStep, TheMovieGoesToAVideoCommunityAsTheUserDescribedIt)
{
    if (!InsideDisplay(kScreen))
        return;
    ASSERT_NO_FATAL_FAILURE(StartWithSavedMovie());

    // The portal sends the whole movie: nothing on the time line is chosen.
    ASSERT_TRUE(ChooseSubmenuEntry(m_dir.Path() / "screen.rgb", kOnlineMenuX, kMenuBarY, kUploadMovieX, kPortalY,
                                   kPortalUploadX, kPortalY));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return IsDialogFace(s.At(kCommunityFaceX, kCommunityFaceY)); }))
        << "no community dialog: " << ReadFileText(Log());
    ASSERT_TRUE(Click(kCommunityEditX, kDescriptionY));
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "20", "Una gita"}).exitCode, 0);
    ASSERT_TRUE(Click(kCommunityEditX, kKeywordsY));
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "20", "mare"}).exitCode, 0);
    SaveScreenPng("community-upload", "520x400+378+200");
    ASSERT_TRUE(Click(kCommunityOkX, kCommunityOkY));

    // The community's own login, asked once the movie is exported.
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return !IsDialogFace(s.At(kCommunityFaceX, kCommunityFaceY)); }));
    ASSERT_NO_FATAL_FAILURE(TypeLogin(nullptr));

    const std::filesystem::path log = received / "uploads.log";
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(log).find("finish 31") != std::string::npos; }))
        << ReadFileText(log) << ReadFileText(Log());
    EXPECT_NE(ReadFileText(log).find("community 31 Trip.mp4 Trip Una%20gita mare 1 0 "), std::string::npos)
        << ReadFileText(log);
    auto probe = ProbeMedia(received / "community-31/Trip.mp4");
    EXPECT_EQ(probe["v.codec_name"], "h264");
    EXPECT_NEAR(std::atof(probe["format.duration"].c_str()), kClipSeconds, 1.0);
}
