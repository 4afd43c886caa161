// Menu stills: the frame counts of the durations, the DIB rows a bitmap
// has, the output name, and a bitmap encoded through the disc's exporter
// as the module asks for it, judged by ffprobe and numpy.
#include "DiscExporterStatus.h"
#include "ExportFixture.h"
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/TestSupport.h"

#include "disc/DiscExporterSupport.h"
#include "disc/DiscMakerCallbacks.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscProject.h"
#include "disc/DiscTypes.h"
#include "disc/StillEncoding.h"
#include "export/ModuleHost.h"
#include "import/ImportInterfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The rest of the record is zeroed, so there is no progress callback unless a test sets one. The
// destination is kept as a pointer, not copied: for an encoding it must be a writable buffer that
// outlives the call, because the final name is written back into it.
TStillImageInfo StillInfo(int32_t unit, int64_t value, bool ntsc, char* destination)
{
    TStillImageInfo info{};
    info.cbSize = sizeof info;
    info.ntsc = ntsc ? 1 : 0;
    info.destination = destination;
    info.duration.unit = unit;
    info.duration.value = value;
    return info;
}

TEST(StillEncoding, FrameCountsOfTheDurations)
{
    struct Case {
        int32_t unit;
        int64_t value;
        bool ntsc;
        int64_t frames;
    };
    // Worked through: 2 s * 25 = 50; 48000 ticks are one second, and 29.97 is cut to 29; 100 ticks
    // at 25 frames a second are about 0.05 of a frame, which is raised to 1, as is a negative
    // time.
    const Case cases[] = {
        {2, 2, false, 50},                        // seconds at PAL
        {0, 48000, true, 29},                     // one second in ticks at 29.97, truncated
        {1, 1000, false, 25},                     // milliseconds
        {0, 0, false, 1},                         // nothing still gives a frame
        {1, -5, true, 1},     {0, 100, false, 1}, // less than a frame
    };
    for (const Case& c : cases)
        EXPECT_EQ(StillFrameCount(StillInfo(c.unit, c.value, c.ntsc, nullptr)), c.frames) << c.unit << " " << c.value;
}

TEST(StillEncoding, ImageSizeIsTheDibRowsAndTheNameEndsInMpg)
{
    BITMAPINFOHEADER header{};
    header.biBitCount = 24;
    header.biHeight = 10;
    // Rows are padded to a multiple of four bytes: 639 * 3 = 1917 becomes 1920, 5 * 3 = 15 becomes
    // 16, 18 * 3 = 54 becomes 56, while 640 * 3 = 1920 needs no padding.
    for (const auto& [width, row] : {std::pair{639, 1920}, {640, 1920}, {5, 16}, {18, 56}}) {
        header.biWidth = width;
        EXPECT_EQ(DibImageSize(header), uint32_t(row * 10)) << width;
    }
    header.biBitCount = 8;
    header.biWidth = 5;
    header.biHeight = -3; // top-down
    // Five one-byte pixels take a row of 8, and the negative height counts as 3 rows, giving 24
    // bytes.
    EXPECT_EQ(DibImageSize(header), 8u * 3);

    // No extension, another extension, and a dot in a folder's name, which must not be taken for
    // the start of an extension.
    for (const auto& [given, wanted] : {std::pair<std::string, std::string>{"/tmp/menu", "/tmp/menu.mpg"},
                                        {"/tmp/menu.m2v", "/tmp/menu.mpg"},
                                        {"/tmp/v1.2/menu", "/tmp/v1.2/menu.mpg"}}) {
        std::string name = given;
        EXPECT_TRUE(MakeMpgName(&name));
        EXPECT_EQ(name, wanted);
    }
    // 256 characters, ".mpg" and the terminating zero make 261 bytes, one too many. With 255 the
    // name has 259 characters and just fits.
    std::string longName(256, 'a');
    EXPECT_FALSE(MakeMpgName(&longName)) << "260 bytes do not hold it";
    std::string fits(255, 'a');
    EXPECT_TRUE(MakeMpgName(&fits));
    EXPECT_EQ(fits.size(), 259u);
    // 0 means that a still type has no profile; the encoding refuses such a type, as the last test
    // shows.
    EXPECT_EQ(StillTypeProfile(4), 0u);
    EXPECT_EQ(StillTypeProfile(3), 27u);
}

