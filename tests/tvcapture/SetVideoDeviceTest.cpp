// Opening a video device through the controller: the device's name and
// known kind, the graph without a sync source, the Conexant card whose
// capture pin names no usable format and records from its preview pin,
// and a second opening that replaces the first device.
#include "export/ModuleHost.h"
#include "platform/dshow/SimulatedCaptureSource.h"
#include "listeners/TvRecorderServices.h"
#include "tests/support/CaptureDevices.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/TestSupport.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/HauppaugeWinPVR.h"
#include "tvcapture/DShowHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

class SetVideoDeviceTest : public ::testing::Test {
protected:
    // The flags' bit 4 asks for the MPEG presets; `on` another controller than the fixture's.
    HRESULT OpenListed(int index, uint32_t flags = 0, CDirectShowController* on = nullptr)
    {
        CDirectShowController& opener = on ? *on : controller;
        int count = 0;
        opener.EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL);
        ZQVideoDevice record{};
        record.size = sizeof record;
        if (FAILED(opener.GetDeviceItem(index, &record)))
            return E_UNEXPECTED;
        record.kind = (record.kind & ~OPEN_PREVIEW_FLAG) | flags;
        return opener.SetVideoDevice(&record);
    }
    bool HasMpegPresets(const CDirectShowController* on = nullptr) const
    {
        const auto& presets = (on ? *on : controller).Presets();
        return std::any_of(presets.begin(), presets.end(),
                           [](const CCapturePresetData& preset) { return preset.type != PRESET_TYPE_ZQV; });
    }

    CaptureDevices devices;
    CDirectShowController controller{"open", nullptr, nullptr};
};

TEST_F(SetVideoDeviceTest, TheOpenedDeviceIsKnownByItsIds)
{
    CSimulatedAnalogDevice& first = devices.AddConverter();
    CSimulatedAnalogDevice& second = devices.AddConverter({}, {}, "Converter 3", "VID_1B80&PID_E34B");
    EXPECT_EQ(controller.SetVideoDevice(nullptr), E_FAIL);
    ASSERT_EQ(OpenListed(0), S_OK);
    EXPECT_EQ(controller.GetDeviceName(), CaptureDevices::kConverterName);
    EXPECT_EQ(controller.KnownKind(), KNOWN_DEVICE_ORVEX_CONVERTER2);
    EXPECT_EQ(controller.GetDeviceDisplayName(), first.VideoDisplayName());
    EXPECT_EQ(CaptureDevices::PinName(controller.CapturePin()), "Capture");
    IMediaFilter* filter = nullptr;
    ASSERT_EQ(controller.Graph()->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter)), S_OK);
    IReferenceClock* clock = reinterpret_cast<IReferenceClock*>(1);
    filter->GetSyncSource(&clock);
    EXPECT_EQ(clock, nullptr) << "the streams run without a clock";
    filter->Release();
    IMoniker* other = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, second.VideoDisplayName());
    EXPECT_FALSE(controller.IsSameKnownDevice(other));

    // The second device takes the place of the first.
    ASSERT_EQ(OpenListed(1), S_OK);
    EXPECT_EQ(controller.KnownKind(), KNOWN_DEVICE_ORVEX_CONVERTER3);
    EXPECT_TRUE(controller.IsSameKnownDevice(other));
    EXPECT_EQ(controller.UpdateDeviceName(), S_OK);
    EXPECT_EQ(controller.GetDeviceName(), "Converter 3");
    other->Release();
}

TEST_F(SetVideoDeviceTest, TheOrvexConvertersRecordButtonIsPolledWhileTheirPreviewRuns)
{
    const std::pair<const char*, bool> cases[] = {
        {CaptureDevices::kConverterIds, true}, {"VID_1B80&PID_E34B", true}, {"VID_0CCD&PID_0096", false}};
    for (const auto& [ids, served] : cases) {
        SCOPED_TRACE(ids);
        CSimulatedAnalogDevice& device = devices.AddConverter({}, {}, "Converter", ids);
        ASSERT_EQ(OpenListed(0), S_OK);
        device.PressRecordButton();
        EXPECT_FALSE(controller.PollRemoteRecordButton()) << "no module before the preview";
        ASSERT_EQ(controller.SetupPreview(PREVIEW_NO_STILL_GRAB, 0), S_OK);
        EXPECT_FALSE(controller.PollRemoteRecordButton()) << "a press from before the preview";
        device.PressRecordButton();
        EXPECT_EQ(controller.PollRemoteRecordButton(), served);
        EXPECT_FALSE(controller.PollRemoteRecordButton()) << "once per press";
        device.PressRecordButton();
        EXPECT_EQ(controller.PollRemoteRecordButton(), served);
        controller.StopPreview();
        device.PressRecordButton();
        EXPECT_FALSE(controller.PollRemoteRecordButton()) << "the module leaves with the preview";
        controller.CloseVideoDevice();
        device.Unplug();
    }
}

