/*
 * Drives a DV tape controller against a simulated deck and tape, and judges it by the deck's mode
 * and position, the returned values and the files written. One tape serves a whole suite, while
 * each test starts with its own deck and controller, opened through the deck's moniker. Tests
 * start the transport and then push simulated time forward with AdvanceMs, one tape frame per 40
 * ms, each frame counting 12 position units. A recording has to be built, attached, played and
 * stopped in that order before its file is probed. Calls that block until the tape moves run on a
 * second thread while the test thread advances the clock.
 */
#include "tvcapture/DVController.h"

#include "CaptureDevices.h"
#include "DvDeck.h"
#include "GraphContents.h"
#include "TestRecordItem.h"
#include "StreamProbe.h"
#include "TestSupport.h"

#include "core/InstallationFiles.h"
#include "core/SpecialFolders.h"
#include "pictures/VideoStreamFrameConverter.h"
#include "platform/dshow/DvInterfaces.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/media/AudioOutput.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/DvFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// The scene sink of a recording: what the limiter reported.
class SceneRecorder final : public IDANotifyEvent {
public:
    // Refuses all interfaces, and the two reference counts below are constants: the object lives
    // on a test's stack, so no Release may ever delete it.
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Notify(const SceneMarkerInfo* record) override
    {
        // Notify and Scenes share this lock, so a notice may arrive on another thread while the
        // test reads the list.
        std::lock_guard lock(m_lock);
        int64_t ms = 0;
        // The scene's start in milliseconds is the 64-bit value at byte 32 of the marker record.
        // Copying the bytes avoids any alignment demand on the record.
        std::memcpy(&ms, record->bytes + 32, sizeof ms);
        m_scenes.push_back(ms);
        return S_OK;
    }
    // Returns a copy made under the lock, so the caller can compare it while later notices still
    // append to the original.
    std::vector<int64_t> Scenes()
    {
        std::lock_guard lock(m_lock);
        return m_scenes;
    }

private:
    std::mutex m_lock;
    std::vector<int64_t> m_scenes;
};

// Fixture for one opened controller on one deck. The tape is made once per suite and only lent to
// the decks by its path. A derived fixture forms a suite of its own, so the set-up and tear-down
// of the tape run again for it.
class DVControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_tape = std::make_unique<tev::test::DvTape>(); }
    static void TearDownTestSuite() { s_tape.reset(); }

    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs; it copes because the
        // controller exists since construction and resetting an empty deck pointer is harmless.
        ASSERT_TRUE(s_tape->Failure().empty()) << s_tape->Failure();
        m_deck = std::make_unique<CSimulatedDvDeck>(DvDeckSetup{s_tape->Path()});
        // The deck is found among the video input devices by its display name, so it has to be
        // constructed before this lookup.
        IMoniker* moniker = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, m_deck->DisplayName());
        ASSERT_NE(moniker, nullptr);
        CaptureDeviceOpenInfo open;
        CCaptureControllerBase::InitDeviceOpenInfo(&open);
        open.flags = OPEN_BY_MONIKER;
        open.moniker = moniker;
        ASSERT_EQ(m_controller->OpenDevice(&open), S_OK);
        moniker->Release();
    }
    void TearDown() override
    {
        // The controller goes first, so that the device it has opened still exists while it lets
        // go of it.
        m_controller->Release();
        m_deck.reset();
    }

    // Records from the head's place for that long, the sound attached at once.
    void Record(const std::string& path, int64_t ms, IDANotifyEvent* sink = nullptr)
    {
        // The item starts with the reference of this function, given back after the recording.
        // Tests that want to read the item's state afterwards create it themselves and call the
        // other overload.
        auto* item = new TestRecordItem(path, 0x4);
        Record(item, ms, sink);
        item->Release();
    }
    // Runs a whole recording: scene sink, graph, attached recording, play, time, stop. The idle
    // answer is checked on both sides of the stop, 0 while recording and 1 afterwards. The item
    // stays the caller's to release.
    void Record(TestRecordItem* item, int64_t ms, IDANotifyEvent* sink = nullptr)
    {
        DvVideoWindowRecord window{36, nullptr, {}, 0, sink, 0};
        // The call fails for want of an owner window, yet the sink in the same record is taken
        // over: the scene test gets its notices through it.
        ASSERT_EQ(m_controller->SetVideoWindow(&window), E_POINTER) << "no owner window to update";
        ASSERT_EQ(m_controller->BuildCaptureGraph(item, nullptr, nullptr), S_OK);
        ASSERT_EQ(m_controller->SetStatus(nullptr, 0, DV_STATUS_ATTACH_RECORDING), S_OK);
        ASSERT_EQ(m_controller->TransportCommand(DV_CMD_PLAY), S_OK);
        m_devices.AdvanceMs(ms);
        ASSERT_EQ(m_controller->IsCaptureIdle(), 0);
        ASSERT_EQ(m_controller->StopCapture(), S_OK);
        EXPECT_EQ(m_controller->IsCaptureIdle(), 1);
        window.sceneSink = nullptr; // the sink is the caller's
        // Passed again with a null sink because the controller lives until TearDown, while a
        // SceneRecorder on the test's stack is destroyed before that.
        m_controller->SetVideoWindow(&window);
    }

    // Empty outside a running suite. Static because the suite functions that fill and clear it
    // have no fixture object.
    static inline std::unique_ptr<tev::test::DvTape> s_tape;
    // Declared ahead of the deck, so it is constructed before it and destroyed after it.
    CaptureDevices m_devices;
    std::unique_ptr<CSimulatedDvDeck> m_deck;
    // Holds one reference, given up in TearDown. A test that calls TearDown itself must put a new
    // controller here before it calls SetUp again.
    CDVController* m_controller = new CDVController();
    tev::test::TempDir m_dir;
};

