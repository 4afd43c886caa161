// Frames written through the movie writer and decoded by ffmpeg keep their
// colours and their orientation, on the 4:2:0 road of the video's own size
// as well as through the scaler.
#include "export/MovieFileWriter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kWidth = 64, kHeight = 48;

// A packed 24-bit DIB whose upper half is red and lower half blue.
std::vector<BYTE> RedOverBlue(int32_t width, int32_t height, bool bottomUp)
{
    const int32_t rowBytes = (width * 3 + 3) & ~3;
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(rowBytes) * height);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = bottomUp ? height : -height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::memcpy(dib.data(), &header, sizeof header);
    for (int32_t line = 0; line < height; ++line) { // counted from the picture's top
        const int32_t row = bottomUp ? height - 1 - line : line;
        BYTE* bits = dib.data() + sizeof header + static_cast<size_t>(row) * rowBytes;
        for (int32_t x = 0; x < width; ++x)
            bits[3 * x + (line < height / 2 ? 2 : 0)] = 255;
    }
    return dib;
}

TEST(MovieFileWriterTest, DecodedFramesKeepColoursAndOrientation)
{
    struct Case {
        int32_t frameWidth, frameHeight;
        bool bottomUp;
    };
    const Case cases[] = {{kWidth, kHeight, true}, {kWidth, kHeight, false}, {kWidth / 2, kHeight / 2, true}};
    tev::test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameWidth << "x" << c.frameHeight << (c.bottomUp ? " bottom-up" : ""));
        const std::string path = dir / "frames.mpg";
        MovieFormat format;
        format.container = "dvd";
        format.videoCodec = "mpeg2video";
        format.width = kWidth;
        format.height = kHeight;
        CMovieFileWriter writer;
        ASSERT_EQ(writer.Open(path.c_str(), format, nullptr), S_OK);
        const std::vector<BYTE> dib = RedOverBlue(c.frameWidth, c.frameHeight, c.bottomUp);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(writer.WriteFrame(reinterpret_cast<const BITMAPINFOHEADER*>(dib.data())), S_OK);
        ASSERT_EQ(writer.Close(), S_OK);

        const tev::test::CommandResult decoded = tev::test::RunCommand(
            {"ffmpeg", "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.output;
        ASSERT_EQ(decoded.output.size(), static_cast<size_t>(kWidth * kHeight * 3));
        auto pixel = [&](int32_t x, int32_t line) {
            const auto* p = reinterpret_cast<const uint8_t*>(decoded.output.data()) + 3 * (line * kWidth + x);
            return std::vector<int>{p[0], p[1], p[2]};
        };
        auto near = [](const std::vector<int>& rgb, std::vector<int> wanted) {
            for (size_t i = 0; i < 3; ++i)
                if (std::abs(rgb[i] - wanted[i]) > 24)
                    return false;
            return true;
        };
        EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 4), {255, 0, 0}));
        EXPECT_TRUE(near(pixel(kWidth / 2, 3 * kHeight / 4), {0, 0, 255}));
    }
}

// A 720x576 frame of moving gradients and noise, so that every DV segment
// has work of its own.
std::vector<BYTE> BusyFrame(int index)
{
    constexpr int32_t width = 720, height = 576, rowBytes = width * 3;
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(rowBytes) * height);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::memcpy(dib.data(), &header, sizeof header);
    uint32_t noise = 77u + static_cast<uint32_t>(index);
    BYTE* bits = dib.data() + sizeof header;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            BYTE* p = bits + static_cast<size_t>(y) * rowBytes + 3 * x;
            p[0] = static_cast<BYTE>(x + 4 * index);
            p[1] = static_cast<BYTE>(y - 3 * index);
            p[2] = static_cast<BYTE>((noise >> 24) & 0x3F);
        }
    return dib;
}

// PAL DV in an AVI, with 16-bit PCM when asked.
MovieFormat DvFormat(bool withAudio)
{
    MovieFormat format;
    format.container = "avi";
    format.videoCodec = "dvvideo";
    format.audioCodec = withAudio ? "pcm_s16le" : nullptr;
    format.width = 720;
    format.height = 576;
    return format;
}

const WAVEFORMATEX kPcm{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};

TEST(MovieFileWriterTest, DvOnEveryCoreWritesTheBytesOfTheOneThreadEncode)
{
    tev::test::TempDir dir;
    std::vector<std::vector<BYTE>> frames;
    for (int i = 0; i < 20; ++i)
        frames.push_back(BusyFrame(i));
    std::vector<int16_t> audio(2 * 1920);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<int16_t>((i * 37) % 2000 - 1000);
    const auto encode = [&](int32_t threads) {
        const std::string path = dir / ("dv" + std::to_string(threads) + ".avi");
        MovieFormat format = DvFormat(true);
        format.interlacedBottomFirst = true;
        format.encoderThreads = threads;
        CMovieFileWriter writer;
        EXPECT_EQ(writer.Open(path.c_str(), format, &kPcm), S_OK);
        for (const auto& frame : frames) {
            EXPECT_EQ(writer.WriteFrame(reinterpret_cast<const BITMAPINFOHEADER*>(frame.data())), S_OK);
            EXPECT_EQ(writer.WriteAudio(audio.data(), 1920), S_OK);
        }
        EXPECT_EQ(writer.Close(), S_OK);
        return path;
    };
    const std::string single = encode(1);
    for (int32_t threads : {4, 0}) {
        SCOPED_TRACE(threads);
        const std::string spread = encode(threads);
        const tev::test::CommandResult same = tev::test::RunCommand({"cmp", single, spread});
        EXPECT_EQ(same.exitCode, 0) << same.output;
    }
    const tev::test::CommandResult counted = tev::test::RunCommand({"ffprobe", "-v", "error", "-count_frames",
                                                                    "-select_streams", "v:0", "-show_entries",
                                                                    "stream=nb_read_frames", "-of", "csv=p=0", single});
    EXPECT_EQ(counted.output, "20\n");
}

