/*
 * Starts a companion program with a socket pair and hands a restart over to it. Begin queues the
 * files and moves from IDLE to STARTED; OnRestartProgramReady must follow, and it waits for the
 * child's answer, sends the plan and posts the close of the main frame. The child acts only after
 * the closing message, wait or cancel, so what was sent before it can still be called off. The
 * state decides which calls are accepted.
 */
#include "mainframe/RestartCoordinator.h"

#include "core/MainFrameServices.h"
#include "listeners/DiscServices.h"
#include "mainframe/RestartChannel.h"
#include "platform/user/Messages.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

extern char** environ;

namespace {

// The restart program reads its end of the pair as descriptor 3.
constexpr int kChildChannel = 3;

} // namespace

CRestartCoordinator::CRestartCoordinator(std::string restartProgram, std::string programPath,
                                         std::string downloadFolder)
    : m_restartProgram(std::move(restartProgram)), m_programPath(std::move(programPath)),
      m_downloadFolder(std::move(downloadFolder))
{
}

CRestartCoordinator::~CRestartCoordinator()
{
    // Closing the channel before the final message makes a waiting child read the end of the
    // stream and give up its plan.
    CloseChannel();
    m_files.clear();
    m_state = DESTROYED;
}

void CRestartCoordinator::CloseChannel()
{
    if (m_channel >= 0)
        ::close(m_channel);
    m_channel = -1;
}

bool CRestartCoordinator::RestartWithFiles(const std::vector<std::string>& files, int fileFlags)
{
    return Begin(files, fileFlags, m_restartProgram);
}

bool CRestartCoordinator::StartInstead(const std::string& program) { return Begin({}, 0, program); }

bool CRestartCoordinator::Begin(const std::vector<std::string>& files, int fileFlags, const std::string& program)
{
    // One set of flags serves the whole queue, so the last call's flags apply to files queued
    // earlier too.
    m_fileFlags = fileFlags;
    if (m_state == STARTED) {
        m_files.insert(m_files.end(), files.begin(), files.end());
        return false;
    }
    // The disc project is asked about only when the state allows a start. If that query says no,
    // the state stays IDLE and nothing has been queued.
    if (m_state != IDLE || !GetDiscServices().QueryCloseDiscProject())
        return false;
    m_files.insert(m_files.end(), files.begin(), files.end());
    m_state = STARTED;
    if (!Start(program)) {
        m_state = START_FAILED;
        return false;
    }
    return true;
}

bool CRestartCoordinator::Start(const std::string& program)
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both ends close on exec, but the copy made by dup2 does not, so the child is left with
    // descriptor 3 alone.
    posix_spawn_file_actions_adddup2(&actions, pair[1], kChildChannel);
    const std::string channel = std::to_string(kChildChannel);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(channel.c_str()),
                          const_cast<char*>(m_downloadFolder.c_str()), nullptr};
    pid_t child = -1;
    const int result = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    // The parent also gives up the child's end, so that a child that exits shows up as the end of
    // the stream and not as a silent wait.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (result != 0) {
        ::close(pair[0]);
        return false;
    }
    // A restart program that never answers must not hold the program up.
    const timeval limit{5, 0};
    ::setsockopt(pair[0], SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    m_channel = pair[0];
    m_child = child;
    return true;
}

bool CRestartCoordinator::OnRestartProgramReady()
{
    if (m_state != STARTED || m_channel < 0)
        return false;
    // The ready answer must come from the child that was started.
    RestartMessage ready;
    if (!ReceiveRestartMessage(m_channel, &ready) || ready.command != RESTART_READY || ready.argument != m_child) {
        CloseChannel();
        return false;
    }
    m_state = HANDING_OVER;
    if (!HandOver()) {
        CloseChannel();
        return false;
    }
    // Without a frame to close the user decides first: the restart program
    // either waits for the program's end or is told to cancel.
    if (!GetMainFrameServices().GetMainFrameHwnd() && m_goOnWithoutFrame && !m_goOnWithoutFrame()) {
        // Clearing the files and going back to IDLE lets a later restart begin with an empty
        // queue.
        SendRestartMessage(m_channel, {RESTART_CANCEL, 0, {}});
        CloseChannel();
        m_files.clear();
        m_state = IDLE;
        return false;
    }
    const bool waiting = SendRestartMessage(m_channel, {RESTART_WAIT_FOR, long(::getpid()), {}});
    CloseChannel();
    if (!waiting)
        return false;
    m_state = CLOSE_REQUESTED;
    GetMainFrameServices().PostToMainFrame(WM_CLOSE, 0, 0);
    return true;
}

bool CRestartCoordinator::HandOver()
{
    if (m_programPath.empty() || !SendRestartMessage(m_channel, {RESTART_PROGRAM, 0, m_programPath}))
        return false;
    for (const std::string& file : m_files) {
        bool sent = true;
        // Plain entries take precedence over the install flag. With RESTART_INSTALL_AND_DELETE the
        // file /d/a.bin goes out as two messages, an install and then a "Delete\t" entry with the
        // same path; with no flags it is the install alone.
        if (m_fileFlags & RESTART_PLAIN_ENTRIES) {
            sent = SendRestartMessage(m_channel, {RESTART_ENTRY, 0, file});
        } else {
            sent = SendRestartMessage(m_channel, {RESTART_INSTALL, 0, file});
            if (sent && (m_fileFlags & RESTART_INSTALL_AND_DELETE))
                sent = SendRestartMessage(m_channel, {RESTART_ENTRY, 0, "Delete\t" + file});
        }
        if (!sent)
            return false;
    }
    m_state = HANDED_OVER;
    return true;
}
