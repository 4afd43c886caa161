/*
 * Writes a small tree of nested lists and chunks with the R64 and R32 calls and checks what comes
 * back. The fixture writes the sample anew for each of its tests, which reopen it by path. One
 * test lets a Python script walk the tree; others use the library's own searches, some after
 * cutting or patching the bytes. Their offsets follow from the order of the writes in WriteSample,
 * so a change there shifts them too.
 */
#include "import/Riff64.h"

#include "TestSupport.h"
#include "platform/mmio/Files.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Closes its handle at the end of the scope. CreateFile reports failure with INVALID_HANDLE_VALUE,
// not null, so that value is the one left alone.
struct Handle {
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    operator HANDLE() const { return h; }
};

HANDLE Create(const std::string& path)
{
    return CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
}

HANDLE Open(const std::string& path)
{
    return CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

bool Write(HANDLE f, const void* data, DWORD n)
{
    DWORD done = 0;
    return WriteFile(f, data, n, &done, nullptr) && done == n;
}

// Root "ZQRIFF64"/"TESTFORM" holding: a plain chunk of 7 bytes (odd, no pad),
// a "ZQLIST64" with one plain chunk of 10 bytes, a second "ZQLIST64" of the
// same type, and a "ZQLIST32" with two short chunks.
void WriteSample(HANDLE f)
{
    // Lists and chunks nest by call order: an inner one is closed before the list around it, and
    // the root last. The descriptors outlive the close and are freed separately.
    R64ListDesc* root = nullptr;
    ASSERT_TRUE(R64CreateList(f, &root, "ZQRIFF64", "TESTFORM"));
    R64ChunkDesc* odd = nullptr;
    ASSERT_TRUE(R64CreateChunk(f, &odd, "ODDCHUNK"));
    ASSERT_TRUE(Write(f, "1234567", 7));
    ASSERT_TRUE(R64CloseChunk(f, odd));
    for (const char* body : {"0123456789", "abcdefghij"}) {
        R64ListDesc* list = nullptr;
        ASSERT_TRUE(R64CreateList(f, &list, "ZQLIST64", "FRAMELST"));
        R64ChunkDesc* frame = nullptr;
        ASSERT_TRUE(R64CreateChunk(f, &frame, "ZQJVVF64"));
        ASSERT_TRUE(Write(f, body, 10));
        ASSERT_TRUE(R64CloseChunk(f, frame));
        ASSERT_TRUE(R64CloseList(f, list));
        R64FreeDesc(&frame);
        R64FreeDesc(&list);
    }
    R64ListDesc* table = nullptr;
    ASSERT_TRUE(R64CreateList(f, &table, "ZQLIST32", "ZQJVTL32"));
    for (uint32_t v : {7u, 9u}) {
        R32ChunkDesc* entry = nullptr;
        // A short chunk gets its size of 4 at creation, and no close call follows the data.
        ASSERT_TRUE(R32CreateChunk(f, &entry, "VFTE", 4));
        ASSERT_TRUE(Write(f, &v, 4));
        R64FreeDesc(&entry);
    }
    ASSERT_TRUE(R64CloseList(f, table));
    ASSERT_TRUE(R64CloseList(f, root));
    R64FreeDesc(&odd);
    R64FreeDesc(&table);
    R64FreeDesc(&root);
}

class Riff64 : public ::testing::Test {
protected:
    tev::test::TempDir dir;
    std::string path = dir / "sample.zq";
    void SetUp() override
    {
        // The handle closes when SetUp returns, so the tests can open the path again. A failed
        // ASSERT in WriteSample returns only from that function, but gtest then skips the test
        // body.
        Handle f(Create(path));
        ASSERT_NE(f.h, INVALID_HANDLE_VALUE);
        WriteSample(f);
    }
};

TEST_F(Riff64, WrittenTreeIsWhatAnIndependentWalkerReads)
{
    const tev::test::CommandResult r = tev::test::RunPythonScript("import/riff64_walk.py", {path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Sizes leave out the own header: 16 bytes for a chunk, 24 for a list with its type, 8 for a
    // short chunk. So a frame list holds 16 + 10 = 26, the table 2 * (8 + 4) = 24, and the root 23
    // + 50 + 50 + 48 = 171.
    EXPECT_EQ(r.output,
              "ZQRIFF64 171 TESTFORM\n"
              "  ODDCHUNK 7\n"
              "  ZQLIST64 26 FRAMELST\n"
              "    ZQJVVF64 10\n"
              "  ZQLIST64 26 FRAMELST\n"
              "    ZQJVVF64 10\n"
              "  ZQLIST32 24 ZQJVTL32\n"
              "    VFTE 4\n"
              "    VFTE 4\n");
    EXPECT_EQ(std::filesystem::file_size(path), 24u + 171u);
}

TEST_F(Riff64, FindsListsChunksAndShortChunksInOrder)
{
    Handle f(Open(path));
    std::unique_ptr<R64ListDesc> root(R64FindRiff(f, "TESTFORM"));
    ASSERT_TRUE(root);
    EXPECT_FALSE(std::unique_ptr<R64ListDesc>(R64FindRiff(f, "OTHERFRM")));

    std::unique_ptr<R64ListDesc> first(R64FindList64(f, root.get(), "FRAMELST"));
    ASSERT_TRUE(first);
    std::unique_ptr<R64ListDesc> second(R64FindList(f, root.get(), first.get(), "ZQLIST64", "FRAMELST"));
    ASSERT_TRUE(second) << "the search behind a found list yields the next one";
    EXPECT_GT(second->offset, first->offset);
    EXPECT_FALSE(std::unique_ptr<R64ListDesc>(R64FindList(f, root.get(), second.get(), "ZQLIST64", "FRAMELST")));

    std::unique_ptr<R64ChunkDesc> frame(R64FindChunk(f, second.get(), "ZQJVVF64"));
    ASSERT_TRUE(frame);
    char data[10];
    DWORD done = 0;
    ASSERT_TRUE(ReadFile(f, data, 10, &done, nullptr));
    EXPECT_EQ(std::string(data, 10), "abcdefghij") << "the pointer stands at the chunk's data";
    EXPECT_FALSE(std::unique_ptr<R64ChunkDesc>(R64FindChunkAfter(f, second.get(), frame.get(), "ZQJVVF64")))
        << "the walk stops at the list's end, not in its sibling";

    std::unique_ptr<R64ListDesc> table(R64FindList32(f, root.get(), "ZQJVTL32"));
    ASSERT_TRUE(table);
    R32ChunkDesc entry{};
    std::vector<uint32_t> values;
    // Descend moves to the next entry and Ascend leaves it, so the calls go in pairs. The zeroed
    // entry makes the first call start at the table's first chunk.
    while (R32Descend(f, &entry, table.get())) {
        uint32_t v = 0;
        std::memcpy(&v, entry.firstData, 4);
        values.push_back(v);
        ASSERT_TRUE(R32Ascend(f, &entry));
    }
    EXPECT_EQ(values, (std::vector<uint32_t>{7, 9}));
}

TEST_F(Riff64, ClosingAnEmptyChunkWritesNothing)
{
    Handle f(Create(dir / "empty.zq"));
    R64ChunkDesc* chunk = nullptr;
    ASSERT_TRUE(R64CreateChunk(f, &chunk, "NOTHING!"));
    // False here means that the chunk got no data. The descriptor stays valid, and the pointer
    // stands right behind the 16-byte header.
    EXPECT_FALSE(R64CloseChunk(f, chunk));
    EXPECT_EQ(chunk->size, 0u);
    EXPECT_EQ(R64Seek(f, 0, FILE_CURRENT), 16);
    R64FreeDesc(&chunk);
    EXPECT_EQ(chunk, nullptr);
}

TEST_F(Riff64, DamagedFilesEndTheWalkAtTheFileEnd)
{
    // A 0-byte file, and the sample cut in the second frame list.
    const std::string empty = dir / "zero.zq";
    // The temporary closes the new file at the end of this statement. Create opens with share mode
    // 0, so the Open below would fail while that handle lived.
    Handle(Create(empty));
    {
        Handle f(Open(empty));
        EXPECT_FALSE(std::unique_ptr<R64ListDesc>(R64FindRiff(f, "TESTFORM")));
    }
    // Root header 24, odd chunk 23, first frame list 50: the second list starts at 97 and keeps 30
    // of its 50 bytes, the 24-byte header and 6 more. Its end at 147 lies past the file's end at
    // 127.
    std::filesystem::resize_file(path, 24 + 23 + 50 + 30);
    Handle f(Open(path));
    std::unique_ptr<R64ListDesc> root(R64FindRiff(f, "TESTFORM"));
    ASSERT_TRUE(root);
    std::unique_ptr<R64ListDesc> first(R64FindList64(f, root.get(), "FRAMELST"));
    ASSERT_TRUE(first);
    R64ListDesc walk = *first;
    ASSERT_TRUE(R64Descend(f, &walk, root.get())) << "the cut list's header is whole";
    EXPECT_FALSE(R64Ascend(f, &walk));
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
    EXPECT_EQ(R64Seek(f, 0, FILE_CURRENT), 24 + 23 + 50 + 30) << "stopped at the file's end";
    EXPECT_FALSE(R64Descend(f, &walk, root.get()));
}

TEST_F(Riff64, CraftedSizesCannotTurnTheWalkBack)
{
    // The odd chunk's size made so large that offset + header + size wraps
    // to the start of the file: the walk must end, not restart.
    {
        std::fstream patch(path, std::ios::in | std::ios::out | std::ios::binary);
        patch.seekp(24 + 8);
        // This is 2^64 - 16, so 24 + 16 + size comes to 24 again, the odd chunk's own offset.
        const uint64_t wraps = ~uint64_t(0) - 24 - 16 + 1 + 24;
        patch.write(reinterpret_cast<const char*>(&wraps), 8);
    }
    Handle f(Open(path));
    std::unique_ptr<R64ListDesc> root(R64FindRiff(f, "TESTFORM"));
    ASSERT_TRUE(root);
    R64ListDesc walk{};
    ASSERT_TRUE(R64Descend(f, &walk, root.get()));
    EXPECT_FALSE(R64Descend(f, &walk, root.get()));
    EXPECT_FALSE(std::unique_ptr<R64ListDesc>(R64FindList64(f, root.get(), "FRAMELST")));
}

TEST(Riff64Files, SizeByName)
{
    tev::test::TempDir dir;
    EXPECT_EQ(R64GetFileSize((dir / "missing").c_str()), -1);
    tev::test::WriteFileText(dir.Path() / "five", "12345");
    EXPECT_EQ(R64GetFileSize((dir / "five").c_str()), 5);
}

} // namespace
