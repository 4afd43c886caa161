/*
 * Two cache file objects share one path, and writes through one are checked through the other and
 * through a plain read of the disk. Outside a BeginAccess bracket the tests call Flush after an
 * access, before the other object takes its turn. Inside a bracket the bytes and the lock are kept
 * until EndAccessNested. Further tests cover a lock held elsewhere, the mutex names and two cache
 * objects over one folder cache.
 */
#include "TestSupport.h"

#include "import/LockedWriteThroughCacheFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Reads past the cache objects and their locks, so bytes still waiting in a dirty range do not
// show up here.
std::string DiskBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LockedWriteThroughCacheFileTest : public ::testing::Test {
protected:
    void OpenBoth()
    {
        bool created = false;
        ASSERT_TRUE(first.Open(path, &created));
        EXPECT_TRUE(created);
        // `created` still holds true from the first call, so Open has to write false itself when
        // the file exists.
        ASSERT_TRUE(second.Open(path, &created));
        EXPECT_FALSE(created);
    }
    std::string ReadAll(CLockedWriteThroughCacheFile& file)
    {
        std::string bytes(size_t(file.Length()), '\0');
        file.Read(0, bytes.data(), int64_t(bytes.size()));
        file.Flush();
        return bytes;
    }

    // Declared before `path`, which is built from it; the files, declared last, are destroyed
    // first.
    tev::test::TempDir temp;
    std::string path = temp / "cache.ZQC2";
    CLockedWriteThroughCacheFile first, second;
};

TEST_F(LockedWriteThroughCacheFileTest, EachFileObjectSeesTheOthersWritesEvenWithinOneClockTick)
{
    OpenBoth();
    first.Write(0, "abcd", 4);
    first.Flush();
    EXPECT_EQ(DiskBytes(path), "abcd");
    EXPECT_EQ(ReadAll(second), "abcd");
    // Same size, written at once: time and size of the file may not change.
    first.Write(0, "wxyz", 4);
    first.Flush();
    EXPECT_EQ(ReadAll(second), "wxyz");
    second.Write(4, "!", 1);
    second.Flush();
    EXPECT_EQ(ReadAll(first), "wxyz!");
    EXPECT_TRUE(first.IsContentValid());
}

TEST_F(LockedWriteThroughCacheFileTest, AFileChangedLongAgoByAnotherWriterIsReadAgain)
{
    OpenBoth();
    first.Write(0, "abcd", 4);
    first.Flush();
    EXPECT_EQ(ReadAll(first), "abcd");
    // Another program, without our locks, and a file time well in the past.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "wxyz!";
    // The temporary stream above is closed by now, so no later write moves the time again. An hour
    // back, a check for a newer time alone would miss the change.
    const auto past = std::filesystem::last_write_time(path) - std::chrono::hours(1);
    std::filesystem::last_write_time(path, past);
    EXPECT_EQ(ReadAll(first), "wxyz!");
}

TEST_F(LockedWriteThroughCacheFileTest, ABracketHoldsTheLockAndAWriteUpgradesIt)
{
    OpenBoth();
    first.BeginAccess();
    EXPECT_EQ(first.Length(), 0);
    EXPECT_EQ(first.GetLockState(), CLockedWriteThroughCacheFile::Shared);
    first.Flush(); // inside the bracket: nothing is given up
    EXPECT_EQ(first.GetLockState(), CLockedWriteThroughCacheFile::Shared);
    first.Write(10, "0123456789", 10);
    first.Write(0, "ABCDE", 5);
    EXPECT_EQ(first.GetLockState(), CLockedWriteThroughCacheFile::Exclusive);
    // One range spans both writes: 0 to 5 and 10 to 20 give start 0 and length 20, the gap
    // included.
    EXPECT_EQ(first.DirtyStart(), 0);
    EXPECT_EQ(first.DirtyLength(), 20);
    EXPECT_EQ(DiskBytes(path), "");
    first.EndAccessNested();
    EXPECT_EQ(first.GetLockState(), CLockedWriteThroughCacheFile::Unlocked);
    // The gap of five bytes is filled with zeros. The literal is split so that \x00 does not
    // swallow the digits after it.
    EXPECT_EQ(DiskBytes(path), std::string("ABCDE\0\0\0\0\x00"
                                           "0123456789",
                                           20));
}

