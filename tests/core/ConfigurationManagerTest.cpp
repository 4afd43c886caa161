/*
 * Runs CConfigurationManager against a throwaway directory tree and compares the paths, permission
 * bits and ini contents it produces. A fixture test lays out Install.cfg, the content folder and
 * ini files first and then builds a manager, because the manager works from what is on disk; later
 * edits are followed by Reset or by a restart of the ini-file cache. That cache, the umask and the
 * shared group belong to the whole process, so the fixture sets them up and puts the cache and the
 * umask back around each test. The factory test at the end stands outside the fixture and looks
 * only at which manager object is handed out.
 */
#include "core/ConfigurationManager.h"
#include "core/FolderTree.h"

#include "core/IniFile.h"
#include "core/Security.h"
#include "FileMode.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <grp.h>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Tests the write bit for others: 0664 & 0002 is 0, while 0666 & 0002 is 2.
bool WorldWritable(const std::string& path) { return (ModeOf(path) & 0002) != 0; }

// A temporary HOME, XDG folders and machine root, an ini-file cache, a
// program folder with an optional Install.cfg, and a umask of 0 so that
// every mode we check is the one the program chose.
class ConfigManagerTest : public ::testing::Test {
protected:
    // The user folders are redirected before anything else so that no later step resolves a path
    // in the real home. The umask has to be 0 before the first folder or file is made, and its old
    // value is kept because it applies to the whole process.
    void SetUp() override
    {
        tev::test::IsolateUserFolders(m_dir.Path());
        m_oldMask = umask(0);
        InitIniFileCache();
        // The shared group outlives a single test, so each one starts without a group even if an
        // earlier test stopped at a failed assertion before clearing it.
        SetSharedAccessGroup(nullptr);
        fs::create_directories(m_dir.Path() / "prog");
        m_program = m_dir / "prog/tev4";
        // An empty file is enough: the manager is given only this path, and the tests expect its
        // parent, prog/, to be taken as the program folder.
        tev::test::WriteFileText(m_program, "");
    }
    // Runs after a failed ASSERT as well, so the umask cannot leak into the next test. The cache
    // is shut down while the temporary folder still exists, since m_dir goes only with the fixture
    // object.
    void TearDown() override
    {
        ShutdownIniFileCache();
        umask(m_oldMask);
    }
    void InstallCfg(const std::string& text) { tev::test::WriteFileText(m_dir / "prog/Install.cfg", text); }
    // What an installer leaves: the shared content folder of the program.
    std::string InstallContent(const std::string& progName)
    {
        // The trailing slash is kept on purpose: the tests compare this string directly with
        // GetContentPath, which returns folders with one.
        std::string folder = m_dir / ("machine/shared/ORVEX/" + progName + "/");
        fs::create_directories(folder);
        // Under the umask of 0 the folder would otherwise be created as 0777. The explicit mode
        // gives the content folder the permissions of an ordinary installation.
        chmod(folder.c_str(), 0755);
        return folder;
    }
    std::string Root(const std::string& sub) const { return m_dir / sub; }

    // GoogleTest builds a new fixture object for each test, so every test gets a directory of its
    // own and no files carry over.
    tev::test::TempDir m_dir;
    std::string m_program;
    mode_t m_oldMask = 0;
};

