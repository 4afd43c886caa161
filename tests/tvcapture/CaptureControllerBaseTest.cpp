// The controller base against the device list and filters of the graph
// layer: which devices each set of flags lists (a device listed twice is
// freed once), the records handed out, which pins a device graph takes,
// and the graph events it drains, its own device's unplugging among them.
#include "tvcapture/CaptureControllerBase.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/SimulatedCaptureSource.h"
#include "tests/support/CaptureDevices.h"
#include "tvcapture/DShowHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

struct PinPlan {
    const char* name;
    PIN_DIRECTION direction;
    std::optional<GUID> category; // none: the pin has no property set
    GUID majorType;
};

// A filter whose pins are made to a plan.
class PlannedFilter final : public CBaseFilter {
public:
    explicit PlannedFilter(const std::vector<PinPlan>& plans) : CBaseFilter("Planned")
    {
        for (const PinPlan& plan : plans)
            m_pins.push_back(std::make_unique<Pin>(*this, plan));
    }
    int PinCount() override { return int(m_pins.size()); }
    CBasePin* PinAt(int index) override { return m_pins[size_t(index)].get(); }

private:
    class Pin final : public CBasePin, public IKsPropertySet {
    public:
        Pin(PlannedFilter& owner, const PinPlan& plan) : CBasePin(owner, plan.direction, plan.name), m_plan(plan) {}
        HRESULT QueryInterface(REFIID iid, void** object) override
        {
            if (object && iid == IID_IKsPropertySet && m_plan.category) {
                *object = static_cast<IKsPropertySet*>(this);
                AddRef();
                return S_OK;
            }
            return CBasePin::QueryInterface(iid, object);
        }
        ULONG AddRef() override { return CBasePin::AddRef(); }
        ULONG Release() override { return CBasePin::Release(); }
        HRESULT Set(REFGUID, DWORD, void*, DWORD, void*, DWORD) override { return E_NOTIMPL; }
        HRESULT Get(REFGUID, DWORD, void*, DWORD, void* data, DWORD, DWORD* returned) override
        {
            std::memcpy(data, &*m_plan.category, sizeof(GUID));
            *returned = sizeof(GUID);
            return S_OK;
        }
        HRESULT QuerySupported(REFGUID, DWORD, DWORD*) override { return S_OK; }
        HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
        {
            if (index != 0)
                return S_FALSE;
            *type = AM_MEDIA_TYPE{};
            type->majortype = m_plan.majorType;
            return S_OK;
        }
        HRESULT CheckMediaType(const AM_MEDIA_TYPE&) override { return S_OK; }

    private:
        PinPlan m_plan;
    };
    std::vector<std::unique_ptr<Pin>> m_pins;
};

// A device of the video inputs whose interface records carry the device instance.
class ListedDevice {
public:
    ListedDevice(const std::string& path, const std::string& instance, DeviceFilterMaker maker)
        : m_id(RegisterCaptureDevice(
              {CLSID_VideoInputDeviceCategory, "@device:pnp:\\\\?\\" + path, path, GUID_NULL, std::move(maker), {}})),
          m_key(EnterDeviceInterfaceRecords(AM_KSCATEGORY_CAPTURE, "\\\\?\\" + path, path, instance))
    {
    }
    ~ListedDevice()
    {
        UnregisterCaptureDevice(m_id);
        RemoveDeviceClassKey(m_key);
    }

private:
    int m_id;
    std::string m_key;
};

DeviceFilterMaker PlannedMaker(std::vector<PinPlan> plans)
{
    return [plans](REFIID iid, void** object) -> HRESULT {
        auto* filter = new PlannedFilter(plans);
        const HRESULT hr = filter->QueryInterface(iid, object);
        filter->Release();
        return hr;
    };
}

DeviceFilterMaker SourceMaker()
{
    return [](REFIID iid, void** object) -> HRESULT {
        auto* filter = new CSimulatedCaptureSource;
        const HRESULT hr = filter->QueryInterface(iid, object);
        filter->Release();
        return hr;
    };
}

class CaptureControllerBaseTest : public ::testing::Test {
protected:
    CaptureDevices devices;
    CCaptureControllerBase controller;
};

