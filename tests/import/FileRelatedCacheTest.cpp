/*
 * Checks the cache file that stores numbered objects for the media files of a folder, down to its
 * byte offsets. Open chooses the cache file and the entry from the media path; WriteObject,
 * ReadObject and GetObjectSize then work on that entry. A Python script lists what is in the file,
 * so a mistake made alike in writing and reading still shows. An open cache object keeps others
 * from opening its file, so several tests close one at the end of a block before the file is
 * opened again or patched. The remaining tests cover damaged files, places that must not be
 * written, and discs.
 */
#include "AsNobody.h"
#include "PrivateMounts.h"
#include "TestSupport.h"

#include "import/FileRelatedCache.h"
#include "import/LockedWriteThroughCacheFile.h"

#include "core/RecordFields.h"
#include "platform/mmio/FileSystem.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using tev::test::RunPythonScript;

// Cache files are read back by read_cache.py, which walks them on its own.
class FileRelatedCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user's folders are moved into the temporary folder before a cache is opened, because
        // the cache for discs is written there.
        tev::test::IsolateUserFolders(temp.Path());
        std::filesystem::create_directories(media);
    }
    // Makes the file next to the cache. Its content plays no part in what the tests expect; the
    // entry in the cache is named after the file.
    std::string Media(const std::string& name)
    {
        const std::string path = (media / name).string();
        std::ofstream(path) << "media";
        return path;
    }
    // One cache file serves all the media in a folder, with one entry for each of them.
    std::string CacheFile() const { return (media / "ZQFileRelatedCache.ZQC2").string(); }
    std::string Listed(const std::string& file) { return RunPythonScript("import/read_cache.py", {file}).output; }
    static std::string Hex(const std::vector<uint8_t>& bytes)
    {
        std::string out;
        char two[3];
        for (uint8_t b : bytes) {
            std::snprintf(two, sizeof two, "%02x", b);
            out += two;
        }
        return out;
    }
    // Rising bytes from a chosen start, wrapping after 255, so data copied to a shifted place does
    // not compare equal.
    static std::vector<uint8_t> Bytes(size_t n, uint8_t first)
    {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = uint8_t(first + i);
        return v;
    }
    // Overwrites one 32-bit field of the cache file. Opening for reading and writing together
    // keeps the rest of the file, where writing alone would empty it.
    void Patch(int64_t at, int32_t value)
    {
        std::fstream f(CacheFile(), std::ios::in | std::ios::out | std::ios::binary);
        uint8_t field[4];
        PutI32(field, 0, value);
        f.seekp(at);
        f.write(reinterpret_cast<const char*>(field), 4);
    }

    tev::test::TempDir temp;
    std::filesystem::path media = temp.Path() / "media";
};

TEST_F(FileRelatedCacheTest, ObjectsAreLaidOutAsTheFormatSaysAndGrowAtTheEnd)
{
    CFileRelatedCacheObject cache;
    ASSERT_TRUE(cache.Open(Media("a.png").c_str(), nullptr));
    EXPECT_EQ(cache.GetCachePath(), CacheFile());
    // Opening writes only the 16 bytes of the file header; the entry for a.png appears with the
    // first object.
    EXPECT_EQ(Listed(CacheFile()), "file 16 wasted 0\n");

    const std::vector<uint8_t> data = Bytes(100, 1);
    ASSERT_TRUE(cache.WriteObject(5, data.data(), 100, 0, 100));
    // 16 bytes of file header, 268 of entry, 12 of object header and 100 of data make 396, and the
    // object starts at 16 + 268 = 284.
    EXPECT_EQ(Listed(CacheFile()), "file 396 wasted 0\nentry 16 a.png\nobject 284 5 100 " + Hex(data) + "\n");

    // Growing moves the object to the end with its data; the old place is waste.
    ASSERT_TRUE(cache.WriteObject(5, nullptr, 0, 0, 200));
    std::vector<uint8_t> grown = data;
    grown.resize(200);
    EXPECT_EQ(Listed(CacheFile()), "file 608 wasted 104\nentry 16 a.png\nobject 396 5 200 " + Hex(grown) + "\n");
    EXPECT_EQ(cache.GetObjectSize(5), 200);

    // Reads are clipped to the object; past its end nothing is copied.
    uint8_t buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    // The data starts at 1, so offset 96 holds 97, or 0x61. Four bytes of the first writing are
    // followed by four zeros from the growth.
    EXPECT_TRUE(cache.ReadObject(5, buffer, 8, 96));
    EXPECT_EQ(Hex({buffer, buffer + 8}), "6162636400000000");
    // Reading past the end still returns true, so the result says that the object exists and not
    // that bytes were copied. A missing object returns false and has size 0.
    EXPECT_TRUE(cache.ReadObject(5, buffer, 8, 500));
    EXPECT_FALSE(cache.ReadObject(6, buffer, 8, 0));
    EXPECT_EQ(cache.GetObjectSize(6), 0);
}

