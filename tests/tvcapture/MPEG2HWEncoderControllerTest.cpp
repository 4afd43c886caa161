// The hardware MPEG-2 encoder controller on the simulated encoder card: the
// presets program the card's encoder, the preview runs through the
// demultiplexer and the decoders, and a recording's program stream is read
// back by ffprobe.
#include "tvcapture/MPEG2HWEncoderController.h"

#include "export/ModuleHost.h"
#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/SimulatedEncoderCard.h"
#include "platform/dshow/TransformFilter.h"
#include "platform/dshow/V4l2CaptureSource.h"
#include "platform/dshow/V4l2MpegEncoder.h"
#include "platform/user/Edit.h"
#include "platform/user/TabControl.h"
#include "tests/support/CaptureDevices.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/PropertyPageControls.h"
#include "tests/support/TestRecordItem.h"
#include "tests/support/TestSupport.h"
#include "tvcapture/CaptureControllerFactory.h"
#include "tvcapture/CaptureFilters.h"
#include "tvcapture/KnownDevices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <linux/videodev2.h>

namespace {

// The preview test passes this as the first argument of SetupPreview and then expects the audio
// decoder to be connected on both sides and to have passed samples.
constexpr uint32_t kPreviewWithAudio = 0x2;
// The id serves twice: GetDlgItem finds the tab control by it, and ShowFrameTab puts it into the
// WM_NOTIFY message, so it has to equal the id the property frame gives its tabs.
constexpr int kFrameTabsId = 0x3020;

// Holds what a controller test needs: a device environment whose clock the test advances, a
// temporary directory, the simulated card and one counted reference to the controller. A test
// calls Open, selects a preset, calls SetVideoFormat or one of the Setup methods, and then reads
// the result from Card or from the controller. TearDown releases the controller before the members
// are destroyed, so the card still exists at that moment.
class MPEG2HWEncoderControllerTest : public ::testing::Test {
protected:
    // Runs before the test body, so the folders are redirected into the temporary directory before
    // a controller is constructed.
    void SetUp() override
    {
        tev::test::IsolateUserFolders(m_dir.Path());
        SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
    }
    void TearDown() override
    {
        // The pointer is null when a test never made a controller or has already released it
        // itself. gtest also runs TearDown after a failed ASSERT, so an aborted test gives its
        // reference back here too.
        if (m_controller)
            m_controller->Release();
        // The folder setting outlives the fixture object, so it is put back here and does not
        // carry over into the next test.
        SetModuleLibraryFolder(nullptr);
    }

    // The card opened on the controller given (a new one without).
    CMPEG2HWEncoderController* Open(SimulatedEncoderSetup setup = {}, CMPEG2HWEncoderController* controller = nullptr)
    {
        // The card has to exist before EnumerateDevices runs, since the loop below looks for it by
        // name among the devices listed.
        m_card = std::make_unique<CSimulatedEncoderCardDevice>("ORVEX MPEG", 1, setup);
        m_controller = controller ? controller : new CMPEG2HWEncoderController("encoder", nullptr, nullptr);
        // This is the fixture's own reference, matched by the single Release in TearDown. A
        // controller handed in by a test is treated the same way, so that test must not release it
        // as well.
        m_controller->AddRef();
        int count = 0;
        m_controller->EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL);
        ZQVideoDevice record{};
        record.size = sizeof record;
        // The match is on part of the name, so text around the card's name does no harm. Leaving
        // the loop at the match keeps the record from being overwritten by the next device.
        for (int i = 0; i < count; ++i)
            if (SUCCEEDED(m_controller->GetDeviceItem(i, &record)) &&
                std::string(record.name).find("ORVEX MPEG") != std::string::npos)
                break;
        // This is an EXPECT because gtest's ASSERT macros return without a value and so cannot
        // stand in a function that returns a pointer.
        EXPECT_EQ(m_controller->SetVideoDevice(&record), S_OK);
        return m_controller;
    }

    // Compares the class id before the static_cast, so the result is null when the controller has
    // no device filter or one of another class. The pointer is borrowed: no reference is taken,
    // and it must not be released. The controller itself has to be set.
    CSimulatedEncoderCard* Card() const
    {
        CLSID clsid{};
        IBaseFilter* filter = m_controller->DeviceFilter();
        return filter && SUCCEEDED(filter->GetClassID(&clsid)) && clsid == CLSID_SimulatedEncoderCard
                   ? static_cast<CSimulatedEncoderCard*>(filter)
                   : nullptr;
    }

    // SelectPreset takes a position in the list, whereas the PRESET_ constants are numbers, so
    // tests translate them here. The index stays -1 if FindPreset does not fill it in, and the
    // failure message names the number.
    int PresetIndex(int32_t number)
    {
        int32_t index = -1;
        EXPECT_EQ(m_controller->FindPreset(uint32_t(number), &index), S_OK) << number;
        return index;
    }

    // Declared first and therefore destroyed last, after the card and the temporary directory.
    CaptureDevices devices;
    tev::test::TempDir m_dir;
    // Stays null in a test that makes no simulated card.
    std::unique_ptr<CSimulatedEncoderCardDevice> m_card;
    // A raw pointer that owns one reference. A test that releases it early must set it back to
    // null, or TearDown would release it a second time.
    CMPEG2HWEncoderController* m_controller = nullptr;
};

