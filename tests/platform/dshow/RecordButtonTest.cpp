// The record buttons the remote-control module reports: the first present
// converter's, flipped by each press, gone with its converter.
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

        first.Unplug();
        const std::shared_ptr<const CRecordButton> left = FindRemoteRecordButton();
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->RecordStatus(), 1) << "an unplugged converter's button leaves";
    }
    EXPECT_EQ(FindRemoteRecordButton(), nullptr);
}

} // namespace
