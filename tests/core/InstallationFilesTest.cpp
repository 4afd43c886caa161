/*
 * Tests how a numeric code selects the settings files of an installation and how values are read
 * from and written to them. The high half of the code is the component; in the low half, bit 0
 * brings in the set-up file and bit 1 the installation file. The tests first check which path each
 * code gives, then reading, writing and precedence between the two files, and last the start of a
 * program whose path comes from such a file. Program folder, configuration and application object
 * come from the shared fixture.
 */
#include "core/InstallationFiles.h"

#include "ConfigTestFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

using InstallationTest = InstalledProgramTest;

// The skin's device ini is found without case once per program folder, and
// found again when the program runs from another folder or the file moved.
TEST_F(InstallationTest, TheDeviceIniIsFoundAgainInAnotherProgramFolderOrWhenItMoved)
{
    fs::create_directories(m_dir.Path() / "prog/Bitmaps/Default");
    fs::create_directories(m_dir.Path() / "other/bitmaps/default");
    tev::test::WriteFileText(m_dir / "prog/Bitmaps/Default/Surface.ini", "[A]\n");
    EXPECT_EQ(GetDeviceIniPath(0xc0006), Root("prog/Bitmaps/Default/Surface.ini"));
    tev::test::WriteFileText(m_dir / "other/bitmaps/default/surface.ini", "[B]\n");
    // The manager is given the path of a program file; the folder that holds it becomes the
    // program folder.
    tev::test::WriteFileText(m_dir / "other/tev4", "");
    CConfigurationManager other((m_dir / "other/tev4").c_str());
    Factory otherFactory(&other);
    SetConfigManFactory(&otherFactory);
    EXPECT_EQ(GetDeviceIniPath(0xc0006), Root("other/bitmaps/default/surface.ini"));
    // The factory above is a local object, so the fixture's own must be back in place before this
    // test returns. Going back also shows that the first folder's file is found again.
    SetConfigManFactory(m_factory.get());
    // Any path remembered from the first call no longer exists after this, so it has to be checked
    // before it is handed out.
    fs::rename(m_dir / "prog/Bitmaps/Default/Surface.ini", m_dir / "prog/Bitmaps/Default/SURFACE.INI");
    EXPECT_EQ(GetDeviceIniPath(0xc0006), Root("prog/Bitmaps/Default/SURFACE.INI"));
}

TEST_F(InstallationTest, FileSelection)
{
    // Component 7, set-up file only.
    EXPECT_EQ(GetDeviceIniPath(0x70009), Root("prog/Install.cfg"));
    // Code 9 has bit 0 but not bit 1, so there is no installation file and the path is empty.
    EXPECT_EQ(GetInstallationIniPath(0x70009), "");
    // Component 12 with the program ini standing in.
    EXPECT_EQ(GetInstallationIniPath(0xc0006), Root("prog/tev4.ini"));
    EXPECT_EQ(GetDeviceIniPath(0xc0006), Root("prog/bitmaps/default/surface.ini"));
    // Any other component: installation.ini of the shared configuration.
    EXPECT_EQ(GetInstallationIniPath(0x2000a), m_content + "installation.ini");
    // Asking for the path already creates the file, before anything is written to it.
    EXPECT_TRUE(fs::exists(m_content + "installation.ini"));
    EXPECT_EQ(ModeOf(m_content + "installation.ini"), 0644u);
    // Component 11: the common programme-guide folder, made for all users.
    std::string epg = GetInstallationIniPath(0xb000a);
    EXPECT_EQ(epg, Root("machine/shared/ORVEX/Common/EPG/installation.ini"));
    EXPECT_EQ(ModeOf(Root("machine/shared/ORVEX/Common/EPG")), 0755u);
    EXPECT_EQ(ModeOf(epg), 0644u);
    EXPECT_EQ(GetInstallationIniPath(0xe000a), m_content + "UserData/MediaCenter/devicemanager.dat");
    EXPECT_EQ(GetDeviceIniPath(0x200009), Root("machine/common-files/Orvex Shared/EPG/channelidentify.ini"));
    // Here the low half is zero and the component alone picks the folder: 16, 15, 80 and 1. One of
    // the four results has no slash at its end, so a caller cannot simply append a file name.
    EXPECT_EQ(GetEpgDataFolder(0x100000), m_content + "UserData/EPG/");
    EXPECT_EQ(GetEpgDataFolder(0xf0000), Root("prog/Bitmaps/Default/SatFiles/"));
    EXPECT_EQ(GetEpgDataFolder(0x500000), Root("machine/common-files/Orvex Shared"));
    EXPECT_EQ(GetEpgDataFolder(0x10000), Root("prog/"));
}

