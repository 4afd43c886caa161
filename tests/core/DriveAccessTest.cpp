/*
 * Runs the drive access steps against a fake device tree in a temporary directory, then tests the
 * access list code on descriptors built in memory. The first test points the device roots at the
 * fake tree, grants access with and without a log, and compares the log text with the expected
 * protocol. The others feed null, filled, malformed and mixed access lists to the merge and dump
 * functions. The device roots and the log path outlive a single call, so the tests set them first
 * and put them back to null when done.
 */
#include "core/DriveAccess.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Moves on by one character after each hit, so overlapping matches count too: "aa" occurs twice in
// "aaa". The exact counts below therefore rely on search texts that cannot overlap themselves.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++n;
    return n;
}

} // namespace

// Two drives in a fake device tree: one whose node exists, one without.
TEST(DriveAccess, ProtocolOfAllSteps)
{
    tev::test::TempDir dir;
    fs::create_directories(dir.Path() / "sys/sr0/device");
    fs::create_directories(dir.Path() / "sys/sr1/device");
    // A block device that is not an sr drive; the enumeration must skip it, which is why two
    // drives are expected and not three.
    fs::create_directories(dir.Path() / "sys/vda");
    fs::create_directories(dir.Path() / "dev");
    tev::test::WriteFileText(dir / "sys/sr0/device/vendor", "HL-DT-ST\n");
    // The blank and the newline after the model must vanish from the friendly name, which joins
    // vendor and model with a single blank.
    tev::test::WriteFileText(dir / "sys/sr0/device/model", "DVDRAM GH24NSD1 \n");
    std::string node = dir / "dev/sr0";
    tev::test::WriteFileText(node, "");
    // Sets the mode explicitly because the one given at creation depends on the umask; the end of
    // the test compares against exactly 0660.
    chmod(node.c_str(), 0660);
    SetOpticalDeviceRoots((dir / "sys").c_str(), (dir / "dev").c_str());

    auto drives = EnumerateOpticalDrives();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].friendlyName, "HL-DT-ST DVDRAM GH24NSD1");

    // Without a log nothing is written, and the steps still run.
    GrantDriveAccess(nullptr);
    std::string log = dir / "drives.log";
    GrantDriveAccess(log.c_str());
    // Detaches the log before it is read back, so the text holds just the one logged run.
    SetDriveAccessLog(nullptr);
    std::string text = tev::test::ReadFileText(log);

    std::istringstream lines(text);
    std::string line;
    // Each line needs some prefix, a dot, three digits, a colon and three blanks. An empty line
    // fails, and so does one ending in a carriage return, since the dot does not match that
    // character.
    std::regex stamp(R"(^.+\.\d{3}:   .*$)");
    while (std::getline(lines, line))
        EXPECT_TRUE(std::regex_match(line, stamp)) << line;
    // Checks only that each marker occurs somewhere; the order of the sections is not tested.
    for (const char* marker :
         {"---------- begin GrantRunTimeAccessToDrives() -------------",
          "----------- end GrantRunTimeAccessToDrives() --------------",
          "----------- begin GrantDriveRegistryAccess() --------------",
          "---------- end GrantDriveRegistryAccess() -------------",
          "--------------- begin GrantClassAccess() ------------------", "----- INTERFACE 1 -----",
          "----- INTERFACE 2 -----", "----- DEVICE 1 -----", "----- HL-DT-ST DVDRAM GH24NSD1 -----",
          "!!! Cannot open drive with WRITE_DAC access !!!", "no security assigned to class"})
        EXPECT_NE(text.find(marker), std::string::npos) << marker;
    EXPECT_NE(text.find("------> device: " + node), std::string::npos);
    EXPECT_NE(text.find("\tGRANTED FOR:\tEveryone on  (WellKnownGroup)"), std::string::npos);
    EXPECT_NE(text.find("\t\t--> equals FILE_GENERIC_READ"), std::string::npos);
    EXPECT_NE(text.find("\tWRITE_DAC ACCESS"), std::string::npos);
    EXPECT_EQ(Count(text, "DUMP CHANGED DACL"), 3); // run-time, device and class steps
    // The device node itself is left to the system.
    struct stat st {};
    ASSERT_EQ(stat(node.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permission bits to compare.
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    SetOpticalDeviceRoots(nullptr, nullptr);
}

TEST(DriveAccess, EntryMerging)
{
    // A null list becomes a list of the one granted entry.
    SecurityDescriptor nullList;
    // Present but null is the Windows form for unrestricted access, which differs from an absent
    // list and from an empty one.
    nullList.daclPresent = true;
    nullList.daclNull = true;
    std::vector<BYTE> buffer = SerializeSecurityDescriptor(nullList);
    // The descriptor is rewritten in place, so the buffer needs spare room for the entry that is
    // added.
    buffer.resize(buffer.size() + 4096);
    ASSERT_TRUE(SecAddAccessToSD(buffer.data(), DWORD(buffer.size())));
    SecurityDescriptor result;
    ASSERT_TRUE(ParseSecurityDescriptor(buffer.data(), DWORD(buffer.size()), result));
    ASSERT_EQ(result.dacl.size(), 1u);
    EXPECT_EQ(result.dacl[0].sid, "S-1-1-0");
    EXPECT_EQ(result.dacl[0].rights, DRIVE_ACCESS_RIGHTS);
    EXPECT_FALSE(result.daclNull);

    // An existing entry for everyone gets the union of the rights.
    SecurityDescriptor existing;
    existing.daclPresent = true;
    // Both rights must survive the merge next to DRIVE_ACCESS_RIGHTS. The second entry belongs to
    // another SID and must keep its own rights, with no third entry appearing.
    existing.dacl.push_back(
        {"S-1-1-0", TRUSTEE_IS_WELL_KNOWN_GROUP, FILE_DELETE_CHILD | WRITE_OWNER, GRANT_ACCESS, NO_INHERITANCE});
    existing.dacl.push_back({"S-1-22-1-0", TRUSTEE_IS_USER, FILE_ALL_ACCESS, GRANT_ACCESS, NO_INHERITANCE});
    AddDriveAccessEntry(existing);
    ASSERT_EQ(existing.dacl.size(), 2u);
    EXPECT_EQ(existing.dacl[0].rights, DRIVE_ACCESS_RIGHTS | FILE_DELETE_CHILD | WRITE_OWNER);
    EXPECT_EQ(existing.dacl[1].rights, FILE_ALL_ACCESS);

    // The result must fit the caller's buffer.
    std::vector<BYTE> tight = SerializeSecurityDescriptor(nullList);
    EXPECT_FALSE(SecAddAccessToSD(tight.data(), DWORD(tight.size())));
    BYTE garbage[16] = {1, 2, 3};
    EXPECT_FALSE(SecAddAccessToSD(garbage, sizeof garbage));
}

// The list before a change in its three forms, and the kind line of every
// entry type the dump lists (others are left out).
TEST(DriveAccess, PreviousListsAndEntryKinds)
{
    tev::test::TempDir dir;
    const std::string log = dir / "access.log";
    SetDriveAccessLog(log.c_str());
    SecurityDescriptor none;
    DumpPreviousAccessList(none);
    SecurityDescriptor everything;
    everything.daclPresent = everything.daclNull = true;
    DumpPreviousAccessList(everything);
    SecurityDescriptor listed;
    listed.daclPresent = true;
    // The revoke entry comes last, so leaving it out shows as a missing "ENTRY 5:", while the
    // entry total still reports all five. Both audit modes share one kind line, hence the count of
    // two for it.
    for (ACCESS_MODE mode : {GRANT_ACCESS, DENY_ACCESS, SET_AUDIT_SUCCESS, SET_AUDIT_FAILURE, REVOKE_ACCESS})
        listed.dacl.push_back({"S-1-1-0", TRUSTEE_IS_WELL_KNOWN_GROUP, GENERIC_READ, mode, NO_INHERITANCE});
    DumpPreviousAccessList(listed);
    SetDriveAccessLog(nullptr);

    const std::string text = tev::test::ReadFileText(log);
    EXPECT_EQ(Count(text, "... no ACL present"), 1);
    EXPECT_EQ(Count(text, "... all access grant through NULL DACL"), 1);
    // The absent and the null list get a one-line note instead of this heading, so only the third
    // call writes it.
    EXPECT_EQ(Count(text, "DUMP PREVIOUS DACL"), 1);
    EXPECT_EQ(Count(text, "RIGHTS ALLOWED FOR"), 1);
    EXPECT_EQ(Count(text, "RIGHTS DENIED FOR"), 1);
    EXPECT_EQ(Count(text, "SYSTEM AUDIT FOR"), 2);
    EXPECT_EQ(Count(text, "ENTRY "), 4) << "the revoke entry is not listed";
    EXPECT_EQ(Count(text, "ENTRY 5:"), 0);
    EXPECT_EQ(Count(text, "num entries:\t\t5"), 1);
}
