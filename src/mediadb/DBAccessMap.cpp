/*
 * Keeps one CDBAccess per thread and does the process-wide work that comes before a connection can
 * be used. GetDBAccessPtr leads through it in a fixed order: find the folder, get the password,
 * connect, then clean up and verify the database objects. The folder, password and verified flag
 * are shared by all threads under m_lock, while lock files order the same steps between processes.
 * Failures go to the HandleException of the thread's connection, which decides whether the whole
 * sequence is repeated. Login wraps this and turns exceptions into result codes.
 */
#include "mediadb/DBAccessMap.h"

#include "mediadb/Collations.h"
#include "mediadb/DBConfig.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/SplitPath.h"
#include "platform/ibpp/ServerInstance.h"
#include "platform/mmio/FileSystem.h"
#include "platform/shell/Shell.h"
#include "platform/win32/Environment.h"
#include "platform/win32/Sync.h"

#include <fcntl.h>
#include <sys/file.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <new>
#include <system_error>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <vector>

namespace zqdba {

namespace fs = std::filesystem;

namespace {

// With these two values LockWithin sleeps at most 400 times, 20000 / 50, before it gives up.
constexpr int kInitWaitMs = 20000;
constexpr int kInitPollMs = 50;

// The application-data folder, else the documents folder (both made when
// missing), else the root of the first fixed drive; empty when none is had.
std::string ApplicationDataFolder(bool userDependent)
{
    char folder[MAX_PATH] = {};
    for (int kind : {userDependent ? CSIDL_APPDATA : CSIDL_COMMON_APPDATA,
                     userDependent ? CSIDL_PERSONAL : CSIDL_COMMON_DOCUMENTS})
        if (SHGetFolderPath(nullptr, kind | CSIDL_FLAG_CREATE, nullptr, 0, folder) == S_OK && *folder)
            return folder;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const char root[] = {letter, ':', '\\', '\0'};
        if (GetDriveType(root) == DRIVE_FIXED)
            return GetDriveRoot(letter);
    }
    return {};
}

// Negative results are failures, and the code travels on in the exception.
void CreateOrThrow(const std::string& folder)
{
    int32_t result = CDBAccessMap::CheckDirectory(folder);
    if (result < 0)
        throw CIBPPExtensionException(result, "could not create directory " + folder, "VerifyDBFolder");
}

} // namespace

// Tries first and looks at the time afterwards, so a limit of 0 means one attempt without a sleep.
// Any failure of flock is retried until the time is up, not just a lock held by others.
bool LockWithin(int fd, int milliseconds, int operation)
{
    for (int waited = 0; flock(fd, operation | LOCK_NB) != 0; waited += kInitPollMs) {
        if (waited >= milliseconds)
            return false;
        Sleep(kInitPollMs);
    }
    return true;
}

// Does not throw: a file that cannot be opened or a wait that runs out leaves m_locked false.
// O_CLOEXEC matters because a flock belongs to the open file, and a started program that inherited
// the descriptor would keep the lock held.
CFileLock::CFileLock(const std::string& path, int operation, int milliseconds)
    : m_fd(open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0660))
{
    m_locked = m_fd >= 0 && LockWithin(m_fd, milliseconds, operation);
}

CFileLock::~CFileLock()
{
    // Closing the descriptor also gives up the lock.
    if (m_fd >= 0)
        close(m_fd);
}

CDBAccessMap& GetDBAccessMap()
{
    // Built on the first call, which the language makes safe between threads, and destroyed at
    // program exit.
    static CDBAccessMap map;
    return map;
}

CDBAccessMap::~CDBAccessMap()
{
    // Logout removes a thread's entry, so whatever is left here belongs to threads that did not
    // call it.
    for (const auto& [thread, access] : m_map) {
        std::ostringstream id;
        id << thread;
        DBTrace(1, "CDBAccessMap::~CDBAccessMap() Thread with ID " + id.str() +
                       " not called ZQDBLogout! Crashes may occur");
    }
    // The connections close before the alive lock is released. In the other order another process
    // could take itself for the only one and clean up while these were still open.
    m_map.clear();
    if (m_aliveLock >= 0)
        close(m_aliveLock);
}

// Makes an unconnected entry on a thread's first call. GetDBAccessPtr calls this with m_lock
// already held, so the mutex has to be a recursive one. The pointer is good until the same thread
// logs out.
CDBAccess* CDBAccessMap::GetForThread()
{
    std::lock_guard guard(m_lock);
    try {
        auto& entry = m_map[std::this_thread::get_id()];
        if (!entry)
            entry = std::make_unique<CDBAccess>();
        return entry.get();
    } catch (const std::bad_alloc&) {
        // The map may already hold an empty entry when the allocation fails, so it is taken out
        // again.
        m_map.erase(std::this_thread::get_id());
        return nullptr;
    }
}