TEST_F(InstallationTest, ReadingAndWriting)
{
    tev::test::WriteFileText(Root("prog/Install.cfg"),
                             "[install]\nUserShareConfigAndData=0\nBoth=setup\nOnlySetup=s\nNumber=12abc\n"
                             "Word=default\n[WEB]\nProgName=TestProg\n");
    // With both files selected, the write goes to the installation file; the set-up file keeps
    // "setup", as the read with code 9 shows below.
    ASSERT_TRUE(WriteInstallationString(0x3000b, "install", "Both", "installation"));
    // Code 3 in the low bits: the installation file wins, the set-up file
    // answers what it lacks.
    EXPECT_EQ(ReadInstallationString(0x3000b, "install", "Both", "d"), "installation");
    EXPECT_EQ(ReadInstallationString(0x3000b, "install", "OnlySetup", "d"), "s");
    EXPECT_EQ(ReadInstallationString(0x3000b, "install", "Missing", "d"), "d");
    EXPECT_EQ(ReadInstallationString(0x30009, "install", "Both", "d"), "setup");
    EXPECT_EQ(ReadInstallationString(0x3000a, "install", "OnlySetup", "d"), "d");
    EXPECT_EQ(ReadInstallationString(0x30008, "install", "Both", "d"), "d"); // no file takes part
    // Leading digits count, so "12abc" is 12. Text without digits gives the default, as a missing
    // key does.
    EXPECT_EQ(ReadInstallationInt(0x30009, "install", "Number", 5), 12);
    EXPECT_EQ(ReadInstallationInt(0x30009, "install", "Word", 5), 5);
    EXPECT_EQ(ReadInstallationInt(0x30009, "install", "Missing", 7), 7);
    char small[4];
    // Four bytes hold three characters and the zero; the result is the shortened length. A null
    // buffer gives 0.
    EXPECT_EQ(ReadInstallationStringBuf(small, sizeof small, 0x3000b, "install", "Both", ""), 3);
    EXPECT_STREQ(small, "ins");
    EXPECT_EQ(ReadInstallationStringBuf(nullptr, 4, 0x3000b, "install", "Both", ""), 0);

    // Set-up files are never written.
    std::string before = tev::test::ReadFileText(Root("prog/Install.cfg"));
    // Code 9 selects just the set-up file, so the write has no target and reports failure.
    EXPECT_FALSE(WriteInstallationString(0x30009, "install", "Both", "x"));
    EXPECT_EQ(tev::test::ReadFileText(Root("prog/Install.cfg")), before);

    // The program ini as installation file, through the application.
    ASSERT_TRUE(WriteInstallationString(0xc0006, "Skin", "Name", "dark"));
    EXPECT_EQ(ReadInstallationString(0xc0006, "Skin", "Name", ""), "dark");
    char value[16] = {};
    // Read through the application's own object, which must see the new value without reopening
    // the file.
    m_ini->ReadIniText("Skin", "Name", "", value, sizeof value);
    EXPECT_STREQ(value, "dark");

    // The zero at the front and the halves that are zero would show a lost leading digit or a copy
    // that stops at zero.
    const BYTE data[] = {0x00, 0x0f, 0xa0, 0xff};
    ASSERT_TRUE(WriteInstallationBinary(0x2000a, "Export", "Blob", data, sizeof data));
    DWORD size = 0;
    // The first call, without a buffer, gives the size; the second fills the buffer.
    ASSERT_TRUE(ReadInstallationBinary(0x2000a, "Export", "Blob", nullptr, &size));
    EXPECT_EQ(size, 4u);
    BYTE back[4] = {};
    ASSERT_TRUE(ReadInstallationBinary(0x2000a, "Export", "Blob", back, &size));
    EXPECT_EQ(std::memcmp(back, data, 4), 0);
    EXPECT_EQ(ReadInstallationString(0x2000a, "Export", "Blob", ""), "000fa0ff");
}

// Program paths are taken only from files nobody else can write, and the
// program is started without a shell.
TEST_F(InstallationTest, ProgramPaths)
{
    // Were the name handed to a shell, the part in "$( )" would run and create the file "pwned" in
    // the current folder.
    std::string tool = Root("bin/my tool; $(touch pwned).sh");
    fs::create_directories(Root("bin"));
    std::string out = Root("args.txt");
    // The script writes each argument on a line of its own, so the split between arguments can be
    // seen.
    tev::test::WriteFileText(tool, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$TEV4_ARGS_OUT\"\n");
    chmod(tool.c_str(), 0755);
    std::string ini = GetInstallationIniPath(0x2000a);
    WriteInstallationString(0x2000a, "install", "BurnerPath", tool.c_str());
    WriteInstallationString(0x2000a, "install", "RelativePath", "bin/tool");
    // Sets the mode after the writes, so the checks do not depend on what the writes or the umask
    // left.
    chmod(ini.c_str(), 0644);
    EXPECT_TRUE(IsTrustedSettingsFile(ini));
    EXPECT_EQ(ReadInstallationProgramPath(0x2000a, "install", "BurnerPath", "/usr/bin/default"), tool);
    // A path that is not absolute is passed over for the default, even from an accepted file.
    EXPECT_EQ(ReadInstallationProgramPath(0x2000a, "install", "RelativePath", "/usr/bin/default"), "/usr/bin/default");
    chmod(ini.c_str(), 0664); // a group may write it: not trusted
    EXPECT_EQ(ReadInstallationProgramPath(0x2000a, "install", "BurnerPath", "/usr/bin/default"), "/usr/bin/default");
    // Write permission for all others is refused in the same way as for the group.
    chmod(ini.c_str(), 0646);
    EXPECT_FALSE(IsTrustedSettingsFile(ini));
    chmod(ini.c_str(), 0644);

    // The started program inherits the environment, which tells the script where to write.
    setenv("TEV4_ARGS_OUT", out.c_str(), 1);
    ASSERT_TRUE(StartInstalledProgram(tool, {"$(touch pwned2)", "a b"}));
    // The program runs on its own, so its output is awaited for up to 500 * 20 ms = 10 seconds. "a
    // b" is the last argument, so the earlier ones are there once it appears.
    for (int i = 0; i < 500 && tev::test::ReadFileText(out).find("a b") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    unsetenv("TEV4_ARGS_OUT");
    EXPECT_EQ(tev::test::ReadFileText(out), "$(touch pwned2)\na b\n");
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists("pwned2"));
    EXPECT_FALSE(StartInstalledProgram("relative/tool", {}));
}