TEST_F(DVControllerTest, TransportCommandsPutTheirModes)
{
    // The commands sent first, the command under test, and the deck mode expected after it.
    struct Case {
        std::vector<int32_t> before;
        int32_t code;
        long mode;
    };
    // The wind commands depend on the state before them: from stop they wind the tape at full
    // speed, from play or pause they become the fastest picture search. A second wind keeps the
    // search, and a stop in between brings back the plain wind. The unknown code 99 succeeds and
    // leaves the mode as it was.
    const Case cases[] = {
        {{}, DV_CMD_PLAY, ED_MODE_PLAY},
        {{}, DV_CMD_PAUSE, ED_MODE_FREEZE},
        {{}, DV_CMD_WIND, ED_MODE_FF},
        {{}, DV_CMD_REWIND, ED_MODE_REW},
        {{}, DV_CMD_RECORD_PAUSE, ED_MODE_RECORD_FREEZE},
        {{}, DV_CMD_STEP_FORWARD, ED_MODE_STEP},
        {{}, DV_CMD_STEP_BACK, ED_MODE_STEP_REV},
        {{DV_CMD_PLAY}, DV_CMD_WIND, ED_MODE_PLAY_FASTEST_FWD},
        {{DV_CMD_PAUSE}, DV_CMD_REWIND, ED_MODE_PLAY_FASTEST_REV},
        {{DV_CMD_PLAY, DV_CMD_WIND}, DV_CMD_WIND, ED_MODE_PLAY_FASTEST_FWD},
        {{DV_CMD_PLAY, DV_CMD_WIND, DV_CMD_STOP}, DV_CMD_WIND, ED_MODE_FF},
        {{DV_CMD_PLAY}, 99, ED_MODE_PLAY},
    };
    for (const Case& c : cases) {
        // Each case starts from a stopped deck, since the mode left by the case before would
        // change what a wind command means.
        ASSERT_EQ(m_controller->TransportCommand(DV_CMD_STOP), S_OK);
        for (int32_t code : c.before)
            m_controller->TransportCommand(code);
        EXPECT_EQ(m_controller->TransportCommand(c.code), S_OK) << c.code;
        EXPECT_EQ(m_deck->Mode(), c.mode) << "command " << c.code << " after " << c.before.size() << " commands";
    }
}

TEST_F(DVControllerTest, PlayMovesTheTapeOneFrameOfFortyMillisecondsAtATime)
{
    uint32_t info[16] = {};
    ASSERT_EQ(m_controller->GetVideoInfo(info), S_OK);
    double rate = 0;
    // The frame rate is a double spread over words 4 and 5 of the record, hence the byte copy
    // rather than a conversion.
    std::memcpy(&rate, info + 4, sizeof rate);
    EXPECT_EQ(rate, 25.0);
    EXPECT_EQ(info[2] & 1, 1u) << "a tape transport";
    EXPECT_EQ(info[7], 4u) << "connected";

    m_controller->TransportCommand(DV_CMD_PLAY);
    m_devices.AdvanceMs(1000);
    int32_t atn = -1;
    ASSERT_EQ(m_controller->GetATN(&atn), S_OK);
    // 1000 ms at 40 ms a frame is 25 frames, and at 12 units each the position is 300.
    EXPECT_EQ(atn, 25 * 12);
    // The division drops a part second, but the second already played makes up for it: the total
    // is past the last frame for any tape length. The head then rests on the last frame, not
    // behind it.
    m_devices.AdvanceMs(1000 * (tev::test::DvTape::kFrames / 25));
    EXPECT_EQ(m_deck->Mode(), ED_MODE_STOP) << "the tape's end stops it";
    EXPECT_EQ(m_deck->Frame(), tev::test::DvTape::kFrames - 1);
}