// Returns the thread's connection, opening it when needed. The lock is held throughout, so threads
// that connect at the same time wait for each other, and the shared steps run once. A repeated
// round skips what is done: a known folder, a password still held and an open connection are kept.
CDBAccess* CDBAccessMap::GetDBAccessPtr()
{
    std::lock_guard guard(m_lock);
    CDBAccess* access = GetForThread();
    if (!access)
        throw CIBPPExtensionException(kResultOutOfMemory, "Unable to allocate memory from operating system",
                                      "DBAccessMap line " + std::to_string(__LINE__));
    if (access->IsConnected())
        return access;
    CHandleExceptionState state;
    for (;;) {
        try {
            VerifyDBFolder();
            if (m_password.empty())
                LookupPassword();
            if (m_password.empty())
                throw CIBPPExtensionException(kResultFailed, "empty", "CDBAccess::GetPasssword()");
            access->Connect(m_databaseFile, ServerHost(), m_password);
            CheckForInit(*access);
            return access;
        } catch (const IBPP::Exception& exception) {
            // An answer of 1 repeats the round only while the state still grants a retry.
            if (access->HandleException(exception, state) == 1 && state.CountRetry())
                continue;
            // CheckForInit can fail after Connect has succeeded. Without this release the next
            // call would find the thread connected and return a connection whose objects were not
            // verified.
            access->ReleaseDatabase();
            access->SetLastErrorText(state);
            throw CIBPPExtensionException(state.result < 0 ? state.result : kResultFailed, state.message.str(),
                                          "Unhandled on Construction");
        }
    }
}

int32_t CDBAccessMap::Logout()
{
    std::lock_guard guard(m_lock);
    // Erasing the entry destroys the CDBAccess and so disconnects it. A thread without an entry
    // gets 6.
    return m_map.erase(std::this_thread::get_id()) ? 0 : 6;
}

// The id is held unsigned but read from a signed 16-bit value, so the cast brings the sign back:
// 65535 is returned as -1. On failure the output is not written.
int32_t CDBAccessMap::GetUserID(int32_t* id)
{
    try {
        *id = static_cast<int16_t>(GetDBAccessPtr()->GetUserID());
        return 0;
    } catch (const IBPP::Exception& exception) {
        DBTrace(1, std::string("CDBAccessMap::GetUserID : ") + exception.ErrorMessage());
        return kResultFailed;
    }
}

// The next connection attempt looks the password up again; open connections are not affected.
void CDBAccessMap::ForgetPassword()
{
    std::lock_guard guard(m_lock);
    m_password.clear();
}

void CDBAccessMap::VerifyDBFolder()
{
    std::lock_guard guard(m_lock);
    DBTrace(3, "CDBAccessMap::VerifyDBFolder");
    // The file name is set last, so it also marks the work as done. A throw before that leaves it
    // empty and the next call starts over.
    if (!m_databaseFile.empty())
        return;
    m_userDependent = ReadConfigDword("UserDependantDB", 0, HKEY_CURRENT_USER) != 0;
    if (m_userDependent) {
        m_userName = CurrentUserName();
        if (m_userName.empty())
            throw CIBPPExtensionException(kResultFailed, "Could not get user name!", "CDBAccessMap::VerifyDBFolder");
    }
    std::string folder;
    GetDBFolder(folder, m_userDependent ? m_userName : std::string());
    if (m_userDependent) {
        // A database per user must not end up in the common folder. Asking for the common one also
        // creates and records it if there is none yet.
        std::string common;
        GetDBFolder(common, {});
        if (fs::path(common) == fs::path(folder))
            throw CIBPPExtensionException(kResultFailed, "Could not create user dependant DB-File!",
                                          "CDBAccessMap::VerifyDBFolder");
    }
    // The folder value names the folder itself, final separator or not.
    m_databaseFolder = FolderWithSlash(folder);
    m_databaseFile = m_databaseFolder + "orvex.fdb";
}

