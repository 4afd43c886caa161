// Recordings from the simulated converter on the stepped clocks: its sound
// really runs at 48048 frames a second and starts 200 ms late, and it loses
// every 150th frame. A minute into the ZQV writer is read back by
// independent readers: the frames in order with the lost ones repeated,
// the measured rate in the file, each second's click beside its frame;
// the measured rate is kept in the program ini per device and rate.
#include "audio/RequesterServices.h"
#include "core/SpecialFolders.h"
#include "export/ModuleHost.h"
#include "export/ZqvExport.h"
#include "pictures/DibToolkit.h"
#include "tests/support/CaptureDevices.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/GraphContents.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/PropertyPageControls.h"
#include "tests/support/TestRecordItem.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/WindowScreenshot.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/ExportCaptureProxy.h"
#include "tvcapture/RecordSink.h"
#include "video/VideoModeInterfaces.h"

#include "platform/dshow/SimulatedCaptureSource.h"
#include "platform/dshow/Tees.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

using tev::test::GraphHolds;

std::map<std::string, std::string> KeyValues(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

// The simulated device's 75% bars (R, G, B).
constexpr int kDeviceBars[8][3] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                   {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {0, 0, 0}};

std::vector<int64_t> Numbers(const std::string& list)
{
    std::vector<int64_t> numbers;
    std::istringstream fields(list);
    for (std::string field; std::getline(fields, field, ',');)
        numbers.push_back(std::stoll(field));
    return numbers;
}

class RecordRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tev::test::IsolateUserFolders(m_dir.Path());
        m_ini = std::make_unique<CProfileProgramIni>((m_dir.Path() / "tev4.ini").string());
        SetProgramIniAccess(m_ini.get());
    }
    void TearDown() override { SetProgramIniAccess(nullptr); }

    // The converter with its sound, a DVD-size preset of the writer kind chosen.
    CDirectShowController* OpenConverter(DWORD realRate = 48048, int32_t presetType = PRESET_TYPE_ZQV,
                                         std::vector<SimulatedVideoCapability> formats = StandardAnalogCapabilities())
    {
        SimulatedAnalogSetup video;
        video.dropEvery = 150;
        video.capabilities = std::move(formats);
        SimulatedAudioSetup audio;
        audio.realRate = realRate;
        const bool rgb24 = std::any_of(video.capabilities.begin(), video.capabilities.end(),
                                       [](const auto& format) { return format.subtype == MEDIASUBTYPE_RGB24; });
        devices.AddConverter(video, audio);
        return OpenFirstDevice(presetType, rgb24);
    }

    // The given colours in place of YUY2 (and, without RGB24, the only
    // colours), and the capture pin in them (the presets set RGB24).
    CDirectShowController* OpenConverterIn(const GUID& subtype, bool withRgb24 = true)
    {
        std::vector<SimulatedVideoCapability> formats;
        for (SimulatedVideoCapability format : StandardAnalogCapabilities()) {
            if (format.subtype == MEDIASUBTYPE_YUY2)
                format.subtype = subtype;
            if (withRgb24 || format.subtype == subtype)
                formats.push_back(format);
        }
        CDirectShowController* controller = OpenConverter(48048, PRESET_TYPE_ZQV, std::move(formats));
        EXPECT_EQ(controller->ApplyFormatRequest(subtype), 1);
        return controller;
    }
    // UYVY: colours the record sink does not take.
    CDirectShowController* OpenUyvyConverter(bool withRgb24 = true)
    {
        return OpenConverterIn(MEDIASUBTYPE_UYVY, withRgb24);
    }

    // The preset sets RGB24 on the capture pin, which a device without it refuses.
    CDirectShowController* OpenFirstDevice(int32_t presetType = PRESET_TYPE_ZQV, bool rgb24 = true)
    {
        auto* controller = new CDirectShowController("record", nullptr, nullptr);
        controller->AddRef();
        int count = 0;
        CCaptureControllerBase& base = *controller;
        EXPECT_TRUE(SUCCEEDED(base.EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL)));
        CaptureDeviceOpenInfo info;
        CCaptureControllerBase::InitDeviceOpenInfo(&info);
        info.flags = OPEN_BY_INDEX;
        EXPECT_EQ(controller->BuildDeviceGraph(&info), S_OK);
        EXPECT_TRUE(SUCCEEDED(base.EnumerateDevices(&count, ENUM_AUDIO)));
        ZQVideoDevice sound{};
        sound.size = kVideoDeviceRecordSize;
        EXPECT_EQ(controller->GetDeviceEntry(0, &sound), S_OK);
        EXPECT_EQ(controller->SetAudioDevice(&sound), S_OK);
        controller->AddPreset(uint32_t(presetType), presetType == PRESET_TYPE_ZQV ? 42 : PRESET_MPEG_DVD, 720, 576,
                              25.0, 48000, 3284);
        EXPECT_EQ(SUCCEEDED(controller->SelectPreset(0)), rgb24);
        return controller;
    }

    // Records for that many virtual seconds, then closes the recording as the
    // capture dialog does; the record position at its end goes to recordPosition.
    void Record(CDirectShowController* controller, const std::string& path, int seconds,
                uint32_t flags = TestRecordItem::kAudio)
    {
        auto* item = new TestRecordItem(path, flags);
        ASSERT_EQ(controller->SetupRecord(item, 0, 0), S_OK);
        item->Release();
        devices.AdvanceMs(1000); // the clock is past 0 when the recording starts
        ASSERT_EQ(controller->RunGraph(), S_OK);
        // A machine fast enough for the encoder: the clock waits for the proxy's worker.
        auto* proxy = dynamic_cast<CExportCaptureProxy*>(controller->Writer());
        for (int step = 0; step < seconds * 25; ++step) {
            devices.AdvanceMs(40);
            if (proxy) {
                ASSERT_TRUE(tev::test::WaitUntil([&] { return proxy->GetCounters().videoQueued < 20; }));
            }
            if (step % 25 == 0) {
                int64_t position = 0, lost = 0;
                EXPECT_EQ(controller->GetRecordPosition(&position, &lost), S_OK);
                // The disk load is the ZQV writer's alone.
                int32_t load = -1;
                double peak = -1;
                const bool zqv = dynamic_cast<CJpegVideoExport*>(controller->Writer()) != nullptr;
                EXPECT_EQ(SUCCEEDED(controller->GetZqvWriterLoad(&load, &peak)), zqv);
                EXPECT_EQ(controller->GetZqvWriterLoad(nullptr, &peak), E_FAIL);
                if (zqv) {
                    EXPECT_GE(load, 0);
                    EXPECT_GE(peak, 0);
                }
            }
        }
        int64_t lost = 0;
        EXPECT_EQ(controller->GetRecordPosition(&recordPosition, &lost), S_OK);
        controller->StopGraph();
        controller->CalculateCorrectAudioSampleRateAndVideoFrameRate(1, 0);
        controller->WriteCorrectAudioSampleRateToINI();
        controller->SetAndRewriteSampleRate();
        controller->StopRecord();
    }

    std::map<std::string, std::string> StoredRate(const CDirectShowController* controller)
    {
        const auto read = tev::test::RunPythonScript(
            "monitor/read_ini_section.py",
            {(m_dir.Path() / "tev4.ini").string(), controller->AudioDeviceName() + " | 48000"});
        return read.exitCode == 0 ? KeyValues(read.output) : std::map<std::string, std::string>{};
    }

    // The recorded pictures read back by a viewer: their frame numbers in
    // order, none skipped, and the first one's bars in the device's colours
    // (luma and chroma were read from their places).
    void ExpectNumberedBarPictures(const std::string& path)
    {
        const auto frames = m_dir.Path() / "frames";
        std::filesystem::create_directory(frames);
        const auto read = tev::test::RunPythonScript("tvcapture/zqv_record_frames.py", {path, frames.string()});
        ASSERT_EQ(read.exitCode, 0) << read.output;
        const std::vector<int64_t> numbers = Numbers(KeyValues(read.output)["numbers"]);
        ASSERT_GT(numbers.size(), 40u) << read.output.substr(0, 600);
        for (size_t i = 1; i < numbers.size(); ++i) {
            ASSERT_GE(numbers[i], numbers[i - 1]) << "in order at " << i;
            ASSERT_LE(numbers[i], numbers[i - 1] + 2) << "no frame skipped at " << i;
        }
        EXPECT_GT(numbers.back(), numbers.front() + 40);
        // The bars a third of the way down and on the top rows, each in the
        // order of one of the device's inputs: from the tuner as they are,
        // mirrored from composite, turned by half from S-Video (swapped red
        // and blue give none of them).
        for (const char* row : {"bars", "top_bars"}) {
            const std::vector<int64_t> bars = Numbers(KeyValues(read.output)[row]);
            ASSERT_EQ(bars.size(), 24u) << row << ": " << read.output.substr(0, 600);
            const auto inOrder = [&](auto colourOfBar) {
                for (int bar = 0; bar < 8; ++bar)
                    for (int c = 0; c < 3; ++c)
                        if (std::abs(bars[size_t(3 * bar + c)] - kDeviceBars[colourOfBar(bar)][c]) > 40)
                            return false;
                return true;
            };
            EXPECT_TRUE(inOrder([](int bar) { return bar; }) || inOrder([](int bar) { return 7 - bar; }) ||
                        inOrder([](int bar) { return (bar + 4) % 8; }))
                << row << " " << KeyValues(read.output)[row];
        }
    }

    CaptureDevices devices;
    int64_t recordPosition = 0;
    tev::test::TempDir m_dir;
    std::unique_ptr<CProfileProgramIni> m_ini;
};

