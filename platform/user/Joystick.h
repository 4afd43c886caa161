// Joysticks as the multimedia joystick messages and the polled input device
// describe them. A device is read through IZQJoystickDevice (poll, then read
// the state record); SimulatedJoystick feeds readings from code, which is
// how the tests drive controls that follow a joystick.
#pragma once

#include "platform/win32/Errors.h"
#include "platform/win32/Types.h"

#include <cstring>

// Messages of joystick 1: lParam low word x, high word y; wParam buttons.
constexpr UINT MM_JOY1MOVE = 0x3A0;
constexpr UINT MM_JOY1BUTTONDOWN = 0x3B5;
constexpr UINT MM_JOY1BUTTONUP = 0x3B7;
constexpr UINT JOY_BUTTON1 = 0x1;

// The axis ranges of a multimedia joystick.
struct JOYCAPS {
    UINT wXmin = 0, wXmax = 65535;
    UINT wYmin = 0, wYmax = 65535;
};

// The state record of a polled device (80 bytes).
struct DIJOYSTATE {
    LONG lX, lY, lZ;
    LONG lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[32];
};
static_assert(sizeof(DIJOYSTATE) == 80);

constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);

class IZQJoystickDevice {
public:
    virtual ~IZQJoystickDevice() = default;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT Poll() = 0;
    // Fills `state` (of `size` bytes, a DIJOYSTATE) with the last poll.
    virtual HRESULT GetDeviceState(DWORD size, void* state) = 0;
};

// A device whose readings the code sets. `lost` makes the next read report
// lost input until the device is acquired again.
class SimulatedJoystick : public IZQJoystickDevice {
public:
    void Set(LONG x, LONG y, bool button)
    {
        m_state.lX = x;
        m_state.lY = y;
        m_state.rgbButtons[0] = button ? 0x80 : 0;
    }
    void LoseInput() { m_lost = true; }
    int Acquisitions() const { return m_acquisitions; }

    HRESULT Acquire() override
    {
        ++m_acquisitions;
        m_lost = false;
        return S_OK;
    }
    HRESULT Unacquire() override { return S_OK; }
    HRESULT Poll() override { return S_OK; }
    HRESULT GetDeviceState(DWORD size, void* state) override
    {
        if (m_lost)
            return DIERR_INPUTLOST;
        if (size != sizeof(DIJOYSTATE) || !state)
            return E_FAIL;
        std::memcpy(state, &m_state, sizeof(m_state));
        return S_OK;
    }

private:
    DIJOYSTATE m_state{};
    bool m_lost = false;
    int m_acquisitions = 0;
};
