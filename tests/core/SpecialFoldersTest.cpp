/*
 * Checks where the program finds its folders and files: the user's shell folders, the program and
 * content folders, and the work folders named in the ini. The fixture supplies an installed
 * program below a temporary root, with Root giving paths in it and m_content the content folder.
 * Several results are kept in process-wide settings, so a Set or Init call must come before the
 * matching getter. Asking for a path and making the folder are separate, and the tests check both.
 */
#include "core/SpecialFolders.h"

#include "ConfigTestFixture.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

using SpecialFoldersTest = InstalledProgramTest;

TEST_F(SpecialFoldersTest, ShellFoldersAndFallbackNames)
{
    // The user switched the videos folder off (it points at HOME).
    tev::test::WriteFileText(Root("home/.config/user-dirs.dirs"), "XDG_VIDEOS_DIR=\"$HOME/\"\n");
    char buffer[MAX_PATH];
    // The known text shows later whether the call wrote to the buffer.
    std::strcpy(buffer, "unchanged");
    EXPECT_EQ(GetSpecialWindowsFolder(buffer, FOLDER_MY_VIDEOS), 1);
    // With the shell folder switched off, the answer is the fallback name below Documents. It ends
    // in a slash, unlike the Music path further down.
    EXPECT_EQ(std::string(buffer), Root("home/Documents/I miei video/"));
    EXPECT_FALSE(fs::exists(buffer));
    // The same question with the create bit gives the same path and also makes the folder.
    EXPECT_EQ(GetSpecialWindowsFolder(buffer, FOLDER_MY_VIDEOS | FOLDER_CREATE), 1);
    EXPECT_TRUE(fs::is_directory(buffer));

    EXPECT_EQ(GetSpecialWindowsFolder(buffer, FOLDER_MY_MUSIC | FOLDER_CREATE), 1);
    EXPECT_EQ(std::string(buffer), Root("home/Music"));

    // No folder and no fallback: the buffer stays as the caller filled it.
    std::strcpy(buffer, "unchanged");
    GetSpecialWindowsFolder(buffer, FOLDER_MY_COMPUTER);
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(GetSpecialFolderPath(0x0011), "/");

    // Type 6 is the browser's download folder; with the create bit it is
    // an unknown type, answered with the desktop.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    std::string downloads = Root("home/Downloads");
    // The size includes the terminator, as REG_SZ data should.
    RegSetValueEx(key, "Download Directory", 0, REG_SZ, reinterpret_cast<const BYTE*>(downloads.c_str()),
                  DWORD(downloads.size() + 1));
    RegCloseKey(key);
    EXPECT_EQ(GetSpecialWindowsFolder(buffer, FOLDER_BROWSER_DOWNLOADS), 1);
    EXPECT_EQ(std::string(buffer), downloads);
    EXPECT_EQ(GetSpecialWindowsFolder(buffer, FOLDER_BROWSER_DOWNLOADS | FOLDER_CREATE), 1);
    EXPECT_EQ(std::string(buffer), Root("home/Desktop"));
    // Starting at 99 proves that the fallback is set to 0 for a type that has no entry.
    UINT fallback = 99;
    EXPECT_EQ(GetFolderTypeCsidl(6, &fallback), 0);
    EXPECT_EQ(fallback, 0u);
    EXPECT_EQ(GetBrowserDownloadFolder(nullptr), 0);
}

TEST_F(SpecialFoldersTest, ProgramFolderPaths)
{
    char out[MAX_PATH];
    EXPECT_EQ(GetProgramFolderPath(out, "crash", nullptr, false), 0);
    // The name is matched without regard to case, and the path takes the table's form: "crash"
    // becomes UserData/Crash/ in the content folder.
    EXPECT_EQ(std::string(out), m_content + "UserData/Crash/");
    EXPECT_FALSE(fs::exists(out));
    GetProgramFolderPath(out, "bitmaps\\default", "surface.ini", false);
    // A name that is not in the table is placed below the program folder, with its backslash
    // turned into a slash.
    EXPECT_EQ(std::string(out), Root("prog/bitmaps/default/surface.ini"));
    GetProgramFolderPath(out, nullptr, nullptr, false);
    EXPECT_EQ(std::string(out), Root("prog/"));
    EXPECT_NE(GetProgramFolderPath(out, "plugins", nullptr, true), 0);
    EXPECT_EQ(std::string(out), m_content + "Plugins/") << "the folder of the table's spelling";
    EXPECT_EQ(ModeOf(out), 0755u); // a plug-in folder other users cannot write

    // The returned count includes the terminator, hence the length plus 1.
    EXPECT_EQ(GetProgramFilePath(out, "bin/tool", MAX_PATH), int(Root("prog/bin/tool").size()) + 1);
    EXPECT_EQ(std::string(out), Root("prog/bin/tool"));
    char small[8] = "keep";
    // The path does not fit in 8 bytes. The call returns the size it was given and leaves the
    // buffer as it was, with no shortened path.
    EXPECT_EQ(GetProgramFilePath(small, "bin/tool", sizeof small), int(sizeof small));
    EXPECT_STREQ(small, "keep");
}