// With neither Install.cfg nor a shared content folder, content, shared settings and user data all
// land in the program folder.
TEST_F(ConfigManagerTest, FirstStartWithoutInstallationIsPortable)
{
    CConfigurationManager manager(m_program.c_str());
    std::string prog = Root("prog/");
    EXPECT_EQ(manager.GetContentPath(), prog);
    EXPECT_TRUE(manager.IsPortableMode());
    EXPECT_EQ(manager.GetSharedConfigPath(), prog);
    EXPECT_FALSE(manager.IsUserProfilesEnabled());
    // The folder must already exist when its path is returned, which the next check confirms; no
    // step of the test creates it.
    EXPECT_EQ(manager.GetUserDataPath(), prog + "Vu Dezor Eduzu/");
    EXPECT_TRUE(fs::is_directory(prog + "Vu Dezor Eduzu"));
    EXPECT_EQ(manager.GetUserConfigPath(), prog + "UserData/");
    EXPECT_EQ(ModeOf(prog + "UserData"), 0755u);
    EXPECT_EQ(manager.GetSharedIniPath(), prog + "tev4.ini");
    EXPECT_EQ(manager.GetUserIniPath(), prog + "UserData/tev4.ini");
    // The ini file is opened before its mode is read. Nothing in the test writes tev4.ini, so both
    // the file and its 0644 are the manager's doing.
    ASSERT_NE(manager.GetSharedIniFile(), nullptr);
    EXPECT_EQ(ModeOf(prog + "tev4.ini"), 0644u);
    // No ProgName was configured, so the expected name comes from the program folder, with an
    // underscore in front: prog gives _prog.
    EXPECT_EQ(manager.GetProgName(), "_prog");
}

TEST_F(ConfigManagerTest, InstalledSharedProfilesTreeAndModes)
{
    // This Install.cfg has CRLF line ends and a value with a blank in it, while the other tests
    // use plain LF, so both forms have to be read alike. ProgName selects the content folder
    // machine/shared/ORVEX/TestProg/.
    InstallCfg("[install]\r\nUserShareConfigAndData=0\r\nUserDataDir=Test Data\r\n[WEB]\r\nProgName=TestProg\r\n");
    std::string content = InstallContent("TestProg");
    CConfigurationManager manager(m_program.c_str());
    EXPECT_EQ(manager.GetContentPath(), content);
    EXPECT_FALSE(manager.IsPortableMode());
    EXPECT_EQ(manager.GetSharedConfigPath(), content);
    EXPECT_FALSE(manager.IsUserProfilesEnabled());
    // The setting counts as fixed because Install.cfg states it. The value does not matter:
    // PerUserProfiles expects the same with a 1.
    EXPECT_TRUE(manager.IsUserProfilesSettingFixed());

    // Folders the program makes for everybody: never world-writable.
    std::string userConfig = manager.GetUserConfigPath();
    EXPECT_EQ(userConfig, content + "UserData/");
    EXPECT_EQ(ModeOf(userConfig), 0755u);
    std::string common = manager.GetCommonDataPath();
    EXPECT_EQ(common, Root("machine/ORVEX/Configuration/Test Data/"));
    // Each level is checked, not just the last, because the parents created on the way need the
    // right mode too; under a umask of 0 a plain recursive mkdir would leave them 0777.
    for (const char* sub : {"machine/ORVEX", "machine/ORVEX/Configuration", "machine/ORVEX/Configuration/Test Data"})
        EXPECT_EQ(ModeOf(Root(sub)), 0755u) << sub;
    // The backslash in the request has to come back as a slash. With CONFIG_CREATE_FOLDER the last
    // component is a folder as well, so both Plugins and Plugins/Video exist afterwards, though
    // the returned path has no trailing slash.
    std::string plugins = manager.GetContentFilePath("Plugins\\Video", CONFIG_CREATE_FOLDER);
    EXPECT_EQ(plugins, content + "Plugins/Video");
    EXPECT_EQ(ModeOf(content + "Plugins"), 0755u);
    EXPECT_EQ(ModeOf(plugins), 0755u);
    // There is no settings.ini in the program folder to copy from, yet CONFIG_CREATE_FILE still
    // leaves a file behind whose mode can be read.
    std::string file = manager.GetSharedConfigFilePath("settings.ini", CONFIG_CREATE_FILE);
    EXPECT_EQ(ModeOf(file), 0644u);
    ASSERT_NE(manager.GetSharedIniFile(), nullptr);
    EXPECT_EQ(ModeOf(manager.GetSharedIniPath()), 0644u);
    ASSERT_NE(manager.GetUserIniFile(), nullptr);
    EXPECT_EQ(ModeOf(manager.GetUserIniPath()), 0644u);

    // Per-user data with profiles off lies below the common data root.
    std::string userData = manager.GetUserDataPath();
    // UserDataDir names the last component of both data paths, but this one lies under
    // machine/shared/ORVEX and the common one above under machine/ORVEX.
    EXPECT_EQ(userData, Root("machine/shared/ORVEX/Configuration/Test Data/"));
    EXPECT_FALSE(WorldWritable(userData));

    // Default files come from the program folder; an existing file is kept.
    tev::test::WriteFileText(Root("prog/defaults.ini"), "[a]\nb=1\n");
    std::string copied = manager.GetContentFilePath("defaults.ini", CONFIG_CREATE_FILE);
    EXPECT_EQ(tev::test::ReadFileText(copied), "[a]\nb=1\n");
    EXPECT_EQ(ModeOf(copied), 0644u);
    tev::test::WriteFileText(copied, "changed");
    manager.GetContentFilePath("defaults.ini", CONFIG_CREATE_FILE);
    EXPECT_EQ(tev::test::ReadFileText(copied), "changed");
    // CONFIG_COPY_DEFAULT without a default to copy returns the path all the same but creates
    // nothing, unlike CONFIG_CREATE_FILE. A caller must not take the returned path as proof that
    // the file exists.
    EXPECT_EQ(manager.GetContentFilePath("missing.ini", CONFIG_COPY_DEFAULT), content + "missing.ini");
    EXPECT_FALSE(fs::exists(content + "missing.ini"));
}

