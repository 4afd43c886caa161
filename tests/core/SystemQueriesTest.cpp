/*
 * Checks the queries about the system and the program: the Windows version reported, the program's
 * version block, restart registration, registry reads, the program tied to a file type, and the
 * locks. The version tests read a stored record that can be replaced, so a test that removes it
 * must put it back. Registry tests first move the user folders into a temporary directory and then
 * fill the values through SetString and SetDword. The lock test uses a second thread to see
 * whether a section is held.
 */
#include "core/ProgramVersion.h"
#include "core/SectionScope.h"
#include "core/SystemQueries.h"
#include "core/WindowsVersion.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using tev::test::TempDir;

// Creates the key when it is missing and stores the text with its terminator. A failed ASSERT
// leaves only this helper, not the calling test, which then goes on and fails at its own checks.
void SetString(HKEY root, const char* subKey, const char* name, const std::string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Numeric counterpart of SetString: it stores the four bytes of the value as REG_DWORD.
void SetDword(HKEY root, const char* subKey, const char* name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(SystemQueries, ReportsWindowsSevenServicePackOne)
{
    EXPECT_TRUE(IsWindowsVista());
    // The 77s prove that both outputs are written with 0 and not merely left alone.
    WORD zero = 77;
    DWORD productType = 77;
    EXPECT_TRUE(IsWindowsVista(&zero, &productType));
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(productType, 0u);
    EXPECT_TRUE(IsWindowsNT());
    EXPECT_TRUE(IsWindows2000OrLater());
    WORD sp = 99;
    // The reported system is 6.1, so the XP test fails and must not touch the output.
    EXPECT_FALSE(IsWindowsXPServicePack(&sp));
    EXPECT_EQ(sp, 99); // untouched when the test fails
    EXPECT_FALSE(IsWindowsXPNoServicePack());
    EXPECT_FALSE(IsWindows2000());
    EXPECT_FALSE(IsWindowsNT4());
    EXPECT_FALSE(IsWindowsNT351());
    EXPECT_FALSE(IsWindowsMe());
    EXPECT_FALSE(IsWindows98SE());
    EXPECT_FALSE(IsWindows98());
    EXPECT_FALSE(IsWindows95());
    EXPECT_FALSE(IsWow64());
    EXPECT_FALSE(IsDesktopCompositionEnabled());
    EXPECT_FALSE(IsAppInForeground());

    OSVERSIONINFOEXA ex{};
    // The size field tells GetVersionEx which structure it was given, so it is set before the
    // call. The cast works because the longer structure starts with the fields of the shorter one.
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionEx(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 6u);
    EXPECT_EQ(ex.dwMinorVersion, 1u);
    EXPECT_EQ(ex.dwBuildNumber, 7601u);
    EXPECT_EQ(ex.dwPlatformId, 2u);
    EXPECT_STREQ(ex.szCSDVersion, "Service Pack 1");
    EXPECT_EQ(ex.wServicePackMajor, 1);
    OSVERSIONINFOA bad{};
    // A size of 100 matches neither structure, and the call refuses it.
    bad.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionEx(&bad));

    // The tests read into the stored copy, and answer false without one
    // (all but the Vista test, which has a record of its own).
    OSVERSIONINFOA* stored = GetStoredVersionRecord();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->dwBuildNumber, 7601u);
    // Without the record the queries answer false. The pointer was saved above because the other
    // version queries depend on it.
    SetStoredVersionRecord(nullptr);
    EXPECT_FALSE(IsWindowsNT());
    EXPECT_FALSE(IsDesktopCompositionEnabled());
    EXPECT_TRUE(IsWindowsVista());
    SetStoredVersionRecord(stored);
}

