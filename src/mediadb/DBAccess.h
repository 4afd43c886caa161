// One database connection of one thread: its attachment, the repairs the
// exception handling runs on it, and the database user id of the user.
#pragma once

#include "mediadb/HandleExceptionState.h"
#include "platform/ibpp/Ibpp.h"

#include <cstdint>
#include <map>
#include <string>

namespace zqdba {

class CDBAccess {
public:
    CDBAccess() = default;
    virtual ~CDBAccess();
    CDBAccess(const CDBAccess&) = delete;
    CDBAccess& operator=(const CDBAccess&) = delete;

    bool IsConnected() const { return m_database != nullptr; }
    // Throws when unconnected.
    IBPP::Database GetDatabase() const;
    void Connect(const std::string& file, const std::string& host, const std::string& password);
    void ReleaseDatabase() { m_database.reset(); }
    const std::string& LastErrorText() const { return m_lastError; }
    void SetLastErrorText(const CHandleExceptionState& state) { m_lastError = state.message.str(); }

    // 1: repeat the failed operation; 0: give up (result and text in the state).
    int HandleException(const IBPP::Exception& exception, CHandleExceptionState& state);

    int CreateDB(CHandleExceptionState& state);
    int Reconnect(CHandleExceptionState& state);
    int RestartServer(CHandleExceptionState& state);
    int32_t ShutdownServer();
    int CheckRightsOnDBDir(CHandleExceptionState& state);
    int VerifyDBObjectsOnError(CHandleExceptionState& state);
    int RemoveDoublesFromTCatAssign(CHandleExceptionState& state);
    int CallUniqueVolumeProc(CHandleExceptionState& state);
    // Updates the rows without a value of each unique key that allows NULLs, once per handling.
    int RecreateUniqueConstraints(CHandleExceptionState& state);
    int ShutdownServerOnError(CHandleExceptionState& state);
    int ResetGeneratedPassword(CHandleExceptionState& state);
    // Diagnostics appended to the state's message.
    void ReportSecurityDatabase(CHandleExceptionState& state);
    void ReportCollation(CHandleExceptionState& state);

    void VerifyDBObjects();
    void CleanupDynamicObjects();

    // Each sink hears its events through a block of its own: a block holds
    // at most 15 events.
    void DefineEvent(const std::string& name, IBPP::EventInterface* sink);
    void RemoveEvent(IBPP::EventInterface* sink);
    // Runs the handlers of the events posted since the last call.
    void DispatchEvents();

    uint16_t GetUserID() { return GetUserID_local(true); }
    uint16_t GetUserID_local(bool allowInsert);

private:
    const std::string& Charset();
    IBPP::Database MakeDatabase(const std::string& createParams) const;
    int HandleFileAccess(const IBPP::Exception& exception, CHandleExceptionState& state);
    // Once per handling; false when the connection switched already.
    bool SwitchToTcp(CHandleExceptionState& state);
    // Runs a repair's own work, handling its failures in the same state.
    template <typename Work>
    int RepairWithRetries(CHandleExceptionState& state, Work work);

    IBPP::Database m_database;
    std::map<IBPP::EventInterface*, IBPP::Events> m_events;
    std::string m_password;
    std::string m_host;
    std::string m_lastError;
    bool m_userIdUnknown = true;
    uint16_t m_userId = 0;
    std::string m_charset;
    std::string m_file;
};

// A transaction of the connection's database with the given access.
IBPP::Transaction StartTransaction(const IBPP::Database& database, IBPP::TAM access, IBPP::TIL isolation);

} // namespace zqdba