TEST_F(DVControllerTest, TimecodeLocateValues)
{
    struct Case {
        int frameMs, h, m, s, f;
        std::optional<uint32_t> value;
    };
    // At 40 ms a frame counts 24 units: one minute is 1500 frames, so 36000, and 4 seconds are 100
    // frames, so 2400. At 33 ms a frame counts 20 units and drop-frame counting applies: one
    // minute is 1800 - 2 = 1798 frames, so 35960, and ten minutes are 17982 frames. Minute 60 and
    // frame 31 give no value, while frame 30 is accepted even at 25 frames a second and gives 30 *
    // 24 = 720.
    const Case cases[] = {
        {33, 0, 1, 0, 0, 35960u},
        {40, 0, 1, 0, 0, 36000u},
        {40, 0, 0, 4, 0, 2400u},
        {40, 0, 60, 0, 0, std::nullopt},
        {40, 0, 0, 0, 31, std::nullopt},
        {40, 0, 0, 0, 30, 720u},
        {33, 0, 10, 0, 0, 20u * 2 * (899 * 10 + 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DvLocateValueOfTimecode(c.frameMs, c.h, c.m, c.s, c.f), c.value)
            << c.frameMs << " " << c.h << ":" << c.m << ":" << c.s << ":" << c.f;
}

TEST_F(DVControllerTest, LocateMovesTheHeadAndTheTimeCodeFollows)
{
    // Seven seconds in position units: 7 * 25 frames * 12 = 2100.
    ASSERT_EQ(m_controller->LocateATN(7 * 300), S_OK);
    int32_t atn = -1;
    ASSERT_EQ(m_controller->GetATN(&atn), S_OK);
    EXPECT_EQ(atn, 7 * 300);
    int32_t h = -1, m = -1, s = -1, f = -1;
    ASSERT_EQ(m_controller->GetTimecode(&h, &m, &s, &f), S_OK);
    EXPECT_EQ((std::vector<int32_t>{h, m, s, f}), (std::vector<int32_t>{0, 0, 7, 0})) << "the second piece's own code";

    // Past the tape's end the deck refuses and the head stays.
    EXPECT_TRUE(FAILED(m_controller->LocateATN(tev::test::DvTape::kFrames * 12)));
    ASSERT_EQ(m_controller->GetATN(&atn), S_OK);
    EXPECT_EQ(atn, 7 * 300);
    // A negative position gets its own error code, whereas a place behind the tape's end may fail
    // with any code.
    EXPECT_EQ(m_controller->LocateATN(-1), E_INVALIDARG);
}

TEST_F(DVControllerTest, SixSecondsOfTapeGiveOneHundredFiftyFramesWithTheirSound)
{
    const std::string path = (m_dir.Path() / "Registra.AVI").string();
    // Created here rather than by the path overload of Record, because the marks left on the item
    // are read after the recording.
    auto* item = new TestRecordItem(path, TestRecordItem::kAudio);
    Record(item, 6000);
    // The sound travels in the file, which the camcorder's marks describe.
    EXPECT_EQ(item->Info().recordFlags, 0x10000u);
    EXPECT_EQ(item->Info().sourceValue, 0x80u);
    EXPECT_EQ(item->Info().flags & 0x10000, 0u) << "the item's state word is not the capture flags";
    item->Release();
    // 6000 ms at 40 ms a frame makes the 150 frames expected below. The file can be probed now
    // because Record has stopped the capture.
    auto video = tev::test::ProbeStream(path, "v:0"), audio = tev::test::ProbeStream(path, "a:0");
    EXPECT_EQ(video["codec_name"], "dvvideo");
    EXPECT_EQ(video["width"], "720");
    EXPECT_EQ(video["height"], "576");
    EXPECT_EQ(video["nb_read_frames"], "150");
    EXPECT_EQ(audio["codec_name"], "pcm_s16le");
    EXPECT_EQ(audio["sample_rate"], "48000");
    EXPECT_EQ(audio["channels"], "2");
}

// Recording in parts, forced by the installation or asked for by the
// status value: the video into lettered AVI segments, the sound into the
// wave file; the segments the recording never reached leave no file.
TEST_F(DVControllerTest, ASegmentedRecordingWritesLetteredPartsAndAWave)
{
    CProfileProgramIni ini((m_dir.Path() / "tev4.ini").string());
    // Settings are read through this program-wide pointer, so the local ini has to stay alive
    // until the pointer is cleared at the end of the test.
    SetProgramIniAccess(&ini);
    for (const bool byInstallation : {true, false}) {
        SCOPED_TRACE(byInstallation ? "installation setting" : "status value 8");
        // The second pass writes 0 explicitly; otherwise the setting of the first pass would still
        // force the parts and hide a status value without effect.
        ASSERT_TRUE(WriteInstallationString(0xC0006, "Video", "ForceUsingOldDVCapturing", byInstallation ? "1" : "0"));
        if (!byInstallation) {
            // A new deck from the start of its tape.
            TearDown();
            // TearDown has released the old controller, and SetUp opens the device on whatever
            // this pointer holds, so the new one is needed in between.
            m_controller = new CDVController();
            SetUp();
            // The status call answers E_FAIL and still switches to recording in parts: with the
            // installation setting off, the lettered file below can come from nothing else.
            EXPECT_EQ(m_controller->SetStatus(nullptr, 0, DV_STATUS_SEGMENTED), E_FAIL);
        }
        const std::string folder = (m_dir.Path() / (byInstallation ? "forced" : "asked")).string();
        std::filesystem::create_directories(folder);
        auto* item = new TestRecordItem(folder + "/Parts.AVI", 0x4, folder + "/Parts.WAV");
        Record(item, 6000);
        // Six seconds fit into the first part, so the item is told of that one file alone, with
        // the letter put before the extension.
        EXPECT_EQ(item->Files(), std::vector<std::string>{folder + "/PartsA.AVI"});
        EXPECT_EQ(item->Info().recordFlags, TestRecordItem::kAudio) << "lettered parts are not marked";
        item->Release();
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            left.push_back(entry.path().filename().string());
        // A directory is listed in no defined order, so the names are sorted before they are
        // compared as a whole. An unused second segment left on disk would make the lists differ.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"Parts.H0", "Parts.WAV", "PartsA.AVI"}));

        auto video = tev::test::ProbeStream(folder + "/PartsA.AVI", "v:0");
        EXPECT_EQ(video["codec_name"], "dvvideo");
        EXPECT_EQ(video["nb_read_frames"], "150");
        EXPECT_TRUE(tev::test::ProbeStream(folder + "/PartsA.AVI", "a").empty()) << "the sound is in the wave";
        const auto soxi = [&](const char* option) {
            // The output is kept as printed, which is why the expected texts end with a line feed.
            return tev::test::RunCommand({"soxi", option, folder + "/Parts.WAV"}).output;
        };
        EXPECT_EQ(soxi("-r"), "48000\n");
        EXPECT_EQ(soxi("-c"), "2\n");
        EXPECT_EQ(soxi("-b"), "16\n");
        // 150 frames of 1920 samples each are 288000 samples per channel.
        EXPECT_EQ(soxi("-s"), "288000\n") << "1920 samples a frame";
        // Compares the overview file Parts.H0 with the wave it was drawn from; exit code 0 means
        // that they agree.
        const auto peaks = tev::test::RunPythonScript("tvcapture/wave_overview_peaks.py",
                                                      {folder + "/Parts.WAV", folder + "/Parts.H0", "--values"});
        EXPECT_EQ(peaks.exitCode, 0) << peaks.output;
    }
    SetProgramIniAccess(nullptr);
}

// The overview of the sound recorded into one AVI file: drawn while it
// records, and brought back to the length the file's sound asks for when
// it was cut short or grew.
TEST_F(DVControllerTest, TheOverviewFollowsTheSoundAndItsLengthIsRepaired)
{
    const std::string folder = m_dir.Path().string();
    auto* item = new TestRecordItem(folder + "/Rec.AVI", 0x4, folder + "/Rec.WAV");
    Record(item, 6000);
    item->Release();
    const std::string sound = folder + "/sound.wav", overview = folder + "/Rec.H0";
    // The sound lies inside the AVI, so it is extracted to a wave of 16-bit samples that the
    // checking script can set against the overview.
    const auto extracted = tev::test::RunCommand(
        {"ffmpeg", "-loglevel", "error", "-i", folder + "/Rec.AVI", "-vn", "-c:a", "pcm_s16le", sound});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.output;
    // Runs the script on the extracted sound and the overview. The values are compared just for
    // the freshly drawn overview: resizing the file discards part of its contents or adds zeros,
    // so after a repair the plain check is used.
    const auto check = [&](std::vector<std::string> extra) {
        std::vector<std::string> arguments{sound, overview};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return tev::test::RunPythonScript("tvcapture/wave_overview_peaks.py", arguments);
    };
    const auto drawn = check({"--values"});
    EXPECT_EQ(drawn.exitCode, 0) << drawn.output;
    for (const uintmax_t wrongLength : {uintmax_t(100), uintmax_t(12000)}) {
        SCOPED_TRACE(wrongLength);
        std::filesystem::resize_file(overview, wrongLength);
        // Shows that the script does notice the wrong length, so that its success after the repair
        // means something.
        EXPECT_NE(check({}).exitCode, 0);
        // The repair needs no running recording: the capture has stopped and the test has already
        // released its item.
        EXPECT_EQ(m_controller->SetStatus(nullptr, 0, DV_STATUS_REPAIR_SUBFILE), S_OK);
        const auto repaired = check({});
        EXPECT_EQ(repaired.exitCode, 0) << repaired.output;
    }
}

TEST_F(DVControllerTest, TheLimiterReportsASceneWhereTheRecordingDateJumps)
{
    SceneRecorder scenes;
    Record((m_dir.Path() / "scenes.AVI").string(), 7000, &scenes);
    // Compares count, order and times in milliseconds, so a scene reported twice or one frame late
    // fails as well.
    EXPECT_EQ(scenes.Scenes(), s_tape->SceneStarts());
}

TEST_F(DVControllerTest, StatisticsCountTheRecordedFramesAndTheLimitFollowsTheTape)
{
    auto* item = new TestRecordItem((m_dir.Path() / "stats.AVI").string(), 0x4);
    // Ten 32-bit words; from word 2 on they hold four 64-bit numbers, low word first: total bytes,
    // audio bytes, video bytes and frames.
    uint32_t record[10] = {};
    EXPECT_EQ(m_controller->GetCaptureStatistics(record, nullptr), E_FAIL) << "nothing recording";
    ASSERT_EQ(m_controller->BuildCaptureGraph(item, nullptr, nullptr), S_OK);
    m_controller->SetStatus(nullptr, 0, DV_STATUS_ATTACH_RECORDING);
    // The limit counts as reached although nothing has been recorded, because the deck is not
    // playing yet. The same question gives 0 once the tape moves.
    EXPECT_EQ(m_controller->IsCaptureLimitReached(), 1) << "a stopped tape is the end";
    m_controller->TransportCommand(DV_CMD_PLAY);
    m_devices.AdvanceMs(2000);
    EXPECT_EQ(m_controller->IsCaptureLimitReached(), 0);
    // Starts at -1 so that the expected 0 proves the value was written.
    long dropped = -1;
    ASSERT_EQ(m_controller->GetCaptureStatistics(record, &dropped), S_OK);
    EXPECT_EQ(dropped, 0);
    const uint64_t frames = record[8] | uint64_t(record[9]) << 32;
    const uint64_t video = record[6] | uint64_t(record[7]) << 32;
    const uint64_t audio = record[4] | uint64_t(record[5]) << 32;
    const uint64_t total = record[2] | uint64_t(record[3]) << 32;
    EXPECT_EQ(frames, 50u);
    // 2000 ms are 50 frames, each counted as 144000 bytes of picture plus 384 more: 50 * 144384 =
    // 7219200.
    EXPECT_EQ(video, 50u * (144000 + 384));
    // 1920 samples of 4 bytes in 50 frames are 384000 bytes; the factor 129/128 adds one part in
    // 128, which gives 387000.
    EXPECT_EQ(audio, (50u * 1920 * 4 * 129) >> 7);
    EXPECT_EQ(total, video + audio);
    m_controller->StopCapture();
    EXPECT_EQ(m_controller->StopCapture(), S_OK) << "a second stop does nothing";
    item->Release();
}

// The preview shows through the overlay output whatever video mode the
// user chose for other capture devices.
TEST_F(DVControllerTest, ThePreviewGraphDecodesTheTapeWhileItPlays)
{
    CProfileProgramIni ini((m_dir.Path() / "tev4.ini").string());
    // The access in force is remembered and put back right after the build, so the local ini
    // serves only while the preview graph is being made.
    CProgramIniAccess* before = GetProgramIniAccess();
    SetProgramIniAccess(&ini);
    ASSERT_TRUE(ini.WriteIniText("Video", "VideoOptimizationModeCapture", "5"));
    ASSERT_EQ(m_controller->BuildPreviewGraph(DV_PREVIEW_IN_OWNER, nullptr), S_OK);
    SetProgramIniAccess(before);
    // The stored mode 5 must not steer the DV preview away from the overlay mixer.
    EXPECT_TRUE(tev::test::GraphHolds(m_controller->Graph(), CLSID_OverlayMixer));
    m_controller->TransportCommand(DV_CMD_PLAY);
    m_devices.AdvanceMs(1000);
    int32_t atn = 0;
    m_controller->GetATN(&atn);
    EXPECT_EQ(atn, 300);
    EXPECT_EQ(m_controller->ReleasePreviewGraph(), S_OK);
    EXPECT_EQ(m_controller->BuildPreviewGraph(DV_PREVIEW_IN_OWNER, nullptr), S_OK) << "built again after a release";
    m_controller->ReleasePreviewGraph();
}

// The audio preview plays the tape's sound on the program's sound output:
// the first piece of the tape holds a 500 Hz tone.
TEST_F(DVControllerTest, TheAudioPreviewPlaysTheTapesSoundOnTheOutput)
{
    CVirtualAudioDevice device;
    // Installed before any preview is built, so that the sound output opens on this device. It is
    // a local of the test and is taken out again at the end.
    UseVirtualAudioDevice(&device);
    ASSERT_EQ(m_controller->BuildPreviewGraph(DV_PREVIEW_IN_OWNER, nullptr), S_OK);
    EXPECT_FALSE(device.IsOpen()) << "no sound without the audio preview";
    m_controller->ReleasePreviewGraph();

    ASSERT_EQ(m_controller->BuildPreviewGraph(DV_PREVIEW_SOUND | DV_PREVIEW_IN_OWNER, nullptr), S_OK);
    ASSERT_TRUE(device.IsOpen());
    EXPECT_EQ(device.BlockAlign(), 4) << "16-bit stereo";
    m_controller->TransportCommand(DV_CMD_PLAY);
    // 48000 frames a second over 25 pictures are 1920 per 40 ms; the window of 24000 frames is
    // half a second.
    constexpr size_t kFramesPer40Ms = 1920, kWindowFrames = 24000;
    // A frame is 4 bytes, left sample first, so this reads the 16-bit left sample of the given
    // frame.
    const auto left = [&](size_t frame) {
        int16_t sample = 0;
        std::memcpy(&sample, device.Played().data() + 4 * frame, sizeof sample);
        return sample;
    };
    size_t first = 0; // the first frame of sound after the silence before the tape moved
    // Each pass moves the tape by 40 ms and lets the device play the same 40 ms of sound, so both
    // stay in step. The sound may take several passes to arrive, so the loop runs until half a
    // second of it has been played, with a ceiling that keeps a silent output from hanging the
    // test.
    for (int i = 0; i < 100'000; ++i) {
        m_devices.AdvanceMs(40);
        device.Step(kFramesPer40Ms);
        const size_t frames = device.Played().size() / 4;
        // The start is kept across passes and moves on only over zero samples, so it stops for
        // good at the first audible one.
        while (first < frames && left(first) == 0)
            ++first;
        if (first < frames && frames - first >= kWindowFrames)
            break;
        std::this_thread::yield();
    }
    ASSERT_GE(device.Played().size() / 4, first + kWindowFrames);
    int crossings = 0;
    // Counts changes of sign, zero counting as positive. A 500 Hz tone crosses zero twice a
    // period, so half a second holds 2 * 500 * 24000 / 48000 = 500 crossings; 25 either way are
    // allowed for the edges and the coding.
    for (size_t frame = first + 1; frame < first + kWindowFrames; ++frame)
        crossings += (left(frame - 1) < 0) != (left(frame) < 0);
    EXPECT_NEAR(crossings, 2 * 500 * kWindowFrames / 48000, 25) << "half a second of the tone";
    m_controller->ReleasePreviewGraph();
    EXPECT_FALSE(device.IsOpen()) << "the output is let go with the preview";
    UseVirtualAudioDevice(nullptr);
}

// The decoder's picture size as the scale names it; no other size is taken.
TEST(DVDecoderResolutionTest, TheScaleChoosesThePictureSize)
{
    // CoCreateInstance below can find the decoder class only once it is registered.
    RegisterDvFilterClasses();
    IBaseFilter* decoder = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DVVideoDecoder, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&decoder)),
              S_OK);
    IIPDVDec* resolution = nullptr;
    ASSERT_EQ(decoder->QueryInterface(IID_IIPDVDec, reinterpret_cast<void**>(&resolution)), S_OK);
    int value = 0;
    EXPECT_EQ(resolution->get_IPDisplay(&value), S_OK);
    EXPECT_EQ(value, DVRESOLUTION_HALF) << "where a decoder starts";
    // Scale 3 has no size of its own and gets the full picture. It stands last on purpose of the
    // final check, which expects the full size to have survived the refused values.
    const std::pair<int, int> scales[] = {{1, DVRESOLUTION_FULL},
                                          {2, DVRESOLUTION_HALF},
                                          {4, DVRESOLUTION_QUARTER},
                                          {8, DVRESOLUTION_DC},
                                          {3, DVRESOLUTION_FULL}};
    for (const auto& [scale, expected] : scales) {
        EXPECT_EQ(SetDVDecoderResolution(decoder, scale), S_OK);
        resolution->get_IPDisplay(&value);
        EXPECT_EQ(value, expected) << scale;
    }
    // The two values just outside the accepted range, which runs from the full size up to
    // DVRESOLUTION_DC.
    EXPECT_EQ(resolution->put_IPDisplay(DVRESOLUTION_FULL - 1), E_INVALIDARG);
    EXPECT_EQ(resolution->put_IPDisplay(DVRESOLUTION_DC + 1), E_INVALIDARG);
    resolution->get_IPDisplay(&value);
    EXPECT_EQ(value, DVRESOLUTION_FULL) << "kept";
    resolution->Release();
    decoder->Release();
}

