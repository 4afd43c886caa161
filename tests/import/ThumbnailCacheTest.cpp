/*
 * Checks the thumbnail cache from its settings down to the bytes of a record. The fixture
 * redirects the user folders to a temporary one, then creates a small media file and a picture
 * whose longer side matches the default size of 48. A thumbnail is stored through one cache object
 * and read through another, so what returns has passed through the stored file. Changing the
 * settings, the media file or its side-car between the two must make the record count as absent.
 */
#include "TestSupport.h"
#include "tests/support/ThumbnailSettings.h"

#include "import/LockedWriteThroughCacheFile.h"
#include "import/ThumbnailCache.h"

#include "core/RecordFields.h"
#include "pictures/DibToolkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using tev::test::SetThumbnailSetting;

// A picture whose every pixel differs from its neighbours.
BITMAPINFOHEADER* Gradient(int32_t width, int32_t height)
{
    // The caller owns the picture and frees it with FreeDib.
    BITMAPINFOHEADER* dib = AllocDib(width, height, 24);
    for (int32_t y = 0; y < height; ++y) {
        BYTE* row = DibRowAddress(dib, DibBits(dib), y);
        for (int32_t x = 0; x < width; ++x) {
            // At 48 by 27 the largest values are 47 * 5 = 235 and 26 * 9 = 234, so no byte wraps
            // round and the gradient stays smooth enough for JPEG.
            row[3 * x] = BYTE(x * 5);
            row[3 * x + 1] = BYTE(y * 9);
            row[3 * x + 2] = BYTE(128);
        }
    }
    return dib;
}

// Returns the largest difference between two bytes at the same place. The byte count is taken from
// the first picture, so both must have the same dimensions and bit depth.
int MaxDifference(const BITMAPINFOHEADER* a, const BITMAPINFOHEADER* b)
{
    int worst = 0;
    const int32_t bytes = DibHeight(a) * DibRowBytes(a);
    for (int32_t i = 0; i < bytes; ++i)
        worst = std::max(worst, std::abs(int(DibBits(a)[i]) - int(DibBits(b)[i])));
    return worst;
}

class ThumbnailCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, so that the settings and cache files the tests touch belong to this
        // temporary folder.
        tev::test::IsolateUserFolders(temp.Path());
        std::ofstream(media) << "movie";
        picture = Gradient(48, 27);
    }
    void TearDown() override { FreeDib(picture); }
    // Writes through one object, answers what a fresh object reads.
    BITMAPINFOHEADER* StoreAndReadBack()
    {
        {
            // The inner scope ends both objects before ReadBack opens its own, so nothing can be
            // answered from their memory.
            CFileRelatedCacheObject cache(GetLockedWriteThroughCacheFileFactory());
            CZqExtendedThumbnailInfoObject writer(&cache);
            EXPECT_TRUE(writer.OpenForFile(media.c_str(), nullptr));
            EXPECT_TRUE(writer.WriteThumbnail(picture));
        }
        return ReadBack();
    }
    // Null means the record is missing, stale or unreadable; otherwise the caller owns the picture
    // and must free it.
    BITMAPINFOHEADER* ReadBack()
    {
        CFileRelatedCacheObject cache(GetLockedWriteThroughCacheFileFactory());
        CZqExtendedThumbnailInfoObject reader(&cache);
        EXPECT_TRUE(reader.OpenForFile(media.c_str(), nullptr));
        BITMAPINFOHEADER* dib = nullptr;
        LONG bytes = 0;
        if (!reader.IsThumbnailUpToDate() || !reader.ReadThumbnail(&dib, &bytes))
            return nullptr;
        EXPECT_EQ(bytes, PackedDibSize(dib));
        return dib;
    }

    tev::test::TempDir temp;
    std::string media = temp / "clip.mp4";
    BITMAPINFOHEADER* picture = nullptr;
};