TEST_F(FileRelatedCacheTest, DeletingAnEntryRelinksTheChainAndNewEntriesFollowTheLast)
{
    // Each entry with its object takes 268 + 12 + 1000 = 1280 bytes, so the five start at 16,
    // 1296, 2576, 3856 and 5136.
    const std::vector<uint8_t> data = Bytes(1000, 0);
    {
        CFileRelatedCacheObject cache;
        // The same cache object is opened for one file after another, and each Open moves it on to
        // that file's entry.
        for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"}) {
            ASSERT_TRUE(cache.Open(Media(name).c_str(), nullptr));
            ASSERT_TRUE(cache.WriteObject(1, data.data(), 1000, 0, 1000));
        }
        // Takes out the entry at 2576, in the middle of the chain, while e.png is the one open.
        // The link of b.png must then lead to d.png, or the listing would lose the rest. The space
        // is not reused: f.png goes to the end, at 6416.
        ASSERT_TRUE(cache.RemoveEntry((media / "c.png").c_str(), nullptr));
        ASSERT_TRUE(cache.Open(Media("f.png").c_str(), nullptr));
        ASSERT_TRUE(cache.WriteObject(2, data.data(), 1, 0, 1));
    }
    // 1280 wasted of 6697 bytes: below a quarter, nothing was rewritten.
    std::string expected = "file 6697 wasted 1280\n";
    for (const auto& [at, name] : {std::pair{16, "a.png"}, {1296, "b.png"}, {3856, "d.png"}, {5136, "e.png"}})
        expected += "entry " + std::to_string(at) + " " + name + "\nobject " + std::to_string(at + 268) + " 1 1000 " +
                    Hex(data) + "\n";
    expected += "entry 6416 f.png\nobject 6684 2 1 00\n";
    EXPECT_EQ(Listed(CacheFile()), expected);

    // Another cache object reads the same directory from the file.
    CFileRelatedCacheObject again;
    std::vector<std::string> keys;
    std::string key;
    for (bool more = again.FindFirst(media.c_str(), nullptr, &key); more; more = again.FindNext(&key))
        keys.push_back(key);
    // Sorted because the test does not rely on the order in which the keys are found.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"a.png", "b.png", "d.png", "e.png", "f.png"}));
}

TEST_F(FileRelatedCacheTest, WastePastAQuarterRewritesTheFileWithTheLiveData)
{
    CFileRelatedCacheObject cache;
    ASSERT_TRUE(cache.Open(Media("a.png").c_str(), nullptr));
    const std::vector<uint8_t> other = Bytes(40, 100);
    ASSERT_TRUE(cache.WriteObject(9, other.data(), 40, 0, 40));
    std::vector<uint8_t> data = Bytes(300, 0);
    // Object 3 cannot grow in place, so each larger size is written at the end. After the step to
    // 200 the file has 660 bytes with 104 wasted, under a quarter. The step to 300 takes the waste
    // to 308, which is past it, and the file is rewritten with both objects closed up.
    for (int32_t size = 100; size <= 300; size += 100)
        ASSERT_TRUE(cache.WriteObject(3, data.data(), size, 0, size));
    // 100 + 4 and 200 + 4 moved away: 308 of 1028 bytes; the third growth
    // passes a quarter and compacts.
    EXPECT_EQ(Listed(CacheFile()), "file " + std::to_string(16 + 268 + 52 + 312) +
                                       " wasted 0\nentry 16 a.png\nobject 284 9 40 " + Hex(other) +
                                       "\nobject 336 3 300 " + Hex(data) + "\n");
}

