/*
 * Checks how identifiers and access lists are built and how they become Unix file modes. A CSID is
 * made from a small type number, a CSecurityAttributes collects entries for such identifiers, and
 * the finished list goes to CreateDirectoryWithSecurity or ApplyToNamedObject, after which ModeOf
 * reads the mode back. The shared access group is process-wide state that adds group write to full
 * shared access, so the two tests of shared modes set or clear it first. The last test checks
 * group membership and starts its own program again as another user.
 */
#include "core/Security.h"

#include "FileMode.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(Security, WellKnownIdentifiers)
{
    struct Case {
        int type;
        const char* sid;
        TRUSTEE_TYPE trustee;
    } cases[] = {{0, "S-1-1-0", TRUSTEE_IS_WELL_KNOWN_GROUP},
                 {1, "S-1-2-0", TRUSTEE_IS_WELL_KNOWN_GROUP},
                 {2, "S-1-3-0", TRUSTEE_IS_WELL_KNOWN_GROUP},
                 {3, "S-1-5-32-544", TRUSTEE_IS_GROUP},
                 {4, "S-1-5-18", TRUSTEE_IS_WELL_KNOWN_GROUP}};
    for (const Case& c : cases) {
        CSID sid(c.type);
        ASSERT_FALSE(sid.IsEmpty());
        EXPECT_STREQ(sid.GetSid(), c.sid);
        EXPECT_EQ(sid.GetTrusteeType(), c.trustee);
    }
    // Type 5 lies just past the table: the object is empty, with a null string and an invalid
    // trustee type.
    CSID none(5);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetSid(), nullptr);
    EXPECT_EQ(none.GetTrusteeType(), TRUSTEE_IS_INVALID);
    CSID reused(0);
    // A failed Create also drops the identifier held before: type 0 was filled, and after the
    // refused 9 the object is empty.
    EXPECT_FALSE(reused.Create(9));
    EXPECT_TRUE(reused.IsEmpty());
}

TEST(Security, AccessListMerging)
{
    CSecurityAttributes empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetSecurityAttributes(), nullptr);
    // Type 5 gives no identifier, so no entry is added and the object still has no attributes to
    // hand out.
    EXPECT_FALSE(empty.AddAccess(5, GENERIC_ALL, SET_ACCESS, 3));
    EXPECT_TRUE(empty.IsEmpty());

    CSecurityAttributes shared(1, GENERIC_ALL, SET_ACCESS, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    auto* sa = shared.GetSecurityAttributes();
    ASSERT_NE(sa, nullptr);
    EXPECT_EQ(sa->nLength, sizeof(SECURITY_ATTRIBUTES));
    EXPECT_EQ(sa->bInheritHandle, FALSE);
    ASSERT_NE(sa->lpSecurityDescriptor, nullptr);

    // SET_ACCESS twice for one identifier: one entry with the second rights.
    ASSERT_TRUE(shared.AddAccess(1, GENERIC_READ, SET_ACCESS, 3));
    // The size is asserted first because indexing dacl[0] of an empty list would be undefined.
    ASSERT_EQ(shared.GetDescriptor()->dacl.size(), 1u);
    EXPECT_EQ(shared.GetDescriptor()->dacl[0].rights, GENERIC_READ);

    // GRANT_ACCESS merges rights; DENY comes first; REVOKE removes.
    ASSERT_TRUE(shared.AddAccess(1, GENERIC_WRITE, GRANT_ACCESS, 3));
    ASSERT_EQ(shared.GetDescriptor()->dacl.size(), 1u);
    EXPECT_EQ(shared.GetDescriptor()->dacl[0].rights, GENERIC_READ | GENERIC_WRITE);
    // This entry is added last but must stand first in the list.
    ASSERT_TRUE(shared.AddAccess(0, FILE_WRITE_DATA, DENY_ACCESS, 0));
    EXPECT_EQ(shared.GetDescriptor()->dacl.front().mode, DENY_ACCESS);
    DWORD rights = 0;
    // The deny entry belongs to type 0, and the result for type 1 is still the two generic rights.
    EXPECT_EQ(shared.GetEffectiveRights(CSID(1), &rights), 0u);
    EXPECT_EQ(rights, GENERIC_READ | GENERIC_WRITE);
    // An empty identifier is answered with 6, where a successful query returns 0.
    EXPECT_EQ(shared.GetEffectiveRights(CSID(5), &rights), 6u);
    // Two entries, the denial for type 0 and the grant for type 1, become one.
    ASSERT_TRUE(shared.AddAccess(1, 0, REVOKE_ACCESS, 0));
    EXPECT_EQ(shared.GetDescriptor()->dacl.size(), 1u);
}

// Shared access (local users or everyone, full access) never makes a
// folder or file world-writable: 0755 and 0644, whatever the umask.
TEST(Security, SharedAccessIsNeverWorldWritable)
{
    tev::test::TempDir dir;
    // A group left set would turn the folder's expected 0755 into 02775.
    SetSharedAccessGroup(nullptr);
    // With no mask, the modes come from the code under test. Under a mask of 022 even a request
    // for 0777 would end as 0755 and hide an error.
    mode_t oldMask = umask(0);
    for (int type : {SID_EVERYONE, SID_LOCAL}) {
        CSecurityAttributes shared(type, GENERIC_ALL, SET_ACCESS, 3);
        std::string folder = dir / ("shared" + std::to_string(type));
        ASSERT_TRUE(CreateDirectoryWithSecurity(folder.c_str(), shared.GetSecurityAttributes()));
        EXPECT_EQ(ModeOf(folder), 0755u);
        std::string file = folder + "/file.ini";
        tev::test::WriteFileText(file, "x");
        // Starting from 0666 makes the call remove write bits: 0666 must become 0644.
        chmod(file.c_str(), 0666);
        ASSERT_TRUE(shared.ApplyToNamedObject(file.c_str(), SE_FILE_OBJECT));
        EXPECT_EQ(ModeOf(file), 0644u);
    }
    umask(oldMask);

    // A symbolic link is not followed.
    std::string target = dir / "target";
    tev::test::WriteFileText(target, "x");
    // Mode 0600 differs from the 0644 that shared access gives a file, so a followed link would
    // show in the target.
    chmod(target.c_str(), 0600);
    std::string link = dir / "link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    CSecurityAttributes shared(0, GENERIC_ALL, SET_ACCESS, 3);
    EXPECT_FALSE(shared.ApplyToNamedObject(link.c_str(), SE_FILE_OBJECT));
    EXPECT_EQ(ModeOf(target), 0600u);
}

