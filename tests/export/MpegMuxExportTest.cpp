// The MPEG multiplex module: ffmpeg-made MPEG-2 video and MP2 audio fed in
// blocks and read back by ffprobe as one program stream; splitting by size;
// the ring buffer read back by a reader thread, its waits, overflow and reset.
#include "TestSupport.h"

#include "export/ExportHelpers.h"
#include "export/ModuleHost.h"
#include "export/MpegMuxExport.h"
#include "listeners/TvRecorderServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Takes a CMPEGMuxExport through its life as a caller would: create, PrepareSettings, InitWriter,
// WriteProprietaryData, CloseWriter or ResetWriter, Release. The fixture points the module host at
// the RegModule folder beside the test binaries and owns a temporary folder. One test reads
// ffmpeg's streams whole into memory and lets Feed pass them on in pieces; the others write blocks
// of known size or content, so that file lengths and buffer positions can be checked exactly. The
// ring buffer belongs to the module and is used only before Release.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class MpegMuxExportTest : public ::testing::Test {
protected:
    void SetUp() override { SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str()); }
    // The folder is set outside the fixture object, so it is put back to null for tests that run
    // later in the same process.
    void TearDown() override { SetModuleLibraryFolder(nullptr); }

    // Two seconds of test picture and tone as elementary streams.
    void MakeStreams()
    {
        // Both paths are empty until this helper has run, so a test calls it before it reads the
        // streams.
        video = dir / "clip.m2v";
        audio = dir / "clip.mp2";
        const auto v = tev::test::RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                              "testsrc=size=176x144:rate=25:duration=2", "-c:v", "mpeg2video", "-g",
                                              "12", "-bf", "2", "-f", "mpeg2video", video});
        const auto a = tev::test::RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                              "sine=frequency=440:sample_rate=48000:duration=2", "-c:a", "mp2", "-f",
                                              "mp2", audio});
        ASSERT_EQ(v.exitCode, 0) << v.output;
        ASSERT_EQ(a.exitCode, 0) << a.output;
    }
    // Feeds both streams in blocks, interleaved.
    static void Feed(CMPEGMuxExport* module, const std::string& v, const std::string& a, size_t block)
    {
        // Audio goes in pieces a quarter the size of the video's: with a block of 4096, a round
        // hands over up to 4096 video bytes and 1024 audio bytes. The block must be at least 4, or
        // block / 4 is 0 and the audio position never moves on. When one stream runs out, the loop
        // continues with the other alone.
        size_t vi = 0, ai = 0;
        while (vi < v.size() || ai < a.size()) {
            if (vi < v.size()) {
                const size_t n = std::min(block, v.size() - vi);
                ASSERT_EQ(module->WriteProprietaryData(0, 0, v.data() + vi, static_cast<uint32_t>(n), MUX_KIND_VIDEO),
                          S_OK);
                vi += n;
            }
            if (ai < a.size()) {
                const size_t n = std::min(block / 4, a.size() - ai);
                ASSERT_EQ(module->WriteProprietaryData(0, 0, a.data() + ai, static_cast<uint32_t>(n), MUX_KIND_AUDIO),
                          S_OK);
                ai += n;
            }
        }
    }

    tev::test::TempDir dir;
    std::string video, audio;
};

TEST_F(MpegMuxExportTest, ElementaryStreamsBecomeOneProgramStream)
{
    MakeStreams();
    auto* module = static_cast<CMPEGMuxExport*>(CreateMPEGMuxExport());
    const std::string target = dir / "recording.mpg";
    // The order of calls is checked on the way: a start before PrepareSettings is refused with its
    // own code, and a null path without MUX_NO_FILE is an argument error. Neither refusal may
    // spoil the module, as the start after them has to succeed.
    EXPECT_EQ(module->InitWriter(target.c_str(), nullptr, 0, nullptr, MUX_MULTIPLEX), VID_E_EXP_NOT_OPEN);
    ASSERT_EQ(module->PrepareSettings(nullptr, 0, 0, 0, nullptr), S_OK);
    EXPECT_EQ(module->InitWriter(nullptr, nullptr, 0, nullptr, MUX_MULTIPLEX), E_INVALIDARG);
    ASSERT_EQ(module->InitWriter(target.c_str(), nullptr, 0, nullptr, MUX_MULTIPLEX), S_OK);
    EXPECT_EQ(module->InitWriter(target.c_str(), nullptr, 0, nullptr, MUX_MULTIPLEX), E_FAIL) << "already running";
    Feed(module, ReadAll(video), ReadAll(audio), 4096);
    ASSERT_EQ(module->CloseWriter(), S_OK);
    const auto r = tev::test::RunCommand({"ffprobe", "-v", "error", "-show_entries",
                                          "format=format_name,duration:stream=codec_name", "-of", "csv=p=0", target});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("mpeg2video"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("mp2"), std::string::npos) << r.output;
    // The comma tells the container from the codec: mpeg2video contains mpeg, but not mpeg
    // followed by a comma.
    EXPECT_NE(r.output.find("mpeg,"), std::string::npos) << r.output;
    // The duration is the last field of the last line, so the text after the last comma is the
    // number, and stod stops at the line end. The tolerance of 0.15 seconds is a little under four
    // frames at 25 per second.
    const double duration = std::stod(r.output.substr(r.output.rfind(',') + 1));
    EXPECT_NEAR(duration, 2.0, 0.15) << r.output;
    module->Release();
}

