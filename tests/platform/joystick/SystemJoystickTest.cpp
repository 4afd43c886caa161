/*
 * Moves a virtual SDL joystick and checks what the device from OpenSystemJoystick reports for it.
 * The fixture attaches the stick and keeps its own handle to set axes and buttons, while the
 * device is read through Poll and then GetDeviceState. One test covers scaling and buttons, the
 * other covers detaching the stick while the device is held.
 */
#include "platform/joystick/SystemJoystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// SDL's virtual joystick stands in for a device plugged into the machine:
// the reading goes through the same joystick interface a real one uses.
class SystemJoystickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 2, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        virtualStick = SDL_JoystickOpen(index);
        ASSERT_NE(virtualStick, nullptr);
    }
    void TearDown() override
    {
        // Null when SetUp stopped early, since TearDown runs even then, or when a test has closed
        // the stick itself.
        if (virtualStick)
            SDL_JoystickClose(virtualStick);
        SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    DIJOYSTATE Read(IZQJoystickDevice& device)
    {
        DIJOYSTATE state{};
        EXPECT_EQ(device.Poll(), S_OK);
        EXPECT_EQ(device.GetDeviceState(sizeof state, &state), S_OK);
        return state;
    }

    int index = -1;
    SDL_Joystick* virtualStick = nullptr;
};

TEST_F(SystemJoystickTest, AxesAreScaledIntoTheAskedRangesAndButtonsReadAsPressed)
{
    auto device = OpenSystemJoystick({0, 200, -100, 100});
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->Acquire(), S_OK);

    struct Case {
        Sint16 x, y;
        LONG wantX, wantY;
    };
    // Both ends and the centre of the Sint16 range: raw 0 lies halfway, so it reads 100 in 0..200
    // and 0 in -100..100.
    for (const Case c : {Case{-32768, -32768, 0, -100}, Case{32767, 32767, 200, 100}, Case{0, 0, 100, 0}}) {
        SDL_JoystickSetVirtualAxis(virtualStick, 0, c.x);
        SDL_JoystickSetVirtualAxis(virtualStick, 1, c.y);
        const DIJOYSTATE state = Read(*device);
        EXPECT_EQ(state.lX, c.wantX) << c.x;
        EXPECT_EQ(state.lY, c.wantY) << c.y;
    }

    SDL_JoystickSetVirtualButton(virtualStick, 0, SDL_PRESSED);
    EXPECT_EQ(Read(*device).rgbButtons[0], 0x80);
    SDL_JoystickSetVirtualButton(virtualStick, 0, SDL_RELEASED);
    EXPECT_EQ(Read(*device).rgbButtons[0], 0);

    DIJOYSTATE state{};
    // A size one byte short of the structure is refused.
    EXPECT_EQ(device->GetDeviceState(sizeof state - 1, &state), E_FAIL);
}

TEST_F(SystemJoystickTest, AnUnpluggedJoystickReportsLostInput)
{
    auto device = OpenSystemJoystick({});
    ASSERT_NE(device, nullptr);
    SDL_JoystickClose(virtualStick);
    // Keeps TearDown from closing the same handle a second time.
    virtualStick = nullptr;
    SDL_JoystickDetachVirtual(index);
    DIJOYSTATE state{};
    device->Poll();
    EXPECT_EQ(device->GetDeviceState(sizeof state, &state), DIERR_INPUTLOST);
    EXPECT_EQ(device->Acquire(), DIERR_INPUTLOST);
}

} // namespace
