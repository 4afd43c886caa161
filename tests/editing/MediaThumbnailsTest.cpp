/*
 * Checks how thumbnails of pictures and videos are decoded, cached, served again and drawn into
 * bitmaps. The sources are made by ffmpeg in a media folder, where the cache file appears beside
 * them. A first request returns the decoded picture and stores a reduced copy, and a later one
 * returns that copy with a longer side of 48 pixels, so the tests tell a miss from a hit by the
 * width and depend on the order of requests. Colours are judged by a script against a raw frame of
 * the same source. The thumbnails handed out belong to the caller, who frees them with FreeDib.
 */
#include "tests/support/LoaderFixture.h"
#include "tests/support/ThumbnailSettings.h"

#include "editing/MediaThumbnails.h"

#include "import/FileKinds.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using tev::test::SetThumbnailSetting;

// A smooth picture (so that differently filtered downscales agree); in the
// video the blue channel tells the time.
const char* kGradient = "geq=r='X*255/W':g='Y*255/H':b='128+T*40'";

class MediaThumbnailsTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        media = dir / "media";
    }
    // The picture made by ffmpeg at the time, as raw RGB (top row first).
    std::string RawFrame(const std::string& file, const char* at)
    {
        // There is one raw file for the whole test, overwritten by each call, so a returned path
        // is good only until the next RawFrame.
        const std::string raw = dir / "frame.rgb";
        loader::Run({"ffmpeg", "-v", "error", "-y", "-ss", at, "-i", file, "-frames:v", "1", "-f", "rawvideo",
                     "-pix_fmt", "rgb24", raw});
        return raw;
    }
    // The largest colour difference between a thumbnail and the raw picture
    // scaled to its size by check_thumbnail.py.
    int Difference(const BITMAPINFOHEADER* dib, const std::string& raw, int width, int height)
    {
        const std::string bmp = dir / "thumbnail.bmp";
        // The script works on files, so the thumbnail is written out as a BMP first.
        EXPECT_TRUE(SaveDibAsBmp(bmp, dib, DibBits(dib)));
        const tev::test::CommandResult r = tev::test::RunPythonScript(
            "editing/check_thumbnail.py", {bmp, raw, std::to_string(width), std::to_string(height)});
        // atoi gives 0 for text that is no number, which would look like a perfect match, so the
        // exit code is checked as well.
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return std::atoi(r.output.c_str());
    }
    // The name's extension decides the format ffmpeg writes. A still is taken at time 0, so its
    // blue channel is 128 all over while red and green rise across and down the picture.
    std::string Picture(int width, int height, const std::string& name = "picture.png")
    {
        const std::string png = media + "/" + name;
        loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                     "nullsrc=s=" + std::to_string(width) + "x" + std::to_string(height) + "," + kGradient, "-frames:v",
                     "1", png});
        return png;
    }

    std::string media;
};

TEST(ThumbnailFrame, AShortVideoIsShownByItsMiddleFrame)
{
    // Half the length, but at most 1000: 1500 gives 750, while 2002 would give 1001 and is cut to
    // 1000. Half of 1 << 33 is 1 << 32, whose low 32 bits are all zero, so the row fails if the
    // length is narrowed to 32 bits before the comparison. A negative length gives 1000, a zero
    // length 0.
    const struct {
        LONGLONG length, at;
    } cases[] = {{1500, 750}, {2001, 1000}, {2002, 1000}, {1LL << 33, 1000}, {0, 0}, {-5, 1000}};
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailFramePosition(c.length), c.at) << c.length;
}

TEST_F(MediaThumbnailsTest, APictureIsCachedReducedAndServedFromTheCacheTheNextTime)
{
    const std::string png = Picture(200, 100);
    LONG size = 0;
    // Nothing is cached yet, so the picture comes in its full 200 pixels; the same call leaves the
    // reduced copy for the next one.
    BITMAPINFOHEADER* full = GetPictureThumbnail(png.c_str(), &size, false);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->biWidth, 200);
    EXPECT_EQ(size, PackedDibSize(full));
    FreeDib(full);
    EXPECT_TRUE(std::filesystem::exists(media + "/ZQFileRelatedCache.ZQC2"));

    // Served from the cache: the longer side becomes 48 and the shorter one 48 * 100 / 200 = 24.
    BITMAPINFOHEADER* cached = GetPictureThumbnail(png.c_str(), &size, false);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->biWidth, 48);
    EXPECT_EQ(cached->biHeight, 24);
    EXPECT_LE(Difference(cached, RawFrame(png, "0"), 200, 100), 16);
    FreeDib(cached);

    // A picture is no video, whatever the cache holds of it.
    EXPECT_EQ(GetVideoThumbnail(png.c_str(), nullptr, 0, GUID{}, nullptr), nullptr);
}