TEST_F(RecordRoadTest, AMinuteIntoZqvKeepsEveryFrameTheMeasuredRateAndTheClicksBesideTheirFrames)
{
    CDirectShowController* controller = OpenConverter();
    const std::string path = (m_dir.Path() / "minute.zqv").string();
    Record(controller, path, 60);
    EXPECT_LE(controller->InsertedStartFrames(), -5) << "the video began 200 ms before the sound";
    // The next preview measures afresh.
    ASSERT_NE(controller->CorrectedWaveFrequency(), 0);
    ASSERT_EQ(controller->SetupPreview(0, 0), S_OK);
    EXPECT_EQ(controller->InsertedStartFrames(), 0);
    EXPECT_EQ(controller->CorrectedWaveFrequency(), 0);
    // The overview beside the file holds the sound as it was recorded.
    const auto overview = tev::test::RunPythonScript("tvcapture/tone_overview_peaks.py",
                                                     {(m_dir.Path() / "minute.H0").string(), "2", "48000", "1000"});
    EXPECT_NE(overview.output.find("ok"), std::string::npos) << overview.output;

    const auto frames = m_dir.Path() / "frames";
    std::filesystem::create_directory(frames);
    const auto read = tev::test::RunPythonScript("tvcapture/zqv_record_frames.py", {path, frames.string()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    auto facts = KeyValues(read.output);
    const int sampleRate = std::stoi(facts["sample_rate"]);
    EXPECT_NEAR(sampleRate, 48048, 1) << "the rate the sound really had";

    const std::vector<int64_t> numbers = Numbers(facts["numbers"]);
    ASSERT_GT(numbers.size(), 1400u) << read.output.substr(0, 600);
    EXPECT_NEAR(double(numbers.size()), 1495, 3) << "a minute less the trimmed start";
    int repeats = 0;
    for (size_t i = 1; i < numbers.size(); ++i) {
        ASSERT_GE(numbers[i], numbers[i - 1]) << "in order at " << i;
        ASSERT_LE(numbers[i], numbers[i - 1] + 2) << "no frame skipped at " << i;
        repeats += numbers[i] == numbers[i - 1];
    }
    EXPECT_GE(repeats, 5) << "lost frames come back as repeats";
    EXPECT_EQ(std::stoi(facts["dropped"]), repeats);

    const std::vector<int64_t> clicks = Numbers(facts["clicks"]);
    ASSERT_GE(clicks.size(), 58u);
    for (const int64_t click : clicks) {
        const auto frame = size_t(double(click) / sampleRate * 25);
        if (frame >= numbers.size())
            continue;
        // The device made the click 200 ms after its first frame, plus the sound's own time.
        const double shownAt = 25 * (0.2 + double(click) / 48048);
        EXPECT_NEAR(double(numbers[frame]), shownAt, 1.0) << "click at sample " << click;
    }

    auto stored = StoredRate(controller);
    EXPECT_NEAR(std::stod(stored["CorrectSampleRate"]), 48048, 1);
    const int length = std::stoi(stored["RecLength"]);
    EXPECT_NEAR(length, 59800, 100);

    // A shorter recording with the same device does not replace the rate.
    Record(controller, (m_dir.Path() / "short.zqv").string(), 10);
    EXPECT_EQ(std::stoi(StoredRate(controller)["RecLength"]), length);
    controller->Release();
}

TEST_F(RecordRoadTest, APreviewRunsBesideTheRecordingAndTheRecordPositionFollowsTheBytesWritten)
{
    CDirectShowController* controller = OpenConverter();
    const auto path = m_dir.Path() / "seen.zqv";
    auto* item = new TestRecordItem(path.string(), TestRecordItem::kAudio | TestRecordItem::kPreview);
    ASSERT_EQ(controller->SetupRecord(item, 0, 0), S_OK);
    EXPECT_TRUE(item->Started());
    item->Release();
    EXPECT_NE(controller->PreviewRenderer(), nullptr);
    const auto headers = int64_t(std::filesystem::file_size(path));
    devices.AdvanceMs(1000);
    ASSERT_EQ(controller->RunGraph(), S_OK);
    devices.AdvanceMs(2000);
    int64_t position = 0, lost = 0;
    EXPECT_EQ(controller->GetRecordPosition(&position, &lost), S_OK);
    // Two seconds of pictures and sound: what the file has grown by on disk.
    EXPECT_GT(position, 50 * 1000);
    EXPECT_EQ(position, int64_t(std::filesystem::file_size(path)) - headers);
    controller->StopGraph();
    controller->SetAndRewriteSampleRate();
    EXPECT_EQ(controller->GetRecordPosition(&position, &lost), S_OK);
    EXPECT_NEAR(double(position), 2.0e7, 0.05e7) << "without the writer: the stream time the statistics saw";
    controller->StopRecord();
    EXPECT_EQ(controller->PreviewRenderer(), nullptr) << "the record preview goes with the record branch";
    EXPECT_EQ(controller->GetRecordPosition(&position, &lost), E_FAIL);
    controller->Release();
}

// While it records, the ZQV file tells the size of its frame table, which
// grows with the frames, and that it holds frames; closed, it tells nothing.
TEST_F(RecordRoadTest, TheFileBeingWrittenTellsItsFrameTableItsFramesAndThatItRecords)
{
    CDirectShowController* controller = OpenConverter();
    EXPECT_EQ(controller->GetWrittenFrameTableSize(), 0u);
    EXPECT_EQ(controller->HasWrittenFrames(), 0);
    auto* item = new TestRecordItem((m_dir.Path() / "table.zqv").string(), TestRecordItem::kAudio);
    ASSERT_EQ(controller->SetupRecord(item, 0, 0), S_OK);
    item->Release();
    devices.AdvanceMs(1000);
    EXPECT_EQ(controller->IsRecordingActive(), 1) << "the file is open from the set-up on";
    ASSERT_EQ(controller->RunGraph(), S_OK);
    devices.AdvanceMs(2000);
    EXPECT_EQ(controller->IsRecordingActive(), 1);
    EXPECT_EQ(controller->HasWrittenFrames(), 1);
    const uint32_t early = controller->GetWrittenFrameTableSize();
    EXPECT_GT(early, 0u);
    devices.AdvanceMs(2000);
    EXPECT_GT(controller->GetWrittenFrameTableSize(), early) << "fifty frames more";
    controller->StopGraph();
    EXPECT_EQ(controller->IsRecordingActive(), 1) << "the stopped graph's file is still open";
    controller->SetAndRewriteSampleRate();
    EXPECT_EQ(controller->GetWrittenFrameTableSize(), 0u) << "the file is closed";
    EXPECT_EQ(controller->HasWrittenFrames(), 0);
    EXPECT_EQ(controller->IsRecordingActive(), 0);
    controller->StopRecord();
    controller->Release();
}

// Taken apart, the graph lets the writer's input filter and the sound's tee
// go: the recording no longer runs, while the writer stays for the next.
TEST_F(RecordRoadTest, TakingTheGraphApartEndsTheRecordingButKeepsTheWriter)
{
    CDirectShowController* controller = OpenConverter();
    auto* item = new TestRecordItem((m_dir.Path() / "apart.zqv").string(),
                                    TestRecordItem::kAudio | TestRecordItem::kMonitor);
    ASSERT_EQ(controller->SetupRecord(item, 0, 0), S_OK);
    item->Release();
    EXPECT_EQ(controller->IsRecordingActive(), 1);
    EXPECT_TRUE(tev::test::GraphHolds(controller->Graph(), CLSID_DSCapture));
    ASSERT_EQ(controller->DisconnectGraph(), S_OK);
    EXPECT_EQ(controller->IsRecordingActive(), 0) << "no input filter for the writer";
    EXPECT_FALSE(tev::test::GraphHolds(controller->Graph(), CLSID_DSCapture));
    EXPECT_FALSE(tev::test::GraphHolds(controller->Graph(), CLSID_SmartTee));
    EXPECT_NE(controller->Writer(), nullptr);
    controller->StopRecord();
    controller->Release();
}

// The filter and pin that feed the filter's input, "filter/pin"; empty when none does.
std::string InputFeed(IBaseFilter* filter)
{
    IPin* input = nullptr;
    IPin* peer = nullptr;
    std::string feed;
    if (filter && GetInputPin(filter, &input, FALSE) == S_OK && input->ConnectedTo(&peer) == S_OK) {
        PIN_INFO info{};
        peer->QueryPinInfo(&info);
        feed = std::string(info.pFilter->GetFilterName()) + "/" + info.achName;
        info.pFilter->Release();
    }
    SafeRelease(peer);
    SafeRelease(input);
    return feed;
}

// The record flags' sound: bit 2 records it, bit 1 lets it be heard
// besides through the audio tee's preview output; bit 1 alone records
// nothing and plays nothing.
TEST_F(RecordRoadTest, TheSoundIsRecordedOnBitTwoAndHeardBesideOnBitOne)
{
    struct Case {
        uint32_t flags;
        bool recorded;
        const char* heardFrom;
    } const cases[] = {
        {TestRecordItem::kAudio, true, ""},
        {TestRecordItem::kAudio | TestRecordItem::kMonitor, true, "SmartTee Audio/Preview"},
        {TestRecordItem::kMonitor, false, ""},
    };
    CDirectShowController* controller = OpenConverter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const auto path = m_dir.Path() / ("sound" + std::to_string(c.flags) + ".zqv");
        auto* item = new TestRecordItem(path.string(), c.flags);
        ASSERT_EQ(controller->SetupRecord(item, 0, 0), S_OK);
        item->Release();
        EXPECT_EQ(InputFeed(controller->AudioRenderer()), c.heardFrom);
        EXPECT_EQ(InputFeed(controller->VideoStatisticsFilter()), "SmartTee Video/Capture")
            << "the tee without a preview too";
        devices.AdvanceMs(1000);
        ASSERT_EQ(controller->RunGraph(), S_OK);
        for (int step = 0; step < 50; ++step)
            devices.AdvanceMs(40);
        controller->StopGraph();
        controller->SetAndRewriteSampleRate();
        controller->StopRecord();
        EXPECT_EQ(InputFeed(controller->AudioRenderer()), "") << "the renderer leaves with the record branch";
        const auto read = tev::test::RunPythonScript("export/zqv_check.py", {path.string()});
        ASSERT_EQ(read.exitCode, 0) << read.output;
        auto facts = KeyValues(read.output);
        EXPECT_GT(std::stoi(facts["frames"]), 40);
        if (c.recorded)
            EXPECT_GT(std::stoll(facts["audio_length"]), 48000) << "two seconds of sound";
        else
            EXPECT_EQ(facts["audio_length"], "0");
    }
    controller->Release();
}

// Each of the writer's colour formats is set on the capture pin in turn
// (the first round tries every one, in the pin's present colours when the
// device lacks it); the first whose graph connects, with its preview when
// one is asked for, records, and the writer is told the colours that
// connected: packed YUY2 as such, anything else as 24-bit pictures.
void ExpectRecordedColours(CDirectShowController* controller, const std::filesystem::path& file, GUID colour,
                           DWORD compression)
{
    for (const uint32_t preview : {0u, TestRecordItem::kPreview}) {
        ASSERT_EQ(controller->ApplyFormatRequest(MEDIASUBTYPE_RGB24), 1);
        auto* item = new TestRecordItem(file.string(), TestRecordItem::kAudio | preview);
        EXPECT_EQ(controller->SetupRecord(item, 0, 0), S_OK) << preview;
        item->Release();
        VideoFormatRecord format{};
        controller->GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
        EXPECT_TRUE(format.mediaType.subtype == colour) << preview;
        auto* zqv = dynamic_cast<CJpegVideoExport*>(controller->Writer());
        ASSERT_NE(zqv, nullptr);
        EXPECT_EQ(zqv->Header().jpgvh_ulCompression, compression) << preview;
        EXPECT_EQ(controller->PreviewRenderer() != nullptr, preview != 0);
        controller->SetAndRewriteSampleRate();
        controller->StopRecord();
    }
}

TEST_F(RecordRoadTest, TheRecordingTakesTheWritersFirstColourFormatThatTheDeviceOffers)
{
    CDirectShowController* controller = OpenConverter();
    ExpectRecordedColours(controller, m_dir.Path() / "yuy2.zqv", MEDIASUBTYPE_YUY2, FOURCC_YUY2);
    controller->Release();
}

TEST_F(RecordRoadTest, ADeviceWithoutTheWritersColoursRecordsInItsOwn)
{
    std::vector<SimulatedVideoCapability> rgb;
    for (const SimulatedVideoCapability& format : StandardAnalogCapabilities())
        if (format.subtype == MEDIASUBTYPE_RGB24)
            rgb.push_back(format);
    CDirectShowController* controller = OpenConverter(48048, PRESET_TYPE_ZQV, rgb);
    ExpectRecordedColours(controller, m_dir.Path() / "rgb.zqv", MEDIASUBTYPE_RGB24, BI_RGB);
    controller->Release();
}

// A device whose colours the record sink refuses records through the
// colour converter that intelligent connect puts in front of "Video"; the
// tee cannot hand the sink those colours, so the capture graph builder
// makes the recording's road. The writer gets the converter's colours and
// the pictures, converted, still show their frame numbers.
TEST_F(RecordRoadTest, ColoursTheSinkRefusesAreConvertedOnTheCaptureGraphBuildersRoad)
{
    CDirectShowController* controller = OpenUyvyConverter();
    const std::string path = (m_dir.Path() / "uyvy.zqv").string();
    auto* item = new TestRecordItem(path, TestRecordItem::kAudio);
    ASSERT_EQ(controller->SetupRecord(item, 0, 0), S_OK);
    item->Release();
    EXPECT_EQ(InputFeed(controller->VideoStatisticsFilter()), "Colour Converter/Output");
    EXPECT_FALSE(GraphHolds(controller->Graph(), CLSID_SmartTee));
    int converters = 0;
    for (int i = 0;; ++i) {
        IBaseFilter* filter = nullptr;
        if (controller->Graph()->GetFilter(i, &filter) != S_OK)
            break;
        converters += std::string(filter->GetFilterName()) == "Colour Converter";
        filter->Release();
    }
    EXPECT_EQ(converters, 1) << "the one the tee displaced left";
    auto* zqv = dynamic_cast<CJpegVideoExport*>(controller->Writer());
    ASSERT_NE(zqv, nullptr);
    EXPECT_EQ(zqv->Header().jpgvh_ulCompression, FOURCC_YUY2);
    devices.AdvanceMs(1000);
    ASSERT_EQ(controller->RunGraph(), S_OK);
    for (int step = 0; step < 50; ++step)
        devices.AdvanceMs(40);
    controller->StopGraph();
    controller->SetAndRewriteSampleRate();
    controller->StopRecord();

    ExpectNumberedBarPictures(path);
    controller->Release();
}

// I420, planar colours the sink takes for the ZQV writer as they come: the
// file names them, and a viewer finds the pictures in their colours.
TEST_F(RecordRoadTest, PlanarI420IsRecordedUnderItsOwnHeader)
{
    CDirectShowController* controller = OpenConverterIn(MEDIASUBTYPE_I420);
    const std::string path = (m_dir.Path() / "i420.zqv").string();
    Record(controller, path, 2);
    const auto checked = tev::test::RunPythonScript("export/zqv_check.py", {path});
    ASSERT_EQ(checked.exitCode, 0) << checked.output;
    EXPECT_EQ(KeyValues(checked.output)["compression"], "I420");
    ExpectNumberedBarPictures(path);
    controller->Release();
}

// On the builder's road there is no tee for a preview: with one asked for,
// the first round tries every colour in turn until the writer's last,
// RGB24, which the device takes and the sink too, records beside it.
TEST_F(RecordRoadTest, WithAPreviewTheSinksRefusedColoursGiveWayToTheWritersLast)
{
    CDirectShowController* controller = OpenUyvyConverter();
    tev::test::TraceCapture trace("record-tries.log");
    auto* item = new TestRecordItem((m_dir.Path() / "preview.zqv").string(),
                                    TestRecordItem::kAudio | TestRecordItem::kPreview);
    EXPECT_EQ(controller->SetupRecord(item, 0, 0), S_OK);
    item->Release();
    EXPECT_EQ(trace.Count("DShow BEFORE RECORD graph:"), 4) << "YUY2, YV12, I420 in UYVY, then RGB24";
    VideoFormatRecord format{};
    controller->GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
    EXPECT_TRUE(format.mediaType.subtype == MEDIASUBTYPE_RGB24);
    EXPECT_EQ(InputFeed(controller->VideoStatisticsFilter()), "SmartTee Video/Capture");
    EXPECT_NE(controller->PreviewRenderer(), nullptr);
    auto* zqv = dynamic_cast<CJpegVideoExport*>(controller->Writer());
    ASSERT_NE(zqv, nullptr);
    EXPECT_EQ(zqv->Header().jpgvh_ulCompression, 0u) << "24-bit pictures";
    controller->SetAndRewriteSampleRate();
    controller->StopRecord();
    controller->Release();
}

// A device giving only UYVY records on the builder's road alone, where no
// tee offers a preview: with one asked for, the first round tries each of
// the writer's colours, the second only the writer's last, as the device
// takes none of them, and then the set-up gives up.
TEST_F(RecordRoadTest, WithAPreviewOnlyColoursTheSinkRefusesFailAfterTheSecondRoundTriesTheLast)
{
    CDirectShowController* controller = OpenUyvyConverter(false);
    tev::test::TraceCapture trace("record-rounds.log");
    auto* item = new TestRecordItem((m_dir.Path() / "rounds.zqv").string(),
                                    TestRecordItem::kAudio | TestRecordItem::kPreview);
    EXPECT_EQ(controller->SetupRecord(item, 0, 0), E_FAIL);
    item->Release();
    EXPECT_EQ(trace.Count("DShow BEFORE RECORD graph:"), 5) << "YUY2, YV12, I420, RGB24, then RGB24 again";
    VideoFormatRecord format{};
    controller->GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
    EXPECT_TRUE(format.mediaType.subtype == MEDIASUBTYPE_UYVY);
    EXPECT_EQ(controller->PreviewRenderer(), nullptr);
    controller->Release();
}

// A device giving only I420, planar colours the sink takes but the renderer
// does not: with a preview, the first round's direct connections find no
// renderer for them, and the second round's intelligent connect puts the
// colour converter in front of it. The preview shows every frame in turn
// and the file keeps the device's own I420 pictures.
TEST_F(RecordRoadTest, APreviewOfColoursTheRendererRefusesIsConvertedInTheSecondRound)
{
    CDirectShowController* controller = OpenConverterIn(MEDIASUBTYPE_I420, false);
    tev::test::TraceCapture trace("record-i420.log");
    const std::string path = (m_dir.Path() / "i420-preview.zqv").string();
    auto* item = new TestRecordItem(path, TestRecordItem::kAudio | TestRecordItem::kPreview);
    ASSERT_EQ(controller->SetupRecord(item, 0, 0), S_OK);
    item->Release();
    EXPECT_EQ(trace.Count("DShow BEFORE RECORD graph:"), 5)
        << "YUY2, YV12, I420, RGB24 connected directly, then I420 through the converter";
    ASSERT_NE(controller->PreviewRenderer(), nullptr);
    IZqDShowVideoMode* mode = nullptr;
    ASSERT_EQ(controller->PreviewRenderer()->QueryInterface(IID_IZqDShowVideoMode, reinterpret_cast<void**>(&mode)),
              S_OK);
    IUnknown* rendererObject = nullptr;
    mode->GetRendererFilter(&rendererObject);
    mode->Release();
    IBaseFilter* renderer = nullptr;
    IVideoWindow* window = nullptr;
    ASSERT_EQ(rendererObject->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&renderer)), S_OK);
    ASSERT_EQ(rendererObject->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)), S_OK);
    rendererObject->Release();
    EXPECT_EQ(InputFeed(renderer), "Colour Converter/Output");
    EXPECT_EQ(InputFeed(controller->VideoStatisticsFilter()), "SmartTee Video/Capture");
    HWND owner = CreateWindowEx(0, tev::test::PlainWindowClass(), "preview", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240,
                                nullptr, nullptr, nullptr, nullptr);
    window->put_Owner(owner);
    window->SetWindowPosition(0, 0, 320, 240);
    window->put_Visible(OATRUE);

    devices.AdvanceMs(1000);
    ASSERT_EQ(controller->RunGraph(), S_OK);
    std::vector<uint32_t> shown;
    for (int step = 0; step < 50; ++step) {
        devices.AdvanceMs(40);
        PumpWindowMessages();
        shown.push_back(
            CSimulatedCaptureSource::ReadFrameNumber(WindowRgb24(owner, 320, 240).data(), 320, 240, 320 * 3));
    }
    controller->StopGraph();
    controller->SetAndRewriteSampleRate();
    controller->StopRecord();
    window->put_Owner(nullptr);
    window->Release();
    renderer->Release();
    DestroyWindow(owner);
    for (size_t i = 1; i < shown.size(); ++i)
        ASSERT_LE(shown[i] - shown[i - 1], 2u)
            << "the preview goes on at " << i << " (" << shown[i - 1] << ", " << shown[i] << ")";
    EXPECT_GE(shown.back(), shown.front() + 40);

    const auto checked = tev::test::RunPythonScript("export/zqv_check.py", {path});
    ASSERT_EQ(checked.exitCode, 0) << checked.output;
    EXPECT_EQ(KeyValues(checked.output)["compression"], "I420");
    ExpectNumberedBarPictures(path);
    controller->Release();
}

