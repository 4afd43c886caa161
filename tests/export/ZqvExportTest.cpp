/*
 * Drives the video writer from its settings to the closed file and then examines the result with
 * other readers: a Python script that reports facts as key=value lines, and djpeg for the stored
 * pictures. The order is the same throughout: Configure hands over a settings blob, InitWriter
 * opens the file, frames and sound are written, CloseWriter writes the frame table, and Check
 * reads the file. The fixture gives each test a fresh writer and a folder of its own. Sound and
 * pictures have known contents, so tests can tell which samples or rows ended up where after
 * splitting, trimming, padding or a full disk.
 */
#include "export/ZqvExport.h"

#include "PackedPictures.h"
#include "TestSupport.h"
#include "core/Logger.h"
#include "core/PerformanceTimers.h"
#include "core/LogChannels.h"
#include "import/ZQVFileInfo.h"
#include "import/ZqvStepTrace.h"
#include "pictures/DibToolkit.h"
#include "platform/win32/Errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

namespace {

// Splits at the first equals sign, so "frames=7" becomes the fact "frames" with the text "7".
// Lines without the sign are skipped and a repeated key keeps its last value. The tests read the
// facts with at(), which throws when one was not reported.
std::map<std::string, std::string> Facts(const std::string& output)
{
    std::map<std::string, std::string> facts;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (auto eq = line.find('='); eq != std::string::npos)
            facts[line.substr(0, eq)] = line.substr(eq + 1);
    return facts;
}

// The mean colour of a JPEG as the reference decoder sees it, and its size.
struct Decoded {
    int width = 0, height = 0;
    // Red, green and blue, in the order of the PPM file.
    double mean[3] = {};
    std::vector<BYTE> rgb; // top-down rows
    // Three bytes a pixel without padding between rows: in a picture 64 wide, pixel (4, 4) starts
    // at (4 * 64 + 4) * 3 = 780. The coordinates are not checked.
    int Red(int x, int y) const { return rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

Decoded Decode(const std::string& jpg, const tev::test::TempDir& dir)
{
    // Every call overwrites the same file. That does no harm, since the pixels are in memory when
    // the function returns, and two fields can be decoded one after the other.
    const std::string ppm = dir / "decoded.ppm";
    EXPECT_EQ(tev::test::RunCommand({"djpeg", "-outfile", ppm, jpg}).exitCode, 0) << jpg;
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int max = 0;
    Decoded d;
    in >> magic >> d.width >> d.height >> max;
    // Exactly one whitespace byte separates the header from the pixels. Skipping whitespace in
    // general could swallow pixel bytes that happen to have such a value.
    in.get();
    std::vector<BYTE> rgb(size_t(d.width) * size_t(d.height) * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    // The bytes run red, green, blue, so the index modulo 3 picks the channel. The sums are
    // divided by the number of pixels afterwards.
    for (size_t i = 0; i < rgb.size(); ++i)
        d.mean[i % 3] += rgb[i];
    for (double& m : d.mean)
        m /= double(d.width) * d.height;
    d.rgb = std::move(rgb);
    return d;
}

class ZqvExport : public ::testing::Test {
protected:
    tev::test::TempDir dir;
    CJpegVideoExport* writer = new CJpegVideoExport;
    // Runs after a failed ASSERT as well, and before dir is destroyed, so the writer is released
    // while its folder still exists.
    void TearDown() override { writer->Release(); }

    // Sets the size of the file's pictures and the modes: interlace 0 stores whole frames and 2
    // stores two fields, top first; audioMode 0 writes sound and 1 does not. The remaining values
    // are the defaults, among them 25 frames a second and stereo. It has to run before InitWriter.
    void Configure(int w, int h, int interlace, int audioMode)
    {
        ZqvSettings s = DefaultZqvSettings();
        s.width = w;
        s.height = h;
        s.interlaceMode = interlace;
        s.audioMode = audioMode;
        s.nSamplesPerSec = 48000;
        ASSERT_EQ(writer->SetStatus(&s, sizeof s, 0), S_OK);
    }
    // With a payloads folder the script also puts the pictures there, as 0.jpg for a whole frame
    // or 0_a.jpg and 0_b.jpg for its fields. The exit code is tested with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    std::map<std::string, std::string> Check(const std::string& path, const std::string& payloads = "")
    {
        std::vector<std::string> args{path};
        if (!payloads.empty())
            args.push_back(payloads);
        const tev::test::CommandResult r = tev::test::RunPythonScript("export/zqv_check.py", args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return Facts(r.output);
    }
};

} // namespace

TEST_F(ZqvExport, FramesAndAudioMakeAFileThatAnIndependentReaderAccepts)
{
    Configure(64, 48, 0, 0);
    const std::string path = dir / "clip.zqv";
    const std::vector<BYTE> green = Picture(64, 48, kGreen, kGreen);
    // The bitmap header stands at the front of the buffer with the pixels behind it, so this
    // pointer is good only as long as the vector lives.
    const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(green.data());
    ASSERT_EQ(writer->InitWriter(path.c_str(), frame, 0, nullptr, 0), S_OK);
    // One frame period of sound: 48000 / 25 = 1920 samples of two channels.
    std::vector<int16_t> audio(1920 * 2, 1000);
    uint64_t sample = 0;
    // Frames at 0, 40, 80 ms, then 200 ms (two periods missed) and 240 ms.
    for (int64_t ms : {0, 40, 80, 200, 240}) {
        uint32_t written = 0;
        ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_MILLISECONDS, ms, frame, &written, 0), S_OK);
        EXPECT_GT(written, 16u);
        // The sound is numbered without a gap while the video skips from 80 to 200 ms. The file
        // therefore ends with 5 * 1920 samples beside 7 frame periods.
        ASSERT_EQ(writer->WriteAudioBuffer(TIME_FORMAT_SAMPLES, int64_t(sample), audio.data(), 1920, &written, 0),
                  S_OK);
        // The count is in bytes and covers more than the sound: 32 + 1920 * 4 = 7712. The largest
        // audio chunk in the file has the same size.
        EXPECT_EQ(written, 32u + 1920 * 4);
        sample += 1920;
    }
    // A period is 40 ms, so 200 ms is frame 5 after frame 2. Frames 3 and 4 get dropped entries,
    // which count as written: 5 + 2 = 7.
    EXPECT_EQ(writer->VideoFramesWritten(), 7u);
    ASSERT_EQ(writer->CloseWriter(), S_OK);

    const auto facts = Check(path, dir.Path().string());
    EXPECT_EQ(facts.at("version"), "3");
    EXPECT_EQ(facts.at("frames"), "7");
    EXPECT_EQ(facts.at("entries"), "7");
    EXPECT_EQ(facts.at("dropped"), "2");
    EXPECT_EQ(facts.at("audio"), "5");
    EXPECT_EQ(facts.at("audio_length"), std::to_string(5 * 1920));
    EXPECT_EQ(facts.at("flags"), std::to_string(ZQV_FLAG_AVI));
    EXPECT_EQ(facts.at("maxv"), facts.at("maxv_actual"));
    EXPECT_EQ(facts.at("maxa"), std::to_string(32 + 1920 * 4));
    const Decoded d = Decode(dir / "0.jpg", dir);
    EXPECT_EQ(d.width, 64);
    EXPECT_EQ(d.height, 48);
    // JPEG is lossy, hence the tolerance of 4 levels on the mean colour.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(d.mean[c], kGreen[c], 4.0) << c;

    // The program's own reader side finds the table as written.
    CZQVFileInfo* info = nullptr;
    ASSERT_EQ(CZQVFileInfo::Open(&info, path.c_str(), ZQV_MODE_READER), S_OK);
    // The arguments repeat what the script found: version 3, 7 video entries and 5 audio entries.
    EXPECT_EQ(info->ReadFrameTable(3, 7, 5, nullptr), S_OK);
    EXPECT_EQ(info->NumVideoFrames(), 7);
    info->Release();
}

TEST_F(ZqvExport, InterlacedFramesAreStoredAsTwoFieldsTopFirst)
{
    Configure(48, 32, 2, 1);
    const std::string path = dir / "fields.zqv";
    // Even rows are red and odd rows blue, so each field should come out in a single colour. Rows
    // mixed between the fields would pull both means down.
    const std::vector<BYTE> picture = Picture(48, 32, kRed, kBlue);
    const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
    ASSERT_EQ(writer->InitWriter(path.c_str(), frame, 0, nullptr, 0), S_OK);
    uint32_t written = 0;
    ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, 0, frame, &written, 0), S_OK);
    std::vector<int16_t> audio(200, 0);
    ASSERT_EQ(writer->WriteAudioBuffer(TIME_FORMAT_SAMPLES, 0, audio.data(), 100, &written, 0), S_OK);
    // Without sound the call still succeeds, so a caller need not know the mode. It reports the
    // 100 samples passed in, whereas a real write reports bytes.
    EXPECT_EQ(written, 100u) << "audio off: reported as written";
    ASSERT_EQ(writer->CloseWriter(), S_OK);