TEST_F(ConfigManagerTest, SharedGroupMakesSharedFoldersGroupWritable)
{
    // The process's own effective group is used because an unprivileged process may give files
    // only to groups it belongs to. getgrgid returns null for an id without an entry and otherwise
    // points to static storage, so the name is copied into a string; an empty name stops the test
    // below.
    std::string group = [] {
        struct group* g = getgrgid(getegid());
        return std::string(g ? g->gr_name : "");
    }();
    ASSERT_FALSE(group.empty());
    InstallCfg("[install]\nUserShareConfigAndData=0\nSharedGroup=" + group + "\n[WEB]\nProgName=TestProg\n");
    std::string content = InstallContent("TestProg");
    CConfigurationManager manager(m_program.c_str());
    std::string userConfig = manager.GetUserConfigPath();
    // 02775 is the usual 0755 plus group write (0020) and the setgid bit (02000). On Linux the
    // setgid bit makes new entries inherit the folder's group, so files added later stay with the
    // shared group. Files get 0664 without that bit.
    EXPECT_EQ(ModeOf(userConfig), mode_t(02775));
    std::string file = manager.GetSharedConfigFilePath("shared.ini", CONFIG_CREATE_FILE);
    EXPECT_EQ(ModeOf(file), 0664u);
    EXPECT_FALSE(WorldWritable(file));
    SetSharedAccessGroup(nullptr);
}