TEST_F(LockedWriteThroughCacheFileTest, ShorteningCutsTheBytesWaitingForTheDisk)
{
    OpenBoth();
    first.BeginAccess();
    first.Write(10, "0123456789", 10);
    first.SetLength(15);
    // Of the waiting bytes 10 to 20 only 10 to 15 remain; the cut to 5 then lies before them all.
    EXPECT_EQ(first.DirtyStart(), 10);
    EXPECT_EQ(first.DirtyLength(), 5);
    first.SetLength(5);
    EXPECT_EQ(first.DirtyLength(), 0);
    first.EndAccessNested();
    EXPECT_EQ(DiskBytes(path), std::string(5, '\0'));
}

TEST_F(LockedWriteThroughCacheFileTest, ALockHeldElsewhereFailsTheAccessAfterTheTimeOut)
{
    CLockedWriteThroughCacheFile impatient(30);
    bool created = false;
    ASSERT_TRUE(impatient.Open(path, &created));
    const int other = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    // An F_OFD_SETLK lock belongs to the open file, not the process, so it can conflict within
    // this one process. The zeroed fields make it start at byte 0.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_len = 1;
    ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &range), 0);
    try {
        impatient.Length();
        ADD_FAILURE() << "no lock violation";
    } catch (const CacheFileError& e) {
        EXPECT_NE(e.text.find("lock violation"), std::string::npos);
    }
    EXPECT_EQ(impatient.GetLockState(), CLockedWriteThroughCacheFile::Unlocked);
    ::close(other);
    EXPECT_EQ(impatient.Length(), 0);
    impatient.Flush();
}

TEST(CacheMutexName, PathThenPrefixUnlessTheNameGrowsTooLong)
{
    EXPECT_EQ(MakeCacheMutexName("/media/a\\b.ZQC2"), "~media~a~b.ZQC2ZQLWTCF_MUTEX_");
    const std::string longPath = "/" + std::string(249, 'x');
    const std::string name = MakeCacheMutexName(longPath);
    // 250 characters and the 14 of the prefix would make 264; the prefix now leads and 236 are
    // left for the path.
    EXPECT_EQ(name.size(), 250u);
    EXPECT_EQ(name.rfind("ZQLWTCF_MUTEX_", 0), 0u);
    EXPECT_EQ(MakeCacheMutexName(std::string(400, 'y')).size(), 259u);
}

TEST(LockedCacheObjects, TwoCacheObjectsShareOneFolderCache)
{
    tev::test::TempDir temp;
    tev::test::IsolateUserFolders(temp.Path());
    const std::string media = temp / "clip.avi";
    std::ofstream(media) << "media";
    CFileRelatedCacheObject writer(GetLockedWriteThroughCacheFileFactory());
    CFileRelatedCacheObject reader(GetLockedWriteThroughCacheFileFactory());
    ASSERT_TRUE(reader.Open(media.c_str(), nullptr));
    // The reader looks before the object exists, so the 5 below proves it does not hold on to its
    // first answer.
    EXPECT_EQ(reader.GetObjectSize(7), 0);
    ASSERT_TRUE(writer.Open(media.c_str(), nullptr));
    ASSERT_TRUE(writer.WriteObject(7, "thumb", 5, 0, 5));
    char back[6] = {};
    EXPECT_EQ(reader.GetObjectSize(7), 5);
    ASSERT_TRUE(reader.ReadObject(7, back, 5, 0));
    EXPECT_STREQ(back, "thumb");
}

} // namespace