// A statistics filter that tells a fixed rates record.
class FixedStatistics final : public CBaseFilter, public IJYRecordStatistics {
public:
    // The array is returned unchanged as the statistics record. In this file two positions carry
    // values: index 2 holds the count of sound samples and index 5 the start in milliseconds.
    explicit FixedStatistics(std::array<uint32_t, 6> record) : CBaseFilter("Statistics"), m_record(record) {}
    // Answers the statistics interface itself and leaves other ids, and a null result pointer, to
    // the base class. The cast matters because the interface is a second base, whose address can
    // differ from that of the filter.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && iid == IID_IJYRecordStatistics) {
            *object = static_cast<IJYRecordStatistics*>(this);
            // The caller receives a counted reference, as COM requires of a successful
            // QueryInterface.
            AddRef();
            return S_OK;
        }
        return CBaseFilter::QueryInterface(iid, object);
    }
    // The one override serves calls through either base, so the filter and its statistics
    // interface share a single reference count.
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }
    // Without pins the filter cannot be connected. It is there to be asked for its record, and
    // PinAt agrees with the count of zero.
    int PinCount() override { return 0; }
    CBasePin* PinAt(int) override { return nullptr; }
    HRESULT GetRecordStatistics(uint32_t* record) override
    {
        // 24 bytes are the six 32-bit values, so the caller's buffer must have room for six.
        std::memcpy(record, m_record.data(), 24);
        return S_OK;
    }

private:
    std::array<uint32_t, 6> m_record;
};

// The controller with the statistics of a recording in place.
class StatisticsEncoderController final : public CMPEG2HWEncoderController {
public:
    StatisticsEncoderController() : CMPEG2HWEncoderController("encoder", nullptr, nullptr) {}
    // Puts filters straight into the controller's protected members, which spares the tests a real
    // recording. The pointers are stored without AddRef and the ones they replace are released, so
    // a filter must not be handed in again in a later call. Null is accepted and stands for a
    // missing filter.
    void UseStatistics(IBaseFilter* audio, IBaseFilter* video, uint32_t frequency)
    {
        SafeRelease(m_audioStatistics);
        SafeRelease(m_videoStatistics);
        m_audioStatistics = audio;
        m_videoStatistics = video;
        m_audioRecordFrequency = frequency;
        // Cleared so that StartAdjusted tells about the AdjustVideoStart call that follows, not
        // about an earlier one.
        m_startAdjusted = false;
    }
    bool StartAdjusted() const { return m_startAdjusted; }
};

