// The tutorial and advertising videos the installation names: found beside
// the program or on an optical drive (a folder declared as one), and played
// by the registered player, whose command is split into a program and its
// arguments (a stand-in player records what it got).
#include "ConfigTestFixture.h"
#include "TestSupport.h"

#include "maintenance/TutorialVideos.h"
#include "platform/mmio/FileSystem.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// Each row pairs a registered command with the expected result, an empty list meaning that nothing
// is started. The rows show the program ending where the first option begins, so the space in
// /opt/My Player/player stays part of it. They also show /close dropped wherever it stands and
// quotes around %L removed.
TEST(PlayCommandTest, TheRegisteredCommandBecomesAProgramAndItsArguments)
{
    struct Case {
        const char* command;
        std::vector<std::string> arguments;
    };
    // The space in the folder name matters: a command split after %L was filled in would break
    // this path into two arguments.
    const std::string clip = "/home/u/My clips/intro.avi";
    const Case cases[] = {
        {"/usr/bin/player /play /close %L", {"/usr/bin/player", "/play", clip}},
        {"/usr/bin/player /play \"%L\" /close", {"/usr/bin/player", "/play", clip}},
        {"/usr/bin/player /close", {}},
        {"  /opt/My Player/player   /play %L  ", {"/opt/My Player/player", "/play", clip}},
        {"/usr/bin/player %L", {}}, // no option: nothing is started
        {" /play %L", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitPlayCommand(c.command, clip), c.arguments) << c.command;
    // This path contains the text "/close ", so removing that option after the file name was put
    // in would damage the name.
    EXPECT_EQ(SplitPlayCommand("/usr/bin/player /play %L", "/clips/a/close b.avi"),
              (std::vector<std::string>{"/usr/bin/player", "/play", "/clips/a/close b.avi"}))
        << "a file name is never taken for an option";
}

// Gives the tests an optical drive without hardware: E: is the folder disc, declared as
// DRIVE_CDROM, so a search through such drives ends up in files the test wrote.
struct TutorialVideoTest : InstalledProgramTest {
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        fs::create_directories(Root("disc/Tutorials"));
        SetDriveRoot('E', Root("disc").c_str(), DRIVE_CDROM);
    }
    void TearDown() override
    {
        // The mapping is made by a free function and isn't tied to the fixture object, so it has
        // to be undone here.
        SetDriveRoot('E', nullptr);
        InstalledProgramTest::TearDown();
    }
    // Replaces the whole configuration. The text given lands at the end of the [WEB] section, so
    // its lines become keys of that section.
    void Configure(const std::string& web)
    {
        WriteFileText(Root("prog/Install.cfg"),
                      "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n" + web);
    }
    // The command is the unnamed default value of the key, hence the null value name below.
    static void RegisterPlayer(const std::string& command)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "avifile\\Shell\\Play\\Command", 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size of a REG_SZ value counts its terminating zero, hence the one added.
        RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                      static_cast<DWORD>(command.size() + 1));
        RegCloseKey(key);
    }
};

TEST_F(TutorialVideoTest, VideosAreFoundBesideTheProgramOrOnAnOpticalDrive)
{
    // One name for each outcome: the first file lies beside the program, the second on the disc,
    // the third nowhere.
    Configure("TutorialVideo_1=intro.avi\nTutorialVideo_2=Tutorials/analog.avi\nTutorialVideo_3=gone.avi\n");
    WriteFileText(Root("prog/intro.avi"), "clip");
    WriteFileText(Root("disc/Tutorials/analog.avi"), "clip");
    std::string path;
    EXPECT_TRUE(FindTutorialVideo(&path, 1));
    EXPECT_EQ(fs::canonical(path), fs::canonical(Root("prog/intro.avi")));
    EXPECT_TRUE(FindTutorialVideo(&path, 2));
    EXPECT_EQ(path, Root("disc/Tutorials/analog.avi"));
    // A marker that shows whether a failed search touches the caller's string. Number 3 is named
    // without a file and number 4 isn't named; both must leave it alone.
    path = "kept";
    EXPECT_FALSE(FindTutorialVideo(&path, 3));
    EXPECT_FALSE(FindTutorialVideo(&path, 4)) << "not named";
    EXPECT_EQ(path, "kept");
    std::string none;
    EXPECT_FALSE(FindOnCdromDrive(none));
    // Asking for the name looks at the configuration and not at the disk, so number 3 succeeds
    // though its file is missing. A null result pointer just asks whether the name exists.
    EXPECT_TRUE(GetTutorialVideoName(3, nullptr));
    EXPECT_FALSE(GetTutorialVideoName(5, nullptr));
}

