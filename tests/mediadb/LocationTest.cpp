/*
 * Checks how CDBAccessMap finds or makes the folder of the database. CheckDirectory creates a path
 * level by level and answers with a result code. VerifyDBFolder settles the location, records it
 * in the configuration and leaves it for DatabaseFile to report. Drive roots and configuration
 * values are shared state, so the tests that change them put them back at the end.
 */
#include "AsNobody.h"
#include "TestSupport.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBConfig.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "platform/mmio/FileSystem.h"
#include "platform/shell/Shell.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

using tev::test::RunAsNobody;
using tev::test::TempDir;
using zqdba::CDBAccessMap;

TEST(MediaDbLocation, RootsAreNeverMadeAndFoldersAreMadeParentFirst)
{
    TempDir folder;
    // Both letters lead to the same folder, so only the drive type can make their results differ.
    SetDriveRoot('T', folder.Path().c_str(), DRIVE_FIXED);
    SetDriveRoot('R', folder.Path().c_str(), DRIVE_REMOVABLE);
    struct Case {
        std::string path;
        int32_t result;
    };
    // The order matters: "a/b/c/" creates "a/b", which the path with trailing blanks then finds in
    // place. Q has no root set here and is refused like the removable R.
    for (const Case& c : {Case{"/", 0}, Case{"T:", 0}, Case{"T:\\", 0}, Case{"R:", zqdba::kResultFailed},
                          Case{"Q:", zqdba::kResultFailed}, Case{folder / "a/b/c/", 0}, Case{folder / "a/b  ", 0},
                          Case{folder / "d/e///", 0}})
        EXPECT_EQ(CDBAccessMap::CheckDirectory(c.path), c.result) << c.path;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b/c"));
    // Trailing blanks are cut off before anything is made, so no second folder appears beside
    // "a/b".
    EXPECT_FALSE(std::filesystem::exists(folder / "a/b  "));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "d/e"));
    // A file in the way cannot become a folder.
    tev::test::WriteFileText(folder / "file", "x");
    EXPECT_EQ(CDBAccessMap::CheckDirectory(folder / "file/sub"), zqdba::kResultFailed);
    SetDriveRoot('T', nullptr);
    SetDriveRoot('R', nullptr);
}

TEST(MediaDbLocation, AFolderTheUserMayNotMakeIsRefusedAsAccessDenied)
{
    TempDir folder;
    std::filesystem::create_directories(folder / "closed");
    // Lets the other user pass through to "closed", so that the refusal comes from there and not
    // from the folder above.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    // Readable and searchable but not writable, so making a subfolder fails for lack of rights.
    ASSERT_EQ(chmod((folder / "closed").c_str(), 0555), 0);
    const std::string wanted = folder / "closed/db/";
    // Turned into 0 for the expected refusal and 1 for anything else, the value that RunAsNobody
    // hands back.
    const auto denied = [&] { return CDBAccessMap::CheckDirectory(wanted) == zqdba::kResultAccessDenied ? 0 : 1; };
    EXPECT_EQ(RunAsNobody(denied), 0);
    // Also when the trace line of the failure cannot be written: a failed
    // write changes errno, which must have been read before.
    std::unique_ptr<tev::test::FileSizeLimit> full;
    EXPECT_EQ(RunAsNobody(denied,
                          [&] {
                              zqdba::OpenDBTrace(2, (folder / "trace.log").c_str(), true);
                              // The trace is opened first, then no file may grow any more. The
                              // limit is held outside this function so that it still applies when
                              // the check runs.
                              full = std::make_unique<tev::test::FileSizeLimit>(0);
                          }),
              0);
    EXPECT_FALSE(std::filesystem::exists(wanted));
}

// A location that vanished is made anew under the application data and
// recorded; a user of his own gets a folder beside the common one, which is
// settled as well.
TEST(MediaDbLocation, AVanishedLocationIsMadeAnewAndAUserOfHisOwnGetsAFolderBesideTheCommonOne)
{
    namespace fs = std::filesystem;
    // Kept to be restored at the end. An empty text is taken as no value, which is then deleted
    // instead of being written back empty.
    const std::string saved = zqdba::ReadConfigString("DBLocation");
    auto setText = [](const char* name, const std::string& value, HKEY root) {
        return zqdba::RegSetValueDB(name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1), root);
    };
    auto shellFolder = [](int kind) {
        char folder[MAX_PATH] = {};
        SHGetFolderPath(nullptr, kind | CSIDL_FLAG_CREATE, nullptr, 0, folder);
        return fs::path(folder);
    };
    // Removes doubled slashes and dots, so that spelling does not decide the comparison.
    auto normal = [](const fs::path& path) { return path.lexically_normal().string(); };
    TempDir gone;
    // Named but not created, which makes it a location that has vanished.
    const std::string vanished = gone / "vanished/";
    const fs::path common = shellFolder(CSIDL_COMMON_APPDATA) / "ORVEX/Common/Database/";
    ASSERT_EQ(setText("DBLocation", vanished, HKEY_LOCAL_MACHINE), 0);
    {
        CDBAccessMap map;
        map.VerifyDBFolder();
        EXPECT_EQ(normal(map.DatabaseFile()), normal(common / "orvex.fdb"));
        EXPECT_EQ(normal(zqdba::ReadConfigString("DBLocation")), normal(common));
        EXPECT_FALSE(fs::exists(vanished));
    }
    const uint32_t one = 1;
    ASSERT_EQ(zqdba::RegSetValueDB("UserDependantDB", REG_DWORD, &one, sizeof one, HKEY_CURRENT_USER), 0);
    // Set again because the first pass has replaced it with the common folder.
    ASSERT_EQ(setText("DBLocation", vanished, HKEY_LOCAL_MACHINE), 0);
    {
        CDBAccessMap map;
        map.VerifyDBFolder();
        // The empty last part adds a closing slash, as the common path above has one.
        const fs::path own = shellFolder(CSIDL_APPDATA) / ("ORVEX/Common/Database." + zqdba::CurrentUserName()) / "";
        EXPECT_EQ(normal(map.DatabaseFile()), normal(own / "orvex.fdb"));
        EXPECT_EQ(normal(zqdba::ReadConfigString("DBLocation", HKEY_CURRENT_USER)), normal(own));
        // The same call has to settle the common location too, although this user's database lies
        // elsewhere.
        EXPECT_EQ(normal(zqdba::ReadConfigString("DBLocation")), normal(common));
        EXPECT_TRUE(fs::is_directory(own));
    }
    zqdba::RegDeleteValueDB("UserDependantDB", HKEY_CURRENT_USER);
    zqdba::RegDeleteValueDB("DBLocation", HKEY_CURRENT_USER);
    if (saved.empty())
        zqdba::RegDeleteValueDB("DBLocation", HKEY_LOCAL_MACHINE);
    else
        setText("DBLocation", saved, HKEY_LOCAL_MACHINE);
}

} // namespace