TEST_F(MediaThumbnailsTest, AJpegIsDecodedNoLargerThanTheCachedThumbnailNeeds)
{
    // Reduced by 1/8, 1/4 or 1/2 as long as the longer side keeps the
    // cache's 48 pixels.
    const struct {
        int width, height;
        bool fullLoad;
        LONG decodedWidth, decodedHeight;
    } cases[] = {{640, 480, false, 80, 60}, {384, 288, false, 48, 36}, {376, 282, false, 94, 71},
                 {300, 200, false, 75, 50}, {100, 60, false, 50, 30},  {90, 60, false, 90, 60},
                 {640, 480, true, 640, 480}};
    int number = 0;
    // Traced through the rows: 640 / 8 = 80 is enough; 384 / 8 is exactly 48 and still allowed;
    // 376 / 8 = 47 is too small, so 1/4 gives 94 by 70.5, rounded up to 71. 300 also needs 1/4 and
    // 100 needs 1/2, while 90 / 2 = 45 leaves the picture whole. A full load is not reduced at
    // all.
    for (const auto& c : cases) {
        // A name of its own for each row, since the first request has to miss the cache; 640 by
        // 480 occurs twice, with different load flags.
        const std::string name = std::to_string(++number);
        // The reference comes from a PNG of the same gradient, which is lossless, so the JPEG's
        // own losses count towards the difference.
        const std::string source = RawFrame(Picture(c.width, c.height, name + ".png"), "0");
        const std::string jpeg = Picture(c.width, c.height, name + ".jpg");
        BITMAPINFOHEADER* decoded = GetPictureThumbnail(jpeg.c_str(), nullptr, c.fullLoad);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->biWidth, c.decodedWidth) << jpeg;
        EXPECT_EQ(DibHeight(decoded), c.decodedHeight) << jpeg;
        FreeDib(decoded);
        // The reduced copy is there whichever way the first request decoded the file, after a full
        // load too.
        BITMAPINFOHEADER* cached = GetPictureThumbnail(jpeg.c_str(), nullptr, false);
        ASSERT_NE(cached, nullptr);
        EXPECT_EQ(cached->biWidth, 48) << jpeg;
        EXPECT_LE(Difference(cached, source, c.width, c.height), 16) << jpeg;
        FreeDib(cached);
    }
    // Where the cache keeps nothing, being off or unable to open its file
    // (a folder of its name here), the picture itself is drawn: it comes whole.
    std::filesystem::create_directories(media + "/unwritable/ZQFileRelatedCache.ZQC2");
    // The order matters: the folder standing in the cache file's place has to be met with caching
    // on, and the second name switches caching off for the rest of the test. Both must give 640
    // pixels, not the 80 of a reduced decode.
    for (const char* name : {"unwritable/a.jpg", "uncached.jpg"}) {
        if (name == std::string("uncached.jpg"))
            SetThumbnailSetting("Enabled", 0);
        const std::string jpeg = Picture(640, 480, name);
        BITMAPINFOHEADER* whole = GetPictureThumbnail(jpeg.c_str(), nullptr, false);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->biWidth, 640) << name;
        FreeDib(whole);
    }
}

