// The one place that decides, for one failure, which repair runs and
// whether the failed operation is repeated.
#include "mediadb/Constraints.h"
#include "mediadb/DBAccess.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBConfig.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

namespace zqdba {

namespace {

// Engine status codes the handling tells apart.
enum EngineCode : int {
    kArithmetic = 335544321,
    kConsistencyCheck = 335544333,
    kConversionError = 335544334,
    kIoError = 335544344,
    // An update conflict with a client that holds the row reports a deadlock.
    kDeadlock = 335544336,
    kLockConflict = 335544345,
    kNotValid = 335544347,
    kUniqueViolation = 335544349,
    kMetadataUpdate = 335544351,
    kSystemCallFailed = 335544373,
    kUnavailable = 335544375,
    kRelationLock = 335544475,
    kRecordLock = 335544476,
    kLoginRefused = 335544472,
    kOutOfServerMemory = 335544430,
    kUserException = 335544517,
    kDsqlError = 335544569,
    kUnknownTable = 335544580,
    kSingletonRows = 335544652,
    kSecurityDatabase = 335544653,
    kNetworkError = 335544721,
    kConnectionLost = 335544741,
    // Over TCP a server that went away shows as a failed read or write.
    kNetworkRead = 335544726,
    kNetworkWrite = 335544727,
    kServerShutdown = 335544792,
    kRightsOnDir = 336330817,
    kEngine336330797 = 336330797,
};

std::string Described(const IBPP::Exception& exception)
{
    return std::string(exception.Origin()) + " :\n" + exception.ErrorMessage() + "\n";
}

int GiveUp(const IBPP::Exception& exception, CHandleExceptionState& state)
{
    state.AppendException(exception);
    if (state.result >= 0)
        state.result = kResultFailed;
    DBTrace(1, "CDBAccess::Could not handle exception :\n" + Described(exception));
    return 0;
}

} // namespace

int CDBAccess::HandleException(const IBPP::Exception& exception, CHandleExceptionState& state)
{
    DBTrace(3, "CDBAccess::HandleException - Goint to Handle\n" + Described(exception));
    if (exception.SqlCode() == DB_SELF_GENERATED_SQL_ERR) {
        if (auto* own = dynamic_cast<const CIBPPExtensionException*>(&exception))
            state.result = own->Result();
        else
            DBTrace(1,
                    "CDBAccess::HandleException exception with SQL code DB_SELF_GENERATED_SQL_ERR couldn't be "
                    "casted to CIBPPExtensionException" +
                        Described(exception));
        return GiveUp(exception, state);
    }
    auto handledOr = [&](int repaired) { return repaired == 1 ? 1 : GiveUp(exception, state); };
    switch (exception.EngineCode()) {
    case kConsistencyCheck: {
        static std::atomic<bool> traced{false};
        if (!traced.exchange(true))
            DBTrace(1, Described(exception));
        return GiveUp(exception, state);
    }
    case kIoError:
    case kSystemCallFailed: return handledOr(HandleFileAccess(exception, state));
    case kRightsOnDir: return handledOr(CheckRightsOnDBDir(state));
    case kDeadlock:
    case kLockConflict:
    case kRelationLock:
    case kRecordLock:
        DBTrace(2, exception.EngineCode() == kDeadlock       ? "isc_deadlock"
                   : exception.EngineCode() == kLockConflict ? "isc_lock_conflict"
                   : exception.EngineCode() == kRelationLock ? "isc_relation_lock"
                                                             : "isc_record_lock");
        return handledOr(state.WaitAndRetry() ? 1 : 0);
    case kUniqueViolation:
        if (std::string(exception.ErrorMessage()).find("UK_TCATASSIGN") == std::string::npos)
            return GiveUp(exception, state);
        if (RemoveDoublesFromTCatAssign(state) == 1)
            return 1;
        state.message << "- Remove doubles not succeeded: Going to shutdown server !!!\n\n" << Described(exception);
        return handledOr(ShutdownServerOnError(state));
    case kMetadataUpdate:
        if (state.WaitAndRetry())
            return 1;
        state.message << "- Timed out: Going to shutdown DB server!!!\n\n" << Described(exception);
        DBTrace(1, Described(exception));
        return handledOr(ShutdownServerOnError(state));
    case kUnavailable:
    case kNetworkError:
    case kServerShutdown:
        DBTrace(3, "CDBAccess::HandleException_intern() - " + Described(exception));
        if (RestartServer(state) == 1)
            return 1;
        if (state.result >= 0)
            state.result = kResultServerNotStarted;
        return GiveUp(exception, state);
    // Both tell of volume rows made before the unique volume column was filled.
    case kNotValid:
    case kSingletonRows:
        if (std::string(exception.ErrorMessage())
                .find(exception.EngineCode() == kNotValid ? "C_UNIQUEVOLUME" : "C_RefVolumeID=(SELECT") ==
            std::string::npos)
            return GiveUp(exception, state);
        return handledOr(CallUniqueVolumeProc(state));
    case kOutOfServerMemory: state.result = kResultOutOfMemory; return GiveUp(exception, state);
    case kLoginRefused: return handledOr(ResetGeneratedPassword(state));
    case kUserException:
        DBTrace(3, "self defined exception :\n" + Described(exception));
        return GiveUp(exception, state);
    case kDsqlError:
    case kUnknownTable: return handledOr(VerifyDBObjectsOnError(state));
    case kSecurityDatabase:
        if (SwitchToTcp(state))
            return 1;
        state.message << "- Still on TCP/IP: Going to check rights on DB dir\n\n" << Described(exception);
        if (CheckRightsOnDBDir(state) == 1)
            return 1;
        ReportSecurityDatabase(state);
        return GiveUp(exception, state);
    case kConnectionLost:
    case kNetworkRead:
    case kNetworkWrite: return handledOr(Reconnect(state));
    case kEngine336330797: state.result = kResultEngine336330797; return GiveUp(exception, state);
    case kConversionError:
        if (RecreateUniqueConstraints(state) == 1)
            return 1;
        ReportCollation(state);
        return GiveUp(exception, state);
    case kArithmetic: return GiveUp(exception, state);
    default:
        DBTrace(1, "CDBAccess::Could not handle exception :\n\n" + Described(exception));
        return GiveUp(exception, state);
    }
}

int CDBAccess::HandleFileAccess(const IBPP::Exception& exception, CHandleExceptionState& state)
{
    std::error_code error;
    if (std::filesystem::exists(m_file, error) && state.TakeFlag(kFlagRepeatedIO))
        return 1;
    state.message << "- Could not access: \"" << m_file << "\" - going to create DB file\n\n" << Described(exception);
    if (!std::filesystem::exists(m_file, error) && CreateDB(state) == 1)
        return 1;
    state.message << "- Creating DB failed: going to switch to TCP/IP connect\n\n";
    if (SwitchToTcp(state))
        return 1;
    state.message << "- till on TCP/IP : going to check rights on DB dir\n\n";
    return CheckRightsOnDBDir(state);
}

bool CDBAccess::SwitchToTcp(CHandleExceptionState& state)
{
    // Connections always go over TCP/IP to 127.0.0.1: the switch is one
    // more repeat, in which the file may be created again.
    if (!state.TakeFlag(kFlagSwitchedToTcp))
        return false;
    state.flags &= static_cast<uint16_t>(~kFlagCreateDB);
    return true;
}

int CDBAccess::CheckRightsOnDBDir(CHandleExceptionState& state)
{
    if (!state.TakeFlag(kFlagRightsOnDir))
        return 0;
    // The server runs as this user: the folder must let its owner in.
    std::filesystem::path folder = std::filesystem::path(m_file).parent_path();
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || info.st_uid != geteuid()) {
        DBTrace(2, "CDBAccess::CheckRightsOnDBDir() could not get attributes of DB dir.");
        return 0;
    }
    if ((info.st_mode & S_IRWXU) == S_IRWXU)
        return 1;
    return chmod(folder.c_str(), info.st_mode | S_IRWXU) == 0 ? 1 : 0;
}

