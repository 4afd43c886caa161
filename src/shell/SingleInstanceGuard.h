// Marks a running instance of the program and lets a later start find it.
// On this system a lock file stands for the named instance mutex: every
// instance holds a shared lock on it for its whole life, so it "exists"
// while any instance runs, and the first instance is the one that could
// lock it exclusively. Beside it each instance listens on a Unix-domain
// socket of its own, where it answers the instance check and raises its
// main window; that stands for the window enumeration of the check.
//
// Lock and sockets live in $XDG_RUNTIME_DIR, else in the per-user
// configuration folder. Sockets are made 0600 and a peer of another user
// is refused on both ends.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

// The folder the guard uses when none is given.
std::string DefaultInstanceFolder();

class CSingleInstanceGuard {
public:
    // `name` names the instance mark (the lock file is "<name>.lock", the
    // sockets "<name>.<instance>.sock"; the instance is the process id
    // unless given).
    CSingleInstanceGuard(std::string folder, std::string name, std::string instance = {});
    // Stops answering and gives the mark up.
    ~CSingleInstanceGuard();
    CSingleInstanceGuard(const CSingleInstanceGuard&) = delete;
    CSingleInstanceGuard& operator=(const CSingleInstanceGuard&) = delete;

    enum class Mark {
        Created,        // no other instance held it
        AlreadyExisted, // another instance runs; this one holds it too from now on
        Failed,         // the lock file could not be made (nothing is checked then)
    };
    Mark TakeMark();

    // Called on the guard's own thread for each request of another start;
    // its result is the answer sent back.
    using Answerer = std::function<long(const std::string& request)>;
    // Opens this instance's socket and answers on a thread of the guard.
    bool StartAnswering(Answerer answerer);
    // Closes the socket and joins the thread (the destructor does it too).
    void StopAnswering();

    // Asks every other running instance in turn: the socket of the first
    // that answers `expected` within `timeoutMs`, or nothing. Sockets of
    // instances that are gone are removed.
    std::optional<std::string> FindOther(const std::string& request, long expected, int timeoutMs) const;
    // One request to the instance at a socket: its answer, or nothing when
    // it did not answer within the timeout.
    static std::optional<long> AskAt(const std::string& socketPath, const std::string& request, int timeoutMs);

    const std::string& SocketPath() const { return m_socketPath; }

private:
    void Answer();
    void AnswerOne(int connection);

    std::string m_folder;
    std::string m_name;
    std::string m_socketPath;
    int m_lockFile = -1;
    int m_listener = -1;
    int m_stopEvent = -1;
    Answerer m_answerer;
    std::thread m_thread;
};
