/*
 * Exercises CInfoZip from packing to unpacking, with archives made or listed by a separate Python
 * script so that the class is not tested only against itself. Each test works in its own temporary
 * folder and checks both the returned result and what is on disk afterwards. Refused archives must
 * leave no entries behind, whether the refusal comes before the first write or in the middle of
 * the unpack. The last tests cover the calls a subclass receives and the rule that one object at a
 * time holds the zip side.
 */
#include "TestSupport.h"

#include "import/InfoZip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using tev::test::ReadFileText;
using tev::test::RunPythonScript;
using tev::test::WriteFileText;

TEST(InfoZip, PackedFilesReadBackWithAnotherReaderAndUnpackAgain)
{
    tev::test::TempDir temp;
    WriteFileText(temp.Path() / "a.txt", "first");
    WriteFileText(temp.Path() / "b.txt", "second");
    const std::string a = temp / "a.txt", b = temp / "b.txt";
    const char* names[] = {a.c_str(), b.c_str()};
    CInfoZip zip;
    ASSERT_EQ(zip.LoadZipDll(), 1);
    ASSERT_EQ(zip.Zip((temp / "pack.zip").c_str(), names, 2), 1);
    // The files went in by full path, yet the listing shows bare names: the folder part is not
    // stored.
    EXPECT_EQ(RunPythonScript("import/zip_tool.py", {"list", temp / "pack.zip"}).output,
              "a.txt\tfirst\nb.txt\tsecond\n");

    std::filesystem::create_directories(temp.Path() / "out");
    // Taken before the unpack, because the current folder belongs to the whole process and a
    // change would break relative paths elsewhere.
    const auto before = std::filesystem::current_path();
    ASSERT_EQ(zip.LoadUnzipDll(), 1);
    ASSERT_EQ(zip.Unzip((temp / "pack.zip").c_str(), (temp / "out").c_str()), 1);
    EXPECT_EQ(std::filesystem::current_path(), before) << "the current folder never changes";
    EXPECT_EQ(ReadFileText(temp.Path() / "out" / "b.txt"), "second");
    // The folder "one" does not exist yet, so a single-file unpack has to create its target.
    EXPECT_TRUE(zip.UnzipFile((temp / "pack.zip").c_str(), "a.txt", (temp / "one").c_str()));
    EXPECT_TRUE(std::filesystem::exists(temp.Path() / "one" / "a.txt"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "one" / "b.txt"));
    EXPECT_FALSE(zip.UnzipFile((temp / "pack.zip").c_str(), "missing.txt", (temp / "one").c_str()));
    EXPECT_FALSE(zip.UnzipFile((temp / "pack.zip").c_str(), nullptr, (temp / "one").c_str()));
    // Named entries in one pass: all of them, or nothing when one is missing.
    EXPECT_EQ(zip.UnzipFiles((temp / "pack.zip").c_str(), {"b.txt", "missing.txt"}, (temp / "some").c_str()), 0);
    // The archive does hold b.txt and it is asked for first, so taking the names one by one would
    // have left it here.
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "some" / "b.txt"));
    EXPECT_EQ(zip.UnzipFiles((temp / "pack.zip").c_str(), {"b.txt", "a.txt"}, (temp / "some").c_str()), 1);
    EXPECT_EQ(ReadFileText(temp.Path() / "some" / "a.txt") + ReadFileText(temp.Path() / "some" / "b.txt"),
              "firstsecond");
    EXPECT_STREQ(zip.GetReportedFile(0), "a.txt");
    // An index past the reported files gives null.
    EXPECT_EQ(zip.GetReportedFile(99), nullptr);
    EXPECT_EQ(zip.Unzip((temp / "nothing.zip").c_str(), (temp / "out").c_str()), 0) << "a failure is reported";

    // Sizes given in the directory's zip64 field only are read from there.
    ASSERT_EQ(
        RunPythonScript("import/zip_tool.py", {"zip64", temp / "z64.zip", "c.txt=third", "dir/d.txt=fourth"}).exitCode,
        0);
    // The entry dir/d.txt also needs its subfolder made inside the target.
    ASSERT_EQ(zip.Unzip((temp / "z64.zip").c_str(), (temp / "z64").c_str()), 1);
    EXPECT_EQ(ReadFileText(temp.Path() / "z64" / "c.txt"), "third");
    EXPECT_EQ(ReadFileText(temp.Path() / "z64" / "dir" / "d.txt"), "fourth");
}

