/*
 * Tests the save format tables, the stereo peak computation, the streaming writer CFormatSave and
 * the recent folder list. The writer tests feed it interleaved 16-bit stereo, mostly from Ramp,
 * and either have a Python script read back the WAV and its .H0 peak file or collect the output in
 * a sink class. Writers whose finished output is examined sit in an inner block: their destructor
 * hands on the last, partly filled buffer, so results are read after the block closes. The folder
 * list outlives the calls that fill it, so its test clears it before and after.
 */
#include "import/AudioSaveFormats.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(AudioSaveFormats, TableAndDialogIndexes)
{
    struct Case {
        int index;
        int32_t kind;
        const char* name;
        const char* extension;
    };
    // Dialog indexes count from 1 and kinds from 0. Index 7 falls back to kind 0, although the
    // name table goes on to kind 6.
    for (const Case& c : {Case{1, 0, "Wave Audio", ".WAV"}, Case{2, 1, "MP3", ".MP3"}, Case{3, 2, "MPEG Audio", ".MPG"},
                          Case{7, 0, "Wave Audio", ".WAV"}}) {
        const int32_t kind = GetChosenAudioFormat(c.index);
        EXPECT_EQ(kind, c.kind) << c.index;
        EXPECT_STREQ(GetAudioFormatName(kind), c.name);
        EXPECT_STREQ(GetAudioFormatExtension(kind), c.extension);
    }
    EXPECT_STREQ(GetAudioFormatName(6), "Ogg Vorbis");
    EXPECT_STREQ(GetAudioFormatName(5), "Wave");
    EXPECT_TRUE(HasQualityDescription(1));
    EXPECT_FALSE(HasQualityDescription(2));
    // rfind with position 0 can match only at the start, so this is a prefix test; the text after
    // the two spaces is left open. A null name selects the table's name.
    EXPECT_EQ(FormatAudioFormatInfo(2, nullptr).rfind("MPEG Audio  ", 0), 0u);
    EXPECT_EQ(FormatAudioFormatInfo(1, "LAME 3").rfind("LAME 3  ", 0), 0u);
}

TEST(AudioSaveFormats, PeaksCountMinus32768AsFullScale)
{
    // Left is 100, -300, 200 and right is -32768, 5, 7. The magnitude 32768 does not fit in
    // int16_t, so the right peak has to be clamped to 32767.
    const int16_t frames[] = {100, -32768, -300, 5, 200, 7};
    int16_t peaks[2];
    ComputeStereoPeaks(frames, 3, peaks);
    EXPECT_EQ(peaks[0], 300);
    EXPECT_EQ(peaks[1], 32767);
}

// Frame i holds i & 0x7fff on the left and -(i & 0xff) on the right.
std::vector<int16_t> Ramp(int32_t first, int32_t count)
{
    std::vector<int16_t> frames;
    for (int32_t i = first; i < first + count; ++i) {
        // The left value grows by one per frame up to 32767, so a block's left peak is the index
        // of its last frame.
        frames.push_back(static_cast<int16_t>(i & 0x7fff));
        frames.push_back(static_cast<int16_t>(-(i & 0xff)));
    }
    return frames;
}