// The Grabby's record button, served by the simulated device once the
// preview has started: a press goes to the capture dialog's handler and, as
// command 4185, to the TV recorder's window, until the device is closed.
TEST_F(SetVideoDeviceTest, TheGrabbysButtonReachesTheDialogAndTheRecorderWhileTheDeviceIsOpen)
{
    CSimulatedAnalogDevice& grabby = devices.AddConverter({}, {}, "Grabby", "VID_0CCD&PID_0096");
    ASSERT_EQ(OpenListed(0), S_OK);
    static HWND recorder = nullptr;
    recorder = CreateWindowEx(0, tev::test::PlainWindowClass(), "recorder", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
    GetTvRecorderServices().GetRecorderWindow = [] { return recorder; };
    int presses = 0;
    SetRecordButtonHandler([&presses] { ++presses; });
    const auto recorderCommands = [] {
        int commands = 0;
        MSG message{};
        while (PeekMessage(&message, recorder, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            commands += message.wParam == 4185;
        return commands;
    };

    grabby.PressRecordButton();
    EXPECT_EQ(presses, 0) << "no button before the preview";
    ASSERT_EQ(controller.SetupPreview(PREVIEW_NO_STILL_GRAB, 0), S_OK);
    controller.StopPreview();
    grabby.PressRecordButton();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(recorderCommands(), 1);
    EXPECT_FALSE(grabby.RecordLightOn());
    controller.CloseVideoDevice();
    grabby.PressRecordButton();
    EXPECT_EQ(presses, 1) << "the button leaves with the device";
    EXPECT_EQ(recorderCommands(), 0);
    SetRecordButtonHandler(nullptr);
    GetTvRecorderServices().GetRecorderWindow = nullptr;
    DestroyWindow(recorder);
}

TEST_F(SetVideoDeviceTest, AConexantCardWithoutFormatsCapturesFromItsPreviewPin)
{
    SimulatedAnalogSetup noFormats;
    noFormats.capabilities.clear();
    devices.AddConverter(noFormats, {}, "Blackbird", "VEN_14F1&DEV_8800&SUBSYS_663C107D");
    devices.AddConverter(noFormats, {}, "Other card", "VEN_14F1&DEV_8800&SUBSYS_00000000");
    ASSERT_EQ(OpenListed(0), S_OK);
    EXPECT_EQ(CaptureDevices::PinName(controller.CapturePin()), "Preview");
    EXPECT_EQ(CaptureDevices::PinName(controller.PreviewPin()), "Preview");
    ASSERT_EQ(OpenListed(1), S_OK);
    EXPECT_EQ(CaptureDevices::PinName(controller.CapturePin()), "Capture");
}

int CountFilters(IGraphBuilder* graph)
{
    int count = 0;
    for (IBaseFilter* filter = nullptr; graph->GetFilter(count, &filter) == S_OK; ++count)
        filter->Release();
    return count;
}

// A Grabster's crossbar is a device of its own, found by its name and added to the graph.
TEST_F(SetVideoDeviceTest, AGrabsterFindsItsCrossbarAmongTheCrossbarDevices)
{
    SimulatedAnalogSetup bare;
    bare.crossbar = false;
    devices.AddConverter(bare, {}, "Terratec Grabster AV 350", "VID_0CCD&PID_0084");
    ASSERT_EQ(OpenListed(0), S_OK);
    EXPECT_EQ(controller.FindCrossbar(), nullptr) << "its own entry is not named as a Grabster crossbar";
    EXPECT_EQ(CountFilters(controller.Graph()), 1);
    EXPECT_EQ(controller.GetVideoSourceCount(PhysConn_Video_Composite), 0);

    const DeviceFilterMaker maker = [](REFIID iid, void** object) {
        auto* filter = new CSimulatedCaptureSource();
        const HRESULT hr = filter->QueryInterface(iid, object);
        filter->Release();
        return hr;
    };
    const std::string path =
        "@device:pnp:\\\\?\\usb#vid_0ccd&pid_0084&mi_00#1#"
        "{a799a801-a46d-11d0-a18c-00a02401dcd4}\\crossbar";
    const int entry = RegisterCaptureDevice(
        {AM_KSCATEGORY_CROSSBAR, path, "Terratec Grabster AV 350, Crossbar", CLSID_SimulatedCaptureSource, maker, {}});
    IAMCrossbar* crossbar = controller.FindCrossbar();
    ASSERT_TRUE(crossbar);
    crossbar->Release();
    EXPECT_EQ(CountFilters(controller.Graph()), 2);
    EXPECT_EQ(controller.GetVideoSourceCount(PhysConn_Video_Composite), 1);
    EXPECT_EQ(CountFilters(controller.Graph()), 2) << "added once";
    UnregisterCaptureDevice(entry);
}

// Sound brings the MPEG presets back when the device's first list had them:
// a device opened with them after one opened without them has them back,
// on the plain controller as on the PVR card's.
TEST_F(SetVideoDeviceTest, EachOpenedDeviceDecidesAfreshWhetherSoundBringsTheMpegPresetsBack)
{
    SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
    devices.AddConverter();
    devices.AddConverter({}, {}, "WinTV PVR", "VEN_4444&DEV_0016&SUBSYS_88010070");
    CHauppaugeWinPVR card("card", nullptr, nullptr);
    const struct {
        CDirectShowController* opener;
        int device;
    } cases[] = {{&controller, 0}, {&card, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        ASSERT_EQ(OpenListed(c.device, 0, c.opener), S_OK);
        EXPECT_FALSE(HasMpegPresets(c.opener));
        ASSERT_EQ(OpenListed(c.device, OPEN_PREVIEW_FLAG, c.opener), S_OK);
        EXPECT_TRUE(HasMpegPresets(c.opener));
        c.opener->SetAudioDevice(nullptr);
        EXPECT_FALSE(HasMpegPresets(c.opener)) << "MPEG presets record sound";
        int count = 0;
        ASSERT_TRUE(SUCCEEDED(c.opener->EnumerateDevices(&count, ENUM_AUDIO)));
        ZQVideoDevice sound{};
        sound.size = kVideoDeviceRecordSize;
        ASSERT_EQ(c.opener->GetDeviceEntry(0, &sound), S_OK);
        EXPECT_EQ(c.opener->SetAudioDevice(&sound), S_OK);
        EXPECT_TRUE(HasMpegPresets(c.opener));
    }
    SetModuleLibraryFolder(nullptr); // the controllers' writers keep their module loaded
}

// The maker's button module of a Grabby is looked for in the module folder
// when the preview starts: a library there without its entries is not kept,
// and the simulated device's own button serves in its place.
TEST_F(SetVideoDeviceTest, LibrariesWithoutTheMakersEntriesAreNotKept)
{
    tev::test::TempDir folder;
    std::filesystem::create_symlink(tev::test::BinaryDir() + "/RegModule/zqexp.so", folder.Path() / "ButtonGrab.so");
    SetModuleLibraryFolder(folder.Path().c_str());
    CSimulatedAnalogDevice& grabby = devices.AddConverter({}, {}, "Grabby", "VID_0CCD&PID_0096");
    ASSERT_EQ(OpenListed(0), S_OK);
    ASSERT_EQ(controller.KnownKind(), KNOWN_DEVICE_GRABBY);
    ASSERT_EQ(controller.SetupPreview(PREVIEW_NO_STILL_GRAB, 0), S_OK);
    EXPECT_TRUE(controller.HasButtonModule()) << "the device's own button";
    int presses = 0;
    SetRecordButtonHandler([&presses] { ++presses; });
    grabby.PressRecordButton();
    EXPECT_EQ(presses, 1) << "the program's own library, refused, leaves the button to the device";
    SetRecordButtonHandler(nullptr);
    controller.StopPreview();
    SetModuleLibraryFolder(nullptr);
}

} // namespace