TEST(InfoZip, EntriesLeavingTheFolderAreRefusedAndNothingIsWritten)
{
    tev::test::TempDir temp;
    // The target lies one level down, so an entry that climbs out by one step, like ../x, would
    // land in "in", where the test can look for it. The entry sub/../../x comes to the same place
    // once its dots are resolved.
    std::filesystem::create_directories(temp.Path() / "in" / "target");
    const struct {
        const char* entry;
    } table[] = {{"../x=escaped"}, {"/abs.txt=absolute"}, {"sub/../../x=escaped"}, {"link:ln=/etc"}};
    for (const auto& row : table) {
        const std::string archive = temp / "bad.zip";
        // The harmless good.txt is named ahead of the bad entry, so checking each entry only when
        // its turn comes could already have written it.
        ASSERT_EQ(RunPythonScript("import/zip_tool.py", {"make", archive, "good.txt=fine", row.entry}).exitCode, 0);
        CInfoZip zip;
        EXPECT_EQ(zip.Unzip(archive.c_str(), (temp.Path() / "in" / "target").c_str()), 0) << row.entry;
        EXPECT_FALSE(std::filesystem::exists(temp.Path() / "in" / "x")) << row.entry;
        EXPECT_FALSE(std::filesystem::exists(temp.Path() / "in" / "target" / "good.txt"))
            << "nothing is written from an archive with an unsafe entry: " << row.entry;
    }
}

// What an archive claims is checked before anything is written: entries
// that share one stream (a 5 KB file unpacking 71 MB), more than deflate can
// give, and an entry whose data runs past its claim, which stops the unpack
// with nothing left of the entries before it.
TEST(InfoZip, AnArchiveUnpacksOnlyWhatItCanHoldAndAStoppedUnpackLeavesNothing)
{
    tev::test::TempDir temp;
    const std::filesystem::path out = temp.Path() / "out";
    CInfoZip zip;
    EXPECT_EQ(zip.Unzip(tev::test::FuzzRegressionInput("ziparchive/seventeen-entries-share-one-stream.zip").c_str(),
                        out.c_str()),
              0);
    // Creating the target folder before the refusal is allowed; leaving anything in it is not.
    EXPECT_TRUE(!std::filesystem::exists(out) || std::filesystem::is_empty(out));
    // A zip64 field that claims more than its entry's extra area is read
    // within the area only (the sanitised fuzz build read past the directory).
    EXPECT_EQ(zip.Unzip(tev::test::FuzzRegressionInput("ziparchive/zip64-field-longer-than-the-extra-area.zip").c_str(),
                        out.c_str()),
              0);
    EXPECT_TRUE(!std::filesystem::exists(out) || std::filesystem::is_empty(out));
    // Shared stored bytes expand nothing, and are refused all the same.
    const std::string shared = temp / "shared.zip";
    ASSERT_EQ(RunPythonScript("import/zip_tool.py", {"shared", shared, "3"}).exitCode, 0);
    EXPECT_EQ(zip.Unzip(shared.c_str(), out.c_str()), 0);
    EXPECT_TRUE(!std::filesystem::exists(out) || std::filesystem::is_empty(out));

    struct Case {
        const char* method;
        const char* bytes;
        int result;
    };
    // Deflate can shrink data by roughly 1032 to 1 at best, and 1048576 zeros stay within that, so
    // they unpack. Bzip2 packs long runs of zeros far tighter, and its 67108864 bytes are refused.
    for (const Case& c : {Case{"deflate", "1048576", 1}, Case{"bzip2", "67108864", 0}}) {
        SCOPED_TRACE(c.method);
        const std::string archive = temp / (std::string(c.method) + ".zip");
        ASSERT_EQ(RunPythonScript("import/zip_tool.py", {"zeros", archive, "zeros.bin", c.bytes, c.method}).exitCode,
                  0);
        const std::filesystem::path folder = out / c.method;
        EXPECT_EQ(zip.Unzip(archive.c_str(), folder.c_str()), c.result);
        EXPECT_EQ(std::filesystem::exists(folder / "zeros.bin"), c.result == 1);
    }
    EXPECT_EQ(std::filesystem::file_size(out / "deflate" / "zeros.bin"), 1048576u);

    // Half of ten bytes claimed; and 65536 of 70000, a claim that ends where
    // one block read ends.
    for (const char* bytes : {"10", "70000"}) {
        SCOPED_TRACE(bytes);
        const std::string understated = temp / (std::string("understated") + bytes + ".zip");
        ASSERT_EQ(RunPythonScript("import/zip_tool.py", {"understate", understated, bytes}).exitCode, 0);
        const std::filesystem::path folder = out / (std::string("understated") + bytes);
        // With 10 bytes the data passes its claim of 5 at once. With 70000 a read of 65536 bytes
        // ends exactly on the claim, and only looking further shows that more data follows.
        EXPECT_EQ(zip.Unzip(understated.c_str(), folder.c_str()), 0);
        EXPECT_TRUE(!std::filesystem::exists(folder) || std::filesystem::is_empty(folder))
            << "a.txt was read whole, but the unpack stopped at b.txt";
    }
}