TEST_F(ConfigManagerTest, PerUserProfiles)
{
    InstallCfg("[install]\nUserShareConfigAndData=1\nUserDataDir=TestData\n[WEB]\nProgName=TestProg\n");
    std::string content = InstallContent("TestProg");
    CConfigurationManager manager(m_program.c_str());
    EXPECT_TRUE(manager.IsUserProfilesEnabled());
    EXPECT_TRUE(manager.IsUserProfilesSettingFixed());
    std::string userConfig = manager.GetUserConfigPath();
    // With profiles on, the settings move from the content folder to the XDG configuration folder
    // of the user, and the data to Documents, below the name given by UserDataDir.
    EXPECT_EQ(userConfig, Root("home/.config/ORVEX/TestProg/"));
    EXPECT_TRUE(fs::is_directory(userConfig));
    EXPECT_FALSE(WorldWritable(userConfig));
    EXPECT_FALSE(WorldWritable(Root("home/.config/ORVEX")));
    std::string userData = manager.GetUserDataPath();
    EXPECT_EQ(userData, Root("home/Documents/TestData/"));
    EXPECT_TRUE(fs::is_directory(userData));
    EXPECT_FALSE(WorldWritable(userData));
    // The user ini is opened first, so that the file is there when its mode is read two lines
    // further down.
    ASSERT_NE(manager.GetUserIniFile(), nullptr);
    EXPECT_EQ(manager.GetUserIniPath(), userConfig + "tev4.ini");
    EXPECT_FALSE(WorldWritable(manager.GetUserIniPath()));
    // Recorded for the user in the shared ini.
    CZQIniFile* shared = manager.GetSharedIniFile();
    ASSERT_NE(shared, nullptr);
    // The key is the name of the current user and the value the folder chosen above.
    // GetUserDirectoriesSize and RemoveUserDirectories work from this section.
    EXPECT_EQ(shared->GetCString("UserDirectories", GetCurrentUserName().c_str(), "", nullptr), userConfig);
    EXPECT_EQ(manager.GetUserDirectoriesSize(), 0u);

    // UserDataPath of Install.cfg applies only to the installing user.
    InstallCfg("[install]\nUserShareConfigAndData=1\nUserDataPath=" + Root("elsewhere") +
               "\nUserInstallID=" + GetCurrentUserSidString() + "\n[WEB]\nProgName=TestProg\n");
    // The manager has already settled its folders, so the rewritten Install.cfg counts only after
    // a reset. UserInstallID matches the current user here and UserDataPath is taken over; in the
    // next round the ID belongs to someone else and the path falls back to Documents, with _prog
    // as the folder because UserDataDir is no longer set.
    manager.Reset();
    EXPECT_EQ(manager.GetUserDataPath(), Root("elsewhere/"));
    InstallCfg("[install]\nUserShareConfigAndData=1\nUserDataPath=" + Root("elsewhere") +
               "\nUserInstallID=S-1-22-1-99999\n[WEB]\nProgName=TestProg\n");
    manager.Reset();
    EXPECT_EQ(manager.GetUserDataPath(), Root("home/Documents/_prog/"));
}

TEST_F(ConfigManagerTest, UserDirectoriesEntryOutsideTheUsersFoldersIsIgnored)
{
    InstallCfg("[install]\nUserShareConfigAndData=1\n[WEB]\nProgName=TestProg\n");
    std::string content = InstallContent("TestProg");
    fs::create_directories(Root("outside"));
    // Written before the manager exists, so the entry is there from its first read. The folder it
    // names is real, which leaves its location as the only ground for ignoring it.
    tev::test::WriteFileText(content + "tev4.ini",
                             "[UserDirectories]\n" + GetCurrentUserName() + "=" + Root("outside") + "\n");
    CConfigurationManager manager(m_program.c_str());
    EXPECT_EQ(manager.GetUserConfigPath(), Root("home/.config/ORVEX/TestProg/"));
}

// The user's own application-data and documents folders are roots for the
// user running the program only: another name's entry there is not counted.
TEST_F(ConfigManagerTest, OnlyTheCurrentUsersEntryMayLieInTheirOwnFolders)
{
    InstallCfg("[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n");
    std::string content = InstallContent("TestProg");
    const std::string mine = Root("home/.config/mine"), theirs = Root("home/Documents/theirs");
    fs::create_directories(mine);
    fs::create_directories(theirs);
    tev::test::WriteFileText(mine + "/a.txt", "abc");
    tev::test::WriteFileText(theirs + "/b.txt", "1234567");
    tev::test::WriteFileText(content + "tev4.ini", "[UserDirectories]\n" + GetCurrentUserName() + "=" + mine +
                                                       "\nno-such-user-of-tev4=" + theirs + "\n");
    CConfigurationManager manager(m_program.c_str());
    // Only the 3 bytes of a.txt count. If the other name's entry were accepted too, the 7 bytes of
    // b.txt would make it 10.
    EXPECT_EQ(manager.GetUserDirectoriesSize(), 3u);
}