// The video statistics of a recording in parts: a frame that would carry
// a segment past its size starts the next one; the last segment takes
// what is left.
TEST_F(DVControllerTest, TheVideoStatisticsMoveToTheNextSegmentWhenOneIsFull)
{
    IGraphBuilder* graph = m_controller->Graph();
    IBaseFilter* statistics = MakeStreamStatisticsFilter("Video Statistics");
    ASSERT_EQ(graph->AddFilter(statistics, "Video Statistics"), S_OK);
    IJYSegmentSize* segments = nullptr;
    ASSERT_EQ(statistics->QueryInterface(IID_IJYSegmentSize, reinterpret_cast<void**>(&segments)), S_OK);
    // Room for exactly 50 PAL frames. The 51st would exceed it and therefore goes to the second
    // output.
    segments->SetMaxSegmentSize(50 * uint64_t(kDvFrameBytesPal));
    segments->Release();
    IPin* input = nullptr;
    ASSERT_EQ(GetFilterPin(statistics, PINDIR_INPUT, true, &input), S_OK);
    ASSERT_EQ(graph->ConnectDirect(m_controller->CapturePin(), input, nullptr), S_OK);
    input->Release();
    // Holds the references to be released at the end; each pass of the loop below adds its mux and
    // writer.
    std::vector<IBaseFilter*> filters{statistics};
    std::vector<std::string> parts;
    // Each pass hangs a mux and a file writer on the next free output of the statistics filter, so
    // A becomes the first segment and B the second.
    for (const char* name : {"A", "B"}) {
        IBaseFilter* mux = nullptr;
        IBaseFilter* writer = nullptr;
        ASSERT_EQ(AddFilterByCLSID(graph, CLSID_AviDest, &mux, name), S_OK);
        ASSERT_EQ(AddFilterByCLSID(graph, CLSID_FileWriter, &writer, name), S_OK);
        parts.push_back((m_dir.Path() / (std::string(name) + ".AVI")).string());
        IFileSinkFilter* sink = nullptr;
        ASSERT_EQ(writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink)), S_OK);
        sink->SetFileName(Utf8ToUtf16(parts.back().c_str()).c_str(), nullptr);
        sink->Release();
        ASSERT_EQ(ConnectFilters(graph, statistics, mux, nullptr, true), S_OK);
        ASSERT_EQ(ConnectFilters(graph, mux, writer, nullptr, true), S_OK);
        filters.insert(filters.end(), {mux, writer});
    }
    IMediaControl* control = nullptr;
    ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    m_controller->TransportCommand(DV_CMD_PLAY);
    // 120 frames of tape. The first 50 fill A, and the other 70 all go to B although that is more
    // than the limit, because no segment follows it.
    m_devices.AdvanceMs(120 * 40);
    control->Stop();
    control->Release();
    // The graph belongs to the controller, so the test takes out what it added. This happens after
    // the stop and before the files are probed.
    for (IBaseFilter* filter : filters) {
        DisconnectFilterPins(graph, filter);
        graph->RemoveFilter(filter);
        filter->Release();
    }
    EXPECT_EQ(tev::test::ProbeStream(parts[0], "v:0")["nb_read_frames"], "50");
    EXPECT_EQ(tev::test::ProbeStream(parts[1], "v:0")["nb_read_frames"], "70");
}