TEST(MPEG2HWEncoderCodes, WidthsRatesAndStandards)
{
    struct Row {
        int32_t width, bitRateCode, resolutionCode, bitRate;
    };
    // 640 stands for a width without an entry of its own: it gets the resolution code and rate of
    // 720, but bit rate code 0 instead of 10.
    for (const Row& row : {Row{720, 10, 0, 6'000'000}, Row{480, 12, 1, 2'500'000}, Row{352, 11, 2, 1'140'000},
                           Row{640, 0, 0, 6'000'000}}) {
        const EncoderFormatCodes codes = EncoderCodesForWidth(row.width);
        EXPECT_EQ(codes.bitRateCode, row.bitRateCode) << row.width;
        EXPECT_EQ(codes.resolutionCode, row.resolutionCode) << row.width;
        EXPECT_EQ(codes.bitRate, row.bitRate) << row.width;
    }
    // The codes do not follow the order of the rates: 44,100 Hz is 0, 48,000 is 1 and 32,000 is 2.
    // The unlisted 22,050 falls back to 1, the code of 48,000.
    EXPECT_EQ(EncoderSampleRateCode(32000), 2);
    EXPECT_EQ(EncoderSampleRateCode(44100), 0);
    EXPECT_EQ(EncoderSampleRateCode(48000), 1);
    EXPECT_EQ(EncoderSampleRateCode(22050), 1);
    // Durations are in units of 100 ns: 400,000 is 40 ms or 25 frames a second, 333,667 is about
    // 29.97 frames a second.
    EXPECT_EQ(EncoderFrameDuration(0x10), 400'000);
    EXPECT_EQ(EncoderFrameDuration(0x20), 333'667) << "only PAL-B counts as PAL";
}

// The sound's rate comes from a whole wave format block only: 18 bytes and
// more; 17 or a block of another kind gives none.
TEST(MPEG2HWEncoderCodes, TheSampleRateOfASoundConnection)
{
    WAVEFORMATEX wave{};
    wave.wFormatTag = 1;
    wave.nSamplesPerSec = 44100;
    struct Row {
        GUID formattype;
        ULONG bytes;
        bool block;
        uint32_t rate;
    };
    // One condition is broken at a time: a length one byte short, a null block despite a length of
    // 18, and a valid block under the format type of video. Each of these must give 0 instead of a
    // rate read from the block.
    for (const Row& row : {Row{FORMAT_WaveFormatEx, 18, true, 44100}, Row{FORMAT_WaveFormatEx, 20, true, 44100},
                           Row{FORMAT_WaveFormatEx, 17, true, 0}, Row{FORMAT_WaveFormatEx, 18, false, 0},
                           Row{FORMAT_VideoInfo, 18, true, 0}}) {
        AM_MEDIA_TYPE type{};
        type.majortype = MEDIATYPE_Audio;
        type.formattype = row.formattype;
        // This is just the claimed length. The block behind it is the same local variable in the
        // rows that have one, also where 20 bytes are claimed.
        type.cbFormat = row.bytes;
        // The block belongs to the test's stack, so this media type must not go through
        // FreeMediaType.
        type.pbFormat = row.block ? reinterpret_cast<BYTE*>(&wave) : nullptr;
        EXPECT_EQ(WaveFormatSampleRate(type), row.rate) << row.bytes << " " << row.block;
    }
}

TEST(MPEG2HWEncoderPages, SetsPickTheirPagesAndTheLastEncoderPageComesFirst)
{
    // Format and encoder pages are mixed here, so the results show both the selection and the
    // order. Set 0 keeps the order offered, set 64 moves the last encoder page to the front,
    // turning 1, 2, 3, 4 into 4, 1, 2, 3, and set 1 matches nothing.
    const GUID offered[] = {CLSID_EncoderFormatPage1, CLSID_EncoderPage1, CLSID_EncoderPage2,
                            CLSID_EncoderFormatPage2, CLSID_EncoderPage3, CLSID_EncoderPage4};
    EXPECT_EQ(CMPEG2HWEncoderController::PickEncoderPages(offered, 6, 0),
              (std::vector<GUID>{CLSID_EncoderFormatPage1, CLSID_EncoderFormatPage2}));
    EXPECT_EQ(CMPEG2HWEncoderController::PickEncoderPages(offered, 6, 64),
              (std::vector<GUID>{CLSID_EncoderPage4, CLSID_EncoderPage1, CLSID_EncoderPage2, CLSID_EncoderPage3}));
    EXPECT_TRUE(CMPEG2HWEncoderController::PickEncoderPages(offered, 6, 1).empty());
}

TEST_F(MPEG2HWEncoderControllerTest, TheFactoryChoosesItForTheEncoderCard)
{
    m_card = std::make_unique<CSimulatedEncoderCardDevice>("ORVEX MPEG", 1);
    IMoniker* moniker = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, m_card->VideoDisplayName());
    ASSERT_NE(moniker, nullptr);
    EXPECT_EQ(ChooseCaptureControllerClass(moniker), CaptureControllerClass::HardwareMpegEncoder);
    // The returned controller carries a reference for the caller. It is kept out of m_controller,
    // so the test releases it itself.
    IZQCaptureController* made = CreateCaptureController(moniker, 0);
    EXPECT_EQ(made->IsHardwareEncoder(), 1);
    made->Release();
    moniker->Release();
}

// A video4linux node with an MPEG encoder, entered from its sysfs entry
// under a USB device: it gets the encoder controller (a plain capture node
// of the same device does not), the encoder pages stand for its settings,
// and a preset reaches the node's size and MPEG controls.
TEST_F(MPEG2HWEncoderControllerTest, AnEncoderNodeGetsTheEncoderControllerAndThePresetsSetup)
{
    namespace fs = std::filesystem;
    // Imitates the sysfs layout: the USB device's directory holds the id files, and the interface
    // directory below it is what a video node's device link points to.
    const fs::path usb = m_dir.Path() / "devices" / "usb1" / "1-2";
    fs::create_directories(usb / "1-2:1.0");
    for (const auto& [name, text] : {std::pair{"idVendor", "2040"}, {"idProduct", "7300"}, {"serial", "4711"}})
        std::ofstream(usb / name) << text << "\n";
    const fs::path entries = m_dir.Path() / "class" / "video4linux";
    fs::create_directories(entries / "video3");
    fs::create_directories(entries / "video4");
    // Both nodes link to the same interface, so the ids cannot tell them apart. The last argument
    // of EnterVideo4LinuxNode, true for the first and false for the second, is what makes one an
    // encoder.
    fs::create_directory_symlink(usb / "1-2:1.0", entries / "video3" / "device");
    fs::create_directory_symlink(usb / "1-2:1.0", entries / "video4" / "device");
    const Video4LinuxEntry encoder = EnterVideo4LinuxNode(entries / "video3", "/dev/nonexistent-video3", "Encoder USB",
                                                          true);
    const Video4LinuxEntry plain = EnterVideo4LinuxNode(entries / "video4", "/dev/nonexistent-video4", "Camera", false);
    std::string encoderName, plainName;
    for (const CaptureDeviceEntry& entry : CaptureDevicesOf(CLSID_VideoInputDeviceCategory)) {
        if (entry.clsid == CLSID_V4l2MpegEncoder)
            encoderName = entry.displayName;
        else if (entry.clsid == CLSID_V4l2CaptureSource)
            plainName = entry.displayName;
    }
    // The ids written to the files above come back in the display name, which shows that they were
    // found one level above the linked interface directory. Had no encoder entry been listed, the
    // name would be empty and the search would fail.
    EXPECT_NE(encoderName.find("usb#vid_2040&pid_7300#4711#"), std::string::npos) << encoderName;
    IMoniker* node = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, encoderName);
    IMoniker* camera = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, plainName);
    ASSERT_TRUE(node && camera);
    EXPECT_EQ(ChooseCaptureControllerClass(node), CaptureControllerClass::HardwareMpegEncoder);
    EXPECT_EQ(ChooseCaptureControllerClass(camera), CaptureControllerClass::DirectShow);
    EXPECT_TRUE(IsHardwareEncoderCard(node));
    EXPECT_FALSE(IsHardwareEncoderCard(camera));
    EXPECT_FALSE(IsGrabsterAV400(node)) << "the known card's start correction is not this node's";
    camera->Release();
    node->Release();

    // Open is not used here because it would create the simulated card and choose that instead of
    // the node.
    m_controller = new CMPEG2HWEncoderController("encoder", nullptr, nullptr);
    m_controller->AddRef();
    int count = 0;
    m_controller->EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL);
    ZQVideoDevice record{};
    record.size = sizeof record;
    bool found = false;
    // The test of found stops the loop before another GetDeviceItem call can overwrite the
    // matching record.
    for (int i = 0; i < count && !found; ++i)
        found = SUCCEEDED(m_controller->GetDeviceItem(i, &record)) && std::string(record.name) == "Encoder USB";
    ASSERT_TRUE(found);
    ASSERT_EQ(m_controller->SetVideoDevice(&record), S_OK);
    CLSID clsid{};
    IBaseFilter* filter = m_controller->DeviceFilter();
    // The class is verified before the static_cast below, which would otherwise reinterpret a
    // filter of another type.
    ASSERT_TRUE(filter && SUCCEEDED(filter->GetClassID(&clsid)) && clsid == CLSID_V4l2MpegEncoder);
    auto* card = static_cast<CV4l2MpegEncoder*>(filter);
    ASSERT_EQ(m_controller->SelectPreset(PresetIndex(PRESET_MPEG_SVCD)), S_OK);
    // The empty format leaves the values to the preset selected just before, so SelectPreset has
    // to come first and the settings are read only after this call.
    ASSERT_EQ(m_controller->SetVideoFormat(GUID_NULL, 0, 0, {}), S_OK);
    // The setup is computed from the filter's settings, so no device node has to exist. The SVCD
    // preset's width of 352 together with PAL-B gives 288 lines.
    const V4l2EncoderSetup setup = V4l2EncoderSetupFor(card->Settings(), AnalogVideo_PAL_B);
    EXPECT_EQ(setup.width, 352u);
    EXPECT_EQ(setup.height, 288u);
    // An id missing from the list yields -1, which matches none of the values expected below, so a
    // control that was not set shows up as a failure.
    const auto control = [&setup](uint32_t id) {
        for (const V4l2EncoderControl& c : setup.controls)
            if (c.id == id)
                return c.value;
        return -1;
    };
    // The rate is kept in whole units of 2700 bit/s, so the integer division is intended:
    // 1,140,000 / 2700 gives 422, and 422 * 2700 is 1,139,400.
    EXPECT_EQ(control(V4L2_CID_MPEG_VIDEO_BITRATE), 1'140'000 / 2700 * 2700);
    EXPECT_EQ(control(V4L2_CID_MPEG_AUDIO_SAMPLING_FREQ), V4L2_MPEG_AUDIO_SAMPLING_FREQ_44100);
    EXPECT_EQ(control(V4L2_CID_MPEG_VIDEO_GOP_SIZE), 15);

    m_controller->Release();
    // Keeps TearDown from releasing the controller again.
    m_controller = nullptr;
    // No object in this test owns the two registrations, so they are removed by hand, once the
    // controller that used the node has been released. Otherwise later tests would find these
    // devices in their lists.
    for (const Video4LinuxEntry& entered : {encoder, plain}) {
        UnregisterCaptureDevice(entered.entry);
        RemoveDeviceClassKey(entered.interfaceKey);
    }
}