// The ini files a reset lets go of are read again, with what changed on disk.
TEST_F(ConfigManagerTest, AResetReadsTheIniFilesAgain)
{
    CConfigurationManager manager(m_program.c_str());
    ASSERT_NE(manager.GetSharedIniFile(), nullptr);
    // This read brings the file into the cache without the key, so the default comes back. The
    // write that follows goes straight to disk, past the cached copy.
    EXPECT_EQ(manager.GetSharedIniFile()->GetCString("Test", "Key", "none", nullptr), "none");
    tev::test::WriteFileText(manager.GetSharedIniPath(), "[Test]\nKey=changed\n");
    manager.Reset();
    // The ini file is asked for again rather than kept from before the reset, because the reset
    // lets go of the old one and an earlier pointer must not be used any more.
    ASSERT_NE(manager.GetSharedIniFile(), nullptr);
    EXPECT_EQ(manager.GetSharedIniFile()->GetCString("Test", "Key", "none", nullptr), "changed");
}

// A path of two characters is a drive's root only when it names a drive.
TEST_F(ConfigManagerTest, OnlyADriveNameIsTakenForARoot)
{
    // The using-declarations make the base constructor and EnsureFolder available publicly, so the
    // test can call the folder check directly.
    struct Folders : CConfigurationManager {
        using CConfigurationManager::CConfigurationManager;
        using CConfigurationManager::EnsureFolder;
    } manager(m_program.c_str());
    // An existing /Q would make the next check meaningless. The name is as long as "C:" but has no
    // colon, so it has to be handled as an ordinary folder; "C:" passes as a root although no such
    // folder is created here.
    ASSERT_FALSE(fs::exists("/Q"));
    EXPECT_FALSE(manager.EnsureFolder("/Q", true, nullptr, true));
    EXPECT_TRUE(manager.EnsureFolder("C:", true, nullptr, true));
    EXPECT_TRUE(manager.EnsureFolder("/", true, nullptr, true));
}

TEST_F(ConfigManagerTest, ChangingTheProfileMode)
{
    InstallCfg("[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n");
    std::string content = InstallContent("TestProg");
    {
        CConfigurationManager manager(m_program.c_str());
        EXPECT_FALSE(manager.IsUserProfilesEnabled());
        // Asking for the mode already in force returns 0, a real switch 1. The switch is only
        // stored at this point and takes effect with the next Reset.
        EXPECT_EQ(manager.SetUserProfilesEnabled(false), 0);
        EXPECT_EQ(manager.SetUserProfilesEnabled(true), 1);
        // The folders stay those of the old mode until a reset.
        EXPECT_FALSE(manager.IsUserProfilesEnabled());
        // Reads the file itself, not the cached ini object, to show that the new setting has
        // reached the disk when the call returns.
        EXPECT_NE(tev::test::ReadFileText(content + "tev4.ini").find("UseUserProfiles=13"), std::string::npos)
            << tev::test::ReadFileText(content + "tev4.ini");
        manager.Reset();
        // The stored word is fixed now: Install.cfg no longer decides.
        EXPECT_TRUE(manager.IsUserProfilesEnabled());
        EXPECT_EQ(manager.GetUserConfigPath(), Root("home/.config/ORVEX/TestProg/"));
    }
}