// A still picture of the tape as it plays, from the frame grabber of the
// preview; none once the preview is gone. The still is the decoder's
// picture: half the frame in the dialog's picture, the whole frame in a
// window of its own.
TEST_F(DVControllerTest, TheSnapshotSavesTheNextFrameOfThePreview)
{
    // TakeSnapshot waits for the next frame, and frames come only while the clock is advanced, so
    // the grab runs on a thread of its own and this one moves the tape.
    const auto snapshotWhilePlaying = [&](const std::string& path) {
        std::atomic<bool> done{false};
        HRESULT result = E_UNEXPECTED;
        std::thread grab([&] {
            // The result is written before the flag and read after the join, so it needs no atomic
            // of its own.
            result = m_controller->TakeSnapshot(path.c_str());
            done = true;
        });
        // The tape moves until the grab ends: it may start waiting late on a busy machine.
        for (int i = 0; i < 1'000'000 && !done; ++i) {
            m_devices.AdvanceMs(40);
            std::this_thread::yield();
        }
        grab.join();
        return result;
    };
    const struct {
        uint32_t flags;
        const char *width, *height;
    } previews[] = {{DV_PREVIEW_IN_OWNER, "360", "288"}, {DV_PREVIEW_FULL_SIZE, "720", "576"}};
    // Played once for both previews; the tape keeps running while one graph is released and the
    // next is built.
    m_controller->TransportCommand(DV_CMD_PLAY);
    for (const auto& preview : previews) {
        SCOPED_TRACE(preview.flags);
        ASSERT_EQ(m_controller->BuildPreviewGraph(preview.flags, nullptr), S_OK);
        const std::string still = (m_dir.Path() / "still.jpg").string();
        ASSERT_EQ(snapshotWhilePlaying(still), S_OK);
        const auto size = tev::test::ProbeStream(still, "v:0");
        EXPECT_EQ(size.at("width"), preview.width);
        EXPECT_EQ(size.at("height"), preview.height);
        m_controller->ReleasePreviewGraph();
    }
    // The tape still plays here, so the failure comes from the missing preview and not from a lack
    // of frames.
    EXPECT_EQ(snapshotWhilePlaying((m_dir.Path() / "none.jpg").string()), E_FAIL);
}