TEST_F(MPEG2HWEncoderControllerTest, PresetsProgramTheEncoderAndTheUserPresetTakesItsValuesBack)
{
    Open();
    // Fatal on purpose, since the pointer is dereferenced from here on.
    ASSERT_NE(Card(), nullptr);
    int32_t count = 0;
    m_controller->GetPresetCount(&count);
    ASSERT_EQ(count, 3) << "SVCD, DVD and the user's own";

    ASSERT_EQ(m_controller->SelectPreset(PresetIndex(PRESET_MPEG_SVCD)), S_OK);
    ASSERT_EQ(m_controller->SetVideoFormat(GUID_NULL, 0, 0, {}), S_OK);
    EncoderSettings set = Card()->Settings();
    EXPECT_EQ(set.resolutionCode, 2);
    EXPECT_EQ(set.bitRateCode, 11);
    // The card counts the rate in units of 2700 bit/s, so it holds 422 and the comparison is with
    // 1,139,400, not with the exact 1,140,000.
    EXPECT_EQ(int(set.bitRateUnits) * 2700, 1'140'000 / 2700 * 2700);
    EXPECT_EQ(set.sampleRateCode, 0) << "SVCD sound is 44,100 Hz";

    // The user preset leaves the encoder alone and reads its state.
    int32_t halfWidth = 1, sampleCode = 2;
    // Written to the card directly, past the controller, so that its state differs from what SVCD
    // programmed: resolution code 1 in place of 2 and sample rate code 2 in place of 0.
    Card()->Set(PROPSETID_MPEG2_HW_ENCODER, ENCODER_PROP_RESOLUTION, nullptr, 0, &halfWidth, 4);
    Card()->Set(PROPSETID_MPEG2_HW_ENCODER, ENCODER_PROP_SAMPLE_RATE, nullptr, 0, &sampleCode, 4);
    ASSERT_EQ(m_controller->SelectPreset(PresetIndex(PRESET_MPEG_USER)), S_OK);
    ASSERT_EQ(m_controller->SetVideoFormat(GUID_NULL, 0, 0, {}), S_OK);
    // SVCD had left 2 here, so a 1 after SetVideoFormat proves that the user preset did not write
    // to the encoder.
    EXPECT_EQ(Card()->Settings().resolutionCode, 1) << "untouched";
    CCapturePresetData preset;
    VideoFormatRecord format{};
    // The codes are translated back into values: resolution code 1 becomes 480 pixels with the
    // full 576 lines, sample rate code 2 becomes 32,000 Hz. The 25 frames a second are 10,000,000
    // / 400,000.
    ASSERT_EQ(m_controller->GetEncoderFormat(&format, ENCODER_FORMAT_SIZE | ENCODER_FORMAT_SAMPLE_RATE, &preset), S_OK);
    EXPECT_EQ(preset.width, 480);
    EXPECT_EQ(preset.height, 576);
    EXPECT_EQ(preset.sampleRate, 32000);
    EXPECT_DOUBLE_EQ(preset.frameRate, 25.0);
    // Success is 0 here; the controller without a device in a later test returns 1.
    EXPECT_EQ(m_controller->UpdateWriterBitrateInfo(), 0);
}

