/*
 * Drives CSubFileWriter with 16-bit samples and checks the overview it leaves on disk: for each
 * complete block of 128 frames, one absolute peak per channel, two bytes a peak. A test opens a
 * recording by name, may set the channel count, feeds buffers measured in bytes and closes with a
 * length in frames. The format has to be set after opening, because opening puts the writer back
 * to stereo. The result is read from the H0 file that shares the recording's base name; level
 * records arrive at a sink and messages in a captured log.
 */
#include "import/SubFileWriter.h"

#include "import/ProgressCallback.h"
#include "tests/support/GlobalLogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using tev::test::ReadFileText;

// Keeps the level records the writer reports.
class LevelSink final : public IZQUserInterfaceCallback {
public:
    // Answers itself for whatever interface is asked and counts no reference. AddRef and Release
    // return fixed numbers that never reach zero, since the sink is a local of the test and must
    // not be deleted through its count.
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SetProgressText(const char*, int32_t) override { return S_OK; }
    HRESULT OpenProgress(const char*, int32_t, int32_t) override { return S_OK; }
    HRESULT SetProgress(int32_t) override { return S_OK; }
    HRESULT CloseProgress() override { return S_OK; }
    HRESULT CloseUI() override { return S_OK; }
    HRESULT CheckContinue() override { return S_OK; }
    HRESULT ReportMessage(const char*, int32_t) override { return S_OK; }
    HRESULT SetMode(uint32_t code, void* data, uint32_t size) override
    {
        EXPECT_EQ(code, CSubFileWriter::LEVELS_NOTIFICATION);
        EXPECT_EQ(size, sizeof(SubFileLevels));
        SubFileLevels levels;
        // The data comes as an untyped pointer, so the record is copied out by bytes. The copy
        // also stays valid when the caller's buffer is gone.
        std::memcpy(&levels, data, sizeof levels);
        EXPECT_EQ(levels.size, 12);
        received.push_back(levels);
        return S_OK;
    }
    // One entry per completed block, in order of arrival, so entry i belongs to block i of the
    // overview.
    std::vector<SubFileLevels> received;
};

// Two bytes a sample: stereo gives a block align of 4 and 48000 * 2 * 2 = 192000 bytes per second.
// The final 0 is cbSize, meaning no extra format bytes follow.
WAVEFORMATEX Pcm16(WORD channels)
{
    return {WAVE_FORMAT_PCM, channels, 48000, 48000u * channels * 2, WORD(channels * 2), 16, 0};
}

// The overview has no header to skip, so the whole file is taken as bare 16-bit values. An empty
// file gives an empty vector.
std::vector<int16_t> ReadPeaks(const std::filesystem::path& path)
{
    const std::string bytes = ReadFileText(path);
    std::vector<int16_t> peaks(bytes.size() / 2);
    std::memcpy(peaks.data(), bytes.data(), peaks.size() * 2);
    return peaks;
}

