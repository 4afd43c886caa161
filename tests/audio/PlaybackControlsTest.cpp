// The small controls of playback: scroll bars whose top is their maximum,
// and the wave-in device that gives way to one that has formats.
#include "audio/Playback.h"
#include "audio/ReversedScrollBars.h"
#include "platform/media/AudioInput.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"

#include <gtest/gtest.h>

namespace {

TEST(ReversedScrollBars, TheBarCountsFromItsTopAndEveryRequestStaysInRange)
{
    HWND bar = CreateWindowEx(0, "ScrollBar", "", WS_POPUP | SBS_VERT, 0, 0, 16, 100, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(bar, nullptr);
    // The bar stores the maximum minus the value, so 30 of 100 is shown at position 70.
    SetReversedScrollPos(bar, 100, 30);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 70);
    struct Case {
        int code, thumb, value, expected;
    };
    // Thumb requests take the value from the thumb: 25 gives 100 - 25 = 75. A line moves by 1 and
    // a page by 10. A page that would leave the range is dropped, not shortened: 91 stays at 91,
    // while 90 reaches 100.
    for (const Case c : {Case{SB_THUMBTRACK, 25, 30, 75},
                         {SB_THUMBPOSITION, 100, 30, 0},
                         {SB_LINEUP, 0, 100, 100},
                         {SB_LINEUP, 0, 30, 31},
                         {SB_LINEDOWN, 0, 0, 0},
                         {SB_PAGEUP, 0, 91, 91},
                         {SB_PAGEUP, 0, 90, 100},
                         {SB_PAGEDOWN, 0, 9, 9},
                         {SB_PAGEDOWN, 0, 10, 0},
                         {SB_TOP, 0, 5, 100},
                         {SB_BOTTOM, 0, 5, 0},
                         {SB_ENDSCROLL, 0, 42, 42}}) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " value " << c.value);
        SetReversedScrollBarValue(bar, 100, c.value);
        EXPECT_EQ(HandleReversedScrollBar(c.code, c.thumb, bar, 100, c.value), c.expected);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100 - c.expected);
    }
    DestroyWindow(bar);
}

TEST(WaveInDevice, ADeviceWithoutFormatsGivesWayToTheFirstWithSome)
{
    CVirtualAudioInput input;
    UseVirtualAudioInput(&input); // the only input device
    int32_t device = 0;
    // False means the device was left as it is: device 0 already has formats.
    EXPECT_FALSE(CheckWaveInDevice(&device, 8));
    device = 3;
    // A limit of 0 leaves no device to try, so the number 3 stays.
    EXPECT_FALSE(CheckWaveInDevice(&device, 0)); // none below the limit
    EXPECT_EQ(device, 3);
    EXPECT_TRUE(CheckWaveInDevice(&device, 8));
    EXPECT_EQ(device, 0);
    // The input is a local object, so it is unregistered before it goes away.
    UseVirtualAudioInput(nullptr);
}

} // namespace