TEST(Security, SharedGroupGetsWriteAccess)
{
    tev::test::TempDir dir;
    // A process without privileges can give its files only to groups it belongs to, so its own
    // effective group is used.
    group* gr = getgrgid(getegid());
    ASSERT_NE(gr, nullptr);
    // The name is copied because a later group lookup may overwrite the storage behind gr.
    std::string name = gr->gr_name;
    SetSharedAccessGroup(name.c_str());
    EXPECT_EQ(GetSharedAccessGroup(), name);
    CSecurityAttributes shared(1, GENERIC_ALL, SET_ACCESS, 3);
    std::string folder = dir / "shared";
    ASSERT_TRUE(CreateDirectoryWithSecurity(folder.c_str(), shared.GetSecurityAttributes()));
    // This is 0775 plus the set-group-ID bit, which on Linux makes new entries in the folder
    // inherit its group.
    EXPECT_EQ(ModeOf(folder), mode_t(02775));
    std::string file = folder + "/f";
    tev::test::WriteFileText(file, "x");
    ASSERT_TRUE(shared.ApplyToNamedObject(file.c_str(), SE_FILE_OBJECT));
    EXPECT_EQ(ModeOf(file), 0664u);
    // Read-only shared access gives no group write.
    CSecurityAttributes readOnly(0, GENERIC_READ, SET_ACCESS, 3);
    // The file is at 0664 from the step before, so the call must take group write away again.
    ASSERT_TRUE(readOnly.ApplyToNamedObject(file.c_str(), SE_FILE_OBJECT));
    EXPECT_EQ(ModeOf(file), 0644u);
    // An unknown name clears the setting instead of keeping the earlier group.
    SetSharedAccessGroup("no-such-group-tev4");
    EXPECT_EQ(GetSharedAccessGroup(), "");
}

TEST(Security, NamedObjectListFromModeBits)
{
    tev::test::TempDir dir;
    std::string file = dir / "f";
    tev::test::WriteFileText(file, "x");
    chmod(file.c_str(), 0640);
    CSecurityAttributes read(file.c_str(), SE_FILE_OBJECT);
    ASSERT_FALSE(read.IsEmpty());
    ASSERT_EQ(read.GetDescriptor()->dacl.size(), 2u); // owner and group, nothing for everyone
    // The start value 1 shows that the query writes the zero: having no rights is a successful
    // answer, not an error.
    DWORD rights = 1;
    EXPECT_EQ(read.GetEffectiveRights(CSID(SID_EVERYONE), &rights), 0u);
    EXPECT_EQ(rights, 0u);
    CSecurityAttributes missing((dir / "missing").c_str(), SE_FILE_OBJECT);
    EXPECT_TRUE(missing.IsEmpty());
    CSecurityAttributes key("Software\\Tev4", SE_REGISTRY_KEY);
    EXPECT_TRUE(key.IsEmpty());
}

TEST(Security, AdministratorTest)
{
    EXPECT_TRUE(IsUserInBuiltinGroup(DOMAIN_ALIAS_RID_USERS));
    EXPECT_FALSE(IsUserInBuiltinGroup(DOMAIN_ALIAS_RID_GUESTS));
    EXPECT_FALSE(IsUserInBuiltinGroup(12345));
    // The variable marks the second process, which must return here or it would start a further
    // copy of itself.
    if (getenv("TEV4_TEST_EXPECT_NO_ADMIN")) {
        // Started again below as an unprivileged user outside sudo/wheel/admin.
        EXPECT_FALSE(IsUserInBuiltinGroup(DOMAIN_ALIAS_RID_ADMINS));
        return;
    }
    // Changing to another user needs root, so the remaining checks are left out for other users.
    if (geteuid() != 0)
        return;
    EXPECT_TRUE(IsUserInBuiltinGroup(DOMAIN_ALIAS_RID_ADMINS));
    char exe[4096] = {};
    // readlink adds no terminator. The zeroed buffer and the byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    setenv("TEV4_TEST_EXPECT_NO_ADMIN", "1", 1);
    // Clearing the supplementary groups matters: the child would otherwise keep those of root and
    // could still count as an administrator.
    auto r = tev::test::RunCommand({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", exe,
                                    "--gtest_filter=Security.AdministratorTest"});
    unsetenv("TEV4_TEST_EXPECT_NO_ADMIN");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // A filter that matches nothing also exits with 0, so the output must show that one test ran.
    EXPECT_NE(r.output.find("[  PASSED  ] 1 test"), std::string::npos) << r.output;
    EXPECT_EQ(GetCurrentUserSidString(), "S-1-22-1-" + std::to_string(getuid()));
    EXPECT_FALSE(GetCurrentUserName().empty());
}