    const auto facts = Check(path, dir.Path().string());
    EXPECT_EQ(facts.at("flags"), std::to_string(ZQV_FLAG_NO_AUDIO | ZQV_FLAG_TOP_FIELD_FIRST));
    EXPECT_EQ(facts.at("audio"), "0");
    EXPECT_EQ(facts.at("audio_length"), "0");
    const Decoded top = Decode(dir / "0_a.jpg", dir), bottom = Decode(dir / "0_b.jpg", dir);
    // Each field holds half of the 32 rows.
    EXPECT_EQ(top.height, 16);
    EXPECT_GT(top.mean[0], 180) << "the top field holds the even (red) rows";
    EXPECT_GT(bottom.mean[2], 180) << "the bottom field the odd (blue) rows";
}

TEST_F(ZqvExport, TheWriterTracesItsStepsAndTimesTheExport)
{
    tev::test::IsolateUserFolders(dir.Path());
    // The logger may have been built by an earlier test, with that test's
    // folder: this one writes into its own file and puts the old one back.
    char before[300];
    GetGlobalLogFile(before, sizeof before);
    const std::string log = dir / "traced.log";
    GetGlobalLogger().SetLogFile(log.c_str());
    // Both the channel and the global level have to be at 2 for the trace lines to reach the log.
    // Both are set back once the export has ended.
    ZqvReadWriteChannel().SetLevel(2);
    const int threshold = GetGlobalLogLevel();
    SetGlobalLogLevel(2); // the traces are lines of level 2
    Configure(48, 32, 2, 0);
    const std::string path = dir / "traced.zqv";
    const std::vector<BYTE> picture = Picture(48, 32, kRed, kBlue);
    const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
    ASSERT_EQ(writer->InitWriter(path.c_str(), frame, 0, nullptr, 0), S_OK);
    // The slot is read after InitWriter, which has started this timer.
    CPerfTimer* total = *PerformanceTimerSlot(kPtFrameExportTotal);
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->IsRunning()) << "the whole export";
    uint32_t written = 0;
    for (int n = 0; n < 2; ++n)
        ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, n, frame, &written, 0), S_OK);
    // Looked up by its row name. It is tested after two frames because it measures the time
    // between one and the next.
    CPerfTimer* diff = *PerformanceTimerSlot(FindPerformanceTimerRow("FrameExportDiff"));
    ASSERT_NE(diff, nullptr);
    EXPECT_TRUE(diff->IsRunning()) << "from one frame to the next";
    std::vector<int16_t> audio(200, 0);
    ASSERT_EQ(writer->WriteAudioBuffer(TIME_FORMAT_SAMPLES, 0, audio.data(), 100, &written, 0), S_OK);
    ASSERT_EQ(writer->CloseWriter(), S_OK);
    // A marker behind the last trace line: once it is in the file, the lines before it are there
    // too.
    LogPrintfAlways("end of the traced export");
    ZqvReadWriteChannel().SetLevel(1);
    SetGlobalLogLevel(threshold);

    // The outcome is kept in a variable so that the old log file is put back before the ASSERT can
    // leave the test.
    const bool traced = tev::test::WaitUntil([&] { return tev::test::FileContains(log, "end of the traced export"); });
    GetGlobalLogger().SetLogFile(before);
    ASSERT_TRUE(traced);
    std::vector<std::string> steps;
    std::istringstream in(tev::test::ReadFileText(log));
    // Reduces the log to its structure: a START line keeps its indented name, and a FINISH line
    // becomes "end" because its duration differs from run to run. Other lines are ignored.
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" START");
        if (at != std::string::npos)
            steps.push_back(line.substr(0, at));
        else if (line.find(" FINISH - duration = ") != std::string::npos)
            steps.push_back("end");
    }
    // The indentation shows the nesting, and an "end" closes the innermost open step. Two fields
    // mean two rounds of copying and compressing, followed by a single write to the file.
    const std::vector<std::string> frame0{"Write RGB  video frame         0",
                                          "  ZQVW frame to field",
                                          "end",
                                          "  Compress frame",
                                          "end",
                                          "  ZQVW frame to field",
                                          "end",
                                          "  Compress frame",
                                          "end",
                                          "  Write to file",
                                          "    ZQVW get file handle for video write",
                                          "end",
                                          "    ZQVW file seek for video write",
                                          "end",
                                          "    ZQVW file write video",
                                          "end",
                                          "end",
                                          "end"};
    // Two frames of 18 steps and 8 steps of sound make 44. This must be an ASSERT, since the
    // iterators formed below would otherwise run past the end. More steps may follow from the
    // closing.
    ASSERT_GE(steps.size(), frame0.size() * 2 + 8);
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + long(frame0.size())), frame0);
    EXPECT_EQ(steps[frame0.size()], "Write RGB  video frame         1");
    // The sound begins at index 36, behind both frames. Its outer line also starts with "Write
    // video frame"; the ZQVWA steps inside it show that this is the audio write.
    const std::vector<std::string> audioSteps{"Write video frame ( start =         0, end =       100, length = 100 )",
                                              "    ZQVWA get file handle for audio write",
                                              "end",
                                              "    ZQVWA file seek for audio write",
                                              "end",
                                              "    ZQVWA file write audio",
                                              "end",
                                              "end"};
    EXPECT_EQ(
        std::vector<std::string>(steps.begin() + long(frame0.size() * 2), steps.begin() + long(frame0.size() * 2 + 8)),
        audioSteps);
}

