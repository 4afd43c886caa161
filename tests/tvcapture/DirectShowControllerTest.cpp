// The DirectShow controller on the simulated converter: its identity and
// reference counting, the pins and status it hands out, and the capability
// tables it reads from the device (or probes) and matches requests against.
#include "tvcapture/DirectShowController.h"

#include "platform/com/RefCounted.h"
#include "platform/dshow/DeviceEnum.h"
#include "tests/support/CaptureDevices.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
constexpr IID kOuterOnlyIid = {0x0D1A5E21, 0x77C3, 0x4B0A, {0x9E, 0x11, 0x42, 0x5A, 0x6C, 0x01, 0x33, 0x90}};
// clang-format on

// An outer object that answers one interface of its own.
class OuterObject final : public RefCounted<IUnknown> {
public:
    // A refusal leaves *object as it was, so when the controller passes on a request this object
    // does not know, the null pointer the test expects has to be written by the controller itself.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid != kOuterOnlyIid)
            return E_NOINTERFACE;
        // COM hands out a pointer together with a reference; whoever receives it must release it
        // on this object, whichever object was asked first.
        AddRef();
        *object = static_cast<IUnknown*>(this);
        return S_OK;
    }
};

class DirectShowControllerTest : public ::testing::Test {
protected:
    // Returns the controller with one reference, which the test gives back with Release. A new
    // controller counts 0, so without the AddRef here the first Release would take the count below
    // zero. The result is checked with EXPECT because ASSERT works only in functions that return
    // void.
    CDirectShowController* MakeController(IUnknown* outer = nullptr)
    {
        HRESULT made = E_FAIL;
        auto* controller = new CDirectShowController("test", outer, &made);
        EXPECT_EQ(made, S_OK);
        controller->AddRef();
        return controller;
    }
    // The first listed device opened into the controller's graph.
    void Open(CDirectShowController* controller)
    {
        int count = 0;
        CCaptureControllerBase& base = *controller;
        // The list has to be filled before a device can be opened by its index. A failed ASSERT
        // leaves just this helper, not the test that called it.
        ASSERT_TRUE(SUCCEEDED(base.EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL)));
        ASSERT_GE(count, 1);
        CaptureDeviceOpenInfo info;
        // The defaults go in first; the flags and the index are set over them afterwards, and the
        // flags tell BuildDeviceGraph which field names the device.
        CCaptureControllerBase::InitDeviceOpenInfo(&info);
        info.flags = OPEN_BY_INDEX;
        info.index = 0;
        ASSERT_EQ(controller->BuildDeviceGraph(&info), S_OK);
    }
    // The rate is a fraction, so that 30000/1001 can be stated exactly; its frame interval is
    // 10,000,000 * 1001 / 30000 = 333667 units of 100 ns. Leaving the subtype at GUID_NULL names
    // no particular format, and out may be null when just the answer matters.
    static FormatRequest Request(uint32_t numerator, uint32_t denominator, int32_t width, int32_t height,
                                 VideoFormatRecord* out, GUID subtype = GUID_NULL)
    {
        FormatRequest request;
        request.rateNumerator = numerator;
        request.rateDenominator = denominator;
        request.width = width;
        request.height = height;
        request.subtype = subtype;
        request.out = out;
        return request;
    }

    // Google Test builds a new fixture for each test, so devices added in one test are added
    // through an object that the next test does not share.
    CaptureDevices devices;
};