// A scheduled range through the request interface: the start request waits
// until the limiter reaches the range's end.
class DVRangeTest : public DVControllerTest {
protected:
    // Builds the graph armed for the range, as the batch does.
    void BuildArmed(TestRecordItem* item, uint32_t start, uint32_t end)
    {
        // Start and end are position units of 12 per frame. The limit block names the controller
        // as the one to be told when the range is over.
        m_range.start = start;
        m_range.end = end;
        m_limit = DvLimitBlock{{0, 0}, 8, m_counters, &m_range, m_controller, 1};
        const int32_t size = 12;
        // The pointers travel as plain integers, so the item is first converted to the interface
        // the receiver will read it as; the address of the whole object could differ from it.
        const uintptr_t parameters[3] = {uintptr_t(static_cast<IZQRecordItem*>(item)), 0, uintptr_t(&m_limit)};
        ASSERT_EQ(m_controller->ExecuteTransport(DV_REQUEST_BUILD_CAPTURE, &size, parameters, 0), S_OK);
    }
    // Sends the start request from another thread, because it does not return before the range
    // ends or an abort arrives.
    std::future<HRESULT> Start()
    {
        return std::async(std::launch::async,
                          [this] { return m_controller->ExecuteTransport(DV_REQUEST_START, nullptr, nullptr, 1); });
    }
    // Steps the tape's clock until the start request returns (generous ceiling).
    HRESULT AdvanceUntilDone(std::future<HRESULT>& started)
    {
        // Up to 2000 steps of 40 ms are 80 seconds of tape. The 1 ms wait in each step gives the
        // graph's threads real time to work between two frames.
        for (int step = 0; step < 2000; ++step) {
            if (started.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready)
                return started.get();
            m_devices.AdvanceMs(40);
        }
        // The clock stands still now; a start that is merely slow to return gets 30 more seconds,
        // and after that E_ABORT reports the timeout.
        return started.wait_for(std::chrono::seconds(30)) == std::future_status::ready ? started.get() : E_ABORT;
    }