TEST_F(ZqvExport, RefusesWhatItCannotWrite)
{
    Configure(32, 32, 0, 0);
    ZqvSettings bad = DefaultZqvSettings();
    bad.frameRate = 500;
    EXPECT_EQ(writer->SetStatus(&bad, sizeof bad, 0), E_FAIL) << "a settings blob is checked before use";
    // The size is looked at before the contents: the same bad blob gives E_INVALIDARG here and not
    // the E_FAIL of its frame rate.
    EXPECT_EQ(writer->SetStatus(&bad, 12, 0), E_INVALIDARG);

    const std::vector<BYTE> big = Picture(64, 48, kRed, kRed);
    const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(big.data());
    // Nothing is open yet, which has an error code of its own, unlike the E_FAIL for a frame that
    // is too large.
    EXPECT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, 0, frame, nullptr, 0), HRESULT(0x80040001));
    // Without a frame header the picture size comes from the settings, 32 x 32, so the 64 x 48
    // frame does not fit.
    ASSERT_EQ(writer->InitWriter((dir / "small.zqv").c_str(), nullptr, 0, nullptr, 0), S_OK);
    EXPECT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, 0, frame, nullptr, 0), E_FAIL) << "larger than the file";
    EXPECT_EQ(writer->PrepareSettings(nullptr, 0, 0, 0, nullptr), E_FAIL) << "not while writing";

    FormatInfo info{};
    // These two bits ask for the extension and the description.
    info.vsi_Mask = 0x80 | 0x100;
    ASSERT_EQ(writer->GetFormatInfo(&info, nullptr), S_OK);
    EXPECT_STREQ(info.vsi_Extension, "zqv");
    // The text still shows 32x32 and 25 frames: the refused blobs have not replaced the settings
    // accepted before them.
    EXPECT_STREQ(info.vsi_Description, "ZQV Export: \r\nVideo: 32x32; 25.00 Frames/s\r\nAudio: 48000 Hz; Stereo; PCM");
    EXPECT_EQ(writer->CloseWriter(), E_FAIL) << "a file without a frame has no table to write";
}

