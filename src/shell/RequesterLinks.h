// What the requester asks of subsystems above it (the TV recorder, the
// remote control, the program's help); an empty entry gives the answer
// written beside it. Their start-up fills the entries.
#pragma once

#include "platform/user/UserTypes.h"

class CWnd;

struct RequesterLinks {
    bool (*IsRecorderMode)() = nullptr;                // false
    HWND (*GetRecorderWindow)() = nullptr;             // null
    void (*AddRemoteControlConsumer)(CWnd*) = nullptr; // nothing: the remote control cannot move among the buttons
    void (*RemoveRemoteControlConsumer)(CWnd*) = nullptr;
    void (*ShowHelpTopic)(DWORD helpId) = nullptr; // nothing
};

RequesterLinks& GetRequesterLinks();
