/*
 * Runs CopyFile64 on real files and compares what is on disk afterwards: block edges, length
 * limits, appending, sparse files beyond 4 GB, cancelling, and the largest size a volume takes.
 * Small cases work in a folder of their own, where an unexpected file counts as the leftover of a
 * copy. The fixture's sink stands in for the user: it cancels the progress after a number of steps
 * or answers a question.
 */
#include "projectfiles/FileCopy.h"

#include "core/File.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/PrivateMounts.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FileCopy : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The path is set when the fixture is constructed, but the folder must exist before Write
        // or Others is used.
        fs::create_directory(folder);
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Stream buffer iterators keep white space, so the bytes arrive unchanged. A missing file
        // reads as an empty string, just like an empty one.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Files in the folder other than the ones named: leftovers of a copy.
    std::vector<std::string> Others(std::initializer_list<std::string> known) const
    {
        std::vector<std::string> others;
        for (const auto& e : fs::directory_iterator(folder))
            if (std::find(known.begin(), known.end(), e.path().filename().string()) == known.end())
                others.push_back(e.path().filename().string());
        return others;
    }
    // The user folders of the fixture live in temp; the copies beside them.
    const fs::path folder = temp.Path() / "copies";
};

TEST_F(FileCopy, SizesAroundOneBlockLimitsAndAppending)
{
    struct Case {
        size_t size;
        int64_t limit;
        uint8_t flags;
        std::string before; // the target's content before the copy
        size_t expected;    // bytes of the source in the target after it
    };
    // A limit of 0 means the whole file, and one beyond the end, 9000 for 5000 bytes, does no
    // harm. 1023 and 1024 lie on either side of a block edge. Appending 3000 bytes to "head" gives
    // 3004.
    for (const Case& c :
         {Case{0, 0, 0, "", 0}, Case{1023, 0, 0, "old", 1023}, Case{1024, 0, 0, "", 1024}, Case{5000, 100, 0, "", 100},
          Case{5000, 9000, 0, "", 5000}, Case{3000, 0, COPY_APPEND, "head", 3000}}) {
        std::string bytes(c.size, '\0');
        // The pattern repeats every 26 bytes, which does not divide 1024, so a block that is
        // skipped, doubled or misplaced changes the content.
        for (size_t i = 0; i < c.size; ++i)
            bytes[i] = static_cast<char>('a' + i % 26);
        const std::string source = Write("source.bin", bytes);
        // The target exists before each copy, even if empty. Without COPY_APPEND its old content
        // must be gone afterwards.
        const std::string target = Write("target.bin", c.before);
        ASSERT_TRUE(CopyFile64(target.c_str(), source.c_str(), c.flags, c.limit)) << c.size;
        const std::string expected = ((c.flags & COPY_APPEND) ? c.before : "") + bytes.substr(0, c.expected);
        EXPECT_EQ(Read(target), expected) << c.size;
    }
    EXPECT_TRUE(Others({"source.bin", "target.bin"}).empty());
    EXPECT_FALSE(CopyFile64((temp / "t").c_str(), (temp / "missing").c_str(), 0, 0));
    EXPECT_FALSE(CopyFile64("", (temp / "source.bin").c_str(), 0, 0));
}

