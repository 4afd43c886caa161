// The sound settings program: the configured program alone, started with
// its fixed arguments and never through a shell.
#include "capture/SoundSettings.h"

#include "tests/support/ConfigTestFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

class SoundSettingsTest : public InstalledProgramTest {
protected:
    // A program that writes its arguments, one a line, beside itself.
    std::string ArgumentWriter(const std::string& name)
    {
        const std::string path = m_dir / name;
        // The redirection belongs to the whole loop, so the .args file is created even when there
        // are no arguments, and then stays empty.
        tev::test::WriteFileText(path, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.args\"\n");
        chmod(path.c_str(), 0755);
        return path;
    }
    void Configure(const std::string& program)
    {
        m_ini->WriteIniText("Special", "SoundSettingsProgram", program.c_str());
    }
};

TEST_F(SoundSettingsTest, TheDefaultMixerProgramOpensOnItsRecordingPage)
{
    EXPECT_EQ(SoundSettingsCommand(), (std::vector<std::string>{"pavucontrol", "--tab=2"}));
    // A full path ending in pavucontrol still gets --tab=2, while mixer-tool in the next test gets
    // nothing.
    const std::string program = ArgumentWriter("pavucontrol");
    Configure(program);
    ASSERT_TRUE(OpenSoundSettings());
    // The program runs on its own, and its file exists before anything is in it, so the wait is
    // for the line end and not for the file.
    ASSERT_TRUE(tev::test::WaitUntil([&] { return tev::test::FileContains(program + ".args", "\n"); }));
    EXPECT_EQ(tev::test::ReadFileText(program + ".args"), "--tab=2\n");
}

TEST_F(SoundSettingsTest, AnotherProgramGetsNoArgumentsAndAShellLineIsNoProgram)
{
    const std::string program = ArgumentWriter("mixer-tool");
    Configure(program);
    EXPECT_EQ(SoundSettingsCommand(), std::vector<std::string>{program});
    ASSERT_TRUE(OpenSoundSettings());
    ASSERT_TRUE(tev::test::WaitUntil([&] { return std::filesystem::exists(program + ".args"); }));
    EXPECT_EQ(tev::test::ReadFileText(program + ".args"), "");

    const std::string planted = m_dir / "planted";
    // A shell would run touch and create the file. Here the whole text is taken as one program
    // name, so the start fails and the file must not appear.
    Configure("true; touch " + planted);
    EXPECT_FALSE(OpenSoundSettings()) << "no program of that name";
    EXPECT_FALSE(std::filesystem::exists(planted));
    Configure("");
    EXPECT_TRUE(SoundSettingsCommand().empty());
    EXPECT_FALSE(OpenSoundSettings());
}

} // namespace