TEST_F(CaptureControllerBaseTest, TheFlagsChooseWhichDevicesAreListed)
{
    devices.AddConverter(); // USB
    ListedDevice camcorder("avc#sony#1394#{x}\\global", "AVC\\1394_CAMCORDER\\1", SourceMaker());
    ListedDevice screen("display#card#{x}\\global", "DISPLAY\\CARD\\1", SourceMaker());
    const struct {
        uint32_t flags;
        std::vector<std::string> names;
        HRESULT result;
    } cases[] = {
        {ENUM_AUDIO, {CaptureDevices::kConverterName}, S_FALSE},
        {ENUM_SELECT | ENUM_ALL,
         {CaptureDevices::kConverterName, "avc#sony#1394#{x}\\global", "display#card#{x}\\global"},
         S_FALSE},
        {ENUM_SELECT | ENUM_1394, {"avc#sony#1394#{x}\\global"}, S_FALSE},
        {ENUM_SELECT | ENUM_DISPLAY, {"display#card#{x}\\global"}, S_FALSE},
        // Met twice, listed twice.
        {ENUM_SELECT | ENUM_ALL | ENUM_1394,
         {CaptureDevices::kConverterName, "avc#sony#1394#{x}\\global", "avc#sony#1394#{x}\\global",
          "display#card#{x}\\global"},
         S_FALSE},
        {ENUM_ALL, {}, S_FALSE}, // no selection asked for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        int count = -1;
        EXPECT_EQ(controller.EnumerateDevices(&count, c.flags), c.result);
        ASSERT_EQ(count, int(c.names.size()));
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            ZQVideoDevice entry{};
            entry.size = kVideoDeviceRecordSize;
            ASSERT_EQ(controller.GetDeviceEntry(i, &entry), S_OK);
            names.push_back(entry.name);
            EXPECT_NE(DeviceMonikerOf(entry.moniker), nullptr);
        }
        EXPECT_EQ(names, c.names);
    }
    EXPECT_EQ(controller.ClearDeviceList(), 1); // the last flags kept none
    int count = 0;
    controller.EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL | ENUM_1394);
    EXPECT_EQ(controller.ClearDeviceList(), 0);
    EXPECT_EQ(controller.EnumerateDevices(nullptr, ENUM_AUDIO), E_POINTER);
}

TEST_F(CaptureControllerBaseTest, EntriesAreHandedOutWholeOrAsTheOpenDevice)
{
    devices.AddConverter();
    int count = 0;
    controller.EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL);
    ZQVideoDevice entry{};
    EXPECT_EQ(controller.GetDeviceEntry(0, nullptr), E_POINTER);
    entry.size = 1036;
    EXPECT_EQ(controller.GetDeviceEntry(0, &entry), E_INVALIDARG);
    entry.size = kVideoDeviceRecordSize;
    EXPECT_EQ(controller.GetDeviceEntry(1, &entry), E_FAIL);
    EXPECT_EQ(controller.GetDeviceEntry(-1, &entry), E_FAIL); // nothing open
    ASSERT_EQ(controller.GetDeviceEntry(0, &entry), S_OK);
    EXPECT_EQ(entry.kind, 1u | 0x90 | 0x100);

    // A device opened by a moniker the list does not hold.
    ListedDevice other("usb#other#{x}\\global", "USB\\OTHER\\1", SourceMaker());
    ICreateDevEnum* enumerator = nullptr;
    CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                     reinterpret_cast<void**>(&enumerator));
    IEnumMoniker* monikers = nullptr;
    enumerator->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0);
    IMoniker* moniker = nullptr;
    monikers->Skip(1);
    ASSERT_EQ(monikers->Next(1, &moniker, nullptr), S_OK);
    CaptureDeviceOpenInfo open;
    ASSERT_TRUE(CCaptureControllerBase::InitDeviceOpenInfo(&open));
    EXPECT_EQ(open.size, 40u);
    open.flags = OPEN_BY_MONIKER;
    open.moniker = moniker;
    ASSERT_EQ(controller.BuildDeviceGraph(&open), S_OK);
    ASSERT_EQ(controller.GetDeviceEntry(-1, &entry), S_OK);
    EXPECT_STREQ(entry.name, "usb#other#{x}\\global");
    EXPECT_EQ(entry.kind, 1u | 0x90);
    EXPECT_EQ(DeviceMonikerOf(entry.moniker)->IsEqual(moniker), S_OK);
    // The listed device, opened by its index, is its own entry.
    EXPECT_EQ(controller.BuildDeviceGraph(&open), E_FAIL); // a graph exists
    controller.ReleaseDeviceGraph();
    open.flags = OPEN_BY_INDEX;
    open.index = 0;
    ASSERT_EQ(controller.BuildDeviceGraph(&open), S_OK);
    ASSERT_EQ(controller.GetDeviceEntry(-1, &entry), S_OK);
    EXPECT_STREQ(entry.name, CaptureDevices::kConverterName);
    moniker->Release();
    monikers->Release();
    enumerator->Release();
}