    // The limit block points to the range and the counters, so all three are members: they outlive
    // the test body and the controller's release in TearDown.
    DvRangeDescription m_range{};
    uint32_t m_counters[10] = {};
    DvLimitBlock m_limit{};
};

TEST_F(DVRangeTest, TheRecordingHoldsExactlyTheFramesOfItsRange)
{
    const std::string path = (m_dir.Path() / "range.AVI").string();
    auto* item = new TestRecordItem(path, 0x4);
    // Units 600 to 1800, that is frames 50 to 149: the end is not part of the range, which leaves
    // 100 frames.
    BuildArmed(item, 50 * 12, 150 * 12);
    m_controller->SetStatus(nullptr, 0, DV_STATUS_ATTACH_RECORDING);
    // Requested before the tape plays, so that the wait is under way or about to begin when the
    // limiter meets the end.
    std::future<HRESULT> started = Start();
    m_controller->TransportCommand(DV_CMD_PLAY);
    EXPECT_EQ(AdvanceUntilDone(started), S_OK) << "the limiter ended the wait";
    m_controller->TransportCommand(DV_CMD_STOP);
    ASSERT_EQ(m_controller->ExecuteTransport(DV_REQUEST_STOP_CAPTURE, nullptr, nullptr, 0), S_OK);
    item->Release();
    EXPECT_EQ(tev::test::ProbeStream(path, "v:0")["nb_read_frames"], "100");
}