TEST_F(ConfigManagerTest, RemovingUserDirectoriesOnlyBelowTheirRoots)
{
    InstallCfg("[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n");
    std::string content = InstallContent("TestProg");
    std::string legit = content + "UserData/alice";
    fs::create_directories(legit + "/sub");
    tev::test::WriteFileText(legit + "/sub/a.txt", "12345");
    std::string victim = Root("victim");
    fs::create_directories(victim);
    tev::test::WriteFileText(victim + "/keep.txt", "keep");
    std::string viaLink = content + "UserData/link";
    fs::create_directory_symlink(victim, viaLink);
    std::string below = content + "UserData/linkdir";
    fs::create_directories(below);
    fs::create_directory_symlink(victim, below + "/inner");
    // Four entries: a real folder below UserData, a folder outside, a link below UserData that
    // leads outside, and a path that starts below UserData but climbs out with "..". Only the
    // first may be counted or deleted.
    tev::test::WriteFileText(content + "tev4.ini", "[UserDirectories]\nalice=" + legit + "\nmallory=" + victim +
                                                       "\nlinked=" + viaLink + "\nupwards=" + content +
                                                       "UserData/../../../../victim\n");
    CConfigurationManager manager(m_program.c_str());
    // These are the 5 bytes of alice's a.txt. If the direct entry or the link reached keep.txt,
    // its 4 bytes would be added and the sum would be at least 9.
    EXPECT_EQ(manager.GetUserDirectoriesSize(), 5u);

    // Without the delete flag: every entry emptied, nothing deleted.
    {
        EXPECT_TRUE(manager.RemoveUserDirectories(false));
        CZQIniFile* shared = manager.GetSharedIniFile();
        EXPECT_EQ(shared->GetCString("UserDirectories", "alice", "x", nullptr), "");
        EXPECT_TRUE(fs::exists(legit));
        // The call above emptied the entries, so they are written back for the round that deletes.
        // The new entry "inner" is a link one level down, inside a real folder below UserData.
        shared->WriteString("UserDirectories", "alice", legit.c_str(), nullptr);
        shared->WriteString("UserDirectories", "mallory", victim.c_str(), nullptr);
        shared->WriteString("UserDirectories", "linked", viaLink.c_str(), nullptr);
        shared->WriteString("UserDirectories", "inner", (below + "/inner").c_str(), nullptr);
    }
    // False reports that not every entry could be removed, but the refused ones do not stop the
    // rest: alice's folder is gone and her entry emptied, while mallory's entry keeps its value.
    EXPECT_FALSE(manager.RemoveUserDirectories(true));
    EXPECT_FALSE(fs::exists(legit));
    EXPECT_TRUE(fs::exists(victim + "/keep.txt"));
    // is_symlink looks at the link itself, not at its target, so these two checks show that the
    // refused links were left in place.
    EXPECT_TRUE(fs::is_symlink(viaLink));
    EXPECT_TRUE(fs::is_symlink(below + "/inner"));
    CZQIniFile* shared = manager.GetSharedIniFile();
    EXPECT_EQ(shared->GetCString("UserDirectories", "alice", "x", nullptr), "");
    EXPECT_EQ(shared->GetCString("UserDirectories", "mallory", "x", nullptr), victim);

    // A tree with a link inside is deleted without following the link.
    std::string tree = content + "UserData/bob";
    fs::create_directories(tree);
    fs::create_directory_symlink(victim, tree + "/escape");
    // The link is removed as an entry of the tree, otherwise the folder could not be deleted; what
    // it points to stays.
    EXPECT_TRUE(DeleteFolderTree(tree.c_str()));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(fs::exists(victim + "/keep.txt"));
}

