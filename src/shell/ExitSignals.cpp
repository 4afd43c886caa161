/*
 * Reads blocked signals from a signalfd on a watcher thread and posts them to the UI thread; an
 * eventfd wakes the watcher when it must end. BlockExitSignals has to come before Start, because
 * an unblocked signal takes its usual action instead of waiting in the signalfd.
 */
#include "shell/ExitSignals.h"

#include "platform/user/MessageQueue.h"
#include "platform/win32/ProgramThread.h"

#include <csignal>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t ExitSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

void BlockExitSignals()
{
    const sigset_t set = ExitSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

CExitSignalWatcher::~CExitSignalWatcher() { Stop(); }

bool CExitSignalWatcher::Start(DWORD uiThread)
{
    // A second Start leaves the running watcher, and its first thread id, in place.
    if (m_thread.joinable())
        return true;
    const sigset_t set = ExitSignals();
    m_signals = signalfd(-1, &set, SFD_CLOEXEC);
    m_stop = eventfd(0, EFD_CLOEXEC);
    if (m_signals < 0 || m_stop < 0) {
        // Closes whichever descriptor did open.
        Stop();
        return false;
    }
    m_thread = StartProgramThread([this, uiThread] {
        for (;;) {
            pollfd waits[2] = {{m_signals, POLLIN, 0}, {m_stop, POLLIN, 0}};
            if (poll(waits, 2, -1) < 0)
                continue;
            // Stop is tested first, so a signal arriving together with it is not posted.
            if (waits[1].revents)
                return;
            signalfd_siginfo info;
            if (read(m_signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
                ::PostThreadMessage(uiThread, WM_EXIT_REQUEST, info.ssi_signo, 0);
        }
    });
    return true;
}

void CExitSignalWatcher::Stop()
{
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        (void)!write(m_stop, &one, sizeof one);
        // The join must precede the closes, as the thread still polls both descriptors.
        m_thread.join();
    }
    if (m_signals >= 0)
        close(m_signals);
    if (m_stop >= 0)
        close(m_stop);
    m_signals = m_stop = -1;
}