TEST_F(ZqvExport, ASizeLimitSplitsIntoNumberedPartsEachWhole)
{
    Configure(64, 48, 0, 1);
    const std::string path = dir / "clip.zqv";
    const std::vector<BYTE> picture = Picture(64, 48, kGreen, kRed);
    const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
    // Set before the file is opened, so that it already applies to the first part.
    ASSERT_EQ(writer->SetMaxFileSize(6000, 0), S_OK);
    ASSERT_EQ(writer->InitWriter(path.c_str(), frame, 0, nullptr, 0), S_OK);
    for (int64_t n = 0; n < 12; ++n) {
        ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, n, frame, nullptr, 0), S_OK) << n;
    }
    ASSERT_EQ(writer->CloseWriter(), S_OK);
    uint32_t parts = 0;
    ASSERT_EQ(writer->GetFileCount(&parts), S_OK);
    ASSERT_GE(parts, 2u);
    int frames = 0;
    for (uint32_t i = 0; i < parts; ++i) {
        char name[MAX_PATH] = {};
        uint32_t size = sizeof name;
        ASSERT_EQ(writer->GetPartFileInfo(i, nullptr, name, &size), S_OK);
        // The first part keeps the plain name; numbering starts with the second, as clip_001.zqv.
        if (i > 0) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "clip_%03u.zqv", i);
            EXPECT_NE(std::string(name).find(expected), std::string::npos) << name;
        }
        // Each part is checked by itself, so each needs its own complete frame table.
        const auto facts = Check(name);
        frames += std::stoi(facts.at("frames"));
        // Measured after the close, so the limit covers the table as well as the frames. The
        // writer has to split early enough to leave room for it.
        EXPECT_LE(std::filesystem::file_size(name), 6000u) << name;
    }
    // The sum over the parts shows that no frame is lost or stored twice at a cut.
    EXPECT_EQ(frames, 12);
}