template <typename Work>
int CDBAccess::RepairWithRetries(CHandleExceptionState& state, Work work)
{
    for (;;) {
        try {
            work();
            return 1;
        } catch (const IBPP::Exception& exception) {
            if (HandleException(exception, state) != 1 || !state.CountRetry())
                return 0;
        }
    }
}

int CDBAccess::VerifyDBObjectsOnError(CHandleExceptionState& state)
{
    if (!state.TakeFlag(kFlagVerifyObjects))
        return 0;
    return RepairWithRetries(state, [this] { VerifyDBObjects(); });
}

int CDBAccess::RemoveDoublesFromTCatAssign(CHandleExceptionState& state)
{
    if (!state.TakeFlag(kFlagRemoveDoubles))
        return 0;
    // Keeps the first copy of every assignment.
    int removed = RepairWithRetries(state, [this] {
        IBPP::Transaction transaction = StartTransaction(GetDatabase(), IBPP::amWrite, IBPP::ilConcurrency);
        IBPP::Statement statement = IBPP::StatementFactory(GetDatabase(), transaction);
        statement->Execute(
            "DELETE FROM T_CatAssign A WHERE EXISTS (SELECT 1 FROM T_CatAssign B WHERE "
            "B.C_RefFileID=A.C_RefFileID AND B.C_RefCategoryID=A.C_RefCategoryID AND "
            "B.RDB$DB_KEY<A.RDB$DB_KEY)");
        statement.reset();
        transaction->Commit();
    });
    if (removed != 1)
        DBTrace(1, "CDBAccess::RemoveDoublesFromTCatAssign :\n" + state.message.str());
    return removed;
}

