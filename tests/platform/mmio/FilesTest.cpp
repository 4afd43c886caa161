/*
 * Checks the Win32 file calls against real files in a temporary folder. The first test goes
 * through the creation modes on one path, each step building on the file the step before left. The
 * second follows a single file pointer through writing, seeking, reading and cutting, so its steps
 * depend on their order. Refused calls are checked together with the last error they set.
 */
#include "platform/mmio/Files.h"

#include "TestSupport.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"

#include <gtest/gtest.h>

namespace {

// Wraps a plain offset, negative ones included, in the union that the seek calls take.
LARGE_INTEGER At(LONGLONG v)
{
    LARGE_INTEGER l{};
    l.QuadPart = v;
    return l;
}

} // namespace

TEST(Files, DispositionsCreateOpenAndRefuseAsWindowsDoes)
{
    tev::test::TempDir dir;
    const std::string path = dir / "a.bin";
    EXPECT_EQ(CreateFile(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // The file is missing, as the open before showed, so CREATE_NEW succeeds here and is refused
    // when repeated below.
    HANDLE f = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(f, "abcdef", 6, &done, nullptr));
    EXPECT_EQ(done, 6u);
    EXPECT_TRUE(CloseHandle(f));

    EXPECT_EQ(CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(CreateFile(dir.Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE)
        << "a folder is no file";

    f = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{};
    EXPECT_TRUE(GetFileSizeEx(f, &size));
    EXPECT_EQ(size.QuadPart, 6) << "OPEN_ALWAYS keeps the contents";
    CloseHandle(f);

    f = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_TRUE(GetFileSizeEx(f, &size));
    EXPECT_EQ(size.QuadPart, 0) << "CREATE_ALWAYS truncates";
    CloseHandle(f);
}

TEST(Files, PointerReadsWritesAndCutsLikeOneFilePointer)
{
    tev::test::TempDir dir;
    const std::string path = dir / "b.bin";
    HANDLE f = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(f, "0123456789", 10, &done, nullptr));

    LARGE_INTEGER now{};
    // The pointer stands at 10 after the write, so 4 back is 6 and leaves four bytes to read.
    EXPECT_TRUE(SetFilePointerEx(f, At(-4), &now, FILE_CURRENT));
    EXPECT_EQ(now.QuadPart, 6);
    char buf[8] = {};
    EXPECT_TRUE(ReadFile(f, buf, 8, &done, nullptr));
    EXPECT_EQ(done, 4u) << "a read at the end delivers what there is";
    EXPECT_EQ(std::string(buf, 4), "6789");
    // At the end of the file a read succeeds with 0 bytes; it is not an error.
    EXPECT_TRUE(ReadFile(f, buf, 8, &done, nullptr));
    EXPECT_EQ(done, 0u);

    // 11 before the end of a 10-byte file would be -1.
    EXPECT_FALSE(SetFilePointerEx(f, At(-11), &now, FILE_END));
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_TRUE(SetFilePointerEx(f, At(0), &now, FILE_CURRENT));
    EXPECT_EQ(now.QuadPart, 10) << "a failed seek leaves the pointer";

    // SetEndOfFile cuts at the pointer, so the seek to 3 decides the new size.
    EXPECT_TRUE(SetFilePointerEx(f, At(3), nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(f));
    LARGE_INTEGER size{};
    EXPECT_TRUE(GetFileSizeEx(f, &size));
    EXPECT_EQ(size.QuadPart, 3);
    EXPECT_TRUE(FlushFileBuffers(f));
    EXPECT_EQ(WaitForSingleObject(f, 0), WAIT_OBJECT_0) << "a file handle is a signalled kernel object";
    EXPECT_TRUE(CloseHandle(f));

    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buf, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}