TEST_F(FileRelatedCacheTest, DamagedFilesStartEmptyAndNeverLoop)
{
    const std::string a = Media("a.png");
    const uint8_t byte = 1;
    {
        CFileRelatedCacheObject cache;
        ASSERT_TRUE(cache.Open(a.c_str(), nullptr));
        ASSERT_TRUE(cache.WriteObject(1, &byte, 1, 0, 1));
        ASSERT_TRUE(cache.WriteObject(2, &byte, 1, 0, 1));
    }
    // One 32-bit field to overwrite in a good file that holds one entry with two objects.
    struct Damage {
        const char* what;
        int64_t at;
        int32_t value;
    };
    // Links count from the end of the header they stand in. The entry at 16 is 268 bytes long, so
    // -268 leads back to 16, and -12 does the same for the object header at 284. Offset 12 holds
    // the place of the first entry, and 292 the size of the first object.
    const Damage damages[] = {
        {"entry chain points at itself", 16, -268},
        {"first entry beyond the file", 12, 100000},
        {"object chain points at itself", 284, -12},
        {"object larger than the file", 292, 0x7FFFFFF0},
    };
    for (const Damage& d : damages) {
        // Each kind of damage starts from a newly written file, so the offsets above hold and no
        // earlier damage is carried along.
        std::filesystem::remove(CacheFile());
        {
            CFileRelatedCacheObject cache;
            ASSERT_TRUE(cache.Open(a.c_str(), nullptr));
            ASSERT_TRUE(cache.WriteObject(1, &byte, 1, 0, 1));
            ASSERT_TRUE(cache.WriteObject(2, &byte, 1, 0, 1));
        }
        Patch(d.at, d.value);
        CFileRelatedCacheObject cache;
        uint8_t out = 0;
        if (cache.Open(a.c_str(), nullptr)) {
            // An unreadable directory starts empty; a bad object chain fails the call.
            EXPECT_FALSE(cache.ReadObject(2, &out, 1, 0)) << d.what;
            // Writing must work again where the directory was damaged, at offsets 12 and 16, since
            // the cache then starts empty. From 284 on the objects themselves are damaged, and
            // there the write may fail.
            EXPECT_TRUE(cache.WriteObject(3, &byte, 1, 0, 1) || d.at >= 284) << d.what;
        }
    }
}

TEST_F(FileRelatedCacheTest, ContentsThatAreNoCacheStartEmptyAndBecomeOne)
{
    const std::string a = Media("a.png");
    const uint8_t byte = 7;
    // An empty file, one shorter than the header, a header of nothing but 0xFF, and one whose
    // first entry lies at -1. The lengths are stated because the last one contains zero bytes.
    for (const std::string& content : {std::string(), std::string("junk!"), std::string(16, '\xFF'),
                                       std::string("\x10\0\0\0\x02\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF", 16)}) {
        std::ofstream(CacheFile(), std::ios::binary | std::ios::trunc) << content;
        CFileRelatedCacheObject cache;
        ASSERT_TRUE(cache.Open(a.c_str(), nullptr)) << content.size();
        uint8_t out = 0;
        EXPECT_FALSE(cache.ReadObject(1, &out, 1, 0));
        EXPECT_EQ(cache.GetObjectSize(1), 0);
        ASSERT_TRUE(cache.WriteObject(1, &byte, 1, 0, 1));
        // 16 + 268 + 12 + 1 = 297 bytes, the same for every content, so nothing of what was there
        // before is left in the file.
        EXPECT_EQ(Listed(CacheFile()), "file 297 wasted 0\nentry 16 a.png\nobject 284 1 1 07\n") << content.size();
    }
}