TEST_F(MediaThumbnailsTest, AVideoGivesItsFrameAtOneSecondAndItsAspect)
{
    const std::string mp4 = media + "/clip.mp4";
    // Three seconds long, so that half of it lies beyond the limit of ThumbnailFramePosition and
    // the frame at one second is taken. The low quantiser keeps compression errors small beside
    // the limit of 8 below.
    loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                 std::string("nullsrc=s=160x90:r=25:d=3,") + kGradient, "-c:v", "mpeg4", "-q:v", "2", mp4});
    ASSERT_EQ(GetImportFileType(mp4.c_str(), __FILE__, __LINE__), IFK_ACCEPTED);
    double aspect = -1.0;
    BITMAPINFOHEADER* frame = GetVideoThumbnail(mp4.c_str(), nullptr, 0, GUID{}, &aspect);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->biWidth, 160);
    EXPECT_EQ(DibHeight(frame), 90);
    EXPECT_NEAR(aspect, 16.0 / 9.0, 1e-6);
    const std::string raw = RawFrame(mp4, "1");
    // Blue rises by 40 a second, so a frame from the start instead of from one second in would be
    // about 40 off, well over the limit.
    EXPECT_LE(Difference(frame, raw, 160, 90), 8);
    FreeDib(frame);

    // A value no real clip here would give, to show whether the call writes to it.
    aspect = 7.0;
    BITMAPINFOHEADER* cached = GetVideoThumbnail(mp4.c_str(), nullptr, 0, GUID{}, &aspect);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->biWidth, 48);
    // 48 * 90 / 160 = 27, the same proportions as the full frame.
    EXPECT_EQ(cached->biHeight, 27);
    EXPECT_EQ(aspect, 7.0); // a cache hit leaves the aspect alone
    EXPECT_LE(Difference(cached, raw, 160, 90), 16);
    FreeDib(cached);
}

TEST_F(MediaThumbnailsTest, StoredThumbnailsHaveTheEdgeAsTheirLongerSide)
{
    const std::string file = media + "/any.png";
    // The contents are no picture at all; the thumbnail is supplied by the test, and the file
    // merely gives the entry something to belong to.
    std::ofstream(file) << "x";
    // With an aspect of -1.0 the bitmap's own proportions hold: 96 by 48 becomes 48 by 24, and 30
    // by 10 is enlarged to 48 by 16. A given aspect overrides them: 64 by 64 at 16:9 is stored as
    // 48 by 27.
    const struct {
        int32_t width, height;
        double aspect;
        int32_t storedWidth, storedHeight;
    } cases[] = {{48, 20, -1.0, 48, 20}, {96, 48, -1.0, 48, 24}, {64, 64, 16.0 / 9.0, 48, 27}, {30, 10, -1.0, 48, 16}};
    for (const auto& c : cases) {
        // Declared before the entry, which is given its address; locals are destroyed in reverse
        // order, so the cache outlives the entry.
        CFileRelatedCacheObject cache;
        CZqStretchedExtendedThumbnailInfoObject entry(&cache);
        ASSERT_TRUE(entry.OpenForFile(file.c_str(), nullptr));
        BITMAPINFOHEADER* dib = AllocDib(c.width, c.height, 24);
        FillDibRectColor(dib, DibBits(dib), RGB(200, 100, 50), nullptr);
        EXPECT_TRUE(StoreThumbnailInCache(entry, dib, c.aspect));
        FreeDib(dib);
        BITMAPINFOHEADER* stored = nullptr;
        ASSERT_TRUE(entry.ReadThumbnail(&stored, nullptr)) << c.width << "x" << c.height;
        EXPECT_EQ(stored->biWidth, c.storedWidth);
        EXPECT_EQ(stored->biHeight, c.storedHeight);
        FreeDib(stored);
    }
}

// 400 by 100 fitted into 96 by 96 becomes 96 by 24, which leaves (96 - 24) / 2 = 36 rows of
// background above and below. The picture therefore covers rows 36 to 59, and the checks sit on
// both sides of each border.
TEST_F(MediaThumbnailsTest, AWidePictureIsDrawnCentredOnTheBackground)
{
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    BITMAPINFOHEADER* dib = AllocDib(400, 100, 24);
    FillDibRectColor(dib, DibBits(dib), RGB(32, 64, 128), nullptr);
    HBITMAP bitmap = StretchThumbnailToBitmap(dib, screen, 96, 96, THUMBNAIL_EXPLORER_BACKGROUND, -1.0);
    ASSERT_NE(bitmap, nullptr);
    // Four bytes a pixel, which takes a 32-bit bitmap for granted; the byte count returned by
    // GetBitmapBits is checked against it before a pixel is read.
    std::vector<uint8_t> pixels(96 * 96 * 4);
    ASSERT_EQ(GetBitmapBits(bitmap, LONG(pixels.size()), pixels.data()), LONG(pixels.size()));
    auto colour = [&](int x, int y) {
        // The bytes of a pixel lie as blue, green, red and a fourth one, hence the reversed order
        // in RGB.
        const uint8_t* p = &pixels[size_t(y * 96 + x) * 4];
        return RGB(p[2], p[1], p[0]);
    };
    // Left edge, middle and right edge: the picture fills the whole width, so the three columns
    // must look alike.
    for (int x : {0, 48, 95}) {
        EXPECT_EQ(colour(x, 35), THUMBNAIL_EXPLORER_BACKGROUND) << x;
        EXPECT_EQ(colour(x, 36), RGB(32, 64, 128)) << x;
        EXPECT_EQ(colour(x, 59), RGB(32, 64, 128)) << x;
        EXPECT_EQ(colour(x, 60), THUMBNAIL_EXPLORER_BACKGROUND) << x;
    }
    EXPECT_EQ(StretchThumbnailToBitmap(nullptr, screen, 96, 96, 0, -1.0), nullptr);
    DeleteObject(bitmap);
    FreeDib(dib);
    DeleteDC(screen);
}