// A wave file with a "fmt " of the given tag and bits and `dataBytes` of
// zero samples.
void WriteWave(const std::filesystem::path& path, WORD tag, WORD channels, WORD bits, uint32_t dataBytes)
{
    // Both helpers write the value as it lies in memory, which matches the little-endian fields of
    // RIFF on a little-endian machine.
    auto u32 = [](std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size counts what follows it: 4 for "WAVE", 8 + 16 for the format chunk, 8 for the
    // data header, then the samples. With 6000 data bytes that is 6036.
    u32(out, 4 + 8 + 16 + 8 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(out, 16);
    u16(out, tag);
    u16(out, channels);
    u32(out, 48000);
    u32(out, 48000u * channels * bits / 8);
    // Bytes per frame, the number that turns a data size into a frame count: 24-bit stereo has 6,
    // so 6000 bytes are 1000 frames.
    u16(out, WORD(channels * bits / 8));
    u16(out, bits);
    out.write("data", 4);
    u32(out, dataBytes);
    out << std::string(dataBytes, '\0');
}

class SubFileWriterTest : public ::testing::Test {
protected:
    // Must stay the first member, because the two paths below are built from it during
    // initialisation.
    tev::test::TempDir dir;
    std::filesystem::path overview = dir / "rec.H0";
    // The recording itself is never created; its name alone decides where the overview goes, here
    // rec.H0.
    std::string recording = (dir / "rec.avi");
    CSubFileWriter writer;

    // Call it after OpenSubFile: a channel count set earlier is lost when the file is opened.
    HRESULT SetFormat(WORD channels)
    {
        const WAVEFORMATEX format = Pcm16(channels);
        return writer.SetWaveFormat(&format);
    }
};

// A negative sample v counts as -v - 1, so that -32768 becomes 32767 and still fits 16 bits. By
// the same rule -101 gives 100, a tie with the +100 beside it, and -100 gives 99.
TEST_F(SubFileWriterTest, EachBlockStoresItsAbsolutePeakAndReportsItsLevels)
{
    struct Case {
        int16_t low, high, peak;
    };
    const Case cases[] = {{-32768, 100, 32767}, {-100, 50, 99},    {-101, 100, 100}, {0, 0, 0},
                          {20, 300, 300},       {-5000, -20, 4999}};
    ASSERT_EQ(writer.OpenSubFile(recording.c_str()), S_OK);
    ASSERT_EQ(SetFormat(1), S_OK);
    LevelSink sink;
    // Set before the first samples, so that the record of the first block is not missed.
    ASSERT_EQ(writer.SetStatusSink(&sink), S_OK);
    for (const Case& c : cases) {
        std::vector<int16_t> block(128, c.low);
        // One differing sample in the middle of 127 others: the peak has to come from the whole
        // block, whichever of the two values is the larger in magnitude.
        block[64] = c.high;
        ASSERT_EQ(writer.ProcessSamples(block.data(), int64_t(block.size() * 2)), S_OK);
    }
    // The length is exactly the frames written, 6 * 128 = 768, so closing neither cuts nor grows
    // the file.
    ASSERT_EQ(writer.CloseSubFile(int64_t(std::size(cases)) * 128), S_OK);
    const std::vector<int16_t> peaks = ReadPeaks(overview);
    ASSERT_EQ(peaks.size(), std::size(cases));
    ASSERT_EQ(sink.received.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(peaks[i], cases[i].peak) << "block " << i;
        EXPECT_EQ(sink.received[i].left, cases[i].peak) << "block " << i;
        EXPECT_EQ(sink.received[i].right, cases[i].peak) << "mono repeats the left peak";
    }
}

// The block count must survive from one buffer to the next: the first block ends 28 frames into
// the second buffer, the second block 56 frames into the third.
TEST_F(SubFileWriterTest, PartialBlocksCarryOverAndTheLastIsDroppedAtClose)
{
    // Stereo by default; 300 frames in three buffers of 100.
    ASSERT_EQ(writer.OpenSubFile(recording.c_str()), S_OK);
    for (int part = 0; part < 3; ++part) {
        std::vector<int16_t> frames(200);
        for (int i = 0; i < 100; ++i) {
            // The left channel rises with the frame number and the right holds its mirror, -n - 1,
            // which folds to the same peak n. A block's peak therefore names its last frame: 127,
            // then 255.
            frames[size_t(2 * i)] = int16_t(part * 100 + i);
            frames[size_t(2 * i + 1)] = int16_t(-(part * 100 + i) - 1);
        }
        ASSERT_EQ(writer.ProcessSamples(frames.data(), 400), S_OK);
    }
    // Frames 128-255 end the second block; the 44 after it are never
    // written, even when the length closing the file asks for more.
    ASSERT_EQ(writer.CloseSubFile(CSubFileWriter::LENGTH_FROM_WAVE), S_OK); // no wave: kept as written
    EXPECT_EQ(ReadPeaks(overview), (std::vector<int16_t>{127, 127, 255, 255}));
    EXPECT_EQ(writer.Path(), "");
    EXPECT_EQ(writer.Channels(), 2);
}

// A buffer shorter than one frame, 1 byte in mono or 3 in stereo, adds nothing to the block, yet
// silence must still clear its bytes.
TEST_F(SubFileWriterTest, TooShortBuffersCountNothingButAreStillSilenced)
{
    struct Case {
        WORD channels;
        int64_t bytes;
    };
    for (const Case c : {Case{1, 1}, Case{2, 3}}) {
        ASSERT_EQ(writer.OpenSubFile(recording.c_str()), S_OK);
        ASSERT_EQ(SetFormat(c.channels), S_OK);
        writer.SetSilence(true);
        int16_t odd[2] = {0x1234, 0x5678};
        // 127 frames of 9000 and then the short buffer: were it counted as
        // a frame, the block would close.
        std::vector<int16_t> nearly(size_t(127 * c.channels), 9000);
        ASSERT_EQ(writer.ProcessSamples(nearly.data(), int64_t(nearly.size() * 2)), S_OK);
        ASSERT_EQ(writer.ProcessSamples(odd, c.bytes), S_OK);
        EXPECT_EQ(nearly.front(), 0) << "silence zeroes the buffer after its peaks";
        // Exactly the buffer's bytes are zeroed.
        EXPECT_EQ(odd[0], c.bytes == 3 ? 0 : 0x1200);
        EXPECT_EQ(odd[1], c.bytes == 3 ? 0x5600 : 0x5678);
        std::vector<int16_t> one(c.channels, 1);
        // This is the 128th frame and completes the block; its value 1 is far below the 9000 that
        // must remain as the peak.
        ASSERT_EQ(writer.ProcessSamples(one.data(), c.channels * 2), S_OK);
        ASSERT_EQ(writer.CloseSubFile(128), S_OK);
        EXPECT_EQ(ReadPeaks(overview), std::vector<int16_t>(c.channels, 9000)) << c.channels << " channels";
    }
}

TEST_F(SubFileWriterTest, ArgumentsAreChecked)
{
    int16_t samples[2] = {};
    EXPECT_EQ(writer.ProcessSamples(nullptr, 4), E_POINTER);
    EXPECT_EQ(writer.ProcessSamples(samples, -2), E_INVALIDARG);
    EXPECT_EQ(writer.SetStatusSink(nullptr), E_POINTER);
    EXPECT_EQ(writer.SetWaveFormat(nullptr), E_POINTER);
    EXPECT_EQ(writer.SetMediaType(nullptr), E_POINTER);
    // Closing without a file answers S_OK and touches nothing.
    EXPECT_EQ(writer.CloseSubFile(1000), S_OK);
    EXPECT_FALSE(std::filesystem::exists(overview));
}

// The size after closing is length / 128, rounded down, times 2 bytes per channel. So 1000 stereo
// frames give 7 * 4 = 28 bytes and 127 give none. The 1300 frames fed make 10 blocks, so a length
// of 2560 asks for 20 and the file grows to 80 bytes.
TEST_F(SubFileWriterTest, ClosingSetsTheLengthOfTheCompleteBlocks)
{
    struct Case {
        WORD channels;
        int64_t length;
        uintmax_t size;
    };
    // 1000 frames are 7 complete blocks; a length beyond what was written
    // grows the file.
    for (const Case c : {Case{2, 1000, 28}, Case{1, 1000, 14}, Case{2, 127, 0}, Case{2, 128 * 20, 80}, Case{2, 0, 0}}) {
        ASSERT_EQ(writer.OpenSubFile(recording.c_str()), S_OK);
        ASSERT_EQ(SetFormat(c.channels), S_OK);
        std::vector<int16_t> samples(size_t(1300 * c.channels), 7);
        ASSERT_EQ(writer.ProcessSamples(samples.data(), int64_t(samples.size() * 2)), S_OK);
        ASSERT_EQ(writer.CloseSubFile(c.length), S_OK);
        EXPECT_EQ(std::filesystem::file_size(overview), c.size) << c.channels << " channels, " << c.length;
    }
}

// The wave's data size divided by its bytes per frame gives the length: 8192 / 8 = 1024 float
// frames, hence 8 blocks and 32 bytes. If the wave cannot be used for this, the overview keeps its
// 10 blocks.
TEST_F(SubFileWriterTest, UnknownLengthComesFromTheWaveBeside)
{
    struct Case {
        WORD tag, channels, bits;
        uint32_t dataBytes;
        WORD writerChannels;
        uintmax_t size; // of the overview after closing
    };
    // 1300 frames were written (10 blocks): 40 bytes stereo, 20 mono.
    const Case cases[] = {
        {WAVE_FORMAT_PCM, 2, 24, 6000, 2, 28},        // 1000 frames of 24-bit stereo
        {WAVE_FORMAT_IEEE_FLOAT, 2, 32, 8192, 2, 32}, // 1024 frames
        {WAVE_FORMAT_PCM, 1, 16, 512, 1, 4},          // 256 frames
        {WAVE_FORMAT_PCM, 2, 16, 4000, 1, 20},        // channels differ: kept as written
        {WAVE_FORMAT_ALAW, 2, 8, 1000, 2, 40},        // not PCM: kept
        {WAVE_FORMAT_PCM, 2, 16, 0, 2, 40},           // no data: kept
    };
    for (const Case& c : cases) {
        tev::test::GlobalLogCapture log;
        // Written before the close, which is when the length is looked up; each case overwrites
        // the wave of the one before.
        WriteWave(dir / "rec.WAV", c.tag, c.channels, c.bits, c.dataBytes);
        ASSERT_EQ(writer.OpenSubFile(recording.c_str()), S_OK);
        ASSERT_EQ(SetFormat(c.writerChannels), S_OK);
        std::vector<int16_t> samples(size_t(1300 * c.writerChannels), 7);
        ASSERT_EQ(writer.ProcessSamples(samples.data(), int64_t(samples.size() * 2)), S_OK);
        ASSERT_EQ(writer.CloseSubFile(CSubFileWriter::LENGTH_FROM_WAVE), S_OK);
        EXPECT_EQ(std::filesystem::file_size(overview), c.size) << "tag " << c.tag << ", " << c.dataBytes << " bytes";
        if (c.channels != c.writerChannels) {
            EXPECT_TRUE(log.WaitFor("(num channels wave = 2, num channels subfile = 1)"));
        }
    }
    // Without any wave the file stays too.
    std::filesystem::remove(dir / "rec.WAV");
    // Opening has put the writer back to stereo after the last case, so 300 frames make two blocks
    // of 4 bytes.
    ASSERT_EQ(writer.OpenSubFile(recording.c_str()), S_OK);
    std::vector<int16_t> samples(2 * 300, 7);
    ASSERT_EQ(writer.ProcessSamples(samples.data(), 1200), S_OK);
    ASSERT_EQ(writer.CloseSubFile(CSubFileWriter::LENGTH_FROM_WAVE), S_OK);
    EXPECT_EQ(std::filesystem::file_size(overview), 8u);
}

// A video type is accepted with S_OK but must leave the channels alone, even though its format
// block holds a valid mono format. The same format given through SetWaveFormat does take effect.
TEST_F(SubFileWriterTest, MediaTypeSetsTheChannelsOnlyForAudioWithAWaveFormat)
{
    WAVEFORMATEX mono = Pcm16(1);
    ASSERT_EQ(writer.OpenSubFile(recording.c_str()), S_OK);
    AM_MEDIA_TYPE video;
    video.majortype = MEDIATYPE_Video;
    video.formattype = GUID_NULL;
    BYTE block[WAVEFORMATEX_BYTES];
    WriteWaveFormatBytes(mono, block);
    video.cbFormat = sizeof block;
    video.pbFormat = block;
    EXPECT_EQ(writer.SetMediaType(&video), S_OK);
    EXPECT_EQ(writer.Channels(), 2);
    EXPECT_EQ(writer.SetWaveFormat(&mono), S_OK);
    EXPECT_EQ(writer.Channels(), 1);
    // Opening again resets to stereo.
    ASSERT_EQ(writer.OpenSubFile(recording.c_str()), S_OK);
    EXPECT_EQ(writer.Channels(), 2);
    writer.CloseSubFile(0);
}

// Neither a second open nor the destructor is given a length, so both leave the complete blocks as
// they were written: 300 stereo frames make 2 * 4 = 8 bytes.
TEST_F(SubFileWriterTest, OpeningAgainAndDestroyingCloseWithoutCorrection)
{
    tev::test::GlobalLogCapture log;
    const std::string second = (dir / "second.wav");
    {
        // A writer of its own in an inner scope, so that its destructor runs before the log and
        // the second file are checked.
        CSubFileWriter open;
        ASSERT_EQ(open.OpenSubFile(recording.c_str()), S_OK);
        std::vector<int16_t> samples(2 * 300, 5);
        ASSERT_EQ(open.ProcessSamples(samples.data(), 1200), S_OK);
        ASSERT_EQ(open.OpenSubFile(second.c_str()), S_OK);
        EXPECT_TRUE(log.WaitFor("while " + overview.string() + " still open - closing"));
        EXPECT_EQ(std::filesystem::file_size(overview), 8u) << "two blocks as written";
        EXPECT_EQ(open.Path(), (dir / "second.H0"));
        ASSERT_EQ(open.ProcessSamples(samples.data(), 1200), S_OK);
    }
    EXPECT_TRUE(log.WaitFor("ERROR destroying subfile writer while " + (dir / "second.H0")));
    EXPECT_EQ(std::filesystem::file_size(dir / "second.H0"), 8u);
}

TEST_F(SubFileWriterTest, OverviewOfARecordedWaveMatchesItsPeaks)
{
    if (!tev::test::OnPath("sox"))
        GTEST_SKIP() << "sox is not installed";
    // Two different tones, loud enough to clip at the extremes, and a
    // length that leaves a partial block.
    const std::string raw = (dir / "rec.raw"), wave = (dir / "rec.WAV");
    // At 48000 Hz, 1.01 seconds are 48480 frames: 378 complete blocks and 96 frames over. The
    // second channel is inverted by the factor -1, and the gain of 3 dB drives the tones into
    // clipping.
    const auto made = tev::test::RunCommand({"sox", "-n",     "-r",   "48000", "-c", "2",     "-b",   "16",
                                             "-e",  "signed", "-t",   "raw",   raw,  "synth", "1.01", "sine",
                                             "440", "sine",   "1234", "remix", "1",  "2v-1",  "gain", "3"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // The wave is made from the same raw samples the writer is fed, so the two can be compared
    // block by block. Its name rec.WAV also makes it the file that supplies the length at closing.
    const auto converted = tev::test::RunCommand(
        {"sox", "-r", "48000", "-c", "2", "-b", "16", "-e", "signed", "-t", "raw", raw, wave});
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    const std::string bytes = ReadFileText(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);

    ASSERT_EQ(writer.OpenSubFile(recording.c_str()), S_OK);
    ASSERT_EQ(SetFormat(2), S_OK);
    // Buffers of 1000 bytes: 250 frames, never a whole number of blocks.
    for (size_t at = 0; at < samples.size(); at += 500)
        ASSERT_EQ(writer.ProcessSamples(samples.data() + at, int64_t(std::min<size_t>(500, samples.size() - at) * 2)),
                  S_OK);
    ASSERT_EQ(writer.CloseSubFile(CSubFileWriter::LENGTH_FROM_WAVE), S_OK);
    const auto checked = tev::test::RunPythonScript("import/overview_blocks.py", {wave, overview.string()});
    EXPECT_EQ(checked.exitCode, 0);
    EXPECT_EQ(checked.output, "ok\n");
}

} // namespace
