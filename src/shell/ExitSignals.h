// SIGTERM and SIGINT end the program the orderly way: the signal becomes
// the exit command on the UI thread, so settings and the program ini are
// saved as at any other exit. The signals must be blocked before the
// program starts its first thread (every thread inherits the mask); a
// watcher thread then takes them and posts the exit request.
#pragma once

#include "platform/win32/Types.h"

#include <thread>

// Posted to the UI thread for a signal asking the program to end.
constexpr UINT WM_EXIT_REQUEST = 0x8000 + 0x3F1;

// Blocks SIGTERM and SIGINT for the calling thread and the threads it starts.
void BlockExitSignals();

class CExitSignalWatcher {
public:
    CExitSignalWatcher() = default;
    ~CExitSignalWatcher();
    CExitSignalWatcher(const CExitSignalWatcher&) = delete;
    CExitSignalWatcher& operator=(const CExitSignalWatcher&) = delete;

    // Posts WM_EXIT_REQUEST to `uiThread` for each signal taken.
    bool Start(DWORD uiThread);
    // Ends and joins the watcher's thread.
    void Stop();

private:
    int m_signals = -1;
    int m_stop = -1;
    std::thread m_thread;
};