// While a batch lives the cache file stays locked against other programs
// and what its requests stored reaches the disk when it ends: read_cache.py
// then finds every picture's entry, and the next requests are served reduced.
TEST_F(MediaThumbnailsTest, ABatchKeepsTheCacheLockedAndWritesItsThumbnailsWhenItEnds)
{
    const std::string png = Picture(200, 100);
    const std::string cacheFile = media + "/ZQFileRelatedCache.ZQC2";
    const std::vector<std::string> names{"a.png", "b.png", "c.png"};
    // The copies are the files requested below; picture.png itself is never asked for.
    for (const std::string& name : names)
        std::filesystem::copy_file(png, media + "/" + name);
    // A record lock of another process, as a second instance would take it.
    const auto othersMayLock = [&] {
        // Record locks belong to a process and do not conflict within it, so the attempt has to
        // come from a child process. LOCK_NB makes it fail at once instead of waiting, and the
        // Python exception turns into a non-zero exit code.
        return tev::test::RunCommand({tev::test::PythonInterpreter(), "-c",
                                      "import fcntl, sys\n"
                                      "with open(sys.argv[1], 'rb+') as f:\n"
                                      "    fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)\n",
                                      cacheFile})
                   .exitCode == 0;
    };
    {
        // The batch lasts until the closing brace of this block, where its destructor ends it; the
        // lock is tested once before and once after that point.
        const ThumbnailBatch batch;
        for (const std::string& name : names) {
            BITMAPINFOHEADER* full = GetPictureThumbnail((media + "/" + name).c_str(), nullptr, false);
            ASSERT_NE(full, nullptr);
            EXPECT_EQ(full->biWidth, 200);
            FreeDib(full);
        }
        EXPECT_FALSE(othersMayLock());
    }
    EXPECT_TRUE(othersMayLock());
    // Another thread's request is served once the batch is over.
    int cachedWidth = 0;
    // The width is carried out of the thread and checked after join, so there is no race on it; -1
    // stands for no thumbnail at all.
    std::thread([&] {
        BITMAPINFOHEADER* cached = GetPictureThumbnail((media + "/a.png").c_str(), nullptr, false);
        cachedWidth = cached ? cached->biWidth : -1;
        FreeDib(cached);
    }).join();
    EXPECT_EQ(cachedWidth, 48);
    const std::string listed = tev::test::RunPythonScript("import/read_cache.py", {cacheFile}).output;
    for (const std::string& name : names) {
        // The leading space and the line end make the whole name match, so a longer name ending in
        // the same letters does not count.
        EXPECT_NE(listed.find(" " + name + "\n"), std::string::npos) << listed;
        BITMAPINFOHEADER* cached = GetPictureThumbnail((media + "/" + name).c_str(), nullptr, false);
        ASSERT_NE(cached, nullptr);
        EXPECT_EQ(cached->biWidth, 48) << name;
        FreeDib(cached);
    }
}

TEST_F(MediaThumbnailsTest, WithCachingOffAPictureIsStillDrawn)
{
    SetThumbnailSetting("Enabled", 0);
    const std::string png = Picture(64, 32);
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP bitmap = GetPictureThumbnailBitmap(png.c_str(), false, screen, 32, 32, THUMBNAIL_EXPLORER_BACKGROUND);
    EXPECT_NE(bitmap, nullptr);
    EXPECT_FALSE(std::filesystem::exists(media + "/ZQFileRelatedCache.ZQC2"));
    // The cached-only request does not fall back to decoding the picture, so with nothing stored
    // it returns null.
    EXPECT_EQ(GetCachedThumbnailBitmap(png.c_str(), screen, 32, 32, 0), nullptr);
    DeleteObject(bitmap);
    DeleteDC(screen);
}

} // namespace