TEST_F(ConfigManagerTest, PendingProfileCopy)
{
    InstallCfg("[install]\nUserShareConfigAndData=1\n[WEB]\nProgName=TestProg\n");
    InstallContent("TestProg");
    // Spelled out by hand because no manager exists yet to ask: the copy request must be in the
    // user's ini before the first manager starts.
    std::string userConfig = Root("home/.config/ORVEX/TestProg/");
    fs::create_directories(userConfig);
    std::string source = Root("home/.config/ORVEX/Old");
    fs::create_directories(source + "/EPG");
    tev::test::WriteFileText(source + "/EPG/guide.dat", "guide");
    std::string victim = Root("victim");
    fs::create_directories(victim);
    fs::create_directory_symlink(victim, source + "/escape");
    std::string target = Root("home/.config/ORVEX/New");
    fs::create_directories(target); // empty: removed before the copy

    tev::test::WriteFileText(userConfig + "tev4.ini",
                             "[UserProfiles]\nCopyProfilesSrc=" + source + "\nCopyProfilesDst=" + target + "\n");
    {
        CConfigurationManager manager(m_program.c_str());
        // Called for its effect, the result is not needed: the pending copy has been carried out
        // when it returns. Both keys are emptied afterwards, so a later start does not copy again.
        manager.GetSharedConfigPath();
        EXPECT_EQ(tev::test::ReadFileText(target + "/EPG/guide.dat"), "guide");
        EXPECT_FALSE(fs::exists(target + "/escape")); // links are not copied
        CZQIniFile* user = manager.GetUserIniFile();
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->GetCString("UserProfiles", "CopyProfilesSrc", "x", nullptr), "");
        EXPECT_EQ(user->GetCString("UserProfiles", "CopyProfilesDst", "x", nullptr), "");
    }
    // The cache outlives the manager, so it is restarted to make the next manager read the ini
    // written by hand below. The inner block ends the old manager first, as it must not hold on to
    // ini files of a cache that has been shut down.
    ShutdownIniFileCache();
    InitIniFileCache();

    // A target outside the user's folders is refused.
    std::string outside = Root("outside");
    fs::create_directories(outside);
    tev::test::WriteFileText(userConfig + "tev4.ini",
                             "[UserProfiles]\nCopyProfilesSrc=" + source + "\nCopyProfilesDst=" + outside + "\n");
    {
        CConfigurationManager manager(m_program.c_str());
        manager.GetSharedConfigPath();
        EXPECT_TRUE(fs::is_empty(outside));
    }
    ShutdownIniFileCache();
    InitIniFileCache();

    // Only the source set: no copy, the keys stay.
    tev::test::WriteFileText(userConfig + "tev4.ini", "[UserProfiles]\nCopyProfilesSrc=" + source + "\n");
    {
        CConfigurationManager manager(m_program.c_str());
        manager.GetSharedConfigPath();
        CZQIniFile* user = manager.GetUserIniFile();
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->GetCString("UserProfiles", "CopyProfilesSrc", "", nullptr), source);
    }
}

TEST_F(ConfigManagerTest, LogonAccountsAreCounted)
{
    CConfigurationManager manager(m_program.c_str());
    // The number depends on the accounts of the machine running the test, so only its lower bound
    // and its agreement with IsMultiUserSystem can be checked.
    int count = manager.CountLogonUsers();
    EXPECT_GE(count, 0);
    // Bit 2 follows the count; without two visible accounts it stays clear.
    EXPECT_EQ(manager.IsMultiUserSystem(), count >= 2);
}

TEST(ConfigManagerFactory, OneFallbackManagerEvenWhenThreadsRace)
{
    // Without a factory GetConfigurationManager supplies a fallback of its own, which is what the
    // threads compete for.
    SetConfigManFactory(nullptr);
    // The vector has its full size before a thread starts and each thread writes only its own
    // slot, so the results need no lock; they are read after all threads have been joined.
    std::vector<CConfigurationManager*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = GetConfigurationManager(); });
    for (auto& t : threads)
        t.join();
    ASSERT_NE(seen[0], nullptr);
    for (CConfigurationManager* m : seen)
        EXPECT_EQ(m, seen[0]);

    struct Factory : CConfigManFactory {
        CConfigurationManager* manager = nullptr;
        CConfigurationManager* GetConfigurationManager() override { return manager; }
    } factory;
    // Only the address of this manager is compared, so its path need not exist.
    CConfigurationManager own("/nonexistent/tev4/prog/tev4");
    factory.manager = &own;
    SetConfigManFactory(&factory);
    EXPECT_EQ(GetConfigurationManager(), &own);
    // The factory is taken out before it and the manager go out of scope, as the registered
    // pointer would dangle otherwise. The next check shows that the earlier fallback is reused,
    // not built again.
    SetConfigManFactory(nullptr);
    EXPECT_EQ(GetConfigurationManager(), seen[0]);
}

} // namespace