// The file being written is handed out (the recorder asks whether a
// recording runs): after a split the next part, after the close none.
TEST_F(ZqvExport, TheFileBeingWrittenIsHandedOutUntilItIsClosed)
{
    Configure(64, 48, 0, 1);
    const std::string path = dir / "clip.zqv";
    const std::vector<BYTE> picture = Picture(64, 48, kGreen, kRed);
    const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
    EXPECT_EQ(writer->OpenFileInfo(), nullptr);
    ASSERT_EQ(writer->InitWriter(path.c_str(), frame, 0, nullptr, 0), S_OK);
    ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, 0, frame, nullptr, 0), S_OK);
    // OpenFileInfo hands out a reference that the caller must release. The name is copied into a
    // string first, and a null pointer gives an empty name.
    auto openName = [&] {
        CZQVFileInfo* info = writer->OpenFileInfo();
        const std::string name = info ? info->FileName() : "";
        if (info)
            info->Release();
        return name;
    };
    EXPECT_NE(openName().find("clip.zqv"), std::string::npos) << openName();
    ASSERT_EQ(writer->SplitFile(), S_OK);
    ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, 1, frame, nullptr, 0), S_OK);
    EXPECT_NE(openName().find("clip_001.zqv"), std::string::npos) << openName();
    ASSERT_EQ(writer->CloseWriter(), S_OK);
    EXPECT_EQ(writer->OpenFileInfo(), nullptr);
}

namespace {

// The clock is handed over as a plain function without a context, so the time it returns has to be
// a global.
int64_t g_nowMs = 0;
int64_t ScriptedClock() { return g_nowMs; }

} // namespace

TEST_F(ZqvExport, JitterCorrectionInsertsFramesForALaggingClockAndDropsWhenItLeads)
{
    Configure(32, 32, 0, 1);
    const std::vector<BYTE> picture = Picture(32, 32, kGreen, kGreen);
    const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
    // With a clock under the test's control the correction depends on the numbers below and not on
    // the speed of the machine.
    writer->SetJitterClock(ScriptedClock);
    writer->SetJitterParams(0x2, 25.0);
    ASSERT_EQ(writer->InitWriter((dir / "jitter.zqv").c_str(), nullptr, 0, nullptr, 0), S_OK);
    // Frame i arrives on time up to the start frame (24), then 2.5 frames
    // late: frame 25 arms the countdown, 24 frames later 2 are inserted.
    for (int64_t i = 0; i < 50; ++i) {
        // Frame 24 arrives at 960 + 960 = 1920 and frame 25 at 960 + 1060 = 2020, a step of 100 ms
        // or 2.5 periods. From then on the steps are 40 ms again, so the delay stays constant.
        g_nowMs = 960 + (i <= 24 ? 40 * i : int64_t(40 * (i + 1.5)));
        ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, i, frame, nullptr, 0), S_OK) << i;
        // The countdown armed by frame 25 ends at 25 + 24 = 49, so the insertion shows up with the
        // last frame of the loop.
        EXPECT_EQ(writer->InsertedFrames(), i < 49 ? 0u : 2u) << i;
    }
    EXPECT_EQ(writer->VideoFramesWritten(), 52u) << "the inserted frames repeat the one before";
    // Now ahead of the clock by one frame: this frame alone is dropped.
    g_nowMs = 960 + 40 * 50;
    // The call succeeds although the frame is not stored: the dropped count goes up and the
    // written count stays at 52.
    ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, 50, frame, nullptr, 0), S_OK);
    EXPECT_EQ(writer->DroppedFrames(), 1u);
    EXPECT_EQ(writer->VideoFramesWritten(), 52u);
    // Makes the measured time 4960 - 960 = 4000 ms, which gives 52 / 4 = 13 frames a second. The
    // frame dropped above is not among the 52.
    g_nowMs += 2000;
    writer->NoMoreJitterCorrection();
    EXPECT_NEAR(writer->CorrectedFrameRate(), 52 / (double(g_nowMs - 960) / 1000), 0.01);
    // The order of these two calls matters: the first takes the average and clears it, and the
    // second finds 0.
    EXPECT_GE(writer->GetAverageLoad(), 0);
    EXPECT_EQ(writer->GetAverageLoad(), 0) << "taking the average clears it";
    ASSERT_EQ(writer->CloseWriter(), S_OK);
    const auto facts = Check(dir / "jitter.zqv");
    EXPECT_EQ(facts.at("entries"), "52");
    // These are the two inserted frames, which are stored as dropped entries. The frame that was
    // left out has no entry at all.
    EXPECT_EQ(facts.at("dropped"), "2");
}

