// A remote-control receiver inside the program, for machines without one:
// it presses keys (WM_KEYDOWN to the focused window), sends application
// commands (WM_APPCOMMAND to the active window), HID reports (raw input of
// a consumer-control device) and X10 events (through a bridge of its own,
// which reports a receiver).
//
// Under the switch TEV4_SIMULATED_REMOTE=<file> the program runs it from a
// script: each block after a line "dialog" is played once the next window
// starts listening to the remote control, when its message loop is idle.
//   key <virtual key, hex>      appcommand <number>
//   hid <byte> <byte> ...       x10 <code> <state> <d.m.yyyy> <h:mm:ss>
#pragma once

#include "maintenance/X10Bridge.h"
#include "platform/user/UserTypes.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

class CSimulatedRemote {
public:
    CSimulatedRemote();
    ~CSimulatedRemote();
    CSimulatedRemote(const CSimulatedRemote&) = delete;
    CSimulatedRemote& operator=(const CSimulatedRemote&) = delete;

    void PressKey(UINT virtualKey);
    void SendAppCommand(int command);
    // False when no window takes raw input of the receiver.
    bool SendHidReport(const std::vector<uint8_t>& report);
    void SendX10Event(const char* kind, const char* code, const char* state, const char* timeStamp);

    // The in-program bridge's two calls, for the X10 source.
    static X10SetEventCallbackCall BridgeSetEventCallback();
    static X10GetReceiverPresentCall BridgeReceiverPresent();

    // The script: false when it cannot be read; an unknown line is skipped.
    bool LoadScript(const std::string& path);
    // A window started listening: its block is played when the loop is idle
    // and a listening window not served yet is in front (a listener made
    // without its window, as the programme guide's list at start, gets none).
    void OnListenerAdded();
    std::function<HWND()> listenerInFront; // null: none in front
    size_t PendingBlocks() const { return m_blocks.size(); }
    // One script line, now.
    bool PlayLine(const std::string& line);

private:
    static void CALLBACK PlayTimerProc(HWND, UINT, UINT_PTR, DWORD);
    void PlayNextBlock();

    HANDLE m_device = nullptr;
    std::deque<std::vector<std::string>> m_blocks;
    size_t m_due = 0; // blocks whose listener came
    std::set<HWND> m_served;
    UINT_PTR m_timer = 0;
};

// The simulated receiver when the program runs under its switch, else null.
CSimulatedRemote* GetSimulatedRemote();
void DestroySimulatedRemote();