// Collects the reported percentages in the vector passed as user pointer. It answers 0 each time,
// and the encoding then runs on to its last frame.
int ProgressOf(int percent, void* user)
{
    static_cast<std::vector<int>*>(user)->push_back(percent);
    return 0;
}

class StillEncodingRun : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
        movie = std::make_unique<ArrangementBuilder>(1);
        ASSERT_TRUE(InitDiscMakerFrom(tev::test::BinaryDir() + "/app/rarazuvi.so", movie->vip));
        ASSERT_NE(CurrentDisc().exporter, nullptr);
    }
    // The module is told to end before it is unloaded. The movie goes only after that, since its
    // project was handed to the module at the start.
    void TearDown() override
    {
        ExitDiscMaker();
        UnloadDiscMakerModule();
        ReleaseDiscExporter();
        ReleaseDiscProjectRecord();
        movie.reset();
        ReopenDllPool();
        SetModuleLibraryFolder(nullptr);
        ExportFixture::TearDown();
    }
    // A packed 24-bit DIB of exactly its rows: colour bands and a ramp. Its
    // image size is left wrong, as modules hand it over.
    static std::vector<uint8_t> Bitmap(int width, int height)
    {
        // Rounds the row up to four bytes: for a width of 18, (54 + 3) & ~3 = 56.
        const int stride = (width * 3 + 3) & ~3;
        std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + size_t(stride) * height);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
        header->biSize = sizeof *header;
        header->biWidth = width;
        header->biHeight = height;
        header->biPlanes = 1;
        header->biBitCount = 24;
        // Rounds the pixels instead of the bytes. For 18 x 16 this gives 20 * 24 * 16 / 8 = 960,
        // while the rows hold only 56 * 16 = 896. At a width of 720 both ways agree.
        header->biSizeImage = ((width + 3) & ~3) * 24 * height / 8;
        uint8_t* bits = dib.data() + sizeof *header;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = bits + size_t(y) * stride + x * 3;
                // Four upright bands, numbered 0 to 3; at a width of 720 each is 180 pixels wide.
                // Different colours across and a ramp up the picture make swapped channels and
                // mirrored or upside-down frames show.
                const int band = x * 4 / width;
                p[0] = band == 0 ? 200 : 40;                        // blue
                p[1] = band == 1 ? 200 : uint8_t(y * 255 / height); // green
                p[2] = band == 2 ? 220 : 60;                        // red
            }
        return dib;
    }
    // The picture as raw RGB rows, top first, for the checker.
    fs::path RawRgb(const std::vector<uint8_t>& dib)
    {
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
        const int width = header->biWidth, height = header->biHeight, stride = (width * 3 + 3) & ~3;
        const fs::path raw = temp.Path() / "picture.rgb";
        std::ofstream out(raw, std::ios::binary);
        // A DIB of positive height stores its lowest row first, so the rows are written from the
        // last to the first. The padding is left out and blue, green, red is turned into red,
        // green, blue.
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = dib.data() + sizeof *header + size_t(y) * stride + x * 3;
                const char rgb[3] = {char(p[2]), char(p[1]), char(p[0])};
                out.write(rgb, 3);
            }
        return raw;
    }

    std::unique_ptr<ArrangementBuilder> movie;
};