// A recorded location wins if it is a directory once its environment variables are expanded.
// Otherwise a default folder is made and recorded in its place. An empty user name selects the
// common folder and the machine's registry root, any other name the user's own.
int32_t CDBAccessMap::GetDBFolder(std::string& folder, const std::string& userName)
{
    bool userDependent = !userName.empty();
    HKEY root = userDependent ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    folder = ReadConfigString("DBLocation", root);
    if (!folder.empty()) {
        char expanded[MAX_PATH] = {};
        ExpandEnvironmentStrings(folder.c_str(), expanded, sizeof expanded);
        folder = expanded;
        DBTrace(3, "CDBAccessMap::VerifyDBFolder got file: " + folder + " from registry");
        std::error_code error;
        if (fs::is_directory(folder, error))
            return 0;
    }
    DBTrace(3, "going to create new DB-file");
    std::string base = ApplicationDataFolder(userDependent);
    if (base.empty())
        throw CIBPPExtensionException(kResultFolderNotCreated, "could not create directory path", "VerifyDBFolder");
    CreateOrThrow(base);
    // For a user named user1 the last part is Database.user1, so each user gets a separate folder.
    folder = FolderWithSlash(base) + (userDependent ? "ORVEX/Common/Database." + userName : "ORVEX/Common/Database") +
             "/";
    // The umask cuts down the mode given to mkdir, so the exact mode is set once the folder
    // exists. The leading 2 makes new files take over the folder's group.
    CreateOrThrow(folder);
    // Shared by the users of the machine through its group, never by all.
    chmod(folder.c_str(), userDependent ? 0700 : 02770);
    // The length includes the closing null character, as REG_SZ expects.
    return RegSetValueDB("DBLocation", REG_SZ, folder.c_str(), static_cast<DWORD>(folder.size() + 1), root);
}

// Makes sure the folder exists, creating missing parents by recursion. If only /a exists, /a/b/c
// fails at first, the call for /a/b creates that folder, and the second attempt makes c. The
// recursion ends at an existing folder or at a root.
int32_t CDBAccessMap::CheckDirectory(const std::string& folder)
{
    std::string path = folder;
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    while (!path.empty() && path.back() == ' ')
        path.pop_back();
    // A root is never made: the file system's own or a drive letter's.
    if (path.empty() || (path.size() == 2 && path[1] == ':')) {
        DBTrace(2, "CDBAccessMap::CheckDirectory Error called witch:\"" + path + "\"");
        return GetDriveType(path.empty() ? "/" : (path + "\\").c_str()) == DRIVE_FIXED ? 0 : kResultFailed;
    }
    DBTrace(3, "CDBAccessMap::CheckDirectory going to find directory: " + path);
    std::error_code error;
    if (fs::is_directory(path, error))
        return 0;
    DBTrace(3, "CDBAccessMap::CheckDirectory going to find directory: " + path +
                   " GetLastError: " + std::to_string(error.value()));
    // The second try follows the parent's creation.
    int32_t result = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // EEXIST can mean that another process made the folder since the check above. Whether the
        // existing thing really is a folder is tested after the loop.
        if (mkdir(path.c_str(), 0770) == 0 || errno == EEXIST) {
            result = 0;
            break;
        }
        const int failure = errno; // before a trace line can change it
        if (attempt == 0) {
            result = CheckDirectory(fs::path(path).parent_path().string());
            if (result < 0)
                break;
            continue;
        }
        DBTrace(1, "CreateDirectory " + path + " failed (second try), last error: " + std::to_string(failure));
        result = failure == EACCES ? kResultAccessDenied : kResultFolderNotCreated;
    }
    // What is on disk decides, not the way there. A plain file of that name leaves result at 0 and
    // so ends in kResultFailed.
    if (fs::is_directory(path, error))
        return 0;
    DBTrace(3, "CDBAccessMap::CheckDirectory could not create or find: " + path);
    return result < 0 ? result : kResultFailed;
}

