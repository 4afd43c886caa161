// Press and hold on the recorder's bars. A button pressed with the mouse, a
// key or the remote control acts once when it is let go within kBarHoldMs;
// held longer, the bar's hold timer repeats it (volume, zoom) or starts a
// shuttle ("<<" and ">>"). Each bar names its hold buttons and what a click
// and a hold of each do; BarHoldButtons keeps which button is down, since
// when, and whether a key or mouse button has been let go since.
#pragma once

#include "platform/mfc/Wnd.h"

#include <string>

class CRecorder;
struct ProjektInfo;

// The hold timer: a press shorter than kBarHoldMs is a click; a held button repeats every kBarRepeatMs.
constexpr UINT ID_BAR_HOLD_TIMER = 2067;
constexpr UINT kBarHoldMs = 500, kBarRepeatMs = 100;
constexpr int kBarVolumeStep = 5;
// A held "<<" or ">>" shuttles at this speed first; a tick of its own timer
// shows where it got to every kBarShuttleTickMs.
constexpr double kBarShuttleStartSpeed = 8.0;
constexpr UINT ID_BAR_SHUTTLE_FORWARD_TIMER = 1187, ID_BAR_SHUTTLE_BACKWARD_TIMER = 1188, kBarShuttleTickMs = 600;
// The shuttle's speed doubles after a second held, then after twice as long each time, up to the top speed.
constexpr double kBarShuttleTopSpeed = 256.0;
constexpr UINT kBarShuttleFirstDoublingMs = 1000;

// The engine's volume byte moved by a step, kept within 0 to 100.
int BarSteppedVolume(int volume, int step);
bool IsBarVolumeButton(UINT id);
// One step up or down for a volume button; a volume not yet set counts as 50.
void StepBarVolume(CRecorder& recorder, UINT id);
// When a held shuttle last doubled its speed (0: not yet ticked), and how long until it doubles again.
struct BarShuttleClock {
    DWORD start = 0;
    UINT interval = kBarShuttleFirstDoublingMs;
};
// Where a tick found the shuttle: "hh:mm:ss", and per mille of the project (-1 for an empty project).
struct BarShuttleTick {
    std::string time;
    int slider = -1;
};
// The shuttle buttons shuttle from where they are at the first speed, forward
// for a positive direction, and the bar's tick timer of that direction starts.
void StartBarShuttle(CWnd& bar, CRecorder* recorder, int direction, BarShuttleClock& clock);
// The shuttle ends where it got to, the project's play cursor put there.
void StopBarShuttle(CWnd& bar, CRecorder* recorder, ProjektInfo* project, BarShuttleClock& clock);
// One tick of the shuttle over the project; unless `accelerate` is false the
// speed doubles when the clock says so, and the recorder shows it unsigned.
BarShuttleTick TickBarShuttle(CRecorder* recorder, ProjektInfo* project, BarShuttleClock& clock, bool accelerate);

// The hold button a remote-control code presses ("+", "-", "<<", ">>"); 0 for another code.
UINT BarRemoteHoldButton(int command);

// The end of a press: the button that was down (0 for none) and when it went down.
struct BarPress {
    UINT id = 0;
    DWORD time = 0;
};

class BarHoldButtons {
public:
    explicit BarHoldButtons(CWnd& bar) : m_bar(bar) {}

    // The button goes down now; the hold timer fires after kBarHoldMs.
    void Press(UINT id);
    // The button is let go: a press of that button ends as the bar's click of it.
    void Release(UINT id);
    // The press ends (its click came or the bar ended it): the hold timer stops.
    BarPress End();
    // The hold timer fired: it stops, and the button still down is returned.
    UINT HoldTick();
    // The held button acts again after kBarRepeatMs.
    void Repeat();

    UINT PressedId() const { return m_pressedId; }
    // A key or mouse button went up since ClearReleased.
    void MarkReleased() { m_released = true; }
    void ClearReleased() { m_released = false; }
    bool Released() const { return m_released; }
    // The control of the bar that has the focus; 0 when the focus is elsewhere.
    UINT FocusedControl() const;

private:
    CWnd& m_bar;
    UINT m_pressedId = 0;
    DWORD m_pressTime = 0;
    bool m_released = false;
};