TEST_F(FileCopy, FiveGigabyteSparseFileCopiesAsOneAndComparesEqual)
{
    const std::string source = temp / "big.bin";
    {
        std::ofstream out(source, std::ios::binary);
        out << "start of the file";
        // Seeking past the end leaves a hole, so the file is over 5 GB long and occupies little.
        // The length does not fit in 32 bits, which would show up in a truncated copy.
        out.seekp(5LL << 30);
        out << "end of the file";
    }
    const std::string target = temp / "copy.bin";
    ASSERT_TRUE(CopyFile64(target.c_str(), source.c_str(), COPY_SEQUENTIAL | COPY_CANCELLABLE, 0));
    EXPECT_EQ(fs::file_size(target), fs::file_size(source));
    // The copy stays sparse; cmp compares its first and last megabyte (the
    // holes between read as zeros on both sides).
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // st_blocks counts units of 512 bytes. A copy that wrote out the zeros would occupy about 5 GB
    // instead of less than 64 MB.
    EXPECT_LT(st.st_blocks * 512, 64 << 20);
    // cmp skips this many bytes in both files, 5 GB less 1 MB, and compares the rest, which
    // includes the text at the end.
    const std::string tail = std::to_string((5LL << 30) - (1 << 20));
    for (const auto& args : {std::vector<std::string>{"cmp", "-n", "1048576", source, target},
                             std::vector<std::string>{"cmp", "-i", tail, source, target}}) {
        const auto r = tev::test::RunCommand(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }
}

// The room asked for is what the source occupies, not its length: the
// sparse file goes onto an 8 MB disk without a question.
TEST_F(FileCopy, ASparseFileCopiesOntoADiskSmallerThanItsLength)
{
    const std::string source = temp / "big.bin";
    {
        std::ofstream out(source, std::ios::binary);
        out.seekp(1LL << 30);
        out << "end of the file";
    }
    const std::string small = temp / "small";
    // The body reports a problem as text, with an empty string for success, and the text is
    // checked after the call.
    const std::string failure = tev::test::InPrivateMounts([&]() -> std::string {
        if (std::string mounted = tev::test::MountTmpfs(small, "none", "8m"); !mounted.empty())
            return mounted;
        // If the copy did ask, this answer would make it fail and the test would report a refused
        // copy.
        sink.QueueAnswer(0); // a question about the room is answered "Cancel"
        const std::string target = small + "/copy.bin";
        if (!CopyFile64(target.c_str(), source.c_str(), 0, 0))
            return "the copy was refused";
        return fs::file_size(target) == fs::file_size(source) ? "" : "the copy has another length";
    });
    EXPECT_EQ(failure, "");
}

TEST_F(FileCopy, CancelMidwayKeepsTheOldTargetAndLeavesNoPartialFile)
{
    // 5 MB is enough for the copy to be still running when the progress is cancelled, so part of
    // the data has been handled by then.
    const std::string source = Write("source.bin", std::string(5 << 20, 'x'));
    const std::string target = Write("target.bin", "the good old file");
    sink.CancelProgressAfter(3);
    EXPECT_FALSE(CopyFile64(target.c_str(), source.c_str(), COPY_CANCELLABLE, 0));
    EXPECT_EQ(Read(target), "the good old file");
    EXPECT_TRUE(Others({"source.bin", "target.bin"}).empty());

    sink.CancelProgressAfter(3);
    // When appending, the old content belongs to the result. After the cancel the target must
    // again hold just its former 17 bytes.
    EXPECT_FALSE(CopyFile64(target.c_str(), source.c_str(), COPY_CANCELLABLE | COPY_APPEND, 0));
    EXPECT_EQ(Read(target), "the good old file");
    sink.CancelProgressAfter(-1);
}

TEST_F(FileCopy, FileLargerThanTheVolumeHoldsIsRefusedWithMessage)
{
    const std::string source = temp / "big.bin";
    {
        std::ofstream out(source, std::ios::binary);
        // One byte after 3 MB gives a length just above 3 MB, over the limit of 2 MB set below.
        out.seekp(3 << 20);
        out << "x";
    }
    SetMaxFileSizeInMegaByte(2);
    // The result is kept in a variable so that the limit, which is not tied to this fixture, is
    // back at 0 before anything is checked.
    const bool copied = CopyFile64((temp / "copy.bin").c_str(), source.c_str(), 0, 0);
    SetMaxFileSizeInMegaByte(0);
    EXPECT_FALSE(copied);
    // The message is compared by a fragment of its Italian text, so a change to that wording
    // breaks this check.
    EXPECT_TRUE(ShowedBoxContaining("superano le dimensioni massime"));
    // The refusal has to come before the target is created, or the target has to be removed again.
    EXPECT_FALSE(fs::exists(temp / "copy.bin"));
}

} // namespace