// Audio of a PCM stream goes into the container as the caller hands it over
// (one chunk and index entry per video frame), not cut into smaller pieces,
// and comes back sample for sample.
TEST(MovieFileWriterTest, PcmAudioIsOnePacketPerPieceAndComesBackUnchanged)
{
    tev::test::TempDir dir;
    const std::string path = dir / "pcm.avi";
    constexpr int kFrames = 25, kPerFrame = 1920;
    std::vector<int16_t> audio(2 * kPerFrame * kFrames);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<int16_t>((i * 7919) % 30000 - 15000);
    const std::vector<BYTE> frame = BusyFrame(0);
    CMovieFileWriter writer;
    ASSERT_EQ(writer.Open(path.c_str(), DvFormat(true), &kPcm), S_OK);
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(writer.WriteFrame(reinterpret_cast<const BITMAPINFOHEADER*>(frame.data())), S_OK);
        ASSERT_EQ(writer.WriteAudio(audio.data() + 2 * kPerFrame * i, kPerFrame), S_OK);
    }
    ASSERT_EQ(writer.Close(), S_OK);

    const tev::test::CommandResult chunks = tev::test::RunPythonScript("export/avichunks.py", {path});
    EXPECT_EQ(chunks.output, "25 25 7680\n");
    const tev::test::CommandResult samples = tev::test::RunCommand(
        {"ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-f", "s16le", "-"});
    ASSERT_EQ(samples.exitCode, 0);
    ASSERT_EQ(samples.output.size(), audio.size() * sizeof(int16_t));
    EXPECT_EQ(std::memcmp(samples.output.data(), audio.data(), samples.output.size()), 0);
}

// Writing fails on a full disk while the frames are encoded on the
// writer's thread: a later call or Close says so, never a success.
TEST(MovieFileWriterTest, AFullDiskFailsTheWritingOrTheClose)
{
    CMovieFileWriter writer;
    ASSERT_EQ(writer.Open("/dev/full", DvFormat(false), nullptr), S_OK);
    const std::vector<BYTE> frame = BusyFrame(1);
    bool failed = false;
    for (int i = 0; i < 20 && !failed; ++i)
        failed = FAILED(writer.WriteFrame(reinterpret_cast<const BITMAPINFOHEADER*>(frame.data())));
    failed = FAILED(writer.Close()) || failed;
    EXPECT_TRUE(failed);
    EXPECT_FALSE(writer.IsOpen());
}

// The bytes the container put out grow while the frames are encoded on
// the writer's thread, before the file is closed.
TEST(MovieFileWriterTest, TheBytesWrittenGrowAsTheFramesAreEncoded)
{
    tev::test::TempDir dir;
    CMovieFileWriter writer;
    ASSERT_EQ(writer.Open((dir / "grow.avi").c_str(), DvFormat(false), nullptr), S_OK);
    const std::vector<BYTE> frame = BusyFrame(2);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(writer.WriteFrame(reinterpret_cast<const BITMAPINFOHEADER*>(frame.data())), S_OK);
    constexpr int64_t kDvFrameBytes = 144000;
    EXPECT_TRUE(tev::test::WaitUntil([&] { return writer.BytesWritten() >= 9 * kDvFrameBytes; }))
        << writer.BytesWritten();
    EXPECT_EQ(writer.Close(), S_OK);
}

// A packet the container refuses while the writer's thread muxes it (the
// encoder's frames come out stamped before a copied frame muxed ahead of
// them) fails the file: the calls after it and Close say so.
TEST(MovieFileWriterTest, APacketTheContainerRefusesFailsTheClose)
{
    tev::test::TempDir dir;
    MovieFormat format;
    format.container = "dvd";
    format.videoCodec = "mpeg2video";
    format.width = kWidth;
    format.height = kHeight;
    format.gopSize = 12;
    format.maxBFrames = 2;
    CMovieFileWriter writer;
    ASSERT_EQ(writer.Open((dir / "refused.mpg").c_str(), format, nullptr), S_OK);
    const std::vector<BYTE> dib = RedOverBlue(kWidth, kHeight, true);
    const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    ASSERT_EQ(writer.WriteFrame(frame), S_OK);
    ASSERT_EQ(writer.WriteFrame(frame), S_OK);
    const std::vector<BYTE> copied(1000, 0x55);
    ASSERT_EQ(writer.WriteCompressedFrame(copied.data(), copied.size()), S_OK);
    int refused = 0;
    for (int i = 0; i < 12; ++i)
        refused += FAILED(writer.WriteFrame(frame)) ? 1 : 0;
    EXPECT_GT(refused, 0);
    EXPECT_TRUE(FAILED(writer.Close()));
}

} // namespace