// Whatever lies under the cache's name that is no plain file is never
// opened, emptied or followed, with either way of opening the file.
TEST_F(FileRelatedCacheTest, ACacheNameThatIsNoPlainFileIsLeftAlone)
{
    const std::string a = Media("a.png");
    // Lies outside the media folder and can be reached from the cache's name only through the
    // link, so a change to it means that the link was followed.
    const std::filesystem::path precious = temp.Path() / "precious.txt";
    const std::filesystem::path elsewhere = temp.Path() / "elsewhere";
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a link to a file", [&] { std::filesystem::create_symlink(precious, CacheFile()); }},
        {"a link to nothing", [&] { std::filesystem::create_symlink(elsewhere, CacheFile()); }},
        {"a folder", [&] { std::filesystem::create_directory(CacheFile()); }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(CacheFile().c_str(), 0644), 0); }},
    };
    for (IFileRelatedCacheObjectFileAccessFactory* access :
         {GetDefaultCacheFileAccess(), GetLockedWriteThroughCacheFileFactory()})
        for (const Case& c : cases) {
            std::ofstream(precious) << "the user's own words";
            c.make();
            {
                CFileRelatedCacheObject cache(access);
                EXPECT_FALSE(cache.Open(a.c_str(), nullptr)) << c.what;
                const uint8_t byte = 1;
                // After a refused Open there is no entry to write to, and the write must fail too
                // and not create the file late.
                EXPECT_FALSE(cache.WriteObject(1, &byte, 1, 0, 1)) << c.what;
            }
            std::stringstream kept;
            kept << std::ifstream(precious).rdbuf();
            EXPECT_EQ(kept.str(), "the user's own words") << c.what;
            // Creating a file through the link to nothing would make this target appear.
            EXPECT_FALSE(std::filesystem::exists(elsewhere)) << c.what;
            // Removes the link itself and not what it points to, which clears the name for the
            // next case.
            std::filesystem::remove(CacheFile());
        }
}