// A display adapter's capture previews on its video port into the overlay
// mode's renderer, beside the capture pin's recording without a tee, and
// records with that preview even when the recording asks for none.
TEST_F(RecordRoadTest, AVideoPortCardRecordsBesideItsVideoPortPreview)
{
    devices.AddConverter(VideoPortCardSetup(), {}, "ORVEX Video-In Grafica", "VEN_1A03&DEV_2000");
    CDirectShowController* controller = OpenFirstDevice();
    const auto peerName = [](IPin* pin) {
        IPin* peer = nullptr;
        if (pin->ConnectedTo(&peer) != S_OK)
            return std::string();
        PIN_INFO info{};
        peer->QueryPinInfo(&info);
        peer->Release();
        const std::string name = info.pFilter ? info.pFilter->GetFilterName() : "";
        SafeRelease(info.pFilter);
        return name;
    };
    ASSERT_EQ(controller->SetupPreview(0, 0), S_OK);
    ASSERT_NE(controller->PreviewPin(), nullptr);
    EXPECT_EQ(peerName(controller->PreviewPin()), "Statistics AVI");
    EXPECT_TRUE(GraphHolds(controller->Graph(), CLSID_OverlayMixer));
    EXPECT_FALSE(GraphHolds(controller->Graph(), CLSID_SmartTee)) << "stills straight from the capture pin";
    EXPECT_EQ(peerName(controller->CapturePin()), "FrameGrab Filter");
    ASSERT_EQ(controller->StopPreview(), S_OK);

    const std::filesystem::path path = m_dir.Path() / "port.zqv";
    auto* item = new TestRecordItem(path.string(), TestRecordItem::kAudio);
    ASSERT_EQ(controller->SetupRecord(item, 0, 0), S_OK);
    item->Release();
    EXPECT_NE(controller->PreviewRenderer(), nullptr) << "the preview is forced on";
    EXPECT_FALSE(GraphHolds(controller->Graph(), CLSID_SmartTee));
    EXPECT_EQ(peerName(controller->CapturePin()), "Statistics AVI");
    EXPECT_EQ(peerName(controller->PreviewPin()), "Video Renderer");
    devices.AdvanceMs(1000);
    ASSERT_EQ(controller->RunGraph(), S_OK);
    for (int step = 0; step < 50; ++step)
        devices.AdvanceMs(40);
    controller->StopGraph();
    controller->SetAndRewriteSampleRate();
    controller->StopRecord();
    const auto read = tev::test::RunPythonScript("export/zqv_check.py", {path.string()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_GT(std::stoi(KeyValues(read.output)["frames"]), 40);
    controller->Release();
}

TEST_F(RecordRoadTest, ARateThreePercentOffIsNeitherStoredNorWritten)
{
    CDirectShowController* controller = OpenConverter(49440);
    const std::string path = (m_dir.Path() / "broken.zqv").string();
    Record(controller, path, 10);
    EXPECT_TRUE(StoredRate(controller).empty()) << "nothing kept for the device";
    const auto read = tev::test::RunPythonScript("export/zqv_check.py", {path});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_EQ(KeyValues(read.output)["sample_rate"], "48000") << "the nominal rate, not the broken measurement";
    controller->Release();
}

// The preset's sample rate is asked of the sound device: a device of 48 kHz
// only refuses a 44.1 kHz preset and the recording is not set up, without a
// message (another device than the video device's own sound is not compared).
TEST_F(RecordRoadTest, ASoundDeviceThatRefusesThePresetsRateStopsTheSetUp)
{
    CDirectShowController* controller = OpenConverter();
    controller->AddPreset(PRESET_TYPE_ZQV, 38, 352, 288, 25.0, 44100, 3284);
    ASSERT_EQ(controller->SelectPreset(1), S_OK);
    static int asked = 0;
    GetRequesterServices().ShowFlexRequester = [](FlexRequest*) { return ++asked, 0; };
    auto* item = new TestRecordItem((m_dir.Path() / "refused.zqv").string(), TestRecordItem::kAudio);
    EXPECT_EQ(controller->SetupRecord(item, 0, 0), VFW_E_INVALIDMEDIATYPE);
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(controller->SelectPreset(0), S_OK);
    EXPECT_EQ(controller->SetupRecord(item, 0, 0), S_OK) << "its own rate is taken";
    GetRequesterServices().ShowFlexRequester = nullptr;
    controller->StopRecord();
    item->Release();
    controller->Release();
}

// The size a recorded ZQV file's header gives and that of its first
// picture: the independent reader checks the file and takes out its
// pictures, ffprobe reads the first.
std::string RecordedSizes(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const auto checked = tev::test::RunPythonScript("export/zqv_check.py", {file.string(), folder.string()});
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    auto facts = KeyValues(checked.output);
    const auto probed = tev::test::RunCommand({"ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-of",
                                               "csv=p=0", (folder / "0.jpg").string()});
    EXPECT_EQ(probed.exitCode, 0) << probed.output;
    return facts["width"] + "," + facts["height"] + " " +
           probed.output.substr(0, probed.output.find_last_not_of("\r\n") + 1);
}

// The capture pin's format page as the advanced settings' "Formato..."
// shows it over the controller's stopped preview: 352 x 288 chosen with OK
// is the size of the next recording, in its header and its pictures (the
// user preset and the writer take it); chosen and cancelled, the recording
// keeps the preset's size.
TEST_F(RecordRoadTest, TheFormatChosenOnTheCapturePinsPageIsTheNextRecordingsSize)
{
    CDirectShowController* controller = OpenConverter();
    controller->AddPreset(PRESET_TYPE_ZQV, PRESET_USER_ZQV, 640, 480, 25.0, 48000, 3290);
    HWND owner = CreateWindowEx(0, "Static", "owner", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    const auto chooseSmall = [&](HWND frame, UINT button) {
        tev::test::ChoosePageLine(frame, 80, "YUY2");
        tev::test::ChoosePageLine(frame, 81, "352 x 288");
        SendMessage(frame, WM_COMMAND, button, 0);
    };
    tev::test::DialogSteps steps(CaptureDevices::kConverterName, {[&](HWND frame) { chooseSmall(frame, IDCANCEL); },
                                                                  [&](HWND frame) { chooseSmall(frame, IDOK); }});
    for (const char* expected : {"720,576 720,576", "352,288 352,288"}) {
        ASSERT_EQ(controller->SetupPreview(0, 0), S_OK);
        ASSERT_EQ(controller->RunGraph(), S_OK);
        controller->StopGraph();
        EXPECT_EQ(controller->ShowPropertyPage(owner, 2), S_OK);
        controller->RunGraph();
        controller->StopGraph();
        controller->StopPreview();
        const auto file = m_dir.Path() / (std::string(expected).substr(0, 3) + ".zqv");
        Record(controller, file.string(), 2);
        EXPECT_EQ(RecordedSizes(file, m_dir.Path() / (file.stem().string() + "-pictures")), expected);
    }
    EXPECT_EQ(steps.opened, 2);
    DestroyWindow(owner);
    controller->Release();
}

// The writer's colour formats, best first, and the device put into the
// preset's size in each it offers: the preview takes the first the device
// has, so a ZQV recording gets YUY2 pictures, written whole.
TEST_F(RecordRoadTest, ThePreviewTakesTheWritersBestColourFormatThatTheDeviceOffers)
{
    auto* bare = new CDirectShowController("bare", nullptr, nullptr);
    bare->AddRef();
    std::vector<GUID> colours = {MEDIASUBTYPE_RGB32};
    EXPECT_EQ(bare->GetWriterColorFormats(&colours, 0), 0) << "no preset";
    EXPECT_EQ(bare->ApplyFormatRequest(MEDIASUBTYPE_YUY2), 0);
    bare->Release();

    CDirectShowController* controller = OpenConverter();
    EXPECT_EQ(controller->GetWriterColorFormats(nullptr, 0), 0);
    ASSERT_EQ(controller->GetWriterColorFormats(&colours, 0), 1);
    EXPECT_EQ(colours,
              (std::vector<GUID>{MEDIASUBTYPE_YUY2, MEDIASUBTYPE_YV12, kMediaSubtypeI420, MEDIASUBTYPE_RGB24}));
    const auto captureFormat = [&] {
        VideoFormatRecord format{};
        controller->GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
        char text[64];
        std::snprintf(text, sizeof text, "%.4s %ldx%ld %lld",
                      format.mediaType.subtype == MEDIASUBTYPE_RGB24
                          ? "RGB "
                          : reinterpret_cast<const char*>(&format.mediaType.subtype.Data1),
                      long(format.info.bmiHeader.biWidth), long(std::abs(format.info.bmiHeader.biHeight)),
                      static_cast<long long>(format.info.AvgTimePerFrame));
        return std::string(text);
    };
    EXPECT_EQ(controller->ApplyFormatRequest(MEDIASUBTYPE_YV12), 0) << "the converter has no YV12";
    EXPECT_EQ(controller->ApplyFormatRequest(MEDIASUBTYPE_RGB24), 1);
    EXPECT_EQ(captureFormat(), "RGB  720x576 400000");
    ASSERT_EQ(controller->SetupPreview(0, 0), S_OK);
    EXPECT_EQ(captureFormat(), "YUY2 720x576 400000");
    ASSERT_EQ(controller->RunGraph(), S_OK);
    EXPECT_EQ(controller->ApplyFormatRequest(MEDIASUBTYPE_YUY2), 1);
    EXPECT_FALSE(controller->IsGraphRunning());
    EXPECT_EQ(controller->PreviewRenderer(), nullptr) << "the preview is taken down for the new format";
    const auto file = m_dir.Path() / "yuy2.zqv";
    Record(controller, file.string(), 2);
    EXPECT_EQ(RecordedSizes(file, m_dir.Path() / "yuy2-pictures"), "720,576 720,576");
    controller->Release();

    CDirectShowController* proxy = OpenConverter(48048, PRESET_TYPE_CAPTURE_PROXY);
    ASSERT_EQ(proxy->GetWriterColorFormats(&colours, 0), 1);
    EXPECT_EQ(colours, (std::vector<GUID>{MEDIASUBTYPE_YV12, MEDIASUBTYPE_YUY2, MEDIASUBTYPE_RGB24}));
    proxy->AddPreset(PRESET_TYPE_MPEG_MUX, PRESET_MPEG_DVD, 720, 576, 25.0, 48000, 3284);
    ASSERT_EQ(proxy->SelectPreset(1), S_OK);
    ASSERT_EQ(proxy->GetWriterColorFormats(&colours, 0), 1);
    EXPECT_TRUE(colours.empty()) << "the multiplexer takes none";
    ASSERT_EQ(proxy->SetupPreview(0, 0), S_OK) << "the preview falls back on the renderer's own format";
    proxy->StopPreview();
    proxy->Release();
}

// The start times and lengths of the file's streams as ffprobe reads them.
std::map<std::string, std::string> StreamFacts(const std::string& path, const char* stream)
{
    const auto r = tev::test::RunCommand({"ffprobe", "-v", "error", "-count_frames", "-select_streams", stream,
                                          "-show_entries", "stream=start_time,duration,nb_read_frames,sample_rate",
                                          "-of", "default=nw=1", path});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return KeyValues(r.output);
}

TEST_F(RecordRoadTest, AMinuteThroughTheProxyIntoMpegKeepsTheStreamsTogether)
{
    SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
    CDirectShowController* controller = OpenConverter(48048, PRESET_TYPE_CAPTURE_PROXY);
    if (!controller->Writer()) {
        controller->Release();
        FAIL() << "no proxy: the MPEG module is missing from the build's RegModule folder";
    }
    const std::string path = (m_dir.Path() / "minute.mpg").string();
    Record(controller, path, 60);
    EXPECT_NEAR(controller->CorrectedWaveFrequency(), 48048, 2) << "the proxy measured the sound";
    // The position is what the encoder wrote, all but what the proxy's worker
    // and the encoder still held when it was read: 93 to 98 % of the file on
    // an idle machine, down to three quarters on a busy one.
    const auto size = int64_t(std::filesystem::file_size(path));
    EXPECT_LE(recordPosition, size);
    EXPECT_GT(recordPosition, size / 2);
    controller->Release();
    ReopenDllPool();
    SetModuleLibraryFolder(nullptr);

    auto video = StreamFacts(path, "v:0"), audio = StreamFacts(path, "a:0");
    ASSERT_FALSE(video["nb_read_frames"].empty()) << "a video stream";
    EXPECT_NEAR(std::stod(video["nb_read_frames"]), 1495, 10);
    EXPECT_NEAR(std::stod(video["duration"]), 59.8, 0.5);
    EXPECT_LT(std::abs(std::stod(video["start_time"]) - std::stod(audio["start_time"])), 0.04)
        << "sound and picture begin within a frame";

    // The overview of its sound beside it.
    const auto overview = m_dir.Path() / "minute.H0";
    ASSERT_TRUE(std::filesystem::exists(overview)) << "the overview file beside the recording";
    const auto read = tev::test::RunPythonScript("tvcapture/tone_overview_peaks.py",
                                                 {overview.string(), "2", "48000", "1000"});
    EXPECT_EQ(read.exitCode, 0) << read.output;
    EXPECT_NE(read.output.find("ok"), std::string::npos) << read.output;
    // A minute of sound that began 200 ms late, 48048 frames to the second.
    long blocks = 0;
    ASSERT_EQ(std::sscanf(read.output.c_str(), "blocks %ld", &blocks), 1) << read.output;
    EXPECT_NEAR(double(blocks), 59.8 * 48048 / 128, 48048 / 128 / 5);
}

// The MPEG presets come from the MPEG module: the disc presets record the
// disc's own stream, the VCD one MPEG-1 at 352 x 288 with 44.1 kHz sound.
TEST_F(RecordRoadTest, TheVcdPresetRecordsMpegOneAtTheDiscsSize)
{
    SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
    SimulatedAnalogSetup video;
    SimulatedAudioSetup audio;
    audio.nominalRate = audio.realRate = 44100;
    devices.AddConverter(video, audio);
    CDirectShowController* controller = OpenFirstDevice(PRESET_TYPE_CAPTURE_PROXY);
    ASSERT_EQ(controller->RebuildPresetList(1), 0);
    int32_t index = -1;
    ASSERT_EQ(controller->FindPreset(PRESET_MPEG_VCD, &index), S_OK) << "the module has the VCD preset";
    const CCapturePresetData& vcd = controller->Presets()[size_t(index)];
    EXPECT_EQ(vcd.width, 352);
    EXPECT_EQ(vcd.height, 288);
    EXPECT_EQ(vcd.sampleRate, 44100);
    ASSERT_EQ(controller->SelectPreset(index), S_OK);
    const std::string path = (m_dir.Path() / "vcd.mpg").string();
    Record(controller, path, 4);
    controller->Release();
    ReopenDllPool();
    SetModuleLibraryFolder(nullptr);

    const auto r = tev::test::RunCommand({"ffprobe", "-v", "error", "-show_entries",
                                          "stream=codec_name,width,height,sample_rate", "-of", "csv=p=0", path});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("mpeg1video,352,288"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("mp2,44100"), std::string::npos) << r.output;
}

} // namespace