// One entry read into memory: its bytes exactly, within the limit, and
// nothing for a missing or unsafe name or an entry longer than it claims.
TEST(InfoZip, AnEntryIsReadIntoMemoryWithinItsLimit)
{
    tev::test::TempDir temp;
    const std::string archive = temp / "entries.zip", zeros = temp / "zeros.zip", understated = temp / "under.zip";
    ASSERT_EQ(RunPythonScript("import/zip_tool.py", {"make", archive, "a.txt=first", "dir/b.txt=second"}).exitCode, 0);
    ASSERT_EQ(RunPythonScript("import/zip_tool.py", {"zeros", zeros, "zeros.bin", "1048576", "deflate"}).exitCode, 0);
    ASSERT_EQ(RunPythonScript("import/zip_tool.py", {"understate", understated, "10"}).exitCode, 0);
    CInfoZip zip;
    // Old content shows that a successful read replaces the string instead of appending to it.
    std::string data = "stale";
    // The limit is inclusive: "second" has 6 bytes and passes with 6, while the table below
    // expects a refusal with 5.
    EXPECT_TRUE(zip.ReadEntry(archive.c_str(), "dir/b.txt", 6, &data));
    EXPECT_EQ(data, "second");
    EXPECT_TRUE(zip.ReadEntry(zeros.c_str(), "zeros.bin", 1048576, &data));
    EXPECT_EQ(data, std::string(1048576, '\0'));
    struct Case {
        std::string archive;
        const char* entry;
        uint64_t limit;
    };
    // The last case has a limit well above the 5 bytes claimed, so it is the data running past the
    // claim that refuses it, not the limit.
    for (const Case& c : {Case{archive, "dir/b.txt", 5}, Case{zeros, "zeros.bin", 1048575}, Case{archive, "c.txt", 99},
                          Case{archive, "../a.txt", 99}, Case{understated, "b.txt", 99}}) {
        SCOPED_TRACE(c.entry);
        // Refilled for each case, since a failed read must also empty the string and not leave old
        // bytes to be taken for the entry.
        data = "stale";
        EXPECT_FALSE(zip.ReadEntry(c.archive.c_str(), c.entry, c.limit, &data));
        EXPECT_TRUE(data.empty());
    }
}

