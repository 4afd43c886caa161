// The user's web page in the real program: Online > "Apri Orvex Album
// Online...", the album login typed into the login dialog, the page's
// address fetched from the service on 127.0.0.1, and OK handing it to the
// desktop's opener (a stand-in that writes it down).
#include "LoopbackServer.h"
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace tev::test;

namespace {

namespace fs = std::filesystem;

// The Online menu and its web page entry at 1280x800, the login dialog's
// face, edits and Ok button, and a point of the web page dialog's edit.
constexpr int kPagesMenuX = 302, kServiceEntryX = 350, kMyWebPageY = 245;
constexpr int kPagesLoginFaceX = 470, kPagesLoginFaceY = 300, kPagesLoginEditX = 700, kPagesEmailY = 362,
              kPagesPasswordY = 394;
constexpr int kPagesLoginOkX = 683, kPagesLoginOkY = 506;
constexpr int kWebPageEditX = 780, kWebPageEditY = 426;

class ServicePagesStep : public ProgramOnDisplayTest {};

} // namespace

TEST_F(ServicePagesStep, TheWebPageOfTheAlbumOpensFromTheOnlineMenu)
{
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!OnPath(tool))
            GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    const fs::path received = m_dir.Path() / "received";
    fs::create_directories(received);
    LoopbackServer server{{PythonInterpreter(), SourceDir() + "/tests/support/online_server.py", received.string()}};
    ASSERT_GT(server.Port(), 0);
    WriteFileText(m_dir.Path() / "machine/shared" / kCompanyFolder / "_app/installation.ini",
                  "[WEB]\nServiceBaseURL=" + server.Url("") + "\nSyncURL=" + server.Url("") + "\n");
    WriteFileText(ProgramIni(m_dir.Path()), kNewProjectDialogHidden);
    const fs::path bin = m_dir.Path() / "bin", opened = m_dir.Path() / "opened.txt";
    fs::create_directories(bin);
    WriteFileText(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    RunningProgram program(
        m_dir.Path() / "out.txt", {},
        {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy", "PATH=" + bin.string() + ":" + std::getenv("PATH")},
        true);
    ASSERT_FALSE(WaitForMainScreen(m_dir.Path()).empty()) << Output();
    ASSERT_TRUE(Click(kPagesMenuX, kMenuBarY));
    ASSERT_TRUE(WaitForMenuAt(m_dir.Path() / "screen.rgb", kServiceEntryX, kMyWebPageY));
    SaveScreenPng("service-pages-menu", "400x420+250+40");
    ASSERT_TRUE(Click(kServiceEntryX, kMyWebPageY));

    // No login is kept yet: the login dialog asks for it.
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return IsDialogFace(s.At(kPagesLoginFaceX, kPagesLoginFaceY)); }))
        << "no login dialog: " << ReadFileText(m_dir.Path() / "out.txt");
    ASSERT_TRUE(Click(kPagesLoginEditX, kPagesEmailY));
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "20", "me@example.org"}).exitCode, 0);
    ASSERT_TRUE(Click(kPagesLoginEditX, kPagesPasswordY));
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "20", "right"}).exitCode, 0);
    ASSERT_TRUE(Click(kPagesLoginOkX, kPagesLoginOkY));
    ASSERT_TRUE(WaitUntil([&] {
        return ReadFileText(received / "uploads.log").find("login me@example.org ok") != std::string::npos;
    })) << ReadFileText(received / "uploads.log");

    // The dialog centred on the screen, its address in the edit.
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(kWebPageEditX, kWebPageEditY) == Rgb(255, 255, 255); }))
        << "no web page dialog";
    SaveScreenPng("my-webpage", "400x190+440+304");
    ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(opened) && !ReadFileText(opened).empty(); }));
    EXPECT_EQ(ReadFileText(opened), "https://pages.example/me\n");
    EXPECT_EQ(program.Terminate(), 0) << Output();
    EXPECT_NE(ReadFileText(ProgramIni(m_dir.Path())).find("my_webpage=https://pages.example/me"), std::string::npos);
}
