/*
 * Checks how CSIDL numbers turn into paths below a temporary home and machine folder. SetUp()
 * isolates the user folders for each test, which then writes user-dirs.dirs or leaves it out
 * before its first lookup. The table test asks for each folder without the create flag, then with
 * it, and last through SHGetSpecialFolderPath; the order matters, because the first call must find
 * the folder still missing.
 */
#include "platform/shell/Shell.h"
#include "platform/win32/Errors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tev::test::IsolateUserFolders(m_dir.Path());
        m_home = (m_dir.Path() / "home").string();
        m_machine = (m_dir.Path() / "machine").string();
    }

    tev::test::TempDir m_dir;
    std::string m_home;
    std::string m_machine;
};

TEST_F(ShellTest, FoldersFollowUserDirsAndTheBaseFolders)
{
    tev::test::WriteFileText(m_dir.Path() / "home/.config/user-dirs.dirs",
                             "# written by xdg-user-dirs-update\n"
                             "XDG_DESKTOP_DIR=\"$HOME/Scrivania\"\n"
                             "XDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n"
                             "XDG_MUSIC_DIR=\"" +
                                 m_dir.Path().string() +
                                 "/elsewhere/Musica\"\n"
                                 "XDG_PICTURES_DIR=\"$HOME/\"\n"
                                 "XDG_VIDEOS_DIR=\"$HOME/My\\ Videos\"\n");
    struct Case {
        int csidl;
        std::string expected; // empty: no folder
        HRESULT result;
    };
    const Case cases[] = {
        {CSIDL_DESKTOP, m_home + "/Scrivania", S_OK},
        {CSIDL_PERSONAL, m_home + "/Documenti", S_OK},
        {CSIDL_MYMUSIC, m_dir.Path().string() + "/elsewhere/Musica", S_OK},
        {CSIDL_MYPICTURES, "", E_INVALIDARG}, // switched off: the home folder itself
        {CSIDL_MYVIDEO, m_home + "/My Videos", S_OK},
        {CSIDL_APPDATA, m_home + "/.config", S_OK},
        {CSIDL_LOCAL_APPDATA, m_home + "/.local/share", S_OK},
        {CSIDL_PROFILE, m_home, S_OK},
        {CSIDL_COMMON_APPDATA, m_machine + "/shared", S_OK},
        {CSIDL_PROGRAM_FILES_COMMON, m_machine + "/common-files", S_OK},
        {CSIDL_COMMON_PROGRAMS, m_home + "/.local/share/applications", S_OK},
        {CSIDL_DRIVES, "", E_INVALIDARG},
        {CSIDL_SENDTO, "", E_INVALIDARG},
        {0x7F, "", E_INVALIDARG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csidl);
        // Starts as "x" so that an empty path afterwards proves that the call cleared the buffer.
        char path[MAX_PATH] = "x";
        // Missing folders are reported, not made...
        if (c.result == S_OK && !fs::exists(c.expected)) {
            // The home folder and its .config skip this branch: writing user-dirs.dirs has already
            // made them.
            EXPECT_EQ(SHGetFolderPath(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_FALSE);
            EXPECT_STREQ(path, "");
            EXPECT_FALSE(fs::exists(c.expected));
        }
        // ...unless asked for.
        EXPECT_EQ(SHGetFolderPath(nullptr, c.csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), c.result);
        EXPECT_EQ(path, c.expected);
        if (c.result == S_OK) {
            EXPECT_TRUE(fs::is_directory(c.expected));
        }
        // FALSE asks for no creation, so success here rests on the folder that the call above has
        // made.
        EXPECT_EQ(SHGetSpecialFolderPath(nullptr, path, c.csidl, FALSE), c.result == S_OK ? TRUE : FALSE);
    }
}

TEST_F(ShellTest, WithoutUserDirsTheEnglishDefaultsApply)
{
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_MYVIDEO, TRUE));
    EXPECT_EQ(std::string(path), m_home + "/Videos");
    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, TRUE));
    EXPECT_EQ(std::string(path), m_home + "/Documents");
}

} // namespace