TEST_F(ZqvExport, StartFramesAreInsertedOrRemovedWhenTheTableIsWritten)
{
    const std::vector<BYTE> picture = Picture(32, 32, kGreen, kGreen);
    const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
    const struct {
        int32_t count;
        const char* entries;
        const char* dropped;
    } cases[] = {{-3, "2", "0"}, {2, "7", "2"}, {0, "5", "0"}};
    for (const auto& c : cases) {
        Configure(32, 32, 0, 1);
        const std::string path = dir / ("start" + std::to_string(c.count) + ".zqv");
        ASSERT_EQ(writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), S_OK);
        for (int64_t i = 0; i < 5; ++i)
            ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, i, frame, nullptr, 0), S_OK);
        // Set after the frames but before CloseWriter, because the table written there is where
        // the change takes effect.
        writer->SetInsertStartFrames(c.count);
        ASSERT_EQ(writer->CloseWriter(), S_OK);
        const auto facts = Check(path);
        EXPECT_EQ(facts.at("entries"), c.entries) << c.count;
        EXPECT_EQ(facts.at("dropped"), c.dropped) << c.count;
    }
}

namespace {

// Each sample carries its own position, on the right channel with the sign reversed, so a piece of
// sound can be recognised in a file. Sound(1920, 960) equals the second half of Sound(960, 1920).
// Values repeat after 20000 samples; the tests here stay below that.
std::vector<int16_t> Sound(int64_t first, int frames)
{
    std::vector<int16_t> s(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        s[size_t(i) * 2] = int16_t((first + i) % 20000);
        s[size_t(i) * 2 + 1] = int16_t(-((first + i) % 20000));
    }
    return s;
}

} // namespace

TEST_F(ZqvExport, ASplitCarriesTheSoundRunningAheadIntoTheNextPart)
{
    Configure(32, 32, 0, 0); // 25 frames/s, 48000 Hz: 1920 samples a frame
    const std::string path = dir / "split.zqv";
    const std::vector<BYTE> picture = Picture(32, 32, kGreen, kGreen);
    const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
    ASSERT_EQ(writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), S_OK);
    // The file is already open at this point, so the rate has to be changed in the header that was
    // written with 48000.
    ASSERT_EQ(writer->SetAndRewriteSampleRate(48010), S_OK);
    auto audio = [&](int64_t start, int frames) {
        const std::vector<int16_t> s = Sound(start, frames);
        ASSERT_EQ(writer->WriteAudioBuffer(TIME_FORMAT_SAMPLES, start, s.data(), uint32_t(frames), nullptr, 0), S_OK);
    };
    // Half a buffer ahead of the one frame: 2880 samples against 1920.
    audio(0, 960);
    ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, 0, frame, nullptr, 0), S_OK);
    // Takes the sound to 2880 samples while one frame covers 1920, so samples 1920 to 2879 belong
    // to the time after the cut.
    audio(960, 1920);
    ASSERT_EQ(writer->SplitFile(), S_OK);
    ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, 1, frame, nullptr, 0), S_OK);
    audio(2880, 1920);
    ASSERT_EQ(writer->CloseWriter(), S_OK);

    const auto first = Check(path);
    EXPECT_EQ(first.at("audio_length"), "2880") << "the whole buffer stays in the first part";
    EXPECT_EQ(first.at("sample_rate"), "48010") << "the measured rate reaches the wave format";
    const std::string nextPath = dir / "split_001.zqv";
    // The second part begins with the 960 carried samples and goes on with the 1920 written after
    // the split, 2880 in all. The carried ones are copied, as the first part keeps them too.
    const auto next = Check(nextPath);
    EXPECT_EQ(next.at("audio_start"), "1920") << "the carried half starts at the cut sample";
    EXPECT_EQ(next.at("audio_first_length"), "960");
    EXPECT_EQ(next.at("audio_length"), std::to_string(960 + 1920));

    // The carried samples are the tail of that buffer, byte for byte, and
    // each part has its overview of one peak per channel and complete block
    // of 128 frames.
    std::ifstream in(nextPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<int16_t> tail = Sound(1920, 960);
    const std::string wanted(reinterpret_cast<const char*>(tail.data()), tail.size() * 2);
    EXPECT_NE(bytes.find(wanted), std::string::npos);
    // The division comes first and drops the incomplete block: 2880 / 128 gives 22, times 4 bytes
    // is 88. The other part also holds 2880 samples and has the same size.
    EXPECT_EQ(std::filesystem::file_size(dir / "split.H0"), 2880u / 128 * 4);
    EXPECT_EQ(std::filesystem::file_size(dir / "split_001.H0"), 2880u / 128 * 4);
    std::ifstream peaks(dir / "split.H0", std::ios::binary);
    int16_t firstPeaks[2] = {};
    peaks.read(reinterpret_cast<char*>(firstPeaks), 4);
    // The first block holds samples 0 to 127, so the left peak is 127. On the right the lowest
    // value is -127, stored as 126.
    EXPECT_EQ(firstPeaks[0], 127);
    EXPECT_EQ(firstPeaks[1], 126) << "a negative peak counts one less: -32768 must fit";
}

