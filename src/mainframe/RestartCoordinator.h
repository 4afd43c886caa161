// The program's side of a restart: it starts the restart program with one
// end of a socket pair of its own, hands it the program's path and the
// files with what to do with each, tells it which process to wait for, and
// closes the main frame. Only that child is spoken to.
#pragma once

#include <functional>
#include <string>
#include <vector>

// File flags: install each file and delete it afterwards; pass each as a
// plain entry.
constexpr int RESTART_INSTALL_AND_DELETE = 0x1;
constexpr int RESTART_PLAIN_ENTRIES = 0x2;

class CRestartCoordinator {
public:
    enum State {
        IDLE = 1,
        STARTED = 2,
        HANDING_OVER = 3,
        HANDED_OVER = 4,
        CLOSE_REQUESTED = 5,
        START_FAILED = 7,
        DESTROYED = 8,
    };

    // restartProgram: the companion beside the program; programPath: what
    // it starts again.
    CRestartCoordinator(std::string restartProgram, std::string programPath, std::string downloadFolder);
    ~CRestartCoordinator();
    CRestartCoordinator(const CRestartCoordinator&) = delete;
    CRestartCoordinator& operator=(const CRestartCoordinator&) = delete;

    // Queues the files and starts the restart program; during a restart
    // under way the files are only added. True when it was started.
    bool RestartWithFiles(const std::vector<std::string>& files, int fileFlags);
    bool RestartWithFile(const std::string& file, int fileFlags) { return RestartWithFiles({file}, fileFlags); }
    // Another companion started in place of the restart program (the
    // updater), with no files; the same hand-over follows.
    bool StartInstead(const std::string& program);
    // The child reported ready (616): the hand-over, then the frame closes.
    bool OnRestartProgramReady();
    State GetState() const { return m_state; }
    // Asked when the hand-over comes without a main frame to close (at
    // start-up): true goes on (the work follows the program's end), false
    // cancels the restart. The program asks the user (message 3417).
    void SetGoOnWithoutFrameQuestion(std::function<bool()> question) { m_goOnWithoutFrame = std::move(question); }

private:
    bool Begin(const std::vector<std::string>& files, int fileFlags, const std::string& program);
    bool Start(const std::string& program);
    bool HandOver();
    void CloseChannel();

    std::string m_restartProgram, m_programPath, m_downloadFolder;
    State m_state = IDLE;
    int m_fileFlags = 0;
    std::vector<std::string> m_files;
    int m_channel = -1;
    int m_child = -1;
    std::function<bool()> m_goOnWithoutFrame;
};