TEST(SystemQueries, ServicePackNumberIsTheLastDigit)
{
    // The last digit alone counts: "Service Pack 12" gives 2. "Build 7" gives 0 although it ends
    // in a digit, so the words before it matter too. Null and text without a number also give 0.
    struct Case {
        const char* text;
        WORD expected;
    } cases[] = {
        {"Service Pack 3", 3}, {"Service Pack 12", 2}, {"", 0}, {"Build 7", 0}, {nullptr, 0}, {"Service Pack", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetServicePackNumber(c.text), c.expected) << (c.text ? c.text : "null");
}

TEST(SystemQueries, ProgramVersionBlock)
{
    std::string version = GetProductVersion();
    EXPECT_EQ(version.find_first_of(" ,"), std::string::npos) << version;
    // The -1 values show that the numbers were filled in, as a parsed part is at least 0.
    int a = -1, b = -1, c = -1, d = -1;
    EXPECT_TRUE(ParseVersionNumbers(&a, &b, &c, &d, version.c_str()));
    EXPECT_GE(a, 0);
    EXPECT_GE(d, 0);
    // Null outputs are skipped without shifting the others: b still gets the second number.
    EXPECT_TRUE(ParseVersionNumbers(nullptr, &b, nullptr, nullptr, "1.2.3.4"));
    EXPECT_EQ(b, 2);
    b = 9;
    // Four numbers are needed. With three the call fails and b keeps its 9, so there is no partial
    // result.
    EXPECT_FALSE(ParseVersionNumbers(nullptr, &b, nullptr, nullptr, "1.2.3"));
    EXPECT_EQ(b, 9);
    EXPECT_FALSE(GetProductName().empty());
    EXPECT_EQ(GetVersionLanguage(), 0x410);
    EXPECT_EQ(GetVersionLanguageCode(), "I");
    // Reading the program's own file from disk must agree with the built-in block.
    EXPECT_EQ(GetFileVersionValue(GetProgramFilePath().c_str(), "CompanyName"), GetVersionString("CompanyName"));
    EXPECT_EQ(GetFileVersionValue(GetProgramFilePath().c_str(), nullptr), "");
    EXPECT_EQ(GetFileVersionValue(GetProgramFilePath().c_str(), "NoSuchValue"), "");
    // A file without a version block gives an empty text, just as an unknown or null name does.
    EXPECT_EQ(GetFileVersionValue("/bin/sh", "ProductName"), "");
}

TEST(SystemQueries, RestartRegistration)
{
    // 2048 characters is the longest line accepted. One more is refused, and the earlier
    // registration stays in force.
    std::string line(2048, 'a');
    EXPECT_EQ(RegisterForRestart(line, 4), S_OK);
    DWORD flags = 0;
    EXPECT_EQ(GetRestartCommandLine(&flags), line);
    EXPECT_EQ(flags, 4u);
    EXPECT_EQ(RegisterForRestart(line + "a", 0), E_INVALIDARG);
    EXPECT_EQ(GetRestartCommandLine(), line);
}

TEST(SystemQueries, RegistryReadsAndHiddenFiles)
{
    TempDir dir;
    // Done before the first registry access, so that the test does not read or change the real
    // user's settings.
    tev::test::IsolateUserFolders(dir.Path());
    const char* adv = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\";
    // With no values stored, both questions are answered no.
    EXPECT_FALSE(IsHiddenFilesShown(1));
    EXPECT_FALSE(IsHiddenFilesShown(2));
    SetDword(HKEY_CURRENT_USER, adv, "ShowSuperHidden", 1);
    SetDword(HKEY_CURRENT_USER, adv, "Hidden", 2);
    // Question 1 follows ShowSuperHidden and question 2 follows Hidden. They are independent, as
    // the stored 2 turns only the second answer to no.
    EXPECT_TRUE(IsHiddenFilesShown(1));
    EXPECT_FALSE(IsHiddenFilesShown(2)); // only 1 means shown
    SetDword(HKEY_CURRENT_USER, adv, "Hidden", 1);
    EXPECT_TRUE(IsHiddenFilesShown(2));
    EXPECT_FALSE(IsHiddenFilesShown(3));

    SetString(HKEY_CURRENT_USER, "Software\\Test", "Name", "value text");
    SetString(HKEY_CURRENT_USER, "Software\\Test", "Empty", "");
    SetDword(HKEY_CURRENT_USER, "Software\\Test", "Number", 42);
    char buffer[64] = "junk";
    // The result is the length without the terminator: "value text" has 10 characters.
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, "Software\\Test", "Name", buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "value text");
    std::strcpy(buffer, "junk");
    // A number is not converted to text. The call returns 0 and empties the buffer, so old
    // contents cannot pass for a value.
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, "Software\\Test", "Number", buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "junk");
    // An empty text also returns 0, so the return value cannot tell it from a failed read.
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, "Software\\Test", "Empty", buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "junk");
    // Four bytes cannot hold the text, and no shortened piece of it is left behind.
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, "Software\\Test", "Name", buffer, 4), 0u); // too small
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "junk");
    // With a size of 0 there is no room even for a terminator, so the buffer stays untouched.
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, "Software\\Test", "Name", buffer, 0), 0u);
    EXPECT_STREQ(buffer, "junk");
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, "Software\\Test", "Name", nullptr, 64), 0u);
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, "Software\\Test", "Number"), 42u);
    // A missing value reads as 0, the same as a stored 0.
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, "Software\\Test", "Missing"), 0u);
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, "Software\\Nowhere", "Number"), 0u);
}