TEST_F(CaptureControllerBaseTest, TheDeviceGraphTakesThePinsByCategory)
{
    const GUID video = MEDIATYPE_Video, audio = MEDIATYPE_Audio;
    const struct {
        const char* name;
        std::vector<PinPlan> pins;
        uint32_t flags;
        GUID major;
        HRESULT result;
        const char *capture, *preview, *input;
    } cases[] = {
        {"the last capture pin",
         {{"A", PINDIR_OUTPUT, PIN_CATEGORY_CAPTURE, video}, {"B", PINDIR_OUTPUT, KSCATEGORY_VIDEO, video}},
         0,
         GUID_NULL,
         S_OK,
         "B",
         "",
         ""},
        {"bit 5 keeps the first",
         {{"A", PINDIR_OUTPUT, PIN_CATEGORY_CAPTURE, video}, {"B", PINDIR_OUTPUT, PIN_CATEGORY_CAPTURE, video}},
         OPEN_FIRST_CAPTURE_PIN,
         GUID_NULL,
         S_OK,
         "A",
         "",
         ""},
        {"an unreadable category",
         {{"P", PINDIR_OUTPUT, PIN_CATEGORY_PREVIEW, video},
          {"X", PINDIR_OUTPUT, std::nullopt, video},
          {"In", PINDIR_INPUT, std::nullopt, video}},
         0,
         GUID_NULL,
         S_OK,
         "X",
         "P",
         "In"},
        {"the major type asked for",
         {{"V", PINDIR_OUTPUT, PIN_CATEGORY_CAPTURE, video}, {"S", PINDIR_OUTPUT, PIN_CATEGORY_CAPTURE, audio}},
         OPEN_MAJOR_TYPE,
         video,
         S_OK,
         "V",
         "",
         ""},
        {"no capture pin", {{"P", PINDIR_OUTPUT, PIN_CATEGORY_PREVIEW, video}}, 0, GUID_NULL, E_FAIL, "", "P", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListedDevice device("usb#planned#{x}\\global", "USB\\PLANNED\\1", PlannedMaker(c.pins));
        int count = 0;
        ASSERT_EQ(controller.EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL), S_FALSE);
        CaptureDeviceOpenInfo open;
        CCaptureControllerBase::InitDeviceOpenInfo(&open);
        open.flags = OPEN_BY_INDEX | c.flags;
        open.index = 0;
        open.majorType = c.major;
        EXPECT_EQ(controller.BuildDeviceGraph(&open), c.result);
        EXPECT_NE(controller.Graph(), nullptr); // built either way
        EXPECT_EQ(CaptureDevices::PinName(controller.CapturePin()), c.capture);
        EXPECT_EQ(CaptureDevices::PinName(controller.PreviewPin()), c.preview);
        EXPECT_EQ(CaptureDevices::PinName(controller.InputPin()), c.input);
        controller.ReleaseDeviceGraph();
        EXPECT_EQ(controller.Graph(), nullptr);
    }
}

TEST_F(CaptureControllerBaseTest, TheOwnDeviceUnpluggedReleasesTheGraphAndOthersDoNot)
{
    CSimulatedAnalogDevice& own = devices.AddConverter();
    CSimulatedAnalogDevice& other = devices.AddConverter({}, {}, "Second converter", "VID_1B80&PID_E34B");
    int count = 0;
    controller.EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL);
    ASSERT_EQ(count, 2);
    CaptureDeviceOpenInfo open;
    CCaptureControllerBase::InitDeviceOpenInfo(&open);
    open.flags = OPEN_BY_INDEX;
    ASSERT_EQ(controller.BuildDeviceGraph(&open), S_OK);
    ASSERT_EQ(controller.SetupMediaEvents(), S_OK);
    EXPECT_EQ(controller.ProcessMediaEvents(), 0); // nothing yet
    // The other device's filter in the same graph.
    ZQVideoDevice second{};
    second.size = kVideoDeviceRecordSize;
    controller.GetDeviceEntry(1, &second);
    IBaseFilter* otherFilter = nullptr;
    ASSERT_EQ(DeviceMonikerOf(second.moniker)
                  ->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&otherFilter)),
              S_OK);
    controller.Graph()->AddFilter(otherFilter, "other");
    IMediaEventSink* sink = nullptr;
    controller.Graph()->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink));

    ASSERT_EQ(controller.RunGraph(), S_OK);
    other.Unplug();
    sink->Notify(EC_DEVICE_LOST, 0, 0); // lost, but no filter named
    EXPECT_EQ(controller.ProcessMediaEvents(), 0);
    FILTER_STATE state = State_Stopped;
    controller.DeviceFilter()->GetState(0, &state);
    EXPECT_EQ(state, State_Running);
    // An error stops the graph, the device stays open.
    sink->Notify(EC_ERRORABORT, E_FAIL, 0);
    EXPECT_EQ(controller.ProcessMediaEvents(), MEDIA_EVENTS_ERROR_ABORT);
    controller.DeviceFilter()->GetState(0, &state);
    EXPECT_EQ(state, State_Stopped);
    ASSERT_NE(controller.Graph(), nullptr);
    controller.RunGraph();
    sink->Release();
    otherFilter->Release();
    own.Unplug();
    EXPECT_EQ(controller.ProcessMediaEvents(), 1);
    EXPECT_EQ(controller.Graph(), nullptr);
    EXPECT_EQ(controller.DeviceFilter(), nullptr);
    EXPECT_EQ(controller.ProcessMediaEvents(), 0);
}

} // namespace
