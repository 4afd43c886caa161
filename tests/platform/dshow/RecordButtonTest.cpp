// The record buttons the makers' modules report: the remote-control module
// the first present converter's, the button module the opened device's; each
// press flips it; gone with its converter.
#include "platform/dshow/RecordButtons.h"
#include "platform/dshow/SimulatedDevices.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordButtonTest, TheModuleFindsTheFirstPresentConvertersButtonWhichEachPressFlips)
{
    EXPECT_EQ(FindRemoteRecordButton(), nullptr);
    {
        CSimulatedAnalogDevice first("First", "VID_1B80&PID_E349", 1);
        CSimulatedAnalogDevice second("Second", "VID_1B80&PID_E34B", 2);
        const std::shared_ptr<const CRecordButton> button = FindRemoteRecordButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->RecordStatus(), 0);
        second.PressRecordButton();
        EXPECT_EQ(button->RecordStatus(), 0) << "the second converter's button";
        first.PressRecordButton();
        EXPECT_EQ(button->RecordStatus(), 1);
        first.PressRecordButton();
        EXPECT_EQ(button->RecordStatus(), 0);

        EXPECT_NE(FindDeviceRecordButton(second.DeviceInstance()), button) << "each device its own";
        EXPECT_EQ(FindDeviceRecordButton(first.DeviceInstance()), button);
        EXPECT_EQ(FindDeviceRecordButton("USB\\VID_0000"), nullptr);

        first.Unplug();
        const std::shared_ptr<const CRecordButton> left = FindRemoteRecordButton();
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->RecordStatus(), 1) << "an unplugged converter's button leaves";
    }
    EXPECT_EQ(FindRemoteRecordButton(), nullptr);
}

} // namespace