// The test follows the count through each call: 1 from MakeController, 2 and 3 from the two
// interfaces, 4 from the tuner's AddRef, 5 from the outer object's interface and 6 from the last
// AddRef. A query that forgot its reference, or took two, would shift each later number.
TEST_F(DirectShowControllerTest, InterfacesShareOneCountAndUnknownOnesGoToTheOuterObject)
{
    auto* outer = new OuterObject;
    CDirectShowController* controller = MakeController(outer);
    // A null target is refused without touching the count; otherwise the 4 expected below would be
    // 5.
    EXPECT_EQ(controller->QueryInterface(IID_IZQStatus, nullptr), E_POINTER);

    void* status = nullptr;
    ASSERT_EQ(controller->QueryInterface(IID_IZQStatus, &status), S_OK);
    // The pointer is compared with the cast because each interface is a base class of its own and
    // may sit at another address inside the controller.
    EXPECT_EQ(status, static_cast<IZQStatus*>(controller));
    void* tuner = nullptr;
    ASSERT_EQ(controller->QueryInterface(IID_IZQTuner, &tuner), S_OK);
    EXPECT_EQ(tuner, static_cast<IZQTuner*>(controller));
    // Both added to the one count: 1 + 2, and the tuner's AddRef is the controller's.
    EXPECT_EQ(static_cast<IZQTuner*>(tuner)->AddRef(), 4u);

    // The outer object answers its own interface; the controller counts it too.
    void* foreign = nullptr;
    ASSERT_EQ(controller->QueryInterface(kOuterOnlyIid, &foreign), S_OK);
    EXPECT_EQ(foreign, static_cast<IUnknown*>(outer));
    EXPECT_EQ(controller->AddRef(), 6u);
    // This gives back the reference that the outer object added to itself. The one the controller
    // counted for the same query is separate and goes with the releases at the end.
    static_cast<IUnknown*>(foreign)->Release();

    // The variable starts with its own address, so a null afterwards proves that the failing query
    // wrote to it.
    void* none = &none;
    EXPECT_EQ(controller->QueryInterface(IID_IBaseFilter, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // Five releases take the count from 6 to 1; the sixth, below, must answer 0. The outer object
    // is released last, as the controller was built with a pointer to it.
    for (int i = 0; i < 5; ++i)
        controller->Release();
    EXPECT_EQ(controller->Release(), 0u);
    outer->Release();
}

TEST_F(DirectShowControllerTest, AReleaseBelowZeroWarnsAndDeletesNothing)
{
    // No AddRef follows the constructor here, so the count is still 0 when Release is called, and
    // the call answers -1 as an unsigned number.
    HRESULT made = E_FAIL;
    auto* controller = new CDirectShowController("fresh", nullptr, &made);
    EXPECT_EQ(controller->Release(), ULONG(-1));
    // Still alive: the count comes back to 0 only through a warning too.
    EXPECT_EQ(controller->AddRef(), ULONG(-1));
    // The step from -1 to 0 still answered -1; this one goes from 0 to 1 and is ordinary again.
    // The Release after it then gives up a real last reference.
    EXPECT_EQ(controller->AddRef(), 1u);
    controller->Release();
}

TEST_F(DirectShowControllerTest, PinsStatusAndTheDefaultAnswers)
{
    devices.AddConverter();
    CDirectShowController* controller = MakeController();
    // The pointer holds its own address as a mark: a call that wrote anything, even null, would
    // change it.
    IPin* pin = reinterpret_cast<IPin*>(&pin);
    EXPECT_EQ(controller->GetCapturePin(&pin), E_POINTER);
    EXPECT_EQ(pin, reinterpret_cast<IPin*>(&pin)) << "untouched before a device is open";

    Open(controller);
    // GetCapturePin and GetPreviewPin add a reference, so each pin is released after use.
    // CapturePin and PreviewPin are used here for comparing, and what they return is not released.
    ASSERT_EQ(controller->GetCapturePin(&pin), S_OK);
    EXPECT_EQ(pin, controller->CapturePin());
    pin->Release();
    ASSERT_EQ(controller->GetPreviewPin(&pin), S_OK);
    EXPECT_EQ(pin, controller->PreviewPin());
    pin->Release();
    EXPECT_EQ(controller->GetCapturePin(nullptr), E_POINTER);
    EXPECT_EQ(controller->IsPreviewPinConnected(), 0);
    EXPECT_EQ(controller->HasOwnAudioPin(), 0) << "the converter's sound is a device of its own";

    EXPECT_EQ(controller->SetStatusContext(nullptr), E_POINTER);
    StatusContext context{};
    // The field sc_Size also selects what the call does. With 28 the flag stays clear; with
    // STATUS_ID_NO_CAPTURE_PROXY in the same field the call sets CONTROLLER_NO_CAPTURE_PROXY. The
    // flag is checked after both, so the second check shows a change.
    context.sc_Size = 28;
    EXPECT_EQ(controller->SetStatusContext(&context), S_OK);
    EXPECT_EQ(controller->ControllerFlags() & CDirectShowController::CONTROLLER_NO_CAPTURE_PROXY, 0u);
    context.sc_Size = STATUS_ID_NO_CAPTURE_PROXY;
    EXPECT_EQ(controller->SetStatusContext(&context), S_OK);
    EXPECT_NE(controller->ControllerFlags() & CDirectShowController::CONTROLLER_NO_CAPTURE_PROXY, 0u);

    // Starting at 7 shows that the failing call still clears its output, unlike GetCapturePin
    // above, which leaves its target alone.
    int32_t network = 7;
    EXPECT_EQ(controller->GetNetworkType(&network), E_FAIL);
    EXPECT_EQ(network, 0);
    EXPECT_EQ(controller->IsAnalogDevice(), 1);
    EXPECT_EQ(controller->IsHardwareEncoder(), 0);
    EXPECT_EQ(controller->IsChannelUpdateFile("ChannelUpdate.dat"), 0);
    EXPECT_EQ(controller->IsRecordingActive(), 0);
    EXPECT_EQ(controller->GetWrittenFrameTableSize(), 0u);
    EXPECT_EQ(controller->SetupRecord(nullptr, 0, 0), E_POINTER);

    // Running needs the event interface as well as a running graph.
    EXPECT_EQ(controller->RunGraph(), S_OK);
    EXPECT_FALSE(controller->IsGraphRunning());
    // RunGraph has already answered S_OK, yet the controller says it is not running. Once the
    // event interface is there the answer changes without a second RunGraph.
    ASSERT_EQ(controller->SetupMediaEvents(), S_OK);
    EXPECT_TRUE(controller->IsGraphRunning());
    controller->StopGraph();
    EXPECT_FALSE(controller->IsGraphRunning());
    controller->Release();
}

TEST_F(DirectShowControllerTest, RequestsMatchTheCapabilitiesTheDeviceNames)
{
    devices.AddConverter();
    CDirectShowController* controller = MakeController();
    Open(controller);
    VideoFormatRecord out{};
    // The tables are read on the first request.
    EXPECT_EQ(controller->FindMatchingFormat(Request(25, 1, 720, 576, &out, MEDIASUBTYPE_YUY2)), 1);
    EXPECT_EQ(controller->FormatTables().capture.size(), StandardAnalogCapabilities().size());
    EXPECT_EQ(out.mediaType.subtype, MEDIASUBTYPE_YUY2);
    // 10,000,000 / 25 = 400000, the frame interval in units of 100 ns.
    EXPECT_EQ(out.info.AvgTimePerFrame, 400000);
    EXPECT_EQ(out.info.bmiHeader.biWidth, 720);

    // The columns exact and nearest hold the answers of FindMatchingFormat and FindNearestFormat.
    // The nearest match allows a rate that is a little off, but 30 fps is too far from 25: 333333
    // against 400000 differs by 66667, about 17 %, where the limit is 15 %. The size is not
    // relaxed, so 800 x 600 fails in both.
    struct Case {
        const char* what;
        uint32_t numerator, denominator;
        int32_t width, height;
        int exact, nearest;
    } cases[] = {
        {"NTSC rate at its size", 30000, 1001, 640, 480, 1, 1},
        {"30 fps against a 25 fps size", 30, 1, 720, 576, 0, 0},
        {"a size no capability has", 25, 1, 800, 600, 0, 0},
        {"a rate numerator of 0", 0, 1, 720, 576, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps the result of an earlier match from passing as this
        // one's.
        out = VideoFormatRecord{};
        EXPECT_EQ(controller->FindMatchingFormat(Request(c.numerator, c.denominator, c.width, c.height, &out)), c.exact)
            << c.what;
        // The NTSC row is the one exact match in the table, which is why a single interval serves
        // here. A new matching row with another rate would need its own expected value.
        if (c.exact) {
            EXPECT_EQ(out.info.AvgTimePerFrame, 333667) << c.what;
        }
        // No record is passed: the nearest match can be asked for its answer alone.
        EXPECT_EQ(controller->FindNearestFormat(Request(c.numerator, c.denominator, c.width, c.height, nullptr)),
                  c.nearest)
            << c.what;
    }
    controller->Release();
}

TEST_F(DirectShowControllerTest, ADeviceWithoutCapabilitiesIsProbedInRgb24)
{
    SimulatedAnalogSetup setup;
    // With no capabilities left on the simulated device there is nothing to read from the pin, and
    // a format can be found by trying it.
    setup.capabilities.clear();
    devices.AddConverter(setup);
    CDirectShowController* controller = MakeController();
    Open(controller);
    // The answer 1 means that the reading was done, not that it found anything; the table may
    // still be empty.
    EXPECT_EQ(controller->ReadCapturePinCaps(), 1);
    EXPECT_TRUE(controller->FormatTables().capture.empty()) << "the pin names no capability";

    VideoFormatRecord out{};
    ASSERT_EQ(controller->ProbeCaptureFormat(30000, 1001, 640, 480, &out), 1);
    EXPECT_EQ(out.info.AvgTimePerFrame, 333667);
    // A format that was accepted on trial becomes a capability of exactly one size and one rate,
    // so its smallest width is 640 and its longest interval is its own 333667.
    EXPECT_EQ(out.caps.MinOutputSize.cx, 640);
    EXPECT_EQ(out.caps.MaxFrameInterval, 333667);
    // The device took it: its capture pin now gives RGB24 at that size.
    VideoFormatRecord now{};
    // Probing is not a mere question: it leaves the accepted format set on the capture pin, and
    // reading the pin back shows it.
    controller->GetVideoFormat(&now, VIDEO_FORMAT_CAPTURE_PIN);
    EXPECT_EQ(now.mediaType.subtype, MEDIASUBTYPE_RGB24);
    EXPECT_EQ(now.info.bmiHeader.biWidth, 640);
    EXPECT_EQ(now.info.bmiHeader.biBitCount, 24);
    EXPECT_EQ(now.info.AvgTimePerFrame, 333667);

    // A numerator of 0 gives no interval, since 10,000,000 * 1 / 0 has no value, so the request is
    // turned down.
    EXPECT_EQ(controller->ProbeCaptureFormat(0, 1, 640, 480, &out), 0);
    EXPECT_EQ(controller->ProbeCaptureFormat(25, 1, 31, 480, &out), 0) << "a width the device cannot draw";
    controller->Release();
}

// The screen source's tables are not read from its pin but tried format by
// format on it; ours takes no format but its own screen, so both stay empty,
// and reading them answers 1 all the same.
TEST_F(DirectShowControllerTest, TheScreenSourcesTablesAreTriedOnItsPin)
{
    devices.AddScreen();
    CDirectShowController* controller = MakeController();
    int count = 0;
    CCaptureControllerBase& base = *controller;
    ASSERT_TRUE(SUCCEEDED(base.EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL)));
    // Here the device is opened from its record instead of by index: the enumeration fills the
    // list, GetDeviceEntry fills a record whose size is set beforehand, and SetVideoDevice opens
    // what the record names.
    ZQVideoDevice screen{};
    screen.size = kVideoDeviceRecordSize;
    ASSERT_EQ(base.GetDeviceEntry(0, &screen), S_OK);
    ASSERT_EQ(controller->SetVideoDevice(&screen), S_OK);
    // This has to hold first; empty tables would say nothing about trying formats if the
    // controller took the device for an ordinary one.
    ASSERT_TRUE(controller->IsScreenCaptureDevice());
    EXPECT_EQ(controller->ReadCapturePinCaps(), 1);
    EXPECT_EQ(controller->ReadPreviewPinCaps(), 1);
    EXPECT_TRUE(controller->FormatTables().capture.empty());
    EXPECT_TRUE(controller->FormatTables().preview.empty());
    controller->Release();
}

// A Video-for-Windows device names no capabilities: both its tables are the
// 60 formats of the probing ladder that its capture pin takes.
TEST_F(DirectShowControllerTest, AVideoForWindowsDeviceGetsTheProbedFormats)
{
    SimulatedAnalogSetup setup;
    setup.capabilities.clear();
    // The device is registered by hand because its display name matters. It has the "@device:cm:"
    // form that DirectShow gives to devices of its class manager, Video-for-Windows drivers among
    // them, and not the "@device:pnp:" form. The factory captures the setup by value, as it is
    // called later, when the device is opened.
    const int id = RegisterCaptureDevice(
        {CLSID_VideoInputDeviceCategory, "@device:cm:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\video:VfW camera",
         "VfW camera", CLSID_SimulatedCaptureSource,
         [setup](REFIID iid, void** object) -> HRESULT {
             auto* filter = new CSimulatedCaptureSource(setup);
             const HRESULT hr = filter->QueryInterface(iid, object);
             // This gives up the reference the filter was created with. After a successful query
             // the caller holds the one reference left; after a failed one the filter goes.
             filter->Release();
             return hr;
         },
         {}});
    CDirectShowController* controller = MakeController();
    int count = 0;
    CCaptureControllerBase& base = *controller;
    ASSERT_TRUE(SUCCEEDED(base.EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL)));
    ZQVideoDevice camera{};
    camera.size = kVideoDeviceRecordSize;
    ASSERT_EQ(base.GetDeviceEntry(0, &camera), S_OK);
    ASSERT_EQ(controller->SetVideoDevice(&camera), S_OK);
    ASSERT_TRUE(controller->IsVfwDevice());
    EXPECT_EQ(controller->ReadCapturePinCaps(), 1);
    EXPECT_EQ(controller->ReadPreviewPinCaps(), 1);
    EXPECT_EQ(controller->FormatTables().capture.size(), 60u);
    EXPECT_EQ(controller->FormatTables().preview.size(), 60u);
    controller->Release();
    // The fixture did not add this device, so the test removes it by its id, after the controller
    // that used it has been released.
    UnregisterCaptureDevice(id);
}

TEST_F(DirectShowControllerTest, AFormatIsSupportedWhenAnExactOrANearMatchFindsIt)
{
    devices.AddConverter();
    CDirectShowController* controller = MakeController();
    Open(controller);
    // Zeroed first, so that the fields not set below are 0 and not chance values.
    CaptureFormatQuery query{};
    query.rateNumerator = 25;
    query.rateDenominator = 1;
    query.width = 720;
    query.height = 576;
    query.pinKind = PIN_KIND_CAPTURE;
    EXPECT_EQ(controller->IsFormatSupported(query), 1);
    query.rateNumerator = 24; // 416667 against 400000: within 15 %
    EXPECT_EQ(controller->IsFormatSupported(query), 1);
    // The near match gives way in the rate but not in the size, so 800 x 576 is refused although
    // the rate is still close enough.
    query.width = 800;
    EXPECT_EQ(controller->IsFormatSupported(query), 0);

    // Left, top, right and bottom: a picture of 320 x 240. The rectangle is accepted and kept even
    // though no window was set, while a null window is refused whatever rectangle comes with it.
    const RECT rect{10, 20, 330, 260};
    EXPECT_EQ(controller->SetPreviewWindow(nullptr, &rect), E_FAIL);
    EXPECT_EQ(controller->SetPreviewRect(nullptr), E_POINTER);
    EXPECT_EQ(controller->SetPreviewRect(&rect), S_OK);
    EXPECT_EQ(controller->PreviewRect().bottom, 260);
    controller->Release();
}

// ReadDriverInfo goes from the device's Enum key through its Driver value to the class key, and
// builds four lines: maker, description, version with date, and the hardware part of the instance.
// Of "USB\VID_1B80&PID_E349\5&1A2B3C&0&2" the last part is dropped, as it tells one unit from
// another. A missing maker leaves an empty first line, so the other lines keep their places.
TEST_F(DirectShowControllerTest, TheDriverTextComesFromTheDeviceRecords)
{
    const std::string instance = "USB\\VID_1B80&PID_E349\\5&1A2B3C&0&2";
    const std::string classKey = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96C}\\0007";
    struct Case {
        const char* what;
        bool driver, provider;
        const char* text;
    } cases[] = {
        {"every record", true, true, "ORVEX\nUSB converter\n1.2, 2024-05-01\nUSB\\VID_1B80&PID_E349"},
        {"no maker: its place stays empty", true, false, "\nUSB converter\n1.2, 2024-05-01\nUSB\\VID_1B80&PID_E349"},
        {"no driver key", false, true, ""},
    };
    for (const Case& c : cases) {
        // The records outlive a case, so both keys are removed first; otherwise the maker written
        // by the first case would still be there in the second.
        RemoveDeviceClassKey("SYSTEM\\CurrentControlSet\\Enum\\" + instance);
        RemoveDeviceClassKey(classKey);
        // This value is the link between the two keys. Without it the class values written below
        // exist but cannot be found, and the text stays empty.
        if (c.driver)
            SetDeviceClassValue("SYSTEM\\CurrentControlSet\\Enum\\" + instance, "Driver", "{4D36E96C}\\0007");
        if (c.provider)
            SetDeviceClassValue(classKey, "ProviderName", "ORVEX");
        SetDeviceClassValue(classKey, "DriverDesc", "USB converter");
        SetDeviceClassValue(classKey, "DriverVersion", "1.2");
        SetDeviceClassValue(classKey, "DriverDate", "2024-05-01");
        // No device is opened: the text comes from the records alone, by way of the instance name.
        CDirectShowController* controller = MakeController();
        controller->ReadDriverInfo(instance);
        EXPECT_EQ(controller->DriverText(), c.text) << c.what;
        controller->Release();
    }
    // Removed again, so that tests running later in the same process do not find these records.
    RemoveDeviceClassKey("SYSTEM\\CurrentControlSet\\Enum\\" + instance);
    RemoveDeviceClassKey(classKey);
}

} // namespace