// Runs once per process and needs a connected access. Two lock files take part: init.lock is held
// during this step, while alive.lock is held shared for as long as the process runs. Getting
// alive.lock exclusively therefore shows that no other process holds it, and that is the condition
// for the cleanup.
void CDBAccessMap::CheckForInit(CDBAccess& access)
{
    if (m_objectsVerified)
        return;
    // Serialises the cleanup and the verification between the processes of
    // the machine; the first process that finds no other one alive cleans up.
    const std::string initPath = m_databaseFolder + "init.lock";
    int initLock = open(initPath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0660);
    if (initLock < 0) {
        const int failure = errno;
        DBTrace(1, "CDBAccessMap::CheckForInit : Could not get global AccEvvent \"" + initPath +
                       "\" LastError: " + std::to_string(failure));
    }
    // A lock that cannot be had is traced but stops nothing; the verification goes on without it.
    bool locked = initLock >= 0 && LockWithin(initLock, kInitWaitMs);
    if (initLock >= 0 && !locked)
        DBTrace(1, "Unexpected error! Database was locked for more than 20 sec. for cleanup");
    try {
        // The descriptor stays open after this method and is reused by a repeated call. The
        // destructor of the map closes it.
        if (m_aliveLock < 0)
            m_aliveLock = open((m_databaseFolder + "alive.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0660);
        // A process that fails here finds others at work and skips the cleanup. Either way the
        // lock is then turned into a shared one, so that processes starting later can see this
        // one.
        if (m_aliveLock >= 0 && flock(m_aliveLock, LOCK_EX | LOCK_NB) == 0)
            access.CleanupDynamicObjects();
        // A cleaning process that outlasts the wait is not waited for again.
        if (m_aliveLock >= 0 && !LockWithin(m_aliveLock, locked ? kInitWaitMs : 0, LOCK_SH))
            DBTrace(1, "Unexpected error! Database was locked for more than 20 sec. for cleanup");
        access.VerifyDBObjects();
        // Set only after success, so a failed verification is repeated by the next attempt.
        m_objectsVerified = true;
    } catch (...) {
        // Releases init.lock before the exception leaves, or other processes would wait out their
        // full time for it.
        if (initLock >= 0)
            close(initLock);
        throw;
    }
    if (initLock >= 0)
        close(initLock);
}

// Takes the stored password if there is one. Otherwise it makes one, stores it and gives it to the
// server through an administrator's service connection.
void CDBAccessMap::LookupPassword()
{
    // One process at a time makes the password, so two never make two.
    CFileLock lock(InstanceFolder() + "password.lock", LOCK_EX, kInitWaitMs);
    m_password = StoredUserPassword();
    if (!m_password.empty())
        return;
    // A server that is down (or an instance not made yet) fails the connect,
    // and the handling starts it.
    IBPP::Service service = IBPP::ServiceFactory(ServerHost(), "SYSDBA", AdministratorPassword());
    service->Connect();
    // Kept before the server has it: a failed store leaves the server's
    // password as it was, never one that is stored nowhere.
    std::string password = fbinstance::RandomPassword(24);
    // The value is read back as well, so a store that reports success but returns something else
    // counts as a failure.
    if (!StoreUserPassword(password) || StoredUserPassword() != password)
        throw CIBPPExtensionException(kResultFailed, "The one who returned was not the one who had been gone",
                                      "GetDBAccessPtr");
    ApplyUserPassword(*service, password);
    // Kept for the process only after the server has accepted it.
    m_password = password;
}

// Sets the password of the database user, creating the user when needed. Any failure of AddUser
// leads to ModifyUser, and an error there goes to the caller.
void ApplyUserPassword(IBPP::IService& service, const std::string& password)
{
    try {
        service.AddUser("orvex", password);
    } catch (const IBPP::Exception&) {
        service.ModifyUser("orvex", password); // the user is there already
    }
    service.Disconnect();
    // Making the database file is a right that only SQL grants.
    IBPP::Database security = IBPP::DatabaseFactory(ServerHost(), InstanceFolder() + "security3.fdb", "SYSDBA",
                                                    AdministratorPassword());
    // The grant is executed in the security database and needs a commit of its own, hence a second
    // connection after the service one is closed.
    security->Connect();
    IBPP::Transaction transaction = StartTransaction(security, IBPP::amWrite, IBPP::ilConcurrency);
    IBPP::Statement statement = IBPP::StatementFactory(security, transaction);
    statement->Execute("GRANT CREATE DATABASE TO USER orvex");
    statement.reset();
    transaction->Commit();
    security->Disconnect();
}

// Gives the COLLATE clause for index 1 and an empty string for any other index. The name comes
// from the registry or, when none is recorded, from the existing file name column.
std::string CDBAccessMap::GetCollation_intern(int index)
{
    if (index != 1)
        return {};
    std::lock_guard guard(m_lock);
    std::string name = ReadConfigString("Collation 1");
    if (name.empty())
        DBTrace(3, "CDBAccessMap::GetCollation_intern could not find collationCollation 1 in registry!");
    const CCollation& current = CCollations::Get().GetByACP();
    // Checked on every call, so that every call answers alike.
    if (!name.empty() && strcasecmp(name.c_str(), current.name) != 0)
        throw CIBPPExtensionException(
            kResultCodePageDiffers,
            "Datatbase cannot hold information in different codepages!\n\nCollation from registry  COLLATE " + name +
                "  does not match current codepage " + std::to_string(current.codePage) + " leading to collation " +
                current.name,
            "CDBAccessMap::GetCollation_intern");
    if (!m_collation.empty())
        return m_collation;
    if (name.empty())
        name = CollationOfFileNames();
    // The spaces around the clause let it be inserted into a statement without further care.
    m_collation = " COLLATE " + name + " ";
    return m_collation;
}

// Uses the connection the thread already has and does not open one, so it throws on an unconnected
// thread.
std::string CDBAccessMap::CollationOfFileNames()
{
    constexpr const char* kOrigin = "CDBAccessMap::GetCollation_intern";
    CDBAccess* access = GetForThread();
    if (!access || !access->IsConnected())
        throw CIBPPExtensionException(kResultFailed, "unexpected! nodatabase handle!", kOrigin);
    IBPP::Database database = access->GetDatabase();
    IBPP::Transaction transaction = StartTransaction(database, IBPP::amRead, IBPP::ilConcurrency);
    IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
    // The catalog stores unquoted names in upper case, so T_Filename has to be written T_FILENAME
    // in this comparison.
    statement->Execute(
        "SELECT RF.RDB$COLLATION_ID, F.RDB$CHARACTER_SET_ID FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
        "F.RDB$FIELD_NAME=RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME='T_FILENAME' AND "
        "RF.RDB$FIELD_NAME='C_FILENAME'");
    // Without the table (a database not made yet) the program's own collation is taken.
    const CCollation* collation = &CCollations::Get().GetByACP();
    if (statement->Fetch()) {
        int32_t id = 0, characterSet = 0;
        if (statement->Get(1, id) || statement->Get(2, characterSet))
            throw CIBPPExtensionException(kResultFailed, "Unxpected: T_Filename.C_Filename without collation!",
                                          kOrigin);
        // Collation ids are unique only within a character set, so both numbers are needed. The
        // lookup gets the statement, which is why the transaction ends after it.
        collation = &CCollations::Get().GetByCollationID(*statement, characterSet, id);
    }
    transaction->Rollback();
    // The old case-blind collation of paths is asked for by every process
    // again, never recorded.
    if (std::string_view(collation->name) == "ZQ_WIN1252_FS_NOCASE")
        return collation->name;
    const std::string name = collation->name;
    if (int32_t result = RegSetValueDB("Collation 1", REG_SZ, name.c_str(), static_cast<DWORD>(name.size() + 1),
                                       HKEY_LOCAL_MACHINE);
        result != 0)
        throw CIBPPExtensionException(result, "Could not write collation from T_Filename to registry", kOrigin);
    return name;
}

// Handlers run on the calling thread. The map's lock is already released by then, so a long
// handler does not hold up other threads.
void DispatchEvents()
{
    if (CDBAccess* access = GetDBAccessMap().GetForThread())
        access->DispatchEvents();
}

// On 0 the collected text is kept as the connection's last error, where LastErrorText finds it; on
// 1 the caller repeats its operation.
int HandleDBException(const IBPP::Exception& exception, CHandleExceptionState& state)
{
    CDBAccess* access = GetDBAccessMap().GetForThread();
    if (!access)
        return 0;
    int answer = access->HandleException(exception, state);
    if (answer == 0)
        access->SetLastErrorText(state);
    return answer;
}

// Opens the trace and connects the calling thread. Database errors, lack of memory and system
// errors all come back as a result code.
int32_t Login(int traceLevel, const char* traceFile, int append)
{
    OpenDBTrace(traceLevel, traceFile, append != 0);
    if (DBTraceAbove(3)) {
        time_t now = time(nullptr);
        tm local{};
        localtime_r(&now, &local);
        DBTrace(3, "\n************************************************\nCDBAccess::Login\nDate: " +
                       std::to_string(local.tm_year + 1900) + "/" + std::to_string(local.tm_mon + 1) + "/" +
                       std::to_string(local.tm_mday) + " " + std::to_string(local.tm_hour) + ":" +
                       std::to_string(local.tm_min));
    }
    // GetDBAccessPtr handles failures with a state of its own. One it gives up on arrives here and
    // is handled again with this second state, which lives outside the loop so that its flags and
    // retries add up over the rounds.
    CHandleExceptionState state;
    for (;;) {
        try {
            GetDBAccessMap().GetDBAccessPtr();
            return 0;
        } catch (const IBPP::Exception& exception) {
            CDBAccess* access = GetDBAccessMap().GetForThread();
            if (access && access->HandleException(exception, state) == 1 && state.CountRetry())
                continue;
            // The connection keeps the whole story, the start-up's own text within it.
            if (access)
                access->SetLastErrorText(state);
            return state.result < 0 ? state.result : kResultFailed;
        } catch (const std::bad_alloc&) {
            return kResultOutOfMemory;
        } catch (const std::system_error& error) {
            DBTrace(1, std::string("CDBAccess::Login ") + error.what());
            return kResultFailed;
        }
    }
}

int32_t Logout() { return GetDBAccessMap().Logout(); }

} // namespace zqdba
