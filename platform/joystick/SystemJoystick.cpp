/*
 * Presents the first SDL joystick through the DirectInput-style IZQJoystickDevice interface.
 * OpenSystemJoystick starts the subsystem and opens the device, then leaves both to a
 * SystemJoystick, whose destructor gives them back. Poll refreshes SDL's readings, and
 * GetDeviceState converts them into a DIJOYSTATE.
 */
#include "platform/joystick/SystemJoystick.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

// SDL reports an axis in -32768..32767.
LONG ScaleAxis(Sint16 value, LONG min, LONG max)
{
    // Maps the axis to 0..1; the 0.5 added below rounds to the nearest step. For a range of
    // -1000..1000, a centred axis gives about 1000.5, cut to 1000, so the result is 0.
    const double unit = (double(value) + 32768.0) / 65535.0;
    return min + static_cast<LONG>(unit * double(max - min) + 0.5);
}

class SystemJoystick : public IZQJoystickDevice {
public:
    SystemJoystick(SDL_Joystick* joystick, const JoystickAxisRanges& ranges) : m_joystick(joystick), m_ranges(ranges) {}
    ~SystemJoystick() override
    {
        SDL_JoystickClose(m_joystick);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    HRESULT Acquire() override { return SDL_JoystickGetAttached(m_joystick) ? S_OK : DIERR_INPUTLOST; }
    HRESULT Unacquire() override { return S_OK; }
    HRESULT Poll() override
    {
        SDL_JoystickUpdate();
        return S_OK;
    }
    HRESULT GetDeviceState(DWORD size, void* out) override
    {
        if (size != sizeof(DIJOYSTATE) || !out)
            return E_FAIL;
        if (!SDL_JoystickGetAttached(m_joystick))
            return DIERR_INPUTLOST;
        DIJOYSTATE state{};
        state.lX = ScaleAxis(SDL_JoystickGetAxis(m_joystick, 0), m_ranges.minX, m_ranges.maxX);
        state.lY = ScaleAxis(SDL_JoystickGetAxis(m_joystick, 1), m_ranges.minY, m_ranges.maxY);
        // Buttons beyond the size of rgbButtons are dropped rather than written past its end.
        const int buttons = std::min(SDL_JoystickNumButtons(m_joystick), int(sizeof state.rgbButtons));
        for (int i = 0; i < buttons; ++i)
            state.rgbButtons[i] = SDL_JoystickGetButton(m_joystick, i) ? 0x80 : 0;
        std::memcpy(out, &state, sizeof state);
        return S_OK;
    }

private:
    SDL_Joystick* m_joystick;
    JoystickAxisRanges m_ranges;
};

} // namespace

std::unique_ptr<IZQJoystickDevice> OpenSystemJoystick(const JoystickAxisRanges& ranges)
{
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return nullptr;
    SDL_Joystick* joystick = SDL_NumJoysticks() > 0 ? SDL_JoystickOpen(0) : nullptr;
    if (!joystick) {
        // SDL counts subsystem starts, so the successful one above needs its own quit when no
        // device opens.
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return nullptr;
    }
    return std::make_unique<SystemJoystick>(joystick, ranges);
}