TEST_F(FileRelatedCacheTest, NoCacheFileGoesWhereTheUserMayNotWrite)
{
    // A folder of someone else's, and beside it one the user may write.
    const std::filesystem::path shared = temp.Path() / "shared";
    std::filesystem::create_directories(shared);
    std::ofstream(shared / "a.png") << "media";
    // The other user has to be able to pass through the temporary folder; otherwise each Open
    // would fail for that reason alone.
    ASSERT_EQ(::chmod(temp.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(media.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
    // A cache file there that anyone may write is not written either.
    const std::filesystem::path other = temp.Path() / "other";
    std::filesystem::create_directories(other);
    std::ofstream(other / "a.png") << "media";
    std::ofstream(other / "ZQFileRelatedCache.ZQC2") << "not ours";
    ASSERT_EQ(::chmod((other / "ZQFileRelatedCache.ZQC2").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(other.c_str(), 0755), 0);
    const std::string writable = Media("a.png");
    // Each step returns its own number, so a failure names the step, and 0 means that all of them
    // passed. The writable folder is tried last as the counter-check: it shows that the refusals
    // before it come from the folders and not from the user.
    EXPECT_EQ(tev::test::RunAsNobody([&] {
                  CFileRelatedCacheObject cache;
                  if (cache.Open((shared / "a.png").c_str(), nullptr))
                      return 1;
                  if (std::filesystem::exists(shared / "ZQFileRelatedCache.ZQC2"))
                      return 2;
                  if (cache.Open((other / "a.png").c_str(), nullptr))
                      return 4;
                  const uint8_t byte = 1;
                  if (!cache.Open(writable.c_str(), nullptr) || !cache.WriteObject(1, &byte, 1, 0, 1))
                      return 3;
                  return 0;
              }),
              0);
    EXPECT_NE(Listed(CacheFile()).find("entry 16 a.png"), std::string::npos);
    std::stringstream left;
    left << std::ifstream(other / "ZQFileRelatedCache.ZQC2").rdbuf();
    EXPECT_EQ(left.str(), "not ours");

    // A medium mounted read-only, which even its owner cannot write.
    const std::string point = (temp.Path() / "stick").string();
    EXPECT_EQ(tev::test::InPrivateMounts([&]() -> std::string {
                  if (std::string failed = tev::test::MountTmpfs(point); !failed.empty())
                      return failed;
                  // The media file has to be written before the medium is remounted read-only. The
                  // function returns an empty text on success, and otherwise the reason it failed.
                  std::ofstream(point + "/a.png") << "media";
                  if (::mount(nullptr, point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                      return "no read-only remount";
                  CFileRelatedCacheObject cache;
                  if (cache.Open((point + "/a.png").c_str(), nullptr))
                      return "a cache opened on a read-only medium";
                  if (std::filesystem::exists(point + "/ZQFileRelatedCache.ZQC2"))
                      return "a cache file made on a read-only medium";
                  return {};
              }),
              "");
}

TEST_F(FileRelatedCacheTest, KeysFitTheirFieldAndCleanUpDropsMissingMedia)
{
    CFileRelatedCacheObject cache;
    // This name has 260 characters, so its closing zero would be the 261st.
    EXPECT_FALSE(cache.Open((media / (std::string(259, 'k') + "x")).c_str(), nullptr)); // no room for the zero
    const uint8_t byte = 1;
    for (const char* name : {"kept.png", "gone.png"}) {
        ASSERT_TRUE(cache.Open(Media(name).c_str(), nullptr));
        ASSERT_TRUE(cache.WriteObject(1, &byte, 1, 0, 1));
    }
    // A key no file can carry: one name longer than the file system allows.
    ASSERT_TRUE(cache.Open((media / std::string(256, 'n')).c_str(), nullptr));
    ASSERT_TRUE(cache.WriteObject(1, &byte, 1, 0, 1));
    std::filesystem::remove(media / "gone.png");
    ASSERT_TRUE(cache.CleanUpFolder(media.c_str()));
    // The clean-up leaves one entry with one object, 16 + 268 + 12 + 1 = 297 bytes, with no waste
    // from the two that were dropped.
    EXPECT_EQ(Listed(CacheFile()), "file 297 wasted 0\nentry 16 kept.png\nobject 284 1 1 01\n");
}

TEST_F(FileRelatedCacheTest, ASecondOpenerOfTheFileIsRefused)
{
    // Both objects live in the same process, so a lock that only kept other processes out would
    // let the second one through.
    CFileRelatedCacheObject first, second;
    ASSERT_TRUE(first.Open(Media("a.png").c_str(), nullptr));
    EXPECT_FALSE(second.Open((media / "a.png").c_str(), nullptr));
}

TEST_F(FileRelatedCacheTest, CdMediaAreCachedPerDiscInTheUsersCdCacheFolder)
{
    const std::filesystem::path disc = temp.Path() / "disc";
    std::filesystem::create_directories(disc / "video");
    std::ofstream(disc / "video" / "a.mpg") << "media";
    // Declares the folder to be the root of a CD drive, so that paths below it count as media on a
    // disc. The setting applies beyond this test, which is why it is withdrawn at the end.
    SetDriveRoot('R', disc.c_str(), DRIVE_CDROM);
    const DWORD serial = 1234;
    const std::string clip = (disc / "video" / "a.mpg").string();

    CFileRelatedCacheObject plain;
    EXPECT_FALSE(plain.Open(clip.c_str(), &serial)); // the base class has no CD location

    CFileRelatedCacheObjectForCDMedia cache;
    std::string path, key;
    // The serial number names the cache file. One file serves the whole disc, so the key is the
    // path from the disc's root, "/video/a.mpg", and not the bare name; two folders may hold files
    // of the same name. The result is the length of that key.
    const int32_t length = cache.GetCacheFilePath(clip.c_str(), &serial, &path, &key);
    EXPECT_EQ(length, int32_t(key.size()));
    EXPECT_EQ(key, "/video/a.mpg");
    EXPECT_EQ(std::filesystem::path(path).filename(), "CD-1234.ZQC2");
    EXPECT_EQ(path.rfind(temp.Path().string(), 0), 0u) << path; // inside the user's own folders
    ASSERT_TRUE(cache.Open(clip.c_str(), &serial));
    const uint8_t byte = 1;
    ASSERT_TRUE(cache.WriteObject(1, &byte, 1, 0, 1));
    EXPECT_NE(Listed(path).find("entry 16 /video/a.mpg"), std::string::npos);

    HKEY settings = nullptr;
    // RegOpenKeyEx does not create a key, so this one has to exist by now.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Orvex\\Common\\ThumbnailCache", 0, KEY_ALL_ACCESS, &settings),
              ERROR_SUCCESS);
    const DWORD off = 0;
    RegSetValueEx(settings, "CD-Cache-enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
    RegCloseKey(settings);
    CFileRelatedCacheObjectForCDMedia disabled;
    EXPECT_FALSE(disabled.Open(clip.c_str(), &serial));
    SetDriveRoot('R', nullptr);
}

} // namespace