TEST_F(MpegMuxExportTest, AStreamLongerThanTheSplitSizeGoesIntoNumberedParts)
{
    auto* module = static_cast<CMPEGMuxExport*>(CreateMPEGMuxExport());
    ASSERT_EQ(module->PrepareSettings(nullptr, 0, 0, 0, nullptr), S_OK);
    // The sizes expected below show 0xA00000 being held back from the value given, which leaves
    // 100000 bytes as the limit. Blocks stay whole, so a part ends with the block that crosses it:
    // two blocks make 80000, the third 120000. Seven blocks therefore give parts of 120000, 120000
    // and 40000.
    ASSERT_EQ(module->SetMaxFileSize(0xA00000 + 100000, 0), S_OK);
    const std::string target = dir / "clip.mpg";
    // Audio pass-through writes the blocks themselves: their sizes are exact.
    ASSERT_EQ(module->InitWriter(target.c_str(), nullptr, 0, nullptr, MUX_AUDIO_PASS | MUX_NO_RING_BUFFER), S_OK);
    const std::string block(40000, 'a');
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(module->WriteProprietaryData(0, 0, block.data(), 40000, MUX_KIND_AUDIO), S_OK);
    ASSERT_EQ(module->WriteProprietaryData(0, 0, block.data(), 40000, MUX_KIND_VIDEO), S_OK) << "video is dropped";
    uint64_t part = 0;
    ASSERT_EQ(module->GetCurrentPartSize(&part, 0), S_OK);
    // Had the video block been written too, this would be 80000.
    EXPECT_EQ(part, 40000u) << "after 120000 bytes the second part took over";
    ASSERT_EQ(module->CloseWriter(), S_OK);
    EXPECT_EQ(std::filesystem::file_size(target), 120000u);
    EXPECT_EQ(std::filesystem::file_size(dir / "clip_001.mpg"), 120000u);
    EXPECT_EQ(std::filesystem::file_size(dir / "clip_002.mpg"), 40000u);
    uint32_t files = 0;
    EXPECT_EQ(module->GetFileCount(&files), S_OK);
    EXPECT_EQ(files, 3u);
    module->Release();
}

TEST_F(MpegMuxExportTest, AReaderThreadGetsTheRingBufferBackExactly)
{
    auto* module = static_cast<CMPEGMuxExport*>(CreateMPEGMuxExport());
    ASSERT_EQ(module->PrepareSettings(nullptr, 0, 0, 0, nullptr), S_OK);
    ASSERT_EQ(module->InitWriter(nullptr, nullptr, 0, nullptr, MUX_NO_FILE | MUX_AUDIO_PASS), S_OK);
    uint64_t size = 0;
    // Status is asked twice with the same size variable, first without a record and then with one.
    // The reader's address lies at byte 8 of the record and is copied out with memcpy, as a byte
    // array promises no alignment for a pointer.
    ASSERT_EQ(module->GetStatus(nullptr, &size, 0), S_OK);
    uint8_t record[16] = {};
    ASSERT_EQ(module->GetStatus(record, &size, 0), S_OK);
    IZQAbstractStreamRead* reader = nullptr;
    std::memcpy(&reader, record + 8, sizeof reader);
    ASSERT_EQ(reader, module->RingBuffer());

    constexpr size_t kTotal = 3 * 1024 * 1024, kBlock = 4096;
    std::atomic<bool> ok{true};
    std::thread consumer([&] {
        std::vector<uint8_t> chunk(kBlock);
        for (uint64_t at = 0; at < kTotal && ok;) {
            const HRESULT r = reader->GetData(0, chunk.data(), at, kBlock, 0);
            // A wait and E_FAIL both mean try again here, because a reader that outruns the writer
            // gets E_FAIL once it has waited too often without new data. Any other code, such as a
            // reset, ends the thread with a failure.
            if (r == VID_S_RING_WAIT || r == E_FAIL) {
                std::this_thread::yield();
                continue;
            }
            if (r != S_OK) {
                ok = false;
                break;
            }
            for (size_t i = 0; i < kBlock && ok; ++i)
                ok = chunk[i] == static_cast<uint8_t>((at + i) * 7);
            at += kBlock;
        }
    });
    // Each byte follows from its position: position 37 gives 259, stored as 3. The reader can thus
    // work out what to expect without sharing the writer's data.
    std::vector<uint8_t> data(kBlock);
    for (uint64_t at = 0; at < kTotal; at += kBlock) {
        for (size_t i = 0; i < kBlock; ++i)
            data[i] = static_cast<uint8_t>((at + i) * 7);
        ASSERT_EQ(module->WriteProprietaryData(0, 0, data.data(), kBlock, MUX_KIND_AUDIO), S_OK);
    }
    // The thread reads through a pointer into the module, so it has to end before Release.
    consumer.join();
    EXPECT_TRUE(ok);
    module->Release();
}