TEST_F(ZqvExport, TrimmingKeepsTheSoundOfTheKeptFramesAndClosesUpTheFile)
{
    Configure(32, 32, 0, 0);
    const std::string path = dir / "trim.zqv";
    const std::vector<BYTE> picture = Picture(32, 32, kGreen, kGreen);
    const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
    ASSERT_EQ(writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), S_OK);
    // The sound lags a frame behind: V0 V1 A0 V2 A1 V3 A2 V4 A3.
    for (int64_t i = 0; i < 5; ++i) {
        ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, i, frame, nullptr, 0), S_OK);
        // Buffer i - 1 follows frame i, so chunks of sound lie between the frames that are cut off
        // and the sound that is kept cannot stay where it is.
        if (i > 0) {
            const std::vector<int16_t> s = Sound((i - 1) * 1920, 1920);
            ASSERT_EQ(writer->WriteAudioBuffer(TIME_FORMAT_SAMPLES, (i - 1) * 1920, s.data(), 1920, nullptr, 0), S_OK);
        }
    }
    // Two frames stay with their 3840 samples; A1 moves down over V2.
    ASSERT_EQ(writer->TrimEndOfFile(2, nullptr, nullptr), S_OK);
    ASSERT_EQ(writer->CloseWriter(), S_OK);
    const auto facts = Check(path);
    EXPECT_EQ(facts.at("entries"), "2");
    EXPECT_EQ(facts.at("audio_entries"), "2");
    EXPECT_EQ(facts.at("audio_length"), "3840");
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A1 as it was written. Finding it whole shows that its bytes survived the move.
    const std::vector<int16_t> moved = Sound(1920, 1920);
    EXPECT_NE(bytes.find(std::string(reinterpret_cast<const char*>(moved.data()), moved.size() * 2)),
              std::string::npos);
}

// A sound chunk that does not fit on the disk is a failed write: the call
// says so, and the closing trims frames until the frame table fits, so the
// file is whole without a rebuild.
TEST_F(ZqvExport, ASoundChunkThatDoesNotFitIsReportedAndTheCloseMakesRoomForTheTable)
{
    Configure(32, 32, 0, 0);
    const std::string path = dir / "full.zqv";
    const std::vector<BYTE> picture = Picture(32, 32, kGreen, kGreen);
    const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
    ASSERT_EQ(writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), S_OK);
    for (int64_t i = 0; i < 6; ++i) {
        ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, i, frame, nullptr, 0), S_OK);
        const std::vector<int16_t> s = Sound(i * 1920, 1920);
        ASSERT_EQ(writer->WriteAudioBuffer(TIME_FORMAT_SAMPLES, i * 1920, s.data(), 1920, nullptr, 0), S_OK);
    }
    // The disk fills up: not even a chunk head fits any more.
    const std::vector<int16_t> s = Sound(6 * 1920, 1920);
    // Any value but 0 will do: the call itself has to set the count to 0 when it fails.
    uint32_t written = 77;
    // Declared outside the block so that the limit is gone before the script reads the file.
    HRESULT full, closed;
    {
        // Leaves room for 10 bytes, while a sound chunk takes 32 bytes besides its samples.
        const tev::test::FileSizeLimit disk(std::filesystem::file_size(path) + 10);
        full = writer->WriteAudioBuffer(TIME_FORMAT_SAMPLES, 6 * 1920, s.data(), 1920, &written, 0);
        // Closed while the limit still holds: the table needs more than the 10 bytes left, so its
        // room has to come from frames already written.
        closed = writer->CloseWriter();
    }
    EXPECT_EQ(full, HRESULT(0x80040007));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(closed, S_OK);
    const auto facts = Check(path);
    // Between 1 and 5 of the 6 frames remain. How many depends on the size of the compressed
    // frames, so no exact number is asked for.
    EXPECT_LT(std::stoi(facts.at("entries")), 6) << "frames gave way to the table";
    EXPECT_GT(std::stoi(facts.at("entries")), 0);
}

