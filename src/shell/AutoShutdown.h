// Switching the computer off after a long job (a recording, an export, a
// disc burn): a count-down the user can stop, the use counted, the disc
// project saved, then the request to the system. The request never forces
// other programs closed, so their unsaved work is safe; by default it is
// only logged and remembered (the simulated backend), and it reaches the
// system only when the program ini's "Special" key "AutoShutdownSystem" is 1.
#pragma once

#include "platform/win32/Types.h"

#include <vector>

struct HWND__;
using HWND = HWND__*;

// Kinds of system exit.
constexpr UINT EWX_LOGOFF = 0;
constexpr UINT EWX_SHUTDOWN = 1;
constexpr UINT EWX_REBOOT = 2;
constexpr UINT EWX_POWEROFF = 8;

constexpr int kAutoShutdownCountDownSeconds = 120;

// Where a switch-off request goes; true when it was accepted.
class IShutdownBackend {
public:
    virtual ~IShutdownBackend() = default;
    virtual bool RequestExit(UINT exitKind) = 0;
};

// Logs each request and keeps it; the system is not touched.
class SimulatedShutdownBackend : public IShutdownBackend {
public:
    bool RequestExit(UINT exitKind) override;
    std::vector<UINT> requests;
};

// Asks the service manager to power off or restart, the ordinary way that
// lets programs refuse; other kinds are refused here.
class SystemShutdownBackend : public IShutdownBackend {
public:
    bool RequestExit(UINT exitKind) override;
};

// null: the backend the program ini chooses.
void SetShutdownBackend(IShutdownBackend* backend);
IShutdownBackend& GetShutdownBackend();

// 0 when the count-down was stopped, else whether the system accepted the
// power-off. extraExitFlags, when not 0, are requested first.
int RunAutoShutdown(UINT extraExitFlags = 0);