// Reading the settings also stores the defaults, which is why Size can be queried from the key
// directly afterwards.
TEST_F(ThumbnailCacheTest, MissingSettingsAreWrittenWithTheirDefaults)
{
    const ThumbnailCacheSettings settings = ReadThumbnailCacheSettings();
    EXPECT_EQ(settings.enabled, 1);
    EXPECT_EQ(settings.format, THUMBNAIL_FORMAT_JPEG);
    EXPECT_EQ(settings.size, 48);
    EXPECT_EQ(settings.jpegQuality, 75);
    HKEY key = OpenThumbnailCacheKey();
    // Starts with a type and a value that differ from the expected ones, so a match shows that the
    // query filled them in.
    DWORD type = 99, value = 0, size = sizeof value;
    ASSERT_EQ(RegQueryValueEx(key, "Size", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_NONE);
    EXPECT_EQ(value, 48u);
    SetThumbnailSetting("Enabled", 0);
    EXPECT_FALSE(IsThumbnailCacheEnabled());
}

// The longer side must equal the size exactly: 50x20 is too long and 47x47 too short. 0x48 has the
// right longer side but is refused for its empty width.
TEST_F(ThumbnailCacheTest, OnlyPicturesWhoseLongerSideIsTheSizeAreAccepted)
{
    const CThumbnailCacheObjectBase base;
    const struct {
        int32_t width, height;
        bool accepted;
    } cases[] = {{48, 27, true}, {27, 48, true}, {48, 48, true}, {50, 20, false}, {47, 47, false}, {0, 48, false}};
    for (const auto& c : cases)
        EXPECT_EQ(base.IsAcceptedSize(c.width, c.height), c.accepted) << c.width << "x" << c.height;
}

TEST_F(ThumbnailCacheTest, AThumbnailComesBackInEitherFormat)
{
    BITMAPINFOHEADER* jpeg = StoreAndReadBack();
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->biWidth, 48);
    EXPECT_EQ(jpeg->biHeight, 27);
    // JPEG loses detail, so bytes may differ by up to 40; the bitmap format below must return them
    // unchanged.
    EXPECT_LE(MaxDifference(jpeg, picture), 40);
    FreeDib(jpeg);

    SetThumbnailSetting("Format", THUMBNAIL_FORMAT_BITMAP);
    EXPECT_EQ(ReadBack(), nullptr); // the JPEG record counts as absent now
    BITMAPINFOHEADER* bitmap = StoreAndReadBack();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(MaxDifference(bitmap, picture), 0);
    FreeDib(bitmap);

    // The stored picture is 48 wide and no longer fits a size of 64.
    SetThumbnailSetting("Size", 64, REG_NONE);
    EXPECT_EQ(ReadBack(), nullptr);
}

TEST_F(ThumbnailCacheTest, ChangingTheMediaFileOrItsSideCarMakesTheThumbnailStale)
{
    BITMAPINFOHEADER* fresh = StoreAndReadBack();
    ASSERT_NE(fresh, nullptr);
    FreeDib(fresh);
    // The media file is unchanged here: a side-car appearing beside it is enough. Storing again
    // takes the side-car into account, so the thumbnail is current once more.
    std::ofstream(CZqFileDateSizeInfoObject::SideCarPath(media)) << "side";
    EXPECT_EQ(ReadBack(), nullptr);
    fresh = StoreAndReadBack();
    ASSERT_NE(fresh, nullptr);
    FreeDib(fresh);
    // Appending changes the length from 5 to 12 bytes, so the file differs even if its time stamp
    // does not.
    std::ofstream(media, std::ios::app) << " longer";
    EXPECT_EQ(ReadBack(), nullptr);
}

// 4x4 pixels are less than one 8x8 JPEG block, so the encoder has to cope with a partly filled
// one.
TEST_F(ThumbnailCacheTest, ATinyPictureIsStillEncoded)
{
    SetThumbnailSetting("Size", 4, REG_NONE);
    const CThumbnailCacheObjectBase base;
    BITMAPINFOHEADER* tiny = Gradient(4, 4);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(base.DibToJpegBuffer(tiny, &jpeg));
    BITMAPINFOHEADER* back = nullptr;
    ASSERT_TRUE(base.JpegBufferToDib(jpeg.data(), int64_t(jpeg.size()), &back));
    EXPECT_EQ(back->biWidth, 4);
    FreeDib(back);
    FreeDib(tiny);
}

TEST_F(ThumbnailCacheTest, MalformedBitmapRecordsAreRefused)
{
    SetThumbnailSetting("Format", THUMBNAIL_FORMAT_BITMAP);
    const CThumbnailCacheObjectBase base;
    std::vector<uint8_t> good;
    ASSERT_TRUE(base.EncodeThumbnailRecord(picture, &good));
    BITMAPINFOHEADER* dib = nullptr;
    ASSERT_TRUE(base.DecodeThumbnailRecord(good.data(), int64_t(good.size()), &dib));
    FreeDib(dib);
    // Each case changes one header field or keeps fewer bytes.
    const struct {
        const char* what;
        int at;
        uint32_t value;
        size_t kept; // 0: all
    } cases[] = {{"header size", 4, 41, 0},
                 {"bit count", 18, 32, 0},
                 {"compression", 20, 1, 0},
                 {"width", 8, 49, 0},
                 {"height", 12, 0, 0},
                 {"format", 0, 2, 0},
                 {"pixels short", 0, 1, good.size() - 1},
                 {"no header", 0, 1, 4 + 39}};
    for (const auto& c : cases) {
        // Each case starts from an intact copy. The bit count is a 16-bit field, and a 32-bit
        // write at 18 would also change the compression at 20.
        std::vector<uint8_t> record = good;
        if (c.at == 18)
            PutU16(record.data(), c.at, uint16_t(c.value));
        else
            PutU32(record.data(), c.at, c.value);
        if (c.kept)
            record.resize(c.kept);
        EXPECT_FALSE(base.DecodeThumbnailRecord(record.data(), int64_t(record.size()), &dib)) << c.what;
        // A refused record must leave the pointer null, so the caller has nothing to free.
        EXPECT_EQ(dib, nullptr);
    }
}

} // namespace