// Notes what an unpack tells a subclass.
class NotedUnzip : public CInfoZip {
public:
    int prepared = 0;
    std::vector<std::pair<std::string, bool>> entries;

protected:
    void PrepareUnpack() override { ++prepared; }
    // Keeps the order of the calls, which the test below compares as well as the names and error
    // marks.
    void OnEntryUnpacked(const std::string& name, bool error) override { entries.emplace_back(name, error); }
};

// Each written entry is reported, a failed one as an error; without folder
// names every file lands in the target folder and of two with one name the
// later one stays.
TEST(InfoZip, AnUnpackReportsItsEntriesAndCanDropTheirFolders)
{
    tev::test::TempDir temp;
    const std::string archive = temp / "two.zip";
    ASSERT_EQ(
        RunPythonScript("import/zip_tool.py", {"make", archive, "a/same.txt=first", "b/same.txt=second", "empty/="})
            .exitCode,
        0);
    NotedUnzip kept;
    // Unzip works here without a LoadUnzipDll call before it.
    EXPECT_EQ(kept.Unzip(archive.c_str(), (temp.Path() / "kept").c_str()), 1);
    EXPECT_EQ(kept.prepared, 1);
    // The folder entry "empty/" is created on disk but not reported; only the two files are.
    EXPECT_EQ(kept.entries, (std::vector<std::pair<std::string, bool>>{{"a/same.txt", false}, {"b/same.txt", false}}));
    EXPECT_EQ(ReadFileText(temp.Path() / "kept/a/same.txt"), "first");
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "kept/empty"));

    NotedUnzip flat;
    // Has to be set before Unzip, which decides the output paths.
    flat.SetUseFolderNames(false);
    EXPECT_EQ(flat.Unzip(archive.c_str(), (temp.Path() / "flat").c_str()), 1);
    EXPECT_EQ(ReadFileText(temp.Path() / "flat/same.txt"), "second");
    std::vector<std::string> written;
    // The recursive walk lists folders as well as files, so a leftover "a", "b" or "empty" would
    // fail the comparison.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.Path() / "flat"))
        written.push_back(std::filesystem::relative(entry.path(), temp.Path() / "flat").string());
    EXPECT_EQ(written, std::vector<std::string>{"same.txt"}) << "one file and no folder";

    const std::string understated = temp / "understated.zip";
    ASSERT_EQ(RunPythonScript("import/zip_tool.py", {"understate", understated, "10"}).exitCode, 0);
    NotedUnzip stopped;
    EXPECT_EQ(stopped.Unzip(understated.c_str(), (temp.Path() / "stopped").c_str()), 0);
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // reported.
    ASSERT_FALSE(stopped.entries.empty());
    // The failed entry comes last because the unpack stops there.
    EXPECT_TRUE(stopped.entries.back().second);
}

TEST(InfoZip, OneHolderOfEachSideAtATime)
{
    CInfoZip first, second;
    // The first test loads this side and never unloads it, so when both run in one process this
    // load succeeds only if destroying the object gives the side back.
    ASSERT_EQ(first.LoadZipDll(), 1);
    EXPECT_EQ(second.LoadZipDll(), 0);
    // Has to be read before GetZipVersion, which sets an error code of its own when the object
    // holds nothing.
    EXPECT_EQ(second.LastError(), 0) << "no error code, only a refusal";
    EXPECT_EQ(second.GetZipVersion(), 0u);
    EXPECT_EQ(second.LastError(), CInfoZip::kNotLoaded);
    EXPECT_GT(first.GetZipVersion(), 0u);
    // Unloading an object that holds nothing comes first; the side becomes free for the load below
    // once its real holder unloads.
    second.UnloadZipDll();
    first.UnloadZipDll();
    EXPECT_EQ(second.LoadZipDll(), 1);
}

} // namespace
