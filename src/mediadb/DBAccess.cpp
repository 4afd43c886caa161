/*
 * Carries out the work on one thread's connection: opening and closing it, creating the database
 * file, dropping a broken attachment, dispatching events and finding the user's id. Connect stores
 * file, host and password, and CreateDB reuses them, so a connection attempt has to come before a
 * creation. The repair methods answer 1 when the failed operation may be repeated and 0 when not,
 * and they draw on the flags and retry count of the state passed in. A set m_database is what
 * counts as connected.
 */
#include "mediadb/DBAccess.h"

#include "mediadb/DBAccessMap.h"
#include "mediadb/DBConfig.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"

#include <unistd.h>

#include <vector>

namespace zqdba {

namespace {

// ApplyUserPassword creates this user and grants it the right to make databases; the name must be
// the same in both places.
constexpr const char* kUser = "orvex";

std::string OriginAndMessage(const IBPP::Exception& exception)
{
    return std::string(exception.Origin()) + " :\n" + exception.ErrorMessage();
}

} // namespace

// With lrNoWait a lock conflict fails at once instead of blocking the thread.
IBPP::Transaction StartTransaction(const IBPP::Database& database, IBPP::TAM access, IBPP::TIL isolation)
{
    IBPP::Transaction transaction = IBPP::TransactionFactory(database, access, isolation, IBPP::lrNoWait);
    transaction->Start();
    return transaction;
}

CDBAccess::~CDBAccess()
{
    // The event blocks were made on the database, so they go before it is disconnected.
    m_events.clear();
    if (!m_database)
        return;
    try {
        m_database->Disconnect();
    } catch (const IBPP::Exception& exception) {
        // An exception leaving a destructor would end the program, so the failure is only recorded
        // and traced.
        m_lastError = OriginAndMessage(exception);
        DBTrace(1, "CDBAccess::~CDBAccess() execption! " + m_lastError);
    }
}

IBPP::Database CDBAccess::GetDatabase() const
{
    if (!m_database)
        throw CIBPPExtensionException(kResultOutOfMemory, "Unable to allocate memory from operating system",
                                      "DBAccess line " + std::to_string(__LINE__));
    return m_database;
}

const std::string& CDBAccess::Charset()
{
    if (m_charset.empty()) {
        m_charset = ReadConfigString("Charset");
        if (m_charset.empty())
            m_charset = "UTF8";
    }
    return m_charset;
}

// Reads m_charset as it stands and cannot fill it, being const. Callers run Charset() first.
IBPP::Database CDBAccess::MakeDatabase(const std::string& createParams) const
{
    IBPP::Database database = IBPP::DatabaseFactory(m_host, m_file, kUser, m_password, "", m_charset, createParams);
    if (!database)
        throw CIBPPExtensionException(kResultOutOfMemory, "Unable to allocate memory from operating system",
                                      "DBAccess line " + std::to_string(__LINE__));
    return database;
}

// Does nothing on an open connection, even if the arguments differ from the earlier ones.
void CDBAccess::Connect(const std::string& file, const std::string& host, const std::string& password)
{
    if (m_database)
        return;
    m_file = file;
    m_host = host;
    m_password = password.substr(0, 31);
    Charset();
    // The member is set only after Connect has succeeded, so a failed attempt does not pass for a
    // connection.
    IBPP::Database database = MakeDatabase("");
    database->Connect();
    m_database = database;
}

// Works on a handle of its own and closes it again; m_database stays untouched, and the repeated
// operation has to connect.
int CDBAccess::CreateDB(CHandleExceptionState& state)
{
    if (!state.TakeFlag(kFlagCreateDB))
        return 0;
    for (;;) {
        try {
            // UTF8 keys of VARCHAR(252) need pages of 8192 bytes.
            IBPP::Database database = MakeDatabase(" PAGE_SIZE = 8192 DEFAULT CHARACTER SET " + Charset() + " ");
            database->Create(3);
            database->Disconnect();
            return 1;
        } catch (const IBPP::Exception& exception) {
            // Each failed round counts two retries in the state it shares with the caller's
            // handling.
            if (HandleException(exception, state) != 1 || !state.CountRetry() || !state.CountRetry())
                return 0;
        }
    }
}

// Leaves the object unconnected, so that the next GetDBAccessPtr of the thread connects anew.
int CDBAccess::Reconnect(CHandleExceptionState& state)
{
    if (!state.TakeFlag(kFlagReconnect))
        return 0;
    IBPP::Database database = std::move(m_database);
    m_database.reset();
    if (!database)
        return 1;
    try {
        database->Disconnect();
    } catch (const IBPP::Exception& exception) {
        // The server dropped the attachment: the handle is gone either way.
        DBTrace(3, "CDBAccess::Reconnect " + OriginAndMessage(exception));
    }
    return 1;
}

void CDBAccess::DefineEvent(const std::string& name, IBPP::EventInterface* sink)
{
    IBPP::Events& events = m_events[sink];
    if (!events)
        events = IBPP::EventsFactory(GetDatabase());
    events->Add(name, sink);
}

void CDBAccess::RemoveEvent(IBPP::EventInterface* sink) { m_events.erase(sink); }

void CDBAccess::DispatchEvents()
{
    // A handler may remove its sink or another one.
    std::vector<std::pair<IBPP::EventInterface*, IBPP::Events>> blocks(m_events.begin(), m_events.end());
    // The copied handles keep each block alive while its own handler removes it. Comparing the
    // handle as well as the sink skips a sink that was removed and defined again with a new block.
    for (const auto& [sink, events] : blocks) {
        auto still = m_events.find(sink);
        if (still != m_events.end() && still->second == events)
            events->Dispatch();
    }
}

// Looks the user up by name and caches the id. When the row is missing it inserts one, commits and
// calls itself with allowInsert false, so a row that still cannot be found ends in an exception
// and not in another insert.
uint16_t CDBAccess::GetUserID_local(bool allowInsert)
{
    if (!m_database)
        throw CIBPPExtensionException(kResultFailed, "not initialized", "CDBAccess::GetUserID_local");
    if (!m_userIdUnknown)
        return m_userId;
    IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConsistency);
    std::string name = CurrentUserName();
    if (name.empty())
        throw CIBPPExtensionException(kResultFailed, "GetUserName failed", "CDBAccess::GetUserID_local");
    IBPP::Statement statement = IBPP::StatementFactory(m_database, transaction);
    const std::string select = "SELECT C_UserID FROM T_User WHERE C_User=?";
    DBTrace(3, "CDBAccess::GetUserID_local : " + select);
    statement->Prepare(select);
    statement->Set(1, name);
    statement->Execute();
    int16_t id = 0;
    // Get answers true for NULL, so a NULL id counts as not found.
    if (statement->Fetch() && !statement->Get(1, id)) {
        m_userId = static_cast<uint16_t>(id);
        m_userIdUnknown = false;
        return m_userId;
    }
    if (!allowInsert)
        throw CIBPPExtensionException(kResultFailed, "Could not insert user!", "CDBAccess::GetUserID_local");
    const std::string insert = "INSERT INTO T_User (C_User) VALUES(?)";
    DBTrace(3, "CDBAccess::GetUserID_local - INSERT USER :" + insert);
    statement->Prepare(insert);
    statement->Set(1, name);
    statement->Execute();
    statement.reset();
    transaction->Commit();
    return GetUserID_local(false);
}

} // namespace zqdba