// Frames that skip periods leave dropped entries behind them, so every later
// frame keeps its time against the sound; only the first frame may start
// anywhere, also at 0.
TEST_F(ZqvExport, SkippedPeriodsBecomeDroppedFramesAfterTheFirst)
{
    Configure(32, 32, 0, 1);
    const std::vector<BYTE> picture = Picture(32, 32, kGreen, kGreen);
    const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
    const struct {
        int64_t first;
        uint64_t entries;
    } cases[] = {{0, 6u}, {5, 6u}};
    for (const auto& c : cases) {
        const std::string path = dir / ("drops" + std::to_string(c.first) + ".zqv");
        // The same writer opens a second file after the close and keeps its settings, but the
        // first frame's position must count afresh.
        ASSERT_EQ(writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), S_OK);
        ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, c.first, frame, nullptr, 0), S_OK);
        ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, c.first + 3, frame, nullptr, 0), S_OK);
        ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, c.first + 5, frame, nullptr, 0), S_OK); // one period
        EXPECT_EQ(writer->VideoFramesWritten(), c.entries) << c.first;
        ASSERT_EQ(writer->CloseWriter(), S_OK);
        EXPECT_EQ(Check(path).at("entries"), std::to_string(c.entries)) << c.first;
    }
}

// A YUY2 frame smaller than the file's pictures is written at their top left
// on black, whole frames as well as fields; the file says the writer's size.
// (An RGB frame is compressed as it comes.)
TEST_F(ZqvExport, ASmallerYuy2FrameIsWrittenPaddedToTheFilesSize)
{
    constexpr int kWidth = 32, kHeight = 24; // into 64 x 48
    // YUY2 takes two bytes a pixel, so the picture is 32 * 24 * 2 = 1536 bytes behind the header.
    std::vector<BYTE> small(sizeof(BITMAPINFOHEADER) + size_t(kWidth) * kHeight * 2);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(small.data());
    *header = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 16, FOURCC_YUY2, DWORD(kWidth * kHeight * 2), 0, 0, 0, 0};
    // In YUY2 the even bytes are brightness and the odd ones colour: 235 is white in the video
    // range, and 128 means no colour.
    for (size_t i = sizeof(BITMAPINFOHEADER); i < small.size(); ++i)
        small[i] = (i - sizeof(BITMAPINFOHEADER)) % 2 == 0 ? 235 : 128; // white
    for (const int interlace : {0, 2}) {
        Configure(64, 48, interlace, 1);
        const std::string path = dir / ("small" + std::to_string(interlace) + ".zqv");
        ASSERT_EQ(writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), S_OK);
        for (int64_t n = 0; n < 3; ++n)
            ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, n, header, nullptr, 0), S_OK) << interlace;
        ASSERT_EQ(writer->CloseWriter(), S_OK) << interlace;
        // Each run gets its own folder, made beforehand, for the pictures the script takes out.
        const auto pictures = dir.Path() / ("pictures" + std::to_string(interlace));
        std::filesystem::create_directory(pictures);
        const auto facts = Check(path, pictures.string());
        EXPECT_EQ(facts.at("width") + " x " + facts.at("height"), "64 x 48") << interlace;
        EXPECT_EQ(facts.at("frames"), "3") << interlace;
        // Looks at the last of the three frames, or at its top field.
        const Decoded d = Decode((pictures / (interlace ? "2_a.jpg" : "2.jpg")).string(), dir);
        // A field holds every second row, so the 24 rows of the small picture take up 12 of the
        // field's 24.
        const int rows = interlace ? kHeight / 2 : kHeight;
        ASSERT_EQ(d.width, 64) << interlace;
        ASSERT_EQ(d.height, interlace ? 24 : 48) << interlace;
        EXPECT_GT(d.Red(4, 4), 230) << interlace << ": the picture at the top left";
        // The points lie four pixels away from the border on both sides, where JPEG does not keep
        // the edge sharp. This one is at x = 28 and y = 20, or y = 8 in a field.
        EXPECT_GT(d.Red(kWidth - 4, rows - 4), 230) << interlace;
        EXPECT_LT(d.Red(kWidth + 4, 4), 20) << interlace << ": black beside it";
        // Below the picture this is y = 28, or 16 in a field; the other branch keeps the point
        // inside the picture.
        EXPECT_LT(d.Red(4, rows + 4 < d.height ? rows + 4 : d.height - 1), 20) << interlace << ": and below";
    }

    // A smaller RGB frame is compressed at its own size.
    Configure(64, 48, 0, 1);
    const std::string path = dir / "smallrgb.zqv";
    const std::vector<BYTE> rgb = Picture(kWidth, kHeight, kWhite, kWhite);
    ASSERT_EQ(writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), S_OK);
    ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_FRAMES, 0, Header(rgb), nullptr, 0), S_OK);
    ASSERT_EQ(writer->CloseWriter(), S_OK);
    const auto pictures = dir.Path() / "picturesrgb";
    std::filesystem::create_directory(pictures);
    // The facts are not needed here; the call checks the file and takes out the picture decoded
    // next.
    Check(path, pictures.string());
    const Decoded d = Decode((pictures / "0.jpg").string(), dir);
    EXPECT_EQ(d.width, kWidth);
    EXPECT_EQ(d.height, kHeight);
}
