// Raw input of HID devices: the device list and information, the size
// protocol of the report reads, delivery to the window in front, and the
// reports that stay readable.
#include "PlainWindowClass.h"

#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/RawInput.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets a fresh HID device and a popup window. A report goes in through Deliver, which
// hands back the handle carried by the resulting WM_INPUT message, and the tests then read the
// report through that handle with GetRawInputData.
class RawInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Usage page 0x0C and usage 1 must match the RAWINPUTDEVICE entries the tests register, or
        // no report reaches the window.
        device = AddRawInputDevice(0x0C, 1, 0x1234, 0x5678);
        window = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(window);
        RemoveRawInputDevice(device);
        // Registrations name this test's window, and the next test may count on nobody being
        // registered.
        ClearRawInputRegistrations();
    }
    // Null means either that the report was refused or that no WM_INPUT was waiting. The message
    // is removed, so each call sees its own report; the handle is still used for reading
    // afterwards.
    HRAWINPUT Deliver(std::vector<uint8_t> report)
    {
        if (!DeliverRawInputReport(device, report.data(), report.size()))
            return nullptr;
        MSG msg{};
        return PeekMessage(&msg, window, WM_INPUT, WM_INPUT, PM_REMOVE) ? reinterpret_cast<HRAWINPUT>(msg.lParam)
                                                                        : nullptr;
    }
    HANDLE device = nullptr;
    HWND window = nullptr;
};

TEST_F(RawInputTest, TheDeviceIsListedWithItsUsageAndReportsReachTheRegisteredWindow)
{
    UINT count = 0;
    ASSERT_EQ(GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)), 0u);
    ASSERT_GE(count, 1u);
    std::vector<RAWINPUTDEVICELIST> list(count);
    // A real buffer with room for zero entries: the call fails but still writes the required
    // count.
    UINT shortCount = 0;
    EXPECT_EQ(GetRawInputDeviceList(list.data(), &shortCount, sizeof(RAWINPUTDEVICELIST)), UINT(-1));
    EXPECT_EQ(shortCount, count) << "the count needed";
    ASSERT_EQ(GetRawInputDeviceList(list.data(), &count, sizeof(RAWINPUTDEVICELIST)), count);
    EXPECT_EQ(list.back().hDevice, device);
    EXPECT_EQ(list.back().dwType, RIM_TYPEHID);

    RID_DEVICE_INFO info{};
    // Too small on purpose. The failed call raises it to 32, which the next call then passes as
    // its buffer size.
    UINT size = 8;
    EXPECT_EQ(GetRawInputDeviceInfoA(device, RIDI_DEVICEINFO, &info, &size), UINT(-1));
    EXPECT_EQ(size, 32u);
    ASSERT_EQ(GetRawInputDeviceInfoA(device, RIDI_DEVICEINFO, &info, &size), 32u);
    EXPECT_EQ(info.hid.usUsagePage, 0x0C);
    EXPECT_EQ(info.hid.dwVendorId, 0x1234u);

    EXPECT_EQ(Deliver({1, 2}), nullptr) << "nobody registered";
    const RAWINPUTDEVICE wanted{0x0C, 1, 0, window};
    ASSERT_TRUE(RegisterRawInputDevices(&wanted, 1, sizeof wanted));
    const HRAWINPUT input = Deliver({7, 8, 9});
    ASSERT_NE(input, nullptr);
    UINT needed = 0;
    EXPECT_EQ(GetRawInputData(input, RID_INPUT, nullptr, &needed, 16), UINT(-1)) << "another header size";
    ASSERT_EQ(GetRawInputData(input, RID_INPUT, nullptr, &needed, sizeof(RAWINPUTHEADER)), 0u);
    std::vector<uint8_t> block(needed);
    // One byte short, in its own variable so that needed keeps the full size for the read that
    // must succeed.
    UINT small = needed - 1;
    EXPECT_EQ(GetRawInputData(input, RID_INPUT, block.data(), &small, sizeof(RAWINPUTHEADER)), UINT(-1));
    ASSERT_EQ(GetRawInputData(input, RID_INPUT, block.data(), &needed, sizeof(RAWINPUTHEADER)), needed);
    const auto* raw = reinterpret_cast<const RAWINPUT*>(block.data());
    EXPECT_EQ(raw->header.dwType, RIM_TYPEHID);
    EXPECT_EQ(raw->header.hDevice, device);
    ASSERT_EQ(raw->data.hid.dwSizeHid, 3u);
    EXPECT_EQ(raw->data.hid.bRawData[2], 9);
}

TEST_F(RawInputTest, AReportStaysReadableForTheNextSixtyFourOnly)
{
    const RAWINPUTDEVICE wanted{0x0C, 1, 0, window};
    ASSERT_TRUE(RegisterRawInputDevices(&wanted, 1, sizeof wanted));
    const HRAWINPUT first = Deliver({1});
    ASSERT_NE(first, nullptr);
    UINT size = 0;
    // With the first report these make 64, and the first can still be read. One more, the 64th
    // after it, pushes it out.
    for (int i = 0; i < 63; ++i)
        ASSERT_NE(Deliver({2}), nullptr);
    EXPECT_EQ(GetRawInputData(first, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)), 0u);
    ASSERT_NE(Deliver({3}), nullptr);
    EXPECT_EQ(GetRawInputData(first, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)), UINT(-1));
}

} // namespace
