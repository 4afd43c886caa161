// The X10 source of remote-control commands: the bridge module reports the
// radio receiver's events; a key's code maps to a command through the key
// map, and the command goes straight to the consumers with the event's
// state, without merging repeats. The receiver sends each event several
// times: the same code and state within a second count once.
#pragma once

#include "maintenance/RemoteControlManager.h"
#include "maintenance/X10Bridge.h"

#include <ctime>
#include <string>

class CX10RemoteControl : public CRemoteControl {
public:
    // Loads the bridge from the program folder (by absolute path, never from
    // the library search path) and asks it for a receiver.
    explicit CX10RemoteControl(CRemoteControlManager* manager);
    // With a bridge inside the program (the simulated receiver).
    CX10RemoteControl(CRemoteControlManager* manager, X10SetEventCallbackCall setCallback,
                      X10GetReceiverPresentCall receiverPresent);
    ~CX10RemoteControl() override;
    CX10RemoteControl(const CX10RemoteControl&) = delete;
    CX10RemoteControl& operator=(const CX10RemoteControl&) = delete;

    bool IsAvailable() const override { return m_available; }

    // One event with its seven values as text (null: the value is absent).
    void OnEvent(const char* const values[kX10EventArguments]);

    // "d.m.yyyy h:mm:ss" as seconds; false unless six numbers are read.
    static bool ParseTimeStamp(const char* text, time_t* seconds);

private:
    static void EventCallback(void* context, VARIANT kind, VARIANT address, VARIANT code, VARIANT state, VARIANT time,
                              VARIANT extra1, VARIANT extra2);
    // True for a repeat of the last accepted event; remembers a new one.
    bool IsDuplicate(const std::string& code, int state, const char* timeStamp);
    void Connect(X10SetEventCallbackCall setCallback, X10GetReceiverPresentCall receiverPresent);

    void* m_module = nullptr; // the bridge module, null without one
    X10SetEventCallbackCall m_setCallback = nullptr;
    bool m_available = false;
    time_t m_lastTime = 0;
    std::string m_lastCode;
    int m_lastState = -2;
};