TEST(FormatSave, FlushesFullBuffersAndFixesSizesAtTheEnd)
{
    tev::test::TempDir dir;
    const std::string path = dir / "take.wav";
    int64_t expectedSum = 0;
    {
        CFormatSave writer(nullptr, 0, path.c_str(), true);
        ASSERT_EQ(writer.Status(), CFormatSave::STATUS_OK);
        // One frame more than the buffer holds: 16384 are flushed and counted in TotalFrames, one
        // stays buffered.
        const std::vector<int16_t> first = Ramp(0, 16385);
        writer.Write(16385, first.data());
        EXPECT_EQ(writer.TotalFrames(), 16384u);
        EXPECT_EQ(writer.BufferedFrames(), 1);
        const std::vector<int16_t> rest = Ramp(16385, 300);
        writer.Write(300, rest.data());
        for (int16_t v : first)
            expectedSum += v;
        for (int16_t v : rest)
            expectedSum += v;
    }
    const auto r = tev::test::RunPythonScript("import/check_stream_wave.py", {path, dir / "take.H0"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("channels=2 rate=44100 width=2 frames=16685"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("sum=" + std::to_string(expectedSum)), std::string::npos) << r.output;
    // 16384 frames in 128 blocks, then 301 frames in blocks of 128, 128, 45;
    // the right channel is -(i & 0xff).
    const std::string peaks = r.output.substr(r.output.find("peaks=") + 6);
    // A left,right pair has one comma, so counting commas counts blocks.
    EXPECT_EQ(std::count(peaks.begin(), peaks.end(), ','), 128 + 3) << peaks;
    EXPECT_EQ(peaks.rfind("127,127 255,255 ", 0), 0u) << peaks;
    // Frame 16383 ends the first buffer. The last block covers 16640 to 16684, and as 16640 is a
    // multiple of 256, its right peak is 16684 - 16640 = 44.
    EXPECT_NE(peaks.find(" 16383,255 16511,127 16639,255 16684,44"), std::string::npos) << peaks;
}

TEST(FormatSave, PeakFileOf300FramesHoldsThreePairs)
{
    tev::test::TempDir dir;
    const std::string path = dir / "short.wav";
    {
        CFormatSave writer(nullptr, 0, path.c_str(), true);
        const std::vector<int16_t> frames = Ramp(0, 300);
        writer.Write(300, frames.data());
    }
    const auto r = tev::test::RunPythonScript("import/check_stream_wave.py", {path, dir / "short.H0"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The third block holds the 44 frames 256 to 299, giving 299 on the left and 299 - 256 = 43 on
    // the right.
    EXPECT_NE(r.output.find("peaks=127,127 255,255 299,43"), std::string::npos) << r.output;
}

class RecordingSink : public IAudioFrameSink {
public:
    int64_t WriteAt(int64_t position, const void*, int64_t bytes) override
    {
        writes.emplace_back(position, bytes);
        // Returning the full byte count tells the writer that nothing is left to offer again.
        return bytes;
    }
    std::vector<std::pair<int64_t, int64_t>> writes;
};

TEST(FormatSave, SinkGetsFramesAtTheirPositionsAndNoFileIsMade)
{
    tev::test::TempDir dir;
    RecordingSink sink;
    {
        CFormatSave writer(&sink, 0, (dir / "none.wav").c_str(), false);
        const std::vector<int16_t> frames = Ramp(0, 20000);
        writer.Write(20000, frames.data());
    }
    ASSERT_EQ(sink.writes.size(), 2u);
    EXPECT_EQ(sink.writes[0], std::make_pair(int64_t{0}, int64_t{16384 * 4}));
    // Positions count frames while lengths count bytes, at 4 bytes a frame; the destructor
    // delivers the remaining 20000 - 16384 = 3616 frames.
    EXPECT_EQ(sink.writes[1], std::make_pair(int64_t{16384}, int64_t{3616 * 4}));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.wav"));
}

// A sink that takes part of a buffer gets the rest with the next write,
// in order; one that takes nothing stops the writer.
class ShortSink : public IAudioFrameSink {
public:
    explicit ShortSink(int64_t most) : m_most(most) {}
    int64_t WriteAt(int64_t position, const void* data, int64_t bytes) override
    {
        // The offered position must equal the frames already taken, so a gap or a repeat fails
        // here. This needs a limit that is a multiple of 4, or a frame would be split.
        EXPECT_EQ(position * 4, int64_t(received.size() * sizeof(int16_t)));
        const int64_t taken = std::min(bytes, m_most);
        const auto* values = static_cast<const int16_t*>(data);
        received.insert(received.end(), values, values + taken / 2);
        return taken;
    }
    std::vector<int16_t> received;

private:
    int64_t m_most;
};

TEST(FormatSave, ASinkTakingPartOfABufferGetsTheRestInOrder)
{
    // 10000 bytes are 2500 frames, so 20000 frames take at least eight calls, and the destructor
    // has to go on until the buffer is empty.
    ShortSink sink(10000);
    const std::vector<int16_t> frames = Ramp(0, 20000);
    {
        CFormatSave writer(&sink, 0, nullptr, false);
        writer.Write(20000, frames.data());
        EXPECT_EQ(writer.Status(), CFormatSave::STATUS_OK);
    }
    EXPECT_EQ(sink.received, frames);

    ShortSink full(0);
    CFormatSave writer(&full, 0, nullptr, false);
    // Exactly one full buffer is enough to make Write call the sink, so the refusal shows in the
    // status before the destructor runs.
    writer.Write(CFormatSave::BUFFER_FRAMES, frames.data());
    EXPECT_EQ(writer.Status(), CFormatSave::STATUS_FAILED);
    EXPECT_EQ(writer.TotalFrames(), 0u);
}

TEST(FormatSave, FileThatCannotBeCreatedFails)
{
    CFormatSave writer(nullptr, 0, "/nonexistent-folder/x.wav", true);
    EXPECT_EQ(writer.Status(), CFormatSave::STATUS_FAILED);
    const std::vector<int16_t> frames = Ramp(0, 10);
    writer.Write(10, frames.data());
    EXPECT_EQ(writer.TotalFrames(), 0u);
}

TEST(FormatSave, PeakFileOnAFullDiskLeavesTheWrittenFramesInTheHeader)
{
    tev::test::TempDir dir;
    const std::string path = dir / "take.wav";
    // Opening /dev/full succeeds but writing to it reports a full disk, so the constructor still
    // returns STATUS_OK and the failure comes with the first flush.
    std::filesystem::create_symlink("/dev/full", dir / "take.H0");
    {
        CFormatSave writer(nullptr, 0, path.c_str(), true);
        ASSERT_EQ(writer.Status(), CFormatSave::STATUS_OK);
        const std::vector<int16_t> frames = Ramp(0, 20000);
        writer.Write(20000, frames.data());
        EXPECT_EQ(writer.Status(), CFormatSave::STATUS_FAILED);
    }
    // Gives the script an empty peak file to read, since take.H0 leads to /dev/full, which yields
    // zeros without end.
    std::ofstream(dir / "none.H0").flush();
    const auto r = tev::test::RunPythonScript("import/check_stream_wave.py", {path, dir / "none.H0"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The first buffer's audio was written before its peaks failed, so the header must count those
    // 16384 frames; the other 3616 are dropped.
    EXPECT_NE(r.output.find("frames=16384"), std::string::npos) << r.output;
}

TEST(RecentFolders, MovesKnownFolderToFrontAndKeepsSixteen)
{
    ClearRecentFolders();
    AddRecentFolder("C:\\Music\\a.wav");
    AddRecentFolder("D:\\b.wav");
    AddRecentFolder("c:\\music\\c.wav");
    ASSERT_EQ(GetRecentFolders().size(), 2u);
    EXPECT_EQ(GetRecentFolders()[0], "C:\\Music");
    EXPECT_EQ(GetRecentFolders()[1], "D:\\");
    // A db:: entry is stored whole, with no file name cut off.
    AddRecentFolder("db::Album 1");
    EXPECT_EQ(GetRecentFolders()[0], "db::Album 1");
    for (int i = 0; i < 20; ++i)
        AddRecentFolder(("E:\\f" + std::to_string(i) + "\\x.wav").c_str());
    EXPECT_EQ(GetRecentFolders().size(), RECENT_FOLDER_COUNT);
    EXPECT_EQ(GetRecentFolders()[0], "E:\\f19");
    std::vector<std::pair<std::string, int>> filled;
    // The callback captures nothing and gets the vector through the context pointer.
    FillRecentFolderList(
        [](void* context, const char* folder, int index) {
            static_cast<std::vector<std::pair<std::string, int>>*>(context)->emplace_back(folder, index);
        },
        &filled);
    EXPECT_EQ(filled.size(), RECENT_FOLDER_COUNT);
    // Newest first, f19 is at index 0, so index 3 holds f16 and the sixteenth entry is f4.
    EXPECT_EQ(filled[3], std::make_pair(std::string("E:\\f16"), 3));
    ClearRecentFolders();
}

} // namespace