TEST_F(TutorialVideoTest, AnAdvertisingVideoNamedButMissingEmptiesThePath)
{
    Configure("Commercial_1=ad.avi\nCommercial_2=missing.avi\nCreationLogo=logo.png\n");
    WriteFileText(Root("prog/ad.avi"), "clip");
    std::string path = "kept";
    EXPECT_TRUE(GetCommercialVideoPath(&path, 1));
    EXPECT_EQ(fs::canonical(path), fs::canonical(Root("prog/ad.avi")));
    // Unlike the tutorial search, a named video without a file clears the path; number 3, which
    // has no entry, leaves it as it was.
    EXPECT_FALSE(GetCommercialVideoPath(&path, 2));
    EXPECT_EQ(path, "");
    path = "kept";
    EXPECT_FALSE(GetCommercialVideoPath(&path, 3));
    EXPECT_EQ(path, "kept");
    // No logo.png is written in this test, so the entry alone decides the answer.
    EXPECT_TRUE(HasCreationLogo());
    Configure("");
    EXPECT_FALSE(HasCreationLogo());
}

TEST_F(TutorialVideoTest, TheRegisteredPlayerGetsTheFileAsOneArgument)
{
    const std::string player = Root("bin/player"), seen = Root("seen.txt");
    fs::create_directories(Root("bin"));
    WriteFileText(player,
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + seen + ".tmp'\nmv '" + seen + ".tmp' '" + seen + "'\n");
    fs::permissions(player, fs::perms::owner_all);
    RegisterPlayer(player + " /play /close %L");
    WriteFileText(Root("disc/Tutorials/my clip.avi"), "clip");
    // Both paths name drive C, but the second file lies under disc, the root of E: the folder and
    // name are looked up on the optical drive.
    EXPECT_FALSE(PlayVideoFile("C:\\Tutorials\\missing.avi", true)) << "on no optical drive";
    EXPECT_TRUE(PlayVideoFile("C:\\Tutorials\\my clip.avi", true));
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(seen); }));
    EXPECT_EQ(ReadFileText(seen), "/play\n" + Root("disc/Tutorials/my clip.avi") + "\n");
}

TEST_F(TutorialVideoTest, AProgramIsStartedOnlyByItsPathNotLookedUpOnThePath)
{
    const std::string seen = Root("seen.txt");
    fs::create_directories(Root("bin"));
    // The script appends, so a run started by the first command would leave its line beside that
    // of the second.
    WriteFileText(Root("bin/player"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + seen + "'\n");
    fs::permissions(Root("bin/player"), fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH");
    setenv("PATH", (Root("bin") + ":" + oldPath).c_str(), 1);
    WriteFileText(Root("clip.avi"), "clip");
    // A bare program name that a search through PATH would find, since bin was just put in front.
    RegisterPlayer("player /first %L");
    EXPECT_TRUE(PlayVideoFile(Root("clip.avi"), false)) << "no program of that path: nothing starts";
    RegisterPlayer(Root("bin/player") + " /second %L");
    EXPECT_TRUE(PlayVideoFile(Root("clip.avi"), false));
    ASSERT_TRUE(WaitUntil([&] { return FileContains(seen, "/second"); }));
    setenv("PATH", oldPath.c_str(), 1);
    // The whole content is compared, so a "/first" line from the earlier command would fail the
    // test.
    EXPECT_EQ(ReadFileText(seen), "/second\n");
}

} // namespace