// The services take plain function pointers, which cannot capture, so the calls are counted in
// globals.
int g_resets = 0, g_moves = 0;
void CountReset() { ++g_resets; }
void CountMove(int32_t) { ++g_moves; }

TEST_F(MpegMuxExportTest, TheRingBufferWaitsMovesAndResets)
{
    GetTvRecorderServices().GlobalResetDVBBuffer = &CountReset;
    GetTvRecorderServices().GlobalMoveDVBBuffer = &CountMove;
    auto* module = static_cast<CMPEGMuxExport*>(CreateMPEGMuxExport());
    ASSERT_EQ(module->PrepareSettings(nullptr, 0, 0, 0, nullptr), S_OK);
    ASSERT_EQ(module->InitWriter(nullptr, nullptr, 0, nullptr, MUX_NO_FILE | MUX_AUDIO_PASS), S_OK);
    CDVBRingBuffer* ring = module->RingBuffer();
    ASSERT_NE(ring, nullptr);
    uint8_t out[16];
    // Nothing has been added yet, so these 21 calls use up the waits the buffer grants before it
    // reports a failure.
    for (int i = 0; i < 21; ++i)
        ASSERT_EQ(ring->GetData(0, out, 0, 8, 0), VID_S_RING_WAIT) << i;
    EXPECT_EQ(ring->GetData(0, out, 0, 8, 0), E_FAIL) << "the 22nd wait without new data";

    const std::vector<uint8_t> mib(1024 * 1024, 1);
    for (int i = 0; i < 17; ++i)
        ASSERT_EQ(ring->AddData(0, mib.data(), mib.size()), S_OK);
    EXPECT_EQ(ring->Base(), RING_BUFFER_MOVE);
    // Only 17 MiB have been added, so position 20 MiB lies ahead of the data. A wait instead of
    // E_FAIL also shows that new data has restarted the count of waits.
    EXPECT_EQ(ring->GetData(0, out, 20 * 1024 * 1024, 8, 0), VID_S_RING_WAIT) << "not there yet";
    EXPECT_EQ(g_moves, 1);
    // Position 4 now lies before the base. The reader gets no data but the distance to the base,
    // as a 64-bit number in the first 8 bytes of its buffer: RING_BUFFER_MOVE - 4.
    EXPECT_EQ(ring->GetData(0, out, 4, 8, 0), VID_S_RING_RESET) << "moved out: underrun";
    uint64_t missed = 0;
    std::memcpy(&missed, out, sizeof missed);
    EXPECT_EQ(missed, RING_BUFFER_MOVE - 4);
    EXPECT_EQ(g_resets, 1);
    // After the underrun the buffer takes no more data until ResetWriter has run.
    EXPECT_EQ(ring->AddData(0, mib.data(), 16), E_FAIL);
    ASSERT_EQ(module->ResetWriter(), S_OK);
    // The buffer is fetched from the module again, so the check does not rely on the old pointer
    // outliving the reset.
    EXPECT_EQ(module->RingBuffer()->AddData(0, mib.data(), 16), S_OK);
    module->Release();
    GetTvRecorderServices().GlobalResetDVBBuffer = nullptr;
    GetTvRecorderServices().GlobalMoveDVBBuffer = nullptr;
}

} // namespace
