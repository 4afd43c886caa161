// The program's own instance of the database server, standing in for the
// server installation of the program's set-up: a folder that holds the
// instance's whole configuration (firebird.conf written by us, so that the
// packaged file never counts), its security database, the administrator's
// password file and the pid of its running server.
//
// The server is the packaged program, started with FIREBIRD naming the
// instance folder and FIREBIRD_LOCK its lock folder; it listens on
// 127.0.0.1 only, on the instance's port, and outlives the program that
// started it. It is stopped by its recorded pid, checked against the
// program file and the start time of that process, never by name.
#pragma once

#include <string>

namespace fbinstance {

// The packaged server program; tests skip when it is absent.
std::string ServerProgram();

// The connection prefix of the instance's server: "127.0.0.1/port".
std::string ServerAddress(int port);

// Readies the folder (created 2770 when missing) for a server on the
// port: writes firebird.conf whole, copies the packaged files the server
// reads from its root and makes the security database with a random SYSDBA
// password kept in sysdba.password (0600) when it is not there. Runs under
// the folder's start.lock, so that two processes never ready or start
// one folder at the same time. False with the reason in error.
bool PrepareInstance(const std::string& folder, int port, std::string& error);

enum class ServerStart {
    Ready,        // the server accepts connections
    NotStarted,   // the instance could not be readied or the server not spawned
    NotAnswering, // the server runs but did not answer in time
};

// Readies the instance and starts its server unless the server recorded in
// server.pid still runs; waits until it accepts connections (a TCP connect
// every 100 ms, 10 s at most). The reason of a failure goes to error.
[[nodiscard]] ServerStart StartServer(const std::string& folder, int port, std::string& error);

// Stops the server recorded in server.pid when it is still that server.
// True when no server of the folder runs afterwards.
bool StopServer(const std::string& folder);

// The pid in server.pid when that process is still the instance's server, else 0.
int RunningServerPid(const std::string& folder);

// Whether something accepts TCP connections on 127.0.0.1 at the port.
bool IsListening(int port);

// A secret file's content without the final line break ("" when unreadable).
std::string ReadSecret(const std::string& path);
// Writes a secret file readable by its owner (and by group when shared).
bool WriteSecret(const std::string& path, const std::string& secret, bool groupReadable);
// A random password of letters and digits.
std::string RandomPassword(size_t length);

} // namespace fbinstance