// The tab titles of a property frame, in order.
std::vector<std::string> FrameTabs(HWND frame)
{
    HWND tabs = GetDlgItem(frame, kFrameTabsId);
    std::vector<std::string> titles;
    for (int i = 0; i < int(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0)); ++i) {
        // A fresh zeroed buffer for each tab, so no title can show remains of a longer one before
        // it.
        char text[64] = {};
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessage(tabs, TCM_GETITEM, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        titles.push_back(text);
    }
    return titles;
}

// Shows the frame's tab as a click on it does.
void ShowFrameTab(HWND frame, int index)
{
    HWND tabs = GetDlgItem(frame, kFrameTabsId);
    SendMessage(tabs, TCM_SETCURSEL, WPARAM(index), 0);
    // TCM_SETCURSEL moves the selection without sending TCN_SELCHANGE, so the frame is notified by
    // hand. Without this message it would not learn that another page is wanted.
    NMHDR change{tabs, UINT_PTR(kFrameTabsId), TCN_SELCHANGE};
    SendMessage(frame, WM_NOTIFY, WPARAM(kFrameTabsId), reinterpret_cast<LPARAM>(&change));
}

// The device's pages are the format pages (set 0) in a frame over the
// parent, the encoder's settings the encoder pages (set 64, "Encoder" first);
// what is chosen on them reaches the card, and under the user preset the
// encoder's new size becomes the preset's.
TEST_F(MPEG2HWEncoderControllerTest, TheEncoderPagesOpenInAFrameAndSetTheCard)
{
    // The id of the control in a page's first row. It is looked up through the frame, so the tab
    // has to be changed before a control of another page is fetched.
    constexpr int kFirstRow = 60;
    Open();
    ASSERT_EQ(m_controller->SelectPreset(PresetIndex(PRESET_MPEG_USER)), S_OK);
    HWND parent = CreateWindowEx(0, "Static", "owner", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    // Tried before the dialog steps exist: a frame opening here would have no step to close it.
    EXPECT_EQ(m_controller->ShowEncoderPropertyPage(nullptr, ENCODER_PAGES_FORMAT), E_FAIL) << "no parent window";

    std::vector<std::string> formatTabs, encoderTabs, standards, sizes;
    std::string rate;
    // Runs while the frame is open and just collects what it sees; the comparisons follow after
    // the dialog has closed. The standards come from the first tab, the sizes from the second.
    const auto formatPages = [&](HWND frame) {
        formatTabs = FrameTabs(frame);
        standards = tev::test::ComboLines(tev::test::PageControl(frame, kFirstRow));
        ShowFrameTab(frame, 1);
        sizes = tev::test::ComboLines(tev::test::PageControl(frame, kFirstRow));
        tev::test::ChoosePageLine(frame, kFirstRow, "480 pixels wide");
        // OK is what ends the dialog and lets ShowPropertyPage return with the choice applied.
        SendMessage(frame, WM_COMMAND, IDOK, 0);
    };
    const auto encoderPages = [&](HWND frame) {
        encoderTabs = FrameTabs(frame);
        HWND edit = tev::test::PageControl(frame, kFirstRow);
        char text[16] = {};
        GetWindowText(edit, text, sizeof text);
        rate = text;
        SetWindowText(edit, "2500");
        // Tells the page that its edit field has changed, as typing would, with the control id in
        // the low word and the notification code in the high word. The message goes to the edit's
        // parent, the page, not to the frame.
        SendMessage(GetParent(edit), WM_COMMAND, MAKEWPARAM(kFirstRow, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
        // Index 2 is the "Audio" tab, because "Encoder" comes first in this set.
        ShowFrameTab(frame, 2);
        tev::test::ChoosePageLine(frame, kFirstRow, "32000 Hz");
        SendMessage(frame, WM_COMMAND, IDOK, 0);
    };
    const std::string caption = m_controller->GetDeviceName();
    // The steps must be in place before the first ShowPropertyPage, which returns only after its
    // dialog has been answered. They are used in order, one for each frame opened under the
    // device's name. The caption is a named variable so that its pointer stays valid for both
    // dialogs.
    tev::test::DialogSteps steps(caption.c_str(), {formatPages, encoderPages});
    EXPECT_EQ(m_controller->ShowPropertyPage(parent, 1), S_OK) << "the advanced settings' device pages";
    EXPECT_EQ(formatTabs, (std::vector<std::string>{"Video Decoder", "Video Format"}));
    EXPECT_EQ(standards, (std::vector<std::string>{"NTSC-M", "PAL-B"}));
    EXPECT_EQ(sizes, (std::vector<std::string>{"720 pixels wide", "480 pixels wide", "352 pixels wide"}));
    EXPECT_EQ(Card()->Settings().resolutionCode, 1);

    // Read before the second dialog, which changes the rate. Both divisions and the edit field
    // work in whole kbit/s: 422 units, for example, read as 1139.
    const int32_t rateBefore = int32_t(Card()->Settings().bitRateUnits) * 2700 / 1000;
    EXPECT_EQ(m_controller->ShowPropertyPage(parent, 64), 0) << "the capture dialog's Configurazione...";
    EXPECT_EQ(steps.opened, 2);
    EXPECT_EQ(encoderTabs, (std::vector<std::string>{"Encoder", "Video", "Audio", "GOP"}));
    EXPECT_EQ(rate, std::to_string(rateBefore)) << "the card's rate in kbit/s";
    const EncoderSettings set = Card()->Settings();
    // The 2500 kbit/s typed in end up as 925 units, the fraction of 925.9 being dropped.
    EXPECT_EQ(set.bitRateUnits, 2'500'000 / 2700);
    EXPECT_EQ(set.sampleRateCode, 2);
    const CCapturePresetData* preset = m_controller->CurrentPresetData();
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->width, 480) << "the user preset takes the encoder's size";
    EXPECT_EQ(preset->sampleRate, 32000);
    DestroyWindow(parent);
}

TEST_F(MPEG2HWEncoderControllerTest, AnotherStandardGivesNoSizeAndTheNtscFrameDuration)
{
    Open();
    ASSERT_EQ(m_controller->SetVideoStandard(0x20), S_OK); // AnalogVideo_PAL_D
    VideoFormatRecord format{};
    // No preset is passed, so the values come back in the format record alone.
    ASSERT_EQ(m_controller->GetEncoderFormat(&format, ENCODER_FORMAT_SIZE, nullptr), S_OK);
    EXPECT_EQ(format.info.bmiHeader.biWidth, 0);
    EXPECT_EQ(format.info.bmiHeader.biHeight, 0);
    // The duration is filled in although only the size was asked for, and it is the NTSC one
    // because PAL-D does not count as PAL-B.
    EXPECT_EQ(format.info.AvgTimePerFrame, 333'667);
}

TEST_F(MPEG2HWEncoderControllerTest, WithoutAWriterThereIsNoColourAndThePreviewFails)
{
    Open();
    m_controller->SelectPreset(0);
    // The selected preset has given the controller a writer, which the colour query below depends
    // on.
    ASSERT_NE(m_controller->Writer(), nullptr);
    std::vector<GUID> colours;
    EXPECT_EQ(m_controller->GetWriterColorFormats(&colours, 0), 1);
    // Forget the writer: nothing to connect with.
    CMPEG2HWEncoderController bare("bare", nullptr, nullptr);
    // The vector still holds what the first query put there, so the return value is what tells the
    // two cases apart.
    EXPECT_EQ(bare.GetWriterColorFormats(&colours, 0), 0);
    EXPECT_EQ(bare.SetupPreview(0, 0), E_FAIL);
    EXPECT_EQ(bare.SetVideoFormat(GUID_NULL, 0, 0, {}), E_FAIL) << "no capture filter";
    EXPECT_EQ(bare.SetAudioDevice(nullptr), E_FAIL);
    EXPECT_EQ(bare.UpdateWriterBitrateInfo(), 1);
    IUnknown* mode = nullptr;
    const RECT frame{0, 0, 352, 288};
    // Graph and pin are both null, and that is reported as a pointer error instead of being used.
    EXPECT_EQ(bare.ConnectVideoRenderer(&mode, 3, nullptr, nullptr, &MEDIASUBTYPE_YUY2, &frame, 4.0 / 3.0, 1),
              E_POINTER);
}

TEST_F(MPEG2HWEncoderControllerTest, ThePreviewDecodesTheCardsStreamForTheRenderer)
{
    Open();
    ASSERT_EQ(m_controller->SelectPreset(PresetIndex(PRESET_MPEG_DVD)), S_OK);
    ASSERT_EQ(m_controller->SetVideoFormat(GUID_NULL, 0, 0, {}), S_OK);
    // Another sound device chosen: the sound stays the card's own stream.
    m_controller->CDirectShowController::SetAudioDevice(nullptr); // the sound let go
    // The sound is dropped first, so that the code found after the next SetAudioDevice must come
    // from that call and not from opening the card.
    ASSERT_EQ(m_controller->AudioDeviceCode(), 0u);
    // Nothing but the size is filled in: the record names no device, yet the call succeeds and the
    // sound is attributed to the video device.
    ZQVideoDevice soundCard{};
    soundCard.size = sizeof soundCard;
    EXPECT_EQ(m_controller->SetAudioDevice(&soundCard), S_OK);
    EXPECT_EQ(m_controller->AudioDeviceCode(), AUDIO_OF_VIDEO_DEVICE);
    EXPECT_EQ(m_controller->AudioDeviceName(), m_controller->GetDeviceName());
    EXPECT_NE(m_controller->AudioRenderer(), nullptr);
    ASSERT_EQ(m_controller->SetupPreview(kPreviewWithAudio, 0), S_OK);
    EXPECT_NE(m_controller->PreviewRenderer(), nullptr);
    ASSERT_EQ(m_controller->RunGraph(), S_OK);
    // 50 steps of 40 ms are two seconds, or 50 PAL frames. The bound of 30 used below leaves 20
    // frames for the delay at the start.
    for (int step = 0; step < 50; ++step)
        devices.AdvanceMs(40);
    // The controller hands out the decoders through a more general type; the dynamic_cast gives
    // null if one is not a transform filter, and the ASSERTs stop the test there.
    auto* video = dynamic_cast<CTransformFilter*>(m_controller->VideoDecoder());
    auto* audio = dynamic_cast<CTransformFilter*>(m_controller->AudioDecoder());
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_GT(video->SamplesPassed(), 30) << "two seconds of pictures, less the encoder's delay";
    EXPECT_TRUE(audio->InputPin().IsConnected());
    EXPECT_TRUE(audio->OutputPin().IsConnected());
    EXPECT_GT(audio->SamplesPassed(), 30);
    // ConnectionMediaType fills in a copy with its own format block, which FreeMediaType has to
    // give back.
    AM_MEDIA_TYPE decoded{};
    ASSERT_EQ(video->OutputPin().ConnectionMediaType(&decoded), S_OK);
    EXPECT_EQ(decoded.subtype, MEDIASUBTYPE_YUY2);
    EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER2*>(decoded.pbFormat)->bmiHeader.biWidth, 720);
    FreeMediaType(decoded);
    // The graph is stopped before the preview is taken apart; after StopPreview the decoder must
    // be gone from the controller.
    m_controller->StopGraph();
    m_controller->StopPreview();
    EXPECT_EQ(m_controller->VideoDecoder(), nullptr);
    EXPECT_FALSE(m_controller->RendererStatusSet());
}

TEST_F(MPEG2HWEncoderControllerTest, TwentySecondsOfSvcdAreAnMpeg2ProgramStreamAtThePresetRate)
{
    Open();
    ASSERT_EQ(m_controller->SelectPreset(PresetIndex(PRESET_MPEG_SVCD)), S_OK);
    const std::string path = (m_dir.Path() / "svcd.mpg").string();
    auto* item = new TestRecordItem(path, TestRecordItem::kAudio);
    ASSERT_EQ(m_controller->SetupRecord(item, 0, 0), S_OK);
    // The test gives up its reference straight after the setup; the recording goes on without it.
    item->Release();
    EXPECT_NE(m_controller->VideoDecoder(), nullptr);
    // The demultiplexer's video pin keeps its own copy of the type it was made with.
    AM_MEDIA_TYPE video{};
    ASSERT_EQ(m_controller->CapturePin()->ConnectionMediaType(&video), S_OK);
    // Format type and block length are both checked before the block is read as an MPEG2VIDEOINFO.
    ASSERT_EQ(video.formattype, FORMAT_MPEG2Video);
    ASSERT_GE(video.cbFormat, sizeof(MPEG2VIDEOINFO));
    const auto* info = reinterpret_cast<const MPEG2VIDEOINFO*>(video.pbFormat);
    EXPECT_EQ(info->hdr.bmiHeader.biWidth, 352);
    EXPECT_EQ(info->hdr.bmiHeader.biHeight, 288);
    // The media type states the preset's exact rate, not the 1,139,400 that the card's units of
    // 2700 allow.
    EXPECT_EQ(info->hdr.dwBitRate, 1'140'000u);
    EXPECT_EQ(info->hdr.AvgTimePerFrame, 400'000);
    FreeMediaType(video);
    // A pin without pictures of the colour connects no renderer: a failure, not a success.
    std::vector<int32_t> modes;
    m_controller->GetPreviewVideoModes(&modes);
    ASSERT_FALSE(modes.empty());
    IUnknown* mode = nullptr;
    const RECT frame{0, 0, 352, 288};
    // The sound's preview pin is passed where a video pin belongs, so a YUY2 connection has to
    // fail whatever the mode. The mode is taken from the controller's own list so that it is not
    // the reason for the failure.
    EXPECT_TRUE(FAILED(m_controller->ConnectVideoRenderer(&mode, modes[0], m_controller->Graph(),
                                                          m_controller->AudioPreviewPin(), &MEDIASUBTYPE_YUY2, &frame,
                                                          4.0 / 3.0, 1)));
    EXPECT_EQ(mode, nullptr);
    ASSERT_EQ(m_controller->RunGraph(), S_OK);
    // 500 steps of 40 ms are the twenty seconds that the probed duration is compared with.
    for (int step = 0; step < 20 * 25; ++step)
        devices.AdvanceMs(40);
    // The record position is the bytes of the stream written: all the file holds.
    int64_t position = 0, lost = 0;
    ASSERT_EQ(m_controller->GetRecordPosition(&position, &lost), S_OK);
    // The order matters: the graph stops delivering, the recording ends, and the writer closes the
    // file. Only then can its size be compared with the position read while the graph was still
    // running.
    m_controller->StopGraph();
    m_controller->StopRecord();
    if (auto* writer = m_controller->Writer())
        writer->CloseWriter();
    EXPECT_EQ(position, int64_t(std::filesystem::file_size(path)));

    // The nw=1 option leaves out the section wrappers, so the output is plain key=value lines that
    // the searches below can find.
    const auto probe = tev::test::RunCommand({"ffprobe", "-v", "error", "-show_entries",
                                              "stream=codec_name,width,height,sample_rate:format=duration,bit_rate",
                                              "-of", "default=nw=1", path});
    ASSERT_EQ(probe.exitCode, 0) << probe.output;
    EXPECT_NE(probe.output.find("codec_name=mpeg2video"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("width=352"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("height=288"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("codec_name=mp2"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("sample_rate=44100"), std::string::npos) << probe.output;
    // Both keys searched for from here on, "duration=" and "bit_rate=", are 9 characters long,
    // hence the offset of 9. std::stod stops at the end of the line.
    const auto at = probe.output.find("duration=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(probe.output.substr(at + 9)), 20.0, 1.0);
    // The expected sum is 1,364,000 bit/s, so the tolerance accepts roughly 1,014,000 to
    // 1,714,000.
    const auto rate = probe.output.find("bit_rate=");
    ASSERT_NE(rate, std::string::npos);
    // The stream is the video's 1,140,000 bit/s and the sound's 224,000 with the multiplex around them.
    EXPECT_NEAR(std::stod(probe.output.substr(rate + 9)), 1'140'000 + 224'000, 350'000) << probe.output;
}

// Sound at 1000 ms with 100 ms of samples before it, video frames of 40 ms:
// the difference of the corrected starts in whole frames, toward zero.
TEST(MPEG2HWEncoderStart, TheFramesBetweenTheCorrectedStarts)
{
    // The starts are unsigned but the result is not: a video start of 800 gives 760 - 900 = -140
    // ms and -3 frames, so the subtraction has to be done in signed arithmetic.
    struct Row {
        uint32_t videoStart, frequency;
        int64_t frameTime, inserted;
    } rows[] = {
        {1100, 44100, 400'000, 4}, // 1060 against 900: 160 ms
        {1080, 44100, 400'000, 3}, // 140 ms, not rounded up
        {800, 44100, 400'000, -3}, // the video began first: -140 ms
        {940, 44100, 400'000, 0},  // one frame after the sound's start is no gap
        {1100, 44100, 333'667, 5}, // 1067 against 900: 167 ms at NTSC frames
        {1100, 0, 400'000, 0},     // no sample rate
        {1100, 44100, 0, 0},       // no frame time
    };
    // In the NTSC row the frame counts as 33 whole milliseconds when the start is corrected: 1067
    // - 900 = 167 ms, just over five frames of 33.3667 ms. With the unrounded frame time it would
    // be 166.6 ms, just under five, and the result would fall to 4.
    for (const Row& row : rows) {
        // Index 2 is the number of samples already received and index 5 the start in milliseconds:
        // 4410 samples at 44,100 Hz are 100 ms, which puts the corrected start at 900.
        const uint32_t audio[6] = {0, 0, 4410, 0, 0, 1000};
        const uint32_t video[6] = {0, 0, 0, 0, 0, row.videoStart};
        EXPECT_EQ(StartFramesToInsert(audio, video, row.frequency, row.frameTime), row.inserted)
            << row.videoStart << " " << row.frequency << " " << row.frameTime;
    }
}

// On the encoder card the start is adjusted once both statistics tell
// their starts: the count of frames as a number of frames to insert, the
// PAL frame time when the format has none; a missing filter or an unknown
// sample rate adjusts nothing. Without a preview renderer nothing is sent.
TEST_F(MPEG2HWEncoderControllerTest, TheStartIsAdjustedFromBothStatistics)
{
    // The typed pointer is kept for UseStatistics and StartAdjusted. It is the same object as
    // m_controller, whose reference Open takes and TearDown releases.
    auto* controller = new StatisticsEncoderController;
    Open({}, controller);
    EXPECT_EQ(m_controller->ApplyRendererFrameOffset(), E_POINTER) << "no preview renderer";

    // A new filter is made for each use, because UseStatistics releases the previous ones when it
    // replaces them.
    const auto audio = [] { return new FixedStatistics({0, 0, 4410, 0, 0, 1000}); };
    const auto video = [](uint32_t start) { return new FixedStatistics({0, 0, 0, 0, 0, start}); };
    // These are the numbers of the -3 row above, but InsertedStartFrames reports the count without
    // its sign.
    controller->UseStatistics(audio(), video(800), 44100);
    EXPECT_EQ(m_controller->AdjustVideoStart(), S_OK);
    EXPECT_TRUE(controller->StartAdjusted());
    EXPECT_EQ(m_controller->InsertedStartFrames(), 3) << "-140 ms at 40 ms a frame, as a count";

    // The frames would differ by four, but without a sample rate the sound's start cannot be
    // corrected. The count must return to 0 and not keep the 3 of the previous call.
    controller->UseStatistics(audio(), video(1100), 0);
    EXPECT_EQ(m_controller->AdjustVideoStart(), S_FALSE) << "the pins tell no sample rate";
    EXPECT_EQ(m_controller->InsertedStartFrames(), 0);
    EXPECT_FALSE(controller->StartAdjusted());

    // The sound's statistics and rate are valid here, so the missing video filter alone is the
    // reason for S_FALSE.
    controller->UseStatistics(audio(), nullptr, 44100);
    EXPECT_EQ(m_controller->AdjustVideoStart(), S_FALSE);
    EXPECT_FALSE(controller->StartAdjusted());
}

} // namespace