TEST_F(SpecialFoldersTest, RootFilesNeedTheProgramIni)
{
    // Without the ini the answer is an empty path and nothing is created. The access is set again
    // below because the later steps need it.
    SetProgramIniAccess(nullptr);
    EXPECT_EQ(GetContentFilePath("a.ini", 2), "");
    EXPECT_FALSE(fs::exists(m_content + "a.ini"));
    SetProgramIniAccess(m_ini.get());

    std::string path = GetContentFilePath("a.ini", 2);
    EXPECT_EQ(path, m_content + "a.ini");
    tev::test::WriteFileText(path, "kept");
    GetContentFilePath("a.ini", 2);
    // A second request for an existing file must not replace its contents.
    EXPECT_EQ(tev::test::ReadFileText(path), "kept");
    // Mode 3: the default from the program folder, else an empty file.
    tev::test::WriteFileText(Root("prog/b.ini"), "default");
    EXPECT_EQ(tev::test::ReadFileText(GetSharedConfigFilePath("b.ini", 3)), "default");
    EXPECT_TRUE(fs::exists(GetSharedConfigFilePath("c.ini", 3)));
    // Sixteen bytes take 15 characters and the terminator, so a longer path is cut here, unlike in
    // GetProgramFilePath.
    char buffer[16];
    GetSharedConfigFilePathBuf(buffer, sizeof buffer, "c.ini", 0);
    EXPECT_EQ(std::string(buffer), m_content.substr(0, 15));
    // With a null buffer the call has to return without writing; there is no result to compare.
    GetUserConfigFilePathBuf(nullptr, 10, "x", 0);
}

TEST_F(SpecialFoldersTest, WorkFolderSettings)
{
    EXPECT_EQ(InitWorkFolders(nullptr, m_ini.get()), 0);
    ASSERT_EQ(InitWorkFolders(m_manager.get(), m_ini.get()), 1);
    std::string userData = m_manager->GetUserDataPath();
    EXPECT_EQ(std::string(GetVipDirectory()), userData);
    EXPECT_EQ(std::string(GetHDDirectory()), userData + "AudioTemp/");
    EXPECT_TRUE(fs::is_directory(GetHDDirectory()));

    // A folder the ini names is made below the user's home or the
    // program's folders, and used but never made anywhere else.
    struct Case {
        std::string folder;
        bool made;
    };
    // Two cases resemble home without lying in it. "home/../custom/escape/" begins with the home
    // path but resolves outside it, and "homework/temp/" shares its first letters. A plain prefix
    // comparison would wrongly create both.
    for (const Case& c : {Case{Root("home/Videos/temp/"), true}, Case{Root("custom/temp/"), false},
                          Case{Root("home/../custom/escape/"), false}, Case{Root("homework/temp/"), false}}) {
        SCOPED_TRACE(c.folder);
        m_ini->WriteIniText("Paths", "HDDirectory", c.folder.c_str());
        // The ini is read by this call, so it has to be repeated after the value changes.
        InitWorkFolders(m_manager.get(), m_ini.get());
        EXPECT_EQ(std::string(GetHDDirectory()), c.folder);
        EXPECT_EQ(fs::is_directory(c.folder), c.made);
    }

    char fx[MAX_PATH];
    InitContentPathSetting(m_manager.get(), m_ini.get(), fx, "VideoEffects\\", "Paths", "IFXDirectory", true);
    EXPECT_EQ(std::string(fx), m_content + "VideoEffects/");
    // The getter below builds on this setting: it answers the effects folder itself until a
    // "standard" subfolder exists, then that subfolder.
    SetImageFXDirectory(fx);
    char standard[MAX_PATH];
    GetStandardVideoEffectsFolder(standard, sizeof standard);
    EXPECT_EQ(std::string(standard), std::string(fx));
    fs::create_directories(m_content + "VideoEffects/standard");
    GetStandardVideoEffectsFolder(standard, sizeof standard);
    EXPECT_EQ(std::string(standard), m_content + "VideoEffects/standard/");

    SetLastDownloadDirectory("/srv/dl");
    // The missing final slash is added when the folder is stored.
    EXPECT_STREQ(GetLastDownloadDirectory(), "/srv/dl/");
    std::string longPath(300, 'x');
    SetExportFolder(longPath.c_str());
    // 300 characters are cut to 259, which with the terminator fills MAX_PATH (260).
    EXPECT_EQ(std::strlen(GetExportFolder()), 259u);
    EXPECT_EQ(std::string(GetSongTemplatesFolder()), userData + "KeRuN Song Templates");
}