TEST(SystemQueries, AssociatedProgramIsFoundOnPath)
{
    TempDir dir;
    tev::test::IsolateUserFolders(dir.Path());
    std::string bin = dir / "bin";
    std::filesystem::create_directories(bin);
    tev::test::WriteFileText(bin + "/tevplayer", "#!/bin/sh\n");
    // The file needs the execute permission to count as a program in the search.
    std::filesystem::permissions(bin + "/tevplayer", std::filesystem::perms::owner_all);
    // A missing PATH is replaced by an empty text, since a std::string must not be built from
    // null.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The test folder goes first so that its tevplayer is found before one installed elsewhere.
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    setenv("TEV_TEST_BIN", bin.c_str(), 1);

    // The lookup has two steps: the extension names a class, and the class holds the open command.
    // ".tevz" has a class without a command, so it fails at the second step.
    SetString(HKEY_CLASSES_ROOT, ".tevx", "", "TevClip");
    SetString(HKEY_CLASSES_ROOT, ".tevy", "", "TevOther");
    SetString(HKEY_CLASSES_ROOT, ".tevz", "", "TevNoCommand");
    SetString(HKEY_CLASSES_ROOT, "TevClip\\shell\\open\\command", "", "\"tevplayer\" \"%1\"");
    SetString(HKEY_CLASSES_ROOT, "TevOther\\shell\\open\\command", "", "%TEV_TEST_BIN%/tevplayer %1");

    // The command comes back as stored, with its quotes and variable, while the program is the
    // resolved path: by a PATH search for ".tevx", by replacing the variable for ".tevy".
    struct Case {
        const char* type;
        bool found;
        const char* command;
        std::string program;
    } cases[] = {
        {".tevx", true, "\"tevplayer\" \"%1\"", bin + "/tevplayer"},
        {".tevy", true, "%TEV_TEST_BIN%/tevplayer %1", bin + "/tevplayer"},
        {".tevz", false, "", ""},
        {".none", false, "", ""},
    };
    for (const auto& c : cases) {
        char command[512] = "";
        char program[MAX_PATH] = "";
        EXPECT_EQ(GetAssociatedProgram(command, sizeof command, program, c.type), c.found) << c.type;
        if (c.found) {
            EXPECT_STREQ(command, c.command);
            EXPECT_EQ(program, c.program);
        }
    }
    char small[8];
    // The command needs more than 8 bytes, so the call fails instead of cutting it. The next call
    // shows that a null program output is allowed.
    EXPECT_FALSE(GetAssociatedProgram(small, sizeof small, nullptr, ".tevx"));
    char command[512];
    EXPECT_TRUE(GetAssociatedProgram(command, sizeof command, nullptr, ".tevx"));
    setenv("PATH", oldPath.c_str(), 1);
}

TEST(SystemQueries, SectionScopeEntersAndLeaves)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    // The check needs another thread because a critical section can be entered again by its owner:
    // trying from this thread would succeed even while it is held.
    auto otherThreadGetsIn = [&] {
        struct Ctx {
            CRITICAL_SECTION* cs;
            bool got;
        } ctx{&cs, false};
        // The thread function must be a plain function pointer, so the lambda captures nothing and
        // gets its data through the void pointer.
        HANDLE t = CreateThread(
            nullptr, 0,
            [](void* p) -> DWORD {
                auto* c = static_cast<Ctx*>(p);
                c->got = TryEnterCriticalSection(c->cs) != FALSE;
                // The section is given back at once, or the test thread could not enter it later.
                if (c->got)
                    LeaveCriticalSection(c->cs);
                return 0;
            },
            &ctx, 0, nullptr);
        // The wait must come before ctx is read or goes out of scope, since the thread writes to
        // it on this stack.
        WaitForSingleObject(t, INFINITE);
        CloseHandle(t);
        return ctx.got;
    };
    {
        CSectionScope scope(&cs, __FILE__, __LINE__, 0);
        EXPECT_FALSE(otherThreadGetsIn());
        scope.Leave();
        EXPECT_TRUE(otherThreadGetsIn());
        // After an early leave, neither this call nor the destructor may leave again, because the
        // section is no longer held.
        scope.Leave(); // a second leave does nothing
    }
    {
        CSectionScope scope(&cs, __FILE__, __LINE__, 0);
    }
    // The scope above was not left by hand, so this shows that its destructor does it.
    EXPECT_TRUE(otherThreadGetsIn());
    EnterSection(&cs, __FILE__, __LINE__, 1);
    EXPECT_FALSE(otherThreadGetsIn());
    LeaveSection(&cs, __FILE__, __LINE__, 1);
    EXPECT_TRUE(otherThreadGetsIn());
    // Deleted after the last leave, since a section must not be destroyed while a thread owns it.
    DeleteCriticalSection(&cs);

    HANDLE mutex = GetProcessMutex();
    ASSERT_NE(mutex, nullptr);
    // A timeout of 0 means no waiting, so success shows that the mutex was free. It is released by
    // the same thread, as a mutex requires.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
}

} // namespace