int CDBAccess::CallUniqueVolumeProc(CHandleExceptionState& state)
{
    if (!IsConnected())
        return 0;
    if (!state.TakeFlag(kFlagUniqueVolumeRunning))
        return 0;
    DBTrace(3, "CDBAccess::CallUniqueVolumeProc");
    int repaired = RepairWithRetries(state, [this] {
        IBPP::Transaction transaction = StartTransaction(GetDatabase(), IBPP::amWrite, IBPP::ilConcurrency);
        IBPP::StatementFactory(GetDatabase(), transaction)->Execute("EXECUTE PROCEDURE SP_FILL_UNIQUE_VOLUME_COLUMN");
        transaction->Commit();
    });
    // A later failure of the caller may run the procedure again.
    state.flags &= static_cast<uint16_t>(~kFlagUniqueVolumeRunning);
    return repaired;
}

int CDBAccess::RecreateUniqueConstraints(CHandleExceptionState& state)
{
    if (!state.TakeFlag(kFlagRecreateUniques) || !IsConnected())
        return 0;
    DBTrace(3, "CDBAccess::RecreateUniqueConstraints");
    return RepairWithRetries(state, [this] {
        IBPP::Transaction transaction = StartTransaction(GetDatabase(), IBPP::amWrite, IBPP::ilConcurrency);
        CConstraints().UpdateNullEnabled(transaction, GetDatabase(), true);
        transaction->Commit();
    });
}

int CDBAccess::ShutdownServerOnError(CHandleExceptionState& state)
{
    if (!state.TakeFlag(kFlagShutdown))
        return 0;
    ReleaseDatabase();
    ShutdownServer();
    return 1;
}

int CDBAccess::ResetGeneratedPassword(CHandleExceptionState& state)
{
    if (!state.TakeFlag(kFlagResetPassword))
        return 0;
    // The next attempt reads the stored password again: another process
    // may have made it anew since this one read it.
    GetDBAccessMap().ForgetPassword();
    const std::string stored = StoredUserPassword();
    if (stored.empty() || stored.substr(0, 31) != m_password)
        return 1;
    // The server lost the stored password: it gets that one back, never a
    // new one, so the other processes sharing the database keep theirs.
    return RepairWithRetries(state, [&] {
        IBPP::Service service = IBPP::ServiceFactory(ServerHost(), "SYSDBA", AdministratorPassword());
        service->Connect();
        ApplyUserPassword(*service, stored);
    });
}

} // namespace zqdba
