// The process-wide map of the threads' connections and what all of them
// share: where the database file lies, the server's address, the password
// of the database user and the collation clause of paths and names.
#pragma once

#include "mediadb/DBAccess.h"

#include <sys/file.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zqdba {

class CDBAccessMap {
public:
    CDBAccessMap() = default;
    ~CDBAccessMap();

    // The calling thread's connection, created unconnected when missing.
    CDBAccess* GetForThread();
    // The calling thread's connection, connected (repaired as needed);
    // throws CIBPPExtensionException when it cannot be connected.
    CDBAccess* GetDBAccessPtr();
    // 0, or 6 when the calling thread has no connection.
    int32_t Logout();
    int32_t GetUserID(int32_t* id);

    // The clause for a collation index (0 none, 1 paths and file names).
    std::string GetCollation_intern(int index);
    const std::string& DatabaseFile() const { return m_databaseFile; }
    void ForgetPassword();

    // Settles the database file once per process.
    void VerifyDBFolder();
    // Finds or creates a database folder; result as the registry helpers.
    int32_t GetDBFolder(std::string& folder, const std::string& userName);
    static int32_t CheckDirectory(const std::string& folder);

private:
    void CheckForInit(CDBAccess& access);
    void LookupPassword();
    // The collation of T_Filename.C_Filename in the thread's database,
    // recorded in the registry; the program's own without the table.
    std::string CollationOfFileNames();

    std::recursive_mutex m_lock;
    std::map<std::thread::id, std::unique_ptr<CDBAccess>> m_map;
    std::string m_userName;
    bool m_userDependent = false;
    bool m_objectsVerified = false;
    std::string m_databaseFolder;
    std::string m_databaseFile;
    std::string m_password;
    std::string m_collation;
    int m_aliveLock = -1; // held shared while the process uses the database
};

CDBAccessMap& GetDBAccessMap();

// The calling thread's database, connected.
inline IBPP::Database ThreadDatabase() { return GetDBAccessMap().GetDBAccessPtr()->GetDatabase(); }

// Hands the events posted to the thread's connection to their sinks; the
// thread that watches reads calls it, for example from its message loop.
void DispatchEvents();

// Takes a flock (LOCK_EX or LOCK_SH) on the file within the time, polling;
// false on time-out. The processes of the machine wait so for one another.
bool LockWithin(int fd, int milliseconds, int operation = LOCK_EX);

// A flock on a file, taken within the time and held while the object lives.
class CFileLock {
public:
    CFileLock(const std::string& path, int operation, int milliseconds);
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;
    bool Locked() const { return m_locked; }

private:
    int m_fd;
    bool m_locked = false;
};

// Gives the database user "orvex" the password on the server through the
// administrator's connected service manager, which it disconnects.
void ApplyUserPassword(IBPP::IService& service, const std::string& password);

// Asks the calling thread's connection to handle a failure: 1 repeat, 0 give up.
int HandleDBException(const IBPP::Exception& exception, CHandleExceptionState& state);

// The layer's entry points: connects the calling thread (trace level, trace
// file or null, append flag); 0 or the result code of the failure.
int32_t Login(int traceLevel, const char* traceFile, int append);
int32_t Logout();

} // namespace zqdba
