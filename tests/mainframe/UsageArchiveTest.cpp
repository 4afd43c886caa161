// crm.dat made by python's zipfile with entries that try to leave the
// configuration folder.
#include "mainframe/UsageArchive.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Unpacks an archive that mixes plain names with names leading elsewhere, and checks which files
// arrive and that a missing archive gives false.
TEST(UsageArchive, OnlyPlainNamesAreUnpackedIntoTheFolder)
{
    tev::test::TempDir dir;
    // Two levels deep, so that '../x' and '../../y' would land inside the temporary folder, at
    // config/x and y, where the checks below look.
    const fs::path config = dir.Path() / "config" / "user";
    fs::create_directories(config);
    const fs::path archive = config / "crm.dat";
    const auto made = tev::test::RunCommand(
        {"python3", "-c",
         "import sys, zipfile\n"
         "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
         "    for name in ['crm.ini', '../x', '../../y', 'sub/z', '/abs', 'counts.dat']:\n"
         "        z.writestr(name, 'data of ' + name)\n",
         archive.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // Skipped entries do not make the call fail.
    EXPECT_TRUE(UnpackUsageArchive(archive.string(), config.string()));
    EXPECT_TRUE(fs::exists(config / "crm.ini"));
    EXPECT_TRUE(fs::exists(config / "counts.dat"));
    EXPECT_FALSE(fs::exists(dir.Path() / "config" / "x"));
    EXPECT_FALSE(fs::exists(dir.Path() / "y"));
    EXPECT_FALSE(fs::exists(config / "sub"));
    EXPECT_FALSE(fs::exists("/abs"));
    EXPECT_FALSE(UnpackUsageArchive((config / "missing.dat").string(), config.string()));
}

} // namespace