TEST_F(DVRangeTest, TheAbortReleasesTheWaitingStart)
{
    auto* item = new TestRecordItem((m_dir.Path() / "abort.AVI").string(), 0x4);
    // The range is never reached since the tape is not played, so only the abort can end the wait.
    BuildArmed(item, 0, 250 * 12);
    std::future<HRESULT> started = Start();
    // The abort itself answers E_FAIL even when it works; its effect shows in the start request,
    // which may or may not have begun to wait by now.
    EXPECT_EQ(m_controller->ExecuteTransport(DV_REQUEST_ABORT, nullptr, nullptr, 0), E_FAIL);
    ASSERT_EQ(started.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the start still waits";
    EXPECT_TRUE(FAILED(started.get()));
    // An abort before the start request began is not lost either.
    EXPECT_TRUE(FAILED(m_controller->ExecuteTransport(DV_REQUEST_START, nullptr, nullptr, 1)));
    m_controller->StopCapture();
    item->Release();
}

TEST_F(DVRangeTest, AnEndReachedBeforeTheStartRequestWaitsStillEndsIt)
{
    auto* item = new TestRecordItem((m_dir.Path() / "early.AVI").string(), 0x4);
    BuildArmed(item, 0, 12);
    // Called by hand in place of the limiter, before any start request exists. The signal has to
    // be remembered, since the tape stands still and no second one follows.
    EXPECT_EQ(m_controller->Notify(), S_OK) << "the limiter was quicker than the batch";
    std::future<HRESULT> started = Start();
    ASSERT_EQ(started.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the end was lost";
    EXPECT_EQ(started.get(), S_OK);
    m_controller->StopCapture();
    item->Release();
}

} // namespace

namespace {

// A controller base whose lock a test takes as the controllers do.
class LockableController final : public CCaptureControllerBase {
public:
    template <class Body>
    void WithLock(Body body)
    {
        // The lock object lives until the body returns, so everything the body does happens under
        // the lock.
        const auto lock = LockServingSentMessages();
        body();
    }
};

} // namespace

// A worker holding the controller's lock may send to the window thread's
// windows, as a graph built there does when it places its video window: the
// window thread, waiting for the lock for a transport command, serves what
// is sent meanwhile, and both go on.
TEST(DVControllerLockTest, AWindowThreadWaitingForTheLockServesWhatTheHolderSendsIt)
{
    LockableController device;
    // The window belongs to the test thread, so a message sent by the worker is handled only when
    // this thread serves it.
    HWND window = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    std::atomic<bool> held{false};
    std::thread worker([&] {
        device.WithLock([&] {
            // Set once the lock is owned and before the message goes out, so the test thread is
            // sure to meet a taken lock.
            held = true;
            SendMessage(window, WM_SETTEXT, 0, LPARAM("served"));
        });
    });
    while (!held)
        std::this_thread::yield();
    bool locked = false;
    // The worker keeps the lock until its SendMessage returns, and that needs this thread. A wait
    // that served no sent messages would leave both blocked for good.
    device.WithLock([&] { locked = true; });
    worker.join();
    EXPECT_TRUE(locked);
    char text[16] = {};
    GetWindowText(window, text, sizeof text);
    EXPECT_STREQ(text, "served");
    // Must happen on the thread that created the window, and after the worker that sends to it has
    // ended.
    DestroyWindow(window);
}