TEST_F(StillEncodingRun, TwoSecondsAtPalGiveFiftyFramesOfThePicture)
{
    std::vector<uint8_t> dib = Bitmap(720, 576);
    // Taken before the encoding and compared afterwards, as the still goes through the same
    // exporter that holds the movie's settings.
    const std::vector<uint8_t> before = DiscExporterStatus();
    ASSERT_FALSE(before.empty());
    char destination[260] = {};
    std::snprintf(destination, sizeof destination, "%s", (temp.Path() / "still.m2v").c_str());
    std::vector<int> progress;
    TStillImageInfo info = StillInfo(2, 2, false, destination);
    info.progress = &ProgressOf;
    info.user = &progress;
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    ASSERT_EQ(CBEncodeStillImage(header, 0, info), 0);
    EXPECT_EQ(header->biSizeImage, 2160u * 576);
    const fs::path out = temp.Path() / "still.mpg";
    // The caller's buffer said still.m2v; the encoding has changed it to the name of the file
    // really written.
    EXPECT_STREQ(destination, out.c_str()) << "the module's name follows the file";
    ASSERT_TRUE(fs::exists(out));
    const auto checked = tev::test::RunPythonScript("disc/still_frames.py",
                                                    {out.string(), RawRgb(dib).string(), "720", "576", "12"});
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    EXPECT_NE(checked.output.find("frames 50 size 720 576"), std::string::npos) << checked.output;
    EXPECT_EQ(DiscExporterStatus(), before) << "the movie encoder's settings come back";
    // One call for each of the 50 frames, with the share done before it: frame 0 gives 0 and frame
    // 49 gives 49 * 100 / 50 = 98, so 100 is not reported.
    ASSERT_EQ(progress.size(), 50u);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 98);
    fs::remove(out);
}

TEST_F(StillEncodingRun, OneFrameWithoutProgressAndRefusals)
{
    // A narrow bitmap whose given image size would run past its rows.
    std::vector<uint8_t> dib = Bitmap(18, 16);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    char destination[260] = {};
    std::snprintf(destination, sizeof destination, "%s", (temp.Path() / "narrow").c_str());
    std::vector<int> progress;
    // A duration of zero still encodes one frame.
    TStillImageInfo info = StillInfo(0, 0, true, destination);
    info.progress = &ProgressOf;
    info.user = &progress;
    ASSERT_EQ(CBEncodeStillImage(header, 0, info), 0);
    // Corrected from the 960 the bitmap came with to the 896 bytes its rows really have.
    EXPECT_EQ(header->biSizeImage, 56u * 16);
    // The callback was set, yet a still of a single frame reports nothing.
    EXPECT_TRUE(progress.empty());
    const std::string narrow = (temp.Path() / "narrow.mpg").string();
    const auto probed = tev::test::RunCommand({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                               "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", narrow});
    // Keeps only the leading digits, as ffprobe may put a line break or other characters after the
    // count.
    EXPECT_EQ(probed.output.substr(0, probed.output.find_first_not_of("0123456789")), "1") << probed.output;

    const std::vector<uint8_t> before = DiscExporterStatus();
    EXPECT_EQ(CBEncodeStillImage(header, 4, info), 1) << "still type 4 has no profile";
    EXPECT_EQ(CBEncodeStillImage(nullptr, 0, info), 1);
    char empty[260] = {};
    EXPECT_EQ(CBEncodeStillImage(header, 0, StillInfo(2, 1, false, empty)), 1);
    char tooLong[260] = {};
    // The buffer was zeroed, so 258 letters still end in a zero. With ".mpg" and the terminator
    // the name would need 263 bytes, more than the 260 there are.
    std::memset(tooLong, 'a', 258);
    EXPECT_EQ(CBEncodeStillImage(header, 0, StillInfo(2, 1, false, tooLong)), 1);
    EXPECT_EQ(std::strlen(tooLong), 258u) << "a name that cannot take the extension stays as it was";
    // None of the four refused calls may leave still settings behind in the exporter.
    EXPECT_EQ(DiscExporterStatus(), before);
}

} // namespace
